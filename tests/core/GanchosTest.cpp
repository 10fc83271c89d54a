/*
 * Exercises the replaceable hooks of nUtil, which are filled with Definir and mostly reached
 * through plain functions of the same unit. An empty hook must give a neutral answer, and a filled
 * one must get the caller's arguments and have its answer returned. Hooks, last message, row
 * counter, parameters and product are state of the whole process, so the fixture puts them back
 * around each test. Other tests cover re-entry, calls and replacements from several threads, and
 * the two callers that write a hook's exception to a log file instead of passing it on.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Produto.h"
#include "core/nUtil/Tempo.h"
#include "platform/classes/Component.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"

namespace {

class Ganchos : public ::testing::Test {
protected:
    // Resets beforehand too, so that a hook set by another suite in the same process cannot answer
    // here.
    void SetUp() override { nUtil::ReiniciarGanchos(); }
    // Many tests install lambdas that hold references to their own local variables. Those are gone
    // once the test body ends, so the hooks must be emptied before anything calls them again.
    void TearDown() override {
        nUtil::ReiniciarGanchos();
        rtl::ResetParams();
        nUtil::ReiniciarProduto();
    }
};

// Every calling routine with an empty hook gives its neutral value and raises nothing.
TEST_F(Ganchos, EmptyHooksGiveNeutralValues) {
    struct TCaso {
        const char* Nome;
        // Answers true when the routine behaved neutrally. Routines without a result use the comma
        // form, where returning at all is the success.
        std::function<bool()> Neutro;
    };
    TComponent Componente;
    const std::vector<TCaso> Casos = {
        {"EmTransacaoAtiva", [] { return !nUtil::EmTransacaoAtiva(); }},
        {"PegarInfoBaseLog", [] { return nUtil::PegarInfoBaseLog().isEmpty(); }},
        {"PegarCenario", [] { return nUtil::PegarCenario(nullptr).isEmpty(); }},
        {"RegistrarUltimaMensagem",
         [] {
             nUtil::RegistrarUltimaMensagem(QString());
             return nUtil::UltimaMensagem().isEmpty();
         }},
        {"AtualizarProgRadial", [&] { return nUtil::AtualizarProgRadial(&Componente), true; }},
        {"ExecutarEventoDepoisConverter",
         [&] { return nUtil::ExecutarEventoDepoisConverter(&Componente), true; }},
        {"NotificarEvento",
         [&] { return nUtil::NotificarEvento(&Componente, true, 0, "x", nUtil::teAcao, 0), true; }},
        {"NotificarEventoDataSet",
         [] { return nUtil::NotificarEventoDataSet(nullptr, false, 1, "x", 9, 5), true; }},
        {"NotificarAntesContarEstacoes", [] { return nUtil::NotificarAntesContarEstacoes(), true; }},
        {"NotificarInicioPegarUsuarios", [] { return nUtil::NotificarInicioPegarUsuarios(), true; }},
        {"NotificarFimPegarUsuarios", [] { return nUtil::NotificarFimPegarUsuarios(), true; }},
        {"MostrarLog", [] { return nUtil::MostrarLog(nullptr), true; }},
        {"ExportarDataSetTexto", [] { return nUtil::ExportarDataSetTexto(nullptr, "a.txt", true), true; }},
        {"ExportarDataSetDelimitado",
         [] { return nUtil::ExportarDataSetDelimitado(nullptr, "a.csv"), true; }},
        {"PegarCampoChavePrimaria", [] { return nUtil::PegarCampoChavePrimaria("CLIENTE").isEmpty(); }},
        {"NotificarSequenciaProcessoAtualizada",
         [&] { return nUtil::NotificarSequenciaProcessoAtualizada(&Componente), true; }},
        {"ConfigurarParametro", [&] { return nUtil::ConfigurarParametro(&Componente), true; }},
        {"NotificarNuvem", [&] { return nUtil::NotificarNuvem(&Componente, nullptr), true; }},
        {"PerguntarProc",
         [] {
             return nUtil::PerguntarProc("?", mtConfirmation, {"Sim", "Não"}, 0, 0, 1) == 0;
         }},
        {"PerguntarSemTransacaoProc",
         [] { return nUtil::PerguntarSemTransacaoProc("?", mtWarning, {"Ok"}, 0) == 0; }},
        {"RespostaDialogoModal",
         [] {
             // Starts at true to show that an empty hook leaves the caller's variable as it was,
             // besides answering 0.
             bool Mostrar = true;
             return nUtil::RespostaDialogoModal(nullptr, Mostrar) == 0 && Mostrar;
         }},
        {"GanchoPegarMemoriaAlocada", [] { return nUtil::GanchoPegarMemoriaAlocada() == 0; }},
    };
    for (const TCaso& Caso : Casos) {
        // Set to false before each case, so a routine that raises fails both checks and the loop
        // still goes on to the remaining names.
        bool Neutro = false;
        EXPECT_NO_THROW(Neutro = Caso.Neutro()) << Caso.Nome;
        EXPECT_TRUE(Neutro) << Caso.Nome;
    }
}

// A filled hook receives the caller's arguments and gives its answer back.
TEST_F(Ganchos, FilledHooksReceiveArgumentsAndAnswer) {
    // Collects one line per hook call. The single comparison at the end therefore also checks the
    // order of the calls and that none came twice.
    QStringList Chamadas;
    TComponent Componente;
    Componente.SetName("Comp");
    nUtil::GanchoEmTransacaoAtiva.Definir([] { return true; });
    nUtil::GanchoPegarInfoBaseLog.Definir([](QString& R) { R = "base.fdb"; });
    nUtil::GanchoAtualizarProgRadial.Definir([&](TComponent* S) { Chamadas << "Prog " + S->Name(); });
    // The bool prints as 0 or 1, so the call below must come out as "DataSet 0 12 Post 9 1500",
    // with each argument in its own place.
    nUtil::GanchoNotificarEventoDataSet.Definir(
        [&](TnDMClientDataSet*, bool I, Integer V, const QString& T, Byte K, Int64 Tm) {
            Chamadas << QStringLiteral("DataSet %1 %2 %3 %4 %5").arg(I).arg(V).arg(T).arg(K).arg(Tm);
        });
    // NotificarFimPegarUsuarios is called without arguments, and the hook must then see a null
    // pointer.
    nUtil::GanchoNotificarFimPegarUsuarios.Definir(
        [&](void* P) { Chamadas << (P == nullptr ? "Fim nil" : "Fim ?"); });
    // The export hook below gets a lambda that captures nothing, so it reaches the list through a
    // static. The assignment stands apart from the initialisation, which runs only once; otherwise
    // a repeated run of the test would keep the address of the earlier run's list.
    static QStringList* Rotinas = nullptr;
    Rotinas = &Chamadas;
    nUtil::GanchoPegarCenario.Definir([](QString& R, TCustomForm*) { R = "cenário"; });
    nUtil::GanchoExportarDataSetTexto.Definir(
        [](TDataSet*, const QString& A, bool O) { *Rotinas << QStringLiteral("Texto %1 %2").arg(A).arg(O); });
    // This hook is called directly, with no function in between. It answers in two ways, by its
    // result and through the reference, and both are checked.
    nUtil::RespostaDialogoModal.Definir([](TCustomForm*, bool& Mostrar) {
        Mostrar = false;
        return Integer(6);
    });

    EXPECT_TRUE(nUtil::EmTransacaoAtiva());
    EXPECT_EQ(nUtil::PegarInfoBaseLog(), "base.fdb");
    EXPECT_EQ(nUtil::PegarCenario(nullptr), "cenário");
    nUtil::AtualizarProgRadial(&Componente);
    nUtil::NotificarEventoDataSet(nullptr, false, 12, "Post", 9, 1500);
    nUtil::NotificarFimPegarUsuarios();
    nUtil::ExportarDataSetTexto(nullptr, "saida.txt", true);
    bool Mostrar = true;
    EXPECT_EQ(nUtil::RespostaDialogoModal(nullptr, Mostrar), 6);
    EXPECT_FALSE(Mostrar);
    EXPECT_EQ(Chamadas,
              QStringList({"Prog Comp", "DataSet 0 12 Post 9 1500", "Fim nil", "Texto saida.txt 1"}));

    // Defining a null value empties the hook, and the caller goes back to its neutral false.
    nUtil::GanchoEmTransacaoAtiva.Definir(nullptr);
    EXPECT_FALSE(nUtil::GanchoEmTransacaoAtiva.Atribuido());
    EXPECT_FALSE(nUtil::EmTransacaoAtiva());
}

// Counts its calls and sends a notification from inside each one. Without the guard in
// NotificarEvento this would recurse without end, so a count that rises by exactly one shows the
// inner call was dropped. The count goes up before the throw, so a failing call is counted as
// well.
struct TOuvinte : TObject {
    int Chamadas = 0;
    bool Levantar = false;
    void Evento(TObject*, bool, Integer, const QString&, Byte, Int64) {
        ++Chamadas;
        // A notification from inside the hook must not reach it again.
        nUtil::NotificarEvento(nullptr, false, 0, "dentro", nUtil::teExecucaoSQL, 0);
        if (Levantar)
            throw EInvalidOperation("falhou");
    }
};

TEST_F(Ganchos, NotificarEventoSkipsReentryAndKeepsTheHook) {
    TOuvinte Ouvinte;
    // Kept in a variable so that the hook's value can be compared with it after each call; the
    // guard must not work by leaving the hook empty.
    const auto Metodo = MakeEvent(&Ouvinte, &TOuvinte::Evento);
    nUtil::GanchoNotificarEvento.Definir(Metodo);

    nUtil::NotificarEvento(nullptr, true, 0, "fora", nUtil::teAcao, 0);
    EXPECT_EQ(Ouvinte.Chamadas, 1);
    EXPECT_TRUE(nUtil::GanchoNotificarEvento.Valor() == Metodo);

    Ouvinte.Levantar = true;
    // Unlike AtualizarProgRadial, NotificarEvento lets the hook's exception through to its caller.
    EXPECT_THROW(nUtil::NotificarEvento(nullptr, false, 3, "fora", nUtil::teAcao, 10), EInvalidOperation);
    EXPECT_EQ(Ouvinte.Chamadas, 2);
    EXPECT_TRUE(nUtil::GanchoNotificarEvento.Valor() == Metodo);

    // The guard was released by the exception: the next notification arrives.
    Ouvinte.Levantar = false;
    nUtil::NotificarEvento(nullptr, true, 0, "de novo", nUtil::teAcao, 0);
    EXPECT_EQ(Ouvinte.Chamadas, 3);
}

// Re-entry has to be judged per thread. If one guard served all threads, a call arriving while
// another thread is inside the hook would be dropped, and the total would fall short of 8 * 20000
// = 160000.
TEST_F(Ganchos, NotificarEventoFromManyThreadsNeverLosesTheHook) {
    constexpr int Threads = 8;
    constexpr int Vezes = 20000;
    std::atomic<int> Chamadas{0};
    nUtil::GanchoNotificarEvento.Definir([&](TObject*, bool, Integer, const QString&, Byte, Int64) {
        // Relaxed order is enough, as only the total matters and the joins come before it is read.
        Chamadas.fetch_add(1, std::memory_order_relaxed);
        // Gives up the processor inside the hook, which makes it likelier that several threads are
        // in there together.
        std::this_thread::yield();
    });
    std::vector<std::thread> Trabalhos;
    for (int T = 0; T < Threads; ++T)
        Trabalhos.emplace_back([] {
            const QString Texto = QStringLiteral("select 1");
            for (int I = 0; I < Vezes; ++I)
                nUtil::NotificarEvento(nullptr, false, 1, Texto, nUtil::teExecucaoSQL, 10);
        });
    for (std::thread& T : Trabalhos)
        T.join();
    EXPECT_EQ(Chamadas.load(), Threads * Vezes);
    EXPECT_TRUE(nUtil::GanchoNotificarEvento.Atribuido());
}

// Replacing a hook while other threads call it: every call reaches the old or the new one.
TEST_F(Ganchos, ReplacingAHookWhileCallingIsSafe) {
    // A and B count the calls that reach each version of the hook, Chamadas those the thread has
    // completed. The lambdas and the thread hold references to them, so the thread must be joined
    // before the test ends.
    std::atomic<int> A{0}, B{0}, Chamadas{0};
    std::atomic<bool> Parar{false};
    nUtil::GanchoEmTransacaoAtiva.Definir([&] { return A.fetch_add(1), true; });
    std::thread Chamador([&] {
        while (!Parar.load()) {
            // Both versions return true, so a false could only come from a hook seen as empty in
            // the middle of a replacement.
            EXPECT_TRUE(nUtil::EmTransacaoAtiva());
            Chamadas.fetch_add(1);
        }
    });
    // Waits for the first completed call; otherwise all replacements could be over before the
    // thread has started.
    while (Chamadas.load() == 0) {
        std::this_thread::yield();
    }
    // Even rounds install the version that counts in B, odd rounds the one for A. The last round
    // is 1999, so A's version stays in force, which the final check relies on.
    for (int I = 0; I < 2000; ++I) {
        if (I % 2 == 0) {
            nUtil::GanchoEmTransacaoAtiva.Definir([&] { return B.fetch_add(1), true; });
        } else {
            nUtil::GanchoEmTransacaoAtiva.Definir([&] { return A.fetch_add(1), true; });
        }
        if (I % 64 == 0) {
            std::this_thread::yield();
        }
    }
    Parar.store(true);
    Chamador.join();
    EXPECT_GT(Chamadas.load(), 0);
    // The value set last is the one in force.
    const int Antes = A.load();
    // The other thread has been joined, so this one call is all that can raise A, by exactly one.
    EXPECT_TRUE(nUtil::EmTransacaoAtiva());
    EXPECT_EQ(A.load(), Antes + 1);
}

TEST_F(Ganchos, RegistrarUltimaMensagemKeepsTheLastNonEmptyText) {
    QStringList Vistos;
    // Notes the auxiliary text before adding to it, so Vistos shows what each call found left by
    // the one before.
    nUtil::GanchoRegistrarUltimaMensagem.Definir([&](QString& Auxiliar, const QString& Texto) {
        Vistos << Auxiliar;
        Auxiliar += Texto + u';';
    });
    nUtil::RegistrarUltimaMensagem("Erro de conexão");
    // An empty text still reaches the hook, which adds a lone ";" to the auxiliary text, but it
    // does not replace the last message.
    nUtil::RegistrarUltimaMensagem(QString());
    EXPECT_EQ(nUtil::UltimaMensagem(), "Erro de conexão");
    nUtil::RegistrarUltimaMensagem("Outro");
    EXPECT_EQ(nUtil::UltimaMensagem(), "Outro");
    // The hook works on the unit's one auxiliary text, kept between calls.
    EXPECT_EQ(Vistos, QStringList({"", "Erro de conexão;", "Erro de conexão;;"}));
    nUtil::LimparUltimaMensagem();
    EXPECT_TRUE(nUtil::UltimaMensagem().isEmpty());
}

// Joins the decoded contents of the temp folder's files whose names hold Log followed by "ThID"
// and end in ".wog". The parts that vary, before Log and after "ThID", are left open. The result
// is empty when no file matches, and a file that cannot be opened is skipped.
QString LerArquivosDeTempo(const QString& Log) {
    QString Texto;
    const QDir Pasta(nUtil::PegarDirTemp());
    for (const QString& Nome :
         Pasta.entryList({QStringLiteral("*") + Log + QStringLiteral("ThID*.wog")}, QDir::Files)) {
        QFile Arquivo(Pasta.filePath(Nome));
        if (Arquivo.open(QIODevice::ReadOnly))
            Texto += rtl::codepage::Decode(Arquivo.readAll());
    }
    return Texto;
}

TEST_F(Ganchos, AtualizarProgRadialLogsWhatItsHookRaises) {
    // The folder has to exist before the log is written and searched.
    QDir().mkpath(nUtil::PegarDirTemp());
    struct TCaso {
        const char* Nome;
        std::function<void()> Levantar;
        QString Esperado;
    };
    // One case for each way of catching: the library's own exceptions, standard ones, and anything
    // else. An int carries no message, so a fixed text is expected for it.
    const std::vector<TCaso> Casos = {
        {"Exception", [] { throw EConvertError("valor inválido"); }, "valor inválido"},
        {"std::exception", [] { throw std::runtime_error("runtime"); }, "runtime"},
        {"outro tipo", [] { throw 42; }, "Exceção desconhecida"},
    };
    for (const TCaso& Caso : Casos) {
        // Captures Caso by reference, which holds because the hook is called within the same round
        // and replaced in the next.
        nUtil::GanchoAtualizarProgRadial.Definir([&](TComponent*) { Caso.Levantar(); });
        EXPECT_NO_THROW(nUtil::AtualizarProgRadial(nullptr)) << Caso.Nome;
        EXPECT_TRUE(LerArquivosDeTempo("ProgRadial_erro").contains(Caso.Esperado)) << Caso.Nome;
    }
}

TEST_F(Ganchos, DepoisConverterRunsOnlyForTheFirstProduct) {
    QDir().mkpath(nUtil::PegarDirTemp());
    int Chamadas = 0;
    // Raises on each call, so the first round also proves that the exception is kept from the
    // caller and written to the log.
    nUtil::GanchoExecutarEventoDepoisConverter.Definir([&](TObject*) {
        ++Chamadas;
        throw EInvalidOperation("conversão");
    });
    struct TCaso {
        const char* Produto;
        int Chamadas;
    };
    for (const TCaso& Caso : {TCaso{"/Produto:Tarnex", 1}, TCaso{"/Produto:NaoExiste", 0}}) {
        Chamadas = 0;
        // Each round drops the product of the round before and then sets its own switch.
        // ParamStr(0) is passed again so that the program name keeps its place in front of the
        // switch.
        nUtil::ReiniciarProduto();
        rtl::SetParams({rtl::ParamStr(0), Caso.Produto});
        EXPECT_NO_THROW(nUtil::ExecutarEventoDepoisConverter(nullptr)) << Caso.Produto;
        EXPECT_EQ(Chamadas, Caso.Chamadas) << Caso.Produto;
    }
    EXPECT_TRUE(LerArquivosDeTempo("Evento DepoisConverter").contains("conversão"));
}

// Four threads add 3 a thousand times each, which makes 12000; an addition lost between threads
// would lower the total.
TEST_F(Ganchos, RowsCounterAddsFromAnyThread) {
    std::vector<std::thread> Trabalhos;
    for (int T = 0; T < 4; ++T)
        Trabalhos.emplace_back([] {
            for (int I = 0; I < 1000; ++I)
                nUtil::SomarLinhasProcessadas(3);
        });
    for (std::thread& T : Trabalhos)
        T.join();
    EXPECT_EQ(nUtil::LinhasProcessadas(), 12000);
    // The same reset that empties the hooks also sets the counter to zero, so through SetUp this
    // test starts from 0.
    nUtil::ReiniciarGanchos();
    EXPECT_EQ(nUtil::LinhasProcessadas(), 0);
}

}  // namespace
