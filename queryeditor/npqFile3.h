#pragma once
// TfrmnpqOptions: "Opções" of the export dialog. For the text formats it asks whether the first
// line holds the field names; for a whole-report .nhz the password (typed twice, letter case
// ignored) and whether the viewer may export the file to other formats. Its caller fills it,
// shows the panel of the format, shows it and takes the values back on OK.
//
//   std::unique_ptr<TfrmnpqOptions> Dlg(rtl::CreateForm<TfrmnpqOptions>(nullptr));
//   Dlg->SetFormat(npqExportN);
//   Dlg->txtPassword->SetText(Password);  Dlg->txtConfirm->SetText(Password);
//   if (Dlg->ShowModal() == mrOk) Password = Dlg->txtPassword->Text();
#include "platform/widgets/Forms.h"
#include "query/npqClass/npqModel.h"

class TButton;
class TCheckBox;
class TEdit;
class TLabel;
class TPanel;

class TfrmnpqOptions : public TForm {
    TARNEX_CLASS(TfrmnpqOptions, TForm)
public:
    explicit TfrmnpqOptions(TComponent* AOwner = nullptr);

    TPanel* panNames = nullptr;
    TCheckBox* chkNames = nullptr;
    TPanel* panPassword = nullptr;
    TLabel* labPassword = nullptr;
    TEdit* txtPassword = nullptr;
    TLabel* labConfirm = nullptr;
    TEdit* txtConfirm = nullptr;
    TLabel* Label1 = nullptr;
    TCheckBox* CheckBoxPodeExportar = nullptr;
    TButton* cmdOK = nullptr;
    TButton* cmdCancel = nullptr;
    TButton* cmdHelp = nullptr;

    // The password panel for npqExportN, the field-names box for the three text formats,
    // nothing else.
    void SetFormat(TnpqExportType Format);

    void cmdOKClick(TObject* Sender);
    void cmdHelpClick(TObject* Sender);
    void FormKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
};
