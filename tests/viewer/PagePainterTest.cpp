// The page painter's loop, mapping, fonts, shapes, pictures, barcodes and charts, on the screen
// bitmap (pixels), on recording canvases taken as a printer or as another bitmap (calls).
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Graphics.h"
#include "tests/support/TestUtil.h"
#include "viewer/nBarcode_U.h"
#include "viewer/nrwDBChart.h"
#include "viewer/nrwFonts.h"
#include "viewer/nrwPagePainter.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwRecords.h"

namespace {

// TColor holds red in its low byte, green in the second and blue in the third, so 0x0000FF is pure
// red and 0xFF0000 pure blue, the reverse of QRgb.
constexpr TColor Vermelho = 0x0000FF;
constexpr TColor Verde = 0x00FF00;
constexpr TColor Azul = 0xFF0000;
constexpr TColor Amarelo = 0x00FFFF;

// Takes the channels out low byte first. For Azul, 0xFF0000, red and green come out 0 and the
// shift by 16 gives 255, so the result is qRgb(0, 0, 255).
QRgb Rgb(TColor C) {
    return qRgb(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
}

// A threshold on the grey value instead of a match with black, so softened edges still count. A
// pure red pixel has grey 87 and is dark too.
bool Escuro(QRgb P) {
    return qGray(P) < 128;
}

// The pixels of Image that are not white, as a bounding box (empty when all are white).
QRect Tinta(const QImage& Image) {
    // Starts as a null rectangle. Uniting it with the first pixel gives that pixel alone, and if
    // none is found the result equals QRect(), which the tests compare with for a blank page.
    QRect R;
    for (int Y = 0; Y < Image.height(); ++Y) {
        for (int X = 0; X < Image.width(); ++X) {
            // The mask drops the alpha byte, so that two pixels of the same colour match whatever
            // their alpha is.
            if ((Image.pixel(X, Y) & 0xFFFFFF) != 0xFFFFFF) {
                R |= QRect(X, Y, 1, 1);
            }
        }
    }
    return R;
}

int Contar(const QImage& Image, QRgb Cor, const QRect& Area) {
    int N = 0;
    // Clipping to the image keeps pixel() within its range. An area wholly outside gives an empty
    // rectangle, whose bottom lies above its top, and the count stays 0.
    const QRect A = Area.intersected(Image.rect());
    for (int Y = A.top(); Y <= A.bottom(); ++Y) {
        for (int X = A.left(); X <= A.right(); ++X) {
            // The comparison is added as 0 or 1.
            N += (Image.pixel(X, Y) & 0xFFFFFF) == (Cor & 0xFFFFFF);
        }
    }
    return N;
}

// A small bitmap of the given colours, row by row.
std::unique_ptr<TBitmap> Xadrez(int W, int H, std::initializer_list<TColor> Cores) {
    // The caller must give exactly W x H colours: with fewer, the remaining pixels keep whatever
    // the new QImage holds, and with more, setPixel would be called outside the image.
    auto B = std::make_unique<TBitmap>();
    QImage I(W, H, QImage::Format_RGB32);
    int K = 0;
    for (const TColor C : Cores) {
        // Column is the remainder and row the quotient: with W = 2 the fourth colour, K = 3, goes
        // to (1, 1).
        I.setPixel(K % W, K / W, Rgb(C));
        ++K;
    }
    B->AssignImage(I);
    return B;
}

// Items of one page as they are written to the store.
class TEscritor {
public:
    // Keeps a reference to the store, which therefore has to outlive the writer.
    explicit TEscritor(TnrwPageStore& Store) : FStore(Store) {}

    // A failed save leaves this method at once, so Count covers the items that were really stored.
    // Gravar copies it into the page record as the number of objects.
    void Item(const TnrwItemRecord& I) {
        ASSERT_TRUE(FStore.SaveItem(I));
        ++Count;
    }
    // Stores the text and returns where it begins. EXPECT is used because an ASSERT needs a void
    // function. The position and the length in characters are what an item record keeps of a text.
    Int64 Texto(const QString& S) {
        Int64 Inicio = -1;
        EXPECT_TRUE(FStore.SaveString(S, Inicio));
        return Inicio;
    }
    // The name goes to the store first, because the item needs its position. Estilo is a set of
    // bits, such as 1 for bold and 4 for underline.
    void Fonte(const QString& Nome, SmallInt Tamanho, Byte Estilo = 0, TColor Cor = clBlack) {
        TnrwItemRecord I;
        I.SetItemType(nrwItemFont);
        I.SetFontStart(Texto(Nome));
        I.SetFontLength(Nome.size());
        I.SetFontSize(Tamanho);
        I.SetFontStyle(Estilo);
        I.SetFontColor(Cor);
        Item(I);
    }
    void Rotulo(const QString& T, SmallInt L, SmallInt Tp, SmallInt R, SmallInt B, Byte Al = 0) {
        TnrwItemRecord I;
        I.SetItemType(nrwItemLabel);
        I.SetLabelStart(Texto(T));
        I.SetLabelLength(T.size());
        I.SetLabelLeft(L);
        I.SetLabelTop(Tp);
        I.SetLabelRight(R);
        I.SetLabelBottom(B);
        I.SetAlignment(Al);
        I.SetBackgroundColor(clWhite);
        Item(I);
    }
    // A label whose text lies outside the store's payloads.
    void RotuloDanificado(SmallInt L, SmallInt Tp) {
        TnrwItemRecord I;
        I.SetItemType(nrwItemLabel);
        // A position far beyond what these tests write, so that reading the text fails while the
        // item itself is well formed.
        I.SetLabelStart(1 << 30);
        I.SetLabelLength(10);
        I.SetLabelLeft(L);
        I.SetLabelTop(Tp);
        I.SetLabelRight(L + 50);
        I.SetLabelBottom(Tp + 20);
        I.SetBackgroundColor(clWhite);
        Item(I);
    }
    // Pen and brush get the same colour, so a rectangle comes out as one solid block. With the
    // one-unit solid pen it covers Left to Right - 1 and Top to Bottom - 1, which the pixel counts
    // rely on.
    void Forma(QChar Tipo, SmallInt L, SmallInt Tp, SmallInt R, SmallInt B, TColor Cor = clBlack,
               TPenStyle Estilo = psSolid) {
        TnrwItemRecord I;
        I.SetItemType(nrwItemShape);
        I.SetShapeType(Tipo);
        I.SetShapeLeft(L);
        I.SetShapeTop(Tp);
        I.SetShapeRight(R);
        I.SetShapeBottom(B);
        I.SetPenColor(Cor);
        I.SetPenMode(pmCopy);
        I.SetPenStyle(Estilo);
        I.SetPenWidth(1);
        I.SetBrushColor(Cor);
        I.SetBrushStyle(bsSolid);
        Item(I);
    }
    // An image, barcode or chart item over a payload (Start, Length).
    void Carga(TnrwItemType Tipo, Int64 Inicio, Integer Tamanho, const TRect& R) {
        // The three payload kinds share the image fields of the record, so the item type alone
        // tells them apart.
        TnrwItemRecord I;
        I.SetItemType(Tipo);
        I.SetImageStart(Inicio);
        I.SetImageLength(Tamanho);
        I.SetImageLeft(R.Left);
        I.SetImageTop(R.Top);
        I.SetImageRight(R.Right);
        I.SetImageBottom(R.Bottom);
        Item(I);
    }
    void Imagem(TBitmap& B, const TRect& R) {
        Int64 Inicio = -1;
        Integer Tamanho = 0;
        // If the save fails the method ends here, and no item is written with a position of -1.
        ASSERT_TRUE(FStore.SaveImage(B, Inicio, Tamanho));
        Carga(nrwItemImage, Inicio, Tamanho, R);
    }
    void Barras(TnBarcode& B, const TRect& R) {
        Int64 Inicio = -1;
        Integer Tamanho = 0;
        ASSERT_TRUE(FStore.SaveBarCode(B, Inicio, Tamanho));
        Carga(nrwItemBarcode, Inicio, Tamanho, R);
    }
    void Grafico(TnrwDBChart& C, const TRect& R) {
        Int64 Inicio = -1;
        Integer Tamanho = 0;
        ASSERT_TRUE(FStore.SaveGrafico(C, Inicio, Tamanho));
        Carga(nrwItemGrafico, Inicio, Tamanho, R);
    }
    // An item of kind Tipo over a text payload, which is no picture, barcode or chart.
    void CargaRuim(TnrwItemType Tipo, const TRect& R) {
        // The payload can be read from its position. What fails is its interpretation as a
        // picture, barcode or chart, unlike in RotuloDanificado, where the position itself is
        // wrong.
        const QString Lixo = QStringLiteral("isto não é uma carga válida");
        Carga(Tipo, Texto(Lixo), Lixo.size(), R);
    }
    // Writes two texts for one item, each with its own position and length.
    void Legenda(const QString& Caption, const QString& Atributos) {
        TnrwItemRecord I;
        I.SetItemType(nrwItemCaption);
        I.SetCaptionStart(Texto(Caption));
        I.SetCaptionLength(Caption.size());
        I.SetAtributosStart(Texto(Atributos));
        I.SetAtributosLength(Atributos.size());
        Item(I);
    }

    // Counts the items of the current page only, since Gravar makes a new writer for each page.
    Integer Count = 0;

private:
    TnrwPageStore& FStore;
};

using TPagina = std::function<void(TEscritor&)>;

// Shared setup: a temporary store, a font manager and a painter over both. A test writes pages
// with Gravar, may pick a canvas, paints with Pintar, then looks at pixels, at a canvas log or at
// Erros. SetUp chooses no canvas, so a test that names none draws on the screen bitmap.
class PagePainterTest : public ::testing::Test {
protected:
    PagePainterTest() : Painter(Store, Fontes) {}

    void SetUp() override {
        // Store and painter report into the same list, so a count of Erros covers both sources.
        Store.OnErro = [this](const std::exception& E) { Erros << QString::fromUtf8(E.what()); };
        Painter.OnErro = [this](const std::exception& E) { Erros << QString::fromUtf8(E.what()); };
        Painter.ScreenPixelsPerInch = 96;
        // In order: logical width and height, device width and height, zoom in percent and page
        // number. Here both sizes are equal, so one logical unit is one pixel.
        Painter.Geometry = {818, 1058, 818, 1058, 100, 1};
        // Gives the screen bitmap the device size just set. Tests that read pixels at another zoom
        // must call it again after changing Geometry.
        Painter.SizeBitmap();
    }
    void TearDown() override { Store.EndTemp(); }

    // A store of these pages generated at Ppi pixels per inch.
    void Gravar(const std::vector<TPagina>& Paginas, SmallInt Ppi = 96) {
        // The order is fixed: begin, the pages, the global record, close, then open again for
        // reading. An ASSERT that fails here ends this helper but not the test that called it.
        ASSERT_TRUE(Store.BeginTemp("", nrwTempOptional));
        TnrwPageRecord P;
        Integer N = 0;
        for (const TPagina& Pagina : Paginas) {
            // The record is reused, so it is cleared to keep the values of the page before out of
            // this one.
            P.Clear();
            P.SetPageType(nrwPagePage);
            // Pages are numbered from 1, and N ends up as the page count for the global record.
            P.SetPageNumber(++N);
            ASSERT_TRUE(Store.BeginPage(P));
            TEscritor E(Store);
            Pagina(E);
            // The number of objects is known only after the callback has written its items, hence
            // between BeginPage and EndPage.
            P.SetNumberOfObjects(E.Count);
            ASSERT_TRUE(Store.EndPage(P));
        }
        // The global record comes last because it carries the page count. Its pixels per inch are
        // the resolution that stored coordinates are converted from.
        P.Clear();
        P.SetPageType(nrwPageGlobal);
        P.SetPageCount(N);
        P.SetPixelsPerInch(Ppi);
        P.SetPaperWidth(8.5f);
        P.SetPaperHeight(11.0f);
        ASSERT_TRUE(Store.SaveGlobalData(P));
        ASSERT_TRUE(Store.CloseTemp());
        ASSERT_TRUE(Store.OpenTemp());
    }
    // Changes only the page number. The canvas, zoom and reductions chosen earlier stay in force,
    // so a test can paint several pages under one setting.
    void Pintar(Integer Pagina = 1) {
        Painter.Geometry.PageNumber = Pagina;
        Painter.PaintPage();
    }
    // The screen bitmap's pixels.
    QImage Tela() {
        // The canvas gives up its handle before the bitmap is read. Tests that draw on a bitmap of
        // their own keep the same order.
        Painter.Preview()->Canvas()->ReleaseHandle();
        return Painter.Preview()->ToImage();
    }
    // Keeps the log lines with this prefix in their order, so a test can compare one kind of call
    // and ignore the rest.
    static QStringList Com(const QStringList& Log, const QString& Inicio) {
        QStringList R;
        for (const QString& L : Log) {
            if (L.startsWith(Inicio)) {
                R << L;
            }
        }
        return R;
    }

    // The painter is constructed from the store and the font manager, so both must be declared
    // before it: members are built in the order of declaration.
    TnrwPageStore Store;
    TnrwFontsMan Fontes;
    TnrwPagePainter Painter;
    QStringList Erros;
};

// ---- Units and mapping ------------------------------------------------------------------------

TEST_F(PagePainterTest, StoredUnitsConvertToTheScreenTruncatingAndStaySixteenBit) {
    // An empty page is enough, as only the store's resolution matters here.
    Gravar({[](TEscritor&) {}}, 120);
    // At 120 stored and 96 on the screen the factor is 0.8, cut toward zero: 4 gives 3.2 and so 3,
    // -121 gives -96.8 and so -96, and 32767 gives 26213.6 and so 26213.
    struct {
        SmallInt Stored, Logical;
    } const Casos[] = {{120, 96}, {0, 0}, {1, 0}, {4, 3}, {-121, -96}, {32767, 26213}};
    for (const auto& C : Casos) {
        EXPECT_EQ(Painter.ConvertUnit(C.Stored), C.Logical) << C.Stored;
    }
    Painter.ScreenPixelsPerInch = 120;
    // With equal resolutions the value comes back unchanged.
    EXPECT_EQ(Painter.ConvertUnit(121), 121);
    // A store made at a lower resolution: the result wraps as a 16-bit value.
    Store.fPixelsPerInch = 48;
    Painter.ScreenPixelsPerInch = 96;
    // 20000 x 96 / 48 is 40000, which does not fit in 16 bits and becomes 40000 - 65536 = -25536.
    EXPECT_EQ(Painter.ConvertUnit(20000), SmallInt(-25536));
    // A damaged resolution is not divided by.
    Store.fPixelsPerInch = 0;
    // With a resolution of 0 the stored value is returned as it is.
    EXPECT_EQ(Painter.ConvertUnit(500), 500);
}

TEST_F(PagePainterTest, ReportAt120PpiIsDrawnAtTheScreensResolution) {
    // All coordinates are multiples of 5, so the factor 96 / 120 gives whole numbers: 120 becomes
    // 96, 600 becomes 480 and 720 becomes 576.
    Gravar({[](TEscritor& E) {
               E.Rotulo("Tarnex", 120, 240, 360, 480);
               E.Forma('R', 120, 600, 240, 720);
           }},
           120);
    TRecordingCanvas C;
    Painter.UseCanvas(&C);
    Pintar();
    // Off the screen bitmap the label's right edge grows by 1 before the conversion.
    EXPECT_EQ(Painter.fRect, TRect(96, 480, 192, 576));  // the last item: the rectangle
    EXPECT_TRUE(C.Log().contains("Rectangle(96,480,192,576)")) << C.Log().join('\n').toStdString();
    const QStringList Textos = Com(C.Log(), "DrawText(\"Tarnex");
    ASSERT_EQ(Textos.size(), 1) << C.Log().join('\n').toStdString();
    // The grown right edge is 361, and 361 x 96 / 120 = 288.8 is cut to 288, so the extra unit
    // disappears at this resolution.
    EXPECT_TRUE(Textos[0].contains(",96,192,288,384,")) << Textos[0].toStdString();
}

TEST_F(PagePainterTest, HalfZoomPutsLogicalRectangleOnHalfTheDevicePixels) {
    // Half of 100 to 150 is 50 to 75 and half of 200 to 250 is 100 to 125, hence the block of 25 x
    // 25 pixels at (50, 100).
    Gravar({[](TEscritor& E) { E.Forma('R', 100, 200, 150, 250); }});
    Painter.Geometry = {818, 1058, 409, 529, 50, 1};
    Painter.SizeBitmap();
    Pintar();
    const QImage I = Tela();
    ASSERT_EQ(I.size(), QSize(409, 529));
    EXPECT_EQ(Tinta(I), QRect(50, 100, 25, 25));
    // The bounding box alone would also fit an outline; the count shows that the block is filled.
    EXPECT_EQ(Contar(I, qRgb(0, 0, 0), QRect(50, 100, 25, 25)), 25 * 25);
    EXPECT_TRUE(Erros.isEmpty()) << Erros.join('\n').toStdString();
}

TEST_F(PagePainterTest, ScreenMappingFollowsTheZoom) {
    TRecordingCanvas C;
    Painter.Geometry = {818, 1058, 409, 529, 50, 1};
    Painter.UseCanvas(&C);
    Painter.SetPageMapping();
    // The whole log is compared, order included. The anisotropic mode has to come first, because
    // the fixed mapping modes ignore the extents set under them.
    EXPECT_EQ(C.Log(), QStringList({"SetMapMode(MM_ANISOTROPIC)", "SetWindowExtEx(818,1058)",
                                    "SetViewportExtEx(409,529)"}));
    EXPECT_EQ(Painter.FReduzWidthPrint, 0);
}

TEST_F(PagePainterTest, PrinterMappingShrinksByTheReductionAndShiftsByItsKind) {
    // The full shift is the reduction in logical units: 818 x 100 / 4800 gives 17 and 1058 x 300 /
    // 6300 gives 50. Ambos takes half, 8 and 25. The two Alter kinds go by page parity: AlterDir
    // shifts page 2 and not page 1, AlterEsq shifts pages 1 and 3 and not page 2.
    struct {
        TnrwReduz Tipo;
        Integer Pagina;
        Integer OffsetX, OffsetY;
    } const Casos[] = {
        {nrwrDireita, 1, 0, 0},    {nrwrEsquerda, 1, 17, 50}, {nrwrAmbos, 1, 8, 25},
        {nrwrAmbos, 2, 8, 25},     {nrwrAlterDir, 1, 0, 0},   {nrwrAlterDir, 2, 17, 50},
        {nrwrAlterEsq, 1, 17, 50}, {nrwrAlterEsq, 2, 0, 0},   {nrwrAlterEsq, 3, 17, 50},
    };
    for (const auto& K : Casos) {
        TRecordingCanvas C;
        Painter.Geometry = {818, 1058, 818, 1058, 100, K.Pagina};
        Painter.UsePrinterCanvas(&C, 4800, 6300, 600);
        // The reductions are in device units and come off the viewport: 4800 - 100 = 4700 and 6300
        // - 300 = 6000. The window extents stay as they are, so the page content shrinks.
        Painter.FReduzWidth = 100;
        Painter.FReduzHeight = 300;
        Painter.FReduzWidthTipo = K.Tipo;
        Painter.FReduzHeightTipo = K.Tipo;
        Painter.SetPageMapping();
        // Names the case in a failure message by its enumerator and page number.
        const std::string Caso = rtl::GetEnumName(EnumInfoOf(TnrwReduz{}), K.Tipo).toStdString() + " page " +
                                 std::to_string(K.Pagina);
        EXPECT_EQ(Painter.FReduzWidthPrint, K.OffsetX) << Caso;
        EXPECT_EQ(Painter.FReduzHeightPrint, K.OffsetY) << Caso;
        EXPECT_EQ(C.Log(), QStringList({"SetMapMode(MM_ANISOTROPIC)", "SetWindowExtEx(818,1058)",
                                        "SetViewportExtEx(4700,6000)"}))
            << Caso;
        // Items move by the offsets.
        EXPECT_EQ(Painter.ItemRect(10, 20, 30, 40),
                  TRect(10 + K.OffsetX, 20 + K.OffsetY, 30 + K.OffsetX, 40 + K.OffsetY))
            << Caso;
    }
    // Without a reduction nothing moves, whatever the kind.
    TRecordingCanvas C;
    Painter.UsePrinterCanvas(&C, 4800, 6300, 600);
    // The painter still carries the values of the last case, so both reductions have to be zeroed.
    // The height keeps its kind, AlterEsq on page 3, which would otherwise shift by 50.
    Painter.FReduzWidth = 0;
    Painter.FReduzHeight = 0;
    Painter.FReduzWidthTipo = nrwrEsquerda;
    Painter.SetPageMapping();
    EXPECT_EQ(Painter.ItemRect(10, 20, 30, 40), TRect(10, 20, 30, 40));
    EXPECT_TRUE(C.Log().contains("SetViewportExtEx(4800,6300)"));
}

TEST_F(PagePainterTest, LabelOnPrinterCanvasIsShiftedByTheReduction) {
    Gravar({[](TEscritor& E) { E.Rotulo("x", 10, 20, 60, 40); }});
    TRecordingCanvas C;
    Painter.UsePrinterCanvas(&C, 4800, 6300, 600);
    Painter.FReduzWidth = 100;
    Painter.FReduzWidthTipo = nrwrAmbos;
    Pintar();
    // Text drawing may cut the bottom to whole lines.
    EXPECT_EQ(Painter.fRect.Left, 18);
    EXPECT_EQ(Painter.fRect.Top, 20);
    EXPECT_EQ(Painter.fRect.Right, 69);
}

// ---- Page loop --------------------------------------------------------------------------------

TEST_F(PagePainterTest, EventsFrameTheItemsAndThePageClearsItsCaption) {
    Gravar({[](TEscritor& E) { E.Forma('R', 10, 10, 20, 20); },
            [](TEscritor& E) {
                E.Legenda("A_B", "{}");
                E.Forma('R', 10, 10, 20, 20);
            }});
    TRecordingCanvas C;
    Painter.UseCanvas(&C);
    QStringList Ordem;
    Painter.FOnIniciarPagina = [&](TObject*) {
        // Records how many rectangles have been drawn so far and which caption separator is in
        // force when the event comes. The log is not emptied between pages, so the number keeps
        // growing.
        Ordem << QStringLiteral("inicio %1 %2")
                     .arg(Com(C.Log(), "Rectangle").size())
                     .arg(Painter.fSeparadorCaption);
    };
    Painter.FOnFinalizarPagina = [&](TObject*) {
        Ordem << QStringLiteral("fim %1").arg(Com(C.Log(), "Rectangle").size());
    };
    // The page with the caption goes first, so that the next page has something to clear.
    Pintar(2);
    EXPECT_EQ(Painter.fSeparadorCaption, "A_B");
    EXPECT_EQ(Painter.fAtributos, "{}");
    Pintar(1);
    EXPECT_EQ(Painter.fSeparadorCaption, "");
    // The start event comes before the first item and the end event after the last. The third
    // entry still shows A_B, so the caption of the page before is cleared only after the start
    // event.
    EXPECT_EQ(Ordem, QStringList({"inicio 0 ", "fim 1", "inicio 1 A_B", "fim 2"}));
}

TEST_F(PagePainterTest, StoreReadErrorIsShownOncePerPage) {
    // The rectangle stands between bad labels, so its ink shows that the loop goes on after an
    // error, and the later labels show that repeated errors are held back.
    Gravar({[](TEscritor& E) {
        E.RotuloDanificado(10, 10);
        E.Forma('R', 10, 100, 20, 110);
        E.RotuloDanificado(10, 200);
        E.RotuloDanificado(10, 300);
    }});
    Pintar();
    ASSERT_EQ(Erros.size(), 1) << Erros.join('\n').toStdString();
    EXPECT_TRUE(Erros[0].contains("danificado")) << Erros[0].toStdString();
    // The items after the bad one are still drawn.
    EXPECT_EQ(Tinta(Tela()), QRect(10, 100, 10, 10));
    Pintar();
    // Painting the same page again reports once more: the holding back lasts for one painting, not
    // for the life of the painter.
    EXPECT_EQ(Erros.size(), 2);
    // A page that is not there: one error, the events still come.
    int Eventos = 0;
    Painter.FOnIniciarPagina = [&](TObject*) { ++Eventos; };
    Painter.FOnFinalizarPagina = [&](TObject*) { ++Eventos; };
    Pintar(7);
    EXPECT_EQ(Erros.size(), 3);
    EXPECT_EQ(Eventos, 2);
    // The store's own handler is back after painting.
    Erros.clear();
    Store.ReadString(1 << 30, 4);
    Store.ReadString(1 << 30, 4);
    // Two failed reads outside a painting give two reports, so the limit of one per page does not
    // stay behind on the store.
    EXPECT_EQ(Erros.size(), 2);
}

TEST_F(PagePainterTest, EachPageStartsOnAWhiteBitmapWhateverTheZoom) {
    // The first page is black all over, so anything left of it would show on the empty second
    // page.
    Gravar({[](TEscritor& E) { E.Forma('R', 0, 0, 818, 1058); }, [](TEscritor&) {}});
    Painter.Geometry = {818, 1058, 409, 529, 50, 1};
    Painter.SizeBitmap();
    Pintar(1);
    EXPECT_EQ(Tinta(Tela()), QRect(0, 0, 409, 529));
    Pintar(2);
    EXPECT_EQ(Tinta(Tela()), QRect());
    // Another bitmap (an export's) is cleared in full; the screen bitmap is left alone.
    Pintar(1);
    TBitmap Outro;
    // This bitmap has the full logical size while the geometry remains at half zoom, so the page
    // covers only its upper left quarter.
    Outro.SetSize(818, 1058);
    Painter.UseCanvas(Outro.Canvas());
    Pintar(1);
    Outro.Canvas()->ReleaseHandle();
    EXPECT_EQ(Tinta(Outro.ToImage()), QRect(0, 0, 409, 529));  // drawn at the zoom
    Pintar(2);
    Outro.Canvas()->ReleaseHandle();
    EXPECT_EQ(Tinta(Outro.ToImage()), QRect());
    // The last page painted was the empty one, yet the screen bitmap still shows page 1, because
    // page 2 went to the other canvas.
    EXPECT_EQ(Tinta(Tela()), QRect(0, 0, 409, 529));
}

TEST_F(PagePainterTest, UnknownItemKindsAndShapeTypesAreLeftOut) {
    Gravar({[](TEscritor& E) {
        TnrwItemRecord I;
        // Written straight into the record's bytes, as 200 is the value of no item kind.
        I.Data()[0] = 200;  // no kind
        E.Item(I);
        I.SetItemType(nrwItemAngle);
        E.Item(I);
        E.Forma('X', 10, 10, 50, 50);
        // Shape letters are matched by case: the lower-case r draws nothing, while the R after it
        // does.
        E.Forma('r', 10, 10, 50, 50);
        E.Forma('R', 60, 60, 70, 70);
    }});
    Pintar();
    EXPECT_EQ(Tinta(Tela()), QRect(60, 60, 10, 10));
    // Unknown kinds are passed over silently, not reported as errors.
    EXPECT_TRUE(Erros.isEmpty());
}

// ---- Shapes -----------------------------------------------------------------------------------

TEST_F(PagePainterTest, ShapesByTypeAndCanvas) {
    // Lines run through the middle of their rectangle, with the half extent rounded to even. For H
    // from 70 to 75 that is 70 + 2 = 72, from 80 to 87 it is 80 + 4 = 84, and V from 60 to 65
    // stands at 62.
    Gravar({[](TEscritor& E) {
        E.Forma('R', 10, 10, 50, 30);
        E.Forma('C', 10, 40, 50, 60);
        E.Forma('H', 10, 70, 50, 75);  // R(2.5) = 2
        E.Forma('H', 10, 80, 50, 87);  // R(3.5) = 4
        E.Forma('V', 60, 10, 65, 50);
        E.Forma('L', 100, 100, 200, 200);
        E.Forma('Z', 100, 100, 200, 200);
    }});
    const QStringList Figuras = {"Rectangle(10,10,50,30)", "Ellipse(10,40,50,60)", "MoveTo(10,72)",
                                 "LineTo(50,72)",          "MoveTo(10,84)",        "LineTo(50,84)",
                                 "MoveTo(62,10)",          "LineTo(62,50)"};
    // Drops the mapping, pen and brush calls, which may differ between canvases, and keeps the
    // drawn figures.
    auto SoFiguras = [](const QStringList& Log) {
        QStringList R;
        for (const QString& L : Log) {
            if (L.startsWith("Rectangle") || L.startsWith("Ellipse") || L.startsWith("MoveTo") ||
                L.startsWith("LineTo")) {
                R << L;
            }
        }
        return R;
    };
    {
        TRecordingCanvas C;
        // The printer has the logical size and no reduction, so the items keep their coordinates
        // and both canvases can be held against one list. L and Z are missing from that list.
        Painter.UsePrinterCanvas(&C, 818, 1058, 96);
        Pintar();
        EXPECT_EQ(SoFiguras(C.Log()), Figuras) << "printer";
    }
    {
        TRecordingCanvas C;
        Painter.UseCanvas(&C);
        Pintar();
        EXPECT_EQ(SoFiguras(C.Log()), Figuras) << "other bitmap";
    }
    // The section frame only on the screen.
    Painter.UseScreenCanvas();
    Pintar();
    const QImage I = Tela();
    // The frame's edges are at 100 and 199, since Right is exclusive. Column 200 is not checked,
    // only 201.
    EXPECT_TRUE(Escuro(I.pixel(100, 150)));
    EXPECT_TRUE(Escuro(I.pixel(199, 150)));
    EXPECT_FALSE(Escuro(I.pixel(201, 150)));
}

TEST_F(PagePainterTest, PenAndBrushStylesAndPenModesMapByOrdinal) {
    TRecordingCanvas C;
    // ShapeItem is called directly, without a store or a page, so the canvas keeps the pen and
    // brush of the last shape for inspection.
    Painter.UseCanvas(&C);
    TnrwItemRecord I;
    I.SetItemType(nrwItemShape);
    I.SetShapeType('R');
    I.SetShapeRight(10);
    I.SetShapeBottom(10);
    // Goes through all values a stored byte can have. Beyond the last ordinal, 6 for pen styles,
    // 15 for pen modes and 7 for brush styles, the painter falls back to solid, copy and solid.
    for (int B = 0; B < 256; ++B) {
        I.SetPenStyle(Byte(B));
        I.SetPenMode(Byte(B));
        I.SetBrushStyle(Byte(B));
        Painter.ShapeItem(I);
        EXPECT_EQ(C.Pen()->Style(), B <= 6 ? TPenStyle(B) : psSolid) << B;
        EXPECT_EQ(C.Pen()->Mode(), B <= 15 ? TPenMode(B) : pmCopy) << B;
        EXPECT_EQ(C.Brush()->Style(), B <= 7 ? TBrushStyle(B) : bsSolid) << B;
    }
    // A few ordinals by name, as the platform numbers them.
    I.SetPenStyle(1);
    I.SetPenMode(14);
    I.SetBrushStyle(7);
    Painter.ShapeItem(I);
    EXPECT_EQ(C.Pen()->Style(), psDash);
    EXPECT_EQ(C.Pen()->Mode(), pmXor);
    EXPECT_EQ(C.Brush()->Style(), bsDiagCross);
    // Lines leave the brush alone.
    I.SetShapeType('H');
    // Differs from the 7 left by the rectangle, so a line that did set the brush would be noticed.
    I.SetBrushStyle(1);
    Painter.ShapeItem(I);
    EXPECT_EQ(C.Brush()->Style(), bsDiagCross);
}

TEST_F(PagePainterTest, HostilePenWidthsAreClamped) {
    TRecordingCanvas C;
    Painter.UseCanvas(&C);
    TnrwItemRecord I;
    I.SetItemType(nrwItemShape);
    I.SetShapeType('R');
    // Negative widths become 0 and large ones MaxPenWidth, while 0 is kept.
    struct {
        SmallInt Stored;
        Integer Width;
    } const Casos[] = {{3, 3}, {0, 0}, {32767, TnrwPagePainter::MaxPenWidth}, {-5, 0}};
    for (const auto& K : Casos) {
        I.SetPenWidth(K.Stored);
        Painter.ShapeItem(I);
        EXPECT_EQ(C.Pen()->Width(), K.Width) << K.Stored;
    }
}

TEST_F(PagePainterTest, ShapesOutsideThePageAreCutByTheBitmap) {
    // Filled without an outline: one pixel short of Right and Bottom.
    Gravar({[](TEscritor& E) {
        // The visible part runs from 0 to 8 on both axes, as the missing outline costs the last
        // column and row: 9 x 9 = 81 pixels. The second shape is cut at the page edge and leaves
        // 818 - 800 = 18 columns and 1058 - 1040 = 18 rows.
        E.Forma('R', -20, -20, 10, 10, clBlack, psClear);
        E.Forma('R', 800, 1040, 900, 1200, clBlack, psClear);
    }});
    Pintar();
    const QImage I = Tela();
    EXPECT_EQ(Contar(I, 0, QRect(0, 0, 9, 9)), 81);
    EXPECT_EQ(Contar(I, 0, QRect(800, 1040, 18, 18)), 18 * 18);
    // The total over the whole bitmap equals the two parts, so no pixel was drawn elsewhere.
    EXPECT_EQ(Contar(I, 0, I.rect()), 81 + 18 * 18);
}

// ---- Fonts ------------------------------------------------------------------------------------

TEST_F(PagePainterTest, FontItemOnTheScreenTakesTheStoredFont) {
    // The style byte 1 | 4 is 5, bold with underline, and fStyles keeps this raw value.
    Gravar({[](TEscritor& E) { E.Fonte("Arial", 12, 1 | 4, Vermelho); }});
    Pintar();
    const TFont* F = Painter.Canvas()->Font();
    EXPECT_EQ(F->Name(), "Arial");
    EXPECT_EQ(F->Size(), 12);
    EXPECT_EQ(F->Style(), TFontStyles({fsBold, fsUnderline}));
    EXPECT_EQ(F->Color(), Vermelho);
    EXPECT_EQ(Painter.fStyles, 5);
    // The font manager holds the report font of the item as well, apart from the font on the
    // canvas.
    EXPECT_EQ(Fontes.FontBackup()->Name(), "Arial");
}

TEST_F(PagePainterTest, FontItemOnThePrinterUsesTheConversionFontAtThePrinterResolution) {
    TFont Relatorio;
    Relatorio.SetName("Arial");
    Relatorio.SetSize(12);
    // Conversions are found through the report font, so it is registered first. The font returned
    // by GetOrCopyToConv is then changed in place to become the printer's substitute.
    const Integer Indice = Fontes.AddFont(&Relatorio);
    TFont* Conv = Fontes.GetOrCopyToConv(Indice);
    Conv->SetName("Courier New");
    Conv->SetSize(10);
    Gravar({[](TEscritor& E) {
        // Matches the registered font, so name and size come from the conversion, while style and
        // colour still come from the item.
        E.Fonte("Arial", 12, 1, Azul);
        E.Forma('R', 0, 0, 10, 10);
        // Not registered, so it prints under its own name and size: 9 x 96 / 72 = 12.
        E.Fonte("Times New Roman", 9, 2);  // no conversion
        E.Forma('R', 0, 0, 10, 10);
    }});
    struct {
        bool IgnoreStyles;
        QStringList Fonts;
    } const Casos[] = {
        {false,
         {"Font: Name=Courier New Height=-13 Style=[fsBold] Color=clBlue",  // R(10 x 96 / 72)
          "Font: Name=Times New Roman Height=-12 Style=[fsItalic] Color=clBlack"}},
        {true,
         {"Font: Name=Courier New Height=-13 Style=[] Color=clBlue",
          "Font: Name=Times New Roman Height=-12 Style=[] Color=clBlack"}},
    };
    // Heights are negative because they measure the characters. They are in logical units at 96
    // per inch, although the font itself reports the printer's 600, and the page mapping does the
    // scaling.
    for (const auto& K : Casos) {
        TRecordingCanvas C;
        Painter.UsePrinterCanvas(&C, 4800, 6300, 600);
        Painter.fIgnoreStyles = K.IgnoreStyles;
        Pintar();
        EXPECT_EQ(Com(C.Log(), "Font:"), K.Fonts) << K.IgnoreStyles;
        EXPECT_EQ(C.Font()->PixelsPerInch(), 600);
    }
    // The report font stays as stored; the screen takes it unconverted.
    EXPECT_EQ(Fontes.FontBackup()->Name(), "Times New Roman");
    Painter.UseScreenCanvas();
    // The flag acts on the printer only: the italic of the stored font survives on the screen.
    Painter.fIgnoreStyles = true;
    Pintar();
    EXPECT_EQ(Painter.Canvas()->Font()->Name(), "Times New Roman");
    EXPECT_EQ(Painter.Canvas()->Font()->Style(), TFontStyles({fsItalic}));
}

TEST_F(PagePainterTest, PrinterFontHeightRoundsHalfToEven) {
    TRecordingCanvas C;
    Painter.UsePrinterCanvas(&C, 4800, 6300, 600);
    Painter.ScreenPixelsPerInch = 108;  // 1.5 logical units a point
    TnrwItemRecord I;
    I.SetItemType(nrwItemFont);
    // At 1.5 units a point the odd sizes fall on a half: 1.5 goes to 2, 4.5 to 4, 7.5 to 8 and
    // 10.5 to 10. Ten points give exactly 15.
    struct {
        SmallInt Points;
        Integer Height;
    } const Casos[] = {{1, -2}, {3, -4}, {5, -8}, {7, -10}, {10, -15}};
    for (const auto& K : Casos) {
        I.SetFontSize(K.Points);
        Painter.FontItem(I);
        EXPECT_EQ(C.Font()->Height(), K.Height) << K.Points;
    }
}

TEST_F(PagePainterTest, HostileFontSizesAreClamped) {
    TnrwItemRecord I;
    I.SetItemType(nrwItemFont);
    I.SetFontSize(SmallInt(32767));
    Painter.FontItem(I);
    EXPECT_LE(Painter.Canvas()->Font()->Size(), TnrwPagePainter::MaxFontSize);
    I.SetFontSize(SmallInt(-32768));  // 65,535 points seen as a 16-bit value is -1: any negative
    Painter.FontItem(I);
    // The absolute value is taken because a negative size would pass a plain upper bound however
    // large it is.
    EXPECT_LE(std::abs(Painter.Canvas()->Font()->Size()), TnrwPagePainter::MaxFontSize);
    TRecordingCanvas C;
    Painter.UsePrinterCanvas(&C, 4800, 6300, 600);
    I.SetFontSize(SmallInt(32767));
    Painter.FontItem(I);
    // The limit in points is turned into logical units at 96 per inch. The extra 1 leaves room for
    // rounding, as the division here cuts toward zero.
    EXPECT_GE(C.Font()->Height(), -TnrwPagePainter::MaxFontSize * 96 / 72 - 1);
}

// ---- Label preparation ------------------------------------------------------------------------

TEST_F(PagePainterTest, LabelTextIsPreparedOnlyOffTheScreen) {
    // On the screen nothing changes even with all options on. Elsewhere the right edge grows from
    // 100 to 101, and a blank is added when the text is italic or has alignment 2. With both
    // conversions on, the accents go first and leave the OEM step nothing to change. In CP850 the
    // c with cedilla is byte 87 hex, which Windows-1252 shows as a double dagger, and the a with
    // tilde is C6, shown as AE.
    struct {
        bool Tela;
        bool Acentos, Oem, Italico;
        Byte Alignment;
        QString Caption;
        Integer Right;
    } const Casos[] = {
        {true, true, true, true, 2, QStringLiteral("Ação"), 100},
        {false, false, false, false, 0, QStringLiteral("Ação"), 101},
        {false, true, false, false, 0, "Acao", 101},
        {false, false, true, false, 0, QString::fromUtf16(u"A\u2021\u00C6o"),
         101},  // CP850 bytes read as Windows-1252
        {false, true, true, false, 0, "Acao", 101},
        {false, false, false, false, 2, QStringLiteral("Ação "), 101},
        {false, false, false, false, 1, QStringLiteral("Ação"), 101},
        {false, false, false, true, 0, QStringLiteral("Ação "), 101},
    };
    Int64 Inicio = -1;
    // The page gets a text but no item. The test builds its own label records over the saved
    // position and calls LabelItem directly.
    Gravar({[&Inicio](TEscritor& E) { Inicio = E.Texto(QStringLiteral("Ação")); }});
    int K = 0;
    for (const auto& C : Casos) {
        TRecordingCanvas R;
        if (C.Tela) {
            Painter.UseScreenCanvas();
        } else {
            Painter.UseCanvas(&R);
        }
        Painter.fExcluiAcentos = C.Acentos;
        Painter.FOEMConvert = C.Oem;
        // Set after the canvas is chosen, because Canvas() returns the font holder of the current
        // one and the blank for italics depends on its font.
        Painter.Canvas()->Font()->SetStyle(C.Italico ? TFontStyles({fsItalic}) : TFontStyles());
        TnrwItemRecord I;
        I.SetItemType(nrwItemLabel);
        I.SetLabelStart(Inicio);
        // The length counts characters, not bytes: the text has four, two of them accented.
        I.SetLabelLength(4);
        I.SetLabelLeft(10);
        I.SetLabelTop(10);
        I.SetLabelRight(100);
        I.SetLabelBottom(30);
        I.SetAlignment(C.Alignment);
        I.SetBackgroundColor(Amarelo);
        Painter.LabelItem(I);
        EXPECT_EQ(Painter.fCaption, C.Caption) << "case " << K;
        EXPECT_EQ(Painter.fRect.Left, 10) << "case " << K;
        EXPECT_EQ(Painter.fRect.Top, 10) << "case " << K;
        EXPECT_EQ(Painter.fRect.Right, C.Right) << "case " << K;
        EXPECT_EQ(Painter.Canvas()->Brush()->Color(), Amarelo) << "case " << K;
        ++K;
    }
}

// ---- Pictures ---------------------------------------------------------------------------------

TEST_F(PagePainterTest, PictureIsStretchedIntoItsRectangle) {
    // Stretched to 100 x 60, each of the four source pixels covers 50 x 30.
    auto B = Xadrez(2, 2, {Vermelho, Verde, Azul, Amarelo});
    Gravar({[&B](TEscritor& E) { E.Imagem(*B, TRect(100, 100, 200, 160)); }});
    Pintar();
    const QImage I = Tela();
    EXPECT_EQ(Tinta(I), QRect(100, 100, 100, 60));
    EXPECT_EQ(I.pixel(100, 100) & 0xFFFFFF, Rgb(Vermelho) & 0xFFFFFF);
    EXPECT_EQ(I.pixel(199, 100) & 0xFFFFFF, Rgb(Verde) & 0xFFFFFF);
    EXPECT_EQ(I.pixel(100, 159) & 0xFFFFFF, Rgb(Azul) & 0xFFFFFF);
    EXPECT_EQ(I.pixel(199, 159) & 0xFFFFFF, Rgb(Amarelo) & 0xFFFFFF);
    // No smoothing at the seams.
    EXPECT_EQ(Contar(I, Rgb(Vermelho), QRect(100, 100, 50, 30)), 50 * 30);
}

TEST_F(PagePainterTest, PictureThatFailsToLoadDrawsNothingAndIsReportedOncePerPage) {
    auto B = Xadrez(1, 1, {Vermelho});
    // The good picture comes first, so that a loaded picture exists when the next two payloads
    // fail.
    Gravar({[&B](TEscritor& E) {
        E.Imagem(*B, TRect(10, 10, 50, 50));
        E.CargaRuim(nrwItemImage, TRect(100, 10, 150, 50));
        E.CargaRuim(nrwItemImage, TRect(200, 10, 250, 50));
    }});
    Pintar();
    const QImage I = Tela();
    EXPECT_EQ(Tinta(I), QRect(10, 10, 40, 40));  // not the older picture at the failed places
    // Two pictures fail on the page but only the first is reported.
    EXPECT_EQ(Erros.size(), 1) << Erros.join('\n').toStdString();
    Pintar();
    EXPECT_EQ(Erros.size(), 2);
}

TEST_F(PagePainterTest, DrawBitmapDIBStretchesWithoutSmoothing) {
    auto Fonte = Xadrez(2, 1, {Vermelho, Azul});
    TBitmap Alvo;
    Alvo.SetSize(40, 10);
    // The function is static and takes its target, rectangle and source as arguments, so no
    // painter is needed. Each source pixel covers 20 columns by 10 rows, 200 pixels.
    TnrwPagePainter::DrawBitmapDIB(Alvo.Canvas(), TRect(0, 0, 40, 10), *Fonte);
    Alvo.Canvas()->ReleaseHandle();
    const QImage I = Alvo.ToImage();
    EXPECT_EQ(Contar(I, Rgb(Vermelho), QRect(0, 0, 20, 10)), 200);
    EXPECT_EQ(Contar(I, Rgb(Azul), QRect(20, 0, 20, 10)), 200);
}

TEST(PagePainterBlend, Blend2WeighsTheMaskPerChannel) {
    const auto A = Xadrez(3, 1, {clWhite, Vermelho, clBlack});
    const auto M = Xadrez(3, 1, {clBlack, Azul, clBlack});
    TBitmap D;
    // The weight belongs to the mask and the rest to the first bitmap. White under black gives 255
    // x 0.6 = 153. Red under blue keeps 153 of red and gains 255 x 0.4 = 102 of blue.
    TnrwPagePainter::Blend2(*A, *M, D, 0.4);
    const QImage I = D.ToImage();
    ASSERT_EQ(I.size(), QSize(3, 1));
    EXPECT_EQ(I.pixel(0, 0) & 0xFFFFFF, qRgb(153, 153, 153) & 0xFFFFFF);
    EXPECT_EQ(I.pixel(1, 0) & 0xFFFFFF, qRgb(153, 0, 102) & 0xFFFFFF);
    EXPECT_EQ(I.pixel(2, 0) & 0xFFFFFF, 0u);
    // The same target is used again, so the second blend has to replace the first result.
    TnrwPagePainter::Blend2(*A, *M, D, 0.5);
    EXPECT_EQ(D.ToImage().pixel(1, 0) & 0xFFFFFF, qRgb(128, 0, 128) & 0xFFFFFF);  // 127.5 to even
}

// ---- Barcodes and charts ----------------------------------------------------------------------

const QString Ean = "7891234567895";

// The 95 modules of an EAN-13 code by the standard's tables.
QString Ean13(const QString& Digitos) {
    // The left-hand patterns with odd parity. The other two sets are derived from them: for 8,
    // 0110111 inverted is 1001000, the right-hand pattern, and that reversed is 0001001, the G
    // pattern.
    static const char* const L[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                      "0110001", "0101111", "0111011", "0110111", "0001011"};
    // The first digit has no bars of its own. It selects which of the next six digits use the L
    // set and which the G set: for 7 the row is LGLGLG.
    static const char* const Paridade[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                             "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    auto D = [&Digitos](int I) { return Digitos[I].digitValue(); };
    auto Rc = [](int N) {  // L inverted
        QString S = QString::fromLatin1(L[N]);
        for (QChar& C : S) {
            C = C == u'0' ? u'1' : u'0';
        }
        return S;
    };
    QString M = "101";
    for (int I = 1; I <= 6; ++I) {
        QString S = Paridade[D(0)][I - 1] == 'L' ? QString::fromLatin1(L[D(I)]) : Rc(D(I));
        if (Paridade[D(0)][I - 1] == 'G') {
            // S already holds the inverted pattern, so reversing it gives the G set.
            std::reverse(S.begin(), S.end());
        }
        M += S;
    }
    // The centre guard follows 3 + 6 x 7 = 45 modules. With six more digits and the closing guard
    // the total is 45 + 5 + 42 + 3 = 95.
    M += "01010";
    for (int I = 7; I <= 12; ++I) {
        M += Rc(D(I));
    }
    return M + "101";
}

TEST_F(PagePainterTest, BarcodeFillsItsRectangleWithTheEan13Pattern) {
    TnBarcode B;
    B.Bar_CodeType = EAN_13;
    B.Bar_Caption = Ean;
    B.Bar_ModuleWidth = 2;  // 95 modules of 2 units: as long as the item
    Gravar({[&B](TEscritor& E) { E.Barras(B, TRect(100, 200, 290, 260)); }});
    Pintar();
    // The painter sets the renderer's size from the item's rectangle: 290 - 100 = 190 wide and 260
    // - 200 = 60 high.
    EXPECT_EQ(Store.BarCode().Width, 190);
    EXPECT_EQ(Store.BarCode().Height, 60);
    const QImage I = Tela();
    EXPECT_EQ(Tinta(I), QRect(100, 200, 190, 60));
    // Two pixels a module along the middle row: the guards and the first digit's modules.
    QString Modulos;
    // Samples the second pixel of each module, from 101 to 289 in steps of 2, which makes 95
    // samples.
    for (int X = 101; X < 290; X += 2) {
        Modulos += Escuro(I.pixel(X, 230)) ? u'1' : u'0';
    }
    EXPECT_EQ(Modulos, Ean13(Ean));
    EXPECT_TRUE(
        Modulos.startsWith("101"
                           "0110111"));  // the guard, then 8 in the L set
    EXPECT_EQ(Modulos.mid(45, 5), "01010");
    EXPECT_TRUE(
        Modulos.endsWith("1001110"
                         "101"));  // 5 in the R set, the guard
    EXPECT_TRUE(Erros.isEmpty()) << Erros.join('\n').toStdString();
}

TEST_F(PagePainterTest, BarcodeOnThePrinterCanvasIsDrawnInItsShiftedRectangle) {
    TnBarcode B;
    B.Bar_CodeType = EAN_13;
    B.Bar_Caption = Ean;
    Gravar({[&B](TEscritor& E) { E.Barras(B, TRect(100, 200, 195, 260)); }});
    // Twice the logical page in both directions. The canvas records its calls and also draws on
    // this image, so the log and the ink can both be checked.
    QImage Papel(1636, 2116, QImage::Format_RGB32);
    Papel.fill(Qt::white);
    TRecordingCanvas C(&Papel);
    Painter.UsePrinterCanvas(&C, 1636, 2116, 192);
    Painter.FReduzWidth = 100;
    Painter.FReduzWidthTipo = nrwrAmbos;
    Pintar();
    C.ReleaseHandle();
    EXPECT_EQ(Painter.fRect, TRect(125, 200, 220, 260));  // 818 x 100 div 1636 = 50, half of it
    // No extra mapping around the barcode on paper: the page's one only.
    EXPECT_EQ(Com(C.Log(), "SetMapMode").size(), 1);
    // 818 logical units on 1536 device pixels.
    const QRect Ink = Tinta(Papel);
    // The reduction leaves 1636 - 100 = 1536 device pixels for the width, so 125 falls near 234
    // and 220 near 413. The height is not reduced, and 200 falls at 400. The tolerance of 2 allows
    // for rounding in the mapping.
    EXPECT_NEAR(Ink.left(), 125 * 1536 / 818, 2);
    EXPECT_NEAR(Ink.right(), 220 * 1536 / 818, 2);
    EXPECT_NEAR(Ink.top(), 200 * 2116 / 1058, 2);
    EXPECT_TRUE(Erros.isEmpty()) << Erros.join('\n').toStdString();
}

TEST_F(PagePainterTest, BarcodeThatFailsOrCannotEncodeDrawsNothingAndIsReportedOnce) {
    TnBarcode Bom;
    Bom.Bar_CodeType = EAN_13;
    Bom.Bar_Caption = Ean;
    TnBarcode Ruim;
    Ruim.Bar_CodeType = EAN_13;
    // Stored and read back as a regular barcode, but letters cannot be encoded in EAN-13, so it
    // fails later than the unreadable payloads do.
    Ruim.Bar_Caption = "12AB";
    // Each kind of failure occurs twice, so two reports in all show that repeats are held back
    // within a kind, but one kind does not hide the other.
    Gravar({[&](TEscritor& E) {
        E.Barras(Bom, TRect(10, 10, 105, 50));
        E.CargaRuim(nrwItemBarcode, TRect(200, 10, 295, 50));
        E.CargaRuim(nrwItemBarcode, TRect(300, 10, 395, 50));
        E.Barras(Ruim, TRect(400, 10, 495, 50));
        E.Barras(Ruim, TRect(500, 10, 595, 50));
    }});
    Pintar();
    EXPECT_EQ(Tinta(Tela()), QRect(10, 10, 95, 40));
    // One for the unreadable payload, one for the code that cannot be encoded.
    EXPECT_EQ(Erros.size(), 2) << Erros.join('\n').toStdString();
}

TEST_F(PagePainterTest, RendererSizesAreClampedAndInvertedRectanglesDrawNothing) {
    TnBarcode B;
    B.Bar_CodeType = EAN_13;
    B.Bar_Caption = Ean;
    Gravar({[&B](TEscritor& E) { E.Barras(B, TRect(0, 0, 32767, 32767)); },
            [&B](TEscritor& E) { E.Barras(B, TRect(300, 300, 100, 100)); }});
    TRecordingCanvas C;
    Painter.UseCanvas(&C);
    Pintar(1);
    EXPECT_EQ(Store.BarCode().Width, TnrwPagePainter::MaxRendererSide);
    // Both sides of the rectangle are 32767 and are limited to MaxRendererSide before the renderer
    // gets them.
    EXPECT_EQ(Store.BarCode().Height, TnrwPagePainter::MaxRendererSide);
    Painter.UseScreenCanvas();
    Pintar(2);
    // 100 - 300 is -200, which is limited to 0, so nothing is drawn.
    EXPECT_EQ(Store.BarCode().Width, 0);
    EXPECT_EQ(Tinta(Tela()), QRect());
}

// Gives the chart three bars of rising height in one colour. The legend is off so that the series
// colour is not repeated there, and the 3D view is off so that the bars are flat. Returns the same
// chart.
TnrwDBChart& UmaSerie(TnrwDBChart& C, TColor Cor) {
    auto* S = new TBarSeries(&C);
    S->SeriesColor = Cor;
    S->AddXY(1, 1);
    S->AddXY(2, 2);
    S->AddXY(3, 3);
    C.LegendVisible = false;
    C.View3D = false;
    return C;
}

// The height of Cor's run in column X.
int AlturaNaColuna(const QImage& I, int X, QRgb Cor) {
    // Counts the pixels of this colour in the whole column, wherever they stand.
    int N = 0;
    for (int Y = 0; Y < I.height(); ++Y) {
        N += (I.pixel(X, Y) & 0xFFFFFF) == (Cor & 0xFFFFFF);
    }
    return N;
}

// Columns holding Cor, left to right, grouped into bars: the middle column of each.
std::vector<int> Barras(const QImage& I, QRgb Cor) {
    std::vector<int> Meios;
    int Inicio = -1;
    // Runs one column past the image, where Tem is false, so that a bar touching the right edge is
    // closed too. The width test comes first and keeps that column from being read.
    for (int X = 0; X <= I.width(); ++X) {
        const bool Tem = X < I.width() && AlturaNaColuna(I, X, Cor) > 0;
        if (Tem && Inicio < 0) {
            Inicio = X;
        } else if (!Tem && Inicio >= 0) {
            // X is the first column after the bar. A bar from 10 to 20 is closed at X = 21 and
            // gives (10 + 20) / 2 = 15.
            Meios.push_back((Inicio + X - 1) / 2);
            Inicio = -1;
        }
    }
    return Meios;
}

TEST_F(PagePainterTest, ChartIsDrawnAtItsPlaceWithItsSize) {
    TnrwDBChart Grafico;
    UmaSerie(Grafico, Vermelho);
    Gravar({[&Grafico](TEscritor& E) { E.Grafico(Grafico, TRect(100, 100, 400, 300)); }});
    Pintar();
    EXPECT_EQ(Store.DBChart().Width, 300);
    EXPECT_EQ(Store.DBChart().Height, 200);
    const QImage I = Tela();
    const QRect Desenho = Tinta(I);
    // The chart may leave white margins, so its ink has to lie within the rectangle but need not
    // fill it.
    EXPECT_TRUE(QRect(100, 100, 300, 200).contains(Desenho)) << Desenho.x() << "," << Desenho.y();
    const std::vector<int> B = Barras(I, Rgb(Vermelho));
    // An ASSERT, because the next check indexes the list and must not run with fewer than three
    // bars.
    ASSERT_EQ(B.size(), 3u);
    // The last bar stands for 3 and the first for 1, so a mirrored or flat chart would fail here.
    EXPECT_GT(AlturaNaColuna(I, B[2], Rgb(Vermelho)), AlturaNaColuna(I, B[0], Rgb(Vermelho)));
    EXPECT_TRUE(Erros.isEmpty()) << Erros.join('\n').toStdString();
}

TEST_F(PagePainterTest, ChartOnThePrinterGoesThroughAWhiteBitmap) {
    TnrwDBChart Grafico;
    UmaSerie(Grafico, Vermelho);
    Gravar({[&Grafico](TEscritor& E) { E.Grafico(Grafico, TRect(100, 100, 400, 300)); }});
    TRecordingCanvas C;
    Painter.UsePrinterCanvas(&C, 4800, 6300, 600);
    Pintar();
    // The bitmap has the item's logical size, 300 x 200, and is stretched over its logical
    // rectangle. The page mapping then enlarges it to the printer's resolution.
    EXPECT_EQ(Com(C.Log(), "StretchDraw"), QStringList({"StretchDraw(100,100,400,300,TBitmap 300x200)"}))
        << C.Log().join('\n').toStdString();
    EXPECT_EQ(Com(C.Log(), "SetMapMode").size(), 1);
}

TEST_F(PagePainterTest, ChartThatFailsToLoadDrawsNothingAndIsReportedOnce) {
    TnrwDBChart Grafico;
    UmaSerie(Grafico, Vermelho);
    // Both bad charts have places of their own, away from the good one, so a chart repeated there
    // would put ink outside the first rectangle.
    Gravar({[&Grafico](TEscritor& E) {
        E.Grafico(Grafico, TRect(10, 10, 210, 160));
        E.CargaRuim(nrwItemGrafico, TRect(300, 10, 500, 160));
        E.CargaRuim(nrwItemGrafico, TRect(300, 200, 500, 360));
    }});
    Pintar();
    const QRect Desenho = Tinta(Tela());
    EXPECT_TRUE(QRect(10, 10, 200, 150).contains(Desenho)) << Desenho.right();
    // Both bad charts fail during one painting and share a single report.
    EXPECT_EQ(Erros.size(), 1) << Erros.join('\n').toStdString();
}

}  // namespace
