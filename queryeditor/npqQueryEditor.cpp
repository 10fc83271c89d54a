#include "queryeditor/npqQueryEditor.h"

#include <memory>

#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "query/npqClass/npqEditorHooks.h"
#include "queryeditor/npqFrmAbout.h"
#include "queryeditor/npqFrmParams.h"
#include "queryeditor/npqFrmSync.h"
#include "queryeditor/npqPrint.h"
#include "queryeditor/npqSetup.h"

namespace {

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
    if (Form->ShowModal() != mrOk) {
        return false;
    }
    Form->SaveValues();
    return true;
}

}  // namespace

void npqQueryEditor::InstallQueryEditorDialogs() {
    npqEditor::Hooks().Sync = ShowSync;
    npqEditor::Hooks().About = ShowAbout;
    npqEditor::Hooks().ParamsWindow = CreateParamsWindow;
    npqEditor::Hooks().Setup = ShowSetup;
    npqEditor::Hooks().PrintRecords = [](TnpqPowerQuery& Definition, Integer First, Integer Last) {
        return npqPrint::PrintQuery(&Definition, First, Last, nullptr, nullptr);
    };
}
