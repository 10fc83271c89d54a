// The export dialog's destination table of a separated document-portal publication: a report of
// 1,000 pages split into 200 company values (runs of five pages), the captions and attributes
// collapsed, one row per value with its codes, built when the portal page is shown. The report
// is a stand-in preview whose page walk is in memory. Milliseconds a table, the dialog made and
// released with it (goal: under 300; measured about 5.5 ms, RelWithDebInfo, one core).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "frames/nFramesInicializacao.h"
#include "platform/classes/Object.h"
#include "platform/db/DataSet.h"
#include "query/npqClass/npqParams.h"
#include "queryeditor/npqEnvioPortal.h"
#include "queryeditor/npqFile2.h"
#include "tests/queryeditor/KeyDictionary.h"
#include "tests/queryeditor/StandInPreview.h"
#include "tests/support/ProgramaTeste.h"

namespace {

void BM_DestinationTable1000Pages200Values(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    nData::Inicializar();
    nFrames::Inicializar();
    const QTemporaryDir Programa;
    testutil::DefinirModuloPrograma(Programa.path(), 1);
    testutil::RegistrarChavesDicionario();
    npqEnvioPortal::EnviarDocumento.Definir([](const npqEnvioPortal::TDocumento&) {});
    npqEnvioPortal::PegarTiposDocumento.Definir(
        [](QStringList& L, bool, bool) { L << QStringLiteral("Nota=1"); });
    testutil::TStandInPreview Rec;
    for (int Page = 0; Page < 1000; ++Page) {
        Rec.Captions << QStringLiteral("Empresa = %1").arg(Page / 5 + 1);
        Rec.PageAttributes << QStringLiteral("{\"Empresa\":\"%1\"}").arg(Page / 5 + 1);
    }
    TnpqPowerParam Params;
    TnpqParamDef Def;
    Def.Alias = QStringLiteral("pEmpresa");
    Def.Caption = QStringLiteral("Empresa");
    Def.Dicionario = QStringLiteral("CodigoEmpresa");
    Params.AddParam(Def);
    Integer Rows = 0;
    for (auto _ : State) {
        std::unique_ptr<TfrmnpqExport> Dialog(rtl::CreateForm<TfrmnpqExport>(nullptr));
        Dialog->PowerParam = &Params;
        Dialog->Preview = &Rec;
        Dialog->TipoEnvio = nrwtePapira;
        Dialog->ConfigurarDestino();
        Rows = Dialog->DMDestino(nrwtePapira)->nClientDataSet->RecordCount();
        benchmark::DoNotOptimize(Rows);
    }
    State.counters["rows"] = Rows;
    npqEnvioPortal::EnviarDocumento.Limpar();
    npqEnvioPortal::PegarTiposDocumento.Limpar();
    nUtil::DefinirArquivoPrograma(QString());
}
BENCHMARK(BM_DestinationTable1000Pages200Values)->Unit(benchmark::kMillisecond);

}  // namespace
