/*
 * Gives each of the six Nullable value types its text form and reads it back. Nullable<T> does the
 * common work first: ToString calls ToText only for a present value, and Parse hands over trimmed,
 * non-empty text, so the code here tests for neither.
 */
#include "core/nNullable.h"

#include <limits>

#include "core/nUtil/Numeros.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace nNullable {
namespace {
// A day count outside the calendar reads as the number it is.
bool ForaDoCalendario(TDateTime Value) {
    // Written as a negated range test so that a NaN, which fails both comparisons, also counts as
    // outside the calendar.
    return !(Value.Value >= rtl::MinDateTime && Value.Value <= rtl::MaxDateTime);
}
}  // namespace

void RaiseSemValor() {
    throw EInvalidOperation(QStringLiteral("Nullable sem valor"));
}

QString TTraits<TDate>::ToText(TDate Value) {
    return ForaDoCalendario(Value) ? rtl::FloatToStr(Value) : rtl::DateToStr(Value);
}
TDate TTraits<TDate>::Parse(const QString& Text) {
    return rtl::StrToDate(Text);
}

QString TTraits<TTime>::ToText(TTime Value) {
    return ForaDoCalendario(Value) ? rtl::FloatToStr(Value) : rtl::TimeToStr(Value);
}
TTime TTraits<TTime>::Parse(const QString& Text) {
    return rtl::StrToTime(Text);
}

QString TTraits<TDateTime>::ToText(TDateTime Value) {
    return ForaDoCalendario(Value) ? rtl::FloatToStr(Value) : rtl::DateTimeToStr(Value);
}
TDateTime TTraits<TDateTime>::Parse(const QString& Text) {
    return rtl::StrToDateTime(Text);
}

QString TTraits<double>::ToText(double Value) {
    return rtl::FloatToStr(Value);
}
double TTraits<double>::Parse(const QString& Text) {
    return nUtil::StrParaFloat(Text);
}

QString TTraits<Integer>::ToText(Integer Value) {
    return QString::number(Value);
}
Integer TTraits<Integer>::Parse(const QString& Text) {
    return rtl::StrToInt(Text);
}

QString TTraits<SmallInt>::ToText(SmallInt Value) {
    return QString::number(Value);
}
SmallInt TTraits<SmallInt>::Parse(const QString& Text) {
    // Read as Integer first and then range-checked, because the cast alone would wrap without
    // notice: 40000 would become -25536.
    const Integer Valor = rtl::StrToInt(Text);
    if (Valor < std::numeric_limits<SmallInt>::min() || Valor > std::numeric_limits<SmallInt>::max()) {
        throw EConvertError(QStringLiteral("'%1' não é um valor SmallInt válido").arg(Text));
    }
    return static_cast<SmallInt>(Valor);
}
}  // namespace nNullable
