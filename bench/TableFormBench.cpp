// Table windows: a 60-row field list painted through its rows' drawing, and joins made by one
// drop on a 40-table diagram (model update, line points and painting).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <cstdlib>

#include "platform/widgets/Canvas.h"
#include "platform/widgets/Forms.h"
#include "query/npqClass.h"
#include "queryeditor/npqJoinsEditor.h"
#include "queryeditor/npqTableForm.h"

namespace {

void EnsureApplication() {
    static int Argc = 1;
    static char Name[] = "tarnex_bench_TableFormBench";
    static char* Argv[] = {Name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static QApplication App(Argc, Argv);
    }
}

// Tables T0..T(Count-1) of Fields fields (every third a key, every fifth calculated) in a grid of
// 8 columns, shown on a 1000 x 1000 canvas in data-model mode.
struct TDiagram {
    TnpqModel Model;
    TForm Form{nullptr};
    TnpqJoinsEditor* Joins = nullptr;
    TDiagram(int Count, int Fields, int Height) {
        Model.AutoJoin = false;
        for (int T = 0; T < Count; ++T) {
            TnpqTable* Table = Model.Tables(
                Model.CreateTable("BASE", QStringLiteral("T%1").arg(T), QStringLiteral("T%1").arg(T)));
            Table->SetLeft(10 + (T % 8) * 125);
            Table->SetTop(10 + (T / 8) * 195);
            Table->SetHeight(Height);
            for (int F = 0; F < Fields; ++F) {
                TnpqField* Field = Table->Fields(Table->CreateField(
                    QStringLiteral("F%1").arg(F), QStringLiteral("F%1").arg(F), ftInteger, 4));
                Field->SetPosition(static_cast<Word>(F));
                Field->SetIsKey(F % 3 == 0);
                Field->SetIsPersistent(F % 5 != 0);
            }
        }
        Form.SetBounds(0, 0, 1100, 1100);
        Joins = new TnpqJoinsEditor(&Form);
        Joins->SetParent(&Form);
        Joins->SetBounds(0, 0, 1000, 1000);
        Form.Show();
        Joins->SetIsDataModel(true);
        Joins->SetDataModel(&Model);
        Joins->SetSchema(&Model);
        QApplication::processEvents();
    }
    TnpqTableForm* Win(int T) const { return Joins->GetTableForm(QStringLiteral("T%1").arg(T)); }
};

// All 60 rows in view, every other field used, one row selected.
void BM_PaintFieldList(benchmark::State& State) {
    EnsureApplication();
    TDiagram D(1, 60, 61 * 16 + TChildForm::CaptionHeight + 2 * TChildForm::BorderWidth + 4);
    TnpqTableForm* W = D.Win(0);
    for (int R = 1; R <= 60; R += 2) {
        W->FieldStatus[R - 1] = QLatin1Char('1');
    }
    W->lstTable->SetItemIndex(7);
    QWidget* View = W->lstTable->ListWidget()->viewport();
    QImage Image(View->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        View->render(&Image);
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_PaintFieldList)->Unit(benchmark::kMicrosecond);

// T0.F2 dropped on T39.F3 and back the other way, so each drop turns the join around (look-ups,
// the turn, the detail check, CalcJoins) and the lines are painted.
void BM_JoinByDrop(benchmark::State& State) {
    EnsureApplication();
    TDiagram D(40, 8, 165);
    TnpqTableList* A = D.Win(0)->lstTable;
    TnpqTableList* B = D.Win(39)->lstTable;
    const Integer Ih = A->ItemHeight();
    QImage Image(1000, 1000, QImage::Format_RGB32);
    TCanvas Canvas(&Image);
    bool Forward = true;
    for (auto _ : State) {
        TnpqTableList* From = Forward ? A : B;
        TnpqTableList* To = Forward ? B : A;
        From->SetItemIndex(Forward ? 2 : 3);
        static_cast<TnpqTableForm*>(To->Owner())
            ->lstTableDragDrop(To, From, 20, (Forward ? 3 : 2) * Ih + Ih / 2);
        D.Joins->PaintJoins(&Canvas);
        Forward = !Forward;
    }
    Canvas.ReleaseHandle();
    if (D.Model.JoinCount() != 1 || D.Model.Joins(0)->FieldCount() != 1) {
        State.SkipWithError("the drops made more than one join pair");
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_JoinByDrop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
