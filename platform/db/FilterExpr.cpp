/*
 * Turns the text of a record filter into a tree of nodes and tests that tree against one record at
 * a time. TParser scans and parses in one pass, numbering field names as it meets them and folding
 * operations on constants. The resulting nodes pull field values from a TFilterValueSource by that
 * number, convert them to TFxValue and compare or combine them by kind. Logic is two-valued: a
 * null or a pair that cannot be compared makes a comparison false. SetFieldTypes can check the
 * text literals against the real field types after parsing; Evaluate does not depend on it.
 */
#include "platform/db/FilterExpr.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

namespace {

// --- Values -------------------------------------------------------------------------------------

struct TLiteral;

// One value during evaluation. Curr keeps the Currency's raw count in I; Date the TDateTime in F.
struct TFxValue {
    enum TKind : quint8 { vkNull, vkBool, vkInt, vkFloat, vkCurr, vkBcd, vkDate, vkStr };
    TKind Kind = vkNull;
    bool B = false;
    Int64 I = 0;
    double F = 0;
    // Holds the value only when Kind is vkBcd.
    TBcd Bcd;
    QString S;
    // Set on constants: the other forms of the literal, converted once.
    const TLiteral* Lit = nullptr;

    // Dates and booleans are not numbers here; the comparison and arithmetic code handles them in
    // branches of their own.
    bool IsNumber() const { return Kind == vkInt || Kind == vkFloat || Kind == vkCurr || Kind == vkBcd; }
    // The setters change Kind and the one member that belongs to it. Everything else, Lit
    // included, keeps its old content, so a reader must go by Kind, and code that reuses a value
    // must clear Lit itself.
    void SetNull() {
        Kind = vkNull;
        S.clear();
    }
    void SetBool(bool V) {
        Kind = vkBool;
        B = V;
    }
    void SetInt(Int64 V) {
        Kind = vkInt;
        I = V;
    }
    void SetFloat(double V) {
        Kind = vkFloat;
        F = V;
    }
    void SetDate(double V) {
        Kind = vkDate;
        F = V;
    }
    // The raw count goes into I, so two currencies can be ordered, negated or tested for zero as
    // plain integers.
    void SetCurr(const Currency& V) {
        Kind = vkCurr;
        I = V.Raw();
    }
    void SetStr(const QString& V) {
        Kind = vkStr;
        S = V;
    }
};

// What a literal also reads as.
struct TLiteral {
    QString Text;  // a text literal, or a number literal's text
    bool IsText = false;
    // Set by the text alone, whatever the options say; TCompareNode decides whether the asterisk
    // has its special meaning.
    bool Partial = false;  // text ending in '*': Prefix is the text before it
    QString Prefix;
    bool HasDate = false;
    double Date = 0;
    // Number is valid only when this is set, and it is set only for text literals. A number
    // literal fills Text and leaves the three Has flags false.
    bool HasNumber = false;
    double Number = 0;
    bool HasBool = false;
    bool Bool = false;
};

// The ids of these types are obtained at run time, so they cannot be case labels. That is why
// FromVariant tests them after its switch.
int CurrencyTypeId() {
    static const int Id = QMetaType::fromType<Currency>().id();
    return Id;
}
int BcdTypeId() {
    static const int Id = QMetaType::fromType<TBcd>().id();
    return Id;
}
int DateTimeTypeId() {
    static const int Id = QMetaType::fromType<TDateTime>().id();
    return Id;
}

// Picks the kind from the type the variant stores, not from what it could convert to. A variant
// holding a null QString therefore becomes an empty text, not a null, and IS NULL is false for it.
void FromVariant(const QVariant& V, TFxValue& Out) {
    // The caller may pass a value it has used before. A Lit left in it would make NumberOfText and
    // its siblings read the forms of some other literal.
    Out.Lit = nullptr;
    const int Id = V.typeId();
    switch (Id) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            Out.SetNull();
            return;
        case QMetaType::QString:
            Out.SetStr(*static_cast<const QString*>(V.constData()));
            return;
        case QMetaType::Bool:
            Out.SetBool(V.toBool());
            return;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Long:
            Out.SetInt(V.toLongLong());
            return;
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            // An unsigned value above the Int64 maximum would turn negative in a plain cast.
            // 9223372036854775808 is therefore kept as a double, about 9.22e18.
            if (V.toULongLong() <= static_cast<quint64>(std::numeric_limits<Int64>::max()))
                Out.SetInt(static_cast<Int64>(V.toULongLong()));
            else
                Out.SetFloat(V.toDouble());
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            Out.SetFloat(V.toDouble());
            return;
        case QMetaType::QByteArray:
            Out.SetStr(rtl::codepage::Decode(V.toByteArray()));
            return;
        case QMetaType::QDate:
            // An invalid date, time or date-time becomes date 0, still of kind vkDate, so it takes
            // part in comparisons instead of counting as null.
            Out.SetDate(V.toDate().isValid() ? rtl::QDateToDateTime(V.toDate()).Value : 0);
            return;
        case QMetaType::QTime:
            Out.SetDate(V.toTime().isValid() ? rtl::QTimeToDateTime(V.toTime()).Value : 0);
            return;
        case QMetaType::QDateTime:
            Out.SetDate(V.toDateTime().isValid() ? rtl::QDateTimeToDateTime(V.toDateTime()).Value : 0);
            return;
        default:
            break;
    }
    if (Id == CurrencyTypeId()) {
        Out.SetCurr(*static_cast<const Currency*>(V.constData()));
    } else if (Id == BcdTypeId()) {
        Out.Kind = TFxValue::vkBcd;
        Out.Bcd = *static_cast<const TBcd*>(V.constData());
    } else if (Id == DateTimeTypeId()) {
        Out.SetDate(static_cast<const TDateTime*>(V.constData())->Value);
    } else {
        // Types without a kind of their own are compared as their text form.
        Out.SetStr(rtl::VarToStr(V));
    }
}

// Null and text give 0 here. Callers that must tell them from a real zero sort them out first, as
// CompareValues and TArithNode::Compute do.
double ToDouble(const TFxValue& V) {
    switch (V.Kind) {
        case TFxValue::vkBool:
            return V.B ? 1 : 0;
        case TFxValue::vkInt:
            return static_cast<double>(V.I);
        case TFxValue::vkCurr:
            return Currency::FromRaw(V.I).ToDouble();
        case TFxValue::vkBcd:
            return rtl::BcdToDouble(V.Bcd);
        case TFxValue::vkFloat:
        case TFxValue::vkDate:
            return V.F;
        default:
            return 0;
    }
}

// Int and Currency convert directly, keeping every digit. The remaining kinds go through double
// and have no more than its precision.
TBcd ToBcd(const TFxValue& V) {
    switch (V.Kind) {
        case TFxValue::vkBcd:
            return V.Bcd;
        case TFxValue::vkInt:
            return rtl::IntegerToBcd(V.I);
        case TFxValue::vkCurr:
            return rtl::CurrToBcd(Currency::FromRaw(V.I));
        default:
            return rtl::DoubleToBcd(ToDouble(V));
    }
}

QString TextOf(const TFxValue& V) {
    switch (V.Kind) {
        case TFxValue::vkNull:
            return QString();
        case TFxValue::vkBool:
            return rtl::BoolToStr(V.B, true);
        case TFxValue::vkInt:
            return rtl::IntToStr(V.I);
        case TFxValue::vkFloat:
            return rtl::FloatToStr(V.F);
        case TFxValue::vkCurr:
            return rtl::CurrToStr(Currency::FromRaw(V.I));
        case TFxValue::vkBcd:
            return rtl::BcdToStr(V.Bcd);
        case TFxValue::vkDate:
            return rtl::DateTimeToStr(TDateTime(V.F));
        case TFxValue::vkStr:
            return V.S;
    }
    return QString();
}

// A full date-time is tried first, then a time alone, so a literal such as '10:30' also counts as
// a date value. Out is written only on success.
bool TextToDate(const QString& S, double& Out) {
    TDateTime D;
    if (rtl::TryStrToDateTime(S, D) || rtl::TryStrToTime(S, D)) {
        Out = D.Value;
        return true;
    }
    return false;
}

// A bare value used as a predicate.
bool Truth(const TFxValue& V) {
    // Null counts as false. A text counts as true only when it reads as a boolean and that boolean
    // is true; a text that does not read as one is false rather than an error.
    switch (V.Kind) {
        case TFxValue::vkNull:
            return false;
        case TFxValue::vkBool:
            return V.B;
        case TFxValue::vkStr: {
            bool B = false;
            return rtl::TryStrToBool(V.S, B) && B;
        }
        case TFxValue::vkBcd:
            return !rtl::BcdIsZero(V.Bcd);
        case TFxValue::vkInt:
        case TFxValue::vkCurr:
            // One test serves both kinds, because a raw currency count is zero exactly when the
            // amount is zero.
            return V.I != 0;
        default:
            return V.F != 0;
    }
}

// Relies on the less-than operator alone. Two values of which neither is smaller give 0, and that
// includes a NaN on either side, so CompareNumbers has to look for NaN itself.
template <typename T>
int Sign3(const T& A, const T& B) {
    return A < B ? -1 : (B < A ? 1 : 0);
}

// -1, 0, 1; false when the values cannot be compared (a null, or a text of another kind).
bool CompareNumbers(const TFxValue& A, const TFxValue& B, int& R) {
    if (A.Kind == TFxValue::vkBcd || B.Kind == TFxValue::vkBcd) {
        if (A.Kind == TFxValue::vkFloat || B.Kind == TFxValue::vkFloat) {
            // Doubles that no TBcd holds (NaN, huge) compare as doubles.
            const double Fa = ToDouble(A);
            const double Fb = ToDouble(B);
            // Both sides have to fit a TBcd before the exact comparison below. An infinity gets
            // past the NaN test and is still ordered correctly as a double, whereas a NaN makes
            // the pair incomparable.
            if (!std::isfinite(Fa) || !std::isfinite(Fb) || std::fabs(Fa) > 1e30 || std::fabs(Fb) > 1e30) {
                R = Sign3(Fa, Fb);
                return !(std::isnan(Fa) || std::isnan(Fb));
            }
        }
        R = rtl::BcdCompare(ToBcd(A), ToBcd(B));
        return true;
    }
    if ((A.Kind == TFxValue::vkInt || A.Kind == TFxValue::vkCurr) &&
        (B.Kind == TFxValue::vkInt || B.Kind == TFxValue::vkCurr)) {
        // Integers of one kind are compared as they are. Through double, 9007199254740993 and
        // 9007199254740992 would come out equal. With mixed kinds the Int side is multiplied by
        // Currency::Scale, so that both count the same unit.
        if (A.Kind == B.Kind) {
            R = Sign3(A.I, B.I);
            return true;
        }
        // Int against Currency: exact in 128 bits.
        const __int128 Ia = A.Kind == TFxValue::vkCurr ? __int128(A.I) : __int128(A.I) * Currency::Scale;
        const __int128 Ib = B.Kind == TFxValue::vkCurr ? __int128(B.I) : __int128(B.I) * Currency::Scale;
        R = Sign3(Ia, Ib);
        return true;
    }
    const double Fa = ToDouble(A);
    const double Fb = ToDouble(B);
    if (std::isnan(Fa) || std::isnan(Fb))
        return false;
    R = Sign3(Fa, Fb);
    return true;
}

// Expects a value of kind vkStr. A constant answers from the forms its node converted once, so
// only texts from fields or expressions are parsed for each record. Out is written only when the
// result is true.
bool NumberOfText(const TFxValue& V, double& Out) {
    if (V.Lit)
        return V.Lit->HasNumber && ((Out = V.Lit->Number), true);
    return rtl::TryStrToFloat(V.S, Out);
}

bool DateOfText(const TFxValue& V, double& Out) {
    if (V.Lit)
        return V.Lit->HasDate && ((Out = V.Lit->Date), true);
    return TextToDate(V.S, Out);
}

bool BoolOfText(const TFxValue& V, bool& Out) {
    if (V.Lit)
        return V.Lit->HasBool && ((Out = V.Lit->Bool), true);
    return rtl::TryStrToBool(V.S, Out);
}

// Sign3 reduces the result to -1, 0 or 1, whatever magnitude the comparison routine returns, so
// that CompareValues can negate it.
int CompareTexts(const QString& A, const QString& B, bool CaseInsensitive) {
    return Sign3(CaseInsensitive ? rtl::AnsiCompareText(A, B) : rtl::AnsiCompareStr(A, B), 0);
}

// Orders A and B the way the filter compares them; false when they cannot be compared.
bool CompareValues(const TFxValue& A, const TFxValue& B, bool CaseInsensitive, int& R) {
    using V = TFxValue;
    // Two nulls do not compare as equal either. Only IS NULL, and the forms the parser rewrites to
    // it, find a null.
    if (A.Kind == V::vkNull || B.Kind == V::vkNull)
        return false;
    if (A.Kind == V::vkStr && B.Kind == V::vkStr) {
        R = CompareTexts(A.S, B.S, CaseInsensitive);
        return true;
    }
    // With one text, the other side's kind decides how the text is read. Rel holds the order of
    // the text against the other value, whichever side the text was on.
    if (A.Kind == V::vkStr || B.Kind == V::vkStr) {
        const bool TextFirst = A.Kind == V::vkStr;
        const V& T = TextFirst ? A : B;
        const V& O = TextFirst ? B : A;
        int Rel = 0;
        if (O.Kind == V::vkDate) {
            double D = 0;
            if (!DateOfText(T, D))
                return false;
            Rel = Sign3(D, O.F);
        } else if (O.Kind == V::vkBool) {
            bool Bt = false;
            if (!BoolOfText(T, Bt))
                return false;
            // False sorts before true.
            Rel = Sign3(int(Bt), int(O.B));
        } else if (O.Lit && !T.Lit) {
            // A number literal beside a text value compares as text.
            Rel = CompareTexts(T.S, O.Lit->Text, CaseInsensitive);
        } else {
            // Reached for a number from a field or expression, and for two literals. '007' = 7 is
            // true here because both are literals, while a text field holding 007 fails against
            // the literal 7, since that pair compares as "007" with "7".
            double N = 0;
            if (!NumberOfText(T, N))
                return false;
            V Num;
            Num.SetFloat(N);
            if (!CompareNumbers(Num, O, Rel))
                return false;
        }
        // Undoes the swap. For 5 < '7' the text is second, so Rel is 1 for 7 against 5, and the
        // result becomes -1, which satisfies the less-than.
        R = TextFirst ? Rel : -Rel;
        return true;
    }
    // A number or date beside a boolean is reduced to whether it is nonzero, so 5 = TRUE holds.
    if (A.Kind == V::vkBool || B.Kind == V::vkBool) {
        const bool Ba = A.Kind == V::vkBool ? A.B : Truth(A);
        const bool Bb = B.Kind == V::vkBool ? B.B : Truth(B);
        R = Sign3(int(Ba), int(Bb));
        return true;
    }
    // A date beside a number is compared by its TDateTime count, so the number is read in that
    // same unit.
    if (A.Kind == V::vkDate || B.Kind == V::vkDate) {
        const double Fa = ToDouble(A);
        const double Fb = ToDouble(B);
        R = Sign3(Fa, Fb);
        return true;
    }
    return CompareNumbers(A, B, R);
}

// --- Nodes --------------------------------------------------------------------------------------

// Where constants are evaluated while parsing.
class TNullSource : public TFilterValueSource {
public:
    QVariant FieldValue(int) const override { return QVariant(); }
};

// Base of everything in the tree. The reference Eval returns may point into Tmp or into the node,
// so it is good only until the caller reuses Tmp or the node goes away. A node with two operands
// needs a separate Tmp for each.
class TNode {
public:
    virtual ~TNode() = default;
    // The node's value: Tmp filled, or a reference to a value the node holds.
    virtual const TFxValue& Eval(const TFilterValueSource& Source, TFxValue& Tmp) const = 0;
    virtual bool Test(const TFilterValueSource& Source) const {
        TFxValue Tmp;
        return Truth(Eval(Source, Tmp));
    }
    // True in TConstNode and nowhere else. Callers static_cast to TConstNode on the strength of
    // it, so another class that returns true here would break those casts. TBoolConstNode leaves
    // it false for that reason.
    virtual bool IsConst() const { return false; }
};
using TNodePtr = std::unique_ptr<TNode>;

// Nodes whose value is a truth value.
class TPredicate : public TNode {
public:
    // Here the value comes from Test, the reverse of TNode, where Test comes from Eval. A derived
    // class must override Test, or the two would call each other without end.
    const TFxValue& Eval(const TFilterValueSource& Source, TFxValue& Tmp) const override {
        Tmp.Lit = nullptr;
        Tmp.SetBool(Test(Source));
        return Tmp;
    }
};

// FValue.Lit points at the node's own FLit. A copied node would still point into the original, so
// constants stay behind a TNodePtr, which moves the pointer and not the node.
class TConstNode : public TNode {
public:
    explicit TConstNode(const TFxValue& Value) : FValue(Value) {
        if (FValue.Kind == TFxValue::vkStr) {
            FLit.IsText = true;
            FLit.Text = FValue.S;
            // 'Sil*' gives the prefix "Sil". A lone '*' gives an empty prefix, which every text
            // starts with.
            if (FLit.Text.endsWith(u'*')) {
                FLit.Partial = true;
                FLit.Prefix = FLit.Text.left(FLit.Text.size() - 1);
            }
            FLit.HasDate = TextToDate(FLit.Text, FLit.Date);
            FLit.HasNumber = rtl::TryStrToFloat(FLit.Text, FLit.Number);
            FLit.HasBool = rtl::TryStrToBool(FLit.Text, FLit.Bool);
            FValue.Lit = &FLit;
        } else if (FValue.IsNumber()) {
            // The text form serves comparisons with a text value, where the number is compared as
            // it would be written. It comes from the value, so a number written as 7.50 need not
            // keep its final zero.
            FLit.Text = TextOf(FValue);
            FValue.Lit = &FLit;
        }
    }
    const TFxValue& Eval(const TFilterValueSource&, TFxValue&) const override { return FValue; }
    bool IsConst() const override { return true; }
    const TFxValue& Value() const { return FValue; }
    const TLiteral* Literal() const { return FValue.Lit; }

private:
    TFxValue FValue;
    TLiteral FLit;
};

// Asks the source again at each evaluation. A field used twice in a filter is fetched and
// converted twice.
class TFieldNode : public TNode {
public:
    explicit TFieldNode(int Index) : FIndex(Index) {}
    const TFxValue& Eval(const TFilterValueSource& Source, TFxValue& Tmp) const override {
        FromVariant(Source.FieldValue(FIndex), Tmp);
        return Tmp;
    }
    int Index() const { return FIndex; }

private:
    int FIndex;
};

enum class TCmpOp { Eq, Ne, Lt, Gt, Le, Ge };

// Turns the sign from a comparison into the operator's answer. R means something only when the
// comparison succeeded, so callers check that first.
bool Holds(TCmpOp Op, int R) {
    switch (Op) {
        case TCmpOp::Eq:
            return R == 0;
        case TCmpOp::Ne:
            return R != 0;
        case TCmpOp::Lt:
            return R < 0;
        case TCmpOp::Gt:
            return R > 0;
        case TCmpOp::Le:
            return R <= 0;
        case TCmpOp::Ge:
            return R >= 0;
    }
    return false;
}

class TCompareNode : public TPredicate {
public:
    TCompareNode(TCmpOp Op, TNodePtr L, TNodePtr R, bool CaseInsensitive, bool PartialAllowed)
        : FOp(Op), FL(std::move(L)), FR(std::move(R)), FCaseInsensitive(CaseInsensitive) {
        // Only = and <> have a prefix form. For < or >= the asterisk is an ordinary character of
        // the text. If both sides are such literals, the loop leaves the right one in force.
        if (PartialAllowed && (Op == TCmpOp::Eq || Op == TCmpOp::Ne)) {
            for (const TNode* N : {FL.get(), FR.get()}) {
                if (N->IsConst()) {
                    const TLiteral* Lit = static_cast<const TConstNode*>(N)->Literal();
                    if (Lit && Lit->IsText && Lit->Partial)
                        FPrefix = Lit;
                }
            }
        }
    }
    bool Test(const TFilterValueSource& Source) const override {
        TFxValue Ta;
        TFxValue Tb;
        const TFxValue& A = FL->Eval(Source, Ta);
        const TFxValue& B = FR->Eval(Source, Tb);
        // Applies only when both values are texts. A number, date or null facing the literal goes
        // on to CompareValues, which uses the literal's whole text.
        if (FPrefix && A.Kind == TFxValue::vkStr && B.Kind == TFxValue::vkStr) {
            // The prefix literal is recognised by its address, so the subject is found whether the
            // filter says F = 'Sil*' or 'Sil*' = F.
            const QString& Subject = A.Lit == FPrefix ? B.S : A.S;
            const bool Starts = Subject.startsWith(
                FPrefix->Prefix, FCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
            return FOp == TCmpOp::Eq ? Starts : !Starts;
        }
        if ((FOp == TCmpOp::Eq || FOp == TCmpOp::Ne) && A.Kind == TFxValue::vkStr &&
            B.Kind == TFxValue::vkStr) {
            // Equal under AnsiCompareStr / AnsiCompareText is plain / case-folded equality.
            const bool Same = FCaseInsensitive ? A.S.compare(B.S, Qt::CaseInsensitive) == 0 : A.S == B.S;
            return Same == (FOp == TCmpOp::Eq);
        }
        int R = 0;
        // An incomparable pair fails under all operators. With F null, both F = 1 and F <> 1 are
        // false, so <> is not the exact opposite of =.
        return CompareValues(A, B, FCaseInsensitive, R) && Holds(FOp, R);
    }

private:
    TCmpOp FOp;
    TNodePtr FL;
    TNodePtr FR;
    bool FCaseInsensitive;
    const TLiteral* FPrefix = nullptr;
};

class TAndNode : public TPredicate {
public:
    TAndNode(TNodePtr L, TNodePtr R) : FL(std::move(L)), FR(std::move(R)) {}
    bool Test(const TFilterValueSource& Source) const override {
        // The right side is evaluated only when the left one holds; TOrNode likewise stops at the
        // first that does.
        return FL->Test(Source) && FR->Test(Source);
    }

private:
    TNodePtr FL;
    TNodePtr FR;
};

class TOrNode : public TPredicate {
public:
    TOrNode(TNodePtr L, TNodePtr R) : FL(std::move(L)), FR(std::move(R)) {}
    bool Test(const TFilterValueSource& Source) const override {
        return FL->Test(Source) || FR->Test(Source);
    }

private:
    TNodePtr FL;
    TNodePtr FR;
};

// Plain negation with no third state. With F null, F = 1 is false, so NOT F = 1 is true, unlike F
// <> 1.
class TNotNode : public TPredicate {
public:
    explicit TNotNode(TNodePtr Child) : FChild(std::move(Child)) {}
    bool Test(const TFilterValueSource& Source) const override { return !FChild->Test(Source); }

private:
    TNodePtr FChild;
};

class TIsNullNode : public TPredicate {
public:
    TIsNullNode(TNodePtr Child, bool Negated) : FChild(std::move(Child)), FNegated(Negated) {}
    bool Test(const TFilterValueSource& Source) const override {
        TFxValue Tmp;
        // Comparing with FNegated flips the answer: a null value gives true != false for IS NULL,
        // hence true, and true != true for IS NOT NULL, hence false.
        return (FChild->Eval(Source, Tmp).Kind == TFxValue::vkNull) != FNegated;
    }

private:
    TNodePtr FChild;
    bool FNegated;
};

// Stands in for a comparison whose result the parser already knows, namely ordering against NULL.
class TBoolConstNode : public TPredicate {
public:
    explicit TBoolConstNode(bool Value) : FValue(Value) {}
    bool Test(const TFilterValueSource&) const override { return FValue; }

private:
    bool FValue;
};

// Compares each item with CompareValues, so every item may be of a different kind and one that
// cannot be compared is simply passed over. Whole values are compared: an asterisk at the end of a
// text has no prefix meaning in a list.
class TInNode : public TPredicate {
public:
    TInNode(TNodePtr Subject, std::vector<TNodePtr> Items, bool CaseInsensitive)
        : FSubject(std::move(Subject)), FItems(std::move(Items)), FCaseInsensitive(CaseInsensitive) {}
    bool Test(const TFilterValueSource& Source) const override {
        TFxValue Ts;
        const TFxValue& S = FSubject->Eval(Source, Ts);
        if (S.Kind == TFxValue::vkNull)
            return false;
        // One Tmp can serve all items, because each comparison is finished before the next item is
        // evaluated.
        TFxValue Ti;
        for (const TNodePtr& Item : FItems) {
            int R = 0;
            if (CompareValues(S, Item->Eval(Source, Ti), FCaseInsensitive, R) && R == 0)
                return true;
        }
        return false;
    }

private:
    TNodePtr FSubject;
    std::vector<TNodePtr> FItems;
    bool FCaseInsensitive;
};

class TLikeNode : public TPredicate {
public:
    TLikeNode(TNodePtr Subject, TNodePtr Pattern, bool CaseInsensitive, bool Negated)
        : FSubject(std::move(Subject)),
          FPatternNode(std::move(Pattern)),
          FCaseInsensitive(CaseInsensitive),
          FNegated(Negated) {
        // A constant pattern is prepared once and reused for each record. A null constant leaves
        // FPattern empty, and Test then finds the null itself and returns false.
        if (FPatternNode->IsConst()) {
            TFxValue Tmp;
            const TFxValue& P = FPatternNode->Eval(TNullSource(), Tmp);
            if (P.Kind != TFxValue::vkNull)
                FPattern = std::make_unique<TLikePattern>(TextOf(P), CaseInsensitive);
        }
    }
    bool Test(const TFilterValueSource& Source) const override {
        TFxValue Ts;
        const TFxValue& S = FSubject->Eval(Source, Ts);
        // Returns before FNegated is applied, so a null subject matches neither LIKE nor NOT LIKE.
        // A null pattern below is treated the same way.
        if (S.Kind == TFxValue::vkNull)
            return false;
        bool Matched = false;
        if (FPattern) {
            // Subjects that are not texts are matched by their text form, so LIKE also works on
            // numbers and dates. A text is passed on directly, without building another string.
            Matched = S.Kind == TFxValue::vkStr ? FPattern->Match(S.S) : FPattern->Match(TextOf(S));
        } else {
            TFxValue Tp;
            const TFxValue& P = FPatternNode->Eval(Source, Tp);
            if (P.Kind == TFxValue::vkNull)
                return false;
            Matched = TLikePattern(TextOf(P), FCaseInsensitive).Match(TextOf(S));
        }
        return Matched != FNegated;
    }

private:
    TNodePtr FSubject;
    TNodePtr FPatternNode;
    std::unique_ptr<TLikePattern> FPattern;
    bool FCaseInsensitive;
    bool FNegated;
};

class TNegNode : public TNode {
public:
    explicit TNegNode(TNodePtr Child) : FChild(std::move(Child)) {}
    const TFxValue& Eval(const TFilterValueSource& Source, TFxValue& Tmp) const override {
        // V may refer to Tmp itself, because the child was given the same Tmp. The result is
        // therefore built in R and copied over only when V is no longer needed.
        const TFxValue& V = FChild->Eval(Source, Tmp);
        TFxValue R;
        switch (V.Kind) {
            case TFxValue::vkInt:
                // The smallest Int64 has no positive counterpart: negating -9223372036854775808
                // would overflow, so the result moves to double.
                if (V.I == std::numeric_limits<Int64>::min())
                    R.SetFloat(-static_cast<double>(V.I));
                else
                    R.SetInt(-V.I);
                break;
            case TFxValue::vkCurr:
                R.Kind = TFxValue::vkCurr;
                R.I = -V.I;
                break;
            case TFxValue::vkBcd:
                R.Kind = TFxValue::vkBcd;
                R.Bcd = V.Bcd;
                R.Bcd.Value = -R.Bcd.Value;
                break;
            case TFxValue::vkFloat:
            // A negated date is an ordinary number, no longer a date.
            case TFxValue::vkDate:
                R.SetFloat(-V.F);
                break;
            case TFxValue::vkBool:
                R.SetInt(V.B ? 1 : 0);
                break;
            // A text that does not read as a number leaves R as it started, which is null.
            case TFxValue::vkStr: {
                double N = 0;
                if (NumberOfText(V, N))
                    R.SetFloat(-N);
                break;
            }
            default:
                break;
        }
        Tmp = R;
        return Tmp;
    }

private:
    TNodePtr FChild;
};

enum class TArithOp { Add, Sub, Mul, Div };

// Computes one binary operation. The result kind follows from the operands: text joining, then
// dates, then exact integers or currency, with doubles for what remains.
class TArithNode : public TNode {
public:
    TArithNode(TArithOp Op, TNodePtr L, TNodePtr R) : FOp(Op), FL(std::move(L)), FR(std::move(R)) {}
    const TFxValue& Eval(const TFilterValueSource& Source, TFxValue& Tmp) const override {
        TFxValue Ta;
        TFxValue Tb;
        const TFxValue& A = FL->Eval(Source, Ta);
        const TFxValue& B = FR->Eval(Source, Tb);
        // R starts as null, and Compute reports "no result" just by returning without setting it.
        TFxValue R;
        Compute(A, B, R);
        Tmp = std::move(R);
        return Tmp;
    }

private:
    void Compute(const TFxValue& A, const TFxValue& B, TFxValue& R) const {
        using V = TFxValue;
        if (A.Kind == V::vkNull || B.Kind == V::vkNull)
            return;
        // Two texts with + are joined: '1' + '2' is '12'. With any other operator both are read as
        // numbers, so '1' - '2' is -1.
        if (A.Kind == V::vkStr || B.Kind == V::vkStr) {
            if (FOp == TArithOp::Add && A.Kind == V::vkStr && B.Kind == V::vkStr) {
                R.SetStr(A.S + B.S);
                return;
            }
            TFxValue Na;
            TFxValue Nb;
            if (!AsNumber(A, Na) || !AsNumber(B, Nb)) {
                // A text that is not a number still joins under +: 'A' + 5 gives 'A5', while '10'
                // + 5 is read as numbers and gives 15. Under the other operators the result stays
                // null.
                if (FOp == TArithOp::Add)
                    R.SetStr(TextOf(A) + TextOf(B));
                return;
            }
            // This second call goes no deeper, since AsNumber never yields a text.
            Compute(Na, Nb, R);
            return;
        }
        const bool DateA = A.Kind == V::vkDate;
        const bool DateB = B.Kind == V::vkDate;
        // A date plus a number, or less a number, is a date. The difference of two dates is a
        // plain number: 45000.5 less 45000 is 0.5, half a day. Other combinations give a number
        // computed on the raw counts.
        if (DateA || DateB) {
            const double Fa = ToDouble(A);
            const double Fb = ToDouble(B);
            if (FOp == TArithOp::Add && !(DateA && DateB))
                R.SetDate(Fa + Fb);
            else if (FOp == TArithOp::Sub)
                DateA && !DateB ? R.SetDate(Fa - Fb) : R.SetFloat(Fa - Fb);
            else
                Floats(Fa, Fb, R);
            return;
        }
        // Division is left out so that 7 / 2 gives 3.5 and not 3. When a sum, difference or
        // product leaves the Int64 range, control drops to the double calculation at the end.
        if (A.Kind == V::vkInt && B.Kind == V::vkInt && FOp != TArithOp::Div) {
            Int64 Out = 0;
            bool Overflow = false;
            if (FOp == TArithOp::Add)
                Overflow = __builtin_add_overflow(A.I, B.I, &Out);
            else if (FOp == TArithOp::Sub)
                Overflow = __builtin_sub_overflow(A.I, B.I, &Out);
            else
                Overflow = __builtin_mul_overflow(A.I, B.I, &Out);
            if (!Overflow) {
                R.SetInt(Out);
                return;
            }
        } else if ((A.Kind == V::vkCurr || B.Kind == V::vkCurr) && A.Kind != V::vkFloat &&
                   B.Kind != V::vkFloat && A.Kind != V::vkBcd && B.Kind != V::vkBcd) {
            try {
                // Only a vkCurr operand keeps a raw count in I, so only that one may go through
                // FromRaw. Passing the count to the Currency constructor would take it for an
                // amount.
                const Currency Ca = A.Kind == V::vkCurr ? Currency::FromRaw(A.I) : Currency(A.I);
                const Currency Cb = B.Kind == V::vkCurr ? Currency::FromRaw(B.I) : Currency(B.I);
                switch (FOp) {
                    case TArithOp::Add:
                        R.SetCurr(Ca + Cb);
                        return;
                    case TArithOp::Sub:
                        R.SetCurr(Ca - Cb);
                        return;
                    case TArithOp::Mul:
                        R.SetCurr(Ca * Cb);
                        return;
                    case TArithOp::Div:
                        // Division by a zero amount leaves R null, in line with Floats, and
                        // returns so that no other path tries the division again.
                        if (Cb.Raw() != 0)
                            R.SetCurr(Ca / Cb);
                        return;
                }
            } catch (const EMathError&) {
                // Out of the Currency range: fall through to doubles.
            }
        }
        // Also the route for BCD operands. They compare exactly in CompareNumbers, but arithmetic
        // on them has only the precision of a double.
        Floats(ToDouble(A), ToDouble(B), R);
    }
    void Floats(double A, double B, TFxValue& R) const {
        switch (FOp) {
            case TArithOp::Add:
                R.SetFloat(A + B);
                break;
            case TArithOp::Sub:
                R.SetFloat(A - B);
                break;
            case TArithOp::Mul:
                R.SetFloat(A * B);
                break;
            case TArithOp::Div:
                // Division by zero gives null, so comparisons with it fail.
                if (B != 0)
                    R.SetFloat(A / B);
                break;
        }
    }
    // Gives a text's numeric value as a double and copies other kinds unchanged. Lit is cleared
    // because the copy is an operand, not the constant itself.
    static bool AsNumber(const TFxValue& V, TFxValue& Out) {
        if (V.Kind != TFxValue::vkStr) {
            Out = V;
            Out.Lit = nullptr;
            return true;
        }
        double N = 0;
        if (!NumberOfText(V, N))
            return false;
        Out.SetFloat(N);
        return true;
    }

    TArithOp FOp;
    TNodePtr FL;
    TNodePtr FR;
};

enum class TFunc {
    Upper,
    Lower,
    Trim,
    TrimLeft,
    TrimRight,
    Substring,
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    GetDate,
    Date,
    Time
};

struct TFuncInfo {
    const char* Name;
    TFunc Func;
    int MinArgs;
    int MaxArgs;
};

// ParseCall enforces these counts and TFuncNode relies on them, reading its arguments by index
// without checking. A new function that may be called without arguments needs its own branch in
// Eval ahead of the read of FArgs[0].
constexpr TFuncInfo Functions[] = {
    {"UPPER", TFunc::Upper, 1, 1},
    {"LOWER", TFunc::Lower, 1, 1},
    {"TRIM", TFunc::Trim, 1, 1},
    {"TRIMLEFT", TFunc::TrimLeft, 1, 1},
    {"TRIMRIGHT", TFunc::TrimRight, 1, 1},
    {"SUBSTRING", TFunc::Substring, 2, 3},
    {"YEAR", TFunc::Year, 1, 1},
    {"MONTH", TFunc::Month, 1, 1},
    {"DAY", TFunc::Day, 1, 1},
    {"HOUR", TFunc::Hour, 1, 1},
    {"MINUTE", TFunc::Minute, 1, 1},
    {"SECOND", TFunc::Second, 1, 1},
    {"GETDATE", TFunc::GetDate, 0, 0},
    {"DATE", TFunc::Date, 1, 1},
    {"TIME", TFunc::Time, 1, 1},
};

// Matches without regard to case and returns null for an unknown name, which the caller reports.
const TFuncInfo* FindFunction(const QString& Name) {
    for (const TFuncInfo& F : Functions) {
        if (Name.compare(QLatin1String(F.Name), Qt::CaseInsensitive) == 0)
            return &F;
    }
    return nullptr;
}

class TFuncNode : public TNode {
public:
    TFuncNode(TFunc Func, std::vector<TNodePtr> Args) : FFunc(Func), FArgs(std::move(Args)) {}
    const TFxValue& Eval(const TFilterValueSource& Source, TFxValue& Tmp) const override {
        TFxValue R;
        // The clock is read at each evaluation, so two uses in one filter, or two records, can see
        // different times.
        if (FFunc == TFunc::GetDate) {
            R.SetDate(rtl::Now().Value);
            Tmp = R;
            return Tmp;
        }
        TFxValue Ta;
        const TFxValue& A = FArgs[0]->Eval(Source, Ta);
        // A null argument gives a null result for each function that takes one.
        if (A.Kind != TFxValue::vkNull)
            Compute(Source, A, R);
        Tmp = std::move(R);
        return Tmp;
    }
    bool Deterministic() const { return FFunc != TFunc::GetDate; }

private:
    // The text functions accept any kind by way of its text form. All the rest read the argument
    // as a date, and share the conversion after the first switch.
    void Compute(const TFilterValueSource& Source, const TFxValue& A, TFxValue& R) const {
        switch (FFunc) {
            case TFunc::Upper:
                R.SetStr(rtl::AnsiUpperCase(TextOf(A)));
                return;
            case TFunc::Lower:
                R.SetStr(rtl::AnsiLowerCase(TextOf(A)));
                return;
            case TFunc::Trim:
                R.SetStr(rtl::Trim(TextOf(A)));
                return;
            case TFunc::TrimLeft:
                R.SetStr(rtl::TrimLeft(TextOf(A)));
                return;
            case TFunc::TrimRight:
                R.SetStr(rtl::TrimRight(TextOf(A)));
                return;
            case TFunc::Substring: {
                TFxValue Tb;
                const TFxValue& Start = FArgs[1]->Eval(Source, Tb);
                if (Start.Kind == TFxValue::vkNull)
                    return;
                // Without a third argument the count is the largest Integer, so the copy runs to
                // the end of the text. A null start or length makes the whole result null.
                Integer Count = std::numeric_limits<Integer>::max();
                if (FArgs.size() > 2) {
                    TFxValue Tc;
                    const TFxValue& Len = FArgs[2]->Eval(Source, Tc);
                    if (Len.Kind == TFxValue::vkNull)
                        return;
                    // A fractional length or start is rounded to the nearest whole number, halves
                    // away from zero: 2.5 becomes 3.
                    Count = static_cast<Integer>(std::llround(ToNumber(Len)));
                }
                R.SetStr(rtl::Copy(TextOf(A), static_cast<Integer>(std::llround(ToNumber(Start))), Count));
                return;
            }
            default:
                break;
        }
        double D = 0;
        // A text that is not a date or time gives null. A number is taken as a TDateTime count, so
        // the date functions accept it too.
        if (A.Kind == TFxValue::vkStr) {
            if (!DateOfText(A, D))
                return;
        } else {
            D = ToDouble(A);
        }
        if (FFunc == TFunc::Date) {
            R.SetDate(rtl::DateOf(TDateTime(D)).Value);
            return;
        }
        if (FFunc == TFunc::Time) {
            R.SetDate(rtl::TimeOf(TDateTime(D)).Value);
            return;
        }
        Word Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0;
        rtl::DecodeDateTime(TDateTime(D), Year, Month, Day, Hour, Min, Sec, MSec);
        switch (FFunc) {
            case TFunc::Year:
                R.SetInt(Year);
                break;
            case TFunc::Month:
                R.SetInt(Month);
                break;
            case TFunc::Day:
                R.SetInt(Day);
                break;
            case TFunc::Hour:
                R.SetInt(Hour);
                break;
            case TFunc::Minute:
                R.SetInt(Min);
                break;
            case TFunc::Second:
                R.SetInt(Sec);
                break;
            default:
                break;
        }
    }
    // An unreadable text counts as 0 for a start or length, whereas arithmetic answers null in
    // that case.
    static double ToNumber(const TFxValue& V) {
        double N = 0;
        if (V.Kind == TFxValue::vkStr)
            return NumberOfText(V, N) ? N : 0;
        return ToDouble(V);
    }

    TFunc FFunc;
    std::vector<TNodePtr> FArgs;
};

// --- Tokens -------------------------------------------------------------------------------------

enum class TTok {
    End,
    Name,
    QuotedName,
    Text,
    Integer,
    Float,
    LParen,
    RParen,
    Comma,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Plus,
    Minus,
    Star,
    Slash,
    And,
    Or,
    Not,
    Is,
    Null,
    In,
    Like,
    True,
    False
};

struct TToken {
    TTok Kind = TTok::End;
    qsizetype Pos = 0;  // 0-based start
    QString Text;       // names, texts, the token as written
    // Valid for Integer tokens only, as Float is for Float tokens.
    Int64 Int = 0;
    double Float = 0;
};

}  // namespace

// --- Expression ---------------------------------------------------------------------------------

struct TFilterExpression::TImpl {
    QString Text;
    TFilterOptions Options;
    // Names in order of first use. The position here is the index handed to FieldValue, and the
    // one at which SetFieldTypes looks up the type.
    QStringList FieldNames;
    // Stays null when the filter text is blank.
    TNodePtr Root;
    // Literals compared with a field, checked by SetFieldTypes.
    struct TFieldLiteral {
        int Field;
        const TLiteral* Lit;
    };
    // The pointers lead into constant nodes owned by Root, so they hold only while that tree lives
    // unchanged. Moving the whole expression does no harm, since the nodes stay where they are on
    // the heap.
    std::vector<TFieldLiteral> FieldLiterals;
};

namespace {

// Recursive descent with one token of lookahead. Binding runs from loosest to tightest: OR, AND,
// NOT, comparison, plus and minus, times and divide, sign. Each Parse method starts with FTok on
// its first token and leaves it on the first token that is not its own.
class TParser {
public:
    TParser(TFilterExpression::TImpl& Impl) : FImpl(Impl), FText(Impl.Text) {}

    TNodePtr Parse() {
        Next();
        TNodePtr Root = ParseOr();
        // Anything left over is an error. Comparisons do not chain, so A = B = C stops here at the
        // second equals sign.
        if (FTok.Kind != TTok::End)
            Unexpected();
        return Root;
    }

private:
    [[noreturn]] void Fail(const QString& What) const {
        throw EDatabaseError(rtl::Format(rtl::dbmsg::SInvalidFilter, {FText}) + QStringLiteral(": ") + What);
    }
    // Positions are counted from 0 inside the parser and shown from 1 in messages.
    [[noreturn]] void Unexpected() const {
        if (FTok.Kind == TTok::End)
            Fail(QStringLiteral("fim inesperado do texto"));
        Fail(QStringLiteral("'%1' inesperado na posição %2").arg(FTok.Text).arg(FTok.Pos + 1));
    }
    // Checks the current token and then scans the one after it. FListDepth must therefore already
    // suit that following token when this is called.
    void Expect(TTok Kind) {
        if (FTok.Kind != Kind)
            Unexpected();
        Next();
    }

    // True outside brackets and directly inside grouping ones. With ',' as the decimal separator,
    // F > 1,5 reads one and a half, F IN (1,5) reads the two items 1 and 5, and F IN ((1,5)) reads
    // one and a half again.
    bool CommaIsDecimal() const { return FListDepth.empty() || !FListDepth.back(); }

    // Replaces FTok with the next token and advances FPos past it. At the end of the text it keeps
    // returning End.
    void Next() {
        const qsizetype N = FText.size();
        while (FPos < N && FText.at(FPos).unicode() <= u' ')
            ++FPos;
        FTok = TToken();
        FTok.Pos = FPos;
        if (FPos >= N) {
            FTok.Kind = TTok::End;
            return;
        }
        const QChar C = FText.at(FPos);
        // Only bare words are checked for keywords. A field whose name is a keyword, or contains a
        // space, has to be written in double quotes or square brackets.
        if (C.isLetter() || C == u'_') {
            qsizetype E = FPos + 1;
            while (E < N && (FText.at(E).isLetterOrNumber() || FText.at(E) == u'_'))
                ++E;
            FTok.Text = FText.mid(FPos, E - FPos);
            FPos = E;
            FTok.Kind = KeywordOf(FTok.Text);
            return;
        }
        if (C.isDigit()) {
            ScanNumber();
            return;
        }
        if (C == u'\'') {
            ScanQuoted(u'\'', TTok::Text, QStringLiteral("texto sem aspa de fechamento na posição %1"));
            return;
        }
        if (C == u'"') {
            ScanQuoted(u'"', TTok::QuotedName, QStringLiteral("nome sem aspas de fechamento na posição %1"));
            return;
        }
        if (C == u'[') {
            // The first closing bracket ends the name, with no way to write one inside it. Spaces
            // around the name are dropped here, while a name in double quotes keeps them.
            const qsizetype Close = FText.indexOf(u']', FPos + 1);
            if (Close < 0)
                Fail(QStringLiteral("nome sem colchete de fechamento na posição %1").arg(FPos + 1));
            FTok.Kind = TTok::QuotedName;
            FTok.Text = FText.mid(FPos + 1, Close - FPos - 1).trimmed();
            if (FTok.Text.isEmpty())
                Fail(QStringLiteral("nome de campo vazio na posição %1").arg(FPos + 1));
            FPos = Close + 1;
            return;
        }
        // At the end of the text D is a null character, which equals none of the second characters
        // tested below.
        const QChar D = FPos + 1 < N ? FText.at(FPos + 1) : QChar();
        auto Sym = [&](TTok Kind, int Len) {
            FTok.Kind = Kind;
            FTok.Text = FText.mid(FPos, Len);
            FPos += Len;
        };
        switch (C.unicode()) {
            case u'(':
                return Sym(TTok::LParen, 1);
            case u')':
                return Sym(TTok::RParen, 1);
            case u',':
                return Sym(TTok::Comma, 1);
            case u'=':
                return Sym(TTok::Eq, 1);
            case u'+':
                return Sym(TTok::Plus, 1);
            case u'-':
                return Sym(TTok::Minus, 1);
            case u'*':
                return Sym(TTok::Star, 1);
            case u'/':
                return Sym(TTok::Slash, 1);
            case u'<':
                // Two-character operators have to be tried first, or <= would be split into < and
                // =.
                if (D == u'>')
                    return Sym(TTok::Ne, 2);
                if (D == u'=')
                    return Sym(TTok::Le, 2);
                return Sym(TTok::Lt, 1);
            case u'>':
                if (D == u'=')
                    return Sym(TTok::Ge, 2);
                return Sym(TTok::Gt, 1);
            case u'!':
                if (D == u'=')
                    return Sym(TTok::Ne, 2);
                break;
            default:
                break;
        }
        Fail(QStringLiteral("caractere inválido '%1' na posição %2").arg(C).arg(FPos + 1));
    }

    static TTok KeywordOf(const QString& Word) {
        struct TKeyword {
            const char* Text;
            TTok Kind;
        };
        static constexpr TKeyword Keywords[] = {
            {"AND", TTok::And},   {"OR", TTok::Or},     {"NOT", TTok::Not},
            {"IS", TTok::Is},     {"NULL", TTok::Null}, {"IN", TTok::In},
            {"LIKE", TTok::Like}, {"TRUE", TTok::True}, {"FALSE", TTok::False}};
        // A shortcut that rests on FALSE, the longest keyword, having five letters. A longer
        // keyword would need a higher limit to be recognised.
        if (Word.size() <= 5) {
            for (const TKeyword& K : Keywords) {
                if (Word.compare(QLatin1String(K.Text), Qt::CaseInsensitive) == 0)
                    return K.Kind;
            }
        }
        return TTok::Name;
    }

    void ScanNumber() {
        const qsizetype N = FText.size();
        qsizetype E = FPos;
        while (E < N && FText.at(E).isDigit())
            ++E;
        QString Digits = FText.mid(FPos, E - FPos);
        bool IsFloat = false;
        // A separator counts only with a digit directly after it, so 1, 5 with a space never reads
        // as a decimal. The point is accepted in any list, the local separator only where
        // CommaIsDecimal allows it.
        if (E + 1 < N && FText.at(E + 1).isDigit() &&
            (FText.at(E) == u'.' ||
             (FText.at(E) == rtl::FormatSettings().DecimalSeparator && CommaIsDecimal()))) {
            qsizetype F = E + 1;
            while (F < N && FText.at(F).isDigit())
                ++F;
            Digits += u'.' + FText.mid(E + 1, F - E - 1);
            E = F;
            IsFloat = true;
        }
        // Letters may not touch a number. This rejects 12abc and also exponent forms such as 1e5.
        if (E < N && (FText.at(E).isLetter() || FText.at(E) == u'_'))
            Fail(QStringLiteral("número inválido '%1' na posição %2")
                     .arg(FText.mid(FPos, E - FPos + 1))
                     .arg(FPos + 1));
        FTok.Text = FText.mid(FPos, E - FPos);
        FPos = E;
        bool Ok = false;
        // A whole number too large for Int64 is not an error: the conversion fails and it goes on
        // as a Float token. 9223372036854775808 takes this path.
        if (!IsFloat) {
            FTok.Int = Digits.toLongLong(&Ok);
            if (Ok) {
                FTok.Kind = TTok::Integer;
                return;
            }
        }
        FTok.Kind = TTok::Float;
        FTok.Float = Digits.toDouble(&Ok);
    }

    void ScanQuoted(QChar Quote, TTok Kind, const QString& Unclosed) {
        const qsizetype N = FText.size();
        QString Value;
        qsizetype i = FPos + 1;
        for (;;) {
            if (i >= N)
                Fail(Unclosed.arg(FPos + 1));
            if (FText.at(i) == Quote) {
                // A doubled quote stands for one quote in the value, so 'd''agua' reads as d'agua.
                // A single one ends the token.
                if (i + 1 < N && FText.at(i + 1) == Quote) {
                    Value += Quote;
                    i += 2;
                    continue;
                }
                break;
            }
            Value += FText.at(i++);
        }
        FTok.Kind = Kind;
        FTok.Text = Value;
        FPos = i + 1;
        // An empty text is a valid literal, but a blank name is not. FPos has already moved on, so
        // the message takes the position from FTok.
        if (Kind == TTok::QuotedName && Value.trimmed().isEmpty())
            Fail(QStringLiteral("nome de campo vazio na posição %1").arg(FTok.Pos + 1));
    }

    // --- Grammar --------------------------------------------------------------------------------

    bool CaseInsensitive() const { return FImpl.Options.Contains(foCaseInsensitive); }

    TNodePtr ParseOr() {
        TNodePtr L = ParseAnd();
        while (FTok.Kind == TTok::Or) {
            Next();
            L = std::make_unique<TOrNode>(std::move(L), ParseAnd());
        }
        return L;
    }

    TNodePtr ParseAnd() {
        TNodePtr L = ParseNot();
        while (FTok.Kind == TTok::And) {
            Next();
            L = std::make_unique<TAndNode>(std::move(L), ParseNot());
        }
        return L;
    }

    // NOT covers a whole comparison, so NOT A = 1 means NOT (A = 1), yet it binds tighter than
    // AND. It calls itself, which lets NOT be repeated.
    TNodePtr ParseNot() {
        if (FTok.Kind == TTok::Not) {
            Next();
            return std::make_unique<TNotNode>(ParseNot());
        }
        return ParseComparison();
    }

    // A folded constant counts too, so NULL + 1 is treated like a written NULL.
    static bool IsNullConst(const TNode& N) {
        return N.IsConst() && static_cast<const TConstNode&>(N).Value().Kind == TFxValue::vkNull;
    }

    // Records B when A is a bare field and B a text literal; a field inside an expression is
    // ignored. A can be any node, hence the dynamic_cast, whereas IsConst already settles the
    // class of B.
    void NoteFieldLiteral(const TNode& A, const TNode& B) {
        const TFieldNode* Field = dynamic_cast<const TFieldNode*>(&A);
        if (Field && B.IsConst()) {
            if (const TLiteral* Lit = static_cast<const TConstNode&>(B).Literal(); Lit && Lit->IsText)
                FImpl.FieldLiterals.push_back({Field->Index(), Lit});
        }
    }

    TNodePtr ParseComparison() {
        TNodePtr L = ParseAdditive();
        TCmpOp Op = TCmpOp::Eq;
        switch (FTok.Kind) {
            case TTok::Eq:
                Op = TCmpOp::Eq;
                break;
            case TTok::Ne:
                Op = TCmpOp::Ne;
                break;
            case TTok::Lt:
                Op = TCmpOp::Lt;
                break;
            case TTok::Gt:
                Op = TCmpOp::Gt;
                break;
            case TTok::Le:
                Op = TCmpOp::Le;
                break;
            case TTok::Ge:
                Op = TCmpOp::Ge;
                break;
            case TTok::Is: {
                Next();
                bool Negated = false;
                if (FTok.Kind == TTok::Not) {
                    Negated = true;
                    Next();
                }
                Expect(TTok::Null);
                return std::make_unique<TIsNullNode>(std::move(L), Negated);
            }
            case TTok::Not:
            case TTok::In:
            case TTok::Like: {
                bool Negated = false;
                // This NOT follows the operand, as in F NOT IN or F NOT LIKE, and must be followed
                // by one of those two words.
                if (FTok.Kind == TTok::Not) {
                    Negated = true;
                    Next();
                    if (FTok.Kind != TTok::In && FTok.Kind != TTok::Like)
                        Unexpected();
                }
                if (FTok.Kind == TTok::Like) {
                    Next();
                    TNodePtr Pattern = ParseAdditive();
                    return std::make_unique<TLikeNode>(std::move(L), std::move(Pattern), CaseInsensitive(),
                                                       Negated);
                }
                Next();
                TNodePtr In = ParseInList(std::move(L));
                // NOT IN is the plain negation of IN, so a subject that IN rejects for being null
                // passes here.
                if (Negated)
                    return std::make_unique<TNotNode>(std::move(In));
                return In;
            }
            default:
                // No operator follows, so the expression is returned unchanged. This lets a bare
                // field serve as a condition by its truth value, and lets brackets around
                // arithmetic, which pass through ParseOr, still produce a value and stay constant.
                return L;
        }
        Next();
        TNodePtr R = ParseAdditive();
        // When both sides are NULL, the right one is kept and tested, so NULL = NULL is true and
        // NULL <> NULL false.
        if (IsNullConst(*L) || IsNullConst(*R)) {
            // "= NULL" and "<> NULL" test for null; any other comparison with NULL fails.
            TNodePtr& Other = IsNullConst(*L) ? R : L;
            if (Op == TCmpOp::Eq || Op == TCmpOp::Ne)
                return std::make_unique<TIsNullNode>(std::move(Other), Op == TCmpOp::Ne);
            return std::make_unique<TBoolConstNode>(false);
        }
        // Done in both orders so that the field may stand on either side, and before L and R are
        // moved into the node, after which they are empty.
        NoteFieldLiteral(*L, *R);
        NoteFieldLiteral(*R, *L);
        return std::make_unique<TCompareNode>(Op, std::move(L), std::move(R), CaseInsensitive(),
                                              !FImpl.Options.Contains(foNoPartialCompare));
    }

    TNodePtr ParseInList(TNodePtr Subject) {
        // Pushed before the opening bracket is consumed, because consuming it already scans the
        // first item and its commas. For the same reason the entry is popped before the closing
        // bracket is consumed: the token after it belongs to the outer context.
        FListDepth.push_back(true);
        Expect(TTok::LParen);
        std::vector<TNodePtr> Items;
        for (;;) {
            TNodePtr Item = ParseAdditive();
            NoteFieldLiteral(*Subject, *Item);
            // A NULL item could never match and is dropped. IN (NULL) leaves an empty list, which
            // is always false, while IN () is a syntax error because an item is expected.
            if (!IsNullConst(*Item))
                Items.push_back(std::move(Item));
            if (FTok.Kind != TTok::Comma)
                break;
            Next();
        }
        FListDepth.pop_back();
        Expect(TTok::RParen);
        return std::make_unique<TInNode>(std::move(Subject), std::move(Items), CaseInsensitive());
    }

    TNodePtr ParseAdditive() {
        TNodePtr L = ParseMultiplicative();
        while (FTok.Kind == TTok::Plus || FTok.Kind == TTok::Minus) {
            const TArithOp Op = FTok.Kind == TTok::Plus ? TArithOp::Add : TArithOp::Sub;
            Next();
            TNodePtr R = ParseMultiplicative();
            // Asked before the moves on the next line, which leave L and R empty. The loop groups
            // from the left, so 10 - 4 - 3 is 3.
            const bool Const = L->IsConst() && R->IsConst();
            L = Fold(std::make_unique<TArithNode>(Op, std::move(L), std::move(R)), Const);
        }
        return L;
    }

    TNodePtr ParseMultiplicative() {
        TNodePtr L = ParseUnary();
        while (FTok.Kind == TTok::Star || FTok.Kind == TTok::Slash) {
            const TArithOp Op = FTok.Kind == TTok::Star ? TArithOp::Mul : TArithOp::Div;
            Next();
            TNodePtr R = ParseUnary();
            const bool Const = L->IsConst() && R->IsConst();
            L = Fold(std::make_unique<TArithNode>(Op, std::move(L), std::move(R)), Const);
        }
        return L;
    }

    TNodePtr ParseUnary() {
        if (FTok.Kind == TTok::Minus) {
            Next();
            TNodePtr Operand = ParseUnary();
            // Folding turns -5 into an ordinary constant, which then has a literal text to compare
            // with text fields.
            const bool Const = Operand->IsConst();
            return Fold(std::make_unique<TNegNode>(std::move(Operand)), Const);
        }
        if (FTok.Kind == TTok::Plus) {
            Next();
            return ParseUnary();
        }
        return ParsePrimary();
    }

    // An operation on constants becomes its value, so literals keep their converted forms.
    static TNodePtr Fold(TNodePtr Node, bool Const) {
        if (!Const)
            return Node;
        TNullSource None;
        TFxValue Tmp;
        // Copied because Eval may return a reference into Tmp or into the node, and both end with
        // this call.
        TFxValue V = Node->Eval(None, Tmp);
        // TConstNode sets Lit again for texts and numbers only. For a date, boolean or null an old
        // pointer would otherwise remain and lead into a node that is gone.
        V.Lit = nullptr;
        return std::make_unique<TConstNode>(V);
    }

    TNodePtr ParsePrimary() {
        TFxValue V;
        switch (FTok.Kind) {
            case TTok::Integer:
                V.SetInt(FTok.Int);
                break;
            case TTok::Float:
                V.SetFloat(FTok.Float);
                break;
            case TTok::Text:
                V.SetStr(FTok.Text);
                break;
            case TTok::True:
            case TTok::False:
                V.SetBool(FTok.Kind == TTok::True);
                break;
            // V is already null, so nothing has to be set.
            case TTok::Null:
                break;
            case TTok::LParen: {
                // Grouping brackets make the comma a decimal separator again, even inside a list,
                // until the entry is popped.
                FListDepth.push_back(false);
                Next();
                TNodePtr Inner = ParseOr();
                FListDepth.pop_back();
                Expect(TTok::RParen);
                return Inner;
            }
            case TTok::Name: {
                // A copy, because Next overwrites FTok and the name and its position are still
                // needed.
                const TToken Name = FTok;
                Next();
                // Only a following bracket makes a name a function. DATE(F) is a call, while DATE
                // alone is a field; GETDATE is the exception and works without brackets.
                if (FTok.Kind == TTok::LParen)
                    return ParseCall(Name);
                if (Name.Text.compare(QLatin1String("GETDATE"), Qt::CaseInsensitive) == 0)
                    return std::make_unique<TFuncNode>(TFunc::GetDate, std::vector<TNodePtr>());
                return std::make_unique<TFieldNode>(FieldIndex(Name.Text));
            }
            case TTok::QuotedName: {
                const QString Name = FTok.Text;
                Next();
                return std::make_unique<TFieldNode>(FieldIndex(Name));
            }
            default:
                Unexpected();
        }
        Next();
        return std::make_unique<TConstNode>(V);
    }

    TNodePtr ParseCall(const TToken& Name) {
        const TFuncInfo* Info = FindFunction(Name.Text);
        if (!Info)
            Fail(QStringLiteral("função desconhecida '%1' na posição %2").arg(Name.Text).arg(Name.Pos + 1));
        // Arguments are separated by commas, so the rule for list brackets applies, with the same
        // push and pop order as in ParseInList.
        FListDepth.push_back(true);
        Expect(TTok::LParen);
        std::vector<TNodePtr> Args;
        bool Const = true;
        if (FTok.Kind != TTok::RParen) {
            for (;;) {
                // An argument can be a full condition, not just a value expression.
                Args.push_back(ParseOr());
                Const = Const && Args.back()->IsConst();
                if (FTok.Kind != TTok::Comma)
                    break;
                Next();
            }
        }
        FListDepth.pop_back();
        Expect(TTok::RParen);
        const int Count = int(Args.size());
        if (Count < Info->MinArgs || Count > Info->MaxArgs)
            Fail(QStringLiteral("número de argumentos inválido para %1 na posição %2")
                     .arg(QLatin1String(Info->Name))
                     .arg(Name.Pos + 1));
        auto Node = std::make_unique<TFuncNode>(Info->Func, std::move(Args));
        // Read before Node is moved. Const is true for a call without arguments, so without this
        // test GETDATE() would be folded and frozen at the time of parsing.
        const bool Deterministic = Node->Deterministic();
        return Fold(std::move(Node), Const && Deterministic);
    }

    // Names differing only in case share one index, and the first spelling met is the one kept.
    int FieldIndex(const QString& Name) {
        for (int i = 0; i < FImpl.FieldNames.size(); ++i) {
            if (FImpl.FieldNames.at(i).compare(Name, Qt::CaseInsensitive) == 0)
                return i;
        }
        FImpl.FieldNames.append(Name);
        return int(FImpl.FieldNames.size() - 1);
    }

    TFilterExpression::TImpl& FImpl;
    const QString& FText;
    qsizetype FPos = 0;
    TToken FTok;
    // Per open bracket: whether it holds a list (arguments, IN), where ',' separates items.
    std::vector<bool> FListDepth;
};

}  // namespace

// A blank text is accepted and leaves no tree. Any other text is parsed at once, and a syntax
// error leaves the constructor as EDatabaseError. Text and Options are stored first because the
// parser reads both from FImpl.
TFilterExpression::TFilterExpression(const QString& Text, TFilterOptions Options)
    : FImpl(std::make_unique<TImpl>()) {
    FImpl->Text = Text;
    FImpl->Options = Options;
    if (Text.trimmed().isEmpty())
        return;
    TParser Parser(*FImpl);
    FImpl->Root = Parser.Parse();
}

TFilterExpression::~TFilterExpression() = default;
// A moved-from expression has no FImpl, and the other methods use it unchecked, so it may only be
// destroyed or assigned to.
TFilterExpression::TFilterExpression(TFilterExpression&& Other) noexcept = default;
TFilterExpression& TFilterExpression::operator=(TFilterExpression&& Other) noexcept = default;

const QString& TFilterExpression::Text() const {
    return FImpl->Text;
}

TFilterOptions TFilterExpression::Options() const {
    return FImpl->Options;
}

const QStringList& TFilterExpression::FieldNames() const {
    return FImpl->FieldNames;
}

// Types must follow the order of FieldNames. The check covers text literals compared directly with
// a field, IN items included, and throws at the first that does not fit. It changes nothing in the
// tree; evaluation goes by the kind of value each field delivers.
void TFilterExpression::SetFieldTypes(const QList<TFieldType>& Types) {
    for (const TImpl::TFieldLiteral& F : FImpl->FieldLiterals) {
        // A shorter list is allowed: fields without a type are left unchecked.
        if (F.Field >= Types.size())
            continue;
        const TLiteral& Lit = *F.Lit;
        QString Problem;
        switch (Types.at(F.Field)) {
            case ftDate:
            case ftTime:
            case ftDateTime:
            case ftTimeStamp:
            case ftOraTimeStamp:
            case ftTimeStampOffset:
                // A time alone passes for all of these types, because TextToDate accepts it.
                if (!Lit.HasDate)
                    Problem = QStringLiteral("'%1' não é uma data válida para o campo '%2'");
                break;
            case ftSmallint:
            case ftInteger:
            case ftWord:
            case ftFloat:
            case ftCurrency:
            case ftBCD:
            case ftAutoInc:
            case ftLargeint:
            case ftFMTBcd:
            case ftLongWord:
            case ftShortint:
            case ftByte:
            case ftExtended:
            case ftSingle:
                if (!Lit.HasNumber)
                    Problem = QStringLiteral("'%1' não é um número válido para o campo '%2'");
                break;
            case ftBoolean:
                if (!Lit.HasBool)
                    Problem = QStringLiteral("'%1' não é um valor lógico válido para o campo '%2'");
                break;
            // For other types, texts among them, any literal is accepted.
            default:
                break;
        }
        // Both values go into a single arg call, so a '%2' inside the literal's text is not taken
        // for a placeholder.
        if (!Problem.isEmpty())
            throw EDatabaseError(rtl::Format(rtl::dbmsg::SInvalidFilter, {FImpl->Text}) +
                                 QStringLiteral(": ") + Problem.arg(Lit.Text, FImpl->FieldNames.at(F.Field)));
    }
}

// Without a tree every record passes.
bool TFilterExpression::Evaluate(const TFilterValueSource& Source) const {
    return !FImpl->Root || FImpl->Root->Test(Source);
}
