// Eight threads sharing the worker connection on embedded Firebird (scripts/test-env): every
// statement lands, the shared counter stays balanced, and ThreadSanitizer finds no race.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/nJobsLog_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nUtilConnectionThread_U.h"
#include "tests/data/BancosTeste.h"

namespace {

// Builds a fresh database file, hands one open connection to the shared worker object and drives
// it from several threads inside a single outer transaction. The threads only count their
// failures; the main thread joins them, checks the nesting count, commits and detaches the
// connection. A second connection then counts the rows actually stored.
TEST(nUtilConnectionThreadConcorrenciaTest, EightThreadsRunAThousandStatementsEachThroughTheWorker) {
    const QString Caminho =
        testutil::RequireEnv("TARNEX_TEST_FB_DIR") + QStringLiteral("/tsan_worker_%1.fdb").arg(getpid());
    // The key starts with the thread number, so rows of different threads cannot collide; only the
    // deliberate repeat below violates it.
    bancoteste::CriarFirebirdEmbutido(Caminho, {QStringLiteral("create table W (T integer not null, I integer not null, "
                                                               "constraint PK_W primary key (T, I))")});
    TnSQLConnection C;
    bancoteste::ConfigurarFirebird(C, Caminho);
    C.Open();
    TnUtilConnectionThread* W = TnUtilConnectionThread::ConnectionThread();
    W->SetConnection(&C);

    constexpr int Threads = 8;
    constexpr int Comandos = 1000;
    std::atomic<int> Falhas{0};
    W->StartTransaction(1);  // one physical transaction; the threads nest inside it
    std::vector<std::thread> Trabalhadores;
    for (int T = 0; T < Threads; ++T) {
        Trabalhadores.emplace_back([&, T] {
            for (int I = 0; I < Comandos; ++I) {
                try {
                    W->StartTransaction(2);
                    W->ExecuteDirect(QStringLiteral("insert into W values (%1, %2)").arg(T).arg(I));
                    // A repeated row is ignored as a key violation.
                    if (I % 100 == 0) {
                        // Runs for I = 0, 100, ..., 900: ten repeats per thread, 80 in all, none
                        // of which may add a row or raise.
                        W->ExecuteDirect(QStringLiteral("insert into W values (%1, %2)").arg(T).arg(I),
                                         TnDBErrosSet{neKeyViolation});
                    }
                    W->Commit(2);
                } catch (...) {
                    // An exception leaving a std::thread's function would terminate the whole
                    // program, so failures are counted here and checked after the join.
                    ++Falhas;
                }
                (void)TnUtilConnectionThread::ConnectionThread()->GetConnection();
            }
        });
    }
    for (std::thread& T : Trabalhadores) {
        T.join();
    }
    EXPECT_EQ(W->TransactionCount(), 1);
    W->Commit(1);
    EXPECT_EQ(Falhas.load(), 0);
    EXPECT_EQ(W->TransactionCount(), 0);
    EXPECT_FALSE(C.InTransaction());
    // The worker was given the address of the local C, so it lets go before C is closed and
    // destroyed.
    W->RemoverConnection();
    C.Close();
    TFDConnection Leitura;
    bancoteste::ConfigurarFirebird(Leitura, Caminho);
    // 8 * 1000 = 8000 rows: the ignored repeats must not show up here.
    EXPECT_EQ(bancoteste::Contar(Leitura, QStringLiteral("W")), Threads * Comandos);
    Leitura.Close();
    TnJobsLog::Limpar();
    QFile::remove(Caminho);
}

}  // namespace
