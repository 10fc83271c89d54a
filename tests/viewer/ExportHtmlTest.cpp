// The HTML writer: the column grid measured in a first pass, cells with spans, rules, alignment,
// style and font tags, rows dropped at page tops and bottoms, escaped texts, hostile input.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "platform/rtl/CodePage.h"
#include "platform/widgets/Graphics.h"
#include "tests/support/ExportSupport.h"
#include "tests/support/TestUtil.h"
#include "viewer/nrwExport.h"

namespace {

// Builds small reports item by item, exports them as HTML and compares the written file with the
// markup spelled out for each case. A test calls Begin, then StartPage, Font, Label and EndPage
// per page, and Finish before any export. Export then reads the file back as decoded text, which
// is compared with Head, the expected rows from Row, and Tail. Where the markup itself is not the
// point, the bytes are searched directly or a Python parser reads the file as an outside program
// would. The tests share no report, but they all write into the same temporary folder under fixed
// names.
std::string S(const QString& Text) {
    return Text.toStdString();
}

// Compared character for character in most tests, so a change of one attribute or space in the
// writer's opening text shows up in nearly all of them. It is plain ASCII, which lets the byte
// tests use toLatin1 on it.
const QString Head = QStringLiteral(
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"></head>"
    "<body><table width=98% border=0>");
const QString Tail = QStringLiteral("</table></body></html>");

QByteArray ReadBytes(const QString& Path) {
    QFile F(Path);
    // A file that cannot be opened yields a marker instead of an empty array, so a failed
    // comparison shows that the file was missing and not that it was empty.
    if (!F.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return F.readAll();
}

// Decodes through the code page so that expectations can be written as ordinary Unicode text.
// Tests that care about the encoding itself go to ReadBytes instead.
QString ReadHtml(const QString& Path) {
    return rtl::codepage::Decode(ReadBytes(Path));
}

// One table row as the writer lays it out.
QString Row(const QStringList& Cells, bool PageBreak = false) {
    // Starts a row in one of its two forms. Row({"<td>a</td>"}) gives "<tr>", a line break, two
    // blanks and the cell, a line break, "</tr>" and a final line break. One list entry may hold
    // two td elements when two texts share a column, because they stand on one line.
    QString R = PageBreak ? QStringLiteral("<tr style='page-break-before:always'>") : QStringLiteral("<tr>");
    for (const QString& C : Cells)
        R += QStringLiteral("\r\n  ") + C;
    return R + QStringLiteral("\r\n</tr>\r\n");
}

// Exports P to Name in the private temp folder and answers the document (or why it failed).
QString Export(testutil::TExportPreview& P, const QString& Name, Integer Cab = 0, Integer Rod = 0,
               bool UsarA0 = false) {
    const QString Path = testutil::TempPath(Name);
    auto W = P.Writer(nrwexHtml, Path, false, Cab, Rod);
    // The cast is unchecked and relies on Writer making a TnrwExportHtml for nrwexHtml. The flag
    // has to be set before PrintReportTo, which writes the document.
    static_cast<TnrwExportHtml&>(*W).SetUsarA0(UsarA0);
    // One preview may be exported several times, so the list of written files is emptied first and
    // a later check sees the names of this export alone.
    P.Preview().ArquivosGerados.clear();
    if (!W->PrintReportTo())
        return QStringLiteral("<export failed>");
    return ReadHtml(Path);
}

// The rows written of page text Html, each as its labels' texts joined by "|".
QStringList RowTexts(const QString& Html) {
    // Matches the shortest stretch up to the next closing tag, otherwise one match would run from
    // the first row to the last. The dot must also match line breaks, since a row spans several
    // lines.
    static const QRegularExpression Tr(QStringLiteral("<tr[^>]*>(.*?)</tr>"),
                                       QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression Td(QStringLiteral("<td[^>]*>(.*?)</td>"),
                                       QRegularExpression::DotMatchesEverythingOption);
    QStringList Rows;
    for (auto It = Tr.globalMatch(Html); It.hasNext();) {
        QStringList Cells;
        const QString Body = It.next().captured(1);
        for (auto C = Td.globalMatch(Body); C.hasNext();) {
            const QString Text = C.next().captured(1);
            // Blank filler cells are left out, but their row is not: a row made up of blanks alone
            // still adds an empty string, so the number of rows stays true.
            if (Text != QLatin1String("&nbsp;"))
                Cells << Text;
        }
        Rows << Cells.join(QLatin1Char('|'));
    }
    return Rows;
}

TEST(ExportHtmlDocument, ReportWithoutLabelsIsOnlyHeadAndTail) {
    struct Case {
        const char* Name;
        int Pages;
        bool Fonts;
    };
    // Font items alone put nothing into the document: two pages of them give the same bytes as one
    // empty page, with no row and no page break.
    for (const Case& C : {Case{"one empty page", 1, false}, Case{"two pages of font items", 2, true}}) {
        testutil::TExportPreview P;
        auto& W = P.Begin();
        for (int N = 0; N < C.Pages; ++N) {
            W.StartPage();
            if (C.Fonts)
                W.Font("Arial", 12, 1, 0x0000FF);
            W.EndPage();
        }
        ASSERT_TRUE(P.Finish()) << C.Name;
        EXPECT_EQ(S(Export(P, QStringLiteral("vazio.html"))), S(Head + Tail)) << C.Name;
        // The file is written and listed even though the report has no label, so a caller still
        // gets a document to open.
        EXPECT_EQ(S(P.Preview().ArquivosGerados), S(testutil::TempPath(QStringLiteral("vazio.html")))) << C.Name;
    }
}

// A reader that takes the character set from the document's head, as browsers and office
// programs do, reads the Windows-1252 bytes as the report's text.
TEST(ExportHtmlDocument, HeadNamesTheCharacterSetOfItsBytes) {
    testutil::TExportPreview P;
    auto& W = P.Begin();
    W.StartPage();
    W.Font("Courier New", 10);
    W.Label(QStringLiteral("relatório de ação"), 8, 32, 300, 48);
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    const QString Path = testutil::TempPath(QStringLiteral("acentos.html"));
    ASSERT_TRUE(P.Export(nrwexHtml, Path));
    // Checks the raw bytes first, one byte per accented letter. Without this, the reader below
    // could agree with a wrong but consistent pair of encoding and charset.
    EXPECT_TRUE(ReadBytes(Path).contains("relat\xf3rio de a\xe7\xe3o"));
    // The head is parsed from an ASCII decoding, because the charset is not known until the meta
    // tag has been read. If no charset is found the script falls back to UTF-8, where these single
    // bytes are invalid and the text check fails. The result is printed as escapes, so the
    // console's own encoding cannot alter it.
    const QString Script = QStringLiteral(R"(
import sys
from html.parser import HTMLParser
raw = open(sys.argv[1], 'rb').read()
class Head(HTMLParser):
    charset = None
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'meta' and (a.get('http-equiv') or '').lower() == 'content-type':
            for part in (a.get('content') or '').split(';'):
                k, _, v = part.strip().partition('=')
                if k.lower() == 'charset': self.charset = v
h = Head()
h.feed(raw.decode('ascii', 'replace'))
charset = h.charset or 'utf-8'
print(charset + '|' + raw.decode(charset, 'replace').encode('unicode_escape').decode('ascii'))
)");
    const QString Out = testutil::RunPython(Script, {Path}).trimmed();
    ASSERT_FALSE(Out.startsWith(QStringLiteral("<python failed"))) << S(Out);
    // The charset comes before the first bar, so the split holds even if the document text has
    // bars of its own.
    const qsizetype Bar = Out.indexOf(QLatin1Char('|'));
    EXPECT_EQ(S(Out.left(Bar)), "windows-1252");
    // The script prints escape sequences, so the expected text has a real backslash: the letter ó
    // arrives as the four characters \xf3.
    EXPECT_TRUE(Out.mid(Bar + 1).contains(QStringLiteral("relat\\xf3rio de a\\xe7\\xe3o"))) << S(Out);
}

TEST(ExportHtmlGrid, OneRowReportStillGetsItsColumns) {
    testutil::TExportPreview P;
    auto& W = P.Begin();
    W.StartPage();
    W.Font("Courier New", 10);
    W.Label("Conta", 8, 32, 100, 48);
    W.Label("Descrição", 200, 32, 380, 48);
    // The last argument is the alignment; 2 puts align=Right on the cell, while the two labels
    // that leave it out get a bare td.
    W.Label("Saldo", 400, 32, 480, 48, 2);
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    EXPECT_EQ(S(Export(P, QStringLiteral("linha.html"))),
              S(Head +
                Row({"<td>Conta</td>", QStringLiteral("<td>Descrição</td>"), "<td align=Right>Saldo</td>"}) +
                Tail));
    // Windows-1252 bytes on disk.
    EXPECT_TRUE(ReadBytes(testutil::TempPath(QStringLiteral("linha.html"))).contains("Descri\xe7\xe3o"));
}

// The grid: starts 0, 100, 200, 300 (row 0, right edge 400). Each case is one label on row 1.
TEST(ExportHtmlGrid, LabelsFindTheirColumnsAndSpans) {
    struct Case {
        const char* Name;
        SmallInt Left, Right;
        QStringList Row;
    };
    const QString V = QStringLiteral("<td>&nbsp;</td>");
    // The cells of every expected row, spans counted, add up to four columns, so the label under
    // test never adds a column. A right edge of 201 takes in the column that starts at 200 and
    // gives a span of three, while 250 ends inside that column and leaves it out, giving two.
    // Likewise 400 reaches the grid's right edge and takes in the last column, and 398 does not.
    const std::vector<Case> Cases{
        {"on a start", 100, 150, {V, "<td>T</td>", V, V}},
        {"between starts goes left", 150, 190, {V, "<td>T</td>", V, V}},
        {"right edge on the third start spans three", 0, 201, {"<td colspan=3>T</td>", V}},
        {"reaching into a column without its start", 0, 250, {"<td colspan=2>T</td>", V, V}},
        {"to the grid's right edge spans the rest", 100, 400, {V, "<td colspan=3>T</td>"}},
        {"short of the right edge, past the last start", 100, 398, {V, "<td colspan=2>T</td>", V}},
        {"past the last start", 320, 360, {V, V, V, "<td>T</td>"}},
        {"past the grid's right edge", 500, 560, {V, V, V, "<td>T</td>"}},
        {"left of the first start", -40, 10, {"<td>T</td>", V, V, V}},
    };
    for (const Case& C : Cases) {
        testutil::TExportPreview P;
        auto& W = P.Begin();
        W.StartPage();
        W.Font("Courier New", 10);
        // These four labels fix the grid. Their right edges meet the next start exactly, such as 0
        // to 100, and each still takes a single column, so touching a start is not enough to span
        // it.
        for (SmallInt X = 0; X < 400; X += 100)
            W.Label(QStringLiteral("c%1").arg(X), X, 0, static_cast<SmallInt>(X + 100), 16);
        W.Label("T", C.Left, 16, C.Right, 32);
        W.EndPage();
        ASSERT_TRUE(P.Finish()) << C.Name;
        const QString Html = Export(P, QStringLiteral("grade.html"));
        const QString Expected =
            Row({"<td>c0</td>", "<td>c100</td>", "<td>c200</td>", "<td>c300</td>"}) + Row(C.Row);
        EXPECT_EQ(S(Html), S(Head + Expected + Tail)) << C.Name;
    }
}

TEST(ExportHtmlCells, SharedCellsRulesAndBlanks) {
    testutil::TExportPreview P;
    auto& W = P.Begin();
    W.StartPage();
    W.Font("Courier New", 10);
    W.Label("a", 0, 0, 50, 16);
    W.Label("b", 100, 0, 150, 16);
    W.Label("c", 200, 0, 250, 16);
    // Row 1: a rule, and a second text in the same column.
    W.Label("____", 0, 16, 50, 32);
    // Has the same left edge as the rule above, so both go into the first column as two td
    // elements in a row and neither replaces the other.
    W.Label("x", 0, 16, 40, 32);
    // Blanks around the underscores do not stop the text from becoming a rule; a letter between
    // them, as in "_a_" below, does.
    W.Label("  __ ", 100, 16, 150, 32);
    // Row 2: "_a_" is text, blanks kept, an empty text.
    W.Label("_a_", 0, 32, 50, 48);
    W.Label("", 100, 32, 150, 48);
    // Row 3: blanks.
    W.Label("a  b   c", 0, 48, 50, 64);
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    // Runs of blanks alternate between a plain blank and &nbsp;, which keeps their width in a
    // browser: two blanks become " &nbsp;" and three become " &nbsp; ". Empty texts and columns
    // without a label both come out as a single &nbsp;.
    EXPECT_EQ(S(Export(P, QStringLiteral("celulas.html"))),
              S(Head + Row({"<td>a</td>", "<td>b</td>", "<td>c</td>"}) +
                Row({"<td><hr></td><td>x</td>", "<td><hr></td>", "<td>&nbsp;</td>"}) +
                Row({"<td>_a_</td>", "<td>&nbsp;</td>", "<td>&nbsp;</td>"}) +
                Row({"<td>a &nbsp;b &nbsp; c</td>", "<td>&nbsp;</td>", "<td>&nbsp;</td>"}) + Tail));
    // The no-break space character in place of "&nbsp;", as the byte 0xA0.
    const QString A0 = Export(P, QStringLiteral("a0.html"), 0, 0, true);
    const QString Nb = QString(QChar(0xA0));
    EXPECT_TRUE(A0.contains(QStringLiteral("<td>a") + Nb + Nb + QStringLiteral("b") + Nb + Nb + Nb + "c</td>"));
    EXPECT_TRUE(A0.contains(QStringLiteral("<td>") + Nb + QStringLiteral("</td>")));
    EXPECT_FALSE(A0.contains(QStringLiteral("&nbsp;")));
    EXPECT_TRUE(ReadBytes(testutil::TempPath(QStringLiteral("a0.html"))).contains("<td>\xa0</td>"));
}

// The first text sets the document's size (10); every case is one row with its own font item.
TEST(ExportHtmlCells, FontColourSizeStyleAndAlignment) {
    struct Case {
        SmallInt Size;
        Byte Style;
        Integer Color;
        Byte Alignment;
        const char* Cell;
    };
    // Size 10 is the document's size and gets no size attribute. The others fall into steps: 8
    // gives 1, 9 gives 2, 11 and 12 give 3, 13 to 17 give 4, 18 and 20 give 5, 24 and 30 give 6,
    // 36 and 40 give 7. Style is a set of bits, 1 for b, 2 for i and 4 for u, so 7 gives all three
    // and 8 gives none. Alignment 7 is no known value and adds no attribute.
    const std::vector<Case> Cases{
        {10, 0, 0x000000, 0, "<td>T</td>"},
        {8, 0, 0x000000, 0, "<td><font size=1>T</font></td>"},
        {9, 0, 0x000000, 0, "<td><font size=2>T</font></td>"},
        {11, 0, 0x000000, 0, "<td><font size=3>T</font></td>"},
        {12, 0, 0x000000, 0, "<td><font size=3>T</font></td>"},
        {13, 0, 0x000000, 0, "<td><font size=4>T</font></td>"},
        {14, 0, 0x000000, 0, "<td><font size=4>T</font></td>"},
        {17, 0, 0x000000, 0, "<td><font size=4>T</font></td>"},
        {18, 0, 0x000000, 0, "<td><font size=5>T</font></td>"},
        {20, 0, 0x000000, 0, "<td><font size=5>T</font></td>"},
        {24, 0, 0x000000, 0, "<td><font size=6>T</font></td>"},
        {30, 0, 0x000000, 0, "<td><font size=6>T</font></td>"},
        {36, 0, 0x000000, 0, "<td><font size=7>T</font></td>"},
        {40, 0, 0x000000, 0, "<td><font size=7>T</font></td>"},
        // TColor is 0x00BBGGRR; the attribute is #rrggbb, lower case.
        {10, 0, 0xCDAB12, 0, "<td><font color=#12abcd>T</font></td>"},
        {10, 0, 0x0000FF, 0, "<td><font color=#ff0000>T</font></td>"},
        {8, 0, 0xFFFFFF, 0, "<td><font color=#ffffff size=1>T</font></td>"},
        {10, 1, 0x000000, 0, "<td><b>T</td>"},
        {10, 2, 0x000000, 0, "<td><i>T</td>"},
        {10, 4, 0x000000, 0, "<td><u>T</td>"},
        {14, 7, 0x00FF00, 2, "<td align=Right><b><i><u><font color=#00ff00 size=4>T</font></td>"},
        {10, 8, 0x000000, 1, "<td align=Center>T</td>"},
        {10, 0, 0x000000, 7, "<td>T</td>"},
    };
    testutil::TExportPreview P;
    auto& W = P.Begin();
    W.StartPage();
    W.Font("Courier New", 10);
    // Comes before the cases so that the document's size stays 10 whatever their order is.
    W.Label("base", 0, 0, 50, 16);
    SmallInt Top = 16;
    for (const Case& C : Cases) {
        W.Font("Courier New", C.Size, C.Style, C.Color);
        W.Label("T", 0, Top, 50, static_cast<SmallInt>(Top + 16), C.Alignment);
        Top = static_cast<SmallInt>(Top + 16);
    }
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    const QString Html = Export(P, QStringLiteral("fontes.html"));
    // The dot does not match line breaks here, so this finds just rows with a single cell line,
    // which is what a report with one column has.
    static const QRegularExpression Tr(QStringLiteral("<tr>\r\n  (.*?)\r\n</tr>"));
    QStringList Cells;
    for (auto It = Tr.globalMatch(Html); It.hasNext();)
        Cells << It.next().captured(1);
    // Must hold before the loop indexes Cells by case number; the extra row is the one with
    // "base".
    ASSERT_EQ(Cells.size(), static_cast<qsizetype>(Cases.size()) + 1) << S(Html);
    EXPECT_EQ(S(Cells[0]), "<td>base</td>");
    for (std::size_t K = 0; K < Cases.size(); ++K) {
        const Case& C = Cases[K];
        EXPECT_EQ(S(Cells[static_cast<qsizetype>(K) + 1]), C.Cell)
            << "size " << C.Size << " style " << int(C.Style) << " color " << std::hex << C.Color;
    }
}

// Ten rows a page; rows dropped at the top of every page but the first and at the bottom of
// every page but the last; the page break on the first row of later pages.
TEST(ExportHtmlPages, HeaderAndFooterRowsDropped) {
    struct Case {
        Integer Cab, Rod;
        QStringList Page1, Page2;
        bool Break2;
    };
    // Both ends are included: Rows(1, 0, 7) names the eight rows p1r0 to p1r7.
    const auto Rows = [](int Page, int From, int To) {
        QStringList L;
        for (int R = From; R <= To; ++R)
            L << QStringLiteral("p%1r%2").arg(Page).arg(R);
        return L;
    };
    // With 3 and 2, page 1 loses rows 8 and 9 and page 2 loses rows 0 to 2. With 20 and 20, more
    // than a page holds, page 1 is left empty but page 2 keeps its last row, p2r9. The page break
    // belongs to a page's first row, so it is gone whenever Cab drops that row.
    const std::vector<Case> Cases{
        {0, 0, Rows(1, 0, 9), Rows(2, 0, 9), true},
        {0, 2, Rows(1, 0, 7), Rows(2, 0, 9), true},
        {3, 0, Rows(1, 0, 9), Rows(2, 3, 9), false},
        {3, 2, Rows(1, 0, 7), Rows(2, 3, 9), false},
        {20, 20, QStringList{}, Rows(2, 9, 9), false},
    };
    testutil::TExportPreview P;
    auto& W = P.Begin();
    for (int N = 1; N <= 2; ++N) {
        W.StartPage();
        W.Font("Courier New", 10);
        for (int R = 0; R < 10; ++R)
            W.Label(QStringLiteral("p%1r%2").arg(N).arg(R), 0, static_cast<SmallInt>(R * 16), 80,
                    static_cast<SmallInt>(R * 16 + 16));
        W.EndPage();
    }
    ASSERT_TRUE(P.Finish());
    // All cases export the one report to the same file name, so each run also has to overwrite the
    // file and start with no state left from the run before.
    for (const Case& C : Cases) {
        const QString Html = Export(P, QStringLiteral("paginas.html"), C.Cab, C.Rod);
        const QStringList Got = RowTexts(Html);
        EXPECT_EQ(S(Got.join(' ')), S((C.Page1 + C.Page2).join(' '))) << "cab " << C.Cab << " rod " << C.Rod;
        EXPECT_EQ(Html.count(QStringLiteral("page-break-before:always")), C.Break2 ? 1 : 0)
            << "cab " << C.Cab << " rod " << C.Rod;
        if (C.Break2) {
            EXPECT_TRUE(Html.contains(QStringLiteral("<tr style='page-break-before:always'>\r\n  <td>p2r0</td>")));
        }
    }
}

// The grid holds each column start once: a row that stands at the same top on the next page is
// a row of its own, and texts that share a left edge share its column.
TEST(ExportHtmlGrid, NoEmptyDuplicateColumns) {
    struct TLabel {
        QString Text;
        SmallInt Left, Top, Right;
    };
    struct Case {
        const char* Name;
        std::vector<std::vector<TLabel>> Pages;
        QString Rows;
    };
    const QString V = QStringLiteral("<td>&nbsp;</td>");
    // In the first case both pages stand at top 32 and the second page's row must not be merged
    // into the first page's. In the second case page 2 begins at top 16, and a blank row that
    // carries the page break comes before its texts. In the third case x and y share the left edge
    // 8 and the grid still has two columns, not three.
    const std::vector<Case> Cases{
        {"one row a page at one top",
         {{{"Conta", 8, 32, 100}, {"Saldo", 200, 32, 280}}, {{"Caixa", 8, 32, 100}, {"10,00", 200, 32, 280}}},
         Row({"<td>Conta</td>", "<td>Saldo</td>"}) + Row({"<td>Caixa</td>", "<td>10,00</td>"}, true)},
        {"a page's last row at the next page's first top",
         {{{"a", 8, 0, 100}, {"b", 200, 0, 280}, {"c", 8, 16, 100}, {"d", 200, 16, 280}},
          {{"e", 8, 16, 100}, {"f", 200, 16, 280}}},
         Row({"<td>a</td>", "<td>b</td>"}) + Row({"<td>c</td>", "<td>d</td>"}) + Row({V, V}, true) +
             Row({"<td>e</td>", "<td>f</td>"})},
        {"two texts at one left",
         {{{"x", 8, 0, 100}, {"y", 8, 0, 60}, {"z", 200, 0, 280}, {"u", 8, 16, 100}, {"v", 200, 16, 280}}},
         Row({"<td>x</td><td>y</td>", "<td>z</td>"}) + Row({"<td>u</td>", "<td>v</td>"})},
    };
    for (const Case& C : Cases) {
        testutil::TExportPreview P;
        auto& W = P.Begin();
        for (const auto& Page : C.Pages) {
            W.StartPage();
            W.Font("Courier New", 10);
            for (const TLabel& L : Page)
                W.Label(L.Text, L.Left, L.Top, L.Right, static_cast<SmallInt>(L.Top + 16));
            W.EndPage();
        }
        ASSERT_TRUE(P.Finish()) << C.Name;
        const QString Html = Export(P, QStringLiteral("colunas.html"));
        EXPECT_EQ(S(Html), S(Head + C.Rows + Tail)) << C.Name;
    }
}

// Python's parser (file read as cp1252) finds each text in its own cell and no element that a
// text tried to open.
TEST(ExportHtmlParsed, TextsStayTextInTheirCells) {
    const QString Long = QString(10000, QLatin1Char('x'));
    // Covers markup characters, an entity typed as text, a line break, control characters, closing
    // tags that would end the table, letters outside Windows-1252 and a very long text. The
    // control character literal is split before "fim" because the f would otherwise be read as one
    // more hex digit of \x7f.
    const QStringList Texts{QStringLiteral("<b>&"),
                            QStringLiteral("<script>alert(\"x\")</script>"),
                            QStringLiteral("\"aspas\" & 'apóstrofo' €"),
                            QStringLiteral("a&nbsp;b"),
                            QStringLiteral("linha 1\r\nlinha 2"),
                            QStringLiteral("ctl\x01\x07\x1f\x7f" "fim"),
                            QStringLiteral("</td></tr></table><img src=x onerror=alert(1)>"),
                            QStringLiteral("中文"),
                            Long};
    testutil::TExportPreview P;
    auto& W = P.Begin();
    W.StartPage();
    W.Font("Courier New", 10);
    SmallInt Top = 0;
    for (const QString& T : Texts) {
        W.Label(T, 0, Top, 80, static_cast<SmallInt>(Top + 16));
        // A harmless neighbour in the second column: if a text broke out of its cell, this one
        // would be lost or land in the wrong place.
        W.Label(QStringLiteral("ao lado"), 100, Top, 180, static_cast<SmallInt>(Top + 16));
        Top = static_cast<SmallInt>(Top + 16);
    }
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    const QString Path = testutil::TempPath(QStringLiteral("hostil.html"));
    ASSERT_TRUE(P.Export(nrwexHtml, Path));
    // Collects the text of each td by row and the name of each element opened. Character
    // references are resolved by the parser, so an escaped text comes back as it was typed. Text
    // outside a cell is ignored, since cell is None there.
    const QString Script = QStringLiteral(R"(
import sys, json
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell, self.tags, self.depth = [], None, [], 0
    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        if tag == 'tr': self.rows.append([])
        elif tag == 'td': self.cell = ''
    def handle_endtag(self, tag):
        if tag == 'td' and self.cell is not None:
            self.rows[-1].append(self.cell); self.cell = None
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
p = P()
p.feed(open(sys.argv[1], encoding='cp1252').read())
p.close()
print(json.dumps({'rows': p.rows, 'tags': sorted(set(p.tags))}, ensure_ascii=True))
)");
    const QString Out = testutil::RunPython(Script, {Path});
    ASSERT_FALSE(Out.startsWith(QStringLiteral("<python failed"))) << S(Out);
    const QJsonDocument Doc = QJsonDocument::fromJson(Out.toUtf8());
    ASSERT_TRUE(Doc.isObject()) << S(Out);
    QStringList Tags;
    for (const QJsonValue V : Doc[QStringLiteral("tags")].toArray())
        Tags << V.toString();
    // The br comes from the text with a line break and is the one element that a text may cause. A
    // script, img or b in this list would mean that a text had been taken as markup.
    EXPECT_EQ(S(Tags.join(',')), "body,br,head,html,meta,table,td,tr");
    const QJsonArray Rows = Doc[QStringLiteral("rows")].toArray();
    ASSERT_EQ(Rows.size(), Texts.size());
    // The br carries no text, so the two lines join without a gap. The four control characters
    // come back as four blanks, and each Chinese character as one question mark.
    const QStringList Expected{QStringLiteral("<b>&"),
                               QStringLiteral("<script>alert(\"x\")</script>"),
                               QStringLiteral("\"aspas\" & 'apóstrofo' €"),
                               QStringLiteral("a&nbsp;b"),
                               QStringLiteral("linha 1linha 2"),
                               QStringLiteral("ctl    fim"),
                               QStringLiteral("</td></tr></table><img src=x onerror=alert(1)>"),
                               QStringLiteral("??"),
                               Long};
    for (qsizetype K = 0; K < Rows.size(); ++K) {
        const QJsonArray Cells = Rows[K].toArray();
        ASSERT_EQ(Cells.size(), 2) << "row " << K;
        // Repeated blanks are written partly as &nbsp;, which the parser turns into the no-break
        // character, so it is made a plain blank before comparing. The typed "&nbsp;" is not
        // affected, because it comes back as six ordinary characters.
        EXPECT_EQ(S(Cells[0].toString().replace(QChar(0xA0), QLatin1Char(' '))), S(Expected[K])) << "row " << K;
        EXPECT_EQ(S(Cells[1].toString()), "ao lado") << "row " << K;
    }
}

// Rectangles and grids from a damaged store: bounded tables, well-formed documents.
TEST(ExportHtmlBadInput, AbsurdRectanglesAndGrids) {
    struct Case {
        const char* Name;
        Double GridY;
        std::vector<std::vector<SmallInt>> Labels;  // left, top, right, bottom
    };
    // The rectangles go to the ends of SmallInt, with right edges left of left edges and bottoms
    // above tops. A grid step of 0 is included because a row position cannot be found by dividing
    // by it.
    const std::vector<Case> Cases{
        {"row height 1, a label far down", 16, {{0, 0, 50, 16}, {0, 1, 50, 17}, {0, 30000, 50, 30016}}},
        {"negative tops", 16, {{0, -500, 50, -480}, {0, -32768, 50, 0}, {0, 0, 50, 16}}},
        {"huge and inverted rectangles", 16, {{-32768, 0, 32767, 16}, {32767, 32767, -32768, -32768}, {5, 5, 4, 4}}},
        {"grid 0", 0, {{0, 0, 50, 16}}},
        {"grid 0, one row only", 0, {{0, 100, 50, 116}, {60, 100, 90, 116}}},
    };
    for (const Case& C : Cases) {
        testutil::TExportPreview P;
        auto& W = P.Begin();
        W.StartPage(8, C.GridY);
        W.Font("Courier New", 10);
        for (const auto& L : C.Labels)
            W.Label(QStringLiteral("t"), L[0], L[1], L[2], L[3]);
        // Many labels on one row make a wide grid.
        for (int K = 0; K < 3000; ++K)
            W.Label(QStringLiteral("w"), static_cast<SmallInt>(K * 10), 2, static_cast<SmallInt>(K * 10 + 5), 18);
        W.EndPage();
        ASSERT_TRUE(P.Finish()) << C.Name;
        const QString Path = testutil::TempPath(QStringLiteral("absurdo.html"));
        ASSERT_TRUE(P.Export(nrwexHtml, Path)) << C.Name;
        const QByteArray Bytes = ReadBytes(Path);
        EXPECT_TRUE(Bytes.startsWith(Head.toLatin1())) << C.Name;
        EXPECT_TRUE(Bytes.endsWith(Tail.toLatin1())) << C.Name;
        // A blank cell with its line start takes 19 bytes, so a row of 3000 of them takes about
        // 57,000 and the limit leaves room for some 730 such rows. One row per 16 units down to
        // the label at 30000 would be about 1875 rows and well over it.
        EXPECT_LT(Bytes.size(), 40 * 1024 * 1024) << C.Name;
        // The opening tag is counted without its closing bracket so that rows with a page-break
        // style are included.
        EXPECT_EQ(Bytes.count("<tr"), Bytes.count("</tr>")) << C.Name;
    }
}

// With Separar each caption group is one document and both passes see every page; pages
// before the first caption go into the file named FileName itself.
TEST(ExportHtmlSeparar, OneDocumentPerCaption) {
    struct Case {
        const char* Name;
        QStringList Captions;  // "" : no caption item
        QStringList Files;     // suffixes of the files written, in order
        QStringList Pages;     // pages of each file, as "1,2"
    };
    // In the second case the page without a caption forms a group of its own with an empty suffix,
    // so it is written to sep.html, and pages 2 and 3 follow in sepA.html.
    const std::vector<Case> Cases{
        {"A A B", {"A", "A", "B"}, {"A", "B"}, {"1,2", "3"}},
        {"a page before the first caption", {"", "A", "A", "B"}, {"", "A", "B"}, {"1", "2,3", "4"}},
    };
    for (const Case& C : Cases) {
        testutil::TExportPreview P;
        auto& W = P.Begin();
        for (int N = 0; N < C.Captions.size(); ++N) {
            W.StartPage();
            // An empty entry writes no caption item at all, which is not the same as a caption
            // with an empty text.
            if (!C.Captions[N].isEmpty())
                W.Caption(C.Captions[N], QString());
            W.Font("Courier New", 10);
            // Two rows a page, so that the first row of a page does not continue the last row of
            // the page before.
            W.Label(QStringLiteral("p%1").arg(N + 1), 0, 0, 50, 16);
            W.Label(QStringLiteral("x"), 100, 0, 150, 16);
            W.Label(QStringLiteral("y"), 0, 16, 50, 32);
            W.EndPage();
        }
        ASSERT_TRUE(P.Finish()) << C.Name;
        ASSERT_TRUE(P.Export(nrwexHtml, testutil::TempPath(QStringLiteral("sep.html")), true)) << C.Name;
        QStringList Files;
        // The caption goes between the name and its extension: "A" gives sepA.html.
        for (const QString& F : C.Files)
            Files << testutil::TempPath(QStringLiteral("sep%1.html").arg(F));
        // The names are compared as one joined string, so their order and the separator between
        // groups are checked too.
        EXPECT_EQ(S(P.Preview().ArquivosGerados), S(Files.join(nrwExport::SeparadorGrupos))) << C.Name;
        const QString Y = Row({"<td>y</td>", "<td>&nbsp;</td>"});
        for (int K = 0; K < Files.size(); ++K) {
            QString Expected = Head;
            // The break depends on the page's number in the whole report and not on its place in
            // the file: page 3 is the first page of sepB.html and its first row still has the
            // break. Page 1 alone goes without.
            for (const QString& N : C.Pages[K].split(QLatin1Char(',')))
                Expected += Row({QStringLiteral("<td>p%1</td>").arg(N), "<td>x</td>"}, N != QLatin1String("1")) + Y;
            EXPECT_EQ(S(ReadHtml(Files[K])), S(Expected + Tail)) << C.Name << ", file " << K;
        }
    }
}

}  // namespace
