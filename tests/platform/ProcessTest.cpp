#include "platform/os/Process.h"

#include <gtest/gtest.h>

#include "tests/support/TestUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <ctime>
#include <thread>
#include <vector>

namespace {
std::string S(const QString& Text) {
    return Text.toStdString();
}

using testutil::TScopedEnv;

class Process : public ::testing::Test {
protected:
    void TearDown() override {
        rtl::ResetParams();
        rtl::ResetTickCount();
        rtl::ResetRandom();
        rtl::ResetSleep();
        rtl::ResetHalt();
    }
};
}

TEST_F(Process, ParamStrFollowsTheCommandLine) {
    const QStringList args = QCoreApplication::arguments();
    EXPECT_EQ(rtl::ParamStr(0), QCoreApplication::applicationFilePath());
    EXPECT_TRUE(QFileInfo(rtl::ParamStr(0)).isAbsolute());
    EXPECT_TRUE(QFileInfo(rtl::ParamStr(0)).isExecutable());
    EXPECT_EQ(rtl::ParamCount(), args.size() - 1);
    for (int i = 1; i < args.size(); ++i) {
        EXPECT_EQ(rtl::ParamStr(i), args[i]) << i;
    }

    rtl::SetParams({"/c", "arquivo com espaço.nrw", ""});
    struct Case { Integer index; QString expected; };
    const Case cases[] = {
        {1, "/c"}, {2, "arquivo com espaço.nrw"}, {3, ""}, {4, ""}, {-1, ""}, {1000, ""},
        {0, QCoreApplication::applicationFilePath()},  // the executable stays
    };
    EXPECT_EQ(rtl::ParamCount(), 3);
    for (const Case& c : cases) {
        EXPECT_EQ(S(rtl::ParamStr(c.index)), S(c.expected)) << c.index;
    }
    rtl::ResetParams();
    EXPECT_EQ(rtl::ParamCount(), args.size() - 1);
}

TEST_F(Process, FoldersFromTheEnvironment) {
    const QString exeFolder = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
    struct Case { QString home; QString expected; };
    const Case homes[] = {
        {"/opt/tarnex", "/opt/tarnex"},
        {"/opt/tarnex/", "/opt/tarnex"},  // no trailing delimiter
        {"/opt/tarnex//", "/opt/tarnex"},
        {"/", "/"},
        {"", exeFolder},  // empty counts as unset
        {QString(), exeFolder},
    };
    for (const Case& c : homes) {
        const TScopedEnv home("TARNEX_HOME", c.home);
        EXPECT_EQ(S(rtl::ProgramFolder()), S(c.expected)) << S(c.home);
    }
    const Case temps[] = {
        {"/var/tmp", "/var/tmp/"},  // with a trailing delimiter, like GetTempPath
        {"/var/tmp/", "/var/tmp/"},
        {"", "/tmp/"},
        {QString(), "/tmp/"},
    };
    for (const Case& c : temps) {
        const TScopedEnv tmp("TMPDIR", c.home);
        EXPECT_EQ(S(rtl::TempFolder()), S(c.expected)) << S(c.home);
    }
    const Case paths[] = {{"", ""}, {"/", "/"}, {"a", "a/"}, {"a/", "a/"}, {"/x/y", "/x/y/"}};
    for (const Case& c : paths) {
        EXPECT_EQ(S(rtl::IncludeTrailingPathDelimiter(c.home)), S(c.expected)) << S(c.home);
    }
}

TEST_F(Process, TickCountWrapsAt32Bits) {
    struct Case { UInt64 source; Int64 offset; Cardinal tick; UInt64 tick64; };
    const Case cases[] = {
        {1000, 0, 1000, 1000},
        {0, 0xFFFFFFFFll, 0xFFFFFFFFu, 0xFFFFFFFFull},
        {1, 0xFFFFFFFFll, 0, 0x100000000ull},              // wrapped
        {10, 0xFFFFFFFFll, 9, 0x100000009ull},
        {5000, -1000, 4000, 4000},
        {UInt64(49) * 86400000 + 1, 0, Cardinal(UInt64(49) * 86400000 + 1), UInt64(49) * 86400000 + 1},
        {UInt64(50) * 86400000, 0, Cardinal(UInt64(50) * 86400000 - 0x100000000ull), UInt64(50) * 86400000},
    };
    for (const Case& c : cases) {
        rtl::SetTickSource([&] { return c.source; });
        rtl::SetTickOffset(c.offset);
        EXPECT_EQ(rtl::GetTickCount(), c.tick) << c.source << "+" << c.offset;
        EXPECT_EQ(rtl::GetTickCount64(), c.tick64) << c.source << "+" << c.offset;
    }

    // Elapsed time taken as the platform's code takes it survives the wrap.
    UInt64 now = 0xFFFFFF00u;
    rtl::SetTickOffset(0);
    rtl::SetTickSource([&] { return now; });
    const Cardinal start = rtl::GetTickCount();
    now += 0x200;
    EXPECT_EQ(Cardinal(rtl::GetTickCount() - start), 0x200u);
    EXPECT_LT(rtl::GetTickCount(), start);

    rtl::ResetTickCount();
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    const UInt64 boot = UInt64(ts.tv_sec) * 1000 + UInt64(ts.tv_nsec) / 1000000;
    const UInt64 real = rtl::GetTickCount64();
    EXPECT_GE(real, boot);
    EXPECT_LT(real - boot, 1000u);
    EXPECT_LE(real, rtl::GetTickCount64());
}

TEST_F(Process, PerformanceCounterIsMonotonicNanoseconds) {
    Int64 frequency = 0;
    ASSERT_TRUE(rtl::QueryPerformanceFrequency(frequency));
    EXPECT_EQ(frequency, 1000000000);
    Int64 previous = 0;
    ASSERT_TRUE(rtl::QueryPerformanceCounter(previous));
    for (int i = 0; i < 1000; ++i) {
        Int64 count = 0;
        ASSERT_TRUE(rtl::QueryPerformanceCounter(count));
        ASSERT_GE(count, previous);
        previous = count;
    }
}

TEST_F(Process, RandomIsThePlatformGenerator) {
    rtl::SetRandSeed(0);
    std::vector<Integer> drawn;
    for (int i = 0; i < 10; ++i) {
        drawn.push_back(rtl::Random(100));
    }
    EXPECT_EQ(drawn, (std::vector<Integer>{0, 3, 86, 20, 27, 67, 31, 16, 37, 42}));

    rtl::SetRandSeed(12345);
    struct Case { Integer seed; double value; };
    const Case floats[] = {{1655067934, 1655067934 / 4294967296.0},
                           {1242767767, 1242767767 / 4294967296.0},
                           {342459380, 342459380 / 4294967296.0}};
    for (const Case& c : floats) {
        EXPECT_EQ(rtl::Random(), c.value);
        EXPECT_EQ(rtl::RandSeed(), c.seed);
    }

    rtl::SetRandSeed(-1);  // the seed is taken as unsigned
    EXPECT_EQ(rtl::Random(1000), 968);
    const Integer seed = rtl::RandSeed();
    EXPECT_EQ(rtl::Random(0), 0);
    EXPECT_EQ(rtl::Random(-5), 0);
    EXPECT_NE(rtl::RandSeed(), seed);  // still advanced

    for (int i = 0; i < 1000; ++i) {
        const double value = rtl::Random();
        ASSERT_GE(value, 0.0);
        ASSERT_LT(value, 1.0);
        const Integer n = rtl::Random(7);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 7);
    }
    rtl::SetRandSeed(0);
    rtl::Randomize();
    const Integer first = rtl::RandSeed();
    rtl::Randomize();
    EXPECT_NE(rtl::RandSeed(), first);
}

TEST_F(Process, RandomSourceCanBeInjected) {
    const std::vector<double> sequence = {0.0, 0.35, 0.999999, 1.5, -2.0, 0.5};
    size_t next = 0;
    rtl::SetRandomSource([&] { return sequence[next++ % sequence.size()]; });
    struct Case { Integer range; Integer expected; };
    const Case cases[] = {{10, 0}, {10, 3}, {10, 9}, {10, 9} /* 1.5 held below 1 */, {10, 0}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(rtl::Random(c.range), c.expected) << next;
    }
    EXPECT_EQ(rtl::Random(), 0.0);
    EXPECT_EQ(rtl::Random(), 0.35);
    rtl::ResetRandom();
    EXPECT_EQ(rtl::RandSeed(), 0);
    EXPECT_EQ(rtl::Random(100), 0);
    EXPECT_EQ(rtl::Random(100), 3);
}

TEST_F(Process, RandomIsSafeAcrossThreads) {
    rtl::SetRandSeed(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 10000; ++i) {
                rtl::Random(1000);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(rtl::RandSeed(), 1347873728);  // exactly 40000 steps from 0: none lost
}

TEST_F(Process, SleepCanBeReplaced) {
    std::vector<Cardinal> slept;
    rtl::SetSleepHandler([&](Cardinal Milliseconds) { slept.push_back(Milliseconds); });
    rtl::Sleep(60000);
    rtl::Sleep(0);
    EXPECT_EQ(slept, (std::vector<Cardinal>{60000, 0}));
    rtl::ResetSleep();
    Int64 before = 0;
    Int64 after = 0;
    rtl::QueryPerformanceCounter(before);
    rtl::Sleep(20);
    rtl::QueryPerformanceCounter(after);
    EXPECT_GE(after - before, 20000000);
    EXPECT_EQ(slept.size(), 2u);
}

TEST_F(Process, HaltEndsTheProgramAfterItsHandler) {
    struct TFim {
        Integer Codigo;
    };
    rtl::SetHaltHandler([](Integer ExitCode) { throw TFim{ExitCode}; });
    try {
        rtl::Halt(3);
        FAIL() << "Halt returned";
    } catch (const TFim& Fim) {
        EXPECT_EQ(Fim.Codigo, 3);
    }
    // A handler that returns does not keep the program alive; without one it ends at once.
    EXPECT_EXIT(
        {
            rtl::SetHaltHandler([](Integer) {});
            rtl::Halt(7);
        },
        ::testing::ExitedWithCode(7), "");
    rtl::ResetHalt();
    EXPECT_EXIT(rtl::Halt(0), ::testing::ExitedWithCode(0), "");
}
