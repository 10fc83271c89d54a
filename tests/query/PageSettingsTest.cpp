// Page, label, display and program-text settings: defaults, what is written, copies.
#include <gtest/gtest.h>

#include <string>

#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/widgets/Graphics.h"
#include "query/npqClass.h"

namespace {

std::string S(const QString& Text) {
    return Text.toStdString();
}

// A component that owns the settings as a definition does.
class TPageHost : public TComponent {
    TARNEX_CLASS(TPageHost, TComponent)
public:
    explicit TPageHost(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    TnpqPage* Page() const { return FPage.get(); }
    TnpqLabels* Labels() const { return FLabels.get(); }

private:
    // The host owns both settings objects, and the getters lend plain pointers that end with it.
    std::unique_ptr<TnpqPage> FPage = std::make_unique<TnpqPage>();
    std::unique_ptr<TnpqLabels> FLabels = std::make_unique<TnpqLabels>();
};

// The names given here become the prefixes in the component text, as in Page.MarginTop, so the
// expected texts below depend on them.
TARNEX_IMPLEMENT_CLASS(TPageHost) {
    P.Object("Page", &TPageHost::Page);
    P.Object("Labels", &TPageHost::Labels);
}

// The property lines of the host's component text, without the object line and "end".
std::string Written(TPageHost& Host) {
    TBytesStream Out;
    rtl::WriteComponentText(Out, &Host);
    // Trimming removes the indentation of nested lines, so the expected texts can be written flush
    // left. A host with nothing to write leaves an empty string.
    QList<QByteArray> Lines = Out.Bytes().split('\n');
    QByteArray Result;
    for (QByteArray Line : Lines) {
        Line = Line.trimmed();
        if (!Line.isEmpty() && !Line.startsWith("object ") && Line != "end") {
            Result += Line + '\n';
        }
    }
    return Result.toStdString();
}

// Italic must be off in each font checked, whereas size and bold vary by font. Both the
// constructor's fonts and those restored by SetDefaults go through here.
void ExpectFont(const TFont* Font, int Size, bool Bold) {
    EXPECT_EQ(S(Font->Name()), "Courier New");
    EXPECT_EQ(Font->Size(), Size);
    EXPECT_EQ(Font->Color(), clBlack);
    EXPECT_EQ(Font->Style().Contains(fsBold), Bold);
    EXPECT_EQ(Font->Style().Contains(fsItalic), false);
}

TEST(PageSettings, DefaultsOfANewPage) {
    TnpqPage Page;
    ExpectFont(Page.FooterFont(), 10, false);
    ExpectFont(Page.RecordFont(), 10, false);
    ExpectFont(Page.HeaderFont(), 14, true);
    ExpectFont(Page.TitleFont(), 18, true);
    for (double Margin : {Page.MarginBottom(), Page.MarginLeft(), Page.MarginRight(), Page.MarginTop()}) {
        EXPECT_DOUBLE_EQ(Margin, 0.3);
    }
    EXPECT_DOUBLE_EQ(Page.PageWidth(), 8.5);
    EXPECT_DOUBLE_EQ(Page.PageHeight(), 11.0);
    EXPECT_EQ(Page.PageSize(), npqPageLetter);
    EXPECT_EQ(Page.PageOrientation(), npqPagePortrait);
    EXPECT_TRUE(Page.FooterCaption().isEmpty() && Page.HeaderCaption().isEmpty() &&
                Page.TitleCaption().isEmpty());

    // SetDefaults puts back what was changed.
    Page.SetMarginLeft(2);
    // The title font is changed in place through its pointer, so SetDefaults has to reset the
    // font's own properties as well as the page's plain values.
    Page.TitleFont()->SetSize(9);
    Page.SetTitleCaption(QStringLiteral("Título"));
    Page.SetPageSize(npqPageA4);
    Page.SetDefaults();
    EXPECT_DOUBLE_EQ(Page.MarginLeft(), 0.3);
    ExpectFont(Page.TitleFont(), 18, true);
    EXPECT_TRUE(Page.TitleCaption().isEmpty());
    EXPECT_EQ(Page.PageSize(), npqPageLetter);
}

// A new host per block keeps one block's changes out of the next one's text, which lets most
// blocks compare the whole text.
TEST(PageSettings, OnlyWhatDiffersFromTheDefaultsIsWritten) {
    {
        TPageHost Host;
        EXPECT_EQ(Written(Host), "");
    }
    {
        TPageHost Host;
        Host.Page()->SetMarginTop(0.5);
        EXPECT_EQ(Written(Host), "Page.MarginTop = 0.5\n");
    }
    {
        TPageHost Host;
        // Margins are compared with the default within a tolerance: 0.3000001 is off by 0.0000001
        // and 0.299996 by 0.000004, and both count as 0.3. The 0.5 of the block before is written.
        Host.Page()->SetMarginTop(0.3000001);
        Host.Page()->SetMarginLeft(0.299996);
        EXPECT_EQ(Written(Host), "");
    }
    {
        TPageHost Host;
        // The lines come out in the order of the declared properties and not of these calls: the
        // caption is set last and written first. Its é leaves the quotes as character code 233.
        Host.Page()->SetPageWidth(8.27);
        Host.Page()->SetPageSize(npqPageA4);
        Host.Page()->SetPageOrientation(npqPageLandscape);
        Host.Page()->SetFooterCaption(QStringLiteral("Rodapé"));
        EXPECT_EQ(Written(Host),
                  "Page.FooterCaption = 'Rodap'#233\n"
                  "Page.PageWidth = 8.27\n"
                  "Page.PageSize = npqPageA4\n"
                  "Page.PageOrientation = npqPageLandscape\n");
    }
    {
        TPageHost Host;
        TFont* Header = Host.Page()->HeaderFont();
        // A font's size is written as its height: 12 points at 96 pixels per inch give -(12 * 96 /
        // 72) = -16. The other fonts keep their defaults, so FooterFont must not appear.
        Header->SetSize(12);
        Header->SetStyle({});
        const std::string Text = Written(Host);
        EXPECT_NE(Text.find("Page.HeaderFont.Height = -16\n"), std::string::npos) << Text;
        EXPECT_EQ(Text.find("FooterFont"), std::string::npos) << Text;

        // A font set back by hand counts as default again, since the decision rests on current
        // values and not on whether a setter ran. The face name is compared without case.
        Header->SetName(QStringLiteral("COURIER NEW"));
        Header->SetSize(14);
        Header->SetStyle(TFontStyles{fsBold});
        Header->SetColor(clBlack);
        EXPECT_EQ(Written(Host), "");
    }
    {
        // Numeric and logical label settings are left out at zero and False, so the four fields
        // not set here produce no line.
        TPageHost Host;
        Host.Labels()->Active = true;
        Host.Labels()->NumberAcross = 3;
        Host.Labels()->LabelWidth = 2.5;
        EXPECT_EQ(Written(Host),
                  "Labels.Active = True\n"
                  "Labels.NumberAcross = 3\n"
                  "Labels.LabelWidth = 2.5\n");
    }
}

// The copy starts from a new page's defaults, and reading lays the written differences over them.
// Bold on the title font has to hold even though just the size was changed.
TEST(PageSettings, WrittenSettingsReadBack) {
    TPageHost Host;
    Host.Page()->SetMarginBottom(1.25);
    Host.Page()->SetPageSize(npqPageLegal);
    Host.Page()->TitleFont()->SetSize(20);
    Host.Labels()->NumberDown = 7;
    Host.Labels()->GutterDown = 0.125;
    TBytesStream Out;
    rtl::WriteComponentText(Out, &Host);

    TPageHost Copy;
    TBytesStream In(Out.Bytes());
    rtl::ReadComponentText(In, &Copy);
    EXPECT_DOUBLE_EQ(Copy.Page()->MarginBottom(), 1.25);
    EXPECT_EQ(Copy.Page()->PageSize(), npqPageLegal);
    EXPECT_EQ(Copy.Page()->TitleFont()->Size(), 20);
    EXPECT_TRUE(Copy.Page()->TitleFont()->Style().Contains(fsBold));
    EXPECT_EQ(Copy.Labels()->NumberDown, 7);
    EXPECT_DOUBLE_EQ(Copy.Labels()->GutterDown, 0.125);
}

// Assign takes over margins, sizes, captions and fonts by value. ChangeTop and ChangeLeft stay out
// of it: the target keeps its own 0.1 and its initial 0.
TEST(PageSettings, AssignCopiesPagesOnly) {
    TnpqPage Source;
    Source.SetMarginTop(1);
    Source.SetMarginLeft(2);
    Source.SetPageHeight(14);
    Source.SetPageSize(npqPageLegal);
    Source.SetPageOrientation(npqPageLandscape);
    Source.SetHeaderCaption(QStringLiteral("Cabeçalho"));
    Source.RecordFont()->SetSize(8);
    Source.ChangeTop = 0.7;
    Source.ChangeLeft = -0.2;

    TnpqPage Page;
    Page.ChangeTop = 0.1;
    Page.Assign(&Source);
    EXPECT_DOUBLE_EQ(Page.MarginTop(), 1);
    EXPECT_DOUBLE_EQ(Page.MarginLeft(), 2);
    EXPECT_DOUBLE_EQ(Page.PageHeight(), 14);
    EXPECT_EQ(Page.PageSize(), npqPageLegal);
    EXPECT_EQ(Page.PageOrientation(), npqPageLandscape);
    EXPECT_EQ(S(Page.HeaderCaption()), "Cabeçalho");
    EXPECT_EQ(Page.RecordFont()->Size(), 8);
    // The font's contents are copied into the target's own object, so a later edit on one page
    // does not reach the other.
    EXPECT_NE(Page.RecordFont(), Source.RecordFont());
    EXPECT_DOUBLE_EQ(Page.ChangeTop, 0.1);
    EXPECT_DOUBLE_EQ(Page.ChangeLeft, 0);

    TnpqLabels Labels;
    Page.Assign(&Labels);  // not a page: nothing changes, nothing raised
    EXPECT_DOUBLE_EQ(Page.MarginTop(), 1);
    // A null source is accepted like one of a foreign type: the page keeps the Legal size it got
    // from the first Assign.
    Page.Assign(nullptr);
    EXPECT_EQ(Page.PageSize(), npqPageLegal);
}

TEST(PageSettings, LabelsDisplayAndAbout) {
    TnpqLabels Labels;
    EXPECT_FALSE(Labels.Active);
    // Adding the fields checks several zeros at once; one positive value would make the sum
    // differ.
    EXPECT_EQ(Labels.NumberAcross + Labels.NumberDown, 0);
    EXPECT_EQ(Labels.GutterAcross + Labels.GutterDown + Labels.LabelHeight + Labels.LabelWidth, 0);
    TnpqLabels Source;
    Source.Active = true;
    Source.NumberAcross = 2;
    Source.NumberDown = 10;
    Source.GutterAcross = 0.1;
    Source.GutterDown = 0.2;
    Source.LabelHeight = 1;
    Source.LabelWidth = 4;
    Labels.Assign(&Source);
    EXPECT_TRUE(Labels.Active);
    EXPECT_EQ(Labels.NumberDown, 10);
    EXPECT_DOUBLE_EQ(Labels.GutterDown, 0.2);
    EXPECT_DOUBLE_EQ(Labels.LabelWidth, 4);
    // SetDefaults must also clear what Assign brought in, and it returns the labels to the same
    // state as a new object.
    Labels.SetDefaults();
    EXPECT_FALSE(Labels.Active);
    EXPECT_EQ(Labels.NumberDown, 0);
    EXPECT_DOUBLE_EQ(Labels.LabelWidth, 0);

    TnpqDisplay Display;
    // These formats are filled in by the constructor, since no SetDefaults call comes before the
    // checks.
    EXPECT_EQ(S(Display.FormatCurrency), "$#,#.00");
    EXPECT_EQ(S(Display.FormatDate), "ddddd");
    EXPECT_EQ(S(Display.FormatDateTime), "c");
    EXPECT_EQ(S(Display.FormatFloat), "#,#.00");
    EXPECT_EQ(S(Display.FormatTime), "t");

    TnpqAbout About;
    EXPECT_TRUE(About.Comments.isEmpty() && About.CompanyName.isEmpty() && About.Copyright.isEmpty());
    EXPECT_TRUE(About.LegalNotice.isEmpty() && About.UserName.isEmpty());
    EXPECT_EQ(About.HelpContext, 0);
    EXPECT_EQ(S(About.HelpCaption), "&Help");
    EXPECT_EQ(S(About.ProgramTitle), "X");
    EXPECT_EQ(S(About.ProgramVersion), "Version 4.0");
    EXPECT_EQ(S(About.HelpFile()), "npqUSER.HLP;nrwUSER.HLP");
    // The upper-case name is replaced by the default pair when read back, while the same name in
    // lower case is kept. The comparison therefore depends on case.
    About.SetHelpFile(QStringLiteral("WBXUSER.HLP"));
    EXPECT_EQ(S(About.HelpFile()), "npqUSER.HLP;nrwUSER.HLP");
    About.SetHelpFile(QStringLiteral("wbxuser.hlp"));
    EXPECT_EQ(S(About.HelpFile()), "wbxuser.hlp");
}

}  // namespace
