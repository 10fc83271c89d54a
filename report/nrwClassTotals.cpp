// Running totals of the data fields per grouping level, and their texts for the captions.
#include <algorithm>

#include "platform/db/Fields.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "report/nrwClass.h"

namespace {

// Texts keep this many Windows-1252 bytes for their minimum and maximum.
constexpr qsizetype TextTotalLength = 15;

// Decides which members of a TnrwTotalValue a field uses: Text keeps MinText and MaxText, Integer
// keeps SumInt, MinInt and MaxInt, while Float and Date share the double members. Writing and
// reading both switch on this kind, so the two must agree.
enum class TTotalKind { None, Text, Integer, Float, Date };

// Text kinds include the wide and fixed ones the drivers give for Unicode and CHAR columns.
TTotalKind TotalKind(TFieldType Type) {
    // A type missing from these cases becomes None: SetupTotalValues gives it no storage and
    // TotalText answers with an empty text. A type added here must also be readable by the Tab
    // accessor that UpdateTotalValues calls for its kind.
    switch (Type) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
        case ftFixedWideChar:
            return TTotalKind::Text;
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftShortint:
        case ftByte:
        case ftLongWord:
        case ftLargeint:
            return TTotalKind::Integer;
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
        case ftSingle:
        case ftExtended:
            return TTotalKind::Float;
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp:
            return TTotalKind::Date;
        default:
            return TTotalKind::None;
    }
}

// Levels count from 1, array indexes from 0, so callers subtract 1 from the result. Level 0
// becomes 1 and a level past the end becomes LevelCount, which keeps that index inside the array.
Integer ClampLevel(Integer Level) {
    return std::clamp<Integer>(Level, 1, TnrwTotalField::LevelCount);
}

}  // namespace

// The pointer leads into the vectors of FTotals, so it must not be kept across SetupTotalFields,
// which may resize or grow them. Indexes outside the vectors give nullptr.
const TnrwTotalField* TnrwReport::TotalField(Integer iTable, Integer iField) const {
    if (iTable < 0 || iField < 0 || static_cast<std::size_t>(iTable) >= FTotals.size()) {
        return nullptr;
    }
    const std::vector<TnrwTotalField>& Fields = FTotals[static_cast<std::size_t>(iTable)];
    return static_cast<std::size_t>(iField) < Fields.size() ? &Fields[static_cast<std::size_t>(iField)] : nullptr;
}

void TnrwReport::SetupTotalFields() {
    // In cursor mode without a data model the table count is taken as 0, which empties FTotals.
    // The max below keeps a negative count from turning into a huge unsigned size.
    const Integer Tables = UseTable() == nrwCursor && DataModel() == nullptr ? 0 : TabCount();
    FTotals.resize(static_cast<std::size_t>(std::max<Integer>(Tables, 0)));
    for (Integer T = 0; T < Tables; ++T) {
        if (!TabIsSelect(T)) {
            continue;
        }
        std::vector<TnrwTotalField>& Fields = FTotals[static_cast<std::size_t>(T)];
        const Integer Count = TabFieldCount(T);
        for (Integer F = 0; F < Count; ++F) {
            // The list grows but does not shrink here: when a table comes back with fewer fields,
            // the surplus entries stay. UpdateTotalValues therefore limits itself to the current
            // field count.
            if (static_cast<std::size_t>(F) >= Fields.size()) {
                Fields.emplace_back();
            }
            TnrwTotalField& D = Fields[static_cast<std::size_t>(F)];
            const TFieldType Type = TabDataType(T, F);
            // Old storage cannot serve a new type: after a change from ftInteger to ftFloat the
            // sum would sit in SumInt while TotalText reads Sum. Dropping it lets SetupTotalValues
            // allocate afresh.
            if (D.Values && D.DataType != Type) {
                D.Values.reset();
            }
            // The flags have to be set again after this call and before SetupTotalValues, which
            // allocates by them. Storage kept from an earlier run stays allocated, but collects
            // nothing while its flags are false.
            D.NeedSum = D.NeedMin = D.NeedMax = D.NeedCount = false;
            D.DataType = Type;
        }
    }
}

void TnrwReport::SetupTotalValues() {
    for (std::size_t T = 0; T < FTotals.size(); ++T) {
        if (!TabIsSelect(static_cast<Integer>(T))) {
            continue;
        }
        for (TnrwTotalField& D : FTotals[T]) {
            const bool Needed = D.NeedSum || D.NeedMin || D.NeedMax || D.NeedCount;
            // Fields nobody totals cost no level array. Storage that already exists is left with
            // its old figures; clearing them is up to ResetTotalValues.
            if (!D.Values && Needed && TotalKind(D.DataType) != TTotalKind::None) {
                D.Values = std::make_unique<std::array<TnrwTotalValue, TnrwTotalField::LevelCount>>();
            }
        }
    }
}

void TnrwReport::ResetTotalValues(bool bSetup, Byte iStart, Byte iFinish) {
    // This test has to come before the clamping. With iStart 1 and iFinish 0 both ends would clamp
    // to 1, and the empty range would clear level 1 when bSetup is set.
    if (iFinish < iStart) {
        return;
    }
    const Integer First = ClampLevel(iStart);
    const Integer Last = ClampLevel(iFinish);
    for (std::size_t T = 0; T < FTotals.size(); ++T) {
        if (!TabIsSelect(static_cast<Integer>(T))) {
            continue;
        }
        for (TnrwTotalField& D : FTotals[T]) {
            if (!D.Values) {
                continue;
            }
            for (Integer Level = First; Level <= Last; ++Level) {
                // Level 1 is cleared only with bSetup, so it keeps adding up while the higher
                // levels restart. A range of 1 to 2 without bSetup clears level 2 alone.
                if (Level == 1 && !bSetup) {
                    continue;
                }
                (*D.Values)[static_cast<std::size_t>(Level - 1)] = TnrwTotalValue();
            }
        }
    }
}

// Picks the accessor by the width of the type. An ftLongWord reaches 4294967295, above the
// 2147483647 a signed 32-bit integer holds, so it may not go through TabAsInteger.
Int64 TnrwReport::TotalInteger(Integer Tab, Integer Fld, TFieldType Type) {
    if (Type == ftLargeint) {
        return TabAsInt64(Tab, Fld);
    }
    if (Type == ftLongWord) {
        // Beyond the 32-bit range: read as a large integer whatever the field's class.
        return UseTable() == nrwQuery ? TabField(Tab, Fld)->AsLargeInt() : TabAsInt64(Tab, Fld);
    }
    return TabAsInteger(Tab, Fld);
}

void TnrwReport::UpdateTotalValues() {
    if (!IsDrawNormal) {
        return;
    }
    // One record is added to every level from 1 up to TotalLevel. With a TotalLevel of 2, Top is 2
    // and the loops below visit indexes 1 and 0; testing before the decrement ends them at 0
    // without an unsigned wrap.
    const auto Top = static_cast<std::size_t>(ClampLevel(TotalLevel));
    for (std::size_t T = 0; T < FTotals.size(); ++T) {
        const auto Tab = static_cast<Integer>(T);
        if (!TabIsSelect(Tab)) {
            continue;
        }
        std::vector<TnrwTotalField>& Fields = FTotals[T];
        // Both limits matter: the entries may outnumber the table's present fields, and the table
        // may have gained fields that have no entry yet.
        const std::size_t Count = std::min(Fields.size(), static_cast<std::size_t>(std::max<Integer>(TabFieldCount(Tab), 0)));
        for (std::size_t F = 0; F < Count; ++F) {
            TnrwTotalField& D = Fields[F];
            if (!D.Values) {
                continue;
            }
            const auto Fld = static_cast<Integer>(F);
            auto& Levels = *D.Values;
            switch (TotalKind(D.DataType)) {
                case TTotalKind::Text: {
                    // The cut comes before the comparison, so texts alike in their first 15 bytes
                    // count as equal. Order is by byte value, not by language: "Zebra" is lower
                    // than "apple".
                    const QByteArray V = rtl::codepage::Encode(TabAsString(Tab, Fld)).left(TextTotalLength);
                    for (std::size_t L = Top; L-- > 0;) {
                        TnrwTotalValue& E = Levels[L];
                        // HasMin and HasMax mark whether a level has seen a value since its reset.
                        // Without them the empty text of a fresh entry would stay the minimum for
                        // good, as no text sorts before it.
                        if (D.NeedMin && (!E.HasMin || V < E.MinText)) {
                            E.MinText = V;
                            E.HasMin = true;
                        }
                        if (D.NeedMax && (!E.HasMax || V > E.MaxText)) {
                            E.MaxText = V;
                            E.HasMax = true;
                        }
                        E.Count += D.NeedCount ? 1 : 0;
                    }
                    break;
                }
                case TTotalKind::Integer: {
                    const Int64 V = TotalInteger(Tab, Fld, D.DataType);
                    for (std::size_t L = Top; L-- > 0;) {
                        TnrwTotalValue& E = Levels[L];
                        // Whole numbers are summed in Int64 rather than double, which would start
                        // to round above 9007199254740992.
                        E.SumInt += D.NeedSum ? V : 0;
                        if (D.NeedMin && (!E.HasMin || V < E.MinInt)) {
                            E.MinInt = V;
                            E.HasMin = true;
                        }
                        if (D.NeedMax && (!E.HasMax || V > E.MaxInt)) {
                            E.MaxInt = V;
                            E.HasMax = true;
                        }
                        // TotalText divides the sum by this count, so an average needs both
                        // NeedSum and NeedCount; with the count at 0 it comes out empty.
                        E.Count += D.NeedCount ? 1 : 0;
                    }
                    break;
                }
                case TTotalKind::Float:
                case TTotalKind::Date: {
                    // Dates travel as the double inside TDateTime, so they compare like floats.
                    // They are left out of the sum, and TotalText offers neither sum nor average
                    // for them.
                    const bool Date = TotalKind(D.DataType) == TTotalKind::Date;
                    const double V = Date ? TabAsDateTime(Tab, Fld).Value : TabAsFloat(Tab, Fld);
                    for (std::size_t L = Top; L-- > 0;) {
                        TnrwTotalValue& E = Levels[L];
                        E.Sum += D.NeedSum && !Date ? V : 0;
                        if (D.NeedMin && (!E.HasMin || V < E.Min)) {
                            E.Min = V;
                            E.HasMin = true;
                        }
                        if (D.NeedMax && (!E.HasMax || V > E.Max)) {
                            E.Max = V;
                            E.HasMax = true;
                        }
                        E.Count += D.NeedCount ? 1 : 0;
                    }
                    break;
                }
                case TTotalKind::None:
                    break;
            }
        }
    }
}

// Finds the field's entry, prepares one formatter for each sort of value, then picks the figure by
// kind and token. Tokens that make no sense for the kind, such as a sum of texts, give an empty
// text.
QString TnrwReport::TotalText(TnrwParseToken Kind, SmallInt Tab, Integer Fld) {
    if (UseTable() == nrwOnlyDLL || Tab < 0 || static_cast<std::size_t>(Tab) >= FTotals.size()) {
        return {};
    }
    // A field number past the table's end prints a visible message in the caption. A negative one
    // passes this test and ends as an empty text, because TotalField returns nullptr for it.
    if (Fld >= TabFieldCount(Tab)) {
        return QStringLiteral("#Erro: Campo #%1 não existe").arg(Fld);
    }
    const TnrwTotalField* D = TotalField(Tab, Fld);
    if (D == nullptr || !D->Values) {
        return {};
    }
    const TTotalKind Type = TotalKind(D->DataType);
    const bool Query = UseTable() == nrwQuery;
    // Query mode formats with the dataset field's display format; numbers through the data
    // model's FormatFloat. Cursor mode hands plain texts to the data model.
    QString Format;
    if (Query) {
        TField* Field = TabField(Tab, Fld);
        // Only numeric and date fields carry a display format here. For other classes, or a null
        // field, both casts fail and Format stays empty.
        if (const auto* Numeric = dynamic_cast<const TNumericField*>(Field)) {
            Format = Numeric->DisplayFormat();
        } else if (const auto* Moment = dynamic_cast<const TDateTimeField*>(Field)) {
            Format = Moment->DisplayFormat();
        }
    }
    // Cursor mode depends on the data model for its formatting and gives an empty text without
    // one; query mode falls back on the runtime's FormatFloat.
    const auto Number = [&](double Value) {
        if (!Query) {
            return DataModel() != nullptr ? DataModel()->TabFldFormatText(Tab, Fld, rtl::FloatToStr(Value)) : QString();
        }
        return DataModel() != nullptr ? DataModel()->FormatFloat(Format, Value) : rtl::FormatFloat(Format, Value);
    };
    // Whole numbers without a format are written exactly, whatever their size.
    const auto Whole = [&](Int64 Value, const QString& Mask) {
        if (!Query) {
            return DataModel() != nullptr ? DataModel()->TabFldFormatText(Tab, Fld, rtl::IntToStr(Value)) : QString();
        }
        // FormatFloat takes a double, which holds every whole number only up to 9007199254740992.
        // Without a mask the digits are written straight from the Int64.
        if (Mask.isEmpty()) {
            return rtl::IntToStr(Value);
        }
        return DataModel() != nullptr ? DataModel()->FormatFloat(Mask, static_cast<double>(Value))
                                      : rtl::FormatFloat(Mask, static_cast<double>(Value));
    };
    const auto Moment = [&](double Value) {
        if (!Query) {
            return DataModel() != nullptr ? DataModel()->TabFldFormatText(Tab, Fld, rtl::DateTimeToStr(TDateTime(Value)))
                                          : QString();
        }
        return rtl::FormatDateTime(Format, TDateTime(Value));
    };

    // Reading follows DisplayLevel while adding follows TotalLevel, so a caption can show a level
    // other than the deepest one being filled. DisplayLevel 2 reads index 1.
    const TnrwTotalValue& E = (*D->Values)[static_cast<std::size_t>(ClampLevel(DisplayLevel) - 1)];
    switch (Type) {
        case TTotalKind::Text:
            if (Kind == nrwtkCount) {
                return Whole(E.Count, QString());
            }
            if (Kind == nrwtkMin || Kind == nrwtkMax) {
                return rtl::codepage::Decode(Kind == nrwtkMin ? E.MinText : E.MaxText);
            }
            return {};
        case TTotalKind::Integer:
            switch (Kind) {
                case nrwtkSum:
                    return Whole(E.SumInt, Format);
                case nrwtkCount:
                    return Whole(E.Count, Format);
                case nrwtkMin:
                    return Whole(E.MinInt, Format);
                case nrwtkMax:
                    return Whole(E.MaxInt, Format);
                case nrwtkAvg:
                    // The division is done in double and goes through Number, not Whole: a sum of
                    // 7 over 2 records gives 3.5, where integer division would give 3.
                    return E.Count > 0 ? Number(static_cast<double>(E.SumInt) / static_cast<double>(E.Count)) : QString();
                default:
                    return {};
            }
        case TTotalKind::Float:
            switch (Kind) {
                case nrwtkSum:
                    return Number(E.Sum);
                case nrwtkCount:
                    return Number(static_cast<double>(E.Count));
                case nrwtkMin:
                    return Number(E.Min);
                case nrwtkMax:
                    return Number(E.Max);
                case nrwtkAvg:
                    return E.Count > 0 ? Number(E.Sum / static_cast<double>(E.Count)) : QString();
                default:
                    return {};
            }
        case TTotalKind::Date:
            // A count of dates is a number, not a date: no date mask applies to it.
            if (Kind == nrwtkCount) {
                return Whole(E.Count, QString());
            }
            if (Kind == nrwtkMin || Kind == nrwtkMax) {
                return Moment(Kind == nrwtkMin ? E.Min : E.Max);
            }
            return {};
        case TTotalKind::None:
            break;
    }
    return {};
}
