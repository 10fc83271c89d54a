#pragma once
// TnpfDialog: edits a filter (PowerFilter, a data model's filter) in the "Assistente de Filtro"
// window (TfrmnpfDialog): the query builder in cursor mode on the first page, the built filter
// text on the second. The window and its two definitions exist only while Execute runs.
//
//   TnpfDialog Dialog(Form);
//   Dialog.SetPowerFilter(Model->Filter());   // not owned; emptied when the filter goes
//   if (Dialog.Execute(QString()) && Dialog.IsChanged()) ...   // edited in place
//
// Both definitions reach their filter through the data model, so the edit is made on PowerFilter
// itself; a file given to Execute is read into it first.
#include <QString>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/widgets/Forms.h"
#include "queryeditor/npqMenu.h"
#include "viewer/npqTypes.h"

class TPageControl;
class TSynEdit;
class TSynSQLSyn;
class TTabSheet;
class TnpqPowerFilter;
class TnpqQueryEditor;

class TfrmnpfDialog : public TForm, public InpqMenuOwner {
    TARNEX_CLASS(TfrmnpfDialog, TForm)
public:
    explicit TfrmnpfDialog(TComponent* AOwner = nullptr);
    ~TfrmnpfDialog() override;

    static inline const QString Title = QStringLiteral("Assistente de Filtro");

    TPageControl* tabMain = nullptr;
    TTabSheet* tabQuery = nullptr;
    TTabSheet* tabFilter = nullptr;
    TSynEdit* memSQL = nullptr;
    TnpqQueryEditor* npqQueryEditor = nullptr;
    TSynSQLSyn* SynSQLSyn = nullptr;
    TnpqMenu* mnuMain = nullptr;
    // The first activation after showing has run.
    bool ShowDone = false;
    TnpqShowMethod ShowMethod = npqShowQuery;

    // Shows page Index as a change of page does: the Query page may refuse to be left.
    void ShowPage(Integer Index);

    void FormShow(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormResize(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void npqQueryEditorUpdateCaption(TObject* Sender);
    void mnuExecuteClick(TObject* Sender);
    void mnuFileNew(TObject* Sender);
    void mnuFileOpen(TObject* Sender);
    void mnuFileSave(TObject* Sender);
    void npqViewQueryClick(TObject* Sender);
    void npqViewCodeClick(TObject* Sender);
    // Leaving page FromPage; False keeps it. Leaving the Query page stores the grid and builds
    // the filter, whose text memSQL then shows.
    bool tabMainChanging(Integer FromPage);
    void tabMainChange(TObject* Sender);

    // ---- InpqMenuOwner ----
    TnpqQueryEditor* MenuQueryEditor() const override { return npqQueryEditor; }
    void RefreshUseTable(bool ACanDelete) override { (void)ACanDelete; }

private:
    // The page shown before the current change.
    Integer FPage = 0;
};

class TnpfDialog : public TComponent, public InpqSaveMethodOwner {
    TARNEX_CLASS(TnpfDialog, TComponent)
public:
    explicit TnpfDialog(TComponent* AOwner = nullptr);
    ~TnpfDialog() override;

    // The filter to edit. Assigning asks for its free notification: the reference empties when
    // the filter goes, whoever owns it.
    TnpqPowerFilter* PowerFilter() const { return fPowerFilter; }
    void SetPowerFilter(TnpqPowerFilter* Value);
    // True after every shown window (hosts store their filter on it).
    bool IsChanged() const { return fIsChanged; }
    void SetIsChanged(bool Value) { fIsChanged = Value; }
    // The filter file last edited.
    QString FileName;
    TnpqSaveMethod SaveMethod = npqSaveFile;
    TnpqSaveMethod EditorSaveMethod() const override { return SaveMethod; }
    TNotifyEvent OnBeforeExecute;
    TNotifyEvent OnAfterExecute;

    // Raises EnpqError, before anything happens, for a non-blank sFileName that names no file
    // ("Erro: O arquivo %s não existe"), no PowerFilter ("Erro: A propriedade de PowerFilter de
    // %s não foi nomeada") or a filter without a data model ("Erro: O filtro de %s não tem modelo
    // de dados"). Then OnBeforeExecute; a file given is read into PowerFilter, and one that is not
    // a filter (its error shown) answers False with nothing else changed. Otherwise the window is
    // shown modally; FileName becomes the builder's, IsChanged True, OnAfterExecute; True. The
    // window and the definitions are freed however it ends.
    bool Execute(const QString& sFileName);
    // The window while Execute shows it, else nullptr.
    TfrmnpfDialog* Form() const { return fForm; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TnpqPowerFilter* fPowerFilter = nullptr;
    bool fIsChanged = false;
    TfrmnpfDialog* fForm = nullptr;
};
