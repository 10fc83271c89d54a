// The index engine over the record store that the client dataset and the memory table share:
// key-ordered rows and a cursor's visible rows with their positions by id (the bookmarks).
#include <gtest/gtest.h>

#include <vector>

#include "platform/db/ClientStore.h"

namespace {

using namespace dbkeys;

TKeys ChaveInteira() {
    TKeyField K;
    K.Slot = 0;
    K.Kind = KindOf(ftInteger);
    K.TypeId = StorageTypeId(K.Kind);
    return {K};
}

cds::TRow* Linha(cds::TStore& S, int Valor) {
    return S.NewRow(TRecordValues{QVariant(Valor)}, nullptr);
}

// Every visible row is found at its place, and a row that is not visible is not found.
void ConferirPosicoes(cds::TView& V, const cds::TStore& S, const std::vector<const cds::TRow*>& Fora) {
    for (Integer i = 0; i < V.Count(); ++i)
        EXPECT_EQ(V.IndexOfId(S, V.Rows[static_cast<size_t>(i)]->Id), i) << "row " << i;
    for (const cds::TRow* R : Fora)
        EXPECT_EQ(V.IndexOfId(S, R->Id), -1) << "id " << R->Id;
    EXPECT_EQ(V.IndexOfId(S, S.NextId), -1);
    EXPECT_EQ(V.IndexOfId(S, S.IdBase - 1), -1);
}

TEST(ClientStoreIndex, KeyOrderDuplicatesAndLookupAmongEqualKeys) {
    cds::TStore S;
    S.SlotCount = 1;
    cds::TKeyIndex I;
    I.Keys = ChaveInteira();
    cds::TRow* A = Linha(S, 30);
    cds::TRow* B = Linha(S, 10);
    cds::TRow* C = Linha(S, 20);
    cds::TRow* D = Linha(S, 10);
    S.LogDelete(C);  // deleted rows stay out of a built index
    I.Build(S);
    EXPECT_TRUE(I.Valid);
    EXPECT_EQ(I.Rows, (std::vector<cds::TRow*>{B, D, A})) << "equal keys in creation order";
    EXPECT_EQ(I.FirstDuplicate(), D);
    EXPECT_EQ(I.FindKey(TRecordValues{QVariant(10)}, B), D) << "another row than the one being edited";
    EXPECT_EQ(I.FindKey(TRecordValues{QVariant(30)}, A), nullptr);
    EXPECT_EQ(I.FindKey(TRecordValues{QVariant(20)}, nullptr), nullptr);

    I.Remove(D);
    EXPECT_EQ(I.FirstDuplicate(), nullptr);
    // A row whose key changed since it went in is still found and removed.
    A->Values[0] = QVariant(5);
    I.Remove(A);
    EXPECT_EQ(I.Rows, (std::vector<cds::TRow*>{B}));
    I.Insert(A);
    I.Insert(D);
    EXPECT_EQ(I.Rows, (std::vector<cds::TRow*>{A, B, D}));
}

TEST(ClientStoreIndex, VisiblePositionsFollowInsertsAndErasesAtEveryPlace) {
    struct TPasso {
        const char* Nome;
        bool Inserir;
        Integer Onde;
    };
    const TPasso Passos[] = {
        {"erase the first", false, 0},   {"insert in the middle", true, 2}, {"erase the last", false, -1},
        {"insert at the end", true, -1}, {"erase in the middle", false, 3}, {"insert at the start", true, 0},
    };
    cds::TStore S;
    S.SlotCount = 1;
    for (int i = 0; i < 8; ++i)
        Linha(S, i);
    cds::TView V;
    // Rows 2 and 5 are filtered out.
    V.Collect(S, S.Order.begin(), S.Order.end(),
              [](const cds::TRow* R) { return R->Values[0].toInt() % 3 != 2; });
    ASSERT_EQ(V.Count(), 6);
    std::vector<const cds::TRow*> Fora{S.Order[2], S.Order[5]};
    ConferirPosicoes(V, S, Fora);
    for (const TPasso& P : Passos) {
        SCOPED_TRACE(P.Nome);
        const Integer Onde = P.Onde < 0 ? (P.Inserir ? V.Count() : V.Count() - 1) : P.Onde;
        if (P.Inserir) {
            V.Insert(S, Onde, Linha(S, 100 + Onde));
        } else {
            Fora.push_back(V.Rows[static_cast<size_t>(Onde)]);
            V.Erase(S, Onde);
        }
        ConferirPosicoes(V, S, Fora);
    }
    // Positions dropped to save memory come back when asked for.
    V.Pos.clear();
    V.PosValid = 0;
    ConferirPosicoes(V, S, {});
}

TEST(ClientStoreIndex, AViewInTheOrderOfAnIndexPlacesANewRowByItsKey) {
    cds::TStore S;
    S.SlotCount = 1;
    cds::TKeyIndex I;
    I.Keys = ChaveInteira();
    for (int v : {40, 10, 30})
        Linha(S, v);
    I.Build(S);
    cds::TView V;
    V.Collect(S, I.Rows.begin(), I.Rows.end(), [](const cds::TRow*) { return true; });
    cds::TRow* Novo = Linha(S, 20);
    const Integer Onde = V.SortedPos(Novo, I);
    EXPECT_EQ(Onde, 1);
    V.Insert(S, Onde, Novo);
    I.Insert(Novo);
    EXPECT_EQ(V.Rows, I.Rows);
    ConferirPosicoes(V, S, {});
}

}  // namespace
