#pragma once
// TfrmnpqQueryDialog: the "Zozur Ezuzi" editor window of a query definition. The builder on the
// first page, the generated (and editable) SQL of each select query on the second, their results
// in a grid on the third; a TnpqMenu of kind xisQuery whose page and run commands become page
// switches. The caller sets the builder up and shows the window modally; closing hides it.
//
//   auto* Form = new TfrmnpqQueryDialog(Owner);
//   Form->npqQueryEditor->FileName = sFile;
//   Form->npqQueryEditor->SaveMethod = Method;
//   Form->npqQueryEditor->SetSourceQuery(&Definition);
//   Form->npqQueryEditor->SetPowerQuery(&Copy);
//   Form->npqQueryEditorUpdateCaption(nullptr);
//   Form->srcQuery->SetDataSet(Definition.DataQuery());
//   Form->ShowModal();
//
// Leaving the first page stores the grid and builds the SQL (a refusal keeps the page). The SQL
// typed on the second page runs as the statement of its query on the third.
#include <QString>

#include "platform/widgets/Forms.h"

class TDBGrid;
class TDataSource;
class TNotebook;
class TPageControl;
class TPanel;
class TSynEdit;
class TSynSQLSyn;
class TTabSet;
class TTabSheet;
class TnpqMenu;
class TnpqQueryEditor;

class TfrmnpqQueryDialog : public TForm {
    TARNEX_CLASS(TfrmnpqQueryDialog, TForm)
public:
    explicit TfrmnpqQueryDialog(TComponent* AOwner = nullptr);
    ~TfrmnpqQueryDialog() override;

    static inline const QString Title = QStringLiteral("Zozur Ezuzi");

    TDataSource* srcQuery = nullptr;
    TPageControl* tabMain = nullptr;
    TTabSheet* TabQuery = nullptr;
    TTabSheet* TabSQL = nullptr;
    TTabSheet* TabPreview = nullptr;
    TnpqQueryEditor* npqQueryEditor = nullptr;
    TPanel* Panel1 = nullptr;
    TNotebook* nbkPreview = nullptr;
    TTabSet* TabSetSQL = nullptr;
    TTabSet* TabSetGrid = nullptr;
    TSynEdit* SynEditSQL = nullptr;
    // The platform's data grid: the framework's needs field definitions the query datasets'
    // fields do not carry.
    TDBGrid* nDBGrid1 = nullptr;
    TSynSQLSyn* SynSQLSyn = nullptr;
    TnpqMenu* npqMenu = nullptr;

    // Shows page Index as a change of page does: the page left may refuse.
    void ShowPage(Integer Index);

    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormResize(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void npqQueryEditorUpdateCaption(TObject* Sender);
    void npqMenuFile(TObject* Sender);
    void npqMenuExecuteClick(TObject* Sender);
    void npqViewQueryClick(TObject* Sender);
    void npqViewCodeClick(TObject* Sender);
    void npqViewPreviewClick(TObject* Sender);
    // Leaving page FromPage; False keeps it.
    bool tabMainChanging(Integer FromPage);
    void tabMainChange(TObject* Sender);
    void TabSetSQLChange(TObject* Sender, Integer NewTab, bool& AllowChange);
    void TabSetGridChange(TObject* Sender, Integer NewTab, bool& AllowChange);
    void memSQLKeyUp(TObject* Sender, Word& Key, TShiftState Shift);

private:
    // The tabs of Tabs: one per select query, carrying what Item gives; tab 0 selected.
    template <class F>
    void RebuildTabs(TTabSet* Tabs, F&& Item);
    // The SQL editor's text into the selected SQL tab's query.
    void StoreSQLTab();
    void RunPreview();

    // The page shown before the current change.
    Integer FPage = 0;
};
