// Checks of a definition before a run: its links, and the shape of every selection (columns,
// grouping, tables, joins).
#include <gtest/gtest.h>

#include <memory>

#include "platform/db/MemTable.h"
#include "tests/query/QueryFixture.h"

namespace {

// A dataset with the published SQL list and database name the definition looks for.
class TNamedSqlTable : public TkbmMemTable {
    TARNEX_CLASS(TNamedSqlTable, TkbmMemTable)
public:
    explicit TNamedSqlTable(TComponent* AOwner = nullptr) : TkbmMemTable(AOwner) {}
    TStrings* SQL() const { return FSQL.get(); }
    QString DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& Value) { FDatabaseName = Value; }

private:
    std::unique_ptr<TStringList> FSQL = std::make_unique<TStringList>();
    QString FDatabaseName;
};

}  // namespace

// The two strings are the names under which a dataset's properties can be found at run time.
// ValidateComponents reads the database name of a dataset it knows only through its base class, so
// the name "DatabaseName" must stay as it is.
TARNEX_IMPLEMENT_CLASS(TNamedSqlTable) {
    P.Strings("SQL", &TNamedSqlTable::SQL);
    P.String("DatabaseName", &TNamedSqlTable::DatabaseName, &TNamedSqlTable::SetDatabaseName);
}

namespace {

// One link is supplied between calls, and each failing call shows one text for the first link
// still missing. Four failures therefore give four texts in the order model, database type, query,
// database name, and the last call adds none.
TEST(ValidateComponents, ChecksTheLinksInOrder) {
    TnpqModel Model;
    Model.SetName(QStringLiteral("Modelo"));
    TNamedSqlTable Data;
    Data.SetName(QStringLiteral("Q"));
    // Declared after the model and the dataset, so it is destroyed before the objects it points
    // to.
    TnpqPowerQuery Def;
    Def.SetName(QStringLiteral("Rel1"));
    TDialogRecorder Dialogs;

    EXPECT_FALSE(Def.ValidateComponents());
    Def.SetDataModel(&Model);
    EXPECT_FALSE(Def.ValidateComponents());
    Model.SetDatabaseType(npqInterBase);
    EXPECT_FALSE(Def.ValidateComponents());
    Def.SetDataQuery(&Data);
    EXPECT_FALSE(Def.ValidateComponents());
    Data.SetDatabaseName(QStringLiteral("BASE"));
    EXPECT_TRUE(Def.ValidateComponents());
    EXPECT_EQ(S(Dialogs.Texts.join(u'\n')),
              "Erro: A propriedade de DataModel de Rel1 não foi atribuída\n"
              "Erro: A propriedade de DatabaseType de Modelo não foi atribuída\n"
              "Erro: A propriedade de DataQuery de Rel1 não foi atribuída\n"
              "Erro: A propriedade Nome do banco de dados de Q não foi atribuída");
}

TEST(ValidateQueries, AggregateExpressions) {
    // A function name counts when no letter or digit follows it: "max(x)" and a bare "min" do,
    // "maxval(x)" and "count2" do not, while a prefix as in "x_sum" does no harm. A failed match
    // is not made good by a later proper call, so "sum2 + sum(x)" is false. The word select rules
    // an expression out, but "selection" does not.
    const struct {
        const char* Expression;
        bool Aggregate;
    } Cases[] = {{"max(x)", true},
                 {"maxval(x)", false},
                 {"count2", false},
                 {"x_sum", true},
                 {"sum(x) in (select y)", false},
                 {"1+avg(a)", true},
                 {"min", true},
                 {"selection + min(x)", true},
                 {"summax(x) + max(y)", false},
                 {"sum2 + sum(x)", false},
                 {"coalesce(x, 0)", false}};
    for (const auto& K : Cases) {
        EXPECT_EQ(npqUtil::IsAggregateExpression(QString::fromLatin1(K.Expression)), K.Aggregate)
            << K.Expression;
    }
}

// Step_1 over Cli; columns added as (table alias, expression, show).
struct TShape {
    TClientDefinition C;
    TDialogRecorder Dialogs;
    void Column(TnpqQuery* Q, const char* Table, const char* Expression, TnpqShow Show) {
        // An empty table name marks a free expression, which gets a numbered alias: with one
        // column already present, "count(*)" becomes Livre1. Table columns pass an empty alias.
        const QString Alias = *Table == 0 ? QStringLiteral("Livre%1").arg(Q->ValueCount()) : QString();
        const Integer I = Q->AddValue(QString::fromLatin1(Table), QString::fromLatin1(Expression), Alias);
        Q->Values(I)->SetShow(Show);
    }
    std::string Check() {
        // Texts of an earlier check would otherwise be joined to this result.
        Dialogs.Texts.clear();
        const bool Ok = C.Def.ValidateQueries();
        // Because the texts are joined, comparing with a single message also proves that
        // validation showed one dialog and no more.
        return Ok ? "ok" : S(Dialogs.Texts.join(u'|'));
    }
};

const char* const GroupMessage =
    "Erro: A propriedade Mostrar de [Grupo] deve ser usado com uma coluna agregada. \r\n\r\n"
    "Colunas agregadas incluem Soma, Mínimo, Máximo, Contar e Média.";
const char* const HiddenMessage =
    "Erro: A propriedade Mostar deve ser fixada [Grupo] ou [Oculta] para todas as colunas não agregadas. "
    "\r\n\r\nColunas agregadas incluem Soma, Mínimo, Máximo, Contar e Média.";

TEST(ValidateQueries, ColumnsAndGrouping) {
    TShape T;
    EXPECT_EQ(T.Check(), "Erro: A seleção [Step_1] tem que mostrar uma ou mais colunas");
    // The selection still has no columns; with this switch off, that is no longer an error.
    T.C.Def.SetShowErrorEmptyQuery(false);
    EXPECT_EQ(T.Check(), "ok");

    T.Column(T.C.Q, "Cli", "Nome", npqShowGroup);
    T.Column(T.C.Q, "Cli", "UF", npqShowGroup);
    // Two grouped columns without an aggregate are refused; the sum added next satisfies the rule.
    EXPECT_EQ(T.Check(), GroupMessage);
    T.Column(T.C.Q, "Cli", "Codigo", npqShowSum);
    EXPECT_EQ(T.Check(), "ok");

    // A free aggregate expression counts as well.
    TShape F;
    F.Column(F.C.Q, "Cli", "Nome", npqShowGroup);
    F.Column(F.C.Q, "", "count(*)", npqShow);
    EXPECT_EQ(F.Check(), "ok");

    TShape H;
    H.Column(H.C.Q, "Cli", "Codigo", npqShowSum);
    H.Column(H.C.Q, "Cli", "Nome", npqHideGroup);
    EXPECT_EQ(H.Check(), "ok");
    // The same two columns passed a moment ago. With GroupBySelect on, a column grouped but hidden
    // is no longer accepted beside an aggregate.
    H.C.Model->GroupBySelect = true;
    EXPECT_EQ(H.Check(), HiddenMessage);

    TShape P;
    P.C.Model->GroupBySelect = true;
    P.Column(P.C.Q, "Cli", "Codigo", npqShowSum);
    // A plainly shown column next to a sum is neither grouped nor hidden, so it is refused until
    // column 1, Nome, becomes a shown group.
    P.Column(P.C.Q, "Cli", "Nome", npqShow);
    EXPECT_EQ(P.Check(), HiddenMessage);
    P.C.Q->Values(1)->SetShow(npqShowGroup);
    EXPECT_EQ(P.Check(), "ok");
}

TEST(ValidateQueries, TablesAndJoinsOfEverySelection) {
    TShape T;
    T.Column(T.C.Q, "Cli", "Nome", npqShow);
    TnpqQuery* Q2 = T.C.Def.Queries(T.C.Def.AddQuery(QStringLiteral("Q2")));
    // The constant gives Q2 a visible column, leaving the lack of tables as its one fault.
    T.Column(Q2, "", "1", npqShow);
    // Makes Q2 current, so the check of QueryIndex below shows that validating does not leave
    // another selection current.
    T.C.Def.SetQueryIndex(1);
    EXPECT_EQ(T.Check(), "Erro: A seleção [Q2] tem que incluir uma ou mais tabelas");
    EXPECT_EQ(T.C.Def.QueryIndex(), 1);

    Q2->AddTable(QStringLiteral("CLI"), QStringLiteral("A"));
    Q2->AddTable(QStringLiteral("PED"), QStringLiteral("B"));
    Q2->AddTable(QStringLiteral("CLI"), QStringLiteral("C"));
    // Marks whatever joins adding the tables may have produced, so that just the joins added by
    // hand below count.
    for (Integer J = Q2->JoinCount() - 1; J >= 0; --J) {
        Q2->Joins(J)->IsDeleted = true;
    }
    Q2->AddJoin(QStringLiteral("A"), npqJoinInner, QStringLiteral("B"), 0, QString());
    EXPECT_EQ(T.Check(), "Erro: Não existe junção para a tabela [C]");
    // The lower-case alias still links table C, so aliases are matched without regard to case.
    const Integer J = Q2->AddJoin(QStringLiteral("c"), npqJoinInner, QStringLiteral("B"), 0, QString());
    EXPECT_EQ(T.Check(), "ok");
    // A join marked deleted stays in the list but no longer links its tables, and C is reported
    // again.
    Q2->Joins(J)->IsDeleted = true;
    EXPECT_EQ(T.Check(), "Erro: Não existe junção para a tabela [C]");
    Q2->Joins(J)->IsDeleted = false;

    // A removed selection is passed over; the ones after an empty or single-table selection
    // are still checked.
    TnpqQuery* Q3 = T.C.Def.Queries(T.C.Def.AddQuery(QStringLiteral("Q3")));
    T.Column(Q3, "", "2", npqShow);
    EXPECT_EQ(T.Check(), "Erro: A seleção [Q3] tem que incluir uma ou mais tabelas");
    Q3->IsDeleted = true;
    EXPECT_EQ(T.Check(), "ok");
    Q3->IsDeleted = false;
    T.C.Def.SetShowErrorEmptyQuery(false);
    // Step_1 is now empty and tolerated, so the check has to go on past it to reach the fault in
    // Q3.
    T.C.Q->ClearValues();
    EXPECT_EQ(T.Check(), "Erro: A seleção [Q3] tem que incluir uma ou mais tabelas");
}

TEST(ValidateQueries, NeedTheEditorForMissingNamesAndAModel) {
    TClientDefinition C;
    // SUMIU is a table name the model does not have, which ValidateTables cannot settle without
    // the editor.
    C.Q->AddTable(QStringLiteral("SUMIU"), QStringLiteral("S"));
    EXPECT_EQ(ErrorOf([&] { C.Def.ValidateTables(); }),
              "Erro: A sincronização de modelos de dados precisa do editor de consultas");
    TnpqPowerQuery Alone;
    // The definition has no name here, hence the two spaces after "de" in the expected text.
    EXPECT_EQ(ErrorOf([&] { Alone.ValidateFields(); }),
              "Erro: A propriedade de DataModel de  não foi atribuída");
    EXPECT_EQ(ErrorOf([&] { C.Model->ShowAbout(); }), "Erro: A janela Sobre precisa do editor de consultas");
    EXPECT_EQ(ErrorOf([&] { C.Def.OrderByConfig(&C.Def); }),
              "Erro: A configuração de ordenação precisa do editor de consultas");
}

}  // namespace
