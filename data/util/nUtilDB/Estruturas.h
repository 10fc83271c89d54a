#pragma once
// Reading a database structure (data/structure/nEstruturas_U.h): the catalog query of each kind
// of object for the current database kind, the datasets it opens, saved structure folders, and
// the table of an index.
//
//   QString SQL;
//   nUtilDB::MontarSQLEstrutura(SQL, npeIndice, "USR.USR.USR", true, false);
//   TnEstruturas Linha{};
//   nUtilDB::CarregarEstruturas({npeTabela, npeTabelaCampo}, Linha, nullptr, "CLIENTE", false, false);
//   nEstruturas::LiberarEstruturas(Linha);
//
// The SQL always follows nDMConexao_U::TipoCon(); a connection given only says where it runs.
// Datasets come indexed on their key columns; the caller owns and frees them.
#include <QString>

#include "core/nTipos.h"
#include "data/structure/nEstruturas_U.h"

class TnSQLConnection;
class TnClientDataSet;

namespace nUtilDB {

// The catalog SELECT of Tipo, or an empty text where the kind has none (every kind but tables on
// ODBC; procedure parameters on PostgreSQL). The filter (TnFiltroEstruturaBuilder's form) is
// brought to the catalog's case first: A-Z to lower case on PostgreSQL, a-z to upper elsewhere.
// Without IncluirHistorico, tables, columns, keys, indexes and triggers of tables or triggers
// named "...HS" and foreign keys named "...HSEMP" are left out.
void MontarSQLEstrutura(QString& SQL, TnPegarEstrutura Tipo, const QString& Filtro, bool FiltroNegativo,
                        bool IncluirHistorico);
// The query of Tipo opened as a client dataset (AbrirSQLParams: every row, unidirectional) on
// Conexao (nil: the program's), indexed on its key columns; nil when the kind has no query.
// Database errors are shown by AbrirSQLParams and end in EAbort.
TnClientDataSet* AbrirEstrutura(TnPegarEstrutura Tipo, TnSQLConnection* Conexao, const QString& Filtro,
                                bool FiltroNegativo, bool IncluirHistorico);
// Entry n gets AbrirEstrutura of kind n when selected (empty: all), else nil, the dataset it held
// freed; kinds load in order, so on an error the entries loaded before stay for the caller to free.
void CarregarEstruturas(TnPegarEstruturas Estruturas, TnEstruturas& Linha, TnSQLConnection* Conexao,
                        const QString& Filtro, bool FiltroNegativo, bool IncluirHistorico);
// Each selected kind (empty: all) from Pasta + NomeArquivoEstrutura: a new client dataset loaded
// from the XML data packet, or nil when the file is missing, the dataset it held freed;
// unselected entries stay. The result
// is the database kind the files come from, by the width of the first column of the first loaded
// dataset that decides (30 Oracle; 62, 93 Firebird; 64 PostgreSQL; 128 SQL Server for a
// wide-string column, else Oracle; 256 SQL Server); Firebird when none does. A file that does not
// load raises its error and leaves its entry nil; datasets loaded before stay.
TTipoCon CarregarEstruturasXML(const QString& Pasta, TnPegarEstruturas Estruturas, TnEstruturas& Linha);
// The table that owns the index named Indice (trimmed, a-z upper-cased), read with the program's
// SQL module; an empty text when no index has that name.
QString PegarTabelaDoIndice(const QString& Indice);

}  // namespace nUtilDB
