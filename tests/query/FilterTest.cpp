// Filters: columns and conditions, parameters compiled from them, copies and ".nfl" files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "platform/classes/Stream.h"
#include "tests/query/QueryFixture.h"

namespace {

// A stand-alone filter over the client model (a model filter).
// UF's choices are one a line, as the editor writes them.
struct TModelFilter {
    // F keeps using this model, so Model is declared first and is destroyed last.
    std::unique_ptr<TnpqModel> Model = MakeClientModel();
    TnpqPowerFilter F;
    TModelFilter() {
        F.SetDataModel(Model.get());
        TnpqField* Uf = Model->Tables(0)->Field(QStringLiteral("UF"));
        // Names and values pair up by line: the first name, São Paulo, belongs to the first value,
        // SP. Both lists need the same number of lines in the same order.
        Uf->SetCtrlNames(QStringLiteral("São Paulo\r\nRio\r\nMinas"));
        Uf->SetCtrlValues(QStringLiteral("SP\r\nRJ\r\nMG"));
    }
};

// A model of one table CLIENTE with the fields CODIGO and NOME.
std::unique_ptr<TnpqModel> CodigoENome() {
    // The caller owns the model and must keep it alive as long as a filter uses it; the tests
    // declare it before the filter.
    auto Model = std::make_unique<TnpqModel>();
    TnpqTable* T = Model->Tables(Model->CreateTable(QStringLiteral("B"), QStringLiteral("CLIENTE"),
                                                    QStringLiteral("CLIENTE")));
    T->CreateField(QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), ftInteger, 4);
    T->CreateField(QStringLiteral("NOME"), QStringLiteral("NOME"), ftString, 4);
    return Model;
}

// For tests that do not need the column's place: the index AddValue reports is dropped. The result
// is nullptr when the column does not exist.
TnpqFilterValue* Add(TnpqPowerFilter& F, Integer Position, const QString& Table, const QString& Field) {
    Integer Index = -1;
    return F.AddValue(Position, Table, Field, Index);
}

}  // namespace

TEST(FilterConditions, TextAlwaysEndsWithABar) {
    TnpqFilterItem Item;
    // The closing bar is added when it is absent: "10" becomes "10|", an empty text becomes "|",
    // and "10|20|" stays as it is.
    for (const auto& [Given, Stored] : {std::pair{"10", "10|"}, {"", "|"}, {"10|20|", "10|20|"}}) {
        Item.SetFilter(QString::fromUtf8(Given));
        EXPECT_EQ(Item.Filter(), QString::fromUtf8(Stored));
    }
    QStringList Pieces;
    // A piece counts when a bar ends it and it is not empty. In "a||b|tail" the empty piece and
    // the unfinished "tail" are left out, so a and b remain.
    TnpqPowerFilter::SplitFilterText(QStringLiteral("a||b|tail"), Pieces);
    EXPECT_EQ(Pieces, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(FilterColumns, HeadersAreMadeUniqueAndRemovedSlotsAreReused) {
    const auto Model = CodigoENome();
    TnpqPowerFilter F;
    F.SetDataModel(Model.get());
    Integer I0 = -1;
    Integer I1 = -1;
    TnpqFilterValue* A = F.AddValue(0, QStringLiteral("CLIENTE"), QStringLiteral("CODIGO"), I0);
    TnpqFilterValue* B = F.AddValue(1, QStringLiteral("CLIENTE"), QStringLiteral("CODIGO"), I1);
    ASSERT_NE(A, nullptr);
    ASSERT_NE(B, nullptr);
    // The header is made from the table and field aliases, with a capital first letter and the
    // rest in small letters. The second column on the same field gets "_1".
    EXPECT_EQ(A->Header(), QStringLiteral("Cliente.codigo"));
    EXPECT_EQ(B->Header(), QStringLiteral("Cliente.codigo_1"));
    EXPECT_EQ(I1, 1);
    // This condition belongs to the slot that is reused below, to show that it does not come back
    // to life with the new column.
    A->AddFilter(1, npqFilterEqual, QStringLiteral("1"), false, true);

    // The columns are marked as removed and their objects stay, which is why A can be compared
    // with the reused column afterwards.
    F.DeleteValues();
    EXPECT_FALSE(F.HasFilter());
    Integer Reused = -1;
    // Position 5 sorts the reused slot after the other: the index answered is where it is now.
    TnpqFilterValue* C = F.AddValue(5, QStringLiteral("CLIENTE"), QStringLiteral("NOME"), Reused);
    EXPECT_EQ(C, A);
    // Still two slots: the new column took the first removed one and added none.
    EXPECT_EQ(F.ValueCount(), 2);
    EXPECT_EQ(F.Values(Reused), C);
    EXPECT_EQ(Reused, 1);
    // The old condition is still stored in the slot but stays removed, so the new column starts
    // without live conditions.
    EXPECT_TRUE(C->Filters(0)->IsDeleted);
    EXPECT_EQ(C->Header(), QStringLiteral("Cliente.nome"));

    // A column that does not exist: nullptr, nothing changes.
    Integer Missing = 7;
    EXPECT_EQ(F.AddValue(0, QStringLiteral("CLIENTE"), QStringLiteral("XX"), Missing), nullptr);
    // Missing started at 7, so -1 shows that a failed addition overwrites the index and does not
    // leave the caller with an old one.
    EXPECT_EQ(Missing, -1);
    EXPECT_EQ(F.ValueCount(), 2);

    // ListValues lists by position below ValueCount: position 5 is not listed.
    TStringList List;
    F.ListValues(&List);
    // The count is 2, so positions 0 and 1 are looked at. The live column is at 5, and the one at
    // position 1 is removed.
    EXPECT_EQ(List.Count(), 0);
}

// Lookups by alias follow every change of the columns: their places after each addition (the
// order a stable sort by position gives), a new header, a new position, a removal.
TEST(FilterColumns, LookupsFollowPlacesNamesPositionsAndRemovals) {
    const auto Model = CodigoENome();
    TnpqPowerFilter F;
    F.SetDataModel(Model.get());
    // Failed lookups must answer nullptr here; with errors on they would throw.
    F.ShowError = false;
    const QString Cli = QStringLiteral("CLIENTE");
    // The headers in their present order, joined with commas, so that one comparison checks every
    // place.
    const auto Order = [&F] {
        QStringList Headers;
        for (Integer I = 0; I < F.ValueCount(); ++I) {
            Headers << F.Values(I)->Header();
        }
        return Headers.join(u',').toStdString();
    };
    // Positions 3, 1, 2, 1: each lands after the columns of its position or a lower one.
    for (const Integer Position : {3, 1, 2, 1}) {
        Integer Index = -1;
        TnpqFilterValue* V = F.AddValue(Position, Cli, QStringLiteral("CODIGO"), Index);
        ASSERT_NE(V, nullptr);
        EXPECT_EQ(F.Values(Index), V);
        // Cuts "Cliente." from the header, the alias and its dot, to get the name the column is
        // found by.
        EXPECT_EQ(F.ValuesByAlias(Cli, V->Header().mid(Cli.size() + 1)), V) << V->Header().toStdString();
    }
    // The columns came as codigo at position 3, codigo_1 at 1, codigo_2 at 2 and codigo_3 at 1.
    // Sorted by position, the two at position 1 keep the order in which they were added.
    EXPECT_EQ(Order(), "Cliente.codigo_1,Cliente.codigo_3,Cliente.codigo_2,Cliente.codigo");
    TnpqFilterValue* First = F.Values(0);
    // The one-argument form takes the whole header and ignores case.
    EXPECT_EQ(F.GetValueAliasIndex(QStringLiteral("cliente.CODIGO_2")), 2);

    First->SetHeader(QStringLiteral("Cliente.Novo"));
    // A new header replaces the old one in lookups at once, without a new addition.
    EXPECT_EQ(F.ValuesByAlias(Cli, QStringLiteral("codigo_1")), nullptr);
    EXPECT_EQ(F.ValuesByAlias(Cli, QStringLiteral("novo")), First);

    // A new position counts at the next addition, which sorts again.
    First->SetPosition(9);
    Integer Index = -1;
    TnpqFilterValue* Last = F.AddValue(9, Cli, QStringLiteral("NOME"), Index);
    // First moved to position 9 and stands before the new column, which has the same position but
    // was added later.
    EXPECT_EQ(Order(), "Cliente.codigo_3,Cliente.codigo_2,Cliente.codigo,Cliente.Novo,Cliente.nome");
    EXPECT_EQ(Index, 4);
    EXPECT_EQ(F.GetValueAliasIndex(Cli, QStringLiteral("NOVO")), 3);

    // A column removed from outside is not found, and its header is free again.
    Last->IsDeleted = true;
    EXPECT_EQ(F.ValuesByAlias(Cli, QStringLiteral("nome")), nullptr);
    // IsDeleted was set directly on the column, so the filter is told about it here. The next
    // addition then takes over the freed slot and the header, without a "_1".
    F.ValuesChanged();
    TnpqFilterValue* Again = F.AddValue(0, Cli, QStringLiteral("NOME"), Index);
    EXPECT_EQ(Again, Last);
    EXPECT_EQ(Again->Header(), QStringLiteral("Cliente.nome"));
    EXPECT_EQ(F.Values(Index), Again);
    // Position 0 sorts the reused column ahead of the others, although its slot was the last one
    // before.
    EXPECT_EQ(Index, 0);
}

TEST(FilterColumns, LookupErrorsFollowShowError) {
    TModelFilter M;
    TnpqFilterValue* V = Add(M.F, 0, QStringLiteral("CLI"), QStringLiteral("UF"));
    ASSERT_NE(V, nullptr);
    // An alias of blanks alone is refused.
    EXPECT_THROW(V->SetVFieldAlias(QStringLiteral("  ")), EnpqError);
    struct Case {
        // The call is stored and not made while the table is filled, so its exception comes up
        // inside the try below.
        std::function<void()> Call;
        const char* Message;
    };
    const Case Cases[] = {
        {[&] { M.F.Values(9); }, "Erro: Índice de Coluna [9] não existe"},
        {[&] { M.F.Values(-1); }, "Erro: Índice de Coluna [-1] não existe"},
        {[&] { V->Filters(9); }, "Erro: Índice de filtro [9] não existe"},
        {[&] { V->Filters(-1); }, "Erro: Índice de filtro [-1] não existe"},
        {[&] { M.F.Value(QStringLiteral("CLI"), QStringLiteral("X")); }, "Erro: Apelido de Coluna [CLI.X] não existe"},
    };
    for (const Case& C : Cases) {
        try {
            C.Call();
            ADD_FAILURE() << C.Message;
        } catch (const EnpqError& E) {
            EXPECT_EQ(E.Message(), QString::fromUtf8(C.Message));
        }
    }
    // The same kinds of lookup now answer nullptr. The filter's setting also governs the
    // conditions of its columns, as V->Filters(3) shows.
    M.F.ShowError = false;
    EXPECT_EQ(M.F.Values(-1), nullptr);
    EXPECT_EQ(V->Filters(3), nullptr);
    EXPECT_EQ(M.F.Value(QStringLiteral("CLI"), QStringLiteral("X")), nullptr);
    EXPECT_EQ(M.F.ValuesByAlias(QStringLiteral("cli"), QStringLiteral("uf")), V);
}

TEST(FilterParams, CompiledFromConditionPieces) {
    TModelFilter M;
    TnpqFilterValue* Uf = Add(M.F, 0, QStringLiteral("CLI"), QStringLiteral("UF"));
    TnpqFilterValue* Cod = Add(M.F, 1, QStringLiteral("CLI"), QStringLiteral("Codigo"));
    // The text after "=" is the default: DATAINI starts as 01/01/2023. VAZIO has none and starts
    // as one blank, the value that means "not filled in".
    Uf->AddFilter(1, npqFilterEqual, QStringLiteral("[DATAINI]=01/01/2023|[VAZIO]|"), false, true);
    // Braces name fields to consult for the parameter. The first piece gives CLI.Nome and the
    // parameter CODCLI; the second has no parameter of its own and adds UF to the same one, giving
    // "CLI.Nome;UF".
    Cod->AddFilter(1, npqFilterEqual, QStringLiteral("{CLI.Nome}[CODCLI]|{CLI.UF}|"), false, true);
    // Inclusion takes a list of values, so its parameter allows several to be selected; the one
    // for Like does not.
    Uf->AddFilter(2, npqFilterInclusion, QStringLiteral("[LISTA]|"), false, true);
    Uf->AddFilter(3, npqFilterLike, QStringLiteral("[PARTE]|"), false, true);
    ASSERT_TRUE(M.F.CompileParams());
    TnpqPowerParam* P = M.F.Params();
    EXPECT_EQ(P->Values(QStringLiteral("DATAINI")), QStringLiteral("01/01/2023"));
    EXPECT_EQ(P->Values(QStringLiteral("VAZIO")), QStringLiteral(" "));
    TnpqParamItem* CodCli = P->Param(QStringLiteral("CODCLI"));
    EXPECT_EQ(CodCli->ConsultFields(), QStringLiteral("CLI.Nome;UF"));
    EXPECT_EQ(CodCli->Caption(), QStringLiteral("Razão"));
    EXPECT_EQ(CodCli->Mask(), QStringLiteral("!"));
    EXPECT_TRUE(P->Param(QStringLiteral("LISTA"))->ConsultMultSelect());
    EXPECT_FALSE(P->Param(QStringLiteral("PARTE"))->ConsultMultSelect());
    // A column's own choices, but not for a free-text operator.
    EXPECT_EQ(P->Param(QStringLiteral("VAZIO"))->CtrlNameValues(), QStringLiteral("São Paulo=SP;Rio=RJ;Minas=MG"));
    EXPECT_TRUE(P->Param(QStringLiteral("PARTE"))->CtrlNameValues().isEmpty());

    // Compiling again resets a value to its default; a parameter no longer named stays removed.
    P->SetValues(QStringLiteral("DATAINI"), QStringLiteral("05/05/2025"));
    // The new text no longer mentions VAZIO, and no other condition does, so the next compilation
    // removes that parameter.
    Uf->Filters(0)->SetFilter(QStringLiteral("[DATAINI]=01/01/2023|"));
    M.F.CompileParams();
    EXPECT_EQ(P->Values(QStringLiteral("DATAINI")), QStringLiteral("01/01/2023"));
    EXPECT_FALSE(P->ParamExists(QStringLiteral("VAZIO")));
}

TEST(FilterParams, QueryFilterReadsTheSelectionsColumnsAndTheDefinitionsDisplayParams) {
    TClientDefinition C;
    TnpqQueryValue* Column = C.Q->Values(C.Q->AddValue(QStringLiteral("Cli"), QStringLiteral("UF"), QString()));
    // The choices are set on the selection's column and not on the model's field, so finding them
    // in the parameter shows where a query filter reads them.
    Column->SetCtrlNames(QStringLiteral("São Paulo\r\nRio\r\nMinas"));
    Column->SetCtrlValues(QStringLiteral("SP\r\nRJ\r\nMG"));
    TnpqPowerFilter* F = C.Q->Filter();
    EXPECT_EQ(F->DataType(), xfdtQuery);
    EXPECT_EQ(F->DataModel(), C.Model.get());
    Integer Index = -1;
    // No table is given: the column is found by its alias in the selection, and the table alias
    // and the expression are taken from it.
    TnpqFilterValue* V = F->AddValue(0, QString(), QStringLiteral("UF"), Index);
    ASSERT_NE(V, nullptr);
    EXPECT_EQ(V->TableAlias(), QStringLiteral("Cli"));
    EXPECT_EQ(V->Expression(), QStringLiteral("UF"));
    V->AddFilter(1, npqFilterEqual, QStringLiteral("[UF]|"), false, true);
    F->CompileParams();
    EXPECT_EQ(F->Params()->Param(QStringLiteral("UF"))->CtrlNameValues(),
              QStringLiteral("São Paulo=SP;Rio=RJ;Minas=MG"));

    C.Def.SetDisplayParams(false);
    // A query filter has no display setting of its own. Reading and writing go to the definition,
    // which also stores it, so the filter reports it as not stored.
    EXPECT_FALSE(F->DisplayParams());
    F->SetDisplayParams(true);
    EXPECT_TRUE(C.Def.DisplayParams());
    EXPECT_FALSE(F->IsDisplayParamsStored());
}

TEST(FilterFiles, SavedAndLoadedAgain) {
    TModelFilter M;
    // Position 2, the not-equal operator, the quote in the text and the last false, which is
    // InWhere, are each read back below.
    Add(M.F, 0, QStringLiteral("CLI"), QStringLiteral("UF"))
        ->AddFilter(2, npqFilterNotEqual, QStringLiteral("SP|D'Avila|"), false, false);
    Integer Index = -1;
    // A column with its own expression has no model field to take a type from, so both expression
    // and type travel in the file.
    M.F.AddValue(1, QStringLiteral("CLI"), QStringLiteral("Dobro"), Index, QStringLiteral("CLI.Codigo * 2"), ftInteger)
        ->AddFilter(1, npqFilterGT, QStringLiteral("[MIN]=3|"), false, true);
    M.F.CompileParams();
    const QString Base = QDir::temp().filePath(QStringLiteral("filtro"));
    // A name without an extension gets ".nfl"; a name that has one, such as "a.b", is kept.
    ASSERT_TRUE(M.F.SaveToFile(Base));
    ASSERT_TRUE(QFile::exists(Base + QStringLiteral(".nfl")));
    ASSERT_TRUE(M.F.SaveToFile(QDir::temp().filePath(QStringLiteral("a.b"))));
    EXPECT_TRUE(QFile::exists(QDir::temp().filePath(QStringLiteral("a.b"))));

    // A second filter over its own model, so what is found in it came from the file.
    TModelFilter Read;
    ASSERT_TRUE(Read.F.LoadFromFile(Base + QStringLiteral(".nfl")));
    ASSERT_EQ(Read.F.ValueCount(), 2);
    TnpqFilterValue* Uf = Read.F.Values(0);
    EXPECT_EQ(Uf->Header(), QStringLiteral("Cli.uf"));
    ASSERT_EQ(Uf->FilterCount(), 1);
    EXPECT_EQ(Uf->Filters(0)->Filter(), QStringLiteral("SP|D'Avila|"));
    EXPECT_EQ(Uf->Filters(0)->Operator(), npqFilterNotEqual);
    EXPECT_EQ(Uf->Filters(0)->Position(), 2);
    EXPECT_FALSE(Uf->Filters(0)->InWhere());
    TnpqFilterValue* Dobro = Read.F.Values(1);
    EXPECT_EQ(Dobro->Expression(), QStringLiteral("CLI.Codigo * 2"));
    EXPECT_EQ(Dobro->DataType(), ftInteger);
    // The parameters are saved too: no CompileParams is called on this filter, and MIN still has
    // its default.
    EXPECT_EQ(Read.F.Params()->Values(QStringLiteral("MIN")), QStringLiteral("3"));
}

TEST(FilterFiles, BadFilesShowTheirErrorAndLeaveTheFilter) {
    TModelFilter M;
    Add(M.F, 0, QStringLiteral("CLI"), QStringLiteral("UF"))->AddFilter(1, npqFilterEqual, QStringLiteral("SP"), false, true);
    // Collects the texts of the error dialogs, so it has to exist before the failing loads. These
    // errors arrive as a dialog and a False result, not as exceptions.
    TDialogRecorder Dialogs;
    EXPECT_FALSE(M.F.LoadFromFile(QStringLiteral("/x/f.nfl")));
    // Well-formed text, but of another class: a model where a filter is expected.
    EXPECT_FALSE(M.F.LoadFromString(QStringLiteral("object M: TnpqModel\nend\n")));
    ASSERT_EQ(Dialogs.Texts.size(), 2);
    EXPECT_EQ(Dialogs.Texts[0], QStringLiteral("Erro: O arquivo /x/f.nfl não existe"));
    // The column and its condition are as before, so a failed load does not clear the filter
    // first.
    EXPECT_EQ(M.F.ValueCount(), 1);
    EXPECT_EQ(M.F.Values(0)->Filters(0)->Filter(), QStringLiteral("SP|"));
}

TEST(FilterSource, OwnModelAndSchemaKinds) {
    TnpqPowerFilter F;
    // The class is given first, since choosing a source type makes the filter create a model of
    // its own from it.
    F.SetDataModelClass(TnpqModel::StaticClass());
    F.SetSourceType(xfstEntity);
    ASSERT_NE(F.DataModel(), nullptr);
    // The entity source makes the model read-only, and changing to the query source below lifts
    // that again.
    EXPECT_TRUE(F.DataModel()->ReadOnly);
    F.SetSourceType(xfstPowerQuery);
    EXPECT_FALSE(F.DataModel()->ReadOnly);

    TnpqModel Other;
    try {
        // The schema's class is checked before anything changes: after the exception Schema is
        // still null and the source type is as it was.
        F.SetSchema(&Other);
        ADD_FAILURE();
    } catch (const EnpqError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Estranho de Schema: TnpqModel"));
    }
    EXPECT_EQ(F.Schema(), nullptr);
    EXPECT_EQ(F.SourceType(), xfstPowerQuery);
}

TEST(FilterParams, BuildStopsWhenTheScreenIsCancelled) {
    TModelFilter M;
    Add(M.F, 0, QStringLiteral("CLI"), QStringLiteral("UF"))->AddFilter(1, npqFilterEqual, QStringLiteral("[UF]=SP|"), false, true);
    M.F.SetDisplayParams(true);
    // A line already present, to show that a cancelled build leaves DataFilter alone.
    M.F.DataFilter()->Add(QStringLiteral("antes"));
    QStringList Seen;
    // ParamScreen is static, so it outlives this test. The lambda refers to the local Seen and has
    // to be replaced before that goes away.
    const auto Previous = TnpqPowerFilter::ParamScreen;
    TnpqPowerFilter::ParamScreen = [&](TnpqPowerParam* Params) {
        // UF already holds its default SP here although the test did not compile the parameters,
        // so Build compiles them before it shows the screen.
        Seen.append(Params->Values(QStringLiteral("UF")));
        // False stands for a cancelled screen; Build then stops and returns False itself.
        return false;
    };
    EXPECT_FALSE(M.F.Build());
    TnpqPowerFilter::ParamScreen = Previous;
    EXPECT_EQ(Seen, QStringList{QStringLiteral("SP")});
    ASSERT_EQ(M.F.DataFilter()->Count(), 1);
    EXPECT_EQ(M.F.DataFilter()->Strings(0), QStringLiteral("antes"));
    // Without a screen to show, Build says so instead of building unasked.
    EXPECT_THROW(M.F.Build(), EnpqError);
}

TEST(FilterFiles, TravelWithTheirSelectionInDefinitionsAndCopies) {
    TClientDefinition C;
    C.Q->AddValue(QStringLiteral("Cli"), QStringLiteral("UF"), QString());
    Integer Index = -1;
    // The column is kept under the alias "Uf" as given here, although the selection's column is
    // UF; the check after reading expects the same spelling.
    C.Q->Filter()->AddValue(0, QString(), QStringLiteral("Uf"), Index)
        ->AddFilter(3, npqFilterLike, QStringLiteral("[PARTE]=S|"), false, true);
    C.Q->Filter()->CompileParams();

    const QByteArray Text = ComponentText(C.Def);
    auto Read = ReadComponentAs<TnpqPowerQuery>(Text);
    ASSERT_NE(Read, nullptr);
    TnpqPowerFilter* F = Read->Queries(0)->Filter();
    // A filter that was read has to be tied to the selection that was read with it, since it takes
    // its columns from there.
    EXPECT_EQ(F->Parent(), Read->Queries(0));
    ASSERT_EQ(F->ValueCount(), 1);
    EXPECT_EQ(F->Values(0)->VFieldAlias(), QStringLiteral("Uf"));
    EXPECT_EQ(F->Values(0)->Filters(0)->Position(), 3);
    EXPECT_EQ(F->Params()->Values(QStringLiteral("PARTE")), QStringLiteral("S"));

    // Without npqpstFilter the definition leaves filters out.
    C.Def.PostType.Exclude(npqpstFilter);
    EXPECT_FALSE(ComponentText(C.Def).contains("TnpqPowerFilter"));

    TClientDefinition Copy;
    // The copy gets a column of its own before Assign brings the filter, whose column refers to
    // the alias Uf.
    Copy.Q->AddValue(QStringLiteral("Cli"), QStringLiteral("UF"), QString());
    // PostType of the source no longer includes filters, yet the condition arrives: that option
    // limits what is written out, not what Assign copies.
    Copy.Q->Assign(C.Q);
    ASSERT_EQ(Copy.Q->Filter()->ValueCount(), 1);
    EXPECT_EQ(Copy.Q->Filter()->Values(0)->Filters(0)->Filter(), QStringLiteral("[PARTE]=S|"));
}

TEST(FilterColumns, ValidateValuesMarksColumnsTheModelLacks) {
    TModelFilter M;
    Add(M.F, 0, QStringLiteral("CLI"), QStringLiteral("UF"));
    Add(M.F, 1, QStringLiteral("CLI"), QStringLiteral("Nome"));
    Integer Index = -1;
    // This column stands on an expression and has no model field, so validation has nothing to
    // miss and keeps it.
    M.F.AddValue(2, QStringLiteral("CLI"), QStringLiteral("Livre"), Index, QStringLiteral("1 + 1"));
    // The field is removed after the filter column was added, so the column now points at a field
    // the model no longer offers.
    M.Model->Tables(0)->Field(QStringLiteral("Nome"))->IsDeleted = true;
    // True is returned although a column was marked as removed; the result does not tell whether
    // anything was found.
    EXPECT_TRUE(M.F.ValidateValues(true));
    EXPECT_FALSE(M.F.Values(0)->IsDeleted);
    EXPECT_TRUE(M.F.Values(1)->IsDeleted);
    EXPECT_FALSE(M.F.Values(2)->IsDeleted);
    // Looking up a field that is gone must not leave the model's error setting switched off.
    EXPECT_TRUE(M.Model->ShowError);
}
