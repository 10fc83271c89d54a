#pragma once
// Data-aware controls, each bound to one field (DataSource, DataField) through a TFieldDataLink.
//
// TDBEdit, TDBMemo, TDBComboBox: they show the current record's field and follow the dataset.
// Typing (or any change by the user) first puts the dataset into edit (the source's AutoEdit);
// when the field or the link is read-only the change is refused. The control's text reaches the
// field when the record is written (Post, a scroll, leaving the control); Cancel and Escape show
// the field again. While not focused the edit shows the field's display text, focused its edit
// text; the edit takes the field's EditMask, and the size of a text field as MaxLength when it
// has none.
//
//   auto* Nome = new TDBEdit(Form);
//   Nome->SetParent(Form);
//   Nome->SetDataSource(dsClientes);
//   Nome->SetDataField(QStringLiteral("NOME"));
//
// TDBCheckBox stores ValueChecked / ValueUnchecked ("1" / "0" by default; a field of type
// boolean takes True / False); TDBText shows the field's display text.
//
// TDBLookupComboBox: a list-only combo box bound to a field (DataSource, DataField) whose items
// are the records of ListSource's dataset, each shown by ListField and keyed by KeyField:
//
//   auto* Cidade = new TDBLookupComboBox(Form);
//   Cidade->SetParent(Form);
//   Cidade->SetListSource(dsCidades);
//   Cidade->SetKeyField(QStringLiteral("CODIGO"));
//   Cidade->SetListField(QStringLiteral("NOME"));
//   Cidade->SetDataSource(dsClientes);
//   Cidade->SetDataField(QStringLiteral("CIDADE"));
//
// The item shown is the one whose key equals the field's value (none when no key matches or the
// field is null). Picking an item (mouse or keys) puts the dataset into edit and writes the item's
// key into the field; when the field cannot be changed the pick is undone. Without a DataField
// the pick is only kept as KeyValue. The items are read again (without moving the list dataset's
// record) when that dataset opens, closes, changes its data or its fields; scrolling it changes
// nothing. A ListField naming several fields (";") shows the first.
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/DataSource.h"
#include "platform/widgets/Controls.h"

#include "platform/widgets/MaskEdit.h"
#include "platform/widgets/StdCtrls.h"

class QComboBox;

namespace rtl {
// Every record of List, in order, as its ListField display text and its KeyField value, read
// without moving the dataset's record. Nothing when List is missing or closed, or either field is
// not found (ListField: its first name of a ";" list).
void ForEachLookupRow(TDataSet* List, const QString& KeyField, const QString& ListField,
                      const std::function<void(const QString& Text, const QVariant& Key)>& Row);
}  // namespace rtl

// The single-field binding the data-aware controls share: DataSource, DataField, ReadOnly, the
// free notice of the source.
#define TARNEX_DB_CONTROL_BINDING                                                           \
public:                                                                                     \
    TDataSource* DataSource() const { return FDataLink->DataSource(); }                     \
    void SetDataSource(TDataSource* Value);                                                 \
    const QString& DataField() const { return FDataLink->FieldName(); }                     \
    void SetDataField(const QString& Value);                                                \
    TField* Field() const { return FDataLink->Field(); }                                    \
    TFieldDataLink* DataLink() const { return FDataLink.get(); }                            \
    bool ReadOnly() const { return FDataLink->ReadOnly(); }                                 \
    void SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }                         \
                                                                                            \
protected:                                                                                  \
    void Notification(TComponent* AComponent, TOperation Operation) override;               \
                                                                                            \
private:                                                                                    \
    std::unique_ptr<TFieldDataLink> FDataLink;

class TDBEdit : public TMaskEdit {
    TARNEX_CLASS(TDBEdit, TMaskEdit)
    TARNEX_DB_CONTROL_BINDING
public:
    explicit TDBEdit(TComponent* AOwner = nullptr);
    ~TDBEdit() override;
    // The dataset is put into edit (and the edit may be changed) when the field can be changed.
    bool EditCanModify() const override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void DoEnter() override;
    // Writes the text into the field; when the field refuses it the edit keeps the focus and
    // the error goes to Application().HandleException (OnExit does not run).
    void DoExit() override;

protected:
    // After OnKeyPress: a character the field refuses beeps; any other key that changes the text
    // first puts the dataset into edit, and is dropped when it cannot.
    void FilterKey(QChar& Key) override;

private:
    void DataChange();
    void EditingChange();
    void UpdateData();
    bool FFocused = false;
    bool FLoading = false;
};

class TDBMemo : public TMemo {
    TARNEX_CLASS(TDBMemo, TMemo)
    TARNEX_DB_CONTROL_BINDING
public:
    explicit TDBMemo(TComponent* AOwner = nullptr);
    ~TDBMemo() override;
    Integer MaxLength() const { return FMaxLength; }
    // 0: no limit; longer text typed or pasted is cut there.
    void SetMaxLength(Integer Value) { FMaxLength = Value; }
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;
    void DoExit() override;
    // Replaces the selection (inserts at the caret) as the user would: the dataset goes into
    // edit first; nothing when the field cannot be changed.
    void SetSelText(const QString& Value);

private:
    bool EnsureEditing();
    void DataChange();
    void EditingChange();
    void UpdateData();
    void UserChange();
    Integer FMaxLength = 0;
    bool FLoading = false;
};

// An editable (or, with csDropDownList, list-only) combo whose text is the field's text.
class TDBComboBox : public TComboBox {
    TARNEX_CLASS(TDBComboBox, TComboBox)
    TARNEX_DB_CONTROL_BINDING
public:
    explicit TDBComboBox(TComponent* AOwner = nullptr);
    ~TDBComboBox() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;
    void DoExit() override;
    // Shows the field's text again (the item whose text equals it, else the text).
    void Refresh();
    // What picking item Index does: the dataset goes into edit and the item becomes the text
    // (undone when the field cannot be changed); then OnClick.
    void SelectItem(Integer Index);
    // Before the list drops down; a handler clearing Allow keeps it closed.
    TEvent<void(TObject* Sender, bool& Allow)> OnDropDown;
    // After a pick by the user.
    TNotifyEvent OnClick;

private:
    void DataChange();
    void UpdateData();
    bool FLoading = false;
};

class TDBCheckBox : public TCheckBox {
    TARNEX_CLASS(TDBCheckBox, TCheckBox)
    TARNEX_DB_CONTROL_BINDING
public:
    explicit TDBCheckBox(TComponent* AOwner = nullptr);
    ~TDBCheckBox() override;
    const QString& ValueChecked() const { return FValueChecked; }
    void SetValueChecked(const QString& Value);
    const QString& ValueUnchecked() const { return FValueUnchecked; }
    void SetValueUnchecked(const QString& Value);
protected:
    // A click by the user: the dataset goes into edit and the value of the new state is written
    // at once; when the field cannot be changed the box shows the field again.
    void Click() override;

private:
    void DataChange();
    QString FValueChecked = QStringLiteral("1");
    QString FValueUnchecked = QStringLiteral("0");
    bool FLoading = false;
};

class TDBText : public TLabel {
    TARNEX_CLASS(TDBText, TLabel)
    TARNEX_DB_CONTROL_BINDING
public:
    explicit TDBText(TComponent* AOwner = nullptr);
    ~TDBText() override;

private:
    void DataChange();
};

class TDBLookupComboBox : public TWinControl {
    TARNEX_CLASS(TDBLookupComboBox, TWinControl)
public:
    explicit TDBLookupComboBox(TComponent* AOwner = nullptr);
    ~TDBLookupComboBox() override;

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* Value);
    const QString& DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const QString& Value);
    TField* Field() const { return FDataLink->Field(); }
    TFieldDataLink* DataLink() const { return FDataLink.get(); }
    TDataSource* ListSource() const;
    void SetListSource(TDataSource* Value);
    const QString& ListField() const { return FListField; }
    void SetListField(const QString& Value);
    const QString& KeyField() const { return FKeyField; }
    void SetKeyField(const QString& Value);
    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
    Integer DropDownRows() const;
    void SetDropDownRows(Integer Value);

    // The key of the item shown (null when none); setting it shows the item with that key.
    QVariant KeyValue() const { return FKeyValue; }
    void SetKeyValue(const QVariant& Value);
    // The items (ListField texts) in list order.
    Integer ItemCount() const;
    QString ItemText(Integer Index) const;
    // The item shown; -1 when none.
    Integer ItemIndex() const;
    // What picking item Index does (the user's choice); an index outside the list does nothing.
    void SelectItem(Integer Index);
    QComboBox* ComboBox() const { return FCombo; }

    // After a pick was taken (the field written or the key kept).
    TNotifyEvent OnClick;

protected:
    QString GetText() const override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    class TListLink;
    void FillList();
    void ShowFieldValue();
    void ShowKey(const QVariant& Value);

    QComboBox* FCombo;
    std::unique_ptr<TFieldDataLink> FDataLink;
    std::unique_ptr<TListLink> FListLink;
    QString FListField;
    QString FKeyField;
    std::vector<QVariant> FKeys;
    QVariant FKeyValue;
};
