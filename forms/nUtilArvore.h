#pragma once
// Category paths and the tree builders. A category path is levels separated by "\", each one
// optionally starting with an order number and a blank, and its text with "-" when a separator
// goes before it. The manager TnGerenteArvore walks a list adapter (TnLista) and feeds a tree
// adapter (TnArvore), which finds or creates each item's parent levels and inserts the item where
// its order asks.
//
//   nUtilArvore::SepararPaiInfo("100 -Seqüências");   // {"Seqüências", 100, true}
//   nUtilArvore::RemoverOrdemCaminho("100 Relatórios\\100 -Seqüências");   // "Relatórios\Seqüências"
//
//   TnGerenteArvore Gerente(std::make_unique<TnListaActionList>(), std::make_unique<TnArvoreMainMenu>());
//   Gerente.SetObjLista(ActionList);
//   Gerente.SetObjArvore(MainMenu);
//   Gerente.Arvore()->SetTipoAddOrdenado(ntasOrdemIndex);
//   Gerente.Gerar();
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/classes/Events.h"
#include "platform/classes/Object.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"

class TActionList;
class TMainMenu;
class TMenuItem;
class TTreeNodes;
class TTreeView;

// One level of a category path.
struct TnPaiInfo {
    QString Text;
    Integer OrdemIndex = 0;
    bool Separador = false;
    friend bool operator==(const TnPaiInfo&, const TnPaiInfo&) = default;
};

namespace nUtilArvore {
// The part before the first blank (the whole text without one) is the order index when it is a
// decimal integer, and the text is then what follows that blank; otherwise the order is 0 and
// the text the whole level. A text starting with "-" asks for a separator and loses the "-".
TnPaiInfo SepararPaiInfo(const QString& AText);
// The levels of a path: a trailing "\" adds no empty level, an empty path has none.
QStringList NiveisCaminho(const QString& APath);
// The path with each level replaced by its text, levels joined by "\".
QString RemoverOrdemCaminho(const QString& APath);
// The same joined by Separador.
QString RemoverOrdemCaminho(const QString& APath, const QString& Separador);
}  // namespace nUtilArvore

// ntasNenhum appends new nodes; ntasText keeps children ordered by text (ASCII case ignored),
// ntasOrdemIndex by order index. Equal keys keep the order of adding.
TARNEX_ENUM(TnTipoAddOrdenado, ntasNenhum, ntasText, ntasOrdemIndex)

namespace nUtilArvore {
// No item (an order-index getter given nil) and, as an insertion position, the end.
inline constexpr Integer OrdemSemItem = -9999;
}  // namespace nUtilArvore

// The list adapter: items by index, each with a text, a category path, a name and an order index.
// This base has no list: empty texts, nil items, 0 and setters that do nothing.
class TnLista : public TObject {
public:
    TnLista() = default;
    TnLista(const TnLista&) = delete;
    TnLista& operator=(const TnLista&) = delete;
    const char* ClassName() const override { return "TnLista"; }

    TObject* Lista() const { return FLista; }
    // ValidarLista first.
    void SetLista(TObject* Value);
    Integer Count() { return GetCount(); }

    virtual Integer GetCount();
    // Raises unless AObj is the list this adapter reads; the base takes anything.
    virtual void ValidarLista(TObject* AObj);
    virtual QString GetTextByIndex(Integer AIndex);
    virtual void SetTextByIndex(Integer AIndex, const QString& AValue);
    virtual TObject* GetItens(Integer AIndex);
    virtual QString GetPais(Integer AIndex);
    // EAbstractError here.
    virtual QString GetObjetcName(Integer AIndex);
    virtual void SetPais(Integer AIndex, const QString& AValue);
    virtual QString GetText(TObject* AItem);
    virtual void SetText(TObject* AItem, const QString& AValue);
    virtual Integer GetOrdemIndex(TObject* AItem);
    virtual void SetOrdemIndex(TObject* AItem, Integer AValue);
    virtual Integer GetOrdemIndexByIndex(Integer AIndex);
    virtual void SetOrdemIndexByIndex(Integer AIndex, Integer AValue);

protected:
    TObject* FLista = nullptr;  // not owned
};

// An action list: its actions in index order, text Caption, path Category, name the component
// name, order TnAction::MenuIndex (0 for other actions, OrdemSemItem for nil).
class TnListaActionList : public TnLista {
public:
    const char* ClassName() const override { return "TnListaActionList"; }
    TActionList* Lista() const;
    Integer GetCount() override;
    // "Objeto 'TActionList' esperado, mas '<class>' encontrado." ("nil" for no object).
    void ValidarLista(TObject* AObj) override;
    QString GetTextByIndex(Integer AIndex) override;
    void SetTextByIndex(Integer AIndex, const QString& AValue) override;
    TObject* GetItens(Integer AIndex) override;
    QString GetPais(Integer AIndex) override;
    QString GetObjetcName(Integer AIndex) override;
    void SetPais(Integer AIndex, const QString& AValue) override;
    QString GetText(TObject* AItem) override;
    void SetText(TObject* AItem, const QString& AValue) override;
    Integer GetOrdemIndex(TObject* AItem) override;
    void SetOrdemIndex(TObject* AItem, Integer AValue) override;
    Integer GetOrdemIndexByIndex(Integer AIndex) override;
    void SetOrdemIndexByIndex(Integer AIndex, Integer AValue) override;
};

// The tree adapter. A node is addressed by its parent (nil: the top level) and its index among
// the parent's children. This base has no tree: empty texts, order -1, nil nodes, no children.
class TnArvore : public TObject {
public:
    TnArvore() = default;
    TnArvore(const TnArvore&) = delete;
    TnArvore& operator=(const TnArvore&) = delete;
    const char* ClassName() const override { return "TnArvore"; }

    TObject* Arvore() const { return FArvore; }
    // ValidarArvore first.
    void SetArvore(TObject* Value);
    TnTipoAddOrdenado TipoAddOrdenado() const { return FTipoAddOrdenado; }
    void SetTipoAddOrdenado(TnTipoAddOrdenado Value) { FTipoAddOrdenado = Value; }

    // Raises unless AObj is the tree this adapter fills; the base takes anything.
    virtual void ValidarArvore(TObject* AObj);
    // GetText / SetText / GetOrdemIndex / SetOrdemIndex of No(ANoPai, AIndex).
    virtual QString GetTextByIndex(TObject* ANoPai, Integer AIndex);
    virtual void SetTextByIndex(TObject* ANoPai, Integer AIndex, const QString& AValue);
    virtual QString GetText(TObject* ANo);
    virtual void SetText(TObject* ANo, const QString& AValue);
    virtual Integer GetOrdemIndex(TObject* ANo);
    virtual Integer GetOrdemIndexByIndex(TObject* ANoPai, Integer AIndex);
    virtual void SetOrdemIndex(TObject* ANo, Integer AValue);
    virtual void SetOrdemIndexByIndex(TObject* ANoPai, Integer AIndex, Integer AValue);
    virtual TObject* No(TObject* ANoPai, Integer AIndex);
    // A new child of ANoPai (nil: top level); the base creates nothing and returns nil.
    virtual TObject* Add(TObject* ANoPai, const QString& AText, Integer AOrdemIndex);
    // The first child whose text equals AText with every "&" removed and ASCII case ignored; nil.
    // A child whose text cannot be read shows AText in a message and is passed over.
    virtual TObject* PegarNo(TObject* ANoPai, const QString& AText);
    // Where a new child goes: after every child of a lower or equal key; OrdemSemItem (append)
    // with ntasNenhum.
    virtual Integer PegarAddIndex(TObject* ANoPai, const QString& AText, Integer AOrdemIndex);
    // Creates the levels of the path that are missing (a level asking for one gets a "-" node of
    // its order first) and returns the last; nil for an empty path.
    virtual TObject* AddNoPai(const QString& APai);
    // The node of the path, nil when a level is missing (an empty path looks up an empty text).
    virtual TObject* PegarNoPai(const QString& APai);
    virtual TObject* PegarOuAddNoPai(const QString& APai);
    virtual Integer Count(TObject* ANoPai);

protected:
    TObject* FArvore = nullptr;  // not owned
    TnTipoAddOrdenado FTipoAddOrdenado = ntasNenhum;
};

// A main menu: the nodes are TnMenuItem (a plain TMenuItem counts as order 0), the text the
// caption; "-" makes a separator line; sub-items get image 264.
class TnArvoreMainMenu : public TnArvore {
public:
    const char* ClassName() const override { return "TnArvoreMainMenu"; }
    TMainMenu* Arvore() const;
    // "Objeto 'TMainMenu' esperado, mas '<class>' encontrado."
    void ValidarArvore(TObject* AObj) override;
    QString GetText(TObject* ANo) override;
    void SetText(TObject* ANo, const QString& AValue) override;
    Integer GetOrdemIndex(TObject* ANo) override;
    void SetOrdemIndex(TObject* ANo, Integer AValue) override;
    TObject* No(TObject* ANoPai, Integer AIndex) override;
    // A TnMenuItem owned by the parent item (by the menu at top level), put at PegarAddIndex.
    TObject* Add(TObject* ANoPai, const QString& AText, Integer AOrdemIndex) override;
    Integer Count(TObject* ANoPai) override;

private:
    // The parent's items (the menu's at the top); raises without a menu.
    TMenuItem* Itens(TObject* ANoPai) const;
};

// A tree view whose nodes are TnTreeNode (TnTreeView makes them); other nodes count as order 0.
// Trees show no separators: Add of "-" creates nothing and returns nil.
class TnArvoreTreeView : public TnArvore {
public:
    const char* ClassName() const override { return "TnArvoreTreeView"; }
    TTreeView* Arvore() const;
    // "Objeto 'TTreeView' esperado, mas '<class>' encontrado."
    void ValidarArvore(TObject* AObj) override;
    QString GetText(TObject* ANo) override;
    void SetText(TObject* ANo, const QString& AValue) override;
    Integer GetOrdemIndex(TObject* ANo) override;
    void SetOrdemIndex(TObject* ANo, Integer AValue) override;
    TObject* No(TObject* ANoPai, Integer AIndex) override;
    TObject* Add(TObject* ANoPai, const QString& AText, Integer AOrdemIndex) override;
    Integer Count(TObject* ANoPai) override;

private:
    // The view's nodes; raises without a view.
    TTreeNodes* Nos() const;
};

// Sender (the manager), the item; the parent node to put it under (nil: by its path) and whether
// it is created at all.
using TOnAntesCriar = TEvent<void(TObject* Sender, TObject* _AObjOrigem, TObject*& _AObjDestinoPai, bool& _APode)>;
// Sender (the manager), the item, the node created for it (nil when the tree made none).
using TOnDepoisCriar = TEvent<void(TObject* Sender, TObject* _AObjOrigem, TObject* _AObjDestino)>;

// Builds a tree from a list through the two adapters it owns (never the list or tree themselves).
class TnGerenteArvore : public TObject {
public:
    TnGerenteArvore(std::unique_ptr<TnLista> ALista, std::unique_ptr<TnArvore> AArvore);
    ~TnGerenteArvore() override;
    TnGerenteArvore(const TnGerenteArvore&) = delete;
    TnGerenteArvore& operator=(const TnGerenteArvore&) = delete;
    const char* ClassName() const override { return "TnGerenteArvore"; }

    TObject* ObjLista() const { return FObjLista; }
    // Through the list adapter's SetLista (which may refuse it).
    void SetObjLista(TObject* Value);
    TObject* ObjArvore() const { return FObjArvore; }
    // Through the tree adapter's SetArvore (which may refuse it).
    void SetObjArvore(TObject* Value);
    TnLista* Lista() const { return FLista.get(); }
    TnArvore* Arvore() const { return FArvore.get(); }

    // Every item in list order: OnAntesCriar may refuse it or give its parent, else its path's
    // node (created as needed); then the node, then OnDepoisCriar. A progress frame "Criando
    // árvore..." counts the items on the active form and is freed on every exit. A failure to
    // place an item raises "Erro ao adicionar menu na árvore. Verifique ..." with its text, and
    // the rest of the list is left out.
    void Gerar();

    TOnAntesCriar OnAntesCriar;
    TOnDepoisCriar OnDepoisCriar;

private:
    std::unique_ptr<TnArvore> FArvore;
    std::unique_ptr<TnLista> FLista;
    TObject* FObjLista = nullptr;   // not owned
    TObject* FObjArvore = nullptr;  // not owned
};
