/*
 * Builds a modal options dialog from two panels laid over the same spot, one for field names and
 * one for a password. SetFormat picks the visible panel, and that visibility later tells
 * cmdOKClick whether the passwords have to be compared. The caller fills and reads the controls
 * directly, so they are the dialog's only state. Cancel closes through its modal result, OK only
 * through cmdOKClick.
 */
#include "queryeditor/npqFile3.h"

#include "core/nUtilHelp.h"
#include "platform/os/Keys.h"
#include "platform/widgets/StdCtrls.h"
#include "queryeditor/npqFormParts.h"
#include "viewer/npqUtil.h"

TARNEX_IMPLEMENT_CLASS(TfrmnpqOptions) {}

namespace {
using npqFormParts::NewControl;

const QString HelpTopic = QStringLiteral("Pemtor.frmnpqExport.htm");

// Both panels take this same rectangle, so only one may show at a time. It ends at 8 + 129 = 137,
// just above the buttons at 145.
TPanel* NewPanel(TForm* Form, const char* Name) {
    auto* Panel = NewControl<TPanel>(Form, Form, Name, 8, 8, 297, 129);
    Panel->SetBevelOuter(bvNone);
    Panel->SetCaption(QString());
    return Panel;
}

TLabel* NewLabel(TForm* Form, TWinControl* Parent, const char* Name, const QString& Caption, Integer Top) {
    auto* Label = NewControl<TLabel>(Form, Parent, Name, 0, Top, 120, 13);
    Label->SetCaption(Caption);
    return Label;
}

TEdit* NewPasswordEdit(TForm* Form, TWinControl* Parent, const char* Name, Integer Top) {
    auto* Edit = NewControl<TEdit>(Form, Parent, Name, 120, Top, 177, 21);
    Edit->SetText(QString());
    Edit->SetPasswordChar(u'*');
    Edit->SetTabStop(true);
    return Edit;
}
}  // namespace

TfrmnpqOptions::TfrmnpqOptions(TComponent* AOwner) : TForm(AOwner) {
    npqFormParts::SetUpDialog(this, "frmnpqOptions", QStringLiteral("Opções"));
    // The form has to see keys before the focused control does, or F1 pressed in an edit would not
    // reach FormKeyUp.
    SetKeyPreview(true);
    SetClientWidth(313);
    SetClientHeight(178);
    OnKeyUp = MakeEvent(this, &TfrmnpqOptions::FormKeyUp);

    panNames = NewPanel(this, "panNames");
    chkNames = NewControl<TCheckBox>(this, panNames, "chkNames", 0, 4, 297, 17);
    chkNames->SetCaption(QStringLiteral("Incluir Nome do Campo"));

    panPassword = NewPanel(this, "panPassword");
    panPassword->SetVisible(false);
    // Each edit is created before its label because SetFocusControl needs the pointer; the & in
    // "Co&nfirmar Senha" then lets Alt+N jump to txtConfirm.
    txtPassword = NewPasswordEdit(this, panPassword, "txtPassword", 0);
    labPassword = NewLabel(this, panPassword, "labPassword", QStringLiteral("Senha"), 4);
    labPassword->SetFocusControl(txtPassword);
    txtConfirm = NewPasswordEdit(this, panPassword, "txtConfirm", 28);
    labConfirm = NewLabel(this, panPassword, "labConfirm", QStringLiteral("Co&nfirmar Senha"), 32);
    labConfirm->SetFocusControl(txtConfirm);
    Label1 = NewControl<TLabel>(this, panPassword, "Label1", 0, 56, 297, 44);
    Label1->SetWordWrap(true);
    Label1->SetCaption(
        QStringLiteral("As senhas não diferenciam letras maúsculas de minúsculas, neste caso. "
                       "As senhas não podem ser recuperadas se perdidas."));
    CheckBoxPodeExportar = NewControl<TCheckBox>(this, panPassword, "CheckBoxPodeExportar", 0, 106, 297, 17);
    CheckBoxPodeExportar->SetCaption(QStringLiteral("&Permitir geração para outros formatos no Lorvik"));
    CheckBoxPodeExportar->SetChecked(true);

    cmdOK = npqFormParts::NewButton(this, "cmdOK", QStringLiteral("&OK"), 68, 145);
    cmdOK->SetDefault(true);
    cmdOK->OnClick = MakeEvent(this, &TfrmnpqOptions::cmdOKClick);
    cmdCancel = npqFormParts::NewButton(this, "cmdCancel", QStringLiteral("&Cancelar"), 149, 145);
    cmdCancel->SetCancel(true);
    cmdCancel->SetModalResult(mrCancel);
    cmdHelp = npqFormParts::NewButton(this, "cmdHelp", QStringLiteral("&Ajuda"), 230, 145);
    cmdHelp->OnClick = MakeEvent(this, &TfrmnpqOptions::cmdHelpClick);
}

void TfrmnpqOptions::SetFormat(TnpqExportType Format) {
    panPassword->SetVisible(Format == npqExportN);
    panNames->SetVisible(Format == npqExportComma || Format == npqExportTab || Format == npqExportText);
}

void TfrmnpqOptions::cmdOKClick(TObject*) {
    // Compared only while the panel shows, so text left in the hidden edits cannot block a text
    // format. "Abc" and "aBC" match, and so do two empty edits, which means OK accepts no password
    // at all.
    if (panPassword->Visible() && txtPassword->Text().compare(txtConfirm->Text(), Qt::CaseInsensitive) != 0) {
        npqUtil::ShowMessageDlg(QStringLiteral("Erro: Senha e Confirmação são diferentes."), mtError,
                                TMsgDlgButtons{mbOK});
        // The input is masked, so both edits are emptied for retyping; returning without a modal
        // result keeps the dialog open.
        txtPassword->SetText(QString());
        txtConfirm->SetText(QString());
        txtPassword->SetFocus();
        return;
    }
    SetModalResult(mrOk);
}

void TfrmnpqOptions::cmdHelpClick(TObject*) {
    nUtilHelp::AbrirAjuda(HelpTopic);
}

void TfrmnpqOptions::FormKeyUp(TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) {
        // Zeroing Key marks F1 as handled, so it is not processed further.
        Key = 0;
        cmdHelpClick(cmdHelp);
    }
}
