// The framework's data grid on the offscreen platform: a full paint of 50 visible rows by 20
// columns, a wheel step over a client dataset of 100,000 rows, and a layout change that rebuilds
// 100 columns.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QWheelEvent>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "data/datasets/nClientDataSet_U.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/Forms.h"
#include "ui/nDBGrid_U.h"

namespace {

// A client dataset of Colunas integer columns and Linhas rows in a grid of a shown form, 18-pixel
// rows, 40-pixel columns.
struct TCenario {
    TCenario(int Colunas, int Linhas, int Largura, int Altura) {
        tarnexbench::EnsureApplication();
        for (int C = 0; C < Colunas; ++C) {
            auto* F = new TnIntegerField(&CDS);
            F->SetFieldName(QStringLiteral("C%1").arg(C));
            F->SetDisplayWidth(4);
            F->SetDataSet(&CDS);
        }
        CDS.CreateDataSet();
        CDS.DisableControls();
        QVariantList Linha;
        for (int C = 0; C < Colunas; ++C) {
            Linha << C;
        }
        for (int R = 0; R < Linhas; ++R) {
            Linha[0] = R;
            CDS.AppendRecord(Linha);
        }
        CDS.First();
        CDS.EnableControls();
        Fonte.SetDataSet(&CDS);
        Form = std::make_unique<TForm>();
        Form->SetBounds(0, 0, Largura, Altura);
        Grade = new TnDBGrid(Form.get());
        Grade->SetParent(Form.get());
        Grade->SetBounds(0, 0, Largura, Altura);
        Grade->SetDataSource(&Fonte);
        Form->Show();
        QApplication::processEvents();
    }
    ~TCenario() {
        Form.reset();
    }
    TnClientDataSet CDS;
    TDataSource Fonte;
    std::unique_ptr<TForm> Form;
    TnDBGrid* Grade = nullptr;
};

void PintarGrade(benchmark::State& State) {
    // 50 rows of 18 pixels under the titles, 20 columns.
    TCenario C(20, 200, 20 * 60, 50 * 18 + 60);
    QTableView* Vista = C.Grade->TableView();
    for (auto _ : State) {
        Vista->viewport()->repaint();
        Vista->horizontalHeader()->viewport()->repaint();
        Vista->verticalHeader()->viewport()->repaint();
    }
    State.counters["pinturas_s"] = benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(PintarGrade)->Unit(benchmark::kMillisecond);

void PassoDaRoda(benchmark::State& State) {
    TCenario C(5, 100000, 400, 300);
    QWidget* Viewport = C.Grade->TableView()->viewport();
    bool Descer = true;
    for (auto _ : State) {
        if (C.CDS.RecNo() > 99980) {
            Descer = false;
        } else if (C.CDS.RecNo() < 20) {
            Descer = true;
        }
        QWheelEvent E(QPointF(20, 40), QPointF(20, 40), QPoint(), QPoint(0, Descer ? -120 : 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Viewport, &E);
    }
}
BENCHMARK(PassoDaRoda)->Unit(benchmark::kMicrosecond);

void MudancaDeLayout(benchmark::State& State) {
    TCenario C(100, 100, 800, 400);
    for (auto _ : State) {
        C.Grade->LayoutChanged();
    }
    if (C.Grade->Columns()->Count() != 100) {
        State.SkipWithError("wrong number of columns");
    }
}
BENCHMARK(MudancaDeLayout)->Unit(benchmark::kMillisecond);

}  // namespace
