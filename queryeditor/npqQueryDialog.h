#pragma once
// TnpqQueryDialog: edits a host's query definition (PowerQuery) in the "Zozur Ezuzi" window
// (TfrmnpqQueryDialog) on a working copy. The window and the copy exist only while Execute runs;
// the host's definition changes only through the builder's form save, which assigns the copy into
// it (SaveMethod npqSaveForm).
//
//   TnpqQueryDialog Dialog(Form);
//   Dialog.SetPowerQuery(&Definition);   // not owned; emptied when the definition goes
//   Dialog.SaveMethod = npqSaveForm;     // the builder saves into Definition, not into a file
//   if (Dialog.Execute(QString()) && Dialog.IsChanged()) ...   // the host reloads
//
// The builder's data-model tool takes its save method from here (InpqSaveMethodOwner).
#include <QString>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "viewer/npqTypes.h"

class TfrmnpqQueryDialog;
class TnpqPowerQuery;

class TnpqQueryDialog : public TComponent, public InpqSaveMethodOwner {
    TARNEX_CLASS(TnpqQueryDialog, TComponent)
public:
    explicit TnpqQueryDialog(TComponent* AOwner = nullptr);
    ~TnpqQueryDialog() override;

    // The host's definition. Assigning asks for its free notification, so the reference empties
    // when the definition goes, whoever owns it.
    TnpqPowerQuery* PowerQuery() const { return fPowerQuery; }
    void SetPowerQuery(TnpqPowerQuery* Value);
    // Handed to the window's builder.
    TnpqSaveMethod SaveMethod = npqSaveFile;
    TnpqSaveMethod EditorSaveMethod() const override { return SaveMethod; }
    // The builder's FileName when the window last closed; empty before.
    const QString& FileName() const { return fFileName; }
    // True once a window was shown and closed (the host reloads its definition then).
    bool IsChanged() const { return fIsChanged; }
    // Before the window is made, and after it closed (not when an error goes on).
    TNotifyEvent OnBeforeExecute;
    TNotifyEvent OnAfterExecute;

    // Shows the window modally on a working definition: a copy of PowerQuery for a blank
    // sFileName, else the definition stored in that file. Raises EnpqError before anything is
    // built for a file that does not exist ("Erro: O arquivo <name> não existe") and without
    // PowerQuery ("Erro: A propriedade de PowerQuery de <Name> não foi nomeada"). False, with
    // nothing shown and the results kept, when PowerQuery fails its component, table or field
    // checks (their own messages) or the file does not load (its message). Otherwise True once
    // the window closed. An error while the window runs frees the window and the copy and goes on.
    bool Execute(const QString& sFileName);
    // The window while Execute runs, else nullptr.
    TfrmnpqQueryDialog* Form() const { return fForm; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TnpqPowerQuery* fPowerQuery = nullptr;
    QString fFileName;
    bool fIsChanged = false;
    TfrmnpqQueryDialog* fForm = nullptr;
};
