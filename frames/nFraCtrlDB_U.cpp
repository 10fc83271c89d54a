/*
 * Binds dataset fields to an edit, a memo, a combo box or a scroll box, each wrapped in a frame.
 * The inner control's data link holds the binding: Field and DataSource are read from it, so the
 * control must know the field's name before the base SetarField runs. Configurar then applies the
 * field's definition. In the edit and the memo, text set by code goes from dataset edit state to
 * control to link to field, while the combo sets the field's edit text itself. The scroll box
 * works the other way round, asking the frame for its text through load and save events.
 */
#include "frames/nFraCtrlDB_U.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

#include "frames/nUtilFrame.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Menus.h"
#include "ui/nButton_U.h"
#include "ui/nDBEdit_U.h"
#include "ui/nDBMemo_U.h"
#include "ui/nDBScrollBox_U.h"
#include "ui/nInputDlg_U.h"
#include "ui/nLabel_U.h"
#include "ui/nPopupMenu_U.h"

namespace nFraCtrlDB {
// A null field, or a field without a dataset, is accepted, so callers can pass Field() unchecked.
// A dataset already in dsEdit or dsInsert gets no second Edit call.
void EditarDataSet(TField* F) {
    TDataSet* Dados = F != nullptr ? F->DataSet() : nullptr;
    if (Dados != nullptr && Dados->State() != dsEdit && Dados->State() != dsInsert) {
        Dados->Edit();
    }
}

// Sorts a local copy, so the definition keeps its own line order. Escolhido is handed to the
// dialog, and callers use it only when the result is true.
bool EscolherVariavel(TnFieldDefinicao* Def, QString& Escolhido, const QString& ACaption) {
    TStringList Linhas;
    Linhas.Assign(Def->NomesValores());
    Linhas.Sort();
    return nDialogs::nListBoxDlgStrings(ACaption, Linhas, Escolhido);
}

// "Nome do cliente [CLIENTE]" gives "[CLIENTE]", while "Total" has no bracket and comes back
// whole.
QString ParteVariavel(const QString& Linha) {
    const qsizetype Colchete = Linha.indexOf(u'[');
    return Colchete < 0 ? Linha : Linha.mid(Colchete);
}

// Menu is not emptied first, so a second call would add the lines again; the caller must check
// that they are not there yet. The items share one handler, which tells them apart by the sender's
// caption.
void CriarMenuVariaveis(TnFieldDefinicao* Def, TnPopupMenu* Menu, TComponent* Dono, const TNotifyEvent& AoClicar) {
    TStringList Linhas;
    Linhas.Assign(Def->NomesValores());
    Linhas.Sort();
    for (Integer I = 0; I < Linhas.Count(); ++I) {
        auto* Item = new TMenuItem(Dono);
        Item->SetCaption(Linhas.Strings(I));
        Item->OnClick = AoClicar;
        Menu->Items()->Add(Item);
    }
}

// With a client width of 320, a control at 80 and a visible button 25 wide, the control becomes
// 320 - 80 - 25 - 1 = 214 wide and the button goes to 80 - 25 - 3 = 52. The control's Left is
// input here and is not changed.
void AjustarComBotaoAEsquerda(TnFraControle* Fra, TWinControl* Controle) {
    TnButton* Botao = Fra->nBtnClique;
    if (Botao->Visible()) {
        // A frame narrower than the control's left edge would give a negative width, hence the
        // floor of 0.
        Controle->SetWidth(std::max(0, Fra->ClientWidth() - Controle->Left() - Botao->Width() - 1));
        Botao->SetLeft(Controle->Left() - Botao->Width() - 3);
    } else {
        Controle->SetWidth(std::max(0, Fra->ClientWidth() - Controle->Left() - 1));
    }
}
}  // namespace nFraCtrlDB

namespace {
using nFraCtrlDB::EditarDataSet;
using nFraCtrlDB::EscreverPeloLink;

// The value part of a "name=value" line: after its first "=" ('' without one).
QString ParteValor(const QString& Linha) {
    // Only the first "=" separates, so a value may itself contain one: "Regra=a=b" gives "a=b".
    const qsizetype I = Linha.indexOf(u'=');
    return I < 0 ? QString() : Linha.mid(I + 1);
}
}  // namespace

// ---- TnFraCtrlDBEdit ---------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBEdit) {}

TnFraCtrlDBEdit::TnFraCtrlDBEdit(TComponent* AOwner) : TnFraControle(AOwner) {
    nDBEdit = new TnDBEdit(this);
    nDBEdit->SetName(QStringLiteral("nDBEdit"));
    nDBEdit->SetParent(this);
    nDBEdit->SetBounds(72, 2, 65, 21);
    nDBEdit->SetTabStop(true);
    nDBEdit->SetTabOrder(0);
    // The handler is inherited, so its member pointer belongs to the base class and the object is
    // cast to match it.
    nDBEdit->OnKeyDown = MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlDBEdit::ControlKeyDown);
    nDBEdit->OnKeyPress = MakeEvent(this, &TnFraCtrlDBEdit::nDBEditKeyPress);
    nBtnClique->SetTabOrder(1);
    nLabel->SetFocusControl(nDBEdit);
    SetInicialWidth(nDBEdit->Width());
}

TWinControl* TnFraCtrlDBEdit::GetControl() const {
    return nDBEdit;
}

TField* TnFraCtrlDBEdit::Field() const {
    return nDBEdit->Field();
}

TDataSource* TnFraCtrlDBEdit::DataSource() const {
    return nDBEdit->DataSource();
}

void TnFraCtrlDBEdit::SetDataSource(TDataSource* Value) {
    nDBEdit->SetDataSource(Value);
}

// The name goes to the edit before the base call because Field() is answered by the edit's link;
// the other way round, Configurar would still meet the former field. A null AField clears the
// name.
void TnFraCtrlDBEdit::SetarField(TField* AField) {
    nDBEdit->SetDataField(AField != nullptr ? AField->FieldName() : QString());
    TnFraControle::SetarField(AField);
}

// Needs a bound field with a definition: both pointers are used without a null test. The base runs
// first, so the settings made here have the last word on the edit.
void TnFraCtrlDBEdit::Configurar() {
    TnFraControle::Configurar();
    TField* F = FieldValido();
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    nDBEdit->SetAlignment(F->Alignment());
    nDBEdit->SetCharCase(Def->CharCase());
    nDBEdit->SetPasswordChar(Def->PasswordChar());
    nDBEdit->SetMaxLength(nFraEdit::TamanhoMaximo(F, Def));
}

// Empties the visible text only; neither EditarDataSet nor the link is called here, unlike in
// SetFrameText.
void TnFraCtrlDBEdit::Clear() {
    nDBEdit->SetText(QString());
}

void TnFraCtrlDBEdit::SelectAll() {
    nDBEdit->SelectAll();
}

bool TnFraCtrlDBEdit::SetCorEdicao(bool AHabilitado) {
    nDBEdit->SetColor(AHabilitado ? clWindow : clBtnFace);
    return true;
}

// Bypasses SetFrameText, so restoring a text does not ask the dataset to go into edit. Equal text
// is not set again.
void TnFraCtrlDBEdit::RestaurarTexto(const QString& ATexto) {
    if (nDBEdit->Text() != ATexto) {
        nDBEdit->SetText(ATexto);
    }
}

void TnFraCtrlDBEdit::SetControlOnChange(const TNotifyEvent& Value) {
    nDBEdit->OnChange = Value;
}

TNotifyEvent TnFraCtrlDBEdit::ControlOnChange() const {
    return nDBEdit->OnChange;
}

// Uses the lookup that may return null, so the text can be read before the frame is bound. Without
// a field or a definition, and for a multiple-selection lookup, the text is returned raw, with no
// date or number conversion.
QString TnFraCtrlDBEdit::GetFrameText() const {
    const QString S = nDBEdit->Text();
    TnFieldDefinicao* Def = FieldDefinicao();
    if (Field() == nullptr || Def == nullptr || Def->LinkLookupMultiSelecao()) {
        return S;
    }
    return nFraEdit::LerTexto(Def, S, nDBEdit->EditMask());
}

// The helper enters edit before it sets the text, because going into edit shows the field again
// and would overwrite a text set earlier. Without a field only the control's text changes.
void TnFraCtrlDBEdit::SetFrameText(const QString& Value) {
    EscreverPeloLink(nDBEdit, Value);
}

void TnFraCtrlDBEdit::nDBEditKeyPress(TObject* Sender, QChar& Key) {
    ControlKeyPress(Sender, Key);
    // Codes below 32, such as Backspace (8) and Enter (13), skip the hour filter and keep their
    // editing function. A key the frame's handler has set to 0 skips it too.
    if (Key.unicode() >= 32 && Field() != nullptr) {
        nUtilFrame::FiltrarTeclasHoras(nDBEdit, Field(), Key);
    }
}

// ---- TnFraMultiText ----------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnFraMultiText) {
    // The default given here must stay equal to the initial value of FPodeConfigurarAltura in the
    // class.
    P.Boolean("PodeConfigurarAltura", &TnFraMultiText::PodeConfigurarAltura,
              &TnFraMultiText::SetPodeConfigurarAltura)
        .Default(true);
}

TnFraMultiText::TnFraMultiText(TComponent* AOwner) : TnFraControle(AOwner) {
    SetHeight(122);
}

// Shares the free height equally: with 500 available, 100 fixed and 2 frames each gets (500 - 100)
// / 2 = 200. With 300 available the share is 100 and the minimum of 122 wins, so the frames
// together can then exceed the space. The test on AQuantidade also prevents a division by zero.
void TnFraMultiText::ConfigurarAltura(Integer AAlturaFixos, Integer AQuantidade, Integer ADisponivel) {
    if (ADisponivel == AAlturaFixos || !FPodeConfigurarAltura || AQuantidade <= 0) {
        return;
    }
    const Integer H = std::max<Integer>((ADisponivel - AAlturaFixos) / AQuantidade, 122);
    // An unchanged height is not set again, which spares the frame a needless layout.
    if (H != Height()) {
        SetHeight(H);
    }
}

void TnFraMultiText::FrameResize() {
    TWinControl* C = Control();
    // The base constructor sets the height before a subclass has created its control, so a layout
    // has to cope with none.
    if (C == nullptr) {
        return;
    }
    if (nBtnClique->Visible()) {
        // With a client width of 400, a control at 72 and a button 25 wide, the control gets 302
        // and the button starts at 374, leaving 1 pixel free at the right edge.
        C->SetWidth(std::max(0, ClientWidth() - C->Left() - nBtnClique->Width() - 1));
        nBtnClique->SetLeft(C->Left() + C->Width());
    } else {
        C->SetWidth(std::max(0, ClientWidth() - C->Left() - 1));
    }
}

// ---- TnFraCtrlDBMemo ---------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBMemo) {}

TnFraCtrlDBMemo::TnFraCtrlDBMemo(TComponent* AOwner) : TnFraMultiText(AOwner) {
    nDBMemo = new TnDBMemo(this);
    nDBMemo->SetName(QStringLiteral("nDBMemo"));
    nDBMemo->SetParent(this);
    nDBMemo->SetBounds(80, 0, 233, 119);
    // The anchors let the height follow the frame; the right edge is left out because FrameResize
    // computes the width.
    nDBMemo->SetAnchors(TAnchors{akLeft, akTop, akBottom});
    // With returns off, Enter is passed on to the frame's key handling in nDBMemoKeyPress instead
    // of being kept by the memo.
    nDBMemo->SetWantReturns(false);
    nDBMemo->SetTabOrder(0);
    nDBMemo->OnKeyDown = MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlDBMemo::ControlKeyDown);
    nDBMemo->OnKeyPress = MakeEvent(this, &TnFraCtrlDBMemo::nDBMemoKeyPress);
    nLabel->SetFocusControl(nDBMemo);
    nBtnClique->SetBounds(8, 21, nBtnClique->Width(), nBtnClique->Height());
    nBtnClique->SetCaption(QStringLiteral("[ ]"));
    nBtnClique->SetTabOrder(1);
    nBtnClique->OnClick = MakeEvent(this, &TnFraCtrlDBMemo::nBtnCliqueClick);
    nPopupMenu = new TnPopupMenu(this);
    nPopupMenu->SetName(QStringLiteral("nPopupMenu"));
    // This hidden item carries the Alt+Down shortcut. It is also the menu's first item, and
    // Configurar relies on a count of 1 to know that no variable lines were added yet.
    miExibirListaVar = new TMenuItem(this);
    miExibirListaVar->SetName(QStringLiteral("miExibirListaVar"));
    miExibirListaVar->SetCaption(QStringLiteral("Exibir Lista Var"));
    miExibirListaVar->SetShortCut(rtl::ShortCut(VK_DOWN, TShiftState{ssAlt}));
    miExibirListaVar->SetVisible(false);
    miExibirListaVar->OnClick = MakeEvent(this, &TnFraCtrlDBMemo::miExibirListaVarClick);
    nPopupMenu->Items()->Add(miExibirListaVar);
    SetInicialWidth(nDBMemo->Width());
}

TWinControl* TnFraCtrlDBMemo::GetControl() const {
    return nDBMemo;
}

TField* TnFraCtrlDBMemo::Field() const {
    return nDBMemo->Field();
}

TDataSource* TnFraCtrlDBMemo::DataSource() const {
    return nDBMemo->DataSource();
}

void TnFraCtrlDBMemo::SetDataSource(TDataSource* Value) {
    nDBMemo->SetDataSource(Value);
}

void TnFraCtrlDBMemo::SetarField(TField* AField) {
    nDBMemo->SetDataField(AField != nullptr ? AField->FieldName() : QString());
    TnFraMultiText::SetarField(AField);
}

void TnFraCtrlDBMemo::Configurar() {
    TnFraMultiText::Configurar();
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    // A length of 0 is not passed on, so the memo keeps the limit it had.
    if (Def->MaxLength() != 0) {
        nDBMemo->SetMaxLength(Def->MaxLength());
    }
    FPopupAtivo = Def->NomesValores()->Count() > 0;
    if (FPopupAtivo) {
        nBtnClique->SetVisible(true);
        // Only the hidden shortcut item is present before the first fill; the test keeps repeated
        // calls of Configurar from adding the lines twice.
        if (nPopupMenu->Items()->Count() == 1) {
            CriarListaPopupMenu();
        }
    }
    // The definition's events are assigned even when empty, so handlers set on the memo before are
    // dropped. This is also why SetControlOnChange ignores its argument in this class.
    nDBMemo->OnEnter = Def->OnEnter;
    nDBMemo->OnChange = Def->OnChange;
    nDBMemo->OnExit = Def->OnExit;
    // The layout comes last because the memo's width depends on whether the button was made
    // visible above.
    FrameResize();
}

void TnFraCtrlDBMemo::CriarListaPopupMenu() {
    nFraCtrlDB::CriarMenuVariaveis(FieldDefinicaoValido(), nPopupMenu, this,
                                   MakeEvent(this, &TnFraCtrlDBMemo::PopupMenuClick));
}

// Runs after the base has placed and sized the label. A label at 4 that is 70 wide with a button
// 25 wide puts the button at 49, so both end at 74.
void TnFraCtrlDBMemo::Alinhar(Integer ALabelWidth) {
    TnFraMultiText::Alinhar(ALabelWidth);
    if (nBtnClique->Visible()) {
        nBtnClique->SetLeft(nLabel->Left() + nLabel->Width() - nBtnClique->Width());
    }
}

// The base places a visible button to the right of the memo, and the helper then moves it to the
// left. In the reverse order the button would end up on the wrong side.
void TnFraCtrlDBMemo::FrameResize() {
    TnFraMultiText::FrameResize();
    nFraCtrlDB::AjustarComBotaoAEsquerda(this, nDBMemo);
}

void TnFraCtrlDBMemo::Clear() {
    nDBMemo->SetText(QString());
}

void TnFraCtrlDBMemo::SelectAll() {
    nDBMemo->PlainTextEdit()->selectAll();
}

TNotifyEvent TnFraCtrlDBMemo::ControlOnChange() const {
    return nDBMemo->OnChange;
}

QString TnFraCtrlDBMemo::GetFrameText() const {
    return nDBMemo->Text();
}

void TnFraCtrlDBMemo::SetFrameText(const QString& Value) {
    EscreverPeloLink(nDBMemo, Value);
}

// An Enter the memo wants must not reach ControlKeyPress, or the frame would handle it as well as
// the memo.
void TnFraCtrlDBMemo::nDBMemoKeyPress(TObject* Sender, QChar& Key) {
    if (Key == QChar(13) && nDBMemo->WantReturns()) {
        return;
    }
    ControlKeyPress(Sender, Key);
}

// A cancelled dialog returns before Inserir, so the dataset is not put into edit for nothing.
// Focus then goes back to the memo so that typing can continue after the inserted text.
void TnFraCtrlDBMemo::nBtnCliqueClick(TObject*) {
    QString Escolhido;
    if (!nFraCtrlDB::EscolherVariavel(FieldDefinicaoValido(), Escolhido)) {
        return;
    }
    Inserir(Escolhido);
    if (nDBMemo->CanFocus()) {
        nDBMemo->SetFocus();
    }
}

// The caption is the complete variable line; Inserir cuts it down to the part from the bracket on.
void TnFraCtrlDBMemo::PopupMenuClick(TObject* Sender) {
    if (auto* Item = dynamic_cast<TMenuItem*>(Sender)) {
        Inserir(Item->Caption());
    }
}

// Goes through the button's own click, so the shortcut and the button share one path. Without a
// visible button the shortcut does nothing.
void TnFraCtrlDBMemo::miExibirListaVarClick(TObject*) {
    if (nBtnClique->Visible()) {
        nBtnClique->Click();
    }
}

// The dataset enters edit first, since showing the field again afterwards would discard the
// insertion. Selected text is replaced; with no selection the text goes in at the caret.
void TnFraCtrlDBMemo::Inserir(const QString& ATexto) {
    EditarDataSet(Field());
    nDBMemo->SetSelText(nFraCtrlDB::ParteVariavel(ATexto));
}

// ---- TnFraCtrlDBComboBox -----------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBComboBox) {}

TnFraCtrlDBComboBox::TnFraCtrlDBComboBox(TComponent* AOwner)
    : TnFraControle(AOwner), FValores(std::make_unique<TStringList>()) {
    nDBComboBox = new TnDBComboBox(this);
    nDBComboBox->SetName(QStringLiteral("nDBComboBox"));
    nDBComboBox->SetParent(this);
    nDBComboBox->SetBounds(72, 2, 97, 21);
    nDBComboBox->SetTabOrder(0);
    nDBComboBox->OnClick = MakeEvent(this, &TnFraCtrlDBComboBox::nDBComboBoxClick);
    nDBComboBox->OnDropDown = MakeEvent(this, &TnFraCtrlDBComboBox::nDBComboBoxDropDown);
    nDBComboBox->OnKeyPress = MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlDBComboBox::ControlKeyPress);
    nDBComboBox->OnKeyDown = MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlDBComboBox::ControlKeyDown);
    nDBComboBox->OnChange = MakeEvent(this, &TnFraCtrlDBComboBox::ComboBoxChange);
    nBtnClique->SetTabOrder(1);
    nLabel->SetFocusControl(nDBComboBox);
    SetInicialWidth(nDBComboBox->Width());
}

bool TnFraCtrlDBComboBox::SetCorEdicao(bool AHabilitado) {
    nDBComboBox->SetColor(AHabilitado ? clWindow : clBtnFace);
    return true;
}

// The header only forward-declares TStringList, so the unique_ptr is destroyed here, where the
// full type is included.
TnFraCtrlDBComboBox::~TnFraCtrlDBComboBox() = default;

TWinControl* TnFraCtrlDBComboBox::GetControl() const {
    return nDBComboBox;
}

TField* TnFraCtrlDBComboBox::Field() const {
    return nDBComboBox->Field();
}

TDataSource* TnFraCtrlDBComboBox::DataSource() const {
    return nDBComboBox->DataSource();
}

void TnFraCtrlDBComboBox::SetDataSource(TDataSource* Value) {
    nDBComboBox->SetDataSource(Value);
}

void TnFraCtrlDBComboBox::SetarField(TField* AField) {
    nDBComboBox->SetDataField(AField != nullptr ? AField->FieldName() : QString());
    TnFraControle::SetarField(AField);
}

// The names are loaded and the field's text events installed before the link is reset, so that the
// reset shows the current value through the new events. A button handler is taken over only when
// one is assigned, and it then runs after an item is chosen.
void TnFraCtrlDBComboBox::Configurar() {
    TnFraControle::Configurar();
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    nDBComboBox->SetCharCase(Def->CharCase());
    nDBComboBox->SetStyle(Def->ComboBoxStyle());
    FValores->Assign(Def->NomesValores());
    AtualizaComboBoxLista();
    if (OnButtonClick()) {
        FOnButtonClickField = OnButtonClick();
    }
    nDBComboBox->DataLink()->Reset();
}

// Measures the items in the combo's own font. A widest item of 90 gives 115, and a list of empty
// items gives 20 + 25 = 45. This comes after the base call so that the measured width is the one
// that stays.
void TnFraCtrlDBComboBox::Alinhar(Integer ALabelWidth) {
    TnFraControle::Alinhar(ALabelWidth);
    const QFontMetrics Medida(nDBComboBox->Font()->ToQFont());
    Integer W = 20;
    for (Integer I = 0; I < nDBComboBox->Items()->Count(); ++I) {
        const QString Item = nDBComboBox->Items()->Strings(I);
        if (!Item.isEmpty()) {
            W = std::max<Integer>(W, Medida.horizontalAdvance(Item));
        }
    }
    SetInicialWidth(W + 25);
    nDBComboBox->SetWidth(InicialWidth());
}

// The index has to go as well as the text: GetFrameText looks at the index first and would still
// return the old item's value.
void TnFraCtrlDBComboBox::Clear() {
    nDBComboBox->SetText(QString());
    nDBComboBox->SetItemIndex(-1);
}

void TnFraCtrlDBComboBox::SelectAll() {
    // Qt returns no line edit for a combo that is not editable, and there is then no text to
    // select.
    if (QLineEdit* Edit = nDBComboBox->ComboBox()->lineEdit()) {
        Edit->selectAll();
    }
}

// Appends to both lists so that the indexes agree. The value is stored bare, without a name part,
// and GetFrameText returns such a line whole.
void TnFraCtrlDBComboBox::AddValorNomes(const QString& AValor, const QString& ANome) {
    nDBComboBox->Items()->Add(ANome);
    FValores->Add(AValor);
}

void TnFraCtrlDBComboBox::ClearItems() {
    nDBComboBox->Items()->Clear();
    FValores->Clear();
}

// Copies the lines but leaves the visible items alone; call AtualizaComboBoxLista afterwards to
// bring the names back in step.
void TnFraCtrlDBComboBox::SetValores(TStringList* Value) {
    FValores->Assign(Value);
}

// "Ativo=A" becomes the item "Ativo". Every line yields exactly one item, which keeps the indexes
// equal. With no lines, the field's text events are left as they were.
void TnFraCtrlDBComboBox::AtualizaComboBoxLista() {
    nDBComboBox->Items()->Clear();
    for (Integer I = 0; I < FValores->Count(); ++I) {
        const QString Linha = FValores->Strings(I);
        const qsizetype Igual = Linha.indexOf(u'=');
        nDBComboBox->Items()->Add(Igual < 0 ? Linha : Linha.left(Igual));
    }
    if (FValores->Count() > 0) {
        SetarEventosField();
    }
}

// Replaces the field's text events, which affects whatever else displays the same field. The
// handlers hold the definition's pointer and not the frame's, so the definition must live as long
// as they can be called.
void TnFraCtrlDBComboBox::SetarEventosField() {
    TField* F = FieldValido();
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    F->OnGetText = [Def](TField* Sender, QString& Text, bool DisplayText) {
        Def->FieldComboBoxGetTextEvent(Sender, Text, DisplayText);
    };
    F->OnSetText = [Def](TField* Sender, const QString& Text) { Def->FieldComboBoxSetTextEvent(Sender, Text); };
    nDBComboBox->Refresh();
}

QString TnFraCtrlDBComboBox::GetDisplayText() const {
    const QString Texto = nDBComboBox->Text();
    return Texto.isEmpty() ? TnFraControle::GetDisplayText() : Texto;
}

// The upper bound is tested against FValores, since the items can be changed apart from it. No
// selection (-1) and a line without "=" both give an empty string.
QString TnFraCtrlDBComboBox::ValorItemSelecionado() const {
    const Integer Indice = nDBComboBox->ItemIndex();
    return Indice >= 0 && Indice < FValores->Count() ? ParteValor(FValores->Strings(Indice)) : QString();
}

// With "Ativo=A" selected the result is "A"; with a plain "Ativo" it is the line itself. Without a
// usable index a typed text wins, and the field is asked only when the combo shows nothing.
QString TnFraCtrlDBComboBox::GetFrameText() const {
    const Integer Indice = nDBComboBox->ItemIndex();
    if (Indice >= 0 && Indice < FValores->Count()) {
        const QString Linha = FValores->Strings(Indice);
        const QString Valor = ParteValor(Linha);
        return Valor.isEmpty() ? Linha : Valor;
    }
    const QString Texto = nDBComboBox->Text();
    if (!Texto.isEmpty() || Field() == nullptr) {
        return Texto;
    }
    return Field()->AsString();
}

void TnFraCtrlDBComboBox::SetFrameText(const QString& Value) {
    // Into edit first: going there shows the field again.
    EditarDataSet(Field());
    if (ParteValor(Value).isEmpty()) {
        // The search does not stop at a match, so a later duplicate wins, and without a match the
        // -1 removes the selection. For the lines "Ativo=A" and "Inativo=I", the value "I" selects
        // item 1.
        Integer Achado = -1;
        for (Integer I = 0; I < FValores->Count(); ++I) {
            if (ParteValor(FValores->Strings(I)) == Value) {
                Achado = I;
            }
        }
        nDBComboBox->SetItemIndex(Achado);
    } else {
        const Integer Indice = nDBComboBox->Items()->IndexOf(Value);
        if (Indice >= 0) {
            nDBComboBox->SetItemIndex(Indice);
        } else {
            nDBComboBox->SetText(Value);
        }
    }
    if (TField* F = Field()) {
        F->SetEditText(Text());
    }
    // Called by hand after the field has its text, so the change expressions see the new value.
    // The handler is empty while ComboBoxChange runs its expressions, and the test covers a write
    // made from one of them.
    if (nDBComboBox->OnChange) {
        nDBComboBox->OnChange(nDBComboBox);
    }
}

// The hook is taken off while the expressions run, so an expression that writes this combo does
// not start them again. It is put back on both paths; after an exception the frame's own event is
// not called.
void TnFraCtrlDBComboBox::ComboBoxChange(TObject* Sender) {
    const TNotifyEvent Gancho = nDBComboBox->OnChange;
    nDBComboBox->OnChange = TNotifyEvent();
    try {
        ExecutarExpressoesAlteracao();
    } catch (...) {
        nDBComboBox->OnChange = Gancho;
        throw;
    }
    nDBComboBox->OnChange = Gancho;
    if (FComboboxOnChange) {
        FComboboxOnChange(Sender);
    }
}

// The field receives the value before the button handler runs, so the handler can read the new
// choice. FieldValido is used here, so a bound field is expected.
void TnFraCtrlDBComboBox::nDBComboBoxClick(TObject*) {
    nClientDataSet_U::SetarValorNomesValores(FValores.get(), FieldValido(), nDBComboBox->Text());
    if (FOnButtonClickField) {
        FOnButtonClickField(this);
    }
    if (BalloonCtrlAtivo()) {
        RenovarBalloon();
    }
}

void TnFraCtrlDBComboBox::nDBComboBoxDropDown(TObject*, bool& Allow) {
    if (Field() != nullptr && Field()->ReadOnly()) {
        Allow = false;
    }
}

// ---- TnFraCtrlDBScrollBox ----------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBScrollBox) {}

// The load and save events are the link between the box and the frame's text; a subclass only has
// to supply the text accessors.
TnFraCtrlDBScrollBox::TnFraCtrlDBScrollBox(TComponent* AOwner) : TnFraMultiText(AOwner) {
    nDBScrollBox = new TnDBScrollBox(this);
    nDBScrollBox->SetName(QStringLiteral("nDBScrollBox"));
    nDBScrollBox->SetParent(this);
    nDBScrollBox->SetBounds(72, 0, 249, 121);
    nDBScrollBox->SetColor(clWindow);
    nDBScrollBox->SetTabOrder(0);
    nDBScrollBox->OnLoadData = MakeEvent(this, &TnFraCtrlDBScrollBox::nDBScrollBoxLoadData);
    nDBScrollBox->OnSaveData = MakeEvent(this, &TnFraCtrlDBScrollBox::nDBScrollBoxSaveData);
    nBtnClique->SetTabOrder(1);
    SetInicialWidth(nDBScrollBox->Width());
}

TWinControl* TnFraCtrlDBScrollBox::GetControl() const {
    return nDBScrollBox;
}

TField* TnFraCtrlDBScrollBox::Field() const {
    return nDBScrollBox->Field();
}

TDataSource* TnFraCtrlDBScrollBox::DataSource() const {
    return nDBScrollBox->DataSource();
}

void TnFraCtrlDBScrollBox::SetDataSource(TDataSource* Value) {
    TnFraMultiText::SetDataSource(Value);
    nDBScrollBox->SetDataSource(Value);
}

void TnFraCtrlDBScrollBox::SetarField(TField* AField) {
    nDBScrollBox->SetDataField(AField != nullptr ? AField->FieldName() : QString());
    TnFraMultiText::SetarField(AField);
}

// The handler is kept in the frame because the user's changes arrive through DoChange and not from
// the box itself.
void TnFraCtrlDBScrollBox::SetControlOnChange(const TNotifyEvent& Value) {
    TnFraMultiText::SetControlOnChange(Value);
    FControlOnChange = Value;
}

// The second step also applies when the base returns early: a frame still at its initial 122
// becomes 195 even with PodeConfigurarAltura off. A computed height of 150 stays.
void TnFraCtrlDBScrollBox::ConfigurarAltura(Integer AAlturaFixos, Integer AQuantidade, Integer ADisponivel) {
    TnFraMultiText::ConfigurarAltura(AAlturaFixos, AQuantidade, ADisponivel);
    if (Height() <= 122) {
        SetHeight(195);
    }
}

void TnFraCtrlDBScrollBox::DoChange(TObject* Sender) {
    if (FControlOnChange) {
        FControlOnChange(Sender);
    }
    nDBScrollBox->DoChange(Sender);
}

// Text travels through the frame's Text in both directions, so what nDBScrollBoxSaveData stores is
// what the subclass reports at that moment. The loaded flag is left as it was passed.
void TnFraCtrlDBScrollBox::nDBScrollBoxLoadData(TObject*, const QString& AText, bool&) {
    SetText(AText);
}

void TnFraCtrlDBScrollBox::nDBScrollBoxSaveData(TObject*, QString& AText) {
    AText = Text();
}
