// The unions dialog and the routine behind the value editor's unions button: the current
// selection's Unions moved between the two lists and written back on OK.
#include <gtest/gtest.h>

#include <QListWidget>
#include <functional>
#include <memory>

#include "platform/classes/StringList.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npqUnionsCfg.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/queryeditor/VendasDefinition.h"
#include "tests/support/MessageScript.h"

namespace {

using qetest::ClickRow;
using qetest::ItemsOf;
using testutil::FormOf;

// Turns the text into UTF-8, so it compares equal to the accented literals of this source and
// gtest prints a readable value when a check fails.
std::string S(const QString& Text) {
    return Text.toStdString();
}

// Flattens a list into one string, which lets a single comparison check names, count and order
// together. An empty list gives "".
std::string Joined(const TStrings* Items) {
    return S(ItemsOf(Items).join(u','));
}

// Q1 current with Unions = Q3, and a query builder panel that is not changed.
class UnionsConfig : public testutil::TScriptedFixture {
protected:
    // The changed flag is cleared last, after the union is added, so a later IsChanged() of true
    // can come from nothing but EditUnions. The panel has Form as its owner and is not deleted
    // here.
    void SetUp() override {
        TnpqPowerQuery::InstallSelectBuilder();
        Form.SetBounds(0, 0, 900, 700);
        Panel = new TnpqQueryEditor(&Form);
        Panel->SetParent(&Form);
        V.Def.SetQueryIndex(0);
        V.Q1->Unions()->Add(QStringLiteral("Q3"));
        Panel->SetIsChanged(false);
    }
    // The next prompt is the dialog, on which Steps act before Button closes it.
    void ExpectDialog(std::function<void(TUnionsCfgDlg& D, TLiveWindow& Live)> Steps, const char* Button) {
        // This registers the answer and returns; the inner function runs later, while EditUnions
        // has the dialog open, so a test must call ExpectDialog first. Steps and Button are
        // captured by value for that reason. Button stays a bare pointer, which is fine for the
        // string literals passed here.
        Script.ExpectModal(QStringLiteral("Configurar Uniões")).Do([Steps, Button](TModalWindow& W) {
            TLiveWindow Live(W);
            Steps(FormOf<TUnionsCfgDlg>(W), Live);
            Live.Click(QString::fromLatin1(Button));
        });
    }
    // Gives one digit per button in the order ">", ">>", "<", "<<". "1100" therefore means that
    // names can be moved to the selected side but none can be taken back.
    static QString Enabled(const TUnionsCfgDlg& D) {
        QString Out;
        for (const TButton* B : {D.IncludeBtn, D.IncAllBtn, D.ExcludeBtn, D.ExAllBtn}) {
            Out += B->Enabled() ? u'1' : u'0';
        }
        return Out;
    }

    TForm Form{nullptr};
    TnpqQueryEditor* Panel = nullptr;
    qetest::TVendasDefinition V;
};

// Q1 has Q3 as its union, so Q3 starts on the right and is left out of the available names. Q1
// itself is still offered, although it is the selection being edited.
TEST_F(UnionsConfig, TheDialogShowsTheCurrentSelectionsUnionsAndCancelChangesNothing) {
    ExpectDialog(
        [](TUnionsCfgDlg& D, TLiveWindow&) {
            EXPECT_EQ(S(D.Caption()), "Configurar Uniões (Q1)");
            EXPECT_EQ(S(D.SrcLabel->Caption() + u'|' + D.DstLabel->Caption()), "Uniões disponíveis|Uniões selecionadas");
            EXPECT_EQ(Joined(D.SrcList->Items()), "Q1,Q2");
            EXPECT_EQ(Joined(D.DstList->Items()), "Q3");
            EXPECT_EQ(S(Enabled(D)), "1111") << "\"<\" and \"<<\" enabled too";
            EXPECT_EQ(D.ClientWidth(), 345);
            EXPECT_EQ(D.ClientHeight(), 255);
            EXPECT_EQ(D.PixelsPerInch(), 96);
            EXPECT_EQ(S(D.OKBtn->Caption() + u'|' + D.CancelBtn->Caption()), "Ok|Cancelar");
            EXPECT_TRUE(D.OKBtn->Default());
            EXPECT_EQ(D.OKBtn->ModalResult(), mrOk);
            EXPECT_TRUE(D.CancelBtn->Cancel());
            EXPECT_EQ(D.CancelBtn->ModalResult(), mrCancel);
            EXPECT_TRUE(D.SrcList->MultiSelect());
            EXPECT_TRUE(D.DstList->MultiSelect());
            // Moves everything to the right before cancelling. Without this the lists would equal
            // the stored union, and the checks after the dialog could not tell a discarded edit
            // from a written one.
            D.IncAllBtn->Click();
        },
        "CancelBtn");
    EXPECT_FALSE(npqUnionsCfg::EditUnions(V.Def, Panel, &Form));
    EXPECT_EQ(Joined(V.Q1->Unions()), "Q3");
    EXPECT_FALSE(Panel->IsChanged());
}

// All three cases start from Q3 on the right. Moved names are appended behind it, so the written
// text shows the order in which the handler took them: ">" works from the last selected row up
// (Q2, then Q1), ">>" from the top down.
TEST_F(UnionsConfig, OkWritesTheSelectedNamesInListOrder) {
    struct TCase {
        const char* Name;
        std::function<void(TUnionsCfgDlg&, TLiveWindow&)> Steps;
        const char* Unions;
    };
    const std::vector<TCase> Cases = {
        {"Q1 and Q2 then \">\": reverse order",
         [](TUnionsCfgDlg& D, TLiveWindow& Live) {
             ClickRow(D.SrcList->ListWidget(), 0);
             // The Control key adds the second row to the selection; a plain click would drop Q1
             // and leave Q2 alone.
             ClickRow(D.SrcList->ListWidget(), 1, Qt::ControlModifier);
             Live.Click(QStringLiteral("IncludeBtn"));
         },
         "Q3,Q2,Q1"},
        {"\">>\" keeps the order",
         [](TUnionsCfgDlg&, TLiveWindow& Live) { Live.Click(QStringLiteral("IncAllBtn")); }, "Q3,Q1,Q2"},
        {"Q3 back with \"<\"",
         [](TUnionsCfgDlg& D, TLiveWindow& Live) {
             // Q3 returns to the end of the available list and the right side becomes empty. OK
             // then writes an empty union, which is a valid result and still counts as a change.
             ClickRow(D.DstList->ListWidget(), 0);
             Live.Click(QStringLiteral("ExcludeBtn"));
             EXPECT_EQ(Joined(D.SrcList->Items()), "Q1,Q2,Q3");
         },
         ""},
    };
    for (const TCase& Case : Cases) {
        // The case before has written its own result through OK and marked the panel, so both the
        // union and the flag go back to the starting state.
        V.Q1->Unions()->SetText(QStringLiteral("Q3"));
        Panel->SetIsChanged(false);
        ExpectDialog(Case.Steps, "OKBtn");
        EXPECT_TRUE(npqUnionsCfg::EditUnions(V.Def, Panel, &Form)) << Case.Name;
        EXPECT_EQ(Joined(V.Q1->Unions()), Case.Unions) << Case.Name;
        EXPECT_TRUE(Panel->IsChanged()) << Case.Name;
    }
}

// The two buttons that take from a side follow that side's item count. With everything on the left
// the digits are "1100", and after ">>" they turn to "0011".
TEST_F(UnionsConfig, EmptyingASideDisablesItsTwoButtons) {
    ExpectDialog(
        [](TUnionsCfgDlg& D, TLiveWindow& Live) {
            Live.Click(QStringLiteral("ExAllBtn"));
            EXPECT_EQ(Joined(D.SrcList->Items()), "Q1,Q2,Q3");
            EXPECT_EQ(D.DstList->Items()->Count(), 0);
            EXPECT_EQ(S(Enabled(D)), "1100");
            EXPECT_TRUE(D.DstList->Focused()) << "the side emptied";
            Live.Click(QStringLiteral("IncAllBtn"));
            EXPECT_EQ(Joined(D.DstList->Items()), "Q1,Q2,Q3");
            EXPECT_EQ(S(Enabled(D)), "0011");
        },
        "CancelBtn");
    EXPECT_FALSE(npqUnionsCfg::EditUnions(V.Def, Panel, &Form));
    EXPECT_EQ(Joined(V.Q1->Unions()), "Q3");
}

// Works on the dialog without showing it and calls the handlers directly with a null sender. With
// B and D selected, ">" takes D first and then B. Index 1 was the first one selected, so the row
// now at index 1, C, becomes selected.
TEST_F(UnionsConfig, MovedItemsCarryTheirObjectsAndTheSelectionFollows) {
    std::unique_ptr<TUnionsCfgDlg> D(rtl::CreateForm<TUnionsCfgDlg>(nullptr));
    TObject A, B, C, Dd;
    D->SrcList->Items()->AddObject(QStringLiteral("A"), &A);
    D->SrcList->Items()->AddObject(QStringLiteral("B"), &B);
    D->SrcList->Items()->AddObject(QStringLiteral("C"), &C);
    D->SrcList->Items()->AddObject(QStringLiteral("D"), &Dd);
    // -1 is the answer for a list with no selected row.
    EXPECT_EQ(D->GetFirstSelection(D->SrcList), -1);
    D->SrcList->SetSelected(1, true);
    D->SrcList->SetSelected(3, true);
    EXPECT_EQ(D->GetFirstSelection(D->SrcList), 1);
    D->IncludeBtnClick(nullptr);
    EXPECT_EQ(Joined(D->DstList->Items()), "D,B");
    EXPECT_EQ(D->DstList->Items()->Objects(0), &Dd);
    EXPECT_EQ(D->DstList->Items()->Objects(1), &B);
    EXPECT_EQ(Joined(D->SrcList->Items()), "A,C");
    EXPECT_TRUE(D->SrcList->Selected(1)) << "the first index moved, still there";

    // Leaves C as the one selected row of "A,C". Once it is moved, index 1 no longer exists and
    // the selection falls back to index 0, A.
    D->SrcList->SetSelected(0, false);
    D->SrcList->SetSelected(1, true);
    D->IncludeBtnClick(nullptr);
    EXPECT_TRUE(D->SrcList->Selected(0)) << "past the end: the last item";
    D->ExcAllBtnClick(nullptr);
    // "<<" appends the right list, by now D, B, C, behind the A that stayed, and the object
    // pointers travel with the names.
    EXPECT_EQ(Joined(D->SrcList->Items()), "A,D,B,C");
    EXPECT_EQ(D->SrcList->Items()->Objects(3), &C);
    EXPECT_EQ(D->DstList->Items()->Count(), 0);
}

// A union that names a selection renamed since stays selected as text; the SQL of the
// definition reports it as before.
TEST_F(UnionsConfig, AUnionOfAMissingSelectionStaysAsText) {
    // The line break makes two items. "Velha" matches no selection of the definition, so it cannot
    // appear among the available names, yet opening the dialog and pressing OK must not drop it.
    V.Q1->Unions()->SetText(QStringLiteral("Q3\nVelha"));
    ExpectDialog(
        [](TUnionsCfgDlg& D, TLiveWindow&) {
            EXPECT_EQ(Joined(D.SrcList->Items()), "Q1,Q2");
            EXPECT_EQ(Joined(D.DstList->Items()), "Q3,Velha");
        },
        "OKBtn");
    EXPECT_TRUE(npqUnionsCfg::EditUnions(V.Def, Panel, &Form));
    EXPECT_EQ(Joined(V.Q1->Unions()), "Q3,Velha");
    // A placeholder that differs from the expected message: if BuildQuery raises nothing, the
    // comparison below fails and shows it.
    std::string Error = "(nenhum)";
    try {
        V.Def.BuildQuery();
    } catch (const Exception& E) {
        Error = S(E.Message());
    }
    EXPECT_EQ(Error, "Erro: Seleção [Velha] não existe");
}

}  // namespace
