// RTF reading speed (MB/s of RTF text into a QTextDocument) on a report-like text: formatted
// paragraphs with accented letters, Unicode escapes and tab stops, and tables.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <cstdlib>

#include "platform/richtext/Rtf.h"

namespace {
// Measures the RTF reader and writer separately. SampleRtf makes the text; one benchmark reads it
// into a document on each pass, another reads it once and then times only the writing, and a third
// writes a large table built directly through Qt's cursor interface. EnsureApplication creates the
// Qt application these documents need, once per process, and each benchmark calls it before it
// touches a document.
void EnsureApplication() {
    // Qt keeps references to these arguments for as long as the application lives, so they are
    // static like the application itself.
    static int Argc = 1;
    static char Name[] = "tarnex_bench_RtfBench";
    static char* Argv[] = {Name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        // The 0 keeps a platform already chosen in the environment. The variable is read when the
        // application is constructed, so it must be set before that.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static QGuiApplication App(Argc, Argv);
    }
}

QByteArray SampleRtf(int Paragraphs) {
    QByteArray Out =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\r\n{\\fonttbl{\\f0\\froman Liberation Serif;}{\\f1\\fswiss "
        "Liberation "
        "Sans;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\r\n";
    for (int I = 0; I < Paragraphs; ++I) {
        // Every twentieth block is a one-row table of three cells in place of a paragraph: I = 19,
        // 39 and so on. With 200 blocks that is 10 tables and 190 paragraphs.
        if (I % 20 == 19) {
            Out += "{\\plain{\\*\\tblstart}\\trowd\\trgaph108\\cellx2000\\cellx4000\\cellx8000";
            for (int C = 0; C < 3; ++C) {
                Out += "\\pard\\intbl\\ql\\plain\\f1\\fs20 Coluna " + QByteArray::number(C) +
                       " valor 1.234,56\\cell";
            }
            Out += "\\row}\r\n";
            continue;
        }
        // The escaped letters are bytes of code page 1252, declared in the header. The question
        // mark after each Unicode escape is the fallback for readers that can't show the
        // character, so it must not appear in the document's text.
        Out +=
            "{\\plain\\pard\\qj\\li360\\fi-180\\sa120\\tx2880\\tqr\\tx8640 \\plain\\f0\\fs24 Relat\\'f3rio "
            "de "
            "movimenta\\'e7\\'e3o n\\'ba " +
            QByteArray::number(I) +
            " {\\b Cliente:} Jos\\'e9 da Silva\\tab {\\i S\\'e3o Paulo}\\tab R$ 12.345,67 "
            "\\cf1 vencido\\cf0  texto comum de um par\\'e1grafo longo com v\\'e1rias palavras, "
            "\\u8364? euro e \\u937? \\ul sublinhado\\ulnone\\par}\r\n";
    }
    Out += "}\r\n";
    return Out;
}

void BM_RtfToDocument(benchmark::State& State) {
    EnsureApplication();
    const QByteArray Rtf = SampleRtf(static_cast<int>(State.range(0)));
    QTextDocument Doc;
    for (auto _ : State) {
        rtl::RtfToDocument(Rtf, Doc);
        benchmark::DoNotOptimize(Doc.characterCount());
    }
    // The rate is based on the size of the RTF source, not on the characters that reach the
    // document.
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * Rtf.size());
}
BENCHMARK(BM_RtfToDocument)->Arg(200)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_DocumentToRtf(benchmark::State& State) {
    EnsureApplication();
    QTextDocument Doc;
    // Reading happens once, before the loop, so only the writer is timed.
    rtl::RtfToDocument(SampleRtf(static_cast<int>(State.range(0))), Doc);
    qint64 Bytes = 0;
    for (auto _ : State) {
        const QByteArray Out = rtl::DocumentToRtf(Doc);
        // Here the rate counts the RTF produced, which need not be as long as the sample that was
        // read.
        Bytes += Out.size();
        benchmark::DoNotOptimize(Out.constData());
    }
    State.SetBytesProcessed(Bytes);
}
BENCHMARK(BM_DocumentToRtf)->Arg(5000)->Unit(benchmark::kMillisecond);

// The writer's table code: one table of Rows x 10 plain cells, as the grid's export builds it.
void BM_DocumentToRtfTable(benchmark::State& State) {
    EnsureApplication();
    QTextDocument Doc;
    // Without this, the 50,000 cell insertions below would each be recorded for undo.
    Doc.setUndoRedoEnabled(false);
    const int Rows = static_cast<int>(State.range(0));
    QTextTableFormat Tf;
    Tf.setBorder(1);
    Tf.setCellPadding(2);
    QTextTable* T = QTextCursor(&Doc).insertTable(Rows, 10, Tf);
    for (int R = 0; R < Rows; ++R) {
        for (int C = 0; C < 10; ++C) {
            T->cellAt(R, C).firstCursorPosition().insertText(QStringLiteral("valor %1 S\u00e3o %2").arg(C).arg(R));
        }
    }
    for (auto _ : State) {
        const QByteArray Out = rtl::DocumentToRtf(Doc);
        benchmark::DoNotOptimize(Out.constData());
    }
    // One pass writes 5,000 * 10 = 50,000 cells. The conversion to double comes first, so the
    // product is not computed in integers.
    State.counters["cells/s"] = benchmark::Counter(static_cast<double>(State.iterations()) * Rows * 10,
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DocumentToRtfTable)->Arg(5000)->Unit(benchmark::kMillisecond);
}  // namespace
