// Report files of the older report tool: files of 10,000 and 100,000 lines read in the sectioned
// format (from the file) and in the block format (from the report's lines), with tables, values
// and their filter rows, joins, sections and mostly layout items (goal: at least 20,000 lines/s,
// the same rate for both sizes); and a file whose captions are lines of 1 MB.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "bench/support/BenchApplication.h"
#include "platform/classes/StringList.h"
#include "query/npqClass/npqModel.h"
#include "report/nrwClass.h"

namespace {

// Builds synthetic report definitions in two text formats and times how fast a report reads them
// back. One generator writes a line per entry under bracketed headings, the other writes BEGIN/END
// blocks; both put the fixed parts first and then add layout items until the wanted line count is
// reached. The two benchmarks share one data model, whose tables and fields the generated text
// refers to, and treat a read that leaves no objects as a failure. Text generation stays outside
// the timed loops.
constexpr int TableCount = 20;
constexpr int ValueCount = 200;

// A data model with tables T0..T19 (alias A0..A19), each with fields F0..F9.
TnpqModel& Model() {
    // Built on the first call and never deleted, so the reports of both benchmarks can hold its
    // address for as long as they live.
    static TnpqModel* M = [] {
        auto* Made = new TnpqModel();
        for (int T = 0; T < TableCount; ++T) {
            // CreateTable returns the index by which Tables then finds the new table.
            TnpqTable* Table =
                Made->Tables(Made->CreateTable(QStringLiteral("BASE"), QStringLiteral("T%1").arg(T), QStringLiteral("A%1").arg(T)));
            for (int F = 0; F < 10; ++F) {
                Table->CreateField(QStringLiteral("F%1").arg(F), QStringLiteral("F%1").arg(F), ftInteger, 4);
            }
        }
        return Made;
    }();
    return *M;
}

// Returns exactly LineCount lines when that is above 255, the size of the fixed part: 8 opening
// lines, 21 for tables, 200 filters, 20 for links and 6 for sections and the layout heading. With
// 255 or less no layout item is written.
QStringList SectionedLines(int LineCount, int CaptionLength) {
    QStringList L{QStringLiteral("[Wobrix REPORT WIZARD]"), QStringLiteral("Version=3.0"), QStringLiteral("X=Y"),
                  QStringLiteral("[SETTINGS]"), QStringLiteral("PageType=5"), QStringLiteral("PageTop=0.5"),
                  QStringLiteral("Title=Vendas|12|Arial|BOLD"), QStringLiteral("[TABLES]")};
    // The file names its tables C0 to C19, unlike the model's aliases A0 to A19. Filters and links
    // below refer to the C names, so the three loops must keep the same numbering.
    for (int T = 0; T < TableCount; ++T) {
        L << QStringLiteral("C:\\dados\\A%1.DB~C%1~0~0~100~100~").arg(T);
    }
    L << QStringLiteral("[FILTERS]");
    for (int V = 0; V < ValueCount; ++V) {
        // %1 occurs twice and one arg call fills both places: V = 27 gives V27 on C7.F7 with the
        // filter value 27.
        L << QStringLiteral("V%1~C%2~F%3~Sum~A-Z~~~~~~~~3~10~|0|%1|||||~~~~~Right~~#,##0~")
                 .arg(V)
                 .arg(V % TableCount)
                 .arg(V % 10);
    }
    L << QStringLiteral("[LINKS]");
    for (int T = 1; T < TableCount; ++T) {
        L << QStringLiteral("C0.F0~Equals~C%1.F1~PU~").arg(T);
    }
    L << QStringLiteral("[SECTIONS]") << QStringLiteral("1|1||20|0|0|0|0|0|") << QStringLiteral("2|1||20|1|0|0|0|0|")
      << QStringLiteral("3|1||40|3|0|0|0|0|") << QStringLiteral("4|1||20|6|0|0|0|0|") << QStringLiteral("[LAYOUT]");
    for (int I = 0; L.size() < LineCount; ++I) {
        // Positions cycle through 40 steps of 20, from 50 to 830; item 40 is back at 50. Even
        // items are labels and carry the caption, odd ones are shapes.
        const int Top = 50 + (I % 40) * 20;
        L << (I % 2 == 0 ? QStringLiteral("0|lbl%1|10|%2|20|200|%3|0|16777215|Arial|0|10|1|0|0|0|")
                               .arg(I)
                               .arg(Top)
                               .arg(QString(CaptionLength, u'x'))
                         : QStringLiteral("3|shp%1|5|%2|20|300|16777215|1|0|4|0|1|").arg(I).arg(Top));
    }
    return L;
}

// Unlike the sectioned form, this one can overshoot LineCount, because a label takes 17 lines and
// is never cut short. The fixed part is 3,537 lines, so a request for 10,000 adds 381 labels and
// returns 10,014 lines.
QStringList BlockLines(int LineCount, int CaptionLength) {
    QStringList L{QStringLiteral("Wobrix REPORT WIZARD"), QStringLiteral("BEGIN REPORT"),
                  QStringLiteral("  FileVersion = 3.5"), QStringLiteral("  ProductRevision = M"),
                  QStringLiteral("  PixelsPerInch = 96"), QStringLiteral("  DataModel = 0"), QStringLiteral("END REPORT")};
    // Appends to L by reference and writes the same Kind at both ends, which keeps the BEGIN and
    // END lines paired.
    const auto Block = [&](const QString& Kind, const QStringList& Properties) {
        L << QStringLiteral("BEGIN ") + Kind;
        for (const QString& P : Properties) {
            L << QStringLiteral("  ") + P;
        }
        L << QStringLiteral("END ") + Kind;
    };
    for (int T = 0; T < TableCount; ++T) {
        Block(QStringLiteral("TABLE"), {QStringLiteral("TableName = T%1").arg(T), QStringLiteral("TableAlias = C%1").arg(T),
                                        QStringLiteral("Top = 0"), QStringLiteral("Left = 0"),
                                        QStringLiteral("Height = 100"), QStringLiteral("Width = 100")});
    }
    for (int V = 0; V < ValueCount; ++V) {
        QStringList P{QStringLiteral("TableAlias = C%1").arg(V % TableCount), QStringLiteral("FieldExpr = F%1").arg(V % 10),
                      QStringLiteral("FieldAlias = V%1").arg(V), QStringLiteral("Show = 3"), QStringLiteral("Sort = 1"),
                      QStringLiteral("Format = #,##0"), QStringLiteral("DataType = 3"), QStringLiteral("Width = 10"),
                      QStringLiteral("Alignment = 1"), QStringLiteral("FilterValues1 = |0|%1|||||").arg(V)};
        // Filter rows 2 to 5 are written without a value; only row 1 carries one.
        for (int R = 2; R <= 5; ++R) {
            P << QStringLiteral("FilterValues%1 =").arg(R);
        }
        Block(QStringLiteral("FILTER"), P);
    }
    for (int T = 1; T < TableCount; ++T) {
        Block(QStringLiteral("JOIN"), {QStringLiteral("LeftTable = C0"), QStringLiteral("LeftField = F0"),
                                       QStringLiteral("JoinOperator = 0"), QStringLiteral("RightTable = C%1").arg(T),
                                       QStringLiteral("RightField = F1"), QStringLiteral("JoinType = 1")});
    }
    for (int S = 0; S < 3; ++S) {
        // The third section is given type 3, so the types written are 0, 1 and 3.
        Block(QStringLiteral("SECTION"), {QStringLiteral("Height = 20"), QStringLiteral("Field ="),
                                          QStringLiteral("Type = %1").arg(S == 2 ? 3 : S), QStringLiteral("Mode = 0")});
    }
    for (int I = 0; L.size() < LineCount; ++I) {
        Block(QStringLiteral("LABEL"),
              {QStringLiteral("Name = lbl%1").arg(I), QStringLiteral("Caption = ") + QString(CaptionLength, u'x'), QStringLiteral("Left = 10"),
               QStringLiteral("Top = %1").arg(50 + (I % 40) * 20), QStringLiteral("Height = 20"), QStringLiteral("Width = 200"),
               QStringLiteral("Alignment = 0"), QStringLiteral("Color = clWhite"), QStringLiteral("FontName = Arial"),
               QStringLiteral("FontSize = 10"), QStringLiteral("FontColor = clBlack"), QStringLiteral("FontBold = 0"),
               QStringLiteral("FontItalic = 0"), QStringLiteral("FontUnderline = 0"), QStringLiteral("FontStrikeOut = 0")});
    }
    return L;
}

// Arguments: lines, caption length.
void BM_ReadSectionedFile(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    const QStringList Lines = SectionedLines(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)));
    const QString Path = QDir::temp().filePath(QStringLiteral("Bench.rpt"));
    {
        // The inner scope closes the file before the first read, so no text is still waiting in
        // the write buffer when LoadFromFile opens it.
        QFile F(Path);
        if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            State.SkipWithError("cannot write the file");
            return;
        }
        F.write(Lines.join(QStringLiteral("\r\n")).toLatin1());
    }
    TnrwReport Report;
    Report.SetDataModel(&Model());
    for (auto _ : State) {
        // The same report is loaded again in every iteration, so the time includes replacing what
        // the previous round left in it.
        if (!Report.LoadFromFile(Path) || Report.ObjectCount() == 0) {
            State.SkipWithError("read failed");
            return;
        }
    }
    State.SetItemsProcessed(State.iterations() * Lines.size());
    // Joined without separators: the byte rate leaves out the two line-break characters between
    // lines. The text is plain ASCII, so characters and bytes agree.
    State.SetBytesProcessed(State.iterations() * Lines.join(QString()).size());
    State.counters["items"] = Report.ObjectCount();
}
// The last case: three captions of 1 MB (the file stays within the 8 MB a definition may have).
BENCHMARK(BM_ReadSectionedFile)->Args({10000, 10})->Args({100000, 10})->Args({260, 1 << 20})->Unit(benchmark::kMillisecond);

void BM_ReadBlockFile(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    const QStringList Lines = BlockLines(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)));
    TnrwReport Report;
    Report.SetDataModel(&Model());
    for (auto _ : State) {
        // The report's lines are set anew for each round inside the timed part, so the result
        // covers the join and SetText as well as the parsing.
        Report.FileItems.SetText(Lines.join(QStringLiteral("\r\n")));
        if (!Report.OpenFileItems(QStringLiteral("Bench.rpt"), false) || Report.ObjectCount() == 0) {
            State.SkipWithError("read failed");
            return;
        }
    }
    // Uses the real number of lines, which may be up to 16 above the one asked for.
    State.SetItemsProcessed(State.iterations() * Lines.size());
    State.SetBytesProcessed(State.iterations() * Lines.join(QString()).size());
    State.counters["items"] = Report.ObjectCount();
}
// The last case leaves 3,600 - 3,537 = 63 lines for labels, which rounds up to four labels and so
// four captions of 1 MB.
BENCHMARK(BM_ReadBlockFile)->Args({10000, 10})->Args({100000, 10})->Args({3600, 1 << 20})->Unit(benchmark::kMillisecond);

}  // namespace
