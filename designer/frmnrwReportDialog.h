#pragma once
// TfrmnrwReportDialog: the report editor window that TnrwReportDialog shows modally. Pages: the
// query builder (npqQueryEditor) on the working report, the design surface (nrwLayout) on the
// same report, the SQL text, the code project and the preview under its toolbar. Leaving the
// query page stores the grid (and in query mode builds the SQL; a failure keeps the page);
// leaving the layout page writes the surface into the report. F9 runs the working report into the
// preview (the parameter screen first when the report shows one) and brings the preview page up;
// the toolbar prints it or saves it (.nhz among the export formats).
//
//   nDesigner::Inicializar();                   // fills the report dialog's window hook, once
//   TnrwReportDialog Dialogo(nullptr);          // then Dialogo.Execute(...) shows this window
//
// Main thread only.
#include <QString>
#include <functional>

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Forms.h"
#include "queryeditor/npqMenu.h"
#include "viewer/npqTypes.h"

class TDataSource;
class TListBox;
class TPanel;
class TStrings;
class TSynEdit;
class TTabSet;
class TPageControl;
class TTabSheet;
class TnFraCompArquivo;
class TnpqQueryEditor;
class TnrwPreview;
class TnrwPreviewToolbar;
class TnrwReport;
class TnrwLayout;
class TnrwReportDialog;

namespace nDesigner {
// The designer's start-up: the report dialog's window hook. Later calls do nothing.
void Inicializar();
// The layout wizard the insert command 13 opens on the surface; empty: the command does nothing.
using TAssistenteLeiaute = std::function<void(TnrwLayout& Layout)>;
void DefinirAssistenteLeiaute(TAssistenteLeiaute Assistente);
}  // namespace nDesigner

class TfrmnrwReportDialog : public TForm, public InpqMenuOwner {
    TARNEX_CLASS(TfrmnrwReportDialog, TForm)
public:
    explicit TfrmnrwReportDialog(TComponent* AOwner = nullptr);
    ~TfrmnrwReportDialog() override;

    // The caption without a file.
    static inline const QString Titulo = QStringLiteral("Tarnex - Gerador de Relatórios");

    TPageControl* tabMain = nullptr;
    TTabSheet* tabQuery = nullptr;
    TTabSheet* tabLayout = nullptr;
    TTabSheet* tabSQL = nullptr;
    TTabSheet* tabCode = nullptr;
    TTabSheet* tabPreview = nullptr;
    TnpqQueryEditor* npqQueryEditor = nullptr;
    // The editor menu and its tool bars.
    TnpqMenu* mnuMain = nullptr;
    TDataSource* srcQuery = nullptr;
    TnrwLayout* nrwLayout = nullptr;
    // The SQL page: the editor over one tab per select query (each tab carries its query).
    TSynEdit* SynEditSQL = nullptr;
    TPanel* Panel1 = nullptr;
    TTabSet* TabSetSQL = nullptr;
    // SynEditSQL's lines.
    TStrings* LinhasSQL() const;
    // The report's code project: its project is the report's DllNameSource, the file it makes
    // its DllName.
    TnFraCompArquivo* nFraCompilador = nullptr;
    TnrwPreviewToolbar* nrwPreviewToolbar = nullptr;
    TnrwPreview* nrwPreview = nullptr;
    // What the window does when it shows: the query page, a run into the preview, or a run and
    // the print dialog.
    TnpqShowMethod ShowMethod = npqShowQuery;

    // Binds the window to the dialog's bound report and to the working report Trabalho: the query
    // editor edits Trabalho (its file sFileName, the dialog's save method, the bound report as
    // its source), the data source shows the bound report's dataset, the preview is Trabalho's,
    // and the pages follow Trabalho's UseTable.
    void Vincular(TnrwReportDialog& Dialogo, TnrwReport& Trabalho, const QString& sFileName);
    TnrwReport* Relatorio() const { return FRelatorio; }

    // Layout page only for report-code reports; SQL page only in query mode; query page unless
    // report-code. The layout and SQL texts are refreshed.
    void RefreshUseTable(bool ACanDelete) override;

    // What the editor menu asks of its window: this builder, a report window, the code frame's
    // compile.
    TnpqQueryEditor* MenuQueryEditor() const override { return npqQueryEditor; }
    bool IsReportWindow() const override { return true; }
    void CompileCode() override;

    // The menu's layout commands by the sender's Tag: edit 1-5 (cut, copy, paste, delete, select
    // all), view 1-8, 20/21, 30-36, 40, 50, 77, insert 1-13 (new items at 40, 40).
    void nrwEditLayoutClick(TObject* Sender);
    void nrwViewLayoutClick(TObject* Sender);
    void nrwInsertLayoutClick(TObject* Sender);
    void nrwEditLayout(Integer Codigo);
    void nrwViewLayout(Integer Codigo);
    void nrwInsertLayout(Integer Codigo);
    // Before the builder saves: the modified code tabs (when the report has a project) and the
    // surface into the report.
    void mnuFileSave(TObject* Sender);
    // F9: the query editor's pending changes written into the working report, then the report run
    // into the preview, whose page comes up. False when the grid or the run refused (their
    // messages were shown).
    bool Executar();
    // The title, then ": <file>" when the builder's file name is not blank.
    void AtualizarCaption(TObject* Sender);

    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void FormShow(TObject* Sender);
    // Closing: the modified code tabs saved unasked (when the report has a project), the surface
    // written when changed, then the builder's save question (Cancel keeps the window).
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // The value editor, the add-table dialog and the Page Designer closed; the window hidden.
    void FormClose(TObject* Sender, TCloseAction& Action);
    // Minimised: those of the three tool windows that are shown are closed.
    void FormResize(TObject* Sender);
    // Page change: the leave step of the page left (a refusal brings it back).
    void tabMainChange(TObject* Sender);
    // Leave step of Pagina; false keeps the page.
    bool SairPagina(TTabSheet* Pagina);
    // The code frame's project and generated names into the working report when they differ and
    // are not empty; each change marks the builder changed.
    void ChangeNomes(TObject* Sender);
    // The surface's field lists: 'F'/'G' cursor mode "TABLE.FIELD" of every data-model table,
    // query mode every query's values, report-code mode none; 'P' the parameter aliases (with
    // their items); 'V' the data model's variables; other modes empty.
    void nrwLayoutRequestFields(QChar Mode, TListBox* List);
    // Font tool bar sync: the selected label's font and alignment, or the surface's defaults
    // (Sender: the surface or a label control).
    void nrwLayoutFontChange(TObject* Sender);
    // After a confirmed page setup: the surface takes the report's page size and label mode, the
    // items move by the setup's ChangeTop/ChangeLeft (then both 0), the surface is written into
    // the report; on the SQL, code or preview page the query mode's SQL is built again.
    void nrwRefreshLayoutClick(TObject* Sender);
    // The surface written into the working report when it changed (after the window closed).
    void GravarLeiaute();
    // After the modal loop: the SQL tab and the surface into the working report.
    void Encerrar();

private:
    void LayoutModifyReport(TObject* Sender);
    // Code page leave: modified tabs saved and, when one was, compiled; refused while the
    // compiler's message list shows.
    bool SairCodigo();
    // The modified code tabs saved unasked, when the report has a project.
    void SalvarCodigo();
    // The Page Designer closed (SoMostrado: only when shown).
    void FecharDesigner(bool SoMostrado);
    void IrPara(TTabSheet* Pagina);
    // Layout page keys: Delete, F5-F8, Ctrl/Ctrl+Shift arrows move, Shift arrows resize.
    bool TeclaLeiaute(Word Key, TShiftState Shift);
    void PreencherSQL();
    // Entering the SQL page: the tabs rebuilt, tab 0 selected.
    void MontarAbasSQL();
    void TabSetSQLChange(TObject* Sender, Integer NewTab, bool& AllowChange);
    // The editor's text into the query of the selected tab (the last edit is not lost).
    void GuardarAbaSQL();

    TnrwReport* FRelatorio = nullptr;
    TTabSheet* FPaginaAtual = nullptr;
};
