// The parameterised process module without a database: its message list and tree (typed,
// grouped, lent, switched off, as log text, links), its parameters answered by name and handed
// over from outside, the notices before a run, a blank required parameter and a split run with a
// test executor.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <memory>
#include <vector>

#include "core/nUtil/Modos.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilLogar.h"
#include "data/datasets/nDM_U.h"
#include "data/errors/nExcecoes.h"
#include "data/nDataInicializacao.h"
#include "forms/nUtilForm.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/CodePage.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/ListView.h"
#include "query/npqClass/npqParams.h"
#include "runners/nDMPowerParam_U.h"
#include "runners/nRunnersInicializacao.h"
#include "tests/runners/Marcadores.h"
#include "tests/runners/SeparadorLoja.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "ui/nActionList_U.h"
#include "ui/nFraListaMensagemTree_U.h"
#include "ui/nFraListaMensagem_U.h"
#include "ui/nListView_U.h"
#include "ui/nSplitter_U.h"
#include "ui/nTreeView_U.h"

namespace {

// An empty form whose only role is its class name: the processes below return that name from
// PegarNomeFormPadrao, and SetUp registers the class under it.
class TfrmProcessoTeste : public TnFrmVisPower {
    TARNEX_CLASS(TfrmProcessoTeste, TnFrmVisPower)
public:
    using TnFrmVisPower::TnFrmVisPower;
};
TARNEX_IMPLEMENT_CLASS(TfrmProcessoTeste) {}

// The process under test. It counts its runs, can call a hook in the middle of one and can end it
// with a link error, so a test steers a run without writing its own subclass.
class TdmProcessoTeste : public TnDMPowerParam {
    TARNEX_CLASS(TdmProcessoTeste, TnDMPowerParam)
public:
    explicit TdmProcessoTeste(TComponent* AOwner = nullptr, TComponent* AAction = nullptr)
        : TnDMPowerParam(AOwner, AAction) {}
    QString PegarNomeFormPadrao() override { return QStringLiteral("TfrmProcessoTeste"); }
    void Executar() override {
        TnDMPowerParam::Executar();
        // Counted after the base run but before the hook and the throw, so a run that fails
        // through Falhar still counts as 1, while one stopped before Executar leaves 0.
        ++Execucoes;
        if (AoExecutar) {
            AoExecutar();
        }
        if (Falhar) {
            throw Falha;
        }
    }
    int Execucoes = 0;
    std::function<void()> AoExecutar;
    bool Falhar = false;
    EnLinkDP Falha{QStringLiteral("Empresa sem cadastro.")};
};
TARNEX_IMPLEMENT_CLASS(TdmProcessoTeste) {}

// The process a link opens.
class TdmProcessoLink : public TnDMPowerParam {
    TARNEX_CLASS(TdmProcessoLink, TnDMPowerParam)
public:
    // The parameter has to exist before the link is followed, because the link's key value is
    // stored in it; the test clicks with CODIGOEMPRESA = 5 and reads "5" back.
    explicit TdmProcessoLink(TComponent* AOwner = nullptr) : TnDMPowerParam(AOwner) {
        TnpqParamDef Def;
        Def.Alias = QStringLiteral("CODIGOEMPRESA");
        npqPowerParam->AddParam(Def);
        ++Criados;
    }
    ~TdmProcessoLink() override { ++Liberados; }
    QString PegarNomeFormPadrao() override { return QStringLiteral("TfrmProcessoTeste"); }
    // Static, because the instance is created and destroyed inside the link click and no test
    // holds a pointer to it. The counts outlive a test, so they are reset before use.
    static inline int Criados = 0;
    static inline int Liberados = 0;
};
TARNEX_IMPLEMENT_CLASS(TdmProcessoLink) {}

// Takes the place of the parallel executor: it runs nothing, notes which combination was handed
// over and keeps the callback. A test calls the kept callbacks later, which lets it decide when
// each result arrives.
class TExecutorSeparar : public TnExecutorParalelo {
public:
    explicit TExecutorSeparar(TnpqPowerParam* P) : Params(P) {}
    void Executar(TnDMPower* ARotina, const TnResultadoParaleloEvent& ACallback) override {
        // An unchecked cast: this executor may only be installed while the processes run are
        // TnDMPowerParam descendants.
        auto* DM = static_cast<TnDMPowerParam*>(ARotina);
        // Read at the moment of the hand-off, since the split writes the next combination into the
        // same parameter. Shop 1 with situation 1 is noted as "1 1".
        Vistos.push_back(Params->Param("pLoja")->Value() + u' ' + QString::number(DM->SituacaoQuebra()));
        Callbacks.push_back(ACallback);
    }
    TnpqPowerParam* Params;
    QStringList Vistos;
    std::vector<TnResultadoParaleloEvent> Callbacks;
};

class DMPowerParam : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        nRunners::Inicializar();
        nData::Inicializar();
        runnerstest::RegistrarLojas();
        // The class registry outlives a single test while SetUp runs before each one, so a class
        // is registered only when the lookup by name does not find it.
        for (TClass C : {TfrmProcessoTeste::StaticClass(), TdmProcessoLink::StaticClass()}) {
            if (nUtilForm::AcharClasse(C->ClassName()) == nullptr) {
                nUtilForm::RegistrarClasse(C);
            }
        }
        Form = std::make_unique<TfrmProcessoTeste>();
        // DM only borrows the form; the unique_ptr owns it, so TearDown has to clear this pointer
        // before it releases the form.
        DM.FForm = Form.get();
    }
    void TearDown() override {
        // The executor is a global pointer to an object local to a test body, which is already
        // gone by now. Clearing it keeps the next test from running into a dead executor.
        nDMPower_U::DefinirExecutorParalelo(nullptr);
        DM.FForm = nullptr;
        Form.reset();
        testutil::TScriptedFixture::TearDown();
    }
    // Adds a parameter to the module and returns the item: AddParam gives the index that Params
    // takes. Without Valor the parameter starts blank.
    TnpqParamItem* Parametro(const QString& Alias, const QString& Valor = QString(),
                             const QString& Dic = QString()) {
        TnpqParamDef Def;
        Def.Alias = Alias;
        Def.Value = Valor;
        Def.Dicionario = Dic;
        return DM.npqPowerParam->Params(DM.npqPowerParam->AddParam(Def));
    }
    TListView* Lista() { return DM.MsgListView(); }
    TTreeView* Arvore() { return DM.MsgTreeView(); }
    // Creating the list is not enough: with the display flag off, messages are dropped even when
    // the list exists, so both steps are needed. ComArvore does the same for the tree.
    void ComLista() {
        DM.SetMsgExibir(true);
        DM.CriarMsgLista(Form.get(), Form.get());
    }
    void ComArvore() {
        DM.SetMsgTreeExibir(true);
        DM.CriarMsgTreeLista(Form.get(), Form.get());
    }

    std::unique_ptr<TfrmProcessoTeste> Form;
    // The module's constructor asks for the running program's module.
    runnerstest::TModuloPrograma Programa;
    // The comma expression calls Definir(1) while the members are being initialised. Members are
    // built in declaration order, so this line must stay after Programa and before DM, whose
    // constructor needs the result.
    bool ProgramaDefinido = (Programa.Definir(1), true);
    TdmProcessoTeste DM;
};

TEST_F(DMPowerParam, AProcessIsAProcessWithItsDefaults) {
    EXPECT_EQ(TdmProcessoTeste::PegarTipoObjeto(), ntoProcesso);
    EXPECT_EQ(DM.PegarNomeProcesso(), "TdmProcessoTeste");
    EXPECT_EQ(DM.GetObjectName(), "TdmProcessoTeste");
    EXPECT_FALSE(DM.MsgExibir());
    EXPECT_FALSE(DM.MsgTreeExibir());
    EXPECT_TRUE(DM.ExpandirNodesErro());
    EXPECT_FALSE(DM.npqPowerParam->SeparadoresUsar());
    EXPECT_EQ(DM.CloudDataReturn(), drAll);
    EXPECT_EQ(DM.CloudDataSend(), dsUpdated);
    EXPECT_EQ(DM.SituacaoQuebra(), nrqSem);
    EXPECT_EQ(dynamic_cast<InpqModuloParams*>(&DM)->NaoGravarIniParams(), false);
}

TEST_F(DMPowerParam, TheListHasOneColumnAndABottomSplitterAndAnErrorIsOneLineOutsideInternalUse) {
    ComLista();
    ASSERT_NE(DM.MsgLista(), nullptr);
    EXPECT_EQ(DM.MsgLista()->Owner(), Form.get());
    ASSERT_EQ(Lista()->Columns()->Count(), 1);
    EXPECT_EQ(Lista()->Columns()->Items(0)->Caption(), "Mensagem");
    ASSERT_NE(DM.MsgLista()->Splitter(), nullptr);
    EXPECT_EQ(DM.MsgLista()->Splitter()->Align(), alBottom);
    // The two have different owners: the list belongs to the form, its splitter to the module.
    EXPECT_EQ(DM.MsgLista()->Splitter()->Owner(), &DM);

    try {
        throw Exception("disco cheio");
    } catch (...) {
        // Called inside the handler on purpose, with an exception in flight. Outside internal use
        // only the given text becomes a line, so "disco cheio" must not show up and the count
        // stays 1.
        DM.Msg(ntMsgErro, "falhou");
    }
    ASSERT_EQ(Lista()->Items()->Count(), 1);
    EXPECT_EQ(Lista()->Items()->Item(0)->Caption(), "falhou");
    // A number that is not a message type is taken as the image index itself, so 80 comes back
    // unchanged on the item.
    DM.Msg(80, "Tempo");
    EXPECT_EQ(Lista()->Items()->Item(1)->ImageIndex(), 80);
}

TEST_F(DMPowerParam, InInternalUseAnErrorAlsoShowsTheExceptionItsClassAndTheStack) {
    // Must stay alive while the messages are written; the scope of this object covers the whole
    // test.
    runnerstest::TMarcador UsoInterno("uso.interno");
    ComLista();
    ComArvore();
    try {
        throw EnLinkDM("registro travado");
    } catch (...) {
        // Neither call is handed the exception, only a text, so both have to run while it is still
        // being handled for its message and class to be found.
        DM.Msg(ntMsgErro, "falhou");
        TTreeNode* No = DM.MsgTree(ntMsgErro, "falhou na árvore");
        ASSERT_NE(No, nullptr);
        // Message, class and at least one stack line. The depth of the stack varies, hence a lower
        // bound; the list below needs 4 because the text itself takes its first row there.
        ASSERT_GE(No->Count(), 3);
        EXPECT_EQ(No->Item(0)->Text(), "registro travado");
        EXPECT_EQ(No->Item(1)->Text(), "EnLinkDM");
    }
    ASSERT_GE(Lista()->Items()->Count(), 4);
    EXPECT_EQ(Lista()->Items()->Item(1)->Caption(), "registro travado");
    EXPECT_EQ(Lista()->Items()->Item(2)->Caption(), "EnLinkDM");
    EXPECT_EQ(Lista()->Items()->Item(3)->ImageIndex(), nListView_U::ImagemTipoMensagem(ntMsgInformacao));
}

TEST_F(DMPowerParam, GroupedMessagesCountUnderOneParentUntilTheTreeIsEmptied) {
    ComArvore();
    for (const char* T : {"a", "b\r\n", "c"}) {
        // The first type and text are the child's, the second pair the parent's, and "E" is the
        // key that joins them. Three calls give one parent and three children, 4 nodes in all.
        // Line breaks are removed from both texts, and {qtde} becomes the number of children, so
        // the parent reads "Erros (3)".
        DM.MsgTree("E", ntMsgAviso, T, ntMsgErro, "Erros\r\n ({qtde})");
    }
    ASSERT_EQ(Arvore()->Items()->Count(), 4);
    TTreeNode* Pai = Arvore()->Items()->GetFirstNode();
    EXPECT_EQ(Pai->Text(), "Erros (3)");
    EXPECT_EQ(Pai->Count(), 3);
    EXPECT_EQ(Pai->Item(1)->Text(), "b");
    EXPECT_EQ(Pai->getNextSibling(), nullptr);
    EXPECT_EQ(DM.MsgTreeGerenciador()->PegarParentNode("E"), Pai);
    EXPECT_EQ(DM.MsgTreeGerenciador()->PegarParentNode("e"), nullptr) << "keys keep their case";

    // Emptying the tree has to forget the keys as well. If "E" were still known, the next message
    // would be hung under a node that no longer exists; instead a new parent starts again at 1.
    DM.LimparMsgTreeLista();
    ASSERT_EQ(Arvore()->Items()->Count(), 0);
    DM.MsgTree("E", ntMsgAviso, "d", ntMsgErro, "Erros ({qtde})");
    ASSERT_EQ(Arvore()->Items()->Count(), 2);
    EXPECT_EQ(Arvore()->Items()->GetFirstNode()->Text(), "Erros (1)");
}

TEST_F(DMPowerParam, ALentListIsNotEmptiedAndTheOwnOneComesBack) {
    ComLista();
    TnFraListaMensagem* Propria = DM.MsgLista();
    // These have no owner and live on the stack, so the module must have its own list back before
    // the test ends.
    TnFraListaMensagem A(nullptr), B(nullptr);
    A.Configurar({"Mensagem"});
    DM.GuardarMsgLista(&A);
    DM.GuardarMsgLista(&B);
    // Two loans and a single return lead straight back to the module's own list: the second loan
    // does not save A as the one to go back to.
    DM.RetornarMsgLista();
    EXPECT_EQ(DM.MsgLista(), Propria);

    DM.GuardarMsgLista(&A);
    DM.Msg("emprestada");
    DM.LimparMsgLista();
    EXPECT_EQ(A.nListView->Items()->Count(), 1) << "not the form's: not emptied";
    DM.RetornarMsgLista();

    ComArvore();
    TnFraListaMensagemTree* PropriaArvore = DM.MsgTreeLista();
    TnFraListaMensagemTree T(nullptr);
    DM.GuardarMsgTreeLista(&T);
    DM.MsgTree("emprestada");
    DM.LimparMsgTreeLista();
    EXPECT_EQ(T.nTreeView->Items()->Count(), 1);
    DM.RetornarMsgTreeLista();
    EXPECT_EQ(DM.MsgTreeLista(), PropriaArvore);
}

TEST_F(DMPowerParam, WithTheViewsOffOrMissingEveryMessageAddsAndRaisesNothing) {
    TnTreeView Outra;
    TTreeNode* Item = Outra.Items()->AddChild(nullptr, "fora");
    // Run twice: first with no views at all, then with both views created but their display flags
    // still off.
    const auto Todos = [&] {
        DM.Msg("a");
        DM.Msg(ntMsgErro, "b");
        DM.Msg(80, "c");
        // With the tree off the parent passed in is returned, so a caller can go on using the
        // result as a parent. The grouped form takes no parent node and returns null.
        EXPECT_EQ(DM.MsgTree("d", Item), Item);
        EXPECT_EQ(DM.MsgTree(80, "e", Item), Item);
        EXPECT_EQ(DM.MsgTree(ntMsgErro, "f", Item), Item);
        EXPECT_EQ(DM.MsgTree("g", Exception("x"), Item), Item);
        EXPECT_EQ(DM.MsgTree(ntMsgAviso, "h", "https://exemplo", Item), Item);
        EXPECT_EQ(DM.MsgTree("K", ntMsgAviso, "i", ntMsgErro, "P"), nullptr);
        DM.LimparMensagens();
        EXPECT_EQ(DM.GetLastMsgItem(), nullptr);
        EXPECT_EQ(DM.GetLogSaida(), "");
    };
    Todos();
    DM.CriarMsgLista(Form.get(), Form.get());
    DM.CriarMsgTreeLista(Form.get(), Form.get());
    Todos();
    EXPECT_EQ(Lista()->Items()->Count(), 0);
    EXPECT_EQ(Arvore()->Items()->Count(), 0);
}

TEST_F(DMPowerParam, TheLogIsTheTreeAsTextAndThreeLineBreaks) {
    ComArvore();
    EXPECT_EQ(DM.GetLogSaida(), "");
    TTreeNode* E = DM.MsgTree(9, "a");
    DM.MsgTree(89, "b", E);
    // Each line starts with two tabs per level: two for the root, four for its child. Image 9 is
    // written as "Erro", image 89 has no name, which leaves a bare colon. After the last line's
    // own break come three more, while an empty tree gives an empty text without any breaks.
    EXPECT_EQ(DM.GetLogSaida(), "\r\n\t\tErro: a\r\n\t\t\t\t: b\r\n\r\n\r\n\r\n");
}

TEST_F(DMPowerParam, AProcessLinkOpensTheProcessWithItsKeyAndDestroysItAgain) {
    ComArvore();
    // The error carries the class of the process to open, and Filtrar adds the key it is opened
    // with. The node joins prefix, message and the invitation to click.
    EnLinkDP Erro("Empresa sem cadastro.", "TdmProcessoLink");
    Erro.Filtrar("CODIGOEMPRESA", 5);
    TTreeNode* No = DM.MsgTree("Folha:", Erro);
    ASSERT_NE(No, nullptr);
    EXPECT_EQ(No->Text(), "Folha: Empresa sem cadastro. clique aqui.");
    auto* Link = dynamic_cast<TnTreeLinkDP*>(static_cast<TnTreeNode*>(No)->TreeLink());
    ASSERT_NE(Link, nullptr);

    TdmProcessoLink::Criados = TdmProcessoLink::Liberados = 0;
    // The answer has to be scripted before the click, because the window opens and closes inside
    // OnClickLink. The checks on the opened process run in Do, as it is destroyed by the time the
    // click returns.
    Script.ExpectModal()
        .Do([](TModalWindow&) {
            TdmProcessoLink* Aberto = nullptr;
            // The link does not hand out the module it creates, so it is found by its type among
            // the living modules.
            for (TnDM* M : TnDM::ModulosVivos()) {
                if (auto* P = dynamic_cast<TdmProcessoLink*>(M)) {
                    Aberto = P;
                }
            }
            ASSERT_NE(Aberto, nullptr);
            EXPECT_EQ(Aberto->Param("CODIGOEMPRESA"), "5");
            EXPECT_TRUE(Aberto->Name().endsWith("ShowLink")) << qPrintable(Aberto->Name());
        })
        .Answer(mrOk);
    ASSERT_TRUE(DM.MsgTreeLista()->OnClickLink);
    DM.MsgTreeLista()->OnClickLink(Link);
    EXPECT_EQ(TdmProcessoLink::Criados, 1);
    EXPECT_EQ(TdmProcessoLink::Liberados, 1);
}

TEST_F(DMPowerParam, ParametersAnswerByAliasOrPAndTheirTextLines) {
    Parametro("pCodigoEmpresa", "12");
    Parametro("Competencia", "");
    Parametro("Tipo", "A");
    QVariant V;
    // The alias matches without regard to case and with or without the leading p: CODIGOEMPRESA
    // finds pCodigoEmpresa.
    EXPECT_TRUE(DM.PegarValor("CODIGOEMPRESA", V));
    EXPECT_EQ(V.toString(), "12");
    EXPECT_FALSE(DM.PegarValor("Inexistente", V));
    QVariant Novo = 15;
    EXPECT_TRUE(DM.SetarValor("codigoempresa", Novo));
    EXPECT_EQ(DM.Param("pCodigoEmpresa"), "15");
    // The text form leaves out the blank Competencia, whereas the report array below keeps it as
    // an alias followed by an empty value.
    EXPECT_EQ(DM.GetPowerParamToStr(), "pCodigoEmpresa=15\r\nTipo=A");
    EXPECT_EQ(DM.ParamCount(), 3);
    EXPECT_EQ(DM.PegarParamRelatorios(""),
              (TnStringArray{"pCodigoEmpresa", "15", "Competencia", "", "Tipo", "A"}));
}

TEST_F(DMPowerParam, AssignedPairsSetValuesAndTheRequestIdAndAnOddLastItemIsIgnored) {
    Parametro("pA");
    // Items are read in pairs of alias and value. IDREQUEST sets the module's request id though no
    // such parameter was added, and pSobra has no partner, so it is passed over.
    DM.AssignParamsValues({"pA", "7", "IDREQUEST", "99", "pSobra"});
    EXPECT_EQ(DM.Param("pA"), "7");
    EXPECT_EQ(DM.IDRequest(), 99);
    EXPECT_FALSE(DM.npqPowerParam->ParamExists("pSobra"));
    // A text that is not a number sets the id to 0 rather than leaving the earlier 99.
    DM.AssignParamsValues({"IDREQUEST", "x"});
    EXPECT_EQ(DM.IDRequest(), 0);
}

TEST_F(DMPowerParam, ValuesHandedOverBecomeParameterTexts) {
    Parametro("pX");
    Parametro("pData");
    Parametro("pArquivo");
    Parametro("pPasta");
    Parametro("IDREQUEST");
    QVariantMap Valores;
    // Check boxes arrive as one entry per option, and the numbers of the ticked ones are joined: 1
    // and 3 are true, 2 is false, which gives "1;3".
    Valores["pX_CHECKBOX_1"] = "true";
    Valores["pX_CHECKBOX_2"] = "false";
    Valores["pX_CHECKBOX_3"] = "true";
    Valores["pData"] = QDate(2024, 3, 31);
    // A placeholder, not a name: it is replaced by a generated file name in the temporary folder
    // that keeps the extension. DICDIRETORIO on the next line becomes a folder that exists on
    // disk.
    Valores["pArquivo"] = "DICARQUIVOSALVAR.xml";
    Valores["pPasta"] = "DICDIRETORIO";
    Valores["IDREQUEST"] = "4321";
    // Neither this alias nor pNada was added, so both entries are dropped and no parameter is
    // created for them.
    Valores["pDesconhecido"] = "1";
    Valores["pNada_CHECKBOX_1"] = "true";
    TnDMPowerParam::CarregarParamsValuesPowerParam(&DM, Valores);
    EXPECT_EQ(DM.Param("pX"), "1;3");
    EXPECT_EQ(DM.Param("pData"), "31/03/2024");
    const QFileInfo Arquivo(DM.Param("pArquivo"));
    // Both sides are cleaned so that a trailing separator does not make equal folders differ.
    EXPECT_EQ(QDir::cleanPath(Arquivo.absolutePath()),
              QDir::cleanPath(QFileInfo(nUtil::PegarDirTemp()).absoluteFilePath()));
    EXPECT_EQ(Arquivo.suffix(), "xml");
    EXPECT_NE(Arquivo.fileName(), "DICARQUIVOSALVAR.xml");
    EXPECT_TRUE(QFileInfo(DM.Param("pPasta")).isDir()) << qPrintable(DM.Param("pPasta"));
    EXPECT_EQ(DM.IDRequest(), 4321);
    EXPECT_FALSE(DM.npqPowerParam->ParamExists("pDesconhecido"));
    QFile::remove(Arquivo.absoluteFilePath());
    QDir().rmdir(DM.Param("pPasta"));
}

TEST_F(DMPowerParam, ABlankRequiredParameterStopsTheRun) {
    TnpqParamDef Def;
    Def.Alias = "pEmpresa";
    Def.Caption = "Empresa";
    Def.Required = true;
    DM.npqPowerParam->AddParam(Def);
    ASSERT_TRUE(DM.npqPowerParam->DisplayParamsMake(Form.get()));
    try {
        DM.ExecutarExterno();
        // Reached only if the run was not stopped. The check has to come before Executar, which is
        // why the run count stays 0.
        ADD_FAILURE() << "ran";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Parâmetro 'Empresa' requerido.");
    }
    EXPECT_EQ(DM.Execucoes, 0);
}

TEST_F(DMPowerParam, ALinkErrorReachesTheCallerAfterTheViewsAreUpToDate) {
    // Switches on the timing lines that the last check looks for; a plain run writes none.
    runnerstest::TMarcador UsoInterno("uso.interno");
    ComArvore();
    DM.Falhar = true;
    EXPECT_THROW(DM.ExecutarExterno(), EnLinkDP);
    EXPECT_EQ(DM.Execucoes, 1);
    // no connection module: no transaction and no line about one; the timing lines still come
    QStringList Textos;
    // Walks the top level only, so the timing line has to be a root node. Its duration varies,
    // hence the comparison by prefix.
    for (TTreeNode* N = Arvore()->Items()->GetFirstNode(); N != nullptr; N = N->getNextSibling()) {
        Textos << N->Text();
    }
    ASSERT_FALSE(Textos.isEmpty());
    EXPECT_FALSE(Textos.contains("Processo executado com transação automática"));
    EXPECT_TRUE(std::any_of(Textos.begin(), Textos.end(),
                            [](const QString& T) { return T.startsWith("Tempo gasto: "); }));
}

TEST_F(DMPowerParam, OneShotEventsServeOneRun) {
    int Antes = 0, Depois = 0;
    DM.AntesProximaExecucao = [&](TObject*) { ++Antes; };
    DM.DepoisProximaExecucao = [&](TObject*) { ++Depois; };
    // The first run uses up both handlers; the second still executes but finds neither, so each
    // counter stops at 1.
    DM.ExecutarExterno();
    DM.ExecutarExterno();
    EXPECT_EQ(DM.Execucoes, 2);
    EXPECT_EQ(Antes, 1);
    EXPECT_EQ(Depois, 1);
}

TEST_F(DMPowerParam, ASplitRunHandsOffEachCombinationInOrderAndRestoresTheValues) {
    runnerstest::AdicionarSeparadorLoja(DM.npqPowerParam);
    TExecutorSeparar Executor(DM.npqPowerParam);
    nDMPower_U::DefinirExecutorParalelo(&Executor);

    // Returns with the form disabled and nothing handed off yet: the steps wait in the event queue
    // until processEvents. The value "1..3" then splits into shops 1, 2 and 3.
    DM.ExecutarExterno();
    EXPECT_EQ(DM.SituacaoQuebra(), nrqPrimeira);
    EXPECT_TRUE(Executor.Vistos.isEmpty()) << "the steps are queued";
    EXPECT_TRUE(Form->ControlesDesabilitados());
    QCoreApplication::processEvents();
    EXPECT_EQ(Executor.Vistos, QStringList({"1 1", "2 2", "3 2"}));
    EXPECT_EQ(DM.SituacaoQuebra(), nrqUltima);
    // The original value is back as soon as the last step is handed off, although all three
    // results are still outstanding.
    EXPECT_EQ(DM.Param("pLoja"), "1..3");
    EXPECT_EQ(DM.ExecucoesParalelas(), 3);
    for (auto& C : Executor.Callbacks) {
        // Checked before each callback, so the controls must still be disabled with one result
        // left to come; only the third call enables them.
        EXPECT_TRUE(Form->ControlesDesabilitados());
        C(QJsonObject());
    }
    EXPECT_FALSE(Form->ControlesDesabilitados()) << "back with the last result";
    runnerstest::LiberarLojas();
}

}  // namespace

namespace {

TEST_F(DMPowerParam, TimingLinesComeInInternalUseOrForALibraryClassOnly) {
    const struct {
        const char* Caso;
        bool UsoInterno;
        Byte Tipo;
        bool Linhas;
    } Casos[] = {
        {"plain", false, 0, false}, {"internal use", true, 0, true}, {"library class", false, 255, true}};
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        // Holds the marker for one round at most. It is gone before the library class case, which
        // shows that type 255 alone is enough for the timing lines.
        std::unique_ptr<runnerstest::TMarcador> Marca;
        if (C.UsoInterno) {
            Marca = std::make_unique<runnerstest::TMarcador>("uso.interno");
        }
        TnActionPower Acao(nullptr);
        Acao.SetName("actProcessoDll");
        Acao.SetTipo(C.Tipo);
        auto F = std::make_unique<TfrmProcessoTeste>();
        // The module gets the action here and its type decides about the lines. Declared after the
        // action and the form, it is destroyed before both.
        TdmProcessoTeste P(nullptr, &Acao);
        P.FForm = F.get();
        P.ExecutarExterno();
        // without a view the list is made on the form for them
        ASSERT_EQ(P.MsgListView() != nullptr, C.Linhas);
        if (C.Linhas) {
            ASSERT_EQ(P.MsgListView()->Items()->Count(), 2);
            EXPECT_TRUE(P.MsgListView()->Items()->Item(0)->Caption().startsWith("Tempo gasto: "));
            EXPECT_EQ(P.MsgListView()->Items()->Item(0)->ImageIndex(), 80);
            EXPECT_EQ(P.MsgListView()->Items()->Item(1)->ImageIndex(), 80);
            EXPECT_TRUE(P.MsgExibir());
        }
        P.FForm = nullptr;
    }
}

}  // namespace

namespace {

// An executor that refuses the combination number FalharEm (1-based) before handing it off.
class TExecutorFalhar : public TExecutorSeparar {
public:
    TExecutorFalhar(TnpqPowerParam* P, int AFalharEm) : TExecutorSeparar(P), FalharEm(AFalharEm) {}
    void Executar(TnDMPower* ARotina, const TnResultadoParaleloEvent& ACallback) override {
        // Counting comes first, so a refused call is included in Chamadas. With FalharEm = 2 the
        // first combination is recorded, the second throws before the base class sees it, and the
        // result is Chamadas 2 with one callback kept.
        if (++Chamadas == FalharEm) {
            throw Exception(QStringLiteral("Loja fechada."));
        }
        TExecutorSeparar::Executar(ARotina, ACallback);
    }
    int FalharEm;
    int Chamadas = 0;
};

TEST_F(DMPowerParam, AFailingSplitStepEndsTheSplitRestoresTheValuesAndReportsTheError) {
    // Failing at step 1 leaves nothing in progress, failing at step 2 leaves one combination still
    // running; the list case repeats the second with the other view.
    const struct {
        const char* Caso;
        int FalharEm;
        bool Arvore;
        QStringList Vistos;
    } Casos[] = {{"first step, tree", 1, true, {}},
                 {"second step, tree", 2, true, {"1 1"}},
                 {"second step, list", 2, false, {"1 1"}}};
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        auto F = std::make_unique<TfrmProcessoTeste>();
        TdmProcessoTeste P;
        P.FForm = F.get();
        if (C.Arvore) {
            P.SetMsgTreeExibir(true);
            P.CriarMsgTreeLista(F.get(), F.get());
        } else {
            P.SetMsgExibir(true);
            P.CriarMsgLista(F.get(), F.get());
        }
        runnerstest::AdicionarSeparadorLoja(P.npqPowerParam);
        TExecutorFalhar Executor(P.npqPowerParam, C.FalharEm);
        nDMPower_U::DefinirExecutorParalelo(&Executor);

        // The failure happens later, in a queued step, so it cannot reach this caller. It has to
        // end up as an error line in the view, and processEvents must return normally.
        P.ExecutarExterno();
        QCoreApplication::processEvents();
        EXPECT_EQ(Executor.Chamadas, C.FalharEm) << "no step after the failing one";
        EXPECT_EQ(Executor.Vistos, C.Vistos);
        EXPECT_EQ(P.SituacaoQuebra(), nrqUltima);
        EXPECT_EQ(P.Param("pLoja"), "1..3") << "the values from before the split";
        EXPECT_EQ(P.ExecucoesParalelas(), C.FalharEm - 1);
        // the form comes back once nothing handed off is still running
        EXPECT_EQ(F->ControlesDesabilitados(), P.ExecucoesParalelas() > 0);
        for (auto& CB : Executor.Callbacks) {
            CB(QJsonObject());
        }
        EXPECT_FALSE(F->ControlesDesabilitados());
        QStringList Erros;
        if (C.Arvore) {
            for (TTreeNode* N = P.MsgTreeView()->Items()->GetFirstNode(); N != nullptr; N = N->getNextSibling()) {
                // Error lines are told apart by their image, as other messages may share the view.
                // The comparison after the loops also demands that the error is reported exactly
                // once.
                if (N->ImageIndex() == nListView_U::ImagemTipoMensagem(ntMsgErro)) {
                    Erros << N->Text();
                }
            }
        } else {
            for (Integer I = 0; I < P.MsgListView()->Items()->Count(); ++I) {
                if (P.MsgListView()->Items()->Item(I)->ImageIndex() == nListView_U::ImagemTipoMensagem(ntMsgErro)) {
                    Erros << P.MsgListView()->Items()->Item(I)->Caption();
                }
            }
        }
        EXPECT_EQ(Erros, QStringList({"Loja fechada."}));
        // Executor ends with this round, and TearDown comes only after the last one, so the global
        // pointer is cleared here.
        nDMPower_U::DefinirExecutorParalelo(nullptr);
        P.FForm = nullptr;
        runnerstest::LiberarLojas();
    }
}

TEST_F(DMPowerParam, AfterARunParentsHoldingErrorsOrWarningsAreExpandedUnlessSwitchedOff) {
    const struct {
        const char* Caso;
        bool Expandir;
        TnTipoMensagem Filho;
        bool Expandido;
    } Casos[] = {{"error child", true, ntMsgErro, true},
                 {"warning child", true, ntMsgAviso, true},
                 {"information child", true, ntMsgInformacao, false},
                 {"switched off", false, ntMsgErro, false}};
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        auto F = std::make_unique<TfrmProcessoTeste>();
        TdmProcessoTeste P;
        P.FForm = F.get();
        P.SetMsgTreeExibir(true);
        P.CriarMsgTreeLista(F.get(), F.get());
        P.SetExpandirNodesErro(C.Expandir);
        // The messages are written from inside the run because the expanding happens at its end.
        // The parent is an error in every case, so only the type of the children can explain a
        // different outcome: an information child leaves it closed.
        P.AoExecutar = [&]() {
            P.MsgTree("G", C.Filho, "a", ntMsgErro, "Grupo ({qtde})");
            P.MsgTree("G", C.Filho, "b", ntMsgErro, "Grupo ({qtde})");
        };
        P.ExecutarExterno();
        TTreeNode* Pai = P.MsgTreeGerenciador()->PegarParentNode("G");
        ASSERT_NE(Pai, nullptr);
        EXPECT_EQ(Pai->Count(), 2);
        EXPECT_EQ(Pai->Expanded(), C.Expandido);
        P.FForm = nullptr;
    }
}

TEST_F(DMPowerParam, WithTheLogsOnARunWritesItsParametersAndItsEndToBothLogs) {
    nUtilLogar::IniciarUnidade();
    nUtilLogar::CriarLogs();
    nUtilLogar::LogGeral()->SetEh(true);
    nUtilLogar::LogTempo()->SetEh(true);
    Parametro("pCodigoEmpresa", "5")->SetCaption("Empresa");
    // Taken before the run so that the logs can be searched for exactly this text.
    const QString Texto = DM.GetPowerParamToStr();
    ASSERT_FALSE(Texto.isEmpty());
    DM.ExecutarExterno();
    const QString Geral = rtl::codepage::Decode(testutil::ReadAll(nUtilLogar::LogGeral()->EhLogarFileName()));
    const QString Tempo = rtl::codepage::Decode(testutil::ReadAll(nUtilLogar::LogTempo()->EhLogarFileName()));
    // The logs are shared by the whole program; left on, they would go on recording the runs of
    // later tests.
    nUtilLogar::LogGeral()->SetEh(false);
    nUtilLogar::LogTempo()->SetEh(false);
    for (const QString& Log : {Geral, Tempo}) {
        // The files may already hold earlier runs, so the last start is used and the end line is
        // searched from there. A missing end gives -1, which fails the comparison too.
        const qsizetype Inicio = Log.lastIndexOf(".E: " + Texto);
        ASSERT_GE(Inicio, 0) << Log.toStdString();
        EXPECT_GT(Log.indexOf(".E. fim ", Inicio), Inicio) << "the end line after the start";
    }
    EXPECT_EQ(DM.Execucoes, 1);
}

}  // namespace

namespace {

// With "PathLog" on the command line the parameter-change handlers run for every parameter after
// the file is read, and the file's values are read again over what they changed.
TEST_F(DMPowerParam, OpeningAParameterFileRunsTheChangeHandlersOnlyWithPathLog) {
    const QString Arquivo = QDir(QDir::tempPath()).filePath("t143-valores.npr");
    Parametro("pA", "a1");
    Parametro("pB", "b1");
    // Saves a1 and b1 before the rounds overwrite them, so every later "a1" can only have come
    // from the file.
    DM.SalvarParam(Arquivo, false);
    for (const bool ComPathLog : {false, true}) {
        SCOPED_TRACE(ComPathLog ? "with PathLog" : "without");
        // Replaces the command line for the whole process, so ResetParams has to undo it at the
        // end.
        rtl::SetParams(ComPathLog ? QStringList{"/PathLog:" + QDir::tempPath()} : QStringList{});
        ASSERT_EQ(nUtilArquivo::GetCmdLineArg("PathLog", "", u':').isEmpty(), !ComPathLog);
        DM.npqPowerParam->Param("pA")->SetValue("x");
        DM.npqPowerParam->Param("pB")->SetValue("x");
        QStringList Mudados;
        // Each call overwrites both parameters, yet the final values are a1 and b1, which shows
        // the second reading of the file. The list holding just pA and pB also shows that SetValue
        // does not call the handler again.
        DM.npqPowerParam->OnParamChange = [&](TObject*, TnpqParamItem* P) {
            Mudados << P->Alias();
            for (Integer I = 0; I < DM.npqPowerParam->Count(); ++I) {
                DM.npqPowerParam->Params(I)->SetValue("mudado");
            }
        };
        EXPECT_EQ(DM.AbrirParam(Arquivo), Arquivo);
        EXPECT_EQ(Mudados, ComPathLog ? QStringList({"pA", "pB"}) : QStringList());
        EXPECT_EQ(DM.Param("pA"), "a1");
        EXPECT_EQ(DM.Param("pB"), "b1");
        // The handler refers to Mudados, which ends with this round, so it must not stay attached.
        DM.npqPowerParam->OnParamChange = nullptr;
    }
    rtl::ResetParams();
    QFile::remove(Arquivo);
}

}  // namespace
