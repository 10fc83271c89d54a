// Rich-text items of the page painter: sources collected from their chunks, rendered and placed
// by mode, canvas and zoom; the stored image when the report has no sources.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "platform/richtext/Rtf.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Graphics.h"
#include "viewer/nrwFonts.h"
#include "viewer/nrwPagePainter.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwRecords.h"

namespace {

// The size \fs48 is given in half-points, so the letters are 24 points high, large enough to leave
// the more than 20 dark pixels that the pixel tests ask for.
const QString cRtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs48 WWWW WWWW\\par}");

// Half grey is the limit, so the pale edge pixels of smoothed letters do not count as text.
bool Escuro(QRgb C) {
    return qGray(C) < 128;
}

// Dark pixels of Image inside Box and outside it.
struct TContagem {
    int Dentro = 0;
    int Fora = 0;
};
// Box has QRect's extents: QRect(100, 200, 200, 50) holds columns 100..299 and rows 200..249, so a
// dark pixel at (300, 200) counts in Fora.
TContagem Escuros(const QImage& Image, const QRect& Box) {
    TContagem N;
    for (int Y = 0; Y < Image.height(); ++Y) {
        for (int X = 0; X < Image.width(); ++X) {
            if (Escuro(Image.pixel(X, Y))) {
                ++(Box.contains(X, Y) ? N.Dentro : N.Fora);
            }
        }
    }
    return N;
}

// The painting calls of a recording canvas that draw a bitmap.
QStringList Desenhos(const QStringList& Log) {
    return Log.filter(QStringLiteral("StretchDraw("));
}

// Each test starts with a temporary store whose page 1 is open for writing. Fechar must run before
// painting: it ends the page and reopens the store for reading. Painters are locals of the tests
// built on Store and Fontes, which outlive them, and errors from both the store and the painters
// end up in Erros.
class PaintRichTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before BeginTemp so that an error while the store is being created is collected too.
        Store.OnErro = [this](const std::exception& E) { Erros << QString::fromUtf8(E.what()); };
        ASSERT_TRUE(Store.BeginTemp("", nrwTempOptional));
        Pagina.Clear();
        Pagina.SetPageType(nrwPagePage);
        Pagina.SetPageNumber(1);
        ASSERT_TRUE(Store.BeginPage(Pagina));
    }
    void TearDown() override { Store.EndTemp(); }

    // Returns where the string starts in the store. The check is EXPECT, not ASSERT, because
    // ASSERT macros need a function that returns void; the start is preset to -1 so that it has a
    // definite value whatever SaveString does.
    Int64 Texto(const QString& T) {
        Int64 Inicio = -1;
        EXPECT_TRUE(Store.SaveString(T, Inicio));
        return Inicio;
    }
    // The record carries no text itself, only the start and length of a string saved in the store.
    // Chunks with the same Indice form one source, and Ultimo closes it.
    TnrwItemRecord Pedaco(const QString& T, SmallInt Indice, bool Ultimo, bool UltimaPagina = false) {
        TnrwItemRecord I;
        I.SetItemType(nrwItemTextRichText);
        I.SetTextRichTextTextStart(Texto(T));
        I.SetTextRichTextTextLength(T.size());
        I.SetTextRichTextIndex(Indice);
        I.SetTextRichTextlast(Ultimo ? 1 : 0);
        I.SetTextRichTextLastPage(UltimaPagina ? 1 : 0);
        return I;
    }
    // A rich-text item at (Left, Top), Width x Height, on pages of 200 x 100 pixels.
    static TnrwItemRecord Rico(SmallInt Left, SmallInt Top, SmallInt Width, SmallInt Height, TnModoRich Modo,
                               SmallInt Indice = 1) {
        TnrwItemRecord I;
        I.SetItemType(nrwItemRichText);
        I.SetRichTextLeft(Left);
        I.SetRichTextTop(Top);
        I.SetRichTextRight(Left + Width);
        I.SetRichTextBottom(Top + 1);  // the height comes from HeightEdit
        I.SetRichTextHeightEdit(Height);
        // Indices count from 1: with the default of 1 the item uses FTextRich[0].
        I.SetRichTextRtfIndex(Indice);
        I.SetRichEditWidth(200);
        I.SetHeaderPageHeight(100);
        I.SetHeaderDefaultPageHeight(100);
        I.SetModoRich(Modo);
        return I;
    }
    // Ends page 1 with Itens and opens the store for reading.
    void Fechar(const std::vector<TnrwItemRecord>& Itens = {}) {
        // The ASSERTs in this helper end only the helper, not the test that called it, so the
        // test's later checks still run after a failure here.
        for (const TnrwItemRecord& I : Itens) {
            ASSERT_TRUE(Store.SaveItem(I));
        }
        // The number of items goes into the page record before EndPage, which takes the same
        // record that BeginPage was given.
        Pagina.SetNumberOfObjects(Integer(Itens.size()));
        ASSERT_TRUE(Store.EndPage(Pagina));
        TnrwPageRecord G;
        G.SetPageType(nrwPageGlobal);
        G.SetPageCount(1);
        G.SetPixelsPerInch(96);
        ASSERT_TRUE(Store.SaveGlobalData(G));
        ASSERT_TRUE(Store.CloseTemp());
        ASSERT_TRUE(Store.OpenTemp());
    }
    // The geometry has to be in place before SizeBitmap, which gets no sizes of its own. At zoom
    // 50 the 818 x 1058 page becomes 409 x 529, at 150 it becomes 1227 x 1587, so the integer
    // divisions lose nothing at the zooms used here.
    void Preparar(TnrwPagePainter& P, Integer Zoom) {
        P.Geometry = {818, 1058, 818 * Zoom / 100, 1058 * Zoom / 100, Zoom, 1};
        P.SizeBitmap();
        P.OnErro = [this](const std::exception& E) { Erros << QString::fromUtf8(E.what()); };
    }

    TnrwPageStore Store;
    TnrwFontsMan Fontes;
    TnrwPageRecord Pagina;
    QStringList Erros;
};

TEST_F(PaintRichTest, ChunksAreJoinedAndTheFirstCompleteSourceOfAnIndexWins) {
    const std::vector<TnrwItemRecord> Itens = {
        Pedaco("{\\rtf1 w1", 2, false),
        Pedaco(" w2", 2, false),
        Pedaco(" w3}", 2, true, true),
        Pedaco("{\\rtf1 outro}", 2, true, false),  // same index again: kept out
        Pedaco("{\\rtf1 um}", 1, true, false),
        Pedaco("{\\rtf1 sem", 4, false),  // incomplete: waits for its next chunk
    };
    // The chunk strings are in the store by now, but the records are not: the page is closed with
    // no items and the loop below hands the records to the painter one at a time.
    Fechar();
    TnrwPagePainter P(Store, Fontes);
    const QString Esperado[] = {"{\\rtf1 um}", "{\\rtf1 w1 w2 w3}", "", ""};
    for (std::size_t K = 0; K < Itens.size(); ++K) {
        P.TextRichTextItem(Itens[K]);
        // The third chunk completes the first source, so the pending text must have moved to the
        // list and its last-page flag must be set. The flag is probed here because later sources
        // overwrite it.
        if (K == 2) {
            EXPECT_TRUE(P.fRichLastPage);
            EXPECT_TRUE(P.FRichText.isEmpty());
        }
    }
    // The unfinished chunk of index 4 already stretches the list to four places. Index 3 never
    // came and index 4 is not complete, so both read as empty.
    ASSERT_EQ(P.FTextRich.size(), 4u);
    for (std::size_t K = 0; K < 4; ++K) {
        EXPECT_EQ(P.FTextRich[K], Esperado[K]) << "element " << K;
    }
    // The last complete source set the flag even though it was kept out.
    EXPECT_FALSE(P.fRichLastPage);
    EXPECT_EQ(P.FRichText, "{\\rtf1 sem");
    // Index 4 fills element 3. The pending text from the loop is still there, so this one chunk is
    // enough to complete the source.
    P.TextRichTextItem(Pedaco("}", 4, true, true));
    EXPECT_EQ(P.FTextRich[3], "{\\rtf1 sem}");
    EXPECT_TRUE(Erros.isEmpty()) << Erros.join('\n').toStdString();
}

// Index 0 has no element in a list counted from 1. The pending text must be emptied all the same,
// or it would run into the next source.
TEST_F(PaintRichTest, ASourceWithoutAPlaceIsCollectedAndDropped) {
    const TnrwItemRecord Sem = Pedaco("{\\rtf1 x}", 0, true);
    Fechar();
    TnrwPagePainter P(Store, Fontes);
    P.TextRichTextItem(Sem);
    EXPECT_TRUE(P.FTextRich.empty());
    EXPECT_TRUE(P.FRichText.isEmpty());
}

// Where the rendered image lands by mode, canvas kind and zoom (the image is twice the page width).
TEST_F(PaintRichTest, ImagePlacementByModeCanvasAndZoom) {
    struct TCaso {
        const char* Nome;
        TnModoRich Modo;
        TnrwCanvasKind Tela;
        Integer Zoom;
        SmallInt L, T, W, H;
        TRect Esperado;
    };
    // Position and size are scaled and rounded separately. In the row with halves, 101 gives 50.5,
    // rounded to 50, and the width 201 gives 100.5, rounded to 100, so the right edge is 150;
    // scaling the edge 302 directly would give 151. Likewise 203 gives 102 and 51 gives 26, so the
    // bottom is 128. Only mrDefault on the bitmap canvas scales here; the other rows keep the
    // item's own units.
    const TCaso Casos[] = {
        {"default at 100 %", mrDefault, nrwcnBitmap, 100, 100, 200, 200, 50, TRect(100, 200, 300, 250)},
        {"default at 50 %", mrDefault, nrwcnBitmap, 50, 100, 200, 200, 50, TRect(50, 100, 150, 125)},
        {"default at 50 %, halves to even", mrDefault, nrwcnBitmap, 50, 101, 203, 201, 51,
         TRect(50, 102, 150, 128)},
        {"default at 150 %", mrDefault, nrwcnBitmap, 150, 100, 200, 200, 50, TRect(150, 300, 450, 375)},
        {"default on the printer", mrDefault, nrwcnPrinter, 50, 100, 200, 200, 50, TRect(100, 200, 300, 250)},
        {"novo at 50 %", mrNovo, nrwcnBitmap, 50, 100, 200, 200, 50, TRect(100, 200, 300, 250)},
        {"novo on the printer", mrNovo, nrwcnPrinter, 50, 100, 200, 200, 50, TRect(100, 200, 300, 250)},
    };
    Fechar();
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        TnrwPagePainter P(Store, Fontes);
        Preparar(P, C.Zoom);
        TRecordingCanvas Canvas;
        if (C.Tela == nrwcnPrinter) {
            P.UsePrinterCanvas(&Canvas, 4800, 6300, 600);
        } else {
            P.UseCanvas(&Canvas);
        }
        // The source is put in the list directly, so only rendering and placing are tested, not
        // the collecting of chunks.
        P.FTextRich = {cRtf};
        P.RichTextItem(Rico(C.L, C.T, C.W, C.H, C.Modo));
        const QStringList D = Desenhos(Canvas.Log());
        ASSERT_EQ(D.size(), 1) << Canvas.Log().join('\n').toStdString();
        const TRect& E = C.Esperado;
        // Only the start of the call is compared: the 400 is twice the page width of 200, while
        // the height of the image is left open.
        EXPECT_TRUE(D[0].startsWith(QStringLiteral("StretchDraw(%1,%2,%3,%4,TBitmap 400x")
                                        .arg(E.Left)
                                        .arg(E.Top)
                                        .arg(E.Right)
                                        .arg(E.Bottom)))
            << D[0].toStdString();
        EXPECT_TRUE(Erros.isEmpty()) << Erros.join('\n').toStdString();
    }
}

// On the screen bitmap the text lands inside the item's rectangle through the zoom.
TEST_F(PaintRichTest, RenderedTextStaysInsideItsRectangleOnTheScreen) {
    struct TCaso {
        TnModoRich Modo;
        Integer Zoom;
        QRect Dispositivo;
    };
    // At zoom 50 mrNovo passes unscaled coordinates, as the placement test shows, yet the pixels
    // must land at half size: 200 x 50 at (100, 200) becomes 100 x 25 at (50, 100).
    const TCaso Casos[] = {
        {mrNovo, 100, QRect(100, 200, 200, 50)},
        {mrNovo, 50, QRect(50, 100, 100, 25)},
        {mrDefault, 100, QRect(100, 200, 200, 50)},
    };
    Fechar();
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(testing::Message() << "mode " << int(C.Modo) << " zoom " << C.Zoom);
        TnrwPagePainter P(Store, Fontes);
        Preparar(P, C.Zoom);
        P.ClearCanvas();
        P.FTextRich = {cRtf};
        P.RichTextItem(Rico(100, 200, 200, 50, C.Modo));
        const TContagem N = Escuros(P.Preview()->ToImage(), C.Dispositivo);
        // The count inside is only a lower limit, since the exact number depends on the font in
        // use. The count outside must be exactly zero.
        EXPECT_GT(N.Dentro, 20);
        EXPECT_EQ(N.Fora, 0);
        EXPECT_TRUE(Erros.isEmpty()) << Erros.join('\n').toStdString();
    }
}

// A source split over items on the page is joined, rendered and drawn by the page's own loop.
TEST_F(PaintRichTest, APageWithChunksAndItsItemDrawsTheText) {
    // The first 20 characters end right after \fonttbl, so neither half is a usable source alone
    // and the text appears only if the chunks are joined.
    const std::vector<TnrwItemRecord> Itens = {
        Pedaco(cRtf.left(20), 1, false),
        Pedaco(cRtf.mid(20), 1, true, true),
        Rico(100, 200, 200, 50, mrNovo),
    };
    Fechar(Itens);
    TnrwPagePainter P(Store, Fontes);
    Preparar(P, 100);
    P.PaintPage();
    ASSERT_EQ(P.FTextRich.size(), 1u);
    EXPECT_EQ(P.FTextRich[0], cRtf);
    const TContagem N = Escuros(P.Preview()->ToImage(), QRect(100, 200, 200, 50));
    EXPECT_GT(N.Dentro, 20);
    EXPECT_EQ(N.Fora, 0);
    EXPECT_TRUE(Erros.isEmpty()) << Erros.join('\n').toStdString();
}

TEST_F(PaintRichTest, AnIndexWithoutASourceDrawsNothingAndIsReportedOnce) {
    Fechar();
    TnrwPagePainter P(Store, Fontes);
    Preparar(P, 100);
    TRecordingCanvas Canvas;
    P.UseCanvas(&Canvas);
    P.FTextRich = {cRtf};
    for (SmallInt Indice : {SmallInt(0), SmallInt(2), SmallInt(2)}) {
        P.RichTextItem(Rico(100, 200, 200, 50, mrNovo, Indice));
    }
    EXPECT_TRUE(Desenhos(Canvas.Log()).isEmpty());
    // Three items give two errors: index 0 is reported, index 2 is reported, and the second item
    // with index 2 adds nothing.
    EXPECT_EQ(Erros.size(), 2) << Erros.join('\n').toStdString();
}

// Page sizes from a damaged store are bounded before anything is laid out or allocated.
TEST_F(PaintRichTest, AbsurdPageSizesAreBounded) {
    Fechar();
    TnrwPagePainter P(Store, Fontes);
    Preparar(P, 100);
    TRecordingCanvas Canvas;
    P.UseCanvas(&Canvas);
    P.FTextRich = {cRtf};
    TnrwItemRecord I = Rico(100, 200, 200, 50, mrNovo);
    // Twice this width is 4,000,000,000, more than a 32-bit integer holds, so the limit must apply
    // before the doubling. The image 4000 wide expected below means a page width cut to 2000.
    I.SetRichEditWidth(2'000'000'000);
    I.SetHeaderPageHeight(-5);
    I.SetHeaderDefaultPageHeight(1'000'000);
    P.RichTextItem(I);
    const QStringList D = Desenhos(Canvas.Log());
    ASSERT_EQ(D.size(), 1);
    EXPECT_TRUE(D[0].startsWith("StretchDraw(100,200,300,250,TBitmap 4000x")) << D[0].toStdString();
    EXPECT_TRUE(Erros.isEmpty()) << Erros.join('\n').toStdString();
}

// A source the rich-text reader refuses draws nothing and is reported once per page; the page
// goes on.
TEST_F(PaintRichTest, ARefusedSourceDrawsNothingAndIsReportedOnce) {
    Fechar();
    TnrwPagePainter P(Store, Fontes);
    Preparar(P, 100);
    TRecordingCanvas Canvas;
    P.UseCanvas(&Canvas);
    // The source opens 2000 more groups inside the first and closes none.
    P.FTextRich = {QStringLiteral("{\\rtf1 ") + QString(2000, QLatin1Char('{'))};
    // Both items use index 1, so the refusal is met twice but reported once. It must reach OnErro
    // and not leave RichTextItem as an exception, or the rest of the page would be lost.
    EXPECT_NO_THROW(P.RichTextItem(Rico(100, 200, 200, 50, mrNovo)));
    EXPECT_NO_THROW(P.RichTextItem(Rico(100, 300, 200, 50, mrNovo)));
    EXPECT_TRUE(Desenhos(Canvas.Log()).isEmpty());
    EXPECT_EQ(Erros.size(), 1) << Erros.join('\n').toStdString();
}

// Without sources the item's stored image is stretched into its rectangle; an image that does not
// load draws nothing (not the picture of an earlier item) and is reported.
TEST_F(PaintRichTest, WithoutSourcesTheStoredImageIsDrawn) {
    // One plain colour keeps its value when 4 x 4 pixels are stretched to 40 x 20, so the probes
    // can ask for exact red.
    TBitmap Vermelho;
    Vermelho.SetSize(4, 4);
    Vermelho.Canvas()->Brush()->SetColor(clRed);
    Vermelho.Canvas()->FillRect(TRect(0, 0, 4, 4));
    Int64 Inicio = 0;
    Integer Tamanho = 0;
    ASSERT_TRUE(Store.SaveImage(Vermelho, Inicio, Tamanho));
    auto Imagem = [](SmallInt L, SmallInt T, Int64 Start, Integer Length) {
        TnrwItemRecord I;
        I.SetItemType(nrwItemRichText);
        I.SetRichTextLeft(L);
        I.SetRichTextTop(T);
        I.SetRichTextRight(L + 40);
        I.SetRichTextBottom(T + 20);
        I.SetRichTextHeightEdit(5);  // not used by the image
        I.SetRichTextImageStart(Start);
        I.SetRichTextImageLength(Length);
        return I;
    };
    const Int64 Lixo = Texto("isto não é uma imagem");
    // The good image comes first so that a picture left over from it would show up in the second
    // rectangle. The length 21 is the number of characters in the text saved as a false image.
    Fechar({Imagem(100, 200, Inicio, Tamanho), Imagem(300, 400, Lixo, 21)});
    TnrwPagePainter P(Store, Fontes);
    Preparar(P, 100);
    P.PaintPage();
    const QImage I = P.Preview()->ToImage();
    // These are the four corner pixels of the rectangle, whose right and bottom edges 140 and 220
    // are not painted.
    for (const auto& [X, Y] : {std::pair{100, 200}, {139, 200}, {100, 219}, {139, 219}}) {
        EXPECT_EQ(QColor(I.pixel(X, Y)), QColor(Qt::red)) << X << "," << Y;
    }
    // The first three points lie one pixel outside the red rectangle; the last two lie inside the
    // rectangle of the image that does not load.
    for (const auto& [X, Y] : {std::pair{99, 200}, {140, 219}, {100, 220}, {300, 400}, {320, 410}}) {
        EXPECT_EQ(QColor(I.pixel(X, Y)), QColor(Qt::white)) << X << "," << Y;
    }
    EXPECT_EQ(Erros.size(), 1) << Erros.join('\n').toStdString();
}

}  // namespace
