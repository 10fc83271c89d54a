#pragma once
// TfrmnpqAbout: the about box of a data model (TnpqModel::ShowAbout fills and shows it).
#include "platform/widgets/Forms.h"

class TButton;
class TLabel;
class TnpqModel;

class TfrmnpqAbout : public TForm {
    TARNEX_CLASS(TfrmnpqAbout, TForm)
public:
    explicit TfrmnpqAbout(TComponent* AOwner = nullptr);
    ~TfrmnpqAbout() override;

    // The caption " About " + title, the model's about texts in the labels, and the help button
    // with HelpCaption (hidden while it is blank).
    void LoadAbout(TnpqModel* AModel);

    TLabel* labTitle = nullptr;
    TLabel* labVersion = nullptr;
    TLabel* labCopyright = nullptr;
    TLabel* labLegalNotice = nullptr;
    TLabel* labUserName = nullptr;
    TLabel* labCompanyName = nullptr;
    TLabel* labComments = nullptr;
    TButton* cmdClose = nullptr;
    TButton* cmdHelp = nullptr;

    void cmdHelpClick(TObject* Sender);

private:
    TnpqModel* FModel = nullptr;
};
