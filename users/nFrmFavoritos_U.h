#pragma once
// TnFrmFavoritos: "Manutenção dos favoritos", the organiser of one form's links over a client
// dataset with "ACTION" (the linked hash in decimal) and "DESCR" (its description): delete
// (Ctrl+Del), move up (Page Up) or down (Page Down), close (Esc), and add when opened for a form.
#include <memory>
#include <vector>

#include "ui/nFrm_U.h"

class TControlActionLink;
class TDataSource;
class TnAction;
class TnActionList;
class TnClientDataSet;
class TnDBGrid;
class TnToolBar;

class TnFrmFavoritos : public TnFrm {
    TARNEX_CLASS(TnFrmFavoritos, TnFrm)
public:
    explicit TnFrmFavoritos(TComponent* AOwner = nullptr);
    ~TnFrmFavoritos() override;

    // The organiser dataset: "ACTION" (string 60), "DESCR" (string 50), no records.
    static TnClientDataSet* CriarCDS(TComponent* AOwner);

    TnActionList* nActionList = nullptr;
    // "Adicionar": hidden until the organiser is opened for a form.
    TnAction* actAdicionar = nullptr;
    TnAction* ActDelete = nullptr;
    TnAction* ActUp = nullptr;
    TnAction* ActDown = nullptr;
    TnAction* ActClose = nullptr;
    TnClientDataSet* nClientDataSet = nullptr;
    TDataSource* nDataSource = nullptr;
    TnDBGrid* nDBGrid = nullptr;
    // Buttons of actAdicionar, ActDelete, ActUp, ActDown and ActClose, in that order.
    TnToolBar* nToolBar = nullptr;

    // The grid's last column takes the grid's width less 20.
    void FormShow(TObject* Sender) override;

    void ActDeleteExecute(TObject* Sender);
    void ActUpExecute(TObject* Sender);
    void ActDownExecute(TObject* Sender);
    void ActCloseExecute(TObject* Sender);

private:
    std::vector<std::unique_ptr<TControlActionLink>> FLinks;
};
