// The design surface's popup menu, alignment and z-order operations, the private clipboard, and
// its three small windows: the grid setup, the align palette and the section editor. Headless,
// 96 pixels per inch, a letter page with margins of half an inch, dialogs answered by script.
#include <gtest/gtest.h>

#include "designer/nrwAlign.h"
#include "designer/nrwPage1.h"
#include "designer/nrwPage4.h"
#include "designer/nrwPage6.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/designer/LayoutTestSupport.h"
#include "tests/report/ReportFixture.h"

namespace {

using reporttest::S;

// Each test gets a fresh surface over the base fixture's report, places items through its public
// calls, runs one operation and reads back positions, order or the modified count. Placing an item
// also selects it and adds it to the selection, so the first one placed is the reference. Dialogs
// are modal, so their answers are queued in Script before the call that opens them.
class ArrangeTest : public reporttest::ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        rtl::Screen().SetPixelsPerInch(96);
        // The margins come before the surface is made. Half an inch at 96 pixels per inch is 48
        // pixels, the left and top margin that later expectations count from.
        for (auto Set : {&TnpqPage::SetMarginLeft, &TnpqPage::SetMarginTop, &TnpqPage::SetMarginRight,
                         &TnpqPage::SetMarginBottom}) {
            (R->Page()->*Set)(0.5);
        }
        L = std::make_unique<TnrwLayout>();
        L->SetReport(R.get());
        // Tests that expect the grid items to be off, or the setup window to open with "none"
        // ticked, rest on this.
        L->SetGrid(nrwGridNone);  // a report starts with its grid on
        L->OnModifyReport = [this](TObject*) { ++Modified; };
    }
    void TearDown() override {
        // The surface was given the report's raw pointer, so it is destroyed before the base
        // fixture cleans up.
        L.reset();
        ReportFixture::TearDown();
    }

    TnrwControl* Item(const QString& Name) const { return layouttest::ItemNamed(*L, Name); }
    // Takes width before height, while PlaceLabel wants height first, hence the swapped arguments.
    // The name doubles as the caption, and the item is looked up by the name that PlaceLabel
    // returns.
    TnrwControl* Label(const char* Name, Integer Left, Integer Top, Integer Width, Integer Height) {
        return Item(L->PlaceLabel(QString::fromLatin1(Name), QString::fromLatin1(Name), Left, Top, Height, Width, 255));
    }
    // Item names in page order.
    std::string Order() const {
        QStringList Out;
        for (const TnrwControl* C : L->ItemControls()) {
            Out << C->ObjectName();
        }
        return S(Out.join(u','));
    }
    std::string Pos(const TnrwControl* C) const {
        return S(QStringLiteral("%1,%2").arg(C->Left()).arg(C->Top()));
    }
    // Finds an item by component name, at any depth of the menu. It gives null for an unknown
    // name, and callers use the result unchecked.
    TMenuItem* Menu(const char* Name) const {
        return dynamic_cast<TMenuItem*>(L->PopupMenu()->FindComponent(QString::fromLatin1(Name)));
    }
    // The next prompt is a confirmation with Text, answered Yes or No.
    void ExpectConfirm(const QString& Text, bool Yes) {
        Script.ExpectModal().Do([Text, Yes](TModalWindow& W) {
            auto* Form = dynamic_cast<TnMessageForm*>(&W);
            ASSERT_NE(Form, nullptr);
            EXPECT_EQ(S(Form->GetMessage()), S(Text));
            TLiveWindow(W).Click(Yes ? QStringLiteral("button0") : QStringLiteral("button1"));
        });
    }

    std::unique_ptr<TnrwLayout> L;
    // Raised by OnModifyReport. Tests set it to zero just before the step they measure, so that
    // their own preparation is not counted.
    int Modified = 0;
};

// ---- Popup menu ---------------------------------------------------------------------------------

TEST_F(ArrangeTest, TheMenuHoldsItsItemsAndEnablesThemByTheSelection) {
    QStringList Captions;
    TMenuItem* Root = L->PopupMenu()->Items();
    for (int i = 0; i < Root->Count(); ++i) {
        Captions << Root->Items(i)->Caption();
    }
    EXPECT_EQ(S(Captions.join(u'|')), "Organizar Seções|Adicionar Objetos|Personalizar Objetos|Editar Legenda|-|"
                                      "Recortar|Copiar|Colar|&Limpar|Selecionar Tudo|-|Alinhar|-|"
                                      "Configuração do Relatório");
    EXPECT_EQ(Root->Items(0)->ShortCut(), VK_F5);
    EXPECT_EQ(Root->Items(3)->ShortCut(), VK_F8);
    TMenuItem* Align = Menu("popAlign");
    ASSERT_EQ(Align->Count(), 5);
    EXPECT_EQ(S(Align->Items(0)->Caption()), "Configurar grade");
    EXPECT_EQ(S(Align->Items(4)->Caption()), "Enviar para atrás");

    // The enabled states are worked out in the popup handler, so it is called before each reading.
    // The digits stand for cut, copy, paste, customise, edit caption and align to grid, in that
    // order.
    auto States = [&] {
        L->popMenuPopup(L->PopupMenu());
        std::string Out;
        for (const char* N : {"popCut", "popCopy", "popPaste", "popCustomizeObjects", "popEditCaption",
                              "popAlignToGrid"}) {
            Out += Menu(N)->Enabled() ? '1' : '0';
        }
        return Out;
    };
    // Nothing is selected, nothing has been copied and the grid is off.
    EXPECT_EQ(States(), "000000");
    L->PlaceRectangle(QStringLiteral("R"), 10, 10, 10, 10);
    EXPECT_EQ(States(), "110100");  // a shape: customise, not the caption
    // The last three digits still off need one step each: copying enables paste, a custom grid
    // enables align to grid, and a label in the selection enables the caption.
    L->CopyObjects();
    L->SetGrid(nrwGridCustom);
    Label("A", 0, 0, 10, 10);
    EXPECT_EQ(States(), "111111");

    // The surface passes the menu item itself on as Sender.
    TObject* Setup = nullptr;
    L->OnReportSetup = [&](TObject* Sender) { Setup = Sender; };
    Menu("popReportSetup")->Click();
    EXPECT_EQ(Setup, Menu("popReportSetup"));
}

// ---- Alignment ------------------------------------------------------------------------------------

TEST_F(ArrangeTest, AlignmentOperationsByTag) {
    // One row per operation: the Tag that selects it, then the expected "left,top" of each label.
    struct Case {
        int Tag;
        const char* A;
        const char* B;
        const char* C;
    };
    // Reference A (100, 60) 80 x 20, B (130, 90) 40 x 20, C (300, 75) 60 x 30; ML = MT = 48 on a
    // page 818 wide (the frame's page is 2 pixels wider than 8.5 inches).
    const Case Cases[] = {
        {1, "100,60", "100,90", "100,75"},  {2, "100,60", "120,90", "110,75"},
        {3, "280,60", "310,90", "480,75"},  {4, "100,60", "200,90", "300,75"},
        {5, "100,60", "140,90", "120,75"},  {6, "100,60", "130,60", "300,60"},
        {7, "100,60", "130,60", "300,55"},  {9, "100,60", "130,90", "300,75"},
        {10, "100,60", "130,60", "300,50"}, {11, "48,60", "48,90", "48,75"},
        {12, "691,60", "731,90", "711,75"},
    };
    for (const Case& K : Cases) {
        // Clears the items of the previous row, so that the names can be used again and A is once
        // more the first selected.
        L->ResetLayout(false);
        TnrwControl* A = Label("A", 100, 60, 80, 20);
        TnrwControl* B = Label("B", 130, 90, 40, 20);
        TnrwControl* C = Label("C", 300, 75, 60, 30);
        ASSERT_EQ(L->SelectedFirst(), A);
        Modified = 0;
        // AlignEvent reads the operation from the sender's Tag, so a bare panel can take the place
        // of a palette button.
        TPanel Button(nullptr);
        Button.SetTag(K.Tag);
        L->AlignEvent(&Button);
        EXPECT_EQ(Pos(A), K.A) << K.Tag;
        EXPECT_EQ(Pos(B), K.B) << K.Tag;
        EXPECT_EQ(Pos(C), K.C) << K.Tag;
        EXPECT_GE(Modified, 1) << K.Tag;
    }
}

TEST_F(ArrangeTest, SpacingNeedsThreeAndRoundsHalvesToEven) {
    TnrwControl* A = Label("A", 100, 60, 10, 10);
    TnrwControl* B = Label("B", 150, 60, 10, 10);
    // With two items there is nothing between the ends to move, so B stays.
    L->AlignSpaceEquallyHorizontally();
    EXPECT_EQ(B->Left(), 150);
    TnrwControl* C = Label("C", 301, 60, 10, 10);  // middle at 100 + 100.5
    L->AlignSpaceEquallyHorizontally();
    EXPECT_EQ(B->Left(), 200);
    // The two ends stay put and only the middle item moves. Rounding 100.5 gives 100 and 101.5
    // gives 102; plain rounding up would have given 101 in the first case.
    C->SetLeft(303);  // 101.5 -> 102
    L->AlignSpaceEquallyHorizontally();
    EXPECT_EQ(B->Left(), 202);
    EXPECT_EQ(A->Left(), 100);
}

TEST_F(ArrangeTest, BandOperationsUseTheSectionsAroundTheReference) {
    L->ResetLayout(true);
    const Integer a = L->GetSectionBottom(0), b = L->GetSectionBottom(1);
    Integer T = 0, Bo = 0;
    // Looks up the band around a vertical position and returns its edges in T and Bo. The last
    // argument tells whether horizontal guides count as edges too.
    L->GetTopBottom(a + 3, T, Bo, false);
    EXPECT_EQ(T, a);
    EXPECT_EQ(Bo, b);
    L->GetTopBottom(10, T, Bo, false);  // above every line: the top margin
    EXPECT_EQ(T, 48);
    L->PlaceGuide(nrwGuideHorizontal, a + 10);
    // The guide 10 below the section line now closes the band before b does.
    L->GetTopBottom(a + 3, T, Bo, true);
    EXPECT_EQ(Bo, a + 10);

    // Centre vertically in the page header.
    TnrwControl* A = Label("A", 100, a + 2, 20, 10);
    // Centring works with the whole section from a to b, in spite of the guide at a + 10. The 5 is
    // half the height of A.
    L->AlignCenterVerticallyInWindow();
    EXPECT_EQ(A->Top(), a + (b - a) / 2 - 5);

    // One item: the reference moves, and the report hears of it.
    Modified = 0;
    L->AlignTopsMargin();
    EXPECT_EQ(A->Top(), a);
    EXPECT_EQ(Modified, 1);
    L->AlignBottomsMargin();
    EXPECT_EQ(A->Top(), a + 10 - 10);  // the guide narrows the band

    // Close the gap above; move the line below onto the bottom.
    const Integer d8 = L->GetSectionBottom(8);
    TnrwControl* D = Label("D", 10, b + 6, 20, 8);
    // A is still selected from its placing and would otherwise take part in the next operations.
    L->ScanControls(L.get(), nrwScanSelectNone);
    L->SelectObject(QStringLiteral("D"));
    // D starts 6 below b. It moves up to b and the section's lower line follows by the same 6, so
    // the space under D is kept.
    L->AlignMarginTops();
    EXPECT_EQ(D->Top(), b);
    EXPECT_EQ(L->GetSectionBottom(8), d8 - 6);
    // Here the line moves and the item does not: the section ends at the bottom of D, b + 8.
    L->AlignMarginBottoms();
    EXPECT_EQ(L->GetSectionBottom(8), b + 8);
}

TEST_F(ArrangeTest, ZOrderAndGridAlignmentReportTheirChange) {
    Label("W", 0, 0, 10, 10);
    Label("X", 0, 0, 10, 10);
    Label("Y", 0, 0, 10, 10);
    Label("Z", 0, 0, 10, 10);
    L->ScanControls(L.get(), nrwScanSelectNone);
    L->SelectObject(QStringLiteral("X"));
    L->SelectObject(QStringLiteral("Y"));
    Modified = 0;
    // X and Y move as a pair and keep their order among themselves, in both directions.
    L->AlignBringToFront();
    EXPECT_EQ(Order(), "W,Z,X,Y");
    L->AlignSendToBack();
    EXPECT_EQ(Order(), "X,Y,W,Z");
    // Sending to back must stop in front of the page box, which stays the rearmost child; items
    // behind it would be covered by the page.
    EXPECT_EQ(L->PagePanel()->Controls(0), L->PageBox());
    EXPECT_EQ(Modified, 2);

    L->SetGridX(8);
    L->SetGridY(16);
    L->SetGrid(nrwGridCustom);
    TnrwControl* G = Label("G", 13, 21, 30, 30);  // corners (13, 21) and (43, 51)
    L->ScanControls(L.get(), nrwScanSelectNone);
    L->SelectObject(QStringLiteral("G"));
    Modified = 0;
    // Both corners snap to the nearest grid point on their own, so the size can change. With steps
    // of 8 and 16, (13, 21) goes to (16, 16) and (43, 51) to (40, 48), which leaves 24 x 32.
    L->popAlignToGridClick(nullptr);
    EXPECT_EQ(S(QStringLiteral("%1,%2 %3x%4").arg(G->Left()).arg(G->Top()).arg(G->Width()).arg(G->Height())),
              "16,16 24x32");
    EXPECT_EQ(Modified, 1);
}

// ---- Clipboard ---------------------------------------------------------------------------------------

TEST_F(ArrangeTest, CopiesStayInMemoryAndPasteWithNewNames) {
    // Puts foreign text on the system clipboard, to show at the end of the pastes that copying did
    // not touch it.
    Script.SetClipboardText(QStringLiteral("from another program"));
    auto* T = dynamic_cast<TnrwLabel*>(Label("Total", 40, 50, 60, 16));
    T->SetColor(clYellow);
    T->Font()->SetName(QStringLiteral("Arial"));
    T->Font()->SetSize(13);
    EXPECT_TRUE(L->CopyObjects());
    L->ScanControls(L.get(), nrwScanSelectNone);
    EXPECT_FALSE(L->CopyObjects());  // nothing selected: the copies stay
    Modified = 0;
    // Each paste reads the kept copies afresh and shifts them by 4 from the original place, so two
    // pastes land on the same spot, 44,54, instead of drifting.
    EXPECT_TRUE(L->PasteObjects());
    EXPECT_TRUE(L->PasteObjects());
    EXPECT_EQ(Order(), "Total,Etiqueta1,Etiqueta2");
    EXPECT_GE(Modified, 2);
    auto* P1 = dynamic_cast<TnrwLabel*>(Item(QStringLiteral("Etiqueta1")));
    auto* P2 = dynamic_cast<TnrwLabel*>(Item(QStringLiteral("Etiqueta2")));
    ASSERT_NE(P1, nullptr);
    ASSERT_NE(P2, nullptr);
    EXPECT_EQ(Pos(P1), "44,54");
    EXPECT_EQ(Pos(P2), "44,54");
    EXPECT_EQ(S(P1->Caption()), "Total");
    EXPECT_EQ(P1->Color(), clYellow);
    EXPECT_EQ(S(P1->Font()->Name()), "Arial");
    EXPECT_EQ(P1->Font()->Size(), 13);
    EXPECT_EQ(P1->Selected(), nrwSelectedNone);  // the second paste cleared the first one's
    EXPECT_EQ(P2->Selected(), nrwSelectedSingle);
    EXPECT_EQ(S(Script.ClipboardText()), "from another program");

    // Cut takes copies and deletes without asking; the copies survive pastes.
    L->ScanControls(L.get(), nrwScanSelectNone);
    L->SelectObject(QStringLiteral("Total"));
    L->SelectObject(QStringLiteral("Etiqueta1"));
    // The cut replaces the earlier copy of Total, so from here on a paste brings two items.
    EXPECT_TRUE(L->CutObjects());
    EXPECT_EQ(Order(), "Etiqueta2");
    L->PasteObjects();
    L->PasteObjects();
    // Etiqueta2 plus two pastes of two items. Only the pair from the last paste is selected, and
    // being two they are marked as multiple.
    EXPECT_EQ(L->GetControlCount(), 5);
    EXPECT_EQ(L->SelectedCount(), 2);
    ASSERT_NE(L->SelectedFirst(), nullptr);
    EXPECT_EQ(L->SelectedFirst()->Selected(), nrwSelectedMultiple);
}

TEST_F(ArrangeTest, ACopyThatCannotBeReadIsSkippedWithItsMessage) {
    Label("A", 10, 10, 20, 10);
    ASSERT_TRUE(L->CopyObjects());
    // A control of a class the page does not stream comes first among the copies.
    auto* Odd = new TnrwControl(L->InternalClipboard());
    Odd->SetParent(L->InternalClipboard());
    // Pastes go through the copies from the back, so the unreadable one is met before the label.
    // The label arriving as Etiqueta1 then proves that the paste went on after the message.
    Odd->SendToBack();
    std::string Shown;
    Script.ExpectModal().Do([&](TModalWindow& W) {
        auto* Form = dynamic_cast<TnMessageForm*>(&W);
        ASSERT_NE(Form, nullptr);
        Shown = S(Form->GetMessage());
        TLiveWindow(W).Click(QStringLiteral("button0"));
    });
    EXPECT_TRUE(L->PasteObjects());
    EXPECT_FALSE(Shown.empty());
    EXPECT_EQ(Order(), "A,Etiqueta1");
}

// ---- Grid setup ------------------------------------------------------------------------------------

TEST_F(ArrangeTest, GridSetupShowsPresetsAndChecksItsBoxes) {
    TfrmnrwCfgGrid D(nullptr);
    EXPECT_EQ(S(D.Caption()), "Configurar grade");
    // The presets match 96 divided by the number in the button's name: 96 / 12 = 8 across and 96 /
    // 8 = 12 down. A value without a preset, such as 7.5, selects the custom button and opens its
    // box.
    D.SetConfig(true, 8, 12);
    EXPECT_TRUE(D.rb12cpp->Checked());
    EXPECT_TRUE(D.rb8lpp->Checked());
    EXPECT_FALSE(D.edtHIndex->Enabled());
    D.SetConfig(true, 7.5, 16);
    EXPECT_TRUE(D.rbHCustom->Checked());
    EXPECT_EQ(S(D.edtHIndex->Text()), "7,5");
    EXPECT_TRUE(D.edtHIndex->Enabled());
    EXPECT_TRUE(D.rb6lpp->Checked());
    // The first element names std::pair so that the list has a type; the others convert to it. 96
    // / 10 = 9.6 and 96 / 17 = 5.6 appear rounded, as 10 and 6.
    for (auto [B, Text] : {std::pair{D.rb10cpp, "10"}, {D.rb12cpp, "8"}, {D.rb17cpp, "6"}, {D.rb6lpp, "16"},
                           {D.rb8lpp, "12"}}) {
        B->SetChecked(true);
        B->Click();
        const TEdit* Box = B->Parent() == D.gbHorizontal ? D.edtHIndex : D.edtVIndex;
        EXPECT_EQ(S(Box->Text()), Text);
    }
    D.cbNone->SetChecked(true);
    EXPECT_FALSE(D.gbHorizontal->Enabled());
    EXPECT_FALSE(D.gbVertical->Enabled());
    // Have starts as true and X and Y as 0, so the checks pass only if GetConfig writes all three.
    // The steps are returned even with the grid off: 6 and 12 come from the last preset clicked in
    // each group.
    bool Have = true;
    double X = 0, Y = 0;
    D.GetConfig(Have, X, Y);
    EXPECT_FALSE(Have);
    EXPECT_EQ(X, 6);
    EXPECT_EQ(Y, 12);
}

TEST_F(ArrangeTest, GridSetupRefusesBadBoxesThenConfirms) {
    L->SetGridX(8);
    L->SetGridY(16);
    // OK is pressed three times. The empty horizontal box is reported first although the vertical
    // one is bad too; then the 0 is refused; the third press closes the window. Each refusal
    // leaves it open with its contents.
    Script.ExpectModal(QStringLiteral("frmnrwCfgGrid")).Do([](TModalWindow& W) {
        auto& D = dynamic_cast<TfrmnrwCfgGrid&>(W);
        EXPECT_TRUE(D.cbNone->Checked());
        D.cbNone->SetChecked(false);
        D.rbHCustom->SetChecked(true);
        D.rbHCustom->Click();
        D.edtHIndex->SetText(QString());
        D.rbVCustom->SetChecked(true);
        D.rbVCustom->Click();
        D.edtVIndex->SetText(QStringLiteral("0"));
        TLiveWindow(W).Click(QStringLiteral("OKBtn"));
        D.edtHIndex->SetText(QStringLiteral("7,5"));
        TLiveWindow(W).Click(QStringLiteral("OKBtn"));
        D.edtVIndex->SetText(QStringLiteral("12"));
        TLiveWindow(W).Click(QStringLiteral("OKBtn"));
    });
    Script.ExpectMessage(QStringLiteral("Indice horizontal inválido.")).Answer(mrOk);
    Script.ExpectMessage(QStringLiteral("Indice vertical inválido.")).Answer(mrOk);
    Modified = 0;
    // The surface takes the values only once the window is confirmed, and reports one change.
    L->popGridConfigClick(nullptr);
    EXPECT_EQ(L->Grid(), nrwGridCustom);
    EXPECT_EQ(L->GridX(), 7.5);
    EXPECT_EQ(L->GridY(), 12);
    EXPECT_EQ(Modified, 1);
    // Enabled straight away, without the popup handler having run.
    EXPECT_TRUE(Menu("popAlignToGrid")->Enabled());
}

// ---- Align palette ---------------------------------------------------------------------------------

TEST_F(ArrangeTest, ThePaletteHoldsEighteenButtonsAndReportsClicks) {
    // The palette is created by the first request to show it.
    L->SetAlignCtrls(nrwAlignShow);
    TfrmnrwAlign* P = L->AlignPalette();
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(S(P->Caption()), "Alinhamento");
    EXPECT_TRUE(P->Visible());
    const auto& Bs = P->Buttons();
    EXPECT_EQ(S(Bs[1]->Name()), "butAlignHorizontalCenters");
    EXPECT_EQ(S(QStringLiteral("%1,%2 %3x%4").arg(Bs[1]->Left()).arg(Bs[1]->Top()).arg(Bs[1]->Width()).arg(
                  Bs[1]->Height())),
              "96,1 31x31");
    EXPECT_EQ(Bs[17]->Top(), 33);
    EXPECT_EQ(S(Bs[12]->Hint()), "Alinhar na margem ou seções acima");
    // The Tag is the index plus one, which ties each button to the operation numbers of
    // AlignEvent.
    for (int i = 0; i < TfrmnrwAlign::ButtonCount; ++i) {
        EXPECT_EQ(Bs[static_cast<std::size_t>(i)]->Tag(), i + 1);
        EXPECT_GT(Bs[static_cast<std::size_t>(i)]->Glyph()->Width(), 0);
    }
    EXPECT_EQ(S(P->mnuTop->Caption()), "&Sempre visível");
    EXPECT_TRUE(P->mnuTop->Checked());
    EXPECT_FALSE(P->StayOnTop());

    // A click aligns through the surface.
    TnrwControl* A = Label("A", 100, 60, 80, 20);
    TnrwControl* B = Label("B", 130, 90, 40, 20);
    // Index 0 carries tag 1, so B takes the left edge of A.
    Bs[0]->Click();
    EXPECT_EQ(B->Left(), A->Left());

    // Puts the buttons in a single row, 33 apart, in an order different from their indexes. With
    // eighteen buttons the last one starts at 17 * 33 = 561.
    P->PanelButLine();
    EXPECT_EQ(Bs[16]->Left(), 0);  // bring to front first
    EXPECT_EQ(Bs[17]->Left(), 33);
    EXPECT_EQ(Bs[10]->Left(), 66);
    EXPECT_EQ(Bs[15]->Left(), 17 * 33);
    EXPECT_EQ(Bs[15]->Top(), 0);

    // The tick is set at first while StayOnTop is off, so it takes two clicks to clear the tick,
    // set it again and have the form stay on top.
    P->mnuTop->Click();
    EXPECT_FALSE(P->mnuTop->Checked());
    P->mnuTop->Click();
    EXPECT_TRUE(P->StayOnTop());
    P->mnuHide->Click();
    EXPECT_FALSE(P->Visible());
    L->SetAlignCtrls(nrwAlignShow);
    EXPECT_EQ(L->AlignPalette(), P);  // made once
    EXPECT_TRUE(P->Visible());
    // P is still read afterwards: closing hides the palette and records the state in the surface,
    // but must not free the form.
    P->Close();
    EXPECT_EQ(L->AlignCtrls(), nrwAlignClose);
    EXPECT_FALSE(P->Visible());
}

// ---- Section editor ----------------------------------------------------------------------------------

TEST_F(ArrangeTest, TheSectionEditorShowsWhatTheSlotKindHas) {
    L->ResetLayout(true);
    L->AddSection(nrwGroup, nrwHeader, 20, QStringLiteral("CLIENTE"));
    const Integer Group = L->GetSectionIndex(nrwGroup, nrwHeader, QStringLiteral("CLIENTE"));
    TfrmnrwEditSection E(nullptr);
    EXPECT_EQ(S(E.Caption()), "Editar Seção");
    struct Case {
        Integer Slot;
        bool Footer, EndText, Group;
    };
    // One form is loaded for four slots in turn, so Load must also hide what the slot before it
    // showed, such as the end-text box of slot 50 when slot 1 follows.
    for (const Case& K : {Case{8, false, false, false}, Case{50, false, true, false}, Case{1, true, false, false},
                          Case{Group, true, false, true}}) {
        // Written into the record directly, so that the "3" in Edit1 shows that Load reads the
        // slot it was given.
        L->Sections[static_cast<std::size_t>(K.Slot)].SectionColumn = 3;
        E.Load(*L, K.Slot);
        EXPECT_EQ(E.chkFooter->Visible(), K.Footer) << K.Slot;
        EXPECT_EQ(E.chkFooterOnEndText->Visible(), K.EndText) << K.Slot;
        EXPECT_EQ(E.grpCustomize->Visible(), K.Group) << K.Slot;
        EXPECT_FALSE(E.chkKeepGroup->Visible());
        EXPECT_EQ(S(E.Edit1->Text()), "3");
    }
}

TEST_F(ArrangeTest, TheSectionEditorAddsAndDeletesFootersAndChecksNumbersFirst) {
    L->ResetLayout(false);
    L->AddSection(nrwPage, nrwHeader, 20, QString());
    L->AddSection(nrwGroup, nrwHeader, 20, QStringLiteral("CLIENTE"));
    L->AddSection(nrwGroup, nrwFooter, 20, QStringLiteral("CLIENTE"));
    const Integer Header = L->GetSectionIndex(nrwGroup, nrwHeader, QStringLiteral("CLIENTE"));
    const Integer Footer = L->GetSectionIndex(nrwGroup, nrwFooter, QStringLiteral("CLIENTE"));
    // The only item on the page, placed 2 pixels inside the footer, so that deleting the footer
    // must bring the item count to 0.
    L->PlaceLabel(QStringLiteral("InFooter"), QString(), 5, L->GetSectionTop(Footer) + 2, 5, 5, 255);
    int Help = 0;
    L->OnRequestHelp = [&](Integer Ctx) { Help = Ctx; };

    // Page header: a footer 20 high is added.
    Script.ExpectModal(QStringLiteral("frmnrwEditSection")).Do([](TModalWindow& W) {
        auto& E = dynamic_cast<TfrmnrwEditSection&>(W);
        E.chkFooter->SetChecked(true);
        TLiveWindow(W).Click(QStringLiteral("cmdOK"));
    });
    EXPECT_TRUE(L->EditSection(1));
    EXPECT_EQ(L->GetSectionHeight(50), 20);

    // Bad numbers: the message, nothing stored, then "Não" keeps the footer and applies the rest.
    Script.ExpectModal(QStringLiteral("frmnrwEditSection")).Do([&](TModalWindow& W) {
        auto& E = dynamic_cast<TfrmnrwEditSection&>(W);
        EXPECT_TRUE(E.chkFooter->Checked());
        E.chkFooter->SetChecked(false);
        // The box is the reverse of the field: ticked is stored as PrintSection false. The field
        // still being true after the first OK shows that a refused entry stores nothing, not even
        // the valid boxes.
        E.chkPrint->SetChecked(true);
        E.Edit1->SetText(QStringLiteral("x"));
        TLiveWindow(W).Click(QStringLiteral("cmdOK"));
        EXPECT_TRUE(L->Sections[static_cast<std::size_t>(Header)].PrintSection);
        // A single column is stored as 0, not as 1.
        E.Edit1->SetText(QStringLiteral("1"));
        E.Edit2->SetText(QStringLiteral("2,5"));
        TLiveWindow(W).Click(QStringLiteral("cmdOK"));
        E.Edit2->SetText(QStringLiteral("40"));
        TLiveWindow(W).PressKey(VK_F1);
        TLiveWindow(W).Click(QStringLiteral("cmdOK"));
    });
    // Queued in the order in which the three presses of OK raise them: column count, column width,
    // then the question about the footer, which is asked only when both numbers are good.
    ExpectError(QStringLiteral("Erro: Quant. Colunas deve ser um número inteiro."));
    ExpectError(QStringLiteral("Erro: Largura Colunas deve ser um número inteiro."));
    ExpectConfirm(QStringLiteral("Apagar rodapé de seção e todos seus objetos?"), false);
    EXPECT_TRUE(L->EditSection(Header));
    // This local R hides the fixture's report of the same name for the rest of the test.
    const TnrwSectionRecord& R = L->Sections[static_cast<std::size_t>(Header)];
    EXPECT_FALSE(R.PrintSection);
    EXPECT_EQ(R.SectionColumn, 0);
    EXPECT_EQ(R.ColSectWidth, 40);
    // A slot is in use while its Section pointer is set; deleting the footer makes it null.
    EXPECT_NE(L->Sections[static_cast<std::size_t>(Footer)].Section, nullptr);
    EXPECT_EQ(Help, 73);

    // "Sim" deletes the footer and its items; Cancel changes nothing.
    Script.ExpectModal(QStringLiteral("frmnrwEditSection")).Do([](TModalWindow& W) {
        dynamic_cast<TfrmnrwEditSection&>(W).chkFooter->SetChecked(false);
        TLiveWindow(W).Click(QStringLiteral("cmdOK"));
    });
    ExpectConfirm(QStringLiteral("Apagar rodapé de seção e todos seus objetos?"), true);
    EXPECT_TRUE(L->EditSection(Header));
    EXPECT_EQ(L->Sections[static_cast<std::size_t>(Footer)].Section, nullptr);
    EXPECT_EQ(L->GetControlCount(), 0);
    Script.ExpectModal(QStringLiteral("frmnrwEditSection")).Do([](TModalWindow& W) {
        // Confirmed, the cleared box would have stored PrintSection as true; after Cancel it is
        // still false and EditSection returns false.
        dynamic_cast<TfrmnrwEditSection&>(W).chkPrint->SetChecked(false);
        TLiveWindow(W).Click(QStringLiteral("cmdCancel"));
    });
    EXPECT_FALSE(L->EditSection(Header));
    EXPECT_FALSE(L->Sections[static_cast<std::size_t>(Header)].PrintSection);
}

}  // namespace
