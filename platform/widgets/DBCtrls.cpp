#include "platform/widgets/DBCtrls.h"

#include <QComboBox>
#include <algorithm>

#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Graphics.h"

namespace rtl {
void ForEachLookupRow(TDataSet* List, const QString& KeyField, const QString& ListField,
                      const std::function<void(const QString& Text, const QVariant& Key)>& Row) {
    if (List == nullptr || !List->Active()) {
        return;
    }
    TField* Key = List->FindField(KeyField);
    TField* Shown = List->FindField(ListField.section(u';', 0, 0).trimmed());
    if (Key == nullptr || Shown == nullptr) {
        return;
    }
    for (Integer I = 0; I < List->RecordCount(); ++I) {
        List->ForRecord(I, [&] { Row(Shown->DisplayText(), Key->Value()); });
    }
}
}  // namespace rtl

// The link to the list's data source: the items follow its dataset.
class TDBLookupComboBox::TListLink : public TDataLink {
public:
    explicit TListLink(TDBLookupComboBox* Combo) : FCombo(Combo) {}
    // The combo is going: the link's last notices reach nothing.
    void Soltar() { FCombo = nullptr; }

protected:
    void ActiveChanged() override { Encher(); }
    void DataSetChanged() override { Encher(); }
    void DataSetScrolled(Integer) override {}
    void LayoutChanged() override { Encher(); }
    void RecordChanged(TField* Field) override {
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
    FCombo->setMaxVisibleItems(std::max(1, Value));
}

void TDBLookupComboBox::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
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
        ShowKey(FKeyValue);
    }
}

void TDBLookupComboBox::ShowFieldValue() {
    if (TField* F = Field()) {
        ShowKey(F->IsNull() ? QVariant() : F->Value());
    } else if (!DataField().isEmpty()) {
        ShowKey(QVariant());
    }
}

void TDBLookupComboBox::ShowKey(const QVariant& Value) {
    FKeyValue = Value;
    int Found = -1;
    if (!Value.isNull()) {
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
    const QVariant Key = FKeys[static_cast<std::size_t>(Index)];
    if (TField* F = Field()) {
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
    (rtl::RegisterClass(TDBLookupComboBox::StaticClass()), true);
}  // namespace
