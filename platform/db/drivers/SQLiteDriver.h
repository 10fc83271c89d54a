#pragma once
// The "SQLite" backend over libsqlite3.
//
// Parameters: "Database" (a file, made absolute, or ":memory:"); "OpenMode" "CreateUTF8" (the
// default: the file is created when missing), "ReadWrite" (it must exist) or "ReadOnly";
// "BusyTimeout" (ms a locked database is waited for, default 10000); "ForeignKeys" (default
// True: foreign keys are enforced); "CharacterSet" empty or "UTF8" (SQLite texts are UTF-8;
// any other set is refused). "User_Name" and "Password" mean nothing to SQLite.
//
// Transactions: one per connection, begun DEFERRED. SQLite has no weaker levels: every
// isolation runs as its serializable transaction, whose snapshot begins at the first read.
// ReadOnly sets PRAGMA query_only for the transaction ("attempt to write a readonly database");
// Wait uses BusyTimeout, no wait 0 ms (a locked database raises ekRecordLocked at once);
// autocommit statements use BusyTimeout. Transaction control written as SQL raises
// TransactionState: a BEGIN (or an outermost SAVEPOINT) is rolled back; a COMMIT or ROLLBACK has
// ended the driver's transaction, which is no longer active.
//
// Types come from each column's declared type (docs/database.md); columns without one (an
// expression) take the storage class of the first row. Dates are written as ISO 8601 text
// ("yyyy-mm-dd hh:nn:ss.zzz") and read from such text or from a Julian day number. The execute
// hints are not needed: rows are stepped one at a time.
#include "platform/db/drivers/Driver.h"

namespace dbdriver {
const TDriver& SQLiteDriver();
}
