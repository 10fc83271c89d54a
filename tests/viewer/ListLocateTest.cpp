/*
 * Exercises a list of hit rectangles that works like a dataset: rows are appended, one row is
 * current, and the coordinate getters read that row. The first test fills three rows and moves the
 * cursor about; the second empties the list and checks that reads give zero while coordinate
 * writes raise. Row numbers count from 1, and 0 means that there is no current row.
 */
#include <gtest/gtest.h>

#include <functional>

#include "viewer/nrwListLocate.h"

namespace {

// Append has to come first: on a list with no rows the setters raise instead of creating one.
void Hit(TnrwListLocate& L, Integer Left, Integer Top, Integer Right, Integer Bottom) {
    L.Append();
    L.SetLeft(Left);
    L.SetTop(Top);
    L.SetRight(Right);
    L.SetBottom(Bottom);
    L.Post();
}

TEST(ListLocate, AppendMakesTheNewHitCurrentAndRecNoClamps) {
    TnrwListLocate L;
    EXPECT_TRUE(L.IsEmpty());
    EXPECT_EQ(L.RecNo(), 0);
    Hit(L, 1, 2, 3, 4);
    Hit(L, 10, 20, 30, 40);
    Hit(L, 100, 200, 300, 400);
    EXPECT_EQ(L.RecordCount(), 3);
    EXPECT_EQ(L.RecNo(), 3);
    EXPECT_EQ(L.Left(), 100);

    struct Caso {
        Integer Dado, Esperado;
    };
    // Numbers out of range land on the nearest end: with three rows, -5 becomes 1 and 4 becomes 3.
    for (const Caso C : {Caso{1, 1}, Caso{2, 2}, Caso{0, 1}, Caso{-5, 1}, Caso{4, 3}, Caso{INT32_MIN, 1},
                         Caso{INT32_MAX, 3}}) {
        L.SetRecNo(C.Dado);
        EXPECT_EQ(L.RecNo(), C.Esperado) << C.Dado;
    }
    L.SetRecNo(2);
    EXPECT_EQ(L.Left(), 10);
    EXPECT_EQ(L.Top(), 20);
    EXPECT_EQ(L.Right(), 30);
    EXPECT_EQ(L.Bottom(), 40);

    L.SetRecNo(3);
    L.Next();
    EXPECT_EQ(L.RecNo(), 3);
    L.SetRecNo(1);
    L.Prior();
    EXPECT_EQ(L.RecNo(), 1);
    L.Next();
    EXPECT_EQ(L.RecNo(), 2);
}

TEST(ListLocate, AnEmptyListReadsZeroAndRefusesWrites) {
    TnrwListLocate L;
    Hit(L, 1, 2, 3, 4);
    L.EmptyDataSet();
    EXPECT_TRUE(L.IsEmpty());
    EXPECT_EQ(L.RecNo(), 0);
    L.SetRecNo(1);
    EXPECT_EQ(L.RecNo(), 0);
    L.Next();
    L.Prior();
    EXPECT_EQ(L.RecNo(), 0);
    EXPECT_EQ(L.Left() + L.Top() + L.Right() + L.Bottom(), 0);

    struct Caso {
        std::function<void()> Escrever;
        const char* Mensagem;
    };
    const Caso Casos[] = {{[&] { L.SetTop(1); }, "SetTop sem append"},
                          {[&] { L.SetLeft(1); }, "SetLeft sem append"},
                          {[&] { L.SetRight(1); }, "SetRight sem append"},
                          {[&] { L.SetBottom(1); }, "SetBotton sem append"}};
    for (const Caso& C : Casos) {
        try {
            C.Escrever();
            ADD_FAILURE() << C.Mensagem << ": nothing raised";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), QString::fromLatin1(C.Mensagem));
        }
    }
}

}  // namespace
