/*
 * Keeps the favourite links of visual forms and shows them as a drop-down menu. One shared
 * TnUtilFavorito maps hashes to actions and holds the links read per form; a TnGerenteFavorito
 * turns a form's links into action copies and menu items. Reading runs from Abrir through Pegar
 * and ProcurarHash to Criar. Writing runs through Salvar or Deletar, which drop the form's cached
 * list, so the next Abrir reads the table again. A click on a copy reaches FavoritosClick, which
 * looks up the main action by name, so copies, menu items and main actions must keep the same
 * name.
 */
#include "users/nUtilFavoritos.h"

#include "core/nTipos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilMini/Modos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nClientDataSet_U/ClientDataSet.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "forms/nFrmConsulta_U.h"
#include "forms/nFrmVisual_U.h"
#include "forms/nUtilArvore.h"
#include "forms/nUtilForm.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Menus.h"
#include "ui/nActionList_U.h"
#include "ui/nInputDlg_U.h"
#include "ui/nMessageDlg_U.h"
#include "ui/nPopupMenu_U.h"
#include "ui/nToolBar_U.h"
#include "users/nFrmFavoritos_U.h"

namespace {
// Abrir stops removing actions as soon as the last one in the form's list has this category.
const QString CategoriaFavoritos = QStringLiteral("Favoritos");
// Caption of the entry shown when a form has no links. Criar recognises that entry by this text,
// so both places must use the same constant.
const QString Vazio = QStringLiteral("<links vazio>");
TnUtilFavorito* Instancia = nullptr;
}  // namespace

// ---- TnUtilFavorito ----------------------------------------------------------------------------

TnUtilFavorito::TnUtilFavorito() : FStrActions(std::make_unique<TStringList>()) { CarregarActions(); }

// Clears the shared pointer as well, so that a later PegarUtilFavorito creates a new object
// instead of returning a destroyed one.
TnUtilFavorito::~TnUtilFavorito() {
    nUtil::RemoverUtilitario(this);
    if (Instancia == this) {
        Instancia = nullptr;
    }
}

QString TnUtilFavorito::Descricao(TnAction* AAction) {
    return nUtilArvore::RemoverOrdemCaminho(AAction->Category()) + QLatin1Char('\\') + AAction->Caption();
}

// Registers an action under its hash and in the list offered by Selecionar. The first action with
// a hash wins: a second one raises before either container is touched and is reported below, so
// loading carries on with the next action.
void TnUtilFavorito::Adicionar(TnAction* AAction) {
    const Int64 Hash = AAction->GerarHash();
    try {
        if (FDicHash.contains(Hash)) {
            throw EListError(QStringLiteral("Duplicates not allowed"));
        }
        FDicHash.insert(Hash, AAction);
        FStrActions->AddObject(Descricao(AAction), AAction);
        // The new description sits unsorted at the end; Selecionar sorts when it sees this flag.
        FOrdenar = true;
    } catch (Exception& E) {
        if (!nUtilMini::EhCloud()) {
            nDialogs::nShowMessage(QStringLiteral("TnUtilFavorito.CarregarActions\r\n") + Descricao(AAction) +
                                   QStringLiteral("\r\n") + QString::fromLatin1(E.ClassName()) + QLatin1Char(' ') +
                                   E.Message());
        }
    }
}

void TnUtilFavorito::CarregarActions() {
    nUtilForm::CarregarActionListPrincipal();
    TnActionList* Lista = nUtilForm::ActionListPrincipal();
    if (Lista == nullptr) {
        return;
    }
    for (Integer I = 0; I < Lista->ActionCount(); ++I) {
        auto* A = dynamic_cast<TnAction*>(Lista->Actions(I));
        // A nameless action could not be found again by FavoritosClick, which compares names.
        if (A != nullptr && A->CriarMenu() && !A->Name().isEmpty()) {
            Adicionar(A);
        }
    }
    // One sort after the whole load replaces the sorting that each Adicionar asked for through
    // FOrdenar.
    FStrActions->Sort();
    FOrdenar = false;
}

TnAction* TnUtilFavorito::ProcurarHash(Int64 AHash) {
    if (TnAction* A = FDicHash.value(AHash, nullptr)) {
        return A;
    }
    TnActionList* Lista = nUtilForm::ActionListPrincipal();
    // A link may point to an object that the main list of this program does not have. The
    // placeholder keeps such a link in the form's list, so storing the links again from the
    // organiser does not lose it.
    auto* A = new TnAction(Lista != nullptr ? Lista->Owner() : nullptr);
    A->SetActionList(Lista);
    A->SetVisible(false);
    // Must precede Adicionar, which files the action under GerarHash.
    A->SetHash(AHash);
    // The hash makes the name distinct per link, for example act123 for hash 123; Criar and
    // ActionArrastada detect duplicates by name.
    A->SetName(QStringLiteral("act") + QString::number(AHash));
    A->SetCaption(QStringLiteral("Este link é de outro modulo: ") + QString::number(AHash));
    // Registered like a loaded action, so the next search for this hash finds it and creates no
    // second placeholder.
    Adicionar(A);
    return A;
}

// The reference stays valid until Salvar or Deletar drops the form's entry, so do not hold it
// across a write. The shared pointer keeps the vector in place when other forms are added to the
// cache.
const std::vector<TnAction*>& TnUtilFavorito::Pegar(Int64 AHashForm) {
    if (const auto It = FDicFavoritos.constFind(AHashForm); It != FDicFavoritos.constEnd()) {
        return *It.value();
    }
    // Filled apart from the cache and inserted after the read has ended: an error leaves no
    // partial list behind, and the next call reads again.
    auto Lista = std::make_shared<std::vector<TnAction*>>();
    TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    if (Conexao != nullptr && nUtilForm::ActionListPrincipal() != nullptr) {
        Conexao->StartTransactionRO(1);
        TDataSet* Dados = nullptr;
        try {
            Dados = nUtilDB::AbrirSQLParams(
                QStringLiteral("select CODIGOOBJETOFAVORITO from SYSFAVORITO where CODIGOOBJETO = ") +
                    nUtil::ValorParaSQL(QVariant::fromValue<qint64>(AHashForm)) + QStringLiteral(" order by SEQ"),
                nullptr, false, false, -1, QString(), Conexao->nSQLConnection);
            for (Dados->First(); !Dados->Eof(); Dados->Next()) {
                Lista->push_back(ProcurarHash(Dados->Fields()->Fields(0)->AsLargeInt()));
            }
            nUtilDB::LiberarDataSet(Dados);
            Conexao->CommitRO(1);
        } catch (...) {
            nUtilDB::LiberarDataSet(Dados);
            Conexao->RollBackRO(1);
            throw;
        }
    }
    FDicFavoritos.insert(AHashForm, Lista);
    return *Lista;
}

// Runs the commands between StartTransaction and Commit. Commit is inside the try block, so its
// failure rolls back and is raised again too. The null check up front is what lets the commands
// use the connection module without testing it.
void TnUtilFavorito::Transacao(const std::function<void()>& AComandos) {
    TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    if (Conexao == nullptr) {
        throw Exception(QStringLiteral("TnUtilFavorito: sem conexão."));
    }
    Conexao->StartTransaction(1);
    try {
        AComandos();
        Conexao->Commit(1);
    } catch (...) {
        Conexao->RollBack(1);
        throw;
    }
}

namespace {
QString Literal(Int64 AValor) { return nUtil::ValorParaSQL(QVariant::fromValue<qint64>(AValor)); }
}  // namespace

void TnUtilFavorito::Salvar(Int64 AHashForm, Int64 AHashFavorito, Integer APosicao) {
    // Dropped before the write: even when the insert fails, the next Pegar reads what the table
    // really holds.
    FDicFavoritos.remove(AHashForm);
    Transacao([&] {
        nDMConexao_U::nDMConexao->nSQLConnection->ExecuteDirect(
            QStringLiteral("insert into SYSFAVORITO (CODIGOOBJETO,SEQ,CODIGOOBJETOFAVORITO) VALUES (") +
            Literal(AHashForm) + QLatin1Char(',') + Literal(APosicao) + QLatin1Char(',') + Literal(AHashFavorito) +
            QLatin1Char(')'));
    });
}

void TnUtilFavorito::Deletar(Int64 AHashForm) {
    FDicFavoritos.remove(AHashForm);
    Transacao([&] {
        nDMConexao_U::nDMConexao->nSQLConnection->ExecuteDirect(
            QStringLiteral("delete from SYSFAVORITO where CODIGOOBJETO = ") + Literal(AHashForm));
    });
}

void TnUtilFavorito::Salvar(Int64 AHashForm, const std::vector<Int64>& AHashes) {
    // Deletar and Salvar open their own Transacao inside this one, so replacing the links as a
    // unit depends on the connection module nesting transactions. The outer rollback is what
    // covers a failure halfway through the list.
    Transacao([&] {
        Deletar(AHashForm);
        for (std::size_t I = 0; I < AHashes.size(); ++I) {
            // SEQ is renumbered from 1 without gaps: if the second of three links was removed, the
            // remaining two are stored as 1 and 2.
            Salvar(AHashForm, AHashes[I], Integer(I + 1));
        }
    });
}

void TnUtilFavorito::Salvar(Int64 AHashForm, TDataSet* ADataSet) {
    // The hashes are collected before anything is written. ACTION holds the hash as decimal text,
    // as PegarCDS and ActAdiconarExecute write it; text that is not a number would become 0.
    std::vector<Int64> Hashes;
    for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next()) {
        Hashes.push_back(ADataSet->FieldByName(QStringLiteral("ACTION"))->AsString().toLongLong());
    }
    Salvar(AHashForm, Hashes);
}

TnClientDataSet* TnUtilFavorito::PegarCDS(Int64 AHashForm) {
    TnClientDataSet* CDS = TnFrmFavoritos::CriarCDS(nullptr);
    try {
        for (TnAction* A : Pegar(AHashForm)) {
            CDS->AppendRecord({QString::number(A->GerarHash()), Descricao(A)});
        }
    } catch (...) {
        // Until it is returned the dataset belongs to this method, so a failure while filling it
        // must free it here.
        delete CDS;
        throw;
    }
    return CDS;
}

void TnUtilFavorito::ActAdiconarExecute(TObject* Sender) {
    auto* Acao = dynamic_cast<TComponent*>(Sender);
    // The organiser is found as the owner of the sending action; any other sender is ignored. The
    // new record reaches the table when Organizar stores the dataset.
    auto* Organizador = Acao == nullptr ? nullptr : dynamic_cast<TnFrmFavoritos*>(Acao->Owner());
    if (Organizador == nullptr) {
        return;
    }
    if (TnAction* A = Selecionar()) {
        Organizador->nClientDataSet->AppendRecord({QString::number(A->GerarHash()), Descricao(A)});
    }
}

TnAction* TnUtilFavorito::Selecionar() {
    // Placeholders added since the last sort would otherwise appear at the end of the choices.
    if (FOrdenar) {
        FStrActions->Sort();
        FOrdenar = false;
    }
    Integer Indice = -1;
    if (!nDialogs::nListBoxDlgIndice(QStringLiteral("Selecione um objeto:"), *FStrActions, Indice) || Indice < 0 ||
        Indice >= FStrActions->Count()) {
        return nullptr;
    }
    // Sorting moves each object along with its text, so the chosen index leads to the matching
    // action.
    return dynamic_cast<TnAction*>(FStrActions->Objects(Indice));
}

void TnUtilFavorito::FavoritosClick(TObject* Sender) {
    auto* Copia = dynamic_cast<TComponent*>(Sender);
    TnActionList* Lista = nUtilForm::ActionListPrincipal();
    if (Copia == nullptr || Lista == nullptr) {
        return;
    }
    for (Integer I = 0; I < Lista->ActionCount(); ++I) {
        // The copy carries the name of its main action. The search ends at the first equal name,
        // whether or not that action can be run as a TnAction.
        if (Lista->Actions(I)->Name() == Copia->Name()) {
            if (auto* A = dynamic_cast<TnAction*>(Lista->Actions(I))) {
                A->Execute();
            }
            return;
        }
    }
}

namespace nUtilFavoritos {

TnUtilFavorito* PegarUtilFavorito() {
    if (Instancia == nullptr) {
        nUtil::CriarUtilitario(Instancia);
    }
    return Instancia;
}

void InstalarGancho() {
    nFrmVisual_U::GanchoCriarGerenteFavorito.Definir([](TnFrmVisual* AForm) {
        // The form owns the manager and frees it, so the pointer is not kept. SetForm then
        // attaches the handlers and builds the menu.
        auto* G = new TnGerenteFavorito(AForm);
        G->SetName(QStringLiteral("nGerenteFavorito"));
        G->SetForm(AForm);
    });
}

}  // namespace nUtilFavoritos

// ---- TnGerenteFavorito ---------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnGerenteFavorito) {}

TnGerenteFavorito::TnGerenteFavorito(TComponent* AOwner) : TComponent(AOwner) {}

namespace {
// Gives nullptr when the form has no such component or it is not an action, so callers test the
// result.
TCustomAction* AcaoDoForm(TnFrmVisual* F, const char* ANome) {
    return dynamic_cast<TCustomAction*>(F->FindComponent(QString::fromLatin1(ANome)));
}

TToolButton* BotaoLinks(TnFrmVisual* F) {
    for (Integer I = 0; I < F->nToolBar()->ButtonCount(); ++I) {
        if (F->nToolBar()->Buttons(I)->Name() == QLatin1String("ToolBtnLinks")) {
            return F->nToolBar()->Buttons(I);
        }
    }
    return nullptr;
}
}  // namespace

// Detaches from the current form. The handlers are bound to this manager, so they must be cleared
// before the pointer to the form is given up.
void TnGerenteFavorito::Soltar() {
    if (FForm == nullptr) {
        return;
    }
    for (const char* Nome : {"ActAdicionar", "ActOrganizar"}) {
        if (TCustomAction* A = AcaoDoForm(FForm, Nome)) {
            A->OnExecute = {};
        }
    }
    FForm->ActLinks()->OnExecute = {};
    if (TToolButton* B = BotaoLinks(FForm)) {
        B->OnDragOver = {};
        B->OnDragDrop = {};
    }
    FForm = nullptr;
}

void TnGerenteFavorito::SetForm(TnFrmVisual* Value) {
    Soltar();
    FForm = Value;
    if (FForm == nullptr) {
        return;
    }
    // Without an action there is no hash to store links under. Clearing FForm afterwards makes
    // Abrir, Organizar and Adicionar return early for this form.
    if (FForm->Action() == nullptr || dynamic_cast<TnFrmConsulta*>(FForm) != nullptr) {
        for (const char* Nome : {"ActAdicionar", "ActOrganizar"}) {
            if (TCustomAction* A = AcaoDoForm(FForm, Nome)) {
                A->SetEnabled(false);
            }
        }
        FForm->ActLinks()->SetEnabled(false);
        FForm->ActLinksExecutar()->SetEnabled(false);
        if (TToolButton* B = BotaoLinks(FForm)) {
            B->SetVisible(false);
        }
        FForm = nullptr;
        return;
    }
    if (TCustomAction* A = AcaoDoForm(FForm, "ActAdicionar")) {
        A->OnExecute = MakeEvent(this, &TnGerenteFavorito::AdicionarExecute);
    }
    if (TCustomAction* A = AcaoDoForm(FForm, "ActOrganizar")) {
        A->OnExecute = MakeEvent(this, &TnGerenteFavorito::OrganizarExecute);
    }
    FForm->ActLinks()->OnExecute = MakeEvent(this, &TnGerenteFavorito::AdicionarExecute);
    // Menu nodes dragged onto the button become links.
    if (TToolButton* B = BotaoLinks(FForm)) {
        B->OnDragOver = MakeEvent(this, &TnGerenteFavorito::LinksDragOver);
        B->OnDragDrop = MakeEvent(this, &TnGerenteFavorito::LinksDragDrop);
    }
    Abrir();
}

Int64 TnGerenteFavorito::Hash() const {
    return FForm == nullptr || FForm->Action() == nullptr ? 0 : FForm->Action()->GerarHash();
}

TnActionList* TnGerenteFavorito::ActionList() const { return FForm == nullptr ? nullptr : FForm->nActionListFavoritos(); }

TnPopupMenu* TnGerenteFavorito::Menu() const { return FForm == nullptr ? nullptr : FForm->nPopupMenuFavoritos(); }

void TnGerenteFavorito::Abrir() {
    if (FForm == nullptr) {
        return;
    }
    TMenuItem* Itens = Menu()->Items();
    // The first three entries are fixed. Delete takes an item out of the menu, and the separate
    // delete frees it. Items go before the action copies they were linked to by SetAction.
    while (Itens->Count() > 3) {
        TMenuItem* I = Itens->Items(Itens->Count() - 1);
        Itens->Delete(Itens->Count() - 1);
        delete I;
    }
    TnActionList* Lista = ActionList();
    // The first two actions are fixed and stay; copies made by Criar come after them.
    while (Lista->ActionCount() > 2) {
        auto* Ultima = Lista->Actions(Lista->ActionCount() - 1);
        if (Ultima->Category() == CategoriaFavoritos) {
            break;
        }
        delete Ultima;
    }
    // A copy of the list, so the loop does not depend on a cache entry that a write for this form
    // would free.
    const std::vector<TnAction*> Links = nUtilFavoritos::PegarUtilFavorito()->Pegar(Hash());
    for (TnAction* A : Links) {
        Criar(A);
    }
    if (Links.empty() && !nUtilMini::EhCloudSemTela()) {
        auto* I = new TMenuItem(FForm);
        I->SetName(QStringLiteral("vazio"));
        I->SetCaption(Vazio);
        Itens->Add(I);
    }
}

// Appends an action copy and a menu item bound to it. The name check comes first, so calling it
// again for a linked action changes nothing.
void TnGerenteFavorito::Criar(TnAction* AAction) {
    TnActionList* Lista = ActionList();
    if (AAction == nullptr || Lista == nullptr) {
        return;
    }
    for (Integer I = 0; I < Lista->ActionCount(); ++I) {
        if (Lista->Actions(I)->Name() == AAction->Name()) {
            return;
        }
    }
    // Shift+Alt+F1 for the first link, then one past the last link's.
    TShortCut Atalho = rtl::TextToShortCut(QStringLiteral("Shift+Alt+F1"));
    // Past the two fixed actions, the last one is the previous link. Key codes F1 to F12 are
    // consecutive, so Shift+Alt+F1 plus 1 gives Shift+Alt+F2. An invisible link has its value in
    // Tag instead, as set below.
    if (Lista->ActionCount() > 2) {
        auto* Ultima = dynamic_cast<TCustomAction*>(Lista->Actions(Lista->ActionCount() - 1));
        if (Ultima != nullptr) {
            Atalho = TShortCut(Ultima->Visible() ? Ultima->ShortCut() + 1 : Ultima->Tag() + 1);
        }
    }
    // Owned by the list: the menu item of the form takes the linked action's name.
    auto* Copia = new TnAction(Lista);
    Copia->Assign(AAction);
    // Assign may bring the original handler along; the copy must end up with FavoritosClick alone,
    // set once it is complete.
    Copia->OnExecute = {};
    Copia->SetName(AAction->Name());
    Copia->SetCategory(AAction->Category());
    Copia->SetTag(AAction->Tag());
    Copia->SetControlaDireito(false);
    Copia->SetActionList(Lista);
    if (Atalho <= rtl::TextToShortCut(QStringLiteral("Shift+Alt+F12"))) {
        if (Copia->Visible()) {
            Copia->SetShortCut(Atalho);
        } else {
            // An invisible link gets no working shortcut but still uses up its place: with a
            // visible first link and an invisible second one, the third gets Shift+Alt+F3.
            Copia->SetTag(Atalho);
        }
    }
    Copia->OnExecute = MakeEvent(nUtilFavoritos::PegarUtilFavorito(), &TnUtilFavorito::FavoritosClick);
    TMenuItem* Itens = Menu()->Items();
    // The first real link replaces the entry for an empty menu. Menus may insert "&" into captions
    // as an access key, so it is removed before comparing.
    if (Itens->Count() > 0 && QString(Itens->Items(Itens->Count() - 1)->Caption()).remove(QLatin1Char('&')) == Vazio) {
        TMenuItem* I = Itens->Items(Itens->Count() - 1);
        Itens->Delete(Itens->Count() - 1);
        delete I;
    }
    auto* Item = new TMenuItem(FForm);
    Item->SetName(AAction->Name());
    Item->SetAction(Copia);
    Itens->Add(Item);
}

void TnGerenteFavorito::Adicionar(TnAction* AAction) {
    if (AAction == nullptr || FForm == nullptr) {
        return;
    }
    // Must run before Criar, which raises the count. The two fixed actions count as well: with no
    // links the position is 2 - 1 = 1, with three links 5 - 1 = 4.
    nUtilFavoritos::PegarUtilFavorito()->Salvar(Hash(), AAction->GerarHash(), ActionList()->ActionCount() - 1);
    Criar(AAction);
}

void TnGerenteFavorito::Adicionar() { Adicionar(nUtilFavoritos::PegarUtilFavorito()->Selecionar()); }

bool TnGerenteFavorito::TemDireito() {
    InDMDireitoUsuario* Direitos = nUtilForm::nDMDireitoUsuario();
    return Direitos != nullptr && Direitos->PegarDireito(QStringLiteral("dirLinks")) == 56;
}

void TnGerenteFavorito::VerificarDireito() {
    if (!TemDireito()) {
        throw EnDireitoUsuario(QStringLiteral("Você não tem direito de alterar/incluir os links."));
    }
}

void TnGerenteFavorito::AdicionarExecute(TObject* /*Sender*/) {
    // Checked before the choice list opens, so a user without the right gets the error instead of
    // a dialog.
    VerificarDireito();
    Adicionar();
    // Salvar has dropped the cached list, so this rebuilds the menu from the stored rows.
    Abrir();
}

void TnGerenteFavorito::OrganizarExecute(TObject* /*Sender*/) {
    VerificarDireito();
    Organizar();
}

void TnGerenteFavorito::Organizar() {
    if (FForm == nullptr) {
        return;
    }
    TnUtilFavorito* U = nUtilFavoritos::PegarUtilFavorito();
    std::unique_ptr<TnFrmFavoritos> Organizador(new TnFrmFavoritos(FForm));
    Organizador->AfterConstruction();
    Organizador->actAdicionar->OnExecute = MakeEvent(U, &TnUtilFavorito::ActAdiconarExecute);
    Organizador->actAdicionar->SetVisible(true);
    {
        // The temporary dataset is copied record by record into the organiser's own and freed at
        // the end of this block, before the dialog opens.
        std::unique_ptr<TnClientDataSet> Dados(U->PegarCDS(Hash()));
        for (Dados->First(); !Dados->Eof(); Dados->Next()) {
            Organizador->nClientDataSet->AppendRecord(
                {Dados->FieldByName(QStringLiteral("ACTION"))->AsString(), Dados->FieldByName(QStringLiteral("DESCR"))->AsString()});
        }
    }
    TnClientDataSet* CDS = Organizador->nClientDataSet;
    CDS->FieldByName(QStringLiteral("ACTION"))->SetVisible(false);
    CDS->FieldByName(QStringLiteral("DESCR"))->SetDisplayLabel(QStringLiteral("Descrição"));
    CDS->First();
    try {
        Organizador->ShowModal();
    } catch (...) {
        // The edited links are stored even when the dialog ends with an exception, which is then
        // passed on. The normal path stores them too, without looking at the result of ShowModal.
        U->Salvar(Hash(), CDS);
        Abrir();
        throw;
    }
    U->Salvar(Hash(), CDS);
    Abrir();
}

// The action of the tree's selected node, or nullptr when the source is not a tree, nothing is
// selected, the node holds no TnAction, or the form's list already has that name.
TnAction* TnGerenteFavorito::ActionArrastada(TObject* Source) const {
    auto* Arvore = dynamic_cast<TTreeView*>(Source);
    if (Arvore == nullptr || Arvore->Selected() == nullptr || ActionList() == nullptr) {
        return nullptr;
    }
    // Data must hold a TObject pointer or null; the dynamic_cast can sort out other classes but
    // not other kinds of pointer.
    auto* A = dynamic_cast<TnAction*>(static_cast<TObject*>(Arvore->Selected()->Data()));
    if (A == nullptr) {
        return nullptr;
    }
    for (Integer I = 0; I < ActionList()->ActionCount(); ++I) {
        if (ActionList()->Actions(I)->Name() == A->Name()) {
            return nullptr;
        }
    }
    return A;
}

void TnGerenteFavorito::LinksDragOver(TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
    // Runs repeatedly during a drag, so a missing right refuses the drop quietly instead of
    // raising.
    Accept = TemDireito() && ActionArrastada(Source) != nullptr;
}

void TnGerenteFavorito::LinksDragDrop(TObject*, TObject* Source, Integer, Integer) {
    VerificarDireito();
    // A nullptr from ActionArrastada is ignored by Adicionar. The new entry is added by Criar, so
    // no rebuild follows.
    Adicionar(ActionArrastada(Source));
}
