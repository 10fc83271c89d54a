// The routine base: its form (name, reuse, class, configuration order and failure), the run
// wrapper, background hand-offs with a test executor and their results, the parameter-file
// dialogs, the notices of a routine and the missing-notice message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QTest>
#include <QJsonDocument>
#include <functional>
#include <memory>
#include <vector>

#include "core/nUtil/Produto.h"
#include "core/nUtilAviso.h"
#include "core/nUtilModulo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSet.h"
#include "data/util/nUtilDicionario.h"
#include "forms/nUtilForm.h"
#include "platform/db/MemTable.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "ui/nFrmProcessamento_U.h"
#include "ui/nLabel_U.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/StdCtrls.h"
#include "runners/ControleBaixasAutomaticas_U.h"
#include "runners/nDMPower_U.h"
#include "runners/nRunnersInicializacao.h"
#include "tests/runners/Marcadores.h"
#include "tests/forms/TeclasForm.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "ui/nActionList_U.h"
#include "ui/nListViewSerializer.h"
#include "ui/nProgressRadial_U.h"
#include "ui/nTreeViewSerializer.h"
#include "ui/nTreeView_U.h"

namespace {

// What the forms and the routine did, in order.
std::vector<QString> Passos;

// Configurar replaces the base version without calling it, so a form of this class lacks the kind
// and caption the base would set; ActionsAndCaption calls the base version explicitly for that.
class TfrmRotinaTeste : public TnFrmVisPower {
    TARNEX_CLASS(TfrmRotinaTeste, TnFrmVisPower)
public:
    using TnFrmVisPower::TnFrmVisPower;
    void Configurar() override {
        // Recorded before the throw, so after a failed configuration this entry is the last one in
        // Passos and the test can tell that DepoisConfigurar never followed.
        Passos.push_back("Configurar");
        if (FalharConfigurar) {
            throw Exception("configuração falhou");
        }
    }
    // Static because the routine creates the form itself: a test has no instance to prepare before
    // Configurar runs. SetUp sets it back to false, so a failure wanted by one test does not reach
    // the next.
    static inline bool FalharConfigurar = false;
};
TARNEX_IMPLEMENT_CLASS(TfrmRotinaTeste) {}

// The fallback class of the module packages.
class TnFrmPowerParamCustomDefault : public TnFrmVisPower {
    TARNEX_CLASS(TnFrmPowerParamCustomDefault, TnFrmVisPower)
public:
    using TnFrmVisPower::TnFrmVisPower;
};
TARNEX_IMPLEMENT_CLASS(TnFrmPowerParamCustomDefault) {}

// A registered form that is no routine form.
class TfrmOutroTeste : public TnFrm {
    TARNEX_CLASS(TfrmOutroTeste, TnFrm)
public:
    using TnFrm::TnFrm;
};
TARNEX_IMPLEMENT_CLASS(TfrmOutroTeste) {}

// The routine under test, with a switch for each step that can fail and a text record of its
// messages. It implements IProcessoVisual while TdmRotinaSimples does not, so the error test can
// cover a routine with the interface and one without it.
class TdmRotinaTeste : public TnDMPower, public IProcessoVisual {
    TARNEX_CLASS(TdmRotinaTeste, TnDMPower)
public:
    using TnDMPower::TnDMPower;
    QString PegarNomeFormPadrao() override { return NomeForm; }
    // The recorded text shows what is already in place when this hook runs: the form's name, its
    // help keyword and its link to the routine. F must be a TnFrmVisPower, because V is used
    // without a null test.
    void AntesConfigurar(TCustomForm* F) override {
        auto* V = dynamic_cast<TnFrmVisPower*>(F);
        Passos.push_back("AntesConfigurar " + F->Name() + " " + V->HelpKeyword() +
                         (V->DMPower() == this ? " DMPower" : " sem DMPower"));
    }
    void DepoisConfigurar(TCustomForm* F) override {
        // The base step has to run here, since the write-off test relies on it to set up the
        // control of the routine. This override does not dereference F, so that test can pass
        // nullptr.
        TnDMPower::DepoisConfigurar(F);
        Passos.push_back("DepoisConfigurar");
    }
    void Executar() override {
        // The text holds the state of the exit block at the moment of the run. It is recorded
        // before the hook and the failure, so Passos proves that Executar was reached even when
        // the run then raises.
        Passos.push_back(TnControleSair::PodeSair() ? "Executar livre" : "Executar bloqueado");
        // The hook comes before the failure switch, so a test can observe the state inside a run
        // that is going to fail.
        if (AoExecutar) {
            AoExecutar();
        }
        if (FalharExecutar) {
            throw Exception("execução falhou");
        }
    }
    // This check and the transaction step below fail through separate switches, so a test can stop
    // a background run at either one before the hand-off.
    void ValidarDado() override {
        if (FalharValidar) {
            throw Exception("dado inválido");
        }
    }
    void AntesExecutareAbrirTransacao() override {
        if (FalharTransacao) {
            throw Exception("transação falhou");
        }
    }
    // The owner and parent are ignored: the list belongs to the unique_ptr, and a second call
    // frees the previous list.
    void CriarMsgLista(TComponent*, TWinControl*) override { Lista = std::make_unique<TListView>(); }

    // IProcessoVisual: only when Visual is set (else the views are missing and nothing shows).
    bool MsgExibir() const override { return FMsgExibir; }
    void SetMsgExibir(bool Value) override { FMsgExibir = Value; }
    bool MsgTreeExibir() const override { return FMsgTreeExibir; }
    // Null until CriarMsgLista or a test fills Lista. The tree is filled only by tests, so a
    // routine can ask for messages through the flags while it has no view at all.
    TListView* MsgListView() const override { return Lista.get(); }
    TTreeView* MsgTreeView() const override { return Arvore.get(); }
    // Each message becomes one line made of target, type number, image and text. An error "x" with
    // image -1 gives "lista N -1 x", N being the number of ntMsgErro, so target and order can be
    // compared as strings.
    void AddMsgLista(const QString& T, TnTipoMensagem Tipo, Integer Imagem) override {
        Mensagens.push_back("lista " + QString::number(static_cast<int>(Tipo)) + " " +
                            QString::number(Imagem) + " " + T);
    }
    void AddMsgTree(const QString& T, TnTipoMensagem Tipo, Integer Imagem) override {
        Mensagens.push_back("arvore " + QString::number(static_cast<int>(Tipo)) + " " +
                            QString::number(Imagem) + " " + T);
    }

    // Set it before CriarForm: the form class is looked up by this name, and a form that already
    // exists is reused without another lookup.
    QString NomeForm = "TfrmRotinaTeste";
    std::function<void()> AoExecutar;
    bool FalharExecutar = false;
    bool FalharValidar = false;
    bool FalharTransacao = false;
    bool FMsgExibir = false;
    bool FMsgTreeExibir = false;
    std::unique_ptr<TListView> Lista;
    std::unique_ptr<TTreeView> Arvore;
    std::vector<QString> Mensagens;
};
TARNEX_IMPLEMENT_CLASS(TdmRotinaTeste) {}

// A routine without message views.
class TdmRotinaSimples : public TnDMPower {
    TARNEX_CLASS(TdmRotinaSimples, TnDMPower)
public:
    using TnDMPower::TnDMPower;
    QString PegarNomeFormPadrao() override { return "TfrmRotinaTeste"; }
};
TARNEX_IMPLEMENT_CLASS(TdmRotinaSimples) {}

// Keeps the routines and callbacks it gets; the test delivers the results.
class TExecutorTeste : public TnExecutorParalelo {
public:
    // Nothing runs here, so a background run stays pending until the test calls the stored
    // callback. That lets a test deliver results one by one, or after the routine has been
    // destroyed. The routine pointers are not owned.
    void Executar(TnDMPower* ARotina, const TnResultadoParaleloEvent& ACallback) override {
        Rotinas.push_back(ARotina);
        Callbacks.push_back(ACallback);
    }
    std::vector<TnDMPower*> Rotinas;
    std::vector<TnResultadoParaleloEvent> Callbacks;
};

class DMPower : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        nRunners::Inicializar();
        for (TClass C : {TfrmRotinaTeste::StaticClass(), TnFrmPowerParamCustomDefault::StaticClass(),
                         TfrmOutroTeste::StaticClass()}) {
            // The lookup comes first so that a class registered by an earlier test is not
            // registered again.
            if (nUtilForm::AcharClasse(C->ClassName()) == nullptr) {
                nUtilForm::RegistrarClasse(C);
            }
        }
        Passos.clear();
        TfrmRotinaTeste::FalharConfigurar = false;
        // Reset before and after each test, so write-off filters added by one test cannot be
        // counted in another.
        ControleBaixasAutomaticas_U::Reiniciar();
    }
    void TearDown() override {
        // The installed executor may be a member of the fixture, which is destroyed after
        // TearDown; taking it out here keeps the global pointer from dangling.
        nDMPower_U::DefinirExecutorParalelo(nullptr);
        ControleBaixasAutomaticas_U::Reiniciar();
        testutil::TScriptedFixture::TearDown();
    }
    // A routine with its own form (freed with the test).
    std::unique_ptr<TdmRotinaTeste> Rotina(const QString& ANome) {
        auto DM = std::make_unique<TdmRotinaTeste>();
        // The form's name is built from this one: "dmFolha" gives "frmdmFolha". The tests use that
        // to look a form up by name.
        DM->SetName(ANome);
        return DM;
    }
    // Takes over the form the routine points to, so call it after CriarForm and only once per
    // form. Declare the result after the routine: locals are destroyed in reverse order, and the
    // form then goes while the routine still exists.
    static std::unique_ptr<TComponent> FormDe(TnDM& DM) { return std::unique_ptr<TComponent>(DM.FForm); }
};

TEST_F(DMPower, CriarFormNamesConfiguresInOrderAndReusesTheForm) {
    auto DM = Rotina("dmFolha");
    TComponent* F = DM->CriarForm();
    auto Dono = FormDe(*DM);
    ASSERT_NE(dynamic_cast<TfrmRotinaTeste*>(F), nullptr);
    EXPECT_EQ(F->Name(), "frmdmFolha");
    EXPECT_EQ(DM->FForm, F);
    // One comparison covers both order and state: the hook sees a form that is already named and
    // linked to the routine, and the help keyword is the routine's class name without its leading
    // T.
    EXPECT_EQ(Passos, (std::vector<QString>{"AntesConfigurar frmdmFolha dmRotinaTeste DMPower", "Configurar",
                                            "DepoisConfigurar"}));
    // Emptied so that an empty list after the second call proves that no configuration step ran
    // again.
    Passos.clear();
    EXPECT_EQ(DM->CriarForm(), F);
    EXPECT_TRUE(Passos.empty()) << "a reused form is not configured again";
}

TEST_F(DMPower, AnUnnamedModuleNamesItsFormAfterClassAndAddress) {
    TdmRotinaTeste DM;
    TComponent* F = DM.CriarForm();
    auto Dono = FormDe(DM);
    // The suffix is the low 32 bits of the routine's address as eight uppercase hex digits, padded
    // with zeros: low bits 0xAB12CD give "00AB12CD". The cast drops the upper half of a 64-bit
    // address, so the length stays fixed.
    const QString Hex =
        QStringLiteral("%1")
            .arg(static_cast<quint32>(reinterpret_cast<quintptr>(&DM)), 8, 16, QLatin1Char('0'))
            .toUpper();
    EXPECT_EQ(F->Name(), "frmdmRotinaTeste" + Hex);
    EXPECT_EQ(F->Name().size(), QString("frmdmRotinaTeste").size() + 8);
    EXPECT_EQ(DM.CriarForm(), F);
}

TEST_F(DMPower, FormClassFallsBackAndMustBeARoutineForm) {
    {
        auto DM = Rotina("dmSemClasse");
        // A name that is not registered raises nothing; the routine falls back to the default
        // class. The exact class is compared because both test forms derive from TnFrmVisPower,
        // and a cast would accept either.
        DM->NomeForm = "TfrmNaoRegistrado";
        TComponent* F = DM->CriarForm();
        auto Dono = FormDe(*DM);
        EXPECT_EQ(F->ClassType(), TnFrmPowerParamCustomDefault::StaticClass());
    }
    {
        auto DM = Rotina("dmBase");
        DM->NomeForm = "TnFrmVisPower";  // the base's own default
        TComponent* F = DM->CriarForm();
        auto Dono = FormDe(*DM);
        EXPECT_EQ(F->ClassType(), TnFrmVisPower::StaticClass());
    }
    auto DM = Rotina("dmOutro");
    DM->NomeForm = "TfrmOutroTeste";
    // The class is registered, so the fallback does not apply, but it is no TnFrmVisPower. After
    // the error neither the routine nor the lookup by name may still know the form.
    EXPECT_THROW(DM->CriarForm(), EInvalidCast);
    EXPECT_EQ(DM->FForm, nullptr);
    EXPECT_EQ(nUtilForm::AcharForm("frmdmOutro"), nullptr);
}

TEST_F(DMPower, AConfigurationThatRaisesFreesTheFormAndPropagates) {
    auto DM = Rotina("dmFalha");
    TfrmRotinaTeste::FalharConfigurar = true;
    EXPECT_THROW(DM->CriarForm(), Exception);
    // Both places must be empty: CriarForm reuses an existing form, so one left over from the
    // failure could be handed out later without having been configured.
    EXPECT_EQ(DM->FForm, nullptr);
    EXPECT_EQ(nUtilForm::AcharForm("frmdmFalha"), nullptr);
    EXPECT_EQ(Passos.back(), "Configurar") << "DepoisConfigurar does not run";
    TfrmRotinaTeste::FalharConfigurar = false;
    TComponent* F = DM->CriarForm();  // a later call builds a new one
    auto Dono = FormDe(*DM);
    EXPECT_NE(F, nullptr);
}

TEST_F(DMPower, RunWrapperTable) {
    // The four outcomes of OnBeforeExecute: no handler set, returns true, returns false, raises.
    enum TAntes { Ausente, Sim, Nao, Levanta };
    struct TCaso {
        TAntes Antes;
        bool FalhaExecutar;
        // Executar, OnAfterExecute, OnExecuteReport, form closed, error
        bool Executou, Depois, Relatorio, Fechou, Erro;
    };
    // OnAfterExecute fires only when OnBeforeExecute exists and returns true, and then even if
    // Executar raises. The report and the closing need only a run without error: in the Nao rows
    // Executar is skipped, so its failure switch has no effect, and both still happen. In the
    // Levanta rows nothing but the error remains.
    const std::vector<TCaso> Casos = {
        {Ausente, false, true, false, true, true, false},   {Ausente, true, true, false, false, false, true},
        {Sim, false, true, true, true, true, false},        {Sim, true, true, true, false, false, true},
        {Nao, false, false, false, true, true, false},      {Nao, true, false, false, true, true, false},
        {Levanta, false, false, false, false, false, true}, {Levanta, true, false, false, false, false, true},
    };
    int Linha = 0;
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(Linha++);
        // Each row gets a new routine and form, so handlers and a closed form do not carry over.
        // The name can repeat because both are freed at the end of the iteration.
        auto DM = Rotina("dmExec");
        TComponent* F = DM->CriarForm();
        auto Dono = FormDe(*DM);
        auto* Form = dynamic_cast<TCustomForm*>(F);
        bool Fechou = false, Depois = false, Relatorio = false;
        Form->OnClose = [&](TObject*, TCloseAction&) { Fechou = true; };
        DM->SetFecharDepoisExecutar(true);
        DM->FalharExecutar = C.FalhaExecutar;
        if (C.Antes != Ausente) {
            DM->OnBeforeExecute = [&C](TObject*) -> bool {
                if (C.Antes == Levanta) {
                    throw Exception("antes falhou");
                }
                return C.Antes == Sim;
            };
        }
        // The assignment also yields true, which becomes the handler's return value.
        DM->OnAfterExecute = [&](TObject*) { return Depois = true; };
        DM->OnExecuteReport = [&](TObject*) { Relatorio = true; };
        // Creating the form has recorded its configuration steps. Without this, Passos would not
        // be empty even in the rows where Executar is skipped.
        Passos.clear();
        bool Erro = false;
        try {
            DM->ExecutarExterno();
        } catch (const Exception&) {
            Erro = true;
        }
        EXPECT_EQ(!Passos.empty(), C.Executou);
        if (!Passos.empty()) {
            EXPECT_EQ(Passos[0], "Executar bloqueado");
        }
        EXPECT_EQ(Depois, C.Depois);
        EXPECT_EQ(Relatorio, C.Relatorio);
        EXPECT_EQ(Fechou, C.Fechou);
        EXPECT_EQ(Erro, C.Erro);
        // Checked in every row, because the block must also be released when the handler or
        // Executar raises; otherwise exit would stay blocked after a failed run.
        EXPECT_TRUE(TnControleSair::PodeSair()) << "the exit block is released";
    }
}

TEST_F(DMPower, EveryRunStartsWithTheRoutinesWriteOffFiltersDropped) {
    runnerstest::TMarcador Tamsa("nTamsaLigado");
    TnAction Acao(nullptr);
    Acao.SetName("actFolhaPagto");
    TdmRotinaTeste DM(nullptr, &Acao);
    // Called by hand because this test builds no form, and the routine must be controlling
    // write-offs before a filter can be added.
    DM.DepoisConfigurar(nullptr);
    ASSERT_TRUE(DM.TamsaControlaBaixas());
    TFiltroBaixaAutomatica Filtro;
    Filtro.CodigoEmpresa = 1;
    DM.AddFiltroOcorrenciaTamsa(Filtro, "");
    // The control is found under the action's name without its "act" prefix: "actFolhaPagto"
    // becomes "FolhaPagto".
    TControleBaixasAutomaticas* Ctl =
        ControleBaixasAutomaticas_U::PegarControleBaixasAutomaticas("FolhaPagto");
    // Makes sure the filter really arrived; otherwise the empty list after the run would prove
    // nothing.
    ASSERT_EQ(Ctl->Filtros().size(), 1u);
    DM.ExecutarExterno();
    EXPECT_TRUE(Ctl->Filtros().empty());
}

// ---- Background runs ----

class DMPowerParalelo : public DMPower {
protected:
    void SetUp() override {
        DMPower::SetUp();
        nDMPower_U::DefinirExecutorParalelo(&Executor);
    }
    TExecutorTeste Executor;
};

// The refusal must come with a readable message and leave the pending count at 0. The fixture has
// installed an executor, so it is removed first.
TEST_F(DMPowerParalelo, WithoutExecutorTheRunIsRefusedAndNothingCounted) {
    nDMPower_U::DefinirExecutorParalelo(nullptr);
    auto DM = Rotina("dmSemExecutor");
    try {
        DM->ExecutarParalelo();
        FAIL() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Execução em segundo plano indisponível: nenhum executor instalado.");
    }
    EXPECT_EQ(DM->ExecucoesParalelas(), 0);
}

TEST_F(DMPowerParalelo, AFailingCheckTakesTheCountBackAndHandsNothingOff) {
    auto DM = Rotina("dmValidar");
    DM->FalharValidar = true;
    EXPECT_THROW(DM->ExecutarParalelo(), Exception);
    // The controls come back only when the count reaches 0, so a count left behind by a refused
    // run would keep the form disabled after later results.
    EXPECT_EQ(DM->ExecucoesParalelas(), 0);
    DM->FalharValidar = false;
    // Second case: the data is now valid and the following step fails. The count must go back from
    // there too, and the executor must have received neither run.
    DM->FalharTransacao = true;
    EXPECT_THROW(DM->ExecutarParalelo(), Exception);
    EXPECT_EQ(DM->ExecucoesParalelas(), 0);
    EXPECT_TRUE(Executor.Rotinas.empty());
}

TEST_F(DMPowerParalelo, TwoHandOffsKeepTheControlsDisabledUntilTheSecondResult) {
    auto DM = Rotina("dmDois");
    auto* Form = dynamic_cast<TnFrmVisPower*>(DM->CriarForm());
    auto Dono = FormDe(*DM);
    // The form owns the button and frees it, so the test does not. Setting the parent places it
    // among the controls that a background run disables.
    auto* Botao = new TButton(Form);
    Botao->SetParent(Form);
    DM->ExecutarParalelo();
    DM->ExecutarParalelo();
    ASSERT_EQ(Executor.Callbacks.size(), 2u);
    EXPECT_EQ(Executor.Rotinas[0], DM.get());
    EXPECT_EQ(DM->ExecucoesParalelas(), 2);
    EXPECT_FALSE(Botao->Enabled());
    // An empty result carries no message, grid or error, so only the count changes. It goes from 2
    // to 1 here, and the form must stay disabled because one run is still pending.
    Executor.Callbacks[0](QJsonObject());
    EXPECT_EQ(DM->ExecucoesParalelas(), 1);
    EXPECT_TRUE(Form->ControlesDesabilitados());
    EXPECT_FALSE(Botao->Enabled());
    Executor.Callbacks[1](QJsonObject());
    EXPECT_EQ(DM->ExecucoesParalelas(), 0);
    EXPECT_FALSE(Form->ControlesDesabilitados());
    EXPECT_TRUE(Botao->Enabled());
}

TEST_F(DMPowerParalelo, ResultsFillTheMessageViews) {
    // The list and the tree as another run would have written them.
    TListView Origem;
    Origem.Items()->Add()->SetCaption("linha 1");
    Origem.Items()->Add()->SetCaption("linha 2");
    TnTreeView OrigemArvore;
    OrigemArvore.Items()->Add(nullptr, "nó");
    // The two views travel in different shapes: the list stays a JSON string under "MsgLista",
    // while the tree is parsed into an array and nested as "Tree" inside "MsgTreeLista".
    const QString Lista = TnListViewSerializer::ListViewToJson(&Origem);
    const QJsonArray Arvore =
        QJsonDocument::fromJson(TnTreeViewSerializer::TreeViewToJson(&OrigemArvore).toUtf8()).array();

    for (const bool UsoInterno : {false, true}) {
        SCOPED_TRACE(UsoInterno);
        // Held by a pointer declared inside the loop, so the marker exists only during the second
        // pass and is gone when that pass ends.
        std::unique_ptr<runnerstest::TMarcador> Marcador;
        if (UsoInterno) {
            Marcador = std::make_unique<runnerstest::TMarcador>("uso.interno");
        }
        ASSERT_EQ(nUtil::EhUsoInterno(), UsoInterno);
        auto DM = Rotina("dmViews");
        DM->FMsgExibir = DM->FMsgTreeExibir = true;
        DM->Lista = std::make_unique<TListView>();
        DM->Arvore = std::make_unique<TnTreeView>();
        DM->ExecutarParalelo();
        // The executor keeps the callbacks of both passes, so the last one is the hand-off just
        // made.
        Executor.Callbacks.back()(
            QJsonObject{{"MsgLista", Lista}, {"MsgTreeLista", QJsonObject{{"Tree", Arvore}}}});
        EXPECT_EQ(DM->Lista->Items()->Count(), 2);
        EXPECT_EQ(DM->Lista->Items()->Item(1)->Caption(), "linha 2");
        ASSERT_EQ(DM->Arvore->Items()->Count(), 1);
        EXPECT_EQ(DM->Arvore->Items()->Item(0)->Text(), "nó");
        EXPECT_EQ(DM->ExecucoesParalelas(), 0);
        // The elapsed time is reported only in internal use; otherwise the views are filled and no
        // message is added.
        if (!UsoInterno) {
            EXPECT_TRUE(DM->Mensagens.empty());
        } else {
            // list, tree, then the final line to the list (there is one)
            ASSERT_EQ(DM->Mensagens.size(), 3u);
            const QString Inf = QString::number(static_cast<int>(ntMsgInformacao));
            // Only the start is compared because the measured time differs from run to run. The 80
            // is the image passed along with the message.
            EXPECT_TRUE(DM->Mensagens[0].startsWith("lista " + Inf + " 80 Tempo gasto em paralelo: "))
                << DM->Mensagens[0].toStdString();
            EXPECT_TRUE(DM->Mensagens[1].startsWith("arvore " + Inf + " 80 Tempo gasto em paralelo: "));
            EXPECT_TRUE(DM->Mensagens[2].startsWith("lista " + Inf + " 80 Tempo gasto em paralelo: "));
        }
    }
}

TEST_F(DMPowerParalelo, AnErrorGoesToTheTreeElseTheListElseItIsRaisedWithTheFormUsableAgain) {
    const QString Erro = QString::number(static_cast<int>(ntMsgErro));
    {
        auto DM = Rotina("dmErroArvore");
        DM->FMsgExibir = DM->FMsgTreeExibir = true;
        DM->ExecutarParalelo();
        Executor.Callbacks.back()(QJsonObject{{"error", "x"}});
        // Both flags are on, yet only one line is expected: the tree takes the error and the list
        // does not repeat it. Arvore is null here, so the choice follows the flags and not the
        // view pointers.
        EXPECT_EQ(DM->Mensagens, (std::vector<QString>{"arvore " + Erro + " -1 x"}));
        EXPECT_EQ(DM->ExecucoesParalelas(), 0);
    }
    {
        auto DM = Rotina("dmErroLista");
        DM->FMsgExibir = true;
        DM->ExecutarParalelo();
        Executor.Callbacks.back()(QJsonObject{{"error", "x"}});
        EXPECT_EQ(DM->Mensagens, (std::vector<QString>{"lista " + Erro + " -1 x"}));
    }
    // Two ways of having nowhere to show the error: the interface is there with both flags off, or
    // the routine does not implement it. Both must end in the same exception.
    for (const bool ComVisual : {true, false}) {
        SCOPED_TRACE(ComVisual);
        std::unique_ptr<TnDMPower> DM;
        if (ComVisual) {
            DM = Rotina("dmErroSemViews");
        } else {
            DM = std::make_unique<TdmRotinaSimples>();
        }
        auto* Form = dynamic_cast<TnFrmVisPower*>(DM->CriarForm());
        std::unique_ptr<TComponent> Dono(Form);
        DM->ExecutarParalelo();
        ASSERT_TRUE(Form->ControlesDesabilitados());
        try {
            Executor.Callbacks.back()(QJsonObject{{"error", "x"}});
            FAIL() << "no error";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), "Erro ao executar me paralelo: x");
        }
        // The raise must not skip the clean-up: the count is back at 0 and the controls are
        // enabled although the callback ended with an exception.
        EXPECT_EQ(DM->ExecucoesParalelas(), 0);
        EXPECT_FALSE(Form->ControlesDesabilitados());
    }
}

TEST_F(DMPowerParalelo, GridsReplaceTheRowsOfTheNamedDatasetsModuleFirst) {
    auto DM = Rotina("dmGrids");
    TComponent* F = DM->CriarForm();
    auto Dono = FormDe(*DM);
    // Builds a dataset with one text field and a single row "antigo", so a replaced table can be
    // told from an untouched one. The component passed as owner decides whether it is found in the
    // module or in the form.
    const auto Tabela = [](TComponent* Dono, const QString& Nome) {
        auto* T = new TnClientDataSet(Dono);
        T->SetName(Nome);
        T->FieldDefs()->Add("NOME", ftString, 20);
        T->CreateDataSet();
        T->Append();
        T->FieldByName("NOME")->SetAsString("antigo");
        T->Post();
        return T;
    };
    TnClientDataSet* DoModulo = Tabela(DM.get(), "qryDados");
    TnClientDataSet* DoFormMesmoNome = Tabela(F, "qryDados");
    TnClientDataSet* DoForm = Tabela(F, "qryForm");
    // Builds one grid of a result. Each row is an array of cells without field names, so {"a",
    // "b"} becomes [["a"], ["b"]], two rows of one value each.
    const auto Grid = [](const char* Nome, std::initializer_list<const char*> Linhas) {
        QJsonArray Dados;
        for (const char* L : Linhas) {
            Dados.append(QJsonArray{L});
        }
        return QJsonObject{{"name", Nome}, {"datatablesettings", QJsonObject{{"data", Dados}}}};
    };
    DM->ExecutarParalelo();
    // Three lookups in one result: a name present in both module and form, a name present only in
    // the form, and a name found nowhere, which is skipped without an error.
    Executor.Callbacks.back()(
        QJsonObject{{"Grids", QJsonArray{Grid("qryDados", {"a", "b"}), Grid("qryForm", {"c"}),
                                         Grid("qryNenhum", {"d"})}}});
    EXPECT_EQ(DoModulo->RecordCount(), 2);
    EXPECT_EQ(DoFormMesmoNome->RecordCount(), 1) << "the module's dataset is taken first";
    EXPECT_EQ(DoForm->RecordCount(), 1);
    // This table had one row before and has one row after, so the count alone cannot show the
    // replacement; the value must have changed from "antigo" to "c".
    DoForm->First();
    EXPECT_EQ(DoForm->FieldByName("NOME")->AsString(), "c");
    EXPECT_EQ(DM->ExecucoesParalelas(), 0);

    // A grid that fails to load still enables the form when nothing is pending.
    DM->ExecutarParalelo();
    // Three values for a dataset with a single field make the load raise. The test accepts any
    // exception type, since what matters is the state afterwards.
    QJsonObject Ruim{{"name", "qryForm"},
                     {"datatablesettings", QJsonObject{{"data", QJsonArray{QJsonArray{"a", "b", "c"}}}}}};
    EXPECT_ANY_THROW(Executor.Callbacks.back()(QJsonObject{{"Grids", QJsonArray{Ruim}}}));
    EXPECT_EQ(DM->ExecucoesParalelas(), 0);
    EXPECT_FALSE(dynamic_cast<TnFrmVisPower*>(F)->ControlesDesabilitados());
}

TEST_F(DMPowerParalelo, AResultAfterTheModuleIsGoneIsDropped) {
    auto DM = Rotina("dmSumiu");
    DM->ExecutarParalelo();
    // The executor still holds the callback, which therefore outlives the routine. For a live
    // routine without views this error would be raised, so silence shows that the result was
    // dropped.
    DM.reset();
    Executor.Callbacks.back()(QJsonObject{{"error", "x"}});  // nothing raised, nothing touched
}

// ---- Parameter files ----

TEST_F(DMPower, ParameterFileDialogs) {
    auto DM = Rotina("dmArquivos");
    // A given path comes straight back without a dialog. That is why the script records only five
    // dialogs for the seven calls in this test.
    EXPECT_EQ(DM->AbrirParam("/tmp/a.npr"), "/tmp/a.npr");
    EXPECT_EQ(DM->SalvarParam("/tmp/b.npr", false), "/tmp/b.npr");

    Script.ExpectOpenFile().Answer("/tmp/escolhido.npr");
    EXPECT_EQ(DM->AbrirParam(""), "/tmp/escolhido.npr");
    Script.ExpectOpenFile().Cancel();
    EXPECT_EQ(DM->AbrirParam(""), "");

    auto* Form = dynamic_cast<TCustomForm*>(DM->CriarForm());
    auto Dono = FormDe(*DM);
    // The caption supplies the proposed file name when none is given; the records below expect
    // "Processo_FolhadePagamento.npr" from it.
    Form->SetCaption("Processo: Folha de Pagamento");
    Script.ExpectSaveFile().Answer("/tmp/salvo.npr");
    EXPECT_EQ(DM->SalvarParam("", false), "/tmp/salvo.npr");
    Script.ExpectSaveFile().Cancel();
    EXPECT_EQ(DM->SalvarParam("", true), "");
    Script.ExpectSaveFile().Answer("/tmp/c.npr");
    // With true, the given name is only a proposal: the dialog still opens, offering
    // "Outro_nome.npr", and its answer is what the call returns.
    EXPECT_EQ(DM->SalvarParam("Outro nome.npr", true), "/tmp/c.npr");

    const auto Registros = Script.Records();
    // Records 0 and 1 are the two open dialogs and 2 to 4 the three save dialogs, cancelled ones
    // included.
    ASSERT_EQ(Registros.size(), 5u);
    EXPECT_EQ(Registros[0].Caption, "Abrir valor dos parâmetros");
    EXPECT_TRUE(Registros[0].Details.contains("Parametros(*.npr)|*.npr|Todos|*.*"))
        << Registros[0].Details.toStdString();
    EXPECT_EQ(Registros[2].Caption, "Salvar como valor dos parâmetros");
    EXPECT_TRUE(Registros[2].Details.contains("Parametros(*.npr)|*.npr|Todos|*.*"));
    EXPECT_TRUE(Registros[2].Text.contains("Processo_FolhadePagamento.npr"))
        << Registros[2].Text.toStdString();
    EXPECT_TRUE(Registros[4].Text.contains("Outro_nome.npr")) << Registros[4].Text.toStdString();
}

// ---- Notices ----

class TAvisosTeste : public TnUtilAviso {
public:
    // Records each request as "object moment code1 code2", leaving the dates out, and answers by
    // the moment alone. A moment without a prepared answer gives an empty list.
    TnAvisos PegarAvisos(Int64 AObjeto, QChar AQuando, Integer ACodigo1, Integer ACodigo2, TDateTime,
                         TDateTime) override {
        Pedidos.push_back(
            QStringLiteral("%1 %2 %3 %4").arg(AObjeto).arg(AQuando).arg(ACodigo1).arg(ACodigo2));
        return Respostas.value(AQuando);
    }
    // Shows nothing and answers with the default button, so a notice cannot hold up a test.
    Integer ShowAvisos(const TnAvisos&, const QStringList&, Integer ABotaoPadrao) override {
        return ABotaoPadrao;
    }
    // Fixed key values, which turn up as "12 3" at the end of a recorded request.
    TnValoresAviso PegarValoresDM(TObject*) override { return {12, 3, TDateTime(), TDateTime()}; }
    std::vector<QString> Pedidos;
    QHash<QChar, TnAvisos> Respostas;
};

class DMPowerAvisos : public DMPower {
protected:
    void SetUp() override {
        DMPower::SetUp();
        // Kept so that TearDown can put it back; the replacement is a member of this fixture and
        // must not stay installed after it is gone.
        Anterior = nUtilAviso::PegarUtilAviso();
        nUtilAviso::DefinirUtilAviso(&Avisos);
        // The initializer of a static local runs once per process, so the labels are registered a
        // single time for all tests of this fixture. Modelos is static too, which keeps the
        // registered fields alive.
        static const bool Rotulos = [] {
            static TkbmMemTable Modelos;
            for (const auto& [Nome, Rotulo] :
                 {std::pair{"CODIGOEMPRESA", "Empresa"}, std::pair{"CODIGOESTAB", "Estabelecimento"},
                  std::pair{"CODIGOESCRIT", "Escritório"}}) {
                // A field the dictionary already knows is left alone, so its present label stays.
                if (nUtilDicionario::FieldsClassInfo()->FindField(Nome) != nullptr) {
                    continue;
                }
                auto* F = new TnStringField(&Modelos);
                F->SetFieldName(Nome);
                F->SetDisplayLabel(QString::fromUtf8(Rotulo));
                F->SetDataSet(&Modelos);
            }
            nUtilDicionario::FieldsClassInfo()->RegistrarFields(&Modelos);
            return true;
        }();
        (void)Rotulos;
    }
    void TearDown() override {
        nUtilAviso::DefinirUtilAviso(Anterior);
        DMPower::TearDown();
    }
    void Modulo(int Ordinal) {
        Programa.Definir(Ordinal);
        // Confirms that the switch took effect before the message is compared. A failing ASSERT
        // leaves only this helper, not the calling test.
        ASSERT_EQ(static_cast<int>(nUtilModulo::PegarModuloAtual()), Ordinal);
    }
    runnerstest::TModuloPrograma Programa;
    TAvisosTeste Avisos;
    TnUtilAviso* Anterior = nullptr;
};

TEST_F(DMPowerAvisos, ARoutineOffersThreeMoments) {
    // The numbers are the moments used as characters elsewhere in these tests: '2' for the run and
    // '5' for saved parameters.
    EXPECT_EQ(TnDMPower::ListaAvisos().toStdString(), "Abrir=1\r\nExecutar=2\r\nSalvar Parâmetros=5");
    EXPECT_EQ(nOperacoesClasse::De(TdmRotinaTeste::StaticClass()).ListaAvisos(), TnDMPower::ListaAvisos());
}

TEST_F(DMPowerAvisos, RunNoticesAskForTheActionsHashWithTheRoutinesKeyValues) {
    TnAction Acao(nullptr);
    Acao.SetName("actFolha");
    TdmRotinaTeste DM(nullptr, &Acao);
    Avisos.Respostas[u'2'] = TnAvisos{TnAviso{7, "cuidado", u'2'}};
    const TnAvisos Lidos = DM.PegarAviso(u'2');
    ASSERT_EQ(Lidos.size(), 1);
    EXPECT_EQ(Lidos[0].Mensagem, "cuidado");
    ASSERT_EQ(Avisos.Pedidos.size(), 1u);
    // The request starts with the hash of the action, not its name, followed by moment 2 and the
    // codes 12 and 3 supplied by PegarValoresDM.
    EXPECT_EQ(Avisos.Pedidos[0], QStringLiteral("%1 2 12 3").arg(Acao.GerarHash()));
    // Without an action there is no hash to ask with: the result is empty and the number of
    // requests stays at 1.
    TdmRotinaTeste SemAcao;
    EXPECT_TRUE(SemAcao.PegarAviso(u'2').isEmpty());
    EXPECT_EQ(Avisos.Pedidos.size(), 1u);
}

TEST_F(DMPowerAvisos, ParameterNoticeMissingNamesTheSelectionFields) {
    TnAction Acao(nullptr);
    Acao.SetName("actFolha");
    TdmRotinaTeste DM(nullptr, &Acao);
    DM.AbrirParamsAviso(false);  // never raises
    // With false the notices are not even asked for here.
    EXPECT_TRUE(Avisos.Pedidos.empty());
    struct TCaso {
        int Modulo;
        const char* Mensagem;
    };
    // The module decides which fields are named: module 1 names two, with plural wording, and
    // module 52 names one, in the singular. The names are the labels registered in SetUp, not the
    // field names.
    const TCaso Casos[] = {
        {1,
         "Não há parâmetros salvos em aviso para esta funcionalidade e para os campos \"Empresa\" e "
         "\"Estabelecimento\" informados na seleção."},
        {52,
         "Não há parâmetros salvos em aviso para esta funcionalidade e para o campo \"Escritório\" informado "
         "na "
         "seleção."},
    };
    for (const TCaso& C : Casos) {
        Modulo(C.Modulo);
        // Set to true first, so the false expected below can only come from the call, which must
        // clear it even though it raises.
        DM.JaAvisouEntrada = true;
        try {
            DM.AbrirParamsAviso(true);
            FAIL() << "no error";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message().toStdString(), C.Mensagem);
        }
        EXPECT_FALSE(DM.JaAvisouEntrada);
    }
    // The text of the notice is itself an INI file, so the parameters are read from the message by
    // section and key.
    Avisos.Respostas[u'5'] = TnAvisos{TnAviso{1, "[Params]\r\nEmpresa=12", u'5'}};
    DM.AbrirParamsAviso(true);
    auto Ini = DM.PegarIniParamsAviso();
    ASSERT_NE(Ini, nullptr);
    EXPECT_EQ(Ini->ReadString("Params", "Empresa", ""), "12");
    // With the answer removed the next call gives null, which shows that the notices are read
    // again each time and not kept from the call before.
    Avisos.Respostas.remove(u'5');
    EXPECT_EQ(DM.PegarIniParamsAviso(), nullptr);
}

// ---- The routine form: run action, keys, background overlay -------------------------------------

class FrmVisPower : public DMPowerParalelo {
protected:
    void Mostrar(TnFrmVisPower* Form) {
        Form->SetBounds(0, 0, 400, 300);
        Form->Show();
        // QApplication::focusWidget() returns a widget of the active window, so without this the
        // key tests could have nothing to send their keys to.
        QApplication::setActiveWindow(Form->Widget());
        testforms::Flush();
    }
};

TEST_F(FrmVisPower, ActionsAndCaption) {
    TnAction Acao;
    Acao.SetCaption("Folha de Pagamento");
    // Built directly because the Rotina helper takes no action, and the caption expected below
    // needs one.
    auto DM = std::make_unique<TdmRotinaTeste>(nullptr, &Acao);
    DM->SetName("dmCaption");
    auto* Form = dynamic_cast<TnFrmVisPower*>(DM->CriarForm());
    auto Dono = FormDe(*DM);
    ASSERT_NE(Form, nullptr);
    TnAction* Exec = Form->ActionExecutarPower();
    EXPECT_EQ(Form->ActionExecutar(), Exec);
    EXPECT_EQ(Exec->Caption(), "Executar");
    EXPECT_EQ(Exec->ImageIndex(), 48);
    EXPECT_EQ(Exec->ShortCut(), rtl::TextToShortCut("F9"));
    EXPECT_EQ(Form->ActionExecutarParalelo()->Caption(), "Executar em Paralelo");
    EXPECT_EQ(Form->ActionExecutarParalelo()->ShortCut(), TShortCut(0));
    // The test form's own Configurar replaces the base's; the base's gives the kind and caption.
    Form->TnFrmVisPower::Configurar();
    // The caption joins the kind of routine and the caption of its action; for this routine the
    // kind is "Desconhecido".
    EXPECT_EQ(Form->Caption(), "Desconhecido: Folha de Pagamento");
}

TEST_F(FrmVisPower, F9RunsAndAnErrorLeavesTheFormUsable) {
    auto DM = Rotina("dmF9");
    auto* Form = dynamic_cast<TnFrmVisPower*>(DM->CriarForm());
    auto Dono = FormDe(*DM);
    int Depois = 0;
    Form->DepoisExecutar = [&](TObject*) { ++Depois; };
    Mostrar(Form);
    Passos.clear();
    ASSERT_TRUE(testforms::Pressionar(*Form, "F9"));
    EXPECT_EQ(Passos, (std::vector<QString>{"Executar bloqueado"}));
    EXPECT_EQ(Depois, 1);
    EXPECT_TRUE(Form->ActionExecutarPower()->Enabled());

    // The idle-connection control is off during the run and resumed after it, also after an error.
    TnDMConexao Conexao(nullptr);
    nDMConexao_U::nDMConexao = &Conexao;
    // Clears the global pointer on every way out, including the early return of FAIL. It is
    // declared after Conexao and so destroyed before it, which means the pointer never refers to a
    // dead object.
    struct TRestaurar {
        ~TRestaurar() { nDMConexao_U::nDMConexao = nullptr; }
    } Restaurar;
    std::vector<Integer> Suspensoes;
    // Reads the counter from inside the run: 1 while the idle control is suspended, compared with
    // 0 once the run is over.
    DM->AoExecutar = [&] { Suspensoes.push_back(Conexao.ContadorControleConexao); };
    DM->FalharExecutar = true;
    const TCursor Antes = rtl::Screen().Cursor();
    try {
        Form->ActionExecutarPower()->Execute();
        FAIL() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "execução falhou");
    }
    EXPECT_TRUE(Form->ActionExecutarPower()->Enabled());
    EXPECT_EQ(rtl::Screen().Cursor(), Antes);
    EXPECT_EQ(Suspensoes, std::vector<Integer>{1});
    EXPECT_EQ(Conexao.ContadorControleConexao, 0);
    EXPECT_NE(Conexao.TimerControleConexao, nullptr) << "the idle control resumed";
    // The count is still the 1 from the F9 run, so the failed run did not call the handler.
    EXPECT_EQ(Depois, 1) << "DepoisExecutar only after a run without error";
}

TEST_F(FrmVisPower, EnterOnTheOnlyTabStopRunsButNotBetweenTwo) {
    // With a single edit Enter starts the run; with two it must not, although the focus is on the
    // first in both cases.
    for (const int Campos : {1, 2}) {
        SCOPED_TRACE(Campos);
        auto DM = Rotina(QStringLiteral("dmEnter%1").arg(Campos));
        auto* Form = dynamic_cast<TnFrmVisPower*>(DM->CriarForm());
        auto Dono = FormDe(*DM);
        std::vector<TEdit*> Edits;
        for (int I = 0; I < Campos; ++I) {
            auto* E = new TEdit(Form);
            E->SetParent(Form);
            E->SetBounds(10, 10 + 30 * I, 100, 24);
            Edits.push_back(E);
        }
        Mostrar(Form);
        Edits[0]->SetFocus();
        testforms::Flush();
        Passos.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        testforms::Flush();
        EXPECT_EQ(Passos.size(), Campos == 1 ? 1u : 0u);
        // Without a run the key stays recorded as VK_RETURN, so this also tells the two cases
        // apart. Shift+Enter afterwards must leave 1 in both.
        EXPECT_EQ(Form->UltimoKey(), Campos == 1 ? 1 : VK_RETURN) << "the run sets the last key back to 1";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
        testforms::Flush();
        EXPECT_EQ(Form->UltimoKey(), 1);
    }
}

TEST_F(FrmVisPower, BackgroundRunOverlayOnlyInInternalUse) {
    for (const bool UsoInterno : {false, true}) {
        SCOPED_TRACE(UsoInterno);
        std::unique_ptr<runnerstest::TMarcador> Marcador;
        if (UsoInterno) {
            Marcador = std::make_unique<runnerstest::TMarcador>("uso.interno");
        }
        auto DM = Rotina(QStringLiteral("dmFundo%1").arg(UsoInterno));
        auto* Form = dynamic_cast<TnFrmVisPower*>(DM->CriarForm());
        auto Dono = FormDe(*DM);
        auto* Ligado = new TButton(Form);
        Ligado->SetParent(Form);
        auto* Desligado = new TButton(Form);
        Desligado->SetParent(Form);
        // Disabled before the run, so the end of the run has to restore the earlier state of each
        // control and not simply enable them all.
        Desligado->SetEnabled(false);
        Mostrar(Form);
        Executor.Callbacks.clear();
        // Started through the form's action and not on the routine, because the overlay and the
        // check for internal use are what is tested here.
        Form->ActionExecutarParalelo()->Execute();
        if (!UsoInterno) {
            EXPECT_TRUE(Executor.Callbacks.empty());
            EXPECT_EQ(Form->LoadForm(), nullptr);
            EXPECT_TRUE(Ligado->Enabled());
            continue;
        }
        ASSERT_EQ(Executor.Callbacks.size(), 1u);
        TnFrmProcessamento* Overlay = Form->LoadForm();
        ASSERT_NE(Overlay, nullptr);
        EXPECT_EQ(Overlay->Caption(), "Processando...");
        EXPECT_EQ(Overlay->nLabel->Caption(), "Aguarde, processo executando em segundo plano.");
        // This local counter hides the global Passos. The handler refers to it, and the overlay
        // holding that handler is gone from the form once the result arrives.
        int Passos = 0;
        Overlay->nProgressRadial->OnIncProgress = [&](TObject*) { ++Passos; };
        // Waits up to five seconds while handling events, so the progress can advance; two steps
        // show that it keeps moving and did not just fire once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Passos >= 2; }, 5000)) << "the progress steps while it waits";
        EXPECT_FALSE(Ligado->Enabled());
        EXPECT_FALSE(Form->ActionExecutarPower()->Enabled());
        EXPECT_FALSE(Form->ActionExecutarParalelo()->Enabled());
        // The result takes the overlay away, so the Overlay pointer is not used after this call.
        Executor.Callbacks[0](QJsonObject());
        EXPECT_EQ(Form->LoadForm(), nullptr);
        EXPECT_TRUE(Ligado->Enabled());
        EXPECT_FALSE(Desligado->Enabled()) << "a control disabled before stays disabled";
        EXPECT_TRUE(Form->ActionExecutarPower()->Enabled());
        EXPECT_TRUE(Form->ActionExecutarParalelo()->Enabled());
    }
}

}  // namespace
