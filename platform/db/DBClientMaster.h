#pragma once
// The master link of a client dataset (private to platform/db).
#include "platform/db/DBClient.h"
#include "platform/db/DataSource.h"

class TClientDataSet::TMasterLink : public TDataLink {
public:
    explicit TMasterLink(TClientDataSet* ADetail) : FDetail(ADetail) {}

protected:
    void ActiveChanged() override { FDetail->MasterChanged(); }
    // Scrolls and data changes of the master arrive as a record change without a field.
    void RecordChanged(TField* Field) override {
        if (Field == nullptr) {
            FDetail->MasterChanged();
        }
    }

private:
    TClientDataSet* FDetail;
};
