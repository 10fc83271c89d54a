/*
 * Opens database connections, runs statements on them and logs what they do. DoConnect normalises
 * the parameters, adds type mappings, settles FTipoCon and opens the session; the metadata methods
 * then branch on that kind. Logged transactions run from a start method to Encerrar, which share
 * the clock FTempoTrans and the read-only option of the default transaction. Statements pass
 * through ExecutarLogado, which puts timing and logging around a callback. Connections made by
 * CloneConnection delete themselves when their last dataset leaves.
 */
#include "data/connection/nSQLConnection_U.h"

#include <memory>

#include "core/nTypInfo.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/MemoriaCheck.h"
#include "core/nUtil/Tempo.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilLogar.h"
#include "platform/classes/StringList.h"
#include "platform/db/DBClient.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Params.h"
#include "platform/db/Provider.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

namespace nSQLConnection_U {
// One counter for the whole process. Transactions use the difference between two readings, so its
// absolute value does not matter, and relaxed access is enough because no other data is ordered by
// it.
std::atomic<Int64> ContadorRegistrosGlobal{0};

// Gives the catalog query of the two kinds GetTableNames asks for, and an empty text for the
// others. Both queries return one column. SystemTables changes the OpenOdbc text alone, where
// false leaves out tables whose creator is 0.
QString SQLNomesTabelas(TTipoCon Tipo, bool SystemTables) {
    switch (Tipo) {
        case TTipoCon::OpenOdbc:
            return QStringLiteral(
                       "select sup.user_name || '.' || st.table_name from SYS.SYSTABLE st join SYS.SYSUSERPERM sup "
                       "on st.creator = sup.user_id ") +
                   (SystemTables ? QString() : QStringLiteral("where st.creator <> 0 ")) + QStringLiteral("order by 1");
        case TTipoCon::MSSQL:
            return QStringLiteral(
                "select distinct TABLE_NAME from Information_Schema.TABLES WITH (NOLOCK) union select distinct "
                "TABLE_NAME from Information_Schema.VIEWS  WITH (NOLOCK) group by TABLE_NAME order by TABLE_NAME");
        default:
            return QString();
    }
}
QStringList ComandosSessao(TTipoCon Tipo) {
    if (Tipo == TTipoCon::MSSQL) {
        // Makes the server read date texts day first, so 03/04 followed by a year is the third of
        // April whatever the login's language.
        return {QStringLiteral("SET DATEFORMAT dmy")};
    }
    return {};
}
}  // namespace nSQLConnection_U

namespace {

using nSQLConnection_U::ContadorRegistrosGlobal;

// A fixed key in the ten-digit form of ChaveLog, so the transaction lines of the summary share one
// key while statements are keyed by the hash of their text.
const QString ChaveTransacao = QStringLiteral("0000000321");
// What a copy must not take from its source: its name, its open state, its handlers and its
// transactions. Copying Connected from an open source could open the copy before its other
// settings are in place.
const QString ExcluidosNaCopia = QStringLiteral(
    "Name;Connected;AfterConnect;BeforeConnect;AfterDisconnect;BeforeDisconnect;OnLogin;ConnectionName;"
    "Transaction;UpdateTransaction");

bool MesmoNome(const QString& A, const char* B) {
    return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0;
}

// The platform's hash code of an object: its address folded to 32 bits.
Integer CodigoHash(const void* Objeto) {
    // The address 0x100000005 gives 5 xor 1, which is 4. Two addresses can fold to the same value,
    // and the result can be negative.
    const auto Endereco = static_cast<quint64>(reinterpret_cast<quintptr>(Objeto));
    return static_cast<Integer>(static_cast<quint32>(Endereco) ^ static_cast<quint32>(Endereco >> 32));
}

// Rules of one driver: source, target, name mask, precision and scale bounds (-1: none).
struct TRegra {
    TFDDataType Origem;
    TFDDataType Destino;
    const char* Mascara;
    Integer PrecMin, PrecMax, ScaleMin, ScaleMax;
};

// More than one row can fit a column: a dtFmtBCD column CODIGOPESSOA of precision 10 meets both
// its name rule to dtInt32 and the 9 to 37 rule to dtInt64. Keep the named rows ahead of those
// with an empty mask. The 8-digit bound stays within 32 bits, as 99,999,999 is below
// 2,147,483,647.
constexpr TRegra RegrasOracle[] = {
    {dtFmtBCD, dtInt16, "CODIGOEMPRESA%", -1, -1, -1, -1},
    {dtFmtBCD, dtInt16, "CODIGOESTAB%", -1, -1, -1, -1},
    {dtFmtBCD, dtInt16, "CODIGOMUNIC%", -1, -1, -1, -1},
    {dtFmtBCD, dtInt32, "CODIGOPESSOA%", -1, -1, -1, -1},
    {dtBCD, dtInt16, "CODLST%", -1, -1, -1, -1},
    {dtFmtBCD, dtInt32, "CODIGOESTAD%", -1, -1, -1, -1},
    {dtBCD, dtInt64, "QUANTCOTAS%", -1, -1, -1, -1},
    {dtFmtBCD, dtInt64, "QUANTCOTAS%", -1, -1, -1, -1},
    {dtDateTime, dtDateTimeStamp, "DATAHORA%", -1, -1, -1, -1},
    {dtDateTime, dtDateTimeStamp, "SYSDATE%", -1, -1, -1, -1},
    {dtHBlob, dtBlob, "", -1, -1, -1, -1},
    {dtDateTime, dtDate, "", -1, -1, -1, -1},
    {dtFmtBCD, dtInt32, "", 1, 8, -1, 0},
    {dtBCD, dtInt32, "", 1, 8, -1, 0},
    {dtFmtBCD, dtInt64, "", 9, 37, -1, 0},
    {dtBCD, dtInt64, "", 9, 37, -1, 0},
    {dtBCD, dtFmtBCD, "", 0, 16, -1, 2},
    {dtFmtBCD, dtDouble, "", 38, 38, 38, 38},
    {dtFmtBCD, dtInt32, "", 38, 38, -1, 0},
    {dtBCD, dtInt32, "", 38, 38, -1, 0},
};
// The precision ranges 9 to 37 and 1 to 8 do not overlap, so the order of the first two rows is
// free.
constexpr TRegra RegrasMSSQL[] = {
    {dtBCD, dtInt64, "", 9, 37, -1, 0},
    {dtBCD, dtInt32, "", 1, 8, -1, 0},
    {dtDateTimeStamp, dtDateTime, "", -1, -1, -1, -1},
    {dtFmtBCD, dtDouble, "", 33, 38, 1, 33},
};
constexpr TRegra RegrasPG[] = {
    {dtBCD, dtDouble, "", -1, -1, -1, -1},
    {dtFmtBCD, dtDouble, "", -1, -1, -1, -1},
};
// Serves the drivers without a table of their own, FB and OpenOdbc among them.
constexpr TRegra RegrasOutros[] = {
    {dtCurrency, dtFmtBCD, "", -1, -1, -1, -1},
    {dtBCD, dtFmtBCD, "", -1, -1, -1, -1},
};

}  // namespace

// --- TnFDConnection -------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnFDConnection) {
    P.String("VendorLib", &TnFDConnection::VendorLib);
    P.Boolean("KeepConnection", &TnFDConnection::KeepConnection).Default(true);
    P.String("GetDriverFunc", &TnFDConnection::GetDriverFunc);
    P.String("LibraryName", &TnFDConnection::LibraryName);
}

TnFDConnection::TnFDConnection(TComponent* AOwner) : TFDConnection(AOwner) {}

// The null result is no sign of failure. The connection keeps track of the transaction itself, and
// CommitFreeAndNil and RollbackFreeAndNil ignore the pointer they are given and leave it
// unchanged.
TDBXTransaction* TnFDConnection::BeginTransaction() {
    TFDConnection::StartTransaction();
    return nullptr;
}

void TnFDConnection::CommitFreeAndNil(TDBXTransaction*& /*Transaction*/) {
    TFDConnection::Commit();
}

void TnFDConnection::RollbackFreeAndNil(TDBXTransaction*& /*Transaction*/) {
    TFDConnection::Rollback();
}

void TnFDConnection::CloseDataSets() {
    ReleaseClients(rmDisconnect);
}

// --- TnSQLConnection ------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnSQLConnection) {
    P.Boolean("LogarTransaction", &TnSQLConnection::LogarTransaction).Default(false);
}

namespace {
[[maybe_unused]] const bool ClassesRegistered =
    (RegisterClasses({TnFDConnection::StaticClass(), TnSQLConnection::StaticClass()}), true);
}  // namespace

TnSQLConnection::TnSQLConnection(TComponent* AOwner) : TnFDConnection(AOwner) {
    // A commit without a start measures from the connection's creation.
    nUtil::IniciarTempo(FTempoTrans);
    nUtil::RegistrarObjetoCriado(this);
}

TnSQLConnection::~TnSQLConnection() {
    nUtil::RegistrarObjetoDestruido(this);
}

void TnSQLConnection::LogarGeral(const QString& Texto) const {
    if (nUtil::EhLogar()) {
        nUtil::Logar(this, Texto);
    }
}

// The time is measured from the last IniciarTempo on FTempoTrans, so a start line shows how long
// the start took and an end line also covers the work in between.
void TnSQLConnection::LogarTransacao(const QString& Texto, Integer Contador) {
    if (nUtil::EhLogarSumario()) {
        nUtil::LogarSumario(this, ChaveTransacao, QStringLiteral("T"), Texto, nUtil::TempoDecorrido(FTempoTrans),
                            Contador);
    }
}

// Undoes what StartTransactionSomente did to the default transaction: its option goes back to the
// connection's own ReadOnlyTransaction setting. Without a default transaction there is nothing to
// restore.
void TnSQLConnection::VoltarSomenteLeitura() {
    if (TFDTransaction* T = Transaction()) {
        T->Options()->ReadOnly = ReadOnlyTransaction();
    }
}

// --- Transactions ---------------------------------------------------------------------------------

void TnSQLConnection::StartTransaction(const TTransactionDesc& TD) {
    LogarGeral(QStringLiteral("StartTransaction"));
    // Started before the database is asked, so the measured time includes opening the transaction.
    nUtil::IniciarTempo(FTempoTrans);
    if (LogarTransaction) {
        nUtil::NotificarEvento(this, true, 0, QStringLiteral("StartTransaction"), nUtil::teTransacao, 0);
    }
    StartTransactionSomente(TD);
    // Taken after the start has succeeded; Encerrar subtracts it to get the rows of a commit. When
    // the start throws, the earlier reading stays.
    FContadorRegistrosAntTrans = ContadorRegistrosGlobal.load(std::memory_order_relaxed);
    LogarGeral(QStringLiteral("StartTransaction. fim"));
    LogarTransacao(QStringLiteral("StartTransaction"), 1);
}

void TnSQLConnection::StartTransactionSomente(const TTransactionDesc& /*TD*/) {
    // A first writing transaction creates the default one. The connection becomes its owner and
    // frees it, and later calls find it through Transaction() and use it again.
    TFDTransaction* T = Transaction();
    if (T == nullptr) {
        T = new TFDTransaction(this);
        T->SetConnection(this);
        SetTransaction(T);
    }
    // Set before the start, so that the new transaction opens for writing even when the
    // connection's setting is read-only.
    T->Options()->ReadOnly = false;
    T->StartTransaction();
}

// Uses the default transaction when there is one but, unlike StartTransactionSomente, does not
// create it. It takes no reading of the record counter and sends no event.
void TnSQLConnection::StartTransactionRO(const TTransactionDesc& /*TD*/) {
    LogarGeral(QStringLiteral("StartTransactionRO"));
    nUtil::IniciarTempo(FTempoTrans);
    if (TFDTransaction* T = Transaction()) {
        T->Options()->ReadOnly = ReadOnlyTransaction();
        T->StartTransaction();
    } else {
        TFDConnection::StartTransaction();
    }
    LogarGeral(QStringLiteral("StartTransactionRO. fim"));
    LogarTransacao(QStringLiteral("StartTransactionRO"), 1);
}

// The bare start: it writes no log, leaves the clock alone and does not touch the read-only
// option. CommitFreeAndNilRO and RollbackFreeAndNilRO are its equally bare ends.
TDBXTransaction* TnSQLConnection::BeginTransactionRO() {
    TFDConnection::StartTransaction();
    return nullptr;
}

// The common end of the logged commits and rollbacks; the fields of E choose the action and which
// records are written. The order matters: the transaction ends first, then the read-only option is
// restored, and after that success is reported.
void TnSQLConnection::Encerrar(const TEncerramento& E) {
    LogarGeral(QString::fromLatin1(E.Nome));
    try {
        if (E.Confirmar) {
            CommitSomente();
        } else {
            RollbackSomente();
        }
    } catch (...) {
        // A failed end restores the option as well, then leaves with the original exception, so no
        // event and no summary line claim that it succeeded.
        VoltarSomenteLeitura();
        throw;
    }
    VoltarSomenteLeitura();
    if (E.Notificar && LogarTransaction) {
        Integer Linhas = 0;
        if (E.Confirmar) {
            // The subtraction works on the low 32 bits, so it survives the counter passing their
            // limit: from 4294967290 to 4294967300 the low parts are 4294967290 and 4, and the
            // result is 10. The counter is shared, so rows added to it elsewhere in the meantime
            // are included. A rollback reports 0.
            const Int64 Agora = ContadorRegistrosGlobal.load(std::memory_order_relaxed);
            Linhas = static_cast<Integer>(static_cast<quint32>(Agora) -
                                          static_cast<quint32>(FContadorRegistrosAntTrans));
        }
        nUtil::NotificarEvento(this, false, Linhas, QString::fromLatin1(E.Nome), nUtil::teTransacao,
                               nUtil::PararTempo(FTempoTrans));
    }
    if (E.LinhaFinal) {
        LogarGeral(QString::fromLatin1(E.Nome) + QStringLiteral(". fim"));
    }
    // The count tells the two ends apart in the summary: 1 for a commit, -1 for a rollback.
    LogarTransacao(QString::fromLatin1(E.TextoSumario), E.Confirmar ? 1 : -1);
}

void TnSQLConnection::Commit(const TTransactionDesc& /*TD*/) {
    Encerrar({"Commit", "Commit. fim", true, true, true});
}

void TnSQLConnection::CommitSomente(const TTransactionDesc& /*TD*/) {
    // The default transaction when there is one, else the platform connection's own.
    TFDConnection::Commit();
}

void TnSQLConnection::CommitRO(const TTransactionDesc& /*TD*/) {
    Encerrar({"CommitRO", "CommitOR. fim", true, false, false});
}

// Goes straight to CommitSomente and so skips the logging and the reset of the read-only option
// that Encerrar does.
void TnSQLConnection::CommitFreeAndNilRO(TDBXTransaction*& /*Transaction*/) {
    CommitSomente();
}

void TnSQLConnection::Rollback(const TTransactionDesc& /*TD*/) {
    Encerrar({"Rollback", "Rollback. fim", false, true, true});
}

void TnSQLConnection::RollbackSomente(const TTransactionDesc& /*TD*/) {
    TFDConnection::Rollback();
}

void TnSQLConnection::RollbackRO(const TTransactionDesc& /*TD*/) {
    Encerrar({"RollbackRO", "RollbackRO. fim", false, false, true});
}

void TnSQLConnection::RollbackFreeAndNilRO(TDBXTransaction*& /*Transaction*/) {
    RollbackSomente();
}

// --- Statements -----------------------------------------------------------------------------------

QString TnSQLConnection::TextoLog(const QString& SQL, const QString& Parametros) const {
    return nUtil::FormatarSQLParaLog(SQL, Parametros);
}

QString TnSQLConnection::ChaveLog(const QString& SQL) const {
    // Pads the hash to ten digits, so 4711 becomes "0000004711". Parameters are not part of it, so
    // runs of one statement with different values share a key.
    return QStringLiteral("%1").arg(nUtil::HashTexto(SQL), 10, 10, QChar(u'0'));
}

namespace nSQLConnection_U {
// Linha and Chave are functions because their texts cost work: with logging off and a quick
// statement neither is called. Executar runs once, and its exception reaches the caller unchanged
// after the timing has been reported.
Integer ExecutarLogado(TObject* Sender, const QString& Prefixo, const std::function<QString()>& Linha,
                       const std::function<QString()>& Chave, const std::function<Integer()>& Executar) {
    QString Texto;
    bool TemTexto = false;
    // Builds the line at first need and keeps it. When that need arises after the run, the text
    // shows the parameters as they are then.
    const auto PegarLinha = [&]() -> const QString& {
        if (!TemTexto) {
            Texto = Linha();
            TemTexto = true;
        }
        return Texto;
    };
    if (nUtil::EhLogar()) {
        nUtil::Logar(Sender, Prefixo + QStringLiteral(": ") + PegarLinha());
    }
    TnTempo Tempo;
    nUtil::IniciarTempo(Tempo);
    // Stays -1 when Executar throws, and Concluir reports that value for the failed run.
    Integer Resultado = -1;
    const auto Concluir = [&] {
        nUtil::PararTempo(Tempo);
        // The event is sent for slow statements alone; the summary below does not depend on the
        // limit.
        if (nUtil::TempoAcimaDoLimite(Tempo)) {
            nUtil::NotificarEvento(Sender, true, Resultado, PegarLinha(), nUtil::teExecucaoSQL, Tempo.Intervalo);
        }
        if (nUtil::EhLogarSumario()) {
            nUtil::LogarSumario(Sender, Chave(), Prefixo, PegarLinha(), nUtil::FormatarTempo(Tempo.Intervalo),
                                Resultado);
        }
    };
    // Concluir has to run on both paths, or a statement that runs long and then fails would leave
    // no trace of its time.
    try {
        Resultado = Executar();
    } catch (...) {
        Concluir();
        throw;
    }
    Concluir();
    if (nUtil::EhLogar()) {
        nUtil::Logar(Sender, Prefixo + QStringLiteral(". ") + rtl::IntToStr(Resultado));
    }
    return Resultado;
}
}  // namespace nSQLConnection_U

// The lambdas capture the arguments by reference, which holds because the function they go to
// calls them before it returns and does not keep them. The template is defined here, so its
// callers belong in this file.
template <class F>
Integer TnSQLConnection::ExecutarLogado(const QString& Prefixo, const QString& SQL, const TParams* Params,
                                        F&& Executar) {
    return nSQLConnection_U::ExecutarLogado(
        this, Prefixo, [&] { return TextoLog(SQL, nUtil::ParametrosParaTexto(Params)); },
        [&] { return ChaveLog(SQL); }, Executar);
}

Integer TnSQLConnection::ExecuteDirect(const QString& SQL) {
    // PrepararSQL changes its argument, so it works on a copy. The log and the key then use the
    // prepared text, the one that is run.
    QString Texto = SQL;
    nUtil::PrepararSQL(nullptr, Texto);
    return ExecutarLogado(QStringLiteral("ED"), Texto, nullptr,
                          [&] { return static_cast<Integer>(ExecSQL(Texto)); });
}

// Runs one statement in one of three ways: into ResultSet when given, directly when there are no
// parameters, or with the parameter values as a list. With a ResultSet the answer is -1, not a row
// count.
Integer TnSQLConnection::Execute(const QString& SQL, TParams* Params, TClientDataSet* ResultSet) {
    nUtil::PrepararParametros(Params);
    QString Texto = SQL;
    nUtil::PrepararSQL(nullptr, Texto);
    return ExecutarLogado(QStringLiteral("E"), Texto, Params, [&]() -> Integer {
        if (ResultSet != nullptr) {
            // A plain TFDQuery, since the text is already prepared and a TnFDQuery would prepare
            // it again. The provider is declared after it and so is destroyed first, while the
            // query it points to still exists.
            auto Query = std::make_unique<TFDQuery>();
            Query->SetConnection(this);
            Query->SQL()->SetText(Texto);
            auto Provider = std::make_unique<TDataSetProvider>();
            Provider->SetDataSet(Query.get());
            // The parameters go to the client dataset, which hands them on through the provider
            // when it opens.
            if (Params != nullptr) {
                ResultSet->Params()->Assign(Params);
            }
            ResultSet->SetProvider(Provider.get());
            try {
                ResultSet->Open();
            } catch (...) {
                // The provider dies with this block, so ResultSet must let go of it on failure as
                // on success; otherwise it would keep a pointer to a destroyed object.
                ResultSet->SetProvider(nullptr);
                throw;
            }
            ResultSet->SetProvider(nullptr);
            return -1;
        }
        if (Params == nullptr) {
            return static_cast<Integer>(ExecSQL(Texto));
        }
        return static_cast<Integer>(ExecSQL(Texto, nUtil::ParametrosParaVariant(Params).toList()));
    });
}

// --- Metadata -------------------------------------------------------------------------------------

void TnSQLConnection::GetTableNames(TStrings* List, bool SystemTables) {
    // On PostgreSQL a list without system tables is narrowed to the schema public; the other cases
    // pass no schema.
    GetTableNames(List, FTipoCon == TTipoCon::PostgreSQL && !SystemTables ? QStringLiteral("public") : QString(),
                  SystemTables);
}

void TnSQLConnection::GetTableNames(TStrings* List, const QString& SchemaName, bool SystemTables) {
    // These kinds ask the catalog first and ignore SchemaName there; on OpenOdbc the names come
    // back as user.table. The kind is the one DoConnect settled.
    if (FTipoCon == TTipoCon::MSSQL || FTipoCon == TTipoCon::OpenOdbc) {
        try {
            List->Clear();
            TClientDataSet Tabelas;
            Execute(nSQLConnection_U::SQLNomesTabelas(FTipoCon, SystemTables), nullptr, &Tabelas);
            for (Tabelas.First(); !Tabelas.Eof(); Tabelas.Next()) {
                List->Add(Tabelas.Fields()->Fields(0)->AsString());
            }
            return;
        } catch (const Exception&) {
            // The catalog is not the expected one: the platform's list below.
        }
        TFDConnection::GetTableNames(QString(), SchemaName, QString(), List, TFDPhysObjectScopes{osMy},
                                     TFDPhysTableKinds{tkSynonym, tkTable, tkView}, false);
        return;
    }
    TFDConnection::GetTableNames(QString(), SchemaName, QString(), List, TFDPhysObjectScopes{osMy},
                                 TFDPhysTableKinds{tkTable, tkView}, false);
}

void TnSQLConnection::GetFieldNames(const QString& TableName, TStrings* List) {
    TFDConnection::GetFieldNames(QString(), QString(), TableName, QString(), List);
}

// Joins the same three entries that DoConnect fills when it splits the database text. Extra just
// receives the output argument and is dropped.
QString TnSQLConnection::GetDATABASENAME_KEY() const {
    QString Extra;
    return nUtil::MontarDatabase(Params()->Values(QStringLiteral("Server")), Params()->Values(QStringLiteral("Port")),
                                 Params()->Values(QStringLiteral("Database")), Extra);
}

// --- Clones ---------------------------------------------------------------------------------------

TnSQLConnection* TnSQLConnection::NewConnection() const {
    // Created through the class reference, so a derived connection yields a copy of its own class.
    // It has no owner: the caller must free what is returned, and until then the unique_ptr frees
    // it if a step throws.
    std::unique_ptr<TnSQLConnection> Nova(static_cast<TnSQLConnection*>(ClassType()->CreateInstance(nullptr)));
    Nova->SetDriverName(DriverName());
    // The suffix comes from the new object's address and tells copies of one source apart: VENDAS
    // with the hash 4 becomes VENDAS_4.
    Nova->SetConnectionName(ConnectionName() + u'_' + rtl::IntToStr(CodigoHash(Nova.get())));
    nTypInfo::AssignObjectProps(const_cast<TnSQLConnection*>(this), Nova.get(), ExcluidosNaCopia, true);
    Nova->LoginPrompt = false;
    // Copied by hand so that the copy knows its database kind before its first connect.
    Nova->FTipoCon = FTipoCon;
    return Nova.release();
}

// The result belongs to itself once datasets use it: UnRegisterClient deletes it when the last one
// leaves. A clone that no dataset has joined stays until the caller deletes it.
TnSQLConnection* TnSQLConnection::CloneConnection() const {
    std::unique_ptr<TnSQLConnection> Clone(NewConnection());
    Clone->EhClone = true;
    Clone->Open();
    return Clone.release();
}

void TnSQLConnection::UnRegisterClient(TFDDataSet* DataSet) {
    // The base call comes first, so that the count below no longer includes the leaving dataset.
    TnFDConnection::UnRegisterClient(DataSet);
    // Datasets can also leave while the connection is being destroyed, and csDestroying keeps that
    // from deleting it twice. After the delete no member may be touched, so this stays the last
    // step.
    if (EhClone && DataSetCount() == 0 && !ComponentState().Contains(csDestroying)) {
        delete this;
    }
}

// --- Connect --------------------------------------------------------------------------------------

void TnSQLConnection::AdicionarRegrasMapeamento(const QString& Driver) {
    const auto Adicionar = [this](const auto& Regras) {
        for (const TRegra& R : Regras) {
            TFDMapRule* Regra = FormatOptions()->MapRules()->Add();
            Regra->SourceDataType = R.Origem;
            Regra->TargetDataType = R.Destino;
            Regra->NameMask = QString::fromLatin1(R.Mascara);
            Regra->PrecMin = R.PrecMin;
            Regra->PrecMax = R.PrecMax;
            Regra->ScaleMin = R.ScaleMin;
            Regra->ScaleMax = R.ScaleMax;
        }
    };
    if (MesmoNome(Driver, "Ora")) {
        Adicionar(RegrasOracle);
        const QString Usuario = Params()->Values(QStringLiteral("User_Name"));
        // Oracle refuses a login as SYS without a privileged mode. The entry has to be in place
        // before the base class connects, and it is: DoConnect calls this method earlier.
        if (MesmoNome(Usuario, "sys") || MesmoNome(Usuario, "system")) {
            Params()->SetValue(QStringLiteral("AuthMode"), QStringLiteral("sysdba"));
        }
    } else if (MesmoNome(Driver, "MSSQL")) {
        Adicionar(RegrasMSSQL);
    } else if (MesmoNome(Driver, "PG")) {
        Adicionar(RegrasPG);
    } else {
        Adicionar(RegrasOutros);
    }
}

// Runs in a fixed order: the parameters and driver name are settled first, then the rules and the
// kind that depend on the driver, then the platform connects, and last the session commands run,
// which need an open connection.
void TnSQLConnection::DoConnect() {
    TStrings* P = Params();
    const QString Database = P->Values(QStringLiteral("Database"));
    QString Servidor, Porta, Caminho;
    nUtil::SepararDatabase(Database, Servidor, Porta, Caminho);
    // A server or port inside the Database text wins; the separate entries HostName and Server
    // Port fill in what it lacks.
    if (Servidor.isEmpty()) {
        Servidor = P->Values(QStringLiteral("HostName"));
    }
    if (Porta.isEmpty()) {
        Porta = P->Values(QStringLiteral("Server Port"));
    }
    // True while the entries still need rewriting: with HostName srv1, no Server entry and a
    // Database that is a bare path, Server becomes srv1. On the next connect both tests fail, and
    // the parameters and driver name stay as they are.
    if ((!Servidor.trimmed().isEmpty() && Servidor != P->Values(QStringLiteral("Server"))) || Caminho != Database) {
        P->SetValue(QStringLiteral("Server"), Servidor);
        P->SetValue(QStringLiteral("Port"), Porta);
        P->SetValue(QStringLiteral("Database"), Caminho);
        // Names ignore case: these put the entries under the driver's names.
        P->SetValue(QStringLiteral("User_Name"), P->Values(QStringLiteral("USER_NAME")));
        P->SetValue(QStringLiteral("Password"), P->Values(QStringLiteral("PASSWORD")));
        MonitorBy = mbCustom;
        // The four known names are set in their exact spelling, so "mssql" becomes "MSSQL"; other
        // names, an empty one included, become FB.
        const QString Driver = DriverName();
        if (MesmoNome(Driver, "Ora")) {
            SetDriverName(QStringLiteral("Ora"));
        } else if (MesmoNome(Driver, "MSSQL")) {
            SetDriverName(QStringLiteral("MSSQL"));
        } else if (MesmoNome(Driver, "PG")) {
            SetDriverName(QStringLiteral("PG"));
        } else if (MesmoNome(Driver, "OpenOdbc")) {
            // The suite's name of its ODBC link, which the driver registry resolves.
            SetDriverName(QStringLiteral("OpenOdbc"));
        } else {
            SetDriverName(QStringLiteral("FB"));
        }
    }
    const QString Driver = DriverName();
    // Rules already present are kept, whether set beforehand or left by an earlier connect;
    // without this test a reconnect would add the whole table again.
    if (FormatOptions()->MapRules()->Count() == 0) {
        AdicionarRegrasMapeamento(Driver);
    }
    // Empty strings go to the database as NULL, and local sorting puts nulls first.
    FormatOptions()->StrsEmpty2Null = true;
    FormatOptions()->SortOptions = TFDSortOptions{soNullFirst};
    // Other drivers, FB among them, match no branch and leave FTipoCon at the value it already
    // has.
    if (MesmoNome(Driver, "Ora")) {
        FTipoCon = TTipoCon::Oracle;
    } else if (MesmoNome(Driver, "MSSQL")) {
        FTipoCon = TTipoCon::MSSQL;
    } else if (MesmoNome(Driver, "PG")) {
        FTipoCon = TTipoCon::PostgreSQL;
    } else if (MesmoNome(Driver, "OpenOdbc")) {
        FTipoCon = TTipoCon::OpenOdbc;
    }
    // The connection owned by the component of this name sets the current kind for the rest of the
    // program. Copies from NewConnection have no owner and so do not change it.
    if (Owner() != nullptr && MesmoNome(Owner()->Name(), "nDMConexao")) {
        nTipos::SetTipoConAtual(FTipoCon);
    }
    // The default transaction is set writable before the connect and again after it. Leaving here
    // skips no session command, since ComandosSessao has none for PostgreSQL.
    if (FTipoCon == TTipoCon::PostgreSQL) {
        if (Transaction() != nullptr) {
            Transaction()->Options()->ReadOnly = false;
        }
        TnFDConnection::DoConnect();
        if (Transaction() != nullptr) {
            Transaction()->Options()->ReadOnly = false;
        }
        return;
    }
    TnFDConnection::DoConnect();
    try {
        for (const QString& Comando : nSQLConnection_U::ComandosSessao(FTipoCon)) {
            ExecSQL(Comando);
        }
    } catch (...) {
        // A session that did not take its settings is not handed out.
        DoDisconnect();
        throw;
    }
}
