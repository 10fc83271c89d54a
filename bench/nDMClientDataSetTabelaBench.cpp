// The table data module without a database: a module made and freed without opening it (its
// components, the expression executor, the class's creation steps), and the user's field options
// of a form section applied to 200 fields (the ini read, every definition set, forced).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>

#include "bench/support/BenchModulo.h"
#include "core/nUtilArquivo/Ini.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "platform/classes/IniFile.h"
#include "platform/db/Fields.h"

namespace {

class TdmBench : public TnDMClientDataSet {
    TARNEX_CLASS(TdmBench, TnDMClientDataSet)
public:
    using TnDMClientDataSet::TnDMClientDataSet;
    QString ChavePrimaria() const override { return QStringLiteral("C0"); }
};
TARNEX_IMPLEMENT_CLASS(TdmBench) {}

void Iniciar() {
    static const bool Feito = [] {
        benchdb::IniciarDadosSemLogs();
        return true;
    }();
    (void)Feito;
}

void BM_CriarELiberarModulo(benchmark::State& State) {
    Iniciar();
    for (auto _ : State) {
        auto* DM = new TdmBench;
        DM->AfterConstruction();
        benchmark::DoNotOptimize(DM->nClientDataSet);
        delete DM;
    }
}
BENCHMARK(BM_CriarELiberarModulo)->Unit(benchmark::kMicrosecond);

void BM_ConfigurarOpcoesUsuario200Campos(benchmark::State& State) {
    Iniciar();
    TdmBench DM;
    DM.SetName(QStringLiteral("dmBench"));
    QString Copiar, Tab;
    for (int I = 0; I < 200; ++I) {
        DM.nClientDataSet->FieldDefs()->Add(QStringLiteral("C%1").arg(I), ftInteger);
        if (I % 3 == 0)
            Copiar += QStringLiteral("C%1;").arg(I);
        if (I % 5 == 0)
            Tab += QStringLiteral("C%1;").arg(I);
    }
    DM.nClientDataSet->CreateDataSet();
    {
        auto Ini = nUtilArquivo::AbrirIniPrograma();
        QFile F(Ini->FileName());
        if (!F.open(QIODevice::WriteOnly)) {
            State.SkipWithError("ini not written");
            return;
        }
        F.write("[frmdmBench]\nCopiarValor=" + Copiar.toLatin1() + "\nTabStop=" + Tab.toLatin1() + "\n");
    }
    for (auto _ : State) {
        DM.ConfigurarOpcoesUsuario(true);
    }
    if (!nClientDataSet_U::DefinicaoDe(DM.nClientDataSet->FieldByName(QStringLiteral("C3")))->CopiarValor())
        State.SkipWithError("the options were not applied");
    State.SetItemsProcessed(State.iterations() * 200);
}
BENCHMARK(BM_ConfigurarOpcoesUsuario200Campos)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
