/*
 * Implements the base data module: construction records the opening action, the active form and a
 * place in a process-wide list. The factory functions at the end look up a class, then reuse a
 * live module of the same name or build one, handing it the action through a thread-local slot.
 * The progress frame is acquired on demand and may be borrowed or owned, which decides how it is
 * let go. Delayed release passes from a timer to the event loop, where a liveness token and a
 * generation counter decide whether the module is still to be deleted.
 */
#include "data/datasets/nDM_U.h"
#include "data/datasets/nFrmDataSetIntf.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

#include "core/nTimer_U.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilLogar.h"
#include "core/nUtilMemoria.h"
#include "core/nUtilMini/Textos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "platform/rtl/Exceptions.h"

namespace {
std::mutex ModulosMutex;
std::vector<TnDM*>& Modulos() {
    static std::vector<TnDM*> Lista;
    return Lista;
}

// The action CriarDMSufixo is creating a module for; the module's constructor takes it.
thread_local TComponent* AcaoEmCriacao = nullptr;

// Reads and empties the slot in one step, so a second module built inside the first one's
// constructor finds nullptr instead of the outer module's action.
TComponent* TomarAcaoEmCriacao() {
    return std::exchange(AcaoEmCriacao, nullptr);
}
}  // namespace

TARNEX_IMPLEMENT_CLASS(TnDM) {}
TARNEX_CLASS_OPERATIONS(TnDM)

TnDM::TnDM(TComponent* AOwner, TComponent* AAction)
    : TComponent(AOwner), FVivo(std::make_shared<TnDM*>(this)) {
    // Only the outermost module CriarDMSufixo makes takes its action.
    TComponent* const EmCriacao = TomarAcaoEmCriacao();
    FAction = AAction != nullptr ? AAction : EmCriacao;
    if (FAction != nullptr) {
        FAction->FreeNotification(this);
    }
    {
        // The inner block ends the lock before DataModuleCreate runs. The mutex is not recursive,
        // so code reached from there could not list the modules while it was held.
        std::lock_guard Trava(ModulosMutex);
        Modulos().push_back(this);
    }
    DataModuleCreate(this);
}

TnDM::~TnDM() {
    // Gives up the module's own share of the liveness token, so callbacks that run after this
    // destruction find their weak pointer expired.
    FVivo.reset();
    DataModuleDestroy(this);
    SoltarProgresso();
    std::lock_guard Trava(ModulosMutex);
    auto& Lista = Modulos();
    Lista.erase(std::remove(Lista.begin(), Lista.end(), this), Lista.end());
}

void TnDM::DataModuleCreate(TObject*) {
    if (nUtil::EhLogar()) {
        nUtil::Logar(this, QStringLiteral("TnDM.DataModuleCreate"));
    }
    FProgressoVisivelAnterior = 255;
    nUtil::RestaurarControleFPU();
    FFrmClient = nUtil::NomeFormAtivo();
    FProgressoVisivel = npvMultiplo;
}

void TnDM::DataModuleDestroy(TObject*) {
    if (nUtil::EhLogar()) {
        nUtil::Logar(this, QStringLiteral("TnDM.DataModuleDestroy"));
    }
    nUtilMemoria::LiberarMemoriaSeAtivo();
}

void TnDM::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (AComponent == FProgressoComponente) {
        FProgresso = nullptr;
        FProgressoComponente = nullptr;
    }
    if (AComponent == FAction) {
        FAction = nullptr;
    }
    if (AComponent == FTimerLife) {
        FTimerLife = nullptr;
    }
}

// --- Activity ------------------------------------------------------------------------------------------

void TnDM::SetIDRequest(Int64 Value) {
    FIDRequest = Value;
}

SmallInt TnDM::GetAtividade() {
    return FAtividadeFixa != 0 ? FAtividadeFixa : AtividadeNormal();
}

SmallInt TnDM::AtividadeNormal() {
    return FAtivCarregada ? FAtividade : OperacoesClasse().PegarAtividade();
}

void TnDM::SetAtividade(SmallInt Value) {
    // The flag, not the value, marks the activity as loaded, so a loaded 0 is returned by
    // AtividadeNormal instead of the class's value.
    FAtivCarregada = true;
    FAtividade = Value;
}

// --- Class operations ----------------------------------------------------------------------------------

const TnOperacoesClasse& TnDM::OperacoesClasse() const {
    return nOperacoesClasse::De(ClassType());
}

bool TnDM::EstaEmVerificaSelecao(const QString& ACampo) const {
    // The appended semicolon lets the last item match like the others: in "A;B" the search for
    // "B;" succeeds only because of it. An empty ACampo searches for ";" and is always found.
    return (OperacoesClasse().PegarVerificaSelecao() + u';').contains(ACampo + u';');
}

bool TnDM::ControleTempoEhGlobal(const QString& ACampo) {
    const bool Global = !EstaEmVerificaSelecao(ACampo);
    return FControleTempoInvertido ? !Global : Global;
}

void TnDM::ShowCfgControleTempo() {
    TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    if (!nDM_U::GanchoShowCfgControleTempo.Atribuido() || Conexao == nullptr ||
        Conexao->GerenteTempo == nullptr) {
        return;
    }
    nDM_U::GanchoShowCfgControleTempo(this, Conexao->GerenteTempo);
}

// --- Instance operations -------------------------------------------------------------------------------

QString TnDM::GetHelpKeyword() {
    return QString::fromLatin1(ClassName()).mid(1);
}

void TnDM::Refresh() {
    nUtil::LogarTempo(this, QStringLiteral("Refresh"), true);
}

void TnDM::DoFormDestroy(TObject*) {}

TComponent* TnDM::CriarForm() {
    return nullptr;
}

TnStringArray TnDM::PegarParamRelatorios(const QString&) {
    return TnStringArray();
}

TnStringArray TnDM::PegarParamRelatoriosLimpar(const QString&) {
    return TnStringArray();
}

bool TnDM::PegarEhShowModal() {
    return false;
}

bool TnDM::PegarOcultarParametros() {
    return false;
}

bool TnDM::PegarValor(const QString&, QVariant&) {
    return false;
}

bool TnDM::SetarValor(const QString&, QVariant&) {
    return false;
}

void TnDM::DoExecuteReport(TObject* Sender) {
    auto* Acao = dynamic_cast<TComponent*>(Sender);
    if (Acao == nullptr) {
        return;
    }
    // "actVendas" gives "Vendas"; a name of three characters or fewer gives an empty report name.
    const QString Relatorio = Acao->Name().mid(3);
    const TnStringArray Valores = PegarParamRelatorios(Relatorio);
    const TnStringArray Limpar = PegarParamRelatoriosLimpar(Relatorio);
    const auto* Rotina = dynamic_cast<const InAction*>(Sender);
    auto* const Executar = Rotina != nullptr && Rotina->TipoRotina() == 4 ? &nUtil::ExecutarRelatorioFRHook
                                                                          : &nUtil::ExecutarRelatorioHook;
    Executar(Relatorio, PegarEhShowModal(), !Valores.isEmpty(), PegarOcultarParametros(), Valores, true,
             Limpar, QString());
}

// --- Notices -------------------------------------------------------------------------------------------

TnAvisos TnDM::PegarAviso(QChar AQuando) {
    auto* Acao = dynamic_cast<InAction*>(FAction);
    if (Acao == nullptr) {
        return TnAvisos();
    }
    // A call without an action has already returned, so it does not use up the entry moment. A
    // missing service does, because the flag is set before the service is asked for.
    if (AQuando == u'1') {
        if (JaAvisouEntrada) {
            return TnAvisos();
        }
        JaAvisouEntrada = true;
    } else if (AQuando != u'5') {
        return TnAvisos();
    }
    TnUtilAviso* Servico = nUtilAviso::PegarUtilAviso();
    if (Servico == nullptr) {
        return TnAvisos();
    }
    const TnValoresAviso Valores = nUtilAviso::PegarValoresSelecao();
    return Servico->PegarAvisos(Acao->GerarHash(), AQuando, Valores.Codigo1, Valores.Codigo2, Valores.Inicio,
                                Valores.Fim);
}

TControleBaixasAutomaticas* TnDM::ControleBaixasAutomaticas(const QString& ANomeInterno) {
    return nDM_U::GanchoControleBaixasAutomaticas(ANomeInterno);
}

// --- Progress frame ------------------------------------------------------------------------------------

InFraProgresso* TnDM::Progresso() {
    if (FProgresso != nullptr) {
        return FProgresso;
    }
    // The shared frame is preferred, and its present visibility is remembered so that showing it
    // below keeps the mode it already had. Creating a frame leaves the remembered value as it was.
    if (InFraProgresso* Padrao = nUtil::FraProgressoPadrao()) {
        FProgresso = Padrao;
        FProgressoVisivelAnterior = static_cast<Byte>(Padrao->Visivel());
    } else {
        FProgresso = nUtil::CriarFraProgresso(this);
    }
    if (FProgresso == nullptr) {
        return nullptr;
    }
    // The removal notice comes through TComponent, so the frame is also held as a component where
    // it is one; otherwise a frame freed elsewhere would leave FProgresso dangling.
    FProgressoComponente = dynamic_cast<TComponent*>(FProgresso);
    if (FProgressoComponente != nullptr) {
        FProgressoComponente->FreeNotification(this);
    }
    AplicarProgressoVisivel();
    return FProgresso;
}

void TnDM::SetProgresso(InFraProgresso* Value) {
    if (Value == FProgresso) {
        return;
    }
    // A frame owned by this module is deleted, any other is only detached. One that is not a
    // component has no owner to compare, so it is detached too.
    if (FProgressoComponente != nullptr && FProgressoComponente->Owner() == this) {
        ProgressoDestruir();
    } else {
        SoltarProgresso();
    }
    FProgresso = Value;
    if (FProgresso == nullptr) {
        return;
    }
    FProgressoComponente = dynamic_cast<TComponent*>(FProgresso);
    if (FProgressoComponente != nullptr) {
        FProgressoComponente->FreeNotification(this);
    }
    if (FProgresso->Visivel() != npvOculto) {
        FProgressoVisivelAnterior = static_cast<Byte>(FProgresso->Visivel());
    }
}

void TnDM::SetProgressoVisivel(TnProgressoVisivel Value) {
    FProgressoVisivel = Value;
    InFraProgresso* Frame = Progresso();
    if (Frame != nullptr && Frame->Visivel() != Value) {
        AplicarProgressoVisivel();
    }
}

void TnDM::ProgressoDestruir() {
    if (FProgresso == nullptr) {
        return;
    }
    // The copies are needed because SoltarProgresso clears both fields before the delete.
    InFraProgresso* Frame = FProgresso;
    TComponent* Componente = FProgressoComponente;
    SoltarProgresso();
    if (Componente != nullptr) {
        delete Componente;
    } else {
        delete Frame;
    }
}

// Forgets the frame held, without freeing it.
void TnDM::SoltarProgresso() {
    if (FProgressoComponente != nullptr) {
        FProgressoComponente->RemoveFreeNotification(this);
    }
    FProgresso = nullptr;
    FProgressoComponente = nullptr;
}

void TnDM::AplicarProgressoVisivel() {
    // A remembered visibility wins; FProgressoVisivel counts only while the field holds 255,
    // meaning none is remembered. FProgresso is dereferenced below, so callers come here only with
    // a frame held.
    const Byte Modo =
        FProgressoVisivelAnterior != 255 ? FProgressoVisivelAnterior : static_cast<Byte>(FProgressoVisivel);
    switch (Modo) {
        case npvOculto:
            FProgresso->Ocultar();
            break;
        case npvMultiplo:
            FProgresso->MostrarMultiplo(FForm);
            break;
        case npvSimples:
            FProgresso->MostrarSimples(FForm);
            break;
        default:
            break;
    }
}

// --- Delayed release -----------------------------------------------------------------------------------

void TnDM::LiberarAposIntervalo(int AIntervaloMs) {
    // Removing the earlier timer first keeps at most one pending release and frees the name
    // "TimerLife" for the new one.
    CancelarLiberacao();
    auto* Timer = new TnTimer(this);
    FTimerLife = Timer;
    Timer->SetName(QStringLiteral("TimerLife"));
    // A lifetime timer, not a visual one: it runs in programs without interface too.
    Timer->SetPodeDesabilitar(false);
    Timer->SetEnabled(false);
    // An interval of -5 becomes 0; converted directly to the unsigned type, it would turn into a
    // very long delay.
    Timer->SetInterval(static_cast<Cardinal>(std::max(AIntervaloMs, 0)));
    Timer->SetOnTimer(MakeEvent(this, &TnDM::TimerLifeTimer));
    Timer->SetEnabled(true);
}

void TnDM::CancelarLiberacao() {
    // Raised before the timer check because a release may already be queued: one queued under
    // generation 4 then finds 5 and leaves the module alone.
    ++FGeracaoLiberacao;
    if (FTimerLife == nullptr) {
        return;
    }
    TnTimer* Timer = std::exchange(FTimerLife, nullptr);
    Timer->SetEnabled(false);
    if (!FEmTickLiberacao) {
        delete Timer;
        return;
    }
    // Inside the timer's own tick: it goes from the event loop, once its handler has returned
    // (with the module, should that go first).
    Timer->SetName(QString());
    // The queued call looks the timer up by address among the module's components and deletes it
    // only if it is still there. Without an application object the timer simply stays with its
    // owner.
    const std::weak_ptr<TnDM*> Vivo = FVivo;
    if (QCoreApplication* App = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            App,
            [Vivo, Timer] {
                const std::shared_ptr<TnDM*> Modulo = Vivo.lock();
                for (int I = 0; Modulo && I < (*Modulo)->ComponentCount(); ++I) {
                    if ((*Modulo)->Components(I) == Timer) {
                        delete Timer;
                        return;
                    }
                }
            },
            Qt::QueuedConnection);
    }
}

void TnDM::TimerLifeTimer(TObject*) {
    if (FTimerLife != nullptr) {
        // Makes the timer one-shot, also while the message below is open.
        FTimerLife->SetEnabled(false);
    }
    // Both are copied before the message, during which the module may be freed or the release
    // cancelled. Afterwards Vivo is tested before any member is touched, and a cancellation shows
    // as a changed generation.
    const std::weak_ptr<TnDM*> Vivo = FVivo;
    const unsigned Geracao = FGeracaoLiberacao;
    if (nUtil::EhUsoInterno() && !FMsgFreeLife.isEmpty()) {
        // Tells CancelarLiberacao that this timer's handler is still on the stack, so the timer
        // must not be deleted at once.
        FEmTickLiberacao = true;
        nUtilMini::MostrarMensagem(FMsgFreeLife);
        if (Vivo.expired()) {
            return;
        }
        FEmTickLiberacao = false;
    }
    // Freed from the event loop, once the timer's handler has returned.
    auto Liberar = [Vivo, Geracao] {
        // The shared pointer owns only a small cell holding the module's address, so locking it
        // does not keep the module itself alive.
        if (const std::shared_ptr<TnDM*> Modulo = Vivo.lock();
            Modulo && (*Modulo)->FGeracaoLiberacao == Geracao) {
            delete *Modulo;
        }
    };
    if (QCoreApplication* App = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(App, Liberar, Qt::QueuedConnection);
    }
}

std::vector<TnDM*> TnDM::ModulosVivos() {
    // Returns a copy, so callers iterate without the lock and may create modules meanwhile; the
    // copy does not keep the listed modules alive.
    std::lock_guard Trava(ModulosMutex);
    return Modulos();
}

namespace nDM_U {

TnDM* CriarDMSufixo(const QString& NomeClasse, TComponent* Acao, const QString& Sufixo, bool& Criado) {
    Criado = false;
    if (Acao != nullptr) {
        // Checked before the search, so the rights also apply when an existing module is reused.
        GanchoChecarDireitoAcao(Acao);
    }
    TClass Classe = nFrmDataSetIntf::AcharClasse(NomeClasse);
    if (Classe == nullptr) {
        Classe = FindClass(NomeClasse);
    }
    if (!Classe->InheritsFrom(TnDM::StaticClass())) {
        throw Exception(QStringLiteral("A classe %1 não deriva de TnDM!").arg(NomeClasse));
    }
    // "TdmVendas" with suffix "2" gives "dmVendas2". The search below ignores case, and a reused
    // module keeps its own action, not Acao.
    const QString Nome = NomeClasse.mid(1) + Sufixo;
    for (TnDM* DM : TnDM::ModulosVivos()) {
        if (DM->Name().compare(Nome, Qt::CaseInsensitive) == 0) {
            return DM;
        }
    }
    TnDM* DM = CriarDMClasse(Classe, Acao, Nome);
    Criado = true;
    return DM;
}

TnDM* CriarDMClasse(TClass Classe, TComponent* Acao, const QString& Nome) {
    // The module's constructor takes the action; none is left behind when it fails.
    struct TAcaoEmCriacao {
        explicit TAcaoEmCriacao(TComponent* A) { AcaoEmCriacao = A; }
        ~TAcaoEmCriacao() { AcaoEmCriacao = nullptr; }
    } Pendente(Acao);
    // Until release() the module is held here, so an exception from SetName or AfterConstruction
    // deletes it. The cast is unchecked: Classe must derive from TnDM, which CriarDMSufixo
    // verifies before calling.
    std::unique_ptr<TnDM> DM(static_cast<TnDM*>(Classe->CreateInstance(nUtilDB::DonoModulos())));
    DM->SetName(Nome);
    DM->AfterConstruction();
    return DM.release();
}

TnDM* CriarDMSufixo(const QString& NomeClasse, TComponent* Acao, const QString& Sufixo) {
    bool Criado = false;
    return CriarDMSufixo(NomeClasse, Acao, Sufixo, Criado);
}

}  // namespace nDM_U
