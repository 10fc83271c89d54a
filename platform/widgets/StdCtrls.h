#pragma once
// The standard controls as thin wrappers over Qt widgets, with the platform's names, defaults
// (sizes in pixels at 96 per inch) and events. Lists (TMemo::Lines, TComboBox::Items,
// TListBox::Items) are TStrings that read and write the widget itself.
#include <QString>
#include <algorithm>
#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/ControlTypes.h"
#include "platform/classes/StringList.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Drag.h"

class QCheckBox;
class TPicture;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// Text that does not take the focus. AutoSize (default) fits the size to the caption.
class TLabel : public TControl {
    TARNEX_CLASS(TLabel, TControl)
public:
    explicit TLabel(TComponent* AOwner = nullptr);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    // The control its accelerator ("&P") focuses; with one the "&" marks the key instead of
    // showing. Nil once that control is freed.
    TWinControl* FocusControl() const;
    void SetFocusControl(TWinControl* Value);
    // The form's Alt+key: the caption's accelerator focuses the focus control when it can take
    // the focus.
    bool DialogChar(QChar Char) override;

protected:
    void SetWidgetText(const QString& Value) override;
    void FontChanged() override;

private:
    void AdjustSize();
    QLabel* FLabel;
    bool FAutoSize = true;
    TAlignment FAlignment = taLeftJustify;
    bool FWordWrap = false;
};

// One line of text. OnChange fires on every change of Text, by the user or by code.
class TEdit : public TWinControl {
    TARNEX_CLASS(TEdit, TWinControl)
public:
    explicit TEdit(TComponent* AOwner = nullptr);
    Integer MaxLength() const { return FMaxLength; }
    // 0: no limit.
    void SetMaxLength(Integer Value);
    bool ReadOnly() const;
    void SetReadOnly(bool Value);
    // Not #0: the text shows as this character (as password dots).
    QChar PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(QChar Value);
    void SelectAll();
    // The caret (the selection's start when there is one), in characters of the shown text.
    Integer SelStart() const;
    // Places the caret; the selection goes.
    void SetSelStart(Integer Value);
    Integer SelLength() const;
    // Selects Value characters from SelStart.
    void SetSelLength(Integer Value);
    QString SelText() const;
    // Typed and written text in upper or lower case; setting it converts the text there.
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value);
    void KeyPress(QChar& Key) override;
    void Clear() { SetText(QString()); }
    QLineEdit* LineEdit() const { return FEdit; }
    TNotifyEvent OnChange;

protected:
    QString GetText() const override;
    void SetWidgetText(const QString& Value) override;

private:
    QString ComCaixa(const QString& Value) const;
    QLineEdit* FEdit;
    TEditCharCase FCharCase = ecNormal;
    Integer FMaxLength = 0;
    QChar FPasswordChar;
};

class TMemo : public TWinControl {
    TARNEX_CLASS(TMemo, TWinControl)
public:
    explicit TMemo(TComponent* AOwner = nullptr);
    ~TMemo() override;
    // The lines of the text ("\n" between lines; a final line break adds no line).
    TStrings* Lines() const { return FLines.get(); }
    bool ReadOnly() const;
    void SetReadOnly(bool Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    // Enter makes a new line rather than pressing the default button (default true).
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { FWantReturns = Value; }
    // Tab is typed rather than moving the focus (default false).
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value) { FWantTabs = Value; }
    bool WantsKey(Word Key) const override;
    void Clear() { SetText(QString()); }
    QPlainTextEdit* PlainTextEdit() const { return FEdit; }
    TNotifyEvent OnChange;

protected:
    QString GetText() const override;
    void SetWidgetText(const QString& Value) override;

private:
    QPlainTextEdit* FEdit;
    std::unique_ptr<TStrings> FLines;
    bool FWordWrap = true;
    bool FWantReturns = true;
    bool FWantTabs = false;
};

// A push button. Click sets the form's ModalResult to the button's (before OnClick, so OnClick
// may set it back to mrNone); a modal form closes once the click is over. Enter on a focused
// button clicks it; Enter elsewhere clicks the Default button, Esc the Cancel button.
class TButton : public TWinControl {
    TARNEX_CLASS(TButton, TWinControl)
public:
    explicit TButton(TComponent* AOwner = nullptr);
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    void Click() override;
    bool DialogKey(Word Key, TShiftState Shift) override;
    // Alt and the caption's accelerator click the button when it can take the focus.
    bool DialogChar(QChar Char) override;
    bool WantsKey(Word Key) const override;
    bool WantsChars() const override { return false; }
    void KeyDown(Word& Key, TShiftState Shift) override;

protected:
    void SetWidgetText(const QString& Value) override;

private:
    QPushButton* FButton;
    TModalResult FModalResult = mrNone;
    bool FDefault = false;
    bool FCancel = false;
};

TARNEX_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)

// OnClick fires whenever Checked changes, by the user or by code, as on the platform.
class TCheckBox : public TWinControl {
    TARNEX_CLASS(TCheckBox, TWinControl)
public:
    explicit TCheckBox(TComponent* AOwner = nullptr);
    bool Checked() const { return State() == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const;
    void SetState(TCheckBoxState Value);
    bool AllowGrayed() const;
    void SetAllowGrayed(bool Value);
    // The next state of a click: unchecked, grayed (with AllowGrayed), checked, unchecked.
    void Toggle();
    // The caption's accelerator focuses the box and toggles it, when it can take the focus.
    bool DialogChar(QChar Char) override;
    bool WantsChars() const override { return false; }

protected:
    void SetWidgetText(const QString& Value) override;

private:
    QCheckBox* FCheck;
    bool FSettingState = false;
};

// Radio buttons with the same parent exclude each other. OnClick fires when it becomes checked.
class TRadioButton : public TWinControl {
    TARNEX_CLASS(TRadioButton, TWinControl)
public:
    explicit TRadioButton(TComponent* AOwner = nullptr);
    bool Checked() const;
    void SetChecked(bool Value);
    // The caption's accelerator focuses the button and checks it, when it can take the focus.
    bool DialogChar(QChar Char) override;
    bool WantsChars() const override { return false; }

protected:
    void SetWidgetText(const QString& Value) override;

private:
    // The siblings go off, then OnClick.
    void TurnedOn();
    QRadioButton* FRadio;
    bool FSettingChecked = false;
};

// OnChange fires when the user picks an item or edits the text, not when code sets ItemIndex.
class TComboBox : public TWinControl {
    TARNEX_CLASS(TComboBox, TWinControl)
public:
    explicit TComboBox(TComponent* AOwner = nullptr);
    ~TComboBox() override;
    TStrings* Items() const { return FItems.get(); }
    // -1: none.
    Integer ItemIndex() const;
    void SetItemIndex(Integer Value);
    TComboBoxStyle Style() const { return FStyle; }
    // csDropDown and csSimple edit the text; the others choose only.
    void SetStyle(TComboBoxStyle Value);
    Integer DropDownCount() const;
    void SetDropDownCount(Integer Value);
    // The case of the edited text: keys typed and texts written take it (the items keep theirs).
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value);
    QComboBox* ComboBox() const { return FCombo; }
    // The list is open (ShowPopup).
    bool DroppedDown() const;
    void SetDroppedDown(bool Value);
    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;

protected:
    QString GetText() const override;
    void SetWidgetText(const QString& Value) override;
    void KeyPress(QChar& Key) override;

private:
    QComboBox* FCombo;
    std::unique_ptr<TStrings> FItems;
    TComboBoxStyle FStyle = csDropDown;
    TEditCharCase FCharCase = ecNormal;
};

// OnClick fires when the user selects an item, not when code sets ItemIndex.
// A drop target: with OnDragOver it asks the handler (which starts with Accept true), without
// one it takes nothing; OnDragDrop gets the drop. X and Y are client coordinates (the rows'
// view, as the mouse events'), which ItemAtPos takes. With DragMode dmAutomatic a left press that moves past the platform's drag distance
// starts dragging the list (rtl::BeginDrag); the press itself selects as usual, and until the drag
// starts the selection stays on the row pressed. BeginDrag(false) from a mouse-down handler does
// the same for that one press in dmManual.
class TListBox : public TWinControl, public IDragTarget {
    TARNEX_CLASS(TListBox, TWinControl)
public:
    explicit TListBox(TComponent* AOwner = nullptr);
    ~TListBox() override;
    TStrings* Items() const { return FItems.get(); }
    // The height of one row: the font's line height until set.
    Integer ItemHeight() const;
    void SetItemHeight(Integer Value);
    // The item at a client point; -1 when none is there (Existing) or else the count.
    Integer ItemAtPos(const TPoint& Pos, bool Existing) const;
    TDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TDragMode Value) { FDragMode = Value; }
    // Immediate: the drag starts now; else once the left press under way moves past the drag
    // distance (nothing without one).
    void BeginDrag(bool Immediate);
    void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, Integer X, Integer Y) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    Integer ItemIndex() const;
    void SetItemIndex(Integer Value);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    bool Selected(Integer Index) const;
    void SetSelected(Integer Index, bool Value);
    Integer SelCount() const;
    QListWidget* ListWidget() const { return FList; }

protected:
    // The rows span the view as it resizes.
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;

private:
    void ApplyItemHeight();
    QListWidget* FList;
    std::unique_ptr<TStrings> FItems;
    bool FMultiSelect = false;
    bool FSettingIndex = false;
    Integer FItemHeight = 0;
    TDragMode FDragMode = dmManual;
    bool FPressed = false;
    bool FLeftDown = false;
    TPoint FPressPos;
};

TARNEX_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)

// A container with bevels and a caption drawn in it. The client area leaves out BorderWidth and
// BevelWidth for each bevel, as on the platform. It publishes nothing of its own: TPanel does,
// and descendants that are panels underneath (page frames, tool strips) choose what they publish.
class TCustomPanel : public TWinControl {
    TARNEX_CLASS(TCustomPanel, TWinControl)
public:
    explicit TCustomPanel(TComponent* AOwner = nullptr);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut Value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    Integer BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(Integer Value);
    Integer BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(Integer Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);

protected:
    void AdjustClientRect(TRect& Rect) const override;
    void SetWidgetText(const QString& Value) override;

private:
    void BordersChanged();
    QFrame* FFrame;
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvRaised;
    Integer FBevelWidth = 1;
    Integer FBorderWidth = 0;
    TAlignment FAlignment = taCenter;
};

// The panel of forms: Caption, Alignment, the bevels and BorderWidth published.
class TPanel : public TCustomPanel {
    TARNEX_CLASS(TPanel, TCustomPanel)
public:
    explicit TPanel(TComponent* AOwner = nullptr) : TCustomPanel(AOwner) {}
};

// A frame with a caption; the client area starts below the caption.
class TGroupBox : public TWinControl {
    TARNEX_CLASS(TGroupBox, TWinControl)
public:
    explicit TGroupBox(TComponent* AOwner = nullptr);
    // The caption's accelerator focuses the first tab stop inside that can take the focus (the
    // key is taken even when there is none); otherwise the children have the character.
    bool DialogChar(QChar Char) override;

protected:
    void AdjustClientRect(TRect& Rect) const override;
    void SetWidgetText(const QString& Value) override;

private:
    QGroupBox* FGroup;
};

class TPageControl;

// One page of a TPageControl: its Caption is the tab's text. Qt sizes the page.
class TTabSheet : public TWinControl {
    TARNEX_CLASS(TTabSheet, TWinControl)
public:
    explicit TTabSheet(TComponent* AOwner = nullptr);
    TPageControl* PageControl() const;
    // The same as SetParent(Value).
    void SetPageControl(TPageControl* Value);
    // Position among the pages (-1 without a page control).
    Integer PageIndex() const;
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool Value);

protected:
    void SetWidgetText(const QString& Value) override;

private:
    bool FTabVisible = true;
};

// Pages with tabs. OnChange fires when the user changes the page, not when code sets it.
class TPageControl : public TWinControl {
    TARNEX_CLASS(TPageControl, TWinControl)
public:
    explicit TPageControl(TComponent* AOwner = nullptr);
    Integer PageCount() const;
    // EListError out of range.
    TTabSheet* Pages(Integer Index) const;
    TTabSheet* ActivePage() const;
    void SetActivePage(TTabSheet* Value);
    Integer ActivePageIndex() const;
    void SetActivePageIndex(Integer Value);
    QTabWidget* TabWidget() const { return FTabs; }
    // The first shown tab whose caption has Char as its accelerator becomes the page, as a click
    // on it (OnChange), when the control can take the focus; otherwise the active page's
    // controls have the character (the other pages' are hidden).
    bool DialogChar(QChar Char) override;
    TNotifyEvent OnChange;

protected:
    bool ManagesChildren() const override { return true; }
    void ControlInserted(TControl* AControl) override;
    void ControlRemoving(TControl* AControl) override;

private:
    friend class TTabSheet;
    QTabWidget* FTabs;
    bool FSettingPage = false;
};

class TStatusBar;
class TStatusPanel;
class TCanvas;

// psOwnerDraw: the bar's OnDrawPanel paints the panel inside its border.
TARNEX_ENUM(TStatusPanelStyle, psText, psOwnerDraw)
using TDrawPanelEvent = TEvent<void(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)>;

// One part of a status bar: its text, width in pixels and alignment.
class TStatusPanel : public TCollectionItem {
    TARNEX_CLASS(TStatusPanel, TCollectionItem)
public:
    explicit TStatusPanel(TCollection* Collection);
    TStatusPanelStyle Style() const { return FStyle; }
    void SetStyle(TStatusPanelStyle Value);
    const QString& Text() const { return FText; }
    void SetText(const QString& Value);
    Integer Width() const { return FWidth; }
    // Negative values count as 0.
    void SetWidth(Integer Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);

private:
    QString FText;
    Integer FWidth = 50;
    TAlignment FAlignment = taLeftJustify;
    TStatusPanelStyle FStyle = psText;
};

class TStatusPanels : public TOwnedCollection {
    TARNEX_CLASS(TStatusPanels, TOwnedCollection)
public:
    explicit TStatusPanels(TStatusBar* Owner);
    TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
    // EListError out of range.
    TStatusPanel* Items(int Index) const { return static_cast<TStatusPanel*>(TCollection::Items(Index)); }

protected:
    void Update(TCollectionItem* Item) override;

private:
    TStatusBar* FBar;
};

// A bar of panels at the bottom of a form (Align alBottom, 19 pixels high). Panels go left to
// right with their widths, the last one to the right edge; with SimplePanel the bar shows
// SimpleText alone.
class TStatusBar : public TWinControl {
    TARNEX_CLASS(TStatusBar, TWinControl)
public:
    explicit TStatusBar(TComponent* AOwner = nullptr);
    ~TStatusBar() override;
    TStatusPanels* Panels() const { return FPanels.get(); }
    bool SimplePanel() const { return FSimplePanel; }
    void SetSimplePanel(bool Value);
    const QString& SimpleText() const { return FSimpleText; }
    void SetSimpleText(const QString& Value);
    // Where panel Index is drawn, in the bar's coordinates.
    TRect PanelRect(int Index) const;
    // Repaints (the panels call it when they change).
    void Invalidate();
    // Paints an owner-drawn panel; Canvas() draws on the bar meanwhile (its font the bar's).
    TDrawPanelEvent OnDrawPanel;
    // The canvas of the panel being drawn; nullptr outside OnDrawPanel.
    TCanvas* Canvas() const { return FCanvas; }
    // Set by the bar's widget around OnDrawPanel.
    void SetPaintingCanvas(TCanvas* Value) { FCanvas = Value; }

private:
    TCanvas* FCanvas = nullptr;
    std::unique_ptr<TStatusPanels> FPanels;
    bool FSimplePanel = false;
    QString FSimpleText;
};

// A bar between aligned controls that the user drags to resize the control before it (the
// visible one of the same alignment that touches it). MinSize bounds both sides; with AutoSnap
// a size down to MinSize snaps to 0. The control resizes while the bar is dragged; OnMoved
// fires when the button is released.
class TSplitter : public TControl {
    TARNEX_CLASS(TSplitter, TControl)
public:
    explicit TSplitter(TComponent* AOwner = nullptr);
    Integer MinSize() const { return FMinSize; }
    void SetMinSize(Integer Value) { FMinSize = std::max(1, Value); }
    bool AutoSnap() const { return FAutoSnap; }
    void SetAutoSnap(bool Value) { FAutoSnap = Value; }
    // The control the bar resizes now; nullptr when none touches it.
    TControl* ResizedControl() const;
    TNotifyEvent OnMoved;

protected:
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;

private:
    void UpdateCursor();
    Integer FMinSize = 30;
    bool FAutoSnap = true;
    TControl* FControl = nullptr;  // being resized, while the button is down
    Integer FDownPos = 0;
    Integer FStartSize = 0;
    Integer FMaxSize = 0;
};

// Shows a picture: at its size from the top left, or stretched to the client area (Proportional
// keeps its shape, also shrinking one that does not fit), centred with Center. AutoSize fits the
// control to the picture.
class TImage : public TControl {
    TARNEX_CLASS(TImage, TControl)
public:
    explicit TImage(TComponent* AOwner = nullptr);
    ~TImage() override;
    TPicture* Picture() const { return FPicture.get(); }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool Center() const { return FCenter; }
    void SetCenter(bool Value);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool Value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    // Where the picture is drawn, in the control's coordinates.
    TRect DestRect() const;

private:
    void PictureChanged(TObject* Sender);
    void Changed();
    std::unique_ptr<TPicture> FPicture;
    bool FAutoSize = false;
    bool FCenter = false;
    bool FProportional = false;
    bool FStretch = false;
};
