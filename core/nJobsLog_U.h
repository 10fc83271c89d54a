#pragma once
// TnJobsLog: the progress lines of background jobs, kept in memory for a screen or a report to
// show later. One process-wide text; lines "<date time>: <text>" separated by CR LF, without a
// final line break. Any thread may add: each Add lands whole.
//
//   TnJobsLog::Add(QStringLiteral("Processando lote 3"));
//   if (TnJobsLog::TemLog()) Memo->SetText(TnJobsLog::GetLog());
#include <QString>

#include "platform/classes/Object.h"

class TnJobsLog : public TObject {
public:
    const char* ClassName() const override { return "TnJobsLog"; }

    // Appends the current date and time (the platform's standard text, no time at midnight),
    // ": " and AStr, after a CR LF when the log is not empty.
    static void Add(const QString& AStr);
    static QString GetLog();
    static void Limpar();
    static bool TemLog();
};
