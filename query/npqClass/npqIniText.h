#pragma once
// How a parameter's value is kept in an ini entry: every CR LF becomes "{#13#10}", then every
// apostrophe "{#39}"; reading finds both without regard to case.
#include <QString>

namespace npqIniText {

inline QString Encode(QString Value) {
    return Value.replace(QLatin1String("\r\n"), QLatin1String("{#13#10}"))
        .replace(u'\'', QLatin1String("{#39}"));
}

inline QString Decode(QString Value) {
    return Value.replace(QLatin1String("{#13#10}"), QLatin1String("\r\n"), Qt::CaseInsensitive)
        .replace(QLatin1String("{#39}"), QLatin1String("'"), Qt::CaseInsensitive);
}

}  // namespace npqIniText
