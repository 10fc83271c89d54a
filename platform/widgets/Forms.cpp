/*
 * Puts scroll boxes, frames and forms on top of Qt widgets. Qt events arrive in WidgetEvent, which
 * turns them into overridable methods and On... events and hands the rest to the inherited class.
 * For a form, flags keep OnCreate and OnDestroy to a single run each. A modal run shares FModal,
 * FModalResult and FModalLoop between ExecModal, SetModalResult and CloseModal: setting a result
 * asks to close, and CloseModal can refuse by putting mrNone back. Focus changes go through
 * SetFocusedControl, which sends exits before enters.
 */
#include "platform/widgets/Forms.h"

#include <QCloseEvent>
#include <QEvent>
#include <QEventLoop>
#include <QImage>
#include <QMetaObject>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>

#include "platform/classes/Object.h"
#include "platform/printing/Printers.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Canvas.h"

// --- TScrollBox ---------------------------------------------------------------------------------------

namespace {
constexpr Integer ScrollBorder = 2;  // the platform's sunken edge

// Hands a wheel event at P to AAsk (shift, steps, point), guarded; a taken one is accepted.
template <class F>
bool TomarRoda(TObject* AControl, QWheelEvent* W, const QPoint& P, F&& AAsk) {
    const TShiftState Shift = rtl::ShiftStateFromQt(W->modifiers(), W->buttons());
    bool Handled = false;
    // Handled stays false if AAsk raises, so the event is then treated as not taken. One notch of
    // a common wheel is an angleDelta of 120; a purely sideways turn gives 0 here.
    rtl::GuardEvent(AControl, [&] { Handled = AAsk(Shift, W->angleDelta().y(), TPoint{P.x(), P.y()}); });
    if (Handled) {
        W->accept();
    }
    return Handled;
}
}  // namespace

TARNEX_IMPLEMENT_CLASS(TScrollBox) {
    P.Enum("BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle).Default(bsSingle);
    P.Event("OnMouseWheel", &TScrollBox::OnMouseWheel);
}

TARNEX_IMPLEMENT_CLASS(TScrollBoxBar) {
    P.Integer("Increment", &TScrollBoxBar::Increment, &TScrollBoxBar::SetIncrement).Default(8);
}

// The taller of the content and the visible height, so taking the visible height off it never
// gives a negative number; 0 without an owner.
Integer TScrollBoxBar::Range() const {
    if (FOwner == nullptr) {
        return 0;
    }
    return std::max<Integer>(FOwner->FClient->height(), FOwner->ClientRect().Height());
}

bool TScrollBoxBar::IsScrollBarVisible() const {
    return FOwner != nullptr && Range() > FOwner->ClientRect().Height();
}

Integer TScrollBoxBar::Position() const {
    return FOwner != nullptr ? FOwner->FArea->verticalScrollBar()->value() : 0;
}

void TScrollBoxBar::SetPosition(Integer Value) {
    if (FOwner == nullptr) {
        return;
    }
    // Qt sets the bar's range when the area lays out, which a hidden box has not done yet.
    QScrollBar* Bar = FOwner->FArea->verticalScrollBar();
    // The range comes first because setValue clamps to the range the bar has at that moment.
    // Content 500 high in a bsSingle box 200 high leaves 196 visible: the maximum is 304, and a
    // Value of 400 ends at 304.
    Bar->setRange(0, Range() - FOwner->ClientRect().Height());
    Bar->setValue(std::clamp<Integer>(Value, 0, Bar->maximum()));
}

TScrollBox::TScrollBox(TComponent* AOwner) : TWinControl(AOwner) {
    FArea = new QScrollArea;
    FClient = new QWidget;
    FArea->setWidget(FClient);
    // UpdateRange alone sizes FClient; a resizable widget would be stretched by the area instead.
    FArea->setWidgetResizable(false);
    FArea->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    FVertScrollBar = std::make_unique<TScrollBoxBar>(this);
    SetWidget(FArea);
    // The wheel reaches the area through its viewport.
    WatchWidget(FArea->viewport());
    SetBounds(0, 0, 185, 41);
}

TScrollBox::~TScrollBox() {
    DetachWidget();
}

// False without a handler, or when the handler leaves Handled alone; WidgetEvent then passes the
// wheel on.
bool TScrollBox::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) {
    bool Handled = false;
    if (OnMouseWheel) {
        OnMouseWheel(this, Shift, WheelDelta, MousePos, Handled);
    }
    return Handled;
}

bool TScrollBox::WidgetEvent(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::Wheel && Watched == FArea->viewport()) {
        auto* W = static_cast<QWheelEvent*>(Event);
        // The event's position is relative to the viewport; handlers get it relative to the whole
        // area, frame included.
        const QPoint P = FArea->viewport()->mapTo(FArea, W->position().toPoint());
        if (TomarRoda(this, W, P, [this](TShiftState S, Integer D, const TPoint& M) { return DoMouseWheel(S, D, M); })) {
            return true;
        }
    }
    return inherited::WidgetEvent(Watched, Event);
}

QWidget* TScrollBox::ClientWidget() const {
    return FClient;
}

TRect TScrollBox::ClientRect() const {
    // With bsSingle both edges come off each dimension: 185 by 41 gives 181 by 37. The clamp to 0
    // covers a box smaller than its own border.
    const Integer B = FBorderStyle == bsSingle ? ScrollBorder : 0;
    return TRect(0, 0, std::max(0, Width() - 2 * B), std::max(0, Height() - 2 * B));
}

void TScrollBox::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle) {
        return;
    }
    FBorderStyle = Value;
    FArea->setFrameStyle(Value == bsSingle ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
    // The client rectangle has just grown or shrunk by the border, so children must be aligned
    // again.
    Realign();
}

void TScrollBox::AlignControls(TControl* AControl, TRect& Rect) {
    // The children are placed first, since UpdateRange reads their bounds.
    inherited::AlignControls(AControl, Rect);
    UpdateRange();
}

void TScrollBox::ControlBoundsChanged(TControl*) {
    UpdateRange();
}

// Sizes FClient to the reach of the visible children, but never below the client area. With a
// client area of 181 by 37, an alNone child at Left 150, Top 100, sized 80 by 25, makes it 230 by
// 125. An alTop child counts only toward the height, an alLeft one only toward the width, and an
// alClient one toward neither.
void TScrollBox::UpdateRange() {
    const TRect Client = ClientRect();
    Integer W = Client.Width();
    Integer H = Client.Height();
    // Children stacked at the top or bottom reach down the range, those at the sides across it.
    for (int I = 0; I < ControlCount(); ++I) {
        const TControl* C = Controls(I);
        if (!C->Visible()) {
            continue;
        }
        if (C->Align() == alNone || C->Align() == alLeft || C->Align() == alRight) {
            W = std::max(W, C->Left() + C->Width());
        }
        if (C->Align() == alNone || C->Align() == alTop || C->Align() == alBottom) {
            H = std::max(H, C->Top() + C->Height());
        }
    }
    FClient->resize(W, H);
}

// --- TFrame -------------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TFrame) {}

TFrame::TFrame(TComponent* AOwner) : TWinControl(AOwner) {
    SetWidget(new QWidget);
    SetBounds(0, 0, 320, 240);
}

// --- TCustomForm --------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TCustomForm) {
    P.String("Caption", &TCustomForm::Caption, &TCustomForm::SetCaption);
    P.Enum("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable);
    P.Set("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
        .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
    P.Boolean("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false);
    P.Integer("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch);
    P.Enum("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDefaultPosOnly);
    P.Boolean("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled).Default(true);
    P.Enum("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState).Default(wsNormal);
    P.Component("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
    P.Event("OnActivate", &TCustomForm::OnActivate);
    P.Event("OnClose", &TCustomForm::OnClose);
    P.Event("OnCloseQuery", &TCustomForm::OnCloseQuery);
    P.Event("OnCreate", &TCustomForm::OnCreate);
    P.Event("OnDeactivate", &TCustomForm::OnDeactivate);
    P.Event("OnDestroy", &TCustomForm::OnDestroy);
    P.Event("OnHide", &TCustomForm::OnHide);
    P.Event("OnMouseWheel", &TCustomForm::OnMouseWheel);
    P.Event("OnShow", &TCustomForm::OnShow);
}

// The qualified TControl::SetVisible call only sets the flag; the form's own SetVisible would run
// DoHide when turning a visible form off.
TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    SetWidget(new QWidget(nullptr, Qt::Window));
    // A form is hidden until shown.
    TControl::SetVisible(false);
    SetBounds(0, 0, 320, 240);
    rtl::RegisterForm(this);
}

// The form leaves the registry and the main form slot before its widget goes. If ExecModal is
// still on the stack, its loop is told to quit and its flag is set, so that it returns without
// touching the deleted form. OnDestroy comes last and only if BeforeDestruction has not run it; by
// then the widget is detached, so a handler that needs the window depends on BeforeDestruction
// being called first, as Release does.
TCustomForm::~TCustomForm() {
    rtl::UnregisterForm(this);
    if (rtl::Application().MainForm() == this) {
        rtl::Application().SetMainForm(nullptr);
    }
    DetachWidget();
    if (FModalLoop != nullptr) {
        FModalLoop->quit();
    }
    if (FGoneFlag != nullptr) {
        *FGoneFlag = true;
    }
    DoDestroy();
}

void TCustomForm::AfterConstruction() {
    if (FCreated) {
        return;
    }
    FCreated = true;
    // Scaling precedes OnCreate, so the handler works with the final sizes. A form designed at 96
    // pixels per inch on a 120 screen is scaled by 120/96, a factor of 1.25; FPixelsPerInch then
    // holds 120.
    const int ScreenPixels = rtl::Screen().PixelsPerInch();
    if (FScaled && ScreenPixels != FPixelsPerInch) {
        ScaleBy(ScreenPixels, FPixelsPerInch);
        FPixelsPerInch = ScreenPixels;
    }
    OnCreate(this);
}

void TCustomForm::BeforeDestruction() {
    DoDestroy();
}

void TCustomForm::DoDestroy() {
    if (!FDestroyed) {
        // Set before the handler runs, so a handler that leads back here does not start OnDestroy
        // again.
        FDestroyed = true;
        // Destructors run it: what it raises is shown, and the form goes all the same.
        rtl::GuardEvent(this, [this] { OnDestroy(this); });
    }
}

void TCustomForm::SetWidgetText(const QString& Value) {
    if (QWidget* W = Widget()) {
        W->setWindowTitle(Value);
    }
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
    if (Value == FBorderStyle) {
        return;
    }
    FBorderStyle = Value;
    ApplyWindowFlags();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
    if (Value == FBorderIcons) {
        return;
    }
    FBorderIcons = Value;
    ApplyWindowFlags();
}

void TCustomForm::ApplyWindowFlags() {
    QWidget* W = Widget();
    // A form whose widget sits inside another is left alone: setting a window type on it would
    // turn it back into a separate window.
    if (W == nullptr || !W->isWindow()) {
        return;
    }
    Qt::WindowFlags Flags = Qt::Window;
    switch (FBorderStyle) {
        case bsNone:
            Flags |= Qt::FramelessWindowHint;
            break;
        case bsDialog:
            Flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
            break;
        case bsToolWindow:
        case bsSizeToolWin:
            Flags = Qt::Tool;
            break;
        default:
            break;
    }
    if (!FBorderIcons.Contains(biSystemMenu) && FBorderStyle != bsNone) {
        // Keeps the window type chosen above and drops the other hints, so a bsDialog form without
        // biSystemMenu loses its close button too. bsNone stays out because the title hint would
        // give it a caption.
        Flags = (Flags & Qt::WindowType_Mask) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    }
    // setWindowFlags hides the widget, so one that was showing has to be shown again.
    const bool WasVisible = W->isVisible();
    W->setWindowFlags(Flags);
    if (WasVisible) {
        W->show();
    }
}

void TCustomForm::SetAlphaBlend(bool Value) {
    FAlphaBlend = Value;
    ApplyTransparency();
}

void TCustomForm::SetAlphaBlendValue(Byte Value) {
    FAlphaBlendValue = Value;
    ApplyTransparency();
}

void TCustomForm::SetTransparentColor(bool Value) {
    FTransparentColor = Value;
    ApplyTransparency();
}

void TCustomForm::SetTransparentColorValue(TColor Value) {
    FTransparentColorValue = Value;
    ApplyTransparency();
}

void TCustomForm::ApplyTransparency() {
    QWidget* W = Widget();
    if (W == nullptr) {
        return;
    }
    // The value runs from 0 to 255: 51 gives an opacity of 0.2. The background becomes see-through
    // only when the transparent colour equals the form's own Color().
    W->setWindowOpacity(FAlphaBlend ? FAlphaBlendValue / 255.0 : 1.0);
    const bool Clear = FTransparentColor && FTransparentColorValue == Color();
    W->setAttribute(Qt::WA_TranslucentBackground, Clear);
    W->setAutoFillBackground(!Clear);
}

void TCustomForm::SetWindowState(TWindowState Value) {
    FWindowState = Value;
    QWidget* W = Widget();
    // On a hidden form the state is only stored; SetVisible applies it at the next show.
    if (W == nullptr || !Visible()) {
        return;
    }
    switch (Value) {
        case wsMinimized:
            W->showMinimized();
            break;
        case wsMaximized:
            W->showMaximized();
            break;
        default:
            W->showNormal();
            break;
    }
}

// Moves the form for the centring positions and leaves its bounds alone for the others. Centring
// on a form at Left 100 with Width 800, a form 320 wide goes to 100 + (800 - 320) / 2 = 340.
void TCustomForm::ApplyPosition() {
    const TCustomForm* Center = nullptr;
    switch (FPosition) {
        case poOwnerFormCenter:
            Center = dynamic_cast<const TCustomForm*>(Owner());
            break;
        case poMainFormCenter:
            Center = rtl::Application().MainForm();
            break;
        case poScreenCenter:
        case poDesktopCenter:
            break;
        default:
            return;
    }
    // Centring the main form on itself would not move it, so the screen is used instead. An owner
    // that is not a form, or the lack of a main form, also ends at the screen.
    if (Center == this) {
        Center = nullptr;
    }
    if (Center != nullptr) {
        SetBounds(Center->Left() + (Center->Width() - Width()) / 2,
                  Center->Top() + (Center->Height() - Height()) / 2, Width(), Height());
    } else {
        const TScreen& S = rtl::Screen();
        SetBounds((S.Width() - Width()) / 2, (S.Height() - Height()) / 2, Width(), Height());
    }
}

void TCustomForm::SetVisible(bool Value) {
    if (Value == Visible()) {
        return;
    }
    QWidget* W = Widget();
    if (!Value) {
        // OnHide runs while Visible() still answers true; an exception from it leaves the form
        // shown.
        DoHide();
        TControl::SetVisible(false);
        if (W != nullptr) {
            W->hide();
        }
        return;
    }
    // An embedded form only changes its flag: no positioning, no OnShow and no first focus.
    if (W == nullptr || !W->isWindow()) {
        TControl::SetVisible(true);
        return;
    }
    // OnShow runs after positioning but before the window appears and before Visible() is true. A
    // handler can therefore still move the form, and a control it passes to SetActiveControl is
    // stored and picked up below.
    ApplyPosition();
    DoShow();
    TControl::SetVisible(true);
    switch (FWindowState) {
        case wsMinimized:
            W->showMinimized();
            break;
        case wsMaximized:
            W->showMaximized();
            break;
        default:
            W->show();
            break;
    }
    W->activateWindow();
    // This must follow the show, since FocusControl moves the focus only on a visible form. A
    // stored control that cannot take the focus gives way to the one FindNextControl finds.
    TWinControl* First = FActiveControl;
    if (First == nullptr || !First->CanFocus()) {
        First = FindNextControl(nullptr, true, true);
    }
    if (First != nullptr) {
        FocusControl(First);
    }
}

void TCustomForm::DoShow() {
    OnShow(this);
}

void TCustomForm::DoHide() {
    OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& Action) {
    OnClose(this, Action);
}

void TCustomForm::Activate() {
    OnActivate(this);
}

void TCustomForm::Deactivate() {
    OnDeactivate(this);
}

bool TCustomForm::CloseQuery() {
    // Starts true, so closing goes ahead unless a handler objects.
    bool CanClose = true;
    OnCloseQuery(this, CanClose);
    return CanClose;
}

void TCustomForm::Close() {
    // A modal form is not closed here. It gets a cancel result, and CloseModal does the asking;
    // calling CloseQuery here as well would put the question twice. A result that is already set
    // is kept.
    if (FModal) {
        if (FModalResult == mrNone) {
            SetModalResult(mrCancel);
        }
        return;
    }
    if (!CloseQuery()) {
        return;
    }
    // OnClose may change the action; an action without a case below, such as caNone, leaves the
    // form open.
    TCloseAction Action = caHide;
    DoClose(Action);
    switch (Action) {
        case caHide:
            SetVisible(false);
            break;
        case caMinimize:
            SetWindowState(wsMinimized);
            break;
        case caFree:
            Release();
            break;
        default:
            break;
    }
}

void TCustomForm::Release() {
    if (QWidget* W = Widget()) {
        // Queued on the window: a form freed before the call comes drops it with its widget.
        QMetaObject::invokeMethod(
            W,
            [this] {
                // OnDestroy runs here while the form is still whole; the destructor then finds
                // FDestroyed set and does not repeat it. The guard keeps an exception from
                // skipping the delete.
                rtl::GuardEvent(this, [this] { BeforeDestruction(); });
                delete this;
            },
            Qt::QueuedConnection);
    }
}

TModalResult TCustomForm::ShowModal() {
    // Refused before anything changes: a modal run shows the window itself through BeginModal, and
    // for a visible one SetVisible would return at once, without OnShow.
    if (FModal || Visible()) {
        throw EInvalidControlOperation(QStringLiteral("Não é possível tornar modal uma janela visível"));
    }
    return rtl::Interaction().ShowModal(*this);
}

void TCustomForm::Print() {
    QWidget* W = Widget();
    const QImage Image = W->grab(W->rect()).toImage();
    TPrinter& P = rtl::Printer();
    P.BeginDoc();
    try {
        // Pixels become printer dots so that the print keeps the form's size in inches: 320 pixels
        // at 96 per inch on a 600 dpi printer make 320 * 600 / 96 = 2000 dots. The product is
        // formed in Int64 so it cannot overflow Integer, and the minimum of 1 prevents a division
        // by zero.
        const Integer ScreenPpi = std::max(rtl::Screen().PixelsPerInch(), 1);
        const Integer Width = static_cast<Integer>(static_cast<Int64>(Image.width()) * P.DeviceCaps(LOGPIXELSX) / ScreenPpi);
        const Integer Height =
            static_cast<Integer>(static_cast<Int64>(Image.height()) * P.DeviceCaps(LOGPIXELSY) / ScreenPpi);
        P.Canvas()->DrawImage(TRect(0, 0, Width, Height), Image, Image.rect());
        P.EndDoc();
    } catch (...) {
        // The error may come after the document has ended, so Abort is called only while one is
        // still printing. The exception goes on to the caller either way.
        if (P.Printing()) {
            P.Abort();
        }
        throw;
    }
}

// Runs the form modally and returns its result. Each pass waits until SetModalResult quits the
// loop, then lets CloseModal accept or refuse; a refusal sets mrNone again and the next pass waits
// once more. Loop and Gone live on this stack frame, so the form's pointers to them are cleared
// before a normal return.
TModalResult TCustomForm::ExecModal() {
    BeginModal();
    QEventLoop Loop;
    bool Gone = false;
    FModalLoop = &Loop;
    FGoneFlag = &Gone;
    // As the platform's loop: a result set by a handler is checked once the event is over.
    for (;;) {
        // With a result already set there is nothing to wait for, and exec would block until
        // another quit came.
        if (FModalResult == mrNone) {
            Loop.exec();
        }
        // The destructor set this flag through FGoneFlag. No member may be read from here on, so
        // this test stays ahead of the others.
        if (Gone) {
            return mrCancel;
        }
        // The modal run was ended elsewhere, so there is nothing left to ask; a missing result
        // becomes mrCancel below.
        if (!FModal) {
            break;
        }
        if (FModalResult != mrNone) {
            CloseModal();
            if (FModalResult != mrNone) {
                break;
            }
        }
    }
    FModalLoop = nullptr;
    FGoneFlag = nullptr;
    // Kept in a local because EndModal runs OnHide, whose handlers could change FModalResult; the
    // value is written back afterwards.
    const TModalResult Result = FModalResult == mrNone ? mrCancel : FModalResult;
    EndModal();
    FModalResult = Result;
    return Result;
}

void TCustomForm::BeginModal() {
    // The old result is cleared before the form is shown, or it would end the new run at once.
    // Modality is set before the show because Qt ignores a change on a visible window.
    FModalResult = mrNone;
    FModal = true;
    if (QWidget* W = Widget()) {
        W->setWindowModality(Qt::ApplicationModal);
    }
    SetVisible(true);
}

void TCustomForm::EndModal() {
    // The window is hidden before its modality is reset, for Qt's rule that a visible window does
    // not take the change. If the form is already hidden, SetVisible returns early and OnHide is
    // not repeated.
    FModal = false;
    SetVisible(false);
    if (QWidget* W = Widget()) {
        W->setWindowModality(Qt::NonModal);
    }
}

// Outside a modal run, or for mrNone, the value is only stored. With a loop running, quitting it
// makes ExecModal do the closing once the current event is over. Without one the form closes here,
// unless FModalCloseDeferred is above 0; then the result waits for ResumeModalClose.
void TCustomForm::SetModalResult(TModalResult Value) {
    FModalResult = Value;
    if (!FModal || Value == mrNone) {
        return;
    }
    if (FModalLoop != nullptr) {
        FModalLoop->quit();
    } else if (FModalCloseDeferred == 0) {
        CloseModal();
    }
}

void TCustomForm::ResumeModalClose() {
    // Takes back one deferral. With the counter at 2, the first call only lowers it to 1; the
    // second reaches 0 and closes the form if a result is waiting. A call at 0 does nothing, so
    // the counter cannot go negative.
    if (FModalCloseDeferred > 0 && --FModalCloseDeferred == 0 && FModal && FModalLoop == nullptr &&
        FModalResult != mrNone) {
        CloseModal();
    }
}

void TCustomForm::CloseModal() {
    // Starting from caNone makes a refusal by CloseQuery and a caNone chosen in OnClose end alike:
    // the result is wiped and the form stays open. With other actions the result stands. caFree
    // only queues the deletion, so ExecModal can still finish with the form.
    TCloseAction Action = caNone;
    if (CloseQuery()) {
        Action = caHide;
        DoClose(Action);
    }
    if (Action == caNone) {
        FModalResult = mrNone;
    } else if (Action == caFree) {
        Release();
    }
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
    // Only a control inside this form is accepted, not the form itself; null passes and clears the
    // choice.
    if (Control != nullptr && (rtl::GetParentForm(Control) != this || Control == this)) {
        throw EInvalidControlOperation(QStringLiteral("Controle inválido para este formulário"));
    }
    if (Control != nullptr && Visible()) {
        Control->SetFocus();
    } else {
        FActiveControl = Control;
    }
}

void TCustomForm::FocusControl(TWinControl* Control) {
    // A hidden form just remembers the control, and SetVisible focuses it later.
    if (Visible()) {
        SetFocusedControl(Control);
    } else {
        FActiveControl = Control;
    }
    // An exit or enter handler may have sent the focus elsewhere. Qt's focus is moved only if
    // Control still holds it; otherwise the handler's choice would be undone.
    if (Control != nullptr && FFocusedControl == Control) {
        if (QWidget* W = Control->Widget()) {
            W->setFocus(Qt::OtherFocusReason);
        }
    }
}

// Moves the focus record from the old control to the new one. DoExit goes from the old control
// outward, then DoEnter from the outermost container inward, skipping containers that hold both.
// From Edit1 in PanelA to Edit2 in PanelB: Edit1 and PanelA exit, PanelB and Edit2 enter. Handlers
// may call back in here; FFocusRequest holds the newest target, and an outer call that finds
// another one there stops.
void TCustomForm::SetFocusedControl(TWinControl* Control) {
    FFocusRequest = Control;
    if (Control == FFocusedControl) {
        FActiveControl = Control;
        return;
    }
    if (Control != nullptr && Control == FLeaving) {
        // An exit handler keeps the focus: back to the control being left, nothing entered.
        FFocusedControl = Control;
        FActiveControl = Control;
        return;
    }
    TWinControl* Old = FFocusedControl;
    FFocusedControl = Control;
    FActiveControl = Control;
    {
        // Puts the previous FLeaving back on each way out, including the early return and an
        // exception, so nested calls unwind in order.
        struct TLeaving {
            TWinControl*& Field;
            TWinControl* Outer;
            ~TLeaving() { Field = Outer; }
        } Leaving{FLeaving, FLeaving};
        FLeaving = Old;
        for (TWinControl* C = Old; C != nullptr && C != this && !C->ContainsControl(Control);
             C = C->Parent()) {
            C->DoExit();
            if (FFocusRequest != Control) {
                return;  // a handler moved the focus on, or kept it
            }
        }
    }
    std::vector<TWinControl*> Entered;
    for (TWinControl* C = Control; C != nullptr && C != this && (Old == nullptr || !C->ContainsControl(Old));
         C = C->Parent()) {
        // Collected from the inside out and run in reverse, because a container is entered before
        // the control in it.
        Entered.push_back(C);
    }
    for (auto It = Entered.rbegin(); It != Entered.rend(); ++It) {
        (*It)->DoEnter();
        if (FFocusRequest != Control) {
            return;
        }
    }
}

// Drops the references to Control and to whatever it contains, so that the focus code does not
// follow a pointer to a control that has gone. What is not a TWinControl cannot be in these
// fields.
void TCustomForm::ForgetControl(TControl* Control) {
    const auto* W = dynamic_cast<const TWinControl*>(Control);
    if (W == nullptr) {
        return;
    }
    if (FActiveControl != nullptr && W->ContainsControl(FActiveControl)) {
        FActiveControl = nullptr;
    }
    if (FFocusedControl != nullptr && W->ContainsControl(FFocusedControl)) {
        FFocusedControl = nullptr;
    }
    if (FLeaving != nullptr && W->ContainsControl(FLeaving)) {
        FLeaving = nullptr;
    }
}

bool TCustomForm::DialogKey(Word Key, TShiftState Shift) {
    // Tab moves forward and Shift+Tab back, and the key counts as used even if no other control
    // can take the focus. With Ctrl or Alt it goes to the inherited handling.
    if (Key == VK_TAB && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
        SelectNext(FFocusedControl, !Shift.Contains(ssShift), true);
        return true;
    }
    return inherited::DialogKey(Key, Shift);
}

bool TCustomForm::WidgetEvent(QObject* Watched, QEvent* Event) {
    if (Watched == Widget()) {
        switch (Event->type()) {
            case QEvent::Close:
                // The window's close button: the platform's Close, which decides what happens.
                Event->ignore();
                // The event was ignored first, so Qt does not hide the window by itself; a veto in
                // CloseQuery really keeps it open.
                Close();
                return true;
            case QEvent::WindowActivate:
                Activate();
                break;
            case QEvent::WindowDeactivate:
                Deactivate();
                break;
            case QEvent::Wheel: {
                auto* W = static_cast<QWheelEvent*>(Event);
                // The position needs no mapping here, unlike in TScrollBox: the event is the form
                // widget's own and already in its coordinates.
                if (TomarRoda(this, W, W->position().toPoint(),
                              [this](TShiftState S, Integer D, const TPoint& M) { return DoMouseWheel(S, D, M); })) {
                    return true;
                }
                break;
            }
            default:
                break;
        }
    }
    return inherited::WidgetEvent(Watched, Event);
}

bool TCustomForm::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) {
    bool Handled = false;
    if (OnMouseWheel) {
        OnMouseWheel(this, Shift, WheelDelta, MousePos, Handled);
    }
    return Handled;
}

// --- TForm --------------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TForm) {}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {}

namespace rtl {
// Creates a form from its registered class name, names it and completes it with AfterConstruction,
// so OnCreate has run by the time the caller gets it. One leading T or t is replaced by "frm":
// TLogin becomes frmLogin, and Login does too.
TCustomForm* CreateFormByClassName(const QString& ClassName, TComponent* Owner) {
    const TClass Class = rtl::FindClass(ClassName);
    // Checked before creating anything, so a wrong class leaves no instance behind and the cast
    // below finds a form.
    if (!Class->InheritsFrom(TCustomForm::StaticClass()) || Class->IsAbstract()) {
        throw EInvalidCast(QStringLiteral("A classe %1 não é um formulário").arg(Class->ClassName()));
    }
    TObject* Instance = Class->CreateInstance(Owner);
    auto* Form = dynamic_cast<TCustomForm*>(Instance);
    QString Name = Class->ClassName();
    if (Name.startsWith(QLatin1Char('T')) || Name.startsWith(QLatin1Char('t'))) {
        Name.remove(0, 1);
    }
    try {
        Form->SetName(QStringLiteral("frm") + Name);
        Form->AfterConstruction();
    } catch (...) {
        // A failure in SetName or in AfterConstruction, which runs OnCreate, must not leave a
        // half-made form with the owner.
        delete Form;
        throw;
    }
    return Form;
}
}  // namespace rtl

namespace {
// The classes of this unit that component streams may name.
[[maybe_unused]] const bool FormsClassesRegistered =
    (rtl::RegisterClasses({TScrollBox::StaticClass(), TFrame::StaticClass(), TForm::StaticClass()}), true);
}  // namespace
