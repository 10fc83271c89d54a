// Application (exceptions, ProcessMessages, Run), Screen (cursor, size, pixels per inch), design
// pixels and the clipboard.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <stdexcept>

#include "platform/os/ExceptionHandler.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"

namespace {

// Gives the script's verdict as a std::string, which a failed check prints readably. An empty text
// means that the prompts came just as expected.
std::string Faults(const TScriptedInteraction& Script) {
    return Script.Verify().toStdString();
}

// Sets the application title for a test and puts the old one back.
class TTitleScope {
public:
    // The old title is saved in the initialiser, before the body overwrites it.
    explicit TTitleScope(const QString& Title) : FSaved(rtl::ApplicationTitle()) {
        rtl::SetApplicationTitle(Title);
    }
    ~TTitleScope() { rtl::SetApplicationTitle(FSaved); }

private:
    QString FSaved;
};

class THandlerLog : public TObject {
public:
    // Writes one line per exception, such as "app EConvertError: valor inválido", where the first
    // word tells whether the sender was the global application or another object.
    void Handle(TObject* Sender, Exception& E) {
        Lines << QStringLiteral("%1 %2: %3")
                     .arg(Sender == &rtl::Application() ? "app" : "other", E.ClassName(), E.Message());
    }
    QStringList Lines;
};

Qt::CursorShape OverrideShape() {
    const QCursor* const Cursor = QGuiApplication::overrideCursor();
    return Cursor != nullptr ? Cursor->shape() : Qt::CustomCursor;  // CustomCursor: none set
}

}  // namespace

TEST(ApplicationException, ShownAsAnErrorWithThePlatformPeriod) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        const char* shown;  // nullptr: nothing shown
    };
    // A period is added when the last character sorts after it. "Falhou" ends in a letter and
    // becomes "Falhou.", and "Continuar?" becomes "Continuar?." because the question mark sorts
    // later too. The exclamation mark and the closing parenthesis sort before the period, so those
    // texts stay as they are, as does the empty one.
    const Case cases[] = {
        {"plain", [] { throw Exception("Falhou"); }, "Falhou."},
        {"ends with a period", [] { throw Exception("Pronto."); }, "Pronto."},
        {"question mark sorts after the period", [] { throw Exception("Continuar?"); }, "Continuar?."},
        {"exclamation sorts before it", [] { throw Exception("Pare!"); }, "Pare!"},
        {"closing parenthesis too", [] { throw Exception("Erro (3)"); }, "Erro (3)"},
        {"accented letter", [] { throw Exception("Não foi possível gravar o relatório"); },
         "Não foi possível gravar o relatório."},
        {"empty", [] { throw Exception(""); }, ""},
        {"derived class", [] { throw EConvertError("'x' não é um número"); }, "'x' não é um número."},
        {"standard exception", [] { throw std::runtime_error("falha do sistema"); }, "falha do sistema."},
        {"not an exception at all", [] { throw 42; }, "Exceção desconhecida."},
        {"silent abort", [] { rtl::Abort(); }, nullptr},
    };
    const TTitleScope Title("Lorvik");
    for (const auto& c : cases) {
        TScriptedInteraction Script;
        // For the silent abort no message is announced, so the script would report one as
        // unexpected.
        if (c.shown != nullptr) {
            Script.ExpectMessage().OfType(mtError);
        }
        // Declared after the script, so the guard stops using it before it is destroyed.
        const rtl::TInteractionGuard Guard(Script);
        // SafeCall returns false whenever the callable threw, even for an abort that shows
        // nothing.
        EXPECT_FALSE(rtl::Application().SafeCall(c.raise)) << c.name;
        EXPECT_EQ(Faults(Script), "") << c.name;
        if (c.shown != nullptr) {
            ASSERT_EQ(Script.Records().size(), 1u) << c.name;
            EXPECT_EQ(Script.Records()[0].Text.toStdString(), c.shown) << c.name;
            EXPECT_EQ(Script.Records()[0].Caption, "Lorvik") << c.name;
            EXPECT_EQ(Script.Records()[0].Details, "mtError mbOK") << c.name;
        }
    }
    EXPECT_TRUE(rtl::Application().SafeCall([] {}));
}

TEST(ApplicationException, OnExceptionReplacesTheMessageButNotForAbort) {
    THandlerLog Handler;
    TApplication& App = rtl::Application();
    App.OnException = MakeEvent(&Handler, &THandlerLog::Handle);
    TScriptedInteraction Script;  // nothing may be shown
    {
        const rtl::TInteractionGuard Guard(Script);
        EConvertError Convert("valor inválido");
        // With no sender given, the application itself is the sender, hence "app" in the expected
        // line.
        App.HandleException(Convert);
        EAbort Silent("silencioso");
        // The abort leaves no line in the log and shows no message: it is dropped before
        // OnException is called.
        App.HandleException(Silent);
        std::logic_error Logic("lógica");
        // A standard exception reaches the handler wrapped as a plain Exception with the same
        // text.
        App.HandleException(Logic, &Handler);
    }
    // The application is global and outlives the local handler, so the event has to be cleared
    // before the test ends.
    App.OnException = nullptr;
    EXPECT_EQ(Faults(Script), "");
    EXPECT_EQ(Handler.Lines.join("|").toStdString(),
              "app EConvertError: valor inválido|other Exception: lógica");
}

// Non-visual code (timer ticks) reaches the application's handler once the application exists.
TEST(ApplicationException, NonVisualCodeReachesTheApplicationHandler) {
    THandlerLog Handler;
    TApplication& App = rtl::Application();
    App.OnException = MakeEvent(&Handler, &THandlerLog::Handle);
    EConvertError Convert("valor do timer");
    rtl::HandleApplicationException(Convert, &Handler);
    App.OnException = nullptr;
    EXPECT_EQ(Handler.Lines.join("|").toStdString(), "other EConvertError: valor do timer");
}

TEST(ApplicationException, NothingEscapesTheHandler) {
    QStringList Log;
    // The new log writes to a local list, so the previous one is kept and put back below.
    const auto PreviousLog = rtl::SetInteractionLog([&Log](const QString& Line) { Log << Line; });
    TApplication App;
    // When the handler itself throws, both errors go into one log line: the original one and the
    // handler's.
    App.OnException = [](TObject*, Exception&) { throw std::runtime_error("o tratador falhou"); };
    Exception E("original");
    EXPECT_NO_THROW(App.HandleException(E));
    // With no handler, HandleException tries to show the message, which is the second way it can
    // fail.
    App.OnException = nullptr;

    TScriptedInteraction Empty;  // showing fails: the prompt is unexpected
    {
        const rtl::TInteractionGuard Guard(Empty);
        EXPECT_NO_THROW(App.HandleException(E));
    }
    rtl::SetInteractionLog(PreviousLog);
    ASSERT_EQ(Log.size(), 2);
    EXPECT_TRUE(Log[0].contains("original")) << Log[0].toStdString();
    EXPECT_TRUE(Log[0].contains("o tratador falhou")) << Log[0].toStdString();
    EXPECT_TRUE(Log[1].contains("Pergunta inesperada")) << Log[1].toStdString();
    // The script still recorded the prompt it refused, with the period already added.
    EXPECT_TRUE(Empty.Verify().contains("original."));
}

TEST(Application, ProcessMessagesIsNotReentered) {
    TApplication App;
    QStringList Order;
    // The timers are tied to this object, so one that has not fired goes away with it and cannot
    // touch the locals it captured.
    QObject Context;
    QTimer::singleShot(0, &Context, [&] {
        Order << "first begins";
        // If this inner call handled events, "second" would land between the two lines of the
        // first timer.
        App.ProcessMessages();  // nested: returns at once
        Order << "first ends";
    });
    QTimer::singleShot(0, &Context, [&] { Order << "second"; });
    // Called twice so that the second timer gets its turn whether or not the first call already
    // reached it.
    App.ProcessMessages();
    App.ProcessMessages();
    EXPECT_EQ(Order.join("|").toStdString(), "first begins|first ends|second");
}

TEST(Application, RunEndsOnTerminate) {
    TApplication App;
    EXPECT_FALSE(App.Terminated());
    bool Ran = false;
    // A zero timer fires once the loop is running, so Terminate is called from inside Run.
    QTimer::singleShot(0, [&] {
        Ran = true;
        App.Terminate();
    });
    EXPECT_EQ(App.Run(), 0);
    EXPECT_TRUE(Ran);
    EXPECT_TRUE(App.Terminated());

    TApplication Early;
    Early.Terminate();
    int Fired = 0;
    QTimer Never;
    QObject::connect(&Never, &QTimer::timeout, [&Fired] { ++Fired; });
    // This timer would fire on each pass of a loop, so a count of 0 shows that Run returned
    // without starting one.
    Never.start(0);
    EXPECT_EQ(Early.Run(), 0);  // no loop at all
    EXPECT_EQ(Fired, 0);
}

TEST(Application, TitleIsTheProcessTitle) {
    const TTitleScope Title("antes");
    rtl::Application().SetTitle("Pemtor");
    EXPECT_EQ(rtl::ApplicationTitle(), "Pemtor");
    // A newly made TApplication reports the title set on the global one, so the title belongs to
    // the process and not to the object.
    EXPECT_EQ(TApplication().Title(), "Pemtor");
}

TEST(ScreenCursor, GuardsRestoreOnEveryExit) {
    TScreen& Screen = rtl::Screen();
    // The checks below are relative to an untouched cursor, so a cursor left behind by an earlier
    // test stops this one here.
    ASSERT_EQ(Screen.Cursor(), crDefault);
    ASSERT_EQ(OverrideShape(), Qt::CustomCursor);
    try {
        // Without an argument the guard sets the hourglass.
        const TCursorGuard Busy;
        EXPECT_EQ(Screen.Cursor(), crHourGlass);
        EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
        {
            const TCursorGuard Hand(crHandPoint);
            EXPECT_EQ(OverrideShape(), Qt::PointingHandCursor);
            // A guard for crDefault removes the override instead of setting an arrow, even with
            // two other guards active.
            const TCursorGuard Plain(crDefault);
            EXPECT_EQ(OverrideShape(), Qt::CustomCursor);
        }
        // Both inner guards have ended, in reverse order, which brings back the cursor of the
        // outer one.
        EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
        // Leaves the block by an exception, so the outer guard has to restore the cursor during
        // unwinding.
        throw Exception("falha no meio");
    } catch (const Exception&) {
    }
    EXPECT_EQ(Screen.Cursor(), crDefault);
    EXPECT_EQ(OverrideShape(), Qt::CustomCursor);  // no override left on the stack
}

TEST(ScreenCursor, PlatformCursorsMapToQtShapes) {
    struct Case {
        TCursor cursor;
        Qt::CursorShape shape;
    };
    // A number that is no known cursor, such as 1234, falls back to the arrow. crDefault maps to
    // the arrow here too, although as the screen cursor it sets no override.
    const Case cases[] = {
        {crDefault, Qt::ArrowCursor},   {crArrow, Qt::ArrowCursor},
        {crNone, Qt::BlankCursor},      {crHourGlass, Qt::WaitCursor},
        {crSQLWait, Qt::WaitCursor},    {crAppStart, Qt::BusyCursor},
        {crIBeam, Qt::IBeamCursor},     {crHandPoint, Qt::PointingHandCursor},
        {crSizeWE, Qt::SizeHorCursor},  {crSizeNS, Qt::SizeVerCursor},
        {crHSplit, Qt::SplitHCursor},   {crNo, Qt::ForbiddenCursor},
        {crSizeAll, Qt::SizeAllCursor}, {1234, Qt::ArrowCursor},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::CursorShapeOf(c.cursor), c.shape) << c.cursor;
    }
}

TEST(Screen, SizeAndPixelsPerInch) {
    TScreen Screen;
    const QSize Size = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(Screen.Width(), Size.width());
    EXPECT_EQ(Screen.Height(), Size.height());
    EXPECT_GT(Screen.Width(), 0);

    EXPECT_EQ(Screen.PixelsPerInch(), qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
    EXPECT_EQ(Screen.PixelsPerInch(), 96);  // the offscreen platform of the tests
    Screen.SetPixelsPerInch(120);
    EXPECT_EQ(Screen.PixelsPerInch(), 120);
    // Zero is no density: it drops the value set above and goes back to what the primary screen
    // reports.
    Screen.SetPixelsPerInch(0);
    EXPECT_EQ(Screen.PixelsPerInch(), qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
}

TEST(DesignPixels, ScaleByPixelsPerInchTruncating) {
    struct Case {
        int ppi, value, expected;
    };
    // The value is multiplied by the density, divided by 96 and cut toward zero: 7 at 120 is 8.75
    // and gives 8, and 3 at 72 is 2.25 and gives 2. The case at 192 has a result that fits an int
    // but a product that does not fit 32 bits.
    const Case cases[] = {
        {96, 10, 10}, {96, -7, -7},    {120, 10, 12},  // 12.5 truncates (MulDiv would give 13)
        {120, 7, 8},  {120, -10, -12},                 // toward zero
        {144, 1, 1},  {144, 10, 15},   {72, 3, 2},    {192, 1000000000, 2000000000}, {120, 0, 0},
    };
    // ScaleDesign reads the density of the global screen, so the test sets it there.
    TScreen& Screen = rtl::Screen();
    for (const auto& c : cases) {
        Screen.SetPixelsPerInch(c.ppi);
        EXPECT_EQ(rtl::ScaleDesign(c.value), c.expected) << c.ppi << " " << c.value;
    }
    Screen.SetPixelsPerInch(96);
    EXPECT_EQ(rtl::ScaleDesign(115), 115);
    // Gives the global screen its real density back for the tests that follow.
    Screen.SetPixelsPerInch(0);
}

TEST(Clipboard, GoesThroughTheInteractionService) {
    TScriptedInteraction Script;
    {
        // While the guard is active, the clipboard text lives in the script and not on the
        // desktop.
        const rtl::TInteractionGuard Guard(Script);
        rtl::Clipboard().SetAsText("no roteiro");
        EXPECT_EQ(rtl::Clipboard().AsText(), "no roteiro");
        EXPECT_TRUE(rtl::Clipboard().HasText());
    }
    EXPECT_EQ(Script.ClipboardText(), "no roteiro");

    // The desktop service now takes over, so the same calls must reach Qt's own clipboard.
    const rtl::TInteractionGuard Guard(rtl::DesktopInteraction());
    rtl::Clipboard().SetAsText("na área de transferência");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "na área de transferência");
    rtl::Clipboard().Clear();
    EXPECT_FALSE(rtl::Clipboard().HasText());
}
