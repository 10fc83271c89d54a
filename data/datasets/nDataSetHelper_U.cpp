#include "data/datasets/nDataSetHelper_U.h"

#include "data/datasets/nClientDataSet_U.h"

namespace TnDataSetHelper {
namespace {
TnClientDataSet* Cds(TDataSet* DataSet) { return dynamic_cast<TnClientDataSet*>(DataSet); }
}  // namespace

Integer GetIndexFieldCount(TDataSet* DataSet) {
    if (TnClientDataSet* C = Cds(DataSet))
        return C->IndexFieldCount();
    return 0;
}

TField* GetIndexField(TDataSet* DataSet, Integer Index) {
    if (TnClientDataSet* C = Cds(DataSet))
        return C->IndexFields(Index);
    return nullptr;
}

void SetKey(TDataSet* DataSet) {
    if (TnClientDataSet* C = Cds(DataSet))
        C->SetKey();
}

bool GotoKey(TDataSet* DataSet) {
    if (TnClientDataSet* C = Cds(DataSet))
        return C->GotoKey();
    return false;
}

}  // namespace TnDataSetHelper
