/*
 * Signs a PDF by appending an incremental update, with a key taken from the PKCS#12 files of a
 * folder. AssinarArquivo reads the input, hands the bytes to AssinarPdf and saves the result; a
 * TChave made by Carregar supplies key, certificate and chain. AssinarPdf edits copies of the
 * catalog, form and page kept in TAlteracoes, then writes the changed objects, a cross-reference
 * section and a trailer after the original bytes. The order matters: the signature dictionary goes
 * out with blank room, its byte ranges are filled in once the total size is known, and the CMS is
 * computed and inserted last.
 */
#include "apps/assinador/AssinadorPdf.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <map>
#include <set>

namespace assinador {

namespace {

using TTipo = TPdfObjeto::TTipo;

// 1 GiB, half of what an int can count: AssinarCms passes the signed bytes to OpenSSL with an int
// length, and the /ByteRange room holds ten digits per number.
constexpr qint64 TamanhoMaximoPdf = qint64(1) << 30;
constexpr qint64 TamanhoMaximoChave = 1 << 20;
constexpr int CamposMaximos = 10000;

// Being noreturn lets functions with a result, such as PrimeiraPagina, end in a call to it without
// a return statement.
[[noreturn]] void Falhar(const QString& Detalhe) {
    throw ESignatureException(Detalhe);
}

// The queued OpenSSL errors as one text (and the queue emptied).
QString ErrosOpenSsl() {
    QString Texto;
    unsigned long Codigo = 0;
    // ERR_get_error removes the oldest entry at each call, so the text lists the errors in the
    // order they were raised and the loop ends with an empty queue.
    while ((Codigo = ERR_get_error()) != 0) {
        char Buffer[256];
        ERR_error_string_n(Codigo, Buffer, sizeof Buffer);
        if (!Texto.isEmpty()) {
            Texto += QStringLiteral("; ");
        }
        Texto += QString::fromLatin1(Buffer);
    }
    return Texto.isEmpty() ? QStringLiteral("erro desconhecido do OpenSSL") : Texto;
}

QString NomeComumDe(X509* Cert) {
    X509_NAME* Sujeito = X509_get_subject_name(Cert);
    // The -1 starts the search before the first entry, so the first CN is taken when the subject
    // has several; a negative result means there is none.
    const int Indice = X509_NAME_get_index_by_NID(Sujeito, NID_commonName, -1);
    if (Indice < 0) {
        return {};
    }
    unsigned char* Utf8 = nullptr;
    // OpenSSL converts from whatever string type the certificate uses and allocates the UTF-8
    // buffer, which has to be released with OPENSSL_free. A negative size means that the
    // conversion failed and there is no buffer to release.
    const int Tamanho =
        ASN1_STRING_to_UTF8(&Utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(Sujeito, Indice)));
    if (Tamanho < 0) {
        return {};
    }
    const QString Texto = QString::fromUtf8(reinterpret_cast<const char*>(Utf8), Tamanho);
    OPENSSL_free(Utf8);
    return Texto;
}

// A PDF text string: a literal for printable ASCII, else UTF-16BE with its byte order mark.
QByteArray TextoPdf(const QString& Texto) {
    bool Ascii = true;
    for (const QChar C : Texto) {
        Ascii = Ascii && C.unicode() >= 0x20 && C.unicode() < 0x7F;
    }
    if (Ascii) {
        QByteArray Literal("(");
        for (const QChar C : Texto) {
            const char B = static_cast<char>(C.unicode());
            // Unescaped, these three would end the literal early or change its nesting: A(1) is
            // written as (A\(1\)).
            if (B == '(' || B == ')' || B == '\\') {
                Literal += '\\';
            }
            Literal += B;
        }
        return Literal + ')';
    }
    // The length is given explicitly because the two bytes are data, not text. "Ação" becomes
    // <FEFF004100E700E3006F>.
    QByteArray Utf16("\xFE\xFF", 2);
    for (const QChar C : Texto) {
        Utf16 += static_cast<char>(C.unicode() >> 8);
        Utf16 += static_cast<char>(C.unicode() & 0xFF);
    }
    return '<' + Utf16.toHex().toUpper() + '>';
}

// D:YYYYMMDDHHmmSS+HH'mm'
QByteArray DataPdf(const QDateTime& Momento) {
    // Minutes east of UTC. The sign is written separately so that the hours and minutes come from
    // the absolute value: -10800 seconds is -180 minutes and gives -03'00', while 19800 seconds
    // gives +05'30'.
    const int Deslocamento = Momento.offsetFromUtc() / 60;
    const int Absoluto = qAbs(Deslocamento);
    return "(D:" + Momento.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
           (Deslocamento < 0 ? '-' : '+') + QByteArray::number(Absoluto / 60).rightJustified(2, '0') + '\'' +
           QByteArray::number(Absoluto % 60).rightJustified(2, '0') + "')";
}

QByteArray Referencia(int Numero, int Geracao) {
    return QByteArray::number(Numero) + ' ' + QByteArray::number(Geracao) + " R";
}

// The signature fields of the form: how many, whether any is signed, the names used at the top.
struct TCamposAssinatura {
    int Quantos = 0;
    bool Assinados = false;
    std::set<QByteArray> Nomes;
    // Entries seen at all levels together, held against CamposMaximos, so that a wide tree is
    // bounded as well as a deep one.
    int Visitados = 0;
};

// Walks the field tree depth first and adds what it finds to Campos. HerdaSig carries the parent's
// field type down, because /FT may be left out of a kid and is then inherited. The top call passes
// level 0, false and an empty Vistos.
void ContarCampos(const TPdfDocumento& Doc, const TPdfObjeto& Lista, bool HerdaSig, int Nivel,
                  std::set<int>& Vistos, TCamposAssinatura& Campos) {
    if (Nivel > 32) {
        Falhar(QStringLiteral("campos do formulário aninhados demais"));
    }
    for (const TPdfObjeto& Item : Lista.Itens) {
        if (++Campos.Visitados > CamposMaximos) {
            Falhar(QStringLiteral("campos demais no formulário"));
        }
        // A field reached a second time by reference is skipped, which keeps it from being counted
        // twice and stops a /Kids loop.
        if (Item.E(TTipo::Referencia) && !Vistos.insert(Item.Numero).second) {
            continue;
        }
        const TPdfObjeto Campo = Doc.Resolver(Item);
        if (!Campo.E(TTipo::Dicionario)) {
            continue;
        }
        const TPdfObjeto* Ft = Campo.Item("FT");
        const bool Sig = Ft != nullptr ? Ft->ENome("Sig") : HerdaSig;
        // Top-level names alone can clash with the new field, which is itself added at the top; a
        // nested field's full name has its parents' names in front.
        if (Nivel == 0) {
            if (const TPdfObjeto* T = Campo.Item("T")) {
                Campos.Nomes.insert(T->Valor);
            }
        }
        const TPdfObjeto* Kids = Campo.Item("Kids");
        const TPdfObjeto Filhos = Kids != nullptr ? Doc.Resolver(*Kids) : TPdfObjeto{};
        // A field's kids are fields when they have names; widgets alone make one field.
        bool FilhosSaoCampos = false;
        for (const TPdfObjeto& Filho : Filhos.Itens) {
            const TPdfObjeto F = Doc.Resolver(Filho);
            FilhosSaoCampos = FilhosSaoCampos || (F.E(TTipo::Dicionario) && F.Item("T") != nullptr);
        }
        // A group of named kids is not counted itself: its kids are, each with the type passed
        // down. A signature field whose kids are just widgets counts once, in the other branch.
        if (FilhosSaoCampos) {
            ContarCampos(Doc, Filhos, Sig, Nivel + 1, Vistos, Campos);
        } else if (Sig) {
            ++Campos.Quantos;
            const TPdfObjeto* V = Campo.Item("V");
            // A signature field with no /V, or with a null one, is an empty place for a signature
            // and does not make the document signed.
            Campos.Assinados = Campos.Assinados || (V != nullptr && !V->E(TTipo::Nulo));
        }
    }
}

// The objects of the update: copies of existing ones being changed, and which were changed.
class TAlteracoes {
public:
    // Keeps a reference to the document, which must outlive this object.
    explicit TAlteracoes(const TPdfDocumento& Doc) : FDoc(Doc) {}

    // Reads the object at the first request and returns the same copy afterwards, so earlier edits
    // are seen by later callers. References into a std::map stay valid while others are inserted.
    // LerObjeto throws when the number is not in use.
    TPdfObjeto& Obter(int Numero) {
        auto It = FObjetos.find(Numero);
        if (It == FObjetos.end()) {
            It = FObjetos.emplace(Numero, FDoc.LerObjeto(Numero)).first;
        }
        return It->second;
    }
    // Marks the object for the update. Objects merely read through Obter stay out of Mudados and
    // are not written again.
    TPdfObjeto& Alterar(int Numero) {
        FMudados.insert(Numero);
        return Obter(Numero);
    }
    const std::set<int>& Mudados() const { return FMudados; }

private:
    const TPdfDocumento& FDoc;
    std::map<int, TPdfObjeto> FObjetos;
    std::set<int> FMudados;
};

// The object number of the document's first page (first leaf of the page tree); -1 when the
// document has no pages.
int PrimeiraPagina(const TPdfDocumento& Doc, TAlteracoes& Objetos, const TPdfObjeto& Catalogo) {
    const TPdfObjeto* Pages = Catalogo.Item("Pages");
    if (Pages == nullptr || !Pages->E(TTipo::Referencia)) {
        Falhar(QStringLiteral("o catálogo não tem /Pages"));
    }
    int Numero = Pages->Numero;
    std::set<int> Vistos;
    for (int Nivel = 0; Nivel < 64; ++Nivel) {
        // A node met twice would have the walk go round; the level limit of the loop bounds trees
        // that are just very deep.
        if (!Vistos.insert(Numero).second) {
            Falhar(QStringLiteral("a árvore de páginas forma um ciclo"));
        }
        const TPdfObjeto No = Objetos.Obter(Numero);
        if (!No.E(TTipo::Dicionario)) {
            Falhar(QStringLiteral("o nó de páginas %1 não é um dicionário").arg(Numero));
        }
        const TPdfObjeto* Tipo = No.Item("Type");
        const TPdfObjeto* Kids = No.Item("Kids");
        // The walk ends at a /Page, or at a node without /Kids. The latter counts as a page unless
        // it says /Pages, in which case it is an empty tree and gives -1.
        if ((Tipo != nullptr && Tipo->ENome("Page")) || Kids == nullptr) {
            return Tipo != nullptr && Tipo->ENome("Pages") ? -1 : Numero;
        }
        const TPdfObjeto Filhos = Doc.Resolver(*Kids);
        if (!Filhos.E(TTipo::Vetor)) {
            Falhar(QStringLiteral("/Kids do nó de páginas %1 não é um vetor").arg(Numero));
        }
        if (Filhos.Itens.empty()) {
            return -1;
        }
        // The page must have an object number of its own: the widget's /P refers to it and the
        // page may have to be rewritten under that number.
        if (!Filhos.Itens.front().E(TTipo::Referencia)) {
            Falhar(QStringLiteral("a primeira página não é um objeto indireto"));
        }
        Numero = Filhos.Itens.front().Numero;
    }
    Falhar(QStringLiteral("a árvore de páginas é profunda demais"));
}

// Checks an existing certification: a second one is refused, and so is any signature when it
// allows no changes (DocMDP P 1).
void VerificarCertificacao(const TPdfDocumento& Doc, const TPdfObjeto& Catalogo, bool Certificar) {
    const TPdfObjeto* PermsItem = Catalogo.Item("Perms");
    const TPdfObjeto Perms = PermsItem != nullptr ? Doc.Resolver(*PermsItem) : TPdfObjeto{};
    // Without /Perms /DocMDP the document is not certified, and neither kind of signature is held
    // back here.
    const TPdfObjeto* DocMdp = Perms.E(TTipo::Dicionario) ? Perms.Item("DocMDP") : nullptr;
    if (DocMdp == nullptr) {
        return;
    }
    if (Certificar) {
        Falhar(QStringLiteral("o documento já está certificado; use --append"));
    }
    const TPdfObjeto Assinatura = Doc.Resolver(*DocMdp);
    const TPdfObjeto* RefItem = Assinatura.E(TTipo::Dicionario) ? Assinatura.Item("Reference") : nullptr;
    const TPdfObjeto Referencias = RefItem != nullptr ? Doc.Resolver(*RefItem) : TPdfObjeto{};
    // Looks for the /Reference entry that carries the DocMDP parameters; entries with another
    // transform method are passed over.
    for (const TPdfObjeto& Item : Referencias.Itens) {
        const TPdfObjeto Ref = Doc.Resolver(Item);
        const TPdfObjeto* Metodo = Ref.E(TTipo::Dicionario) ? Ref.Item("TransformMethod") : nullptr;
        const TPdfObjeto* ParamsItem = Ref.E(TTipo::Dicionario) ? Ref.Item("TransformParams") : nullptr;
        if (Metodo == nullptr || !Metodo->ENome("DocMDP") || ParamsItem == nullptr) {
            continue;
        }
        const TPdfObjeto Params = Doc.Resolver(*ParamsItem);
        const TPdfObjeto* P = Params.E(TTipo::Dicionario) ? Params.Item("P") : nullptr;
        // PDF takes a missing /P as 2, which allows signing, so an explicit 1 is what refuses.
        if (P != nullptr && P->Valor == "1") {
            Falhar(QStringLiteral("o documento certificado não permite novas assinaturas"));
        }
    }
}

// Compares number and generation, the pair that identifies an indirect object; direct items never
// match.
bool Contem(const TPdfObjeto& Vetor, const TPdfObjeto& Referencia) {
    for (const TPdfObjeto& Item : Vetor.Itens) {
        if (Item.E(TTipo::Referencia) && Item.Numero == Referencia.Numero &&
            Item.Geracao == Referencia.Geracao) {
            return true;
        }
    }
    return false;
}

// Adds Item to an array held under Chave of Dono (direct, indirect or absent). Dono is the
// object being changed; an indirect array is changed in its own object.
void AcrescentarEmVetor(const TPdfDocumento& Doc, TAlteracoes& Objetos, TPdfObjeto& Dono,
                        const QByteArray& Chave, const TPdfObjeto& Item, bool& DonoMudou) {
    TPdfObjeto* Atual = Dono.Item(Chave);
    if (Atual != nullptr && Atual->E(TTipo::Referencia)) {
        const int Numero = Atual->Numero;
        // Atual points into Dono, and the number is taken from it first: the array to change lives
        // in the object it names.
        const TPdfObjeto Alvo = Doc.Resolver(*Atual);
        if (Alvo.E(TTipo::Vetor)) {
            // The owner is left as it was, since its reference still names the same array.
            // DonoMudou is therefore not set and the owner need not be rewritten.
            TPdfObjeto& Vetor = Objetos.Alterar(Numero);
            if (!Contem(Vetor, Item)) {  // one array object may serve as /Fields and /Annots
                Vetor.Itens.push_back(Item);
            }
            return;
        }
        if (!Alvo.E(TTipo::Nulo)) {
            Falhar(QStringLiteral("/%1 não é um vetor").arg(QString::fromLatin1(Chave)));
        }
        Atual = nullptr;  // a reference to nothing is null: replaced by a direct array
    }
    if (Atual != nullptr && Atual->E(TTipo::Vetor)) {
        // A direct array is part of its owner's text, so growing it means that the owner has to be
        // written again.
        Atual->Itens.push_back(Item);
    } else if (Atual == nullptr || Atual->E(TTipo::Nulo)) {
        TPdfObjeto Vetor = TPdfObjeto::NovoVetor();
        Vetor.Itens.push_back(Item);
        Dono.Definir(Chave, std::move(Vetor));
    } else {
        Falhar(QStringLiteral("/%1 não é um vetor").arg(QString::fromLatin1(Chave)));
    }
    DonoMudou = true;
}

QByteArray AssinarCms(const QByteArray& Conteudo, const TChave::TDados& Chave);

}  // namespace

// Owns the three OpenSSL objects. Copying is disabled because two copies would free the same
// pointers.
struct TChave::TDados {
    EVP_PKEY* Chave = nullptr;
    X509* Certificado = nullptr;
    // The other certificates of the PKCS#12 file, without the signer's own; it can stay null.
    STACK_OF(X509) * Cadeia = nullptr;
    QString Alias;

    TDados() = default;
    TDados(const TDados&) = delete;
    TDados& operator=(const TDados&) = delete;
    // The OpenSSL free functions accept null, so a half-filled object from a failed AbrirPkcs12 is
    // released here too.
    ~TDados() {
        EVP_PKEY_free(Chave);
        X509_free(Certificado);
        sk_X509_pop_free(Cadeia, X509_free);
    }
};

namespace {

// The key and certificate of a PKCS#12 file; null when it does not open with Senha or lacks
// either.
std::unique_ptr<TChave::TDados> AbrirPkcs12(const QFileInfo& Arquivo, const QByteArray& Senha) {
    QFile F(Arquivo.filePath());
    // The size is checked before the file is opened, so an oversized file is not read into memory.
    if (Arquivo.size() > TamanhoMaximoChave || !F.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    const QByteArray Der = F.readAll();
    const unsigned char* Ptr = reinterpret_cast<const unsigned char*>(Der.constData());
    PKCS12* P12 = d2i_PKCS12(nullptr, &Ptr, static_cast<long>(Der.size()));
    auto Dados = std::make_unique<TChave::TDados>();
    // Each step needs the one before it: decode, open with the password, have both parts, and have
    // them match. Whatever the parse stored before a failure belongs to Dados and is freed with
    // it.
    const bool Aberto =
        P12 != nullptr &&
        PKCS12_parse(P12, Senha.constData(), &Dados->Chave, &Dados->Certificado, &Dados->Cadeia) == 1 &&
        Dados->Chave != nullptr && Dados->Certificado != nullptr &&
        X509_check_private_key(Dados->Certificado, Dados->Chave) == 1;
    PKCS12_free(P12);
    // A file that does not open is normal here, and its errors must not stay queued for a later
    // ErrosOpenSsl.
    ERR_clear_error();
    if (!Aberto) {
        return nullptr;
    }
    int Tamanho = 0;
    // PKCS12_parse stores the friendly name as the certificate's alias. Without one the file name
    // less its last extension serves: chave.2.p12 gives chave.2.
    const unsigned char* Alias = X509_alias_get0(Dados->Certificado, &Tamanho);
    Dados->Alias = Alias != nullptr && Tamanho > 0
                       ? QString::fromUtf8(reinterpret_cast<const char*>(Alias), Tamanho)
                       : Arquivo.completeBaseName();
    return Dados;
}

QFileInfoList ArquivosDaPasta(const QString& Pasta) {
    // QDir takes an empty path as the current directory, which must not be searched for keys.
    if (Pasta.isEmpty()) {
        return {};
    }
    return QDir(Pasta).entryInfoList({QStringLiteral("*.p12"), QStringLiteral("*.pfx")},
                                     QDir::Files | QDir::Readable, QDir::Name);
}

// Returns the DER of a detached CMS signature over Conteudo, which is signed but not included. It
// throws when any OpenSSL step fails.
QByteArray AssinarCms(const QByteArray& Conteudo, const TChave::TDados& Chave) {
    // Starts with an empty queue so that the message of a failure lists errors from this signing
    // alone.
    ERR_clear_error();
    // The BIO reads straight from Conteudo's memory without copying it, so Conteudo must stay
    // unchanged until the BIO is freed.
    BIO* Entrada = BIO_new_mem_buf(Conteudo.constData(), static_cast<int>(Conteudo.size()));
    // CMS_BINARY keeps OpenSSL from converting line ends, which would change the digest.
    // CMS_PARTIAL leaves the structure open so that the signer can be added with SHA-256 chosen
    // explicitly; CMS_final then digests the content and signs.
    const unsigned Opcoes = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL;
    CMS_ContentInfo* Cms =
        Entrada != nullptr ? CMS_sign(nullptr, nullptr, Chave.Cadeia, nullptr, Opcoes) : nullptr;
    QByteArray Der;
    bool Ok = Cms != nullptr &&
              CMS_add1_signer(Cms, Chave.Certificado, Chave.Chave, EVP_sha256(),
                              CMS_BINARY | CMS_NOSMIMECAP) != nullptr &&
              CMS_final(Cms, Entrada, nullptr, CMS_DETACHED | CMS_BINARY) == 1;
    if (Ok) {
        unsigned char* Saida = nullptr;
        // With a null output pointer i2d allocates the buffer itself, hence the OPENSSL_free
        // below.
        const int Tamanho = i2d_CMS_ContentInfo(Cms, &Saida);
        Ok = Tamanho > 0;
        if (Ok) {
            Der = QByteArray(reinterpret_cast<const char*>(Saida), Tamanho);
        }
        OPENSSL_free(Saida);
    }
    CMS_ContentInfo_free(Cms);
    BIO_free(Entrada);
    // Falhar throws, so it comes after both OpenSSL objects have been released.
    if (!Ok) {
        Falhar(QStringLiteral("falha ao criar a assinatura CMS: ") + ErrosOpenSsl());
    }
    return Der;
}

}  // namespace

QString PastaCertificados() {
    const QString Pasta = qEnvironmentVariable("TARNEX_CERTIFICADOS");
    // A variable that is set but empty counts as unset.
    if (!Pasta.isEmpty()) {
        return Pasta;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tarnex/certificados");
}

QByteArray SenhaCertificados() {
    return qgetenv("TARNEX_ASSINADOR_SENHA");
}

QStringList ListarAliases(const QString& Pasta, const QByteArray& Senha) {
    QStringList Aliases;
    for (const QFileInfo& Arquivo : ArquivosDaPasta(Pasta)) {
        // Files that do not open with Senha are left out without an error. Two files with the same
        // alias are both listed, and Carregar takes the first.
        if (const auto Dados = AbrirPkcs12(Arquivo, Senha)) {
            Aliases << Dados->Alias;
        }
    }
    return Aliases;
}

TChave::TChave(std::unique_ptr<TDados> Dados) : FDados(std::move(Dados)) {}

// Defined here, where TDados is complete: the unique_ptr cannot delete it from the header, which
// just declares it.
TChave::~TChave() = default;

std::unique_ptr<TChave> TChave::Carregar(const QString& Pasta, const QByteArray& Senha,
                                         const QString& Alias) {
    if (Alias.isEmpty()) {
        return nullptr;
    }
    for (const QFileInfo& Arquivo : ArquivosDaPasta(Pasta)) {
        auto Dados = AbrirPkcs12(Arquivo, Senha);
        if (Dados != nullptr && Dados->Alias == Alias) {
            // The constructor is private, so std::make_unique cannot reach it. Keys that did not
            // match are freed at the end of their turn of the loop.
            return std::unique_ptr<TChave>(new TChave(std::move(Dados)));
        }
    }
    return nullptr;
}

QString TChave::Alias() const {
    return FDados->Alias;
}

QString TChave::NomeComum() const {
    const QString Nome = NomeComumDe(FDados->Certificado);
    return Nome.isEmpty() ? FDados->Alias : Nome;
}

QByteArray AssinarPdf(const QByteArray& Pdf, const TChave& Chave, const TOpcoesAssinatura& Opcoes) {
    if (!Pdf.startsWith("%PDF-")) {
        Falhar(QStringLiteral("o arquivo não é um documento PDF"));
    }
    if (Pdf.size() > TamanhoMaximoPdf) {
        Falhar(QStringLiteral("o arquivo é grande demais"));
    }
    // The lower bound is 1024 bytes and the upper one 1 MiB; the document grows by two hex digits
    // for each byte reserved.
    if (Opcoes.Reserva < 1024 || Opcoes.Reserva > (1 << 20)) {
        Falhar(QStringLiteral("reserva inválida para a assinatura"));
    }
    const TPdfDocumento Doc(Pdf);
    TAlteracoes Objetos(Doc);
    const TPdfObjeto& Trailer = Doc.Trailer();
    // The TPdfDocumento constructor has refused trailers without a /Root reference, so the pointer
    // is not null.
    const int NumeroCatalogo = Trailer.Item("Root")->Numero;
    // A working copy: changes to it reach the update only through the assignment to Alterar
    // further down. The form and the page are handled in the same way.
    TPdfObjeto Catalogo = Objetos.Obter(NumeroCatalogo);
    if (!Catalogo.E(TTipo::Dicionario)) {
        Falhar(QStringLiteral("o catálogo não é um dicionário"));
    }
    bool CatalogoMudou = false;
    const int NumeroPagina = PrimeiraPagina(Doc, Objetos, Catalogo);
    const int GeracaoPagina = NumeroPagina >= 0 ? Doc.Geracao(NumeroPagina) : 0;
    VerificarCertificacao(Doc, Catalogo, Opcoes.Certificar);

    // ProximoNumero leaves room for two new objects, the signature and its field, with consecutive
    // numbers.
    const int NumeroAssinatura = Doc.ProximoNumero();
    const int NumeroCampo = NumeroAssinatura + 1;
    const TPdfObjeto RefCampo = TPdfObjeto::Referencia(NumeroCampo, 0);

    // The form: direct in the catalog, in an object of its own, or new.
    int NumeroForm = -1;
    TPdfObjeto Form = TPdfObjeto::NovoDicionario();
    if (const TPdfObjeto* Atual = Catalogo.Item("AcroForm")) {
        const TPdfObjeto Alvo = Doc.Resolver(*Atual);
        if (Alvo.E(TTipo::Dicionario)) {
            // -1 means that the form is written inside the catalog. A reference that resolves to
            // null also ends there, with a new form taking the place of the reference.
            NumeroForm = Atual->E(TTipo::Referencia) ? Atual->Numero : -1;
            Form = NumeroForm >= 0 ? Objetos.Obter(NumeroForm) : Alvo;
        } else if (!Alvo.E(TTipo::Nulo)) {
            Falhar(QStringLiteral("/AcroForm não é um dicionário"));
        }
    }
    TCamposAssinatura Campos;
    if (const TPdfObjeto* Fields = Form.Item("Fields")) {
        std::set<int> Vistos;
        ContarCampos(Doc, Doc.Resolver(*Fields), false, 0, Vistos, Campos);
    }
    // A certification has to be the first signature of a document, so a filled signature field
    // rules it out.
    if (Opcoes.Certificar && Campos.Assinados) {
        Falhar(
            QStringLiteral("o documento já tem assinaturas; a certificação tem de ser a "
                           "primeira (use --append)"));
    }
    // Starts after the number of signature fields and moves on while the name is taken: with one
    // field, named Assinatura2, the first try is 2 and the result is 3.
    int Indice = Campos.Quantos + 1;
    while (Campos.Nomes.count("Assinatura" + QByteArray::number(Indice)) > 0) {
        ++Indice;
    }
    bool FormMudou = false;
    AcrescentarEmVetor(Doc, Objetos, Form, "Fields", RefCampo, FormMudou);
    const TPdfObjeto* SigFlags = Form.Item("SigFlags");
    // Sets the two low bits, which say that signatures exist and that changes must be appended,
    // and keeps the others: 0 and 1 become 3, while 7 stays 7.
    const int Flags = (SigFlags != nullptr ? SigFlags->Valor.toInt() : 0) | 3;
    if (SigFlags == nullptr || SigFlags->Valor.toInt() != Flags) {
        Form.Definir("SigFlags", TPdfObjeto::Literal(TTipo::Numero, QByteArray::number(Flags)));
        FormMudou = true;
    }
    if (NumeroForm >= 0) {
        if (FormMudou) {
            Objetos.Alterar(NumeroForm) = Form;
        }
    } else {
        Catalogo.Definir("AcroForm", Form);
        CatalogoMudou = true;
    }

    // Certification: /Perms /DocMDP names the new signature.
    if (Opcoes.Certificar) {
        const TPdfObjeto RefAssinatura = TPdfObjeto::Referencia(NumeroAssinatura, 0);
        const TPdfObjeto* Atual = Catalogo.Item("Perms");
        const TPdfObjeto Alvo = Atual != nullptr ? Doc.Resolver(*Atual) : TPdfObjeto{};
        // An indirect /Perms is changed in its own object and the catalog keeps its reference. A
        // direct, missing or null one is stored in the catalog, which then has to be rewritten.
        if (Atual != nullptr && Atual->E(TTipo::Referencia) && Alvo.E(TTipo::Dicionario)) {
            Objetos.Alterar(Atual->Numero).Definir("DocMDP", RefAssinatura);
        } else {
            TPdfObjeto Perms = Alvo.E(TTipo::Dicionario) ? Alvo : TPdfObjeto::NovoDicionario();
            Perms.Definir("DocMDP", RefAssinatura);
            Catalogo.Definir("Perms", std::move(Perms));
            CatalogoMudou = true;
        }
    }
    if (CatalogoMudou) {
        Objetos.Alterar(NumeroCatalogo) = Catalogo;
    }

    // The widget on the first page (a document without pages gets the field alone).
    if (NumeroPagina >= 0) {
        TPdfObjeto Pagina = Objetos.Obter(NumeroPagina);
        bool PaginaMudou = false;
        // When /Annots is an indirect array, that array goes into the update and the page object
        // is not written again.
        AcrescentarEmVetor(Doc, Objetos, Pagina, "Annots", RefCampo, PaginaMudou);
        if (PaginaMudou) {
            Objetos.Alterar(NumeroPagina) = Pagina;
        }
    }

    // The signature dictionary, with room for the byte ranges and the CMS.
    const QByteArray MarcaFaixas("[0 0000000000 0000000000 0000000000]");
    QByteArray Assinatura("<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /ByteRange ");
    // Counted from the start of the dictionary. InicioAssinatura is added once the object's place
    // in the output is known.
    const qsizetype PosFaixas = Assinatura.size();
    Assinatura += MarcaFaixas + "\n/Contents ";
    const qsizetype PosConteudo = Assinatura.size();
    // Two hex digits per reserved byte. The zeros that the CMS does not use stay as padding after
    // it.
    Assinatura += '<' + QByteArray(2 * Opcoes.Reserva, '0') + ">\n";
    const QDateTime Momento = Opcoes.Momento.isValid() ? Opcoes.Momento : QDateTime::currentDateTime();
    Assinatura += "/M " + DataPdf(Momento) + " /Name " + TextoPdf(Chave.NomeComum());
    if (Opcoes.Certificar) {
        // Level 2 is one that VerificarCertificacao lets later signatures pass.
        Assinatura +=
            "\n/Reference [<< /Type /SigRef /TransformMethod /DocMDP /TransformParams "
            "<< /Type /TransformParams /P 2 /V /1.2 >> >>]";
    }
    Assinatura += " >>";
    // Field and widget are one object. The empty rectangle makes the signature invisible on the
    // page.
    const QByteArray Campo =
        "<< /Type /Annot /Subtype /Widget /FT /Sig /Rect [0 0 0 0] /F 132 /T (Assinatura" +
        QByteArray::number(Indice) + ") /V " + Referencia(NumeroAssinatura, 0) +
        (NumeroPagina >= 0 ? " /P " + Referencia(NumeroPagina, GeracaoPagina) : QByteArray()) + " >>";

    // The update: the objects, their cross-reference section and the trailer.
    std::map<int, std::pair<int, QByteArray>> Corpos;
    for (const int Numero : Objetos.Mudados()) {
        // A changed object keeps its number and generation, so the existing references to it go on
        // working and now find the newer copy.
        Corpos[Numero] = {Doc.Geracao(Numero), Objetos.Obter(Numero).Serializar()};
    }
    Corpos[NumeroAssinatura] = {0, Assinatura};
    Corpos[NumeroCampo] = {0, Campo};
    QByteArray Saida = Pdf;
    // The first new object has to start on a line of its own. The original bytes themselves are
    // not touched.
    if (!Saida.endsWith('\n') && !Saida.endsWith('\r')) {
        Saida += '\n';
    }
    std::map<int, qsizetype> Posicoes;
    qsizetype InicioAssinatura = 0;
    for (const auto& [Numero, Corpo] : Corpos) {
        // The offset must be taken before the object's header is appended, since cross-reference
        // entries point at the object number.
        Posicoes[Numero] = Saida.size();
        Saida += QByteArray::number(Numero) + ' ' + QByteArray::number(Corpo.first) + " obj\n";
        if (Numero == NumeroAssinatura) {
            InicioAssinatura = Saida.size();
        }
        Saida += Corpo.second + "\nendobj\n";
    }
    const qsizetype PosXref = Saida.size();
    Saida += "xref\n";
    for (auto It = Corpos.begin(); It != Corpos.end();) {
        auto Fim = It;
        int Ultimo = It->first;
        // Extends Fim over consecutive numbers, as each subsection covers an unbroken run: objects
        // 1, 4, 12 and 13 give the headers "1 1", "4 1" and "12 2".
        while (std::next(Fim) != Corpos.end() && std::next(Fim)->first == Ultimo + 1) {
            ++Fim;
            ++Ultimo;
        }
        Saida += QByteArray::number(It->first) + ' ' + QByteArray::number(Ultimo - It->first + 1) + '\n';
        for (auto E = It; E != std::next(Fim); ++E) {
            // Each entry must be exactly 20 bytes: ten digits, a space, five digits, a space, the
            // letter and a two-byte line end.
            Saida += QByteArray::number(Posicoes[E->first]).rightJustified(10, '0') + ' ' +
                     QByteArray::number(E->second.first).rightJustified(5, '0') + " n\r\n";
        }
        It = std::next(Fim);
    }
    // /Size is one more than the highest number: with signature 12 and field 13 it is 14. /Prev
    // leads to the earlier section, where objects missing from this one are looked up.
    Saida += "trailer\n<< /Size " + QByteArray::number(NumeroCampo + 1) + " /Root " +
             Trailer.Item("Root")->Serializar();
    if (const TPdfObjeto* Info = Trailer.Item("Info")) {
        Saida += " /Info " + Info->Serializar();
    }
    if (const TPdfObjeto* Id = Trailer.Item("ID")) {
        Saida += " /ID " + Id->Serializar();
    }
    Saida += " /Prev " + QByteArray::number(Doc.UltimoXref()) + " >>\nstartxref\n" +
             QByteArray::number(PosXref) + "\n%%EOF\n";

    // The ranges leave out the /Contents value with its angle brackets: [0, '<') and
    // (after '>', end of file).
    const qsizetype Menor = InicioAssinatura + PosConteudo;
    // Skips the digits and both brackets. With Menor 50000 and a reserve of 16384 it is 50000 +
    // 32768 + 2 = 82770.
    const qsizetype Depois = Menor + 2 * Opcoes.Reserva + 2;
    QByteArray Faixas = "[0 " + QByteArray::number(Menor) + ' ' + QByteArray::number(Depois) + ' ' +
                        QByteArray::number(Saida.size() - Depois) + ']';
    Faixas = Faixas.leftJustified(MarcaFaixas.size(), ' ');
    // This must come before the signing, because the ranges lie inside the signed bytes.
    Saida.replace(InicioAssinatura + PosFaixas, MarcaFaixas.size(), Faixas);

    const QByteArray Der = AssinarCms(Saida.left(Menor) + Saida.mid(Depois), Chave.Dados());
    if (Der.size() > Opcoes.Reserva) {
        Falhar(QStringLiteral("a assinatura (%1 bytes) não cabe no espaço reservado (%2 bytes)")
                   .arg(Der.size())
                   .arg(Opcoes.Reserva));
    }
    const QByteArray Hex = Der.toHex().toUpper();
    // Overwrites the zeros just after '<' without changing the length. The bytes written here lie
    // outside both ranges, so the signature stays valid: a CMS of 2000 bytes fills 4000 of the
    // 32768 digits.
    Saida.replace(Menor + 1, Hex.size(), Hex);
    return Saida;
}

QString NomeAssinado(const QString& NomeArquivo) {
    const qsizetype Ponto = NomeArquivo.lastIndexOf(QLatin1Char('.'));
    if (Ponto < 0) {
        return NomeArquivo + QStringLiteral("_signed");
    }
    // A name with several dots is split at the last one, so a.b.pdf becomes a.b_signed.pdf, and
    // .pdf becomes _signed.pdf.
    return NomeArquivo.left(Ponto) + QStringLiteral("_signed") + NomeArquivo.mid(Ponto);
}

QString AssinarArquivo(const QString& Entrada, const QString& PastaSaida, const TChave& Chave,
                       const TOpcoesAssinatura& Opcoes) {
    const QFileInfo Info(Entrada);
    QFile Arquivo(Entrada);
    if (Entrada.isEmpty() || Info.isDir() || !Arquivo.open(QIODevice::ReadOnly)) {
        throw EArquivoIlegivel(Entrada);
    }
    if (Arquivo.size() > TamanhoMaximoPdf) {
        Falhar(QStringLiteral("o arquivo é grande demais"));
    }
    const QByteArray Pdf = Arquivo.readAll();
    // readAll returns what it got when reading fails, so a cut-off document is noticed through
    // error() alone.
    if (Arquivo.error() != QFileDevice::NoError) {
        throw EArquivoIlegivel(Entrada);
    }
    const QByteArray Assinado = AssinarPdf(Pdf, Chave, Opcoes);
    const QString Destino = QDir(PastaSaida).filePath(NomeAssinado(Info.fileName()));
    QSaveFile Saida(Destino);
    // The data goes to a temporary file that commit renames to Destino. If a step fails there is
    // no rename, the temporary file is dropped and an existing Destino keeps its content.
    if (!Saida.open(QIODevice::WriteOnly) || Saida.write(Assinado) != Assinado.size() || !Saida.commit()) {
        Falhar(QStringLiteral("não foi possível gravar %1: %2").arg(Destino, Saida.errorString()));
    }
    return Destino;
}

}  // namespace assinador
