// The layout wizard: the arrangement of captions and fields (a table of cases), the field lists
// with functions, the page steps, and finishing on a surface: names, sections fitted, erase,
// and the separation checked before anything changes. Headless, 96 ppi.
#include <gtest/gtest.h>

#include "designer/nrwPage1.h"
#include "designer/nrwPage5.h"
#include "query/npqClass/npqModel.h"
#include "queryeditor/npq_DBX.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/designer/LayoutTestSupport.h"
#include "tests/designer/WizardTestSupport.h"

namespace {

using nrwPage5::TLayoutOptions;
using reporttest::S;

// Each pair gives the caption width and the field width. Both heights are 18, which with the
// separation of 2 makes the row step of 20 seen in the expected texts; positions are for LayOut to
// fill in.
std::vector<TnrwWizardEntry> Entries(std::initializer_list<std::pair<Integer, Integer>> CapFld) {
    std::vector<TnrwWizardEntry> Out;
    for (auto [Cap, Fld] : CapFld) {
        TnrwWizardEntry E;
        E.Cap.vHeight = 18;
        E.Cap.vWidth = Cap;
        E.Fld.vHeight = 18;
        E.Fld.vWidth = Fld;
        Out.push_back(E);
    }
    return Out;
}

// "capLeft,capTop/fldLeft,fldTop" per laid-out entry.
std::string Places(const std::vector<TnrwWizardEntry>& E, Integer Done) {
    QStringList Out;
    // Only the first Done entries are printed, so entries that LayOut stopped before do not show
    // up with positions they never got.
    for (Integer k = 0; k < Done; ++k) {
        const TnrwWizardEntry& e = E[static_cast<std::size_t>(k)];
        Out << QStringLiteral("%1,%2/%3,%4").arg(e.Cap.vLeft).arg(e.Cap.vTop).arg(e.Fld.vLeft).arg(e.Fld.vTop);
    }
    return S(Out.join(u' '));
}

TEST(LayoutWizardArrangement, Cases) {
    struct Case {
        const char* Name;
        TLayoutOptions O;
        std::vector<TnrwWizardEntry> E;
        const char* Want;
    };
    // Each case starts from the default options with 700 pixels to fill and changes only what it
    // names. The defaults are a horizontal run, captions above at the left, and both in the same
    // section.
    auto Opt = [](auto Change) {
        TLayoutOptions O;
        O.Avail = 700;
        Change(O);
        return O;
    };
    // In a horizontal run with captions above, an entry is as wide as the wider of its two parts.
    // Width 100 plus 2 puts the next ones at 102 and 204. A centred caption of 40 starts at (100 -
    // 40) / 2 = 30.
    const Case Cases[] = {
        {"top, horizontal", Opt([](TLayoutOptions&) {}), Entries({{30, 100}, {30, 100}, {30, 100}}),
         "0,0/0,20 102,0/102,20 204,0/204,20"},
        {"top, centred over the field", Opt([](TLayoutOptions& O) { O.Side = nrwPage5::capMiddle; }),
         Entries({{40, 100}}), "30,0/0,20"},
        {"bottom, right", Opt([](TLayoutOptions& O) {
             // Below the field, the caption's top is 18 + 2 = 20. Set to the right, it starts at
             // 100 - 40 = 60, and for the second entry at 102 + 60 = 162.
             O.Vertical = nrwPage5::capBottom;
             O.Side = nrwPage5::capRight;
         }),
         Entries({{40, 100}, {40, 100}}), "60,20/0,0 162,20/102,0"},
        {"centre, caption left", Opt([](TLayoutOptions& O) { O.Vertical = nrwPage5::capCenter; }),
         Entries({{40, 100}, {60, 100}}), "0,0/42,0 144,0/206,0"},
        {"centre, caption right", Opt([](TLayoutOptions& O) {
             // The mirror of the case above: here the field comes first and the caption starts at
             // 100 + 2 = 102, where a caption of 40 at the left pushed the field to 42.
             O.Vertical = nrwPage5::capCenter;
             O.Side = nrwPage5::capRight;
         }),
         Entries({{40, 100}}), "102,0/0,0"},
        {"vertical, centre, left, align max", Opt([](TLayoutOptions& O) {
             // AlignMax lines the fields up behind the widest caption: 60 + 2 = 62 for both. The
             // caption of 40 is set against that edge and starts at 60 - 40 = 20.
             O.Horizontal = false;
             O.Vertical = nrwPage5::capCenter;
             O.AlignMax = true;
         }),
         Entries({{40, 100}, {60, 100}}), "20,0/62,0 0,20/62,20"},
        {"vertical, top, same section", Opt([](TLayoutOptions& O) { O.Horizontal = false; }),
         Entries({{40, 100}, {40, 100}}), "0,0/0,20 0,40/0,60"},
        {"vertical, top, two sections", Opt([](TLayoutOptions& O) {
             // In two sections, captions and fields count their tops apart, so both run 0, 20. In
             // the same section they share one count and run 0, 20, 40, 60.
             O.Horizontal = false;
             O.Same = false;
         }),
         Entries({{40, 100}, {40, 100}}), "0,0/0,0 0,20/0,20"},
        {"top, break", Opt([](TLayoutOptions& O) { O.Avail = 250; }), Entries({{30, 100}, {30, 100}, {30, 100}}),
         "0,0/0,20 102,0/102,20 0,40/0,60"},
        {"top, stop", Opt([](TLayoutOptions& O) {
             // The third entry would run from 204 to 304, past 250. A break puts it on the next
             // row, its caption at 40; with Stop the layout ends there and returns 2.
             O.Avail = 250;
             O.Stop = true;
         }),
         Entries({{30, 100}, {30, 100}, {30, 100}}), "0,0/0,20 102,0/102,20"},
        {"centre, break", Opt([](TLayoutOptions& O) {
             // An entry beside its caption takes 40 + 2 + 100 = 142. The second would start at 144
             // and end at 286, past 200, so it goes to the next row at 20.
             O.Avail = 200;
             O.Vertical = nrwPage5::capCenter;
         }),
         Entries({{40, 100}, {40, 100}}), "0,0/42,0 0,20/42,20"},
        {"no captions, break", Opt([](TLayoutOptions& O) {
             // Without captions the caption places stay 0,0 and no row is kept for them, so the
             // broken row of fields starts at 20 and not at 40.
             O.Captions = false;
             O.Avail = 250;
         }),
         Entries({{0, 100}, {0, 100}, {0, 100}}), "0,0/0,0 0,0/102,0 0,0/0,20"},
        {"no captions, vertical", Opt([](TLayoutOptions& O) {
             // For the same reason the vertical run steps by one field and its separation, 20,
             // instead of the 40 of a captioned pair.
             O.Captions = false;
             O.Horizontal = false;
         }),
         Entries({{0, 100}, {0, 100}}), "0,0/0,0 0,0/0,20"},
    };
    for (const Case& C : Cases) {
        // LayOut writes the positions into the vector it gets, so each case works on a copy and
        // its table entry stays as written.
        std::vector<TnrwWizardEntry> E = C.E;
        Integer CapY = 0, FldY = 0;
        const Integer Done = nrwPage5::LayOut(E, C.O, CapY, FldY);
        EXPECT_EQ(Places(E, Done), C.Want) << C.Name;
    }
    // The content heights below the last pair: a field row after a caption row.
    std::vector<TnrwWizardEntry> E = Entries({{30, 100}});
    Integer CapY = 0, FldY = 0;
    // One pair in one section: the caption row ends at 18 + 2 = 20, the field row at 20 + 18 + 2 =
    // 40. The section tests below expect the same heights.
    nrwPage5::LayOut(E, Opt([](TLayoutOptions&) {}), CapY, FldY);
    EXPECT_EQ(CapY, 20);
    EXPECT_EQ(FldY, 40);
}

class AddObjetsTest : public wizardtest::WizardFixture<TfrmnrwAddObjets> {
protected:
    AddObjetsTest() : WizardFixture({"A", "B", "VALOR"}) {}
    void Show() {
        // Mode 'F' asks for the fields that can be placed, where the sections wizard asks with 'G'
        // for those to group by.
        L->LoadFields(u'F', W->srcList);
        W->FormShow(nullptr);
    }
    Integer Page() const { return W->PageControl1->ActivePageIndex(); }
    // The rows are positions in the source list as it stands at the call; an earlier move shifts
    // them.
    void Choose(std::initializer_list<Integer> Rows) {
        Select(W->srcList, Rows);
        W->IncludeBtnClick(nullptr);
    }
    // Next until the last page, then once more to finish.
    void Finish() {
        // Each Next in this loop has to move on, so a test that expects a refusal on an earlier
        // page clicks there itself and calls Finish afterwards.
        while (Page() != W->PageControl1->PageCount() - 1) {
            W->cmdNextClick(nullptr);
        }
        W->cmdNextClick(nullptr);
    }
    // "name=caption@left,top,width" of every item in page order.
    std::string Placed() const {
        QStringList Out;
        for (TnrwControl* C : L->ItemControls()) {
            // An item that is not a label has no caption; it is then written with an empty text
            // after the equals sign.
            auto* Lab = dynamic_cast<TnrwLabel*>(C);
            Out << QStringLiteral("%1=%2@%3,%4,%5")
                       .arg(C->ObjectName(), Lab != nullptr ? Lab->Caption() : QString())
                       .arg(C->Left())
                       .arg(C->Top())
                       .arg(C->Width());
        }
        return S(Out.join(u' '));
    }
};

TEST_F(AddObjetsTest, FunctionsWrapMovedFieldsAndTheButtonsStepThePages) {
    Show();
    // The tabs are hidden, so the buttons are the way through the pages and can apply their checks
    // and skips.
    EXPECT_FALSE(W->PageControl1->Pages(0)->TabVisible());
    ExpectError(QStringLiteral("Erro: Selecione um ou mais campos antes de apertar Próximo."));
    W->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 0);
    // Entry 1 is the sum: a field moved while it is chosen gets the function in front of its name
    // in the destination list.
    W->cmbCalculate->SetItemIndex(1);
    Choose({2});
    EXPECT_EQ(S(W->dstList->Items()->Strings(0)), "Soma VALOR");
    // Excluding the selection takes the function off again and the field returns as plain VALOR.
    // Excluding all moves the entries as they are, so there the text "Soma VALOR" comes back.
    W->dstList->SetSelected(0, true);
    W->ExcludeBtnClick(nullptr);
    EXPECT_EQ(S(W->srcList->Items()->Strings(2)), "VALOR");
    Choose({2});
    W->ExcAllBtnClick(nullptr);
    EXPECT_EQ(S(W->srcList->Items()->Strings(2)), "Soma VALOR");

    // Without captions the caption position page is skipped both ways.
    W->IncAllBtnClick(nullptr);
    W->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 1);
    // Page 3 places the captions. With captions off, Next goes from 2 to 4 and Back from 4 to 2,
    // and the section list for captions on page 4 is disabled.
    W->chkCaption->SetChecked(false);
    W->cmdNextClick(nullptr);
    W->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 4);
    EXPECT_FALSE(W->cbxCaptions->Enabled());
    W->cmdBackClick(nullptr);
    EXPECT_EQ(Page(), 2);
    W->cmdNextClick(nullptr);
    W->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 5);
    EXPECT_EQ(S(W->cmdNext->Caption()), "&Finalizar");
}

TEST_F(AddObjetsTest, SeparationTakesDigitsOnly) {
    // The handler refuses a key by changing the variable it gets, so a key is kept when it equals
    // what went in. Code 8 is backspace, needed to correct the number; sign and comma are refused,
    // which leaves whole numbers from zero up.
    for (auto [Key, Kept] : std::vector<std::pair<QChar, bool>>{
             {u'7', true}, {u'0', true}, {QChar(8), true}, {u'a', false}, {u'-', false}, {u',', false}}) {
        QChar K = Key;
        W->edtSepKeyPress(W->edtSep, K);
        EXPECT_EQ(K == Key, Kept) << static_cast<int>(Key.unicode());
    }
}

TEST_F(AddObjetsTest, FinishPlacesCaptionsAndFieldsWithTheirNames) {
    Show();
    // The function applies at the moment of the move: VALOR is taken as a sum, then entry 0 is
    // chosen so that A is taken plain.
    W->cmbCalculate->SetItemIndex(1);
    Choose({2});
    W->cmbCalculate->SetItemIndex(0);
    Choose({0});
    // An item from before, far below the new ones. It does not appear in the expected text because
    // erasing is on by default.
    L->PlaceLabel(QStringLiteral("Velho"), QStringLiteral("x"), 10, 300, 18, 40, 255);
    Finish();
    // Unknown fields: width 30, the name as caption, captions above at 10 and fields at 30; a
    // caption is as wide as its text and three characters, at most the field's width.
    EXPECT_EQ(Placed(), "VALOR Legenda=VALOR@0,10,30 VALOR=@Sum([VALOR])@0,30,30 A Legenda=A@32,10,24 A=[A]@32,30,30");
    // Both switches must stand at true after the finish, so later work on the surface checks names
    // and asks before deleting as usual.
    EXPECT_TRUE(L->ShowCheckNameError);
    EXPECT_TRUE(L->ShowAskDeleteSelectedObjects);
}

// The page panel's font goes bold before each caption label and regular before each field
// label; the labels themselves take the surface's DefaultFont.
TEST_F(AddObjetsTest, DefaultFontBoldForCaptionsRegularForFields) {
    QStringList Events;
    // The handler notes the style of the panel's font and the number of items at each change.
    // Equal neighbours are dropped, so only a new style or a new item counts as a step.
    L->OnModifyReport = [this, &Events](TObject*) {
        const QString E = (L->PagePanel()->Font()->Style().Contains(fsBold) ? QStringLiteral("B")
                                                                           : QStringLiteral("R")) +
                          QString::number(L->ItemControls().size());
        if (Events.isEmpty() || Events.back() != E) {
            Events << E;
        }
    };
    Show();
    Select(W->srcList, {0, 1});
    W->IncludeBtnClick(nullptr);
    Finish();
    // The handler holds a reference to the local Events, so it is taken off before the test goes
    // on and the list goes away. With two fields the steps are caption, field, caption, field, at
    // 0 to 3 items.
    L->OnModifyReport = nullptr;
    // Style and item count at each font change: bold before a caption, regular before a field.
    EXPECT_EQ(S(Events.join(u' ')), "B0 R1 B2 R3");
    // The panel's bold is for the time of placing only: the labels, captions included, must end
    // with the name and bold setting of DefaultFont.
    for (TnrwControl* C : L->ItemControls()) {
        EXPECT_EQ(S(dynamic_cast<TnrwLabel*>(C)->Font()->Name()), S(L->DefaultFont->Name()));
        EXPECT_EQ(dynamic_cast<TnrwLabel*>(C)->Font()->Style().Contains(fsBold),
                  L->DefaultFont->Style().Contains(fsBold));
    }
}

TEST_F(AddObjetsTest, SectionsAreFittedToTheirContentAndWhatIsBelowMoves) {
    // These calls fill slots 1, 8 and 50. The footer is the lowest, so its top shows how far the
    // two sections above it shrink.
    L->AddSection(nrwPage, nrwHeader, 60, QString());
    L->AddSection(nrwDetail, nrwHeader, 60, QString());
    L->AddSection(nrwPage, nrwFooter, 40, QString());
    const Integer FooterTop = L->GetSectionTop(50);
    L->PlaceLabel(QStringLiteral("Rodape"), QStringLiteral("x"), 10, FooterTop + 5, 18, 40, 255);
    Show();
    Choose({0, 1});
    // Erasing is turned off, or the footer label that has to move with its section would be gone.
    W->chkErase->SetChecked(false);
    W->cmdNextClick(nullptr);
    W->cmdNextClick(nullptr);
    W->cmdNextClick(nullptr);
    W->cmdNextClick(nullptr);
    ASSERT_EQ(Page(), 4);
    // The sections are looked up by their description, since the position in the list depends on
    // which sections are active.
    W->cbxCaptions->SetItemIndex(W->cbxCaptions->Items()->IndexOf(L->GetSectionDesc(1)));
    W->cbxFields->SetItemIndex(W->cbxFields->Items()->IndexOf(L->GetSectionDesc(8)));
    Finish();
    // A and B fit in one row, so each section needs 18 + 2 = 20 pixels. Each gives up 60 - 20 =
    // 40, and the footer rises by 80; its label, 5 below the footer's top, ends at FooterTop - 75.
    EXPECT_EQ(L->GetSectionHeight(1), 20);
    EXPECT_EQ(L->GetSectionHeight(8), 20);
    EXPECT_EQ(L->GetSectionTop(50), FooterTop - 80);
    EXPECT_EQ(layouttest::ItemNamed(*L, QStringLiteral("Rodape"))->Top(), FooterTop - 75);
    EXPECT_EQ(layouttest::ItemNamed(*L, QStringLiteral("A Legenda"))->Top(), L->GetSectionTop(1));
    EXPECT_EQ(layouttest::ItemNamed(*L, QStringLiteral("B"))->Top(), L->GetSectionTop(8));

    // The same section for both: one fit, captions over fields inside it.
    Show();
    Choose({0});
    W->chkErase->SetChecked(true);
    // Entry 2 is the detail section in both lists, as the check of slot 8 below shows. Captions
    // need 20 and fields another 20, hence the height of 40 and the field top of 20.
    W->cbxCaptions->SetItemIndex(2);
    W->cbxFields->SetItemIndex(2);
    Finish();
    EXPECT_EQ(L->GetSectionHeight(8), 40);
    EXPECT_EQ(layouttest::ItemNamed(*L, QStringLiteral("A"))->Top(), L->GetSectionTop(8) + 20);
}

// An empty separation is refused before the erase step: the old items stay.
TEST_F(AddObjetsTest, EmptySeparationChangesNothing) {
    // This item shows whether the erase ran: it must outlive both refusals and go at the finish
    // that succeeds.
    L->PlaceLabel(QStringLiteral("Velho"), QStringLiteral("x"), 10, 300, 18, 40, 255);
    Show();
    Choose({0});
    // This leads to page 1, where the separation is entered and checked for the first time.
    W->cmdNextClick(nullptr);
    W->edtSep->SetText(QString());
    ExpectError(QStringLiteral("Erro: Informe o espaço entre os objetos."));
    W->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 1);
    W->edtSep->SetText(QStringLiteral("2"));
    W->cmdNextClick(nullptr);
    // The text is emptied again after page 1 let it through. The pages after it do not look at it,
    // so the finish has to check it once more before it erases.
    W->edtSep->SetText(QString());
    ExpectError(QStringLiteral("Erro: Informe o espaço entre os objetos."));
    Finish();
    EXPECT_EQ(Placed(), "Velho=x@10,300,40");
    // With a separation the erase goes first, without a question.
    W->edtSep->SetText(QStringLiteral("2"));
    // The refusal left the wizard on its last page, so one click finishes.
    W->cmdNextClick(nullptr);
    EXPECT_EQ(Placed(), "A Legenda=A@0,10,24 A=[A]@0,30,30");
}

TEST_F(AddObjetsTest, ExecuteLoadsTheFieldsAndCancelPlacesNothing) {
    // The steps run while Execute waits in the modal loop; Execute has loaded the three fields
    // itself, without the fixture's Show.
    Script.ExpectModal(QStringLiteral("Assistente de Leiaute")).Do([](TModalWindow& W) {
        auto& A = dynamic_cast<TfrmnrwAddObjets&>(W);
        EXPECT_EQ(A.srcList->Items()->Count(), 3);
        EXPECT_EQ(S(A.IconCaption), "Selecionar Campos");
        TLiveWindow(W).Click(QStringLiteral("cmdCancel"));
    });
    TfrmnrwAddObjets::Execute(*L);
    EXPECT_EQ(Placed(), "");
}

}  // namespace

namespace {

// Known fields of the data model: the surface's caption, alignment and width; the width capped
// at 300; an alignment chosen in the wizard overrides the field's.
class AddObjetsModelTest : public AddObjetsTest {
protected:
    // The base sets up the wizard, surface and report first; the lines below then bind the report
    // to a model that knows the fields.
    void SetUp() override {
        AddObjetsTest::SetUp();
        TnpqTable* T = Model.Tables(Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("VENDAS"),
                                                      QStringLiteral("VENDAS")));
        // Width 12 and the caption of 11 characters give the numbers checked below. NOME has 200
        // characters, far more than 300 pixels hold, and gets no caption or alignment of its own.
        T->CreateField(QStringLiteral("VALOR"), QStringLiteral("VALOR"), ftFloat, 12);
        T->FieldByAlias(QStringLiteral("VALOR"))->SetAlignment(taRightJustify);
        T->FieldByAlias(QStringLiteral("VALOR"))->SetCaption(QStringLiteral("Valor total"));
        T->CreateField(QStringLiteral("NOME"), QStringLiteral("NOME"), ftString, 200);
        R->SetDataModel(&Model);
        R->SetUseTable(nrwCursor);
        L->SetReport(R.get());
        // The mode is ignored: any list asked for gets the two names in the form table.field, as
        // the model knows them.
        L->OnRequestFields = [](QChar, TListBox* List) {
            List->Items()->Clear();
            List->Items()->Add(QStringLiteral("VENDAS.VALOR"));
            List->Items()->Add(QStringLiteral("VENDAS.NOME"));
        };
    }
    TnpqDBXDataModel Model;
};

TEST_F(AddObjetsModelTest, FieldsGiveCaptionAlignmentAndCappedWidth) {
    Show();
    W->IncAllBtnClick(nullptr);
    // Entry 4 sets the captions' alignment to justified, in place of the right alignment that
    // VALOR has in the model; the field label itself keeps the model's.
    W->rgCaptions->SetItemIndex(4);
    Finish();
    auto* Fld = dynamic_cast<TnrwLabel*>(layouttest::ItemNamed(*L, QStringLiteral("VENDAS.VALOR")));
    auto* Cap = dynamic_cast<TnrwLabel*>(layouttest::ItemNamed(*L, QStringLiteral("VENDAS.VALOR Legenda")));
    ASSERT_NE(Fld, nullptr);
    ASSERT_NE(Cap, nullptr);
    EXPECT_EQ(S(Fld->Caption()), "[VENDAS.VALOR]");
    EXPECT_EQ(Fld->Alignment(), npqaRightJustify);
    EXPECT_EQ(Fld->Width(), L->CharsToPixels(12));
    EXPECT_EQ(S(Cap->Caption()), "Valor total");
    EXPECT_EQ(Cap->Alignment(), npqaJustification);
    // The caption is 11 characters wide plus three, 14, but no wider than its field of 12
    // characters, so the field's width is the limit here.
    EXPECT_EQ(Cap->Width(), std::min(L->CharsToPixels(14), Fld->Width()));
    EXPECT_EQ(layouttest::ItemNamed(*L, QStringLiteral("VENDAS.NOME"))->Width(), 300);
}

}  // namespace
