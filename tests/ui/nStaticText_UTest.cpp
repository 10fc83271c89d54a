// TnStaticText (a TStaticText): the accelerator marks of its caption and its automatic size.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>

#include "tests/support/TestUtil.h"
#include "ui/nStaticText_U.h"

// Checks on the Qt label how a static text strips accelerator marks from what it shows while its
// caption keeps them, and how its automatic size follows the text and the frame.
TEST(nStaticText_UTest, AcceleratorMarksAreTakenOutOfTheShownText) {
    struct Case {
        const char* Caption;
        bool ShowAccelChar;
        const char* Shown;
    };
    // A single "&" is dropped, even at the end, and "&&" shows as one "&". With ShowAccelChar off
    // the text is shown as given.
    const Case Cases[] = {
        {"&Nome", true, "Nome"},
        {"P&&D", true, "P&D"},
        {"Fim&", true, "Fim"},
        {"&Nome", false, "&Nome"},
    };
    for (const Case& C : Cases) {
        TnStaticText Text;
        Text.SetShowAccelChar(C.ShowAccelChar);
        Text.SetCaption(C.Caption);
        EXPECT_EQ(Text.Label()->text(), C.Shown) << C.Caption;
        EXPECT_EQ(Text.Caption(), C.Caption) << "the caption keeps its marks";
    }
}

TEST(nStaticText_UTest, AutoSizeFitsTheCaptionAndTheBorder) {
    TnStaticText Text;
    Text.SetCaption("Relatório");
    // Measured with the control's own font, so the expected size holds for whatever font the
    // machine supplies.
    const QFontMetrics Metrics(Text.Font()->ToQFont());
    EXPECT_EQ(Text.Width(), Metrics.horizontalAdvance("Relatório"));
    EXPECT_EQ(Text.Height(), Metrics.height());
    Text.SetBorderStyle(sbsSunken);
    // The frame takes its width on both sides, hence twice.
    EXPECT_EQ(Text.Width(), Metrics.horizontalAdvance("Relatório") + 2 * Text.Label()->frameWidth());
    Text.SetAutoSize(false);
    Text.SetCaption("Relatório de vendas do mês");
    EXPECT_EQ(Text.Height(), Metrics.height() + 2 * Text.Label()->frameWidth()) << "kept without AutoSize";
}
