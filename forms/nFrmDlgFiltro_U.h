#pragma once
// TnFrmDlgFiltro: the record filter dialog, a scroll-box dialog with a title band and "Limpar".
// ShowFiltro fills it with one unbound frame per field of a dataset, restores the texts accepted
// last time (per-program ini, section "<data module>.Filtro") and turns the accepted values
// into a condition appended to the caller's filter.
//
//   QString Filtro = CDS->Filter();
//   if (nFrmDlgFiltro_U::ShowFiltro(CDS, Filtro, false, MakeEvent(DM, &TnDMClientDataSet::DoMontarFiltro)))
//       CDS->SetFilter(Filtro);
#include <QString>

#include "data/util/nUtilDB/Filtros.h"
#include "forms/nFrmDlgScrollBox_U.h"

class TDataSet;
class TImage;
class TnButton;
class TnLabel;
class TnPanel;
class TShape;

class TnFrmDlgFiltro : public TnFrmDlgScrollBox {
    TARNEX_CLASS(TnFrmDlgFiltro, TnFrmDlgScrollBox)
public:
    explicit TnFrmDlgFiltro(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);

    // Empties every field frame of the scroll box.
    void nBtnClearClick(TObject* Sender);

    TnButton* nBtnClear = nullptr;
    // The title band: a blue shape filling it, the title, an image at the right and the
    // explanation.
    TnPanel* nPanelTop = nullptr;
    TShape* nShape = nullptr;
    TnLabel* nLbTitulo = nullptr;
    TImage* nImage = nullptr;
    TnLabel* nLbTituloExplica = nullptr;
};

namespace nFrmDlgFiltro_U {

// The colour of the title band (red 26, green 95, blue 172).
inline constexpr Integer CorTitulo = 11296538;

// The section of ADataSet's filter texts: its owner's name + ".Filtro".
QString SecaoFiltro(TDataSet* ADataSet);

// The filter dialog over ADataSet. Accepted: True, the condition (nUtilDB::MontarFiltroDlg, SQL
// mode for AModoSQL, AEvento as the data module's filter event) appended to AFiltro with " and "
// (alone when AFiltro is empty), and every frame's text saved under its field's name. Cancelled:
// False, AFiltro and the ini untouched. A hidden frame shows the selection parameter named by
// its field's Dicionario when the connection module has a selection module.
bool ShowFiltro(TDataSet* ADataSet, QString& AFiltro, bool AModoSQL, const TnMontarFiltroEvento& AEvento);

}  // namespace nFrmDlgFiltro_U
