#pragma once
// TnFraListaMensagemTree: the message tree of long operations. A message may have child
// messages (give the parent node), may carry a link to a record, a process or a web page (drawn
// as a blue, underlined "clique aqui" at the end of its text, which opens it when pressed), and
// every message also goes to the timing log with the path of its parent.
//
//   auto* Fra = new TnFraListaMensagemTree(Form);
//   Fra->SetParent(Form);
//   TTreeNode* Cliente = Fra->Mensagem(ntMsgAviso, "Cliente 12");
//   auto* No = static_cast<TnTreeNode*>(Fra->Mensagem(ntMsgErro, "Cliente sem endereço", Cliente));
//   No->AddLinkDM("TnDMCliente")->Filtrar("CODIGO", 12);
//   Fra->OnClickLink = [](TnTreeLink* Link) { /* open Link->ClassLink() filtered */ };
//
// Limits: while the tree holds fewer than 3000 nodes each line becomes a node; from then on lines
// go to an overflow log file in the temporary folder (ArquivoLog), which starts with the texts of
// all the nodes and is announced by a notice node. From 1000 nodes on, warnings go to that file
// only. The node count is the tree's own counter, and the frame keeps track of the tree's last
// node, so no message walks the tree.
#include <QString>
#include <memory>

#include "core/nTipos.h"
#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/ComCtrls.h"
#include "ui/nFra_U.h"

class TMenuItem;
class TnPanel;
class TnPopupMenu;
class TnTreeLink;
class TnTreeView;
class TSplitter;

using TOnClickLink = TEvent<void(TnTreeLink* _ATreeLink)>;

class TnFraListaMensagemTree : public TnFra {
    TARNEX_CLASS(TnFraListaMensagemTree, TnFra)
public:
    // 451 x 116, aligned at the bottom, with the title panel, the popup menu and the tree.
    explicit TnFraListaMensagemTree(TComponent* AOwner = nullptr);
    ~TnFraListaMensagemTree() override;

    // The on-screen limits.
    static constexpr Integer LimiteItens = 3000;
    static constexpr Integer LimiteAvisos = 1000;

    // The frame's components.
    TnPanel* pTop;
    TnPopupMenu* nPopupMenu;
    TMenuItem* Ocultar1;
    TMenuItem* N2;
    TMenuItem* Copiar1;
    TMenuItem* CopiarTodos1;
    TMenuItem* CopiarArquivo;
    TMenuItem* N3;
    TMenuItem* ExpandirTodos1;
    TMenuItem* EncolherTodos1;
    TMenuItem* N1;
    TMenuItem* GravaremArquivo1;
    TMenuItem* N4;
    TMenuItem* Abrir1;
    TMenuItem* Abrirpasta1;
    // Created by AfterConstruction, owned and parented by the frame.
    TnTreeView* nTreeView = nullptr;

    // ---- Messages ----
    // Each line of _AMensagem (split at CR LF) under _AItem (nullptr: the top level), with the
    // information image; the node added last, or past the limit the tree's last node.
    virtual TTreeNode* Mensagem(const QString& _AMensagem, TTreeNode* _AItem = nullptr);
    // As above with the image; from 1000 nodes on a warning (image 89) only goes to the log file.
    virtual TTreeNode* Mensagem(Integer _AImageIndex, const QString& _AMensagem, TTreeNode* _AItem = nullptr);
    // As above with the image of the kind; ntMsgAviso is the warning.
    virtual TTreeNode* Mensagem(TnTipoMensagem _AnTipoMensagem, const QString& _AMensagem,
                                TTreeNode* _AItem = nullptr);
    // Removes every node and forgets the log file (the next overflow starts a new one).
    virtual void LimparListaMensagem();
    // Among the children of _AItem keeps only the last of each text (ignoring case).
    virtual void LimparMensagemDuplicada(TTreeNode* _AItem);

    // The texts of all nodes, depth first, one per line (CR LF after each).
    QString GerarTxtConteudo() const;
    // The name of a new overflow file: the temporary folder, the owner's name, "_TreeView", the
    // current time as "yy_mm_dd_hh_nn_ss" and ".log".
    QString LogFileName() const;

    // Ignored in runs without a desktop (jobs, cloud, server).
    void SetFocus() override;
    // Through the splitter rule: the splitter shows just above the frame, or hides with it.
    void SetVisible(bool Value) override;

    // ---- Properties ----
    TSplitter* Splitter() const { return FSplitter; }
    // Stores the reference only (cleared when the splitter is freed).
    void SetSplitter(TSplitter* Value);
    // The overflow log file; empty until the first overflow and after LimparListaMensagem.
    const QString& ArquivoLog() const { return FArquivoLog; }
    // Every node that has children is expanded (True for an empty tree).
    bool Expanded() const;
    TOnClickLink OnClickLink;

    // ---- Handlers ----
    void Ocultar1Click(TObject* Sender);
    void Copiar1Click(TObject* Sender);
    void CopiarTodos1Click(TObject* Sender);
    void CopiarArquivoClick(TObject* Sender);
    void ExpandirTodos1Click(TObject* Sender);
    void EncolherTodos1Click(TObject* Sender);
    void GravaremArquivo1Click(TObject* Sender);
    void Abrir1Click(TObject* Sender);
    void Abrirpasta1Click(TObject* Sender);
    void nPopupMenuPopup(TObject* Sender);
    // Collapses all when Expanded, else expands all.
    void pTopClick(TObject* Sender);
    // The left button lowers the title's outer bevel; its release raises it.
    void pTopMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void pTopMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    // The links: drawn blue and underlined, the hand cursor over them, opened when pressed.
    void nTreeViewAdvancedCustomDrawItem(TObject* Sender, TTreeNode* Node, TCustomDrawState State,
                                         TCustomDrawStage Stage, bool& PaintImages, bool& DefaultDraw);
    void nTreeViewMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
    void nTreeViewMouseLeave(TObject* Sender);
    void nTreeViewMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);

protected:
    // Creates nTreeView (images from the image module when there is one, the link handlers and
    // the popup); the constructor calls it last, since frames have no after-construction step.
    void AfterConstruction();
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    struct TRastro;
    class TNoMensagem;
    TTreeNode* MensagemComImagem(Integer Imagem, bool Aviso, const QString& _AMensagem, TTreeNode* _AItem);
    TTreeNode* AdicionarLinhas(const QString& _AMensagem, TTreeNode* _AItem, bool& GravouArquivo);
    TTreeNode* AdicionarNo(TTreeNode* _AItem, const QString& Texto);
    void GravarArquivoLog(const QString& _AMensagem);
    void LogarTempo(TTreeNode* _AItem, const QString& Linha);
    TTreeNode* UltimoNo() const;
    // X lies over the link words of No's text.
    bool NaZonaLink(const TTreeNode* No, Integer X) const;
    QString LinhaSelecionada() const;
    void MostrarSeOculto();

    TSplitter* FSplitter = nullptr;
    QString FArquivoLog;
    bool FPodeEntrar = true;
    // The tree's last node, known without walking the tree; shared with the nodes, which
    // forget it when they go.
    std::shared_ptr<TRastro> FRastro;
};
