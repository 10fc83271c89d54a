#pragma once
// TnUtilConnectionThread: the process-wide worker connection of jobs, robots and background
// routines. With a connection handed in (SetConnection) every operation works on it with a
// nesting counter of its own; otherwise it is passed on to the connection module nDMConexao.
// Every operation writes its line to the jobs log and to the general log.
//
//   TnUtilConnectionThread* W = TnUtilConnectionThread::ConnectionThread();
//   W->SetConnection(&MinhaConexao);          // or nothing: nDMConexao's transactions
//   W->StartTransaction(1);
//   W->ExecuteDirect(QStringLiteral("insert ..."), TnDBErrosSet{neKeyViolation});
//   W->Commit(1);
//
// Threads: every method but ConnectionThread runs inside one re-entrant lock, so threads that
// share the worker run their statements one at a time. Make the first ConnectionThread call
// before worker threads start (it is guarded all the same).
#include <QString>
#include <mutex>

#include "core/nTipos.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/classes/Object.h"

class TnSQLDataSet;

namespace nUtilConnectionThread_U {
// The line into the jobs log (TnJobsLog::Add) and, with the jobs-log switch on, into the
// thread's log file.
void LogarJobs(const QString& ALinha);
// The query that reads the number of the connection's physical transaction (empty: the kind has
// none). PostgreSQL's is null while the transaction has no id, and gives it none.
QString SQLSerialTransacao(TTipoCon ATipo);
}  // namespace nUtilConnectionThread_U

class TnUtilConnectionThread : public TObject {
public:
    // The one instance, created on first use and registered for release at shutdown
    // (nUtil::DestruirUtilitarios).
    static TnUtilConnectionThread* ConnectionThread();
    // Only through ConnectionThread: elsewhere it raises "Acessar via
    // TnUtilConnectionThread.ConnectionThread!".
    TnUtilConnectionThread();
    ~TnUtilConnectionThread() override;
    TnUtilConnectionThread(const TnUtilConnectionThread&) = delete;
    TnUtilConnectionThread& operator=(const TnUtilConnectionThread&) = delete;

    const char* ClassName() const override { return "TnUtilConnectionThread"; }

    // The worker's own connection (not owned); nDMConexao->nSQLConnection changes nothing. The
    // owner removes it before freeing it.
    void SetConnection(TnSQLConnection* AConnection);
    void RemoverConnection();
    // The own connection, else nDMConexao's, else nullptr.
    TnSQLConnection* GetConnection();
    // The own connection (nullptr when none).
    TnSQLConnection* GetReceivedConnection();
    // A dataset kept by the worker on GetConnection (the caller must not free it).
    TnSQLDataSet* SQLDataSet();
    // The own counter's depth.
    Integer TransactionCount();
    // The lock every method takes: held by a caller whose steps on the worker connection (a start,
    // statements, the commit) must run as one while other threads share the worker.
    std::recursive_mutex& Trava() { return FTrava; }

    // Nested transactions. Own connection: only the outermost start and the matching last
    // commit or rollback reach it; a start below 0 raises "...StartTransaction FTransactionCount
    // = <n> e não pode ser menor que 0!" + CR LF + the stack; Commit below 0 logs
    // "TransactionCount zerado por estar negativo <n>" and resets; CommitRO, RollBack and
    // RollBackRO leave a negative counter as it is. After a rollback at an inner level the
    // outermost commit rolls back and raises "TnUtilConnectionThread.Commit: a transação foi
    // desfeita num nível interno.". Without own connection they are nDMConexao's (its
    // StartTransaction marked, read-write), or only the line "nDMConexao null em ..." without it.
    void StartTransaction(Cardinal AId);
    void StartTransactionRO(Cardinal AId);
    void Commit(Cardinal AId);
    void CommitRO(Cardinal AId);
    void CommitAll(Cardinal AId);
    void RollBack(Cardinal AId);
    void RollBackRO(Cardinal AId);

    // The statement on the own connection, else through nDMConexao->ExecuteDirect (which adds
    // "No sql:" and the text to a failure), else raises "TnUtilConnectionThread.ExecuteDirect:
    // nenhuma conexão disponível."; the rows affected.
    Integer ExecuteDirect(const QString& ASQL);
    // The same; an error whose kind (nUtilException::PegarTipoErro of its message) is in
    // AIgnoraErro answers 0, any other raises a plain Exception with the same message.
    Integer ExecuteDirect(const QString& ASQL, TnDBErrosSet AIgnoraErro);

private:
    // "TnUtilConnectionThread." + the connection's part + Operacao + "RO" in a read-only
    // transaction + " T" + depth + " " + "SerialID: " + the physical transaction's number. The
    // number is read only while the general log or the jobs-log file is on, and only inside a
    // transaction that has one; a failing read leaves it out and leaves the transaction as it
    // was (on PostgreSQL the read stands inside a savepoint).
    QString DescreverOperacao(const QString& AOperacao);
    QString SerialTransacao(TnSQLConnection& AConexao);
    void Logar(const QString& ALinha);
    // The starts; CommitRO, RollBack and RollBackRO (the counter left negative below 0).
    void Iniciar(Cardinal AId, bool ARO);
    void Descer(Cardinal AId, bool AConfirmar, bool ARO);
    // The outermost end on the own connection (ARO: the read-only calls).
    void Encerrar(Cardinal AId, bool AConfirmar, bool ARO);
    void LogarSemModulo(const QString& AOperacao);

    std::recursive_mutex FTrava;
    TnSQLConnection* FConnection = nullptr;
    Integer FTransactionCount = 0;
    bool FDesfeitaNivelInterno = false;
    TTransactionDesc FDescritor;
    TnSQLDataSet* FSQLDataSet = nullptr;
};
