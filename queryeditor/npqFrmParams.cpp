/*
 * Frames the parameter window: an empty scroll box for the inputs, four buttons, and a result left
 * in both IsOK and ModalResult. The constructor restores the saved placement and the destructor
 * stores it again, so placement follows the object's lifetime and not each showing. Help goes
 * through the owning parameter set to its data model, while "&Config" goes to one handler shared
 * by all instances.
 */
#include "queryeditor/npqFrmParams.h"

#include "core/U_Funcoes.h"
#include "platform/os/Keys.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqFormParts.h"

using npqFormParts::NewButton;

TARNEX_IMPLEMENT_CLASS(TfrmnpqParams) {}

// The handler is a function-local static, built on the first call, so it can be assigned even
// while other statics are being initialised. Returning a reference lets the same function serve
// for setting and for calling it.
TNotifyEvent& npqParam::OnConfigParams() {
    static TNotifyEvent Handler;
    return Handler;
}

// FParams is the owner seen as a parameter set. It is null for no owner or one of another class,
// and cmdHelpClick tests for that.
TfrmnpqParams::TfrmnpqParams(TComponent* AOwner)
    : TForm(AOwner), FParams(dynamic_cast<TnpqPowerParam*>(AOwner)) {
    SetName(QStringLiteral("frmnpqParams"));
    SetCaption(QStringLiteral(" Valores dos parâmetros"));
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientWidth(440);
    SetClientHeight(360);
    OnKeyDown = MakeEvent(this, &TfrmnpqParams::FormKeyDown);

    Label1 = new TLabel(this);
    Label1->SetName(QStringLiteral("Label1"));
    Label1->SetParent(this);
    Label1->SetBounds(8, 8, 300, 13);
    Label1->SetCaption(QStringLiteral("Digite ou aceite os valores seguintes:"));

    panMain = new TScrollBox(this);
    panMain->SetName(QStringLiteral("panMain"));
    panMain->SetParent(this);
    panMain->SetBounds(8, 26, 424, 292);

    cmdConfig = NewButton(this, "cmdConfig", QStringLiteral("&Config"), 8, 327);
    cmdOk = NewButton(this, "cmdOk", QStringLiteral("&OK"), 195, 327);
    cmdOk->SetDefault(true);
    cmdCancel = NewButton(this, "cmdCancel", QStringLiteral("&Cancelar"), 276, 327);
    cmdCancel->SetCancel(true);
    cmdHelp = NewButton(this, "cmdHelp", QStringLiteral("&Ajuda"), 357, 327);
    cmdOk->OnClick = MakeEvent(this, &TfrmnpqParams::cmdOkClick);
    cmdCancel->OnClick = MakeEvent(this, &TfrmnpqParams::cmdCancelClick);
    cmdHelp->OnClick = MakeEvent(this, &TfrmnpqParams::cmdHelpClick);
    cmdConfig->OnClick = MakeEvent(this, &TfrmnpqParams::cmdConfigClick);

    // Comes last because the name and the default size must already be set: the name finds the
    // stored entry, and a stored placement has to win over the defaults.
    U_Funcoes::LerPosicaoForm(this);
}

TfrmnpqParams::~TfrmnpqParams() {
    // Saved first, while the form and its bounds are still whole.
    U_Funcoes::GravarPosicaoForm(this);
    OnKeyDown.Clear();
    cmdOk->OnClick.Clear();
    cmdCancel->OnClick.Clear();
    cmdHelp->OnClick.Clear();
    cmdConfig->OnClick.Clear();
}

void TfrmnpqParams::cmdOkClick(TObject*) {
    IsOK = true;
    SetModalResult(mrOk);
}

void TfrmnpqParams::cmdCancelClick(TObject*) {
    // Reset explicitly, so a window shown again after an earlier "&OK" does not keep the old true.
    IsOK = false;
    SetModalResult(mrCancel);
}

void TfrmnpqParams::cmdHelpClick(TObject*) {
    if (FParams != nullptr && FParams->DataModel() != nullptr) {
        FParams->DataModel()->ShowHelp(npqHelpQuery, 19);
    }
}

void TfrmnpqParams::cmdConfigClick(TObject* Sender) {
    // An empty handler must not be called, hence the test before the call.
    if (npqParam::OnConfigParams()) {
        npqParam::OnConfigParams()(Sender);
    }
}

void TfrmnpqParams::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) {
        Key = 0;
        cmdHelpClick(cmdHelp);
    }
}
