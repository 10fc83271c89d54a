// The portal routing of a report's publication: the entry that hands portal kinds to the sending
// managers under the new portal flow, and, inside the dialog, the document-portal publication
// that a robot configuration (on Firebird and PostgreSQL) turns into robot documents kept in the
// hidden parameter "pZuviReportPapira".
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "core/nUtilConfig.h"
#include "core/nZuviRelatorios_U.h"
#include "data/nDataInicializacao.h"
#include "frames/nFraControle_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/os/Process.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqParams.h"
#include "queryeditor/npqEnvioPortal.h"
#include "queryeditor/npqFile1.h"
#include "queryeditor/npqFile2.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/queryeditor/KeyDictionary.h"
#include "tests/queryeditor/MessageLog.h"
#include "tests/queryeditor/NovoPapira.h"
#include "tests/queryeditor/PortalRobo.h"
#include "tests/queryeditor/StandInPreview.h"
#include "tests/support/MessageScript.h"
#include "tests/support/ProgramaTeste.h"

namespace {

// Turns the text into UTF-8, so a failed comparison prints readable accents.
std::string S(const QString& T) {
    return T.toStdString();
}

// Stands for the sending managers. The members are static so that the handler, which captures
// nothing, can reach them. SetUp empties Chamadas but leaves Resposta alone, so a test that
// depends on the answer has to set it.
struct TGerente {
    static inline QStringList Chamadas;
    static inline bool Resposta = true;
};

class ExportRouting : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        nData::Inicializar();
        nFrames::Inicializar();
        testutil::DefinirModuloPrograma(Out.path(), 1);
        Rec.Temp = Out.path();
        TGerente::Chamadas.clear();
        // Records the kind as a number, followed by three flags: no query given, preview given,
        // parameters given. A call with kind 2, a null query and both other pointers set is stored
        // as "2 1 1 1".
        npqEnvioPortal::GerenteEnvio.Definir(
            [](TnrwTipoEnvio T, TnpqPowerQuery* D, IReportPreview* P, TnpqPowerParam* Par) {
                TGerente::Chamadas << QStringLiteral("%1 %2 %3 %4")
                                          .arg(T)
                                          .arg(D == nullptr)
                                          .arg(P != nullptr)
                                          .arg(Par != nullptr);
                return TGerente::Resposta;
            });
    }
    void TearDown() override {
        // The handler lives outside the fixture and would stay registered for later tests, so it
        // is taken out here.
        npqEnvioPortal::GerenteEnvio.Limpar();
        nUtil::DefinirArquivoPrograma(QString());
        TScriptedFixture::TearDown();
    }
    QTemporaryDir Out;
    testutil::TStandInPreview Rec;
    TnpqPowerParam Params;
};

// Goes through the old flow, the new flow and the new flow without a handler. The managers may be
// called in the second stage alone, and there just for the two portal kinds.
TEST_F(ExportRouting, NewFlowHandsPortalKindsToTheManagersOthersToTheDialog) {
    {
        // Kept in its own block so that this setting ends before the one for the new flow is
        // created.
        testutil::TNovoPapira Novo(false);
        for (TnrwTipoEnvio K : {nrwteArquivo, nrwteEmail, nrwtePapira, nrwteNexalo}) {
            Script.ExpectModal(QStringLiteral("frmnpqExport")).Do([](TModalWindow& W) {
                TLiveWindow(W).Click(QStringLiteral("cmdCancel"));
            });
            // Cancel makes the entry return False. Since the script expects one dialog per kind, a
            // kind routed elsewhere would leave that expectation unmet.
            EXPECT_FALSE(npqFile1::ShowReportExportDialog(nullptr, &Rec, &Params, K)) << K;
        }
        EXPECT_TRUE(TGerente::Chamadas.isEmpty());
    }
    testutil::TNovoPapira Novo(true);
    for (bool Resposta : {true, false}) {
        TGerente::Resposta = Resposta;
        // The manager's answer is passed back unchanged, which is why both True and False are
        // tried. No dialog is queued here, as none may open.
        EXPECT_EQ(npqFile1::ShowReportExportDialog(nullptr, &Rec, &Params, nrwtePapira), Resposta);
        EXPECT_EQ(npqFile1::ShowReportExportDialog(nullptr, &Rec, &Params, nrwteNexalo), Resposta);
    }
    // Two rounds of two calls: 2 is nrwtePapira and 3 is nrwteNexalo. The first flag is 1 because
    // the query passed in is null.
    EXPECT_EQ(S(TGerente::Chamadas.join(u'|')), "2 1 1 1|3 1 1 1|2 1 1 1|3 1 1 1");
    for (TnrwTipoEnvio K : {nrwteArquivo, nrwteEmail}) {
        Script.ExpectModal(QStringLiteral("frmnpqExport")).Do([](TModalWindow& W) {
            TLiveWindow(W).Click(QStringLiteral("cmdCancel"));
        });
        EXPECT_FALSE(npqFile1::ShowReportExportDialog(nullptr, &Rec, &Params, K));
    }
    // Still the four calls from above, so the file and e-mail kinds went to the dialog without
    // reaching the manager.
    EXPECT_EQ(TGerente::Chamadas.size(), 4);
    // With no handler a portal kind must raise an error under the new flow; it does not fall back
    // to the dialog.
    npqEnvioPortal::GerenteEnvio.Limpar();
    try {
        npqFile1::ShowReportExportDialog(nullptr, &Rec, &Params, nrwtePapira);
        FAIL() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "Erro: O envio ao portal precisa do envio de documentos");
    }
}

// Checks the query text and its bound values without running it, so no database is needed.
TEST(ExportRobotQuery, ValuesAreBoundAndTheTaxConditionNeedsTheGroup) {
    // The action gives the first condition, the group the second and the tax the third. The tax
    // counts only together with the group: with CodigoImposto alone one value is bound instead of
    // three. An action that is missing, empty or not a string gives no condition, nor does text
    // that is not a JSON object.
    const struct {
        const char* Atributo;
        const char* Condicoes;
        int Valores;
    } Casos[] = {
        {"{\"Action\":\"actDARF\",\"CodigoGrupoImposto\":\"3\",\"CodigoImposto\":\"10\"}",
         "PM.MENUTARNEX = :MENUTARNEX and P.CODIGOGRUPOIMPOSTO = :CODIGOGRUPOIMPOSTO and P.CODIGOIMPOSTO = "
         ":CODIGOIMPOSTO",
         3},
        {"{\"Action\":\"actDARF\",\"CodigoImposto\":\"10\"}", "PM.MENUTARNEX = :MENUTARNEX", 1},
        {"{\"Action\":\"act'x\"}", "PM.MENUTARNEX = :MENUTARNEX", 1},
        {"{\"Action\":7}", "", 0},
        {"{\"Action\":\"\"}", "", 0},
        {"[\"Action\"]", "", 0},
        {"não é JSON", "", 0},
    };
    for (const auto& C : Casos) {
        // A fresh list per case, so the count below is that of this call alone.
        QVariantList V;
        const QString Sql = TfrmnpqExport::GetSQLEnvioPapira(QString::fromUtf8(C.Atributo), V);
        EXPECT_EQ(V.size(), C.Valores) << C.Atributo;
        // Takes what follows the first " where "; a text without it yields an empty string, which
        // is what the refused attributes expect.
        EXPECT_EQ(S(Sql.section(QStringLiteral(" where "), 1)), C.Condicoes) << C.Atributo;
        // Values such as act'x must travel in the list and not in the text, so no quote may appear
        // in the SQL.
        EXPECT_FALSE(Sql.contains(u'\'')) << C.Atributo;
    }
}

using testutil::AtributoDarf;

// Runs each test on both databases. SetUp opens the tables and gives the preview an attribute that
// matches a robot configuration; a test changes Rec, then calls Configure or Publicar.
class ExportRobot : public testutil::TScriptedFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        nData::Inicializar();
        nFrames::Inicializar();
        testutil::DefinirModuloPrograma(Out.path(), 1, "Tarnex");
        testutil::RegistrarChavesDicionario();
        Banco.AbrirNoEsquema();
        Rec.Temp = Out.path();
        Rec.Titulo = "Guia";
        Rec.Atributos = AtributoDarf;
        Portal = std::make_unique<testutil::TPortalRobo>();
    }
    void TearDown() override {
        // The dialog goes first: it holds pointers to Rec and Params and works against what Portal
        // has set up.
        Dlg.reset();
        Portal.reset();
        nUtil::ReiniciarProduto();
        TScriptedFixture::TearDown();
    }
    // Prepares the portal page without showing the dialog. The reference is valid until the next
    // Configure or Publicar, since both replace Dlg.
    TfrmnpqExport& Configure() {
        Dlg.reset(rtl::CreateForm<TfrmnpqExport>(nullptr));
        Dlg->PowerParam = &Params;
        Dlg->Preview = &Rec;
        Dlg->TipoEnvio = nrwtePapira;
        // The pointers and the kind must be set before this call, which reads them to decide
        // whether a robot configuration applies.
        Dlg->Configurar2();
        return *Dlg;
    }
    // Sends once through a newly created dialog and returns its answer. Antes, when given, runs
    // before the portal page is filled in; left out, it is an empty function and is skipped.
    bool Publicar(const std::function<void(TfrmnpqExport&)>& Antes = {}) {
        // Queued ahead of ShowExportDialog2, which blocks until the click on OK closes the dialog.
        Script.ExpectModal(QStringLiteral("frmnpqExport")).Do([&](TModalWindow& W) {
            auto& F = testutil::FormOf<TfrmnpqExport>(W);
            if (Antes) {
                Antes(F);
            }
            testutil::PreencherPaginaPortal(F);
            TLiveWindow(W).Click("cmdOK");
        });
        Dlg.reset(rtl::CreateForm<TfrmnpqExport>(nullptr));
        return Dlg->ShowExportDialog2(nullptr, &Rec, &Params, nrwtePapira);
    }

    QTemporaryDir Out;
    moduloteste::TBancoModulo Banco{GetParam(), testutil::TabelasRobo};
    testutil::TStandInPreview Rec;
    TnpqPowerParam Params;
    std::unique_ptr<testutil::TPortalRobo> Portal;
    std::unique_ptr<TfrmnpqExport> Dlg;
};

// When a configuration matches, the format, the document type and the subject come from it and
// their controls are locked.
TEST_P(ExportRobot, AMatchingConfigurationFixesFormatTypeAndSubject) {
    TfrmnpqExport& F = Configure();
    EXPECT_TRUE(F.EnviarPapiraViaZuvi());
    EXPECT_TRUE(F.cmbType->Items()->Strings(F.cmbType->ItemIndex()).startsWith("PDF (*.pdf) - "));
    EXPECT_FALSE(F.cmbType->Enabled());
    TnFraControle* Tipo = TfrmnpqExport::Campo(F.TabSheetPapira, "Tipo");
    EXPECT_EQ(S(Tipo->Text()), "Guias");
    EXPECT_FALSE(Tipo->Enabled());
    TnFraControle* Assunto = TfrmnpqExport::Campo(F.TabSheetPapira, "Assunto");
    EXPECT_EQ(S(Assunto->Text()), "Guia - Federais");
    EXPECT_FALSE(Assunto->Enabled());
    // Another format first, then the portal page again: PDF and locked once more.
    F.SetarTipoEnvio(nrwteArquivo);
    EXPECT_TRUE(F.cmbType->Enabled());
    F.cmbType->SetItemIndex(0);
    F.SetarTipoEnvio(nrwtePapira);
    EXPECT_TRUE(F.cmbType->Items()->Strings(F.cmbType->ItemIndex()).startsWith("PDF (*.pdf) - "));
    EXPECT_FALSE(F.cmbType->Enabled());
}

// Each case configures a new dialog with another attribute. A match locks the format, so cmbType
// is enabled exactly when nothing matches.
TEST_P(ExportRobot, WithoutRobotActionOrConfigurationThePageStaysFree) {
    // Group 4 is well formed but has no configuration, so it does not match. Tax 99 does match:
    // without a group the tax is dropped and the action alone decides.
    const struct {
        const char* Atributo;
        bool Casa;
    } Casos[] = {{"{\"Action\":\"actOutra\"}", false},
                 {"{\"Action\":\"act'x\"}", false},
                 {"{\"CodigoGrupoImposto\":\"3\"}", false},
                 {"não é JSON", false},
                 {"{\"Action\":\"actDARF\",\"CodigoGrupoImposto\":\"4\"}", false},
                 // "CodigoImposto" without the group adds no condition.
                 {"{\"Action\":\"actDARF\",\"CodigoImposto\":\"99\"}", true}};
    for (const auto& C : Casos) {
        // Set before Configure, since the attribute is read while the dialog is being configured.
        Rec.Atributos = QString::fromUtf8(C.Atributo);
        TfrmnpqExport& F = Configure();
        EXPECT_EQ(F.EnviarPapiraViaZuvi(), C.Casa) << C.Atributo;
        EXPECT_EQ(F.cmbType->Enabled(), !C.Casa) << C.Atributo;
    }
    // Even the matching attribute must leave the page free once this is cleared, so a
    // configuration alone is not enough.
    npqEnvioPortal::RoboAtivo.Limpar();
    Rec.Atributos = AtributoDarf;
    TfrmnpqExport& G = Configure();
    EXPECT_FALSE(G.EnviarPapiraViaZuvi());
    EXPECT_TRUE(G.cmbType->Enabled());
}

// Publishes three times with the same Params: under another product, then twice under "Tarnex".
// The documents end up in a parameter instead of being uploaded.
TEST_P(ExportRobot, OkStoresOneRobotDocumentPerFileInTheHiddenParameter) {
    // Another product collects no robot documents.
    testutil::DefinirModuloPrograma(Out.path(), 1, "Produto01");
    ASSERT_TRUE(Publicar());
    // The parameter is created even when nothing was collected, holding an empty JSON list.
    EXPECT_EQ(S(Params.Param("pZuviReportPapira")->AsString()), "[]");
    testutil::DefinirModuloPrograma(Out.path(), 1, "Tarnex");
    ASSERT_TRUE(Publicar());
    // In the robot flow the dialog itself uploads nothing; it leaves the documents in the
    // parameter.
    EXPECT_EQ(testutil::TPortalRobo::Uploads, 0);
    ASSERT_TRUE(Params.ParamExists("pZuviReportPapira"));
    TnpqParamItem* P = Params.Param("pZuviReportPapira");
    // The parameter carries data between parts of the program, so it must not show to the user,
    // demand input or have its value saved.
    EXPECT_FALSE(P->Visible());
    EXPECT_FALSE(P->Requerid());
    EXPECT_TRUE(P->NaoGravarValorIni());
    const QList<TnZuviRelatorios> L = nZuviRelatorios_U::LerRelatorios(P->AsString());
    ASSERT_EQ(L.size(), 1);
    // The file lies in the preview's temporary folder and its name starts with the title "Guia".
    // What follows the title is left open on purpose of the check, which looks at the start and
    // the ending.
    EXPECT_TRUE(L[0].Arquivo.startsWith(Out.path() + "/Guia") && L[0].Arquivo.endsWith(".pdf"));
    EXPECT_EQ(S(L[0].Atributo), S(AtributoDarf));
    // Four fields joined in one text: the document type, the company, the establishment and the
    // federal registration.
    EXPECT_EQ(S(L[0].CategoriaPapira + u'|' + L[0].CodigoEmpresa + u'|' + L[0].CodigoEstab + u'|' +
                L[0].InscrFederal),
              "Guias|1|1|12345678000195");
    EXPECT_TRUE(L[0].TemConfiguracao);

    // A second send replaces the value.
    const Integer Antes = Params.Count();
    ASSERT_TRUE(Publicar());
    EXPECT_EQ(Params.Count(), Antes);
    EXPECT_EQ(nZuviRelatorios_U::LerRelatorios(Params.Param("pZuviReportPapira")->AsString()).size(), 1);
}

// Bool() yields false and true, so each TEST_P runs twice, once per database, and NomeBanco
// supplies the name of each run.
INSTANTIATE_TEST_SUITE_P(Bancos, ExportRobot, ::testing::Bool(), moduloteste::NomeBanco);

}  // namespace
