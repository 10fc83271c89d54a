#pragma once
// What the backends share in reading and writing values and in the steps of their statements;
// not part of the driver interface.
#include <QString>
#include <algorithm>
#include <vector>

#include "platform/db/drivers/Driver.h"
#include "platform/rtl/DateTime.h"

struct TFormatSettings;
struct TBcd;

namespace dbdriver::values {

// Where a statement's cursor is: none, open, read to its end, or closed by its transaction's end.
enum class TCursorState { Closed, Open, Ended, Lost };

// Before a fetch: CursorLost for a cursor its transaction's end closed, StatementState without one.
void CheckFetch(const QString& DriverID, TCursorState State);

// Before an Execute: StatementState for a statement not prepared; ParamValue when the values are
// not one per parameter.
void CheckPrepared(const QString& DriverID, bool Prepared);
void CheckValueCount(const QString& DriverID, std::size_t Params, std::size_t Values);

// TransactionState "A transação não está ativa".
[[noreturn]] void InactiveTransaction(const QString& DriverID);

// Transaction as one of Session's own (a TTransaction whose Session() is it) that is active;
// TransactionState otherwise.
template <class TTransaction, class TSession>
TTransaction& OwnTransaction(const QString& DriverID, const TSession& Session, TDriverTransaction& Transaction) {
    auto* Tr = dynamic_cast<TTransaction*>(&Transaction);
    if (!Tr || Tr->Session() != &Session) {
        throw EDriverError::Layer(DriverID, code::TransactionState,
                                  QStringLiteral("A transação pertence a outra conexão"));
    }
    if (!Tr->Active()) {
        InactiveTransaction(DriverID);
    }
    return *Tr;
}

// ExecuteDirect without a transaction while the connection has one: TransactionState.
[[noreturn]] void TransactionNotGiven(const QString& DriverID);

// ColumnValue "Coluna <nome>: o valor '<texto>' não pode ser lido como <tipo>" (the first 40
// characters of the value's text).
[[noreturn]] void ValueError(const QString& DriverID, const TColumnDesc& Column, const QString& Text);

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

// The pieces of ISO 8601 dates and times the backends read from text: digits at fixed places,
// separators, and a fraction of a second cut to milliseconds.
class TIsoScanner {
public:
    bool AtEnd() const { return FPos == FEnd; }
    // Date and time of day as one TDateTime (the time counts away from day 0 before it).
    static TDateTime Join(TDateTime Date, TDateTime Time) {
        return Date.Value >= 0 ? Date.Value + Time.Value : Date.Value - Time.Value;
    }

protected:
    TIsoScanner(const char* Text, const char* End) : FPos(Text), FEnd(End) {}

    bool Skip(char C) {
        if (FPos < FEnd && *FPos == C) {
            ++FPos;
            return true;
        }
        return false;
    }
    // Exactly Count digits.
    bool Digits(int Count, Word& Value) {
        if (FEnd - FPos < Count) {
            return false;
        }
        Value = 0;
        for (int I = 0; I < Count; ++I, ++FPos) {
            if (*FPos < '0' || *FPos > '9') {
                return false;
            }
            Value = static_cast<Word>(Value * 10 + (*FPos - '0'));
        }
        return true;
    }
    // After a '.': one digit or more, the first three as milliseconds.
    bool Fraction(Word& Ms) {
        int Count = 0;
        for (; FPos < FEnd && *FPos >= '0' && *FPos <= '9'; ++FPos, ++Count) {
            if (Count < 3) {
                Ms = static_cast<Word>(Ms * 10 + (*FPos - '0'));
            }
        }
        for (int Rest = Count; Rest < 3; ++Rest) {
            Ms = static_cast<Word>(Ms * 10);
        }
        return Count > 0;
    }

    const char* FPos;
    const char* FEnd;
};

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
