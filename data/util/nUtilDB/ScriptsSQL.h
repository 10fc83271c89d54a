#pragma once
// Named SQL scripts shipped in "sql.zip" in the program folder:
//
//   const QString SQL = nUtilDB::CarregarSQL(QStringLiteral("ConsultaClientes"));
//   // the entry "ConsultaClientes.sql" (any letter case), decoded from Windows-1252
//
// The archive is read once per process into a cache keyed by the entries' names upper-cased
// (ASCII letters); entries are only keys, nothing is written to disk. Caps: 16 MB per entry,
// 256 MB in all (the zip layer refuses more before reading it). When reading the archive fails
// (missing, damaged, over a cap, two entries whose names differ only in letter case) the error
// reaches the caller and the cache keeps what it had read: later calls look up in it without
// reading the archive again.
//
// Threads: any; the cache is built once under a lock, lookups share it.
#include <QString>

#include "platform/rtl/Types.h"

namespace nUtilDB {

// Caps of the script archive.
inline constexpr Int64 TamanhoMaximoScriptSQL = Int64(16) << 20;
inline constexpr Int64 TamanhoMaximoArquivoSQL = Int64(256) << 20;

// A text holding a blank, tab, CR or LF is SQL already and comes back unchanged (the archive is
// not touched). Any other text names a script: the entry NomeOuTexto + ".sql" (letter case of
// ASCII letters ignored); missing: "Arquivo não encontrado no arquivo sql.zip : " + NomeOuTexto +
// ".sql".
QString CarregarSQL(const QString& NomeOuTexto);

// The text holds a blank, tab, CR or LF: SQL, not a script name.
bool EhTextoSQL(const QString& Texto);

// Drops the cache, so that the next script name reads the archive again (tests).
void ReiniciarScriptsSQL();

}  // namespace nUtilDB
