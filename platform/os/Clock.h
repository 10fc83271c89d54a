#pragma once
// The wall clock of the process, one place, replaceable in tests. Now, Date and Time and
// everything that stamps a date read it through CurrentDateTime.
#include <QDateTime>
#include <functional>

namespace rtl {
using TClockSource = std::function<QDateTime()>;

// Local date and time with milliseconds.
QDateTime CurrentDateTime();
// Installs a clock; an empty function restores the system clock.
void SetClock(TClockSource Source);
}
