#pragma once
// Driver escapes: the "{...}" forms in statement texts, expanded for one database kind before a
// backend prepares or runs the text. The kind is the connection's DriverID: "FB", "PG",
// "SQLite", "MSSQL", "Ora" or "ODBC" (case ignored).
//
//   {EXTRACT(part, v)}        part YEAR, MONTH, DAY, HOUR, MINUTE or SECOND
//   {LENGTH(v)}  {LEFT(t, n)}  {REPLACE(t, a, b)}  {UCASE(x)}
//   {CURDATE()}  {TIMESTAMPDIFF('DAY', a, b)}        whole days from a to b ('?' markers in a
//                                                   and b keep their order)
//   {fn NAME(...)}            the same functions written the ODBC way
//   {d 'yyyy-mm-dd'}          a date literal
//   {oj A LEFT OUTER JOIN B ON c}                    the join as written
//   {LIMIT(skip, rows)}       right after a SELECT: rows skip+1 to skip+rows of that SELECT
//                             (rows 0 or less: no row limit; skip below 0 counts as 0)
//
// Escapes are found outside quoted literals ('...', E'...' on PostgreSQL), quoted names ("...",
// `...`, and [...] on SQLite, SQL Server and ODBC), comments (-- and /* */, nested on
// PostgreSQL) and PostgreSQL's dollar-quoted bodies; an unclosed quote or comment runs to the end
// of the text. Names are read in any letter case; the arguments keep their blanks and line
// breaks where the form writes them in place, and escapes nest inside arguments and joins.
//
// {LIMIT} per kind, for "select{LIMIT(40,20)} * from t order by a":
//   FB      select first 20 skip 40 * from t order by a
//   PG      select * from t order by a LIMIT 20 OFFSET 40      (no rows: OFFSET 40)
//   SQLite  the same                                           (no rows: LIMIT -1 OFFSET 40)
//   MSSQL   select top 20 ... for skip 0 (after DISTINCT or ALL); otherwise
//           ... order by a OFFSET 40 ROWS FETCH NEXT 20 ROWS ONLY, with ORDER BY (SELECT NULL)
//           added when that SELECT has no ORDER BY of its own
//   Ora     ... OFFSET 40 ROWS FETCH NEXT 20 ROWS ONLY (skip 0: FETCH FIRST 20 ROWS ONLY)
//   ODBC    the escape is removed; Skip and Rows of the result tell the cursor the window
// A clause written at the end goes after the SELECT's last token: before a trailing ";", a
// trailing comment, FOR UPDATE, or the ")" that closes a subquery.
//
// Errors: EDriverError code::InvalidEscape "Escape inválido: <the escape as written>" for an
// unknown escape, a wrong count of arguments, an EXTRACT part or TIMESTAMPDIFF unit not listed,
// an unclosed escape, a bad date, non-numbers in {LIMIT}, a {LIMIT} not right after SELECT (and
// through ODBC, a second one or one in a subquery); code::UnknownDriver for another kind.
#include <QString>

#include "platform/rtl/Types.h"

namespace dbdriver {

struct TExpandedSQL {
    QString Text;
    // ODBC only: rows of the result the cursor skips, then delivers (0: all the rest).
    Int64 Skip = 0;
    Int64 Rows = 0;
};

// SQL with its escapes expanded for DriverID. A text with no escape (no "{" outside quotes and
// comments) comes back as the same shared QString, without a copy.
TExpandedSQL ExpandEscapes(const QString& SQL, const QString& DriverID);

}  // namespace dbdriver
