#pragma once
// The keyword of today's date, and how a parameter's value is kept in an ini entry: every CR LF
// becomes "{#13#10}", then every apostrophe "{#39}"; reading finds both without regard to case.
#include <QString>

#include "platform/classes/StringList.h"
#include "viewer/npqWords.h"

namespace npqIniText {

// The keyword TODAY of the keyword list: a value that asks for today's date.
inline QString TodayKeyword() {
    static const QString Word = [] {
        TStrings* Keywords = npqWords::GetKeywords();
        return Keywords != nullptr && Keywords->Count() > 172 ? Keywords->Strings(172)
                                                              : QStringLiteral("TODAY");
    }();
    return Word;
}

inline QString Encode(QString Value) {
    return Value.replace(QLatin1String("\r\n"), QLatin1String("{#13#10}"))
        .replace(u'\'', QLatin1String("{#39}"));
}

inline QString Decode(QString Value) {
    return Value.replace(QLatin1String("{#13#10}"), QLatin1String("\r\n"), Qt::CaseInsensitive)
        .replace(QLatin1String("{#39}"), QLatin1String("'"), Qt::CaseInsensitive);
}

}  // namespace npqIniText
