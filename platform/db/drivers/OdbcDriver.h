#pragma once
// One backend over unixODBC with a dialect per DriverID:
//   "ODBC"   any ODBC driver: "DataSource" (a DSN, a plain name only) or "ODBCDriver" (a driver
//            name of odbcinst.ini) with "ODBCAdvanced" (attributes written as the driver wants
//            them, "Servername=...;Port=..."); "User_Name" and "Password" go as UID and PWD.
//   "MSSQL"  SQL Server through FreeTDS: "Server", "Port" (1433), "Database", "User_Name",
//            "Password", "TDS_Version" (7.4), "ClientCharset" (UTF-8), "ODBCDriver" (FreeTDS).
//   "Ora"    Oracle through the Oracle ODBC driver named by "ODBCDriver" (no default): "Database"
//            (a TNS name, or with "Server" the service of "Server:Port/Database", port 1521).
// All take "ODBCAdvanced" (appended as written) and "LoginTimeout" (seconds; 0: the driver's).
// Values pasted into the connection string are braced and escaped when they hold anything but
// plain characters, so they cannot add attributes; a NUL character is refused.
//
// Sessions run in manual commit (SQL_ATTR_AUTOCOMMIT off): one transaction per connection, ended
// by SQLEndTran. Isolation goes through SQL_ATTR_TXN_ISOLATION: the weakest level the driver
// offers that is not weaker than asked (snapshot asks for serializable); a driver that offers none
// keeps its own. Read-only is the driver's SQL_ATTR_ACCESS_MODE hint. SQL Server instead gets
// "SET TRANSACTION ISOLATION LEVEL ..." (SNAPSHOT for xiSnapshot) and "SET LOCK_TIMEOUT 0" for no
// wait; read-only is not a server mode there and does nothing. Savepoints are SQL (SQL Server:
// SAVE TRANSACTION; SQL Server and Oracle have no release: it does nothing).
//
// Statements are prepared by SQLPrepare and described by SQLDescribeCol and SQLColAttribute
// (SQLDescribeParam where the driver has it, else dtUnknown); parameters are bound typed by
// SQLBindParameter. A result whose columns all have a fixed size is fetched in row-sets of
// RowsetSize rows bound by column; a result with text, binary or unknown columns is fetched row by
// row and read by SQLGetData in chunks, so no value is cut at a described size. TExecuteOptions
// Skip and MaxRows are applied by the cursor. Errors hold every diagnostic record.
#include <vector>

#include "platform/db/drivers/Driver.h"

namespace dbdriver {

const TDriver& OdbcDriver();
const TDriver& MSSQLDriver();
const TDriver& OracleDriver();

namespace odbc {

// The connection string for DriverID ("ODBC", "MSSQL" or "Ora"); BadParam when a parameter is
// missing or wrong.
QString ConnectionString(const QString& DriverID, const TDriverParams& Params);

// Value as an attribute value: as written when plain, else "{...}" with "}" doubled.
QString AttributeValue(const QString& Value);

// The kind of an error of DriverID's dialect from its diagnostic records: SQL Server by native
// number, Oracle by its "ORA-nnnnn" code, then every dialect by SQLSTATE.
TFDCommandExceptionKind ErrorKind(const QString& DriverID, const std::vector<TDriverErrorItem>& Items);

// Whether SQL begins or ends a transaction in DriverID's dialect (refused outside the transaction
// object): COMMIT, ROLLBACK but to a savepoint, START TRANSACTION; BEGIN (SQL Server: BEGIN
// TRAN[SACTION] or DISTRIBUTED; Oracle: never, a PL/SQL block), END and ABORT elsewhere.
bool IsTransactionControl(const QString& DriverID, const QString& SQL);

// The statements Start sends before a transaction of DriverID's dialect (SQL Server only).
QStringList TransactionStatements(const QString& DriverID, const TTransactionOptions& Options);

}  // namespace odbc

}  // namespace dbdriver
