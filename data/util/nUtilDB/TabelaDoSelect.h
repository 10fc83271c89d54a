#pragma once
// A SELECT's rows copied into a new table, and a SELECT over that table handed back: for reports
// that join a result again or let the database sort a UNION.
//
//   const QString SQL = nUtilDB::MontarCreateTableDoSelect(
//       "select CODIGO, NOME from CLIENTE where CODIGO < 3 union select CODIGO, NOME from CLIENTE "
//       "where CODIGO > 8 order by NOME desc", "tmp_cli", false);
//   // "SELECT CODIGO,\r\nNOME FROM TMP_CLI ORDER BY NOME DESC"
//
// Threads: main thread only (it runs on the connection module's connection).
#include <QString>
#include <QStringList>

namespace nUtilDB {

// Needs the connection module (nDMConexao_U::nDMConexao); without it raises. Steps:
// - the table name, upper-cased, must be a plain identifier (an ASCII letter, then letters,
//   digits, "_" or "$"; at most 31 characters on Firebird, 30 on Oracle, 63 on PostgreSQL, 128
//   elsewhere), else "MontarCreateTableDoSelect: nome de tabela inválido: " + name before any
//   statement;
// - the upper-cased SELECT without its ORDER BY (Firebird takes only positions in the ORDER BY
//   of a UNION) is prepared (no rows fetched) for its columns, types by
//   GetSQLTypeAtual, names as the server reports them; its ORDER BY is read by
//   nFDQuery_U::PegarIndicePeloOrderBy from the whole upper-cased text. A SELECT that fails here raises the
//   server's error;
// - "create " + ("GLOBAL TEMPORARY", with Temporaria, on Firebird from FireBirdODS11_1v2_1 on,
//   with KeepConnection) + " table " + name + " (" + columns joined by ",\r\n" + ") " + ("ON
//   COMMIT PRESERVE ROWS"), by ExecutarSQL in a read-write transaction of the module (the
//   statements outside one run read-only), committed. On Firebird without the temporary form
//   the module reconnects 500 ms apart (Reconectar, which raises inside a transaction) before
//   and after the creation;
// - each part of the SELECT as written, split at top-level UNION and UNION ALL tokens
//   (DividirUnion), runs as "insert into " + name + " " + part, all in one read-write
//   transaction of the module (a failing part leaves the table empty). One insert per part:
//   rows that a plain UNION would have merged are all kept;
// - errors of the creation and the inserts raise again, same class, with "CriarNoBanco\r\n" +
//   message + "\r\n" + the failing statement.
// The result: "SELECT " + names joined by ",\r\n" + " FROM " + name, and " ORDER BY " + the order's
// fields joined by ", ", descending ones followed by " DESC".
QString MontarCreateTableDoSelect(const QString& SQL, const QString& Tabela, bool Temporaria);

// The parts of SQL between its UNION and UNION ALL tokens outside parentheses, literals,
// quoted names and comments, each kept as written (blanks included); one part without them.
QStringList DividirUnion(const QString& SQL);

}  // namespace nUtilDB
