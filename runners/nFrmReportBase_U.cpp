/*
 * Runs a report into a preview page and sends the resulting pages to print, file, e-mail or a
 * portal. Moving to the preview page is what starts a run: the page-change handlers end in
 * ExecutarNaVisualizacao, which calls the routine. The output actions first pass through
 * PodeExecutarAcao, which runs the report when the preview is not the active page, and afterwards
 * through Baixar, which tells the routine what was done. FPaginaAtual records the page last
 * accepted, so that a refused change can be undone. The form owns the routine and frees it before
 * the preview goes.
 */
#include "runners/nFrmReportBase_U.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include "core/nEnviarEmail.h"
#include "core/nUtil/Formatacao.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilModulo.h"
#include "data/connection/nDMConexao_U.h"
#include "forms/nUtilAction.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqParams.h"
#include "queryeditor/npqEnvioPortal.h"
#include "queryeditor/npqFile1.h"
#include "report/nrwClass.h"
#include "runners/nDMPower_U.h"
#include "ui/nActionList_U.h"
#include "ui/nCheckBox_U.h"
#include "ui/nListView_U.h"
#include "ui/nTreeView_U.h"
#include "ui/nFraListaMensagemTree_U.h"
#include "ui/nFraListaMensagem_U.h"
#include "ui/nListViewSerializer.h"
#include "ui/nPageControl_U.h"
#include "ui/nScrollBox_U.h"
#include "ui/nToolBar_U.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwView.h"

TARNEX_IMPLEMENT_CLASS(TnFrmReportBase) {}

namespace {
const QString SecaoPreview = QStringLiteral("Preview");
const QString ChaveZoom = QStringLiteral("ZOOM");
constexpr Integer IndiceZoom100 = 15;
const QString ParamRobo = QStringLiteral("pZuviReportPapira");

QString ComAspas(const QString& Texto) {
    return QLatin1Char('"') + Texto + QLatin1Char('"');
}

// Puts the line break before each later text, so the first one gets none: "A" and then "B" give
// "A", CR LF, "B".
void Juntar(QString& Erros, const QString& Texto) {
    if (!Erros.isEmpty()) {
        Erros += QStringLiteral("\r\n");
    }
    Erros += Texto;
}

// The point below the bottom-left corner of a tool button, on the screen.
TPoint AbaixoDe(TToolButton* Botao) {
    // Accepts a null button, as Botao returns for an unknown name. Without a button or a native
    // widget the point is the screen origin.
    QWidget* W = Botao != nullptr ? Botao->Widget() : nullptr;
    if (W == nullptr) {
        return TPoint{0, 0};
    }
    const QPoint P = W->mapToGlobal(QPoint(0, W->height()));
    return TPoint{P.x(), P.y()};
}
}  // namespace

namespace nFrmReportBase_U {
QString EnderecoDownloadLorvik() {
    QString Site = QStringLiteral("https://www.tarnex.com.br");
    try {
        // The base ini may replace the site. Trailing slashes are cut off below because the path
        // added at the end brings its own.
        const auto Ini = nUtilArquivo::AbrirIniBase();
        Site = Ini->ReadString(QStringLiteral("Lorvik"), QStringLiteral("Site"), Site);
    } catch (...) {
        // The default address stays.
    }
    while (Site.endsWith(QLatin1Char('/'))) {
        Site.chop(1);
    }
    return Site + QStringLiteral("/download/lorvik.html");
}
}  // namespace nFrmReportBase_U

// ---- Creation ----------------------------------------------------------------------------------

TnFrmReportBase::TnFrmReportBase(TComponent* AOwner, TnAction* _AAction) : TnFrmVisRepPower(AOwner, _AAction) {
    // The routine form's tool bar, page control and parameter page; the preview page is added.
    FToolBar = nToolBar();
    FPageControl = TnFrmVisRepPower::nPageControl();
    FPageControl->SetTabStop(true);
    FTabSheetParam = TnFrmVisRepPower::TabSheetParam();
    FTabSheetVisual = new TTabSheet(this);
    FTabSheetVisual->SetName(QStringLiteral("TabSheetVisual"));
    FTabSheetVisual->SetPageControl(FPageControl);
    FTabSheetVisual->SetCaption(QStringLiteral("Visualização ( &2 )"));

    FPreviewToolbar = new TnrwPreviewToolbar(this);
    FPreviewToolbar->SetName(QStringLiteral("nrwPreviewToolbar"));
    FPreviewToolbar->SetParent(FTabSheetVisual);
    FPreviewToolbar->SetAlign(alTop);
    FPreview = new TnrwPreview(this);
    FPreview->SetName(QStringLiteral("nrwPreview"));
    FPreview->SetParent(FTabSheetVisual);
    FPreview->SetAlign(alClient);
    FPreview->SetZoom(nrwZoom100);
    FPreviewToolbar->SetPreview(FPreview);
    // The toolbar's format menu exports through the form, which writes off after a written file.
    TMenuItem* Formatos = FPreviewToolbar->PopupMenuExport->Items();
    for (Integer I = 0; I < Formatos->Count(); ++I) {
        Formatos->Items(I)->OnClick = MakeEvent(this, &TnFrmReportBase::ExportarFormatoClick);
    }

    // Both message panels dock at the bottom and share one splitter. They start hidden, so the
    // preview has the whole page until there are messages to show.
    FMensagem = new TnFraListaMensagem(this);
    FMensagem->SetParent(FTabSheetVisual);
    FMensagem->SetAlign(alBottom);
    FMensagemTree = new TnFraListaMensagemTree(this);
    FMensagemTree->SetParent(FTabSheetVisual);
    FMensagemTree->SetAlign(alBottom);
    FSplitter = new TSplitter(this);
    FSplitter->SetName(QStringLiteral("SplitterMensagem"));
    FSplitter->SetParent(FTabSheetVisual);
    FSplitter->SetAlign(alBottom);
    FMensagem->SetSplitter(FSplitter);
    FMensagemTree->SetSplitter(FSplitter);
    FMensagem->SetVisible(false);
    FMensagemTree->SetVisible(false);

    FActionExportar = NovaAcaoRelatorio(QStringLiteral("ActionExportar"), QStringLiteral("Exportar"),
                                        QStringLiteral("Exportar o relatório para arquivo"), QStringLiteral("Ctrl+E"),
                                        &TnFrmReportBase::ActionExportarExecute);
    FActionEnviarEmail = NovaAcaoRelatorio(QStringLiteral("ActionEnviarEmail"), QStringLiteral("Enviar Email"),
                                           QStringLiteral("Enviar relatório por e-mail"), QStringLiteral("Ctrl+M"),
                                           &TnFrmReportBase::ActionEnviarEmailExecute);
    // NovaAcaoRelatorio creates actions with this switch off. The e-mail action is the one that
    // turns it on, so it has to be set after the call.
    FActionEnviarEmail->SetLogarDB(true);
    FActionImprimir = NovaAcaoRelatorio(QStringLiteral("ActionImprimir"), QStringLiteral("Imprimir"),
                                        QStringLiteral("Imprimir o relatório"), QStringLiteral("Ctrl+P"),
                                        &TnFrmReportBase::ActionImprimirExecute);
    FActionSetupPage = NovaAcaoRelatorio(QStringLiteral("ActionSetupPage"), QStringLiteral("Configurar Página..."),
                                         QStringLiteral("Aumente as dimensões da página para economizar papel."),
                                         QString(), &TnFrmReportBase::ActionSetupPageExecute);
    FActionPapira = NovaAcaoRelatorio(QStringLiteral("ActionPapira"), QStringLiteral("Papira"),
                                      QStringLiteral("Publicar o documento no portal de documentos Papira"),
                                      QStringLiteral("Ctrl+I"), &TnFrmReportBase::ActionPapiraExecute);
    FActionNexalo = NovaAcaoRelatorio(QStringLiteral("ActionNexalo"), QStringLiteral("Nexalo"),
                                      QStringLiteral("Publicar o documento no Nexalo"), QStringLiteral("Ctrl+Q"),
                                      &TnFrmReportBase::ActionNexaloExecute);
    // The run and the open-and-run actions already exist in the routine form. Here they receive
    // this form's handlers instead of being created a second time.
    ActionExecutarPower()->OnExecute = MakeEvent(this, &TnFrmReportBase::ActionExecutarExecute);
    ActionAbrirExecutar()->OnExecute = MakeEvent(this, &TnFrmReportBase::ActionAbrirExecutarExecute);

    FPopupAbrirExecutar = new TPopupMenu(this);
    FPopupAbrirExecutar->SetName(QStringLiteral("nPopupMenuAbrirParameExecuar"));
    // The Tag values are what AbrireExecutarClick switches on: 1 prints, 2 exports and 3 sends by
    // e-mail. Changing one here means changing the matching case there.
    const struct {
        const char* Nome;
        const char* Caption;
        Integer Tag;
    } Itens[] = {{"Imprimir1", "Imprimir", 1}, {"Exportar1", "Exportar", 2}, {"Enviaremail1", "Enviar email", 3}};
    for (const auto& I : Itens) {
        auto* Item = new TMenuItem(this);
        Item->SetName(QString::fromLatin1(I.Nome));
        Item->SetCaption(QString::fromUtf8(I.Caption));
        Item->SetTag(I.Tag);
        Item->OnClick = MakeEvent(this, &TnFrmReportBase::AbrireExecutarClick);
        FPopupAbrirExecutar->Items()->Add(Item);
    }

    // The run button and the parameter-file buttons come from the routine forms.
    NovoBotao(QStringLiteral("ToolSepImprimir"), nullptr);
    // NovoBotao places each button to the right of the last one, so the order of these calls is
    // the order on the bar until FormCreate moves some of them.
    NovoBotao(QStringLiteral("ToolButton1"), FActionSetupPage);
    NovoBotao(QStringLiteral("ToolButtonImprimir"), FActionImprimir);
    NovoBotao(QStringLiteral("ToolButtonExportar"), FActionExportar);
    NovoBotao(QStringLiteral("ToolButtonEnviarEmail"), FActionEnviarEmail);
    NovoBotao(QStringLiteral("ToolButtonPapira"), FActionPapira)->SetHint(QStringLiteral("Publicar Documento para o Papira"));
    NovoBotao(QStringLiteral("ToolButtonNexalo"), FActionNexalo);
    NovoBotao(QStringLiteral("ToolButtonSalvarNoAviso"), ActionSalvarNoAviso());
    NovoBotao(QStringLiteral("ToolButtonAbrirParamsAviso"), ActionAbrirParamsAviso());

    // The Nexalo action is offered in the module whose code is "Doz", compared without regard to
    // case. Elsewhere it is both hidden and disabled.
    const bool Folha =
        nUtilModulo::PegarCodigoModulo(nUtilModulo::PegarModuloAtual()).compare(QStringLiteral("Doz"),
                                                                                Qt::CaseInsensitive) == 0;
    // A hidden action keeps no shortcut either (Ctrl+Q is also the parameters' "Separar?").
    FActionNexalo->SetVisible(Folha);
    FActionNexalo->SetEnabled(Folha);
    // The document portal needs the portal's upload or, with the new portal flow, its sending
    // manager; without either there is no publication.
    const bool Papira = npqEnvioPortal::PortalDisponivel() || npqEnvioPortal::GerenteEnvio.Atribuido();
    FActionPapira->SetVisible(Papira);
    FActionPapira->SetEnabled(Papira);

    // The first page is chosen before OnChange is assigned, so this selection cannot reach
    // nPageControlChange and start a run while the form is still being built.
    FPageControl->SetActivePage(FTabSheetParam);
    FPaginaAtual = FTabSheetParam;
    FPageControl->OnChange = MakeEvent(this, &TnFrmReportBase::nPageControlChange);
    OnCloseQuery = MakeEvent(this, &TnFrmReportBase::FormCloseQuery);
    OnKeyPress = MakeEvent(this, &TnFrmReportBase::FormKeyPress);
    OnKeyDown = MakeEvent(this, &TnFrmReportBase::FormKeyDown);
    OnMouseWheel = MakeEvent(this, &TnFrmReportBase::FormMouseWheel);
    // Comes last because it calls the zoom combo's own handler, which needs the toolbar already
    // tied to the preview.
    LerZoom();
}

void TnFrmReportBase::FormCreate(TObject* Sender) {
    TnFrmVisRepPower::FormCreate(Sender);
    // The bar orders its buttons by Left, and widths follow the captions: places are given next
    // to other buttons, not in pixels.
    if (TToolButton* Grupo = Botao(QStringLiteral("ToolSepImprimir")); Grupo != nullptr && ToolBtnExecutar() != nullptr) {
        // One less than the separator's Left sorts the run button immediately before it.
        ToolBtnExecutar()->SetLeft(Grupo->Left() - 1);
    }
    // Each button named here is sent to the end of the bar in turn, so the list order becomes the
    // final order. A name that is not on the bar is passed over.
    for (const char* Nome : {"ToolBtnAbrir", "ToolBtnSalvar", "ToolBtnSalvarComo", "ToolBtnAbrirExecutar",
                             "ToolSepAbrirSalvar", "ToolButtonSalvarNoAviso", "ToolButtonAbrirParamsAviso"}) {
        TToolButton* B = Botao(QString::fromLatin1(Nome));
        if (B == nullptr || FToolBar->ButtonCount() == 0) {
            continue;
        }
        TToolButton* Ultimo = FToolBar->Buttons(FToolBar->ButtonCount() - 1);
        if (Ultimo != B) {
            // With the last button at 300 and 24 wide, this one goes to 325, past its right edge.
            B->SetLeft(Ultimo->Left() + Ultimo->Width() + 1);
        }
    }
}

// Calls FormDestroy itself, which does nothing if it has already run. The action links are dropped
// next, while the buttons they refer to still exist.
TnFrmReportBase::~TnFrmReportBase() {
    FormDestroy(this);
    FLinks.clear();
}

void TnFrmReportBase::FormDestroy(TObject* /*Sender*/) {
    // The cleared toolbar pointer marks the work as done, so a second call returns here and
    // neither frees the routine nor stores the zoom again.
    if (FPreviewToolbar == nullptr) {
        return;
    }
    // The routine goes first, while the preview it ran into still exists. The form's pointer is
    // cleared before the delete so that nothing reaches a half-destroyed routine through
    // DMPower().
    if (TnDMPower* Rotina = DMPower()) {
        SetDMPower(nullptr);
        delete Rotina;
    }
    // Without a user interface no one chose a zoom, so the stored one is left alone.
    if (!nUtil::EhSemInterface()) {
        try {
            const auto Ini = nUtilArquivo::AbrirIniPrograma();
            Ini->WriteInteger(SecaoPreview, ChaveZoom, FPreviewToolbar->cmbZoom->ItemIndex());
            nUtilArquivo::GravarIni(*Ini);
        } catch (...) {
            // The zoom is a convenience: a broken ini leaves it unsaved.
        }
    }
    FPreviewToolbar = nullptr;
}

void TnFrmReportBase::LerZoom() {
    TComboBox* Zoom = FPreviewToolbar->cmbZoom;
    try {
        const auto Ini = nUtilArquivo::AbrirIniPrograma();
        // Without a stored value the handler is not called, and the zoom set in the constructor
        // stays.
        if (Ini->ValueExists(SecaoPreview, ChaveZoom)) {
            Zoom->SetItemIndex(Ini->ReadInteger(SecaoPreview, ChaveZoom, Zoom->ItemIndex()));
            // The combo answers -1 when the stored index is not one of its entries. The 100% entry
            // then takes its place.
            if (Zoom->ItemIndex() == -1) {
                Zoom->SetItemIndex(IndiceZoom100);
            }
            // The handler is called by hand so that the preview takes the restored zoom and not
            // just the combo's text.
            Zoom->OnChange(Zoom);
        }
    } catch (...) {
        // An unreadable ini leaves the zoom as it is.
    }
}

// Creates an action owned by the form and listed with its others. An empty shortcut text leaves
// the action without one and a null method leaves it without a handler. Rights control and
// database logging start off, and a caller that wants either turns it on afterwards.
TnAction* TnFrmReportBase::NovaAcaoRelatorio(const QString& ANome, const QString& ACaption, const QString& AHint,
                                             const QString& AAtalho, void (TnFrmReportBase::*AExecute)(TObject*)) {
    auto* Acao = new TnAction(this);
    Acao->SetName(ANome);
    Acao->SetActionList(ListaAcoes());
    Acao->SetCaption(ACaption);
    Acao->SetHint(AHint);
    if (!AAtalho.isEmpty()) {
        Acao->SetShortCut(rtl::TextToShortCut(AAtalho));
    }
    Acao->SetControlaDireito(false);
    Acao->SetLogarDB(false);
    if (AExecute != nullptr) {
        Acao->OnExecute = MakeEvent(this, AExecute);
    }
    return Acao;
}

// Appends a button to the bar; a null action makes it a separator 8 wide. The position comes from
// the last button, so one at 100 with width 24 puts the next at 125.
TToolButton* TnFrmReportBase::NovoBotao(const QString& ANome, TCustomAction* AAcao) {
    Integer X = 0;
    if (FToolBar->ButtonCount() > 0) {
        TToolButton* Ultimo = FToolBar->Buttons(FToolBar->ButtonCount() - 1);
        X = Ultimo->Left() + Ultimo->Width() + 1;
    }
    // The bar is the owner as well as the parent, because Botao looks names up among the bar's
    // components.
    auto* B = new TToolButton(FToolBar);
    B->SetName(ANome);
    if (AAcao == nullptr) {
        B->SetStyle(tbsSeparator);
        B->SetWidth(8);
    }
    // Left is set before the parent, so the bar already has the button's place when it takes it
    // in.
    B->SetLeft(X);
    B->SetParent(FToolBar);
    if (AAcao != nullptr) {
        auto L = std::make_unique<TControlActionLink>(B);
        L->SetAction(AAcao);
        // The link between action and button is kept in FLinks, paired with its button, so that
        // RemoverBotao can find and free it.
        FLinks.emplace_back(B, std::move(L));
    }
    return B;
}

void TnFrmReportBase::RemoverBotao(const QString& ANome) {
    TToolButton* B = Botao(ANome);
    if (B == nullptr) {
        return;
    }
    // The link refers to the button, so it has to go first. Deleted the other way round, it would
    // be left pointing at freed memory.
    std::erase_if(FLinks, [B](const auto& L) { return L.first == B; });
    delete B;
}

TToolButton* TnFrmReportBase::Botao(const QString& ANome) const {
    return dynamic_cast<TToolButton*>(FToolBar->FindComponent(ANome));
}

TScrollBox* TnFrmReportBase::nScrollBox() const {
    return nScrollBoxParam();
}

// Null when there is no report, so callers test it before reading parameters.
TnpqPowerParam* TnFrmReportBase::PowerParamSeq() {
    TnrwReport* R = GetnrwReport();
    return R != nullptr ? R->Params() : nullptr;
}

void TnFrmReportBase::Configurar() {
    TnFrmVisRepPower::Configurar();
    if (Action() != nullptr) {
        SetCaption(nUtilAction::FormatarCaminhoCategoria(Action()->Category()) + QStringLiteral(" \\ ") +
                   Action()->Caption());
    }
}

// Three pages answer "PageCount:3#OK" and none answers "PageCount:0", so the suffix tells a run
// with pages from an empty one. The two arguments are not used.
QString TnFrmReportBase::SelfTest(const QString& AValores, const QString& ACampos) {
    (void)AValores;
    (void)ACampos;
    const Integer Paginas = PegarQuantidadePaginas();
    QString R = QStringLiteral("PageCount:") + QString::number(Paginas);
    if (Paginas > 0) {
        R += QStringLiteral("#OK");
    }
    return R;
}

void TnFrmReportBase::SetarFocoPrimeiro() {
    FPageControl->SetActivePage(FTabSheetParam);
    FPaginaAtual = FTabSheetParam;
    // Focus can move just to a control that is on screen, so a box not yet showing keeps the page
    // change alone.
    if (nScrollBoxParam()->Showing()) {
        nScrollBoxParam()->SetarFocoPrimeiroControl();
    }
}

// ---- Pages and runs ----------------------------------------------------------------------------

void TnFrmReportBase::nPageControlChanging(TObject* /*Sender*/, bool& AllowChange) {
    // Allows the change at this level. Both callers read the flag afterwards and keep the
    // parameter page when it comes back False.
    AllowChange = true;
}

// The road for page changes made by code. Permission is asked before the page moves, so a refusal
// needs no undoing. Asking for the page already active does nothing and, in particular, does not
// run the report again.
void TnFrmReportBase::SelecionarPagina(TTabSheet* APagina) {
    TTabSheet* Atual = FPageControl->ActivePage();
    if (APagina == Atual) {
        return;
    }
    if (Atual == FTabSheetParam) {
        bool Permitir = true;
        nPageControlChanging(FPageControl, Permitir);
        if (!Permitir) {
            return;
        }
    }
    FPageControl->SetActivePage(APagina);
    FPaginaAtual = APagina;
    ExecutarNaVisualizacao();
}

// The sender tells two uses apart. The page control itself means the user has already switched
// tabs, so permission is asked late. ActionExecutarExecute passes the form instead, to run again
// on the page already shown without the question.
void TnFrmReportBase::nPageControlChange(TObject* Sender) {
    TTabSheet* Nova = FPageControl->ActivePage();
    if (Sender == FPageControl && FPaginaAtual == FTabSheetParam && Nova != FPaginaAtual) {
        // A change by the user: asked afterwards, and undone when refused.
        bool Permitir = true;
        nPageControlChanging(FPageControl, Permitir);
        if (!Permitir) {
            // FPaginaAtual is left as it was, since it still names the parameter page being
            // restored.
            FPageControl->SetActivePage(FTabSheetParam);
            return;
        }
    }
    FPaginaAtual = Nova;
    ExecutarNaVisualizacao();
}

void TnFrmReportBase::ExecutarNaVisualizacao() {
    if (FPageControl->ActivePage() != FTabSheetVisual) {
        return;
    }
    TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    if (Conexao != nullptr) {
        // Switched off for the length of the run and back on along both ways out. The global is
        // read again afterwards instead of reusing the local pointer, in case the connection
        // module changed during the run.
        Conexao->ControleConexao(false);
    }
    try {
        LimparMensagemTree();
        if (DMPower() != nullptr) {
            DMPower()->ExecutarExterno();
        }
    } catch (...) {
        // The connection control has to come back on before the error travels further, or a failed
        // report would leave it off.
        if (nDMConexao_U::nDMConexao != nullptr) {
            nDMConexao_U::nDMConexao->ControleConexao(true);
        }
        throw;
    }
    if (nDMConexao_U::nDMConexao != nullptr) {
        nDMConexao_U::nDMConexao->ControleConexao(true);
    }
    if (Visible() && FPageControl->CanFocus()) {
        FPageControl->SetFocus();
    }
}

void TnFrmReportBase::ActionExecutarExecute(TObject* /*Sender*/) {
    LimparMensagemTree();
    DefinirUltimoKey(1);
    {
        // The block limits the hourglass to the run itself, so the cursor is restored before the
        // write-off below.
        const TCursorGuard Ampulheta(crHourGlass);
        rtl::Application().ProcessMessages();
        // From the parameter page the run happens as a result of changing pages. On the preview
        // page there is no change to make, so the handler is called directly.
        if (FPageControl->ActivePage() == FTabSheetParam) {
            SelecionarPagina(FTabSheetVisual);
        } else {
            nPageControlChange(this);
        }
    }
    // A change refused on the parameter tab ran nothing: nothing to write off.
    if (FPageControl->ActivePage() == FTabSheetVisual) {
        Baixar(tbaExecutar);
    }
}

void TnFrmReportBase::LimparMensagemTree() {
    FMensagemTree->SetVisible(false);
    FMensagemTree->LimparListaMensagem();
}

bool TnFrmReportBase::PodeExecutarAcao(const QString& /*ACaption*/) {
    // Refuses while a print is in progress. On the preview page it answers True without a new run,
    // so the output is made from the pages already shown. From another page it runs the report and
    // checks that the preview was reached.
    if (FPreview->IsPrinting) {
        return false;
    }
    if (FPageControl->ActivePage() != FTabSheetVisual) {
        ActionExecutarPower()->Execute();
        // A refused change (a blank required parameter, a notice answered "Parar") runs nothing:
        // there are no new pages to take out.
        if (FPageControl->ActivePage() != FTabSheetVisual) {
            return false;
        }
    }
    return true;
}

void TnFrmReportBase::Baixar(TnTamsaBaixasAutomaticaAcao AAcao) {
    // Without a routine there is nothing to notify, and the output action still counts as
    // finished.
    if (DMPower() != nullptr) {
        DMPower()->BaixarOcorrenciaTamsa(AAcao, QString());
    }
}

// ---- Output ------------------------------------------------------------------------------------

void TnFrmReportBase::ActionImprimirExecute(TObject* /*Sender*/) {
    const TCursorGuard Ampulheta(crHourGlass);
    if (!PodeExecutarAcao(FActionImprimir->Caption())) {
        return;
    }
    // PodeExecutarAcao has already made sure that the preview is the active page, so this prints
    // the pages on view and then records the printing.
    FPreviewToolbar->Print();
    Baixar(tbaImpressao);
}

void TnFrmReportBase::ActionExportarExecute(TObject* /*Sender*/) {
    const TCursorGuard Ampulheta(crHourGlass);
    if (!PodeExecutarAcao(FActionExportar->Caption())) {
        return;
    }
    // The write-off depends on the dialog's answer, so a cancelled export is not recorded as done.
    if (npqFile1::ShowReportExportDialog(GetnrwReport(), FPreview, PowerParamSeq(), nrwteArquivo)) {
        Baixar(tbaExportarParaArquivo);
    }
}

void TnFrmReportBase::ExportarFormatoClick(TObject* Sender) {
    auto* Item = dynamic_cast<TMenuItem*>(Sender);
    if (Item == nullptr) {
        return;
    }
    const auto Tipo = static_cast<Integer>(Item->Tag());
    // The menu item's Tag is the export type itself. The range test comes before the cast so that
    // a tag outside the enumeration's limits is dropped.
    if (Tipo < nrwexRtf || Tipo > nrwexRtfPuro) {
        return;
    }
    bool Gravou = false;
    // The tools state is switched back on both the normal and the failing road, which is why the
    // exception is caught and thrown again.
    FPreviewToolbar->SetTools(true);
    try {
        Gravou = FPreview->PrintReportTo(static_cast<TnrwExportType>(Tipo), QString(), false, 0, 0, false);
    } catch (...) {
        FPreviewToolbar->SetTools(false);
        throw;
    }
    FPreviewToolbar->SetTools(false);
    if (Gravou) {
        Baixar(tbaExportarParaArquivo);
    }
}

// Saves the preview as a ".nhz" file in the preview's temporary folder and mails it. "Folha Maio"
// becomes "Folha_Maio" before LimparTexto treats the name. A failed save returns False and no
// message is sent.
bool TnFrmReportBase::EnviarEmailNhz(const QString& ABase) {
    QString Nome = ABase;
    Nome.replace(QLatin1Char(' '), QLatin1Char('_'));
    nUtil::LimparTexto(Nome, true);
    const QString Pasta = FPreview->GetTempPath(QString(), nrwTempRequired);
    const QString Arquivo = QDir(Pasta).filePath(Nome + QStringLiteral(".nhz"));
    if (!FPreview->ExportReport(Arquivo, QString(), true)) {
        return false;
    }
    const QString Corpo =
        Caption() + QStringLiteral("\r\n\r\nUtilize o Lorvik para visualizar e/ou imprimir.") +
        QStringLiteral("\r\n\r\nSe você não tiver o Lorvik,  clique no link para fazer o download e maiores "
                       "instruções sobre o visualizador. ") +
        nFrmReportBase_U::EnderecoDownloadLorvik();
    // EnviarEmail answers with a number, and 0 is the one taken as sent.
    return nEnviarEmail::EnviarEmail(QString(), Caption(), Corpo, Arquivo, true, false) == 0;
}

void TnFrmReportBase::ActionEnviarEmailExecute(TObject* /*Sender*/) {
    const TCursorGuard Ampulheta(crHourGlass);
    if (!PodeExecutarAcao(FActionEnviarEmail->Caption())) {
        return;
    }
    if (npqFile1::ShowReportExportDialog(GetnrwReport(), FPreview, PowerParamSeq(), nrwteEmail)) {
        Baixar(tbaEnviarParaEmail);
    }
}

void TnFrmReportBase::ActionPapiraExecute(TObject* /*Sender*/) {
    const TCursorGuard Ampulheta(crHourGlass);
    // Visibility is tested first, so where publication is not offered the report is not even run.
    if (!FActionPapira->Visible() || !PodeExecutarAcao(FActionPapira->Caption())) {
        return;
    }
    // With the new portal flow the entry hands the publication to the portal's sending manager.
    if (npqFile1::ShowReportExportDialog(GetnrwReport(), FPreview, PowerParamSeq(), nrwtePapira)) {
        // The robot follows a confirmed publication. If it raises an error, the write-off below is
        // not reached.
        if (EnvioRoboAtivo()) {
            EnviarRelatorioRobo();
        }
        Baixar(tbaPublicarNoPapira);
    }
}

void TnFrmReportBase::ActionNexaloExecute(TObject* /*Sender*/) {
    const TCursorGuard Ampulheta(crHourGlass);
    bool Marcado = false;
    if (TnpqPowerParam* Params = PowerParamSeq()) {
        // Looks for a parameter whose dictionary text contains CODIGOFUNCCONTR and whose separator
        // box is ticked, and stops at the first. This comes before PodeExecutarAcao so that a
        // missing tick is reported without the wait of a run.
        for (Integer I = 0; I < Params->Count() && !Marcado; ++I) {
            TnpqParamItem* P = Params->Params(I);
            Marcado = P != nullptr && P->Dicionario().contains(QStringLiteral("CODIGOFUNCCONTR"), Qt::CaseInsensitive) &&
                      P->SeparadorCheck() != nullptr && P->SeparadorCheck()->Checked();
        }
    }
    if (!Marcado) {
        throw Exception(QStringLiteral(
            "Para publicar documentos no Nexalo é necessário marcar o checkbox \"Contrato do Empregado\"."));
    }
    if (!PodeExecutarAcao(FActionNexalo->Caption())) {
        return;
    }
    if (npqFile1::ShowReportExportDialog(GetnrwReport(), FPreview, PowerParamSeq(), nrwteNexalo)) {
        Baixar(tbaPublicarNoNexalo);
    }
}

void TnFrmReportBase::ActionSetupPageExecute(TObject* /*Sender*/) {
    const TCursorGuard Ampulheta(crHourGlass);
    // The report runs again if the setup was confirmed and the preview is showing, because those
    // pages were laid out with the earlier measures. On the parameter page the next run picks the
    // setup up by itself.
    if (DMPower() != nullptr && DMPower()->SetupPage() && FPageControl->ActivePage() == FTabSheetVisual) {
        ActionExecutarPower()->Execute();
    }
}

void TnFrmReportBase::ActionAbrirExecutarExecute(TObject* /*Sender*/) {
    const TPoint P = AbaixoDe(Botao(QStringLiteral("ToolBtnAbrirExecutar")));
    FPopupAbrirExecutar->Popup(P.X, P.Y);
}

void TnFrmReportBase::AbrireExecutarClick(TObject* Sender) {
    auto* Item = dynamic_cast<TMenuItem*>(Sender);
    // A sender that is not a menu item gives 0, which matches no case below: the files would be
    // opened and run but nothing sent out.
    const Integer Tag = Item != nullptr ? static_cast<Integer>(Item->Tag()) : 0;
    QString Titulo = Item != nullptr ? Item->Caption() : ActionAbrirExecutar()->Caption();
    // The ampersand marks the menu's shortcut letter and would show up in the dialog's title.
    Titulo.remove(QLatin1Char('&'));
    TStringList Arquivos;
    if (!nUtilArquivo::SelecionarArquivos(Arquivos, QStringLiteral("Parametros(*.npr)|*.npr|Todos|*.*"),
                                          QStringLiteral("npr"), Titulo, QString(), false)) {
        return;
    }
    QString Erros;
    QString Pasta;
    // True for the first file printed and False from then on, so PrintReport can tell the start of
    // the batch from its continuation.
    bool PrimeiraImpressao = true;
    for (Integer I = 0; I < Arquivos.Count(); ++I) {
        const QString Arquivo = Arquivos.Strings(I);
        const QString Cancelado = QStringLiteral("Cancelado no arquivo ") + ComAspas(Arquivo) + QLatin1Char('.');
        // A parameter file that cannot be opened adds its message to the list and the batch goes
        // on with the next file.
        try {
            if (DMPower() != nullptr) {
                DMPower()->AbrirParam(Arquivo);
            }
            // Cleared for each file, so a cancel left from before is not taken for a cancel of
            // this one.
            FPreview->Cancelar = false;
        } catch (const std::exception& E) {
            Juntar(Erros, QString::fromUtf8(E.what()));
            continue;
        }
        ActionExecutarPower()->Execute();
        // Two outcomes count as no data: the change to the preview was refused, so nothing ran, or
        // the run gave no pages. The batch goes on in both.
        if (FPageControl->ActivePage() != FTabSheetVisual || FPreview->PageCount() <= 0) {
            Juntar(Erros, QStringLiteral("Não existe dados para o arquivo ") + ComAspas(Arquivo) + QLatin1Char('.'));
            continue;
        }
        if (FPreview->Cancelar) {
            Juntar(Erros, Cancelado);
            break;
        }
        // Drops the last extension alone: "folha.maio.npr" gives "folha.maio", and the export is
        // then named "folha.maio.nhz".
        const QString Base = QFileInfo(Arquivo).completeBaseName();
        switch (Tag) {
            case 1:
                FPreview->PrintReport(PrimeiraImpressao, 0, 0);
                PrimeiraImpressao = false;
                break;
            case 2:
                // The folder is asked for at the first file that has pages and kept for the rest.
                // Declining it ends the batch.
                if (Pasta.isEmpty() &&
                    !nUtilArquivo::SelecionarDiretorio(QStringLiteral("Selecione a pasta destino:"), QString(), Pasta)) {
                    return;
                }
                FPreview->ExportReport(QDir(Pasta).filePath(Base + QStringLiteral(".nhz")), QString(), true);
                break;
            case 3: EnviarEmailNhz(Base); break;
            default: break;
        }
        // Printing, exporting and sending can be cancelled too, so the flag is read again after
        // the output. A cancel stops the remaining files.
        if (FPreview->Cancelar) {
            Juntar(Erros, Cancelado);
            break;
        }
    }
    // The messages are held back until the loop ends, so one bad file does not hide the results of
    // the others. They are raised together, one to a line.
    if (!Erros.isEmpty()) {
        throw Exception(Erros);
    }
}

// ---- Robot -------------------------------------------------------------------------------------

bool TnFrmReportBase::EnvioRoboAtivo() {
    TnpqPowerParam* Params = PowerParamSeq();
    // The order guards each step: the hook is known to be assigned before it is called, and the
    // parameter is known to exist before its value is read. A blank value counts as no robot.
    return npqEnvioPortal::RoboAtivo.Atribuido() && npqEnvioPortal::RoboAtivo() && Params != nullptr && Params->ParamExists(ParamRobo) &&
           !Params->ControlValue(ParamRobo).trimmed().isEmpty();
}

void TnFrmReportBase::AdicionarMensagemRobo(const TnMsgRob& AMsg, std::vector<TTreeNode*>& ANos) {
    TTreeNode* Pai = nullptr;
    // The parent is given as a position among the messages already added, so it has to come before
    // its children. With -1 for message 0 and 0 for message 1, the second hangs under the first. A
    // position outside the list gives a root node.
    if (AMsg.IndiceMensagemPai >= 0 && AMsg.IndiceMensagemPai < static_cast<Integer>(ANos.size())) {
        Pai = ANos[static_cast<size_t>(AMsg.IndiceMensagemPai)];
    }
    TTreeNode* No = FMensagemTree->Mensagem(AMsg.TipoMensagem, AMsg.Mensagem, Pai);
    if (auto* NoLink = dynamic_cast<TnTreeNode*>(No); NoLink != nullptr && AMsg.EhLink) {
        NoLink->AddLinkExterno(AMsg.Link);
    }
    // Added for each message, with or without a parent or link, because a gap would shift the
    // positions that later messages refer to.
    ANos.push_back(No);
}

void TnFrmReportBase::EnviarRelatorioRobo() {
    LimparMensagemTree();
    FMensagem->SetVisible(false);
    FMensagemTree->SetVisible(true);
    // The messages of the run are in the flat list, which has just been hidden. They are copied
    // into the tree as roots so that they stay readable next to the robot's answers.
    TListItems* Itens = FMensagem->nListView->Items();
    for (Integer I = 0; I < Itens->Count(); ++I) {
        FMensagemTree->Mensagem(Itens->Item(I)->ImageIndex(), Itens->Item(I)->Caption());
    }
    try {
        // PowerParamSeq is used here without a test because EnvioRoboAtivo, checked by the caller,
        // has already found the parameter set and a value that is not blank.
        const std::vector<TnMsgRob> Mensagens =
            nFrmReportBase_U::GanchoEnviarRelatorioRobo(PowerParamSeq()->ControlValue(ParamRobo).trimmed());
        std::vector<TTreeNode*> Nos;
        for (const TnMsgRob& M : Mensagens) {
            AdicionarMensagemRobo(M, Nos);
        }
        FMensagemTree->nTreeView->FullExpand();
    } catch (const std::exception& E) {
        throw Exception(QStringLiteral("Erro no envio ao Papira\r\n") + QString::fromUtf8(E.what()));
    }
}

// ---- Closing and keys --------------------------------------------------------------------------

void TnFrmReportBase::FormCloseQuery(TObject* /*Sender*/, bool& CanClose) {
    // Closing in the middle of a print would destroy the preview that is still supplying the
    // pages.
    CanClose = !FPreview->IsPrinting;
}

void TnFrmReportBase::FormKeyPress(TObject* /*Sender*/, QChar& Key) {
    // Enter on the tab strip itself moves into the first parameter. The key is cleared so that it
    // is not handled a second time.
    if (Key == QChar(13) && FPageControl->Focused() && FPageControl->ActivePage() == FTabSheetParam) {
        Key = QChar();
        nScrollBoxParam()->SetarFocoPrimeiroControl();
    }
}

void TnFrmReportBase::FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    TnFrmVisPower::FormKeyDown(Sender, Key, Shift);
    // The inherited handler may consume the key by setting it to 0, and the preview sees just what
    // is left. With the message list focused, the keys stay with the list.
    if (Key != 0 && FPageControl->ActivePage() == FTabSheetVisual && ActiveControl() != static_cast<TWinControl*>(FMensagem->nListView)) {
        FPreview->FormKeyDown(Sender, Key, Shift);
    }
}

void TnFrmReportBase::FormMouseWheel(TObject* Sender, TShiftState Shift, Integer WheelDelta, TPoint MousePos,
                                     bool& Handled) {
    // Off the preview page, or with the message list focused, Handled is left as it came so that
    // the wheel keeps its usual effect there.
    if (FPageControl->ActivePage() != FTabSheetVisual || ActiveControl() == static_cast<TWinControl*>(FMensagem->nListView)) {
        return;
    }
    // The preview's handlers take the mouse on the screen.
    if (QWidget* W = Widget()) {
        const QPoint G = W->mapToGlobal(QPoint(MousePos.X, MousePos.Y));
        MousePos = TPoint{G.x(), G.y()};
    }
    // An assigned event has the first say, and the preview's own scrolling follows if the event
    // did not take the wheel. Handled ends True either way, so the same movement is not applied
    // again elsewhere.
    if (FPreview->OnMouseWheel) {
        FPreview->OnMouseWheel(Sender, Shift, WheelDelta, MousePos, Handled);
    }
    if (!Handled) {
        FPreview->MouseWheel(Sender, Shift, WheelDelta, MousePos, Handled);
    }
    Handled = true;
}

// ---- IFormularioRelatorio ----------------------------------------------------------------------

Integer TnFrmReportBase::PegarQuantidadePaginas() {
    return FPreview->PageCount();
}

QString TnFrmReportBase::PegarMensagensJson() {
    TnrwReport* R = GetnrwReport();
    TnFraListaMensagem* Lista = R != nullptr ? R->nFraListaMensagem() : nullptr;
    // No report, no message list and an empty list all give an empty text instead of an empty JSON
    // document.
    if (Lista == nullptr || Lista->nListView->Items()->Count() == 0) {
        return QString();
    }
    return TnListViewSerializer::ListViewToJson(Lista->nListView);
}

QString TnFrmReportBase::PegarTitulo() {
    return FPreview->Titulo();
}

bool TnFrmReportBase::ExportarNhz(TStream& AStream) {
    return FPreview->ExportReport(AStream, QString(), true);
}

void TnFrmReportBase::ExportarPdf(TStream& AStream) {
    // The writer works on a file; its bytes are then copied whole into the caller's stream.
    QTemporaryDir Pasta;
    // The folder and the file in it are removed when Pasta goes out of scope. Origem is declared
    // later and so is destroyed earlier, which closes the file before the removal.
    if (!Pasta.isValid()) {
        throw Exception(QStringLiteral("Erro ao gerar o PDF: pasta temporária indisponível."));
    }
    const QString Arquivo = Pasta.filePath(QStringLiteral("relatorio.pdf"));
    // When no PDF was written, the caller's stream is left exactly as it was.
    if (!FPreview->PrintReportTo(nrwexPDF, Arquivo, false, 0, 0, false)) {
        return;
    }
    TFileStream Origem(Arquivo, fmOpenRead);
    // Writing starts at the beginning of the stream whatever its position was. The count of 0 asks
    // CopyFrom for the whole source.
    AStream.SetPosition(0);
    AStream.CopyFrom(Origem, 0);
}
