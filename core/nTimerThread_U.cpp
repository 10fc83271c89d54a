/*
 * Runs a worker thread that calls a handler on the application's thread at a set interval. The
 * constructor starts the thread at once, but its loop sleeps until the timer is enabled, waits out
 * the interval, then queues the handler and blocks until it has finished or the timer is
 * cancelled. Worker, setters and queued calls share one state block under a single mutex and
 * condition variable. Time comes from a replaceable clock, which each timer takes when it is
 * constructed.
 */
#include "core/nTimerThread_U.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <algorithm>
#include <chrono>

#include "core/nTimer_U.h"
#include "platform/os/Process.h"

namespace {

class TRelogioSistema : public TnRelogioTimerThread {
public:
    Int64 Agora() override {
        Int64 Contador = 0;
        Int64 Frequencia = 1;
        rtl::QueryPerformanceCounter(Contador);
        rtl::QueryPerformanceFrequency(Frequencia);
        return static_cast<Int64>(static_cast<long double>(Contador) * 1000 / Frequencia);
    }
    // A negative deadline waits without limit. Otherwise the result tells whether the condition
    // held, so false means the deadline passed first.
    bool Esperar(std::condition_variable& ASinal, std::unique_lock<std::mutex>& ALock, Int64 APrazo,
                 const std::function<bool()>& APronto) override {
        if (APrazo < 0) {
            ASinal.wait(ALock, APronto);
            return true;
        }
        // The deadline is in milliseconds of Agora(), so only the time left is carried over to the
        // steady clock; a deadline already past gives a zero wait.
        const auto Fim = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(std::max<Int64>(0, APrazo - Agora()));
        return ASinal.wait_until(ALock, Fim, APronto);
    }
};

std::mutex RelogioLock;
std::shared_ptr<TnRelogioTimerThread> RelogioInstalado;

}  // namespace

// State shared with the handler calls queued to the main thread, which may outlive the timer.
struct TnTimerThread::TEstado {
    std::mutex Lock;
    std::condition_variable Sinal;
    bool Habilitado = false;  // the enabled event
    // Nothing here clears it once set, so enabling the timer after Terminate does not revive the
    // loop.
    bool Cancelado = false;   // the cancel event
    bool Terminado = false;
    Cardinal Intervalo = 1000;
    TNotifyEvent Proc;
    // The queued handler call being waited for (0: none).
    UInt64 Pendente = 0;
    // Numbers the calls from 1, which keeps 0 free to mean that none is pending.
    UInt64 Sequencia = 0;
    bool Falhou = false;
};

TnTimerThread::TnTimerThread() : FEstado(std::make_shared<TEstado>()), FRelogio(nTimerThread_U::Relogio()) {
    setObjectName(QString::fromLatin1(ClassName()));
    start();
}

TnTimerThread::~TnTimerThread() {
    // Must come before wait(): a disabled timer sleeps without limit and would never end by
    // itself.
    Terminate();
    const QCoreApplication* App = QCoreApplication::instance();
    if (App != nullptr && QThread::currentThread() == App->thread())
        qDebug().noquote() << QStringLiteral("TnTimerThread.Destroy :: MainThreadID (Waitfor)");
    // The thread only waits on our events, and a queued handler call is cancelled: this returns.
    wait();
    qDebug().noquote() << QStringLiteral("TnTimerThread.Destroy");
}

void TnTimerThread::Terminate() {
    {
        std::lock_guard Guard(FEstado->Lock);
        FEstado->Terminado = true;
        FEstado->Habilitado = false;
        FEstado->Cancelado = true;
    }
    FEstado->Sinal.notify_all();
}

bool TnTimerThread::Terminated() const {
    std::lock_guard Guard(FEstado->Lock);
    return FEstado->Terminado;
}

bool TnTimerThread::Enabled() const {
    std::lock_guard Guard(FEstado->Lock);
    return FEstado->Habilitado;
}

void TnTimerThread::SetEnabled(bool Value) {
    {
        std::lock_guard Guard(FEstado->Lock);
        FEstado->Habilitado = Value;
    }
    FEstado->Sinal.notify_all();
}

Cardinal TnTimerThread::Interval() const {
    std::lock_guard Guard(FEstado->Lock);
    return FEstado->Intervalo;
}

// Wakes nobody: a wait already under way keeps its deadline, and the new interval counts from the
// next round.
void TnTimerThread::SetInterval(Cardinal Value) {
    std::lock_guard Guard(FEstado->Lock);
    FEstado->Intervalo = Value;
}

TNotifyEvent TnTimerThread::OnTimerEvent() const {
    std::lock_guard Guard(FEstado->Lock);
    return FEstado->Proc;
}

void TnTimerThread::SetOnTimerEvent(const TNotifyEvent& Value) {
    std::lock_guard Guard(FEstado->Lock);
    FEstado->Proc = Value;
}

void TnTimerThread::run() {
    Execute();
}

void TnTimerThread::Execute() {
    TEstado& E = *FEstado;
    Int64 UltimaExecucao = 0;
    std::unique_lock Lock(E.Lock);
    while (!E.Terminado) {
        FRelogio->Esperar(E.Sinal, Lock, -1, [&E] { return E.Habilitado || E.Cancelado; });
        if (E.Cancelado)
            break;
        const TNotifyEvent Proc = E.Proc;
        // The last call's duration is taken off the interval to keep the period steady: with 1000
        // ms, a 300 ms call leaves a wait of 700, and a 1200 ms call leaves 0.
        const Int64 Espera = std::max<Int64>(0, Int64(E.Intervalo) - UltimaExecucao);
        const Int64 Prazo = FRelogio->Agora() + Espera;
        // Only cancelling cuts this wait short. Disabling lets it run out, and the check below
        // then skips the call.
        if (FRelogio->Esperar(E.Sinal, Lock, Prazo, [&E] { return E.Cancelado; }))
            break;
        if (!E.Habilitado || !Proc.Assigned())
            continue;
        const Int64 Inicio = FRelogio->Agora();
        if (!E.Terminado) {
            // Sincronizar takes the same non-recursive mutex, and the handler may use the timer's
            // own properties, so the lock can't be held here.
            Lock.unlock();
            const bool Continuar = Sincronizar(Proc);
            Lock.lock();
            if (!Continuar)
                break;
        }
        // Includes the time the call spent queued for the application's thread, not just the
        // handler's own.
        UltimaExecucao = FRelogio->Agora() - Inicio;
    }
}

// Returns false when the loop must end. Without an application object it returns true and the
// handler is not called.
bool TnTimerThread::Sincronizar(const TNotifyEvent& AProc) {
    QCoreApplication* App = QCoreApplication::instance();
    if (App == nullptr)
        return true;
    const std::shared_ptr<TEstado> Estado = FEstado;
    UInt64 Chamada = 0;
    {
        std::lock_guard Guard(Estado->Lock);
        if (Estado->Cancelado)
            return false;
        Chamada = ++Estado->Sequencia;
        Estado->Pendente = Chamada;
    }
    TnTimerThread* Self = this;
    QMetaObject::invokeMethod(
        App,
        [Estado, Chamada, AProc, Self] {
            {
                std::lock_guard Guard(Estado->Lock);
                // Destroyed (or terminated) meanwhile: the timer may be gone.
                if (Estado->Cancelado || Estado->Pendente != Chamada)
                    return;
            }
            bool Falhou = false;
            try {
                // Runs without the lock, so the handler can read or set the timer's properties.
                AProc(Self);
            } catch (...) {
                Falhou = true;
                nTimer_U::TratarExcecaoAtual(Self);
            }
            {
                std::lock_guard Guard(Estado->Lock);
                if (Estado->Pendente == Chamada)
                    Estado->Pendente = 0;
                Estado->Falhou = Estado->Falhou || Falhou;
            }
            Estado->Sinal.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock Lock(Estado->Lock);
    // Also wakes on cancel, so a destructor blocking the application's thread does not deadlock
    // with a call still in the queue.
    FRelogio->Esperar(Estado->Sinal, Lock, -1,
                      [&Estado, Chamada] { return Estado->Pendente != Chamada || Estado->Cancelado; });
    // Withdraws a cancelled call.
    if (Estado->Pendente == Chamada)
        Estado->Pendente = 0;
    // A handler that raised ends the thread, as an exception escaping the thread's loop does.
    return !Estado->Cancelado && !Estado->Falhou;
}

namespace nTimerThread_U {

void DefinirRelogio(std::shared_ptr<TnRelogioTimerThread> ARelogio) {
    std::lock_guard Guard(RelogioLock);
    RelogioInstalado = std::move(ARelogio);
}

std::shared_ptr<TnRelogioTimerThread> Relogio() {
    std::lock_guard Guard(RelogioLock);
    // Creates the system clock on first use, and again after ReiniciarRelogio has emptied the
    // slot.
    if (!RelogioInstalado)
        RelogioInstalado = std::make_shared<TRelogioSistema>();
    return RelogioInstalado;
}

void ReiniciarRelogio() {
    DefinirRelogio(nullptr);
}

}  // namespace nTimerThread_U
