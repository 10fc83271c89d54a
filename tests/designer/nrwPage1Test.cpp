// The page-layout design surface: its defaults, section slots (adding, deleting, names,
// geometry), the selection and its reference item, the item controls' painting read from their
// images, and loading and saving a report (round trips, odd definitions, the report freed first).
// Headless, 96 pixels per inch unless a case says otherwise, dialogs answered by script.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "TarnexPaths.h"
#include "designer/nrwPage1.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "tests/report/ReportFixture.h"
#include "viewer/nBarcode_U.h"
#include "viewer/nrwDBChart.h"

namespace {

using reporttest::S;

// The frame's protected scroll range, for the creation check.
class TProbeLayout : public TnrwLayout {
public:
    using TnrwLayout::FbarPageVertMax;
};

// Fixture for tests that mostly call the surface directly instead of sending it mouse events.
// Slots and items are turned into short texts, so one comparison covers a whole layout and a
// failure shows all of it.
class LayoutTest : public reporttest::ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        rtl::Screen().SetPixelsPerInch(96);
        L = std::make_unique<TProbeLayout>();
        L->OnModifyReport = [this](TObject*) { ++Modified; };
    }
    // The surface is freed first. The screen is shared by the whole program and one test changes
    // its resolution, so 96 is put back for whatever runs next.
    void TearDown() override {
        L.reset();
        rtl::Screen().SetPixelsPerInch(96);
        ReportFixture::TearDown();
    }

    // The next prompt is a confirmation with Text, answered Yes or No.
    void ExpectConfirm(const QString& Text, bool Yes) {
        // Text and Yes are captured by value, because the action runs when the dialog opens, after
        // this function has returned. The expectation must be set before the call that asks;
        // button0 is Yes and button1 is No.
        Script.ExpectModal().Do([Text, Yes](TModalWindow& W) {
            auto* Form = dynamic_cast<TnMessageForm*>(&W);
            ASSERT_NE(Form, nullptr);
            EXPECT_EQ(S(Form->GetMessage()), S(Text));
            EXPECT_EQ(Form->Botoes().size(), 2u);
            TLiveWindow(W).Click(Yes ? QStringLiteral("button0") : QStringLiteral("button1"));
        });
    }

    // Active slots as "slot:line top" joined by blanks.
    std::string Lines() const {
        // A section's line is the lower edge of its band, so 0:50 1:70 stands for a first band
        // that ends at 50 and a second one 20 high. Empty slots are left out, which makes a band
        // in the wrong slot show as well as one at the wrong height.
        QStringList Out;
        for (Integer i = 0; i < TnrwLayout::SlotCount; ++i) {
            if (const TnrwSection* Line = L->Sections[static_cast<std::size_t>(i)].Section) {
                Out << QStringLiteral("%1:%2").arg(i).arg(Line->Top());
            }
        }
        return S(Out.join(u' '));
    }

    // Item names in page order.
    std::string Names() const {
        // The order is that of the page's children, which BringToFront changes and saving follows.
        QStringList Out;
        for (const TnrwControl* C : L->ItemControls()) {
            Out << C->ObjectName();
        }
        return S(Out.join(u','));
    }

    // The name must match exactly, case included, unlike the surface's own SelectObject. A name
    // not on the page gives null.
    TnrwControl* Item(const QString& Name) const {
        for (TnrwControl* C : L->ItemControls()) {
            if (C->ObjectName() == Name) {
                return C;
            }
        }
        return nullptr;
    }

    // The height goes to PlaceLabel before the width, the reverse of this helper. The item is
    // looked up by the name that comes back, so an empty Name works too and gives the label with
    // its automatic name.
    TnrwLabel* Label(const QString& Name, const QString& Caption, Integer Left, Integer Top, Integer Width = 60,
                     Integer Height = 20) {
        return dynamic_cast<TnrwLabel*>(Item(L->PlaceLabel(Name, Caption, Left, Top, Height, Width, 255)));
    }

    std::unique_ptr<TProbeLayout> L;
    int Modified = 0;
};

// ---- Creation and reset ---------------------------------------------------------------------------

TEST_F(LayoutTest, CreationSetsTheLayoutModeAndTheDefaultsOfNewItems) {
    EXPECT_EQ(L->Zoom(), nrwZoom100);
    EXPECT_EQ(L->StatusMode(), nrwStatusLayout);
    EXPECT_EQ(L->FbarPageVertMax, 18000);
    EXPECT_TRUE(npqUtil::IsDefaultLabelFont(L->DefaultFont.get(), 8));
    EXPECT_EQ(L->DefaultBackground, clWhite);
    EXPECT_EQ(L->DefaultForeground, clBlack);
    EXPECT_EQ(L->DefaultLineWidth, 1);
    EXPECT_EQ(L->DefaultLineStyle, psSolid);
    EXPECT_EQ(L->DefaultAlignment, npqaLeftJustify);
    EXPECT_FALSE(L->IsChanged);
    EXPECT_EQ(L->Report(), nullptr);
    // Without a report the margin falls back to 0.3 inch.
    EXPECT_EQ(L->MarginTop(), 0.3);
    EXPECT_EQ(L->GetSectionCount(), 0);
    ASSERT_NE(L->InternalClipboard(), nullptr);
    EXPECT_FALSE(L->InternalClipboard()->Visible());
    // The clipboard is owned by the surface, so it is freed along with it.
    EXPECT_EQ(L->InternalClipboard()->Owner(), L.get());

    // The paint box stays the first child whatever is put on the page and brought forward.
    L->ResetLayout(true);
    Label(QStringLiteral("A"), QStringLiteral("a"), 0, 0);
    L->PlaceRectangle(QStringLiteral("R"), 0, 0, 10, 10);
    // The rectangle is brought forward to tempt the order: the paint box has to stay at index 0,
    // behind the items, or it would cover them.
    Item(QStringLiteral("R"))->BringToFront();
    EXPECT_EQ(L->PagePanel()->Controls(0), L->PageBox());

    // These classes must be found by their names as text, not just be linked in.
    for (const char* Name : {"TnrwLabel", "TnrwMemo", "TnrwRichEdit", "TnrwShape", "TnrwImage", "TnrwGrafico",
                             "TnrwBarCode", "TnrwSection", "TnrwGuide", "TnrwLayout"}) {
        EXPECT_NE(GetClass(QString::fromLatin1(Name)), nullptr) << Name;
    }
}

TEST_F(LayoutTest, ResetLayoutMakesTheDefaultBandsScaledToTheScreenWithoutReportingAChange) {
    struct TCase {
        int Ppi;
        const char* Lines;
    };
    // At 144 pixels per inch each distance is 1.5 times as long: the first band 50 becomes 75 and
    // the others 20 become 30, so the lines fall on 75, 105, 135, 165 and 195.
    for (const TCase& C : {TCase{96, "0:50 1:70 8:90 50:110 51:130"}, TCase{144, "0:75 1:105 8:135 50:165 51:195"}}) {
        SCOPED_TRACE(C.Ppi);
        rtl::Screen().SetPixelsPerInch(C.Ppi);
        Label(QString(), QStringLiteral("x"), 0, 0);
        // The surface starts with an item and marked as changed, so that the reset has something
        // to clear.
        L->IsChanged = true;
        Modified = 0;
        L->ResetLayout(true);
        EXPECT_EQ(Lines(), C.Lines);
        EXPECT_EQ(L->GetControlCount(), 0);
        EXPECT_FALSE(L->IsChanged);
        EXPECT_FALSE(L->IsResetting);
        // Removing the item and making the bands are changes too, but during a reset they must not
        // reach the handler.
        EXPECT_EQ(Modified, 0);
    }
}

// ---- Sections ---------------------------------------------------------------------------------

TEST_F(LayoutTest, AddSectionRefusalsShowTheirMessageAndChangeNothing) {
    L->ResetLayout(true);
    // The new band starts right below the page header's line at 70, hence 71. The group is there
    // so that a second header for X can be refused further down.
    ASSERT_EQ(L->AddSection(nrwGroup, nrwHeader, 20, QStringLiteral("X")), 71);
    // The default layout has one detail in slot 8. These 35 more fill the slots 9 to 43 and bring
    // the details to their limit of 36.
    for (int i = 9; i <= 43; ++i) {
        ASSERT_GT(L->AddSection(nrwDetail, nrwHeader, 2, QString()), 0) << i;
    }
    // The lines before the refused calls. A refusal that had already moved bands to make room
    // would show against this text.
    const std::string Before = Lines();
    const QString Limit = QStringLiteral("Erro: O número de máximo de %1 já existe. \r\n\r\nA seção não foi somada.");
    struct TCase {
        TnrwSectionType Type;
        TnrwSectionMode Mode;
        QString Field;
        QString Message;
    };
    // The first four cases break a rule on what a section may be, the last four ask for one more
    // than the limit. Group headers are counted per field, so a second one for X is already too
    // many.
    const TCase Cases[] = {
        {nrwDetail, nrwFooter, QString(), QStringLiteral("Erro: Seções de detalhe não podem ter rodapés.")},
        {nrwPage, nrwHeader, QStringLiteral("CLIENTE"),
         QStringLiteral("Erro: O Relatório, Página e seções de Detalhe não usam o valor de Campo de Grupo.")},
        {nrwGroup, nrwHeader, QString(), QStringLiteral("Erro: Seções de grupo requer uma coluna de Campo de Grupo.")},
        {nrwGroup, nrwFooter, QStringLiteral("  "),
         QStringLiteral("Erro: Seções de grupo requer uma coluna de Campo de Grupo.")},
        {nrwReport, nrwHeader, QString(), Limit.arg(QStringLiteral("Report Headers"))},
        {nrwPage, nrwFooter, QString(), Limit.arg(QStringLiteral("Page Footers"))},
        {nrwGroup, nrwHeader, QStringLiteral("X"), Limit.arg(QStringLiteral("Group Headers para o campo [X] "))},
        {nrwDetail, nrwHeader, QString(), Limit.arg(QStringLiteral("Detail Sections"))},  // the 37th
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(S(C.Message));
        Modified = 0;
        // Each refusal opens one message and gives -1, where a section that was added gives its
        // top.
        ExpectError(C.Message);
        EXPECT_EQ(L->AddSection(C.Type, C.Mode, 20, C.Field), -1);
        EXPECT_EQ(Lines(), Before);
        EXPECT_EQ(Modified, 0);
    }
}

TEST_F(LayoutTest, AddSectionChoosesTheSlotMovesWhatLiesBelowAndReports) {
    L->ResetLayout(true);  // 0:50 1:70 8:90 50:110 51:130
    // One label on each side of the insertion point at 71: this one ends at 65 and stays, the
    // other starts at 75 and has to move.
    Label(QStringLiteral("Acima"), QStringLiteral("a"), 0, 55, 60, 10);
    Label(QStringLiteral("Abaixo"), QStringLiteral("b"), 0, 75, 60, 10);
    // Placing the labels counts as a change, so both marks are cleared before the call under test.
    L->IsChanged = false;
    Modified = 0;

    // A group header goes after the page header: everything from 71 down moves by the height.
    EXPECT_EQ(L->AddSection(nrwGroup, nrwHeader, 20, QStringLiteral("X")), 71);
    // The new band takes slot 2 and ends at 70 + 20 = 90. The lines of the slots after it go down
    // by 20 each.
    EXPECT_EQ(Lines(), "0:50 1:70 2:90 8:110 50:130 51:150");
    EXPECT_EQ(Item(QStringLiteral("Acima"))->Top(), 55);
    EXPECT_EQ(Item(QStringLiteral("Abaixo"))->Top(), 95);
    EXPECT_TRUE(L->IsChanged);
    EXPECT_EQ(Modified, 2);  // the move, then the new band

    // Another field takes the next header slot; the footer of a field sits by its partner.
    EXPECT_GT(L->AddSection(nrwGroup, nrwHeader, 20, QStringLiteral("Y")), 0);
    // The field is given in lower case here, so the lookup of a group does not depend on case.
    EXPECT_EQ(L->GetSectionIndex(nrwGroup, nrwHeader, QStringLiteral("y")), 3);
    EXPECT_GT(L->AddSection(nrwGroup, nrwFooter, 20, QStringLiteral("X")), 0);
    // Header and footer of a group sit in mirrored slots that add up to 51: header 2 and footer 49
    // here, as with 0 and 51 for the report and 1 and 50 for the page.
    EXPECT_EQ(L->GetSectionIndex(nrwGroup, nrwFooter, QStringLiteral("X")), 49);

    // A footer of a new field first: its header then lands in the footer's partner slot.
    TnrwLayout Other;
    // A second surface with the default bands, as the first one already has groups. Footers
    // without headers fill the slots from 49 downwards, so Z gets 49 and X gets 48.
    Other.ResetLayout(true);
    EXPECT_GT(Other.AddSection(nrwGroup, nrwFooter, 20, QStringLiteral("Z")), 0);
    EXPECT_GT(Other.AddSection(nrwGroup, nrwFooter, 20, QStringLiteral("X")), 0);
    ASSERT_EQ(Other.GetSectionIndex(nrwGroup, nrwFooter, QStringLiteral("X")), 48);
    EXPECT_EQ(Other.GetSectionIndex(nrwGroup, nrwFooter, QStringLiteral("Z")), 49);
    // With Z gone, slot 49 is free and the next new footer takes it before any lower one.
    Other.DeleteSection(49, false);
    Other.AddSection(nrwGroup, nrwFooter, 20, QStringLiteral("W"));
    EXPECT_EQ(Other.GetSectionIndex(nrwGroup, nrwFooter, QStringLiteral("W")), 49);
    // Slot 46 holding footer X: the header for X goes to slot 5.
    TnrwLayout Third;
    Third.ResetLayout(true);
    // A, B and X take 49, 48 and 47.
    for (const char* F : {"A", "B", "X"}) {
        Third.AddSection(nrwGroup, nrwFooter, 20, QString::fromLatin1(F));
    }
    ASSERT_EQ(Third.GetSectionIndex(nrwGroup, nrwFooter, QStringLiteral("X")), 47);
    // C now moves into slot 47, so the footer X has to come back in the next free one, 46.
    Third.DeleteSection(47, false);
    Third.AddSection(nrwGroup, nrwFooter, 20, QStringLiteral("C"));
    Third.AddSection(nrwGroup, nrwFooter, 20, QStringLiteral("X"));
    ASSERT_EQ(Third.GetSectionIndex(nrwGroup, nrwFooter, QStringLiteral("X")), 46);
    // Slots 2, 3 and 4 are free for a header, but the partner of footer 46 is 51 - 46 = 5. Taking
    // the first free slot would pair X with another field's footer.
    Third.AddSection(nrwGroup, nrwHeader, 20, QStringLiteral("X"));
    EXPECT_EQ(Third.GetSectionIndex(nrwGroup, nrwHeader, QStringLiteral("X")), 5);
}

TEST_F(LayoutTest, DeleteSectionRefusesAsksAndRemovesTheItemsWhollyInsideItsBand) {
    L->ResetLayout(true);  // 0:50 1:70 8:90 50:110 51:130
    ExpectError(QStringLiteral("Erro: Não foi possível apagar seção de detalhe."));
    // The second argument is whether to ask first. False skips the question, but the refusal still
    // shows its message.
    EXPECT_FALSE(L->DeleteSection(8, false));
    ExpectError(QStringLiteral("Erro: Não foi possível apagar um cabeçalho com um rodapé ativo."));
    // The report footer in slot 51 is still there, so its header must stay, and the refusal comes
    // before any question.
    EXPECT_FALSE(L->DeleteSection(0, true));

    // The band of slot 50 runs from the detail's line at 90 to its own at 110. This label fills it
    // exactly.
    Label(QStringLiteral("Dentro"), QStringLiteral("a"), 0, 90, 60, 20);  // 90..110: inside, borders included
    Label(QStringLiteral("Cruza"), QStringLiteral("b"), 0, 100, 60, 20);  // 100..120: not wholly inside
    Label(QStringLiteral("Abaixo"), QStringLiteral("c"), 0, 115, 60, 10);
    L->SelectObject(QStringLiteral("Dentro"));
    ASSERT_EQ(L->SelectedCount(), 3);
    const std::string Before = Lines();
    Modified = 0;
    // After a No, lines, items and change count must all be as before.
    ExpectConfirm(QStringLiteral("Apagar [Rodapé de Página] e seus objetos?"), false);
    EXPECT_FALSE(L->DeleteSection(50, true));
    EXPECT_EQ(Lines(), Before);
    EXPECT_EQ(L->GetControlCount(), 3);
    EXPECT_EQ(Modified, 0);

    ExpectConfirm(QStringLiteral("Apagar [Rodapé de Página] e seus objetos?"), true);
    EXPECT_TRUE(L->DeleteSection(50, true));
    EXPECT_EQ(Names(), "Cruza,Abaixo");
    // The removed item was one of the three selected, so the selection has to let go of it too.
    EXPECT_EQ(L->SelectedCount(), 2);
    // The band was 20 high, so the report footer's line goes up from 130 to 110. Its slot stays
    // the same; slots are not closed up.
    EXPECT_EQ(Lines(), "0:50 1:70 8:90 51:110");
    // Cruza starts inside the band that was removed, so it neither goes nor moves. Abaixo lay
    // below the line and goes up by 20, from 115 to 95.
    EXPECT_EQ(Item(QStringLiteral("Cruza"))->Top(), 100);
    EXPECT_EQ(Item(QStringLiteral("Abaixo"))->Top(), 95);
    EXPECT_TRUE(L->IsChanged);

    // The page header may go once its footer has; the report header after the report footer.
    EXPECT_TRUE(L->DeleteSection(1, false));
    EXPECT_TRUE(L->DeleteSection(51, false));
    EXPECT_TRUE(L->DeleteSection(0, false));
    // The detail's line was at 90. Removing the page header took 20 and the report header the
    // whole 50 from the top of the page, which leaves 20.
    EXPECT_EQ(Lines(), "8:20");
}

TEST_F(LayoutTest, SectionNamesAndGeometryPerSlot) {
    L->ResetLayout(true);
    // The group takes the slots 2 and 49, and the three details 9, 10 and 11.
    L->AddSection(nrwGroup, nrwHeader, 20, QStringLiteral("CLIENTE"));
    L->AddSection(nrwGroup, nrwFooter, 20, QStringLiteral("CLIENTE"));
    L->AddSection(nrwDetail, nrwHeader, 20, QString());
    L->AddSection(nrwDetail, nrwHeader, 20, QString());
    L->AddSection(nrwDetail, nrwHeader, 20, QString());
    struct TCase {
        int Slot;
        const char* Desc;
        const char* Abbrev;
    };
    // The number of a detail counts from slot 8, so slot 11 is Detalhe 3. Slots out of range, 52
    // and -1, give empty texts instead of failing.
    const TCase Cases[] = {
        {0, "Cabeçalho de Relatório", "CR"}, {51, "Rodapé de Relatório", "RR"},
        {1, "Cabeçalho de Página", "CP"},    {50, "Rodapé de Página", "RP"},
        {2, "Cabeçalho de Grupo: CLIENTE", "GC"}, {49, "Rodapé de Grupo: CLIENTE", "GR"},
        {11, "Detalhe 3", "D3"},             {8, "Detalhe 0", "D0"},
        {52, "", ""},                        {-1, "", ""},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(S(L->GetSectionDesc(C.Slot)), C.Desc) << C.Slot;
        EXPECT_EQ(S(L->GetSectionAbbrev(C.Slot)), C.Abbrev) << C.Slot;
    }
    // Top of the first band is the top margin (0.3 inch without a report).
    EXPECT_EQ(L->GetSectionTop(0), 29);
    // The top above is 0.3 * 96 = 28.8, rounded to 29. The later bands start where the one before
    // them ends, so the bottom of slot 0 is also the top of slot 1.
    EXPECT_EQ(L->GetSectionBottom(0), 50);
    EXPECT_EQ(L->GetSectionTop(1), 50);
    EXPECT_EQ(L->GetSectionHeight(1), 20);
    // An empty slot and the two just outside the range answer alike: no position, and a height of
    // 0 that a caller can add up.
    for (int Slot : {3, 52, -1}) {
        EXPECT_EQ(L->GetSectionTop(Slot), -1);
        EXPECT_EQ(L->GetSectionBottom(Slot), -1);
        EXPECT_EQ(L->GetSectionHeight(Slot), 0);
    }
    // The five default bands, the group's header and footer and three more details make ten.
    EXPECT_EQ(L->GetSectionCount(), 10);
    L->SetLabelsActive(true);
    // With labels active the same layout counts as a single section.
    EXPECT_EQ(L->GetSectionCount(), 1);
}

// ---- Selection ----------------------------------------------------------------------------------

TEST_F(LayoutTest, SelectAllRubberBandAndSelectObject) {
    // Placed items would otherwise be selected at once; this test makes its selections itself.
    L->AutoSelect = false;
    Label(QStringLiteral("Etiqueta1"), QStringLiteral("a"), 10, 10, 20, 10);
    Label(QStringLiteral("B"), QStringLiteral("b"), 40, 10, 20, 10);
    Label(QStringLiteral("C"), QStringLiteral("c"), 100, 100, 20, 10);
    // The item is called B, so the name is found whatever its case.
    EXPECT_TRUE(L->SelectObject(QStringLiteral("b")));
    EXPECT_EQ(Item(QStringLiteral("B"))->Selected(), nrwSelectedSingle);
    L->ScanControls(nullptr, nrwScanSelectAll);
    EXPECT_EQ(L->SelectedCount(), 3);
    for (const TnrwControl* C : L->ItemControls()) {
        EXPECT_EQ(C->Selected(), nrwSelectedMultiple);
    }

    L->ScanControls(nullptr, nrwScanSelectNone);
    EXPECT_EQ(L->SelectedCount(), 0);
    EXPECT_EQ(L->GetActiveControl(), nullptr);
    // From bottom right to top left, touching the edges of both items.
    L->fRect = TRect(60, 20, 10, 10);
    // The frame is reversed in both directions, 60 to 10 across and 20 to 10 down. Etiqueta1 spans
    // 10 to 30 and B 40 to 60, both at 10 to 20 down, so their outer edges lie exactly on the
    // frame and still count as inside. C, at 100, is out of it.
    L->ScanControls(nullptr, nrwScanSelectFrame);
    EXPECT_EQ(L->SelectedCount(), 2);
    EXPECT_EQ(Item(QStringLiteral("C"))->Selected(), nrwSelectedNone);
    EXPECT_EQ(Item(QStringLiteral("B"))->Selected(), nrwSelectedMultiple);
    EXPECT_EQ(Item(QStringLiteral("Etiqueta1"))->Selected(), nrwSelectedMultiple);

    L->ScanControls(nullptr, nrwScanSelectNone);
    EXPECT_TRUE(L->SelectObject(QStringLiteral("etiqueta1")));
    EXPECT_EQ(L->GetActiveControl(), Item(QStringLiteral("Etiqueta1")));
    EXPECT_FALSE(L->SelectObject(QStringLiteral("Nada")));
    // The name that was not found leaves the selection as it was.
    EXPECT_EQ(L->SelectedCount(), 1);
}

TEST_F(LayoutTest, DeletingAsksOnlyWithASelectionAndCuttingNeverAsks) {
    Label(QStringLiteral("A"), QStringLiteral("a"), 0, 0);
    Label(QStringLiteral("B"), QStringLiteral("b"), 0, 30);
    Label(QStringLiteral("C"), QStringLiteral("c"), 0, 60);
    L->ScanControls(nullptr, nrwScanSelectNone);
    Modified = 0;
    L->ScanControls(nullptr, nrwScanDeleteControls);  // nothing asked: the script has no answer
    EXPECT_EQ(L->GetControlCount(), 3);
    EXPECT_EQ(Modified, 0);

    L->SelectObject(QStringLiteral("A"));
    L->SelectObject(QStringLiteral("C"));
    // The expectation is queued before the scan, which opens the dialog before it deletes
    // anything.
    ExpectConfirm(QStringLiteral("Apagar objetos selecionados?"), false);
    L->ScanControls(nullptr, nrwScanDeleteControls);
    EXPECT_EQ(L->GetControlCount(), 3);
    ExpectConfirm(QStringLiteral("Apagar objetos selecionados?"), true);
    L->ScanControls(nullptr, nrwScanDeleteControls);
    EXPECT_EQ(Names(), "B");
    EXPECT_EQ(L->SelectedCount(), 0);
    // The first selected item was among the deleted ones, so the pointer to it must be cleared
    // along with the count.
    EXPECT_EQ(L->SelectedFirst(), nullptr);
    // One report for two deleted items, and none for the answer No before it.
    EXPECT_EQ(Modified, 1);

    L->SelectObject(QStringLiteral("B"));
    // No confirmation is expected here, so a dialog opened by the cut would find no answer in the
    // script.
    L->ScanControls(nullptr, nrwScanCutControls);
    EXPECT_EQ(L->GetControlCount(), 0);
    EXPECT_EQ(L->SelectedCount(), 0);
}

TEST_F(LayoutTest, TheReferenceItemFollowsTheSelectionAndNeverOutlivesItsControl) {
    // The order of selection is to differ from the order on the page, so nothing may be selected
    // by being placed.
    L->AutoSelect = false;
    for (const char* N : {"A", "B", "C"}) {
        Label(QString::fromLatin1(N), QStringLiteral("x"), 0, 0);
    }
    TnrwControl* A = Item(QStringLiteral("A"));
    TnrwControl* B = Item(QStringLiteral("B"));
    TnrwControl* C = Item(QStringLiteral("C"));
    L->SelectObject(QStringLiteral("B"));
    L->SelectObject(QStringLiteral("C"));
    L->SelectObject(QStringLiteral("A"));
    // B became single when it was the only one, and it stays the reference while C and A join as
    // further items.
    EXPECT_EQ(L->SelectedFirst(), B);  // the one that became single
    L->UpdateSelectedList();
    // The list is in page order and not in the order of selection. It is brought up to date by the
    // call above, so a caller has to make that call before reading it.
    EXPECT_EQ(L->SelectedList(), (std::vector<TnrwControl*>{A, B, C}));

    B->SetSelected(nrwSelectedNone);
    // C was selected before A, but A comes first on the page, and that decides.
    EXPECT_EQ(L->SelectedFirst(), A);  // the first still selected in page order
    L->UpdateSelectedList();
    EXPECT_EQ(L->SelectedList(), (std::vector<TnrwControl*>{A, C}));

    // The item is deleted directly, not through the surface. The reference must still move on to
    // C, or it would point to freed memory.
    delete A;
    EXPECT_EQ(L->SelectedFirst(), C);
    delete C;
    EXPECT_EQ(L->SelectedFirst(), nullptr);
}

TEST_F(LayoutTest, MovingTheSelectionSnapsToTheGrid) {
    L->SetGrid(nrwGridCustom);
    L->SetGridX(6);
    L->SetGridY(16);
    Label(QStringLiteral("A"), QStringLiteral("a"), 12, 32);
    Label(QStringLiteral("B"), QStringLiteral("b"), 100, 100);
    L->ScanControls(nullptr, nrwScanSelectNone);
    L->SelectObject(QStringLiteral("A"));
    // In steps of 6, 12 + 4 = 16 lies between 12 and 18 and is nearer to 18; in steps of 16, 32 +
    // 7 = 39 lies between 32 and 48 and is nearer to 32.
    L->fOffsetMouse = TPoint(4, 7);  // 16, 39 snaps to 18, 32
    L->ScanControls(nullptr, nrwScanMoveRectangle);
    ASSERT_EQ(L->MoveRectangles().size(), 1u);
    EXPECT_EQ(L->MoveRectangles()[0], TRect(18, 32, 78, 52));
    // The first scan works out the target rectangle for the outline and leaves the item where it
    // is.
    EXPECT_EQ(Item(QStringLiteral("A"))->Left(), 12);
    // The second scan uses the same mouse offset, so the item lands exactly where the outline
    // stood. B is not selected and stays.
    L->ScanControls(nullptr, nrwScanMoveControls);
    EXPECT_EQ(Item(QStringLiteral("A"))->BoundsRect(), TRect(18, 32, 78, 52));
    EXPECT_EQ(Item(QStringLiteral("B"))->Left(), 100);
}

TEST_F(LayoutTest, AdjustTopLeftMovesWhatLiesBeyondTheGivenPositions) {
    L->ResetLayout(true);
    Label(QStringLiteral("A"), QStringLiteral("a"), 10, 60);
    // The guide is made by hand and not with PlaceGuide, so it has to be given its parent, mode
    // and bounds here.
    auto* V = new TnrwGuide(L->PagePanel());
    V->SetParent(L->PagePanel());
    V->SetMode(nrwGuideVerticle);
    V->SetBounds(40, 0, 1, 500);
    Modified = 0;
    // From y 0 on all goes down by 5, from x 0 on all goes right by 3. The label at (10, 60) ends
    // at (13, 65).
    L->AdjustTopLeft(0, 5, 0, 3);
    EXPECT_EQ(Item(QStringLiteral("A"))->BoundsRect().TopLeft(), TPoint(13, 65));
    // All five lines move by 5 together, so the bands keep their heights.
    EXPECT_EQ(Lines(), "0:55 1:75 8:95 50:115 51:135");
    EXPECT_EQ(L->Sections[0].Section->Left(), 0);  // section lines keep their left
    EXPECT_EQ(V->Top(), 0);                        // vertical guides keep their top
    EXPECT_EQ(V->Left(), 43);
    EXPECT_GT(Modified, 0);
}

TEST_F(LayoutTest, AutomaticNamesTakeTheFirstFreeNumberAndATakenNameIsReported) {
    EXPECT_EQ(S(L->PlaceLabel(QString(), QStringLiteral("a"), 0, 0, 10, 10, 255)), "Etiqueta1");
    EXPECT_EQ(S(L->PlaceLabel(QString(), QStringLiteral("b"), 0, 0, 10, 10, 255)), "Etiqueta2");
    EXPECT_EQ(S(L->PlaceRectangle(QString(), 0, 0, 10, 10)), "Retângulo1");
    // True means the name can be used. The check ignores case, and with false as second argument
    // it does not open a message.
    EXPECT_FALSE(L->CheckName(QStringLiteral("ETIQUETA1"), false));
    EXPECT_FALSE(L->CheckName(QStringLiteral("  "), true));  // blank: no message
    EXPECT_TRUE(L->CheckName(QStringLiteral("Etiqueta3"), true));

    // This leaves a gap at 1 with 2 still in use. The next label fills the gap and the one after
    // it goes on to 3, so the number is not just the count of labels plus one.
    delete Item(QStringLiteral("Etiqueta1"));
    EXPECT_EQ(S(L->PlaceLabel(QString(), QStringLiteral("c"), 0, 0, 10, 10, 255)), "Etiqueta1");
    EXPECT_EQ(S(L->PlaceLabel(QString(), QStringLiteral("d"), 0, 0, 10, 10, 255)), "Etiqueta3");
    // A renamed item frees its old name.
    Item(QStringLiteral("Etiqueta2"))->SetObjectName(QStringLiteral("Titulo"));
    // The name is free because its owner is called Titulo now; the names in use are those the
    // items have at the moment.
    EXPECT_EQ(S(L->PlaceLabel(QString(), QStringLiteral("e"), 0, 0, 10, 10, 255)), "Etiqueta2");

    ExpectError(QStringLiteral("Erro: O nome de objeto [titulo] já está uso."));
    // The clash is with Titulo. The placing goes on under the first free number after the message,
    // and the name keeps the case it was asked for in.
    EXPECT_EQ(S(L->PlaceLabel(QStringLiteral("titulo"), QStringLiteral("f"), 0, 0, 10, 10, 255)), "titulo1");
    // With the switch off the clash is settled without a message. The number is 2, as titulo1 is
    // taken by now.
    L->ShowCheckNameError = false;
    EXPECT_EQ(S(L->PlaceLabel(QStringLiteral("titulo"), QStringLiteral("g"), 0, 0, 10, 10, 255)), "titulo2");
}

// ---- Painting -----------------------------------------------------------------------------------

QRgb Pixel(const QImage& I, int X, int Y) {
    // The top byte is the opacity; without it the results compare with plain RRGGBB values.
    return I.pixel(X, Y) & 0xFFFFFF;
}

TEST_F(LayoutTest, LabelsFillTheirBoxUnlessWhite) {
    TnrwLabel* White = Label(QStringLiteral("W"), QString(), 0, 0, 40, 20);
    TnrwLabel* Yellow = Label(QStringLiteral("Y"), QString(), 0, 30, 40, 20);
    // Selected items paint handles, which would get into the picture.
    L->ScanControls(nullptr, nrwScanSelectNone);
    Yellow->SetColor(clYellow);
    const QImage YI = Yellow->PaintImage();
    EXPECT_EQ(Pixel(YI, 20, 10), 0xFFFF00u);  // filled yellow (RGB)
    (void)White->PaintImage();
    // A part of the image left unpainted is white too, so a white pixel could not tell filling
    // from not filling. The brush left behind by the painting does.
    EXPECT_EQ(White->Canvas()->Brush()->Style(), bsClear);
    // A white label over something else lets it show: its image starts from blue here.
    White->SetColor(clBlue);
    White->SetColor(clWhite);
    EXPECT_EQ(Pixel(White->PaintImage(), 20, 10), 0xFFFFFFu);
}

TEST_F(LayoutTest, LabelsOnTheCharacterGridShowTheCharactersThatFitTheirCells) {
    // Cells of 8 pixels give a label 80 wide ten characters.
    L->SetGrid(nrwGridCustom);
    L->SetGridX(8);
    L->ScanControls(nullptr, nrwScanSelectNone);
    const auto Image = [this](const QString& Caption, TnpqAlignment A) {
        TnrwLabel* C = Label(QString(), Caption, 0, 0, 80, 16);
        // The image has to hold the text alone, without handles. Two labels with different
        // captions can then be compared pixel by pixel.
        C->SetSelected(nrwSelectedNone);
        C->SetAlignment(A);
        return C->PaintImage();
    };
    const QString Twelve = QStringLiteral("ABCDEFGHIJKL");
    // Twelve characters are two too many for ten cells. Aligned right, the two at the front go and
    // the end of the text stays.
    EXPECT_EQ(Image(Twelve, npqaRightJustify), Image(QStringLiteral("CDEFGHIJKL"), npqaLeftJustify));
    // Centred, one goes at each end: A and L.
    EXPECT_EQ(Image(Twelve, npqaCenter), Image(QStringLiteral("BCDEFGHIJK"), npqaLeftJustify));
    EXPECT_NE(Image(Twelve, npqaCenter), Image(QStringLiteral("ABCDEFGHIJ"), npqaLeftJustify));

    // The cells themselves.
    struct TCase {
        const char* Caption;
        TnpqAlignment A;
        const char* Text;
        int Start;
    };
    // Three characters in ten cells leave 7 free: all of them before the text on the right, 7 / 2
    // = 3 before it in the centre. On the left the text comes back whole, beyond the ten cells.
    // Thirteen centred characters are 3 too many; one goes at the front and two at the end.
    for (const TCase& C : {TCase{"ABC", npqaRightJustify, "ABC", 7}, TCase{"ABC", npqaCenter, "ABC", 3},
                           TCase{"ABCDEFGHIJKL", npqaLeftJustify, "ABCDEFGHIJKL", 0},
                           TCase{"ABCDEFGHIJKLM", npqaCenter, "BCDEFGHIJK", 0}}) {
        const nrwPage1::TGridText G = nrwPage1::GridText(QString::fromLatin1(C.Caption), 80, 8, C.A);
        EXPECT_EQ(S(G.Text), C.Text) << C.Caption;
        EXPECT_EQ(G.Start, C.Start) << C.Caption;
    }
}

TEST_F(LayoutTest, AnUngriddedLabelDrawsTheFirst255Characters) {
    L->ScanControls(nullptr, nrwScanSelectNone);
    // A box wide enough for all 300 characters, so that what is missing was cut by count and not
    // by the edge or a line break.
    const auto Image = [this](const QString& Caption) {
        TnrwLabel* C = Label(QString(), Caption, 0, 0, 3000, 30);  // one line holds them all
        C->SetSelected(nrwSelectedNone);
        return C->PaintImage();
    };
    QString Long;
    // Digits and blanks take turns, so the characters at even positions are digits. Position 254,
    // the 255th character, is one, and leaving it out changes the picture; a blank there would not
    // show.
    for (int i = 0; Long.size() < 300; ++i) {
        Long += QStringLiteral("%1 ").arg(i % 10);
    }
    Long.truncate(300);
    EXPECT_EQ(Image(Long), Image(Long.left(255)));
    EXPECT_NE(Image(Long.left(254)), Image(Long.left(255)));  // the 255th character shows
}

TEST_F(LayoutTest, HandlesAndOutlinesShowTheSelectionAndTheReferenceItem) {
    // The order of the two selections matters below: R is selected first and alone, then H joins.
    L->AutoSelect = false;
    L->PlaceRectangle(QStringLiteral("R"), 0, 0, 40, 60);
    // The last two numbers are height and width, so this line is 10 high and 60 wide and becomes a
    // horizontal one.
    L->PlaceLine(QStringLiteral("H"), 0, 50, 10, 60);
    auto* R = dynamic_cast<TnrwShape*>(Item(QStringLiteral("R")));
    auto* H = dynamic_cast<TnrwShape*>(Item(QStringLiteral("H")));
    ASSERT_NE(R, nullptr);
    ASSERT_NE(H, nullptr);
    EXPECT_EQ(H->ObjectType(), nrwLayoutHorzLine);

    L->SelectObject(QStringLiteral("R"));
    QImage I = R->PaintImage();
    // R is 60 wide and 40 high. The points lie in the top left and bottom right corners and at the
    // middles of the left and right edges, where a single item has black handles.
    for (auto [X, Y] : {std::pair{0, 0}, std::pair{59, 39}, std::pair{1, 20}, std::pair{58, 20}}) {
        EXPECT_EQ(Pixel(I, X, Y), 0x000000u) << X << "," << Y;
    }
    // The middle of the top edge, 60 / 2 = 30. This handle is the one looked for again once two
    // items are selected.
    EXPECT_EQ(Pixel(I, 30, 3), 0x000000u);
    EXPECT_NE(Pixel(I, 15, 0), 0xC0C0C0u);  // no outline on a rectangle
    EXPECT_EQ(Pixel(I, 15, 0), 0xFFFFFFu);
    I = H->PaintImage();
    EXPECT_EQ(Pixel(I, 15, 0), 0xC0C0C0u);  // a line shows its extent

    // Among several the reference item is blue, the others grey; no middle handles.
    L->SelectObject(QStringLiteral("H"));
    I = R->PaintImage();
    // R was selected first, so it is the reference and its corner turns blue.
    EXPECT_EQ(Pixel(I, 0, 0), 0x0000FFu);
    // The same point as above is white now, because items in a selection of several cannot be
    // resized by an edge.
    EXPECT_EQ(Pixel(I, 30, 3), 0xFFFFFFu);
    EXPECT_EQ(Pixel(H->PaintImage(), 0, 0), 0x808080u);
}

TEST_F(LayoutTest, SectionLinesAreBlueAndGuidesAqua) {
    L->ResetLayout(true);
    const QImage Line = L->Sections[0].Section->PaintImage();
    EXPECT_EQ(Line.height(), 1);
    // A section line is a control of its own, 1 pixel high and as wide as the page panel.
    EXPECT_EQ(Line.width(), L->PagePanel()->Width());
    EXPECT_EQ(Pixel(Line, 0, 0), 0x0000FFu);
    EXPECT_EQ(Pixel(Line, Line.width() - 2, 0), 0x0000FFu);
    // The guide is a local object that is only painted and never placed on the panel.
    TnrwGuide G(L->PagePanel());
    G.SetBounds(0, 0, 10, 3);
    // A guide 3 high paints its last row, y 2, and leaves y 0 alone. Turned vertical, it is the
    // last column that is painted: x 9 of 10.
    EXPECT_EQ(Pixel(G.PaintImage(), 4, 2), 0x00FFFFu);
    EXPECT_EQ(Pixel(G.PaintImage(), 4, 0), 0xFFFFFFu);
    G.SetMode(nrwGuideVerticle);
    EXPECT_EQ(Pixel(G.PaintImage(), 9, 1), 0x00FFFFu);
    EXPECT_EQ(Pixel(G.PaintImage(), 4, 1), 0xFFFFFFu);
}

TEST_F(LayoutTest, AnImageTakesABitmapsSizeAndKeepsItsPictureWhenAFileDoesNotLoad) {
    QTemporaryDir Dir;
    // The picture is 30 by 12, unlike the 50 by 50 of the item, so taking over its size shows.
    const QString Bmp = reporttest::WriteBitmap(Dir.filePath(QStringLiteral("a.bmp")), 30, 12);
    const QString Bad = Dir.filePath(QStringLiteral("b.bmp"));
    {
        // The inner block closes the file, so the text is on disk before the image tries to read
        // it.
        QFile F(Bad);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("not a picture");
    }
    // With this name the item is placed without a picture and without asking for a file.
    L->PlaceImage(QStringLiteral("I"), QStringLiteral("<none>"), 0, 0, 50, 50);
    auto* I = dynamic_cast<TnrwImage*>(Item(QStringLiteral("I")));
    ASSERT_NE(I, nullptr);
    I->SetFileName(Bmp);
    EXPECT_EQ(I->Width(), 30);
    EXPECT_EQ(I->Height(), 12);
    EXPECT_EQ(I->Bitmap()->Width(), 30);

    // The wording of the message is not compared, just that it is an error and can be closed.
    Script.ExpectModal().Do([](TModalWindow& W) {
        auto* Form = dynamic_cast<TnMessageForm*>(&W);
        ASSERT_NE(Form, nullptr);
        EXPECT_EQ(Form->Tipo(), nmtError);
        TLiveWindow(W).Click(QStringLiteral("button0"));
    });
    I->SetFileName(Bad);
    // Name, size and picture must still belong together: all three are those of the last file that
    // loaded.
    EXPECT_EQ(S(I->FileName()), S(Bmp));
    EXPECT_EQ(I->Width(), 30);
    EXPECT_EQ(I->Bitmap()->Width(), 30);
}

// ---- Loading and saving -------------------------------------------------------------------------

// A report's layout as text: settings, active slots, items with their kind properties.
QStringList Describe(TnrwReport& R, bool WithDocument = true) {
    // Two reports are equal for these tests when their texts are equal, so a property left out
    // here is not checked. Sections and objects keep their order; a changed order of the items is
    // therefore a difference.
    QStringList Out;
    Out << QStringLiteral("grid %1 %2 %3 labels %4").arg(R.Grid).arg(R.GridX).arg(R.GridY).arg(R.Labels()->Active);
    Out << QStringLiteral("attr %1|%2|%3|%4")
               .arg(R.ChaveQuebraPagina(), R.AtributosConfigRep(), R.TipoRelatorio())
               .arg(R.Atividade);
    for (Integer i = 0; i < R.SectionCount(); ++i) {
        const TnpqSection* Sec = R.GetSections(i);
        // Inactive slots are left out, and the slot number is written with each active one, so a
        // section that changed its slot is noticed.
        if (Sec->IsActive) {
            Out << QStringLiteral("slot %1 %2 [%3] %4%5%6 %7 %8 %9")
                       .arg(i)
                       .arg(Sec->Position())
                       .arg(Sec->GroupField())
                       .arg(Sec->StartPage)
                       .arg(Sec->StartNumber)
                       .arg(Sec->IsPrinted)
                       .arg(Sec->ColumnCount)
                       .arg(Sec->ColumnWidth)
                       .arg(Sec->PrintOnEndText);
        }
    }
    for (Integer i = 0; i < R.ObjectCount(); ++i) {
        TnpqObject* O = R.GetObjects(i);
        QString D = QStringLiteral("%1 %2 %3 %4,%5 %6x%7 %8")
                        .arg(O->ClassName(), O->Name())
                        .arg(O->ObjectType())
                        .arg(O->Left())
                        .arg(O->Top())
                        .arg(O->Width())
                        .arg(O->Height())
                        .arg(O->Enabled());
        // This check stands apart from the chain below, so an object that is both a memo and a
        // label gets both parts.
        if (auto* M = dynamic_cast<TnpqMemo*>(O)) {
            D += QStringLiteral(" memo[%1]").arg(M->GetText());
        }
        if (auto* Lb = dynamic_cast<TnpqLabel*>(O)) {
            D += QStringLiteral(" [%1] a%2 c%3 %4 %5 %6 %7")
                     .arg(Lb->Caption())
                     .arg(Lb->Alignment)
                     .arg(Lb->Color)
                     .arg(Lb->Font()->Name())
                     .arg(Lb->Font()->Size())
                     .arg(Lb->Font()->Style().Bits())
                     .arg(Lb->Font()->Color());
        } else if (auto* Rt = dynamic_cast<TnpqRichText*>(O)) {
            D += QStringLiteral(" lines[%1]").arg(Rt->Memo()->Text());
            // The document is optional because the report file keeps the source lines alone.
            if (WithDocument) {
                D += QStringLiteral(" rtf ") + QString::fromLatin1(Rt->RichEdit()->SaveToRtf());
            }
        } else if (auto* Sh = dynamic_cast<TnpqShape*>(O)) {
            D += QStringLiteral(" pen %1 %2 %3 brush %4 %5")
                     .arg(Sh->Pen()->Color())
                     .arg(Sh->Pen()->Width())
                     .arg(Sh->Pen()->Style())
                     .arg(Sh->Brush()->Color())
                     .arg(Sh->Brush()->Style());
        } else if (auto* Im = dynamic_cast<TnpqImage*>(O)) {
            // The picture is stated by its size and one pixel, the one FillAllKinds paints red. An
            // empty image has no pixel to read and gives 0.
            D += QStringLiteral(" bmp %1x%2 %3")
                     .arg(Im->Image()->Width())
                     .arg(Im->Image()->Height())
                     .arg(Im->Image()->Empty() ? 0u : Im->Image()->Canvas()->Pixels(1, 1));
        } else if (auto* Bc = dynamic_cast<TnpqBarcode*>(O)) {
            D += QStringLiteral(" bar %1 [%2]").arg(Bc->Barcode()->Bar_CodeType).arg(Bc->Barcode()->Bar_Caption);
        } else if (auto* G = dynamic_cast<TnpqGrafico*>(O)) {
            D += QStringLiteral(" series");
            for (int s = 0; s < G->Chart()->SeriesCount(); ++s) {
                D += QStringLiteral(" ") + G->Chart()->Series(s)->ClassName();
            }
        }
        Out << D;
    }
    return Out;
}

class LayoutFilesTest : public LayoutTest {
protected:
    QTemporaryDir Dir;

    // R through the surface and back, then written with the report's writer and read into a
    // new report: both give what R gave (the file keeps a rich text's source lines, not its
    // laid-out document).
    void ExpectRoundTrip() {
        // Taken before the surface touches the report, as SaveReport writes into the same object.
        const QStringList Original = Describe(*R);
        L->SetReport(R.get());
        // Nothing was edited between loading and saving, so any difference in the text comes from
        // the surface itself.
        L->SaveReport();
        EXPECT_FALSE(L->IsChanged);
        EXPECT_EQ(S(Describe(*R).join(u'\n')), S(Original.join(u'\n')));
        const QString Path = Dir.filePath(QStringLiteral("copia.nrw"));
        // The second half leaves the surface out: the saved report goes through the file into a
        // fresh one, whose slots and objects come from the file.
        EXPECT_TRUE(R->SaveToFile(Path));
        TnrwReport Back;
        EXPECT_TRUE(Back.LoadFromFile(Path));
        EXPECT_EQ(S(Describe(Back, false).join(u'\n')), S(Describe(*R, false).join(u'\n')));
    }

    // The demo's data are not at hand: the warnings about its fields are answered.
    void ExpectDataWarning() {
        // The load opens one warning after another, so the answers for all of them have to be
        // queued before it starts.
        for (int i = 0; i < DemoWarnings; ++i) {
            ExpectOneDataWarning();
        }
    }
    static constexpr int DemoWarnings = 4;  // the demo's fields without their table
    void ExpectOneDataWarning() {
        Script.ExpectModal().Do([](TModalWindow& W) {
            auto* Form = dynamic_cast<TnMessageForm*>(&W);
            ASSERT_NE(Form, nullptr);
            EXPECT_TRUE(Form->GetMessage().contains(QStringLiteral("não encontrado"))) << S(Form->GetMessage());
            TLiveWindow(W).Click(QStringLiteral("button0"));
        });
    }

    // Every kind once, with values other than the defaults.
    void FillAllKinds() {
        // The default sections come back first, so the object positions below fall into bands that
        // exist.
        R->ClearSections(true);
        R->Grid = nrwGridCustom;
        R->GridX = 7.5;
        R->GridY = 15;
        R->SetChaveQuebraPagina(QStringLiteral("@F(CLIENTE)"));
        R->SetAtributosConfigRep(QStringLiteral("{\"a\":1}"));
        R->SetTipoRelatorio(QStringLiteral("Vendas"));
        R->Atividade = 7;
        // The group header takes slot 2, the first one after the page header, and is reached by
        // that number next.
        R->AddSection(npqGroup, npqHeader, 20, QStringLiteral("CLIENTE"));
        TnpqSection* G = R->GetSections(2);
        G->StartPage = true;
        G->StartNumber = true;
        // True is used for the other switches and false here, so a pair of them mixed up in
        // loading or saving is more likely to show.
        G->IsPrinted = false;
        G->ColumnCount = 2;
        G->ColumnWidth = 300;
        G->PrintOnEndText = true;
        // The Add functions return an index, which GetObjects turns into the object. Height comes
        // before width: this label is 20 high and 200 wide.
        auto* Lb = dynamic_cast<TnpqLabel*>(R->GetObjects(R->AddLabel(QStringLiteral("Titulo"), QStringLiteral("Vendas"), true, 10, 5, 20, 200)));
        Lb->Alignment = npqaCenter;
        Lb->Color = clYellow;
        Lb->Font()->SetName(QStringLiteral("Arial"));
        Lb->Font()->SetSize(14);
        Lb->Font()->SetStyle(TFontStyles{fsBold});
        Lb->Font()->SetColor(clRed);
        TStringList Lines;
        Lines.Add(QStringLiteral("um"));
        Lines.Add(QStringLiteral("dois"));
        auto* M = dynamic_cast<TnpqMemo*>(R->GetObjects(R->AddMemo(QStringLiteral("Obs"), &Lines, false, 10, 30, 40, 100)));
        M->Alignment = npqaRightJustify;
        const QByteArray Rtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Ol\\'e1 {\\b negrito}\\par}");
        TStringList Source;
        // The RTF is kept twice, as source lines for the file and, through LoadFromRtf below, as a
        // document. Describe writes both.
        Source.Add(QString::fromLatin1(Rtf));
        auto* Rt = dynamic_cast<TnpqRichText*>(R->GetObjects(R->AddRichText(QStringLiteral("Rico"), &Source, true, 0, 75, 30, 200)));
        Rt->RichEdit()->LoadFromRtf(Rtf);
        auto* Rc = dynamic_cast<TnpqShape*>(R->GetObjects(R->AddRectangle(QStringLiteral("Caixa"), true, 5, 5, 60, 300)));
        Rc->Pen()->SetColor(clBlue);
        Rc->Pen()->SetWidth(3);
        Rc->Brush()->SetColor(clSilver);
        Rc->Brush()->SetStyle(bsSolid);
        auto* Ci = dynamic_cast<TnpqShape*>(R->GetObjects(R->AddCircle(QStringLiteral("Bola"), true, 300, 5, 40, 40)));
        Ci->Pen()->SetStyle(psDash);
        R->AddLine(QStringLiteral("Traco"), true, 0, 68, 2, 400);
        R->AddLine(QStringLiteral("Poste"), true, 400, 0, 60, 2);
        TBitmap B;
        // The size matches the image object added below, 3 high and 5 wide, as the picture decides
        // the size of an image item.
        B.SetSize(5, 3);
        B.Canvas()->SetPixels(1, 1, clRed);
        auto* Im = dynamic_cast<TnpqImage*>(R->GetObjects(R->AddImage(QStringLiteral("Logo"), QStringLiteral("<none>"), true, 500, 5, 3, 5)));
        Im->SetImage(&B);
        auto* Bc = dynamic_cast<TnpqBarcode*>(R->GetObjects(R->AddBarcode(QStringLiteral("Codigo"), true, 10, 95, 40, 120)));
        Bc->Barcode()->Bar_CodeType = CODE128_B;
        Bc->Barcode()->Bar_Caption = QStringLiteral("ABC-123");
        auto* Gr = dynamic_cast<TnpqGrafico*>(R->GetObjects(R->AddGrafico(QStringLiteral("Grafico"), true, 200, 95, 100, 200)));
        // Two kinds of series in a fixed order, which Describe lists by their class names.
        Gr->Chart()->AddSeries(TBarSeries::StaticClass());
        Gr->Chart()->AddSeries(TPieSeries::StaticClass());
    }
};

TEST_F(LayoutFilesTest, TheDemoDefinitionSurvivesTheSurfaceAndTheFile) {
    // The warnings come up during the load, so their answers are set before it.
    ExpectDataWarning();
    ASSERT_TRUE(R->LoadFromFile(QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/../../apps/demo/Vendas.nrw")));
    // A definition that loaded without any object would pass the round trip and prove nothing.
    ASSERT_GT(R->ObjectCount(), 0);
    ExpectRoundTrip();
}

TEST_F(LayoutFilesTest, EveryKindOfItemSurvivesTheSurfaceAndTheFile) {
    FillAllKinds();
    L->SetReport(R.get());
    // Ten objects were added, one item each; none is selected, although items placed by hand would
    // be.
    EXPECT_EQ(L->GetControlCount(), 10);
    EXPECT_EQ(L->SelectedCount(), 0);
    EXPECT_EQ(L->Grid(), nrwGridCustom);
    EXPECT_EQ(L->GridX(), 7.5);
    EXPECT_EQ(S(L->TipoRelatorio()), "Vendas");
    // Poste was added as a plain line, 60 high and 2 wide, and must come out as a vertical one.
    EXPECT_EQ(dynamic_cast<TnrwShape*>(Item(QStringLiteral("Poste")))->ObjectType(), nrwLayoutVertLine);
    ExpectRoundTrip();

    // Guides and the keep-group switch are the surface's alone.
    auto* Guide = new TnrwGuide(L->PagePanel());
    Guide->SetParent(L->PagePanel());
    L->Sections[2].KeepGroup = true;
    // The report has no place for the guide or for KeepGroup, so both are lost by saving and
    // loading again. What it does store, the group's field and its page break, comes back.
    L->SaveReport();
    L->LoadReport();
    EXPECT_FALSE(L->Sections[2].KeepGroup);
    EXPECT_EQ(S(L->Sections[2].GroupField), "CLIENTE");
    EXPECT_TRUE(L->Sections[2].NewPage);
    for (int i = 0; i < L->PagePanel()->ControlCount(); ++i) {
        EXPECT_EQ(dynamic_cast<TnrwGuide*>(L->PagePanel()->Controls(i)), nullptr);
    }
}

TEST_F(LayoutFilesTest, LoadingNamesItemsSilentlyAndKeepsWhatTheDefinitionSays) {
    // No section is active after this, so the two switched on below are the whole layout.
    R->ClearSections(false);
    R->GetSections(10)->IsActive = true;
    R->GetSections(10)->SetPosition(200);
    R->GetSections(0)->IsActive = true;
    R->GetSections(0)->SetPosition(40);
    R->AddLabel(QString(), QStringLiteral("a"), true, 0, 0, 10, 10);
    R->AddLabel(QStringLiteral("Total"), QStringLiteral("b"), true, 0, 20, 10, 10);
    // This differs from the name before it in case alone. No message is scripted, so the clash has
    // to be settled silently while loading.
    R->AddLabel(QStringLiteral("TOTAL"), QStringLiteral("c"), true, 0, 40, 10, 10);
    R->AddShape(QStringLiteral("Linha"), true, 0, 60, 5, 100, npqObjectVertLine);  // stored vertical, wider
    // Neither the count of items nor their names may be upset by it.
    R->LoadObject(new TnpqObject());  // a kind the surface does not know
    L->SetReport(R.get());
    EXPECT_EQ(Names(), "Etiqueta1,Total,TOTAL1,Linha");
    // The size beats the stored kind: 5 high and 100 wide is a horizontal line.
    EXPECT_EQ(Item(QStringLiteral("Linha"))->ObjectType(), nrwLayoutHorzLine);
    EXPECT_EQ(Lines(), "0:40 10:200");
    // Slot 10 is active with 9 empty, and the gap must stay; the sections are not moved together.
    EXPECT_EQ(L->Sections[9].Section, nullptr);
    // The automatic names and the corrected line differ from the report, but loading still does
    // not count as a change.
    EXPECT_FALSE(L->IsChanged);

    // Brought to the front, the first label is saved last.
    Item(QStringLiteral("Etiqueta1"))->BringToFront();
    L->SaveReport();
    // The report held five objects. The one of unknown kind was not put on the page, so it is not
    // written back.
    ASSERT_EQ(R->ObjectCount(), 4);
    EXPECT_EQ(S(R->GetObjects(3)->Name()), "Etiqueta1");
    // With Etiqueta1 moved to the end, the line is third. Its kind is stored as corrected, no
    // longer as the vertical line it was read as.
    EXPECT_EQ(R->GetObjects(2)->ObjectType(), npqObjectHorzLine);
    EXPECT_TRUE(R->GetSections(10)->IsActive);
    EXPECT_FALSE(R->GetSections(9)->IsActive);
    EXPECT_EQ(R->GetSections(10)->Position(), 200);

    // Margins are the report's page setup.
    L->SetMarginLeft(0.5);
    // The surface writes the margin straight into the report, without a save.
    EXPECT_EQ(R->Page()->MarginLeft(), 0.5);
    EXPECT_EQ(L->MarginLeft(), 0.5);

    // Taking the report away clears the page, and the margins go back to those without a report.
    L->SetReport(nullptr);
    EXPECT_EQ(L->GetControlCount(), 0);
    L->SetMarginLeft(0.7);  // nothing to write into
    EXPECT_EQ(L->GetSectionCount(), 0);
    EXPECT_EQ(L->MarginTop(), 0.3);
}

TEST_F(LayoutFilesTest, OddBoundariesAndSizesLoadAndSaveBackAsRead) {
    R->ClearSections(false);
    // The lines are out of order, above the page, far below it and at 0, as a damaged or hand-made
    // definition could have them. Loading must not sort or limit them.
    const std::pair<int, int> Slots[] = {{0, 300}, {1, 100}, {8, -20}, {50, 100000}, {51, 0}};
    for (auto [Slot, Position] : Slots) {
        R->GetSections(Slot)->IsActive = true;
        R->GetSections(Slot)->SetPosition(Position);
    }
    R->AddLabel(QStringLiteral("Zero"), QStringLiteral("a"), true, 0, 0, 0, 0);
    // Left -5, top -8, height -10 and width -20. Negative sizes have to survive although a control
    // on the page cannot show them.
    R->AddLabel(QStringLiteral("Negativo"), QStringLiteral("b"), true, -5, -8, -10, -20);
    R->AddRectangle(QStringLiteral("Enorme"), true, 0, 0, 2000000000, 2000000000);
    const QStringList Before = Describe(*R);
    L->SetReport(R.get());
    EXPECT_EQ(L->GetControlCount(), 3);
    // The images are thrown away; what counts is that items without an area, with negative sizes
    // or two thousand million pixels wide can be painted at all.
    for (TnrwControl* C : L->ItemControls()) {
        (void)C->PaintImage();
    }
    L->SaveReport();
    // The surface may limit what it shows, but the values it writes back must be those that were
    // read.
    EXPECT_EQ(S(Describe(*R).join(u'\n')), S(Before.join(u'\n')));
}

TEST_F(LayoutFilesTest, AReportFreedFirstLeavesAnEmptySurface) {
    FillAllKinds();
    L->SetReport(R.get());
    ASSERT_GT(L->GetControlCount(), 0);
    // The report is freed while the surface still shows it. The surface has to hear of it and drop
    // its pointer, or the calls below would reach into freed memory.
    R.reset();
    EXPECT_EQ(L->Report(), nullptr);
    EXPECT_EQ(L->GetControlCount(), 0);
    EXPECT_EQ(L->GetSectionCount(), 0);
    L->SaveReport();  // nothing to write into
    // The margin is the one without a report again, not a value read from the freed page setup.
    EXPECT_EQ(L->MarginTop(), 0.3);
    R = std::make_unique<TnrwReport>();  // for the fixture's tear-down
}

}  // namespace
