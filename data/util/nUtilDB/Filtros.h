#pragma once
// Filters built from the values typed into field frames: an SQL WHERE fragment for a table data
// module's query (SQL mode) or a dataset filter, with the joins that lookup fields need; and the
// small builders around it: equality over the index fields before a field, "= null" made
// "is null", the companies of a processing group.
//
//   TnMontarJoin J;
//   InFraControle* Ultimo = nullptr;
//   nUtilDB::MontarFiltro(J, Frames, Ultimo, nullptr, false, "select t_t.* from CLIENTE t_t", true, {});
//   // J.Filtro: "upper(t_t.NOME) like upper('%abc%') and t_t.CODIGO = 5"
//
// Values typed by the user reach the text only as literals (quotes doubled).
#include <QList>
#include <QString>

#include "core/nTipos.h"
#include "platform/classes/Events.h"
#include "platform/rtl/Types.h"

class InFraControle;
class TDataSet;
class TField;

// The frame, its field expression, the condition (may be changed) and the SQL-mode flag; False
// drops the condition.
using TnMontarFiltroEvento =
    TEvent<bool(InFraControle* AFrame, const QString& ACampo, QString& ACondicao, bool AModoSQL)>;

namespace nUtilDB {

// TnMontarJoin (core/nTipos.h): the conditions joined with " and " in Filtro and, one entry per
// lookup join, entries separated by "{__Separador__}": the lookup's table, its key fields (";"),
// the alias it is joined under, the fields of the joining side (";") and that side's alias ("t_t"
// for the main table).
//
// Appends the condition of every frame with text to Join.Filtro (" and " between), in order, and
// the joins of lookup fields to the lists. Ultimo is cleared, then set to each frame with text;
// a Parada frame with text ends the walk. Text fields give upper(X) like upper('%v%') ("upper"
// only when the value has letters; SemCoringaInicial drops the leading "%"); dates, times and
// time stamps must read in the user's format settings, else EConvertError "MontarFiltro: Data
// \"v\" inválida." (Time, TimeStamp) and nothing more is appended; other fields X = literal. In
// the value characters above U+00A0 become "_" and "\" is doubled where LIKE takes it as an
// escape (dataset filters, PostgreSQL). In SQL mode fields are
// qualified by their alias in SQL (a field it does not name by "t_t." when SQL selects "t_t.*") and literals are the current kind's SQL literals; otherwise
// bare names and dataset-filter literals. List frames (multi-selection links, combo boxes, check
// lists) go through GanchoFilterInterval (Inclusao.h); empty: "MontarFiltro: filtro de intervalo
// não disponível.".
void MontarFiltro(TnMontarJoin& Join, const QList<InFraControle*>& Frames, InFraControle*& Ultimo,
                  InFraControle* Parada, bool SemCoringaInicial, const QString& SQL, bool ModoSQL,
                  const TnMontarFiltroEvento& Evento);
// MontarFiltro from an empty record; its Filtro.
QString MontarFiltroDlg(const QList<InFraControle*>& Frames, InFraControle*& Ultimo, InFraControle* Parada,
                        bool SemCoringaInicial, const QString& SQL, bool ModoSQL, const TnMontarFiltroEvento& Evento);

// The command text of a dataset: a client dataset's own, else its table module's query; empty
// for others.
QString ComandoDoDataSet(TDataSet* DataSet);

// "A=1 and B is null": the fields of the client dataset's current index before Campo, with their
// values as SQL literals (from the fields of the same names in Origem's dataset when given);
// empty when Campo is not an index field.
QString MontarFiltroIndiceAnterior(TField* Campo, TField* Origem = nullptr);

// "=null" and "= null" (any case) outside quoted literals become "is null", a blank put before
// when none precedes ("A=null" gives "A is null"); "<=", ">=" and "!=" are left alone.
QString CorrigirIgualNull(const QString& SQL);

// Group 0: Empresas trimmed, which may hold only digits, blanks, ",", ";" and "." (else
// "PegarEmpresasGrupoProc: lista de empresas inválida: " + text). Otherwise the companies of the
// script "GrupoEmpresa01" (parameter "CodigoGrupoProc") as nUtilVariants::MontarInclusao's list;
// no rows: "Grupo de processamento não encontrado: " + code with ErroSeNaoAchar, else "0".
QString PegarEmpresasGrupoProc(Integer Grupo, const QString& Empresas, bool ErroSeNaoAchar);

}  // namespace nUtilDB
