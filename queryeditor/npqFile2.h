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
#include <QString>
#include <array>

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
