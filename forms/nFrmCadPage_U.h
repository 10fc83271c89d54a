#pragma once
// TnFrmCadPage: the record form that spreads its field frames over tab pages named in the fields'
// definitions (NomePage), with a group separator above the fields that ask for one, numbered
// tabs for Alt-key access ("Dados Gerais (&1)"), Ctrl+Right / Ctrl+Left between pages, the focus
// carried from page to page by its navigator, and detail and process forms the module's code
// places in further pages, each guarded by the user's right on its action.
//
//   auto* Form = new TnFrmCadPage(nullptr, Acao);
//   Form->AfterConstruction();
//   Form->SetClientDataSet(DM->nClientDataSet);
//   Form->Configurar();
//   Form->CriarDetalheEmPage("TdmItens", "PEDIDO", "Itens", nullptr);
//
// A page is found by its name's letters and digits (accents and blanks dropped): the sheet is
// named so, its scroll box "SB" + that name. A name without letters or digits counts as no page.
// Fields without page stay directly in nScrollBox; lookup fields get no frame.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "forms/nCadPageNavigator_U.h"
#include "forms/nFrmCadScrollBox_U.h"

class TTabSheet;
class TnPageControl;

class TnFrmCadPage : public TnFrmCadScrollBox {
    TARNEX_CLASS(TnFrmCadPage, TnFrmCadScrollBox)
public:
    explicit TnFrmCadPage(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);
    ~TnFrmCadPage() override;
    // The inherited; NumerarPages on, the navigator made (its last-control event: this form's).
    void AfterConstruction() override;

    // The navigator takes the form, the fields grouped by page, the pages and their frames, the
    // separators, the key frames' handlers; the caption "<kind>: <dataset caption>".
    void CriarControles() override;

    // Nil: the main page control (made once, put into nScrollBox each time); else the first
    // TnPageControl among AParent's children, or a new one filling it.
    TnPageControl* CheckPageControl(TWinControl* AParent);
    // The scroll box of the field page of that name (normalized); nil.
    TnScrollBox* GetScrollBoxName(const QString& ANamePage) const;
    // Shows or hides every tab of the main page control whose caption without its first "&" is
    // ATitulo (case counts).
    void VisiblePage(const QString& ATitulo, bool AVisible);
    // The detail or process form of the page with that title; nil.
    TCustomForm* GetDetalhe(const QString& ATitulo) const;

    // A new sheet (of the main page control, or of one inside ATabSheetMaster) with the detail
    // form of AClasse tied by ACamposLigacao, when the user's right on "act" + AClasse is above 2
    // (or there is no such action); otherwise only the no-right notice. A second page with the
    // same title raises. The new sheet.
    TTabSheet* CriarDetalheEmPage(const QString& AClasse, const QString& ACamposLigacao, const QString& ATitulo,
                                  TTabSheet* ATabSheetMaster);
    TTabSheet* CriarDetalheEmPage(const QString& AClasse, const QString& ACamposLigacao, const QString& ATitulo,
                                  const QString& ASufixoName, TTabSheet* ATabSheetMaster);
    TTabSheet* CriarDetalheEmPage(const QString& AClasse, const QString& ACamposLigacao, const QString& ATitulo,
                                  TnDMClientDataSet*& AnDMDetalhe, const QString& ASufixoName,
                                  TTabSheet* ATabSheetMaster);
    // The same with a process form (any module's), not registered with the navigator.
    TTabSheet* CriarProcessoEmPage(const QString& AClasse, const QString& ATitulo, TTabSheet* ATabSheetMaster);

    // Moves the page control PC (a nested one on its active page first); false when it stays
    // (at its end in that direction, not forced).
    bool SelecionarPagina(TPageControl* PC, bool AForward, bool AForcar);
    void actNextPageFormExecute(TObject* Sender);
    void actPrevtPageFormExecute(TObject* Sender);

    // The key frames on pages: the scroll-box form's, by the box the frame lies in.
    void ControleChaveExit(TObject* Sender) override;
    void ControleChaveEnter(TObject* Sender) override;
    // The page-aware exit of a box (bound only where a descendant binds it).
    void nScrollBoxExitControle(TObject* Sender, TObject* Control);

    TnPageControl* PageControl() const { return FPageControlPrincipal; }
    TnCadPageNavigator* Navigator() const { return FNavigator.get(); }
    bool NumerarPages() const { return FNumerarPages; }
    void SetNumerarPages(bool Value) { FNumerarPages = Value; }
    bool SalvarRegistroAoSair() const { return FSalvarRegistroAoSair; }
    void SetSalvarRegistroAoSair(bool Value) { FSalvarRegistroAoSair = Value; }
    // The page names as written, in order of first appearance ("" for the fields without page).
    const QStringList& OrderPages() const { return FOrderPages; }
    bool TeveCamposSemPage() const { return FTeveCamposSemPage; }

    TnAction* actNextPageForm = nullptr;
    TnAction* actPrevtPageForm = nullptr;

    // Letters and digits of the trimmed name (accents dropped).
    static QString NormalizarPagina(const QString& ANome);

protected:
    bool ManterInsertProposital() const override { return false; }

private:
    void CriarPages();
    TnScrollBox* CriarScrollBox(TTabSheet* APagina, const QString& ANome);
    void ConfigurarEventosChave(TnScrollBox* B);
    void CriarAvisoSemDireito(TTabSheet* APagina, TnAction* AAcao);
    // The sheet and, with the right, the form ACriar docks in it (registered with ANavegador).
    TTabSheet* CriarPaginaForm(const QString& AClasse, const QString& ATitulo, TTabSheet* ATabSheetMaster,
                               bool ANavegador, const std::function<TCustomForm*(TTabSheet*)>& ACriar);
    void MoverToolBar();

    QHash<QString, TCustomForm*> FDicDetalhes;
    QHash<QString, QStringList> FDicPages;
    QStringList FOrderPages;
    QList<QPair<QString, QString>> FSeparadores;
    bool FTeveCamposSemPage = false;
    TTabSheet* FLastPage = nullptr;
    TTabSheet* FFirstPage = nullptr;
    TnPageControl* FPageControlPrincipal = nullptr;
    QHash<QString, QHash<Integer, TNotifyEvent>> FListaOnExitControle;
    QHash<QString, QHash<Integer, TNotifyEvent>> FListaOnEnterControle;
    bool FSalvarRegistroAoSair = false;
    bool FNumerarPages = true;
    std::unique_ptr<TnCadPageNavigator> FNavigator;
    QHash<QString, TnScrollBox*> FListaScroll;
};
