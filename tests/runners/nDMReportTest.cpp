// The report routine without a database: made by the factory for a report action (kind 0) or by
// the plain constructor, its page setup per report (the file's copy, the user's in the program
// ini, the setup dialog), its parameters answered by name, and the background result (the count
// back for reports, unsafe file names refused).
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <memory>

#include "TarnexPaths.h"
#include "core/nUtilArquivo/Ini.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U/ClientDataSet.h"
#include "data/datasets/nDM_U.h"
#include "data/nDataInicializacao.h"
#include "forms/nUtilForm.h"
#include "platform/classes/IniFile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Forms.h"
#include "query/npqClass/npqEditorHooks.h"
#include "query/npqClass/npqParams.h"
#include "report/nrwClass.h"
#include "runners/nDMReport_U.h"
#include "runners/nRunnersInicializacao.h"
#include "tests/runners/ModeloRelatorio.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "ui/nActionList_U.h"

namespace {

// Stands in for a report's own form, so that a test can tell it from the general form class by its
// type.
class TfrmRelatorioTeste : public TnFrmVisPower {
    TARNEX_CLASS(TfrmRelatorioTeste, TnFrmVisPower)
public:
    using TnFrmVisPower::TnFrmVisPower;
};
TARNEX_IMPLEMENT_CLASS(TfrmRelatorioTeste) {}

// A report whose form class is given by the test.
class TdmRelatorioForm : public TnDMReport {
    TARNEX_CLASS(TdmRelatorioForm, TnDMReport)
public:
    using TnDMReport::TnDMReport;
    // Answers from a field, so a test can change the form class on a module that already exists,
    // for instance to a name nobody registered.
    QString PegarNomeFormPadrao() override { return Classe; }
    QString Classe = QStringLiteral("TfrmRelatorioTeste");
};
TARNEX_IMPLEMENT_CLASS(TdmRelatorioForm) {}

std::string S(const QString& T) {
    return T.toStdString();
}

QString Listagem() {
    return QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/report/Listagem.nrw");
}

// The ini section of a report emptied (before and after a test).
void LimparSecao(const QString& Secao) {
    auto Ini = nUtilArquivo::AbrirIniPrograma();
    Ini->EraseSection(Secao);
    // The section is erased in the object in memory. Without this write the next AbrirIniPrograma
    // would still find the old keys.
    nUtilArquivo::GravarIni(*Ini);
}

// A background executor that keeps the callbacks for the test to answer.
class TExecutorGuardado : public TnExecutorParalelo {
public:
    // Nothing is answered here, so ExecucoesParalelas stays at 1 after ExecutarParalelo until the
    // test calls the stored callback.
    void Executar(TnDMPower* /*ARotina*/, const TnResultadoParaleloEvent& ACallback) override {
        Callbacks.push_back(ACallback);
    }
    std::vector<TnResultadoParaleloEvent> Callbacks;
};

class DMReport : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        nRunners::Inicializar();
        nData::Inicializar();
        Acao.SetName(QStringLiteral("actVendas"));
        Acao.SetNomeArquivo(Listagem());
        Acao.SetTipo(0);
        // The page setup is kept under the action's name and read when a module is created. Keys
        // left by an interrupted run would otherwise replace the file's values in these tests.
        LimparSecao(QStringLiteral("actVendas"));
    }
    void TearDown() override {
        LimparSecao(QStringLiteral("actVendas"));
        testutil::TScriptedFixture::TearDown();
    }

    // The module the form framework makes for the action.
    std::unique_ptr<TnDMReport> PelaFabrica(const QString& Nome = QStringLiteral("Vendas")) {
        TClass Classe = nUtilForm::GetActionPowerInfoClass(0);
        // The action and the name go through the same factory call for all tests. A class that is
        // not a report gives null in the cast, which the first test checks for before using the
        // module.
        return std::unique_ptr<TnDMReport>(dynamic_cast<TnDMReport*>(nDM_U::CriarDMClasse(Classe, &Acao, Nome)));
    }

    // A user parameter whose value expression fills it when the expressions run.
    static TnpqParamItem* ParametroCalculado(TnDMReport& DM) {
        TnpqParamDef Def;
        Def.Alias = QStringLiteral("pCalculado");
        Def.ParType = npqptUser;
        // The parameter starts with no value and gets "calculado" only from this expression, so
        // its value tells whether the expressions were run.
        Def.ExpressaoValue = QStringLiteral("calculado");
        DM.nrwReport->Params()->AddParam(Def);
        return DM.nrwReport->Params()->Param(QStringLiteral("pCalculado"));
    }

    TnActionPower Acao;
    // Member order: the model file and module exist before the first test body and go after it.
    runnerstest::TModeloRelatorio Modelo;
};

TEST_F(DMReport, TheFactoryMakesTheReportOfAKindZeroActionWithItsDefinitionLoaded) {
    auto DM = PelaFabrica();
    ASSERT_NE(DM, nullptr) << "kind 0 is the report routine";
    EXPECT_TRUE(DM->Criado());
    EXPECT_EQ(DM->Action(), &Acao);
    EXPECT_EQ(S(DM->nrwReport->ReportName), "actVendas");
    EXPECT_EQ(S(DM->GetObjectName()), "Vendas");
    EXPECT_EQ(DM->nrwReport->ObjectCount(), 6) << "the file's items";
    EXPECT_EQ(S(DM->nrwReport->Queries(0)->Tables(0)->TableName()), "VENDAS");
    EXPECT_TRUE(DM->nrwReport->Params()->SeparadoresUsar());
    EXPECT_TRUE(DM->nrwReport->Params()->ParamExists(QStringLiteral("ReportFor"))) << "parameters compiled";
    EXPECT_EQ(DM->PegarTipoObjeto(), ntoRelatorio);
    EXPECT_EQ(S(DM->PegarNomeFormPadrao()), "TnFrmReport");
    // The module's components are reached by name.
    EXPECT_EQ(DM->FindComponent(QStringLiteral("nrwReport")), DM->nrwReport);
    // The component is found as a TComponent, so the member is converted to that base before the
    // two addresses are compared.
    EXPECT_EQ(DM->FindComponent(QStringLiteral("nClientDataSet")), static_cast<TComponent*>(DM->nClientDataSet));
    EXPECT_EQ(DM->nrwReport->DataQuery(), static_cast<TDataSet*>(DM->nSQLDataSet));
    // The report stands on the global data model, which the routine's creation loaded.
    EXPECT_EQ(DM->nrwReport->DataModel(), Modelo.Modelo());
    // One table here against none in the plain constructor's test: creating the routine for an
    // action is what loads the shared model.
    EXPECT_EQ(Modelo.Modelo()->TableCount(), 1);
}

TEST_F(DMReport, ThePlainConstructorLoadsNothingAndRunsNoExpressions) {
    TForm Form(nullptr);
    TnDMReport Plain;
    EXPECT_FALSE(Plain.Criado());
    EXPECT_EQ(Plain.nrwReport->ObjectCount(), 0);
    EXPECT_TRUE(Plain.nrwReport->ReportName.isEmpty());
    EXPECT_FALSE(Plain.nrwReport->Params()->SeparadoresUsar());
    EXPECT_EQ(Modelo.Modelo()->TableCount(), 0) << "the model is left to the launcher";
    EXPECT_EQ(Plain.nrwReport->DataModel(), Modelo.Modelo()) << "but the report is bound to it";
    TnpqParamItem* P = ParametroCalculado(Plain);
    // The form is supplied so that the missing evaluator is the one reason left for the empty
    // value. The factory's module below is empty for the other reason, having no form yet, and
    // gets the value once it has both.
    Plain.FForm = &Form;
    Plain.DoOnChangeExpression(nullptr);
    EXPECT_EQ(S(P->Value()), "") << "no evaluator";

    // The routine's road evaluates: the contrast shows the test would see a run.
    auto DM = PelaFabrica();
    TnpqParamItem* Q = ParametroCalculado(*DM);
    DM->DoOnChangeExpression(nullptr);
    EXPECT_EQ(S(Q->Value()), "") << "no form yet";
    DM->FForm = &Form;
    DM->DoOnChangeExpression(nullptr);
    EXPECT_EQ(S(Q->Value()), "calculado");
    // The form is a local object of the test, so the module gives up its pointer before both are
    // destroyed.
    DM->FForm = nullptr;
}

TEST_F(DMReport, TheUsersSetupIsReadOverTheFilesAndTheDefaultButtonGoesBackToTheFile) {
    {
        // Written before the module is made, because the saved setup is read during creation.
        // MarginLeft is left out on purpose, to see the file's 0.0 come through.
        auto Ini = nUtilArquivo::AbrirIniPrograma();
        Ini->WriteFloat(QStringLiteral("actVendas"), QStringLiteral("MarginTop"), 1.5);
        Ini->WriteFloat(QStringLiteral("actVendas"), QStringLiteral("PageWidth"), 9.25);
        // The page size is kept as the number of its enumeration value, so the test writes and
        // reads it with the same cast.
        Ini->WriteInteger(QStringLiteral("actVendas"), QStringLiteral("PageSize"), static_cast<Integer>(npqPageA4));
        nUtilArquivo::GravarIni(*Ini);
    }
    auto DM = PelaFabrica();
    TnpqPage* Pagina = DM->nrwReport->Page();
    EXPECT_DOUBLE_EQ(Pagina->MarginTop(), 1.5);
    EXPECT_DOUBLE_EQ(Pagina->PageWidth(), 9.25);
    EXPECT_EQ(Pagina->PageSize(), npqPageA4);
    EXPECT_DOUBLE_EQ(Pagina->MarginLeft(), 0.0) << "a key not saved keeps the file's value";

    // Saved: the seven keys.
    Pagina->SetMarginBottom(0.75);
    // Saves what the page holds now: the 1.5, 9.25 and A4 that came from the ini, plus the bottom
    // margin just set to 0.75.
    DM->GravarSetupPage();
    {
        auto Ini = nUtilArquivo::AbrirIniPrograma();
        for (const char* Chave :
             {"MarginBottom", "MarginLeft", "MarginRight", "MarginTop", "PageHeight", "PageWidth", "PageSize"}) {
            EXPECT_TRUE(Ini->ValueExists(QStringLiteral("actVendas"), QString::fromLatin1(Chave))) << Chave;
        }
        EXPECT_DOUBLE_EQ(Ini->ReadFloat(QStringLiteral("actVendas"), QStringLiteral("MarginBottom"), 0), 0.75);
        EXPECT_EQ(Ini->ReadInteger(QStringLiteral("actVendas"), QStringLiteral("PageSize"), -1),
                  static_cast<Integer>(npqPageA4));
    }

    // The default size: the file's setup, not the saved one.
    DM->DoTamanhoPadrao(nullptr);
    // Each value differs from the one before the call: 1.5 becomes 0.0, 0.75 becomes 0.0, 9.25
    // becomes 8.5 and A4 becomes Letter. The page object is the same, so the pointer taken earlier
    // still serves.
    EXPECT_DOUBLE_EQ(Pagina->MarginTop(), 0.0);
    EXPECT_DOUBLE_EQ(Pagina->MarginBottom(), 0.0);
    EXPECT_DOUBLE_EQ(Pagina->PageWidth(), 8.5);
    EXPECT_EQ(Pagina->PageSize(), npqPageLetter);

    // A second module of the same report starts from what was saved.
    auto Outro = PelaFabrica(QStringLiteral("Vendas2"));
    // Going back to the file's setup changed the page in memory and not the ini, so the 0.75 saved
    // earlier is what a new module reads.
    EXPECT_DOUBLE_EQ(Outro->nrwReport->Page()->MarginBottom(), 0.75);
}

TEST_F(DMReport, TheSetupDialogNeedsTheQueryEditorAndSavesWhatItConfirms) {
    auto DM = PelaFabrica();
    try {
        // Called before a setup hook is installed, so it must raise a message and not return as if
        // the user had cancelled.
        DM->SetupPage();
        ADD_FAILURE() << "no setup dialog exists yet";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "Erro: A configuração de página precisa do editor de consultas");
    }

    // The hook is global and the lambda below refers to a local variable, so it is removed however
    // the test ends.
    struct TGanchoSetup {
        ~TGanchoSetup() { npqEditor::Hooks().Setup = nullptr; }
    } Restaurar;
    DM->nrwReport->Page()->SetMarginTop(1.25);
    bool Confirmar = true;
    npqEditor::Hooks().Setup = [&Confirmar](TnpqPowerQuery& D, bool OnlyPage, const TNotifyEvent& OnTamanhoPadrao) {
        EXPECT_TRUE(OnlyPage);
        // Followed through: the top margin is 1.25 when the dialog opens, the default button takes
        // it back to the file's 0.0, and the left margin is then set to 0.5. The ini must hold 0.0
        // and 0.5, not 1.25.
        OnTamanhoPadrao(nullptr);  // the dialog's default button
        D.Page()->SetMarginLeft(0.5);
        return Confirmar;
    };
    EXPECT_TRUE(DM->SetupPage());
    auto Ini = nUtilArquivo::AbrirIniPrograma();
    // The fallback -1 is no value used here, so a key that was not written cannot pass for a saved
    // 0.0.
    EXPECT_DOUBLE_EQ(Ini->ReadFloat(QStringLiteral("actVendas"), QStringLiteral("MarginTop"), -1), 0.0);
    EXPECT_DOUBLE_EQ(Ini->ReadFloat(QStringLiteral("actVendas"), QStringLiteral("MarginLeft"), -1), 0.5);

    // The confirmed dialog has just saved this section. It is emptied so that its absence after
    // the cancelled one proves that nothing was written.
    LimparSecao(QStringLiteral("actVendas"));
    Confirmar = false;
    EXPECT_FALSE(DM->SetupPage());
    EXPECT_FALSE(nUtilArquivo::AbrirIniPrograma()->SectionExists(QStringLiteral("actVendas"))) << "cancelled: nothing saved";
}

TEST_F(DMReport, ValuesAreExchangedByAliasOrByPAndTheNameWithoutAnyMessage) {
    auto DM = PelaFabrica();
    TnpqPowerParam* Params = DM->nrwReport->Params();
    for (const char* Alias : {"Empresa", "pX"}) {
        TnpqParamDef Def;
        Def.Alias = QString::fromLatin1(Alias);
        // The value repeats the alias behind a "v", as in "vpX", so the result shows which
        // parameter answered.
        Def.Value = QStringLiteral("v") + Def.Alias;
        Def.ParType = npqptUser;
        Params->AddParam(Def);
    }
    struct TCaso {
        const char* Campo;
        bool Achou;
        const char* Valor;
    };
    // "Empresa" matches its alias directly, "X" is found as "pX", "px" matches "pX" without regard
    // to case, and "Y" fits neither way, giving false and an empty value.
    for (const TCaso& C : {TCaso{"Empresa", true, "vEmpresa"}, TCaso{"X", true, "vpX"}, TCaso{"px", true, "vpX"},
                           TCaso{"Y", false, ""}}) {
        // Switched off beforehand, so that finding it on afterwards shows the lookup sets it and
        // does not merely leave it alone. This must hold for the name that is not found too.
        Params->ShowError = false;
        QVariant V;
        EXPECT_EQ(DM->PegarValor(QString::fromLatin1(C.Campo), V), C.Achou) << C.Campo;
        EXPECT_EQ(S(V.toString()), C.Valor) << C.Campo;
        EXPECT_TRUE(Params->ShowError) << "on again after the lookup";
    }
    QVariant Novo(QStringLiteral("7"));
    EXPECT_TRUE(DM->SetarValor(QStringLiteral("X"), Novo));
    EXPECT_EQ(S(Params->Param(QStringLiteral("pX"))->Value()), "7");
    // An unknown name is reported by the result alone: no exception and no dialog.
    EXPECT_FALSE(DM->SetarValor(QStringLiteral("Nenhum"), Novo));
}

TEST_F(DMReport, ParameterValuesGoToAFileAndComeBack) {
    auto DM = PelaFabrica();
    TnpqPowerParam* Params = DM->nrwReport->Params();
    TnpqParamDef Def;
    Def.Alias = QStringLiteral("pX");
    Def.Value = QStringLiteral("salvo");
    Def.ParType = npqptUser;
    Params->AddParam(Def);
    const QString Arquivo = testutil::TempPath(QStringLiteral("relatorio_parametros.npr"));
    EXPECT_EQ(S(DM->SalvarParam(Arquivo, false)), S(Arquivo));
    // Changed between saving and opening, so "salvo" can only have come from the file.
    Params->Param(QStringLiteral("pX"))->SetValue(QStringLiteral("outro"));
    EXPECT_EQ(S(DM->AbrirParam(Arquivo)), S(Arquivo));
    EXPECT_EQ(S(Params->Param(QStringLiteral("pX"))->Value()), "salvo");
    EXPECT_TRUE(DM->PegarTextParams().contains(QStringLiteral("pX=salvo"))) << S(DM->PegarTextParams());
    QFile::remove(Arquivo);
}

TEST_F(DMReport, TheFormIsTheReportsOwnClassWithTheActionsNameAsHelpKeyword) {
    // Registered classes stay for the whole process, so the class is looked up first and
    // registered once even if the test is repeated.
    if (nUtilForm::AcharClasse(QStringLiteral("TfrmRelatorioTeste")) == nullptr) {
        nUtilForm::RegistrarClasse(TfrmRelatorioTeste::StaticClass());
    }
    TdmRelatorioForm DM(nullptr, &Acao);
    DM.SetName(QStringLiteral("Vendas"));
    // The test holds the form through this pointer, while the module keeps its own in FForm and
    // returns it when CriarForm is called again.
    std::unique_ptr<TComponent> Form(DM.CriarForm());
    auto* F = dynamic_cast<TfrmRelatorioTeste*>(Form.get());
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(S(F->Name()), "frmVendas");
    EXPECT_EQ(S(F->HelpKeyword()), "Vendas");
    EXPECT_EQ(F->DMPower(), &DM);
    EXPECT_EQ(DM.CriarForm(), Form.get()) << "the open form is reused";
    Form.reset();
    // Cleared after the form is destroyed. CriarForm reuses a form it still has, so the next call
    // would otherwise not reach the class lookup that must fail.
    DM.FForm = nullptr;

    // No fallback to the process form: the factory's error.
    DM.Classe = QStringLiteral("TfrmRelatorioInexistente");
    try {
        DM.CriarForm();
        ADD_FAILURE() << "a form was made";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "Formulário 'TfrmRelatorioInexistente' não encontrado!");
    }
    // The failed attempt must leave no form behind, so a later call starts from nothing again.
    EXPECT_EQ(DM.FForm, nullptr);
}

TEST_F(DMReport, TheActivityIsTheReportsUntilOneIsLoaded) {
    auto DM = PelaFabrica();
    DM->nrwReport->Atividade = 12;
    // No activity was set on the module, so it answers with the report's 12. Once 30 is set, that
    // value wins although the report still holds 12.
    EXPECT_EQ(DM->Atividade(), 12);
    DM->SetAtividade(30);
    EXPECT_EQ(DM->Atividade(), 30);
}

TEST_F(DMReport, ABackgroundResultCountsTheRunBackAndRefusesFilesOutsideTheTemporaryFolder) {
    TExecutorGuardado Executor;
    nDMPower_U::DefinirExecutorParalelo(&Executor);
    // Clears the global pointer before Executor is destroyed, also when an assertion ends the test
    // early.
    struct TSemExecutor {
        ~TSemExecutor() { nDMPower_U::DefinirExecutorParalelo(nullptr); }
    } Restaurar;
    auto DM = PelaFabrica();

    // Without "Origem": nothing opened, and the pending count back to 0.
    DM->ExecutarParalelo();
    ASSERT_EQ(DM->ExecucoesParalelas(), 1);
    Executor.Callbacks.back()(QJsonObject{});
    EXPECT_EQ(DM->ExecucoesParalelas(), 0);

    // An absolute path, a step up, a step up hidden behind a subfolder ("sub/../../fora.nrp" comes
    // to "../fora.nrp") and the same step with a backslash. The last must be refused whatever
    // separator the platform uses.
    for (const char* Origem : {"/etc/passwd", "../fora.nrp", "sub/../../fora.nrp", "..\\fora.nrp"}) {
        DM->ExecutarParalelo();
        ASSERT_EQ(DM->ExecucoesParalelas(), 1) << Origem;
        try {
            Executor.Callbacks.back()(QJsonObject{{QStringLiteral("Origem"), QString::fromLatin1(Origem)}});
            ADD_FAILURE() << Origem << " was taken";
        } catch (const Exception& E) {
            // The message quotes the origin as it arrived, not a resolved path, so the text
            // differs from case to case.
            EXPECT_EQ(S(E.Message()), S(QStringLiteral("Resultado em segundo plano recusado: a origem \"%1\" deve ser "
                                                       "um arquivo dentro da pasta temporária.")
                                            .arg(QString::fromLatin1(Origem))));
        }
        // The exception leaves through the callback, so the count has to go down before it or on
        // the way out. Otherwise the run would stay pending and the next round would start from 1.
        EXPECT_EQ(DM->ExecucoesParalelas(), 0) << Origem << ": counted back also when refused";
    }
}

}  // namespace
