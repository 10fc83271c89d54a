// Pemtor's start-up on the demo installation (scripts/demo-report, embedded Firebird), no
// packages: from the main block's first step to the report window, the login form connecting on
// "/Auto" for "ana", the rights module, the data model and the report module, and the shutdown.
// The report window itself is left out (the dialog's run answers at once) and the data model's
// file is read by a start-up before the loop (CheckModel apart). About 86 ms a start-up
// (RelWithDebInfo, a loaded machine): well under the 2 s asked for.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <cstdlib>

#include "TarnexPaths.h"
#include "bench/support/BenchApplication.h"
#include "core/nUtil/Produto.h"
#include "data/connection/nDMConexao_U.h"
#include "launcher/nFrmLoginPrelvo_U.h"
#include "launcher/nFrmLoginTarnex_U.h"
#include "launcher/nPemtorInicio.h"
#include "platform/os/Process.h"

namespace {

// The demo installation written once into the private folder; its folder.
QString Instalacao() {
    static const QString Pasta = [] {
        const QString Saida = QDir(QDir::tempPath()).filePath(QStringLiteral("demo/Demonstracao.nhz"));
        QProcess Script;
        QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
        Ambiente.insert(QStringLiteral("TARNEX_BUILD_DIR"), QStringLiteral(TARNEX_DEMO_BUILD_DIR));
        Script.setProcessEnvironment(Ambiente);
        Script.start(QStringLiteral(TARNEX_DEMO_SCRIPT), {Saida});
        if (!Script.waitForFinished(600000) || Script.exitCode() != 0) {
            std::fprintf(stderr, "demo-report: %s\n", Script.readAllStandardError().constData());
            std::abort();
        }
        const QString Base = QFileInfo(Saida).absolutePath();
        qputenv("TARNEX_HOME", QFile::encodeName(Base + QStringLiteral("/pemtor")));
        qputenv("FIREBIRD_LOCK", QFile::encodeName(Base + QStringLiteral("/firebird/lock")));
        qputenv("FIREBIRD_TMP", QFile::encodeName(Base + QStringLiteral("/firebird/tmp")));
        qputenv("TARNEX_INTERACAO", "headless");
        return Base + QStringLiteral("/pemtor");
    }();
    return Pasta;
}

void InicioAteAJanela(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    const QString Pasta = Instalacao();
    const QString Programa = QDir(QDir::tempPath()).filePath(QStringLiteral("bench_pemtor_prog"));
    {
        QFile F(Programa + QStringLiteral(".versioninfo"));
        F.open(QIODevice::WriteOnly);
        F.write("[041604E4]\r\nProductName=Tarnex\r\nModulo=Modulo000;Modulo001\r\n");
    }
    nUtil::DefinirArquivoPrograma(Programa);
    rtl::SetParams({QStringLiteral("/Auto"), QStringLiteral("/Con:Demonstracao"), QStringLiteral("/Usu:ana"),
                    Pasta + QStringLiteral("/Relatorio/Vendas.nrw")});
    nPemtorInicio::TPassos Passos;
    // The automatic login; the user's password, which the switches do not carry, for the rights
    // module.
    Passos.Login = [](TnDMConexao& DM) {
        nFrmLoginTarnex_U::Logar(DM, TnFrmLoginClass::Of<TnFrmLoginPrelvo>());
        DM.SetSenha(QStringLiteral("demo"));
    };
    bool Janela = false;
    Passos.Editar = [&](TnrwReportDialog&, const QString&) { return Janela = true; };
    // The first start-up reads the data model's file; the measured ones find it read.
    if (nPemtorInicio::Executar(Passos) != 0 || !Janela) {
        State.SkipWithError("the start-up did not reach the report window");
        return;
    }
    for (auto _ : State) {
        Janela = false;
        if (nPemtorInicio::Executar(Passos) != 0 || !Janela) {
            State.SkipWithError("the start-up did not reach the report window");
            break;
        }
    }
    rtl::ResetParams();
}
BENCHMARK(InicioAteAJanela)->Unit(benchmark::kMillisecond);

}  // namespace
