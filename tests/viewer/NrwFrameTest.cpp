// The page frame: page size at 96 pixels per inch and every zoom step, the layout of bars,
// status strip and page, scrolling, the rulers on screen at 100 % only, the status strip per
// mode and Esc as a cancel request.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/widgets/Application.h"
#include "platform/widgets/Drag.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/npqCtrls.h"
#include "viewer/nrwFrame.h"

namespace {

// Delivers a press and its release straight to Widget with sendEvent, so no focus is needed and
// both have been handled when the call returns. The events live on the stack, which sendEvent
// allows because it does not take ownership.
void SendKey(QWidget* Widget, int QtKey) {
    QKeyEvent Press(QEvent::KeyPress, QtKey, Qt::NoModifier);
    QApplication::sendEvent(Widget, &Press);
    QKeyEvent Release(QEvent::KeyRelease, QtKey, Qt::NoModifier);
    QApplication::sendEvent(Widget, &Release);
}

// All three channels must be under 80, so the grey 0x80 (128) of the page shadow does not count as
// dark, while black lines and digits do.
bool IsDark(const QColor& C) {
    return C.red() < 80 && C.green() < 80 && C.blue() < 80;
}

// A form at 96 pixels per inch holding one frame at (0, 0).
class NrwFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests expect exact pixel numbers worked out at 96 pixels per inch, so the value is
        // fixed before the form and frame are built and does not depend on the monitor.
        rtl::Screen().SetPixelsPerInch(96);
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 900, 700);
        // The form is passed as owner and set as parent: the first covers lifetime, the second
        // places the frame's widget inside the form's.
        Frame = new TnrwFrame(Form.get());
        Frame->SetParent(Form.get());
        // The 700 x 500 size is the base of many numbers below, such as 700 - 17 for the left edge
        // of the vertical bar.
        Frame->SetBounds(0, 0, 700, 500);
    }
    void TearDown() override {
        // The form goes while the 96 is still in force. The screen object is shared between tests,
        // so the fixture's value must not stay behind in it.
        Form.reset();
        rtl::Screen().SetPixelsPerInch(0);
    }
    // Shows the form on first use, lets pending layout and paint events run, then renders the
    // frame with its children. RGB32 has no alpha, so pixels can be compared with plain opaque
    // colours.
    QImage Shot() {
        if (!Form->Visible()) {
            Form->Show();
        }
        QApplication::processEvents();
        return Frame->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Dark and white pixels inside a rectangle of the frame.
    struct TCounts {
        int Dark = 0;
        int White = 0;
    };
    // X2 and Y2 are exclusive, and the rectangle must lie inside the image. A pixel adds to one
    // count at most; greys and face colours add to neither, so both counts can be 0 on a painted
    // area.
    static TCounts Count(const QImage& Image, int X1, int Y1, int X2, int Y2) {
        TCounts C;
        for (int Y = Y1; Y < Y2; ++Y) {
            for (int X = X1; X < X2; ++X) {
                const QColor P = Image.pixelColor(X, Y);
                C.Dark += IsDark(P) ? 1 : 0;
                C.White += P == QColor(Qt::white) ? 1 : 0;
            }
        }
        return C;
    }

    std::unique_ptr<TForm> Form;
    // Not owned here: the pointer is valid from SetUp until TearDown resets Form.
    TnrwFrame* Frame = nullptr;
};

TEST_F(NrwFrameTest, PageSizeFollowsInchesAndZoomWithTiesToEven) {
    struct Case {
        double WidthInches, HeightInches;
        TnrwZoom Zoom;
        int PixelWidth, PixelHeight, ZoomWidth, ZoomHeight;
    };
    const Case Cases[] = {
        {8.5, 11.0, nrwZoom100, 818, 1058, 818, 1058},
        {8.5, 11.0, nrwZoom050, 818, 1058, 409, 529},
        {8.5, 11.0, nrwZoom025, 818, 1058, 204, 264},  // 204.5 and 264.5 go to the even value
        {8.5, 11.0, nrwZoom075, 818, 1058, 614, 794},  // 613.5 -> 614, 793.5 -> 794
        {8.5, 11.0, nrwZoom200, 818, 1058, 1636, 2116},
        {8.27, 11.69, nrwZoom100, 796, 1124, 796, 1124},  // A4: 793.92 and 1122.24 rounded, + 2
        {14.0, 8.5, nrwZoom150, 1346, 818, 2019, 1227},
    };
    // The cases share one frame, so each one also checks that nothing of the previous size or zoom
    // is left over.
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message()
                     << C.WidthInches << " x " << C.HeightInches << " zoom " << static_cast<int>(C.Zoom));
        Frame->SetPageWidth(C.WidthInches);
        Frame->SetPageHeight(C.HeightInches);
        Frame->SetZoom(C.Zoom);
        EXPECT_EQ(C.PixelWidth, Frame->PixelWidth());
        EXPECT_EQ(C.PixelHeight, Frame->PixelHeight());
        EXPECT_EQ(C.ZoomWidth, Frame->ZoomWidth());
        EXPECT_EQ(C.ZoomHeight, Frame->ZoomHeight());
        EXPECT_EQ(C.ZoomWidth, Frame->PagePanel()->Width());
        EXPECT_EQ(C.ZoomHeight, Frame->PagePanel()->Height());
        // The shadow is 4 pixels smaller than the page but starts 8 further right and down, so it
        // sticks out by 4 at the right and bottom. At 50 % the page ends at 8 + 409 = 417 and the
        // shadow at 16 + 405 = 421.
        EXPECT_EQ(C.ZoomWidth - 4, Frame->PageShadow()->Width());
        EXPECT_EQ(C.ZoomHeight - 4, Frame->PageShadow()->Height());
    }
}

// The enum is used as a number: the percent is 25 + 5 * ordinal, so 0 gives 25, 15 gives 100 and
// 35 gives 200. Adding or reordering a step breaks that formula.
TEST_F(NrwFrameTest, EveryZoomStepGivesItsPercent) {
    for (int Ordinal = nrwZoom025; Ordinal <= nrwZoom200; ++Ordinal) {
        Frame->SetZoom(static_cast<TnrwZoom>(Ordinal));
        EXPECT_EQ(25 + 5 * Ordinal, Frame->ZoomPercent()) << "ordinal " << Ordinal;
        EXPECT_EQ(Ordinal, static_cast<int>(Frame->Zoom()));
    }
    // From 25 to 200 in steps of 5 there are 175 / 5 + 1 = 36 values, which makes 36 the first
    // ordinal outside the range.
    EXPECT_EQ(36, nrwZoom200 + 1);
}

TEST_F(NrwFrameTest, ZoomChangeZeroesScrollPositionsAndFiresOnce) {
    int Changes = 0;
    TObject* Sender = nullptr;
    Frame->OnZoomChange = [&](TObject* S) {
        ++Changes;
        Sender = S;
    };
    Frame->HorzBar()->SetPosition(300);
    Frame->VertBar()->SetPosition(200);
    Frame->SetWidth(701);  // any layout moves the page to the positions
    // These are assertions because the checks after the zoom change prove nothing unless the page
    // really was scrolled away, here to -292 and -192.
    ASSERT_EQ(8 - 300, Frame->PagePanel()->Left());
    ASSERT_EQ(8 - 200, Frame->PagePanel()->Top());

    // This single call has to do everything checked below: zero both bars, move page and shadow
    // back to 8 and 16, and fire the event with the frame as sender. No further layout is asked
    // for.
    Frame->SetZoom(nrwZoom050);
    EXPECT_EQ(1, Changes);
    EXPECT_EQ(Frame, Sender);
    EXPECT_EQ(0, Frame->HorzBar()->Position());
    EXPECT_EQ(0, Frame->VertBar()->Position());
    EXPECT_EQ(8, Frame->PagePanel()->Left());
    EXPECT_EQ(8, Frame->PagePanel()->Top());
    EXPECT_EQ(16, Frame->PageShadow()->Left());
    EXPECT_EQ(16, Frame->PageShadow()->Top());
}

TEST_F(NrwFrameTest, ZoomOutsideTheStepsIsRefused) {
    int Changes = 0;
    Frame->OnZoomChange = [&](TObject*) { ++Changes; };
    Frame->SetZoom(nrwZoom150);
    // -1 and 36 are the direct neighbours of the valid range 0 to 35, and 255 lies far outside it.
    // A refused value keeps the earlier zoom and fires no event, which is why Changes is still 1
    // after the loop.
    for (const int Ordinal : {-1, 36, 255}) {
        Frame->SetZoom(static_cast<TnrwZoom>(Ordinal));
        EXPECT_EQ(nrwZoom150, Frame->Zoom()) << Ordinal;
        EXPECT_EQ(100 + 50, Frame->ZoomPercent()) << Ordinal;
        // Z starts with a known value to show that a failed conversion leaves the output argument
        // untouched. The successful call after the loop overwrites the same starting value.
        TnrwZoom Z = nrwZoom075;
        EXPECT_FALSE(nrwFrame::ZoomFromOrdinal(Ordinal, Z)) << Ordinal;
        EXPECT_EQ(nrwZoom075, Z);
    }
    EXPECT_EQ(1, Changes);
    TnrwZoom Z = nrwZoom075;
    EXPECT_TRUE(nrwFrame::ZoomFromOrdinal(35, Z));
    EXPECT_EQ(nrwZoom200, Z);
}

// A bar's maximum is 1800 + 17 minus the frame's size, but at least 0. At 700 x 500 that is 1117
// and 1317; at 1816 one pixel is left, at 1817 none, and a width of 2400 would give -583 without
// the lower limit.
TEST_F(NrwFrameTest, LayoutPlacesBarsStatusAndRegionAndScrollMaxNeverGoesNegative) {
    struct Case {
        int Width, Height, HorzMax, VertMax;
    };
    const Case Cases[] = {
        {700, 500, 1800 + 17 - 700, 1800 + 17 - 500},
        {1816, 1816, 1, 1},
        {1817, 1817, 0, 0},
        {2400, 2000, 0, 0},  // the whole extent fits: 0, not negative
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Width << " x " << C.Height);
        Frame->SetBounds(0, 0, C.Width, C.Height);
        EXPECT_EQ(C.HorzMax, Frame->HorzBar()->Max());
        EXPECT_EQ(C.VertMax, Frame->VertBar()->Max());
        EXPECT_EQ(C.Width - 17, Frame->VertBar()->Left());
        // The vertical bar is one pixel taller than the frame's height less 17: 484 at a height of
        // 500.
        EXPECT_EQ(C.Height - 17 + 1, Frame->VertBar()->Height());
        EXPECT_EQ(C.Height - 17, Frame->HorzBar()->Top());
        EXPECT_EQ(350, Frame->HorzBar()->Left());
        EXPECT_EQ(C.Width - 350 - 17, Frame->HorzBar()->Width());
        EXPECT_EQ(32, Frame->StatusPanel()->Left());
        EXPECT_EQ(C.Height - 17 + 2, Frame->StatusPanel()->Top());
        EXPECT_EQ(55, Frame->PageRegion()->Left());
        EXPECT_EQ(29, Frame->PageRegion()->Top());
        // The page region takes what is left between its corner at (55, 29) and the bars: 700 - 17
        // - 55 = 628 wide and, with one more pixel taken off, 500 - 17 - 29 - 1 = 453 high.
        EXPECT_EQ(C.Width - 17 - 55, Frame->PageRegion()->Width());
        EXPECT_EQ(C.Height - 17 - 29 - 1, Frame->PageRegion()->Height());
    }
}

TEST_F(NrwFrameTest, UserScrollMovesThePageAndVerticalScrollFiresFramePaint) {
    int FramePaints = 0;
    Frame->OnFramePaint = [&](TObject* Sender) {
        EXPECT_EQ(Frame->FrameBox(), Sender);
        ++FramePaints;
    };
    // triggerAction goes through Qt's slider the way a user's click does, unlike SetPosition
    // further down. The single step is 64 and moves page and shadow together, to -56 and -48.
    Frame->HorzBar()->ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(64, Frame->HorzBar()->Position());
    EXPECT_EQ(8 - 64, Frame->PagePanel()->Left());
    EXPECT_EQ(16 - 64, Frame->PageShadow()->Left());
    EXPECT_EQ(0, FramePaints);

    // The page step is 256. The vertical move is the one that reports a frame paint; the count was
    // still 0 after the horizontal one.
    Frame->VertBar()->ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(256, Frame->VertBar()->Position());
    EXPECT_EQ(8 - 256, Frame->PagePanel()->Top());
    EXPECT_EQ(1, FramePaints);

    // Setting a position in code moves nothing until the next layout.
    Frame->HorzBar()->SetPosition(0);
    EXPECT_EQ(8 - 64, Frame->PagePanel()->Left());
    // ResetPage also takes back the vertical scroll: that bar stood at 256 and the test did not
    // zero it, yet the page's top returns to 8.
    Frame->ResetPage();
    EXPECT_EQ(8, Frame->PagePanel()->Left());
    EXPECT_EQ(8, Frame->PagePanel()->Top());
}

TEST_F(NrwFrameTest, RulersShowTicksAndNumbersAtFullSizeOnly) {
    // The frame paint box sits inside the panel's one-pixel bevel: O is its origin in the frame.
    // Horizontal ruler at (52, 4) of it, 698 - 73 wide, 18 high; vertical at (30, 26), 18 wide.
    const int O = Frame->FrameBox()->Left();
    ASSERT_EQ(O, Frame->FrameBox()->Top());
    const int RulerWidth = Frame->FrameBox()->Width() - 73;
    const QImage Full = Shot();
    // The counted area stays 2 pixels inside the ruler on all sides, so its border is left out.
    // With a ruler 625 wide it covers 621 x 14 = 8694 pixels, and the limit of 5000 white ones
    // leaves room for ticks and digits.
    const TCounts HorzFull = Count(Full, O + 54, O + 6, O + 52 + RulerWidth - 2, O + 4 + 16);
    EXPECT_GT(HorzFull.White, 5000);
    EXPECT_GT(HorzFull.Dark, 100);
    // Ticks: n = 1 (3 pixels), n = 3 (6) and n = 6 (9) at x 10 + 8n in the ruler, from y 4.
    EXPECT_TRUE(IsDark(Full.pixelColor(O + 52 + 18, O + 4 + 4 + 2)));
    EXPECT_FALSE(IsDark(Full.pixelColor(O + 52 + 18, O + 4 + 4 + 4)));
    EXPECT_TRUE(IsDark(Full.pixelColor(O + 52 + 34, O + 4 + 4 + 5)));
    EXPECT_FALSE(IsDark(Full.pixelColor(O + 52 + 34, O + 4 + 4 + 7)));
    EXPECT_TRUE(IsDark(Full.pixelColor(O + 52 + 58, O + 4 + 4 + 8)));
    // The numbers 0 and 1 between their neighbouring ticks.
    EXPECT_GT(Count(Full, O + 52 + 3, O + 6, O + 52 + 17, O + 20).Dark, 3);
    EXPECT_GT(Count(Full, O + 52 + 99, O + 6, O + 52 + 113, O + 20).Dark, 3);
    // Vertical ruler: n = 3 at y 11 + 24, from x 4 up to 10.
    const TCounts VertFull = Count(Full, O + 32, O + 28, O + 30 + 16, O + 26 + 400);
    EXPECT_GT(VertFull.White, 3000);
    EXPECT_GT(VertFull.Dark, 100);
    // The tick covers x 4 to 9, so 9 is its last dark pixel and 11 lies beyond it.
    EXPECT_TRUE(IsDark(Full.pixelColor(O + 30 + 9, O + 26 + 35)));
    EXPECT_FALSE(IsDark(Full.pixelColor(O + 30 + 11, O + 26 + 35)));

    Frame->SetZoom(nrwZoom075);
    const QImage Reduced = Shot();
    const TCounts HorzReduced = Count(Reduced, O + 54, O + 6, O + 52 + RulerWidth - 2, O + 4 + 16);
    // Zero white as well as zero dark shows that the ruler's background has gone too, not just its
    // marks.
    EXPECT_EQ(0, HorzReduced.White);
    EXPECT_EQ(0, HorzReduced.Dark);
    const TCounts VertReduced = Count(Reduced, O + 32, O + 28, O + 30 + 16, O + 26 + 400);
    EXPECT_EQ(0, VertReduced.White);
    EXPECT_EQ(0, VertReduced.Dark);
    // Only the sunken border: shadow edge at the left and top of (52, 26, ...), face inside.
    const QColor Shadow = rtl::ColorToQColor(clBtnShadow);
    const QColor Face = rtl::ColorToQColor(clBtnFace);
    // The probes at 200 and 300 lie well away from the corners, so each one meets a single edge.
    // The last one, at y 25, shows that the border starts at y 26 and not above it.
    EXPECT_EQ(Shadow, Reduced.pixelColor(O + 52, O + 200));
    EXPECT_EQ(Face, Reduced.pixelColor(O + 53, O + 200));
    EXPECT_EQ(Shadow, Reduced.pixelColor(O + 300, O + 26));
    EXPECT_EQ(Face, Reduced.pixelColor(O + 300, O + 27));
    EXPECT_NE(Shadow, Reduced.pixelColor(O + 300, O + 25));
}

TEST_F(NrwFrameTest, StatusStripPartsAreVisibleExactlyPerMode) {
    struct Case {
        TnrwFrameStatus Mode;
        bool Strip, Gauge, XY;
        int MsgWidth;
    };
    // The order of the rows matters: the None row expects the 147 pixels set by the Preview row
    // before it. With None first, the width would be whatever the frame started with.
    const Case Cases[] = {
        {nrwStatusLayout, true, false, true, 220 - 5},
        {nrwStatusPreview, true, true, false, 152 - 5},
        {nrwStatusNone, false, false, false, 152 - 5},  // None leaves the width as it was
    };
    EXPECT_FALSE(Frame->StatusPanel()->Visible());
    for (const Case& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Mode));
        Frame->SetStatusMode(C.Mode);
        EXPECT_EQ(C.Mode, Frame->StatusMode());
        EXPECT_EQ(C.Strip, Frame->StatusPanel()->Visible());
        EXPECT_EQ(C.Gauge, Frame->Gauge()->Visible());
        EXPECT_EQ(C.XY, Frame->XLabel()->Visible());
        EXPECT_EQ(C.XY, Frame->YLabel()->Visible());
        EXPECT_EQ(C.MsgWidth, Frame->MsgLabel()->Width());
    }
}

TEST_F(NrwFrameTest, UpdateStatusShowsWhatEachModeShows) {
    struct Case {
        TnrwFrameStatus Mode;
        QString Msg;
        int X, Y, P;
        QString WantMsg, WantX, WantY;
        int WantProgress;
    };
    // Steps run in order on one frame: the gauge keeps the last accepted progress.
    const Case Cases[] = {
        {nrwStatusPreview, "", 1, 2, 10, "", "", "", 10},
        {nrwStatusPreview, "Abrindo", 1, 2, 40, "Abrindo...", "", "", 40},
        {nrwStatusPreview, "Abrindo", 1, 2, 150, "Abrindo...", "", "", 40},  // out of 0..100
        {nrwStatusPreview, "Abrindo", 1, 2, -1, "Abrindo...", "", "", 40},
        {nrwStatusLayout, "Faixa", 12, 7, 90, "Faixa", "X: 12", "Y: 7", 40},
        {nrwStatusLayout, "", -3, 0, 90, "", "X: -3", "Y: 0", 40},
        {nrwStatusNone, "Nada", 5, 6, 70, "", "X: -3", "Y: 0", 40},  // nothing shown
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Msg.toStdString() + " mode " + std::to_string(static_cast<int>(C.Mode)));
        Frame->SetStatusMode(C.Mode);
        // The result is the cancel answer, and no Esc has been pressed in this test, so it is
        // false in each mode.
        EXPECT_FALSE(Frame->UpdateStatus(C.Msg, C.X, C.Y, C.P));
        EXPECT_EQ(C.WantMsg, Frame->MsgLabel()->Caption());
        EXPECT_EQ(C.WantX, Frame->XLabel()->Caption());
        EXPECT_EQ(C.WantY, Frame->YLabel()->Caption());
        EXPECT_EQ(C.WantProgress, Frame->Gauge()->Progress());
    }
}

TEST_F(NrwFrameTest, EscInsideTheFrameCancelsTheNextUpdateOnly) {
    auto* Inside = new TEdit(Form.get());
    // The edit sits in the page region, not directly on the frame, so the test covers Esc pressed
    // in a nested control. The other edit is a child of the form, at x 720 beyond the frame's
    // right edge of 700.
    Inside->SetParent(Frame->PageRegion());
    Inside->SetBounds(10, 10, 100, 21);
    auto* Outside = new TEdit(Form.get());
    Outside->SetParent(Form.get());
    Outside->SetBounds(720, 10, 100, 21);
    Form->Show();
    QApplication::processEvents();
    Frame->SetStatusMode(nrwStatusPreview);

    SendKey(Inside->LineEdit(), Qt::Key_Escape);
    // The first call after Esc returns true and uses up the request, so the next one returns
    // false. A caller has to act on the true at once, as it is not repeated.
    EXPECT_TRUE(Frame->UpdateStatus("Imprimindo", 0, 0, 5));
    EXPECT_FALSE(Frame->UpdateStatus("Imprimindo", 0, 0, 6));

    // Esc on the frame itself counts too; other keys and Esc elsewhere do not.
    SendKey(Frame->Widget(), Qt::Key_Escape);
    EXPECT_TRUE(Frame->UpdateStatus("", 0, 0, 7));
    SendKey(Inside->LineEdit(), Qt::Key_A);
    EXPECT_FALSE(Frame->UpdateStatus("", 0, 0, 8));
    SendKey(Outside->LineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(Frame->UpdateStatus("", 0, 0, 9));

    // Two presses before a call are one cancel request.
    SendKey(Inside->LineEdit(), Qt::Key_Escape);
    SendKey(Inside->LineEdit(), Qt::Key_Escape);
    // The request is a flag, not a counter: the second Esc adds nothing, and one call clears it.
    EXPECT_TRUE(Frame->UpdateStatus("", 0, 0, 10));
    EXPECT_FALSE(Frame->UpdateStatus("", 0, 0, 11));
}

TEST_F(NrwFrameTest, LoadedLaysOutAndLoadingZoomStillResizes) {
    Frame->SetLoading(true);
    int Changes = 0;
    Frame->OnZoomChange = [&](TObject*) { ++Changes; };
    // Loading does not hold back a zoom change: the page shrinks to 818 / 2 = 409 and the event
    // fires straight away.
    Frame->SetZoom(nrwZoom050);
    EXPECT_EQ(409, Frame->PagePanel()->Width());
    EXPECT_EQ(1, Changes);
    Frame->VertBar()->SetBounds(0, 0, 17, 50);  // out of place, as a stream could leave it
    // Loaded has to clear the loading state and run a layout itself. The bar displaced above
    // returns to left 683 and height 484 with no resize or zoom call.
    Frame->Loaded();
    EXPECT_FALSE(Frame->ComponentState().Contains(csLoading));
    EXPECT_EQ(700 - 17, Frame->VertBar()->Left());
    EXPECT_EQ(500 - 17 + 1, Frame->VertBar()->Height());
}

TEST_F(NrwFrameTest, PagePaintEventDrawsOnThePageBox) {
    // At 50 % the page is 409 wide and ends at x 55 + 8 + 409 = 472, so its right edge and the
    // shadow beside it fit into the 700-pixel frame. At 100 % they would be cut off.
    Frame->SetZoom(nrwZoom050);
    int Paints = 0;
    Frame->OnPagePaint() = [&](TObject* Sender) {
        ++Paints;
        auto* Box = static_cast<TnrwPaintBox*>(Sender);
        Box->Canvas()->Brush()->SetColor(clRed);
        Box->Canvas()->FillRect(TRect(0, 0, 20, 20));
    };
    const QImage Image = Shot();
    EXPECT_GT(Paints, 0);
    // Page at (55 + 8, 29 + 8) in the frame.
    EXPECT_EQ(QColor(Qt::red), Image.pixelColor(55 + 8 + 10, 29 + 8 + 10));
    // The handler fills 20 x 20 pixels, so (10, 10) is red, while (100, 100) shows the white page
    // that was there without its help.
    EXPECT_EQ(QColor(Qt::white), Image.pixelColor(55 + 8 + 100, 29 + 8 + 100));
    // The grey shadow shows right of the page, below its top.
    EXPECT_EQ(QColor(0x80, 0x80, 0x80), Image.pixelColor(55 + 8 + 409 + 2, 29 + 8 + 100));
}

// A mouse event for Receiver at a point of the screen (during a drag Qt hands the moves and the
// release to the widget that was pressed, wherever the pointer is).
void SendMouse(QEvent::Type Type, QWidget* Receiver, const QPoint& Global, Qt::MouseButtons Buttons) {
    const QPointF Local = Receiver->mapFromGlobal(QPointF(Global));
    const Qt::MouseButton Button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent E(Type, Local, QPointF(Global), Button, Buttons, Qt::NoModifier);
    QApplication::sendEvent(Receiver, &E);
}

// A control dragged over the frame: its page box and frame box each hear the drag through their
// own events, in their own client coordinates, and the box under the release takes the drop when
// it accepts.
TEST_F(NrwFrameTest, PageAndFrameBoxesTakeDragsThroughTheirEvents) {
    auto* Fonte = new TPanel(Form.get());
    Fonte->SetParent(Form.get());
    Fonte->SetBounds(720, 10, 100, 40);
    // The drag starts inside the mouse-down handler, so a press sent to this panel is enough to
    // begin one.
    Fonte->OnMouseDown = [Fonte](TObject*, TMouseButton, TShiftState, Integer, Integer) {
        rtl::BeginDrag(Fonte);
    };
    QStringList Log;
    bool PaginaAceita = true;
    // Builds a drag-over handler that logs name, state and point. Aceita is a pointer so that the
    // test can change the answer between drags without setting the handler again; with nullptr
    // Accept stays true.
    const auto Sobre = [&](const char* Nome, bool* Aceita) {
        return [&Log, Nome, Aceita, Fonte](TObject*, TObject* Source, Integer X, Integer Y, TDragState State,
                                           bool& Accept) {
            EXPECT_TRUE(Accept);  // a box with a handler starts by taking it
            EXPECT_EQ(Source, Fonte);
            Log << QStringLiteral("%1 %2 %3,%4").arg(Nome, EnumInfoOf(State).NameOf(State)).arg(X).arg(Y);
            if (Aceita != nullptr) {
                Accept = *Aceita;
            }
        };
    };
    const auto Solta = [&](const char* Nome) {
        return [&Log, Nome](TObject*, TObject*, Integer X, Integer Y) {
            Log << QStringLiteral("%1 drop %2,%3").arg(Nome).arg(X).arg(Y);
        };
    };
    Frame->OnPageDragOver() = Sobre("page", &PaginaAceita);
    Frame->OnPageDragDrop() = Solta("page");
    Frame->OnFrameDragOver() = Sobre("frame", nullptr);
    Frame->OnFrameDragDrop() = Solta("frame");
    Form->Show();
    QApplication::processEvents();
    QWidget* Origem = Fonte->Widget();
    const QPoint Inicio = Origem->mapToGlobal(QPoint(5, 5));
    const QPoint Pagina = Frame->PageBox()->Widget()->mapToGlobal(QPoint(30, 40));
    const QPoint Pagina2 = Frame->PageBox()->Widget()->mapToGlobal(QPoint(31, 42));
    const QPoint Moldura = Frame->FrameBox()->Widget()->mapToGlobal(QPoint(10, 12));

    // Over the page, then the frame's margin (the page hears it leave where the pointer is then),
    // dropped there.
    SendMouse(QEvent::MouseButtonPress, Origem, Inicio, Qt::LeftButton);
    EXPECT_TRUE(rtl::Dragging());
    SendMouse(QEvent::MouseMove, Origem, Pagina, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, Origem, Pagina2, Qt::LeftButton);
    // This move makes the page log its leave at the new pointer position. The point is (1 + 10, 1
    // + 12) = (11, 13) in the frame and the page starts at (63, 37), which gives -52,-24.
    SendMouse(QEvent::MouseMove, Origem, Moldura, Qt::LeftButton);
    // The release first counts as a move over the frame box, then as a leave, and then comes the
    // drop. That explains three entries at 10,12 after the enter.
    SendMouse(QEvent::MouseButtonRelease, Origem, Moldura, Qt::NoButton);
    EXPECT_FALSE(rtl::Dragging());
    EXPECT_EQ(Log.join(" | ").toStdString(),
              "page dsDragEnter 30,40 | page dsDragMove 31,42 | page dsDragLeave -52,-24 | "
              "frame dsDragEnter 10,12 | frame dsDragMove 10,12 | frame dsDragLeave 10,12 | frame drop 10,12");

    // A page that refuses gets no drop; Esc ends a drag without one.
    Log.clear();
    PaginaAceita = false;
    SendMouse(QEvent::MouseButtonPress, Origem, Inicio, Qt::LeftButton);
    // No move comes first, so the release itself causes the enter at 30,40. The handler refuses,
    // and the leave follows without a drop.
    SendMouse(QEvent::MouseButtonRelease, Origem, Pagina, Qt::NoButton);
    PaginaAceita = true;
    SendMouse(QEvent::MouseButtonPress, Origem, Inicio, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, Origem, Pagina, Qt::LeftButton);
    SendKey(Origem, Qt::Key_Escape);
    EXPECT_FALSE(rtl::Dragging());
    // Esc has already ended the drag and logged the leave, so this release must add nothing to the
    // log.
    SendMouse(QEvent::MouseButtonRelease, Origem, Pagina, Qt::NoButton);
    EXPECT_EQ(Log.join(" | ").toStdString(),
              "page dsDragEnter 30,40 | page dsDragLeave 30,40 | page dsDragEnter 30,40 | page dsDragLeave 30,40");

    // Without handlers the boxes take nothing.
    Log.clear();
    // The page's drop handler and both frame handlers are still set. The empty log therefore shows
    // that a box without a drag-over handler gets no drop, and that the frame box does not take it
    // in its place.
    Frame->OnPageDragOver() = nullptr;
    SendMouse(QEvent::MouseButtonPress, Origem, Inicio, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, Origem, Pagina, Qt::NoButton);
    EXPECT_TRUE(Log.isEmpty()) << Log.join(" | ").toStdString();
    EXPECT_FALSE(rtl::Dragging());
}

TEST(NrwPaintBoxTest, OutlineInTheControlColourOnlyInDesignState) {
    for (const bool Designing : {false, true}) {
        SCOPED_TRACE(Designing ? "designing" : "running");
        // The box has no parent and no form; PaintImage runs the paint and returns the picture
        // directly.
        TnrwPaintBox Box(nullptr);
        Box.SetBounds(0, 0, 30, 20);
        Box.SetColor(clRed);
        Box.OnPaint = [](TObject* Sender) {
            auto* B = static_cast<TnrwPaintBox*>(Sender);
            EXPECT_TRUE(B->Painting());
            B->Canvas()->Brush()->SetColor(clWhite);
            // The handler whitens the whole client area, edges included. Red edge pixels in design
            // state can therefore only come from an outline drawn after the handler.
            B->Canvas()->FillRect(B->ClientRect());
        };
        Box.SetDesigning(Designing);
        const QImage Image = Box.PaintImage();
        // Painting is true inside the handler and must be false again once the picture is
        // finished.
        EXPECT_FALSE(Box.Painting());
        const QColor Edge = Designing ? QColor(Qt::red) : QColor(Qt::white);
        // For a box of 30 x 20 the probes are the top left corner, the right column (x 29) and the
        // bottom row (y 19).
        EXPECT_EQ(Edge, Image.pixelColor(0, 0));
        EXPECT_EQ(Edge, Image.pixelColor(29, 10));
        EXPECT_EQ(Edge, Image.pixelColor(15, 19));
        EXPECT_EQ(QColor(Qt::white), Image.pixelColor(15, 10));  // clear brush inside
    }
}

}  // namespace
