// The preview's page display: the reading band and the current search hit laid over the page
// bitmap (pixel probes), the band's setters and bitmap, the mouse on the page (paging, band snap,
// the text under the pointer at any zoom and store resolution), the wheel (every third event,
// paging at the ends of a page) and the progress line of a .nhz read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QStringList>
#include <QWheelEvent>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/Process.h"
#include "platform/rtl/Numbers.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Drag.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/npqCtrls.h"
#include "viewer/nrwListLocate.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwRecords.h"

namespace {

std::string S(const QString& Text) {
    return Text.toStdString();
}

// A label of a test page, in stored units.
struct TRotulo {
    // The last two values are edges, not a width and height. The tests fill the struct by
    // position, so the order of the fields matters.
    SmallInt Left, Top, Right, Bottom;
    QString Text;
};
using TPagina = std::vector<TRotulo>;

// The tolerance is per channel and leaves room for rounding in the blend: 15 % blue over white
// gives 216.75 for red and green, which may be stored as 216 or 217.
bool Near(const QColor& C, int R, int G, int B, int Tolerance = 2) {
    return std::abs(C.red() - R) <= Tolerance && std::abs(C.green() - G) <= Tolerance &&
           std::abs(C.blue() - B) <= Tolerance;
}

std::string Rgb(const QColor& C) {
    return "(" + std::to_string(C.red()) + ", " + std::to_string(C.green()) + ", " +
           std::to_string(C.blue()) + ")";
}

// A form at 96 pixels per inch with one 900 x 700 preview; store errors are collected.
class PreviewDisplayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The resolution is set before the form is created, so that sizes do not depend on the
        // machine running the tests. The screen object is shared by all tests, which is why
        // TearDown puts it back to 0.
        rtl::Screen().SetPixelsPerInch(96);
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 1000, 800);
        Preview = new TnrwPreview(Form.get());
        Preview->SetParent(Form.get());
        Preview->SetBounds(0, 0, 900, 700);
        Preview->Store().OnErro = [this](const std::exception& E) { Erros << rtl::ExceptionMessage(E); };
    }
    void TearDown() override {
        // The form goes first, so that errors reported while the preview and its store are
        // destroyed are still collected before Erros is checked.
        Form.reset();
        rtl::Screen().SetPixelsPerInch(0);
        EXPECT_TRUE(Erros.isEmpty()) << S(Erros.join("|"));
    }

    // A letter-size report of these pages written into the preview's store and opened (page 1).
    void Relatorio(const std::vector<TPagina>& Paginas, SmallInt PixelsPerInch = 96) {
        TnrwPageStore& St = Preview->Store();
        ASSERT_TRUE(St.BeginTemp("", nrwTempOptional));
        TnrwPageRecord P;
        for (std::size_t N = 0; N < Paginas.size(); ++N) {
            // One record serves all pages, so it is cleared to keep values of the page before out
            // of the next one.
            P.Clear();
            P.SetPageType(nrwPagePage);
            P.SetPageNumber(static_cast<Integer>(N + 1));
            ASSERT_TRUE(St.BeginPage(P));
            for (const TRotulo& R : Paginas[N]) {
                TnrwItemRecord I;
                I.SetItemType(nrwItemLabel);
                I.SetLabelLeft(R.Left);
                I.SetLabelTop(R.Top);
                I.SetLabelRight(R.Right);
                I.SetLabelBottom(R.Bottom);
                Int64 Inicio = -1;
                // The text is saved before its item, because the item record holds only the start
                // and length of the string.
                ASSERT_TRUE(St.SaveString(R.Text, Inicio));
                I.SetLabelStart(Inicio);
                I.SetLabelLength(static_cast<Integer>(R.Text.size()));
                ASSERT_TRUE(St.SaveItem(I));
            }
            P.SetNumberOfObjects(static_cast<Integer>(Paginas[N].size()));
            ASSERT_TRUE(St.EndPage(P));
        }
        TnrwPageRecord G;
        G.SetPageType(nrwPageGlobal);
        G.SetPaperType(npqPageLetter);
        G.SetPaperHeight(11.0f);
        G.SetPaperWidth(8.5f);
        G.SetPageCount(static_cast<Integer>(Paginas.size()));
        // The resolution says what the label coordinates mean: at 120 units per inch a label at
        // 125 lies 100 pixels from the edge on a 96 ppi screen at 100 %.
        G.SetPixelsPerInch(PixelsPerInch);
        G.SetLayoutTechnologyIsChar(nrwtiGrafico);
        ASSERT_TRUE(St.SaveGlobalData(G));
        ASSERT_TRUE(St.CloseTemp());
        ASSERT_TRUE(St.OpenTemp()) << S(Erros.join("|"));
        // Ends only this helper on failure. The checks make sure that the report is readable and
        // starts on page 1 before a test moves around in it.
        ASSERT_EQ(static_cast<Integer>(Paginas.size()), Preview->PageCount());
        ASSERT_EQ(1, Preview->PageNumber());
    }
    // Pages without items.
    void Vazias(int N) { Relatorio(std::vector<TPagina>(N)); }

    // What the page paint box shows now.
    QImage Shot() { return Preview->PageBox()->PaintImage(); }

    // The page bitmap covered with a pattern of coloured squares.
    void Padrao() {
        TBitmap* B = Preview->PreviewBitmap();
        TCanvas* C = B->Canvas();
        C->Brush()->SetStyle(bsSolid);
        const TColor Cores[] = {clRed, clNavy, clYellow, clGreen, clWhite};
        for (int Y = 0; Y < B->Height(); Y += 40) {
            for (int X = 0; X < B->Width(); X += 40) {
                // The colour index grows by one per square in both directions, so neighbours side
                // by side or above each other differ. The square at (0, 0) is red, the next one to
                // the right navy.
                C->Brush()->SetColor(Cores[(X / 40 + Y / 40) % 5]);
                C->FillRect(TRect(X, Y, X + 40, Y + 40));
            }
        }
        C->ReleaseHandle();
    }

    // Sends a real press and release through the widget, so the whole event path is tested. On
    // release the button is named as the cause but is no longer among the buttons held down, as Qt
    // does it.
    void Clique(Qt::MouseButton Botao, int X, int Y) {
        QWidget* W = Preview->PageBox()->Widget();
        QMouseEvent Press(QEvent::MouseButtonPress, QPointF(X, Y), W->mapToGlobal(QPointF(X, Y)), Botao,
                          Botao, Qt::NoModifier);
        QApplication::sendEvent(W, &Press);
        QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(X, Y), W->mapToGlobal(QPointF(X, Y)), Botao,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(W, &Release);
    }
    // Calls the handler directly, without Qt events and without a release. Coordinates are those
    // of the page box and need not be in view.
    void Esquerdo(int X, int Y) { Preview->PageMouseDown(Preview, mbLeft, TShiftState(), X, Y); }

    // Wheel notches (120 each, positive up) sent to a widget of the preview.
    void Roda(int Notches, QWidget* W = nullptr) {
        if (W == nullptr) {
            W = Preview->PageBox()->Widget();
        }
        const int Delta = Notches > 0 ? 120 : -120;
        // Each notch is an event of its own, because the preview counts events and not the size of
        // the delta.
        for (int N = 0; N < std::abs(Notches); ++N) {
            QWheelEvent E(QPointF(10, 10), W->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, Delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(W, &E);
        }
    }
    Integer Posicao() const { return Preview->VertBar()->Position(); }
    // The scroll position that counts as the bottom of a page: the last five sixths of the view
    // still show the page and one sixth lies beyond it. With a view 600 high, that is 500 above
    // the page's zoomed height.
    Integer FundoDaPagina() const {
        return Preview->ZoomHeight() - rtl::MulDiv(Preview->ClientHeight(), 5, 6);
    }

    std::unique_ptr<TForm> Form;
    // Created with the form as its owner, so the pointer must not be used after TearDown has reset
    // Form.
    TnrwPreview* Preview = nullptr;
    QStringList Erros;
};

// ---- Page display ------------------------------------------------------------------------------

class PreviewDisplayPaint : public PreviewDisplayFixture {};

TEST_F(PreviewDisplayPaint, BandTintsItsStripBlueAndLeavesTheRestWhite) {
    Preview->SetFaixaTop(32);
    ASSERT_EQ(32, Preview->FaixaTop());
    const QImage I = Shot();
    struct Case {
        int X, Y, R, G, B;
    };
    // The band is 16 high, so it covers rows 32..47 over the full width; rows 31 and 48 are the
    // first ones outside. White under 15 % blue keeps 255 in blue and falls to about 217 in red
    // and green.
    const Case Cases[] = {
        {10, 32, 217, 217, 255}, {400, 40, 217, 217, 255}, {I.width() - 1, 47, 217, 217, 255},
        {10, 31, 255, 255, 255}, {10, 48, 255, 255, 255},  {400, 500, 255, 255, 255},
    };
    for (const Case& C : Cases) {
        const QColor P = I.pixelColor(C.X, C.Y);
        EXPECT_TRUE(Near(P, C.R, C.G, C.B)) << "(" << C.X << ", " << C.Y << ") reads " << Rgb(P);
    }
}

TEST_F(PreviewDisplayPaint, CurrentHitTintsItsRectangleScaledByTheZoomAndTheBandGoesOverIt) {
    Preview->SetFaixaTop(400);
    TnrwListLocate& Hits = Preview->Hits();
    Hits.Append();
    Hits.SetLeft(100);
    Hits.SetTop(200);
    Hits.SetRight(150);
    Hits.SetBottom(220);
    Hits.Post();
    // White * 0.6 + lime * 0.4.
    QImage I = Shot();
    // The two probes are the first and last pixels of the hit: its right and bottom edges, 150 and
    // 220, are not part of it, as the points outside confirm.
    EXPECT_TRUE(Near(I.pixelColor(100, 200), 153, 255, 153)) << Rgb(I.pixelColor(100, 200));
    EXPECT_TRUE(Near(I.pixelColor(149, 219), 153, 255, 153)) << Rgb(I.pixelColor(149, 219));
    for (const QPoint& Fora : {QPoint(99, 210), QPoint(150, 210), QPoint(120, 199), QPoint(120, 220)}) {
        EXPECT_EQ(QColor(Qt::white), I.pixelColor(Fora)) << Fora.x() << ", " << Fora.y();
    }

    // At 200 % the hit covers 200..299 x 400..439; the band (32 high now, top 0 after the zoom)
    // is moved onto the hit's first line: band over hit, 15 % blue over the tint.
    Preview->SetZoom(nrwZoom200);
    ASSERT_EQ(32, Preview->FaixaHeight());
    Preview->SetFaixaTop(416);
    I = Shot();
    EXPECT_TRUE(Near(I.pixelColor(250, 405), 153, 255, 153)) << Rgb(I.pixelColor(250, 405));
    // The order of the layers shows in the numbers: the tint (153, 255, 153) at 85 % plus 15 %
    // blue gives 130, 217 and 130 + 38 = 168. With the hit painted over the band the result would
    // differ.
    EXPECT_TRUE(Near(I.pixelColor(250, 420), 130, 217, 168)) << Rgb(I.pixelColor(250, 420));
    EXPECT_TRUE(Near(I.pixelColor(350, 420), 217, 217, 255)) << Rgb(I.pixelColor(350, 420));
    // The band covers rows 416..447 and the hit ends at row 439, so row 440 has the band over
    // plain white.
    EXPECT_TRUE(Near(I.pixelColor(250, 440), 217, 217, 255)) << Rgb(I.pixelColor(250, 440));
    // This point was inside the hit at 100 % and must be white now that the hit has moved with the
    // zoom.
    EXPECT_EQ(QColor(Qt::white), I.pixelColor(120, 210));
    EXPECT_EQ(QColor(Qt::white), I.pixelColor(250, 450));
}

TEST_F(PreviewDisplayPaint, WithoutHitsAndAZeroIntensityBandThePageIsShownUnchanged) {
    Padrao();
    // The band is still placed on the page, at row 48, but with an intensity of 0 blending it must
    // not alter a single pixel.
    Preview->SetFaixaIntensity(0);
    Preview->SetFaixaTop(48);
    const QImage Pagina = Preview->PreviewBitmap()->ToImage();
    QImage I = Shot();
    ASSERT_FALSE(I.isNull());
    // QImage compares sizes as well as pixels, so the page is cut to the size of the shot first.
    EXPECT_EQ(Pagina.copy(I.rect()), I);

    // A hit changes its rectangle and nothing else.
    TnrwListLocate& Hits = Preview->Hits();
    // Unlike in the test above, this hit is not posted; it must be tinted all the same.
    Hits.Append();
    Hits.SetLeft(30);
    Hits.SetTop(30);
    Hits.SetRight(90);
    Hits.SetBottom(50);
    I = Shot();
    int Mudou = 0;
    int ForaMudou = 0;
    for (int Y = 0; Y < I.height(); ++Y) {
        for (int X = 0; X < I.width(); ++X) {
            if (I.pixel(X, Y) != Pagina.pixel(X, Y)) {
                ++Mudou;
                ForaMudou += QRect(30, 30, 60, 20).contains(X, Y) ? 0 : 1;
            }
        }
    }
    // The exact count works because none of the pattern's colours is lime: each of the 1200 pixels
    // changes when 40 % lime is mixed in.
    EXPECT_EQ(60 * 20, Mudou);
    EXPECT_EQ(0, ForaMudou);

    Preview->ClearLocateCache();
    EXPECT_TRUE(Hits.IsEmpty());
    EXPECT_EQ(Pagina.copy(I.rect()), Shot());
}

TEST_F(PreviewDisplayPaint, OnScreenTheBoxIsWhiteWhereThePageBitmapDoesNotReach) {
    Padrao();
    // The bitmap is made smaller than the box after the pattern was drawn, which leaves an area of
    // the box that no page pixel covers.
    Preview->PreviewBitmap()->SetSize(200, 300);
    Preview->SetFaixaTop(32);
    Form->Show();
    QApplication::processEvents();
    // This goes through the widget's own painting and not through PaintImage. The fixed format
    // drops any alpha channel, which would otherwise take part in the comparison of colours.
    const QImage I = Preview->PageBox()->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Equal widths mean that one image pixel is one box pixel, so the probes below hit the places
    // they name.
    ASSERT_EQ(Preview->PageBox()->Width(), I.width());
    EXPECT_EQ(QColor(Qt::red), I.pixelColor(10, 10));      // the page bitmap
    EXPECT_EQ(QColor(Qt::white), I.pixelColor(500, 10));   // beside it
    EXPECT_EQ(QColor(Qt::white), I.pixelColor(100, 500));  // below it
    // The band spans the whole box, including the part beside the page bitmap.
    EXPECT_TRUE(Near(I.pixelColor(500, 40), 217, 217, 255)) << Rgb(I.pixelColor(500, 40));
}

TEST_F(PreviewDisplayPaint, BandBitmapFollowsWidthHeightAndColour) {
    Shot();
    TBitmap* B = Preview->BandBitmap();
    ASSERT_NE(nullptr, B);
    EXPECT_EQ(Preview->PageBox()->Width(), B->Width());
    EXPECT_EQ(16, B->Height());
    EXPECT_EQ(QColor(Qt::blue), B->ToImage().pixelColor(5, 5));

    Preview->SetFaixaHeight(20);
    // The setters only discard the bitmap; it is built again by the next paint. A pointer fetched
    // earlier, such as B, must not be used after a setter.
    EXPECT_EQ(nullptr, Preview->BandBitmap());
    Shot();
    ASSERT_NE(nullptr, Preview->BandBitmap());
    EXPECT_EQ(20, Preview->BandBitmap()->Height());

    Preview->SetFaixaColor(clRed);
    EXPECT_EQ(nullptr, Preview->BandBitmap());
    const QImage I = Shot();
    EXPECT_TRUE(Near(I.pixelColor(10, 10), 255, 217, 217)) << Rgb(I.pixelColor(10, 10));

    // A different width rebuilds it on the next paint.
    Preview->BuildBandBitmap(7);
    EXPECT_EQ(7, Preview->BandBitmap()->Width());
    Shot();
    EXPECT_EQ(Preview->PageBox()->Width(), Preview->BandBitmap()->Width());
}

// ---- Band setters -----------------------------------------------------------------------------

class PreviewDisplayBand : public PreviewDisplayFixture {};

TEST_F(PreviewDisplayBand, TopsOutsideThePageOrUnchangedAreIgnored) {
    // The lowest top at which the whole band still fits on the page.
    const Integer Ultimo = Preview->PageBox()->Height() - Preview->FaixaHeight();
    ASSERT_GT(Ultimo, 100);
    struct Case {
        Integer Value, Expected;
    };
    // The rows build on each other: a refused value leaves the top of the row before. So -1 and
    // Ultimo + 1 keep the starting 0, and 100000 keeps the 50 set just before it.
    const Case Cases[] = {{-1, 0}, {Ultimo + 1, 0}, {Ultimo, Ultimo}, {50, 50}, {100000, 50}, {0, 0}};
    for (const Case& C : Cases) {
        Preview->SetFaixaTop(C.Value);
        EXPECT_EQ(C.Expected, Preview->FaixaTop()) << "FaixaTop " << C.Value;
        Preview->SetFaixaLocateTop(C.Value);
        EXPECT_EQ(C.Expected, Preview->FaixaLocateTop()) << "FaixaLocateTop " << C.Value;
    }
}

TEST_F(PreviewDisplayBand, HeightKeepsTheBandOnItsLine) {
    struct Case {
        Integer Top, From, To, Expected;
    };
    const Case Cases[] = {
        {48, 16, 20, 60},  // line 3
        {50, 16, 20, 60},  // not on a line boundary: still line 3
        {0, 16, 32, 0},
        {60, 20, 8, 24},
    };
    for (const Case& C : Cases) {
        Preview->SetFaixaHeight(C.From);
        // Setting the height moves the band as well: the 60 left by the first row becomes 48 at
        // height 16. The top therefore goes back to 0 before the row's own value is set.
        Preview->SetFaixaTop(0);
        Preview->SetFaixaTop(C.Top);
        ASSERT_EQ(C.Top, Preview->FaixaTop());
        Preview->SetFaixaHeight(C.To);
        EXPECT_EQ(C.To, Preview->FaixaHeight());
        EXPECT_EQ(C.Expected, Preview->FaixaTop()) << C.Top << " from " << C.From << " to " << C.To;
    }
    // A band needs a line.
    Preview->SetFaixaHeight(0);
    // The last row left the height at 8, and asking for 0 must not take it below that.
    EXPECT_EQ(8, Preview->FaixaHeight());
}

TEST_F(PreviewDisplayBand, ATopOutOfViewScrollsTheBandIntoView) {
    const Integer H = Preview->ClientHeight();
    // Below the view: it ends up 80 pixels above the bottom.
    Preview->SetFaixaTop(1000);
    // The view then ends at 1080, which is 80 below the top of the band. With a view 600 high the
    // position is 480.
    EXPECT_EQ(1000 - H + 80, Posicao());
    // The page panel has a margin of 8 at position 0 and moves up by the scroll position, so both
    // must change together.
    EXPECT_EQ(8 - Posicao(), Preview->PagePanel()->Top());
    // Inside the view: nothing moves.
    const Integer Antes = Posicao();
    Preview->SetFaixaLocateTop(Antes + 100);
    EXPECT_EQ(Antes, Posicao());
    // Above it: the view starts at the band.
    Preview->SetFaixaTop(100);
    EXPECT_EQ(100, Posicao());
    EXPECT_EQ(8 - 100, Preview->PagePanel()->Top());
}

// ---- Mouse ------------------------------------------------------------------------------------

class PreviewDisplayMouse : public PreviewDisplayFixture {};

TEST_F(PreviewDisplayMouse, RightButtonPagesOnMiddleBackNothingWhilePrinting) {
    Vazias(3);
    // The right button goes forward and the middle one back. Three right clicks from page 1 would
    // reach page 4, but the number stops at 3.
    Clique(Qt::RightButton, 50, 50);
    EXPECT_EQ(2, Preview->PageNumber());
    Clique(Qt::RightButton, 50, 50);
    Clique(Qt::RightButton, 50, 50);  // the last page stays
    EXPECT_EQ(3, Preview->PageNumber());
    Clique(Qt::MiddleButton, 50, 50);
    EXPECT_EQ(2, Preview->PageNumber());

    Preview->IsPrinting = true;
    // A marker text: a left click that got through would replace it, and at Y 50 it would also
    // move the band from 0 to 48.
    Preview->SetClickedText("antes");
    Clique(Qt::RightButton, 50, 50);
    Clique(Qt::MiddleButton, 50, 50);
    Clique(Qt::LeftButton, 50, 50);
    EXPECT_EQ(2, Preview->PageNumber());
    EXPECT_EQ(0, Preview->FaixaTop());
    EXPECT_EQ("antes", S(Preview->ClickedText()));
    Preview->IsPrinting = false;
}

TEST_F(PreviewDisplayMouse, LeftButtonSnapsTheBandToItsLine) {
    Vazias(1);
    // Set beforehand so that the check at the end proves that a left click clears it.
    Preview->IsPageChange = true;
    struct Case {
        Integer Height, Y, Top;
    };
    // The new top is Y rounded down to a multiple of the band's height: 37 / 16 is 2, giving 32,
    // and 59 / 20 is 2, giving 40. A click exactly on a boundary, such as 48 or 60, belongs to the
    // line that starts there.
    const Case Cases[] = {{16, 37, 32}, {16, 48, 48}, {16, 15, 0}, {20, 59, 40}, {20, 60, 60}};
    for (const Case& C : Cases) {
        Preview->SetFaixaHeight(C.Height);
        Clique(Qt::LeftButton, 300, C.Y);
        EXPECT_EQ(C.Top, Preview->FaixaTop()) << "height " << C.Height << ", Y " << C.Y;
    }
    EXPECT_FALSE(Preview->IsPageChange);
}

TEST_F(PreviewDisplayMouse, ClickedTextIsTheLastLabelUnderThePointer) {
    Relatorio({{
        {100, 100, 200, 120, "primeiro"},
        {150, 110, 250, 130, "segundo"},  // overlaps the first at 150..200 x 110..120
        {300, 100, 400, 120, "terceiro"},
    }});
    struct Case {
        int X, Y;
        const char* Text;
    };
    // Where labels overlap, the one stored later wins: (175, 115) lies in both and gives the
    // second. The corner (200, 120) is the last point of the first label, but it is inside the
    // second too.
    const Case Cases[] = {
        {120, 105, "primeiro"}, {175, 115, "segundo"},  {200, 120, "segundo"},
        {240, 128, "segundo"},  {100, 100, "primeiro"},  // bounds included
        {275, 110, ""},                                  // the gap between the labels
        {400, 120, "terceiro"}, {401, 120, ""},         {500, 600, ""},
    };
    for (const Case& C : Cases) {
        // The marker makes a miss visible: a click on no label must empty the text and not leave
        // the old one.
        Preview->SetClickedText("antes");
        Esquerdo(C.X, C.Y);
        EXPECT_EQ(C.Text, S(Preview->ClickedText())) << "(" << C.X << ", " << C.Y << ")";
    }
}

TEST_F(PreviewDisplayMouse, ThePointerIsTakenToStoredUnitsThroughZoomAndResolution) {
    // Stored at 120 pixels per inch: (125, 125)-(250, 150) is (100, 100)-(200, 120) on a 96 ppi
    // screen at 100 %, (200, 200)-(400, 240) at 200 %, (50, 50)-(100, 60) at 50 %.
    Relatorio({{{125, 125, 250, 150, "A"}, {375, 375, 500, 400, "B"}}}, 120);
    struct Case {
        TnrwZoom Zoom;
        int X, Y;
        const char* Text;
    };
    // Each point is divided by the zoom and multiplied by 120 / 96. At 200 %, (300, 220) becomes
    // (187.5, 137.5), inside A. The same point (150, 110) is used at all three zooms: it hits A
    // only at 100 %, and becomes (93.75, 68.75) at 200 % and (375, 275) at 50 %, both outside the
    // labels.
    const Case Cases[] = {
        {nrwZoom100, 150, 110, "A"}, {nrwZoom100, 130, 130, ""}, {nrwZoom100, 350, 310, "B"},
        {nrwZoom200, 300, 220, "A"}, {nrwZoom200, 150, 110, ""}, {nrwZoom200, 700, 620, "B"},
        {nrwZoom050, 75, 55, "A"},   {nrwZoom050, 150, 110, ""}, {nrwZoom050, 175, 155, "B"},
    };
    for (const Case& C : Cases) {
        Preview->SetZoom(C.Zoom);
        Esquerdo(C.X, C.Y);
        EXPECT_EQ(C.Text, S(Preview->ClickedText()))
            << "zoom " << Preview->ZoomPercent() << " at (" << C.X << ", " << C.Y << ")";
    }
}

TEST_F(PreviewDisplayMouse, AtTwoHundredPercentTheLabelUnderThePointerIsPicked) {
    // Stored at 96 units per inch, the same as the screen, so only the zoom separates pixels from
    // stored units here.
    Relatorio({{{100, 100, 200, 120, "A"}, {300, 300, 400, 320, "B"}}});
    Preview->SetZoom(nrwZoom200);
    Esquerdo(250, 220);  // stored (125, 110)
    EXPECT_EQ("A", S(Preview->ClickedText()));
    Esquerdo(620, 620);  // stored (310, 310)
    EXPECT_EQ("B", S(Preview->ClickedText()));
    Esquerdo(150, 150);  // stored (75, 75): on no label, though inside A in pixels
    EXPECT_EQ("", S(Preview->ClickedText()));
}

TEST_F(PreviewDisplayMouse, WithoutAReportALeftClickOnlyMovesTheBand) {
    Esquerdo(300, 70);
    EXPECT_EQ(64, Preview->FaixaTop());
    EXPECT_EQ("", S(Preview->ClickedText()));
}

// A left click starts a drag of the preview at once: a target under the release takes the
// preview, whose ClickedText is the label clicked; the right button pages and drags nothing.
TEST_F(PreviewDisplayMouse, ALeftClickDragsThePreviewAtOnce) {
    Relatorio({{{100, 100, 300, 120, "Cliente"}}});
    auto* Alvo = new TnrwPaintBox(Form.get());
    Alvo->SetParent(Form.get());
    Alvo->SetBounds(600, 10, 80, 80);  // over the frame, inside the test's screen
    QStringList Log;
    const auto Sobre = [&Log, this](const char* Nome) {
        // Nome is captured by value because it is a parameter of the outer function, which has
        // returned by the time the handler runs. Log is captured by reference and lives as long as
        // the test.
        return [&Log, Nome, this](TObject*, TObject* Source, Integer, Integer, TDragState State, bool& Accept) {
            Accept = Source == Preview;
            // Only the entry is logged, so the expected text does not depend on how many drag-over
            // calls a move causes.
            if (State == dsDragEnter) {
                Log << QStringLiteral("%1 enter").arg(Nome);
            }
        };
    };
    const auto Solta = [&Log, this](const char* Nome) {
        return [&Log, Nome, this](TObject*, TObject* Source, Integer X, Integer Y) {
            // The coordinates are those of the control that takes the drop. ClickedText is read at
            // the moment of the drop, so the log shows what a target would receive.
            Log << QStringLiteral("%1 drop %2,%3 %4 %5")
                       .arg(Nome)
                       .arg(X)
                       .arg(Y)
                       .arg(Source == Preview ? "preview" : "other", Preview->ClickedText());
        };
    };
    Preview->OnPageDragOver() = Sobre("page");
    Preview->OnPageDragDrop() = Solta("page");
    Alvo->OnDragOver = Sobre("box");
    Alvo->OnDragDrop = Solta("box");
    Form->Show();
    QApplication::processEvents();
    QWidget* Pagina = Preview->PageBox()->Widget();
    // Sobre is the widget under the pointer, but the event is sent to the page each time: as Qt
    // does, the widget that was pressed keeps getting the mouse until the release. The position is
    // therefore mapped to the screen and back into the page's coordinates.
    const auto Mouse = [Pagina](QEvent::Type Type, Qt::MouseButton Botao, QWidget* Sobre, QPoint P) {
        const QPoint Global = Sobre->mapToGlobal(P);
        const Qt::MouseButtons Botoes = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Botao);
        QMouseEvent E(Type, Pagina->mapFromGlobal(QPointF(Global)), QPointF(Global),
                      Type == QEvent::MouseMove ? Qt::NoButton : Botao, Botoes, Qt::NoModifier);
        QApplication::sendEvent(Pagina, &E);
    };

    // Pressed and released on the label: the page takes the drop where it was let go.
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Pagina, QPoint(150, 110));
    // No move has been sent yet, so the press alone must have started the drag.
    EXPECT_TRUE(rtl::Dragging());
    EXPECT_EQ(96, Preview->FaixaTop());  // the band moved first
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Pagina, QPoint(150, 110));
    EXPECT_FALSE(rtl::Dragging());
    // Carried off the page to a control of the form.
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Pagina, QPoint(120, 105));
    Mouse(QEvent::MouseMove, Qt::LeftButton, Alvo->Widget(), QPoint(20, 30));
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Alvo->Widget(), QPoint(20, 30));
    // Off every label: the drag carries an empty text.
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Pagina, QPoint(400, 400));
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Alvo->Widget(), QPoint(5, 5));
    // The page is entered only in the first drag: a press by itself logs no entry, it comes with
    // the move or release that follows. The third drag has no move at all, yet its release both
    // enters the box and drops on it.
    EXPECT_EQ(Log.join(" | ").toStdString(),
              "page enter | page drop 150,110 preview Cliente | box enter | box drop 20,30 preview Cliente | "
              "box enter | box drop 5,5 preview ");

    // The right button turns the page and starts no drag.
    Log.clear();
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, Pagina, QPoint(150, 110));
    EXPECT_FALSE(rtl::Dragging());
    Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Pagina, QPoint(150, 110));
    EXPECT_TRUE(Log.isEmpty()) << Log.join(" | ").toStdString();
}

// ---- Wheel ------------------------------------------------------------------------------------

class PreviewDisplayWheel : public PreviewDisplayFixture {};

TEST_F(PreviewDisplayWheel, EveryThirdNotchScrollsOneSmallChange) {
    Vazias(2);
    EXPECT_EQ(TnrwPreview::WheelStep, Preview->VertBar()->SmallChange());
    // Six events make two steps of 64, the small change of the scroll bar.
    Roda(-6);
    EXPECT_EQ(2 * 64, Posicao());
    EXPECT_EQ(8 - 2 * 64, Preview->PagePanel()->Top());
    // These two events are counted but do not scroll. The count is kept between calls, so the
    // single event that follows is the third and moves the page.
    Roda(-2);
    EXPECT_EQ(2 * 64, Posicao());
    Roda(-1);
    EXPECT_EQ(3 * 64, Posicao());
    // On the preview itself as well.
    Roda(3, Preview->Widget());
    EXPECT_EQ(2 * 64, Posicao());
    EXPECT_EQ(1, Preview->PageNumber());
}

TEST_F(PreviewDisplayWheel, PagesAtTheEndsOfAPage) {
    Vazias(3);
    Preview->SetPageNumber(3);
    Roda(3);  // top of page 3, up: page 2 at its bottom
    EXPECT_EQ(2, Preview->PageNumber());
    // Going back lands at the bottom of the page before, so that reading continues upwards without
    // a jump.
    EXPECT_EQ(FundoDaPagina(), Posicao());

    Roda(-3);  // bottom of page 2, down: page 3 at its top
    EXPECT_EQ(3, Preview->PageNumber());
    EXPECT_EQ(0, Posicao());

    // The position is the same one that turned the page on page 2. With no page after it, the step
    // scrolls 64 further instead.
    Preview->VertBar()->SetPosition(FundoDaPagina());
    Roda(-3);  // bottom of the last page: only scrolls
    EXPECT_EQ(3, Preview->PageNumber());
    EXPECT_EQ(FundoDaPagina() + 64, Posicao());

    Preview->SetPageNumber(1);
    // The step before left the bar beyond the bottom of a page, so the top is set explicitly and
    // does not rely on the page change.
    Preview->VertBar()->SetPosition(0);
    Roda(3);  // top of page 1, up: nothing
    EXPECT_EQ(1, Preview->PageNumber());
    EXPECT_EQ(0, Posicao());
}

TEST_F(PreviewDisplayWheel, KeyCommandsCountTowardTheSameEveryThirdRule) {
    Vazias(1);
    bool Handled = false;
    Roda(-2);
    // The delta is -1 here and not -120, so only its sign may count. It is the third event after
    // the two wheel notches, which is why it scrolls.
    Preview->MouseWheel(Preview, TShiftState(), -1, TPoint(), Handled);
    EXPECT_EQ(64, Posicao());
    // Scrolling does not mark the event as handled.
    EXPECT_FALSE(Handled);
    for (int N = 0; N < 3; ++N) {
        Preview->MouseWheel(Preview, TShiftState(), 1, TPoint(), Handled);
    }
    EXPECT_EQ(0, Posicao());
}

TEST_F(PreviewDisplayWheel, AnOnMouseWheelThatHandlesTheEventStopsTheScroll) {
    Vazias(1);
    int Chamadas = 0;
    Integer Delta = 0;
    bool Tratar = true;
    Preview->OnMouseWheel = [&](TObject*, TShiftState, Integer WheelDelta, TPoint, bool& Handled) {
        ++Chamadas;
        Delta = WheelDelta;
        Handled = Tratar;
    };
    Roda(-3);
    // The handler is called for each notch, not just for every third one that would scroll.
    EXPECT_EQ(3, Chamadas);
    EXPECT_EQ(-120, Delta);
    EXPECT_EQ(0, Posicao());
    // The handler reads Tratar by reference, so from here on it lets the events through. Three
    // more notches bring the count to six calls and scroll one step.
    Tratar = false;
    Roda(-3);
    EXPECT_EQ(6, Chamadas);
    EXPECT_EQ(64, Posicao());
}

// ---- Progress of a .nhz read or write ----------------------------------------------------------

class PreviewDisplayProgress : public PreviewDisplayFixture {};

TEST_F(PreviewDisplayProgress, MultiplesOfFourSevenOrTenAreShown) {
    Vazias(2);
    const QString Arquivo = rtl::TempFolder() + "progresso.nhz";
    ASSERT_TRUE(Preview->ExportReport(Arquivo, "", true));
    ASSERT_TRUE(Preview->OpenReport(Arquivo, ""));
    Preview->SetStatusMode(nrwStatusPreview);
    struct Case {
        Integer Percent;
        bool Shown;
    };
    // The shown values include 8 and 12 as multiples of 4, 21 of 7, and 70 of both 7 and 10; 0
    // passes as a multiple of any of them. 99 is a multiple of none, so the line moves on to 100
    // from an earlier value.
    const Case Cases[] = {{4, true},  {7, true},  {8, true},   {10, true},  {12, true},  {14, true},
                          {5, false}, {6, false}, {9, false},  {11, false}, {13, false}, {0, true},
                          {21, true}, {70, true}, {99, false}, {100, true}};
    for (const Case& C : Cases) {
        // Both displays get a marker before each row. The 50 is not among the percentages tested,
        // so a gauge still at 50 proves that the call left it alone.
        Preview->MsgLabel()->SetCaption("-");
        Preview->Gauge()->SetProgress(50);
        // A separate variable is passed so that the check after the call can show that the value
        // comes back unchanged.
        Integer P = C.Percent;
        Preview->ArchiveProgress(P);
        EXPECT_EQ(C.Percent, P);
        if (C.Shown) {
            // UpdateStatus appends its own "...".
            EXPECT_EQ(S(QStringLiteral("Abrindo relatório %1%...").arg(C.Percent)),
                      S(Preview->MsgLabel()->Caption()));
            EXPECT_EQ(C.Percent, Preview->Gauge()->Progress());
        } else {
            EXPECT_EQ("-", S(Preview->MsgLabel()->Caption())) << C.Percent;
            EXPECT_EQ(50, Preview->Gauge()->Progress()) << C.Percent;
        }
    }
}

TEST_F(PreviewDisplayProgress, ClicksArrivingDuringTheReadAreRefused) {
    Relatorio({{{100, 100, 200, 120, "A"}}, {}});
    const QString Arquivo = rtl::TempFolder() + "cliques.nhz";
    ASSERT_TRUE(Preview->ExportReport(Arquivo, "", true));
    // Posted now, delivered by the message loop the progress display runs while the store is closed.
    QWidget* W = Preview->PageBox()->Widget();
    Preview->SetClickedText("antes");
    // postEvent only queues the event and takes ownership of it, so it must be allocated with new.
    // Nothing is delivered until a message loop runs.
    QApplication::postEvent(
        W, new QMouseEvent(QEvent::MouseButtonPress, QPointF(150, 110), W->mapToGlobal(QPointF(150, 110)),
                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QApplication::postEvent(
        W, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(150, 110), W->mapToGlobal(QPointF(150, 110)),
                           Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    ASSERT_TRUE(Preview->OpenReport(Arquivo, ""));
    // Nothing left to deliver: the clicks went through that loop.
    QApplication::processEvents();
    // Had the clicks been accepted, the marker would have been replaced and the band would stand
    // at 96, the line of row 110.
    EXPECT_EQ("antes", S(Preview->ClickedText()));
    EXPECT_EQ(0, Preview->FaixaTop());
    // Afterwards the same click reads the reopened store.
    Esquerdo(150, 110);
    EXPECT_EQ("A", S(Preview->ClickedText()));
    EXPECT_EQ(96, Preview->FaixaTop());
}

}  // namespace
