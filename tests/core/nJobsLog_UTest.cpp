/*
 * Checks the text of a process-wide job log: how lines are stamped and joined, when the log counts
 * as filled, and whether adds from several threads stay intact. The log and the clock are both
 * static state, so the fixture clears the one and fixes the other around each test. With the time
 * held still, expected lines can be written out in full.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTime>
#include <thread>
#include <vector>

#include "core/nJobsLog_U.h"
#include "platform/os/Clock.h"

namespace {

class nJobsLog_UTest : public ::testing::Test {
protected:
    void SetUp() override {
        TnJobsLog::Limpar();
        // The 125 milliseconds must not show up: the stamp ends at "14:03:59".
        rtl::SetClock([] { return QDateTime(QDate(2024, 5, 17), QTime(14, 3, 59, 125)); });
    }
    void TearDown() override {
        TnJobsLog::Limpar();
        // An empty function takes the fixed time away, so it does not leak into tests that run
        // later.
        rtl::SetClock({});
    }
};

TEST_F(nJobsLog_UTest, LinesAreDateTimeColonTextJoinedByCrLfWithoutAFinalBreak) {
    struct Case {
        QStringList textos;
        QString esperado;
    };
    const QString P = QStringLiteral("17/05/2024 14:03:59: ");
    const Case cases[] = {
        {{QStringLiteral("a")}, P + QStringLiteral("a")},
        {{QStringLiteral("a"), QStringLiteral("b")}, P + QStringLiteral("a\r\n") + P + QStringLiteral("b")},
        {{QString()}, P},
        {{QString(), QString()}, P + QStringLiteral("\r\n") + P},
        {{QStringLiteral("com\r\nquebra")}, P + QStringLiteral("com\r\nquebra")},
    };
    for (const Case& c : cases) {
        // The cases share one log, so each starts by emptying it.
        TnJobsLog::Limpar();
        for (const QString& T : c.textos)
            TnJobsLog::Add(T);
        EXPECT_EQ(TnJobsLog::GetLog(), c.esperado) << c.textos.join(u'|').toStdString();
        EXPECT_TRUE(TnJobsLog::TemLog());
    }
}

TEST_F(nJobsLog_UTest, AtMidnightTheTimeIsLeftOut) {
    // Replaces the clock from SetUp. A time of exactly 00:00 leaves a date-only stamp, still
    // followed by the colon.
    rtl::SetClock([] { return QDateTime(QDate(2024, 5, 17), QTime(0, 0)); });
    TnJobsLog::Add(QStringLiteral("a"));
    EXPECT_EQ(TnJobsLog::GetLog(), QStringLiteral("17/05/2024: a"));
}

TEST_F(nJobsLog_UTest, TemLogIsFalseAtStartAndAfterLimpar) {
    EXPECT_FALSE(TnJobsLog::TemLog());
    EXPECT_EQ(TnJobsLog::GetLog(), QString());
    // An empty text still adds a stamped line, so the log counts as filled.
    TnJobsLog::Add(QString());
    EXPECT_TRUE(TnJobsLog::TemLog());
    TnJobsLog::Limpar();
    EXPECT_FALSE(TnJobsLog::TemLog());
    EXPECT_EQ(TnJobsLog::GetLog(), QString());
}

TEST_F(nJobsLog_UTest, ConcurrentAddsLandWhole) {
    constexpr int Threads = 8;
    constexpr int Linhas = 10000;
    std::vector<std::thread> Trabalhadores;
    // The thread number is captured by value, because the loop variable changes while the threads
    // run.
    for (int T = 0; T < Threads; ++T)
        Trabalhadores.emplace_back([T] {
            for (int I = 0; I < Linhas; ++I)
                TnJobsLog::Add(QStringLiteral("t%1-%2").arg(T).arg(I));
        });
    // Joining first ensures all 80000 lines are in before the log is read.
    for (std::thread& T : Trabalhadores)
        T.join();
    const QStringList Todas = TnJobsLog::GetLog().split(QStringLiteral("\r\n"));
    ASSERT_EQ(Todas.size(), Threads * Linhas);
    // One digit is enough for the thread number, which runs from 0 to 7. A torn or mixed line
    // fails the match.
    static const QRegularExpression Forma(QStringLiteral(R"(^17/05/2024 14:03:59: t(\d)-(\d+)$)"));
    QSet<QString> Vistas;
    // Holds the next line number expected from each thread.
    std::vector<int> Proxima(Threads, 0);
    for (const QString& L : Todas) {
        const auto M = Forma.match(L);
        ASSERT_TRUE(M.hasMatch()) << L.toStdString();
        const int T = M.captured(1).toInt();
        // Each thread's lines keep their order.
        ASSERT_EQ(M.captured(2).toInt(), Proxima[T]) << L.toStdString();
        ++Proxima[T];
        Vistas.insert(L);
    }
    // A repeated line would leave the set smaller than 80000.
    EXPECT_EQ(Vistas.size(), Threads * Linhas);
}

}  // namespace
