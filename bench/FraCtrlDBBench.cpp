// Moving one record on a form of 50 data-bound edit frames (texts, decimals and dates over a
// client dataset of typed fields): every frame shows the new record; the counters give the
// edits' change notices per move.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "frames/nFraCtrlDB_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateTime.h"
#include "platform/widgets/Forms.h"
#include "ui/nDBEdit_U.h"
#include "ui/nScrollBox_U.h"

namespace {

constexpr int NQuadros = 50;
constexpr int NRegistros = 200;

void BM_MoverRegistro(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    nData::Inicializar();
    nFrames::Inicializar();
    TComponent Dono;
    auto* Dados = new TnClientDataSetMem(&Dono);
    for (int I = 0; I < NQuadros; ++I) {
        const TFieldType Tipo = I % 3 == 0 ? ftString : (I % 3 == 1 ? ftFloat : ftDate);
        Dados->FieldDefs()->Add(QStringLiteral("C%1").arg(I), Tipo, Tipo == ftString ? 30 : 0);
    }
    Dados->CreateDataSet();
    for (int R = 0; R < NRegistros; ++R) {
        Dados->Append();
        for (int I = 0; I < NQuadros; ++I) {
            TField* F = Dados->Fields()->Fields(I);
            if (I % 3 == 0) {
                F->SetAsString(QStringLiteral("Registro %1 campo %2").arg(R).arg(I));
            } else if (I % 3 == 1) {
                F->SetAsFloat(R * 10.25 + I);
            } else {
                F->SetAsDateTime(TDateTime(45000.0 + R + I));
            }
        }
        Dados->Post();
    }
    Dados->First();
    auto* Fonte = new TDataSource(&Dono);
    Fonte->SetDataSet(Dados);
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 900, 700);
    auto* Caixa = new TnScrollBox(&Form);
    Caixa->SetParent(&Form);
    Caixa->SetBounds(0, 0, 890, 690);
    Integer Avisos = 0;
    for (int I = 0; I < NQuadros; ++I) {
        auto* Fra = new TnFraCtrlDBEdit(&Form);
        Fra->SetParent(Caixa);
        Fra->SetAlign(alTop);
        Fra->SetDataSource(Fonte);
        Fra->SetarField(QStringLiteral("C%1").arg(I));
        Fra->Alinhar(100);
        Fra->nDBEdit->OnChange = [&Avisos](TObject*) { ++Avisos; };
    }
    Form.SetVisible(true);
    int Passo = 1;
    for (auto _ : State) {
        if ((Passo > 0 && Dados->Eof()) || (Passo < 0 && Dados->Bof())) {
            Passo = -Passo;
        }
        Dados->MoveBy(Passo);
    }
    State.counters["avisos_por_movimento"] =
        benchmark::Counter(static_cast<double>(Avisos) / static_cast<double>(State.iterations()));
    State.SetItemsProcessed(State.iterations());
    Form.SetVisible(false);
}
BENCHMARK(BM_MoverRegistro)->Unit(benchmark::kMicrosecond);

}  // namespace
