#pragma once
// TCanvas: the platform's drawing surface over QPainter, on a QImage, a widget being painted,
// a printer or any other QPaintDevice, or on a painter someone else owns.
//
// Coordinates are logical units, mapped to device pixels by the window/viewport mapping
// (MM_TEXT by default: one unit per pixel). Figures follow the platform's pixel rules in device
// space, with aliased painting:
// - LineTo draws from the pen position up to, not including, the end point; Polyline likewise
//   leaves out its last point and, unlike LineTo, does not move the pen position.
// - Rectangle, Ellipse and RoundRect take the bounding box with Right and Bottom outside: with a
//   one-pixel pen Rectangle(0,0,4,3) covers columns 0..3 and rows 0..2, the brush filling the
//   inside. Without a pen the filled area is one pixel narrower and shorter. Wider pens are
//   centred on the outline with round ends and joins (psInsideFrame keeps them inside). One-pixel
//   outlines of ellipses and rounded rectangles are solid and symmetric on every device.
// - FillRect and FrameRect use the brush and ignore the pen mode; FrameRect draws a border one
//   logical unit wide.
// - Polygon fills with the alternate rule and outlines through every vertex.
// - Pen.Mode applies to figures (raster operations on images; on devices without them, the
//   modes that only need a colour are kept and the others paint as pmCopy); pmNop draws nothing.
// - Dashed pens are one pixel wide (wider ones draw solid); with a solid brush their gaps take the
//   brush colour, as the platform's opaque background does. Text gets an opaque background in the
//   brush colour only while Brush.Style is bsSolid.
// - TextOut places the text's top left at (X, Y) and moves the pen position to the end of the text.
//   Under a scaling mapping, fonts and pen widths scale with it (Height in logical units).
// Drawing on a canvas without a target raises EInvalidOperation; on an empty image it draws nothing.
//
// TRecordingCanvas records every call as one line of text (and paints too when it has a target).
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Geometry.h"
#include "platform/widgets/Graphics.h"

class QBrush;
class QFontMetrics;
class QImage;
class QPaintDevice;
class QPainter;
class QPen;
class QPointF;
class TCanvas;
class TGraphic;

namespace rtl {
// The platform's DrawText on Canvas: Text in Rect by Format (DT_ flags), returning the height
// of the text (with DT_VCENTER or DT_BOTTOM on one line: from Rect.Top to the text's bottom).
// DT_CALCRECT draws nothing and sets Rect.Right and Rect.Bottom to the text's extent. "&"
// underlines the next character ("&&" is one "&") unless DT_NOPREFIX. Lines break at CR, LF
// and CR LF (unless DT_SINGLELINE, where they are left out) and, with DT_WORDBREAK, between
// words at blanks (a word wider than the rectangle stays whole); the ellipsis flags shorten
// each line that does not fit. Without DT_EXPANDTABS a tab shows as a blank. Text is clipped
// to Rect unless DT_NOCLIP. 0 for a null canvas or an empty text.
int DrawText(TCanvas* Canvas, const QString& Text, TRect& Rect, Cardinal Format);
}  // namespace rtl

// Formats of DrawText.
inline constexpr Cardinal DT_TOP = 0x00000000;
inline constexpr Cardinal DT_LEFT = 0x00000000;
inline constexpr Cardinal DT_CENTER = 0x00000001;
inline constexpr Cardinal DT_RIGHT = 0x00000002;
inline constexpr Cardinal DT_VCENTER = 0x00000004;
inline constexpr Cardinal DT_BOTTOM = 0x00000008;
inline constexpr Cardinal DT_WORDBREAK = 0x00000010;
inline constexpr Cardinal DT_SINGLELINE = 0x00000020;
inline constexpr Cardinal DT_EXPANDTABS = 0x00000040;
inline constexpr Cardinal DT_TABSTOP = 0x00000080;
inline constexpr Cardinal DT_NOCLIP = 0x00000100;
inline constexpr Cardinal DT_EXTERNALLEADING = 0x00000200;
inline constexpr Cardinal DT_CALCRECT = 0x00000400;
inline constexpr Cardinal DT_NOPREFIX = 0x00000800;
inline constexpr Cardinal DT_INTERNAL = 0x00001000;
inline constexpr Cardinal DT_EDITCONTROL = 0x00002000;
inline constexpr Cardinal DT_PATH_ELLIPSIS = 0x00004000;
inline constexpr Cardinal DT_END_ELLIPSIS = 0x00008000;
inline constexpr Cardinal DT_MODIFYSTRING = 0x00010000;
inline constexpr Cardinal DT_RTLREADING = 0x00020000;
inline constexpr Cardinal DT_WORD_ELLIPSIS = 0x00040000;
inline constexpr Cardinal DT_NOFULLWIDTHCHARBREAK = 0x00080000;
inline constexpr Cardinal DT_HIDEPREFIX = 0x00100000;
inline constexpr Cardinal DT_PREFIXONLY = 0x00200000;

// Mapping modes (MM_TEXT, MM_ISOTROPIC and MM_ANISOTROPIC are supported).
inline constexpr int MM_TEXT = 1;
inline constexpr int MM_LOMETRIC = 2;
inline constexpr int MM_HIMETRIC = 3;
inline constexpr int MM_LOENGLISH = 4;
inline constexpr int MM_HIENGLISH = 5;
inline constexpr int MM_TWIPS = 6;
inline constexpr int MM_ISOTROPIC = 7;
inline constexpr int MM_ANISOTROPIC = 8;

// Raster operations of CopyRect, Draw and StretchDraw.
using TCopyMode = Integer;
inline constexpr TCopyMode cmBlackness = 0x00000042;
inline constexpr TCopyMode cmDstInvert = 0x00550009;
inline constexpr TCopyMode cmMergeCopy = 0x00C000CA;
inline constexpr TCopyMode cmMergePaint = 0x00BB0226;
inline constexpr TCopyMode cmNotSrcCopy = 0x00330008;
inline constexpr TCopyMode cmNotSrcErase = 0x001100A6;
inline constexpr TCopyMode cmPatCopy = 0x00F00021;
inline constexpr TCopyMode cmPatInvert = 0x005A0049;
inline constexpr TCopyMode cmPatPaint = 0x00FB0A09;
inline constexpr TCopyMode cmSrcAnd = 0x008800C6;
inline constexpr TCopyMode cmSrcCopy = 0x00CC0020;
inline constexpr TCopyMode cmSrcErase = 0x00440328;
inline constexpr TCopyMode cmSrcInvert = 0x00660046;
inline constexpr TCopyMode cmSrcPaint = 0x00EE0086;
inline constexpr TCopyMode cmWhiteness = 0x00FF0062;

// The value Pixels gives for a point it cannot read.
inline constexpr TColor CLR_INVALID = static_cast<TColor>(0xFFFFFFFFu);

class TCanvas : public TPersistent {
    TARNEX_CLASS(TCanvas, TPersistent)
public:
    // Without a target until SetDevice or SetPainter.
    TCanvas();
    // Paints on Device; the painter begins with the first drawing call.
    explicit TCanvas(QPaintDevice* Device);
    // Paints through Painter, which stays the caller's.
    explicit TCanvas(QPainter* Painter);
    ~TCanvas() override;

    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    TPen* Pen() const { return FPen.get(); }
    void SetPen(TPen* Value) { FPen->Assign(Value); }
    TBrush* Brush() const { return FBrush.get(); }
    void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
    TPoint PenPos() const { return FPenPos; }
    void SetPenPos(const TPoint& Value) { MoveTo(Value.X, Value.Y); }
    TCopyMode CopyMode() const { return FCopyMode; }
    void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }

    // Targets. Changing one ends a painter this canvas began.
    void SetDevice(QPaintDevice* Device);
    void SetPainter(QPainter* Painter);
    QPaintDevice* Device() const { return FDevice; }
    // The painter, begun when needed; nullptr when the target cannot be painted (an empty image).
    // EInvalidOperation "O canvas não permite desenho" without a target (a recording canvas
    // without a target gives nullptr instead).
    QPainter* Handle();
    bool HandleAllocated() const { return FPainter != nullptr; }
    // Ends a painter this canvas began, so the device is complete; the next call begins again.
    void ReleaseHandle();

    void MoveTo(Integer X, Integer Y);
    void LineTo(Integer X, Integer Y);
    void Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2);
    void Rectangle(const TRect& Rect) { Rectangle(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
    // X3 and Y3: width and height of the ellipse that rounds the corners.
    void RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3);
    void Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2);
    void Ellipse(const TRect& Rect) { Ellipse(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
    void FillRect(const TRect& Rect);
    void FrameRect(const TRect& Rect);
    void Polygon(std::span<const TPoint> Points);
    void Polygon(std::initializer_list<TPoint> Points) {
        Polygon(std::span<const TPoint>(Points.begin(), Points.size()));
    }
    void Polyline(std::span<const TPoint> Points);
    void Polyline(std::initializer_list<TPoint> Points) {
        Polyline(std::span<const TPoint>(Points.begin(), Points.size()));
    }

    void TextOut(Integer X, Integer Y, const QString& Text);
    // Text at (X, Y) clipped to Rect; a solid brush fills Rect first.
    void TextRect(const TRect& Rect, Integer X, Integer Y, const QString& Text);
    // Width and height in logical units (the height is the font's cell height, also for "").
    TSize TextExtent(const QString& Text) const;
    Integer TextWidth(const QString& Text) const { return TextExtent(Text).cx; }
    Integer TextHeight(const QString& Text) const { return TextExtent(Text).cy; }

    // Graphic at its own size / stretched into Rect (nothing for nullptr or an empty graphic).
    void Draw(Integer X, Integer Y, TGraphic* Graphic);
    void StretchDraw(const TRect& Rect, TGraphic* Graphic);
    // Source of Canvas (read from its image) into Dest of this canvas, stretched, by CopyMode;
    // a negative width or height mirrors. Nothing when Canvas has no image to read.
    void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);
    // Source of Image into Dest, by CopyMode (Transparent: Image's alpha is kept instead).
    void DrawImage(const TRect& Dest, const QImage& Image, const QRect& Source, bool Transparent = false);

    // The platform's Pixels[X, Y]: CLR_INVALID outside the image or the clipping rectangle, or
    // when the target is not an image. Setting ignores the pen mode.
    TColor Pixels(Integer X, Integer Y) const;
    void SetPixels(Integer X, Integer Y, TColor Color);

    // The part of the target drawing reaches, in logical units.
    TRect ClipRect() const;
    // Narrows the clipping rectangle (logical units); ResetClip removes it.
    void IntersectClipRect(const TRect& Rect);
    void ResetClip();

    // The platform's mapping calls on the canvas's device context. The Ex calls return false
    // for a zero extent; extents are ignored in MM_TEXT.
    int MapMode() const { return FMapMode; }
    // The previous mode; 0 (and no change) for an unsupported one.
    int SetMapMode(int Mode);
    bool SetWindowExtEx(Integer X, Integer Y, TSize* Old = nullptr);
    bool SetViewportExtEx(Integer X, Integer Y, TSize* Old = nullptr);
    bool SetWindowOrgEx(Integer X, Integer Y, TPoint* Old = nullptr);
    bool SetViewportOrgEx(Integer X, Integer Y, TPoint* Old = nullptr);
    TSize WindowExt() const { return FWindowExt; }
    TSize ViewportExt() const { return FViewportExt; }
    TPoint WindowOrg() const { return FWindowOrg; }
    TPoint ViewportOrg() const { return FViewportOrg; }
    // Logical to device and back, rounding to the nearest unit.
    TPoint LPtoDP(const TPoint& P) const;
    TPoint DPtoLP(const TPoint& P) const;

    // Around every drawing call.
    TNotifyEvent OnChanging;
    TNotifyEvent OnChange;

protected:
    // Gets the painter when one is needed: by default begins one on the device.
    virtual void CreateHandle();
    // Makes this canvas record its calls (TRecordingCanvas).
    void StartRecording();
    const QStringList& RecordedLines() const;
    QStringList TakeRecordedLines();
    void ClearRecordedLines();
    void Changing();
    void Changed();

private:
    bool SetExtent(TSize& Extent, Integer X, Integer Y, TSize* Old);
    friend int rtl::DrawText(TCanvas* Canvas, const QString& Text, TRect& Rect, Cardinal Format);

    struct TState;
    struct TRecording;
    struct TTextCache;
    enum class TRecordKind : unsigned char;
    void Init();
    const QFontMetrics& Metrics() const;
    void ApplyClip();

    // Recording.
    void Record(TRecordKind Kind, std::initializer_list<Integer> Args = {}, const QString& Text = QString(),
                std::span<const TPoint> Points = {});
    void RecordState();

    // Device-space drawing.
    QPointF Map(Integer X, Integer Y) const;
    TPoint MapPoint(Integer X, Integer Y) const;
    TRect MapRect(const TRect& R) const;
    double ScaleX() const;
    double ScaleY() const;
    int DeviceUnitsX(Integer Logical) const;
    int DeviceUnitsY(Integer Logical) const;
    bool PenVisible() const;
    int DevicePenWidth() const;
    bool PenDashed() const;
    bool ApplyPenMode(QPainter* P) const;
    void RestoreCompositionMode(QPainter* P) const;
    QPen MakePen(bool Figure) const;
    QBrush MakeBrush(bool UnderPenMode = false) const;
    void DrawSegment(QPainter* P, TPoint From, TPoint To);
    void RoundFigure(const TRect& R, double RX, double RY, bool Ellipse);
    QRect VisibleArea(QPainter* P) const;
    void DrawFigure(QPainter* P, const std::function<void(QPainter*)>& Fill,
                    const std::function<void(QPainter*)>& Outline);
    // Visible: device pixels outside which nothing of the text shows (nullptr or a null
    // rectangle: not known).
    void PaintText(QPainter* P, Integer X, Integer Y, const QString& Text, bool Opaque,
                   const QRect* Visible = nullptr);
    struct TShapedText;
    const TShapedText* ShapedText(QPainter* P, const QString& Text);
    void PaintUnderline(QPainter* P, Integer X, Integer Y, Integer Width);

    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    TPoint FPenPos;
    TCopyMode FCopyMode = cmSrcCopy;

    QPaintDevice* FDevice = nullptr;
    QPainter* FPainter = nullptr;  // FOwnedPainter's, or the caller's
    std::unique_ptr<QPainter> FOwnedPainter;
    bool FHasTarget = false;

    int FMapMode = MM_TEXT;
    TPoint FWindowOrg;
    TSize FWindowExt{1, 1};
    TPoint FViewportOrg;
    TSize FViewportExt{1, 1};
    bool FHasClip = false;
    QRect FClip;  // device pixels

    mutable std::unique_ptr<QFontMetrics> FMetrics;
    mutable QFont FMetricsFont;
    // Widths and shaped glyphs of texts measured and painted before, per font.
    mutable std::unique_ptr<TTextCache> FTextCache;
    TTextCache& TextCache() const;
    std::unique_ptr<TRecording> FLog;
    int FLogSuspended = 0;
};

// Records every call as a line ("Rectangle(0,0,4,3)", "TextOut(10,20,\"Tarnex\")"). Before a
// drawing call, the pen, brush and font are written when they differ from what was last written
// (a new canvas's defaults count as written):
//   Pen: Color=clRed Width=1 Style=psSolid Mode=pmCopy
//   Brush: Color=clWhite Style=bsSolid
//   Font: Name=Arial Height=-13 Style=[fsBold] Color=clWindowText
// Queries (TextWidth, Pixels read, ClipRect) are not recorded; DrawText is one line.
class TRecordingCanvas : public TCanvas {
    TARNEX_CLASS(TRecordingCanvas, TCanvas)
public:
    // Records only.
    TRecordingCanvas();
    // Records and paints on Device.
    explicit TRecordingCanvas(QPaintDevice* Device);

    const QStringList& Log() const { return RecordedLines(); }
    QStringList TakeLog() { return TakeRecordedLines(); }
    void ClearLog() { ClearRecordedLines(); }
};
