#pragma once
// The platform's timer component over QTimer. It runs while Enabled, Interval > 0 and OnTimer is
// assigned; changing any of them restarts the count. An exception raised by OnTimer goes to
// Application().HandleException, never into the event loop.
#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/rtl/Types.h"

class QTimer;

class TTimer : public TComponent {
    TARNEX_CLASS(TTimer, TComponent)
public:
    explicit TTimer(TComponent* AOwner = nullptr);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    // Milliseconds between OnTimer calls; 0 stops the timer.
    Cardinal Interval() const { return FInterval; }
    void SetInterval(Cardinal Value);
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(const TNotifyEvent& Value);

    // The Qt timer is running.
    bool Active() const;

protected:
    // Calls OnTimer.
    virtual void Timer();

private:
    void UpdateTimer();

    bool FEnabled = true;
    Cardinal FInterval = 1000;
    TNotifyEvent FOnTimer;
    std::unique_ptr<QTimer> FTimer;
};
