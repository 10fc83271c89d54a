/*
 * Turns a flat list of items into a tree, such as a main menu or a tree view. TnGerenteArvore
 * joins a TnLista, which reads texts, category paths and orders, with a TnArvore, which finds or
 * creates the nodes. Both source and target must be set before Gerar, which resolves an item's
 * path level by level, adding missing parents, and then adds the item under the last one. A null
 * parent stands for the root throughout. The path helpers in nUtilArvore define how a level such
 * as "100 -Notas" splits into order, separator mark and text.
 */
#include "forms/nUtilArvore.h"

#include <limits>

#include "forms/nUtilForm.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Menus.h"
#include "ui/nActionList_U.h"
#include "ui/nFraProgresso_U.h"
#include "ui/nMainMenu_U.h"
#include "ui/nTreeView_U.h"

namespace nUtilArvore {

namespace {
// A decimal integer of 32 bits, optionally signed.
bool LerInteiro(QStringView Texto, Integer& Valor) {
    if (Texto.isEmpty()) {
        return false;
    }
    qsizetype I = 0;
    const bool Negativo = Texto[0] == u'-';
    if (Texto[0] == u'-' || Texto[0] == u'+') {
        I = 1;
    }
    // A sign alone is not a number.
    if (I == Texto.size()) {
        return false;
    }
    qint64 N = 0;
    for (; I < Texto.size(); ++I) {
        const char16_t C = Texto[I].unicode();
        if (C < u'0' || C > u'9') {
            return false;
        }
        N = N * 10 + (C - u'0');
        // The limit is one above the largest Integer so that "-2147483648" passes; the check after
        // the sign is applied refuses the positive 2147483648. Testing at each digit also keeps N
        // far from overflowing.
        if (N > qint64(std::numeric_limits<Integer>::max()) + 1) {
            return false;
        }
    }
    N = Negativo ? -N : N;
    if (N > std::numeric_limits<Integer>::max()) {
        return false;
    }
    Valor = static_cast<Integer>(N);
    return true;
}
}  // namespace

TnPaiInfo SepararPaiInfo(const QString& AText) {
    TnPaiInfo Info;
    // "100 -Notas Fiscais" gives order 100, the separator mark and "Notas Fiscais". "Notas
    // Fiscais" has no number, so it keeps its whole text with order 0, and "100" alone leaves the
    // text empty.
    const qsizetype Branco = AText.indexOf(u' ');
    const QStringView Primeira = Branco < 0 ? QStringView(AText) : QStringView(AText).left(Branco);
    if (LerInteiro(Primeira, Info.OrdemIndex)) {
        Info.Text = Branco < 0 ? QString() : AText.mid(Branco + 1);
    } else {
        Info.OrdemIndex = 0;
        Info.Text = AText;
    }
    if (Info.Text.startsWith(u'-')) {
        Info.Separador = true;
        Info.Text.remove(0, 1);
    }
    return Info;
}

QStringList NiveisCaminho(const QString& APath) {
    QStringList Niveis = APath.split(u'\\');
    // split returns at least one part, so last() is valid even for an empty path, which ends up
    // without levels. Just one closing "\" is dropped: "A\B\" gives "A" and "B", while empty
    // levels inside the path stay.
    if (Niveis.last().isEmpty()) {
        Niveis.removeLast();
    }
    return Niveis;
}

QString RemoverOrdemCaminho(const QString& APath, const QString& Separador) {
    QStringList Textos;
    for (const QString& Nivel : NiveisCaminho(APath)) {
        Textos << SepararPaiInfo(Nivel).Text;
    }
    return Textos.join(Separador);
}

QString RemoverOrdemCaminho(const QString& APath) {
    return RemoverOrdemCaminho(APath, QStringLiteral("\\"));
}

}  // namespace nUtilArvore

// --- Tree builders --------------------------------------------------------------------------------

namespace {

QString NomeClasse(const TObject* AObj) {
    // A null object is reported as "nil", so the message can be built for it too.
    return AObj == nullptr ? QStringLiteral("nil") : QString::fromLatin1(AObj->ClassName());
}

// Does not return, so callers need no branch after it.
[[noreturn]] void ObjetoInesperado(const char* Esperado, const TObject* AObj) {
    throw Exception(QStringLiteral("Objeto '%1' esperado, mas '%2' encontrado.")
                        .arg(QString::fromLatin1(Esperado), NomeClasse(AObj)));
}

char16_t MinusculaAscii(char16_t C) {
    // Letters outside A to Z stay as they are, so "É" and "é" remain different in node texts.
    return C >= u'A' && C <= u'Z' ? char16_t(C + (u'a' - u'A')) : C;
}

// A and B equal once every "&" is removed from both, ASCII case ignored; no copies.
bool MesmoTextoNo(QStringView A, QStringView B) {
    qsizetype I = 0;
    qsizetype J = 0;
    for (;;) {
        while (I < A.size() && A[I] == u'&') {
            ++I;
        }
        while (J < B.size() && B[J] == u'&') {
            ++J;
        }
        // Tested after the "&" are skipped, so a trailing "&" does not matter: "&Arquivo" equals
        // "arquivo&", but "Arq" and "Arquivo" differ because one side still has letters.
        if (I == A.size() || J == B.size()) {
            return I == A.size() && J == B.size();
        }
        if (MinusculaAscii(A[I].unicode()) != MinusculaAscii(B[J].unicode())) {
            return false;
        }
        ++I;
        ++J;
    }
}

// The next level of Resto (up to its first "\"); Resto keeps what follows.
QString ProximoNivel(QString& Resto) {
    // "A\B\" gives "A" and leaves "B\", then gives "B" and leaves nothing, so a closing "\" makes
    // no extra level for callers that loop until Resto is empty.
    const qsizetype Barra = Resto.indexOf(u'\\');
    QString Nivel;
    if (Barra < 0) {
        Nivel = Resto;
        Resto.clear();
    } else {
        Nivel = Resto.left(Barra);
        Resto.remove(0, Barra + 1);
    }
    return Nivel;
}

}  // namespace

// --- TnLista --------------------------------------------------------------------------------------

void TnLista::SetLista(TObject* Value) {
    // The check throws on a wrong object before anything is stored, so the former list stays in
    // place.
    ValidarLista(Value);
    FLista = Value;
}

Integer TnLista::GetCount() {
    return 0;
}

void TnLista::ValidarLista(TObject*) {}

QString TnLista::GetTextByIndex(Integer) {
    return QString();
}

void TnLista::SetTextByIndex(Integer, const QString&) {}

TObject* TnLista::GetItens(Integer) {
    return nullptr;
}

QString TnLista::GetPais(Integer) {
    return QString();
}

QString TnLista::GetObjetcName(Integer) {
    // The other readers of this base class return neutral values; this one has none, so a
    // descendant must supply it before it is called.
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

void TnLista::SetPais(Integer, const QString&) {}

QString TnLista::GetText(TObject*) {
    return QString();
}

void TnLista::SetText(TObject*, const QString&) {}

Integer TnLista::GetOrdemIndex(TObject*) {
    return 0;
}

void TnLista::SetOrdemIndex(TObject*, Integer) {}

Integer TnLista::GetOrdemIndexByIndex(Integer) {
    return 0;
}

void TnLista::SetOrdemIndexByIndex(Integer, Integer) {}

// --- TnListaActionList ----------------------------------------------------------------------------

TActionList* TnListaActionList::Lista() const {
    // The cast is not checked here; it relies on SetLista having passed the object through
    // ValidarLista.
    return static_cast<TActionList*>(FLista);
}

Integer TnListaActionList::GetCount() {
    // Without a list the count is 0, so a loop over it does nothing; the access by index below
    // does need a list.
    return Lista() == nullptr ? 0 : Lista()->ActionCount();
}

void TnListaActionList::ValidarLista(TObject* AObj) {
    // Null fails this test as well, so SetLista cannot be used to clear the list.
    if (dynamic_cast<TActionList*>(AObj) == nullptr) {
        ObjetoInesperado("TActionList", AObj);
    }
}

QString TnListaActionList::GetTextByIndex(Integer AIndex) {
    return GetText(GetItens(AIndex));
}

void TnListaActionList::SetTextByIndex(Integer AIndex, const QString& AValue) {
    SetText(GetItens(AIndex), AValue);
}

TObject* TnListaActionList::GetItens(Integer AIndex) {
    return Lista()->Actions(AIndex);
}

QString TnListaActionList::GetPais(Integer AIndex) {
    return Lista()->Actions(AIndex)->Category();
}

QString TnListaActionList::GetObjetcName(Integer AIndex) {
    return Lista()->Actions(AIndex)->Name();
}

void TnListaActionList::SetPais(Integer AIndex, const QString& AValue) {
    Lista()->Actions(AIndex)->SetCategory(AValue);
}

QString TnListaActionList::GetText(TObject* AItem) {
    auto* Acao = dynamic_cast<TCustomAction*>(AItem);
    return Acao == nullptr ? QString() : Acao->Caption();
}

void TnListaActionList::SetText(TObject* AItem, const QString& AValue) {
    if (auto* Acao = dynamic_cast<TCustomAction*>(AItem)) {
        Acao->SetCaption(AValue);
    }
}

Integer TnListaActionList::GetOrdemIndex(TObject* AItem) {
    // Three cases: no item gives OrdemSemItem, an action without a menu index gives 0, and a
    // TnAction gives its MenuIndex, which for routine files is the order taken from the file name.
    if (AItem == nullptr) {
        return nUtilArvore::OrdemSemItem;
    }
    auto* Acao = dynamic_cast<TnAction*>(AItem);
    return Acao == nullptr ? 0 : Acao->MenuIndex();
}

void TnListaActionList::SetOrdemIndex(TObject* AItem, Integer AValue) {
    if (auto* Acao = dynamic_cast<TnAction*>(AItem)) {
        Acao->SetMenuIndex(AValue);
    }
}

Integer TnListaActionList::GetOrdemIndexByIndex(Integer AIndex) {
    return GetOrdemIndex(GetItens(AIndex));
}

void TnListaActionList::SetOrdemIndexByIndex(Integer AIndex, Integer AValue) {
    SetOrdemIndex(GetItens(AIndex), AValue);
}

// --- TnArvore -------------------------------------------------------------------------------------

void TnArvore::SetArvore(TObject* Value) {
    // As with the list, a refused object throws before the former tree is replaced.
    ValidarArvore(Value);
    FArvore = Value;
}

void TnArvore::ValidarArvore(TObject*) {}

QString TnArvore::GetTextByIndex(TObject* ANoPai, Integer AIndex) {
    // The variants by index find the node through No and hand it to the variant by node, so a
    // descendant overrides just the latter.
    return GetText(No(ANoPai, AIndex));
}

void TnArvore::SetTextByIndex(TObject* ANoPai, Integer AIndex, const QString& AValue) {
    SetText(No(ANoPai, AIndex), AValue);
}

QString TnArvore::GetText(TObject*) {
    return QString();
}

void TnArvore::SetText(TObject*, const QString&) {}

Integer TnArvore::GetOrdemIndex(TObject*) {
    return -1;
}

Integer TnArvore::GetOrdemIndexByIndex(TObject* ANoPai, Integer AIndex) {
    return GetOrdemIndex(No(ANoPai, AIndex));
}

void TnArvore::SetOrdemIndex(TObject*, Integer) {}

void TnArvore::SetOrdemIndexByIndex(TObject* ANoPai, Integer AIndex, Integer AValue) {
    SetOrdemIndex(No(ANoPai, AIndex), AValue);
}

TObject* TnArvore::No(TObject*, Integer) {
    return nullptr;
}

TObject* TnArvore::Add(TObject*, const QString&, Integer) {
    return nullptr;
}

TObject* TnArvore::PegarNo(TObject* ANoPai, const QString& AText) {
    // A linear search, because siblings are ordered by index or not at all in some modes and their
    // texts cannot be bisected. The first match wins.
    const Integer N = Count(ANoPai);
    for (Integer I = 0; I < N; ++I) {
        try {
            TObject* Filho = No(ANoPai, I);
            if (MesmoTextoNo(GetText(Filho), AText)) {
                return Filho;
            }
        } catch (const std::exception&) {
            // A child that fails to be read is reported with the text being sought, and the search
            // goes on with the next one.
            ShowMessage(AText);
        }
    }
    return nullptr;
}

Integer TnArvore::PegarAddIndex(TObject* ANoPai, const QString& AText, Integer AOrdemIndex) {
    // In this mode the value tells Add to append.
    if (FTipoAddOrdenado == ntasNenhum) {
        return nUtilArvore::OrdemSemItem;
    }
    Integer Lo = 0;
    // Finds the place after the last sibling that is not greater, which needs siblings already
    // sorted by the same key. For orders 10, 20, 20, 30 a new 20 gets position 3, so equal keys
    // keep the order of arrival. Without siblings Hi starts at -1 and the result is 0.
    Integer Hi = Count(ANoPai) - 1;
    while (Lo <= Hi) {
        const Integer Meio = Lo + (Hi - Lo) / 2;
        Int64 Cmp;
        if (FTipoAddOrdenado == ntasOrdemIndex) {
            // Widened to 64 bits so that the difference of two extreme orders cannot overflow.
            Cmp = Int64(GetOrdemIndexByIndex(ANoPai, Meio)) - AOrdemIndex;
        } else {
            Cmp = rtl::CompareText(GetTextByIndex(ANoPai, Meio), AText);
        }
        if (Cmp > 0) {
            Hi = Meio - 1;
        } else {
            Lo = Meio + 1;
        }
    }
    return Lo;
}

TObject* TnArvore::AddNoPai(const QString& APai) {
    // An empty path means the root, which is expressed as null.
    if (APai.isEmpty()) {
        return nullptr;
    }
    QString Resto = APai;
    TObject* Pai = nullptr;
    while (!Resto.isEmpty()) {
        // The level is taken from a copy, so Resto still holds it if the search fails and the
        // second loop can create it. For "100 Relatórios\100 -Seqüências" with "Relatórios"
        // present, that loop starts at "100 -Seqüências".
        QString Depois = Resto;
        const QString Nivel = ProximoNivel(Depois);
        TObject* Achado = PegarNo(Pai, nUtilArvore::SepararPaiInfo(Nivel).Text);
        if (Achado == nullptr) {
            break;  // Resto starts with the first missing level
        }
        Pai = Achado;
        Resto = Depois;
    }
    while (!Resto.isEmpty()) {
        const TnPaiInfo Info = nUtilArvore::SepararPaiInfo(ProximoNivel(Resto));
        if (Info.Separador) {
            // The separator takes the same order as its level and goes in first; since equal
            // orders are placed after one another, it ends up directly above the level. Its result
            // is ignored, as a tree view returns null for it.
            Add(Pai, QStringLiteral("-"), Info.OrdemIndex);
        }
        TObject* Novo = Add(Pai, Info.Text, Info.OrdemIndex);
        if (Novo == nullptr) {
            // When a level cannot be created, the deepest parent reached so far is returned.
            break;
        }
        Pai = Novo;
    }
    return Pai;
}

TObject* TnArvore::PegarNoPai(const QString& APai) {
    QString Resto = APai;
    TObject* No = nullptr;
    do {
        // Each level is compared without its number and mark, so "100 Vendas" and "20 Vendas" lead
        // to the same node. One missing level makes the whole result null, and nothing is created.
        No = PegarNo(No, nUtilArvore::SepararPaiInfo(ProximoNivel(Resto)).Text);
        if (No == nullptr) {
            return nullptr;
        }
    } while (!Resto.isEmpty());
    return No;
}

TObject* TnArvore::PegarOuAddNoPai(const QString& APai) {
    TObject* No = PegarNoPai(APai);
    // For a path that exists in part, AddNoPai walks the levels again and adds the missing ones.
    return No != nullptr ? No : AddNoPai(APai);
}

Integer TnArvore::Count(TObject*) {
    return 0;
}

// --- TnArvoreMainMenu -----------------------------------------------------------------------------

TMainMenu* TnArvoreMainMenu::Arvore() const {
    return static_cast<TMainMenu*>(FArvore);
}

void TnArvoreMainMenu::ValidarArvore(TObject* AObj) {
    if (dynamic_cast<TMainMenu*>(AObj) == nullptr) {
        ObjetoInesperado("TMainMenu", AObj);
    }
}

TMenuItem* TnArvoreMainMenu::Itens(TObject* ANoPai) const {
    // The menu is needed just for the root; a given parent is used without it.
    if (ANoPai == nullptr && Arvore() == nullptr) {
        ObjetoInesperado("TMainMenu", nullptr);
    }
    return ANoPai == nullptr ? Arvore()->Items() : static_cast<TMenuItem*>(ANoPai);
}

QString TnArvoreMainMenu::GetText(TObject* ANo) {
    auto* Item = dynamic_cast<TMenuItem*>(ANo);
    return Item == nullptr ? QString() : Item->Caption();
}

void TnArvoreMainMenu::SetText(TObject* ANo, const QString& AValue) {
    if (auto* Item = dynamic_cast<TMenuItem*>(ANo)) {
        Item->SetCaption(AValue);
    }
}

Integer TnArvoreMainMenu::GetOrdemIndex(TObject* ANo) {
    if (ANo == nullptr) {
        return nUtilArvore::OrdemSemItem;
    }
    auto* Item = dynamic_cast<TnMenuItem*>(ANo);
    // A plain TMenuItem has no order of its own and counts as 0 when siblings are compared.
    return Item == nullptr ? 0 : Item->OrdemIndex();
}

void TnArvoreMainMenu::SetOrdemIndex(TObject* ANo, Integer AValue) {
    if (auto* Item = dynamic_cast<TnMenuItem*>(ANo)) {
        Item->SetOrdemIndex(AValue);
    }
}

TObject* TnArvoreMainMenu::No(TObject* ANoPai, Integer AIndex) {
    return Itens(ANoPai)->Items(AIndex);
}

TObject* TnArvoreMainMenu::Add(TObject* ANoPai, const QString& AText, Integer AOrdemIndex) {
    TnArvore::Add(ANoPai, AText, AOrdemIndex);
    // Worked out before the new item exists, so the item does not take part in its own search.
    const Integer Posicao = PegarAddIndex(ANoPai, AText, AOrdemIndex);
    TMenuItem* Pai = Itens(ANoPai);
    // A top item is owned by the menu, a deeper one by its parent item.
    auto* Item = new TnMenuItem(ANoPai == nullptr ? static_cast<TComponent*>(Arvore()) : Pai);
    if (ANoPai != nullptr) {
        // Given to items below the top level; those in the menu bar stay without this image.
        Item->SetImageIndex(264);
    }
    Item->SetCaption(AText);
    // The order is set before the item joins its siblings, so later searches by PegarAddIndex can
    // rely on it.
    Item->SetOrdemIndex(AOrdemIndex);
    if (Posicao == nUtilArvore::OrdemSemItem) {
        Pai->Add(Item);
    } else {
        Pai->Insert(Posicao, Item);
    }
    return Item;
}

Integer TnArvoreMainMenu::Count(TObject* ANoPai) {
    return Itens(ANoPai)->Count();
}

// --- TnArvoreTreeView -----------------------------------------------------------------------------

TTreeView* TnArvoreTreeView::Arvore() const {
    return static_cast<TTreeView*>(FArvore);
}

TTreeNodes* TnArvoreTreeView::Nos() const {
    // Stops with a clear message when no tree was set, before Arvore() is dereferenced.
    if (FArvore == nullptr) {
        ObjetoInesperado("TTreeView", nullptr);
    }
    return Arvore()->Items();
}

void TnArvoreTreeView::ValidarArvore(TObject* AObj) {
    if (dynamic_cast<TTreeView*>(AObj) == nullptr) {
        ObjetoInesperado("TTreeView", AObj);
    }
}

QString TnArvoreTreeView::GetText(TObject* ANo) {
    auto* No = dynamic_cast<TTreeNode*>(ANo);
    return No == nullptr ? QString() : No->Text();
}

void TnArvoreTreeView::SetText(TObject* ANo, const QString& AValue) {
    if (auto* No = dynamic_cast<TTreeNode*>(ANo)) {
        No->SetText(AValue);
    }
}

Integer TnArvoreTreeView::GetOrdemIndex(TObject* ANo) {
    if (ANo == nullptr) {
        return nUtilArvore::OrdemSemItem;
    }
    auto* No = dynamic_cast<TnTreeNode*>(ANo);
    return No == nullptr ? 0 : No->OrdemIndex();
}

void TnArvoreTreeView::SetOrdemIndex(TObject* ANo, Integer AValue) {
    if (auto* No = dynamic_cast<TnTreeNode*>(ANo)) {
        No->SetOrdemIndex(AValue);
    }
}

TObject* TnArvoreTreeView::No(TObject* ANoPai, Integer AIndex) {
    if (ANoPai != nullptr) {
        return static_cast<TTreeNode*>(ANoPai)->Item(AIndex);
    }
    TTreeNode* No = Nos()->GetFirstNode();
    // Root nodes are reached by stepping from sibling to sibling, so the cost grows with the
    // index.
    for (Integer I = 0; No != nullptr && I < AIndex; ++I) {
        No = No->getNextSibling();
    }
    // A negative index leaves the loop at the first node, so it needs its own test; an index past
    // the end arrives here as null.
    if (No == nullptr || AIndex < 0) {
        throw ETreeViewError(QStringLiteral("Índice de nó fora dos limites (%1)").arg(AIndex));
    }
    return No;
}

TObject* TnArvoreTreeView::Add(TObject* ANoPai, const QString& AText, Integer AOrdemIndex) {
    TnArvore::Add(ANoPai, AText, AOrdemIndex);
    // A tree view shows no separators, so the text "-" creates nothing and callers must accept
    // null.
    if (AText == QLatin1String("-")) {
        return nullptr;
    }
    auto* Pai = static_cast<TTreeNode*>(ANoPai);
    const Integer Posicao = PegarAddIndex(ANoPai, AText, AOrdemIndex);
    TTreeNode* Novo;
    // Insert needs an existing sibling to stand before, so a position past the last one is
    // appended with AddChild.
    if (Posicao == nUtilArvore::OrdemSemItem || Posicao >= Count(ANoPai)) {
        Novo = Nos()->AddChild(Pai, AText);
    } else {
        Novo = Nos()->Insert(static_cast<TTreeNode*>(No(ANoPai, Posicao)), AText);
    }
    // Stored for the searches that follow; it has an effect on a TnTreeNode alone, and other nodes
    // read back as 0.
    SetOrdemIndex(Novo, AOrdemIndex);
    return Novo;
}

Integer TnArvoreTreeView::Count(TObject* ANoPai) {
    // Counts direct children; at the root the first-level siblings are stepped through one by one.
    if (ANoPai != nullptr) {
        return static_cast<TTreeNode*>(ANoPai)->Count();
    }
    Integer N = 0;
    for (TTreeNode* No = Nos()->GetFirstNode(); No != nullptr; No = No->getNextSibling()) {
        ++N;
    }
    return N;
}

// --- TnGerenteArvore ------------------------------------------------------------------------------

TnGerenteArvore::TnGerenteArvore(std::unique_ptr<TnLista> ALista, std::unique_ptr<TnArvore> AArvore)
    : FArvore(std::move(AArvore)), FLista(std::move(ALista)) {}

TnGerenteArvore::~TnGerenteArvore() = default;

void TnGerenteArvore::SetObjLista(TObject* Value) {
    // The inner object checks the type first, so FObjLista is not changed when it throws.
    FLista->SetLista(Value);
    FObjLista = Value;
}

void TnGerenteArvore::SetObjArvore(TObject* Value) {
    // The same order as for the list: the tree accepts the object before it is remembered here.
    FArvore->SetArvore(Value);
    FObjArvore = Value;
}

void TnGerenteArvore::Gerar() {
    const std::unique_ptr<TnFraProgresso> Progresso(nFraProgresso_U::CriarFraProgresso(nullptr));
    Progresso->MostrarSimples(nUtilForm::FormAtivoTela());
    // Read once, so handlers must not shorten the list while the tree is being built.
    const Integer Total = FLista->Count();
    Progresso->ConfigurarProgressoTotal(0, Total, QStringLiteral("Criando árvore..."));
    for (Integer I = 0; I < Total; ++I) {
        TObject* Item = FLista->GetItens(I);
        TObject* Pai = nullptr;
        bool Pode = true;
        if (OnAntesCriar) {
            // The handler can choose the parent through Pai or leave the item out by clearing
            // Pode. A parent it sets makes the category path unused.
            OnAntesCriar(this, Item, Pai, Pode);
        }
        if (Pode) {
            TObject* Novo = nullptr;
            try {
                if (Pai == nullptr) {
                    // Null may come back for an empty path, and Add then places the item at the
                    // root.
                    Pai = FArvore->PegarOuAddNoPai(FLista->GetPais(I));
                }
                Novo = FArvore->Add(Pai, FLista->GetTextByIndex(I), FLista->GetOrdemIndexByIndex(I));
            } catch (const std::exception&) {
                // A failure stops the whole build; the nodes added so far stay, and the message
                // names the item at fault in place of the original error. Errors raised by the two
                // handlers are not wrapped.
                throw Exception(QStringLiteral("Erro ao adicionar menu na árvore. Verifique na geração da action ") +
                                u'"' + FLista->GetTextByIndex(I) + u'"' +
                                QStringLiteral(" (método GerarPrincAction) se o path setado em AAction.Category "
                                               "conflita com a categoria ") +
                                QStringLiteral(" de outra action."));
            }
            if (OnDepoisCriar) {
                // Novo can be null here, for instance when the tree view refused a "-".
                OnDepoisCriar(this, Item, Novo);
            }
        }
        // Counts left-out items too, so the progress still reaches Total.
        Progresso->IncProgressoTotal();
    }
}
