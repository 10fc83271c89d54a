// Rich-text pages: the height of a 2-page text for a width, measured again, laid out anew and
// read anew;
// laying a text of about 20 pages of 600 x 300 pixels out again and finding
// where each page begins (pages/s), and painting pages into images at 192 pixels per inch
// (resolution 2, as the page painter asks) on a 600 x 300 page and on an A4 page (pages/s).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QImage>
#include <cstdlib>

#include "platform/richtext/RichTextDocument.h"

namespace {

void EnsureApplication() {
    static int Argc = 1;
    static char Name[] = "tarnex_bench_RichTextBench";
    static char* Argv[] = {Name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static QApplication App(Argc, Argv);
    }
}

// Paragraphs with a bold and a coloured run, and a table of 12 rows every 8 paragraphs.
QByteArray ReportText(int Paragraphs) {
    QByteArray Rtf(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\r\n{\\fonttbl{\\f0 Times New Roman;}}"
        "{\\colortbl;\\red255\\green0\\blue0;}\r\n");
    for (int P = 0; P < Paragraphs; ++P) {
        Rtf +=
            "\\pard\\qj\\fi360 Lan\\'e7amento " + QByteArray::number(P) +
            ": {\\b saldo anterior} e {\\cf1 diferen\\'e7a a conciliar}, conforme o raz\\'e3o da conta e o "
            "extrato do banco, com o hist\\'f3rico completo de cada d\\'e9bito e cr\\'e9dito do per\\'edodo "
            "e a observa\\'e7\\'e3o do respons\\'e1vel pelo fechamento do m\\'eas.\\par\r\n";
        if (P % 8 == 7) {
            for (int Row = 0; Row < 12; ++Row) {
                Rtf += "\\trowd\\cellx3000\\cellx6000\\cellx9000\\pard\\intbl Conta " +
                       QByteArray::number(Row) +
                       "\\cell\\pard\\intbl\\qr 1.234,56\\cell\\pard\\intbl D\\cell\\row\r\n";
            }
        }
    }
    Rtf += "}\r\n";
    return Rtf;
}

// A contract of Clauses clauses (270: about 20 A4 pages) and, every 6 clauses, a bordered table
// with a merged, shaded header, a vertical merge and row heights.
QByteArray ContractText(int Clauses = 270) {
    QByteArray Rtf(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\r\n{\\fonttbl{\\f0 Times New Roman;}}"
        "{\\colortbl;\\red0\\green0\\blue0;\\red230\\green230\\blue230;}\r\n");
    const QByteArray Cell =
        "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
        "\\clbrdrr\\brdrs\\brdrw10";
    for (int P = 0; P < Clauses; ++P) {
        Rtf +=
            "\\pard\\qj\\sa120 Cl\\'e1usula " + QByteArray::number(P + 1) +
            ". As partes acordam que o pagamento das parcelas se far\\'e1 no vencimento, com a "
            "corre\\'e7\\'e3o prevista e as multas desta cl\\'e1usula, sem preju\\'edzo das demais.\\par\r\n";
        if (P % 6 == 5) {
            Rtf += "\\trowd\\trgaph70\\trrh400\\clmgf" + Cell + "\\clcbpat2\\cellx4500\\clmrg" + Cell +
                   "\\clcbpat2\\cellx9000\\pard\\intbl\\qc\\b Parcelas\\b0\\cell\\cell\\row\r\n";
            for (int Row = 0; Row < 6; ++Row) {
                Rtf += "\\trowd\\trgaph70\\trrh300" + QByteArray(Row % 3 == 0 ? "\\clvmgf" : "\\clvmrg") +
                       Cell + "\\clvertalc\\cellx4500" + Cell +
                       "\\cellx9000\\pard\\intbl Grupo\\cell\\pard\\intbl\\qr " +
                       QByteArray::number(1000 + Row) + ",00\\cell\\row\r\n";
            }
        }
    }
    Rtf += "}\r\n";
    return Rtf;
}

// Reading, paging and painting the contract's pages at 96 pixels per inch.
void BM_RenderContract(benchmark::State& State) {
    EnsureApplication();
    const QByteArray Rtf = ContractText();
    int Pages = 0;
    for (auto _ : State) {
        TRichTextDocument Doc;
        Doc.LoadFromRtf(Rtf);
        const int Count = Doc.PageCount();
        for (int Page = 1; Page <= Count; ++Page) {
            benchmark::DoNotOptimize(Doc.PaintPage(Page, 1));
        }
        Pages += Count;
        State.counters["pages"] = Count;
    }
    State.SetItemsProcessed(Pages);
}
BENCHMARK(BM_RenderContract)->Unit(benchmark::kMillisecond);

// The height of a 2-page contract for a page width, as page breaking measures a rich text: the
// same text again and again at the widths it is placed at (two, alternating).
void BM_HeightForWidth(benchmark::State& State) {
    EnsureApplication();
    TRichTextDocument Doc;
    Doc.LoadFromRtf(ContractText(26));
    int Width = 794;
    for (auto _ : State) {
        Width = Width == 794 ? 796 : 794;
        Doc.SetPageWHPix(Width, 1123);
        benchmark::DoNotOptimize(Doc.ContentHeight());
    }
    State.counters["pages"] = Doc.PageCount();
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_HeightForWidth)->Unit(benchmark::kMicrosecond);

// The same, at a width not measured before each time: the paragraphs' lines broken again on
// their kept glyphs (the text is measured at a second width from the first pass on).
void BM_HeightForNewWidth(benchmark::State& State) {
    EnsureApplication();
    TRichTextDocument Doc;
    Doc.LoadFromRtf(ContractText(26));
    int Step = 0;
    for (auto _ : State) {
        Step = (Step + 1) % 200;
        Doc.SetPageWHPix(700 + Step, 1123);
        benchmark::DoNotOptimize(Doc.ContentHeight());
    }
    State.counters["pages"] = Doc.PageCount();
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_HeightForNewWidth)->Unit(benchmark::kMillisecond);

// As item output measures each record's own text: the text read anew, then its height at the
// width it is placed at (reading lays the text out, its row heights measured in that layout).
void BM_HeightOfNewText(benchmark::State& State) {
    EnsureApplication();
    const QByteArray Rtf = ContractText(26);
    for (auto _ : State) {
        TRichTextDocument Doc;
        Doc.SetPageWHPix(794, 1123);
        Doc.LoadFromRtf(Rtf);
        benchmark::DoNotOptimize(Doc.ContentHeight());
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_HeightOfNewText)->Unit(benchmark::kMillisecond);

void BM_Paginate(benchmark::State& State) {
    EnsureApplication();
    TRichTextDocument Doc(600, 300);
    Doc.LoadFromRtf(ReportText(48));
    int Pages = 0;
    int Height = 300;
    for (auto _ : State) {
        // Alternate heights, so every pass lays the whole text out again.
        Height = Height == 300 ? 302 : 300;
        Doc.SetPageWHPix(600, Height);
        const int Count = Doc.PageCount();
        for (int Page = 1; Page <= Count; ++Page) {
            benchmark::DoNotOptimize(Doc.PageRange(Page));
        }
        Pages += Count;
    }
    State.counters["pages"] = double(Doc.PageCount());
    State.SetItemsProcessed(Pages);
}
BENCHMARK(BM_Paginate)->Unit(benchmark::kMillisecond);

void PaintPages(benchmark::State& State, int Width, int Height) {
    EnsureApplication();
    TRichTextDocument Doc(Width, Height);
    Doc.LoadFromRtf(ReportText(48));
    const int Count = Doc.PageCount();
    int Page = 0;
    for (auto _ : State) {
        Page = Page % Count + 1;
        const QImage Image = Doc.PaintPage(Page, 2);
        benchmark::DoNotOptimize(Image.constBits());
    }
    State.SetItemsProcessed(State.iterations());
}

void BM_PaintPage192_600x300(benchmark::State& State) {
    PaintPages(State, 600, 300);
}
BENCHMARK(BM_PaintPage192_600x300)->Unit(benchmark::kMillisecond);

void BM_PaintPage192_A4(benchmark::State& State) {
    PaintPages(State, 794, 1123);
}
BENCHMARK(BM_PaintPage192_A4)->Unit(benchmark::kMillisecond);

}  // namespace
