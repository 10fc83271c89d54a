/*
 * Builds the about box and fills it from a data model. The constructor leaves the seven labels
 * empty; LoadAbout then copies the model's texts into them and keeps the model, which the help
 * button uses later. LoadAbout has to run before the form is shown, otherwise the box comes up
 * blank and its help button does nothing.
 */
#include "queryeditor/npqFrmAbout.h"

#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "viewer/npqUtil.h"

TARNEX_IMPLEMENT_CLASS(TfrmnpqAbout) {}

TfrmnpqAbout::TfrmnpqAbout(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("frmnpqAbout"));
    SetCaption(QStringLiteral("Sobre"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(360);
    SetClientHeight(220);
    // Each label starts 22 pixels below the one before: 8, 30 and so on to 140. The seventh ends
    // at 153, clear of the buttons at 186.
    Integer Top = 8;
    for (auto [Label, Name] :
         {std::pair{&labTitle, "labTitle"}, std::pair{&labVersion, "labVersion"},
          std::pair{&labCopyright, "labCopyright"}, std::pair{&labLegalNotice, "labLegalNotice"},
          std::pair{&labUserName, "labUserName"}, std::pair{&labCompanyName, "labCompanyName"},
          std::pair{&labComments, "labComments"}}) {
        *Label = new TLabel(this);
        (*Label)->SetName(QString::fromLatin1(Name));
        (*Label)->SetParent(this);
        (*Label)->SetBounds(8, Top, 344, 13);
        (*Label)->SetCaption(QString());
        Top += 22;
    }
    cmdClose = new TButton(this);
    cmdClose->SetName(QStringLiteral("cmdClose"));
    cmdClose->SetParent(this);
    cmdClose->SetBounds(196, 186, 75, 25);
    cmdClose->SetCaption(QStringLiteral("&Fechar"));
    // The modal result closes the box, so the button needs no click handler; Cancel makes Escape
    // press it too.
    cmdClose->SetModalResult(mrOk);
    cmdClose->SetCancel(true);
    cmdHelp = new TButton(this);
    cmdHelp->SetName(QStringLiteral("cmdHelp"));
    cmdHelp->SetParent(this);
    cmdHelp->SetBounds(277, 186, 75, 25);
    cmdHelp->SetCaption(QStringLiteral("&Ajuda"));
    cmdHelp->OnClick = MakeEvent(this, &TfrmnpqAbout::cmdHelpClick);
}

TfrmnpqAbout::~TfrmnpqAbout() {
    cmdHelp->OnClick.Clear();
}

void TfrmnpqAbout::LoadAbout(TnpqModel* AModel) {
    // Just the pointer is kept, so the model has to live as long as the help button can be
    // clicked.
    FModel = AModel;
    const TnpqAbout* About = AModel->About();
    SetCaption(QStringLiteral(" About ") + About->ProgramTitle);
    labTitle->SetCaption(About->ProgramTitle);
    labVersion->SetCaption(About->ProgramVersion);
    labCopyright->SetCaption(About->Copyright);
    labLegalNotice->SetCaption(About->LegalNotice);
    labUserName->SetCaption(About->UserName);
    labCompanyName->SetCaption(About->CompanyName);
    labComments->SetCaption(About->Comments);
    const bool Help = !npqUtil::IsBlank(About->HelpCaption);
    cmdHelp->SetVisible(Help);
    if (Help) {
        cmdHelp->SetCaption(About->HelpCaption);
    }
}

void TfrmnpqAbout::cmdHelpClick(TObject*) {
    if (FModel != nullptr) {
        FModel->ShowHelp(npqHelpQuery, FModel->About()->HelpContext);
    }
}
