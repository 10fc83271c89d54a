// Opening a report form as a menu action does, on the demo sales definition with 30 parameters
// more: the report routine made and its definition read, the form made and configured (its
// parameter frames built), then both freed.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include "bench/support/BenchApplication.h"
#include "core/nTipos.h"
#include "core/nUtil/Produto.h"
#include "data/nDataInicializacao.h"
#include "platform/db/DB.h"
#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqTables.h"
#include "queryeditor/npq_DBX.h"
#include "report/nrwClass.h"
#include "runners/nDMReport_U.h"
#include "runners/nFrmReport_U.h"
#include "runners/nRunnersInicializacao.h"
#include "ui/nActionList_U.h"

namespace {

void AbrirFormRelatorio30Parametros(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    nRunners::Inicializar();
    nData::Inicializar();
    // A program serving a module, as the suite's programs are (the form asks which one).
    const QString Programa = QDir(QDir::tempPath()).filePath("bench_frmreport_prog");
    {
        QFile F(Programa + ".versioninfo");
        F.open(QIODevice::WriteOnly);
        F.write("[041604E4]\r\nModulo=Modulo002\r\n");
    }
    nUtil::DefinirArquivoPrograma(Programa);
    TnpqDBXDataModel Modelo;
    TnpqTable* T =
        Modelo.Tables(Modelo.CreateTable(QStringLiteral("BASE"), QStringLiteral("VENDAS"), QStringLiteral("VENDAS")));
    T->CreateField(QStringLiteral("ID"), QStringLiteral("ID"), ftInteger, 0);
    T->CreateField(QStringLiteral("CLIENTE"), QStringLiteral("CLIENTE"), ftString, 40);
    T->CreateField(QStringLiteral("DATA"), QStringLiteral("DATA"), ftDate, 0);
    T->CreateField(QStringLiteral("VALOR"), QStringLiteral("VALOR"), ftFloat, 0);
    const QString Definicao = QStringLiteral(TARNEX_DEMO_DIR "/Vendas.nrw");
    TnActionPower Acao;
    Acao.SetName(QStringLiteral("actVendas"));
    Acao.SetCaption(QStringLiteral("Vendas"));
    Acao.SetCategory(QStringLiteral("100 Relatórios\\010 Comercial"));
    for (auto _ : State) {
        auto* DM = new TnDMReport();
        TnrwReport* R = DM->nrwReport;
        R->SetDataModel(&Modelo);
        R->LoadFromFile(Definicao);
        for (int I = 0; I < 30; ++I) {
            TnpqParamDef Def;
            Def.Alias = QStringLiteral("p%1").arg(I);
            Def.Caption = QStringLiteral("Parâmetro %1").arg(I);
            Def.ParType = npqptUser;
            R->Params()->AddParam(Def);
        }
        auto* Form = new TnFrmReport(nullptr, &Acao);
        Form->SetDMPower(DM);
        Form->Configurar();
        benchmark::DoNotOptimize(Form->nScrollBoxParam());
        delete Form;  // takes the routine along
    }
    QFile::remove(Programa + ".versioninfo");
}
BENCHMARK(AbrirFormRelatorio30Parametros)->Unit(benchmark::kMillisecond);

}  // namespace
