// The text and CSV writers run over reports written into a preview's store: golden files for the
// grid layout, exact CSV rows, Python's csv module reading what was written, rich-text lines, and
// hostile texts and grids from the store.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <functional>
#include <limits>
#include <vector>

#include "TarnexPaths.h"
#include "platform/rtl/CodePage.h"
#include "tests/support/ExportSupport.h"
#include "tests/support/TestUtil.h"
#include "viewer/nrwRecords.h"

namespace {

constexpr Double GX = 8;
constexpr Double GY = 16;

QString FixturePath(const QString& Name) {
    return QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/export/") +
           Name;
}

// The golden file Name; with TARNEX_UPDATE_GOLDEN set it is first rewritten with Actual.
QByteArray Golden(const QString& Name, const QByteArray& Actual);

QByteArray ReadBytes(const QString& Path) {
    QFile F(Path);
    if (!F.open(QIODevice::ReadOnly)) {
        return QByteArray("<missing ") + Path.toUtf8() + ">";
    }
    return F.readAll();
}

QByteArray Golden(const QString& Name, const QByteArray& Actual) {
    if (qEnvironmentVariableIsSet("TARNEX_UPDATE_GOLDEN")) {
        QFile F(FixturePath(Name));
        if (F.open(QIODevice::WriteOnly)) {
            F.write(Actual);
        }
    }
    return ReadBytes(FixturePath(Name));
}

// The file's lines (Windows-1252, split at CR LF; the last CR LF ends the last line).
QStringList Lines(const QByteArray& Bytes) {
    QStringList L = rtl::codepage::Decode(Bytes).split(QStringLiteral("\r\n"));
    if (!L.isEmpty() && L.last().isEmpty()) {
        L.removeLast();
    }
    return L;
}

// A label of Columns x Rows cells at the 1-based grid Column and the 0-based Row.
void Cell(testutil::TPageStoreWriter& W, const QString& Text, int Row, int Column, int Columns, int Rows = 1,
          Byte Alignment = 0, Byte LineWrap = 0) {
    W.Label(Text, SmallInt(Column * GX), SmallInt(Row * GY), SmallInt((Column + Columns) * GX),
            SmallInt((Row + Rows) * GY), Alignment, LineWrap);
}

// The chunks of a rich-text source, then nothing else on the page.
void RichSource(testutil::TPageStoreWriter& W, const QStringList& Chunks, SmallInt Index) {
    for (int K = 0; K < Chunks.size(); ++K) {
        TnrwItemRecord I;
        I.SetItemType(nrwItemTextRichText);
        I.SetTextRichTextTextStart(W.Text(Chunks[K]));
        I.SetTextRichTextTextLength(Integer(Chunks[K].size()));
        I.SetTextRichTextIndex(Index);
        I.SetTextRichTextlast(K == Chunks.size() - 1 ? 1 : 0);
        I.SetTextRichTextLastPage(1);
        W.Item(I);
    }
}

// A rich-text item of source Index whose top is at grid row Row.
void RichItem(testutil::TPageStoreWriter& W, SmallInt Index, int Row) {
    TnrwItemRecord I;
    I.SetItemType(nrwItemRichText);
    I.SetRichTextLeft(8);
    I.SetRichTextTop(SmallInt(Row * GY));
    I.SetRichTextRight(400);
    I.SetRichTextBottom(SmallInt(Row * GY + 1));
    I.SetRichTextHeightEdit(100);
    I.SetRichTextRtfIndex(Index);
    I.SetRichEditWidth(400);
    I.SetHeaderPageHeight(100);
    I.SetHeaderDefaultPageHeight(100);
    W.Item(I);
}

using TBuild = std::function<void(testutil::TPageStoreWriter&)>;

// A one-page report built by Body.
TBuild OnePage(const std::function<void(testutil::TPageStoreWriter&)>& Body) {
    return [Body](testutil::TPageStoreWriter& W) {
        W.StartPage(GX, GY);
        W.Font(QStringLiteral("Courier New"), 10);
        Body(W);
        W.EndPage();
    };
}

struct TRun {
    bool Ok = false;
    QByteArray Bytes;
    QString Arquivos;
    QStringList Erros;
};

TRun RunExport(TnrwExportType Type, const TBuild& Build, const QString& Name, Integer Cabecalho = 0,
               Integer Rodape = 0, testutil::TReportHeader Header = testutil::LetterHeader()) {
    testutil::TExportPreview P;
    Build(P.Begin());
    TRun R;
    if (!P.Finish(Header)) {
        R.Erros << QStringLiteral("report not written");
        return R;
    }
    const QString File = testutil::TempPath(Name);
    R.Ok = P.Export(Type, File, false, Cabecalho, Rodape);
    R.Bytes = ReadBytes(File);
    R.Arquivos = P.Preview().ArquivosGerados;
    R.Erros = P.Erros;
    return R;
}

// ---- Text -----------------------------------------------------------------------------------------

struct TGoldenCase {
    const char* Name;  // also the golden file: text_<Name>.txt
    TBuild Build;
    Integer Cabecalho = 0;
    Integer Rodape = 0;
};

TEST(ExportText, MatchesGoldenFiles) {
    const std::vector<TGoldenCase> Cases{
        {"columns", OnePage([](auto& W) {
             // Columns 1 and 40 of row 0; padding inside the boxes and behind the line is cut.
             Cell(W, QStringLiteral("Código"), 0, 1, 12);
             Cell(W, QStringLiteral("Descrição"), 0, 40, 20);
             Cell(W, QStringLiteral("12,50"), 2, 1, 10, 1, 2);
             Cell(W, QStringLiteral("meio"), 2, 12, 9, 1, 1);
         })},
        {"linewrap32", OnePage([](auto& W) {
             // Three lines high but drawn on one line: cut at 10 columns, never wrapped.
             Cell(W, QStringLiteral("uma descrição longa demais para a caixa"), 0, 1, 10, 3, 0, 32);
             Cell(W, QStringLiteral("fim"), 0, 12, 3);
             // The same text wrapped, for contrast.
             Cell(W, QStringLiteral("uma descrição longa demais para a caixa"), 4, 1, 10, 3);
         })},
        {"justified", OnePage([](auto& W) {
             // Two paragraphs in a justified box three lines high: each paragraph's last line is
             // left-aligned, the other lines fill the width.
             Cell(W, QStringLiteral("um dois tres quatro cinco\r\nseis sete"), 0, 1, 14, 3, 7);
             // Text beyond the box's last line is dropped; that line is left-aligned as well.
             Cell(W, QStringLiteral("aa bb cc dd ee ff gg hh ii jj"), 4, 1, 10, 2, 7);
             // Not justified: the same text stays left-aligned.
             Cell(W, QStringLiteral("um dois tres quatro cinco"), 7, 1, 14, 2);
         })},
        {"header_footer",
         [](testutil::TPageStoreWriter& W) {
             for (int N = 1; N <= 3; ++N) {
                 W.StartPage(GX, GY);
                 W.Font(QStringLiteral("Courier New"), 10);
                 Cell(W, QStringLiteral("Cabeçalho %1").arg(N), 0, 1, 20);
                 Cell(W, QStringLiteral("Título %1").arg(N), 1, 1, 20);
                 Cell(W, QStringLiteral("Linha %1").arg(N), 2, 1, 20);
                 Cell(W, QStringLiteral("Rodapé %1").arg(N), 3, 1, 20);
                 W.EndPage();
             }
         },
         2, 1},
    };
    for (const TGoldenCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString File = QStringLiteral("text_%1.txt").arg(QLatin1String(C.Name));
        const TRun R = RunExport(nrwexTxt, C.Build, File, C.Cabecalho, C.Rodape);
        EXPECT_TRUE(R.Ok);
        EXPECT_TRUE(R.Erros.isEmpty()) << R.Erros.join(u'\n').toStdString();
        EXPECT_EQ(R.Bytes, Golden(File, R.Bytes));
    }
}

TEST(ExportText, PlacesLabelsOnTheGrid) {
    const TRun R = RunExport(nrwexTxt, OnePage([](auto& W) {
                                 Cell(W, QStringLiteral("A"), 0, 1, 5);
                                 Cell(W, QStringLiteral("B"), 0, 40, 5);
                             }),
                             QStringLiteral("grid.txt"));
    ASSERT_TRUE(R.Ok);
    // One line, B at column 40, trailing blanks cut; CR LF; nothing after the page.
    EXPECT_EQ(R.Bytes, QByteArray("A") + QByteArray(38, ' ') + "B\r\n");
}

TEST(ExportText, HostileTextsKeepTheGrid) {
    const QString Longo(10000, QLatin1Char('x'));
    const TRun R = RunExport(nrwexTxt, OnePage([&Longo](auto& W) {
                                 // A line break and control characters inside a one-line label.
                                 Cell(W,
                                      QStringLiteral("a\r\nb\tc\x01"
                                                     "d\x7f"
                                                     "e"),
                                      0, 1, 12);
                                 Cell(W, QStringLiteral("fim"), 0, 20, 3);
                                 // A paragraph-end marker in the text itself does not left-align early.
                                 Cell(W, QStringLiteral("ab\x01 cd ef gh ij"), 1, 1, 8, 2, 7);
                                 // 10,000 characters on one line and wrapped.
                                 Cell(W, Longo, 4, 1, 30);
                                 Cell(W, Longo + QStringLiteral(" ") + Longo, 5, 1, 30, 3);
                                 // Quotes and a character of the code page above 127.
                                 Cell(W, QStringLiteral("\"q\" €"), 9, 1, 12);
                             }),
                             QStringLiteral("hostile.txt"));
    ASSERT_TRUE(R.Ok);
    const QStringList L = Lines(R.Bytes);
    ASSERT_EQ(L.size(), 10);
    EXPECT_EQ(L[0], QStringLiteral("a  b c d e         fim"));
    EXPECT_EQ(L[1], QStringLiteral("ab    cd"));
    EXPECT_EQ(L[4], QString(30, QLatin1Char('x')));
    EXPECT_EQ(L[5], QString(30, QLatin1Char('x')));
    EXPECT_EQ(L[9], QStringLiteral("\"q\" €"));
    for (const char B : R.Bytes) {
        EXPECT_FALSE((unsigned char)B < 0x20 && B != '\r' && B != '\n') << int(B);
    }
    EXPECT_EQ(R.Bytes.count("\r\n"), R.Bytes.count('\n'));
}

// Grids and rectangles no report writes: nothing crashes, nothing grows without bound, the file
// stays a file of CR LF lines.
TEST(ExportText, AbsurdGridsAndRectanglesAreBounded) {
    const Double Nan = std::numeric_limits<Double>::quiet_NaN();
    const Double Inf = std::numeric_limits<Double>::infinity();
    for (const TnrwExportType Type : {nrwexTxt, nrwexCSV}) {
        SCOPED_TRACE(int(Type));
        const TRun R = RunExport(
            Type,
            [Nan, Inf](testutil::TPageStoreWriter& W) {
                for (const Double G : {0.0, -8.0, Nan, Inf, 1e-9, 1e9}) {
                    W.StartPage(G, G);
                    W.Font(QStringLiteral("Courier New"), 10);
                    W.Label(QStringLiteral("grade"), 8, 16, 48, 32);
                    W.Label(QStringLiteral("extremos"), -32768, -32768, 32767, 32767);
                    W.Label(QStringLiteral("invertido"), 32767, 32767, -32768, -32768);
                    W.Label(QStringLiteral("longe"), 32000, 32000, 32767, 32767, 7);
                    W.EndPage();
                }
            },
            QStringLiteral("absurd.out"));
        EXPECT_TRUE(R.Ok);
        EXPECT_TRUE(R.Bytes.endsWith("\r\n"));
        EXPECT_LT(R.Bytes.size(), 6 * 4100 * 4100);
        EXPECT_TRUE(R.Bytes.contains("grade"));
        for (const QString& Line : Lines(R.Bytes)) {
            EXPECT_LE(Line.size(), 4100);
        }
    }
}

// ---- CSV ------------------------------------------------------------------------------------------

TEST(ExportCSV, WritesFieldsByTheirRules) {
    const TRun R = RunExport(nrwexCSV, OnePage([](auto& W) {
                                 // Row 0: a text, a number, a lone ")" glued to the number.
                                 Cell(W, QStringLiteral("Total"), 0, 1, 10);
                                 Cell(W, QStringLiteral("1.234,56"), 0, 20, 10);
                                 Cell(W, QStringLiteral(")"), 0, 30, 1);
                                 // Row 1: the first label empty.
                                 Cell(W, QString(), 1, 1, 10);
                                 Cell(W, QStringLiteral("x"), 1, 20, 10);
                                 // Row 3: store order, not position; numbers bare; quotes doubled.
                                 Cell(W, QStringLiteral("(1,5)-2/3+4"), 3, 40, 10);
                                 Cell(W, QStringLiteral("diz \"olá\"; tchau"), 3, 1, 10);
                                 Cell(W, QStringLiteral("  "), 3, 20, 10);
                             }),
                             QStringLiteral("csv_fields.csv"));
    ASSERT_TRUE(R.Ok);
    EXPECT_EQ(R.Bytes, Golden(QStringLiteral("csv_fields.csv"), R.Bytes));
    const QStringList L = Lines(R.Bytes);
    ASSERT_EQ(L.size(), 4);
    EXPECT_EQ(L[0], QStringLiteral("\"Total\";1.234,56);\"\""));
    EXPECT_EQ(L[1], QStringLiteral("\"\";\"x\""));
    EXPECT_EQ(L[2], QString());
    EXPECT_EQ(L[3], QStringLiteral("(1,5)-2/3+4;\"diz \"\"olá\"\"; tchau\";\"  \""));
}

// What Python's csv module reads, as JSON: one list of fields per record.
QString PythonRows(const QString& File) {
    return testutil::RunPython(QStringLiteral("import csv, json, sys\n"
                                              "with open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
                                              "    print(json.dumps(list(csv.reader(f, delimiter=';')), "
                                              "ensure_ascii=True))\n"),
                               {File});
}

TEST(ExportCSV, PythonReadsOneFieldPerLabel) {
    testutil::TExportPreview P;
    auto& W = P.Begin();
    const QString Longo(10000, QLatin1Char('z'));
    for (int N = 1; N <= 2; ++N) {
        W.StartPage(GX, GY);
        W.Font(QStringLiteral("Courier New"), 10);
        Cell(W, QStringLiteral("Descrição"), 0, 1, 10);
        Cell(W, QStringLiteral("Preço"), 0, 20, 10);
        Cell(W, QStringLiteral("Observação"), 0, 30, 10);
        Cell(W, QStringLiteral("Polegada \"12\""), 1, 1, 10);
        Cell(W, QStringLiteral("-1.500,00"), 1, 20, 10);
        Cell(W, QStringLiteral("a;b \"c\"\r\nsegunda linha\x01"), 1, 30, 10);
        Cell(W, QString(), 2, 1, 10);
        Cell(W, QStringLiteral("\""), 2, 20, 10);
        Cell(W, Longo, 2, 30, 10);
        W.EndPage();
    }
    ASSERT_TRUE(P.Finish());
    const QString File = testutil::TempPath(QStringLiteral("python.csv"));
    ASSERT_TRUE(P.Export(nrwexCSV, File));
    const QString Page =
        QStringLiteral(
            "[\"Descri\\u00e7\\u00e3o\", \"Pre\\u00e7o\", \"Observa\\u00e7\\u00e3o\"], "
            "[\"Polegada \\\"12\\\"\", \"-1.500,00\", \"a;b \\\"c\\\"\\r\\nsegunda linha \"], "
            "[\"\", \"\\\"\", \"%1\"]")
            .arg(Longo);
    EXPECT_EQ(PythonRows(File).trimmed(), QStringLiteral("[%1, %1]").arg(Page));
}

TEST(ExportCSV, RichTextItemsGiveTheirPlainLines) {
    const TRun R =
        RunExport(nrwexCSV, OnePage([](auto& W) {
                      // One source in two chunks; its two paragraphs replace rows 2 and 3.
                      RichSource(W,
                                 {QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Primeira "),
                                  QStringLiteral("linha\\par Segunda \"linha\" \\'e9\\par}")},
                                 1);
                      Cell(W, QStringLiteral("antes"), 0, 1, 10);
                      Cell(W, QStringLiteral("substituída"), 2, 1, 10);
                      RichItem(W, 1, 2);
                      // A source beyond the collected ones, and an empty one: no lines.
                      RichItem(W, 7, 5);
                      RichItem(W, 0, 5);
                  }),
                  QStringLiteral("rich.csv"));
    ASSERT_TRUE(R.Ok);
    const QStringList L = Lines(R.Bytes);
    ASSERT_GE(L.size(), 4);
    EXPECT_EQ(L[0], QStringLiteral("\"antes\""));
    EXPECT_EQ(L[2], QStringLiteral("\"Primeira linha\""));
    EXPECT_EQ(L[3], QStringLiteral("\"Segunda \"\"linha\"\" é\""));
    for (int K = 4; K < L.size(); ++K) {
        EXPECT_EQ(L[K], QStringLiteral("\"\"")) << K;
    }
}

TEST(ExportCSV, RefusedRichTextGivesNoLines) {
    const TRun R = RunExport(
        nrwexCSV,
        [](testutil::TPageStoreWriter& W) {
            // Sources on page 1, a good one and one the RTF reader refuses; the refused one is
            // used on page 2 only.
            W.StartPage(GX, GY);
            RichSource(W, {QStringLiteral("{\\rtf1 boa}")}, 1);
            RichSource(W, {QStringLiteral("sem cabeçalho")}, 2);
            W.EndPage();
            W.StartPage(GX, GY);
            Cell(W, QStringLiteral("fica"), 1, 1, 10);
            RichItem(W, 2, 1);
            W.EndPage();
        },
        QStringLiteral("refused.csv"));
    ASSERT_TRUE(R.Ok);
    EXPECT_EQ(R.Bytes, QByteArray("\r\n\"fica\"\r\n"));
}

// ---- Both -----------------------------------------------------------------------------------------

TEST(ExportText, ReportWithoutPagesGivesAnEmptyListedFile) {
    for (const TnrwExportType Type : {nrwexTxt, nrwexCSV}) {
        SCOPED_TRACE(int(Type));
        const QString Name = Type == nrwexTxt ? QStringLiteral("vazio.txt") : QStringLiteral("vazio.csv");
        const TRun R = RunExport(
            Type, [](testutil::TPageStoreWriter&) {}, Name);
        EXPECT_TRUE(R.Ok);
        EXPECT_TRUE(QFileInfo::exists(testutil::TempPath(Name)));
        EXPECT_EQ(R.Bytes, QByteArray());
        EXPECT_EQ(R.Arquivos, testutil::TempPath(Name));
    }
}

TEST(ExportText, SepararWritesOneFilePerCaption) {
    for (const TnrwExportType Type : {nrwexTxt, nrwexCSV}) {
        SCOPED_TRACE(int(Type));
        testutil::TExportPreview P;
        auto& W = P.Begin();
        const QStringList Captions{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B")};
        for (int N = 0; N < Captions.size(); ++N) {
            W.StartPage(GX, GY);
            W.Caption(Captions[N], QString());
            Cell(W, QStringLiteral("p%1").arg(N + 1), 0, 1, 5);
            W.EndPage();
        }
        ASSERT_TRUE(P.Finish());
        const QString Ext = Type == nrwexTxt ? QStringLiteral(".txt") : QStringLiteral(".csv");
        ASSERT_TRUE(P.Export(Type, testutil::TempPath(QStringLiteral("sep") + Ext), true));
        const QString A = testutil::TempPath(QStringLiteral("sepA") + Ext);
        const QString B = testutil::TempPath(QStringLiteral("sepB") + Ext);
        EXPECT_EQ(P.Preview().ArquivosGerados, A + QStringLiteral("{__Separador__}") + B);
        const QByteArray Quote = Type == nrwexTxt ? QByteArray() : QByteArray("\"");
        EXPECT_EQ(ReadBytes(A), Quote + "p1" + Quote + "\r\n" + Quote + "p2" + Quote + "\r\n");
        EXPECT_EQ(ReadBytes(B), Quote + "p3" + Quote + "\r\n");
    }
}

}  // namespace
