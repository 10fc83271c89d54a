// The code editor frame: opening a large unit into a tab, and tidying a large compiler output into
// the message list.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "designer/nFraCompilador_U.h"
#include "platform/classes/StringList.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"

namespace {

// Times two jobs of TnFraCompilador: opening a source file of 20,000 procedures, and turning
// 100,003 lines of compiler output into list items. Both benchmarks build a TCenario, which hosts
// the frame in a form, points it at the temp directory and installs NaoAbrir as a file-opening
// handler that does nothing. Input is prepared before the timed loop.
void NaoAbrir(const QString&) {}

struct TCenario {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    // Form is declared first because this initialiser needs it; the form is passed as owner, so
    // Fra stays a plain pointer.
    TnFraCompilador* Fra = new TnFraCompilador(Form.get());
    TCenario() {
        tarnexbench::EnsureApplication();
        Fra->SetParent(Form.get());
        Fra->SetDirBaseFontes(QDir::tempPath());
        nUtilArquivo::AbrirArquivoProc.Definir(&NaoAbrir);
    }
};

void AbrirUnidadeGrande(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    const QString Caminho = QDir::tempPath() + QStringLiteral("/grande.pas");
    {
        // The inner scope closes the file, flushing it to disk before the frame reads it.
        QFile F(Caminho);
        F.open(QIODevice::WriteOnly);
        F.write("unit grande;\r\ninterface\r\nimplementation\r\n");
        for (int I = 0; I < 20000; ++I)
            F.write(QByteArray("procedure P") + QByteArray::number(I) + "; begin Writeln('linha'); end;\r\n");
        F.write("end.\r\n");
    }
    TCenario C;
    for (auto _ : State) {
        C.Fra->AbrirArquivo(QStringLiteral("grande.pas"));
        // Closing the tab is untimed, and makes the next round open the unit afresh.
        State.PauseTiming();
        C.Fra->FecharTodos();
        State.ResumeTiming();
    }
}
BENCHMARK(AbrirUnidadeGrande)->Unit(benchmark::kMillisecond);

void SaidaGrandeNaLista(benchmark::State& State) {
    TCenario C;
    QStringList Saida{QStringLiteral("Free Pascal Compiler version 3.2.2+dfsg-20 [2023/03/30] for x86_64"),
                      QStringLiteral("Copyright (c) 1993-2021 by Florian Klaempfl and others")};
    for (int I = 0; I < 100000; ++I) {
        Saida << (I % 3 == 0 ? QStringLiteral("Compiling u%1.pas").arg(I)
                             : QStringLiteral("u.pas(%1,3) Warning: Local variable \"x\" not used").arg(I));
    }
    Saida << QStringLiteral("100000 lines compiled, 0.1 sec");
    for (auto _ : State) {
        C.Fra->MostrarSaida(Saida);
    }
    // Of the 100,000 generated lines, 33,334 are "Compiling" and 66,666 are warnings, so 60,000 is
    // reached even if the former are left out.
    if (C.Fra->nListBox->Items()->Count() < 60000)
        State.SkipWithError("list not filled");
}
BENCHMARK(SaidaGrandeNaLista)->Unit(benchmark::kMillisecond);

}  // namespace
