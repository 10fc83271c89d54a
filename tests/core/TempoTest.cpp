/*
 * Exercises the nUtil time routines, from pure formatting to a log file for each thread. The
 * formatting tests are plain tables, while the rest touch state shared by the whole process and so
 * run in a fixture that resets it on both sides of each test. A TnTempo record carries a
 * measurement from start to stop, accumulate and lap, and tests about elapsed time sleep briefly
 * and check lower bounds. The log tests add a folder of their own and a fixed clock, so that dates
 * compare literally while elapsed times match a pattern.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>
#include <limits>
#include <thread>
#include <vector>

#include "core/nUtil/Modos.h"
#include "core/nUtil/Tempo.h"
#include "platform/os/Clock.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/CodePage.h"
#include "tests/support/TestUtil.h"

namespace {

class TempoTest : public ::testing::Test {
protected:
    void SetUp() override { nUtil::ReiniciarTempos(); }
    // Resets after the test too, so that no mark, mode or fixed clock reaches the tests that
    // follow. The empty function replaces the clock that LogarArquivoThreadTest installs.
    void TearDown() override {
        nUtil::ReiniciarTempos();
        nUtil::ReiniciarModos();
        rtl::SetClock({});
    }
};

TEST(FormatarTempo, MasksMoreDigitsAsTheTimeGrows) {
    struct Case {
        Int64 Microssegundos;
        const char* Esperado;
    };
    // Neighbouring rows bracket the points where another digit is masked: 799999 keeps six
    // decimals and 800000 loses one, 2399999 loses one and 2400000 two. Digits are cut, not
    // rounded, and each '#' replaces one character, so the width stays the same. The smallest
    // Int64 has no positive counterpart, so its sign cannot be handled by plain negation.
    const Case Cases[] = {
        {0, "00:00:00,000.000"},
        {1, "00:00:00,000.001"},
        {799999, "00:00:00,799.999"},
        {800000, "00:00:00,800.00#"},
        {1234567, "00:00:01,234.56#"},
        {2399999, "00:00:02,399.99#"},
        {2400000, "00:00:02,400.0##"},
        {-2500000, "-00:00:02,500.0##"},
        {5600000, "00:00:05,600.###"},
        {10400000, "00:00:10,400####"},  // the separator is masked too
        {45599999, "00:00:45,#######"},
        {50000000, "00:00:50########"},
        {61234567, "00:01:01########"},
        {3723000000, "01:02:03########"},
        {360000000000, "100:00:00########"},  // more than two hour digits
        {-1, "-00:00:00,000.001"},
        {std::numeric_limits<Int64>::min(), "-2562047788:00:54########"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtil::FormatarTempo(C.Microssegundos), C.Esperado) << C.Microssegundos;
}

TEST(FormatarMilissegundos, NothingMasked) {
    struct Case {
        Int64 Milissegundos;
        const char* Esperado;
    };
    // Hours neither wrap into days nor stop at two digits: 90000000 / 3600000 gives 25 hours.
    const Case Cases[] = {
        {0, "00:00:00,000"},        {61000, "00:01:01,000"},   {3723004, "01:02:03,004"},
        {90000000, "25:00:00,000"}, {-61000, "-00:01:01,000"}, {360000000000, "100000:00:00,000"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtil::FormatarMilissegundos(C.Milissegundos), C.Esperado) << C.Milissegundos;
}

TEST_F(TempoTest, StopwatchReadingsAndIntervals) {
    TnTempo Tempo;
    // Arbitrary marks: a start that cleared the whole record would wipe them.
    Tempo.Final = 7;
    Tempo.Intervalo = 9;
    nUtil::IniciarTempo(Tempo);
    EXPECT_NE(Tempo.Inicio, 0);
    EXPECT_EQ(Tempo.Final, 7) << "only Inicio is touched";
    EXPECT_EQ(Tempo.Intervalo, 9);

    // The sleep lasts at least 2 ms, which gives the floor of 2000 microseconds; a busy machine
    // may take longer, so no ceiling is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const Int64 Medido = nUtil::PararTempo(Tempo);
    EXPECT_EQ(Medido, Tempo.Intervalo);
    EXPECT_GE(Medido, 2000);
    // Nanosecond counter: microseconds rounded to the nearest (a half goes to the even one).
    EXPECT_NEAR(double(Medido), double(Tempo.Final - Tempo.Inicio) / 1000.0, 0.5);

    // Inicio has not moved since the first stop, so the new reading covers that stretch again:
    // 2000 followed by 2100 would leave 4100 in Intervalo.
    const Int64 Antes = Tempo.Intervalo;
    const Int64 Parcela = nUtil::AcumularTempo(Tempo);
    EXPECT_GE(Parcela, Medido);
    EXPECT_EQ(Tempo.Intervalo, Antes + Parcela) << "accumulates";

    const Int64 FinalAnterior = Tempo.Final;
    const QString Volta = nUtil::TempoParcial(Tempo);
    EXPECT_EQ(Volta, nUtil::FormatarTempo(Tempo.Intervalo));
    EXPECT_GE(Tempo.Inicio, FinalAnterior) << "restarted after the lap";
    EXPECT_GE(Tempo.Inicio, Tempo.Final);
}

TEST_F(TempoTest, SlowOperationLimit) {
    struct Case {
        Int64 Limite, Intervalo;
        bool Esperado;
    };
    // A negative limit switches the check off, even for the largest interval. Otherwise the
    // comparison is strict: 500 is not above 500, but 501 is.
    const Case Cases[] = {
        {-1, 0, false},    {-1, std::numeric_limits<Int64>::max(), false},
        {0, 0, false},     {0, 1, true},
        {500, 500, false}, {500, 501, true},
    };
    EXPECT_EQ(nUtil::LimiteTempo(), -1) << "off at start";
    for (const Case& C : Cases) {
        nUtil::DefinirLimiteTempo(C.Limite);
        TnTempo Tempo;
        Tempo.Intervalo = C.Intervalo;
        EXPECT_EQ(nUtil::TempoAcimaDoLimite(Tempo), C.Esperado) << C.Limite << " " << C.Intervalo;
    }
}

TEST_F(TempoTest, TimeSinceLastCallStartsAtZero) {
    // Relies on the reset in SetUp, since a mark left by an earlier call would give a reading
    // other than zero.
    EXPECT_EQ(nUtil::TempoDesdeUltimaChamada(), "00:00:00,000.000");
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_NE(nUtil::TempoDesdeUltimaChamada(), "00:00:00,000.000");
}

TEST_F(TempoTest, DialogTimeIsTakenOnce) {
    EXPECT_EQ(nUtil::RetirarTempoDialogo(), 0);
    // Two separate waits of 2 ms must add up to at least 4000 microseconds, and taking the total
    // sets it back to zero.
    for (int I = 0; I < 2; ++I) {
        nUtil::IniciarTempoDialogo();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        nUtil::PararTempoDialogo();
    }
    const Int64 Total = nUtil::RetirarTempoDialogo();
    EXPECT_GE(Total, 4000);
    EXPECT_LT(Total, 60000000);
    EXPECT_EQ(nUtil::RetirarTempoDialogo(), 0);
}

TEST_F(TempoTest, DebugStopwatchShowsFromTheSecondCall) {
    // Only the endings are scripted because the time in front varies; the full layout is matched
    // further down.
    TScriptedInteraction Script;
    Script.ExpectMessage(" : segundo");
    Script.ExpectMessage(" : quarto");
    const rtl::TInteractionGuard Guard(Script);

    nUtil::MostrarTempoDebug("primeiro");  // no mark yet: nothing shown
    nUtil::MostrarTempoDebug("segundo");
    nUtil::MostrarTempoDebug("~");  // sets the mark silently
    nUtil::MostrarTempoDebug("quarto");
    EXPECT_EQ(Script.Verify(), "");
    const auto Registros = Script.Records();
    ASSERT_EQ(Registros.size(), 2u);
    // Six plain decimals hold only while the two calls are less than 800 ms apart, because the
    // last digit is masked from there on.
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d,\\d\\d\\d\\.\\d\\d\\d : segundo$")
                    .match(Registros[0].Text)
                    .hasMatch())
        << Registros[0].Text.toStdString();
}

class LogarArquivoThreadTest : public TempoTest {
protected:
    // The base reset comes first, so that it cannot undo the folder and clock set here.
    void SetUp() override {
        TempoTest::SetUp();
        Pasta = testutil::TempPath("wog/");
        QDir().mkpath(Pasta);
        nUtil::DefinirDirTemp(Pasta);
        rtl::SetClock([] { return QDateTime(QDate(2026, 12, 21), QTime(9, 8, 7, 6)); });
    }
    void TearDown() override {
        QDir(Pasta).removeRecursively();
        TempoTest::TearDown();
    }
    // Rebuilds the expected path; Pasta already ends in a slash. Log "Log" on thread 42 of a
    // program called prog gives progLogThID42.wog.
    QString Arquivo(const QString& Log, long Thread) const {
        return Pasta + QFileInfo(rtl::ParamStr(0)).completeBaseName() + Log + "ThID" +
               QString::number(Thread) + ".wog";
    }
    QString Pasta;
};

TEST_F(LogarArquivoThreadTest, FirstLineCarriesTheDateLaterLinesTheNumberOrTime) {
    // Number 7 is padded to 0007, -1 puts the time of day in its place, and 12345 is written whole
    // although it exceeds four digits.
    nUtil::LogarArquivoThread("início", 7, "Log");
    nUtil::LogarArquivoThread("segundo", -1, "Log");
    nUtil::LogarArquivoThread("terceiro", 12345, "Log");
    nUtil::LogarArquivoThread("outro", -1, "Outro");

    const QString Tempo = "\\d\\d:\\d\\d:\\d\\d,\\d\\d\\d\\.\\d\\d[\\d#]";
    const QByteArray Bytes = testutil::ReadAll(Arquivo("Log", ::gettid()));
    // In Windows-1252 the accented letter is the single byte ED. The literal is split because the
    // hex escape would otherwise swallow the following c.
    EXPECT_TRUE(
        Bytes.contains("in\xed"
                       "cio"))
        << "Windows-1252";
    // Three lines that each end in CR LF split into four pieces, the last one empty.
    const QStringList Linhas = rtl::codepage::Decode(Bytes).split("\r\n");
    ASSERT_EQ(Linhas.size(), 4) << Bytes.toStdString();
    const QString Esperados[] = {
        "^21/12/2026 09:08:07 0007 " + Tempo + " início$",
        "^09:08:07 " + Tempo + " segundo$",
        "^12345 " + Tempo + " terceiro$",
        "^$",
    };
    for (int I = 0; I < 4; ++I)
        EXPECT_TRUE(QRegularExpression(Esperados[I]).match(Linhas[I]).hasMatch()) << Linhas[I].toStdString();

    const QString Outro = rtl::codepage::Decode(testutil::ReadAll(Arquivo("Outro", ::gettid())));
    EXPECT_TRUE(QRegularExpression("^21/12/2026 09:08:07 " + Tempo + " outro\r\n$").match(Outro).hasMatch())
        << Outro.toStdString() << " (-1 on a new file: no number)";
}

TEST_F(LogarArquivoThreadTest, MissingFolderWritesNothingAndRaisesNothing) {
    nUtil::DefinirDirTemp(Pasta + "nao/existe");
    EXPECT_NO_THROW(nUtil::LogarArquivoThread("x", 1, "Log"));
    EXPECT_FALSE(QDir(Pasta + "nao").exists());
}

TEST_F(LogarArquivoThreadTest, EachThreadWritesItsOwnFile) {
    constexpr int Threads = 8;
    constexpr int Linhas = 100;
    // Sized before the threads start, so each one writes its own element and no lock is needed.
    std::vector<long> Ids(Threads);
    std::vector<std::thread> Trabalhos;
    for (int T = 0; T < Threads; ++T) {
        Trabalhos.emplace_back([&Ids, T] {
            Ids[T] = ::gettid();
            for (int L = 0; L < Linhas; ++L)
                nUtil::LogarArquivoThread(QString("linha %1").arg(L), L, "Paralelo");
        });
    }
    // Joining first guarantees that the ids are set and the files complete before they are read.
    for (auto& T : Trabalhos)
        T.join();
    for (const long Id : Ids) {
        const QByteArray Bytes = testutil::ReadAll(Arquivo("Paralelo", Id));
        EXPECT_EQ(Bytes.count("\r\n"), Linhas) << Id;
        EXPECT_TRUE(Bytes.endsWith(QString("linha %1\r\n").arg(Linhas - 1).toLatin1())) << Id;
    }
}

}  // namespace
