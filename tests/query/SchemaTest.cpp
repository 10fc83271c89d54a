// The schema: lookups by alias and name, joins between tables, soft removal, renaming, the
// right-table detail flags, field lists by position and the selected join.
#include <gtest/gtest.h>

#include <vector>

#include "platform/classes/StringList.h"
#include "tests/query/SchemaFixture.h"

namespace {

// Text ends each entry with a line break, so one comparison covers content, order and count.
std::string Lines(const TStringList& List) {
    return S(List.Text());
}

TEST(Schema, TablesAreFoundByAliasAndNameSkippingRemovedOnes) {
    TTestSchema Schema;
    Schema.AddTables({"Cli", "Ped", "Nf"});
    // Removal is a flag: the table keeps index 0, but its alias is free for the new one below.
    Schema.Tables(0)->IsDeleted = true;
    Schema.CreateTable(QStringLiteral("BASE"), QStringLiteral("CLI"), QStringLiteral("cli"));

    // The count includes the removed table, so the new Cli is at index 3.
    EXPECT_EQ(Schema.TableCount(), 4);
    // The removed table at index 0 has the same alias and must be passed over.
    EXPECT_EQ(Schema.GetTableAliasIndex(QStringLiteral("CLI")), 3);
    EXPECT_EQ(Schema.GetTableNameIndex(QStringLiteral("cli")), 3);
    EXPECT_EQ(Schema.TableByAlias(QStringLiteral("ped")), Schema.Tables(1));
    EXPECT_EQ(Schema.Table(QStringLiteral("Nf"))->Parent(), &Schema);
    // By name from the dictionary: the last filed, removed or not.
    EXPECT_EQ(Schema.TableByName(QStringLiteral("cli")), Schema.Tables(3));
    Schema.Tables(3)->IsDeleted = true;
    // Unlike the search by alias, which fails for this table further down, the dictionary still
    // gives the removed one.
    EXPECT_EQ(Schema.TableByName(QStringLiteral("CLI")), Schema.Tables(3));
    EXPECT_EQ(Schema.TableByName(QStringLiteral("X")), nullptr);

    TStringList List;
    // The first flag leaves out tables that are not persistent, the second those that are ignored;
    // removed ones are left out even with both off.
    Schema.ListTables(&List, false, false);
    EXPECT_EQ(Lines(List), "Ped\r\nNf\r\n");
    Schema.Tables(1)->SetIsPersistent(false);
    Schema.Tables(2)->IsIgnored = true;
    // Ped is now not persistent and Nf ignored, so each flag drops a different one. The list is
    // refilled on each call: the earlier names do not pile up.
    Schema.ListTables(&List, true, false);
    EXPECT_EQ(Lines(List), "Nf\r\n");
    Schema.ListTables(&List, false, true);
    EXPECT_EQ(Lines(List), "Ped\r\n");

    EXPECT_EQ(ErrorOf([&] { Schema.GetTableAliasIndex(QStringLiteral("Cli")); }),
              "Erro: Apelido de tabela [Cli] não existe");
    EXPECT_EQ(ErrorOf([&] { Schema.GetTableNameIndex(QStringLiteral("X")); }),
              "Erro: Nome de tabela [X] não existe");
    EXPECT_EQ(ErrorOf([&] { Schema.Tables(9); }), "Erro: Índice de tabela [9] não existe");
    EXPECT_EQ(ErrorOf([&] { Schema.Joins(0); }), "Erro: Índice da Junção [0] não existe");
    // From here the same failed lookups give -1 or null instead of raising, so the caller has to
    // check the result.
    Schema.ShowError = false;
    EXPECT_EQ(Schema.GetTableAliasIndex(QStringLiteral("Cli")), -1);
    EXPECT_EQ(Schema.TableByAlias(QStringLiteral("Cli")), nullptr);
    EXPECT_EQ(Schema.Tables(9), nullptr);
    EXPECT_FALSE(Schema.IsJoinIndex(0));
}

TEST(Schema, AliasLookupsFollowEveryChangeOfTheLists) {
    TTestSchema Schema;
    Schema.AddTables({"A", "B", "C"});
    // Looking up before the change matters: an index remembered from this call would be wrong
    // after the changes that follow.
    EXPECT_EQ(Schema.GetTableAliasIndex(QStringLiteral("C")), 2);
    Schema.Tables(2)->SetTableAlias(QStringLiteral("D"));
    EXPECT_EQ(Schema.GetTableAliasIndex(QStringLiteral("d")), 2);
    // The order goes from A, B, D to D, A, B, so the two tables that were not moved change index
    // as well.
    Schema.MoveTable(2, 0);
    EXPECT_EQ(Schema.GetTableAliasIndex(QStringLiteral("D")), 0);
    EXPECT_EQ(Schema.GetTableAliasIndex(QStringLiteral("B")), 2);

    auto* Replacement = new TnpqDataModelTable();
    Replacement->SetTableName(QStringLiteral("E"));
    Replacement->SetTableAlias(QStringLiteral("E"));
    // Takes the place of B at index 2, and B must vanish from both the alias and the name lookup.
    Schema.SetTables(2, Replacement);
    EXPECT_EQ(Schema.GetTableAliasIndex(QStringLiteral("E")), 2);
    EXPECT_EQ(Schema.TableByName(QStringLiteral("E")), Replacement);
    EXPECT_EQ(Schema.TableByName(QStringLiteral("B")), nullptr);
    Schema.ShowError = false;
    EXPECT_EQ(Schema.GetTableAliasIndex(QStringLiteral("B")), -1);

    delete Schema.Tables(0);  // a freed table leaves the schema
    EXPECT_EQ(Schema.TableCount(), 2);
    // With D gone from the front the list is A, E, and E slides from 2 to 1.
    EXPECT_EQ(Schema.GetTableAliasIndex(QStringLiteral("E")), 1);
    EXPECT_EQ(Schema.GetTableAliasIndex(QStringLiteral("D")), -1);

    Schema.ClearTables();
    EXPECT_EQ(Schema.TableCount(), 0);
    EXPECT_EQ(Schema.GetTableAliasIndex(QStringLiteral("A")), -1);
}

TEST(Schema, JoinsAreFoundEitherWay) {
    TTestSchema Schema;
    Schema.AddTables({"A", "B", "C"});
    EXPECT_EQ(ErrorOf([&] { Schema.GetJoinIndex(QStringLiteral("A"), QStringLiteral("B")); }),
              "Erro: Junção entre [A] e [B] não existe");
    // An unrelated join at index 0, so that a match cannot be mistaken for simply the first join.
    Schema.AddJoin(QStringLiteral("C"), npqJoinInner, QStringLiteral("A"), 0, QString());
    Schema.AddJoin(QStringLiteral("B"), npqJoinInner, QStringLiteral("A"), 0, QString());
    Schema.AddJoin(QStringLiteral("A"), npqJoinRight, QStringLiteral("b"), 0, QString());
    // Asked as A to B, it finds the join stored as B to A, and of the two that match it gives the
    // first.
    EXPECT_EQ(Schema.GetJoinIndex(QStringLiteral("A"), QStringLiteral("B")), 1);
    // The 7 is a leftover that the lookup must clear before it adds its matches.
    std::vector<Integer> Indexes{7};
    // This overload returns the number of matches, 2, and not an index; the indexes are in the
    // vector.
    EXPECT_EQ(Schema.GetJoinIndex(QStringLiteral("a"), QStringLiteral("B"), Indexes), 2);
    EXPECT_EQ(Indexes, (std::vector<Integer>{1, 2}));
    Schema.Joins(1)->IsDeleted = true;
    // Join 1 is removed, so the search goes on to the next match.
    EXPECT_EQ(Schema.GetJoinIndex(QStringLiteral("B"), QStringLiteral("A")), 2);
    EXPECT_EQ(ErrorOf([&] { Schema.GetJoinIndex(QStringLiteral("B"), QStringLiteral("C"), Indexes); }),
              "Erro: Junção entre [B] e [C] não existe");
    Schema.ShowError = false;
    EXPECT_EQ(Schema.GetJoinIndex(QStringLiteral("B"), QStringLiteral("C")), -1);
    // Without errors, no match is a count of 0 here, where the plain overload above gives -1.
    EXPECT_EQ(Schema.GetJoinIndex(QStringLiteral("B"), QStringLiteral("C"), Indexes), 0);
    EXPECT_TRUE(Indexes.empty());
    EXPECT_EQ(Schema.JoinCount(), 3);
}

TEST(Schema, RemovingATableRemovesTheJoinsThatTouchIt) {
    TTestSchema Schema;
    Schema.AddTables({"Cli", "Ped", "Nf"});
    Schema.AddJoin(QStringLiteral("Cli"), npqJoinInner, QStringLiteral("Ped"), 0, QString());
    Schema.AddJoin(QStringLiteral("Nf"), npqJoinInner, QStringLiteral("Cli"), 0, QString());
    Schema.AddJoin(QStringLiteral("Nf"), npqJoinInner, QStringLiteral("Ped"), 0, QString());
    // Joins are hit whichever side the table is on: Cli is left in join 0 and right in join 1,
    // while join 2 does not touch it.
    EXPECT_TRUE(Schema.RemoveTable(QStringLiteral("CLI")));
    EXPECT_TRUE(Schema.Tables(0)->IsDeleted);
    EXPECT_TRUE(Schema.Joins(0)->IsDeleted);
    EXPECT_TRUE(Schema.Joins(1)->IsDeleted);
    EXPECT_FALSE(Schema.Joins(2)->IsDeleted);
    // Tables and joins are only flagged, so the indexes held by callers stay valid.
    EXPECT_EQ(Schema.TableCount(), 3);
    EXPECT_EQ(Schema.JoinCount(), 3);

    // A removed table no longer answers to its alias, so a second removal fails like an unknown
    // name.
    EXPECT_EQ(ErrorOf([&] { Schema.RemoveTable(QStringLiteral("Cli")); }),
              "Erro: Apelido de tabela [Cli] não existe");
    Schema.ShowError = false;
    EXPECT_FALSE(Schema.RemoveTable(QStringLiteral("Cli")));
}

TEST(Schema, RenamingATableRenamesItsJoinsAndRefusesATakenAlias) {
    TTestSchema Schema;
    Schema.AddTables({"cli", "Ped"});
    TnpqJoin* CliPed = Schema.Joins(
        Schema.AddJoin(QStringLiteral("cli"), npqJoinInner, QStringLiteral("Ped"), 0, QString()));
    TnpqJoin* Self =
        Schema.Joins(Schema.AddJoin(QStringLiteral("cli"), npqJoinLeft, QStringLiteral("cli"), 0, QString()));
    // The pair becomes part of this join's search key, after the two table aliases.
    Self->AddField(QStringLiteral("Pai"), npqJoinEqual, QStringLiteral("Codigo"));

    // A change of letter case alone needs no duplicate check (the table itself has the alias).
    EXPECT_TRUE(Schema.RenameTable(0, QStringLiteral("CLI")));
    EXPECT_EQ(S(Schema.Tables(0)->TableAlias()), "CLI");
    EXPECT_EQ(S(CliPed->LeftTableAlias()), "CLI");

    EXPECT_EQ(ErrorOf([&] { Schema.RenameTable(0, QStringLiteral("ped")); }),
              "Erro: Apelido de tabela [ped] já existe");
    // The refusal comes before anything is changed: neither the table nor its join has the new
    // alias.
    EXPECT_EQ(S(Schema.Tables(0)->TableAlias()), "CLI");
    EXPECT_EQ(S(CliPed->LeftTableAlias()), "CLI");

    // Both sides of a self-join change, and the join is found under its new key.
    EXPECT_TRUE(Schema.RenameTable(0, QStringLiteral("Cliente")));
    EXPECT_EQ(S(Self->LeftTableAlias()), "Cliente");
    EXPECT_EQ(S(Self->RightTableAlias()), "Cliente");
    EXPECT_EQ(S(CliPed->LeftTableAlias()), "Cliente");
    EXPECT_EQ(S(CliPed->RightTableAlias()), "Ped");
    // A key is the left alias, the right alias and then the fields of the pair, joined by
    // semicolons. A join without pairs, such as CliPed, has just the two aliases.
    EXPECT_EQ(Schema.JoinBySearchKey(QStringLiteral("Cliente;Cliente;Pai;Codigo")), Self);
    // The old key must be gone, or the join would still be found under an alias that no longer
    // exists.
    EXPECT_EQ(Schema.JoinBySearchKey(QStringLiteral("cli;cli;Pai;Codigo")), nullptr);
    EXPECT_EQ(Schema.JoinBySearchKey(QStringLiteral("Cliente;Ped")), CliPed);
    EXPECT_EQ(Schema.GetTableAliasIndex(QStringLiteral("cliente")), 0);

    // The alias of a removed table may be taken again.
    Schema.Tables(1)->IsDeleted = true;
    // This works only because the duplicate check skips removed tables; the lookup below then
    // gives index 0 and not 1.
    EXPECT_TRUE(Schema.RenameTable(0, QStringLiteral("Ped")));
    EXPECT_EQ(Schema.GetTableAliasIndex(QStringLiteral("Ped")), 0);
    EXPECT_EQ(ErrorOf([&] { Schema.RenameTable(0, QString()); }),
              "Erro: Apelido de tabela não pode ser em branco.");
}

TEST(Schema, QuietLookupsGiveTheCallersShowErrorBack) {
    // Both values are tried, since code that simply set the flag to true or false afterwards would
    // pass with one of them.
    for (const bool Show : {true, false}) {
        TTestSchema Schema;
        Schema.AddTables({"Cli", "Ped"});
        Schema.ShowError = Show;
        Schema.RenameTable(0, QStringLiteral("Cliente"));
        EXPECT_EQ(Schema.ShowError, Show);
        // A taken alias raises even with ShowError off, and the flag must come back on this path
        // through an exception too.
        EXPECT_EQ(ErrorOf([&] { Schema.RenameTable(0, QStringLiteral("Ped")); }),
                  "Erro: Apelido de tabela [Ped] já existe");
        EXPECT_EQ(Schema.ShowError, Show);
        // PED derives Ped, which is taken, so the search has to go past a hit before it finds a
        // free alias.
        npqClass::UniqueTableAlias(Schema, QStringLiteral("PED"));
        EXPECT_EQ(Schema.ShowError, Show);
    }
}

TEST(Schema, DerivedAliasesAreUnique) {
    TTestSchema Schema;
    struct Case {
        QString TableName;
        std::string Alias;
    };
    // File extensions and the owner before the dot are dropped; NOTAS.DB.TXT loses two extensions.
    // Names in one letter case get a capital first letter and the rest small, while ItemPedido
    // keeps its mixed case. The order counts: the three CLIENTES cases collide with one another
    // and get no suffix, _1 and _2.
    const Case Cases[] = {
        {QStringLiteral("CLIENTES.DBF"), "Clientes"},
        {QStringLiteral("clientes.dbf"), "Clientes_1"},
        {QStringLiteral("CLIENTES"), "Clientes_2"},
        {QStringLiteral("dbo.PEDIDO"), "Pedido"},
        {QStringLiteral("dbo.ItemPedido"), "ItemPedido"},
        {QStringLiteral("NOTAS.DB.TXT"), "Notas"},
        {QStringLiteral("owner.ITEM.DAT"), "Item"},
        {QStringLiteral("ação"), "Ação"},
        {QStringLiteral("_x1"), "_x1"},
        {QStringLiteral("123"), "123"},
    };
    for (const Case& C : Cases) {
        const Integer I = Schema.CreateTable(QStringLiteral("BASE"), C.TableName, QString());
        EXPECT_EQ(S(Schema.Tables(I)->TableAlias()), C.Alias) << S(C.TableName);
    }
    // The alias is cut to 128 characters: 130 capitals give one capital and 127 small letters.
    EXPECT_EQ(S(npqClass::UniqueTableAlias(Schema, QString(130, u'A'))),
              S(QString(1, u'A') + QString(127, u'a')));
}

TEST(Schema, DetailFlagsKeepOneJoinPerRightTable) {
    TTestSchema Schema;
    Schema.AddTables({"Cli", "Ped", "Nf"});
    TnpqJoin* First = Schema.Joins(
        Schema.AddJoin(QStringLiteral("Cli"), npqJoinInner, QStringLiteral("Ped"), 0, QString()));
    TnpqJoin* Second =
        Schema.Joins(Schema.AddJoin(QStringLiteral("Nf"), npqJoinInner, QStringLiteral("Ped"), 0, QString()));
    // A new join starts flagged, so two joins into Ped break the rule until it is applied.
    EXPECT_TRUE(First->RightTableDetail() && Second->RightTableDetail());

    // Of the joins into Ped the first keeps its flag and the others lose theirs.
    Schema.ValidTableDetail(QStringLiteral("ped"));
    EXPECT_TRUE(First->RightTableDetail());
    EXPECT_FALSE(Second->RightTableDetail());

    // Now neither join is flagged, and the same call raises the flag on the first.
    First->StoreRightTableDetail(false);
    Schema.ValidTableDetail(QStringLiteral("Ped"));
    EXPECT_TRUE(First->RightTableDetail());
    EXPECT_FALSE(Second->RightTableDetail());

    // ValidJoinDetail flags a join only when no other live join into its table is flagged.
    Second->StoreRightTableDetail(false);
    // The argument is the index of the join, here Second. First is flagged for the same table, so
    // nothing changes.
    Schema.ValidJoinDetail(1);
    EXPECT_FALSE(Second->RightTableDetail());
    // A removed join no longer counts, even though its own flag is still set.
    First->IsDeleted = true;
    Schema.ValidJoinDetail(1);
    EXPECT_TRUE(Second->RightTableDetail());
    Second->StoreRightTableDetail(false);
    // Switches ValidJoinDetail off: the call that set the flag a moment ago now leaves it alone.
    Schema.FPodeValidJoinDetail = false;
    Schema.ValidJoinDetail(1);
    EXPECT_FALSE(Second->RightTableDetail());
}

TEST(Schema, FieldsAreListedByPosition) {
    TTestSchema Schema;
    Schema.AddTables({"Cli"});
    TnpqDataModelTable* Cli = Schema.DataTable(QStringLiteral("Cli"));
    for (const char* Alias : {"A", "B", "C", "D", "E"}) {
        Cli->CreateField(QString::fromLatin1(Alias), QString::fromLatin1(Alias), ftString, 0);
    }
    // Five fields mean that positions 0 to 4 are looked at. D at 9 falls outside, and C shares
    // position 2 with B, which comes first; that leaves A, E, B.
    const Word Positions[] = {0, 2, 2, 9, 1};
    for (Integer I = 0; I < 5; ++I) {
        Cli->Fields(I)->SetPosition(Positions[I]);
    }
    TStringList List;
    // An old entry, to show that the list is emptied before it is filled.
    List.Add(QStringLiteral("old"));
    Schema.ListFields(QStringLiteral("cli"), &List, false);
    EXPECT_EQ(Lines(List), "A\r\nE\r\nB\r\n");
    // With the last argument true, B is passed over and C takes position 2. E is removed, so
    // position 1 stays empty and is skipped without a blank line.
    Cli->Fields(1)->SetIsPersistent(false);
    Cli->Fields(4)->IsDeleted = true;
    Schema.ListFields(QStringLiteral("Cli"), &List, true);
    EXPECT_EQ(Lines(List), "A\r\nC\r\n");

    // Three fields at 0, 2, 2: only positions 0..2 are looked at.
    TTestSchema Small;
    Small.AddTables({"T"});
    TnpqDataModelTable* T = Small.DataTable(QStringLiteral("T"));
    for (const Word P : {0, 2, 2}) {
        // FieldCount is read before the field is added, so the names run F0, F1, F2. F2 shares
        // position 2 with F1 and is not listed.
        T->Fields(T->CreateField(QStringLiteral("F%1").arg(T->FieldCount()),
                                 QStringLiteral("F%1").arg(T->FieldCount()), ftString, 0))
            ->SetPosition(P);
    }
    Small.ListFields(QStringLiteral("T"), &List, false);
    EXPECT_EQ(Lines(List), "F0\r\nF1\r\n");

    EXPECT_EQ(ErrorOf([&] { Small.ListFields(QStringLiteral("X"), &List, false); }),
              "Erro: Apelido de tabela [X] não existe");
    // The list was emptied before the alias was looked up, so the error leaves no entries from the
    // previous call.
    EXPECT_EQ(List.Count(), 0);
}

TEST(Schema, TheSelectedJoinIsTheLastHoldingASelectedPair) {
    TTestSchema Schema;
    Schema.AddTables({"A", "B", "C"});
    for (int I = 0; I < 3; ++I) {
        // The joins link the same two tables and differ in their sequence, 0 to 2.
        TnpqJoin* J = Schema.Joins(
            Schema.AddJoin(QStringLiteral("A"), npqJoinInner, QStringLiteral("B"), I, QString()));
        J->AddField(QStringLiteral("x"), npqJoinEqual, QStringLiteral("y"));
        J->AddField(QStringLiteral("z"), npqJoinEqual, QStringLiteral("w"));
    }
    // The point is the join's index and the pair's index within it; -1, -1 means that nothing is
    // selected.
    EXPECT_EQ(Schema.GetSelectedJoin(false), TPoint(-1, -1));
    Schema.Joins(0)->Fields(1)->IsSelected = true;
    Schema.Joins(1)->Fields(0)->IsSelected = true;
    Schema.Joins(1)->Fields(1)->IsSelected = true;
    Schema.Joins(2)->Fields(0)->IsSelected = true;
    // A removed pair does not count as selected, so join 2 drops out and join 1 is the last one
    // left.
    Schema.Joins(2)->Fields(0)->IsDeleted = true;
    // Join 1 has both pairs selected, and the first of them is given.
    EXPECT_EQ(Schema.GetSelectedJoin(false), TPoint(1, 0));

    // With true the call deselects instead of searching, and its result is -1, -1 even though
    // pairs were selected.
    EXPECT_EQ(Schema.GetSelectedJoin(true), TPoint(-1, -1));
    EXPECT_FALSE(Schema.Joins(0)->Fields(1)->IsSelected);
    EXPECT_FALSE(Schema.Joins(1)->Fields(0)->IsSelected);
    EXPECT_TRUE(Schema.Joins(1)->Fields(1)->IsSelected);  // only the first of each join
    // The second pair of join 1 survived the call, so it is now the one found.
    EXPECT_EQ(Schema.GetSelectedJoin(false), TPoint(1, 1));
}

}  // namespace
