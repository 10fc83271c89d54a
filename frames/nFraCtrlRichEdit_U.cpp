/*
 * Edits a bound text field in a rich edit and lets the user insert variables taken from the field
 * definition. Configurar decides from NomesValores whether the variable menu is active. The
 * button's dialog and the menu items both end in Inserir, which puts the dataset into edit and
 * then changes the selection. Reads come straight from the rich edit, while writes pass through
 * the base class and then the data link, so the rich edit is where the shown text lives.
 */
#include "frames/nFraCtrlRichEdit_U.h"

#include <algorithm>

#include "frames/nDBRichEdit_U.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Menus.h"
#include "ui/nButton_U.h"
#include "ui/nInputDlg_U.h"
#include "ui/nLabel_U.h"
#include "ui/nPopupMenu_U.h"

TARNEX_IMPLEMENT_CLASS(TnFraCtrlRichEdit) {}

TnFraCtrlRichEdit::TnFraCtrlRichEdit(TComponent* AOwner) : TnFraMultiText(AOwner) {
    nDBRichEdit = new TnDBRichEdit(this);
    nDBRichEdit->SetName(QStringLiteral("nDBRichEdit"));
    nDBRichEdit->SetParent(this);
    nDBRichEdit->SetBounds(80, 0, 233, 119);
    nDBRichEdit->SetAnchors(TAnchors{akLeft, akTop, akBottom});
    nDBRichEdit->Font()->SetName(QStringLiteral("Tahoma"));
    nDBRichEdit->Font()->SetHeight(-11);
    nDBRichEdit->SetScrollBars(ssVertical);
    nDBRichEdit->SetWantReturns(false);
    nDBRichEdit->SetTabOrder(0);
    nDBRichEdit->OnKeyDown = MakeEvent(this, &TnFraCtrlRichEdit::nDBRichEditKeyDown);
    nDBRichEdit->OnKeyPress = MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlRichEdit::ControlKeyPress);
    nLabel->SetFocusControl(nDBRichEdit);
    nBtnClique->SetBounds(8, 21, nBtnClique->Width(), nBtnClique->Height());
    nBtnClique->SetCaption(QStringLiteral("[ ]"));
    nBtnClique->SetTabOrder(1);
    nBtnClique->OnClick = MakeEvent(this, &TnFraCtrlRichEdit::nBtnCliqueClick);
    nPopupMenu = new TnPopupMenu(this);
    nPopupMenu->SetName(QStringLiteral("nPopupMenu"));
    miExibirListaVar = new TMenuItem(this);
    miExibirListaVar->SetName(QStringLiteral("miExibirListaVar"));
    miExibirListaVar->SetCaption(QStringLiteral("Exibir Lista Var"));
    miExibirListaVar->SetShortCut(rtl::ShortCut(VK_DOWN, TShiftState{ssAlt}));
    miExibirListaVar->SetVisible(false);
    miExibirListaVar->OnClick = MakeEvent(this, &TnFraCtrlRichEdit::miExibirListaVarClick);
    nPopupMenu->Items()->Add(miExibirListaVar);
    SetInicialWidth(nDBRichEdit->Width());
}

TFont* TnFraCtrlRichEdit::GetFonteControle() const {
    return nDBRichEdit->Font();
}

TWinControl* TnFraCtrlRichEdit::GetControl() const {
    return nDBRichEdit;
}

TField* TnFraCtrlRichEdit::Field() const {
    return nDBRichEdit->Field();
}

TDataSource* TnFraCtrlRichEdit::DataSource() const {
    return nDBRichEdit->DataSource();
}

void TnFraCtrlRichEdit::SetDataSource(TDataSource* Value) {
    TnFraMultiText::SetDataSource(Value);
    nDBRichEdit->SetDataSource(Value);
}

// Field() answers from the rich edit, so the field name goes in there before the base class runs.
// A null field is passed on as an empty name.
void TnFraCtrlRichEdit::SetarField(TField* AField) {
    nDBRichEdit->SetDataField(AField != nullptr ? AField->FieldName() : QString());
    TnFraMultiText::SetarField(AField);
}

void TnFraCtrlRichEdit::Configurar() {
    TnFraMultiText::Configurar();
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    // A MaxLength of 0 sets no limit here and leaves the edit's current one in place.
    if (Def->MaxLength() != 0) {
        nDBRichEdit->SetMaxLength(Def->MaxLength());
    }
    FPopupAtivo = Def->NomesValores()->Count() > 0;
    if (FPopupAtivo) {
        nDBRichEdit->SetPopupMenu(nPopupMenu);
        nBtnClique->SetVisible(true);
        // A count of 1 means the menu still holds just the item added in the constructor, so a
        // repeated Configurar does not add the variables a second time.
        if (nPopupMenu->Items()->Count() == 1) {
            CriarListaPopupMenu();
        }
    } else {
        // The IndexOf test lets Configurar run again after the item has been taken out. The item
        // keeps this frame as its owner while it is outside the menu.
        if (nPopupMenu->Items()->IndexOf(miExibirListaVar) >= 0) {
            nPopupMenu->Items()->Remove(miExibirListaVar);
        }
        nDBRichEdit->SetPopupMenu(nullptr);
    }
    // These assignments replace whatever handlers the edit had, so an event left empty in the
    // definition also empties the edit's. ControlOnChange reads the handler back from here.
    nDBRichEdit->OnEnter = Def->OnEnter;
    nDBRichEdit->OnChange = Def->OnChange;
    nDBRichEdit->OnExit = Def->OnExit;
    // Runs last because the button may just have become visible, and the layout has to place the
    // edit beside it.
    FrameResize();
}

void TnFraCtrlRichEdit::CriarListaPopupMenu() {
    nFraCtrlDB::CriarMenuVariaveis(FieldDefinicaoValido(), nPopupMenu, this,
                                   MakeEvent(this, &TnFraCtrlRichEdit::PopupMenuClick));
}

void TnFraCtrlRichEdit::Alinhar(Integer ALabelWidth) {
    TnFraMultiText::Alinhar(ALabelWidth);
    // Measured after the base class has aligned the label. With the label at 4, 70 wide, and a
    // button 20 wide, the button goes to 4 + 70 - 20 = 54, so both end at 74.
    if (nBtnClique->Visible()) {
        nBtnClique->SetLeft(nLabel->Left() + nLabel->Width() - nBtnClique->Width());
    }
}

void TnFraCtrlRichEdit::FrameResize() {
    TnFraMultiText::FrameResize();
    nFraCtrlDB::AjustarComBotaoAEsquerda(this, nDBRichEdit);
}

void TnFraCtrlRichEdit::Clear() {
    TnFraMultiText::Clear();
    nDBRichEdit->Clear();
}

void TnFraCtrlRichEdit::SelectAll() {
    nDBRichEdit->SelectAll();
}

TNotifyEvent TnFraCtrlRichEdit::ControlOnChange() const {
    return nDBRichEdit->OnChange;
}

QString TnFraCtrlRichEdit::GetFrameText() const {
    return nDBRichEdit->Text();
}

void TnFraCtrlRichEdit::SetFrameText(const QString& Value) {
    TnFraMultiText::SetFrameText(Value);
    nFraCtrlDB::EscreverPeloLink(nDBRichEdit, Value);
}

void TnFraCtrlRichEdit::nDBRichEditKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    // Must come before the Enter test, since a Key already set to 0 would hide the Enter from the
    // frame's own handling. Enter together with Shift, Ctrl or Alt keeps its code.
    ControlKeyDown(Sender, Key, Shift);
    if (Key == VK_RETURN && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
        Key = 0;
    }
}

void TnFraCtrlRichEdit::nBtnCliqueClick(TObject*) {
    QString Escolhido;
    // When nothing is chosen, the text, the dataset state and the focus all stay as they were.
    if (!nFraCtrlDB::EscolherVariavel(FieldDefinicaoValido(), Escolhido)) {
        return;
    }
    Inserir(Escolhido);
    // Focus goes back to the edit so typing can go on after the inserted variable. CanFocus is
    // asked first because a hidden or disabled control cannot take the focus.
    if (nDBRichEdit->CanFocus()) {
        nDBRichEdit->SetFocus();
    }
}

void TnFraCtrlRichEdit::PopupMenuClick(TObject* Sender) {
    if (auto* Item = dynamic_cast<TMenuItem*>(Sender)) {
        // The caption of the clicked item is the text to insert, so a change to how the items are
        // captioned changes what ends up in the field.
        Inserir(Item->Caption());
    }
}

void TnFraCtrlRichEdit::miExibirListaVarClick(TObject*) {
    // Goes through the button's click so that the shortcut and the mouse share one path; with the
    // button hidden it does nothing.
    if (nBtnClique->Visible()) {
        nBtnClique->Click();
    }
}

void TnFraCtrlRichEdit::Inserir(const QString& ATexto) {
    // The dataset enters edit before the text changes, so the insertion belongs to an open edit.
    // Selected text is replaced; with no selection the text goes in at the caret.
    nFraCtrlDB::EditarDataSet(Field());
    nDBRichEdit->SetSelText(nFraCtrlDB::ParteVariavel(ATexto));
}
