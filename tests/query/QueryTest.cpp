// Selections: tables bound to the data model, output columns, automatic joins, listings, the
// datasets that run them and their choice lists against the data model.
#include <gtest/gtest.h>

#include <memory>

#include "platform/db/FDQuery.h"
#include "tests/query/QueryFixture.h"

namespace {

QString Joined(const TStrings& List) {
    return List.ToStringList().join(u',');
}

TEST(QueryTables, BindToTheModelTableOfTheirName) {
    TClientDefinition C;
    TnpqQuery* Q2 = C.Def.Queries(C.Def.AddQuery(QStringLiteral("Q2")));
    Q2->AddTable(QStringLiteral("CLI"), QStringLiteral("CLI"));
    // The extended alias is "s", the index of the selection, "_" and the table alias, which keeps
    // Cli of selection 0 apart from CLI of selection 1.
    EXPECT_EQ(S(C.Q->Tables(0)->TableAliasEx()), "s0_Cli");
    EXPECT_EQ(S(Q2->Tables(0)->TableAliasEx()), "s1_CLI");

    TnpqTable* Cli = C.Q->Tables(0);
    EXPECT_EQ(Cli->GetFieldCount(), 4);
    EXPECT_EQ(S(Cli->DatabaseName()), "BASE");
    EXPECT_EQ(S(Cli->Field(QStringLiteral("nome"))->FieldName()), "NOME");
    EXPECT_EQ(Cli->GetFieldNameIndex(QStringLiteral("UF")), 2);
    EXPECT_TRUE(Cli->GetIsPersistent());
    // A table bound to the model refuses new fields with -1, so a selection cannot alter the model
    // it shares; the model table still has its 4 fields.
    EXPECT_EQ(Cli->CreateField(QStringLiteral("X"), QStringLiteral("X"), ftString, 1), -1);
    EXPECT_EQ(C.Model->Tables(0)->GetFieldCount(), 4);
    const TnpqQueryValue* Nome = Q2->Values(Q2->AddValue(QStringLiteral("CLI"), QStringLiteral("Nome"), QString()));
    EXPECT_EQ(S(Nome->TableAliasEx()), "s1_CLI");
    EXPECT_EQ(Q2->GetTableModelValueIndex(Nome), 0);
    EXPECT_EQ(C.Def.Params()->DataModel(), C.Model.get());

    // A table the model does not know answers as unbound, and binds once the model has it.
    TnpqTable* Novo = C.Q->Tables(C.Q->AddTable(QStringLiteral("NOVO"), QString()));
    // With a blank alias the table takes its name, written with a leading capital: NOVO becomes
    // Novo.
    EXPECT_EQ(S(Novo->TableAlias()), "Novo");
    EXPECT_EQ(Novo->GetFieldCount(), -1);
    EXPECT_EQ(Novo->Fields(0), nullptr);
    EXPECT_EQ(Novo->FieldByAlias(QStringLiteral("Codigo")), nullptr);
    EXPECT_EQ(Novo->GetFieldAliasIndex(QStringLiteral("Codigo")), -1);
    EXPECT_FALSE(Novo->IsFieldIndex(0));
    EXPECT_FALSE(Novo->GetIsPersistent());
    EXPECT_TRUE(Novo->DatabaseName().isEmpty());
    // Its field list is empty (a count of -1 never sizes the list).
    TStringList Fields;
    // The old entry shows that ListFields empties the list even when the table is unbound and has
    // nothing to add.
    Fields.Add(QStringLiteral("old"));
    C.Q->ListFields(QStringLiteral("NOVO"), &Fields, false);
    EXPECT_EQ(Fields.Count(), 0);
    TnpqTable* Model = C.Model->Tables(C.Model->CreateTable(QStringLiteral("BASE"), QStringLiteral("N"),
                                                            QStringLiteral("NOVO")));
    Model->CreateField(QStringLiteral("ID"), QStringLiteral("Id"), ftInteger, 4);
    // Novo is the same object that answered -1 above, so a failed binding is not remembered: the
    // table binds once the model holds NOVO.
    EXPECT_EQ(Novo->GetFieldCount(), 1);

    // Without a data model nothing binds; a new model is bound afresh.
    C.Def.SetDataModel(nullptr);
    // Cli was bound already, so this also checks that SetDataModel drops existing bindings and not
    // just future ones.
    EXPECT_EQ(Cli->GetFieldCount(), -1);
    auto Other = MakeClientModel();
    C.Def.SetDataModel(Other.get());
    // Pointers are compared here: a bound table hands out the field objects of the model itself,
    // not copies, so they are valid only as long as that model is.
    EXPECT_EQ(Cli->Fields(0), Other->Tables(0)->Fields(0));
}

TEST(QueryTables, AliasesAreUniqueAndColumnsFollowTheirTable) {
    TClientDefinition C;
    // A table alias already in use is refused with ShowError on or off, and upper and lower case
    // count as equal: cli clashes with Cli. Neither attempt leaves a table behind, so the count
    // stays 1.
    EXPECT_EQ(ErrorOf([&] { C.Q->AddTable(QStringLiteral("PED"), QStringLiteral("Cli")); }),
              "Erro: Apelido de tabela [Cli] já existe");
    C.Q->ShowError = false;
    EXPECT_THROW(C.Q->AddTable(QStringLiteral("PED"), QStringLiteral("cli")), EnpqError);
    C.Q->ShowError = true;
    EXPECT_EQ(C.Q->TableCount(), 1);

    C.Q->AddTable(QStringLiteral("PED"), QStringLiteral("Ped"));
    C.Q->AddValue(QStringLiteral("Cli"), QStringLiteral("Nome"), QString());
    C.Q->AddValue(QStringLiteral("Ped"), QStringLiteral("Numero"), QString());
    C.Q->AddValue(QStringLiteral("Cli"), QStringLiteral("Codigo"), QString());
    ASSERT_TRUE(C.Q->RemoveTable(QStringLiteral("cli")));
    // Removing the table marks its columns as deleted but keeps them in the list, so the indexes
    // of the others do not shift. Code that walks up to ValueCount has to look at IsDeleted, as
    // the listing below does: of the three columns only Numero is left.
    EXPECT_EQ(C.Q->ValueCount(), 3);
    EXPECT_TRUE(C.Q->Values(0)->IsDeleted && C.Q->Values(2)->IsDeleted);
    TStringList List;
    C.Q->ListValues(&List, true, false);
    EXPECT_EQ(S(Joined(List)), "Numero");
    C.Q->ShowError = false;
    // A deleted column is no longer found by alias. With ShowError off, the miss comes back as -1
    // instead of an error.
    EXPECT_EQ(C.Q->GetValueAliasIndex(QStringLiteral("Nome")), -1);
}

TEST(QueryTables, RenamingMovesTheColumnsOnlyWhenTheAliasChanges) {
    TClientDefinition C;
    C.Q->RenameTable(0, QStringLiteral("cli"));
    C.Q->AddValue(QStringLiteral("cli"), QStringLiteral("Nome"), QString());
    C.Q->AddValue(QString(), QStringLiteral("1"), QStringLiteral("Um"));
    // Going from cli to CLI counts as a change although only the case differs, so the column on
    // cli follows. The column without a table alias stays blank.
    ASSERT_TRUE(C.Q->RenameTable(0, QStringLiteral("CLI")));
    EXPECT_EQ(S(C.Q->Values(0)->TableAlias()), "CLI");
    EXPECT_TRUE(C.Q->Values(1)->TableAlias().isEmpty());

    C.Q->Values(0)->SetTableAlias(QStringLiteral("Cli"));  // same table, other case
    // The table is already called CLI, so the rename succeeds without doing anything; the column
    // would read CLI here if the columns were rewritten regardless.
    ASSERT_TRUE(C.Q->RenameTable(0, QStringLiteral("CLI")));
    EXPECT_EQ(S(C.Q->Values(0)->TableAlias()), "Cli");
}

TEST(QueryValues, AddValueNamesAndDressesTheColumn) {
    // Records the message dialogs that the missing fields below raise; no list dialog is expected,
    // so the choice does not matter.
    TListAnswer Dialogs(-1);
    TClientDefinition C;
    TnpqQuery* Q = C.Q;
    ASSERT_EQ(Q->AddValue(QStringLiteral("Cli"), QStringLiteral("Nome"), QString()), 0);
    // A blank alias is taken from the field, and a taken one gets the first free number: Nome is
    // in use, so the next two columns become Nome_1 and Nome_2.
    EXPECT_EQ(Q->AddValue(QStringLiteral("Cli"), QStringLiteral("NOME"), QString()), 1);
    EXPECT_EQ(Q->AddValue(QStringLiteral("Cli"), QStringLiteral("NOME"), QString()), 2);
    EXPECT_EQ(S(Q->Values(1)->ValueAlias() + u',' + Q->Values(2)->ValueAlias()), "Nome_1,Nome_2");

    // A column on a field takes the field's settings.
    const TnpqQueryValue* Nome = Q->Values(0);
    EXPECT_EQ(Nome->DataType(), ftString);
    EXPECT_EQ(Nome->Width(), 40);
    EXPECT_EQ(S(Nome->Mask()), "!");
    EXPECT_EQ(Nome->Alignment(), taCenter);
    EXPECT_EQ(S(Nome->GetCaption()), "Razão");
    // A new column is placed last, its position being the index it got: 0 for the first, 2 for the
    // third.
    EXPECT_EQ(Nome->Position(), 0);
    EXPECT_EQ(Q->Values(2)->Position(), 2);
    // The choice lists come from the model field too, while an alias passed in wins over the
    // field's own.
    const TnpqQueryValue* Uf = Q->Values(Q->AddValue(QStringLiteral("Cli"), QStringLiteral("UF"), QStringLiteral("Estado")));
    EXPECT_EQ(S(Uf->CtrlNames() + u'|' + Uf->CtrlValues()), "São Paulo;Rio;Minas|SP;RJ;MG");
    EXPECT_EQ(S(Uf->ValueAlias()), "Estado");
    EXPECT_EQ(Q->Values(Q->AddValue(QStringLiteral("Cli"), QStringLiteral("Codigo"), QString()))->DataType(),
              ftInteger);

    // A free expression: no model lookup, the text defaults.
    const TnpqQueryValue* Total = Q->Values(Q->AddValue(QStringLiteral(" "), QStringLiteral("A+B"), QStringLiteral("TOTAL")));
    EXPECT_EQ(S(Total->ValueAlias()), "Total");
    EXPECT_EQ(Total->DataType(), ftString);
    EXPECT_EQ(Total->Width(), 25);
    EXPECT_TRUE(Total->Mask().isEmpty());
    EXPECT_EQ(Total->Alignment(), taLeftJustify);
    EXPECT_EQ(S(Total->GetCaption()), "Total");
    EXPECT_TRUE(Dialogs.Messages.isEmpty());

    // Six columns exist at this point. The five refused calls that follow must add none, whichever
    // way they fail.
    const Integer Count = Q->ValueCount();
    EXPECT_EQ(ErrorOf([&] { Q->AddValue(QString(), QStringLiteral("A+B"), QStringLiteral("  ")); }),
              "Erro: O Apelido da Coluna não pode ser em branco");
    // A field that is not persistent is skipped silently with -1, whereas the unknown field X
    // below also returns -1 but tells the user in a message.
    EXPECT_EQ(Q->AddValue(QStringLiteral("Cli"), QStringLiteral("Calc"), QString()), -1);  // not persistent
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
    EXPECT_EQ(Q->AddValue(QStringLiteral("Cli"), QStringLiteral("X"), QString()), -1);
    // An unknown table alias is an error while ShowError is on and adds no message. With it off,
    // the same call falls through to the missing field message, so two messages are recorded in
    // all.
    EXPECT_EQ(ErrorOf([&] { Q->AddValue(QStringLiteral("Zz"), QStringLiteral("X"), QString()); }),
              "Erro: Apelido de tabela [Zz] não existe");
    Q->ShowError = false;
    EXPECT_EQ(Q->AddValue(QStringLiteral("Zz"), QStringLiteral("X"), QString()), -1);
    EXPECT_EQ(S(Dialogs.Messages.join(u'|')),
              "Tabela Cli ou campo X não encontrado, o mesmo será ignorado, revise o relatório|"
              "Tabela Zz ou campo X não encontrado, o mesmo será ignorado, revise o relatório");
    EXPECT_EQ(Q->ValueCount(), Count);

    // A table the model does not know counts as a missing field.
    Q->AddTable(QStringLiteral("NOVO"), QStringLiteral("Novo"));
    EXPECT_EQ(Q->AddValue(QStringLiteral("Novo"), QStringLiteral("Id"), QString()), -1);
    EXPECT_EQ(Dialogs.Messages.size(), 3);
}

TEST(QueryValues, AliasesAreNeverBlankAndLookupsReportMisses) {
    TClientDefinition C;
    TnpqQueryValue* V = C.Q->Values(C.Q->AddValue(QString(), QStringLiteral("1"), QStringLiteral("Um")));
    // A blank alias is rejected before anything is stored, so the column keeps Um.
    EXPECT_EQ(ErrorOf([&] { V->SetValueAlias(QStringLiteral("  ")); }), "Erro: Cabeçalho não pode ser em branco");
    EXPECT_EQ(S(V->ValueAlias()), "Um");
    V->SetValueAlias(QStringLiteral("Dois"));
    EXPECT_EQ(C.Q->GetValueAliasIndex(QStringLiteral("dois")), 0);
    // Um was given up by the rename to Dois, so looking it up is a miss, and with ShowError on a
    // miss is an error.
    EXPECT_EQ(ErrorOf([&] { C.Q->GetValueAliasIndex(QStringLiteral("Um")); }),
              "Erro: Apelido de Coluna [Um] não existe");
    EXPECT_TRUE(C.Q->ShowError);
    // Looking for a free alias does not raise an error even with ShowError on, although a free
    // name is one that a plain lookup would fail to find. DOIS clashes with Dois regardless of
    // case, hence the suffix.
    EXPECT_EQ(S(C.Q->GetUniqueValueAlias(QStringLiteral("DOIS"))), "Dois_1");
    // Aliases are cut to 128 characters: of 130 letters, one capital and 127 small ones remain.
    EXPECT_EQ(S(C.Q->GetUniqueValueAlias(QString(130, u'A'))), S(QStringLiteral("A") + QString(127, u'a')));
}

TEST(QueryJoins, AutoJoinFollowsTheModelsJoins) {
    TClientDefinition C;
    TnpqJoin* J = C.Model->Joins(C.Model->AddJoin(QStringLiteral("CLI"), npqJoinLeft, QStringLiteral("PED"), 0, QString()));
    J->AddField(QStringLiteral("Codigo"), npqJoinEqual, QStringLiteral("CodCli"));
    J->AddField(QStringLiteral("Gone"), npqJoinEqual, QStringLiteral("Gone"));
    // A join field marked as deleted stays in the model join but must not be copied. The model
    // join has three fields and the one made from it two, so the model's field 2 becomes field 1
    // below.
    J->Fields(1)->IsDeleted = true;
    J->AddField(QStringLiteral("Codigo"), npqJoinGE, QStringLiteral("Numero"));

    C.Model->AutoJoin = false;
    C.Q->AddTable(QStringLiteral("PED"), QStringLiteral("Ped"));
    // With AutoJoin off in the model, the call does nothing even though a matching join exists.
    C.Q->AutoJoinTables(QStringLiteral("PED"), QStringLiteral("Ped"));
    EXPECT_EQ(C.Q->JoinCount(), 0);

    C.Model->AutoJoin = true;
    C.Q->AutoJoinTables(QStringLiteral("PED"), QStringLiteral("Ped"));
    ASSERT_EQ(C.Q->JoinCount(), 1);
    const TnpqJoin* Made = C.Q->Joins(0);
    // The model join names the tables CLI and PED; the join made in the selection uses the aliases
    // they have there.
    EXPECT_EQ(S(Made->LeftTableAlias() + u'>' + Made->RightTableAlias()), "Cli>Ped");
    EXPECT_EQ(Made->JoinType(), npqJoinLeft);
    ASSERT_EQ(Made->FieldCount(), 2);
    EXPECT_EQ(S(Made->Fields(1)->LeftFieldAlias() + u'>' + Made->Fields(1)->RightFieldAlias()), "Codigo>Numero");
    EXPECT_EQ(Made->Fields(1)->JoinOper(), npqJoinGE);
    // Already joined: nothing more.
    C.Q->AutoJoinTables(QStringLiteral("PED"), QStringLiteral("Ped"));
    EXPECT_EQ(C.Q->JoinCount(), 1);

    // Added the other way round, the join keeps the model's direction.
    TnpqQuery* Q2 = C.Def.Queries(C.Def.AddQuery(QStringLiteral("Q2")));
    Q2->AddTable(QStringLiteral("PED"), QStringLiteral("P"));
    Q2->AddTable(QStringLiteral("CLI"), QStringLiteral("C"));
    Q2->AutoJoinTables(QStringLiteral("CLI"), QStringLiteral("C"));
    ASSERT_EQ(Q2->JoinCount(), 1);
    // PED was added first and CLI was the table being joined, yet CLI stays on the left as in the
    // model. Swapping the sides would turn the left join into a different one.
    EXPECT_EQ(S(Q2->Joins(0)->LeftTableAlias() + u'>' + Q2->Joins(0)->RightTableAlias()), "C>P");
}

TEST(QueryJoins, SeveralModelJoinsAreChosenInTheListDialog) {
    // Runs once cancelling the dialog and once picking its second line. Definition and dialog hook
    // are made anew on each pass, so nothing carries over.
    for (const Integer Choice : {-1, 1}) {
        TClientDefinition C;
        TnpqJoin* J1 = C.Model->Joins(C.Model->AddJoin(QStringLiteral("CLI"), npqJoinInner, QStringLiteral("PED"), 0, QString()));
        J1->AddField(QStringLiteral("CodEmp"), npqJoinEqual, QStringLiteral("CodEmp"));
        J1->AddField(QStringLiteral("Codigo"), npqJoinEqual, QStringLiteral("CodCli"));
        // This join runs the other way, from PED to CLI, and is still offered: both directions
        // between the two tables count as candidates.
        TnpqJoin* J2 = C.Model->Joins(C.Model->AddJoin(QStringLiteral("PED"), npqJoinRight, QStringLiteral("CLI"), 0, QString()));
        J2->AddField(QStringLiteral("Numero"), npqJoinEqual, QStringLiteral("Codigo"));

        TListAnswer Dialogs(Choice);
        C.Q->AddTable(QStringLiteral("PED"), QStringLiteral("Ped"));
        C.Q->AutoJoinTables(QStringLiteral("PED"), QStringLiteral("Ped"));
        EXPECT_EQ(S(Dialogs.Captions.join(u'|')), "Digite as entidades: [Cli] e [Ped]");
        // Each model join gives one line, with its left fields joined by semicolons, an arrow and
        // its right fields, in the order of the model. The index picked in the dialog therefore
        // selects the join.
        EXPECT_EQ(S(Dialogs.Lines.join(u'|')), "CodEmp;Codigo -> CodEmp;CodCli|Numero -> Codigo");
        if (Choice < 0) {
            // Cancelling leaves the tables unjoined instead of falling back to the first
            // candidate.
            EXPECT_EQ(C.Q->JoinCount(), 0);
            continue;
        }
        ASSERT_EQ(C.Q->JoinCount(), 1);
        const TnpqJoin* Made = C.Q->Joins(0);
        // Choice 1 is the second line, so the result has the direction, type and single field of
        // J2.
        EXPECT_EQ(S(Made->LeftTableAlias() + u'>' + Made->RightTableAlias()), "Ped>Cli");
        EXPECT_EQ(Made->JoinType(), npqJoinRight);
        EXPECT_EQ(Made->FieldCount(), 1);
    }
}

// Columns at positions 3, 7, 7 and 10, the first 7 named Sete.
void AddPositioned(TnpqQuery& Q) {
    const struct {
        const char* Alias;
        Integer Position;
    } Columns[] = {{"Tres", 3}, {"Sete", 7}, {"Outro", 7}, {"Dez", 10}};
    for (const auto& Col : Columns) {
        // Without a table alias the column is a free expression that needs no model field. The
        // position is set afterwards because AddValue has already given the column one of its own.
        TnpqQueryValue* V = Q.Values(Q.AddValue(QString(), QStringLiteral("1"), QString::fromLatin1(Col.Alias)));
        V->SetPosition(Col.Position);
    }
}

TEST(QueryListing, ListsTheFirstColumnOfEachPositionBelowTheCount) {
    TClientDefinition C;
    AddPositioned(*C.Q);
    TStringList List;
    C.Q->ListValues(&List, true, true);
    // The listing looks for positions 0 up to the column count less one, here 0 to 3. Tres at 3 is
    // found, while 7, 7 and 10 lie outside and are left out. The last argument puts the name of
    // the selection in front.
    EXPECT_EQ(S(Joined(List)), "Step_1.Tres");
    // Each line carries its column as the object, so a caller can get from the text back to the
    // column.
    EXPECT_EQ(List.Objects(0), C.Q->Values(0));

    // Reverses the order and closes the gaps: indexes 0, 1, 2, 3 get positions 3, 2, 1, 0. All
    // four columns can now be listed, starting with Dez.
    for (Integer I = 0; I < C.Q->ValueCount(); ++I) {
        C.Q->Values(I)->SetPosition(C.Q->ValueCount() - 1 - I);
    }
    // Sete is now hidden and Outro sorted. The first list below loses only Sete; the second loses
    // both, so it leaves out hidden columns as well as sorted ones. Each call replaces what the
    // list held.
    C.Q->Values(1)->SetShow(npqHideSum);
    C.Q->Values(2)->SetSort(npqSortAscending);
    C.Q->ListValuesShow(&List);
    EXPECT_EQ(S(Joined(List)), "Dez,Outro,Tres");
    C.Q->ListValuesOnlyNoneSort(&List);
    EXPECT_EQ(S(Joined(List)), "Dez,Tres");

    // A sub-query lists only into a list it clears.
    C.Q->SetSelectType(npqsSubQuery);
    List.Clear();
    List.Add(QStringLiteral("x"));
    C.Q->ListValues(&List, false, true);
    EXPECT_EQ(S(Joined(List)), "x");
    C.Q->ListValues(&List, true, false);
    EXPECT_EQ(S(Joined(List)), "Dez,Outro,Sete,Tres");
}

TEST(QueryListing, CopiesGetConsecutivePositionsAndCaptions) {
    TClientDefinition C;
    C.Q->AddTable(QStringLiteral("PED"), QStringLiteral("Ped"));
    C.Q->Joins(C.Q->AddJoin(QStringLiteral("Cli"), npqJoinInner, QStringLiteral("Ped"), 0, QString()))
        ->AddField(QStringLiteral("Codigo"), npqJoinEqual, QStringLiteral("CodCli"));
    AddPositioned(*C.Q);
    C.Q->Values(1)->SetShow(npqShowSum);
    C.Q->Values(1)->SetCaption(QStringLiteral("Soma"));
    C.Q->SetSelectType(npqsSelectDistinct);
    // Unions holds names of selections; Q9 does not exist in this definition, and the name is
    // copied all the same.
    C.Q->Unions()->Add(QStringLiteral("Q9"));
    C.Q->OrderBy()->Seqs(C.Q->OrderBy()->AddSeq(QStringLiteral("S"), false))
        ->AddField(QStringLiteral("Tres"), npqSortFldAscending, false);

    TnpqQuery Copy;
    // The column already in the target must disappear: Assign replaces the content and does not
    // add to it, so the count is 4 and not 5.
    Copy.AddValue(QString(), QStringLiteral("1"), QStringLiteral("Antigo"));
    Copy.Assign(C.Q);
    ASSERT_EQ(Copy.ValueCount(), 4);
    const char* Aliases[] = {"Tres", "Sete", "Outro", "Dez"};
    for (Integer I = 0; I < 4; ++I) {
        EXPECT_EQ(S(Copy.Values(I)->ValueAlias()), Aliases[I]);
        // Positions 3, 7, 7 and 10 become 0, 1, 2 and 3. The two columns sharing 7 keep their
        // order, and each column now lies within the range the listings search.
        EXPECT_EQ(Copy.Values(I)->Position(), I);
        EXPECT_FALSE(Copy.Values(I)->GetCaption().isEmpty());
    }
    EXPECT_EQ(Copy.Values(1)->Show(), npqShowSum);
    EXPECT_EQ(S(Copy.Values(1)->GetCaption()), "Soma");
    EXPECT_EQ(Copy.TableCount(), 2);
    EXPECT_EQ(Copy.JoinCount(), 1);
    EXPECT_EQ(Copy.SelectType(), npqsSelectDistinct);
    EXPECT_EQ(S(Joined(*Copy.Unions())), "Q9");
    EXPECT_EQ(S(Copy.QueryName()), "Step_1");
    EXPECT_EQ(Copy.OrderBy()->Seqs(0)->Count(), 1);
}

TEST(QueryDatasets, OtherSelectionsRunOnADatasetBesideTheMainOne) {
    // Owner is declared before the definition and so is destroyed after it; the datasets it owns
    // exist for as long as the selections may refer to them.
    TComponent Owner;
    auto* Main = new TFDQuery(&Owner);
    Main->SetName(QStringLiteral("Main"));
    Main->SQL()->Add(QStringLiteral("select 1"));
    Main->SetTag(7);
    auto* Existing = new TFDQuery(&Owner);
    Existing->SetName(QStringLiteral("Q2"));

    TClientDefinition C;
    // Until the definition has a main dataset, a selection has none to run on.
    EXPECT_EQ(C.Q->DataQuery(), nullptr);
    C.Def.SetDataQuery(Main);
    TnpqQuery* Q2 = C.Def.Queries(C.Def.AddQuery(QStringLiteral("Q2")));
    TnpqQuery* Q3 = C.Def.Queries(C.Def.AddQuery(QStringLiteral("Q3")));
    EXPECT_EQ(C.Q->DataQuery(), Main);
    // Before making a dataset, the selection takes the one under the same owner that bears its
    // name.
    EXPECT_EQ(Q2->DataQuery(), Existing);

    // Nothing is called Q3 yet, so asking for the dataset creates it. It gets the owner of the
    // main one, the name of the selection, and the tag and SQL of the main one.
    auto* Made = dynamic_cast<TFDQuery*>(Q3->DataQuery());
    ASSERT_NE(Made, nullptr);
    EXPECT_EQ(Made->Owner(), &Owner);
    EXPECT_EQ(S(Made->Name()), "Q3");
    EXPECT_EQ(Made->Tag(), 7);
    EXPECT_EQ(S(Made->SQL()->Text()), "select 1\r\n");
    // A second request returns the same dataset, so the owner ends up with three components: Main,
    // Q2 and Q3.
    EXPECT_EQ(Q3->DataQuery(), Made);
    EXPECT_EQ(Owner.ComponentCount(), 3);

    // The dataset belongs to its owner and may be freed from outside, so a selection must notice
    // when the one it handed out is gone.
    delete Made;
    EXPECT_NE(Q3->DataQuery(), nullptr);  // made again, not a dangling one
}

TEST(QueryChoiceLists, ShortListsAreReportedAndRepaired) {
    TListAnswer Dialogs(-1);
    TClientDefinition C;
    // The apostrophe in the alias checks the quoting in the message below, where it appears
    // doubled.
    C.Q->AddTable(QStringLiteral("CLI"), QStringLiteral("O'Cli"));
    TnpqQueryValue* Short = C.Q->Values(C.Q->AddValue(QStringLiteral("Cli"), QStringLiteral("UF"), QString()));
    // Choice lists may be separated by line breaks as well as by semicolons. The repair further
    // down writes them back with semicolons.
    Short->SetCtrlNames(QStringLiteral("Rio\r\nOutro"));
    Short->SetCtrlValues(QStringLiteral("RJ;XX"));
    // This column keeps the three choices copied from the model, so it is neither reported nor
    // changed.
    TnpqQueryValue* Full = C.Q->Values(C.Q->AddValue(QStringLiteral("Cli"), QStringLiteral("UF"), QString()));
    TnpqQueryValue* Quoted = C.Q->Values(C.Q->AddValue(QStringLiteral("O'Cli"), QStringLiteral("UF"), QString()));
    Quoted->SetCtrlNames(QStringLiteral("Rio"));
    Quoted->SetCtrlValues(QStringLiteral("RJ"));

    C.Q->VerificarQuantidadeItensCombobox(C.Model.get());
    EXPECT_EQ(S(Dialogs.Messages.join(u'|')),
              "Quantidade de itens do combobox difere do DataModel, revisar o relatório.  Tabela: 'Cli' Campo: 'UF'|"
              "Quantidade de itens do combobox difere do DataModel, revisar o relatório.  Tabela: 'O''Cli' Campo: 'UF'");

    C.Q->CorrigirQuantidadeItensCombobox(C.Model.get());
    // The repair keeps the column's own choices in their order, even XX, which the model lacks,
    // and appends the missing ones in model order. From RJ;XX against SP;RJ;MG it adds SP and MG
    // with their names.
    EXPECT_EQ(S(Short->CtrlNames() + u'|' + Short->CtrlValues()), "Rio;Outro;São Paulo;Minas|RJ;XX;SP;MG");
    EXPECT_EQ(S(Quoted->CtrlNames() + u'|' + Quoted->CtrlValues()), "Rio;São Paulo;Minas|RJ;SP;MG");
    EXPECT_EQ(S(Full->CtrlNames()), "São Paulo;Rio;Minas");
    Dialogs.Messages.clear();
    // The first column now has 4 choices against 3 in the model and is not reported, so a longer
    // list is accepted despite the message speaking of a difference.
    C.Q->VerificarQuantidadeItensCombobox(C.Model.get());
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

TEST(QueryChoiceLists, AStoredValueTwiceLeavesTheColumnAsItWas) {
    TClientDefinition C;
    TnpqQueryValue* V = C.Q->Values(C.Q->AddValue(QStringLiteral("Cli"), QStringLiteral("UF"), QString()));
    // Two choices against three in the model make the column a case for repair, but RJ occurs
    // twice among its stored values.
    V->SetCtrlNames(QStringLiteral("Rio;Rio de novo"));
    V->SetCtrlValues(QStringLiteral("RJ;RJ"));
    EXPECT_THROW(C.Q->CorrigirQuantidadeItensCombobox(C.Model.get()), EListError);
    // The error leaves names and values as they were; changing only one of them would break the
    // pairing by index.
    EXPECT_EQ(S(V->CtrlNames() + u'|' + V->CtrlValues()), "Rio;Rio de novo|RJ;RJ");
}

}  // namespace
