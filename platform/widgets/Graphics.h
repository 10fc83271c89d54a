#pragma once
// Colours, fonts, pens and brushes with the platform's values and defaults.
//
// TColor is the platform's 32-bit colour: 0x00BBGGRR for a colour given by its red, green and
// blue, 0xFF0000nn for system colour nn (painted from a fixed classic Windows palette, so that
// pictures are the same on every machine), clNone and clDefault as special values. Colours
// with another high byte are not valid: they paint as black (or the default given) instead.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/classes/FontTypes.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

class QPalette;

TARNEX_DECLARE_EXCEPTION(EInvalidGraphic, Exception)
TARNEX_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception)

// --- Colours ------------------------------------------------------------------------------------------

inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);

// System colour indexes (the platform's COLOR_xxx) and their TColor values.
enum TSystemColorIndex : int {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
    COLOR_HOTLIGHT = 26,
    COLOR_GRADIENTACTIVECAPTION = 27,
    COLOR_GRADIENTINACTIVECAPTION = 28,
    COLOR_MENUHILIGHT = 29,
    COLOR_MENUBAR = 30,
};

inline constexpr TColor clScrollBar = clSystemColor | COLOR_SCROLLBAR;
inline constexpr TColor clBackground = clSystemColor | COLOR_BACKGROUND;
inline constexpr TColor clActiveCaption = clSystemColor | COLOR_ACTIVECAPTION;
inline constexpr TColor clInactiveCaption = clSystemColor | COLOR_INACTIVECAPTION;
inline constexpr TColor clMenu = clSystemColor | COLOR_MENU;
inline constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
inline constexpr TColor clWindowFrame = clSystemColor | COLOR_WINDOWFRAME;
inline constexpr TColor clMenuText = clSystemColor | COLOR_MENUTEXT;
inline constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
inline constexpr TColor clCaptionText = clSystemColor | COLOR_CAPTIONTEXT;
inline constexpr TColor clActiveBorder = clSystemColor | COLOR_ACTIVEBORDER;
inline constexpr TColor clInactiveBorder = clSystemColor | COLOR_INACTIVEBORDER;
inline constexpr TColor clAppWorkSpace = clSystemColor | COLOR_APPWORKSPACE;
inline constexpr TColor clHighlight = clSystemColor | COLOR_HIGHLIGHT;
inline constexpr TColor clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT;
inline constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
inline constexpr TColor clBtnShadow = clSystemColor | COLOR_BTNSHADOW;
inline constexpr TColor clGrayText = clSystemColor | COLOR_GRAYTEXT;
inline constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;
inline constexpr TColor clInactiveCaptionText = clSystemColor | COLOR_INACTIVECAPTIONTEXT;
inline constexpr TColor clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT;
inline constexpr TColor cl3DDkShadow = clSystemColor | COLOR_3DDKSHADOW;
inline constexpr TColor cl3DLight = clSystemColor | COLOR_3DLIGHT;
inline constexpr TColor clInfoText = clSystemColor | COLOR_INFOTEXT;
inline constexpr TColor clInfoBk = clSystemColor | COLOR_INFOBK;
inline constexpr TColor clHotLight = clSystemColor | COLOR_HOTLIGHT;
inline constexpr TColor clGradientActiveCaption = clSystemColor | COLOR_GRADIENTACTIVECAPTION;
inline constexpr TColor clGradientInactiveCaption = clSystemColor | COLOR_GRADIENTINACTIVECAPTION;
inline constexpr TColor clMenuHighlight = clSystemColor | COLOR_MENUHILIGHT;
inline constexpr TColor clMenuBar = clSystemColor | COLOR_MENUBAR;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clLtGray = 0xC0C0C0;
inline constexpr TColor clDkGray = 0x808080;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

namespace rtl {
constexpr TColor RGB(Byte R, Byte G, Byte B) {
    return static_cast<TColor>(R | (G << 8) | (B << 16));
}
constexpr Byte GetRValue(TColor C) {
    return static_cast<Byte>(C & 0xFF);
}
constexpr Byte GetGValue(TColor C) {
    return static_cast<Byte>((C >> 8) & 0xFF);
}
constexpr Byte GetBValue(TColor C) {
    return static_cast<Byte>((C >> 16) & 0xFF);
}

// The fixed palette's RGB value (0x00BBGGRR) of system colour Index; black for an unknown index.
TColor GetSysColor(int Index);
// System colours become their palette value; every other value comes back unchanged, as on
// the platform (clNone stays 0x1FFFFFFF).
TColor ColorToRGB(TColor Color);
// The colour to paint: clNone is transparent; clDefault and colours with an invalid high byte
// paint as Default (itself made valid, else black).
QColor ColorToQColor(TColor Color, TColor Default = clBlack);
// The nearest TColor (alpha is dropped; a fully transparent colour is clNone).
TColor QColorToColor(const QColor& Color);
// The palette of the standard controls, from the system colours.
QPalette SystemPalette();

// Colour names as streams and the object inspector write them ("clRed", "clBtnFace").
bool ColorToIdent(Integer Color, QString& Ident);
// Ignoring ASCII case.
bool IdentToColor(const QString& Ident, Integer& Color);
// The name when there is one, else "$00BBGGRR" (eight hexadecimal digits).
QString ColorToString(TColor Color);
// A name (ignoring ASCII case), "$hex", "0x..." or a decimal number; anything else raises
// StrToInt's EConvertError.
TColor StringToColor(const QString& S);
// Every named colour, in the platform's order.
QStringList ColorIdents();
}  // namespace rtl

// --- Graphics objects ---------------------------------------------------------------------------------

// Fonts, pens and brushes: OnChange fires after every change that alters them.
class TGraphicsObject : public TPersistent {
    TARNEX_CLASS(TGraphicsObject, TPersistent)
public:
    TGraphicsObject() = default;
    TNotifyEvent OnChange;

protected:
    virtual void Changed();
};

// --- Fonts --------------------------------------------------------------------------------------------


namespace rtl {
// "DEFAULT_CHARSET" and the other charset names streams write.
bool CharsetToIdent(Integer Charset, QString& Ident);
bool IdentToCharset(const QString& Ident, Integer& Charset);
}  // namespace rtl

// The platform's font: published Charset, Color, Height, Name, Pitch, Size (not stored: Height
// is) and Style, in that order. Defaults: "Tahoma", 8 points, clWindowText, DEFAULT_CHARSET,
// fpDefault, no style. Height is in pixels at PixelsPerInch (the screen's when created):
// negative for the character height (-MulDiv(Size, PixelsPerInch, 72)), positive for the cell
// height including internal leading; Size is in points, positive for a character height.
// Height 0 paints at the default 8 points. An empty Name is ignored.
class TFont : public TGraphicsObject {
    TARNEX_CLASS(TFont, TGraphicsObject)
public:
    TFont();

    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    Integer Height() const { return FHeight; }
    void SetHeight(Integer Value);
    const QString& Name() const { return FName; }
    void SetName(const QString& Value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch Value);
    Integer Size() const;
    void SetSize(Integer Value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    // Not a property of the font's look: changing it changes what Size means, not Height.
    // Values <= 0 are ignored.
    Integer PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(Integer Value);

    // From another TFont: its look (and Color); when the two differ in PixelsPerInch, the
    // point size is kept and Height recomputed. OnChange fires once if anything changed.
    void Assign(TPersistent* Source) override;

    // The Qt font to paint with, in pixels: the mapped face, |Height| as pixel size (a cell
    // height converted to a character height), the style, no kerning.
    QFont ToQFont() const;
    // Takes face, pixel size and style from a QFont (pixel size from its point size at
    // PixelsPerInch when it has none).
    void AssignQFont(const QFont& Font);

private:
    void Change();

    TFontCharset FCharset = DEFAULT_CHARSET;
    TColor FColor = clWindowText;
    Integer FHeight;
    QString FName;
    TFontPitch FPitch = fpDefault;
    TFontStyles FStyle;
    Integer FPixelsPerInch;
    mutable QFont FQFont;
    mutable bool FQFontValid = false;
};

// --- Pens and brushes ---------------------------------------------------------------------------------

TARNEX_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)
TARNEX_ENUM(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
            pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)

// Published Color (clBlack), Mode (pmCopy), Style (psSolid), Width (1). Width 0 draws one
// pixel wide whatever the mapping; a negative width is ignored. Dashed styles wider than one
// pixel draw solid, as on the platform.
class TPen : public TGraphicsObject {
    TARNEX_CLASS(TPen, TGraphicsObject)
public:
    TPen() = default;

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode Value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle Value);
    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value);

    void Assign(TPersistent* Source) override;

private:
    TColor FColor = clBlack;
    TPenMode FMode = pmCopy;
    TPenStyle FStyle = psSolid;
    Integer FWidth = 1;
};

TARNEX_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross,
            bsDiagCross)

// Published Color (clWhite) and Style (bsSolid). Setting a colour makes a clear brush solid, as
// on the platform. Hatches are drawn in Color over a transparent background.
class TBrush : public TGraphicsObject {
    TARNEX_CLASS(TBrush, TGraphicsObject)
public:
    TBrush() = default;

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle Value);

    void Assign(TPersistent* Source) override;

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};
