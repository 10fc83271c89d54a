#pragma once
// Filters from the field frames of a scroll box: the frames are its direct children, in order
// (separators and other children left out).
//
//   QString Where = nUtilDB::MontarFiltroDlg(Dlg->nScrollBox, Ultimo, nullptr, false, SQL, true, {});
#include "data/util/nUtilDB/Filtros.h"

class TnScrollBox;

namespace nUtilDB {

void MontarFiltro(TnMontarJoin& Join, TnScrollBox* AScrollBox, InFraControle*& Ultimo, InFraControle* Parada,
                  bool SemCoringaInicial, const QString& SQL, bool ModoSQL, const TnMontarFiltroEvento& Evento);
QString MontarFiltroDlg(TnScrollBox* AScrollBox, InFraControle*& Ultimo, InFraControle* Parada,
                        bool SemCoringaInicial, const QString& SQL, bool ModoSQL, const TnMontarFiltroEvento& Evento);

}  // namespace nUtilDB
