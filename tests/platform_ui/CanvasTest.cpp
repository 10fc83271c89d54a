// TCanvas: the platform's pixel rules on small images, pen modes, text placement, DrawText,
// mapping, images, other devices and the recording canvas.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QWidget>
#include <functional>
#include <limits>

#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"

namespace {

// One character per pixel: '.' white, '#' black, 'r' red, 'g' green, 'b' blue, '?' anything else.
QStringList Picture(const QImage& Image) {
    QStringList Rows;
    for (int Y = 0; Y < Image.height(); ++Y) {
        QString Row;
        for (int X = 0; X < Image.width(); ++X) {
            switch (Image.pixel(X, Y) & 0xFFFFFF) {
                case 0xFFFFFF:
                    Row += QLatin1Char('.');
                    break;
                case 0x000000:
                    Row += QLatin1Char('#');
                    break;
                case 0xFF0000:
                    Row += QLatin1Char('r');
                    break;
                case 0x00FF00:
                    Row += QLatin1Char('g');
                    break;
                case 0x0000FF:
                    Row += QLatin1Char('b');
                    break;
                default:
                    Row += QLatin1Char('?');
            }
        }
        Rows += Row;
    }
    return Rows;
}

QImage WhiteImage(int Width, int Height) {
    QImage Image(Width, Height, QImage::Format_RGB32);
    Image.fill(Qt::white);
    return Image;
}

QStringList Paint(int Width, int Height, const std::function<void(TCanvas&)>& Draw) {
    QImage Image = WhiteImage(Width, Height);
    {
        TCanvas Canvas(&Image);
        Draw(Canvas);
    }
    return Picture(Image);
}

std::string Show(const QStringList& Rows) {
    return ("\n" + Rows.join(QLatin1Char('\n'))).toStdString();
}

// Smallest rectangle around the pixels that are not white (empty when there are none).
QRect InkBounds(const QImage& Image) {
    QRect Bounds;
    for (int Y = 0; Y < Image.height(); ++Y) {
        for (int X = 0; X < Image.width(); ++X) {
            if ((Image.pixel(X, Y) & 0xFFFFFF) != 0xFFFFFF) {
                Bounds |= QRect(X, Y, 1, 1);
            }
        }
    }
    return Bounds;
}

struct TPictureCase {
    const char* Name;
    std::function<void(TCanvas&)> Draw;
    QStringList Expected;
};

void CheckPictures(const std::vector<TPictureCase>& Cases, int Width, int Height) {
    for (const TPictureCase& Case : Cases) {
        const QStringList Got = Paint(Width, Height, Case.Draw);
        EXPECT_EQ(Got, Case.Expected) << Case.Name << Show(Got);
    }
}

}  // namespace

TEST(CanvasPixelRules, LinesLeaveOutTheirEndPointInEveryDirection) {
    auto Line = [](int X1, int Y1, int X2, int Y2) {
        return [=](TCanvas& C) {
            C.MoveTo(X1, Y1);
            C.LineTo(X2, Y2);
        };
    };
    const std::vector<TPictureCase> Cases = {
        {"right", Line(0, 0, 4, 0), {"####..", "......", "......", "......", "......"}},
        {"left", Line(4, 0, 0, 0), {".####.", "......", "......", "......", "......"}},
        {"down", Line(0, 0, 0, 3), {"#.....", "#.....", "#.....", "......", "......"}},
        {"up", Line(0, 3, 0, 0), {"......", "#.....", "#.....", "#.....", "......"}},
        {"down right", Line(0, 0, 4, 4), {"#.....", ".#....", "..#...", "...#..", "......"}},
        {"up left", Line(4, 4, 0, 0), {"......", ".#....", "..#...", "...#..", "....#."}},
        {"down left", Line(4, 0, 0, 4), {"....#.", "...#..", "..#...", ".#....", "......"}},
        {"up right", Line(0, 4, 4, 0), {"......", "...#..", "..#...", ".#....", "#....."}},
        {"zero length", Line(2, 2, 2, 2), {"......", "......", "......", "......", "......"}},
        {"polyline leaves out its last point",
         [](TCanvas& C) {
             C.Polyline({{0, 0}, {4, 0}, {4, 3}, {1, 3}});
         },
         {"#####.", "....#.", "....#.", "..###.", "......"}},
    };
    CheckPictures(Cases, 6, 5);
}

TEST(CanvasPixelRules, FiguresKeepRightAndBottomOutside) {
    const std::vector<TPictureCase> Cases = {
        {"rectangle with a one-pixel pen",
         [](TCanvas& C) {
             C.Brush()->SetColor(clRed);
             C.Rectangle(0, 0, 4, 3);
         },
         {"####..", "#rr#..", "####..", "......", "......"}},
        {"rectangle without a pen is one pixel smaller",
         [](TCanvas& C) {
             C.Brush()->SetColor(clRed);
             C.Pen()->SetStyle(psClear);
             C.Rectangle(0, 0, 4, 3);
         },
         {"rrr...", "rrr...", "......", "......", "......"}},
        {"rectangle with a clear brush",
         [](TCanvas& C) {
             C.Brush()->SetStyle(bsClear);
             C.Rectangle(1, 1, 5, 5);
         },
         {"......", ".####.", ".#..#.", ".#..#.", ".####."}},
        {"one pixel high rectangle",
         [](TCanvas& C) { C.Rectangle(1, 1, 5, 2); },
         {"......", ".####.", "......", "......", "......"}},
        {"inverted corners draw the same rectangle",
         [](TCanvas& C) {
             C.Brush()->SetColor(clRed);
             C.Rectangle(4, 3, 0, 0);
         },
         {"####..", "#rr#..", "####..", "......", "......"}},
        {"empty rectangle draws nothing",
         [](TCanvas& C) { C.Rectangle(2, 2, 2, 4); },
         {"......", "......", "......", "......", "......"}},
        {"inside-frame pen stays inside",
         [](TCanvas& C) {
             C.Brush()->SetColor(clRed);
             C.Pen()->SetWidth(2);
             C.Pen()->SetStyle(psInsideFrame);
             C.Rectangle(0, 0, 6, 5);
         },
         {"######", "######", "##rr##", "######", "######"}},
        {"ellipse with a one-pixel pen",
         [](TCanvas& C) {
             C.Brush()->SetColor(clRed);
             C.Ellipse(0, 0, 5, 4);
         },
         {".###..", "#rrr#.", "#rrr#.", ".###..", "......"}},
        {"ellipse without a pen is one pixel smaller",
         [](TCanvas& C) {
             C.Brush()->SetColor(clRed);
             C.Pen()->SetStyle(psClear);
             C.Ellipse(0, 0, 6, 5);
         },
         {".rrr..", "rrrrr.", "rrrrr.", ".rrr..", "......"}},
        {"round rectangle",
         [](TCanvas& C) {
             C.Brush()->SetStyle(bsClear);
             C.RoundRect(0, 0, 6, 5, 4, 4);
         },
         {".####.", "#....#", "#....#", "#....#", ".####."}},
        {"fill rect uses the brush only",
         [](TCanvas& C) {
             C.Brush()->SetColor(clBlue);
             C.FillRect(TRect(1, 1, 4, 3));
         },
         {"......", ".bbb..", ".bbb..", "......", "......"}},
        {"fill rect ignores the pen mode",
         [](TCanvas& C) {
             C.Pen()->SetMode(pmNop);
             C.Brush()->SetColor(clBlue);
             C.FillRect(TRect(1, 1, 4, 3));
         },
         {"......", ".bbb..", ".bbb..", "......", "......"}},
        {"fill rect with a clear brush draws nothing",
         [](TCanvas& C) {
             C.Brush()->SetStyle(bsClear);
             C.FillRect(TRect(1, 1, 4, 3));
         },
         {"......", "......", "......", "......", "......"}},
        {"frame rect draws the brush border",
         [](TCanvas& C) {
             C.Brush()->SetColor(clLime);
             C.FrameRect(TRect(0, 0, 5, 4));
         },
         {"ggggg.", "g...g.", "g...g.", "ggggg.", "......"}},
        {"polygon outlines through every vertex",
         [](TCanvas& C) {
             C.Brush()->SetColor(clRed);
             C.Polygon({{0, 0}, {4, 0}, {4, 3}, {0, 3}});
         },
         {"#####.", "#rrr#.", "#rrr#.", "#####.", "......"}},
        {"polygon without a pen fills left and top edges",
         [](TCanvas& C) {
             C.Brush()->SetColor(clRed);
             C.Pen()->SetStyle(psClear);
             C.Polygon({{0, 0}, {4, 0}, {4, 3}, {0, 3}});
         },
         {"rrrr..", "rrrr..", "rrrr..", "......", "......"}},
    };
    CheckPictures(Cases, 6, 5);
}

TEST(CanvasPixelRules, EllipseFillsItsBoxSymmetrically) {
    QImage Image = WhiteImage(12, 10);
    {
        TCanvas Canvas(&Image);
        Canvas.Brush()->SetColor(clRed);
        Canvas.Ellipse(1, 1, 11, 9);
    }
    EXPECT_EQ(InkBounds(Image), QRect(1, 1, 10, 8)) << Show(Picture(Image));
    const QStringList Rows = Picture(Image);
    for (int Y = 0; Y < Rows.size(); ++Y) {
        QString Mirrored = Rows[Y].mid(1, 10);
        std::reverse(Mirrored.begin(), Mirrored.end());
        EXPECT_EQ(Rows[Y].mid(1, 10), Mirrored) << "row " << Y << Show(Rows);
    }
    EXPECT_EQ(Rows[1 + 8 - 1], Rows[1]) << Show(Rows);
    EXPECT_EQ(Image.pixel(6, 5) & 0xFFFFFF, 0xFF0000u) << "brush inside";
}

TEST(CanvasPixelRules, WidePensAreCentredOnTheOutline) {
    QImage Image = WhiteImage(12, 10);
    {
        TCanvas Canvas(&Image);
        Canvas.Pen()->SetWidth(3);
        Canvas.Brush()->SetStyle(bsClear);
        Canvas.Rectangle(2, 2, 10, 8);
        EXPECT_EQ(Canvas.Pixels(6, 5), clWhite);
    }
    EXPECT_EQ(InkBounds(Image), QRect(1, 1, 10, 8)) << Show(Picture(Image));
}

TEST(CanvasPenModes, RasterOperationsCombinePenAndScreen) {
    struct Case {
        TPenMode Mode;
        TColor Screen;
        TColor Pen;
        TColor Expected;
    };
    const Case Cases[] = {
        {pmCopy, clWhite, clRed, clRed},         {pmXor, clWhite, clRed, clAqua},
        {pmXor, clBlack, clRed, clRed},          {pmNotXor, clWhite, clRed, clRed},
        {pmNot, clRed, clBlack, clAqua},         {pmNotCopy, clWhite, clRed, clAqua},
        {pmBlack, clWhite, clRed, clBlack},      {pmWhite, clBlack, clRed, clWhite},
        {pmNop, clBlue, clRed, clBlue},          {pmMerge, clBlue, clRed, clFuchsia},
        {pmMask, clFuchsia, clRed, clRed},       {pmMaskPenNot, clRed, clWhite, clAqua},
        {pmMergeNotPen, clBlack, clRed, clAqua},
    };
    for (const Case& C : Cases) {
        QImage Image = WhiteImage(6, 3);
        TCanvas Canvas(&Image);
        Canvas.Brush()->SetColor(C.Screen);
        Canvas.FillRect(TRect(0, 0, 6, 3));
        Canvas.Pen()->SetColor(C.Pen);
        Canvas.Pen()->SetMode(C.Mode);
        Canvas.MoveTo(0, 1);
        Canvas.LineTo(6, 1);
        EXPECT_EQ(rtl::ColorToString(Canvas.Pixels(2, 1)), rtl::ColorToString(C.Expected))
            << rtl::GetEnumName(EnumInfoOf(TPenMode{}), C.Mode).toStdString() << " on "
            << rtl::ColorToString(C.Screen).toStdString();
        EXPECT_EQ(Canvas.Pixels(2, 0), C.Screen) << "outside the line";
    }
}

TEST(CanvasPenModes, XorTwiceRestoresThePicture) {
    QImage Image = WhiteImage(10, 8);
    TCanvas Canvas(&Image);
    Canvas.Brush()->SetColor(clBlue);
    Canvas.FillRect(TRect(0, 0, 5, 8));
    const QImage Before = Image.copy();
    Canvas.Pen()->SetMode(pmXor);
    Canvas.Pen()->SetColor(clWhite);
    Canvas.Brush()->SetStyle(bsClear);
    for (int Pass = 0; Pass < 2; ++Pass) {
        Canvas.Rectangle(1, 1, 9, 7);
        Canvas.MoveTo(0, 0);
        Canvas.LineTo(9, 7);
        Canvas.Polyline({{0, 7}, {5, 2}, {9, 5}});
    }
    Canvas.ReleaseHandle();
    EXPECT_EQ(Image, Before) << Show(Picture(Image));
}

TEST(CanvasPens, DashedPensDrawPatternsAndWidePensDrawSolid) {
    const std::vector<TPictureCase> Cases = {
        {"dot",
         [](TCanvas& C) {
             C.Pen()->SetStyle(psDot);
             C.Brush()->SetStyle(bsClear);
             C.MoveTo(0, 0);
             C.LineTo(12, 0);
         },
         {"###...###...", "............"}},
        {"dot gaps take a solid brush's colour",
         [](TCanvas& C) {
             C.Pen()->SetStyle(psDot);
             C.Brush()->SetColor(clRed);
             C.MoveTo(0, 0);
             C.LineTo(12, 0);
         },
         {"###rrr###rrr", "............"}},
        {"a dashed pen three pixels wide draws solid",
         [](TCanvas& C) {
             C.Pen()->SetStyle(psDash);
             C.Pen()->SetWidth(3);
             C.MoveTo(2, 1);
             C.LineTo(10, 1);
         },
         {".###########", ".###########", ".###########"}},
        {"clear pen draws nothing",
         [](TCanvas& C) {
             C.Pen()->SetStyle(psClear);
             C.MoveTo(0, 0);
             C.LineTo(12, 0);
         },
         {"............", "............"}},
    };
    for (const TPictureCase& Case : Cases) {
        const QStringList Got = Paint(12, static_cast<int>(Case.Expected.size()), Case.Draw);
        EXPECT_EQ(Got, Case.Expected) << Case.Name << Show(Got);
    }
}

TEST(CanvasBrushes, HatchesLeaveTheBackgroundAlone) {
    QImage Image = WhiteImage(8, 8);
    {
        TCanvas Canvas(&Image);
        Canvas.Brush()->SetColor(clRed);
        Canvas.Brush()->SetStyle(bsFDiagonal);
        Canvas.FillRect(TRect(0, 0, 8, 8));
    }
    int Red = 0;
    int White = 0;
    for (int Y = 0; Y < 8; ++Y) {
        for (int X = 0; X < 8; ++X) {
            const QRgb P = Image.pixel(X, Y) & 0xFFFFFF;
            Red += P == 0xFF0000;
            White += P == 0xFFFFFF;
        }
    }
    EXPECT_EQ(Red, 8) << Show(Picture(Image));
    EXPECT_EQ(White, 56);
    EXPECT_EQ(Image.pixel(0, 0) & 0xFFFFFF, 0xFF0000u) << "forward diagonal runs from the top left";
    EXPECT_EQ(Image.pixel(7, 7) & 0xFFFFFF, 0xFF0000u);
}

TEST(CanvasPixels, ReadAndWriteOnePixel) {
    QImage Image = WhiteImage(4, 3);
    TCanvas Canvas(&Image);
    Canvas.SetPixels(1, 2, clRed);
    Canvas.Pen()->SetMode(pmXor);  // setting a pixel ignores the pen mode
    Canvas.SetPixels(2, 2, clRed);
    struct Case {
        int X, Y;
        TColor Expected;
    };
    const Case Cases[] = {
        {1, 2, clRed},        {2, 2, clRed},       {0, 0, clWhite},
        {-1, 0, CLR_INVALID}, {4, 0, CLR_INVALID}, {0, 3, CLR_INVALID},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(Canvas.Pixels(C.X, C.Y), C.Expected) << C.X << "," << C.Y;
    }
    Canvas.IntersectClipRect(TRect(0, 0, 2, 2));
    EXPECT_EQ(Canvas.Pixels(3, 0), CLR_INVALID) << "outside the clipping rectangle";
    EXPECT_EQ(Canvas.Pixels(1, 1), clWhite);
}

TEST(CanvasText, TextOutFillsItsCellAndMovesThePen) {
    QImage Image = WhiteImage(120, 40);
    TCanvas Canvas(&Image);
    Canvas.Font()->SetName(QStringLiteral("Arial"));
    Canvas.Font()->SetSize(10);
    Canvas.Brush()->SetColor(clRed);
    const TSize Extent = Canvas.TextExtent(QStringLiteral("Tarnex"));
    Canvas.TextOut(10, 5, QStringLiteral("Tarnex"));
    EXPECT_EQ(Canvas.PenPos(), TPoint(10 + Extent.cx, 5));
    Canvas.ReleaseHandle();
    EXPECT_EQ(InkBounds(Image), QRect(10, 5, Extent.cx, Extent.cy));
    EXPECT_EQ(Image.pixel(10, 5) & 0xFFFFFF, 0xFF0000u) << "opaque background in the brush colour";
}

TEST(CanvasText, ClearAndHatchedBrushesDrawTransparentText) {
    for (const TBrushStyle Style : {bsClear, bsCross}) {
        QImage Image = WhiteImage(120, 40);
        TCanvas Canvas(&Image);
        Canvas.Brush()->SetColor(clRed);
        Canvas.Brush()->SetStyle(Style);
        Canvas.TextOut(10, 5, QStringLiteral("Tarnex"));
        Canvas.ReleaseHandle();
        EXPECT_EQ(Image.pixel(10, 5) & 0xFFFFFF, 0xFFFFFFu)
            << rtl::GetEnumName(EnumInfoOf(TBrushStyle{}), Style).toStdString();
        EXPECT_FALSE(InkBounds(Image).isEmpty());
    }
}

TEST(CanvasText, TextRectClipsAndFillsTheRectangle) {
    QImage Image = WhiteImage(120, 40);
    TCanvas Canvas(&Image);
    Canvas.Brush()->SetColor(clRed);
    Canvas.TextRect(TRect(5, 5, 25, 20), 8, 6, QStringLiteral("Um texto comprido"));
    Canvas.ReleaseHandle();
    EXPECT_EQ(InkBounds(Image), QRect(5, 5, 20, 15));
    EXPECT_EQ(Image.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
}

TEST(CanvasText, ZeroHeightFontsUseTheDefaultSize) {
    QImage Image = WhiteImage(10, 10);
    TCanvas Canvas(&Image);
    const TSize Default = Canvas.TextExtent(QStringLiteral("Tarnex"));
    Canvas.Font()->SetHeight(0);
    EXPECT_EQ(Canvas.TextExtent(QStringLiteral("Tarnex")), Default);
    EXPECT_GT(Default.cy, 0);
    EXPECT_EQ(Canvas.TextExtent(QString()).cx, 0);
    EXPECT_EQ(Canvas.TextExtent(QString()).cy, Default.cy) << "an empty text still has the cell height";
}

TEST(CanvasDrawText, CalcRectMeasuresWithoutDrawing) {
    QImage Image = WhiteImage(200, 100);
    TCanvas Canvas(&Image);
    const int Line = Canvas.TextHeight(QStringLiteral("X"));
    const int Um = Canvas.TextWidth(QStringLiteral("Um"));
    const int Dois = Canvas.TextWidth(QStringLiteral("dois"));
    const int UmDois = Canvas.TextWidth(QStringLiteral("Um dois"));
    const int Tres = Canvas.TextWidth(QStringLiteral("tres"));
    struct Case {
        const char* Name;
        QString Text;
        TRect Rect;
        Cardinal Format;
        TRect Expected;
        int Height;
    };
    const Case Cases[] = {
        {"one line", QStringLiteral("Um dois"), TRect(10, 10, 200, 50), DT_SINGLELINE,
         TRect(10, 10, 10 + UmDois, 10 + Line), Line},
        {"line breaks", QStringLiteral("Um\r\ndois\ntres"), TRect(0, 0, 200, 50), 0,
         TRect(0, 0, std::max({Um, Dois, Tres}), 3 * Line), 3 * Line},
        {"single line ignores breaks", QStringLiteral("Um\r\ndois"), TRect(0, 0, 200, 50), DT_SINGLELINE,
         TRect(0, 0, Canvas.TextWidth(QStringLiteral("Umdois")), Line), Line},
        {"word break", QStringLiteral("Um dois tres"), TRect(0, 0, UmDois + 1, 50), DT_WORDBREAK,
         TRect(0, 0, UmDois, 2 * Line), 2 * Line},
        {"word break one word a line", QStringLiteral("Um dois"), TRect(0, 0, 1, 50), DT_WORDBREAK,
         TRect(0, 0, std::max(Um, Dois), 2 * Line), 2 * Line},
        {"prefix removed", QStringLiteral("&Um"), TRect(0, 0, 200, 50), DT_SINGLELINE, TRect(0, 0, Um, Line),
         Line},
        {"no prefix", QStringLiteral("&Um"), TRect(0, 0, 200, 50), DT_SINGLELINE | DT_NOPREFIX,
         TRect(0, 0, Canvas.TextWidth(QStringLiteral("&Um")), Line), Line},
        {"double ampersand", QStringLiteral("a&&b"), TRect(0, 0, 200, 50), DT_SINGLELINE,
         TRect(0, 0, Canvas.TextWidth(QStringLiteral("a&b")), Line), Line},
        {"empty text", QString(), TRect(5, 5, 200, 50), 0, TRect(5, 5, 5, 5), 0},
    };
    for (const Case& C : Cases) {
        TRect R = C.Rect;
        const int Height = rtl::DrawText(&Canvas, C.Text, R, C.Format | DT_CALCRECT);
        EXPECT_EQ(R, C.Expected) << C.Name << ": " << R.Left << "," << R.Top << "," << R.Right << ","
                                 << R.Bottom;
        EXPECT_EQ(Height, C.Height) << C.Name;
    }
    Canvas.ReleaseHandle();
    EXPECT_TRUE(InkBounds(Image).isEmpty());
}

TEST(CanvasDrawText, AlignsLinesInTheRectangle) {
    QImage Probe = WhiteImage(1, 1);
    TCanvas Measure(&Probe);
    const int Width = Measure.TextWidth(QStringLiteral("Tarnex"));
    const int Line = Measure.TextHeight(QStringLiteral("Tarnex"));
    struct Case {
        const char* Name;
        Cardinal Format;
        QRect Cell;  // where the opaque background of the line lands
        int Result;
    };
    const TRect Box(10, 10, 110, 50);
    const Case Cases[] = {
        {"left top", DT_SINGLELINE, QRect(10, 10, Width, Line), Line},
        {"centre", DT_SINGLELINE | DT_CENTER, QRect(10 + (100 - Width) / 2, 10, Width, Line), Line},
        {"right", DT_SINGLELINE | DT_RIGHT, QRect(110 - Width, 10, Width, Line), Line},
        {"vertical centre", DT_SINGLELINE | DT_VCENTER, QRect(10, 10 + (40 - Line) / 2, Width, Line),
         (40 - Line) / 2 + Line},
        {"bottom", DT_SINGLELINE | DT_BOTTOM, QRect(10, 50 - Line, Width, Line), 40},
        {"vertical centre needs a single line", DT_VCENTER, QRect(10, 10, Width, Line), Line},
    };
    for (const Case& C : Cases) {
        QImage Image = WhiteImage(130, 60);
        TCanvas Canvas(&Image);
        Canvas.Brush()->SetColor(clRed);
        TRect R = Box;
        EXPECT_EQ(rtl::DrawText(&Canvas, QStringLiteral("Tarnex"), R, C.Format), C.Result) << C.Name;
        EXPECT_EQ(R, Box) << C.Name << ": only DT_CALCRECT changes the rectangle";
        Canvas.ReleaseHandle();
        EXPECT_EQ(InkBounds(Image), C.Cell) << C.Name;
    }
}

TEST(CanvasDrawText, ClipsToTheRectangleUnlessNoClip) {
    for (const bool NoClip : {false, true}) {
        QImage Image = WhiteImage(200, 40);
        TCanvas Canvas(&Image);
        Canvas.Brush()->SetStyle(bsClear);
        TRect R(10, 5, 30, 30);
        rtl::DrawText(&Canvas, QStringLiteral("Um texto bem comprido"), R,
                      DT_SINGLELINE | (NoClip ? DT_NOCLIP : 0));
        Canvas.ReleaseHandle();
        const QRect Ink = InkBounds(Image);
        if (NoClip) {
            EXPECT_GT(Ink.right(), 30);
        } else {
            EXPECT_LE(Ink.right(), 29);
            EXPECT_GE(Ink.left(), 10);
        }
    }
}

TEST(CanvasDrawText, PrefixUnderlinesItsCharacter) {
    QImage Plain = WhiteImage(80, 30);
    QImage Prefixed = WhiteImage(80, 30);
    {
        TCanvas Canvas(&Plain);
        TRect R(0, 0, 80, 30);
        rtl::DrawText(&Canvas, QStringLiteral("Abrir"), R, DT_SINGLELINE);
    }
    {
        TCanvas Canvas(&Prefixed);
        TRect R(0, 0, 80, 30);
        rtl::DrawText(&Canvas, QStringLiteral("&Abrir"), R, DT_SINGLELINE);
    }
    int Differences = 0;
    int FirstX = 80;
    int LastX = -1;
    for (int Y = 0; Y < 30; ++Y) {
        for (int X = 0; X < 80; ++X) {
            if (Plain.pixel(X, Y) != Prefixed.pixel(X, Y)) {
                ++Differences;
                FirstX = std::min(FirstX, X);
                LastX = std::max(LastX, X);
            }
        }
    }
    TCanvas Measure(&Plain);
    EXPECT_GT(Differences, 0);
    EXPECT_EQ(FirstX, 0);
    EXPECT_LT(LastX, Measure.TextWidth(QStringLiteral("A"))) << "only the first letter is underlined";
}

TEST(CanvasDrawText, ExpandTabsUsesEightAverageCharacters) {
    QImage Image = WhiteImage(400, 40);
    TCanvas Canvas(&Image);
    const int Tab = 8 * QFontMetrics(Canvas.Font()->ToQFont()).averageCharWidth();
    TRect R(0, 0, 400, 40);
    rtl::DrawText(&Canvas, QStringLiteral("a\tb"), R, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT);
    EXPECT_EQ(R.Right, Tab + Canvas.TextWidth(QStringLiteral("b")));
    R = TRect(0, 0, 400, 40);
    rtl::DrawText(&Canvas, QStringLiteral("a\tb"), R, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(R.Right, Canvas.TextWidth(QStringLiteral("a b"))) << "without DT_EXPANDTABS a tab is a blank";
}

TEST(CanvasDrawText, EllipsisVariantsShortenLinesThatDoNotFit) {
    QImage Image = WhiteImage(10, 10);
    TCanvas Canvas(&Image);
    struct Case {
        const char* Name;
        QString Text;
        Cardinal Format;
        QString Shown;  // the text whose width the measured rectangle must have
    };
    const int Width = Canvas.TextWidth(QStringLiteral("C:\\Tarnex\\...\\arquivo.txt"));
    const Case Cases[] = {
        {"path keeps the file name", QStringLiteral("C:\\Tarnex\\relatorios\\mensais\\arquivo.txt"),
         DT_PATH_ELLIPSIS, QStringLiteral("C:\\Tarnex\\...\\arquivo.txt")},
        {"fits unchanged", QStringLiteral("C:\\a.txt"), DT_PATH_ELLIPSIS, QStringLiteral("C:\\a.txt")},
    };
    for (const Case& C : Cases) {
        TRect R(0, 0, Width, 20);
        rtl::DrawText(&Canvas, C.Text, R, C.Format | DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
        EXPECT_LE(R.Right, Width) << C.Name;
        EXPECT_EQ(R.Right, Canvas.TextWidth(C.Shown)) << C.Name;
    }
    const int UmDois = Canvas.TextWidth(QStringLiteral("Um dois"));
    for (const Cardinal Format : {DT_END_ELLIPSIS, DT_WORD_ELLIPSIS}) {
        TRect R(0, 0, UmDois, 20);
        rtl::DrawText(&Canvas, QStringLiteral("Um dois tres"), R, Format | DT_SINGLELINE | DT_CALCRECT);
        EXPECT_LE(R.Right, UmDois) << Format;
        EXPECT_GE(R.Right, Canvas.TextWidth(QStringLiteral("Um..."))) << Format;
    }
}

TEST(CanvasMapping, AnisotropicMappingScalesFiguresAndPens) {
    QImage Image = WhiteImage(40, 30);
    TCanvas Canvas(&Image);
    EXPECT_EQ(Canvas.SetMapMode(MM_ANISOTROPIC), MM_TEXT);
    EXPECT_TRUE(Canvas.SetWindowExtEx(10, 10));
    EXPECT_TRUE(Canvas.SetViewportExtEx(20, 30));
    EXPECT_TRUE(Canvas.SetViewportOrgEx(2, 1));
    Canvas.Brush()->SetColor(clRed);
    Canvas.Pen()->SetStyle(psClear);
    Canvas.FillRect(TRect(0, 0, 5, 3));
    Canvas.ReleaseHandle();
    EXPECT_EQ(InkBounds(Image), QRect(2, 1, 10, 9));
    struct Case {
        TPoint Logical;
        TPoint Device;
    };
    const Case Cases[] = {{{0, 0}, {2, 1}}, {{5, 3}, {12, 10}}, {{-1, -1}, {0, -2}}, {{1, 1}, {4, 4}}};
    for (const Case& C : Cases) {
        EXPECT_EQ(Canvas.LPtoDP(C.Logical), C.Device) << C.Logical.X << "," << C.Logical.Y;
        EXPECT_EQ(Canvas.DPtoLP(C.Device), C.Logical) << C.Device.X << "," << C.Device.Y;
    }
    EXPECT_EQ(Canvas.ClipRect(), TRect(-1, 0, 19, 10)) << "the image in logical units";
}

TEST(CanvasMapping, ExtentsAndOrigins) {
    QImage Image = WhiteImage(10, 10);
    TCanvas Canvas(&Image);
    EXPECT_TRUE(Canvas.SetWindowExtEx(100, 100)) << "MM_TEXT ignores extents";
    EXPECT_EQ(Canvas.WindowExt(), TSize(1, 1));
    EXPECT_TRUE(Canvas.SetWindowOrgEx(5, 5));
    EXPECT_EQ(Canvas.LPtoDP(TPoint(5, 6)), TPoint(0, 1));
    EXPECT_EQ(Canvas.SetMapMode(99), 0);
    EXPECT_EQ(Canvas.MapMode(), MM_TEXT);
    Canvas.SetMapMode(MM_ANISOTROPIC);
    EXPECT_FALSE(Canvas.SetWindowExtEx(0, 10));
    TSize Old;
    EXPECT_TRUE(Canvas.SetViewportExtEx(254, -254, &Old));
    EXPECT_EQ(Old, TSize(1, 1));
    EXPECT_EQ(Canvas.LPtoDP(TPoint(6, 6)), TPoint(254, -254)) << "y grows upward";
    Canvas.SetMapMode(MM_ISOTROPIC);
    Canvas.SetWindowExtEx(100, 100);
    Canvas.SetViewportExtEx(50, 200);
    EXPECT_EQ(Canvas.ViewportExt(), TSize(50, 50)) << "isotropic keeps the smaller scale";
    Canvas.SetMapMode(MM_TEXT);
    EXPECT_EQ(Canvas.ViewportExt(), TSize(1, 1));
}

TEST(CanvasMapping, FontsScaleWithTheMapping) {
    QImage Image = WhiteImage(400, 100);
    TCanvas Canvas(&Image);
    Canvas.Font()->SetHeight(-10);
    const TSize Logical = Canvas.TextExtent(QStringLiteral("Tarnex"));
    Canvas.SetMapMode(MM_ANISOTROPIC);
    Canvas.SetWindowExtEx(1, 1);
    Canvas.SetViewportExtEx(3, 3);
    EXPECT_EQ(Canvas.TextExtent(QStringLiteral("Tarnex")), Logical) << "extents stay in logical units";
    Canvas.Brush()->SetColor(clRed);
    Canvas.TextOut(2, 2, QStringLiteral("Tarnex"));
    Canvas.ReleaseHandle();
    const QRect Ink = InkBounds(Image);
    EXPECT_EQ(Ink.topLeft(), QPoint(6, 6));
    EXPECT_NEAR(Ink.width(), 3 * Logical.cx, 1);
    EXPECT_NEAR(Ink.height(), 3 * Logical.cy, 1);
}

TEST(CanvasImages, DrawStretchDrawAndCopyRect) {
    TBitmap Bitmap;
    Bitmap.SetSize(2, 2);
    Bitmap.Canvas()->SetPixels(0, 0, clRed);
    Bitmap.Canvas()->SetPixels(1, 1, clBlue);
    const std::vector<TPictureCase> Cases = {
        {"draw at its size",
         [&](TCanvas& C) { C.Draw(1, 1, &Bitmap); },
         {"......", ".r....", "..b...", "......"}},
        {"stretch",
         [&](TCanvas& C) { C.StretchDraw(TRect(0, 0, 4, 4), &Bitmap); },
         {"rr....", "rr....", "..bb..", "..bb.."}},
        {"mirrored copy",
         [&](TCanvas& C) { C.CopyRect(TRect(2, 0, 0, 2), Bitmap.Canvas(), TRect(0, 0, 2, 2)); },
         {".r....", "b.....", "......", "......"}},
        {"xor copy",
         [&](TCanvas& C) {
             C.Brush()->SetColor(clBlack);
             C.FillRect(TRect(0, 0, 6, 4));
             C.SetCopyMode(cmSrcInvert);
             C.Draw(0, 0, &Bitmap);
         },
         {"r.####", ".b####", "######", "######"}},
        {"transparent bitmap skips its key colour",
         [&](TCanvas& C) {
             Bitmap.SetTransparent(true);
             C.Brush()->SetColor(clBlack);
             C.FillRect(TRect(0, 0, 6, 4));
             C.Draw(0, 0, &Bitmap);
             Bitmap.SetTransparent(false);
         },
         {"r#####", "#b####", "######", "######"}},
        {"nothing for an empty bitmap",
         [&](TCanvas& C) {
             TBitmap Empty;
             C.Draw(0, 0, &Empty);
             C.Draw(0, 0, nullptr);
         },
         {"......", "......", "......", "......"}},
    };
    CheckPictures(Cases, 6, 4);
}

TEST(CanvasDevices, PaintsInAWidgetsPaintEvent) {
    class TBox : public QWidget {
    protected:
        void paintEvent(QPaintEvent*) override {
            TCanvas Canvas(this);
            Canvas.Brush()->SetColor(clRed);
            Canvas.Rectangle(0, 0, 4, 3);
        }
    };
    TBox Box;
    Box.resize(6, 5);
    QImage Image = WhiteImage(6, 5);
    Box.render(&Image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(Picture(Image), (QStringList{"####..", "#rr#..", "####..", "......", "......"}))
        << Show(Picture(Image));
}

TEST(CanvasDevices, PaintsThroughAForeignPainter) {
    QPicture Recorded;
    {
        QPainter Painter(&Recorded);
        TCanvas Canvas(&Painter);
        Canvas.Brush()->SetColor(clRed);
        Canvas.Rectangle(0, 0, 4, 3);
        EXPECT_EQ(Canvas.Pixels(0, 0), CLR_INVALID) << "a picture cannot be read";
    }
    QImage Image = WhiteImage(6, 5);
    {
        QPainter Replay(&Image);
        Recorded.play(&Replay);
    }
    EXPECT_EQ(Picture(Image), (QStringList{"####..", "#rr#..", "####..", "......", "......"}))
        << Show(Picture(Image));
}

TEST(CanvasDevices, DevicesWithoutRasterOperationsKeepTheModesThatNeedOnlyAColour) {
    struct Case {
        TPenMode Mode;
        TColor Expected;
    };
    const Case Cases[] = {
        {pmCopy, clRed}, {pmXor, clRed}, {pmBlack, clBlack}, {pmNotCopy, clAqua}, {pmNop, clWhite},
    };
    for (const Case& C : Cases) {
        QPicture Recorded;
        {
            QPainter Painter(&Recorded);
            TCanvas Canvas(&Painter);
            EXPECT_EQ(Canvas.Handle()->paintEngine()->type(), QPaintEngine::Picture);
            Canvas.Pen()->SetColor(clRed);
            Canvas.Pen()->SetMode(C.Mode);
            Canvas.MoveTo(0, 1);
            Canvas.LineTo(6, 1);
        }
        QImage Image = WhiteImage(6, 3);
        {
            QPainter Replay(&Image);
            Recorded.play(&Replay);
        }
        TCanvas Read(&Image);
        EXPECT_EQ(rtl::ColorToString(Read.Pixels(2, 1)), rtl::ColorToString(C.Expected))
            << rtl::GetEnumName(EnumInfoOf(TPenMode{}), C.Mode).toStdString();
    }
    QByteArray Pdf;
    QBuffer Buffer(&Pdf);
    Buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter Writer(&Buffer);
        TCanvas Canvas(&Writer);
        Canvas.Pen()->SetMode(pmXor);
        Canvas.Rectangle(0, 0, 400, 300);
        Canvas.TextOut(10, 10, QStringLiteral("Tarnex"));
    }
    EXPECT_TRUE(Pdf.startsWith("%PDF"));
}

TEST(CanvasDevices, WithoutATargetDrawingRaisesAndAnEmptyImageDrawsNothing) {
    TCanvas Canvas;
    EXPECT_THROW(Canvas.Rectangle(0, 0, 4, 3), EInvalidOperation);
    EXPECT_THROW(Canvas.TextOut(0, 0, QStringLiteral("x")), EInvalidOperation);
    EXPECT_GT(Canvas.TextWidth(QStringLiteral("x")), 0) << "measuring needs no target";
    QImage Empty;
    Canvas.SetDevice(&Empty);
    EXPECT_NO_THROW(Canvas.Rectangle(0, 0, 4, 3));
    EXPECT_EQ(Canvas.Handle(), nullptr);
}

TEST(CanvasDevices, ExtremeCoordinatesAreClamped) {
    const Integer Min = std::numeric_limits<Integer>::min();
    const Integer Max = std::numeric_limits<Integer>::max();
    QStringList Got = Paint(4, 3, [&](TCanvas& C) {
        C.Brush()->SetColor(clRed);
        C.Rectangle(Min, Min, Max, Max);
        C.MoveTo(Max, 1);
        C.LineTo(Min, 1);
    });
    EXPECT_EQ(Got, (QStringList{"rrrr", "####", "rrrr"})) << Show(Got);
    Got = Paint(4, 3, [&](TCanvas& C) {
        C.SetWindowOrgEx(Min, Min);
        C.FillRect(TRect(Max - 10, Max - 10, Max, Max));
        C.SetWindowOrgEx(0, 0);
        C.SetMapMode(MM_ANISOTROPIC);
        C.SetWindowExtEx(1, 1);
        C.SetViewportExtEx(Max, Max);
        C.Brush()->SetColor(clBlue);
        C.Ellipse(-5, -5, 5, 5);  // millions of pixels across: only the visible rows are worked out
        C.RoundRect(-5, -5, 5, 5, 2, 2);
        C.TextOut(Max, Max, QStringLiteral("x"));
        TRect Huge(Min, Min, Max, Max);
        rtl::DrawText(&C, QStringLiteral("Um\ndois"), Huge, DT_CENTER | DT_WORDBREAK);
        rtl::DrawText(&C, QStringLiteral("Um"), Huge, DT_BOTTOM | DT_SINGLELINE | DT_NOCLIP);
        C.TextRect(Huge, Max, Min, QStringLiteral("x"));
    });
    EXPECT_EQ(Got, (QStringList{"bbbb", "bbbb", "bbbb"})) << Show(Got);
}

TEST(CanvasEvents, ChangingAndChangedSurroundEachDrawingCall) {
    QImage Image = WhiteImage(10, 10);
    TCanvas Canvas(&Image);
    QStringList Calls;
    Canvas.OnChanging = [&](TObject*) { Calls += QStringLiteral("changing"); };
    Canvas.OnChange = [&](TObject*) { Calls += QStringLiteral("changed"); };
    Canvas.FillRect(TRect(0, 0, 2, 2));
    Canvas.MoveTo(1, 1);
    EXPECT_EQ(Calls, (QStringList{"changing", "changed"}));
}

TEST(RecordingCanvas, RecordsCallsAndStateChanges) {
    TRecordingCanvas Canvas;
    Canvas.MoveTo(1, 2);
    Canvas.LineTo(3, 4);
    Canvas.Pen()->SetColor(clRed);
    Canvas.Brush()->SetStyle(bsClear);
    Canvas.Rectangle(0, 0, 4, 3);
    Canvas.Rectangle(1, 1, 2, 2);
    Canvas.Font()->SetName(QStringLiteral("Arial"));
    Canvas.Font()->SetStyle({fsBold});
    Canvas.TextOut(10, 20, QStringLiteral("Diz \"oi\"\n"));
    Canvas.Polygon({{0, 0}, {4, 0}, {4, 3}});
    TRect R(0, 0, 50, 20);
    rtl::DrawText(&Canvas, QStringLiteral("Tarnex"), R, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    rtl::DrawText(&Canvas, QStringLiteral("Tarnex"), R, DT_CALCRECT);
    EXPECT_GT(Canvas.TextWidth(QStringLiteral("x")), 0);
    Canvas.SetPixels(1, 2, clBlue);
    Canvas.SetMapMode(MM_ANISOTROPIC);
    Canvas.SetWindowExtEx(1000, 1000);
    const QStringList Expected = {
        "MoveTo(1,2)",
        "LineTo(3,4)",
        "Pen: Color=clRed Width=1 Style=psSolid Mode=pmCopy",
        "Brush: Color=clWhite Style=bsClear",
        "Rectangle(0,0,4,3)",
        "Rectangle(1,1,2,2)",
        "Font: Name=Arial Height=-11 Style=[fsBold] Color=clWindowText",
        "TextOut(10,20,\"Diz \\\"oi\\\"\\n\")",
        "Polygon((0,0),(4,0),(4,3))",
        "DrawText(\"Tarnex\",0,0,50,20,DT_CENTER|DT_VCENTER|DT_SINGLELINE)",
        "Pixels[1,2]=clBlue",
        "SetMapMode(MM_ANISOTROPIC)",
        "SetWindowExtEx(1000,1000)",
    };
    EXPECT_EQ(Canvas.Log(), Expected) << Show(Canvas.Log());
    EXPECT_EQ(Canvas.TakeLog().size(), Expected.size());
    EXPECT_TRUE(Canvas.Log().isEmpty());
}

TEST(RecordingCanvas, PaintsLikeAPlainCanvas) {
    auto Draw = [](TCanvas& C) {
        C.Brush()->SetColor(clRed);
        C.Rectangle(0, 0, 4, 3);
        C.MoveTo(5, 0);
        C.LineTo(5, 4);
    };
    QImage Plain = WhiteImage(8, 6);
    QImage Recorded = WhiteImage(8, 6);
    {
        TCanvas Canvas(&Plain);
        Draw(Canvas);
    }
    {
        TRecordingCanvas Canvas(&Recorded);
        Draw(Canvas);
        EXPECT_EQ(Canvas.Log().size(), 4);
    }
    EXPECT_EQ(Recorded, Plain);
}
