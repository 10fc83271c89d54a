// The main menu from an action list, the report pop-ups and the exit control of nUtilForm.
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <memory>
#include <mutex>

#include "core/nUtil/Utilitarios.h"
#include "core/nUtilConfig.h"
#include "data/connection/nDMConexao_U.h"
#include "forms/nUtilAction.h"
#include "forms/nUtilArvore.h"
#include "forms/nUtilForm.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Menus.h"
#include "ui/nActionList_U.h"
#include "ui/nMainMenu_U.h"
#include "ui/nMessageDlg_U.h"

namespace {

// Replaces whatever image a rights-controlled action with Direito 1 had; ImagemPadrao below merely
// fills in for an action with no image, index -1.
constexpr Integer ImagemSemDireito = 143;
constexpr Integer ImagemPadrao = 264;

// Value 1 passes although it may lie within the denied range: such actions still appear in the
// menu, marked by DoDepoisCriar with their own image. Other values up to DireitoMaximoNegado keep
// the action out.
bool PodeCriarPorDireito(TnAction* AAcao) {
    const Word Direito = AAcao->Direito();
    return Direito == 1 || Direito > nActionList_U::DireitoMaximoNegado;
}

QString SemPrimeiroE(QString ATexto) {
    // Removes the accelerator mark, so that "&Vendas" and "Ven&das" compare as the same caption.
    // Just the first ampersand goes; later ones stay in the text.
    const qsizetype Pos = ATexto.indexOf(u'&');
    if (Pos >= 0) {
        ATexto.remove(Pos, 1);
    }
    return ATexto;
}

}  // namespace

// ---- Main menu ------------------------------------------------------------------------------------

void TObjOnCopiarInformacoes::AdicionarSeparador(TObject* Sender, TnAction* AAcao, TObject*& _AObjDestinoPai) {
    if (!AAcao->MenuSeparador()) {
        return;
    }
    auto* Gerente = dynamic_cast<TnGerenteArvore*>(Sender);
    if (Gerente == nullptr) {
        return;
    }
    // The separator needs a parent before the item itself is created. The parameter is a
    // reference, so the node found or added here also goes back to whoever raised the event.
    if (_AObjDestinoPai == nullptr) {
        _AObjDestinoPai = Gerente->Arvore()->PegarOuAddNoPai(AAcao->Category());
    }
    // A lone hyphen is the menu caption for a dividing line. It carries the action's own
    // MenuIndex, by which the tree in GerarMenuAcoes is ordered.
    Gerente->Arvore()->Add(_AObjDestinoPai, QStringLiteral("-"), AAcao->MenuIndex());
}

void TObjOnCopiarInformacoes::DoAntesCriar(TObject* Sender, TObject* _AObjOrigem, TObject*& _AObjDestinoPai,
                                           bool& _APode) {
    auto* Acao = dynamic_cast<TnAction*>(_AObjOrigem);
    // The null test must come first, as the other two tests use the action. A false result also
    // skips the separator, so a refused action leaves no stray line.
    _APode = Acao != nullptr && Acao->CriarMenu() && PodeCriarPorDireito(Acao);
    if (_APode) {
        AdicionarSeparador(Sender, Acao, _AObjDestinoPai);
    }
}

// Variant that forces every action into the menu. It changes the actions themselves, before the
// rights test: "Abrir" named actAbrir becomes "Abrir (actAbrir)", and those without a category are
// gathered under a common one.
void TObjOnCopiarInformacoes::DoAntesCriarCriarMenuTodos(TObject* Sender, TObject* _AObjOrigem,
                                                         TObject*& _AObjDestinoPai, bool& _APode) {
    auto* Acao = dynamic_cast<TnAction*>(_AObjOrigem);
    if (Acao == nullptr) {
        _APode = false;
        return;
    }
    if (Acao->Category().isEmpty()) {
        Acao->SetCategory(QStringLiteral("Sem Categoria"));
    }
    Acao->SetCriarMenu(true);
    Acao->SetCaption(Acao->Caption() + QStringLiteral(" (") + Acao->Name() + u')');
    _APode = PodeCriarPorDireito(Acao);
    if (_APode) {
        AdicionarSeparador(Sender, Acao, _AObjDestinoPai);
    }
}

void TObjOnCopiarInformacoes::DoDepoisCriar(TObject*, TObject* _AObjOrigem, TObject* _AObjDestino) {
    auto* Item = dynamic_cast<TMenuItem*>(_AObjDestino);
    auto* Acao = dynamic_cast<TnAction*>(_AObjOrigem);
    if (Item == nullptr || Acao == nullptr) {
        return;
    }
    Item->SetAction(Acao);
    if (Acao->ControlaDireito() && Acao->Direito() == 1) {
        Acao->SetImageIndex(ImagemSemDireito);
    } else if (Acao->ImageIndex() == -1) {
        Acao->SetImageIndex(ImagemPadrao);
    }
}

namespace nUtilForm {

void GerarMenuAcoes(TnActionList* AActionList, TMainMenu* AMainMenu) {
    // The events below hold a pointer to this local object. It is declared before Gerente and so
    // outlives it, and Gerar runs before either is destroyed.
    TObjOnCopiarInformacoes Eventos;
    TnGerenteArvore Gerente(std::make_unique<TnListaActionList>(), std::make_unique<TnArvoreMainMenu>());
    Gerente.SetObjLista(AActionList);
    Gerente.SetObjArvore(AMainMenu);
    if (nUtilConfig::nConfig().CriarMenuTodos()) {
        Gerente.OnAntesCriar = MakeEvent(&Eventos, &TObjOnCopiarInformacoes::DoAntesCriarCriarMenuTodos);
    } else {
        Gerente.OnAntesCriar = MakeEvent(&Eventos, &TObjOnCopiarInformacoes::DoAntesCriar);
    }
    Gerente.OnDepoisCriar = MakeEvent(&Eventos, &TObjOnCopiarInformacoes::DoDepoisCriar);
    Gerente.Arvore()->SetTipoAddOrdenado(ntasOrdemIndex);
    Gerente.Gerar();
}

// ---- Report pop-ups -------------------------------------------------------------------------------

bool AdicionarRelatoriosPopup(TPopupMenu* APopup, const QStringList& ANomes, TnActionList* AActionList,
                              const TNotifyEvent& AOnExecute) {
    // True tells the caller that there were names to handle, not that items were added: a report
    // that is not found still ends in true.
    if (ANomes.isEmpty()) {
        return false;
    }
    for (const QString& Nome : ANomes) {
        TnActionList* Principal = ActionListPrincipal();
        if (nDMConexao_U::nDMConexao != nullptr && nDMConexao_U::nDMConexao->CarregarRelatorios && ActionListPrincipalCarregada() &&
            Principal != nullptr) {
            // The name "Vendas" is looked up as "actVendas". Several actions may match, and each
            // one gets its own item; with no match the loop below does nothing after the warning.
            const TnIntegerArray Achadas = Principal->FindActions(QStringLiteral("act") + Nome);
            if (Achadas.isEmpty()) {
                nDialogs::nShowMessage(QStringLiteral("Relatório \"") + Nome + QStringLiteral("\" não encontrado!"));
            }
            for (Integer I : Achadas) {
                TContainedAction* Modelo = Principal->Actions(I);
                auto* Item = new TMenuItem(APopup);
                // Built from the model's runtime class, so a derived action stays of its derived
                // type. The smart pointer frees the object if the cast shows it is no contained
                // action.
                std::unique_ptr<TObject> Obj(Modelo->ClassType()->CreateInstance(AActionList));
                auto* Copia = dynamic_cast<TContainedAction*>(Obj.get());
                if (Copia == nullptr) {
                    delete Item;
                    continue;
                }
                Obj.release();
                Copia->SetActionList(AActionList);
                Copia->Assign(Modelo);
                // Equal captions are told apart by their category (DiferenciarItensPopup).
                Copia->SetCategory(Modelo->Category());
                if (auto* N = dynamic_cast<TnAction*>(Copia)) {
                    N->SetControlaDireito(false);
                }
                Copia->SetName(Modelo->Name());
                // Set after Assign, so that the caller's handler is the one left in place whatever
                // Assign copies from the model.
                Copia->OnExecute = AOnExecute;
                if (auto* C = dynamic_cast<TCustomAction*>(Copia)) {
                    Item->SetAction(C);
                }
                APopup->Items()->Add(Item);
            }
        } else {
            auto* Item = new TMenuItem(APopup);
            Item->SetCaption(Nome + QStringLiteral(" {relatórios não abertos}"));
            APopup->Items()->Add(Item);
        }
    }
    return true;
}

// Renames all but the last item of each group with equal captions. With "Vendas" at 0, 1 and 2,
// items 0 and 1 get their category in front and item 2 stays "Vendas". Tag 1 marks the renamed
// ones, so a later call does not prefix them again.
void DiferenciarItensPopup(TPopupMenu* APopup) {
    TMenuItem* Itens = APopup->Items();
    const int N = Itens->Count();
    std::vector<QString> Legendas;
    Legendas.reserve(N);
    // Captions are collected before anything is renamed, so the comparisons and the new texts both
    // rest on the state at entry.
    for (int I = 0; I < N; ++I) {
        Legendas.push_back(SemPrimeiroE(Itens->Items(I)->Caption()));
    }
    std::vector<bool> Marcados(N, false);
    for (int I = 0; I + 1 < N; ++I) {
        TMenuItem* Item = Itens->Items(I);
        if (Item->Tag() == 1) {
            continue;
        }
        for (int J = I + 1; J < N; ++J) {
            if (Legendas[I].compare(Legendas[J], Qt::CaseInsensitive) == 0) {
                Item->SetTag(1);
                Marcados[I] = true;
                break;
            }
        }
    }
    for (int I = 0; I < N; ++I) {
        if (!Marcados[I]) {
            continue;
        }
        TMenuItem* Item = Itens->Items(I);
        QString Categoria;
        if (TCustomAction* A = Item->Action()) {
            Categoria = nUtilAction::FormatarCaminhoCategoria(A->Category());
            // Keeps the last part of the path: "A\B" gives "B". Without a backslash lastIndexOf
            // returns -1, the start becomes 0 and the whole text stays.
            Categoria = Categoria.mid(Categoria.lastIndexOf(u'\\') + 1);
        }
        Item->SetCaption((Categoria.trimmed() + u' ' + Legendas[I]).trimmed());
    }
}

}  // namespace nUtilForm

// ---- Exit control ---------------------------------------------------------------------------------

namespace {
// Guards the pointer and the creation of the object; the counter inside it is atomic and needs no
// lock.
std::mutex TravaControleSair;
TnControleSair* ControleSair = nullptr;
}  // namespace

void TnControleSair::Bloquear() {
    FControles.fetch_add(1);
}

void TnControleSair::Liberar() {
    Integer Atual = FControles.load();
    // A failed exchange reloads Atual, so two threads cannot both take the last block. On success
    // Atual keeps the value before the decrement, for example 1, and the warning below is skipped.
    while (Atual > 0 && !FControles.compare_exchange_weak(Atual, Atual - 1)) {
    }
    if (Atual <= 0) {
        FControles.store(0);
        auto Avisar = [] {
            nDialogs::nMessageDlg(
                QStringLiteral("Problema com o Controle de Saída do Sistema, isso não afetará o uso do sistema você "
                               "pode ter problemas apenas para fecha-lo. Favor enviar por email para o suporte\r\n"
                               "TnControleSair.FControles < 0"),
                mtWarning, {QStringLiteral("Ok")}, 0);
        };
        // Windows belong to the main thread: from another one the warning waits for its loop.
        QCoreApplication* App = QCoreApplication::instance();
        if (App != nullptr && QThread::currentThread() != App->thread()) {
            QMetaObject::invokeMethod(App, Avisar, Qt::QueuedConnection);
        } else {
            Avisar();
        }
    }
}

bool TnControleSair::SemBloqueios() const {
    return FControles.load() <= 0;
}

void TnControleSair::PermitirSairNao() {
    TnControleSair* C = nullptr;
    {
        std::lock_guard Trava(TravaControleSair);
        if (ControleSair == nullptr) {
            ControleSair = new TnControleSair;
            // Registered once, under the same lock that creates it, so concurrent first calls
            // share one object.
            nUtil::RegistrarUtilitario(ControleSair, ControleSair);
        }
        C = ControleSair;
    }
    C->Bloquear();
}

void TnControleSair::PermitirSairSim() {
    TnControleSair* C = nullptr;
    {
        std::lock_guard Trava(TravaControleSair);
        // The pointer is copied and the lock dropped before Liberar, which may open a message box.
        // With the lock held, a PodeSair call from that box's event loop would lock the same mutex
        // twice on one thread.
        C = ControleSair;
    }
    if (C != nullptr) {
        C->Liberar();
    }
}

bool TnControleSair::PodeSair() {
    std::lock_guard Trava(TravaControleSair);
    // No object means that PermitirSairNao has not run yet, so nothing blocks the exit.
    return ControleSair == nullptr || ControleSair->SemBloqueios();
}
