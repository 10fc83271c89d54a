#include "platform/rtl/FormatSettings.h"

TFormatSettings::TFormatSettings()
    : ShortMonthNames{QStringLiteral("jan"), QStringLiteral("fev"), QStringLiteral("mar"),
                      QStringLiteral("abr"), QStringLiteral("mai"), QStringLiteral("jun"),
                      QStringLiteral("jul"), QStringLiteral("ago"), QStringLiteral("set"),
                      QStringLiteral("out"), QStringLiteral("nov"), QStringLiteral("dez")},
      LongMonthNames{QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),
                     QStringLiteral("abril"),   QStringLiteral("maio"),      QStringLiteral("junho"),
                     QStringLiteral("julho"),   QStringLiteral("agosto"),    QStringLiteral("setembro"),
                     QStringLiteral("outubro"), QStringLiteral("novembro"),  QStringLiteral("dezembro")},
      ShortDayNames{QStringLiteral("dom"), QStringLiteral("seg"), QStringLiteral("ter"),
                    QStringLiteral("qua"), QStringLiteral("qui"), QStringLiteral("sex"),
                    QStringLiteral("sáb")},
      LongDayNames{QStringLiteral("domingo"),      QStringLiteral("segunda-feira"),
                   QStringLiteral("terça-feira"),  QStringLiteral("quarta-feira"),
                   QStringLiteral("quinta-feira"), QStringLiteral("sexta-feira"),
                   QStringLiteral("sábado")} {}

namespace rtl {
TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

TFormatSettings BrazilianFormatSettings() {
    return TFormatSettings();
}

void ResetFormatSettings() {
    FormatSettings() = TFormatSettings();
}
}  // namespace rtl
