/*
 * Drives a three-page editor window: builder, SQL text and result grid. Page changes carry the
 * data: leaving the builder stores its grid and builds the SQL, and entering the preview stores
 * the typed SQL and runs it. Menu commands reach the pages through ShowPage, clicks on the page
 * tabs through tabMainChange, and both ask tabMainChanging before page 0 is left. FPage remembers
 * the page being left, because the control already shows the new one when its change event
 * arrives.
 */
#include "queryeditor/npqQueryDialogForm.h"

#include "platform/db/DataSource.h"
#include "platform/widgets/DBGrids.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Notebook.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/SynEdit.h"
#include "platform/widgets/TabSet.h"
#include "query/npqClass.h"
#include "queryeditor/npqFormParts.h"
#include "queryeditor/npqMenu.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npqToolWindows.h"
#include "ui/nUtilSynEdit.h"

TARNEX_IMPLEMENT_CLASS(TfrmnpqQueryDialog) {}

using npqFormParts::NewSheet;

TfrmnpqQueryDialog::TfrmnpqQueryDialog(TComponent* AOwner) : TForm(AOwner) {
    npqFormParts::SetUpEditorWindow(this, "frmnpqQueryDialog", 730, 461);
    OnCloseQuery = MakeEvent(this, &TfrmnpqQueryDialog::FormCloseQuery);
    OnClose = MakeEvent(this, &TfrmnpqQueryDialog::FormClose);
    OnResize = MakeEvent(this, &TfrmnpqQueryDialog::FormResize);
    OnKeyDown = MakeEvent(this, &TfrmnpqQueryDialog::FormKeyDown);

    srcQuery = new TDataSource(this);
    srcQuery->SetName(QStringLiteral("srcQuery"));
    tabMain = new TPageControl(this);
    tabMain->SetName(QStringLiteral("tabMain"));
    tabMain->SetParent(this);
    tabMain->SetAlign(alClient);
    TabQuery = NewSheet(tabMain, "TabQuery", QString());
    TabSQL = NewSheet(tabMain, "TabSQL", QString());
    TabPreview = NewSheet(tabMain, "TabPreview", QString());
    tabMain->OnChange = MakeEvent(this, &TfrmnpqQueryDialog::tabMainChange);

    npqQueryEditor = new TnpqQueryEditor(this);
    npqQueryEditor->SetName(QStringLiteral("npqQueryEditor"));
    npqQueryEditor->SetParent(TabQuery);
    npqQueryEditor->SetAlign(alClient);
    npqQueryEditor->SetShowJoins(true);
    npqQueryEditor->OnUpdateCaption = MakeEvent(this, &TfrmnpqQueryDialog::npqQueryEditorUpdateCaption);

    Panel1 = new TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetParent(TabSQL);
    Panel1->SetAlign(alBottom);
    Panel1->SetHeight(22);
    Panel1->SetBevelOuter(bvLowered);
    Panel1->SetAlignment(taLeftJustify);
    Panel1->SetCaption(QString());

    nbkPreview = new TNotebook(this);
    nbkPreview->SetName(QStringLiteral("nbkPreview"));
    nbkPreview->SetParent(TabPreview);
    nbkPreview->SetAlign(alClient);
    TPage* GridPage = nbkPreview->AddPage(QStringLiteral("Grid"));
    nbkPreview->AddPage(QStringLiteral("Page"));
    nbkPreview->SetPageIndex(0);

    TabSetSQL = new TTabSet(this);
    TabSetSQL->SetName(QStringLiteral("TabSetSQL"));
    TabSetSQL->SetParent(Panel1);
    // The first 80 pixels of Panel1 stay free for its own caption, where memSQLKeyUp writes the
    // caret position.
    TabSetSQL->SetBounds(80, 0, Panel1->Width() - 80, 22);
    TabSetSQL->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    TabSetSQL->OnChange = MakeEvent(this, &TfrmnpqQueryDialog::TabSetSQLChange);

    TabSetGrid = new TTabSet(this);
    TabSetGrid->SetName(QStringLiteral("TabSetGrid"));
    TabSetGrid->SetParent(GridPage);
    TabSetGrid->SetAlign(alBottom);
    TabSetGrid->SetHeight(21);
    TabSetGrid->OnChange = MakeEvent(this, &TfrmnpqQueryDialog::TabSetGridChange);

    SynSQLSyn = new TSynSQLSyn(this);
    SynSQLSyn->SetName(QStringLiteral("SynSQLSyn"));
    SynEditSQL = new TSynEdit(this);
    SynEditSQL->SetName(QStringLiteral("SynEditSQL"));
    SynEditSQL->SetParent(TabSQL);
    SynEditSQL->SetAlign(alClient);
    SynEditSQL->Font()->SetName(QStringLiteral("Courier New"));
    SynEditSQL->Font()->SetHeight(-11);
    SynEditSQL->SetHighlighter(SynSQLSyn);
    SynEditSQL->OnKeyUp = MakeEvent(this, &TfrmnpqQueryDialog::memSQLKeyUp);

    nDBGrid1 = new TDBGrid(this);
    nDBGrid1->SetName(QStringLiteral("nDBGrid1"));
    nDBGrid1->SetParent(GridPage);
    nDBGrid1->SetAlign(alClient);
    nDBGrid1->SetDataSource(srcQuery);

    // FormCreate.
    SetCaption(Title);
    TabQuery->SetCaption(QStringLiteral("&Seleção"));
    TabSQL->SetCaption(QStringLiteral("S&QL"));
    TabPreview->SetCaption(QStringLiteral("&Visualizar"));
    npqMenu = new TnpqMenu(this);
    npqMenu->SetName(QStringLiteral("npqMenu"));
    npqMenu->SetQueryEditor(npqQueryEditor);
    npqMenu->CodeEditor = SynEditSQL;
    npqMenu->fSqlEditor = SynEditSQL;
    npqMenu->SetToolbarMode(npqToolbarQuery);
    npqMenu->OnFileNew = MakeEvent(this, &TfrmnpqQueryDialog::npqMenuFile);
    npqMenu->OnFileOpen = MakeEvent(this, &TfrmnpqQueryDialog::npqMenuFile);
    npqMenu->OnExecute = MakeEvent(this, &TfrmnpqQueryDialog::npqMenuExecuteClick);
    npqMenu->OnViewQuery = MakeEvent(this, &TfrmnpqQueryDialog::npqViewQueryClick);
    npqMenu->OnViewCode = MakeEvent(this, &TfrmnpqQueryDialog::npqViewCodeClick);
    npqMenu->OnViewReport = MakeEvent(this, &TfrmnpqQueryDialog::npqViewPreviewClick);
    tabMain->SetActivePageIndex(0);
    nUtilSynEdit::ConfigurarSynEdit(SynEditSQL);
}

// Handlers are cleared first so that tearing down the controls cannot call back into a
// half-destroyed form. The tool windows are closed and the definition detached while the builder
// still exists; with a null definition its LoadQuery returns at once.
TfrmnpqQueryDialog::~TfrmnpqQueryDialog() {
    OnCloseQuery.Clear();
    OnClose.Clear();
    OnResize.Clear();
    OnKeyDown.Clear();
    tabMain->OnChange.Clear();
    TabSetSQL->OnChange.Clear();
    TabSetGrid->OnChange.Clear();
    npqQueryEditor->OnUpdateCaption.Clear();
    npqQueryEditor->SetValueEditorStatus(npqDialogClose);
    npqQueryEditor->SetAddTableStatus(npqDialogClose);
    npqQueryEditor->SetPowerQuery(nullptr);
}

// ---- Pages -------------------------------------------------------------------------------------

void TfrmnpqQueryDialog::ShowPage(Integer Index) {
    // Asking for the page already shown does nothing: no store, no build and no second run of the
    // preview.
    if (Index == tabMain->ActivePageIndex()) {
        return;
    }
    if (!tabMainChanging(tabMain->ActivePageIndex())) {
        return;
    }
    tabMain->SetActivePageIndex(Index);
    // The null sender tells tabMainChange that the page left has already agreed, so SaveQuery and
    // BuildQuery are not run twice.
    tabMainChange(nullptr);
}

bool TfrmnpqQueryDialog::tabMainChanging(Integer FromPage) {
    // Pages 1 and 2 can be left freely; the builder page is the one that may refuse.
    if (FromPage != 0) {
        return true;
    }
    TnpqPowerQuery* Definition = npqQueryEditor->PowerQuery();
    // The order matters: SaveQuery moves the grid into the definition, and BuildQuery then
    // generates SQL from what was stored. A failure of either keeps the user on the builder page.
    if (!npqQueryEditor->SaveQuery() || Definition == nullptr || !Definition->BuildQuery()) {
        return false;
    }
    // Replaces the editor's text with the freshly built SQL, so earlier typing there does not
    // survive a visit to the builder page.
    SynEditSQL->Lines()->Assign(Definition->SQL());
    return true;
}

void TfrmnpqQueryDialog::tabMainChange(TObject* Sender) {
    const Integer Page = tabMain->ActivePageIndex();
    // A change by the user: the page left may refuse it.
    if (Sender == tabMain && Page != FPage) {
        // For a click from page 0 to page 1, FPage is still 0 while Page is 1, so page 0 is asked
        // and, if it refuses, shown again.
        const Integer From = FPage;
        if (!tabMainChanging(From)) {
            // Should putting the page back raise another change event, Page equals FPage there and
            // the check is not repeated.
            FPage = From;
            tabMain->SetActivePageIndex(From);
            return;
        }
    }
    FPage = Page;
    npqToolWindows::FollowPage(npqQueryEditor, Page == 0);
    switch (Page) {
        case 0:
            npqMenu->SetToolbarMode(npqToolbarQuery);
            break;
        case 1:
            npqMenu->SetToolbarMode(npqToolbarCode);
            RebuildTabs(TabSetSQL, [](TnpqQuery* Q) -> TObject* { return Q; });
            break;
        case 2:
            npqMenu->SetToolbarMode(npqToolbarPreview);
            // The last edit of the SQL page is what runs (and stays in its query).
            StoreSQLTab();
            // These tabs carry datasets where the SQL tabs carry queries; TabSetGridChange and
            // RunPreview cast them accordingly.
            RebuildTabs(TabSetGrid, [](TnpqQuery* Q) -> TObject* { return Q->DataQuery(); });
            break;
        default:
            break;
    }
    // Lets the new page paint before the query runs. The test below uses the local Page, so events
    // handled here do not alter the decision.
    rtl::Application().ProcessMessages();
    if (Page == 2) {
        RunPreview();
    }
}

template <class F>
void TfrmnpqQueryDialog::RebuildTabs(TTabSet* Tabs, F&& Item) {
    const TTabChangeEvent Change = Tabs->OnChange;
    // Muted while the list is emptied, because a change event at that point could make
    // TabSetSQLChange store the editor's text into a query. It is back in place before tab 0 is
    // selected, so that selection can load its content through the handler.
    Tabs->OnChange.Clear();
    Tabs->Tabs()->Clear();
    Tabs->OnChange = Change;
    TnpqPowerQuery* Definition = npqQueryEditor->PowerQuery();
    if (Definition == nullptr) {
        return;
    }
    for (Integer I = 0; I < Definition->QueryCount(); ++I) {
        TnpqQuery* Q = Definition->Queries(I);
        // Deleted queries and those that are not selects get no tab, so a tab's index is not the
        // query's index in the definition; the attached object is the link.
        if (Q != nullptr && !Q->IsDeleted && Q->IsSelect()) {
            Tabs->Tabs()->AddObject(Q->QueryName(), Item(Q));
        }
    }
    if (Tabs->Tabs()->Count() > 0) {
        Tabs->SetTabIndex(0);
    }
}

void TfrmnpqQueryDialog::StoreSQLTab() {
    const Integer Tab = TabSetSQL->TabIndex();
    // With no tab selected the editor's text belongs to no query and is not stored.
    if (Tab < 0) {
        return;
    }
    if (auto* Q = dynamic_cast<TnpqQuery*>(TabSetSQL->Tabs()->Objects(Tab))) {
        Q->SQL()->Assign(SynEditSQL->Lines());
    }
}

void TfrmnpqQueryDialog::RunPreview() {
    TnpqPowerQuery* Definition = npqQueryEditor->PowerQuery();
    if (Definition == nullptr) {
        return;
    }
    // The flag and the typed text are both set before Execute, so that it finds them when it runs.
    Definition->UserSQL = true;
    Definition->SQL()->Assign(SynEditSQL->Lines());
    Definition->Execute(QString());
    const Integer Tab = TabSetGrid->TabIndex();
    // The grid is attached after the run. Without a selected tab, or when its object is not a
    // dataset, it gets nullptr and shows nothing.
    srcQuery->SetDataSet(Tab >= 0 ? dynamic_cast<TDataSet*>(TabSetGrid->Tabs()->Objects(Tab)) : nullptr);
}

void TfrmnpqQueryDialog::TabSetSQLChange(TObject*, Integer NewTab, bool& AllowChange) {
    AllowChange = true;
    // Stores the tab being left before the new text is loaded; the other way round, the typed SQL
    // would be overwritten first. This relies on TabIndex still naming the old tab during the
    // event.
    StoreSQLTab();
    if (NewTab >= 0 && NewTab < TabSetSQL->Tabs()->Count()) {
        if (auto* Q = dynamic_cast<TnpqQuery*>(TabSetSQL->Tabs()->Objects(NewTab))) {
            SynEditSQL->Lines()->Assign(Q->SQL());
        }
    }
}

void TfrmnpqQueryDialog::TabSetGridChange(TObject*, Integer NewTab, bool& AllowChange) {
    AllowChange = true;
    if (NewTab >= 0 && NewTab < TabSetGrid->Tabs()->Count()) {
        srcQuery->SetDataSet(dynamic_cast<TDataSet*>(TabSetGrid->Tabs()->Objects(NewTab)));
    }
}

void TfrmnpqQueryDialog::memSQLKeyUp(TObject*, Word&, TShiftState) {
    const TBufferCoord At = SynEditSQL->CaretXY();
    Panel1->SetCaption(QStringLiteral("%1 : %2").arg(At.Line).arg(At.Char));
}

// ---- Menu and window ---------------------------------------------------------------------------

void TfrmnpqQueryDialog::npqMenuFile(TObject*) {
    ShowPage(0);
}

void TfrmnpqQueryDialog::npqMenuExecuteClick(TObject*) {
    ShowPage(2);
}

void TfrmnpqQueryDialog::npqViewQueryClick(TObject*) {
    ShowPage(0);
}

void TfrmnpqQueryDialog::npqViewCodeClick(TObject*) {
    ShowPage(1);
}

void TfrmnpqQueryDialog::npqViewPreviewClick(TObject*) {
    ShowPage(2);
}

void TfrmnpqQueryDialog::npqQueryEditorUpdateCaption(TObject*) {
    const QString File = npqQueryEditor->FileName;
    // A name made of blanks counts as no file, and the plain title is shown.
    SetCaption(File.trimmed().isEmpty() ? Title : Title + QStringLiteral(": ") + File);
}

void TfrmnpqQueryDialog::FormCloseQuery(TObject*, bool& CanClose) {
    // A False from the builder's save keeps the window open.
    CanClose = npqQueryEditor->FileSave(false, true);
}

void TfrmnpqQueryDialog::FormClose(TObject*, TCloseAction& Action) {
    npqToolWindows::Close(npqQueryEditor, false);
    // Hiding keeps the form object alive: the dialog reads the builder's FileName after ShowModal
    // returns and frees the window itself.
    Action = caHide;
}

void TfrmnpqQueryDialog::FormResize(TObject*) {
    if (WindowState() == wsMinimized) {
        npqToolWindows::Close(npqQueryEditor, true);
    }
}

void TfrmnpqQueryDialog::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
    // Reacts to F1 without modifier keys; other keys pass on unchanged.
    if (Key != VK_F1 || !Shift.Empty()) {
        return;
    }
    // Zero marks the key as handled, even when no data model is there to show the help.
    Key = 0;
    TnpqPowerQuery* Definition = npqQueryEditor->PowerQuery();
    if (Definition != nullptr && Definition->DataModel() != nullptr) {
        Definition->DataModel()->ShowHelp(npqHelpQuery, 69);
    }
}
