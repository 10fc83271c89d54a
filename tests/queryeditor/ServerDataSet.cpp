/*
 * Creates a TnSQLDataSet on the owner, sets its connection and returns it as a TDataSet.
 */
#include "tests/queryeditor/ServerDataSet.h"

#include "data/connection/nSQLDataSet_U.h"

namespace qetest {

TDataSet* NewServerDataSet(TComponent& Owner, TnSQLConnection* Base) {
    auto* DataSet = new TnSQLDataSet(&Owner);
    DataSet->SetSQLConnection(Base);
    return DataSet;
}

}  // namespace qetest
