// TImageList: adding with masks, strips, removal, and drawing.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <vector>

#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/ImgList.h"

namespace {

// A Width x Height bitmap of Fill with its top-left pixel Corner.
void MakeBitmap(TBitmap& Bitmap, int Width, int Height, QRgb Fill, QRgb Corner) {
    QImage Image(Width, Height, QImage::Format_RGB32);
    Image.fill(Fill);
    Image.setPixel(0, 0, Corner);
    Bitmap.AssignImage(Image);
}

}  // namespace

TEST(ImageList, DefaultsAndSizeChangeClears) {
    TImageList List;
    EXPECT_EQ(List.Width(), 16);
    EXPECT_EQ(List.Height(), 16);
    EXPECT_EQ(List.Count(), 0);
    TBitmap Picture;
    MakeBitmap(Picture, 16, 16, 0xFF0000FF, 0xFF0000FF);
    EXPECT_EQ(List.Add(&Picture, nullptr), 0);
    List.SetWidth(16);  // unchanged: kept
    EXPECT_EQ(List.Count(), 1);
    List.SetHeight(24);
    EXPECT_EQ(List.Count(), 0);
    TBitmap Empty;
    EXPECT_EQ(List.Add(&Empty, nullptr), -1);
}

TEST(ImageList, AddsCutStripsAndMakesMaskedPixelsTransparent) {
    struct Case {
        const char* Name;
        int BitmapWidth;
        TColor MaskColor;  // clNone: Add with a mask that clears the top-left pixel
        bool UseMask;
        int Added;
        bool CornerTransparent;
        bool FillTransparent;
    };
    const Case Cases[] = {
        {"one image, mask bitmap", 16, clNone, true, 1, true, false},
        {"no mask at all", 16, clNone, false, 1, false, false},
        {"strip of three", 48, clRed, false, 3, true, false},
        {"narrow bitmap sits at the top left", 10, clRed, false, 1, true, false},
        {"fill colour masked", 16, clBlue, false, 1, false, true},
        {"clDefault takes the bottom-left pixel", 16, clDefault, false, 1, false, true},
        {"clNone keeps everything", 16, clNone, false, 1, false, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TImageList List;
        TBitmap Picture;
        MakeBitmap(Picture, C.BitmapWidth, 16, qRgb(0, 0, 255), qRgb(255, 0, 0));
        int First = -1;
        if (C.UseMask) {
            TBitmap Mask;
            QImage Bits(C.BitmapWidth, 16, QImage::Format_RGB32);
            Bits.fill(Qt::black);
            Bits.setPixel(0, 0, qRgb(255, 255, 255));
            Mask.AssignImage(Bits);
            First = List.Add(&Picture, &Mask);
        } else {
            First = List.AddMasked(&Picture, C.MaskColor);
        }
        EXPECT_EQ(First, 0);
        ASSERT_EQ(List.Count(), C.Added);
        const QImage Image = List.Image(0);
        EXPECT_EQ(Image.size(), QSize(16, 16));
        EXPECT_EQ(qAlpha(Image.pixel(0, 0)) == 0, C.CornerTransparent);
        EXPECT_EQ(qAlpha(Image.pixel(5, 5)) == 0, C.FillTransparent);
        EXPECT_EQ(qAlpha(Image.pixel(12, 5)) == 0, C.BitmapWidth < 16 || C.FillTransparent);  // beyond it
        if (!C.FillTransparent) {
            EXPECT_EQ(Image.pixel(5, 5) & 0xFFFFFF, 0x0000FFu);
        }
    }
}

TEST(ImageList, DeleteClearAndBadIndexes) {
    TImageList List;
    int Changes = 0;
    List.OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
    TBitmap Strip;
    QImage Image(48, 16, QImage::Format_RGB32);
    for (int I = 0; I < 3; ++I) {
        for (int Y = 0; Y < 16; ++Y) {
            for (int X = 0; X < 16; ++X) {
                Image.setPixel(I * 16 + X, Y, qRgb(I * 100, 0, 0));
            }
        }
    }
    Strip.AssignImage(Image);
    List.AddMasked(&Strip, clNone);
    EXPECT_EQ(Changes, 1);
    List.Delete(1);
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(qRed(List.Image(1).pixel(3, 3)), 200);
    for (const int Bad : {-2, 2, 100}) {
        EXPECT_THROW(List.Delete(Bad), EInvalidOperation) << Bad;
        EXPECT_THROW(List.Image(Bad), EInvalidOperation) << Bad;
    }
    List.Delete(-1);  // clears, as on the platform
    EXPECT_EQ(List.Count(), 0);
    EXPECT_EQ(Changes, 3);
}

TEST(ImageList, GetBitmapAndDrawKeepTransparency) {
    TImageList List;
    TBitmap Picture;
    MakeBitmap(Picture, 16, 16, qRgb(0, 0, 255), qRgb(255, 0, 0));
    List.AddMasked(&Picture, clRed);  // the corner is transparent
    EXPECT_FALSE(List.Icon(0).isNull());

    TBitmap Out;
    List.GetBitmap(0, &Out);
    EXPECT_EQ(Out.Width(), 16);
    EXPECT_EQ(Out.Height(), 16);
    EXPECT_EQ(Out.Canvas()->Pixels(0, 0), clBlack);
    EXPECT_EQ(Out.Canvas()->Pixels(4, 4), clBlue);

    struct Case {
        const char* Name;
        bool Enabled;
    };
    for (const Case C : {Case{"enabled", true}, Case{"disabled", false}}) {
        SCOPED_TRACE(C.Name);
        TBitmap Target;
        QImage White(40, 40, QImage::Format_RGB32);
        White.fill(Qt::white);
        Target.AssignImage(White);
        List.Draw(Target.Canvas(), 10, 12, 0, C.Enabled);
        EXPECT_EQ(Target.Canvas()->Pixels(10, 12), clWhite);  // transparent corner
        EXPECT_EQ(Target.Canvas()->Pixels(9, 14), clWhite);   // outside
        const TColor Inside = Target.Canvas()->Pixels(14, 16);
        if (C.Enabled) {
            EXPECT_EQ(Inside, clBlue);
        } else {
            const QColor Grey = rtl::ColorToQColor(Inside);
            EXPECT_EQ(Grey.red(), Grey.blue());
            EXPECT_EQ(Grey.red(), Grey.green());
        }
    }
}
