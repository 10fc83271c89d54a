#pragma once
// Comparing two database structures (data/structure/nEstruturas_U.h) kind by kind, saving the
// differences as files, logging long texts in pieces, and the structure check after a conversion.
//
//   TnEstruturasComparacao M{};
//   nUtilDB::CarregarEstruturas({}, M[ncecAtual], nullptr, "", false, false);
//   const TTipoCon Certa = nUtilDB::CarregarEstruturasXML(Pasta, {}, M[ncecCerta]);
//   if (nUtilDB::CompararEstruturas(M, nDMConexao_U::TipoCon(), Certa)) {
//       QString Arquivos;
//       nUtilDB::SalvarDiferencasEstrutura(M, false, Saida, Arquivos);
//   }
//   nEstruturas::LiberarEstruturas(M);
#include <QString>

#include "core/nTipos.h"
#include "data/structure/nEstruturas_U.h"
#include "platform/rtl/Types.h"

class TObject;

namespace nUtilDB {

// For every kind the four difference entries (ncecDel, ncecIns, ncecUpdAtual, ncecUpdCerta) are
// freed and, where ncecAtual exists, made anew: empty client datasets with its columns and index.
// A kind whose six entries all exist is compared: both datasets are ordered on their first K
// columns (K: the index fields of ncecAtual), texts by UTF-16 code unit and numbers by value, and
// walked in that order; current rows missing from the expected structure go to ncecDel, expected
// rows missing from the current one to ncecIns, and pairs of the same key that differ to
// ncecUpdCerta and ncecUpdAtual at the same position. Columns are compared by position; between
// two database kinds column types, index columns, trigger kinds and view sources are compared
// through their meaning. True when some difference dataset holds a row. Raises Exception naming
// the kind when the expected dataset lacks key columns or, between two kinds, the current one
// lacks a column the comparison needs.
bool CompararEstruturas(TnEstruturasComparacao& Matriz, TTipoCon TipoAtual, TTipoCon TipoCerta);

// Each difference dataset as an XML data packet in Pasta + NomeArquivoDiferenca (the folder made
// with its parents): an empty dataset deletes its file, a nil one is skipped. Arquivos gets the
// files written, ";"-separated; with Logar each file's text goes to LogarEmPartes (kind 18, the
// bare file name as header).
void SalvarDiferencasEstrutura(const TnEstruturasComparacao& Matriz, bool Logar, const QString& Pasta,
                               QString& Arquivos);

// Texto to the activity hook (nUtil::NotificarEvento) in numbered pieces that fit the log of the
// database kind last connected (nTipos::TipoConAtual: Firebird 32640 characters, Oracle 3880,
// SQL Server 7880, header included; other kinds log nothing). Each piece is sent as a start with
// value 0, then as an end with value 1. A header that leaves no room gives one piece with the
// whole text.
void LogarEmPartes(const QString& Texto, TObject* Sender, Byte Tipo, const QString& Cabecalho);

// The program's database (user objects "USR..." left out) against the structure folder
// PastaCerta: differences are saved into PastaSaida; the XML files waiting in the program
// folder's "inconsistenciaconversao/<version>/" join them. When there is anything, Mensagem is
// shown as a warning (asking whether to mail support when Perguntar and a recipient is given) and
// the files are mailed to Destinatario when wanted. True when there was anything. The matrix is
// freed on every path.
bool VerificarInconsistenciaConversao(const QString& PastaCerta, const QString& PastaSaida,
                                      const QString& Destinatario, bool Perguntar, const QString& Mensagem,
                                      bool Logar);

}  // namespace nUtilDB
