#pragma once
// TnFrmReportBase: the window in which a report (or a report sequence) runs. A parameter tab
// "&Parâmetros ( &1 )" holds the routine form's parameter box; the preview tab
// "Visualização ( &2 )" holds the preview with its toolbar and runs the report each time it is
// entered (F9 on it runs again). The actions take the pages out: print (Ctrl+P), export (Ctrl+E),
// e-mail (Ctrl+M), page setup, the document portal (Ctrl+I) and the collaboration portal
// (Ctrl+Q, payroll module only), and "Abrir e Executar" runs the report once per parameter file
// and prints, saves or mails each run.
//
//   class TfrmX : public TnFrmReportBase {
//       TnrwReport* GetnrwReport() override { return ...; }   // the report the form shows
//   };
//
// Export, e-mail and the two portals open the query editor's export dialog
// (npqFile1::ShowReportExportDialog), which hands portal publications to the sending managers
// under the new portal flow. The portal action shows while the portal's upload or a sending
// manager is there (npqEnvioPortal); the robot is reached through the hooks of nFrmReportBase_U.
//
// The zoom of the preview is kept in section "Preview", key "ZOOM" of the program's ini file.
// Main thread only.
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "core/nTipos.h"
#include "core/nUtil/Ganchos.h"
#include "platform/rtl/Types.h"
#include "runners/nFrmVisRepPower_U.h"
#include "viewer/npqTypes.h"

class TControlActionLink;
class TCustomAction;
class TMenuItem;
class TPopupMenu;
class TSplitter;
class TStream;
class TTabSheet;
class TToolBar;
class TToolButton;
class TnFraListaMensagem;
class TnFraListaMensagemTree;
class TnPageControl;
class TnpqPowerParam;
class TnrwPreview;
class TnrwPreviewToolbar;
class TnrwReport;
class TTreeNode;
class IReportPreview;

// One message of the robot's answer; IndiceMensagemPai < 0: a top-level message.
struct TnMsgRob {
    TnTipoMensagem TipoMensagem = ntMsgInformacao;
    QString Mensagem;
    QString Link;
    bool EhLink = false;
    Integer IndiceMensagemPai = -1;
};

// What a report form offers to the programs around it (export to streams, counts, messages).
class IFormularioRelatorio {
public:
    virtual ~IFormularioRelatorio() = default;
    virtual Integer PegarQuantidadePaginas() = 0;
    virtual QString PegarMensagensJson() = 0;
    virtual bool TemPreview() = 0;
    virtual QString PegarExtensao() = 0;
    virtual QString PegarNomeGerador() = 0;
    virtual QString PegarTitulo() = 0;
    virtual bool ExportarNhz(TStream& AStream) = 0;
    virtual void ExportarPdf(TStream& AStream) = 0;
};

namespace nFrmReportBase_U {
// The robot's hand-over of the documents (the JSON array of "pZuviReportPapira") with its
// messages back, while the robot is active (npqEnvioPortal::RoboAtivo, the export dialog's too).
// Empty: no hand-over.
using TEnviarRoboRotina = std::vector<TnMsgRob>(const QString& ADocumentos);
inline constinit nUtil::TGanchoRotina<TEnviarRoboRotina> GanchoEnviarRelatorioRobo;

// The address of the viewer's download page that ends a mailed report's body: the product ini's
// section "Lorvik", key "Site" (default "https://www.tarnex.com.br"), + "/download/lorvik.html".
QString EnderecoDownloadLorvik();
}  // namespace nFrmReportBase_U

class TnFrmReportBase : public TnFrmVisRepPower, public IFormularioRelatorio {
    TARNEX_CLASS(TnFrmReportBase, TnFrmVisRepPower)
public:
    explicit TnFrmReportBase(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);
    ~TnFrmReportBase() override;

    static TnTipoObjeto PegarTipoObjeto() { return ntoRelatorio; }

    // ---- Controls ----
    TnPageControl* nPageControl() const { return FPageControl; }
    TTabSheet* TabSheetParam() const { return FTabSheetParam; }
    TTabSheet* TabSheetVisual() const { return FTabSheetVisual; }
    TToolBar* ToolBar() const { return FToolBar; }
    TnrwPreview* nrwPreview() const { return FPreview; }
    TnrwPreviewToolbar* nrwPreviewToolbar() const { return FPreviewToolbar; }
    TnFraListaMensagem* Mensagem() const { return FMensagem; }
    TnFraListaMensagemTree* MensagemTree() const { return FMensagemTree; }
    TPopupMenu* nPopupMenuAbrirParameExecuar() const { return FPopupAbrirExecutar; }
    // The tool button of that name on the bar; nil when none (or freed).
    TToolButton* Botao(const QString& ANome) const;

    TnAction* ActionExportar() const { return FActionExportar; }
    TnAction* ActionEnviarEmail() const { return FActionEnviarEmail; }
    TnAction* ActionImprimir() const { return FActionImprimir; }
    TnAction* ActionSetupPage() const { return FActionSetupPage; }
    TnAction* ActionPapira() const { return FActionPapira; }
    TnAction* ActionNexalo() const { return FActionNexalo; }

    // ---- Virtual operations ----
    // False while the preview prints; otherwise the report is run first unless the preview tab is
    // active, and True.
    virtual bool PodeExecutarAcao(const QString& ACaption);
    // The parameter set shown: that of GetnrwReport's report (nil without one).
    virtual TnpqPowerParam* PowerParamSeq();
    // The report; none here.
    virtual TnrwReport* GetnrwReport() { return nullptr; }

    TScrollBox* nScrollBox() const override;
    // Inherited; the caption: the action's category as display text + " \ " + its caption.
    void Configurar() override;
    // The inherited result + "PageCount:" + the page count, + "#OK" when there are pages.
    QString SelfTest(const QString& AValores, const QString& ACampos);
    // The parameter tab, then the first parameter.
    void SetarFocoPrimeiro();

    // ---- Pages and runs ----
    // The page control's change: entering the preview tab runs the report (idle-connection control
    // suspended meanwhile, resumed also after an error). A change away from the parameter tab is
    // first asked to nPageControlChanging; refused, the parameter tab comes back.
    void nPageControlChange(TObject* Sender);
    // Asked before the parameter tab is left; nothing here.
    virtual void nPageControlChanging(TObject* Sender, bool& AllowChange);
    // The page that way (asked first when leaving the parameter tab), then the change's work.
    void SelecionarPagina(TTabSheet* APagina);
    // F9: on the parameter tab the preview tab (which runs), on the preview a new run; then the
    // "run" write-off.
    void ActionExecutarExecute(TObject* Sender);
    void LimparMensagemTree();

    // ---- Output ----
    void ActionImprimirExecute(TObject* Sender);
    void ActionExportarExecute(TObject* Sender);
    void ActionEnviarEmailExecute(TObject* Sender);
    void ActionPapiraExecute(TObject* Sender);
    void ActionNexaloExecute(TObject* Sender);
    void ActionSetupPageExecute(TObject* Sender);
    // The popup of "Abrir e Executar" under its button.
    void ActionAbrirExecutarExecute(TObject* Sender);
    // A batch run over parameter files; the sender's tag: 1 print, 2 save as .nhz, 3 mail.
    void AbrireExecutarClick(TObject* Sender);
    // An item of the preview toolbar's format menu: the export with the save dialog, and the
    // write-off when a file was written.
    void ExportarFormatoClick(TObject* Sender);

    // ---- Robot ----
    bool EnvioRoboAtivo();
    void EnviarRelatorioRobo();

    // ---- Closing ----
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormDestroy(TObject* Sender) override;
    void FormKeyPress(TObject* Sender, QChar& Key);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    // On the preview tab, unless the message list has the focus: the preview's wheel handling.
    void FormMouseWheel(TObject* Sender, TShiftState Shift, Integer WheelDelta, TPoint MousePos, bool& Handled);
    // The inherited creation; the run button before the report's own buttons and the
    // parameter-file buttons at the end of the bar, after those of the derived forms.
    void FormCreate(TObject* Sender) override;

    // ---- IFormularioRelatorio ----
    Integer PegarQuantidadePaginas() override;
    QString PegarMensagensJson() override;
    bool TemPreview() override { return FPreview != nullptr; }
    QString PegarExtensao() override { return QStringLiteral("nhz"); }
    QString PegarNomeGerador() override { return QStringLiteral("Pemtor"); }
    QString PegarTitulo() override;
    bool ExportarNhz(TStream& AStream) override;
    void ExportarPdf(TStream& AStream) override;

protected:
    // A tool button for the action (a separator without one) at the end of the bar.
    TToolButton* NovoBotao(const QString& ANome, TCustomAction* AAcao);
    // Frees the tool button of that name (its action link first).
    void RemoverBotao(const QString& ANome);
    TnAction* NovaAcaoRelatorio(const QString& ANome, const QString& ACaption, const QString& AHint,
                                const QString& AAtalho, void (TnFrmReportBase::*AExecute)(TObject*));
    // The write-off of the routine module for that step.
    void Baixar(TnTamsaBaixasAutomaticaAcao AAcao);
    // The .nhz of the pages in the preview's temporary folder under the name of ABase (blanks
    // made "_", cleaned without blanks) and the mail with it; the mail handler's answer.
    bool EnviarEmailNhz(const QString& ABase);

private:
    void AdicionarMensagemRobo(const TnMsgRob& AMsg, std::vector<TTreeNode*>& ANos);
    // Runs the report on the preview tab (the change's work).
    void ExecutarNaVisualizacao();
    // Reads the stored zoom into the toolbar's zoom box.
    void LerZoom();

    TToolBar* FToolBar = nullptr;
    TnPageControl* FPageControl = nullptr;
    TTabSheet* FTabSheetParam = nullptr;
    TTabSheet* FTabSheetVisual = nullptr;
    TnrwPreviewToolbar* FPreviewToolbar = nullptr;
    TnrwPreview* FPreview = nullptr;
    TnFraListaMensagem* FMensagem = nullptr;
    TnFraListaMensagemTree* FMensagemTree = nullptr;
    TSplitter* FSplitter = nullptr;
    TPopupMenu* FPopupAbrirExecutar = nullptr;
    TnAction* FActionExportar = nullptr;
    TnAction* FActionEnviarEmail = nullptr;
    TnAction* FActionImprimir = nullptr;
    TnAction* FActionSetupPage = nullptr;
    TnAction* FActionPapira = nullptr;
    TnAction* FActionNexalo = nullptr;
    TTabSheet* FPaginaAtual = nullptr;
    std::vector<std::pair<const TToolButton*, std::unique_ptr<TControlActionLink>>> FLinks;
};
