#pragma once
// Format settings of the run-time library: separators, date and time patterns, currency layout
// and month and day names. The defaults are those of Brazilian Windows and are never read from
// the machine's locale, so output is the same on every machine.
#include <QChar>
#include <QString>
#include <array>

#include "platform/rtl/Types.h"

namespace rtl {
// Layouts of FloatToStrF and CurrToStrF.
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
}  // namespace rtl

struct TFormatSettings {
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = u'.';
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QChar ListSeparator = u';';
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QString CurrencyString = QStringLiteral("R$");
    // Platform codes: 2 = "R$ 1,00"; 9 = "-R$ 1,00".
    Byte CurrencyFormat = 2;
    Byte NegCurrFormat = 9;
    Byte CurrencyDecimals = 2;
    // Index 0 is January; day names start on Sunday.
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames;
    std::array<QString, 7> LongDayNames;
    Word TwoDigitYearCenturyWindow = 50;

    TFormatSettings();
};

namespace rtl {
// The process-wide settings every routine without an explicit settings argument reads.
TFormatSettings& FormatSettings();
// A fresh copy of the Brazilian defaults.
TFormatSettings BrazilianFormatSettings();
// Puts the process-wide settings back to the Brazilian defaults.
void ResetFormatSettings();
}  // namespace rtl
