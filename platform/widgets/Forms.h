#pragma once
// Forms, frames and scroll boxes.
//
// A form is a top-level window (a QWidget with Qt::Window) and a modal window of the
// user-interaction service, so ShowModal goes through rtl::Interaction() and tests drive it with a
// script:
//
//   auto* Form = rtl::CreateForm<TfrmOpcoes>(nullptr);   // OnCreate runs after the constructor
//   if (Form->ShowModal() == mrOk) ...
//
// Width and Height of a form are its client area (Qt keeps the window frame apart).
#include <QString>
#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Controls.h"

class QEventLoop;
class QScrollArea;

TARNEX_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
            poDesktopCenter, poMainFormCenter, poOwnerFormCenter)
TARNEX_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)
TARNEX_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
TARNEX_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
using TBorderIcons = TSet<TBorderIcon>;

using TCloseEvent = TEvent<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TEvent<void(TObject* Sender, bool& CanClose)>;

// Sender, modifiers, wheel steps (120 a notch, positive away from the user), the mouse in the
// control's client coordinates; Handled (false on entry) stops the default scrolling.
using TMouseWheelEvent =
    TEvent<void(TObject* Sender, TShiftState Shift, Integer WheelDelta, TPoint MousePos, bool& Handled)>;

class TScrollBox;

// The vertical scroll bar of a scroll box: Position is the pixel offset of the client area's
// top, from 0 to Range - the visible height; Increment is the step of an arrow (8 by default).
// Shown when the children reach below the visible height.
class TScrollBoxBar : public TPersistent {
    TARNEX_CLASS(TScrollBoxBar, TPersistent)
public:
    explicit TScrollBoxBar(TScrollBox* AOwner = nullptr) : FOwner(AOwner) {}
    Integer Position() const;
    // Held within 0 .. Range - visible height.
    void SetPosition(Integer Value);
    Integer Increment() const { return FIncrement; }
    void SetIncrement(Integer Value) { FIncrement = Value < 1 ? 1 : Value; }
    // The height the children take (the visible height at least).
    Integer Range() const;
    bool IsScrollBarVisible() const;

private:
    TScrollBox* FOwner;
    Integer FIncrement = 8;
};

// A container that scrolls its children when they do not fit: BorderStyle bsSingle draws a
// sunken 2-pixel border that the client area leaves out. The wheel asks OnMouseWheel first;
// unhandled, the box scrolls by itself.
class TScrollBox : public TWinControl {
    TARNEX_CLASS(TScrollBox, TWinControl)
public:
    explicit TScrollBox(TComponent* AOwner = nullptr);
    ~TScrollBox() override;
    QWidget* ClientWidget() const override;
    TRect ClientRect() const override;
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TScrollBoxBar* VertScrollBar() const { return FVertScrollBar.get(); }
    // OnMouseWheel; true when its handler took the wheel.
    virtual bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos);

    TMouseWheelEvent OnMouseWheel;

protected:
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void ControlBoundsChanged(TControl* AControl) override;
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;

private:
    friend class TScrollBoxBar;
    void UpdateRange();
    QScrollArea* FArea;
    QWidget* FClient;
    TBorderStyle FBorderStyle = bsSingle;
    std::unique_ptr<TScrollBoxBar> FVertScrollBar;
};

// A reusable group of controls placed inside a form (often in a scroll box), owned by the form.
class TFrame : public TWinControl {
    TARNEX_CLASS(TFrame, TWinControl)
public:
    explicit TFrame(TComponent* AOwner = nullptr);
};

class TCustomForm : public TWinControl, public TModalWindow {
    TARNEX_CLASS(TCustomForm, TWinControl)
public:
    explicit TCustomForm(TComponent* AOwner = nullptr);
    // OnDestroy (unless BeforeDestruction ran), then the controls and the window. What OnDestroy
    // raises goes to Application().HandleException, here and in BeforeDestruction. Handlers that
    // a derived form binds to its own methods must be run by BeforeDestruction: by the time
    // this destructor runs, the derived part is gone.
    ~TCustomForm() override;

    // Scales the form from its design PixelsPerInch to the screen's (when Scaled), then OnCreate;
    // rtl::CreateForm and rtl::CreateFormByClassName call it after the constructor.
    virtual void AfterConstruction();
    // OnDestroy, once; Release calls it before freeing the form.
    virtual void BeforeDestruction();

    QString Caption() const { return GetText(); }
    void SetCaption(const QString& Value) { SetText(Value); }
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    // Without biSystemMenu the title bar has no buttons at all (no close box); the window
    // manager may still close the window, which is Close as always.
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons Value);
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState Value);
    // The pixels per inch the form was built for (96) and whether AfterConstruction scales it
    // to Screen.PixelsPerInch (default true).
    Integer PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(Integer Value) { FPixelsPerInch = Value > 0 ? Value : 96; }
    bool Scaled() const { return FScaled; }
    void SetScaled(bool Value) { FScaled = Value; }
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool Value) { FKeyPreview = Value; }
    // With AlphaBlend the window shows at AlphaBlendValue / 255 opacity (where the desktop
    // composes windows).
    bool AlphaBlend() const { return FAlphaBlend; }
    void SetAlphaBlend(bool Value);
    Byte AlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(Byte Value);
    // With TransparentColor the form's own background in TransparentColorValue is not painted,
    // so only its controls show (a translucent window where the desktop composes windows).
    bool TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(bool Value);
    TColor TransparentColorValue() const { return FTransparentColorValue; }
    void SetTransparentColorValue(TColor Value);

    // Shows the form (OnShow first), placed by Position, and focuses its ActiveControl (else
    // the first tab stop).
    void SetVisible(bool Value) override;
    // Hides (OnHide), frees (Release), minimises or keeps the form as OnClose decides (caHide by
    // default), when OnCloseQuery allows. In a modal form: ModalResult mrCancel.
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the event being handled is over (nothing more runs on it now).
    void Release();
    // Runs the form modally through the user-interaction service; its ModalResult.
    // EInvalidControlOperation when the form is already showing. A dialog may answer without
    // showing.
    virtual TModalResult ShowModal();
    bool Modal() const { return FModal; }
    // The form's client image on the current printer as a one-page job, at its top left corner,
    // scaled by the printer's pixels per inch over the screen's. What the printer raises
    // (no printer, already printing) reaches the caller; a job begun is aborted then.
    void Print();

    // The control with the focus when the form is active (kept while another window is active).
    TWinControl* ActiveControl() const { return FActiveControl; }
    // Focuses Control when the form is showing; records it otherwise.
    void SetActiveControl(TWinControl* Control);
    TWinControl* FocusedControl() const { return FFocusedControl; }
    // Moves the focus to Control (a control of this form): OnExit of the controls left, OnEnter of
    // the controls entered, outermost first; then the Qt focus.
    void FocusControl(TWinControl* Control);
    // The focus arrived at Control: OnExit and OnEnter as above, without touching Qt's focus.
    // An exit handler that keeps the focus (SetFocus on the control being left) puts it back
    // there with nothing entered or exited; a handler that moves the focus elsewhere ends this
    // change.
    void SetFocusedControl(TWinControl* Control);
    // A control inside the form is going: the form forgets it.
    void ForgetControl(TControl* Control);
    // Tab and Shift+Tab move through the tab stops; other keys go to the controls (default and
    // cancel buttons).
    bool DialogKey(Word Key, TShiftState Shift) override;

    // TModalWindow
    QString ModalName() const override { return Name(); }
    QString ModalCaption() const override { return Caption(); }
    TModalResult ExecModal() override;
    void BeginModal() override;
    void EndModal() override;
    TModalResult ModalResult() const override { return FModalResult; }
    // In a modal form a value other than mrNone closes it (OnCloseQuery and OnClose may refuse).
    void SetModalResult(TModalResult Value) override;
    QWidget* ModalWidget() const override { return Widget(); }
    // While deferred (nested), a ModalResult set does not close the modal form yet; the last
    // ResumeModalClose closes it when a result is still set. Buttons defer around their click.
    void DeferModalClose() { ++FModalCloseDeferred; }
    void ResumeModalClose();

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    // The wheel moves that reach the form's window (none of its controls took them), in client
    // coordinates; a handled move goes no further.
    TMouseWheelEvent OnMouseWheel;

    // OnMouseWheel; true when its handler took the move.
    virtual bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos);

protected:
    void SetWidgetText(const QString& Value) override;
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    virtual void Activate();
    virtual void Deactivate();

private:
    void DoDestroy();
    void ApplyPosition();
    void ApplyWindowFlags();
    void ApplyTransparency();
    void CloseModal();

    bool FAlphaBlend = false;
    Byte FAlphaBlendValue = 255;
    bool FTransparentColor = false;
    TColor FTransparentColorValue = clBlack;
    TPosition FPosition = poDefaultPosOnly;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TWindowState FWindowState = wsNormal;
    bool FKeyPreview = false;
    Integer FPixelsPerInch = 96;
    bool FScaled = true;
    bool FModal = false;
    bool FCreated = false;
    bool FDestroyed = false;
    TModalResult FModalResult = mrNone;
    int FModalCloseDeferred = 0;
    QEventLoop* FModalLoop = nullptr;
    bool* FGoneFlag = nullptr;  // set when the form is freed during ExecModal
    TWinControl* FActiveControl = nullptr;
    TWinControl* FFocusedControl = nullptr;
    // The control SetFocusedControl was last asked for (compared only: a handler moved the focus).
    const TWinControl* FFocusRequest = nullptr;
    // The control whose exit handlers are running, while they run.
    TWinControl* FLeaving = nullptr;
};

class TForm : public TCustomForm {
    TARNEX_CLASS(TForm, TCustomForm)
public:
    explicit TForm(TComponent* AOwner = nullptr);
};

namespace rtl {
// A new form of class T with OnCreate run.
template <class T>
T* CreateForm(TComponent* Owner) {
    T* Form = new T(Owner);
    Form->AfterConstruction();
    return Form;
}
// A form of a registered class, named "frm" + the class name without its leading "T", with
// OnCreate run. EClassNotFound for an unknown class, EInvalidCast for a class that is no form.
TCustomForm* CreateFormByClassName(const QString& ClassName, TComponent* Owner);
}  // namespace rtl
