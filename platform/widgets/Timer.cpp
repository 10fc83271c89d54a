#include "platform/widgets/Timer.h"

#include <QTimer>
#include <limits>

#include "platform/widgets/Application.h"

TARNEX_IMPLEMENT_CLASS(TTimer) {
    P.Boolean("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true);
    P.Integer("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000);
    P.Event("OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer);
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FTimer(std::make_unique<QTimer>()) {
    QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(), rtl::EventSlot(this, [this] { Timer(); }));
}

TTimer::~TTimer() {
    FTimer->stop();
}

void TTimer::SetEnabled(bool Value) {
    if (Value != FEnabled) {
        FEnabled = Value;
        UpdateTimer();
    }
}

void TTimer::SetInterval(Cardinal Value) {
    if (Value != FInterval) {
        FInterval = Value;
        UpdateTimer();
    }
}

void TTimer::SetOnTimer(const TNotifyEvent& Value) {
    FOnTimer = Value;
    UpdateTimer();
}

bool TTimer::Active() const {
    return FTimer->isActive();
}

void TTimer::Timer() {
    FOnTimer(this);
}

void TTimer::UpdateTimer() {
    FTimer->stop();
    if (FInterval != 0 && FEnabled && FOnTimer) {
        const Cardinal Limit = std::numeric_limits<int>::max();
        FTimer->start(static_cast<int>(FInterval < Limit ? FInterval : Limit));
    }
}

namespace {
// The classes of this unit that component streams may name.
[[maybe_unused]] const bool TimerClassesRegistered = (rtl::RegisterClasses({TTimer::StaticClass()}), true);
}  // namespace
