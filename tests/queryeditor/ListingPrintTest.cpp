// Direct printing of a definition's result set as a listing: a definition over a table of 100
// rows runs on embedded Firebird and on PostgreSQL, prints to a 300 dpi Letter PDF file printer
// (and once to a queue of the test environment's CUPS server), and the PDF is read back with
// pdftotext -bbox, pdfinfo and pdftoppm (poppler-utils).
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "platform/db/Fields.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/Numbers.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Graphics.h"
#include "query/npqClass/npqEditorHooks.h"
#include "queryeditor/npqPrint.h"
#include "queryeditor/npqQueryEditor.h"
#include "tests/query/SchemaFixture.h"
#include "tests/query/SqlFixture.h"
#include "tests/queryeditor/ServerModel.h"
#include "tests/support/FilaCups.h"
#include "tests/support/TresBancos.h"

namespace {

using tresbancos::TBanco;

// The simulated printer, the font metrics and the page rendering share this value, so a pixel of a
// rendered page is a pixel of the printer canvas. The literals in the expectations follow from it
// too: 150 for a half-inch margin, 2550 x 3300 for a Letter sheet.
constexpr int Dpi = 300;
// The IDs run from 1 to this number, so the tests can take "Nome100" as the last record and 1000
// as a code no record reaches.
constexpr int Rows = 100;
// Points per printer pixel.
constexpr double Pt = 72.0 / Dpi;

// A word and its box in points, with the origin at the top left of the page: Y0 is the upper edge
// and Y1 the lower one. Divide by Pt to get printer pixels.
struct TWord {
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    QString Text;
    double CenterX() const { return (X0 + X1) / 2; }
};

// One page with its words in the order pdftotext gave them. The landscape test reads the order of
// the column titles from it.
struct TPdfPage {
    double Width = 0, Height = 0;
    std::vector<TWord> Words;
    QStringList Texts() const {
        QStringList L;
        for (const TWord& W : Words) L << W.Text;
        return L;
    }
    // Matches one whole word exactly and returns the first hit, so "Listagem de clientes" is
    // looked up by "Listagem". The pointer leads into Words and holds as long as that vector is
    // neither changed nor destroyed.
    const TWord* Find(const QString& Text) const {
        for (const TWord& W : Words) {
            if (W.Text == Text) return &W;
        }
        return nullptr;
    }
};

// Runs a command line tool to its end and returns its standard output. A tool that doesn't start
// or takes over 60 seconds marks the test as failed without stopping it, and the caller goes on
// with whatever output there is. For pdftoppm the result is the file it writes, and the returned
// text is ignored.
QString Tool(const QString& Program, const QStringList& Arguments) {
    QProcess P;
    P.start(Program, Arguments);
    EXPECT_TRUE(P.waitForFinished(60000)) << S(Program) << " (poppler-utils) must be installed";
    return QString::fromUtf8(P.readAllStandardOutput());
}

// The ampersand must come last: "&amp;lt;" stands for the text "&lt;", and replacing "&amp;" first
// would turn it into "<".
QString Unescape(QString Text) {
    return Text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
}

// The pages and words of a PDF as pdftotext -bbox gives them (points, y downwards).
std::vector<TPdfPage> ReadPdf(const QString& File) {
    // The final "-" sends the result to standard output instead of a file beside the PDF.
    const QString Html = Tool("pdftotext", {"-bbox", File, "-"});
    static const QRegularExpression PageRe(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    // The text group can stop at the first "<" because pdftotext escapes that character within
    // words; Unescape restores it afterwards.
    static const QRegularExpression WordRe(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<TPdfPage> Pages;
    // The page element precedes its words, so a word belongs to the page added last. A word met
    // before any page is dropped, which keeps back() from being called on an empty vector.
    for (const QString& Line : Html.split('\n')) {
        if (const auto M = PageRe.match(Line); M.hasMatch()) {
            Pages.push_back({M.captured(1).toDouble(), M.captured(2).toDouble(), {}});
        } else if (const auto W = WordRe.match(Line); W.hasMatch() && !Pages.empty()) {
            Pages.back().Words.push_back({W.captured(1).toDouble(), W.captured(2).toDouble(), W.captured(3).toDouble(),
                                          W.captured(4).toDouble(), Unescape(W.captured(5))});
        }
    }
    return Pages;
}

// Page Number (1-based) of the PDF rendered at the printer's resolution, in grey.
QImage RenderPage(const QString& File, int Number) {
    // The directory and the PNG in it are deleted on return, by which time the image has been
    // loaded into memory.
    QTemporaryDir Dir;
    const QString Base = Dir.filePath("p");
    // With -singlefile the output name is the base plus ".png", without the page number that
    // pdftoppm otherwise appends; the load below depends on that name.
    Tool("pdftoppm", {"-gray", "-png", "-r", QString::number(Dpi), "-f", QString::number(Number), "-l",
                     QString::number(Number), "-singlefile", File, Base});
    return QImage(Base + ".png").convertToFormat(QImage::Format_Grayscale8);
}

// Dark pixels of the image's row Y between X0 and X1.
int DarkInRow(const QImage& Image, int Y, int X0, int X1) {
    int Count = 0;
    for (int X = X0; X < X1; ++X) {
        // Grey levels from 128 up count as paper, so the pale fringe of smoothed edges isn't taken
        // for ink. X1 itself is not examined.
        Count += qGray(Image.pixel(X, Y)) < 128 ? 1 : 0;
    }
    return Count;
}

// Dark pixels in the rectangle.
int DarkIn(const QImage& Image, const TRect& R) {
    int Count = 0;
    // Right and Bottom are exclusive, so rectangles that share an edge don't count a pixel twice.
    for (int Y = R.Top; Y < R.Bottom; ++Y) Count += DarkInRow(Image, Y, R.Left, R.Right);
    return Count;
}

// The printer canvas height of "Tg", and width of "T", in Font at the printer's resolution.
struct TFontMetrics {
    Integer LineHeight = 0;
    Integer T = 0;
};
// Measures on the printer's own canvas, so the tests predict positions from the same text metrics
// the listing is drawn with. It changes the font of that shared canvas.
TFontMetrics MetricsOf(const TFont* Font, bool Bold = false) {
    TCanvas* C = rtl::Printer().Canvas();
    C->Font()->Assign(const_cast<TFont*>(Font));
    C->Font()->SetPixelsPerInch(Dpi);
    // The size is set after the resolution, so that the font has its point size at 300 dpi and not
    // at the resolution it came with.
    C->Font()->SetSize(Font->Size());
    // Bold is added to the styles the font already has. The underlines of the column titles are
    // measured this way, the record cells without it.
    if (Bold) C->Font()->SetStyle(C->Font()->Style() + TFontStyles{fsBold});
    return {C->TextHeight("Tg"), C->TextWidth("T")};
}

// The expected cell width in pixels: three quarters of the display width in characters times the
// width of "T". With 6 characters and a "T" of 20 pixels, 120 less 30 gives 90. A negative display
// width counts as 0 and gives 0.
Integer ColumnWidth(Integer DisplayWidth, Integer T) {
    const Integer W = std::max(DisplayWidth, 0) * T;
    return W - static_cast<Integer>(rtl::Round(W * 0.25));
}

// A file printer on Letter paper at 300 dpi, the one printer there is.
TPrinterInfo LetterFilePrinter(const QString& File) {
    TPrinterInfo Info;
    Info.Name = "Listagem";
    Info.Port = "FILE:";
    Info.FileName = File;
    Info.Default = true;
    Info.XDpi = Info.YDpi = Dpi;
    // These are 8.5 x 11 inches in millimetres, which at 300 dpi gives the 2550 x 3300 pixels the
    // tests expect.
    Info.PaperWidthMm = 215.9;
    Info.PaperHeightMm = 279.4;
    return Info;
}

// Each test gets a fresh table, definition and PDF path, changes the definition if it needs to,
// runs and prints it, and then examines Out. The field tags, MarginPixels and FooterStart are read
// after printing, because the run is what fills them in.
class ListingPrint : public ::testing::TestWithParam<TBanco> {
protected:
    void SetUp() override {
        TnpqPowerQuery::InstallSelectBuilder();
        // The hook is global and may still be set by another test.
        // ResultsOfTheRunAndOfPrintRecords needs it empty, since it first expects PrintRecords to
        // raise and then installs the editor.
        npqEditor::Hooks().PrintRecords = nullptr;
        Banco = std::make_unique<tresbancos::TBancoTeste>(GetParam(), QStringLiteral("lst"));
        nTipos::SetTipoConAtual(Banco->Tipo());
        // The text column types come from the database under test, as their declarations differ
        // between the servers.
        QStringList Sql{QStringLiteral("create table LISTA (ID integer, NOME %1, VALOR double precision, OBS %2, ATIVO boolean)")
                            .arg(Banco->Texto(40), Banco->Texto(300))};
        // Three records are special: 2 has a name with a character that is escaped in the
        // pdftotext output, 3 a name of blanks, and 4 a note far wider than its column. Tests that
        // look for ordinary names must avoid "Nome002" and "Nome003", which don't exist.
        for (int I = 1; I <= Rows; ++I) {
            QString Nome = QStringLiteral("Nome%1").arg(I, 3, 10, QChar('0'));
            QString Obs = QStringLiteral("Obs%1").arg(I, 3, 10, QChar('0'));
            if (I == 2) Nome = "A&B";
            if (I == 3) Nome = "   ";
            if (I == 4) Obs = Digits300();
            Sql << QStringLiteral("insert into LISTA values (%1, '%2', %3, '%4', %5)")
                       .arg(I)
                       .arg(Nome)
                       .arg(I * 12.5)
                       .arg(Obs, I % 2 == 0 ? QStringLiteral("true") : QStringLiteral("false"));
        }
        Banco->Executar(Sql);
        Con.SetName(QStringLiteral("BASE"));
        Banco->Configurar(Con);
        Banco->Abrir(Con);

        TnpqTable* T = D.Model.Tables(D.Model.CreateTable("BASE", "LISTA", "LISTA"));
        T->CreateField("ID", "ID", ftInteger, 0);
        T->CreateField("NOME", "NOME", ftString, 40);
        T->CreateField("VALOR", "VALOR", ftFloat, 0);
        T->CreateField("OBS", "OBS", ftString, 300);
        // ATIVO is known to the model but isn't a column of the listing here; the test of the
        // column without width adds it.
        T->CreateField("ATIVO", "ATIVO", ftBoolean, 0);
        DataSet->SetName("Principal");
        DataSet->SetSQLConnection(&Con);
        D.Def.SetDataQuery(DataSet);
        D.Q->AddTable("LISTA", "L");
        // The ascending sort fixes the order of the records. The checks on line positions, on the
        // sequence 1 to 100 and on the first record after printing rest on it.
        Column("ID", "Codigo", "Código", 6, taRightJustify)->SetSort(npqSortAscending);
        Column("NOME", "Nome", "Nome", 20, taCenter);
        Column("VALOR", "Valor", "Valor", 12, taRightJustify);
        Column("OBS", "Obs", "Observação", 10, taLeftJustify);

        TnpqPage* Page = D.Def.Page();
        for (TFont* F : {Page->TitleFont(), Page->HeaderFont(), Page->RecordFont(), Page->FooterFont()}) {
            F->SetName("Arial");
        }
        // Half an inch on each side is 150 pixels at 300 dpi, the number used as left and top
        // margin throughout the tests.
        Page->SetMarginLeft(0.5);
        Page->SetMarginTop(0.5);
        Page->SetMarginRight(0.5);
        Page->SetMarginBottom(0.5);
        Page->SetTitleCaption("Listagem de clientes");
        Page->SetHeaderCaption("Cabeçalho");
        Page->SetFooterCaption("Rodapé");

        rtl::ResetPrinters();
        // The lambda holds its own copy of the path and builds the printer list anew at each call,
        // so the file printer is the single printer on offer.
        rtl::SetPrinterSource([File = Out] { return QList<TPrinterInfo>{LetterFilePrinter(File)}; });
    }
    void TearDown() override {
        // A test that stopped early can leave a job open on the global printer, and the next
        // PrintQuery would then answer False because the printer is busy.
        if (rtl::Printer().Printing()) rtl::Printer().Abort();
        rtl::ResetPrinters();
        npqEditor::Hooks().PrintRecords = nullptr;
        nDMConexao_U::nDMConexao = nullptr;
        // The connection is closed while Banco, which configured it for its database, still
        // exists.
        Con.Close();
        Banco.reset();
        nTipos::ResetTipoConAtual();
    }

    // The digits repeat in tens, so a cut is easy to recognise: the first 255 characters end in
    // "01234".
    static QString Digits300() {
        QString Text;
        while (Text.size() < 300) Text += "0123456789";
        return Text;
    }

    // Adds a field of table L to the query and sets how it is shown. Width is in characters and
    // reappears as the field's display width, from which ColumnWidth gets the pixels. The caption
    // is decoded as UTF-8 because of its accents.
    TnpqQueryValue* Column(const char* Field, const char* Alias, const char* Caption, Integer Width,
                           TAlignment Alignment) {
        TnpqQueryValue* V = D.Column(D.Q, "L", Field, Alias);
        V->SetCaption(QString::fromUtf8(Caption));
        V->SetWidth(Width);
        V->SetAlignment(Alignment);
        return V;
    }

    // Runs the definition; the notes Execute shows about the fields' definitions are answered
    // unseen.
    bool Execute() { return qetest::ExecuteQuietly(D.Def); }
    // Runs the definition and prints it through the print dialog, confirmed.
    bool ExecuteAndPrint(const QStringList* Names = nullptr) {
        // A fatal ASSERT can't be used in a function that returns a value, so a failed run is
        // recorded here and printing is still attempted.
        EXPECT_TRUE(Execute());
        // The answer has to be queued before PrintQuery, which opens the dialog during the call.
        Script.ExpectModal("PrintDialog").Answer(mrOk);
        return npqPrint::PrintQuery(&D.Def, 1, 999, Names, nullptr);
    }
    // The index follows the dataset's field order, so a column inserted before others shifts it.
    // In the default definition 0 to 3 are Codigo, Nome, Valor and Obs.
    TField* Field(int I) const { return DataSet->Fields()->Fields(I); }

    // Lines per page of the listing as the metrics give them.
    std::vector<int> ExpectedLinesPerPage(int Records) {
        // Lays out the pages a second time from the metrics, independently of the printed result.
        // The margins and FooterStart come from the definition, so it must have been printed
        // first.
        const TnpqPage* Page = D.Def.Page();
        const Integer Title = MetricsOf(Page->TitleFont()).LineHeight;
        const Integer Header = MetricsOf(Page->HeaderFont()).LineHeight;
        const Integer Line = MetricsOf(Page->RecordFont()).LineHeight;
        const bool HasTitle = !Page->TitleCaption().trimmed().isEmpty();
        const bool HasHeader = !Page->HeaderCaption().trimmed().isEmpty();
        std::vector<int> Pages;
        for (int Left = Records; Left > 0;) {
            // The title takes space on the first page, which is recognised by the list of pages
            // still being empty.
            Integer Y = D.Def.MarginPixels.Top + (Pages.empty() && HasTitle ? Title : 0);
            Y += HasHeader ? Header : 0;
            // The empty line separates the column titles from a title or header above them. With
            // neither on the page it is left out and the column titles start at the margin.
            Y += (HasHeader || (Pages.empty() && HasTitle)) ? Line : 0;
            // The column titles take one line, and a third of a line separates them from the first
            // record.
            Y += Line + static_cast<Integer>(rtl::Round(Line / 3.0));
            int Lines = 0;
            // The space is tested after a record is placed, so a page takes at least one record
            // even when it has no room, and the outer loop always ends. With Y at 600, lines of 50
            // and FooterStart at 700, two records fit: after the second, Y is 700 and no longer
            // below the limit.
            do {
                ++Lines;
                --Left;
                Y += Line;
            } while (Y < D.Def.FooterStart && Left > 0);
            Pages.push_back(Lines);
        }
        return Pages;
    }

    // The whole numbers printed in the first column of a page, top to bottom.
    std::vector<int> Codes(const TPdfPage& Page) const {
        std::vector<int> Codes;
        // The tag holds the column's left edge in printer pixels, set by the print run; adding the
        // cell width for 6 characters gives the right edge, converted to points.
        const double Right = (Field(0)->Tag() + ColumnWidth(6, MetricsOf(D.Def.Page()->RecordFont()).T)) * Pt;
        for (const TWord& W : Page.Words) {
            bool Ok = false;
            const int N = W.Text.toInt(&Ok);
            // Position matters as well as the number, because an amount can be whole too: record 2
            // has 25. One point of tolerance on each side absorbs rounding in the PDF.
            if (Ok && W.X1 <= Right + 1 && W.X0 >= Field(0)->Tag() * Pt - 1) Codes.push_back(N);
        }
        return Codes;
    }

    std::unique_ptr<tresbancos::TBancoTeste> Banco;
    TnSQLConnection Con;
    TSqlDefinition D;
    TComponent Holder;
    // Holder owns the dataset and frees it. Holder is declared after Con, so the dataset goes
    // before the connection it uses.
    TnSQLDataSet* DataSet = new TnSQLDataSet(&Holder);
    QTemporaryDir Dir;
    // Built from Dir and therefore declared after it. The directory, with any PDF in it,
    // disappears with the fixture.
    const QString Out = Dir.filePath("listagem.pdf");
    TScriptedInteraction Script;
    // Makes Script answer the dialogs and messages for the fixture's lifetime. It is declared last
    // so that it is destroyed before the Script it refers to.
    rtl::TInteractionGuard Guard{Script};
};

TEST_P(ListingPrint, PagesFollowTheMetricsWithTitleHeaderColumnTitlesRecordsAndFooter) {
    ASSERT_TRUE(ExecuteAndPrint());
    // Verify returns an empty text when the dialogs went as scripted, and otherwise a description
    // that shows in the failure.
    EXPECT_EQ(S(Script.Verify()), "");

    // Metrics at 300 ppi on Letter with half-inch margins.
    EXPECT_EQ(D.Def.PixelsPerInch, 300);
    EXPECT_EQ(D.Def.PagePixels, TPoint(2550, 3300));
    EXPECT_EQ(D.Def.MarginPixels, TRect(150, 150, 150, 150));
    EXPECT_EQ(D.Def.GutterWidth, 45);
    const TnpqPage* Page = D.Def.Page();
    const TFontMetrics Record = MetricsOf(Page->RecordFont());
    const TFontMetrics Footer = MetricsOf(Page->FooterFont());
    // The footer area is reserved from the bottom up: the margin, three record lines and one
    // footer line. With both line heights at 50 it starts at 3300 - 300 - 50 = 2950, and the rule
    // lies one record line lower, at 3000.
    EXPECT_EQ(D.Def.FooterStart, 3300 - (150 + 3 * Record.LineHeight) - Footer.LineHeight);
    // Columns: each starts its width and the gutter after the one before.
    const Integer Widths[] = {6, 20, 12, 10};
    // With a "T" of 20 pixels the columns would start at 150, 285, 630 and 855: the cells are 90,
    // 300 and 180 wide, each followed by the gutter of 45.
    Integer X = 150;
    for (int I = 0; I < 4; ++I) {
        EXPECT_EQ(Field(I)->Tag(), X) << I;
        X += ColumnWidth(Widths[I], Record.T) + 45;
    }

    const std::vector<TPdfPage> Pdf = ReadPdf(Out);
    const std::vector<int> Expected = ExpectedLinesPerPage(Rows);
    // A single page would leave the repetition of the header and the page breaks untested.
    ASSERT_GT(Expected.size(), 1u);
    ASSERT_EQ(Pdf.size(), Expected.size());
    EXPECT_EQ(D.Def.PageNo(), static_cast<Integer>(Expected.size()));
    EXPECT_TRUE(Tool("pdfinfo", {Out}).contains(QRegularExpression(R"(Page size:\s+612 x 792 pts)")));

    std::vector<int> All;
    for (std::size_t P = 0; P < Pdf.size(); ++P) {
        const TPdfPage& Pg = Pdf[P];
        SCOPED_TRACE(testing::Message() << "page " << P + 1);
        const std::vector<int> Lines = Codes(Pg);
        EXPECT_EQ(static_cast<int>(Lines.size()), Expected[P]);
        // Gathering the codes over the pages lets the check after the loop find a record lost,
        // repeated or out of order at a page break, which the counts per page alone might hide.
        All.insert(All.end(), Lines.begin(), Lines.end());
        // The title on the first page only, at the top margin; the header on every page.
        EXPECT_EQ(Pg.Find("Listagem") != nullptr, P == 0);
        const TWord* Header = Pg.Find("Cabeçalho");
        ASSERT_NE(Header, nullptr);
        // The header moves down by the title's height on the first page and sits at the margin on
        // the others.
        const Integer HeaderY = 150 + (P == 0 ? MetricsOf(Page->TitleFont()).LineHeight : 0);
        // The tolerance of 2 points is about 8 printer pixels.
        EXPECT_NEAR(Header->Y0, HeaderY * Pt, 2.0);
        EXPECT_NEAR(Header->X0, 150 * Pt, 1.5);
        if (P == 0) {
            EXPECT_NEAR(Pg.Find("Listagem")->Y0, 150 * Pt, 2.0);
        }
        // Column titles after one empty line, each at its column.
        const Integer TitlesY = HeaderY + MetricsOf(Page->HeaderFont()).LineHeight + Record.LineHeight;
        for (int I = 0; I < 4; ++I) {
            const TWord* Caption = Pg.Find(Field(I)->DisplayLabel());
            ASSERT_NE(Caption, nullptr) << S(Field(I)->DisplayLabel());
            EXPECT_NEAR(Caption->X0, Field(I)->Tag() * Pt, 1.5);
            EXPECT_NEAR(Caption->Y0, TitlesY * Pt, 2.0);
        }
        // The footer caption half a footer line under the rule, and nothing else down there:
        // no page number, total or count.
        const Integer RuleY = D.Def.FooterStart + Record.LineHeight;
        const TWord* Rodape = Pg.Find("Rodapé");
        ASSERT_NE(Rodape, nullptr);
        EXPECT_NEAR(Rodape->Y0, (RuleY + rtl::Round(Footer.LineHeight / 2.0)) * Pt, 2.0);
        for (const TWord& W : Pg.Words) {
            if (W.Y0 > RuleY * Pt) EXPECT_EQ(S(W.Text), "Rodapé");
        }
    }
    std::vector<int> Order(Rows);
    for (int I = 0; I < Rows; ++I) Order[I] = I + 1;
    EXPECT_EQ(All, Order);

    // Afterwards: on the first record, controls enabled, normal cursor, the job done.
    EXPECT_TRUE(DataSet->Bof());
    EXPECT_EQ(Field(0)->AsInteger(), 1);
    EXPECT_FALSE(DataSet->ControlsDisabled());
    EXPECT_EQ(rtl::Screen().Cursor(), crDefault);
    EXPECT_FALSE(rtl::Printer().Printing());
}

TEST_P(ListingPrint, RulesUnderlinesAndCellsOnTheSheet) {
    ASSERT_TRUE(ExecuteAndPrint());
    const std::vector<TPdfPage> Pdf = ReadPdf(Out);
    ASSERT_FALSE(Pdf.empty());
    const TPdfPage& First = Pdf[0];
    const TnpqPage* Page = D.Def.Page();
    const TFontMetrics Record = MetricsOf(Page->RecordFont());
    const TFontMetrics Bold = MetricsOf(Page->RecordFont(), true);
    const Integer TitlesY = 150 + MetricsOf(Page->TitleFont()).LineHeight +
                            MetricsOf(Page->HeaderFont()).LineHeight + Record.LineHeight;
    const Integer FirstLineY = TitlesY + Record.LineHeight + static_cast<Integer>(rtl::Round(Record.LineHeight / 3.0));
    // Rules and underlines aren't words and don't appear in the pdftotext output, so they are
    // looked for in the rendered pixels.
    const QImage Sheet = RenderPage(Out, 1);
    ASSERT_EQ(Sheet.size(), QSize(2550, 3300));

    // The footer rule from the left margin across the printable width, on every page's sheet.
    const Integer RuleY = D.Def.FooterStart + Record.LineHeight;
    // The printable width is 2400 - 150 = 2250 pixels; asking for more than 2200 dark ones proves
    // a continuous rule and tolerates some loss in rendering. The check of the margins leaves 2
    // pixels free at each end.
    EXPECT_GT(DarkInRow(Sheet, RuleY, 150, 2400), 2200);
    EXPECT_EQ(DarkInRow(Sheet, RuleY, 0, 148) + DarkInRow(Sheet, RuleY, 2402, 2550), 0);
    // Each column title underlined across its cell (bold widths) at the cell's bottom.
    for (int I = 0; I < 4; ++I) {
        const Integer Left = static_cast<Integer>(Field(I)->Tag());
        const Integer Width = ColumnWidth(Field(I)->DisplayWidth(), Bold.T);
        const Integer Bottom = TitlesY + Record.LineHeight;
        // The line may be rendered in the row of the cell's bottom or in the one above, so both
        // are counted together.
        EXPECT_GE(DarkInRow(Sheet, Bottom, Left, Left + Width) + DarkInRow(Sheet, Bottom - 1, Left, Left + Width),
                  Width - 2)
            << I;
        // The strip ends 40 pixels past the cell, inside the gutter of 45, so the next column's
        // underline can't enter it.
        EXPECT_EQ(DarkInRow(Sheet, Bottom, Left + Width + 2, Left + Width + 40), 0) << I;
    }

    // Cells: a right-aligned amount ends at its cell's right edge; a centred text is centred.
    const TWord* Amount = First.Find(Field(2)->DisplayText());
    DataSet->First();
    ASSERT_NE(Amount, nullptr) << S(Field(2)->DisplayText());
    const Integer AmountRight = static_cast<Integer>(Field(2)->Tag()) + ColumnWidth(12, Record.T);
    EXPECT_NEAR(Amount->X1, AmountRight * Pt, 1.5);
    EXPECT_NEAR(Amount->Y0, FirstLineY * Pt, 2.0);
    const TWord* Name = First.Find("Nome001");
    ASSERT_NE(Name, nullptr);
    const Integer NameCenter = static_cast<Integer>(Field(1)->Tag()) + ColumnWidth(20, Record.T) / 2;
    EXPECT_NEAR(Name->CenterX(), NameCenter * Pt, 1.5);
    // "A&B" as it is; the blank name draws nothing in its cell.
    EXPECT_NE(First.Find("A&B"), nullptr);
    // Record 3 is the third line, so its cell begins two line heights below the first one.
    const TRect BlankCell(static_cast<Integer>(Field(1)->Tag()), FirstLineY + 2 * Record.LineHeight,
                          static_cast<Integer>(Field(1)->Tag()) + ColumnWidth(20, Record.T),
                          FirstLineY + 3 * Record.LineHeight);
    EXPECT_EQ(DarkIn(Sheet, BlankCell), 0);
    // The 300 digits of record 4 are clipped to their cell: nothing reaches past its right edge.
    const Integer ObsRight = static_cast<Integer>(Field(3)->Tag()) + ColumnWidth(10, Record.T);
    const TRect Past(ObsRight + 1, FirstLineY + 3 * Record.LineHeight, 2550, FirstLineY + 4 * Record.LineHeight);
    EXPECT_EQ(DarkIn(Sheet, Past), 0);
    // This makes the check before it meaningful: the area past the cell would also be blank if the
    // note hadn't been printed at all.
    const TRect Inside(static_cast<Integer>(Field(3)->Tag()), Past.Top, ObsRight, Past.Bottom);
    EXPECT_GT(DarkIn(Sheet, Inside), 0);
}

TEST_P(ListingPrint, WideThirdColumnLeavesItAndTheRestOutOnEveryPage) {
    // At this width Valor no longer fits on the sheet. Obs would be narrow enough by itself, but
    // it comes after the column that doesn't fit.
    D.Q->Values(2)->SetWidth(300);
    ASSERT_TRUE(ExecuteAndPrint());
    const TFontMetrics Record = MetricsOf(D.Def.Page()->RecordFont());
    // Every field has its position, fitting or not.
    EXPECT_EQ(Field(2)->Tag(), Field(1)->Tag() + ColumnWidth(20, Record.T) + 45);
    EXPECT_EQ(Field(3)->Tag(), Field(2)->Tag() + ColumnWidth(300, Record.T) + 45);
    const std::vector<TPdfPage> Pdf = ReadPdf(Out);
    ASSERT_GT(Pdf.size(), 1u);
    for (const TPdfPage& Page : Pdf) {
        const QString Text = Page.Texts().join(' ');
        EXPECT_TRUE(Text.contains("Código") && Text.contains("Nome")) << S(Text);
        // "Obs" also covers the title "Observação" and the notes themselves, so neither titles nor
        // values of the omitted columns may appear.
        EXPECT_FALSE(Text.contains("Valor") || Text.contains("Obs")) << S(Text);
        for (const TWord& W : Page.Words) {
            EXPECT_LT(W.X0, Field(2)->Tag() * Pt) << S(W.Text);
        }
    }
}

TEST_P(ListingPrint, AColumnOfNoWidthPrintsNothingAndItsGutterStillFollows) {
    // A flag column whose texts are empty has a display width of 0.
    TnpqQueryValue* Flag = D.Column(D.Q, "L", "ATIVO", "Ativo");
    Flag->SetCaption("Ativo");
    // Positions count from 0: the flag goes in directly after Codigo and the other three columns
    // each move up by one.
    Flag->SetPosition(1);
    D.Q->Values(1)->SetPosition(2);
    D.Q->Values(2)->SetPosition(3);
    D.Q->Values(3)->SetPosition(4);
    // Running and printing are separate here because the display texts are set on the field in
    // between, once the run has made it available.
    ASSERT_TRUE(Execute());
    auto* Ativo = dynamic_cast<TBooleanField*>(DataSet->FieldByName("Ativo"));
    ASSERT_NE(Ativo, nullptr) << S(DataSet->FieldByName("Ativo")->ClassName());
    // The part before the semicolon is the text for true and the part after it the text for false.
    // Both are empty, so the longest text has length 0.
    Ativo->SetDisplayValues(";");
    ASSERT_EQ(Ativo->DisplayWidth(), 0);
    Script.ExpectModal("PrintDialog").Answer(mrOk);
    ASSERT_TRUE(npqPrint::PrintQuery(&D.Def, 1, 999, nullptr, nullptr));
    const TFontMetrics Record = MetricsOf(D.Def.Page()->RecordFont());
    ASSERT_EQ(DataSet->Fields()->Fields(1), Ativo);
    EXPECT_EQ(Ativo->Tag(), 150 + ColumnWidth(6, Record.T) + 45);
    // The cell adds 0 pixels, so the next column begins exactly one gutter of 45 after this one.
    EXPECT_EQ(Field(2)->Tag(), Ativo->Tag() + 45);
    const std::vector<TPdfPage> Pdf = ReadPdf(Out);
    ASSERT_FALSE(Pdf.empty());
    EXPECT_EQ(Pdf[0].Find("Ativo"), nullptr);
    EXPECT_NE(Pdf[0].Find("Nome001"), nullptr);
    EXPECT_NE(Pdf[0].Find("Obs001"), nullptr);
}

TEST_P(ListingPrint, BlankTitleAndHeaderPutTheColumnTitlesAtTheTopMargin) {
    // The title consists of blanks and the header is an empty string, which covers both forms of a
    // caption that counts as missing.
    D.Def.Page()->SetTitleCaption("  ");
    D.Def.Page()->SetHeaderCaption(QString());
    ASSERT_TRUE(ExecuteAndPrint());
    const std::vector<TPdfPage> Pdf = ReadPdf(Out);
    const std::vector<int> Expected = ExpectedLinesPerPage(Rows);
    ASSERT_EQ(Pdf.size(), Expected.size());
    for (std::size_t P = 0; P < Pdf.size(); ++P) {
        const TWord* Caption = Pdf[P].Find("Código");
        ASSERT_NE(Caption, nullptr);
        EXPECT_NEAR(Caption->Y0, 150 * Pt, 2.0);
        EXPECT_EQ(static_cast<int>(Codes(Pdf[P]).size()), Expected[P]);
    }
}

TEST_P(ListingPrint, LandscapeNamedFieldsInListOrderAndTheFirst255Characters) {
    TnpqPage* Page = D.Def.Page();
    Page->SetPageOrientation(npqPageLandscape);
    // The page dimensions are swapped here along with the orientation: 11 x 8.5 inches become the
    // 3300 x 2550 pixels checked below.
    Page->SetPageWidth(11);
    Page->SetPageHeight(8.5);
    // The small fixed-pitch font makes the 400-character column fit on the sheet. Its cell is
    // three quarters of that, 300 character widths, enough for the whole note; so a text that ends
    // after 255 characters was cut by length and not by the cell's edge.
    Page->RecordFont()->SetSize(3);
    Page->RecordFont()->SetName("Courier New");
    D.Q->Values(3)->SetWidth(400);
    // The names are the fields' aliases, listed against the order of the definition, so a listing
    // that ignored the list's order would be noticed.
    const QStringList Names{"Obs", "Codigo"};
    ASSERT_TRUE(ExecuteAndPrint(&Names));
    EXPECT_TRUE(Tool("pdfinfo", {Out}).contains(QRegularExpression(R"(Page size:\s+792 x 612 pts)")));
    EXPECT_EQ(D.Def.PagePixels, TPoint(3300, 2550));
    const std::vector<TPdfPage> Pdf = ReadPdf(Out);
    ASSERT_FALSE(Pdf.empty());
    const QStringList Words = Pdf[0].Texts();
    // Titles in list order, and only those fields.
    ASSERT_GE(Words.indexOf("Observação"), 0);
    EXPECT_LT(Words.indexOf("Observação"), Words.indexOf("Código"));
    EXPECT_FALSE(Words.contains("Nome") || Words.contains("Valor") || Words.contains("Nome001"));
    // Obs is last in the dataset but first in the list, so it gets the left margin.
    EXPECT_EQ(DataSet->FieldByName("Obs")->Tag(), 150);
    EXPECT_GT(DataSet->FieldByName("Codigo")->Tag(), DataSet->FieldByName("Obs")->Tag());
    EXPECT_TRUE(Words.contains(Digits300().left(255))) << S(Words.filter("0123").join(','));
    // The printed fields' order holds on every record line: the note before the code.
    const TWord* Note = Pdf[0].Find("Obs001");
    ASSERT_NE(Note, nullptr);
    ASSERT_NE(Pdf[0].Find("1"), nullptr);
    EXPECT_LT(Note->X0, Pdf[0].Find("1")->X0);
}

TEST_P(ListingPrint, ResultsOfTheRunAndOfPrintRecords) {
    ASSERT_TRUE(Execute());
    // The printer already printing: False, no dialog, the running job untouched.
    rtl::Printer().BeginDoc();
    EXPECT_FALSE(npqPrint::PrintQuery(&D.Def, 1, 999, nullptr, nullptr));
    EXPECT_TRUE(rtl::Printer().Printing());
    // Ends the job the test itself began; otherwise the next call would be refused before reaching
    // its dialog.
    rtl::Printer().Abort();
    // The dialog cancelled: False, nothing written.
    Script.ExpectModal("PrintDialog").Cancel();
    EXPECT_FALSE(npqPrint::PrintQuery(&D.Def, 1, 999, nullptr, nullptr));
    EXPECT_FALSE(QFile::exists(Out));
    EXPECT_EQ(rtl::Screen().Cursor(), crDefault);
    // No printer: the warning of the dialog, False.
    rtl::SetPrinterSource([] { return QList<TPrinterInfo>{}; });
    Script.ExpectMessage("Não há impressora instalada.").Answer(mrOk);
    EXPECT_FALSE(npqPrint::PrintQuery(&D.Def, 1, 999, nullptr, nullptr));
    rtl::SetPrinterSource([File = Out] { return QList<TPrinterInfo>{LetterFilePrinter(File)}; });
    EXPECT_EQ(S(Script.Verify()), "");

    // Without the editor installed PrintRecords raises; with it, it prints the same listing
    // whatever the range.
    EXPECT_THROW(D.Def.PrintRecords(1, 999), EnpqError);
    Script.ExpectModal("PrintDialog").Answer(mrOk);
    ASSERT_TRUE(npqPrint::PrintQuery(&D.Def, 1, 999, nullptr, nullptr));
    // This text is the reference for the later runs. It is read now because each further print
    // writes to the same file.
    const QString Direct = Tool("pdftotext", {"-layout", Out, "-"});
    npqQueryEditor::InstallQueryEditorDialogs();
    Script.ExpectModal("PrintDialog").Answer(mrOk);
    ASSERT_TRUE(D.Def.PrintRecords(5, 7));
    EXPECT_EQ(S(Tool("pdftotext", {"-layout", Out, "-"})), S(Direct));
    // Nor do the range and the user pointer of the printer itself.
    int Marker = 0;
    Script.ExpectModal("PrintDialog").Answer(mrOk);
    // Even a range with its start after its end gives the complete listing, and Marker shows that
    // nothing was written through the user pointer.
    ASSERT_TRUE(npqPrint::PrintQuery(&D.Def, 50, 2, nullptr, &Marker));
    EXPECT_EQ(S(Tool("pdftotext", {"-layout", Out, "-"})), S(Direct));
    EXPECT_EQ(Marker, 0);
    EXPECT_TRUE(Direct.contains("Nome100"));
    EXPECT_EQ(S(Script.Verify()), "");

    // PrintRecords answers False without the dialog on a closed or empty result set and on
    // invalid components (after their own message).
    QFile::remove(Out);
    DataSet->Close();
    EXPECT_FALSE(D.Def.PrintRecords(1, 999));
    // The codes end at 100, so the condition leaves an open result set without records, a
    // different case from the closed one before it.
    D.Condition(D.Q, "Codigo", npqFilterGT, "1000");
    ASSERT_TRUE(Execute());
    ASSERT_TRUE(DataSet->IsEmpty());
    EXPECT_FALSE(D.Def.PrintRecords(1, 999));
    D.Def.SetDataModel(nullptr);
    {
        // The recorder lives for this block, and its count shows that exactly one message
        // appeared; no print dialog is scripted for the call.
        TDialogRecorder Dialogs;
        EXPECT_FALSE(D.Def.PrintRecords(1, 999));
        EXPECT_EQ(Dialogs.Texts.size(), 1);
    }
    EXPECT_FALSE(QFile::exists(Out));
    EXPECT_EQ(S(Script.Verify()), "");
}

TEST_P(ListingPrint, AFaultMidRunAbortsTheJobAndRestoresTheDatasetAndCursorAndOrientation) {
    ASSERT_TRUE(Execute());
    // Landscape differs from the printer's portrait, so the check of the orientation after the
    // fault can tell whether it was restored.
    D.Def.Page()->SetPageOrientation(npqPageLandscape);
    const struct {
        const char* Name;
        int Record;
        // Run while the record's name is read.
        std::function<void()> Fault;
        const char* Message;
    } Cases[] = {
        // A display text that raises, on the second page.
        {"texto", 60, [] { throw EnpqError("registro ilegível"); }, "registro ilegível"},
        // The job gone under the run: the next page is refused.
        {"página", 30, [] { rtl::Printer().Abort(); }, "A impressora não está imprimindo"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The text of a field may be asked for more than once; the flag lets the fault strike a
        // single time and later proves that it was reached.
        bool Done = false;
        Field(1)->OnGetText = [&](TField* Sender, QString& Text, bool) {
            // The handler belongs to the name column, so the current record is identified by the
            // code in the same dataset.
            if (!Done && Sender->DataSet()->FieldByName("Codigo")->AsInteger() == C.Record) {
                Done = true;
                C.Fault();
            }
            // The handler takes the place of the field's own text, so it has to supply the value
            // for the records it leaves alone.
            Text = Sender->AsString();
        };
        Script.ExpectModal("PrintDialog").Answer(mrOk);
        try {
            npqPrint::PrintQuery(&D.Def, 1, 999, nullptr, nullptr);
            // Reached only when PrintQuery returns normally; the catch below handles the expected
            // exception.
            ADD_FAILURE() << "the fault did not reach the caller";
        } catch (const Exception& E) {
            EXPECT_EQ(S(E.Message()), C.Message);
        }
        EXPECT_TRUE(Done);
        EXPECT_FALSE(rtl::Printer().Printing());
        EXPECT_FALSE(QFile::exists(Out));
        EXPECT_FALSE(DataSet->ControlsDisabled());
        EXPECT_EQ(rtl::Screen().Cursor(), crDefault);
        EXPECT_EQ(rtl::Printer().Orientation(), poPortrait);
        EXPECT_EQ(S(Script.Verify()), "");
    }
}

TEST_P(ListingPrint, AFewRecordsMakeOnePageWithEverything) {
    D.Condition(D.Q, "Codigo", npqFilterLE, "5");
    ASSERT_TRUE(ExecuteAndPrint());
    const std::vector<TPdfPage> Pdf = ReadPdf(Out);
    ASSERT_EQ(Pdf.size(), 1u);
    // One word for each part of the page: title, header, first and last column titles, last record
    // and footer. "Nome005" is an ordinary name, unlike those of records 2 and 3.
    for (const char* Word : {"Listagem", "Cabeçalho", "Código", "Observação", "Nome005", "Rodapé"}) {
        EXPECT_NE(Pdf[0].Find(QString::fromUtf8(Word)), nullptr) << Word;
    }
    EXPECT_EQ(Codes(Pdf[0]), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(D.Def.PageNo(), 1);
}

TEST_P(ListingPrint, ATinyPageWithAHugeFontPrintsOneRecordAPage) {
    TnpqPage* Page = D.Def.Page();
    // Two inches are 600 pixels. A 72-point font has an em of 300 pixels, so with lines of 300 the
    // footer would start at 600 - 150 - 900 less its own line, above the top of the sheet. No
    // record has room, yet each page must still take one.
    Page->SetPageHeight(2);
    Page->RecordFont()->SetSize(72);
    D.Condition(D.Q, "Codigo", npqFilterLE, "5");
    ASSERT_TRUE(ExecuteAndPrint());
    EXPECT_LE(D.Def.FooterStart, D.Def.MarginPixels.Top);
    const std::vector<TPdfPage> Pdf = ReadPdf(Out);
    EXPECT_EQ(Pdf.size(), 5u);
    EXPECT_EQ(D.Def.PageNo(), 5);
}

TEST_P(ListingPrint, UnreadableResolutionIsShownAndNothingBegins) {
    rtl::SetPrinterSource([File = Out] {
        TPrinterInfo Info = LetterFilePrinter(File);
        // Only the vertical resolution is missing; the printer is otherwise the usual one, so it
        // can still be chosen in the dialog.
        Info.YDpi = 0;
        return QList<TPrinterInfo>{Info};
    });
    ASSERT_TRUE(Execute());
    Script.ExpectModal("PrintDialog").Answer(mrOk);
    // Catches the message about the resolution so that its text can be examined; Script is left
    // with the print dialog alone.
    TDialogRecorder Dialogs;
    EXPECT_FALSE(npqPrint::PrintQuery(&D.Def, 1, 999, nullptr, nullptr));
    ASSERT_EQ(Dialogs.Texts.size(), 1);
    EXPECT_TRUE(Dialogs.Texts[0].contains("resolução", Qt::CaseInsensitive)) << S(Dialogs.Texts[0]);
    EXPECT_FALSE(QFile::exists(Out));
    EXPECT_FALSE(DataSet->ControlsDisabled());
    EXPECT_EQ(S(Script.Verify()), "");
}

TEST_P(ListingPrint, AQueueOfTheCupsServerReceivesTheListing) {
    // The database's name is part of the queue's name, so the two runs of this test use different
    // queues.
    const testutil::TFilaCups Queue(QStringLiteral("TarnexListagem") + QString::fromLatin1(tresbancos::NomeBanco(GetParam())),
                                    QStringLiteral(".pdf"));
    ASSERT_TRUE(Queue.Criada);
    // Removes the file printer set up by the fixture, so that the list is taken from the system
    // and includes the new queue.
    rtl::ResetPrinters();
    const Integer Index = static_cast<Integer>(rtl::Printer().Printers().indexOf(Queue.Nome));
    ASSERT_GE(Index, 0) << S(rtl::Printer().Printers().join(','));
    rtl::Printer().SetPrinterIndex(Index);
    ASSERT_TRUE(ExecuteAndPrint());
    EXPECT_EQ(S(Script.Verify()), "");
    ASSERT_TRUE(Queue.Recebeu()) << "nothing reached " << S(Queue.Saida);
    const std::vector<TPdfPage> Pdf = ReadPdf(Queue.Saida);
    // If what arrived isn't a readable PDF, its first 200 characters appear in the failure.
    ASSERT_FALSE(Pdf.empty()) << S(testutil::ReadAll(Queue.Saida).left(200));
    EXPECT_NE(Pdf.front().Find("Listagem"), nullptr);
    EXPECT_NE(Pdf.back().Find("Nome100"), nullptr);
    EXPECT_FALSE(QFile::exists(Out));
}

// Runs the whole fixture once per database; NomeParametro forms the part of the test name that
// tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Bancos, ListingPrint, ::testing::Values(TBanco::Firebird, TBanco::PostgreSQL),
                         tresbancos::NomeParametro);

}  // namespace
