/*
 * Implements the query builder panel, whose values grid shows one query value per column, with
 * captions in column 0. Rows are attributes addressed by npqGridRow ids, and IndexUseTable turns
 * an id into a real row for the layout in use. SetPowerQuery starts LoadQuery, which gives the
 * joins canvas its schema, writes the captions and fills the columns; the canvas then reports
 * renamed and deleted tables, and the grid is changed to match. Rows below the visible count hold
 * data too, so resizing and column moves must include them. The opening part connects the editor's
 * dialogs to the hooks through which they are called.
 */
#include "queryeditor/npqQueryEditor.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/classes/StringList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/Notebook.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/TabSet.h"
#include "query/npqClass.h"
#include "query/npqClass/npqEditorHooks.h"
#include "queryeditor/npqCfgOrderBy.h"
#include "queryeditor/npqCfgParams.h"
#include "queryeditor/npqFrmAbout.h"
#include "queryeditor/npqFile1.h"
#include "queryeditor/npqFilterText.h"
#include "queryeditor/npqFrmParams.h"
#include "queryeditor/npqFrmValueEditor.h"
#include "queryeditor/npqUnionsCfg.h"
#include "queryeditor/npqFrmSync.h"
#include "queryeditor/npqPrint.h"
#include "queryeditor/npqSetup.h"
#include "ui/npqCtrls.h"
#include "viewer/npqUtil.h"

namespace {

// Shows the rows to be synchronised and the candidates for replacing them. Request.Rows changes
// only after the dialog ends with mrOk; otherwise False is returned and the request stays as it
// came.
bool ShowSync(npqEditor::TSyncRequest& Request) {
    std::unique_ptr<TfrmnpqSync> Form(rtl::CreateForm<TfrmnpqSync>(Request.Owner));
    Form->Query = Request.Query;
    Form->SetMsg();
    for (std::size_t I = 0; I < Request.Rows.size(); ++I) {
        const npqEditor::TSyncRow& Row = Request.Rows[I];
        Form->SetRow(static_cast<Integer>(I), Row.Name, Row.TableAlias, Row.ValueAlias);
    }
    for (const QString& Candidate : Request.Candidates) {
        Form->cmbSync->Items()->Add(Candidate);
    }
    if (Form->ShowModal() != mrOk) {
        return false;
    }
    for (std::size_t I = 0; I < Request.Rows.size(); ++I) {
        Request.Rows[I].Replacement = Form->grdSync->Cells(1, static_cast<Integer>(I));
    }
    return true;
}

void ShowAbout(TnpqModel& Model) {
    std::unique_ptr<TfrmnpqAbout> Form(rtl::CreateForm<TfrmnpqAbout>(nullptr));
    Form->LoadAbout(&Model);
    Form->ShowModal();
}

// Returns the form without freeing it, so its lifetime is in the caller's hands. The callback
// captures the form's pointer and must not be called once the form is gone.
npqEditor::TParamsWindow CreateParamsWindow(TnpqPowerParam& Params) {
    auto* Form = new TfrmnpqParams(&Params);
    return {Form, Form->panMain, [Form] { return Form->IsOK; }};
}

bool ShowSetup(TnpqPowerQuery& Definition, bool OnlyPage, const TNotifyEvent& OnTamanhoPadrao) {
    std::unique_ptr<TfrmnpqSetup> Form(rtl::CreateForm<TfrmnpqSetup>(nullptr));
    Form->PowerQuery = &Definition;
    if (!Definition.IsReport) {
        Form->RemovePage(Form->tabLabels);
        Form->grpLayout->SetVisible(false);
        // With the layout group hidden, the query group is widened to that group's right edge.
        // With the layout group at left 200 and 150 wide, and the query group at left 8, the width
        // becomes 200 + 150 - 8 = 342, and the combo box below gets 326.
        Form->grpQuery->SetWidth(Form->grpLayout->Left() + Form->grpLayout->Width() - Form->grpQuery->Left());
        Form->cbxSelectType->SetWidth(Form->grpQuery->Width() - 16);
    }
    if (OnlyPage) {
        Form->RemovePage(Form->tabTitles);
        Form->RemovePage(Form->tabLabels);
        Form->RemovePage(Form->tabOptions);
        Form->grpMargins->SetVisible(false);
    }
    Form->SetOnTamanhoPadrao(OnTamanhoPadrao);
    Form->LoadValues();
    // Values are loaded into the form before it is shown and written back after mrOk, so
    // cancelling leaves the definition untouched by SaveValues.
    if (Form->ShowModal() != mrOk) {
        return false;
    }
    Form->SaveValues();
    return true;
}

bool ShowConfigParams(TnpqPowerQuery& Definition, TnpqPowerParam& Params) {
    std::unique_ptr<TnpqFormCfgParam> Form(new TnpqFormCfgParam(&Definition));
    Form->LoadFromParam(&Params);
    if (Form->ShowModal() != mrOk) {
        return false;
    }
    // Old parameters are deleted after the confirmation, so a cancelled dialog keeps them, and
    // before the save, so they are not mixed with the form's own.
    Params.DeleteParams(TnpqParamTypeSet{});
    Form->SaveToParam(&Params);
    return true;
}

}  // namespace

// Fills the hook table, and must run before the editor asks for one of these dialogs. A second
// call merely assigns the same routines again. The lambdas adapt the hooks' references to the
// pointers that the print and export routines take.
void npqQueryEditor::InstallQueryEditorDialogs() {
    npqEditor::Hooks().Sync = ShowSync;
    npqEditor::Hooks().About = ShowAbout;
    npqEditor::Hooks().ParamsWindow = CreateParamsWindow;
    npqEditor::Hooks().Setup = ShowSetup;
    npqEditor::Hooks().PrintRecords = [](TnpqPowerQuery& Definition, Integer First, Integer Last) {
        return npqPrint::PrintQuery(&Definition, First, Last, nullptr, nullptr);
    };
    npqEditor::Hooks().OrderByConfig = TnpqFormCfgOrderBy::ShowOrderByConfig;
    npqEditor::Hooks().EditCustomSeq = TnpqFormCfgOrderBy::ShowCustomSeq;
    npqEditor::Hooks().ConfigParams = ShowConfigParams;
    npqEditor::Hooks().ExportRecords = [](TnpqPowerQuery& Definition, const QString& FileName, TnpqExportType Type,
                                          bool FieldNames, bool ShowResult) {
        return npqFile1::ExportRecordsToText(&Definition, FileName, Type, FieldNames, ShowResult);
    };
    npqEditor::Hooks().ExportDialog = [](TnpqPowerQuery& Definition) {
        return npqFile1::ShowQueryExportDialog(&Definition);
    };
    npqEditor::Hooks().ReportExportDialog = npqFile1::ShowReportExportDialog;
    npqFrmValueEditor::UnionsRoutine = [](TfrmnpqValueEditor& Editor) {
        TnpqQueryEditor* Panel = Editor.QueryEditor();
        // Without a panel or a definition the unions command does nothing.
        if (Panel != nullptr && Panel->PowerQuery() != nullptr) {
            npqUnionsCfg::EditUnions(*Panel->PowerQuery(), Panel, &Editor);
        }
    };
}

// ---- Alias qualifiers ---------------------------------------------------------------------------

namespace {
// Letters and digits are meant in the Unicode sense, so an accented letter belongs to a name and
// does not end it.
bool IsNameChar(QChar C) {
    return C.isLetterOrNumber() || C == u'_';
}
}  // namespace

// Replaces an alias where it stands as a whole name directly before a dot, ignoring case. Renaming
// A to C turns "A.ID = BA.ID" into "C.ID = BA.ID": the A in BA follows a name character and is
// copied as it is.
QString npqQueryEditor::RenameQualifier(const QString& sText, const QString& sOld, const QString& sNew) {
    // An empty name would match in front of a dot, and I += N would then never advance.
    if (sOld.isEmpty()) {
        return sText;
    }
    QString Result;
    Result.reserve(sText.size());
    qsizetype I = 0;
    const qsizetype N = sOld.size();
    while (I < sText.size()) {
        // The length test comes before the look at the character after the name, which keeps that
        // index inside the text. A name at the very end has no dot and is no qualifier.
        const bool Starts = (I == 0 || !IsNameChar(sText.at(I - 1))) && I + N < sText.size() &&
                            sText.at(I + N) == u'.' && QStringView(sText).mid(I, N).compare(sOld, Qt::CaseInsensitive) == 0;
        if (Starts) {
            Result += sNew;
            // Skips the old name but not the dot, which the next pass copies. The new name goes
            // straight to the result and is not searched again.
            I += N;
        } else {
            Result += sText.at(I);
            ++I;
        }
    }
    return Result;
}

// ---- The panel ----------------------------------------------------------------------------------

namespace {
[[maybe_unused]] const bool QueryEditorRegistered =
    (RegisterClasses({TnpqJoinsEditor::StaticClass(), TnpqQueryEditor::StaticClass(), TnpqValuesGrid::StaticClass()}),
     true);

// Owner governs the control's lifetime, Parent where it is shown. The panel owns the controls made
// here even when they sit inside another panel.
template <class T>
T* NewChild(TComponent* Owner, TWinControl* Parent, const char* Name) {
    auto* Control = new T(Owner);
    Control->SetName(QString::fromLatin1(Name));
    Control->SetParent(Parent);
    return Control;
}

TMenuItem* NewItem(TPopupMenu* Menu, const char* Name, const QString& Caption) {
    auto* Item = new TMenuItem(Menu);
    Item->SetName(QString::fromLatin1(Name));
    Item->SetCaption(Caption);
    Menu->Items()->Add(Item);
    return Item;
}
}  // namespace

TARNEX_IMPLEMENT_CLASS(TnpqQueryEditor) {
    P.Boolean("ShowJoins", &TnpqQueryEditor::ShowJoins, &TnpqQueryEditor::SetShowJoins).Default(true);
    P.Enum("ValueEditorStatus", &TnpqQueryEditor::ValueEditorStatus, &TnpqQueryEditor::SetValueEditorStatus)
        .Default(npqDialogClose);
    P.Enum("AddTableStatus", &TnpqQueryEditor::AddTableStatus, &TnpqQueryEditor::SetAddTableStatus)
        .Default(npqDialogClose);
}

// Builds the controls from the outside in, connects the resize and step handlers, and finally
// writes the captions and clears the change flags. The table tree and its splitter start hidden
// until SetShowTables shows them together.
TnpqQueryEditor::TnpqQueryEditor(TComponent* AOwner) : TCustomPanel(AOwner) {
    SetBounds(0, 0, 625, 353);
    SetBevelOuter(bvNone);
    SetCaption(QString());
    Font()->SetName(QStringLiteral("MS Sans Serif"));
    Font()->SetSize(8);

    panTables = NewChild<TPanel>(this, this, "panTables");
    panTables->SetAlign(alLeft);
    panTables->SetWidth(184);
    panTables->SetBevelOuter(bvNone);
    panTables->SetCaption(QString());
    panTables->SetVisible(false);
    panDatabase = NewChild<TPanel>(this, panTables, "panDatabase");
    panDatabase->SetAlign(alTop);
    panDatabase->SetHeight(32);
    panDatabase->SetCaption(QString());
    labDatabase = NewChild<TLabel>(this, panDatabase, "labDatabase");
    labDatabase->SetBounds(8, 8, 50, 13);
    labDatabase->SetCaption(QStringLiteral("Banco de dados"));
    cmbDatabase = NewChild<TComboBox>(this, panDatabase, "cmbDatabase");
    cmbDatabase->SetBounds(64, 6, 113, 21);
    cmbDatabase->SetStyle(csDropDown);
    labDatabase->SetFocusControl(cmbDatabase);
    outTables = NewChild<TnpqTableTree>(this, panTables, "outTables");
    outTables->SetTop(32);
    outTables->SetAlign(alClient);
    outTables->OnMouseDown = MakeEvent(this, &TnpqQueryEditor::outTablesMouseDown);

    npqVertSplit = NewChild<TnpqVertSplit>(this, this, "npqVertSplit");
    npqVertSplit->SetAlign(alLeft);
    npqVertSplit->SetLeft(184);
    npqVertSplit->SetWidth(6);
    npqVertSplit->SetCursor(crHSplit);
    npqVertSplit->SetBevelWidth(2);
    npqVertSplit->SetVisible(false);

    panQuery = NewChild<TPanel>(this, this, "panQuery");
    panQuery->SetAlign(alClient);
    panQuery->SetBevelOuter(bvNone);
    panQuery->SetCaption(QString());
    // The splitter is created before panQuery, so its two sides can be set only at this point.
    npqVertSplit->SetLeftControl(panTables);
    npqVertSplit->SetRightControl(panQuery);

    tabSteps = NewChild<TTabSet>(this, panQuery, "tabSteps");
    tabSteps->SetAlign(alBottom);
    tabSteps->SetHeight(21);
    tabSteps->Font()->SetName(QStringLiteral("MS Sans Serif"));
    tabSteps->Font()->SetHeight(-11);
    tabSteps->Font()->SetColor(clWindowText);
    // A placeholder tab; RebuildSteps replaces it with the names of the definition's queries.
    tabSteps->Tabs()->Add(QStringLiteral("Step_1"));
    tabSteps->SetTabIndex(0);

    nbkQuery = NewChild<TNotebook>(this, panQuery, "nbkQuery");
    nbkQuery->SetAlign(alClient);
    TPage* Selection = nbkQuery->AddPage(QStringLiteral("Seleção"));
    TPage* Script = nbkQuery->AddPage(QStringLiteral("Script"));

    npqJoins = NewChild<TnpqJoinsEditor>(this, Selection, "npqJoins");
    npqJoins->SetAlign(alTop);
    npqJoins->SetHeight(177);
    npqJoins->HorzScrollBar()->SetRange(1000);
    npqJoins->VertScrollBar()->SetRange(1000);
    npqJoins->OnRenameTable = MakeEvent(this, &TnpqQueryEditor::npqJoinsRenameTable);
    npqJoins->OnDeleteTable = MakeEvent(this, &TnpqQueryEditor::npqJoinsDeleteTable);
    npqJoins->OnDblClickField = MakeEvent(this, &TnpqQueryEditor::npqJoinsDblClickField);

    npqHorzSplit = NewChild<TnpqHorzSplit>(this, Selection, "npqHorzSplit");
    npqHorzSplit->SetAlign(alTop);
    npqHorzSplit->SetTop(177);
    npqHorzSplit->SetHeight(6);
    npqHorzSplit->SetCursor(crVSplit);
    npqHorzSplit->SetBevelWidth(2);

    grdValues = NewChild<TnpqValuesGrid>(this, Selection, "grdValues");
    grdValues->SetTop(183);
    grdValues->SetAlign(alClient);
    // Column 0 for the captions plus 30 value columns. The row count is provisional: SetQueryType
    // at the end of the constructor runs WriteCaptions, which without a definition uses the query
    // layout and sets 54 rows.
    grdValues->SetColCount(31);
    grdValues->SetRowCount(55);
    grdValues->SetFixedCols(1);
    grdValues->SetFixedRows(1);
    grdValues->SetDefaultColWidth(100);
    grdValues->SetColWidths(0, 50);
    grdValues->SetDefaultRowHeight(npqUtil::ScaleToScreen(17));
    // Columns can be resized and dragged to another place. In-place editing is not among the
    // options, so cell texts change through code.
    grdValues->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goDrawFocusSelected,
                           goColSizing, goColMoving});
    npqHorzSplit->SetTopControl(npqJoins);
    npqHorzSplit->SetBottomControl(grdValues);

    popMenu = new TPopupMenu(grdValues);
    popMenu->SetName(QStringLiteral("popMenu"));
    popInsert = NewItem(popMenu, "popInsert", QStringLiteral("Inserir Coluna"));
    popDelete = NewItem(popMenu, "popDelete", QStringLiteral("Remover Coluna"));
    popEdit = NewItem(popMenu, "popEdit", QStringLiteral("Editar Propriedades"));
    popLine1 = NewItem(popMenu, "popLine1", QStringLiteral("-"));
    popHelp = NewItem(popMenu, "popHelp", QStringLiteral("Ajuda"));
    popEdit->OnClick = MakeEvent(this, &TnpqQueryEditor::popEditClick);
    popHelp->OnClick = MakeEvent(this, &TnpqQueryEditor::popHelpClick);
    popInsert->OnClick = MakeEvent(this, &TnpqQueryEditor::popInsertClick);
    popDelete->OnClick = MakeEvent(this, &TnpqQueryEditor::popDeleteClick);
    grdValues->OnDragOver = MakeEvent(this, &TnpqQueryEditor::grdValuesDragOver);
    grdValues->OnDragDrop = MakeEvent(this, &TnpqQueryEditor::grdValuesDragDrop);
    grdValues->OnKeyDown = MakeEvent(this, &TnpqQueryEditor::grdValuesKeyDown);
    grdValues->OnSelectCell = MakeEvent(this, &TnpqQueryEditor::grdValuesSelectCell);
    grdValues->OnDblClick = MakeEvent(this, &TnpqQueryEditor::grdValuesDlbClick);

    panScript = NewChild<TPanel>(this, Script, "panScript");
    panScript->SetAlign(alTop);
    panScript->SetHeight(32);
    panScript->SetCaption(QString());
    labScript = NewChild<TLabel>(this, panScript, "labScript");
    labScript->SetBounds(8, 1, 105, 28);
    labScript->SetCaption(QStringLiteral("Visão de Script"));
    labScript->Font()->SetName(QStringLiteral("Arial Narrow"));
    labScript->Font()->SetHeight(-24);
    labScript->Font()->SetColor(clNavy);
    labScript->Font()->SetStyle({fsBold});
    memScript = NewChild<TMemo>(this, Script, "memScript");
    memScript->SetAlign(alClient);
    memScript->Font()->SetName(QStringLiteral("Courier New"));
    memScript->Font()->SetHeight(-13);
    memScript->Font()->SetColor(clBlack);

    // Connected after the controls are placed, so the layout work above does not run these
    // handlers on a partly built panel.
    panQuery->OnResize = MakeEvent(this, &TnpqQueryEditor::panQueryResize);
    panDatabase->OnResize = MakeEvent(this, &TnpqQueryEditor::panDatabaseResize);
    tabSteps->OnChange = MakeEvent(this, &TnpqQueryEditor::tabStepsOnChange);
    nbkQuery->SetPageIndex(0);

    SetQueryType(npqSelect);
    SetIsChanged(false);
}

// The value editor is deleted first, while the grid and the definition it works with are still
// there. The handlers are then cleared because the child controls are destroyed after this body
// and must not call into a panel that is going away.
TnpqQueryEditor::~TnpqQueryEditor() {
    delete fValueEditor;
    fValueEditor = nullptr;
    panQuery->OnResize.Clear();
    panDatabase->OnResize.Clear();
    tabSteps->OnChange.Clear();
    npqJoins->OnRenameTable.Clear();
    npqJoins->OnDeleteTable.Clear();
    npqJoins->OnDblClickField.Clear();
    grdValues->OnDragOver.Clear();
    grdValues->OnDragDrop.Clear();
    grdValues->OnKeyDown.Clear();
    grdValues->OnSelectCell.Clear();
    grdValues->OnDblClick.Clear();
}

// ---- Binding and view ----

void TnpqQueryEditor::SetPowerQuery(TnpqPowerQuery* Value) {
    // The definition is not owned: the previous one is dropped without being freed. A null value
    // just detaches, since LoadQuery then returns at once and leaves the grid's texts standing.
    fPowerQuery = Value;
    LoadQuery();
}

TnpqQuery* TnpqQueryEditor::CurrentQuery() const {
    // Null means no definition, no queries or a query index out of range, so callers must test the
    // result before using it.
    if (fPowerQuery == nullptr || fPowerQuery->QueryCount() == 0) {
        return nullptr;
    }
    const Integer Index = fPowerQuery->QueryIndex();
    return Index >= 0 && Index < fPowerQuery->QueryCount() ? fPowerQuery->Queries(Index) : nullptr;
}

bool TnpqQueryEditor::ShowJoins() const {
    return npqJoins->Visible();
}

void TnpqQueryEditor::SetShowJoins(bool Value) {
    // The splitter belongs to the canvas and follows its visibility, or a bar with nothing above
    // it would remain.
    npqHorzSplit->SetVisible(Value);
    npqJoins->SetVisible(Value);
}

bool TnpqQueryEditor::ShowTables() const {
    return panTables->Visible();
}

void TnpqQueryEditor::SetShowTables(bool Value) {
    npqVertSplit->SetVisible(Value);
    panTables->SetVisible(Value);
}

TnpqSelectType TnpqQueryEditor::SelectType() const {
    TnpqQuery* Query = CurrentQuery();
    // There is no neutral select type to report without a query, so reader and setter both raise
    // instead.
    if (Query == nullptr) {
        throw EnpqError(QStringLiteral("Erro: O editor de consultas não tem uma definição atribuída"));
    }
    return Query->SelectType();
}

void TnpqQueryEditor::SetSelectType(TnpqSelectType Value) {
    TnpqQuery* Query = CurrentQuery();
    if (Query == nullptr) {
        throw EnpqError(QStringLiteral("Erro: O editor de consultas não tem uma definição atribuída"));
    }
    Query->SetSelectType(Value);
}

// ---- Change tracking ----

bool TnpqQueryEditor::IsChanged() {
    // A change seen on the canvas is copied into the panel's own flag and stays set until
    // SetIsChanged(false) clears the two together.
    if (!fIsChanged) {
        fIsChanged = npqJoins->IsChanged;
    }
    return fIsChanged;
}

void TnpqQueryEditor::SetIsChanged(bool Value) {
    fIsChanged = Value;
    // The canvas flag must be written as well; if it stayed True, the next IsChanged call would
    // report a change again. The event fires even when the value is the same as before.
    npqJoins->IsChanged = Value;
    if (OnSetChanged) {
        OnSetChanged(this);
    }
}

// ---- Tool windows ----

void TnpqQueryEditor::SetValueEditorStatus(TnpqDialogStatus Value) {
    switch (Value) {
        case npqDialogShow: {
            const TCursorGuard Busy(crHourGlass);
            // The window is made on the first show and reused after a hide, with its names loaded
            // on creation. A close drops the pointer, so the next show makes a new window.
            if (fValueEditor == nullptr) {
                fValueEditor = new TfrmnpqValueEditor(this);
                LoadValueEditorNames();
            }
            fValueEditor->Show();
            break;
        }
        case npqDialogHide:
            if (fValueEditor != nullptr) {
                fValueEditor->Hide();
            }
            break;
        case npqDialogClose:
            if (fValueEditor != nullptr) {
                TfrmnpqValueEditor* Form = fValueEditor;
                // Cleared before Close, so that code run by the closing already finds no current
                // editor. IsClosing stops a second Close when the window's own closing is what led
                // here. The form is not deleted at this point.
                fValueEditor = nullptr;
                if (!Form->IsClosing) {
                    Form->IsClosing = true;
                    Form->Close();
                }
            }
            break;
    }
    fValueEditorStatus = Value;
}

// Compares addresses without touching Form, so a window may pass itself while it is being
// destroyed. If window A goes after window B was made, fValueEditor is B, the test fails and B
// stays current.
void TnpqQueryEditor::ValueEditorClosed(const TfrmnpqValueEditor* Form) {
    // A window closed earlier may be freed after a new one was made.
    if (fValueEditor == Form) {
        fValueEditor = nullptr;
    }
}

TnpqDialogStatus TnpqQueryEditor::AddTableStatus() const {
    return npqJoins->AddTableStatus();
}

void TnpqQueryEditor::SetAddTableStatus(TnpqDialogStatus Value) {
    npqJoins->SetAddTableStatus(Value);
}

void TnpqQueryEditor::LoadValueEditorNames() {
    if (fValueEditor == nullptr) {
        return;
    }
    // The window's list is sorted.
    TStringList Names;
    // Column 0 holds captions; columns with a blank alias are unused and give no name.
    for (Integer C = 1; C < grdValues->ColCount(); ++C) {
        const QString Alias = grdValues->Cells(C, npqGridRow::Alias);
        if (!npqUtil::IsBlank(Alias)) {
            Names.Add(Alias);
        }
    }
    Names.Sort();
    TStrings* Items = fValueEditor->cmbNames->Items();
    Items->Assign(Names);
    // With the caption column selected, the first value column stands in for it.
    const Integer Current = grdValues->Col() >= 1 ? grdValues->Col() : 1;
    const Integer Found = Items->IndexOf(grdValues->Cells(Current, npqGridRow::Alias));
    // Selects the current column's alias, else the first name, else nothing. With the sorted names
    // Data and Total and the grid on the Total column, the index is 1.
    fValueEditor->cmbNames->SetItemIndex(Found >= 0 ? Found : (Items->Count() > 0 ? 0 : -1));
    fValueEditor->LoadTables();
    // Rows from Index downwards are bookkeeping and are not offered in the value editor. The row
    // is mapped because Index lies higher in the table layouts.
    if (grdValues->Row() < IndexUseTable(npqGridRow::Index)) {
        SelectInValueEditor(grdValues->Col(), grdValues->Row());
    }
}

// ---- Values grid ----

TnrwType TnpqQueryEditor::UseTable() const {
    // Without a definition the query layout applies, which is what the constructor relies on.
    return fPowerQuery != nullptr ? fPowerQuery->UseTable() : nrwQuery;
}

// Query layouts use the id as the row. Other layouts lack some rows, so later ids move up: 20
// becomes 18, 28 becomes 23 and 40 becomes 34. Two ids can then share a row, as 24 and 27 both
// give 22, so write only ids that the layout really has. Ids up to Field are the same row in both.
Integer TnpqQueryEditor::IndexUseTable(TnrwType Mode, Integer AIndex) {
    if (Mode == nrwQuery || AIndex <= npqGridRow::Field) {
        return AIndex;
    }
    if (AIndex <= 26) {
        return AIndex - 2;
    }
    if (AIndex <= 30) {
        return AIndex - 5;
    }
    return AIndex - 6;
}

Integer TnpqQueryEditor::IndexUseTable(Integer AIndex) const {
    return IndexUseTable(UseTable(), AIndex);
}

void TnpqQueryEditor::SetQueryType(TnpqQueryType Value) {
    // Captions are rewritten for selects, since they depend on the layout; the script type
    // switches to page 1 and the remaining types show the grid.
    if (Value == npqSelect) {
        WriteCaptions();
    }
    nbkQuery->SetPageIndex(Value == npqScript ? 1 : 0);
    fQueryType = Value;
}

void TnpqQueryEditor::WriteCaptions() {
    const bool Query = UseTable() == nrwQuery;
    const auto Put = [this](Integer Id, const QString& Text) {
        // The leading blank keeps the caption off the cell's left edge.
        grdValues->SetCells(0, IndexUseTable(Id), u' ' + Text);
    };
    Put(npqGridRow::Alias, QStringLiteral("Apelido"));
    Put(npqGridRow::Table, QStringLiteral("Tabela"));
    Put(npqGridRow::Field, QStringLiteral("Campo"));
    Put(npqGridRow::Type, QStringLiteral("Tipo"));
    if (Query) {
        ResizeGrid(grdValues->ColCount(), 54);
        Put(npqGridRow::Show, QStringLiteral("Mostrar"));
        Put(npqGridRow::Sort, QStringLiteral("Ordenar"));
    } else {
        ResizeGrid(grdValues->ColCount(), 47);
    }
    for (Integer I = 0; I < npqFilterPositionMax; ++I) {
        Put(npqGridRow::FilterShow + I, QStringLiteral("Filtro%1").arg(I + 1));
    }
    Put(npqGridRow::Index, QStringLiteral("Índice"));
    if (Query) {
        Put(npqGridRow::Caption, QStringLiteral("Legenda"));
        Put(npqGridRow::ShowOrd, QStringLiteral("Mostrar"));
        Put(npqGridRow::SortOrd, QStringLiteral("Ordenar"));
        Put(npqGridRow::AlignOrd, QStringLiteral("Alinhar"));
        Put(npqGridRow::Mask, QStringLiteral("Formatar"));
        Put(npqGridRow::Width, QStringLiteral("Largura"));
    } else {
        // In this layout the Width row holds the expression flag, "1" or "0", that
        // WriteCursorColumn stores there.
        Put(npqGridRow::Width, QStringLiteral("É Expressão"));
        // The caption row has no caption here; a query layout's text would be left behind.
        grdValues->SetCells(0, IndexUseTable(npqGridRow::Caption), QString());
    }
    Put(npqGridRow::Pos, QStringLiteral("Pos"));
    Put(npqGridRow::CtrlNames, QStringLiteral("Itens Nomes"));
    Put(npqGridRow::CtrlValues, QStringLiteral("Itens Valores"));
}

// The number of rows that may hold data, hidden ones included. Clearing and shifting columns must
// use it; with the visible count, hidden attributes would stay behind and end up with the wrong
// value.
Integer TnpqQueryEditor::CellRows() const {
    return std::max<Integer>(grdValues->RowCount(), GridMapRows);
}

// Changes the grid's size without losing the attributes kept below the visible rows. Going from 54
// to 47 rows, From is 47: the texts from row 47 down are saved, the counts are set and the texts
// are written back.
void TnpqQueryEditor::ResizeGrid(Integer ACols, Integer ARows) {
    // The grid drops the cells outside its counts: the map's rows that end up below the
    // visible ones keep their texts.
    const Integer From = std::min(ARows, grdValues->RowCount());
    const Integer To = std::max<Integer>(GridMapRows, grdValues->RowCount());
    // Columns past the new count are not saved, so their texts go with them.
    const Integer Keep = std::min(ACols, grdValues->ColCount());
    std::vector<QString> Hidden;
    Hidden.reserve(static_cast<std::size_t>(std::max<Integer>(0, Keep * (To - From))));
    for (Integer C = 0; C < Keep; ++C) {
        for (Integer R = From; R < To; ++R) {
            Hidden.push_back(grdValues->Cells(C, R));
        }
    }
    grdValues->SetColCount(ACols);
    grdValues->SetRowCount(ARows);
    // Hidden is a flat list, so this loop must walk columns and rows in exactly the order of the
    // saving loop.
    std::size_t I = 0;
    for (Integer C = 0; C < Keep; ++C) {
        for (Integer R = From; R < To; ++R) {
            grdValues->SetCells(C, R, Hidden[I++]);
        }
    }
}

// Clears from the given cell to the right and downwards, hidden rows included. Negative positions
// count as 0; passing column 1 spares the captions.
void TnpqQueryEditor::GridClearCells(Integer ACol, Integer ARow) {
    const Integer Rows = CellRows();
    for (Integer C = std::max<Integer>(ACol, 0); C < grdValues->ColCount(); ++C) {
        for (Integer R = std::max<Integer>(ARow, 0); R < Rows; ++R) {
            grdValues->SetCells(C, R, QString());
        }
    }
}

void TnpqQueryEditor::GridInsertCol(Integer ACol) {
    const Integer Count = grdValues->ColCount();
    // A position inside the fixed columns moves to the first value column, and one past the end
    // appends.
    ACol = std::clamp<Integer>(ACol, grdValues->FixedCols(), Count);
    ResizeGrid(Count + 1, grdValues->RowCount());
    const Integer Rows = CellRows();
    // Runs from the right so that a column is copied before it is overwritten. Inserting at 2 in a
    // grid of 4 columns makes 5: column 4 takes 3, column 3 takes 2, and column 2 is then blanked.
    for (Integer C = Count; C > ACol; --C) {
        for (Integer R = 0; R < Rows; ++R) {
            grdValues->SetCells(C, R, grdValues->Cells(C - 1, R));
        }
    }
    for (Integer R = 0; R < Rows; ++R) {
        grdValues->SetCells(ACol, R, QString());
    }
}

void TnpqQueryEditor::GridDeleteCol(Integer ACol) {
    const Integer Count = grdValues->ColCount();
    // Fixed columns and positions outside the grid are ignored.
    if (ACol < grdValues->FixedCols() || ACol >= Count) {
        return;
    }
    const Integer Rows = CellRows();
    for (Integer C = ACol; C < Count - 1; ++C) {
        for (Integer R = 0; R < Rows; ++R) {
            grdValues->SetCells(C, R, grdValues->Cells(C + 1, R));
        }
    }
    for (Integer R = 0; R < Rows; ++R) {
        grdValues->SetCells(Count - 1, R, QString());
    }
    // At least one value column stays beside the fixed ones. With 2 columns, one of them fixed,
    // the remaining value column is blanked and the count is kept.
    if (Count - 1 > grdValues->FixedCols()) {
        ResizeGrid(Count - 1, grdValues->RowCount());
    }
}

// Needs a definition: fPowerQuery is used without a test, which LoadQuery has already made.
void TnpqQueryEditor::RebuildSteps() {
    tabSteps->Show();
    tabSteps->Tabs()->Clear();
    const Integer Count = fPowerQuery->QueryCount();
    for (Integer I = 0; I < Count; ++I) {
        tabSteps->Tabs()->Add(fPowerQuery->Queries(I)->QueryName());
    }
    const TTabChangeEvent Handler = tabSteps->OnChange;
    // Selecting the current step from code must not be handled as a switch made by the user, so
    // the handler is taken off for this assignment.
    tabSteps->OnChange.Clear();
    tabSteps->SetTabIndex(fPowerQuery->QueryIndex());
    tabSteps->OnChange = Handler;
}

void TnpqQueryEditor::LoadQuery() {
    if (fPowerQuery == nullptr || UseTable() == nrwOnlyDLL) {
        return;
    }
    TnpqModel* Model = fPowerQuery->DataModel();
    npqJoins->SetDataModel(Model);
    // A cursor definition works directly on the data model and has no steps; otherwise the canvas
    // shows the current query and the steps list the definition's queries.
    if (UseTable() == nrwCursor) {
        npqJoins->SetSchema(Model);
        tabSteps->Hide();
        tabSteps->Tabs()->Clear();
    } else {
        // AutoJoin is off while the canvas takes its schema, so that loading does not bring in
        // joins of its own. The guard remembers the old setting before it is changed and restores
        // it at the end of this block, also when an exception passes through; a null model is
        // skipped.
        struct TAutoJoinGuard {
            TnpqModel* Model;
            bool Old;
            ~TAutoJoinGuard() {
                if (Model != nullptr) {
                    Model->AutoJoin = Old;
                }
            }
        } Guard{Model, Model != nullptr && Model->AutoJoin};
        if (Model != nullptr) {
            Model->AutoJoin = false;
        }
        npqJoins->SetSchema(CurrentQuery());
        RebuildSteps();
    }
    // Repeated with the same type so that the captions and the row count fit the new definition's
    // layout before its columns are written.
    SetQueryType(fQueryType);
    npqJoins->HorzScrollBar()->SetPosition(0);
    npqJoins->VertScrollBar()->SetPosition(0);
    // Starts at column 1 to keep the captions just written, and removes what the previous
    // definition left.
    GridClearCells(1, 0);
    if (UseTable() == nrwCursor) {
        LoadCursorColumns();
    } else {
        LoadQueryColumns();
    }
    // Comes last, so that filling the canvas and the grid does not count as an edit.
    SetIsChanged(false);
}

void TnpqQueryEditor::WriteFilterRows(Integer ACol, TnpqFilterValue* Value, TFieldType DataType) {
    for (Integer I = 0; I < Value->FilterCount(); ++I) {
        TnpqFilterItem* Item = Value->Filters(I);
        // Positions must lie from 1 to npqFilterPositionMax, because they select the row; an item
        // outside would land among other attributes.
        if (Item == nullptr || Item->IsDeleted || Item->Position() < 1 || Item->Position() > npqFilterPositionMax) {
            continue;
        }
        const QString Text = npqFilterText::FilterCellText(Item);
        // Each filter fills two rows, its text in FilterCell and the form shown to the user in
        // FilterShow. Position 3 goes to the third row of both groups.
        grdValues->SetCells(ACol, IndexUseTable(npqGridRow::FilterCell + Item->Position() - 1), Text);
        grdValues->SetCells(ACol, IndexUseTable(npqGridRow::FilterShow + Item->Position() - 1),
                            npqFilterText::ShowFilter(Text, DataType));
    }
}

void TnpqQueryEditor::WriteQueryColumn(Integer Col, TnpqQueryValue* V, Integer Index) {
    // Ids are used as rows without mapping, which is right here because LoadQueryColumns runs for
    // the query layout.
    const auto Put = [&](Integer Id, const QString& Text) { grdValues->SetCells(Col, Id, Text); };
    Put(npqGridRow::Alias, V->ValueAlias());
    Put(npqGridRow::Table, V->TableAlias());
    Put(npqGridRow::Field, V->Expression());
    Put(npqGridRow::Index, QString::number(Index));
    Put(npqGridRow::Pos, QString::number(V->Position()));
    Put(npqGridRow::Caption, V->GetCaption());
    Put(npqGridRow::Show, npqUtil::GetShowCaption(V->Show()));
    Put(npqGridRow::Sort, npqUtil::GetSortCaption(V->Sort(), false));
    // The enum numbers are kept beside the readable Show and Sort texts above, so the exact value
    // does not depend on a caption.
    Put(npqGridRow::ShowOrd, QString::number(static_cast<int>(V->Show())));
    Put(npqGridRow::SortOrd, QString::number(static_cast<int>(V->Sort())));
    Put(npqGridRow::AlignOrd, QString::number(static_cast<int>(V->Alignment())));
    Put(npqGridRow::Type, QString::number(static_cast<int>(V->DataType())));
    Put(npqGridRow::Mask, V->Mask());
    Put(npqGridRow::Width, QString::number(V->Width()));
    Put(npqGridRow::CtrlNames, V->CtrlNames());
    Put(npqGridRow::CtrlValues, V->CtrlValues());
}

void TnpqQueryEditor::WriteCursorColumn(Integer Col, TnpqFilterValue* V, Integer Index) {
    // Unlike WriteQueryColumn, this maps the ids, because the cursor layout has fewer rows.
    const auto Put = [&](Integer Id, const QString& Text) { grdValues->SetCells(Col, IndexUseTable(Id), Text); };
    const bool Expr = V->IsExpression();
    Put(npqGridRow::Alias, V->Header());
    Put(npqGridRow::Table, V->VTableAlias());
    Put(npqGridRow::Index, QString::number(Index));
    Put(npqGridRow::Pos, QString::number(V->Position()));
    Put(npqGridRow::Type, QString::number(static_cast<int>(V->DataType())));
    Put(npqGridRow::Caption, V->Caption());
    // An expression is shown as its text and a plain field by its alias; the flag in the Width row
    // tells the two apart.
    Put(npqGridRow::Field, Expr ? V->Expression() : V->VFieldAlias());
    Put(npqGridRow::Width, Expr ? QStringLiteral("1") : QStringLiteral("0"));
}

void TnpqQueryEditor::LoadQueryColumns() {
    TnpqQuery* Query = CurrentQuery();
    if (Query == nullptr) {
        return;
    }
    TStringList List;
    Query->ListValues(&List, true, false);
    // Two more than the values: the caption column and one free column at the end. The initial 31
    // columns hold 29 values without growing; 40 values need 42.
    if (grdValues->ColCount() < List.Count() + 2) {
        ResizeGrid(List.Count() + 2, grdValues->RowCount());
    }
    TnpqPowerFilter* Filter = Query->Filter();
    for (Integer I = 0; I < List.Count(); ++I) {
        const Integer Col = I + 1;
        const Integer Index = Query->GetValueAliasIndex(List.Strings(I));
        // A name that cannot be resolved leaves its column blank, because Col follows the list
        // position and not a count of the columns written.
        if (Index < 0) {
            continue;
        }
        TnpqQueryValue* V = Query->Values(Index);
        WriteQueryColumn(Col, V, Index);
        npqJoins->UpdateFieldStatus(V->TableAlias(), V->Expression(), true);
        if (Filter == nullptr) {
            continue;
        }
        // A value without a filter is normal, so error messages are off during the lookup. The
        // previous setting is restored on both paths, and an exception then goes on to the caller.
        const bool Old = Filter->ShowError;
        Filter->ShowError = false;
        TnpqFilterValue* FV = nullptr;
        try {
            FV = Filter->ValuesByAlias(QString(), V->ValueAlias());
        } catch (...) {
            Filter->ShowError = Old;
            throw;
        }
        Filter->ShowError = Old;
        if (FV != nullptr) {
            WriteFilterRows(Col, FV, V->DataType());
        }
    }
}

void TnpqQueryEditor::LoadCursorColumns() {
    TnpqPowerFilter* Filter = fPowerQuery->filter();
    if (Filter == nullptr) {
        return;
    }
    TStringList List;
    Filter->ListValues(&List);
    if (grdValues->ColCount() < List.Count() + 2) {
        ResizeGrid(List.Count() + 2, grdValues->RowCount());
    }
    for (Integer I = 0; I < List.Count(); ++I) {
        const Integer Col = I + 1;
        auto* V = dynamic_cast<TnpqFilterValue*>(List.Objects(I));
        Integer Index = -1;
        // The list entry may carry the value itself, and its index is then found by identity. A
        // null V skips the loop and leaves Index at -1.
        for (Integer J = 0; V != nullptr && J < Filter->ValueCount(); ++J) {
            if (Filter->Values(J) == V) {
                Index = J;
            }
        }
        // Falls back to the entry's text, split into a table and a field part; an entry that still
        // does not match leaves its column blank.
        if (Index < 0) {
            const QString Entry = List.Strings(I);
            Index = Filter->GetValueAliasIndex(npqUtil::GetTablePart(Entry), npqUtil::GetFieldPart(Entry));
            if (Index < 0) {
                continue;
            }
            V = Filter->Values(Index);
        }
        WriteCursorColumn(Col, V, Index);
        // Reads back the Field cell just written, so expressions and plain fields are handled
        // alike. The row needs no mapping, since ids up to Field are equal in both layouts.
        npqJoins->UpdateFieldStatus(V->VTableAlias(), grdValues->Cells(Col, npqGridRow::Field), true);
        WriteFilterRows(Col, V, V->DataType());
    }
}

// ---- Forwarded to the canvas ----

bool TnpqQueryEditor::RemoveJoin() {
    return npqJoins->RemoveJoin();
}

bool TnpqQueryEditor::RemoveTable() {
    return npqJoins->RemoveTable();
}

void TnpqQueryEditor::ShowJoinsEditor(bool bShowMessage) {
    npqJoins->ShowJoinsEditor(bShowMessage);
}

void TnpqQueryEditor::ShowRenameEditor() {
    npqJoins->ShowRenameEditor();
}

// ---- Table tree ----

void TnpqQueryEditor::LoadTables() {
    TnpqQuery* Query = CurrentQuery();
    if (fPowerQuery == nullptr || Query == nullptr) {
        return;
    }
    outTables->Clear();
    TStringList Tables;
    Query->ListTables(&Tables, false, false);
    for (Integer I = 0; I < Tables.Count(); ++I) {
        // AddLevel2 is given no parent, so a table has to be added immediately before its own
        // fields.
        outTables->AddLevel1(Tables.Strings(I));
        TStringList Fields;
        Query->ListFields(Tables.Strings(I), &Fields, false);
        for (Integer J = 0; J < Fields.Count(); ++J) {
            outTables->AddLevel2(Fields.Strings(J));
        }
    }
    outTables->FullExpand();
}

// ---- Handlers ----

void TnpqQueryEditor::panQueryResize(TObject*) {
    // During loading and destruction the child controls may not be in a usable state, so the
    // resize is left alone.
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) {
        return;
    }
    // The canvas takes half the height, with halves rounded up: a panel 353 high gives 177.
    npqJoins->SetHeight(static_cast<Integer>(std::lround(panQuery->Height() / 2.0)));
}

void TnpqQueryEditor::panDatabaseResize(TObject*) {
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) {
        return;
    }
    // Leaves 8 pixels free on the right; a panel 184 wide with the box at 64 gives it 112.
    cmbDatabase->SetWidth(panDatabase->Width() - cmbDatabase->Left() - 8);
}

void TnpqQueryEditor::outTablesMouseDown(TObject*, TMouseButton, TShiftState, Integer, Integer) {
    rtl::BeginDrag(outTables);
}

void TnpqQueryEditor::outTablesDragOver(TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
    // Accepts just drags that began in this panel's table tree.
    Accept = Source == outTables;
}

void TnpqQueryEditor::memScriptDragOver(TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
    Accept = Source == outTables;
}

void TnpqQueryEditor::memScriptDragDrop(TObject*, TObject*, Integer, Integer) {}

void TnpqQueryEditor::npqJoinsDeleteTable(TObject* Sender) {
    auto* Form = dynamic_cast<TControl*>(Sender);
    if (Form == nullptr) {
        return;
    }
    const TCursorGuard Busy(crHourGlass);
    // The table's window carries its alias as its caption, and that text is what links it to the
    // grid's columns.
    const QString Alias = Form->Caption();
    // Runs from the right because GridDeleteCol moves later columns one place left; counting
    // upwards would skip the column that moves into the gap. Columns with another or a blank table
    // stay.
    for (Integer C = grdValues->ColCount() - 1; C >= 1; --C) {
        if (grdValues->Cells(C, npqGridRow::Table).compare(Alias, Qt::CaseInsensitive) == 0) {
            GridDeleteCol(C);
        }
    }
    // Refills the grid to 30 columns, so that blank ones remain for new fields after many were
    // removed.
    if (grdValues->ColCount() < 30) {
        ResizeGrid(30, grdValues->RowCount());
    }
    LoadValueEditorNames();
}

void TnpqQueryEditor::npqJoinsRenameTable(TObject*, const QString& sTableAlias, const QString& sTableRename) {
    const TCursorGuard Busy(crHourGlass);
    for (Integer C = grdValues->ColCount() - 1; C >= 1; --C) {
        const QString Field = grdValues->Cells(C, npqGridRow::Field);
        if (npqUtil::IsBlank(Field)) {
            continue;
        }
        const QString Table = grdValues->Cells(C, npqGridRow::Table);
        // A blank table marks an expression, whose qualifiers sit inside its text: with A renamed
        // to B, "A.QTD*A.PRECO" becomes "B.QTD*B.PRECO". Other columns name their table in its own
        // row, and just that cell changes.
        if (npqUtil::IsBlank(Table)) {
            grdValues->SetCells(C, npqGridRow::Field, npqQueryEditor::RenameQualifier(Field, sTableAlias, sTableRename));
        } else if (Table.compare(sTableAlias, Qt::CaseInsensitive) == 0) {
            grdValues->SetCells(C, npqGridRow::Table, sTableRename);
        }
    }
    // The value editor shows tables as well as names, so it is reloaded after the rename.
    LoadValueEditorNames();
}

void TnpqQueryEditor::npqJoinsDblClickField(TObject* Sender) {
    // Point 0,0 is the caption column: the field goes to the first free column.
    grdValuesDragDrop(grdValues, Sender, 0, 0);
}

void TnpqQueryEditor::popEditClick(TObject*) {
    SetValueEditorStatus(npqDialogShow);
}

void TnpqQueryEditor::popHelpClick(TObject*) {
    // Help comes from the data model, so without one the command does nothing.
    if (fPowerQuery != nullptr && fPowerQuery->DataModel() != nullptr) {
        fPowerQuery->DataModel()->ShowHelp(npqHelpQuery, 34);
    }
}
