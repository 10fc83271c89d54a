// The Gaussian blur: its kernel, a blur checked pixel for pixel against a plain computation of
// the same kernel, and the pictures and radii it refuses or leaves alone.
#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Bitmap.h"
#include "ui/nGBlur2_U.h"

namespace {

// The blur written out plainly: the weights from the formula, each pass reading the picture
// as it was before the pass, edges repeated, sums truncated and limited.
QImage ReferenceBlur(const QImage& Source, double Radius) {
    // Slot J + 100 holds the weight of offset J, so the 201 slots cover offsets -100 to 100.
    // Weights are stored as float while sums run in double; since the sums are truncated at the
    // end, a tiny difference in a weight can move a pixel by a whole level, so changing either
    // type can break the exact comparison.
    std::array<float, 201> W{};
    double Sum = 0;
    for (int J = -100; J <= 100; ++J) {
        W[J + 100] = static_cast<float>(std::exp(-(J / Radius) * (J / Radius) / 2));
        Sum += W[J + 100];
    }
    for (float& V : W) {
        V = static_cast<float>(V / Sum);
    }
    // Trims the tails: weights are added up in pairs from the outside in until they reach 1/510,
    // half of one level in 255. The pair that crosses the limit is dropped too, because Size is
    // lowered after the addition. For radius 3 the pairs from 100 down to 10 give about 0.0015,
    // pair 9 lifts that to 0.0044, and Size ends at 8. Size stays at least 1.
    int Size = 100;
    double Tail = 0;
    while (Tail < 1.0 / 510 && Size > 1) {
        Tail += 2 * W[Size + 100];
        --Size;
    }
    // The dropped tails leave the remaining weights summing to less than 1, which would darken the
    // picture, so they are scaled up again.
    Sum = 0;
    for (int J = -Size; J <= Size; ++J) {
        Sum += W[J + 100];
    }
    for (int J = -Size; J <= Size; ++J) {
        W[J + 100] = static_cast<float>(W[J + 100] / Sum);
    }
    // Reads one byte directly: Format_RGB888 keeps three bytes per pixel in the order red, green,
    // blue, so other formats would give wrong values here.
    auto Channel = [](const QImage& Img, int X, int Y, int C) { return Img.constScanLine(Y)[3 * X + C]; };
    auto Limit = [](double V) { return V >= 255 ? 255 : V < 0 ? 0 : static_cast<int>(V); };
    const int Width = Source.width();
    const int Height = Source.height();
    QImage Rows = Source.copy();
    for (int Y = 0; Y < Height; ++Y) {
        for (int X = 0; X < Width; ++X) {
            for (int C = 0; C < 3; ++C) {
                double T = 0;
                for (int I = -Size; I <= Size; ++I) {
                    // The clamp repeats the edge pixel: at X = 0 with I = 8 it reads column 0 in
                    // place of column -8.
                    T += static_cast<double>(W[I + 100]) *
                         Channel(Source, std::clamp(X - I, 0, Width - 1), Y, C);
                }
                Rows.scanLine(Y)[3 * X + C] = static_cast<uchar>(Limit(T));
            }
        }
    }
    // The column pass reads Rows and writes to Result. Writing into Rows would feed pixels already
    // blurred vertically into the rows below them.
    QImage Result = Rows.copy();
    for (int Y = 0; Y < Height; ++Y) {
        for (int X = 0; X < Width; ++X) {
            for (int C = 0; C < 3; ++C) {
                double T = 0;
                for (int I = -Size; I <= Size; ++I) {
                    T += static_cast<double>(W[I + 100]) *
                         Channel(Rows, X, std::clamp(Y - I, 0, Height - 1), C);
                }
                Result.scanLine(Y)[3 * X + C] = static_cast<uchar>(Limit(T));
            }
        }
    }
    return Result;
}

// Black left of column Edge, white from it on.
QImage EdgeImage(int Width, int Height, int Edge) {
    // Edge must not exceed Width. EdgeImage(31, 13, 15) gives black columns 0 to 14 and white
    // columns 15 to 30.
    QImage Image(Width, Height, QImage::Format_RGB888);
    Image.fill(Qt::white);
    for (int Y = 0; Y < Height; ++Y) {
        for (int X = 0; X < Edge; ++X) {
            Image.setPixelColor(X, Y, Qt::black);
        }
    }
    return Image;
}

}  // namespace

TEST(GBlurKernel, SizeAndWeightsFollowTheRadius) {
    struct Case {
        double Radius;
        int Size;
    };
    // Radius 0.1 has almost no weight beyond the centre, so the lower limit of 1 decides. At 1e9
    // the 201 weights are practically equal, about 0.005 each; the first pair already exceeds
    // 1/510 and the size stops at 99.
    for (const Case& C : {Case{1, 2}, Case{3, 8}, Case{5, 14}, Case{0.1, 1}, Case{1e9, 99}}) {
        const nGBlur2_U::TGaussianKernel K = nGBlur2_U::GaussianKernel(C.Radius);
        EXPECT_EQ(K.Size, C.Size) << C.Radius;
        double Sum = 0;
        for (int J = -K.Size; J <= K.Size; ++J) {
            Sum += K.Weight(J);
            EXPECT_EQ(K.Weight(J), K.Weight(-J)) << C.Radius << " at " << J;
        }
        EXPECT_NEAR(Sum, 1.0, 1e-6) << C.Radius;
    }
    // Before trimming, the centre weight for radius 3 is about 0.1330; divided by the 0.9956 that
    // remains, it becomes 0.1336.
    const nGBlur2_U::TGaussianKernel K = nGBlur2_U::GaussianKernel(3);
    EXPECT_NEAR(K.Weight(0), 0.1336, 5e-5);
    EXPECT_NEAR(K.Weight(8), 0.0038, 5e-5);
    EXPECT_NEAR(K.Weight(-8), 0.0038, 5e-5);
}

TEST(GBlur, MatchesThePlainComputationPixelForPixel) {
    // A vertical edge, a coloured square and a bright line, so rows, columns and each channel
    // are seen; 31 x 13 leaves a row padding byte in the picture.
    QImage Image = EdgeImage(31, 13, 15);
    for (int Y = 4; Y < 8; ++Y) {
        for (int X = 20; X < 24; ++X) {
            Image.setPixelColor(X, Y, QColor(200, 30, 90));
        }
    }
    for (int X = 0; X < 31; ++X) {
        Image.setPixelColor(X, 11, QColor(255, 255, 0));
    }
    // Radius 5 has a kernel size of 14, more than the 13 rows of the picture. In row 6 the kernel
    // reaches from row -8 to row 20, so both edges are repeated for the same pixel.
    for (const double Radius : {3.0, 1.0, 0.7, 5.0}) {
        // GBlur works in place, so each radius starts from a fresh copy.
        QImage Blurred = Image.copy();
        nGBlur2_U::GBlur(Blurred, Radius);
        const QImage Expected = ReferenceBlur(Image, Radius);
        for (int Y = 0; Y < Image.height(); ++Y) {
            for (int X = 0; X < Image.width(); ++X) {
                ASSERT_EQ(Blurred.pixel(X, Y), Expected.pixel(X, Y))
                    << "radius " << Radius << " at " << X << "," << Y;
            }
        }
    }
}

TEST(GBlur, AnEdgeBecomesARampOfTheKernelSizeOnEachSide) {
    QImage Image = EdgeImage(60, 9, 30);
    nGBlur2_U::GBlur(Image, 3);
    for (int Y = 0; Y < Image.height(); ++Y) {
        ASSERT_EQ(Image.constScanLine(Y)[0], 0);
        for (int X = 0; X < 60; ++X) {
            // Rows alike, grey (R = G = B), rising from black to white.
            ASSERT_EQ(Image.pixel(X, Y), Image.pixel(X, 0)) << X << "," << Y;
            ASSERT_EQ(qRed(Image.pixel(X, Y)), qBlue(Image.pixel(X, Y)));
            if (X > 0) {
                ASSERT_GE(qRed(Image.pixel(X, Y)), qRed(Image.pixel(X - 1, Y))) << X;
            }
        }
    }
    // The ramp lies within the kernel's 8 pixels on each side of the edge (column 30).
    EXPECT_EQ(qRed(Image.pixel(22, 0)), 0);
    // Column 23 reaches the white columns 30 and 31, with weights of about 0.0088 and 0.0038: 255
    // * 0.0126 = 3.2, stored as 3. Column 22 reaches column 30 alone, and 255 * 0.0038 = 0.97 is
    // truncated to 0.
    EXPECT_GT(qRed(Image.pixel(23, 0)), 0);
    // Column 37 still reaches the black column 29, which leaves about 254.0; from column 38 on,
    // the kernel sees white alone.
    EXPECT_LT(qRed(Image.pixel(37, 0)), 255);
    EXPECT_EQ(qRed(Image.pixel(38, 0)), 255);
    EXPECT_EQ(qRed(Image.pixel(59, 0)), 255);

    QImage Black(20, 20, QImage::Format_RGB888);
    Black.fill(Qt::black);
    nGBlur2_U::GBlur(Black, 3);
    EXPECT_EQ(Black.pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(Black.pixelColor(0, 19), QColor(Qt::black));
}

TEST(GBlur, RefusesOtherFormatsAndLeavesThemUnchanged) {
    // Format_BGR888 also has 24 bits per pixel but the opposite channel order, and it is refused
    // with the same message.
    for (const QImage::Format Format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_Grayscale8, QImage::Format_BGR888,
          QImage::Format_Indexed8}) {
        QImage Image = EdgeImage(10, 4, 5).convertToFormat(Format);
        const QImage Before = Image.copy();
        try {
            nGBlur2_U::GBlur(Image, 3);
            // ADD_FAILURE does not leave the loop, so the remaining formats are still tried.
            ADD_FAILURE() << "format " << Format << " accepted";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message().toStdString(), "GBlur only works for 24-bit bitmaps") << Format;
        }
        EXPECT_EQ(Image, Before) << Format;
    }
    // A TBitmap must be pf24bit; its 24-bit pixels blur as the picture's do.
    for (const TPixelFormat Format : {pfDevice, pf32bit, pf8bit}) {
        TBitmap Bitmap;
        Bitmap.SetSize(4, 4);
        Bitmap.SetPixelFormat(Format);
        EXPECT_THROW(nGBlur2_U::GBlur(Bitmap, 3), Exception) << Format;
        EXPECT_EQ(Bitmap.PixelFormat(), Format);
    }
    TBitmap Bitmap;
    Bitmap.AssignImage(EdgeImage(12, 5, 6));
    ASSERT_EQ(Bitmap.PixelFormat(), pf24bit);
    nGBlur2_U::GBlur(Bitmap, 3);
    QImage Expected = EdgeImage(12, 5, 6);
    nGBlur2_U::GBlur(Expected, 3);
    // QImage comparison also looks at the format, so the bitmap's picture is brought to RGB888
    // first.
    EXPECT_EQ(Bitmap.ToImage().convertToFormat(QImage::Format_RGB888), Expected);
}

TEST(GBlur, ARadiusNotAboveZeroLeavesThePictureUnchanged) {
    // NaN compares false with everything, so a guard written as Radius <= 0 would let it through;
    // the condition has to be that the radius is not above zero. -0.0 counts as equal to 0.
    const double Radii[] = {0.0,
                            -0.0,
                            -1.0,
                            -3.0,
                            std::numeric_limits<double>::quiet_NaN(),
                            -std::numeric_limits<double>::infinity()};
    for (const double Radius : Radii) {
        QImage Image = EdgeImage(16, 4, 8);
        const QImage Before = Image.copy();
        nGBlur2_U::GBlur(Image, Radius);
        EXPECT_EQ(Image, Before) << Radius;
        TBitmap Bitmap;
        Bitmap.AssignImage(Before);
        nGBlur2_U::GBlur(Bitmap, Radius);
        EXPECT_EQ(Bitmap.ToImage().convertToFormat(QImage::Format_RGB888), Before) << Radius;
    }
}
