/*
 * Runs the program's main event loop, turns exceptions raised in event code into a handler call or
 * an error box, and wraps Qt's screen, override cursor and clipboard service for the rest of the
 * program. Handler exceptions converge on TApplication::HandleException, whether they come through
 * SafeCall, a deferred paint report or the hook that rtl::Application installs on first use. The
 * form and data module lists belong to the process rather than to one TScreen, so all screen
 * objects see the same contents. Screen queries and cursor changes also work without a
 * QGuiApplication, falling back to fixed values or to remembered state.
 */
#include "platform/widgets/Application.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <cmath>
#include <optional>

#include "platform/os/ExceptionHandler.h"
#include "platform/os/UserInteraction.h"

namespace {

constexpr int DesignPixelsPerInch = 96;

// A plain QCoreApplication, or no application object at all, fails this cast, and the cursor and
// screen code then leaves QGuiApplication alone.
bool HasGuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

QScreen* PrimaryScreen() {
    return HasGuiApplication() ? QGuiApplication::primaryScreen() : nullptr;
}

}  // namespace

// ---- TApplication ---------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TApplication) {}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() = default;

QString TApplication::Title() const {
    return rtl::ApplicationTitle();
}

void TApplication::SetTitle(const QString& Value) {
    rtl::SetApplicationTitle(Value);
}

// FProcessing blocks re-entry: a handler dispatched from here that calls ProcessMessages again
// returns at once, which keeps event dispatch from nesting deeper with each call.
void TApplication::ProcessMessages() {
    if (FProcessing) {
        return;
    }
    FProcessing = true;
    // The flag is cleared in a destructor so that an exception leaving processEvents cannot leave
    // FProcessing set, which would turn later calls into no-ops.
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } Reset{FProcessing};
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::HandleException(std::exception& E, TObject* Sender) {
    if (dynamic_cast<const EAbort*>(&E) != nullptr) {
        return;
    }
    // A platform Exception is passed on as the original object, so the handler sees its real class
    // and help context. Other std::exception types are wrapped; Wrapped is declared outside the if
    // because Platform points into it until the end of the method.
    Exception* Platform = dynamic_cast<Exception*>(&E);
    std::optional<Exception> Wrapped;
    if (Platform == nullptr) {
        Wrapped.emplace(QString::fromUtf8(E.what()));
        Platform = &*Wrapped;
    }
    try {
        if (OnException) {
            OnException(Sender != nullptr ? Sender : this, *Platform);
        } else {
            ShowException(*Platform);
        }
    } catch (const std::exception& Failure) {
        // Nothing may leave the handler: it runs under the event loop.
        rtl::LogInteraction(QStringLiteral("Exceção não mostrada (%1: %2): %3")
                                .arg(QString::fromLatin1(Platform->ClassName()), Platform->Message(),
                                     QString::fromUtf8(Failure.what())));
    } catch (...) {
        rtl::LogInteraction(QStringLiteral("Exceção não mostrada (%1: %2)")
                                .arg(QString::fromLatin1(Platform->ClassName()), Platform->Message()));
    }
}

// Rethrows the exception in flight to recover its type, so that one function serves each catch
// (...) block. Outside a catch block current_exception is null and the call does nothing; without
// that test the bare throw would terminate the program.
void TApplication::HandleCurrentException(TObject* Sender) {
    if (!std::current_exception()) {
        return;
    }
    try {
        throw;
    } catch (std::exception& E) {
        HandleException(E, Sender);
    } catch (...) {
        Exception Unknown(QStringLiteral("Exceção desconhecida"));
        HandleException(Unknown, Sender);
    }
}

bool TApplication::SafeCall(const std::function<void()>& Fn) {
    try {
        Fn();
        return true;
    } catch (...) {
        HandleCurrentException();
        return false;
    }
}

void TApplication::ShowException(const Exception& E) {
    QString Text = E.Message();
    // The empty test must come first, because back() needs at least one character.
    if (!Text.isEmpty() && Text.back() > QLatin1Char('.')) {
        Text += QLatin1Char('.');
    }
    TMessageRequest Request;
    Request.Kind = mtError;
    Request.Caption = Title();
    Request.Text = Text;
    Request.Buttons = {mbOK};
    Request.HelpContext = E.HelpContext();
    rtl::Interaction().Message(Request);
}

// The flag covers a call made before Run, and quit covers a loop already running. FRunLoop is
// non-null only while Run is inside exec.
void TApplication::Terminate() {
    FTerminated = true;
    if (FRunLoop != nullptr) {
        FRunLoop->quit();
    }
}

// Loop lives on the stack, so FRunLoop is cleared as soon as exec returns, before Loop goes. The
// terminated flag is set however the loop ended, so a second Run returns 0 at once unless
// ResetTerminated is called first.
int TApplication::Run() {
    if (FTerminated) {
        return 0;
    }
    QEventLoop Loop;
    FRunLoop = &Loop;
    const int Code = Loop.exec();
    FRunLoop = nullptr;
    FTerminated = true;
    return Code;
}

// ---- TScreen --------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TScreen) {}

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

// The screen from rtl::Screen is a static and may be destroyed after the Qt application, hence the
// test before touching the override cursor.
TScreen::~TScreen() {
    if (FOverride && HasGuiApplication()) {
        QGuiApplication::restoreOverrideCursor();
    }
}

// Keeps at most one entry of its own on Qt's override cursor stack. Going from crDefault to
// crHourGlass to crCross and back to crDefault calls set, change and restore once each; a second
// set instead of change would leave an entry behind after the restore.
void TScreen::SetCursor(TCursor Value) {
    if (Value == FCursor) {
        return;
    }
    // The value is stored even without a GUI application, so Cursor() and TCursorGuard still
    // report and restore it.
    FCursor = Value;
    if (!HasGuiApplication()) {
        FOverride = false;
        return;
    }
    if (Value == crDefault) {
        if (FOverride) {
            QGuiApplication::restoreOverrideCursor();
            FOverride = false;
        }
        return;
    }
    const QCursor Shape(rtl::CursorShapeOf(Value));
    if (FOverride) {
        QGuiApplication::changeOverrideCursor(Shape);
    } else {
        QGuiApplication::setOverrideCursor(Shape);
        FOverride = true;
    }
}

int TScreen::Width() const {
    const QScreen* const Screen = PrimaryScreen();
    return Screen != nullptr ? Screen->size().width() : 0;
}

int TScreen::Height() const {
    const QScreen* const Screen = PrimaryScreen();
    return Screen != nullptr ? Screen->size().height() : 0;
}

namespace {
// Never freed: forms may outlive the screen object at exit.
QList<TCustomForm*>& FormList() {
    static auto* List = new QList<TCustomForm*>;
    return *List;
}
// Never freed, for the same reason as the form list: modules may still unregister during exit.
QList<TComponent*>& DataModuleList() {
    static auto* List = new QList<TComponent*>;
    return *List;
}
}  // namespace

int TScreen::PixelsPerInch() const {
    if (FPixelsPerInch > 0) {
        return FPixelsPerInch;
    }
    // Rounded to the nearest integer, so a reported 119.9 counts as 120 rather than 119.
    const QScreen* const Screen = PrimaryScreen();
    return Screen != nullptr ? static_cast<int>(std::lround(Screen->logicalDotsPerInchY()))
                             : DesignPixelsPerInch;
}

void TScreen::SetPixelsPerInch(int Value) {
    // Zero means "ask the screen", and negative values are folded into it.
    FPixelsPerInch = Value > 0 ? Value : 0;
}

int TScreen::FormCount() const {
    return static_cast<int>(FormList().size());
}

TCustomForm* TScreen::Forms(int Index) const {
    if (Index < 0 || Index >= FormList().size()) {
        throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
    }
    return FormList()[Index];
}

int TScreen::DataModuleCount() const {
    return static_cast<int>(DataModuleList().size());
}

TComponent* TScreen::DataModules(int Index) const {
    if (Index < 0 || Index >= DataModuleList().size()) {
        throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
    }
    return DataModuleList()[Index];
}

// Null and repeated registrations are ignored, so one RemoveDataModule is enough to undo several
// adds.
void TScreen::AddDataModule(TComponent* DataModule) {
    if (DataModule != nullptr && !DataModuleList().contains(DataModule)) {
        DataModuleList().append(DataModule);
    }
}

void TScreen::RemoveDataModule(TComponent* DataModule) {
    DataModuleList().removeAll(DataModule);
}

// ---- TCursorGuard, TClipboard ---------------------------------------------------------------

TCursorGuard::TCursorGuard(TCursor Cursor) : TCursorGuard(rtl::Screen(), Cursor) {}

// FPrevious is read in the initialiser list, before the body changes the cursor. Nested guards
// must end in reverse order, as block scope ensures, for each to put back what it found.
TCursorGuard::TCursorGuard(TScreen& Screen, TCursor Cursor) : FScreen(Screen), FPrevious(Screen.Cursor()) {
    FScreen.SetCursor(Cursor);
}

TCursorGuard::~TCursorGuard() {
    FScreen.SetCursor(FPrevious);
}

QString TClipboard::AsText() const {
    return rtl::Interaction().ClipboardText();
}

void TClipboard::SetAsText(const QString& Value) {
    rtl::Interaction().SetClipboardText(Value);
}

// ---- Free routines --------------------------------------------------------------------------

namespace rtl {

TApplication& Application() {
    // The application handles what non-visual code passes to rtl::HandleApplicationException.
    static TApplication& Instance = []() -> TApplication& {
        static TApplication Application;
        rtl::SetApplicationExceptionHandler(
            [](std::exception& E, TObject* Sender) { Application.HandleException(E, Sender); });
        return Application;
    }();
    return Instance;
}

// Appending keeps creation order, and duplicates are not filtered here, so a form must register
// once. Unregistering an absent form has no effect.
void RegisterForm(TCustomForm* Form) {
    FormList().append(Form);
}
void UnregisterForm(TCustomForm* Form) {
    FormList().removeAll(Form);
}

TScreen& Screen() {
    static TScreen Instance;
    return Instance;
}

TClipboard& Clipboard() {
    static TClipboard Instance;
    return Instance;
}

Qt::CursorShape CursorShapeOf(TCursor Cursor) {
    switch (Cursor) {
        case crNone:
            return Qt::BlankCursor;
        case crCross:
            return Qt::CrossCursor;
        case crIBeam:
            return Qt::IBeamCursor;
        case crSizeNESW:
            return Qt::SizeBDiagCursor;
        case crSizeNS:
            return Qt::SizeVerCursor;
        case crSizeNWSE:
            return Qt::SizeFDiagCursor;
        case crSizeWE:
            return Qt::SizeHorCursor;
        case crUpArrow:
            return Qt::UpArrowCursor;
        case crHourGlass:
        case crSQLWait:
            return Qt::WaitCursor;
        case crDrag:
        case crMultiDrag:
            return Qt::DragCopyCursor;
        case crNoDrop:
        case crNo:
            return Qt::ForbiddenCursor;
        case crHSplit:
            return Qt::SplitHCursor;
        case crVSplit:
            return Qt::SplitVCursor;
        case crAppStart:
            return Qt::BusyCursor;
        case crHelp:
            return Qt::WhatsThisCursor;
        case crHandPoint:
            return Qt::PointingHandCursor;
        case crSizeAll:
            return Qt::SizeAllCursor;
        default:
            return Qt::ArrowCursor;
    }
}

// Multiplies before dividing, in 64 bits, so precision is kept and a large Value cannot overflow
// the product. At 120 pixels per inch, 5 becomes 600 / 96 = 6 and -5 becomes -6.
int ScaleDesign(int Value) {
    return static_cast<int>(static_cast<Int64>(Value) * Screen().PixelsPerInch() / DesignPixelsPerInch);
}

namespace detail {
namespace {
// Set on a widget whose last paint raised and was reported.
constexpr const char* PaintFailedProperty = "tarnexPaintRaised";
}  // namespace

// Without a widget there is nowhere to keep the reported mark and no context for a timer, so the
// error is reported on the spot. Otherwise the report waits for the event loop.
void PaintRaised(TObject* Sender, QObject* Widget, std::exception_ptr Error) {
    if (Widget == nullptr) {
        try {
            std::rethrow_exception(Error);
        } catch (...) {
            Application().HandleCurrentException(Sender);
        }
        return;
    }
    if (Widget->property(PaintFailedProperty).toBool()) {
        return;  // reported already: the same failure again on a repaint
    }
    // Marked before the timer is queued, so a repaint that fails while the report is still pending
    // does not queue another.
    Widget->setProperty(PaintFailedProperty, true);
    // Widget as the context: when the control goes (and its widget with it) the report is dropped.
    QTimer::singleShot(0, Widget, [Sender, Error] {
        try {
            std::rethrow_exception(Error);
        } catch (...) {
            Application().HandleCurrentException(Sender);
        }
    });
}

void PaintDone(QObject* Widget) {
    if (Widget != nullptr && Widget->property(PaintFailedProperty).isValid()) {
        // Assigning an invalid QVariant removes the dynamic property, so the next failing paint is
        // reported again.
        Widget->setProperty(PaintFailedProperty, QVariant());
    }
}
}  // namespace detail

}  // namespace rtl
