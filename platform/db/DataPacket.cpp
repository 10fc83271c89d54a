/*
 * Turns a TStore (field definitions, parameters and rows with their change state) into a packet
 * and back, in a binary form and an XML form. Write picks the form it is asked for, while Read
 * looks at the first bytes and hands the packet to ReadXml or ReadBinary. In both forms the field
 * definitions come before the rows, because a stored value carries no type of its own and is read
 * by its field's. The two forms share the mapping to value kinds, the size limits and the row
 * states through ForEachPacketRow and AddPacketRow, so a rule changed there changes both. Failures
 * are raised as database errors, so a half-read store is not handed out.
 */
#include "platform/db/DataPacket.h"

#include <QHash>
#include <QStringDecoder>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/db/DBClient.h"
#include "platform/db/IndexKeys.h"
#include "platform/db/XmlScanner.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace cds::packet {

namespace {

// How a field's values are stored in its slots (see Fields.h).
enum TValueKind { vkNone, vkInt, vkInt64, vkDouble, vkBool, vkDate, vkCurrency, vkBcd, vkString, vkBytes };

// Groups the field types by storage, so that the code for values switches on ten kinds instead of
// every type. Types that KindOf leaves as kkVariant are decided by the type itself: the byte types
// give vkBytes and the rest vkNone, which the binary form refuses.
TValueKind ValueKind(TFieldType Type) {
    switch (dbkeys::KindOf(Type)) {
        case dbkeys::kkString:
            return vkString;
        case dbkeys::kkInt:
            return vkInt;
        case dbkeys::kkInt64:
            return vkInt64;
        case dbkeys::kkDouble:
            return vkDouble;
        case dbkeys::kkDateTime:
            return vkDate;
        case dbkeys::kkCurrency:
            return vkCurrency;
        case dbkeys::kkBcd:
            return vkBcd;
        case dbkeys::kkBool:
            return vkBool;
        case dbkeys::kkVariant:
            break;
    }
    switch (Type) {
        case ftBytes:
        case ftVarBytes:
        case ftBlob:
        case ftGraphic:
        case ftTypedBinary:
            return vkBytes;
        default:
            return vkNone;
    }
}

// Faults of the binary form end here; TXmlReader::Error is the counterpart that also gives a line
// number.
[[noreturn]] void Fail(const QString& What) {
    rtl::DatabaseErrorFmt(rtl::cdsmsg::SInvalidPacket, {What});
}

// Floats and dates that both forms hold: finite, dates within 01/01/0001 and 31/12/9999.
bool FiniteValue(double D, TValueKind Kind) {
    // NaN and the infinities stop here for both kinds, since a plain double has no range test
    // after this one.
    if (!std::isfinite(D))
        return false;
    // Both bounds are exclusive and count days from 30/12/1899. 31/12/9999 is day 2958465, so
    // 2958465.99 (late that evening) passes and 2958466 does not. Below zero the time adds to the
    // magnitude, so -693593.75 is still 01/01/0001, at 18:00.
    return Kind != vkDate || (D > -693594.0 && D < 2958466.0);
}

// Refuses a value neither form can hold (a float or date out of FiniteValue), naming the field.
void CheckWritable(const QVariant& V, TValueKind Kind, const TFieldInfo& F) {
    // Only these two kinds have values that a slot can hold and the readers would refuse; the
    // other kinds pass untested.
    if (Kind == vkDouble || Kind == vkDate) {
        const double D = Kind == vkDate ? V.value<TDateTime>().Value : V.toDouble();
        if (!FiniteValue(D, Kind))
            rtl::DatabaseErrorFmt(rtl::dbmsg::SFieldValueError, {F.Name});
    }
}

// The XML WIDTH of these types counts bytes, two for each character, while Size counts characters:
// Size 10 is WIDTH 20.
bool WideText(TFieldType Type) {
    return Type == ftWideString || Type == ftFixedWideChar;
}

// Strings with a declared width. The memo types are also stored as strings but carry no size, so
// they are left out here.
bool IsString(TFieldType Type) {
    return ValueKind(Type) == vkString && Type != ftMemo && Type != ftWideMemo && Type != ftFmtMemo;
}

// What is wrong with a field's size and precision for its type (empty when nothing): the same
// limits for both forms, so that whatever one reads the other writes and reads back.
QString SizeFault(const TFieldInfo& F) {
    // For the decimal types Precision is what XML calls WIDTH and Size is DECIMALS. ftBCD stops at
    // 18 digits with at most 4 decimals; ftFMTBcd may have as many decimals as digits, so
    // precision 5 with size 6 is a fault.
    if (F.DataType == ftBCD || F.DataType == ftFMTBcd) {
        const Integer MaxWidth = F.DataType == ftBCD ? 18 : MaxDecimals;
        if (F.Precision < 1 || F.Precision > MaxWidth)
            return QStringLiteral("WIDTH fora dos limites: %1").arg(F.Precision);
        if (F.Size < 0 || F.Size > (F.DataType == ftBCD ? 4 : F.Precision))
            return QStringLiteral("DECIMALS fora dos limites: %1").arg(F.Size);
        return QString();
    }
    // Size 0 is a fault too: a string or byte field needs room for at least one element.
    if (IsString(F.DataType) || F.DataType == ftBytes || F.DataType == ftVarBytes) {
        // The message gives a wide field's width in bytes, as WIDTH does. The doubling is done in
        // Int64 because a size read from a binary packet can be any 32-bit number: 2000000000 is
        // reported as 4000000000 instead of overflowing.
        if (F.Size < 1 || F.Size > MaxStringWidth)
            return QStringLiteral("WIDTH fora dos limites: %1").arg(WideText(F.DataType) ? Int64(F.Size) * 2 : F.Size);
        return QString();
    }
    return QString();
}

// Types whose packets carry a size (and a precision).
bool Sized(TFieldType Type) {
    // Must name the same types that SizeFault checks. The binary writer puts zeros for all others
    // and the binary reader insists on those zeros.
    return Type == ftBCD || Type == ftFMTBcd || IsString(Type) || Type == ftBytes || Type == ftVarBytes;
}

// --- XML: field types ---------------------------------------------------------------------------------

struct TXmlType {
    // A type is known by the pair of FieldType and SubType: "r8" alone is ftFloat, with "Money"
    // ftCurrency and with "Extended" ftExtended.
    TFieldType Type;
    const char* FieldType;
    const char* SubType;  // "" for none
};

// The platform's names; the first entry of a type is the one written.
const TXmlType XmlTypes[] = {
    {ftSmallint, "i2", ""},          {ftInteger, "i4", ""},           {ftAutoInc, "i4", "Autoinc"},
    {ftWord, "ui2", ""},             {ftShortint, "i1", ""},          {ftByte, "ui1", ""},
    {ftLargeint, "i8", ""},          {ftLongWord, "ui4", ""},         {ftFloat, "r8", ""},
    {ftCurrency, "r8", "Money"},     {ftSingle, "r4", ""},            {ftExtended, "r8", "Extended"},
    {ftBoolean, "boolean", ""},      {ftString, "string", ""},        {ftFixedChar, "string", "FixedChar"},
    {ftGuid, "string", "Guid"},      {ftWideString, "string.uni", ""}, {ftFixedWideChar, "string.uni", "FixedChar"},
    {ftBCD, "fixed", ""},            {ftFMTBcd, "fixedFMT", ""},      {ftDate, "date", ""},
    {ftTime, "time", ""},            {ftDateTime, "dateTime", ""},    {ftTimeStamp, "SQLdateTime", ""},
    {ftMemo, "bin.hex", "Text"},     {ftWideMemo, "bin.hex", "WideText"}, {ftFmtMemo, "bin.hex", "Formatted"},
    {ftBlob, "bin.hex", "Binary"},   {ftGraphic, "bin.hex", "Graphic"}, {ftTypedBinary, "bin.hex", "TypedBinary"},
    {ftVarBytes, "bin.hex", "VarBytes"}, {ftBytes, "bin.hex", ""},
};

// Gives null for a type with no XML name, which WriteXml turns into an error before it writes a
// row.
const TXmlType* XmlTypeOf(TFieldType Type) {
    for (const TXmlType& T : XmlTypes)
        if (T.Type == Type)
            return &T;
    return nullptr;
}


// --- XML: values --------------------------------------------------------------------------------------

const TFormatSettings& DotSettings() {
    // Packets must read the same under any regional settings, so the separators are fixed here: a
    // half is "0.5" even where the user sees "0,5". The copy is made once, at the first call, and
    // later changes to the format settings do not reach it.
    static const TFormatSettings S = [] {
        TFormatSettings Settings = rtl::FormatSettings();
        Settings.DecimalSeparator = u'.';
        Settings.ThousandSeparator = u',';
        return Settings;
    }();
    return S;
}

// Pads with zeros on the left and never cuts: 7 in width 2 gives "07", 5 in width 3 gives "005".
QString Digits(int Value, int Width) {
    return QString::number(Value).rightJustified(Width, QLatin1Char('0'));
}

// The inverse of ParseDate. The milliseconds follow the seconds with no separator and are always
// three digits, so 13:05:09 on 31/01/2024 becomes "20240131T13:05:09000".
QString DateText(TDateTime V, TFieldType Type) {
    Word Y, M, D, H, N, S, Ms;
    rtl::DecodeDateTime(V, Y, M, D, H, N, S, Ms);
    const QString Date = Digits(Y, 4) + Digits(M, 2) + Digits(D, 2);
    const QString Time = Digits(H, 2) + QLatin1Char(':') + Digits(N, 2) + QLatin1Char(':') + Digits(S, 2) + Digits(Ms, 3);
    // A date field loses any time part here, and a time field below loses its day.
    if (Type == ftDate)
        return Date;
    if (Type == ftTime)
        return Time;
    return Date + QLatin1Char('T') + Time;
}

// Reads exactly Count digits, with no sign or blanks, and moves At only on success. Out may hold a
// partial number after a failure. The callers ask for at most four digits, so the sum cannot
// overflow.
bool ParseNumber(QByteArrayView Text, qsizetype& At, int Count, int& Out) {
    if (At + Count > Text.size())
        return false;
    Out = 0;
    for (int i = 0; i < Count; ++i) {
        const char C = Text[At + i];
        if (C < '0' || C > '9')
            return false;
        Out = Out * 10 + (C - '0');
    }
    At += Count;
    return true;
}

// "20240131", "20240131T23:59:58005", "13:05:09000" (milliseconds optional).
bool ParseDate(QByteArrayView Text, TFieldType Type, TDateTime& Out) {
    qsizetype At = 0;
    // The defaults are day zero of TDateTime, 30/12/1899, at midnight. A time field therefore
    // comes out as a bare fraction (06:00 is 0.25), and a date without a time falls at midnight.
    int Y = 1899, M = 12, D = 30, H = 0, N = 0, S = 0, Ms = 0;
    if (Type != ftTime) {
        if (!ParseNumber(Text, At, 4, Y) || !ParseNumber(Text, At, 2, M) || !ParseNumber(Text, At, 2, D))
            return false;
        // A date field does not step over the "T", so a time after its date is left unread and
        // refused by the length test further down.
        if (At < Text.size() && Type != ftDate && Text[At] == 'T')
            ++At;
    }
    if (Type != ftDate && At < Text.size()) {
        // The length is tested before each separator is read, since Text is a view with no
        // terminator to stop at.
        if (!ParseNumber(Text, At, 2, H) || At >= Text.size() || Text[At++] != ':' ||
            !ParseNumber(Text, At, 2, N) || At >= Text.size() || Text[At++] != ':' || !ParseNumber(Text, At, 2, S))
            return false;
        // Milliseconds are all three digits or absent: "13:05:09" and "13:05:09000" are read,
        // "13:05:095" is not.
        if (At < Text.size() && !ParseNumber(Text, At, 3, Ms))
            return false;
    }
    // The whole text must have been used; trailing characters make the value invalid instead of
    // being dropped.
    if (At != Text.size())
        return false;
    TDateTime Date = 0, Time = 0;
    // The casts to Word lose nothing, as no number above has more than four digits. Impossible
    // dates such as 20240230 are caught here.
    if (!rtl::TryEncodeDate(static_cast<Word>(Y), static_cast<Word>(M), static_cast<Word>(D), Date) ||
        !rtl::TryEncodeTime(static_cast<Word>(H), static_cast<Word>(N), static_cast<Word>(S), static_cast<Word>(Ms),
                            Time))
        return false;
    // Before day zero the fraction still counts forward in the day but is held as magnitude.
    // 29/12/1899 06:00 is day -1 and time 0.25, which must give -1.25; adding would give -0.75,
    // another time of day.
    Out = Date.Value < 0 ? TDateTime(Date.Value - Time.Value) : TDateTime(Date.Value + Time.Value);
    return true;
}

// The inverse of ParseValue: a change to how a kind is written here needs the same change there.
// The result is not yet escaped; TXmlWriter does that.
QString ValueText(const QVariant& V, const TFieldInfo& F) {
    switch (ValueKind(F.DataType)) {
        case vkInt:
            return QString::number(V.toInt());
        case vkInt64:
            return QString::number(V.toLongLong());
        case vkDouble:
            // The shortest digits that read back as the same double, so 0.1 is written "0.1" and
            // no precision is lost on the way.
            return QString::number(V.toDouble(), 'g', QLocale::FloatingPointShortest);
        case vkBool:
            return V.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case vkDate:
            return DateText(V.value<TDateTime>(), F.DataType);
        case vkCurrency:
            return rtl::CurrToStr(V.value<Currency>(), DotSettings());
        case vkBcd:
            return rtl::BcdToStr(V.value<TBcd>(), DotSettings());
        case vkString:
            // Memo text goes out as code page bytes in Base64, which lets it carry control
            // characters that an XML attribute cannot hold.
            if (F.DataType == ftMemo || F.DataType == ftFmtMemo)
                return QString::fromLatin1(rtl::codepage::Encode(V.toString()).toBase64());
            if (F.DataType == ftWideMemo) {
                const QString S = V.toString();
                // A wide memo is the raw UTF-16 of the text, two bytes for each unit. The packet's
                // order is little-endian, so "A" is 41 00 on every machine, and a big-endian one
                // swaps each pair first.
                QByteArray Bytes(reinterpret_cast<const char*>(S.utf16()), S.size() * 2);
                if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
                    for (qsizetype i = 0; i + 1 < Bytes.size(); i += 2)
                        std::swap(Bytes[i], Bytes[i + 1]);
                }
                return QString::fromLatin1(Bytes.toBase64());
            }
            return V.toString();
        case vkBytes:
            return QString::fromLatin1(V.toByteArray().toBase64());
        case vkNone:
            break;
    }
    return QString();
}

// ASCII letters compared in any case.
bool Is(QByteArrayView A, const char* B) {
    // Used for element, attribute and type names alike, so the XML reader accepts them in any
    // case.
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// True for empty text, so an empty Base64 value goes on to be decoded as no bytes.
bool Ascii(QByteArrayView Text) {
    return std::all_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

// Text without the blanks around it (as QString::trimmed sees them), when what is left is ASCII
// (numbers, dates and flags are): a view of Text, or of Buffer.
std::optional<QByteArrayView> TrimmedAscii(QByteArrayView Text, QByteArray& Buffer) {
    auto Blank = [](char C) { return C == ' ' || (C >= '\t' && C <= '\r'); };
    // The common case is handled on the view itself, without allocating; QString is used only when
    // something non-ASCII remains.
    while (!Text.isEmpty() && Blank(Text.front()))
        Text = Text.sliced(1);
    while (!Text.isEmpty() && Blank(Text.back()))
        Text.chop(1);
    if (Ascii(Text))
        return Text;
    // What remains may still be wrapped in wider blanks: a no-break space before "12" is removed
    // here and leaves "12". If anything non-ASCII survives the trimming, the text cannot be a
    // number, date or flag.
    const QString Wide = QString::fromUtf8(Text).trimmed();
    if (std::any_of(Wide.begin(), Wide.end(), [](QChar C) { return C.unicode() >= 0x80; }))
        return std::nullopt;
    // The returned view points into Buffer, so the caller has to keep Buffer alive and unchanged
    // while it uses the view.
    Buffer = Wide.toLatin1();
    return QByteArrayView(Buffer);
}

// The slot value of Text (UTF-8); False when it does not read as the field's type.
bool ParseValue(QByteArrayView Text, const TFieldInfo& F, QVariant& Out) {
    const TValueKind Kind = ValueKind(F.DataType);
    // Plain strings are taken as they are, blanks included, because those belong to the value;
    // only the kinds handled further down are trimmed.
    if (Kind == vkString && F.DataType != ftMemo && F.DataType != ftFmtMemo && F.DataType != ftWideMemo) {
        Out = QString::fromUtf8(Text);
        return true;
    }
    if (Kind == vkString || Kind == vkBytes) {
        if (!Ascii(Text))
            return false;
        // By default the Base64 decoder skips characters it does not know. The abort option makes
        // a damaged value fail instead of reading as different bytes.
        const auto Decoded =
            QByteArray::fromBase64Encoding(Text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
        if (!Decoded)
            return false;
        const QByteArray& Bytes = *Decoded;
        if (F.DataType == ftMemo || F.DataType == ftFmtMemo) {
            Out = rtl::codepage::Decode(Bytes);
        } else if (F.DataType == ftWideMemo) {
            // UTF-16 needs two bytes for each unit, so an odd count cannot be a wide memo.
            if (Bytes.size() % 2 != 0)
                return false;
            QString S(Bytes.size() / 2, Qt::Uninitialized);
            for (qsizetype i = 0; i < S.size(); ++i)
                S[i] = QChar(qFromLittleEndian<quint16>(Bytes.constData() + i * 2));
            Out = S;
        } else {
            Out = Bytes;
        }
        return true;
    }
    QByteArray Buffer;
    const std::optional<QByteArrayView> Trimmed = TrimmedAscii(Text, Buffer);
    if (!Trimmed)
        return false;
    // T may point into Buffer, which is why both live to the end of the function.
    const QByteArrayView T = *Trimmed;
    bool Ok = false;
    switch (Kind) {
        case vkInt: {
            // Empty text and numbers beyond the type's range leave Ok false. Out has been written
            // by then, so its content means something only when the function returns True.
            const int V = T.toInt(&Ok);
            Out = V;
            return Ok;
        }
        case vkInt64: {
            const qint64 V = T.toLongLong(&Ok);
            Out = QVariant::fromValue<qint64>(V);
            return Ok;
        }
        case vkDouble: {
            const double V = T.toDouble(&Ok);
            Out = V;
            // The conversion accepts "inf" and "nan" as numbers, so being parsed is not enough:
            // FiniteValue has to refuse them.
            return Ok && !T.isEmpty() && FiniteValue(V, vkDouble);
        }
        case vkBool:
            // The writer produces TRUE and FALSE only; 1 and 0 are accepted on reading as well.
            if (Is(T, "TRUE") || T == "1")
                Out = true;
            else if (Is(T, "FALSE") || T == "0")
                Out = false;
            else
                return false;
            return true;
        case vkDate: {
            TDateTime V;
            if (!ParseDate(T, F.DataType, V))
                return false;
            Out = QVariant::fromValue(V);
            return true;
        }
        case vkCurrency: {
            Currency V;
            if (!rtl::TryStrToCurr(QString::fromLatin1(T), V, DotSettings()))
                return false;
            Out = QVariant::fromValue(V);
            return true;
        }
        case vkBcd: {
            TBcd V;
            if (!rtl::TryStrToBcd(QString::fromLatin1(T), V, DotSettings()))
                return false;
            Out = QVariant::fromValue(V);
            return true;
        }
        case vkString:
        case vkBytes:
        case vkNone:
            break;
    }
    return false;
}

// Calls F(Values, RowState) for each row as packets hold them: a modification as its original
// (1) and its changed row (8), a delete (2) with the original values, an insert (4).
template <class Fn>
void ForEachPacketRow(const TStore& Store, Fn&& F) {
    // Follows Store.Order, so the packet keeps that order of rows. A row both inserted and deleted
    // is passed over: the receiver never knew it and has nothing to apply.
    for (const TRow* R : Store.Order) {
        if (R->Deleted && R->Status == usInserted)
            continue;
        switch (R->Status) {
            case usUnmodified:
                F(R->Values, 0);
                break;
            // The two calls must stay together and in this order, since AddPacketRow pairs a state
            // 8 row with the state 1 row directly before it. Original must be set for modified and
            // deleted rows.
            case usModified:
                F(*R->Original, 1);
                F(R->Values, 8);
                break;
            case usInserted:
                F(R->Values, 4);
                break;
            // A row that was edited and then deleted goes out with the values from before the
            // edit.
            case usDeleted:
                F(*R->Original, 2);
                break;
        }
    }
}

// Adds a row read with RowState to Store; Original keeps a RowState 1 row until its
// modification. The fault when the states do not fit, else empty.
QString AddPacketRow(TStore& Store, TRecordValues&& Values, int RowState, std::unique_ptr<TRecordValues>& Original) {
    // The states are separate codes and not flags to combine, so 3, 5, 6 and 7 are refused
    // although they lie between valid ones.
    if (RowState != 0 && RowState != 1 && RowState != 2 && RowState != 4 && RowState != 8)
        return QStringLiteral("RowState inválido: %1").arg(RowState);
    // A state 8 row needs a waiting original, and every other row needs none. The sequence 1, 8
    // passes; 1, 0 and 1, 1 and a lone 8 do not. An original left waiting after the last row
    // cannot be seen from here, so both readers test for it after their loops.
    if ((RowState == 8) != (Original != nullptr))
        return RowState == 8 ? QStringLiteral("linha modificada sem a original")
                             : QStringLiteral("linha original sem a modificada");
    // Nothing goes into Store yet: the pair becomes one row when its second half arrives.
    if (RowState == 1) {
        Original = std::make_unique<TRecordValues>(std::move(Values));
        return QString();
    }
    TRow* R = Store.NewRow(std::move(Values), nullptr);
    if (RowState == 8) {
        R->Status = usModified;
        // The move also empties Original, which is what lets the next row pass the pairing test.
        R->Original = std::move(Original);
    } else if (RowState == 2) {
        R->Status = usDeleted;
        R->Deleted = true;
        // A delete has a single set of values in the packet, so it serves as both current and
        // original. It is copied from the row because Values has already been moved into it.
        R->Original = std::make_unique<TRecordValues>(R->Values);
    } else if (RowState == 4) {
        R->Status = usInserted;
    }
    // Changes are numbered in the order they are read; unmodified rows take no number.
    if (R->Status != usUnmodified)
        R->ChangeSeq = Store.NextChange++;
    return QString();
}

// --- XML: names ---------------------------------------------------------------------------------------

// ASCII only, so that names need no character references in either form.
bool IsNameStart(QChar C) {
    // Narrower than XML itself, which also allows many non-ASCII letters in names.
    return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_';
}

bool IsNameChar(QChar C) {
    return IsNameStart(C) || (C >= u'0' && C <= u'9') || C == u'-' || C == u'.';
}

// An attribute name for the field: its name when that is an XML name, else its name with each
// other character as "_xHHHH_" (the real name goes in fieldname).
QString AttrNameOf(const QString& Name) {
    // "Total Price" becomes "Total_x0020_Price" and "1st" becomes "_x0031_st", since a digit may
    // follow but not start a name. Each UTF-16 unit is escaped separately.
    QString Out;
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const QChar C = Name[i];
        const bool Fits = i == 0 ? IsNameStart(C) : IsNameChar(C);
        // An underscore before an "x" is escaped too, so that a name which already looks like an
        // escape stays distinct: "_x1" becomes "_x005f_x1". Without this, two different field
        // names could end in the same attribute name.
        if (Fits && !(C == u'_' && Name.mid(i, 2) == QLatin1String("_x")))
            Out += C;
        else
            Out += QStringLiteral("_x%1_").arg(C.unicode(), 4, 16, QLatin1Char('0'));
    }
    return Out;
}

bool IsXmlName(const QString& Name) {
    // Parameters have no second attribute for a real name, so a name that AttrNameOf would change
    // cannot be written. That includes names such as "_x1", though XML would allow them.
    return !Name.isEmpty() && AttrNameOf(Name) == Name;
}

// Characters XML 1.0 cannot hold (not even as references).
bool XmlSafe(const QString& S) {
    // Text that fails is refused by the writer and not altered, so a value is never changed
    // silently on its way out.
    for (qsizetype i = 0; i < S.size(); ++i) {
        const char16_t C = S[i].unicode();
        if (C < 0x20 && C != u'\t' && C != u'\n' && C != u'\r')
            return false;
        if (C == 0xFFFE || C == 0xFFFF)
            return false;
        // Surrogates are valid only in pairs, high then low. The extra step of i passes over the
        // low half, so the branch after this one sees only stray ones.
        if (QChar::isHighSurrogate(C)) {
            if (i + 1 >= S.size() || !QChar::isLowSurrogate(S[i + 1].unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(C)) {
            return false;
        }
    }
    return true;
}

// Appends Text as an attribute value: markup characters and line breaks as references; with
// Ascii every other non-ASCII character too (the dfXML form), else UTF-8.
void AppendEscaped(QByteArray& Out, const QString& Text, bool Ascii) {
    // Callers test values and field names with XmlSafe first; this function escapes and does not
    // reject.
    const char16_t* P = reinterpret_cast<const char16_t*>(Text.utf16());
    const qsizetype N = Text.size();
    for (qsizetype i = 0; i < N; ++i) {
        const char16_t C = P[i];
        if (C < 0x80) {
            switch (C) {
                case u'&':
                    Out += "&amp;";
                    break;
                case u'<':
                    Out += "&lt;";
                    break;
                case u'>':
                    Out += "&gt;";
                    break;
                case u'"':
                    Out += "&quot;";
                    break;
                // An XML parser turns a raw tab or line break inside an attribute into a blank.
                // Written as references they come back unchanged.
                case u'\t':
                    Out += "&#9;";
                    break;
                case u'\n':
                    Out += "&#10;";
                    break;
                case u'\r':
                    Out += "&#13;";
                    break;
                default:
                    Out += static_cast<char>(C);
            }
            continue;
        }
        char32_t Code = C;
        // Both halves of a pair form one character: D83D DE00 becomes 128512, written "&#128512;"
        // in the ASCII form. Two references, one for each half, would not be valid XML.
        if (QChar::isHighSurrogate(C) && i + 1 < N && QChar::isLowSurrogate(P[i + 1])) {
            Code = QChar::surrogateToUcs4(C, P[i + 1]);
            ++i;
        }
        if (Ascii) {
            Out += "&#";
            Out += QByteArray::number(static_cast<uint>(Code));
            Out += ';';
        } else {
            xml::AppendUtf8(Out, Code);
        }
    }
}

// Appends markup without keeping track of nesting. Open leaves its tag unfinished so that Attr can
// follow, and the caller then adds the closing "/>" to Out itself.
class TXmlWriter {
public:
    explicit TXmlWriter(bool Ascii) : FAscii(Ascii) {}
    QByteArray Out;
    void Open(const char* Name) {
        Out += '<';
        Out += Name;
    }
    // Attribute names are XML names of ASCII letters, digits and "_-." (see AttrNameOf).
    void Attr(const QString& Name, const QString& Value) {
        Out += ' ';
        AppendEscaped(Out, Name, FAscii);
        Out += "=\"";
        AppendEscaped(Out, Value, FAscii);
        Out += '"';
    }
    void Attr(const char* Name, const QString& Value) { Attr(QString::fromLatin1(Name), Value); }

private:
    bool FAscii;
};

// Builds the document in one pass: fields, parameters, then rows. Any refused field, parameter or
// value raises an error, so no partial packet is returned.
QByteArray WriteXml(const TStore& Store, bool Utf8) {
    TXmlWriter W(!Utf8);
    // Without Utf8 the output is pure ASCII, which reads correctly under XML's default encoding,
    // so the declaration names none.
    W.Out = Utf8 ? QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n")
                 : QByteArrayLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>\n");
    std::vector<QString> Attrs;
    W.Out += "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    for (const TFieldInfo& F : Store.Defs) {
        const TXmlType* T = XmlTypeOf(F.DataType);
        if (T == nullptr || !XmlSafe(F.Name))
            rtl::DatabaseErrorFmt(rtl::dbmsg::SFieldAccessError, {F.Name, rtl::FieldTypeDisplayName(F.DataType)});
        if (const QString Fault = SizeFault(F); !Fault.isEmpty())
            rtl::DatabaseErrorFmt(rtl::cdsmsg::SInvalidPacket, {F.Name + QStringLiteral(": ") + Fault});
        // Attribute names are kept by slot so that each row can use them without escaping the
        // field names again.
        const QString Attr = AttrNameOf(F.Name);
        Attrs.push_back(Attr);
        W.Open("FIELD");
        // The real name is added only when escaping changed it; the reader falls back to attrname
        // when fieldname is absent.
        if (Attr != F.Name)
            W.Attr("fieldname", F.Name);
        W.Attr("attrname", Attr);
        W.Attr("fieldtype", QString::fromLatin1(T->FieldType));
        if (F.DataType == ftBCD || F.DataType == ftFMTBcd) {
            W.Attr("DECIMALS", QString::number(F.Size));
            W.Attr("WIDTH", QString::number(F.Precision));
        } else if (ValueKind(F.DataType) == vkString && F.DataType != ftMemo && F.DataType != ftWideMemo &&
                   F.DataType != ftFmtMemo) {
            // WIDTH is in bytes for wide strings: a Size of 20 is written as 40 and halved again
            // by ReadField.
            W.Attr("WIDTH", QString::number(WideText(F.DataType) ? F.Size * 2 : F.Size));
        } else if (F.DataType == ftBytes || F.DataType == ftVarBytes) {
            W.Attr("WIDTH", QString::number(F.Size));
        }
        if (F.Attributes.Contains(faRequired))
            W.Attr("required", QStringLiteral("true"));
        if (F.Attributes.Contains(faReadonly))
            W.Attr("readonly", QStringLiteral("true"));
        if (*T->SubType != '\0')
            W.Attr("SUBTYPE", QString::fromLatin1(T->SubType));
        W.Out += "/>";
    }
    W.Out += "</FIELDS>";
    W.Open("PARAMS");
    for (const auto& [Name, Value] : Store.Params) {
        if (!IsXmlName(Name) || !XmlSafe(Value))
            rtl::DatabaseErrorFmt(rtl::cdsmsg::SInvalidPacket, {Name});
        W.Attr(Name, Value);
    }
    W.Out += "/></METADATA><ROWDATA>";
    // Writes one ROW element; ForEachPacketRow calls it twice for a modified row.
    auto WriteRow = [&](const TRecordValues& Values, int RowState) {
        W.Open("ROW");
        // State 0 is left out, and ReadRow takes a missing RowState as 0.
        if (RowState != 0)
            W.Attr("RowState", QString::number(RowState));
        for (size_t i = 0; i < Store.Defs.size(); ++i) {
            const QVariant& V = Values[i];
            // A null is expressed by leaving the attribute out. An empty string is still written,
            // as an empty attribute, so the two remain different after reading.
            if (!V.isValid() || V.isNull())
                continue;
            CheckWritable(V, ValueKind(Store.Defs[i].DataType), Store.Defs[i]);
            const QString Text = ValueText(V, Store.Defs[i]);
            // A control character in a string field ends the whole write with an error that names
            // the field, since no reference could carry it.
            if (!XmlSafe(Text))
                rtl::DatabaseErrorFmt(rtl::dbmsg::SFieldValueError, {Store.Defs[i].Name});
            W.Attr(Attrs[i], Text);
        }
        W.Out += "/>";
    };
    ForEachPacketRow(Store, WriteRow);
    W.Out += "</ROWDATA></DATAPACKET>\n";
    return W.Out;
}

// --- XML: reading -------------------------------------------------------------------------------------

// The packet as UTF-8 (its declaration, then from Body on the rest): UTF-16 told by its byte
// order mark, ISO-8859-1 and Windows-1252 by the declaration; other encodings are refused.
QByteArray Utf8Packet(const QByteArray& Packet, qsizetype& Body) {
    QByteArray Text;
    const bool Wide = Packet.startsWith("\xFF\xFE") || Packet.startsWith("\xFE\xFF");
    if (Wide) {
        QStringDecoder Decoder(Packet.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        // The two bytes of the order mark are cut off first, as they are not part of the text.
        const QString Decoded = Decoder(QByteArrayView(Packet).sliced(2));
        if (Decoder.hasError())
            throw xml::TError{1, QStringLiteral("UTF-16 inválido")};
        Text = Decoded.toUtf8();
    } else {
        Text = Packet.startsWith("\xEF\xBB\xBF") ? Packet.mid(3) : Packet;
    }
    QByteArray Encoding;
    // Body is the offset of the first byte after the declaration. Only what lies from there on is
    // converted below, so the offset stays right even when the converted text grows.
    Body = xml::TScanner::ReadDeclaration(Text, Encoding);
    const QByteArray Name = Encoding.toLower();
    if (Name.isEmpty())
        return Text;
    // The declared name has to agree with the bytes found: a packet with a UTF-16 mark that
    // declares "utf-8", or a declared "utf-16" without the mark, falls through to the error at the
    // end.
    if (Wide ? (Name == "utf-16" || Name == "utf-16le" || Name == "utf-16be") : (Name == "utf-8" || Name == "utf8"))
        return Text;
    // Each byte of this encoding is one character: E9 is "é" and becomes the two bytes C3 A9.
    if (!Wide && (Name == "iso-8859-1" || Name == "latin1" || Name == "iso8859-1"))
        return Text.left(Body) + QString::fromLatin1(QByteArrayView(Text).sliced(Body)).toUtf8();
    if (!Wide && (Name == "windows-1252" || Name == "cp1252"))
        return Text.left(Body) + rtl::codepage::Decode(Text.mid(Body)).toUtf8();
    throw xml::TError{1, QStringLiteral("codificação não suportada '%1'").arg(QString::fromLatin1(Encoding))};
}

// All methods share the scanner X and depend on where it stands. The ones that loop on NextChild
// use up their element to its end; ReadField and ReadRow look only at the attributes of the
// current element, so their callers have to call Skip afterwards.
struct TXmlReader {
    TXmlReader(QByteArrayView Text, qsizetype Body) : X(Text, Body) {}

    xml::TScanner X;
    // Filled step by step and handed out by ReadXml only when Run has returned without an error.
    std::shared_ptr<TStore> Store = std::make_shared<TStore>();
    QHash<QString, Integer> AttrSlots;  // attrname folded to lower case
    std::vector<QByteArray> AttrNames;  // attrname by slot, as written (UTF-8)

    // Reports the line the scanner has reached, so a fault should be raised before X moves on.
    [[noreturn]] void Error(const QString& What) {
        rtl::DatabaseErrorFmt(rtl::cdsmsg::SInvalidXmlPacket, {X.LineNumber(), What});
    }

    QString ElementName() const { return QString::fromUtf8(X.Name()); }

    // The current element's attribute by name, any case; none when absent.
    const QByteArrayView* Find(const char* Name) const {
        // The pointer belongs to the element X stands on and must not be used after X advances.
        for (const xml::TAttribute& A : X.Attributes())
            if (Is(A.Name, Name))
                return &A.Value;
        return nullptr;
    }

    // Absent and empty are different: a missing WIDTH takes a default, while WIDTH="" reaches Int
    // and is refused.
    std::optional<QString> Attr(const char* Name) const {
        const QByteArrayView* V = Find(Name);
        return V ? std::optional<QString>(QString::fromUtf8(*V)) : std::nullopt;
    }

    // The next start element inside the current one; False at its end (the scanner refuses
    // the end of the text inside an element).
    bool NextChild() { return X.Next() == xml::TScanner::StartElement; }

    // Both limits are inclusive. Text that is no number, or too large for an int, fails in the
    // same way as a number out of range.
    Integer Int(const QString& Text, const char* What, Integer Min, Integer Max) {
        bool Ok = false;
        const int V = Text.trimmed().toInt(&Ok);
        if (!Ok || V < Min || V > Max)
            Error(QStringLiteral("%1 fora dos limites: %2").arg(QLatin1String(What), Text));
        return V;
    }

    // Reads one field definition from the attributes and gives it the next slot. The type is
    // settled first, because the meaning and limits of WIDTH depend on it.
    void ReadField() {
        if (Store->Defs.size() >= static_cast<size_t>(MaxFields))
            Error(QStringLiteral("campos demais"));
        const QString AttrName = Attr("attrname").value_or(QString());
        // The attrname is what the rows use and is required; fieldname only supplies the real name
        // when the two differ.
        QString Name = Attr("fieldname").value_or(QString());
        if (Name.isEmpty())
            Name = AttrName;
        if (AttrName.isEmpty())
            Error(QStringLiteral("campo sem attrname"));
        const QByteArrayView* TypeValue = Find("fieldtype");
        const QByteArrayView* SubValue = Find("SUBTYPE");
        // A missing attribute becomes empty text. An absent SUBTYPE so matches the plain entries,
        // while an absent fieldtype matches none and is refused below.
        const QByteArrayView Type = TypeValue ? *TypeValue : QByteArrayView();
        const QByteArrayView Sub = SubValue ? *SubValue : QByteArrayView();
        const TXmlType* Found = nullptr;
        // The exact pair is tried over the whole table before the fallback. "i4" with "Autoinc" is
        // ftAutoInc; "r8" with a subtype not in the table becomes ftFloat, the plain "r8".
        for (const TXmlType& T : XmlTypes) {
            if (Is(Type, T.FieldType) && Is(Sub, T.SubType)) {
                Found = &T;
                break;
            }
        }
        if (Found == nullptr) {
            for (const TXmlType& T : XmlTypes) {  // an unknown subtype: the plain type
                if (Is(Type, T.FieldType) && *T.SubType == '\0') {
                    Found = &T;
                    break;
                }
            }
        }
        if (Found == nullptr)
            Error(QStringLiteral("tipo de campo desconhecido '%1'").arg(QString::fromUtf8(Type)));
        TFieldInfo F;
        F.Name = Name;
        F.DataType = Found->Type;
        const std::optional<QString> Width = Attr("WIDTH");
        if (F.DataType == ftBCD || F.DataType == ftFMTBcd) {
            // Without a WIDTH the field gets the widest default of its type. Precision must be set
            // before DECIMALS is read, because it is the upper limit of DECIMALS for ftFMTBcd.
            F.Precision = !Width ? (F.DataType == ftBCD ? 18 : 32) : Int(*Width, "WIDTH", 1, MaxDecimals);
            const std::optional<QString> Dec = Attr("DECIMALS");
            F.Size = !Dec ? 0 : Int(*Dec, "DECIMALS", 0, F.DataType == ftBCD ? 4 : F.Precision);
            if (F.DataType == ftBCD && F.Precision > 18)
                Error(QStringLiteral("WIDTH fora dos limites: %1").arg(*Width));
        } else if (ValueKind(F.DataType) == vkString && F.DataType != ftMemo && F.DataType != ftWideMemo &&
                   F.DataType != ftFmtMemo) {
            if (WideText(F.DataType)) {
                // Bytes are turned into characters: 40 gives Size 20, and 41 is refused because
                // half a character has no meaning. A missing WIDTH counts as 2, one character.
                const Integer W = !Width ? 2 : Int(*Width, "WIDTH", 2, MaxStringWidth * 2);
                if (W % 2 != 0)
                    Error(QStringLiteral("WIDTH fora dos limites: %1").arg(*Width));
                F.Size = W / 2;
            } else {
                F.Size = !Width ? 1 : Int(*Width, "WIDTH", 1, MaxStringWidth);
            }
        } else if (F.DataType == ftBytes || F.DataType == ftVarBytes) {
            F.Size = !Width ? 1 : Int(*Width, "WIDTH", 1, MaxStringWidth);
        }
        // Repeats the limits that both writers apply, so a field accepted here can also be written
        // again.
        if (const QString Fault = SizeFault(F); !Fault.isEmpty())
            Error(Fault);
        if (const QByteArrayView* V = Find("required"); V && Is(*V, "true"))
            F.Attributes.Include(faRequired);
        if (const QByteArrayView* V = Find("readonly"); V && Is(*V, "true"))
            F.Attributes.Include(faReadonly);
        // Field names are compared without regard to case. The attribute names need their own test
        // below, as two fields can differ in fieldname and still share an attrname.
        for (const TFieldInfo& Other : Store->Defs)
            if (rtl::AnsiSameText(Other.Name, F.Name))
                Error(rtl::Format(rtl::dbmsg::SDuplicateFieldName, {F.Name}));
        const QString Key = AttrName.toLower();
        if (AttrSlots.contains(Key))
            Error(rtl::Format(rtl::dbmsg::SDuplicateFieldName, {AttrName}));
        // The slot is the size of Defs before the field is added. AttrSlots, AttrNames and Defs
        // have to grow together, since one index stands for the same field in all of them.
        AttrSlots.insert(Key, static_cast<Integer>(Store->Defs.size()));
        AttrNames.push_back(AttrName.toUtf8());
        Store->Defs.push_back(F);
    }

    // Field numbers ("1", "1 2") within the fields.
    void CheckFieldNumbers(const QString& Name, const QString& Value) {
        // Repeated blanks are tolerated, but at least one number is needed. With two fields "1 2"
        // passes and "3" fails. The fields must already be read: with none yet the upper limit is
        // 0 and every number is refused.
        const QStringList Parts = Value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (Parts.isEmpty())
            Error(QStringLiteral("%1 inválido: %2").arg(Name, Value));
        for (const QString& P : Parts)
            Int(P, Name.toLatin1().constData(), 1, static_cast<Integer>(Store->Defs.size()));
    }

    TRecordValues ReadRow(int& RowState) {
        // Slots start as invalid variants, which stand for null, so a field without an attribute
        // needs no further work.
        TRecordValues Values(Store->Defs.size());
        RowState = 0;
        // Attributes usually come in field order: the next field's name is tried first.
        size_t Next = 0;
        for (const xml::TAttribute& At : X.Attributes()) {
            size_t Slot = 0;
            // With fields A, B, C and the attributes A and C, A is matched directly; C is not the
            // expected B, so it is looked up in AttrSlots and gives slot 2. This first comparison
            // is exact, and a name in another case also takes the lookup.
            if (Next < AttrNames.size() && At.Name == AttrNames[Next]) {
                Slot = Next;
            } else if (Is(At.Name, "RowState")) {
                // The range only rejects gross errors; AddPacketRow decides which states are
                // valid.
                RowState = Int(QString::fromUtf8(At.Value), "RowState", 0, 8);
                continue;
            } else {
                const auto It = AttrSlots.constFind(QString::fromUtf8(At.Name).toLower());
                if (It == AttrSlots.constEnd())
                    Error(QStringLiteral("atributo '%1' não corresponde a nenhum campo").arg(QString::fromUtf8(At.Name)));
                Slot = static_cast<size_t>(*It);
            }
            Next = Slot + 1;
            const TFieldInfo& F = Store->Defs[Slot];
            // Two attributes that differ only in case lead to the same slot. ParseValue leaves a
            // valid variant, so a valid slot means that the field already had its value.
            if (Values[Slot].isValid())
                Error(QStringLiteral("atributo '%1' repetido").arg(QString::fromUtf8(At.Name)));
            if (!ParseValue(At.Value, F, Values[Slot]))
                Error(rtl::Format(rtl::dbmsg::SFieldValueError, {F.Name}));
        }
        return Values;
    }

    void ReadRows() {
        TStore& S = *Store;
        // Lives across the loop because a state 1 row has to wait here for the state 8 row that
        // follows it.
        std::unique_ptr<TRecordValues> Original;
        while (NextChild()) {
            if (!Is(X.Name(), "ROW"))
                Error(QStringLiteral("elemento inesperado '%1'").arg(ElementName()));
            int RowState = 0;
            TRecordValues Values = ReadRow(RowState);
            // Comes after ReadRow, which needs the attributes of the ROW element; it then passes
            // over anything inside it.
            X.Skip();
            if (const QString Fault = AddPacketRow(S, std::move(Values), RowState, Original); !Fault.isEmpty())
                Error(Fault);
        }
        if (Original)
            Error(QStringLiteral("linha original sem a modificada"));
    }

    // Entry point of the reader. The scanner itself reports malformed XML; the test after the loop
    // covers text that holds no element at all.
    void Run() {
        bool Root = false;
        while (X.Next() == xml::TScanner::StartElement) {
            if (!Is(X.Name(), "DATAPACKET"))
                Error(QStringLiteral("elemento inesperado '%1'").arg(ElementName()));
            Root = true;
            ReadPacket();
        }
        if (!Root)
            Error(QStringLiteral("DATAPACKET ausente"));
    }

    // METADATA must come once and before ROWDATA, since ReadRow needs the field definitions.
    // ROWDATA may be missing, which gives a store with fields and no rows.
    void ReadPacket() {
        bool Meta = false;
        bool Rows = false;
        while (NextChild()) {
            if (Is(X.Name(), "METADATA") && !Meta) {
                Meta = true;
                ReadMetadata();
            } else if (Is(X.Name(), "ROWDATA") && Meta && !Rows) {
                Rows = true;
                ReadRows();
            } else {
                Error(QStringLiteral("elemento inesperado '%1'").arg(ElementName()));
            }
        }
        if (!Meta)
            Error(QStringLiteral("METADATA ausente"));
        Store->SlotCount = static_cast<Integer>(Store->Defs.size());
    }

    // FIELDS may appear once. PARAMS may repeat, and its attributes are added to those already
    // read, in document order.
    void ReadMetadata() {
        bool Fields = false;
        while (NextChild()) {
            if (Is(X.Name(), "FIELDS") && !Fields) {
                Fields = true;
                while (NextChild()) {
                    if (!Is(X.Name(), "FIELD"))
                        Error(QStringLiteral("elemento inesperado '%1'").arg(ElementName()));
                    ReadField();
                    X.Skip();
                }
            } else if (Is(X.Name(), "PARAMS")) {
                for (const xml::TAttribute& At : X.Attributes()) {
                    const QString Name = QString::fromUtf8(At.Name);
                    const QString Value = QString::fromUtf8(At.Value);
                    // These two hold field numbers and are checked; other parameters are kept as
                    // they are, without being interpreted.
                    if (Is(At.Name, "DEFAULT_ORDER") || Is(At.Name, "PRIMARY_KEY"))
                        CheckFieldNumbers(Name, Value);
                    Store->Params.emplace_back(Name, Value);
                }
                X.Skip();
            } else {
                Error(QStringLiteral("elemento inesperado '%1'").arg(ElementName()));
            }
        }
        if (Store->Defs.empty())
            Error(QStringLiteral("pacote sem campos"));
    }
};

// --- Binary -------------------------------------------------------------------------------------------

const char Signature[8] = {'T', 'N', 'X', 'P', 'A', 'C', 'K', '\0'};
// The reader accepts this number only. A change to the layout needs a new number here, or older
// packets would be misread instead of refused.
constexpr quint16 BinaryVersion = 1;
// Packets that start with these bytes are recognised by ReadBinary only to be refused as
// unsupported.
const unsigned char PlatformSignature[4] = {0x96, 0x19, 0xE0, 0xBD};

// Appends into a buffer that grows by doubling; Bytes() gives what was written.
class TWriter {
public:
    template <class T>
    void Put(T V) {
        // Numbers are stored little-endian on every machine: a quint32 of 1 is 01 00 00 00. A
        // packet can so move between hosts of different byte order.
        const T L = qToLittleEndian(V);
        Raw(&L, sizeof(T));
    }
    void Raw(const void* Data, size_t Count) {
        if (FPos + Count > FSize)
            Grow(Count);
        std::memcpy(FBase + FPos, Data, Count);
        FPos += Count;
    }
    // The length in bytes goes first, as 32 bits, because the content may contain any byte and has
    // no terminator.
    void Bytes(const QByteArray& B) {
        Put<quint32>(static_cast<quint32>(B.size()));
        Raw(B.constData(), static_cast<size_t>(B.size()));
    }
    void Text(const QString& S) {
        // The length counts UTF-16 units and not bytes: "AB" is 02 00 00 00 followed by 41 00 42
        // 00. TReader::Text doubles it again.
        Put<quint32>(static_cast<quint32>(S.size()));
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            Raw(S.utf16(), static_cast<size_t>(S.size()) * 2);
        } else {
            for (const QChar C : S)
                Put<quint16>(C.unicode());
        }
    }
    void Reserve(size_t Count) {
        if (FPos + Count > FSize)
            Grow(Count);
    }
    // Has to be the last call on a writer: it cuts off the unused room at the end, and nothing may
    // be written after it.
    QByteArray Bytes() {
        FOut.resize(static_cast<qsizetype>(FPos));
        return FOut;
    }

private:
    void Grow(size_t Count) {
        // Takes the larger of twice the old size and what is needed plus 4096, so a first write of
        // 8 bytes makes room for 4104. Doubling keeps the number of copies small for long packets.
        FSize = std::max(FSize * 2, FPos + Count + 4096);
        FOut.resize(static_cast<qsizetype>(FSize));
        // Resizing may move the data, so the base pointer has to be fetched again each time.
        FBase = FOut.data();
    }
    QByteArray FOut;
    char* FBase = nullptr;
    size_t FPos = 0;
    size_t FSize = 0;
};

// Walks through the packet once, front to back. Each read calls Need before it touches P, so a
// packet cut short ends in an error and not in a read past its end.
class TReader {
public:
    // Reads Data from Offset on; Data must outlive the reader.
    TReader(const QByteArray& Data, qsizetype Offset)
        : P(Data.constData() + Offset), End(Data.constData() + Data.size()) {}
    template <class T>
    T Get() {
        Need(sizeof(T));
        T V;
        // Values lie at any offset in the packet, so they are copied out instead of being read
        // through a pointer that might be misaligned.
        std::memcpy(&V, P, sizeof(T));
        P += sizeof(T);
        return qFromLittleEndian(V);
    }
    void Need(size_t N) const {
        // Compares N with the bytes left instead of forming P + N, which could pass the end of the
        // address range for a huge N.
        if (static_cast<size_t>(End - P) < N)
            Fail(QStringLiteral("pacote truncado"));
    }
    QByteArray Bytes() {
        const quint32 N = Get<quint32>();
        // Tested before the array is created, so a false length does not lead to a large
        // allocation.
        Need(N);
        QByteArray B(P, static_cast<qsizetype>(N));
        P += N;
        return B;
    }
    QString Text() {
        const quint32 N = Get<quint32>();
        // The count is widened before it is doubled; in 32 bits 0x80000000 times 2 would wrap to 0
        // and pass the test.
        Need(static_cast<size_t>(N) * 2);
        QString S(static_cast<qsizetype>(N), Qt::Uninitialized);
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            std::memcpy(S.data(), P, static_cast<size_t>(N) * 2);
        } else {
            for (quint32 i = 0; i < N; ++i) {
                quint16 C;
                std::memcpy(&C, P + static_cast<size_t>(i) * 2, 2);
                S[i] = QChar(qFromLittleEndian(C));
            }
        }
        P += static_cast<size_t>(N) * 2;
        return S;
    }
    bool AtEnd() const { return P == End; }
    size_t Left() const { return static_cast<size_t>(End - P); }

private:
    const char* P;
    const char* End;
};

template <class T>
const T* Stored(const QVariant& V) {
    // Gives a pointer into V without copying, valid as long as V is unchanged, or null when V
    // holds another type than T.
    return V.typeId() == qMetaTypeId<T>() ? static_cast<const T*>(V.constData()) : nullptr;
}

// Tries first to use the stored value in place. A variant of another type, an integer in a double
// field for example, leaves the first switch and is converted in the second. Both must write the
// same bytes for a kind, and GetValue must read them.
void PutValue(TWriter& W, const QVariant& V, TValueKind Kind) {
    // Slots hold the field's storage type: read in place when they do.
    switch (Kind) {
        case vkInt:
            if (const int* P = Stored<int>(V))
                return W.Put<qint32>(*P);
            break;
        case vkDouble:
            if (const double* P = Stored<double>(V)) {
                // The double travels as its bit pattern in an integer, which Put can bring into
                // byte order, and so comes back exactly.
                quint64 Bits;
                std::memcpy(&Bits, P, 8);
                return W.Put<quint64>(Bits);
            }
            break;
        case vkDate:
            if (const TDateTime* P = Stored<TDateTime>(V)) {
                quint64 Bits;
                std::memcpy(&Bits, &P->Value, 8);
                return W.Put<quint64>(Bits);
            }
            break;
        case vkCurrency:
            if (const Currency* P = Stored<Currency>(V))
                return W.Put<qint64>(P->Raw());
            break;
        case vkString:
            if (const QString* P = Stored<QString>(V))
                return W.Text(*P);
            break;
        default:
            break;
    }
    switch (Kind) {
        case vkInt:
            W.Put<qint32>(V.toInt());
            break;
        case vkInt64:
            W.Put<qint64>(V.toLongLong());
            break;
        case vkDouble: {
            const double D = V.toDouble();
            quint64 Bits;
            std::memcpy(&Bits, &D, 8);
            W.Put<quint64>(Bits);
            break;
        }
        case vkBool:
            W.Put<quint8>(V.toBool() ? 1 : 0);
            break;
        case vkDate: {
            const double D = V.value<TDateTime>().Value;
            quint64 Bits;
            std::memcpy(&Bits, &D, 8);
            W.Put<quint64>(Bits);
            break;
        }
        case vkCurrency:
            W.Put<qint64>(V.value<Currency>().Raw());
            break;
        case vkBcd: {
            const TBcd B = V.value<TBcd>();
            // The 128-bit number goes out as two halves, low one first. The cast to unsigned keeps
            // the bits of a negative number, so -1 is written as two halves with every bit set.
            W.Put<quint64>(static_cast<quint64>(static_cast<unsigned __int128>(B.Value)));
            W.Put<quint64>(static_cast<quint64>(static_cast<unsigned __int128>(B.Value) >> 64));
            W.Put<quint8>(B.Precision);
            W.Put<quint8>(B.Scale);
            break;
        }
        case vkString:
            W.Text(V.toString());
            break;
        case vkBytes:
            W.Bytes(V.toByteArray());
            break;
        case vkNone:
            break;
    }
}

// Reads exactly what PutValue writes for the kind. No kind or length marks the value in general,
// so a difference between the two would shift everything that follows.
QVariant GetValue(TReader& R, TValueKind Kind) {
    switch (Kind) {
        case vkInt:
            return R.Get<qint32>();
        case vkInt64:
            return QVariant::fromValue<qint64>(R.Get<qint64>());
        case vkDouble:
        case vkDate: {
            const quint64 Bits = R.Get<quint64>();
            double D;
            std::memcpy(&D, &Bits, 8);
            // The same limits CheckWritable applies before writing, tested again because the bits
            // in a packet can form NaN or a date out of range.
            if (!FiniteValue(D, Kind))
                Fail(QStringLiteral("valor fora dos limites"));
            if (Kind == vkDate)
                return QVariant::fromValue(TDateTime(D));
            return D;
        }
        case vkBool: {
            const quint8 B = R.Get<quint8>();
            // Only the two bytes the writer uses are accepted; another value suggests that the
            // reading position is wrong.
            if (B > 1)
                Fail(QStringLiteral("valor lógico inválido"));
            return B == 1;
        }
        case vkCurrency:
            return QVariant::fromValue(Currency::FromRaw(R.Get<qint64>()));
        case vkBcd: {
            const quint64 Low = R.Get<quint64>();
            const quint64 High = R.Get<quint64>();
            TBcd B;
            // Low must be read before High. The halves are joined unsigned and then cast back,
            // which restores the sign.
            B.Value = static_cast<__int128>((static_cast<unsigned __int128>(High) << 64) | Low);
            B.Precision = R.Get<quint8>();
            B.Scale = R.Get<quint8>();
            if (B.Precision > rtl::MaxFMTBcdDigits || B.Scale > rtl::MaxFMTBcdDigits)
                Fail(QStringLiteral("valor BCD inválido"));
            return QVariant::fromValue(B);
        }
        case vkString:
            return R.Text();
        case vkBytes:
            return R.Bytes();
        case vkNone:
            break;
    }
    return QVariant();
}

// The order is signature, version, fields, parameters, row count, rows, and ReadBinary reads the
// same sequence. Each list has its count in front, as nothing marks its end.
QByteArray WriteBinary(const TStore& Store) {
    TWriter W;
    W.Raw(Signature, sizeof(Signature));
    W.Put<quint16>(BinaryVersion);
    W.Put<quint32>(static_cast<quint32>(Store.Defs.size()));
    std::vector<TValueKind> Kinds;
    for (const TFieldInfo& F : Store.Defs) {
        Kinds.push_back(ValueKind(F.DataType));
        if (Kinds.back() == vkNone)
            rtl::DatabaseErrorFmt(rtl::dbmsg::SFieldAccessError, {F.Name, rtl::FieldTypeDisplayName(F.DataType)});
        if (const QString Fault = SizeFault(F); !Fault.isEmpty())
            rtl::DatabaseErrorFmt(rtl::cdsmsg::SInvalidPacket, {F.Name + QStringLiteral(": ") + Fault});
        W.Text(F.Name);
        // The type is stored as its enum number, so the order of TFieldType is part of the format:
        // a value inserted in the middle would change the meaning of existing packets.
        W.Put<quint16>(static_cast<quint16>(F.DataType));
        // Other types carry no size, as in XML.
        W.Put<qint32>(Sized(F.DataType) ? F.Size : 0);
        W.Put<qint32>(Sized(F.DataType) ? F.Precision : 0);
        // Bit 1 is required and bit 2 read-only, so 3 means both; the reader refuses anything
        // above 3.
        W.Put<quint8>(static_cast<quint8>((F.Attributes.Contains(faRequired) ? 1 : 0) |
                                          (F.Attributes.Contains(faReadonly) ? 2 : 0)));
    }
    W.Put<quint32>(static_cast<quint32>(Store.Params.size()));
    for (const auto& [Name, Value] : Store.Params) {
        W.Text(Name);
        W.Text(Value);
    }
    quint64 Count = 0;
    // Rows are counted by the same walk that writes them, since the count is not the number of
    // rows in the store: a modified row counts twice and one inserted and then deleted not at all.
    ForEachPacketRow(Store, [&](const TRecordValues&, int) { ++Count; });
    W.Put<quint64>(Count);
    // An estimate that saves most of the growing: one state byte for a row and, for each field, a
    // null flag and eight bytes. 1000 rows of 3 fields reserve 28000 bytes. Long strings and BCD
    // values take more, and the writer then grows as usual.
    W.Reserve(static_cast<size_t>(Count * (1 + Kinds.size() * 9)));
    auto PutRow = [&](const TRecordValues& Values, int RowState) {
        W.Put<quint8>(static_cast<quint8>(RowState));
        for (size_t i = 0; i < Kinds.size(); ++i) {
            const QVariant& V = Values[i];
            const bool Null = !V.isValid() || V.isNull();
            // The flag is written for every field, and a value follows only after a 1. The reader
            // relies on it to know whether to call GetValue.
            W.Put<quint8>(Null ? 0 : 1);
            if (!Null) {
                CheckWritable(V, Kinds[i], Store.Defs[i]);
                PutValue(W, V, Kinds[i]);
            }
        }
    };
    ForEachPacketRow(Store, PutRow);
    return W.Bytes();
}

}  // namespace

// Xml writes ASCII with character references and XmlUtf8 writes the characters themselves; ReadXml
// takes both.
QByteArray Write(const TStore& Store, TFormat Format) {
    switch (Format) {
        case TFormat::Binary:
            return WriteBinary(Store);
        case TFormat::Xml:
            return WriteXml(Store, false);
        case TFormat::XmlUtf8:
            return WriteXml(Store, true);
    }
    return QByteArray();
}

std::shared_ptr<TStore> ReadXml(const QByteArray& Packet) {
    try {
        qsizetype Body = 0;
        // Text has to live as long as the reader, which works on views of it.
        const QByteArray Text = Utf8Packet(Packet, Body);
        TXmlReader R(Text, Body);
        R.Run();
        return std::move(R.Store);
    } catch (const xml::TError& E) {
        // Gives the scanner's faults, and those of Utf8Packet, the same message form that
        // TXmlReader::Error uses, so callers handle one kind of error for bad XML.
        rtl::DatabaseErrorFmt(rtl::cdsmsg::SInvalidXmlPacket, {E.Line, E.What});
    }
}

std::shared_ptr<TStore> ReadBinary(const QByteArray& Packet) {
    if (Packet.size() >= 4 && std::memcmp(Packet.constData(), PlatformSignature, 4) == 0)
        rtl::DatabaseError(rtl::cdsmsg::SUnsupportedPacket);
    if (Packet.size() < static_cast<qsizetype>(sizeof(Signature)) ||
        std::memcmp(Packet.constData(), Signature, sizeof(Signature)) != 0)
        rtl::DatabaseError(rtl::cdsmsg::SUnsupportedPacket);
    TReader R(Packet, sizeof(Signature));
    const quint16 Version = R.Get<quint16>();
    // Tested before anything else is read, as the rest of the layout depends on it.
    if (Version != BinaryVersion)
        Fail(QStringLiteral("versão %1 desconhecida").arg(Version));
    auto Store = std::make_shared<TStore>();
    const quint32 FieldCount = R.Get<quint32>();
    // Bounded before the loop; a packet without fields is refused, as in the XML form.
    if (FieldCount == 0 || FieldCount > static_cast<quint32>(MaxFields))
        Fail(QStringLiteral("número de campos fora dos limites: %1").arg(FieldCount));
    std::vector<TValueKind> Kinds;
    for (quint32 i = 0; i < FieldCount; ++i) {
        TFieldInfo F;
        F.Name = R.Text();
        const quint16 Type = R.Get<quint16>();
        // A number beyond the known types is replaced by ftUnknown and not cast, so no value
        // outside the enum gets any further.
        F.DataType = Type < FieldTypeCount ? static_cast<TFieldType>(Type) : ftUnknown;
        F.Size = R.Get<qint32>();
        F.Precision = R.Get<qint32>();
        const quint8 Flags = R.Get<quint8>();
        if (F.Name.isEmpty() || ValueKind(F.DataType) == vkNone)
            Fail(QStringLiteral("campo '%1' de tipo %2 desconhecido").arg(F.Name).arg(Type));
        if (Flags > 3)
            Fail(QStringLiteral("atributos do campo '%1' inválidos").arg(F.Name));
        if (const QString Fault = SizeFault(F); !Fault.isEmpty())
            Fail(F.Name + QStringLiteral(": ") + Fault);
        // Unsized types must have the zeros that WriteBinary puts there.
        if (!Sized(F.DataType) && (F.Size != 0 || F.Precision != 0))
            Fail(QStringLiteral("tamanho do campo '%1' fora dos limites").arg(F.Name));
        for (const TFieldInfo& Other : Store->Defs)
            if (rtl::AnsiSameText(Other.Name, F.Name))
                rtl::DatabaseErrorFmt(rtl::dbmsg::SDuplicateFieldName, {F.Name});
        if (Flags & 1)
            F.Attributes.Include(faRequired);
        if (Flags & 2)
            F.Attributes.Include(faReadonly);
        Kinds.push_back(ValueKind(F.DataType));
        Store->Defs.push_back(F);
    }
    Store->SlotCount = static_cast<Integer>(FieldCount);
    const quint32 ParamCount = R.Get<quint32>();
    // A parameter takes at least 8 bytes, the two length counts of its empty texts. With 40 bytes
    // left at most 5 can follow, so a count of 10 is refused before any is read.
    if (ParamCount > R.Left() / 8)
        Fail(QStringLiteral("pacote truncado"));
    for (quint32 i = 0; i < ParamCount; ++i) {
        QString Name = R.Text();
        QString Value = R.Text();
        Store->Params.emplace_back(std::move(Name), std::move(Value));
    }
    const quint64 RowCount = R.Get<quint64>();
    // Each row holds at least its state and one null flag per field.
    if (RowCount > R.Left() / (1 + FieldCount))
        Fail(QStringLiteral("pacote truncado"));
    std::unique_ptr<TRecordValues> Original;
    // Reserved only after the count was tested against the bytes that remain, so the packet's size
    // limits the memory asked for.
    Store->Rows.reserve(static_cast<size_t>(RowCount));
    for (quint64 n = 0; n < RowCount; ++n) {
        const int State = R.Get<quint8>();
        TRecordValues Values(FieldCount);
        for (quint32 i = 0; i < FieldCount; ++i) {
            const quint8 Flag = R.Get<quint8>();
            if (Flag > 1)
                Fail(QStringLiteral("marca de nulo inválida"));
            // With flag 0 the slot stays an invalid variant, which is how a null is held; no bytes
            // follow it in the packet.
            if (Flag == 1)
                Values[i] = GetValue(R, Kinds[i]);
        }
        if (const QString Fault = AddPacketRow(*Store, std::move(Values), State, Original); !Fault.isEmpty())
            Fail(Fault);
    }
    if (Original)
        Fail(QStringLiteral("linha original sem a modificada"));
    // The counts must account for the whole packet; leftover bytes mean that they and the content
    // disagree.
    if (!R.AtEnd())
        Fail(QStringLiteral("bytes a mais no fim"));
    return Store;
}

std::shared_ptr<TStore> Read(const QByteArray& Packet) {
    // A UTF-8 mark and blanks are passed over only to find the first real character. ReadXml still
    // gets the whole packet and deals with the mark itself.
    qsizetype At = Packet.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (At < Packet.size() && (Packet[At] == ' ' || Packet[At] == '\t' || Packet[At] == '\r' || Packet[At] == '\n'))
        ++At;
    if (At < Packet.size() && Packet[At] == '<')
        return ReadXml(Packet);
    // In UTF-16 the packet begins with its order mark, so the test for "<" above does not find it.
    if (Packet.startsWith("\xFF\xFE") || Packet.startsWith("\xFE\xFF"))
        return ReadXml(Packet);
    // Everything else comes here, an empty packet included, and is refused there when the
    // signature does not match.
    return ReadBinary(Packet);
}

}  // namespace cds::packet
