/*
 * Builds the standard controls on Qt widgets. A constructor makes the widget, hands it to
 * SetWidget and turns the signals it needs into events; much of the state, such as texts, checks
 * and selections, stays in the widget and is read back from it. Where code changes a widget, a
 * flag such as FSettingState, FSettingIndex or FSettingPage is raised around the call, so that the
 * signal handler can tell it from the user's action. Lists are reached through TStrings adapters
 * that work directly on the widget. The status bar and the image are painted by widgets that read
 * the control, so those widgets must be destroyed first.
 */
#include "platform/widgets/StdCtrls.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <algorithm>
#include <limits>

#include "platform/os/Keys.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/TextLines.h"

namespace {
// The widget's lists as TStrings. Objects travel in the items' user data.
class TMemoLines : public TTextLines {
public:
    // The adapter keeps no text of its own and does not own the edit: the two overrides below pass
    // the whole text to and from the widget.
    explicit TMemoLines(QPlainTextEdit* Edit) : FEdit(Edit) {}

protected:
    QString PlainText() const override { return FEdit->toPlainText(); }
    void SetPlainText(const QString& Value) override { FEdit->setPlainText(Value); }

private:
    QPlainTextEdit* FEdit;
};

QVariant ObjectData(TObject* AObject) {
    // Stored as a plain pointer, so the item does not own the object. DataObject must cast back to
    // TObject*, the same type the void* was made from, or the address could be wrong.
    return QVariant::fromValue(static_cast<void*>(AObject));
}

TObject* DataObject(const QVariant& V) {
    // An item without data holds an invalid variant, which counts as no object.
    return V.isValid() ? static_cast<TObject*>(V.value<void*>()) : nullptr;
}

class TComboItems : public TStrings {
public:
    explicit TComboItems(QComboBox* Combo) : FCombo(Combo) {}
    Integer Count() const override { return FCombo->count(); }
    void Put(Integer Index, const QString& S) override {
        Check(Index);
        FCombo->setItemText(Index, S);
    }
    void PutObject(Integer Index, TObject* AObject) override {
        Check(Index);
        FCombo->setItemData(Index, ObjectData(AObject));
    }
    void Insert(Integer Index, const QString& S) override { InsertObject(Index, S, nullptr); }
    void InsertObject(Integer Index, const QString& S, TObject* AObject) override {
        // An index equal to Count is allowed and appends.
        if (Index < 0 || Index > Count()) {
            IndexError(Index);
        }
        // Qt selects the first item of an empty list; the platform keeps no selection.
        const bool NoneSelected = FCombo->currentIndex() < 0;
        // Saved because selecting an item replaces the text in an editable box, and what the user
        // typed must survive the insert.
        const QString Text = FCombo->currentText();
        FCombo->insertItem(Index, S, ObjectData(AObject));
        // Undone only when the insert itself caused the selection. If an item was current before,
        // Qt keeps it current and adjusts its index.
        if (NoneSelected && FCombo->currentIndex() >= 0) {
            FCombo->setCurrentIndex(-1);
            if (FCombo->isEditable()) {
                FCombo->setEditText(Text);
            }
        }
    }
    void Delete(Integer Index) override {
        Check(Index);
        FCombo->removeItem(Index);
    }
    void Clear() override {
        // QComboBox::clear empties the edit too, so typed text is put back afterwards. In a
        // list-only box the text belongs to an item and goes with it.
        const QString Text = FCombo->isEditable() ? FCombo->currentText() : QString();
        FCombo->clear();
        if (FCombo->isEditable()) {
            FCombo->setEditText(Text);
        }
    }

protected:
    QString Get(Integer Index) const override {
        Check(Index);
        return FCombo->itemText(Index);
    }
    TObject* GetObject(Integer Index) const override {
        Check(Index);
        return DataObject(FCombo->itemData(Index));
    }

private:
    void Check(Integer Index) const {
        if (Index < 0 || Index >= Count()) {
            IndexError(Index);
        }
    }
    QComboBox* FCombo;
};

class TListItems : public TStrings {
public:
    explicit TListItems(QListWidget* List) : FList(List) {}
    Integer Count() const override { return FList->count(); }
    void Put(Integer Index, const QString& S) override {
        Check(Index);
        FList->item(Index)->setText(S);
    }
    void PutObject(Integer Index, TObject* AObject) override {
        Check(Index);
        FList->item(Index)->setData(Qt::UserRole, ObjectData(AObject));
    }
    void Insert(Integer Index, const QString& S) override { InsertObject(Index, S, nullptr); }
    void InsertObject(Integer Index, const QString& S, TObject* AObject) override {
        if (Index < 0 || Index > Count()) {
            IndexError(Index);
        }
        auto* Item = new QListWidgetItem(S);
        // Set before the insert, because inserting may signal a new current row and a handler
        // should then find the object in place.
        Item->setData(Qt::UserRole, ObjectData(AObject));
        // The list takes ownership of the item here.
        FList->insertItem(Index, Item);
    }
    void Delete(Integer Index) override {
        Check(Index);
        // takeItem gives the item back to the caller, so it has to be deleted here.
        delete FList->takeItem(Index);
    }
    void Clear() override { FList->clear(); }

protected:
    QString Get(Integer Index) const override {
        Check(Index);
        return FList->item(Index)->text();
    }
    TObject* GetObject(Integer Index) const override {
        Check(Index);
        return DataObject(FList->item(Index)->data(Qt::UserRole));
    }

private:
    void Check(Integer Index) const {
        // QListWidget::item returns null for an index outside the list, so the methods above check
        // before they use the item.
        if (Index < 0 || Index >= Count()) {
            IndexError(Index);
        }
    }
    QListWidget* FList;
};

// A click checks a radio button and never unchecks it (its siblings do that).
class TRadioWidget : public QRadioButton {
protected:
    void nextCheckState() override {
        // Sibling exclusion by Qt is turned off for these buttons, so the base method would
        // uncheck the button at a second click. setChecked emits toggled, which leads to
        // TRadioButton::TurnedOn.
        if (!isChecked()) {
            setChecked(true);
        }
    }
};

// Paints a status bar's panels.
class TStatusWidget : public QWidget {
public:
    explicit TStatusWidget(TStatusBar& Bar) : FBar(Bar) {}

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TStatusBar& FBar;
};

// Paints a TImage's picture.
class TImageWidget : public QWidget {
public:
    explicit TImageWidget(const TImage& Image) : FImage(Image) {}

protected:
    void paintEvent(QPaintEvent*) override {
        TGraphic* Graphic = FImage.Picture()->Graphic();
        // Without a picture nothing is painted, and the parent shows through.
        if (Graphic == nullptr || Graphic->Empty()) {
            return;
        }
        rtl::GuardPaint(const_cast<TImage*>(&FImage), this, [&] {
            QPainter Painter(this);
            TCanvas Canvas(&Painter);
            // DestRect is worked out at each paint, so a change of Stretch, Center or Proportional
            // needs no more than an update of the widget.
            Canvas.StretchDraw(FImage.DestRect(), Graphic);
        });
    }

private:
    const TImage& FImage;
};

// A panel's face: the frame draws the bevels, the caption goes in the middle.
class TPanelWidget : public QFrame {
public:
    TAlignment Alignment = taCenter;
    QString Caption;

protected:
    void paintEvent(QPaintEvent* Event) override {
        QFrame::paintEvent(Event);
        if (Caption.isEmpty()) {
            return;
        }
        QPainter Painter(this);
        // contentsRect leaves out the frame, so the caption is placed inside the bevel drawn
        // above.
        Painter.drawText(contentsRect(), static_cast<int>(rtl::QtAlignment(Alignment)), Caption);
    }
};
}  // namespace

// --- TLabel -------------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TLabel) {
    P.String("Caption", &TLabel::Caption, &TLabel::SetCaption);
    P.Enum("Alignment", &TLabel::Alignment, &TLabel::SetAlignment).Default(taLeftJustify);
    P.Boolean("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize).Default(true);
    P.Boolean("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap).Default(false);
}

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {
    FLabel = new QLabel;
    FLabel->setAlignment(rtl::QtAlignment(FAlignment));
    SetWidget(FLabel);
    SetBounds(0, 0, 65, 17);
    AdjustSize();
}

void TLabel::SetAutoSize(bool Value) {
    FAutoSize = Value;
    AdjustSize();
}

void TLabel::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    FLabel->setAlignment(rtl::QtAlignment(Value));
}

void TLabel::SetWordWrap(bool Value) {
    FWordWrap = Value;
    FLabel->setWordWrap(Value);
    AdjustSize();
}

TWinControl* TLabel::FocusControl() const {
    // The target is kept in the label's buddy alone. FindControl leads from that widget back to
    // its control, and the result is null when there is none.
    return dynamic_cast<TWinControl*>(rtl::FindControl(FLabel->buddy()));
}

void TLabel::SetFocusControl(TWinControl* Value) {
    FLabel->setBuddy(Value != nullptr ? Value->Widget() : nullptr);
}

bool TLabel::DialogChar(QChar Char) {
    TWinControl* Alvo = FocusControl();
    // The label uses the key up only if it has a target that can take the focus, is enabled and
    // has this character as its accelerator. In every other case the inherited method decides.
    if (Alvo == nullptr || !Enabled() || !rtl::IsAccel(Char, Caption()) || !Alvo->CanFocus()) {
        return inherited::DialogChar(Char);
    }
    Alvo->SetFocus();
    return true;
}

void TLabel::SetWidgetText(const QString& Value) {
    FLabel->setText(Value);
    AdjustSize();
}

void TLabel::FontChanged() {
    inherited::FontChanged();
    // The fitted size depends on the font's metrics, so a new font may need a new size.
    AdjustSize();
}

void TLabel::AdjustSize() {
    if (!FAutoSize) {
        return;
    }
    const QFontMetrics Metrics(Font()->ToQFont());
    if (FWordWrap) {
        // Wrapping keeps the width and works out the height. The width is at least 1, so a label
        // of no width still gives a rectangle to wrap in, and 0x7FFF leaves ample height.
        const QRect R =
            Metrics.boundingRect(QRect(0, 0, std::max(1, Width()), 0x7FFF), Qt::TextWordWrap, Caption());
        // An empty caption has no height of its own; the label stays one line high.
        SetHeight(std::max(R.height(), Metrics.height()));
    } else {
        // A right-justified label grows and shrinks to the left: its right edge stays put.
        const Integer Largura = Metrics.horizontalAdvance(Caption());
        // With Left 10 and Width 60, a caption 40 wide moves the label to 30, and its right edge
        // remains at 70.
        const Integer X = FAlignment == taRightJustify ? Left() + Width() - Largura : Left();
        SetBounds(X, Top(), Largura, Metrics.height());
    }
}

// --- TEdit --------------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TEdit) {
    P.String("Text", &TEdit::Text, &TEdit::SetText);
    P.Integer("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength).Default(0);
    P.Boolean("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly).Default(false);
    P.WChar("PasswordChar", &TEdit::PasswordChar, &TEdit::SetPasswordChar).Default(0);
    P.Event("OnChange", &TEdit::OnChange);
}

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
    FEdit = new QLineEdit;
    // textChanged fires for text set in code as well as for typing, so both reach OnChange.
    QObject::connect(FEdit, &QLineEdit::textChanged, FEdit, rtl::EventSlot(this, [this] { OnChange(this); }));
    // MaxLength 0 means no limit, as the platform's edit (Qt's default would cut at 32767).
    FEdit->setMaxLength(std::numeric_limits<int>::max());
    SetWidget(FEdit);
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 21);
}

void TEdit::SetMaxLength(Integer Value) {
    // A negative length counts as 0. FMaxLength keeps that 0, so MaxLength does not return the
    // large number given to Qt.
    FMaxLength = std::max(0, Value);
    FEdit->setMaxLength(FMaxLength == 0 ? std::numeric_limits<int>::max() : FMaxLength);
}

bool TEdit::ReadOnly() const {
    return FEdit->isReadOnly();
}

void TEdit::SetReadOnly(bool Value) {
    FEdit->setReadOnly(Value);
}

void TEdit::SetPasswordChar(QChar Value) {
    FPasswordChar = Value;
    // The null character means no password: the text is shown as typed and the style sheet is
    // removed.
    FEdit->setEchoMode(Value.isNull() ? QLineEdit::Normal : QLineEdit::Password);
    // The chosen character, not the style's bullet.
    FEdit->setStyleSheet(
        Value.isNull()
            ? QString()
            : QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(Value.unicode()));
}

void TEdit::SelectAll() {
    FEdit->selectAll();
}

Integer TEdit::SelStart() const {
    // During a selection the cursor may stand at either end. With characters 2 to 4 selected from
    // left to right it is at 5, while the selection starts at 2.
    return FEdit->hasSelectedText() ? FEdit->selectionStart() : FEdit->cursorPosition();
}

void TEdit::SetSelStart(Integer Value) {
    // Moving the cursor drops the selection, so callers set SelStart first and SelLength after it.
    FEdit->setCursorPosition(static_cast<int>(Value));
}

Integer TEdit::SelLength() const {
    return FEdit->hasSelectedText() ? FEdit->selectedText().size() : 0;
}

void TEdit::SetSelLength(Integer Value) {
    // Read before the selection changes, so the new one begins where the old one did.
    const int Inicio = static_cast<int>(SelStart());
    if (Value <= 0) {
        // Zero or less ends the selection and leaves the cursor at its start.
        FEdit->setCursorPosition(Inicio);
    } else {
        FEdit->setSelection(Inicio, static_cast<int>(Value));
    }
}

QString TEdit::SelText() const {
    return FEdit->selectedText();
}

QString TEdit::GetText() const {
    return FEdit->text();
}

void TEdit::SetWidgetText(const QString& Value) {
    const QString Texto = ComCaixa(Value);
    // setText moves the cursor to the end and clears the undo history, so it is called only when
    // the text really differs.
    if (Texto != FEdit->text()) {
        FEdit->setText(Texto);
    }
}

namespace {
// A text or key in the case an edit's CharCase asks.
QString EmCaixa(TEditCharCase Caixa, const QString& Value) {
    // ecNormal falls to the default branch and leaves the text as it is.
    switch (Caixa) {
    case ecUpperCase:
        return Value.toUpper();
    case ecLowerCase:
        return Value.toLower();
    default:
        return Value;
    }
}
void TeclaEmCaixa(TEditCharCase Caixa, QChar& Key) {
    // A null key has already been used up by a handler and stays null.
    if (!Key.isNull() && Caixa != ecNormal) {
        Key = Caixa == ecUpperCase ? Key.toUpper() : Key.toLower();
    }
}
}  // namespace

QString TEdit::ComCaixa(const QString& Value) const {
    return EmCaixa(FCharCase, Value);
}

void TEdit::SetCharCase(TEditCharCase Value) {
    FCharCase = Value;
    // Sends the present text through the conversion again. If that changes it, the edit's signal
    // fires OnChange.
    SetWidgetText(FEdit->text());
}

void TEdit::KeyPress(QChar& Key) {
    inherited::KeyPress(Key);
    // Comes after the inherited call, so a character replaced there is converted too.
    TeclaEmCaixa(FCharCase, Key);
}

// --- TMemo --------------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TMemo) {
    P.Strings("Lines", &TMemo::Lines);
    P.Boolean("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly).Default(false);
    P.Boolean("WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns).Default(true);
    P.Boolean("WantTabs", &TMemo::WantTabs, &TMemo::SetWantTabs).Default(false);
    P.Boolean("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap).Default(true);
    P.Event("OnChange", &TMemo::OnChange);
}

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner) {
    FEdit = new QPlainTextEdit;
    // Lines works on the edit itself, so changes made through it appear at once and fire
    // textChanged like typing.
    FLines = std::make_unique<TMemoLines>(FEdit);
    QObject::connect(FEdit, &QPlainTextEdit::textChanged, FEdit,
                     rtl::EventSlot(this, [this] { OnChange(this); }));
    SetWidget(FEdit);
    // The text area of a scrolling Qt widget is its viewport, and mouse events arrive there and
    // not at the outer widget.
    SetMouseWidget(FEdit->viewport());
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 185, 89);
}

TMemo::~TMemo() {
    DetachWidget();
}

bool TMemo::ReadOnly() const {
    return FEdit->isReadOnly();
}

void TMemo::SetReadOnly(bool Value) {
    FEdit->setReadOnly(Value);
}

void TMemo::SetWordWrap(bool Value) {
    FWordWrap = Value;
    FEdit->setLineWrapMode(Value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool TMemo::WantsKey(Word Key) const {
    // The memo asks for Return and Tab only while the matching property is on. By default Return
    // makes a new line, and Tab is left for moving the focus.
    return (Key == VK_RETURN && FWantReturns) || (Key == VK_TAB && FWantTabs);
}

QString TMemo::GetText() const {
    return FEdit->toPlainText();
}

void TMemo::SetWidgetText(const QString& Value) {
    FEdit->setPlainText(Value);
}

// --- TButton ------------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TButton) {
    P.String("Caption", &TButton::Caption, &TButton::SetCaption);
    P.Boolean("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false);
    P.Boolean("Default", &TButton::Default, &TButton::SetDefault).Default(false);
    P.Integer("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(mrNone);
}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
    FButton = new QPushButton;
    // Qt would otherwise let a button in a dialog become the default by itself; here FDefault
    // decides, through DialogKey.
    FButton->setAutoDefault(false);
    // Mouse clicks take the same path as the keys below, so Click is the single place that sets
    // the modal result.
    QObject::connect(FButton, &QPushButton::clicked, FButton, rtl::EventSlot(this, [this] { Click(); }));
    SetWidget(FButton);
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool Value) {
    FDefault = Value;
    FButton->setDefault(Value);
}

void TButton::Click() {
    TCustomForm* Form = rtl::GetParentForm(this);
    // Without a form there is no modal result to set, and the plain click is enough.
    if (Form == nullptr) {
        inherited::Click();
        return;
    }
    // Setting the result of a modal form asks it to close. The closing is held back until OnClick
    // has finished, so the handler still works with an open form.
    Form->DeferModalClose();
    try {
        // Set before the handler runs, so the handler can put another result in its place, such as
        // mrNone to keep the form open.
        Form->SetModalResult(FModalResult);
        inherited::Click();
    } catch (...) {
        // Both ways out must resume, or a handler that raises would leave the form unable to
        // close.
        Form->ResumeModalClose();
        throw;
    }
    Form->ResumeModalClose();
}

bool TButton::DialogKey(Word Key, TShiftState) {
    // Return is for the default button and Escape for the cancel button, whichever control has the
    // focus. False lets the key go on to others.
    if (((Key == VK_RETURN && FDefault) || (Key == VK_ESCAPE && FCancel)) && CanFocus()) {
        Click();
        return true;
    }
    return false;
}

bool TButton::DialogChar(QChar Char) {
    if (rtl::IsAccel(Char, Caption()) && CanFocus()) {
        Click();
        return true;
    }
    return false;
}

bool TButton::WantsKey(Word Key) const {
    // A focused button keeps Return for itself: KeyDown clicks this button, and not the form's
    // default one.
    return Key == VK_RETURN;
}

void TButton::KeyDown(Word& Key, TShiftState Shift) {
    inherited::KeyDown(Key, Shift);
    if (Key == VK_RETURN) {
        // Cleared before the click, so the key counts as used even if Click raises an error.
        Key = 0;
        Click();
    }
}

void TButton::SetWidgetText(const QString& Value) {
    FButton->setText(Value);
    FButton->setShortcut(QKeySequence());  // the accelerator goes through DialogChar, not Qt
}

// --- TCheckBox ----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TCheckBox) {
    P.String("Caption", &TCheckBox::Caption, &TCheckBox::SetCaption);
    P.Boolean("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed).Default(false);
    P.Boolean("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked).Default(false);
    P.Enum("State", &TCheckBox::State, &TCheckBox::SetState).Default(cbUnchecked);
    P.Event("OnClick", &TCheckBox::OnClick);
}

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
    FCheck = new QCheckBox;
    QObject::connect(FCheck, &QCheckBox::stateChanged, FCheck, rtl::EventSlot(this, [this] {
                         // A click by the user arrives with the flag down and runs Click. When
                         // SetState makes the change the flag is up, and SetState calls Click
                         // itself, so OnClick fires once either way.
                         if (!FSettingState) {
                             Click();
                         }
                     }));
    SetWidget(FCheck);
    SetTabStop(true);
    SetBounds(0, 0, 97, 17);
}

TCheckBoxState TCheckBox::State() const {
    switch (FCheck->checkState()) {
        case Qt::Checked:
            return cbChecked;
        case Qt::PartiallyChecked:
            return cbGrayed;
        default:
            return cbUnchecked;
    }
}

void TCheckBox::SetState(TCheckBoxState Value) {
    // Setting the state it already has does nothing, and OnClick does not fire.
    if (Value == State()) {
        return;
    }
    if (Value == cbGrayed) {
        // The third state stays allowed afterwards, so AllowGrayed reads true from then on.
        FCheck->setTristate(true);
    }
    // OnClick runs here rather than from Qt's signal, so that what it raises reaches the caller.
    FSettingState = true;
    FCheck->setCheckState(Value == cbChecked  ? Qt::Checked
                          : Value == cbGrayed ? Qt::PartiallyChecked
                                              : Qt::Unchecked);
    FSettingState = false;
    Click();
}

bool TCheckBox::AllowGrayed() const {
    return FCheck->isTristate();
}

void TCheckBox::SetAllowGrayed(bool Value) {
    FCheck->setTristate(Value);
}

void TCheckBox::Toggle() {
    // With AllowGrayed the order is unchecked, grayed, checked, unchecked; without it the box goes
    // between unchecked and checked. A grayed box becomes checked in both cases.
    switch (State()) {
        case cbUnchecked:
            SetState(AllowGrayed() ? cbGrayed : cbChecked);
            break;
        case cbChecked:
            SetState(cbUnchecked);
            break;
        case cbGrayed:
            SetState(cbChecked);
            break;
    }
}

bool TCheckBox::DialogChar(QChar Char) {
    if (!rtl::IsAccel(Char, Caption()) || !CanFocus()) {
        return false;
    }
    SetFocus();
    // A handler that runs during the focus change can send the focus elsewhere; the box then keeps
    // its state, but the key still counts as used.
    if (Focused()) {
        Toggle();
    }
    return true;
}

void TCheckBox::SetWidgetText(const QString& Value) {
    FCheck->setText(Value);
    FCheck->setShortcut(QKeySequence());  // the accelerator goes through DialogChar, not Qt
}

// --- TRadioButton -------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TRadioButton) {
    P.String("Caption", &TRadioButton::Caption, &TRadioButton::SetCaption);
    P.Boolean("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false);
}

TRadioButton::TRadioButton(TComponent* AOwner) : TWinControl(AOwner) {
    FRadio = new TRadioWidget;
    // The buttons of one parent exclude each other (Qt's own exclusion also reaches nested
    // containers).
    FRadio->setAutoExclusive(false);
    QObject::connect(FRadio, &QRadioButton::toggled, FRadio, rtl::EventSlot(this, [this](bool On) {
                         // The signal fires for buttons being turned off as well; just the one
                         // turned on by the user goes on to TurnedOn.
                         if (On && !FSettingChecked) {
                             TurnedOn();
                         }
                     }));
    SetWidget(FRadio);
    SetTabStop(true);
    SetBounds(0, 0, 113, 17);
}

bool TRadioButton::Checked() const {
    return FRadio->isChecked();
}

void TRadioButton::SetChecked(bool Value) {
    // Checking a button that is already on changes nothing and fires no OnClick.
    if (Value == Checked()) {
        return;
    }
    // As TCheckBox: the siblings and OnClick follow here, not from Qt's signal.
    FSettingChecked = true;
    FRadio->setChecked(Value);
    FSettingChecked = false;
    // Turning a button off leaves its siblings alone and fires nothing, which also lets TurnedOn
    // call this method on them without coming back to itself.
    if (Value) {
        TurnedOn();
    }
}

void TRadioButton::TurnedOn() {
    // The siblings go off before Click, so an OnClick handler finds this button as the only one
    // checked among the parent's direct radio buttons. Without a parent there is just the click.
    if (TWinControl* P = Parent()) {
        for (int I = 0; I < P->ControlCount(); ++I) {
            if (auto* Other = dynamic_cast<TRadioButton*>(P->Controls(I));
                Other != nullptr && Other != this) {
                Other->SetChecked(false);
            }
        }
    }
    Click();
}

bool TRadioButton::DialogChar(QChar Char) {
    if (!rtl::IsAccel(Char, Caption()) || !CanFocus()) {
        return false;
    }
    SetFocus();
    // As in TCheckBox, the button changes only if the focus really arrived.
    if (Focused()) {
        SetChecked(true);
    }
    return true;
}

void TRadioButton::SetWidgetText(const QString& Value) {
    FRadio->setText(Value);
    FRadio->setShortcut(QKeySequence());  // the accelerator goes through DialogChar, not Qt
}

// --- TComboBox ----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TComboBox) {
    P.Enum("Style", &TComboBox::Style, &TComboBox::SetStyle).Default(csDropDown);
    P.Integer("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount).Default(8);
    P.Integer("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex).Default(-1);
    P.Strings("Items", &TComboBox::Items);
    P.String("Text", &TComboBox::Text, &TComboBox::SetText);
    P.Event("OnChange", &TComboBox::OnChange);
    P.Event("OnSelect", &TComboBox::OnSelect);
}

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner) {
    FCombo = new QComboBox;
    // Made editable by SetStyle below, which also watches the edit's keys.
    FCombo->setInsertPolicy(QComboBox::NoInsert);
    FCombo->setMaxVisibleItems(8);
    FItems = std::make_unique<TComboItems>(FCombo);
    // activated reports the user's choice, also when the same item is picked again, and stays
    // silent for an index set in code. OnSelect comes before OnChange.
    QObject::connect(FCombo, &QComboBox::activated, FCombo, rtl::EventSlot(this, [this] {
                         OnSelect(this);
                         OnChange(this);
                     }));
    SetWidget(FCombo);
    // A new QComboBox is list-only, so this call creates its edit. It comes after SetWidget, since
    // SetStyle passes that edit to WatchWidget.
    SetStyle(csDropDown);
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 145, 21);
}

TComboBox::~TComboBox() {
    DetachWidget();
}

bool TComboBox::DroppedDown() const {
    return FCombo->view() != nullptr && FCombo->view()->isVisible();
}

void TComboBox::SetDroppedDown(bool Value) {
    if (Value) {
        FCombo->showPopup();
    } else {
        FCombo->hidePopup();
    }
}

Integer TComboBox::ItemIndex() const {
    return FCombo->currentIndex();
}

void TComboBox::SetItemIndex(Integer Value) {
    // An index outside the list means no selection: with three items, 5 is handled as -1.
    FCombo->setCurrentIndex(Value < 0 || Value >= FCombo->count() ? -1 : Value);
    // If no item was selected, setCurrentIndex changes nothing and typed text would stay, so a
    // negative index empties the edit explicitly.
    if (Value < 0 && FCombo->isEditable()) {
        FCombo->setEditText(QString());
    }
}

void TComboBox::SetStyle(TComboBoxStyle Value) {
    FStyle = Value;
    const bool Editable = Value == csDropDown || Value == csSimple;
    // csDropDown and csSimple both use an edit. Going from one to the other keeps it, and
    // returning here avoids connecting it a second time.
    if (Editable == FCombo->isEditable() && FCombo->lineEdit() != nullptr) {
        return;
    }
    FCombo->setEditable(Editable);
    // Qt makes a new line edit each time the box becomes editable, so it has to be watched and
    // connected anew. textEdited fires for typing alone, so text set in code raises no OnChange
    // here.
    if (QLineEdit* Edit = FCombo->lineEdit()) {
        WatchWidget(Edit);
        QObject::connect(Edit, &QLineEdit::textEdited, FCombo,
                         rtl::EventSlot(this, [this] { OnChange(this); }));
    }
}

Integer TComboBox::DropDownCount() const {
    return FCombo->maxVisibleItems();
}

void TComboBox::SetDropDownCount(Integer Value) {
    // At least one row is shown, also for zero or a negative count.
    FCombo->setMaxVisibleItems(std::max(1, Value));
}

QString TComboBox::GetText() const {
    return FCombo->currentText();
}

void TComboBox::SetCharCase(TEditCharCase Value) {
    FCharCase = Value;
    // In a list-only box the text belongs to the items, which keep their case.
    if (FCombo->isEditable()) {
        SetWidgetText(FCombo->currentText());
    }
}

void TComboBox::KeyPress(QChar& Key) {
    inherited::KeyPress(Key);
    TeclaEmCaixa(FCharCase, Key);
}

void TComboBox::SetWidgetText(const QString& Value) {
    if (FCombo->isEditable()) {
        FCombo->setEditText(EmCaixa(FCharCase, Value));
        return;
    }
    // A list-only combo box shows an item or nothing.
    FCombo->setCurrentIndex(FCombo->findText(Value, Qt::MatchFixedString));
}

// --- TListBox -----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TListBox) {
    P.Strings("Items", &TListBox::Items);
    P.Boolean("MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect).Default(false);
}

TListBox::TListBox(TComponent* AOwner) : TWinControl(AOwner) {
    FList = new QListWidget;
    // Captions wider than the list are cut at its edge, not shortened with an ellipsis.
    FList->setTextElideMode(Qt::ElideNone);
    FItems = std::make_unique<TListItems>(FList);
    QObject::connect(FList, &QListWidget::currentRowChanged, FList, rtl::EventSlot(this, [this] {
                         // Moves by mouse or keyboard run Click. SetItemIndex and SetSelected
                         // raise the flag, so selecting in code fires no OnClick, unlike checking
                         // a TCheckBox in code.
                         if (!FSettingIndex) {
                             Click();
                         }
                     }));
    SetWidget(FList);
    // As in TMemo, the rows lie in the viewport, so that is where the mouse is watched.
    SetMouseWidget(FList->viewport());
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
}

TListBox::~TListBox() {
    DetachWidget();
}

Integer TListBox::ItemIndex() const {
    return FList->currentRow();
}

void TListBox::SetItemIndex(Integer Value) {
    FSettingIndex = true;
    // A value outside the list clears the current row instead of raising an error.
    FList->setCurrentRow(Value < 0 || Value >= FList->count() ? -1 : Value);
    FSettingIndex = false;
}

void TListBox::SetMultiSelect(bool Value) {
    FMultiSelect = Value;
    FList->setSelectionMode(Value ? QAbstractItemView::ExtendedSelection
                                  : QAbstractItemView::SingleSelection);
}

bool TListBox::Selected(Integer Index) const {
    const QListWidgetItem* Item = FList->item(Index);
    // Qt gives null for a negative index as well as for one past the end, so this test covers
    // both.
    if (Item == nullptr) {
        throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
    }
    return Item->isSelected();
}

void TListBox::SetSelected(Integer Index, bool Value) {
    QListWidgetItem* Item = FList->item(Index);
    if (Item == nullptr) {
        throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
    }
    // Selecting an item can also move the current row, and that must not count as a click.
    FSettingIndex = true;
    Item->setSelected(Value);
    FSettingIndex = false;
}

Integer TListBox::SelCount() const {
    return static_cast<Integer>(FList->selectedItems().size());
}

Integer TListBox::ItemHeight() const {
    // 0 means no height was set, and a row is then reported as high as the font.
    return FItemHeight > 0 ? FItemHeight : QFontMetrics(Font()->ToQFont()).height();
}

void TListBox::SetItemHeight(Integer Value) {
    // Zero or a negative value goes back to rows sized by Qt.
    FItemHeight = std::max<Integer>(0, Value);
    ApplyItemHeight();
}

bool TListBox::WidgetEvent(QObject* Watched, QEvent* Event) {
    // The grid cells are as wide as the viewport, so they are worked out again when it is resized.
    // Rows without a set height need none of this.
    if (Event->type() == QEvent::Resize && Watched == FList->viewport() && FItemHeight > 0) {
        ApplyItemHeight();
    }
    // A press waiting to become a drag holds the mouse, as the platform's: the selection stays
    // on the row pressed (Qt's would follow the pointer), so the drag carries that row.
    const bool Pending = FPressed && Event->type() == QEvent::MouseMove && Watched == FList->viewport();
    // Pending was read before this call on purpose: the call can reach MouseMove, which clears
    // FPressed when the drag starts, and that move must be kept from Qt as well.
    return TWinControl::WidgetEvent(Watched, Event) || Pending;
}

// Rows of a set height span the view.
void TListBox::ApplyItemHeight() {
    FList->setUniformItemSizes(FItemHeight > 0);
    // With a viewport 100 wide and a height of 20, each cell is 100 x 20. An empty QSize turns the
    // grid off.
    FList->setGridSize(FItemHeight > 0 ? QSize(std::max(1, FList->viewport()->width()), FItemHeight) : QSize());
}

Integer TListBox::ItemAtPos(const TPoint& Pos, bool Existing) const {
    const QPoint Ponto(Pos.X, Pos.Y);
    // Points outside the viewport are refused first, so they cannot match a row that is scrolled
    // out of sight.
    const QModelIndex Index = FList->viewport()->rect().contains(Ponto) ? FList->indexAt(Ponto) : QModelIndex();
    if (Index.isValid()) {
        return Index.row();
    }
    // Below the last row the answer is -1 or, when Existing is false, the item count, which is the
    // index at which a new item would be appended.
    return Existing ? -1 : FList->count();
}

// The drag hands points of the list's widget; the handlers get client points, as the mouse's.
void TListBox::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
    // A handler starts with Accept true and can refuse by clearing it; a list without a handler
    // refuses the drag.
    Accept = OnDragOver.Assigned();
    if (Accept) {
        const QPoint P = FList->viewport()->mapFrom(FList, QPoint(X, Y));
        OnDragOver(this, Source, P.x(), P.y(), State, Accept);
    }
}

void TListBox::DragDrop(TObject* Source, Integer X, Integer Y) {
    if (OnDragDrop.Assigned()) {
        // The viewport lies inside the list's frame, so the point is shifted by the frame's width.
        const QPoint P = FList->viewport()->mapFrom(FList, QPoint(X, Y));
        OnDragDrop(this, Source, P.x(), P.y());
    }
}

void TListBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    // These three are set before the inherited call, because a handler run from it may call
    // BeginDrag, which reads FLeftDown.
    FLeftDown = Button == mbLeft;
    FPressed = FLeftDown && FDragMode == dmAutomatic;
    FPressPos = TPoint(X, Y);
    TWinControl::MouseDown(Button, Shift, X, Y);
}

void TListBox::BeginDrag(bool Immediate) {
    if (Immediate) {
        // Cleared first, so that the press cannot start a second drag from MouseMove.
        FPressed = false;
        rtl::BeginDrag(this);
        return;
    }
    // Not immediate: the drag waits until MouseMove has seen enough movement, and it waits only if
    // the left button is down.
    FPressed = FLeftDown;
}

void TListBox::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TWinControl::MouseMove(Shift, X, Y);
    // The distance is the sum of both directions. With a start distance of 10, a press at (20, 20)
    // becomes a drag at (25, 26), where 5 + 6 = 11.
    if (FPressed && !rtl::Dragging() &&
        (QPoint(X, Y) - QPoint(FPressPos.X, FPressPos.Y)).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the drag begins, so moves that arrive during it do not start another.
        FPressed = false;
        rtl::BeginDrag(this);
    }
}

void TListBox::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    // A release before the start distance was reached ends the waiting, and the press stays a
    // simple click.
    FPressed = false;
    FLeftDown = false;
    TWinControl::MouseUp(Button, Shift, X, Y);
}

// --- TCustomPanel, TPanel ----------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TCustomPanel) {}

TCustomPanel::TCustomPanel(TComponent* AOwner) : TWinControl(AOwner) {
    FFrame = new TPanelWidget;
    SetWidget(FFrame);
    BordersChanged();
    SetBounds(0, 0, 185, 41);
}

void TCustomPanel::SetBevelInner(TBevelCut Value) {
    FBevelInner = Value;
    BordersChanged();
}

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
    FBevelOuter = Value;
    BordersChanged();
}

void TCustomPanel::SetBevelWidth(Integer Value) {
    // Widths too small are raised and not refused: a bevel is at least 1 pixel wide, and the
    // border below may be 0.
    FBevelWidth = std::max(1, Value);
    BordersChanged();
}

void TCustomPanel::SetBorderWidth(Integer Value) {
    FBorderWidth = std::max(0, Value);
    BordersChanged();
}

void TCustomPanel::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    // The cast holds because the constructor made FFrame as a TPanelWidget.
    static_cast<TPanelWidget*>(FFrame)->Alignment = Value;
    FFrame->update();
}

void TCustomPanel::BordersChanged() {
    // Qt's frame draws one bevel, so the outer one is taken and the inner one shows just when
    // there is no outer one. bvSpace draws nothing, yet AdjustClientRect still keeps its room.
    const TBevelCut Cut = FBevelOuter != bvNone ? FBevelOuter : FBevelInner;
    if (Cut == bvNone || Cut == bvSpace) {
        FFrame->setFrameStyle(QFrame::NoFrame);
    } else {
        FFrame->setFrameStyle(QFrame::Panel | (Cut == bvLowered ? QFrame::Sunken : QFrame::Raised));
    }
    FFrame->setLineWidth(FBevelWidth);
    // The bevels and the border decide how much room the aligned controls inside have, so they are
    // laid out again.
    Realign();
}

void TCustomPanel::AdjustClientRect(TRect& Rect) const {
    // A border of 2 with both bevels 1 wide gives 2 + 1 + 1 = 4 on each side. With only the outer
    // bevel and no border, 185 x 41 leaves 183 x 39 for the controls.
    Integer Inset = FBorderWidth;
    if (FBevelOuter != bvNone) {
        Inset += FBevelWidth;
    }
    if (FBevelInner != bvNone) {
        Inset += FBevelWidth;
    }
    rtl::InflateRect(Rect, -Inset, -Inset);
}

void TCustomPanel::SetWidgetText(const QString& Value) {
    static_cast<TPanelWidget*>(FFrame)->Caption = Value;
    FFrame->update();
}

TARNEX_IMPLEMENT_CLASS(TPanel) {
    P.String("Caption", &TPanel::Caption, &TPanel::SetCaption);
    P.Enum("Alignment", &TPanel::Alignment, &TPanel::SetAlignment).Default(taCenter);
    P.Enum("BevelInner", &TPanel::BevelInner, &TPanel::SetBevelInner).Default(bvNone);
    P.Enum("BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter).Default(bvRaised);
    P.Integer("BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth).Default(1);
    P.Integer("BorderWidth", &TPanel::BorderWidth, &TPanel::SetBorderWidth).Default(0);
}

// --- TGroupBox ----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TGroupBox) {
    P.String("Caption", &TGroupBox::Caption, &TGroupBox::SetCaption);
}

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner) {
    FGroup = new QGroupBox;
    SetWidget(FGroup);
    SetBounds(0, 0, 185, 105);
}

void TGroupBox::AdjustClientRect(TRect& Rect) const {
    // As the platform: the caption's height at the top, then a 2-pixel edge all round.
    const QFontMetrics Metrics(Font()->ToQFont());
    // With a font 15 high, a box of 185 x 105 leaves the rectangle from (2, 17) to (183, 103).
    Rect.Top += Metrics.height();
    rtl::InflateRect(Rect, -2, -2);
}

bool TGroupBox::DialogChar(QChar Char) {
    if (!rtl::IsAccel(Char, Caption()) || !CanFocus()) {
        return inherited::DialogChar(Char);
    }
    // The box does not keep the focus itself but passes it on through SelectNext.
    SelectNext(nullptr, true, true);
    return true;
}

void TGroupBox::SetWidgetText(const QString& Value) {
    FGroup->setTitle(Value);
}

// --- TTabSheet, TPageControl --------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TTabSheet) {
    P.String("Caption", &TTabSheet::Caption, &TTabSheet::SetCaption);
    P.Boolean("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).Default(true);
}

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
    SetWidget(new QWidget);
}

TPageControl* TTabSheet::PageControl() const {
    // The page control is simply the parent. With no parent, or one of another class, the result
    // is null and the methods below leave the tab alone.
    return dynamic_cast<TPageControl*>(Parent());
}

void TTabSheet::SetPageControl(TPageControl* Value) {
    SetParent(Value);
}

Integer TTabSheet::PageIndex() const {
    const TPageControl* Pages = PageControl();
    // Counts the tabs as QTabWidget does, so hidden ones have a number too. A sheet outside a page
    // control gives -1.
    return Pages != nullptr && Widget() != nullptr ? Pages->FTabs->indexOf(Widget()) : -1;
}

void TTabSheet::SetTabVisible(bool Value) {
    // Kept here as well, so a sheet changed before it joins a page control has the right setting
    // when ControlInserted reads it.
    FTabVisible = Value;
    if (TPageControl* Pages = PageControl()) {
        const int Index = PageIndex();
        if (Index >= 0) {
            Pages->FTabs->setTabVisible(Index, Value);
        }
    }
}

void TTabSheet::SetWidgetText(const QString& Value) {
    // The tab's text is held by the page control. A sheet without one needs nothing here, because
    // ControlInserted takes the caption when the sheet joins.
    if (TPageControl* Pages = PageControl()) {
        const int Index = PageIndex();
        if (Index >= 0) {
            Pages->FTabs->setTabText(Index, Value);
        }
    }
}

TARNEX_IMPLEMENT_CLASS(TPageControl) {
    P.Component("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
    P.Event("OnChange", &TPageControl::OnChange);
}

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) {
    FTabs = new QTabWidget;
    QObject::connect(FTabs, &QTabWidget::currentChanged, FTabs, rtl::EventSlot(this, [this] {
                         // A change of page by the user fires OnChange; pages added, removed or
                         // chosen in code do not.
                         if (!FSettingPage) {
                             OnChange(this);
                         }
                     }));
    SetWidget(FTabs);
    SetTabStop(true);
    SetBounds(0, 0, 289, 193);
}

void TPageControl::ControlInserted(TControl* AControl) {
    if (auto* Sheet = dynamic_cast<TTabSheet*>(AControl); Sheet != nullptr && Sheet->Widget() != nullptr) {
        // Qt makes the first tab current as soon as it is added, and hiding a tab can move on to
        // another page, so the flag covers both calls.
        FSettingPage = true;
        const int Index = FTabs->addTab(Sheet->Widget(), Sheet->Caption());
        FTabs->setTabVisible(Index, Sheet->TabVisible());
        FSettingPage = false;
    }
}

void TPageControl::ControlRemoving(TControl* AControl) {
    if (auto* Sheet = dynamic_cast<TTabSheet*>(AControl); Sheet != nullptr && Sheet->Widget() != nullptr) {
        const int Index = FTabs->indexOf(Sheet->Widget());
        if (Index >= 0) {
            FSettingPage = true;
            // Removing the current tab makes Qt choose another one, which is not the user's
            // change. The page's widget is taken out of the tabs but not deleted.
            FTabs->removeTab(Index);
            FSettingPage = false;
        }
    }
}

bool TPageControl::DialogChar(QChar Char) {
    // Tabs are tried from the left, and the first visible and enabled one with this accelerator
    // wins.
    for (int I = 0; I < FTabs->count(); ++I) {
        const TTabSheet* Sheet = Pages(I);
        if (Sheet != nullptr && Sheet->TabVisible() && FTabs->isTabEnabled(I) &&
            rtl::IsAccel(Char, Sheet->Caption()) && CanFocus()) {
            FTabs->setCurrentIndex(I);  // not FSettingPage: OnChange fires as for a click
            return true;
        }
    }
    // With no matching tab the key goes to the active page alone, so an accelerator on a page in
    // the background cannot act unseen.
    TTabSheet* Page = ActivePage();
    return Page != nullptr && Page->Visible() && Page->DialogChar(Char);
}

Integer TPageControl::PageCount() const {
    return FTabs->count();
}

TTabSheet* TPageControl::Pages(Integer Index) const {
    QWidget* Page = FTabs->widget(Index);
    // QTabWidget returns null for an index outside its tabs, and that becomes an error here.
    if (Page == nullptr) {
        throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
    }
    return dynamic_cast<TTabSheet*>(rtl::FindControl(Page));
}

TTabSheet* TPageControl::ActivePage() const {
    QWidget* Page = FTabs->currentWidget();
    return Page != nullptr ? dynamic_cast<TTabSheet*>(rtl::FindControl(Page)) : nullptr;
}

void TPageControl::SetActivePage(TTabSheet* Value) {
    // A sheet of another page control is ignored just as null is, and the active page stays.
    if (Value == nullptr || Value->PageControl() != this) {
        return;
    }
    FSettingPage = true;
    FTabs->setCurrentWidget(Value->Widget());
    FSettingPage = false;
}

Integer TPageControl::ActivePageIndex() const {
    return FTabs->currentIndex();
}

void TPageControl::SetActivePageIndex(Integer Value) {
    // An index out of range is ignored here, while Pages raises an error for it.
    if (Value < 0 || Value >= FTabs->count()) {
        return;
    }
    FSettingPage = true;
    FTabs->setCurrentIndex(Value);
    FSettingPage = false;
}

// --- TStatusBar ---------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TStatusPanel) {
    P.Enum("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment).Default(taLeftJustify);
    P.Enum("Style", &TStatusPanel::Style, &TStatusPanel::SetStyle).Default(psText);
    P.String("Text", &TStatusPanel::Text, &TStatusPanel::SetText);
    P.Integer("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth).Default(50);
}

TStatusPanel::TStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}

void TStatusPanel::SetText(const QString& Value) {
    FText = Value;
    // Tells the collection that a panel has changed, which has the bar repainted through
    // TStatusPanels::Update. The other setters do the same.
    Changed(false);
}

void TStatusPanel::SetWidth(Integer Value) {
    // A negative width would make the following panels start further left, so it becomes 0.
    FWidth = std::max(0, Value);
    Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle Value) {
    FStyle = Value;
    Changed(false);
}

void TStatusPanel::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    Changed(false);
}

TARNEX_IMPLEMENT_CLASS(TStatusPanels) {}

TStatusPanels::TStatusPanels(TStatusBar* Owner)
    : TOwnedCollection(Owner, TStatusPanel::StaticClass()), FBar(Owner) {}

void TStatusPanels::Update(TCollectionItem*) {
    // The whole bar is repainted: a new width moves the panels after it, so repainting one panel
    // would not be enough.
    FBar->Invalidate();
}

TARNEX_IMPLEMENT_CLASS(TStatusBar) {
    P.Collection("Panels", &TStatusBar::Panels);
    P.Boolean("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).Default(false);
    P.String("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
}

TStatusBar::TStatusBar(TComponent* AOwner)
    : TWinControl(AOwner), FPanels(std::make_unique<TStatusPanels>(this)) {
    SetWidget(new TStatusWidget(*this));
    SetBounds(0, 0, 185, 19);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar() {
    DetachWidget();
    // The widget paints from this object: it goes first.
    delete Widget();
}

void TStatusBar::SetSimplePanel(bool Value) {
    FSimplePanel = Value;
    Invalidate();
}

void TStatusBar::SetSimpleText(const QString& Value) {
    FSimpleText = Value;
    Invalidate();
}

TRect TStatusBar::PanelRect(int Index) const {
    const TStatusPanel* Panel = FPanels->Items(Index);
    // Nothing is cached: the left edge is the sum of the widths before this panel, so a change of
    // width takes effect at the next paint.
    Integer Left = 0;
    for (int I = 0; I < Index; ++I) {
        Left += FPanels->Items(I)->Width();
    }
    // The last panel reaches to the end of the bar. Widths of 50, 80 and 50 in a bar of 300 give 0
    // to 50, 50 to 130 and 130 to 300. In a bar narrower than the panels before it, the last one
    // is empty and not reversed.
    const Integer Right = Index == FPanels->Count() - 1 ? std::max(Left, Width()) : Left + Panel->Width();
    return TRect(Left, 0, Right, Height());
}

void TStatusBar::Invalidate() {
    if (QWidget* W = Widget()) {
        W->update();
    }
}

void TStatusWidget::paintEvent(QPaintEvent*) {
    QPainter Painter(this);
    Painter.setFont(font());
    // In simple mode one text takes the whole bar and the panels are not drawn, though they are
    // kept.
    if (FBar.SimplePanel()) {
        Painter.drawText(rect().adjusted(2, 0, -2, 0), static_cast<int>(rtl::QtAlignment(taLeftJustify)),
                         FBar.SimpleText());
        return;
    }
    for (int I = 0; I < FBar.Panels()->Count(); ++I) {
        const QRect R = FBar.PanelRect(I).ToQRect();
        // Qt draws the outline of a rectangle one pixel beyond its width and height, so it is made
        // smaller to stay within the panel.
        Painter.drawRect(R.adjusted(0, 0, -1, -1));
        TStatusPanel* Panel = FBar.Panels()->Items(I);
        // An owner-drawn panel without a handler goes on to the code below and shows its text like
        // the others.
        if (Panel->Style() == psOwnerDraw && FBar.OnDrawPanel) {
            // Inside the border; the handler's canvas starts with the bar's font.
            TCanvas Canvas(&Painter);
            Canvas.Font()->Assign(FBar.Font());
            FBar.SetPaintingCanvas(&Canvas);
            rtl::GuardEvent(&FBar, [&] {
                FBar.OnDrawPanel(&FBar, Panel, TRect(R.left() + 1, R.top() + 1, R.right() - 1, R.bottom() - 1));
            });
            // The canvas lives only within this block, so the bar must not keep its address.
            FBar.SetPaintingCanvas(nullptr);
            // The handler draws with the same painter and may have changed its font, pen or brush.
            // They are set back so the next panels look as usual.
            Painter.setFont(font());
            Painter.setPen(QPen());
            Painter.setBrush(QBrush());
            continue;
        }
        Painter.drawText(R.adjusted(2, 0, -2, 0), static_cast<int>(rtl::QtAlignment(Panel->Alignment())),
                         Panel->Text());
    }
}

// --- TSplitter ----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TSplitter) {
    P.Boolean("AutoSnap", &TSplitter::AutoSnap, &TSplitter::SetAutoSnap).Default(true);
    P.Integer("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize).Default(30);
    P.Event("OnMoved", &TSplitter::OnMoved);
}

TSplitter::TSplitter(TComponent* AOwner) : TControl(AOwner) {
    SetWidget(new QWidget);
    SetBounds(0, 0, 3, 100);
    SetAlign(alLeft);
    UpdateCursor();
}

void TSplitter::UpdateCursor() {
    if (QWidget* W = Widget()) {
        // A bar aligned to the top or bottom is dragged up and down; in all other cases it moves
        // sideways.
        W->setCursor(Align() == alTop || Align() == alBottom ? Qt::SplitVCursor : Qt::SplitHCursor);
    }
}

TControl* TSplitter::ResizedControl() const {
    const TWinControl* P = Parent();
    if (P == nullptr) {
        return nullptr;
    }
    // The point just outside the bar on the side of the control it resizes.
    TPoint At(Left(), Top());
    switch (Align()) {
        case alLeft:
            // A bar at 100 gives the point 99, the last column of a control that reaches from 0 to
            // 100. On the right side the point is the first one past the bar.
            At.X -= 1;
            break;
        case alRight:
            At.X += Width();
            break;
        case alTop:
            At.Y -= 1;
            break;
        case alBottom:
            At.Y += Height();
            break;
        default:
            return nullptr;
    }
    for (int I = 0; I < P->ControlCount(); ++I) {
        TControl* C = P->Controls(I);
        // The bar itself is skipped, and so are hidden and disabled controls, which cannot be
        // resized by dragging.
        if (C == this || !C->Visible() || !C->Enabled()) {
            continue;
        }
        // A copy, so widening it below does not touch the control. One snapped to 100..100 becomes
        // 99..100 here and contains the point 99, so the user can pull it open again.
        TRect R = C->BoundsRect();
        // A control snapped to nothing still counts, on its side of the bar.
        if (R.Width() == 0) {
            (Align() == alLeft || Align() == alTop) ? --R.Left : ++R.Right;
        }
        if (R.Height() == 0) {
            (Align() == alLeft || Align() == alTop) ? --R.Top : ++R.Bottom;
        }
        if (R.Contains(At)) {
            return C;
        }
    }
    return nullptr;
}

bool TSplitter::WidgetEvent(QObject* Watched, QEvent* Event) {
    if (Watched != Widget()) {
        return inherited::WidgetEvent(Watched, Event);
    }
    const bool Horizontal = Align() == alLeft || Align() == alRight;
    // Measured in the parent's coordinates, because the bar moves during the drag and a position
    // relative to it would shift along.
    const auto PositionOf = [&](const QMouseEvent* Mouse) {
        const QPoint InParent = Widget()->mapToParent(Mouse->position().toPoint());
        return Horizontal ? InParent.x() : InParent.y();
    };
    switch (Event->type()) {
        case QEvent::Enter:
            UpdateCursor();  // Align may have changed
            return false;
        case QEvent::MouseButtonPress: {
            auto* Mouse = static_cast<QMouseEvent*>(Event);
            if (Mouse->button() != Qt::LeftButton || Parent() == nullptr) {
                return false;
            }
            // While FControl is set a drag is running. If none is found, the press is left alone
            // and the later moves and release do nothing.
            FControl = ResizedControl();
            if (FControl == nullptr) {
                return false;
            }
            FDownPos = PositionOf(Mouse);
            FStartSize = Horizontal ? FControl->Width() : FControl->Height();
            // What the other controls of this orientation leave, less MinSize for the rest.
            const TRect Client = Parent()->ClientRect();
            FMaxSize = (Horizontal ? Client.Width() : Client.Height()) - FMinSize;
            for (int I = 0; I < Parent()->ControlCount(); ++I) {
                const TControl* C = Parent()->Controls(I);
                const bool Same = Horizontal ? (C->Align() == alLeft || C->Align() == alRight)
                                             : (C->Align() == alTop || C->Align() == alBottom);
                if (C->Visible() && Same) {
                    FMaxSize -= Horizontal ? C->Width() : C->Height();
                }
            }
            // The loop took off the dragged control too, so its size comes back. With 500 of room,
            // MinSize 30, this control 120, the bar 3 and another control 80: 500 - 30 - 120 - 3 -
            // 80 + 120 = 387.
            FMaxSize += FStartSize;
            return true;
        }
        case QEvent::MouseMove: {
            if (FControl == nullptr) {
                return false;
            }
            // The control may have gone during the drag: look for it among the siblings.
            bool Present = false;
            for (int I = 0; Parent() != nullptr && I < Parent()->ControlCount(); ++I) {
                // The pointer is only compared, not followed, since the control may already have
                // been destroyed.
                Present = Present || Parent()->Controls(I) == FControl;
            }
            if (!Present) {
                FControl = nullptr;
                return true;
            }
            // Taken from where the press began, and not from the last move, so limits and snapping
            // on the way leave no error in the size.
            const Integer Split = PositionOf(static_cast<QMouseEvent*>(Event)) - FDownPos;
            // Ten pixels to the right make a control on the left 10 wider and one on the right 10
            // narrower.
            Integer Size = (Align() == alLeft || Align() == alTop) ? FStartSize + Split : FStartSize - Split;
            // When there is less room than MinSize, FMaxSize is the smaller of the two; the inner
            // max keeps the limits in the order std::clamp needs.
            Size = std::clamp(Size, FMinSize, std::max(FMinSize, FMaxSize));
            // The clamp has already raised smaller sizes to MinSize, so reaching the limit closes
            // the control: with 30, a size of 31 stays and 30 becomes 0.
            if (FAutoSnap && Size <= FMinSize) {
                Size = 0;
            }
            if (Horizontal) {
                FControl->SetWidth(Size);
            } else {
                FControl->SetHeight(Size);
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (FControl == nullptr) {
                return false;
            }
            // Cleared before OnMoved, so the drag is over even if the handler raises an error. The
            // event comes once, at the release, and not for the moves.
            FControl = nullptr;
            OnMoved(this);
            return true;
        default:
            return inherited::WidgetEvent(Watched, Event);
    }
}

// --- TImage -------------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TImage) {
    P.Boolean("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize).Default(false);
    P.Boolean("Center", &TImage::Center, &TImage::SetCenter).Default(false);
    P.Object("Picture", &TImage::Picture);
    P.Boolean("Proportional", &TImage::Proportional, &TImage::SetProportional).Default(false);
    P.Boolean("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false);
}

TImage::TImage(TComponent* AOwner) : TControl(AOwner), FPicture(std::make_unique<TPicture>()) {
    // A change inside the picture itself also leads to Changed, so the size and the painting
    // follow without the picture being set again.
    FPicture->OnChange = MakeEvent(this, &TImage::PictureChanged);
    SetWidget(new TImageWidget(*this));
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage() {
    DetachWidget();
    // The widget paints from this object: it goes first.
    delete Widget();
}

void TImage::SetAutoSize(bool Value) {
    FAutoSize = Value;
    Changed();
}

void TImage::SetCenter(bool Value) {
    FCenter = Value;
    Changed();
}

void TImage::SetProportional(bool Value) {
    FProportional = Value;
    Changed();
}

void TImage::SetStretch(bool Value) {
    FStretch = Value;
    Changed();
}

void TImage::PictureChanged(TObject*) {
    Changed();
}

void TImage::Changed() {
    // An empty picture would shrink the control to nothing, so it leaves the size as it was.
    if (FAutoSize && FPicture->Width() > 0 && FPicture->Height() > 0) {
        SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
    }
    if (QWidget* W = Widget()) {
        W->update();
    }
}

TRect TImage::DestRect() const {
    Integer W = FPicture->Width();
    Integer H = FPicture->Height();
    const Integer CW = ClientWidth();
    const Integer CH = ClientHeight();
    // Stretch scales in both directions. Proportional alone scales only a picture too large for
    // the control, so a small one keeps its own size.
    if (FStretch || (FProportional && (W > CW || H > CH))) {
        if (FProportional && W > 0 && H > 0) {
            const double Aspect = static_cast<double>(W) / H;
            // The longer side is fitted first. A picture of 200 x 100 in 105 x 105 has the aspect
            // 2 and becomes 105 x 52, the fraction being cut off.
            if (W > H) {
                W = CW;
                H = static_cast<Integer>(CW / Aspect);
                // Fitting the width may still leave the picture too high: 400 x 300 in 200 x 100
                // gives 200 x 150 at first, and then 133 x 100.
                if (H > CH) {
                    H = CH;
                    W = static_cast<Integer>(CH * Aspect);
                }
            } else {
                // Upright and square pictures start with the height: 100 x 200 in 105 x 60 becomes
                // 30 x 60.
                H = CH;
                W = static_cast<Integer>(CH * Aspect);
                if (W > CW) {
                    W = CW;
                    H = static_cast<Integer>(CW / Aspect);
                }
            }
        } else {
            // Stretch without Proportional fills the control and ignores the aspect. An empty
            // picture comes here too, which keeps the division above from meeting a zero height.
            W = CW;
            H = CH;
        }
    }
    TRect R(0, 0, W, H);
    if (FCenter) {
        // A height of 52 in 105 starts at 26. If an unscaled picture is larger than the control,
        // the offset is negative and its middle part shows.
        rtl::OffsetRect(R, (CW - W) / 2, (CH - H) / 2);
    }
    return R;
}

namespace {
// The classes of this unit that component streams may name.
[[maybe_unused]] const bool StdCtrlsClassesRegistered =
    (rtl::RegisterClasses({TLabel::StaticClass(), TEdit::StaticClass(), TMemo::StaticClass(),
                           TButton::StaticClass(), TCheckBox::StaticClass(), TRadioButton::StaticClass(),
                           TComboBox::StaticClass(), TListBox::StaticClass(), TCustomPanel::StaticClass(),
                           TPanel::StaticClass(), TGroupBox::StaticClass(), TPageControl::StaticClass(),
                           TTabSheet::StaticClass(), TStatusBar::StaticClass(), TSplitter::StaticClass(),
                           TImage::StaticClass()}),
     true);
}  // namespace
