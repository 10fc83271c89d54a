// A schema written as a component stream and read back: live tables with their live fields,
// then live joins with their live pairs; elements that fail to attach are not kept.
#include <gtest/gtest.h>

#include <memory>

#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "tests/query/SchemaFixture.h"

namespace {

// Runs during static initialisation, before the tests, because the reader has to find the class by
// the name in the text. The comma expression only gives the registration a value to initialise.
[[maybe_unused]] const bool Registered = (RegisterClass(TTestSchema::StaticClass()), true);

QByteArray Text(TComponent& Root) {
    return ComponentText(Root);
}

std::unique_ptr<TTestSchema> Read(const QByteArray& Bytes) {
    return ReadComponentAs<TTestSchema>(Bytes);
}

// Puts a removed table, field, pair and join among live ones, so that writing has to skip one at
// each level. What remains is two tables and two joins, and the tests below rely on these indexes.
void Build(TTestSchema& Schema) {
    Schema.AddTables({"Cli", "Old", "Ped"});
    TnpqDataModelTable* Cli = Schema.DataTable(QStringLiteral("Cli"));
    Cli->CreateField(QStringLiteral("CODIGO"), QStringLiteral("Codigo"), ftInteger, 0);
    Cli->CreateField(QStringLiteral("GONE"), QStringLiteral("Gone"), ftString, 10);
    Cli->CreateField(QStringLiteral("NOME"), QStringLiteral("Nome"), ftString, 40);
    Cli->Fields(0)->SetIsKey(true);
    // The removed field sits between two live ones: Nome is index 2 here and index 1 once read
    // back.
    Cli->Fields(1)->IsDeleted = true;
    // The letter outside ASCII is there for the text form, which must write it as #227, its
    // character code.
    Cli->Fields(2)->SetCaption(QStringLiteral("Razão"));
    Cli->SetLeft(10);
    // Index 1 is Old, by the order given to AddTables; after reading, Ped takes its place.
    Schema.Tables(1)->IsDeleted = true;

    TnpqJoin* J =
        Schema.Joins(Schema.AddJoin(QStringLiteral("Cli"), npqJoinLeft, QStringLiteral("Ped"), 0, QString()));
    J->AddField(QStringLiteral("Codigo"), npqJoinEqual, QStringLiteral("Cliente"));
    J->AddField(QStringLiteral("X"), npqJoinEqual, QStringLiteral("Y"));
    // Only the pair goes; its join stays live with one pair left.
    J->Fields(1)->IsDeleted = true;
    Schema.AddJoin(QStringLiteral("Old"), npqJoinInner, QStringLiteral("Ped"), 0, QString());
    // Leaves a gap among the joins as well, so the next one moves from index 2 to index 1 on
    // reading.
    Schema.Joins(1)->IsDeleted = true;
    // A self-join whose sequence, parameter, flags and operator all differ from those of the first
    // join, so these properties appear in the text.
    TnpqJoin* K = Schema.Joins(
        Schema.AddJoin(QStringLiteral("Ped"), npqJoinInner, QStringLiteral("Ped"), 2, QStringLiteral("pX")));
    // Stores the flag directly, past the rule that the normal setter applies.
    K->StoreRightTableDetail(false);
    K->SetVirtualJoin(true);
    K->AddField(QStringLiteral("Pai"), npqJoinGT, QStringLiteral("Filho"));
}

TEST(SchemaStream, LiveTablesThenLiveJoinsAreWritten) {
    TTestSchema Schema;
    Build(Schema);
    // Several properties are left out at their default: Codigo has no DataSize because it is 0,
    // and Nome no DataType because it is ftString. RightTableDetail appears only when False,
    // whereas VirtualJoin is written with either value. The captions of the tables and of Codigo
    // were not set by Build.
    EXPECT_EQ(Text(Schema).toStdString(),
              "object TTestSchema\r\n"
              "  object TnpqDataModelTable\r\n"
              "    TableAlias = 'Cli'\r\n"
              "    TableName = 'CLI'\r\n"
              "    Left = 10\r\n"
              "    Caption = 'CLI'\r\n"
              "    DatabaseName = 'BASE'\r\n"
              "    object TnpqDataModelField\r\n"
              "      FieldAlias = 'Codigo'\r\n"
              "      FieldName = 'CODIGO'\r\n"
              "      DataType = ftInteger\r\n"
              "      IsKey = True\r\n"
              "      Caption = 'Codigo'\r\n"
              "    end\r\n"
              "    object TnpqDataModelField\r\n"
              "      FieldAlias = 'Nome'\r\n"
              "      FieldName = 'NOME'\r\n"
              "      DataSize = 40\r\n"
              "      Caption = 'Raz'#227'o'\r\n"
              "    end\r\n"
              "  end\r\n"
              "  object TnpqDataModelTable\r\n"
              "    TableAlias = 'Ped'\r\n"
              "    TableName = 'PED'\r\n"
              "    Caption = 'PED'\r\n"
              "    DatabaseName = 'BASE'\r\n"
              "  end\r\n"
              "  object TnpqJoin\r\n"
              "    LeftTableAlias = 'Cli'\r\n"
              "    RightTableAlias = 'Ped'\r\n"
              "    JoinType = npqJoinLeft\r\n"
              "    VirtualJoin = False\r\n"
              "    object TnpqJoinField\r\n"
              "      LeftFieldAlias = 'Codigo'\r\n"
              "      RightFieldAlias = 'Cliente'\r\n"
              "    end\r\n"
              "  end\r\n"
              "  object TnpqJoin\r\n"
              "    LeftTableAlias = 'Ped'\r\n"
              "    RightTableAlias = 'Ped'\r\n"
              "    Sequence = 2\r\n"
              "    RightTableDetail = False\r\n"
              "    ParamForIgnored = 'pX'\r\n"
              "    VirtualJoin = True\r\n"
              "    object TnpqJoinField\r\n"
              "      LeftFieldAlias = 'Pai'\r\n"
              "      RightFieldAlias = 'Filho'\r\n"
              "      JoinOper = npqJoinGT\r\n"
              "    end\r\n"
              "  end\r\n"
              "end\r\n");
}

TEST(SchemaStream, ReadingAttachesEveryElementToItsParent) {
    TTestSchema Source;
    Build(Source);
    const QByteArray Bytes = Text(Source);
    const std::unique_ptr<TTestSchema> Schema = Read(Bytes);
    ASSERT_NE(Schema, nullptr);
    EXPECT_EQ(Schema->ComponentCount(), 0);  // elements belong to their lists, not to the root
    ASSERT_EQ(Schema->TableCount(), 2);
    ASSERT_EQ(Schema->JoinCount(), 2);

    // Asked for in another letter case than the stored 'Cli'.
    const TnpqDataModelTable* Cli = Schema->DataTable(QStringLiteral("cli"));
    ASSERT_NE(Cli, nullptr);
    EXPECT_EQ(Cli->Parent(), Schema.get());
    EXPECT_EQ(Cli->Owner(), nullptr);
    EXPECT_EQ(Cli->Left(), 10);
    EXPECT_EQ(S(Cli->DatabaseName()), "BASE");
    ASSERT_EQ(Cli->FieldCount(), 2);
    EXPECT_EQ(Cli->Fields(1)->Parent(), Cli);
    EXPECT_EQ(Cli->Fields(1)->Owner(), nullptr);
    EXPECT_EQ(S(Cli->Fields(1)->GetCaption()), "Razão");
    EXPECT_EQ(Cli->Fields(1)->DataSize(), 40);
    EXPECT_TRUE(Cli->Fields(0)->IsKey());
    // The dictionary of names is filled on reading too, and it gives the same object as the list.
    EXPECT_EQ(Schema->TableByName(QStringLiteral("ped")), Schema->Tables(1));
    // An empty name is no error here; it just finds nothing.
    EXPECT_EQ(Schema->TableByName(QString()), nullptr);

    const TnpqJoin* J = Schema->Joins(0);
    EXPECT_EQ(J->Parent(), Schema.get());
    EXPECT_EQ(J->JoinType(), npqJoinLeft);
    ASSERT_EQ(J->FieldCount(), 1);
    EXPECT_EQ(J->Fields(0)->Parent(), J);
    EXPECT_EQ(S(J->Fields(0)->RightFieldAlias()), "Cliente");
    // The stored flags are read as they are, without the setter's rule.
    EXPECT_TRUE(J->RightTableDetail());
    // Both joins lead into Ped, one flagged and one not, exactly as they were written.
    EXPECT_FALSE(Schema->Joins(1)->RightTableDetail());
    EXPECT_TRUE(Schema->Joins(1)->VirtualJoin());
    EXPECT_EQ(S(Schema->Joins(1)->ParamForIgnored()), "pX");
    EXPECT_EQ(Schema->Joins(1)->Fields(0)->JoinOper(), npqJoinGT);

    // Written again, the text is the same.
    EXPECT_EQ(Text(*Schema), Bytes);
}

TEST(SchemaStream, ElementsThatFailToAttachAreNotKept) {
    struct Case {
        QByteArray Child;
        std::string Message;
    };
    // The first three put an element under a parent that cannot take it. The last has the right
    // parent, but its field has an alias of blanks only, so it is the value that is refused.
    const Case Cases[] = {
        {"  object TnpqJoinField\r\n    LeftFieldAlias = 'a'\r\n  end\r\n",
         "Erro: TnpqJoinField não pode ser lido dentro de TTestSchema"},
        {"  object TnpqDataModelField\r\n    FieldAlias = 'a'\r\n  end\r\n",
         "Erro: TnpqDataModelField não pode ser lido dentro de TTestSchema"},
        {"  object TnpqJoin\r\n    object TnpqDataModelTable\r\n    end\r\n  end\r\n",
         "Erro: TnpqDataModelTable não pode ser lido dentro de TnpqJoin"},
        {"  object TnpqDataModelTable\r\n    TableAlias = 'X'\r\n    object TnpqDataModelField\r\n"
         "      FieldAlias = '   '\r\n    end\r\n  end\r\n",
         "Apelido de campo não pode ser em branco."},
    };
    for (const Case& C : Cases) {
        // A good table comes before the bad child, so the failure strikes after an element has
        // already been read, and that one must not stay either.
        const QByteArray Bytes =
            "object TTestSchema\r\n  object TnpqDataModelTable\r\n    TableAlias = 'Cli'\r\n"
            "  end\r\n" +
            C.Child + "end\r\n";
        // Into a schema that already holds a table: the schema is left as it was.
        TTestSchema Schema;
        Schema.AddTables({"Ped"});
        TBytesStream In(Bytes);
        try {
            rtl::ReadComponentText(In, &Schema);
            // Reached only if reading did not raise. It records the failure without throwing, so
            // the checks below still run.
            ADD_FAILURE() << "no error for " << C.Child.toStdString();
        } catch (const Exception& E) {
            // Searched for rather than compared, because the reader may put its own text around
            // the message.
            EXPECT_NE(S(E.Message()).find(C.Message), std::string::npos) << S(E.Message());
        }
        // A count of 2 would mean that Cli from the failed text had been kept beside Ped.
        EXPECT_EQ(Schema.TableCount(), 1);
        EXPECT_EQ(Schema.JoinCount(), 0);
        EXPECT_EQ(Schema.ComponentCount(), 0);
        EXPECT_EQ(S(Schema.Tables(0)->TableAlias()), "Ped");
        // As a new root: nothing is left behind.
        EXPECT_THROW(Read(Bytes), Exception);
    }
}

TEST(SchemaStream, AFailedAttachLeavesTheSchemaWithoutTheElement) {
    TTestSchema Schema;
    // Pair and Table live on the stack, so a parent that refuses one must not have taken it over.
    TnpqJoinField Pair;
    EXPECT_EQ(ErrorOf([&] { Schema.LoadTable(&Pair); }), "Erro: TnpqJoinField não é uma tabela");
    EXPECT_EQ(ErrorOf([&] { Schema.LoadJoin(&Pair); }), "Erro: TnpqJoinField não é uma junção");
    TnpqDataModelTable Table;
    EXPECT_EQ(ErrorOf([&] { Table.LoadField(&Pair); }),
              "Erro: TnpqJoinField não pode ser lido dentro de TnpqDataModelTable");
    // Counts cannot be negative, so a sum of 0 shows that each of the three lists is empty.
    EXPECT_EQ(Schema.TableCount() + Schema.JoinCount() + Table.FieldCount(), 0);
}

}  // namespace
