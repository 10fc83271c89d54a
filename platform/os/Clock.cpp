#include "platform/os/Clock.h"

#include <mutex>

namespace rtl {
namespace {
std::mutex ClockMutex;
TClockSource& Source() {
    static TClockSource source;
    return source;
}
}

QDateTime CurrentDateTime() {
    std::lock_guard lock(ClockMutex);
    if (Source()) {
        return Source()();
    }
    return QDateTime::currentDateTime();
}

void SetClock(TClockSource NewSource) {
    std::lock_guard lock(ClockMutex);
    Source() = std::move(NewSource);
}
}
