// The data model: dialect settings per database kind, its tables (derived and given aliases),
// field renaming carried into joins, and its copy.
#include <gtest/gtest.h>

#include <vector>

#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/query/SchemaFixture.h"

namespace {

// Pins the global format settings for each test, because the model builds some date masks from
// them. With the Brazilian settings npqMSSQL gets dd/mm/yyyy, so the expected masks in Rows would
// depend on the machine's locale without it.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override { rtl::FormatSettings() = rtl::BrazilianFormatSettings(); }
    // The settings are global and one test below edits them in place, so they must be put back
    // before the next test runs.
    void TearDown() override { rtl::ResetFormatSettings(); }
};

// One expected dialect per database kind. The rows are filled by position, so swapping two
// neighbouring columns of the same type, such as AliasAs and AliasByTable, still compiles and
// merely expects the wrong thing.
struct TDialectRow {
    TnpqDatabase Kind;
    bool AliasAs, AliasByTable;
    TnpqQuoteType BooleanQuote, NameQuote, StringQuote;
    const char* DateFormat;
    // Not always a single quote character: it is empty for npqXData and npqDBX, whose masks carry
    // their own quotes, and a whole TO_DATE expression for npqOracle.
    const char* DateQuote;
    bool GroupBySelect;
    TnpqJoinMethod JoinMethod;
    bool OrderByAlias;
};

// One-letter names keep each row of the table below on one line.
constexpr TnpqQuoteType N = npqQuoteNone, A = npqQuoteSingle, D = npqQuoteDouble, B = npqQuoteBracket;
// The slashes stand in double quotes inside the mask, which makes them literal text. A bare slash
// in a Delphi-style mask stands for the locale's date separator.
const char* const M = "mm\"/\"dd\"/\"yyyy";
// The mask expected under the Brazilian settings of SetUp. Another short date format gives another
// mask, as the locale test below shows for npqMSSQL.
const char* const L = "dd/mm/yyyy";

// The last two masks embed their delimiters as quoted literals: by Delphi's mask rules 2 January
// 2024 comes out as {d '2024-01-02'} for npqXData and as '2024-01-02' for npqDBX, which is why
// their DateQuote is empty.
const std::vector<TDialectRow> Rows = {
    {npqUnknown, true, true, D, D, D, M, "\"", false, npqJoinFrom, true},
    {npqAccess, true, false, N, B, D, L, "#", true, npqJoinFrom, false},
    {npqAdvantage, false, false, N, D, A, "yyyy-mm-dd", "'", false, npqJoinWhere, false},
    {npqAnywhere, false, false, N, D, D, L, "\"", false, npqJoinFrom, false},
    {npqBtrieve, false, false, N, D, D, L, "\"", true, npqJoinWhere, false},
    {npqDB2, false, false, N, D, D, L, "'", false, npqJoinFrom, true},
    {npqDbase, true, true, D, D, D, M, "\"", false, npqJoinFrom, true},
    {npqDBISAM, false, false, D, D, D, M, "\"", true, npqJoinFrom, true},
    {npqInformix, false, false, N, D, D, L, "\"", false, npqJoinMixed, false},
    {npqInterBase, false, false, N, D, D, L, "\"", false, npqJoinFrom, false},
    {npqMSSQL, true, false, N, B, A, L, "'", true, npqJoinFrom, false},
    {npqParadox, true, true, D, D, D, M, "\"", false, npqJoinFrom, true},
    {npqOracle, false, false, N, D, D, "dd-mmm-yyyy", "TO_DATE(';', 'dd-mon-yyyy')", false, npqJoinWhere, false},
    {npqSybase, true, false, N, N, D, L, "\"", true, npqJoinFrom, false},
    {npqXData, false, false, N, D, A, "\"{d '\"YYYY-MM-DD\"'}\"", "", true, npqJoinFrom, false},
    {npqDBX, false, false, N, D, A, "\"'\"YYYY-MM-DD\"'\"", "", true, npqJoinFrom, false},
};

TEST_F(ModelTest, EachDatabaseKindSetsItsDialect) {
    // Catches a row lost or added by accident. A new database kind needs its row above and this
    // number raised.
    ASSERT_EQ(Rows.size(), 16u);
    TnpqModel Model;
    for (const TDialectRow& R : Rows) {
        // From another kind, so that every setting is really set.
        Model.SetDatabaseType(R.Kind == npqDBX ? npqUnknown : npqDBX);
        // Switched off by hand so that the check at the end of the loop proves that changing the
        // kind switches it on again.
        Model.VerifyNames = false;
        Model.SetDatabaseType(R.Kind);
        // Adds the kind's name to the message of a failed check, since all rows share the same
        // lines.
        SCOPED_TRACE(S(EnumInfoOf(R.Kind).Names()[R.Kind]));
        EXPECT_EQ(Model.DatabaseType(), R.Kind);
        EXPECT_EQ(Model.AliasAs, R.AliasAs);
        EXPECT_EQ(Model.AliasByTable, R.AliasByTable);
        EXPECT_EQ(Model.BooleanQuote, R.BooleanQuote);
        EXPECT_EQ(Model.NameQuote, R.NameQuote);
        EXPECT_EQ(Model.StringQuote, R.StringQuote);
        EXPECT_EQ(S(Model.DateFormat), R.DateFormat);
        EXPECT_EQ(S(Model.DateQuote), R.DateQuote);
        EXPECT_EQ(Model.GroupBySelect, R.GroupBySelect);
        EXPECT_EQ(Model.JoinMethod, R.JoinMethod);
        EXPECT_EQ(Model.OrderByAlias, R.OrderByAlias);
        EXPECT_TRUE(Model.VerifyNames);
    }
}

// The constructor's values must equal the npqUnknown row. The second half shows that the local
// mask is computed from the format settings at the moment the kind is set, not once at start-up.
TEST_F(ModelTest, ANewModelHasTheUnknownRowAndTheLocaleDecidesTheLocalMask) {
    TnpqModel Model;
    EXPECT_EQ(Model.DatabaseType(), npqUnknown);
    EXPECT_TRUE(Model.AutoJoin);
    EXPECT_TRUE(Model.AliasAs);
    EXPECT_EQ(S(Model.DateFormat), M);
    EXPECT_EQ(S(Model.DateQuote), "\"");
    EXPECT_TRUE(Model.StoredConfig);
    EXPECT_FALSE(Model.ReadOnly);

    rtl::FormatSettings().ShortDateFormat = QStringLiteral("m/d/yyyy");
    Model.SetDatabaseType(npqMSSQL);
    // Single-letter day and month are widened: m/d/yyyy becomes mm/dd/yyyy, with the order of the
    // parts kept.
    EXPECT_EQ(S(Model.DateFormat), "mm/dd/yyyy");
    rtl::FormatSettings().ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    rtl::FormatSettings().DateSeparator = u'-';
    // The kind is already npqMSSQL, yet the mask must follow the new settings, so setting the same
    // kind again may not be skipped as no change.
    Model.SetDatabaseType(npqMSSQL);
    EXPECT_EQ(S(Model.DateFormat), "yyyy-mm-dd");
}

// While a component is read from a stream, DatabaseType is stored without applying its dialect.
// Otherwise the kind would overwrite settings that the stream itself is meant to supply.
TEST_F(ModelTest, AStreamThatOnlySetsTheKindKeepsTheConstructorDialect) {
    const QByteArray Text = "object M: TnpqModel\r\n  DatabaseType = npqOracle\r\nend\r\n";
    TBytesStream In(Text);
    // The caller owns the component that was read. The static_cast is unchecked and relies on the
    // class name in the text above.
    std::unique_ptr<TnpqModel> Model(static_cast<TnpqModel*>(rtl::ReadComponentText(In)));
    EXPECT_EQ(Model->DatabaseType(), npqOracle);
    // The npqOracle row has false here and npqJoinWhere as join method, so these two and the date
    // mask tell the dialects apart. NameQuote is double in both.
    EXPECT_TRUE(Model->AliasAs);
    EXPECT_EQ(Model->NameQuote, npqQuoteDouble);
    EXPECT_EQ(S(Model->DateFormat), M);
    EXPECT_EQ(Model->JoinMethod, npqJoinFrom);
}

TEST_F(ModelTest, CreateTableDerivesUniqueAliasesAndRefusesLiveOnes) {
    TnpqModel Model;
    // Takes the alias Pedido first, so the derived alias for PEDIDO below has to move on to a
    // suffix.
    Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("X"), QStringLiteral("Pedido"));
    // The order matters, as each case adds a table to the same model. An owner prefix and a file
    // extension are dropped, names in a single case get a capital initial, and mixed case is kept.
    // For dbo.PEDIDO both Pedido and Pedido_1 are taken by then, which leaves Pedido_2.
    const struct {
        const char* Name;
        const char* Alias;
    } Cases[] = {{"PEDIDO", "Pedido_1"},         {"CLIENTES.DBF", "Clientes"}, {"clientes.dbf", "Clientes_1"},
                 {"CLIENTES.DBF", "Clientes_2"}, {"dbo.PEDIDO", "Pedido_2"},  {"dbo.ItemPedido", "ItemPedido"}};
    for (const auto& C : Cases) {
        const Integer I = Model.CreateTable(QStringLiteral("BASE"), QString::fromLatin1(C.Name), QString());
        ASSERT_GE(I, 0);
        EXPECT_EQ(S(Model.Tables(I)->TableAlias()), C.Alias) << C.Name;
        EXPECT_EQ(S(Model.Tables(I)->TableName()), C.Name);
        EXPECT_NE(dynamic_cast<TnpqDataModelTable*>(Model.Tables(I)), nullptr);
        EXPECT_EQ(Model.Tables(I)->Parent(), &Model);
    }
    // The lookup by name ignores case but includes the owner prefix. Index 6 is the last case,
    // since the table created before the loop holds index 0.
    EXPECT_EQ(Model.TableByName(QStringLiteral("dbo.itempedido")), Model.Tables(6));

    // Seven at this point: the first table and the six cases.
    const Integer Count = Model.TableCount();
    Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("CLIENTE"), QStringLiteral("Cli"));
    // A given alias that is in use raises whatever ShowError says, and the comparison ignores
    // case: cli clashes with Cli. This differs from the failures further down, which ShowError can
    // turn into -1.
    for (const bool Show : {true, false}) {
        Model.ShowError = Show;
        EXPECT_EQ(ErrorOf([&] { Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("C2"), QStringLiteral("cli")); }),
                  "Erro: Apelido de tabela [cli] já existe");
        EXPECT_EQ(Model.ShowError, Show);
    }
    Model.ShowError = true;
    // A removed table's alias is free again.
    Model.RemoveTable(QStringLiteral("Cli"));
    EXPECT_GE(Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("C3"), QStringLiteral("Cli")), 0);
    // Cli and C3 make two more, 9 in all. The removed Cli still counts, so removing a table does
    // not shift the indexes of the others.
    EXPECT_EQ(Model.TableCount(), Count + 2);

    // Failures while the table is filled: raised with ShowError, else -1 and nothing added.
    EXPECT_EQ(ErrorOf([&] { Model.CreateTable(QStringLiteral("BASE"), QString(), QStringLiteral("Vazio")); }),
              "Erro: Nome de tabela não pode ser em branco.");
    Model.ShowError = false;
    EXPECT_EQ(Model.CreateTable(QStringLiteral("BASE"), QString(), QStringLiteral("Vazio")), -1);
    // An empty database name is refused in the same way as an empty table name.
    EXPECT_EQ(Model.CreateTable(QString(), QStringLiteral("T"), QStringLiteral("SemBase")), -1);
    EXPECT_EQ(Model.TableCount(), Count + 2);
    // The failed attempt left no half-made table behind that would hold the alias.
    EXPECT_EQ(Model.GetTableAliasIndex(QStringLiteral("Vazio")), -1);
}

// Cli(Codigo, Nome, Filial) with joins Cli->Ped, Nf->Cli and Cli->Cli (a self-join).
void BuildRenaming(TnpqModel& Model) {
    // The order fixes the indexes that the test relies on: Cli 0, Ped 1, Nf 2.
    for (const char* Alias : {"Cli", "Ped", "Nf"}) {
        Model.CreateTable(QStringLiteral("BASE"), QString::fromLatin1(Alias).toUpper(), QString::fromLatin1(Alias));
    }
    TnpqTable* Cli = Model.Tables(0);
    Cli->CreateField(QStringLiteral("CODIGO"), QStringLiteral("Codigo"), ftInteger, 0);
    Cli->CreateField(QStringLiteral("NOME"), QStringLiteral("Nome"), ftString, 40);
    TnpqJoin* J1 = Model.Joins(Model.AddJoin(QStringLiteral("Cli"), npqJoinInner, QStringLiteral("Ped"), 0, QString()));
    J1->AddField(QStringLiteral("Nome"), npqJoinEqual, QStringLiteral("Nome"));
    // The same left field as the pair before, differing only in case. It would match a rename too,
    // which shows that the search stops at the first pair.
    J1->AddField(QStringLiteral("nome"), npqJoinEqual, QStringLiteral("Outro"));
    // Here Cli is the right-hand table and is written in lower case, so the rename has to find it
    // on that side and without regard to case.
    TnpqJoin* J2 = Model.Joins(Model.AddJoin(QStringLiteral("Nf"), npqJoinInner, QStringLiteral("cli"), 0, QString()));
    J2->AddField(QStringLiteral("Nome"), npqJoinEqual, QStringLiteral("Nome"));
    TnpqJoin* J3 = Model.Joins(Model.AddJoin(QStringLiteral("Cli"), npqJoinInner, QStringLiteral("Cli"), 0, QString()));
    // Nome stands only on the right of this self-join, where a rename does not look once the left
    // side is taken to be Cli.
    J3->AddField(QStringLiteral("Codigo"), npqJoinEqual, QStringLiteral("Nome"));
}

TEST_F(ModelTest, RenameFieldChecksDuplicatesAndMovesTheFirstMatchingPairOfEachJoin) {
    TnpqModel Model;
    BuildRenaming(Model);
    TnpqTable* Cli = Model.Tables(0);

    // Only the case changes: no check, the joins follow.
    EXPECT_TRUE(Model.RenameField(0, 1, QStringLiteral("NOME")));
    EXPECT_EQ(S(Cli->Fields(1)->FieldAlias()), "NOME");

    // Codigo is the alias of field 0, so the differently cased codigo is a duplicate. The old
    // alias must survive the refusal, and the table's ShowError must still be on.
    EXPECT_EQ(ErrorOf([&] { Model.RenameField(0, 1, QStringLiteral("codigo")); }),
              "Erro: Apelido de Campo [codigo] já existe");
    EXPECT_EQ(S(Cli->Fields(1)->FieldAlias()), "NOME");
    EXPECT_TRUE(Cli->ShowError);

    // The joins hold NOME from the first rename by now, so this one succeeds only if that rename
    // reached them.
    EXPECT_TRUE(Model.RenameField(0, 1, QStringLiteral("Razao")));
    const TnpqJoin* J1 = Model.Joins(0);
    EXPECT_EQ(S(J1->Fields(0)->LeftFieldAlias()), "Razao");
    EXPECT_EQ(S(J1->Fields(0)->RightFieldAlias()), "Nome");   // Ped's side is not Cli's field
    EXPECT_EQ(S(J1->Fields(1)->LeftFieldAlias()), "nome");    // one pair per join
    const TnpqJoin* J2 = Model.Joins(1);
    EXPECT_EQ(S(J2->Fields(0)->LeftFieldAlias()), "Nome");
    EXPECT_EQ(S(J2->Fields(0)->RightFieldAlias()), "Razao");
    // A self-join: the left side is taken, the right one stays.
    const TnpqJoin* J3 = Model.Joins(2);
    EXPECT_EQ(S(J3->Fields(0)->LeftFieldAlias()), "Codigo");
    EXPECT_EQ(S(J3->Fields(0)->RightFieldAlias()), "Nome");

    // A removed field's alias is free.
    Cli->Fields(0)->IsDeleted = true;
    EXPECT_TRUE(Model.RenameField(0, 1, QStringLiteral("Codigo")));
    // An alias made only of spaces counts as blank.
    EXPECT_EQ(ErrorOf([&] { Model.RenameField(0, 1, QStringLiteral("   ")); }),
              "Erro: Apelido de campo não pode ser em branco.");
}

TEST_F(ModelTest, AssignCopiesLiveTablesFieldsJoinsAndFlagsCompactly) {
    TnpqModel Source;
    Source.CreateTable(QStringLiteral("BASE"), QStringLiteral("GONE"), QStringLiteral("Gone"));
    Source.CreateTable(QStringLiteral("BASE"), QStringLiteral("CLIENTE"), QStringLiteral("Cli"));
    Source.CreateTable(QStringLiteral("DB2"), QStringLiteral("PEDIDO"), QStringLiteral("Ped"));
    Source.RemoveTable(QStringLiteral("Gone"));
    // Index 1 although Gone was removed: it keeps its slot 0 in the source, while in the copy Cli
    // moves up to 0.
    TnpqTable* Cli = Source.Tables(1);
    Cli->SetTop(5);
    Cli->SetLeft(7);
    Cli->SetHeight(200);
    Cli->SetWidth(90);
    Cli->SetTableIndex(QStringLiteral("IX"));
    Cli->SetNumFldPK(2);
    Cli->SetTableType(npqttOnline);
    Cli->SetReplace(true);
    Cli->SetIsRemote(true);
    Cli->SetInMemory(true);
    Cli->SetIsPersistent(false);
    Cli->SetIsView(true);
    Cli->IsIgnored = true;
    // The removed field comes first, so the copy must close the gap: CODIGO is field 1 here and
    // field 0 there.
    Cli->CreateField(QStringLiteral("X"), QStringLiteral("Removed"), ftString, 1);
    Cli->CreateField(QStringLiteral("CODIGO"), QStringLiteral("Codigo"), ftInteger, 4);
    Cli->Fields(0)->IsDeleted = true;
    TnpqField* F = Cli->Fields(1);
    F->SetAlignment(taCenter);
    F->SetMask(QStringLiteral("@1"));
    F->SetLookup(QStringLiteral("L"));
    F->SetIsNullable(true);
    F->SetIsReadOnly(false);
    F->SetIsKey(true);
    F->SetPosition(3);
    F->SetIsPersistent(false);
    F->SetCaption(QStringLiteral("Código"));
    F->SetCtrlType(ntcComboBox);
    F->SetCtrlNames(QStringLiteral("a;b"));
    F->SetCtrlValues(QStringLiteral("1;2"));

    // Two flagged joins into Ped stay flagged; a removed join and pair are not copied.
    Source.AddJoin(QStringLiteral("Gone"), npqJoinInner, QStringLiteral("Ped"), 0, QString());
    Source.Joins(0)->IsDeleted = true;
    TnpqJoin* J1 = Source.Joins(Source.AddJoin(QStringLiteral("Cli"), npqJoinLeft, QStringLiteral("Ped"), 2,
                                                 QStringLiteral("pCli")));
    J1->AddField(QStringLiteral("Codigo"), npqJoinEqual, QStringLiteral("Cliente"));
    J1->AddField(QStringLiteral("Z"), npqJoinEqual, QStringLiteral("Z"));
    J1->Fields(1)->IsDeleted = true;
    J1->SetVirtualJoin(true);
    TnpqJoin* J2 = Source.Joins(Source.AddJoin(QStringLiteral("Ped"), npqJoinInner, QStringLiteral("Ped"), 0, QString()));
    // J1 is still used after another join was added, so adding to the list must not move or
    // replace existing joins.
    J1->StoreRightTableDetail(true);
    J2->StoreRightTableDetail(true);
    Source.ReadOnly = true;

    TnpqModel Copy;
    // Gives the target contents of its own, to prove that Assign replaces them instead of adding
    // to them.
    Copy.CreateTable(QStringLiteral("BASE"), QStringLiteral("OLD"), QStringLiteral("Old"));
    Copy.AddJoin(QStringLiteral("Old"), npqJoinInner, QStringLiteral("Old"), 0, QString());
    Copy.Assign(&Source);

    // These two stop the test on failure, because the checks below index into the lists.
    ASSERT_EQ(Copy.TableCount(), 2);
    ASSERT_EQ(Copy.JoinCount(), 2);
    EXPECT_TRUE(Copy.ReadOnly);
    // Must be on again after the copy, whatever Assign did with it on the way.
    EXPECT_TRUE(Copy.FPodeValidJoinDetail);
    const TnpqTable* C = Copy.Tables(0);
    // The copy builds its own table objects, so changing one model cannot reach into the other.
    EXPECT_NE(C, Cli);
    EXPECT_NE(dynamic_cast<const TnpqDataModelTable*>(C), nullptr);
    EXPECT_EQ(S(C->TableAlias()), "Cli");
    EXPECT_EQ(S(C->TableName()), "CLIENTE");
    EXPECT_EQ(S(C->DatabaseName()), "BASE");
    EXPECT_EQ(S(Copy.Tables(1)->DatabaseName()), "DB2");
    EXPECT_EQ(C->Top(), 5);
    EXPECT_EQ(C->Left(), 7);
    EXPECT_EQ(C->Height(), 200);
    EXPECT_EQ(C->Width(), 90);
    EXPECT_EQ(S(C->TableIndex()), "IX");
    EXPECT_EQ(C->NumFldPK(), 2);
    EXPECT_EQ(C->TableType(), npqttOnline);
    EXPECT_TRUE(C->Replace() && C->IsRemote() && C->InMemory() && C->GetIsView());
    EXPECT_FALSE(C->GetIsPersistent());
    // Set to true in the source: this flag is deliberately expected not to travel with the table.
    EXPECT_FALSE(C->IsIgnored);
    // No caption was given to the table, and the table name answers in its place.
    EXPECT_EQ(S(C->GetCaption()), "CLIENTE");
    ASSERT_EQ(C->FieldCount(), 1);
    const TnpqField* G = C->Fields(0);
    EXPECT_EQ(S(G->FieldName()), "CODIGO");
    EXPECT_EQ(S(G->FieldAlias()), "Codigo");
    EXPECT_EQ(G->DataType(), ftInteger);
    EXPECT_EQ(G->DataSize(), 4);
    EXPECT_EQ(G->Alignment(), taCenter);
    EXPECT_EQ(S(G->Mask()), "@1");
    EXPECT_EQ(S(G->Lookup()), "L");
    EXPECT_TRUE(G->IsNullable() && G->IsKey());
    EXPECT_FALSE(G->IsReadOnly() || G->GetIsPersistent());
    EXPECT_EQ(G->Position(), 3);
    EXPECT_EQ(S(G->GetCaption()), "Código");
    EXPECT_EQ(G->CtrlType(), ntcComboBox);
    EXPECT_EQ(S(G->CtrlNames()), "a;b");
    EXPECT_EQ(S(G->CtrlValues()), "1;2");

    const TnpqJoin* K1 = Copy.Joins(0);
    EXPECT_EQ(S(K1->LeftTableAlias()), "Cli");
    EXPECT_EQ(K1->JoinType(), npqJoinLeft);
    EXPECT_EQ(K1->Sequence(), 2);
    EXPECT_EQ(S(K1->ParamForIgnored()), "pCli");
    EXPECT_TRUE(K1->VirtualJoin());
    EXPECT_TRUE(K1->RightTableDetail());
    EXPECT_TRUE(Copy.Joins(1)->RightTableDetail());
    ASSERT_EQ(K1->FieldCount(), 1);
    EXPECT_EQ(S(K1->Fields(0)->RightFieldAlias()), "Cliente");
    // The key reads left table, right table, left field, right field. The removed pair Z does not
    // appear in it.
    EXPECT_EQ(Copy.JoinBySearchKey(QStringLiteral("Cli;Ped;Codigo;Cliente")), K1);
    Copy.ShowError = false;
    EXPECT_EQ(Copy.GetTableAliasIndex(QStringLiteral("Old")), -1);
}

// A connected model's catalogue: three tables of which one is excluded.
class TCatalogueModel : public TnpqModel {
public:
    // Checks what AutoLoad asks for: the given database, no pattern, and names with their
    // extensions. SystemTables is recorded instead of checked, because the test passes both
    // values.
    void GetTableNames(const QString& DatabaseName, const QString& Pattern, bool Extensions, bool SystemTables,
                       TStrings* List) override {
        EXPECT_EQ(S(DatabaseName), "BASE");
        EXPECT_TRUE(Pattern.isEmpty());
        EXPECT_TRUE(Extensions);
        Seen = SystemTables;
        List->Add(QStringLiteral("CLIENTE"));
        List->Add(QStringLiteral("LOG"));
        List->Add(QStringLiteral("PEDIDO"));
    }
    Integer AddTable(const QString& sDatabaseName, const QString& sTableName) override {
        // PEDIDO is the last name in the list, so the failure comes after the other tables have
        // been added.
        if (sTableName == QLatin1String("PEDIDO") && Fail) {
            throw Exception(QStringLiteral("sem acesso"));
        }
        return CreateTable(sDatabaseName, sTableName, QString());
    }
    // Starts as false, so finding it true proves that AutoLoad handed its argument on.
    bool Seen = false;
    bool Fail = false;
};

TEST_F(ModelTest, AutoLoadAddsTheCataloguesTablesButTheExcludedOnes) {
    TCatalogueModel Model;
    TStringList Exclude;
    Exclude.Add(QStringLiteral("LOG"));
    Model.AutoLoad(QStringLiteral("BASE"), true, &Exclude);
    EXPECT_TRUE(Model.Seen);
    TStringList Aliases;
    Model.ListTables(&Aliases, false, false);
    // LOG is left out, and the aliases are derived from the names because AddTable passes an empty
    // one.
    EXPECT_EQ(S(Aliases.CommaText()), "Cliente,Pedido");

    TCatalogueModel Failing;
    Failing.Fail = true;
    // A null exclusion list excludes nothing, so CLIENTE and LOG are added before PEDIDO fails.
    // The exception's text arrives unchanged, without the Erro prefix of the model's own messages.
    EXPECT_EQ(ErrorOf([&] { Failing.AutoLoad(QStringLiteral("BASE"), false, nullptr); }), "sem acesso");
    EXPECT_EQ(Failing.TableCount(), 2);  // the tables added before stay
}

TEST_F(ModelTest, AssignCopiesNoModelSettingsAndIgnoresOtherSources) {
    TnpqModel Source;
    Source.SetDatabaseType(npqOracle);
    Source.Display()->FormatDate = QStringLiteral("dd");
    Source.ExternalVar()->Add(QStringLiteral("A=1"));
    Source.DefaultFolder = QStringLiteral("/x");
    TnpqModel Copy;
    Copy.SetDatabaseType(npqDBX);
    Copy.Assign(&Source);
    EXPECT_EQ(Copy.DatabaseType(), npqDBX);
    // Still the npqDBX value; the source's npqOracle dialect would give a double quote.
    EXPECT_EQ(Copy.StringQuote, npqQuoteSingle);
    EXPECT_EQ(S(Copy.Display()->FormatDate), "ddddd");
    EXPECT_EQ(Copy.ExternalVar()->Count(), 0);
    EXPECT_TRUE(Copy.DefaultFolder.isEmpty());

    // A plain schema copies its tables; a source that is no schema changes nothing.
    TTestSchema Schema;
    Schema.AddTables({"Cli"});
    // Set beforehand to show that a plain schema leaves it alone, whereas copying from a model
    // carried ReadOnly over in the test above.
    Copy.ReadOnly = true;
    Copy.Assign(&Schema);
    EXPECT_EQ(Copy.TableCount(), 1);
    EXPECT_TRUE(Copy.ReadOnly);
    TnpqDisplay Other;
    // No exception is raised and the table copied just before is still there, so the source's type
    // has to be checked before the target is cleared.
    Copy.Assign(&Other);
    EXPECT_EQ(Copy.TableCount(), 1);
}

}  // namespace
