/*
 * Two frames turn a field's value into text and back, one through a tree of check boxes and one
 * through a single box. Configurar builds the tree from the definition's lines and fills FValores
 * in the same pass, so the i-th value belongs to the i-th node of Nos(); GetValue, Juntar and
 * NosDe rest on that pairing. Writing a text resolves its parts to nodes by value and checks them
 * with cascading suspended, and reading joins the values of the checked nodes. Code that adds or
 * removes nodes has to change FValores in step.
 */
#include "frames/nFraCtrlNDCheck_U.h"

#include <QFontMetrics>
#include <QHash>
#include <QTreeWidget>
#include <algorithm>

#include "core/nUtil/Textos.h"
#include "platform/classes/StringList.h"
#include "platform/widgets/Menus.h"
#include "ui/nCheckBox_U.h"
#include "ui/nCheckTreeView_U.h"
#include "ui/nLabel_U.h"
#include "ui/nButton_U.h"

TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDCheckTreeView) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDCheckBox) {}

namespace {

// Counts the leading run alone: "**Ativo*" gives 2, and an empty name gives 0 because the size is
// tested before the character is read.
Integer ContarAsteriscos(const QString& Nome) {
    Integer N = 0;
    while (N < Nome.size() && Nome[N] == u'*') {
        ++N;
    }
    return N;
}

QString TirarAsteriscos(const QString& Nome) {
    return Nome.mid(ContarAsteriscos(Nome));
}

}  // namespace

// ---- TnFraCtrlNDCheckTreeView -----------------------------------------------------------------

TnFraCtrlNDCheckTreeView::TnFraCtrlNDCheckTreeView(TComponent* AOwner)
    : TnFraCtrlND(AOwner), FValores(std::make_unique<TStringList>()) {
    SetHeight(108);
    nCheckTreeView = new TnCheckTreeView(this);
    nCheckTreeView->SetName(QStringLiteral("nCheckTreeView"));
    nCheckTreeView->SetParent(this);
    nCheckTreeView->SetBounds(64, 0, 233, 107);
    nCheckTreeView->SetHideSelection(false);
    nCheckTreeView->SetIndent(19);
    nCheckTreeView->SetReadOnly(true);
    nCheckTreeView->SetItemHeight(13);
    nCheckTreeView->CheckBoxOptions()->SetCascadeLevels(-1);
    nCheckTreeView->SetTabStop(true);
    nCheckTreeView->SetTabOrder(1);
    // Neither key handler is declared in this class, so the member pointers have the type of the
    // base that declares them, and the object is cast to match.
    nCheckTreeView->OnKeyPress =
        MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlNDCheckTreeView::ControlKeyPress);
    nCheckTreeView->OnKeyDown =
        MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlNDCheckTreeView::ControlKeyDown);
    // A null owner also gives null here, so a frame without an owner gets no balloon refresh.
    if (dynamic_cast<InBalloonControle*>(AOwner) != nullptr) {
        nCheckTreeView->OnChange = [this](TObject*, TTreeNode*) { RenovarBalloon(); };
    }
    const TMenuMarcacao Menu = CriarMenuMarcacao(
        nCheckTreeView, [this] { CheckAll(); }, [this] { Clear(); }, [this] { InverterSelecao(); });
    PopupMenu = Menu.Menu;
    MarcarTodos1 = Menu.MarcarTodos;
    DesmarcarTodos1 = Menu.DesmarcarTodos;
    InverterSeleo1 = Menu.Inverter;
    SetInicialWidth(nCheckTreeView->Width());
}

// Defined where StringList.h is included, because the unique_ptr needs the complete TStringList to
// delete it.
TnFraCtrlNDCheckTreeView::~TnFraCtrlNDCheckTreeView() = default;

TWinControl* TnFraCtrlNDCheckTreeView::GetControl() const {
    return nCheckTreeView;
}

void TnFraCtrlNDCheckTreeView::Configurar() {
    TnFraCtrlND::Configurar();
    TStrings* Linhas = FieldDefinicaoValido()->NomesValores();
    // The guard below closes this update on the early return and when an exception leaves the
    // loop.
    nCheckTreeView->Items()->BeginUpdate();
    struct TFim {
        TnCheckTreeView* Arvore;
        ~TFim() { Arvore->Items()->EndUpdate(); }
    } Fim{nCheckTreeView};
    ClearItems();
    if (Linhas == nullptr) {
        return;
    }
    // One comma anywhere in the lines makes every line without "=" its own value: "Total" then has
    // the value "Total" instead of an empty one.
    FSempreValores = Linhas->Text().contains(u',');
    // Each line goes under the nearest line before it that is less deep; a line without "=" has
    // depth 0 and so stands at the top.
    struct TNivel {
        TTreeNode* No;
        Integer Profundidade;
    };
    // Pilha is the path from the top to the last added node, with rising depths. For "*Contas=1",
    // "**Ativo=2", "*Receitas=3", Ativo finds Contas at depth 1 and goes under it; Receitas pops
    // both, as neither 2 nor 1 is below 1, and lands at the top. A skipped level is accepted:
    // "***X=4" right after "*Contas=1" is a direct child of Contas.
    std::vector<TNivel> Pilha;
    for (Integer I = 0; I < Linhas->Count(); ++I) {
        const QString Linha = Linhas->Strings(I);
        const qsizetype Igual = Linha.indexOf(u'=');
        const QString Nome = Igual >= 0 ? Linha.left(Igual) : Linha;
        const QString Valor = Igual >= 0 ? Linha.mid(Igual + 1) : FSempreValores ? Linha : QString();
        const Integer Profundidade = Igual >= 0 ? ContarAsteriscos(Nome) : 0;
        while (!Pilha.empty() && Pilha.back().Profundidade >= Profundidade) {
            Pilha.pop_back();
        }
        TTreeNode* No = nCheckTreeView->Items()->AddChild(Pilha.empty() ? nullptr : Pilha.back().No,
                                                          TirarAsteriscos(Nome));
        // Added even when empty, to keep the indexes aligned. The new node hangs from the path to
        // the last one, so it comes last in tree order, as its value does here.
        FValores->AddObject(Valor, Linhas->Objects(I));
        Pilha.push_back({No, Profundidade});
    }
}

void TnFraCtrlNDCheckTreeView::Alinhar(Integer ALabelWidth) {
    TnFraCtrlND::Alinhar(ALabelWidth);
    const QFontMetrics Medida(nCheckTreeView->TreeWidget()->font());
    // A node needs its text width plus 55 per level, with 400 as the least: 300 pixels at level 2
    // need 410, which makes the initial width 445.
    Integer Largura = 400;
    const std::vector<TTreeNode*> Nos = nCheckTreeView->Nos();
    for (TTreeNode* No : Nos) {
        Largura = std::max<Integer>(Largura, Medida.horizontalAdvance(No->Text()) + 55 * No->Level());
    }
    // The height stops growing at 15 nodes: with an item height of 13, 4 nodes give 61 and 20
    // nodes give 204.
    const Integer Altura =
        nCheckTreeView->ItemHeight() * std::min<Integer>(static_cast<Integer>(Nos.size()), 15) + 9;
    nCheckTreeView->SetHeight(Altura);
    SetClientHeight(Altura);
    SetInicialWidth(Largura + 35);
    nCheckTreeView->SetWidth(InicialWidth());
}

// Runs Acao with cascading off and turns it back on even if Acao throws. It restores -1, the
// constructor's setting, and not the level it found, so a nested call would end the suspension of
// the outer one.
void TnFraCtrlNDCheckTreeView::SemCascata(const std::function<void()>& Acao) {
    TJvTreeViewCheckBoxOptions* Opcoes = nCheckTreeView->CheckBoxOptions();
    struct TFim {
        TJvTreeViewCheckBoxOptions* Opcoes;
        ~TFim() { Opcoes->SetCascadeLevels(-1); }
    } Fim{Opcoes};
    Opcoes->SetCascadeLevels(0);
    Acao();
}

void TnFraCtrlNDCheckTreeView::Clear() {
    for (TTreeNode* No : nCheckTreeView->Nos()) {
        nCheckTreeView->SetChecked(No, false);
    }
}

void TnFraCtrlNDCheckTreeView::SelectAll() {
    CheckAll();
}

void TnFraCtrlNDCheckTreeView::CheckAll() {
    nCheckTreeView->CheckAll();
}

// With cascading on, inverting a checked parent could uncheck its checked child, and the loop
// would then check that child again.
void TnFraCtrlNDCheckTreeView::InverterSelecao() {
    SemCascata([this] {
        for (TTreeNode* No : nCheckTreeView->Nos()) {
            nCheckTreeView->SetChecked(No, !nCheckTreeView->Checked(No));
        }
    });
}

void TnFraCtrlNDCheckTreeView::SetControlOnChange(const TNotifyEvent& Value) {
    nCheckTreeView->OnCheckChange = Value;
}

TNotifyEvent TnFraCtrlNDCheckTreeView::ControlOnChange() const {
    return nCheckTreeView->OnCheckChange;
}

// The tree's own ReadOnly is about editing node texts, which this frame never allows.
bool TnFraCtrlNDCheckTreeView::ReadOnly() const {
    return !nCheckTreeView->Enabled();
}

void TnFraCtrlNDCheckTreeView::SetReadOnly(bool Value) {
    nCheckTreeView->SetEnabled(!Value);
}

// The value is appended only after the node exists, so a failed AddChild leaves no value without a
// node. The new node must be the last in tree order: with A and B present, a child added to A
// takes index 1 while its value goes to index 2.
TTreeNode* TnFraCtrlNDCheckTreeView::AddValorNomes(const QString& AValor, const QString& ANome, TTreeNode* ANodePai) {
    nCheckTreeView->Items()->BeginUpdate();
    TTreeNode* No = nullptr;
    try {
        No = nCheckTreeView->Items()->AddChild(ANodePai, ANome);
    } catch (...) {
        nCheckTreeView->Items()->EndUpdate();
        throw;
    }
    nCheckTreeView->Items()->EndUpdate();
    FValores->Add(AValor);
    return No;
}

void TnFraCtrlNDCheckTreeView::ClearItems() {
    nCheckTreeView->Items()->BeginUpdate();
    nCheckTreeView->Items()->Clear();
    nCheckTreeView->Items()->EndUpdate();
    FValores->Clear();
}

bool TnFraCtrlNDCheckTreeView::IsChecked(TTreeNode* Node) const {
    return nCheckTreeView->Checked(Node);
}

void TnFraCtrlNDCheckTreeView::SetChecked(TTreeNode* Node, bool Value) {
    nCheckTreeView->SetChecked(Node, Value);
}

// Finds the node's position by a linear search and reads the value at the same position.
QString TnFraCtrlNDCheckTreeView::GetValue(TTreeNode* Node) const {
    const std::vector<TTreeNode*> Nos = nCheckTreeView->Nos();
    const auto It = std::find(Nos.begin(), Nos.end(), Node);
    const auto I = static_cast<Integer>(It - Nos.begin());
    return It != Nos.end() && I < FValores->Count() ? FValores->Strings(I) : QString();
}

// Replaces the values by position and leaves the nodes as they are, so the list has to follow tree
// order.
void TnFraCtrlNDCheckTreeView::SetValores(TStrings* Value) {
    FValores->Assign(Value);
}

// With the values 1, 2 and 3 and the first and last nodes checked, true gives "1;3" and false
// gives "2". Nodes beyond the end of FValores are skipped, and an empty value at the start adds no
// separator.
QString TnFraCtrlNDCheckTreeView::Juntar(bool Marcados) const {
    QString Texto;
    const std::vector<TTreeNode*> Nos = nCheckTreeView->Nos();
    for (size_t I = 0; I < Nos.size() && static_cast<Integer>(I) < FValores->Count(); ++I) {
        if (nCheckTreeView->Checked(Nos[I]) == Marcados) {
            const QString Valor = FValores->Strings(static_cast<Integer>(I));
            Texto += Texto.isEmpty() ? Valor : u';' + Valor;
        }
    }
    return Texto;
}

QString TnFraCtrlNDCheckTreeView::GetFrameText() const {
    if (!nCheckTreeView->CheckBoxes()) {
        TTreeNode* Selecionado = nCheckTreeView->Selected();
        return Selecionado != nullptr ? GetValue(Selecionado) : QString();
    }
    return Juntar(true);
}

QString TnFraCtrlNDCheckTreeView::UnChecked() const {
    return Juntar(false);
}

std::vector<TTreeNode*> TnFraCtrlNDCheckTreeView::NosDe(const QString& Texto, const std::vector<TTreeNode*>& Nos) const {
    QHash<QString, Integer> Indices;
    Indices.reserve(FValores->Count());
    // Filled from the end so that the first of several equal values wins: for "A", "B", "a" the
    // key "a" is set to 2 and then overwritten with 0.
    for (Integer I = FValores->Count() - 1; I >= 0; --I) {
        Indices.insert(FValores->Strings(I).toLower(), I);
    }
    std::vector<TTreeNode*> R;
    for (const QString& Parte : nUtil::StrToStrArray(Texto, QStringLiteral(";"))) {
        const Integer I = Indices.value(Parte.toLower(), -1);
        if (I >= 0 && I < static_cast<Integer>(Nos.size())) {
            R.push_back(Nos[static_cast<size_t>(I)]);
        }
    }
    return R;
}

void TnFraCtrlNDCheckTreeView::SetFrameText(const QString& Value) {
    const std::vector<TTreeNode*> Nos = nCheckTreeView->Nos();
    const std::vector<TTreeNode*> Marcar = NosDe(Value, Nos);
    // Without check boxes GetFrameText reads the selection, so a single value has to select its
    // node too. Several parts, or no match, leave the selection alone.
    if (nUtil::StrToStrArray(Value, QStringLiteral(";")).size() == 1 && !Marcar.empty()) {
        nCheckTreeView->SetSelected(Marcar.front());
    }
    // Without the suspension, checking a parent could check its children as well, and the text
    // read back would hold more values than were written.
    SemCascata([&] {
        Clear();
        for (TTreeNode* No : Marcar) {
            nCheckTreeView->SetChecked(No, true);
        }
    });
}

// Starts from every node checked, so parts that match no value have no effect and the rest stay
// checked.
void TnFraCtrlNDCheckTreeView::SetUnChecked(const QString& Value) {
    const std::vector<TTreeNode*> Nos = nCheckTreeView->Nos();
    SemCascata([&] {
        for (TTreeNode* No : Nos) {
            nCheckTreeView->SetChecked(No, true);
        }
        for (TTreeNode* No : NosDe(Value, Nos)) {
            nCheckTreeView->SetChecked(No, false);
        }
    });
}

// ---- TnFraCtrlNDCheckBox ----------------------------------------------------------------------

TnFraCtrlNDCheckBox::TnFraCtrlNDCheckBox(TComponent* AOwner) : TnFraCtrlND(AOwner) {
    SetHeight(23);
    nBtnClique->SetLeft(199);
    nCheckBox = new TnCheckBox(this);
    nCheckBox->SetName(QStringLiteral("nCheckBox"));
    nCheckBox->SetParent(this);
    nCheckBox->SetBounds(96, 1, 97, 17);
    nCheckBox->SetTabOrder(1);
    nCheckBox->OnKeyPress = MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlNDCheckBox::ControlKeyPress);
    if (dynamic_cast<InBalloonControle*>(AOwner) != nullptr) {
        nCheckBox->OnClick = MakeEvent(this, &TnFraCtrlNDCheckBox::nCheckBoxClick);
    }
    SetInicialWidth(nCheckBox->Width());
}

TWinControl* TnFraCtrlNDCheckBox::GetControl() const {
    return nCheckBox;
}

// The base runs first because the caption is taken from whatever the label holds afterwards.
// Emptying the label keeps the text from showing twice.
void TnFraCtrlNDCheckBox::Configurar() {
    TnFraCtrlND::Configurar();
    nCheckBox->SetCaption(nLabel->Caption());
    nLabel->SetCaption(QString());
    nCheckBox->OnClick = MakeEvent(this, &TnFraCtrlNDCheckBox::nCheckBoxClick);
}

void TnFraCtrlNDCheckBox::Alinhar(Integer ALabelWidth) {
    TnFraCtrlND::Alinhar(ALabelWidth);
    // The caption counts as at least 20 wide, and 25 is added: a caption of 100 gives 125, an
    // empty one 45.
    const Integer Largura =
        std::max<Integer>(QFontMetrics(nLabel->Font()->ToQFont()).horizontalAdvance(nCheckBox->Caption()), 20);
    SetInicialWidth(Largura + 25);
    nCheckBox->SetWidth(InicialWidth());
    SetClientHeight(nCheckBox->Height());
}

void TnFraCtrlNDCheckBox::Clear() {
    TnFraCtrlND::Clear();
    nCheckBox->SetChecked(false);
}

bool TnFraCtrlNDCheckBox::ReadOnly() const {
    return !nCheckBox->Enabled();
}

void TnFraCtrlNDCheckBox::SetReadOnly(bool Value) {
    nCheckBox->SetEnabled(!Value);
}

QString TnFraCtrlNDCheckBox::GetFrameText() const {
    return nCheckBox->Checked() ? QStringLiteral("1") : QStringLiteral("0");
}

// The comparison is exact, so an empty text, "0" or "true" all uncheck the box.
void TnFraCtrlNDCheckBox::SetFrameText(const QString& Value) {
    nCheckBox->SetChecked(Value == QLatin1String("1"));
}

void TnFraCtrlNDCheckBox::nCheckBoxClick(TObject* Sender) {
    AvisarClique(FOnChange, Sender);
}
