// Dialog, canvas, text, integer, file, font and value-grid helpers of npqUtil.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "core/nUtil/Ganchos.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/Spin.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/npqUtil.h"

namespace {

// gtest prints a std::string readably when a comparison fails, so texts are compared in this form.
std::string S(const QString& Text) {
    return Text.toStdString();
}

// Fixture for the tests that open dialogs. The answer hook and the format settings outlive a
// single test, so TearDown puts both back. It then asks the script for complaints: a text that is
// not empty fails the test even when its body passed.
class NpqUtilTest : public ::testing::Test {
protected:
    void TearDown() override {
        nUtil::RespostaDialogoModal.Limpar();
        rtl::ResetFormatSettings();
        EXPECT_EQ(S(Script.Verify()), "");
    }

    TScriptedInteraction Script;
    // Declared after Script because it is initialised from it. Members are destroyed in reverse
    // order, so the guard goes first and Script is still alive at that moment.
    rtl::TInteractionGuard Guard{Script};
};

// The text of the one TextRect call a recording canvas saw.
QString DrawnText(const QStringList& Log) {
    for (const QString& Line : Log) {
        if (Line.startsWith(QStringLiteral("TextRect("))) {
            const qsizetype Open = Line.indexOf(u'"');
            // Takes what lies between the first and the last quote, so a quote inside the drawn
            // text would be kept.
            return Line.mid(Open + 1, Line.lastIndexOf(u'"') - Open - 1);
        }
    }
    return QStringLiteral("(none)");
}

// The numbers of the TextRect call: left, top, right, bottom, x, y.
QStringList DrawnPlace(const QStringList& Log) {
    for (const QString& Line : Log) {
        if (Line.startsWith(QStringLiteral("TextRect("))) {
            // The prefix "TextRect(" is 9 characters long, and the length also leaves out the
            // comma before the quote. For a line starting TextRect(10,5,110,25,12,8," the quote is
            // at index 26, so 16 characters are taken: 10,5,110,25,12,8.
            return Line.mid(9, Line.indexOf(u'"') - 10).split(u',');
        }
    }
    return {};
}

}  // namespace

// ---- Integers, sections and small text tests ---------------------------------------------------

TEST(NpqUtilSections, HeadersAndFootersMatchEachOtherAndNothingElse) {
    // A pair adds up to 51: section 0 goes with 51, section 7 with 44. The match has to work from
    // either side.
    for (Integer I = 0; I <= 7; ++I) {
        EXPECT_EQ(npqUtil::MatchingSectionIndex(I), 51 - I) << I;
        EXPECT_EQ(npqUtil::MatchingSectionIndex(51 - I), I) << 51 - I;
    }
    // 8 and 43 also add up to 51 but lie just inside the gap between the two ranges, so the sum
    // alone does not make a pair; the answer is then -1.
    for (const Integer Other : {-1, 8, 20, 43, 52, 1000}) {
        EXPECT_EQ(npqUtil::MatchingSectionIndex(Other), -1) << Other;
    }
}

TEST(NpqUtilText, BlankAndNumberTextsAndRepeats) {
    struct Case {
        QString Text;
        bool Blank, Number;
    };
    // Spaces make a text blank but a tab does not. The empty text counts as both blank and a
    // number, while an exponent or a leading space rules a number out.
    const Case Cases[] = {
        {"", true, true},    {"   ", true, false},  {"\t", false, false}, {"1.234,5", false, true},
        {"-3", false, true}, {"1e5", false, false}, {" 1", false, false},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(npqUtil::IsBlank(C.Text), C.Blank) << S(C.Text);
        EXPECT_EQ(npqUtil::IsNumberText(C.Text), C.Number) << S(C.Text);
    }
    EXPECT_EQ(npqUtil::RepeatChar(u'-', 3), "---");
    EXPECT_EQ(npqUtil::RepeatChar(u'-', 0), "");
    EXPECT_EQ(npqUtil::RepeatChar(u'-', -2), "");
}

TEST(NpqUtilText, DecimalSeparatorIsPutInOnlyWhenMissing) {
    struct Case {
        QChar Separator;
        QString Text, Expected;
    };
    // A text that already holds the separator comes back as it was. Otherwise the first "." or ","
    // standing in for it is replaced, so with a comma "1.2.3" becomes "1,2.3". In the comma cases
    // a blank text becomes "0".
    const Case Cases[] = {
        {u',', "1.5", "1,5"},         {u',', "1,5", "1,5"},
        {u',', "1.234,5", "1.234,5"},  // the separator is already there
        {u',', "   ", "0"},           {u',', "", "0"},
        {u',', "1.2.3", "1,2.3"},  // only the first one
        {u'.', "1,5", "1.5"},         {u'.', "1.234,5", "1.234,5"},
        {u';', "1.5", "1.5"},  // neither "," nor "."
    };
    for (const Case& C : Cases) {
        // The function takes no separator argument; it depends on this shared setting, which is
        // why each case sets it before the call.
        rtl::FormatSettings().DecimalSeparator = C.Separator;
        EXPECT_EQ(S(npqUtil::NormalizeDecimalSeparator(C.Text)), S(C.Expected))
            << S(C.Text) << " with " << S(QString(C.Separator));
    }
    // This test does not use the fixture, so it must restore the settings itself or later tests
    // would run with ";" as the separator.
    rtl::ResetFormatSettings();
}

TEST(NpqUtilIntegers, BoundsAreInclusiveAndRectanglesMove) {
    EXPECT_TRUE(npqUtil::PointInBounds(10, 20, 10, 20, 30, 40));
    EXPECT_TRUE(npqUtil::PointInBounds(30, 40, 10, 20, 30, 40));
    EXPECT_FALSE(npqUtil::PointInBounds(31, 40, 10, 20, 30, 40));
    EXPECT_FALSE(npqUtil::PointInBounds(10, 19, 10, 20, 30, 40));
    EXPECT_TRUE(npqUtil::IsBetween(5, 5, 5));
    EXPECT_FALSE(npqUtil::IsBetween(4, 5, 6));
    Integer Counter = 3;
    // The variable is changed in place and the new value is also returned. There is no stop at
    // zero: 3 with a step of -5 gives -2.
    EXPECT_EQ(npqUtil::IncIndex(Counter, -5), -2);
    EXPECT_EQ(Counter, -2);
    TRect R{1, 2, 3, 4};
    // The same shift goes to opposite edges, so the size stays: left 1 and right 3 become 11 and
    // 13, top 2 and bottom 4 become 0 and 2.
    npqUtil::OffsetRectBy(R, 10, -2);
    EXPECT_EQ(R, (TRect{11, 0, 13, 2}));
    EXPECT_EQ(npqUtil::AlignmentToDrawFlags(npqaLeftJustify), 0u);
    EXPECT_EQ(npqUtil::AlignmentToDrawFlags(npqaRightJustify), 2u);
    EXPECT_EQ(npqUtil::AlignmentToDrawFlags(npqaCenter), 1u);
    EXPECT_EQ(npqUtil::AlignmentToDrawFlags(npqaJustification), 7u);
    EXPECT_EQ(npqUtil::ScaleToScreen(120), 120);  // tests run at 96 pixels per inch
}

// ---- Canvas -----------------------------------------------------------------------------------

TEST(NpqUtilCanvas, CellTextIsCutTo255CharactersAndPlacedByAlignment) {
    QImage Image(400, 40, QImage::Format_RGB32);
    TRecordingCanvas Canvas(&Image);
    const TRect Cell{10, 5, 110, 25};

    struct Case {
        qsizetype Length;
        qsizetype Drawn;
    };
    // The lengths sit on both sides of the limit: 300 is cut to 255, while 255 and 254 pass whole.
    // An empty text must still reach TextRect, since DrawnText would otherwise answer "(none)".
    for (const Case C : {Case{300, 255}, Case{255, 255}, Case{254, 254}, Case{0, 0}}) {
        // DrawnText returns the first TextRect it finds, so a log left from the previous case
        // would give the old text.
        Canvas.ClearLog();
        QString Text;
        for (qsizetype I = 0; I < C.Length; ++I) {
            Text += QChar(u'a' + static_cast<char16_t>(I % 26));
        }
        npqUtil::DrawCellText(&Canvas, Cell, 2, 3, Text, taLeftJustify);
        EXPECT_EQ(S(DrawnText(Canvas.Log())), S(Text.left(C.Drawn))) << C.Length;
    }

    const Integer Width = Canvas.TextWidth(QStringLiteral("Tarnex"));
    struct Place {
        TAlignment Alignment;
        Integer X;
    };
    // The cell runs from 10 to 110. Left alignment starts at 10 + 2 = 12, right alignment ends the
    // text 3 short of 110, and centring puts the middle of the text at 60 without using the offset
    // of 2. The y position is 5 + 3 = 8 in the three cases.
    for (const Place P : {Place{taLeftJustify, 12}, Place{taRightJustify, 110 - Width - 3},
                          Place{taCenter, 10 + 50 - Width / 2}}) {
        Canvas.ClearLog();
        npqUtil::DrawCellText(&Canvas, Cell, 2, 3, QStringLiteral("Tarnex"), P.Alignment);
        EXPECT_EQ(S(DrawnPlace(Canvas.Log()).join(u',')), S(QStringLiteral("10,5,110,25,%1,8").arg(P.X)))
            << "alignment " << P.Alignment;
    }
}

TEST(NpqUtilCanvas, AverageCharacterSizeIsTheAlphabetOver52) {
    QImage Image(10, 10, QImage::Format_RGB32);
    TCanvas Canvas(&Image);
    Canvas.Font()->SetName(QStringLiteral("Courier New"));
    Canvas.Font()->SetSize(10);
    const TSize Extent =
        Canvas.TextExtent(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const TSize Average = npqUtil::GetAverageCharSize(&Canvas);
    // The 52 letters are measured as one text and the width is divided as an integer, so a
    // remainder is dropped. The height is not divided, because the text is one line.
    EXPECT_EQ(Average.cx, Extent.cx / 52);
    EXPECT_EQ(Average.cy, Extent.cy);
    EXPECT_EQ(Average.cx, Canvas.TextWidth(QStringLiteral("M")));  // a fixed-pitch face
}

TEST(NpqUtilCanvas, TurnedTextGoesUpFromItsPoint) {
    QImage Image(100, 100, QImage::Format_RGB32);
    Image.fill(Qt::white);
    TCanvas Canvas(&Image);
    Canvas.Font()->SetSize(12);
    // The text starts at y = 90 and must climb, so its pixels belong in rows 0 to 89. Row 90
    // itself already counts as below.
    npqUtil::TextOutAngle(&Canvas, 40, 90, 900, QStringLiteral("WWWW"));
    Canvas.ReleaseHandle();
    int Above = 0;
    int Below = 0;
    for (int Y = 0; Y < 100; ++Y) {
        for (int X = 0; X < 100; ++X) {
            // Testing for "not white" instead of black also counts the paler pixels that smoothed
            // letter edges may leave.
            if (Image.pixelColor(X, Y) != Qt::white) {
                (Y < 90 ? Above : Below) += 1;
            }
        }
    }
    EXPECT_GT(Above, 0);
    EXPECT_EQ(Below, 0);
}

// ---- Fonts ------------------------------------------------------------------------------------

TEST(NpqUtilFonts, DefaultFontsAreBoldAbove13PointsAndCompareExactly) {
    TFont Font;
    // Size 14 is above the limit of 13 and so gets bold; 12 and 13, used further down, must come
    // out with an empty style.
    npqUtil::SetDefaultFixedFont(&Font, 14);
    EXPECT_EQ(S(Font.Name()), "Courier New");
    EXPECT_EQ(Font.Color(), clBlack);
    EXPECT_TRUE(Font.Style().Contains(fsBold));
    EXPECT_TRUE(npqUtil::IsDefaultFixedFont(&Font, 14));
    EXPECT_FALSE(npqUtil::IsDefaultFixedFont(&Font, 12));  // size differs, and 12 wants no bold
    EXPECT_FALSE(npqUtil::IsDefaultLabelFont(&Font, 14));

    npqUtil::SetDefaultFixedFont(&Font, 12);
    EXPECT_TRUE(Font.Style().Empty());
    EXPECT_TRUE(npqUtil::IsDefaultFixedFont(&Font, 12));
    // The face name is compared without regard to case. Style and colour, changed next, have to
    // match exactly.
    Font.SetName(QStringLiteral("COURIER NEW"));
    EXPECT_TRUE(npqUtil::IsDefaultFixedFont(&Font, 12));
    Font.SetStyle(TFontStyles{fsItalic});
    EXPECT_FALSE(npqUtil::IsDefaultFixedFont(&Font, 12));
    // Resets the italic style first, so that the colour is the one difference left for the next
    // check.
    npqUtil::SetDefaultFixedFont(&Font, 12);
    Font.SetColor(clNavy);
    EXPECT_FALSE(npqUtil::IsDefaultFixedFont(&Font, 12));

    npqUtil::SetDefaultLabelFont(&Font, 13);
    EXPECT_EQ(S(Font.Name()), "Times New Roman");
    EXPECT_TRUE(Font.Style().Empty());
    EXPECT_TRUE(npqUtil::IsDefaultLabelFont(&Font, 13));

    // A null font is accepted when setting and counts as default when asked, for the fixed and the
    // label font alike.
    npqUtil::SetDefaultFixedFont(nullptr, 14);
    EXPECT_TRUE(npqUtil::IsDefaultFixedFont(nullptr, 14));
    EXPECT_TRUE(npqUtil::IsDefaultLabelFont(nullptr, 8));
}

// ---- Files ------------------------------------------------------------------------------------

TEST(NpqUtilComponents, ComponentsOfAClassComeFromFormsThenDataModulesInOwnershipOrder) {
    // The list starts with a null entry to prove that a call replaces what is in it instead of
    // adding to it.
    QList<TComponent*> Found{nullptr};
    auto A = std::make_unique<TForm>(nullptr);
    auto* A1 = new TButton(A.get());
    new TLabel(A.get());
    auto* A2 = new TBitBtn(A.get());
    auto B = std::make_unique<TForm>(nullptr);
    auto* B1 = new TBitBtn(B.get());
    // A plain component acts as a data module here: registering it with the screen is what makes
    // its button show up in the search.
    auto Modulo = std::make_unique<TComponent>(nullptr);
    auto* M1 = new TButton(Modulo.get());
    rtl::Screen().AddDataModule(Modulo.get());

    // Derived classes count as well, so asking for TButton also finds the TBitBtn objects, while
    // the label is passed over. B1 comes before M1 because the forms are searched ahead of the
    // data modules.
    npqUtil::ListComponentsOfClass(TButton::StaticClass(), Found);
    EXPECT_EQ(Found, (QList<TComponent*>{A1, A2, B1, M1}));
    npqUtil::ListComponentsOfClass(TBitBtn::StaticClass(), Found);
    EXPECT_EQ(Found, (QList<TComponent*>{A2, B1}));

    // Must happen before Modulo is destroyed, or the screen would keep a pointer to a deleted
    // component.
    rtl::Screen().RemoveDataModule(Modulo.get());
    // Deleting the form deletes the controls it owns, so the A2 still held in Found is dangling
    // until the next call refills the list. Nothing may dereference it in between.
    A.reset();
    npqUtil::ListComponentsOfClass(TButton::StaticClass(), Found);
    EXPECT_EQ(Found, (QList<TComponent*>{B1}));
}

TEST(NpqUtilFiles, SystemAndHelpFilesAreLookedForInTheProgramFolderOnly) {
    const QString Folder = rtl::ProgramFolder();
    const QString Ini = Folder + QStringLiteral("/X.INI");
    // With no X.INI in the program folder, both searches hand the given name back unchanged,
    // including its folder part.
    EXPECT_EQ(S(npqUtil::FindSystemFile(QStringLiteral("X.INI"))), "X.INI");
    EXPECT_EQ(S(npqUtil::FindHelpFile(QStringLiteral("C:\\Ajuda\\Pemtor.hlp"))), "C:\\Ajuda\\Pemtor.hlp");

    QFile File(Ini);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    // HELP names the folder that FindHelpFile puts in front of the file name.
    File.write("[Settings]\r\nHELP=/opt/ajuda\r\n");
    File.close();
    EXPECT_EQ(S(npqUtil::FindSystemFile(QStringLiteral("X.INI"))), S(Ini));
    struct Case {
        QString Name, Expected;
    };
    // The folder part of the requested name is dropped, whether written with backslashes or
    // slashes, and the bare file name is joined to the HELP folder. So docs/Lorvik.html turns into
    // /opt/ajuda/Lorvik.html.
    for (const Case& C :
         {Case{"C:\\Ajuda\\Pemtor.hlp", "/opt/ajuda/Pemtor.hlp"},
          Case{"docs/Lorvik.html", "/opt/ajuda/Lorvik.html"}, Case{"Solto.hlp", "/opt/ajuda/Solto.hlp"}}) {
        EXPECT_EQ(S(npqUtil::FindHelpFile(C.Name)), S(C.Expected)) << S(C.Name);
    }

    ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is there but has no HELP entry, which must give the same result as having no file:
    // the name as asked.
    File.write("[Settings]\r\nOUTRO=1\r\n");
    File.close();
    EXPECT_EQ(S(npqUtil::FindHelpFile(QStringLiteral("Pemtor.hlp"))), "Pemtor.hlp");
    // The first checks of this test need the file to be absent, so leaving it behind would break
    // the next run.
    QFile::remove(Ini);
}

// ---- Dialogs ----------------------------------------------------------------------------------

TEST_F(NpqUtilTest, TheDialogAnswerHookAnswersAndNothingIsShown) {
    QString Seen;
    // GoOn arrives as true; setting it to false keeps the form from being shown and makes the
    // returned value the answer. The lambda refers to the local Seen, so it must not be called
    // after this test ends; the second Definir below replaces it.
    nUtil::RespostaDialogoModal.Definir([&](TCustomForm* Form, bool& GoOn) -> Integer {
        EXPECT_TRUE(GoOn);
        auto* Message = dynamic_cast<TnMessageForm*>(Form);
        Seen = Message != nullptr ? Message->GetMessage() : QStringLiteral("(not a message form)");
        GoOn = false;
        return mrNo;
    });
    EXPECT_EQ(npqUtil::ShowMessageDlg(QStringLiteral("Salvar?"), mtConfirmation, mbYesNo), mrNo);
    EXPECT_EQ(S(Seen), "Salvar?");
    EXPECT_EQ(
        npqUtil::ShowMessageDlgFmt(QStringLiteral("Página %d"), {7}, mtInformation, TMsgDlgButtons{mbOK}),
        mrNo);
    EXPECT_EQ(S(Seen), "Página 7");
    // No record in the script means that neither message got as far as being shown.
    EXPECT_TRUE(Script.Records().empty());

    // A hook that lets the form show: its buttons answer.
    nUtil::RespostaDialogoModal.Definir([](TCustomForm*, bool&) -> Integer { return mrAbort; });
    // The expectation is set up before the call, because the dialog is answered while
    // ShowMessageDlg is still running.
    Script.ExpectModal(QStringLiteral("Continuar?")).Do([](TModalWindow& W) {
        TLiveWindow(W).Click("button0");
    });
    // The hook returned mrAbort but left GoOn true, so its value is ignored and the clicked button
    // decides: button0 is Yes.
    EXPECT_EQ(npqUtil::ShowMessageDlg(QStringLiteral("Continuar?"), mtConfirmation, mbYesNo), mrYes);
}

TEST_F(NpqUtilTest, TheInputBoxGivesTheTextOnlyWhenConfirmed) {
    // The ASSERT checks return from this lambda alone, not from the test, so the click that
    // follows a call still runs and can close the dialog.
    const auto SetEdit = [](TModalWindow& W, const QString& Text) {
        auto* Form = dynamic_cast<TForm*>(&W);
        ASSERT_NE(Form, nullptr);
        auto* Edit = dynamic_cast<TEdit*>(Form->FindComponent(QStringLiteral("edtValue")));
        ASSERT_NE(Edit, nullptr);
        // Checked in both runs. In the second it also shows that the cancelled text did not find
        // its way back into the box.
        EXPECT_EQ(S(Edit->Text()), "velho");
        EXPECT_EQ(Edit->MaxLength(), 255);
        Edit->SetText(Text);
    };
    QString Value = QStringLiteral("velho");
    Script.ExpectModal(QStringLiteral("Renomear")).Do([&](TModalWindow& W) {
        SetEdit(W, QStringLiteral("novo"));
        TLiveWindow(W).Click("btnCancelar");
    });
    // "novo" was typed before the cancel, so the variable has to keep "velho" although the edit
    // held something else.
    EXPECT_FALSE(npqUtil::InputQueryBox(QStringLiteral("Renomear"), QStringLiteral("Nome:"), Value));
    EXPECT_EQ(S(Value), "velho");

    Script.ExpectModal(QStringLiteral("Renomear")).Do([&](TModalWindow& W) {
        SetEdit(W, QStringLiteral("novo"));
        TLiveWindow(W).Click("btnOK");
    });
    EXPECT_TRUE(npqUtil::InputQueryBox(QStringLiteral("Renomear"), QStringLiteral("Nome:"), Value));
    EXPECT_EQ(S(Value), "novo");
}

// ---- Value grids ------------------------------------------------------------------------------

namespace {

// A grid of 5 rows by 3 columns, row r holding "r<r>", "a<r>", "b<r>".
std::unique_ptr<TStringGrid> MakeGrid() {
    auto Grid = std::make_unique<TStringGrid>();
    Grid->SetColCount(3);
    Grid->SetRowCount(5);
    for (Integer R = 0; R < 5; ++R) {
        // The column comes first and the row second, the reverse of how Rows prints them.
        Grid->SetCells(0, R, QStringLiteral("r%1").arg(R));
        Grid->SetCells(1, R, QStringLiteral("a%1").arg(R));
        Grid->SetCells(2, R, QStringLiteral("b%1").arg(R));
    }
    return Grid;
}

// Rows as "r0 a0 b0|r1 a1 b1|...".
std::string Rows(const TStringGrid& Grid) {
    QStringList Lines;
    for (Integer R = 0; R < Grid.RowCount(); ++R) {
        QStringList Cells;
        for (Integer C = 0; C < Grid.ColCount(); ++C) {
            Cells.append(Grid.Cells(C, R));
        }
        // Blank cells still get their separating spaces, so a row holding just "r1" prints as "r1"
        // and two spaces. The expected texts below rely on that.
        Lines.append(Cells.join(u' '));
    }
    return S(Lines.join(u'|'));
}

}  // namespace

TEST(NpqUtilGrid, MovedRowsLandAtTheTargetIndexSelected) {
    struct Case {
        Integer From, To;
        const char* Order;  // the row numbers, top to bottom
    };
    // To is the index the row has once the move is done. For 1 to 3, row 1 is lifted out, rows 2
    // and 3 move up, and it lands at index 3: 0, 2, 3, 1, 4. Moving up works the same way: 3 to 1
    // gives 0, 3, 1, 2, 4.
    const Case Cases[] = {
        {1, 3, "02314"}, {3, 1, "03124"}, {1, 4, "02341"}, {4, 1, "04123"}, {2, 3, "01324"}, {2, 2, "01234"},
    };
    for (const Case& C : Cases) {
        auto Grid = MakeGrid();
        npqUtil::GridMoveRow(Grid.get(), C.From, C.To);
        std::string Expected;
        for (const char* P = C.Order; *P != 0; ++P) {
            const int R = *P - '0';
            Expected += (Expected.empty() ? "" : "|") + S(QStringLiteral("r%1 a%1 b%1").arg(R));
        }
        EXPECT_EQ(Rows(*Grid), Expected) << C.From << " -> " << C.To;
        EXPECT_EQ(Grid->RowCount(), 5) << C.From << " -> " << C.To;
        // The selection is not checked when source and target are equal; there the row order and
        // the row count are what matter.
        if (C.From != C.To) {
            EXPECT_EQ(Grid->Row(), C.To) << C.From << " -> " << C.To;
        }
    }
    // A null grid must be accepted; getting past this call is the whole check.
    npqUtil::GridMoveRow(nullptr, 1, 3);
}

TEST(NpqUtilGrid, RowsAndColumnsAreInsertedDeletedAndCleared) {
    auto Grid = MakeGrid();
    Grid->SetRow(2);
    npqUtil::GridInsertRow(Grid.get(), false);  // before the current row; column 0 keeps the copy above
    EXPECT_EQ(Rows(*Grid), "r0 a0 b0|r1 a1 b1|r1  |r2 a2 b2|r3 a3 b3|r4 a4 b4");
    EXPECT_EQ(Grid->Row(), 2);
    // The inserted row is still the current one, so deleting it brings the original grid back.
    npqUtil::GridDeleteRow(Grid.get());
    EXPECT_EQ(Rows(*Grid), "r0 a0 b0|r1 a1 b1|r2 a2 b2|r3 a3 b3|r4 a4 b4");
    npqUtil::GridInsertRow(Grid.get(), true);  // after it, selected
    EXPECT_EQ(Grid->Row(), 3);
    EXPECT_EQ(Rows(*Grid), "r0 a0 b0|r1 a1 b1|r2 a2 b2|r2  |r3 a3 b3|r4 a4 b4");

    Grid = MakeGrid();
    // The new column is blank and pushes the old columns 1 and 2 to the right, hence the double
    // space after each "r" cell.
    npqUtil::GridInsertCol(Grid.get(), 1, true);
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_EQ(Rows(*Grid), "r0  a0 b0|r1  a1 b1|r2  a2 b2|r3  a3 b3|r4  a4 b4");
    npqUtil::GridDeleteCol(Grid.get(), 1);
    EXPECT_EQ(Rows(*Grid), "r0 a0 b0|r1 a1 b1|r2 a2 b2|r3 a3 b3|r4 a4 b4");
    // Clears from column 1 and row 3 to the far ends of the grid. Column 0 and the rows above keep
    // their texts, and no row is removed.
    npqUtil::GridClearCells(Grid.get(), 1, 3);
    EXPECT_EQ(Rows(*Grid), "r0 a0 b0|r1 a1 b1|r2 a2 b2|r3  |r4  ");

    npqUtil::GridEnableEditing(Grid.get());
    EXPECT_TRUE(Grid->Options().Contains(goEditing));
    EXPECT_TRUE(Grid->Options().Contains(goAlwaysShowEditor));
    npqUtil::GridDisableEditing(Grid.get());
    EXPECT_FALSE(Grid->Options().Contains(goEditing));
    EXPECT_FALSE(Grid->Options().Contains(goAlwaysShowEditor));
}

TEST(NpqUtilGrid, CellEditorsArePlacedOverTheCellWithItsValue) {
    TForm Form(nullptr);
    auto* Grid = new TStringGrid(&Form);
    Grid->SetParent(&Form);
    Grid->SetBounds(20, 30, 300, 200);
    Grid->SetCells(1, 1, QStringLiteral("SIM"));
    Grid->SetCells(2, 1, QStringLiteral("   "));
    Grid->SetCells(3, 1, QStringLiteral("beta"));
    npqUtil::GridEnableEditing(Grid);
    // These are coordinates inside the grid, but the editors are children of the form, as the grid
    // is. Each expected position below therefore adds the grid's own origin, 20 and 30.
    const TRect Cell{65, 25, 129, 49};

    auto* Check = new TCheckBox(&Form);
    Check->SetParent(&Form);
    // "SIM" in the cell ticks the box, and showing it turns off the grid's own editing, enabled
    // above. The box is set in from the cell: left 65 + 20 + 4 = 89, top 25 + 30 + 2 = 57, and 61
    // by 22 for a cell of 64 by 24.
    npqUtil::GridShowCellCheckBox(Grid, 1, 1, Cell, Check);
    EXPECT_FALSE(Grid->Options().Contains(goEditing));
    EXPECT_TRUE(Check->Checked());
    EXPECT_EQ(Check->BoundsRect(), (TRect{65 + 20 + 4, 25 + 30 + 2, 65 + 20 + 4 + 61, 25 + 30 + 2 + 22}));

    auto* Spin = new TSpinEdit(&Form);
    Spin->SetParent(&Form);
    // A blank cell is given the value 1, and that is written to the grid as well as to the editor.
    // The spin edit covers the cell exactly: 65 + 20 = 85 up to 129 + 20 = 149.
    npqUtil::GridShowCellSpinEdit(Grid, 2, 1, Cell, Spin);
    EXPECT_EQ(S(Grid->Cells(2, 1)), "1");
    EXPECT_EQ(Spin->Value(), 1);
    EXPECT_EQ(Spin->BoundsRect(), (TRect{85, 55, 149, 79}));

    auto* Combo = new TComboBox(&Form);
    Combo->SetParent(&Form);
    Combo->Items()->Add(QStringLiteral("alfa"));
    Combo->Items()->Add(QStringLiteral("beta"));
    npqUtil::GridShowCellComboBox(Grid, 3, 1, Cell, Combo);
    EXPECT_EQ(Combo->ItemIndex(), 1);
    // Cell 4 was given no text, so nothing in the list matches and the earlier choice of "beta"
    // must be dropped.
    npqUtil::GridShowCellComboBox(Grid, 4, 1, Cell, Combo);
    EXPECT_EQ(Combo->ItemIndex(), -1);

    auto* Button = new TButton(&Form);
    Button->SetParent(&Form);
    Button->SetBounds(0, 0, 20, 10);
    // The button keeps its width of 20 and is pushed against the right end of the cell, one pixel
    // past it: 130 to 150. Its own height of 10 is replaced by 25, one more than the cell's.
    npqUtil::GridShowCellButton(Grid, Cell, Button);
    EXPECT_EQ(Button->BoundsRect(), (TRect{129 + 20 - 20 + 1, 55, 129 + 20 + 1, 55 + 25}));
    EXPECT_TRUE(Button->Visible());
}

TEST(NpqUtilGrid, ValueGridCellsAreDrawnByTheirRowMarks) {
    TStringGrid Grid;
    Grid.SetColCount(3);
    Grid.SetRowCount(4);
    Grid.SetCells(0, 1, QStringLiteral("Chave"));
    Grid.SetCells(1, 1, QStringLiteral("valor"));
    // The "-1" in column 2 is the mark that makes column 0 of this row bold and navy.
    Grid.SetCells(2, 1, QStringLiteral("-1"));
    Grid.SetCells(0, 2, QStringLiteral("Outra"));
    Grid.SetCells(1, 3, QStringLiteral("sem chave"));  // column 0 blank: nothing drawn
    QImage Image(200, 40, QImage::Format_RGB32);
    TCanvas* Canvas = Grid.Canvas();
    ASSERT_NE(Canvas, nullptr);
    // Sends the grid's drawing to the image, so that its pixels can be read back.
    Canvas->SetDevice(&Image);
    const TRect Cell{0, 0, 100, 24};

    struct Case {
        Integer Col, Row;
        TGridDrawState State;
        bool Bold;
        TColor Color;
    };
    const Case Cases[] = {
        {0, 1, {}, true, clNavy},    // marked row, column 0
        {1, 1, {}, false, clBlack},  // the mark is for column 0 only
        {0, 2, {gdSelected}, false, clWhite},
        {1, 2, {}, false, clBlack},
    };
    for (const Case& C : Cases) {
        // Red and yellow are there to be noticed: red left in the cell means it was not filled,
        // and a brush still yellow means the function did not set its own colour, which it does
        // for column 0 only.
        Image.fill(Qt::red);
        Canvas->Brush()->SetColor(clYellow);
        npqUtil::GridDrawCell(&Grid, C.Col, C.Row, Cell, C.State);
        EXPECT_EQ(Canvas->Font()->Style().Contains(fsBold), C.Bold) << C.Col << "," << C.Row;
        EXPECT_EQ(Canvas->Font()->Color(), C.Color) << C.Col << "," << C.Row;
        EXPECT_EQ(Canvas->Brush()->Color(), C.Col == 0 ? clBtnFace : clYellow) << C.Col << "," << C.Row;
        EXPECT_NE(Image.pixelColor(50, 23), QColor(Qt::red)) << "cell not filled " << C.Col << "," << C.Row;
    }

    // Row 3 has a value but a blank column 0, so the call must return without touching anything:
    // the green font and the red image both stay.
    Image.fill(Qt::red);
    Canvas->Font()->SetColor(clGreen);
    npqUtil::GridDrawCell(&Grid, 1, 3, Cell, {});
    EXPECT_EQ(Canvas->Font()->Color(), clGreen);
    EXPECT_EQ(Image.pixelColor(50, 23), QColor(Qt::red));
    // Image was declared after Grid and is destroyed before it, so the canvas must let go of it
    // here.
    Canvas->SetDevice(nullptr);
}

TEST(NpqUtilFilterFlags, TheCodeCarriesBothFlags) {
    struct TCase {
        bool Compound;
        bool InWhere;
        const char* Code;
    };
    for (const TCase& C : {TCase{true, true, "3"}, TCase{true, false, "2"}, TCase{false, true, "1"},
                           TCase{false, false, "0"}}) {
        QString Code;
        bool Compound = C.Compound;
        bool InWhere = C.InWhere;
        // With an empty last argument the flags are turned into the code: Compound counts 2 and
        // InWhere 1, so both together give "3".
        npqUtil::FilterFlagsCode(Code, Compound, InWhere, QString());
        EXPECT_EQ(S(Code), C.Code);
        // Both start as the opposite of the expected value, so a call that leaves them alone fails
        // the checks below.
        bool Back1 = !C.Compound;
        bool Back2 = !C.InWhere;
        // With a text as the last argument the direction turns round and the flags are read from
        // its first character; the added "x" must not matter.
        npqUtil::FilterFlagsCode(Code, Back1, Back2, QString::fromLatin1(C.Code) + "x");
        EXPECT_EQ(S(Code), C.Code) << "the first character";
        EXPECT_EQ(Back1, C.Compound) << C.Code;
        EXPECT_EQ(Back2, C.InWhere) << C.Code;
    }
}

TEST(NpqUtilFocus, AControlInsideAHiddenPanelOrFormCannotBeFocused) {
    TForm Form(nullptr);
    auto* Panel = new TPanel(&Form);
    Panel->SetParent(&Form);
    // The form owns the edit but the panel is its parent. Hiding the panel below therefore checks
    // that the walk follows parents, since the edit itself is not hidden.
    auto* Edit = new TEdit(&Form);
    Edit->SetParent(Panel);
    EXPECT_FALSE(npqUtil::CanFocusChain(Edit)) << "the form is hidden";
    Form.Show();
    EXPECT_TRUE(npqUtil::CanFocusChain(Edit));
    Panel->Hide();
    EXPECT_FALSE(npqUtil::CanFocusChain(Edit));
    // No control at all answers false, so a caller may pass null.
    EXPECT_FALSE(npqUtil::CanFocusChain(nullptr));
}
