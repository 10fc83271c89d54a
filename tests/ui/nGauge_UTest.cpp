// TnGauge: the two progress values and their limits, the moving window of AddProgress and
// AddProgressCircular, percentages over huge ranges, repainting only on visible changes, and the
// fills each kind paints.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <functional>
#include <limits>
#include <string>

#include "platform/widgets/Forms.h"
#include "tests/support/TestUtil.h"
#include "ui/nGauge_U.h"

namespace {
constexpr Integer IntMin = std::numeric_limits<Integer>::min();
constexpr Integer IntMax = std::numeric_limits<Integer>::max();

// Counts the paints a widget gets.
class TPaintCounter : public QObject {
public:
    // The widget must exist before the counter. Qt drops the filter by itself when the counter is
    // destroyed.
    explicit TPaintCounter(QWidget* W) { W->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::Paint) {
            ++Count;
        }
        // Returning false passes the event on, so the widget still paints itself while being
        // counted.
        return false;
    }
};

// Lower mark first, then the upper one: "10-40" means ProgressMenor 10 and Progress 40.
std::string Window(const TnGauge& G) {
    return std::to_string(G.ProgressMenor()) + "-" + std::to_string(G.Progress());
}

std::string Rgb(const QImage& Image, int X, int Y) {
    const QColor C = Image.pixelColor(X, Y);
    return std::to_string(C.red()) + "," + std::to_string(C.green()) + "," + std::to_string(C.blue());
}

// A gauge without text: red bar on white, so that fills are easy to tell apart.
void Colours(TnGauge& G) {
    // Text is combined with the pixels beneath it, so it would change the colours that the tests
    // sample.
    G.SetShowText(false);
    G.SetForeColor(clRed);
    G.SetBackColor(clWhite);
    G.SetColor(clBlack);
}

const std::string Red = "255,0,0";
const std::string White = "255,255,255";
const std::string Black = "0,0,0";
}  // namespace

TEST(nGauge_UTest, ProgressStaysBetweenProgressMenorAndMaxValue) {
    TnGauge G;
    // Progress goes up first because ProgressMenor cannot pass it; at Progress 0 the 30 below
    // would be cut to 0.
    G.SetProgress(50);
    G.SetProgressMenor(30);
    G.SetProgress(10);
    EXPECT_EQ(G.Progress(), 30) << "below ProgressMenor";
    G.SetProgressMenor(40);
    EXPECT_EQ(G.ProgressMenor(), 30) << "ProgressMenor stays at or below Progress";
    G.SetProgress(250);
    EXPECT_EQ(G.Progress(), 100) << "above MaxValue, never an error";
    G.SetProgressMenor(-5);
    EXPECT_EQ(G.ProgressMenor(), 0) << "below MinValue";
    G.AddProgress();
    EXPECT_EQ(G.Progress(), 100) << "AddProgress past the maximum";
    G.SetMaxValue(80);
    EXPECT_EQ(G.Progress(), 80) << "a lower maximum takes Progress with it";
    // With the range 60..90, ProgressMenor 0 is raised to 60, and Progress 0 then stops at that
    // mark.
    G.SetMinValue(60);
    G.SetMaxValue(90);
    G.SetProgressMenor(0);
    G.SetProgress(0);
    EXPECT_EQ(Window(G), "60-60") << "ProgressMenor is held at the minimum and holds Progress";

    TnGauge Top;
    Top.SetMaxValue(IntMax);
    // The first AddProgress reaches IntMax exactly. The second, and the step of IntMax after it,
    // would wrap to a negative number if the sum were formed in 32 bits before being limited.
    Top.SetProgress(IntMax - 1);
    Top.AddProgress();
    Top.AddProgress();
    Top.AddProgress(IntMax, 5);
    EXPECT_EQ(Top.Progress(), IntMax) << "no overflow at the top of the range";
}

TEST(nGauge_UTest, AddProgressCircularMovesAWindowAndStartsAgain) {
    TnGauge G;
    std::string Windows;
    for (int I = 0; I < 15; ++I) {
        G.AddProgressCircular(10, 30);
        Windows += Window(G) + " ";
    }
    // The window grows to 30, then both marks move by 10 per call. At 100 the upper mark stands
    // still while the lower one catches up: 80-100, 90-100, 100-100. Starting again takes a call
    // of its own, shown as 0-0, before the window grows anew.
    EXPECT_EQ(Windows,
              "0-10 0-20 0-30 10-40 20-50 30-60 40-70 50-80 60-90 70-100 80-100 90-100 100-100 0-0 0-10 ");
}

TEST(nGauge_UTest, MinAndMaxRefuseACrossedRangeExceptWhileLoading) {
    TnGauge G;
    try {
        G.SetMinValue(150);
        FAIL() << "no error";
    } catch (const EInvalidOperation& E) {
        // The upper bound in the text is MaxValue - 1, here 100 - 1 = 99. For SetMaxValue the
        // lower bound is MinValue + 1, here 1.
        EXPECT_EQ(E.Message(), "Value must be between -2147483647 and 99");
    }
    try {
        G.SetMaxValue(-5);
        FAIL() << "no error";
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.Message(), "Value must be between 1 and 2147483647");
    }
    // A refused value leaves the old range in place.
    EXPECT_EQ(G.MinValue(), 0);
    EXPECT_EQ(G.MaxValue(), 100);

    // While loading, a minimum above the maximum is accepted: 150 is stored although MaxValue is
    // still 100.
    G.SetLoading(true);
    G.SetMinValue(150);
    G.SetLoading(false);
    EXPECT_EQ(G.MinValue(), 150);
    EXPECT_EQ(G.Progress(), 150) << "Progress is raised to the new minimum";
}

TEST(nGauge_UTest, PercentDoneStaysWithin0And100ForAnyRange) {
    struct Case {
        Integer Min, Max, Progress, Menor;
        Integer Done, DoneMenor;
    };
    // Expected values are (value - Min) * 100 / (Max - Min), truncated. For 25000000 of 50000000
    // the product is 2500000000, above the 32-bit limit of 2147483647. IntMax / 4 gives 24.99...,
    // hence 24. From IntMin to IntMax the width of the range itself does not fit in 32 bits
    // either.
    const Case Cases[] = {
        {0, 100, 50, 25, 50, 25},
        {0, 3, 2, 1, 66, 33},                       // truncated
        {0, 50000000, 25000000, 10000000, 50, 20},  // beyond 32-bit products
        {0, IntMax, IntMax, IntMax / 4, 100, 24},
        {IntMin, IntMax, 0, IntMin, 50, 0},
        {IntMin, IntMax, IntMax, IntMax, 100, 100},
        {-1000000000, 1000000000, 500000000, -500000000, 75, 25},
        {7, 7, 7, 7, 0, 0},  // empty range
    };
    for (const Case& C : Cases) {
        TnGauge G;
        // The range comes before the marks, since they are limited to it, and Progress before
        // ProgressMenor, which may not exceed it.
        G.SetMaxValue(C.Max);
        G.SetMinValue(C.Min);
        G.SetProgress(C.Progress);
        G.SetProgressMenor(C.Menor);
        EXPECT_EQ(G.PercentDone(), C.Done) << C.Min << ".." << C.Max << " at " << C.Progress;
        EXPECT_EQ(G.PercentDoneMenor(), C.DoneMenor) << C.Min << ".." << C.Max << " at " << C.Menor;
    }

    TnGauge Loaded;
    Loaded.SetLoading(true);
    Loaded.SetMinValue(200);  // a crossed range read from a stream
    Loaded.SetLoading(false);
    // Here Max - Min is 100 - 200 = -100; a range that is not positive counts as 0 percent.
    EXPECT_EQ(Loaded.PercentDone(), 0);
}

TEST(nGauge_UTest, RepaintsOnlyWhenWhatIsShownChanges) {
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 200, 100);
    auto* G = new TnGauge(&Form);
    G->SetParent(&Form);
    // With a maximum of 1000, one percent is 10 units, so a step of 5 changes the value but not
    // the percentage shown.
    G->SetMaxValue(1000);
    Form.Show();
    // The first paints are worked off before the counter is attached; otherwise they would be
    // credited to the first step.
    QApplication::processEvents();
    const TPaintCounter Paints(G->Widget());
    // The paints that follow each step.
    std::string Steps;
    auto Step = [&](const char* What, const std::function<void()>& Change) {
        const int Before = Paints.Count;
        Change();
        // Update requests are delivered through the event loop, so the paints must be processed
        // before the counts are compared.
        QApplication::processEvents();
        Steps += std::string(What) + (Paints.Count > Before ? ":paint " : ":- ");
    };
    Step("same", [&] { G->SetProgress(0); });
    Step("0.5%", [&] { G->SetProgress(5); });
    Step("1%", [&] { G->SetProgress(10); });
    // Progress already stands at 10 here, which leaves room for the lower mark to move to 5 and
    // then to 10.
    Step("menor 0.5%", [&] { G->SetProgressMenor(5); });
    Step("menor 1%", [&] { G->SetProgressMenor(10); });
    Step("same kind", [&] { G->SetKind(ngkHorizontalBar); });
    Step("pie", [&] { G->SetKind(ngkPie); });
    EXPECT_EQ(Steps, "same:- 0.5%:- 1%:paint menor 0.5%:- menor 1%:paint same kind:- pie:paint ");
}

TEST(nGauge_UTest, HorizontalBarFillsTheWindowBetweenTheMarks) {
    TnGauge G;
    G.SetBounds(0, 0, 102, 22);  // inside the frame: 100 x 20, W = 101
    Colours(G);
    G.SetProgress(60);
    G.SetProgressMenor(20);  // filled from 101 * 20 % = 20 to 101 * 60 % = 60
    // grab() renders the widget into a pixmap without a window being shown.
    QImage Image = G.Widget()->grab().toImage();
    EXPECT_EQ(Rgb(Image, 0, 0), Black) << "the frame";
    EXPECT_EQ(Rgb(Image, 101, 10), Black) << "the frame";
    EXPECT_EQ(Rgb(Image, 10, 10), White) << "before the lower mark";
    EXPECT_EQ(Rgb(Image, 19, 10), White);
    // The lower mark is inclusive and the upper one exclusive: 101 * 20 / 100 = 20 and 101 * 60 /
    // 100 = 60 fill columns 20 to 59.
    EXPECT_EQ(Rgb(Image, 20, 10), Red);
    EXPECT_EQ(Rgb(Image, 59, 1), Red);
    EXPECT_EQ(Rgb(Image, 59, 20), Red);
    EXPECT_EQ(Rgb(Image, 60, 10), White) << "past the upper mark";

    G.SetProgressMenor(60);
    Image = G.Widget()->grab().toImage();
    EXPECT_EQ(Rgb(Image, 40, 10), White) << "an empty window paints no bar";
}

TEST(nGauge_UTest, VerticalBarFillsFromTheBottom) {
    TnGauge G;
    G.SetBounds(0, 0, 22, 102);  // H = 101
    Colours(G);
    G.SetKind(ngkVerticalBar);
    G.SetProgress(60);
    // Rows count from the top, so the upper mark gives the first red row, 41, and the lower mark
    // gives row 81, the first one below the bar.
    G.SetProgressMenor(20);  // rows 101 - 60 = 41 to 101 - 20 = 81
    const QImage Image = G.Widget()->grab().toImage();
    EXPECT_EQ(Rgb(Image, 10, 40), White);
    EXPECT_EQ(Rgb(Image, 10, 41), Red);
    EXPECT_EQ(Rgb(Image, 10, 80), Red);
    EXPECT_EQ(Rgb(Image, 10, 81), White);
}

TEST(nGauge_UTest, PieFillsTheWedgeClockwiseFromTheTop) {
    struct Case {
        Integer Progress, Menor;
        const char* Quarters;  // top-right, bottom-right, bottom-left, top-left
    };
    // At 0-100 and at 50-50 the wedge starts and ends at the same angle, yet the first must fill
    // the whole pie and the second nothing.
    const Case Cases[] = {
        {0, 0, "- - - -"},   {25, 0, "X - - -"},  {50, 0, "X X - -"},
        {100, 0, "X X X X"}, {75, 25, "- X X -"},  // the window between the marks
        {50, 50, "- - - -"},
    };
    for (const Case& C : Cases) {
        TnGauge G;
        G.SetBounds(0, 0, 101, 101);
        Colours(G);
        G.SetKind(ngkPie);
        G.SetProgress(C.Progress);
        G.SetProgressMenor(C.Menor);
        const QImage Image = G.Widget()->grab().toImage();
        std::string Quarters;
        // Each point lies 22 pixels from the centre in both directions, about 31 in all: well
        // inside the radius of 50 and clear of the wedge edges on the axes.
        for (const auto& [X, Y] : {std::pair{72, 28}, {72, 72}, {28, 72}, {28, 28}}) {
            const std::string Pixel = Rgb(Image, X, Y);
            Quarters += std::string(Quarters.empty() ? "" : " ") + (Pixel == Red     ? "X"
                                                                    : Pixel == White ? "-"
                                                                                     : "?");
        }
        EXPECT_EQ(Quarters, C.Quarters) << C.Menor << "-" << C.Progress;
        // Pixel (4, 4) is about 65 from the centre, outside the pie.
        EXPECT_EQ(Rgb(Image, 4, 4), Black) << "outside the ellipse: Color";
    }
}

TEST(nGauge_UTest, NeedleShowsOnlyFromOnePercent) {
    TnGauge G;
    G.SetBounds(0, 0, 102, 52);
    Colours(G);
    G.SetKind(ngkNeedle);
    QImage Image = G.Widget()->grab().toImage();
    EXPECT_EQ(Rgb(Image, 51, 30), White) << "0 %: the dial without a needle";
    G.SetProgress(50);
    Image = G.Widget()->grab().toImage();
    EXPECT_EQ(Rgb(Image, 51, 30), Red) << "50 %: the needle stands upright";
    // A point beside the upright needle stays white, so the red above is a needle and not a filled
    // dial.
    EXPECT_EQ(Rgb(Image, 30, 40), White);
}

TEST(nGauge_UTest, TextKindFillsWithBackColorAndTextInvertsOverTheBar) {
    TnGauge G;
    G.SetBounds(0, 0, 102, 22);
    Colours(G);
    G.SetKind(ngkText);
    G.SetProgress(50);
    QImage Image = G.Widget()->grab().toImage();
    EXPECT_EQ(Rgb(Image, 50, 10), White);

    // The text is drawn white and combined by exclusive-or: over the white background it darkens
    // pixels, over the red bar it turns them cyan-ish; nothing stays pure white inside the text.
    G.SetKind(ngkHorizontalBar);
    G.SetShowText(true);
    // At 100 percent the bar lies under the whole text. White combined with red by exclusive-or is
    // 255,255,255 ^ 255,0,0 = 0,255,255, which is low red and high blue.
    G.SetProgress(100);
    Image = G.Widget()->grab().toImage();
    bool Inverted = false;
    // The exact place of the glyphs depends on the font, so the middle of the gauge is searched;
    // the thresholds at 128 leave room for smoothed edges.
    for (int X = 30; X < 70; ++X) {
        for (int Y = 3; Y < 19; ++Y) {
            const QColor C = Image.pixelColor(X, Y);
            Inverted = Inverted || (C.red() < 128 && C.blue() > 128);
        }
    }
    EXPECT_TRUE(Inverted) << "the percentage shows inverted over the bar";
}

TEST(nGauge_UTest, BltBitmapTakesTheTemplatesSizeFilledWithTheFrameColour) {
    TBitmap Template;
    Template.SetSize(7, 3);
    TnBltBitmap Overlay;
    Overlay.MakeLike(&Template);
    EXPECT_EQ(Overlay.Width(), 7);
    EXPECT_EQ(Overlay.Height(), 3);
    // (6, 2) is the last pixel of the 7 x 3 bitmap, so the fill reaches the far corner.
    // clWindowFrame is a system colour and must be resolved to RGB before it can be compared with
    // a pixel.
    EXPECT_EQ(Overlay.Canvas()->Pixels(6, 2), rtl::ColorToRGB(clWindowFrame));
}
