// The attributes template of a report's pages: the members its parameters and columns give, the
// robot's rules, the author's template, the internal name, the preview's hint in internal use,
// and the page's attributes as JSON that Python reads back with the exact values.
#include <gtest/gtest.h>

#include "tests/data/BancosTeste.h"
#include "report/nrwRoboGanchos.h"
#include "tests/report/CaptionFixture.h"
#include "tests/support/TestUtil.h"
#include "viewer/nrwPreview.h"

namespace {

using namespace captiontest;

// Shared between the robot test and the hook below: the test changes it between calls to
// PegarAtributosConfig, so one pair of hooks serves all its stages. Its last value outlives the
// test, but it is read just through ClasseLigada.
QString ClasseAtiva;
bool RoboLigado() {
    return true;
}
// Exact, case-sensitive comparison, so one class name at a time counts as active.
bool ClasseLigada(const QString& Classe) {
    return Classe == ClasseAtiva;
}

class PublicationAttributesTest : public CaptionFixture {
protected:
    // The report name set here yields "FolhaPagamento" in the expected templates: the leading
    // "Rel" is dropped. The parameter list is emptied after the base set-up, so that members come
    // from what each test adds.
    void SetUp() override {
        CaptionFixture::SetUp();
        R->ReportName = QStringLiteral("RelFolhaPagamento");
        R->Params()->Clear();
    }
    // The hooks outlive the fixture object. Left defined, they would add an Action member to tests
    // that expect none, such as the last case of the first test.
    void TearDown() override {
        nrwClass::GanchoRoboAtivo.Limpar();
        nrwClass::GanchoClasseRoboAtiva.Limpar();
        CaptionFixture::TearDown();
    }
    // Appends without clearing, so list order is parameter order and Params(0) is the first alias
    // given to an empty list. Each value is "v" plus the alias ("Action" gets "vAction"); the
    // templates carry the bracketed alias, never this value.
    void Params(const QStringList& Aliases) {
        for (const QString& Alias : Aliases) {
            TnpqParamDef P;
            P.Alias = Alias;
            P.Value = QStringLiteral("v") + Alias;
            R->Params()->AddParam(P);
        }
    }
};

// Members follow the order of the rules, not of the parameters: pDataInicial comes before
// CodigoImposto in the second case, yet DataInicial is written after it. In the last case Action
// and pCodigoUsuario give nothing, because no robot hook is defined.
TEST_F(PublicationAttributesTest, MembersComeFromTheFirstMatchingParameterOrColumn) {
    const struct {
        QStringList Params;
        const char* Template;
    } Cases[] = {
        {{}, R"({"NomeInterno":"FolhaPagamento"})"},
        {{"pDataInicial", "CodigoImposto"},
         R"({"CodigoImposto":"[CodigoImposto]","DataInicial":"[pDataInicial]","NomeInterno":"FolhaPagamento"})"},
        // The first parameter matching any mask of a rule wins.
        {{"pDataIniFolha", "pDataInicial", "xDataFinalFerias", "pDataFinal"},
         R"({"DataInicial":"[pDataIniFolha]","DataFinal":"[xDataFinalFerias]","NomeInterno":"FolhaPagamento"})"},
        // An exact name first.
        {{"pNomeFuncionario", "nomefunc"}, R"({"Colaborador":"[nomefunc]","NomeInterno":"FolhaPagamento"})"},
        {{"pNomeFuncionario"}, R"({"Colaborador":"[pNomeFuncionario]","NomeInterno":"FolhaPagamento"})"},
        {{"pCompetencia", "pValorBrutoFolha", "pValorLiquido", "pDescrTipoCalc", "pDataEmissao", "pComplemento",
          "pCodigoGrupoImposto", "pDataPgto", "Action", "pCodigoUsuario"},
         R"({"CodigoGrupoImposto":"[pCodigoGrupoImposto]","Complemento":"[pComplemento]",)"
         R"("DataPublicacao":"[pDataEmissao]","DataCompetencia":"[pCompetencia]","DataVencimento":"[pDataPgto]",)"
         R"("Valor":"[pValorBrutoFolha]","ValorTotal":"[pValorLiquido]","TipoCalculo":"[pDescrTipoCalc]",)"
         R"("NomeInterno":"FolhaPagamento"})"},
    };
    for (const auto& C : Cases) {
        R->Params()->Clear();
        Params(C.Params);
        EXPECT_EQ(S(R->PegarAtributosConfig()), C.Template) << S(C.Params.join(u','));
    }
    // Columns of the selections when no parameter matches.
    R->Params()->Clear();
    // A parameter beats a column even when the column was added first: CodigoImpostoX supplies
    // CodigoImposto here, while DataVencimento, without a parameter, falls to the second query's
    // column under its full name, prefix included.
    R->Queries(0)->AddValue(QString(), QStringLiteral("EMP.CodigoImposto"), QStringLiteral("Imp"));
    Params({"CodigoImpostoX"});
    R->AddQuery(QStringLiteral("Q2"));
    R->Queries(1)->AddValue(QString(), QStringLiteral("FOL.DataVencimento"), QStringLiteral("Venc"));
    EXPECT_EQ(S(R->PegarAtributosConfig()),
              R"({"CodigoImposto":"[CodigoImpostoX]","DataVencimento":"[FOL.DataVencimento]","NomeInterno":"FolhaPagamento"})");
}

TEST_F(PublicationAttributesTest, TheRobotsRulesApplyOnlyWhileItIsActive) {
    Params({"Action", "pCodigoUsuario", "pInscrFederal", "CodigoImposto"});
    // Params(0) is Action, and its value is the class name handed to the comparison with
    // ClasseAtiva.
    R->Params()->Params(0)->SetValue(QStringLiteral("TnBaixaGuia"));
    const char* Sem = R"({"CodigoImposto":"[CodigoImposto]","NomeInterno":"FolhaPagamento"})";
    EXPECT_EQ(S(R->PegarAtributosConfig()), Sem);

    nrwClass::GanchoRoboAtivo.Definir(&RoboLigado);
    nrwClass::GanchoClasseRoboAtiva.Definir(&ClasseLigada);
    // Robot active but another class: Action appears, while the user, the federal registration and
    // the second tax code stay out.
    ClasseAtiva = QStringLiteral("TnOutra");
    EXPECT_EQ(S(R->PegarAtributosConfig()),
              R"({"CodigoImposto":"[CodigoImposto]","Action":"[Action]","NomeInterno":"FolhaPagamento"})");
    // Once the class matches, the remaining members join, and the single parameter CodigoImposto
    // feeds two of them.
    ClasseAtiva = QStringLiteral("TnBaixaGuia");
    EXPECT_EQ(S(R->PegarAtributosConfig()),
              R"({"CodigoImposto":"[CodigoImposto]","Action":"[Action]","CodigoUsuario":"[pCodigoUsuario]",)"
              R"("InscrFederal":"[pInscrFederal]","CodigoImpostoApiBaixaAuto":"[CodigoImposto]","NomeInterno":"FolhaPagamento"})");
    // Another source of "Action" names no action.
    R->Params()->Params(0)->SetAlias(QStringLiteral("pAction"));
    // Value and active class are unchanged; the alias alone removes the class-dependent members,
    // though pAction still fills Action.
    EXPECT_EQ(S(R->PegarAtributosConfig()),
              R"({"CodigoImposto":"[CodigoImposto]","Action":"[pAction]","NomeInterno":"FolhaPagamento"})");
}

// The internal name goes before the first closing brace, so in the first case it lands inside "a",
// after a comma; an empty object gets no comma. A template of blanks still counts as given:
// CodigoImposto is not added from the parameters.
TEST_F(PublicationAttributesTest, TheAuthorsTemplateTakesTheInternalName) {
    Params({"CodigoImposto"});
    const struct {
        const char* Given;
        const char* Template;
    } Cases[] = {
        {R"({"a":{"b":"[X]"},"c":1})", R"({"a":{"b":"[X]","NomeInterno":"FolhaPagamento"},"c":1})"},
        {R"({ })", R"({ "NomeInterno":"FolhaPagamento"})"},
        {"  ", R"({"NomeInterno":"FolhaPagamento"})"},
    };
    for (const auto& C : Cases) {
        R->SetAtributosConfigRep(QString::fromUtf8(C.Given));
        EXPECT_EQ(S(R->PegarAtributosConfig()), C.Template) << C.Given;
    }
    // A null template brings the rules back, hence CodigoImposto again. The name left after "Rel"
    // holds a quote and a backslash, both escaped in the JSON.
    R->SetAtributosConfigRep(QString());
    R->ReportName = QStringLiteral("Rel\"X\\");
    EXPECT_EQ(S(R->PegarAtributosConfig()), R"({"CodigoImposto":"[CodigoImposto]","NomeInterno":"\"X\\"})");
}

TEST_F(PublicationAttributesTest, InInternalUseThePreviewsHintShowsTheTemplate) {
    TnrwPreview Preview;
    Preview.SetHint(QStringLiteral("antes"));
    R->SetPreview(&Preview);
    // Outside internal use the template is built without touching the hint.
    R->PegarAtributosConfig();
    EXPECT_EQ(S(Preview.Hint()), "antes");
    bancoteste::LigarUsoInterno();
    // Compiling the strings is enough to refresh both the hint and AtributosConfig.
    R->CompileStrings(true);
    EXPECT_EQ(S(Preview.Hint()), R"({"NomeInterno":"FolhaPagamento"})");
    EXPECT_EQ(S(R->AtributosConfig()), R"({"NomeInterno":"FolhaPagamento"})");
    bancoteste::RestaurarModos();
    // Preview is a local and dies before TearDown runs, so the report must let go of it here. The
    // checks above are EXPECT, which lets a failing test still reach these two lines.
    R->SetPreview(nullptr);
}

TEST_F(PublicationAttributesTest, PageAttributesAreJsonWhateverTheValues) {
    Params({"Complemento", "pDataInicial"});
    // Characters that would break a JSON string or a search for the closing brace: quote, brace
    // and backslash here, then tab, braces, a non-ASCII letter and a control character.
    R->Params()->Params(0)->SetValue(QStringLiteral("A\"B}\\"));
    R->Params()->Params(1)->SetValue(QStringLiteral("\t{ç}\x01"));
    R->CompileStrings(true);
    const QString Canonical =
        QStringLiteral("import json,sys\nsys.stdout.write(json.dumps(json.loads(sys.argv[1]), sort_keys=True))");
    EXPECT_EQ(S(testutil::RunPython(Canonical, {R->ExecuteAtributos()})),
              R"({"Complemento": "A\"B}\\", "DataInicial": "\t{\u00e7}\u0001", "NomeInterno": "FolhaPagamento"})");

    // Fields, memos with line breaks, variables and totals inside an author's template.
    R->SetAtributosConfigRep(
        QStringLiteral(R"j({"obs":"[OBS]","v":"@VAR(EMPRESA;[pDataInicial])","c":"[CLIENTE]","n":"@COUNT([ID])"})j"));
    // Total fields are set up before the strings compile and their values reset afterwards, the
    // order Compilar uses in PrintFixture.h; the update then feeds the totals before the
    // attributes are evaluated.
    R->SetupTotalFields();
    R->CompileStrings(true);
    R->SetupTotalValues();
    R->ResetTotalValues(true, 1, 13);
    R->UpdateTotalValues();
    EXPECT_EQ(S(testutil::RunPython(Canonical, {R->ExecuteAtributos()})),
              R"({"NomeInterno": "FolhaPagamento", "c": "ACME", "n": "ID=1", "obs": "x\r\ny", )"
              R"("v": "EMPRESA:fim:\t{\u00e7}\u0001"})");
    // The flag goes with the call: captions print the texts as they are.
    EXPECT_EQ(Eval(QStringLiteral("[Complemento]")), QStringLiteral("A\"B}\\"));
}

}  // namespace
