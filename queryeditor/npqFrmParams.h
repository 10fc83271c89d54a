#pragma once
// TfrmnpqParams: the window in which the user types a definition's parameter values before a
// run. The parameter set that owns it fills panMain with one input frame per visible parameter,
// shows it modally and reads the values back when IsOK. Its position and size are kept in the
// program's ini file under the window's name.
#include "platform/widgets/Forms.h"

class TButton;
class TLabel;
class TnpqPowerParam;

class TfrmnpqParams : public TForm {
    TARNEX_CLASS(TfrmnpqParams, TForm)
public:
    // AOwner: the parameter set (its data model serves the help), else none.
    explicit TfrmnpqParams(TComponent* AOwner);
    ~TfrmnpqParams() override;

    // True once the user confirmed with "&OK"; "&Cancelar" makes it False, the close box
    // leaves it.
    bool IsOK = false;

    TButton* cmdOk = nullptr;
    TButton* cmdCancel = nullptr;
    TButton* cmdHelp = nullptr;
    TButton* cmdConfig = nullptr;
    TScrollBox* panMain = nullptr;
    TLabel* Label1 = nullptr;

    void cmdOkClick(TObject* Sender);
    void cmdCancelClick(TObject* Sender);
    void cmdHelpClick(TObject* Sender);
    void cmdConfigClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

private:
    TnpqPowerParam* FParams;
};

namespace npqParam {
// The process-wide handler of the parameter window's "&Config" button (Sender: the button);
// nothing in this system installs one, so the button does nothing then.
TNotifyEvent& OnConfigParams();
}  // namespace npqParam
