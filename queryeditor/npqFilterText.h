#pragma once
// The two texts the values grid keeps for each filter condition of a column: the cell text
// (flags character, operator ordinal, "|", then each value followed by "|") and the text the
// "Filtro" rows show.
//
//   npqFilterText::FilterCellText(Item);                  // "10|A|B|": in WHERE, "=", A and B
//   npqFilterText::ParseFilter("10|A|B|", Values);        // 0, Values A and B
//   npqFilterText::ShowFilter("10|A|B|", ftString);       // = "A" OR "B"
//   npqFilterText::ShowFilter("20|5|", ftInteger);        // JUNÇÃO COMPOSTO = 5
#include <QString>

#include "platform/rtl/Types.h"

class TStrings;
class TnpqFilterItem;

namespace npqFilterText {

// The item's flags (npqUtil::FilterFlagsCode), its operator's ordinal and its values.
QString FilterCellText(const TnpqFilterItem* AItem);

// The operator ordinal of a cell text; its values, in order, go into cStrings (cleared first;
// empty pieces kept, text after the last "|" dropped). 0 for a nil list (the text is not read)
// or a blank text. A first piece whose rest is no ordinal of 0..12 raises EConvertError, the
// list left empty.
Integer ParseFilter(const QString& sFilter, TStrings* cStrings);

// "COMPOSTO " for a compound condition, "JUNÇÃO " before a join one, the operator's SQL and
// the values joined by AND (BETWEEN, <>, NOT BETWEEN, NOT LIKE) or OR; values of a quoted type
// (npqUtil::IsQuotedFieldType of eFieldType) in double quotes unless BLANK, TODAY, SPACE or a
// "[...]" reference. Empty for a blank text or one without values; EConvertError as ParseFilter.
QString ShowFilter(const QString& sFilter, Integer eFieldType);

}  // namespace npqFilterText
