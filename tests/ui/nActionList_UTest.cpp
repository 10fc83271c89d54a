// TnAction and TnActionList: rights asked through the list and cached, the confirmation
// question, the timing log and activity events of a run, the hash, finding actions, mirrored
// actions and the component text of an action.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/nUtil/Ganchos.h"
#include "core/nUtilLogar.h"
#include "core/nUtilMini/Modos.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/os/Keys.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestUtil.h"
#include "ui/nActionList_U.h"

namespace {

// One question put through PerguntarProc, and the answer the next one gets.
struct TPergunta {
    // The order of these fields must match the brace list in Perguntar, which fills them by
    // position.
    QString Mensagem;
    TMsgDlgType Tipo = mtCustom;
    QStringList Botoes;
    Integer Ajuda = -1;
    // This and the next field are positions in Botoes, not button codes: 0 is "Sim" and 1 is "Não"
    // for the questions asked here.
    Integer Padrao = -1;
    Integer Cancelar = -1;
};
// At file scope because Perguntar is a plain function and cannot reach the fixture. Reiniciar
// empties it, so no question carries over from one test to the next.
std::vector<TPergunta> Perguntas;
Integer RespostaPergunta = 0;

Integer Perguntar(const QString& AMsg, TMsgDlgType ATipo, const QStringList& ABotoes, Integer AHelpCtx,
                  Integer ABotaoPadrao, Integer ABotaoCancelar) {
    // Records the question, then gives the answer that is set at that moment. The answer is not
    // used up, so it holds for later questions until a test changes it.
    Perguntas.push_back({AMsg, ATipo, ABotoes, AHelpCtx, ABotaoPadrao, ABotaoCancelar});
    return RespostaPergunta;
}

// One activity event.
struct TEventoAtividade {
    TObject* Sender;
    // True for the event that opens a run and false for the one that closes it. Valor is 0 on
    // opening; on closing it is 1 after a normal run and 0 after a handler that raised, so Valor
    // alone does not tell a start from a failed end.
    bool Inicio;
    Integer Valor;
    Byte Tipo;
};

// A form stand-in "frmTeste" owning the list "Lista" and the action "actGravar" (caption
// "Gravar") whose handler counts its runs; hooks, run modes and the automation flag start empty.
class nActionList_UTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Hooks, run modes, logs and the automation flag are global, so they are reset before
        // anything is built on them.
        Reiniciar();
        Form.SetName(QStringLiteral("frmTeste"));
        Lista = new TnActionList(&Form);
        Lista->SetName(QStringLiteral("Lista"));
        // Must come after Lista exists, because NovaAcao attaches the action to it. Gravar is the
        // first action attached and so has index 0, which the search and list Enabled tests rely
        // on.
        Gravar = NovaAcao(QStringLiteral("actGravar"), QStringLiteral("Gravar"));
        Gravar->OnExecute = [this](TObject* Sender) {
            ++Execucoes;
            UltimoSender = Sender;
        };
        // Refused runs are collected here; the event comes from the list, with the refused action
        // as its second argument.
        Lista->OnExecuteSemDireito = [this](TObject* Sender, TnAction* Acao) {
            Recusadas.push_back(Acao);
            EXPECT_EQ(Sender, Lista);
        };
        // The hook is global but the lambda holds this fixture's address. TearDown has to reset
        // the hooks, or a later run would write into a fixture that no longer exists. The text and
        // the last number of the event are not kept.
        nUtil::GanchoNotificarEvento.Definir(nUtil::TNotificarEventoMetodo(
            [this](TObject* S, bool I, Integer V, const QString&, Byte T, Int64) {
                Eventos.push_back({S, I, V, T});
            }));
    }
    void TearDown() override { Reiniciar(); }
    static void Reiniciar() {
        nUtil::ReiniciarGanchos();
        nUtilMini::ReiniciarModos();
        nUtilLogar::ReiniciarLogar();
        nActionList_U::EmAutoExecucao = false;
        Perguntas.clear();
        RespostaPergunta = 0;
    }

    // Attaches the action to Lista after the ones already there, so the order of calls gives the
    // index. A new action has its right controlled by default: until a test calls ResponderDireito
    // or turns the control off, Execute refuses it.
    TnAction* NovaAcao(const QString& Nome, const QString& Caption = QString()) {
        auto* Acao = new TnAction(&Form);
        Acao->SetName(Nome);
        Acao->SetCaption(Caption);
        Acao->SetActionList(Lista);
        return Acao;
    }
    // OnPegarDireito answers Valor and counts the questions.
    void ResponderDireito(Word Valor) {
        // The right is passed by reference, so the 1 it holds on entry is the result if a handler
        // leaves it alone; 1 is also what an action gets when no handler is assigned. Calling this
        // again replaces the previous handler.
        Lista->OnPegarDireito = [this, Valor](TObject* Sender, TnAction*, Word& ADireito) {
            EXPECT_EQ(Sender, Lista);
            EXPECT_EQ(ADireito, 1) << "the right is 1 on entry";
            ++PerguntasDireito;
            ADireito = Valor;
        };
    }

    // Starts the timing log; TextosTempo gives its entries' texts (after the sender).
    static void LigarLogTempo() {
        // LogTempo is used only after these two calls have set the logs up.
        nUtilLogar::IniciarUnidade();
        nUtilLogar::CriarLogs();
        nUtilLogar::LogTempo()->SetEh(true);
    }
    // Reads the whole log file on every call, so the result covers everything since the log was
    // started and not just the latest run.
    static QStringList TextosTempo() {
        const QString Texto =
            rtl::codepage::Decode(testutil::ReadAll(nUtilLogar::LogTempo()->EhLogarFileName()));
        QStringList Linhas = Texto.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        if (!Linhas.isEmpty())
            Linhas.removeFirst();  // the version line
        // Matches the fixed columns in front of the text and captures only the sender. Times and
        // numbers vary between runs, so they are checked for shape and then dropped.
        static const QRegularExpression Prefixo(
            QStringLiteral(R"(^\d\d:\d\d:\d\d [0-9:,.#]+ \d{6} \$[0-9A-F]{16} (\S+) )"));
        QStringList R;
        for (const QString& L : Linhas) {
            const auto M = Prefixo.match(L);
            // A non-fatal check, since gtest's ASSERT macros need a function that returns void.
            EXPECT_TRUE(M.hasMatch()) << L.toStdString();
            // For a run of Gravar the captured sender and the rest of the line combine to
            // "TComponent:frmTeste | AE: actGravar: Gravar".
            R << M.captured(1) + QStringLiteral(" | ") + L.mid(M.capturedLength());
        }
        return R;
    }

    // Owner of the list and of the actions made by NovaAcao, so the fixture does not delete them
    // itself. Its name is also what the timing log shows as the sender.
    TComponent Form;
    TnActionList* Lista = nullptr;
    TnAction* Gravar = nullptr;
    int Execucoes = 0;
    TObject* UltimoSender = nullptr;
    int PerguntasDireito = 0;
    std::vector<TnAction*> Recusadas;
    std::vector<TEventoAtividade> Eventos;
};

// ---- Rights ------------------------------------------------------------------------------------

TEST_F(nActionList_UTest, RightDecidesWhetherTheActionRuns) {
    // The action runs from a right of 3 upwards: 0, 1 and 2 are refused, 3 and 56 run. With the
    // control off the right is 56 and the handler is not consulted, even though it would have
    // answered 2.
    struct Case {
        const char* nome;
        bool controla;
        std::optional<Word> resposta;  // none: OnPegarDireito unassigned
        Word direito;
        bool executa;
    };
    const Case cases[] = {
        {"not controlled", false, Word(2), 56, true}, {"nobody answers", true, std::nullopt, 1, false},
        {"answer 0", true, Word(0), 0, false},        {"answer 2", true, Word(2), 2, false},
        {"answer 3", true, Word(3), 3, true},         {"answer 56", true, Word(56), 56, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        Execucoes = 0;
        PerguntasDireito = 0;
        Recusadas.clear();
        // Removes the handler of the previous case, so that "nobody answers" really has none.
        Lista->OnPegarDireito = nullptr;
        if (c.resposta)
            ResponderDireito(*c.resposta);
        // The setter drops the cached right even when the value stays the same. The case "answer
        // 3" depends on it: the control was already on, and without the reset the 2 cached by the
        // case before would still be returned.
        Gravar->SetControlaDireito(c.controla);

        // A refusal by right makes Execute return false, unlike a refused confirmation, which
        // returns true.
        EXPECT_EQ(Gravar->Execute(), c.executa);
        EXPECT_EQ(Execucoes, c.executa ? 1 : 0);
        EXPECT_EQ(Recusadas.size(), c.executa ? 0u : 1u);
        if (!c.executa) {
            EXPECT_EQ(Recusadas[0], Gravar);
        }
        EXPECT_EQ(Gravar->Direito(), c.direito);
        // With answer 0, Execute asks once and the Direito call above asks again, since 0 is not
        // kept: two questions. With 2, 3 or 56, Execute asks and Direito reads the cache: one. The
        // count therefore has to come after the Direito check.
        EXPECT_EQ(PerguntasDireito, c.controla && c.resposta ? 1 + (c.direito == 0 ? 1 : 0) : 0)
            << "asked once, again only while unknown (0)";
    }
}

TEST_F(nActionList_UTest, RightIsCachedUntilControlChangesAndAskedAtEveryReadInCloud) {
    ResponderDireito(7);
    EXPECT_EQ(Gravar->Direito(), 7);
    EXPECT_EQ(Gravar->Direito(), 7);
    // The run uses the cached right as well, so two reads and one run make a single question.
    Gravar->Execute();
    EXPECT_EQ(PerguntasDireito, 1);

    // Off gives 56 without asking, which leaves the count at 1; only the read after switching back
    // on brings it to 2.
    Gravar->SetControlaDireito(false);
    EXPECT_EQ(Gravar->Direito(), 56);
    Gravar->SetControlaDireito(true);
    EXPECT_EQ(Gravar->Direito(), 7);
    EXPECT_EQ(PerguntasDireito, 2) << "switching the control resets the cache";

    // Each mode is turned off again at the end of its pass, so the second pass tests its own mode
    // alone. The right 7 is already cached when the loop starts, yet both reads ask: in these
    // modes the cache is ignored, not just left unfilled.
    for (const auto Modo : {nUtilMini::TModoExecucao::CloudSemTela, nUtilMini::TModoExecucao::CloudComTela}) {
        nUtilMini::DefinirModoExecucao(Modo, true);
        PerguntasDireito = 0;
        Gravar->Direito();
        Gravar->Direito();
        EXPECT_EQ(PerguntasDireito, 2) << static_cast<int>(Modo);
        nUtilMini::DefinirModoExecucao(Modo, false);
    }
}

TEST_F(nActionList_UTest, ActionOutsideAFrameworkListGetsTheNoAnswerRight) {
    // A plain list has no event for rights, so belonging to it changes nothing: the right stays 1,
    // below the 3 needed to run. Turning the control off is the only thing here that lets the
    // action run.
    TActionList Simples;
    TnAction Solta;
    Solta.OnExecute = [this](TObject*) { ++Execucoes; };
    EXPECT_EQ(Solta.Direito(), 1);
    EXPECT_FALSE(Solta.Execute());
    Solta.SetActionList(&Simples);
    EXPECT_FALSE(Solta.Execute());
    EXPECT_EQ(Execucoes, 0);
    Solta.SetControlaDireito(false);
    EXPECT_TRUE(Solta.Execute());
    EXPECT_EQ(Execucoes, 1);
}

TEST_F(nActionList_UTest, ShortcutRunsTheRightsTest) {
    Gravar->SetShortCut(scCtrl | 'G');
    // No handler is assigned yet, so the right is 1. The key press still goes through the full
    // refusal, which is why Recusadas gets an entry.
    EXPECT_FALSE(Lista->IsShortCut(scCtrl | 'G')) << "a denied action does not take the key";
    EXPECT_EQ(Recusadas.size(), 1u);
    EXPECT_EQ(Execucoes, 0);
    ResponderDireito(3);
    // The control is already on; the call is made for its reset of the cache, so that the next key
    // press asks the new handler instead of reusing the earlier result.
    Gravar->SetControlaDireito(true);
    EXPECT_TRUE(Lista->IsShortCut(scCtrl | 'G'));
    EXPECT_EQ(Execucoes, 1);
}

// ---- Confirmation ------------------------------------------------------------------------------

TEST_F(nActionList_UTest, ConfirmationAsksThroughTheHookAndRunsOnlyOnSim) {
    struct Case {
        TnDefaultConfirmacaoValue padrao;
        Integer resposta;
        bool executa;
    };
    // The answer is the position of the button pressed, and only 0 runs the action. The default
    // answer just selects the button offered first: dfcNao with answer 0 still runs, and dfcSim
    // with answer 1 does not.
    const Case cases[] = {
        {dfcSim, 0, true},  {dfcNao, 0, true},  {dfcSim, 1, false},
        {dfcNao, 1, false}, {dfcSim, 2, false}, {dfcNao, -1, false},  // closing the question
    };
    nUtil::PerguntarProc.Definir(&Perguntar);
    // With the right out of the way, the question is the only thing that can stop the run.
    Gravar->SetControlaDireito(false);
    LigarLogTempo();
    Gravar->Confirmacao()->SetMensagem(QStringLiteral("  Deseja gravar?  "));
    Gravar->Confirmacao()->SetTipo(mtWarning);
    // A running total, because TextosTempo returns the whole log each time. The first two cases
    // run and add two lines each, giving 2 and then 4; the four refused ones leave it at 4.
    int Linhas = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.padrao << " " << c.resposta);
        Perguntas.clear();
        Execucoes = 0;
        RespostaPergunta = c.resposta;
        Gravar->Confirmacao()->SetRespostaDefault(c.padrao);

        EXPECT_TRUE(Gravar->Execute()) << "a refused question counts as handled";
        EXPECT_EQ(Execucoes, c.executa ? 1 : 0);
        ASSERT_EQ(Perguntas.size(), 1u);
        const TPergunta& P = Perguntas[0];
        // The message reaches the hook with its outer spaces, although a message made only of
        // blanks asks nothing, as NoQuestionForBlankMessageAutomationCloudOrEmptyHook shows.
        EXPECT_EQ(P.Mensagem, QStringLiteral("  Deseja gravar?  "));
        EXPECT_EQ(P.Tipo, mtWarning);
        EXPECT_EQ(P.Botoes, (QStringList{QStringLiteral("Sim"), QStringLiteral("Não")}));
        EXPECT_EQ(P.Ajuda, 0);
        // The default button follows RespostaDefault, while the cancel button stays at 1, "Não",
        // in every case.
        EXPECT_EQ(P.Padrao, c.padrao == dfcSim ? 0 : 1);
        EXPECT_EQ(P.Cancelar, 1);
        if (c.executa)
            Linhas += 2;
        EXPECT_EQ(TextosTempo().size(), Linhas) << "a refused question writes no timing line";
    }
}

TEST_F(nActionList_UTest, NoQuestionForBlankMessageAutomationCloudOrEmptyHook) {
    struct Case {
        const char* nome;
        QString mensagem;
        bool automacao;
        bool nuvem;
        bool gancho;
    };
    // Each row breaks exactly one of the conditions for asking: a message with text, no
    // automation, no cloud mode, a hook in place. All four are set again in every pass, so nothing
    // carries over from the row before.
    const Case cases[] = {
        {"blank message", QStringLiteral(" \t "), false, false, true},
        {"automation", QStringLiteral("Gravar?"), true, false, true},
        {"cloud", QStringLiteral("Gravar?"), false, true, true},
        {"empty hook", QStringLiteral("Gravar?"), false, false, false},
    };
    // If a question did get through, this answer would stop the run, so the run count below
    // exposes it as well.
    RespostaPergunta = 1;  // would refuse
    Gravar->SetControlaDireito(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        Perguntas.clear();
        Execucoes = 0;
        Gravar->Confirmacao()->SetMensagem(c.mensagem);
        nActionList_U::EmAutoExecucao = c.automacao;
        nUtilMini::DefinirModoExecucao(nUtilMini::TModoExecucao::CloudComTela, c.nuvem);
        if (c.gancho)
            nUtil::PerguntarProc.Definir(&Perguntar);
        else
            nUtil::PerguntarProc.Limpar();

        EXPECT_TRUE(Gravar->Execute());
        EXPECT_EQ(Execucoes, 1);
        EXPECT_TRUE(Perguntas.empty());
    }
}

// ---- Timing log and activity events ------------------------------------------------------------

TEST_F(nActionList_UTest, RunWritesTimingLinesAndActivityEvents) {
    LigarLogTempo();
    Gravar->SetControlaDireito(false);
    // Turns on the activity events only. They are independent of the timing log: at the end of
    // this test the flag is off, the log is still on, and no event arrives.
    Gravar->SetLogarDB(true);
    EXPECT_TRUE(Gravar->Execute());
    const QStringList Textos = TextosTempo();
    // Stops here on a wrong count, because both entries are read by index below. The opening entry
    // is marked "AE:" and the closing one "AE." with the duration added.
    ASSERT_EQ(Textos.size(), 2) << Textos.join(u'\n').toStdString();
    EXPECT_EQ(Textos[0], QStringLiteral("TComponent:frmTeste | AE: actGravar: Gravar"));
    // The duration has at least two digits of hours, then minutes and seconds, a comma and seven
    // more characters. Only its shape can be checked, since the time taken differs on every run.
    static const QRegularExpression Fim(
        QStringLiteral(R"(^TComponent:frmTeste \| AE\. actGravar: Gravar \d\d+:\d\d:\d\d,[0-9.#]{7}$)"));
    EXPECT_TRUE(Fim.match(Textos[1]).hasMatch()) << Textos[1].toStdString();

    ASSERT_EQ(Eventos.size(), 2u);
    EXPECT_EQ(Eventos[0].Sender, Gravar);
    EXPECT_TRUE(Eventos[0].Inicio);
    EXPECT_EQ(Eventos[0].Valor, 0);
    EXPECT_EQ(Eventos[0].Tipo, 16);
    EXPECT_EQ(Eventos[1].Sender, Gravar);
    EXPECT_FALSE(Eventos[1].Inicio);
    EXPECT_EQ(Eventos[1].Valor, 1);
    EXPECT_EQ(Eventos[1].Tipo, 16);

    Eventos.clear();
    Gravar->SetLogarDB(false);
    Gravar->Execute();
    EXPECT_TRUE(Eventos.empty());
}

TEST_F(nActionList_UTest, RaisingHandlerEndsWithZeroAndLeavesOutTheClosingLine) {
    LigarLogTempo();
    Gravar->SetControlaDireito(false);
    Gravar->SetLogarDB(true);
    // Replaces the counting handler of SetUp. The exception must reach the caller unchanged, and
    // the closing event must still be sent on the way out.
    Gravar->OnExecute = [](TObject*) { throw EConvertError(QStringLiteral("falhou")); };
    EXPECT_THROW(Gravar->Execute(), EConvertError);
    // Only the opening line is there: the closing line belongs to a run that finished, while the
    // closing event is sent either way, with 0 as its value.
    EXPECT_EQ(TextosTempo(), QStringList{QStringLiteral("TComponent:frmTeste | AE: actGravar: Gravar")});
    ASSERT_EQ(Eventos.size(), 2u);
    EXPECT_FALSE(Eventos[1].Inicio);
    EXPECT_EQ(Eventos[1].Valor, 0);
}

TEST_F(nActionList_UTest, OwnerlessActionWritesOnlyTheOpeningLine) {
    LigarLogTempo();
    // Neither owner nor list. The log takes its sender from the owner, so the column reads "nil"
    // here where an action of the fixture shows the form.
    TnAction Solta;
    Solta.SetName(QStringLiteral("actSolta"));
    Solta.SetCaption(QStringLiteral("Solta"));
    Solta.SetControlaDireito(false);
    Solta.OnExecute = [](TObject*) {};
    EXPECT_TRUE(Solta.Execute());
    EXPECT_EQ(TextosTempo(), QStringList{QStringLiteral("nil | AE: actSolta: Solta")});
}

// ---- Hash --------------------------------------------------------------------------------------

TEST_F(nActionList_UTest, HashIsTheCrc32OfTheNameComputedOnce) {
    TnAction* Cliente = NovaAcao(QStringLiteral("actCadastroCliente"));
    TnAction* Fornecedor = NovaAcao(QStringLiteral("actCadastroFornecedor"));
    // The hasher does not exist until a hash is first needed; the two calls below make the list
    // create it.
    EXPECT_EQ(Lista->HashComp(), nullptr);
    EXPECT_EQ(Cliente->GerarHash(), Int64(443717775));
    EXPECT_EQ(Fornecedor->GerarHash(), Int64(1165927524));
    EXPECT_NE(Lista->HashComp(), nullptr);
    EXPECT_EQ(Cliente->Hash(), Int64(443717775)) << "stored";
    // The hash stays with the action once computed, so renaming it afterwards leaves the number
    // belonging to the old name.
    Cliente->SetName(QStringLiteral("actOutra"));
    EXPECT_EQ(Cliente->GerarHash(), Int64(443717775)) << "computed once";

    // Unsigned: a CRC with the top bit set stays positive.
    EXPECT_EQ(NovaAcao(QStringLiteral("actExcluir"))->GerarHash(), Int64(2524307234));
    // Names are identifiers; any other character would be fed as "?".
    EXPECT_EQ(TnHashCRC32().HashValue(QStringLiteral("a\u00E7o")), Cardinal(864497392));
    EXPECT_EQ(TnHashCRC32().HashValue(QString()), Cardinal(0));
}

TEST_F(nActionList_UTest, HashFromEventPresetOrNone) {
    QString Pedido;
    // The event takes precedence over the CRC, and its answer is kept as it is, even when
    // negative, which a CRC stored as unsigned never is.
    Lista->OnGerarHash = [&](TObject* Sender, const QString& Nome) -> Int64 {
        EXPECT_EQ(Sender, Lista);
        Pedido = Nome;
        return -5;
    };
    EXPECT_EQ(Gravar->GerarHash(), -5);
    EXPECT_EQ(Pedido, QStringLiteral("actGravar"));
    EXPECT_EQ(Lista->HashComp(), nullptr) << "no hasher while the event answers";

    // A hash that is already set wins over the event, which is still assigned and would have
    // answered -5.
    TnAction* Preset = NovaAcao(QStringLiteral("actPreset"));
    Preset->SetHash(123);
    EXPECT_EQ(Preset->GerarHash(), 123);

    // Without a name or without a list there is nothing to compute from, and the result is 0. The
    // event does not step in for the nameless action either.
    TnAction* SemNome = NovaAcao(QString());
    EXPECT_EQ(SemNome->GerarHash(), 0);
    TnAction SemLista;
    SemLista.SetName(QStringLiteral("actSemLista"));
    EXPECT_EQ(SemLista.GerarHash(), 0);
}

// ---- Finding actions ---------------------------------------------------------------------------

TEST_F(nActionList_UTest, FindActionIgnoresCaseAndFindActionsKeepsListOrder) {
    // Together with Gravar from SetUp the indices are 0 actGravar, 1 actCadastroCliente, 2
    // actRelatorio and 3 actConsultaCliente.
    NovaAcao(QStringLiteral("actCadastroCliente"));
    NovaAcao(QStringLiteral("actRelatorio"));
    NovaAcao(QStringLiteral("actConsultaCliente"));
    EXPECT_EQ(Lista->FindAction(QStringLiteral("ACTGRAVAR")), Gravar);
    EXPECT_EQ(Lista->FindAction(QStringLiteral("actConsultaCliente")), Lista->Actions(3));
    EXPECT_EQ(Lista->FindAction(QStringLiteral("actNada")), nullptr);
    EXPECT_EQ(Lista->FindAction(QString()), nullptr);

    struct Case {
        QString padrao;
        TnIntegerArray indices;
    };
    // The star stands for any run of characters and the question mark for a single one, here the
    // "a" of actRelatorio. Case is ignored, and the result holds indices in ascending order, not
    // actions.
    const Case cases[] = {
        {QStringLiteral("act*Cliente"), {1, 3}},
        {QStringLiteral("ACT*"), {0, 1, 2, 3}},
        {QStringLiteral("actRel?torio"), {2}},
        {QStringLiteral("xyz*"), {}},
        {QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lista->FindActions(c.padrao), c.indices) << c.padrao.toStdString();
}

TEST_F(nActionList_UTest, ListEnabledReadsTheFirstActionAndSetsAll) {
    TnActionList Vazia;
    EXPECT_TRUE(Vazia.Enabled());
    TnAction* Outra = NovaAcao(QStringLiteral("actOutra"));
    // Outra has index 1, so disabling it does not show in the list's Enabled, which looks at index
    // 0 alone.
    Outra->SetEnabled(false);
    EXPECT_TRUE(Lista->Enabled());
    Lista->SetEnabled(false);
    EXPECT_FALSE(Gravar->Enabled());
    EXPECT_FALSE(Lista->Enabled());
    // Enables Outra too, although it had been disabled by itself: the list does not remember the
    // earlier state of its actions.
    Lista->SetEnabled(true);
    EXPECT_TRUE(Outra->Enabled());
}

// ---- Mirrored actions --------------------------------------------------------------------------

TEST_F(nActionList_UTest, MirroredActionCopiesShortcutAndRightAndRunsTheSource) {
    TnActionList Outra;
    // The handler belongs to Lista, while the mirror goes into Outra, which has none. The 9 below
    // can therefore only come from the source and its own list.
    ResponderDireito(9);
    Gravar->SetShortCut(scCtrl | 'G');
    auto* Espelho = TnActionReplicada::CreateNew(&Outra, Gravar);
    EXPECT_EQ(Espelho->Owner(), &Outra);
    EXPECT_EQ(Espelho->ActionList(), &Outra);
    EXPECT_EQ(Espelho->ShortCut(), scCtrl | 'G');
    EXPECT_EQ(Espelho->Direito(), 9);
    EXPECT_EQ(PerguntasDireito, 1) << "the source's right, asked once";

    // The mirror has no handler of its own; executing it executes the source, whose handler counts
    // the run.
    EXPECT_TRUE(Espelho->Execute());
    EXPECT_EQ(Execucoes, 1);
    EXPECT_EQ(UltimoSender, Gravar) << "the source is the sender";

    // The mirror itself is still enabled here, so it is the state of the source that stops the
    // run.
    Gravar->SetEnabled(false);
    Espelho->Execute();
    EXPECT_EQ(Execucoes, 1) << "disabled source";
    Gravar->SetEnabled(true);

    // The mirror has to notice that its source is being freed and drop the pointer, or the Execute
    // below would call into a deleted action. The fixture's own pointer is cleared for the same
    // reason.
    delete Gravar;
    Gravar = nullptr;
    EXPECT_EQ(Espelho->OriginalAction(), nullptr);
    Espelho->Execute();
    EXPECT_EQ(Execucoes, 1) << "freed source";
}

TEST_F(nActionList_UTest, MirrorOfAPlainActionHasTheFullRight) {
    TAction Simples;
    int Vezes = 0;
    Simples.OnExecute = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &Simples);
        ++Vezes;
    };
    // A framework action in Lista would be refused here, as no handler for rights is assigned. A
    // plain TAction has no right to pass on, so its mirror gets 56 and runs.
    auto* Espelho = TnActionReplicada::CreateNew(Lista, &Simples);
    EXPECT_EQ(Espelho->Direito(), 56);
    EXPECT_TRUE(Espelho->Execute());
    EXPECT_EQ(Vezes, 1);
    EXPECT_TRUE(Recusadas.empty());
}

// ---- Copy and component text -------------------------------------------------------------------

TEST_F(nActionList_UTest, AssignCopiesActionAndMenuDataAndPowerFields) {
    // The fields are given values that differ from those of a new action, for example CriarMenu
    // false where the default is true, so a field missed by Assign shows up as a difference.
    TnActionPower Origem;
    Origem.SetCaption(QStringLiteral("Origem"));
    Origem.SetShortCut(scCtrl | 'O');
    Origem.SetMenuIndex(4);
    Origem.SetMenuSeparador(true);
    Origem.SetVerificaSelecao(QStringLiteral("A;B"));
    Origem.SetCriarMenu(false);
    Origem.SetCriarHTTP(true);
    Origem.SetHash(77);
    Origem.SetControlaDireito(false);
    Origem.SetDadoAdicional(QStringLiteral("extra"));
    Origem.SetLogarDB(true);
    Origem.SetCaptionMegaMenu(QStringLiteral("Mega"));
    Origem.SetCaminhoMegaMenu(QStringLiteral("A/B"));
    Origem.SetIndiceMegaMenu(2);
    Origem.SetNomeArquivo(QStringLiteral("rel.rpt"));
    Origem.SetCaptionName(QStringLiteral("Rel"));
    Origem.SetTipo(3);
    Origem.SetClassWizard(QStringLiteral("TWiz"));  // not copied

    TnActionPower Copia;
    Copia.Assign(&Origem);
    EXPECT_EQ(Copia.Caption(), QStringLiteral("Origem"));
    EXPECT_EQ(Copia.ShortCut(), scCtrl | 'O');
    EXPECT_EQ(Copia.MenuIndex(), 4);
    EXPECT_TRUE(Copia.MenuSeparador());
    EXPECT_EQ(Copia.VerificaSelecao(), QStringLiteral("A;B"));
    EXPECT_FALSE(Copia.CriarMenu());
    EXPECT_TRUE(Copia.CriarHTTP());
    EXPECT_EQ(Copia.Hash(), 77);
    EXPECT_FALSE(Copia.ControlaDireito());
    // Direito is not assigned on the source directly; the 56 follows from copying ControlaDireito
    // through its setter, which also settles the right.
    EXPECT_EQ(Copia.Direito(), 56) << "through the setter";
    EXPECT_EQ(Copia.DadoAdicional(), QStringLiteral("extra"));
    EXPECT_TRUE(Copia.LogarDB());
    EXPECT_EQ(Copia.CaptionMegaMenu(), QStringLiteral("Mega"));
    EXPECT_EQ(Copia.CaminhoMegaMenu(), QStringLiteral("A/B"));
    EXPECT_EQ(Copia.IndiceMegaMenu(), 2);
    EXPECT_EQ(Copia.NomeArquivo(), QStringLiteral("rel.rpt"));
    EXPECT_EQ(Copia.CaptionName(), QStringLiteral("Rel"));
    EXPECT_EQ(Copia.Tipo(), 3);
    EXPECT_EQ(Copia.ClassWizard(), QString());

    TAction Simples;
    Simples.SetCaption(QStringLiteral("Simples"));
    TnAction Outra;
    Outra.SetMenuIndex(5);
    // The menu index of 5 survives because a plain TAction has no such field to copy from. A
    // source that is no action at all, like the list below, is refused with EConvertError.
    Outra.Assign(&Simples);
    EXPECT_EQ(Outra.Caption(), QStringLiteral("Simples"));
    EXPECT_EQ(Outra.MenuIndex(), 5) << "a plain source copies only the action part";
    EXPECT_THROW(Outra.Assign(Lista), EConvertError);
}

TEST_F(nActionList_UTest, ComponentTextKeepsConfirmationAndLeavesDefaultsOut) {
    const std::initializer_list<TClass> Classes = {TnActionList::StaticClass(), TnAction::StaticClass(),
                                                   TnActionPower::StaticClass()};
    // The reader creates objects from the class names in the text, so the classes must be
    // registered before ReadComponentText. The loop at the end takes them out again, as the
    // registry is shared with other tests.
    RegisterClasses(Classes);
    Gravar->Confirmacao()->SetMensagem(QStringLiteral("Deseja gravar?"));
    Gravar->Confirmacao()->SetRespostaDefault(dfcNao);
    // Left at its defaults apart from the name, so its block in the text shows which properties
    // are omitted.
    NovaAcao(QStringLiteral("actPadrao"));

    TBytesStream Saida;
    rtl::WriteComponentText(Saida, &Form);
    const QString Texto =
        QString::fromUtf8(Saida.Bytes()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_TRUE(Texto.contains(QStringLiteral("Confirmacao.Mensagem = 'Deseja gravar?'\n")))
        << Texto.toStdString();
    EXPECT_TRUE(Texto.contains(QStringLiteral("Confirmacao.RespostaDefault = dfcNao\n")))
        << Texto.toStdString();
    const int Inicio = Texto.indexOf(QStringLiteral("object actPadrao: TnAction\n"));
    ASSERT_GE(Inicio, 0) << Texto.toStdString();
    // Cuts out the block of actPadrao alone, from its header up to the next "end". Searching the
    // whole text would find the Confirmacao lines written for actGravar.
    const QString TextoPadrao = Texto.mid(Inicio, Texto.indexOf(QStringLiteral("end\n"), Inicio) - Inicio);
    // "Confirmacao." with the dot stands for any of its sub-properties, and "object Confirmacao"
    // for the confirmation written as a child object; neither may appear.
    for (const char* Nome : {"LogarDB", "CriarHTTP", "InDropDown", "ExibirToolbar", "Confirmacao.",
                             "TipoAcaoCloud", "ControlaDemanda", "MenuIndex", "MenuSeparador", "CriarMenu",
                             "Hash", "ControlaDireito", "QuebraCaptcha", "object Confirmacao"})
        EXPECT_FALSE(TextoPadrao.contains(QLatin1String(Nome))) << Nome << "\n" << TextoPadrao.toStdString();
    EXPECT_FALSE(Texto.contains(QStringLiteral("Enabled"))) << "the list's Enabled is not stored";

    TComponent Lido;
    // Reads the original bytes, not Texto, whose line ends were changed for the comparisons above.
    TBytesStream Entrada(Saida.Bytes());
    rtl::ReadComponentText(Entrada, &Lido);
    auto* ListaLida = dynamic_cast<TnActionList*>(Lido.FindComponent(QStringLiteral("Lista")));
    auto* GravarLido = dynamic_cast<TnAction*>(Lido.FindComponent(QStringLiteral("actGravar")));
    auto* PadraoLido = dynamic_cast<TnAction*>(Lido.FindComponent(QStringLiteral("actPadrao")));
    ASSERT_NE(ListaLida, nullptr);
    ASSERT_NE(GravarLido, nullptr);
    ASSERT_NE(PadraoLido, nullptr);
    // The action's reference to its list goes through the text and must point to the newly read
    // list, not to the fixture's.
    EXPECT_EQ(GravarLido->ActionList(), ListaLida);
    EXPECT_EQ(GravarLido->Confirmacao()->Mensagem(), QStringLiteral("Deseja gravar?"));
    EXPECT_EQ(GravarLido->Confirmacao()->RespostaDefault(), dfcNao);
    EXPECT_EQ(GravarLido->Confirmacao()->Tipo(), mtConfirmation);
    // The confirmation is a component owned by its action, created together with it. Reading must
    // fill that existing one in.
    EXPECT_EQ(GravarLido->ComponentCount(), 1) << "one confirmation, not a second one read as a child";
    // None of these three values is in the text, so they come from the constructor: an omitted
    // property must equal what a new action starts with.
    EXPECT_EQ(PadraoLido->Confirmacao()->RespostaDefault(), dfcSim);
    EXPECT_TRUE(PadraoLido->CriarMenu());
    EXPECT_TRUE(PadraoLido->ControlaDireito());
    for (TClass C : Classes)
        UnRegisterClass(C);
}

TEST_F(nActionList_UTest, InternalClassNameDropsThreeCharacters) {
    // The first three characters are dropped whatever they are, so "act" and "mnu" are treated
    // alike. A name shorter than that, such as "ab", gives an empty result.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("actGravar"), QStringLiteral("Gravar")},
        {QStringLiteral("mnuAbrir"), QStringLiteral("Abrir")},
        {QStringLiteral("ab"), QString()},
    };
    for (const auto& [Nome, Esperado] : cases) {
        TnAction Acao;
        Acao.SetName(Nome);
        EXPECT_EQ(Acao.ExtrairClasseNomeInterno(), Esperado) << Nome.toStdString();
    }
}

}  // namespace
