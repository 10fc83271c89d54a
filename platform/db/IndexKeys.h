#pragma once
// Index keys shared by the in-memory datasets: field lists with per-field options ("NOME:DC",
// D descending, C case-insensitive, N none), key comparison on record slots (nulls first, texts
// by AnsiCompareStr/AnsiCompareText, or by UTF-16 code unit for an ordinal key, numbers and dates
// by value, a descending field reversing its whole order) and key values converted to the slot's
// storage type.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <algorithm>
#include <numeric>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

namespace dbkeys {

// How key values of a field compare: the storage type of its field class (see Fields.h).
enum TKeyKind { kkVariant, kkString, kkInt, kkInt64, kkDouble, kkDateTime, kkCurrency, kkBcd, kkBool };

inline TKeyKind KindOf(TFieldType Type) {
    switch (rtl::FieldStorageOf(Type)) {
        case TFieldStorage::String:
            return kkString;
        case TFieldStorage::Int:
            return kkInt;
        case TFieldStorage::Int64:
            return kkInt64;
        case TFieldStorage::Double:
            return kkDouble;
        case TFieldStorage::DateTime:
            return kkDateTime;
        case TFieldStorage::Currency:
            return kkCurrency;
        case TFieldStorage::Bcd:
            return kkBcd;
        case TFieldStorage::Bool:
            return kkBool;
        case TFieldStorage::Bytes:
        case TFieldStorage::Other:
            break;
    }
    return kkVariant;
}

// One entry of a field list: "NOME:DC".
struct TIndexColumn {
    QString Name;
    bool Descending = false;
    bool CaseInsensitive = false;
};

inline std::vector<TIndexColumn> ParseIndexColumns(const QString& Text) {
    std::vector<TIndexColumn> Columns;
    for (const QString& Part : Text.split(QLatin1Char(';'))) {
        const QString Item = rtl::Trim(Part);
        if (Item.isEmpty())
            continue;
        TIndexColumn Column;
        const qsizetype Colon = Item.indexOf(QLatin1Char(':'));
        Column.Name = rtl::Trim(Colon < 0 ? Item : Item.left(Colon));
        if (Colon >= 0) {
            for (const QChar C : Item.mid(Colon + 1)) {
                const char16_t L = C.toUpper().unicode();
                if (L == u'D')
                    Column.Descending = true;
                else if (L == u'C')
                    Column.CaseInsensitive = true;
            }
        }
        Columns.push_back(Column);
    }
    return Columns;
}

// The type id a slot of Kind holds (QMetaType::UnknownType for kkVariant).
inline int StorageTypeId(TKeyKind Kind) {
    switch (Kind) {
        case kkString:
            return QMetaType::QString;
        case kkInt:
            return QMetaType::Int;
        case kkInt64:
            return QMetaType::LongLong;
        case kkDouble:
            return QMetaType::Double;
        case kkBool:
            return QMetaType::Bool;
        case kkDateTime:
            return qMetaTypeId<TDateTime>();
        case kkCurrency:
            return qMetaTypeId<Currency>();
        case kkBcd:
            return qMetaTypeId<TBcd>();
        case kkVariant:
            break;
    }
    return QMetaType::UnknownType;
}

struct TKeyField {
    Integer Slot = -1;
    TKeyKind Kind = kkVariant;
    int TypeId = QMetaType::UnknownType;
    bool Descending = false;
    bool CaseInsensitive = false;
    // Texts by UTF-16 code unit (case folded first when CaseInsensitive), not by locale.
    bool Ordinal = false;
};

inline bool SameKey(const TKeyField& A, const TKeyField& B) {
    return A.Slot == B.Slot && A.Descending == B.Descending &&
           (A.Kind != kkString || (A.CaseInsensitive == B.CaseInsensitive && A.Ordinal == B.Ordinal));
}

using TKeys = std::vector<TKeyField>;

inline bool IsNullType(int TypeId) {
    return TypeId == QMetaType::UnknownType || TypeId == QMetaType::Nullptr;
}

inline bool IsNullValue(const QVariant& V) {
    return IsNullType(V.typeId());
}

template <class T>
inline const T& At(const void* P) {
    return *static_cast<const T*>(P);
}

template <class T>
inline int Order(const T& A, const T& B) {
    return A < B ? -1 : (B < A ? 1 : 0);
}

inline int CompareTexts(QStringView A, QStringView B, const TKeyField& K) {
    if (K.Ordinal)
        return A.compare(B, K.CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return K.CaseInsensitive ? rtl::AnsiCompareText(A, B) : rtl::AnsiCompareStr(A, B);
}

inline int CompareGeneric(const QVariant& A, const QVariant& B, const TKeyField& K) {
    if (K.Kind == kkString) {
        return CompareTexts(rtl::VarToStr(A), rtl::VarToStr(B), K);
    }
    switch (rtl::VarCompare(A, B)) {
        case vrLessThan:
            return -1;
        case vrGreaterThan:
            return 1;
        default:
            return 0;
    }
}

// Two values of the key's storage type.
inline int CompareStored(const void* A, const void* B, const TKeyField& K) {
    switch (K.Kind) {
        case kkString:
            return CompareTexts(At<QString>(A), At<QString>(B), K);
        case kkInt:
            return Order(At<int>(A), At<int>(B));
        case kkInt64:
            return Order(At<qint64>(A), At<qint64>(B));
        case kkDouble:
            return Order(At<double>(A), At<double>(B));
        case kkDateTime:
            return Order(At<TDateTime>(A).Value, At<TDateTime>(B).Value);
        case kkCurrency:
            return Order(At<Currency>(A).Raw(), At<Currency>(B).Raw());
        case kkBcd:
            return rtl::BcdCompare(At<TBcd>(A), At<TBcd>(B));
        case kkBool:
            return Order(At<bool>(A), At<bool>(B));
        case kkVariant:
            break;
    }
    return 0;
}

// Nulls first; a descending field reverses the whole order.
// Slots hold the storage type, read in place; anything else goes through VarCompare.
inline int CompareField(const QVariant& A, const QVariant& B, const TKeyField& K) {
    const int TypeA = A.typeId();
    const int TypeB = B.typeId();
    const bool NullA = IsNullType(TypeA);
    const bool NullB = IsNullType(TypeB);
    int R;
    if (NullA || NullB)
        R = NullA == NullB ? 0 : (NullA ? -1 : 1);
    else if (TypeA == K.TypeId && TypeB == K.TypeId)
        R = CompareStored(A.constData(), B.constData(), K);
    else
        R = CompareGeneric(A, B, K);
    return K.Descending ? -R : R;
}

// A record value against a text prefix: the value cut to the prefix's length, letters folded
// (so that both case options give a contiguous run in the index); an ordinal key compares the
// cut value as it orders its texts, the only way its run is contiguous.
inline int ComparePrefix(const QVariant& Value, const QVariant& Prefix, const TKeyField& K) {
    const bool NullA = IsNullValue(Value);
    const bool NullB = IsNullValue(Prefix);
    int R;
    if (NullA || NullB) {
        R = NullA == NullB ? 0 : (NullA ? -1 : 1);
    } else {
        const QString Text = rtl::VarToStr(Value);
        const QString Start = rtl::VarToStr(Prefix);
        const QStringView Cut = QStringView(Text).left(Start.size());
        R = K.Ordinal ? CompareTexts(Cut, Start, K) : rtl::AnsiCompareText(Cut, Start);
    }
    return K.Descending ? -R : R;
}

// Two records on their key slots.
inline int CompareRecords(const TRecordValues& A, const TRecordValues& B, const TKeys& Keys) {
    for (const TKeyField& K : Keys) {
        const int R = CompareField(A[K.Slot], B[K.Slot], K);
        if (R != 0)
            return R;
    }
    return 0;
}

// A record against key values (one per leading key; fewer values compare fewer keys).
inline int CompareToKey(const TRecordValues& A, const QVariantList& Key, const TKeys& Keys,
                 bool PartialLast = false) {
    const qsizetype N = std::min<qsizetype>(Key.size(), static_cast<qsizetype>(Keys.size()));
    for (qsizetype i = 0; i < N; ++i) {
        const TKeyField& K = Keys[i];
        const int R = (PartialLast && i == N - 1) ? ComparePrefix(A[K.Slot], Key[i], K)
                                                  : CompareField(A[K.Slot], Key[i], K);
        if (R != 0)
            return R;
    }
    return 0;
}

// A key value given by the caller in the slot's type where it converts plainly (texts to the
// field's kind, anything to text for text fields); other values compare through VarCompare.
inline QVariant ToKeyValue(const QVariant& V, TKeyKind Kind) {
    if (IsNullValue(V))
        return QVariant();
    if (Kind == kkString)
        return V.metaType().id() == QMetaType::QString ? V : QVariant(rtl::VarToStr(V));
    if (!rtl::VarIsStr(V) && !(Kind == kkDateTime && rtl::VarType(V) == rtl::varDate))
        return V;
    switch (Kind) {
        case kkInt:
            return QVariant(rtl::VarToInt(V));
        case kkInt64:
            return QVariant::fromValue<qint64>(rtl::VarToInt64(V));
        case kkDouble:
            return QVariant(rtl::VarToDouble(V));
        case kkDateTime:
            return QVariant::fromValue(rtl::VarToDateTime(V));
        case kkCurrency:
            return QVariant::fromValue(rtl::VarToCurrency(V));
        case kkBool:
            return QVariant(rtl::VarToBool(V));
        default:
            return V;
    }
}


inline QString KeyText(const TRecordValues& Values, const TKeys& Keys, const TFieldDefs* Defs) {
    QStringList Parts;
    for (const TKeyField& K : Keys)
        Parts << Defs->Items(K.Slot)->Name() + QLatin1Char('=') + rtl::VarToStr(Values[K.Slot]);
    return Parts.join(QStringLiteral(", "));
}


// One key value prepared for sorting: numbers as integers or doubles, texts and BCDs by pointer.
struct TSortCell {
    qint64 I = 0;
    double D = 0;
    const QString* S = nullptr;
    const TBcd* B = nullptr;
    bool Null = true;
};

// Prepares Value for K; False when the value is not in the key's storage type.
inline bool PrepareCell(const QVariant& Value, const TKeyField& K, TSortCell& Cell) {
    const int Type = Value.typeId();
    if (IsNullType(Type))
        return true;
    if (Type != K.TypeId)
        return false;
    Cell.Null = false;
    const void* P = Value.constData();
    switch (K.Kind) {
        case kkString:
            Cell.S = static_cast<const QString*>(P);
            return true;
        case kkInt:
            Cell.I = At<int>(P);
            return true;
        case kkInt64:
            Cell.I = At<qint64>(P);
            return true;
        case kkBool:
            Cell.I = At<bool>(P) ? 1 : 0;
            return true;
        case kkCurrency:
            Cell.I = At<Currency>(P).Raw();
            return true;
        case kkDouble:
            Cell.D = At<double>(P);
            return true;
        case kkDateTime:
            Cell.D = At<TDateTime>(P).Value;
            return true;
        case kkBcd:
            Cell.B = static_cast<const TBcd*>(P);
            return true;
        default:
            return false;
    }
}

inline int CompareCells(const TSortCell& A, const TSortCell& B, const TKeyField& K) {
    int R;
    if (A.Null || B.Null) {
        R = A.Null == B.Null ? 0 : (A.Null ? -1 : 1);
    } else {
        switch (K.Kind) {
            case kkString:
                R = CompareTexts(*A.S, *B.S, K);
                break;
            case kkDouble:
            case kkDateTime:
                R = Order(A.D, B.D);
                break;
            case kkBcd:
                // Values of one scale order as their integers.
                R = A.B->Scale == B.B->Scale ? Order(A.B->Value, B.B->Value) : rtl::BcdCompare(*A.B, *B.B);
                break;
            default:
                R = Order(A.I, B.I);
                break;
        }
    }
    return K.Descending ? -R : R;
}

// Sorts Rows (pointers to records with Values and an Id) on Keys, equal keys by Id. The key
// values are read once into cells; keys of other kinds compare through CompareRecords.
template <class Row>
void SortRows(std::vector<Row*>& Rows, const TKeys& Keys) {
    auto Generic = [&] {
        std::sort(Rows.begin(), Rows.end(), [&](const Row* A, const Row* B) {
            const int R = CompareRecords(A->Values, B->Values, Keys);
            return R != 0 ? R < 0 : A->Id < B->Id;
        });
    };
    const size_t N = Keys.size();
    if (N == 0 || std::any_of(Keys.begin(), Keys.end(), [](const TKeyField& K) {
            return K.Kind == kkVariant;
        })) {
        Generic();
        return;
    }
    std::vector<TSortCell> Cells(Rows.size() * N);
    for (size_t r = 0; r < Rows.size(); ++r)
        for (size_t k = 0; k < N; ++k)
            if (!PrepareCell(Rows[r]->Values[static_cast<size_t>(Keys[k].Slot)], Keys[k], Cells[r * N + k])) {
                Generic();
                return;
            }
    // Texts become ranks: the distinct texts are sorted once, the rows then compare integers.
    // The texts are copied side by side first, so that the sort reads one block of memory.
    TKeys SortKeys = Keys;
    for (size_t k = 0; k < N; ++k) {
        if (Keys[k].Kind != kkString)
            continue;
        QHash<QStringView, size_t> Distinct;
        std::vector<size_t> TextOf(Rows.size());
        std::vector<QStringView> Firsts;
        qsizetype Total = 0;
        for (size_t r = 0; r < Rows.size(); ++r) {
            const TSortCell& C = Cells[r * N + k];
            if (C.Null)
                continue;
            auto It = Distinct.constFind(QStringView(*C.S));
            if (It == Distinct.constEnd()) {
                It = Distinct.insert(QStringView(*C.S), Firsts.size());
                Firsts.push_back(QStringView(*C.S));
                Total += C.S->size();
            }
            TextOf[r] = It.value();
        }
        std::vector<char16_t> Units;
        Units.reserve(static_cast<size_t>(Total));
        for (const QStringView T : Firsts)
            Units.insert(Units.end(), T.utf16(), T.utf16() + T.size());
        std::vector<QStringView> Texts;
        Texts.reserve(Firsts.size());
        qsizetype Offset = 0;
        for (const QStringView T : Firsts) {
            Texts.emplace_back(Units.data() + Offset, T.size());
            Offset += T.size();
        }
        const TKeyField& Key = Keys[k];
        auto Compare = [&Key](QStringView A, QStringView B) { return CompareTexts(A, B, Key); };
        std::vector<size_t> Sorted(Texts.size());
        std::iota(Sorted.begin(), Sorted.end(), size_t{0});
        // Merge sort: fewer comparisons than introsort, and no worst case on ordered input.
        std::stable_sort(Sorted.begin(), Sorted.end(),
                         [&](size_t A, size_t B) { return Compare(Texts[A], Texts[B]) < 0; });
        std::vector<qint64> RankOf(Texts.size());
        qint64 Rank = 0;
        for (size_t i = 0; i < Sorted.size(); ++i) {
            if (i > 0 && Compare(Texts[Sorted[i - 1]], Texts[Sorted[i]]) != 0)
                ++Rank;
            RankOf[Sorted[i]] = Rank;
        }
        for (size_t r = 0; r < Rows.size(); ++r) {
            TSortCell& C = Cells[r * N + k];
            if (!C.Null)
                C.I = RankOf[TextOf[r]];
        }
        SortKeys[k].Kind = kkInt64;
    }
    struct TEntry {
        Row* R;
        const TSortCell* C;
    };
    std::vector<TEntry> Entries(Rows.size());
    for (size_t r = 0; r < Rows.size(); ++r)
        Entries[r] = TEntry{Rows[r], &Cells[r * N]};
    std::sort(Entries.begin(), Entries.end(), [&](const TEntry& A, const TEntry& B) {
        for (size_t k = 0; k < N; ++k) {
            const int R = CompareCells(A.C[k], B.C[k], SortKeys[k]);
            if (R != 0)
                return R < 0;
        }
        return A.R->Id < B.R->Id;
    });
    for (size_t r = 0; r < Rows.size(); ++r)
        Rows[r] = Entries[r].R;
}

// What IndexedLocate answers when the index cannot serve the search.
inline constexpr Integer NoIndexAnswer = -2;

// Position of the first row from From on whose KeyFields equal KeyValues, by binary search of
// Rows (pointers to records with Values, sorted on Keys), when KeyFields lead Keys and the
// options fit the index; -1 when none; NoIndexAnswer when the index cannot answer.
template <class Row>
Integer IndexedLocate(const std::vector<Row*>& Rows, const TKeys& Keys, const std::vector<TField*>& KeyFields,
                      const QVariantList& KeyValues, TLocateOptions Options, Integer From) {
    const size_t N = KeyFields.size();
    if (N == 0 || N > Keys.size() || KeyValues.size() != static_cast<qsizetype>(N))
        return NoIndexAnswer;
    const bool CaseInsensitive = Options.Contains(loCaseInsensitive);
    bool Partial = false;
    for (size_t i = 0; i < N; ++i) {
        const TKeyField& K = Keys[i];
        if (KeyFields[i]->FieldNo() - 1 != K.Slot || K.Kind == kkVariant)
            return NoIndexAnswer;
        if (K.Kind == kkString) {
            if (K.CaseInsensitive != CaseInsensitive)
                return NoIndexAnswer;
            if (Options.Contains(loPartialKey)) {
                if (i + 1 < N)
                    return NoIndexAnswer;
                Partial = true;
            }
        }
    }
    QVariantList Key;
    try {
        for (size_t i = 0; i < N; ++i)
            Key << ToKeyValue(KeyValues[static_cast<qsizetype>(i)], Keys[i].Kind);
    } catch (const Exception&) {
        return NoIndexAnswer;
    }
    if (Partial && IsNullValue(Key.last()))
        Partial = false;
    // The matching rows are one run from the first row not below the key.
    auto InRun = [&](const Row* R) { return CompareToKey(R->Values, Key, Keys, Partial) == 0; };
    auto It = std::partition_point(Rows.begin(), Rows.end(), [&](const Row* R) {
        return CompareToKey(R->Values, Key, Keys, Partial) < 0;
    });
    It = std::max(It, Rows.begin() + std::clamp<Integer>(From, 0, static_cast<Integer>(Rows.size())));
    if (Partial && !Keys[N - 1].CaseInsensitive) {
        // The folded run holds other cases too: the first row that starts with the exact text.
        const QString Prefix = Key.last().toString();
        const auto Slot = static_cast<size_t>(Keys[N - 1].Slot);
        for (; It != Rows.end() && InRun(*It); ++It)
            if (rtl::VarToStr((*It)->Values[Slot]).startsWith(Prefix))
                return static_cast<Integer>(It - Rows.begin());
        return -1;
    }
    return It != Rows.end() && InRun(*It) ? static_cast<Integer>(It - Rows.begin()) : -1;
}

}  // namespace dbkeys
