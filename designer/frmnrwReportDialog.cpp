/*
 * Builds the modal window in which one report is edited, with pages for the query, the layout
 * surface, the SQL text, the Delphi code and the preview. An edit runs through Vincular, which
 * ties the controls to the working report, then ShowModal, then Encerrar, which writes back the
 * pending SQL and layout. FRelatorio is the report in work and FPaginaAtual the page last entered;
 * tabMainChange compares the latter with the active page, stores the work of the page being left
 * and goes back if that fails. Executar gathers the pending edits, runs the report and shows it on
 * the preview page. nDesigner::Inicializar installs the factory through which the dialog class
 * gets this window.
 */
#include "designer/frmnrwReportDialog.h"

#include <cmath>
#include <memory>

#include "data/connection/nDMConexao_U.h"
#include "designer/nFraCompArquivo_U.h"
#include "designer/nrwPage1.h"
#include "designer/nrwPage5.h"
#include "platform/db/DataSource.h"
#include "platform/os/Keys.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/SynEdit.h"
#include "platform/widgets/TabSet.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqPage.h"
#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqQuery.h"
#include "query/npqClass/npqTables.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npqToolWindows.h"
#include "report/nrwClass.h"
#include "report/nrwReportDialog.h"
#include "ui/nUtilSynEdit.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwView.h"

// Each handler is entered under a text name. The compiler checks only the pointer, so renaming a
// method means changing its text here as well.
TARNEX_IMPLEMENT_CLASS(TfrmnrwReportDialog) {
    P.Method("FormKeyDown", &TfrmnrwReportDialog::FormKeyDown);
    P.Method("FormShow", &TfrmnrwReportDialog::FormShow);
    P.Method("FormCloseQuery", &TfrmnrwReportDialog::FormCloseQuery);
    P.Method("FormClose", &TfrmnrwReportDialog::FormClose);
    P.Method("FormResize", &TfrmnrwReportDialog::FormResize);
    P.Method("AtualizarCaption", &TfrmnrwReportDialog::AtualizarCaption);
    P.Method("tabMainChange", &TfrmnrwReportDialog::tabMainChange);
    P.Method("ChangeNomes", &TfrmnrwReportDialog::ChangeNomes);
    P.Method("nrwEditLayoutClick", &TfrmnrwReportDialog::nrwEditLayoutClick);
    P.Method("nrwViewLayoutClick", &TfrmnrwReportDialog::nrwViewLayoutClick);
    P.Method("nrwInsertLayoutClick", &TfrmnrwReportDialog::nrwInsertLayoutClick);
    P.Method("mnuFileSave", &TfrmnrwReportDialog::mnuFileSave);
    P.Method("nrwRefreshLayoutClick", &TfrmnrwReportDialog::nrwRefreshLayoutClick);
}

namespace {

// The sheet belongs to the owner of the page control, here the form, and is freed with it. Tabs
// appear in the order in which the constructor makes these calls.
TTabSheet* Pagina(TPageControl* Paginas, const QString& Nome, const QString& Legenda) {
    auto* Folha = new TTabSheet(Paginas->Owner());
    Folha->SetName(Nome);
    Folha->SetPageControl(Paginas);
    Folha->SetCaption(Legenda);
    return Folha;
}


// The window of one edit, freed with it.
class TJanela : public InrwJanelaRelatorio {
public:
    explicit TJanela(TnrwReportDialog& Dono) : FForm(new TfrmnrwReportDialog(&Dono)) {}
    ~TJanela() override { delete FForm; }
    // Copying is barred because two copies would delete the same form.
    TJanela(const TJanela&) = delete;
    TJanela& operator=(const TJanela&) = delete;

    // ShowModal returns once the window is closed. FormClose only hides the form, so its controls
    // are still there for Encerrar to read, and Trabalho is still bound.
    void Mostrar(TnrwReportDialog& Dialogo, TnrwReport& Trabalho, const QString& sFileName) override {
        FForm->Vincular(Dialogo, Trabalho, sFileName);
        FForm->ShowModal();
        FForm->Encerrar();
    }
    // Read from the editor and not from the name given to Mostrar, so a name changed there during
    // the edit is the one returned.
    QString FileName() const override { return FForm->npqQueryEditor->FileName; }

private:
    TfrmnrwReportDialog* FForm;
};

}  // namespace

namespace nDesigner {

namespace {
// The static is created on the first call, so it is ready whatever the start-up order of other
// units. The reference lets DefinirAssistenteLeiaute assign to it.
TAssistenteLeiaute& Assistente() {
    static TAssistenteLeiaute Valor;
    return Valor;
}
}  // namespace

void DefinirAssistenteLeiaute(TAssistenteLeiaute Valor) { Assistente() = std::move(Valor); }

// May be called more than once: an assistant or a window factory already set stays as it is, and
// only what is absent gets the default.
void Inicializar() {
    if (!Assistente())
        DefinirAssistenteLeiaute([](TnrwLayout& Layout) { TfrmnrwAddObjets::Execute(Layout); });
    if (nrwReportDialog::JanelaDefinida())
        return;
    // Each call of the factory makes a fresh TJanela, and with it a fresh form, so no controls are
    // shared between two edits.
    nrwReportDialog::DefinirJanela(
        [](TnrwReportDialog& Dono) -> std::unique_ptr<InrwJanelaRelatorio> { return std::make_unique<TJanela>(Dono); });
}

}  // namespace nDesigner

// Creates the controls without a report; until Vincular runs, FRelatorio is null and the handlers
// that need a report return early. Order matters: the query editor and the SQL editor must exist
// before the menu is given their pointers.
TfrmnrwReportDialog::TfrmnrwReportDialog(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("frmnrwReportDialog"));
    SetCaption(Titulo);
    SetClientWidth(1003);
    SetClientHeight(562);
    SetPosition(poScreenCenter);
    // The form gets each key before the focused control does, which is what lets FormKeyDown serve
    // F1, F9 and the layout keys.
    SetKeyPreview(true);
    OnKeyDown = MakeEvent(this, &TfrmnrwReportDialog::FormKeyDown);
    OnShow = MakeEvent(this, &TfrmnrwReportDialog::FormShow);
    OnCloseQuery = MakeEvent(this, &TfrmnrwReportDialog::FormCloseQuery);
    OnClose = MakeEvent(this, &TfrmnrwReportDialog::FormClose);
    OnResize = MakeEvent(this, &TfrmnrwReportDialog::FormResize);

    mnuMain = new TnpqMenu(this);
    mnuMain->SetName(QStringLiteral("mnuMain"));

    srcQuery = new TDataSource(this);
    srcQuery->SetName(QStringLiteral("srcQuery"));

    tabMain = new TPageControl(this);
    tabMain->SetName(QStringLiteral("tabMain"));
    tabMain->SetParent(this);
    tabMain->SetAlign(alClient);
    tabQuery = Pagina(tabMain, QStringLiteral("tabQuery"), QStringLiteral("&Seleção"));
    tabLayout = Pagina(tabMain, QStringLiteral("tabLayout"), QStringLiteral("&Leiaute"));
    tabSQL = Pagina(tabMain, QStringLiteral("tabSQL"), QStringLiteral("S&QL"));
    tabCode = Pagina(tabMain, QStringLiteral("tabCode"), QStringLiteral("&Código Delphi"));
    tabPreview = Pagina(tabMain, QStringLiteral("tabPreview"), QStringLiteral("&Visualizar"));
    tabMain->OnChange = MakeEvent(this, &TfrmnrwReportDialog::tabMainChange);

    npqQueryEditor = new TnpqQueryEditor(this);
    npqQueryEditor->SetName(QStringLiteral("npqQueryEditor"));
    npqQueryEditor->SetParent(tabQuery);
    npqQueryEditor->SetAlign(alClient);
    npqQueryEditor->OnUpdateCaption = MakeEvent(this, &TfrmnrwReportDialog::AtualizarCaption);

    nrwLayout = new TnrwLayout(this);
    nrwLayout->SetName(QStringLiteral("nrwLayout"));
    nrwLayout->SetParent(tabLayout);
    nrwLayout->SetAlign(alClient);
    // The surface is reset before its handlers are attached, so nothing the reset raises can mark
    // the report as changed.
    nrwLayout->ResetLayout(true);
    nrwLayout->OnModifyReport = MakeEvent(this, &TfrmnrwReportDialog::LayoutModifyReport);
    nrwLayout->OnFontChange = MakeEvent(this, &TfrmnrwReportDialog::nrwLayoutFontChange);
    nrwLayout->OnRequestFields = [this](QChar Mode, TListBox* List) { nrwLayoutRequestFields(Mode, List); };
    Panel1 = new TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetParent(tabSQL);
    Panel1->SetAlign(alBottom);
    Panel1->SetHeight(22);
    Panel1->SetCaption(QString());
    TabSetSQL = new TTabSet(this);
    TabSetSQL->SetName(QStringLiteral("TabSetSQL"));
    TabSetSQL->SetParent(Panel1);
    TabSetSQL->SetAlign(alClient);
    TabSetSQL->OnChange = MakeEvent(this, &TfrmnrwReportDialog::TabSetSQLChange);
    SynEditSQL = new TSynEdit(this);
    SynEditSQL->SetName(QStringLiteral("SynEditSQL"));
    SynEditSQL->SetParent(tabSQL);
    SynEditSQL->SetAlign(alClient);
    SynEditSQL->Font()->SetName(QStringLiteral("Courier New"));
    nUtilSynEdit::ConfigurarSynEdit(SynEditSQL);
    mnuMain->fSqlEditor = SynEditSQL;
    mnuMain->CodeEditor = SynEditSQL;

    mnuMain->SetQueryEditor(npqQueryEditor);
    mnuMain->SetToolbarMode(npqToolbarQuery);
    mnuMain->IsReport = xisReport;
    mnuMain->OnFileSave = MakeEvent(this, &TfrmnrwReportDialog::mnuFileSave);
    mnuMain->OnExecute = [this](TObject*) { Executar(); };
    mnuMain->OnViewQuery = [this](TObject*) { IrPara(tabQuery); };
    mnuMain->OnViewCode = [this](TObject*) { IrPara(tabSQL); };
    mnuMain->OnViewReport = [this](TObject*) { IrPara(tabPreview); };
    mnuMain->OnEditLayout = MakeEvent(this, &TfrmnrwReportDialog::nrwEditLayoutClick);
    mnuMain->OnViewLayout = MakeEvent(this, &TfrmnrwReportDialog::nrwViewLayoutClick);
    mnuMain->OnInsertLayout = MakeEvent(this, &TfrmnrwReportDialog::nrwInsertLayoutClick);
    mnuMain->OnRefreshLayout = MakeEvent(this, &TfrmnrwReportDialog::nrwRefreshLayoutClick);

    nFraCompilador = new TnFraCompArquivo(this);
    nFraCompilador->SetName(QStringLiteral("nFraCompilador"));
    nFraCompilador->SetParent(tabCode);
    nFraCompilador->SetAlign(alClient);
    TStringList Modelos;
    Modelos.Add(QStringLiteral("relmod.nem"));
    Modelos.Add(QStringLiteral("relmod_cabecalho.nem"));
    nFraCompilador->SetListModelos(Modelos);
    // F9 is the frame's Run as well (its action list takes the key first): on the Code page the
    // built library is tried, then the report runs.
    nFraCompilador->ActExecutar->OnExecute = [this](TObject* Sender) {
        if (tabMain->ActivePage() == tabCode)
            nFraCompilador->ActExecutarExecute(Sender);
        Executar();
    };

    nrwPreview = new TnrwPreview(this);
    nrwPreview->SetName(QStringLiteral("nrwPreview"));
    nrwPreview->SetParent(tabPreview);
    nrwPreview->SetAlign(alClient);
    nrwPreview->SetZoom(nrwZoom100);

    nrwPreviewToolbar = new TnrwPreviewToolbar(this);
    nrwPreviewToolbar->SetName(QStringLiteral("nrwPreviewToolbar"));
    nrwPreviewToolbar->SetParent(tabPreview);
    nrwPreviewToolbar->SetAlign(alTop);
    nrwPreviewToolbar->SetHeight(34);
    nrwPreviewToolbar->Loaded();
    nrwPreviewToolbar->SetPreview(nrwPreview);

    tabMain->SetActivePage(tabQuery);
    // Kept in step with the active page from the start, because tabMainChange takes this field as
    // the page being left.
    FPaginaAtual = tabQuery;
}

// Unties the controls from the report before they are destroyed. The report given to Vincular must
// still be alive, since its Preview is read here. The preview is taken off only if it is this
// form's own; one set elsewhere in the meantime stays. The tab handler is cleared so that tab
// changes during destruction do not reach this form.
TfrmnrwReportDialog::~TfrmnrwReportDialog() {
    nrwLayout->SetReport(nullptr);
    if (FRelatorio != nullptr && FRelatorio->Preview() == nrwPreview)
        FRelatorio->SetPreview(nullptr);
    npqQueryEditor->SetPowerQuery(nullptr);
    TabSetSQL->OnChange.Clear();
}

void TfrmnrwReportDialog::Vincular(TnrwReportDialog& Dialogo, TnrwReport& Trabalho, const QString& sFileName) {
    // Both are emptied before the frame opens or closes files. ChangeNomes writes into the
    // layout's report, which at this point may be the one of an earlier binding, and would give it
    // the names of the new project.
    FRelatorio = nullptr;
    nFraCompilador->OnChangeNomes = nullptr;
    if (const TnpqModel* Modelo = Trabalho.DataModel()) {
        // DirBaseDLL is a pointer; when it is null the frame keeps the binary directory it has,
        // while the source directory is set in either case.
        if (Modelo->DirBaseDLL() != nullptr)
            nFraCompilador->SetDirBaseBin(*Modelo->DirBaseDLL());
        nFraCompilador->SetDirBaseFontes(Modelo->DirBaseFontes());
    }
    if (Trabalho.DllNameSource().isEmpty())
        nFraCompilador->FecharTodos();
    else
        nFraCompilador->AbrirArquivo(Trabalho.DllNameSource(), true);
    FRelatorio = &Trabalho;
    nFraCompilador->OnChangeNomes = MakeEvent(this, &TfrmnrwReportDialog::ChangeNomes);
    npqQueryEditor->FileName = sFileName;
    npqQueryEditor->SaveMethod = Dialogo.SaveMethod;
    // Has to follow the assignment of FileName, which is what the caption is made of.
    AtualizarCaption(&Dialogo);
    // Two reports take part. Dialogo.Report() goes in as the source query and supplies the dataset
    // of srcQuery, while Trabalho is the one edited, laid out and previewed.
    npqQueryEditor->SetSourceQuery(Dialogo.Report());
    npqQueryEditor->SetPowerQuery(&Trabalho);
    srcQuery->SetDataSet(Dialogo.Report() != nullptr ? Dialogo.Report()->DataQuery() : nullptr);
    nrwLayout->SetReport(&Trabalho);
    // Reset after SetReport, so that loading the surface does not count as an edit and
    // GravarLeiaute has nothing to write until the user changes something.
    nrwLayout->IsChanged = false;
    Trabalho.SetPreview(nrwPreview);
    // RefreshUseTable hides the query page in this mode, so the active page is moved off it first,
    // and FPaginaAtual is taken only afterwards.
    if (Trabalho.UseTable() == nrwOnlyDLL)
        tabMain->SetActivePage(tabLayout);
    FPaginaAtual = tabMain->ActivePage();
    RefreshUseTable(false);
    // FormShow reads this when the window appears, so it must be set before ShowModal.
    ShowMethod = Dialogo.ShowMethod;
}

// Page visibility follows the report's mode: nrwQuery shows both the query and the SQL page,
// nrwCursor the query page only, nrwOnlyDLL neither. Without a report the mode counts as nrwQuery.
// The argument has no effect.
void TfrmnrwReportDialog::RefreshUseTable(bool) {
    const TnrwType Modo = FRelatorio != nullptr ? FRelatorio->UseTable() : nrwQuery;
    tabSQL->SetTabVisible(Modo == nrwQuery);
    tabQuery->SetTabVisible(Modo != nrwOnlyDLL);
    PreencherSQL();
}

// Carries the names of the built library and of its project from the compiler frame into the
// report. Empty names and names equal to the present ones are passed over, so a notice without a
// real change does not mark the query as changed.
void TfrmnrwReportDialog::ChangeNomes(TObject*) {
    TnrwReport* Relatorio = nrwLayout->Report();
    if (Relatorio == nullptr)
        return;
    const QString Gerado = nFraCompilador->NomeGerado();
    if (!Gerado.isEmpty() && Gerado != Relatorio->DllName()) {
        Relatorio->SetDllName(Gerado);
        npqQueryEditor->SetIsChanged(true);
    }
    const QString Projeto = nFraCompilador->NomeProjeto();
    if (!Projeto.isEmpty() && Projeto != Relatorio->DllNameSource()) {
        Relatorio->SetDllNameSource(Projeto);
        npqQueryEditor->SetIsChanged(true);
    }
}

// Fills List according to Mode, in either letter case: F and G give fields, P parameters, V the
// model's variables. The list is cleared first, so another letter or an absent report leaves it
// empty.
void TfrmnrwReportDialog::nrwLayoutRequestFields(QChar Mode, TListBox* List) {
    TStrings* Itens = List->Items();
    Itens->Clear();
    TnrwReport* Relatorio = nrwLayout->Report();
    if (Relatorio == nullptr)
        return;
    const QChar M = Mode.toUpper();
    if (M == u'F' || M == u'G') {
        // In nrwOnlyDLL mode neither branch applies and the field list stays empty.
        if (Relatorio->UseTable() == nrwCursor) {
            if (const TnpqModel* Modelo = Relatorio->DataModel()) {
                for (Integer T = 0; T < Modelo->TableCount(); ++T) {
                    const TnpqTable* Tabela = Modelo->Tables(T);
                    if (Tabela == nullptr || Tabela->IsDeleted)
                        continue;
                    // The cut applies to table name and dot together, before the field name is
                    // added: table CLIENTES with field CODIGO gives "CLIENTES.CODIGO".
                    const QString Prefixo = (Tabela->TableName() + u'.').left(128);
                    for (Integer C = 0; C < Tabela->FieldCount(); ++C)
                        if (const TnpqField* Campo = Tabela->Fields(C))
                            Itens->Add(Prefixo + Campo->FieldName());
                }
            }
        } else if (Relatorio->UseTable() == nrwQuery) {
            for (Integer Q = 0; Q < Relatorio->QueryCount(); ++Q)
                if (const TnpqQuery* Consulta = Relatorio->Queries(Q))
                    Consulta->ListValues(Itens, false, true);
        }
    } else if (M == u'P') {
        if (TnpqPowerParam* Parametros = Relatorio->Params()) {
            // The parameter item travels with its alias as the entry's object. The list does not
            // own it, so the entries are good only while the report's parameters live.
            for (Integer I = 0; I < Parametros->Count(); ++I)
                if (TnpqParamItem* Item = Parametros->Params(I))
                    Itens->AddObject(Item->Alias(), Item);
        }
    } else if (M == u'V') {
        if (TnpqModel* Modelo = Relatorio->DataModel())
            Modelo->VariableLoadAll(Itens);
    }
}

// Brings the toolbar in line with the selection: a label supplies its own font and alignment, any
// other sender the layout's defaults. nrwViewLayout later reads the same controls back when a font
// command is given, so they must show the current state.
void TfrmnrwReportDialog::nrwLayoutFontChange(TObject* Sender) {
    const TFont* Fonte = nrwLayout->DefaultFont.get();
    TnpqAlignment Alinhamento = nrwLayout->DefaultAlignment;
    if (auto* Etiqueta = dynamic_cast<TnrwCustomLabel*>(Sender)) {
        Fonte = Etiqueta->Font();
        Alinhamento = Etiqueta->Alignment();
    }
    if (Fonte == nullptr)
        return;
    // A font that is not in the list gives index -1, which leaves the box without a selection.
    mnuMain->cmbFontName->SetItemIndex(mnuMain->cmbFontName->Items()->IndexOf(Fonte->Name()));
    mnuMain->cmbFontSize->SetText(QString::number(Fonte->Size()));
    mnuMain->cmdBold->SetDown(Fonte->Style().Contains(fsBold));
    mnuMain->cmdItalics->SetDown(Fonte->Style().Contains(fsItalic));
    mnuMain->cmdUnderline->SetDown(Fonte->Style().Contains(fsUnderline));
    mnuMain->cmdLeft->SetDown(Alinhamento == npqaLeftJustify);
    mnuMain->cmdCenter->SetDown(Alinhamento == npqaCenter);
    mnuMain->cmdRight->SetDown(Alinhamento == npqaRightJustify);
}

// Carries changed page settings over to the surface and saves the result into the report. The size
// goes first, then the label mode, then any shift of the margins.
void TfrmnrwReportDialog::nrwRefreshLayoutClick(TObject*) {
    TnrwReport* Relatorio = nrwLayout->Report();
    if (Relatorio == nullptr)
        return;
    TnpqPage* Pagina = Relatorio->Page();
    nrwLayout->SetPageHeight(Pagina->PageHeight());
    nrwLayout->SetPageWidth(Pagina->PageWidth());
    const bool Etiquetas = Relatorio->Labels()->Active;
    // The surface is rebuilt only when the label mode really changes. The comparison needs the old
    // state, so SetLabelsActive comes after it.
    if (Etiquetas != nrwLayout->LabelsActive())
        nrwLayout->ResetLayout(!Etiquetas);
    nrwLayout->SetLabelsActive(Etiquetas);
    if (Pagina->ChangeTop != 0 || Pagina->ChangeLeft != 0) {
        // The shifts are multiplied by pixels per inch and rounded, so 0.5 on a 96 dpi screen
        // moves the objects by 48 pixels. Both are zeroed afterwards, otherwise the next refresh
        // would move everything again.
        const double Ppi = rtl::Screen().PixelsPerInch();
        nrwLayout->AdjustTopLeft(0, static_cast<Integer>(std::lround(Pagina->ChangeTop * Ppi)), 0,
                                 static_cast<Integer>(std::lround(Pagina->ChangeLeft * Ppi)));
        Pagina->ChangeTop = 0;
        Pagina->ChangeLeft = 0;
    }
    nrwLayout->RefreshPage();
    nrwLayout->SaveReport();
    // On these pages the SQL may be in view or about to be used, so it is rebuilt at once. If
    // BuildQuery fails, the text shown stays as it was.
    const TTabSheet* Ativa = tabMain->ActivePage();
    if ((Ativa == tabSQL || Ativa == tabCode || Ativa == tabPreview) && Relatorio->UseTable() == nrwQuery &&
        Relatorio->BuildQuery())
        PreencherSQL();
}

// Writes the surface only when it was edited; leaving the layout page and the save command write
// it regardless.
void TfrmnrwReportDialog::GravarLeiaute() {
    if (nrwLayout->Report() != nullptr && nrwLayout->IsChanged)
        nrwLayout->SaveReport();
}

// Layout edits are noted in the query editor because its changed flag is the one Executar tests
// before it saves.
void TfrmnrwReportDialog::LayoutModifyReport(TObject*) { npqQueryEditor->SetIsChanged(true); }

// Stores the work of the page being left; false means the user has to stay there. The query page
// must be saved before BuildQuery, which works on the saved query, and only a successful build
// refreshes the SQL text. Pages without a branch here can be left freely.
bool TfrmnrwReportDialog::SairPagina(TTabSheet* Pagina) {
    if (FRelatorio == nullptr)
        return true;
    if (Pagina == tabQuery) {
        if (!npqQueryEditor->SaveQuery())
            return false;
        if (FRelatorio->UseTable() == nrwQuery) {
            if (!FRelatorio->BuildQuery())
                return false;
            PreencherSQL();
        }
    } else if (Pagina == tabLayout) {
        nrwLayout->SaveReport();
    } else if (Pagina == tabCode) {
        return SairCodigo();
    }
    return true;
}

// Without a source project there is nothing to build. Otherwise the files are saved and, if that
// succeeds, compiled. The outcome is read from the frame's error panel: while it is visible the
// page cannot be left, even when the save returned false and no build was started. FRelatorio must
// be set, which SairPagina has checked.
bool TfrmnrwReportDialog::SairCodigo() {
    if (FRelatorio->DllNameSource().isEmpty())
        return true;
    if (nFraCompilador->SalvarArquivoTodos())
        nFraCompilador->ActCompilar->Execute();
    return !nFraCompilador->nPanelErro->Visible();
}

void TfrmnrwReportDialog::IrPara(TTabSheet* Pagina) {
    tabMain->SetActivePage(Pagina);
    // The page is read back instead of taking Pagina, so that if a change handler restored another
    // page, the field names the one really active.
    FPaginaAtual = tabMain->ActivePage();
}

void TfrmnrwReportDialog::CompileCode() { nFraCompilador->ActCompilar->Execute(); }

void TfrmnrwReportDialog::SalvarCodigo() {
    if (FRelatorio != nullptr && !FRelatorio->DllNameSource().isEmpty())
        nFraCompilador->SalvarArquivoTodos();
}

// Handler of the menu's save command: pending code and layout are brought up to date, the layout
// even when it is not marked as changed.
void TfrmnrwReportDialog::mnuFileSave(TObject*) {
    SalvarCodigo();
    if (nrwLayout->Report() != nullptr)
        nrwLayout->SaveReport();
}

// Code and layout are written first so that FileSave works on the complete report. Its result
// decides the closing: false keeps the window open.
void TfrmnrwReportDialog::FormCloseQuery(TObject*, bool& CanClose) {
    SalvarCodigo();
    GravarLeiaute();
    CanClose = npqQueryEditor->FileSave(false, true);
}

// With SoMostrado the designer is closed only when it is on show, so one that is hidden stays
// hidden; without it, any state but closed is closed.
void TfrmnrwReportDialog::FecharDesigner(bool SoMostrado) {
    if (SoMostrado ? nrwLayout->Designer() == nrwDesignerShow : nrwLayout->Designer() != nrwDesignerClose)
        nrwLayout->SetDesigner(nrwDesignerClose);
}

void TfrmnrwReportDialog::FormClose(TObject*, TCloseAction& Action) {
    npqToolWindows::Close(npqQueryEditor, false);
    FecharDesigner(false);
    // Hidden, not freed: TJanela still calls Encerrar, reads the file name and deletes the form
    // itself.
    Action = caHide;
}

void TfrmnrwReportDialog::FormResize(TObject*) {
    // Ordinary size changes need nothing; only minimizing closes the tool windows, which would
    // otherwise stay on screen without their form.
    if (WindowState() != wsMinimized)
        return;
    npqToolWindows::Close(npqQueryEditor, true);
    FecharDesigner(true);
}

namespace {
// The command code is the Tag of the control that was clicked. A sender that is not a component
// gives 0, which none of the command switches handles.
Integer Etiqueta(TObject* Sender) {
    const auto* Componente = dynamic_cast<const TComponent*>(Sender);
    return Componente != nullptr ? static_cast<Integer>(Componente->Tag()) : 0;
}
}  // namespace

void TfrmnrwReportDialog::nrwEditLayoutClick(TObject* Sender) { nrwEditLayout(Etiqueta(Sender)); }
void TfrmnrwReportDialog::nrwViewLayoutClick(TObject* Sender) { nrwViewLayout(Etiqueta(Sender)); }
void TfrmnrwReportDialog::nrwInsertLayoutClick(TObject* Sender) { nrwInsertLayout(Etiqueta(Sender)); }

// The case numbers are Tag values of the menu's controls, so a code must be changed on both sides
// together. Unknown codes are ignored.
void TfrmnrwReportDialog::nrwEditLayout(Integer Codigo) {
    switch (Codigo) {
    case 1: nrwLayout->CutObjects(); break;
    case 2: nrwLayout->CopyObjects(); break;
    case 3: nrwLayout->PasteObjects(); break;
    case 4: nrwLayout->ScanControls(this, nrwScanDeleteControls); break;
    case 5: nrwLayout->ScanControls(this, nrwScanSelectAll); break;
    default: break;
    }
}

void TfrmnrwReportDialog::nrwViewLayout(Integer Codigo) {
    switch (Codigo) {
    case 1: IrPara(tabLayout); break;
    case 6:
        // Zoom moves one enumerator at a time, so the values of TnrwZoom must stay consecutive and
        // in ascending order. It stops at nrwZoom200, and below at nrwZoom025, and does not move
        // during printing.
        if (!nrwPreview->IsPrinting && nrwPreview->Zoom() < nrwZoom200)
            nrwPreview->SetZoom(static_cast<TnrwZoom>(nrwPreview->Zoom() + 1));
        break;
    case 7:
        if (!nrwPreview->IsPrinting && nrwPreview->Zoom() > nrwZoom025)
            nrwPreview->SetZoom(static_cast<TnrwZoom>(nrwPreview->Zoom() - 1));
        break;
    case 8: nrwLayout->SetDesigner(nrwDesignerShow); break;
    case 30:
    case 31:
    case 32:
    // The four codes share one branch because the whole font is read from the toolbar, whichever
    // control was clicked: name, size and the three style buttons are applied together.
    case 36: {
        TFontStyles Estilo;
        if (mnuMain->cmdBold->Down())
            Estilo.Include(fsBold);
        if (mnuMain->cmdItalics->Down())
            Estilo.Include(fsItalic);
        if (mnuMain->cmdUnderline->Down())
            Estilo.Include(fsUnderline);
        // A size that is not an integer raises before anything changes.
        const Integer Tamanho = rtl::StrToInt(mnuMain->cmbFontSize->Text());
        nrwLayout->EditFont(mnuMain->cmbFontName->Text(), Tamanho, Estilo, static_cast<TColor>(-1));
        break;
    }
    case 33: nrwLayout->EditAlignment(npqaLeftJustify); break;
    case 34: nrwLayout->EditAlignment(npqaCenter); break;
    case 35: nrwLayout->EditAlignment(npqaRightJustify); break;
    case 50: rtl::ShowMessage(QStringLiteral("Cancelar")); break;
    case 77: nrwLayout->SetAlignCtrls(nrwAlignShow); break;
    default: break;
    }
}

// Places a new object at a fixed corner, with its extents scaled to the screen. Colocado receives
// the result of the placing call; codes 1 and 13 leave it empty, so for them the report is not
// marked as changed here.
void TfrmnrwReportDialog::nrwInsertLayout(Integer Codigo) {
    constexpr Integer X = 40, Y = 40;
    const auto H = [](Integer V) { return npqUtil::ScaleToScreen(V); };
    const auto Etiquetas = [&](const QString& Nome, const QString& Texto) {
        return nrwLayout->PlaceLabel(Nome, Texto, X, Y, H(18), H(130), 255);
    };
    QString Colocado;
    switch (Codigo) {
    case 1: nrwLayout->popPlaceObjectsClick(this); break;
    case 2: Colocado = Etiquetas(QString(), QStringLiteral("Etiqueta")); break;
    case 3: {
        TStringList Vazio;
        Colocado = nrwLayout->PlaceMemo(QString(), &Vazio, X, Y, H(100), H(200), 255);
        break;
    }
    case 4: Colocado = nrwLayout->PlaceRectangle(QString(), X, Y, H(80), H(180)); break;
    case 5: Colocado = nrwLayout->PlaceCircle(QString(), X, Y, H(80), H(80)); break;
    // Codes 6 and 7 place the same line with its two extents exchanged, one lying and one
    // standing.
    case 6: Colocado = nrwLayout->PlaceLine(QString(), X, Y, H(14), H(300)); break;
    case 7: Colocado = nrwLayout->PlaceLine(QString(), X, Y, H(300), H(14)); break;
    case 8: Colocado = nrwLayout->PlaceImage(QString(), QString(), X, Y, H(118), H(180)); break;
    case 9: Colocado = Etiquetas(QStringLiteral("Data"), QStringLiteral("@Date")); break;
    case 10: Colocado = Etiquetas(QStringLiteral("Tempo"), QStringLiteral("@Time")); break;
    case 11: Colocado = Etiquetas(QStringLiteral("Página Inválida"), QStringLiteral("@PageNo")); break;
    case 12: Colocado = Etiquetas(QStringLiteral("Contador de Página"), QStringLiteral("@PageCount")); break;
    case 13:
        if (nDesigner::Assistente())
            nDesigner::Assistente()(*nrwLayout);
        break;
    default: break;
    }
    // A placed item is an edit of the report: closing writes the surface.
    if (!Colocado.isEmpty())
        nrwLayout->ModifyReport();
}

// By the time this runs the new page is already active, so a refused leave means putting the old
// one back. FPaginaAtual is not touched in that case, so a further call caused by the restoring
// ends at the comparison above it.
void TfrmnrwReportDialog::tabMainChange(TObject*) {
    TTabSheet* Nova = tabMain->ActivePage();
    if (Nova == FPaginaAtual)
        return;
    if (FPaginaAtual != nullptr && !SairPagina(FPaginaAtual)) {
        tabMain->SetActivePage(FPaginaAtual);
        return;
    }
    FPaginaAtual = Nova;
    npqToolWindows::FollowPage(npqQueryEditor, Nova == tabQuery);
    const bool NoLeiaute = Nova == tabLayout;
    // The designer is shown only on the layout page. Entering brings back a hidden one and leaving
    // hides a shown one; one that the user closed is in neither state and stays closed. The
    // alignment controls follow the same pattern.
    if (NoLeiaute ? nrwLayout->Designer() == nrwDesignerHide : nrwLayout->Designer() == nrwDesignerShow)
        nrwLayout->SetDesigner(NoLeiaute ? nrwDesignerShow : nrwDesignerHide);
    if (NoLeiaute ? nrwLayout->AlignCtrls() == nrwAlignHide : nrwLayout->AlignCtrls() == nrwAlignShow)
        nrwLayout->SetAlignCtrls(NoLeiaute ? nrwAlignShow : nrwAlignHide);
    if (Nova == tabSQL) {
        mnuMain->CodeEditor = SynEditSQL;
        mnuMain->SetToolbarMode(npqToolbarCode);
        // The tabs are rebuilt on each entry, since the queries may have been added, deleted or
        // built anew on the query page.
        MontarAbasSQL();
    } else if (Nova == tabQuery) {
        mnuMain->SetToolbarMode(npqToolbarQuery);
    } else if (Nova == tabLayout) {
        mnuMain->SetToolbarMode(npqToolbarLayout);
    } else if (Nova == tabCode) {
        mnuMain->SetToolbarMode(npqToolbarCode);
    } else if (Nova == tabPreview) {
        mnuMain->SetToolbarMode(npqToolbarPreview);
    }
    // The keys go to the surface, not to a control of the page left.
    if (Nova == tabLayout && nrwLayout->CanFocus())
        nrwLayout->SetFocus();
}

// Returns true when the key was used, upon which FormKeyDown swallows it. Delete and F5 to F8
// count only without modifiers; arrows count only with Ctrl or Shift, and plain arrows are left to
// the other controls.
bool TfrmnrwReportDialog::TeclaLeiaute(Word Key, TShiftState Shift) {
    const bool SemModificador = !Shift.Contains(ssCtrl) && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt);
    if (Key == VK_DELETE && SemModificador) {
        nrwLayout->ScanControls(this, nrwScanDeleteControls);
        return true;
    }
    if (SemModificador && Key >= VK_F5 && Key <= VK_F8) {
        switch (Key) {
        case VK_F5: nrwLayout->popArrangeSectionsClick(this); break;
        case VK_F6: nrwLayout->popPlaceObjectsClick(this); break;
        case VK_F7: nrwLayout->popCustomizeObjectsClick(this); break;
        default: nrwLayout->popEditCaptionClick(this); break;
        }
        return true;
    }
    if (Key != VK_LEFT && Key != VK_RIGHT && Key != VK_UP && Key != VK_DOWN)
        return false;
    const bool Ctrl = Shift.Contains(ssCtrl);
    const bool Maiuscula = Shift.Contains(ssShift);
    if (!Ctrl && !Maiuscula)
        return false;
    // Ctrl moves by 1, Ctrl+Shift by 8, and Shift alone resizes by 1. So Ctrl+Shift+Left takes
    // Left from 100 to 92, and Shift+Down takes Height from 40 to 41.
    const Integer Passo = Ctrl && Maiuscula ? 8 : 1;
    const Integer Sinal = Key == VK_LEFT || Key == VK_UP ? -1 : 1;
    const bool Horizontal = Key == VK_LEFT || Key == VK_RIGHT;
    bool Mudou = false;
    for (TnrwControl* Item : nrwLayout->ItemControls()) {
        if (Item->Selected() == nrwSelectedNone)
            continue;
        if (Ctrl) {
            if (Horizontal)
                Item->SetLeft(Item->Left() + Sinal * Passo);
            else
                Item->SetTop(Item->Top() + Sinal * Passo);
        } else if (Horizontal) {
            Item->SetWidth(Item->Width() + Sinal);
        } else {
            Item->SetHeight(Item->Height() + Sinal);
        }
        Mudou = true;
    }
    // Moves and resizes mark the layout changed, so that closing writes them.
    if (Mudou)
        nrwLayout->ModifyReport();
    // The arrow counts as used even when nothing was selected.
    return true;
}

void TfrmnrwReportDialog::PreencherSQL() {
    // The whole text belongs to no tab until the page rebuilds them.
    const TTabChangeEvent Troca = TabSetSQL->OnChange;
    // With the handler in place, clearing the tabs could call TabSetSQLChange, which stores the
    // editor's text in a query. Once no tabs are left, GuardarAbaSQL has no target and the whole
    // text cannot end up in a single query.
    TabSetSQL->OnChange.Clear();
    TabSetSQL->Tabs()->Clear();
    TabSetSQL->OnChange = Troca;
    SynEditSQL->Lines()->Clear();
    if (FRelatorio != nullptr)
        SynEditSQL->Lines()->Assign(FRelatorio->SQL());
}

// These are the editor's live lines, which it still owns; writing to them changes what is shown.
TStrings* TfrmnrwReportDialog::LinhasSQL() const { return SynEditSQL->Lines(); }

// Makes one tab for each SELECT query that is not deleted, with the query attached as the tab's
// object for GuardarAbaSQL and TabSetSQLChange. When there is none, the editor keeps the whole
// text that PreencherSQL put there.
void TfrmnrwReportDialog::MontarAbasSQL() {
    const TTabChangeEvent Troca = TabSetSQL->OnChange;
    TabSetSQL->OnChange.Clear();
    TabSetSQL->Tabs()->Clear();
    if (FRelatorio != nullptr) {
        for (Integer I = 0; I < FRelatorio->QueryCount(); ++I) {
            TnpqQuery* Consulta = FRelatorio->Queries(I);
            if (Consulta != nullptr && !Consulta->IsDeleted && Consulta->IsSelect())
                TabSetSQL->Tabs()->AddObject(Consulta->QueryName(), Consulta);
        }
    }
    // Restored before the first tab is chosen, because it is this handler that loads the tab's SQL
    // into the editor.
    TabSetSQL->OnChange = Troca;
    if (TabSetSQL->Tabs()->Count() > 0)
        TabSetSQL->SetTabIndex(0);
}

// Copies the editor's text into the query of the current tab. With no tab selected, or no query
// attached to it, nothing is written.
void TfrmnrwReportDialog::GuardarAbaSQL() {
    const Integer Aba = TabSetSQL->TabIndex();
    if (Aba < 0 || Aba >= TabSetSQL->Tabs()->Count())
        return;
    if (auto* Consulta = dynamic_cast<TnpqQuery*>(TabSetSQL->Tabs()->Objects(Aba)))
        Consulta->SQL()->Assign(SynEditSQL->Lines());
}

void TfrmnrwReportDialog::TabSetSQLChange(TObject*, Integer NewTab, bool& AllowChange) {
    AllowChange = true;
    // While the event runs, TabIndex is still the tab being left, so the text goes to the old
    // query. This must precede the loading below, which overwrites the editor.
    GuardarAbaSQL();
    if (NewTab < 0 || NewTab >= TabSetSQL->Tabs()->Count())
        return;
    if (auto* Consulta = dynamic_cast<TnpqQuery*>(TabSetSQL->Tabs()->Objects(NewTab)))
        SynEditSQL->Lines()->Assign(Consulta->SQL());
}

// Called by TJanela after the window has closed: the text of the open SQL tab goes to its query
// and an edited surface to the report.
void TfrmnrwReportDialog::Encerrar() {
    GuardarAbaSQL();
    GravarLeiaute();
}

// Returns true only when the report's Execute did. False also stands for no bound report, a query
// that could not be saved and a run that raised.
bool TfrmnrwReportDialog::Executar() {
    if (FRelatorio == nullptr)
        return false;
    GravarLeiaute();
    // With the SQL page in use its last edit reaches its query and the run takes the editor's text.
    const bool UsaSQL = TabSetSQL->TabIndex() >= 0 && FRelatorio->UseTable() == nrwQuery;
    const bool UserSQL = FRelatorio->UserSQL;
    if (UsaSQL) {
        GuardarAbaSQL();
        FRelatorio->UserSQL = true;
        FRelatorio->SQL()->Assign(SynEditSQL->Lines());
    }
    // A report that uses only a library has no query to save. For the others a failed save ends
    // the run before the preview page is opened.
    if (FRelatorio->UseTable() != nrwOnlyDLL && npqQueryEditor->IsChanged()) {
        if (!npqQueryEditor->SaveQuery())
            return false;
        npqQueryEditor->SetIsChanged(false);
    }
    tabMain->SetActivePage(tabPreview);
    // Set together with the active page, so that the next page change is treated as leaving the
    // preview.
    FPaginaAtual = tabPreview;
    bool Feito = false;
    // The report routine's after-page step commits through the connection module, which first
    // closes every open dataset of the connection: the run's own among them. The editor's run
    // goes without it; the idle-connection control waits meanwhile.
    const TNotifyEvent AposPagina = FRelatorio->OnAfterPage;
    FRelatorio->OnAfterPage = nullptr;
    TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    if (Conexao != nullptr)
        Conexao->ControleConexao(false);
    // No page change nor command while the report runs; both come back however it ends.
    tabMain->SetEnabled(false);
    mnuMain->SetEnabled(false);
    mnuMain->labPage->SetCaption(QStringLiteral("Executando relatório..."));
    // An exception from Execute ends inside SafeCall, so the lines after it still run and give
    // back the page control, the menu, the connection control and the after-page handler.
    const bool SemFalha = rtl::Application().SafeCall([&] { Feito = FRelatorio->Execute(QString()); });
    tabMain->SetEnabled(true);
    mnuMain->SetEnabled(true);
    // A run that raised leaves the running text.
    if (SemFalha) {
        // The status has three endings: "Pronto" when the run gave no result, a page position such
        // as "Página 1 de 12" when the report has objects or no dataset, and otherwise a record
        // count such as "250 Registros".
        if (!Feito)
            mnuMain->labPage->SetCaption(QStringLiteral("Pronto"));
        else if (FRelatorio->ObjectCount() > 0 || FRelatorio->DataQuery() == nullptr)
            mnuMain->labPage->SetCaption(QStringLiteral("Página %1 de %2")
                                             .arg(nrwPreview->PageNumber())
                                             .arg(nrwPreview->PageCount()));
        else
            mnuMain->labPage->SetCaption(
                QStringLiteral("%1 Registros").arg(FRelatorio->DataQuery()->RecordCount()));
    }
    // The control is switched on again unless the connection module has it turned off through
    // SemControleConexao.
    if (Conexao != nullptr)
        Conexao->ControleConexao(!Conexao->SemControleConexao);
    FRelatorio->OnAfterPage = AposPagina;
    FRelatorio->UserSQL = UserSQL;
    // When the editor's own text was run it stays in place with its tabs; otherwise the SQL now
    // held by the report is shown.
    if (!UsaSQL)
        PreencherSQL();
    return Feito;
}

void TfrmnrwReportDialog::AtualizarCaption(TObject*) {
    const QString Arquivo = npqQueryEditor->FileName;
    // A name that is empty or only blanks leaves the bare title; any other is added untrimmed
    // after a colon.
    SetCaption(Arquivo.trimmed().isEmpty() ? Titulo : Titulo + QStringLiteral(": ") + Arquivo);
}

// F1 and F9 are handled on every page, but only without modifiers. Then the layout page tries its
// keys, and the preview page passes what remains to the preview. Setting Key to 0 keeps a used key
// from reaching the focused control as well.
void TfrmnrwReportDialog::FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    if (Key == VK_F1 && Shift.Empty()) {
        Key = 0;
        mnuMain->mnuHelpContents->Click();
        return;
    }
    if (Key == VK_F9 && Shift.Empty()) {
        Key = 0;
        Executar();
        return;
    }
    if (tabMain->ActivePage() == tabLayout && TeclaLeiaute(Key, Shift)) {
        Key = 0;
        return;
    }
    if (tabMain->ActivePage() == tabPreview)
        nrwPreview->FormKeyDown(Sender, Key, Shift);
}

// Acts on the ShowMethod that Vincular took over: npqShowQuery only opens the window, any other
// value runs the report at once, and npqShowPrint prints it too, provided the run succeeded.
void TfrmnrwReportDialog::FormShow(TObject*) {
    if (ShowMethod == npqShowQuery)
        return;
    if (Executar() && ShowMethod == npqShowPrint)
        nrwPreviewToolbar->Print();
}
