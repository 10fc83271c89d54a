// Colours, fonts, pens and brushes: values, names, defaults, published properties and changes.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QPalette>

#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Graphics.h"

namespace {

std::string Str(const QString& S) {
    return S.toStdString();
}

QStringList PropertyNames(TClass Class) {
    QStringList Names;
    for (const TPropInfo* Prop : Class->Properties()) {
        Names += Prop->Name;
    }
    return Names;
}

// Counts OnChange calls of a graphics object.
struct TChangeCounter {
    int Count = 0;
    void Attach(TGraphicsObject& Object) {
        Object.OnChange = [this](TObject*) { ++Count; };
    }
};

}  // namespace

TEST(Colors, SystemColorsComeFromTheFixedClassicPalette) {
    struct Case {
        TColor Color;
        TColor RGB;
    };
    const Case Cases[] = {
        {clBtnFace, 0xC8D0D4},
        {clWindow, 0xFFFFFF},
        {clWindowText, 0x000000},
        {clHighlight, 0x6A240A},
        {clHighlightText, 0xFFFFFF},
        {clBtnShadow, 0x808080},
        {clGrayText, 0x808080},
        {clInfoBk, 0xE1FFFF},
        {cl3DDkShadow, 0x404040},
        {clSystemColor | 99, 0},
        {clRed, clRed},
        {clNone, clNone},
        {clDefault, clDefault},
        {0x00123456, 0x00123456},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(rtl::ColorToRGB(C.Color), C.RGB) << Str(rtl::ColorToString(C.Color));
    }
    EXPECT_EQ(clScrollBar, static_cast<TColor>(0xFF000000u));
    EXPECT_EQ(clMenuBar, static_cast<TColor>(0xFF00001Eu));
}

TEST(Colors, QtColorsFallBackForInvalidValues) {
    struct Case {
        const char* Name;
        TColor Color;
        TColor Default;
        QColor Expected;
    };
    const Case Cases[] = {
        {"plain", clRed, clBlack, QColor(255, 0, 0)},
        {"bgr order", 0x00804020, clBlack, QColor(0x20, 0x40, 0x80)},
        {"system", clBtnFace, clBlack, QColor(0xD4, 0xD0, 0xC8)},
        {"none is transparent", clNone, clBlack, QColor(Qt::transparent)},
        {"default takes the default", clDefault, clWindow, QColor(255, 255, 255)},
        {"palette-relative rgb", 0x020000FF, clBlack, QColor(255, 0, 0)},
        {"invalid high byte", 0x05FFFFFF, clBlack, QColor(0, 0, 0)},
        {"invalid with a default", static_cast<TColor>(0x80000000u), clBlue, QColor(0, 0, 255)},
        {"invalid default too", clDefault, clDefault, QColor(0, 0, 0)},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(rtl::ColorToQColor(C.Color, C.Default), C.Expected) << C.Name;
    }
    EXPECT_EQ(rtl::QColorToColor(QColor(255, 128, 0)), 0x000080FF);
    EXPECT_EQ(rtl::QColorToColor(QColor(Qt::transparent)), clNone);
    EXPECT_EQ(rtl::QColorToColor(QColor()), clBlack);
    EXPECT_EQ(rtl::SystemPalette().color(QPalette::Button), QColor(0xD4, 0xD0, 0xC8));
    EXPECT_EQ(rtl::SystemPalette().color(QPalette::Highlight), QColor(0x0A, 0x24, 0x6A));
}

TEST(Colors, NamesAndNumbersConvertBothWays) {
    struct Case {
        TColor Color;
        const char* Text;
    };
    const Case Cases[] = {
        {clRed, "clRed"},          {clBtnFace, "clBtnFace"},
        {clNone, "clNone"},        {clDefault, "clDefault"},
        {clLtGray, "clSilver"},  // aliases have no name of their own
        {0x00FF8040, "$00FF8040"}, {static_cast<TColor>(0xFF000019u), "$FF000019"},
        {0x00000001, "$00000001"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(Str(rtl::ColorToString(C.Color)), C.Text);
        EXPECT_EQ(rtl::StringToColor(QLatin1String(C.Text)), C.Color) << C.Text;
    }
    struct ParseCase {
        const char* Text;
        TColor Color;
    };
    const ParseCase Parses[] = {
        {"clred", clRed}, {"CLBTNFACE", clBtnFace}, {"255", clRed},
        {"$FF", clRed},   {"0xFF0000", clBlue},     {"-16777201", clBtnFace},
    };
    for (const ParseCase& P : Parses) {
        EXPECT_EQ(rtl::StringToColor(QLatin1String(P.Text)), P.Color) << P.Text;
    }
    EXPECT_THROW(rtl::StringToColor(QStringLiteral("vermelho")), EConvertError);
    EXPECT_THROW(rtl::StringToColor(QString()), EConvertError);
}

TEST(Colors, EveryNamedColourRoundTripsThroughItsIdentifier) {
    const QStringList Names = rtl::ColorIdents();
    ASSERT_EQ(Names.size(), 52);
    EXPECT_EQ(Names.first(), QStringLiteral("clBlack"));
    EXPECT_EQ(Names.last(), QStringLiteral("clWindowText"));
    for (const QString& Name : Names) {
        Integer Color = 0;
        ASSERT_TRUE(rtl::IdentToColor(Name, Color)) << Str(Name);
        QString Back;
        ASSERT_TRUE(rtl::ColorToIdent(Color, Back)) << Str(Name);
        EXPECT_EQ(Back, Name);
    }
    Integer Unused = 7;
    QString Ident;
    EXPECT_FALSE(rtl::IdentToColor(QStringLiteral("clPink"), Unused));
    EXPECT_EQ(Unused, 7);
    EXPECT_FALSE(rtl::ColorToIdent(0x00123456, Ident));
}

TEST(Colors, CharsetIdentifiers) {
    struct Case {
        Integer Charset;
        const char* Ident;
    };
    const Case Cases[] = {{ANSI_CHARSET, "ANSI_CHARSET"},
                          {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
                          {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
                          {OEM_CHARSET, "OEM_CHARSET"},
                          {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"}};
    for (const Case& C : Cases) {
        QString Ident;
        ASSERT_TRUE(rtl::CharsetToIdent(C.Charset, Ident));
        EXPECT_EQ(Str(Ident), C.Ident);
        Integer Back = -1;
        ASSERT_TRUE(rtl::IdentToCharset(QString::fromLatin1(C.Ident).toLower(), Back));
        EXPECT_EQ(Back, C.Charset);
    }
    QString Ident;
    EXPECT_FALSE(rtl::CharsetToIdent(3, Ident));
}

TEST(Font, DefaultsAreThePlatforms) {
    const TFont Font;
    EXPECT_EQ(Font.Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(Font.Size(), 8);
    EXPECT_EQ(Font.Height(), -11);
    EXPECT_EQ(Font.Color(), clWindowText);
    EXPECT_EQ(Font.Charset(), DEFAULT_CHARSET);
    EXPECT_EQ(Font.Pitch(), fpDefault);
    EXPECT_TRUE(Font.Style().Empty());
    EXPECT_EQ(Font.PixelsPerInch(), 96);
}

TEST(Font, HeightAndSizeGoThroughPixelsPerInch) {
    struct Case {
        Integer PixelsPerInch;
        Integer Size;
        Integer Height;
    };
    const Case Cases[] = {
        {96, 8, -11},  {96, 10, -13},  {96, 12, -16}, {96, 9, -12},  {120, 8, -13},
        {72, 10, -10}, {600, 10, -83}, {96, 0, 0},    {96, -12, 16},  // a negative size is a cell height
    };
    for (const Case& C : Cases) {
        TFont Font;
        Font.SetPixelsPerInch(C.PixelsPerInch);
        Font.SetSize(C.Size);
        EXPECT_EQ(Font.Height(), C.Height) << C.PixelsPerInch << " ppi, " << C.Size << " pt";
        EXPECT_EQ(Font.Size(), C.Size) << C.PixelsPerInch << " ppi, " << C.Size << " pt";
    }
    TFont Font;
    Font.SetHeight(-13);
    Font.SetPixelsPerInch(120);
    EXPECT_EQ(Font.Height(), -13) << "the resolution changes what Size means, not Height";
    EXPECT_EQ(Font.Size(), 8);
    Font.SetPixelsPerInch(0);
    EXPECT_EQ(Font.PixelsPerInch(), 120) << "non-positive resolutions are ignored";
}

TEST(Font, OnChangeFiresOncePerEffectiveChange) {
    TFont Font;
    TChangeCounter Changes;
    Changes.Attach(Font);
    Font.SetSize(8);
    Font.SetName(QStringLiteral("Tahoma"));
    Font.SetName(QString());
    Font.SetStyle({});
    Font.SetPixelsPerInch(120);
    EXPECT_EQ(Changes.Count, 0) << "no effective change";
    EXPECT_EQ(Font.Name(), QStringLiteral("Tahoma")) << "an empty name is ignored";
    Font.SetStyle({fsBold, fsItalic});
    Font.SetColor(clRed);
    Font.SetHeight(-20);
    Font.SetCharset(ANSI_CHARSET);
    Font.SetPitch(fpFixed);
    Font.SetName(QStringLiteral("Arial"));
    EXPECT_EQ(Changes.Count, 6);
}

TEST(Font, AssignKeepsThePointSizeAcrossResolutions) {
    TFont Source;
    Source.SetName(QStringLiteral("Courier New"));
    Source.SetSize(10);
    Source.SetStyle({fsUnderline});
    Source.SetColor(clNavy);
    struct Case {
        Integer PixelsPerInch;
        Integer Height;
    };
    const Case Cases[] = {{96, -13}, {600, -83}, {72, -10}};
    for (const Case& C : Cases) {
        TFont Dest;
        Dest.SetPixelsPerInch(C.PixelsPerInch);
        TChangeCounter Changes;
        Changes.Attach(Dest);
        Dest.Assign(&Source);
        EXPECT_EQ(Dest.Height(), C.Height) << C.PixelsPerInch;
        EXPECT_EQ(Dest.Size(), 10);
        EXPECT_EQ(Dest.Name(), QStringLiteral("Courier New"));
        EXPECT_EQ(Dest.Style(), TFontStyles({fsUnderline}));
        EXPECT_EQ(Dest.Color(), clNavy);
        EXPECT_EQ(Dest.PixelsPerInch(), C.PixelsPerInch) << "the resolution stays the destination's";
        EXPECT_EQ(Changes.Count, 1);
        Dest.Assign(&Source);
        EXPECT_EQ(Changes.Count, 1) << "assigning the same look again changes nothing";
    }
    TFont Font;
    TPen Pen;
    EXPECT_THROW(Font.Assign(&Pen), EConvertError);
}

TEST(Font, PublishedPropertiesInThePlatformsOrder) {
    EXPECT_EQ(PropertyNames(TFont::StaticClass()),
              (QStringList{"Charset", "Color", "Height", "Name", "Pitch", "Size", "Style"}));
    TFont Font;
    const TMetaClass* Meta = TFont::StaticClass();
    EXPECT_FALSE(Meta->FindProperty(QStringLiteral("Size"))->IsStored(&Font)) << "Height carries the size";
    EXPECT_TRUE(Meta->FindProperty(QStringLiteral("Height"))->IsStored(&Font));
    EXPECT_TRUE(Meta->FindProperty(QStringLiteral("Pitch"))->IsDefaultValue(&Font));
    EXPECT_FALSE(Meta->FindProperty(QStringLiteral("Style"))->IsDefaultValue(&Font))
        << "streams always write Style";
    EXPECT_FALSE(Meta->FindProperty(QStringLiteral("Color"))->IsDefaultValue(&Font));
    rtl::SetPropValue(&Font, QStringLiteral("Style"), QStringLiteral("[fsBold,fsStrikeOut]"));
    EXPECT_EQ(Font.Style(), TFontStyles({fsBold, fsStrikeOut}));
    rtl::SetPropValue(&Font, QStringLiteral("Size"), 12);
    EXPECT_EQ(Font.Height(), -16);
    EXPECT_EQ(rtl::GetPropValue(&Font, QStringLiteral("Pitch")).toString(), QStringLiteral("fpDefault"));
    TObject* Created = TFont::StaticClass()->CreateInstance();
    EXPECT_EQ(static_cast<TFont*>(Created)->Name(), QStringLiteral("Tahoma"));
    delete Created;
}

TEST(Font, QtFontCarriesFaceSizeAndStyle) {
    struct Case {
        const char* Name;
        TFontPitch Pitch;
        const char* Family;
    };
    const Case Cases[] = {
        {"Tahoma", fpDefault, "Liberation Sans"},
        {"Times New Roman", fpDefault, "Liberation Serif"},
        {"Courier New", fpDefault, "Liberation Mono"},
        {"Fonte Que Nao Existe", fpDefault, "Liberation Sans"},
        {"Fonte Que Nao Existe", fpFixed, "Liberation Mono"},
    };
    for (const Case& C : Cases) {
        TFont Font;
        Font.SetName(QLatin1String(C.Name));
        Font.SetPitch(C.Pitch);
        const QFont Q = Font.ToQFont();
        EXPECT_EQ(Str(Q.families().value(0)), C.Family) << C.Name;
        EXPECT_EQ(Str(QFontInfo(Q).family()), C.Family) << C.Name;
    }
    TFont Font;
    Font.SetStyle({fsBold, fsItalic, fsUnderline, fsStrikeOut});
    const QFont Q = Font.ToQFont();
    EXPECT_EQ(Q.pixelSize(), 11);
    EXPECT_TRUE(Q.bold());
    EXPECT_TRUE(Q.italic());
    EXPECT_TRUE(Q.underline());
    EXPECT_TRUE(Q.strikeOut());
    EXPECT_FALSE(Q.kerning());
    Font.SetHeight(20);  // cell height: ascent plus descent
    EXPECT_NEAR(QFontMetrics(Font.ToQFont()).height(), 20, 1);
    EXPECT_LT(Font.ToQFont().pixelSize(), 20);
    Font.SetHeight(0);
    EXPECT_EQ(Font.ToQFont().pixelSize(), 11) << "height 0 paints at the default size";
}

TEST(Font, TakesFaceSizeAndStyleFromAQtFont) {
    TFont Font;
    QFont Q(QStringLiteral("Liberation Serif"));
    Q.setPixelSize(15);
    Q.setBold(true);
    Font.AssignQFont(Q);
    EXPECT_EQ(Font.Name(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(Font.Height(), -15);
    EXPECT_EQ(Font.Style(), TFontStyles({fsBold}));
    Q.setPointSize(12);
    Font.AssignQFont(Q);
    EXPECT_EQ(Font.Height(), -16);
}

TEST(Pen, DefaultsAndWidthRules) {
    TPen Pen;
    EXPECT_EQ(Pen.Color(), clBlack);
    EXPECT_EQ(Pen.Width(), 1);
    EXPECT_EQ(Pen.Style(), psSolid);
    EXPECT_EQ(Pen.Mode(), pmCopy);
    EXPECT_EQ(PropertyNames(TPen::StaticClass()), (QStringList{"Color", "Mode", "Style", "Width"}));
    for (const TPropInfo* Prop : TPen::StaticClass()->Properties()) {
        EXPECT_TRUE(Prop->IsDefaultValue(&Pen)) << Str(Prop->Name);
    }
    TChangeCounter Changes;
    Changes.Attach(Pen);
    Pen.SetWidth(-3);
    EXPECT_EQ(Pen.Width(), 1) << "negative widths are ignored";
    Pen.SetWidth(0);
    EXPECT_EQ(Pen.Width(), 0);
    Pen.SetMode(pmXor);
    Pen.SetMode(pmXor);
    EXPECT_EQ(Changes.Count, 2);
    TPen Copy;
    Copy.Assign(&Pen);
    EXPECT_EQ(Copy.Width(), 0);
    EXPECT_EQ(Copy.Mode(), pmXor);
}

TEST(Brush, SettingAColourMakesAClearBrushSolid) {
    TBrush Brush;
    EXPECT_EQ(Brush.Color(), clWhite);
    EXPECT_EQ(Brush.Style(), bsSolid);
    EXPECT_EQ(PropertyNames(TBrush::StaticClass()), (QStringList{"Color", "Style"}));
    TChangeCounter Changes;
    Changes.Attach(Brush);
    Brush.SetStyle(bsClear);
    Brush.SetColor(clWhite);
    EXPECT_EQ(Brush.Style(), bsSolid);
    EXPECT_EQ(Changes.Count, 2);
    Brush.SetStyle(bsCross);
    Brush.SetColor(clRed);
    EXPECT_EQ(Brush.Style(), bsCross) << "hatches keep their style";
    TBrush Copy;
    Copy.Assign(&Brush);
    EXPECT_EQ(Copy.Color(), clRed);
    EXPECT_EQ(Copy.Style(), bsCross);
}
