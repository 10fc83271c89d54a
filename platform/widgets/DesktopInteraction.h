#pragma once
// The desktop side of the user-interaction service (platform/os/UserInteraction.h): Qt dialogs
// for every prompt, a QDialog as a modal window, the helpers with which script steps act on a
// live window, and screen capture.
//
//   rtl::SetInteraction(&rtl::DesktopInteraction());   // in the program's main
//
//   Script.ExpectModal("dlgOpcoes").Do([](TModalWindow& W) {
//       TLiveWindow Live(W);
//       Live.Type("edtNome", "Relatório");
//       Live.Click("btnOk");
//   });
#include <QImage>
#include <QMetaObject>
#include <QString>
#include <memory>

#include "platform/os/Keys.h"
#include "platform/os/UserInteraction.h"

class QDialog;
class QFileDialog;
class QMessageBox;
class QWidget;

// Shows Qt dialogs: QMessageBox (the platform's Portuguese button texts, the buttons named
// "Yes", "No", "OK", "Cancel", ... as their object names), QInputDialog, a list dialog,
// QFileDialog. Without a display (no QApplication, or the offscreen or minimal platform) every
// prompt is answered as THeadlessInteraction answers it, so nothing waits for a user who is not
// there. Prompts from other threads are shown on the GUI thread. The clipboard is the system's
// (QClipboard) whenever there is a QGuiApplication.
class TDesktopInteraction : public TUserInteraction {
public:
    enum class TDisplayMode { Auto, Always, Never };

    // Auto: dialogs when rtl::HasDisplay(); Always: dialogs whenever there is a QApplication
    // (tests of the dialogs themselves under the offscreen platform); Never: headless.
    void SetDisplayMode(TDisplayMode Mode) { FMode = Mode; }
    TDisplayMode DisplayMode() const { return FMode; }
    bool ShowsDialogs() const;

    QString ClipboardText() override;
    void SetClipboardText(const QString& Text) override;
    // Text, "text/rtf" and an image of the system's clipboard; its changes, by anybody, reach
    // rtl::NotifyClipboardChanged once a desktop service exists.
    TClipboardContent ClipboardContent() override;
    void SetClipboardContent(const TClipboardContent& Content) override;
    // The primary screen, whenever there is a QGuiApplication with one (whatever the display
    // mode); otherwise as the base.
    QSize ScreenSize() override;
    QByteArray ScreenImageJpeg(int Quality) override;

    // The dialogs as they are shown, for callers that need to adjust one and for tests.
    static std::unique_ptr<QMessageBox> CreateMessageBox(const TMessageRequest& Request,
                                                         QWidget* Parent = nullptr);
    static std::unique_ptr<QFileDialog> CreateFileDialog(const TFileRequest& Request,
                                                         QWidget* Parent = nullptr);

protected:
    TModalResult DoMessage(const TMessageRequest& Request) override;
    TModalResult DoShowModal(TModalWindow& Window) override;
    std::optional<QString> DoInput(const TInputRequest& Request) override;
    int DoChoose(const TChoiceRequest& Request) override;
    std::optional<TFileSelection> DoSelectFiles(const TFileRequest& Request) override;
    std::optional<QString> DoSelectFolder(const TFolderRequest& Request) override;

private:
    TDisplayMode FMode = TDisplayMode::Auto;
    THeadlessInteraction FHeadless;
};

// A QDialog as a modal window: its object name and window title are the window's name and
// caption; done(Accepted) is mrOk, done(Rejected) mrCancel, done(R) the modal result R.
class TModalDialog : public TModalWindow {
public:
    explicit TModalDialog(QDialog& Dialog);
    ~TModalDialog() override;
    TModalDialog(const TModalDialog&) = delete;
    TModalDialog& operator=(const TModalDialog&) = delete;

    QString ModalName() const override;
    QString ModalCaption() const override;
    TModalResult ExecModal() override;
    void BeginModal() override;
    void EndModal() override;
    TModalResult ModalResult() const override { return FResult; }
    void SetModalResult(TModalResult Value) override;
    QWidget* ModalWidget() const override;

private:
    QDialog& FDialog;
    TModalResult FResult = mrNone;
    bool FOpen = false;
    QMetaObject::Connection FFinished;
};

// What a script step does with a live modal window. Controls are found by object name among the
// window's descendants; EInteractionError when one is missing or cannot take the action.
class TLiveWindow {
public:
    // EInteractionError when the window has no widget.
    explicit TLiveWindow(TModalWindow& Window);

    QWidget& Widget() const { return *FWidget; }
    // nullptr when there is no such control.
    QWidget* FindControl(const QString& Name) const;
    // Clicks a button (QAbstractButton); a disabled or hidden one is an error.
    void Click(const QString& ButtonName);
    // Presses and releases Key on the control with the focus (else the window).
    void PressKey(Word Key, TShiftState Shift = {});
    // Gives the control the focus and types Text into it key by key ("\n" presses Enter).
    void Type(const QString& ControlName, const QString& Text);
    // Runs the event loop (timers, posted events) for Milliseconds, or until the window closes.
    void RunTimers(int Milliseconds);
    // Closes the window with Result.
    void Close(TModalResult Result = mrCancel);
    TModalResult ModalResult() const { return FWindow.ModalResult(); }
    QImage Capture() const;

private:
    QWidget& Control(const QString& Name) const;

    TModalWindow& FWindow;
    QWidget* FWidget;
};

// The service a program's start-up installs (see rtl::ChooseInteraction).
enum class TInteractionChoice {
    Keep,      // a service is installed already (a test's script, a host program's): it stays
    Desktop,   // the desktop dialogs, shown whenever there is a QApplication
    Headless,  // defaults answered and logged
};

namespace rtl {
// The process's desktop service (install it with SetInteraction).
TDesktopInteraction& DesktopInteraction();
// A QApplication on a platform that shows windows to somebody (not offscreen or minimal).
bool HasDisplay();
// Before the QApplication exists: whether the Qt platform it will use shows windows. Platform is
// QT_QPA_PLATFORM (platforms separated by ";", options after ":"): "offscreen" and "minimal" show
// nothing, "xcb" needs X11Display ($DISPLAY), "wayland" WaylandDisplay ($WAYLAND_DISPLAY), others
// (eglfs, linuxfb, vnc ...) show on their own device; none named: either display variable.
bool DisplayInEnvironment(const QString& Platform, const QString& X11Display, const QString& WaylandDisplay);
// The same on this process's environment.
bool DisplayInEnvironment();
// Before the QApplication exists: X11Display when Qt will start on xcb (named first, or none
// named and no WaylandDisplay) and that X server cannot be reached, where Qt would abort; else
// empty.
QString UnreachableDisplay(const QString& Platform, const QString& X11Display, const QString& WaylandDisplay);
// The same on this process's environment.
QString UnreachableDisplay();
// The start-up's choice: Keep when a service is Installed; else Request "desktop" (dialogs even
// on the offscreen platform: tests of a program's dialogs) gives Desktop and "headless" Headless
// (letter case ignored); any other request (none) gives Desktop exactly when there is a Display.
TInteractionChoice ChooseInteraction(const QString& Request, bool Display, bool Installed);
// The primary screen, or one window with its children, as an image (null without a screen).
QImage CaptureScreen();
QImage CaptureWindow(QWidget& Window);
}  // namespace rtl
