// The robot documents of a document-portal publication of 500 files: each file a record with the
// report's attributes, its federal number and the destinations' codes, matched against the robot
// configuration of an embedded Firebird file of the run's folder. The dialog caches the
// configuration rows by attribute text: its first call runs one query ("queries/first"), the
// measured calls none ("queries/call", counted by the connection's trace). Milliseconds a call
// (goal: under 200; measured about 0.75 ms, RelWithDebInfo, one core).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "bench/support/BenchDatabases.h"
#include "bench/support/BenchModulo.h"
#include "data/nDataInicializacao.h"
#include "frames/nFramesInicializacao.h"
#include "platform/classes/Object.h"
#include "query/npqClass/npqParams.h"
#include "queryeditor/npqEnvioPortal.h"
#include "queryeditor/npqFile2.h"
#include "tests/queryeditor/PortalRobo.h"
#include "tests/queryeditor/StandInPreview.h"
#include "tests/support/ProgramaTeste.h"

namespace {

constexpr int Arquivos = 500;

void BM_BuscarGuiasEnvioRobo500Files(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    nData::Inicializar();
    nFrames::Inicializar();
    const QTemporaryDir Programa;
    testutil::DefinirModuloPrograma(Programa.path(), 1, QStringLiteral("Tarnex"));
    const QString Arquivo = benchdb::FirebirdPath("robo.fdb");
    QFile::remove(Arquivo);
    {
        auto Criar = dbdriver::Connect(benchdb::FirebirdParams(Arquivo, true));
        for (QString Comando : testutil::TabelasRobo) {
            Criar->ExecuteDirect(Comando.remove(QStringLiteral("{s}")), nullptr);
        }
    }
    int Consultas = 0;
    const std::unique_ptr<TnDMConexao> Conexao =
        benchdb::NovoModuloPrograma(benchdb::FirebirdParams(Arquivo), Consultas);
    const testutil::TPortalRobo Portal;
    testutil::TStandInPreview Rec;
    Rec.Atributos = testutil::AtributoDarf;
    QStringList Entradas;
    QStringList Destinos;
    for (int N = 1; N <= Arquivos; ++N) {
        Entradas << Programa.path() + QStringLiteral("/Guia%1.pdf").arg(N);
        Destinos << QStringLiteral("%1;1").arg(N);
    }
    const QString Lista = Entradas.join(npqEnvioPortal::Separador);
    const QString Destino = Destinos.join(npqEnvioPortal::Separador);
    TnpqPowerParam Params;
    std::unique_ptr<TfrmnpqExport> Dialog(rtl::CreateForm<TfrmnpqExport>(nullptr));
    Dialog->PowerParam = &Params;
    Dialog->Preview = &Rec;
    Dialog->TipoEnvio = nrwtePapira;
    Dialog->BuscarGuiasEnvioRobo(Destino, Lista);  // fills the configuration cache
    const int Primeira = Consultas;
    qsizetype Documentos = 0;
    qsizetype ComConfiguracao = 0;
    for (auto _ : State) {
        Dialog->BuscarGuiasEnvioRobo(Destino, Lista);
        Documentos = Dialog->ZuviDocumento().size();
        benchmark::DoNotOptimize(Documentos);
    }
    for (const TnZuviRelatorios& R : Dialog->ZuviDocumento()) {
        ComConfiguracao += R.TemConfiguracao ? 1 : 0;
    }
    State.counters["queries/first"] = Primeira;
    State.counters["queries/call"] = State.iterations() > 0 ? static_cast<double>(Consultas - Primeira) /
                                                                  static_cast<double>(State.iterations())
                                                            : 0;
    State.counters["documents"] = static_cast<double>(Documentos);
    State.counters["configured"] = static_cast<double>(ComConfiguracao);
    Dialog.reset();
    nUtil::ReiniciarProduto();
    nUtil::DefinirArquivoPrograma(QString());
    nDMConexao_U::nDMConexao = nullptr;
}
BENCHMARK(BM_BuscarGuiasEnvioRobo500Files)->Unit(benchmark::kMillisecond);

}  // namespace
