// The master link of the client dataset: a detail shows the rows of the master's current record.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "platform/db/DBClient.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"

namespace {

// PEDIDO (ID, LOJA) with three orders; ITEM (PEDIDO, LOJA, NOME) with items of two of them.
class ClientDataSetMasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Pedido.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
        Pedido.FieldDefs()->Add(QStringLiteral("LOJA"), ftInteger);
        Pedido.CreateDataSet();
        Pedido.AppendRecord({1, 10});
        Pedido.AppendRecord({2, 10});
        Pedido.AppendRecord({1, 20});
        Pedido.First();
        Fonte.SetDataSet(&Pedido);

        Item.FieldDefs()->Add(QStringLiteral("PEDIDO"), ftInteger);
        Item.FieldDefs()->Add(QStringLiteral("LOJA"), ftInteger);
        Item.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 10);
        Item.CreateDataSet();
        Item.AppendRecord({1, 10, "a"});
        Item.AppendRecord({2, 10, "b"});
        Item.AppendRecord({1, 10, "c"});
        Item.AppendRecord({1, 20, "d"});
        Item.SetIndexFieldNames(QStringLiteral("PEDIDO;LOJA"));
    }

    QString Nomes() {
        QStringList L;
        for (Item.First(); !Item.Eof(); Item.Next()) {
            L << Item.FieldByName(QStringLiteral("NOME"))->AsString();
        }
        Item.First();
        return L.join(u',');
    }

    TClientDataSet Pedido;
    TDataSource Fonte;
    TClientDataSet Item;
};

TEST_F(ClientDataSetMasterTest, TheDetailShowsTheMastersRowsAndFollowsItsScroll) {
    EXPECT_EQ(Nomes(), QStringLiteral("a,c,d,b"));
    Item.SetMasterSource(&Fonte);
    // Fields matched in order to the detail's index: the master's ID to PEDIDO, LOJA to LOJA.
    Item.SetMasterFields(QStringLiteral("ID;LOJA"));
    EXPECT_EQ(Item.MasterSource(), &Fonte);
    EXPECT_EQ(Item.MasterFields(), QStringLiteral("ID;LOJA"));
    EXPECT_EQ(Nomes(), QStringLiteral("a,c"));
    Pedido.Next();
    EXPECT_EQ(Nomes(), QStringLiteral("b"));
    Pedido.Next();
    EXPECT_EQ(Nomes(), QStringLiteral("d"));
    // One field: only the leading index field is compared.
    Item.SetMasterFields(QStringLiteral("ID"));
    EXPECT_EQ(Nomes(), QStringLiteral("a,c,d"));

    // Reopened, the detail is linked again.
    Item.SetMasterFields(QStringLiteral("ID;LOJA"));
    const QByteArray Dados = Item.Data();
    Item.Close();
    Item.SetData(Dados);
    Item.SetIndexFieldNames(QStringLiteral("PEDIDO;LOJA"));
    EXPECT_EQ(Nomes(), QStringLiteral("d"));

    // A closed master or no source: every row.
    const QByteArray Pedidos = Pedido.Data();
    Pedido.Close();
    EXPECT_EQ(Item.RecordCount(), 4);
    Pedido.SetData(Pedidos);
    EXPECT_EQ(Nomes(), QStringLiteral("a,c"));
    Item.SetMasterSource(nullptr);
    EXPECT_EQ(Nomes(), QStringLiteral("a,c,d,b"));
}

TEST_F(ClientDataSetMasterTest, AFreedMasterSourceUnlinksTheDetail) {
    auto Outra = std::make_unique<TDataSource>();
    Outra->SetDataSet(&Pedido);
    Item.SetMasterSource(Outra.get());
    Item.SetMasterFields(QStringLiteral("ID;LOJA"));
    EXPECT_EQ(Nomes(), QStringLiteral("a,c"));
    Outra.reset();
    EXPECT_EQ(Item.MasterSource(), nullptr);
    EXPECT_EQ(Nomes(), QStringLiteral("a,c,d,b"));
}

}  // namespace
