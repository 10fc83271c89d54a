// The table data module and the SQL data module on embedded Firebird and PostgreSQL
// (scripts/test-env), over a connection module of their own.
#include <gtest/gtest.h>

#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/datasets/nDataSetProvider_U.h"
#include "platform/db/Fields.h"
#include "tests/data/ModuloConexaoTeste.h"

namespace {

// The {s} mark is filled in for the database in use; statements written in the tests go through
// Banco.Texto for the same reason.
const QStringList Tabela = {QStringLiteral("create table {s}P (CODIGO integer not null primary key, NOME varchar(20))"),
                            QStringLiteral("insert into {s}P values (1, 'caio')"),
                            QStringLiteral("insert into {s}P values (2, 'ana')"),
                            QStringLiteral("insert into {s}P values (3, 'bia')")};

// Banco is built anew for every test from the bool parameter, and brings the connection module
// that the tested modules pick up.
class nDMClientDataSetTest : public ::testing::TestWithParam<bool> {
protected:
    moduloteste::TBancoModulo Banco{GetParam(), Tabela};
};

// A module of one table that names its key.
class TDMProduto : public TnDMClientDataSet {
public:
    using TnDMClientDataSet::TnDMClientDataSet;
    QString ChavePrimaria() const override { return QStringLiteral("CODIGO"); }
};

TEST_P(nDMClientDataSetTest, TableModuleOpensItsClientDatasetThroughItsProviderOnTheModuleConnection) {
    TDMProduto DM;
    // The test never assigns a connection: the data module has taken the one of the connection
    // module while being constructed.
    EXPECT_EQ(DM.nSQLDataSet->SQLConnection(), Banco.DM->nSQLConnection);
    EXPECT_EQ(DM.FindComponent(QStringLiteral("nClientDataSet")), DM.nClientDataSet);
    EXPECT_EQ(DM.nClientDataSet->Provider(), DM.nDataSetProvider);
    DM.nSQLDataSet->SetCommandText(Banco.Texto(QStringLiteral("select * from {s}P order by CODIGO")));
    DM.nClientDataSetOpen();
    ASSERT_TRUE(DM.nClientDataSet->Active());
    EXPECT_EQ(DM.nClientDataSet->RecordCount(), 3);
    EXPECT_EQ(DM.nClientDataSet->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("caio"));

    // Open already: left as it is (position kept).
    DM.nClientDataSet->Last();
    // The cursor stands on the last row, 'bia'. Had this call opened the dataset again, it would
    // be back on the first row, 'caio'.
    DM.nClientDataSetOpen();
    EXPECT_EQ(DM.nClientDataSet->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("bia"));

    // The key and the fixed-blocking switch are reached through the base and the interface.
    const TnDMClientDataSet& Base = DM;
    // Called through a reference to the base, so the answer proves that the override is virtual. A
    // module that names no key answers "~".
    EXPECT_EQ(Base.ChavePrimaria(), QStringLiteral("CODIGO"));
    EXPECT_EQ(TnDMClientDataSet().ChavePrimaria(), QStringLiteral("~"));
    // The switch is looked up from the dataset through its owner, so the owner must be the module
    // itself and must implement the interface.
    const auto* Ignora = dynamic_cast<const IIgnoraFixaBloqueio*>(DM.nSQLDataSet->Owner());
    ASSERT_NE(Ignora, nullptr);
    EXPECT_FALSE(Ignora->IgnoraFixaBloqueio());
    DM.SetIgnoraFixaBloqueio(true);
    EXPECT_TRUE(Ignora->IgnoraFixaBloqueio());
}

// Every case runs through the global pointer, and the dataset has to be closed again after each
// one.
TEST_P(nDMClientDataSetTest, PegarValorCampoReadsTheFirstRowOfATableOrOfASelectWithoutTable) {
    TnDMSQLDataSet SQL;
    nDMSQLDataSet_U::nDMSQLDataSet = &SQL;
    EXPECT_EQ(SQL.nSQLDataSet->SQLConnection(), Banco.DM->nSQLConnection);
    const QString P = Banco.Texto(QStringLiteral("{s}P"));
    struct TCaso {
        QString Tabela, Campo, Filtro;
        QVariant Esperado;
    };
    // The cases cover one field, an aggregate without filter (3), a filter without a match (null),
    // "~" as the mark for a select without table (1 + 1 gives 2), and two fields in one request,
    // which come back as a list. In that last case codes 1 and 3 both match, and only the row of
    // code 1 is returned.
    const TCaso Casos[] = {
        {P, QStringLiteral("NOME"), QStringLiteral("CODIGO = 2"), QStringLiteral("ana")},
        {P, QStringLiteral("max(CODIGO)"), QString(), 3},
        {P, QStringLiteral("NOME"), QStringLiteral("CODIGO = 9"), QVariant()},
        {QStringLiteral("~"), QStringLiteral("1 + 1"), QString(), 2},
        {P, QStringLiteral("CODIGO, NOME"), QStringLiteral("CODIGO in (1, 3)"), QVariantList{1, QStringLiteral("caio")}},
    };
    for (const TCaso& Caso : Casos) {
        const QVariant Valor = nDMSQLDataSet_U::nDMSQLDataSet->PegarValorCampo(Caso.Tabela, Caso.Campo, Caso.Filtro);
        const QString Descricao = Caso.Tabela + u' ' + Caso.Campo + u' ' + Caso.Filtro;
        // Null is tested first because the other branches need a value to compare.
        if (Caso.Esperado.isNull()) {
            EXPECT_TRUE(Valor.isNull()) << Descricao.toStdString();
        } else if (Caso.Esperado.typeId() == QMetaType::QVariantList) {
            const QVariantList L = Valor.toList();
            ASSERT_EQ(L.size(), 2) << Descricao.toStdString();
            EXPECT_EQ(L.at(0).toInt(), 1);
            EXPECT_EQ(L.at(1).toString(), QStringLiteral("caio"));
        } else {
            // Compared as text, so the integer 3 matches whichever numeric type the database
            // returns for max(CODIGO).
            EXPECT_EQ(Valor.toString(), Caso.Esperado.toString()) << Descricao.toStdString();
        }
        EXPECT_FALSE(SQL.nSQLDataSet->Active());
    }
    // The database's error passes; the dataset is closed and usable again.
    EXPECT_ANY_THROW(SQL.PegarValorCampo(P, QStringLiteral("NAO_EXISTE"), QString()));
    EXPECT_FALSE(SQL.nSQLDataSet->Active());
    // The same dataset runs a valid query right after the refused one and counts all three rows.
    EXPECT_EQ(SQL.PegarValorCampo(P, QStringLiteral("count(*)"), QString()).toInt(), 3);
}

INSTANTIATE_TEST_SUITE_P(Bancos, nDMClientDataSetTest, ::testing::Bool(), moduloteste::NomeBanco);

TEST(nDMSQLDataSetSemConexaoTest, WithoutAnyConnectionItRaisesAndTheGlobalEmptiesWithTheModule) {
    // The test depends on no connection module being alive, so it stops here if an earlier one has
    // left the global set.
    ASSERT_EQ(nDMConexao_U::nDMConexao, nullptr);
    {
        TnDMSQLDataSet SQL;
        nDMSQLDataSet_U::nDMSQLDataSet = &SQL;
        EXPECT_EQ(bancoteste::ErroDe([&] { SQL.PegarValorCampo(QStringLiteral("~"), QStringLiteral("1"), QString()); }),
                  QStringLiteral("Exception: TnDMSQLDataSet.PegarValorCampo: nenhuma conexão disponível."));
    }
    // Nothing in the test resets the pointer; the module's destruction has to do it, or the global
    // would dangle.
    EXPECT_EQ(nDMSQLDataSet_U::nDMSQLDataSet, nullptr);
}

}  // namespace
