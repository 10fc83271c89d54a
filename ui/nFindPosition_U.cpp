/*
 * Replaces the string list's comparison with rtl::CompareStr and publishes no properties.
 */
#include "ui/nFindPosition_U.h"

#include "platform/rtl/StrUtils.h"

TARNEX_IMPLEMENT_CLASS(TCusStringList) {}

Integer TCusStringList::CompareStrings(const QString& S1, const QString& S2) const {
    return rtl::CompareStr(S1, S2);
}
