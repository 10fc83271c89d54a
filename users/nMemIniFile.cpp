/*
 * Serves ini reads and writes from a per-user database table with a memory cache in front of it.
 * The ini object holds no data: each access asks the shared store for the section, which is loaded
 * from its rows at the first request and then stays in a map under a numeric key. Writes and key
 * deletions touch only that cached copy and mark it changed; UpdateFile later replaces the rows of
 * the marked sections. Erasing a section goes to the table at once. The hooks at the end let the
 * core code create, recognise and clear these objects without depending on them.
 */
#include "users/nMemIniFile.h"

#include <QVariantList>

#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Produto.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilLogar.h"
#include "core/nUtilModulo.h"
#include "core/nTimer_U.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/errors/nCRC32.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "data/util/nUtilDB/Servidor.h"
#include "platform/classes/Events.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"

namespace {

// The store that the ini objects share. Its destructor sets this back to null, so the next
// PegarRepCfgUsuario creates another one.
TRepCfgUsuario* Instancia = nullptr;

// Asked anew for each filter and insert, so a change of user takes effect in the next SQL. The
// cache key does not contain the user: sections loaded before the change stay until Clear.
Integer CodigoUsuario() {
    return nDMConexao_U::nDMConexao != nullptr ? nDMConexao_U::nDMConexao->CodigoUsuario() : 0;
}

[[noreturn]] void NaoImplementado(const char* ANome) {
    throw Exception(QStringLiteral("TnMemIniFile.%1 Não implementado").arg(QLatin1String(ANome)));
}

}  // namespace

// ---- TCfgUsuario ---------------------------------------------------------------------------------

QString TCfgUsuario::GetIdentValue(const QString& AIdent) const {
    return CONTEUDO.value(AIdent);
}

void TCfgUsuario::SetIdentValue(const QString& AIdent, const QString& AValue) {
    auto It = CONTEUDO.find(AIdent);
    if (It != CONTEUDO.end() && It.value() == AValue) {
        return;
    }
    // CONTEUDO has no order of its own, so Ordem keeps it. Both must hold the same identifiers:
    // one missing in Ordem would not be saved, and one missing in CONTEUDO would be saved with an
    // empty value.
    if (It == CONTEUDO.end()) {
        Ordem << AIdent;
    }
    CONTEUDO.insert(AIdent, AValue);
    Changed = true;
}

void TCfgUsuario::DeleteIdent(const QString& AIdent) {
    if (CONTEUDO.remove(AIdent) > 0) {
        // One removal is enough, because an identifier enters Ordem only when CONTEUDO does not
        // have it yet.
        Ordem.removeOne(AIdent);
        Changed = true;
    }
}

// With Largura "120 " and Altura "80" the result is "Largura=120", CR LF, "Altura=80", CR LF. A
// section without entries gives an empty text.
QString TCfgUsuario::Texto() const {
    QString R;
    for (const QString& Ident : Ordem) {
        R += Ident + u'=' + CONTEUDO.value(Ident).trimmed() + QStringLiteral("\r\n");
    }
    return R;
}

// Writes to CONTEUDO directly instead of through SetIdentValue, so that loading does not set
// Changed and cause a needless save.
void TCfgUsuario::CarregarTexto(const QString& ATexto) {
    if (ATexto.trimmed().isEmpty()) {
        return;
    }
    QStringList Pedacos;
    // The search starts at index 1, so a separator at the very start of the text does not decide
    // the format.
    const auto Depois = [&](QStringView Procura) { return ATexto.indexOf(Procura, 1) > 0; };
    if (Depois(u"\r\n")) {
        Pedacos = ATexto.split(QStringLiteral("\r\n"));
        // Texto ends each entry with CR LF, so the split leaves an empty piece after the last one.
        if (!Pedacos.isEmpty() && Pedacos.last().isEmpty()) {
            Pedacos.removeLast();
        }
    } else if (!Depois(u"<?xml")) {
        // Older form: "A=1 B=2" gives the entries A and B.
        Pedacos = ATexto.split(u' ');
    } else {
        // A single xml entry of older rows: kept whole.
        Pedacos << ATexto;
    }
    for (const QString& Pedaco : Pedacos) {
        if (!Pedaco.contains(u'=')) {
            continue;
        }
        // Only the first equals sign separates the identifier; the others belong to the value.
        // "Filtro=a=b" splits into Filtro, a and b, and the join restores "a=b".
        QStringList Partes = Pedaco.split(u'=');
        const QString Ident = Partes.takeFirst();
        for (QString& P : Partes) {
            P = P.trimmed();
        }
        // A repeated identifier keeps its first position in Ordem, while the last value read wins.
        if (!CONTEUDO.contains(Ident)) {
            Ordem << Ident;
        }
        CONTEUDO.insert(Ident, Partes.join(u'=').trimmed());
    }
}

// ---- TRepCfgUsuario ------------------------------------------------------------------------------

TRepCfgUsuario::TRepCfgUsuario() {
    // Checked before anything is allocated: the destructor does not run for a constructor that
    // throws.
    if (nDMConexao_U::nDMConexao == nullptr) {
        throw Exception(QStringLiteral("TRepCfgUsuario: módulo de conexão não criado."));
    }
    FCodigoProduto = static_cast<Integer>(nUtil::PegarProduto());
    // The stored module code is the enumeration value plus 1. Changing this offset would make the
    // existing rows unreachable.
    FCodigoModulo = static_cast<Integer>(nUtilModulo::PegarModuloAtual()) + 1;
    FConn = nDMConexao_U::nDMConexao->NovaConexao();
    FnTimer = new TnTimer();
    FnTimer->SetName(QStringLiteral("RepCfgUsuarioTimer"));
    // Also in a run without interface (server processes).
    FnTimer->SetPodeDesabilitar(false);
    FnTimer->SetInterval(IntervaloOcioso);
    FnTimer->SetOnTimer(MakeEvent(this, &TRepCfgUsuario::TimerTick));
    FnTimer->SetEnabled(true);
}

TRepCfgUsuario::~TRepCfgUsuario() {
    FListaCfgUsuario.clear();
    // The timer goes before the connection, because its tick uses FConn.
    if (FnTimer != nullptr) {
        FnTimer->SetEnabled(false);
        delete FnTimer;
    }
    // Only the shared instance is registered for shutdown; another object of this class must leave
    // the registration and the pointer alone.
    if (Instancia == this) {
        nUtil::RemoverUtilitario(this);
        Instancia = nullptr;
    }
    delete FConn;
}

quint32 TRepCfgUsuario::ChaveSecao(const QString& ASecao) {
    QString Bytes(ASecao.size(), Qt::Uninitialized);
    for (qsizetype I = 0; I < ASecao.size(); ++I) {
        char16_t U = ASecao[I].unicode();
        if (U >= u'a' && U <= u'z') {
            U = static_cast<char16_t>(U - u'a' + u'A');
        }
        Bytes[I] = QChar(U < 128 ? U : u'?');
    }
    return nCRC32::CRC32Caracteres(Bytes.constData(), Bytes.size());
}

// The key goes in as a float because an unsigned 32-bit value can reach 4294967295, above the
// signed limit of 2147483647; a double holds it exactly. The text starts with a blank and sets no
// condition on SEQ, so callers can append their own.
QString TRepCfgUsuario::MontarFiltro(quint32 AChave) const {
    return QStringLiteral(" where CODIGOPRODUTO = ") + nUtil::ValorParaSQLPorTipo(FCodigoProduto, ftInteger) +
           QStringLiteral(" and CODIGOMODULO = ") + nUtil::ValorParaSQLPorTipo(FCodigoModulo, ftInteger) +
           QStringLiteral(" and CODIGOUSUARIO = ") + nUtil::ValorParaSQLPorTipo(CodigoUsuario(), ftInteger) +
           QStringLiteral(" and CODIGOOBJETO = ") + nUtil::ValorParaSQLPorTipo(static_cast<double>(AChave), ftFloat);
}

// Called before each use of the connection. Switching the timer off and on starts its interval
// again, so the connection closes only after 5000 ms without another call.
void TRepCfgUsuario::ManterConexao() {
    FConn->KeepConnection = true;
    FnTimer->SetEnabled(false);
    FnTimer->SetEnabled(true);
}

void TRepCfgUsuario::TimerTick(TObject*) {
    FecharConexaoOciosa();
}

// The timer also stops itself here; the next ManterConexao starts it again and sets KeepConnection
// back to true.
void TRepCfgUsuario::FecharConexaoOciosa() {
    FConn->KeepConnection = false;
    FConn->Close();
    FnTimer->SetEnabled(false);
}

TCfgUsuario* TRepCfgUsuario::GetCfgUsuario(const QString& ASecao) {
    const quint32 Chave = ChaveSecao(ASecao);
    if (auto It = FListaCfgUsuario.find(Chave); It != FListaCfgUsuario.end()) {
        // The map owns the section. The pointer is valid until Clear, DeleteCfgusuario for this
        // section or the end of the store, so callers should not keep it.
        return It->second.get();
    }
    const QString Filtro = MontarFiltro(Chave);
    ManterConexao();
    QString Texto;
    Integer Linhas = 0;
    // The order by SEQ matters: a chunk may end in the middle of an entry, so the pieces are
    // joined first and parsed only afterwards.
    TDataSet* D = nUtilDB::AbrirSQLParams(
        QStringLiteral("select CONTEUDO from CFGUSUARIO ") + Filtro + QStringLiteral(" and SEQ <= 100 ORDER BY SEQ "),
        nullptr, false, false, -1, QString(), FConn, true);
    try {
        TField* F = D->FieldByName(QStringLiteral("CONTEUDO"));
        for (; !D->Eof(); D->Next()) {
            Texto += F->AsString();
            ++Linhas;
        }
        if (Linhas >= MaxSeq) {
            ManterConexao();
            FConn->StartTransaction();
            try {
                FConn->ExecuteDirect(QStringLiteral("delete from CFGUSUARIO ") + Filtro + QStringLiteral(" and SEQ > 100 "));
                FConn->Commit();
            } catch (...) {
                FConn->Rollback();
                throw;
            }
        }
    } catch (...) {
        // The data set is released on the failing path too, and the error goes on to the caller
        // before anything enters the cache.
        nUtilDB::LiberarDataSet(D);
        throw;
    }
    nUtilDB::LiberarDataSet(D);
    auto Cfg = std::make_unique<TCfgUsuario>();
    Cfg->CODIGOOBJETO = Chave;
    Cfg->NOMEOBJETO = ASecao;
    Cfg->CarregarTexto(Texto);
    TCfgUsuario* R = Cfg.get();
    FListaCfgUsuario.emplace(Chave, std::move(Cfg));
    return R;
}

void TRepCfgUsuario::ApagarLinhas(quint32 AChave) {
    ManterConexao();
    FConn->StartTransaction();
    try {
        FConn->ExecSQL(QStringLiteral("delete from CFGUSUARIO ") + MontarFiltro(AChave));
        FConn->Commit();
    } catch (...) {
        FConn->Rollback();
        throw;
    }
}

void TRepCfgUsuario::DeleteCfgusuario(const QString& ASecao) {
    const quint32 Chave = ChaveSecao(ASecao);
    // The cached copy goes first, with its unsaved changes. If the delete below fails, the next
    // access loads the section again from the rows that remain.
    FListaCfgUsuario.erase(Chave);
    ApagarLinhas(Chave);
}

// The section's rows replaced in one transaction; every chunk is stored, blank ones included, so
// the rejoined text keeps its line breaks.
void TRepCfgUsuario::SalvarSecao(const TCfgUsuario& ACfg) {
    // The key is kept as a double, which holds all 32-bit values exactly, so the cast gives back
    // the same number.
    const quint32 Chave = static_cast<quint32>(ACfg.CODIGOOBJETO);
    const QString Texto = ACfg.Texto();
    // The name is stored only as information, cut to 99 characters; rows are found by the key.
    const QString Nome = ACfg.NOMEOBJETO.left(99);
    ManterConexao();
    FConn->StartTransaction();
    try {
        // Delete and inserts share the transaction, so a failure at any chunk leaves the previous
        // rows in place.
        FConn->ExecSQL(QStringLiteral("delete from CFGUSUARIO ") + MontarFiltro(Chave));
        const QString Insert = QStringLiteral(
            "insert into CFGUSUARIO (CODIGOPRODUTO, CODIGOMODULO, CODIGOUSUARIO, CODIGOOBJETO, CONTEUDO, SEQ, "
            "NOMEOBJETO) values (:PRODUTO, :MODULO, :USUARIO, :OBJETO, :CONTEUDO, :SEQ, :NOME)");
        // A text of 9000 characters gives SEQ 1 and 2 with 4000 characters each and SEQ 3 with
        // 1000. An empty text inserts nothing, which leaves the section without rows.
        for (qsizetype Inicio = 0, Seq = 1; Inicio < Texto.size(); Inicio += TamanhoChunk, ++Seq) {
            FConn->ExecSQL(Insert, QVariantList{FCodigoProduto, FCodigoModulo, CodigoUsuario(),
                                                static_cast<qlonglong>(Chave), Texto.mid(Inicio, TamanhoChunk),
                                                static_cast<Integer>(Seq), Nome});
        }
        FConn->Commit();
    } catch (...) {
        if (FConn->InTransaction()) {
            FConn->Rollback();
        }
        throw;
    }
}

void TRepCfgUsuario::SaveCfgusuario() {
    for (auto& [Chave, Cfg] : FListaCfgUsuario) {
        if (!Cfg->Changed) {
            continue;
        }
        // Attempts follow each other without a pause, and the tenth failure is thrown to the
        // caller. Sections saved before it are already unmarked; this one and the later ones stay
        // Changed, so another call tries them again.
        for (int Tentativa = 1;; ++Tentativa) {
            try {
                SalvarSecao(*Cfg);
                break;
            } catch (...) {
                if (Tentativa >= 10) {
                    throw;
                }
            }
        }
        Cfg->Changed = false;
    }
}

void TRepCfgUsuario::Clear() {
    FListaCfgUsuario.clear();
}

// ---- TnMemIniFile --------------------------------------------------------------------------------

TnMemIniFile::TnMemIniFile(const QString& AFileName, TIniEncoding AEncoding) : TMemIniFile(AFileName, AEncoding) {}

// A blank stored value counts as absent and gives Default. So does a failure to reach the store or
// load the section, which means a read never raises because of the database.
QString TnMemIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const {
    nUtil::Logar(this, QStringLiteral("ReadString ") + Section + u'.' + Ident);
    try {
        const QString V = nMemIniFile::PegarRepCfgUsuario()->GetCfgUsuario(Section)->GetIdentValue(Ident);
        return V.trimmed().isEmpty() ? Default : V;
    } catch (...) {
        return Default;
    }
}

void TnMemIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value) {
    nUtil::Logar(this, QStringLiteral("WriteString ") + Section + u'.' + Ident + u' ' +
                           (nMemIniFile::EhIdentSecreto(Ident) ? QStringLiteral("****") : Value));
    // The section is loaded even for a write: saving replaces all its rows, so the other entries
    // must be in memory too. Unlike ReadString, a failing load is raised here.
    nMemIniFile::PegarRepCfgUsuario()->GetCfgUsuario(Section)->SetIdentValue(Ident, Value);
}

void TnMemIniFile::DeleteKey(const QString& Section, const QString& Ident) {
    nUtil::Logar(this, QStringLiteral("DeleteKey ") + Section + u' ' + Ident);
    // Unlike EraseSection, this reaches the table only with the next UpdateFile.
    nMemIniFile::PegarRepCfgUsuario()->GetCfgUsuario(Section)->DeleteIdent(Ident);
}

void TnMemIniFile::EraseSection(const QString& Section) {
    nUtil::Logar(this, QStringLiteral("EraseSection ") + Section);
    nMemIniFile::PegarRepCfgUsuario()->DeleteCfgusuario(Section);
}

void TnMemIniFile::ReadSection(const QString& Section, TStrings& Strings) const {
    nUtil::Logar(this, QStringLiteral("ReadSection ") + Section);
    Strings.Clear();
    const TCfgUsuario* Cfg = nMemIniFile::PegarRepCfgUsuario()->GetCfgUsuario(Section);
    for (const QString& Ident : Cfg->Ordem) {
        Strings.Add(Ident);
    }
}

void TnMemIniFile::ReadSectionValues(const QString& Section, TStrings& Strings) const {
    nUtil::Logar(this, QStringLiteral("ReadSectionValues ") + Section);
    Strings.Clear();
    const TCfgUsuario* Cfg = nMemIniFile::PegarRepCfgUsuario()->GetCfgUsuario(Section);
    for (const QString& Ident : Cfg->Ordem) {
        // Trimmed as in Texto, so the list shows the value as it will be saved.
        Strings.Add(Ident + u'=' + Cfg->CONTEUDO.value(Ident).trimmed());
    }
}

bool TnMemIniFile::ValueExists(const QString& Section, const QString& Ident) const {
    TStringList L;
    ReadSection(Section, L);
    for (Integer I = 0; I < L.Count(); ++I) {
        if (L[I].compare(Ident, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// A name without rows loads as an empty section, so any section can be used.
bool TnMemIniFile::SectionExists(const QString&) const {
    return true;
}

void TnMemIniFile::UpdateFile() {
    nMemIniFile::PegarRepCfgUsuario()->SaveCfgusuario();
}

void TnMemIniFile::Clear() {
    nUtil::Logar(this, QStringLiteral("Clear"));
    nMemIniFile::PegarRepCfgUsuario()->Clear();
}

void TnMemIniFile::Rename(const QString&, bool) {}

void TnMemIniFile::ReadSections(TStrings&) const {
    NaoImplementado("ReadSections");
}
void TnMemIniFile::GetStrings(TStrings&) const {
    NaoImplementado("GetStrings");
}
void TnMemIniFile::SetStrings(const TStrings&) {
    NaoImplementado("SetStrings");
}
void TnMemIniFile::ReadSubSections(const QString&, TStrings&, bool) const {
    NaoImplementado("ReadSubSections");
}

// ---- nMemIniFile ---------------------------------------------------------------------------------

namespace nMemIniFile {

TRepCfgUsuario* PegarRepCfgUsuario() {
    return Instancia != nullptr ? Instancia : nUtil::CriarUtilitario(Instancia);
}

TRepCfgUsuario* RepCfgUsuarioAtual() {
    return Instancia;
}

bool EhIdentSecreto(const QString& AIdent) {
    // Matches parts of the name in any case: "SenhaEmail" and "API_TOKEN" are both secret.
    for (const char* Parte : {"senha", "password", "token"}) {
        if (AIdent.contains(QLatin1String(Parte), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// Ini objects created through the core get this class only after this call, so it belongs at
// startup.
void InstalarGanchos() {
    nUtilArquivo::GanchoCriarMemIniFile.Definir(
        [](const QString& AFileName) -> TMemIniFile* { return new TnMemIniFile(AFileName); });
    nUtilArquivo::GanchoEhMemIniFile.Definir(
        [](const TCustomIniFile* AIni) { return dynamic_cast<const TnMemIniFile*>(AIni) != nullptr; });
    nUtilArquivo::GanchoLimparRepCfgUsuario.Definir([] {
        // Tests the pointer instead of calling PegarRepCfgUsuario, so that clearing does not
        // create a store.
        if (Instancia != nullptr) {
            Instancia->Clear();
        }
    });
    nUtilArquivo::GanchoGuardarIniUsuarioBanco.Definir(&nUtilDB::GuardarIniUsuarioBanco);
    nUtilArquivo::GanchoUsuarioConexao.Definir([](QString& AUsuario) {
        if (nDMConexao_U::nDMConexao == nullptr) {
            // AUsuario is left untouched when there is no connection module.
            return false;
        }
        AUsuario = nDMConexao_U::nDMConexao->Usuario();
        return true;
    });
}

}  // namespace nMemIniFile
