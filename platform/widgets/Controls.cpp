/*
 * Implements the base controls of a component library on top of Qt: each control keeps its own
 * bounds, font, colour, text and parent, and mirrors them into a QWidget given to it by SetWidget.
 * Qt's events come back through an event filter that calls WidgetEvent, which turns them into
 * mouse, key, focus and resize handlers. Bounds travel both ways, and FApplyingGeometry tells a
 * change made here from one made by Qt. A parent lays out its children from RealignFor, first the
 * aligned ones and then the anchored ones. Keys pass the form and the control's handlers before
 * the widget sees them, and GDispatchingKey marks the event that is then let through. Teardown
 * starts with DetachWidget, so that a dying widget cannot call into a half-destroyed control.
 */
#include "platform/widgets/Controls.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QVariant>
#include <QWidget>
#include <algorithm>

#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"

namespace {
// Key of the dynamic property that ties a widget to its control. The pointer is stored as a void*
// made from a TControl*, so FindControl must cast it back to exactly that type.
const char* const ControlProperty = "tarnexControl";

// The key event our routing is handing to the widget itself: the widget's own event filter
// lets it through, and so do its parents' when the widget passes it on.
QEvent* GDispatchingKey = nullptr;

// sendEvent is synchronous, so the marker covers the whole delivery, including the parents Qt
// offers an ignored key to. The previous marker is put back because a handler may cause another
// key to be delivered inside this one; clearing it instead would make the outer event look new to
// the parents' filters.
void DeliverKey(QObject* Target, QKeyEvent* Event) {
    QEvent* const Previous = GDispatchingKey;
    GDispatchingKey = Event;
    QCoreApplication::sendEvent(Target, Event);
    GDispatchingKey = Previous;
}

// Alt (without Ctrl) and a character that can be an accelerator; Alt+Space stays the window's.
bool IsAccelKey(const QKeyEvent* Event) {
    const Qt::KeyboardModifiers Modifiers = Event->modifiers();
    // Ctrl+Alt is left out because on Windows AltGr arrives as that pair and types ordinary
    // characters.
    if (!Modifiers.testFlag(Qt::AltModifier) || Modifiers.testFlag(Qt::ControlModifier)) {
        return false;
    }
    const QChar Char = rtl::CharFromQt(Event->key(), Event->text());
    return !Char.isNull() && !Char.isSpace();
}

// Besides being the streaming default, this is the set AlignControls skips: a control held only at
// the left and top does not move when its parent is sized.
constexpr TAnchors DefaultAnchors{akLeft, akTop};

// The mouse widget that took the last press.
QPointer<QWidget> GMouseCapture;

// P in Watched lies on the widget of another control inside it (which had the event first).
bool OverChildControl(const TControl* Self, const QWidget* Watched, const QPoint& P) {
    // childAt gives null when the point lies on Watched itself or outside it, so neither counts as
    // another control.
    const QWidget* Child = Watched->childAt(P);
    if (Child == nullptr) {
        return false;
    }
    // An untagged inner widget resolves to the control around it, so the inner parts of Self do
    // not count as a child control.
    const TControl* Owner = rtl::FindControl(Child);
    return Owner != nullptr && Owner != Self;
}
}  // namespace

// Watches the widget's events for its control: the one door through which the widgets' events
// reach the controls' handlers.
class TControlBridge : public QObject {
public:
    explicit TControlBridge(TControl* Control) : FControl(Control) {}
    // After this the filter lets events through untouched. The bridge itself lives on until the
    // control's members are destroyed.
    void Detach() { FControl = nullptr; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (FControl == nullptr) {
            return false;
        }
        bool Consumed = false;
        // A true result means that WidgetEvent ran to its end, so its answer decides whether Qt
        // goes on with the event.
        if (rtl::GuardEvent(FControl, [&] { Consumed = FControl->WidgetEvent(Watched, Event); })) {
            return Consumed;
        }
        // A handler raised: a key, a click or a close it was acting on is over (the widget does
        // not act on it a second time); Qt goes on with anything else, so its widgets stay in
        // step (sizes, focus, painting).
        return Event->isInputEvent() || Event->type() == QEvent::Close;
    }

private:
    // Not owned: the control owns the bridge, and the pointer is null once Detach has run.
    TControl* FControl;
};

// --- TSizeConstraints ---------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TSizeConstraints) {
    // Zero stands for "no limit" in all four values: Apply tests a maximum only when it is above
    // zero, and a minimum of zero cannot bind on sizes that are never negative.
    P.Integer("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
    P.Integer("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
    P.Integer("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0);
    P.Integer("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

// A maximum below the minimum is raised to it: with MinHeight 50, setting 30 stores 50. Zero skips
// that check, since it removes the limit.
void TSizeConstraints::SetMaxHeight(Integer Value) {
    Value = std::max(0, Value);
    if (Value != FMaxHeight) {
        FMaxHeight = Value;
        if (FMaxHeight > 0 && FMaxHeight < FMinHeight) {
            FMaxHeight = FMinHeight;
        }
        Change();
    }
}

void TSizeConstraints::SetMaxWidth(Integer Value) {
    Value = std::max(0, Value);
    if (Value != FMaxWidth) {
        FMaxWidth = Value;
        if (FMaxWidth > 0 && FMaxWidth < FMinWidth) {
            FMaxWidth = FMinWidth;
        }
        Change();
    }
}

// Here the new minimum wins and pushes the maximum up: with MaxHeight 40, setting 60 leaves both
// at 60. Together with SetMaxHeight this keeps a non-zero maximum at or above the minimum.
void TSizeConstraints::SetMinHeight(Integer Value) {
    Value = std::max(0, Value);
    if (Value != FMinHeight) {
        FMinHeight = Value;
        if (FMaxHeight > 0 && FMaxHeight < FMinHeight) {
            FMaxHeight = FMinHeight;
        }
        Change();
    }
}

void TSizeConstraints::SetMinWidth(Integer Value) {
    Value = std::max(0, Value);
    if (Value != FMinWidth) {
        FMinWidth = Value;
        if (FMaxWidth > 0 && FMaxWidth < FMinWidth) {
            FMaxWidth = FMinWidth;
        }
        Change();
    }
}

// The fields are copied directly because the source's pairs already agree with each other. Going
// through the setters could adjust a value against an old limit and would report up to four
// changes instead of one.
void TSizeConstraints::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TSizeConstraints*>(Source)) {
        FMinHeight = S->FMinHeight;
        FMinWidth = S->FMinWidth;
        FMaxHeight = S->FMaxHeight;
        FMaxWidth = S->FMaxWidth;
        Change();
        return;
    }
    inherited::Assign(Source);
}

// The minimum is tested last, so it would win over a smaller maximum. With MinWidth 80 and
// MaxWidth 200, a width of 50 becomes 80 and one of 300 becomes 200.
void TSizeConstraints::Apply(Integer& Width, Integer& Height) const {
    if (FMaxWidth > 0 && Width > FMaxWidth) {
        Width = FMaxWidth;
    }
    if (Width < FMinWidth) {
        Width = FMinWidth;
    }
    if (FMaxHeight > 0 && Height > FMaxHeight) {
        Height = FMaxHeight;
    }
    if (Height < FMinHeight) {
        Height = FMinHeight;
    }
}

// For a control's own constraints this ends in ConstraintsChange, which runs the current bounds
// through SetBounds again.
void TSizeConstraints::Change() {
    OnChange(this);
}

// --- TControl -----------------------------------------------------------------------------------------

namespace {
// Streams name cursors as the platform's form files do ("crHandPoint").
[[maybe_unused]] const bool CursorIdentsRegistered =
    (rtl::RegisterIntegerConsts(QStringLiteral("TCursor"), &rtl::IdentToCursor, &rtl::CursorToIdent), true);
}  // namespace

TARNEX_IMPLEMENT_CLASS(TControl) {
    P.Enum("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    P.Set("Anchors", &TControl::Anchors, &TControl::SetAnchors).Default(DefaultAnchors);
    P.Object("Constraints", &TControl::Constraints);
    P.Integer("Left", &TControl::Left, &TControl::SetLeft);
    P.Integer("Top", &TControl::Top, &TControl::SetTop);
    P.Integer("Width", &TControl::Width, &TControl::SetWidth);
    P.Integer("Height", &TControl::Height, &TControl::SetHeight);
    // The type name matches the one registered above with IdentToCursor and CursorToIdent, which
    // is what links this integer to the cursor names.
    P.Integer("Cursor", &TControl::Cursor, &TControl::SetCursor).Default(crDefault).TypeName("TCursor");
    P.Integer("Color", &TControl::Color, &TControl::SetColor).Default(clBtnFace).TypeName("TColor");
    P.Boolean("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
    P.Object("Font", &TControl::Font);
    P.Boolean("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    P.String("Hint", &TControl::Hint, &TControl::SetHint);
    P.Boolean("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Default(false);
    P.Boolean("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
    P.Event("OnClick", &TControl::OnClick);
    P.Event("OnDblClick", &TControl::OnDblClick);
    P.Event("OnResize", &TControl::OnResize);
    P.Event("OnMouseDown", &TControl::OnMouseDown);
    P.Event("OnMouseEnter", &TControl::OnMouseEnter);
    P.Event("OnMouseLeave", &TControl::OnMouseLeave);
    P.Event("OnMouseMove", &TControl::OnMouseMove);
    P.Event("OnMouseUp", &TControl::OnMouseUp);
}

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner),
      FBridge(std::make_unique<TControlBridge>(this)),
      FConstraints(std::make_unique<TSizeConstraints>()),
      FFont(std::make_unique<TFont>()) {
    // From here on a change to FFont runs FontChange, which also turns ParentFont off unless the
    // change came from the parent.
    FFont->OnChange = MakeEvent(this, &TControl::FontChange);
    FConstraints->OnChange = MakeEvent(this, &TControl::ConstraintsChange);
}

// The order matters: the widget is silenced first, then the parent drops this control while its
// fields are still valid, and the widget goes last. FWidget is cleared before the delete, so code
// that runs during the delete finds no widget.
TControl::~TControl() {
    DetachWidget();
    if (FParent != nullptr) {
        FParent->RemoveControl(this);
        FParent = nullptr;
    }
    if (QWidget* W = FWidget) {
        FWidget = nullptr;
        delete W;
    }
}

QWidget* TControl::Widget() const {
    return FWidget;
}

// May be called more than once: TWinControl's destructor calls it and TControl's calls it again. A
// class whose overrides handle widget events needs it at the start of its own destructor, because
// once that has finished its overrides are gone. Blocking signals also silences what the widget
// emits while it is being deleted.
void TControl::DetachWidget() {
    FBridge->Detach();
    if (QWidget* W = FWidget) {
        W->blockSignals(true);
    }
}

// The control does not create its widget here but takes one over and deletes it in the destructor.
// Name, font, bounds and cursor set earlier are pushed into it now.
void TControl::SetWidget(QWidget* AWidget) {
    FWidget = AWidget;
    AWidget->setProperty(ControlProperty, QVariant::fromValue(static_cast<void*>(this)));
    AWidget->setObjectName(Name());
    AWidget->installEventFilter(FBridge.get());
    AWidget->setFont(FFont->ToQFont());
    if (FMouseWidget == nullptr) {
        // Without tracking Qt reports mouse moves only while a button is down, and OnMouseMove
        // would miss plain moves. It is not needed here when an inner widget takes the mouse.
        AWidget->setMouseTracking(true);
    }
    ApplyGeometry();
    ApplyCursorShape();
}

// For a widget inside the control's main one: the tag makes FindControl lead to this control, and
// the shared bridge sends its events to the same WidgetEvent.
void TControl::WatchWidget(QWidget* Inner) {
    Inner->setProperty(ControlProperty, QVariant::fromValue(static_cast<void*>(this)));
    Inner->installEventFilter(FBridge.get());
}

// Moves mouse handling to an inner widget. The old one gives up its cursor shape, so that only the
// current mouse widget carries FCursor.
void TControl::SetMouseWidget(QWidget* Inner) {
    if (QWidget* Old = MouseWidget(); Old != nullptr && Old != Inner) {
        Old->unsetCursor();
    }
    if (Inner != FWidget) {
        WatchWidget(Inner);
    }
    FMouseWidget = Inner;
    Inner->setMouseTracking(true);
    ApplyCursorShape();
}

// Falls back to the main widget as long as no inner one has been named.
QWidget* TControl::MouseWidget() const {
    return FMouseWidget != nullptr ? FMouseWidget.data() : FWidget.data();
}

void TControl::SetCursor(TCursor Value) {
    if (Value != FCursor) {
        FCursor = Value;
        ApplyCursorShape();
    }
}

void TControl::ApplyCursorShape() {
    QWidget* W = MouseWidget();
    if (W == nullptr) {
        return;
    }
    if (FCursor == crDefault) {
        // An unset cursor makes Qt show the parent widget's, which is different from setting an
        // arrow here.
        W->unsetCursor();
    } else {
        W->setCursor(rtl::CursorShapeOf(FCursor));
    }
}

// X and Y are relative to the mouse widget, which can be an inner widget with an offset from the
// control's own corner.
void TControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseEnter() {
    OnMouseEnter(this);
}

void TControl::MouseLeave() {
    OnMouseLeave(this);
}

// True means that the control took the event, not that it is consumed: WidgetEvent still lets Qt
// deliver it, so the widget reacts as usual after the handlers.
bool TControl::MouseWidgetEvent(QEvent* Event) {
    const QEvent::Type Type = Event->type();
    switch (Type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            break;
        // Enter and Leave are not QMouseEvents, so they must be answered before the cast below.
        case QEvent::Enter:
            MouseEnter();
            return true;
        case QEvent::Leave:
            MouseLeave();
            return true;
        default:
            return false;
    }
    auto* Mouse = static_cast<QMouseEvent*>(Event);
    QWidget* Watched = MouseWidget();
    const QPoint P = Mouse->position().toPoint();
    // Qt hands an event that a widget left alone on to its parent: only the control that got it
    // first sees it, as on the platform (while a button is held, the one pressed; else the one
    // under the mouse).
    const bool Press = Type == QEvent::MouseButtonPress || Type == QEvent::MouseButtonDblClick;
    // A move with no button held proves that the last press is over, so the hit test under the
    // mouse applies again.
    if (Type == QEvent::MouseMove && Mouse->buttons() == Qt::NoButton) {
        GMouseCapture = nullptr;
    }
    const bool Captured = !Press && GMouseCapture != nullptr;
    // Take a label control pressed on a panel. The panel's copy of the press is refused because
    // childAt finds the label, and its copies of the moves and the release are refused because the
    // capture is the label's widget, even when the mouse has left the label.
    if (Captured ? GMouseCapture != Watched : OverChildControl(this, Watched, P)) {
        return false;
    }
    // An event filter runs before QWidget's own test for a disabled widget, so the test has to be
    // repeated here.
    if (!Watched->isEnabled()) {
        return false;
    }
    // For a press, buttons() already includes the button going down; for a release it no longer
    // includes the one going up.
    const TShiftState MoveShift = rtl::ShiftStateFromQt(Mouse->modifiers(), Mouse->buttons());
    if (Type == QEvent::MouseMove) {
        MouseMove(MoveShift, P.x(), P.y());
        return true;
    }
    TMouseButton Button = mbLeft;
    if (Mouse->button() == Qt::RightButton) {
        Button = mbRight;
    } else if (Mouse->button() == Qt::MiddleButton) {
        Button = mbMiddle;
    } else if (Mouse->button() != Qt::LeftButton) {
        // Further buttons, such as back and forward, reach no handler and leave the capture as it
        // was.
        return false;
    }
    TShiftState Shift = MoveShift;
    if (Type == QEvent::MouseButtonRelease) {
        // The capture stays until the next press or plain move, so that the copies Qt hands
        // to the parents skip the release too.
        MouseUp(Button, Shift, P.x(), P.y());
        return true;
    }
    // Set before the handlers run, so that events arriving while a handler is still busy are
    // matched against this press.
    GMouseCapture = Watched;
    if (Type == QEvent::MouseButtonDblClick) {
        // As the platform: the double click (of the left button only), then a press flagged
        // ssDouble.
        if (Button == mbLeft) {
            DblClick();
        }
        Shift.Include(ssDouble);
    }
    MouseDown(Button, Shift, P.x(), P.y());
    return true;
}

TComponent* TControl::GetParentComponent() const {
    return FParent;
}

// Null, or a component that is not a TWinControl, leaves the present parent in place.
void TControl::SetParentComponent(TComponent* Value) {
    if (auto* W = dynamic_cast<TWinControl*>(Value)) {
        SetParent(W);
    }
}

void TControl::SetName(const QString& NewName) {
    // The inherited call comes first: if it throws, the widget keeps its old name, and Name()
    // below gives what was really stored.
    inherited::SetName(NewName);
    if (QWidget* W = FWidget) {
        W->setObjectName(Name());
    }
}

// Moves the control between parents: leave the old one, reparent the widget, take the font, enter
// the new one, then record the anchor base. That base comes after InsertControl because aligning
// there may change the bounds.
void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent) {
        return;
    }
    if (AParent != nullptr) {
        const auto* Self = dynamic_cast<const TWinControl*>(this);
        // Checked before anything is changed, so a refused parent leaves the control where it was.
        // A loop in the parent chain would make walks such as Showing and GetParentForm endless.
        if (AParent == this || (Self != nullptr && Self->ContainsControl(AParent))) {
            throw EInvalidControlOperation(QStringLiteral("Um controle não pode ser pai de si mesmo"));
        }
    }
    if (FParent != nullptr) {
        FParent->RemoveControl(this);
    }
    FParent = AParent;
    if (QWidget* W = FWidget) {
        QWidget* Holder = AParent != nullptr ? AParent->ClientWidget() : nullptr;
        // A widget that is already a window and gets no holder is left alone, because setParent
        // would reset its window flags and hide it.
        if (Holder != nullptr || !W->isWindow()) {
            W->setParent(Holder);
        }
        // Qt moves a reparented widget to (0, 0) of its new parent, so the bounds are applied
        // again.
        ApplyGeometry();
    }
    if (AParent != nullptr) {
        TakeParentFont();
        AParent->InsertControl(this);
        UpdateAnchorRules();
    }
    // setParent hides the widget, so its visibility must be restored as the last step.
    ApplyVisible();
}

// FControls is kept in back-to-front order, so the end of the list is the front, in step with
// raise(). The tab order lives in FTabList and does not change.
void TControl::BringToFront() {
    if (FParent == nullptr) {
        return;
    }
    std::vector<TControl*>& List = FParent->FControls;
    List.erase(std::remove(List.begin(), List.end(), this), List.end());
    List.push_back(this);
    if (FWidget != nullptr) {
        FWidget->raise();
    }
}

void TControl::SendToBack() {
    if (FParent == nullptr) {
        return;
    }
    std::vector<TControl*>& List = FParent->FControls;
    List.erase(std::remove(List.begin(), List.end(), this), List.end());
    // The start of the list is the back, in step with lower().
    List.insert(List.begin(), this);
    if (FWidget != nullptr) {
        FWidget->lower();
    }
}

// The checked way to change bounds: negative sizes become 0, constraints apply, and equal bounds
// end the call before any handler runs. The result becomes the new base for the anchors, and an
// aligned control then makes its parent lay out again.
void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    Integer W = std::max(0, AWidth);
    Integer H = std::max(0, AHeight);
    FConstraints->Apply(W, H);
    if (ALeft == FLeft && ATop == FTop && W == FWidth && H == FHeight) {
        return;
    }
    // CanResize is asked only when the size differs. A refusal drops the whole call, including any
    // change of position.
    if ((W != FWidth || H != FHeight) && !CanResize(W, H)) {
        return;
    }
    UpdateBounds(ALeft, ATop, W, H);
    if (FParent != nullptr) {
        UpdateAnchorRules();
        if (FAlign != alNone) {
            FParent->RealignFor(this);
        }
        FParent->ControlBoundsChanged(this);
    }
}

// Stores and applies bounds without constraints, anchor base or realigning. AlignControls uses it
// so that layout neither shifts the base the anchors are measured from nor asks for another pass.
void TControl::UpdateBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    const bool Sized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    ApplyGeometry();
    if (Sized) {
        Resize();
    }
}

void TControl::ApplyGeometry() {
    if (QWidget* W = FWidget) {
        // For a visible widget setGeometry sends Move and Resize before it returns. The flag stops
        // WidgetEvent from reading them back as a change made by Qt, which would run Resize a
        // second time.
        FApplyingGeometry = true;
        W->setGeometry(FLeft, FTop, FWidth, FHeight);
        FApplyingGeometry = false;
    }
}

// The bounds and the parent's client size must be taken at the same moment: AlignControls works
// out anchored positions from the difference between this recorded size and the current one.
void TControl::UpdateAnchorRules() {
    if (FParent == nullptr) {
        return;
    }
    FAnchorBounds = BoundsRect();
    const TRect Client = FParent->ClientRect();
    FAnchorParentSize = TSize(Client.Width(), Client.Height());
}

TRect TControl::ClientRect() const {
    return TRect(0, 0, FWidth, FHeight);
}

void TControl::SetAlign(TAlign Value) {
    if (Value == FAlign) {
        return;
    }
    FAlign = Value;
    if (FParent != nullptr) {
        // Needed for alNone too: the strip this control gave up goes to its aligned siblings.
        FParent->RealignFor(this);
    }
}

void TControl::SetAnchors(TAnchors Value) {
    if (Value == FAnchors) {
        return;
    }
    FAnchors = Value;
    // New anchors count from where the control stands now, not from the bounds recorded for the
    // old set.
    UpdateAnchorRules();
}

void TControl::SetVisible(bool Value) {
    if (Value == FVisible) {
        return;
    }
    FVisible = Value;
    ApplyVisible();
    if (FParent != nullptr && FAlign != alNone) {
        // AlignControls skips hidden controls, so hiding an aligned one frees its strip and
        // showing it takes the strip back.
        FParent->RealignFor(this);
    }
}

void TControl::ApplyVisible() {
    QWidget* W = FWidget;
    // Windows are not shown or hidden from here, and a parent that manages its children decides
    // for itself which of them can be seen.
    if (W == nullptr || W->isWindow() || (FParent != nullptr && FParent->ManagesChildren())) {
        return;
    }
    W->setVisible(FVisible && FParent != nullptr);
}

// Walks the controls' own flags up to the topmost parent instead of asking Qt, so the answer does
// not depend on widgets existing or being on screen.
bool TControl::Showing() const {
    for (const TControl* C = this; C != nullptr; C = C->FParent) {
        if (!C->FVisible) {
            return false;
        }
    }
    return true;
}

void TControl::SetEnabled(bool Value) {
    if (Value == FEnabled) {
        return;
    }
    FEnabled = Value;
    // Qt disables the child widgets along with this one, but the children's FEnabled stays as it
    // was; that is why CanFocus walks up the parents.
    if (QWidget* W = FWidget) {
        W->setEnabled(Value);
    }
}

// There is no early exit for an equal text, because SetShowHint passes FHint itself just to
// refresh the tooltip.
void TControl::SetHint(const QString& Value) {
    FHint = Value;
    if (QWidget* W = FWidget) {
        W->setToolTip(FShowHint ? FHint : QString());
    }
}

void TControl::SetShowHint(bool Value) {
    FShowHint = Value;
    SetHint(FHint);
}

void TControl::SetParentFont(bool Value) {
    if (Value == FParentFont) {
        return;
    }
    FParentFont = Value;
    // Turning ParentFont off changes nothing visible: TakeParentFont returns at once and the
    // control keeps the font it has.
    TakeParentFont();
}

void TControl::TakeParentFont() {
    if (!FParentFont || FParent == nullptr) {
        return;
    }
    // Tells FontChange that this assignment comes from the parent. Without the flag, taking the
    // parent's font would itself switch ParentFont off.
    FTakingParentFont = true;
    FFont->Assign(FParent->Font());
    FTakingParentFont = false;
}

// A change from anywhere else means the control has a font of its own, so it stops following its
// parent.
void TControl::FontChange(TObject*) {
    if (!FTakingParentFont) {
        FParentFont = false;
    }
    FontChanged();
}

void TControl::FontChanged() {
    if (QWidget* W = FWidget) {
        W->setFont(FFont->ToQFont());
    }
}

void TControl::ConstraintsChange(TObject*) {
    // SetBounds does the work: bounds that already satisfy the new limits make it return without
    // effect.
    SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TControl::SetColor(TColor Value) {
    // FColorSet lets the first assignment through even when it equals the initial FColor;
    // otherwise naming that colour explicitly would leave the widget's palette untouched.
    if (Value == FColor && FColorSet) {
        return;
    }
    FColor = Value;
    FColorSet = true;
    if (QWidget* W = FWidget) {
        QPalette Palette = W->palette();
        Palette.setColor(W->backgroundRole(), rtl::ColorToQColor(Value, clBtnFace));
        W->setPalette(Palette);
        // Qt does not fill a plain child widget's background by itself, so the palette colour
        // alone would not show.
        W->setAutoFillBackground(true);
    }
}

void TControl::SetText(const QString& Value) {
    FText = Value;
    SetWidgetText(Value);
}

QString TControl::GetText() const {
    return FText;
}

// The base has nowhere to show a text; controls whose widget displays one override this, while
// FText stays the stored value.
void TControl::SetWidgetText(const QString&) {}

void TControl::ScaleBy(Integer M, Integer D) {
    if (D == 0) {
        return;
    }
    // Multiplying before dividing keeps the fraction: 15 scaled by 3/2 gives 45/2 = 22, whereas 15
    // * (3/2) would stay 15. The constraints are not scaled and still limit the result.
    SetBounds(FLeft * M / D, FTop * M / D, FWidth * M / D, FHeight * M / D);
}

void TControl::DblClick() {
    OnDblClick(this);
}

void TControl::Click() {
    OnClick(this);
}

bool TControl::DialogKey(Word, TShiftState) {
    return false;
}

bool TControl::DialogChar(QChar) {
    return false;
}

void TControl::Resize() {
    OnResize(this);
}

// Every path returns false, so this level observes events and leaves Qt to act on them.
bool TControl::WidgetEvent(QObject* Watched, QEvent* Event) {
    if (Watched == MouseWidget() && MouseWidgetEvent(Event) && Watched != FWidget) {
        return false;
    }
    if (Watched != FWidget || FApplyingGeometry) {
        return false;
    }
    const QEvent::Type Type = Event->type();
    if (Type == QEvent::Resize || Type == QEvent::Move) {
        // Qt moved or sized the widget itself (a window resized by the user, a page of a tab
        // control): take the new bounds.
        const QRect G = FWidget->geometry();
        // The fields are set directly: going through SetBounds would write the geometry back and
        // could work against the size Qt has just given. The comparison also drops late events
        // that report bounds already known here.
        if (G.x() != FLeft || G.y() != FTop || G.width() != FWidth || G.height() != FHeight) {
            const bool Sized = G.width() != FWidth || G.height() != FHeight;
            FLeft = G.x();
            FTop = G.y();
            FWidth = G.width();
            FHeight = G.height();
            if (Sized) {
                Resize();
            }
        }
    }
    return false;
}

bool TControl::DispatchKey(QObject*, QKeyEvent*) {
    return false;
}

// --- TWinControl --------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TWinControl) {
    // No index is stored: the value is the control's place in its parent's FTabList, and -1 means
    // that it has no parent.
    P.Integer("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    P.Boolean("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
    P.Event("OnEnter", &TWinControl::OnEnter);
    P.Event("OnExit", &TWinControl::OnExit);
    P.Event("OnKeyDown", &TWinControl::OnKeyDown);
    P.Event("OnKeyPress", &TWinControl::OnKeyPress);
    P.Event("OnKeyUp", &TWinControl::OnKeyUp);
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

// Children are deleted with their parent, whoever their Owner is, and before the parent's widget,
// which would otherwise take their widgets down with it.
TWinControl::~TWinControl() {
    DetachWidget();
    while (!FControls.empty()) {
        TControl* Child = FControls.back();
        RemoveControl(Child);
        // Without this the child's destructor would call RemoveControl a second time.
        Child->FParent = nullptr;
        delete Child;
    }
}

TControl* TWinControl::Controls(int Index) const {
    if (Index < 0 || Index >= ControlCount()) {
        throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
    }
    return FControls[static_cast<std::size_t>(Index)];
}

// A control counts as containing itself, and null gives false.
bool TWinControl::ContainsControl(const TControl* Control) const {
    for (const TControl* C = Control; C != nullptr; C = C->Parent()) {
        if (C == this) {
            return true;
        }
    }
    return false;
}

// The widget that children's widgets are put into; a control whose content area is an inner widget
// overrides it.
QWidget* TWinControl::ClientWidget() const {
    return Widget();
}

// Expects AControl's FParent to be set already, as SetParent does. Only TWinControls enter the tab
// list.
void TWinControl::InsertControl(TControl* AControl) {
    FControls.push_back(AControl);
    if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
        FTabList.push_back(W);
    }
    ControlInserted(AControl);
    if (AControl->Align() != alNone) {
        RealignFor(AControl);
    }
}

// The form lets go of the control first, while the tree is still whole. FParent is not cleared
// here, so each caller must replace it. Realigning comes after the erase, so the freed space goes
// to the remaining controls.
void TWinControl::RemoveControl(TControl* AControl) {
    if (TCustomForm* Form = rtl::GetParentForm(this)) {
        Form->ForgetControl(AControl);
    }
    ControlRemoving(AControl);
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), AControl), FTabList.end());
    if (AControl->Align() != alNone) {
        Realign();
    }
}

Integer TWinControl::TabOrder() const {
    const TWinControl* P = Parent();
    if (P == nullptr) {
        return -1;
    }
    const auto It = std::find(P->FTabList.begin(), P->FTabList.end(), this);
    return It == P->FTabList.end() ? -1 : static_cast<Integer>(It - P->FTabList.begin());
}

void TWinControl::SetTabOrder(Integer Value) {
    TWinControl* P = Parent();
    if (P == nullptr) {
        return;
    }
    auto& List = P->FTabList;
    // Removed first, so Value counts among the others: in A, B, C, giving A the order 2 leaves B,
    // C and then inserts at the end, for B, C, A. A negative or too large value also means the
    // end.
    List.erase(std::remove(List.begin(), List.end(), this), List.end());
    const auto Count = static_cast<Integer>(List.size());
    const Integer At = (Value < 0 || Value > Count) ? Count : Value;
    List.insert(List.begin() + At, this);
}

bool TWinControl::CanFocus() const {
    const TCustomForm* Form = rtl::GetParentForm(this);
    // The loop stops below the form, so the form's own flags do not matter and a control can be
    // picked while its form is still hidden. Without a form the whole chain is checked.
    for (const TControl* C = this; C != nullptr && C != Form; C = C->Parent()) {
        if (!C->Visible() || !C->Enabled()) {
            return false;
        }
    }
    return Form != nullptr || (Visible() && Enabled());
}

// Asks the form's record of the focused control rather than Qt's current focus widget.
bool TWinControl::Focused() const {
    const TCustomForm* Form = rtl::GetParentForm(this);
    return Form != nullptr && Form->FocusedControl() == this;
}

void TWinControl::SetFocus() {
    if (!CanFocus()) {
        throw EInvalidControlOperation(
            QStringLiteral("Não é possível focar uma janela desabilitada ou invisível"));
    }
    TCustomForm* Form = rtl::GetParentForm(this);
    // GetParentForm returns the form itself when called on a form, so a form takes the direct way
    // to its widget.
    if (Form != nullptr && Form != this) {
        Form->FocusControl(this);
    } else if (QWidget* W = Widget()) {
        W->setFocus(Qt::OtherFocusReason);
    }
}

void TWinControl::AddTabOrderList(std::vector<TWinControl*>& List) const {
    for (TWinControl* C : FTabList) {
        // A control that is no tab stop is left out, but its children are still visited, so stops
        // inside a panel are found.
        if (C->TabStop()) {
            List.push_back(C);
        }
        C->AddTabOrderList(List);
    }
}

std::vector<TWinControl*> TWinControl::GetTabOrderList() const {
    std::vector<TWinControl*> List;
    AddTabOrderList(List);
    return List;
}

// The same depth-first walk without the TabStop filter: each control is followed directly by its
// descendants.
std::vector<TWinControl*> TWinControl::TabList() const {
    std::vector<TWinControl*> List;
    for (TWinControl* C : FTabList) {
        List.push_back(C);
        const std::vector<TWinControl*> Inner = C->TabList();
        List.insert(List.end(), Inner.begin(), Inner.end());
    }
    return List;
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const {
    const std::vector<TWinControl*> List = TabList();
    const int Count = static_cast<int>(List.size());
    if (Count == 0) {
        return nullptr;
    }
    int Start = -1;
    for (int I = 0; I < Count; ++I) {
        if (List[static_cast<std::size_t>(I)] == CurControl) {
            Start = I;
            break;
        }
    }
    if (Start < 0) {
        // When CurControl is null or not in the list, the start is chosen so that the first step
        // lands on the first control going forward, or on the last going back.
        Start = GoForward ? Count - 1 : 0;
    }
    int I = Start;
    // Takes Count steps and wraps around: with three controls and the last one current, going
    // forward tries 0, 1 and then 2. The current control is thus tried last and may itself be the
    // result.
    for (int Step = 0; Step < Count; ++Step) {
        I = GoForward ? (I + 1) % Count : (I + Count - 1) % Count;
        TWinControl* C = List[static_cast<std::size_t>(I)];
        if ((!CheckTabStop || C->TabStop()) && (!CheckParent || C->Parent() == this) && C->CanFocus()) {
            return C;
        }
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
    if (TWinControl* Next = FindNextControl(CurControl, GoForward, CheckTabStop)) {
        Next->SetFocus();
    }
}

void TWinControl::EnableAlign() {
    // Calls nest: only the one that brings the level back to 0 realigns, and only if a request
    // came in meanwhile. The test for a positive level makes a surplus call harmless.
    if (FAlignLevel > 0 && --FAlignLevel == 0 && FRealignPending) {
        Realign();
    }
}

void TWinControl::Realign() {
    RealignFor(nullptr);
}

void TWinControl::RealignFor(TControl* AControl) {
    // While alignment is held, or a pass is running, the request is only noted. Aligning sizes
    // children, whose handlers can ask for more, and a nested pass would work on half-finished
    // positions.
    if (FAlignLevel > 0 || FAligning) {
        FRealignPending = true;
        return;
    }
    // Handlers run while aligning (OnResize) may move controls again: align until it settles.
    for (int Pass = 0; Pass < 4; ++Pass) {
        FRealignPending = false;
        TRect Rect = ClientRect();
        AdjustClientRect(Rect);
        FAligning = true;
        try {
            AlignControls(Pass == 0 ? AControl : nullptr, Rect);
        } catch (...) {
            // Must be reset before the exception goes on, or each later request would only be
            // noted.
            FAligning = false;
            throw;
        }
        FAligning = false;
        if (!FRealignPending) {
            break;
        }
    }
}

// Receives the full client rectangle; an override can narrow it to keep aligned children away from
// borders or headers.
void TWinControl::AdjustClientRect(TRect&) const {}

void TWinControl::ControlBoundsChanged(TControl*) {}

void TWinControl::ControlInserted(TControl*) {}

// Called while the control is still in both lists, whereas ControlInserted runs once it has been
// added but before it is aligned.
void TWinControl::ControlRemoving(TControl*) {}

// Each aligned control cuts its strip off Rect and the next gets what is left. In a client area of
// 200 by 100, an alTop control 20 high gets (0, 0) at 200 by 20, an alLeft one 50 wide then gets
// (0, 20) at 50 by 80, and alClient gets (50, 20) at 150 by 80.
void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
    static constexpr TAlign Order[] = {alTop, alBottom, alLeft, alRight, alClient};
    std::vector<TControl*> List;
    List.reserve(FControls.size());
    for (const TAlign Kind : Order) {
        List.clear();
        if (AControl != nullptr && AControl->FAlign == Kind && AControl->FVisible) {
            // Listed first, so the stable sort keeps it ahead of siblings at the same position: a
            // control just aligned wins a tie.
            List.push_back(AControl);
        }
        for (TControl* C : FControls) {
            if (C != AControl && C->FAlign == Kind && C->FVisible) {
                List.push_back(C);
            }
        }
        if (List.empty()) {
            continue;
        }
        switch (Kind) {
            case alTop:
                std::stable_sort(List.begin(), List.end(),
                                 [](const TControl* A, const TControl* B) { return A->FTop < B->FTop; });
                break;
            case alBottom:
                std::stable_sort(List.begin(), List.end(), [](const TControl* A, const TControl* B) {
                    // Bottom and right strips sort by their far edge, largest first, so the
                    // control already nearest the edge stays nearest.
                    return A->FTop + A->FHeight > B->FTop + B->FHeight;
                });
                break;
            case alLeft:
                std::stable_sort(List.begin(), List.end(),
                                 [](const TControl* A, const TControl* B) { return A->FLeft < B->FLeft; });
                break;
            case alRight:
                std::stable_sort(List.begin(), List.end(), [](const TControl* A, const TControl* B) {
                    return A->FLeft + A->FWidth > B->FLeft + B->FWidth;
                });
                break;
            default:
                break;
        }
        for (TControl* C : List) {
            Integer W = C->FWidth;
            Integer H = C->FHeight;
            switch (Kind) {
                case alTop:
                case alBottom:
                    // Once earlier strips have used more than the whole area, the remaining size
                    // is negative; it then counts as 0.
                    W = std::max(0, Rect.Width());
                    break;
                case alLeft:
                case alRight:
                    H = std::max(0, Rect.Height());
                    break;
                default:
                    W = std::max(0, Rect.Width());
                    H = std::max(0, Rect.Height());
                    break;
            }
            // Applied after stretching, so a limited control may fill less than its strip, and
            // Rect shrinks by the size it really gets.
            C->FConstraints->Apply(W, H);
            switch (Kind) {
                case alTop:
                    C->UpdateBounds(Rect.Left, Rect.Top, W, H);
                    Rect.Top += H;
                    break;
                case alBottom:
                    Rect.Bottom -= H;
                    C->UpdateBounds(Rect.Left, Rect.Bottom, W, H);
                    break;
                case alLeft:
                    C->UpdateBounds(Rect.Left, Rect.Top, W, H);
                    Rect.Left += W;
                    break;
                case alRight:
                    Rect.Right -= W;
                    C->UpdateBounds(Rect.Right, Rect.Top, W, H);
                    break;
                default:
                    // Rect is not reduced here, so several alClient controls receive the same area
                    // and lie on top of each other.
                    C->UpdateBounds(Rect.Left, Rect.Top, W, H);
                    break;
            }
        }
    }
    // Anchored controls keep their distances to the anchored sides of the client area.
    const TRect Client = ClientRect();
    for (TControl* C : FControls) {
        if (C->FAlign != alNone || C->FAnchors == DefaultAnchors) {
            continue;
        }
        const TRect& B = C->FAnchorBounds;
        // The change is measured from the recorded base, not from the last layout. So the rounding
        // in DX / 2 does not add up over many resizes, and a control squeezed to width 0 gets its
        // size back when the parent grows again.
        const Integer DX = Client.Width() - C->FAnchorParentSize.cx;
        const Integer DY = Client.Height() - C->FAnchorParentSize.cy;
        Integer L = B.Left;
        Integer T = B.Top;
        Integer W = B.Width();
        Integer H = B.Height();
        // With a parent grown from 300 to 340, DX is 40: left and right anchors widen the control
        // by 40, right alone moves it by 40, and neither moves it by 20. The vertical rules below
        // mirror this.
        if (C->FAnchors.Contains(akRight)) {
            if (C->FAnchors.Contains(akLeft)) {
                W += DX;
            } else {
                L += DX;
            }
        } else if (!C->FAnchors.Contains(akLeft)) {
            L += DX / 2;
        }
        if (C->FAnchors.Contains(akBottom)) {
            if (C->FAnchors.Contains(akTop)) {
                H += DY;
            } else {
                T += DY;
            }
        } else if (!C->FAnchors.Contains(akTop)) {
            T += DY / 2;
        }
        W = std::max(0, W);
        H = std::max(0, H);
        C->FConstraints->Apply(W, H);
        C->UpdateBounds(L, T, W, H);
    }
}

void TWinControl::Resize() {
    // Children are laid out before OnResize runs, so that its handler finds them in their new
    // places.
    Realign();
    inherited::Resize();
}

void TWinControl::FontChanged() {
    inherited::FontChanged();
    for (TControl* C : FControls) {
        // Only children with ParentFont set take it. A change to their font runs their own
        // FontChanged, which carries it further down the tree.
        C->TakeParentFont();
    }
}

void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    const std::vector<TControl*> Children = FControls;  // Proc may reorder them
    for (TControl* Control : Children) {
        // Children that belong to another owner are not passed on, even though they sit in this
        // control.
        if (Control->Owner() == Root) {
            Proc(Control);
        }
    }
    inherited::GetChildren(Proc, Root);
}

void TWinControl::ScaleBy(Integer M, Integer D) {
    // This control first, so that the children take their anchor distances in the new size.
    DisableAlign();
    try {
        inherited::ScaleBy(M, D);
        for (TControl* C : FControls) {
            C->ScaleBy(M, D);
        }
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

// Offers the key to visible children in back-to-front order; the first one that uses it ends the
// search.
bool TWinControl::DialogKey(Word Key, TShiftState Shift) {
    for (TControl* C : FControls) {
        if (C->Visible() && C->DialogKey(Key, Shift)) {
            return true;
        }
    }
    return false;
}

bool TWinControl::DialogChar(QChar Char) {
    for (TControl* C : FControls) {
        if (C->Visible() && C->DialogChar(Char)) {
            return true;
        }
    }
    return false;
}

// An override returns true for a Tab, Enter or Escape it needs itself, which makes DispatchKey
// pass over the form's navigation.
bool TWinControl::WantsKey(Word) const {
    return false;
}

// True means that typed characters belong to the control. Where an override says false,
// DispatchKey offers plain characters to the form as accelerators.
bool TWinControl::WantsChars() const {
    return true;
}

// Key is passed by reference: a handler that sets it to 0 swallows the key, and the callers check
// for that.
void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
    OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
    OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(QChar& Key) {
    OnKeyPress(this, Key);
}

void TWinControl::DoEnter() {
    OnEnter(this);
}

void TWinControl::DoExit() {
    OnExit(this);
}

bool TWinControl::WidgetEvent(QObject* Watched, QEvent* Event) {
    switch (Event->type()) {
        case QEvent::FocusIn: {
            TCustomForm* Form = rtl::GetParentForm(this);
            if (Form != nullptr && Form != this) {
                // Keeps the form's record in step when Qt moves the focus itself, for instance on
                // a click. Watched is not tested, so focus on a watched inner widget counts as
                // focus on the control.
                Form->SetFocusedControl(this);
            }
            return false;
        }
        case QEvent::ShortcutOverride: {
            // Alt and a character inside a form are the form's (its shortcuts, then the
            // accelerators of its controls and menus): Qt's mnemonics of labels, group boxes,
            // tabs and menu bars must not take them first.
            auto* KeyEvent = static_cast<QKeyEvent*>(Event);
            if (IsAccelKey(KeyEvent) && rtl::GetParentForm(this) != nullptr) {
                // Accepting a ShortcutOverride tells Qt to send the key as an ordinary KeyPress
                // instead of looking for a shortcut, so it arrives in DispatchKey.
                Event->accept();
                return true;
            }
            return false;
        }
        case QEvent::KeyPress:
            // An event not marked goes through DispatchKey, which does the delivery itself; the
            // marked one falls through to the widget.
            return Event != GDispatchingKey && DispatchKey(Watched, static_cast<QKeyEvent*>(Event));
        case QEvent::KeyRelease: {
            if (Event == GDispatchingKey) {
                return false;
            }
            auto* KeyEvent = static_cast<QKeyEvent*>(Event);
            Word Key = rtl::KeyFromQt(KeyEvent->key(), KeyEvent->modifiers());
            // A key with no code on our side is left to Qt's normal handling.
            if (Key == 0) {
                return false;
            }
            const TShiftState Shift = rtl::ShiftStateFromQt(KeyEvent->modifiers());
            TCustomForm* Form = rtl::GetParentForm(this);
            if (Form != nullptr && Form != this && Form->KeyPreview()) {
                // The form sees the release first, and if it clears Key the control's own handler
                // is skipped.
                Form->KeyUp(Key, Shift);
            }
            if (Key != 0) {
                KeyUp(Key, Shift);
            }
            if (Key == 0) {
                Event->accept();
                return true;
            }
            // The widget gets the key here, so the filter returns true to keep Qt from delivering
            // it a second time.
            DeliverKey(Watched, KeyEvent);
            Event->accept();
            return true;
        }
        default:
            return inherited::WidgetEvent(Watched, Event);
    }
}

// Takes a key press through its stations: form navigation, KeyDown of the previewing form and then
// of the control, accelerators, KeyPress in the same order, and at last the widget. Any station
// can end the trip, and true is returned in each case because delivery has been dealt with here.
bool TWinControl::DispatchKey(QObject* Watched, QKeyEvent* Event) {
    TCustomForm* Form = rtl::GetParentForm(this);
    const bool Preview = Form != nullptr && Form != this && Form->KeyPreview();
    Word Key = rtl::KeyFromQt(Event->key(), Event->modifiers());
    const TShiftState Shift = rtl::ShiftStateFromQt(Event->modifiers());
    bool Handled = false;
    if (Key != 0) {
        // As on the platform, the form's navigation (Tab, the default and cancel buttons) comes
        // before OnKeyDown, and a key it uses reaches no OnKeyDown.
        const bool DialogKey = Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE;
        if (DialogKey && !WantsKey(Key) && Form != nullptr && Form->DialogKey(Key, Shift)) {
            Handled = true;
        } else {
            if (Preview) {
                Form->KeyDown(Key, Shift);
            }
            if (Key != 0) {
                KeyDown(Key, Shift);
            }
            // A key cleared in KeyDown is finished: neither KeyPress nor the widget gets it.
            Handled = Key == 0;
        }
    }
    // Alt and a character no shortcut took: the accelerator of a control of the form, else of
    // its menu bar.
    if (!Handled && Form != nullptr && IsAccelKey(Event)) {
        const QChar Char = rtl::CharFromQt(Event->key(), Event->text());
        Handled = Form->DialogChar(Char) || rtl::DispatchMenuChar(*Form, Char);
    }
    const QString Text = Event->text();
    // Keys such as the arrows carry no text, and a character beyond 16 bits takes two QChars; both
    // go to the widget without a KeyPress.
    if (!Handled && Text.size() == 1) {
        QChar Char = Text.at(0);
        if (Preview) {
            Form->KeyPress(Char);
        }
        if (!Char.isNull()) {
            KeyPress(Char);
        }
        const bool Plain = !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl);
        if (Char.isNull()) {
            // A handler set the character to null, which swallows it.
            Handled = true;
        } else if (Plain && Form != nullptr && !WantsChars() && Char.isPrint() && !Char.isSpace() &&
                   Form->DialogChar(Char)) {
            // A character typed on a button is the form's accelerator, as the platform's dialogs do.
            Handled = true;
        } else if (Char != Text.at(0)) {
            // A handler replaced the character, say a comma by a point. The widget reads text()
            // when it inserts, so it needs a new event with the same key and modifiers but the new
            // text. A stack object is enough because delivery finishes before DeliverKey returns.
            QKeyEvent Replaced(Event->type(), Event->key(), Event->modifiers(), QString(Char),
                               Event->isAutoRepeat(), static_cast<quint16>(Event->count()));
            DeliverKey(Watched, &Replaced);
            Event->accept();
            return true;
        }
    }
    if (!Handled) {
        DeliverKey(Watched, Event);
    }
    // Accepted even when a handler swallowed it, so that Qt does not offer the key to the parent
    // widgets.
    Event->accept();
    return true;
}

namespace rtl {
// Only the topmost control is tested, so the result is null for a tree not placed in a form, and
// the form itself when called on one; that is why callers compare the result with this.
TCustomForm* GetParentForm(const TControl* Control) {
    if (Control == nullptr) {
        return nullptr;
    }
    const TControl* Top = Control;
    while (Top->Parent() != nullptr) {
        Top = Top->Parent();
    }
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(Top));
}

// Climbs to the nearest tagged widget, so an untagged part of a composite widget leads to the
// control around it. Null means that no widget up to the window belongs to a control.
TControl* FindControl(const QWidget* Widget) {
    for (const QWidget* W = Widget; W != nullptr; W = W->parentWidget()) {
        const QVariant V = W->property(ControlProperty);
        if (V.isValid()) {
            return static_cast<TControl*>(V.value<void*>());
        }
    }
    return nullptr;
}
}  // namespace rtl
