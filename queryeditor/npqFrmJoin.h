#pragma once
// TfrmnpqJoin: the join properties dialog of the joins canvas (" Junção de Tabelas"): the two
// sides, the comparison, the join kind, the join's position and its ParamForIgnored, and on the
// data model the detail flag. The canvas fills it from the selected pair and reads it on OK.
#include "platform/widgets/Forms.h"
#include "viewer/npqUtil.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;

class TfrmnpqJoin : public TForm {
    TARNEX_CLASS(TfrmnpqJoin, TForm)
public:
    explicit TfrmnpqJoin(TComponent* AOwner = nullptr);
    ~TfrmnpqJoin() override;

    TnpqJoinType JoinType = npqJoinInner;

    TLabel* labLeftTable = nullptr;
    TLabel* labLeftField = nullptr;
    TLabel* labRightTable = nullptr;
    TLabel* labRightField = nullptr;
    TComboBox* cmbJoinOper = nullptr;
    TLabel* labJoinTypes = nullptr;
    TLabel* labInnerJoin = nullptr;
    TLabel* labLeftJoin = nullptr;
    TLabel* labRightJoin = nullptr;
    TCheckBox* cboxLinkDetail = nullptr;
    TLabel* labIndex = nullptr;
    TEdit* EditIndex = nullptr;
    TLabel* labParam = nullptr;
    TEdit* EditParam = nullptr;
    TButton* cmdOk = nullptr;
    TButton* cmdCancel = nullptr;
    TButton* cmdDelete = nullptr;
    TButton* cmdHelp = nullptr;
    // The check mark beside the label of the current kind.
    TLabel* imgCheck = nullptr;

    // Picks the kind in a label's tag.
    void labJoinClick(TObject* Sender);
    // An outer join on a model writing joins in WHERE is refused with the model's message.
    void cmdOkClick(TObject* Sender);
    // The canvas removes the selected pair (it asks first); removed, the dialog closes with
    // Cancel so that the canvas applies nothing.
    void cmdDeleteClick(TObject* Sender);
    // The data model's help, topic 58 (also F1).
    void cmdHelpClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

protected:
    void DoShow() override;

private:
    void MoveCheck(TLabel* Label);
};
