/*
 * Runs TnTimer against a live Qt event loop and checks when it ticks, where an exception from its
 * handler goes and what it writes to the trace log. ServirAte pumps events until a condition
 * holds, while Servir pumps for a fixed time where no further tick is expected. TContador is the
 * receiver that handlers are bound to, and it records the sender and the number of ticks. The
 * timer, log, configuration and run mode units keep state outside the fixture, so the fixture
 * resets them around each test. Tests that need a list file write it before they ask for a mode,
 * because the answers come from its lines.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <functional>
#include <memory>
#include <thread>

#include "core/nTimer_U.h"
#include "core/nUtilConfig.h"
#include "core/nUtilLogar.h"
#include "core/nUtilMini/Modos.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestUtil.h"

namespace {

// Serves the event loop until Pronto holds or a generous real-time limit passes.
bool ServirAte(const std::function<bool()>& Pronto, int LimiteMs = 5000) {
    // The limit is real time, so a slow machine only makes a test longer, while a tick that does
    // not come ends in false instead of a hang.
    QDeadlineTimer Limite(LimiteMs);
    while (!Pronto()) {
        if (Limite.hasExpired())
            return false;
        // The timers of the calling thread fire only while its events are processed. The short
        // sleep that follows keeps the wait from using a whole processor core.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Serves the event loop for a while (only to give a wrong tick the chance to happen).
void Servir(int Ms) {
    // The condition stays false, so the full Ms always passes; the false result is expected and is
    // dropped.
    ServirAte([] { return false; }, Ms);
}

class TContador : public TObject {
public:
    const char* ClassName() const override { return "TContador"; }
    // Keeping the sender lets a test check that the timer passes itself to the handler.
    void Tick(TObject* Sender) {
        Remetente = Sender;
        ++Ticks;
    }
    // Counts the tick before throwing, so Ticks also includes the calls that ended in an
    // exception. Parar is disabled before the throw as well, because nothing after it would run.
    void Falhar(TObject* Sender) {
        Tick(Sender);
        if (Parar != nullptr)
            Parar->SetEnabled(false);
        throw EInvalidOperation(QStringLiteral("falhou no timer"));
    }
    int Ticks = 0;
    TObject* Remetente = nullptr;
    TnTimer* Parar = nullptr;  // disabled by Falhar
};

class nTimer_UTest : public ::testing::Test {
protected:
    void SetUp() override { Reiniciar(); }
    void TearDown() override {
        // The units are reset at both ends: SetUp protects a test from whatever ran earlier in the
        // process, and this call drops what the test itself set, such as a run mode or an
        // exception handler.
        Reiniciar();
        // A test that fails before its list is read leaves the file behind, and the next test
        // would take it as its own list. Removing a file that is not there just returns false.
        QFile::remove(Programa() + QStringLiteral("logartimer"));
        QDir(nUtilMini::PegarDirTemp()).removeRecursively();
    }
    static void Reiniciar() {
        nTimer_U::ReiniciarTimer();
        nUtilLogar::ReiniciarLogar();
        nUtilConfig::ReiniciarConfig();
        nUtilMini::ReiniciarModos();
    }
    static QString Programa() { return rtl::ProgramFolder() + u'/'; }

    TContador Contador;
};

TEST_F(nTimer_UTest, NewTimerHasThePlatformDefaultsAndIsStopped) {
    TnTimer Timer;
    // Enabled is true from the start, but Ativo tells whether the timer really runs, and without a
    // handler it does not.
    EXPECT_TRUE(Timer.Enabled());
    EXPECT_EQ(Timer.Interval(), 1000u);
    EXPECT_TRUE(Timer.PodeDesabilitar());
    EXPECT_EQ(Timer.Logar(), 255);
    EXPECT_FALSE(Timer.Ativo());
    EXPECT_EQ(TnTimer::StaticClass()->ClassName(), QStringLiteral("TnTimer"));
}

TEST_F(nTimer_UTest, WithoutOnTimerItNeverTicksAndAssigningOneStartsIt) {
    TnTimer Timer;
    Timer.SetInterval(5);
    Timer.SetEnabled(true);
    // 40 ms is eight intervals of 5 ms, enough for a wrongly started timer to show itself.
    Servir(40);
    EXPECT_FALSE(Timer.Ativo());
    Timer.SetOnTimer(MakeEvent(&Contador, &TContador::Tick));
    EXPECT_TRUE(Timer.Ativo());
    EXPECT_TRUE(ServirAte([&] { return Contador.Ticks >= 3; }));
    EXPECT_EQ(Contador.Remetente, &Timer);
    // An empty event stops the timer although Enabled was not touched, so Ativo follows the
    // handler as well as the flag.
    Timer.SetOnTimer(TNotifyEvent());
    EXPECT_FALSE(Timer.Ativo());
}

TEST_F(nTimer_UTest, IntervalZeroStopsAndANonZeroIntervalRestarts) {
    TnTimer Timer;
    Timer.SetOnTimer(MakeEvent(&Contador, &TContador::Tick));
    ASSERT_TRUE(Timer.Ativo());
    Timer.SetInterval(0);
    EXPECT_FALSE(Timer.Ativo());
    // A plain Qt timer with interval 0 fires on every pass of the event loop. Here 0 means
    // stopped, and a timer that took it the Qt way would count many ticks in these 30 ms.
    Servir(30);
    EXPECT_EQ(Contador.Ticks, 0);
    Timer.SetInterval(1000);
    EXPECT_TRUE(Timer.Ativo());
    // Shortening the interval of a running timer must take effect at once: two ticks have to
    // arrive within the 5 second limit.
    Timer.SetInterval(5);
    EXPECT_TRUE(ServirAte([&] { return Contador.Ticks >= 2; }));
    Timer.SetEnabled(false);
    EXPECT_FALSE(Timer.Ativo());
}

TEST_F(nTimer_UTest, WithoutInterfacePodeDesabilitarDecidesWhetherItRuns) {
    struct Case {
        bool podeDesabilitar;
        bool roda;
    };
    // Without an interface, a timer that may be disabled stays still, and one marked as not to be
    // disabled runs.
    const Case cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        // The mode is set on each pass because the end of the loop body resets it.
        nUtilMini::DefinirModoExecucao(nUtilMini::TModoExecucao::ServidorSemTela, true);
        ASSERT_TRUE(nUtilMini::EhSemInterface());
        // A counter for each case, since the one of the fixture would carry its ticks from one
        // case into the next.
        TContador Local;
        TnTimer Timer;
        Timer.SetPodeDesabilitar(c.podeDesabilitar);
        Timer.SetInterval(5);
        Timer.SetOnTimer(MakeEvent(&Local, &TContador::Tick));
        // A new timer is already enabled, so it is switched off first to make the next call a real
        // change of state.
        Timer.SetEnabled(false);
        Timer.SetEnabled(true);
        EXPECT_EQ(Timer.Ativo(), c.roda) << c.podeDesabilitar;
        if (c.roda)
            EXPECT_TRUE(ServirAte([&] { return Local.Ticks >= 2; })) << c.podeDesabilitar;
        else {
            Servir(30);
            EXPECT_EQ(Local.Ticks, 0) << c.podeDesabilitar;
        }
        nUtilMini::ReiniciarModos();
    }
}

TEST_F(nTimer_UTest, AnExceptionInOnTimerReachesTheApplicationHandlerAndTicksGoOn) {
    int Tratadas = 0;
    QString Mensagem;
    TObject* Remetente = nullptr;
    // The handler holds references to the three locals above. Timer is declared after them and so
    // is destroyed first, which means no tick can reach the handler once they are gone.
    nTimer_U::DefinirTratadorExcecao([&](std::exception& E, TObject* Sender) {
        ++Tratadas;
        Remetente = Sender;
        if (auto* P = dynamic_cast<Exception*>(&E))
            Mensagem = P->Message();
    });
    TnTimer Timer;
    Timer.SetInterval(5);
    Timer.SetOnTimer(MakeEvent(&Contador, &TContador::Falhar));
    EXPECT_TRUE(ServirAte([&] { return Tratadas >= 3; }));
    // Falhar counts before it throws and the handler counts after, so equal numbers show that each
    // exception arrived exactly once.
    EXPECT_EQ(Contador.Ticks, Tratadas);
    EXPECT_EQ(Remetente, &Timer);
    EXPECT_EQ(Mensagem, QStringLiteral("falhou no timer"));
    EXPECT_TRUE(Timer.Ativo());
}

TEST_F(nTimer_UTest, WithoutAnApplicationHandlerTheExceptionIsShownAsAnError) {
    TScriptedInteraction Script;
    Script.ExpectMessage(QStringLiteral("falhou no timer")).Answer(mrOk);
    // Declared after Script, so the guard is released before the script it was given is destroyed.
    const rtl::TInteractionGuard Guarda(Script);
    TnTimer Timer;
    // The script expects a single message. Falhar therefore stops the timer on its first tick, or
    // later ticks would ask for answers that were not scripted.
    Contador.Parar = &Timer;
    Timer.SetInterval(5);
    Timer.SetOnTimer(MakeEvent(&Contador, &TContador::Falhar));
    ASSERT_TRUE(ServirAte([&] { return Contador.Ticks >= 1; }));
    Servir(20);
    EXPECT_EQ(Contador.Ticks, 1);
    EXPECT_EQ(Script.Verify(), QString());
    ASSERT_EQ(Script.Records().size(), 1u);
    EXPECT_EQ(Script.Records().front().Kind, pkMessage);
}

TEST_F(nTimer_UTest, ARefusedStartRaisesNotEnoughTimers) {
    // A thread without an event loop of Qt's cannot run timers.
    QString Mensagem;
    // Starts as true, so the last check passes only if the thread really got as far as reading
    // Ativo.
    bool Ativo = true;
    std::thread Outra([&] {
        TContador Local;
        TnTimer Timer;
        // The exception has to be caught inside the thread, because one that leaves a thread
        // function ends the whole program.
        try {
            Timer.SetOnTimer(MakeEvent(&Local, &TContador::Tick));
        } catch (const EOutOfResources& E) {
            Mensagem = E.Message();
        }
        Ativo = Timer.Ativo();
    });
    // The join must come before the checks: it makes the values written by the thread visible here
    // and ends the references to these locals.
    Outra.join();
    EXPECT_EQ(Mensagem, QStringLiteral("Not enough timers available"));
    EXPECT_FALSE(Ativo);
}

TEST_F(nTimer_UTest, ModoLogTimerFollowsTheListFile) {
    nUtilLogar::IniciarUnidade();
    testutil::WriteAll(Programa() + QStringLiteral("logartimer"),
                       "TimerSaver=3\r\nQuieto\r\nComPilha=2\r\nTexto=abc\r\nZero=0\r\n");
    struct Case {
        QString nome;
        int modo;
    };
    // A listed name gives the number after "=", or 0 when there is no "=". Text that is not a
    // number gives 1, the same as a name that is not listed. The empty name gives 2. Case is
    // ignored, but the whole name must match, so "Quiet" does not find "Quieto".
    const Case cases[] = {
        {QString(), 2},
        {QStringLiteral("Quieto"), 0},
        {QStringLiteral("QUIETO"), 0},
        {QStringLiteral("TimerSaver"), 3},
        {QStringLiteral("timersaver"), 3},
        {QStringLiteral("ComPilha"), 2},
        {QStringLiteral("Texto"), 1},
        {QStringLiteral("Zero"), 0},
        {QStringLiteral("Outro"), 1},
        {QStringLiteral("Quiet"), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nTimer_U::ModoLogTimer(c.nome), c.modo) << c.nome.toStdString();
    // The marker was consumed after the list was read.
    EXPECT_FALSE(QFile::exists(Programa() + QStringLiteral("logartimer")));
}

TEST_F(nTimer_UTest, ModoLogTimerIsZeroWhileTheLogIsOff) {
    nUtilLogar::IniciarUnidade();
    // With no list file written, both names give 0, where an existing list would give 2 for the
    // empty name and 1 for an unlisted one.
    for (const QString& Nome : {QString(), QStringLiteral("Qualquer")})
        EXPECT_EQ(nTimer_U::ModoLogTimer(Nome), 0) << Nome.toStdString();
}

TEST_F(nTimer_UTest, TheListFileIsReadUpToItsCapInWholeLines) {
    nUtilLogar::IniciarUnidade();
    QByteArray Conteudo("Quieto\r\n");
    const QByteArray Enchimento(1000, 'x');
    // Each filler line has 1002 bytes. After the 8 bytes of the first line, 1047 fillers bring the
    // size to 1049102, so "Depois" starts beyond 1 MiB (1048576 bytes).
    while (Conteudo.size() < (1 << 20) + 10)
        Conteudo += Enchimento + "\r\n";
    Conteudo += "Depois\r\n";
    testutil::WriteAll(Programa() + QStringLiteral("logartimer"), Conteudo);
    EXPECT_EQ(nTimer_U::ModoLogTimer(QStringLiteral("Quieto")), 0);
    EXPECT_EQ(nTimer_U::ModoLogTimer(QStringLiteral("Depois")), 1);  // beyond the cap
}

TEST_F(nTimer_UTest, TheListedTimersAreTracedAsTheListSays) {
    nUtilLogar::IniciarUnidade();
    testutil::WriteAll(Programa() + QStringLiteral("logartimer"), "TimerSaver=3\r\nQuieto\r\n");
    TContador Local;
    TnTimer Saver, Quieto, Outro, SemNome;
    Saver.SetName(QStringLiteral("TimerSaver"));
    Quieto.SetName(QStringLiteral("Quieto"));
    Outro.SetName(QStringLiteral("Outro"));
    // The handlers are assigned before SetEnabled so that the traced entries show OnTimer as
    // assigned. SemNome gets none and must be traced with "Não".
    for (TnTimer* T : {&Saver, &Quieto, &Outro})
        T->SetOnTimer(MakeEvent(&Local, &TContador::Tick));
    for (TnTimer* T : {&Saver, &Quieto, &Outro, &SemNome})
        T->SetEnabled(true);
    EXPECT_EQ(Saver.Logar(), 3);
    EXPECT_EQ(Quieto.Logar(), 0);
    EXPECT_EQ(Outro.Logar(), 1);
    EXPECT_EQ(SemNome.Logar(), 2);
    EXPECT_FALSE(Saver.Enabled());
    EXPECT_FALSE(Saver.Ativo());
    // Mode 3 keeps the timer off: even a repeated request leaves Enabled false. Each request is
    // still traced, which gives the two entries checked below.
    Saver.SetEnabled(true);
    EXPECT_FALSE(Saver.Enabled());

    Outro.SetInterval(5);
    Quieto.SetInterval(5);
    ASSERT_TRUE(ServirAte([&] { return Local.Ticks >= 6; }));
    Outro.SetEnabled(false);
    Quieto.SetEnabled(false);

    const QString Arquivo = nTimer_U::LogTimer()->EhLogarFileName();
    const QString Texto = rtl::codepage::Decode(testutil::ReadAll(Arquivo));
    const QStringList Linhas = Texto.split(QStringLiteral("\r\n"));
    // Returns what follows Descricao in each line that contains it, which cuts off whatever the
    // log puts in front. The spaces around the description matter: " TnTimer: " finds only entries
    // whose name part is empty.
    auto Entradas = [&](const QString& Descricao) {
        QStringList R;
        for (const QString& L : Linhas) {
            const qsizetype P = L.indexOf(Descricao);
            if (P >= 0)
                R << L.mid(P + Descricao.size());
        }
        return R;
    };
    const QStringList DoOutro = Entradas(QStringLiteral(" TnTimer:Outro "));
    // At least three entries: the enabling, one or more executions and the disabling.
    ASSERT_GE(DoOutro.size(), 3) << Texto.toStdString();
    EXPECT_EQ(
        DoOutro.first(),
        QStringLiteral(".SetEnabled: .Enabled: Sim .Interval: 1000 .OnTimer(Assigned): Sim .FLogar: 1"));
    EXPECT_TRUE(DoOutro[1].startsWith(QStringLiteral("Exe. "))) << DoOutro[1].toStdString();
    // "Exe. " has five characters, so a longer entry shows that something was written after it.
    EXPECT_GT(DoOutro[1].size(), 5);
    EXPECT_EQ(DoOutro.last(),
              QStringLiteral(".SetEnabled: .Enabled: Não .Interval: 5 .OnTimer(Assigned): Sim .FLogar: 1"));
    EXPECT_TRUE(Entradas(QStringLiteral(" TnTimer:Quieto ")).isEmpty()) << Texto.toStdString();
    const QStringList DoSaver = Entradas(QStringLiteral(" TnTimer:TimerSaver "));
    ASSERT_EQ(DoSaver.size(), 2);
    // The entry shows the requested state, "Sim", although mode 3 leaves the timer disabled.
    EXPECT_EQ(
        DoSaver[0],
        QStringLiteral(".SetEnabled: .Enabled: Sim .Interval: 1000 .OnTimer(Assigned): Sim .FLogar: 3"));
    const QStringList DoSemNome = Entradas(QStringLiteral(" TnTimer: "));
    ASSERT_EQ(DoSemNome.size(), 1) << Texto.toStdString();
    EXPECT_EQ(
        DoSemNome[0],
        QStringLiteral(
            "TimerSemNome.SetEnabled: .Enabled: Sim .Interval: 1000 .OnTimer(Assigned): Não .FLogar: 2"));
    // Mode 2 writes the call stack on the lines after the entry.
    const qsizetype Depois =
        Linhas.indexOf(Linhas.filter(QStringLiteral("TimerSemNome.SetEnabled")).value(0));
    ASSERT_GE(Depois, 0);
    // Checked with ASSERT because the next line indexes Depois + 1.
    ASSERT_LT(Depois + 1, Linhas.size());
    EXPECT_FALSE(Linhas[Depois + 1].isEmpty());
}

TEST_F(nTimer_UTest, DestroyingATimerFreesTheSharedLog) {
    nUtilLogar::IniciarUnidade();
    // Holding this pointer keeps the old log alive, so the new one cannot get the same address and
    // the comparison below is reliable.
    const std::shared_ptr<TnLogar> Antes = nTimer_U::LogTimer();
    Antes->SetEh(true);
    EXPECT_EQ(nTimer_U::LogTimer(), Antes);
    { TnTimer Timer; }
    const std::shared_ptr<TnLogar> Depois = nTimer_U::LogTimer();
    EXPECT_NE(Depois, Antes);
    // The new log starts undecided although SetEh was called on the old one, so no decision is
    // carried over.
    EXPECT_FALSE(Depois->Decidido());
    EXPECT_EQ(Depois->Nome(), QStringLiteral("logartimer"));
}

}  // namespace
