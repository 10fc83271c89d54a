#pragma once
// A main-menu form for the tests of the report pop-ups: its action list ("nActionListDireitos")
// holds the report actions (kind 0, a definition file named after the report) that the pop-ups
// copy.
//
//   TfrmMenuRelatorios Menu;
//   Menu.Relatorio("actResumoFolha", "Resumo", "Folha");
//   rtl::Application().SetMainForm(&Menu);
#include <QString>

#include "forms/nUtilForm.h"
#include "ui/nActionList_U.h"
#include "ui/nFrm_U.h"

namespace testforms {

class TfrmMenuRelatorios : public TnFrm, public InFrmMenu {
public:
    TfrmMenuRelatorios() : TnFrm(nullptr) {
        Lista = new TnActionList(this);
        Lista->SetName(QStringLiteral("nActionListDireitos"));
    }
    void Relatorio(const QString& ANome, const QString& ACaption, const QString& ACategoria) {
        auto* A = new TnActionPower(this);
        A->SetName(ANome);
        A->SetCaption(ACaption);
        A->SetCategory(ACategoria);
        A->SetTipo(0);
        A->SetNomeArquivo(ANome.mid(3) + QStringLiteral(".nrw"));
        A->SetActionList(Lista);
    }
    TnActionList* Lista;
};

}  // namespace testforms
