#pragma once
// TnGerenteTempo: the usage time per (company, activity) pair. It listens to the user's input
// through the message dispatcher (name "TnGerenteTempo"), keeps an open interval that grows while
// the user works, closes it when the idle limit passes, the active form changes or the
// application is deactivated, and adds it to the pair of the form active then. The host's
// recorder (OnGravarTempo) is called at most once per TempoEvento milliseconds, at
// Reiniciar(true) and at destruction.
//
//   auto* Gerente = new TnGerenteTempo;
//   Gerente->SetTempoOcioso(300000);               // idle limit; 0 = count every second
//   nDMConexao_U::nDMConexao->GerenteTempo = Gerente;  // not owned there
//
// Ticks are rtl::GetTickCount (32 bits; differences modulo 2^32). Main thread only.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "data/connection/nDMConexao_U.h"
#include "platform/classes/Component.h"
#include "platform/classes/Events.h"

class QEvent;
class QObject;
class TCustomForm;
class TnDM;
class TnFrmTempo;
class TnTimer;

struct TnTempoItem {
    SmallInt Empresa = 0;    // 0: global (no company)
    SmallInt Atividade = 0;  // 0: global (no activity)
    Int64 Tempo = 0;         // milliseconds
};

// (sender, data module, var activity): the data module's activity, asked once per module.
using TnPegarAtividadeEvent = TEvent<void(TObject* Sender, TnDM* ADM, SmallInt& AAtividade)>;

class TnGerenteTempo : public TComponent, public InGerenteTempo {
    TARNEX_CLASS(TnGerenteTempo, TComponent)
public:
    explicit TnGerenteTempo(TComponent* AOwner = nullptr);
    // Counts once, calls the recorder, leaves the dispatcher and writes the window's visibility.
    ~TnGerenteTempo() override;

    const TnTempoItem& Tempos(int Index) const { return *FTempoItems.at(std::size_t(Index)); }
    int TempoCount() const { return int(FTempoItems.size()); }
    Int64 TempoOcioso() const { return FTempoOcioso; }
    // The timer runs exactly when the limit is 0.
    void SetTempoOcioso(Int64 Value);
    Cardinal TempoEvento() const { return FTempoEvento; }
    void SetTempoEvento(Cardinal Value) { FTempoEvento = Value; }
    const TNotifyEvent& OnGravarTempo() const { return FOnGravarTempo; }
    // With a recorder the window shows unless the base ini's "Visible" says no; without, it hides.
    void SetOnGravarTempo(const TNotifyEvent& Value);
    const TnPegarAtividadeEvent& OnPegarAtividade() const { return FOnPegarAtividade; }
    void SetOnPegarAtividade(const TnPegarAtividadeEvent& Value) { FOnPegarAtividade = Value; }
    const QString& CampoVerificar() const { return FCampoVerificar; }
    void SetCampoVerificar(const QString& Value) { FCampoVerificar = Value; }
    bool Global() const { return FGlobal; }
    void SetGlobal(bool Value) { FGlobal = Value; }
    bool Todos() const { return FTodos; }
    void SetTodos(bool Value) override { FTodos = Value; }
    SmallInt AtividadeFixa() const { return FAtividadeFixa; }
    void SetAtividadeFixa(SmallInt Value) override { FAtividadeFixa = Value; }
    // Counts once; with AGravarTempo no interval stays open and the recorder is called. The next
    // accumulation builds a new key.
    void Reiniciar(bool AGravarTempo) override;

    TnFrmTempo* Frm() const { return Ffrm; }
    TnTimer* Timer() const { return FTimer; }
    // The idle limit the continuous modes saved; -1: none.
    Int64 OldTempoOcioso() const { return FOldTempoOcioso; }

    // Shows the running-time window.
    void Mostrartempodeusoatual(TObject* Sender);
    // Counting modes (the host's menu actions): each checks its sender action. Automatico
    // restores a saved idle limit; PararContagem stops counting (the handler keeps its place);
    // ContaSempre saves the limit and counts every second; ContaSempreConfigurado too, keeping the
    // fixed activity, then runs the settings of all windows for the connection module's manager
    // and shows the window when asked there.
    void Automatico(TObject* Sender);
    void PararContagem(TObject* Sender);
    void ContaSempre(TObject* Sender);
    void ContaSempreConfigurado(TObject* Sender);

    // The dispatcher's handler and the timer's tick.
    void ApplicationEventsMessage(QObject* AReceptor, const QEvent* AEvento, bool& Handled);
    void TimerTempo(TObject* Sender);
    // One counting step; AFim closes the interval without opening another.
    void Contar(bool AFim);
    // Adds AMilissegundos to the pair of the active form.
    void Acumular(Int64 AMilissegundos);

    // The screen's active form as the manager sees it (tests replace it); empty restores
    // nUtilForm::FormAtivoTela.
    using TFormAtivo = std::function<TCustomForm*()>;
    static void DefinirFormAtivo(TFormAtivo AFormAtivo);

private:
    void RegistrarMensagens();
    void ContarSempre(TObject* Sender);
    void MontarChave();
    SmallInt PegarAtividade(TnDM* ADM);
    void DoGravarTempo();
    void Marcar(TObject* Sender);

    TnTimer* FTimer = nullptr;
    Int64 FTempoOcioso = 0;
    TNotifyEvent FOnGravarTempo;
    Cardinal FTempoEvento = 0;
    bool FGlobal = false;
    bool FTodos = true;
    QString FCampoVerificar;
    TnPegarAtividadeEvent FOnPegarAtividade;
    SmallInt FAtividadeFixa = 0;
    Int64 FOldTempoOcioso = -1;
    TnTempoItem* FTempoItem = nullptr;
    std::unique_ptr<TnTempoItem> FKey;
    int FListAtivIndex = -1;
    TCustomForm* FOldActiveForm = nullptr;
    Cardinal FUltimaGravacao = 0;
    Cardinal FTempoAnterior = 0;
    Cardinal FTempoAtual = 0;
    std::vector<std::unique_ptr<TnTempoItem>> FTempoItems;
    TnFrmTempo* Ffrm = nullptr;
};
