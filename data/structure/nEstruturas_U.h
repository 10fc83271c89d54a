#pragma once
// The shared description of a database structure: for each kind of object (TnPegarEstrutura, in
// core/nTipos.h) one client dataset with that kind's columns, one row per object or object part;
// a comparison keeps six roles (TnCompareEstruturaCDS) of the eleven kinds.
//
//   TnEstruturasComparacao M{};                          // every entry nil
//   nUtilDB::CarregarEstruturas({}, M[ncecAtual], nullptr, "", false, false);
//   ... M[ncecAtual][npeTabela]->FieldByName("TAB_KEY") ...
//   nEstruturas::LiberarEstruturas(M);                  // all 66 entries, nil skipped
//
// Key columns (the leading "_KEY" columns) order every dataset; columns are found by name
// ignoring case (PostgreSQL's aliases arrive in lower case).
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>

#include "core/nTipos.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"

class TnClientDataSet;

// A selection of kinds; bit n stands for the kind of ordinal n, the empty set for every kind.
using TnPegarEstruturas = TSet<TnPegarEstrutura>;

inline constexpr int TnPegarEstruturaCount = npeProcedureCampo + 1;
inline constexpr int TnCompareEstruturaCDSCount = ncecUpdCerta + 1;

// The datasets of one role, indexed by kind.
using TnEstruturas = std::array<TnClientDataSet*, TnPegarEstruturaCount>;
// Role first, kind second.
using TnEstruturasComparacao = std::array<TnEstruturas, TnCompareEstruturaCDSCount>;

namespace nEstruturas {

// The selection as its 16-bit mask and back (bits above the last kind are dropped).
Word MascaraEstruturas(TnPegarEstruturas Estruturas);
TnPegarEstruturas EstruturasDaMascara(Word Mascara);
// Kind is selected: the selection is empty or holds it.
bool Selecionada(TnPegarEstruturas Estruturas, TnPegarEstrutura Tipo);

// The key columns of Tipo's dataset on ATipoCon, in key order ("TAB_KEY", "FLD_KEY"; SQL Server's
// views, triggers and procedures add "ID_KEY"); empty where the kind has no dataset (PostgreSQL's
// procedure parameters; every kind but tables on ODBC).
QStringList ColunasChave(TnPegarEstrutura Tipo, TTipoCon ATipoCon);

// "npeTabelaCampo.xml": the file of a kind in a structure folder.
QString NomeArquivoEstrutura(TnPegarEstrutura Tipo);
// "npeIndice_ncecDel.xml": the file of a kind's difference of one role.
QString NomeArquivoDiferenca(TnPegarEstrutura Tipo, TnCompareEstruturaCDS Papel);

// Indexes an open dataset on Tipo's key columns of ATipoCon, each found by name ignoring case;
// key columns it lacks are left out. Returns the index field names set.
QString IndexarEstrutura(TnClientDataSet* DataSet, TnPegarEstrutura Tipo, TTipoCon ATipoCon);

// Moves to the first row, in index order, whose leading index fields equal Chave, trailing blanks
// ignored (Firebird's catalog names come padded to their CHAR width): FindKey first, then a walk.
// False when there is none.
bool LocalizarChave(TnClientDataSet* DataSet, const QVariantList& Chave);

// Frees every entry with nUtilDB::LiberarDataSet (nil skipped); all entries are nil afterwards.
void LiberarEstruturas(TnEstruturas& Linha);
void LiberarEstruturas(TnEstruturasComparacao& Matriz);

}  // namespace nEstruturas
