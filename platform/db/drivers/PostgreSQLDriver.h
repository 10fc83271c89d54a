#pragma once
// The "PG" backend over libpq.
//
// Parameters: "Server" (host name or address; empty: libpq's default), "Port" (1..65535;
// empty: 5432), "Database", "User_Name", "Password", "CharacterSet" (the client encoding: empty
// or "UTF8", or "WIN1252"; texts are converted to QString with it), "LoginTimeout" (seconds the
// whole connect may take; 0 or empty: no limit of our own). Values go to PQconnectStartParams as
// keywords, never pasted into a connection string, and "Database" is never read as one; a value
// holding a NUL character is refused. A refused connect raises one engine error: the server's
// text (wrong password: "password authentication failed for user ...", ekUserPwdInvalid, SQLSTATE
// 28P01) or libpq's own (unknown host, closed port: ekServerGone, SQLSTATE 08001); no text holds
// the password. The session runs with DateStyle ISO, extra_float_digits 3, lc_monetary C and
// bytea_output hex, which the value readers rely on; notices are dropped. Every connection of
// the process carries its station mark (PGStationMark) as application_name.
//
// Transactions: one per connection. BEGIN ISOLATION LEVEL READ COMMITTED (xiReadCommitted) or
// REPEATABLE READ (xiRepeatableRead and xiSnapshot: PostgreSQL's repeatable read is a snapshot),
// READ ONLY or READ WRITE. No wait sets lock_timeout to 1 ms for the transaction, so a lock
// conflict raises 55P03 (ekRecordLocked) at once; Wait keeps the server's lock_timeout.
// Savepoints are SAVEPOINT, ROLLBACK TO SAVEPOINT and RELEASE SAVEPOINT statements; rolling back
// to one loses the cursors opened after it, as the server closes them.
// An error inside a transaction leaves it in PostgreSQL's failed state: it stays Active(), every
// statement but a rollback (to a savepoint taken before the error, or of the whole transaction)
// fails with 25P02, and Commit rolls it back and raises TransactionState, so nothing is reported
// as saved that was not. A lost connection ends it (Active() false) and raises ekServerGone.
// Transaction control written as SQL (BEGIN, COMMIT, a ROLLBACK that ends the transaction)
// raises TransactionState; a transaction begun that way is rolled back.
//
// Statements: '?' markers become $1, $2 ... outside literals (also E'' strings), quoted names,
// comments (nested /* */ too) and dollar-quoted bodies; a '?' operator (jsonb) cannot be written
// in a prepared text (jsonb_exists and its kin can). Prepared as named statements; columns and
// parameters come from PQdescribePrepared, origins from pg_class and pg_attribute (cached per
// session, forgotten after DDL of the session). A SELECT, VALUES or TABLE statement (or a WITH
// without data-modifying words) with result columns runs through a server-side cursor (DECLARE
// NO SCROLL CURSOR, FETCH FORWARD RowsetSize), so a long scan keeps only a rowset in memory and
// other statements may run meanwhile; FetchAll and other statements with result columns
// (INSERT ... RETURNING, SHOW) read their rows at once. Values travel as text, bytea parameters
// as binary; a text holding NUL (which PostgreSQL cannot store) is refused with ParamValue.
// ExecuteDirect sends the text as written (several statements allowed) and returns the rows
// affected by the last INSERT, UPDATE, DELETE, MERGE or SELECT INTO, 0 otherwise.
//
// Errors: SQLSTATE, the primary message and DETAIL (a second item), joined by CR LF; ObjName is
// the constraint, else the table, else the quoted name of an "does not exist" message. Kinds:
// 23505 ekUKViolated, 23503 ekFKViolated, 40001/40P01/55P03 ekRecordLocked, 42P01/42883/42703/
// 42704/3F000/3B001 ekObjNotExists, 28P01/28000 ekUserPwdInvalid, class 08, 57P01-57P03 and a
// lost connection ekServerGone. PostgreSQL has no native error number: ErrorCode is 0.
//
// Types by OID (docs/database.md); a domain takes its base type.
#include "platform/db/drivers/Driver.h"

#include <QString>

namespace dbdriver {
const TDriver& PostgreSQLDriver();
// "Tarnex " + this process's id: the application_name of all its connections (the module's,
// clones, the worker's), so that the server's session list counts one program once.
QString PGStationMark();
}
