// The preview's text-printing helpers (print mode, the report's fonts, the after-print and
// escape-list events) and the text renderer on the preview's own store and fonts: conversion
// fonts across a change of printer, the caption item and stores of another resolution.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/printing/Printers.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Graphics.h"
#include "viewer/nrwFonts.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwRecords.h"
#include "viewer/nrwScapes.h"
#include "viewer/nrwTextRender.h"

namespace {

std::string Txt(const QString& S) {
    return S.toStdString();
}

// Builds the output path of a file printer in the folder named by TMPDIR. If the variable is not
// set the folder is empty, which QDir takes as the current one.
QString Sink(const QString& Name) {
    return QDir(QString::fromLocal8Bit(std::getenv("TMPDIR"))).filePath(Name + QStringLiteral(".prn"));
}

// One item of a stored page.
struct TItem {
    // Kind decides which fields count. Style and Size matter only for a font, Atributos only for a
    // caption, and the four sides only for labels and shapes.
    TnrwItemType Kind = nrwItemLabel;
    QString Text;  // font name, label text or separator caption
    SmallInt Top = 0, Left = 0, Right = 0, Bottom = 0;
    Byte Style = 0;  // font style bits
    SmallInt Size = 10;
    QString Atributos;
};

// The sides come in the order top, left, right, bottom. All are SmallInt, so a swapped pair
// compiles without a warning.
TItem Make(TnrwItemType Kind, const QString& Text, SmallInt Top = 0, SmallInt Left = 0, SmallInt Right = 0,
           SmallInt Bottom = 0) {
    TItem I;
    I.Kind = Kind;
    I.Text = Text;
    I.Top = Top;
    I.Left = Left;
    I.Right = Right;
    I.Bottom = Bottom;
    return I;
}
// Style bits, as the font test shows them: 1 bold, 2 italic, 4 underline, 8 strikeout. So 2 | 4 is
// italic and underlined, and 15 has all four. An empty name writes an item without a font name.
TItem Font(const QString& Name, SmallInt Size, Byte Style = 0) {
    TItem I = Make(nrwItemFont, Name);
    I.Size = Size;
    I.Style = Style;
    return I;
}
TItem Label(const QString& Text, SmallInt Top, SmallInt Left, SmallInt Right, SmallInt Bottom) {
    return Make(nrwItemLabel, Text, Top, Left, Right, Bottom);
}
TItem Caption(const QString& Separador, const QString& Atributos) {
    TItem I = Make(nrwItemCaption, Separador);
    I.Atributos = Atributos;
    return I;
}
// Covers 80 x 16 page pixels, ten columns of one row on the grid used by Gravar.
TItem Shape() {
    return Make(nrwItemShape, QString(), 0, 0, 80, 16);
}

// A preview on file printers only (a text printer first, then a graphic one), its store's
// errors collected.
class PreviewTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty source keeps the printers of the machine out of the list, so index 0 is certain
        // to be the text printer added next.
        rtl::SetPrinterSource([] { return QList<TPrinterInfo>(); });
        rtl::AddFilePrinter(QStringLiteral("Matricial"), Sink(QStringLiteral("matricial")), pkText);
        rtl::AddFilePrinter(QStringLiteral("Laser"), Sink(QStringLiteral("laser")), pkGraphic, 300);
        rtl::Printer().SetPrinterIndex(0);
        // Errors are only collected here. TearDown does not look at them, so a test that cares has
        // to check Erros itself.
        P.Store().OnErro = [this](const std::exception& E) { Erros << rtl::ExceptionMessage(E); };
        P.ScapesList().InitDefault();
    }
    void TearDown() override {
        // Ends the store here as well, so its temporary parts go even when a test stops at a fatal
        // assertion.
        P.Store().EndTemp();
        rtl::ResetPrinters();
    }

    static void Use(const char* Name) {
        // indexOf gives -1 for an unknown name; the assertion stops there, so an invalid index is
        // never selected.
        const Integer I = static_cast<Integer>(rtl::Printer().Printers().indexOf(QString::fromLatin1(Name)));
        ASSERT_GE(I, 0) << Name;
        rtl::Printer().SetPrinterIndex(I);
    }

    // Pages into the preview's store on a grid of 8 x 16 page pixels, generated at Ppi.
    void Gravar(const std::vector<std::vector<TItem>>& Pages, SmallInt Ppi = 96) {
        // The calls follow the store's order: begin, then each page with its items between
        // BeginPage and EndPage, then the global record, close and open. A test that writes a
        // second report calls EndTemp on the first one before coming back here.
        TnrwPageStore& S = P.Store();
        ASSERT_TRUE(S.BeginTemp(QString(), nrwTempOptional));
        TnrwPageRecord R;
        Integer N = 0;
        for (const auto& Items : Pages) {
            R.Clear();
            R.SetPageType(nrwPagePage);
            // Pages are numbered from 1. After the loop N is the number of pages and goes into the
            // global record.
            R.SetPageNumber(++N);
            R.SetGridX(8);
            R.SetGridY(16);
            ASSERT_TRUE(S.BeginPage(R));
            for (const TItem& It : Items) {
                TnrwItemRecord I;
                I.SetItemType(It.Kind);
                // SaveString returns the position of the text through this variable. The item
                // record keeps only position and length, not the text itself.
                Int64 Start = -1;
                switch (It.Kind) {
                    case nrwItemFont:
                        // For an empty name nothing is saved and the record's font position and
                        // length stay unset. That is how a nameless font item is made.
                        if (!It.Text.isEmpty()) {
                            ASSERT_TRUE(S.SaveString(It.Text, Start));
                            I.SetFontStart(Start);
                            I.SetFontLength(static_cast<Integer>(It.Text.size()));
                        }
                        I.SetFontSize(It.Size);
                        I.SetFontStyle(It.Style);
                        break;
                    case nrwItemLabel:
                        ASSERT_TRUE(S.SaveString(It.Text, Start));
                        I.SetLabelStart(Start);
                        I.SetLabelLength(static_cast<Integer>(It.Text.size()));
                        I.SetLabelTop(It.Top);
                        I.SetLabelLeft(It.Left);
                        I.SetLabelRight(It.Right);
                        I.SetLabelBottom(It.Bottom);
                        break;
                    case nrwItemCaption:
                        ASSERT_TRUE(S.SaveString(It.Text, Start));
                        I.SetCaptionStart(Start);
                        I.SetCaptionLength(static_cast<Integer>(It.Text.size()));
                        // Start is used again for the second string, so the caption's position has
                        // to be in the record before this call overwrites it.
                        ASSERT_TRUE(S.SaveString(It.Atributos, Start));
                        I.SetAtributosStart(Start);
                        I.SetAtributosLength(static_cast<Integer>(It.Atributos.size()));
                        break;
                    // Every other kind is written as a shape of type R, whatever Kind says.
                    default:
                        I.SetShapeTop(It.Top);
                        I.SetShapeLeft(It.Left);
                        I.SetShapeRight(It.Right);
                        I.SetShapeBottom(It.Bottom);
                        I.SetShapeType(QLatin1Char('R'));
                        break;
                }
                ASSERT_TRUE(S.SaveItem(I));
            }
            // The number of items has to be in the record before EndPage receives it.
            R.SetNumberOfObjects(static_cast<Integer>(Items.size()));
            ASSERT_TRUE(S.EndPage(R));
        }
        R.Clear();
        R.SetPageType(nrwPageGlobal);
        R.SetPageCount(N);
        // The resolution the positions were generated at. The renderer compares it with the
        // screen's and scales by it; 0 turns the scaling off.
        R.SetPixelsPerInch(Ppi);
        ASSERT_TRUE(S.SaveGlobalData(R));
        ASSERT_TRUE(S.CloseTemp());
        ASSERT_TRUE(S.OpenTemp());
    }

    // The fonts of the preview's list as "name size [BIUS]".
    QStringList FontList() const {
        QStringList Out;
        for (Integer I = 0; I < P.Fonts().FontsCount(); ++I) {
            const TFont* F = P.Fonts().Fonts(I);
            QString Styles;
            for (const auto& [Style, Letter] : {std::pair{fsBold, 'B'}, std::pair{fsItalic, 'I'},
                                                std::pair{fsUnderline, 'U'}, std::pair{fsStrikeOut, 'S'}}) {
                if (F->Style().Contains(Style)) {
                    Styles += QLatin1Char(Letter);
                }
            }
            // A plain font has no letters, which would leave a blank at the end; trimmed() removes
            // it, giving "Arial 12". The letters come in the fixed order B, I, U, S.
            Out << QStringLiteral("%1 %2 %3").arg(F->Name()).arg(F->Size()).arg(Styles).trimmed();
        }
        return Out;
    }

    // The set named Name of the preview's list.
    const TnrwScapes& Set(const char* Name) const {
        const Integer I = P.ScapesList().Find(QString::fromLatin1(Name));
        EXPECT_GE(I, 0) << Name;
        // An unknown name fails the test but still returns the first set, because the method has
        // to give back a valid reference and cannot use a fatal assertion.
        return *P.ScapesList().ScapesItem(I < 0 ? 0 : I);
    }

    TnrwPreview P;
    QStringList Erros;
};

// ---- Print mode ---------------------------------------------------------------------------------

TEST_F(PreviewTextTest, PrintModeIsAChosenSetElseThePrintersKind) {
    struct Case {
        const char* Printer;
        Integer ScapesIndex;
        bool Expected;
    };
    // An index of 0 or -1 means that no set is chosen, and the printer's kind decides. From 1 on
    // the mode is text, even on the graphic printer.
    const Case Cases[] = {
        {"Matricial", 0, true}, {"Laser", 0, false},    {"Laser", 1, true},  {"Laser", 4, true},
        {"Laser", -1, false},   {"Matricial", 2, true}, {"Laser", 0, false},  // not kept from before
    };
    for (const Case& C : Cases) {
        Use(C.Printer);
        P.FScapesIndex = C.ScapesIndex;
        // Starts from the opposite value, so a call that leaves the flag alone fails the case.
        P.fPrintIsChar = !C.Expected;
        P.DecidePrintIsChar();
        EXPECT_EQ(P.fPrintIsChar, C.Expected) << C.Printer << ", set " << C.ScapesIndex;
    }
}

TEST_F(PreviewTextTest, PrintModeWithoutPrinterNeedsAChosenSet) {
    // Removes the file printers added in SetUp. The empty source is set again afterwards, so that
    // the reset does not let the machine's own printers in.
    rtl::ResetPrinters();
    rtl::SetPrinterSource([] { return QList<TPrinterInfo>(); });
    ASSERT_TRUE(rtl::Printer().Printers().isEmpty());

    P.FScapesIndex = 2;
    EXPECT_NO_THROW(P.DecidePrintIsChar()) << "a chosen set does not ask the printer";
    EXPECT_TRUE(P.fPrintIsChar);

    // Without a chosen set the printer has to be asked for its kind, and with none installed that
    // raises EPrinter.
    P.FScapesIndex = 0;
    EXPECT_THROW(P.DecidePrintIsChar(), EPrinter);
}

// ---- The report's fonts -------------------------------------------------------------------------

TEST_F(PreviewTextTest, CollectReportFontsRegistersEachDistinctFontOfAllPagesOnce) {
    // Eight font items give five fonts, told apart by name and size without regard to case.
    // "ARIAL" 10, the struck-out Arial 12 and "courier new" 8 are already in the list and add
    // neither an entry nor their styles. The nameless size 12 becomes Arial 12 and the nameless
    // size 9 becomes Arial 9.
    Gravar({
        {Font("Arial", 10, 1), Label("A", 0, 0, 8, 16), Font("", 12), Shape(), Font("Courier New", 8, 2 | 4)},
        {Font("ARIAL", 10), Label("B", 16, 0, 8, 32), Font("Arial", 12, 8), Font("", 9, 1 | 8)},
        {Label("C", 0, 0, 8, 16)},
        {Font("Times New Roman", 14, 15), Font("courier new", 8)},
    });
    // What the list held before goes.
    TFont Antiga;
    Antiga.SetName(QStringLiteral("Verdana"));
    P.Fonts().AddFont(&Antiga);

    P.CollectReportFonts();
    // A nameless font item keeps the name of the item before it, on another page too; the
    // first item of a font decides its styles.
    EXPECT_EQ(FontList(), QStringList({"Arial 10 B", "Arial 12", "Courier New 8 IU", "Arial 9 BS",
                                       "Times New Roman 14 BIUS"}));
    EXPECT_TRUE(Erros.isEmpty()) << Txt(Erros.join(u"; "));

    // Again: the same list, not a longer one; without styles every font is plain.
    P.fIgnoreStyles = true;
    P.CollectReportFonts();
    EXPECT_EQ(FontList(),
              QStringList({"Arial 10", "Arial 12", "Courier New 8", "Arial 9", "Times New Roman 14"}));

    // An empty report empties the list.
    P.Store().EndTemp();
    // This report has a label but no font item, so the fonts of the previous report must not
    // survive.
    Gravar({{Label("X", 0, 0, 8, 16)}});
    P.CollectReportFonts();
    EXPECT_EQ(P.Fonts().FontsCount(), 0);
    EXPECT_TRUE(Erros.isEmpty()) << Txt(Erros.join(u"; "));

    // A store that cannot be read: one message, not one per page.
    P.Store().EndTemp();
    Gravar({{Font("Arial", 10)}});
    P.Store().EndTemp();
    // The store is closed but claims a million pages. The walk has to stop at the first failed
    // read, otherwise Erros would receive an entry for each page.
    P.Store().fPageCount = 1000000;
    P.CollectReportFonts();
    EXPECT_EQ(P.Fonts().FontsCount(), 0);
    EXPECT_EQ(Erros.size(), 1) << Txt(Erros.join(u"; "));
}

// ---- Events -------------------------------------------------------------------------------------

TEST_F(PreviewTextTest, FireAfterPrintCallsTheInternalHandlerFirstWithTheJobsArguments) {
    QStringList Calls;
    // Builds a handler that carries its own name, so one list shows both who was called and in
    // which order. Calls is captured by reference and must outlive the handlers.
    auto Record = [&Calls](const char* Who) {
        return [&Calls, Who](TnrwPreview* Preview, const QString& Nome, const QString& Porta, bool Caracter,
                             Integer Quant, Integer De, Integer Ate) {
            // The first arg call replaces %1 to %5 in a single pass, so a digit after a percent
            // sign in a name is not taken for a placeholder. The two calls after it fill %6 and
            // %7.
            Calls << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                         .arg(QString::fromLatin1(Who), Preview ? QStringLiteral("P") : QStringLiteral("-"),
                              Nome, Porta, Caracter ? QStringLiteral("texto") : QStringLiteral("grafico"))
                         .arg(Quant)
                         .arg(QStringLiteral("%1-%2").arg(De).arg(Ate));
        };
    };
    P.FireAfterPrint(QStringLiteral("Matricial"), QStringLiteral("FILE:"), true, 1, 1, 1);
    EXPECT_TRUE(Calls.isEmpty());

    P.OnAfterPrint = Record("externo");
    P.FireAfterPrint(QStringLiteral("Laser"), QStringLiteral("lpt1"), false, 2, 3, 5);
    // Assigned after the external handler, so the expected "interno" before "externo" cannot come
    // from the order of assignment.
    P.OnAfterPrintInterno = Record("interno");
    P.FireAfterPrint(QStringLiteral("Matricial"), QStringLiteral("FILE:"), true, 1, 1, 9);
    // Clearing the external handler leaves the internal one working alone, as the last expected
    // entry shows.
    P.OnAfterPrint = nullptr;
    P.FireAfterPrint(QStringLiteral("Matricial"), QStringLiteral("FILE:"), true, 4, 2, 2);
    EXPECT_EQ(Calls, QStringList(
                         {"externo P Laser lpt1 grafico 2 3-5", "interno P Matricial FILE: texto 1 1-9",
                          "externo P Matricial FILE: texto 1 1-9", "interno P Matricial FILE: texto 4 2-2"}));
}

TEST_F(PreviewTextTest, EscapeListEventsGetTheListWhenAssigned) {
    TnrwScapesList Lista;
    P.DoLoadScapes(&Lista);
    P.DoSaveScapes(&Lista);
    EXPECT_EQ(Lista.Count(), 0) << "no handler: nothing happens";

    QStringList Calls;
    // The event passes the list as a TObject, so the handler casts it back. The cast is valid
    // because DoLoadScapes is given a TnrwScapesList.
    P.OnLoadScapes = [&](TObject* L) {
        Calls << QStringLiteral("load");
        static_cast<TnrwScapesList*>(L)->InitDefault();
    };
    P.OnSaveScapes = [&](TObject* L) {
        Calls << QStringLiteral("save %1").arg(static_cast<TnrwScapesList*>(L)->Count());
    };
    P.DoLoadScapes(&Lista);
    P.DoSaveScapes(&Lista);
    // The save handler sees the four sets put in by the load handler, so both events received the
    // same list and not a copy.
    EXPECT_EQ(Calls, QStringList({"load", "save 4"}));
    EXPECT_EQ(Lista.Count(), 4);
}

// ---- The renderer on the preview's store and fonts ---------------------------------------------

// What the set sends for each sequence, as the renderer writes it.
QByteArray Seq(const TnrwScapes& Set, TnrwScapesType T) {
    // Encodes the sequence into the bytes a printer receives, so it can be compared directly with
    // what RenderPage returns.
    return rtl::codepage::Encode(Set.Scapes(T));
}

TEST_F(PreviewTextTest, ConversionFontsDecideAndFollowTheChangeOfPrinter) {
    Gravar({{Font("Arial", 10, 1), Label("AB", 0, 0, 16, 16)}});
    P.CollectReportFonts();
    ASSERT_EQ(P.Fonts().FontsCount(), 1);
    const TnrwScapes& Epson = Set("Epson");
    const QByteArray Bold = Seq(Epson, nrwscEscNegritoOn);
    const QByteArray Cpi17 = Seq(Epson, nrwscEsc17cpp);
    const QByteArray Cpi10 = Seq(Epson, nrwscEsc10cpp);
    // Were these sequences empty, the comparisons below would also hold for a renderer that sends
    // no font codes at all.
    ASSERT_FALSE(Bold.isEmpty());
    ASSERT_FALSE(Cpi17.isEmpty());

    // A new renderer for each call, so no font state is carried over from the render before.
    // Differences come only from the fonts and the selected printer.
    auto Render = [&] {
        TnrwTextRender R(P.Store(), P.Fonts(), Epson);
        R.BeginJob();
        return R.RenderPage(1);
    };
    auto Convert = [&](const char* Name, TFontStyles Style) {
        // Gives the conversion font of report font 0, creating it as a copy when there is none.
        // Changing it through the pointer takes effect at the next render.
        TFont* Conv = P.Fonts().GetOrCopyToConv(0);
        Conv->SetName(QString::fromLatin1(Name));
        Conv->SetStyle(Style);
    };

    // The report font alone: bold, no pitch.
    EXPECT_EQ(Render(), Bold + "AB\r\n");
    // A plain conversion font takes over, bold of the report font included.
    Convert("Compactado (17cpp)", {});
    EXPECT_EQ(Render(), Cpi17 + "AB\r\n");

    // On a graphic printer a built-in pitch font stays.
    Use("Laser");
    // Selecting a printer does not check the fonts by itself; RefreshAllFonts has to follow each
    // change of printer.
    ASSERT_TRUE(P.Fonts().RefreshAllFonts());
    EXPECT_EQ(Render(), Cpi17 + "AB\r\n");

    // A conversion font the graphic printer lacks is dropped there: the report font decides again.
    Convert("Fonte Que Nao Existe", TFontStyles{fsUnderline});
    // The conversion was made with the graphic printer selected, but the check happens only at the
    // refresh. By then the text printer is selected, which keeps the font. Its name is no built-in
    // pitch, so only the underline is sent.
    Use("Matricial");
    ASSERT_TRUE(P.Fonts().RefreshAllFonts());
    EXPECT_EQ(Render(), Seq(Epson, nrwscEscSublinhadoOn) + "AB\r\n") << "kept on the text printer";
    Use("Laser");
    ASSERT_TRUE(P.Fonts().RefreshAllFonts());
    // The conversion is removed, not just ignored, so going back to the text printer would not
    // bring it back. The next Convert starts from a new copy.
    EXPECT_EQ(P.Fonts().FontsConv(0), nullptr);
    EXPECT_EQ(Render(), Bold + "AB\r\n");

    // A new conversion after the move: "normal (10CPP)" bold sends the pitch, then bold.
    Convert("normal (10CPP)", TFontStyles{fsBold});
    EXPECT_EQ(Render(), Cpi10 + Bold + "AB\r\n");
}

TEST_F(PreviewTextTest, CaptionItemFillsSeparatorAndAttributesAndPrintsNothing) {
    Gravar({{Caption(QStringLiteral("Filial 1"), QStringLiteral("cor=azul")), Label("AB", 0, 0, 16, 16)},
            {Label("CD", 0, 0, 16, 16), Caption(QStringLiteral("Filial 2"), QString())},
            {Label("EF", 0, 0, 16, 16)}});
    // One renderer for all three pages: page 3 can only show "Filial 2" if the renderer keeps the
    // values between pages.
    TnrwTextRender R(P.Store(), P.Fonts(), Set("Epson"));
    R.BeginJob();
    struct Case {
        Integer Page;
        QByteArray Bytes;
        const char* Separador;
        const char* Atributos;
    };
    const Case Cases[] = {
        {1, "AB\r\n", "Filial 1", "cor=azul"},
        {2, "CD\r\n", "Filial 2", ""},
        {3, "EF\r\n", "Filial 2", ""},  // a page without caption item keeps the last one
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(R.RenderPage(C.Page), C.Bytes) << "page " << C.Page;
        EXPECT_EQ(Txt(R.fSeparadorCaption), C.Separador) << "page " << C.Page;
        EXPECT_EQ(Txt(R.fAtributos), C.Atributos) << "page " << C.Page;
    }
}

TEST_F(PreviewTextTest, StoreOfAnotherResolutionIsScaledToTheScreens) {
    struct Case {
        SmallInt Generated;
        Integer Screen;
        SmallInt Top, Left, Right, Bottom;
        QByteArray Bytes;
    };
    // Positions are scaled first and then divided by the grid of 8 x 16. In the second case top
    // and left 32 become 32 x 96 / 192 = 16, which is row 1 and column 2, so one line end and one
    // blank come before the text.
    const Case Cases[] = {
        // Same resolution: row 2, column 4 (three blanks before it), two columns.
        {96, 96, 32, 32, 48, 48, "\r\n\r\n   XY\r\n"},
        // Twice the screen's: half the page pixels, row 1, column 2.
        {192, 96, 32, 32, 64, 48, "\r\n XY\r\n"},
        {96, 192, 16, 16, 24, 24, "\r\n\r\n   XY\r\n"},
        // v * screen div generated: top 51 at 120 is 40 (2.5 rows, row 2), not 40.8 (row 3).
        {120, 96, 51, 0, 20, 71, "\r\n\r\nXY\r\n"},
        // Resolution 0 in the store: not scaled.
        {0, 192, 32, 32, 48, 48, "\r\n\r\n   XY\r\n"},
    };
    for (const Case& C : Cases) {
        Gravar({{Label("XY", C.Top, C.Left, C.Right, C.Bottom)}}, C.Generated);
        TnrwTextRender R(P.Store(), P.Fonts(), Set("Epson"));
        // The screen resolution is set on the renderer by hand and before the job begins, so the
        // result does not depend on the machine's screen.
        R.ScreenPixelsPerInch = C.Screen;
        R.BeginJob();
        EXPECT_EQ(R.RenderPage(1), C.Bytes) << C.Generated << " ppi shown at " << C.Screen;
        // Ends this case's store, because the next round writes a new one with a different
        // resolution.
        P.Store().EndTemp();
    }
}

TEST_F(PreviewTextTest, AWrappedLabelBreaksAtCrLfAndAtALoneLf) {
    struct Case {
        const char* Text;
        QByteArray Bytes;
    };
    // Every break is sent as CR LF, whichever form it had in the text. Two LF in a row leave an
    // empty line between. In the last case the first CR stays in the line and the second forms the
    // break with the LF.
    const Case Cases[] = {
        {"aa\nbb\r\ncc", "aa\r\nbb\r\ncc\r\n"},
        {"aa\n\nbb", "aa\r\n\r\nbb\r\n"},
        {"aa\r\r\nbb", "aa\r\r\nbb\r\n"},  // a lone CR is text
    };
    for (const Case& C : Cases) {
        // The label is 48 x 48 page pixels, six columns by three rows, enough for the three lines
        // of the longest case.
        Gravar({{Label(QString::fromLatin1(C.Text), 0, 0, 48, 48)}});
        TnrwTextRender R(P.Store(), P.Fonts(), Set("Epson"));
        R.BeginJob();
        EXPECT_EQ(R.RenderPage(1), C.Bytes) << C.Text;
        P.Store().EndTemp();
    }
}

TEST_F(PreviewTextTest, AFailedRawWriteRaisesTheSystemError) {
    Gravar({{Label("AB", 0, 0, 16, 16)}});
    // On Linux /dev/full can be opened, but every write to it fails with ENOSPC. This gives a
    // failed write without filling a disk.
    rtl::AddFilePrinter(QStringLiteral("Cheia"), QStringLiteral("/dev/full"));
    TnrwTextRender R(P.Store(), P.Fonts(), Set("Epson"));
    TRawPrinterJob Job(QStringLiteral("Cheia"));
    // The job has to be started before the page is printed, since PrintPageText writes to it
    // directly.
    Job.Start(QStringLiteral("teste"));
    R.BeginJob();
    try {
        R.PrintPageText(1, Job);
        ADD_FAILURE() << "written to a full device";
    } catch (const EOSError& E) {
        // The message carries both the system's code and its text, built here from the same
        // ENOSPC, so the check does not depend on the system's language.
        EXPECT_EQ(Txt(E.Message()), Txt(QStringLiteral("Erro de sistema. Código: %1.\r\n%2")
                                            .arg(ENOSPC)
                                            .arg(QString::fromLocal8Bit(std::strerror(ENOSPC)))));
    }
    // The page failed half way, so the job is given up instead of being ended as a complete one.
    Job.Abort();
}

}  // namespace
