#pragma once
// The platform's Variant over QVariant.
//
// Representation:
// - Unassigned (varEmpty) is an invalid QVariant(); Null (varNull) is a QVariant holding
//   std::nullptr_t, Qt's own null type: it stays Null through copies, QVariantList storage and
//   QVariant comparison (Null == Null, Null != Unassigned), and a JSON null reads as Null.
// - Strings are QString (varUString); QByteArray is the platform's 8-bit string (varString,
//   Windows-1252). Currency and TDateTime are their registered types; QDate, QTime and
//   QDateTime read as varDate; a TBcd (platform/rtl/FmtBcd.h) is varFMTBcd, numeric and exact.
// - A one-dimensional, 0-based array of varVariant is a plain QVariantList (what VarArrayOf
//   builds). Any other array (other bounds, more dimensions, typed elements) is a TVarArray,
//   which converts to QVariantList through QVariant::toList() (nested lists per dimension).
//
// Conversions follow the platform's rules: Unassigned reads as 0, "", False or date 0; Null
// converts only to text through VarToStr/VarToStrDef and raises EVariantTypeCastError
// elsewhere; floats to integers round ties to even; text converts with the process-wide
// FormatSettings (decimal comma); Booleans read as -1 and 0 in numbers, "True" and "False" in text.
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstddef>
#include <initializer_list>
#include <type_traits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

class Currency;
struct TDateTime;

using TVarType = Word;

namespace rtl {
inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varOleStr = 0x0008;
inline constexpr TVarType varDispatch = 0x0009;
inline constexpr TVarType varError = 0x000A;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varVariant = 0x000C;
inline constexpr TVarType varUnknown = 0x000D;
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varLongWord = 0x0013;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varUInt64 = 0x0015;
inline constexpr TVarType varString = 0x0100;
inline constexpr TVarType varUString = 0x0102;
// The platform registers its FMTBcd variant as a custom type at run time; ours (a TBcd) has a
// fixed code.
inline constexpr TVarType varFMTBcd = 0x010F;
inline constexpr TVarType varTypeMask = 0x0FFF;
inline constexpr TVarType varArray = 0x2000;
}  // namespace rtl

// Results of VarCompareValue and VarCompare.
enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

TARNEX_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError)
TARNEX_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError)
TARNEX_DECLARE_EXCEPTION(EVariantInvalidOpError, EVariantError)
TARNEX_DECLARE_EXCEPTION(EVariantInvalidArgError, EVariantError)
TARNEX_DECLARE_EXCEPTION(EVariantBadVarTypeError, EVariantError)
TARNEX_DECLARE_EXCEPTION(EVariantBadIndexError, EVariantError)
TARNEX_DECLARE_EXCEPTION(EVariantNotAnArrayError, EVariantError)
TARNEX_DECLARE_EXCEPTION(EVariantArrayCreateError, EVariantError)

struct TVarArrayBound {
    Integer LowBound = 0;
    Integer HighBound = -1;
    bool operator==(const TVarArrayBound&) const = default;
};

// An array built by VarArrayCreate: element type, bounds per dimension and the elements in
// row-major order (the last index varies fastest). Built and changed only through the
// VarArray... routines, which keep Items.size() equal to the product of the dimensions.
struct TVarArray {
    TVarType ElementType = rtl::varVariant;
    QList<TVarArrayBound> Bounds;
    QVariantList Items;
    bool operator==(const TVarArray&) const = default;
};

Q_DECLARE_METATYPE(TVarArray)

namespace rtl {
// --- Reading stored values ----------------------------------------------------------------------
// QVariant's metaType(), isValid() and copy constructor are calls into Qt; the read paths of the
// datasets use these inline forms.

// The value when V holds a T, else nullptr.
template <class T>
inline const T* VarPeek(const QVariant& V) noexcept {
    const QVariant::Private& D = V.data_ptr();
    return QMetaType(D.typeInterface()) == QMetaType::fromType<T>() ? static_cast<const T*>(D.storage()) : nullptr;
}

// The value to change in place when V holds a T inside itself (not in a heap block its copies
// may share), else nullptr.
// Like QVariant::data(), it takes V for written (isNull() false).
template <class T>
inline T* VarPeekOwn(QVariant& V) noexcept {
    QVariant::Private& D = V.data_ptr();
    if (D.is_shared || QMetaType(D.typeInterface()) != QMetaType::fromType<T>()) {
        return nullptr;
    }
    D.is_null = false;
    return reinterpret_cast<T*>(&D.data.data);
}

// Unassigned or Null.
inline bool VarIsNullOrEmpty(const QVariant& V) noexcept {
    const QtPrivate::QMetaTypeInterface* Type = V.data_ptr().typeInterface();
    return Type == nullptr || QMetaType(Type) == QMetaType::fromType<std::nullptr_t>();
}

// A copy of V, which holds a T: a trivially copyable T kept inside the Variant is copied by its
// bytes, as QVariant's copy constructor does through the type's interface.
template <class T>
inline QVariant VarCopyOf(const QVariant& V) {
    if constexpr (std::is_trivially_copyable_v<T> && QVariant::Private::CanUseInternalSpace<T>) {
        if (!V.data_ptr().is_shared) {
            QVariant R;
            R.data_ptr() = V.data_ptr();
            return R;
        }
    }
    return V;
}

// --- Values and types ---------------------------------------------------------------------------

inline QVariant Unassigned() {
    return QVariant();
}
inline QVariant Null() {
    return QVariant::fromValue(nullptr);
}
QVariant VarFromDateTime(const TDateTime& Value);
QVariant VarFromCurrency(const Currency& Value);

// The platform's type code of V; a type with no platform counterpart is varUnknown, a QObject
// pointer varDispatch.
TVarType VarType(const QVariant& V);
// "Integer", "UnicodeString", "Array Variant"...; an unknown code as "$0123".
QString VarTypeAsText(TVarType VarType);

bool VarIsNull(const QVariant& V);
bool VarIsEmpty(const QVariant& V);
// Unassigned, or a null object reference.
bool VarIsClear(const QVariant& V);
// VarIsOrdinal or VarIsFloat.
bool VarIsNumeric(const QVariant& V);
// Integers of every width and Boolean.
bool VarIsOrdinal(const QVariant& V);
// Single, Double and Currency.
bool VarIsFloat(const QVariant& V);
bool VarIsStr(const QVariant& V);
bool VarIsArray(const QVariant& V);
// The type code is exactly AVarType (or one of AVarTypes).
bool VarIsType(const QVariant& V, TVarType AVarType);
bool VarIsType(const QVariant& V, std::initializer_list<TVarType> AVarTypes);

// --- Conversions --------------------------------------------------------------------------------
// Failures raise EVariantTypeCastError "Não foi possível converter variante do tipo (X) para o
// tipo (Y)", values out of the target's range EVariantOverflowError.

// Null and Unassigned give ""; floats by FloatToStr, Currency by CurrToStr, dates by DateTimeToStr.
QString VarToStr(const QVariant& V);
// ADefault when V is Null.
QString VarToStrDef(const QVariant& V, const QString& ADefault);
TDateTime VarToDateTime(const QVariant& V);
Integer VarToInt(const QVariant& V);
Int64 VarToInt64(const QVariant& V);
double VarToDouble(const QVariant& V);
Currency VarToCurrency(const QVariant& V);
// Text "True"/"False" in any case, or a number (non-zero is True).
bool VarToBool(const QVariant& V);
// V converted to the type AVarType (varEmpty, varNull, an element type; varVariant keeps V).
// EVariantBadVarTypeError for a code that is not a type.
QVariant VarAsType(const QVariant& V, TVarType AVarType);

// --- Arrays -------------------------------------------------------------------------------------

// Bounds as pairs low, high per dimension ({0, 9} or {1, 3, 1, 2}); high may be low - 1 for no
// elements. Elements start as the element type's zero (Unassigned for varVariant). varString
// and varUString are no element types (varOleStr is): EVariantArrayCreateError, as for bad bounds.
QVariant VarArrayCreate(const QList<Integer>& Bounds, TVarType AVarType);
// A 0-based array of varVariant holding Values.
QVariant VarArrayOf(const QVariantList& Values);
// 0 for a value that is not an array.
Integer VarArrayDimCount(const QVariant& A);
// Dim counts from 1. EVariantNotAnArrayError, EVariantBadIndexError for a bad dimension.
Integer VarArrayLowBound(const QVariant& A, Integer Dim);
Integer VarArrayHighBound(const QVariant& A, Integer Dim);
// One index per dimension: EVariantBadIndexError "Índice de array variante fora dos limites" out
// of the bounds, EVariantInvalidArgError for a wrong number of indices.
QVariant VarArrayGet(const QVariant& A, const QList<Integer>& Indices);
// Stores Value converted to the element type.
void VarArrayPut(QVariant& A, const QVariant& Value, const QList<Integer>& Indices);

// --- Arithmetic ---------------------------------------------------------------------------------
// Null in either operand gives Null; Unassigned takes the other operand's zero. Integers stay
// Integer, widening to Int64 rather than overflowing (UInt64 with a UInt64 operand), and raise
// EVariantOverflowError beyond. A Double operand makes a Double (EOverflow past its range),
// Currency without Double a Currency, a TDateTime plus or minus a number a TDateTime and the
// difference of two dates a Double. Text converts to a number when the other operand is not
// text (to Currency beside a Currency, otherwise to Double); VarAdd joins two texts.
// Arrays and values without a platform type raise EVariantInvalidOpError.

QVariant VarAdd(const QVariant& A, const QVariant& B);
QVariant VarSub(const QVariant& A, const QVariant& B);
QVariant VarMul(const QVariant& A, const QVariant& B);
// Always a float (Currency with a Currency operand). EZeroDivide, EInvalidOp for 0 / 0.
QVariant VarDiv(const QVariant& A, const QVariant& B);
// Operands rounded to integers first; the result truncates toward zero, the remainder keeps the
// sign of A. EZeroDivide "Divisão por zero".
QVariant VarIntDiv(const QVariant& A, const QVariant& B);
QVariant VarMod(const QVariant& A, const QVariant& B);
QVariant VarNeg(const QVariant& A);
// The texts of A and B joined (Null reads as ""); Null only when both are Null.
QVariant VarConcat(const QVariant& A, const QVariant& B);

// --- Comparison ---------------------------------------------------------------------------------
// Values compare by kind: texts case-sensitively by UTF-16 code unit; text beside a number,
// Currency, date or Boolean converts to that kind first (EVariantTypeCastError when it cannot);
// numbers by value whatever their widths. Arrays raise EVariantInvalidOpError.

// Unassigned equals only Unassigned and Null only Null; either against a value is vrNotEqual.
TVariantRelationship VarCompareValue(const QVariant& A, const QVariant& B);
// VarCompareValue(A, B) == vrEqual.
bool VarSameValue(const QVariant& A, const QVariant& B);
// The platform's = operator: Null equals only Null; Unassigned takes the other operand's zero,
// so Unassigned = 0 and Unassigned = "" hold.
bool VarEquals(const QVariant& A, const QVariant& B);
// The platform's magnitude comparison (<, >, sorting): Null is below every value and equal to
// Null; Unassigned takes the other operand's zero. vrNotEqual only for a NaN.
TVariantRelationship VarCompare(const QVariant& A, const QVariant& B);
}  // namespace rtl
