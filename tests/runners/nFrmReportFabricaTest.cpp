// The report form as a menu action opens it: the form framework makes the report routine of a
// kind-0 action, the routine makes its registered form, and entering the preview runs the real
// report on the VENDAS fixture in embedded Firebird with the idle-connection control suspended.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "TarnexPaths.h"
#include "core/nTipos.h"
#include "data/datasets/nDM_U.h"
#include "forms/nUtilForm.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Forms.h"
#include "query/npqClass/npqFilter.h"
#include "query/npqClass/npqParams.h"
#include "report/nrwClass.h"
#include "runners/nDMReport_U.h"
#include "runners/nFrmReport_U.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/forms/TeclasForm.h"
#include "tests/report/VendasScript.h"
#include "tests/runners/Marcadores.h"
#include "tests/runners/ModeloRelatorio.h"
#include "tests/runners/TextoPaginas.h"
#include "tests/support/MessageScript.h"
#include "ui/nActionList_U.h"
#include "ui/nPageControl_U.h"
#include "viewer/nrwPreview.h"

namespace {

// Standard strings let a failed comparison print readable text.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// The form is a plain pointer that TearDown deletes, so it goes while the action, the database and
// the model it was built on still exist.
class FrmReportFabrica : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        runnerstest::IniciarRelatoriosDeModulo();
        Acao.SetName(QStringLiteral("actVendas"));
        Acao.SetCaption(QStringLiteral("Listagem"));
        Acao.SetCategory(QStringLiteral("100 Relatórios\\010 Comercial"));
        Acao.SetNomeArquivo(QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/report/Listagem.nrw"));
        Acao.SetTipo(0);
    }
    void TearDown() override {
        // Still null when a test stopped before making its form; deleting null does nothing.
        delete Form;
        nTipos::ResetTipoConAtual();
        testutil::TScriptedFixture::TearDown();
    }

    runnerstest::TModeloRelatorio Modelo;
    moduloteste::TBancoModulo Banco{false, vendasteste::Statements(QStringLiteral("vendas-firebird.sql"))};
    TnActionPower Acao;
    TnFrmReport* Form = nullptr;
};

TEST_F(FrmReportFabrica, AKindZeroActionOpensTheReportFormAndThePreviewRunsTheReport) {
    // The kind picks the class: 0 leads to the report routine, which the cast below confirms.
    TnDM* DM = nDM_U::CriarDMClasse(nUtilForm::GetActionPowerInfoClass(0), &Acao, QStringLiteral("Vendas"));
    auto* Relatorio = dynamic_cast<TnDMReport*>(DM);
    ASSERT_NE(Relatorio, nullptr);
    Form = dynamic_cast<TnFrmReport*>(Relatorio->CriarForm());
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->GetDMPower(), Relatorio);
    EXPECT_EQ(S(Form->Caption()), "Relatórios \\ Comercial \\ Listagem");
    EXPECT_EQ(Relatorio->nrwReport->Preview(), Form->nrwPreview());
    EXPECT_FALSE(Relatorio->nrwReport->DisplayParams());

    TnDMConexao& Conexao = *Banco.DM;
    const Integer Antes = Conexao.ContadorControleConexao;
    std::vector<Integer> Durante;
    QString Falha;
    // Runs inside each report run and notes the counter before it may throw, so a failing run
    // leaves its entry too.
    Relatorio->nrwReport->OnBeforeReport = [&](TObject*) {
        Durante.push_back(Conexao.ContadorControleConexao);
        if (!Falha.isEmpty()) {
            throw Exception(Falha);
        }
    };
    Form->SetBounds(0, 0, 900, 600);
    Form->Show();
    QApplication::setActiveWindow(Form->Widget());
    testforms::Flush();
    // The character 2 switches to the second page as its accelerator would, and entering that page
    // starts the report.
    ASSERT_TRUE(Form->nPageControl()->DialogChar(u'2'));
    testforms::Flush();
    EXPECT_EQ(Form->nPageControl()->ActivePage(), Form->TabSheetVisual());
    const Integer Paginas = Form->nrwPreview()->PageCount();
    EXPECT_GT(Paginas, 0);
    // The answer carries the page count, so three pages give "PageCount:3#OK". The single entry in
    // Durante checked next shows that the self-test started no second run.
    EXPECT_EQ(S(Form->SelfTest(QString(), QString())), S(QStringLiteral("PageCount:%1#OK").arg(Paginas)));
    ASSERT_EQ(Durante.size(), 1u);
    EXPECT_EQ(Durante[0], Antes + 1) << "suspended during the run";
    EXPECT_EQ(Conexao.ContadorControleConexao, Antes);

    // A run that fails resumes the control as well.
    Falha = QStringLiteral("falhou");
    EXPECT_THROW(Form->ActionExecutarPower()->Execute(), Exception);
    ASSERT_EQ(Durante.size(), 2u);
    // Equal entries mean the suspension did not pile up: the counter rose by one from the same
    // base in both runs.
    EXPECT_EQ(Durante[0], Durante[1]);
    EXPECT_EQ(Conexao.ContadorControleConexao, Antes);
}

TEST_F(FrmReportFabrica, LeavingTheParameterTabWritesTheFramesIntoTheQueryFilter) {
    TnDM* DM = nDM_U::CriarDMClasse(nUtilForm::GetActionPowerInfoClass(0), &Acao, QStringLiteral("Vendas"));
    auto* Relatorio = dynamic_cast<TnDMReport*>(DM);
    ASSERT_NE(Relatorio, nullptr);
    TnrwReport* R = Relatorio->nrwReport;
    Integer Indice = -1;
    // AddValue returns the new value, to which the filter is chained. The text in brackets is what
    // yields the parameter Cliente once the parameters are compiled, and this must precede
    // CriarForm so the form gets a frame for it.
    R->Queries(0)->Filter()->AddValue(0, QStringLiteral("VENDAS"), QStringLiteral("CLIENTE"), Indice)
        ->AddFilter(1, npqFilterEqual, QStringLiteral("[Cliente]|"), false, true);
    R->CompileParamsMake(false);
    ASSERT_TRUE(R->Params()->ParamExists(QStringLiteral("Cliente")));
    Form = dynamic_cast<TnFrmReport*>(Relatorio->CriarForm());
    ASSERT_NE(Form, nullptr);
    Form->SetBounds(0, 0, 900, 600);
    Form->Show();
    QApplication::setActiveWindow(Form->Widget());
    testforms::Flush();
    auto Texto = [this] { return runnerstest::TextoPaginas(*Form, QStringLiteral("filtro.pdf")); };
    // The second round shows that a new value replaces the earlier one in the filter instead of
    // joining it.
    for (const char* Cliente : {"Casa", "Delta"}) {
        // After the first round the preview page is active, so the form is taken back to its
        // parameters before the page is left again.
        Form->SetarFocoPrimeiro();
        // Sets only the control; the filter must receive the value when the page changes.
        R->Params()->SetControlValue(QStringLiteral("Cliente"), QString::fromUtf8(Cliente));
        ASSERT_TRUE(Form->nPageControl()->DialogChar(u'2'));
        testforms::Flush();
        ASSERT_EQ(Form->nPageControl()->ActivePage(), Form->TabSheetVisual());
        const QString T = Texto();
        EXPECT_TRUE(T.contains(QString::fromUtf8(Cliente))) << Cliente;
        // The chosen client must appear and the other three must not, so for "Casa" the text may
        // hold neither ACME, Delta nor Bem.
        for (const char* Outro : {"ACME", "Casa", "Delta", "Bem"}) {
            if (QString::fromUtf8(Outro) != QString::fromUtf8(Cliente)) {
                EXPECT_FALSE(T.contains(QString::fromUtf8(Outro))) << Cliente << " " << Outro;
            }
        }
    }
}

}  // namespace
