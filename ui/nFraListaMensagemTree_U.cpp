/*
 * Shows messages in a tree and moves the overflow to a log file. The Mensagem overloads lead to
 * AdicionarLinhas, directly or through MensagemComImagem; it splits the text, adds nodes with
 * AdicionarNo and, past the item limit, writes with GravarArquivoLog. A non-empty FArquivoLog
 * means that the file has been started. FRastro, shared with the nodes, remembers the last node so
 * that UltimoNo can often answer without searching the tree. The rest serves the pop-up menu, the
 * title that folds the tree and the links at the end of node texts.
 */
#include "ui/nFraListaMensagemTree_U.h"

#include <QSet>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <utility>
#include <vector>

#include "core/nUtil/Modos.h"
#include "core/nUtilArquivo.h"
#include "core/nUtilHelp.h"
#include "core/nUtilLogar.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/DateTime.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/ImgList.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nDMImage_U.h"
#include "ui/nListView_U.h"
#include "ui/nPanel_U.h"
#include "ui/nPopupMenu_U.h"
#include "ui/nTreeView_U.h"
#include "ui/nUtilListaMensagem.h"

namespace {

// The image AdicionarLinhas gives to each new node; MensagemComImagem may replace it afterwards.
constexpr Integer ImagemInformacao = 95;
// A message passed with this image index counts as a warning and is held to LimiteAvisos.
constexpr Integer ImagemAviso = 89;
// The link words at the end of a linked node's text, as the tree measures and draws them.
constexpr qsizetype TamanhoCliqueAqui = 11;
const char* const TextoCliqueAqui = " clique aqui";
const char* const AvisoLimiteItens = "Limite de itens excedido, mais informações no arquivo ";
const char* const AvisoLimiteTela =
    "Limite de mensagens do log em tela excedido, para ver o log completo acesse o arquivo ";

// The link of Node when it counts: a class or a site.
TnTreeLink* LinkDe(const TTreeNode* Node) {
    // A null Node is accepted, since dynamic_cast of a null pointer gives null; nTreeViewMouseDown
    // relies on this when no node lies under the mouse.
    const auto* No = dynamic_cast<const TnTreeNode*>(Node);
    if (No == nullptr || No->TreeLink() == nullptr) {
        return nullptr;
    }
    TnTreeLink* Link = No->TreeLink();
    return Link->ClassLink().isEmpty() && Link->LinkSite().isEmpty() ? nullptr : Link;
}

// The text of a linked node without its link words (empty for a text shorter than them).
QString SemCliqueAqui(const QString& Texto) {
    // With "Erro clique aqui", 16 characters, the first 16 - 11 = 5 remain: "Erro " with its
    // space.
    return Texto.left(std::max<qsizetype>(0, Texto.size() - TamanhoCliqueAqui));
}

// Calls Visitar for every node of Tree, depth first, parents before children, until it returns
// false; false then. Children are reached by index, so the walk is linear in the nodes (but for
// the top level, whose sibling steps the tree answers by search).
template <class F>
bool Percorrer(const TTreeView* Tree, F&& Visitar) {
    // Each entry is an open node and the index of its next child to visit. For A with children B
    // and C, and D under B, the visits are A, B, D, C. Visitar must not add or delete nodes, as
    // the stack holds raw pointers and positions.
    std::vector<std::pair<TTreeNode*, Integer>> Pilha;
    for (TTreeNode* Topo = Tree->Items()->GetFirstNode(); Topo != nullptr; Topo = Topo->getNextSibling()) {
        if (!Visitar(Topo)) {
            return false;
        }
        // The inner loop has emptied the stack for the previous top node, so each top node starts
        // with its own entry alone.
        Pilha.emplace_back(Topo, 0);
        while (!Pilha.empty()) {
            auto& [No, Proximo] = Pilha.back();
            if (Proximo >= No->Count()) {
                Pilha.pop_back();
                continue;
            }
            // The index advances before the child is pushed: emplace_back may move the entries,
            // after which No and Proximo no longer refer to valid storage.
            TTreeNode* Filho = No->Item(Proximo++);
            if (!Visitar(Filho)) {
                return false;
            }
            Pilha.emplace_back(Filho, 0);
        }
    }
    return true;
}

}  // namespace

// The tree's last node (depth first). Conhecido false: to be found again by a walk.
struct TnFraListaMensagemTree::TRastro {
    // Null together with Conhecido true means an empty tree, which is also the state of a fresh
    // TRastro.
    TTreeNode* Ultimo = nullptr;
    bool Conhecido = true;
};

// The frame's nodes: any new node makes the last node unknown (the frame sets it again after its
// own additions), and a node that goes forgets being the last one.
class TnFraListaMensagemTree::TNoMensagem : public TnTreeNode {
public:
    // The shared pointer keeps the record alive for as long as any node can still write to it from
    // its destructor.
    TNoMensagem(TTreeNodes* AOwner, std::shared_ptr<TRastro> ARastro)
        : TnTreeNode(AOwner), FRastro(std::move(ARastro)) {
        FRastro->Conhecido = false;
    }
    ~TNoMensagem() override {
        if (FRastro->Ultimo == this) {
            FRastro->Ultimo = nullptr;
            FRastro->Conhecido = false;
        }
    }

private:
    std::shared_ptr<TRastro> FRastro;
};

// The drawing and mouse handlers of the tree are not published here; AfterConstruction connects
// them by member pointer.
TARNEX_IMPLEMENT_CLASS(TnFraListaMensagemTree) {
    P.Method("Ocultar1Click", &TnFraListaMensagemTree::Ocultar1Click);
    P.Method("Copiar1Click", &TnFraListaMensagemTree::Copiar1Click);
    P.Method("CopiarTodos1Click", &TnFraListaMensagemTree::CopiarTodos1Click);
    P.Method("CopiarArquivoClick", &TnFraListaMensagemTree::CopiarArquivoClick);
    P.Method("ExpandirTodos1Click", &TnFraListaMensagemTree::ExpandirTodos1Click);
    P.Method("EncolherTodos1Click", &TnFraListaMensagemTree::EncolherTodos1Click);
    P.Method("GravaremArquivo1Click", &TnFraListaMensagemTree::GravaremArquivo1Click);
    P.Method("Abrir1Click", &TnFraListaMensagemTree::Abrir1Click);
    P.Method("Abrirpasta1Click", &TnFraListaMensagemTree::Abrirpasta1Click);
    P.Method("nPopupMenuPopup", &TnFraListaMensagemTree::nPopupMenuPopup);
    P.Method("pTopClick", &TnFraListaMensagemTree::pTopClick);
    P.Method("pTopMouseDown", &TnFraListaMensagemTree::pTopMouseDown);
    P.Method("pTopMouseUp", &TnFraListaMensagemTree::pTopMouseUp);
}

TnFraListaMensagemTree::TnFraListaMensagemTree(TComponent* AOwner)
    : TnFra(AOwner), FRastro(std::make_shared<TRastro>()) {
    NomearUnico(QStringLiteral("nFraListaMensagemTree"));
    SetBounds(Left(), Top(), 451, 116);
    SetAlign(alBottom);

    pTop = new TnPanel(this);
    pTop->SetName(QStringLiteral("pTop"));
    pTop->SetParent(this);
    pTop->SetHeight(19);
    pTop->SetAlign(alTop);
    pTop->SetAlignment(taLeftJustify);
    pTop->SetCaption(QStringLiteral(" Mensagem"));
    pTop->SetTabOrder(0);
    pTop->OnClick = MakeEvent(this, &TnFraListaMensagemTree::pTopClick);
    pTop->OnMouseDown = MakeEvent(this, &TnFraListaMensagemTree::pTopMouseDown);
    pTop->OnMouseUp = MakeEvent(this, &TnFraListaMensagemTree::pTopMouseUp);

    nPopupMenu = new TnPopupMenu(this);
    nPopupMenu->SetName(QStringLiteral("nPopupMenu"));
    nPopupMenu->OnPopup = MakeEvent(this, &TnFraListaMensagemTree::nPopupMenuPopup);
    // Appends one item to the pop-up menu, so the order of the calls below is the order on screen.
    // A null Clique leaves the item without a handler, as the separators need.
    auto NovoItem = [this](const char* Nome, const QString& Caption,
                           void (TnFraListaMensagemTree::*Clique)(TObject*)) {
        auto* Item = new TMenuItem(this);
        Item->SetName(QLatin1String(Nome));
        Item->SetCaption(Caption);
        if (Clique != nullptr) {
            Item->OnClick = MakeEvent(this, Clique);
        }
        nPopupMenu->Items()->Add(Item);
        return Item;
    };
    const QString Linha = QStringLiteral("-");
    Ocultar1 = NovoItem("Ocultar1", QStringLiteral("Ocultar"), &TnFraListaMensagemTree::Ocultar1Click);
    N2 = NovoItem("N2", Linha, nullptr);
    Copiar1 = NovoItem("Copiar1", QStringLiteral("Copiar"), &TnFraListaMensagemTree::Copiar1Click);
    CopiarTodos1 =
        NovoItem("CopiarTodos1", QStringLiteral("Copiar Todos"), &TnFraListaMensagemTree::CopiarTodos1Click);
    CopiarArquivo = NovoItem("CopiarArquivo", QStringLiteral("Copiar Arquivo"),
                             &TnFraListaMensagemTree::CopiarArquivoClick);
    N3 = NovoItem("N3", Linha, nullptr);
    ExpandirTodos1 = NovoItem("ExpandirTodos1", QStringLiteral("Expandir Todos"),
                              &TnFraListaMensagemTree::ExpandirTodos1Click);
    EncolherTodos1 = NovoItem("EncolherTodos1", QStringLiteral("Encolher Todos"),
                              &TnFraListaMensagemTree::EncolherTodos1Click);
    N1 = NovoItem("N1", Linha, nullptr);
    GravaremArquivo1 = NovoItem("GravaremArquivo1", QStringLiteral("Gravar em Arquivo..."),
                                &TnFraListaMensagemTree::GravaremArquivo1Click);
    N4 = NovoItem("N4", Linha, nullptr);
    Abrir1 = NovoItem("Abrir1", QStringLiteral("Abrir"), &TnFraListaMensagemTree::Abrir1Click);
    Abrirpasta1 =
        NovoItem("Abrirpasta1", QStringLiteral("Abrir pasta"), &TnFraListaMensagemTree::Abrirpasta1Click);

    // Allows one notice about the screen limit; AdicionarLinhas lowers the flag when it adds that
    // notice.
    FPodeEntrar = true;
    // Called from the constructor, this runs the version of this class and not one from a derived
    // class, whose part does not exist yet. The menu has to be there already, because the tree is
    // linked to it.
    AfterConstruction();
}

TnFraListaMensagemTree::~TnFraListaMensagemTree() {
    // The tree goes while the frame's handlers can still be called.
    delete nTreeView;
    nTreeView = nullptr;
    // Takes the frame off the splitter's notification list, so that a splitter that lives longer
    // does not notify a destroyed frame.
    if (FSplitter != nullptr) {
        FSplitter->RemoveFreeNotification(this);
    }
}

void TnFraListaMensagemTree::AfterConstruction() {
    nTreeView = new TnTreeView(this);
    nTreeView->SetName(QStringLiteral("nTreeView"));
    nTreeView->SetParent(this);
    // The top of 19 is the height of pTop, and 19 + 97 = 116 is the height the constructor gives
    // the frame; alClient then takes over the sizing.
    nTreeView->SetBounds(0, 19, 443, 97);
    nTreeView->SetAlign(alClient);
    // Without a registered image module the tree simply gets no image lists, and the image indexes
    // set on the nodes have nothing to draw from.
    if (TnDMImage* Imagens = nDMImage_U::nDMImage()) {
        nTreeView->SetImages(Imagens->ImageList());
        nTreeView->SetStateImages(Imagens->ImageList());
    }
    nTreeView->SetTabOrder(1);
    nTreeView->SetTabStop(false);
    nUtilListaMensagem::LigarMenuPopup(nTreeView, nPopupMenu);
    nTreeView->OnDblClick = MakeEvent(this, &TnFraListaMensagemTree::Abrir1Click);
    nTreeView->OnAdvancedCustomDrawItem =
        MakeEvent(this, &TnFraListaMensagemTree::nTreeViewAdvancedCustomDrawItem);
    nTreeView->OnMouseMove = MakeEvent(this, &TnFraListaMensagemTree::nTreeViewMouseMove);
    nTreeView->OnMouseLeave = MakeEvent(this, &TnFraListaMensagemTree::nTreeViewMouseLeave);
    nTreeView->OnMouseDown = MakeEvent(this, &TnFraListaMensagemTree::nTreeViewMouseDown);
    // The factory captures a copy of the shared pointer and not the frame, so creating a node does
    // not depend on the frame's address.
    std::shared_ptr<TRastro> Rastro = FRastro;
    // Nodes the tree creates through this class report their creation and destruction to FRastro,
    // which the tracking of the last node rests on.
    nTreeView->OnCreateNodeClass = [Rastro](TObject*, TTreeNodeClass& NodeClass) {
        NodeClass = [Rastro](TTreeNodes* Owner) -> TTreeNode* { return new TNoMensagem(Owner, Rastro); };
    };
}

void TnFraListaMensagemTree::Notification(TComponent* AComponent, TOperation Operation) {
    TnFra::Notification(AComponent, Operation);
    // The splitter can be destroyed before the frame; forgetting it here keeps SetVisible and the
    // destructor from using a dangling pointer.
    if (Operation == opRemove && AComponent == FSplitter) {
        FSplitter = nullptr;
    }
}

void TnFraListaMensagemTree::SetSplitter(TSplitter* Value) {
    if (Value == FSplitter) {
        return;
    }
    // The old splitter is released before the new one is registered, so the frame is told only
    // about the splitter it currently holds.
    if (FSplitter != nullptr) {
        FSplitter->RemoveFreeNotification(this);
    }
    FSplitter = Value;
    if (FSplitter != nullptr) {
        FSplitter->FreeNotification(this);
    }
}

void TnFraListaMensagemTree::SetVisible(bool Value) {
    // The frame and its splitter go through one helper, so code that shows or hides the frame
    // should call this method to keep the two together.
    nUtilListaMensagem::MostrarComSplitter(this, FSplitter, Value);
}

void TnFraListaMensagemTree::SetFocus() {
    if (!nUtil::EhSemDesktop()) {
        TnFra::SetFocus();
    }
}

void TnFraListaMensagemTree::MostrarSeOculto() {
    if (!Visible()) {
        SetVisible(true);
    }
}

// ---- Messages ----------------------------------------------------------------------------------

void TnFraListaMensagemTree::LogarTempo(TTreeNode* _AItem, const QString& Linha) {
    if (!nUtil::EhLogarTempo()) {
        return;
    }
    QString Caminho;
    // Climbs from the item to its top node, putting each text and then a period in front. For item
    // B under A and the line "x" the result is ".A.Bx": nothing separates the path from the line.
    // A null item logs the line alone.
    for (const TTreeNode* No = _AItem; No != nullptr; No = No->Parent()) {
        Caminho.prepend(No->Text());
        Caminho.prepend(QLatin1Char('.'));
    }
    nUtil::LogarTempo(this, Caminho + Linha);
}

TTreeNode* TnFraListaMensagemTree::AdicionarNo(TTreeNode* _AItem, const QString& Texto) {
    TRastro& Rastro = *FRastro;
    // Both values are read before AddChild, because the constructor of the new node sets Conhecido
    // to false.
    const bool Conhecido = Rastro.Conhecido;
    TTreeNode* Anterior = Rastro.Ultimo;
    TTreeNode* No = nTreeView->Items()->AddChild(_AItem, Texto);
    // A last child of a node on the way down to the last node is the new last node.
    const bool NoFim =
        _AItem == nullptr || _AItem == Anterior || (Anterior != nullptr && Anterior->HasAsParent(_AItem));
    // With A holding B, and B the last node, a child added under A or B becomes the last. With top
    // nodes A and C, and C the last, a child added under A leaves C in place.
    Rastro.Ultimo = NoFim ? No : Anterior;
    // Only a node that tells when it goes is kept.
    Rastro.Conhecido =
        Conhecido && (Rastro.Ultimo == nullptr || dynamic_cast<TNoMensagem*>(Rastro.Ultimo) != nullptr);
    // A pointer that is not known to be right is dropped, since a node of another class could be
    // deleted without clearing it.
    if (!Rastro.Conhecido) {
        Rastro.Ultimo = nullptr;
    }
    return No;
}

TTreeNode* TnFraListaMensagemTree::UltimoNo() const {
    TRastro& Rastro = *FRastro;
    // The quick answer, which may be null for an empty tree. The method is const, yet it can still
    // refresh the record below, as that lies behind a shared pointer.
    if (Rastro.Conhecido) {
        return Rastro.Ultimo;
    }
    TTreeNode* No = nTreeView->Items()->GetFirstNode();
    if (No != nullptr) {
        // The last node in depth-first order is found by going to the last top-level node and then
        // down through last children until one has none.
        while (TTreeNode* Proximo = No->getNextSibling()) {
            No = Proximo;
        }
        while (No->Count() > 0) {
            No = No->GetLastChild();
        }
    }
    // The result is remembered only if it is null or a TNoMensagem; another class would not
    // announce its destruction, so the search is repeated next time.
    if (No == nullptr || dynamic_cast<TNoMensagem*>(No) != nullptr) {
        Rastro.Ultimo = No;
        Rastro.Conhecido = true;
    }
    return No;
}

void TnFraListaMensagemTree::GravarArquivoLog(const QString& _AMensagem) {
    // The first overflow starts the file: the name is chosen and kept, the texts already in the
    // tree are written, and a notice with the path is added. Later calls only append their
    // message.
    if (FArquivoLog.isEmpty()) {
        FArquivoLog = LogFileName();
        QStringList Textos;
        Textos.reserve(nTreeView->Items()->Count());
        // The texts are collected before the notice node is added, so the notice does not end up
        // in the file.
        Percorrer(nTreeView, [&Textos](TTreeNode* No) {
            Textos.append(No->Text());
            return true;
        });
        if (!Textos.isEmpty()) {
            // One append of all the lines: the same file as one append per node.
            nUtilArquivo::AdicionarLinhaArquivo(Textos.join(QStringLiteral("\r\n")), FArquivoLog);
        }
        // Added without checking LimiteItens, so the node count can go past the limit by the
        // notices.
        AdicionarNo(nullptr, QString::fromUtf8(AvisoLimiteItens) + FArquivoLog);
    }
    nUtilArquivo::AdicionarLinhaArquivo(_AMensagem, FArquivoLog);
}

TTreeNode* TnFraListaMensagemTree::AdicionarLinhas(const QString& _AMensagem, TTreeNode* _AItem,
                                                   bool& GravouArquivo) {
    QStringList Linhas;
    // Only a text containing CR LF is split: "a\r\nb" gives two sibling nodes, while "a\nb" stays
    // one node. An empty message takes the other branch and gives one node with empty text.
    if (_AMensagem.contains(QLatin1String("\r\n"))) {
        TStringList Lista;
        Lista.SetText(_AMensagem);
        for (Integer I = 0; I < Lista.Count(); ++I) {
            Linhas.append(Lista.Strings(I));
        }
    } else {
        Linhas.append(_AMensagem);
    }
    TTreeNode* Result = nullptr;
    for (const QString& Linha : Linhas) {
        LogarTempo(_AItem, Linha);
        // The limit is checked for each line, so one message can be divided. With one place left,
        // the first of three lines gets a node and the other two go to the file.
        if (nTreeView->Items()->Count() < LimiteItens) {
            Result = AdicionarNo(_AItem, Linha);
            // Lines before the last keep this image, because MensagemComImagem changes only the
            // node returned.
            Result->SetImageIndex(ImagemInformacao);
            Result->SetSelectedIndex(ImagemInformacao);
        } else {
            GravarArquivoLog(Linha);
            GravouArquivo = true;
            // GravarArquivoLog has run by now, so FArquivoLog holds the path that the notice
            // shows.
            if (FPodeEntrar) {
                FPodeEntrar = false;
                AdicionarNo(nullptr, QString::fromUtf8(AvisoLimiteTela) + FArquivoLog);
            }
            // A line sent to the file has no node of its own, so the tree's last node is returned.
            // Callers must not assume that its text is their message.
            Result = UltimoNo();
        }
    }
    MostrarSeOculto();
    return Result;
}

TTreeNode* TnFraListaMensagemTree::Mensagem(const QString& _AMensagem, TTreeNode* _AItem) {
    bool GravouArquivo = false;
    return AdicionarLinhas(_AMensagem, _AItem, GravouArquivo);
}

TTreeNode* TnFraListaMensagemTree::Mensagem(Integer _AImageIndex, const QString& _AMensagem,
                                            TTreeNode* _AItem) {
    // One index serves as both picture and type here: ImagemAviso makes the message a warning,
    // while other indexes meet just the item limit.
    return MensagemComImagem(_AImageIndex, _AImageIndex == ImagemAviso, _AMensagem, _AItem);
}

TTreeNode* TnFraListaMensagemTree::Mensagem(TnTipoMensagem _AnTipoMensagem, const QString& _AMensagem,
                                            TTreeNode* _AItem) {
    // Here the type decides whether it is a warning, and the picture follows from the type.
    return MensagemComImagem(nListView_U::ImagemTipoMensagem(_AnTipoMensagem), _AnTipoMensagem == ntMsgAviso,
                             _AMensagem, _AItem);
}

TTreeNode* TnFraListaMensagemTree::MensagemComImagem(Integer Imagem, bool Aviso, const QString& _AMensagem,
                                                     TTreeNode* _AItem) {
    TTreeNode* Result = nullptr;
    // A warning at or past LimiteAvisos goes to the file whole, without being split into lines,
    // and no node is added for it beyond a possible first notice. The image of the returned last
    // node is left alone.
    if (Aviso && nTreeView->Items()->Count() >= LimiteAvisos) {
        LogarTempo(_AItem, _AMensagem);
        GravarArquivoLog(_AMensagem);
        Result = UltimoNo();
    } else {
        bool GravouArquivo = false;
        Result = AdicionarLinhas(_AMensagem, _AItem, GravouArquivo);
        // Null is possible when the text splits into no lines, as Result then keeps its initial
        // value.
        if (Result != nullptr) {
            Result->SetImageIndex(Imagem);
            Result->SetSelectedIndex(Imagem);
        }
        // The file, once there, holds every message.
        if (!GravouArquivo && !FArquivoLog.isEmpty()) {
            nUtilArquivo::AdicionarLinhaArquivo(_AMensagem, FArquivoLog);
        }
    }
    MostrarSeOculto();
    return Result;
}

void TnFraListaMensagemTree::LimparListaMensagem() {
    TTreeNodes* Items = nTreeView->Items();
    Items->BeginUpdate();
    // Destroying the nodes marks the last one as unknown, so the record is reset only after Clear,
    // to the known state of an empty tree.
    Items->Clear();
    Items->EndUpdate();
    *FRastro = TRastro();
    // An empty name makes the next overflow start a new file and write the tree's texts into it
    // again.
    FArquivoLog.clear();
}

// Removes repeated texts among the direct children of the item, ignoring case and keeping the last
// occurrence. Deeper levels are not compared.
void TnFraListaMensagemTree::LimparMensagemDuplicada(TTreeNode* _AItem) {
    if (_AItem == nullptr || _AItem->Count() == 0) {
        return;
    }
    // From the last child to the first: a text seen later marks the child to go.
    const Integer Total = _AItem->Count();
    QSet<QString> Vistos;
    Vistos.reserve(Total);
    std::vector<bool> Repetido(static_cast<std::size_t>(Total));
    // For children "A", "b", "a" the walk records "a", then "b", and finds "A" already seen as
    // "a"; child 0 is marked and "b", "a" remain.
    for (Integer I = Total - 1; I >= 0; --I) {
        QString Chave = _AItem->Item(I)->Text().toLower();
        if (Vistos.contains(Chave)) {
            Repetido[static_cast<std::size_t>(I)] = true;
        } else {
            Vistos.insert(std::move(Chave));
        }
    }
    // All in one pass over the children: deleting them one by one would search the siblings for
    // each.
    std::size_t Proximo = 0;
    // Proximo counts the calls, so this depends on DeleteChildrenIf asking once per child, from
    // first to last; another order would delete the wrong ones.
    _AItem->DeleteChildrenIf([&Repetido, &Proximo](TTreeNode*) { return Repetido[Proximo++]; });
}

QString TnFraListaMensagemTree::GerarTxtConteudo() const {
    TStringList Lista;
    // One line per node in depth-first order, without indentation, so the levels of the tree do
    // not show in the text.
    Percorrer(nTreeView, [&Lista](TTreeNode* No) {
        Lista.Add(No->Text());
        return true;
    });
    return Lista.Text();
}

QString TnFraListaMensagemTree::LogFileName() const {
    const QString Dono = Owner() != nullptr ? Owner()->Name() : QString();
    // In this format mm is the month and nn the minutes. The name changes with the second it is
    // made in, which is why GravarArquivoLog keeps the first result in FArquivoLog and does not
    // ask again.
    return nUtil::PegarDirTemp() + Dono + QStringLiteral("_TreeView") +
           rtl::FormatDateTime(QStringLiteral("yy_mm_dd_hh_nn_ss"), rtl::Now()) + QStringLiteral(".log");
}

bool TnFraListaMensagemTree::Expanded() const {
    // The walk stops at the first node that has children and is closed. Leaves do not count, so a
    // tree without children, or an empty one, is reported as expanded.
    return Percorrer(nTreeView, [](TTreeNode* No) { return !No->HasChildren() || No->Expanded(); });
}

// ---- Menu and title ----------------------------------------------------------------------------

QString TnFraListaMensagemTree::LinhaSelecionada() const {
    const TTreeNode* No = nTreeView->Selected();
    // With nothing selected the result is empty, and the file commands of the menu receive that
    // empty text.
    return No != nullptr ? No->Text() : QString();
}

void TnFraListaMensagemTree::Ocultar1Click(TObject*) {
    SetVisible(false);
}

void TnFraListaMensagemTree::Copiar1Click(TObject*) {
    // With no selection nothing is copied, so the clipboard keeps its content.
    if (const TTreeNode* No = nTreeView->Selected()) {
        nUtilListaMensagem::CopiarTexto(No->Text());
    }
}

void TnFraListaMensagemTree::CopiarTodos1Click(TObject*) {
    // Copies the texts of the whole tree, including nodes inside collapsed branches.
    nUtilListaMensagem::CopiarTexto(GerarTxtConteudo());
}

void TnFraListaMensagemTree::CopiarArquivoClick(TObject*) {
    nUtilListaMensagem::CopiarArquivoDaLinha(LinhaSelecionada());
}

void TnFraListaMensagemTree::ExpandirTodos1Click(TObject*) {
    nTreeView->FullExpand();
}

void TnFraListaMensagemTree::EncolherTodos1Click(TObject*) {
    nTreeView->FullCollapse();
}

void TnFraListaMensagemTree::GravaremArquivo1Click(TObject*) {
    nUtilListaMensagem::GravarTextoEmArquivo(GerarTxtConteudo());
}

void TnFraListaMensagemTree::Abrir1Click(TObject*) {
    // Also runs on a double click in the tree, so it must work without the menu having been
    // opened.
    nUtilListaMensagem::AbrirArquivoDaLinha(LinhaSelecionada());
}

void TnFraListaMensagemTree::Abrirpasta1Click(TObject*) {
    nUtilListaMensagem::AbrirPastaDaLinha(LinhaSelecionada());
}

void TnFraListaMensagemTree::nPopupMenuPopup(TObject*) {
    // Runs each time the menu opens, because which file items apply depends on the line selected
    // at that moment.
    nUtilListaMensagem::AjustarItensArquivo(LinhaSelecionada(), Abrir1, Abrirpasta1, CopiarArquivo);
}

void TnFraListaMensagemTree::pTopClick(TObject*) {
    // A partly open tree counts as not expanded, so the first click opens everything and the next
    // one closes it.
    if (Expanded()) {
        nTreeView->FullCollapse();
    } else {
        nTreeView->FullExpand();
    }
}

void TnFraListaMensagemTree::pTopMouseDown(TObject*, TMouseButton Button, TShiftState, Integer, Integer) {
    // The lowered bevel makes the title look pressed until pTopMouseUp raises it; the folding
    // itself is done by pTopClick.
    if (Button == mbLeft) {
        pTop->SetBevelOuter(bvLowered);
    }
}

void TnFraListaMensagemTree::pTopMouseUp(TObject*, TMouseButton Button, TShiftState, Integer, Integer) {
    if (Button == mbLeft) {
        pTop->SetBevelOuter(bvRaised);
    }
}

// ---- Links -------------------------------------------------------------------------------------

bool TnFraListaMensagemTree::NaZonaLink(const TTreeNode* No, Integer X) const {
    const TRect R = No->DisplayRect(true);
    const TCanvas* Canvas = nTreeView->Canvas();
    const QString Texto = No->Text();
    // The zone runs from the end of the text before the link words to the end of the whole text,
    // both edges included. If the text starts at 40, the part before measures 30 and the whole 96,
    // X counts from 70 to 126. This has to stay in step with where the words are drawn.
    return X >= R.Left + Canvas->TextWidth(SemCliqueAqui(Texto)) && X <= R.Left + Canvas->TextWidth(Texto);
}

void TnFraListaMensagemTree::nTreeViewAdvancedCustomDrawItem(TObject*, TTreeNode* Node,
                                                             TCustomDrawState State, TCustomDrawStage, bool&,
                                                             bool&) {
    // Nodes without a usable link keep the tree's own drawing.
    if (LinkDe(Node) == nullptr) {
        return;
    }
    TCanvas* Canvas = nTreeView->Canvas();
    const TRect R = Node->DisplayRect(true);
    if (State.Contains(cdsSelected)) {
        Canvas->Brush()->SetColor(rtl::RGB(205, 232, 255));
    }
    Canvas->Font()->SetColor(clBlue);
    Canvas->Font()->SetStyle(TFontStyles{fsUnderline});
    const QString Texto = QString::fromLatin1(TextoCliqueAqui);
    // The text keeps the period the link adders append after "clique aqui": the zone covers it
    // and reaches as far as the drawn words need.
    const Integer Esquerda = R.Left + Canvas->TextWidth(SemCliqueAqui(Node->Text())) - 3;
    // With R.Left 40, a part before of 30 pixels, words of 66 and R.Right 130, the left edge is 40
    // + 30 - 3 = 67 and the right edge the larger of 130 and 67 + 66 + 1 = 134.
    const TRect Zona(Esquerda, R.Top, std::max(R.Right, Esquerda + Canvas->TextWidth(Texto) + 1), R.Bottom);
    // Centres the words vertically: a row of 17 pixels and a text of 13 leave 2 pixels above.
    const Integer Y = Zona.Top + (Zona.Height() - Canvas->TextHeight(Texto)) / 2;
    Canvas->TextRect(Zona, Zona.Left, Y, Texto);
    // The font belongs to the tree's shared canvas, so it is set back to keep the blue and the
    // underline from carrying over to later drawing.
    Canvas->Font()->SetColor(clWindowText);
    Canvas->Font()->SetStyle(TFontStyles{});
}

void TnFraListaMensagemTree::nTreeViewMouseMove(TObject*, TShiftState, Integer X, Integer Y) {
    const TTreeNode* No = nTreeView->GetNodeAt(X, Y);
    if (No == nullptr) {
        return;
    }
    // The text is measured only for linked nodes; the hand shows over the link words and not over
    // the rest of the node.
    nTreeView->SetCursor(LinkDe(No) != nullptr && NaZonaLink(No, X) ? crHandPoint : crDefault);
}

void TnFraListaMensagemTree::nTreeViewMouseLeave(TObject*) {
    // Without this the hand could remain set after the mouse leaves the tree straight from a link.
    nTreeView->SetCursor(crDefault);
}

void TnFraListaMensagemTree::nTreeViewMouseDown(TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
    const TTreeNode* No = nTreeView->GetNodeAt(X, Y);
    TnTreeLink* Link = LinkDe(No);
    // The link is tested first: a non-null Link proves that No is not null, which NaZonaLink
    // needs.
    if (Link == nullptr || !NaZonaLink(No, X)) {
        return;
    }
    // A site takes precedence when both links are filled in. fromUserInput also accepts an address
    // typed without its scheme.
    if (!Link->LinkSite().isEmpty()) {
        nUtilHelp::AbrirUrl(QUrl::fromUserInput(Link->LinkSite()));
    } else if (OnClickLink) {
        OnClickLink(Link);
    }
}
