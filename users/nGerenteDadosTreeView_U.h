#pragma once
// TnGerenteDadosTreeView: the rights editor's controls. A tree of the catalogue (module titles on
// top, the category folders, one leaf per right), the frame of the selected node's right type on
// a panel at the right, and a list of the same right in every module below.
//
//   TnGerenteDadosTreeView G;
//   G.SetnActionList(Catalogo);                  // the rights module's nActionList
//   G.UsarListView = true;
//   G.CriarControles(Form, Form->nPanelClient);  // tree, panel, frames, list, tool buttons
//   G.OnChangeDados = ...;                       // after every change by the user
//
// A leaf's data is a TnNoDadosDireito (the action, its value, the ring of the same right in the
// other modules). A folder shows the value common to the rights below it (nil when they differ;
// text rights never make a folder mixed) and assigning to a folder assigns to all of them.
// Images are the frames' rules. Main thread.
#include <QString>
#include <memory>
#include <vector>

#include "platform/classes/Events.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"

class TActionList;
class TComponent;
class TListItem;
class TTreeNode;
class TWinControl;
class TnDadosDireito;
class TnFraDireitoUsuario;
class TnGerenteArvore;
class TnHashCRC32;
class TnListView;
class TnNoDadosDireito;
class TnPanel;
class TnSplitter;
class TnTreeView;

class TnGerenteDadosTreeView : public TObject {
public:
    TnGerenteDadosTreeView();
    ~TnGerenteDadosTreeView() override;
    TnGerenteDadosTreeView(const TnGerenteDadosTreeView&) = delete;
    TnGerenteDadosTreeView& operator=(const TnGerenteDadosTreeView&) = delete;
    const char* ClassName() const override { return "TnGerenteDadosTreeView"; }

    // The controls (owned by AOwner) and the tree; the frames of the types that fail to create
    // stay nil. In a TnFrmVisual also the tool buttons F6, F7 (with the list), Ctrl+F10 and, in
    // internal-use mode, "Exportar Nós".
    TnTreeView* CriarControles(TComponent* AOwner, TWinControl* AParent);
    // The tree from the list's categories; an error is shown, not raised.
    void CriarNodes();
    // Frees the data of every node.
    void LimparControles();

    // The frame's value (read from its controls); nil without a frame of that type.
    TnDadosDireito* GetCtrlDireito(Integer ATipo);
    void SetCtrlDireito(Integer ATipo, const TnDadosDireito* AValor);
    Integer CtrlVisible() const { return FCtrlVisible; }
    void SetCtrlVisible(Integer ATipo);

    // Links every node of the same right's hash into a ring, once.
    void CriarProximos(TTreeNode* ANo);
    // Reads the common value of a node's subtree (AValor nil) or assigns AValor to it, with its
    // images and its ancestors'; ATipo ends as the common type (-1: incompatible types).
    const TnDadosDireito* DireitoNo(TTreeNode* ANo, Integer& ATipo, const TnDadosDireito* AValor);
    // The image of a node that stands for a folder: its common value's in its type's frame, -1
    // when its rights differ.
    Integer ImagemPasta(TTreeNode* ANo);
    // The frame class's image of a value for a type (the base rule for a type without frame).
    static Integer ImagemTipo(Integer ATipo, const TnDadosDireito* AValor);

    // F6: the selected node's value to its siblings of the same type whose text differs.
    void CopiarValorIrmaos();
    // F7: the selected list item's value to the other items.
    void CopiarValorLista();
    void DoCopiarListaItem(TListItem* AItem);
    // Ctrl+F10, double click: the action's information of the selected node (the list's item when
    // the list has the focus).
    void MostrarPropriedades();
    // Internal use: asks "Até" / "nível" (an answer that is no integer raises; a cancel means no
    // limit) and writes one quiz file per module into the temporary folder.
    void ExportarNos();

    // The CRC-32 of a right's name.
    Int64 GerarHash(const QString& ANome);

    TActionList* nActionList() const;
    void SetnActionList(TActionList* Value);

    bool UsarListView = false;
    bool AtualizarTodosModulos = false;
    TNotifyEvent OnChangeDados;
    bool IgnoraListar = false;
    bool IgnoraSetar = false;
    TnTreeView* nTreeView = nullptr;
    TnListView* nListView = nullptr;
    TnPanel* nPanel = nullptr;
    // One frame per registered type, by type; nil where it failed.
    std::vector<TnFraDireitoUsuario*> Ctrls;

    static TnNoDadosDireito* Dados(const TTreeNode* ANo);

private:
    const TnDadosDireito* Visitar(TTreeNode* ANo, Integer& ATipo, const TnDadosDireito* AValor);
    void Atribuir(TTreeNode* ANo, Integer ATipo, const TnDadosDireito* AValor);
    void AtualizarPais(TTreeNode* ANo);
    void ListarNo(TTreeNode* ANo);
    void AntesCriar(TObject* Sender, TObject* AOrigem, TObject*& APai, bool& APode);
    void DepoisCriar(TObject* Sender, TObject* AOrigem, TObject* ADestino);
    void TreeChange(TObject* Sender, TTreeNode* ANo);
    void ListSelectItem(TObject* Sender, TListItem* AItem, bool ASelected);
    void FrameChange(TObject* Sender);
    void AcaoCopiar(TObject* Sender);
    void AcaoCopiarLista(TObject* Sender);
    void AcaoPropriedades(TObject* Sender);
    void AcaoExportar(TObject* Sender);

    std::unique_ptr<TnGerenteArvore> FGerenteArvore;
    std::unique_ptr<TnHashCRC32> FHashComp;
    Integer FCtrlVisible = -1;
};

namespace nGerenteDadosTreeView_U {
// The node texts from the top joined by ASeparador.
QString CaminhoNo(const TTreeNode* ANo, const QString& ASeparador);
}  // namespace nGerenteDadosTreeView_U
