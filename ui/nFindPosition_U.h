#pragma once
// TCusStringList: a string list that sorts and searches with the case-sensitive ordinal comparison
// (rtl::CompareStr): "a" and "A" are different entries and "B" comes before "a".
#include <QString>

#include "platform/classes/StringList.h"

class TCusStringList : public TStringList {
    TARNEX_CLASS(TCusStringList, TStringList)
public:
    explicit TCusStringList(bool OwnsObjects = false) : TStringList(OwnsObjects) {}

protected:
    Integer CompareStrings(const QString& S1, const QString& S2) const override;
};
