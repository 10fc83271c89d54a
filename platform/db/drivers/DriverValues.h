#pragma once
// What the backends share in reading and writing values; not part of the driver interface.
#include <QString>
#include <algorithm>
#include <vector>

#include "platform/db/drivers/Driver.h"

struct TFormatSettings;
struct TBcd;

namespace dbdriver::values {

// The data type a parameter value takes when the caller gives none (integers dtInt64, unsigned
// 64-bit dtUInt64, reals dtDouble, TBcd dtFmtBCD, dates dtDateTime, bytes dtBlob, texts
// dtWideString); ParamValue "Parâmetro <At>: valor do tipo X não suportado" otherwise.
TFDDataType DataTypeOf(const QString& DriverID, Integer At, const QVariant& Value);

// ParamValue "Parâmetro <At>: o valor não pode ser convertido para <Type>: <Reason>".
[[noreturn]] void ConversionError(const QString& DriverID, Integer At, TFDDataType Type, const QString& Reason);

// "dtInt32".
QString TypeName(TFDDataType Type);

// '.' as the decimal separator, ',' for thousands: numbers as SQL writes them.
const TFormatSettings& DotSettings();

// A decimal text ("-123.4500", "7") with '.' as a TBcd keeping its written scale; false for
// anything else ("NaN", "Infinity", blanks) and beyond what a TBcd holds.
bool ParseDecimal(const char* Text, int Size, TBcd& Value);

// ISO 8601 with milliseconds: "yyyy-mm-dd" (dtDate), "hh:nn:ss.zzz" (dtTime), else both.
QString IsoText(TDateTime Value, TFDDataType Type);

// A fetched exact number into Slot in the form Wanted asks (TDriverStatement::SetFetchTypes):
// dtCurrency as rtl::BcdToCurr of it when a Currency holds it; otherwise the TBcd itself.
void PutExact(QVariant& Slot, const TBcd& Value, TFDDataType Wanted);

// UTF-8 text into Slot as QString::fromUtf8 reads it. A QString slot takes well-formed UTF-8
// into its own buffer (a new one only when that is shared or too small); anything else, and a
// text that begins with a byte order mark, goes through QString::fromUtf8.
void PutUtf8(QVariant& Slot, const char* Text, qsizetype Size);

// The rows a FetchInto writes: those of Rows from From on, reused while there are any, then new
// ones; Rows is cut to the rows written when the writer goes, also when an error ends the fetch.
class TRowWriter {
public:
    TRowWriter(std::vector<TRecordValues>& Rows, std::size_t From, std::size_t Columns)
        : FRows(Rows), FFrom(std::min(From, Rows.size())), FAt(FFrom), FColumns(Columns) {}
    ~TRowWriter() { FRows.resize(FAt); }
    TRowWriter(const TRowWriter&) = delete;
    TRowWriter& operator=(const TRowWriter&) = delete;

    // The next row with one slot per column, the reused row's old values still in them; it
    // counts once Done is called.
    TRecordValues& Next() {
        if (FAt == FRows.size()) {
            FRows.emplace_back();
        }
        TRecordValues& Row = FRows[FAt];
        Row.resize(FColumns);
        return Row;
    }
    void Done() { ++FAt; }
    // A whole row as the next one.
    void Put(TRecordValues&& Row) {
        if (FAt == FRows.size()) {
            FRows.push_back(std::move(Row));
        } else {
            FRows[FAt] = std::move(Row);
        }
        ++FAt;
    }
    Integer Count() const { return static_cast<Integer>(FAt - FFrom); }

private:
    std::vector<TRecordValues>& FRows;
    std::size_t FFrom;
    std::size_t FAt;
    std::size_t FColumns;
};

}  // namespace dbdriver::values
