/*
 * Runs the program's main database connection: sets it up, checks server and database once it
 * opens, nests transactions on it and closes it when the user is idle. A connect leads to
 * nSQLConnectionAfterConnect, which tells a reconnect from a full connect by KeepConnection and
 * picks the checks by database type. StartTransaction, Commit and RollBack share one nesting
 * counter, and just the outermost pair reaches the database. Before an idle close, LastAll fetches
 * the rows still waiting on the server, so open tables stay usable without a connection.
 */
#include "data/connection/nDMConexao_U.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

#include "core/nTimerThread_U.h"
#include "core/nTimer_U.h"
#include "core/nUtilMessageEvento_U.h"
#include "core/nUtil/Datas.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Pilha.h"
#include "core/nUtil/Produto.h"
#include "core/nUtil/Tempo.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilArquivo/Registro.h"
#include "core/nUtilArquivo/Suporte.h"
#include "core/nUtilArquivo/VersoesFirebird.h"
#include "core/nUtilConfig.h"
#include "core/nUtilLogar.h"
#include "core/nUtilVersao.h"
#include "data/connection/nDialogosDados.h"
#include "data/connection/nFDQuery_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nFrmDataSetIntf.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "data/util/nUtilDB/Registros.h"
#include "platform/classes/StringList.h"
#include "platform/db/Fields.h"
#include "platform/os/Process.h"

namespace nDMConexao_U {

// Can be called before the main module exists; the type then comes from nTipos instead of the
// connection.
TTipoCon TipoCon() {
    return nDMConexao != nullptr ? nDMConexao->nSQLConnection->TipoCon() : nTipos::TipoConAtual();
}

// Without a main module the answer is the lowest Firebird class, the same one ClasseODS gives for
// old databases.
TVerCon VerCon() {
    return nDMConexao != nullptr ? nDMConexao->VerCon : FireBirdODS10_1v1_5;
}

bool ManterConexao() {
    return nDMConexao != nullptr ? nDMConexao->nSQLConnection->KeepConnection : true;
}

// ALTER SESSION lasts as long as the session, so these statements have to run again after each
// connect, including the reconnect that follows an idle close.
QStringList ComandosSessaoOracle() {
    return {QStringLiteral("ALTER SESSION SET NLS_LANGUAGE = \"BRAZILIAN PORTUGUESE\""),
            QStringLiteral("ALTER SESSION SET NLS_TERRITORY = BRAZIL"),
            QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY HH24:MI:SS'")};
}

}  // namespace nDMConexao_U

namespace {

// Design parameters of the connection; the login adds the database and the credentials.
const char* const ParametrosProjeto[] = {
    "DriverName=FireBird", "RoleName=RoleName",   "ServerCharSet=",     "SQLDialect=3",
    "BlobSize=-1",         "CommitRetain=False",  "WaitOnLocks=True",   "ErrorResourceFile=",
    "LocaleCode=0000",     "Interbase TransIsolation=ReadCommited", "Trim Char=True",
};

const QString NomeDefinicaoPool = QStringLiteral("tarnex");

// Packed 4-part versions.
Cardinal V(const QString& Versao) {
    return nUtilVersao::ConverterVersao(Versao, 4);
}

int OrdinalProduto() {
    return static_cast<int>(nUtil::PegarProduto());
}

// Handlers here catch std::exception. The platform's Exception carries its text as a QString,
// while the what() text of other exceptions is read as UTF-8.
QString MensagemDe(const std::exception& E) {
    if (const auto* Ex = dynamic_cast<const Exception*>(&E)) {
        return Ex->Message();
    }
    return QString::fromUtf8(E.what());
}

const QString ChaveTransacao = QStringLiteral("0000000321");

TTransactionDesc Descritor(Integer Id) {
    TTransactionDesc TD;
    TD.TransactionID = static_cast<LongWord>(Id);
    TD.GlobalID = 0;
    TD.IsolationLevel = xilREADCOMMITTED;
    TD.CustomIsolation = 0;
    return TD;
}

// Milliseconds from Desde to now on the 32-bit tick count, right across its wrap.
Cardinal DecorridoDesde(Cardinal Desde) {
    // Unsigned subtraction gives the right distance across the wrap: from 0xFFFFFFF0 to 0x00000010
    // it yields 0x20, which is 32 ms. Comparing the two tick values directly would fail there.
    return rtl::GetTickCount() - Desde;
}

// The SQL text of a query, else what the uniform operations call the command text.
QString TextoComando(TDataSet* DS) {
    if (const auto* Q = dynamic_cast<const TnFDQuery*>(DS)) {
        return Q->CommandText();
    }
    return TnDataSetHelper::GetCommandText(DS);
}

// The token after Chave (case ignored); empty when there is none.
QString TokenApos(const QStringList& Tokens, const QString& Chave) {
    // Stops one token before the end, so the token after a match exists. A keyword in last place
    // therefore gives an empty string.
    for (qsizetype I = 0; I + 1 < Tokens.size(); ++I) {
        if (Tokens.at(I).compare(Chave, Qt::CaseInsensitive) == 0) {
            return Tokens.at(I + 1);
        }
    }
    return QString();
}

// Tested from the highest version down, so the first match wins: 11.2 gives FireBirdODS11_2v2_5,
// and 12.2 falls in the 12.0 class.
TVerCon ClasseODS(const QString& Ods) {
    const Cardinal N = V(Ods);
    if (N >= V(QStringLiteral("12.0"))) {
        return FireBirdODS12_0v3_0;
    }
    if (N >= V(QStringLiteral("11.2"))) {
        return FireBirdODS11_2v2_5;
    }
    if (N >= V(QStringLiteral("11.1"))) {
        return FireBirdODS11_1v2_1;
    }
    if (N >= V(QStringLiteral("11.0"))) {
        return FireBirdODS11_0v2_0;
    }
    return FireBirdODS10_1v1_5;
}

// The four connect events of a connection, cleared while the guard lives and put back after.
class TEventosSuspensos {
public:
    explicit TEventosSuspensos(TFDConnection& C)
        : FC(C), FAfterConnect(C.AfterConnect), FBeforeConnect(C.BeforeConnect),
          FAfterDisconnect(C.AfterDisconnect), FBeforeDisconnect(C.BeforeDisconnect) {
        C.AfterConnect = {};
        C.BeforeConnect = {};
        C.AfterDisconnect = {};
        C.BeforeDisconnect = {};
    }
    ~TEventosSuspensos() {
        FC.AfterConnect = FAfterConnect;
        FC.BeforeConnect = FBeforeConnect;
        FC.AfterDisconnect = FAfterDisconnect;
        FC.BeforeDisconnect = FBeforeDisconnect;
    }
    // A copy would put the events back a second time, at a moment the first guard knows nothing
    // about.
    TEventosSuspensos(const TEventosSuspensos&) = delete;
    TEventosSuspensos& operator=(const TEventosSuspensos&) = delete;

private:
    TFDConnection& FC;
    TNotifyEvent FAfterConnect, FBeforeConnect, FAfterDisconnect, FBeforeDisconnect;
};

}  // namespace

TARNEX_IMPLEMENT_CLASS(TnDMConexao) {
    P.Method("nSQLConnectionAfterConnect", &TnDMConexao::nSQLConnectionAfterConnect);
    P.Method("VerificarVersaoAposConectar", &TnDMConexao::VerificarVersaoAposConectar);
}

TnDMConexao::TnDMConexao(TComponent* AOwner) : TnDM(AOwner) {
    SetName(QStringLiteral("nDMConexao"));
    // The connection is owned by this module and is freed with it.
    nSQLConnection = new TnSQLConnection(this);
    nSQLConnection->SetName(QStringLiteral("nSQLConnection"));
    nSQLConnection->SetConnectionName(QStringLiteral("nn"));
    nSQLConnection->LoginPrompt = false;
    nSQLConnection->LogarTransaction = true;
    for (const char* Linha : ParametrosProjeto) {
        nSQLConnection->Params()->Add(QString::fromLatin1(Linha));
    }
    // Set here, before anything opens the connection, so the first connect already runs the
    // checks. VerificarVersaoAposConectar can take this place, since it calls the same handler
    // first.
    nSQLConnection->AfterConnect = MakeEvent(this, &TnDMConexao::nSQLConnectionAfterConnect);
    nDMConexao_U::InstalarGanchosCore();
}

// The message handler points at this object, so it is removed before the object goes. The thread
// timer is released explicitly; the TnTimer is a component owned by this module and goes with it.
TnDMConexao::~TnDMConexao() {
    if (TimerControleConexao != nullptr || TimerThreadControleConexao) {
        nUtilMessageEvento_U::PegarUtilMessageEvento()->RemoverMessageEvento(QString::fromLatin1(ClassName()), true);
    }
    TimerThreadControleConexao.reset();
    // Another instance may be the global one, so the pointer is cleared only when it refers to
    // this object.
    if (nDMConexao_U::nDMConexao == this) {
        nDMConexao_U::nDMConexao = nullptr;
    }
}

// InicioControleConexao is the start of the idle period; RenovarControleConexao measures from it
// to decide whether new input matters yet.
void TnDMConexao::ReiniciarTimerControleConexao() {
    InicioControleConexao = rtl::GetTickCount();
    SetTimerControleConexaoAtivo(true);
}

// ControleConexao creates one kind of timer or the other, and without a timer this call does
// nothing.
void TnDMConexao::SetTimerControleConexaoAtivo(bool Ativo) {
    if (TimerControleConexao != nullptr) {
        TimerControleConexao->SetEnabled(Ativo);
    }
    if (TimerThreadControleConexao) {
        TimerThreadControleConexao->SetEnabled(Ativo);
    }
}

// --- Idle-connection control ---------------------------------------------------------------------------

void TnDMConexao::ControleConexao(bool Ativar) {
    nUtil::Logar(this, QStringLiteral("ControleConexao") + (Ativar ? QStringLiteral("True") : QStringLiteral("False")));
    if (SemControleConexao || !PodeDesconectar()) {
        return;
    }
    const QString Nome = QString::fromLatin1(ClassName());
    const bool TemTimer = TimerControleConexao != nullptr || TimerThreadControleConexao;
    if (!Ativar) {
        // While the control is off, the connection is meant to stay open, and a connect counts as
        // a full one in nSQLConnectionAfterConnect.
        nSQLConnection->KeepConnection = true;
        ++ContadorControleConexao;
        if (TemTimer) {
            nUtilMessageEvento_U::PegarUtilMessageEvento()->RemoverMessageEvento(Nome, true);
            // In this mode the timer is just disabled and reused by the next switch-on. Otherwise
            // it is destroyed, and the next switch-on builds a new one.
            if (nUtil::EhModoExecucao7()) {
                SetTimerControleConexaoAtivo(false);
            } else {
                delete TimerControleConexao;
                TimerControleConexao = nullptr;
                TimerThreadControleConexao.reset();
            }
        }
        return;
    }
    ContadorControleConexao = qMax(ContadorControleConexao - 1, 0);
    if (ContadorControleConexao > 0) {
        return;
    }
    // Registered under the class name, the same key that the switch-off and the destructor use to
    // remove it.
    nUtilMessageEvento_U::PegarUtilMessageEvento()->AdicionarMessageEvento(
        Nome, MakeEvent(this, &TnDMConexao::DoMessageControleConexao));
    const Cardinal Intervalo = OrdinalProduto() == 3 ? 60000 : 5000;
    if (!TemTimer) {
        // A server uses a thread timer held by the unique_ptr; other programs use a TnTimer owned
        // by this module. Both call DoTimerControleConexao.
        if (nUtil::EhServidor()) {
            TimerThreadControleConexao = std::make_unique<TnTimerThread>();
            TimerThreadControleConexao->SetOnTimerEvent(MakeEvent(this, &TnDMConexao::DoTimerControleConexao));
            TimerThreadControleConexao->SetInterval(Intervalo);
        } else {
            TimerControleConexao = new TnTimer(this);
            TimerControleConexao->SetName(QStringLiteral("nDMConexaoControleConexaoTimer"));
            TimerControleConexao->SetPodeDesabilitar(false);
            // Kept disabled while it is being set up; ReiniciarTimerControleConexao below records
            // the start of the idle period and then enables it.
            TimerControleConexao->SetEnabled(false);
            TimerControleConexao->SetInterval(Intervalo);
            TimerControleConexao->SetOnTimer(MakeEvent(this, &TnDMConexao::DoTimerControleConexao));
        }
        UltimaVerificacaoConexao = rtl::GetTickCount();
    }
    ReiniciarTimerControleConexao();
}

// One check of the idle control. It gives up while a dataset is in a block read, keeps waiting
// while a unit of work is open, commits a transaction that no level accounts for, and otherwise
// fetches the remaining rows and closes the connection.
void TnDMConexao::DoTimerControleConexao(TObject* /*Sender*/) {
    nUtil::Logar(this, QStringLiteral("TnDMConexao.DoTimerControleConexao INICIO"));
    if (!PodeDesconectar()) {
        return;
    }
    UltimaVerificacaoConexao = rtl::GetTickCount();
    for (Integer I = 0; I < nSQLConnection->DataSetCount(); ++I) {
        TFDDataSet* DS = nSQLConnection->DataSets(I);
        // A block read means that a dataset is being walked through right now; closing the
        // connection would cut it off.
        if (DS->BlockReadSize() != 0) {
            nUtil::Logar(this, QStringLiteral("TnDMConexao.DoTimerControleConexao não Pode ") + DS->Name() +
                                   QStringLiteral("\r\n") + TextoComando(DS));
            return;
        }
    }
    if (nSQLConnection->InTransaction()) {
        nUtil::Logar(this, QStringLiteral("TnDMConexao.DoTimerControleConexao nSQLConnection.InTransaction"));
        if (FTransactionCount > 0) {
            // A unit of work is running (maybe waiting on a dialog): never commit it half-done.
            ReiniciarTimerControleConexao();
            return;
        }
        // The transaction is open but no nested level claims it. Pending rows are fetched before
        // the commit ends it, and the connection itself stays open until a later check.
        LastAll(true);
        CommitAll(1);
        return;
    }
    // The timer is off during the fetch and the close, so it does not start another check in the
    // middle.
    SetTimerControleConexaoAtivo(false);
    LastAll(true);
    nSQLConnection->KeepConnection = false;
    nSQLConnection->Close();
    // Set again because a connect during the steps above would have turned it back to true. It
    // must be false here, so that the next connect is recognised as a reconnect.
    nSQLConnection->KeepConnection = false;
    const bool Conectado = nSQLConnection->Connected();
    // If something kept the connection open, the idle period starts over for another attempt.
    // Otherwise the timer stays off until the reconnect restarts it.
    if (Conectado) {
        ReiniciarTimerControleConexao();
    }
    nUtil::Logar(this, QStringLiteral("TnDMConexao.DoTimerControleConexao FIM ") +
                           (Conectado ? QStringLiteral("conectado ") : QStringLiteral("desconectado")));
}

void TnDMConexao::DoMessageControleConexao(QObject* /*Receptor*/, const QEvent* Evento, bool& /*Handled*/) {
    // Switching to another program is no input.
    if (nUtilMessageEvento_U::EhDesativacao(Evento)) {
        return;
    }
    nUtil::GanchoContarAcaoFormAtivo(Evento);
    RenovarControleConexao();
}

// Called for user input, which can come many times a second. Input within 10 seconds of the last
// restart is ignored: with a restart at 0 s, a key at 9 s changes nothing and one at 11 s restarts
// the period.
void TnDMConexao::RenovarControleConexao() {
    if ((TimerControleConexao == nullptr && !TimerThreadControleConexao) || DecorridoDesde(InicioControleConexao) <= 10000) {
        return;
    }
    // UltimoLastAll is shared with EncerrarTransacao, so user activity also postpones the fetch
    // that follows a commit.
    UltimoLastAll = rtl::GetTickCount();
    InicioControleConexao = UltimoLastAll;
    SetTimerControleConexaoAtivo(false);
    // Steady input would put off the check for ever. Once 300000 ms, five minutes, have passed
    // since the last one, the check is run directly.
    if (DecorridoDesde(UltimaVerificacaoConexao) > 300000) {
        UltimaVerificacaoConexao = rtl::GetTickCount();
        nUtil::Logar(this, QStringLiteral("Forcado LastAll inicio"));
        DoTimerControleConexao(nullptr);
        nUtil::Logar(this, QStringLiteral("Forcado LastAll fim"));
        return;
    }
    SetTimerControleConexaoAtivo(true);
}

// --- Nested transactions -----------------------------------------------------------------------------

void TnDMConexao::StartTransaction(Integer Id, bool Marca, bool SomenteLeitura) {
    if (FTransactionCount == 0) {
        const TTransactionDesc TD = Descritor(Id);
        // A transaction that is already running belongs to someone else. The flag makes
        // EncerrarTransacao leave it open when the outermost level ends.
        FTransacaoExterna = nSQLConnection->InTransaction();
        if (!FTransacaoExterna) {
            if (SomenteLeitura) {
                nSQLConnection->StartTransactionRO(TD);
            } else {
                nSQLConnection->StartTransaction(TD);
            }
        } else if (!SomenteLeitura && nSQLConnection->TxOptions()->ReadOnly) {
            // The read-only work ends once its rows are fetched.
            LastAll(true);
            // Fetching the rows may have ended the read-only transaction, so the state is read
            // again. If it did end, this level opens a transaction of its own and will also close
            // it.
            FTransacaoExterna = nSQLConnection->InTransaction();
            if (!FTransacaoExterna) {
                nSQLConnection->StartTransaction(TD);
            }
        }
        // Mark and undone flag belong to the outermost level; inner calls compare against the mark
        // but do not change it.
        FMarcaTransacao = Marca;
        FDesfeitaNivelInterno = false;
    } else if (FTransactionCount < 0) {
        throw Exception(QStringLiteral("TnDMConexao.StartTransaction FTransactionCount = ") +
                        QString::number(FTransactionCount) + QStringLiteral(" e não pode ser menor que 0"));
    } else if (Marca != FMarcaTransacao && nUtil::EhUsoInterno() && !nUtil::EhModoTeste()) {
        // A mark that differs from the outer level's gives a message with the call stack, for
        // internal use outside test mode. The level is counted all the same.
        nDialogosDados::MostrarMensagem(QStringLiteral("Este processo apresentou uma falha no controle de transações. \r\n"
                                                       "Informações do mesmo podem não ser gravadas corretamente.\r\n"
                                                       "Contate o Suporte\r\nStack: \r\n") +
                                        nUtil::PegarPilhaChamadas());
    }
    // Counted after the database call, so a start that throws leaves the counter as it was and
    // needs no Commit or RollBack.
    ++FTransactionCount;
    nUtil::Logar(this, QStringLiteral("TnDMConexao.StartTransaction ") + QString::number(FTransactionCount));
}

// Ends the outermost level. The flags are copied and reset before the database is touched, so a
// commit or rollback that throws still leaves them ready for the next StartTransaction.
void TnDMConexao::EncerrarTransacao(Integer Id, bool Confirmar) {
    const TTransactionDesc TD = Descritor(Id);
    const bool Desfazer = !Confirmar || FDesfeitaNivelInterno;
    const bool Propria = !FTransacaoExterna;
    FMarcaTransacao = true;
    FTransacaoExterna = false;
    FDesfeitaNivelInterno = false;
    // A transaction found running at the start is left to whoever opened it, and one that has
    // already ended needs no action.
    if (!Propria || !nSQLConnection->InTransaction()) {
        return;
    }
    // Reached for a rollback and also for a commit after an inner level was rolled back, since the
    // inner work can't be undone on its own.
    if (Desfazer) {
        nSQLConnection->Rollback(TD);
        return;
    }
    nSQLConnection->Commit(TD);
    // On Firebird a commit may also fetch the waiting rows, at most once in 30 seconds so that a
    // run of short transactions is not slowed down each time.
    if (LastAllAoComitar && nSQLConnection->TipoCon() == TTipoCon::FireBird && DecorridoDesde(UltimoLastAll) > 30000) {
        UltimoLastAll = rtl::GetTickCount();
        LastAll(false);
    }
}

// For the sequence start, start, RollBack, Commit the counter runs 1, 2, 1, 0. That last Commit
// rolls back and then throws, so the caller learns that nothing was saved.
void TnDMConexao::Commit(Integer Id) {
    --FTransactionCount;
    // Read before EncerrarTransacao, which resets the flag.
    const bool DesfeitaAntes = FTransactionCount == 0 && FDesfeitaNivelInterno;
    if (FTransactionCount == 0) {
        EncerrarTransacao(Id, true);
    } else if (FTransactionCount < 0) {
        // A Commit without a matching start is brought back to zero; a negative counter would make
        // the next StartTransaction throw.
        FTransactionCount = 0;
    }
    nUtil::Logar(this, QStringLiteral("TnDMConexao.Commit ") + QString::number(FTransactionCount));
    if (DesfeitaAntes) {
        throw Exception(QStringLiteral("TnDMConexao.Commit: a transação foi desfeita num nível interno."));
    }
}

void TnDMConexao::RollBack(Integer Id) {
    --FTransactionCount;
    if (FTransactionCount == 0) {
        EncerrarTransacao(Id, false);
    } else if (FTransactionCount < 0) {
        FTransactionCount = 0;
    } else {
        // An inner rollback does not reach the database yet. It marks the whole transaction, and
        // the outermost Commit or RollBack then undoes it.
        FDesfeitaNivelInterno = true;
    }
    nUtil::Logar(this, QStringLiteral("TnDMConexao.RollBack ") + QString::number(FTransactionCount));
}

// Closes the open levels one after another, then any transaction still running.
void TnDMConexao::CommitAll(Integer Id) {
    while (FTransactionCount > 0) {
        Commit(Id);
    }
    if (nSQLConnection->InTransaction()) {
        // Closing the levels over a foreign transaction leaves it running but clears
        // FTransacaoExterna. With the counter at 1, one more Commit now treats it as this module's
        // own and ends it.
        FTransactionCount = 1;
        Commit(Id);
    }
}

// Commits the work done so far and opens a new transaction at once. The nesting counter is
// untouched, so the surrounding levels go on as if nothing had happened, but a later rollback
// reaches back only to this point.
void TnDMConexao::ForceCommitStartTransaction(Integer Id) {
    if (nSQLConnection->TipoCon() == TTipoCon::Oracle && !nUtilConfig::nConfig().ForceTran()) {
        return;
    }
    // DatasetPendente has fetched the waiting rows by the time it returns true, yet the commit is
    // still left to a later call.
    if (DatasetPendente()) {
        return;
    }
    // Requires a marked, writable, running transaction. After an inner rollback a commit here
    // would save work that is due to be undone.
    if (!FMarcaTransacao || FDesfeitaNivelInterno || !nSQLConnection->InTransaction() ||
        nSQLConnection->TxOptions()->ReadOnly) {
        return;
    }
    const TTransactionDesc TD = Descritor(Id);
    TnTempo Tempo;
    nUtil::IniciarTempo(Tempo);
    nSQLConnection->Commit(TD);
    rtl::Sleep(100);
    nSQLConnection->StartTransaction(TD);
    nUtil::Logar(this, QStringLiteral("ForceCommitStartTransaction"));
    nUtil::LogarSumario(nSQLConnection, ChaveTransacao, QStringLiteral("T"), QStringLiteral("ForceCommitStartTransaction"),
                        nUtil::TempoDecorrido(Tempo), 1);
}

void TnDMConexao::ForceCommitStartTransactionPorTempo(Integer Id) {
    // Zero switches the periodic commit off.
    const Integer Tempo = PegarTempoCTMilSeg();
    if (Tempo == 0) {
        return;
    }
    if (DecorridoDesde(UltimoForceCommit) > static_cast<Cardinal>(Tempo)) {
        // The time is noted before the attempt, so a call that ForceCommitStartTransaction
        // declines also waits a full interval before the next try.
        UltimoForceCommit = rtl::GetTickCount();
        ForceCommitStartTransaction(Id);
    }
}

// The value is read once and kept; -1 means not read yet. A null field or a negative number
// becomes 0, which turns the periodic commit off, and a failed read gives 10000 ms.
Integer TnDMConexao::PegarTempoCTMilSeg() {
    if (FTempoCTMilSeg != -1) {
        return FTempoCTMilSeg;
    }
    try {
        // A connection of its own keeps this read out of the transaction that is running on the
        // main one.
        const std::unique_ptr<TnSQLConnection> Copia(nSQLConnection->NewConnection());
        TnDMSQLDataSet Leitor;
        Leitor.nSQLDataSet->SetSQLConnection(Copia.get());
        const QVariant Valor = Leitor.PegarValorCampo(QStringLiteral("OPCAOSISTEMA"), QStringLiteral("TEMPOCTMILSEG"), QString());
        Leitor.nSQLDataSet->SetSQLConnection(nullptr);
        FTempoCTMilSeg = Valor.isNull() ? 0 : qMax(Valor.toInt(), 0);
    } catch (const std::exception&) {
        FTempoCTMilSeg = 10000;
    }
    return FTempoCTMilSeg;
}

// Tells whether rows are still waiting to be fetched and, if so, fetches them. A true result
// describes the state before that fetch.
bool TnDMConexao::DatasetPendente() {
    bool Pendente = false;
    for (Integer I = 0; I < nSQLConnection->DataSetCount(); ++I) {
        TFDDataSet* DS = nSQLConnection->DataSets(I);
        const auto* DM = dynamic_cast<const TnDMClientDataSet*>(DS->Owner());
        // For a table module the client dataset decides: until it has reached the provider's end,
        // more rows are due. The module then counts as pending and the block-size test below is
        // skipped.
        if (DM != nullptr && dynamic_cast<TnSQLDataSet*>(DS) != nullptr && DM->nClientDataSet->Active() &&
            !DM->nClientDataSet->ProviderEOF()) {
            Pendente = true;
            if (nUtil::EhLogar()) {
                nUtil::Logar(DS, QStringLiteral("DatasetPendente not ProviderEOF ") + TextoComando(DS));
            }
            if (nUtil::EhLogarSumario()) {
                nUtil::LogarSumario(DS, ChaveTransacao, QStringLiteral("T"),
                                    QStringLiteral("DatasetPendente  not ProviderEOF ") + TextoComando(DS), QString(), 1);
            }
            continue;
        }
        // An inactive dataset holds no rows to fetch.
        if (DS->Active() && (DS->BlockReadSize() == 0 || DS->BlockReadSize() == 50)) {
            Pendente = true;
            const QString Tamanho = QString::number(DS->BlockReadSize());
            if (nUtil::EhLogar()) {
                nUtil::Logar(DS, QStringLiteral("DatasetPendente, BlockReadSize:  ") + Tamanho + u' ' + TextoComando(DS));
            }
            if (nUtil::EhLogarSumario()) {
                nUtil::LogarSumario(DS, ChaveTransacao, QStringLiteral("T"),
                                    QStringLiteral("DatasetPendente, BlockReadSize: ") + Tamanho + u' ' + TextoComando(DS),
                                    QString(), 1);
            }
        }
    }
    if (Pendente) {
        // Done after the loop, because LastAll may open or close datasets and so change the list
        // being walked.
        LastAll(true);
    }
    return Pendente;
}

// --- Connection upkeep -------------------------------------------------------------------------------

bool TnDMConexao::PodeDesconectar() const {
    return nSQLConnection->TipoCon() == TTipoCon::FireBird || !nUtilConfig::nConfig().NaoDesconectarBanco();
}

// Returns the typed values of a record in edit and cancels the edit, which lets the cursor move. A
// null result means there was no edit, and RestaurarEdicao then does nothing.
QVariant TnDMConexao::GuardarEdicao(TDataSet* DataSet) {
    if (DataSet->State() != dsEdit) {
        return QVariant();
    }
    // Brings what the user typed in the bound controls into the record; without it the last field
    // would be missing from the saved values.
    DataSet->UpdateRecord();
    QVariant Valores;
    nUtilDB::PegarValoresCampos(DataSet, Valores, QString());
    DataSet->Cancel();
    return Valores;
}

void TnDMConexao::RestaurarEdicao(TDataSet* DataSet, const QVariant& Valores) {
    if (Valores.isNull()) {
        return;
    }
    // Edits whatever record is current, so the cursor must be back on the original one before this
    // call.
    DataSet->Edit();
    nUtilDB::SetarValoresCampos(DataSet, Valores, QString());
    if (nFrmDataSetIntf::GanchoCursorNoFim.Atribuido()) {
        nFrmDataSetIntf::GanchoCursorNoFim();
    }
}

// A missing form, or one without the dataset interface, gives an empty list. Active details that
// are not in edit are listed with a null value, which the restore skips.
std::vector<std::pair<TDataSet*, QVariant>> TnDMConexao::GuardarEdicaoDetalhes(TComponent* AForm) {
    std::vector<std::pair<TDataSet*, QVariant>> Edicoes;
    auto* Form = dynamic_cast<InFrmVisDataSet*>(AForm);
    for (Integer I = 0; Form != nullptr && I < Form->DetalheCount(); ++I) {
        auto* Detalhe = dynamic_cast<InFrmVisDataSet*>(Form->GetDetalhes(I));
        TDataSet* DS = Detalhe != nullptr ? Detalhe->GetClientDataSet() : nullptr;
        if (DS != nullptr && DS->Active()) {
            Edicoes.emplace_back(DS, GuardarEdicao(DS));
        }
    }
    return Edicoes;
}

void TnDMConexao::RestaurarEdicaoDetalhes(const std::vector<std::pair<TDataSet*, QVariant>>& AEdicoes) {
    for (const auto& [DS, Valores] : AEdicoes) {
        RestaurarEdicao(DS, Valores);
    }
}

// Fetches the remaining rows of the connection's datasets so that a commit or a close does not
// lose them. Where the connection is closed or may not be dropped, it returns at once.
void TnDMConexao::LastAll(bool MostrarProgresso) {
    nUtil::Logar(this, QStringLiteral("LastAll"));
    if (!nSQLConnection->Connected() || !PodeDesconectar()) {
        return;
    }
    std::unique_ptr<nUtil::InProgressoSimples> Progresso;
    if (MostrarProgresso && !ModoTeste) {
        Progresso = nUtil::CriarProgresso(this);
    }
    if (Progresso) {
        Progresso->ConfigurarTotal(0, nSQLConnection->DataSetCount());
    }
    // The progress window starts hidden; the first table that really has rows to fetch shows it
    // and sets this flag, so a run with nothing to do stays invisible.
    bool Mostrado = false;
    // The count is read again on every pass: fetching may open or free datasets.
    for (Integer I = 0; I < nSQLConnection->DataSetCount(); ++I) {
        TFDDataSet* DS = nSQLConnection->DataSets(I);
        if (Progresso) {
            Progresso->SetTextoTotal(QStringLiteral("Carregando: ") + DS->Name() + QStringLiteral("..."));
        }
        LastAllDataSet(DS, Progresso.get(), Mostrado);
        if (Progresso) {
            Progresso->IncTotal();
        }
    }
    Progresso.reset();
    nUtil::Logar(this, QStringLiteral("LastAll. fim"));
}

// Treats three cases: a closed dataset is just unprepared, a table module is read to its end with
// cursor and edit preserved, and any other open dataset is closed.
void TnDMConexao::LastAllDataSet(TFDDataSet* DS, nUtil::InProgressoSimples* Progresso, bool& Mostrado) {
    if (!DS->Active()) {
        TnDataSetHelper::SetPrepared(DS, false);
        return;
    }
    if (auto* DM = dynamic_cast<TnDMClientDataSet*>(DS->Owner())) {
        TnClientDataSet* CDS = DM->nClientDataSet;
        const QString Texto = QStringLiteral("Carregando: ") + CDS->Caption + QStringLiteral("...");
        if (Progresso != nullptr) {
            Progresso->SetTextoTotal(Texto);
        }
        // Nothing is due when the table is closed or has all its rows. States other than browse
        // and edit, such as an insert, are left alone because GuardarEdicao keeps edits only.
        if (!CDS->Active() || CDS->ProviderEOF() || (CDS->State() != dsBrowse && CDS->State() != dsEdit)) {
            return;
        }
        QVariant Edicao;
        std::vector<std::pair<TDataSet*, QVariant>> EdicoesDetalhes;
        try {
            // The details first: the master's cancel would move them.
            EdicoesDetalhes = GuardarEdicaoDetalhes(DM->FForm);
            Edicao = GuardarEdicao(CDS);
            if (Progresso != nullptr && !Mostrado) {
                Mostrado = true;
                Progresso->Mostrar(Texto);
            }
            // Last makes the client dataset fetch everything up to the end but moves the cursor
            // there. The save point brings the user back to the same record, also when the fetch
            // fails.
            CDS->SetSavePoint();
            try {
                CDS->Last();
            } catch (...) {
                CDS->RestoreSavePoint();
                throw;
            }
            CDS->RestoreSavePoint();
        } catch (const std::exception& E) {
            // A failing fetch must not stop the commit or the close that called LastAll.
            nUtil::Logar(this, QStringLiteral("LastAll erro ") + CDS->Name() + QStringLiteral(": ") + MensagemDe(E));
        }
        // A block of its own, so the user's typed values are put back even after a fetch that
        // failed and was logged above.
        try {
            // The details first again: a detail going into edit posts its master's edit.
            RestaurarEdicaoDetalhes(EdicoesDetalhes);
            RestaurarEdicao(CDS, Edicao);
        } catch (const std::exception& E) {
            nUtil::Logar(this, QStringLiteral("LastAll erro ao restaurar a edição ") + CDS->Name() +
                                   QStringLiteral(": ") + MensagemDe(E));
        }
        return;
    }
    nUtil::NotificarEvento(nullptr, true, 1,
                           QStringLiteral("LastAll.Active ") + DS->Name() + u' ' + TextoComando(DS),
                           nUtil::teDialogoOuExecucao, 0);
    // Such a dataset has no client copy here to hold its rows, so it is closed rather than read to
    // the end.
    DS->Close();
    TnDataSetHelper::SetPrepared(DS, false);
}

// Closes and reopens the connection after a pause. An open level makes it throw, since the close
// would end that level's transaction halfway.
void TnDMConexao::Reconectar(Integer Milissegundos) {
    if (!PodeDesconectar()) {
        return;
    }
    if (FTransactionCount > 0) {
        try {
            nUtilArquivo::GravarArquivo(nUtil::PegarPilhaChamadas(),
                                        nUtil::PegarDirTemp() + QStringLiteral("erro_reconectar_transacao_aberta.txt"));
        } catch (...) {
            // The file only helps support staff; the error below is what matters.
        }
        throw Exception(QStringLiteral("TnDMConexao.Reconectar FTransactionCount = ") + QString::number(FTransactionCount) +
                        QStringLiteral(" e não pode-se desconectar com uma transação aberta."));
    }
    if (nSQLConnection->Connected()) {
        LastAll(true);
    }
    nSQLConnection->Close();
    // Clamped at zero because the wait is unsigned: -1 would turn into 4294967295 ms, about 49
    // days.
    rtl::Sleep(static_cast<Cardinal>(qMax(Milissegundos, 0)));
    nSQLConnection->Open();
}

// --- After connect ----------------------------------------------------------------------------------

void TnDMConexao::nSQLConnectionAfterConnect(TObject* /*Sender*/) {
    VerificarCharset();
    if (nUtil::EhLogar()) {
        nUtil::Logar(this, QStringLiteral("TnDMConexao.nSQLConnectionAfterConnect"));
    }
    const TTipoCon Tipo = nSQLConnection->TipoCon();
    if (Tipo == TTipoCon::Oracle) {
        for (const QString& Comando : nDMConexao_U::ComandosSessaoOracle()) {
            nSQLConnection->ExecuteDirect(Comando);
        }
    }
    // The idle control clears KeepConnection before it closes: this connect is the reconnect.
    if (!nSQLConnection->KeepConnection) {
        if (TimerControleConexao != nullptr || TimerThreadControleConexao) {
            SetTimerControleConexaoAtivo(false);
            ReiniciarTimerControleConexao();
        }
        // Setting the flag back completes the reconnect. The checks below were already made at the
        // full connect and are skipped.
        nSQLConnection->KeepConnection = true;
        return;
    }
    VerificarConversao();
    switch (Tipo) {
        case TTipoCon::FireBird:
            VerificarTransacoes();
            // Once AlinharArquivosClienteFirebird has recorded a library version, later full
            // connects skip this check.
            if (VersaoBibliotecaCliente.isEmpty()) {
                VerificarVersoesFirebird();
            }
            break;
        case TTipoCon::Oracle:
            VerificarVersaoOracle();
            break;
        case TTipoCon::MSSQL:
            VerificarVersaoMSSQL();
            break;
        case TTipoCon::PostgreSQL:
        case TTipoCon::OpenOdbc:
            break;
    }
    RegistrarDefinicaoConexao();
}

// Reads on a temporary connection, so the main one gets no extra dataset or transaction. The
// values are copied into the list because dataset and connection are gone on return; no row gives
// an empty list.
QVariantList TnDMConexao::LerPrimeiraLinhaCopia(const QString& SQL) {
    const std::unique_ptr<TnSQLConnection> Copia(nSQLConnection->NewConnection());
    TnSQLDataSet DS;
    DS.SetSQLConnection(Copia.get());
    DS.SetCommandText(SQL);
    DS.Open();
    QVariantList Linha;
    if (!DS.IsEmpty()) {
        for (Integer I = 0; I < DS.Fields()->Count(); ++I) {
            Linha << DS.Fields()->Fields(I)->Value();
        }
    }
    DS.Close();
    return Linha;
}

// Product ordinal 4 stores the version as text, the others as an already packed number. A missing
// row, a null or a text that is no number gives false and leaves Versao unchanged; a failing query
// throws.
bool TnDMConexao::LerVersaoBanco(Cardinal& Versao) {
    const bool Produto4 = OrdinalProduto() == 4;
    const QVariantList Linha =
        LerPrimeiraLinhaCopia(Produto4 ? QStringLiteral("select DS_VERSAO from TBL_CONFIGURACOES_SERVER_APP")
                                       : QStringLiteral("select DADO from VERSAO where CHAVE = 'B'"));
    if (Linha.isEmpty() || Linha.first().isNull()) {
        return false;
    }
    if (Produto4) {
        Versao = nUtilVersao::ConverterVersao(Linha.first().toString(), 4);
        return true;
    }
    bool Ok = false;
    const qlonglong Numero = Linha.first().toString().trimmed().toLongLong(&Ok);
    if (!Ok) {
        return false;
    }
    Versao = static_cast<Cardinal>(Numero);
    return true;
}

// Compares just the file name of the running program, ignoring folder and letter case. An empty
// NomeFerramentaSQL matches nothing.
bool TnDMConexao::EhFerramentaSQL() {
    return !NomeFerramentaSQL.isEmpty() &&
           QFileInfo(rtl::ParamStr(0)).fileName().compare(NomeFerramentaSQL, Qt::CaseInsensitive) == 0;
}

// Leaves an Oracle connection open and, when asked, that of the SQL tool too. The type comes from
// the free function, so it is the global module's type whenever one exists.
void TnDMConexao::FecharConexao(bool ExcetoFerramenta) {
    if (nDMConexao_U::TipoCon() == TTipoCon::Oracle || (ExcetoFerramenta && EhFerramentaSQL())) {
        return;
    }
    nSQLConnection->Close();
}

void TnDMConexao::VerificarConversao() {
    const int Produto = OrdinalProduto();
    if (ModoTeste || Produto == 1 || Produto == 3) {
        return;
    }
    QDir::setCurrent(rtl::ProgramFolder());
    bool EmConversao = false;
    try {
        Cardinal Versao = 0;
        // The migration module stores the target version plus 1 while a conversion step runs.
        if (LerVersaoBanco(Versao) && (Versao & 0xFF) == 1) {
            // A conversion mark alone does not block the program; more than one station must be
            // connected as well.
            EmConversao = PegarQuantEstacoes() > 1;
        }
    } catch (...) {
        // A database without the version table, or a failing read: the connect goes on.
    }
    if (!EmConversao) {
        return;
    }
    // Closed before the dialog, which may stay on screen for long, so this station does not hold a
    // connection meanwhile.
    FecharConexao(false);
    nDialogosDados::MostrarMensagem(
        QStringLiteral("Atenção: O banco de dados está em processamento de conversão dos dados para a nova versão.\r\n"
                       "Esse processamento é exclusivo e, no decorrer desse processo, nenhum outro Usuário pode "
                       "acessar.\r\nPara maiores informações contate o Administrador.\r\nO sistema será fechado."),
        mtError);
    rtl::Halt(0);
}

TnDMConexao::TContadorTransacoes TnDMConexao::LerContadorTransacoes() {
    const QVariantList Linha =
        LerPrimeiraLinhaCopia(QStringLiteral("select MON$NEXT_TRANSACTION NextTrans, MON$ODS_MAJOR OdsMajor from MON$DATABASE "));
    TContadorTransacoes C;
    if (Linha.size() >= 2) {
        C.Proxima = Linha.at(0).toLongLong();
        C.OdsMajor = Linha.at(1).toInt();
    }
    return C;
}

// Made once per module. The flag is also set when the configuration turns the check off, but not
// when reading the counter throws, so the next full connect tries again.
void TnDMConexao::VerificarTransacoes() {
    if (TransacoesVerificadas) {
        return;
    }
    if (!nUtilConfig::nConfig().DesativarVerificacaoTransacao()) {
        const TContadorTransacoes C = LerContadorTransacoes();
        // 80 % of the counter's limit: 2^31 before ODS 12, 2^48 from Firebird 3 on.
        const Int64 Limite = C.OdsMajor >= 12 ? Int64(225179981368524) : Int64(1717986917);
        // The limit itself still passes: before ODS 12 the value 1717986917 gives no warning and
        // 1717986918 does.
        if (C.Proxima > Limite) {
            nDialogosDados::MostrarMensagem(
                QStringLiteral("O banco de dados atingiu o limite de 80% na numeração de transações. \r\n"
                               "É necessário realizar um backup/restore imediatamente para evitar problemas."
                               "Contate o administrador do Sistema."));
        }
    }
    TransacoesVerificadas = true;
}

// Texto doubles as the verdict: it is cleared when server and database format are recent enough,
// and text left over leads to the messages at the end. If reading the version fails, it is empty
// too, but VersaoServidor tells the cases apart.
void TnDMConexao::VerificarVersoesFirebird() {
    QString Texto;
    try {
        Texto = Versao().toUpper();
    } catch (const std::exception& E) {
        nDialogosDados::MostrarMensagem(
            QStringLiteral("Não foi possível determinar a versão do banco.\r\n") + MensagemDe(E), mtError);
    }
    QString Ods;
    if (Texto.contains(QStringLiteral("FIREBIRD"))) {
        const QStringList Tokens = Texto.split(u' ', Qt::SkipEmptyParts);
        VersaoServidor = TokenApos(Tokens, QStringLiteral("FIREBIRD"));
        Ods = TokenApos(Tokens, QStringLiteral("ODS"));
        VerCon = ClasseODS(Ods);
        // "WI-V2.5.9.27139 FIREBIRD 2.5 ...": the build string completes the version.
        if (Tokens.size() > 1 && Tokens.at(1) == QStringLiteral("FIREBIRD")) {
            // Splitting "WI-V2.5.9.27139" at the dots gives "WI-V2", "5", "9" and "27139". Parts 2
            // and 3 turn "2.5" into "2.5.9.27139", which can be compared with the version of a
            // library file.
            const QStringList Partes = Tokens.at(0).split(u'.');
            if (Partes.size() > 2) {
                VersaoServidor += u'.' + Partes.at(2);
            }
            if (Partes.size() > 3) {
                VersaoServidor += u'.' + Partes.at(3);
            }
        }
        // Both conditions count: a recent server can still hold a database in an old format, which
        // the second message below reports.
        if (V(VersaoServidor) >= V(QStringLiteral("2.5.0.0")) && VerCon >= FireBirdODS11_2v2_5) {
            Texto.clear();
        }
    } else if (Texto.contains(QStringLiteral("WI-O6.0"))) {
        Texto += QStringLiteral(" Interbase");
    }
    if (Texto.isEmpty()) {
        // Without the server's version (Versao failed) there is nothing to align with.
        if (!VersaoServidor.isEmpty()) {
            AlinharArquivosClienteFirebird();
        }
        return;
    }
    // The SQL tool keeps its connection even on a version that is refused here.
    FecharConexao(true);
    if (V(VersaoServidor) < V(QStringLiteral("2.5.0.0"))) {
        nDialogosDados::MostrarMensagem(QStringLiteral("Você esta utilizando a versão: ") + Texto +
                                        QStringLiteral("\r\nSerá necessário instalar o Firebird na versão 2.5.0 ou superior."));
    } else if (VerCon < FireBirdODS11_2v2_5) {
        nDialogosDados::MostrarMensagem(QStringLiteral("Você esta utilizando a versão correta do firebird: ") + Texto +
                                        QStringLiteral("\r\nMas a versão interna da base de dados está ERRADA") +
                                        (Ods.isEmpty() ? QString() : QStringLiteral(" ODS: ") + Ods) +
                                        QStringLiteral(".\r\nSerá necessário fazer backup/restore da base."));
    }
}

// Compares the client library and firebird.msg with the server's version and looks for better
// matching files. Only when one is found does it close the connection, swap the files and open it
// again.
void TnDMConexao::AlinharArquivosClienteFirebird() {
    // The driver loads the "VendorLib" parameter, else the system's libfbclient; the system's
    // library is neither compared nor replaced.
    QString Biblioteca = nSQLConnection->Params()->Values(QStringLiteral("VendorLib")).trimmed();
    if (Biblioteca.isEmpty()) {
        Biblioteca = nSQLConnection->VendorLib.trimmed();
    }
    if (Biblioteca.isEmpty()) {
        return;
    }
    QString Pasta = nUtilArquivo::PegarDirInstalacaoFirebird();
    if (Pasta.isEmpty()) {
        Pasta = rtl::ProgramFolder();
    }
    Pasta = rtl::IncludeTrailingPathDelimiter(Pasta);
    const QString ArquivoMsg = Pasta + QStringLiteral("firebird.msg");
    const QString VersaoMsg = nUtilArquivo::PegarVersaoFirebirdMsg(ArquivoMsg);

    const QString VersaoBiblioteca = nUtilArquivo::PegarVersaoArquivo(Biblioteca);
    // Recording the version keeps VerificarVersoesFirebird from running again on later connects.
    VersaoBibliotecaCliente = VersaoBiblioteca;
    QString OutraBiblioteca;
    if (VersaoBiblioteca.compare(VersaoServidor, Qt::CaseInsensitive) != 0) {
        OutraBiblioteca = nUtilArquivo::PegarArquivoVersaoAproximada(VersaoServidor, Biblioteca);
        if (OutraBiblioteca.isEmpty()) {
            nDialogosDados::MostrarMensagem(QStringLiteral("A versão do arquivo ") + Biblioteca + QStringLiteral(" é ") +
                                                VersaoBiblioteca + QStringLiteral("\r\n e esperava-se ") + VersaoServidor +
                                                QStringLiteral(" que é a versão do banco de dados.\r\n\r\n"
                                                               "Favor copiar a versão correta para o diretório do aplicativo."),
                                            mtWarning);
        } else {
            VersaoBibliotecaCliente = nUtilArquivo::PegarVersaoArquivo(OutraBiblioteca);
            // A candidate of the same version as the present library would gain nothing, so the
            // swap is dropped.
            if (VersaoBibliotecaCliente == VersaoBiblioteca) {
                OutraBiblioteca.clear();
            }
        }
    }

    QString OutraMsg;
    // The message file may carry a shorter version, so the server's is cut to the same length:
    // "2.5" is compared with the first three characters of "2.5.9.27139" and matches.
    const bool MsgConfere =
        !VersaoMsg.isEmpty() && VersaoMsg.compare(VersaoServidor.left(VersaoMsg.size()), Qt::CaseInsensitive) == 0;
    if (!MsgConfere) {
        const QString PastaPrograma = rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder());
        OutraMsg = nUtilArquivo::PegarArquivoVersaoAproximada(VersaoServidor, PastaPrograma + QStringLiteral("firebird.msg"));
        // As with the library, a replacement whose version equals the present one is not worth a
        // reconnect.
        if (!OutraMsg.isEmpty() &&
            nUtilArquivo::PegarVersaoFirebirdMsg(PastaPrograma + QFileInfo(OutraMsg).fileName()) == VersaoMsg) {
            OutraMsg.clear();
        }
    }
    if (OutraBiblioteca.isEmpty() && OutraMsg.isEmpty()) {
        return;
    }
    // This code already runs inside the connect handler. Without the guard the Open below would
    // start that handler again; its destructor puts the events back even if a swap throws.
    const TEventosSuspensos Eventos(*nSQLConnection);
    FecharConexao(false);
    if (!OutraBiblioteca.isEmpty()) {
        nUtilArquivo::RenomearArqVerAproximada(Biblioteca, OutraBiblioteca);
    }
    if (!OutraMsg.isEmpty()) {
        nUtilArquivo::RenomearArqVerAproximada(ArquivoMsg, OutraMsg);
    }
    nSQLConnection->Open();
}

void TnDMConexao::VerificarVersaoOracle() {
    // Lets the free functions TipoCon and VerCon answer from this module while its first connect
    // is still running.
    if (nDMConexao_U::nDMConexao == nullptr) {
        nDMConexao_U::nDMConexao = this;
    }
    VersaoServidor = Versao();
    const Cardinal N = V(VersaoServidor);
    // Tested from the newest down; anything under 10, an unknown version included, counts as
    // Oracle9. Here an old server brings a message but the connection stays open.
    VerCon = N >= V(QStringLiteral("12.0.0.0"))   ? Oracle12
             : N >= V(QStringLiteral("11.0.0.0")) ? Oracle11
             : N >= V(QStringLiteral("10.0.0.0")) ? Oracle10
                                                  : Oracle9;
    if (!VersaoServidor.isEmpty() && N < V(QStringLiteral("9.0.0.0"))) {
        nDialogosDados::MostrarMensagem(QStringLiteral("Você esta utilizando a versão: ") + VersaoServidor +
                                        QStringLiteral("\r\nSerá necessário instalar o Oracle na versão 9.0.0.0 ou superior."));
    }
}

void TnDMConexao::VerificarVersaoMSSQL() {
    // Snapshot isolation is set on the connection's own transaction object, if it has one, except
    // for product ordinal 4.
    if (OrdinalProduto() != 4 && nSQLConnection->Transaction() != nullptr) {
        nSQLConnection->Transaction()->Options()->Isolation = xiSnapshot;
    }
    if (nDMConexao_U::nDMConexao == nullptr) {
        nDMConexao_U::nDMConexao = this;
    }
    VersaoServidor = Versao();
    const Cardinal N = V(VersaoServidor);
    if (N >= V(QStringLiteral("12.0.0.0"))) {
        VerCon = MSSSQL12_2014;
    }
    // An empty version means unknown and is let through. A known version below 12 closes the
    // connection before the message, unless the SQL tool is running.
    if (!VersaoServidor.isEmpty() && N < V(QStringLiteral("12.0.0.0"))) {
        FecharConexao(true);
        nDialogosDados::MostrarMensagem(QStringLiteral("Você esta utilizando a versão: ") + VersaoServidor +
                                        QStringLiteral("\r\nSerá necessário instalar o MSSQL na versão 12.0.0.0 ou superior."));
    }
}

// Registers a pooled definition with the connection manager once; later connects find the name and
// return, so the parameters of the first connect stay in force. They are copied, so the main
// connection itself does not become pooled.
void TnDMConexao::RegistrarDefinicaoConexao() {
    if (FDManager().IsConnectionDef(NomeDefinicaoPool)) {
        return;
    }
    TStringList Parametros;
    Parametros.AddStrings(*nSQLConnection->Params());
    Parametros.Add(QStringLiteral("ExtendedMetadata=False"));
    Parametros.Add(QStringLiteral("Pooled=True"));
    FDManager().AddConnectionDef(NomeDefinicaoPool, nSQLConnection->DriverName(), &Parametros);
}

// A stricter connect handler: after the usual checks it compares database and program versions and
// may end the program. Test mode and internal use skip the comparison.
void TnDMConexao::VerificarVersaoAposConectar(TObject* Sender) {
    nSQLConnectionAfterConnect(Sender);
    if (ModoTeste || nUtil::EhUsoInterno()) {
        return;
    }
    const Cardinal Programa = nUtilVersao::ConverterVersao(nUtilArquivo::GanchoLerVersaoPrograma(), 3);
    Cardinal Banco = 0;
    // No readable version, or one at or above the program's, lets the connect stand.
    if (!LerVersaoBanco(Banco) || Banco >= Programa) {
        return;
    }
    nDialogosDados::MostrarMensagem(QStringLiteral("Houve modificação da versão da base de dados.\r\nVersão Base de dados: ") +
                                    nUtilVersao::FormatarVersao(Banco, 4) + QStringLiteral("\r\nVersão do Aplicativo: ") +
                                    nUtilVersao::FormatarVersao(Programa, 4) +
                                    QStringLiteral("\r\n\r\nÉ necessário reabrir o aplicativo."));
    rtl::Halt(0);
}

// --- Commands ---------------------------------------------------------------------------------------

Integer TnDMConexao::ExecuteDirect(const QString& SQL) {
    try {
        return nSQLConnection->ExecuteDirect(SQL);
    } catch (Exception& E) {
        // The exception is caught by reference and passed on with a bare throw, so callers get the
        // same object and type, with the failing statement added to its message.
        E.SetMessage(E.Message() + QStringLiteral("\r\n\r\nNo sql:\r\n") + SQL);
        throw;
    }
}

// The dataset has no owner, so the caller must free it. It reads forward only unless the
// configuration asks for both directions.
TnSQLDataSet* TnDMConexao::CreateCommand() {
    auto* DS = new TnSQLDataSet(nullptr);
    DS->SetSQLConnection(nSQLConnection);
    DS->GetMetadata = false;
    DS->ParamCheck = false;
    DS->SetPrepared(false);
    DS->FetchOptions()->SetUnidirectional(!nUtilConfig::nConfig().CreateCommandBiDirecional());
    return DS;
}

TnSQLDataSet* TnDMConexao::CreateCommandSQL(const QString& SQL) {
    // The unique_ptr frees the dataset if setting the text throws; release hands it to the caller
    // on success. AbrirCommand does the same around Open.
    std::unique_ptr<TnSQLDataSet> DS(CreateCommand());
    DS->SetCommandText(SQL);
    return DS.release();
}

TDataSet* TnDMConexao::AbrirCommand(const QString& SQL) {
    std::unique_ptr<TnSQLDataSet> DS(CreateCommandSQL(SQL));
    DS->Open();
    return DS.release();
}

// The caller owns the returned connection, while its transaction belongs to this module.
// FTransacoesNovas links the two, so Notification can free the transaction when the connection
// goes.
TnSQLConnection* TnDMConexao::NovaConexao() {
    std::unique_ptr<TnSQLConnection> Nova(nSQLConnection->NewConnection());
    auto* Transacao = new TnFDTransaction(this);
    // The running number keeps the names distinct, since components of one owner may not share a
    // name.
    Transacao->SetName(QStringLiteral("Transaction_") + QString::number(++FContadorTransacoesNovas));
    Transacao->Options()->ReadOnly = TnSQLConnection::ReadOnlyTransaction();
    Transacao->SetConnection(Nova.get());
    Nova->SetTransaction(Transacao);
    Nova->FreeNotification(this);
    FTransacoesNovas[Nova.get()] = Transacao;
    return Nova.release();
}

// Keeps the stored pointers valid: it forgets a destroyed selection module and dissolves the
// connection and transaction pairs made by NovaConexao, whichever side goes first.
void TnDMConexao::Notification(TComponent* AComponent, TOperation Operation) {
    TnDM::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (AComponent == FDMSelecao) {
        FDMSelecao = nullptr;
    }
    if (const auto It = FTransacoesNovas.find(AComponent); It != FTransacoesNovas.end()) {
        TComponent* Transacao = It->second;
        // Erased before the delete, because deleting the transaction notifies this module again
        // and must not find the pair.
        FTransacoesNovas.erase(It);
        // During this module's own destruction the transaction is freed as one of its components,
        // so deleting it here too would interfere.
        if (!ComponentState().Contains(csDestroying)) {
            delete Transacao;
        }
        return;
    }
    for (auto It = FTransacoesNovas.begin(); It != FTransacoesNovas.end(); ++It) {
        if (It->second == AComponent) {
            // The transaction went first, so the connection no longer needs watching and the pair
            // is dropped. Otherwise a later removal of the connection would delete the transaction
            // a second time.
            It->first->RemoveFreeNotification(this);
            FTransacoesNovas.erase(It);
            return;
        }
    }
}

