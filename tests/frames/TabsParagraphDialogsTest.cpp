// The tab-stop dialog "Tabelas" and the paragraph dialog "Parágrafo" over a rich edit's
// paragraph: the position routines under the comma-decimal settings, the dialogs driven by keys
// and clicks, OK writing back and Cancel leaving the paragraph alone.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextEdit>

#include "frames/ParagraphFormatFormU.h"
#include "frames/TabsFormU.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/support/MessageScript.h"
#include "ui/nSpinEdit_U.h"

namespace {

// The conversion gives UTF-8, so accented expected texts compare as plain literals and failures
// print readably.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// Returns the message of the exception Fazer raises. "(nenhuma)" stands for no exception, so a
// missing error fails the comparison with a visible text. Anything not derived from Exception
// passes through and fails the test.
std::string Mensagem(const std::function<void()>& Fazer) {
    try {
        Fazer();
    } catch (const Exception& E) {
        return S(E.Message());
    }
    return "(nenhuma)";
}

TEST(TabsFormRoutines, PositionsAreParsedAndShownInTheirUnits) {
    // Literals such as "2,5" and "2,54 cm" hold only with a comma as decimal separator, so the
    // test stops here under other settings.
    ASSERT_EQ(rtl::FormatSettings().DecimalSeparator, u',');
    struct Leitura {
        const char* Texto;
        TMeasurementUnit Atual;
        Integer Pontos;
    };
    // A unit written in the text wins over the current one: "1in" gives 72 even with millimetres
    // current. Without a unit the current one counts, so "3" in picas is 3 * 12 = 36. Results are
    // rounded to whole points: 2.5 cm is 2.5 / 2.54 * 72 = 70.87, hence 71, and 10 mm is 28.35,
    // hence 28. Letter case and outer blanks do not matter.
    for (const Leitura& L : {Leitura{"2,5 cm", mtCentimeters, 71}, Leitura{"1in", mtMillimeters, 72},
                             Leitura{" 36 pt ", mtCentimeters, 36}, Leitura{"3", mtPicas, 36},
                             Leitura{"2,5", mtCentimeters, 71}, Leitura{"10 MM", mtInches, 28}}) {
        EXPECT_EQ(TabsFormU::ParseTabPosition(QString::fromUtf8(L.Texto), L.Atual), L.Pontos) << L.Texto;
    }
    // A missing number and a number beyond the integer range must end in the same message; 1e300
    // is a valid double, so the range has to be checked before it becomes points.
    for (const char* Ruim : {"abc", "cm", "", "1e300"}) {
        EXPECT_EQ(Mensagem([&] { TabsFormU::ParseTabPosition(QString::fromUtf8(Ruim), mtCentimeters); }),
                  "Posição da Tabela inválido.")
            << Ruim;
    }
    // 65536 digits exceed even a double, and this must still be reported as an invalid position.
    EXPECT_EQ(Mensagem([] { TabsFormU::ParseTabPosition(QString(64 * 1024, u'9'), mtPoints); }),
              "Posição da Tabela inválido.");
    EXPECT_EQ(TabsFormU::UnitToPoints(2.5, mtPoints), 2) << "ties to even";
    EXPECT_EQ(TabsFormU::UnitToPoints(3.5, mtPoints), 4);
    // The value 7 matches no unit, and the conversion has to raise an error for it, not return a
    // number.
    EXPECT_EQ(Mensagem([] { TabsFormU::UnitToPoints(1, static_cast<TMeasurementUnit>(7)); }),
              "Unidade de Medida Inválida");

    struct Texto {
        Integer Pontos;
        TMeasurementUnit Unidade;
        const char* Esperado;
    };
    // At most two decimals are shown and trailing zeros are dropped: 28 points are 28 / 72 * 25.4
    // = 9.878 mm, shown as 9,88, while 72 points are exactly "1 in".
    for (const Texto& T : {Texto{72, mtCentimeters, "2,54 cm"}, Texto{28, mtMillimeters, "9,88 mm"},
                           Texto{72, mtInches, "1 in"}, Texto{71, mtMillimeters, "25,05 mm"},
                           Texto{18, mtPicas, "1,5 pi"}}) {
        EXPECT_EQ(S(TabsFormU::FormatTabPosition(T.Pontos, T.Unidade)), T.Esperado);
    }
    // The count is taken after rounding to two decimals: 1.004 becomes 1.00 and needs none, 1.4
    // needs one, 1.04 needs both.
    EXPECT_EQ(TabsFormU::DecimalsFor(1.004), 0);
    EXPECT_EQ(TabsFormU::DecimalsFor(1.4), 1);
    EXPECT_EQ(TabsFormU::DecimalsFor(1.04), 2);
    EXPECT_EQ(TabsFormU::FindUnitAbbreviation(QStringLiteral("CM")), mtCentimeters);
    // An unknown abbreviation comes back as an empty optional, not as an exception.
    EXPECT_FALSE(TabsFormU::FindUnitAbbreviation(QStringLiteral("km")).has_value());
}

// Gives each test a form with a rich edit whose paragraph the dialogs read and write. Edit is
// created with Form as its owner and is not deleted here.
class DialogsTest : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        Edit = new TRichEdit(&Form);
        Edit->SetParent(&Form);
        Edit->SetPlainText(false);
        Edit->SetText(QStringLiteral("a\tb"));
    }
    // Shows the tabs dialog; Acao drives it.
    bool Tabs(const std::function<void(TTabsForm&, TLiveWindow&)>& Acao) {
        // The expectation has to be registered before the dialog is shown, because the call below
        // returns only once the dialog has closed. Acao may be captured by reference, as it runs
        // within that call.
        Script.ExpectModal(QStringLiteral("Tabelas")).Do([&](TModalWindow& W) {
            TLiveWindow L(W);
            Acao(dynamic_cast<TTabsForm&>(W), L);
        });
        return ShowTabsDialog(*Edit->Paragraph());
    }
    TForm Form{nullptr};
    TRichEdit* Edit = nullptr;
};

TEST_F(DialogsTest, TabsAreSetClearedAndWrittenBackOnlyByOk) {
    const bool Ok = Tabs([](TTabsForm& F, TLiveWindow& L) {
        QStringList Unidades;
        for (Integer I = 0; I < F.cmbMeasurementUnits->Items()->Count(); ++I) {
            Unidades << F.cmbMeasurementUnits->Items()->Strings(I);
        }
        // The names are in alphabetical order, so a unit's row is looked up by its text further
        // down.
        EXPECT_EQ(S(Unidades.join(u',')), "Centímetro,Milimetro,Picas,Polegada,Pontos");
        EXPECT_EQ(S(F.cmbMeasurementUnits->Text()), "Centímetro");
        EXPECT_FALSE(F.Button1->Enabled()) << "empty edit";
        EXPECT_FALSE(F.Button2->Enabled());

        L.Type("edtTabStopPosition", QStringLiteral("2,5"));
        EXPECT_TRUE(F.Button1->Enabled());
        // Return in the edit sets the tab, just as the set action does.
        L.PressKey(VK_RETURN);
        // A failed ASSERT leaves only this lambda, not the whole test; it protects the indexing
        // that follows.
        ASSERT_EQ(F.Tabs().size(), 1u);
        EXPECT_EQ(F.Tabs()[0].Position, 71);
        L.Click("rbtAlignment3");  // &Direita
        L.Click("rbtLeader2");
        // The edit still stands for 71 points, so the set action updates the existing tab with the
        // new alignment and leader.
        F.actSetExecute(nullptr);
        ASSERT_EQ(F.Tabs().size(), 1u) << "same position: that tab changes";
        EXPECT_EQ(F.Tabs()[0].Alignment, taRightTab);
        EXPECT_EQ(F.Tabs()[0].Leader, tlDotted);

        F.edtTabStopPosition->SetText(QStringLiteral("1in"));
        F.actSetExecute(nullptr);
        F.edtTabStopPosition->SetText(QStringLiteral("1 pt"));
        F.actSetExecute(nullptr);
        ASSERT_EQ(F.Tabs().size(), 3u);
        EXPECT_EQ(F.Tabs()[0].Position, 1) << "kept in order";
        EXPECT_EQ(F.Tabs()[2].Position, 72);
        // The selection follows the tab just set, which was sorted to the front.
        EXPECT_EQ(F.lsbTabStopPositions->ItemIndex(), 0);
        F.edtTabStopPosition->SetText(QStringLiteral("xyz"));
        // The action is called directly so that its exception reaches the test; the text must be
        // parsed before the list is touched, which the unchanged count confirms.
        EXPECT_THROW(F.actSetExecute(nullptr), EConvertError);
        EXPECT_EQ(F.Tabs().size(), 3u);

        // Down and Up in the edit move the selection.
        F.SelectTab(0);
        L.PressKey(VK_DOWN);
        EXPECT_EQ(F.lsbTabStopPositions->ItemIndex(), 1);
        L.PressKey(VK_DOWN);
        L.PressKey(VK_DOWN);
        EXPECT_EQ(F.lsbTabStopPositions->ItemIndex(), 2) << "at most the last";
        EXPECT_EQ(S(F.edtTabStopPosition->Text()), "2,54 cm");
        L.PressKey(VK_UP);
        EXPECT_EQ(F.lsbTabStopPositions->ItemIndex(), 1);

        // Millimetres redraw the list and the edit.
        F.cmbMeasurementUnits->SetItemIndex(F.cmbMeasurementUnits->Items()->IndexOf(QStringLiteral("Milimetro")));
        // The index is set from code, so the change handler is called explicitly and the redraw
        // does not rely on the combo box raising it.
        F.cmbMeasurementUnitsChange(nullptr);
        EXPECT_EQ(S(F.lsbTabStopPositions->Items()->Strings(2)), "25,4 mm");
        // The edit shows the selected tab, 71 points, and not the last row: 71 / 72 * 25.4 =
        // 25.05.
        EXPECT_EQ(S(F.edtTabStopPosition->Text()), "25,05 mm");

        // Clearing the last selects the new last.
        F.SelectTab(2);
        F.actClearExecute(nullptr);
        EXPECT_EQ(F.Tabs().size(), 2u);
        EXPECT_EQ(F.lsbTabStopPositions->ItemIndex(), 1);

        // The bar disables the leaders.
        L.Click("rbtAlignment5");
        // One leader button is checked as a sample; choosing another alignment must enable it
        // again.
        EXPECT_FALSE(F.rbtLeader[1]->Enabled());
        L.Click("rbtAlignment1");
        EXPECT_TRUE(F.rbtLeader[1]->Enabled());
        L.Click("Button4");
    });
    ASSERT_TRUE(Ok);
    TParaAttributes* P = Edit->Paragraph();
    ASSERT_EQ(P->TabCount(), 2);
    EXPECT_EQ(P->Tab(0), 1);
    EXPECT_EQ(P->Tab(1), 71);
    // The last alignment clicks were not followed by a set action, so the tab at 71 keeps its
    // right alignment and dotted leader.
    EXPECT_EQ(P->TabAlignment(1), taRightTab);
    EXPECT_EQ(P->TabLeader(1), tlDotted);

    // Loaded back; "Limpar &Tudo" and Cancel change nothing.
    const bool Cancelado = Tabs([](TTabsForm& F, TLiveWindow& L) {
        ASSERT_EQ(F.Tabs().size(), 2u);
        EXPECT_EQ(S(F.edtTabStopPosition->Text()), "0,04 cm") << "the first shown";
        // Clearing empties only the dialog's own list; the paragraph still has both tabs after the
        // cancel.
        F.actClearAllExecute(nullptr);
        EXPECT_TRUE(F.Tabs().empty());
        L.Click("Button5");
    });
    EXPECT_FALSE(Cancelado);
    EXPECT_EQ(P->TabCount(), 2);
}

TEST_F(DialogsTest, ClearingTheOnlyTabEmptiesTheEditAndTheEngineLimitHolds) {
    Tabs([](TTabsForm& F, TLiveWindow& L) {
        F.edtTabStopPosition->SetText(QStringLiteral("1"));
        F.actSetExecute(nullptr);
        F.actClearExecute(nullptr);
        EXPECT_TRUE(F.Tabs().empty());
        EXPECT_TRUE(F.edtTabStopPosition->Text().isEmpty());
        // Each position is a different point, so every pass adds a tab, and the written "pt" makes
        // the loop independent of the dialog's current unit.
        for (int I = 1; I <= TParaAttributes::MaxTabStops; ++I) {
            F.edtTabStopPosition->SetText(QString::number(I) + QStringLiteral(" pt"));
            F.actSetExecute(nullptr);
        }
        F.edtTabStopPosition->SetText(QStringLiteral("2000 pt"));
        // One tab beyond the limit is refused with an exception and the list stays full, so OK can
        // still store exactly MaxTabStops.
        EXPECT_THROW(F.actSetExecute(nullptr), Exception);
        EXPECT_EQ(F.Tabs().size(), static_cast<size_t>(TParaAttributes::MaxTabStops));
        L.Click("Button4");
    });
    EXPECT_EQ(Edit->Paragraph()->TabCount(), TParaAttributes::MaxTabStops);
}

// Three dialogs run over the same paragraph, each starting from what the one before left, so their
// order matters. Each needs its own expectation, registered just before it is shown.
TEST_F(DialogsTest, ParagraphDialogLoadsAndStoresAndKeepsAJustifiedParagraph) {
    TParaAttributes* P = Edit->Paragraph();
    P->SetLeftIndent(36);
    P->SetFirstIndent(12);
    P->SetAlignment(paJustify);
    P->SetSpaceAfter(6);
    Script.ExpectModal(QStringLiteral("Parágrafo")).Do([](TModalWindow& W) {
        auto& F = dynamic_cast<TParagraphFormatForm&>(W);
        EXPECT_EQ(F.LeftIndent->Value(), 36);
        EXPECT_EQ(F.FirstIndent->Value(), 12);
        EXPECT_EQ(F.SpaceAfter->Value(), 6);
        EXPECT_EQ(F.AlignmentIndex(), 3) << "Justificado";
        F.RightIndent->SetValue(9);
        F.LineSpacing->SetValue(12);
        TLiveWindow(W).Click("OKBtn");
    });
    ASSERT_TRUE(ShowParagraphDialog(*P));
    // The alignment was not touched in the dialog, so index 3 must map back to paJustify when OK
    // stores the fields.
    EXPECT_EQ(P->Alignment(), paJustify) << "survives the dialog";
    EXPECT_EQ(P->RightIndent(), 9);
    EXPECT_EQ(P->LeftIndent(), 36);
    EXPECT_EQ(P->FirstIndent(), 12);
    // A spacing above zero is stored as a minimum height, not as an exact one.
    EXPECT_EQ(P->LineSpacingRule(), lsSpecifiedOrMore);
    EXPECT_EQ(P->LineSpacing(), 12);

    Script.ExpectModal(QStringLiteral("Parágrafo")).Do([](TModalWindow& W) {
        auto& F = dynamic_cast<TParagraphFormatForm&>(W);
        // Zero has to switch the rule back to single spacing, undoing the 12 stored by the first
        // dialog.
        F.LineSpacing->SetValue(0);
        F.SetAlignmentIndex(0);
        TLiveWindow(W).Click("OKBtn");
    });
    ASSERT_TRUE(ShowParagraphDialog(*P));
    EXPECT_EQ(P->LineSpacingRule(), lsSingle) << "0: single";
    EXPECT_EQ(P->Alignment(), paLeftJustify);

    Script.ExpectModal(QStringLiteral("Parágrafo")).Do([](TModalWindow& W) {
        auto& F = dynamic_cast<TParagraphFormatForm&>(W);
        // An extreme indent and another alignment are entered, so any write to the paragraph
        // despite Cancel would show in the checks below.
        F.LeftIndent->SetValue(-1'000'000);
        F.SetAlignmentIndex(2);
        TLiveWindow(W).Click("CancelBtn");
    });
    EXPECT_FALSE(ShowParagraphDialog(*P));
    EXPECT_EQ(P->LeftIndent(), 36) << "Cancel changes nothing";
    EXPECT_EQ(P->Alignment(), paLeftJustify);
}

}  // namespace
