#pragma once
// Small catalog services of the current database (nDMConexao_U::TipoCon()): whether a table, a
// trigger or a not-null column exists, a trigger switched off and on around bulk work, the
// primary-key columns of a table, and two text helpers of the filter builders.
//
//   if (nUtilDB::TabelaExiste("cliente")) ...                      // stored CLIENTE or cliente
//   nUtilDB::AtivarTrigger("CLIENTE", "TR_CLI", false);            // ... bulk work ...
//   nUtilDB::AtivarTrigger("CLIENTE", "TR_CLI", true);
//   nUtilDB::PegarCamposChavePrimaria("CLIENTE");                  // "CODIGOEMPRESA, CODIGO"
//
// Names reach the catalog queries only as SQL literals of the current kind (quotes doubled).
// Threads: main thread only (the connection module and the program's SQL module).
#include <QString>

#include "core/nTipos.h"

namespace nUtilDB {

// Whether Nome is a plain identifier on Tipo: an ASCII letter, then ASCII letters, digits, "_"
// and "$", at most 31 characters on Firebird, 30 on Oracle, 63 on PostgreSQL, 128 elsewhere.
bool NomeSimplesSQL(const QString& Nome, TTipoCon Tipo);
// Whether Nome may stand for a table or column in a statement of Tipo: up to APartes names
// joined by "." (owner or schema first), each an identifier (ASCII letters, digits, "_", "$",
// not beginning with a digit or "$") or quoted as Tipo quotes names ("..." with "" inside; SQL
// Server also [...] with ]] inside), with no control character, at most 63 characters (128 on
// Oracle, SQL Server and ODBC) once unquoted.
bool NomeObjetoSQL(QStringView Nome, TTipoCon Tipo, int APartes = 1);
// Raises AMensagem + Nome unless NomeObjetoSQL.
void ValidarNomeObjetoSQL(const QString& Nome, TTipoCon Tipo, const QString& AMensagem, int APartes = 1);

// Whether a table (or view) of that name exists: the name trimmed and a-z upper-cased, compared
// with the upper-cased catalog names through a throw-away SQL module on the connection module's
// connection. Errors of the read pass, the module freed.
bool TabelaExiste(const QString& Tabela);

// The query that selects 1 when Tipo's catalog holds a trigger named Trigger (lower-cased on
// PostgreSQL).
QString SQLTriggerExiste(const QString& Trigger, TTipoCon Tipo);
// Whether the trigger exists (SQLTriggerExiste of the current kind through AbrirSQLParams, whose
// errors are shown and end in EAbort). Tabela is not used by the lookup.
bool TriggerExiste(const QString& Tabela, const QString& Trigger);

// Whether the column is declared not null: the structure reader's column query (history tables
// included) narrowed to the table and the column (lower-cased on PostgreSQL). A column the query
// does not find is shown as "CampoNaoNulo: coluna não encontrada: " + table + "." + column and
// ends in EAbort, like a failing query.
bool CampoNaoNulo(const QString& Tabela, const QString& Campo);

// The statement that switches the trigger on (Ativar) or off on Tipo: "ALTER TRIGGER T
// INACTIVE"/"ACTIVE" (Firebird), "ALTER TRIGGER T DISABLE "/"ENABLE" (Oracle, ODBC),
// "ALTER TABLE X DISABLE  TRIGGER T"/"ENABLE" (SQL Server; PostgreSQL with the trigger in lower
// case).
QString SQLAtivarTrigger(const QString& Tabela, const QString& Trigger, bool Ativar, TTipoCon Tipo);
// Runs SQLAtivarTrigger when TriggerExiste, inside the connection module's transaction 1 (not on
// SQL Server); a failure rolls it back and passes. A table the statement names (SQL Server,
// PostgreSQL) must be a plain identifier (NomeSimplesSQL), else "AtivarTrigger: nome de tabela
// inválido: " + name before any statement. Always True.
bool AtivarTrigger(const QString& Tabela, const QString& Trigger, bool Ativar);

// The primary-key columns of the table in key order, trimmed, joined with ", ", read through the
// program's SQL module (nDMSQLDataSet_U::nDMSQLDataSet) with the structure reader's key query
// (history tables left out); empty for a table without a key, a kind without the query (ODBC),
// and a blank name or one holding "." or ";" (the query's name-list separators). Query errors
// pass; without the SQL module: Exception.
QString PegarCamposChavePrimaria(const QString& Tabela);
// The first of them, or an empty text.
QString PegarCampoChavePrimaria(const QString& Tabela);

// "A, B" gives "A = :A and B = :B": items split at ", " only; an empty list gives "".
QString MontarWhereParams(const QString& Campos);

// Every character above U+00A0 replaced by "_" (LIKE's any-character), one per character (a
// surrogate pair too); U+00A0 and below unchanged.
QString TrocarAcentosPorCoringa(const QString& Texto);

}  // namespace nUtilDB
