#include "core/nGridSettings_U.h"

#include "platform/db/DataSource.h"

TARNEX_IMPLEMENT_CLASS(TGridDetail) {
    P.Component("DetailSource", &TGridDetail::DetailSource, &TGridDetail::SetDetailSource);
    P.String("MasterKeyFields", &TGridDetail::MasterKeyFields, &TGridDetail::SetMasterKeyFields);
    P.String("DetailKeyFields", &TGridDetail::DetailKeyFields, &TGridDetail::SetDetailKeyFields);
    P.Boolean("OutsideGrid", &TGridDetail::OutsideGrid, &TGridDetail::SetOutsideGrid).NoDefault();
}

void TGridDetail::SetDetailSource(TDataSource* Value) {
    if (Value == FDetailSource) {
        return;
    }
    if (FOwner != nullptr && FDetailSource != nullptr) {
        FOwner->RemoveFreeNotification(FDetailSource);
    }
    FDetailSource = Value;
    if (FOwner != nullptr && Value != nullptr) {
        FOwner->FreeNotification(Value);
    }
}

void TGridDetail::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TGridDetail*>(Source)) {
        SetDetailSource(S->FDetailSource);
        FMasterKeyFields = S->FMasterKeyFields;
        FDetailKeyFields = S->FDetailKeyFields;
        FOutsideGrid = S->FOutsideGrid;
    }
}

TPersistent* TGridDetail::GetOwner() const {
    return FOwner;
}

TARNEX_IMPLEMENT_CLASS(TnGridSettings) {
    P.Object("GridDetail", &TnGridSettings::GridDetail, &TnGridSettings::SetGridDetail);
}

TnGridSettings::TnGridSettings(TComponent* AOwner)
    : TComponent(AOwner), FGridDetail(std::make_unique<TGridDetail>(this)) {}

TnGridSettings::~TnGridSettings() {
    FGridDetail->SetDetailSource(nullptr);
}

void TnGridSettings::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TnGridSettings*>(Source)) {
        FGridDetail->Assign(S->FGridDetail.get());
    }
}

void TnGridSettings::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FGridDetail->FDetailSource) {
        FGridDetail->FDetailSource = nullptr;
    }
}
