#pragma once
// TnpqDataModelDialog: edits a data model in the "Modelo de Dados" window (TfrmnpqDataModel) on a
// working copy, and takes the copy back only when the window closes with OK and the model is not
// read-only. The window and the copy exist only while Execute runs.
//
//   TnpqDataModelDialog Dialog(Form);
//   Dialog.SetDataModel(&Model);        // not owned; emptied when the model goes
//   Dialog.SetSaveMethod(npqSaveForm);  // the window saves into the model, not into a file
//   if (Dialog.Execute() && Dialog.IsChanged()) ...
#include <QString>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "viewer/npqTypes.h"

class TfrmnpqDataModel;
class TnpqModel;

class TnpqDataModelDialog : public TComponent {
    TARNEX_CLASS(TnpqDataModelDialog, TComponent)
public:
    explicit TnpqDataModelDialog(TComponent* AOwner = nullptr);
    ~TnpqDataModelDialog() override;

    // True after a confirmed edit of a model that is not read-only.
    bool IsChanged() const { return fIsChanged; }
    // The model to edit. Assigning asks for its free notification, so the reference empties when
    // the model goes, whoever owns it.
    TnpqModel* DataModel() const { return fDataModel; }
    void SetDataModel(TnpqModel* Value);
    // Overwritten by the model's own flag at every Execute.
    bool ReadOnly() const { return fReadOnly; }
    void SetReadOnly(bool Value) { fReadOnly = Value; }
    // Passed to the window: npqSaveForm makes it ask whether to keep the changes when it closes.
    TnpqSaveMethod SaveMethod() const { return fSaveMethod; }
    void SetSaveMethod(TnpqSaveMethod Value) { fSaveMethod = Value; }
    // Before the window is made, and after it is gone (not when an error goes on).
    TNotifyEvent OnBeforeExecute;
    TNotifyEvent OnAfterExecute;

    // The window shown modally on a copy of DataModel (an instance of its registered class).
    // The file name is not used: the window opens without one. True when it returns; without a
    // model EnpqError "Erro: A propriedade de DataModel de <Name> não foi atribuída" before
    // anything happens. An error while the window runs frees the window and the copy and goes on,
    // the model unchanged.
    bool Execute(const QString& sFileName = QString());
    // The window while Execute runs, else nullptr.
    TfrmnpqDataModel* Form() const { return fForm; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool fIsChanged = false;
    TnpqModel* fDataModel = nullptr;
    bool fReadOnly = false;
    TnpqSaveMethod fSaveMethod = npqSaveFile;
    TfrmnpqDataModel* fForm = nullptr;
};

namespace npqDataModelDialog {
// A new instance of Model's class, found by its registered name (the class registry's error when
// it is not registered), owned by Owner, holding Model's tables, joins and flags, its ModelName
// and its OnOpenDialog and OnSaveDialog handlers.
TnpqModel* CopyModel(TnpqModel& Model, TComponent* Owner);
}  // namespace npqDataModelDialog
