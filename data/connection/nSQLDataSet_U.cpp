/*
 * Runs a dataset's statements and cursor with logging and timing, and lets a handler rewrite
 * fetched values before they are read. ExecSQL and OpenCursor retry after giving a parameter back
 * its prepared type when the driver reports it changed. A write outside a started transaction
 * opens the connection's default transaction read-write and sets it read-only again afterwards,
 * also on failure. Fetched rows go through RowFetched to GetFieldData, where a value becomes bytes
 * for the handler and is converted back. Field pointers cached by name and by slot depend on the
 * field list, so a list change or a close drops them.
 */
#include "data/connection/nSQLDataSet_U.h"

#include <QCoreApplication>

#include "core/nUtil/Formatacao.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Pilha.h"
#include "core/nUtil/Tempo.h"
#include "core/nUtil/Textos.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtil/TiposCampo.h"
#include "core/nUtilCripto.h"
#include "core/nUtilLogar.h"
#include "data/connection/nDialogosDados.h"
#include "data/datasets/nClientDataSet_U.h"
#include "platform/classes/SQLTokenizer.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/FormatSettings.h"

namespace nSQLDataSet_U {
// Counts FieldByName calls of the whole process, but only in internal-use mode; every 10000th call
// leaves a line in the thread log.
std::atomic<Cardinal> ContadorFieldByName{0};

// Decrypts Buffer in place when the field's definition asks for it; an empty buffer or a field
// without such a definition is left as it came. A value that cannot be decrypted becomes null
// through HasValue, with Buffer unchanged, so one bad value does not stop the fetch.
// ECriptoSemChave is the exception to this: it goes on to the caller.
void DescriptografarCampo(TField* Field, QByteArray& Buffer, bool& HasValue) {
    if (Buffer.isEmpty()) {
        return;
    }
    const auto* Definido = dynamic_cast<const ICampoDefinido*>(Field);
    if (Definido == nullptr || Definido->Definicao() == nullptr || !Definido->Definicao()->Criptografar()) {
        return;
    }
    // The cipher text ends at the first zero byte, if there is one: "ABC\0\0" is decrypted as
    // "ABC".
    const qsizetype Zero = Buffer.indexOf('\0');
    const QByteArray Cifrado = Zero < 0 ? Buffer : Buffer.left(Zero);
    const bool Numerico = nUtil::EhTipoNumerico(Field->DataType());
    QByteArray Claro;
    try {
        Claro = nUtilCripto::DescriptografarComChave(Cifrado, nUtilCripto::ChaveCampo(), true, Numerico);
    } catch (const ECriptoSemChave&) {
        throw;
    } catch (const Exception&) {
        HasValue = false;
        return;
    }
    // A numeric field accepts only clear text that reads as a number with "." before the decimals:
    // "12.5" passes, "12,5" makes the value null.
    if (Numerico) {
        bool Ok = false;
        Claro.trimmed().toDouble(&Ok);
        if (!Ok) {
            HasValue = false;
            return;
        }
    }
    Buffer = Claro;
}
}  // namespace nSQLDataSet_U

using nSQLConnection_U::ContadorRegistrosGlobal;

namespace {

const QString Separador = QStringLiteral("\r\n\r\n");

// Relaxed order is enough because the counter is a plain total and no other data is published
// through it.
void SomarGlobal(Int64 Linhas) {
    ContadorRegistrosGlobal.fetch_add(Linhas, std::memory_order_relaxed);
}

// Numbers as the handlers of OnGetFieldData see them: "." before the decimals, no grouping.
const TFormatSettings& FormatoNumeros() {
    // Built at the first call and then shared; the language makes this initialization happen once
    // even with several threads.
    static const TFormatSettings F = [] {
        TFormatSettings S;
        S.DecimalSeparator = u'.';
        S.ThousandSeparator = QChar();
        return S;
    }();
    return F;
}

// The bytes of a stored value (false for storages the handlers do not see).
bool ValorParaBytes(const QVariant& Valor, TFieldStorage Tipo, QByteArray& Bytes) {
    switch (Tipo) {
        case TFieldStorage::String:
            Bytes = rtl::codepage::Encode(Valor.toString());
            return true;
        case TFieldStorage::Bytes:
            Bytes = Valor.toByteArray();
            return true;
        case TFieldStorage::Int:
        case TFieldStorage::Int64:
            Bytes = QByteArray::number(Valor.toLongLong());
            return true;
        case TFieldStorage::Double:
            // 17 significant digits bring a double back exactly when the text is read again: 0.1
            // is written as 0.10000000000000001.
            Bytes = QByteArray::number(Valor.toDouble(), 'g', 17);
            return true;
        case TFieldStorage::Currency:
            Bytes = rtl::CurrToStr(Valor.value<Currency>(), FormatoNumeros()).toLatin1();
            return true;
        case TFieldStorage::Bcd:
            Bytes = rtl::BcdToStr(Valor.value<TBcd>(), FormatoNumeros()).toLatin1();
            return true;
        default:
            return false;
    }
}

// The stored value of Bytes; false when the type cannot hold them.
bool BytesParaValor(const QByteArray& Bytes, TFieldStorage Tipo, QVariant& Valor) {
    bool Ok = true;
    switch (Tipo) {
        case TFieldStorage::String:
            Valor = rtl::codepage::Decode(Bytes);
            return true;
        case TFieldStorage::Bytes:
            Valor = Bytes;
            return true;
        case TFieldStorage::Int: {
            // Text out of range fails here: "3000000000" does not fit an Int field but is accepted
            // for Int64 below. Empty text fails for both.
            const int N = Bytes.trimmed().toInt(&Ok);
            Valor = N;
            return Ok;
        }
        case TFieldStorage::Int64: {
            const qlonglong N = Bytes.trimmed().toLongLong(&Ok);
            Valor = N;
            return Ok;
        }
        case TFieldStorage::Double: {
            const double D = Bytes.trimmed().toDouble(&Ok);
            Valor = D;
            return Ok;
        }
        case TFieldStorage::Currency: {
            // Currency is read through TBcd, which parses the text in the handlers' number format;
            // a number that BcdToCurr refuses counts as not convertible, like bad text.
            TBcd B;
            Ok = rtl::TryStrToBcd(QString::fromLatin1(Bytes.trimmed()), B, FormatoNumeros());
            if (!Ok) {
                return false;
            }
            try {
                Valor = QVariant::fromValue(rtl::BcdToCurr(B));
            } catch (const Exception&) {
                return false;
            }
            return true;
        }
        case TFieldStorage::Bcd: {
            TBcd B;
            Ok = rtl::TryStrToBcd(QString::fromLatin1(Bytes.trimmed()), B, FormatoNumeros());
            if (Ok) {
                Valor = QVariant::fromValue(B);
            }
            return Ok;
        }
        default:
            return false;
    }
}

// A record slot can hold a marker in place of a value: an error kept for the column, or a blob not
// fetched yet. Markers have their own types, so they must be recognised before the slot is
// converted by the column's storage type.
bool EhMarcador(const QVariant& Valor) {
    return Valor.metaType() == QMetaType::fromType<TFieldDataError>() ||
           Valor.metaType() == QMetaType::fromType<TBlobNotFetched>();
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TnSQLDataSet) {
    P.Boolean("GetMetadata", &TnSQLDataSet::GetMetadata).Default(false);
}

TnSQLDataSet::TnSQLDataSet(TComponent* AOwner) : TnFDQuery(AOwner) {
    GetMetadata = false;
}

TnSQLDataSet::~TnSQLDataSet() {
    FFieldPosition.clear();
    MapFree();
}

// --- Logs -------------------------------------------------------------------------------------------

QString TnSQLDataSet::TextoLog() const {
    return nUtil::FormatarSQLParaLog(CommandText(), nUtil::FDParametrosParaTexto(Params()));
}

QString TnSQLDataSet::ChaveLog() const {
    // The hash of the command text, padded to ten digits: 1234 gives "0000001234". Parameter
    // values are not part of it, so runs of one statement with different values share a key.
    return QStringLiteral("%1").arg(nUtil::HashTexto(CommandText()), 10, 10, QChar(u'0'));
}

void TnSQLDataSet::LogarResumoRegistros() {
    // The hook and the summary line both read the interval, so it is zeroed only after them; the
    // next summary then starts from nothing. The texts are built only when one of the two wants
    // them.
    if (nUtil::TempoAcimaDoLimite(FTempo)) {
        nUtil::NotificarEvento(this, true, ContadorRegistros, TextoLog(), nUtil::teExecucaoSQL, FTempo.Intervalo);
    }
    if (nUtil::EhLogarSumario()) {
        nUtil::LogarSumario(this, ChaveLog(), QStringLiteral("GR"), TextoLog(), nUtil::FormatarTempo(FTempo.Intervalo),
                            ContadorRegistros);
    }
    FTempo.Intervalo = 0;
    SomarGlobal(ContadorRegistros);
}

// --- Parameter-type repair --------------------------------------------------------------------------

namespace {

// The repair state of one execution: the errors repaired so far and the last one.
struct TReparo {
    Integer UltimoCodigo = 0;
    QString UltimoNome;
    QString Mensagens;
};

// Gives the parameter the error names its prepared type back; false when the error is to reach
// the caller (the same parameter a second time in a row, a parameter the query lacks, a type
// that is not known).
bool RepararParametro(const EFDException& E, TParams& Params, TReparo& R) {
    nUtil::ConcatenarComSeparador(R.Mensagens, E.Message(), Separador);
    // "[Tarnex][FB]-338. Param [NOME] type changed from [ftString] to [ftInteger]. ..."
    const TnStringArray Palavras = nUtil::StrToStrArray(E.Message(), QStringLiteral(" "));
    // Split at the spaces, the sample message has "[NOME]" as word 2 and "[ftString]", the type
    // before the change, as word 6. Both need at least two characters so that the brackets can be
    // cut off.
    if (Palavras.size() < 7 || Palavras[2].size() < 2 || Palavras[6].size() < 2) {
        return false;
    }
    const QString Nome = Palavras[2].mid(1, Palavras[2].size() - 2);
    QString Tipo = Palavras[6].mid(1, Palavras[6].size() - 2);
    // The last repair did not help if the same error names the same parameter again; without this
    // test ExecutarComReparo would repeat that repair without end.
    if (E.FDCode() == R.UltimoCodigo && Nome == R.UltimoNome) {
        return false;
    }
    TParam* Param = Params.FindParam(Nome);
    if (Param == nullptr) {
        return false;
    }
    TFieldType Novo = rtl::FieldTypeFromName(Tipo);
    // The message may use a type name with "SQL" inside that FieldTypeFromName does not know; it
    // is tried once more without it, so "ftSQLTimeStamp" would become "ftTimeStamp".
    if (Novo == ftUnknown) {
        const qsizetype P = Tipo.indexOf(QLatin1String("SQL"));
        if (P >= 0) {
            Tipo.remove(P, 3);
            Novo = rtl::FieldTypeFromName(Tipo);
        }
    }
    if (Novo == ftUnknown) {
        return false;
    }
    // The value is taken out before the type changes and set again after it, so that it is stored
    // under the new type.
    const QVariant Valor = Param->Value();
    Param->SetDataType(Novo);
    Param->SetValue(Valor);
    R.UltimoCodigo = E.FDCode();
    R.UltimoNome = Nome;
    return true;
}

// Runs Executar, repairing parameter-type errors and running it again.
template <class F>
void ExecutarComReparo(TParams& Params, TReparo& R, F&& Executar) {
    // A pass ends by returning, by throwing, or with one parameter repaired and another pass to
    // come. Executar may therefore run several times and must set its result anew each time.
    for (;;) {
        try {
            Executar();
            return;
        } catch (const EFDException& E) {
            // The code is tested first, so other driver errors leave the parameters and the repair
            // state alone. The bare throw passes on the original exception.
            if (E.FDCode() != fdcode::ParamTypeChanged || !RepararParametro(E, Params, R)) {
                throw;
            }
        }
    }
}

// The repaired errors with the call stack, for the thread log (and a box in internal-use mode).
void RegistrarReparos(const QString& Prefixo, const QString& Mensagens) {
    // No messages means nothing was repaired; leaving here also spares collecting the call stack.
    if (Mensagens.isEmpty()) {
        return;
    }
    const QString Texto = Prefixo + Mensagens + Separador + nUtil::PegarPilhaChamadas();
    nUtil::LogarArquivoThread(Texto, -1, QString());
    if (nUtil::EhUsoInterno()) {
        nDialogosDados::MostrarMensagem(Texto);
    }
}

}  // namespace

// --- Execution --------------------------------------------------------------------------------------

Integer TnSQLDataSet::ExecSQL(bool ExecDirect) {
    nUtil::PontoParada();
    // Stays null unless this call itself switches the default transaction to read-write, so
    // Restaurar touches only a mode that was changed here.
    TFDTransaction* Padrao = nullptr;
    const auto Restaurar = [&] {
        if (Padrao != nullptr) {
            Padrao->Options()->ReadOnly = TnSQLConnection::ReadOnlyTransaction();
        }
    };
    const Integer Resultado = nSQLConnection_U::ExecutarLogado(
        this, QStringLiteral("ES"), [this] { return TextoLog(); }, [this] { return ChaveLog(); },
        [&]() -> Integer {
            // Only a dataset without its own transaction, on a connection whose default
            // transaction is not active, needs the switch: the statement is about to run in a
            // transaction that would start read-only. An active one was started by someone else
            // and keeps its mode.
            if (Transaction() == nullptr) {
                auto* C = SQLConnection();
                if (C != nullptr && C->Transaction() != nullptr && !C->Transaction()->Active()) {
                    Padrao = C->Transaction();
                    Padrao->Options()->ReadOnly = false;
                }
            }
            TReparo Reparo;
            Integer Linhas = -1;
            try {
                ExecutarComReparo(*Params(), Reparo, [&] { Linhas = TnFDQuery::ExecSQL(ExecDirect); });
            } catch (EFDException& E) {
                // The mode goes back before anything else, so the default transaction is read-only
                // again whatever follows. The exception is caught by non-const reference because
                // SetMessage changes the very object that the throw below sends on.
                Restaurar();
                if (E.FDCode() == fdcode::EngineError) {
                    QString Texto = E.Message();
                    // The message gets a warning in front when the dataset's transaction is not
                    // the connection's default one, since work pending in the other transaction
                    // may explain the engine's refusal.
                    if (Transaction() != nullptr && Connection() != nullptr &&
                        Transaction() != Connection()->Transaction()) {
                        Texto = QStringLiteral("Objeto utilizando Transação diferente da conexão, verificar. ") + Texto;
                    }
                    E.SetMessage(Texto + QStringLiteral("\r\n CommandText: ") + CommandText());
                }
                throw;
            } catch (...) {
                Restaurar();
                throw;
            }
            Restaurar();
            // Reached only after success, so repairs are logged when the statement finally ran;
            // otherwise the caller gets the error itself.
            RegistrarReparos(QString(), Reparo.Mensagens);
            return Linhas;
        });
    // Only a real row count is added; 0 and the -1 that Linhas starts with leave the total
    // unchanged.
    if (Resultado > 0) {
        SomarGlobal(Resultado);
    }
    return Resultado;
}

// Runs a statement handed in from outside, so log text and key come from SQL and Parametros, not
// from CommandText. Unlike ExecSQL it repairs no parameters and leaves the transaction mode alone;
// PSStartTransaction and PSEndTransaction take care of that around it.
Integer TnSQLDataSet::PSExecuteStatement(const QString& SQL, const TParams* Parametros,
                                         std::unique_ptr<TDataSet>* ResultSet) {
    const Integer Resultado = nSQLConnection_U::ExecutarLogado(
        this, QStringLiteral("ET"),
        [&] { return nUtil::FormatarSQLParaLog(SQL, nUtil::ParametrosParaTexto(Parametros)); },
        [&] { return QStringLiteral("%1").arg(nUtil::HashTexto(SQL), 10, 10, QChar(u'0')); },
        [&] { return TnFDQuery::PSExecuteStatement(SQL, Parametros, ResultSet); });
    if (Resultado > 0) {
        SomarGlobal(Resultado);
    }
    return Resultado;
}

// The mode is set before the platform starts the transaction, so that it starts read-write. The
// dataset's own transaction comes first, the connection's default one only when there is none;
// PSEndTransaction chooses in the same order.
void TnSQLDataSet::PSStartTransaction() {
    if (Transaction() != nullptr) {
        Transaction()->Options()->ReadOnly = false;
    } else if (auto* C = SQLConnection(); C != nullptr && C->Transaction() != nullptr) {
        C->Transaction()->Options()->ReadOnly = false;
    }
    TnFDQuery::PSStartTransaction();
}

void TnSQLDataSet::PSEndTransaction(bool Commit) {
    const auto SomenteLeitura = [this] {
        if (Transaction() != nullptr) {
            Transaction()->Options()->ReadOnly = true;
        } else if (auto* C = SQLConnection(); C != nullptr && C->Transaction() != nullptr) {
            C->Transaction()->Options()->ReadOnly = TnSQLConnection::ReadOnlyTransaction();
        }
    };
    // A commit or rollback that raises must also leave the transaction read-only, so the mode is
    // set on both ways out, and only after the platform has finished.
    try {
        TnFDQuery::PSEndTransaction(Commit);
    } catch (...) {
        SomenteLeitura();
        throw;
    }
    SomenteLeitura();
}

// --- Cursor -----------------------------------------------------------------------------------------

void TnSQLDataSet::OpenCursor(bool InfoQuery) {
    // A query for information only goes straight to the platform and leaves the log, the row count
    // and the timing of the real cursor untouched.
    if (InfoQuery) {
        TnFDQuery::OpenCursor(true);
        return;
    }
    nUtil::PontoParada();
    if (nUtil::EhLogar()) {
        nUtil::Logar(this, QStringLiteral("OC: ") + ChaveLog() + u' ' + TextoLog());
    }
    // CloseCursor zeroes the count, so a positive one here belongs to rows read since the last
    // close; they are summarised before the count starts again.
    if (ContadorRegistros > 0) {
        LogarResumoRegistros();
    }
    TReparo Reparo;
    ContadorRegistros = 0;
    // Set before the platform opens the cursor, so that a fetch made during the opening can
    // already write the summary if it brings the last rows.
    FResumoPendente = true;
    nUtil::IniciarTempo(FTempo);
    try {
        ExecutarComReparo(*Params(), Reparo, [&] { TnFDQuery::OpenCursor(false); });
    } catch (...) {
        // A failed open is summarised at once with -1, the result logged for statements that
        // raise, and nothing stays pending for a later fetch.
        ContadorRegistros = -1;
        FResumoPendente = false;
        nUtil::AcumularTempo(FTempo);
        LogarResumoRegistros();
        throw;
    }
    RegistrarReparos(QStringLiteral("TnSQLDataSet.OpenCursor: "), Reparo.Mensagens);
    nUtil::AcumularTempo(FTempo);
    if (nUtil::EhLogar()) {
        nUtil::Logar(this, QStringLiteral("OC. fim"));
    }
}

void TnSQLDataSet::CloseCursor() {
    const bool Padrao = DefaultFields();
    // The cache goes with the cursor (the default fields are freed here, and the platform
    // reports no field-list change while closed); a map of default fields goes too.
    FFieldPosition.clear();
    FCamposPorSlot.clear();
    if (Padrao) {
        MapFree();
    }
    // Clearing this before the platform closes keeps a late fetch from writing a summary; a cursor
    // closed before its rows ended gets none from here.
    FResumoPendente = false;
    TnFDQuery::CloseCursor();
    ContadorRegistros = 0;
}

bool TnSQLDataSet::InternalFetchMore() {
    // The number of rows a fetch should bring decides later whether it was the last. With a rowset
    // of 50, going from 100 to 120 rows brings 20 and ends the cursor; a final fetch of exactly 50
    // leaves the summary to the next one, which brings none.
    const Integer Pedidos = BlockReadSize() > 0 ? BlockReadSize() : FetchOptions()->RowsetSize();
    const Integer Antes = InternalRecordCount();
    nUtil::IniciarTempo(FTempo);
    bool Mais = false;
    try {
        Mais = TnFDQuery::InternalFetchMore();
    } catch (...) {
        // The time is added on failure too, so FTempo includes the fetch that raised.
        nUtil::AcumularTempo(FTempo);
        throw;
    }
    nUtil::AcumularTempo(FTempo);
    // The rows have ended when a fetch brings fewer than it asked for.
    if (FResumoPendente && InternalRecordCount() - Antes < Pedidos) {
        FResumoPendente = false;
        LogarResumoRegistros();
    }
    return Mais;
}

void TnSQLDataSet::InternalInitFieldDefs() {
    nUtil::IniciarBlocoProtegido();
    TnFDQuery::InternalInitFieldDefs();
    nUtil::FinalizarBlocoProtegido();
    for (Integer I = 0; I < FieldDefs()->Count(); ++I) {
        TFieldDef* Def = FieldDefs()->Items(I);
        // Only a precision of exactly 15 is raised, to 18; other values stay as the platform
        // reported them.
        if (Def->Precision() == 15) {
            Def->SetPrecision(18);
        }
    }
}

// --- Events -----------------------------------------------------------------------------------------

void TnSQLDataSet::DoAfterOpen() {
    TnFDQuery::DoAfterOpen();
    // Fields and their definitions both lose the read-only mark, so that columns reported as
    // read-only can be edited in the dataset. Attributes gives a set that is changed apart and
    // must be written back with SetAttributes.
    for (TField* Campo : *Fields()) {
        Campo->SetReadOnly(false);
    }
    for (Integer I = 0; I < FieldDefs()->Count(); ++I) {
        TFieldDef* Def = FieldDefs()->Items(I);
        TFieldAttributes A = Def->Attributes();
        A.Exclude(faReadonly);
        Def->SetAttributes(A);
    }
}

void TnSQLDataSet::DoAfterScroll() {
    TnFDQuery::DoAfterScroll();
    // The count goes up with each scroll that does not end at Eof, so it counts visits: a row
    // scrolled to twice counts twice.
    if (!Eof()) {
        ++ContadorRegistros;
    }
    if (!IgnorarProgRadial) {
        nUtil::AtualizarProgRadial(this);
    }
    // The test comes first because the row text is costly to build. The key is the bare hash here,
    // 1234 where ChaveLog writes "0000001234".
    if (!Eof() && nUtil::EhLogar()) {
        nUtil::Logar(this, QStringLiteral("RG: ") + QString::number(nUtil::HashTexto(CommandText())) + u' ' +
                               RegistroBrutoParaTexto());
    }
}

// Builds the log text of the current row from the stored record instead of the fields' own
// accessors, so an error kept in a slot is printed between "<" and ">" and not raised. Without a
// current row the text is empty.
QString TnSQLDataSet::RegistroBrutoParaTexto() const {
    const Integer Indice = CurrentIndex();
    if (Indice < 0 || Indice >= InternalRecordCount()) {
        return QString();
    }
    const TRecordValues& Registro = InternalGetRecord(Indice);
    QString Linha;
    for (Integer I = 0; I < Fields()->Count(); ++I) {
        const TField* Campo = Fields()->Fields(I);
        // FieldNo counts from 1 and the record's slots from 0. A field that is not fkData, or
        // whose slot lies outside the record, shows as blanks, so the columns stay aligned.
        const qsizetype Slot = Campo->FieldNo() - 1;
        QString Texto;
        if (Campo->FieldKind() == fkData && Slot >= 0 && Slot < static_cast<qsizetype>(Registro.size()) &&
            Slot < FieldDefs()->Count()) {
            const QVariant& Valor = Registro[static_cast<size_t>(Slot)];
            QByteArray Bytes;
            const TFieldStorage Tipo = rtl::FieldStorageOf(FieldDefs()->Items(static_cast<Integer>(Slot))->DataType());
            // Markers are tested before the storage branches, since what they hold is not of the
            // column's type. Nulls and unfetched blobs stay blank, and byte columns show only
            // their size.
            if (Valor.metaType() == QMetaType::fromType<TFieldDataError>()) {
                Texto = u'<' + Valor.value<TFieldDataError>().Message + u'>';
            } else if (!Valor.isValid() || EhMarcador(Valor)) {
            } else if (Tipo == TFieldStorage::Bytes) {
                Texto = QStringLiteral("(%1 bytes)").arg(Valor.toByteArray().size());
            } else if (Tipo == TFieldStorage::String) {
                Texto = Valor.toString();
            } else if (ValorParaBytes(Valor, Tipo, Bytes)) {
                Texto = QString::fromLatin1(Bytes);
            } else {
                Texto = Valor.toString();
            }
        }
        nUtil::ConcatenarComSeparador(Linha,
                                      nUtil::PreencherTexto(QStringLiteral(" "), Texto, Campo->DisplayWidth(),
                                                            static_cast<Integer>(Campo->Alignment())),
                                      QStringLiteral("|"));
    }
    return Linha;
}

void TnSQLDataSet::DoAfterRefresh() {
    TnFDQuery::DoAfterRefresh();
    if (!nUtil::EhLogar()) {
        return;
    }
    const QString Texto = RegistroBrutoParaTexto();
    // At Eof a line is written only if something is left once bars and outer blanks are gone: "
    // |   " leaves nothing and is skipped.
    if (!Eof() || !Texto.trimmed().remove(u'|').trimmed().isEmpty()) {
        nUtil::Logar(this, QStringLiteral("RG: ") + QString::number(nUtil::HashTexto(CommandText())) + u' ' + Texto);
    }
}

void TnSQLDataSet::DataEvent(TDataEvent Event, TDataEventInfo Info) {
    TnFDQuery::DataEvent(Event, Info);
    // Cached field pointers may no longer be valid after the list changes, so both caches and the
    // map go as soon as the platform has handled the event.
    if (Event == deFieldListChange) {
        LimparCacheCampos();
    }
}

void TnSQLDataSet::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    TnFDQuery::GetChildren(Proc, EmGravacao ? this : Root);
}

// --- Fields -----------------------------------------------------------------------------------------

void TnSQLDataSet::LimparCacheCampos() {
    FFieldPosition.clear();
    FCamposPorSlot.clear();
    MapFree();
}

// Takes ownership of Value and frees the previous map. Setting the same object again must do
// nothing, since reset would free the object just given.
void TnSQLDataSet::SetMap(TObject* Value) {
    if (Value != FMap.get()) {
        FMap.reset(Value);
    }
}

void TnSQLDataSet::MapFree() {
    FMap.reset();
}

TField* TnSQLDataSet::FieldByName(const QString& FieldName) {
    if (nUtil::EhUsoInterno()) {
        // fetch_add returns the count before this call, so adding 1 gives each call its own
        // number, and just one thread sees a given multiple of 10000.
        const Cardinal N = nSQLDataSet_U::ContadorFieldByName.fetch_add(1, std::memory_order_relaxed) + 1;
        if (N % 10000 == 0) {
            nUtil::LogarArquivoThread(QString::number(N), -1,
                                      QStringLiteral("Advertencia FieldByName Quant ") +
                                          QString::number(QCoreApplication::applicationPid()));
        }
    }
    // While the dataset is open, the name is looked up as spelled and then in capitals, so "Nome"
    // can hit an entry made for "NOME". A miss goes to the platform and the field found is kept
    // under the spelling asked for.
    if (Active()) {
        auto It = FFieldPosition.constFind(FieldName);
        if (It != FFieldPosition.constEnd()) {
            return It.value();
        }
        It = FFieldPosition.constFind(FieldName.toUpper());
        if (It != FFieldPosition.constEnd()) {
            return It.value();
        }
    }
    TField* Campo = TnFDQuery::FieldByName(FieldName);
    if (Active() && Campo != nullptr) {
        FFieldPosition.insert(FieldName, Campo);
    }
    return Campo;
}

const QVariant& TnSQLDataSet::FieldDataError(const TField* Field, const QVariant& Stored) const {
    const QString Mensagem = Stored.value<TFieldDataError>().Message;
    // This one error is raised with the table's name taken from the command text, to tell the user
    // where the value lies; other errors keep the platform's handling.
    if (Mensagem.compare(QLatin1String("BCD overflow"), Qt::CaseInsensitive) == 0) {
        throw EDatabaseError(QStringLiteral("Erro ao carregar os dados, da tabela: ") +
                             rtl::GetTableNameFromSQL(CommandText()) + Separador + Mensagem);
    }
    return TnFDQuery::FieldDataError(Field, Stored);
}

void TnSQLDataSet::RowFetched(TRecordValues& Row) {
    if (!OnGetFieldData) {
        return;
    }
    const Integer N = std::min<Integer>(static_cast<Integer>(Row.size()), FieldDefs()->Count());
    // Resolving the fields by number once and reusing them for later rows keeps large fetches
    // cheap. The list is rebuilt when its size differs from N, as after LimparCacheCampos or
    // CloseCursor has emptied it.
    if (static_cast<Integer>(FCamposPorSlot.size()) != N) {
        FCamposPorSlot.resize(static_cast<size_t>(N));
        for (Integer I = 0; I < N; ++I) {
            FCamposPorSlot[static_cast<size_t>(I)] = Fields()->FieldByNumber(I + 1);
        }
    }
    for (Integer I = 0; I < N; ++I) {
        QVariant& Valor = Row[static_cast<size_t>(I)];
        if (!GetFieldData(I + 1, Valor)) {
            Valor = QVariant();
        }
    }
}

// Passes one value through OnGetFieldData and returns false when it is to be null. Markers go
// through untouched, as do values of columns without a field or of a storage type without a byte
// form. A null does reach the handler, with empty bytes, and the handler may give it a value.
bool TnSQLDataSet::GetFieldData(Integer FieldNo, QVariant& Value) {
    if (EhMarcador(Value)) {
        return true;
    }
    TField* Campo = static_cast<size_t>(FieldNo - 1) < FCamposPorSlot.size()
                        ? FCamposPorSlot[static_cast<size_t>(FieldNo - 1)]
                        : Fields()->FieldByNumber(FieldNo);
    const TFieldStorage Tipo = rtl::FieldStorageOf(FieldDefs()->Items(FieldNo - 1)->DataType());
    bool TemValor = Value.isValid();
    QByteArray Bytes;
    if (Campo == nullptr || (TemValor && !ValorParaBytes(Value, Tipo, Bytes))) {
        return TemValor;
    }
    const QByteArray Antes = Bytes;
    const bool TinhaValor = TemValor;
    OnGetFieldData(this, Campo, Bytes, TemValor);
    if (!TemValor) {
        return false;
    }
    // Bytes left as they were keep the stored value itself, which avoids a needless trip through
    // text and any change that could bring.
    if (TinhaValor && Bytes == Antes) {
        return true;
    }
    QVariant Novo;
    if (!BytesParaValor(Bytes, Tipo, Novo)) {
        // A result that does not fit the column, such as "abc" for an integer, is stored as an
        // error marker instead of raised, so the fetch goes on and the error waits in that column
        // alone.
        Value = QVariant::fromValue(TFieldDataError{
            QStringLiteral("Valor inválido para o campo %1: '%2'").arg(Campo->FieldName(), rtl::codepage::Decode(Bytes))});
        return true;
    }
    Value = std::move(Novo);
    return true;
}

void TnSQLDataSet::FieldDeCriptografarGetFieldDataEvent(TDataSet* Sender, TField* Field, QByteArray& Buffer,
                                                        bool& HasValue) {
    // The other handler runs first, so decryption works on the bytes it leaves; if it empties the
    // buffer, nothing is decrypted.
    if (FOnDeCriptoGetFieldData) {
        FOnDeCriptoGetFieldData(Sender, Field, Buffer, HasValue);
    }
    nSQLDataSet_U::DescriptografarCampo(Field, Buffer, HasValue);
}
