// TCanvas::Rectangle with a one-pixel pen when the rectangle runs past the image or the clipping
// rectangle: every pixel of the outline that lies inside is painted, once, and nothing else.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QString>
#include <string>

#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"

namespace {

// The pixels of Image (inside Area) that differ from a white image with the outline of Box.
std::string Differences(const QImage& Image, const QRect& Box, const QRect& Area) {
    QString Result;
    int Count = 0;
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y) {
        for (int X = Area.left(); X <= Area.right(); ++X) {
            const bool Border = Box.contains(X, Y) &&
                                (X == Box.left() || X == Box.right() || Y == Box.top() || Y == Box.bottom());
            const bool Black = (Image.pixel(X, Y) & 0xFFFFFF) == 0;
            if (Border != Black && ++Count <= 4) {
                Result += QStringLiteral("(%1,%2)%3 ").arg(X).arg(Y).arg(Border ? "white" : "black");
            }
        }
    }
    return Count == 0 ? std::string() : (Result + QStringLiteral("of %1").arg(Count)).toStdString();
}

struct TCase {
    Integer Left, Top, Right, Bottom;
};

// Past the right edge, the bottom, both, the left and top, all four, and inside.
const TCase Cases[] = {
    {1, 2, 45, 13},   {5, 4, 20, 60}, {22, 12, 140, 90}, {-30, -20, 15, 10},
    {-5, -5, 60, 50}, {3, 3, 12, 9},  {38, 1, 80, 29},   {10, 28, 30, 31},
};

void Outline(TCanvas* Canvas, const TCase& C, TPenMode Mode) {
    Canvas->Pen()->SetColor(clBlack);
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetMode(Mode);
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Rectangle(C.Left, C.Top, C.Right, C.Bottom);
    Canvas->ReleaseHandle();
}

TEST(CanvasOutline, OnePixelOutlinePastTheImageKeepsEveryCorner) {
    // pmNot paints black on white once and white again on a second pass, so it finds pixels
    // painted twice.
    for (const TPenMode Mode : {pmCopy, pmNot}) {
        for (const TCase& C : Cases) {
            const QRect Box(QPoint(C.Left, C.Top), QPoint(C.Right - 1, C.Bottom - 1));
            QImage Image(40, 30, QImage::Format_RGB32);
            Image.fill(Qt::white);
            TCanvas Canvas(&Image);
            Outline(&Canvas, C, Mode);
            EXPECT_EQ(Differences(Image, Box, Image.rect()), std::string())
                << "image, mode " << int(Mode) << ", " << C.Left << ',' << C.Top << ',' << C.Right << ','
                << C.Bottom;

            TBitmap Bitmap;
            Bitmap.SetSize(40, 30);
            Bitmap.Canvas()->Brush()->SetColor(clWhite);
            Bitmap.Canvas()->FillRect(TRect(0, 0, 40, 30));
            Outline(Bitmap.Canvas(), C, Mode);
            EXPECT_EQ(Differences(Bitmap.ToImage(), Box, QRect(0, 0, 40, 30)), std::string())
                << "bitmap, mode " << int(Mode) << ", " << C.Left << ',' << C.Top << ',' << C.Right << ','
                << C.Bottom;
        }
    }
}

// A page-sized bitmap with a box that runs off its bottom right corner.
TEST(CanvasOutline, PageBitmapBoxPastTheCorner) {
    TBitmap Bitmap;
    Bitmap.SetSize(818, 1058);
    Bitmap.Canvas()->Brush()->SetColor(clWhite);
    Bitmap.Canvas()->FillRect(TRect(0, 0, 818, 1058));
    Outline(Bitmap.Canvas(), {800, 1040, 900, 1200}, pmCopy);
    EXPECT_EQ(Differences(Bitmap.ToImage(), QRect(800, 1040, 100, 160), QRect(790, 1030, 28, 28)),
              std::string());
}

// Past the clipping rectangle: the part inside it is outlined as if the clipping were not there.
TEST(CanvasOutline, OutlinePastTheClippingRectangle) {
    for (const TCase& C : Cases) {
        const QRect Box(QPoint(C.Left, C.Top), QPoint(C.Right - 1, C.Bottom - 1));
        const QRect Clip(4, 3, 30, 22);
        QImage Image(40, 30, QImage::Format_RGB32);
        Image.fill(Qt::white);
        TCanvas Canvas(&Image);
        Canvas.IntersectClipRect(TRect(Clip.left(), Clip.top(), Clip.right() + 1, Clip.bottom() + 1));
        Outline(&Canvas, C, pmCopy);
        EXPECT_EQ(Differences(Image, Box, Clip), std::string())
            << C.Left << ',' << C.Top << ',' << C.Right << ',' << C.Bottom;
        // Nothing outside the clipping rectangle.
        for (int Y = 0; Y < Image.height(); ++Y) {
            for (int X = 0; X < Image.width(); ++X) {
                if (!Clip.contains(X, Y)) {
                    ASSERT_EQ(Image.pixel(X, Y) & 0xFFFFFF, 0xFFFFFFu) << X << ',' << Y;
                }
            }
        }
    }
}

}  // namespace
