/*
 * Registers the streamed properties of four settings classes and supplies their defaults, copying
 * and stored tests. Each property list ties a name to a getter or a field, and a Default value or
 * a Stored predicate tells the writer when to leave the property out. For the page, SetDefaults
 * sets the very values those predicates compare with, so both must change together. Page margins
 * have a second route through DefineProperties, which covers the value 0. Copying needs a source
 * of the same class: the page ignores others, the other classes hand them to the inherited Assign.
 */
#include "query/npqClass/npqPage.h"

#include <cmath>

#include "platform/classes/Filer.h"
#include "platform/widgets/Graphics.h"
#include "viewer/npqUtil.h"

namespace {

// Compares at five decimals, so rounding noise does not count as a change: 0.1 + 0.2 still gives
// 30000 and is the default, while 0.30001 gives 30001 and is not.
bool IsDefaultMargin(double Value) {
    return std::llround(Value * 100000) == 30000;
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TnpqPage) {
    P.String("FooterCaption", &TnpqPage::FooterCaption, &TnpqPage::SetFooterCaption);
    // Fonts are registered with a getter alone; the page keeps the font objects made in its
    // constructor for its whole life.
    P.Object("FooterFont", &TnpqPage::FooterFont).Stored(&TnpqPage::IsFooterFontStored);
    P.String("HeaderCaption", &TnpqPage::HeaderCaption, &TnpqPage::SetHeaderCaption);
    P.Object("HeaderFont", &TnpqPage::HeaderFont).Stored(&TnpqPage::IsHeaderFontStored);
    P.Float("MarginBottom", &TnpqPage::MarginBottom, &TnpqPage::SetMarginBottom)
        .Stored(&TnpqPage::IsMarginBottomStored);
    P.Float("MarginLeft", &TnpqPage::MarginLeft, &TnpqPage::SetMarginLeft)
        .Stored(&TnpqPage::IsMarginLeftStored);
    P.Float("MarginRight", &TnpqPage::MarginRight, &TnpqPage::SetMarginRight)
        .Stored(&TnpqPage::IsMarginRightStored);
    P.Float("MarginTop", &TnpqPage::MarginTop, &TnpqPage::SetMarginTop).Stored(&TnpqPage::IsMarginTopStored);
    P.Float("PageHeight", &TnpqPage::PageHeight, &TnpqPage::SetPageHeight)
        .Stored(&TnpqPage::IsPageHeightStored);
    P.Float("PageWidth", &TnpqPage::PageWidth, &TnpqPage::SetPageWidth).Stored(&TnpqPage::IsPageWidthStored);
    // Default must name the value SetDefaults gives. If the two differed, a page holding the value
    // named here would be left out on writing and come back with the other one.
    P.Enum("PageSize", &TnpqPage::PageSize, &TnpqPage::SetPageSize).Default(npqPageLetter);
    P.Enum("PageOrientation", &TnpqPage::PageOrientation, &TnpqPage::SetPageOrientation)
        .Default(npqPagePortrait);
    P.Object("RecordFont", &TnpqPage::RecordFont).Stored(&TnpqPage::IsRecordFontStored);
    P.String("TitleCaption", &TnpqPage::TitleCaption, &TnpqPage::SetTitleCaption);
    P.Object("TitleFont", &TnpqPage::TitleFont).Stored(&TnpqPage::IsTitleFontStored);
}

TnpqPage::TnpqPage()
    : FFooterFont(std::make_unique<TFont>()),
      FHeaderFont(std::make_unique<TFont>()),
      FRecordFont(std::make_unique<TFont>()),
      FTitleFont(std::make_unique<TFont>()) {
    // The four fonts must exist by now, since SetDefaults writes into them.
    SetDefaults(true);
}

// Defined here because the header only forward-declares TFont, and unique_ptr needs the complete
// type to delete it.
TnpqPage::~TnpqPage() = default;

// Resets what is streamed and nothing else: ChangeTop, ChangeLeft and the all-margins hook keep
// their values. The font sizes 10, 14, 10 and 18 are repeated in the font stored tests below.
void TnpqPage::SetDefaults(bool /*AIsCreate*/) {
    FFooterCaption.clear();
    npqUtil::SetDefaultFixedFont(FFooterFont.get(), 10);
    FHeaderCaption.clear();
    npqUtil::SetDefaultFixedFont(FHeaderFont.get(), 14);
    FMarginBottom = 0.3;
    FMarginLeft = 0.3;
    FMarginRight = 0.3;
    FMarginTop = 0.3;
    // Width and height are fields independent of FPageSize and FPageOrientation; no setter adjusts
    // one from another, so a caller that changes the size sets all that apply.
    FPageWidth = 8.5;
    FPageHeight = 11.0;
    FPageSize = npqPageLetter;
    FPageOrientation = npqPagePortrait;
    npqUtil::SetDefaultFixedFont(FRecordFont.get(), 10);
    FTitleCaption.clear();
    npqUtil::SetDefaultFixedFont(FTitleFont.get(), 18);
}

void TnpqPage::Assign(TPersistent* Source) {
    const auto* Page = dynamic_cast<const TnpqPage*>(Source);
    if (Page == nullptr) {
        return;
    }
    // Copies the contents of the fonts, not the pointers, so a TFont* obtained earlier from this
    // page stays valid. The all-margins hook is not copied.
    FFooterFont->Assign(Page->FFooterFont.get());
    FHeaderFont->Assign(Page->FHeaderFont.get());
    FRecordFont->Assign(Page->FRecordFont.get());
    FTitleFont->Assign(Page->FTitleFont.get());
    FFooterCaption = Page->FFooterCaption;
    FHeaderCaption = Page->FHeaderCaption;
    FTitleCaption = Page->FTitleCaption;
    FMarginBottom = Page->FMarginBottom;
    FMarginLeft = Page->FMarginLeft;
    FMarginRight = Page->FMarginRight;
    FMarginTop = Page->FMarginTop;
    FPageHeight = Page->FPageHeight;
    FPageWidth = Page->FPageWidth;
    FPageSize = Page->FPageSize;
    FPageOrientation = Page->FPageOrientation;
}

bool TnpqPage::IsFooterFontStored() const {
    return !npqUtil::IsDefaultFixedFont(FFooterFont.get(), 10);
}
bool TnpqPage::IsHeaderFontStored() const {
    return !npqUtil::IsDefaultFixedFont(FHeaderFont.get(), 14);
}
bool TnpqPage::IsRecordFontStored() const {
    return !npqUtil::IsDefaultFixedFont(FRecordFont.get(), 10);
}
bool TnpqPage::IsTitleFontStored() const {
    return !npqUtil::IsDefaultFixedFont(FTitleFont.get(), 18);
}
// Registers each margin a second time under its own name, with a write condition that holds only
// for exactly 0. A margin of 0.5 goes out through the ordinary float property, a margin of 0
// through this one.
void TnpqPage::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    const struct {
        const char* Name;
        double TnpqPage::*Field;
    } Margins[] = {{"MarginBottom", &TnpqPage::FMarginBottom},
                   {"MarginLeft", &TnpqPage::FMarginLeft},
                   {"MarginRight", &TnpqPage::FMarginRight},
                   {"MarginTop", &TnpqPage::FMarginTop}};
    for (const auto& M : Margins) {
        // The reading lambda captures this copy of the member pointer by value, so it does not
        // depend on the local table. It also captures the page, which must outlive any use of the
        // lambda.
        double TnpqPage::*Field = M.Field;
        Filer->DefineProperty(
            QString::fromLatin1(M.Name), [this, Field](TReader& Reader) { this->*Field = Reader.ReadFloat(); },
            [](TWriter& Writer) { Writer.WriteFloat(0); }, this->*Field == 0);
    }
}

// The hook is asked only for a margin at its default, and is tested first because calling an empty
// std::function throws. So 0.5 is stored in any case, and 0.3 only while the hook answers true.
bool TnpqPage::IsMarginStored(double Value) const {
    return !IsDefaultMargin(Value) || (FAllMarginsStored && FAllMarginsStored());
}
bool TnpqPage::IsMarginBottomStored() const {
    return IsMarginStored(FMarginBottom);
}
bool TnpqPage::IsMarginLeftStored() const {
    return IsMarginStored(FMarginLeft);
}
bool TnpqPage::IsMarginRightStored() const {
    return IsMarginStored(FMarginRight);
}
bool TnpqPage::IsMarginTopStored() const {
    return IsMarginStored(FMarginTop);
}
// An exact comparison works here, unlike for the margins: 11.0 and 8.5 have exact binary forms,
// whereas 0.3 does not.
bool TnpqPage::IsPageHeightStored() const {
    return FPageHeight != 11.0;
}
bool TnpqPage::IsPageWidthStored() const {
    return FPageWidth != 8.5;
}

TARNEX_IMPLEMENT_CLASS(TnpqLabels) {
    P.Boolean("Active", &TnpqLabels::Active).Default(false);
    P.Integer("NumberAcross", &TnpqLabels::NumberAcross).Default(0);
    P.Integer("NumberDown", &TnpqLabels::NumberDown).Default(0);
    // The lengths need no stored test: the writer leaves out zero floats, and 0 is what a new
    // object holds.
    P.Float("GutterAcross", &TnpqLabels::GutterAcross);
    P.Float("GutterDown", &TnpqLabels::GutterDown);
    P.Float("LabelHeight", &TnpqLabels::LabelHeight);
    P.Float("LabelWidth", &TnpqLabels::LabelWidth);
}

// Repeats the field initialisers of the class, so a changed default has to be changed in both
// places.
void TnpqLabels::SetDefaults() {
    Active = false;
    NumberAcross = 0;
    NumberDown = 0;
    GutterAcross = 0;
    GutterDown = 0;
    LabelHeight = 0;
    LabelWidth = 0;
}

void TnpqLabels::Assign(TPersistent* Source) {
    const auto* Labels = dynamic_cast<const TnpqLabels*>(Source);
    if (Labels == nullptr) {
        inherited::Assign(Source);
        return;
    }
    Active = Labels->Active;
    NumberAcross = Labels->NumberAcross;
    NumberDown = Labels->NumberDown;
    GutterAcross = Labels->GutterAcross;
    GutterDown = Labels->GutterDown;
    LabelHeight = Labels->LabelHeight;
    LabelWidth = Labels->LabelWidth;
}

TARNEX_IMPLEMENT_CLASS(TnpqDisplay) {
    P.String("FormatCurrency", &TnpqDisplay::FormatCurrency);
    P.String("FormatDate", &TnpqDisplay::FormatDate);
    P.String("FormatDateTime", &TnpqDisplay::FormatDateTime);
    P.String("FormatFloat", &TnpqDisplay::FormatFloat);
    P.String("FormatTime", &TnpqDisplay::FormatTime);
}

// A null or foreign source fails the cast and goes to the inherited Assign, as in TnpqLabels and
// TnpqAbout.
void TnpqDisplay::Assign(TPersistent* Source) {
    const auto* Display = dynamic_cast<const TnpqDisplay*>(Source);
    if (Display == nullptr) {
        inherited::Assign(Source);
        return;
    }
    FormatCurrency = Display->FormatCurrency;
    FormatDate = Display->FormatDate;
    FormatDateTime = Display->FormatDateTime;
    FormatFloat = Display->FormatFloat;
    FormatTime = Display->FormatTime;
}

TARNEX_IMPLEMENT_CLASS(TnpqAbout) {
    P.String("Comments", &TnpqAbout::Comments);
    P.String("CompanyName", &TnpqAbout::CompanyName);
    P.String("Copyright", &TnpqAbout::Copyright);
    P.Integer("HelpContext", &TnpqAbout::HelpContext).Default(0);
    P.String("HelpCaption", &TnpqAbout::HelpCaption);
    // The one text here with a setter, so that the name refused by SetHelpFile is also refused
    // when it arrives through this property.
    P.String("HelpFile", &TnpqAbout::HelpFile, &TnpqAbout::SetHelpFile);
    P.String("LegalNotice", &TnpqAbout::LegalNotice);
    P.String("ProgramTitle", &TnpqAbout::ProgramTitle);
    P.String("ProgramVersion", &TnpqAbout::ProgramVersion);
    P.String("UserName", &TnpqAbout::UserName);
}

void TnpqAbout::SetHelpFile(const QString& Value) {
    // The comparison is case-sensitive: "wbxuser.hlp" is taken as a new name.
    if (Value != QLatin1String("WBXUSER.HLP")) {
        FHelpFile = Value;
    }
}

void TnpqAbout::Assign(TPersistent* Source) {
    const auto* About = dynamic_cast<const TnpqAbout*>(Source);
    if (About == nullptr) {
        inherited::Assign(Source);
        return;
    }
    Comments = About->Comments;
    CompanyName = About->CompanyName;
    Copyright = About->Copyright;
    HelpContext = About->HelpContext;
    HelpCaption = About->HelpCaption;
    // Copies the field directly; the source's value is either the initial one or has already
    // passed its setter.
    FHelpFile = About->FHelpFile;
    LegalNotice = About->LegalNotice;
    ProgramTitle = About->ProgramTitle;
    ProgramVersion = About->ProgramVersion;
    UserName = About->UserName;
}
