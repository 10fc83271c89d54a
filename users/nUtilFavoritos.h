#pragma once
// Favourites: links from a visual form to other objects of the main menu, stored per form in
// SYSFAVORITO (CODIGOOBJETO: the form's action hash, SEQ: 1-based place, CODIGOOBJETOFAVORITO: the
// linked action's hash), the same for every user.
//
// TnUtilFavorito (nUtilFavoritos::PegarUtilFavorito, one per process) knows the main action list's
// menu actions by hash, reads a form's links once and caches them until a write for that form.
// TnGerenteFavorito (one per visual form, owned by it) builds the form's "Favoritos" drop-down
// menu and adds links for users with the right "dirLinks" = 56.
//
//   auto* G = new TnGerenteFavorito(Form);
//   G->SetForm(Form);                 // the menu of the form's links, or no button at all
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/widgets/Drag.h"

class TCustomAction;
class TDataSet;
class TnClientDataSet;
class TStringList;
class TnAction;
class TnActionList;
class TnFrmVisual;
class TnPopupMenu;

class TnUtilFavorito : public TObject {
public:
    // Loads the menu actions of the main action list (none without one).
    TnUtilFavorito();
    ~TnUtilFavorito() override;
    const char* ClassName() const override { return "TnUtilFavorito"; }

    // The linked actions of a form, in SEQ order: cached, else read in a read-only transaction of
    // the connection module (empty without one). A reading error rolls back and raises.
    const std::vector<TnAction*>& Pegar(Int64 AHashForm);
    // The action of the hash; an unknown hash gets an invisible placeholder in the main action list.
    TnAction* ProcurarHash(Int64 AHash);
    // Inserts one link / deletes all links of a form, each in a transaction of the connection
    // module (rolled back and raised on error); the form's cached list is dropped.
    void Salvar(Int64 AHashForm, Int64 AHashFavorito, Integer APosicao);
    void Deletar(Int64 AHashForm);
    // Replaces the links of a form by AHashes, in order, in one transaction.
    void Salvar(Int64 AHashForm, const std::vector<Int64>& AHashes);
    // The same for the "ACTION" values of an organiser dataset, from its first record.
    void Salvar(Int64 AHashForm, TDataSet* ADataSet);
    // A new organiser dataset (owned by the caller) with one record per link of the form.
    TnClientDataSet* PegarCDS(Int64 AHashForm);
    // The organiser's "Adicionar": appends the chosen object to the dataset of the sender's owner.
    void ActAdiconarExecute(TObject* Sender);
    // The choice list "Selecione um objeto:" over the sorted descriptions; nullptr when cancelled.
    TnAction* Selecionar();
    // The handler of every link copy: runs the main action named like the sender.
    void FavoritosClick(TObject* Sender);

    // The category path without its order numbers, "\" and the caption.
    static QString Descricao(TnAction* AAction);
    const TStringList& Descricoes() const { return *FStrActions; }

private:
    void CarregarActions();
    void Adicionar(TnAction* AAction);
    void Transacao(const std::function<void()>& AComandos);

    QHash<Int64, TnAction*> FDicHash;
    QHash<Int64, std::shared_ptr<std::vector<TnAction*>>> FDicFavoritos;
    std::unique_ptr<TStringList> FStrActions;
    bool FOrdenar = false;
};

namespace nUtilFavoritos {
TnUtilFavorito* PegarUtilFavorito();
// Fills the visual form's hook that creates each form's manager.
void InstalarGancho();
}  // namespace nUtilFavoritos

class TnGerenteFavorito : public TComponent {
    TARNEX_CLASS(TnGerenteFavorito, TComponent)
public:
    explicit TnGerenteFavorito(TComponent* AOwner = nullptr);

    TnFrmVisual* Form() const { return FForm; }
    // Attaches to a form: a form without action or a query form gets its favourites disabled and
    // its button hidden (the manager lets go of it); any other gets the handlers and its menu.
    void SetForm(TnFrmVisual* Value);
    // The hash of the form's action; 0 without form or action.
    Int64 Hash() const;
    TnActionList* ActionList() const;
    TnPopupMenu* Menu() const;

    // Rebuilds the menu from the stored links ("<links vazio>" when there are none).
    void Abrir();
    // Stores a link to AAction at the end and adds its entry; without argument, for the action
    // chosen from the list (nothing when none).
    void Adicionar(TnAction* AAction);
    void Adicionar();
    // Adds the menu entry of one link (nothing when the form has it already).
    void Criar(TnAction* AAction);

    // The right "dirLinks" is 56 (needs the rights module).
    static bool TemDireito();
    // Raises EnDireitoUsuario "Você não tem direito de alterar/incluir os links." without it.
    static void VerificarDireito();

    // Runs the organiser over the form's links and stores what it holds when it closes.
    void Organizar();

    // Handlers: the "Adicionar", "Favoritos" and "Organizar..." actions; dragged menu nodes over and onto the
    // button (the tree view's selected node holding a TnAction not yet linked).
    void AdicionarExecute(TObject* Sender);
    void OrganizarExecute(TObject* Sender);
    void LinksDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
    void LinksDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
    TnAction* ActionArrastada(TObject* Source) const;

private:
    void Soltar();
    TnFrmVisual* FForm = nullptr;
};
