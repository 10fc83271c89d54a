// The automatic write-off control: which filters count as one, the fixed internal name, the
// filter text, the hand-over to the occurrence action (dialog in internal-use mode, the handler's
// array and step, the list emptied or kept), and the routine base's four delegations.
#include <gtest/gtest.h>

#include <vector>

#include "core/nUtilLogar.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "runners/ControleBaixasAutomaticas_U.h"
#include "runners/nDMPower_U.h"
#include "tests/runners/Marcadores.h"
#include "tests/support/MessageScript.h"

namespace {

// Collects write-off filters in named controls and checks what reaches the handlers of the shared
// occurrence action. A filter enters a control through AddFiltroBaixa, waits in its list, and
// leaves with the others in one array when BaixarOcorrencias or ReabrirOcorrencias is called; the
// list is emptied after the handler returns. Controls and action are shared state of
// ControleBaixasAutomaticas_U, so the fixture resets the unit around each test. The last test
// takes the same path through TnDMPower, which finds the controls by name.
TFiltroBaixaAutomatica Filtro(const QString& ANome, Integer AEmpresa) {
    TFiltroBaixaAutomatica F;
    F.NomeInterno = ANome;
    F.CodigoEmpresa = AEmpresa;
    return F;
}

class ControleBaixas : public testutil::TScriptedFixture {
protected:
    // Tests leave handlers in the shared action that throw or capture their local variables by
    // reference. Such a handler must not survive into the next test, hence the reset before and
    // after.
    void SetUp() override { ControleBaixasAutomaticas_U::Reiniciar(); }
    void TearDown() override {
        ControleBaixasAutomaticas_U::Reiniciar();
        testutil::TScriptedFixture::TearDown();
    }
    // A control of its own per test.
    TControleBaixasAutomaticas* Controle() {
        // The running test's name is the key, so repeated calls within one test reach the same
        // control. It needs a running test, as current_test_info() is null outside one.
        return ControleBaixasAutomaticas_U::PegarControleBaixasAutomaticas(
            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
};

TEST_F(ControleBaixas, FiltersThatCompareEqualAreKeptOnce) {
    struct TCaso {
        const char* Nome;
        std::function<void(TFiltroBaixaAutomatica&)> Mudar;
        size_t Esperados;
    };
    // Module and letter case of the name do not take part in the comparison; dates, company and
    // tax variation do. A null field differs from a filled one: VariacaoImposto 1 against null
    // keeps two filters.
    const std::vector<TCaso> Casos = {
        {"the same filter", [](TFiltroBaixaAutomatica&) {}, 1},
        {"another module", [](TFiltroBaixaAutomatica& F) { F.Modulo = TnPerModulo(3); }, 1},
        {"the name in another case", [](TFiltroBaixaAutomatica& F) { F.NomeInterno = "fOlHa"; }, 1},
        {"another due date",
         [](TFiltroBaixaAutomatica& F) { F.DataVencimento = rtl::EncodeDate(2024, 3, 10); }, 2},
        {"another last period",
         [](TFiltroBaixaAutomatica& F) { F.CompetenciaFinal = rtl::EncodeDate(2024, 3, 1); }, 2},
        {"another company", [](TFiltroBaixaAutomatica& F) { F.CodigoEmpresa = 13; }, 2},
        {"a tax variation", [](TFiltroBaixaAutomatica& F) { F.VariacaoImposto = 1; }, 2},
    };
    for (const TCaso& C : Casos) {
        TControleBaixasAutomaticas* Ctl = Controle();
        // The cases share one control, since its key is the test's name, so the filters of the
        // previous case have to go first.
        Ctl->LimparListaFiltros();
        const TFiltroBaixaAutomatica A = Filtro("Folha", 12);
        TFiltroBaixaAutomatica B = A;
        // B starts as a copy of A and differs in the one field the case changes. A size of 1
        // therefore means that B was taken for a duplicate.
        C.Mudar(B);
        Ctl->AddFiltroBaixa(A);
        Ctl->AddFiltroBaixa(B);
        EXPECT_EQ(Ctl->Filtros().size(), C.Esperados) << C.Nome;
    }
}

TEST_F(ControleBaixas, TheFixedNameIsForcedOnFiltersAndClearedWithTheList) {
    TControleBaixasAutomaticas* Ctl = Controle();
    Ctl->SetNomeInternoFixo("Fixo");
    Ctl->AddFiltroBaixa(Filtro("Outro", 1));
    ASSERT_EQ(Ctl->Filtros().size(), 1u);
    EXPECT_EQ(Ctl->Filtros()[0].NomeInterno, "Fixo");
    // Clearing also forgets the fixed name. If it stayed, the next filter would be stored as
    // "Fixo" instead of "Outro".
    Ctl->LimparListaFiltros();
    EXPECT_TRUE(Ctl->Filtros().empty());
    EXPECT_EQ(Ctl->NomeInternoFixo(), "");
    Ctl->AddFiltroBaixa(Filtro("Outro", 1));
    EXPECT_EQ(Ctl->Filtros()[0].NomeInterno, "Outro");
}

TEST_F(ControleBaixas, NamesDifferingInCaseHaveTheirOwnControls) {
    TControleBaixasAutomaticas* Maiuscula = ControleBaixasAutomaticas_U::PegarControleBaixasAutomaticas("A");
    // Looking up a control is case-sensitive, unlike the comparison of filter names: "A" and "a"
    // are two controls with separate lists.
    EXPECT_NE(Maiuscula, ControleBaixasAutomaticas_U::PegarControleBaixasAutomaticas("a"));
    // Both ways of asking lead to the same instance.
    EXPECT_EQ(Maiuscula, TControleBaixasAutomaticas::GetInstance("A"));
}

TEST_F(ControleBaixas, FilterTextListsEveryFieldWithNullForTheMissingOnes) {
    TFiltroBaixaAutomatica F = Filtro("X", 12);
    // Dates are written as year, month and day without separators, so 1 March 2024 becomes
    // 20240301. The module has no entry in the text.
    F.CompetenciaInicial = rtl::EncodeDate(2024, 3, 1);
    EXPECT_EQ(TControleBaixasAutomaticas::FiltroParaTexto(F).toStdString(),
              "NomeInterno:X|CodigoEmpresa:12|CodigoEstab:Null|CodigoImposto:Null|VariacaoImposto:Null|"
              "DataVencimento:Null|CompetenciaInicial:20240301|CompetenciaFinal:Null");
}

TEST_F(ControleBaixas, HandOverGivesTheHandlerTheNamedFiltersAndTheStepThenEmptiesTheList) {
    // The handlers copy the array they receive, so it can be examined after the control has
    // emptied its list.
    std::vector<TListaFiltrosBaixa> Baixados, Reabertos;
    std::vector<TnTamsaBaixasAutomaticaAcao> Passos;
    TnAcaoOcorrencia* Acao = ControleBaixasAutomaticas_U::PegarAcaoOcorrencia();
    Acao->OnBaixarOcorrencias = [&](const TListaFiltrosBaixa& L, TnTamsaBaixasAutomaticaAcao P) {
        Baixados.push_back(L);
        Passos.push_back(P);
    };
    Acao->OnReabrirOcorrencias = [&](const TListaFiltrosBaixa& L, TnTamsaBaixasAutomaticaAcao P) {
        Reabertos.push_back(L);
        Passos.push_back(P);
    };
    TControleBaixasAutomaticas* Ctl = Controle();
    Ctl->AddFiltroBaixa(Filtro("Velho", 1));
    // Same name but another company, so it is not dropped as a duplicate and the array has two
    // entries.
    Ctl->AddFiltroBaixa(Filtro("Velho", 2));
    // The name given here replaces "Velho" in the filters handed over. The handler is called once
    // with both filters, not once per filter.
    Ctl->BaixarOcorrencias(tbaImpressao, "Novo");
    ASSERT_EQ(Baixados.size(), 1u);
    ASSERT_EQ(Baixados[0].size(), 2u);
    EXPECT_EQ(Baixados[0][0].NomeInterno, "Novo");
    EXPECT_EQ(Baixados[0][1].CodigoEmpresa.FValue, 2);
    EXPECT_TRUE(Ctl->Filtros().empty());

    Ctl->AddFiltroBaixa(Filtro("Velho", 3));
    Ctl->ReabrirOcorrencias("");  // no name: the filter keeps its own; step tbaExecutar
    ASSERT_EQ(Reabertos.size(), 1u);
    EXPECT_EQ(Reabertos[0][0].NomeInterno, "Velho");
    // Both handlers write to the same vector, so this checks the order of the calls as well as
    // their steps.
    EXPECT_EQ(Passos, (std::vector<TnTamsaBaixasAutomaticaAcao>{tbaImpressao, tbaExecutar}));
    EXPECT_TRUE(Ctl->Filtros().empty());

    // Without handler: only logged, and emptied all the same.
    Acao->OnBaixarOcorrencias = nullptr;
    Ctl->AddFiltroBaixa(Filtro("Velho", 4));
    Ctl->BaixarOcorrencias("");
    EXPECT_TRUE(Ctl->Filtros().empty());
}

TEST_F(ControleBaixas, EveryFilterHandedOverIsLogged) {
    // The log is set up and switched on before any hand-over. No handler is installed in this
    // test, so the lines come from the control itself.
    nUtilLogar::IniciarUnidade();
    nUtilLogar::CriarLogs();
    nUtilLogar::LogGeral()->SetEh(true);
    TControleBaixasAutomaticas* Ctl = Controle();
    Ctl->AddFiltroBaixa(Filtro("A", 1));
    Ctl->AddFiltroBaixa(Filtro("A", 2));
    Ctl->BaixarOcorrencias(tbaImpressao, "");
    Ctl->AddFiltroBaixa(Filtro("A", 3));
    // The filter was added as "A" and is expected in the log as "R": the line is written with the
    // name given at the hand-over.
    Ctl->ReabrirOcorrencias("R");
    // The log holds code-page bytes and has to be decoded before it can be compared with the
    // filter texts.
    const QString Texto = rtl::codepage::Decode(testutil::ReadAll(nUtilLogar::LogGeral()->EhLogarFileName()));
    nUtilLogar::LogGeral()->SetEh(false);
    for (const QString& Linha :
         {".BaixarOcorrencias: " + TControleBaixasAutomaticas::FiltroParaTexto(Filtro("A", 1)),
          ".BaixarOcorrencias: " + TControleBaixasAutomaticas::FiltroParaTexto(Filtro("A", 2)),
          ".ReabrirOcorrencias: " + TControleBaixasAutomaticas::FiltroParaTexto(Filtro("R", 3))}) {
        EXPECT_TRUE(Texto.contains(Linha)) << Linha.toStdString() << "\n" << Texto.toStdString();
    }
}

TEST_F(ControleBaixas, AHandlerThatRaisesReachesTheCallerAndTheListKeepsItsFilters) {
    // The exception leaves BaixarOcorrencias before the list is emptied. The filter stays in the
    // control, so a caller can try the same hand-over again.
    ControleBaixasAutomaticas_U::PegarAcaoOcorrencia()->OnBaixarOcorrencias =
        [](const TListaFiltrosBaixa&, TnTamsaBaixasAutomaticaAcao) { throw Exception("agenda fora do ar"); };
    TControleBaixasAutomaticas* Ctl = Controle();
    Ctl->AddFiltroBaixa(Filtro("F", 1));
    EXPECT_THROW(Ctl->BaixarOcorrencias(tbaExecutar, ""), Exception);
    EXPECT_EQ(Ctl->Filtros().size(), 1u);
}

TEST_F(ControleBaixas, InInternalUseTheFiltersAreShownBeforeTheHandOver) {
    // The marker creates the switch file and drops the cached modes, so the next query sees it. It
    // has to be a named variable: a temporary would remove the file at the end of this statement.
    runnerstest::TMarcador UsoInterno("uso.interno");
    ASSERT_TRUE(nUtil::EhUsoInterno());
    TControleBaixasAutomaticas* Ctl = Controle();
    Ctl->AddFiltroBaixa(Filtro("A", 1));
    Ctl->AddFiltroBaixa(Filtro("A", 2));
    // The expected texts use "B" although the filters are added as "A", because the dialog shows
    // them with the name passed to the hand-over.
    const QString Texto1 = TControleBaixasAutomaticas::FiltroParaTexto(Filtro("B", 1));
    const QString Texto2 = TControleBaixasAutomaticas::FiltroParaTexto(Filtro("B", 2));
    // The answer is scripted before the call, as the dialog opens inside it.
    testutil::ExpectMessage(Script, "Ocorrências a baixar: \r\n" + Texto1 + "\r\n" + Texto2, "button0");
    Ctl->BaixarOcorrencias("B");
    // The previous call emptied the list, so the second dialog names just this one filter.
    Ctl->AddFiltroBaixa(Filtro("A", 1));
    testutil::ExpectMessage(
        Script, "Ocorrências a reabrir: \r\n" + TControleBaixasAutomaticas::FiltroParaTexto(Filtro("A", 1)),
        "button0");
    Ctl->ReabrirOcorrencias("");
    // Nothing collected: no dialog.
    Ctl->BaixarOcorrencias("");
}

// The routine base: the internal name is the action's name without "act"; with the switch off
// nothing reaches the control.
class TdmRotinaBaixa : public TnDMPower {
public:
    using TnDMPower::TnDMPower;
};

TEST_F(ControleBaixas, TheRoutineDelegatesOnlyWhileTheAgendaIntegrationIsOn) {
    TdmRotinaBaixa DM;
    DM.DepoisConfigurar(nullptr);  // marker "nTamsaLigado" absent
    ASSERT_FALSE(DM.TamsaControlaBaixas());
    TControleBaixasAutomaticas* Ctl = ControleBaixasAutomaticas_U::PegarControleBaixasAutomaticas("Rotina");
    EXPECT_EQ(DM.ControleBaixasAutomaticas("Rotina"), Ctl)
        << "the data modules' hook reaches the same control";
    // Put straight into the control, so that each delegation that got through would show. Another
    // filter would make the size 2, a hand-over or a clearing would make it 0, and a write-off
    // would also raise Chamadas.
    Ctl->AddFiltroBaixa(Filtro("Rotina", 1));
    int Chamadas = 0;
    ControleBaixasAutomaticas_U::PegarAcaoOcorrencia()->OnBaixarOcorrencias =
        [&](const TListaFiltrosBaixa&, TnTamsaBaixasAutomaticaAcao) { ++Chamadas; };
    DM.AddFiltroOcorrenciaTamsa(Filtro("Rotina", 2), "Rotina");
    DM.BaixarOcorrenciaTamsa(tbaExecutar, "Rotina");
    DM.ReabrirOcorrenciaTamsa(tbaExecutar, "Rotina");
    DM.LimparControleBaixaAutomaticasTamsa("Rotina");
    EXPECT_EQ(Ctl->Filtros().size(), 1u);
    EXPECT_EQ(Chamadas, 0);

    runnerstest::TMarcador Tamsa("nTamsaLigado");
    // The module is configured again so that it takes notice of the marker just created.
    DM.DepoisConfigurar(nullptr);
    ASSERT_TRUE(DM.TamsaControlaBaixas());
    DM.AddFiltroOcorrenciaTamsa(Filtro("Rotina", 2), "Rotina");
    EXPECT_EQ(Ctl->Filtros().size(), 2u);
    // The filter added directly and the one added through the module leave together: one handler
    // call for two filters.
    DM.BaixarOcorrenciaTamsa(tbaEnviarParaEmail, "Rotina");
    EXPECT_EQ(Chamadas, 1);
    EXPECT_TRUE(Ctl->Filtros().empty());
}

}  // namespace
