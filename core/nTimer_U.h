#pragma once
// TnTimer: the framework's timer component. It has the platform timer's interface (Enabled,
// Interval, OnTimer) over a Qt timer of its own (a QObject's timer; no window), stays stopped in a run
// without interface unless PodeDesabilitar is false, and can be traced per timer into the named log
// "logartimer":
//
//   auto* Timer = new TnTimer(this);
//   Timer->SetName(QStringLiteral("TimerSaver"));
//   Timer->SetInterval(250);
//   Timer->SetOnTimer(MakeEvent(this, &TfrmX::TimerSaverTimer));   // starts it
//
// The list file "logartimer" in the program folder tunes the tracing per timer name: a line with
// the name alone silences it, "name=2" adds call stacks, "name=3" keeps the timer disabled.
// Timers belong to the thread that created them (the main thread).
#include <QString>
#include <exception>
#include <functional>
#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

class QObject;
class TnLogar;

// The system refused a timer.
TARNEX_DECLARE_EXCEPTION(EOutOfResources, Exception)

class TnTimer : public TComponent {
    TARNEX_CLASS(TnTimer, TComponent)
public:
    // Stopped, Enabled true, Interval 1000, PodeDesabilitar true, logging mode undecided.
    explicit TnTimer(TComponent* AOwner = nullptr);
    ~TnTimer() override;

    bool Enabled() const { return FEnabled; }
    // Decides the logging mode on the first write, logs the change, forces false in mode 3.
    void SetEnabled(bool Value);
    Cardinal Interval() const { return FInterval; }
    // 0 stops the timer.
    void SetInterval(Cardinal Value);
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(const TNotifyEvent& Value);
    // Without interface and true: the timer is left alone (never started or stopped).
    bool PodeDesabilitar() const { return FPodeDesabilitar; }
    void SetPodeDesabilitar(bool Value) { FPodeDesabilitar = Value; }

    // Logging mode: 255 undecided, 0 none, 1 log, 2 log with call stack, 3 log and keep disabled.
    Byte Logar() const { return FLogar; }
    // The timer is running.
    bool Ativo() const;

protected:
    // Runs OnTimer, timed and logged.
    virtual void Timer();

private:
    class TJanela;
    void UpdateTimer();
    void Disparar();

    Cardinal FInterval = 1000;
    // Receives the timer events, like the hidden window of the platform's timers.
    std::unique_ptr<TJanela> FJanela;
    TNotifyEvent FOnTimer;
    bool FEnabled = true;
    bool FPodeDesabilitar = true;
    Byte FLogar = 255;
};

namespace nTimer_U {
// The "logartimer" log, created on first use; every TnTimer's destruction frees it.
std::shared_ptr<TnLogar> LogTimer();
// Logging mode of a timer name: 0 while the log is off; 2 for an empty name; 0 for a name listed
// alone on a line; the integer of its "name=n" line; else 1. The list is read once per process
// (complete lines of its first MiB).
Byte ModoLogTimer(const QString& ANome);

// A handler of the timers' exceptions that replaces the application's for them (tests); without
// one they go to rtl::HandleApplicationException, which the visual application fills with its
// HandleException.
using TTratadorExcecao = std::function<void(std::exception& E, TObject* Sender)>;
void DefinirTratadorExcecao(TTratadorExcecao ATratador);
// Hands the exception being handled to the handler; only inside a catch block. Never raises.
void TratarExcecaoAtual(TObject* Sender);

// Frees the log, forgets the list and the handler (for tests).
void ReiniciarTimer();
}  // namespace nTimer_U
