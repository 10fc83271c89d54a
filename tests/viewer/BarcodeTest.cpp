// Barcode drawing: symbols read back from the pixels of a canvas's image.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/nUtilObjectText.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "tests/support/TestUtil.h"
#include "viewer/nBarcode_U.h"

namespace {

std::string S(const QString& Text) {
    return Text.toStdString();
}

const QRgb Paper = qRgb(200, 220, 240);  // what the page holds around the symbol

// An EAN-13 module string from its digits, by the standard tables.
QString Ean13Modules(const QString& Digits) {
    static const char* const L[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                      "0110001", "0101111", "0111011", "0110111", "0001011"};
    static const char* const Parity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                           "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    const auto R = [](int D) {  // the complement of L
        QString S = QString::fromLatin1(L[D]);
        for (QChar& C : S) {
            C = C == u'0' ? u'1' : u'0';
        }
        return S;
    };
    const auto G = [&R](int D) {  // R reversed
        QString S = R(D);
        std::reverse(S.begin(), S.end());
        return S;
    };
    const auto D = [&Digits](int I) { return Digits[I].digitValue(); };
    QString M = "101";
    for (int I = 1; I <= 6; ++I) {
        M += Parity[D(0)][I - 1] == 'L' ? QString::fromLatin1(L[D(I)]) : G(D(I));
    }
    M += "01010";
    for (int I = 7; I <= 12; ++I) {
        M += R(D(I));
    }
    return M + "101";
}

bool Dark(QRgb P) {
    return qGray(P) < 128;
}

// Modules read at their centres along a line of the image: N modules from edge (X0, Y0) to edge
// (X1, Y1), either way; the pixel read is the one holding the centre.
QString Sample(const QImage& Image, double X0, double Y0, double X1, double Y1, int N) {
    QString M;
    for (int I = 0; I < N; ++I) {
        const double T = (I + 0.5) / N;
        const int X = static_cast<int>(std::floor(X0 + (X1 - X0) * T));
        const int Y = static_cast<int>(std::floor(Y0 + (Y1 - Y0) * T));
        M += Dark(Image.pixel(X, Y)) ? u'1' : u'0';
    }
    return M;
}

// Runs of equal pixels along row Y from X0 to X1 (excluded): "3d 2l ..." compressed to a list.
std::vector<int> Runs(const QImage& Image, int Y, int X0, int X1) {
    std::vector<int> R;
    bool Last = !Dark(Image.pixel(X0, Y));
    for (int X = X0; X < X1; ++X) {
        const bool D = Dark(Image.pixel(X, Y));
        if (R.empty() || D != Last) {
            R.push_back(0);
            Last = D;
        }
        ++R.back();
    }
    return R;
}

// The bounding box of pixels that are not the paper colour, and whether all of them are pure
// black or white.
struct TInk {
    QRect Box;
    bool BlackAndWhite = true;
};
TInk Ink(const QImage& Image) {
    TInk I;
    for (int Y = 0; Y < Image.height(); ++Y) {
        for (int X = 0; X < Image.width(); ++X) {
            const QRgb P = Image.pixel(X, Y) | 0xFF000000u;
            if (P == (Paper | 0xFF000000u)) {
                continue;
            }
            I.Box |= QRect(X, Y, 1, 1);
            I.BlackAndWhite = I.BlackAndWhite && (P == 0xFF000000u || P == 0xFFFFFFFFu);
        }
    }
    return I;
}

class BarcodeTest : public ::testing::Test {
protected:
    BarcodeTest() : Image(400, 300, QImage::Format_RGB32) { Image.fill(Paper); }

    // Draws B into Rect on a fresh canvas over Image and ends the painting.
    void Draw(const TnBarcode& B, const TRect& Rect, const std::function<void(TCanvas&)>& Map = {}) {
        TCanvas C(&Image);
        if (Map) {
            Map(C);
        }
        B.CopyToRect(&C, Rect);
        C.ReleaseHandle();
    }

    // A barcode of Type with its narrow module Module logical units wide.
    static std::unique_ptr<TnBarcode> Code(TBarcodeType Type, const QString& Caption, Integer Module = 1) {
        auto B = std::make_unique<TnBarcode>();
        B->Bar_CodeType = Type;
        B->Bar_Caption = Caption;
        B->Bar_ModuleWidth = Module;
        return B;
    }

    QImage Image;
};

const QString Ean = "7891234567895";

TEST(BarcodeEncoderTest, TestTableGivesTheKnownEan13Pattern) {
    // The test's own encoder against a pattern worked out by hand for the guards and the first digits.
    const QString M = Ean13Modules(Ean);
    ASSERT_EQ(M.size(), 95);
    EXPECT_TRUE(
        M.startsWith("101"
                     "0110111"));  // 8 in L
    EXPECT_EQ(M.mid(45, 5), "01010");
    EXPECT_TRUE(
        M.endsWith("1001110"
                   "101"));  // 5 in R
}

TEST_F(BarcodeTest, ASymbolLongerThanItsRectangleIsShrunkToFillIt) {
    // Ten units a module would be 950 wide: the symbol takes the rectangle, whole, at 1, 2 and 3
    // pixels a module and at one that is no whole number.
    const QString Expected = Ean13Modules(Ean);
    for (const int W : {95, 190, 285, 250}) {
        Image.fill(Paper);
        const TRect R(30, 40, 30 + W, 140);
        Draw(*Code(EAN_13, Ean, 10), R);
        const TInk I = Ink(Image);
        EXPECT_EQ(I.Box, R.ToQRect()) << W;
        EXPECT_TRUE(I.BlackAndWhite) << W;
        EXPECT_EQ(Sample(Image, R.Left, 90, R.Right, 90, 95), Expected) << W;
        // Bars run the whole height.
        EXPECT_EQ(Sample(Image, R.Left, R.Top, R.Right, R.Top, 95), Expected) << W;
        EXPECT_EQ(Sample(Image, R.Left, R.Bottom - 1, R.Right, R.Bottom - 1, 95), Expected) << W;
    }
}

// Dark and light runs along row Y from X0 on, up to the last dark pixel before X1.
std::vector<int> SymbolRuns(const QImage& Image, int Y, int X0, int X1) {
    int End = X1;
    while (End > X0 && !Dark(Image.pixel(End - 1, Y))) {
        --End;
    }
    return End > X0 ? Runs(Image, Y, X0, End) : std::vector<int>{};
}

// Bar_ModuleWidth: each narrow module that many units wide, the symbol from the start of the
// rectangle (the rest is background); one longer than the rectangle is shrunk into it.
TEST_F(BarcodeTest, ModuleWidthGivesTheSymbolItsLength) {
    struct TCase {
        Integer Module;
        Integer Rotation;
        int Length;  // pixels
    };
    const TCase Cases[] = {
        {1, 0, 95}, {2, 0, 190}, {3, 0, 285}, {4, 0, 380},
        {0, 0, 95}, {-3, 0, 95}, {5, 0, 400}, {2, 180, 190},
    };
    const QString Expected = Ean13Modules(Ean);
    const TRect R(0, 40, 400, 140);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << "module " << C.Module << ", rotation " << C.Rotation);
        Image.fill(Paper);
        const auto B = Code(EAN_13, Ean, C.Module);
        B->Bar_Rotation = C.Rotation;
        Draw(*B, R);
        EXPECT_EQ(Ink(Image).Box, R.ToQRect());
        if (C.Rotation == 0) {
            EXPECT_EQ(Sample(Image, 0, 90, C.Length, 90, 95), Expected);
            EXPECT_EQ(Sample(Image, C.Length, 90, 400, 90, 400 - C.Length),
                      QString(400 - C.Length, u'0'));
        } else {
            // Turned half round, it reads from the right edge leftwards.
            EXPECT_EQ(Sample(Image, 400, 90, 400 - C.Length, 90, 95), Expected);
            EXPECT_FALSE(Dark(Image.pixel(400 - C.Length - 1, 90)));
        }
        if (C.Length < 400) {
            for (const int Run : Runs(Image, 90, 0, C.Length)) {
                EXPECT_EQ(Run % (C.Length / 95), 0);
            }
        }
    }
    // The human-readable text is centred under the symbol, not the rectangle.
    Image.fill(Paper);
    const auto B = Code(EAN_13, Ean, 2);
    B->Bar_HumanReadable = true;
    B->Bar_Fontname = "DejaVu Sans";
    Draw(*B, R);
    int Left = 400;
    int Right = 0;
    for (int Y = 120; Y < 140; ++Y) {
        for (int X = 0; X < 400; ++X) {
            if (Dark(Image.pixel(X, Y)) && !Dark(Image.pixel(X, 41))) {
                Left = std::min(Left, X);
                Right = std::max(Right, X);
            }
        }
    }
    EXPECT_LT(Left, Right);
    EXPECT_GE(Left, 0);
    EXPECT_LT(Right, 190);
    EXPECT_NEAR((Left + Right) / 2.0, 95, 8);
}

// Bar_ZoomSize: a factor on the module width; a zoom that is not a positive number counts as 1.
TEST_F(BarcodeTest, ZoomSizeScalesTheModule) {
    struct TCase {
        double Zoom;
        int Length;
    };
    const TCase Cases[] = {
        {1.0, 190},  {1.5, 285}, {0.5, 95},   {2.0, 380},
        {1.25, 238}, {0.0, 190}, {-2.0, 190}, {std::nan(""), 190},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << C.Zoom);
        Image.fill(Paper);
        const auto B = Code(EAN_13, Ean, 2);
        B->Bar_ZoomSize = C.Zoom;
        Draw(*B, TRect(0, 0, 400, 60));
        EXPECT_EQ(Sample(Image, 0, 30, C.Length, 30, 95), Ean13Modules(Ean));
        EXPECT_TRUE(Dark(Image.pixel(C.Length - 1, 30)));  // the stop guard's last bar
        EXPECT_FALSE(Dark(Image.pixel(C.Length, 30)));
    }
}

// Bar_Ratio: the wide elements of the two-width codes are that many narrow ones (2 to 3); the
// other codes keep their modules.
TEST_F(BarcodeTest, RatioSetsTheWideElementsOfTwoWidthCodes) {
    struct TCase {
        TBarcodeType Type;
        QString Caption;
        double Ratio;
        int Wide;  // pixels, at 4 a module
    };
    const TCase Cases[] = {
        {CODE39, "A", 2.0, 8},     {CODE39, "A", 3.0, 12},        {CODE39, "A", 2.5, 10},
        {CODE39, "A", 5.0, 12},    {CODE39, "A", 1.0, 8},         {CODE39, "A", std::nan(""), 8},
        {CODE25i, "1234", 2.0, 8}, {CODE25i, "1234", 3.0, 12},    {CODE25iP, "1234", 2.25, 9},
        {Codabar, "A1B", 3.0, 12}, {MSI_Plessey, "12", 2.75, 11},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Caption.toStdString() << " at " << C.Ratio);
        // Zint's own elements: narrow one module, wide two or three.
        Image.fill(Paper);
        const auto Zint = Code(C.Type, C.Caption, 4);
        Zint->Bar_Ratio = C.Type == CODE25i || C.Type == CODE25iP ? 3 : 2;
        Draw(*Zint, TRect(0, 0, 400, 60));
        const std::vector<int> Own = SymbolRuns(Image, 30, 0, 400);
        ASSERT_FALSE(Own.empty());
        Image.fill(Paper);
        const auto B = Code(C.Type, C.Caption, 4);
        B->Bar_Ratio = C.Ratio;
        Draw(*B, TRect(0, 0, 400, 60));
        const std::vector<int> Got = SymbolRuns(Image, 30, 0, 400);
        ASSERT_EQ(Got.size(), Own.size());
        for (size_t I = 0; I < Own.size(); ++I) {
            EXPECT_EQ(Got[I], Own[I] == 4 ? 4 : C.Wide) << "element " << I;
        }
    }
    // Codes of fixed module widths are drawn alike at any ratio.
    Image.fill(Paper);
    const auto B = Code(EAN_13, Ean, 3);
    B->Bar_Ratio = 3;
    Draw(*B, TRect(0, 0, 400, 60));
    EXPECT_EQ(Sample(Image, 0, 30, 285, 30, 95), Ean13Modules(Ean));
}

// Bar_HighDensity: modules half as wide, never narrower than one device pixel.
TEST_F(BarcodeTest, HighDensityHalvesTheModule) {
    const auto Double = [](TCanvas& C) {
        C.SetMapMode(MM_ANISOTROPIC);
        C.SetWindowExtEx(1, 1);
        C.SetViewportExtEx(2, 2);
    };
    struct TCase {
        Integer Module;
        bool High;
        bool Doubled;  // two device pixels a unit
        int Length;    // device pixels
    };
    const TCase Cases[] = {
        {4, false, false, 380}, {4, true, false, 190}, {3, true, false, 143},
        {1, true, false, 95},   {1, false, true, 190}, {1, true, true, 95},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << "module " << C.Module << (C.High ? ", high density" : "")
                                        << (C.Doubled ? ", doubled" : ""));
        Image.fill(Paper);
        const auto B = Code(EAN_13, Ean, C.Module);
        B->Bar_HighDensity = C.High;
        Draw(*B, TRect(0, 0, C.Doubled ? 200 : 400, 60),
             C.Doubled ? std::function<void(TCanvas&)>(Double) : nullptr);
        EXPECT_EQ(Sample(Image, 0, 30, C.Length, 30, 95), Ean13Modules(Ean));
        EXPECT_TRUE(Dark(Image.pixel(C.Length - 1, 30)));
        EXPECT_FALSE(Dark(Image.pixel(C.Length, 30)));
    }
}

TEST_F(BarcodeTest, ModuleEdgesAreWholePixelsWhenTheWidthAllows) {
    const QString Expected = Ean13Modules(Ean);
    Draw(*Code(EAN_13, Ean, 3), TRect(0, 0, 285, 50));
    const std::vector<int> R = Runs(Image, 25, 0, 285);
    int Module = 0;
    for (const int Run : R) {
        EXPECT_EQ(Run % 3, 0) << "run at module " << Module;
        Module += Run / 3;
    }
    EXPECT_EQ(Module, 95);
}

TEST_F(BarcodeTest, AnisotropicMappingStretchesTheSymbolInDevicePixels) {
    // Two device pixels per logical unit across, one down: 95 logical units hold 190 pixels.
    const auto Map = [](TCanvas& C) {
        C.SetMapMode(MM_ANISOTROPIC);
        C.SetWindowExtEx(100, 100);
        C.SetViewportExtEx(200, 100);
    };
    Draw(*Code(EAN_13, Ean), TRect(10, 20, 105, 80), Map);
    EXPECT_EQ(Ink(Image).Box, QRect(QPoint(20, 20), QPoint(209, 79)));
    EXPECT_EQ(Sample(Image, 20, 50, 210, 50, 95), Ean13Modules(Ean));
    // Two pixels a module: no run of odd width.
    for (const int Run : Runs(Image, 50, 20, 210)) {
        EXPECT_EQ(Run % 2, 0);
    }

    // Shrinking (the printer's mapping the other way round): 380 units into 190 pixels.
    Image.fill(Paper);
    const auto Half = [](TCanvas& C) {
        C.SetMapMode(MM_ANISOTROPIC);
        C.SetWindowExtEx(400, 100);
        C.SetViewportExtEx(200, 100);
    };
    Draw(*Code(EAN_13, Ean, 4), TRect(0, 0, 380, 60), Half);
    EXPECT_EQ(Ink(Image).Box, QRect(0, 0, 190, 60));
    EXPECT_EQ(Sample(Image, 0, 30, 190, 30, 95), Ean13Modules(Ean));
}

TEST_F(BarcodeTest, RotationTurnsTheBarsAndTheReadingDirection) {
    // The rectangle stays; the code is read along the rotated axis.
    struct TCase {
        Integer Rotation;
        TRect Rect;
        double X0, Y0, X1, Y1;  // reading line, start to end of the code
    };
    const QString Expected = Ean13Modules(Ean);
    const TCase Cases[] = {
        {0, TRect(10, 10, 200, 110), 10, 60, 200, 60},   {180, TRect(10, 10, 200, 110), 200, 60, 10, 60},
        {90, TRect(10, 10, 110, 200), 60, 200, 60, 10},   // counter-clockwise: upwards
        {270, TRect(10, 10, 110, 200), 60, 10, 60, 200},  // downwards
        {-90, TRect(10, 10, 110, 200), 60, 10, 60, 200}, {450, TRect(10, 10, 110, 200), 60, 200, 60, 10},
    };
    for (const TCase& C : Cases) {
        Image.fill(Paper);
        const auto BPtr = Code(EAN_13, Ean, 2);
        TnBarcode& B = *BPtr;
        B.Bar_Rotation = C.Rotation;
        Draw(B, C.Rect);
        EXPECT_EQ(Ink(Image).Box, C.Rect.ToQRect()) << C.Rotation;
        EXPECT_EQ(Sample(Image, C.X0, C.Y0, C.X1, C.Y1, 95), Expected) << C.Rotation;
        // Turned a quarter, every bar is a horizontal stripe.
        if (C.Rect.Width() == 100) {
            for (int Y = C.Rect.Top; Y < C.Rect.Bottom; ++Y) {
                const std::vector<int> R = Runs(Image, Y, C.Rect.Left, C.Rect.Right);
                ASSERT_EQ(R.size(), 1u) << C.Rotation << " row " << Y;
            }
        }
    }
}

TEST_F(BarcodeTest, TypesMapToTheirSymbologies) {
    // Module count, start and stop patterns identify the symbology; three pixels a module, each
    // module must come out whole.
    struct TCase {
        TBarcodeType Type;
        QString Caption;
        int Modules;
        QString Start, Stop;
    };
    const TCase Cases[] = {
        {EAN_13, "789123456789", 95, "1010110111", "1001110101"},  // check digit added
        {EAN_13, "123", 95, "1010001101", "101"},                  // zeros in front
        {EAN_8, "1234567", 67, "1010011001", "1001110010101"},
        {UPC_A, "01234567890", 95, "1010001101", "101"},
        {UPC_E, "123456", 51, "101", "010101"},
        {CODE39, "ABC", 64, "100101101101", "100101101101"},
        {CODE39, "abc", 64, "100101101101", "100101101101"},
        // At a ratio of 3, Zint's wide elements of three modules (2 for the other two-width codes).
        {CODE25i, "1234", 45, "1010", "11101"},
        {CODE25iP, "1234", 63, "1010", "11101"},  // "012348": zero and check digit
        {CODE128_B, "Tarnex", 101, "11010010000", "1100011101011"},
        {CODE128_C, "123456", 68, "11010011100", "1100011101011"},
        {CODE128_A, "TARNEX", 101, "110100", "1100011101011"},
        {MSI_Plessey, "1234", 55, "110", "1001"},
        {Codabar, "A123B", 52, "1011001001", "10010010110"},
        {Postnet_FIM, "A", 17, "101", "101"},
    };
    for (const TCase& C : Cases) {
        Image.fill(Paper);
        const int W = C.Modules * 3;
        ASSERT_LE(W, Image.width());
        const auto BPtr = Code(C.Type, C.Caption, 3);
        BPtr->Bar_Ratio = C.Type == CODE25i || C.Type == CODE25iP ? 3 : 2;
        Draw(*BPtr, TRect(0, 0, W, 60));
        const QString M = Sample(Image, 0, 30, W, 30, C.Modules);
        EXPECT_TRUE(M.startsWith(C.Start)) << C.Caption.toStdString() << ": " << M.toStdString();
        EXPECT_TRUE(M.endsWith(C.Stop)) << C.Caption.toStdString() << ": " << M.toStdString();
        for (const int Run : Runs(Image, 30, 0, W)) {
            EXPECT_EQ(Run % 3, 0) << C.Caption.toStdString() << ": " << M.toStdString();
        }
    }
}

TEST_F(BarcodeTest, EanAddonFollowsTheMainSymbol) {
    const auto BPtr = Code(EAN_13, Ean, 3);
    TnBarcode& B = *BPtr;
    B.Bar_CodeAddon = "12";
    // 95 + 7 blank + 20 of the two-digit add-on.
    Draw(B, TRect(0, 0, 366, 60));
    const QString M = Sample(Image, 0, 30, 366, 30, 122);
    EXPECT_EQ(M.left(95), Ean13Modules(Ean));
    EXPECT_EQ(M.mid(95, 7), "0000000");
    EXPECT_TRUE(M.mid(102).startsWith("1011")) << M.toStdString();  // add-on start
}

TEST_F(BarcodeTest, PostnetHasTallAndShortBars) {
    // "12345" and its check digit: frame bars and two tall bars in each of six digits.
    Draw(*Code(Postnet, "12345", 3), TRect(0, 0, 189, 60));
    const auto DarkRuns = [this](int Y) {
        int N = 0;
        for (int X = 0; X < 189; ++X) {
            N += Dark(Image.pixel(X, Y)) && (X == 0 || !Dark(Image.pixel(X - 1, Y)));
        }
        return N;
    };
    EXPECT_EQ(DarkRuns(5), 2 + 2 * 6);
    EXPECT_EQ(DarkRuns(55), 2 + 5 * 6);
}

TEST_F(BarcodeTest, MatrixCodesHaveSquareModulesFromTheirCorner) {
    // QR "Tarnex": version 1, 21 x 21 modules. Ten units a module would be 210 high: the 105 of
    // the rectangle give 5 x 5 pixels a module, from the top left; the rest of it is background.
    Draw(*Code(QRCODE, "Tarnex", 10), TRect(20, 10, 230, 115));
    EXPECT_EQ(Ink(Image).Box, QRect(20, 10, 210, 105));
    EXPECT_TRUE(Ink(Image).BlackAndWhite);
    const auto Module = [this](int Col, int Row) {
        return Dark(Image.pixel(20 + Col * 5 + 2, 10 + Row * 5 + 2));
    };
    // The three finders: dark ring, light ring, dark 3 x 3 core.
    for (const auto& [C0, R0] : {std::pair{0, 0}, std::pair{14, 0}, std::pair{0, 14}}) {
        for (int R = 0; R < 7; ++R) {
            for (int C = 0; C < 7; ++C) {
                const int Ring = std::min({R, C, 6 - R, 6 - C});
                EXPECT_EQ(Module(C0 + C, R0 + R), Ring != 1) << C0 << "," << R0 << " " << C << "," << R;
            }
        }
    }
    // Separators around them are light.
    EXPECT_FALSE(Module(7, 0));
    EXPECT_FALSE(Module(13, 0));
    EXPECT_FALSE(Module(0, 7));
    EXPECT_TRUE(Dark(Image.pixel(20 + 104, 10)));  // the top-right finder ends at 105
    for (int X = 20 + 105; X < 230; ++X) {
        ASSERT_FALSE(Dark(Image.pixel(X, 40))) << X;
    }
    // Four units a module fit: 84 x 84.
    Image.fill(Paper);
    Draw(*Code(QRCODE, "Tarnex", 4), TRect(20, 10, 230, 115));
    EXPECT_TRUE(Dark(Image.pixel(20 + 83, 10 + 83 - 28)));  // the top-right finder's lower edge...
    EXPECT_TRUE(Dark(Image.pixel(20, 10 + 83)));            // ...and the bottom-left finder's corner
    EXPECT_FALSE(Dark(Image.pixel(20 + 84, 10)));
    EXPECT_FALSE(Dark(Image.pixel(20, 10 + 84)));

    // Data Matrix "Tarnex": 14 x 14 modules, solid left and bottom edges, alternating top and right.
    Image.fill(Paper);
    Draw(*Code(DATAMATRIX, "Tarnex", 10), TRect(0, 0, 140, 140));
    EXPECT_EQ(Ink(Image).Box, QRect(0, 0, 140, 140));
    EXPECT_EQ(Sample(Image, 5, 0, 5, 140, 14), "11111111111111");
    EXPECT_EQ(Sample(Image, 0, 135, 140, 135, 14), "11111111111111");
    EXPECT_EQ(Sample(Image, 0, 5, 140, 5, 14), "10101010101010");
    EXPECT_EQ(Sample(Image, 135, 0, 135, 140, 14), "01010101010101");
}

TEST_F(BarcodeTest, InvalidCodesRaiseAndDrawNothing) {
    struct TCase {
        TBarcodeType Type;
        QString Caption;
        QString Reason;  // part of the message
    };
    const TCase Cases[] = {
        {EAN_13, "ABC", "Invalid character"},  // Zint's own text
        {EAN_13, "7891234567894", "check digit"},
        {EAN_13, "", "No input data"},
        {EAN_13, "789123456789+12", "+"},
        {EAN_8, "123456789", "EAN-8"},
        {UPC_A, "1234567890123", "length"},
        {CODE39, "a~b", "Invalid character"},
        {CODE25i, "12A", "Invalid character"},
        {CODE128_A, "abc", "Code 128 A"},
        {CODE128_C, "12345", "Code 128 C"},
        {CODE128_C, "12AB", "Code 128 C"},
        {Codabar, "123", "begin"},
        {QRCODE, QString(7101, u'1'), "7100"},
        {static_cast<TBarcodeType>(99), "1", "99"},
    };
    for (const TCase& C : Cases) {
        Image.fill(Paper);
        try {
            Draw(*Code(C.Type, C.Caption), TRect(0, 0, 190, 100));
            ADD_FAILURE() << "no error for " << C.Caption.left(20).toStdString();
        } catch (const EnBarcode& E) {
            EXPECT_TRUE(E.Message().startsWith("Código de barras inválido: ")) << E.Message().toStdString();
            EXPECT_TRUE(E.Message().contains(C.Reason, Qt::CaseInsensitive)) << E.Message().toStdString();
        }
        EXPECT_TRUE(Ink(Image).Box.isEmpty()) << C.Caption.left(20).toStdString();
    }
}

TEST_F(BarcodeTest, AbsurdAndEmptyRectanglesAreRefusedOrLeftOut) {
    const auto BPtr = Code(EAN_13, Ean);
    TnBarcode& B = *BPtr;
    // Too big: refused before anything is drawn.
    EXPECT_THROW(Draw(B, TRect(0, 0, 100000, 50)), EnBarcode);
    EXPECT_THROW(Draw(B, TRect(-2000000000, 0, 2000000000, 50)), EnBarcode);
    const auto Huge = [](TCanvas& C) {
        C.SetMapMode(MM_ANISOTROPIC);
        C.SetWindowExtEx(1, 1);
        C.SetViewportExtEx(1000, 1);
    };
    EXPECT_THROW(Draw(B, TRect(0, 0, 100, 50), Huge), EnBarcode);
    // Empty or inverted: nothing, no error.
    Draw(B, TRect(10, 10, 10, 50));
    Draw(B, TRect(100, 10, 10, 50));
    B.CopyToRect(nullptr, TRect(0, 0, 100, 50));
    EXPECT_TRUE(Ink(Image).Box.isEmpty());
    // Still checked: an invalid code in an empty rectangle is reported.
    EXPECT_THROW(Draw(*Code(EAN_13, "ABC"), TRect(0, 0, 0, 0)), EnBarcode);
    EXPECT_THROW(Code(EAN_13, "ABC")->CopyToRect(nullptr, TRect(0, 0, 10, 10)), EnBarcode);
}

TEST_F(BarcodeTest, HeightPercentAndTextShareTheHeight) {
    // Half height: bars in the upper half, white below.
    const auto BPtr = Code(EAN_13, Ean, 2);
    TnBarcode& B = *BPtr;
    B.Bar_HeightPercent = 50;
    Draw(B, TRect(0, 0, 190, 100));
    EXPECT_EQ(Sample(Image, 0, 49, 190, 49, 95), Ean13Modules(Ean));
    EXPECT_EQ(Sample(Image, 0, 51, 190, 51, 95), QString(95, u'0'));
    EXPECT_EQ(Ink(Image).Box, QRect(0, 0, 190, 100));  // the background fills the rest

    // Out of range: the full height.
    for (const Integer P : {0, -5, 101, 250}) {
        Image.fill(Paper);
        B.Bar_HeightPercent = P;
        Draw(B, TRect(0, 0, 190, 100));
        EXPECT_EQ(Sample(Image, 0, 99, 190, 99, 95), Ean13Modules(Ean)) << P;
    }

    // Text under the bars: the bars end higher and the band below holds the digits.
    Image.fill(Paper);
    B.Bar_HeightPercent = 100;
    B.Bar_HumanReadable = true;
    B.Bar_Fontname = "DejaVu Sans";
    Draw(B, TRect(0, 0, 190, 100));
    EXPECT_EQ(Sample(Image, 0, 40, 190, 40, 95), Ean13Modules(Ean));
    int BarsEnd = 0;
    while (BarsEnd < 100 && Dark(Image.pixel(0, BarsEnd))) {
        ++BarsEnd;
    }
    EXPECT_GT(BarsEnd, 60);
    EXPECT_LT(BarsEnd, 95);
    int TextInk = 0;
    for (int Y = BarsEnd; Y < 100; ++Y) {
        for (int X = 0; X < 190; ++X) {
            TextInk += Dark(Image.pixel(X, Y));
        }
    }
    EXPECT_GT(TextInk, 50);
    EXPECT_EQ(Ink(Image).Box, QRect(0, 0, 190, 100));

    // Turned a quarter counter-clockwise, the bars' bottom and the text are at the right.
    Image.fill(Paper);
    B.Bar_Rotation = 90;
    Draw(B, TRect(0, 0, 100, 190));
    EXPECT_EQ(Sample(Image, 40, 190, 40, 0, 95), Ean13Modules(Ean));
    int BarsRight = 0;
    while (BarsRight < 100 && Dark(Image.pixel(BarsRight, 189))) {
        ++BarsRight;
    }
    EXPECT_EQ(BarsRight, BarsEnd);
    B.Bar_Rotation = 0;

    // The text of a matrix code is never shown.
    Image.fill(Paper);
    const auto QPtr = Code(QRCODE, "Tarnex", 10);
    TnBarcode& Q = *QPtr;
    Q.Bar_HumanReadable = true;
    Draw(Q, TRect(0, 0, 210, 210));
    EXPECT_TRUE(Dark(Image.pixel(5, 205)));  // bottom-left finder reaches the bottom
}

TEST_F(BarcodeTest, WidthReduceNarrowsEveryBar) {
    // Three pixels a module: the 30 bars of the symbol as dark runs along the middle row.
    const auto DarkRuns = [this] {
        std::vector<int> R;
        for (int X = 0; X < 285; ++X) {
            if (Dark(Image.pixel(X, 25))) {
                if (X == 0 || !Dark(Image.pixel(X - 1, 25))) {
                    R.push_back(0);
                }
                ++R.back();
            }
        }
        return R;
    };
    const auto BPtr = Code(EAN_13, Ean, 3);
    TnBarcode& B = *BPtr;
    Draw(B, TRect(0, 0, 285, 50));
    const std::vector<int> Full = DarkRuns();
    ASSERT_EQ(Full.size(), 30u);

    // One pixel off each bar.
    Image.fill(Paper);
    B.Bar_WidthReduce = 1;
    Draw(B, TRect(0, 0, 285, 50));
    const std::vector<int> Reduced = DarkRuns();
    ASSERT_EQ(Reduced.size(), 30u);
    for (size_t I = 0; I < Full.size(); ++I) {
        EXPECT_EQ(Reduced[I], Full[I] - 1) << I;
    }
    EXPECT_TRUE(Dark(Image.pixel(0, 25)));  // taken off the right side of a bar first

    // Logical pixels: at two device pixels a unit, one unit takes two pixels off.
    const auto Double = [](TCanvas& C) {
        C.SetMapMode(MM_ANISOTROPIC);
        C.SetWindowExtEx(1, 1);
        C.SetViewportExtEx(2, 2);
    };
    Image.fill(Paper);
    B.Bar_WidthReduce = 0;
    B.Bar_ModuleWidth = 2;
    Draw(B, TRect(0, 0, 142, 25), Double);  // shrunk to 284 pixels
    const std::vector<int> Wide = DarkRuns();
    Image.fill(Paper);
    B.Bar_WidthReduce = 1;
    Draw(B, TRect(0, 0, 142, 25), Double);
    const std::vector<int> WideReduced = DarkRuns();
    ASSERT_EQ(WideReduced.size(), 30u);
    for (size_t I = 0; I < Wide.size(); ++I) {
        EXPECT_EQ(WideReduced[I], Wide[I] - 2) << I;
    }

    // More than a bar holds: one pixel of it stays.
    Image.fill(Paper);
    B.Bar_ModuleWidth = 3;
    B.Bar_WidthReduce = 50;
    Draw(B, TRect(0, 0, 285, 50));
    EXPECT_EQ(DarkRuns(), std::vector<int>(30, 1));
}

TEST_F(BarcodeTest, RecordingCanvasWithoutTargetGetsTheRectangles) {
    TRecordingCanvas C;
    C.Brush()->SetColor(clRed);
    Code(EAN_13, Ean, 2)->CopyToRect(&C, TRect(0, 0, 190, 100));
    const QStringList& Log = C.Log();
    ASSERT_GE(Log.size(), 4);
    EXPECT_TRUE(Log.contains("FillRect(0,0,190,100)")) << S(Log.join("\n"));
    EXPECT_TRUE(Log.contains("FillRect(0,0,2,100)")) << S(Log.join("\n"));  // the first guard bar
    EXPECT_EQ(Log.filter("FillRect").size(), 1 + 30);
    EXPECT_EQ(C.Brush()->Color(), clRed);  // the canvas's brush is given back
}

TEST_F(BarcodeTest, SaveToPictureMakesAWhiteBitmapOfTheControlSize) {
    const auto BPtr = Code(EAN_13, Ean, 2);
    TnBarcode& B = *BPtr;
    B.Width = 190;
    B.Height = 70;
    TBitmap Picture;
    B.SaveToPicture(Picture);
    ASSERT_EQ(Picture.Width(), 190);
    ASSERT_EQ(Picture.Height(), 70);
    const QImage Pixels = Picture.ToImage();
    EXPECT_EQ(Sample(Pixels, 0, 35, 190, 35, 95), Ean13Modules(Ean));

    // Refused: the picture keeps what it held.
    for (const auto& [Caption, W, H] :
         {std::tuple{QString("ABC"), 190, 70}, std::tuple{Ean, 20000, 70}, std::tuple{Ean, 190, 10001}}) {
        const auto BadPtr = Code(EAN_13, Caption);
        TnBarcode& Bad = *BadPtr;
        Bad.Width = W;
        Bad.Height = H;
        EXPECT_THROW(Bad.SaveToPicture(Picture), EnBarcode) << W << "x" << H;
        EXPECT_EQ(Picture.Width(), 190);
        EXPECT_EQ(Picture.Height(), 70);
    }

    // No size: an empty bitmap.
    B.Width = 0;
    B.SaveToPicture(Picture);
    EXPECT_TRUE(Picture.Empty());
}

TEST(BarcodeStreamTest, NewTypesStreamByName) {
    for (const TBarcodeType T : {QRCODE, DATAMATRIX, Postnet_FIM}) {
        TnBarcode B;
        B.Bar_CodeType = T;
        B.Bar_Caption = "x";
        const QString Texto = nUtilObjectText::ComponenteParaTexto(&B);
        EXPECT_TRUE(Texto.contains(QStringLiteral("Bar_CodeType = ") + EnumInfoOf(T).NameOf(T))) << S(Texto);
        TnBarcode L;
        nUtilObjectText::LerComponenteTexto(Texto, &L);
        EXPECT_EQ(L.Bar_CodeType, T);
    }
}

}  // namespace
