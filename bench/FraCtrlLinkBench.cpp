// The exit lookup of a data-bound link frame for a code its lookup dataset already holds (no
// statement): the frame's edit left with a code of company and code keys among 1,000 rows.
#include <benchmark/benchmark.h>

#include <QString>

#include "bench/support/BenchApplication.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "frames/nFraCtrlLink_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/widgets/Forms.h"
#include "ui/nDBEdit_U.h"

namespace {

constexpr int NClientes = 1000;

void BM_SaidaCodigoCarregado(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    nData::Inicializar();
    nDataModules::Inicializar();
    nForms::Inicializar();
    nFrames::Inicializar();
    TComponent Dono;
    auto* Clientes = new TnClientDataSet(&Dono);
    Clientes->FieldDefs()->Add(QStringLiteral("CODEMP"), ftInteger);
    Clientes->FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    Clientes->FieldDefs()->Add(QStringLiteral("NOME"), ftString, 30);
    Clientes->CreateDataSet();
    for (int I = 1; I <= NClientes; ++I) {
        Clientes->AppendRecord({1, I, QStringLiteral("Cliente %1").arg(I)});
    }
    auto* Pedido = new TnClientDataSet(&Dono);
    Pedido->FieldDefs()->Add(QStringLiteral("CODEMP"), ftInteger);
    Pedido->FieldDefs()->Add(QStringLiteral("CODCLI"), ftInteger);
    Pedido->CreateDataSet();
    Pedido->Append();
    Pedido->FieldByName(QStringLiteral("CODEMP"))->SetAsInteger(1);
    Pedido->FieldByName(QStringLiteral("CODCLI"))->SetAsInteger(737);
    auto* Fonte = new TDataSource(&Dono);
    Fonte->SetDataSet(Pedido);
    TnFieldDefinicao* D = nClientDataSet_U::DefinicaoDe(Pedido->FieldByName(QStringLiteral("CODCLI")));
    D->SetLinkKeyFields(QStringLiteral("CODEMP;CODCLI"));
    D->SetLinkLookupKeyFields(QStringLiteral("CODEMP;CODIGO"));
    TForm Form(nullptr);
    auto* Fra = new TnFraCtrlLink(&Form);
    Fra->SetParent(&Form);
    Fra->SetDataSource(Fonte);
    Fra->SetarField(QStringLiteral("CODCLI"));
    Fra->SetClientDataSet(Clientes);
    for (auto _ : State) {
        Fra->nDBEditExit(Fra->nDBEdit);
    }
    if (Clientes->FieldByName(QStringLiteral("CODIGO"))->AsInteger() != 737) {
        State.SkipWithError("the code was not found");
    }
}
BENCHMARK(BM_SaidaCodigoCarregado)->Unit(benchmark::kMicrosecond);

}  // namespace
