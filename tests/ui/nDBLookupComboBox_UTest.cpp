// TnDBLookupComboBox (a TDBLookupComboBox): its items come from the list dataset, the item shown
// follows the bound field, and a pick writes the item's key into the field; on client datasets.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <memory>
#include <string>

#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/db/DBClient.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Forms.h"
#include "ui/nDBLookupComboBox_U.h"

namespace {

// Cities (CODIGO, NOME) listed in a combo bound to the customers' CIDADE.
class nDBLookupComboBox_UTest : public ::testing::Test {
protected:
    // Both datasets are filled and put on their first record before the combo is bound, so each
    // test starts on Ana, whose CIDADE is 20, with the combo on Recife, index 1 of the list.
    void SetUp() override {
        Cidades.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
        Cidades.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 40);
        Cidades.CreateDataSet();
        Cidades.AppendRecord({10, QStringLiteral("Curitiba")});
        Cidades.AppendRecord({20, QStringLiteral("Recife")});
        Cidades.AppendRecord({30, QStringLiteral("Belém")});
        Cidades.First();
        Clientes.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 40);
        Clientes.FieldDefs()->Add(QStringLiteral("CIDADE"), ftInteger);
        Clientes.CreateDataSet();
        Clientes.AppendRecord({QStringLiteral("Ana"), 20});
        Clientes.AppendRecord({QStringLiteral("Bruno"), QVariant()});
        Clientes.First();
        FonteCidades.SetDataSet(&Cidades);
        FonteClientes.SetDataSet(&Clientes);

        Form = std::make_unique<TForm>();
        Combo = new TnDBLookupComboBox(Form.get());
        Combo->SetParent(Form.get());
        Combo->SetListSource(&FonteCidades);
        Combo->SetKeyField(QStringLiteral("CODIGO"));
        Combo->SetListField(QStringLiteral("NOME"));
        Combo->SetDataSource(&FonteClientes);
        Combo->SetDataField(QStringLiteral("CIDADE"));
    }
    // Joins the item texts with "|", so that one comparison checks their number, order and
    // wording; an empty list gives an empty string.
    std::string Itens() const {
        std::string R;
        for (Integer I = 0; I < Combo->ItemCount(); ++I) {
            R += (I > 0 ? "|" : "") + Combo->ItemText(I).toStdString();
        }
        return R;
    }
    // Reads the current customer's value, which during an edit is the one not yet posted.
    QVariant Cidade() const { return Clientes.FieldByName(QStringLiteral("CIDADE"))->Value(); }

    TClientDataSet Cidades;
    TClientDataSet Clientes;
    TDataSource FonteCidades;
    TDataSource FonteClientes;
    // Declared after the datasets and sources, so it is destroyed before them and the combo it
    // owns never outlives the data it is bound to.
    std::unique_ptr<TForm> Form;
    TnDBLookupComboBox* Combo = nullptr;
};

TEST_F(nDBLookupComboBox_UTest, ShowsTheItemOfTheFieldsKeyOnEveryRecord) {
    EXPECT_EQ(Itens(), "Curitiba|Recife|Belém");
    EXPECT_EQ(Combo->ItemIndex(), 1);
    EXPECT_EQ(Combo->Text(), QStringLiteral("Recife"));
    EXPECT_EQ(Combo->KeyValue(), QVariant(20));
    Clientes.Next();  // a null key shows nothing
    EXPECT_EQ(Combo->ItemIndex(), -1);
    EXPECT_TRUE(Combo->Text().isEmpty());
    // The field is written in edit state; the Cancel further down drops both writes, so neither 30
    // nor 99 reaches the record.
    Clientes.Edit();
    Clientes.FieldByName(QStringLiteral("CIDADE"))->SetValue(30);  // written by code
    EXPECT_EQ(Combo->Text(), QStringLiteral("Belém"));
    Clientes.FieldByName(QStringLiteral("CIDADE"))->SetValue(99);  // a key not listed
    EXPECT_EQ(Combo->ItemIndex(), -1);
    Clientes.Cancel();
    EXPECT_EQ(Cidades.RecNo(), 1) << "reading the list leaves the list dataset where it was";
}

TEST_F(nDBLookupComboBox_UTest, APickByTheUserWritesTheKeyIntoTheField) {
    // Bruno's key is null, so no item is chosen and the first Down moves from index -1 to 0.
    Clientes.Next();
    ASSERT_EQ(Combo->ItemIndex(), -1);
    int Cliques = 0;
    Combo->OnClick = [&](TObject*) { ++Cliques; };
    // Down on the closed list picks the first item, as a user would.
    QTest::keyClick(Combo->ComboBox(), Qt::Key_Down);
    // The test never calls Edit: the pick itself puts the dataset in edit state before it writes
    // the key.
    EXPECT_EQ(Clientes.State(), dsEdit);
    EXPECT_EQ(Cidade(), QVariant(10));
    EXPECT_EQ(Combo->Text(), QStringLiteral("Curitiba"));
    // Down again goes from index 0 to 1, so the key becomes 20 within the same edit, and OnClick
    // has then run once for each pick.
    QTest::keyClick(Combo->ComboBox(), Qt::Key_Down);
    EXPECT_EQ(Cidade(), QVariant(20));
    EXPECT_EQ(Cliques, 2);
    Clientes.Post();
    // Leaving the record and coming back shows that the value was kept by the dataset and not just
    // by the combo.
    Clientes.First();
    Clientes.Next();
    EXPECT_EQ(Cidade(), QVariant(20)) << "the pick was posted";
    EXPECT_EQ(Combo->Text(), QStringLiteral("Recife"));
    // The pick changed Bruno's record instead of adding one, and looking up the keys did not move
    // the list dataset.
    EXPECT_EQ(Clientes.RecordCount(), 2);
    EXPECT_EQ(Cidades.RecNo(), 1);
}

TEST_F(nDBLookupComboBox_UTest, APickThatCannotBeWrittenIsUndone) {
    struct TCaso {
        const char* Nome;
        bool ComboReadOnly;
        bool DataSetReadOnly;
    };
    // Each case blocks the write in one way only, and both start from Ana's key 20.
    for (const TCaso C : {TCaso{"read-only combo", true, false}, TCaso{"read-only dataset", false, true}}) {
        Combo->SetReadOnly(C.ComboReadOnly);
        Clientes.SetReadOnly(C.DataSetReadOnly);
        int Cliques = 0;
        Combo->OnClick = [&](TObject*) { ++Cliques; };
        // Item 0 is Curitiba, key 10. Had the pick gone through, the field would read 10, the
        // state would be dsEdit and OnClick would have run.
        Combo->SelectItem(0);
        EXPECT_EQ(Clientes.State(), dsBrowse) << C.Nome;
        EXPECT_EQ(Cidade(), QVariant(20)) << C.Nome;
        EXPECT_EQ(Combo->Text(), QStringLiteral("Recife")) << C.Nome;
        EXPECT_EQ(Cliques, 0) << C.Nome;
        // Both locks are lifted here so that the next case is refused by its own lock alone, and
        // the call after the loop by its index alone.
        Combo->SetReadOnly(false);
        Clientes.SetReadOnly(false);
    }
    // Three cities give the indexes 0 to 2, so 3 is the first one past the end; it must not even
    // open an edit.
    Combo->SelectItem(3);  // outside the list
    EXPECT_EQ(Clientes.State(), dsBrowse);
}

TEST_F(nDBLookupComboBox_UTest, TheItemsFollowTheListDataSet) {
    // Appending leaves the list dataset on Manaus, yet the combo still shows Recife, because its
    // text follows the key in Clientes and not the current city.
    Cidades.AppendRecord({40, QStringLiteral("Manaus")});
    EXPECT_EQ(Itens(), "Curitiba|Recife|Belém|Manaus");
    EXPECT_EQ(Combo->Text(), QStringLiteral("Recife"));
    // Needed after the append, or the edit would rename Manaus instead of item 0.
    Cidades.First();
    Cidades.Edit();
    Cidades.FieldByName(QStringLiteral("NOME"))->SetValue(QStringLiteral("Curitiba (PR)"));
    Cidades.Post();
    EXPECT_EQ(Combo->ItemText(0), QStringLiteral("Curitiba (PR)"));
    Cidades.Close();
    EXPECT_EQ(Combo->ItemCount(), 0);
    EXPECT_EQ(Combo->ItemIndex(), -1);
    // Made again (a client dataset without a provider comes back empty).
    Cidades.CreateDataSet();
    // Recife has moved from index 1 to index 0; the combo finds it again by its key 20, not by its
    // old position.
    Cidades.AppendRecord({20, QStringLiteral("Recife")});
    Cidades.AppendRecord({40, QStringLiteral("Manaus")});
    EXPECT_EQ(Itens(), "Recife|Manaus");
    EXPECT_EQ(Combo->Text(), QStringLiteral("Recife"));
    Combo->SetListField(QStringLiteral("CODIGO"));
    EXPECT_EQ(Itens(), "20|40");
    // A field name the list dataset does not have gives an empty list instead of an error.
    Combo->SetListField(QStringLiteral("NENHUM"));
    EXPECT_EQ(Combo->ItemCount(), 0);
    // A list source that goes takes the items with it.
    Combo->SetListField(QStringLiteral("NOME"));
    // Made on the heap so that it can be deleted while the combo still refers to it; the combo
    // must then drop the pointer as well as the items.
    auto* Fonte = new TDataSource(Form.get());
    Fonte->SetDataSet(&Cidades);
    Combo->SetListSource(Fonte);
    EXPECT_EQ(Combo->ItemCount(), 2);
    delete Fonte;
    EXPECT_EQ(Combo->ListSource(), nullptr);
    EXPECT_EQ(Combo->ItemCount(), 0);
}

TEST_F(nDBLookupComboBox_UTest, WithoutADataFieldThePickIsTheKeyValue) {
    // Without a bound field the combo holds the key itself, so SetKeyValue and a pick change
    // KeyValue directly and no dataset enters an edit.
    Combo->SetDataSource(nullptr);
    Combo->SetDataField(QString());
    Combo->SetKeyValue(30);
    EXPECT_EQ(Combo->Text(), QStringLiteral("Belém"));
    Combo->SelectItem(0);
    EXPECT_EQ(Combo->KeyValue(), QVariant(10));
    EXPECT_EQ(Combo->Text(), QStringLiteral("Curitiba"));
    EXPECT_EQ(Clientes.State(), dsBrowse);
}

TEST(nDBLookupComboBox_UStream, IsRegisteredByNameAndStreamsItsLookupSettings) {
    // The text below names its class, so the registration is asserted before anything is read.
    ASSERT_EQ(rtl::GetClass(QStringLiteral("TnDBLookupComboBox")), TnDBLookupComboBox::StaticClass());
    ASSERT_EQ(rtl::GetClass(QStringLiteral("TDBLookupComboBox")), TDBLookupComboBox::StaticClass());
    const QByteArray Texto =
        "object Tela: TPanel\r\n"
        "  object cbCidade: TnDBLookupComboBox\r\n"
        "    DataField = 'CIDADE'\r\n"
        "    KeyField = 'CODIGO'\r\n"
        "    ListField = 'NOME'\r\n"
        "    DropDownRows = 12\r\n"
        "  end\r\n"
        "end\r\n";
    TBytesStream In(Texto);
    const std::unique_ptr<TComponent> Root(rtl::ReadComponentText(In));
    // The cast succeeds only if the reader made the class named in the text, and not just its base
    // class.
    auto* Combo = dynamic_cast<TnDBLookupComboBox*>(Root->FindComponent(QStringLiteral("cbCidade")));
    ASSERT_NE(Combo, nullptr);
    // The text sets no data or list source, so these settings must be kept as plain names, with no
    // field to match them to.
    EXPECT_EQ(Combo->DataField(), QStringLiteral("CIDADE"));
    EXPECT_EQ(Combo->KeyField(), QStringLiteral("CODIGO"));
    EXPECT_EQ(Combo->ListField(), QStringLiteral("NOME"));
    EXPECT_EQ(Combo->DropDownRows(), 12);
    TBytesStream Out;
    rtl::WriteComponentText(Out, Root.get());
    // The two leading spaces show that the combo is written as a child of the panel.
    EXPECT_TRUE(Out.Bytes().contains("  object cbCidade: TnDBLookupComboBox\r\n"));
    EXPECT_TRUE(Out.Bytes().contains("    ListField = 'NOME'\r\n")) << Out.Bytes().toStdString();
}

}  // namespace
