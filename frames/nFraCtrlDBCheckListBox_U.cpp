#include "frames/nFraCtrlDBCheckListBox_U.h"

#include <QListWidget>
#include <algorithm>

#include "frames/nFraListaItens.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/widgets/Menus.h"
#include "ui/nButton_U.h"
#include "ui/nCheckListBox_U.h"
#include "ui/nDBScrollBox_U.h"

TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBCheckListBox) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBCheckListBoxHorizontal) {}

// ---- TnFraCtrlDBCheckListBox -------------------------------------------------------------------

TnFraCtrlDBCheckListBox::TnFraCtrlDBCheckListBox(TComponent* AOwner)
    : TnFraCtrlDBScrollBox(AOwner), FValores(std::make_unique<TStringList>()) {
    SetBounds(Left(), Top(), 359, 117);
    // The box only carries the binding and the load and save events.
    nDBScrollBox->SetBounds(-10, -10, 1, 1);
    nDBScrollBox->SetColor(clBtnFace);
    nDBScrollBox->SetTabOrder(2);
    nCheckListBox = new TnCheckListBox(this);
    nCheckListBox->SetName(QStringLiteral("nCheckListBox"));
    nCheckListBox->SetParent(this);
    nCheckListBox->SetBounds(64, 0, 233, 107);
    nCheckListBox->SetItemHeight(13);
    nCheckListBox->SetTabStop(true);
    nCheckListBox->SetTabOrder(0);
    nCheckListBox->OnKeyPress =
        MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlDBCheckListBox::ControlKeyPress);
    nCheckListBox->OnKeyDown =
        MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlDBCheckListBox::ControlKeyDown);
    nCheckListBox->OnClickCheck = MakeEvent(this, &TnFraCtrlDBCheckListBox::nCheckListBoxClickCheck);
    if (dynamic_cast<InBalloonControle*>(AOwner) != nullptr) {
        nCheckListBox->OnClick = [this](TObject*) { RenovarBalloon(); };
    }
    // The first two also run the click handler, with the menu item as sender.
    const auto Avisar = [this](TMenuItem* const& Item) {
        if (FnCheckListBoxClickCheck) {
            FnCheckListBoxClickCheck(Item);
        }
    };
    const TMenuMarcacao Menu = CriarMenuMarcacao(
        nCheckListBox,
        [this, Avisar] {
            CheckAll();
            Avisar(MarcarTodos1);
        },
        [this, Avisar] {
            Clear();
            Avisar(DesmarcarTodos1);
        },
        [this] { InverterSelecao(); });
    PopupMenu = Menu.Menu;
    MarcarTodos1 = Menu.MarcarTodos;
    DesmarcarTodos1 = Menu.DesmarcarTodos;
    InverterSeleo1 = Menu.Inverter;
    SetInicialWidth(nCheckListBox->Width());
}

TnFraCtrlDBCheckListBox::~TnFraCtrlDBCheckListBox() = default;

TWinControl* TnFraCtrlDBCheckListBox::GetControl() const {
    return nCheckListBox;
}

void TnFraCtrlDBCheckListBox::Configurar() {
    TnFraCtrlDBScrollBox::Configurar();
    nFraItens::CarregarNomesValores(FieldDefinicaoValido()->NomesValores(),
                                    [this](const QString& Valor, const QString& Nome) { AddValorNomes(Valor, Nome); });
    // The record was loaded before the items existed.
    TField* Campo = Field();
    if (Campo != nullptr && Campo->DataSet() != nullptr && Campo->DataSet()->Active()) {
        nDBScrollBox->LoadMemo();
    }
}

void TnFraCtrlDBCheckListBox::Alinhar(Integer ALabelWidth) {
    TnFraCtrlDBScrollBox::Alinhar(ALabelWidth);
    const Integer Itens = nCheckListBox->Items()->Count();
    if (Itens == 0) {
        SetHeight(24);
        nCheckListBox->SetBounds(nCheckListBox->Left(), nCheckListBox->Top(), 65, 21);
        return;
    }
    SetInicialWidth(nFraItens::LarguraMaiorItem(nCheckListBox, nCheckListBox->Items()) + 25);
    nCheckListBox->SetBounds(nCheckListBox->Left(), nCheckListBox->Top(), InicialWidth(),
                             nCheckListBox->ItemHeight() * std::min<Integer>(Itens, 15) + 9);
    SetClientHeight(nCheckListBox->Height() + 3);
}

void TnFraCtrlDBCheckListBox::FrameResize() {
    if (nCheckListBox == nullptr) {
        return;
    }
    const Integer R = nBtnClique->Visible() ? nBtnClique->Width() : 0;
    nCheckListBox->SetWidth(std::max<Integer>(
        0, std::min<Integer>(InicialWidth(), ClientWidth() - nCheckListBox->Left() - R)));
    if (nBtnClique->Visible()) {
        nBtnClique->SetLeft(nCheckListBox->Left() + nCheckListBox->Width());
    }
}

void TnFraCtrlDBCheckListBox::Marcar(bool Valor) {
    nFraItens::MarcarTodos(nCheckListBox, Valor);
}

void TnFraCtrlDBCheckListBox::Clear() {
    Marcar(false);
    DoChange(this);
}

void TnFraCtrlDBCheckListBox::CheckAll() {
    Marcar(true);
    DoChange(this);
}

void TnFraCtrlDBCheckListBox::InverterSelecao() {
    nFraItens::InverterTodos(nCheckListBox);
    DoChange(this);
}

void TnFraCtrlDBCheckListBox::SelectAll() {
    nCheckListBox->ListWidget()->selectAll();
}

void TnFraCtrlDBCheckListBox::AddValorNomes(const QString& AValor, const QString& ANome) {
    nFraItens::AdicionarValorNome(nCheckListBox->Items(), FValores.get(), AValor, ANome);
}

void TnFraCtrlDBCheckListBox::ClearItems() {
    nCheckListBox->Items()->Clear();
    FValores->Clear();
}

void TnFraCtrlDBCheckListBox::SetValores(TStrings* Value) {
    FValores->Assign(Value);
}

QString TnFraCtrlDBCheckListBox::ValorItemSelecionado() const {
    const Integer Indice = nCheckListBox->ItemIndex();
    return Indice >= 0 && Indice < FValores->Count() ? FValores->Strings(Indice) : QString();
}

QString TnFraCtrlDBCheckListBox::GetFrameText() const {
    return nFraItens::JuntarValores(nCheckListBox, FValores.get(), true);
}

QString TnFraCtrlDBCheckListBox::UnChecked() const {
    return nFraItens::JuntarValores(nCheckListBox, FValores.get(), false);
}

void TnFraCtrlDBCheckListBox::SetFrameText(const QString& Value) {
    Clear();
    nFraItens::MarcarPartes(nCheckListBox, FValores.get(), Value, true);
}

void TnFraCtrlDBCheckListBox::SetUnChecked(const QString& Value) {
    Marcar(true);
    nFraItens::MarcarPartes(nCheckListBox, FValores.get(), Value, false);
}

void TnFraCtrlDBCheckListBox::nCheckListBoxClickCheck(TObject* Sender) {
    const Integer I = nCheckListBox->ItemIndex();
    const bool Marcado = I >= 0 && nCheckListBox->Checked(I);
    DoChange(Sender);
    if (I >= 0 && I < nCheckListBox->Items()->Count()) {
        nCheckListBox->SetChecked(I, Marcado);
    }
    if (FnCheckListBoxClickCheck) {
        FnCheckListBoxClickCheck(Sender);
    }
    if (TField* Campo = Field(); Campo != nullptr && Campo->DataSet() != nullptr) {
        Campo->DataSet()->UpdateRecord();
    }
}

// ---- TnFraCtrlDBCheckListBoxHorizontal ---------------------------------------------------------

TnFraCtrlDBCheckListBoxHorizontal::TnFraCtrlDBCheckListBoxHorizontal(TComponent* AOwner)
    : TnFraCtrlDBCheckListBox(AOwner) {
    nCheckListBox->SetTop(2);
}

void TnFraCtrlDBCheckListBoxHorizontal::Alinhar(Integer ALabelWidth) {
    TnFraCtrlDBCheckListBox::Alinhar(ALabelWidth);
    nFraItens::AlinharColunas(nCheckListBox, this, FAlinhando);
}

void TnFraCtrlDBCheckListBoxHorizontal::FrameResize() {
    TnFraCtrlDBCheckListBox::FrameResize();
    nFraItens::AlinharColunas(nCheckListBox, this, FAlinhando);
}
