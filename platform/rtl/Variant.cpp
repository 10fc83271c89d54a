#include "platform/rtl/Variant.h"

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/StrUtils.h"

namespace rtl {
namespace {
using Int128 = __int128;

// Caps what one VarArrayCreate may allocate.
constexpr Int64 MaxArrayElements = Int64(1) << 24;
constexpr qsizetype MaxArrayDims = 64;

[[noreturn]] void CastError(TVarType From, TVarType To) {
    throw EVariantTypeCastError(
        QStringLiteral("Não foi possível converter variante do tipo (%1) para o tipo (%2)")
            .arg(VarTypeAsText(From), VarTypeAsText(To)));
}

[[noreturn]] void ConvertOverflow(TVarType From, TVarType To) {
    throw EVariantOverflowError(QStringLiteral("Estouro ao converter variante do tipo (%1) para o tipo (%2)")
                                    .arg(VarTypeAsText(From), VarTypeAsText(To)));
}

[[noreturn]] void OperationOverflow() {
    throw EVariantOverflowError(QStringLiteral("Estouro de capacidade em operação com variantes"));
}

[[noreturn]] void InvalidOp() {
    throw EVariantInvalidOpError(QStringLiteral("Operação de variante inválida"));
}

[[noreturn]] void InvalidArg() {
    throw EVariantInvalidArgError(QStringLiteral("Argumento de variante inválido"));
}

[[noreturn]] void BadIndex() {
    throw EVariantBadIndexError(QStringLiteral("Índice de array variante fora dos limites"));
}

[[noreturn]] void NotAnArray() {
    throw EVariantNotAnArrayError(QStringLiteral("Variante não é um array"));
}

[[noreturn]] void ArrayCreateError() {
    throw EVariantArrayCreateError(QStringLiteral("Erro ao criar array variante"));
}

template <typename T>
const T& As(const QVariant& V) {
    return *static_cast<const T*>(V.constData());
}

// What a value is for conversion and arithmetic.
enum class TKind { Empty, Null, Boolean, Integer, Float, Currency, Bcd, Date, String, Other };

TKind KindOf(TVarType T) {
    if ((T & varArray) != 0) {
        return TKind::Other;
    }
    switch (T) {
        case varEmpty:
            return TKind::Empty;
        case varNull:
            return TKind::Null;
        case varBoolean:
            return TKind::Boolean;
        case varSmallint:
        case varInteger:
        case varShortInt:
        case varByte:
        case varWord:
        case varLongWord:
        case varInt64:
        case varUInt64:
            return TKind::Integer;
        case varSingle:
        case varDouble:
            return TKind::Float;
        case varCurrency:
            return TKind::Currency;
        case varFMTBcd:
            return TKind::Bcd;
        case varDate:
            return TKind::Date;
        case varOleStr:
        case varString:
        case varUString:
            return TKind::String;
        default:
            return TKind::Other;
    }
}

// Width class of an integer result: 0 Integer, 1 Int64, 2 UInt64.
int IntegerRank(TVarType T) {
    switch (T) {
        case varLongWord:
        case varInt64:
            return 1;
        case varUInt64:
            return 2;
        default:
            return 0;
    }
}

// The value of a Boolean (-1 or 0) or integer variant.
Int128 IntegerValue(const QVariant& V) {
    switch (V.metaType().id()) {
        case QMetaType::Bool:
            return As<bool>(V) ? -1 : 0;
        case QMetaType::Int:
            return As<int>(V);
        case QMetaType::UInt:
            return As<uint>(V);
        case QMetaType::LongLong:
            return As<qlonglong>(V);
        case QMetaType::ULongLong:
            return As<qulonglong>(V);
        case QMetaType::Long:
            return As<long>(V);
        case QMetaType::ULong:
            return As<unsigned long>(V);
        case QMetaType::Short:
            return As<short>(V);
        case QMetaType::UShort:
            return As<ushort>(V);
        case QMetaType::Char:
            return As<char>(V);
        case QMetaType::SChar:
            return As<signed char>(V);
        case QMetaType::UChar:
            return As<uchar>(V);
        default:
            return 0;
    }
}

double FloatValue(const QVariant& V) {
    return V.metaType().id() == QMetaType::Float ? double(As<float>(V)) : As<double>(V);
}

TDateTime DateValue(const QVariant& V) {
    switch (V.metaType().id()) {
        case QMetaType::QDate:
            return QDateToDateTime(As<QDate>(V));
        case QMetaType::QTime:
            return QTimeToDateTime(As<QTime>(V));
        case QMetaType::QDateTime:
            return QDateTimeToDateTime(As<QDateTime>(V));
        default:
            return As<TDateTime>(V);
    }
}

QString StringValue(const QVariant& V) {
    switch (V.metaType().id()) {
        case QMetaType::QChar:
            return QString(As<QChar>(V));
        case QMetaType::QByteArray:
            return codepage::Decode(As<QByteArray>(V));
        default:
            return As<QString>(V);
    }
}

template <typename T>
T Narrow(Int128 Value, TVarType From, TVarType To) {
    if (Value < Int128(std::numeric_limits<T>::min()) || Value > Int128(std::numeric_limits<T>::max())) {
        ConvertOverflow(From, To);
    }
    return static_cast<T>(Value);
}

// Nearest integer, ties to even, within the Int64 and UInt64 ranges.
Int128 RoundFloat(double X, TVarType From, TVarType To) {
    constexpr double TwoTo63 = 9223372036854775808.0;
    if (!(X >= -TwoTo63 && X < 2 * TwoTo63)) {
        ConvertOverflow(From, To);
    }
    if (X < TwoTo63) {
        return Round(X);
    }
    return Int128(static_cast<UInt64>(std::nearbyint(X)));
}

Int128 ToInteger(const QVariant& V, TVarType To) {
    const TVarType from = VarType(V);
    switch (KindOf(from)) {
        case TKind::Empty:
            return 0;
        case TKind::Boolean:
        case TKind::Integer:
            return IntegerValue(V);
        case TKind::Float:
            return RoundFloat(FloatValue(V), from, To);
        case TKind::Currency:
            return As<Currency>(V).ToInt64();
        case TKind::Bcd:
            try {
                return BcdToInt64(BcdRound(As<TBcd>(V), 0));
            } catch (const EBcdException&) {
                ConvertOverflow(from, To);
            }
        case TKind::Date:
            return RoundFloat(DateValue(V).Value, from, To);
        case TKind::String: {
            const QString s = StringValue(V);
            Int64 i = 0;
            if (TryStrToInt64(s, i)) {
                return i;
            }
            double d = 0;
            if (TryStrToFloat(s, d)) {
                return RoundFloat(d, from, To);
            }
            break;
        }
        case TKind::Null:
        case TKind::Other:
            break;
    }
    CastError(from, To);
}

double ToFloat(const QVariant& V, TVarType To) {
    const TVarType from = VarType(V);
    switch (KindOf(from)) {
        case TKind::Empty:
            return 0;
        case TKind::Boolean:
        case TKind::Integer:
            return double(IntegerValue(V));
        case TKind::Float:
            return FloatValue(V);
        case TKind::Currency:
            return As<Currency>(V).ToDouble();
        case TKind::Bcd:
            return BcdToDouble(As<TBcd>(V));
        case TKind::Date:
            return DateValue(V).Value;
        case TKind::String: {
            double d = 0;
            if (TryStrToFloat(StringValue(V), d)) {
                return d;
            }
            break;
        }
        case TKind::Null:
        case TKind::Other:
            break;
    }
    CastError(from, To);
}

Currency ToCurrency(const QVariant& V, TVarType To) {
    const TVarType from = VarType(V);
    Currency c;
    switch (KindOf(from)) {
        case TKind::Empty:
            return c;
        case TKind::Boolean:
        case TKind::Integer: {
            const Int128 i = IntegerValue(V);
            constexpr Int64 limit = std::numeric_limits<Int64>::max() / Currency::Scale;
            if (i > limit || i < -limit) {
                ConvertOverflow(from, To);
            }
            return Currency::FromRaw(static_cast<Int64>(i) * Currency::Scale);
        }
        case TKind::Float:
        case TKind::Date:
            if (!TryFloatToCurr(ToFloat(V, To), c)) {
                ConvertOverflow(from, To);
            }
            return c;
        case TKind::Currency:
            return As<Currency>(V);
        case TKind::Bcd:
            try {
                return BcdToCurr(As<TBcd>(V));
            } catch (const EBcdException&) {
                ConvertOverflow(from, To);
            }
        case TKind::String:
            if (TryStrToCurr(StringValue(V), c)) {
                return c;
            }
            break;
        case TKind::Null:
        case TKind::Other:
            break;
    }
    CastError(from, To);
}

TBcd ToBcd(const QVariant& V, TVarType To) {
    const TVarType from = VarType(V);
    switch (KindOf(from)) {
        case TKind::Empty:
            return TBcd();
        case TKind::Boolean:
        case TKind::Integer: {
            const Int128 i = IntegerValue(V);
            if (i > std::numeric_limits<Int64>::max() || i < std::numeric_limits<Int64>::min()) {
                return StrToBcd(QString::number(static_cast<UInt64>(i)));
            }
            return IntegerToBcd(static_cast<Int64>(i));
        }
        case TKind::Float:
        case TKind::Date:
            return DoubleToBcd(ToFloat(V, To));
        case TKind::Currency:
            return CurrToBcd(As<Currency>(V));
        case TKind::Bcd:
            return As<TBcd>(V);
        case TKind::String: {
            TBcd b;
            if (TryStrToBcd(StringValue(V), b)) {
                return b;
            }
            break;
        }
        case TKind::Null:
        case TKind::Other:
            break;
    }
    CastError(from, To);
}

TDateTime ToDate(const QVariant& V, TVarType To) {
    const TVarType from = VarType(V);
    switch (KindOf(from)) {
        case TKind::Empty:
            return TDateTime();
        case TKind::Boolean:
        case TKind::Integer:
        case TKind::Float:
        case TKind::Currency:
        case TKind::Bcd:
            return TDateTime(ToFloat(V, To));
        case TKind::Date:
            return DateValue(V);
        case TKind::String: {
            TDateTime d;
            if (TryStrToDateTime(StringValue(V), d)) {
                return d;
            }
            break;
        }
        case TKind::Null:
        case TKind::Other:
            break;
    }
    CastError(from, To);
}

bool ToBool(const QVariant& V, TVarType To) {
    const TVarType from = VarType(V);
    switch (KindOf(from)) {
        case TKind::Empty:
            return false;
        case TKind::Boolean:
        case TKind::Integer:
            return IntegerValue(V) != 0;
        case TKind::Float:
            return FloatValue(V) != 0;
        case TKind::Currency:
            return As<Currency>(V).Raw() != 0;
        case TKind::Bcd:
            return !BcdIsZero(As<TBcd>(V));
        case TKind::Date:
            return DateValue(V).Value != 0;
        case TKind::String: {
            const QString s = StringValue(V);
            if (SameText(s, QStringLiteral("True"))) {
                return true;
            }
            if (SameText(s, QStringLiteral("False"))) {
                return false;
            }
            double d = 0;
            if (TryStrToFloat(s, d)) {
                return d != 0;
            }
            break;
        }
        case TKind::Null:
        case TKind::Other:
            break;
    }
    CastError(from, To);
}

QString ToText(const QVariant& V, TVarType To, bool NullAsEmpty) {
    const TVarType from = VarType(V);
    switch (KindOf(from)) {
        case TKind::Empty:
            return QString();
        case TKind::Null:
            if (NullAsEmpty) {
                return QString();
            }
            break;
        case TKind::Boolean:
            return As<bool>(V) ? QStringLiteral("True") : QStringLiteral("False");
        case TKind::Integer: {
            const Int128 i = IntegerValue(V);
            if (i > std::numeric_limits<Int64>::max()) {
                return QString::number(static_cast<UInt64>(i));
            }
            return IntToStr(static_cast<Int64>(i));
        }
        case TKind::Float:
            return FloatToStr(FloatValue(V));
        case TKind::Currency:
            return CurrToStr(As<Currency>(V));
        case TKind::Bcd:
            return BcdToStr(As<TBcd>(V));
        case TKind::Date:
            return DateTimeToStr(DateValue(V));
        case TKind::String:
            return StringValue(V);
        case TKind::Other:
            break;
    }
    CastError(from, To);
}

// --- Arrays -------------------------------------------------------------------------------------

bool IsPlainList(const QVariant& A) {
    return A.metaType().id() == QMetaType::QVariantList;
}

bool IsVarArray(const QVariant& A) {
    return A.metaType() == QMetaType::fromType<TVarArray>();
}

bool IsElementType(TVarType T) {
    switch (T) {
        case varSmallint:
        case varInteger:
        case varSingle:
        case varDouble:
        case varCurrency:
        case varDate:
        case varOleStr:
        case varBoolean:
        case varVariant:
        case varShortInt:
        case varByte:
        case varWord:
        case varLongWord:
        case varInt64:
        case varUInt64:
            return true;
        default:
            return false;
    }
}

// Elements of dimension Dim onwards from Pos, as nested lists.
QVariantList NestedItems(const TVarArray& A, qsizetype Dim, qsizetype& Pos) {
    const TVarArrayBound& b = A.Bounds[Dim];
    const Int64 count = Int64(b.HighBound) - b.LowBound + 1;
    QVariantList result;
    for (Int64 i = 0; i < count && Pos < A.Items.size(); ++i) {
        if (Dim + 1 == A.Bounds.size()) {
            result.append(A.Items[Pos++]);
        } else {
            result.append(QVariant(NestedItems(A, Dim + 1, Pos)));
        }
    }
    return result;
}

QVariantList ArrayToList(const TVarArray& A) {
    qsizetype pos = 0;
    return A.Bounds.isEmpty() ? QVariantList() : NestedItems(A, 0, pos);
}

void RegisterArrayConverter() {
    static const bool registered = QMetaType::registerConverter<TVarArray, QVariantList>(&ArrayToList);
    Q_UNUSED(registered);
}

// Position in the items of the element at Indices.
qsizetype ItemIndex(const QVariant& A, const QList<Integer>& Indices) {
    if (IsPlainList(A)) {
        if (Indices.size() != 1) {
            InvalidArg();
        }
        if (Indices[0] < 0 || Indices[0] >= As<QVariantList>(A).size()) {
            BadIndex();
        }
        return Indices[0];
    }
    if (!IsVarArray(A)) {
        NotAnArray();
    }
    const TVarArray& a = As<TVarArray>(A);
    if (Indices.size() != a.Bounds.size()) {
        InvalidArg();
    }
    Int64 pos = 0;
    for (qsizetype d = 0; d < Indices.size(); ++d) {
        const TVarArrayBound& b = a.Bounds[d];
        if (Indices[d] < b.LowBound || Indices[d] > b.HighBound) {
            BadIndex();
        }
        pos = pos * (Int64(b.HighBound) - b.LowBound + 1) + (Indices[d] - b.LowBound);
        if (pos >= a.Items.size()) {
            BadIndex();
        }
    }
    return pos;
}

TVarArrayBound BoundOf(const QVariant& A, Integer Dim) {
    if (IsPlainList(A)) {
        if (Dim != 1) {
            BadIndex();
        }
        return {0, Integer(As<QVariantList>(A).size() - 1)};
    }
    if (!IsVarArray(A)) {
        NotAnArray();
    }
    const TVarArray& a = As<TVarArray>(A);
    if (Dim < 1 || Dim > a.Bounds.size()) {
        BadIndex();
    }
    return a.Bounds[Dim - 1];
}

// --- Arithmetic ---------------------------------------------------------------------------------

enum class TOp { Add, Sub, Mul, Div, IntDiv, Mod };

// Integer while it fits, then Int64; UInt64 only with a UInt64 operand.
QVariant IntegerResult(Int128 Value, int Rank) {
    const bool fitsInteger =
        Value >= std::numeric_limits<Integer>::min() && Value <= std::numeric_limits<Integer>::max();
    const bool fitsInt64 =
        Value >= std::numeric_limits<Int64>::min() && Value <= std::numeric_limits<Int64>::max();
    const bool fitsUInt64 = Value >= 0 && Value <= Int128(std::numeric_limits<UInt64>::max());
    if (Rank == 0 && fitsInteger) {
        return QVariant(static_cast<int>(Value));
    }
    if (Rank == 2 && fitsUInt64) {
        return QVariant(static_cast<qulonglong>(Value));
    }
    if (fitsInt64) {
        return QVariant(static_cast<qlonglong>(Value));
    }
    OperationOverflow();
}

QVariant FloatResult(double Result, double A, double B) {
    if (std::isinf(Result) && std::isfinite(A) && std::isfinite(B)) {
        throw EOverflow(QStringLiteral("Estouro de ponto flutuante"));
    }
    return QVariant(Result);
}

double FloatDivide(double A, double B) {
    if (B == 0) {
        if (A == 0 || std::isnan(A)) {
            throw EInvalidOp(QStringLiteral("Operação de ponto flutuante inválida"));
        }
        throw EZeroDivide(QStringLiteral("Divisão de ponto flutuante por zero"));
    }
    return A / B;
}

QVariant IntegerOp(Int128 A, Int128 B, int Rank, TOp Op) {
    Int128 r = 0;
    switch (Op) {
        case TOp::Add:
            r = A + B;
            break;
        case TOp::Sub:
            r = A - B;
            break;
        case TOp::Mul:
            if (__builtin_mul_overflow(A, B, &r)) {
                OperationOverflow();
            }
            break;
        case TOp::IntDiv:
        case TOp::Mod:
            if (B == 0) {
                throw EDivByZero(QStringLiteral("Divisão por zero"));
            }
            r = Op == TOp::IntDiv ? A / B : A % B;
            break;
        case TOp::Div:
            return FloatResult(FloatDivide(double(A), double(B)), double(A), double(B));
    }
    return IntegerResult(r, Rank);
}

QVariant FloatOp(double A, double B, TOp Op) {
    switch (Op) {
        case TOp::Add:
            return FloatResult(A + B, A, B);
        case TOp::Sub:
            return FloatResult(A - B, A, B);
        case TOp::Mul:
            return FloatResult(A * B, A, B);
        default:
            return FloatResult(FloatDivide(A, B), A, B);
    }
}

QVariant BcdOp(const TBcd& A, const TBcd& B, TOp Op) {
    switch (Op) {
        case TOp::Add:
            return QVariant::fromValue(BcdAdd(A, B));
        case TOp::Sub:
            return QVariant::fromValue(BcdSubtract(A, B));
        case TOp::Mul:
            return QVariant::fromValue(BcdMultiply(A, B));
        default:
            return QVariant::fromValue(BcdDivide(A, B));
    }
}

QVariant CurrencyOp(const Currency& A, const Currency& B, TOp Op) {
    switch (Op) {
        case TOp::Add:
            return QVariant::fromValue(A + B);
        case TOp::Sub:
            return QVariant::fromValue(A - B);
        case TOp::Mul:
            return QVariant::fromValue(A * B);
        default:
            return QVariant::fromValue(A / B);
    }
}

// Unassigned read as the zero of type T, for an operation or comparison with a value of type T.
QVariant ZeroLike(TVarType T) {
    switch (KindOf(T)) {
        case TKind::Other:
            InvalidOp();
        case TKind::String:
            return QVariant(QString());
        case TKind::Empty:
            return QVariant(0);
        default:
            return VarAsType(QVariant(), T);
    }
}

QVariant BinaryOp(const QVariant& A, const QVariant& B, TOp Op) {
    TKind ka = KindOf(VarType(A));
    TKind kb = KindOf(VarType(B));
    if (ka == TKind::Null || kb == TKind::Null) {
        return Null();
    }
    if (ka == TKind::Other || kb == TKind::Other) {
        InvalidOp();
    }
    if (ka == TKind::Empty || kb == TKind::Empty) {
        const QVariant a = ka == TKind::Empty ? ZeroLike(VarType(B)) : A;
        const QVariant b = kb == TKind::Empty ? ZeroLike(VarType(A)) : B;
        return BinaryOp(a, b, Op);
    }
    if (ka == TKind::String && kb == TKind::String && Op == TOp::Add) {
        return QVariant(StringValue(A) + StringValue(B));
    }
    if (ka == TKind::String || kb == TKind::String) {
        // Text becomes a number: Currency beside a Currency, TBcd beside a TBcd, otherwise Double.
        const bool toCurrency = ka == TKind::Currency || kb == TKind::Currency;
        const bool toBcd = ka == TKind::Bcd || kb == TKind::Bcd;
        const auto convert = [toCurrency, toBcd](const QVariant& V) {
            return toCurrency ? QVariant::fromValue(ToCurrency(V, varCurrency))
                   : toBcd    ? QVariant::fromValue(ToBcd(V, varFMTBcd))
                              : QVariant(ToFloat(V, varDouble));
        };
        return BinaryOp(ka == TKind::String ? convert(A) : A, kb == TKind::String ? convert(B) : B, Op);
    }

    const TVarType ta = VarType(A);
    const TVarType tb = VarType(B);
    if (Op == TOp::IntDiv || Op == TOp::Mod) {
        return IntegerOp(ToInteger(A, varInt64), ToInteger(B, varInt64),
                         std::max(IntegerRank(ta), IntegerRank(tb)), Op);
    }
    if (ka == TKind::Date || kb == TKind::Date) {
        const double a = ToFloat(A, varDouble);
        const double b = ToFloat(B, varDouble);
        if (Op == TOp::Add || (Op == TOp::Sub && !(ka == TKind::Date && kb == TKind::Date))) {
            return QVariant::fromValue(TDateTime(FloatOp(a, b, Op).toDouble()));
        }
        return FloatOp(a, b, Op);
    }
    if (ka == TKind::Float || kb == TKind::Float) {
        return FloatOp(ToFloat(A, varDouble), ToFloat(B, varDouble), Op);
    }
    if (ka == TKind::Bcd || kb == TKind::Bcd) {
        return BcdOp(ToBcd(A, varFMTBcd), ToBcd(B, varFMTBcd), Op);
    }
    if (ka == TKind::Currency || kb == TKind::Currency) {
        return CurrencyOp(ToCurrency(A, varCurrency), ToCurrency(B, varCurrency), Op);
    }
    return IntegerOp(IntegerValue(A), IntegerValue(B), std::max(IntegerRank(ta), IntegerRank(tb)), Op);
}

// --- Comparison ---------------------------------------------------------------------------------

template <typename T>
TVariantRelationship Relation(const T& A, const T& B) {
    if (A < B) {
        return vrLessThan;
    }
    if (B < A) {
        return vrGreaterThan;
    }
    if (A == B) {
        return vrEqual;
    }
    return vrNotEqual;
}

// Text converted for a comparison with a value of kind Other.
QVariant TextLike(const QVariant& Text, TKind Other) {
    switch (Other) {
        case TKind::Boolean:
            return QVariant(ToBool(Text, varBoolean));
        case TKind::Currency:
            return QVariant::fromValue(ToCurrency(Text, varCurrency));
        case TKind::Bcd:
            return QVariant::fromValue(ToBcd(Text, varFMTBcd));
        case TKind::Date:
            return QVariant::fromValue(ToDate(Text, varDate));
        default:
            return QVariant(ToFloat(Text, varDouble));
    }
}

// Two values, neither Null nor Unassigned.
TVariantRelationship CompareValues(const QVariant& A, const QVariant& B) {
    const TKind ka = KindOf(VarType(A));
    const TKind kb = KindOf(VarType(B));
    if (ka == TKind::Other || kb == TKind::Other) {
        InvalidOp();
    }
    if (ka == TKind::String && kb == TKind::String) {
        return Relation(CompareStr(StringValue(A), StringValue(B)), 0);
    }
    if (ka == TKind::String) {
        return CompareValues(TextLike(A, kb), B);
    }
    if (kb == TKind::String) {
        return CompareValues(A, TextLike(B, ka));
    }
    if (ka == TKind::Boolean && kb == TKind::Boolean) {
        return Relation(As<bool>(A), As<bool>(B));
    }
    if (ka == TKind::Float || kb == TKind::Float || ka == TKind::Date || kb == TKind::Date) {
        return Relation(ToFloat(A, varDouble), ToFloat(B, varDouble));
    }
    if (ka == TKind::Bcd || kb == TKind::Bcd) {
        return Relation(BcdCompare(ToBcd(A, varFMTBcd), ToBcd(B, varFMTBcd)), 0);
    }
    if (ka == TKind::Currency || kb == TKind::Currency) {
        const auto raw = [](const QVariant& V, TKind K) {
            return K == TKind::Currency ? Int128(As<Currency>(V).Raw()) : IntegerValue(V) * Currency::Scale;
        };
        return Relation(raw(A, ka), raw(B, kb));
    }
    return Relation(IntegerValue(A), IntegerValue(B));
}

// Replaces an Unassigned operand by the other operand's zero.
TVariantRelationship CompareFillingEmpty(const QVariant& A, const QVariant& B) {
    const bool emptyA = VarIsEmpty(A);
    const bool emptyB = VarIsEmpty(B);
    if (emptyA && emptyB) {
        return vrEqual;
    }
    if (emptyA) {
        return CompareValues(ZeroLike(VarType(B)), B);
    }
    if (emptyB) {
        return CompareValues(A, ZeroLike(VarType(A)));
    }
    return CompareValues(A, B);
}
}  // namespace

// --- Values and types ---------------------------------------------------------------------------

QVariant VarFromDateTime(const TDateTime& Value) {
    return QVariant::fromValue(Value);
}

QVariant VarFromCurrency(const Currency& Value) {
    return QVariant::fromValue(Value);
}

TVarType VarType(const QVariant& V) {
    const QMetaType type = V.metaType();
    switch (type.id()) {
        case QMetaType::UnknownType:
            return varEmpty;
        case QMetaType::Nullptr:
            return varNull;
        case QMetaType::Bool:
            return varBoolean;
        case QMetaType::Int:
            return varInteger;
        case QMetaType::UInt:
            return varLongWord;
        case QMetaType::LongLong:
        case QMetaType::Long:
            return varInt64;
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            return varUInt64;
        case QMetaType::Short:
            return varSmallint;
        case QMetaType::UShort:
            return varWord;
        case QMetaType::Char:
        case QMetaType::SChar:
            return varShortInt;
        case QMetaType::UChar:
            return varByte;
        case QMetaType::Float:
            return varSingle;
        case QMetaType::Double:
            return varDouble;
        case QMetaType::QString:
        case QMetaType::QChar:
            return varUString;
        case QMetaType::QByteArray:
            return varString;
        case QMetaType::QDate:
        case QMetaType::QTime:
        case QMetaType::QDateTime:
            return varDate;
        case QMetaType::QVariantList:
            return varArray | varVariant;
        default:
            break;
    }
    if (type == QMetaType::fromType<Currency>()) {
        return varCurrency;
    }
    if (type == QMetaType::fromType<TDateTime>()) {
        return varDate;
    }
    if (type == QMetaType::fromType<TBcd>()) {
        return varFMTBcd;
    }
    if (type == QMetaType::fromType<TVarArray>()) {
        return varArray | As<TVarArray>(V).ElementType;
    }
    if (type.flags().testFlag(QMetaType::PointerToQObject)) {
        return varDispatch;
    }
    return varUnknown;
}

QString VarTypeAsText(TVarType VarType) {
    static const char* const names[] = {
        "Empty",    "Null",     "Smallint", "Integer",  "Single",  "Double",  "Currency", "Date",
        "OleStr",   "Dispatch", "Error",    "Boolean",  "Variant", "Unknown", nullptr,    nullptr,
        "ShortInt", "Byte",     "Word",     "LongWord", "Int64",   "UInt64",
    };
    const TVarType base = VarType & varTypeMask;
    QString text;
    if (base < std::size(names) && names[base] != nullptr) {
        text = QString::fromLatin1(names[base]);
    } else if (base == varString) {
        text = QStringLiteral("String");
    } else if (base == varUString) {
        text = QStringLiteral("UnicodeString");
    } else if (base == varFMTBcd) {
        text = QStringLiteral("FMTBcdVariantType");
    } else {
        text = QLatin1Char('$') + IntToHex(Integer(base), 4);
    }
    if ((VarType & varArray) != 0) {
        text.prepend(QStringLiteral("Array "));
    }
    return text;
}

bool VarIsNull(const QVariant& V) {
    return V.metaType().id() == QMetaType::Nullptr;
}

bool VarIsEmpty(const QVariant& V) {
    return !V.isValid();
}

bool VarIsClear(const QVariant& V) {
    if (!V.isValid()) {
        return true;
    }
    return V.metaType().flags().testFlag(QMetaType::PointerToQObject) && V.value<QObject*>() == nullptr;
}

bool VarIsNumeric(const QVariant& V) {
    return VarIsOrdinal(V) || VarIsFloat(V) || KindOf(VarType(V)) == TKind::Bcd;
}

bool VarIsOrdinal(const QVariant& V) {
    const TKind k = KindOf(VarType(V));
    return k == TKind::Integer || k == TKind::Boolean;
}

bool VarIsFloat(const QVariant& V) {
    const TKind k = KindOf(VarType(V));
    return k == TKind::Float || k == TKind::Currency;
}

bool VarIsStr(const QVariant& V) {
    return KindOf(VarType(V)) == TKind::String;
}

bool VarIsArray(const QVariant& V) {
    return (VarType(V) & varArray) != 0;
}

bool VarIsType(const QVariant& V, TVarType AVarType) {
    return VarType(V) == AVarType;
}

bool VarIsType(const QVariant& V, std::initializer_list<TVarType> AVarTypes) {
    const TVarType t = VarType(V);
    for (const TVarType candidate : AVarTypes) {
        if (t == candidate) {
            return true;
        }
    }
    return false;
}

// --- Conversions --------------------------------------------------------------------------------

QString VarToStr(const QVariant& V) {
    return ToText(V, varUString, true);
}

QString VarToStrDef(const QVariant& V, const QString& ADefault) {
    return VarIsNull(V) ? ADefault : VarToStr(V);
}

TDateTime VarToDateTime(const QVariant& V) {
    return ToDate(V, varDate);
}

Integer VarToInt(const QVariant& V) {
    return Narrow<Integer>(ToInteger(V, varInteger), VarType(V), varInteger);
}

Int64 VarToInt64(const QVariant& V) {
    return Narrow<Int64>(ToInteger(V, varInt64), VarType(V), varInt64);
}

double VarToDouble(const QVariant& V) {
    return ToFloat(V, varDouble);
}

Currency VarToCurrency(const QVariant& V) {
    return ToCurrency(V, varCurrency);
}

bool VarToBool(const QVariant& V) {
    return ToBool(V, varBoolean);
}

QVariant VarAsType(const QVariant& V, TVarType AVarType) {
    const TVarType from = VarType(V);
    const auto integer = [&](auto Zero) {
        return QVariant::fromValue(Narrow<decltype(Zero)>(ToInteger(V, AVarType), from, AVarType));
    };
    switch (AVarType) {
        case varEmpty:
            return QVariant();
        case varNull:
            return Null();
        case varVariant:
            return V;
        case varSmallint:
            return integer(qint16());
        case varInteger:
            return integer(qint32());
        case varShortInt:
            return integer(qint8());
        case varByte:
            return integer(quint8());
        case varWord:
            return integer(quint16());
        case varLongWord:
            return integer(quint32());
        case varInt64:
            return integer(qint64());
        case varUInt64:
            return integer(quint64());
        case varSingle: {
            const double d = ToFloat(V, AVarType);
            if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) {
                ConvertOverflow(from, AVarType);
            }
            return QVariant(static_cast<float>(d));
        }
        case varDouble:
            return QVariant(ToFloat(V, AVarType));
        case varCurrency:
            return QVariant::fromValue(ToCurrency(V, AVarType));
        case varFMTBcd:
            return QVariant::fromValue(ToBcd(V, AVarType));
        case varDate:
            return QVariant::fromValue(ToDate(V, AVarType));
        case varBoolean:
            return QVariant(ToBool(V, AVarType));
        case varOleStr:
        case varUString:
            return QVariant(ToText(V, AVarType, false));
        case varString:
            return QVariant(codepage::Encode(ToText(V, AVarType, false)));
        case varDispatch:
        case varError:
        case varUnknown:
            break;
        default:
            if ((AVarType & varArray) == 0 || !IsElementType(AVarType & varTypeMask)) {
                throw EVariantBadVarTypeError(QStringLiteral("Tipo de variante inválido"));
            }
            break;
    }
    if (from == AVarType) {
        return V;
    }
    CastError(from, AVarType);
}

// --- Arrays -------------------------------------------------------------------------------------

QVariant VarArrayCreate(const QList<Integer>& Bounds, TVarType AVarType) {
    if (Bounds.isEmpty() || Bounds.size() % 2 != 0 || Bounds.size() / 2 > MaxArrayDims ||
        !IsElementType(AVarType)) {
        ArrayCreateError();
    }
    TVarArray a;
    a.ElementType = AVarType;
    Int64 count = 1;
    for (qsizetype i = 0; i < Bounds.size(); i += 2) {
        const TVarArrayBound b{Bounds[i], Bounds[i + 1]};
        const Int64 length = Int64(b.HighBound) - b.LowBound + 1;
        if (length < 0) {
            ArrayCreateError();
        }
        count *= length;
        if (count > MaxArrayElements) {
            ArrayCreateError();
        }
        a.Bounds.append(b);
    }
    if (AVarType == varVariant && a.Bounds.size() == 1 && a.Bounds[0].LowBound == 0) {
        return QVariant(QVariantList(count));
    }
    a.Items = QVariantList(count, AVarType == varVariant ? QVariant() : VarAsType(QVariant(), AVarType));
    RegisterArrayConverter();
    return QVariant::fromValue(a);
}

QVariant VarArrayOf(const QVariantList& Values) {
    return QVariant(Values);
}

Integer VarArrayDimCount(const QVariant& A) {
    if (IsPlainList(A)) {
        return 1;
    }
    if (IsVarArray(A)) {
        return Integer(As<TVarArray>(A).Bounds.size());
    }
    return 0;
}

Integer VarArrayLowBound(const QVariant& A, Integer Dim) {
    return BoundOf(A, Dim).LowBound;
}

Integer VarArrayHighBound(const QVariant& A, Integer Dim) {
    return BoundOf(A, Dim).HighBound;
}

QVariant VarArrayGet(const QVariant& A, const QList<Integer>& Indices) {
    const qsizetype i = ItemIndex(A, Indices);
    return IsPlainList(A) ? As<QVariantList>(A)[i] : As<TVarArray>(A).Items[i];
}

void VarArrayPut(QVariant& A, const QVariant& Value, const QList<Integer>& Indices) {
    const qsizetype i = ItemIndex(A, Indices);
    if (IsPlainList(A)) {
        const QVariant stored = Value;
        (*static_cast<QVariantList*>(A.data()))[i] = stored;
        return;
    }
    const TVarType elementType = As<TVarArray>(A).ElementType;
    const QVariant stored = elementType == varVariant ? Value : VarAsType(Value, elementType);
    static_cast<TVarArray*>(A.data())->Items[i] = stored;
}

// --- Arithmetic ---------------------------------------------------------------------------------

QVariant VarAdd(const QVariant& A, const QVariant& B) {
    return BinaryOp(A, B, TOp::Add);
}

QVariant VarSub(const QVariant& A, const QVariant& B) {
    return BinaryOp(A, B, TOp::Sub);
}

QVariant VarMul(const QVariant& A, const QVariant& B) {
    return BinaryOp(A, B, TOp::Mul);
}

QVariant VarDiv(const QVariant& A, const QVariant& B) {
    return BinaryOp(A, B, TOp::Div);
}

QVariant VarIntDiv(const QVariant& A, const QVariant& B) {
    return BinaryOp(A, B, TOp::IntDiv);
}

QVariant VarMod(const QVariant& A, const QVariant& B) {
    return BinaryOp(A, B, TOp::Mod);
}

QVariant VarNeg(const QVariant& A) {
    const TVarType t = VarType(A);
    switch (KindOf(t)) {
        case TKind::Null:
            return Null();
        case TKind::Empty:
            return QVariant(0);
        case TKind::Boolean:
        case TKind::Integer:
            return IntegerResult(-IntegerValue(A), IntegerRank(t));
        case TKind::Float:
            return QVariant(-FloatValue(A));
        case TKind::Currency:
            return QVariant::fromValue(-As<Currency>(A));
        case TKind::Bcd:
            return QVariant::fromValue(BcdSubtract(TBcd(), As<TBcd>(A)));
        case TKind::Date:
            return QVariant::fromValue(TDateTime(-DateValue(A).Value));
        case TKind::String:
            return QVariant(-ToFloat(A, varDouble));
        case TKind::Other:
            break;
    }
    InvalidOp();
}

QVariant VarConcat(const QVariant& A, const QVariant& B) {
    if (VarIsNull(A) && VarIsNull(B)) {
        return Null();
    }
    return QVariant(VarToStr(A) + VarToStr(B));
}

// --- Comparison ---------------------------------------------------------------------------------

TVariantRelationship VarCompareValue(const QVariant& A, const QVariant& B) {
    const TKind ka = KindOf(VarType(A));
    const TKind kb = KindOf(VarType(B));
    if (ka == TKind::Empty || ka == TKind::Null || kb == TKind::Empty || kb == TKind::Null) {
        return ka == kb ? vrEqual : vrNotEqual;
    }
    return CompareValues(A, B);
}

bool VarSameValue(const QVariant& A, const QVariant& B) {
    return VarCompareValue(A, B) == vrEqual;
}

bool VarEquals(const QVariant& A, const QVariant& B) {
    const bool nullA = VarIsNull(A);
    const bool nullB = VarIsNull(B);
    if (nullA || nullB) {
        return nullA && nullB;
    }
    return CompareFillingEmpty(A, B) == vrEqual;
}

TVariantRelationship VarCompare(const QVariant& A, const QVariant& B) {
    const bool nullA = VarIsNull(A);
    const bool nullB = VarIsNull(B);
    if (nullA || nullB) {
        return nullA && nullB ? vrEqual : (nullA ? vrLessThan : vrGreaterThan);
    }
    return CompareFillingEmpty(A, B);
}
}  // namespace rtl
