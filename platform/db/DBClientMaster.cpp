/*
 * Keeps a detail dataset limited to the rows that match the current record of its master. The
 * setters, the open and the link's notifications lead to MasterChanged, which reads the named
 * master fields and sets them as both ends of an index range. FMasterRange records that the range
 * came from here, so a range set by other code is not cancelled.
 */
#include "platform/db/DBClientMaster.h"

#include "platform/db/Fields.h"
#include "platform/rtl/Variant.h"

TDataSource* TClientDataSet::MasterSource() const {
    return FMasterLink != nullptr ? FMasterLink->DataSource() : nullptr;
}

void TClientDataSet::SetMasterSource(TDataSource* Value) {
    if (Value == MasterSource()) {
        return;
    }
    if (TDataSource* Antigo = MasterSource()) {
        Antigo->RemoveFreeNotification(this);
    }
    if (Value == nullptr) {
        FMasterLink.reset();
    } else {
        if (FMasterLink == nullptr) {
            FMasterLink = std::make_unique<TMasterLink>(this);
        }
        FMasterLink->SetDataSource(Value);
        Value->FreeNotification(this);
    }
    MasterChanged();
}

void TClientDataSet::SetMasterFields(const QString& Value) {
    FMasterFields = Value;
    MasterChanged();
}

void TClientDataSet::DoAfterOpen() {
    FMasterRange = false;
    MasterChanged();
    TDataSet::DoAfterOpen();
}

void TClientDataSet::MasterChanged() {
    if (!Active() || State() != dsBrowse) {
        return;
    }
    TDataSet* Mestre = FMasterLink != nullptr ? FMasterLink->DataSet() : nullptr;
    // Without an index the link waits for one.
    if (Mestre == nullptr || !FMasterLink->Active() || FMasterFields.isEmpty() || IndexFieldCount() == 0) {
        if (FMasterRange) {
            FMasterRange = false;
            CancelRange();
        }
        return;
    }
    QVariantList Valores;
    for (const QString& Nome : FMasterFields.split(u';', Qt::SkipEmptyParts)) {
        TField* F = Mestre->FieldByName(Nome.trimmed());
        // An empty master or a null field gives a null key value. With fields "A;B" and a master
        // at 1 and 2, the range runs from (1, 2) to (1, 2).
        Valores << (Mestre->IsEmpty() || F->IsNull() ? rtl::Null() : F->Value());
    }
    SetRange(Valores, Valores);
    FMasterRange = true;
}
