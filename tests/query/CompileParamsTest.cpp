// A definition's parameter run: filter and sort-order parameters gathered into its set, the
// events around the screen, and the values given back.
#include <gtest/gtest.h>

#include "tests/query/QueryFixture.h"

namespace {

// A condition "<Text>" on column <Field> of the selection's filter (the column is added to the
// selection first).
void Condition(TnpqQuery* Q, const char* Field, const char* Text) {
    Q->AddValue(Q->Tables(0)->TableAlias(), QString::fromLatin1(Field), QString());
    Integer Index = -1;
    TnpqFilterValue* V = Q->Filter()->AddValue(0, QString(), QString::fromLatin1(Field), Index);
    ASSERT_NE(V, nullptr) << Field;
    V->AddFilter(1, npqFilterEqual, QString::fromLatin1(Text), false, true);
}

std::string Live(TnpqPowerParam* Set) {
    QStringList Out;
    for (Integer I = 0; I < Set->Count(); ++I) {
        const TnpqParamItem* P = Set->Params(I);
        if (!P->IsDeleted) {
            Out << P->Alias() + u'=' + P->Value();
        }
    }
    return S(Out.join(u'|'));
}

// Step_1 (Cli) with a condition on UF and two sort orders, Q2 (Ped) with conditions on Numero
// and on CodCli, a user parameter and a filter parameter left from an earlier run.
struct TCompiled {
    TClientDefinition C;
    TnpqQuery* Q2 = nullptr;
    TCompiled() {
        Condition(C.Q, "UF", "[pUF]=SP|");
        TnpqPowerOrderBy* O = C.Q->OrderBy();
        O->Seqs(O->AddSeq(QStringLiteral("Nome"), false))
            ->AddField(QStringLiteral("Nome"), npqSortFldAscending, false);
        O->Seqs(O->AddSeq(QStringLiteral("UF"), false))
            ->AddField(QStringLiteral("UF"), npqSortFldAscending, false);
        Q2 = C.Def.Queries(C.Def.AddQuery(QStringLiteral("Q2")));
        Q2->AddTable(QStringLiteral("PED"), QStringLiteral("Ped"));
        Condition(Q2, "Numero", "[pNum]|");
        Condition(Q2, "CodCli", "[pUF]=RJ|");
        TnpqParamDef User;
        User.Alias = QStringLiteral("pUser");
        User.Value = QStringLiteral("u");
        User.ParType = npqptUser;
        C.Def.Params()->AddParam(User);
        C.Def.Params()->SetValues(QStringLiteral("pVelho"), QStringLiteral("v"));
    }
};

TEST(CompileParams, GathersFromTheLastSelectionToTheFirst) {
    TCompiled T;
    T.C.Def.CompileParamsMake(false);
    // A sort order's parameter starts at its Selected, -1 (none chosen).
    EXPECT_EQ(Live(T.C.Def.Params()), "pUser=u|pNum= |pUF=SP|oQ2=-1|oStep_1=-1");
    // No sort order of a sub-query, none at all with AIgnoreOrderBy.
    T.Q2->SetSelectType(npqsSubQuery);
    T.C.Def.CompileParamsMake(true);
    EXPECT_EQ(Live(T.C.Def.Params()), "pUser=u|pNum= |pUF=SP");
    T.C.Def.CompileParamsMake(false);
    EXPECT_EQ(Live(T.C.Def.Params()), "pUser=u|pNum= |pUF=SP|oStep_1=-1");
}

TEST(CompileParams, KeepsTheUsersValueOnlyForABlankNewValue) {
    TCompiled T;
    TnpqPowerParam* Set = T.C.Def.Params();
    T.C.Def.CompileParamsMake(false);
    Set->SetValues(QStringLiteral("pNum"), QStringLiteral("42"));
    Set->SetValues(QStringLiteral("pUF"), QStringLiteral("MG"));
    Set->SetValues(QStringLiteral("oStep_1"), QStringLiteral("1"));
    T.C.Def.CompileParamsSave(false);
    EXPECT_EQ(T.C.Q->OrderBy()->Selected(), 1);
    T.C.Def.CompileParamsMake(false);
    // pNum's new value is " ": the user's stays; pUF's is "SP": it replaces "MG".
    EXPECT_EQ(Live(Set), "pUser=u|pNum=42|pUF=SP|oQ2=-1|oStep_1=1");
    EXPECT_EQ(T.C.Q->OrderBy()->Selected(), 1);
    Set->SetValues(QStringLiteral("oStep_1"), QStringLiteral("x"));
    T.C.Def.CompileParamsSave(false);
    EXPECT_EQ(T.C.Q->OrderBy()->Selected(), 0);
    T.C.Def.CompileParamsMake(false);
    EXPECT_EQ(T.C.Q->OrderBy()->Selected(), -1);
}

TEST(CompileParams, EventsAroundTheScreenAndValuesGivenBack) {
    TCompiled T;
    QStringList Steps;
    T.C.Def.OnBeforeParams = [&](TObject* Sender) { Steps << (Sender == &T.C.Def ? "before" : "?"); };
    T.C.Def.OnAfterParams = [&](TObject*) { Steps << "after"; };
    T.C.Def.SetDisplayParams(false);
    T.C.Def.Params()->SetValues(QStringLiteral("pNum"), QStringLiteral("7"));
    EXPECT_TRUE(T.C.Def.CompileParams(true));
    EXPECT_EQ(S(Steps.join(u',')), "before,after");

    TnpqParamItem* Back = T.Q2->Filter()->Params()->Param(QStringLiteral("pNum"));
    EXPECT_EQ(S(Back->Value()), "7");
    EXPECT_EQ(Back->ParType(), npqptFilter);
    // The sort orders take part whatever the argument.
    TnpqParamItem* Order = T.C.Def.Params()->Param(QStringLiteral("oStep_1"));
    EXPECT_EQ(Order->ParType(), npqptOrderBy);
    EXPECT_EQ(T.C.Q->OrderBy()->Selected(), -1);

    // The screen, when shown, decides the result.
    const auto Previous = TnpqPowerFilter::ParamScreen;
    T.C.Def.SetDisplayParams(true);
    TnpqPowerFilter::ParamScreen = [&](TnpqPowerParam* Set) {
        Steps << "screen";
        Set->SetValues(QStringLiteral("oStep_1"), QStringLiteral("1"));
        return false;
    };
    Steps.clear();
    EXPECT_FALSE(T.C.Def.CompileParams(false));
    EXPECT_EQ(S(Steps.join(u',')), "before,screen,after");
    EXPECT_EQ(T.C.Q->OrderBy()->Selected(), 1);
    TnpqPowerFilter::ParamScreen = nullptr;
    EXPECT_EQ(ErrorOf([&] { T.C.Def.CompileParams(false); }), "Erro: Tela de parâmetros não disponível");
    TnpqPowerFilter::ParamScreen = Previous;
}

TEST(CompileParams, CursorModeUsesOnlyTheModelsFilter) {
    TCompiled T;
    TnpqPowerFilter* ModelFilter = T.C.Model->Filter();
    ASSERT_NE(ModelFilter, nullptr);
    Integer Index = -1;
    TnpqFilterValue* V = ModelFilter->AddValue(0, QStringLiteral("CLI"), QStringLiteral("Nome"), Index);
    ASSERT_NE(V, nullptr);
    V->AddFilter(1, npqFilterEqual, QStringLiteral("[pNome]|"), false, true);
    T.C.Def.SetUseTable(nrwCursor);
    T.C.Def.SetDisplayParams(false);
    T.C.Def.CompileParamsMake(false);
    EXPECT_EQ(Live(T.C.Def.Params()), "pUser=u|pNome= ");
    T.C.Def.Params()->SetValues(QStringLiteral("pNome"), QStringLiteral("Ana"));
    T.C.Def.CompileParamsSave(false);
    EXPECT_EQ(S(ModelFilter->Params()->Values(QStringLiteral("pNome"))), "Ana");
    EXPECT_FALSE(T.Q2->Filter()->Params()->ParamExists(QStringLiteral("pNum")));
}

}  // namespace
