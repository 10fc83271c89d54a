/*
 * Ties form controls to a field of a dataset through a TFieldDataLink. Notices from the link come
 * in through DataChange or ShowFieldValue, which show the field; a change by the user first asks
 * the link for Edit and, in most controls, marks it Modified, after which the link's OnUpdateData
 * copies the control's content into the field. The edit, the memo and the check box use FLoading
 * to tell their own showing of the field from a change by the user. The lookup combo instead
 * writes the picked key straight into the field and has a second link that refills its items.
 */
#include "platform/widgets/DBCtrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>

#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/Spin.h"

namespace rtl {
void ForEachLookupRow(TDataSet* List, const QString& KeyField, const QString& ListField,
                      const std::function<void(const QString& Text, const QVariant& Key)>& Row) {
    if (List == nullptr || !List->Active()) {
        return;
    }
    TField* Key = List->FindField(KeyField);
    // Only the first name of a list is used: "NOME; UF" gives "NOME", and the trim drops blanks
    // around it.
    TField* Shown = List->FindField(ListField.section(u';', 0, 0).trimmed());
    if (Key == nullptr || Shown == nullptr) {
        return;
    }
    for (Integer I = 0; I < List->RecordCount(); ++I) {
        // Both fields are read inside the callback, while the dataset stands on record I; outside
        // it they would give the current record's values.
        List->ForRecord(I, [&] { Row(Shown->DisplayText(), Key->Value()); });
    }
}
}  // namespace rtl

// SetDataSource, SetDataField and the source's free notice of a single-field control; each
// shows the field again through its DataChange.
#define TARNEX_DB_CONTROL_BINDING_IMPL(Class)                                      \
    void Class::SetDataSource(TDataSource* Value) {                                \
        FDataLink->SetDataSourceOf(this, Value);                                   \
        DataChange();                                                              \
    }                                                                              \
    void Class::SetDataField(const QString& Value) {                               \
        FDataLink->SetFieldName(Value);                                            \
        DataChange();                                                              \
    }                                                                              \
    void Class::Notification(TComponent* AComponent, TOperation Operation) {       \
        inherited::Notification(AComponent, Operation);                            \
        if (Operation == opRemove && FDataLink != nullptr && AComponent == DataSource()) { \
            FDataLink->SetDataSource(nullptr);                                     \
        }                                                                          \
    }

#define TARNEX_DB_CONTROL_PROPERTIES(Class)                                            \
    P.Component("DataSource", &Class::DataSource, &Class::SetDataSource);              \
    P.String("DataField", &Class::DataField, &Class::SetDataField);                    \
    P.Boolean("ReadOnly", &Class::ReadOnly, &Class::SetReadOnly).Default(false)

namespace {
// The control is going: its link's last notices reach nothing, and it leaves the source.
void Soltar(TFieldDataLink* Link) {
    // The handlers capture the control being destroyed, so they are cleared before the source is
    // taken away; in the other order, the notices that leaving the source may send would still
    // reach it.
    Link->OnDataChange = TNotifyEvent();
    Link->OnEditingChange = TNotifyEvent();
    Link->OnUpdateData = TNotifyEvent();
    Link->OnActiveChange = TNotifyEvent();
    Link->OnFocusControl = TNotifyEvent();
    Link->SetDataSource(nullptr);
}

// Set while the control shows the field: its own change notices mark nothing.
class TGuardaCarga {
public:
    // The earlier value is kept rather than assumed false: when one guarded method runs inside
    // another, the inner guard puts back true and the flag drops only with the outermost one.
    explicit TGuardaCarga(bool& Flag) : FFlag(Flag), FAntes(Flag) { FFlag = true; }
    ~TGuardaCarga() { FFlag = FAntes; }
    TGuardaCarga(const TGuardaCarga&) = delete;
    TGuardaCarga& operator=(const TGuardaCarga&) = delete;

private:
    bool& FFlag;
    bool FAntes;
};

// Leaving a control writes its pending change; when the field refuses it the control keeps the
// focus and the error goes to Application().HandleException (false: the exit stops there).
bool GravarAoSair(TWinControl* Control, TFieldDataLink* Link) {
    // Only an Exception is handled here. The caller must stop its exit on false, without running
    // the inherited DoExit, or the control would count as left with its change still unwritten.
    try {
        Link->UpdateRecord();
    } catch (Exception& E) {
        if (Control->CanFocus()) {
            Control->SetFocus();
        }
        rtl::Application().HandleException(E, Control);
        return false;
    }
    return true;
}

// Control characters such as Tab (9), Enter (13) and Escape (27) lie below 0x20 and are not text;
// accented letters are, lying above 0x7F.
bool TeclaDeTexto(QChar Key) {
    return Key.unicode() >= 0x20 && Key.unicode() != 0x7F;
}

// Backspace, Ctrl+V and Ctrl+X as characters.
bool TeclaDeEdicao(QChar Key) {
    return Key == QChar(8) || Key == QChar(0x16) || Key == QChar(0x18);
}
}  // namespace

// ---- TDBEdit ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TDBEdit) {
    TARNEX_DB_CONTROL_PROPERTIES(TDBEdit);
}

TDBEdit::TDBEdit(TComponent* AOwner) : TMaskEdit(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    FDataLink->OnDataChange = [this](TObject*) { DataChange(); };
    FDataLink->OnEditingChange = [this](TObject*) { EditingChange(); };
    FDataLink->OnUpdateData = [this](TObject*) { UpdateData(); };
    FDataLink->OnFocusControl = [this](TObject*) {
        if (CanFocus()) {
            SetFocus();
        }
    };
    // textChanged also comes when the program sets the text, so without the FLoading test each
    // showing of the field would mark the record as changed.
    QObject::connect(LineEdit(), &QLineEdit::textChanged, LineEdit(), rtl::EventSlot(this, [this] {
                         if (!FLoading) {
                             FDataLink->Modified();
                         }
                     }));
    // The qualified call sets the edit's own read-only state; plain SetReadOnly is the binding's
    // and would change the link. The edit starts locked and EditingChange unlocks it once the link
    // is editing.
    TEdit::SetReadOnly(true);
}

TDBEdit::~TDBEdit() {
    DetachWidget();
    Soltar(FDataLink.get());
}

TARNEX_DB_CONTROL_BINDING_IMPL(TDBEdit)

bool TDBEdit::EditCanModify() const {
    return FDataLink->Edit();
}

void TDBEdit::KeyDown(Word& Key, TShiftState Shift) {
    const bool Ctrl = Shift.Contains(ssCtrl);
    // Escape with a change pending goes back to the field's value and is used up here; with
    // nothing changed it goes on to the inherited handling.
    if (Key == VK_ESCAPE && Modified()) {
        FDataLink->Reset();
        SelectAll();
        Key = 0;
        return;
    }
    // Keys that change the text ask for editing before the inherited handling, so that the edit is
    // unlocked by the time they act. The result needs no test: when editing is refused the edit
    // stays read-only. Ctrl+C is not listed, as copying changes nothing.
    if (Key == VK_DELETE || Key == VK_BACK || (Key == VK_INSERT && Shift.Contains(ssShift)) ||
        (Ctrl && (Key == 'V' || Key == 'X' || Key == 'Z'))) {
        FDataLink->Edit();
    }
    inherited::KeyDown(Key, Shift);
}

void TDBEdit::FilterKey(QChar& Key) {
    // An empty set of valid characters (as the dictionary leaves fields) takes every key.
    if (TeclaDeTexto(Key) && Field() != nullptr && Field()->ValidChars().any() && !Field()->IsValidChar(Key)) {
        rtl::MessageBeep();
        Key = QChar();
        return;
    }
    // Comes after the character check, so a refused character does not put the dataset into edit.
    // Edit is called only for keys that change the text; others, such as Enter, pass untouched.
    if ((TeclaDeTexto(Key) || TeclaDeEdicao(Key)) && !FDataLink->Edit()) {
        Key = QChar();
    }
}

void TDBEdit::DoEnter() {
    // Set before Reset, because DataChange reads it to choose between the field's edit text and
    // its display text.
    FFocused = true;
    FDataLink->Reset();
    inherited::DoEnter();
}

void TDBEdit::DoExit() {
    if (!GravarAoSair(this, FDataLink.get())) {
        SelectAll();
        return;
    }
    // The order matters: the text is written first, then FFocused drops, then Reset shows the
    // display text. Resetting earlier would replace what was typed before it reached the field.
    // After a refused write FFocused stays true, as the control keeps the focus.
    FFocused = false;
    FDataLink->Reset();
    inherited::DoExit();
}

void TDBEdit::DataChange() {
    const TGuardaCarga Carga(FLoading);
    TField* F = Field();
    if (F == nullptr) {
        SetText(QString());
        SetModified(false);
        return;
    }
    // The mask is set before the old text is noted and the new one shown, so both are compared
    // under the same mask and IsMasked below answers for this field.
    SetEditMask(F->EditMask());
    if (MaxLength() == 0 && (F->DataType() == ftString || F->DataType() == ftWideString)) {
        SetMaxLength(F->Size());
    }
    // The same text shown again (the dataset going into edit at the first key) keeps the caret
    // and the selection.
    const QString Antes = LineEdit()->text();
    const int Cursor = LineEdit()->cursorPosition();
    const int Inicio = LineEdit()->selectionStart();
    const int Selecao = LineEdit()->selectionLength();
    // A masked edit shows the edit text even without the focus. An unmasked one shows it only
    // while focused on a field that can be changed; a focused read-only field keeps its display
    // text.
    if (IsMasked() || (FFocused && FDataLink->CanModify())) {
        SetText(F->Text());
    } else {
        SetText(F->DisplayText());
    }
    if (LineEdit()->text() == Antes) {
        if (Selecao > 0) {
            // The caret at the selection's end where it was there.
            if (Cursor == Inicio) {
                // A negative length selects backwards. With characters 2 to 4 selected and the
                // caret at 2, Inicio is 2 and Selecao 3: setSelection(5, -3) marks the same three
                // characters and leaves the caret at 2.
                LineEdit()->setSelection(Inicio + Selecao, -Selecao);
            } else {
                LineEdit()->setSelection(Inicio, Selecao);
            }
        } else {
            LineEdit()->setCursorPosition(Cursor);
        }
    }
    // The text now comes from the field, so KeyDown finds nothing for Escape to undo.
    SetModified(false);
}

void TDBEdit::EditingChange() {
    TEdit::SetReadOnly(!FDataLink->Editing());
}

void TDBEdit::UpdateData() {
    // Checked before the field is touched: an exception here leaves the field as it was, and when
    // it comes up while leaving the control, GravarAoSair reports it and keeps the focus.
    ValidateEdit();
    Field()->SetEditText(Text());
}

// ---- TDBMemo ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TDBMemo) {
    TARNEX_DB_CONTROL_PROPERTIES(TDBMemo);
    P.Integer("MaxLength", &TDBMemo::MaxLength, &TDBMemo::SetMaxLength).Default(0);
}

TDBMemo::TDBMemo(TComponent* AOwner) : TMemo(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    FDataLink->OnDataChange = [this](TObject*) { DataChange(); };
    FDataLink->OnEditingChange = [this](TObject*) { EditingChange(); };
    FDataLink->OnUpdateData = [this](TObject*) { UpdateData(); };
    QObject::connect(PlainTextEdit(), &QPlainTextEdit::textChanged, PlainTextEdit(),
                     rtl::EventSlot(this, [this] { UserChange(); }));
    TMemo::SetReadOnly(true);
}

TDBMemo::~TDBMemo() {
    DetachWidget();
    Soltar(FDataLink.get());
}

TARNEX_DB_CONTROL_BINDING_IMPL(TDBMemo)

bool TDBMemo::EnsureEditing() {
    return FDataLink->Edit();
}

void TDBMemo::KeyDown(Word& Key, TShiftState Shift) {
    const bool Ctrl = Shift.Contains(ssCtrl);
    // Backspace is missing here because it reaches KeyPress as character 8, which asks for editing
    // there. Unlike in TDBEdit, a key is dropped when editing is refused.
    if (Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift)) ||
        (Ctrl && (Key == 'V' || Key == 'X' || Key == 'Z'))) {
        if (!EnsureEditing()) {
            Key = 0;
            return;
        }
    }
    // Reset shows the field again, but the key is not cleared, so the inherited handling still
    // sees Escape.
    if (Key == VK_ESCAPE && FDataLink->Editing()) {
        FDataLink->Reset();
    }
    inherited::KeyDown(Key, Shift);
}

void TDBMemo::KeyPress(QChar& Key) {
    // Key is passed by reference, so the checks below judge whatever the inherited handling leaves
    // in it.
    inherited::KeyPress(Key);
    // Enter changes the text only where the memo takes returns; elsewhere it must not put the
    // dataset into edit.
    const bool Linha = Key == QChar(13) && WantReturns();
    if (!(TeclaDeTexto(Key) || TeclaDeEdicao(Key) || Linha)) {
        return;
    }
    if (TeclaDeTexto(Key) && Field() != nullptr && Field()->ValidChars().any() && !Field()->IsValidChar(Key)) {
        rtl::MessageBeep();
        Key = QChar();
        return;
    }
    if (!EnsureEditing()) {
        Key = QChar();
        return;
    }
    // The selected text is taken off because the new character replaces it. With a limit of 10 and
    // a full memo, a selection of 3 gives 7 and the key passes; without a selection 10 >= 10 drops
    // it. Backspace is exempt, or a full memo could not be shortened with it.
    if (FMaxLength > 0 && Key != QChar(8) &&
        PlainTextEdit()->toPlainText().size() - PlainTextEdit()->textCursor().selectedText().size() >= FMaxLength) {
        Key = QChar();
    }
}

void TDBMemo::DoExit() {
    if (GravarAoSair(this, FDataLink.get())) {
        inherited::DoExit();
    }
}

void TDBMemo::SetSelText(const QString& Value) {
    if (!EnsureEditing()) {
        return;
    }
    // insertText replaces the cursor's selection, and the textChanged it causes reaches
    // UserChange, which marks the link as modified.
    PlainTextEdit()->textCursor().insertText(Value);
}

void TDBMemo::UserChange() {
    if (!FLoading) {
        FDataLink->Modified();
    }
}

void TDBMemo::DataChange() {
    const TGuardaCarga Carga(FLoading);
    const QString Novo = Field() != nullptr ? Field()->AsString() : QString();
    // Going into edit shows the field again with the same text; setting it only when it differs
    // keeps the caret and the selection where the user has them.
    if (Novo != Text()) {
        SetText(Novo);
    }
}

void TDBMemo::EditingChange() {
    TMemo::SetReadOnly(!FDataLink->Editing());
}

void TDBMemo::UpdateData() {
    Field()->SetAsString(Text());
}

// ---- TDBComboBox --------------------------------------------------------------------------------

namespace {
// Asks the combo's OnDropDown before its list opens (a click on it, Alt+Down, Alt+Up or F4).
class TFiltroDropDown : public QObject {
public:
    TFiltroDropDown(TDBComboBox* Combo, QObject* Pai) : QObject(Pai), FCombo(Combo) {}
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        bool Abrir = Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick;
        if (Event->type() == QEvent::KeyPress) {
            const auto* K = static_cast<QKeyEvent*>(Event);
            Abrir = K->key() == Qt::Key_F4 ||
                    ((K->key() == Qt::Key_Down || K->key() == Qt::Key_Up) && (K->modifiers() & Qt::AltModifier));
        }
        // Without a handler, or for an event that does not open the list, the event takes its
        // normal way.
        if (!Abrir || !FCombo->OnDropDown) {
            return QObject::eventFilter(Watched, Event);
        }
        bool Permitir = true;
        FCombo->OnDropDown(FCombo, Permitir);
        // Returning true swallows the event, so the list stays closed. Permitir starts as true, so
        // a handler that leaves it alone lets the list open.
        return !Permitir;
    }

private:
    TDBComboBox* FCombo;
};
}  // namespace

TARNEX_IMPLEMENT_CLASS(TDBComboBox) {
    TARNEX_DB_CONTROL_PROPERTIES(TDBComboBox);
    P.Event("OnClick", &TDBComboBox::OnClick);
}

TDBComboBox::TDBComboBox(TComponent* AOwner) : TComboBox(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    FDataLink->OnDataChange = [this](TObject*) { DataChange(); };
    FDataLink->OnUpdateData = [this](TObject*) { UpdateData(); };
    // Qt emits activated only for a choice by the user, not when the index is set by code, so
    // Refresh does not come back here as a pick.
    QObject::connect(ComboBox(), &QComboBox::activated, ComboBox(),
                     rtl::EventSlot(this, [this](int Index) { SelectItem(Index); }));
    // The filter is a QObject child of the combo box, which deletes it.
    ComboBox()->installEventFilter(new TFiltroDropDown(this, ComboBox()));
}

TDBComboBox::~TDBComboBox() {
    DetachWidget();
    Soltar(FDataLink.get());
}

TARNEX_DB_CONTROL_BINDING_IMPL(TDBComboBox)

void TDBComboBox::KeyDown(Word& Key, TShiftState Shift) {
    // Edit is asked only for the keys that change the text; the others go straight on to the
    // inherited handling.
    if ((Key == VK_DELETE || Key == VK_BACK || (Shift.Contains(ssCtrl) && (Key == 'V' || Key == 'X'))) &&
        !FDataLink->Edit()) {
        Key = 0;
        return;
    }
    inherited::KeyDown(Key, Shift);
}

void TDBComboBox::KeyPress(QChar& Key) {
    inherited::KeyPress(Key);
    if (TeclaDeTexto(Key) && Style() != csDropDownList && !FDataLink->Edit()) {
        Key = QChar();
        return;
    }
    // The mark is set before the character enters the text. That is enough, as UpdateData reads
    // the text only when the record is written.
    if (TeclaDeTexto(Key) && Style() != csDropDownList) {
        FDataLink->Modified();
    }
}

void TDBComboBox::DoExit() {
    if (GravarAoSair(this, FDataLink.get())) {
        inherited::DoExit();
    }
}

void TDBComboBox::Refresh() {
    const TGuardaCarga Carga(FLoading);
    const QString Texto = Field() != nullptr ? Field()->Text() : QString();
    const Integer Indice = Items()->IndexOf(Texto);
    // With items "A" and "B" and a field holding "C", IndexOf gives -1: a list-only combo then
    // shows no item, while an editable one shows "C" as free text.
    if (Indice >= 0 || Style() == csDropDownList) {
        SetItemIndex(Indice);
    } else {
        // The index is cleared first, because clearing it also empties an editable combo's text;
        // the other way round the field's text would be lost.
        SetItemIndex(-1);
        SetText(Texto);
    }
}

void TDBComboBox::DataChange() {
    Refresh();
}

void TDBComboBox::SelectItem(Integer Index) {
    if (Index < 0 || Index >= Items()->Count()) {
        return;
    }
    // By now the combo box already shows the picked item, so a refusal must show the field again.
    if (!FDataLink->Edit()) {
        Refresh();
        return;
    }
    {
        const TGuardaCarga Carga(FLoading);
        SetItemIndex(Index);  // going into edit showed the field again
    }
    FDataLink->Modified();
    OnClick(this);
}

void TDBComboBox::UpdateData() {
    Field()->SetEditText(Text());
}

// ---- TDBCheckBox --------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TDBCheckBox) {
    TARNEX_DB_CONTROL_PROPERTIES(TDBCheckBox);
    P.String("ValueChecked", &TDBCheckBox::ValueChecked, &TDBCheckBox::SetValueChecked);
    P.String("ValueUnchecked", &TDBCheckBox::ValueUnchecked, &TDBCheckBox::SetValueUnchecked);
}

TDBCheckBox::TDBCheckBox(TComponent* AOwner) : TCheckBox(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    FDataLink->OnDataChange = [this](TObject*) { DataChange(); };
    FDataLink->OnUpdateData = [this](TObject*) {
        TField* F = Field();
        if (F->DataType() == ftBoolean) {
            F->SetAsBoolean(Checked());
        } else {
            F->SetAsString(Checked() ? FValueChecked : FValueUnchecked);
        }
    };
}

TDBCheckBox::~TDBCheckBox() {
    DetachWidget();
    Soltar(FDataLink.get());
}

TARNEX_DB_CONTROL_BINDING_IMPL(TDBCheckBox)

void TDBCheckBox::SetValueChecked(const QString& Value) {
    FValueChecked = Value;
    // The same field value can now mean another state: a field holding "S" is unchecked under "1"
    // and becomes checked once ValueChecked is "S".
    DataChange();
}

void TDBCheckBox::SetValueUnchecked(const QString& Value) {
    FValueUnchecked = Value;
    DataChange();
}

void TDBCheckBox::DataChange() {
    const TGuardaCarga Carga(FLoading);
    TField* F = Field();
    bool Marcado = false;
    // A null field shows as unchecked, and so does any text other than ValueChecked, whether or
    // not it equals ValueUnchecked. The comparison ignores case, so "s" matches "S".
    if (F != nullptr && !F->IsNull()) {
        Marcado = F->DataType() == ftBoolean ? F->AsBoolean()
                                             : F->Text().compare(FValueChecked, Qt::CaseInsensitive) == 0;
    }
    SetChecked(Marcado);
}

void TDBCheckBox::Click() {
    // Setting the state from code can arrive here too; while the field is being shown it must not
    // count as a click.
    if (FLoading) {
        return;
    }
    // Read before Edit, because going into edit shows the field again and undoes the click. With a
    // field of "0" just ticked, Novo is true, Edit puts the box back to unchecked,
    // SetChecked(Novo) ticks it again and UpdateRecord writes "1".
    const bool Novo = Checked();
    if (!FDataLink->Edit()) {
        DataChange();
        return;
    }
    {
        const TGuardaCarga Carga(FLoading);
        SetChecked(Novo);
    }
    FDataLink->Modified();
    // Written at once: the record shows the new value before it is posted.
    FDataLink->UpdateRecord();
    // Comes last, so that the inherited click handling finds the new value already in the field.
    inherited::Click();
}

// ---- TDBText ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TDBText) {
    P.Component("DataSource", &TDBText::DataSource, &TDBText::SetDataSource);
    P.String("DataField", &TDBText::DataField, &TDBText::SetDataField);
}

TDBText::TDBText(TComponent* AOwner) : TLabel(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    FDataLink->OnDataChange = [this](TObject*) { DataChange(); };
    // The label keeps its set size while its text changes from record to record.
    SetAutoSize(false);
}

TDBText::~TDBText() {
    Soltar(FDataLink.get());
}

TARNEX_DB_CONTROL_BINDING_IMPL(TDBText)

void TDBText::DataChange() {
    SetCaption(Field() != nullptr ? Field()->DisplayText() : QString());
}

// The link to the list's data source: the items follow its dataset.
class TDBLookupComboBox::TListLink : public TDataLink {
public:
    explicit TListLink(TDBLookupComboBox* Combo) : FCombo(Combo) {}
    // The combo is going: the link's last notices reach nothing.
    void Soltar() { FCombo = nullptr; }

protected:
    void ActiveChanged() override { Encher(); }
    void DataSetChanged() override { Encher(); }
    // The items do not depend on which record is current, so a scroll causes no refill.
    void DataSetScrolled(Integer) override {}
    void LayoutChanged() override { Encher(); }
    void RecordChanged(TField* Field) override {
        // Only a notice that names a field refills the list, as that field may be the one shown or
        // the key.
        if (Field != nullptr) {
            Encher();
        }
    }

private:
    void Encher() {
        if (FCombo != nullptr) {
            FCombo->FillList();
        }
    }
    TDBLookupComboBox* FCombo;
};

TARNEX_IMPLEMENT_CLASS(TDBLookupComboBox) {
    P.Component("DataSource", &TDBLookupComboBox::DataSource, &TDBLookupComboBox::SetDataSource);
    P.String("DataField", &TDBLookupComboBox::DataField, &TDBLookupComboBox::SetDataField);
    P.Component("ListSource", &TDBLookupComboBox::ListSource, &TDBLookupComboBox::SetListSource);
    P.String("ListField", &TDBLookupComboBox::ListField, &TDBLookupComboBox::SetListField);
    P.String("KeyField", &TDBLookupComboBox::KeyField, &TDBLookupComboBox::SetKeyField);
    P.Boolean("ReadOnly", &TDBLookupComboBox::ReadOnly, &TDBLookupComboBox::SetReadOnly).Default(false);
    P.Integer("DropDownRows", &TDBLookupComboBox::DropDownRows, &TDBLookupComboBox::SetDropDownRows)
        .Default(7);
    P.Event("OnClick", &TDBLookupComboBox::OnClick);
}

TDBLookupComboBox::TDBLookupComboBox(TComponent* AOwner)
    : TWinControl(AOwner),
      FCombo(new QComboBox),
      FDataLink(std::make_unique<TFieldDataLink>()),
      FListLink(std::make_unique<TListLink>(this)) {
    FCombo->setEditable(false);
    FCombo->setMaxVisibleItems(7);
    // There is no OnUpdateData handler: SelectItem writes the field at once, so no change waits in
    // the control.
    FDataLink->OnDataChange = [this](TObject*) { ShowFieldValue(); };
    FDataLink->OnActiveChange = [this](TObject*) { ShowFieldValue(); };
    QObject::connect(FCombo, &QComboBox::activated, FCombo,
                     rtl::EventSlot(this, [this](int Index) { SelectItem(Index); }));
    SetWidget(FCombo);
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 145, 21);
}

TDBLookupComboBox::~TDBLookupComboBox() {
    DetachWidget();
    FDataLink->OnDataChange = TNotifyEvent();
    FDataLink->OnActiveChange = TNotifyEvent();
    // Both links are silenced before either leaves its source, as the notices this may cause would
    // otherwise call ShowFieldValue or FillList on a combo being destroyed.
    FListLink->Soltar();
    FDataLink->SetDataSource(nullptr);
    FListLink->SetDataSource(nullptr);
}

void TDBLookupComboBox::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSourceOf(this, Value);
    ShowFieldValue();
}

void TDBLookupComboBox::SetDataField(const QString& Value) {
    FDataLink->SetFieldName(Value);
    ShowFieldValue();
}

TDataSource* TDBLookupComboBox::ListSource() const {
    return FListLink->DataSource();
}

void TDBLookupComboBox::SetListSource(TDataSource* Value) {
    FListLink->SetDataSourceOf(this, Value);
    FillList();
}

void TDBLookupComboBox::SetListField(const QString& Value) {
    if (FListField != Value) {
        FListField = Value;
        FillList();
    }
}

void TDBLookupComboBox::SetKeyField(const QString& Value) {
    if (FKeyField != Value) {
        FKeyField = Value;
        FillList();
    }
}

Integer TDBLookupComboBox::DropDownRows() const {
    return FCombo->maxVisibleItems();
}

void TDBLookupComboBox::SetDropDownRows(Integer Value) {
    // At least one row is kept: 0 or a negative number becomes 1.
    FCombo->setMaxVisibleItems(std::max(1, Value));
}

void TDBLookupComboBox::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    // Two separate tests, since one source can serve both the field and the list and must then be
    // dropped from both links.
    if (AComponent == DataSource()) {
        FDataLink->SetDataSource(nullptr);
    }
    if (AComponent == ListSource()) {
        FListLink->SetDataSource(nullptr);
        FillList();
    }
}

Integer TDBLookupComboBox::ItemCount() const {
    return FCombo->count();
}

QString TDBLookupComboBox::ItemText(Integer Index) const {
    return FCombo->itemText(Index);
}

Integer TDBLookupComboBox::ItemIndex() const {
    return FCombo->currentIndex();
}

QString TDBLookupComboBox::GetText() const {
    return FCombo->currentText();
}

void TDBLookupComboBox::FillList() {
    // Items and keys are cleared and filled together, so that FKeys[I] is the key of item I;
    // ShowKey and SelectItem rely on it. FKeyValue is left alone for the end of this method.
    FCombo->clear();
    FKeys.clear();
    rtl::ForEachLookupRow(ListSource() != nullptr ? ListSource()->DataSet() : nullptr, FKeyField, FListField,
                          [this](const QString& Text, const QVariant& Key) {
                              FCombo->addItem(Text);
                              FKeys.push_back(Key);
                          });
    if (Field() != nullptr) {
        ShowFieldValue();
    } else {
        // Without a field the last key is shown again after the refill: a kept key of 3 shows no
        // item while the list is closed and its own item once the list is open again.
        ShowKey(FKeyValue);
    }
}

void TDBLookupComboBox::ShowFieldValue() {
    // A field gives its value, or null. A DataField whose field is not available shows no item.
    // With no DataField nothing is touched, so a key set through SetKeyValue survives.
    if (TField* F = Field()) {
        ShowKey(F->IsNull() ? QVariant() : F->Value());
    } else if (!DataField().isEmpty()) {
        ShowKey(QVariant());
    }
}

void TDBLookupComboBox::ShowKey(const QVariant& Value) {
    // Kept even when no item has this key, so that FillList can show it once the record turns up
    // in the list.
    FKeyValue = Value;
    int Found = -1;
    // Null selects no item, even if a record of the list has a null key.
    if (!Value.isNull()) {
        // With duplicate keys the first one wins: for keys 5, 7, 7 the value 7 gives index 1. No
        // match leaves Found at -1, which clears the shown item.
        const auto It = std::find(FKeys.begin(), FKeys.end(), Value);
        if (It != FKeys.end()) {
            Found = static_cast<int>(It - FKeys.begin());
        }
    }
    FCombo->setCurrentIndex(Found);
}

void TDBLookupComboBox::SetKeyValue(const QVariant& Value) {
    ShowKey(Value);
}

void TDBLookupComboBox::SelectItem(Integer Index) {
    if (Index < 0 || Index >= static_cast<Integer>(FKeys.size())) {
        return;
    }
    // A copy, not a reference: when the list shares the field's dataset, Edit or SetValue can
    // cause a refill that clears FKeys while the key is still needed.
    const QVariant Key = FKeys[static_cast<std::size_t>(Index)];
    if (TField* F = Field()) {
        // The combo box has already moved to the picked item, so a refusal shows the field's item
        // again and OnClick does not run.
        if (!FDataLink->Edit()) {
            ShowFieldValue();
            return;
        }
        // The field's change notice shows the item again.
        F->SetValue(Key);
    } else {
        ShowKey(Key);
    }
    OnClick(this);
}

namespace {
// Forms name the class in their streams.
[[maybe_unused]] const bool DBCtrlsClassesRegistered =
    (rtl::RegisterClass(TDBLookupComboBox::StaticClass()), rtl::RegisterClass(TDBEdit::StaticClass()),
     rtl::RegisterClass(TDBMemo::StaticClass()), rtl::RegisterClass(TDBComboBox::StaticClass()),
     rtl::RegisterClass(TDBCheckBox::StaticClass()), rtl::RegisterClass(TDBText::StaticClass()), true);
}  // namespace
