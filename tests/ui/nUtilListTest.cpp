// nUtilList::BuscaBinaria: found and insertion positions, empty ranges, the context form and
// ranges at the Integer limits.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <limits>
#include <vector>

#include "ui/nUtilList.h"

namespace {

// Checks a binary search that knows the list only through a compare function called with the
// middle index. Comparar follows the sign it expects: negative when the element comes before the
// key, 0 when equal, positive when after. The search answers whether the key was found and sets
// the index either to the match or to the place where the key would be inserted. The tests cover
// fixed cases, repeated insertion, the form with a context, and ranges at the ends of Integer.
Integer Comparar(const std::vector<Integer>& Lista, Integer Chave, Integer Meio) {
    const Integer Valor = Lista[static_cast<std::size_t>(Meio)];
    return Valor < Chave ? -1 : Valor == Chave ? 0 : 1;
}

TEST(BuscaBinaria, FindsKeysAndGivesTheInsertionPositionOtherwise) {
    const std::vector<Integer> Lista = {10, 20, 30};
    struct TCaso {
        Integer Chave, Low, High;
        bool Achou;
        Integer Indice;
    };
    // A missing key gets the index of the first larger element in the range: 25 goes to 2, before
    // 30, and 35 to 3, one past High. An empty range gives back Low: 0..-1 gives 0 and 2..1 gives
    // 2.
    const TCaso Casos[] = {
        {20, 0, 2, true, 1},  {25, 0, 2, false, 2}, {5, 0, 2, false, 0},   {35, 0, 2, false, 3},
        {10, 0, 2, true, 0},  {30, 0, 2, true, 2},  {20, 0, -1, false, 0}, {20, 2, 1, false, 2},
        {10, 1, 2, false, 1},  // the range leaves the first element out
    };
    for (const TCaso& C : Casos) {
        // No case expects -99, so a search that left the index unset would fail.
        Integer Indice = -99;
        int Chamadas = 0;
        const bool Achou = nUtilList::BuscaBinaria(Indice, C.Low, C.High, [&](Integer Meio) {
            ++Chamadas;
            // The compare function indexes the list without a check, so the search must never hand
            // it a position outside Low..High.
            EXPECT_GE(Meio, C.Low);
            EXPECT_LE(Meio, C.High);
            return Comparar(Lista, C.Chave, Meio);
        });
        EXPECT_EQ(Achou, C.Achou) << "key " << C.Chave << " in " << C.Low << ".." << C.High;
        EXPECT_EQ(Indice, C.Indice) << "key " << C.Chave << " in " << C.Low << ".." << C.High;
        if (C.High < C.Low) {
            EXPECT_EQ(Chamadas, 0);
        }
    }
}

// Every key inserted at the position the search gives keeps the list sorted, duplicates included.
TEST(BuscaBinaria, InsertingAtTheGivenPositionKeepsTheOrder) {
    std::vector<Integer> Lista;
    // The first key meets an empty list, searched as 0..-1. The second 10, 50 and 40 are
    // duplicates: the index found is that of an equal element, and inserting before it keeps the
    // order.
    for (const Integer Chave : {50, 10, 40, 10, 30, 20, 50, 0, 25, 40, 60, 5}) {
        Integer Indice = -1;
        const bool Achou =
            nUtilList::BuscaBinaria(Indice, 0, static_cast<Integer>(Lista.size()) - 1,
                                    [&](Integer Meio) { return Comparar(Lista, Chave, Meio); });
        // Checked against a plain linear search before the key goes in; afterwards it would always
        // be there.
        EXPECT_EQ(Achou, std::find(Lista.begin(), Lista.end(), Chave) != Lista.end()) << Chave;
        Lista.insert(Lista.begin() + Indice, Chave);
        EXPECT_TRUE(std::is_sorted(Lista.begin(), Lista.end())) << "after " << Chave;
    }
}

TEST(BuscaBinaria, TheContextFormHandsContextListAndKeyToCompare) {
    struct TContexto {
        int Chamadas = 0;
    } Contexto;
    std::vector<QString> Lista = {"ana", "bia", "caio"};
    QString Chave = "bia";
    Integer Indice = -1;
    EXPECT_TRUE(nUtilList::BuscaBinaria(Contexto, Lista, Chave, Indice, 0, 2,
                                        [](TContexto& C, std::vector<QString>& L, QString& K, Integer Meio) {
                                            ++C.Chamadas;
                                            // QString's compare has the sign the search wants:
                                            // element against key.
                                            return L[static_cast<std::size_t>(Meio)].compare(K);
                                        }));
    EXPECT_EQ(Indice, 1);
    // The middle of 0..2 is 1, which is "bia", so one comparison is enough.
    EXPECT_EQ(Contexto.Chamadas, 1);
}

// A range at the top of Integer: the middle is taken without overflow.
TEST(BuscaBinaria, RangesAtTheIntegerLimitsDoNotOverflow) {
    const Integer Max = std::numeric_limits<Integer>::max();
    const Integer Alvo = Max - 1;
    Integer Indice = 0;
    // Adding the two limits would overflow Integer here, so the middle has to be worked out
    // another way.
    EXPECT_TRUE(nUtilList::BuscaBinaria(Indice, Max - 2, Max, [&](Integer Meio) {
        EXPECT_GE(Meio, Max - 2);
        return Meio < Alvo ? -1 : Meio == Alvo ? 0 : 1;
    }));
    EXPECT_EQ(Indice, Alvo);
    const Integer Min = std::numeric_limits<Integer>::min();
    // The range covers the whole of Integer, so even its length does not fit in one. The function
    // never answers 0, so nothing is found, and the index is the first position not reported as
    // smaller, 7.
    EXPECT_FALSE(nUtilList::BuscaBinaria(Indice, Min, Max, [](Integer Meio) { return Meio < 7 ? -1 : 1; }));
    EXPECT_EQ(Indice, 7);
}

}  // namespace
