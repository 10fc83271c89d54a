// TThread: Execute on a thread of its own, Synchronize onto the main thread (served by WaitFor,
// CheckSynchronize and the event loop), exceptions kept or raised again, termination, self-freeing.
#include <gtest/gtest.h>
#include <pthread.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "platform/classes/Thread.h"
#include "platform/rtl/Exceptions.h"

namespace {

// A thread whose Execute is the given body.
class TCorpo : public TThread {
public:
    // Created suspended by default, so a test can set OnTerminate, Destruida or FreeOnTerminate
    // before the body can run. The base is built before FCorpo, so the body is not there yet while
    // the TThread constructor runs.
    explicit TCorpo(std::function<void(TCorpo&)> ACorpo, bool Suspensa = true)
        : TThread(Suspensa), FCorpo(std::move(ACorpo)) {}
    // The wait has to happen here and not in a base destructor: Execute uses FCorpo, which is
    // destroyed as soon as this body ends. The flag is stored after the wait.
    ~TCorpo() override {
        TerminateAndWait();
        if (Destruida != nullptr)
            Destruida->store(true);
    }
    using TThread::SetReturnValue;
    using TThread::Synchronize;
    using TThread::Terminated;
    // Optional and not owned, so the flag must outlive the object. It is atomic because the test
    // polls it while another thread may be deleting the object.
    std::atomic<bool>* Destruida = nullptr;

protected:
    void Execute() override { FCorpo(*this); }

private:
    std::function<void(TCorpo&)> FCorpo;
};

// Serves requests and events until Pronto holds or a generous limit passes.
bool ServirAte(const std::function<bool()>& Pronto) {
    // The limit turns a lost request into a failed test instead of a hang. Pronto is tested before
    // the limit, so work served in the last round still counts.
    QDeadlineTimer Limite(10000);
    while (!Pronto()) {
        if (Limite.hasExpired())
            return false;
        rtl::CheckSynchronize(5);
        QCoreApplication::processEvents();
    }
    return true;
}

// Restores the wake-up hook.
struct TGuardaWake {
    // Read at construction, so the guard must be declared before the test installs its own hook.
    // Restoring in the destructor also covers an ASSERT that leaves the test early.
    TNotifyEvent Anterior = rtl::WakeMainThread();
    ~TGuardaWake() { rtl::SetWakeMainThread(Anterior); }
};

}  // namespace

TEST(Thread, WaitForServesSynchronizeOnTheMainThreadAndReturnsTheExitCode) {
    const std::thread::id Principal = std::this_thread::get_id();
    // Needs no lock: the pushes run on the main thread while the worker is blocked in Synchronize,
    // and the test reads the vector only after WaitFor.
    std::vector<std::thread::id> Onde;
    std::atomic<pthread_t> Propria{};
    std::thread::id Terminou;
    TCorpo T([&](TCorpo& Self) {
        Propria = pthread_self();
        for (int I = 0; I < 3; ++I)
            Self.Synchronize([&] { Onde.push_back(std::this_thread::get_id()); });
        Self.SetReturnValue(7);
    });
    T.OnTerminate = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &T);
        Terminou = std::this_thread::get_id();
    };
    // Taken before Start and compared later with pthread_self() from inside Execute, which shows
    // that starting does not replace the underlying thread.
    const pthread_t Antes = T.Handle();
    EXPECT_FALSE(T.Started());
    T.Start();
    // The main thread is blocked here while the body makes three Synchronize calls, so WaitFor
    // must serve them itself or both threads would wait for each other. It serves OnTerminate too,
    // as Terminou shows.
    EXPECT_EQ(T.WaitFor(), 7);
    EXPECT_TRUE(T.Finished());
    EXPECT_EQ(Onde, std::vector<std::thread::id>(3, Principal));
    EXPECT_EQ(Terminou, Principal);
    EXPECT_TRUE(pthread_equal(Propria.load(), Antes)) << "the handle is the thread's from construction";
    EXPECT_FALSE(T.FatalException());
}

TEST(Thread, TheEventLoopServesRequestsAndSynchronizeOnTheMainThreadRunsAtOnce) {
    const TGuardaWake Guarda;
    QCoreApplication::processEvents();  // wake-ups left by earlier tests
    std::atomic<int> Acordou{0};
    std::atomic<TObject*> Remetente{nullptr};
    // Replaces the hook with one that only counts and notes the sender. The event loop must still
    // run the request, so being served does not depend on what the hook does.
    rtl::SetWakeMainThread([&](TObject* Sender) {
        Remetente = Sender;
        ++Acordou;
    });
    std::atomic<bool> Feito{false};
    TCorpo T([&](TCorpo& Self) { Self.Synchronize([&] { Feito = true; }); });
    T.Start();
    // Only the posted wake-up runs the request here: no WaitFor, no CheckSynchronize.
    QDeadlineTimer Limite(10000);
    while (!Feito && !Limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(Feito);
    // One request gives one wake-up. The count is still 1 after WaitFor and the direct call below,
    // so neither of them wakes the main thread again.
    EXPECT_EQ(Acordou.load(), 1);
    EXPECT_EQ(Remetente.load(), &T);
    T.WaitFor();

    bool Direto = false;
    // The form without a thread object. Direto is checked on the next line with nothing served in
    // between, so the call must have run before Synchronize returned.
    TThread::Synchronize(nullptr, [&] { Direto = true; });
    EXPECT_TRUE(Direto);
    EXPECT_EQ(Acordou.load(), 1) << "a call on the main thread queues nothing";
    EXPECT_FALSE(rtl::CheckSynchronize());
}

TEST(Thread, ExceptionsAreRaisedAgainInTheCallerOrKeptAsFatal) {
    QString Capturada;
    // Two paths in one body: the error raised on the main thread comes back out of Synchronize and
    // is caught here by its own class, while the second one leaves Execute and ends up in
    // FatalException.
    TCorpo T([&](TCorpo& Self) {
        try {
            Self.Synchronize([] { throw EConvertError(QStringLiteral("no principal")); });
        } catch (const EConvertError& E) {
            Capturada = E.Message();
        }
        throw EInvalidOperation(QStringLiteral("escapou"));
    });
    T.Start();
    T.WaitFor();
    EXPECT_EQ(Capturada, QStringLiteral("no principal"));
    // An ASSERT because rethrowing a null exception_ptr is undefined, so the test must stop here
    // if nothing was kept.
    ASSERT_TRUE(T.FatalException());
    try {
        std::rethrow_exception(T.FatalException());
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("escapou"));
    } catch (...) {
        ADD_FAILURE() << "FatalException lost the class";
    }
}

TEST(Thread, TerminateEndsTheLoopAndBeforeStartSkipsExecute) {
    std::atomic<int> Voltas{0};
    TCorpo Laco([&](TCorpo& Self) {
        while (!Self.Terminated()) {
            ++Voltas;
            std::this_thread::yield();
        }
    });
    Laco.Start();
    // Waits for at least one turn, so that Terminate meets a loop already running and not a thread
    // that would skip Execute.
    ASSERT_TRUE(ServirAte([&] { return Voltas > 0; }));
    Laco.Terminate();
    Laco.WaitFor();
    EXPECT_TRUE(Laco.Finished());

    bool Executou = false;
    bool Terminou = false;
    TCorpo Cedo([&](TCorpo&) { Executou = true; });
    Cedo.OnTerminate = [&](TObject*) { Terminou = true; };
    // Terminate before Start does not cancel the thread: it still starts, ends and calls
    // OnTerminate, and only Execute is left out.
    Cedo.Terminate();
    Cedo.Start();
    Cedo.WaitFor();
    EXPECT_FALSE(Executou);
    EXPECT_TRUE(Terminou);
}

TEST(Thread, FreeOnTerminateDeletesTheObjectOnItsThread) {
    std::atomic<bool> Destruida{false};
    bool Terminou = false;
    // The empty Synchronize holds the worker until the main thread serves it, so the object is
    // still alive when WaitFor is called below.
    auto* T = new TCorpo([](TCorpo& Self) { Self.Synchronize([] {}); });
    T->Destruida = &Destruida;
    T->SetFreeOnTerminate(true);
    T->OnTerminate = [&](TObject*) { Terminou = true; };
    T->Start();
    // WaitFor refuses a thread that frees itself. T must not be touched after this, because
    // ServirAte serves the pending request and the object may then delete itself at any moment.
    EXPECT_THROW(T->WaitFor(), EThread);
    EXPECT_TRUE(ServirAte([&] { return Destruida.load(); }));
    EXPECT_TRUE(Terminou);
}

TEST(Thread, DeletingAThreadTerminatesItAndWaitsEvenWhileItSynchronizes) {
    std::atomic<int> Pedidos{0};
    std::atomic<bool> Saiu{false};
    auto* T = new TCorpo([&](TCorpo& Self) {
        // Asks without pause, so the delete below is likely to find a request pending. If the
        // destructor only joined, it would wait for a worker that is itself waiting for the main
        // thread.
        while (!Self.Terminated())
            Self.Synchronize([&] { ++Pedidos; });
        Saiu = true;
    });
    T->Start();
    ASSERT_TRUE(ServirAte([&] { return Pedidos > 2; }));
    // The thread is asking again while the main thread deletes it.
    delete T;
    // Saiu is set after the loop, so true here means that delete returned only once the body had
    // run to its end.
    EXPECT_TRUE(Saiu);

    bool Executou = false;
    delete new TCorpo([&](TCorpo&) { Executou = true; });
    EXPECT_FALSE(Executou) << "a thread never started ends without Execute";
}

TEST(Thread, CreateThreadStartsOneCreatedNotSuspended) {
    std::atomic<bool> Executou{false};
    // The last argument is Suspensa, so the thread is already started on return. The caller still
    // owns the object and deletes it after WaitFor.
    TCorpo* T = rtl::CreateThread<TCorpo>([&](TCorpo&) { Executou = true; }, false);
    EXPECT_TRUE(T->Started());
    T->WaitFor();
    EXPECT_TRUE(Executou);
    delete T;
}

TEST(Thread, MisuseRaisesEThread) {
    TCorpo Parada([](TCorpo&) {});
    EXPECT_THROW(Parada.WaitFor(), EThread) << "WaitFor before Start would never return";

    bool PropriaEspera = false;
    bool VerificarFora = false;
    // Both calls would be wrong on the worker: waiting for itself could never end, and requests
    // must be served by the main thread. The flags are plain bools because they are read only
    // after WaitFor.
    TCorpo T([&](TCorpo& Self) {
        try {
            Self.WaitFor();
        } catch (const EThread&) {
            PropriaEspera = true;
        }
        try {
            rtl::CheckSynchronize();
        } catch (const EThread&) {
            VerificarFora = true;
        }
    });
    T.Start();
    // The second Start raises whether or not the body has already finished, and it leaves the
    // first run intact: WaitFor and the flags below still work.
    EXPECT_THROW(T.Start(), EThread);
    T.WaitFor();
    EXPECT_TRUE(PropriaEspera);
    EXPECT_TRUE(VerificarFora);
}
