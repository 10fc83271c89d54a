// Moving the current record of a client dataset up or down by exchanging values with its
// neighbour.
#include <gtest/gtest.h>

#include "data/datasets/nClientDataSet_U.h"
#include "data/util/nUtilDB/MoverRegistro.h"
#include "platform/db/Fields.h"
#include "tests/data/BancosTeste.h"

namespace {

// ORDEM 1..5 (the index), NOME a..e, GRUPO 1, 1, 1, 2, 2 labelled "Grupo".
void Lista(TnClientDataSet& D) {
    D.FieldDefs()->Add(QStringLiteral("ORDEM"), ftInteger);
    D.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 10);
    D.FieldDefs()->Add(QStringLiteral("GRUPO"), ftInteger);
    D.CreateDataSet();
    D.FieldByName(QStringLiteral("GRUPO"))->SetDisplayLabel(QStringLiteral("Grupo"));
    const QString Nomes = QStringLiteral("abcde");
    for (int I = 1; I <= 5; ++I) {
        D.AppendRecord({I, QString(Nomes[I - 1]), I <= 3 ? 1 : 2});
    }
    D.SetIndexFieldNames(QStringLiteral("ORDEM"));
}

// The names in index order, and the cursor's ORDEM.
QString Estado(TnClientDataSet& D) {
    // Read before the walk, since First and Next move the cursor away from the record under test.
    const Integer Atual = D.FieldByName(QStringLiteral("ORDEM"))->AsInteger();
    QString Nomes;
    D.DisableControls();
    const TBookmark Marca = D.GetBookmark();
    for (D.First(); !D.Eof(); D.Next()) {
        // A move must leave ORDEM at 1..5 in index order and exchange the other values, so each
        // ORDEM still equals its record's position.
        EXPECT_EQ(D.FieldByName(QStringLiteral("ORDEM"))->AsInteger(), D.RecNo());
        Nomes += D.FieldByName(QStringLiteral("NOME"))->AsString();
    }
    D.GotoBookmark(Marca);
    D.EnableControls();
    return Nomes + QStringLiteral(" @%1").arg(Atual);
}

TEST(MoverRegistro, ExchangesNonIndexValuesWithTheNeighbour) {
    struct Caso {
        const char* Direcao;
        Integer Registro;
        const char* Grupo;
        const char* Esperado;
    };
    // Up from 3 exchanges "c" with "b" and the cursor follows its record to 2. Up from 1 and down
    // from 5 have no neighbour: nothing changes and no error comes. Direction and group field are
    // accepted in either case.
    const Caso Casos[] = {
        {"acima", 3, "", "acbde @2"},   {"ACIMA", 2, "GRUPO", "bacde @1"}, {"abaixo", 2, "grupo", "acbde @3"},
        {"Abaixo", 4, "GRUPO", "abced @5"}, {"abaixo", 5, "", "abcde @5"},   {"acima", 1, "GRUPO", "abcde @1"},
    };
    for (const Caso& C : Casos) {
        // A fresh dataset for each case, so an earlier exchange cannot shift the names a later one
        // expects.
        TnClientDataSet D;
        Lista(D);
        D.SetRecNo(C.Registro);
        nUtilDB::MoverRegistro(QLatin1String(C.Direcao), &D, QLatin1String(C.Grupo), QString());
        EXPECT_EQ(Estado(D), QLatin1String(C.Esperado)) << C.Direcao << " " << C.Registro;
        EXPECT_FALSE(D.ControlsDisabled());
    }
}

TEST(MoverRegistro, AnotherGroupValueRefusesTheMoveAndStaysOnTheRecord) {
    TnClientDataSet D;
    Lista(D);
    // Record 3 is the last with GRUPO 1 and record 4 has GRUPO 2, so moving down would cross the
    // groups.
    D.SetRecNo(3);
    EXPECT_EQ(bancoteste::ErroDe([&] {
                  nUtilDB::MoverRegistro(QStringLiteral("abaixo"), &D, QStringLiteral("GRUPO"), QString());
              }),
              QStringLiteral("Exception: Não foi possível movimentar os registros, pois o valor do(a) \"Grupo\" "
                             "não corresponde ao valor anterior."));
    EXPECT_EQ(Estado(D), QStringLiteral("abcde @3"));
    // The refusal leaves by exception, and the controls must be enabled again on that path too.
    EXPECT_FALSE(D.ControlsDisabled());
    // Without the grouping field the same move is made.
    nUtilDB::MoverRegistro(QStringLiteral("abaixo"), &D, QString(), QString());
    EXPECT_EQ(Estado(D), QStringLiteral("abdce @4"));
}

}  // namespace
