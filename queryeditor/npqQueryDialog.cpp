/*
 * Runs a modal editing session for a query definition on a private working copy. Execute checks
 * the host's definition, fills the copy from the host or from a file, hands both to the window's
 * builder and blocks until the window closes. fPowerQuery and fForm are the state shared with
 * Notification, which drops the definition when it is destroyed and, through fForm, detaches it
 * from an open builder too.
 */
#include "queryeditor/npqQueryDialog.h"

#include <QFileInfo>
#include <memory>

#include "platform/db/DataSource.h"
#include "query/npqClass.h"
#include "queryeditor/npqQueryDialogForm.h"
#include "queryeditor/npqQueryEditor.h"
#include "viewer/npqUtil.h"

TARNEX_IMPLEMENT_CLASS(TnpqQueryDialog) {
    P.Component("PowerQuery", &TnpqQueryDialog::PowerQuery, &TnpqQueryDialog::SetPowerQuery);
    P.Event("OnBeforeExecute", &TnpqQueryDialog::OnBeforeExecute);
    P.Event("OnAfterExecute", &TnpqQueryDialog::OnAfterExecute);
}

namespace {

[[maybe_unused]] const bool QueryDialogRegistered = (RegisterClasses({TnpqQueryDialog::StaticClass()}), true);

// The working definition: the host's links, parameter display and events.
void Bind(TnpqPowerQuery& Work, const TnpqPowerQuery& Host) {
    Work.SetDataModel(Host.DataModel());
    // The host's dataset is shared with the copy just for the npqDBX database type.
    if (Host.DataModel() != nullptr && Host.DataModel()->DatabaseType() == npqDBX) {
        Work.SetDataQuery(Host.DataQuery());
    }
    Work.SetDisplayParams(Host.DisplayParams());
    Work.OnBeforeParams = Host.OnBeforeParams;
    Work.OnAfterParams = Host.OnAfterParams;
    Work.OnBeforeQuery = Host.OnBeforeQuery;
    Work.OnAfterQuery = Host.OnAfterQuery;
    Work.OnNewDialog = Host.OnNewDialog;
    Work.OnOpenDialog = Host.OnOpenDialog;
    Work.OnSaveDialog = Host.OnSaveDialog;
}

}  // namespace

TnpqQueryDialog::TnpqQueryDialog(TComponent* AOwner) : TComponent(AOwner) {}

TnpqQueryDialog::~TnpqQueryDialog() {
    SetPowerQuery(nullptr);
}

void TnpqQueryDialog::SetPowerQuery(TnpqPowerQuery* Value) {
    SetReference(fPowerQuery, Value);
}

void TnpqQueryDialog::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent != nullptr && AComponent == fPowerQuery) {
        fPowerQuery = nullptr;
        // A form save of the open window has nowhere to go now.
        if (fForm != nullptr) {
            fForm->npqQueryEditor->SetSourceQuery(nullptr);
        }
    }
}

bool TnpqQueryDialog::Execute(const QString& sFileName) {
    // A blank name selects the host as the source. The file test comes first, so a missing file
    // raises even when PowerQuery is unset.
    const bool FromHost = npqUtil::IsBlank(sFileName);
    if (!FromHost && !QFileInfo(sFileName).isFile()) {
        throw EnpqError(QStringLiteral("Erro: O arquivo %1 não existe").arg(sFileName));
    }
    if (fPowerQuery == nullptr) {
        throw EnpqError(QStringLiteral("Erro: A propriedade de PowerQuery de %1 não foi nomeada").arg(Name()));
    }
    if (!fPowerQuery->ValidateComponents() || !fPowerQuery->ValidateTables() || !fPowerQuery->ValidateFields()) {
        return false;
    }
    if (OnBeforeExecute) {
        OnBeforeExecute(this);
    }
    // Read after the handler, which may have freed or replaced the definition; Notification
    // empties fPowerQuery in the first case.
    TnpqPowerQuery* Host = fPowerQuery;
    if (Host == nullptr) {
        return false;  // the handler freed it
    }
    // Declared before the window, which refers to it: the window goes first, both in every case.
    auto Work = std::make_unique<TnpqPowerQuery>(nullptr);
    std::unique_ptr<TfrmnpqQueryDialog> Window(new TfrmnpqQueryDialog(this));
    // Declared after Window, so on an exception fForm is emptied before the window is freed.
    struct TForget {
        TfrmnpqQueryDialog*& Form;
        ~TForget() { Form = nullptr; }
    } Forget{fForm};
    Bind(*Work, *Host);
    if (FromHost) {
        Work->Assign(Host);
    } else if (!Work->LoadFromFile(sFileName)) {
        // The file's own message was shown; a window on an empty definition named after that
        // file would write over it at the next save.
        return false;
    }
    TnpqQueryEditor* Editor = Window->npqQueryEditor;
    Editor->FileName = sFileName;
    Editor->SaveMethod = SaveMethod;
    if (Editor->OnUpdateCaption) {
        Editor->OnUpdateCaption(this);
    }
    // SetPowerQuery loads the grid at once, so the file name, save method and source are set
    // before it.
    Editor->SetSourceQuery(Host);
    Editor->SetPowerQuery(Work.get());
    Window->srcQuery->SetDataSet(Host->DataQuery());
    fForm = Window.get();
    Window->ShowModal();
    // Taken while the window still exists, since the builder holds the current name.
    fFileName = Editor->FileName;
    fIsChanged = true;
    fForm = nullptr;
    // The window's destructor still detaches the builder from the copy, so the copy goes second;
    // both are gone before OnAfterExecute runs.
    Window.reset();
    Work.reset();
    if (OnAfterExecute) {
        OnAfterExecute(this);
    }
    return true;
}
