// The font manager of a report: distinct fonts, conversion fonts, index checks and the fonts of
// the current printer (file printers of both kinds, offscreen).
#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/classes/StringList.h"
#include "platform/printing/Printers.h"
#include "platform/widgets/Graphics.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwFonts.h"

namespace {

// Failed comparisons print readable text this way, and the result compares by content with the
// plain literals and std::string values used below.
std::string Txt(const QString& S) {
    return S.toStdString();
}

// TMPDIR is read at each call; when it is unset, the empty directory makes Qt resolve Name against
// the working directory.
QString TempPath(const QString& Name) {
    return QDir(QString::fromLocal8Bit(std::getenv("TMPDIR"))).filePath(Name);
}

// The caller owns the font. Most calls pass .get() of a temporary that dies at the end of the
// statement, so the manager must copy what it is given and must not keep the pointer.
std::unique_ptr<TFont> MakeFont(const QString& Name, Integer Size, TFontStyles Style = {}) {
    auto Font = std::make_unique<TFont>();
    Font->SetName(Name);
    Font->SetSize(Size);
    Font->SetStyle(Style);
    return Font;
}

// Adds a font and gives it a conversion font of that name.
void AddConv(TnrwFontsMan& Man, const QString& Font, const QString& Conv) {
    // The size is always 10, so a font already added at that size is found again and only its
    // conversion font changes. The conversion font starts as a copy of the item's font and is then
    // renamed.
    const Integer I = Man.AddFont(MakeFont(Font, 10).get());
    Man.GetOrCopyToConv(I)->SetName(Conv);
}

QStringList Names(const TStrings& List) {
    QStringList Result;
    for (Integer I = 0; I < List.Count(); ++I) {
        Result << List.Strings(I);
    }
    return Result;
}

TEST(FontsMan, OneItemPerNameIgnoringCaseAndSize) {
    // The rows run in order on one manager, so Expected and CountAfter depend on the rows above:
    // the last "arial" 10 goes back to item 0 and the count stays at 4. A row inserted in the
    // middle shifts the values after it.
    struct Case {
        const char* Name;
        Integer Size;
        TFontStyles Style;
        Integer Expected;
        Integer CountAfter;
    };
    const Case Cases[] = {
        {"arial", 10, {}, 0, 1},
        {"Arial", 10, TFontStyles{fsBold}, 0, 1},  // styles are not compared
        {"Arial", 12, {}, 1, 2},
        {"ARIAL", 12, TFontStyles{fsItalic, fsUnderline}, 1, 2},
        {"Times New Roman", 10, {}, 2, 3},
        {"Arial ", 10, {}, 3, 4},  // the name is compared whole
        {"arial", 10, {}, 0, 4},
    };
    TnrwFontsMan Man;
    for (const Case& C : Cases) {
        const auto Font = MakeFont(C.Name, C.Size, C.Style);
        EXPECT_EQ(Man.AddFont(Font.get()), C.Expected) << C.Name << " " << C.Size;
        EXPECT_EQ(Man.FontsCount(), C.CountAfter) << C.Name << " " << C.Size;
    }
    // The item keeps the font that made it: the bold one found it but left it plain.
    EXPECT_EQ(Txt(Man.Fonts(0)->Name()), "arial");
    EXPECT_FALSE(Man.Fonts(0)->Style().Contains(fsBold));
    // FindFont only searches: an unknown font or a null one gives -1, and nothing is added.
    EXPECT_EQ(Man.FindFont(MakeFont("Courier New", 10).get()), -1);
    EXPECT_EQ(Man.FindFont(nullptr), -1);

    // The item holds a copy: changing the caller's font later changes nothing.
    auto Own = MakeFont("Verdana", 9);
    // Verdana 9 matches none of the four items above, so it becomes item 4.
    const Integer I = Man.AddFont(Own.get());
    Own->SetName(QStringLiteral("Tahoma"));
    EXPECT_EQ(Txt(Man.Fonts(I)->Name()), "Verdana");
}

TEST(FontsMan, BadIndexRaisesWhileShowErrorElseAnswersNothing) {
    // Three fonts take indexes 0 to 2, so the cases below use 3 as the first index past the end
    // and -1 as the one before the start.
    TnrwFontsMan Man;
    for (const char* Name : {"Arial", "Courier New", "Times New Roman"}) {
        Man.AddFont(MakeFont(Name, 10).get());
    }
    // Arial 10 is already item 0, so this adds a conversion font and no fourth item; the closing
    // checks rely on a count of 3.
    AddConv(Man, "Arial", "Normal (10cpp)");

    // Call runs twice per row. With ShowError set, the manager call inside it throws before its
    // result is compared; the expectation in the lambda counts only in the second run, with
    // ShowError off.
    struct Case {
        const char* What;
        Integer Index;
        std::function<void(TnrwFontsMan&, Integer)> Call;
    };
    const Case Cases[] = {
        {"FontsConv", 5, [](TnrwFontsMan& M, Integer I) { EXPECT_EQ(M.FontsConv(I), nullptr); }},
        {"Fonts", -1, [](TnrwFontsMan& M, Integer I) { EXPECT_EQ(M.Fonts(I), nullptr); }},
        {"Fonts", 3, [](TnrwFontsMan& M, Integer I) { EXPECT_EQ(M.Fonts(I), nullptr); }},
        {"FontsData", 3, [](TnrwFontsMan& M, Integer I) { EXPECT_EQ(M.FontsData(I).Width, 0); }},
        {"CopyToConv", 4, [](TnrwFontsMan& M, Integer I) { EXPECT_EQ(M.CopyToConv(I), nullptr); }},
        {"GetOrCopyToConv", 9, [](TnrwFontsMan& M, Integer I) { EXPECT_EQ(M.GetOrCopyToConv(I), nullptr); }},
        {"DeleteConv", 3, [](TnrwFontsMan& M, Integer I) { M.DeleteConv(I); }},
        {"IsFontIndex", 3, [](TnrwFontsMan& M, Integer I) { EXPECT_FALSE(M.IsFontIndex(I)); }},
    };
    for (const Case& C : Cases) {
        const std::string Expected = "Erro: Índice de fonte [" + std::to_string(C.Index) + "] não existe";
        // Set again for each row, because the row before left it off.
        Man.ShowError = true;
        try {
            C.Call(Man, C.Index);
            // Reached only when nothing was thrown. It records the failure without ending the
            // test, so the remaining rows still run.
            ADD_FAILURE() << C.What << "[" << C.Index << "] did not raise";
        } catch (const EnpqError& E) {
            EXPECT_EQ(Txt(E.Message()), Expected) << C.What;
        }
        Man.ShowError = false;
        EXPECT_NO_THROW(C.Call(Man, C.Index)) << C.What << "[" << C.Index << "]";
    }
    // Nothing was created or lost on the way.
    EXPECT_EQ(Man.FontsCount(), 3);
    ASSERT_NE(Man.FontsConv(0), nullptr);
    EXPECT_EQ(Txt(Man.FontsConv(0)->Name()), "Normal (10cpp)");
    EXPECT_EQ(Man.FontsConv(1), nullptr);
}

TEST(FontsMan, ConversionFontsAndCopiesOfTheManager) {
    TnrwFontsMan Man;
    const Integer I = Man.AddFont(MakeFont("Arial", 11, TFontStyles{fsBold}).get());
    EXPECT_EQ(Man.FontsConv(I), nullptr) << "no conversion font until one is set";

    // GetOrCopyToConv copies once and then keeps what was set; CopyToConv copies again.
    TFont* Conv = Man.GetOrCopyToConv(I);
    ASSERT_NE(Conv, nullptr);
    EXPECT_EQ(Txt(Conv->Name()), "Arial");
    EXPECT_EQ(Conv->Size(), 11);
    EXPECT_TRUE(Conv->Style().Contains(fsBold));
    // Conv points at the item's own conversion font, not at a copy, so the new name shows up in
    // the next GetOrCopyToConv.
    Conv->SetName(QStringLiteral("Elite (12cpp)"));
    EXPECT_EQ(Txt(Man.GetOrCopyToConv(I)->Name()), "Elite (12cpp)");
    EXPECT_EQ(Txt(Man.CopyToConv(I)->Name()), "Arial");
    // CopyToConv has just overwritten the name with Arial. It is set back here because the checks
    // on the copied manager expect "Elite (12cpp)".
    Man.GetOrCopyToConv(I)->SetName(QStringLiteral("Elite (12cpp)"));
    Man.SetFontsData(I, {TMPF_DEVICE, 8, 0});

    Integer J = -1;
    // J receives the new item's index, 1 after the single Arial item. This item gets no conversion
    // font, which the copy below has to reproduce.
    Man.AddNewFont(J)->Font()->SetName(QStringLiteral("Courier New"));
    EXPECT_EQ(J, 1);

    // The dialog's copy: deep, and assigning back replaces every item.
    TnrwFontsMan Copy;
    // Three items, each with a conversion font, make Assign prove two things: the list shrinks to
    // the source's two items, and the old conversion font of item 1 does not survive.
    AddConv(Copy, "Verdana", "Compactado (17cpp)");
    AddConv(Copy, "Tahoma", "HP");
    AddConv(Copy, "Garamond", "HP");
    Copy.Assign(Man);
    ASSERT_EQ(Copy.FontsCount(), 2);
    ASSERT_NE(Copy.FontsConv(0), nullptr);
    EXPECT_EQ(Txt(Copy.FontsConv(0)->Name()), "Elite (12cpp)");
    EXPECT_EQ(Copy.FontsData(0).Width, 8);
    EXPECT_EQ(Copy.FontsData(0).PitchAndFamily, TMPF_DEVICE);
    EXPECT_EQ(Copy.FontsConv(1), nullptr) << "a source item without a conversion font has none in the copy";
    Copy.FontsConv(0)->SetName(QStringLiteral("Normal (10cpp)"));
    Copy.Fonts(0)->SetSize(20);
    EXPECT_EQ(Txt(Man.FontsConv(0)->Name()), "Elite (12cpp)");
    EXPECT_EQ(Man.Fonts(0)->Size(), 11);

    // An item assigned from one without a conversion font loses its own.
    Copy.DeleteConv(0);
    // Assigning back carries the size 20 set on the copy as well as the missing conversion font,
    // so item 0 of Man changes in both.
    Man.Assign(Copy);
    EXPECT_EQ(Man.FontsConv(0), nullptr);
    EXPECT_EQ(Man.Fonts(0)->Size(), 20);

    Man.Clear();
    EXPECT_EQ(Man.FontsCount(), 0);
}

// Runs the manager against three file printers, one text and two graphic at 300 and 600 dpi. The
// printer list and the current printer are global, so each test starts on the text printer at
// index 0 and TearDown resets them for the tests that follow.
class FontsManPrinters : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty source keeps the machine's own printers out, so indexes and counts are the same
        // everywhere.
        rtl::SetPrinterSource([] { return QList<TPrinterInfo>(); });
        rtl::AddFilePrinter(QStringLiteral("Matricial"), TempPath("matricial.prn"), pkText);
        rtl::AddFilePrinter(QStringLiteral("Laser"), TempPath("laser.prn"), pkGraphic, 300);
        rtl::AddFilePrinter(QStringLiteral("Laser600"), TempPath("laser600.prn"), pkGraphic, 600);
        rtl::Printer().SetPrinterIndex(0);
    }
    void TearDown() override { rtl::ResetPrinters(); }

    static void Use(const char* Name) {
        // Name must be spelled as in SetUp: indexOf answers -1 for an unknown name, and that would
        // be passed on as the index.
        rtl::Printer().SetPrinterIndex(rtl::Printer().Printers().indexOf(QString::fromLatin1(Name)));
    }
};

TEST_F(FontsManPrinters, TextPrinterOffersTheFourPitchesAndDropsNothing) {
    TnrwFontsMan Man;
    AddConv(Man, "Arial", "Fonte Que Nao Existe");
    AddConv(Man, "Courier New", "Elite (12cpp)");

    // The result tells whether the list was rebuilt, not whether it is usable: true for the first
    // call, false while the printer stays the same.
    EXPECT_TRUE(Man.RefreshAllFonts());
    EXPECT_FALSE(Man.RefreshAllFonts()) << "same printer: not rebuilt";
    EXPECT_EQ(Man.IndexPrinter(), 0);

    struct Expected {
        const char* Name;
        Word Width;
    };
    const Expected Pitches[] = {{"Normal (10cpp)", 10},
                                {"Elite (12cpp)", 8},
                                {"Compactado (17cpp)", 6},
                                {"Elite Compactado (20cpp)", 5}};
    // An assertion, because the loop below indexes four entries; the message lists the names
    // actually found.
    ASSERT_EQ(Man.AllFonts()->Count(), 4) << Txt(Names(*Man.AllFonts()).join(u", "));
    for (Integer I = 0; I < 4; ++I) {
        EXPECT_EQ(Txt(Man.AllFonts()->Strings(I)), Pitches[I].Name);
        EXPECT_EQ(Man.AllFontsData(I).Width, Pitches[I].Width) << Pitches[I].Name;
        EXPECT_EQ(Man.AllFontsData(I).PitchAndFamily, TMPF_DEVICE) << Pitches[I].Name;
        EXPECT_EQ(Man.AllFontsData(I).Reserved, 0) << Pitches[I].Name;
    }
    ASSERT_NE(Man.FontsConv(0), nullptr);
    EXPECT_EQ(Txt(Man.FontsConv(0)->Name()), "Fonte Que Nao Existe");
    ASSERT_NE(Man.FontsConv(1), nullptr);
}

TEST_F(FontsManPrinters, GraphicPrinterAddsItsFontsAndDropsConversionsItLacks) {
    // The printer is chosen first, since Fonts() is asked of the current one and the expected list
    // is built from its answer.
    Use("Laser");
    const QList<TPrinterFont> Offered = rtl::Printer().Fonts();
    // With no offered fonts the comparison loop below would pass without checking anything.
    ASSERT_FALSE(Offered.isEmpty());

    TnrwFontsMan Man;
    AddConv(Man, "Arial", "Fonte Que Nao Existe");
    AddConv(Man, "Courier New", "Normal (10cpp)");
    AddConv(Man, "Verdana", "elite compactado (20CPP)");  // names match ignoring case
    AddConv(Man, "Tahoma", "Arial");

    // The same call that builds the list also drops conversion fonts whose names are not in it, so
    // the FontsConv checks below depend on it.
    EXPECT_TRUE(Man.RefreshAllFonts());
    const QStringList All = Names(*Man.AllFonts());
    ASSERT_EQ(All.size(), 4 + Offered.size());
    EXPECT_EQ(All.mid(0, 4), QStringList({"Normal (10cpp)", "Elite (12cpp)", "Compactado (17cpp)",
                                          "Elite Compactado (20cpp)"}));
    for (qsizetype I = 0; I < Offered.size(); ++I) {
        // The four device fonts come first, so offered font 0 sits at index 4. Names are cut to 32
        // characters in the list.
        EXPECT_EQ(Txt(All[4 + I]), Txt(Offered[I].Name.left(32)));
        EXPECT_EQ(Man.AllFontsData(static_cast<Integer>(4 + I)).PitchAndFamily, Offered[I].PitchAndFamily);
        EXPECT_EQ(Man.AllFontsData(static_cast<Integer>(4 + I)).Width, 0) << "only device fonts are measured";
    }
    for (Integer I = 0; I < 4; ++I) {
        EXPECT_EQ(Man.AllFontsData(I).PitchAndFamily, TMPF_DEVICE);
        EXPECT_GT(Man.AllFontsData(I).Width, 0) << "device fonts take the width measured on the printer";
    }

    EXPECT_EQ(Man.FontsConv(0), nullptr) << "the printer has no such font";
    ASSERT_NE(Man.FontsConv(1), nullptr);
    EXPECT_EQ(Txt(Man.FontsConv(1)->Name()), "Normal (10cpp)");
    EXPECT_NE(Man.FontsConv(2), nullptr);
    EXPECT_NE(Man.FontsConv(3), nullptr) << "a font the printer offers stays";

    // Back on the text printer: rebuilt with the four pitches only, no conversion dropped.
    AddConv(Man, "Georgia", "Outra Fonte Que Nao Existe");
    Use("Matricial");
    // The change of printer forces the rebuild, and the graphic printer's fonts leave the list.
    EXPECT_TRUE(Man.RefreshAllFonts());
    EXPECT_EQ(Man.AllFonts()->Count(), 4);
    // Looked up at size 10, the size AddConv uses, because FindFont compares the size too.
    EXPECT_NE(Man.FontsConv(Man.FindFont(MakeFont("Georgia", 10).get())), nullptr);
}

TEST_F(FontsManPrinters, WidthsAreMeasuredAtThePrinterResolution) {
    const auto Font = MakeFont("Courier New", 12);
    TnrwFontsMan Man;

    Use("Laser");
    // Repeated after each change of printer, so that GetWidth measures on a canvas of the current
    // one.
    ASSERT_TRUE(Man.CreateOrRefreshCanvasPrinter());
    const Word At300 = Man.GetWidth(Font.get());
    Use("Laser600");
    ASSERT_TRUE(Man.CreateOrRefreshCanvasPrinter());
    const Word At600 = Man.GetWidth(Font.get());

    // 12 points at 300 dpi is 50 pixels high; a "0" of a fixed-pitch face is about 0.6 of that.
    EXPECT_GT(At300, 15);
    EXPECT_LT(At300, 45);
    // At 600 dpi the same 12 points are 100 pixels high, so the width doubles. The tolerance
    // covers whole-pixel rounding: 30.4 and 60.8 would give 30 and 61, one away from 2 * 30.
    EXPECT_NEAR(At600, 2 * At300, 2);
    EXPECT_EQ(Man.GetWidth(nullptr), 0);
}

TEST_F(FontsManPrinters, WithoutPrinterTheListStaysEmpty) {
    rtl::ResetPrinters();
    rtl::SetPrinterSource([] { return QList<TPrinterInfo>(); });
    // Precondition of the whole test: the printers added by SetUp are gone and none is current.
    ASSERT_EQ(rtl::Printer().PrinterIndex(), -1);

    TnrwFontsMan Man;
    AddConv(Man, "Arial", "Fonte Que Nao Existe");
    EXPECT_FALSE(Man.CreateOrRefreshCanvasPrinter());
    // Without a printer canvas a valid font measures 0, the same answer as for a null font.
    EXPECT_EQ(Man.GetWidth(MakeFont("Arial", 10).get()), 0);
    EXPECT_FALSE(Man.RefreshAllFonts()) << "no printer is the printer index -1 it started with";
    EXPECT_EQ(Man.AllFonts()->Count(), 0);
    // No rebuild took place, so the unknown conversion font was not dropped.
    EXPECT_NE(Man.FontsConv(0), nullptr);

    // A printer again: the list is built for it.
    rtl::AddFilePrinter(QStringLiteral("Matricial"), TempPath("matricial.prn"), pkText);
    // No printer is selected by hand here; adding one is enough for the refresh to see a change
    // from index -1.
    EXPECT_TRUE(Man.RefreshAllFonts());
    EXPECT_EQ(Man.AllFonts()->Count(), 4);
}

}  // namespace
