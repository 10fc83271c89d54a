#pragma once
// TnTimerThread: a timer that keeps time on a thread of its own and runs its handler on the main
// thread, waiting until the handler has finished. Ticks come Interval ms apart, counted from the
// start of one handler run to the start of the next; a run longer than Interval is followed at
// once by the next.
//
//   FTimer = std::make_unique<TnTimerThread>();
//   FTimer->SetInterval(400);
//   FTimer->SetOnTimerEvent(MakeEvent(this, &TLookup::TimerBusca));
//   FTimer->SetEnabled(true);     // from any thread
//
// Destruction cancels a handler call that is queued but not started, so it may happen on the
// main thread at any moment without deadlock. Non-visual: Qt Core only.
#include <QThread>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/classes/Events.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"

// The time and the timed waits of the timer threads; tests install one of their own.
class TnRelogioTimerThread {
public:
    virtual ~TnRelogioTimerThread() = default;
    // Milliseconds from a fixed origin.
    virtual Int64 Agora() = 0;
    // With ALock held on ASinal's mutex: waits until APronto() holds or, when APrazo >= 0, until
    // Agora() reaches APrazo. True when APronto() holds. ASinal is notified whenever what
    // APronto reads changes.
    virtual bool Esperar(std::condition_variable& ASinal, std::unique_lock<std::mutex>& ALock, Int64 APrazo,
                         const std::function<bool()>& APronto) = 0;
};

class TnTimerThread : public QThread, public TObject {
public:
    // Disabled, no handler, Interval 1000; the thread starts at once.
    TnTimerThread();
    // Terminate, then waits for the thread.
    ~TnTimerThread() override;
    TnTimerThread(const TnTimerThread&) = delete;
    TnTimerThread& operator=(const TnTimerThread&) = delete;

    const char* ClassName() const override { return "TnTimerThread"; }

    // Marks the thread terminated, disables it and wakes it to stop.
    void Terminate();
    bool Terminated() const;

    // Any thread.
    bool Enabled() const;
    void SetEnabled(bool Value);
    // Milliseconds; a new value counts from the next cycle.
    Cardinal Interval() const;
    void SetInterval(Cardinal Value);
    // Runs on the main thread with the timer as Sender.
    TNotifyEvent OnTimerEvent() const;
    void SetOnTimerEvent(const TNotifyEvent& Value);

protected:
    void run() override;

private:
    struct TEstado;
    void Execute();
    // Runs the handler on the main thread and waits for it; false when the thread must stop.
    bool Sincronizar(const TNotifyEvent& AProc);

    const std::shared_ptr<TEstado> FEstado;
    const std::shared_ptr<TnRelogioTimerThread> FRelogio;
};

namespace nTimerThread_U {
// The clock of timer threads created from now on; nullptr restores the system's (the
// high-resolution counter and real waits).
void DefinirRelogio(std::shared_ptr<TnRelogioTimerThread> ARelogio);
std::shared_ptr<TnRelogioTimerThread> Relogio();
void ReiniciarRelogio();
}  // namespace nTimerThread_U
