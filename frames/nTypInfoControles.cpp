/*
 * Builds a property editor out of small frames stacked in a parent and moves values between the
 * inner controls and the properties. The builder at the end picks a frame class by the property's
 * kind and walks sub-objects and collection items recursively, carrying top, indent, caption
 * prefix and widest label in one shared context. A frame gets its property through SetarPropInfo,
 * reads it again on entry and writes it on exit. Collection frames add and remove items by control
 * position and caption text, so the parent's control order has to match the order on screen.
 * Frames keep raw pointers into the class infos, which must outlive them.
 */
#include "frames/nTypInfoControles.h"

#include <QGuiApplication>
#include <algorithm>

#include "core/nTypInfo.h"
#include "platform/classes/Component.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nButton_U.h"
#include "ui/nCheckListBox_U.h"
#include "ui/nEdit_U.h"
#include "ui/nInputDlg_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMemo_U.h"

TARNEX_IMPLEMENT_CLASS(TnTIFra) {}
TARNEX_IMPLEMENT_CLASS(TnTIFraEdit) {}
TARNEX_IMPLEMENT_CLASS(TnTIFraEditInteiro) {}
TARNEX_IMPLEMENT_CLASS(TnTIFraEditReal) {}
TARNEX_IMPLEMENT_CLASS(TnTIFraComboBox) {}
TARNEX_IMPLEMENT_CLASS(TnTIFraCheckListBox) {}
TARNEX_IMPLEMENT_CLASS(TnTIFraMemo) {}
TARNEX_IMPLEMENT_CLASS(TnTIFraCollection) {}

namespace {

// Indent in pixels per nesting level. AddItem uses the same step for the first item of an empty
// collection, so frames added later line up with built ones.
constexpr Integer Recuo = 12;

// The text after the last "." of a caption.
QString UltimoComponente(const QString& ACaption) {
    // Without a dot P is -1 and the caption comes back whole; "Itens[0].Partes" gives "Partes".
    const qsizetype P = ACaption.lastIndexOf(u'.');
    return P < 0 ? ACaption : ACaption.mid(P + 1);
}

// Null for a control that is no property frame, so callers can walk a parent that holds other
// controls too.
TnTIFra* FrameEm(TWinControl* AParent, Integer AIndex) {
    return dynamic_cast<TnTIFra*>(AParent->Controls(AIndex));
}

// Linear search of the parent's control list, -1 when absent. AddItem and DeletarItem take this
// position as the order on screen.
Integer IndiceDe(TWinControl* AParent, const TControl* AControl) {
    for (Integer I = 0; I < AParent->ControlCount(); ++I) {
        if (AParent->Controls(I) == AControl) {
            return I;
        }
    }
    return -1;
}

// The recursion's shared state.
struct TContexto {
    TComponent* Owner;
    TWinControl* Parent;
    // Names to leave out or to show, by IsIgnore. Null together with IsIgnore false matches
    // nothing, so no frame is made.
    TStrings* List;
    bool IsIgnore;
    // True when List holds dotted paths such as "Fonte.Cor"; otherwise the bare property name is
    // compared at whatever depth it occurs.
    bool ListIsFull;
    Integer Top;
    Integer Left;
    // Prefix of the labels. ProcessarItens changes it for the items and restores it afterwards.
    QString Caption;
    // Starts at SemControles, the smallest Integer, so the first label's right edge replaces it.
    Integer MaxWidth;
    TNotifyEvent OnChange;
};

// Declared ahead because Processar and ProcessarItens call each other.
void Processar(TContexto& C, TnClassInfo* AInfo, const QString& APrefixo);

// Builds the items' frames after the collection's own. AFra keeps one class info per item in
// collection order, so the position there equals the item's index, which DeletarItem counts on.
// Left and Caption are put back at the end, while Top goes on growing.
void ProcessarItens(TContexto& C, TnTIFraCollection* AFra, TnPropInfo* AProp, const QString& APrefixo) {
    TCollection* Colecao = AFra->Collection();
    const QString CaptionAntes = C.Caption;
    C.Left += Recuo;
    // The prefix carries no index: "Itens" inside "Pedido." gives "Pedido.Itens.", so one list
    // entry covers that property in every item.
    const QString PrefixoItens = C.ListIsFull ? APrefixo + AProp->Name() + u'.' : QString();
    for (int J = 0; J < Colecao->Count(); ++J) {
        // Labels of item 2 of "Itens" begin with "Itens[2]."; DeletarItem later finds and
        // renumbers the frames by this text.
        C.Caption = AProp->Name() + u'[' + QString::number(J) + QStringLiteral("].");
        Processar(C, AFra->AdicionarItemInfo(Colecao->Items(J)), PrefixoItens);
    }
    // The parent's last control is now the last frame of the items or, if they made none, the one
    // that was last before them. AddItem inserts after it.
    AFra->FraUltimo = FrameEm(C.Parent, C.Parent->ControlCount() - 1);
    if (AFra->FraUltimo == nullptr) {
        AFra->FraUltimo = AFra;
    }
    if (C.ListIsFull) {
        // Kept for AddItem, which rebuilds the same paths for a new item; an empty PreName tells
        // it that names are unqualified.
        AFra->PreName = PrefixoItens;
    }
    C.Caption = CaptionAntes;
    C.Left -= Recuo;
}

// Makes the frames of one object in sorted order, going into a sub-object before the next
// property, so the result is depth first. Left is restored after each descent; Top and MaxWidth
// run on through the whole recursion.
void Processar(TContexto& C, TnClassInfo* AInfo, const QString& APrefixo) {
    AInfo->SortProperties();
    const Integer N = AInfo->PropertyCount();
    for (Integer I = 0; I < N; ++I) {
        TnPropInfo* Prop = AInfo->Properties(I);
        const bool Classe = Prop->Kind() == tkClass;
        // A property without a setter is kept only when it is an object, whose own properties can
        // still be edited through the pointer.
        if (!Prop->HasGetProc() || (!Prop->HasSetProc() && !Classe)) {
            continue;
        }
        const QString Chave = APrefixo + Prop->Name();
        // Skipping here also skips the descent: leaving out "Fonte" hides its sub-properties too.
        if (C.List != nullptr && C.IsIgnore && C.List->IndexOf(Chave) >= 0) {
            continue;
        }
        // A sub-object must be listed itself for its members to be reached: with full paths,
        // "Fonte.Cor" shows nothing unless "Fonte" is listed as well.
        if (!C.IsIgnore && (C.List == nullptr || C.List->IndexOf(Chave) < 0)) {
            continue;
        }
        TnTIFra* Fra = nullptr;
        // This Classe is the frame class and hides the Boolean of the same name inside the block;
        // the test after the block uses the Boolean again.
        if (TClass Classe = nTypInfoControles::ClasseFrame(Prop)) {
            Fra = static_cast<TnTIFra*>(Classe->CreateInstance(C.Owner));
            // Many frames of one class share the owner, so they go without a name rather than risk
            // a duplicate.
            Fra->SetName(QString());
            Fra->SetParent(C.Parent);
            // The extra pixel is the gap Empilhar keeps too. From C.Top 0, a 21-pixel frame sits
            // at 1 and the next one at 23.
            Fra->SetBounds(0, C.Top + 1, std::max(Fra->Width(), C.Parent->ClientWidth()), Fra->Height());
            Fra->SetAnchors(TAnchors{akLeft, akTop, akRight});
            Fra->nLabel->SetLeft(C.Left);
            Fra->SetarPropInfo(Prop);
            // SetarPropInfo has just put the bare name in the label, so the prefix goes in after
            // it, and the width is measured once the caption is complete.
            Fra->nLabel->SetCaption(C.Caption + Fra->nLabel->Caption());
            C.MaxWidth = std::max(C.MaxWidth, Fra->nLabel->Left() + Fra->nLabel->Width());
            // Hooked up after the first read, so filling the control does not report a change to
            // the caller.
            Fra->SetControlOnChange(C.OnChange);
            C.Top = Fra->Top() + Fra->Height();
        }
        if (!Classe) {
            continue;
        }
        auto* PropClasse = static_cast<TnClassPropInfo*>(Prop);
        // A null object has nothing to descend into, and a string list is edited whole in its
        // memo. A collection passes here for its own properties; its items follow below.
        if (PropClasse->Value() != nullptr && dynamic_cast<TnTIFraMemo*>(Fra) == nullptr) {
            // The sub-object's class info lives with the property's, as long as the frames.
            C.Left += Recuo;
            Processar(C, PropClasse->nClassInfo(), C.ListIsFull ? APrefixo + Prop->Name() + u'.' : QString());
            C.Left -= Recuo;
        }
        if (auto* FraColecao = dynamic_cast<TnTIFraCollection*>(Fra)) {
            ProcessarItens(C, FraColecao, Prop, APrefixo);
        }
    }
}

}  // namespace

// ---- TnTIFra -----------------------------------------------------------------------------------

TnTIFra::TnTIFra(TComponent* AOwner) : TFrame(AOwner) {
    // Virtual calls made while this constructor runs reach the base Controle(), which is null, so
    // a resize here touches no inner control.
    SetBounds(0, 0, 320, 21);
    nLabel = new TnLabel(this);
    nLabel->SetName(QStringLiteral("nLabel"));
    nLabel->SetParent(this);
    nLabel->SetLeft(8);
    nLabel->SetTop(4);
    OnEnter = MakeEvent(this, &TnTIFra::FrameEnter);
    OnExit = MakeEvent(this, &TnTIFra::FrameExit);
}

// Derived classes prepare their lists or targets first and call this last, because it ends in the
// virtual LerProp, which needs them ready.
void TnTIFra::SetarPropInfo(TnPropInfo* Value) {
    FPropInfo = Value;
    nLabel->SetCaption(Value->Name());
    LerProp();
}

void TnTIFra::ControlKeyPress(TObject* Sender, QChar& Key) {
    if (Key != QChar(13)) {
        return;
    }
    // Enter is swallowed before the other tests, so the control does not handle it even when there
    // is nowhere to move.
    Key = QChar();
    auto* Atual = dynamic_cast<TWinControl*>(Sender);
    if (Atual == nullptr || Parent() == nullptr) {
        return;
    }
    const bool Voltar = QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    Parent()->SelectNext(Atual, !Voltar, true);
}

// Reads again because the property may have changed since the frame last showed it.
void TnTIFra::FrameEnter(TObject*) {
    LerProp();
}

void TnTIFra::FrameExit(TObject*) {
    try {
        GravarProp();
    } catch (...) {
        // The focus returns before the exception goes on, so the error appears with the refused
        // value's control active. The frame itself takes it when there is no inner control or that
        // one cannot be focused.
        if (TWinControl* C = Controle(); C != nullptr && C->CanFocus()) {
            C->SetFocus();
        } else {
            SetFocus();
        }
        throw;
    }
}

void TnTIFra::Resize() {
    TFrame::Resize();
    // A derived constructor may set its size before creating the control; FrameResize would then
    // dereference null.
    if (Controle() != nullptr) {
        FrameResize();
    }
}

void TnTIFra::AlinharControle(TControl* AControle, Integer AMaxWidth) {
    // Left comes first because FrameResize works out the width from it: AMaxWidth 100 in a
    // 320-pixel frame gives left 104 and width 214.
    AControle->SetLeft(AMaxWidth + 4);
    FrameResize();
}

// ---- Edits -------------------------------------------------------------------------------------

TnTIFraEdit::TnTIFraEdit(TComponent* AOwner) : TnTIFra(AOwner) {
    nEdit = new TnEdit(this);
    nEdit->SetName(QStringLiteral("nEdit"));
    nEdit->SetParent(this);
    nEdit->SetBounds(104, 0, 209, 21);
    nEdit->SetTabStop(true);
    nEdit->OnKeyPress = MakeEvent(static_cast<TnTIFra*>(this), &TnTIFra::ControlKeyPress);
}

TWinControl* TnTIFraEdit::Controle() const {
    return nEdit;
}

TNotifyEvent TnTIFraEdit::ControlOnChange() const {
    return nEdit->OnChange;
}

void TnTIFraEdit::SetControlOnChange(const TNotifyEvent& Value) {
    nEdit->OnChange = Value;
}

void TnTIFraEdit::Alinhar(Integer AMaxWidth) {
    AlinharControle(nEdit, AMaxWidth);
}

void TnTIFraEdit::GravarProp() {
    FPropInfo->SetAsString(nEdit->Text());
}

void TnTIFraEdit::LerProp() {
    nEdit->SetText(FPropInfo->AsString());
}

void TnTIFraEdit::FrameResize() {
    // A label reaching past the frame's edge would make the width negative, so it stops at 0.
    nEdit->SetWidth(std::max(0, ClientWidth() - nEdit->Left() - 2));
}

TnTIFraEditInteiro::TnTIFraEditInteiro(TComponent* AOwner) : TnTIFraEdit(AOwner) {
    // Replaces the Enter handler the base constructor set. The member is virtual, so the override
    // in TnTIFraEditReal is reached through this same binding.
    nEdit->OnKeyPress = MakeEvent(this, &TnTIFraEditInteiro::nEditKeyPress);
}

void TnTIFraEditInteiro::nEditKeyPress(TObject* Sender, QChar& Key) {
    // Filters keystrokes, not the whole text: "1-2" can be typed and is left for the property to
    // judge on exit. Accepted keys still pass through ControlKeyPress so that Enter moves on.
    if (Key == QChar(8) || Key == QChar(13) || Key == u'-' || (Key >= u'0' && Key <= u'9')) {
        ControlKeyPress(Sender, Key);
        return;
    }
    Key = QChar();
}

TnTIFraEditReal::TnTIFraEditReal(TComponent* AOwner) : TnTIFraEditInteiro(AOwner) {}

void TnTIFraEditReal::nEditKeyPress(TObject* Sender, QChar& Key) {
    // Handled before the integer filter, which would blank both characters. With "," as the
    // separator, typing "1.5" enters "1,5".
    if (Key == u',' || Key == u'.') {
        Key = rtl::FormatSettings().DecimalSeparator;
        return;
    }
    TnTIFraEditInteiro::nEditKeyPress(Sender, Key);
}

// ---- Combo box ---------------------------------------------------------------------------------

TnTIFraComboBox::TnTIFraComboBox(TComponent* AOwner) : TnTIFra(AOwner) {
    nComboBox = new TComboBox(this);
    nComboBox->SetName(QStringLiteral("nComboBox"));
    nComboBox->SetParent(this);
    nComboBox->SetStyle(csDropDownList);
    nComboBox->SetBounds(104, 0, 145, 21);
    nComboBox->SetTabStop(true);
    nComboBox->OnKeyPress = MakeEvent(static_cast<TnTIFra*>(this), &TnTIFra::ControlKeyPress);
}

TWinControl* TnTIFraComboBox::Controle() const {
    return nComboBox;
}

TNotifyEvent TnTIFraComboBox::ControlOnChange() const {
    return nComboBox->OnChange;
}

void TnTIFraComboBox::SetControlOnChange(const TNotifyEvent& Value) {
    nComboBox->OnChange = Value;
}

void TnTIFraComboBox::SetarPropInfo(TnPropInfo* Value) {
    // The names must be in place before the base call, whose read looks the current value up among
    // them. They are added without clearing, so a frame takes one property in its lifetime.
    if (auto* E = dynamic_cast<TnEnumerationPropInfo*>(Value)) {
        for (const QString& Nome : E->RangeNames()) {
            nComboBox->Items()->Add(Nome);
        }
    }
    TnTIFra::SetarPropInfo(Value);
}

void TnTIFraComboBox::Alinhar(Integer AMaxWidth) {
    AlinharControle(nComboBox, AMaxWidth);
}

void TnTIFraComboBox::GravarProp() {
    FPropInfo->SetAsString(nComboBox->Text());
}

void TnTIFraComboBox::LerProp() {
    // A value that is not among the names gives index -1, which leaves nothing selected.
    nComboBox->SetItemIndex(nComboBox->Items()->IndexOf(FPropInfo->AsString()));
}

void TnTIFraComboBox::FrameResize() {
    nComboBox->SetWidth(std::max(0, ClientWidth() - nComboBox->Left() - 2));
}

// ---- Check list box ----------------------------------------------------------------------------

TnTIFraCheckListBox::TnTIFraCheckListBox(TComponent* AOwner) : TnTIFra(AOwner) {
    SetHeight(97);
    nCheckListBox = new TnCheckListBox(this);
    nCheckListBox->SetName(QStringLiteral("nCheckListBox"));
    nCheckListBox->SetParent(this);
    nCheckListBox->SetItemHeight(13);
    nCheckListBox->SetBounds(104, 0, 209, 97);
    nCheckListBox->SetTabStop(true);
    nCheckListBox->OnKeyPress = MakeEvent(static_cast<TnTIFra*>(this), &TnTIFra::ControlKeyPress);
}

TWinControl* TnTIFraCheckListBox::Controle() const {
    return nCheckListBox;
}

TNotifyEvent TnTIFraCheckListBox::ControlOnChange() const {
    return nCheckListBox->OnClickCheck;
}

void TnTIFraCheckListBox::SetControlOnChange(const TNotifyEvent& Value) {
    nCheckListBox->OnClickCheck = Value;
}

void TnTIFraCheckListBox::SetarPropInfo(TnPropInfo* Value) {
    // Boxes are made before the base call, since its read can check only those that exist.
    if (auto* S = dynamic_cast<TnSetPropInfo*>(Value)) {
        for (const QString& Nome : S->RangeNames()) {
            nCheckListBox->Items()->Add(Nome);
        }
    }
    TnTIFra::SetarPropInfo(Value);
}

void TnTIFraCheckListBox::Alinhar(Integer AMaxWidth) {
    AlinharControle(nCheckListBox, AMaxWidth);
}

void TnTIFraCheckListBox::GravarProp() {
    QStringList Marcados;
    for (Integer I = 0; I < nCheckListBox->Items()->Count(); ++I) {
        if (nCheckListBox->Checked(I)) {
            Marcados << nCheckListBox->Items()->Strings(I);
        }
    }
    // Members come in list order: with the first and third of a, b, c checked the text is "[a,c]",
    // and with none "[]".
    FPropInfo->SetAsString(u'[' + Marcados.join(u',') + u']');
}

void TnTIFraCheckListBox::LerProp() {
    // Brackets and spaces are optional when reading: "[a, c]" and "a,c" both check a and c and
    // uncheck the rest.
    QString Texto = FPropInfo->AsString().trimmed();
    if (Texto.startsWith(u'[')) {
        Texto.remove(0, 1);
    }
    if (Texto.endsWith(u']')) {
        Texto.chop(1);
    }
    QStringList Membros;
    for (const QString& M : Texto.split(u',', Qt::SkipEmptyParts)) {
        Membros << M.trimmed();
    }
    for (Integer I = 0; I < nCheckListBox->Items()->Count(); ++I) {
        nCheckListBox->SetChecked(I, Membros.contains(nCheckListBox->Items()->Strings(I), Qt::CaseInsensitive));
    }
}

void TnTIFraCheckListBox::FrameResize() {
    nCheckListBox->SetWidth(std::max(0, ClientWidth() - nCheckListBox->Left() - 2));
}

// ---- Memo --------------------------------------------------------------------------------------

TnTIFraMemo::TnTIFraMemo(TComponent* AOwner) : TnTIFra(AOwner) {
    SetHeight(97);
    nMemo = new TnMemo(this);
    nMemo->SetName(QStringLiteral("nMemo"));
    nMemo->SetParent(this);
    nMemo->SetWordWrap(false);
    nMemo->SetBounds(104, 0, 209, 97);
    // No ControlKeyPress here, unlike the other controls: Enter has to stay with the memo to start
    // a new line.
    nMemo->SetTabStop(true);
}

TWinControl* TnTIFraMemo::Controle() const {
    return nMemo;
}

TNotifyEvent TnTIFraMemo::ControlOnChange() const {
    return nMemo->OnChange;
}

void TnTIFraMemo::SetControlOnChange(const TNotifyEvent& Value) {
    nMemo->OnChange = Value;
}

void TnTIFraMemo::SetarPropInfo(TnPropInfo* Value) {
    // The static cast rests on ClasseFrame, which picks this class for tkClass properties alone.
    // FStrings is set first because the base call already reads through it.
    FStrings = dynamic_cast<TStrings*>(static_cast<TnClassPropInfo*>(Value)->Value());
    TnTIFra::SetarPropInfo(Value);
}

void TnTIFraMemo::Alinhar(Integer AMaxWidth) {
    AlinharControle(nMemo, AMaxWidth);
}

void TnTIFraMemo::GravarProp() {
    if (FStrings != nullptr) {
        FStrings->Assign(*nMemo->Lines());
    }
}

void TnTIFraMemo::LerProp() {
    if (FStrings != nullptr) {
        nMemo->Lines()->Assign(*FStrings);
    }
}

void TnTIFraMemo::FrameResize() {
    nMemo->SetWidth(std::max(0, ClientWidth() - nMemo->Left() - 2));
}

// ---- Collection --------------------------------------------------------------------------------

TnTIFraCollection::TnTIFraCollection(TComponent* AOwner) : TnTIFra(AOwner) {
    sbAdd = new TnButton(this);
    sbAdd->SetName(QStringLiteral("sbAdd"));
    sbAdd->SetParent(this);
    sbAdd->SetBounds(128, 0, 41, 21);
    sbAdd->SetCaption(QStringLiteral("Add"));
    sbAdd->OnClick = MakeEvent(this, &TnTIFraCollection::sbAddClick);
    sbDel = new TnButton(this);
    sbDel->SetName(QStringLiteral("sbDel"));
    sbDel->SetParent(this);
    sbDel->SetBounds(176, 0, 41, 21);
    sbDel->SetCaption(QStringLiteral("Del"));
    sbDel->OnClick = MakeEvent(this, &TnTIFraCollection::sbDelClick);
    FraUltimo = this;
}

// Defined here because destroying the unique_ptr elements needs the complete TnClassInfo, which
// the header only declares.
TnTIFraCollection::~TnTIFraCollection() = default;

void TnTIFraCollection::SetarPropInfo(TnPropInfo* Value) {
    FCollection = dynamic_cast<TCollection*>(static_cast<TnClassPropInfo*>(Value)->Value());
    TnTIFra::SetarPropInfo(Value);
}

void TnTIFraCollection::Alinhar(Integer AMaxWidth) {
    // With AMaxWidth 100, Add goes to 104 and Del, after Add's 41 pixels and a gap of 4, to 149.
    sbAdd->SetLeft(AMaxWidth + 4);
    sbDel->SetLeft(sbAdd->Left() + sbAdd->Width() + 4);
}

// The info lives on the heap, so the returned pointer stays valid while the vector grows. Items
// have to be added in collection order, as entry k stands for item k.
TnClassInfo* TnTIFraCollection::AdicionarItemInfo(TObject* AItem) {
    FListanTypInfo.push_back(std::make_unique<TnClassInfo>(AItem));
    return FListanTypInfo.back().get();
}

void TnTIFraCollection::sbAddClick(TObject*) {
    AddItem();
}

void TnTIFraCollection::sbDelClick(TObject*) {
    DelItem();
}

void TnTIFraCollection::Mudou() {
    if (FControlOnChange) {
        FControlOnChange(this);
    }
}

void TnTIFraCollection::AddItem() {
    TWinControl* Pai = Parent();
    if (FCollection == nullptr || Pai == nullptr) {
        return;
    }
    // What follows the collection's frames leaves the parent while the new item's are made.
    std::vector<TControl*> Seguintes;
    // New frames are appended at the end of the parent's list. Taking out what follows FraUltimo
    // makes that end the right place; the controls return below in the same order.
    for (Integer I = IndiceDe(Pai, FraUltimo) + 1; I < Pai->ControlCount(); ++I) {
        Seguintes.push_back(Pai->Controls(I));
    }
    for (TControl* C : Seguintes) {
        C->SetParent(nullptr);
    }
    // The count before the addition is the index of the new item.
    const Integer Indice = FCollection->Count();
    TnClassInfo* Info = AdicionarItemInfo(FCollection->Add());
    const Integer Esquerda = FraUltimo->nLabel->Left() + (FraUltimo == this ? Recuo : 0);
    const QString Caption = UltimoComponente(nLabel->Caption()) + u'[' + QString::number(Indice) + QStringLiteral("].");
    // A null list in ignore mode filters nothing out, and a non-empty PreName switches the full
    // paths on again.
    nTypInfoControles::CriarControles(Info, Owner(), Pai, nullptr, true, !PreName.isEmpty(), PreName,
                                      FraUltimo->Top() + FraUltimo->Height(), Esquerda, Caption,
                                      FControlOnChange);
    if (auto* Ultimo = FrameEm(Pai, Pai->ControlCount() - 1)) {
        FraUltimo = Ultimo;
    }
    const Integer Inicio = Pai->ControlCount();
    for (TControl* C : Seguintes) {
        C->SetParent(Pai);
    }
    // The controls put back still have their old tops. CriarControles also aligned to the new
    // labels alone, so the whole parent is aligned once more.
    nTypInfoControles::Empilhar(Pai, Inicio);
    nTypInfoControles::AlinharFrames(Pai);
    Mudou();
}

void TnTIFraCollection::DelItem() {
    if (FListanTypInfo.empty()) {
        return;
    }
    const Integer N = static_cast<Integer>(FListanTypInfo.size());
    // The default text, such as "0..2" for three items, is a hint and no number: accepted as it
    // stands it becomes -1 and deletes nothing.
    const QString Resposta = nDialogs::nInputBox(QStringLiteral("Deletar"), QStringLiteral("Index: "),
                                                 QStringLiteral("0..") + QString::number(N - 1));
    bool Ok = false;
    Integer K = Resposta.trimmed().toInt(&Ok);
    if (!Ok) {
        K = -1;
    }
    if (K < 0 || K >= N) {
        Mudou();
        return;
    }
    DeletarItem(K);
}

// Removes the item from the infos, the collection and the parent, then lowers the numbers in later
// captions so that caption, info and item index agree again. AIndex must be in range, which
// DelItem checks.
void TnTIFraCollection::DeletarItem(Integer AIndex) {
    TWinControl* Pai = Parent();
    FListanTypInfo.erase(FListanTypInfo.begin() + AIndex);
    if (FCollection != nullptr && AIndex < FCollection->Count()) {
        FCollection->Delete(AIndex);
    }
    const QString Nome = UltimoComponente(nLabel->Caption());
    // The closing bracket belongs to the key, so "Itens[1]" does not match "Itens[10]".
    const QString Chave = Nome + u'[' + QString::number(AIndex) + u']';
    // The item's frames: those captioned "<name>[k]..." after this frame, up to FraUltimo.
    Integer I = IndiceDe(Pai, this) + 1;
    while (I < Pai->ControlCount()) {
        TnTIFra* F = FrameEm(Pai, I);
        if (F != nullptr && F->nLabel->Caption().startsWith(Chave)) {
            break;
        }
        if (F == FraUltimo) {
            I = Pai->ControlCount();
            break;
        }
        ++I;
    }
    const Integer Inicio = I;
    while (I < Pai->ControlCount()) {
        TnTIFra* F = FrameEm(Pai, I);
        if (F == nullptr || !F->nLabel->Caption().startsWith(Chave)) {
            break;
        }
        const bool EraUltimo = F == FraUltimo;
        if (EraUltimo) {
            FraUltimo = I > 0 ? FrameEm(Pai, I - 1) : this;
        }
        delete F;
        if (EraUltimo) {
            break;
        }
    }
    // The later items' captions one number down, up to FraUltimo.
    if (FraUltimo != this) {
        // After the last item is removed FraUltimo lies before Inicio, and the loop does not run.
        const Integer Fim = IndiceDe(Pai, FraUltimo);
        for (Integer J = Inicio; J <= Fim; ++J) {
            TnTIFra* F = FrameEm(Pai, J);
            if (F == nullptr) {
                continue;
            }
            const QString C = F->nLabel->Caption();
            const qsizetype A = C.indexOf(u'[');
            const qsizetype B = C.indexOf(u']');
            if (C.startsWith(Nome + u'[') && B > A) {
                // In "Itens[2].Nome" A is 5 and B is 7; the 2 between them becomes 1 and the rest
                // is kept, giving "Itens[1].Nome".
                F->nLabel->SetCaption(C.left(A + 1) + QString::number(C.mid(A + 1, B - A - 1).toInt() - 1) +
                                      C.mid(B));
            }
        }
    }
    nTypInfoControles::Empilhar(Pai, Inicio);
    Mudou();
}

// ---- Builder -----------------------------------------------------------------------------------

namespace nTypInfoControles {

// For object properties the instance decides, not the declared type; a null object fails both
// casts and gets the label-only base. Processar accepts a null class and makes no frame.
TClass ClasseFrame(TnPropInfo* AProp) {
    switch (AProp->Kind()) {
        case tkUnknown:
        case tkArray:
        case tkRecord:
            return TnTIFra::StaticClass();
        case tkInteger:
        case tkInt64:
            return TnTIFraEditInteiro::StaticClass();
        case tkChar:
        case tkString:
        case tkWChar:
        case tkLString:
        case tkWString:
        case tkVariant:
        case tkUString:
            return TnTIFraEdit::StaticClass();
        case tkEnumeration:
            return TnTIFraComboBox::StaticClass();
        case tkFloat:
            return TnTIFraEditReal::StaticClass();
        case tkSet:
            return TnTIFraCheckListBox::StaticClass();
        case tkClass: {
            TObject* Objeto = static_cast<TnClassPropInfo*>(AProp)->Value();
            if (dynamic_cast<TStrings*>(Objeto) != nullptr) {
                return TnTIFraMemo::StaticClass();
            }
            if (dynamic_cast<TCollection*>(Objeto) != nullptr) {
                return TnTIFraCollection::StaticClass();
            }
            return TnTIFra::StaticClass();
        }
        default:
            return nullptr;
    }
}

Integer CriarControles(TnClassInfo* AClassInfo, TComponent* AOwner, TWinControl* AParent, TStrings* AList,
                       bool AIsIgnore, bool AListIsFull, const QString& AName, Integer ATop, Integer ALeft,
                       const QString& ACaption, const TNotifyEvent& AOnChange) {
    TContexto C{AOwner, AParent, AList, AIsIgnore, AListIsFull, ATop, ALeft, ACaption, SemControles, AOnChange};
    AParent->DisableAlign();
    try {
        Processar(C, AClassInfo, AListIsFull ? AName : QString());
    } catch (...) {
        // Without this the parent would stay with its aligning switched off after a failure.
        // Frames made so far remain.
        AParent->EnableAlign();
        throw;
    }
    AParent->EnableAlign();
    // The widest label is known only after the whole tree is built. MaxWidth covers the frames of
    // this call, not those the parent held before.
    for (Integer I = 0; I < AParent->ControlCount(); ++I) {
        if (TnTIFra* F = FrameEm(AParent, I)) {
            F->Alinhar(C.MaxWidth);
        }
    }
    return C.MaxWidth;
}

Integer AlinharFrames(TWinControl* AParent) {
    Integer Max = SemControles;
    for (Integer I = 0; I < AParent->ControlCount(); ++I) {
        if (TnTIFra* F = FrameEm(AParent, I)) {
            Max = std::max(Max, F->nLabel->Left() + F->nLabel->Width());
        }
    }
    for (Integer I = 0; I < AParent->ControlCount(); ++I) {
        if (TnTIFra* F = FrameEm(AParent, I)) {
            F->Alinhar(Max);
        }
    }
    return Max;
}

void Empilhar(TWinControl* AParent, Integer AIndex) {
    // A control is placed from the one before it, so control 0 keeps its top. One at 40 with
    // height 21 puts the next at 62; controls that are no property frames move as well.
    for (Integer I = std::max<Integer>(AIndex, 1); I < AParent->ControlCount(); ++I) {
        TControl* Anterior = AParent->Controls(I - 1);
        AParent->Controls(I)->SetTop(Anterior->Top() + Anterior->Height() + 1);
    }
}

}  // namespace nTypInfoControles
