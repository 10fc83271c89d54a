// The message tree of a process: 10,000 grouped messages under 100 keys (each with its parent's
// count refreshed), and the tree of 10,000 nodes as the process's output text.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Produto.h"
#include "data/nDataInicializacao.h"
#include "platform/widgets/ComCtrls.h"
#include "runners/nDMPowerParam_U.h"
#include "runners/nUtilMsgTree_U.h"

namespace {

// The module's constructor asks for the running program's module.
void DefinirPrograma() {
    static const bool Feito = [] {
        const QString Programa = QDir::temp().filePath(QStringLiteral("bench_msgtree"));
        QFile F(Programa + QStringLiteral(".versioninfo"));
        if (F.open(QIODevice::WriteOnly)) {
            F.write("[041604E4]\r\nModulo=Modulo001\r\n");
        }
        nUtil::DefinirArquivoPrograma(Programa);
        // past 3000 nodes the tree writes its overflow file there
        QDir().mkpath(nUtil::PegarDirTemp());
        return true;
    }();
    (void)Feito;
}

void GroupedMessages10000(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    nData::Inicializar();
    DefinirPrograma();
    for (auto _ : State) {
        State.PauseTiming();
        auto Form = std::make_unique<TnFrmVisPower>();
        TnDMPowerParam DM;
        DM.FForm = Form.get();
        DM.SetMsgTreeExibir(true);
        DM.CriarMsgTreeLista(Form.get(), Form.get());
        State.ResumeTiming();
        for (int I = 0; I < 10000; ++I) {
            DM.MsgTree(QString::number(I % 100), ntMsgInformacao, QStringLiteral("Registro %1").arg(I),
                       ntMsgErro, QStringLiteral("Grupo %1 ({qtde})").arg(I % 100));
        }
        State.PauseTiming();
        DM.FForm = nullptr;
        Form.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(GroupedMessages10000)->Unit(benchmark::kMillisecond);

void LogSaida10000(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TTreeView Tree;
    for (int P = 0; P < 100; ++P) {
        TTreeNode* Pai = Tree.Items()->AddChild(nullptr, QStringLiteral("Grupo %1").arg(P));
        Pai->SetImageIndex(9);
        for (int F = 0; F < 99; ++F) {
            Tree.Items()->AddChild(Pai, QStringLiteral("Registro %1 sem endereço").arg(F))->SetImageIndex(89);
        }
    }
    for (auto _ : State) {
        benchmark::DoNotOptimize(nUtilMsgTree_U::PegarTreeViewToXML()->GetTextoFormatado(&Tree));
    }
}
BENCHMARK(LogSaida10000)->Unit(benchmark::kMillisecond);

}  // namespace
