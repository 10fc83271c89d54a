#pragma once
// TfrmnpqExport: "Exportar", the dialog through which a query's result or a generated report
// leaves the program. Query mode (ShowExportDialog) offers the ";" and TAB text formats (and
// the whole report as .nhz for a report definition) on the file page; report mode
// (ShowExportDialog2) adds the preview's exporters and the four delivery kinds, remembers the
// folder, the format and the e-mail texts in section "Export" of the per-program settings file,
// and takes its answers from the command line while the main menu runs automatically.
//
//   std::unique_ptr<TfrmnpqExport> Dlg(rtl::CreateForm<TfrmnpqExport>(nullptr));
//   Dlg->ShowExportDialog2(&Report, Report.Preview(), nullptr, nrwteArquivo);
//
// Every format item is a caption with its extension pattern ("Comma Delimited (*.csv)") and a
// tag (0, or 16 + the preview's exporter). OK on the file page completes the extension, puts a
// name without folder into the program folder, asks before replacing a file (the old one is
// moved aside and comes back when the export fails) and proves the folder writable.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <map>
#include <vector>

#include "core/nTipos.h"
#include "core/nZuviRelatorios_U.h"
#include "platform/widgets/Forms.h"
#include "query/npqClass/npqModel.h"
#include "viewer/nrwPreview.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
class TMemo;
class TPageControl;
class TTabSheet;
class TField;
class TnDMClientDataSet;
class TnFraControle;
class TnpqParamItem;
class TnpqPowerParam;
class TnpqPowerQuery;

class TfrmnpqExport : public TForm {
    TARNEX_CLASS(TfrmnpqExport, TForm)
public:
    explicit TfrmnpqExport(TComponent* AOwner = nullptr);
    ~TfrmnpqExport() override;

    TLabel* labFileType = nullptr;
    TComboBox* cmbType = nullptr;
    TCheckBox* nCheckBoxSeperar = nullptr;
    TPageControl* PageControlTipo = nullptr;
    TTabSheet* TabSheetFileName = nullptr;
    TTabSheet* TabSheetEmail = nullptr;
    TTabSheet* TabSheetEmailSep = nullptr;
    TTabSheet* TabSheetPapira = nullptr;
    TTabSheet* TabSheetPapiraSep = nullptr;
    TTabSheet* TabSheetNexalo = nullptr;
    TTabSheet* TabSheetNexaloSep = nullptr;
    TEdit* txtFileName = nullptr;
    TButton* cmdDialog = nullptr;
    TEdit* EditEmail = nullptr;
    TButton* ButtonEmail = nullptr;
    TMemo* MemoTextoEmail = nullptr;
    TButton* cmdOK = nullptr;
    TButton* cmdCancel = nullptr;
    TButton* cmdOptions = nullptr;
    TButton* cmdHelp = nullptr;
    TLabel* LabelLinhas = nullptr;
    TLabel* LabelCab = nullptr;
    TEdit* EditIgnorarCabecalho = nullptr;
    TLabel* LabelRod = nullptr;
    TEdit* EditIgnorarRodape = nullptr;
    TButton* BtnTrocarDestinatario = nullptr;
    // "Configurar destinos" of the separated pages (nil on a page not built).
    TButton* BtnDestinoEmail = nullptr;
    TButton* BtnDestinoPapira = nullptr;
    TButton* BtnDestinoNexalo = nullptr;
    TLabel* LabelAvisoNexalo = nullptr;
    TLabel* LabelAvisoNexaloSep = nullptr;

    TnpqExportType FileType = npqExportUnknown;
    bool optNames = true;
    QString FNomeArquivo;
    QString optPassword;
    bool optPodeExportar = true;
    TnpqPowerParam* PowerParam = nullptr;
    TnpqPowerQuery* PowerQuery = nullptr;
    IReportPreview* Preview = nullptr;
    TnrwTipoEnvio TipoEnvio = nrwteArquivo;

    // Query mode: the format list, shown modally; on OK the export's answer, else False.
    bool ShowExportDialog(TnpqPowerQuery* APowerQuery);
    // Report mode (a preview is required): the format list, the page of the kind, the remembered
    // settings; then the dialog (ExecutarDialogo) and, confirmed, the export's answer.
    bool ShowExportDialog2(TnpqPowerQuery* APowerQuery, IReportPreview* APreview, TnpqPowerParam* APowerParam,
                           TnrwTipoEnvio ATipoEnvio);

    // The selected item's text from its first "*" to the first ")" after it ("*.csv"); empty
    // when either is missing.
    QString GetExtension() const;
    // Selects the first item whose caption holds the exporter's description (case-sensitive),
    // enables the list as AEnable says and runs the format change; nothing without a match.
    void SetTipoArquivo(TnrwExportType AType, bool AEnable);
    // The tag of item Index (0 for an item without one).
    static Integer ItemTag(const TComboBox* ACombo, Integer Index);

    void Configurar();
    void Configurar2();
    bool Confirmado();
    bool Confirmado2();
    // The switches of the command line while the main menu runs automatically; answered, the
    // dialog closes with OK unseen; otherwise it runs modally. True when confirmed.
    bool ExecutarDialogo();

    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void cmbTypeChange(TObject* Sender);
    void cmdOptionsClick(TObject* Sender);
    void cmdDialogClick(TObject* Sender);
    void cmdOKClick(TObject* Sender);
    void cmdHelpClick(TObject* Sender);
    void txtFileNameKeyUp(TObject* Sender, Word& Key, TShiftState Shift);

    // ---- Delivery pages ----
    // The names that identify a separator value: "CodigoPessoaFin" for product 2,
    // "CodigoCliente" for modules 7, 76 and 77, else "CodigoEmpresa;CodigoEstab".
    static QString DicionarioSep(Integer AProduto, Integer AModulo);
    // The same for the running program.
    static QString DicionarioSep();
    // The running module is the one with the collaboration portal (2).
    static bool EhModuloNexalo();

    void nCheckBoxSeperarClick(TObject* Sender);
    // The page of the kind (its separated twin when the box is checked) becomes active.
    void SetarTipoEnvio(TnrwTipoEnvio ATipo);
    TnrwTipoEnvio PegarTipoEnvio() const;
    void PageControlTipoChange(TObject* Sender);
    // The portal page in use, and the normal and separated page of the current portal kind.
    TTabSheet* GetTabSheet() const;
    TTabSheet* GetTabTipo() const;
    TTabSheet* GetTabSepTipo() const;
    // The fields of the page in use; empty when the page has none.
    QString GetAssunto() const;
    QString GetDescricao() const;
    QString GetTipo() const;
    double GetPapiraData() const;
    // On both pages of the current portal kind. SetTipo fixes the field when it shows the value.
    void SetAssunto(const QString& AAssunto, bool AEnable);
    void SetDescricao(const QString& ADescricao);
    void SetTipo(const QString& ATipo);
    // The portal type, then the collaboration type.
    TnTipoPreenchimento GetTipoInicial();
    void SetTipoInicial(const TnTipoPreenchimento& ATipos) { FTipoInicial = ATipos; }
    // Loads the publication types into a type frame (forced: always fetched again).
    void AtualizarTipo(TnFraControle* AFra, bool AForce);
    void AtualizarTipoClick(TObject* Sender);
    // The report's parameters applied to the publication fields.
    void AplicarParametros();
    TnpqPowerParam* PowerQueryParams() const;
    void BtnTrocarDestinatarioClick(TObject* Sender);
    // The contact consultation in multiple selection; the chosen rows' "Email" replace the edit.
    void ButtonEmailClick(TObject* Sender);
    void EditEmailKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
    // The destinations of the send; the lists are joined by "{__Separador__}".
    QString GetDestino(const QString& AArquivo, QString& AArquivos, QString& AAtributos,
                       QString& AFuncionarios);
    QString GetAtributos() const;
    // Builds the destination table of the current kind once (one row per separator value).
    void ConfigurarDestino();
    // "Configurar destinos": the table of the active page's kind in its grid form, modally.
    void DoConfigDestino(TObject* Sender);
    // The destination table of a kind; nil until built.
    TnDMClientDataSet* DMDestino(TnrwTipoEnvio ATipo) const;
    // The first key column of a portal table (the column after "NomeDescricao").
    static QString ColunaChaveDestino(TnDMClientDataSet* ADM);
    // Every publication field.
    const std::vector<TnFraControle*>& FraList() const { return FFraList; }
    // The field of that caption on the page; nil when missing.
    static TnFraControle* Campo(TTabSheet* APage, const QString& ACaption);

    // ---- Robot routing of document-portal publications ----
    // Run after the set-up and on every page change: with the document portal and the robot
    // active, a matching robot configuration fixes PDF, type and subject.
    void ConfigurarEnvioPapira();
    void AjustarCamposEnvioRobo();
    // The robot configuration query of an attribute JSON text: its SQL with markers and the
    // values bound to them; empty SQL when the text has no "Action".
    static QString GetSQLEnvioPapira(const QString& AAtributo, QVariantList& AValores);
    // The configuration row (CATEGORIAPAPIRA, CODIGOGRUPOIMPOSTO) of an attribute text; False
    // without one. One query per distinct text of the dialog.
    bool BuscarConfiguracaoRobo(const QString& AAtributo, QString& ACategoria, QString& AGrupo);
    // The publication goes to the robot.
    bool EnviarPapiraViaZuvi() const { return FEnviarPapiraViaZuvi; }
    void BuscarGuiasEnvioRobo(const QString& ADestinos, const QString& AArquivos);
    QString BuscarFiltroZuvi(const QString& AEntrada) const;
    void CarregarDadosZuvi(const QString& AEntrada, const QString& AAtributo, const QString& ADestinos,
                           bool AAchou);
    void PublicarDocumentosZuvi();
    TnpqParamItem* CriarParametroDocumentosZuvi();
    const QList<TnZuviRelatorios>& ZuviDocumento() const { return FZuviDocumento; }

private:
    bool FEnviarPapiraViaZuvi = false;
    QList<TnZuviRelatorios> FZuviDocumento;
    struct TConfiguracaoRobo {
        bool Achou = false;
        QString Categoria;
        QString Grupo;
    };
    std::map<QString, TConfiguracaoRobo> FConfiguracoesRobo;
    std::vector<TnFraControle*> FFraList;
    std::array<TnDMClientDataSet*, 4> FDMDestino{};
    void CriarColunasDestino(TnDMClientDataSet* ADM, TnrwTipoEnvio ATipo, QString& AColunaContato);
    void PreencherDestino(TnDMClientDataSet* ADM, TnrwTipoEnvio ATipo, const QString& AColunaContato);
    // The separated destinations: the file list, attributes and employees rebuilt to the rows.
    QString GetDestinoSeparado(const QString& AArquivo, QString& AArquivos, QString& AAtributos,
                               QString& AFuncionarios);
    TnTipoPreenchimento FTipoInicial;
    Integer FMaxWidth = 0;
    Integer FMaxWidthNexalo = 0;
    bool FParametrosAplicados = false;
    void CriarPaginas();
    void CriarPaginaPortal(TTabSheet* APage, bool ANexalo, bool ASeparada, Integer& ALabelWidth);
    void PreencherChave(TnFraControle* AFra);
    void CriarBotaoDestino(TTabSheet* APage, TButton*& AButton);
    QString DescricaoInicial();
    // The send of the exported files by the delivery kind.
    void Enviar(const QString& AArquivo);

private:
    // The file the confirmed export writes, as OK left it.
    QString FileName() const;
    // An existing file that OK moved aside (empty when none), and the name it had.
    QString FArquivoAnterior;
    QString FArquivoSubstituido;
    // Puts the moved file back (a failed export) or removes it (a successful one).
    void ResolverArquivoAnterior(bool Sucesso);
    // The file page's checks of OK; False keeps the dialog open.
    bool ValidarArquivo();
    // The writer of the current format in query and report mode.
    bool Exportar(const QString& AFile, bool AReportMode);
    void LerConfiguracao();
    void GravarConfiguracao();
    // The page of that kind (its first one) becomes the active page.
    void SelecionarPagina(TnrwTipoEnvio ATipo);
    void AddItem(const QString& ACaption, Integer ATag, bool AIndexed);
};
