/*
 * Tests a timer thread against a fake clock, so intervals of seconds pass without real waiting.
 * The thread blocks in the clock's Esperar, and its handler calls are delivered on the main
 * thread, which must serve the event loop for them to run. The handler object records the fake
 * time and pushes the clock on, which simulates slow handlers. The clock is installed before the
 * timer is created, and the fixture puts the real one back afterwards.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/nTimerThread_U.h"
#include "core/nTimer_U.h"
#include "platform/rtl/Exceptions.h"

namespace {

// A clock that moves only when told. Automatic, every timed wait that is not cut short jumps the
// time to its deadline at once; manual, the test moves the time with Avancar.
class TRelogioFalso : public TnRelogioTimerThread {
public:
    explicit TRelogioFalso(bool AAutomatico) : FAutomatico(AAutomatico) {}

    Int64 Agora() override { return FAgora.load(); }
    // Needs no lock, since the time is atomic and a manual wait polls it.
    void Avancar(Int64 Ms) { FAgora += Ms; }

    // Entered with ALock held. APrazo is an absolute fake time, and a negative one means no
    // deadline. Returns whether the condition holds, so false means the deadline came first.
    bool Esperar(std::condition_variable& ASinal, std::unique_lock<std::mutex>& ALock, Int64 APrazo,
                 const std::function<bool()>& APronto) override {
        ++FEsperas;
        if (APrazo >= 0)
            ++FEsperasComPrazo;
        // A wait without a deadline goes to the polling loop below even in automatic mode, as
        // there is no time to jump to.
        if (APrazo >= 0 && FAutomatico) {
            // Lets the other threads take the lock between the jumps.
            if (ASinal.wait_for(ALock, std::chrono::microseconds(200), APronto))
                return true;
            // Moves the time forward only. A failed exchange reloads Atual, so if a handler has
            // meanwhile pushed the clock past the deadline, the loop ends and the later time
            // stands.
            Int64 Atual = FAgora.load();
            while (Atual < APrazo && !FAgora.compare_exchange_weak(Atual, APrazo)) {
            }
            return APronto();
        }
        // Stored before the waiting flag, so a test that sees Esperando reads the deadline of this
        // wait and not of the one before.
        FPrazo = APrazo;
        FEsperando = true;
        bool Pronto = false;
        // Polls, so that Avancar needs no notification.
        while (!(Pronto = APronto()) && !(APrazo >= 0 && Agora() >= APrazo))
            ASinal.wait_for(ALock, std::chrono::milliseconds(1));
        FEsperando = false;
        return Pronto;
    }

    // In a manual wait now, and its deadline (-1: none).
    bool Esperando() const { return FEsperando.load(); }
    Int64 Prazo() const { return FPrazo.load(); }
    int Esperas() const { return FEsperas.load(); }
    int EsperasComPrazo() const { return FEsperasComPrazo.load(); }

private:
    const bool FAutomatico;
    std::atomic<Int64> FAgora{0};
    std::atomic<bool> FEsperando{false};
    // Neither "no deadline" (-1) nor a possible time, so a test cannot mistake it for a real wait.
    std::atomic<Int64> FPrazo{-2};
    std::atomic<int> FEsperas{0};
    std::atomic<int> FEsperasComPrazo{0};
};

// Serves the event loop until Pronto holds or a generous real-time limit passes.
bool ServirAte(const std::function<bool()>& Pronto, int LimiteMs = 10000) {
    // For conditions that depend on a handler call, which needs the main thread to process events.
    // The limit is real time, so a broken timer fails the test and does not hang it.
    QDeadlineTimer Limite(LimiteMs);
    while (!Pronto()) {
        if (Limite.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
// Waits without serving the event loop.
bool AguardarAte(const std::function<bool()>& Pronto, int LimiteMs = 10000) {
    // For conditions the timer thread reaches alone. Handler calls queued meanwhile stay queued,
    // which the destruction test relies on.
    QDeadlineTimer Limite(LimiteMs);
    while (!Pronto()) {
        if (Limite.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Records the fake time at the start of each call; each call "takes" Duracao fake ms.
class TManipulador : public TObject {
public:
    const char* ClassName() const override { return "TManipulador"; }
    void Tick(TObject* Sender) {
        Remetente = Sender;
        // Accumulates over the calls: one call on another thread leaves it false for good.
        NaThreadPrincipal =
            NaThreadPrincipal && QThread::currentThread() == QCoreApplication::instance()->thread();
        // Taken before the clock moves, so it is the start of the call and not its end.
        Inicios.push_back(Relogio->Agora());
        Relogio->Avancar(Duracao);
        // Disabling inside the call of number Parar gives an exact number of calls; the default of
        // -1 never matches.
        if (static_cast<int>(Inicios.size()) == Parar && Timer != nullptr)
            Timer->SetEnabled(false);
    }
    void Falhar(TObject* Sender) {
        // Recorded before raising, so the test can count the failed call.
        Tick(Sender);
        throw EInvalidOperation(QStringLiteral("falhou na thread"));
    }
    TRelogioFalso* Relogio = nullptr;
    TnTimerThread* Timer = nullptr;
    Int64 Duracao = 0;
    int Parar = -1;
    std::vector<Int64> Inicios;
    TObject* Remetente = nullptr;
    bool NaThreadPrincipal = true;
};

// Collects the debug output.
QStringList* Capturadas = nullptr;
// Guards the pointer as well as the list, because messages may arrive from the timer thread.
std::mutex CapturadasLock;
void Capturar(QtMsgType, const QMessageLogContext&, const QString& Msg) {
    std::lock_guard Guard(CapturadasLock);
    if (Capturadas != nullptr)
        Capturadas->append(Msg);
}

class nTimerThread_UTest : public ::testing::Test {
protected:
    void TearDown() override {
        nTimerThread_U::ReiniciarRelogio();
        nTimer_U::ReiniciarTimer();
    }
    std::shared_ptr<TRelogioFalso> Instalar(bool AAutomatico) {
        auto Relogio = std::make_shared<TRelogioFalso>(AAutomatico);
        nTimerThread_U::DefinirRelogio(Relogio);
        // Borrowed pointer; the installed clock and the shared pointer returned to the test keep
        // the object alive.
        Manipulador.Relogio = Relogio.get();
        return Relogio;
    }
    TManipulador Manipulador;
};

TEST_F(nTimerThread_UTest, ANewTimerIsDisabledWithInterval1000AndNoHandler) {
    Instalar(false);
    TnTimerThread Timer;
    EXPECT_FALSE(Timer.Enabled());
    EXPECT_EQ(Timer.Interval(), 1000u);
    EXPECT_FALSE(Timer.OnTimerEvent().Assigned());
    EXPECT_FALSE(Timer.Terminated());
    EXPECT_EQ(Timer.objectName(), QStringLiteral("TnTimerThread"));
    // The thread runs from construction, even while the timer is disabled.
    EXPECT_TRUE(AguardarAte([&] { return Timer.isRunning(); }));
    Timer.SetEnabled(true);
    EXPECT_TRUE(Timer.Enabled());
    Timer.SetEnabled(false);
    EXPECT_FALSE(Timer.Enabled());
}

TEST_F(nTimerThread_UTest, HandlerStartsFollowTheIntervalOrTheHandlersDuration) {
    struct Case {
        Cardinal intervalo;
        Int64 duracao;
        std::vector<Int64> inicios;
    };
    // The next start is the later of the previous start plus the interval and the end of the
    // handler. With 2000 and 2500, the call begun at 2000 ends at 4500, past 4000, so the next
    // begins at 4500.
    const Case cases[] = {
        {2000, 300, {2000, 4000, 6000, 8000}},   // shorter than the interval: every 2000 ms
        {2000, 2500, {2000, 4500, 7000, 9500}},  // longer: the next one at once
        {2000, 2000, {2000, 4000, 6000, 8000}},
        {50, 0, {50, 100, 150, 200}},
    };
    for (const Case& c : cases) {
        TManipulador Local;
        // A new clock for each case, so the times start from 0 again.
        auto Relogio = std::make_shared<TRelogioFalso>(true);
        nTimerThread_U::DefinirRelogio(Relogio);
        Local.Relogio = Relogio.get();
        Local.Duracao = c.duracao;
        Local.Parar = 4;
        // Declared after the handler object and the clock, so it is destroyed, and its thread
        // ended, before they are.
        TnTimerThread Timer;
        Local.Timer = &Timer;
        Timer.SetInterval(c.intervalo);
        Timer.SetOnTimerEvent(MakeEvent(&Local, &TManipulador::Tick));
        Timer.SetEnabled(true);
        ASSERT_TRUE(ServirAte([&] { return Local.Inicios.size() >= 4; })) << c.duracao;
        EXPECT_EQ(Local.Inicios, c.inicios) << c.duracao;
        EXPECT_EQ(Local.Remetente, &Timer);
        EXPECT_TRUE(Local.NaThreadPrincipal);
    }
}

TEST_F(nTimerThread_UTest, DisablingDuringTheWaitSuppressesThatTick) {
    auto Relogio = Instalar(false);
    TnTimerThread Timer;
    Timer.SetInterval(2000);
    Timer.SetOnTimerEvent(MakeEvent(&Manipulador, &TManipulador::Tick));
    Timer.SetEnabled(true);
    ASSERT_TRUE(AguardarAte([&] { return Relogio->Esperando() && Relogio->Prazo() == 2000; }));
    Timer.SetEnabled(false);
    // Counted before the time moves, so the condition below can only be met by a new wait and not
    // by the one in progress.
    const int Antes = Relogio->Esperas();
    Relogio->Avancar(2000);
    // Back to waiting for the enabled state, with no deadline.
    ASSERT_TRUE(ServirAte(
        [&] { return Relogio->Esperas() > Antes && Relogio->Esperando() && Relogio->Prazo() == -1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Manipulador.Inicios.empty());

    // Disabling and enabling again during the wait neither suppresses nor delays the tick.
    Timer.SetEnabled(true);
    ASSERT_TRUE(AguardarAte([&] { return Relogio->Esperando() && Relogio->Prazo() == 4000; }));
    // The clock goes to 3000, half way to the deadline. Restarting the interval at the toggle
    // would give 5000; the tick is expected at 4000.
    Relogio->Avancar(1000);
    Timer.SetEnabled(false);
    Timer.SetEnabled(true);
    Relogio->Avancar(1000);
    ASSERT_TRUE(ServirAte([&] { return Manipulador.Inicios.size() == 1; }));
    EXPECT_EQ(Manipulador.Inicios.front(), 4000);
}

TEST_F(nTimerThread_UTest, WithoutAHandlerItWaitsEachIntervalAndCallsNothing) {
    auto Relogio = Instalar(true);
    TnTimerThread Timer;
    Timer.SetInterval(10);
    Timer.SetEnabled(true);
    // The time moves only by whole intervals waited.
    ASSERT_TRUE(ServirAte([&] { return Relogio->Agora() >= 30; }));
    Timer.SetEnabled(false);
    // At least three, not exactly: the thread may complete further intervals before it is
    // disabled.
    EXPECT_GE(Relogio->EsperasComPrazo(), 3);
    EXPECT_EQ(Relogio->Agora() % 10, 0);
    // A handler assigned later is called from the next cycle on.
    Manipulador.Parar = 1;
    Manipulador.Timer = &Timer;
    Timer.SetOnTimerEvent(MakeEvent(&Manipulador, &TManipulador::Tick));
    Timer.SetEnabled(true);
    ASSERT_TRUE(ServirAte([&] { return Manipulador.Inicios.size() == 1; }));
}

TEST_F(nTimerThread_UTest, ANeverEnabledTimerIsDestroyedWithoutACall) {
    Instalar(true);
    QStringList Mensagens;
    {
        std::lock_guard Guard(CapturadasLock);
        Capturadas = &Mensagens;
    }
    const QtMessageHandler Anterior = qInstallMessageHandler(Capturar);
    {
        TnTimerThread Timer;
        Timer.SetInterval(1);
        Timer.SetOnTimerEvent(MakeEvent(&Manipulador, &TManipulador::Tick));
        // Makes sure the thread is up, so the destructor has a running thread to end.
        AguardarAte([&] { return Timer.isRunning(); });
    }
    // The handler goes back before the list is detached, so later messages take the usual route.
    qInstallMessageHandler(Anterior);
    {
        std::lock_guard Guard(CapturadasLock);
        Capturadas = nullptr;
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(Manipulador.Inicios.empty());
    EXPECT_EQ(Mensagens, QStringList({QStringLiteral("TnTimerThread.Destroy :: MainThreadID (Waitfor)"),
                                      QStringLiteral("TnTimerThread.Destroy")}));
}

TEST_F(nTimerThread_UTest, DestroyingWhileAHandlerCallIsQueuedReturnsAndCancelsIt) {
    auto Relogio = Instalar(true);
    // On the heap so that the test chooses the moment of destruction.
    auto Timer = std::make_unique<TnTimerThread>();
    Timer->SetInterval(10);
    Timer->SetOnTimerEvent(MakeEvent(&Manipulador, &TManipulador::Tick));
    Timer->SetEnabled(true);
    // The thread has waited its interval and now waits for the main thread, which serves nothing.
    ASSERT_TRUE(AguardarAte([&] { return Relogio->EsperasComPrazo() >= 1 && Relogio->Esperando(); }));
    // Must return although the main thread is serving no events; a destructor that waited for the
    // queued call would block here.
    Timer.reset();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Manipulador.Inicios.empty());
}

TEST_F(nTimerThread_UTest, AHandlerThatRaisesGoesToTheApplicationHandlerAndEndsTheThread) {
    Instalar(true);
    QString Mensagem;
    TObject* Remetente = nullptr;
    // The sender handed over is the timer, not the object whose method raised. The exception
    // arrives as std::exception, so its message is reached by a cast.
    nTimer_U::DefinirTratadorExcecao([&](std::exception& E, TObject* Sender) {
        Remetente = Sender;
        if (auto* P = dynamic_cast<Exception*>(&E))
            Mensagem = P->Message();
    });
    TnTimerThread Timer;
    Timer.SetInterval(10);
    Timer.SetOnTimerEvent(MakeEvent(&Manipulador, &TManipulador::Falhar));
    Timer.SetEnabled(true);
    ASSERT_TRUE(ServirAte([&] { return Timer.isFinished(); }));
    // Exactly one call: the thread ended, so the still elapsing intervals bring no second.
    EXPECT_EQ(Manipulador.Inicios.size(), 1u);
    EXPECT_EQ(Mensagem, QStringLiteral("falhou na thread"));
    EXPECT_EQ(Remetente, &Timer);
}

TEST_F(nTimerThread_UTest, TerminateStopsTheThreadAndDisablesIt) {
    // With a manual clock that nobody moves, the thread can end only because Terminate wakes its
    // wait, not because an interval ran out.
    Instalar(false);
    TnTimerThread Timer;
    Timer.SetEnabled(true);
    Timer.Terminate();
    EXPECT_TRUE(Timer.Terminated());
    EXPECT_FALSE(Timer.Enabled());
    EXPECT_TRUE(Timer.wait(QDeadlineTimer(10000)));
}

}  // namespace
