// The paged word processor of the word-processor frame on a 50-page document with tables: the
// text shown and paginated, and one character typed at page 50 with its layout again; typing is
// measured also in a text with pictures and lists, which the engine's fast re-break leaves to
// Qt's layout.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/WPRichText.h"

namespace {

// Pages of 25 paragraphs and a 4 x 3 table with borders each; with Extras a picture and a
// bullet list on each page too.
QString Documento(int Paginas, bool Extras) {
    QString T = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs22 ");
    const QString Figura = QStringLiteral("{\\pict\\pngblip\\picw1\\pich1\\picwgoal600\\pichgoal600 "
                                          "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                                          "1f15c4890000000d4944415478da63f8cfc0f01f0005000201a2e5d0"
                                          "dd0000000049454e44ae426082}");
    for (int P = 0; P < Paginas; ++P) {
        for (int L = 0; L < 25; ++L) {
            T += QStringLiteral("\\pard P\\'e1gina %1, par\\'e1grafo %2 com {\\b negrito} e texto comum "
                                "para ocupar a linha inteira.\\par\r\n")
                     .arg(P + 1)
                     .arg(L + 1);
        }
        for (int R = 0; R < 3; ++R) {
            T += QStringLiteral("\\trowd\\trgaph60");
            for (int C = 1; C <= 4; ++C) {
                T += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%1")
                         .arg(C * 2000);
            }
            for (int C = 0; C < 4; ++C) {
                T += QStringLiteral("\\pard\\intbl c%1%2\\cell ").arg(R).arg(C);
            }
            T += QStringLiteral("\\row\r\n");
        }
        if (Extras) {
            T += QStringLiteral("\\pard ") + Figura + QStringLiteral("\\par\r\n");
            for (int I = 0; I < 3; ++I) {
                T += QStringLiteral("\\pard{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}} item %1\\par\r\n").arg(I);
            }
        }
        T += QStringLiteral("\\page\r\n");
    }
    T += u'}';
    return T;
}

// The editor bound to a memory table's memo field holding Texto, shown.
struct TEditor {
    std::unique_ptr<TForm> Form;
    TnClientDataSetMem* Dados = nullptr;
    TDBWPRichText* Edit = nullptr;
    explicit TEditor(const QString& Texto) {
        tarnexbench::EnsureApplication();
        nData::Inicializar();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 1050, 700);
        Dados = new TnClientDataSetMem(Form.get());
        auto* Fonte = new TDataSource(Form.get());
        Fonte->SetDataSet(Dados);
        Dados->FieldDefs()->Add(QStringLiteral("TEXTO"), ftMemo);
        Dados->CreateDataSet();
        Dados->AppendRecord({Texto});
        Dados->AppendRecord({QString()});
        Dados->First();
        Edit = new TDBWPRichText(Form.get());
        Edit->SetParent(Form.get());
        Edit->SetBounds(26, 83, 1000, 600);
        Edit->SetDataSource(Fonte);
        Edit->SetDataField(QStringLiteral("TEXTO"));
        Form->SetVisible(true);
    }
};

// The record with the document shown, from another record: read, shown and paginated.
void BM_WPMostrar50Paginas(benchmark::State& State) {
    TEditor E(Documento(50, false));
    for (auto _ : State) {
        State.PauseTiming();
        E.Dados->Last();
        E.Edit->PageCount();
        State.ResumeTiming();
        E.Dados->First();
        benchmark::DoNotOptimize(E.Edit->PageCount());
    }
    State.counters["paginas"] = E.Edit->PageCount();
}
BENCHMARK(BM_WPMostrar50Paginas)->Unit(benchmark::kMillisecond);

// One key typed at the start of the last page, then the layout complete again (the page count).
void Digitar(benchmark::State& State, bool Extras) {
    TEditor E(Documento(50, Extras));
    E.Dados->Edit();
    QTextEdit* T = E.Edit->TextEdit();
    QTextDocument* Doc = T->document();
    QTextCursor C(Doc);
    C.setPosition(Doc->characterCount() - 200);
    T->setTextCursor(C);
    E.Edit->PageCount();
    // The key must reach the text: one typed, one taken back.
    const int Antes = Doc->characterCount();
    QKeyEvent Prova(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(T, &Prova);
    if (Doc->characterCount() != Antes + 1) {
        State.SkipWithError("a tecla não chegou ao texto");
        return;
    }
    QKeyEvent Volta(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(T, &Volta);
    bool Apagar = false;
    for (auto _ : State) {
        QKeyEvent Tecla(QEvent::KeyPress, Apagar ? Qt::Key_Backspace : Qt::Key_A, Qt::NoModifier,
                        Apagar ? QString() : QStringLiteral("a"));
        QApplication::sendEvent(T, &Tecla);
        Apagar = !Apagar;
        benchmark::DoNotOptimize(E.Edit->PageCount());
    }
    State.counters["paginas"] = E.Edit->PageCount();
}

void BM_WPDigitarNaPagina50(benchmark::State& State) {
    Digitar(State, false);
}
BENCHMARK(BM_WPDigitarNaPagina50)->Unit(benchmark::kMillisecond);

void BM_WPDigitarComFigurasEListas(benchmark::State& State) {
    Digitar(State, true);
}
BENCHMARK(BM_WPDigitarComFigurasEListas)->Unit(benchmark::kMillisecond);

}  // namespace
