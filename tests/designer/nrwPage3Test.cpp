// The sections builder on a design surface: what the first page allows, the steps and their
// messages, the summary, the field lists and the sections a finish adds. Headless, 96 ppi.
#include <gtest/gtest.h>

#include "designer/nrwPage1.h"
#include "designer/nrwPage2.h"
#include "designer/nrwPage3.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/designer/WizardTestSupport.h"
#include "ui/npqCtrls.h"

namespace {

using reporttest::S;

// The entries are joined in list order, so one comparison checks both contents and order; an empty
// list gives an empty string.
std::string Items(const TListBox* List) {
    QStringList Out;
    for (Integer i = 0; i < List->Items()->Count(); ++i) {
        Out << List->Items()->Strings(i);
    }
    return S(Out.join(u','));
}

// The four names are the fields the wizard can offer for groups. Tests call the click handlers
// directly with a null sender, so each page step runs at once and no modal loop is needed.
class AddSectionTest : public wizardtest::WizardFixture<TfrmnrwAddSection> {
protected:
    AddSectionTest() : WizardFixture({"A", "B", "C", "D"}) {}
    // The wizard as the Page Designer opens it, without the modal loop.
    void Show() {
        // The field list is loaded before FormShow, in the order the wizard needs when it opens.
        // Show may be called again after the surface changed; it then counts the sections anew.
        L->LoadFields(u'G', W->srcList);
        W->FormShow(nullptr);
    }
    Integer Page() const { return W->nbkLayout->ActivePageIndex(); }
    // "slot" of every active slot, joined by blanks.
    std::string Active() const {
        QStringList Out;
        for (Integer i = 0; i < TnrwLayout::SlotCount; ++i) {
            // A slot is in use when its Section pointer is not null; the slot numbers are fixed by
            // kind, so a gap in the result means a free slot.
            if (L->Sections[static_cast<std::size_t>(i)].Section != nullptr) {
                Out << QString::number(i);
            }
        }
        return S(Out.join(u' '));
    }
};

TEST_F(AddSectionTest, ShowDisablesWhatIsActiveAndTheFullKinds) {
    // The report header and both page sections take the one place their kind has. One group of six
    // and one detail of 36 leave room, and no report footer exists, so those four boxes stay
    // enabled.
    L->AddSection(nrwReport, nrwHeader, 20, QString());
    L->AddSection(nrwPage, nrwHeader, 20, QString());
    L->AddSection(nrwPage, nrwFooter, 20, QString());
    L->AddSection(nrwGroup, nrwHeader, 20, QStringLiteral("G1"));
    L->AddSection(nrwGroup, nrwFooter, 20, QStringLiteral("G1"));
    L->AddSection(nrwDetail, nrwHeader, 20, QString());
    Show();
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(S(W->IconCaption), "Adicionar Seções");
    EXPECT_EQ(S(W->cmdNext->Caption()), "&Próximo >");
    EXPECT_FALSE(W->chkReportHeader->Enabled());
    EXPECT_FALSE(W->chkPageHeader->Enabled());
    EXPECT_FALSE(W->chkPageFooter->Enabled());
    for (TCheckBox* C : {W->chkReportFooter, W->chkGroupHeader, W->chkGroupFooter, W->chkDetailSection}) {
        EXPECT_TRUE(C->Enabled()) << S(C->Caption());
        EXPECT_FALSE(C->Checked());
    }
    // Six groups and 36 details fill their kinds.
    for (Integer i = 2; i <= 6; ++i) {
        // G1 is already there, so G2 to G6 bring the groups to six. Only G1 has a footer, yet the
        // footer box is disabled too: the limit follows the number of groups.
        L->AddSection(nrwGroup, nrwHeader, 20, QStringLiteral("G%1").arg(i));
    }
    // One detail was added above, so 35 more make the 36 that fill the kind.
    for (Integer i = 0; i < 35; ++i) {
        L->AddSection(nrwDetail, nrwHeader, 5, QString());
    }
    Show();
    EXPECT_FALSE(W->chkGroupHeader->Enabled());
    EXPECT_FALSE(W->chkGroupFooter->Enabled());
    EXPECT_FALSE(W->chkDetailSection->Enabled());
    EXPECT_EQ(W->GroupCount, 6);
    EXPECT_EQ(W->DetailCount, 36);
}

TEST_F(AddSectionTest, FirstPageRefusesNothingAndAFooterWithoutHeader) {
    Show();
    // The expected message is queued before the click, because the handler shows it and waits for
    // its answer before it returns.
    ExpectError(QStringLiteral("Erro: Confira uma ou mais seções antes de apertar Proximo."));
    W->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 0);
    // The surface has no group and the header box is off, so a footer would have nothing to pair
    // with; the wizard stays on page 0.
    W->chkGroupFooter->SetChecked(true);
    ExpectError(QStringLiteral("Erro: Não foi possível adicionar um Grupo Rodapés sem Grupo Cabeçalho."));
    W->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 0);
}

TEST_F(AddSectionTest, StepsSkipUncheckedPagesAndTheSummaryCounts) {
    // This section is counted in the detail page's text later ("tem 1 seções"), but not in the
    // summary, which counts what is to be added.
    L->AddSection(nrwDetail, nrwHeader, 20, QString());
    Show();
    W->chkReportHeader->SetChecked(true);
    W->cmdNextClick(nullptr);
    // With neither details nor groups checked, Next goes from page 0 straight to the summary, past
    // page 1 (details) and page 2 (groups).
    EXPECT_EQ(Page(), 3);
    EXPECT_EQ(S(W->cmdNext->Caption()), "&Finalizar");
    EXPECT_EQ(S(W->IconCaption), "Finalizar");
    EXPECT_EQ(S(W->labFinish1->Caption()), "Você pediu para adicionar 1 seção(ões), como segue:");
    EXPECT_EQ(S(W->labMessage1->Caption()), "1 Cabeçalho Relatório");
    EXPECT_EQ(S(W->labMessage2->Caption()), "");
    // Back skips the same unchecked pages and must also give the Next button its first caption
    // again.
    W->cmdBackClick(nullptr);
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(S(W->cmdNext->Caption()), "&Próximo >");

    W->chkReportFooter->SetChecked(true);
    W->chkDetailSection->SetChecked(true);
    W->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 1);
    EXPECT_EQ(S(W->labDetail2->Caption()),
              "Um relatório pode ter até 36 seções de Detalhe. O relatório atual tem 1 seções de Detalhe.");
    // Three details, one report header and one report footer make the five sections of the
    // summary; a count above one also adds the final "s" to its text.
    W->spnDetail->SetValue(3);
    W->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 3);
    EXPECT_EQ(S(W->labMessage1->Caption()), "1 Cabeçalho Relatório e 1 Rodapé Relatório");
    EXPECT_EQ(S(W->labMessage2->Caption()), "3 Detalhe da Seçãos");
    EXPECT_EQ(S(W->labFinish1->Caption()), "Você pediu para adicionar 5 seção(ões)s, como segue:");
    // The detail box is checked and no group box is, so Back skips page 2 and stops on page 1.
    W->cmdBackClick(nullptr);
    EXPECT_EQ(Page(), 1);
}

TEST_F(AddSectionTest, DetailSpinStopsAtTheFreeSlots) {
    for (Integer i = 0; i < 30; ++i) {
        L->AddSection(nrwDetail, nrwHeader, 5, QString());
    }
    Show();
    EXPECT_EQ(W->DetailCount, 30);
    W->chkDetailSection->SetChecked(true);
    W->cmdNextClick(nullptr);
    // Thirty of 36 detail slots are taken. Ten clicks would pass the six that are free, so the
    // value has to stop at 6.
    for (Integer i = 0; i < 10; ++i) {
        W->spnDetail->UpClick(nullptr);
    }
    EXPECT_EQ(W->spnDetail->Value(), 6);
}

TEST_F(AddSectionTest, GroupPageChecksTheSelectionAndTheLimit) {
    for (const char* G : {"G1", "G2", "G3", "G4"}) {
        L->AddSection(nrwGroup, nrwHeader, 20, QString::fromLatin1(G));
    }
    Show();
    W->chkGroupHeader->SetChecked(true);
    W->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 2);
    EXPECT_EQ(S(W->labGroup2->Caption()), "Um relatório pode ter até 6 Grupos. O relatório atual tem 4 Grupos.");
    // A group page with nothing in the destination list is refused, although the group header box
    // alone was enough to reach it.
    ExpectError(QStringLiteral("Erro: Selecione um ou mais campos antes de apertar Próximo."));
    W->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 2);
    // Four groups exist and three fields are chosen: 4 + 3 = 7 is over the limit of six. Taking
    // one back leaves 4 + 2 = 6, which is allowed.
    Select(W->srcList, {0, 1, 2});
    W->IncludeBtnClick(nullptr);
    ExpectError(QStringLiteral("Erro: Não foi possível exceder a 6 Grupos."));
    W->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 2);
    Select(W->dstList, {0});
    W->ExcludeBtnClick(nullptr);
    W->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 3);
    // The summary counts the fields left in the destination list, not the checked box.
    EXPECT_EQ(S(W->labMessage1->Caption()), "2 Cabeçalho do Grupos");
}

TEST_F(AddSectionTest, ListMovesKeepReverseOrderAndEnableTheButtons) {
    Show();
    EXPECT_FALSE(W->ExcludeBtn->Enabled());
    // Rows 1 and 3 are B and D. The selected rows are moved from the last to the first, so D
    // arrives before B.
    Select(W->srcList, {1, 3});
    W->IncludeBtnClick(nullptr);
    EXPECT_EQ(Items(W->dstList), "D,B");
    EXPECT_EQ(Items(W->srcList), "A,C");
    // The entry at the first moved position (past the end: the last one) is selected.
    EXPECT_TRUE(W->srcList->Selected(1));
    EXPECT_TRUE(W->ExcludeBtn->Enabled() && W->ExAllBtn->Enabled());
    // Moving everything keeps the list's own order, unlike a move of the selection: A and C follow
    // behind the D and B already there.
    W->IncAllBtnClick(nullptr);
    EXPECT_EQ(Items(W->dstList), "D,B,A,C");
    EXPECT_EQ(Items(W->srcList), "");
    EXPECT_FALSE(W->IncludeBtn->Enabled() || W->IncAllBtn->Enabled());
    // The way back also keeps the order, so the source list ends as D,B,A,C and not in its first
    // order.
    W->ExcAllBtnClick(nullptr);
    EXPECT_EQ(Items(W->srcList), "D,B,A,C");
    EXPECT_FALSE(W->ExcludeBtn->Enabled() || W->ExAllBtn->Enabled());
}

TEST_F(AddSectionTest, FinishAddsGroupPairsInOrderAndReloadsTheDesigner) {
    // This handler replaces the field names of the fixture and must be set before Show, which
    // loads the source list. Other modes get an empty list.
    L->OnRequestFields = [](QChar Mode, TListBox* List) {
        List->Items()->Clear();
        if (Mode == u'G') {
            List->Items()->Add(QStringLiteral("X"));
            List->Items()->Add(QStringLiteral("Y"));
        }
    };
    // The designer is open before the finish, so that its grid can show whether it was reloaded.
    L->SetDesigner(nrwDesignerShow);
    Show();
    W->chkGroupHeader->SetChecked(true);
    W->chkGroupFooter->SetChecked(true);
    // The three Next clicks go to the group page, to the summary and then finish; the two fields
    // are included in between.
    W->cmdNextClick(nullptr);
    W->IncAllBtnClick(nullptr);
    W->cmdNextClick(nullptr);
    W->cmdNextClick(nullptr);
    // Headers fill slots upwards from 2 and footers downwards from 49. That nests the pairs: X
    // takes 2 and 49, Y takes 3 and 48 inside it.
    EXPECT_EQ(Active(), "2 3 48 49");
    // Header X in 2 with its footer in 49, then Y inside it: 100 and 50 pixels high.
    EXPECT_EQ(S(L->Sections[2].GroupField), "X");
    EXPECT_EQ(S(L->Sections[49].GroupField), "X");
    EXPECT_EQ(S(L->Sections[3].GroupField), "Y");
    EXPECT_EQ(L->GetSectionHeight(2), 100);
    EXPECT_EQ(L->GetSectionHeight(49), 50);
    QStringList Rows;
    // Column 2 holds the slot number as text; a row for slot 48 proves the grid was filled after
    // the new footers were made.
    for (Integer r = 0; r < L->DesignerForm()->grdSections->RowCount(); ++r) {
        Rows << L->DesignerForm()->grdSections->Cells(2, r);
    }
    EXPECT_TRUE(Rows.contains(QStringLiteral("48")));
}

TEST_F(AddSectionTest, ExtraDetailsAreRefusedOneByOneTheRestAdded) {
    // Thirty-four details leave two free slots, one less than the three asked for below.
    for (Integer i = 0; i < 34; ++i) {
        L->AddSection(nrwDetail, nrwHeader, 5, QString());
    }
    Show();
    W->chkReportHeader->SetChecked(true);
    W->chkDetailSection->SetChecked(true);
    W->cmdNextClick(nullptr);
    // Typed past the spin's maximum: taken as it stands; the surface refuses the third.
    W->spnDetail->SetText(QStringLiteral("3"));
    W->cmdNextClick(nullptr);
    // Exactly one error is expected: two details fit and the third is refused, which must not stop
    // the rest of the finish.
    Script.ExpectModal().OfType(mtError).Answer(mrOk);
    W->cmdNextClick(nullptr);
    Integer Details = 0;
    // Slots 8 to 43 are the detail slots, 43 - 8 + 1 = 36 of them, so the surface ends full.
    for (Integer i = 8; i <= 43; ++i) {
        Details += L->Sections[static_cast<std::size_t>(i)].Section != nullptr ? 1 : 0;
    }
    EXPECT_EQ(Details, 36);
    EXPECT_NE(L->Sections[0].Section, nullptr);
}

// A count that is not a whole number stops on the detail page and at the finish, before the
// report section is added.
TEST_F(AddSectionTest, BadDetailCountAddsNothing) {
    Show();
    W->chkReportHeader->SetChecked(true);
    W->chkDetailSection->SetChecked(true);
    W->cmdNextClick(nullptr);
    // A decimal comma makes the text a number but not a whole one, so Next must refuse it and stay
    // on page 1.
    W->spnDetail->SetText(QStringLiteral("2,5"));
    ExpectError(QStringLiteral("Erro: Informe um número inteiro de seções de detalhe."));
    W->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 1);
    W->spnDetail->SetText(QStringLiteral("1"));
    W->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 3);
    W->spnDetail->SetText(QString());
    ExpectError(QStringLiteral("Erro: Informe um número inteiro de seções de detalhe."));
    W->cmdNextClick(nullptr);
    // The report header was checked too; it is absent because the count is read before the first
    // section is added.
    EXPECT_EQ(Active(), "");
}

TEST_F(AddSectionTest, DesignerButtonOpensItCancelAddsNothingAndF1AsksHelp) {
    L->SetDesigner(nrwDesignerShow);
    // This W is the window the designer opens and hides the fixture's own W. The steps run inside
    // the modal loop, before cmdAddClick returns.
    Script.ExpectModal(QStringLiteral("Construtor de seções")).Do([this](TModalWindow& W) {
        auto& B = dynamic_cast<TfrmnrwAddSection&>(W);
        EXPECT_EQ(Items(B.srcList), "A,B,C,D");
        // A section is checked before the cancel, so the empty surface at the end shows that the
        // choice was dropped.
        B.chkReportHeader->SetChecked(true);
        Word Key = VK_F1;
        B.OnKeyDown(&B, Key, TShiftState{});
        TLiveWindow(W).Click(QStringLiteral("cmdCancel"));
    });
    L->DesignerForm()->cmdAddClick(nullptr);
    EXPECT_EQ(Active(), "");
    // F1 must ask for help once, with number 74, and leave the window open for the cancel that
    // follows.
    EXPECT_EQ(Help, std::vector<Integer>{74});
}

}  // namespace
