/*
 * Edits a list of favourites held in a client dataset: toolbar and shortcuts run actions, the
 * actions change nClientDataSet, and the grid shows it through nDataSource. The constructor builds
 * the parts in dependency order, actions before the buttons linked to them and the dataset before
 * its data source. The visibility of actAdicionar also decides whether rows may be inserted, so it
 * must be shown before a row is added.
 */
#include "users/nFrmFavoritos_U.h"

#include "data/datasets/nClientDataSet_U/ClientDataSet.h"
#include "data/util/nUtilDB/MoverRegistro.h"
#include "platform/db/DataSource.h"
#include "platform/os/Keys.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/DBGrids.h"
#include "platform/rtl/Exceptions.h"
#include "ui/nActionList_U.h"
#include "ui/nDBGrid_U.h"
#include "ui/nToolBar_U.h"

TARNEX_IMPLEMENT_CLASS(TnFrmFavoritos) {}

TnClientDataSet* TnFrmFavoritos::CriarCDS(TComponent* AOwner) {
    // AOwner frees the dataset. CreateDataSet comes after the field definitions because it builds
    // the columns from them.
    auto* CDS = new TnClientDataSet(AOwner);
    CDS->FieldDefs()->Add(QStringLiteral("ACTION"), ftString, 60);
    CDS->FieldDefs()->Add(QStringLiteral("DESCR"), ftString, 50);
    CDS->CreateDataSet();
    return CDS;
}

TnFrmFavoritos::TnFrmFavoritos(TComponent* AOwner) : TnFrm(AOwner) {
    SetName(QStringLiteral("nFrmFavoritos"));
    SetCaption(QStringLiteral("Manutenção dos favoritos"));
    SetPosition(poScreenCenter);
    SetClientWidth(420);
    SetClientHeight(300);
    nActionList = new TnActionList(this);
    nActionList->SetName(QStringLiteral("nActionList"));
    const auto Acao = [this](const QString& ANome, const QString& ACaption, const QString& AHint, const char* AAtalho,
                             void (TnFrmFavoritos::*AExecutar)(TObject*)) {
        auto* A = new TnAction(this);
        A->SetName(ANome);
        A->SetCaption(ACaption);
        A->SetHint(AHint);
        // The rights tree gives nodes only to actions that control a right, so these stay out of
        // it.
        A->SetControlaDireito(false);
        if (AAtalho != nullptr) {
            A->SetShortCut(rtl::TextToShortCut(QString::fromLatin1(AAtalho)));
        }
        // actAdicionar passes null here and does nothing until a handler is given to it.
        if (AExecutar != nullptr) {
            A->OnExecute = MakeEvent(this, AExecutar);
        }
        A->SetActionList(nActionList);
        return A;
    };
    actAdicionar = Acao(QStringLiteral("actAdicionar"), QStringLiteral("Adicionar"), QString(), nullptr, nullptr);
    actAdicionar->SetVisible(false);
    ActDelete = Acao(QStringLiteral("ActDelete"), QStringLiteral("Excluir"), QStringLiteral("Excluir favorito"),
                     "Ctrl+Del", &TnFrmFavoritos::ActDeleteExecute);
    ActUp = Acao(QStringLiteral("ActUp"), QStringLiteral("Acima"), QStringLiteral("Mover favorito para cima"), "PgUp",
                 &TnFrmFavoritos::ActUpExecute);
    ActDown = Acao(QStringLiteral("ActDown"), QStringLiteral("Abaixo"), QStringLiteral("Mover favorito para baixo"),
                   "PgDn", &TnFrmFavoritos::ActDownExecute);
    ActClose = Acao(QStringLiteral("ActClose"), QStringLiteral("Fechar"), QStringLiteral("Fechar"), "Esc",
                    &TnFrmFavoritos::ActCloseExecute);
    nClientDataSet = CriarCDS(this);
    nClientDataSet->SetName(QStringLiteral("nClientDataSet"));
    // Rows come only through "Adicionar".
    nClientDataSet->BeforeInsert = [this](TDataSet*) {
        // While the action is hidden, Abort breaks off the insert before a row exists, which also
        // covers an insert begun from the grid.
        if (!actAdicionar->Visible()) {
            rtl::Abort();
        }
    };
    nDataSource = new TDataSource(this);
    nDataSource->SetName(QStringLiteral("nDataSource"));
    nDataSource->SetDataSet(nClientDataSet);
    nToolBar = new TnToolBar(this);
    nToolBar->SetName(QStringLiteral("nToolBar"));
    nToolBar->SetParent(this);
    nToolBar->SetShowHint(true);
    nToolBar->SetShowCaptions(true);
    Integer X = 0;
    // The order of this list is the order on the bar. Each button starts one pixel after the
    // previous one: a button at 0 with a width of 60 puts the next at 61.
    for (TnAction* A : {actAdicionar, ActDelete, ActUp, ActDown, ActClose}) {
        auto* B = new TToolButton(nToolBar);
        B->SetName(QStringLiteral("ToolBtn") + A->Name());
        B->SetLeft(X);
        B->SetParent(nToolBar);
        // The link ties the action to the button and must outlive this loop, so FLinks owns it
        // until the destructor.
        auto Link = std::make_unique<TControlActionLink>(B);
        Link->SetAction(A);
        FLinks.push_back(std::move(Link));
        X = B->Left() + B->Width() + 1;
    }
    nDBGrid = new TnDBGrid(this);
    nDBGrid->SetName(QStringLiteral("nDBGrid"));
    nDBGrid->SetParent(this);
    nDBGrid->SetAlign(alClient);
    nDBGrid->SetDataSource(nDataSource);
}

TnFrmFavoritos::~TnFrmFavoritos() {
    // The links go before the buttons and actions they tie.
    FLinks.clear();
}

void TnFrmFavoritos::FormShow(TObject* Sender) {
    TnFrm::FormShow(Sender);
    // Without columns the index would be -1, hence the test. A grid 420 wide gives its last column
    // 400.
    if (nDBGrid->Columns()->Count() > 0) {
        nDBGrid->Columns()->Items(nDBGrid->Columns()->Count() - 1)->SetWidth(nDBGrid->Width() - 20);
    }
}

void TnFrmFavoritos::ActDeleteExecute(TObject*) {
    // Deleting from an empty dataset is an error, so the shortcut does nothing there.
    if (!nClientDataSet->IsEmpty()) {
        nClientDataSet->Delete();
    }
}

void TnFrmFavoritos::ActUpExecute(TObject*) { nUtilDB::MoverRegistro(QStringLiteral("acima"), nClientDataSet, QString(), QString()); }

void TnFrmFavoritos::ActDownExecute(TObject*) {
    nUtilDB::MoverRegistro(QStringLiteral("abaixo"), nClientDataSet, QString(), QString());
}

void TnFrmFavoritos::ActCloseExecute(TObject*) { Close(); }
