/*
 * Moves text between a field and the controls inside a scroll box, driven by the events of a
 * TFieldDataLink. A record change arrives in DataChange, which loads the content through LoadMemo
 * or marks it unloaded; a user change arrives in DoChange, which puts the dataset into edit;
 * UpdateData carries the text back to the field. FMemoLoaded ties these paths together, while
 * FEmLoadData and FEntrandoEdicao keep loading and editing from setting each other off.
 */
#include "ui/nDBScrollBox_U.h"

#include <QWidget>

#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

TARNEX_IMPLEMENT_CLASS(TnDBScrollBox) {
    P.Boolean("AutoDisplay", &TnDBScrollBox::AutoDisplay, &TnDBScrollBox::SetAutoDisplay).Default(true);
    P.Component("DataSource", &TnDBScrollBox::DataSource, &TnDBScrollBox::SetDataSource);
    P.String("DataField", &TnDBScrollBox::DataField, &TnDBScrollBox::SetDataField);
    P.Boolean("ReadOnly", &TnDBScrollBox::ReadOnly, &TnDBScrollBox::SetReadOnly).Default(false);
    P.Event("OnLoadData", &TnDBScrollBox::OnLoadData);
    P.Event("OnSaveData", &TnDBScrollBox::OnSaveData);
    P.Event("OnSetReadOnly", &TnDBScrollBox::OnSetReadOnly);
}

TnDBScrollBox::TnDBScrollBox(TComponent* AOwner) : TnScrollBox(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    FDataLink->OnDataChange = [this](TObject*) { DataChange(); };
    FDataLink->OnEditingChange = [this](TObject*) { EditingChange(); };
    FDataLink->OnUpdateData = [this](TObject*) { UpdateData(); };
    EditingChange();
}

TnDBScrollBox::~TnDBScrollBox() {
    FDataLink->SetDataSource(nullptr);
}

void TnDBScrollBox::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSourceOf(this, Value);
}

void TnDBScrollBox::Notification(TComponent* AComponent, TOperation Operation) {
    TnScrollBox::Notification(AComponent, Operation);
    if (Operation == opRemove && FDataLink != nullptr && AComponent == DataSource()) {
        FDataLink->SetDataSource(nullptr);
    }
}

bool TnDBScrollBox::CampoBlob() const {
    TField* F = Field();
    return F != nullptr && F->IsBlob();
}

void TnDBScrollBox::SetAutoDisplay(bool Value) {
    if (FAutoDisplay == Value) {
        return;
    }
    FAutoDisplay = Value;
    if (Value) {
        LoadMemo();
    }
}

void TnDBScrollBox::LoadMemo() {
    if (FMemoLoaded || Field() == nullptr) {
        return;
    }
    bool Carregado = FMemoLoaded;
    DoLoadData(Field()->AsString(), Carregado);
    // The handler decides whether the content counts as loaded: without OnLoadData the flag stays
    // false and the content stays read-only.
    FMemoLoaded = Carregado;
    EditingChange();
}

void TnDBScrollBox::DoLoadData(const QString& Text, bool& Loaded) {
    FEmLoadData = true;
    // Filling the controls can make the frame call DoChange, which returns early while the flag is
    // up; the destructor lowers it even when the handler throws.
    struct TFim {
        bool& Flag;
        ~TFim() { Flag = false; }
    } Fim{FEmLoadData};
    if (OnLoadData) {
        OnLoadData(this, Text, Loaded);
    }
}

void TnDBScrollBox::DoSaveData(QString& Text) {
    if (OnSaveData) {
        OnSaveData(this, Text);
    }
}

void TnDBScrollBox::DataChange() {
    TDataSet* D = FDataLink->DataSet();
    if (FEntrandoEdicao && FMemoLoaded) {
        return;
    }
    if (Field() != nullptr && D != nullptr && !D->ControlsDisabled()) {
        if (!CampoBlob()) {
            // LoadMemo does nothing while FMemoLoaded is true, so the flag is cleared first to
            // force the reload.
            FMemoLoaded = false;
            LoadMemo();
        } else if (FAutoDisplay || (FDataLink->Editing() && FMemoLoaded)) {
            FMemoLoaded = false;
            LoadMemo();
        } else {
            // The label stands in for a blob that is not loaded: a field labelled Notas shows
            // "(Notas)".
            SetText(QStringLiteral("(%1)").arg(Field()->DisplayLabel()));
            FMemoLoaded = false;
            EditingChange();
        }
    } else {
        SetText(ComponentState().Contains(csDesigning) ? Name() : QString());
        FMemoLoaded = false;
    }
    if (QWidget* W = Widget()) {
        W->update();
    }
}

void TnDBScrollBox::EditingChange() {
    if (OnSetReadOnly) {
        OnSetReadOnly(this, !(FDataLink->Editing() && FMemoLoaded));
    }
}

void TnDBScrollBox::Change() {
    if (FMemoLoaded) {
        FDataLink->Modified();
    } else {
        FMemoLoaded = true;
    }
}

void TnDBScrollBox::DoChange(TObject*) {
    if (FEmLoadData) {
        return;
    }
    // Change comes before Edit because it sets FMemoLoaded when the content was not loaded yet,
    // and DataChange skips its reload during Edit only with that flag set.
    Change();
    // Entering edit mode repaints the record; the content keeps the user's change meanwhile.
    FEntrandoEdicao = true;
    struct TFim {
        bool& Flag;
        ~TFim() { Flag = false; }
    } Fim{FEntrandoEdicao};
    FDataLink->Edit();
    FDataLink->Modified();
}

void TnDBScrollBox::UpdateData() {
    QString Texto;
    // Texto starts empty and not with the old value, so the handler has to supply the complete
    // text.
    DoSaveData(Texto);
    Field()->SetAsString(Texto);
}

void TnDBScrollBox::SetFocused(bool Value) {
    if (FFocused == Value) {
        return;
    }
    FFocused = Value;
    if (!CampoBlob()) {
        FDataLink->Reset();
    }
}

void TnDBScrollBox::DoEnter() {
    SetFocused(true);
    TnScrollBox::DoEnter();
}

void TnDBScrollBox::DoExit() {
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        // The rethrow skips SetFocused(false), so FFocused stays true along with the returned
        // focus.
        SetFocus();
        throw;
    }
    SetFocused(false);
    TnScrollBox::DoExit();
}

void TnDBScrollBox::DblClick() {
    if (!FMemoLoaded) {
        LoadMemo();
    } else {
        TnScrollBox::DblClick();
    }
}
