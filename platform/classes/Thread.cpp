#include "platform/classes/Thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

// A call waiting for the main thread; it lives on the asking thread's stack until Done.
struct TSyncRequest {
    const TThreadMethod* Method;
    std::exception_ptr Error;
    bool Done = false;
};

// One lock and one signal for the requests and the threads' starts and ends: a main thread
// waiting for a thread wakes for either.
std::mutex SyncLock;
std::condition_variable SyncSignal;
std::deque<TSyncRequest*> SyncQueue;

std::mutex WakeLock;
TNotifyEvent WakeHook;

// Static initialisation runs on the program's main thread.
const std::thread::id StartThread = std::this_thread::get_id();

bool IsMainThread() {
    if (const QCoreApplication* App = QCoreApplication::instance())
        return QThread::currentThread() == App->thread();
    return std::this_thread::get_id() == StartThread;
}

// Runs the requests queued so far (later ones wait for the next call, so a thread that asks
// again at once cannot keep the main thread here).
bool ServeRequests() {
    std::deque<TSyncRequest*> Lote;
    {
        const std::lock_guard Lock(SyncLock);
        Lote.swap(SyncQueue);
    }
    for (TSyncRequest* Request : Lote) {
        try {
            (*Request->Method)();
        } catch (...) {
            Request->Error = std::current_exception();
        }
        const std::lock_guard Lock(SyncLock);
        Request->Done = true;
        SyncSignal.notify_all();
    }
    return !Lote.empty();
}

void WakeMain(TThread* Sender) {
    TNotifyEvent Hook;
    {
        const std::lock_guard Lock(WakeLock);
        Hook = WakeHook;
    }
    try {
        Hook(Sender);
    } catch (...) {
        // The request is queued already; a failing hook must not leave it behind.
    }
    if (QCoreApplication* App = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            App, [] { ServeRequests(); }, Qt::QueuedConnection);
}

}  // namespace

struct TThread::TState {
    std::thread Os;
    bool Gate = false;       // Start, or the destructor of a thread never started
    bool Cancelled = false;  // the gate opened for the destructor: no Execute
    bool Finished = false;

    // Until Finished; on the main thread the requests are served meanwhile.
    void WaitFinished() {
        const bool Main = IsMainThread();
        std::unique_lock Lock(SyncLock);
        for (;;) {
            SyncSignal.wait(Lock, [&] { return Finished || (Main && !SyncQueue.empty()); });
            if (Finished)
                return;
            Lock.unlock();
            ServeRequests();
            Lock.lock();
        }
    }
};

TThread::TThread(bool CreateSuspended)
    : FState(std::make_unique<TState>()), FCreateSuspended(CreateSuspended) {
    try {
        FState->Os = std::thread([this] { Run(); });
    } catch (const std::system_error& E) {
        throw EThread(QStringLiteral("Erro ao criar a thread: ") + QString::fromLocal8Bit(E.what()));
    }
}

TThread::~TThread() {
    if (std::this_thread::get_id() == FState->Os.get_id()) {
        // FreeOnTerminate: Run deletes the object and returns.
        FState->Os.detach();
        return;
    }
    {
        const std::lock_guard Lock(SyncLock);
        if (!FState->Gate) {
            FState->Gate = true;
            FState->Cancelled = true;
            SyncSignal.notify_all();
        }
    }
    TerminateAndWait();
    FState->Os.join();
}

void TThread::TerminateAndWait() {
    if (!FStarted || std::this_thread::get_id() == FState->Os.get_id())
        return;
    Terminate();
    FState->WaitFinished();
}

void TThread::AfterConstruction() {
    if (!FCreateSuspended && !FStarted)
        Start();
}

void TThread::Start() {
    if (FStarted)
        throw EThread(QStringLiteral("Não é possível iniciar uma thread já iniciada"));
    FStarted = true;
    const std::lock_guard Lock(SyncLock);
    FState->Gate = true;
    SyncSignal.notify_all();
}

void TThread::Terminate() {
    FTerminated.store(true, std::memory_order_release);
    TerminatedSet();
}

Integer TThread::WaitFor() {
    if (std::this_thread::get_id() == FState->Os.get_id())
        throw EThread(QStringLiteral("Uma thread não pode esperar por si mesma"));
    if (!FStarted)
        throw EThread(QStringLiteral("Não é possível esperar por uma thread não iniciada"));
    if (FFreeOnTerminate)
        throw EThread(QStringLiteral("Não é possível esperar por uma thread com FreeOnTerminate"));
    FState->WaitFinished();
    return FReturnValue;
}

bool TThread::Finished() const {
    const std::lock_guard Lock(SyncLock);
    return FState->Finished;
}

std::thread::native_handle_type TThread::Handle() const {
    return FState->Os.native_handle();
}

void TThread::DoTerminate() {
    if (OnTerminate)
        Synchronize([this] { OnTerminate(this); });
}

void TThread::Synchronize(TThread* AThread, const TThreadMethod& Method) {
    if (!Method)
        return;
    if (IsMainThread()) {
        Method();
        return;
    }
    TSyncRequest Request{&Method, {}, false};
    {
        const std::lock_guard Lock(SyncLock);
        SyncQueue.push_back(&Request);
        SyncSignal.notify_all();
    }
    WakeMain(AThread);
    {
        std::unique_lock Lock(SyncLock);
        SyncSignal.wait(Lock, [&] { return Request.Done; });
    }
    if (Request.Error)
        std::rethrow_exception(Request.Error);
}

void TThread::Run() {
    {
        std::unique_lock Lock(SyncLock);
        SyncSignal.wait(Lock, [this] { return FState->Gate; });
        if (FState->Cancelled)
            return;
    }
    if (!Terminated()) {
        try {
            Execute();
        } catch (...) {
            FFatalException = std::current_exception();
        }
    }
    try {
        DoTerminate();
    } catch (...) {
        if (!FFatalException)
            FFatalException = std::current_exception();
    }
    const bool Free = FFreeOnTerminate;
    {
        const std::lock_guard Lock(SyncLock);
        FState->Finished = true;
        SyncSignal.notify_all();
    }
    // From here on the object belongs to whoever waited for it, unless it frees itself.
    if (Free)
        delete this;
}

namespace rtl {

bool CheckSynchronize(Integer Timeout) {
    if (!IsMainThread())
        throw EThread(QStringLiteral("CheckSynchronize só pode ser chamado na thread principal"));
    if (Timeout > 0) {
        std::unique_lock Lock(SyncLock);
        SyncSignal.wait_for(Lock, std::chrono::milliseconds(Timeout), [] { return !SyncQueue.empty(); });
    }
    return ServeRequests();
}

TNotifyEvent WakeMainThread() {
    const std::lock_guard Lock(WakeLock);
    return WakeHook;
}

void SetWakeMainThread(const TNotifyEvent& Value) {
    const std::lock_guard Lock(WakeLock);
    WakeHook = Value;
}

}  // namespace rtl
