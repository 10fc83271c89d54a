#pragma once
// TnpqMenu: the main menu and tool bar the definition editors share (the query window, the
// filter wizard, the report window). Built in code; the owner window binds its query builder and
// code editors, hooks the events it handles and calls SetToolbarMode on every page change.
//
//   auto* Menu = new TnpqMenu(Form);
//   Menu->SetQueryEditor(Form->npqQueryEditor);
//   Menu->CodeEditor = Form->SynEditSQL;
//   Menu->SetToolbarMode(npqToolbarQuery);
//   Menu->OnExecute = MakeEvent(Form, &TMyForm::Run);
//
// Commands on the builder and its definition run here and need a bound builder; page, run and
// layout commands go out through the events (the layout ones with the clicked item, button or box
// as Sender, the command in its Tag; the others with the menu). Errors of the called operations
// reach the caller.
#include <QString>

#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/widgets/Menus.h"
#include "viewer/npqTypes.h"

class TBevel;
class TComboBox;
class TLabel;
class TNotebook;
class TPanel;
class TSpeedButton;
class TSynEdit;
class TnpqPowerQuery;
class TnpqQueryEditor;

// Which editor owns the menu.
TARNEX_ENUM(TXisType, xisQuery, xisReport, xisFilter)
// The tool bar page shown (its index is the mode's ordinal).
TARNEX_ENUM(TnpqToolbarMode, npqToolbarQuery, npqToolbarLayout, npqToolbarCode, npqToolbarPreview)

// What the menu asks of the window that owns it; the report window and the filter wizard
// implement it, a window without it counts as a query window whose definition is in query mode.
class InpqMenuOwner {
public:
    virtual ~InpqMenuOwner() = default;
    // The builder whose definition's data mode the mode rules read (nullptr: none).
    virtual TnpqQueryEditor* MenuQueryEditor() const = 0;
    // A report window: the data-mode chooser and the compile command act on it.
    virtual bool IsReportWindow() const { return false; }
    // The pages follow the report's data mode again.
    virtual void RefreshUseTable(bool ACanDelete) { (void)ACanDelete; }
    // The compile action of the window's code frame.
    virtual void CompileCode() {}
};

class TnpqMenu : public TMainMenu {
    TARNEX_CLASS(TnpqMenu, TMainMenu)
public:
    explicit TnpqMenu(TComponent* AOwner = nullptr);
    ~TnpqMenu() override;

    // The stored definition; without one, the bound builder's (stored first).
    TnpqPowerQuery* PowerQuery();
    void SetPowerQuery(TnpqPowerQuery* Value) { fPowerQuery = Value; }
    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool Value);
    TXisType IsReport = xisQuery;
    TnpqToolbarMode ToolbarMode() const { return fToolbarMode; }
    void SetToolbarMode(TnpqToolbarMode Value);
    // What the Edit commands act on in Code mode.
    TSynEdit* CodeEditor = nullptr;
    TnpqQueryEditor* QueryEditor() const { return fQueryEditor; }
    void SetQueryEditor(TnpqQueryEditor* Value);
    // The editor "Regerar SQL" fills.
    TSynEdit* fSqlEditor = nullptr;

    TNotifyEvent OnFileNew;
    TNotifyEvent OnFileOpen;
    TNotifyEvent OnFileSave;
    TNotifyEvent OnExecute;
    TNotifyEvent OnViewQuery;
    TNotifyEvent OnViewCode;
    TNotifyEvent OnViewReport;
    TNotifyEvent OnEditLayout;
    TNotifyEvent OnViewLayout;
    TNotifyEvent OnInsertLayout;
    TNotifyEvent OnRefreshLayout;

    // ---- Menus ----
    TMenuItem* mnuFile = nullptr;
    TMenuItem* mnuFileNew = nullptr;
    TMenuItem* mnuFileOpen = nullptr;
    TMenuItem* mnuFileSave = nullptr;
    TMenuItem* mnuFileSaveAs = nullptr;
    TMenuItem* mnuFileExport = nullptr;
    TMenuItem* mnuFileLine1 = nullptr;
    TMenuItem* mnuUseTable = nullptr;
    TMenuItem* mnuRecompiler = nullptr;
    TMenuItem* mnuFileSetup = nullptr;
    TMenuItem* mnuFilePreview = nullptr;
    TMenuItem* mnuFilePrint = nullptr;
    TMenuItem* mnuFileLine2 = nullptr;
    TMenuItem* mnuFileClose = nullptr;

    TMenuItem* mnuEdit = nullptr;
    TMenuItem* mnuEditCut = nullptr;
    TMenuItem* mnuEditCopy = nullptr;
    TMenuItem* mnuEditPaste = nullptr;
    TMenuItem* mnuEditLine1 = nullptr;
    TMenuItem* mnuEditDelete = nullptr;
    TMenuItem* mnuEditSelect = nullptr;
    TMenuItem* mnuEditLine2 = nullptr;
    TMenuItem* mnuEditClear = nullptr;
    TMenuItem* mnuEditLine3 = nullptr;
    TMenuItem* mnuEditRenameTable = nullptr;
    TMenuItem* mnuEditRemoveTable = nullptr;
    TMenuItem* mnuEditRemoveJoin = nullptr;
    TMenuItem* mnuEditRemoveValue = nullptr;

    TMenuItem* mnuView = nullptr;
    TMenuItem* mnuViewQuery = nullptr;
    TMenuItem* mnuViewLayout = nullptr;
    TMenuItem* mnuViewSQL = nullptr;
    TMenuItem* mnuViewPreview = nullptr;
    TMenuItem* mnuViewLine1 = nullptr;
    TMenuItem* mnuViewFirst = nullptr;
    TMenuItem* mnuViewNext = nullptr;
    TMenuItem* mnuViewPrevious = nullptr;
    TMenuItem* mnuViewLast = nullptr;
    TMenuItem* mnuViewLine2 = nullptr;
    TMenuItem* mnuViewZoomPlus = nullptr;
    TMenuItem* mnuViewZoomMinus = nullptr;
    TMenuItem* mnuViewLine3 = nullptr;
    TMenuItem* mnuViewPageDesigner = nullptr;
    TMenuItem* mnuViewJoinEditor = nullptr;
    TMenuItem* mnuViewValueEditor = nullptr;
    TMenuItem* mnuViewConfigParam = nullptr;
    TMenuItem* mnuViewConfigOrderBy = nullptr;
    TMenuItem* mnuViewDataModel = nullptr;
    TMenuItem* mnuViewLine4 = nullptr;
    TMenuItem* mnuViewTableJoins = nullptr;

    TMenuItem* mnuInsert = nullptr;
    TMenuItem* mnuInsertTable = nullptr;
    TMenuItem* mnuInsertValue = nullptr;
    TMenuItem* mnuInsertField = nullptr;
    TMenuItem* mnuInsertWizard = nullptr;
    TMenuItem* mnuInsertLine1 = nullptr;
    TMenuItem* mnuInsertLabel = nullptr;
    TMenuItem* mnuInsertMemo = nullptr;
    TMenuItem* mnuInsertRectangle = nullptr;
    TMenuItem* mnuInsertCircle = nullptr;
    TMenuItem* mnuInsertHorzLine = nullptr;
    TMenuItem* mnuInsertVertLine = nullptr;
    TMenuItem* mnuInsertImage = nullptr;
    TMenuItem* mnuInsertLine2 = nullptr;
    TMenuItem* mnuInsertDate = nullptr;
    TMenuItem* mnuInsertTime = nullptr;
    TMenuItem* mnuInsertPageNo = nullptr;
    TMenuItem* mnuInsertPageCount = nullptr;

    TMenuItem* mnuHelp = nullptr;
    TMenuItem* mnuHelpContents = nullptr;

    // ---- Tool bar ----
    TPanel* panToolbar = nullptr;
    TBevel* Bevel1 = nullptr;
    TBevel* Bevel3 = nullptr;
    TSpeedButton* cmdNew = nullptr;
    TSpeedButton* cmdOpen = nullptr;
    TSpeedButton* cmdSave = nullptr;
    TBevel* Bevel2 = nullptr;
    TSpeedButton* cmdSetup = nullptr;
    TSpeedButton* cmdExecute = nullptr;
    TBevel* Bevel4 = nullptr;
    TNotebook* nbkToolbar = nullptr;
    TSpeedButton* cmdHelp = nullptr;
    // Query page.
    TSpeedButton* btnDataModel = nullptr;
    TBevel* Bevel20 = nullptr;
    TSpeedButton* btnUnionsAdd = nullptr;
    TSpeedButton* btnUnionsDel = nullptr;
    TBevel* Bevel21 = nullptr;
    TSpeedButton* cmdAddTable = nullptr;
    TSpeedButton* cmdRemoveTable = nullptr;
    TSpeedButton* cmdRenameTable = nullptr;
    TBevel* Bevel12 = nullptr;
    TSpeedButton* cmdEditJoin = nullptr;
    TSpeedButton* cmdRemoveJoin = nullptr;
    TBevel* Bevel8 = nullptr;
    TSpeedButton* cmdEditValue = nullptr;
    TSpeedButton* cmdAddValue = nullptr;
    TSpeedButton* cmdRemoveValue = nullptr;
    // Layout page.
    TSpeedButton* cmdCutLayout = nullptr;
    TSpeedButton* cmdCopyLayout = nullptr;
    TSpeedButton* cmdPasteLayout = nullptr;
    TBevel* Bevel5 = nullptr;
    TSpeedButton* cmdPageDesigner = nullptr;
    TSpeedButton* cmdAlignCtrls = nullptr;
    TComboBox* cmbFontName = nullptr;
    TComboBox* cmbFontSize = nullptr;
    TBevel* Bevel6 = nullptr;
    TSpeedButton* cmdBold = nullptr;
    TSpeedButton* cmdItalics = nullptr;
    TSpeedButton* cmdUnderline = nullptr;
    TBevel* Bevel7 = nullptr;
    TSpeedButton* cmdLeft = nullptr;
    TSpeedButton* cmdCenter = nullptr;
    TSpeedButton* cmdRight = nullptr;
    // Code page.
    TSpeedButton* cmdCutSQL = nullptr;
    TSpeedButton* cmdCopySQL = nullptr;
    TSpeedButton* cmdPasteSQL = nullptr;
    TBevel* Bevel10 = nullptr;
    TSpeedButton* cmdRefreshCode = nullptr;
    // Preview page.
    TSpeedButton* cmdPrint = nullptr;
    TSpeedButton* cmdPreview = nullptr;
    TSpeedButton* cmdRecords = nullptr;
    TBevel* Bevel9 = nullptr;
    TSpeedButton* cmdFirst = nullptr;
    TSpeedButton* cmdPrev = nullptr;
    TLabel* labPage = nullptr;
    TSpeedButton* cmdNext = nullptr;
    TSpeedButton* cmdLast = nullptr;
    TComboBox* cmbZoom = nullptr;

    // ---- Commands ----
    void FileNewClick(TObject* Sender);
    void FileOpenClick(TObject* Sender);
    void FileSaveClick(TObject* Sender);
    void FileSaveAsClick(TObject* Sender);
    void FileExportClick(TObject* Sender);
    void UseTableClick(TObject* Sender);
    void RecompilerClick(TObject* Sender);
    void FileSetupClick(TObject* Sender);
    void FilePreviewClick(TObject* Sender);
    void FilePrintClick(TObject* Sender);
    void FileCloseClick(TObject* Sender);
    void EditClearClick(TObject* Sender);
    void RenameTableClick(TObject* Sender);
    void RemoveTableClick(TObject* Sender);
    void RemoveJoinClick(TObject* Sender);
    void RemoveValueClick(TObject* Sender);
    void ViewQueryClick(TObject* Sender);
    void ViewSQLClick(TObject* Sender);
    void ViewLayoutClick(TObject* Sender);
    void JoinEditorClick(TObject* Sender);
    void ValueEditorClick(TObject* Sender);
    void ConfigParamClick(TObject* Sender);
    void ConfigOrderByClick(TObject* Sender);
    void DataModelClick(TObject* Sender);
    void TableJoinsClick(TObject* Sender);
    void InsertTableClick(TObject* Sender);
    void InsertValueClick(TObject* Sender);
    void InsertLayoutClick(TObject* Sender);
    void EditLayoutClick(TObject* Sender);
    void HelpClick(TObject* Sender);
    void ExecuteClick(TObject* Sender);
    void UnionsAddClick(TObject* Sender);
    void UnionsDelClick(TObject* Sender);
    void CodeCutClick(TObject* Sender);
    void CodeCopyClick(TObject* Sender);
    void CodePasteClick(TObject* Sender);
    void CodeDeleteClick(TObject* Sender);
    void CodeSelectAllClick(TObject* Sender);
    void RefreshCodeClick(TObject* Sender);

private:
    void BuildMenus();
    void BuildToolbar();
    // The owner's interface; nullptr for a plain window.
    InpqMenuOwner* MenuOwner() const;
    // The data mode the rules read.
    TnrwType OwnerUseTable() const;
    // The five Edit items' handlers for the mode.
    void AssignEditHandlers(TnpqToolbarMode Mode);
    void FillFontNames();
    // Fires Event with the menu as Sender.
    void Fire(const TNotifyEvent& Event);

    TnpqPowerQuery* fPowerQuery = nullptr;
    TnpqQueryEditor* fQueryEditor = nullptr;
    bool fEnabled = true;
    TnpqToolbarMode fToolbarMode = npqToolbarQuery;
};
