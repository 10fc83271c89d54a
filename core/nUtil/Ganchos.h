#pragma once
// The hook table through which the utility unit reaches higher units: each hook is empty at
// start and filled by the unit that provides it when it initialises (and emptied when it
// finalises). For every hook there is a calling routine that does nothing, or returns False, an
// empty text or 0, while the hook is empty, so callers call unconditionally.
//
//   nUtil::GanchoNotificarEvento.Definir(MakeEvent(this, &TMonitor::Evento));
//   nUtil::NotificarEvento(Sender, true, 0, QStringLiteral("Salvar"), nUtil::teAcao, 0);
//
// Hooks are set while the program starts and ends; calling them is lock-free from any thread.
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/classes/Events.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/Types.h"

class InFraProgresso;
class QEvent;
class TComponent;
class TCustomForm;
class TDataSet;
class TnDMClientDataSet;
class TObject;

namespace nUtil {

namespace detail {
// Keeps a hook value alive for the rest of the process, so a caller on another thread may still
// be running it after the hook was replaced.
void ReterValorGancho(std::shared_ptr<const void> Valor);
}  // namespace detail

// A hook holding a method (a TEvent delegate: code plus object).
template <class E>
class TGanchoMetodo;
template <class R, class... A>
class TGanchoMetodo<TEvent<R(A...)>> {
public:
    using E = TEvent<R(A...)>;
    constexpr TGanchoMetodo() noexcept = default;
    TGanchoMetodo(const TGanchoMetodo&) = delete;
    TGanchoMetodo& operator=(const TGanchoMetodo&) = delete;

    // An empty delegate empties the hook.
    void Definir(const E& Valor) {
        if (!Valor.Assigned()) {
            Limpar();
            return;
        }
        auto Novo = std::make_shared<const E>(Valor);
        const E* Bruto = Novo.get();
        detail::ReterValorGancho(std::move(Novo));
        FAtual.store(Bruto, std::memory_order_release);
    }
    void Limpar() noexcept { FAtual.store(nullptr, std::memory_order_release); }
    bool Atribuido() const noexcept { return Atual() != nullptr; }
    // A copy of the hook (empty when not filled).
    E Valor() const {
        const E* P = Atual();
        return P != nullptr ? *P : E();
    }
    // The filled hook, or nullptr; the object stays valid for the rest of the process.
    const E* Atual() const noexcept { return FAtual.load(std::memory_order_acquire); }

    // Calls the hook; empty, it returns the value-initialised result.
    R operator()(A... Args) const {
        const E* P = Atual();
        if (P == nullptr) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R();
        }
        return (*P)(std::forward<A>(Args)...);
    }

private:
    std::atomic<const E*> FAtual{nullptr};
};

// A hook holding a plain routine.
template <class F>
class TGanchoRotina;
template <class R, class... A>
class TGanchoRotina<R(A...)> {
public:
    using TRotina = R (*)(A...);
    constexpr TGanchoRotina() noexcept = default;
    TGanchoRotina(const TGanchoRotina&) = delete;
    TGanchoRotina& operator=(const TGanchoRotina&) = delete;

    void Definir(TRotina Valor) noexcept { FAtual.store(Valor, std::memory_order_release); }
    void Limpar() noexcept { Definir(nullptr); }
    bool Atribuido() const noexcept { return Atual() != nullptr; }
    TRotina Atual() const noexcept { return FAtual.load(std::memory_order_acquire); }

    // Calls the hook; empty, it returns the value-initialised result.
    R operator()(A... Args) const {
        const TRotina P = Atual();
        if (P == nullptr) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R();
        }
        return P(std::forward<A>(Args)...);
    }

private:
    std::atomic<TRotina> FAtual{nullptr};
};

// A progress display made for non-visual code (the connection module's LastAll): one bar from
// a minimum to a maximum with a text, shown on the main form on demand. Freeing it removes it.
class InProgressoSimples {
public:
    virtual ~InProgressoSimples() = default;
    virtual void ConfigurarTotal(Integer AMinimo, Integer AMaximo) = 0;
    virtual void SetTextoTotal(const QString& ATexto) = 0;
    // Shows it on the main form with ATexto.
    virtual void Mostrar(const QString& ATexto) = 0;
    virtual void IncTotal() = 0;
};

// ---- Signatures --------------------------------------------------------------------------------
using TEmTransacaoAtivaMetodo = TEvent<bool()>;
// The unit's auxiliary text (by reference) and the text.
using TRegistrarUltimaMensagemMetodo = TEvent<void(QString& AAuxiliar, const QString& ATexto)>;
using TAtualizarProgRadialMetodo = TEvent<void(TComponent* ASender)>;
using TExecutarEventoDepoisConverterMetodo = TEvent<void(TObject* ASender)>;
// Sender, start flag, value, text, kind, time in microseconds.
using TNotificarEventoMetodo = TEvent<void(TObject* ASender, bool AInicio, Integer AValor,
                                           const QString& ATexto, Byte ATipo, Int64 ATempo)>;
using TNotificarEventoDataSetMetodo = TEvent<void(TnDMClientDataSet* ADataSet, bool AInicio, Integer AValor,
                                                  const QString& ATexto, Byte ATipo, Int64 ATempo)>;
using TPegarTextoMetodo = TEvent<void(QString& AResultado)>;
// One pointer argument, always nil.
using TNotificarPonteiroMetodo = TEvent<void(void* AParametro)>;
using TNotificarObjetoMetodo = TEvent<void(TObject* AObjeto)>;
// The form; the show flag, True on entry; the result to use when the flag comes back False.
using TRespostaDialogoModalMetodo = TEvent<Integer(TCustomForm* AForm, bool& AMostrar)>;

using TPegarCenarioRotina = void(QString& AResultado, TCustomForm* AForm);
using TMostrarLogRotina = void(TCustomForm* AForm);
using TExportarDataSetTextoRotina = void(TDataSet* ADataSet, const QString& AArquivo, bool AOpcao);
using TExportarDataSetDelimitadoRotina = void(TDataSet* ADataSet, const QString& AArquivo);
// The table's name; its first primary-key column.
using TPegarCampoChavePrimariaRotina = QString(const QString& ATabela);
// The status-bar hint of the active control (result by reference; the screen object).
using TPegarHintControleAtivoRotina = void(QString& AResultado, TObject* AScreen);
// Message, dialog type, button captions, help context, default and cancel button indexes;
// returns the index of the chosen button.
using TPerguntarRotina = Integer(const QString& AMsg, TMsgDlgType ATipo, const QStringList& ABotoes,
                                 Integer AHelpCtx, Integer ABotaoPadrao, Integer ABotaoCancelar);
// Message, dialog type, button captions, help context; the index of the chosen button.
using TPerguntarSemTransacaoRotina = Integer(const QString& AMsg, TMsgDlgType ATipo, const QStringList& ABotoes,
                                             Integer AHelpCtx);
// The module or routine and one of its objects.
using TNotificarNuvemRotina = void(TObject* AModulo, TObject* AObjeto);
using TPegarMemoriaAlocadaRotina = UInt64();
// One user input of the application (a key, a click, a wheel turn, an action).
using TContarAcaoRotina = void(const QEvent* AEvento);
// A new progress display owned by AOwner.
using TCriarProgressoRotina = std::unique_ptr<InProgressoSimples>(TComponent* AOwner);
// A new progress frame owned by AOwner (freed with it, or by whoever frees it first).
using TCriarFraProgressoRotina = InFraProgresso*(TComponent* AOwner);
// A report run from a module: the report name; show modal; has parameter values; hide the
// parameter screen; the values; a flag; the parameters to clear; a text (the flag and the text
// mean what the hook says).
using TExecutarRelatorioRotina = void(const QString& ARelatorio, bool AShowModal, bool ATemParametros,
                                      bool AOcultarParametros, const QVector<QString>& AValores, bool AFlag,
                                      const QVector<QString>& ALimpar, const QString& ATexto);

// ---- The hook table ----------------------------------------------------------------------------
inline constinit TGanchoMetodo<TEmTransacaoAtivaMetodo> GanchoEmTransacaoAtiva;
inline constinit TGanchoMetodo<TRegistrarUltimaMensagemMetodo> GanchoRegistrarUltimaMensagem;
inline constinit TGanchoMetodo<TAtualizarProgRadialMetodo> GanchoAtualizarProgRadial;
inline constinit TGanchoMetodo<TExecutarEventoDepoisConverterMetodo> GanchoExecutarEventoDepoisConverter;
inline constinit TGanchoMetodo<TNotificarEventoMetodo> GanchoNotificarEvento;
inline constinit TGanchoMetodo<TNotificarEventoDataSetMetodo> GanchoNotificarEventoDataSet;
inline constinit TGanchoMetodo<TPegarTextoMetodo> GanchoPegarInfoBaseLog;
inline constinit TGanchoMetodo<TNotificarPonteiroMetodo> GanchoNotificarAntesContarEstacoes;
inline constinit TGanchoMetodo<TNotificarPonteiroMetodo> GanchoNotificarInicioPegarUsuarios;
inline constinit TGanchoMetodo<TNotificarPonteiroMetodo> GanchoNotificarFimPegarUsuarios;
// Called by the routine runners after they update a process sequence (the runner).
inline constinit TGanchoMetodo<TNotificarObjetoMetodo> GanchoSequenciaProcessoAtualizada;
// Called by the query editor's parameter configuration (the clicked control).
inline constinit TGanchoMetodo<TNotificarObjetoMetodo> GanchoConfigurarParametro;
// Consulted by every modal dialog before it shows; filled for unattended runs.
inline constinit TGanchoMetodo<TRespostaDialogoModalMetodo> RespostaDialogoModal;

inline constinit TGanchoRotina<TPegarCenarioRotina> GanchoPegarCenario;
// The application's main form, owner of the data modules the ad-hoc query routines make; the
// UI's program start-up fills it. Empty (or answering nil): data access owns them itself.
inline constinit TGanchoRotina<TComponent*()> GanchoFormPrincipal;
inline constinit TGanchoRotina<TMostrarLogRotina> GanchoMostrarLog;
inline constinit TGanchoRotina<TExportarDataSetTextoRotina> GanchoExportarDataSetTexto;
inline constinit TGanchoRotina<TExportarDataSetDelimitadoRotina> GanchoExportarDataSetDelimitado;
// The first primary-key column of a table; the data unit fills it while it is started.
inline constinit TGanchoRotina<TPegarCampoChavePrimariaRotina> GanchoPegarCampoChavePrimaria;
// Read by the active-control hint of the base form, for controls other than data grids.
inline constinit TGanchoRotina<TPegarHintControleAtivoRotina> GanchoPegarHintControleAtivo;
// The confirmation question of the actions; the message dialogs fill it.
inline constinit TGanchoRotina<TPerguntarRotina> PerguntarProc;
// The same question without the active-transaction check (button 0 default and cancel); the
// message dialogs fill it.
inline constinit TGanchoRotina<TPerguntarSemTransacaoRotina> PerguntarSemTransacaoProc;
// Called by the table data module and the routine runners in cloud mode without interface.
inline constinit TGanchoRotina<TNotificarNuvemRotina> GanchoNotificarNuvem;
// The report of the exception being handled and the current call stack, as data access describes
// them (the message dialogs' save-log button writes them); empty texts while empty.
inline constinit TGanchoRotina<void(QString& AResultado)> GanchoDescreverUltimaExcecao;
inline constinit TGanchoRotina<void(QString& AResultado)> GanchoPegarStackList;
// The memory-report unit's counter of allocated bytes.
inline constinit TGanchoRotina<TPegarMemoriaAlocadaRotina> GanchoPegarMemoriaAlocada;
// Counts the input for the active form (the UI's base form fills it).
inline constinit TGanchoRotina<TContarAcaoRotina> GanchoContarAcaoFormAtivo;
// The UI's progress frame; empty in programs without one.
inline constinit TGanchoRotina<TCriarProgressoRotina> GanchoCriarProgresso;
// The program-wide progress frame (nullptr when there is none) and a new frame; the UI's
// progress frame unit fills both.
inline constinit TGanchoRotina<InFraProgresso*()> GanchoFraProgressoPadrao;
inline constinit TGanchoRotina<TCriarFraProgressoRotina> GanchoCriarFraProgresso;
// The component name of the application's active form; the UI's base form fills it.
inline constinit TGanchoRotina<QString()> GanchoNomeFormAtivo;
// The program-wide report hooks: reports of routine kind 4 go to the second.
inline constinit TGanchoRotina<TExecutarRelatorioRotina> GanchoExecutarRelatorio;
inline constinit TGanchoRotina<TExecutarRelatorioRotina> GanchoExecutarRelatorioFR;

// ---- Activity-event kinds (NotificarEvento's ATipo; the hook interprets them) -----------------
enum TTipoEvento : Byte {
    // Message and list dialogs, runs of routines, reports and sequences, fetching all rows.
    teDialogoOuExecucao = 0,
    // Record deletion in the table data module (before and after).
    teExclusaoRegistro = 7,
    // A form shown and a form destroyed.
    teFormulario = 8,
    // One client-dataset operation, the connection error handler, the data-model check.
    teClientDataSet = 9,
    // Execution of SQL commands (value: rows affected; time: the measured duration).
    teExecucaoSQL = 13,
    // The warning about a dialog inside a transaction, and the start of one other dialog.
    teDialogoEmTransacao = 14,
    // Start, commit and rollback of transactions.
    teTransacao = 15,
    // Execution of an action.
    teAcao = 16,
    // A parameterised-process step of the routine runners.
    tePassoProcesso = 22,
};

// ---- Calling routines --------------------------------------------------------------------------
// Whether a transaction is open; False while the hook is empty.
bool EmTransacaoAtiva();
// Calls the hook with the unit's auxiliary text and ATexto; then a non-empty ATexto becomes
// UltimaMensagem.
void RegistrarUltimaMensagem(const QString& ATexto);
// The last non-empty text given to RegistrarUltimaMensagem.
QString UltimaMensagem();
// Empties UltimaMensagem and the auxiliary text (the unit's finalisation).
void LimparUltimaMensagem();
// Calls the hook; an exception from it goes to the timing file "ProgRadial_erro" and no further.
void AtualizarProgRadial(TComponent* ASender);
// Calls the hook only when the running product is the suite's first; an exception from it goes
// to the timing file "Evento DepoisConverter" and no further.
void ExecutarEventoDepoisConverter(TObject* ASender);
// Calls the hook with all six arguments. A notification made on the same thread while the hook
// runs does not reach it; the hook stays filled, also when it raises (what it raises passes).
void NotificarEvento(TObject* ASender, bool AInicio, Integer AValor, const QString& ATexto, Byte ATipo,
                     Int64 ATempo);
// Calls its hook directly, without the re-entry guard.
void NotificarEventoDataSet(TnDMClientDataSet* ADataSet, bool AInicio, Integer AValor, const QString& ATexto,
                            Byte ATipo, Int64 ATempo);
// The text of the "Base de Log:" line; empty while the hook is empty.
QString PegarInfoBaseLog();
void NotificarAntesContarEstacoes();
void NotificarInicioPegarUsuarios();
void NotificarFimPegarUsuarios();
// The scenario text that "Copiar cenário" copies; empty while the hook is empty.
QString PegarCenario(TCustomForm* AForm);
void MostrarLog(TCustomForm* AForm);
void ExportarDataSetTexto(TDataSet* ADataSet, const QString& AArquivo, bool AOpcao);
void ExportarDataSetDelimitado(TDataSet* ADataSet, const QString& AArquivo);
// The table's first primary-key column; empty while the hook is empty.
QString PegarCampoChavePrimaria(const QString& ATabela);
void NotificarSequenciaProcessoAtualizada(TObject* AExecutor);
void ConfigurarParametro(TObject* AControle);
void NotificarNuvem(TObject* AModulo, TObject* AObjeto);
// A progress display owned by AOwner; nullptr while the hook is empty.
std::unique_ptr<InProgressoSimples> CriarProgresso(TComponent* AOwner);
// The program-wide progress frame and a new frame owned by AOwner; nullptr while empty.
InFraProgresso* FraProgressoPadrao();
InFraProgresso* CriarFraProgresso(TComponent* AOwner);
// The active form's component name; empty while the hook is empty or when it raises.
QString NomeFormAtivo();
// Run a report through the first or the second report hook; nothing while it is empty.
void ExecutarRelatorioHook(const QString& ARelatorio, bool AShowModal, bool ATemParametros,
                           bool AOcultarParametros, const QVector<QString>& AValores, bool AFlag,
                           const QVector<QString>& ALimpar, const QString& ATexto);
void ExecutarRelatorioFRHook(const QString& ARelatorio, bool AShowModal, bool ATemParametros,
                             bool AOcultarParametros, const QVector<QString>& AValores, bool AFlag,
                             const QVector<QString>& ALimpar, const QString& ATexto);

// ---- Rows counter ------------------------------------------------------------------------------
// The process-wide count of rows that executions affected or fetched: the query classes add to
// it, transactions and routine runs read it at their start and report the difference.
void SomarLinhasProcessadas(Int64 ALinhas);
Int64 LinhasProcessadas();

// Empties every hook of this table, UltimaMensagem and the rows counter (for tests; the
// command-line reader is reset by ReiniciarModos).
void ReiniciarGanchos();

}  // namespace nUtil
