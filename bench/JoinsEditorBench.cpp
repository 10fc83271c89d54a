// Joins canvas: the line points of 40 table windows and 120 join pairs recomputed and painted on
// the 1000 x 1000 workspace, and the hit test of one click on that diagram without painting.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <memory>

#include "platform/widgets/Canvas.h"
#include "platform/widgets/Forms.h"
#include "query/npqClass.h"
#include "queryeditor/npqJoinsEditor.h"

namespace {

// Measures the joins canvas in parts: computing the line points, painting, filling the background
// and hit testing. Each benchmark first makes sure that a QApplication exists, then builds its own
// TDiagram, whose constructor fills the model and shows the editor on a form. CalcJoins works out
// the JoinPoints of the field pairs, so the benchmarks that time line drawing or hit testing alone
// call it once before their loop. The QPainter benchmark draws from those same points for
// comparison.
void EnsureApplication() {
    static int Argc = 1;
    static char Name[] = "tarnex_bench_JoinsEditorBench";
    static char* Argv[] = {Name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        // The final 0 keeps a platform already set in the environment; offscreen is only the
        // default, with which no display is needed.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QApplication keeps references to the argument count and list, so those are static and
        // last as long as it does.
        static QApplication App(Argc, Argv);
    }
}

// 40 tables T0..T39 of 8 fields in a grid of 8 x 5; 60 joins of 2 pairs between neighbours.
struct TDiagram {
    TnpqModel Model;
    TForm Form{nullptr};
    TnpqJoinsEditor* Joins = nullptr;
    TDiagram() {
        for (int T = 0; T < 40; ++T) {
            TnpqTable* Table = Model.Tables(Model.CreateTable("BASE", QStringLiteral("T%1").arg(T),
                                                             QStringLiteral("T%1").arg(T)));
            // T39, the last table, falls in column 7 and row 4, at left 885 and top 790.
            Table->SetLeft(10 + (T % 8) * 125);
            Table->SetTop(10 + (T / 8) * 195);
            for (int F = 0; F < 8; ++F) {
                Table->Fields(Table->CreateField(QStringLiteral("F%1").arg(F), QStringLiteral("F%1").arg(F), ftInteger,
                                                 4))
                    ->SetPosition(static_cast<Word>(F));
            }
        }
        for (int J = 0; J < 60; ++J) {
            const int L = J % 40;
            // The first 40 joins link each table to the next, with T39 wrapping round to T0. The
            // last 20 add 7 more and reach the table right below: J = 45 gives L = 5 and R = 13.
            const int R = (L + 1 + J / 40 * 7) % 40;
            TnpqJoin* Join = Model.Joins(Model.AddJoin(QStringLiteral("T%1").arg(L), npqJoinInner,
                                                       QStringLiteral("T%1").arg(R), 0, QString()));
            Join->AddField(QStringLiteral("F%1").arg(J % 8), npqJoinEqual, QStringLiteral("F%1").arg((J + 3) % 8));
            Join->AddField(QStringLiteral("F%1").arg((J + 1) % 8), npqJoinEqual, QStringLiteral("F%1").arg(J % 8));
        }
        Form.SetBounds(0, 0, 1100, 1100);
        Joins = new TnpqJoinsEditor(&Form);
        Joins->SetParent(&Form);
        Joins->SetBounds(0, 0, 1000, 1000);
        Form.Show();
        Joins->SetIsDataModel(true);
        Joins->SetDataModel(&Model);
        Joins->SetSchema(&Model);
        // Handles the events queued by Show now, so that they do not wait until a measured loop
        // has begun.
        QApplication::processEvents();
    }
};

void BM_CalcJoinsAndPaint(benchmark::State& State) {
    EnsureApplication();
    TDiagram D;
    QImage Image(1000, 1000, QImage::Format_RGB32);
    TCanvas Canvas(&Image);
    for (auto _ : State) {
        D.Joins->CalcJoins();
        D.Joins->PaintJoins(&Canvas);
    }
    Canvas.ReleaseHandle();
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_CalcJoinsAndPaint)->Unit(benchmark::kMicrosecond);

// The two halves alone.
void BM_CalcJoinsOnly(benchmark::State& State) {
    EnsureApplication();
    TDiagram D;
    for (auto _ : State) {
        D.Joins->CalcJoins();
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_CalcJoinsOnly)->Unit(benchmark::kMicrosecond);

// The diagram painted on a 1000 x 1000 image per iteration.
void PaintLoop(benchmark::State& State, TDiagram& D) {
    QImage Image(1000, 1000, QImage::Format_RGB32);
    TCanvas Canvas(&Image);
    for (auto _ : State) {
        D.Joins->PaintJoins(&Canvas);
    }
    Canvas.ReleaseHandle();
    State.SetItemsProcessed(State.iterations());
}

void BM_PaintOnly(benchmark::State& State) {
    EnsureApplication();
    TDiagram D;
    D.Joins->CalcJoins();
    PaintLoop(State, D);
}
BENCHMARK(BM_PaintOnly)->Unit(benchmark::kMicrosecond);

// The workspace fill alone (every join removed).
void BM_FillOnly(benchmark::State& State) {
    EnsureApplication();
    TDiagram D;
    // The joins are only flagged and stay in the model, so JoinCount does not shrink during the
    // loop and no index is skipped.
    for (Integer J = 0; J < D.Model.JoinCount(); ++J) {
        D.Model.Joins(J)->IsDeleted = true;
    }
    PaintLoop(State, D);
}
BENCHMARK(BM_FillOnly)->Unit(benchmark::kMicrosecond);

// The same lines straight through QPainter, one pen per segment colour: the floor of the paint.
void BM_QtLinesFloor(benchmark::State& State) {
    EnsureApplication();
    TDiagram D;
    D.Joins->CalcJoins();
    QImage Image(1000, 1000, QImage::Format_RGB32);
    QPainter Painter(&Image);
    // Width 0 is Qt's cosmetic pen, one pixel wide whatever the transformation.
    const QPen Black(Qt::black, 0);
    const QPen Purple(QColor(128, 0, 128), 0);
    for (auto _ : State) {
        Painter.fillRect(0, 0, 1000, 1000, QColor(192, 192, 192));
        for (Integer J = 0; J < D.Model.JoinCount(); ++J) {
            TnpqJoin* Join = D.Model.Joins(J);
            for (Integer F = 0; F < Join->FieldCount(); ++F) {
                // Four points make five lines: P[0] to P[1] and P[1] to P[2] in black, then P[2]
                // to P[3] in purple with two more strokes that start 5 pixels off P[2] and meet it
                // at P[3]. The 120 pairs give 600 lines a picture.
                const auto& P = Join->Fields(F)->JoinPoints;
                Painter.setPen(Black);
                Painter.drawLine(P[0].X, P[0].Y, P[1].X, P[1].Y);
                Painter.drawLine(P[1].X, P[1].Y, P[2].X, P[2].Y);
                Painter.setPen(Purple);
                Painter.drawLine(P[2].X, P[2].Y, P[3].X, P[3].Y);
                Painter.drawLine(P[2].X + 5, P[2].Y + 5, P[3].X, P[3].Y);
                Painter.drawLine(P[2].X + 5, P[2].Y - 5, P[3].X, P[3].Y);
            }
        }
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_QtLinesFloor)->Unit(benchmark::kMicrosecond);

// A click on the last pair's slant (every earlier pair is tried first) and one on empty canvas.
void BM_HitTest(benchmark::State& State) {
    EnsureApplication();
    TDiagram D;
    D.Joins->CalcJoins();
    const auto& P = D.Model.Joins(59)->Fields(1)->JoinPoints;
    // The midpoint of P[1] and P[2] lies on the slanted segment, up to integer rounding: ends at
    // (100, 50) and (140, 90) would give (120, 70).
    const Integer X = (P[1].X + P[2].X) / 2;
    const Integer Y = (P[1].Y + P[2].Y) / 2;
    for (auto _ : State) {
        benchmark::DoNotOptimize(D.Joins->HitTest(X, Y));
        // 999 is the last coordinate inside the 1000 x 1000 workspace, so this click is in its
        // bottom right corner.
        benchmark::DoNotOptimize(D.Joins->HitTest(999, 999));
    }
    State.SetItemsProcessed(2 * State.iterations());
}
BENCHMARK(BM_HitTest);

}  // namespace

// The generated main creates no QApplication, which is why each benchmark calls EnsureApplication
// before it touches a form or a canvas.
BENCHMARK_MAIN();
