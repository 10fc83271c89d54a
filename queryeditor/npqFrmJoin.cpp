/*
 * Builds the join dialog in code and moves the user's choice of join kind between its labels and
 * JoinType. JoinType is the shared state: the opener sets it before showing, DoShow places the
 * check mark from it, a click on a kind label changes it, and cmdOkClick tests it before letting
 * the dialog close. The combo box, check box and edits are only created here, and their values
 * stay in the controls. The owner is cast to the joins editor at each use, so without one the
 * dialog still opens and the steps that need the editor are skipped.
 */
#include "queryeditor/npqFrmJoin.h"

#include "platform/os/Keys.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqFormParts.h"
#include "queryeditor/npqJoinsEditor.h"

TARNEX_IMPLEMENT_CLASS(TfrmnpqJoin) {}

using npqFormParts::NewEdit;
using npqFormParts::NewLabel;

TfrmnpqJoin::TfrmnpqJoin(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("frmnpqJoin"));
    SetCaption(QStringLiteral(" Junção de Tabelas"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(420);
    SetClientHeight(260);
    labLeftTable = NewLabel(this, "labLeftTable", QStringLiteral("CLIENTE"), 8, 8, 150);
    labLeftField = NewLabel(this, "labLeftField", QStringLiteral("CustNo"), 8, 26, 150);
    labRightTable = NewLabel(this, "labRightTable", QStringLiteral("ORDENS"), 262, 8, 150);
    labRightField = NewLabel(this, "labRightField", QStringLiteral("CustNo"), 262, 26, 150);
    cmbJoinOper = new TComboBox(this);
    cmbJoinOper->SetName(QStringLiteral("cmbJoinOper"));
    cmbJoinOper->SetParent(this);
    cmbJoinOper->SetStyle(csDropDownList);
    cmbJoinOper->SetBounds(160, 16, 100, 21);
    // The texts are narrow UTF-8 literals, so they go through fromUtf8 to keep their accents.
    // Their order fixes the ItemIndex of each comparison: 0 is "É Igual A", 5 is "Diferente de".
    for (const char* Text : {"É Igual A", "É Maior Que", "É Maior ou Igual", "É Menor Que", "É Menor ou Igual",
                             "Diferente de"}) {
        cmbJoinOper->Items()->Add(QString::fromUtf8(Text));
    }
    cmbJoinOper->SetItemIndex(0);
    labJoinTypes = NewLabel(this, "labJoinTypes", QStringLiteral("Tipos de Junção:"), 8, 56, 200);
    // Starts on the row of labInnerJoin (top 76), which agrees with JoinType's initial value;
    // MoveCheck later changes only the top.
    imgCheck = NewLabel(this, "imgCheck", QString(QChar(0x2713)), 8, 76, 14);
    labInnerJoin = NewLabel(this, "labInnerJoin", QStringLiteral("Retorna os registros iguais em ambas as tabelas."),
                            24, 76, 388);
    labLeftJoin = NewLabel(this, "labLeftJoin", QString(), 24, 96, 388);
    labRightJoin = NewLabel(this, "labRightJoin", QString(), 24, 116, 388);
    // labJoinClick casts the tag straight to TnpqJoinType, so 0, 1 and 2 must stay the ordinals of
    // the inner, left and right kinds.
    for (auto [Label, Tag] : {std::pair{labInnerJoin, 0}, std::pair{labLeftJoin, 1}, std::pair{labRightJoin, 2}}) {
        Label->SetTag(Tag);
        Label->OnClick = MakeEvent(this, &TfrmnpqJoin::labJoinClick);
    }
    cboxLinkDetail = new TCheckBox(this);
    cboxLinkDetail->SetName(QStringLiteral("cboxLinkDetail"));
    cboxLinkDetail->SetParent(this);
    cboxLinkDetail->SetBounds(8, 150, 150, 17);
    cboxLinkDetail->SetCaption(QStringLiteral("Vínculo da Ligação"));
    labIndex = NewLabel(this, "labIndex", QStringLiteral("Index:"), 170, 152, 40);
    EditIndex = NewEdit(this, "EditIndex", 210, 148, 50);
    labParam = NewLabel(this, "labParam", QStringLiteral("Param:"), 270, 152, 40);
    EditParam = NewEdit(this, "EditParam", 310, 148, 100);
    // Unlike cmdCancel, this button gets no modal result of its own: cmdOkClick must be able to
    // refuse and keep the dialog open.
    cmdOk = npqFormParts::NewButton(this, "cmdOk", QStringLiteral("&OK"), 254, 224);
    cmdOk->SetDefault(true);
    cmdOk->OnClick = MakeEvent(this, &TfrmnpqJoin::cmdOkClick);
    cmdCancel = npqFormParts::NewButton(this, "cmdCancel", QStringLiteral("&Cancelar"), 336, 224);
    cmdCancel->SetModalResult(mrCancel);
    cmdCancel->SetCancel(true);
    cmdDelete = npqFormParts::NewButton(this, "cmdDelete", QStringLiteral("Apagar"), 8, 224);
    cmdDelete->OnClick = MakeEvent(this, &TfrmnpqJoin::cmdDeleteClick);
    cmdHelp = npqFormParts::NewButton(this, "cmdHelp", QStringLiteral("&Ajuda"), 172, 224);
    // Hidden, yet still wired: FormKeyDown passes it as the sender when F1 is pressed.
    cmdHelp->SetVisible(false);
    cmdHelp->OnClick = MakeEvent(this, &TfrmnpqJoin::cmdHelpClick);
    SetKeyPreview(true);
    OnKeyDown = MakeEvent(this, &TfrmnpqJoin::FormKeyDown);
}

// The controls still exist at this point, while their handlers are bound to this object, so the
// handlers are detached before the form is torn down.
TfrmnpqJoin::~TfrmnpqJoin() {
    cmdOk->OnClick.Clear();
    cmdDelete->OnClick.Clear();
    cmdHelp->OnClick.Clear();
    OnKeyDown.Clear();
    for (TLabel* Label : {labInnerJoin, labLeftJoin, labRightJoin}) {
        Label->OnClick.Clear();
    }
}

// Runs at each showing, so JoinType must be set before the dialog is shown. A value other than
// left or right puts the mark on the inner join.
void TfrmnpqJoin::DoShow() {
    auto* Joins = dynamic_cast<TnpqJoinsEditor*>(Owner());
    cboxLinkDetail->SetVisible(Joins != nullptr && Joins->IsDataModel());
    MoveCheck(JoinType == npqJoinLeft ? labLeftJoin : JoinType == npqJoinRight ? labRightJoin : labInnerJoin);
    TForm::DoShow();
}

void TfrmnpqJoin::labJoinClick(TObject* Sender) {
    if (auto* Label = dynamic_cast<TLabel*>(Sender)) {
        JoinType = static_cast<TnpqJoinType>(Label->Tag());
        MoveCheck(Label);
    }
}

void TfrmnpqJoin::MoveCheck(TLabel* Label) {
    imgCheck->SetTop(Label->Top());
}

void TfrmnpqJoin::cmdOkClick(TObject*) {
    auto* Joins = dynamic_cast<TnpqJoinsEditor*>(Owner());
    // A left join with JoinMethod npqJoinWhere stops here with ModalResult untouched, so the user
    // can pick another kind. An inner join passes under either method, and so does any kind when
    // there is no editor or data model to ask.
    if (JoinType != npqJoinInner && Joins != nullptr && Joins->DataModel() != nullptr &&
        Joins->DataModel()->JoinMethod == npqJoinWhere) {
        npqUtil::ShowMessageDlg(TnpqJoin::NotWritableMessage(), mtError, TMsgDlgButtons{mbOK});
        return;
    }
    SetModalResult(mrOk);
}

void TfrmnpqJoin::cmdDeleteClick(TObject*) {
    auto* Joins = dynamic_cast<TnpqJoinsEditor*>(Owner());
    // When RemoveJoin returns false the dialog stays open with its entries intact.
    if (Joins != nullptr && Joins->RemoveJoin()) {
        SetModalResult(mrCancel);
    }
}

void TfrmnpqJoin::cmdHelpClick(TObject*) {
    auto* Joins = dynamic_cast<TnpqJoinsEditor*>(Owner());
    if (Joins != nullptr && Joins->DataModel() != nullptr) {
        Joins->DataModel()->ShowHelp(npqHelpQuery, 58);
    }
}

void TfrmnpqJoin::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) {
        // Zeroing the key marks it as handled, so the focused control does not act on it too. The
        // shift state is not looked at.
        Key = 0;
        cmdHelpClick(cmdHelp);
    }
}
