// The design surface under the mouse and its item operations: hover hit test, clicks and the
// selection, moving and resizing with the grid, section lines, guides and their snapping, the
// status line, drops from the Page Designer's lists, naming, the placing tools, the editing
// operations and the field information. Mouse events go to the page panel's children in their
// client coordinates; headless, 96 pixels per inch, dialogs answered by script.
#include <gtest/gtest.h>

#include <QImage>

#include "designer/nrwPage1.h"
#include "designer/nrwPage2.h"
#include "platform/db/DB.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Drag.h"
#include "platform/widgets/StdCtrls.h"
#include "queryeditor/npq_DBX.h"
#include "tests/designer/LayoutTestSupport.h"
#include "tests/report/ReportFixture.h"
#include "viewer/nBarcode_U.h"

namespace {

using reporttest::S;

// Fixture with one design surface on a screen of 96 pixels per inch. The helpers take page
// positions, so a test can name the same coordinates it placed its items at, and Modified counts
// the changes the surface reports.
class PointerTest : public reporttest::ReportFixture {
protected:
    // The resolution is set before the surface is made, since the pixel results below, such as a
    // margin of 0.5 inch at 48, hold for 96.
    void SetUp() override {
        ReportFixture::SetUp();
        rtl::Screen().SetPixelsPerInch(96);
        L = std::make_unique<TnrwLayout>();
        L->OnModifyReport = [this](TObject*) { ++Modified; };
    }
    // The surface goes before the base fixture is torn down, the reverse of SetUp, because a test
    // may have given it the fixture's report.
    void TearDown() override {
        L.reset();
        ReportFixture::TearDown();
    }

    TnrwControl* Item(const QString& Name) const { return layouttest::ItemNamed(*L, Name); }
    // The name serves as the caption too. PlaceLabel takes the height before the width, the
    // reverse of this helper, and the item is looked up under the name PlaceLabel returns, which
    // differs from the one asked for when that is taken. The new label joins the selection.
    TnrwLabel* Label(const QString& Name, Integer Left, Integer Top, Integer Width = 100, Integer Height = 40) {
        return dynamic_cast<TnrwLabel*>(Item(L->PlaceLabel(Name, Name, Left, Top, Height, Width, 255)));
    }

    // Events at page coordinates, sent to C in its client coordinates.
    void Down(TControl* C, Integer X, Integer Y, TShiftState Shift = {}, TMouseButton B = mbLeft) {
        // An item at (50, 50) pressed at the page point (60, 60) gets the client point (10, 10).
        C->MouseDown(B, Shift, X - C->Left(), Y - C->Top());
    }
    // The position of C is read again for each event, so a control that has moved since the press
    // still gets the page point the test names.
    void Move(TControl* C, Integer X, Integer Y) { C->MouseMove({}, X - C->Left(), Y - C->Top()); }
    void Up(TControl* C, Integer X, Integer Y) { C->MouseUp(mbLeft, {}, X - C->Left(), Y - C->Top()); }
    void Click(TControl* C, Integer X, Integer Y, TShiftState Shift = {}) {
        Down(C, X, Y, Shift);
        Up(C, X, Y);
    }
    // Press on C at (X0, Y0), drag to (X1, Y1), release.
    void Drag(TControl* C, Integer X0, Integer Y0, Integer X1, Integer Y1) {
        // One move takes the pointer straight to the end, so what counts for the result is the
        // distance (X1 - X0, Y1 - Y0) and no path in between.
        Down(C, X0, Y0);
        Move(C, X1, Y1);
        Up(C, X1, Y1);
    }
    // The steps differ in x and y, so a coordinate snapped with the wrong one shows: 72 is a
    // multiple of 8 but not of 16.
    void Grid8x16() {
        L->SetGridX(8);
        L->SetGridY(16);
        L->SetGrid(nrwGridCustom);
    }
    // The rectangle as text, for instance 64,64 100x40, so that one failed comparison shows
    // position and size together.
    std::string Bounds(const TControl* C) const {
        return S(QStringLiteral("%1,%2 %3x%4").arg(C->Left()).arg(C->Top()).arg(C->Width()).arg(C->Height()));
    }
    // Guides are children of the page panel like the items, so they are told apart by their type.
    // They come in the order of the panel's children; a test that needs a certain one must look at
    // its mode.
    std::vector<TnrwGuide*> Guides() const {
        std::vector<TnrwGuide*> Out;
        for (int i = 0; i < L->PagePanel()->ControlCount(); ++i) {
            if (auto* G = dynamic_cast<TnrwGuide*>(L->PagePanel()->Controls(i))) {
                Out.push_back(G);
            }
        }
        return Out;
    }

    std::unique_ptr<TnrwLayout> L;
    int Modified = 0;
};

// ---- Hover and clicks ------------------------------------------------------------------------------

TEST_F(PointerTest, HoverOnASingleSelectionFindsTheHandleZones) {
    // A covers 50 to 150 across and 50 to 90 down, which puts the middles of its edges at x 100
    // and y 70.
    TnrwLabel* A = Label(QStringLiteral("A"), 50, 50);
    ASSERT_EQ(A->Selected(), nrwSelectedSingle);
    struct Case {
        Integer X, Y;
        TnrwLayoutAction Action;
        TCursor Cursor;
    };
    // The limits are part of the table. A point 4 pixels outside a corner still hits, 5 outside
    // the left edge does not; the top edge answers 1 pixel inside but not 2, while the left edge
    // still answers at 2. Along an edge the middle handle is hit 6 pixels off centre: 76 against
    // 70, 94 against 100.
    const Case Cases[] = {
        {50, 50, nrwLayoutSizeTopLeft, -8},     {150, 50, nrwLayoutSizeTopRight, -6},
        {50, 90, nrwLayoutSizeBottomLeft, -6},  {150, 90, nrwLayoutSizeBottomRight, -8},
        {52, 70, nrwLayoutSizeLeft, -9},        {148, 76, nrwLayoutSizeRight, -9},
        {100, 51, nrwLayoutSizeTop, -7},        {100, 52, nrwLayoutNone, 0},
        {94, 88, nrwLayoutSizeBottom, -7},      {100, 70, nrwLayoutNone, 0},
        {46, 46, nrwLayoutSizeTopLeft, -8},     {45, 70, nrwLayoutNone, 0},
    };
    for (const Case& C : Cases) {
        // A hover without a press has to set both the action and the panel's cursor.
        Move(A, C.X, C.Y);
        EXPECT_EQ(L->fAction, C.Action) << C.X << "," << C.Y;
        EXPECT_EQ(L->PagePanel()->Cursor(), C.Cursor) << C.X << "," << C.Y;
    }

    // Two selected, or one that is not selected: no zone.
    TnrwLabel* B = Label(QStringLiteral("B"), 300, 50);
    // Placing B left both labels selected, so the point that gave the top left handle above gives
    // none now.
    Move(A, 50, 50);
    EXPECT_EQ(L->fAction, nrwLayoutNone);
    L->ScanControls(L.get(), nrwScanSelectNone);
    Move(B, 300, 50);
    EXPECT_EQ(L->fAction, nrwLayoutNone);
    EXPECT_EQ(L->PagePanel()->Cursor(), 0);
}

TEST_F(PointerTest, ClicksChangeTheSelection) {
    TnrwLabel* A = Label(QStringLiteral("A"), 50, 50);
    TnrwLabel* B = Label(QStringLiteral("B"), 300, 50);
    TnrwLabel* C = Label(QStringLiteral("C"), 50, 300);
    // The labels were selected as they were placed; the clicks have to start from nothing.
    L->ScanControls(L.get(), nrwScanSelectNone);

    // A right click opens the menu at the pointer and selects nothing.
    int Popups = 0;
    L->OnPopupAt = [&](TObject*, TPoint) { ++Popups; };
    // Only the press is sent: the menu must open on it, without waiting for the release.
    Down(A, 60, 60, {}, mbRight);
    EXPECT_EQ(Popups, 1);
    EXPECT_EQ(L->SelectedCount(), 0);
    EXPECT_EQ(A->Selected(), nrwSelectedNone);

    // Plain click: single; Shift-clicks add as multiple and take away (two -> one is single).
    Click(A, 60, 60);
    EXPECT_EQ(A->Selected(), nrwSelectedSingle);
    Click(B, 310, 60, TShiftState{ssShift});
    Click(C, 60, 310, TShiftState{ssShift});
    EXPECT_EQ(L->SelectedCount(), 3);
    EXPECT_EQ(B->Selected(), nrwSelectedMultiple);
    Click(C, 60, 310, TShiftState{ssShift});
    EXPECT_EQ(C->Selected(), nrwSelectedNone);
    EXPECT_EQ(L->SelectedCount(), 2);
    Click(B, 310, 60, TShiftState{ssShift});
    EXPECT_EQ(L->SelectedCount(), 1);
    // A is single again without being clicked. Were it left as multiple, it would have no handles
    // to resize it by.
    EXPECT_EQ(A->Selected(), nrwSelectedSingle);

    // A plain click on another item while several are selected makes it the only one.
    Click(B, 310, 60, TShiftState{ssShift});
    Click(C, 60, 310);
    EXPECT_EQ(L->SelectedCount(), 1);
    EXPECT_EQ(C->Selected(), nrwSelectedSingle);

    // Shift-click on the empty page still clears.
    Click(L->PageBox(), 500, 500, TShiftState{ssShift});
    EXPECT_EQ(L->SelectedCount(), 0);
    EXPECT_EQ(C->Selected(), nrwSelectedNone);
}

TEST_F(PointerTest, RubberBandSelectsTheItemsInside) {
    TnrwLabel* A = Label(QStringLiteral("A"), 50, 50);
    TnrwLabel* B = Label(QStringLiteral("B"), 300, 50);
    L->ScanControls(L.get(), nrwScanSelectNone);
    TControl* Page = L->PageBox();
    // The frame is pulled from the bottom right to the top left, so its corners arrive reversed.
    // It spans 40 to 200 both ways: A, at 50 to 150 by 50 to 90, lies inside, while B starts at
    // 300.
    Down(Page, 200, 200);
    EXPECT_EQ(L->fAction, nrwLayoutFrame);
    EXPECT_TRUE(L->OutlineShown());
    Move(Page, 40, 40);
    Up(Page, 40, 40);
    EXPECT_FALSE(L->OutlineShown());
    // A frame that catches one item leaves it single, just as a click would.
    EXPECT_EQ(A->Selected(), nrwSelectedSingle);
    EXPECT_EQ(B->Selected(), nrwSelectedNone);
    EXPECT_EQ(L->fAction, nrwLayoutNone);
}

// ---- Moving and resizing -----------------------------------------------------------------------------

TEST_F(PointerTest, MovesSnapToTheGridAndReportOnce) {
    Grid8x16();
    TnrwLabel* A = Label(QStringLiteral("A"), 48, 48);
    // The count starts afresh after the placing, so that 1 below stands for the drag alone.
    Modified = 0;
    // The pointer travels (15, 23), so 48 + 15 = 63 and 48 + 23 = 71. The multiple of 8 nearest to
    // 63 is 64; of the rows 64 and 80, 64 is nearer to 71.
    Drag(A, 60, 60, 75, 83);  // top-left wanted at (63, 71)
    EXPECT_EQ(Bounds(A), "64,64 100x40");
    EXPECT_EQ(Modified, 1);
    EXPECT_FALSE(L->OutlineShown());
    Drag(A, 70, 70, 70, 70);  // a point on the grid stays
    EXPECT_EQ(Bounds(A), "64,64 100x40");

    // Several: each rectangle snapped on its own.
    TnrwLabel* B = Label(QStringLiteral("B"), 203, 203);
    // B was selected next to A as it was placed, so a press on A now takes both along.
    ASSERT_EQ(L->SelectedCount(), 2);
    Modified = 0;
    Down(A, 70, 70);
    EXPECT_EQ(L->fAction, nrwLayoutMoveMultiple);
    // The step is (10, 5). A goes from (64, 64) to (74, 69) and snaps to (72, 64); B goes from
    // (203, 203) to (213, 208) and snaps to (216, 208). The gap between their left edges grows
    // from 139 to 144, as neither follows the other's correction.
    Move(A, 80, 75);
    EXPECT_EQ(L->MoveRectangles().size(), 2u);
    Up(A, 80, 75);
    EXPECT_EQ(Bounds(A), "72,64 100x40");
    EXPECT_EQ(Bounds(B), "216,208 100x40");
    // One report covers the whole move, though two items changed.
    EXPECT_EQ(Modified, 1);
}

TEST_F(PointerTest, ResizeByAHandleSnapsTheDraggedEdges) {
    Grid8x16();
    TnrwLabel* A = Label(QStringLiteral("A"), 50, 50);
    // The hover picks the handle, as a real mouse would pass over it before the press. The
    // assertion keeps a missed handle from being dragged as a plain move.
    Move(A, 150, 90);
    ASSERT_EQ(L->fAction, nrwLayoutSizeBottomRight);
    Modified = 0;
    Down(A, 150, 90);
    // The dragged corner goes to (203, 99) and snaps to (200, 96), while the top left stays at
    // (50, 50), off the grid. That makes 200 - 50 = 150 wide and 96 - 50 = 46 high.
    Move(A, 203, 99);
    Up(A, 203, 99);
    EXPECT_EQ(Bounds(A), "50,50 150x46");
    EXPECT_EQ(Modified, 1);

    // A single edge: the right one, snapped in x only.
    Move(A, 200, 73);
    // The box now ends at 200 across and 96 down, so the middle of its right edge is at y 50 + 46
    // / 2 = 73.
    ASSERT_EQ(L->fAction, nrwLayoutSizeRight);
    Down(A, 200, 73);
    // 229 snaps to 232, which gives a width of 232 - 50 = 182. The pointer also drifts 4 pixels
    // down, and that must leave the height at 46.
    Move(A, 229, 77);
    Up(A, 229, 77);
    EXPECT_EQ(Bounds(A), "50,50 182x46");

    // The top edge past the bottom: a negative height is kept by the control as 0.
    Move(A, 141, 50);
    // The middle of the top edge is at x 50 + 182 / 2 = 141.
    ASSERT_EQ(L->fAction, nrwLayoutSizeTop);
    Down(A, 141, 50);
    // The top goes to 130 and snaps to 128. The bottom stays at 96, so the height would come to
    // -32.
    Move(A, 141, 130);
    Up(A, 141, 130);
    EXPECT_EQ(A->Top(), 128);
}

// ---- Section lines, guides, status ----------------------------------------------------------------

TEST_F(PointerTest, SectionLinesStopAboveTheirItemsAndMoveWhatLiesBelow) {
    // The default bands end at 50, 70, 90, 110 and 130. Slot 8 is the detail, from 70 to 90.
    L->ResetLayout(true);
    ASSERT_EQ(L->GetSectionBottom(8), 90);
    TnrwSection* Detail = L->Sections[8].Section;
    TnrwLabel* In = Label(QStringLiteral("In"), 10, 72, 50, 13);  // bottom 85
    TnrwLabel* Below = Label(QStringLiteral("Below"), 10, 95, 50, 10);
    TnrwGuide* G = L->PlaceGuide(nrwGuideHorizontal, 100);
    L->ScanControls(L.get(), nrwScanSelectNone);

    Down(Detail, 5, 90);
    // The press works out how far up the line may go: the bottom of In, 85, less 1.
    EXPECT_EQ(L->SectionMin(), 84);
    // 86 is still within the limit. The line goes up by 4 and takes along what lies below it:
    // Below from 95 to 91, the guide from 100 to 96.
    Move(Detail, 5, 86);
    Move(Detail, 5, 80);  // refused: stays at 86
    Up(Detail, 5, 80);
    EXPECT_EQ(Detail->Top(), 86);
    EXPECT_EQ(Below->Top(), 91);

    // Down by 30 this time: Below 91 + 30 = 121, the guide 96 + 30 = 126, the line of slot 50 110
    // - 4 + 30 = 136. In lies inside the band and keeps its place.
    Drag(Detail, 5, 86, 5, 116);
    EXPECT_EQ(Detail->Top(), 116);
    EXPECT_EQ(Below->Top(), 121);
    EXPECT_EQ(G->Top(), 126);
    EXPECT_EQ(L->Sections[50].Section->Top(), 136);
    EXPECT_EQ(In->Top(), 72);
}

TEST_F(PointerTest, GuidesComeFromTheRulersAndGoWhenDraggedOffThePage) {
    // The rulers: a press starts the drag only past the drag distance.
    L->FrameMouseDown(L->FrameBox(), mbLeft, {}, 60, 10);
    // The press settles the kind of guide; the guide itself is made later, when the frame is
    // dropped on the page.
    EXPECT_EQ(L->GuideMode, nrwGuideHorizontal);
    L->FrameMouseMove(L->FrameBox(), {}, 61, 10);
    EXPECT_FALSE(rtl::Dragging());
    L->FrameMouseUp(L->FrameBox(), mbLeft, {}, 61, 10);
    // The drop is called directly with the frame as its source, as no drag is under way. A
    // horizontal guide takes the y of the drop, 200, and ignores its x; the vertical one below
    // takes x 120 and ignores y 40.
    L->PageDragDrop(L->PageBox(), L->FrameBox(), 30, 200);
    L->FrameMouseDown(L->FrameBox(), mbLeft, {}, 40, 30);
    EXPECT_EQ(L->GuideMode, nrwGuideVerticle);
    L->PageDragDrop(L->PageBox(), L->FrameBox(), 120, 40);
    // A press outside both rulers leaves the mode as the last one set it.
    L->FrameMouseDown(L->FrameBox(), mbLeft, {}, 40, 10);  // neither ruler
    EXPECT_EQ(L->GuideMode, nrwGuideVerticle);

    const std::vector<TnrwGuide*> Gs = Guides();
    ASSERT_EQ(Gs.size(), 2u);
    // The order of the children is not taken for granted: H is found by its mode, and V is the
    // other one.
    TnrwGuide* H = Gs[0]->Mode() == nrwGuideHorizontal ? Gs[0] : Gs[1];
    TnrwGuide* V = H == Gs[0] ? Gs[1] : Gs[0];
    // A guide runs across the whole panel and is 1 pixel thick.
    EXPECT_EQ(Bounds(H), S(QStringLiteral("0,200 %1x1").arg(L->PagePanel()->Width())));
    EXPECT_EQ(H->Cursor(), -15);
    EXPECT_EQ(Bounds(V), S(QStringLiteral("120,0 1x%1").arg(L->PagePanel()->Height())));
    EXPECT_EQ(V->Cursor(), -14);
    EXPECT_EQ(L->PagePanel()->Controls(0), L->PageBox());

    Drag(H, 10, 200, 10, 250);
    EXPECT_EQ(H->Top(), 250);
    // At x 0 a vertical guide already counts as off the page. From here on V is not touched again,
    // and neither is H after its last drag; Guides() alone tells what is left.
    Drag(V, 120, 10, 0, 10);
    EXPECT_EQ(Guides().size(), 1u);
    Drag(H, 10, 250, 10, -3);
    EXPECT_TRUE(Guides().empty());
}

TEST_F(PointerTest, MovedItemsSnapToGuidesWithinSevenPixels) {
    L->PlaceGuide(nrwGuideHorizontal, 200);
    struct Case {
        Integer Height, TopAfterMove, Expected;
    };
    // Bottom 5 above -> on the guide; top 3 below -> guide + 1; a low item whose bottom is near.
    const Case Cases[] = {{20, 175, 180}, {20, 203, 201}, {3, 203, 197}, {20, 150, 150}};
    // With the guide at 200, 175 + 20 = 195 ends 5 above it, so the top becomes 180. A top of 203
    // becomes 201. The label 3 high spans 203 to 206: both edges are near and the bottom wins, 200
    // - 3 = 197. From 150 the bottom, 170, is 30 away and nothing snaps.
    for (const Case& C : Cases) {
        // The reset removes the label of the round before, so the name A is free again.
        L->ResetLayout(false);
        L->PlaceGuide(nrwGuideHorizontal, 200);
        TnrwLabel* A = Label(QStringLiteral("A"), 10, 10, 50, C.Height);
        // The press is at y 11, 1 below the label's top, so the pointer must end 1 below the
        // wanted top: 176 for a top of 175.
        Drag(A, 20, 11, 20, 11 + C.TopAfterMove - 10);
        EXPECT_EQ(A->Top(), C.Expected) << C.Height << " " << C.TopAfterMove;
    }
}

TEST_F(PointerTest, TheStatusLineShowsTheSectionAndThePointer) {
    L->ResetLayout(true);
    // A y of 80 lies in the detail band, from 70 to 90. The 900 further down is past the last line
    // at 130, where there is no section to describe.
    Move(L->PageBox(), 33, 80);
    EXPECT_EQ(S(L->MsgLabel()->Caption()), S(L->GetSectionDesc(8)));
    EXPECT_EQ(S(L->XLabel()->Caption()), "X: 33");
    EXPECT_EQ(S(L->YLabel()->Caption()), "Y: 80");
    Move(L->PageBox(), 33, 900);
    EXPECT_EQ(S(L->MsgLabel()->Caption()), "");
}

// ---- Painting --------------------------------------------------------------------------------------

TEST_F(PointerTest, ThePageShowsMarginsAndGridTicks) {
    // The margins are in inches, so 0.5 is 48 pixels here. They belong to the report's page and
    // reach the surface through SetReport.
    R->Page()->SetMarginLeft(0.5);
    R->Page()->SetMarginTop(0.5);
    L->SetReport(R.get());
    Grid8x16();
    const QImage I = L->PageBox()->PaintImage();
    // The probes keep clear of the ticks: 200 lies between the grid rows 192 and 208, and 201 is
    // one past the column at 200.
    EXPECT_EQ(I.pixelColor(48, 200), QColor(Qt::red));
    EXPECT_EQ(I.pixelColor(201, 48), QColor(Qt::red));
    // Ticks below grid points: column 10 is 3 long, 5 is 2, 1 is 1.
    auto Black = [&](int x, int y) { return I.pixelColor(x, y) == QColor(Qt::black); };
    // Row 10 of the grid is at 10 * 16 = 160, and columns 10, 5 and 1 are at 80, 40 and 8. Each
    // check ends with the first pixel after the tick, so one that is too long fails as well.
    EXPECT_TRUE(Black(80, 160) && Black(80, 162) && !Black(80, 163));
    EXPECT_TRUE(Black(40, 160) && Black(40, 161) && !Black(40, 162));
    EXPECT_TRUE(Black(8, 160) && !Black(8, 161));
}

TEST_F(PointerTest, TheSectionStripShortensLabelsThatDoNotFit) {
    L->ResetLayout(true);
    // Whether a text fits depends on the font, so the canvas that measures gets the same one for
    // the whole test.
    TBitmap B;
    B.Canvas()->Font()->SetName(QStringLiteral("Arial"));
    B.Canvas()->Font()->SetSize(8);
    B.Canvas()->Font()->SetStyle(TFontStyles{fsBold});
    // Report header 50 high: the abbreviation or a cut text; bands of 20 or less show nothing.
    const QString Head = L->SectionStripText(0, B.Canvas());
    EXPECT_FALSE(Head.isEmpty());
    // The width of the text is held against the height of the band less 2: 50 - 2 = 48.
    EXPECT_LT(B.Canvas()->TextWidth(Head), 48);
    EXPECT_NE(S(Head), S(L->GetSectionDesc(0)));
    EXPECT_EQ(S(L->SectionStripText(8, B.Canvas())), S(L->GetSectionAbbrev(8)));
    L->AddSection(nrwDetail, nrwHeader, 11, QString());  // 9 available: no label
    // The added detail is expected in the slot after the first one. The height of 11, asserted
    // next, shows that Low is really the new band.
    const Integer Low = L->GetSectionIndex(nrwDetail, nrwHeader, QString()) + 1;
    ASSERT_EQ(L->GetSectionHeight(Low), 11);
    EXPECT_EQ(S(L->SectionStripText(Low, B.Canvas())), "");
    std::unique_ptr<TBitmap> Strip = L->SectionStrip();
    EXPECT_EQ(Strip->Width(), 30);
}

// ---- Drops from the Page Designer -------------------------------------------------------------------

class DropTest : public PointerTest {
protected:
    // The model has one table with two fields: VALOR brings an alignment, a caption and a width of
    // its own, OBS is a memo declared with size 0. Report, model and table mode are in place
    // before the surface gets the report, and the form comes last.
    void SetUp() override {
        PointerTest::SetUp();
        TnpqTable* T = Model.Tables(Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("VENDAS"),
                                                      QStringLiteral("VENDAS")));
        T->CreateField(QStringLiteral("VALOR"), QStringLiteral("VALOR"), ftFloat, 12);
        T->FieldByAlias(QStringLiteral("VALOR"))->SetAlignment(taRightJustify);
        T->FieldByAlias(QStringLiteral("VALOR"))->SetCaption(QStringLiteral("Valor total"));
        T->CreateField(QStringLiteral("OBS"), QStringLiteral("OBS"), ftMemo, 0);
        // The report gets the address of a member of this fixture, which lives on until after
        // TearDown.
        R->SetDataModel(&Model);
        R->SetUseTable(nrwCursor);
        L->SetReport(R.get());
        // The form has no owner, so the fixture must delete it.
        D = new TfrmnrwDesign(nullptr);
        L->SetDesignerForm(D);
        L->SetDesigner(nrwDesignerShow);
    }
    // The surface was given the form, so it goes first and the form after it. The base class then
    // resets L once more, which does nothing to an empty pointer.
    void TearDown() override {
        L.reset();
        delete D;
        PointerTest::TearDown();
    }
    // A drop takes the selected entries of a list, so the whole list is selected here, entries
    // that were there before included.
    void Fill(TListBox* List, std::initializer_list<const char*> Entries) {
        for (const char* E : Entries) {
            List->Items()->Add(QString::fromUtf8(E));
        }
        for (Integer i = 0; i < List->Items()->Count(); ++i) {
            List->SetSelected(i, true);
        }
    }
    // The items in page order as name, caption, top and width, for instance DATA=[DATA]@100 w30,
    // joined by bars. An empty page gives an empty text.
    std::string Labels() const {
        QStringList Out;
        for (const TnrwControl* C : L->ItemControls()) {
            Out << QStringLiteral("%1=%2@%3 w%4").arg(C->ObjectName(), C->Caption()).arg(C->Top()).arg(C->Width());
        }
        return S(Out.join(u'|'));
    }

    TnpqDBXDataModel Model;
    TfrmnrwDesign* D = nullptr;
};

TEST_F(DropTest, FieldsDropAsCaptionAndDataLabels) {
    // VALOR is known to the model and NADA is not; both must still arrive on the page.
    Fill(D->lstFields, {"VENDAS.VALOR", "NADA"});
    L->PageDragDrop(L->PageBox(), D->lstFields, 10, 100);
    const Integer W = L->CharsToPixels(12);
    // Two labels per field, 20 apart: 100 and 120 for VALOR, 140 and 160 for NADA. The first shows
    // the caption from the model, or the name itself for the unknown field, whose labels are 30
    // wide. The second holds the name in brackets.
    EXPECT_EQ(Labels(), S(QStringLiteral("VENDAS.VALOR Legenda=Valor total@100 w%1|VENDAS.VALOR=[VENDAS.VALOR]@120 "
                                         "w%1|NADA Legenda=NADA@140 w30|NADA=[NADA]@160 w30")
                              .arg(W)));
    EXPECT_EQ(dynamic_cast<TnrwLabel*>(Item(QStringLiteral("VENDAS.VALOR")))->Alignment(), npqaRightJustify);
    EXPECT_EQ(dynamic_cast<TnrwLabel*>(Item(QStringLiteral("NADA")))->Alignment(), L->DefaultAlignment);
    // Whatever the placing does with this switch, it must be on afterwards, or later clashes of
    // names would go unreported.
    EXPECT_TRUE(L->ShowCheckNameError);
    EXPECT_EQ(D->SelectedCount(), 4);

    // With a function and without caption labels.
    L->ResetLayout(false);
    D->chkCaption->SetChecked(false);
    D->cmbCalculate->SetItemIndex(1);
    // The list keeps its selection through the reset, so the same drop can be made again, and the
    // names are free.
    L->PageDragDrop(L->PageBox(), D->lstFields, 10, 100);
    EXPECT_EQ(S(Item(QStringLiteral("VENDAS.VALOR"))->Caption()), "@Sum([VENDAS.VALOR])");
}

TEST_F(DropTest, ParametersAndOddDropsAndNoDesigner) {
    Fill(D->lstParams, {"DATA"});
    L->PageDragDrop(L->PageBox(), D->lstParams, 10, 100);
    EXPECT_EQ(Labels(), "DATA=[DATA]@100 w30");

    // A list without selection, an unknown source: nothing.
    L->ResetLayout(false);
    // lstVars was not filled, so it has nothing selected.
    L->PageDragDrop(L->PageBox(), D->lstVars, 10, 100);
    TLabel Other(nullptr);
    L->PageDragDrop(L->PageBox(), &Other, 10, 100);
    EXPECT_EQ(Labels(), "");

    // A tool dropped places its item and disarms the tool.
    D->cmdCircle->Click();
    L->PageDragDrop(L->PageBox(), D->cmdCircle, 10, 100);
    EXPECT_EQ(Labels(), "Círculo1=@100 w80");
    EXPECT_EQ(D->PlaceSender, nullptr);
    EXPECT_TRUE(D->cmdPointer->Down());

    // The list that worked at the start of the test is still filled and selected; with the
    // designer closed it drops nothing.
    L->SetDesigner(nrwDesignerClose);
    L->ResetLayout(false);
    L->PageDragDrop(L->PageBox(), D->lstParams, 10, 100);
    EXPECT_EQ(Labels(), "");
}

TEST_F(DropTest, AnArmedToolPlacesAtTheClickAndStaysArmedOnlyWithShift) {
    D->cmdLabel->Click();
    ASSERT_EQ(D->PlaceSender, D->cmdLabel);
    // The press alone places the label, with no release sent, and Shift keeps the tool for the
    // second one.
    Down(L->PageBox(), 20, 30, TShiftState{ssShift});
    EXPECT_EQ(D->PlaceSender, D->cmdLabel);
    Down(L->PageBox(), 20, 60);
    EXPECT_EQ(D->PlaceSender, nullptr);
    EXPECT_TRUE(D->cmdPointer->Down());
    EXPECT_EQ(Labels(), "Etiqueta1=Etiqueta@30 w130|Etiqueta2=Etiqueta@60 w130");
    // Two labels stand on the page but one is selected, unlike labels placed by calls one after
    // the other, which add up.
    EXPECT_EQ(L->SelectedCount(), 1);
}

TEST_F(DropTest, FieldInformationByDataSource) {
    // The start values are ones the first lookup does not give, so a result left unwritten is
    // noticed.
    TnpqAlignment A = npqaCenter;
    QString Caption = QStringLiteral("untouched");
    Integer Width = -1;
    ASSERT_TRUE(L->GetACWByField(QStringLiteral("VENDAS.VALOR"), A, Caption, Width));
    EXPECT_EQ(A, npqaRightJustify);
    EXPECT_EQ(S(Caption), "Valor total");
    EXPECT_EQ(Width, L->CharsToPixels(12));
    ASSERT_TRUE(L->GetACWByField(QStringLiteral("VENDAS.OBS"), A, Caption, Width));
    EXPECT_EQ(A, npqaJustification);
    EXPECT_EQ(Width, L->CharsToPixels(Model.Tables(0)->FieldByAlias(QStringLiteral("OBS"))->DataSize()));
    // A field without its table, an unknown table, and an unknown field of a known table. A failed
    // lookup leaves the caption alone, so a caller may keep its own.
    for (const char* Bad : {"VALOR", "X.VALOR", "VENDAS.NADA"}) {
        Caption = QStringLiteral("untouched");
        EXPECT_FALSE(L->GetACWByField(QString::fromLatin1(Bad), A, Caption, Width)) << Bad;
        EXPECT_EQ(S(Caption), "untouched");
    }

    // Query mode reads the query value; DLL mode answers false.
    R->SetUseTable(nrwQuery);
    // A query value is asked for by its own name, without a table. Alignment and width are then
    // those of the value, 7 characters, and not the 12 of the field behind it.
    TnpqQuery* Q = R->Queries(0);
    Q->AddTable(QStringLiteral("VENDAS"), QStringLiteral("VENDAS"));
    Q->AddValue(QStringLiteral("VENDAS"), QStringLiteral("VALOR"), QStringLiteral("VALOR"));
    Q->Values(0)->SetAlignment(taCenter);
    Q->Values(0)->SetWidth(7);
    ASSERT_TRUE(L->GetACWByField(QStringLiteral("VALOR"), A, Caption, Width));
    EXPECT_EQ(A, npqaCenter);
    EXPECT_EQ(Width, L->CharsToPixels(7));
    R->SetUseTable(nrwOnlyDLL);
    Width = -5;
    EXPECT_FALSE(L->GetACWByField(QStringLiteral("VALOR"), A, Caption, Width));
    EXPECT_EQ(Width, -5);

    // One character takes one grid step: 10 * 6 = 60 and 3 * 6 = 18. A count of 0 or less gives
    // the width of 10 characters, so a field without a length still gets a label with some width.
    L->SetGridX(6.0);
    L->SetGrid(nrwGridCustom);
    EXPECT_EQ(L->CharsToPixels(10), 60);
    EXPECT_EQ(L->CharsToPixels(3), 18);
    EXPECT_EQ(L->CharsToPixels(0), 60);
    EXPECT_EQ(L->CharsToPixels(-2), 60);
}

// ---- Names and tools --------------------------------------------------------------------------------

TEST_F(DropTest, NamesAreNumberedAndTakenNamesReported) {
    EXPECT_EQ(S(L->PlaceLabel(QString(), QStringLiteral("a"), 0, 0, 10, 10, 255)), "Etiqueta1");
    EXPECT_EQ(S(L->PlaceLabel(QString(), QStringLiteral("b"), 0, 0, 10, 10, 255)), "Etiqueta2");
    // Names are compared without regard to case, and false means taken.
    EXPECT_FALSE(L->CheckName(QStringLiteral("ETIQUETA1"), false));
    // The date tool brings a name of its own, so the first item has no number and the second gets
    // 1.
    EXPECT_EQ(S(L->PlaceObject(D->cmdDate, 0, 0)), "Data");
    EXPECT_EQ(S(L->PlaceObject(D->cmdDate, 0, 0)), "Data1");  // silently
    EXPECT_TRUE(L->ShowCheckNameError);
    L->PlaceLabel(QStringLiteral("Total"), QString(), 0, 0, 10, 10, 255);
    // The answer to the dialog has to be in the script before the call that opens it.
    ExpectError(QStringLiteral("Erro: O nome de objeto [Total] já está uso."));
    EXPECT_EQ(S(L->PlaceLabel(QStringLiteral("Total"), QString(), 0, 0, 10, 10, 255)), "Total1");
}

TEST_F(DropTest, EachToolPlacesItsItem) {
    struct Case {
        TSpeedButton* Tool;
        const char* Name;
        const char* Caption;
        TnrwLayoutObject Type;
        Integer Height, Width;
    };
    // Height comes before width in each row, while Bounds writes the width first: 16, 130 is
    // expected as 130x16.
    const Case Cases[] = {
        {D->cmdLabel, "Etiqueta1", "Etiqueta", nrwLayoutLabel, 16, 130},
        {D->cmdMemo, "Memorando1", "", nrwLayoutMemo, 100, 200},
        {D->cmdRichEditor, "Texto Pequeno1", "Etiqueta", nrwLayoutRichText, 100, 200},
        {D->cmdDate, "Data", "@Date", nrwLayoutLabel, 16, 130},
        {D->cmdTime, "Tempo", "@Time", nrwLayoutLabel, 16, 130},
        {D->cmdPageNo, "Página Inválida", "@PageNo", nrwLayoutLabel, 16, 130},
        {D->cmdPageCount, "Contador de Página", "@PageCount", nrwLayoutLabel, 16, 130},
        {D->cmdRectangle, "Retângulo1", "", nrwLayoutRectangle, 80, 180},
        {D->cmdCircle, "Círculo1", "", nrwLayoutCircle, 80, 80},
        {D->cmdHorzLine, "Linha horizontal1", "", nrwLayoutHorzLine, 14, 300},
        {D->cmdVertLine, "Linha Vertical1", "", nrwLayoutVertLine, 300, 14},
        {D->cmdImage, "Imagem1", "", nrwLayoutImage, 118, 180},
        {D->cmdBarCode, "Barcode1", "", nrwLayoutBarcode, 100, 200},
        {D->cmdGrafico, "Gráfico1", "", nrwLayoutGrafico, 100, 200},
    };
    // Only the image tool asks for a file. The user cancels, and the image must still be placed at
    // its usual size.
    Script.ExpectOpenFile(QStringLiteral("Selecionar Imagem")).Cancel();
    for (const Case& C : Cases) {
        const QString Name = L->PlaceObject(C.Tool, 5, 7);
        // This has to be an assertion, since the item found under the name is used right after it.
        ASSERT_EQ(S(Name), C.Name);
        TnrwControl* I = Item(Name);
        EXPECT_EQ(I->ObjectType(), C.Type) << C.Name;
        EXPECT_EQ(Bounds(I), S(QStringLiteral("5,7 %1x%2").arg(C.Width).arg(C.Height))) << C.Name;
        if (C.Type == nrwLayoutLabel || C.Type == nrwLayoutRichText) {
            EXPECT_EQ(S(I->Caption()), C.Caption);
        }
    }
    const auto Requests = Script.FileRequests();
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(S(Requests[0].Filter), "Bitmap Images (*.BMP)|*.BMP|All Files (*.*)|*.*");
    // The pointer button places nothing, which the empty name says.
    EXPECT_EQ(S(L->PlaceObject(D->cmdPointer, 0, 0)), "");

    // The last two numbers are height and width, so 14 by 300 lies and 300 by 14 stands. With
    // equal sides the line counts as horizontal.
    EXPECT_EQ(Item(L->PlaceLine(QString(), 0, 0, 14, 300))->ObjectType(), nrwLayoutHorzLine);
    EXPECT_EQ(Item(L->PlaceLine(QString(), 0, 0, 300, 14))->ObjectType(), nrwLayoutVertLine);
    EXPECT_EQ(Item(L->PlaceLine(QString(), 0, 0, 20, 20))->ObjectType(), nrwLayoutHorzLine);
    ExpectError(QStringLiteral("Erro: Não foi possível encontrar x.bmp."));
    // The count is taken first to show that a file not found leaves no half-made item behind.
    const Integer Count = L->GetControlCount();
    EXPECT_EQ(S(L->PlaceImage(QString(), QStringLiteral("x.bmp"), 0, 0, 10, 10)), "");
    EXPECT_EQ(L->GetControlCount(), Count);
}

// ---- Editing -------------------------------------------------------------------------------------------

TEST_F(PointerTest, EditingActsOnTheSelectedItemsByKind) {
    TnrwLabel* A = Label(QStringLiteral("A"), 0, 0);
    auto* Bar = dynamic_cast<TnrwBarCode*>(Item(L->PlaceBarcode(QStringLiteral("B"), QString(), 0, 0, 50, 50)));
    ASSERT_EQ(L->SelectedCount(), 2);
    Modified = 0;
    // Label and barcode both take the text and one change is reported. The result is true because
    // of the label: with the barcode alone, further down, the text changes as well but the result
    // is false.
    EXPECT_TRUE(L->EditCaption(QStringLiteral("123")));
    EXPECT_EQ(S(A->Caption()), "123");
    EXPECT_EQ(S(Bar->BarCode()->Bar_Caption), "123");
    EXPECT_EQ(Modified, 1);
    A->SetSelected(nrwSelectedNone);
    L->ScanControls(L.get(), nrwScanSelectNone);
    L->SelectObject(QStringLiteral("B"));
    EXPECT_FALSE(L->EditCaption(QStringLiteral("456")));
    EXPECT_EQ(S(Bar->BarCode()->Bar_Caption), "456");

    // Names, kinds and fonts end at once, reporting nothing.
    Modified = 0;
    const QString V = QStringLiteral("x");
    for (TnrwValueType T : {nrwValueName, nrwValueType, nrwValueFont}) {
        EXPECT_FALSE(L->EditObject(T, &V));
    }
    EXPECT_EQ(Modified, 0);

    // Nothing selected: fonts and alignment become the defaults of later labels.
    L->ScanControls(L.get(), nrwScanSelectNone);
    EXPECT_FALSE(L->EditFont(QStringLiteral("Arial"), 14, TFontStyles{fsBold}, clRed));
    EXPECT_FALSE(L->EditAlignment(npqaCenter));
    // The label takes the defaults as it is placed. It is then the selected item, so the edits
    // that follow act on it.
    TnrwLabel* C = Label(QStringLiteral("C"), 0, 0);
    EXPECT_EQ(S(C->Font()->Name()), "Arial");
    EXPECT_EQ(C->Font()->Size(), 14);
    EXPECT_EQ(C->Alignment(), npqaCenter);
    // A colour of -1 is replaced by the default foreground.
    EXPECT_TRUE(L->EditFont(QStringLiteral("Courier New"), 9, TFontStyles{}, -1));
    EXPECT_EQ(C->Font()->Size(), 9);
    EXPECT_EQ(C->Font()->Color(), L->DefaultForeground);
    EXPECT_TRUE(L->EditAlignment(npqaRightJustify));
    // With an item selected the default must stay as it was, at the value set while nothing was
    // selected.
    EXPECT_EQ(L->DefaultAlignment, npqaCenter);

    // Colours and geometry.
    EXPECT_TRUE(L->EditBackground(clYellow));
    EXPECT_TRUE(L->EditLeft(33));
    EXPECT_EQ(C->Color(), clYellow);
    EXPECT_EQ(C->Left(), 33);
    EXPECT_FALSE(L->EditLineWidth(3));  // a label has no pen

    // Names and captions by name.
    EXPECT_FALSE(L->EditName(QStringLiteral("C"), QStringLiteral("  ")));
    // A blank name was refused above without a message; a taken one is refused with it. The name
    // [a] clashes with the label A, as case does not count.
    ExpectError(QStringLiteral("Erro: O nome de objeto [a] já está uso."));
    EXPECT_FALSE(L->EditName(QStringLiteral("C"), QStringLiteral("a")));
    EXPECT_TRUE(L->EditName(QStringLiteral("c"), QStringLiteral("Novo")));
    EXPECT_EQ(S(C->ObjectName()), "Novo");
    EXPECT_FALSE(L->EditName(QStringLiteral("Nada"), QStringLiteral("Outro")));
    L->PlaceMemo(QStringLiteral("M"), nullptr, 0, 0, 10, 10, 255);
    // The memo is found whatever the case of its name, but it does not take a caption this way.
    EXPECT_FALSE(L->EditCaptionByName(QStringLiteral("m"), QStringLiteral("z")));
    EXPECT_TRUE(L->EditCaptionByName(QStringLiteral("NOVO"), QStringLiteral("z")));
    EXPECT_EQ(S(C->Caption()), "z");
}

TEST_F(PointerTest, ShapesTakePenAndBrush) {
    auto* Sh = dynamic_cast<TnrwShape*>(Item(L->PlaceRectangle(QStringLiteral("R"), 0, 0, 10, 10)));
    // The rectangle was selected as it was placed, so the edits reach it without a click.
    EXPECT_TRUE(L->EditLineWidth(3));
    EXPECT_TRUE(L->EditLineStyle(psDash));
    EXPECT_TRUE(L->EditForeground(clBlue));
    EXPECT_TRUE(L->EditBackground(clGreen));
    EXPECT_FALSE(L->EditAlignment(npqaCenter));
    EXPECT_EQ(Sh->Pen()->Width(), 3);
    EXPECT_EQ(Sh->Pen()->Style(), psDash);
    EXPECT_EQ(Sh->Pen()->Color(), clBlue);
    EXPECT_EQ(Sh->Brush()->Color(), clGreen);
    EXPECT_TRUE(L->EditFont(QStringLiteral("Arial"), 20, TFontStyles{}, clRed));  // selected, untouched
    // The default font becomes the font of the page panel as well.
    EXPECT_TRUE(L->EditDefaultFont(QStringLiteral("Arial"), 11, TFontStyles{fsItalic}, clNavy));
    EXPECT_EQ(L->PagePanel()->Font()->Size(), 11);
}

}  // namespace
