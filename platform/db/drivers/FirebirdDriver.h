#pragma once
// The "FB" backend over libfbclient's object API (Firebird 3 and later clients).
//
// Client library: "VendorLib" names the libfbclient to load (a path or a file name dlopen
// finds); otherwise the system's libfbclient.so.2. It is loaded once per name, never unloaded,
// and reached only through fb_get_master_interface (plus fb_sqlstate when it exports it).
//
// Parameters: "Database" (a file path or alias; alone it is opened by the embedded engine, which
// keeps its locks in FIREBIRD_LOCK, its temporary files in FIREBIRD_TMP); "Server" and "Port"
// (with a server: "server/port:database", or "server:database" without a port); "User_Name",
// "Password", "RoleName"; "CharacterSet" (the connection's set: UTF8, the default, WIN1252,
// ISO8859_1 or NONE; any other is refused); "CreateDatabase" (True: the database is created, its
// default character set the connection's, and must not exist). Statements use SQL dialect 3.
//
// Texts: the server converts every column with a character set to the connection's, so with
// UTF8 (the default) nothing is lost whatever the database's set. Columns of CHARACTER SET NONE
// travel unconverted and are read as Windows-1252 (rtl::codepage); OCTETS columns are bytes.
// A text that the set of its destination cannot hold raises ParamValue.
//
// Transactions: several at once per connection. Read committed is READ COMMITTED RECORD_VERSION;
// repeatable read and snapshot are both SNAPSHOT (concurrency); read-only is READ; no wait is
// NO WAIT, wait is WAIT without timeout. Savepoints are SQL (SAVEPOINT, ROLLBACK TO SAVEPOINT,
// RELEASE SAVEPOINT). Transaction control written as SQL (SET TRANSACTION, COMMIT, ROLLBACK)
// raises TransactionState without running. A commit refused by the server (a foreign key checked
// at commit) leaves the transaction active.
//
// Types come from the server's description (docs/database.md); precision, computed columns and
// primary-key membership of table columns from the catalog. Parameters take the server's types:
// a value converts to the type the server describes, so a TIMESTAMP parameter keeps the time of
// a value typed dtDate. The execute hints are not needed: the client prefetches rows itself.
//
// Errors: one item per status line, its message formatted by the client library, its SQLSTATE
// from fb_sqlstate; the kind from the status codes (docs/database.md). A server lost during the
// session closes it: later calls raise the same ekServerGone error until Disconnect.
#include "platform/db/drivers/Driver.h"

namespace dbdriver {
const TDriver& FirebirdDriver();
}
