#pragma once
// A server dataset on a connection, for tests whose translation unit cannot include the data
// access headers (the code editor's header and theirs do not mix).
class TComponent;
class TDataSet;
class TnSQLConnection;

namespace qetest {
TDataSet* NewServerDataSet(TComponent& Owner, TnSQLConnection* Base);
}  // namespace qetest
