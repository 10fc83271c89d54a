#pragma once
// TThread: the platform's thread class. A descendant overrides Execute, which runs on a thread
// of its own; Synchronize hands a call to the main thread and waits for it:
//
//   class TContagem : public TThread {
//   public:
//       TContagem() : TThread(true) {}
//   protected:
//       void Execute() override {
//           while (!Terminated())
//               Synchronize([this] { Form->Avancar(); });   // runs on the main thread
//       }
//   };
//   auto* T = new TContagem;   // created suspended
//   T->Start();
//   ...
//   T->Terminate();
//   T->WaitFor();              // on the main thread, serves T's Synchronize calls meanwhile
//   delete T;
//
// The operating system's thread exists from construction (waiting, when created suspended, until
// Start), so Handle() is valid at once. A C++ base constructor cannot start it: the descendant is
// not built yet. A thread created with CreateSuspended false starts when AfterConstruction runs,
// which rtl::CreateThread calls.
//
// The main thread serves Synchronize requests in CheckSynchronize: its Qt event loop runs it
// (each request posts a wake-up to the application object), and so do WaitFor and the
// destructor while they wait on the main thread. An exception escaping Execute is kept in
// FatalException; one raised by a synchronised call is raised again in the thread that asked.
// Deleting a thread that runs terminates it and waits. By the time ~TThread runs the descendant's
// part is gone, so a descendant calls TerminateAndWait in its own destructor.
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "platform/classes/Events.h"
#include "platform/classes/Object.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

// Misuse of a thread: starting it twice, waiting for itself, serving requests off the main thread.
TARNEX_DECLARE_EXCEPTION(EThread, Exception)

TARNEX_ENUM(TThreadPriority, tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical)

using TThreadMethod = std::function<void()>;

class TThread : public TObject {
public:
    explicit TThread(bool CreateSuspended);
    // A thread that runs: Terminate, then WaitFor; one never started: its thread ends without
    // Execute. On the thread itself (FreeOnTerminate) it only lets the thread go.
    ~TThread() override;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    const char* ClassName() const override { return "TThread"; }

    // Starts a thread created not suspended (once; later calls do nothing).
    virtual void AfterConstruction();
    // Runs Execute (unless terminated already). EThread when started before.
    void Start();
    // Asks Execute to end: Terminated becomes true, then TerminatedSet runs.
    void Terminate();
    // Waits for the end and returns ReturnValue. On the main thread it serves Synchronize
    // requests meanwhile. EThread on the thread itself, before Start, or with FreeOnTerminate.
    Integer WaitFor();

    bool Started() const { return FStarted; }
    // Execute has returned (or was skipped) and OnTerminate has run.
    bool Finished() const;
    // The operating system's thread (pthread_t on Linux); valid until the object goes.
    std::thread::native_handle_type Handle() const;

    // Kept only: without privileges a Linux thread has a single priority level.
    TThreadPriority Priority() const { return FPriority; }
    void SetPriority(TThreadPriority Value) { FPriority = Value; }
    // The object deletes itself on its thread once finished. Set it before Start.
    bool FreeOnTerminate() const { return FFreeOnTerminate; }
    void SetFreeOnTerminate(bool Value) { FFreeOnTerminate = Value; }
    // The exception that escaped Execute; empty when none.
    std::exception_ptr FatalException() const { return FFatalException; }

    // Runs on the main thread, with the thread as Sender, after Execute.
    TNotifyEvent OnTerminate;

    // Runs Method on the main thread and waits for it; on the main thread it runs at once. An
    // exception raised by Method is raised again here. AThread may be nullptr.
    static void Synchronize(TThread* AThread, const TThreadMethod& Method);

protected:
    // The thread's work. An exception escaping it ends the thread and is kept in FatalException.
    virtual void Execute() = 0;
    // After Execute, on the thread: OnTerminate through Synchronize, when assigned.
    virtual void DoTerminate();
    // Right after Terminate sets Terminated, on the caller's thread (to wake a waiting Execute).
    virtual void TerminatedSet() {}
    bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }
    // For descendants' destructors: a thread that was started is terminated and waited for (on
    // the main thread serving Synchronize requests meanwhile). Nothing on the thread itself.
    void TerminateAndWait();
    void Synchronize(const TThreadMethod& Method) { Synchronize(this, Method); }
    // WaitFor's result; 0 unless Execute sets it.
    Integer ReturnValue() const { return FReturnValue; }
    void SetReturnValue(Integer Value) { FReturnValue = Value; }

private:
    struct TState;
    void Run();

    std::unique_ptr<TState> FState;
    std::atomic<bool> FTerminated{false};
    bool FCreateSuspended;
    bool FStarted = false;
    bool FFreeOnTerminate = false;
    TThreadPriority FPriority = tpNormal;
    Integer FReturnValue = 0;
    std::exception_ptr FFatalException;
};

namespace rtl {
// Serves the Synchronize requests waiting, waiting up to Timeout ms for one when none is there;
// true when it ran any. Only on the main thread (EThread elsewhere).
bool CheckSynchronize(Integer Timeout = 0);
// Called, on the asking thread, whenever a Synchronize request is queued (Sender: the thread,
// or nullptr); the main thread's event loop is woken anyway. Empty by default.
TNotifyEvent WakeMainThread();
void SetWakeMainThread(const TNotifyEvent& Value);

// A thread of class T built with Args, then AfterConstruction (so one created not suspended
// starts).
template <class T, class... A>
T* CreateThread(A&&... Args) {
    T* Thread = new T(std::forward<A>(Args)...);
    Thread->AfterConstruction();
    return Thread;
}
}  // namespace rtl
