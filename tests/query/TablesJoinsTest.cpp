// Tables, fields, joins and join field pairs: defaults, names, setter errors and lookups.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/query/SchemaFixture.h"

namespace {

// Covers what a table and a field hold before anyone sets them. A table's caption falls back to
// its name, whereas a field's caption falls back to its alias, until one is set.
TEST(Tables, NewTablesAndFieldsHaveTheirDefaults) {
    TnpqDataModelTable Table;
    EXPECT_EQ(Table.FieldCount(), 0);
    EXPECT_EQ(Table.Height(), 165);
    EXPECT_EQ(Table.Width(), 115);
    EXPECT_EQ(Table.Left() + Table.Top(), 0);
    EXPECT_TRUE(Table.GetIsPersistent());
    EXPECT_FALSE(Table.GetIsView());
    EXPECT_EQ(Table.TableType(), npqttOffline);
    EXPECT_TRUE(Table.ShowError);
    EXPECT_EQ(Table.Parent(), nullptr);
    Table.SetTableName(QStringLiteral("CLIENTE"));
    Table.SetTableAlias(QStringLiteral("Cli"));
    EXPECT_EQ(S(Table.GetCaption()), "CLIENTE");
    EXPECT_EQ(S(Table.TableAliasEx()), "Cli");
    Table.SetCaption(QStringLiteral("Clientes"));
    EXPECT_EQ(S(Table.GetCaption()), "Clientes");

    // The arguments are name, alias, type and size, and the result is the index of the new field.
    const Integer I = Table.CreateField(QStringLiteral("CODIGO"), QStringLiteral("Codigo"), ftInteger, 4);
    EXPECT_EQ(I, 0);
    const TnpqField* Field = Table.Fields(0);
    EXPECT_EQ(Field->Parent(), &Table);
    EXPECT_EQ(Field->ClassType(), TnpqDataModelField::StaticClass());
    EXPECT_EQ(Field->DataType(), ftInteger);
    EXPECT_EQ(Field->DataSize(), 4);
    // Nobody set this: the right alignment follows from the integer type.
    EXPECT_EQ(Field->Alignment(), taRightJustify);
    EXPECT_TRUE(Field->IsReadOnly());
    EXPECT_TRUE(Field->GetIsPersistent());
    EXPECT_FALSE(Field->IsKey() || Field->IsNullable() || Field->IsDeleted);
    EXPECT_EQ(Field->CtrlType(), ntcEdit);
    EXPECT_EQ(S(Field->GetCaption()), "Codigo");
    // Duplicates are not refused.
    EXPECT_EQ(Table.CreateField(QStringLiteral("CODIGO"), QStringLiteral("Codigo"), ftString, 0), 1);
}

// Names that are too long are shortened without an error, while blank ones raise and leave the old
// value in place. The raising does not depend on ShowError, unlike the failed lookups in the next
// test.
TEST(Tables, NamesAreCutAndBlankValuesRefusedWhateverShowErrorSays) {
    TnpqDataModelTable Table;
    Table.SetTableName(QStringLiteral("T"));
    Table.SetTableAlias(QStringLiteral("T"));
    Table.SetDatabaseName(QStringLiteral("BASE"));
    Table.CreateField(QStringLiteral("F"), QStringLiteral("F"), ftString, 10);
    TnpqField* Field = Table.Fields(0);

    // Field aliases and table names keep 128 characters, so 200 and 129 are both cut to 128; a
    // lookup text keeps 100.
    Field->SetFieldAlias(QString(200, u'a'));
    EXPECT_EQ(Field->FieldAlias(), QString(128, u'a'));
    Table.SetTableName(QString(129, u'N'));
    EXPECT_EQ(Table.TableName().size(), 128);
    Field->SetLookup(QString(150, u'L'));
    EXPECT_EQ(Field->Lookup().size(), 100);
    // Puts back the short values, because the loop below checks that the refused calls left
    // exactly these in place.
    Table.SetTableName(QStringLiteral("T"));
    Field->SetFieldAlias(QStringLiteral("F"));

    // Pairs a call that must be refused with the full text of its error.
    struct Case {
        std::function<void()> Set;
        std::string Message;
    };
    // The lambdas work on the one Table and Field by reference, so a setter that let a blank
    // through would show up in the checks after the loop. For field names and aliases, spaces
    // count as blank.
    const Case Cases[] = {
        {[&] { Field->SetFieldAlias(QStringLiteral("   ")); },
         "Erro: Apelido de campo não pode ser em branco."},
        {[&] { Field->SetFieldAlias(QString()); }, "Erro: Apelido de campo não pode ser em branco."},
        {[&] { Field->SetFieldName(QStringLiteral(" ")); }, "Erro: Nome de campo não pode ser em branco."},
        {[&] { Table.SetTableName(QString()); }, "Erro: Nome de tabela não pode ser em branco."},
        {[&] { Table.SetTableAlias(QString()); }, "Erro: Apelido de tabela não pode ser em branco."},
        {[&] { Table.SetDatabaseName(QString()); }, "Erro: Nome de banco de dados não pode ser em branco."},
        {[&] { Table.CreateField(QStringLiteral("X"), QStringLiteral("  "), ftString, 0); },
         "Erro: Apelido de campo não pode ser em branco."},
        {[&] { Table.CreateField(QString(), QStringLiteral("X"), ftString, 0); },
         "Erro: Nome de campo não pode ser em branco."},
    };
    for (const bool Show : {true, false}) {
        Table.ShowError = Show;
        for (const Case& C : Cases) {
            EXPECT_EQ(ErrorOf(C.Set), C.Message) << Show;
        }
        EXPECT_EQ(S(Field->FieldAlias()), "F");
        EXPECT_EQ(S(Field->FieldName()), "F");
        EXPECT_EQ(S(Table.TableName()), "T");
        EXPECT_EQ(S(Table.TableAlias()), "T");
        EXPECT_EQ(S(Table.DatabaseName()), "BASE");
        // The two refused CreateField calls must not leave a half-made field behind, so only F
        // remains.
        EXPECT_EQ(Table.FieldCount(), 1);
    }
    // A table name or alias of spaces is accepted.
    Table.SetTableAlias(QStringLiteral("   "));
    Table.SetTableName(QStringLiteral(" "));
    EXPECT_EQ(S(Table.TableAlias()), "   ");
    EXPECT_EQ(S(Table.TableName()), " ");
}

// Letters A to Z match in either case, and other letters must match exactly. Fields marked as
// deleted are skipped by the lookups but keep their index and still count.
TEST(Tables, FieldLookupsIgnoreTheCaseOfAToZOnly) {
    TnpqDataModelTable Table;
    Table.CreateField(QStringLiteral("CODIGO"), QStringLiteral("Codigo"), ftInteger, 0);
    Table.CreateField(QStringLiteral("AÇÃO"), QStringLiteral("AÇÃO"), ftString, 0);
    Table.CreateField(QStringLiteral("NOME"), QStringLiteral("Nome"), ftString, 0);
    Table.CreateField(QStringLiteral("NOME"), QStringLiteral("Nome"), ftString, 0);
    // Marks the first of two fields that are both named NOME. Searches must now pass over index 2
    // and find index 3.
    Table.Fields(2)->IsDeleted = true;

    EXPECT_EQ(Table.GetFieldAliasIndex(QStringLiteral("codigo")), 0);
    EXPECT_EQ(Table.GetFieldNameIndex(QStringLiteral("codigo")), 0);
    // The plain letters differ in case and are folded, while Ç and Ã are the same characters as in
    // the alias. On the next line they are lower case, and the search fails.
    EXPECT_EQ(Table.GetFieldAliasIndex(QStringLiteral("aÇÃo")), 1);
    EXPECT_EQ(Table.GetFieldAliasIndex(QStringLiteral("ação")), -1);
    EXPECT_EQ(Table.GetFieldAliasIndex(QStringLiteral("nome")), 3);  // the removed one is skipped
    EXPECT_EQ(Table.FieldByAlias(QStringLiteral("NOME")), Table.Fields(3));
    // Returns null without raising, although ShowError is still true here.
    EXPECT_EQ(Table.Field(QStringLiteral("X")), nullptr);
    EXPECT_EQ(Table.FieldCount(), 4);

    // A missing alias is -1 without an error; a missing name or index raises while ShowError.
    EXPECT_EQ(ErrorOf([&] { EXPECT_EQ(Table.GetFieldAliasIndex(QStringLiteral("X")), -1); }), "");
    EXPECT_EQ(ErrorOf([&] { Table.GetFieldNameIndex(QStringLiteral("X")); }),
              "Erro: Nome de campo [X] não existe");
    EXPECT_EQ(ErrorOf([&] { Table.FieldByName(QStringLiteral("X")); }), "Erro: Nome de campo [X] não existe");
    EXPECT_EQ(ErrorOf([&] { Table.Fields(5); }), "Erro: Índice de campo [5] não existe");
    EXPECT_EQ(ErrorOf([&] { Table.IsFieldIndex(-1); }), "Erro: Índice de campo [-1] não existe");
    // The same failed lookups now report -1, null or false, so a caller that turns ShowError off
    // has to test the result.
    Table.ShowError = false;
    EXPECT_EQ(Table.GetFieldNameIndex(QStringLiteral("X")), -1);
    EXPECT_EQ(Table.FieldByName(QStringLiteral("X")), nullptr);
    EXPECT_EQ(Table.Fields(5), nullptr);
    // Four fields give the valid indexes 0 to 3; the removed field is still counted.
    EXPECT_FALSE(Table.IsFieldIndex(4));
    EXPECT_TRUE(Table.IsFieldIndex(3));
}

TEST(Tables, FieldsReplacedOrFreedLeaveTheirTable) {
    TnpqDataModelTable Table;
    Table.CreateField(QStringLiteral("A"), QStringLiteral("A"), ftString, 0);
    Table.CreateField(QStringLiteral("B"), QStringLiteral("B"), ftString, 0);
    auto* Other = new TnpqDataModelField();
    Other->SetFieldAlias(QStringLiteral("C"));
    // The new field takes over index 0 and gets this table as its parent, without a separate call.
    Table.SetFields(0, Other);
    EXPECT_EQ(Table.Fields(0), Other);
    EXPECT_EQ(Other->Parent(), &Table);
    // Deleting a field directly also takes it out of its table. Otherwise the table would keep a
    // dangling pointer, and ClearFields below would run into it.
    delete Table.Fields(1);
    EXPECT_EQ(Table.FieldCount(), 1);
    Table.ClearFields();
    EXPECT_EQ(Table.FieldCount(), 0);
}

// Gives each test three tables and one left join from Cli to Ped that has no field pairs yet.
class Joins : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: the tables get the indexes 0, 1 and 2, and the alias index checks
        // expect Cli at 0 and Ped at 1.
        Schema.AddTables({"Cli", "Ped", "Nf"});
        Join = Schema.Joins(
            Schema.AddJoin(QStringLiteral("Cli"), npqJoinLeft, QStringLiteral("Ped"), 3, QString()));
    }
    TTestSchema Schema;
    // Points at the join that Schema holds; it is not freed here.
    TnpqJoin* Join = nullptr;
};

// The schema finds a join by a key made of the two aliases and its field pairs. Each added pair
// lengthens the key and moves the join to it, so a key kept from before AddField no longer finds
// anything.
TEST_F(Joins, PairsAreFoundEitherWayAndFiledUnderTheSearchKey) {
    EXPECT_EQ(Join->Parent(), &Schema);
    EXPECT_EQ(Join->JoinType(), npqJoinLeft);
    EXPECT_EQ(Join->Sequence(), 3);
    EXPECT_TRUE(Join->RightTableDetail());
    EXPECT_FALSE(Join->VirtualJoin());
    // Stays at -1 until UpdateTableAliasIndexes looks the aliases up in the schema.
    EXPECT_EQ(Join->LeftTableIndex, -1);
    EXPECT_EQ(Schema.JoinBySearchKey(QStringLiteral("Cli;Ped")), Join);

    EXPECT_EQ(Join->AddField(QStringLiteral("Codigo"), npqJoinEqual, QStringLiteral("Cliente")), 0);
    EXPECT_EQ(Schema.JoinBySearchKey(QStringLiteral("Cli;Ped")), nullptr);
    EXPECT_EQ(Schema.JoinBySearchKey(QStringLiteral("Cli;Ped;Codigo;Cliente")), Join);
    EXPECT_EQ(Join->AddField(QStringLiteral("Filial"), npqJoinGE, QStringLiteral("Filial")), 1);
    // The key lists the aliases and then the left and right field of each pair in order. The
    // operator is not part of it: the second pair uses npqJoinGE and the key does not show it.
    EXPECT_EQ(S(Join->GetSearchKey()), "Cli;Ped;Codigo;Cliente;Filial;Filial");
    EXPECT_EQ(Schema.JoinBySearchKey(QStringLiteral("Cli;Ped;Codigo;Cliente")), nullptr);
    EXPECT_EQ(Schema.JoinBySearchKey(QStringLiteral("Cli;Ped;Codigo;Cliente;Filial;Filial")), Join);
    EXPECT_EQ(Join->Fields(1)->JoinOper(), npqJoinGE);
    EXPECT_EQ(Join->Fields(1)->Parent(), Join);

    // Field names are accepted in either order and, as the next line shows, in any case.
    EXPECT_EQ(Join->GetFieldIndex(QStringLiteral("Cliente"), QStringLiteral("Codigo")), 0);
    EXPECT_EQ(Join->GetFieldIndex(QStringLiteral("CODIGO"), QStringLiteral("cliente")), 0);
    EXPECT_EQ(ErrorOf([&] { Join->GetFieldIndex(QStringLiteral("A"), QStringLiteral("B")); }),
              "Erro: Junção entre [A] e [B] não existe");
    EXPECT_EQ(ErrorOf([&] { Join->Fields(2); }), "Erro: Campo da Junção de Índice [2] não existe");
    // Also holds for the checks after the removal below, where a missing pair is expected to give
    // -1 and not raise.
    Join->ShowError = false;
    EXPECT_EQ(Join->GetFieldIndex(QStringLiteral("A"), QStringLiteral("B")), -1);
    EXPECT_EQ(Join->Fields(2), nullptr);

    Join->UpdateTableAliasIndexes();
    EXPECT_EQ(Join->LeftTableIndex, 0);
    EXPECT_EQ(Join->RightTableIndex, 1);

    // The search key keeps removed pairs; the join goes with its last live pair.
    Join->RemoveJoinField(0);
    EXPECT_FALSE(Join->IsDeleted);
    EXPECT_EQ(Join->GetFieldIndex(QStringLiteral("Codigo"), QStringLiteral("Cliente")), -1);
    EXPECT_EQ(S(Join->GetSearchKey()), "Cli;Ped;Codigo;Cliente;Filial;Filial");
    Join->RemoveJoinField(1);
    EXPECT_TRUE(Join->IsDeleted);
    // Removed pairs are only marked, so both still count even though the join itself is now
    // deleted.
    EXPECT_EQ(Join->FieldCount(), 2);
}

// Among the joins in a schema that share a right table, one carries the detail flag. Setting it on
// one join takes it from the other, and clearing it on the flagged join has no effect, so the
// right table is not left without one.
TEST_F(Joins, RightTableDetailLeavesOneFlaggedJoinPerRightTable) {
    TnpqJoin* Second =
        Schema.Joins(Schema.AddJoin(QStringLiteral("Nf"), npqJoinInner, QStringLiteral("Ped"), 0, QString()));
    EXPECT_TRUE(Second->RightTableDetail());  // a new join is flagged; AddJoin never clears
    // Writes the value on this join alone and leaves the others as they are. This sets up the
    // starting point: Join flagged, Second not.
    Second->StoreRightTableDetail(false);

    Second->SetRightTableDetail(true);
    EXPECT_FALSE(Join->RightTableDetail());
    EXPECT_TRUE(Second->RightTableDetail());
    // Second is the only flagged join for Ped at this point, so the request to clear it changes
    // nothing.
    Second->SetRightTableDetail(false);
    EXPECT_FALSE(Join->RightTableDetail());
    EXPECT_TRUE(Second->RightTableDetail());

    // A removed join or one without a schema only stores the value.
    Join->IsDeleted = true;
    // Second keeps its flag, because a join marked as deleted no longer takes it away from the
    // others.
    Join->SetRightTableDetail(true);
    EXPECT_TRUE(Second->RightTableDetail());
    TnpqJoin Loose;
    Loose.SetRightTableDetail(false);
    EXPECT_FALSE(Loose.RightTableDetail());
    // Looking up alias indexes needs the schema's table list, so a join without a schema raises.
    EXPECT_EQ(ErrorOf([&] { Loose.UpdateTableAliasIndexes(); }), "Erro: Junção sem esquema");
}

}  // namespace
