// TTimer over QTimer: when it runs, what restarts it, its published properties, and exceptions
// raised by OnTimer.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Timer.h"

namespace {

// Runs the event loop until Done() or Milliseconds pass; whether Done() came true.
bool RunUntil(const std::function<bool()>& Done, int Milliseconds) {
    QEventLoop Loop;
    QTimer Guard;
    Guard.setSingleShot(true);
    QObject::connect(&Guard, &QTimer::timeout, &Loop, &QEventLoop::quit);
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, &Loop, [&] {
        if (Done()) {
            Loop.quit();
        }
    });
    Guard.start(Milliseconds);
    Poll.start(1);
    if (!Done()) {
        Loop.exec();
    }
    return Done();
}

void RunFor(int Milliseconds) {
    RunUntil([] { return false; }, Milliseconds);
}

class TTicks : public TObject {
public:
    void Tick(TObject* Sender) {
        ++Count;
        LastSender = Sender;
    }
    int Count = 0;
    TObject* LastSender = nullptr;
};

}  // namespace

TEST(Timer, PublishesEnabledIntervalAndOnTimer) {
    TTimer Timer;
    EXPECT_TRUE(Timer.Enabled());
    EXPECT_EQ(Timer.Interval(), 1000u);
    EXPECT_FALSE(Timer.Active());  // no OnTimer yet

    QStringList Names;
    for (const TPropInfo* Prop : TTimer::StaticClass()->Properties()) {
        Names << Prop->Name;
    }
    EXPECT_TRUE(Names.join(",").endsWith("Enabled,Interval,OnTimer")) << Names.join(",").toStdString();
    const TPropInfo* Interval = TTimer::StaticClass()->FindProperty("interval");
    ASSERT_NE(Interval, nullptr);
    EXPECT_TRUE(Interval->IsDefaultValue(&Timer));
    EXPECT_EQ(Interval->Default, 1000);
    const TPropInfo* Enabled = TTimer::StaticClass()->FindProperty("Enabled");
    EXPECT_TRUE(Enabled->IsDefaultValue(&Timer));
    EXPECT_EQ(TTimer::StaticClass()->FindProperty("OnTimer")->Kind, tkMethod);

    TTicks Ticks;
    Timer.SetOnTimer(MakeEvent(&Ticks, &TTicks::Tick));
    EXPECT_TRUE(Timer.Active());
    rtl::SetPropValue(&Timer, "Enabled", false);  // through the property, as a stream sets it
    EXPECT_FALSE(Timer.Active());
}

TEST(Timer, RunsOnlyWhenEnabledWithIntervalAndHandler) {
    struct Case {
        const char* name;
        bool enabled;
        Cardinal interval;
        bool handler;
        bool active;
    };
    const Case cases[] = {
        {"all set", true, 10, true, true},
        {"disabled", false, 10, true, false},
        {"interval 0", true, 0, true, false},
        {"no handler", true, 10, false, false},
    };
    for (const auto& c : cases) {
        TTicks Ticks;
        TTimer Timer;
        Timer.SetEnabled(c.enabled);
        Timer.SetInterval(c.interval);
        if (c.handler) {
            Timer.SetOnTimer(MakeEvent(&Ticks, &TTicks::Tick));
        }
        EXPECT_EQ(Timer.Active(), c.active) << c.name;
        RunFor(60);
        EXPECT_EQ(Ticks.Count > 0, c.active) << c.name;
    }
}

TEST(Timer, FiresAndStopsWhenDisabled) {
    TTicks Ticks;
    TTimer Timer;
    Timer.SetInterval(5);
    Timer.SetOnTimer(MakeEvent(&Ticks, &TTicks::Tick));
    ASSERT_TRUE(RunUntil([&] { return Ticks.Count >= 3; }, 5000));
    EXPECT_EQ(Ticks.LastSender, &Timer);

    Timer.SetEnabled(false);
    EXPECT_FALSE(Timer.Active());
    const int Count = Ticks.Count;
    RunFor(50);
    EXPECT_EQ(Ticks.Count, Count);

    Timer.SetEnabled(true);
    EXPECT_TRUE(RunUntil([&] { return Ticks.Count > Count; }, 5000));
    Timer.SetOnTimer(nullptr);  // clearing the handler stops it too
    EXPECT_FALSE(Timer.Active());
}

TEST(Timer, ChangingTheIntervalRestartsTheCount) {
    TTicks Ticks;
    TTimer Timer;
    Timer.SetInterval(100);
    Timer.SetOnTimer(MakeEvent(&Ticks, &TTicks::Tick));
    RunFor(60);
    ASSERT_EQ(Ticks.Count, 0);
    QElapsedTimer Since;
    Since.start();
    Timer.SetInterval(400);  // without a restart the first tick would come 40 ms from now
    ASSERT_TRUE(RunUntil([&] { return Ticks.Count > 0; }, 5000));
    EXPECT_GE(Since.elapsed(), 300);
}

TEST(Timer, ExceptionsOfOnTimerGoToTheApplication) {
    TScriptedInteraction Script;
    Script.ExpectMessage("falhou no timer").OfType(mtError);
    const rtl::TInteractionGuard Guard(Script);
    int Calls = 0;
    TTimer Timer;
    Timer.SetInterval(5);
    Timer.SetOnTimer([&Calls](TObject*) {
        if (++Calls == 1) {
            throw Exception("falhou no timer");
        }
    });
    EXPECT_TRUE(RunUntil([&] { return Calls >= 2; }, 5000));  // and the timer keeps going
    EXPECT_EQ(Script.Verify().toStdString(), "");
}
