/*
 * Checks that SortRows puts row pointers in the same order as CompareRecords, with equal keys
 * settled by the row's Id. Fixture supplies rows mixing accented, mixed-case and surrogate-pair
 * texts, BCDs of several scales, integers and nulls, and Key describes one sort field. Each test
 * keeps the owning vector alive while it sorts raw pointers into it. The first test compares whole
 * orders for several key lists; the second looks only at BCDs that are equal in value but differ
 * in scale.
 */
#include <gtest/gtest.h>

#include <QVariant>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/db/IndexKeys.h"
#include "platform/rtl/FmtBcd.h"

namespace {

using namespace dbkeys;

// Id is the creation number Fixture assigns from 0; the tests expect it to decide ties.
struct TTestRow {
    TRecordValues Values;
    Integer Id = 0;
};

// The number is Value divided by ten to the power of Scale: Bcd(150, 2) is 1.50 and Bcd(-1999, 3)
// is -1.999.
QVariant Bcd(qint64 Value, int Scale) {
    TBcd B;
    B.Value = Value;
    B.Scale = static_cast<Byte>(Scale);
    return QVariant::fromValue(B);
}

TKeyField Key(Integer Slot, TKeyKind Kind, bool Descending = false, bool CaseInsensitive = false) {
    TKeyField K;
    K.Slot = Slot;
    K.Kind = Kind;
    K.TypeId = StorageTypeId(Kind);
    K.Descending = Descending;
    K.CaseInsensitive = CaseInsensitive;
    return K;
}

// Texts (slot 0), BCDs of mixed scales (slot 1) and integers (slot 2), nulls and ties included.
std::vector<std::unique_ptr<TTestRow>> Fixture() {
    const QString Texts[] = {QStringLiteral("número 10"), QStringLiteral("NÚMERO 1"), QStringLiteral("número 2"),
                             QStringLiteral("numero 2"),  QStringLiteral("Ação"),     QStringLiteral("ação"),
                             QStringLiteral("acao"),      QString(),                  QStringLiteral(""),
                             QStringLiteral("b"),         QStringLiteral("B"),        QStringLiteral("número 2"),
                             QString::fromUtf16(u"x\U00010400"), QString::fromUtf16(u"x\U00010428"),
                             QStringLiteral("é"),         QStringLiteral("e\u0301"),  QStringLiteral("z")};
    const QVariant Bcds[] = {Bcd(150, 2), Bcd(15, 1), Bcd(-2, 0), QVariant(), Bcd(0, 3),
                             Bcd(151, 2), Bcd(-1999, 3), Bcd(2, 0)};
    std::vector<std::unique_ptr<TTestRow>> Rows;
    // The steps 7 and 3 share no factor with the 17 texts and 8 BCDs, so 40 rows use each text at
    // least twice and each BCD five times, which guarantees ties.
    for (Integer i = 0; i < 40; ++i) {
        auto R = std::make_unique<TTestRow>();
        R->Id = i;
        const QString& T = Texts[static_cast<size_t>(i * 7) % std::size(Texts)];
        R->Values = {T.isNull() ? QVariant() : QVariant(T), Bcds[static_cast<size_t>(i * 3) % std::size(Bcds)],
                     i % 5 == 0 ? QVariant() : QVariant(static_cast<int>(i % 3))};
        Rows.push_back(std::move(R));
    }
    return Rows;
}

TEST(IndexKeys_SortRows, AgreesWithTheRecordComparison) {
    // Each key list sorted by SortRows and by a stable sort on CompareRecords (ties by creation).
    const std::vector<TKeys> Cases = {
        {Key(0, kkString)},
        {Key(0, kkString, false, true)},
        {Key(0, kkString, true)},
        {Key(0, kkString, true, true), Key(2, kkInt)},
        {Key(1, kkBcd)},
        {Key(1, kkBcd, true), Key(0, kkString)},
        {Key(2, kkInt, true), Key(1, kkBcd), Key(0, kkString, false, true)},
    };
    for (size_t c = 0; c < Cases.size(); ++c) {
        const TKeys& Keys = Cases[c];
        auto Owned = Fixture();
        std::vector<TTestRow*> Rows;
        // Reversed input makes the tie rule visible: a sort that was merely stable would leave
        // equal keys with descending Ids.
        for (auto it = Owned.rbegin(); it != Owned.rend(); ++it)  // not in creation order
            Rows.push_back(it->get());
        std::vector<TTestRow*> Expected = Rows;
        // Sorting by Id first lets the stable sort below leave equal keys in creation order.
        std::sort(Expected.begin(), Expected.end(), [](const TTestRow* A, const TTestRow* B) { return A->Id < B->Id; });
        std::stable_sort(Expected.begin(), Expected.end(), [&](const TTestRow* A, const TTestRow* B) {
            return CompareRecords(A->Values, B->Values, Keys) < 0;
        });
        SortRows(Rows, Keys);
        std::vector<Integer> Got, Want;
        for (size_t i = 0; i < Rows.size(); ++i) {
            Got.push_back(Rows[i]->Id);
            Want.push_back(Expected[i]->Id);
        }
        EXPECT_EQ(Got, Want) << "case " << c;
    }
}

TEST(IndexKeys_SortRows, BcdOfAnotherScaleIsTheSameNumber) {
    auto Owned = Fixture();
    std::vector<TTestRow*> Rows;
    for (auto& R : Owned)
        Rows.push_back(R.get());
    const TKeys Keys = {Key(1, kkBcd)};
    SortRows(Rows, Keys);
    // 1.50 and 1.5 are one key: their rows interleave by creation, not by scale.
    std::vector<Integer> OneAndAHalf;
    // Nulls are skipped before the value is read. Rows 0, 8, 16, 24, 32 hold 1.50 and rows 3, 11,
    // 19, 27, 35 hold 1.5, so grouping by scale would break the ascending Ids.
    for (const TTestRow* R : Rows)
        if (R->Values[1].isValid() && rtl::BcdCompare(R->Values[1].value<TBcd>(), Bcd(15, 1).value<TBcd>()) == 0)
            OneAndAHalf.push_back(R->Id);
    ASSERT_GT(OneAndAHalf.size(), 2u);
    EXPECT_TRUE(std::is_sorted(OneAndAHalf.begin(), OneAndAHalf.end()));
}

}  // namespace
