#pragma once
// The application, the screen and the clipboard, as the platform's Application, Screen and
// Clipboard objects offer them:
//
//   rtl::Application().SetTitle("Lorvik");
//   {
//       const TCursorGuard Busy(crHourGlass);   // restored however the block ends
//       ...
//   }
//   const int Width = rtl::ScaleDesign(120);    // design pixels at the screen's PixelsPerInch
//
// No exception may cross the Qt event loop. Where Qt calls the platform (the controls' event
// watch, signals, timers, the shortcut filter, queued calls) the call goes through
// rtl::GuardEvent, which hands an exception to Application().HandleException; signals reach the
// platform through rtl::EventSlot. Other code that Qt calls uses Application().SafeCall.
#include <QtCore/qnamespace.h>

#include <QString>
#include <cstddef>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Cursors.h"

class QObject;

class QEventLoop;
class TCustomForm;

using TExceptionEvent = TEvent<void(TObject* Sender, Exception& E)>;

class TApplication : public TComponent {
    TARNEX_CLASS(TApplication, TComponent)
public:
    explicit TApplication(TComponent* AOwner = nullptr);
    ~TApplication() override;

    // The process's title (rtl::ApplicationTitle), shared by every TApplication.
    QString Title() const;
    void SetTitle(const QString& Value);

    // The program's main window; nullptr until set (cleared when that form goes).
    TCustomForm* MainForm() const { return FMainForm; }
    void SetMainForm(TCustomForm* Value) { FMainForm = Value; }

    // Handles the events waiting in the queue, then returns. A call made while one is running
    // (from an event handler it dispatched) returns at once.
    void ProcessMessages();

    // EAbort: nothing. Otherwise OnException when assigned, else ShowException. Exceptions that
    // are not Exception are passed as an Exception with their what() text.
    void HandleException(std::exception& E, TObject* Sender = nullptr);
    // The same for the exception being handled; only inside a catch block.
    void HandleCurrentException(TObject* Sender = nullptr);
    // Runs Fn; an exception goes to HandleCurrentException. False when Fn raised.
    bool SafeCall(const std::function<void()>& Fn);
    // An error box captioned with the title. Like the platform, a period is added when the
    // message's last character comes after "." in code order ("Falhou" and "Continuar?" get one,
    // "Pronto." and "Pare!" do not).
    void ShowException(const Exception& E);

    // Ends Run (now, or as soon as it starts); Terminated stays true.
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Clears the terminated flag so that Run may start again (tests).
    void ResetTerminated() { FTerminated = false; }
    // Runs the event loop until Terminate; 0.
    int Run();

    TExceptionEvent OnException;

private:
    TCustomForm* FMainForm = nullptr;
    bool FProcessing = false;
    bool FTerminated = false;
    QEventLoop* FRunLoop = nullptr;
};

class TScreen : public TComponent {
    TARNEX_CLASS(TScreen, TComponent)
public:
    explicit TScreen(TComponent* AOwner = nullptr);
    ~TScreen() override;

    // The cursor of the whole application: anything but crDefault is a Qt override cursor,
    // crDefault removes it.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);

    // The primary screen's size in pixels (0 without a screen).
    int Width() const;
    int Height() const;

    // The screen's logical pixels per inch (96 without a screen), or the value set. Tests and
    // the fixed-layout programs set 96; 0 goes back to the screen's.
    int PixelsPerInch() const;
    void SetPixelsPerInch(int Value);

    // The forms alive, in creation order (every form adds itself when created and leaves when
    // freed), and the data modules registered with AddDataModule.
    int FormCount() const;
    TCustomForm* Forms(int Index) const;
    int DataModuleCount() const;
    TComponent* DataModules(int Index) const;
    void AddDataModule(TComponent* DataModule);
    void RemoveDataModule(TComponent* DataModule);

private:
    TCursor FCursor = crDefault;
    bool FOverride = false;  // this screen has a Qt override cursor set
    int FPixelsPerInch = 0;
};

// Sets Screen's cursor and puts the previous one back when it goes.
class TCursorGuard {
public:
    explicit TCursorGuard(TCursor Cursor = crHourGlass);
    TCursorGuard(TScreen& Screen, TCursor Cursor);
    ~TCursorGuard();
    TCursorGuard(const TCursorGuard&) = delete;
    TCursorGuard& operator=(const TCursorGuard&) = delete;

private:
    TScreen& FScreen;
    TCursor FPrevious;
};

// The clipboard's text, through the user-interaction service.
class TClipboard {
public:
    QString AsText() const;
    void SetAsText(const QString& Value);
    bool HasText() const { return !AsText().isEmpty(); }
    void Clear() { SetAsText(QString()); }
};

namespace rtl {
TApplication& Application();
TScreen& Screen();
TClipboard& Clipboard();
// The Qt shape of a platform cursor (crDefault and unknown values: the arrow).
Qt::CursorShape CursorShapeOf(TCursor Cursor);
// Called by TCustomForm when it is created and freed.
void RegisterForm(TCustomForm* Form);
void UnregisterForm(TCustomForm* Form);
// A size in design pixels (96 per inch) at Screen().PixelsPerInch(): Value * PPI / 96, the
// division truncating toward zero.
int ScaleDesign(int Value);

// Runs an event handler that Qt called: an exception goes to Application().HandleException with
// Sender (the control, timer or menu item whose event it was), and the program goes on. False
// when Handler raised.
template <class Fn>
bool GuardEvent(TObject* Sender, Fn&& Handler) {
    try {
        std::forward<Fn>(Handler)();
        return true;
    } catch (...) {
        Application().HandleCurrentException(Sender);
        return false;
    }
}

namespace detail {
// GuardPaint's two halves, kept out of the header.
void PaintRaised(TObject* Sender, QObject* Widget, std::exception_ptr Error);
void PaintDone(QObject* Widget);
}  // namespace detail

// Runs a paint handler that Qt called for Widget (the control's widget, or the delegate of its
// items). What it raises is shown once the paint is over, never inside it (a modal message would
// be painted over and raise again on every repaint), and only once until Widget paints without
// raising: Whole is true for a paint of the whole widget; a paint of one item (Whole false) never
// counts as that, so items raising among good ones are reported once. False when Handler raised.
template <class Fn>
bool GuardPaint(TObject* Sender, QObject* Widget, Fn&& Handler, bool Whole = true) {
    try {
        std::forward<Fn>(Handler)();
    } catch (...) {
        detail::PaintRaised(Sender, Widget, std::current_exception());
        return false;
    }
    if (Whole) {
        detail::PaintDone(Widget);
    }
    return true;
}

namespace detail {
template <class Fn, class Tuple, std::size_t... I>
constexpr bool TakesFirst(std::index_sequence<I...>) {
    return std::is_invocable_v<const Fn&, std::tuple_element_t<I, Tuple>...>;
}
template <class Fn, class Tuple, std::size_t... I>
void CallWithFirst(const Fn& Handler, Tuple& Args, std::index_sequence<I...>) {
    Handler(std::get<I>(Args)...);
}
// Calls Handler with as many of the first N arguments as it takes.
template <std::size_t N, class Fn, class Tuple>
void CallTaking(const Fn& Handler, Tuple& Args) {
    if constexpr (TakesFirst<Fn, Tuple>(std::make_index_sequence<N>{})) {
        CallWithFirst(Handler, Args, std::make_index_sequence<N>{});
    } else if constexpr (N > 0) {
        CallTaking<N - 1>(Handler, Args);
    } else {
        static_assert(N > 0, "the handler takes none of the signal's leading arguments");
    }
}
}  // namespace detail

// A slot for QObject::connect that runs Handler through GuardEvent with the signal's leading
// arguments that it takes (none, some or all):
//   QObject::connect(FButton, &QPushButton::clicked, FButton, rtl::EventSlot(this, [this] { Click(); }));
template <class Fn>
auto EventSlot(TObject* Sender, Fn Handler) {
    return [Sender, Handler = std::move(Handler)](auto&&... Args) {
        GuardEvent(Sender, [&] {
            auto Packed = std::forward_as_tuple(std::forward<decltype(Args)>(Args)...);
            detail::CallTaking<sizeof...(Args)>(Handler, Packed);
        });
    };
}
}  // namespace rtl
