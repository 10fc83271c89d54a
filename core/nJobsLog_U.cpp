/*
 * Keeps one in-memory text log for the whole process, with a single mutex around each access to
 * the shared text.
 */
#include "core/nJobsLog_U.h"

#include <mutex>

#include "platform/rtl/DateTime.h"

namespace {
std::mutex LogLock;
QString& Texto() {
    static QString Valor;
    return Valor;
}
}  // namespace

void TnJobsLog::Add(const QString& AStr) {
    // The line is stamped before the lock is taken, so lines from concurrent threads may land
    // slightly out of time order.
    const QString Linha = rtl::DateTimeToStr(rtl::Now()) + QStringLiteral(": ") + AStr;
    std::lock_guard Guard(LogLock);
    QString& Log = Texto();
    if (!Log.isEmpty())
        Log += QStringLiteral("\r\n");
    Log += Linha;
}

QString TnJobsLog::GetLog() {
    std::lock_guard Guard(LogLock);
    return Texto();
}

void TnJobsLog::Limpar() {
    std::lock_guard Guard(LogLock);
    Texto().clear();
}

bool TnJobsLog::TemLog() {
    std::lock_guard Guard(LogLock);
    return !Texto().isEmpty();
}
