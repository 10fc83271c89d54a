/*
 * Routes calls from lower code to whatever higher units have placed in the hook table, and keeps
 * the small state that goes with it. Most routines simply forward to a hook, whose call operator
 * copes with being empty. Those that must do more around the call, such as catching exceptions,
 * blocking re-entry or exchanging a text, fetch the pointer with Atual() once and work with that.
 * The message texts are guarded by a mutex, the row count is atomic, and the re-entry flag belongs
 * to each thread.
 */
#include "core/nUtil/Ganchos.h"

#include <mutex>
#include <vector>

#include "core/nTipos.h"
#include "core/nUtil/Produto.h"
#include "core/nUtil/Tempo.h"

namespace nUtil {

namespace detail {
namespace {
// shared_ptr<const void> keeps the deleter of the original type, so delegates of different
// signatures fit in one list. Entries are never removed: each filling of a method hook adds one
// for good, even if the hook is emptied later.
struct TValoresRetidos {
    std::mutex Trava;
    std::vector<std::shared_ptr<const void>> Valores;
};
// Never destroyed: hooks may be called until the very end of the process.
TValoresRetidos& ValoresRetidos() {
    static TValoresRetidos* const Retidos = new TValoresRetidos;
    return *Retidos;
}
}  // namespace

// TGanchoMetodo::Definir calls this before it publishes the raw pointer, so a reader never gets an
// address whose owner is not yet held. If storing the value fails with an exception, the hook
// keeps its previous value.
void ReterValorGancho(std::shared_ptr<const void> Valor) {
    TValoresRetidos& Retidos = ValoresRetidos();
    const std::lock_guard Guarda(Retidos.Trava);
    Retidos.Valores.push_back(std::move(Valor));
}
}  // namespace detail

namespace {

// Trava guards both texts. Ultima is what UltimaMensagem returns; Auxiliar is handed to the hook
// and stored again as the hook leaves it.
struct TMensagens {
    std::mutex Trava;
    QString Ultima;
    QString Auxiliar;
};
// Built on first use, so a message can be recorded even while other static objects are still being
// initialised.
TMensagens& Mensagens() {
    static TMensagens Estado;
    return Estado;
}

// Relaxed order is enough because no other data is published through this number; only the
// additions themselves must not get lost.
std::atomic<Int64> ContadorLinhas{0};

// Set while this thread runs the activity-event hook.
thread_local bool NotificandoEvento = false;

// May only be called from inside a catch block, because the bare throw ends the program when no
// exception is being handled. Exception is tried first so that its own Message() is used.
QString TextoDaExcecao() {
    try {
        throw;
    } catch (const Exception& E) {
        return E.Message();
    } catch (const std::exception& E) {
        return QString::fromUtf8(E.what());
    } catch (...) {
        return QStringLiteral("Exceção desconhecida");
    }
}

}  // namespace

bool EmTransacaoAtiva() {
    return GanchoEmTransacaoAtiva();
}

// This call writes both texts after the hook returns, so a hook that raises leaves them as they
// were, and the exception reaches the caller.
void RegistrarUltimaMensagem(const QString& ATexto) {
    TMensagens& Estado = Mensagens();
    if (const TRegistrarUltimaMensagemMetodo* Gancho = GanchoRegistrarUltimaMensagem.Atual()) {
        // The hook works on a copy, so it runs without the lock and may call back in here.
        QString Auxiliar;
        {
            const std::lock_guard Guarda(Estado.Trava);
            Auxiliar = Estado.Auxiliar;
        }
        (*Gancho)(Auxiliar, ATexto);
        // This lock ends with the if block, before the next one is taken. The mutex is not
        // recursive, so holding it across both would block the thread on itself.
        const std::lock_guard Guarda(Estado.Trava);
        Estado.Auxiliar = Auxiliar;
    }
    // An empty text still reaches the hook but does not erase the last message: after "Erro" and
    // then "", UltimaMensagem gives "Erro".
    if (!ATexto.isEmpty()) {
        const std::lock_guard Guarda(Estado.Trava);
        Estado.Ultima = ATexto;
    }
}

QString UltimaMensagem() {
    TMensagens& Estado = Mensagens();
    // The returned copy is made while the lock is held, so another thread cannot change the text
    // halfway through.
    const std::lock_guard Guarda(Estado.Trava);
    return Estado.Ultima;
}

void LimparUltimaMensagem() {
    TMensagens& Estado = Mensagens();
    const std::lock_guard Guarda(Estado.Trava);
    Estado.Ultima.clear();
    Estado.Auxiliar.clear();
}

void AtualizarProgRadial(TComponent* ASender) {
    // The pointer is read once, then tested and used. If another thread empties the hook in
    // between, the call still runs on the retained delegate.
    const TAtualizarProgRadialMetodo* Gancho = GanchoAtualizarProgRadial.Atual();
    if (Gancho == nullptr)
        return;
    try {
        (*Gancho)(ASender);
    } catch (...) {
        LogarArquivoThread(TextoDaExcecao(), -1, QStringLiteral("ProgRadial_erro"));
    }
}

void ExecutarEventoDepoisConverter(TObject* ASender) {
    const TExecutarEventoDepoisConverterMetodo* Gancho = GanchoExecutarEventoDepoisConverter.Atual();
    // The product is only asked for when the hook is filled, as the first test ends the condition.
    if (Gancho == nullptr || PegarProduto() != TnProduto(0))
        return;
    try {
        (*Gancho)(ASender);
    } catch (...) {
        LogarArquivoThread(TextoDaExcecao(), -1, QStringLiteral("Evento DepoisConverter"));
    }
}

void NotificarEvento(TObject* ASender, bool AInicio, Integer AValor, const QString& ATexto, Byte ATipo,
                     Int64 ATempo) {
    const TNotificarEventoMetodo* Gancho = GanchoNotificarEvento.Atual();
    // A nested call leaves here, before the guard exists, so its return does not clear the flag of
    // the outer call. The flag is per thread, so other threads still notify meanwhile.
    if (Gancho == nullptr || NotificandoEvento)
        return;
    // The destructor resets the flag on every way out, including an exception from the hook;
    // otherwise this thread would stay silent from then on.
    struct TGuarda {
        TGuarda() noexcept { NotificandoEvento = true; }
        ~TGuarda() { NotificandoEvento = false; }
    } Guarda;
    (*Gancho)(ASender, AInicio, AValor, ATexto, ATipo, ATempo);
}

// NotificandoEvento is neither read nor set on this path, so a data-set notification made from
// within the NotificarEvento hook is still delivered.
void NotificarEventoDataSet(TnDMClientDataSet* ADataSet, bool AInicio, Integer AValor, const QString& ATexto,
                            Byte ATipo, Int64 ATempo) {
    GanchoNotificarEventoDataSet(ADataSet, AInicio, AValor, ATexto, ATipo, ATempo);
}

// The hook answers through the reference, so the text stays empty when there is no hook or the
// hook does not write to it.
QString PegarInfoBaseLog() {
    QString Resultado;
    GanchoPegarInfoBaseLog(Resultado);
    return Resultado;
}

void NotificarAntesContarEstacoes() {
    GanchoNotificarAntesContarEstacoes(nullptr);
}

void NotificarInicioPegarUsuarios() {
    GanchoNotificarInicioPegarUsuarios(nullptr);
}

void NotificarFimPegarUsuarios() {
    GanchoNotificarFimPegarUsuarios(nullptr);
}

QString PegarCenario(TCustomForm* AForm) {
    QString Resultado;
    GanchoPegarCenario(Resultado, AForm);
    return Resultado;
}

void MostrarLog(TCustomForm* AForm) {
    GanchoMostrarLog(AForm);
}

void ExportarDataSetTexto(TDataSet* ADataSet, const QString& AArquivo, bool AOpcao) {
    GanchoExportarDataSetTexto(ADataSet, AArquivo, AOpcao);
}

void ExportarDataSetDelimitado(TDataSet* ADataSet, const QString& AArquivo) {
    GanchoExportarDataSetDelimitado(ADataSet, AArquivo);
}

QString PegarCampoChavePrimaria(const QString& ATabela) {
    return GanchoPegarCampoChavePrimaria(ATabela);
}

void NotificarSequenciaProcessoAtualizada(TObject* AExecutor) {
    GanchoSequenciaProcessoAtualizada(AExecutor);
}

void ConfigurarParametro(TObject* AControle) {
    GanchoConfigurarParametro(AControle);
}

void NotificarNuvem(TObject* AModulo, TObject* AObjeto) {
    GanchoNotificarNuvem(AModulo, AObjeto);
}

void SomarLinhasProcessadas(Int64 ALinhas) {
    ContadorLinhas.fetch_add(ALinhas, std::memory_order_relaxed);
}

// The total has no start of its own, so callers compare two readings: 120 before and 150 after
// means 30 rows. Rows added by other threads in that time are included.
Int64 LinhasProcessadas() {
    return ContadorLinhas.load(std::memory_order_relaxed);
}

// The caller receives ownership through the unique_ptr; discarding the result destroys the display
// at once.
std::unique_ptr<InProgressoSimples> CriarProgresso(TComponent* AOwner) {
    return GanchoCriarProgresso(AOwner);
}

InFraProgresso* FraProgressoPadrao() {
    return GanchoFraProgressoPadrao();
}

InFraProgresso* CriarFraProgresso(TComponent* AOwner) {
    return GanchoCriarFraProgresso(AOwner);
}

// Any exception becomes an empty name and is not logged, so the caller cannot tell a failure from
// an empty hook.
QString NomeFormAtivo() {
    try {
        return GanchoNomeFormAtivo();
    } catch (...) {
        return QString();
    }
}

// The arguments are forwarded unchanged, and an exception raised by the hook passes on to the
// caller.
void ExecutarRelatorioHook(const QString& ARelatorio, bool AShowModal, bool ATemParametros,
                           bool AOcultarParametros, const QVector<QString>& AValores, bool AFlag,
                           const QVector<QString>& ALimpar, const QString& ATexto) {
    GanchoExecutarRelatorio(ARelatorio, AShowModal, ATemParametros, AOcultarParametros, AValores, AFlag,
                            ALimpar, ATexto);
}

void ExecutarRelatorioFRHook(const QString& ARelatorio, bool AShowModal, bool ATemParametros,
                             bool AOcultarParametros, const QVector<QString>& AValores, bool AFlag,
                             const QVector<QString>& ALimpar, const QString& ATexto) {
    GanchoExecutarRelatorioFR(ARelatorio, AShowModal, ATemParametros, AOcultarParametros, AValores, AFlag,
                              ALimpar, ATexto);
}

// The hooks are listed by hand, so one added to the table must be added here as well or it
// survives the reset. They are emptied one after the other, not as a single step, and a hook call
// already running is not interrupted.
void ReiniciarGanchos() {
    GanchoCriarProgresso.Limpar();
    GanchoFraProgressoPadrao.Limpar();
    GanchoCriarFraProgresso.Limpar();
    GanchoNomeFormAtivo.Limpar();
    GanchoExecutarRelatorio.Limpar();
    GanchoExecutarRelatorioFR.Limpar();
    GanchoContarAcaoFormAtivo.Limpar();
    GanchoEmTransacaoAtiva.Limpar();
    GanchoDescreverUltimaExcecao.Limpar();
    GanchoPegarStackList.Limpar();
    GanchoRegistrarUltimaMensagem.Limpar();
    GanchoAtualizarProgRadial.Limpar();
    GanchoExecutarEventoDepoisConverter.Limpar();
    GanchoNotificarEvento.Limpar();
    GanchoNotificarEventoDataSet.Limpar();
    GanchoPegarInfoBaseLog.Limpar();
    GanchoNotificarAntesContarEstacoes.Limpar();
    GanchoNotificarInicioPegarUsuarios.Limpar();
    GanchoNotificarFimPegarUsuarios.Limpar();
    GanchoSequenciaProcessoAtualizada.Limpar();
    GanchoConfigurarParametro.Limpar();
    RespostaDialogoModal.Limpar();
    GanchoPegarCenario.Limpar();
    GanchoFormPrincipal.Limpar();
    GanchoMostrarLog.Limpar();
    GanchoExportarDataSetTexto.Limpar();
    GanchoExportarDataSetDelimitado.Limpar();
    GanchoPegarCampoChavePrimaria.Limpar();
    GanchoPegarHintControleAtivo.Limpar();
    PerguntarProc.Limpar();
    PerguntarSemTransacaoProc.Limpar();
    GanchoNotificarNuvem.Limpar();
    GanchoPegarMemoriaAlocada.Limpar();
    LimparUltimaMensagem();
    // A run that read the counter before this point gets a negative difference afterwards: a start
    // of 120 and an end of 0 give -120.
    ContadorLinhas.store(0, std::memory_order_relaxed);
}

}  // namespace nUtil
