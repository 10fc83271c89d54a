/*
 * Holds the values a user right can take (a word, a pair of 16-bit numbers or a text) and defines
 * how they are copied, merged, compared and stored. A process-wide registry maps each type number
 * to a value class and an editor frame. A stored value starts with its type number, which
 * CreateRead looks up in that registry to build the object that reads the rest.
 * RegistrarTiposDireito therefore has to run before any list is read. Lists travel as a stream
 * between list markers, which is compressed for the database column.
 */
#include "users/nDadosDireito_U.h"

#include <algorithm>

#include "core/nTipos.h"
#include "core/nUtil/Produto.h"
#include "core/nUtil/Textos.h"
#include "data/util/nUtilZip.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/StrUtils.h"
#include "ui/nActionList_U.h"
#include "users/nFraDireitoUsuario_U.h"

namespace {

// Returns a raw owning pointer; CreateClone and Clone wrap it in a unique_ptr at once.
template <class T>
TnDadosDireito* Criar() {
    return new T();
}

// The position in the vector is the type number. TiposDireito hands out this same vector, so
// references to its entries do not survive a registration that enlarges it.
std::vector<nDadosDireito_U::TnEntradaTipoDireito>& Registro() {
    static std::vector<nDadosDireito_U::TnEntradaTipoDireito> R;
    return R;
}

// Keeps the low 16 bits as a signed number and does not clamp: 40000 becomes -25536.
SmallInt Minimo16(Int64 Valor) {
    return static_cast<SmallInt>(static_cast<qint16>(Valor));
}

}  // namespace

const TnClasseDadosDireito TnDadosDirWord::ClasseDados = {"TnDadosDirWord", &Criar<TnDadosDirWord>};
const TnClasseDadosDireito TnDadosDirWord2::ClasseDados = {"TnDadosDirWord2", &Criar<TnDadosDirWord2>};
const TnClasseDadosDireito TnDadosDirWordDuplo::ClasseDados = {"TnDadosDirWordDuplo",
                                                               &Criar<TnDadosDirWordDuplo>};
const TnClasseDadosDireito TnDadosDirString::ClasseDados = {"TnDadosDirString", &Criar<TnDadosDirString>};

// --- TnDadosDireito ------------------------------------------------------------------------------

void TnDadosDireito::Assign(const TnDadosDireito& Origem) {
    Tipo = Origem.Tipo;
    KeyHash = Origem.KeyHash;
    // The value itself goes through AssignDados, where each kind decides which source kinds it
    // accepts.
    AssignDados(Origem);
}

void TnDadosDireito::AssignDados(const TnDadosDireito&) {
    // The overrides reset through here first, so a source of an unsuitable kind leaves the target
    // unspecified instead of keeping its old value.
    SetNaoEspecificado();
}

void TnDadosDireito::AssignMax(const TnDadosDireito&) {
    // A kind without a merge rule of its own fails at its first merge instead of silently losing a
    // right.
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

std::unique_ptr<TnDadosDireito> TnDadosDireito::CreateClone(Integer ATipo) {
    // Raises for a number that is not registered. ATipo only selects the class here; CreateRead
    // sets Tipo itself afterwards.
    return std::unique_ptr<TnDadosDireito>(nDadosDireito_U::GetDireitoUsuarioFraClass(ATipo)->Criar());
}

std::unique_ptr<TnDadosDireito> TnDadosDireito::CreateRead(TReader& Reader) {
    const Integer TipoLido = Reader.ReadInteger();
    // Lookup and stored Tipo both use the low byte, so a read 261 gives type 5 in both places.
    std::unique_ptr<TnDadosDireito> Valor = CreateClone(TipoLido & 0xFF);
    Valor->Tipo = static_cast<Byte>(TipoLido);
    Valor->Read(Reader);
    return Valor;
}

std::unique_ptr<TnDadosDireito> TnDadosDireito::Clone() const {
    // Takes the class from the object and not from the registry, so copying works even when the
    // type number is not registered.
    std::unique_ptr<TnDadosDireito> Copia(Classe()->Criar());
    Copia->Assign(*this);
    return Copia;
}

namespace {
void EscreverCabecalho(TWriter& Writer, const TnDadosDireito& D) {
    // The type must come first, because CreateRead needs it to choose the class before anything
    // else can be read.
    Writer.WriteInteger(D.Tipo);
    Writer.WriteInteger(D.KeyHash);
}
// The key after the type that CreateRead took.
void LerChave(TReader& Reader, TnDadosDireito& D) {
    // Read as 64 bits because a CRC-32 can reach 4294967295, more than a signed 32-bit integer
    // holds.
    D.KeyHash = Reader.ReadInt64();
}
}  // namespace

// --- TnDadosDirWord ------------------------------------------------------------------------------

void TnDadosDirWord::AssignDados(const TnDadosDireito& Origem) {
    TnDadosDireito::AssignDados(Origem);
    if (const auto* W = dynamic_cast<const TnDadosDirWord*>(&Origem)) {
        Direito = W->Direito;
    }
}

void TnDadosDirWord::AssignMax(const TnDadosDireito& Origem) {
    const auto* W = dynamic_cast<const TnDadosDirWord*>(&Origem);
    if (W == nullptr || Direito == 56) {
        return;
    }
    // 56 stands for everything and is set outright: combining it bit by bit with a held 1 would
    // give 57, which no longer equals 56.
    if (W->Direito == 56) {
        Direito = 56;
    } else if (Direito == 2 || Direito == 4) {
        // A held 2 or 4 is not combined by bits; the larger number wins, so 4 merged with 24 gives
        // 24 and not 28.
        Direito = std::max(Direito, W->Direito);
    } else if (W->Direito != 2) {
        // Other values are joined by bits, so 8 merged with 16 gives 24; an incoming 2 adds
        // nothing here.
        Direito = Direito | W->Direito;
    }
}

void TnDadosDirWord::Write(TWriter& Writer) const {
    EscreverCabecalho(Writer, *this);
    Writer.WriteInteger(Direito);
}

void TnDadosDirWord::Read(TReader& Reader) {
    LerChave(Reader, *this);
    Direito = static_cast<Word>(Reader.ReadInteger());
}

bool TnDadosDirWord::EhIgual(const TnDadosDireito& Outro) const {
    // Compares the value alone; Tipo and KeyHash play no part.
    const auto* W = dynamic_cast<const TnDadosDirWord*>(&Outro);
    return W != nullptr && W->Direito == Direito;
}

void TnDadosDirWord::SetAsStringValue(const QString& Value) {
    Direito = static_cast<Word>(rtl::StrToInt(Value));
}

// --- TnDadosDirWord2 -----------------------------------------------------------------------------

void TnDadosDirWord2::AssignDados(const TnDadosDireito& Origem) {
    if (const auto* D = dynamic_cast<const TnDadosDirWordDuplo*>(&Origem)) {
        // Calls the root reset directly, then takes only the activity half of the pair; the report
        // type has no place in a single word.
        TnDadosDireito::AssignDados(Origem);
        Direito = static_cast<Word>(D->Atividade);
        return;
    }
    TnDadosDirWord::AssignDados(Origem);
}

bool TnDadosDirWord2::EhIgual(const TnDadosDireito& Outro) const {
    if (const auto* D = dynamic_cast<const TnDadosDirWordDuplo*>(&Outro)) {
        // The cast matches the one in AssignDados, so an activity of -1 equals a word of 65535.
        return static_cast<Word>(D->Atividade) == Direito;
    }
    return TnDadosDirWord::EhIgual(Outro);
}

// --- TnDadosDirWordDuplo -------------------------------------------------------------------------

void TnDadosDirWordDuplo::AssignDados(const TnDadosDireito& Origem) {
    TnDadosDireito::AssignDados(Origem);
    if (const auto* D = dynamic_cast<const TnDadosDirWordDuplo*>(&Origem)) {
        Atividade = D->Atividade;
        TipoRelatorio = D->TipoRelatorio;
    } else if (const auto* W = dynamic_cast<const TnDadosDirWord*>(&Origem)) {
        // A plain word fills only the activity; TipoRelatorio stays as the reset left it.
        Atividade = static_cast<SmallInt>(W->Direito);
    }
}

void TnDadosDirWordDuplo::AssignMax(const TnDadosDireito& Origem) {
    if (const auto* D = dynamic_cast<const TnDadosDirWordDuplo*>(&Origem)) {
        // Each half is raised separately, so the result may match neither source: (2, 5) merged
        // with (4, 1) gives (4, 5). A source of another kind changes nothing.
        Atividade = std::max(Atividade, D->Atividade);
        TipoRelatorio = std::max(TipoRelatorio, D->TipoRelatorio);
    }
}

void TnDadosDirWordDuplo::Write(TWriter& Writer) const {
    EscreverCabecalho(Writer, *this);
    Writer.WriteInteger(Atividade);
    Writer.WriteInteger(TipoRelatorio);
}

void TnDadosDirWordDuplo::Read(TReader& Reader) {
    LerChave(Reader, *this);
    // Activity first, then report type, in the order Write puts them.
    const Integer A = Reader.ReadInteger();
    const Integer T = Reader.ReadInteger();
    Atividade = Minimo16(A);
    TipoRelatorio = Minimo16(T);
}

bool TnDadosDirWordDuplo::EhIgual(const TnDadosDireito& Outro) const {
    if (const auto* D = dynamic_cast<const TnDadosDirWordDuplo*>(&Outro)) {
        return D->Atividade == Atividade && D->TipoRelatorio == TipoRelatorio;
    }
    if (const auto* W = dynamic_cast<const TnDadosDirWord*>(&Outro)) {
        // Against a plain word only the activity counts; the report type is ignored.
        return W->Direito == static_cast<Word>(Atividade);
    }
    return false;
}

Integer TnDadosDirWordDuplo::GetAsInteger() const {
    // Report type in the high half, activity in the low half: activity 2 and report type 3 give
    // 196610. The casts to Word keep a negative activity from spreading its sign bits into the
    // high half.
    return static_cast<Integer>((static_cast<Cardinal>(static_cast<Word>(TipoRelatorio)) << 16) |
                                static_cast<Word>(Atividade));
}

QString TnDadosDirWordDuplo::GetAsString() const {
    return QString::number(Atividade) + u';' + QString::number(TipoRelatorio);
}

void TnDadosDirWordDuplo::SetAsIntegerValue(Integer Value) {
    // Unsigned, so the shift below brings no sign bits down; 196610 splits back into activity 2
    // and report type 3.
    const auto U = static_cast<Cardinal>(Value);
    Atividade = static_cast<SmallInt>(static_cast<Word>(U & 0xFFFF));
    TipoRelatorio = static_cast<SmallInt>(static_cast<Word>(U >> 16));
}

void TnDadosDirWordDuplo::SetAsStringValue(const QString& Value) {
    const auto Partes = nUtil::StrToStrArray(Value, QStringLiteral(";"));
    Atividade = 0;
    TipoRelatorio = 0;
    // A piece that is not a number becomes -1, while a missing one stays 0: "5;x" gives 5 and -1,
    // "5" gives 5 and 0. The index is not checked here, hence the size tests before each call.
    const auto Peca = [&](std::size_t I) -> SmallInt {
        Integer N = 0;
        return rtl::TryStrToInt(Partes[I], N) ? Minimo16(N) : SmallInt(-1);
    };
    if (Partes.size() > 0) {
        Atividade = Peca(0);
    }
    if (Partes.size() > 1) {
        TipoRelatorio = Peca(1);
    }
}

// --- TnDadosDirString ----------------------------------------------------------------------------

void TnDadosDirString::AssignDados(const TnDadosDireito& Origem) {
    TnDadosDireito::AssignDados(Origem);
    if (const auto* S = dynamic_cast<const TnDadosDirString*>(&Origem)) {
        Direito = S->Direito;
    }
}

void TnDadosDirString::AssignMax(const TnDadosDireito& Origem) {
    const auto* S = dynamic_cast<const TnDadosDirString*>(&Origem);
    if (S == nullptr) {
        return;
    }
    if (EhNaoEspecificado()) {
        Direito = S->Direito;
    } else if (!S->EhNaoEspecificado()) {
        // Both texts are kept on separate lines without removing duplicates: "A" merged with "A"
        // gives "A" twice. An unspecified source is skipped, so no blank line is added.
        Direito += QStringLiteral("\r\n") + S->Direito;
    }
}

void TnDadosDirString::Write(TWriter& Writer) const {
    EscreverCabecalho(Writer, *this);
    Writer.WriteString(Direito);
}

void TnDadosDirString::Read(TReader& Reader) {
    LerChave(Reader, *this);
    Direito = Reader.ReadString();
}

bool TnDadosDirString::EhIgual(const TnDadosDireito& Outro) const {
    const auto* S = dynamic_cast<const TnDadosDirString*>(&Outro);
    return S != nullptr && S->Direito.compare(Direito, Qt::CaseInsensitive) == 0;
}

Integer TnDadosDirString::GetAsInteger() const {
    // Works only when the text holds a whole number.
    return rtl::StrToInt(Direito);
}

// --- Registry, key, stream -----------------------------------------------------------------------

namespace nDadosDireito_U {

void SetDireitoUsuarioClass(Integer AIndice, TClass AFrame, TnDadosDireitoClass ADados) {
    // A null frame is accepted for a type that has no editor; any other must descend from
    // TnFraDireitoUsuario.
    if (AFrame != nullptr && !AFrame->InheritsFrom(TnFraDireitoUsuario::StaticClass())) {
        throw Exception(QStringLiteral("SetDireitoUsuarioClass: Classe ") + AFrame->ClassName() +
                        QStringLiteral(" não é derivada de TnFraDireitoUsuarioClass."));
    }
    if (AIndice < 0) {
        throw Exception(QStringLiteral("SetDireitoUsuarioClass index %1 não existe!").arg(AIndice));
    }
    auto& R = Registro();
    if (static_cast<std::size_t>(AIndice) >= R.size()) {
        // Skipped numbers become entries without a value class, which GetDireitoUsuarioFraClass
        // rejects. Registering a number again replaces its entry.
        R.resize(static_cast<std::size_t>(AIndice) + 1);
    }
    R[static_cast<std::size_t>(AIndice)] = {AFrame, ADados};
}

TnDadosDireitoClass GetDireitoUsuarioFraClass(Integer AIndice) {
    const auto& R = Registro();
    // The size test alone is not enough: in the real-estate edition type 6 stretches the vector
    // over the unregistered 4 and 5.
    if (AIndice < 0 || static_cast<std::size_t>(AIndice) >= R.size() ||
        R[static_cast<std::size_t>(AIndice)].Dados == nullptr) {
        throw Exception(QStringLiteral("GetDireitoUsuarioFraClass index %1 não existe!").arg(AIndice));
    }
    return R[static_cast<std::size_t>(AIndice)].Dados;
}

const std::vector<TnEntradaTipoDireito>& TiposDireito() {
    return Registro();
}

void RegistrarTiposDireito() {
    // The real-estate edition has no activity rights.
    const bool Imobiliaria = nUtil::PegarProduto() == TnProduto(2);
    // These numbers are written into stored rights as the type, so renumbering them would make
    // saved data read back through the wrong class.
    SetDireitoUsuarioClass(0, TnFraDirUsuLogico::StaticClass(), &TnDadosDirWord::ClasseDados);
    SetDireitoUsuarioClass(1, TnFraDirUsuCadastro::StaticClass(), &TnDadosDirWord::ClasseDados);
    SetDireitoUsuarioClass(2, TnFraDirUsuInclusao::StaticClass(), &TnDadosDirString::ClasseDados);
    SetDireitoUsuarioClass(3, TnFraDirUsuSimNao::StaticClass(), &TnDadosDirWord::ClasseDados);
    if (!Imobiliaria) {
        SetDireitoUsuarioClass(4, TnFraTempoAtividade::StaticClass(), &TnDadosDirWord2::ClasseDados);
        SetDireitoUsuarioClass(5, TnFraTempoAtividadeTipoForm::StaticClass(), &TnDadosDirWordDuplo::ClasseDados);
    }
    // The document-portal category's frame comes with document sending.
    SetDireitoUsuarioClass(6, nullptr, &TnDadosDirString::ClasseDados);
}

void LimparTiposDireito() {
    // After this every lookup by type raises until the types are registered again.
    Registro().clear();
}

Int64 GerarHash(const QString& ANome) {
    static const TnHashCRC32 Hash;
    // The key depends on the name's text, so a renamed right gets a different key and no longer
    // finds values stored under the old one.
    return static_cast<Int64>(Hash.HashValue(ANome));
}

void EscreverDireitos(TWriter& Writer, const TnListaDadosDireito& ALista) {
    // No count is stored; the end marker is what stops LerDireitos. Entries must not be null.
    Writer.WriteListBegin();
    for (const auto& D : ALista) {
        D->Write(Writer);
    }
    Writer.WriteListEnd();
}

QByteArray StreamDireitos(const TnListaDadosDireito& ALista) {
    TBytesStream S;
    {
        // The inner block destroys the writer, which flushes its buffer, before the bytes are
        // taken from the stream.
        TWriter Writer(S);
        EscreverDireitos(Writer, ALista);
    }
    // The byte buffer can be larger than the data written, so it is cut to the stream's size.
    return S.Bytes().left(static_cast<qsizetype>(S.Size()));
}

TnListaDadosDireito LerDireitos(TReader& Reader) {
    TnListaDadosDireito Lista;
    Reader.ReadListBegin();
    while (!Reader.EndOfList()) {
        // An unregistered type raises from here and the entries read so far are freed with the
        // local list.
        Lista.push_back(TnDadosDireito::CreateRead(Reader));
    }
    Reader.ReadListEnd();
    return Lista;
}

TnListaDadosDireito LerStreamDireitos(const QByteArray& AStream) {
    TReader Reader(AStream);
    return LerDireitos(Reader);
}

QByteArray GravarBlobDireitos(const TnListaDadosDireito& ALista) {
    // An empty list yields no bytes at all, not a compressed pair of list markers; LerBlobDireitos
    // turns that back into an empty list.
    if (ALista.empty()) {
        return QByteArray();
    }
    TBytesStream Origem(StreamDireitos(ALista));
    Origem.SetPosition(0);
    TBytesStream Destino;
    nUtilZip::CompactarStream(Origem, Destino, QString(), QString());
    return Destino.Bytes().left(static_cast<qsizetype>(Destino.Size()));
}

QVariant ValorColunaDireitos(const TnListaDadosDireito& ALista) {
    // Without rights the column becomes NULL instead of an empty blob.
    return ALista.empty() ? QVariant() : QVariant(GravarBlobDireitos(ALista));
}

TnListaDadosDireito LerBlobDireitos(const QByteArray& ABlob) {
    if (ABlob.isEmpty()) {
        return {};
    }
    TBytesStream Origem(ABlob);
    Origem.SetPosition(0);
    TBytesStream Destino;
    nUtilZip::DescompactarStream(Origem, Destino, QString(), QString());
    // Cut to the real size as in StreamDireitos, so the reader sees no spare buffer bytes after
    // the data.
    return LerStreamDireitos(Destino.Bytes().left(static_cast<qsizetype>(Destino.Size())));
}

}  // namespace nDadosDireito_U
