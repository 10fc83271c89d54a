#include "platform/widgets/Graphics.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "platform/rtl/Numbers.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/Fonts.h"

namespace {

// The classic Windows "Windows Standard" scheme, 0x00BBGGRR by system colour index.
constexpr TColor SystemColors[] = {
    0xC8D0D4,  // COLOR_SCROLLBAR
    0xA56E3A,  // COLOR_BACKGROUND
    0x6A240A,  // COLOR_ACTIVECAPTION
    0x808080,  // COLOR_INACTIVECAPTION
    0xC8D0D4,  // COLOR_MENU
    0xFFFFFF,  // COLOR_WINDOW
    0x000000,  // COLOR_WINDOWFRAME
    0x000000,  // COLOR_MENUTEXT
    0x000000,  // COLOR_WINDOWTEXT
    0xFFFFFF,  // COLOR_CAPTIONTEXT
    0xC8D0D4,  // COLOR_ACTIVEBORDER
    0xC8D0D4,  // COLOR_INACTIVEBORDER
    0x808080,  // COLOR_APPWORKSPACE
    0x6A240A,  // COLOR_HIGHLIGHT
    0xFFFFFF,  // COLOR_HIGHLIGHTTEXT
    0xC8D0D4,  // COLOR_BTNFACE
    0x808080,  // COLOR_BTNSHADOW
    0x808080,  // COLOR_GRAYTEXT
    0x000000,  // COLOR_BTNTEXT
    0xC8D0D4,  // COLOR_INACTIVECAPTIONTEXT
    0xFFFFFF,  // COLOR_BTNHIGHLIGHT
    0x404040,  // COLOR_3DDKSHADOW
    0xC8D0D4,  // COLOR_3DLIGHT
    0x000000,  // COLOR_INFOTEXT
    0xE1FFFF,  // COLOR_INFOBK
    0xB5B5B5,  // 25, the alternate button face
    0x800000,  // COLOR_HOTLIGHT
    0xF0CAA6,  // COLOR_GRADIENTACTIVECAPTION
    0xC0C0C0,  // COLOR_GRADIENTINACTIVECAPTION
    0x6A240A,  // COLOR_MENUHILIGHT
    0xC8D0D4,  // COLOR_MENUBAR
};

// The platform's colour names, in its order (clLtGray and clDkGray are aliases without a name).
constexpr rtl::TIdentMapEntry ColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

constexpr rtl::TIdentMapEntry CharsetNames[] = {
    {ANSI_CHARSET, "ANSI_CHARSET"},
    {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
    {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
    {MAC_CHARSET, "MAC_CHARSET"},
    {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"},
    {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
    {JOHAB_CHARSET, "JOHAB_CHARSET"},
    {GB2312_CHARSET, "GB2312_CHARSET"},
    {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"},
    {GREEK_CHARSET, "GREEK_CHARSET"},
    {TURKISH_CHARSET, "TURKISH_CHARSET"},
    {VIETNAMESE_CHARSET, "VIETNAMESE_CHARSET"},
    {HEBREW_CHARSET, "HEBREW_CHARSET"},
    {ARABIC_CHARSET, "ARABIC_CHARSET"},
    {BALTIC_CHARSET, "BALTIC_CHARSET"},
    {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"},
    {THAI_CHARSET, "THAI_CHARSET"},
    {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"},
    {OEM_CHARSET, "OEM_CHARSET"},
};

QColor RGBToQColor(TColor C) {
    return QColor(rtl::GetRValue(C), rtl::GetGValue(C), rtl::GetBValue(C));
}

// A valid colour's RGB value; false for clNone, clDefault and values with an unknown high byte.
bool ResolveRGB(TColor Color, TColor& RGB) {
    const Cardinal High = static_cast<Cardinal>(Color) >> 24;
    if (High == 0xFF) {
        RGB = rtl::GetSysColor(Color & 0xFF);
        return true;
    }
    if (High == 0x00 || High == 0x02) {  // 0x02: the platform's palette-relative RGB
        RGB = Color & 0xFFFFFF;
        return true;
    }
    return false;
}

}  // namespace

namespace rtl {

TColor GetSysColor(int Index) {
    if (Index < 0 || Index >= static_cast<int>(std::size(SystemColors))) {
        return clBlack;
    }
    return SystemColors[Index];
}

TColor ColorToRGB(TColor Color) {
    return Color < 0 ? GetSysColor(Color & 0xFF) : Color;
}

QColor ColorToQColor(TColor Color, TColor Default) {
    if (Color == clNone) {
        return QColor(Qt::transparent);
    }
    TColor RGB;
    if (ResolveRGB(Color, RGB) || ResolveRGB(Default, RGB)) {
        return RGBToQColor(RGB);
    }
    return QColor(Qt::black);
}

TColor QColorToColor(const QColor& Color) {
    if (!Color.isValid()) {
        return clBlack;
    }
    if (Color.alpha() == 0) {
        return clNone;
    }
    const QColor C = Color.toRgb();
    return RGB(static_cast<Byte>(C.red()), static_cast<Byte>(C.green()), static_cast<Byte>(C.blue()));
}

QPalette SystemPalette() {
    QPalette P;
    auto Set = [&P](QPalette::ColorRole Role, TColor Color) { P.setColor(Role, ColorToQColor(Color)); };
    Set(QPalette::Window, clBtnFace);
    Set(QPalette::WindowText, clWindowText);
    Set(QPalette::Base, clWindow);
    Set(QPalette::AlternateBase, clBtnFace);
    Set(QPalette::Text, clWindowText);
    Set(QPalette::Button, clBtnFace);
    Set(QPalette::ButtonText, clBtnText);
    Set(QPalette::BrightText, clHighlightText);
    Set(QPalette::Highlight, clHighlight);
    Set(QPalette::HighlightedText, clHighlightText);
    Set(QPalette::ToolTipBase, clInfoBk);
    Set(QPalette::ToolTipText, clInfoText);
    Set(QPalette::Light, clBtnHighlight);
    Set(QPalette::Midlight, cl3DLight);
    Set(QPalette::Mid, clBtnShadow);
    Set(QPalette::Dark, clBtnShadow);
    Set(QPalette::Shadow, cl3DDkShadow);
    Set(QPalette::Link, clHotLight);
    Set(QPalette::PlaceholderText, clGrayText);
    for (const QPalette::ColorRole Role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        P.setColor(QPalette::Disabled, Role, ColorToQColor(clGrayText));
    }
    return P;
}

bool ColorToIdent(Integer Color, QString& Ident) {
    return IntToIdent(Color, Ident, ColorNames);
}

bool IdentToColor(const QString& Ident, Integer& Color) {
    return IdentToInt(Ident, Color, ColorNames);
}

QString ColorToString(TColor Color) {
    QString Ident;
    if (ColorToIdent(Color, Ident)) {
        return Ident;
    }
    return QStringLiteral("$%1").arg(static_cast<Cardinal>(Color), 8, 16, QLatin1Char('0')).toUpper();
}

TColor StringToColor(const QString& S) {
    Integer Color;
    if (IdentToColor(S, Color)) {
        return Color;
    }
    return StrToInt(S);
}

QStringList ColorIdents() {
    QStringList Names;
    for (const rtl::TIdentMapEntry& Entry : ColorNames) {
        Names.append(QLatin1String(Entry.Name));
    }
    return Names;
}

bool CharsetToIdent(Integer Charset, QString& Ident) {
    return IntToIdent(Charset, Ident, CharsetNames);
}

bool IdentToCharset(const QString& Ident, Integer& Charset) {
    return IdentToInt(Ident, Charset, CharsetNames);
}

}  // namespace rtl

namespace {
// Streams name colours and character sets as the platform's form files do ("clRed").
[[maybe_unused]] const bool IdentsRegistered = [] {
    rtl::RegisterIntegerConsts(QStringLiteral("TColor"), &rtl::IdentToColor, &rtl::ColorToIdent);
    rtl::RegisterIntegerConsts(QStringLiteral("TFontCharset"), &rtl::IdentToCharset, &rtl::CharsetToIdent);
    return true;
}();
}  // namespace

// --- TGraphicsObject ----------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TGraphicsObject) {}

void TGraphicsObject::Changed() {
    OnChange(this);
}

// --- TFont --------------------------------------------------------------------------------------------

namespace {
constexpr Integer DefaultFontSize = 8;
constexpr int MaxFontPixels = 16384;

// Cell height (ascent + descent) per pixel of character height, by face.
double CellRatio(const QFont& Font) {
    QFont Probe(Font);
    Probe.setPixelSize(1000);
    const QFontMetricsF Metrics(Probe);
    const double Ratio = (Metrics.ascent() + Metrics.descent()) / 1000.0;
    return Ratio > 0.5 ? Ratio : 1.0;
}
}  // namespace

TARNEX_IMPLEMENT_CLASS(TFont) {
    P.Integer("Charset", &TFont::Charset, &TFont::SetCharset).TypeName("TFontCharset");
    P.Integer("Color", &TFont::Color, &TFont::SetColor).TypeName("TColor");
    P.Integer("Height", &TFont::Height, &TFont::SetHeight);
    P.String("Name", &TFont::Name, &TFont::SetName);
    P.Enum("Pitch", &TFont::Pitch, &TFont::SetPitch).Default(fpDefault);
    P.Integer("Size", &TFont::Size, &TFont::SetSize).Stored(false);
    P.Set("Style", &TFont::Style, &TFont::SetStyle);
}

TFont::TFont()
    : FHeight(-rtl::MulDiv(DefaultFontSize, rtl::ScreenPixelsPerInch(), 72)),
      FName(QStringLiteral("Tahoma")),
      FPixelsPerInch(rtl::ScreenPixelsPerInch()) {}

void TFont::Change() {
    FQFontValid = false;
    Changed();
}

void TFont::SetCharset(TFontCharset Value) {
    if (Value != FCharset) {
        FCharset = Value;
        Change();
    }
}

void TFont::SetColor(TColor Value) {
    if (Value != FColor) {
        FColor = Value;
        Change();
    }
}

void TFont::SetHeight(Integer Value) {
    if (Value != FHeight) {
        FHeight = Value;
        Change();
    }
}

void TFont::SetName(const QString& Value) {
    if (!Value.isEmpty() && Value != FName) {
        FName = Value;
        Change();
    }
}

void TFont::SetPitch(TFontPitch Value) {
    if (Value != FPitch) {
        FPitch = Value;
        Change();
    }
}

Integer TFont::Size() const {
    return -rtl::MulDiv(FHeight, 72, FPixelsPerInch);
}

void TFont::SetSize(Integer Value) {
    SetHeight(-rtl::MulDiv(Value, FPixelsPerInch, 72));
}

void TFont::SetStyle(TFontStyles Value) {
    if (Value != FStyle) {
        FStyle = Value;
        Change();
    }
}

void TFont::SetPixelsPerInch(Integer Value) {
    if (Value > 0) {
        FPixelsPerInch = Value;
    }
}

void TFont::Assign(TPersistent* Source) {
    if (auto* Font = dynamic_cast<TFont*>(Source)) {
        const Integer NewHeight = Font->FPixelsPerInch == FPixelsPerInch
                                      ? Font->FHeight
                                      : -rtl::MulDiv(Font->Size(), FPixelsPerInch, 72);
        const bool Differs = FCharset != Font->FCharset || FColor != Font->FColor || FHeight != NewHeight ||
                             FName != Font->FName || FPitch != Font->FPitch || FStyle != Font->FStyle;
        if (Differs) {
            FCharset = Font->FCharset;
            FColor = Font->FColor;
            FHeight = NewHeight;
            FName = Font->FName;
            FPitch = Font->FPitch;
            FStyle = Font->FStyle;
            Change();
        }
        return;
    }
    inherited::Assign(Source);
}

QFont TFont::ToQFont() const {
    if (FQFontValid) {
        return FQFont;
    }
    QFont Font;
    Font.setFamilies(rtl::FontFamiliesFor(FName, FPitch == fpFixed));
    Font.setBold(FStyle.Contains(fsBold));
    Font.setItalic(FStyle.Contains(fsItalic));
    Font.setUnderline(FStyle.Contains(fsUnderline));
    Font.setStrikeOut(FStyle.Contains(fsStrikeOut));
    if (FPitch == fpFixed) {
        Font.setFixedPitch(true);
        Font.setStyleHint(QFont::TypeWriter);
    }
    rtl::ApplyTextSettings(Font);
    Integer Pixels = FHeight;
    if (Pixels == 0) {
        Pixels = rtl::MulDiv(DefaultFontSize, FPixelsPerInch, 72);
    } else if (Pixels < 0) {
        Pixels = -Pixels;
    } else {
        Pixels = static_cast<Integer>(std::lround(Pixels / CellRatio(Font)));
    }
    Font.setPixelSize(std::clamp<Integer>(Pixels, 1, MaxFontPixels));
    FQFont = Font;
    FQFontValid = true;
    return FQFont;
}

void TFont::AssignQFont(const QFont& Font) {
    const QString Family = Font.families().isEmpty() ? Font.family() : Font.families().constFirst();
    Integer NewHeight;
    if (Font.pixelSize() > 0) {
        NewHeight = -Font.pixelSize();
    } else {
        NewHeight = -rtl::MulDiv(static_cast<Integer>(std::lround(Font.pointSizeF())), FPixelsPerInch, 72);
    }
    TFontStyles NewStyle;
    if (Font.bold()) {
        NewStyle.Include(fsBold);
    }
    if (Font.italic()) {
        NewStyle.Include(fsItalic);
    }
    if (Font.underline()) {
        NewStyle.Include(fsUnderline);
    }
    if (Font.strikeOut()) {
        NewStyle.Include(fsStrikeOut);
    }
    const TFontPitch NewPitch = Font.fixedPitch() ? fpFixed : fpDefault;
    const bool Differs = (!Family.isEmpty() && Family != FName) || NewHeight != FHeight ||
                         NewStyle != FStyle || NewPitch != FPitch;
    if (Differs) {
        if (!Family.isEmpty()) {
            FName = Family;
        }
        FHeight = NewHeight;
        FStyle = NewStyle;
        FPitch = NewPitch;
        Change();
    }
}

// --- TPen ---------------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TPen) {
    P.Integer("Color", &TPen::Color, &TPen::SetColor).Default(clBlack).TypeName("TColor");
    P.Enum("Mode", &TPen::Mode, &TPen::SetMode).Default(pmCopy);
    P.Enum("Style", &TPen::Style, &TPen::SetStyle).Default(psSolid);
    P.Integer("Width", &TPen::Width, &TPen::SetWidth).Default(1);
}

void TPen::SetColor(TColor Value) {
    if (Value != FColor) {
        FColor = Value;
        Changed();
    }
}

void TPen::SetMode(TPenMode Value) {
    if (Value != FMode) {
        FMode = Value;
        Changed();
    }
}

void TPen::SetStyle(TPenStyle Value) {
    if (Value != FStyle) {
        FStyle = Value;
        Changed();
    }
}

void TPen::SetWidth(Integer Value) {
    if (Value >= 0 && Value != FWidth) {
        FWidth = Value;
        Changed();
    }
}

void TPen::Assign(TPersistent* Source) {
    if (auto* Pen = dynamic_cast<TPen*>(Source)) {
        if (FColor != Pen->FColor || FMode != Pen->FMode || FStyle != Pen->FStyle || FWidth != Pen->FWidth) {
            FColor = Pen->FColor;
            FMode = Pen->FMode;
            FStyle = Pen->FStyle;
            FWidth = Pen->FWidth;
            Changed();
        }
        return;
    }
    inherited::Assign(Source);
}

// --- TBrush -------------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TBrush) {
    P.Integer("Color", &TBrush::Color, &TBrush::SetColor).Default(clWhite).TypeName("TColor");
    P.Enum("Style", &TBrush::Style, &TBrush::SetStyle).Default(bsSolid);
}

void TBrush::SetColor(TColor Value) {
    if (Value != FColor || FStyle == bsClear) {
        FColor = Value;
        if (FStyle == bsClear) {
            FStyle = bsSolid;
        }
        Changed();
    }
}

void TBrush::SetStyle(TBrushStyle Value) {
    if (Value != FStyle) {
        FStyle = Value;
        Changed();
    }
}

void TBrush::Assign(TPersistent* Source) {
    if (auto* Brush = dynamic_cast<TBrush*>(Source)) {
        if (FColor != Brush->FColor || FStyle != Brush->FStyle) {
            FColor = Brush->FColor;
            FStyle = Brush->FStyle;
            Changed();
        }
        return;
    }
    inherited::Assign(Source);
}
