#pragma once
// Controls over Qt widgets: TControl (geometry, alignment, anchors, constraints, font, colour)
// and TWinControl (a container with child controls, tab order, focus and keys).
//
// A control is a TComponent that holds its QWidget. The Owner frees the control; the Parent is the
// visual container, whose client widget is the Qt parent of the control's widget. Lifetime rule,
// as on the platform: a TWinControl frees its child controls before it goes (whoever owns them),
// and every control deletes its own widget. A widget deleted by Qt behind the control's back only
// clears the control's pointer (Widget() becomes nullptr); the control stays usable as an object.
//
// Geometry is in pixels relative to the parent's client area; forms built in code take design
// pixels through rtl::ScaleDesign (Screen.PixelsPerInch / 96) or ScaleBy.
//
//   auto* Top = new TPanel(Form);
//   Top->SetParent(Form);
//   Top->SetAlign(alTop);
//   Top->SetHeight(30);
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Cursors.h"
#include "platform/widgets/Geometry.h"
#include "platform/widgets/Graphics.h"

class QWidget;
class QObject;
class QEvent;
class QKeyEvent;
class TWinControl;
class TCustomForm;
class TControlBridge;

TARNEX_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
TARNEX_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom)
using TAnchors = TSet<TAnchorKind>;
// The border styles of forms; controls with a border use bsNone and bsSingle only.
TARNEX_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
using TBorderStyle = TFormBorderStyle;

TARNEX_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)

using TKeyEvent = TEvent<void(TObject* Sender, Word& Key, TShiftState Shift)>;
// X and Y in the control's client coordinates.
using TMouseEvent =
    TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)>;
using TMouseMoveEvent = TEvent<void(TObject* Sender, TShiftState Shift, Integer X, Integer Y)>;
using TKeyPressEvent = TEvent<void(TObject* Sender, QChar& Key)>;

// Raised by SetFocus on a control that cannot take the focus.
TARNEX_DECLARE_EXCEPTION(EInvalidControlOperation, EInvalidOperation)

// Minimum and maximum sizes of a control; 0 means no limit. OnChange fires after a change.
class TSizeConstraints : public TPersistent {
    TARNEX_CLASS(TSizeConstraints, TPersistent)
public:
    TSizeConstraints() = default;
    Integer MaxHeight() const { return FMaxHeight; }
    Integer MaxWidth() const { return FMaxWidth; }
    Integer MinHeight() const { return FMinHeight; }
    Integer MinWidth() const { return FMinWidth; }
    // Negative values count as 0; a maximum below the minimum is raised to it.
    void SetMaxHeight(Integer Value);
    void SetMaxWidth(Integer Value);
    void SetMinHeight(Integer Value);
    void SetMinWidth(Integer Value);
    void Assign(TPersistent* Source) override;
    // Width and Height brought within the limits.
    void Apply(Integer& Width, Integer& Height) const;
    TNotifyEvent OnChange;

private:
    void Change();
    Integer FMaxHeight = 0;
    Integer FMaxWidth = 0;
    Integer FMinHeight = 0;
    Integer FMinWidth = 0;
};

class TControl : public TComponent {
    TARNEX_CLASS(TControl, TComponent)
public:
    explicit TControl(TComponent* AOwner = nullptr);
    ~TControl() override;

    // nullptr when Qt has deleted it.
    QWidget* Widget() const;

    TWinControl* Parent() const { return FParent; }
    // Moves the control into AParent's client area (nullptr: out of any parent; its widget is
    // hidden and has no Qt parent). EInvalidControlOperation when AParent is this control or one
    // of its children.
    virtual void SetParent(TWinControl* AParent);
    // Last (top) or first (bottom) among the parent's children, widget raised or lowered with
    // it; nothing without a parent.
    void BringToFront();
    void SendToBack();
    // A control belongs in a parent, as on the platform: streams write it inside its parent (see
    // TWinControl::GetChildren), never as a loose component, and read it into the parent.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    // Name is also the widget's Qt object name.
    void SetName(const QString& NewName) override;

    Integer Left() const { return FLeft; }
    Integer Top() const { return FTop; }
    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    void SetLeft(Integer Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(Integer Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(Integer Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(Integer Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    // Constraints apply to the size; negative sizes count as 0. The parent realigns when this
    // control is aligned, and the anchor distances are taken again.
    virtual void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
    TRect BoundsRect() const { return rtl::Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
    // The client area in the control's own coordinates; (0, 0, Width, Height) unless a border
    // or a frame takes part of it.
    virtual TRect ClientRect() const;
    Integer ClientWidth() const { return ClientRect().Width(); }
    Integer ClientHeight() const { return ClientRect().Height(); }
    // Sets the size so that the client area gets the given size.
    void SetClientWidth(Integer Value) { SetWidth(FWidth - ClientWidth() + Value); }
    void SetClientHeight(Integer Value) { SetHeight(FHeight - ClientHeight() + Value); }

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);
    TSizeConstraints* Constraints() const { return FConstraints.get(); }

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible and every parent visible.
    bool Showing() const;
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value);

    const QString& Hint() const { return FHint; }
    void SetHint(const QString& Value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);

    // Changing the font clears ParentFont; ParentFont takes the parent's font again.
    TFont* Font() const { return FFont.get(); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    // The mouse cursor over the control (crDefault: the widget's own).
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);

    // Caption or Text, as each control publishes it.
    QString Caption() const { return GetText(); }
    void SetCaption(const QString& Value) { SetText(Value); }
    QString Text() const { return GetText(); }
    void SetText(const QString& Value);

    // Scales position and size by M / D (multiply, then truncating division), and the children.
    virtual void ScaleBy(Integer M, Integer D);

    // OnClick, then what the control does when clicked.
    virtual void Click();
    // OnDblClick (a left double click).
    virtual void DblClick();
    // Enter, Esc and the like that no control took: true when this control acted on it (a
    // default or cancel button).
    virtual bool DialogKey(Word Key, TShiftState Shift);
    // A character typed with Alt that no shortcut took (rtl::CharFromQt), or typed alone in a
    // control that does not want characters (a button): true when this control acted on it as
    // its caption's accelerator (rtl::IsAccel).
    virtual bool DialogChar(QChar Char);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    // The handlers, as the widget's mouse events call them: each fires its event. As on the
    // platform, an event reaches one control only (Qt's copies for the parent widgets are left
    // out): while a button is held the one pressed, else the one under the mouse; a disabled
    // control gets none. A left double click fires OnDblClick, then MouseDown with ssDouble.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    virtual void MouseMove(TShiftState Shift, Integer X, Integer Y);
    virtual void MouseEnter();
    virtual void MouseLeave();

protected:
    // Takes the widget the control holds (once, from the constructor of a descendant); the
    // control applies its geometry, name and state to it and watches its events.
    void SetWidget(QWidget* AWidget);
    // Also installs the event watch on an inner widget (the edit part of a combo box, say).
    void WatchWidget(QWidget* Inner);
    // The widget whose mouse events are the control's (the viewport of a scrolling view; the
    // control's widget by default), watched, with mouse tracking on; its coordinates are the
    // client coordinates of the mouse events. The cursor is set on it.
    void SetMouseWidget(QWidget* Inner);
    QWidget* MouseWidget() const;
    virtual QString GetText() const;
    virtual void SetWidgetText(const QString& Value);
    // After the size changed: OnResize (TWinControl realigns first).
    virtual void Resize();
    virtual void FontChanged();
    // Qt events of the widget (and its watched inner widgets); true consumes the event.
    virtual bool WidgetEvent(QObject* Watched, QEvent* Event);
    // Key routing for a key event that reached this control's widget; true when handled.
    virtual bool DispatchKey(QObject* Watched, QKeyEvent* Event);
    // The parent's font, when ParentFont is set.
    void TakeParentFont();
    // Asked by SetBounds before the size changes (NewWidth and NewHeight may be adjusted); false
    // leaves the bounds as they are. True by default.
    virtual bool CanResize(Integer& NewWidth, Integer& NewHeight) {
        (void)NewWidth;
        (void)NewHeight;
        return true;
    }
    // Stores the bounds without realigning the parent or taking the anchor distances again
    // (the parent's alignment uses it).
    void UpdateBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
    // Stops the watch on the widget's events: destructors call it first.
    void DetachWidget();

    QString FText;

private:
    friend class TWinControl;
    friend class TControlBridge;
    void ApplyGeometry();
    void ApplyVisible();
    void UpdateAnchorRules();
    void FontChange(TObject* Sender);
    void ConstraintsChange(TObject* Sender);

    bool MouseWidgetEvent(QEvent* Event);
    void ApplyCursorShape();

    QPointer<QWidget> FWidget;
    QPointer<QWidget> FMouseWidget;
    std::unique_ptr<TControlBridge> FBridge;
    TWinControl* FParent = nullptr;
    Integer FLeft = 0;
    Integer FTop = 0;
    Integer FWidth = 0;
    Integer FHeight = 0;
    TAlign FAlign = alNone;
    TAnchors FAnchors{akLeft, akTop};
    // Anchor distances: the bounds and the parent's client size when they were last set.
    TRect FAnchorBounds;
    TSize FAnchorParentSize;
    std::unique_ptr<TSizeConstraints> FConstraints;
    bool FVisible = true;
    bool FEnabled = true;
    QString FHint;
    bool FShowHint = false;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    bool FTakingParentFont = false;
    TColor FColor = clBtnFace;
    bool FColorSet = false;
    TCursor FCursor = crDefault;
    bool FApplyingGeometry = false;
};

class TWinControl : public TControl {
    TARNEX_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* AOwner = nullptr);
    // Frees the child controls first, last inserted first.
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    // EListError out of range.
    TControl* Controls(int Index) const;
    // Control is this one or inside it.
    bool ContainsControl(const TControl* Control) const;
    // The widget that holds the children's widgets (the control's own widget unless it scrolls).
    virtual QWidget* ClientWidget() const;

    // Position among the parent's tab stops, 0-based; -1 when there is no parent. Setting moves
    // it (out of range: last) and renumbers the others.
    Integer TabOrder() const;
    void SetTabOrder(Integer Value);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value) { FTabStop = Value; }

    // Visible and enabled, and so are all its parents up to the form.
    virtual bool CanFocus() const;
    // The control's form's focused control is this one.
    bool Focused() const;
    // Moves the focus here: OnExit of the old control, OnEnter of this one (when the form is
    // showing; a hidden form only records its ActiveControl). EInvalidControlOperation "Não é
    // possível focar uma janela desabilitada ou invisível" when CanFocus is false.
    virtual void SetFocus();
    // The tab stops inside this control, in tab order (depth first).
    std::vector<TWinControl*> GetTabOrderList() const;
    // The next (or previous) control after CurControl in tab order that can take the focus; with
    // CheckTabStop only tab stops. Wraps around; nullptr when there is none.
    TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                 bool CheckParent = false) const;
    // Focuses FindNextControl(CurControl, ...) when there is one.
    void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

    // Places the aligned and anchored children in the client area, in the platform's order:
    // top, bottom, left, right, client, each kind in the order of position.
    void Realign();
    void DisableAlign() { ++FAlignLevel; }
    void EnableAlign();
    bool AlignDisabled() const { return FAlignLevel > 0; }

    void ScaleBy(Integer M, Integer D) override;
    // Streams write the child controls that Root owns, in order, then (for the root itself) the
    // components it owns that have no parent, as the platform's forms do.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    // Offers the key to the children, in order, until one takes it.
    bool DialogKey(Word Key, TShiftState Shift) override;
    // Offers the character to the visible children, in order, until one takes it.
    bool DialogChar(QChar Char) override;
    // The key goes to the control rather than to the form's navigation (Tab, Enter, Esc).
    virtual bool WantsKey(Word Key) const;
    // Typed characters are the control's (true); a button's go to the form's accelerators, so a
    // plain "s" presses "&Salvar" while a button has the focus.
    virtual bool WantsChars() const;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    // The handlers, as the form's key routing calls them.
    virtual void KeyDown(Word& Key, TShiftState Shift);
    virtual void KeyUp(Word& Key, TShiftState Shift);
    virtual void KeyPress(QChar& Key);
    virtual void DoEnter();
    virtual void DoExit();

protected:
    // Narrows Rect to where aligned children go (borders, bevels, captions).
    virtual void AdjustClientRect(TRect& Rect) const;
    void Resize() override;
    void FontChanged() override;
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;
    // OnKeyDown and OnKeyPress (after the form's, with KeyPreview), the form's navigation keys,
    // then the widget's own handling.
    bool DispatchKey(QObject* Watched, QKeyEvent* Event) override;
    // AControl, when given, keeps its place among controls of the same alignment.
    virtual void AlignControls(TControl* AControl, TRect& Rect);
    void RealignFor(TControl* AControl);
    // A child moved or changed size by its own SetBounds.
    virtual void ControlBoundsChanged(TControl* AControl);
    // A child arrived (its widget already in ClientWidget()) / is about to leave.
    virtual void ControlInserted(TControl* AControl);
    virtual void ControlRemoving(TControl* AControl);
    // Qt shows and hides the children's widgets (pages of a tab widget), not their Visible.
    virtual bool ManagesChildren() const { return false; }

private:
    friend class TControl;
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    void AddTabOrderList(std::vector<TWinControl*>& List) const;
    std::vector<TWinControl*> TabList() const;

    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FTabList;  // the TWinControl children, in tab order
    int FAlignLevel = 0;
    bool FAligning = false;
    bool FRealignPending = false;
    bool FTabStop = false;
};

namespace rtl {
// The form the control sits in (itself for a form); nullptr when none.
TCustomForm* GetParentForm(const TControl* Control);
// The control holding Widget (or the nearest parent widget that a control holds); nullptr when
// none.
TControl* FindControl(const QWidget* Widget);
// Names a control made in code, puts it on Parent at the given bounds and returns it.
template <class T>
T* Place(T* Control, TWinControl* Parent, const char* Name, Integer Left, Integer Top, Integer Width,
         Integer Height) {
    Control->SetName(QString::fromLatin1(Name));
    Control->SetParent(Parent);
    Control->SetBounds(Left, Top, Width, Height);
    return Control;
}
}  // namespace rtl
