// TnGerenteTempo and its window: usage time per company and activity from scripted input and an
// injected tick count.
#include <gtest/gtest.h>

#include <QEvent>
#include <QAbstractButton>
#include <functional>
#include <memory>
#include <stdexcept>

#include "core/nTimer_U.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilMessageEvento_U.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nDM_U.h"
#include "data/nDataInicializacao.h"
#include "frames/nFraControle_U.h"
#include "frames/nFramesInicializacao.h"
#include "datamodules/nDMSelecao_U.h"
#include "platform/classes/IniFile.h"
#include "platform/os/Process.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/support/MessageScript.h"
#include "ui/nCheckBox_U.h"
#include "ui/nFrm_U.h"
#include "users/nFrmDlgCfgControleTempo_U.h"
#include "users/nFrmTempo_U.h"
#include "users/nUsersInicializacao.h"
#include "users/nGerenteTempo_U.h"

namespace {

// A form presenting a module of its own.
class TFrmTempoTeste : public TnFrm {
public:
    explicit TFrmTempoTeste(TComponent* ADM) : TnFrm(nullptr), FDM(ADM) {}
    TComponent* DM() const override { return FDM; }
    TComponent* FDM;
};

class nGerenteTempoTest : public ::testing::Test {
protected:
    void SetUp() override {
        rtl::SetTickSource([this] { return Relogio; });
        TnGerenteTempo::DefinirFormAtivo([this] { return Ativo; });
    }
    void TearDown() override {
        TnGerenteTempo::DefinirFormAtivo({});
        rtl::SetTickSource({});
        rtl::SetTickOffset(0);
    }
    // The input at tick ATempo, through the dispatcher.
    void Evento(UInt64 ATempo, QEvent::Type ATipo = QEvent::MouseButtonPress) {
        Relogio = ATempo;
        QEvent E(ATipo);
        bool Handled = false;
        nUtilMessageEvento_U::PegarUtilMessageEvento()->ExecutarMessageEventos(nullptr, &E, Handled);
        EXPECT_FALSE(Handled);
    }
    static Int64 Total(const TnGerenteTempo& G) {
        Int64 T = 0;
        for (int I = 0; I < G.TempoCount(); ++I) {
            T += G.Tempos(I).Tempo;
        }
        return T;
    }

    UInt64 Relogio = 1000;
    TCustomForm* Ativo = nullptr;
};

// Idle time between two inputs is not counted; the deactivation closes the interval at once.
TEST_F(nGerenteTempoTest, IdleGapsAreLeftOutAndTheDeactivationClosesTheInterval) {
    TnGerenteTempo G;
    G.SetTempoOcioso(300000);
    G.SetTempoEvento(3600000);
    EXPECT_FALSE(G.Timer()->Enabled());
    const UInt64 T0 = 1000;
    Evento(T0);  // opens the interval
    EXPECT_EQ(G.TempoCount(), 0);
    Evento(T0 + 600000);  // ten idle minutes: the interval ended at the first click, nothing of the gap
    ASSERT_EQ(G.TempoCount(), 1);
    EXPECT_EQ(G.Tempos(0).Tempo, 0);
    Evento(T0 + 601000);  // within the limit: the interval grows
    Evento(T0 + 602500, QEvent::KeyPress);
    EXPECT_EQ(Total(G), 0);
    Evento(T0 + 1000000);  // closed at its last input (602500), a new one begins
    EXPECT_EQ(Total(G), 2500);
    Evento(T0 + 1001000);
    Evento(T0 + 1004000, QEvent::ApplicationDeactivate);  // closed now, none open
    EXPECT_EQ(Total(G), 6500);
    Evento(T0 + 2000000);  // opens again: the time away is not counted
    Evento(T0 + 2000400);
    Evento(T0 + 2000400, QEvent::ApplicationDeactivate);
    EXPECT_EQ(Total(G), 6900);
    EXPECT_EQ(G.TempoCount(), 1);
}

// With no idle limit the timer closes an interval every second, with or without input; tick
// differences wrap at 2^32.
TEST_F(nGerenteTempoTest, WithoutIdleLimitTheTimerCountsEverySecondAcrossTheTickWrap) {
    TnGerenteTempo G;
    G.SetTempoEvento(3600000);
    G.SetTempoOcioso(0);
    EXPECT_TRUE(G.Timer()->Enabled());
    EXPECT_EQ(G.Timer()->Interval(), 1000u);
    Relogio = 0xFFFFFC18ull;  // 1000 ms before the wrap
    G.TimerTempo(nullptr);
    Relogio += 1000;  // 0x1_0000_0000: the 32-bit count reads 0
    Relogio += 1;
    G.TimerTempo(nullptr);
    Relogio += 1000;
    G.TimerTempo(nullptr);
    Relogio += 999;
    G.TimerTempo(nullptr);
    EXPECT_EQ(Total(G), 3000);
    G.SetTempoOcioso(5);
    EXPECT_FALSE(G.Timer()->Enabled());
}

// Which company and activity an interval goes to.
TEST_F(nGerenteTempoTest, KeysFollowTheSettingsAndTheActiveFormsModule) {
    auto Conexao = std::make_unique<TnDMConexao>();
    nDMConexao_U::nDMConexao = Conexao.get();
    auto* Sel = new TnDMSelecao(Conexao.get());
    Sel->CriarParam(QStringLiteral("CodigoEmpresa"), 5);
    TComponent Acao;
    TnDM ModGlobal(nullptr, &Acao);  // answers ControleTempoEhGlobal with true
    ModGlobal.SetAtividade(3);
    TnDM ModEmpresa(nullptr, &Acao);
    ModEmpresa.SetControleTempoInvertido(true);  // counted per company
    ModEmpresa.SetAtividade(3);
    TnDM ModPergunta(nullptr, &Acao);  // activity not loaded: the host's event is asked
    TnDM ModSemAcao(nullptr, nullptr);
    ModSemAcao.SetAtividade(8);
    std::unique_ptr<TFrmTempoTeste> FGlobal(new TFrmTempoTeste(&ModGlobal));
    std::unique_ptr<TFrmTempoTeste> FGlobal2(new TFrmTempoTeste(&ModGlobal));
    std::unique_ptr<TFrmTempoTeste> FEmpresa(new TFrmTempoTeste(&ModEmpresa));
    std::unique_ptr<TFrmTempoTeste> FPergunta(new TFrmTempoTeste(&ModPergunta));
    std::unique_ptr<TFrmTempoTeste> FSemAcao(new TFrmTempoTeste(&ModSemAcao));
    std::unique_ptr<TFrmTempoTeste> FSemModulo(new TFrmTempoTeste(nullptr));

    struct TCaso {
        const char* Nome;
        bool Todos, Global;
        SmallInt Fixa;
        TCustomForm* Form;
        SmallInt Empresa, Atividade;
    } Casos[] = {
        {"Todos and Global", true, true, 0, FEmpresa.get(), 0, 3},
        {"Todos without Global", true, false, 0, FGlobal.get(), 5, 3},
        {"per module, global", false, false, 0, FGlobal.get(), 0, 3},
        {"per module, per company", false, true, 0, FEmpresa.get(), 5, 3},
        {"module without action", true, true, 0, FSemAcao.get(), 0, 0},
        {"form without module", true, false, 0, FSemModulo.get(), 5, 0},
        {"no form", true, false, 0, nullptr, 5, 0},
        {"fixed activity", true, true, 9, FEmpresa.get(), 0, 9},
        {"fixed activity, no module", true, true, 9, FSemModulo.get(), 0, 9},
    };
    for (const TCaso& C : Casos) {
        TnGerenteTempo G;
        G.SetTodos(C.Todos);
        G.SetGlobal(C.Global);
        G.SetAtividadeFixa(C.Fixa);
        Ativo = C.Form;
        G.Acumular(10);
        ASSERT_EQ(G.TempoCount(), 1) << C.Nome;
        EXPECT_EQ(G.Tempos(0).Empresa, C.Empresa) << C.Nome;
        EXPECT_EQ(G.Tempos(0).Atividade, C.Atividade) << C.Nome;
        EXPECT_EQ(G.Tempos(0).Tempo, 10) << C.Nome;
    }

    // The host's activity: asked once per module; its error leaves what was reached.
    int Perguntas = 0;
    TnGerenteTempo G;
    G.SetOnPegarAtividade(TnPegarAtividadeEvent([&](TObject*, TnDM* DM, SmallInt& A) {
        ++Perguntas;
        EXPECT_EQ(DM, &ModPergunta);
        A = 12;
    }));
    Ativo = FPergunta.get();
    G.Acumular(1);
    Ativo = FGlobal.get();
    G.Acumular(2);
    Ativo = FGlobal2.get();  // same module, activity and company: same item
    G.Acumular(4);
    Ativo = FPergunta.get();
    G.Acumular(8);
    EXPECT_EQ(Perguntas, 1);
    EXPECT_EQ(ModPergunta.Atividade(), 12);
    Ativo = FEmpresa.get();
    G.SetGlobal(true);
    G.Reiniciar(false);
    G.Acumular(16);
    // Ordered by activity, then company.
    ASSERT_EQ(G.TempoCount(), 3);
    EXPECT_EQ((std::tuple{G.Tempos(0).Atividade, G.Tempos(0).Empresa, G.Tempos(0).Tempo}), (std::tuple{SmallInt(3), SmallInt(0), Int64(16)}));
    EXPECT_EQ((std::tuple{G.Tempos(1).Atividade, G.Tempos(1).Empresa, G.Tempos(1).Tempo}), (std::tuple{SmallInt(3), SmallInt(5), Int64(6)}));
    EXPECT_EQ((std::tuple{G.Tempos(2).Atividade, G.Tempos(2).Empresa, G.Tempos(2).Tempo}), (std::tuple{SmallInt(12), SmallInt(5), Int64(9)}));

    TnDM ModFalha(nullptr, &Acao);
    std::unique_ptr<TFrmTempoTeste> FFalha(new TFrmTempoTeste(&ModFalha));
    G.SetOnPegarAtividade(TnPegarAtividadeEvent([](TObject*, TnDM*, SmallInt& A) {
        A = 21;
        throw std::runtime_error("sem atividade");
    }));
    Ativo = FFalha.get();
    EXPECT_NO_THROW(G.Acumular(1));
    EXPECT_EQ(G.Tempos(G.TempoCount() - 1).Atividade, 21);
    nDMConexao_U::nDMConexao = nullptr;
}

// The recorder: at the first counted input after TempoEvento, at Reiniciar(true) and at the end;
// the window's visibility is kept in the base ini.
TEST_F(nGerenteTempoTest, TheRecorderRunsAtMostOncePerIntervalAndTheWindowsVisibilityIsKept) {
    int Gravacoes = 0;
    {
        // Managers before this one ended hidden.
        const auto Ini = nUtilArquivo::AbrirIniBase();
        Ini->EraseSection(QStringLiteral("TnFrmTempo"));
        nUtilArquivo::GravarIni(*Ini);
    }
    {
        auto* G = new TnGerenteTempo;
        G->SetTempoOcioso(300000);
        G->SetTempoEvento(60000);
        EXPECT_FALSE(G->Frm()->Visible());
        G->SetOnGravarTempo(TNotifyEvent([&](TObject* S) {
            EXPECT_EQ(S, G);
            ++Gravacoes;
        }));
        EXPECT_TRUE(G->Frm()->Visible());
        Evento(2000);
        Evento(30000);
        Evento(60999);
        EXPECT_EQ(Gravacoes, 0);
        Evento(61001);
        EXPECT_EQ(Gravacoes, 1);
        EXPECT_EQ(Total(*G), 58999);
        Evento(62000);
        Evento(100000);
        EXPECT_EQ(Gravacoes, 1);
        // The shown window has the pair's time with the open interval (61001 to 62000).
        EXPECT_EQ(G->Frm()->nLabel3->Caption(), QStringLiteral("Tempo: 00:00:59,998"));
        G->Reiniciar(true);
        EXPECT_EQ(Gravacoes, 2);
        delete G;
        EXPECT_EQ(Gravacoes, 3);
        EXPECT_FALSE(nUtilMessageEvento_U::PegarUtilMessageEvento()->OrdemExecucao().contains(QStringLiteral("TnGerenteTempo")));
    }
    EXPECT_TRUE(nUtilArquivo::AbrirIniBase()->ReadBool(QStringLiteral("TnFrmTempo"), QStringLiteral("Visible"), false));
    {
        TnGerenteTempo G;
        G.SetOnGravarTempo(TNotifyEvent([](TObject*) {}));
        G.SetOnGravarTempo({});
        EXPECT_FALSE(G.Frm()->Visible());
    }
    EXPECT_FALSE(nUtilArquivo::AbrirIniBase()->ReadBool(QStringLiteral("TnFrmTempo"), QStringLiteral("Visible"), true));
    TnGerenteTempo G;
    G.SetOnGravarTempo(TNotifyEvent([](TObject*) {}));
    EXPECT_FALSE(G.Frm()->Visible());
}

TEST_F(nGerenteTempoTest, TheWindowShowsCompanyActivityAndTimeAndKeepsItsPosition) {
    {
        TnFrmTempo F;
        EXPECT_EQ(F.Caption(), QStringLiteral("Tempo de uso atual"));
        EXPECT_EQ(F.ClientWidth(), 172);
        EXPECT_EQ(F.ClientHeight(), 41);
        F.SetarInfos(0, 0, 65250);
        EXPECT_EQ(F.nLabel1->Caption(), QStringLiteral("Global"));
        EXPECT_EQ(F.nLabel2->Caption(), QStringLiteral("Atividade: Global"));
        EXPECT_EQ(F.nLabel3->Caption(), QStringLiteral("Tempo: 00:01:05,250"));
        F.SetarInfos(3, 7, 3600000);
        EXPECT_EQ(F.nLabel1->Caption(), QStringLiteral("Empresa selecionada"));
        EXPECT_EQ(F.nLabel2->Caption(), QStringLiteral("Atividade: 7"));  // no "TnOrgDCAtividade" here
        EXPECT_TRUE(F.NaoTemDCAtividade());
        EXPECT_EQ(F.nLabel3->Caption(), QStringLiteral("Tempo: 01:00:00,000"));
        F.SetBounds(33, 44, F.Width(), F.Height());
    }
    TnFrmTempo F;
    EXPECT_EQ(F.Left(), 33);
    EXPECT_EQ(F.Top(), 44);
}

// The host's counting modes restore or save the idle limit and leave or rejoin the dispatcher.
TEST_F(nGerenteTempoTest, CountingModesSaveAndRestoreTheIdleLimit) {
    TnGerenteTempo G;
    TnUtilMessageEvento* M = nUtilMessageEvento_U::PegarUtilMessageEvento();
    const QString Nome = QStringLiteral("TnGerenteTempo");
    TCustomAction Acao;
    G.SetTempoOcioso(300000);
    G.SetAtividadeFixa(4);
    G.Automatico(&Acao);  // nothing saved: the limit stays
    EXPECT_TRUE(Acao.Checked());
    EXPECT_EQ(G.TempoOcioso(), 300000);
    EXPECT_EQ(G.AtividadeFixa(), 0);
    G.ContaSempre(nullptr);
    EXPECT_EQ(G.TempoOcioso(), 0);
    EXPECT_EQ(G.OldTempoOcioso(), 300000);
    EXPECT_TRUE(G.Timer()->Enabled());
    G.PararContagem(nullptr);
    EXPECT_EQ(G.TempoOcioso(), 300000);
    EXPECT_FALSE(G.Timer()->Enabled());
    EXPECT_FALSE(M->TemMessageEvento(Nome));
    EXPECT_TRUE(M->OrdemExecucao().contains(Nome));
    Evento(5000);
    Evento(6000);
    EXPECT_EQ(G.TempoCount(), 0);  // not listening
    G.Automatico(nullptr);
    EXPECT_TRUE(M->TemMessageEvento(Nome));
}

}  // namespace

namespace {

class nFrmDlgCfgControleTempoTest : public testutil::TScriptedFixture {
protected:
    void SetUp() override { rtl::SetTickSource([] { return UInt64(1000); }); }
    void TearDown() override {
        rtl::SetTickSource({});
        testutil::TScriptedFixture::TearDown();
    }
    // The next dialog: Passos runs on it, then OK or Cancel is clicked.
    void Responder(std::function<void(TnFrmDlgCfgControleTempo&)> Passos, bool Ok) {
        Script.ExpectModal().Do([Passos, Ok](TModalWindow& W) {
            auto* Dlg = dynamic_cast<TnFrmDlgCfgControleTempo*>(&W);
            ASSERT_NE(Dlg, nullptr);
            EXPECT_EQ(Dlg->Caption(), QStringLiteral("Configuração do Controle de Tempo"));
            Passos(*Dlg);
            TLiveWindow(W).Click(Ok ? QStringLiteral("nBtnOk") : QStringLiteral("nBtnCancel"));
        });
    }
    static void Clicar(TControl* C) {
        auto* Botao = qobject_cast<QAbstractButton*>(C->Widget());
        ASSERT_NE(Botao, nullptr);
        Botao->click();
    }
};

TEST_F(nFrmDlgCfgControleTempoTest, AllWindowsOrOneModuleAreSetFromTheDialog) {
    nData::Inicializar();
    nFrames::Inicializar();
    nUsers::Inicializar();
    TnGerenteTempo G;
    G.SetAtividadeFixa(4);
    TComponent Acao;
    TnDM DM(nullptr, &Acao);
    DM.SetAtividadeFixa(6);

    // Without a module: one setting for all windows, the box checked and locked.
    Responder(
        [](TnFrmDlgCfgControleTempo& D) {
            EXPECT_TRUE(D.nCheckBox->Checked());
            EXPECT_FALSE(D.nCheckBox->Enabled());
            EXPECT_EQ(D.nRadioGroup->ItemIndex(), 0);
            EXPECT_EQ(D.FFraFixa->AsInteger(), 4);
            EXPECT_EQ(D.FFraFixa->Top(), D.nRadioGroup->Top() + D.nRadioGroup->Height() + 12);
            Clicar(D.nRadioGroup->Buttons(1));
            D.FFraFixa->SetAsInteger(11);
        },
        true);
    {
        TnFrmDlgCfgControleTempo Dlg;
        EXPECT_TRUE(Dlg.Executar(nullptr, &G));
    }
    EXPECT_TRUE(G.Global());
    EXPECT_TRUE(G.Todos());
    EXPECT_EQ(G.AtividadeFixa(), 11);

    // For all windows from a module: the module's fixed activity is cleared.
    Responder([](TnFrmDlgCfgControleTempo& D) { EXPECT_TRUE(D.nCheckBox->Enabled()); }, true);
    EXPECT_TRUE(nDM_U::GanchoShowCfgControleTempo.Atribuido());
    EXPECT_TRUE(nDM_U::GanchoShowCfgControleTempo(&DM, &G));
    EXPECT_EQ(DM.AtividadeFixa(), 0);
    EXPECT_EQ(G.AtividadeFixa(), 11);

    // Per window: the module is counted per company (its own answer is "global": inverted).
    G.SetTodos(false);
    DM.SetControleTempoInvertido(false);
    Responder(
        [](TnFrmDlgCfgControleTempo& D) {
            EXPECT_FALSE(D.nCheckBox->Checked());
            EXPECT_EQ(D.nRadioGroup->ItemIndex(), 1);  // the module answers global
            EXPECT_EQ(D.FFraFixa->AsString(), QString());
            Clicar(D.nRadioGroup->Buttons(0));
            D.FFraFixa->SetAsInteger(7);
        },
        true);
    EXPECT_TRUE(nDM_U::GanchoShowCfgControleTempo(&DM, &G));
    EXPECT_TRUE(DM.ControleTempoInvertido());
    EXPECT_FALSE(DM.ControleTempoEhGlobal(QStringLiteral("CodigoEmpresa")));
    EXPECT_EQ(DM.AtividadeFixa(), 7);
    EXPECT_EQ(G.AtividadeFixa(), 0);
    EXPECT_FALSE(G.Todos());

    // Back to global per window: no inversion; then Cancel changes nothing.
    Responder([](TnFrmDlgCfgControleTempo& D) { Clicar(D.nRadioGroup->Buttons(1)); }, true);
    EXPECT_TRUE(nDM_U::GanchoShowCfgControleTempo(&DM, &G));
    EXPECT_FALSE(DM.ControleTempoInvertido());
    Responder(
        [](TnFrmDlgCfgControleTempo& D) {
            Clicar(D.nCheckBox);
            Clicar(D.nRadioGroup->Buttons(0));
            D.FFraFixa->SetAsInteger(99);
        },
        false);
    EXPECT_FALSE(nDM_U::GanchoShowCfgControleTempo(&DM, &G));
    EXPECT_FALSE(G.Todos());
    EXPECT_FALSE(DM.ControleTempoInvertido());
    EXPECT_EQ(DM.AtividadeFixa(), 7);
    TnFrmDlgCfgControleTempo Dlg;
    EXPECT_FALSE(Dlg.Executar(&DM, nullptr));
}

// The configured continuous mode keeps the fixed activity, runs the settings of all windows for
// the connection module's manager and shows the window when asked there.
TEST_F(nFrmDlgCfgControleTempoTest, TheConfiguredContinuousModeAsksAndShowsTheWindow) {
    nData::Inicializar();
    nFrames::Inicializar();
    auto Conexao = std::make_unique<TnDMConexao>();
    nDMConexao_U::nDMConexao = Conexao.get();
    TnGerenteTempo G;
    Conexao->GerenteTempo = &G;
    G.SetTempoOcioso(300000);
    G.SetAtividadeFixa(4);
    Responder(
        [](TnFrmDlgCfgControleTempo& D) {
            EXPECT_EQ(D.FFraFixa->AsInteger(), 4);
            Clicar(D.nCheckBoxTela);
        },
        false);
    G.ContaSempreConfigurado(nullptr);
    EXPECT_EQ(G.TempoOcioso(), 0);
    EXPECT_EQ(G.OldTempoOcioso(), 300000);
    EXPECT_EQ(G.AtividadeFixa(), 4);
    EXPECT_TRUE(G.Frm()->Visible());
    Conexao->GerenteTempo = nullptr;
    nDMConexao_U::nDMConexao = nullptr;
}

}  // namespace
