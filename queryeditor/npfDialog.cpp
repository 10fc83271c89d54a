/*
 * Runs a modal session that edits a filter and shows the text built from it. TnpfDialog::Execute
 * checks its input, prepares two definitions on the filter's data model and lends them to the
 * window's query editor, then takes the file name back when the window closes. Inside the window,
 * menu commands change page through ShowPage and the user through tabMainChange; both ask
 * tabMainChanging, which saves the grid, builds the filter and fills memSQL before the first page
 * is left. FPage remembers the page last accepted. The definitions must outlive the window, whose
 * destructor still detaches the editor from them.
 */
#include "queryeditor/npfDialog.h"

#include <QFileInfo>
#include <memory>

#include "platform/os/Keys.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/SynEdit.h"
#include "query/npqClass.h"
#include "queryeditor/npqFormParts.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npqToolWindows.h"
#include "ui/nUtilSynEdit.h"
#include "viewer/npqUtil.h"

TARNEX_IMPLEMENT_CLASS(TfrmnpfDialog) {}

TARNEX_IMPLEMENT_CLASS(TnpfDialog) {
    // Registered with the setter, so a value given through the property takes the same path as a
    // call of SetPowerFilter.
    P.Component("PowerFilter", &TnpfDialog::PowerFilter, &TnpfDialog::SetPowerFilter);
    P.Event("OnBeforeExecute", &TnpfDialog::OnBeforeExecute);
    P.Event("OnAfterExecute", &TnpfDialog::OnAfterExecute);
}

namespace {

// Runs during static initialization; the comma expression only gives the constant a value to hold.
[[maybe_unused]] const bool FilterDialogRegistered = (RegisterClasses({TnpfDialog::StaticClass()}), true);

}  // namespace

// ---- Window ------------------------------------------------------------------------------------

TfrmnpfDialog::TfrmnpfDialog(TComponent* AOwner) : TForm(AOwner) {
    npqFormParts::SetUpEditorWindow(this, "frmnpfDialog", 651, 522);
    OnShow = MakeEvent(this, &TfrmnpfDialog::FormShow);
    OnActivate = MakeEvent(this, &TfrmnpfDialog::FormActivate);
    OnCloseQuery = MakeEvent(this, &TfrmnpfDialog::FormCloseQuery);
    OnClose = MakeEvent(this, &TfrmnpfDialog::FormClose);
    OnResize = MakeEvent(this, &TfrmnpfDialog::FormResize);
    OnKeyDown = MakeEvent(this, &TfrmnpfDialog::FormKeyDown);

    tabMain = new TPageControl(this);
    tabMain->SetName(QStringLiteral("tabMain"));
    tabMain->SetParent(this);
    tabMain->SetAlign(alClient);
    tabQuery = npqFormParts::NewSheet(tabMain, "tabQuery", QString());
    tabFilter = npqFormParts::NewSheet(tabMain, "tabFilter", QString());
    tabMain->OnChange = MakeEvent(this, &TfrmnpfDialog::tabMainChange);

    SynSQLSyn = new TSynSQLSyn(this);
    SynSQLSyn->SetName(QStringLiteral("SynSQLSyn"));
    memSQL = new TSynEdit(this);
    memSQL->SetName(QStringLiteral("memSQL"));
    memSQL->SetParent(tabFilter);
    memSQL->SetAlign(alClient);
    memSQL->Font()->SetName(QStringLiteral("Courier New"));
    memSQL->Font()->SetHeight(-13);
    memSQL->Font()->SetColor(clBlack);
    memSQL->SetHighlighter(SynSQLSyn);

    npqQueryEditor = new TnpqQueryEditor(this);
    npqQueryEditor->SetName(QStringLiteral("npqQueryEditor"));
    npqQueryEditor->SetParent(tabQuery);
    npqQueryEditor->SetAlign(alClient);
    npqQueryEditor->SetShowJoins(true);
    npqQueryEditor->SetValueEditorStatus(npqDialogClose);
    npqQueryEditor->SetAddTableStatus(npqDialogClose);
    npqQueryEditor->OnUpdateCaption = MakeEvent(this, &TfrmnpfDialog::npqQueryEditorUpdateCaption);

    // FormCreate.
    SetCaption(Title);
    tabQuery->SetCaption(QStringLiteral("Seleção"));
    tabFilter->SetCaption(QStringLiteral("&Filtro"));
    // Made after the query editor and memSQL because it is given both.
    mnuMain = new TnpqMenu(this);
    mnuMain->SetName(QStringLiteral("mnuMain"));
    mnuMain->SetQueryEditor(npqQueryEditor);
    mnuMain->CodeEditor = memSQL;
    mnuMain->IsReport = xisFilter;
    mnuMain->SetToolbarMode(npqToolbarQuery);
    mnuMain->OnFileNew = MakeEvent(this, &TfrmnpfDialog::mnuFileNew);
    mnuMain->OnFileOpen = MakeEvent(this, &TfrmnpfDialog::mnuFileOpen);
    mnuMain->OnFileSave = MakeEvent(this, &TfrmnpfDialog::mnuFileSave);
    mnuMain->OnExecute = MakeEvent(this, &TfrmnpfDialog::mnuExecuteClick);
    mnuMain->OnViewQuery = MakeEvent(this, &TfrmnpfDialog::npqViewQueryClick);
    mnuMain->OnViewCode = MakeEvent(this, &TfrmnpfDialog::npqViewCodeClick);
    mnuMain->mnuViewSQL->SetCaption(QStringLiteral("Filtro"));
    tabMain->SetActivePageIndex(0);
    nUtilSynEdit::ConfigurarSynEdit(memSQL);
}

TfrmnpfDialog::~TfrmnpfDialog() {
    // The handlers go first, so that nothing done below can call back into a window being taken
    // down.
    OnShow.Clear();
    OnActivate.Clear();
    OnCloseQuery.Clear();
    OnClose.Clear();
    OnResize.Clear();
    OnKeyDown.Clear();
    tabMain->OnChange.Clear();
    npqQueryEditor->OnUpdateCaption.Clear();
    npqToolWindows::Close(npqQueryEditor, false);
    // The editor lets go of its definition while that still exists: Execute frees the window
    // before Working.
    npqQueryEditor->SetPowerQuery(nullptr);
}

void TfrmnpfDialog::ShowPage(Integer Index) {
    if (Index == tabMain->ActivePageIndex()) {
        return;
    }
    if (!tabMainChanging(tabMain->ActivePageIndex())) {
        return;
    }
    tabMain->SetActivePageIndex(Index);
    // A null Sender tells tabMainChange that leaving was already agreed, so the grid is not saved
    // and the filter not built a second time.
    tabMainChange(nullptr);
}

bool TfrmnpfDialog::tabMainChanging(Integer FromPage) {
    // Only page 0 holds edits to store; any other page can be left at once.
    if (FromPage != 0) {
        return true;
    }
    TnpqPowerQuery* Definition = npqQueryEditor->PowerQuery();
    // The grid is saved before Build runs. If there is no definition, or the save or the build
    // fails, the page stays and memSQL keeps its earlier text.
    if (Definition == nullptr || !npqQueryEditor->SaveQuery()) {
        return false;
    }
    TnpqPowerFilter* Filter = Definition->filter();
    if (Filter == nullptr || !Filter->Build()) {
        return false;
    }
    // A model filter's DataFilter holds only the last table's block: every table's is shown.
    // One SetText: the editor takes the lines of an Assign one edit at a time.
    QString Text;
    if (Filter->Query() != nullptr) {
        Text = Filter->DataFilter()->Text();
    } else {
        for (Integer I = 0; I < Filter->TableCount(); ++I) {
            TnpqTable* Table = Filter->Tables(I);
            // TableCount includes removed tables, so they are skipped here. The blocks are joined
            // as they are, with no separator added.
            if (Table != nullptr && !Table->IsDeleted) {
                Text += Table->TableFilter();
            }
        }
    }
    memSQL->Lines()->SetText(Text);
    return true;
}

void TfrmnpfDialog::tabMainChange(TObject* Sender) {
    const Integer Page = tabMain->ActivePageIndex();
    // A change by the user: the page left may refuse it.
    if (Sender == tabMain && Page != FPage) {
        // The control has already switched, so a refusal switches it back. Going from 0 to 1, Page
        // is 1 and FPage still 0: page 0 is shown again and FPage is left alone.
        const Integer From = FPage;
        if (!tabMainChanging(From)) {
            tabMain->SetActivePageIndex(From);
            return;
        }
    }
    FPage = Page;
    npqToolWindows::FollowPage(npqQueryEditor, Page == 0);
    if (Page == 0) {
        mnuMain->SetToolbarMode(npqToolbarQuery);
    } else if (Page == 1) {
        mnuMain->SetToolbarMode(npqToolbarCode);
    }
    // Pending events run here, so FPage and the toolbar mode are set beforehand.
    rtl::Application().ProcessMessages();
}

void TfrmnpfDialog::FormShow(TObject*) {
    ShowDone = false;
    // Every method other than npqShowQuery starts on page 1, npqShowPrint included. FPage is set
    // along with it, so the start does not count as leaving a page.
    const Integer Page = ShowMethod == npqShowQuery ? 0 : 1;
    tabMain->SetActivePageIndex(Page);
    FPage = Page;
}

void TfrmnpfDialog::FormActivate(TObject*) {
    // A window is activated again each time it regains the focus; the flag, reset by FormShow,
    // limits this work to once per showing.
    if (ShowDone) {
        return;
    }
    ShowDone = true;
    tabMainChange(nullptr);
    if (ShowMethod == npqShowPrint) {
        mnuMain->FilePrintClick(mnuMain);
    }
}

void TfrmnpfDialog::FormCloseQuery(TObject*, bool& CanClose) {
    // The editor's answer decides: False keeps the window open.
    CanClose = npqQueryEditor->FileSave(false, true);
}

void TfrmnpfDialog::FormClose(TObject*, TCloseAction& Action) {
    npqToolWindows::Close(npqQueryEditor, false);
    // Hidden, not freed: Execute owns the window and still reads the editor's FileName after
    // ShowModal returns.
    Action = caHide;
}

void TfrmnpfDialog::FormResize(TObject*) {
    if (WindowState() == wsMinimized) {
        npqToolWindows::Close(npqQueryEditor, true);
    }
}

void TfrmnpfDialog::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
    // Only F1 alone asks for help; with Shift, Ctrl or Alt held the key passes on unchanged.
    if (Key != VK_F1 || !Shift.Empty()) {
        return;
    }
    // Zero marks the key as used up.
    Key = 0;
    mnuMain->HelpClick(mnuMain);
}

void TfrmnpfDialog::npqQueryEditorUpdateCaption(TObject*) {
    const QString File = npqQueryEditor->FileName;
    // A name of spaces counts as none and leaves the bare title; "a.txt" gives "Assistente de
    // Filtro: a.txt".
    SetCaption(File.trimmed().isEmpty() ? Title : Title + QStringLiteral(": ") + File);
}

void TfrmnpfDialog::mnuExecuteClick(TObject*) {
    // Executing a filter means building it and showing its text: leaving page 0 does both. On page
    // 1 already, ShowPage returns without building.
    ShowPage(1);
}

void TfrmnpfDialog::mnuFileNew(TObject*) {
    // The text belongs to the previous filter; it is built again when page 0 is next left.
    memSQL->Lines()->Clear();
    ShowPage(0);
    RefreshUseTable(false);
}

void TfrmnpfDialog::mnuFileOpen(TObject*) {
    ShowPage(0);
    RefreshUseTable(false);
}

void TfrmnpfDialog::mnuFileSave(TObject*) {}

void TfrmnpfDialog::npqViewQueryClick(TObject*) {
    ShowPage(0);
}

void TfrmnpfDialog::npqViewCodeClick(TObject*) {
    ShowPage(1);
}

// ---- Component ---------------------------------------------------------------------------------

TnpfDialog::TnpfDialog(TComponent* AOwner) : TComponent(AOwner) {}

TnpfDialog::~TnpfDialog() {
    // Gives up the reference to a filter that may live longer than this component.
    SetPowerFilter(nullptr);
}

void TnpfDialog::SetPowerFilter(TnpqPowerFilter* Value) {
    SetReference(fPowerFilter, Value);
}

void TnpfDialog::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent != nullptr && AComponent == fPowerFilter) {
        fPowerFilter = nullptr;
    }
}

bool TnpfDialog::Execute(const QString& sFileName) {
    // A name of spaces only is treated as no file, so PowerFilter is edited as it stands.
    const bool FromFile = !sFileName.trimmed().isEmpty();
    if (FromFile && !QFileInfo::exists(sFileName)) {
        throw EnpqError(QStringLiteral("Erro: O arquivo %1 não existe").arg(sFileName));
    }
    if (fPowerFilter == nullptr) {
        throw EnpqError(QStringLiteral("Erro: A propriedade de PowerFilter de %1 não foi nomeada").arg(Name()));
    }
    TnpqModel* Model = fPowerFilter->DataModel();
    if (Model == nullptr) {
        throw EnpqError(QStringLiteral("Erro: O filtro de %1 não tem modelo de dados").arg(Name()));
    }
    if (OnBeforeExecute) {
        OnBeforeExecute(this);
    }
    // Declared before the window, which refers to them: the window goes first, in every case.
    auto Source = std::make_unique<TnpqPowerQuery>();
    auto Working = std::make_unique<TnpqPowerQuery>();
    // Both definitions get the same setup: parameter display and events from the filter, the open
    // and save dialogs from its model.
    for (TnpqPowerQuery* Definition : {Source.get(), Working.get()}) {
        Definition->SetUseTable(nrwCursor);
        Definition->SetDataModel(Model);
        Definition->SetDisplayParams(fPowerFilter->DisplayParams());
        Definition->OnBeforeParams = fPowerFilter->OnBeforeParams;
        Definition->OnAfterParams = fPowerFilter->OnAfterParams;
        Definition->OnOpenDialog = Model->OnOpenDialog;
        Definition->OnSaveDialog = Model->OnSaveDialog;
    }
    // Both definitions' filter is the model's: PowerFilter becomes it.
    Source->SetFilter(fPowerFilter);
    // Must follow SetFilter: Working reaches its filter through the model, so a file loaded here
    // goes into PowerFilter.
    if (!FromFile) {
        Working->filter()->Assign(fPowerFilter);
    } else if (!Working->filter()->LoadFromFile(sFileName)) {
        // A file that is not a filter opens no window on its name (a save would overwrite it).
        return false;
    }

    std::unique_ptr<TfrmnpfDialog> Window(new TfrmnpfDialog(this));
    struct TForget {
        TfrmnpfDialog*& Form;
        ~TForget() { Form = nullptr; }
    } Forget{fForm};
    fForm = Window.get();
    TnpqQueryEditor* Editor = Window->npqQueryEditor;
    Editor->FileName = sFileName;
    Editor->SaveMethod = SaveMethod;
    // FileName is a plain field and signals nothing when assigned, so the caption is refreshed by
    // hand.
    if (Editor->OnUpdateCaption) {
        Editor->OnUpdateCaption(this);
    }
    Editor->SetSourceQuery(Source.get());
    Editor->SetPowerQuery(Working.get());
    Window->ShowModal();
    // Read before the window is freed, since the editor goes with it. The name can differ from
    // sFileName after an open or save in the window.
    FileName = Editor->FileName;
    fIsChanged = true;
    // Freed here rather than at the end of the scope, so that OnAfterExecute runs once the window
    // and both definitions are gone; the window goes first because its editor still refers to
    // them.
    Window.reset();
    Working.reset();
    Source.reset();
    if (OnAfterExecute) {
        OnAfterExecute(this);
    }
    return true;
}
