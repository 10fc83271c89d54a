/*
 * Runs one modal edit of a data model. Execute clones the assigned model through CopyModel, shows
 * the clone in the window as both model and schema, and assigns it back to the original after OK.
 * The model is referenced, not owned: Notification empties the pointer when the model is freed,
 * which can happen in the middle of the modal loop.
 */
#include "queryeditor/npqDataModelDialog.h"

#include <memory>

#include "platform/widgets/ExtCtrls.h"
#include "query/npqClass/npqModel.h"
#include "queryeditor/npqDataModelForm.h"
#include "queryeditor/npqJoinsEditor.h"
#include "viewer/npqUtil.h"

TARNEX_IMPLEMENT_CLASS(TnpqDataModelDialog) {
    P.Component("DataModel", &TnpqDataModelDialog::DataModel, &TnpqDataModelDialog::SetDataModel);
    P.Boolean("ReadOnly", &TnpqDataModelDialog::ReadOnly, &TnpqDataModelDialog::SetReadOnly).Default(false);
    P.Event("OnBeforeExecute", &TnpqDataModelDialog::OnBeforeExecute);
    P.Event("OnAfterExecute", &TnpqDataModelDialog::OnAfterExecute);
    P.Enum("SaveMethod", &TnpqDataModelDialog::SaveMethod, &TnpqDataModelDialog::SetSaveMethod).Default(npqSaveFile);
}

namespace {
// The comma expression runs the registration while static objects are initialised; the bool is
// just a place to hang it on.
[[maybe_unused]] const bool DataModelDialogRegistered = (RegisterClasses({TnpqDataModelDialog::StaticClass()}), true);
}  // namespace

TnpqModel* npqDataModelDialog::CopyModel(TnpqModel& Model, TComponent* Owner) {
    const TClass Class = FindClass(Model.ClassType()->ClassName());
    // Held by the smart pointer until the class is known to be a model, so the throw below frees a
    // wrong instance.
    std::unique_ptr<TObject> Instance(Class->CreateInstance(Owner));
    auto* Copy = dynamic_cast<TnpqModel*>(Instance.get());
    if (Copy == nullptr) {
        throw EnpqError(QStringLiteral("Erro: A classe %1 não é um Modelo de Dados").arg(Class->ClassName()));
    }
    Instance.release();
    try {
        Copy->Assign(&Model);
    } catch (...) {
        delete Copy;
        throw;
    }
    // FileOpen and FileSave test these handlers on the working copy; without them Open and Save As
    // would go to the file dialogs instead of the host's events.
    Copy->OnOpenDialog = Model.OnOpenDialog;
    Copy->OnSaveDialog = Model.OnSaveDialog;
    Copy->ModelName = Model.ModelName;
    return Copy;
}

TnpqDataModelDialog::TnpqDataModelDialog(TComponent* AOwner) : TComponent(AOwner) {}

TnpqDataModelDialog::~TnpqDataModelDialog() {
    SetDataModel(nullptr);
}

void TnpqDataModelDialog::SetDataModel(TnpqModel* Value) {
    SetReference(fDataModel, Value);
}

void TnpqDataModelDialog::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent != nullptr && AComponent == fDataModel) {
        fDataModel = nullptr;
    }
}

bool TnpqDataModelDialog::Execute(const QString& /*sFileName*/) {
    if (fDataModel == nullptr) {
        throw EnpqError(QStringLiteral("Erro: A propriedade de DataModel de %1 não foi atribuída").arg(Name()));
    }
    // Runs before the flag is read and the copy made, so what the handler changes in the model
    // reaches the window.
    if (OnBeforeExecute) {
        OnBeforeExecute(this);
    }
    // Declared before the window, which refers to it: the window goes first, both in every case.
    std::unique_ptr<TnpqModel> Copy;
    std::unique_ptr<TfrmnpqDataModel> Window(new TfrmnpqDataModel(this));
    // Clears fForm when an exception leaves Execute. Declared after Window, it is destroyed first,
    // so Form() answers null before the window is freed.
    struct TForget {
        TfrmnpqDataModel*& Form;
        ~TForget() { Form = nullptr; }
    } Forget{fForm};
    fForm = Window.get();
    fReadOnly = fDataModel->ReadOnly;
    Copy.reset(npqDataModelDialog::CopyModel(*fDataModel, this));
    Window->npqJoinsEditor->SetDataModel(Copy.get());
    Window->npqJoinsEditor->SetSchema(Copy.get());
    Window->fSaveMethod = fSaveMethod;
    if (fReadOnly) {
        Window->panToolbar->SetVisible(false);
        Window->npqJoinsEditor->SetEnabled(false);
        Window->SetCaption(Window->Caption() + QStringLiteral(" (") + QStringLiteral("Somente leitura") + u')');
    }
    // A model freed while the window runs takes nothing back.
    if (Window->ShowModal() == mrOk && !fReadOnly && fDataModel != nullptr) {
        fIsChanged = true;
        fDataModel->Assign(Copy.get());
    }
    // Window and copy go before OnAfterExecute, whose handler finds Form() null and an accepted
    // edit already in the model.
    Window.reset();
    fForm = nullptr;
    Copy.reset();
    if (OnAfterExecute) {
        OnAfterExecute(this);
    }
    return true;
}
