/*
 * Builds the tree of rights from an action list and keeps values, images and the editing frame in
 * step. Gerar creates the nodes through AntesCriar and DepoisCriar; selecting one runs TreeChange,
 * which reads the value with DireitoNo and shows the matching frame. An edit returns through
 * FrameChange, and DireitoNo writes it to the whole subtree and redraws the parents. Folders hold
 * no data; their value is worked out from the nodes below. LimparControles must run while the tree
 * still exists, because it frees the data hung on the nodes.
 */
#include "users/nGerenteDadosTreeView_U.h"

#include <QFile>
#include <QTreeWidget>
#include <climits>

#include "core/nUtil/Modos.h"
#include "forms/nFrmVisual_U.h"
#include "forms/nUtilArvore.h"
#include "forms/nUtilForm.h"
#include "platform/os/Keys.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/ImgList.h"
#include "ui/nActionList_U.h"
#include "ui/nDMImage_U.h"
#include "ui/nInputDlg_U.h"
#include "ui/nListView_U.h"
#include "ui/nMessageDlg_U.h"
#include "ui/nPanel_U.h"
#include "ui/nSplitter_U.h"
#include "ui/nTreeView_U.h"
#include "users/nDadosDireito_U.h"
#include "users/nFraDireitoUsuario_U.h"

namespace nGerenteDadosTreeView_U {

// Climbs from the node to its root, putting each text in front, so the path reads from the top
// down: C below B below A gives "A -> B -> C" with that separator. A null node gives an empty
// string.
QString CaminhoNo(const TTreeNode* ANo, const QString& ASeparador) {
    QStringList Partes;
    for (const TTreeNode* N = ANo; N != nullptr; N = N->Parent()) {
        Partes.prepend(N->Text());
    }
    return Partes.join(ASeparador);
}

}  // namespace nGerenteDadosTreeView_U

namespace {

bool EhTexto(const TnDadosDireito* D) {
    return dynamic_cast<const TnDadosDirString*>(D) != nullptr;
}

TClass ClasseFrame(Integer ATipo) {
    const auto& Tipos = nDadosDireito_U::TiposDireito();
    // The type is an index into TiposDireito. A type outside the table, such as the -1 and -2 used
    // by Visitar, gives null, and so does a type registered without a frame.
    return ATipo >= 0 && static_cast<std::size_t>(ATipo) < Tipos.size() ? Tipos[static_cast<std::size_t>(ATipo)].Frame
                                                                        : nullptr;
}

void DefinirImagem(TTreeNode* ANo, Integer AImagem) {
    // Both indexes are set, otherwise the picture would change when the node is selected.
    ANo->SetImageIndex(AImagem);
    ANo->SetSelectedIndex(AImagem);
}

}  // namespace

TnGerenteDadosTreeView::TnGerenteDadosTreeView()
    : FGerenteArvore(std::make_unique<TnGerenteArvore>(std::make_unique<TnListaActionList>(),
                                                       std::make_unique<TnArvoreTreeView>())) {}

TnGerenteDadosTreeView::~TnGerenteDadosTreeView() = default;

TActionList* TnGerenteDadosTreeView::nActionList() const {
    return static_cast<TActionList*>(FGerenteArvore->ObjLista());
}

void TnGerenteDadosTreeView::SetnActionList(TActionList* Value) {
    FGerenteArvore->SetObjLista(Value);
}

Int64 TnGerenteDadosTreeView::GerarHash(const QString& ANome) {
    if (!FHashComp) {
        FHashComp = std::make_unique<TnHashCRC32>();
    }
    return static_cast<Int64>(FHashComp->HashValue(ANome));
}

TnNoDadosDireito* TnGerenteDadosTreeView::Dados(const TTreeNode* ANo) {
    // Data is an untyped pointer, so nothing but a TnNoDadosDireito or null may be stored in a
    // node of this tree. Null marks a folder.
    return ANo != nullptr ? static_cast<TnNoDadosDireito*>(ANo->Data()) : nullptr;
}

Integer TnGerenteDadosTreeView::ImagemTipo(Integer ATipo, const TnDadosDireito* AValor) {
    // For a data-entry right of 40, insert 8 plus delete 32, the rule of the frame class gives
    // image 141. A type without a frame falls back to the base rule.
    return nFraDireitoUsuario_U::PegarImagem(ClasseFrame(ATipo), AValor);
}

// ---- Controls -----------------------------------------------------------------------------------

TnTreeView* TnGerenteDadosTreeView::CriarControles(TComponent* AOwner, TWinControl* AParent) {
    TImageList* Imagens = nDMImage_U::nDMImage() != nullptr ? nDMImage_U::nDMImage()->ImageList() : nullptr;
    nTreeView = new TnTreeView(AOwner);
    nTreeView->SetName(QStringLiteral("nTreeView"));
    nTreeView->SetParent(AParent);
    nTreeView->SetAlign(alClient);
    nTreeView->SetHideSelection(false);
    nTreeView->SetIndent(19);
    nTreeView->SetReadOnly(true);
    nTreeView->SetImages(Imagens);
    nTreeView->OnChange = MakeEvent(this, &TnGerenteDadosTreeView::TreeChange);
    nTreeView->OnDblClick = MakeEvent(this, &TnGerenteDadosTreeView::AcaoPropriedades);

    nPanel = new TnPanel(AOwner);
    nPanel->SetName(QStringLiteral("nPanel"));
    nPanel->SetCaption(QString());
    nPanel->SetParent(AParent);
    nPanel->SetWidth(252);
    nPanel->SetAlign(alRight);
    auto* Divisor = new TnSplitter(AOwner);
    Divisor->SetName(QStringLiteral("nSplitter"));
    Divisor->SetParent(AParent);
    // Placed one pixel left of the panel before it is aligned, so that it lands between tree and
    // panel and not at the outer edge.
    Divisor->SetLeft(nPanel->Left() - 1);
    Divisor->SetAlign(alRight);

    if (UsarListView) {
        nListView = new TnListView(AOwner);
        nListView->SetName(QStringLiteral("nListView"));
        nListView->SetParent(AParent);
        nListView->SetAlign(alBottom);
        nListView->SetHideSelection(false);
        nListView->SetReadOnly(true);
        nListView->SetViewStyle(vsReport);
        nListView->SetRowSelect(true);
        nListView->SetShowColumnHeaders(true);
        for (const char* Titulo : {"Legenda", "Categoria"}) {
            TListColumn* C = nListView->Columns()->Add();
            C->SetCaption(QString::fromUtf8(Titulo));
            C->SetAutoSize(true);
        }
        nListView->SetSmallImages(Imagens);
        nListView->OnDblClick = MakeEvent(this, &TnGerenteDadosTreeView::AcaoPropriedades);
        nListView->OnSelectItem = MakeEvent(this, &TnGerenteDadosTreeView::ListSelectItem);
        auto* DivisorLista = new TnSplitter(AOwner);
        DivisorLista->SetName(QStringLiteral("nSplitterListView"));
        DivisorLista->SetParent(AParent);
        DivisorLista->SetTop(nListView->Top() - 1);
        DivisorLista->SetAlign(alBottom);
    }

    const auto& Tipos = nDadosDireito_U::TiposDireito();
    // Ctrls runs parallel to TiposDireito: the position is the right type. Skipped types keep null
    // so that later positions do not shift.
    Ctrls.assign(Tipos.size(), nullptr);
    for (std::size_t I = 0; I < Tipos.size(); ++I) {
        if (Tipos[I].Frame == nullptr) {
            continue;
        }
        TnFraDireitoUsuario* F = nullptr;
        // A frame may fail to build, for instance when the field dictionary lacks the field
        // TnFraTempoAtividade needs. Its slot then stays null, and rights of that type are shown
        // without an editor.
        try {
            F = dynamic_cast<TnFraDireitoUsuario*>(Tipos[I].Frame->CreateInstance(AOwner));
        } catch (const std::exception&) {
            F = nullptr;
        }
        if (F == nullptr) {
            continue;
        }
        F->SetParent(nPanel);
        F->SetAlign(alTop);
        F->SetVisible(false);
        F->SetName(QString());
        F->OnChangeDados = MakeEvent(this, &TnGerenteDadosTreeView::FrameChange);
        Ctrls[I] = F;
    }
    FCtrlVisible = -1;

    if (auto* Form = dynamic_cast<TnFrmVisual*>(rtl::GetParentForm(AParent))) {
        Form->CriarToolButton(QStringLiteral("Copiar valor"), QStringLiteral("Copiar valor para nós irmãos quando forem semelhantes"),
                              144, MakeEvent(this, &TnGerenteDadosTreeView::AcaoCopiar), rtl::TextToShortCut(QStringLiteral("F6")),
                              0, -1, true);
        if (UsarListView) {
            Form->CriarToolButton(QStringLiteral("Copiar valor da lista"),
                                  QStringLiteral("Copiar valor da lista abaixo que são de outros módulos"), 228,
                                  MakeEvent(this, &TnGerenteDadosTreeView::AcaoCopiarLista),
                                  rtl::TextToShortCut(QStringLiteral("F7")));
        }
        Form->CriarToolButton(QStringLiteral("Propriedades"), QStringLiteral("Informações adicionais"), 31,
                              MakeEvent(this, &TnGerenteDadosTreeView::AcaoPropriedades),
                              rtl::TextToShortCut(QStringLiteral("Ctrl+F10")));
        if (nUtil::EhUsoInterno()) {
            Form->CriarToolButton(QStringLiteral("Exportar Nós"), QStringLiteral("Informações adicionais"), 85,
                                  MakeEvent(this, &TnGerenteDadosTreeView::AcaoExportar));
        }
    }

    // Handlers, target tree and insertion order are set before CriarNodes, since they govern how
    // Gerar creates the nodes.
    FGerenteArvore->OnAntesCriar = MakeEvent(this, &TnGerenteDadosTreeView::AntesCriar);
    FGerenteArvore->OnDepoisCriar = MakeEvent(this, &TnGerenteDadosTreeView::DepoisCriar);
    FGerenteArvore->SetObjArvore(nTreeView);
    FGerenteArvore->Arvore()->SetTipoAddOrdenado(ntasOrdemIndex);
    CriarNodes();
    return nTreeView;
}

void TnGerenteDadosTreeView::AntesCriar(TObject*, TObject* AOrigem, TObject*&, bool& APode) {
    auto* A = dynamic_cast<TnAction*>(AOrigem);
    if (A == nullptr || !A->ControlaDireito()) {
        APode = false;
        return;
    }
    const QStringList Niveis = nUtilArvore::NiveisCaminho(A->Category());
    // Only the last level counts, whatever its letter case: a category ending in "usointerno" is
    // refused, one with that name higher up is accepted, and so is an empty category.
    APode = Niveis.isEmpty() || Niveis.last().compare(QStringLiteral("UsoInterno"), Qt::CaseInsensitive) != 0;
}

void TnGerenteDadosTreeView::DepoisCriar(TObject*, TObject* AOrigem, TObject* ADestino) {
    auto* A = dynamic_cast<TnAction*>(AOrigem);
    auto* No = dynamic_cast<TTreeNode*>(ADestino);
    // Nodes that do not come from an action keep null data and act as folders.
    if (A == nullptr || No == nullptr) {
        return;
    }
    auto* D = new TnNoDadosDireito();
    D->Action = A;
    // The action's Tag is the right type: it selects the value here and, through Tipo, the frame.
    // Tipo is a Byte, so the type has to fit in 0 to 255.
    D->Direito = TnDadosDireito::CreateClone(static_cast<Integer>(A->Tag()));
    D->Direito->Tipo = static_cast<Byte>(A->Tag());
    D->Direito->KeyHash = A->GerarHash();
    // The node holds a plain pointer from here on; LimparControles deletes it.
    No->SetData(D);
}

void TnGerenteDadosTreeView::CriarNodes() {
    try {
        // A failure is reported to the user and not passed on, so CriarControles still returns the
        // tree.
        FGerenteArvore->Gerar();
    } catch (const std::exception& E) {
        nDialogs::nShowMessage(rtl::ExceptionMessage(E));
    }
}

void TnGerenteDadosTreeView::LimparControles() {
    if (nTreeView == nullptr) {
        return;
    }
    // Depth first is the index order; Item(i) would walk the tree each time.
    for (TTreeNode* N = nTreeView->Items()->GetFirstNode(); N != nullptr; N = N->GetNext()) {
        delete Dados(N);
        // Cleared so that a second call deletes nothing twice.
        N->SetData(nullptr);
    }
}

TnDadosDireito* TnGerenteDadosTreeView::GetCtrlDireito(Integer ATipo) {
    if (ATipo < 0 || static_cast<std::size_t>(ATipo) >= Ctrls.size() || Ctrls[static_cast<std::size_t>(ATipo)] == nullptr) {
        return nullptr;
    }
    // The frame keeps ownership. Direito first takes over what the controls show, so the result is
    // current.
    return Ctrls[static_cast<std::size_t>(ATipo)]->Direito();
}

void TnGerenteDadosTreeView::SetCtrlDireito(Integer ATipo, const TnDadosDireito* AValor) {
    if (ATipo >= 0 && static_cast<std::size_t>(ATipo) < Ctrls.size() && Ctrls[static_cast<std::size_t>(ATipo)] != nullptr) {
        Ctrls[static_cast<std::size_t>(ATipo)]->SetDireito(AValor);
    }
}

void TnGerenteDadosTreeView::SetCtrlVisible(Integer ATipo) {
    // Remembered even when the type has no frame; FrameChange uses it to find the edited value. A
    // value of -1 hides the frames.
    FCtrlVisible = ATipo;
    for (std::size_t I = 0; I < Ctrls.size(); ++I) {
        if (Ctrls[I] != nullptr) {
            Ctrls[I]->SetVisible(static_cast<Integer>(I) == ATipo);
            if (static_cast<Integer>(I) == ATipo) {
                if (QWidget* W = Ctrls[I]->Widget()) {
                    W->raise();
                }
            }
        }
    }
}

// ---- Values of subtrees -------------------------------------------------------------------------

void TnGerenteDadosTreeView::Atribuir(TTreeNode* ANo, Integer ATipo, const TnDadosDireito* AValor) {
    TnNoDadosDireito* D = Dados(ANo);
    // The value is copied into the node's own object, so pointers returned earlier by DireitoNo
    // stay valid but see the new content. The node must have data.
    D->Direito->AssignDados(*AValor);
    DefinirImagem(ANo, ImagemTipo(ATipo, D->Direito.get()));
}

// Walks a subtree and returns the value its nodes share, or null when they differ; with AValor it
// also writes that value to the nodes on the way. The result points into a node. For a folder over
// 4, 4 and 56, R takes the first 4, the second is equal, and 56 makes it mixed, so a read returns
// null at that point.
const TnDadosDireito* TnGerenteDadosTreeView::Visitar(TTreeNode* ANo, Integer& ATipo, const TnDadosDireito* AValor) {
    const TnDadosDireito* R = nullptr;
    if (TnNoDadosDireito* D = Dados(ANo)) {
        const Integer TipoNo = D->Direito->Tipo;
        // ATipo starts at -2, for no node seen, and takes the first node's type. A node of another
        // type replaces it by its own TipoCompativel, and once it is -1, for no common type, it
        // stays so for the rest of the walk.
        if (ATipo != -1) {
            if (ATipo == -2) {
                ATipo = TipoNo;
            } else if (ATipo != TipoNo) {
                ATipo = D->Direito->TipoCompativel();
            }
        }
        // Taken before the assignment, but it is the same object, so the result already carries
        // the new value.
        R = D->Direito.get();
        if (AValor != nullptr) {
            Atribuir(ANo, ATipo, AValor);
            if (AtualizarTodosModulos) {
                CriarProximos(ANo);
                auto* Proximo = static_cast<TTreeNode*>(D->Proximo);
                if (Proximo != nullptr && Proximo != ANo) {
                    Atribuir(Proximo, ATipo, AValor);
                }
            }
        }
    }
    bool Misto = false;
    for (TTreeNode* C = ANo->getFirstChild(); C != nullptr; C = C->getNextSibling()) {
        // Called even when the result is already mixed, because a write still has to reach the
        // remaining children.
        const TnDadosDireito* RC = Visitar(C, ATipo, AValor);
        if (Misto) {
            continue;
        }
        if (R == nullptr) {
            // A folder has no value of its own and starts from its first child's; null from there
            // makes the folder mixed too.
            R = RC;
            Misto = R == nullptr;
        } else if ((RC == nullptr || !RC->EhIgual(*R)) && !EhTexto(RC)) {
            // Texts take no part in the comparison: one in RC is skipped, and one held in R gives
            // way to the next value of another kind. A folder with only texts therefore returns
            // the first, even if the others differ.
            if (EhTexto(R)) {
                R = RC;
            } else {
                R = nullptr;
                Misto = true;
            }
        }
        // Reading stops at the first difference; assigning reaches every node.
        if (Misto && AValor == nullptr) {
            return nullptr;
        }
    }
    if (Misto) {
        R = nullptr;
    }
    // A folder written to gets its picture here, from the assigned value and the type common to
    // the nodes visited. Without a common type the old picture stays.
    if (Dados(ANo) == nullptr && AValor != nullptr && ATipo >= 0) {
        DefinirImagem(ANo, ImagemTipo(ATipo, AValor));
    }
    return R;
}

Integer TnGerenteDadosTreeView::ImagemPasta(TTreeNode* ANo) {
    Integer Tipo = -2;
    const TnDadosDireito* R = Visitar(ANo, Tipo, nullptr);
    if (R == nullptr) {
        return -1;
    }
    if (Tipo >= 0) {
        return ImagemTipo(Tipo, R);
    }
    // The nodes below share a value but no type, so the value's own compatible type picks the
    // image rule.
    return R->TipoCompativel() >= 0 ? ImagemTipo(R->TipoCompativel(), R) : -1;
}

void TnGerenteDadosTreeView::AtualizarPais(TTreeNode* ANo) {
    std::vector<TTreeNode*> Pais;
    for (TTreeNode* P = ANo->Parent(); P != nullptr; P = P->Parent()) {
        // Inserted at the front, so the root is handled first. The order does not alter the
        // result, since ImagemPasta reads the values and not the children's pictures.
        Pais.insert(Pais.begin(), P);
    }
    for (TTreeNode* P : Pais) {
        DefinirImagem(P, ImagemPasta(P));
    }
}

const TnDadosDireito* TnGerenteDadosTreeView::DireitoNo(TTreeNode* ANo, Integer& ATipo, const TnDadosDireito* AValor) {
    // The type is an output: what the caller passes in is overwritten. -2 on return means that no
    // node with a value was found.
    ATipo = -2;
    if (ANo == nullptr) {
        return nullptr;
    }
    const TnDadosDireito* R = Visitar(ANo, ATipo, AValor);
    if (UsarListView && nListView != nullptr) {
        for (Integer I = 0; I < nListView->Items()->Count(); ++I) {
            TListItem* Item = nListView->Items()->Item(I);
            if (Item->Data() == ANo) {
                Item->SetImageIndex(ANo->ImageIndex());
            }
        }
    }
    // Reading changes nothing above the node, so only a write recalculates the parents.
    if (AValor != nullptr) {
        AtualizarPais(ANo);
    }
    return R;
}

// ---- Rings and the list -------------------------------------------------------------------------

void TnGerenteDadosTreeView::CriarProximos(TTreeNode* ANo) {
    TnNoDadosDireito* D = Dados(ANo);
    // Folders have no action to compare, and a node already linked is left alone, which saves
    // walking the whole tree again.
    if (D == nullptr || D->Proximo != nullptr) {
        return;
    }
    const Int64 Hash = static_cast<TnAction*>(D->Action)->GerarHash();
    TTreeNode* Anterior = nullptr;
    for (TTreeNode* N = nTreeView->Items()->GetFirstNode(); N != nullptr; N = N->GetNext()) {
        TnNoDadosDireito* ND = Dados(N);
        if (ND == nullptr || static_cast<TnAction*>(ND->Action)->GerarHash() != Hash) {
            continue;
        }
        if (Anterior != nullptr) {
            Dados(Anterior)->Proximo = N;
        }
        Anterior = N;
    }
    if (Anterior != nullptr) {
        Dados(Anterior)->Proximo = ANo;
    }
}

void TnGerenteDadosTreeView::ListarNo(TTreeNode* ANo) {
    // IgnoraListar is set while the selection comes from the list itself; rebuilding it then would
    // clear the item the user has just chosen.
    if (IgnoraListar || !UsarListView || nListView == nullptr) {
        return;
    }
    // Clearing and filling the list may fire its selection event, and ListSelectItem would then
    // move the tree's selection.
    IgnoraSetar = true;
    struct TLimpar {
        bool& F;
        ~TLimpar() { F = false; }
    } Limpar{IgnoraSetar};
    nListView->Items()->BeginUpdate();
    nListView->Items()->Clear();
    if (Dados(ANo) != nullptr) {
        CriarProximos(ANo);
        TTreeNode* N = ANo;
        do {
            TListItem* Item = nListView->Items()->Add();
            Item->SetData(N);
            Item->SetCaption(N->Text());
            Item->SetImageIndex(N->ImageIndex());
            Item->SubItems()->Add(nGerenteDadosTreeView_U::CaminhoNo(N->Parent(), QStringLiteral("\\")));
            N = static_cast<TTreeNode*>(Dados(N)->Proximo);
        } while (N != nullptr && N != ANo);
    }
    nListView->Items()->EndUpdate();
}

// ---- Events -------------------------------------------------------------------------------------

void TnGerenteDadosTreeView::TreeChange(TObject*, TTreeNode* ANo) {
    Integer Tipo = -2;
    const TnDadosDireito* Valor = DireitoNo(ANo, Tipo, nullptr);
    // For a folder with differing values Valor is null and the frame shows not specified.
    // SetDireito does not notify, so displaying a value does not trigger FrameChange.
    SetCtrlDireito(Tipo, Valor);
    SetCtrlVisible(Tipo >= 0 ? Tipo : -1);
    ListarNo(ANo);
}

void TnGerenteDadosTreeView::ListSelectItem(TObject*, TListItem* AItem, bool ASelected) {
    if (IgnoraSetar || !ASelected || AItem == nullptr || AItem->Data() == nullptr) {
        return;
    }
    auto* No = static_cast<TTreeNode*>(AItem->Data());
    IgnoraListar = true;
    struct TLimpar {
        bool& F;
        ~TLimpar() { F = false; }
    } Limpar{IgnoraListar};
    // The change of selection runs TreeChange, which updates the frame but leaves the list alone
    // because of the flag.
    nTreeView->SetSelected(No);
}

void TnGerenteDadosTreeView::FrameChange(TObject* Sender) {
    if (TTreeNode* No = nTreeView->Selected()) {
        Integer Tipo = -2;
        // The frame's value goes to the selected node and, for a folder, to the nodes below it. If
        // no frame is visible, GetCtrlDireito gives null and this is a mere read.
        DireitoNo(No, Tipo, GetCtrlDireito(FCtrlVisible));
    }
    if (OnChangeDados) {
        OnChangeDados(Sender);
    }
    nTreeView->TreeWidget()->viewport()->update();
}

void TnGerenteDadosTreeView::CopiarValorIrmaos() {
    TTreeNode* No = nTreeView != nullptr ? nTreeView->Selected() : nullptr;
    if (No == nullptr) {
        return;
    }
    Integer Tipo = -2;
    const TnDadosDireito* Original = DireitoNo(No, Tipo, nullptr);
    if (Original == nullptr) {
        return;
    }
    // The value may live in a node that changes.
    const std::unique_ptr<TnDadosDireito> Valor = Original->Clone();
    const QString Texto = Valor->AsString();
    bool Mudou = false;
    // Root nodes have no parent; their siblings start at the tree's first node.
    TTreeNode* Primeiro = No->Parent() != nullptr ? No->Parent()->getFirstChild() : nTreeView->Items()->GetFirstNode();
    for (TTreeNode* Irmao = Primeiro; Irmao != nullptr; Irmao = Irmao->getNextSibling()) {
        if (Irmao == No) {
            continue;
        }
        Integer TipoIrmao = -2;
        const TnDadosDireito* V = DireitoNo(Irmao, TipoIrmao, nullptr);
        // A sibling is written only if it has the same type, one uniform value and a different
        // text. Mixed folders are left as they are, and when nothing differed Mudou stays false
        // and no change is notified.
        if (TipoIrmao == Tipo && V != nullptr && V->AsString() != Texto) {
            DireitoNo(Irmao, TipoIrmao, Valor.get());
            Mudou = true;
        }
    }
    if (Mudou && OnChangeDados) {
        OnChangeDados(nTreeView);
    }
}

void TnGerenteDadosTreeView::DoCopiarListaItem(TListItem* AItem) {
    if (AItem == nullptr || AItem->Data() == nullptr) {
        return;
    }
    IgnoraSetar = true;
    struct TLimpar {
        bool& F;
        ~TLimpar() { F = false; }
    } Limpar{IgnoraSetar};
    Integer Tipo = -2;
    const TnDadosDireito* Original = DireitoNo(static_cast<TTreeNode*>(AItem->Data()), Tipo, nullptr);
    // Cloned so that the value written does not depend on a node that the loop may itself write
    // to.
    const std::unique_ptr<TnDadosDireito> Valor = Original != nullptr ? Original->Clone() : nullptr;
    if (Valor != nullptr) {
        for (Integer I = 0; I < nListView->Items()->Count(); ++I) {
            TListItem* Outro = nListView->Items()->Item(I);
            if (Outro != AItem && Outro->Data() != nullptr) {
                Integer T = -2;
                DireitoNo(static_cast<TTreeNode*>(Outro->Data()), T, Valor.get());
            }
        }
    }
    if (OnChangeDados) {
        OnChangeDados(nListView);
    }
}

void TnGerenteDadosTreeView::CopiarValorLista() {
    if (nListView != nullptr) {
        DoCopiarListaItem(nListView->Selected());
    }
}

void TnGerenteDadosTreeView::MostrarPropriedades() {
    TTreeNode* No = nullptr;
    // With the focus in the list its item counts, and without a selected item nothing is shown,
    // even if the tree has a selection.
    if (nListView != nullptr && nListView->Focused()) {
        if (TListItem* Item = nListView->Selected()) {
            No = static_cast<TTreeNode*>(Item->Data());
        }
    } else if (nTreeView != nullptr) {
        No = nTreeView->Selected();
    }
    if (TnNoDadosDireito* D = Dados(No)) {
        nUtilForm::MostrarInformacoes(D->Action);
    }
}

void TnGerenteDadosTreeView::AcaoCopiar(TObject*) {
    CopiarValorIrmaos();
}

void TnGerenteDadosTreeView::AcaoCopiarLista(TObject*) {
    CopiarValorLista();
}

void TnGerenteDadosTreeView::AcaoPropriedades(TObject*) {
    MostrarPropriedades();
}

void TnGerenteDadosTreeView::AcaoExportar(TObject*) {
    ExportarNos();
}

// ---- Export -------------------------------------------------------------------------------------

namespace {

// A file is InicioArquivo, title, DepoisTitulo, the questions and FimArquivo, in that order. The
// pieces are written byte for byte, so this source must stay in UTF-8, as the XML header declares.
const char* const InicioArquivo =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<quiz>\r\n\t<question type=\"category\">\r\n\t\t<category>\r\n\t\t\t<text>$course$/";
const char* const DepoisTitulo = "</text>\r\n\t\t</category>\r\n\t</question>\r\n\r\n";
const char* const FimArquivo = "</quiz>\r\n\r\n";
// A question is InicioQuestao, path, DepoisNome, path with inner name, FimQuestao. A CDATA section
// opened at the end of one piece is closed at the start of the next, so the pieces change
// together.
const char* const InicioQuestao =
    "\t<question type=\"multichoice\">\r\n\t\t<name>\r\n\t\t\t<text>\r\n\t\t\t\t<![CDATA[";
const char* const DepoisNome =
    "]]></text>\r\n\t\t</name>\r\n\t\t<questiontext format=\"moodle_auto_format\">\r\n\t\t\t<text>\r\n\t\t\t\t<![CDATA[";
const char* const FimQuestao =
    "]]></text>\r\n\t\t</questiontext>\r\n\t\t<image/>\r\n\t\t<generalfeedback>\r\n\t\t\t<text/>\r\n\t\t</generalfeedback>"
    "\r\n\t\t<defaultgrade>1</defaultgrade>\r\n\t\t<penalty>0.1</penalty>\r\n\t\t<hidden>0</hidden>\r\n\t\t"
    "<shuffleanswers>0</shuffleanswers>\r\n\t\t<single>true</single>\r\n\t\t<shuffleanswers>false</shuffleanswers>"
    "\r\n\t\t<correctfeedback>\r\n\t\t\t<text/>\r\n\t\t</correctfeedback>\r\n\t\t<partiallycorrectfeedback>\r\n\t\t\t"
    "<text/>\r\n\t\t</partiallycorrectfeedback>\r\n\t\t<incorrectfeedback>\r\n\t\t\t<text/>\r\n\t\t</incorrectfeedback>"
    "\r\n\t\t<answernumbering>123</answernumbering>\r\n\t\t<answer fraction=\"0\">\r\n\t\t\t<text>Não sei</text>"
    "<feedback><text/></feedback>\r\n\t\t</answer>\r\n\t\t<answer fraction=\"25\">\r\n\t\t\t<text>Sei pouco</text>"
    "<feedback><text/></feedback>\r\n\t\t</answer>\r\n\t\t<answer fraction=\"50\">\r\n\t\t\t<text>Conheço</text>"
    "<feedback><text/></feedback>\r\n\t\t</answer>\r\n\t\t<answer fraction=\"75\">\r\n\t\t\t<text>Sou bom</text>"
    "<feedback><text/></feedback>\r\n\t\t</answer>\r\n\t\t<answer fraction=\"100\">\r\n\t\t\t<text>Sou 100%</text>"
    "<feedback><text/></feedback>\r\n\t\t</answer>\r\n\t</question>\r\n\r\n";

void GravarModulo(const QString& ATitulo, QByteArray& AQuestoes) {
    // The first root arrives before a title exists, so that call writes nothing.
    if (!ATitulo.isEmpty()) {
        const QByteArray Texto =
            QByteArray(InicioArquivo) + ATitulo.toUtf8() + DepoisTitulo + AQuestoes + FimArquivo;
        // A slash in the title would be taken as a folder: "A/B" becomes "A_B.xml" in the
        // temporary directory.
        const QString Arquivo = nUtil::PegarDirTemp() + QString(ATitulo).replace(u'/', u'_') + QStringLiteral(".xml");
        QFile F(Arquivo);
        if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate) || F.write(Texto) != Texto.size()) {
            throw Exception(QStringLiteral("Não foi possível gravar ") + Arquivo + QStringLiteral(": ") + F.errorString());
        }
    }
    AQuestoes.clear();
}

}  // namespace

void TnGerenteDadosTreeView::ExportarNos() {
    QString Resposta;
    // Cancelling the question leaves the limit at the largest integer, which exports all levels.
    Integer Limite = INT_MAX;
    if (nDialogs::nInputQuery(QStringLiteral("Até"), QStringLiteral("nível"), Resposta)) {
        Limite = rtl::StrToInt(Resposta);
    }
    QString Titulo;
    QByteArray Questoes;
    for (TTreeNode* N = nTreeView != nullptr ? nTreeView->Items()->GetFirstNode() : nullptr; N != nullptr;
         N = N->GetNext()) {
        // A root starts a new module, so the questions gathered so far are first written under the
        // previous title.
        if (N->Parent() == nullptr) {
            GravarModulo(Titulo, Questoes);
            Titulo = N->Text();
        }
        TnNoDadosDireito* D = Dados(N);
        auto* A = D != nullptr ? dynamic_cast<TnAction*>(D->Action) : nullptr;
        // Levels count from 0 at the root: a limit of 2 takes the root and two levels below it. A
        // skipped node does not stop the walk from reaching its children.
        if (A == nullptr || !A->CriarMenu() || N->Level() > Limite) {
            continue;
        }
        const QByteArray Caminho = nGerenteDadosTreeView_U::CaminhoNo(N, QStringLiteral(" -> ")).toUtf8();
        // The first eight characters of the action's name are left out; a name of eight or fewer
        // gives an empty inner name.
        Questoes += InicioQuestao + Caminho + DepoisNome + Caminho + "\r\n\r\n Nome Interno: " + A->Name().mid(8).toUtf8() +
                    FimQuestao;
    }
    // No further root follows the last module, so it is written here. On an empty tree the title
    // is empty and no file is made.
    GravarModulo(Titulo, Questoes);
}
