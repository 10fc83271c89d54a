// The report routine's run on the VENDAS fixture of the report-run tests, on embedded Firebird and
// on the PostgreSQL server: one pass or one pass per combination of separator values into one
// page store, the read-only transaction around it, the notifications with the page count, the
// language of the run, the failures (a pass that raises, a blank required parameter), the portal
// categories of PAPIRACATEGORIA and the timed commit after a page.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QThread>
#include <memory>
#include <vector>

#include "TarnexPaths.h"
#include "core/nTipos.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilAviso.h"
#include "core/nUtilLogar.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "data/nDataInicializacao.h"
#include "forms/nUtilForm.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/StdCtrls.h"
#include "query/nUtilIdiomaOrtografia_U.h"
#include "query/npqClass/npqParams.h"
#include "report/nrwClass.h"
#include "runners/nDMReport_U.h"
#include "runners/nRunnersInicializacao.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/report/VendasScript.h"
#include "tests/runners/Marcadores.h"
#include "tests/runners/ModeloRelatorio.h"
#include "tests/runners/SeparadorLoja.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "ui/nFraListaMensagem_U.h"
#include "ui/nListView_U.h"
#include "ui/nMessageDlg_U.h"
#include "ui/nActionList_U.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwView.h"

namespace {

std::string S(const QString& T) {
    return T.toStdString();
}

// The report on a connection kind given by the test.
class TdmRelatorioOracle : public TnDMReport {
    TARNEX_CLASS(TdmRelatorioOracle, TnDMReport)
public:
    using TnDMReport::TnDMReport;

protected:
    // The kind is answered here while the module still runs on the fixture's own Firebird or
    // PostgreSQL connection, so a test can drive the Oracle rule without an Oracle server.
    TTipoCon TipoConexao() const override { return TTipoCon::Oracle; }
};
TARNEX_IMPLEMENT_CLASS(TdmRelatorioOracle) {}

// The VENDAS statements of a fixture script with the schema prefix; the language terms and the
// portal categories.
QStringList Comandos(bool PostgreSQL) {
    QStringList R;
    // Taken by value because replace changes the string in place. A statement such as "insert into
    // VENDAS" comes out as "insert into {s}VENDAS", the same mark the tests pass to Contar.
    for (QString C : vendasteste::Statements(PostgreSQL ? QStringLiteral("vendas-postgresql.sql")
                                                        : QStringLiteral("vendas-firebird.sql"))) {
        R << C.replace(QStringLiteral("VENDAS"), QStringLiteral("{s}VENDAS"));
    }
    // The tests lean on these rows. Language 2 has a single term, so loading it gives a count of
    // 1. Hash 777 is the action's own in SetUp, and 778 has a null NEXALO, which must be read as
    // an empty text.
    R << QStringLiteral("create table {s}IDIOMAORTOGRAFIA (CODIGOIDIOMA integer, TERMOORIGINAL varchar(100), "
                        "TERMOTRADUZIDO varchar(100))")
      << QStringLiteral("insert into {s}IDIOMAORTOGRAFIA values (2, 'Vendas', 'Sales')")
      << QStringLiteral("create table {s}PAPIRACATEGORIA (CODIGOOBJETO bigint, CATEGORIA varchar(40), "
                        "NEXALO varchar(40))")
      << QStringLiteral("insert into {s}PAPIRACATEGORIA values (777, 'Fiscal', 'Apuração')")
      << QStringLiteral("insert into {s}PAPIRACATEGORIA values (778, 'Contábil', null)");
    return R;
}

// What one pass of the engine saw when it started.
struct TPasso {
    // 1 when the pass started inside the run's transaction, 0 when the run opened none.
    Integer Transacoes;
    QString Loja;
    // The two flags tie the passes of one run together. A true IgnorarInicio means the pass goes
    // on in the store left open by the one before, and a true IgnorarFinal means it leaves the
    // store open for the next. A single pass has both false.
    bool IgnorarInicio;
    bool IgnorarFinal;
};

// A notification of the report module: start or end, quantity.
struct TAviso {
    bool Inicio;
    // 0 in the start notification and the page count in the end one. A failed run also ends with
    // 0, even when an earlier pass had printed pages.
    Integer Valor;
    // Lets a test compare the whole vector in one check, which covers the number of notifications
    // and their order as well as their values.
    bool operator==(const TAviso&) const = default;
};

// The lines of a message list: caption and image.
std::vector<std::pair<QString, Integer>> Linhas(TnFraListaMensagem& L) {
    std::vector<std::pair<QString, Integer>> R;
    for (Integer I = 0; I < L.nListView->Items()->Count(); ++I) {
        TListItem* Item = L.nListView->Items()->Item(I);
        R.emplace_back(Item->Caption(), Item->ImageIndex());
    }
    return R;
}

// The next dialog is the warning whose text starts with Prefixo and whose one button is "ok".
void EsperarAvisoTempo(TScriptedInteraction& Script, const QString& Prefixo) {
    // The step runs later, when the dialog opens inside the routine, so Prefixo is captured by
    // value: the reference given to this function may be gone by then. The assertions leave just
    // the lambda, not the test that queued it.
    Script.ExpectModal().Do([Prefixo](TModalWindow& W) {
        auto* Form = dynamic_cast<TnMessageForm*>(&W);
        ASSERT_NE(Form, nullptr);
        EXPECT_TRUE(Form->GetMessage().startsWith(Prefixo)) << S(Form->GetMessage());
        ASSERT_EQ(Form->Botoes().size(), 1u);
        TLiveWindow(W).Click(QStringLiteral("button0"));
    });
}

// A background executor that keeps the callbacks for the test to answer.
class TExecutorGuardado : public TnExecutorParalelo {
public:
    // The callback is stored and not called, so the background run stays pending until the test
    // invokes the stored copy with the JSON of its choice.
    void Executar(TnDMPower* /*ARotina*/, const TnResultadoParaleloEvent& ACallback) override {
        Callbacks.push_back(ACallback);
    }
    std::vector<TnResultadoParaleloEvent> Callbacks;
};

// The parameter picks the database: true is PostgreSQL and false is Firebird. Members such as
// Banco are built with it before SetUp runs, and the connection is opened in SetUp.
class DMReportBanco : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        nRunners::Inicializar();
        nData::Inicializar();
        TnpqPowerQuery::InstallSelectBuilder();
        runnerstest::RegistrarLojas();
        nTipos::SetTipoConAtual(GetParam() ? TTipoCon::PostgreSQL : TTipoCon::FireBird);
        Banco.AbrirNoEsquema();
        // The global points at a fixture member, so TearDown sets it back to null before SQL is
        // destroyed.
        nDMSQLDataSet_U::nDMSQLDataSet = &SQL;
        Toolbar.SetPreview(&Preview);
        Preview.SetToolbar(&Toolbar);
        Acao.SetName(QStringLiteral("actVendas"));
        Acao.SetNomeArquivo(QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/report/Listagem.nrw"));
        Acao.SetHash(777);
        // Notifications are kept when DM itself sends them with the dialog-or-run type. Another
        // module, such as the one made by PaginasDeUmaPassagem, leaves no trace in Avisos. The
        // lambda holds this, which is why TearDown must clear the hook.
        nUtil::GanchoNotificarEvento.Definir(nUtil::TNotificarEventoMetodo(
            [this](TObject* ASender, bool AInicio, Integer AValor, const QString&, Byte ATipo, Int64) {
                if (ASender != nullptr && ASender == DM.get() && ATipo == nUtil::teDialogoOuExecucao) {
                    Avisos.push_back({AInicio, AValor});
                }
            }));
        // Made last, because the module takes the action and its file name, and its hooks use the
        // database and the preview prepared above.
        DM = Criar<TnDMReport>();
    }
    void TearDown() override {
        // The module goes first, while the action, the preview and the database it was bound to
        // still exist.
        DM.reset();
        nUtil::GanchoNotificarEvento.Limpar();
        // The language object is shared by the whole process. Without the return to 0, language 2
        // from one test would still be set in the next.
        nUtilIdiomaOrtografia_U::nIdiomaOrtografia()->SetCodigoIdioma(0);
        nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
        runnerstest::LiberarLojas();
        Guarda.reset();
        EXPECT_EQ(S(Script.Verify()), "");
    }

    // The routine as the report form leaves it: its preview bound, its own parameter dialog off;
    // every pass recorded.
    template <class T>
    std::unique_ptr<TnDMReport> Criar() {
        // The null owner leaves the unique_ptr as the one that destroys the module.
        auto R = std::make_unique<T>(nullptr, &Acao);
        R->nrwReport->SetPreview(&Preview);
        R->nrwReport->SetDisplayParams(false);
        // The hook keeps the plain pointer because R is handed to the caller. Moving the
        // unique_ptr does not move the module, so P stays valid as long as the hook's own report
        // does.
        TnDMReport* P = R.get();
        R->nrwReport->OnBeforeReport = [this, P](TObject*) {
            // A run without separators has no pLoja, so the lookup that may give null is used and
            // the pass is recorded with an empty text.
            TnpqParamItem* Loja = P->nrwReport->Params()->ParamUnCheck(QStringLiteral("pLoja"));
            Passos.push_back({Banco.DM->TransactionCount(), Loja != nullptr ? Loja->Value() : QString(),
                              P->nrwReport->GetIgnorarInicio(), P->nrwReport->GetIgnorarFinal()});
            // The count is taken after the push, so passes are numbered from 1 and the failing one
            // is recorded too. With FalharNoPasso = 2 the exception comes when Passos holds two
            // entries. The default 0 can never match.
            if (FalharNoPasso == Integer(Passos.size())) {
                throw Exception(QStringLiteral("falhou no passo"));
            }
        };
        return R;
    }

    // The pages of one run without separators.
    Integer PaginasDeUmaPassagem() {
        // A separate module prints into the same preview, so the parameters and the break state of
        // DM stay untouched by the measuring run.
        auto Outro = Criar<TnDMReport>();
        Outro->SetName(QStringLiteral("Outro"));
        Outro->Executar();
        // The measuring run went through the recording hook as well. Clearing its entry makes the
        // test's own first pass Passos[0].
        Passos.clear();
        return Outro->nrwReport->PageCount;
    }

    QString Loja() { return DM->nrwReport->Params()->Param(QStringLiteral("pLoja"))->Value(); }

    TScriptedInteraction Script;
    // Built from Script, so it has to be declared after it. TearDown releases it before the script
    // is verified.
    std::unique_ptr<rtl::TInteractionGuard> Guarda = std::make_unique<rtl::TInteractionGuard>(Script);
    runnerstest::TModeloRelatorio Modelo;
    moduloteste::TBancoModulo Banco{GetParam(), Comandos(GetParam())};
    TnDMSQLDataSet SQL;
    TnrwPreview Preview;
    TnrwPreviewToolbar Toolbar;
    TnActionPower Acao;
    std::vector<TPasso> Passos;
    std::vector<TAviso> Avisos;
    Integer FalharNoPasso = 0;
    std::unique_ptr<TnDMReport> DM;
};

TEST_P(DMReportBanco, WithoutSeparatorsTheReportRunsOnceInsideOneReadOnlyTransaction) {
    // Replaces the recording hook of Criar, so that the connection itself can be asked for its
    // transaction from inside the pass. The count alone would not show that the database is in
    // one.
    DM->nrwReport->OnBeforeReport = [this](TObject*) {
        Passos.push_back({Banco.DM->TransactionCount(), QString(), false, false});
        EXPECT_TRUE(Banco.DM->nSQLConnection->InTransaction());
    };
    DM->ExecutarExterno();
    ASSERT_EQ(Passos.size(), 1u);
    EXPECT_EQ(Passos[0].Transacoes, 1);
    EXPECT_EQ(Banco.DM->TransactionCount(), 0) << "closed after the run";
    EXPECT_EQ(DM->SituacaoQuebra(), nrqSem);
    const Integer Paginas = DM->nrwReport->PageCount;
    // More than one page, so the equal counts below are not met by a report that stopped after its
    // first page.
    EXPECT_GT(Paginas, 1);
    EXPECT_EQ(Preview.Store().fPageCount, Paginas);
    EXPECT_EQ(Avisos, (std::vector<TAviso>{{true, 0}, {false, Paginas}}));
    EXPECT_EQ(Banco.Contar("{s}VENDAS"), 1000);
}

TEST_P(DMReportBanco, AReportThatReloadsOnEveryRunTakesItsLayoutFromTheFileAgain) {
    DM->nrwReport->ReloadOnExecute = true;
    // The layout is emptied as the pass begins, so the six items and the VENDAS table found after
    // the run can only come from reading the file again.
    DM->nrwReport->OnBeforeReport = [this](TObject*) { DM->nrwReport->ClearObjects(); };
    DM->Executar();
    EXPECT_EQ(DM->nrwReport->ObjectCount(), 6) << "the file's items back after the run";
    EXPECT_EQ(S(DM->nrwReport->Queries(0)->Tables(0)->TableName()), "VENDAS");
}

TEST_P(DMReportBanco, NoTransactionWithTheMarkerOrOnOracle) {
    {
        // The inner scope ends the marker before the Oracle run, so the 0 of that second run comes
        // from the connection kind and not from the marker.
        runnerstest::TMarcador SemTrans("nao.trans");
        DM->Executar();
    }
    auto Oracle = Criar<TdmRelatorioOracle>();
    Oracle->SetName(QStringLiteral("Oracle"));
    Oracle->Executar();
    ASSERT_EQ(Passos.size(), 2u);
    EXPECT_EQ(Passos[0].Transacoes, 0) << "nao.trans";
    EXPECT_EQ(Passos[1].Transacoes, 0) << "Oracle";
}

TEST_P(DMReportBanco, OneSeparatorOfThreeValuesPrintsThreePassesIntoOneStore) {
    // Measured before the separator is added. Here a separator value does not reduce the pages of
    // a pass, so three passes must give exactly three times this number.
    const Integer Uma = PaginasDeUmaPassagem();
    runnerstest::AdicionarSeparadorLoja(DM->nrwReport->Params());
    DM->ExecutarExterno();
    ASSERT_EQ(Passos.size(), 3u);
    // Read by column: pass 0 opens the store and leaves it open (false, true), pass 1 continues
    // and leaves it open (true, true), pass 2 continues and closes it (true, false).
    const bool Ini[] = {false, true, true};
    const bool Fim[] = {true, true, false};
    for (std::size_t I = 0; I < 3; ++I) {
        EXPECT_EQ(S(Passos[I].Loja), std::to_string(I + 1)) << "pass " << I;
        EXPECT_EQ(Passos[I].Transacoes, 1) << "pass " << I;
        EXPECT_EQ(Passos[I].IgnorarInicio, Ini[I]) << "pass " << I << ": goes on in the open store";
        EXPECT_EQ(Passos[I].IgnorarFinal, Fim[I]) << "pass " << I << ": only the last finishes it";
    }
    EXPECT_EQ(DM->SituacaoQuebra(), nrqUltima);
    EXPECT_EQ(DM->nrwReport->PageCount, 3 * Uma);
    EXPECT_EQ(Preview.Store().fPageCount, 3 * Uma) << "one store holding every pass";
    // During the passes pLoja held 1, 2 and 3 in turn. The range must be back afterwards, or the
    // next run would print the last value alone.
    EXPECT_EQ(S(Loja()), "1..3") << "the values from before the split";
    EXPECT_FALSE(DM->nrwReport->GetIgnorarInicio());
    EXPECT_FALSE(DM->nrwReport->GetIgnorarFinal());
    EXPECT_EQ(Banco.DM->TransactionCount(), 0);
    // One start and one end for the whole run, not a pair for each pass, and the end carries the
    // pages of all three.
    EXPECT_EQ(Avisos, (std::vector<TAviso>{{true, 0}, {false, 3 * Uma}}));
}

TEST_P(DMReportBanco, TheScreensValuesAreWrittenBackInTheFirstPassOnly) {
    TForm Form(nullptr);
    TnpqPowerParam* Params = DM->nrwReport->Params();
    runnerstest::AdicionarSeparadorLoja(Params);
    Params->Param(QStringLiteral("pLoja"))->SetVisible(false);
    TnpqParamDef Def;
    Def.Alias = QStringLiteral("pNota");
    Def.ParType = npqptUser;
    Params->AddParam(Def);
    ASSERT_TRUE(Params->DisplayParamsMake(&Form));
    Params->SetControl(&Form);
    // The control alone is changed here, so the text can reach the parameter only when the run
    // saves what the screen shows.
    Params->SetControlValue(QStringLiteral("pNota"), QStringLiteral("da tela"));
    QStringList Notas;
    DM->nrwReport->OnBeforeReport = [&](TObject*) {
        Notas << Params->Param(QStringLiteral("pNota"))->Value();
        // What the screen shows now would reach the parameter if a later pass saved it.
        Params->SetControlValue(QStringLiteral("pNota"), QStringLiteral("mudado"));
    };
    DM->Executar();
    // After the first pass the control shows "mudado". A write-back in the second or third pass
    // would put that text in the list.
    EXPECT_EQ(Notas, (QStringList{"da tela", "da tela", "da tela"}));
    // Form is local while the parameters live on with DM until TearDown, so the link is removed
    // before the form is destroyed.
    Params->SetControl(nullptr);
}

TEST_P(DMReportBanco, AnEnginePathThatNeverMovesTheStateStillEndsAfterOnePassPerCombination) {
    runnerstest::AdicionarSeparadorLoja(DM->nrwReport->Params());
    Integer Chamadas = 0;
    // This handler counts calls and does nothing to the break state, so SituacaoQuebra stays at
    // nrqPrimeira to the end. The loop must therefore be limited by the number of combinations:
    // waiting for nrqUltima would never finish.
    DM->nrwReport->OnAfterParams = [&Chamadas](TObject*) { ++Chamadas; };
    DM->Executar();
    EXPECT_EQ(Passos.size(), 3u);
    EXPECT_EQ(Chamadas, 3);
    EXPECT_EQ(DM->SituacaoQuebra(), nrqPrimeira);
    EXPECT_EQ(S(Loja()), "1..3");
}

TEST_P(DMReportBanco, AFailingPassRestoresTheSeparatorsClosesTheTransactionAndEndsWithZero) {
    runnerstest::AdicionarSeparadorLoja(DM->nrwReport->Params());
    // The second of three passes is the telling one: the store is already open, pLoja holds a
    // single value and both continuation flags are set when the exception comes.
    FalharNoPasso = 2;
    try {
        DM->ExecutarExterno();
        ADD_FAILURE() << "the failure did not reach the caller";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "falhou no passo");
    }
    // The first pass and the failing one. The third must not start.
    EXPECT_EQ(Passos.size(), 2u);
    EXPECT_EQ(S(Loja()), "1..3") << "restored after the failure too";
    EXPECT_EQ(Banco.DM->TransactionCount(), 0);
    EXPECT_FALSE(DM->nrwReport->GetIgnorarInicio());
    EXPECT_FALSE(DM->nrwReport->GetIgnorarFinal());
    EXPECT_EQ(Avisos, (std::vector<TAviso>{{true, 0}, {false, 0}}));
    EXPECT_FALSE(Preview.IsPrinting) << "the half-made store is dropped";

    // The module runs again as new.
    FalharNoPasso = 0;
    // Cleared so that Passos[0] below is the first pass of the new run. Had a flag survived the
    // failure, that pass would try to go on in the store that was dropped.
    Passos.clear();
    DM->Executar();
    EXPECT_EQ(Passos.size(), 3u);
    EXPECT_FALSE(Passos[0].IgnorarInicio);
}

TEST_P(DMReportBanco, ABlankRequiredParameterStopsTheRunWithTheTransactionClosedAndZeroPages) {
    TForm Form(nullptr);
    TnpqPowerParam* Params = DM->nrwReport->Params();
    TnpqParamDef Def;
    Def.Alias = QStringLiteral("pEmpresa");
    Def.Caption = QStringLiteral("Empresa");
    Def.ParType = npqptUser;
    Def.Required = true;
    Params->AddParam(Def);
    ASSERT_TRUE(Params->DisplayParamsMake(&Form));
    // The control was made but nothing was typed into it, so the required value is blank when the
    // run reads the screen.
    Params->SetControl(&Form);
    try {
        DM->ExecutarExterno();
        ADD_FAILURE() << "ran";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "Parâmetro 'Empresa' requerido.");
    }
    // The refusal comes before the engine starts a pass, yet the start notification has already
    // gone out, so the end one must follow with 0.
    EXPECT_TRUE(Passos.empty());
    EXPECT_EQ(Banco.DM->TransactionCount(), 0);
    EXPECT_EQ(Avisos, (std::vector<TAviso>{{true, 0}, {false, 0}}));
    Params->SetControl(nullptr);
}

TEST_P(DMReportBanco, TheLanguageOfTheRunComesFrompCodigoIdioma) {
    TnUtilIdiomaOrtografia* Idioma = nUtilIdiomaOrtografia_U::nIdiomaOrtografia();
    Idioma->SetCodigoIdioma(2);
    DM->Executar();
    EXPECT_EQ(Idioma->CodigoIdioma(), 2) << "a report without the parameter leaves the language";

    TnpqParamDef Def;
    Def.Alias = QStringLiteral("pCodigoIdioma");
    Def.ParType = npqptUser;
    DM->nrwReport->Params()->AddParam(Def);
    TnpqParamItem* P = DM->nrwReport->Params()->Param(QStringLiteral("pCodigoIdioma"));
    struct TCaso {
        const char* Valor;
        Integer Codigo;
    };
    // The order gives each blank something to undo: the language is 2 before "", which brings 0,
    // then "2" sets it again, and the single space brings 0 once more.
    for (const TCaso& C : {TCaso{"", 0}, TCaso{"2", 2}, TCaso{" ", 0}}) {
        P->SetValue(QString::fromLatin1(C.Valor));
        DM->Executar();
        EXPECT_EQ(Idioma->CodigoIdioma(), C.Codigo) << "'" << C.Valor << "'";
    }
    P->SetValue(QStringLiteral("2"));
    DM->Executar();
    EXPECT_EQ(Idioma->QuantidadeTermos(), 1) << "the terms of language 2 loaded";
    // The runs looked for pCodigoIdioma both while it was missing and after it was added. Neither
    // may leave the parameter set with its error reporting switched off.
    EXPECT_TRUE(DM->nrwReport->Params()->ShowError);
}

TEST_P(DMReportBanco, ThePortalCategoriesComeFromTheRowOfTheActionsHash) {
    const TnTipoPreenchimento T = DM->nrwReport->PegarTipoPadrao();
    EXPECT_EQ(S(T.Categoria), "Fiscal");
    EXPECT_EQ(S(T.Nexalo), "Apuração");
    struct TCaso {
        Int64 Hash;
        const char* Categoria;
        const char* Nexalo;
    };
    // 778 has a row whose NEXALO is null, 779 has no row at all. Both give empty texts without
    // raising. The same module is asked again after SetHash, so the answer has to follow the
    // action's current hash.
    for (const TCaso& C : {TCaso{778, "Contábil", ""}, TCaso{779, "", ""}}) {
        Acao.SetHash(C.Hash);
        const TnTipoPreenchimento U = DM->nrwReport->PegarTipoPadrao();
        EXPECT_EQ(S(U.Categoria), C.Categoria) << C.Hash;
        EXPECT_EQ(S(U.Nexalo), C.Nexalo) << C.Hash;
    }
}

TEST_P(DMReportBanco, APrintedPageLetsTheTimedCommitRun) {
    Banco.CriarOpcoes(QStringLiteral("1"));
    Banco.DM->StartTransaction(1);
    Banco.DM->nSQLConnection->ExecSQL(QStringLiteral("delete from VENDAS where ID = 1"));
    QThread::msleep(20);
    // The page handler is called directly, with no report running, so nothing else in this test
    // could have committed the delete at this point.
    DM->nrwReportAfterPage(DM->nrwReport);
    // The fixture's 1000 rows less the one deleted.
    EXPECT_EQ(Banco.Contar("{s}VENDAS"), 999) << "committed by the timed commit";
    Banco.DM->Commit(1);
}

TEST_P(DMReportBanco, InInternalUseTheRunReportsItsTimeInTheMessageListOrInADialog) {
    runnerstest::TMarcador UsoInterno("uso.interno");
    // Queued before the run, because the dialog is modal and Executar does not return until its
    // button is pressed. One dialog is expected for two runs: the second has a message list and
    // must write there.
    EsperarAvisoTempo(Script, QStringLiteral("Tempo gasto: "));
    DM->Executar();

    TForm Form(nullptr);
    TnFraListaMensagem Lista(&Form);
    DM->nrwReport->SetnFraListaMensagem(&Lista);
    DM->Executar();
    const auto L = Linhas(Lista);
    ASSERT_EQ(L.size(), 2u);
    EXPECT_TRUE(L[0].first.startsWith("Tempo gasto: ")) << S(L[0].first);
    EXPECT_EQ(L[0].second, 80);
    EXPECT_EQ(L[1].second, 80) << "the database statistics";
    EXPECT_EQ(Lista.nListView->Columns()->Count(), 1);
    // Lista is local and DM outlives it, so the report has to let go of the list first.
    DM->nrwReport->SetnFraListaMensagem(nullptr);
}

TEST_P(DMReportBanco, ABackgroundResultOpensItsFileInThePreviewAndShowsThePreviewsPage) {
    DM->Executar();
    const Integer Paginas = DM->nrwReport->PageCount;
    QDir().mkpath(nUtil::PegarDirTemp());
    const QString Arquivo = QDir(nUtil::PegarDirTemp()).filePath(QStringLiteral("resultado_fundo.nrp"));
    // The finished report is saved in the temporary folder, where the answer's file name will be
    // looked up. Closing it brings the preview to 0 pages, so the pages counted later must have
    // been loaded from this file.
    ASSERT_TRUE(Preview.ExportReport(Arquivo, QString(), true));
    Preview.CloseReport();
    ASSERT_EQ(Preview.PageCount(), 0);

    TForm Form(nullptr);
    auto* Abas = new TPageControl(&Form);
    Abas->SetParent(&Form);
    auto* Parametros = new TTabSheet(&Form);
    Parametros->SetPageControl(Abas);
    auto* Visualizar = new TTabSheet(&Form);
    Visualizar->SetPageControl(Abas);
    Preview.SetParent(Visualizar);
    // The test starts on the parameters tab, so finding Visualizar active later proves that the
    // routine changed the page.
    Abas->SetActivePage(Parametros);
    Integer Mudancas = 0;
    Abas->OnChange = [&Mudancas](TObject*) { ++Mudancas; };
    TForm Lista(nullptr);
    TnFraListaMensagem Mensagens(&Lista);
    Mensagens.Configurar({QStringLiteral("Mensagem")});
    // A line from an earlier run, put there to show that the list is emptied before the new time
    // is written: one line must remain, not two.
    Mensagens.Mensagem(QStringLiteral("da execução anterior"));
    DM->nrwReport->SetnFraListaMensagem(&Mensagens);

    TExecutorGuardado Executor;
    nDMPower_U::DefinirExecutorParalelo(&Executor);
    // Declared after Executor and so destroyed before it. The global pointer is cleared even when
    // an assertion leaves the test early.
    struct TSemExecutor {
        ~TSemExecutor() { nDMPower_U::DefinirExecutorParalelo(nullptr); }
    } Restaurar;
    {
        runnerstest::TMarcador UsoInterno("uso.interno");
        DM->ExecutarParalelo();
        // The answer is given while the marker still exists, since the elapsed time is reported
        // just in internal use. Origem is a bare file name, resolved against the temporary folder.
        Executor.Callbacks.back()(QJsonObject{{QStringLiteral("Origem"), QStringLiteral("resultado_fundo.nrp")}});
    }
    EXPECT_EQ(Preview.PageCount(), Paginas);
    EXPECT_EQ(Abas->ActivePage(), Visualizar);
    EXPECT_EQ(Mudancas, 0) << "moved with its change event detached";
    EXPECT_EQ(DM->ExecucoesParalelas(), 0);
    const auto L = Linhas(Mensagens);
    ASSERT_EQ(L.size(), 1u) << "emptied, then the time";
    EXPECT_TRUE(L[0].first.startsWith("Tempo gasto em paralelo: ")) << S(L[0].first);
    EXPECT_EQ(L[0].second, 80);
    DM->nrwReport->SetnFraListaMensagem(nullptr);
    // Preview belongs to the fixture and outlives Form, so it is taken off the tab before the tab
    // is destroyed.
    Preview.SetParent(nullptr);
    QFile::remove(Arquivo);
}

// The notice service installed for the scope, with the running module it asks for.
struct TAvisoNoEscopo {
    TAvisoNoEscopo() {
        Programa.Definir(1);
        nUtilAviso::DefinirUtilAviso(&Aviso);
    }
    // The body runs before the members are destroyed, so the service pointer is cleared while
    // Aviso still exists.
    ~TAvisoNoEscopo() { nUtilAviso::DefinirUtilAviso(nullptr); }
    runnerstest::TModuloPrograma Programa;
    runnerstest::TAvisosTela Aviso;
};

TEST_P(DMReportBanco, RefreshAppliesTheModelsDefaultsThenTheSavedNoticeAndShowsThem) {
    TAvisoNoEscopo Escopo;
    runnerstest::TAvisosTela& Aviso = Escopo.Aviso;
    TnpqPowerParam* Params = DM->nrwReport->Params();
    for (const char* Alias : {"pNota", "pSerie"}) {
        TnpqParamDef Def;
        Def.Alias = QString::fromLatin1(Alias);
        Def.ParType = npqptUser;
        Params->AddParam(Def);
    }
    TForm Tela(nullptr);
    ASSERT_TRUE(Params->DisplayParamsMake(&Tela));
    Params->SetControl(&Tela);
    // The model's variable named after the parameter plus "_Pad" supplies its default, so
    // pNota_Pad = 7 ends up in pNota.
    Modelo.Modelo()->ExternalVar()->SetValue(QStringLiteral("pNota_Pad"), QStringLiteral("7"));
    Modelo.Modelo()->ExternalVar()->SetValue(QStringLiteral("pSerie_Pad"), QStringLiteral("A"));

    // Without a saved notice: the defaults only, and no complaint (Refresh does not validate).
    DM->Refresh();
    EXPECT_EQ(S(Params->Param(QStringLiteral("pNota"))->Value()), "7");
    EXPECT_EQ(S(Params->ControlValue(QStringLiteral("pNota"))), "7");
    EXPECT_EQ(S(Params->Param(QStringLiteral("pSerie"))->Value()), "A");
    // At least one request, as the number of times Refresh asks is not part of the rule.
    EXPECT_GE(Aviso.Pedidos, 1) << "the notice was asked for";

    // The notice's values come after the defaults, read from the parameter set's own section as a
    // saved set: a parameter it does not name is emptied, another section's value is not read.
    const QString Secao = Params->PegarNomeSection(QString());
    // An empty name would build the header "[]" below, and the test would no longer show that the
    // parameter set's own section is the one read.
    ASSERT_FALSE(Secao.isEmpty());
    Aviso.Texto = QStringLiteral("[") + Secao + QStringLiteral("]\r\npNota=42\r\n[Outra]\r\npSerie=Z");
    DM->Refresh();
    EXPECT_EQ(S(Params->Param(QStringLiteral("pNota"))->Value()), "42");
    EXPECT_EQ(S(Params->ControlValue(QStringLiteral("pNota"))), "42");
    // Neither the default "A", which the saved set overrides, nor "Z", which stands under another
    // section.
    EXPECT_EQ(S(Params->Param(QStringLiteral("pSerie"))->Value()), "");
    Params->SetControl(nullptr);
}

TEST_P(DMReportBanco, OpeningTheNoticesParametersNeedsTheNoticeWhenValidatingAndLoadsItsValues) {
    TAvisoNoEscopo Escopo;
    runnerstest::TAvisosTela& Aviso = Escopo.Aviso;
    TnpqPowerParam* Params = DM->nrwReport->Params();
    TnpqParamDef Def;
    Def.Alias = QStringLiteral("pNota");
    Def.ParType = npqptUser;
    Params->AddParam(Def);
    Params->Param(QStringLiteral("pNota"))->SetValue(QStringLiteral("antes"));

    // The notice has no text yet. With validation that is an error, without it the call is quiet,
    // and in both cases the value "antes" must survive.
    EXPECT_THROW(DM->AbrirParamsAviso(true), Exception) << "no notice of the save-parameters moment";
    EXPECT_NO_THROW(DM->AbrirParamsAviso(false));
    EXPECT_EQ(S(Params->Param(QStringLiteral("pNota"))->Value()), "antes") << "nothing to load";

    Aviso.Texto = QStringLiteral("[") + Params->PegarNomeSection(QString()) + QStringLiteral("]\r\npNota=do aviso");
    DM->AbrirParamsAviso(true);
    EXPECT_EQ(S(Params->Param(QStringLiteral("pNota"))->Value()), "do aviso");
}

TEST_P(DMReportBanco, WithTheLogsOnARunWritesItsParametersFirstAndItsEndLast) {
    TnpqParamDef Def;
    Def.Alias = QStringLiteral("pNota");
    Def.ParType = npqptUser;
    DM->nrwReport->Params()->AddParam(Def);
    DM->nrwReport->Params()->Param(QStringLiteral("pNota"))->SetValue(QStringLiteral("15"));
    DM->SetName(QStringLiteral("dmVendasLog"));
    // Taken before the run, to be searched for in the logs exactly as the routine writes it.
    const QString Texto = DM->GetPowerParamToStr();
    ASSERT_TRUE(Texto.contains(QStringLiteral("pNota=15"))) << S(Texto);

    nUtilLogar::IniciarUnidade();
    nUtilLogar::CriarLogs();
    const auto Ler = [](const std::shared_ptr<TnLogar>& L) { return rtl::codepage::Decode(testutil::ReadAll(L->EhLogarFileName())); };
    // Either log on writes both lines to both logs.
    for (const bool SoTempo : {false, true}) {
        SCOPED_TRACE(SoTempo ? "timing log on" : "general log on");
        nUtilLogar::LogGeral()->SetEh(!SoTempo);
        nUtilLogar::LogTempo()->SetEh(true);
        DM->Executar();
        const QString Geral = SoTempo ? QString() : Ler(nUtilLogar::LogGeral());
        const QString Tempo = Ler(nUtilLogar::LogTempo());
        // Both logs are off again before the assertions, because a failed ASSERT_GE leaves the
        // test at once and would leave them on for later tests.
        nUtilLogar::LogGeral()->SetEh(false);
        nUtilLogar::LogTempo()->SetEh(false);
        for (const QString& Log : SoTempo ? QStringList{Tempo} : QStringList{Geral, Tempo}) {
            const qsizetype Inicio = Log.indexOf(QStringLiteral("EX: dmVendasLog ") + Texto);
            ASSERT_GE(Inicio, 0) << S(Log);
            const qsizetype Fim = Log.indexOf(QStringLiteral("EX. dmVendasLog fim "), Inicio);
            EXPECT_GT(Fim, Inicio) << "the end line after the start";
            // The start line has "EX: " and the end line "EX. ", so the end line does not count as
            // a second start. Finding no other in the second round also means that the log read
            // then holds one run alone.
            EXPECT_EQ(Log.indexOf(QStringLiteral("EX: "), Inicio + 1), -1) << "one run, one start line";
        }
    }
    EXPECT_EQ(Passos.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Bancos, DMReportBanco, ::testing::Values(false, true), moduloteste::NomeBanco);

}  // namespace
