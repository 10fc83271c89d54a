/*
 * Builds the dialog in code and moves data between the caller's list, the private copies in FSets
 * and the fields of the panel. ShowScapes puts one copy into the fields and StoreShown decodes the
 * fields back into it. List items and FSets run in parallel, so one index means the same set in
 * both, and additions and deletions must touch both. The panel's Tag, not the list selection, says
 * whose strings the fields hold. FNameChangeOff mutes the name field's handler while code changes
 * the list or the field.
 */
#include "viewer/nrwCfgScapes.h"

#include "core/nUtilHelp.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/StdCtrls.h"
#include "viewer/nrwEscEdit.h"
#include "viewer/nrwScapes.h"

TARNEX_IMPLEMENT_CLASS(TfrmCfgScapes) {}

namespace {

// Indexed by the value of TnrwScapesType, so the order here must follow that enumeration. The
// texts are UTF-8 and need fromUtf8.
const char* const Rotulos[nrwScapesCount] = {"Nome",
                                             "Início Página",
                                             "Fim Página",
                                             "Tamanho",
                                             "Orientação",
                                             "Normal (10cpp)",
                                             "Elite (12cpp)",
                                             "Compactado (17cpp)",
                                             "Elite Compactado (20cpp)",
                                             "Negrito ativado",
                                             "Negrito desativado",
                                             "Sublinhado ativado",
                                             "Sublinhado desativado"};

// "nrwscEsc10cpp" -> "Esc10cpp"
QString Sufixo(TnrwScapesType Tipo) {
    // Five is the length of the prefix "nrwsc"; the rest completes component names such as
    // "lblEsc10cpp" and "edtEsc10cpp".
    return nrwScapes::ScapesKey(Tipo).mid(5);
}

TButton* NovoBotao(TfrmCfgScapes* Form, const char* Nome, const QString& Caption, Integer Left, Integer Top) {
    auto* Botao = new TButton(Form);
    Botao->SetName(QString::fromLatin1(Nome));
    Botao->SetParent(Form);
    Botao->SetBounds(Left, Top, 75, 25);
    Botao->SetCaption(Caption);
    return Botao;
}

}  // namespace

TfrmCfgScapes::TfrmCfgScapes(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("frmCfgScapes"));
    SetCaption(QStringLiteral("Configurar ESC-Seqüência"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientWidth(520);
    SetClientHeight(378);
    OnKeyDown = MakeEvent(this, &TfrmCfgScapes::FormKeyDown);

    lboxEsc = new TListBox(this);
    lboxEsc->SetName(QStringLiteral("lboxEsc"));
    lboxEsc->SetParent(this);
    lboxEsc->SetBounds(8, 8, 150, 326);
    lboxEsc->SetTabStop(true);
    lboxEsc->OnClick = MakeEvent(this, &TfrmCfgScapes::lboxEscClick);

    panData = new TPanel(this);
    panData->SetName(QStringLiteral("panData"));
    panData->SetParent(this);
    panData->SetBounds(166, 8, 346, 326);
    panData->SetBevelOuter(bvLowered);
    panData->SetCaption(QString());
    panData->SetTag(-1);
    panData->OnExit = MakeEvent(this, &TfrmCfgScapes::panDataExit);

    // Rows lie 24 pixels apart: the last of the 13, row 12, starts at 8 + 12 * 24 = 296 and its
    // field ends at 317, inside the 326-pixel panel. The name takes a plain edit and leaves
    // FEscEdits[0] null, which is why the loops that show, store and clear the strings start at 1.
    for (int T = 0; T < nrwScapesCount; ++T) {
        const auto Tipo = static_cast<TnrwScapesType>(T);
        const Integer Top = 8 + T * 24;
        auto* Rotulo = new TLabel(this);
        Rotulo->SetName(QStringLiteral("lbl") + Sufixo(Tipo));
        Rotulo->SetParent(panData);
        Rotulo->SetBounds(8, Top + 3, 136, 13);
        Rotulo->SetCaption(QString::fromUtf8(Rotulos[T]));
        FLabels[T] = Rotulo;
        TEdit* Edit = nullptr;
        if (Tipo == nrwscName) {
            edtName = new TEdit(this);
            edtName->OnChange = MakeEvent(this, &TfrmCfgScapes::edtNameChange);
            Edit = edtName;
        } else {
            auto* Esc = new TnrwEscEdit(this);
            Esc->OnExit = MakeEvent(this, &TfrmCfgScapes::EscEditExit);
            FEscEdits[T] = Esc;
            Edit = Esc;
        }
        Edit->SetName(QStringLiteral("edt") + Sufixo(Tipo));
        Edit->SetParent(panData);
        Edit->SetBounds(150, Top, 188, 21);
        Edit->SetMaxLength(200);
        Edit->SetTabStop(true);
    }

    btnAdicionar = NovoBotao(this, "btnAdicionar", QStringLiteral("&Adicionar"), 8, 345);
    btnAdicionar->OnClick = MakeEvent(this, &TfrmCfgScapes::btnAdicionarClick);
    btnApagar = NovoBotao(this, "btnApagar", QStringLiteral("A&pagar"), 89, 345);
    btnApagar->OnClick = MakeEvent(this, &TfrmCfgScapes::btnApagarClick);
    btnOk = NovoBotao(this, "btnOk", QStringLiteral("Ok"), 356, 345);
    btnOk->SetModalResult(mrOk);
    btnCancelar = NovoBotao(this, "btnCancelar", QStringLiteral("Cancelar"), 437, 345);
    btnCancelar->SetModalResult(mrCancel);
    btnCancelar->SetCancel(true);
    for (TButton* Botao : {btnAdicionar, btnApagar, btnOk, btnCancelar}) {
        Botao->SetTabStop(true);
    }
}

TfrmCfgScapes::~TfrmCfgScapes() {
    // The controls go after this part of the form: no handler of it may run then.
    OnKeyDown.Clear();
    lboxEsc->OnClick.Clear();
    panData->OnExit.Clear();
    edtName->OnChange.Clear();
    for (TnrwEscEdit* Esc : FEscEdits) {
        if (Esc != nullptr) {
            Esc->OnExit.Clear();
        }
    }
    btnAdicionar->OnClick.Clear();
    btnApagar->OnClick.Clear();
}

// The set stays owned by FSets, so the pointer is good until that item is deleted or another list
// is loaded.
const TnrwScapes* TfrmCfgScapes::ItemScapes(Integer Index) const {
    if (Index < 0 || Index >= static_cast<Integer>(FSets.size())) {
        throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
    }
    return FSets[static_cast<size_t>(Index)].get();
}

void TfrmCfgScapes::AddItem(std::unique_ptr<TnrwScapes> Set) {
    // The item keeps a bare pointer, taken before the move empties Set; moving the unique_ptr does
    // not change the object's address.
    lboxEsc->Items()->AddObject(Set->Name(), Set.get());
    FSets.push_back(std::move(Set));
}

void TfrmCfgScapes::LoadFromESCList(const TnrwScapesList& AScapesList) {
    // The items go before the sets they point to. Tag -1 then keeps a panel exit from storing old
    // field contents into a newly loaded set.
    lboxEsc->Items()->Clear();
    FSets.clear();
    panData->SetTag(-1);
    for (Integer I = 0; I < AScapesList.Count(); ++I) {
        auto Copia = std::make_unique<TnrwScapes>();
        Copia->assign(AScapesList.ScapesItem(I));
        AddItem(std::move(Copia));
    }
    if (!FSets.empty()) {
        // The selection comes before ShowScapes, because filling the name field can run
        // edtNameChange, which writes into the selected item.
        lboxEsc->SetItemIndex(0);
        ShowScapes(0);
    }
}

void TfrmCfgScapes::SaveToESCList(TnrwScapesList& AScapesList) {
    StoreShown();
    AScapesList.Clear();
    for (const auto& Set : FSets) {
        AScapesList.Add(*Set);
    }
}

void TfrmCfgScapes::ShowScapes(Integer Index) {
    // A bad index raises here, before Tag or a field has changed.
    const TnrwScapes* Set = ItemScapes(Index);
    panData->SetTag(Index);
    edtName->SetText(Set->Name());
    for (int T = 1; T < nrwScapesCount; ++T) {
        FEscEdits[T]->SetEscapes(Set->Scapes(static_cast<TnrwScapesType>(T)));
    }
}

void TfrmCfgScapes::StoreShown() {
    // Tag is used because the list selection may already have moved on when the panel is left.
    const Int64 Index = panData->Tag();
    if (Index < 0 || Index >= static_cast<Int64>(FSets.size())) {
        return;
    }
    // Decode every field first, so that a field that does not parse changes nothing.
    TnrwScapes Novo;
    Novo.SetScapesData(nrwscName, edtName->Text());
    for (int T = 1; T < nrwScapesCount; ++T) {
        Novo.SetScapesData(static_cast<TnrwScapesType>(T), FEscEdits[T]->Escapes());
    }
    // Copied into the existing object instead of replacing it, so the pointer held by the list
    // item stays valid.
    FSets[static_cast<size_t>(Index)]->assign(&Novo);
}

void TfrmCfgScapes::ClearFields() {
    panData->SetTag(-1);
    // Emptying the name is no edit by the user; without the flag edtNameChange could rename an
    // item or move the focus.
    FNameChangeOff = true;
    edtName->Clear();
    FNameChangeOff = false;
    for (int T = 1; T < nrwScapesCount; ++T) {
        FEscEdits[T]->Clear();
    }
}

void TfrmCfgScapes::lboxEscClick(TObject*) {
    const Integer Index = lboxEsc->ItemIndex();
    if (Index >= 0) {
        ShowScapes(Index);
    }
}

void TfrmCfgScapes::panDataExit(TObject*) {
    rtl::Application().SafeCall([this] { StoreShown(); });
}

void TfrmCfgScapes::EscEditExit(TObject* Sender) {
    auto* Esc = dynamic_cast<TnrwEscEdit*>(Sender);
    if (Esc == nullptr) {
        return;
    }
    // Decoding and writing back gives the typed text the form SetEscapes produces. If Escapes
    // raises, SetEscapes is not reached and the text stays as typed.
    rtl::Application().SafeCall([Esc] { Esc->SetEscapes(Esc->Escapes()); });
}

void TfrmCfgScapes::edtNameChange(TObject*) {
    if (FNameChangeOff) {
        return;
    }
    const Integer Index = lboxEsc->ItemIndex();
    if (Index < 0) {
        if (lboxEsc->CanFocus()) {
            lboxEsc->SetFocus();
        }
        return;
    }
    // This changes just the item's text; the set itself gets the name in StoreShown.
    lboxEsc->Items()->Put(Index, edtName->Text());
}

void TfrmCfgScapes::btnAdicionarClick(TObject*) {
    auto Novo = std::make_unique<TnrwScapes>();
    // The count before the addition gives the number: "ESC0" in an empty list, "ESC3" when three
    // sets exist.
    Novo->SetScapesData(nrwscName, QStringLiteral("ESC%1").arg(lboxEsc->Items()->Count()));
    FNameChangeOff = true;
    AddItem(std::move(Novo));
    const Integer Index = lboxEsc->Items()->Count() - 1;
    lboxEsc->SetItemIndex(Index);
    ShowScapes(Index);
    FNameChangeOff = false;
}

void TfrmCfgScapes::btnApagarClick(TObject*) {
    const Integer Index = lboxEsc->ItemIndex();
    if (Index < 0) {
        if (lboxEsc->CanFocus()) {
            lboxEsc->SetFocus();
        }
        return;
    }
    FNameChangeOff = true;
    // The item goes first because it points to the set that the next line frees.
    lboxEsc->Items()->Delete(Index);
    FSets.erase(FSets.begin() + Index);
    FNameChangeOff = false;
    // The panel never keeps showing a set that is gone.
    if (FSets.empty()) {
        ClearFields();
        return;
    }
    // The set after the deleted one moves into its index; at the end the new last one is taken.
    // Deleting 0 of three shows 0 again, deleting 2 gives min(2, 1) = 1.
    const Integer Proximo = std::min<Integer>(Index, static_cast<Integer>(FSets.size()) - 1);
    lboxEsc->SetItemIndex(Proximo);
    ShowScapes(Proximo);
}

void TfrmCfgScapes::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) {
        rtl::Application().SafeCall([] { nUtilHelp::AbrirAjuda(QStringLiteral("Pemtor.Impressao_02.htm")); });
    }
}
