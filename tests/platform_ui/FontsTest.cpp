// Windows faces resolve to the metric-compatible Liberation faces, so text widths are fixed.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>

#include "platform/widgets/Application.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Fonts.h"

TEST(Fonts, WindowsFacesMapToLiberation) {
    struct Case {
        const char* Name;
        bool FixedPitch;
        const char* Face;
    };
    const Case Cases[] = {
        {"Arial", false, "Liberation Sans"},
        {"arial", false, "Liberation Sans"},  // face names ignore case
        {"Times New Roman", false, "Liberation Serif"},
        {"Courier New", false, "Liberation Mono"},
        {"MS Sans Serif", false, "Liberation Sans"},
        {"Tahoma", false, "Liberation Sans"},
        {"Tahoma", true, "Liberation Sans"},      // a known face keeps its own kind
        {"DejaVu Serif", false, "DejaVu Serif"},  // an installed face is used as it is
        {"Fonte Inexistente", false, "Liberation Sans"},
        {"Fonte Inexistente", true, "Liberation Mono"},
        {"", false, "Liberation Sans"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(rtl::FontFaceFor(QLatin1String(C.Name), C.FixedPitch).toStdString(), C.Face) << C.Name;
    }
    EXPECT_EQ(rtl::FontFamiliesFor(QStringLiteral("Arial")), (QStringList{"Liberation Sans", "DejaVu Sans"}))
        << "DejaVu is the fallback";
    EXPECT_EQ(rtl::FontFamiliesFor(QStringLiteral("Courier New")),
              (QStringList{"Liberation Mono", "DejaVu Sans Mono"}));
}

TEST(Fonts, TextWidthIsPinned) {
    QImage Image(10, 10, QImage::Format_RGB32);
    TCanvas Canvas(&Image);
    Canvas.Font()->SetName(QStringLiteral("Arial"));
    Canvas.Font()->SetSize(10);
    ASSERT_EQ(Canvas.Font()->Height(), -13);
    EXPECT_EQ(Canvas.TextWidth(QStringLiteral("Tarnex")), 40);
    EXPECT_EQ(Canvas.TextHeight(QStringLiteral("Tarnex")), 15);

    QFont Liberation(QStringLiteral("Liberation Sans"));
    Liberation.setPixelSize(13);
    rtl::ApplyTextSettings(Liberation);
    EXPECT_EQ(QFontMetrics(Liberation).horizontalAdvance(QStringLiteral("Tarnex")), 40);
    EXPECT_EQ(QFontInfo(Canvas.Font()->ToQFont()).family(), QStringLiteral("Liberation Sans"));
}

TEST(Fonts, WidthsDoNotDependOnKerning) {
    QImage Image(10, 10, QImage::Format_RGB32);
    TCanvas Canvas(&Image);
    Canvas.Font()->SetName(QStringLiteral("Arial"));
    Canvas.Font()->SetSize(10);
    const int Pair = Canvas.TextWidth(QStringLiteral("AV"));
    EXPECT_EQ(Pair, Canvas.TextWidth(QStringLiteral("A")) + Canvas.TextWidth(QStringLiteral("V")))
        << "the platform's text output does not kern";
}

TEST(Fonts, SubstitutionsServePlainQtFonts) {
    rtl::InstallFontSubstitutions();
    rtl::InstallFontSubstitutions();
    EXPECT_EQ(QFont::substitutes(QStringLiteral("Tahoma")).join(QLatin1Char(',')).toLower(),
              QStringLiteral("liberation sans,dejavu sans"));
    QFont Tahoma(QStringLiteral("Tahoma"));
    Tahoma.setPixelSize(11);
    EXPECT_EQ(QFontInfo(Tahoma).family(), QStringLiteral("Liberation Sans"));
}

TEST(Fonts, ScreenPixelsPerInchIsInjectable) {
    EXPECT_EQ(rtl::ScreenPixelsPerInch(), 96);
    rtl::Screen().SetPixelsPerInch(120);
    const TFont Large;
    EXPECT_EQ(Large.PixelsPerInch(), 120);
    EXPECT_EQ(Large.Height(), -13);
    EXPECT_EQ(Large.Size(), 8);
    rtl::Screen().SetPixelsPerInch(0);
    EXPECT_EQ(rtl::ScreenPixelsPerInch(), 96);
}
