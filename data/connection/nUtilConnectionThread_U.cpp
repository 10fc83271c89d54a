/*
 * Routes transactions and direct statements either to a connection handed in by the caller or,
 * when there is none, to the global connection module. On the handed-in connection nested starts
 * only move a depth counter: Iniciar raises it, Commit and Descer lower it, and Encerrar touches
 * the physical transaction when it reaches zero. A rollback at an inner level is remembered in a
 * flag that turns the final commit into a rollback. Public methods take the same recursive lock,
 * which lets them call one another, while the private helpers rely on the caller holding it.
 * Transaction log lines also carry the database's own transaction number where it can be read.
 */
#include "data/connection/nUtilConnectionThread_U.h"

#include <memory>

#include "core/nJobsLog_U.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Pilha.h"
#include "core/nUtil/Tempo.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilLogar.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/errors/nUtilException.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"

namespace nUtilConnectionThread_U {

void LogarJobs(const QString& ALinha) {
    TnJobsLog::Add(ALinha);
    if (nUtil::LogJobs()) {
        nUtil::LogarArquivoThread(ALinha, -1, QString());
    }
}

}  // namespace nUtilConnectionThread_U

namespace {

TnUtilConnectionThread* Instancia = nullptr;
// Held for the whole of ConnectionThread, so two first calls cannot both create the instance, and
// BloquearCriacao is lowered only while this lock is held.
std::mutex TravaCriacao;
// True except while ConnectionThread creates the instance.
bool BloquearCriacao = true;

const QString Prefixo = QStringLiteral("TnUtilConnectionThread.");

// The project's Exception carries its text as a QString and is read directly; any other standard
// exception is taken through what() as UTF-8.
QString MensagemDe(const std::exception& E) {
    if (const auto* Ex = dynamic_cast<const Exception*>(&E)) {
        return Ex->Message();
    }
    return QString::fromUtf8(E.what());
}

}  // namespace

TnUtilConnectionThread* TnUtilConnectionThread::ConnectionThread() {
    const std::lock_guard Guarda(TravaCriacao);
    if (Instancia == nullptr) {
        // Lowered just for the one construction below. The constructor raises it again on success,
        // and the catch does so when creation fails, so a direct construction elsewhere keeps
        // raising.
        BloquearCriacao = false;
        try {
            nUtil::CriarUtilitario(Instancia);
        } catch (...) {
            BloquearCriacao = true;
            throw;
        }
    }
    return Instancia;
}

TnUtilConnectionThread::TnUtilConnectionThread() {
    if (BloquearCriacao) {
        throw Exception(QStringLiteral("Acessar via TnUtilConnectionThread.ConnectionThread!"));
    }
    BloquearCriacao = true;
}

// The dataset is owned and goes with the worker; FConnection is not owned and is left alone.
// Clearing Instancia lets a later ConnectionThread call build a new worker instead of returning a
// dangling pointer.
TnUtilConnectionThread::~TnUtilConnectionThread() {
    if (FSQLDataSet != nullptr) {
        FSQLDataSet->Close();
        delete FSQLDataSet;
    }
    nUtil::RemoverUtilitario(this);
    if (Instancia == this) {
        Instancia = nullptr;
    }
}

// The module's own connection is refused because its transactions are counted by the module, not
// by FTransactionCount; a connection set earlier then stays in place. The depth and the
// inner-rollback flag are not reset here, so change the connection only between transactions.
void TnUtilConnectionThread::SetConnection(TnSQLConnection* AConnection) {
    const std::lock_guard Guarda(FTrava);
    if (nDMConexao_U::nDMConexao != nullptr && AConnection == nDMConexao_U::nDMConexao->nSQLConnection) {
        return;
    }
    FConnection = AConnection;
}

void TnUtilConnectionThread::RemoverConnection() {
    const std::lock_guard Guarda(FTrava);
    FConnection = nullptr;
}

TnSQLConnection* TnUtilConnectionThread::GetConnection() {
    const std::lock_guard Guarda(FTrava);
    if (FConnection != nullptr) {
        return FConnection;
    }
    return nDMConexao_U::nDMConexao != nullptr ? nDMConexao_U::nDMConexao->nSQLConnection : nullptr;
}

TnSQLConnection* TnUtilConnectionThread::GetReceivedConnection() {
    const std::lock_guard Guarda(FTrava);
    return FConnection;
}

// The dataset is created once, but its connection is assigned again on every call, so it follows
// SetConnection and RemoverConnection. The lock ends on return: a caller sharing the worker holds
// Trava() while using the dataset.
TnSQLDataSet* TnUtilConnectionThread::SQLDataSet() {
    const std::lock_guard Guarda(FTrava);
    if (FSQLDataSet == nullptr) {
        FSQLDataSet = new TnSQLDataSet(nullptr);
    }
    FSQLDataSet->SetSQLConnection(GetConnection());
    return FSQLDataSet;
}

Integer TnUtilConnectionThread::TransactionCount() {
    const std::lock_guard Guarda(FTrava);
    return FTransactionCount;
}

// --- Log lines --------------------------------------------------------------------------------------

QString nUtilConnectionThread_U::SQLSerialTransacao(TTipoCon ATipo) {
    switch (ATipo) {
        case TTipoCon::FireBird:
            return QStringLiteral("select CURRENT_TRANSACTION from RDB$DATABASE");
        case TTipoCon::PostgreSQL:
            // Null while the transaction has no id: reading it must not give it one.
            return QStringLiteral("select txid_current_if_assigned()");
        case TTipoCon::Oracle:
        case TTipoCon::MSSQL:
        case TTipoCon::OpenOdbc:
            break;
    }
    return QString();
}

// Returns an empty text whenever the number cannot be had: logging off, no open transaction, a
// database kind without a query, or a failed read. Errors derived from std::exception are
// swallowed, since the callers only want a log line.
QString TnUtilConnectionThread::SerialTransacao(TnSQLConnection& AConexao) {
    // Only a log that shows the line pays for the read.
    if (!nUtil::EhLogar() && !nUtil::LogJobs()) {
        return QString();
    }
    if (!AConexao.Connected() || !AConexao.InTransaction()) {
        return QString();
    }
    const QString SQL = nUtilConnectionThread_U::SQLSerialTransacao(AConexao.TipoCon());
    if (SQL.isEmpty()) {
        return QString();
    }
    // A failed statement aborts a PostgreSQL transaction: the read stands inside a savepoint.
    const bool PontoSalvo = AConexao.TipoCon() == TTipoCon::PostgreSQL;
    try {
        if (PontoSalvo) {
            AConexao.ExecSQL(QStringLiteral("SAVEPOINT nserialtransacao"));
        }
    } catch (const std::exception&) {
        // Without the savepoint a failing read could abort the caller's transaction, so the read
        // is not attempted.
        return QString();
    }
    QString Serial;
    try {
        TFDQuery Q;
        Q.SetConnection(&AConexao);
        Q.SQL()->SetText(SQL);
        Q.Open();
        Serial = Q.Fields()->Fields(0)->AsString();
        Q.Close();
    } catch (const std::exception&) {
        // A line of the log must not fail nor change the operation it describes.
        Serial.clear();
        if (PontoSalvo) {
            try {
                AConexao.ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT nserialtransacao"));
            } catch (const std::exception&) {
            }
        }
    }
    // Runs after a good read and after a failed one: ROLLBACK TO leaves the savepoint defined, so
    // it still has to be released or one would pile up per log line.
    if (PontoSalvo) {
        try {
            AConexao.ExecSQL(QStringLiteral("RELEASE SAVEPOINT nserialtransacao"));
        } catch (const std::exception&) {
        }
    }
    return Serial.isEmpty() ? QString() : QStringLiteral("SerialID: ") + Serial;
}

// For a commit at depth 2 in read-write transaction 4711 the line is
// "TnUtilConnectionThread.FConnection.Commit T2 SerialID: 4711". The "RO" suffix comes from the
// connection's current options, not from which method was called.
QString TnUtilConnectionThread::DescreverOperacao(const QString& AOperacao) {
    if (FConnection != nullptr) {
        return Prefixo + QStringLiteral("FConnection.") + AOperacao +
               (FConnection->TxOptions()->ReadOnly ? QStringLiteral("RO") : QString()) + QStringLiteral(" T") +
               QString::number(FTransactionCount) + u' ' + SerialTransacao(*FConnection);
    }
    TnDMConexao* DM = nDMConexao_U::nDMConexao;
    if (DM == nullptr) {
        return Prefixo + QStringLiteral("nDMConexao.") + AOperacao + QStringLiteral(" T0 ");
    }
    return Prefixo + QStringLiteral("nDMConexao.") + AOperacao +
           (DM->nSQLConnection->TxOptions()->ReadOnly ? QStringLiteral("RO") : QString()) + QStringLiteral(" T") +
           QString::number(DM->TransactionCount()) + u' ' + SerialTransacao(*DM->nSQLConnection);
}

void TnUtilConnectionThread::Logar(const QString& ALinha) {
    nUtilConnectionThread_U::LogarJobs(ALinha);
    nUtil::Logar(this, ALinha);
}

void TnUtilConnectionThread::LogarSemModulo(const QString& AOperacao) {
    Logar(QStringLiteral("nDMConexao null em TnUtilConnectionThread.nDMConexao.") + AOperacao);
}

// --- Transactions -----------------------------------------------------------------------------------

void TnUtilConnectionThread::StartTransaction(Cardinal AId) {
    Iniciar(AId, false);
}

void TnUtilConnectionThread::StartTransactionRO(Cardinal AId) {
    Iniciar(AId, true);
}

// Only a start at depth 0 reaches the connection; deeper starts just count, so their ARO has no
// effect on the mode already running.
void TnUtilConnectionThread::Iniciar(Cardinal AId, bool ARO) {
    const std::lock_guard Guarda(FTrava);
    const QString Nome = ARO ? QStringLiteral("StartTransactionRO") : QStringLiteral("StartTransaction");
    if (FConnection != nullptr) {
        if (FTransactionCount == 0) {
            FDescritor = {AId, 0, xilREADCOMMITTED, 0};
            // A transaction already open on the connection is joined rather than started again,
            // and the last matching commit or rollback ends it as well.
            if (!FConnection->InTransaction()) {
                ARO ? FConnection->StartTransactionRO(FDescritor) : FConnection->StartTransaction(FDescritor);
            }
            FDesfeitaNivelInterno = false;
        } else if (FTransactionCount < 0) {
            const auto Texto = [&] {
                return Prefixo + QStringLiteral("FConnection.") + Nome + QStringLiteral(" FTransactionCount = ") +
                       QString::number(FTransactionCount) + QStringLiteral(" e não pode ser menor que 0!\r\n") +
                       nUtil::PegarPilhaChamadas();
            };
            Logar(Texto());
            throw Exception(Texto());
        }
        // Counted only after the start has succeeded: if the connection raises, the depth stays 0
        // and the next start tries again.
        ++FTransactionCount;
    } else if (TnDMConexao* DM = nDMConexao_U::nDMConexao) {
        ARO ? DM->StartTransactionRO(static_cast<Integer>(AId)) : DM->StartTransaction(static_cast<Integer>(AId), true, false);
    } else {
        LogarSemModulo(Nome);
    }
    // Written after the start so that the depth, mode and serial describe the transaction now
    // running. The ending methods log before they act, so an outermost start and its matching
    // commit both show T1.
    Logar(DescreverOperacao(QStringLiteral("StartTransaction")));
}

// Called with the lock held and the depth already at 0. Example: start, start, RollBack leaves
// depth 1 with the flag set; the following Commit arrives here with Desfeita true, rolls back and
// raises, so the caller does not take the work as saved. An outermost rollback raises nothing of
// its own.
void TnUtilConnectionThread::Encerrar(Cardinal AId, bool AConfirmar, bool ARO) {
    FDescritor = {AId, 0, xilREADCOMMITTED, 0};
    const bool Desfeita = AConfirmar && FDesfeitaNivelInterno;
    // Cleared before the connection is called, so an error raised there cannot carry the mark into
    // the next transaction.
    FDesfeitaNivelInterno = false;
    if (FConnection->InTransaction()) {
        if (AConfirmar && !Desfeita) {
            ARO ? FConnection->CommitRO(FDescritor) : FConnection->Commit(FDescritor);
        } else {
            ARO ? FConnection->RollbackRO(FDescritor) : FConnection->Rollback(FDescritor);
        }
    }
    if (Desfeita) {
        throw Exception(QStringLiteral("TnUtilConnectionThread.Commit: a transação foi desfeita num nível interno."));
    }
}

void TnUtilConnectionThread::Commit(Cardinal AId) {
    const std::lock_guard Guarda(FTrava);
    Logar(DescreverOperacao(QStringLiteral("Commit")));
    if (FConnection != nullptr) {
        --FTransactionCount;
        if (FTransactionCount == 0) {
            Encerrar(AId, true, false);
        } else if (FTransactionCount < 0) {
            // A Commit without a start takes 0 to -1; that value is logged and the depth returns
            // to 0, so the next start is accepted.
            Logar(QStringLiteral("TransactionCount zerado por estar negativo ") + QString::number(FTransactionCount));
            FTransactionCount = 0;
        }
    } else if (TnDMConexao* DM = nDMConexao_U::nDMConexao) {
        DM->Commit(static_cast<Integer>(AId));
    } else {
        LogarSemModulo(QStringLiteral("Commit"));
    }
}

void TnUtilConnectionThread::CommitRO(Cardinal AId) {
    Descer(AId, true, true);
}

void TnUtilConnectionThread::RollBack(Cardinal AId) {
    Descer(AId, false, false);
}

void TnUtilConnectionThread::RollBackRO(Cardinal AId) {
    Descer(AId, false, true);
}

// Unlike Commit, a depth that falls below 0 is kept, and the next start on the own connection
// raises in Iniciar.
void TnUtilConnectionThread::Descer(Cardinal AId, bool AConfirmar, bool ARO) {
    const std::lock_guard Guarda(FTrava);
    Logar(DescreverOperacao(AConfirmar ? QStringLiteral("Commit") : QStringLiteral("RollBack")));
    if (FConnection != nullptr) {
        if (--FTransactionCount == 0) {
            Encerrar(AId, AConfirmar, ARO);
        } else if (!AConfirmar && FTransactionCount > 0) {
            // Outer levels are still open, so nothing is undone yet; the mark makes Encerrar
            // refuse the outermost commit.
            FDesfeitaNivelInterno = true;
        }
        return;
    }
    TnDMConexao* DM = nDMConexao_U::nDMConexao;
    if (DM == nullptr) {
        LogarSemModulo((AConfirmar ? QStringLiteral("Commit") : QStringLiteral("RollBack")) +
                       (ARO ? QStringLiteral("RO") : QString()));
    } else if (AConfirmar) {
        // CommitRO is the only caller that confirms, so there is no read-write variant to choose
        // here.
        DM->CommitRO(static_cast<Integer>(AId));
    } else {
        ARO ? DM->RollBackRO(static_cast<Integer>(AId)) : DM->RollBack(static_cast<Integer>(AId));
    }
}

void TnUtilConnectionThread::CommitAll(Cardinal AId) {
    const std::lock_guard Guarda(FTrava);
    Logar(DescreverOperacao(QStringLiteral("CommitAll")));
    if (FConnection != nullptr) {
        // With depth 3 this runs Commit three times and only the third reaches the connection. If
        // an inner level was rolled back, that last one raises and ends CommitAll with the depth
        // at 0.
        while (FTransactionCount > 0) {
            Commit(AId);
        }
        if (FConnection->InTransaction()) {
            // The transaction still open was not covered by the counter; a depth of 1 makes the
            // next Commit the outermost one, so it goes through Encerrar.
            FTransactionCount = 1;
            Commit(AId);
        }
    } else if (TnDMConexao* DM = nDMConexao_U::nDMConexao) {
        DM->CommitAll(static_cast<Integer>(AId));
    } else {
        LogarSemModulo(QStringLiteral("CommitAll"));
    }
}

// --- Statements -------------------------------------------------------------------------------------

Integer TnUtilConnectionThread::ExecuteDirect(const QString& ASQL) {
    const std::lock_guard Guarda(FTrava);
    if (FConnection != nullptr) {
        Logar(Prefixo + QStringLiteral("FConnection.ExecuteDirect \r\n") + ASQL);
        return FConnection->ExecuteDirect(ASQL);
    }
    if (TnDMConexao* DM = nDMConexao_U::nDMConexao) {
        Logar(Prefixo + QStringLiteral("nDMConexao.ExecuteDirect \r\n") + ASQL);
        return DM->ExecuteDirect(ASQL);
    }
    // The transaction methods only log when there is no connection; here the caller expects a row
    // count, so it has to raise.
    throw Exception(QStringLiteral("TnUtilConnectionThread.ExecuteDirect: nenhuma conexão disponível."));
}

Integer TnUtilConnectionThread::ExecuteDirect(const QString& ASQL, TnDBErrosSet AIgnoraErro) {
    const std::lock_guard Guarda(FTrava);
    try {
        return ExecuteDirect(ASQL);
    } catch (const std::exception& E) {
        const QString Mensagem = MensagemDe(E);
        if (AIgnoraErro.Contains(nUtilException::PegarTipoErro(Mensagem))) {
            // The same answer as a statement that touched no rows: the caller cannot tell the two
            // apart from the result.
            return 0;
        }
        throw Exception(Mensagem);
    }
}
