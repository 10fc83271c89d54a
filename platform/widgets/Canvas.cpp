/*
 * Draws figures, text and images through a QPainter in logical coordinates, and can log the calls
 * as text. A drawing call first records itself and any changed pen, brush or font, then asks
 * Handle for the painter, maps its coordinates with MapPoint or MapRect, and paints between
 * Changing and Changed. Handle may return null, so a canvas that only records runs the same code
 * without painting. Clip and mapping state live in the canvas, with the clip in device pixels, so
 * they survive a change of painter. Text widths and shaped glyphs are cached per font.
 */
#include "platform/widgets/Canvas.h"

#include <QBrush>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Bitmap.h"

// What the recording last wrote of the pen, brush and font.
struct TCanvas::TState {
    TColor PenColor;
    Integer PenWidth;
    TPenStyle PenStyle;
    TPenMode PenMode;
    TColor BrushColor;
    TBrushStyle BrushStyle;
    QString FontName;
    Integer FontHeight;
    Cardinal FontStyle;
    TColor FontColor;
    // The three comparisons split the state into the groups that RecordState logs on separate
    // lines, so a new brush colour does not repeat the pen or the font.
    bool SamePen(const TState& O) const {
        return PenColor == O.PenColor && PenWidth == O.PenWidth && PenStyle == O.PenStyle &&
               PenMode == O.PenMode;
    }
    bool SameBrush(const TState& O) const { return BrushColor == O.BrushColor && BrushStyle == O.BrushStyle; }
    bool SameFont(const TState& O) const {
        return FontName == O.FontName && FontHeight == O.FontHeight && FontStyle == O.FontStyle &&
               FontColor == O.FontColor;
    }
};

namespace {

// Upper bound for the entries of one font's table, used for widths and for shaped texts alike. A
// full table is emptied whole instead of tracking which entry is oldest.
constexpr qsizetype MaxCachedTexts = 1024;

// Metrics.horizontalAdvance(Text), remembered in Cache when there is one.
int CachedAdvance(const QFontMetrics& Metrics, QHash<QString, int>* Cache, const QString& Text) {
    // Returns the width by value, so the result stays good when a later call empties the table.
    if (Cache == nullptr) {
        return Metrics.horizontalAdvance(Text);
    }
    if (const auto It = Cache->constFind(Text); It != Cache->cend()) {
        return *It;
    }
    if (Cache->size() >= MaxCachedTexts) {
        Cache->clear();
    }
    const int Width = Metrics.horizontalAdvance(Text);
    Cache->insert(Text, Width);
    return Width;
}

// A text the painter lays out as one left-to-right line of one paragraph, with no tabs, controls,
// separators or direction marks: its glyphs can be shaped once and drawn again as they are.
bool OneLineText(const QString& Text) {
    // Works on UTF-16 units, so a surrogate pair fails the test. So do the soft hyphen (0xAD) and
    // the letters from 0x0590 on, where right-to-left scripts start. A rejected text is still
    // drawn, by the painter's own text drawing.
    for (const QChar C : Text) {
        const char16_t U = C.unicode();
        const bool Simple = (U >= 0x20 && U < 0x7F) || (U >= 0xA0 && U < 0x0590 && U != 0xAD) ||
                            (U >= 0x2010 && U <= 0x2027) || (U >= 0x2030 && U <= 0x205E) ||
                            (U >= 0x20A0 && U <= 0x20CF) || (U >= 0x2100 && U <= 0x214F);
        if (!Simple) {
            return false;
        }
    }
    return true;
}

// The glyph runs of Text in Font on Device, placed with the start of the baseline at (0, 0);
// nothing when the layout does not give one line of the whole text.
std::optional<QList<QGlyphRun>> ShapeOneLine(const QString& Text, const QFont& Font, QPaintDevice* Device) {
    // The layout gets the device as well as the font, so that the glyphs are sized for the
    // resolution they will be painted at.
    QTextLayout Layout(Text, Font, Device);
    QTextOption Option;
    Option.setWrapMode(QTextOption::NoWrap);
    Option.setTextDirection(Qt::LeftToRight);
    Layout.setTextOption(Option);
    Layout.beginLayout();
    QTextLine Line = Layout.createLine();
    if (!Line.isValid()) {
        Layout.endLayout();
        return std::nullopt;
    }
    // Wide enough that width does not end the line. NoWrap and the second createLine below guard
    // the same rule: one line must hold the whole text.
    Line.setLineWidth(1e9);
    Line.setPosition(QPointF(0, 0));
    // The second createLine has to come before endLayout, as lines can be created only while the
    // layout is open. A valid second line means the text did not fit in one.
    const bool Whole =
        Line.textStart() == 0 && Line.textLength() == Text.size() && !Layout.createLine().isValid();
    Layout.endLayout();
    if (!Whole) {
        return std::nullopt;
    }
    const qreal Baseline = Line.ascent();
    QList<QGlyphRun> Runs = Line.glyphRuns();
    for (QGlyphRun& Run : Runs) {
        QList<QPointF> Positions = Run.positions();
        for (QPointF& Position : Positions) {
            // Qt places glyphs from the top of the line. Subtracting the ascent puts the baseline
            // at 0, so PaintText can draw the runs at a baseline origin, as drawText does. With an
            // ascent of 12, a glyph at height 12 moves to 0.
            Position.ry() -= Baseline;
        }
        Run.setPositions(Positions);
    }
    return Runs;
}

}  // namespace

// Widths (by the canvas's metrics) and shaped glyphs (for the painter's font) of texts seen
// before, per font: a page draws the same few texts many times, and shaping them costs more than
// drawing them. A font's texts are dropped together when there are too many; so are all fonts.
struct TCanvas::TShapedText {
    QList<QGlyphRun> Runs;
    // Per run and glyph: how far left and right of the start of the baseline its ink may reach.
    std::vector<std::vector<std::pair<qreal, qreal>>> Reach;
};

struct TCanvas::TTextCache {
    struct TFontTexts {
        // Font and Dpi form the key of an entry. Entries sit behind unique_ptr, so reordering the
        // list does not move the tables that callers hold references to.
        QFont Font;
        int Dpi = 0;
        QHash<QString, int> Widths;
        QHash<QString, TShapedText> Runs;
    };
    using TFonts = std::vector<std::unique_ptr<TFontTexts>>;
    // Limit for each of the two lists. When a new font would exceed it the whole list goes, and
    // references into that list end there.
    static constexpr size_t MaxFonts = 32;
    // Widths by the metrics' font, shaped glyphs by the painter's font: kept apart, so that
    // shaping for a new font leaves the widths of the text being drawn where they are.
    TFonts WidthFonts;
    // DrawText keeps a pointer to a width table while PaintText asks for shaped glyphs. A clear of
    // this list cannot touch that pointer, because the width table belongs to WidthFonts.
    TFonts RunFonts;

    // Dpi: of the device the font was resolved for (0 for the metrics' font).
    static TFontTexts& For(TFonts& Fonts, const QFont& Font, int Dpi) {
        // The last entry is the one used last, so repeated drawing in one font costs a single
        // comparison. The loop below can then skip it.
        if (!Fonts.empty() && Fonts.back()->Dpi == Dpi && Fonts.back()->Font == Font) {
            return *Fonts.back();
        }
        // A hit moves to the end and the others close up in order: A, B, C with a hit on A becomes
        // B, C, A.
        for (size_t I = 0; I + 1 < Fonts.size(); ++I) {
            if (Fonts[I]->Dpi == Dpi && Fonts[I]->Font == Font) {
                // The last one used goes to the end.
                std::rotate(Fonts.begin() + std::ptrdiff_t(I), Fonts.begin() + std::ptrdiff_t(I) + 1,
                            Fonts.end());
                return *Fonts.back();
            }
        }
        if (Fonts.size() >= MaxFonts) {
            Fonts.clear();
        }
        Fonts.push_back(std::make_unique<TFontTexts>(TFontTexts{Font, Dpi, {}, {}}));
        return *Fonts.back();
    }
    QHash<QString, int>& Widths(const QFont& Font) { return For(WidthFonts, Font, 0).Widths; }
    QHash<QString, TShapedText>& Runs(const QFont& Font, int Dpi) { return For(RunFonts, Font, Dpi).Runs; }
};

namespace {

// Sums of logical coordinates, saturated to the Integer range.
Integer Add(Int64 A, Int64 B) {
    // The operands are 64-bit so that a sum of two Integers cannot wrap before the clamp:
    // Add(2147483647, 1) gives 2147483647.
    return static_cast<Integer>(
        std::clamp<Int64>(A + B, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
}

Integer RoundToInt(double Value) {
    // Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. The clamp comes before the
    // cast, because converting a double outside the Integer range is undefined.
    return static_cast<Integer>(std::clamp<double>(std::round(Value), -2147483648.0, 2147483647.0));
}

// Escapes quotes, backslashes, line breaks and tabs, so that a text with a line break still takes
// one line of the log and its end can be told from the arguments after it.
QString Quoted(const QString& Text) {
    QString Result;
    Result.reserve(Text.size() + 2);
    Result += QLatin1Char('"');
    for (const QChar C : Text) {
        switch (C.unicode()) {
            case '"':
                Result += QLatin1String("\\\"");
                break;
            case '\\':
                Result += QLatin1String("\\\\");
                break;
            case '\r':
                Result += QLatin1String("\\r");
                break;
            case '\n':
                Result += QLatin1String("\\n");
                break;
            case '\t':
                Result += QLatin1String("\\t");
                break;
            default:
                Result += C;
        }
    }
    Result += QLatin1Char('"');
    return Result;
}

// Two points (1,2) and (3,4) give (1,2),(3,4); no points give an empty string.
QString PointList(std::span<const TPoint> Points) {
    QString Result;
    for (const TPoint& P : Points) {
        if (!Result.isEmpty()) {
            Result += QLatin1Char(',');
        }
        Result += QStringLiteral("(%1,%2)").arg(P.X).arg(P.Y);
    }
    return Result;
}

QString MapModeName(int Mode) {
    switch (Mode) {
        case MM_TEXT:
            return QStringLiteral("MM_TEXT");
        case MM_ISOTROPIC:
            return QStringLiteral("MM_ISOTROPIC");
        case MM_ANISOTROPIC:
            return QStringLiteral("MM_ANISOTROPIC");
        default:
            return QString::number(Mode);
    }
}

// Joins the names of the bits that are set with a bar. DT_LEFT has the value 0 and cannot be
// tested as a bit, so it stands for a format in which none of the listed bits is set.
QString FormatNames(Cardinal Format) {
    static const struct {
        Cardinal Flag;
        const char* Name;
    } Names[] = {
        {DT_CENTER, "DT_CENTER"},
        {DT_RIGHT, "DT_RIGHT"},
        {DT_VCENTER, "DT_VCENTER"},
        {DT_BOTTOM, "DT_BOTTOM"},
        {DT_WORDBREAK, "DT_WORDBREAK"},
        {DT_SINGLELINE, "DT_SINGLELINE"},
        {DT_EXPANDTABS, "DT_EXPANDTABS"},
        {DT_TABSTOP, "DT_TABSTOP"},
        {DT_NOCLIP, "DT_NOCLIP"},
        {DT_EXTERNALLEADING, "DT_EXTERNALLEADING"},
        {DT_CALCRECT, "DT_CALCRECT"},
        {DT_NOPREFIX, "DT_NOPREFIX"},
        {DT_INTERNAL, "DT_INTERNAL"},
        {DT_EDITCONTROL, "DT_EDITCONTROL"},
        {DT_PATH_ELLIPSIS, "DT_PATH_ELLIPSIS"},
        {DT_END_ELLIPSIS, "DT_END_ELLIPSIS"},
        {DT_MODIFYSTRING, "DT_MODIFYSTRING"},
        {DT_RTLREADING, "DT_RTLREADING"},
        {DT_WORD_ELLIPSIS, "DT_WORD_ELLIPSIS"},
        {DT_NOFULLWIDTHCHARBREAK, "DT_NOFULLWIDTHCHARBREAK"},
        {DT_HIDEPREFIX, "DT_HIDEPREFIX"},
        {DT_PREFIXONLY, "DT_PREFIXONLY"},
    };
    QStringList Parts;
    for (const auto& Entry : Names) {
        if (Format & Entry.Flag) {
            Parts += QLatin1String(Entry.Name);
        }
    }
    return Parts.isEmpty() ? QStringLiteral("DT_LEFT") : Parts.join(QLatin1Char('|'));
}

// Raster operation of a pen mode (pmNop is handled by not drawing).
QPainter::CompositionMode PenRasterOp(TPenMode Mode) {
    switch (Mode) {
        case pmBlack:
            return QPainter::RasterOp_ClearDestination;
        case pmWhite:
            return QPainter::RasterOp_SetDestination;
        case pmNot:
            return QPainter::RasterOp_NotDestination;
        case pmNotCopy:
            return QPainter::RasterOp_NotSource;
        case pmMergePenNot:
            return QPainter::RasterOp_SourceOrNotDestination;
        case pmMaskPenNot:
            return QPainter::RasterOp_SourceAndNotDestination;
        case pmMergeNotPen:
            return QPainter::RasterOp_NotSourceOrDestination;
        case pmMaskNotPen:
            return QPainter::RasterOp_NotSourceAndDestination;
        case pmMerge:
            return QPainter::RasterOp_SourceOrDestination;
        case pmNotMerge:
            return QPainter::RasterOp_NotSourceAndNotDestination;
        case pmMask:
            return QPainter::RasterOp_SourceAndDestination;
        case pmNotMask:
            return QPainter::RasterOp_NotSourceOrNotDestination;
        case pmXor:
            return QPainter::RasterOp_SourceXorDestination;
        case pmNotXor:
            return QPainter::RasterOp_NotSourceXorDestination;
        case pmNop:
        case pmCopy:
            break;
    }
    return QPainter::CompositionMode_SourceOver;
}

// Only the raster engine carries raster operations out; the others ignore them or draw nothing.
bool HasRasterOps(QPainter* P) {
    return P->paintEngine() != nullptr && P->paintEngine()->type() == QPaintEngine::Raster;
}

// Colour of a pen or brush under a mode on a device without raster operations.
QColor FallbackColor(TPenMode Mode, const QColor& Color) {
    // Black, white and inverted-pen modes depend on the pen alone, so a plain colour can stand in
    // for them. Modes that combine with the destination keep the pen's own colour.
    switch (Mode) {
        case pmBlack:
            return QColor(Qt::black);
        case pmWhite:
            return QColor(Qt::white);
        case pmNotCopy:
            // Inverts each channel: (10, 20, 30) becomes (245, 235, 225). A fully transparent
            // colour is passed through, as the inverted one would be built opaque.
            return Color.alpha() == 0 ? Color
                                      : QColor(255 - Color.red(), 255 - Color.green(), 255 - Color.blue());
        default:
            return Color;
    }
}

Qt::BrushStyle HatchOf(TBrushStyle Style) {
    switch (Style) {
        case bsClear:
            return Qt::NoBrush;
        case bsHorizontal:
            return Qt::HorPattern;
        case bsVertical:
            return Qt::VerPattern;
        case bsFDiagonal:
            return Qt::FDiagPattern;
        case bsBDiagonal:
            return Qt::BDiagPattern;
        case bsCross:
            return Qt::CrossPattern;
        case bsDiagCross:
            return Qt::DiagCrossPattern;
        case bsSolid:
            break;
    }
    return Qt::SolidPattern;
}

// Uses tells DrawImage what to feed the operation: the image, the brush for Pattern, or neither
// for DestOnly, where the result depends only on the mode and on what is already there.
struct TCopyOp {
    QPainter::CompositionMode Mode;
    enum { Source, DestOnly, Pattern } Uses;
};

// An unlisted mode, like a plain source copy, draws the image with source-over.
TCopyOp CopyOpOf(TCopyMode Mode) {
    switch (Mode) {
        case cmBlackness:
            return {QPainter::RasterOp_ClearDestination, TCopyOp::DestOnly};
        case cmWhiteness:
            return {QPainter::RasterOp_SetDestination, TCopyOp::DestOnly};
        case cmDstInvert:
            return {QPainter::RasterOp_NotDestination, TCopyOp::DestOnly};
        case cmPatCopy:
            return {QPainter::CompositionMode_SourceOver, TCopyOp::Pattern};
        case cmPatInvert:
            return {QPainter::RasterOp_SourceXorDestination, TCopyOp::Pattern};
        case cmSrcPaint:
            return {QPainter::RasterOp_SourceOrDestination, TCopyOp::Source};
        case cmSrcAnd:
            return {QPainter::RasterOp_SourceAndDestination, TCopyOp::Source};
        case cmSrcInvert:
            return {QPainter::RasterOp_SourceXorDestination, TCopyOp::Source};
        case cmSrcErase:
            return {QPainter::RasterOp_SourceAndNotDestination, TCopyOp::Source};
        case cmNotSrcCopy:
            return {QPainter::RasterOp_NotSource, TCopyOp::Source};
        case cmNotSrcErase:
            return {QPainter::RasterOp_NotSourceAndNotDestination, TCopyOp::Source};
        case cmMergePaint:
            return {QPainter::RasterOp_NotSourceOrDestination, TCopyOp::Source};
        default:
            return {QPainter::CompositionMode_SourceOver, TCopyOp::Source};
    }
}

// Keeps recording off for the life of the object. It counts instead of setting a flag, so nested
// uses work, and the destructor lowers the count even when painting throws. The counter must
// outlive the object.
class TSuspendRecording {
public:
    explicit TSuspendRecording(int& Counter) : FCounter(Counter) { ++FCounter; }
    ~TSuspendRecording() { --FCounter; }
    TSuspendRecording(const TSuspendRecording&) = delete;
    TSuspendRecording& operator=(const TSuspendRecording&) = delete;

private:
    int& FCounter;
};

// The device type is checked before the cast, so other devices give null instead of a wrong
// pointer. Callers use this to find out whether pixels can be read directly.
const QImage* ImageOf(const QPaintDevice* Device) {
    if (Device != nullptr && Device->devType() == QInternal::Image) {
        return static_cast<const QImage*>(Device);
    }
    return nullptr;
}

}  // namespace

// --- Construction and targets -------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TCanvas) {
    P.Object("Brush", &TCanvas::Brush, &TCanvas::SetBrush);
    P.Integer("CopyMode", &TCanvas::CopyMode, &TCanvas::SetCopyMode).Default(cmSrcCopy);
    P.Object("Font", &TCanvas::Font, &TCanvas::SetFont);
    P.Object("Pen", &TCanvas::Pen, &TCanvas::SetPen);
}

TCanvas::TCanvas() {
    Init();
}

TCanvas::TCanvas(QPaintDevice* Device) {
    Init();
    SetDevice(Device);
}

TCanvas::TCanvas(QPainter* Painter) {
    Init();
    SetPainter(Painter);
}

TCanvas::~TCanvas() {
    // Ends a painter the canvas made itself. Qt needs a device to outlive the painter active on
    // it, so the device must still exist here unless the handle was released earlier.
    ReleaseHandle();
}

// Every constructor calls this before setting a target, because drawing and recording use the
// font, pen and brush without a null check.
void TCanvas::Init() {
    FFont = std::make_unique<TFont>();
    FPen = std::make_unique<TPen>();
    FBrush = std::make_unique<TBrush>();
}

// Only notes the device; the painter is made by Handle at the first drawing call. The old handle
// is released first, while its device is still the current one.
void TCanvas::SetDevice(QPaintDevice* Device) {
    ReleaseHandle();
    FPainter = nullptr;
    FDevice = Device;
    FHasTarget = Device != nullptr;
}

// Borrows the painter: FOwnedPainter stays empty, so ReleaseHandle neither ends nor deletes it.
// The caller must keep it alive until another target is set.
void TCanvas::SetPainter(QPainter* Painter) {
    ReleaseHandle();
    FPainter = Painter;
    FDevice = Painter != nullptr ? Painter->device() : nullptr;
    FHasTarget = Painter != nullptr;
    if (FPainter != nullptr) {
        // Replaces the clip the painter came with: it gets the canvas's clip, or clipping is
        // turned off when the canvas has none.
        ApplyClip();
    }
}

void TCanvas::CreateHandle() {
    if (FDevice == nullptr) {
        return;
    }
    // A null image has no pixels to paint on. Leaving FPainter null makes drawing calls do nothing
    // instead of failing.
    if (const QImage* Image = ImageOf(FDevice); Image != nullptr && Image->isNull()) {
        return;
    }
    auto Painter = std::make_unique<QPainter>();
    if (!Painter->begin(FDevice)) {
        return;
    }
    // FPainter is set only after begin has succeeded, so a failed start leaves no half-open
    // painter behind and the next Handle call tries again.
    FOwnedPainter = std::move(Painter);
    FPainter = FOwnedPainter.get();
    // The clip may have been set before there was a painter to receive it.
    ApplyClip();
}

// Returns the current painter, making one when there is a device. Without a target a recording
// canvas gives null and any other throws. A target whose painter cannot be started also gives
// null, so callers test the result in both cases.
QPainter* TCanvas::Handle() {
    if (FPainter == nullptr) {
        if (!FHasTarget) {
            if (FLog) {
                return nullptr;
            }
            throw EInvalidOperation(QStringLiteral("O canvas não permite desenho"));
        }
        CreateHandle();
    }
    return FPainter;
}

void TCanvas::ReleaseHandle() {
    // Acts only on the canvas's own painter. FPainter is an alias of it and has to be cleared too,
    // or Handle would hand out a deleted object.
    if (FOwnedPainter) {
        FOwnedPainter->end();
        FOwnedPainter.reset();
        FPainter = nullptr;
    }
}

void TCanvas::Changing() {
    OnChanging(this);
}

void TCanvas::Changed() {
    OnChange(this);
}

// Kept while the font paints the same (found by comparing, so that the font's OnChange stays
// free for the program).
const QFontMetrics& TCanvas::Metrics() const {
    // The reference returned lasts until the font changes. FMetricsFont is brought up to date
    // here, so code that uses it as the key of the width cache must call Metrics first.
    const QFont Font = FFont->ToQFont();
    if (!FMetrics || FMetricsFont != Font) {
        FMetrics = std::make_unique<QFontMetrics>(Font);
        FMetricsFont = Font;
    }
    return *FMetrics;
}

TCanvas::TTextCache& TCanvas::TextCache() const {
    if (!FTextCache) {
        FTextCache = std::make_unique<TTextCache>();
    }
    return *FTextCache;
}

// --- Recording ----------------------------------------------------------------------------------------

// Calls are kept as records and written out as text only when the log is read, so that
// recording costs little beside painting.
enum class TCanvas::TRecordKind : unsigned char {
    MoveTo,
    LineTo,
    Rectangle,
    RoundRect,
    Ellipse,
    FillRect,
    FrameRect,
    Polygon,
    Polyline,
    TextOut,
    TextRect,
    DrawText,
    Draw,
    StretchDraw,
    CopyRect,
    Pixels,
    SetMapMode,
    SetWindowExtEx,
    SetViewportExtEx,
    SetWindowOrgEx,
    SetViewportOrgEx,
    IntersectClipRect,
    ResetClip,
    Pen,
    Brush,
    Font
};

struct TCanvas::TRecording {
    struct TRecord {
        // Which Args, Text and Points count depends on Kind; Format knows the layout of each.
        // Eight arguments are enough for CopyRect, which needs two rectangles.
        TRecordKind Kind;
        unsigned char Count;
        std::array<Integer, 8> Args;
        QString Text;
        std::vector<TPoint> Points;
    };
    std::vector<TRecord> Records;
    mutable QStringList Lines;
    mutable std::size_t Written = 0;  // records already in Lines
    // Pen, brush and font as the log last gave them. RecordState compares against this and not
    // against the state at the previous call.
    TState Logged;

    static QString Format(const TRecord& R);
    const QStringList& Flush() const {
        // Goes on from where the last read stopped, so reading the log repeatedly formats a record
        // once. Lines and Written are mutable because this happens in a const read.
        for (; Written < Records.size(); ++Written) {
            Lines.append(Format(Records[Written]));
        }
        return Lines;
    }
    // Logged is kept, so after a clear only later changes of pen, brush or font are written, not
    // the current state again.
    void Clear() {
        Records.clear();
        Lines.clear();
        Written = 0;
    }
};

QString TCanvas::TRecording::Format(const TRecord& R) {
    // Joins arguments From up to, not including, To. The ranges must match the order in which the
    // drawing methods pass their arguments to Record.
    auto Ints = [&R](int From, int To) {
        QString S;
        for (int I = From; I < To; ++I) {
            if (I > From) {
                S += QLatin1Char(',');
            }
            S += QString::number(R.Args[I]);
        }
        return S;
    };
    auto Call = [&](const char* Name, const QString& Inside) {
        return QLatin1String(Name) + QLatin1Char('(') + Inside + QLatin1Char(')');
    };
    switch (R.Kind) {
        case TRecordKind::MoveTo:
            return Call("MoveTo", Ints(0, 2));
        case TRecordKind::LineTo:
            return Call("LineTo", Ints(0, 2));
        case TRecordKind::Rectangle:
            return Call("Rectangle", Ints(0, 4));
        case TRecordKind::RoundRect:
            return Call("RoundRect", Ints(0, 6));
        case TRecordKind::Ellipse:
            return Call("Ellipse", Ints(0, 4));
        case TRecordKind::FillRect:
            return Call("FillRect", Ints(0, 4));
        case TRecordKind::FrameRect:
            return Call("FrameRect", Ints(0, 4));
        case TRecordKind::Polygon:
            return Call("Polygon", PointList(R.Points));
        case TRecordKind::Polyline:
            return Call("Polyline", PointList(R.Points));
        case TRecordKind::TextOut:
            return Call("TextOut", Ints(0, 2) + QLatin1Char(',') + Quoted(R.Text));
        case TRecordKind::TextRect:
            return Call("TextRect", Ints(0, 6) + QLatin1Char(',') + Quoted(R.Text));
        case TRecordKind::DrawText:
            return Call("DrawText", Quoted(R.Text) + QLatin1Char(',') + Ints(0, 4) + QLatin1Char(',') +
                                        FormatNames(static_cast<Cardinal>(R.Args[4])));
        // Text holds the class name and arguments 2 and 3 the size, so a 16 by 16 TBitmap drawn at
        // 10,20 gives Draw(10,20,TBitmap 16x16).
        case TRecordKind::Draw:
            return Call("Draw",
                        QStringLiteral("%1,%2 %3x%4").arg(Ints(0, 2), R.Text).arg(R.Args[2]).arg(R.Args[3]));
        case TRecordKind::StretchDraw:
            return Call("StretchDraw",
                        QStringLiteral("%1,%2 %3x%4").arg(Ints(0, 4), R.Text).arg(R.Args[4]).arg(R.Args[5]));
        case TRecordKind::CopyRect:
            return Call("CopyRect", Ints(0, 8));
        case TRecordKind::Pixels:
            return QStringLiteral("Pixels[%1]=%2").arg(Ints(0, 2), rtl::ColorToString(R.Args[2]));
        case TRecordKind::SetMapMode:
            return Call("SetMapMode", MapModeName(R.Args[0]));
        case TRecordKind::SetWindowExtEx:
            return Call("SetWindowExtEx", Ints(0, 2));
        case TRecordKind::SetViewportExtEx:
            return Call("SetViewportExtEx", Ints(0, 2));
        case TRecordKind::SetWindowOrgEx:
            return Call("SetWindowOrgEx", Ints(0, 2));
        case TRecordKind::SetViewportOrgEx:
            return Call("SetViewportOrgEx", Ints(0, 2));
        case TRecordKind::IntersectClipRect:
            return Call("IntersectClipRect", Ints(0, 4));
        case TRecordKind::ResetClip:
            return Call("ResetClip", QString());
        case TRecordKind::Pen:
            return QStringLiteral("Pen: Color=%1 Width=%2 Style=%3 Mode=%4")
                .arg(rtl::ColorToString(R.Args[0]))
                .arg(R.Args[1])
                .arg(rtl::GetEnumName(EnumInfoOf(TPenStyle{}), R.Args[2]),
                     rtl::GetEnumName(EnumInfoOf(TPenMode{}), R.Args[3]));
        case TRecordKind::Brush:
            return QStringLiteral("Brush: Color=%1 Style=%2")
                .arg(rtl::ColorToString(R.Args[0]), rtl::GetEnumName(EnumInfoOf(TBrushStyle{}), R.Args[1]));
        case TRecordKind::Font:
            return QStringLiteral("Font: Name=%1 Height=%2 Style=%3 Color=%4")
                .arg(R.Text)
                .arg(R.Args[0])
                .arg(rtl::SetToString(EnumInfoOf(TFontStyle{}), static_cast<Cardinal>(R.Args[1]), true),
                     rtl::ColorToString(R.Args[2]));
    }
    return QString();
}

// Starts a new log and drops an existing one. The current pen, brush and font become the baseline,
// so they are not written; only later differences are.
void TCanvas::StartRecording() {
    FLog = std::make_unique<TRecording>();
    FLog->Logged =
        TState{FPen->Color(),   FPen->Width(), FPen->Style(),   FPen->Mode(),          FBrush->Color(),
               FBrush->Style(), FFont->Name(), FFont->Height(), FFont->Style().Bits(), FFont->Color()};
}

void TCanvas::Record(TRecordKind Kind, std::initializer_list<Integer> Args, const QString& Text,
                     std::span<const TPoint> Points) {
    // The one gate for the log: a call made while a TSuspendRecording lives leaves no record.
    if (!FLog || FLogSuspended != 0) {
        return;
    }
    TRecording::TRecord& R = FLog->Records.emplace_back();
    R.Kind = Kind;
    // Arguments beyond the size of the array are dropped instead of written past it.
    R.Count = static_cast<unsigned char>(std::min<std::size_t>(Args.size(), R.Args.size()));
    std::copy_n(Args.begin(), R.Count, R.Args.begin());
    R.Text = Text;
    if (!Points.empty()) {
        // The points are copied, because the span refers to the caller's array and the record is
        // formatted later.
        R.Points.assign(Points.begin(), Points.end());
    }
}

// Writes the groups that changed since the log last gave them. Drawing methods call it before
// recording themselves, so that the log shows a new pen ahead of the line drawn with it. While
// suspended it leaves Logged alone, and the change is written at the next recorded call.
void TCanvas::RecordState() {
    if (!FLog || FLogSuspended != 0) {
        return;
    }
    TState& Logged = FLog->Logged;
    const TState Now{FPen->Color(),   FPen->Width(), FPen->Style(),   FPen->Mode(),          FBrush->Color(),
                     FBrush->Style(), FFont->Name(), FFont->Height(), FFont->Style().Bits(), FFont->Color()};
    if (!Now.SamePen(Logged)) {
        Record(TRecordKind::Pen, {Now.PenColor, Now.PenWidth, Now.PenStyle, Now.PenMode});
    }
    if (!Now.SameBrush(Logged)) {
        Record(TRecordKind::Brush, {Now.BrushColor, Now.BrushStyle});
    }
    if (!Now.SameFont(Logged)) {
        Record(TRecordKind::Font, {Now.FontHeight, static_cast<Integer>(Now.FontStyle), Now.FontColor},
               Now.FontName);
    }
    Logged = Now;
}

// The reference leads into the log, so a later clear or StartRecording changes or ends what it
// refers to. Without a log it refers to a shared empty list.
const QStringList& TCanvas::RecordedLines() const {
    static const QStringList None;
    return FLog ? FLog->Flush() : None;
}

QStringList TCanvas::TakeRecordedLines() {
    if (!FLog) {
        return {};
    }
    // Copied before the clear. The list shares its data until one side changes, so the copy costs
    // little.
    QStringList Result = FLog->Flush();
    FLog->Clear();
    return Result;
}

void TCanvas::ClearRecordedLines() {
    if (FLog) {
        FLog->Clear();
    }
}

TARNEX_IMPLEMENT_CLASS(TRecordingCanvas) {}

TRecordingCanvas::TRecordingCanvas() {
    StartRecording();
}

TRecordingCanvas::TRecordingCanvas(QPaintDevice* Device) : TCanvas(Device) {
    StartRecording();
}

// --- Mapping ------------------------------------------------------------------------------------------

double TCanvas::ScaleX() const {
    return FMapMode == MM_TEXT ? 1.0 : static_cast<double>(FViewportExt.cx) / FWindowExt.cx;
}

double TCanvas::ScaleY() const {
    return FMapMode == MM_TEXT ? 1.0 : static_cast<double>(FViewportExt.cy) / FWindowExt.cy;
}

// Device coordinates are kept within +-2^22 pixels, where the painter's fixed-point arithmetic
// holds and widths cannot overflow, whatever the logical values.
TPoint TCanvas::MapPoint(Integer X, Integer Y) const {
    constexpr double Limit = 1 << 22;
    // MM_TEXT stays in whole numbers: X = 10 with window origin 4 and viewport origin 100 gives
    // 106. The 64-bit steps keep extreme origins from wrapping before the clamp.
    if (FMapMode == MM_TEXT) {
        const auto Clamp = [](Int64 V) {
            return static_cast<Integer>(std::clamp<Int64>(V, -Limit, Limit));
        };
        return TPoint(Clamp(Int64(X) - FWindowOrg.X + FViewportOrg.X),
                      Clamp(Int64(Y) - FWindowOrg.Y + FViewportOrg.Y));
    }
    const auto Clamp = [Limit](double V) {
        return static_cast<Integer>(std::clamp(std::round(V), -Limit, Limit));
    };
    // Moves to the window origin, scales, then moves to the viewport origin. With scale 2, window
    // origin 10 and viewport origin 5, X = 30 gives (30 - 10) * 2 + 5 = 45.
    return TPoint(Clamp((static_cast<double>(X) - FWindowOrg.X) * ScaleX() + FViewportOrg.X),
                  Clamp((static_cast<double>(Y) - FWindowOrg.Y) * ScaleY() + FViewportOrg.Y));
}

QPointF TCanvas::Map(Integer X, Integer Y) const {
    const TPoint D = MapPoint(X, Y);
    return QPointF(D.X, D.Y);
}

// Maps two opposite corners and sorts the results, since a negative extent swaps left with right
// or top with bottom. The rectangle returned is in order whatever the signs, so callers cannot
// tell from it that the input was reversed.
TRect TCanvas::MapRect(const TRect& R) const {
    const TPoint A = MapPoint(R.Left, R.Top);
    const TPoint B = MapPoint(R.Right, R.Bottom);
    return TRect(std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y));
}

TPoint TCanvas::LPtoDP(const TPoint& P) const {
    return MapPoint(P.X, P.Y);
}

// Undoes MapPoint by the same steps in reverse: 45 with scale 2 and origins 5 and 10 gives 30.
// Rounding and the clamp in MapPoint mean that a round trip need not return the same logical
// point.
TPoint TCanvas::DPtoLP(const TPoint& P) const {
    if (FMapMode == MM_TEXT) {
        return TPoint(Add(Int64(P.X) - FViewportOrg.X, FWindowOrg.X),
                      Add(Int64(P.Y) - FViewportOrg.Y, FWindowOrg.Y));
    }
    return TPoint(RoundToInt((static_cast<double>(P.X) - FViewportOrg.X) / ScaleX() + FWindowOrg.X),
                  RoundToInt((static_cast<double>(P.Y) - FViewportOrg.Y) / ScaleY() + FWindowOrg.Y));
}

// Converts a length, not a position: origins play no part and a flipped axis does not change the
// sign. A negative length stays negative.
int TCanvas::DeviceUnitsX(Integer Logical) const {
    return RoundToInt(Logical * std::abs(ScaleX()));
}

int TCanvas::DeviceUnitsY(Integer Logical) const {
    return RoundToInt(Logical * std::abs(ScaleY()));
}

int TCanvas::SetMapMode(int Mode) {
    // An unsupported mode returns 0 and changes nothing; it is not recorded either.
    if (Mode != MM_TEXT && Mode != MM_ISOTROPIC && Mode != MM_ANISOTROPIC) {
        return 0;
    }
    Record(TRecordKind::SetMapMode, {Mode});
    const int Old = FMapMode;
    FMapMode = Mode;
    // MM_TEXT has fixed extents of one to one. The origins are kept, as they apply in every mode.
    if (Mode == MM_TEXT) {
        FWindowExt = TSize(1, 1);
        FViewportExt = TSize(1, 1);
    }
    return Old;
}

namespace {
// MM_ISOTROPIC: the viewport extent shrinks on the axis with the larger scale, keeping its sign.
void AdjustIsotropic(const TSize& Window, TSize& Viewport) {
    // With a window of 100 by 100 and a viewport of 300 by 200 the scales are 3 and 2, so the
    // viewport's width becomes 200. Equal scales change nothing.
    const double SX = std::abs(static_cast<double>(Viewport.cx) / Window.cx);
    const double SY = std::abs(static_cast<double>(Viewport.cy) / Window.cy);
    if (SX > SY) {
        const Integer Magnitude = RoundToInt(std::abs(static_cast<double>(Window.cx)) * SY);
        Viewport.cx = Viewport.cx < 0 ? -Magnitude : Magnitude;
    } else if (SY > SX) {
        const Integer Magnitude = RoundToInt(std::abs(static_cast<double>(Window.cy)) * SX);
        Viewport.cy = Viewport.cy < 0 ? -Magnitude : Magnitude;
    }
}
}  // namespace

// A zero extent fails; MM_TEXT ignores extents; isotropic mode rebalances after each change.
bool TCanvas::SetExtent(TSize& Extent, Integer X, Integer Y, TSize* Old) {
    // The old extent is handed out before the checks, so the caller gets it even when the call
    // fails.
    if (Old != nullptr) {
        *Old = Extent;
    }
    if (X == 0 || Y == 0) {
        return false;
    }
    if (FMapMode == MM_TEXT) {
        return true;
    }
    // Extent refers to the window's or the viewport's member, so AdjustIsotropic already sees the
    // new value.
    Extent = TSize(X, Y);
    if (FMapMode == MM_ISOTROPIC) {
        // Only the viewport is adjusted, and only made smaller. A later window extent does not
        // restore what was cut off, so in isotropic mode the window extent is best set before the
        // viewport's.
        AdjustIsotropic(FWindowExt, FViewportExt);
    }
    return true;
}

bool TCanvas::SetWindowExtEx(Integer X, Integer Y, TSize* Old) {
    Record(TRecordKind::SetWindowExtEx, {X, Y});
    return SetExtent(FWindowExt, X, Y, Old);
}

bool TCanvas::SetViewportExtEx(Integer X, Integer Y, TSize* Old) {
    Record(TRecordKind::SetViewportExtEx, {X, Y});
    return SetExtent(FViewportExt, X, Y, Old);
}

bool TCanvas::SetWindowOrgEx(Integer X, Integer Y, TPoint* Old) {
    Record(TRecordKind::SetWindowOrgEx, {X, Y});
    if (Old != nullptr) {
        *Old = FWindowOrg;
    }
    FWindowOrg = TPoint(X, Y);
    return true;
}

bool TCanvas::SetViewportOrgEx(Integer X, Integer Y, TPoint* Old) {
    Record(TRecordKind::SetViewportOrgEx, {X, Y});
    if (Old != nullptr) {
        *Old = FViewportOrg;
    }
    FViewportOrg = TPoint(X, Y);
    return true;
}

// --- Clipping -----------------------------------------------------------------------------------------

void TCanvas::ApplyClip() {
    // A clip set without a painter waits in FClip until CreateHandle or SetPainter calls this
    // again.
    if (FPainter == nullptr) {
        return;
    }
    if (FHasClip) {
        // FClip already holds the whole intersection, so it replaces the painter's clip instead of
        // being combined with it.
        FPainter->setClipRect(FClip, Qt::ReplaceClip);
    } else {
        FPainter->setClipping(false);
    }
}

void TCanvas::IntersectClipRect(const TRect& Rect) {
    Record(TRecordKind::IntersectClipRect, {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom});
    // The clip is fixed in device pixels at this moment; a later change of origin or extent does
    // not move it.
    const QRect Device = MapRect(Rect).ToQRect();
    FClip = FHasClip ? FClip.intersected(Device) : Device;
    // This flag, not an empty FClip, tells whether there is a clip: two clips that do not meet
    // leave an empty rectangle that still counts as one.
    FHasClip = true;
    ApplyClip();
}

void TCanvas::ResetClip() {
    Record(TRecordKind::ResetClip);
    FHasClip = false;
    FClip = QRect();
    ApplyClip();
}

// Gives the drawable part of the device in logical coordinates. Without a device the result is
// empty even when a clip is set.
TRect TCanvas::ClipRect() const {
    QRect Device;
    if (FDevice != nullptr) {
        Device = QRect(0, 0, FDevice->width(), FDevice->height());
    }
    if (FHasClip) {
        Device = Device.intersected(FClip);
    }
    if (Device.isEmpty()) {
        return TRect();
    }
    const TRect D = TRect::FromQRect(Device);
    const TPoint A = DPtoLP(D.TopLeft());
    const TPoint B = DPtoLP(D.BottomRight());
    // A flipped axis swaps the corners, so they are sorted again after the conversion.
    return TRect(std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y));
}

// The device pixels drawing can reach through P; null when the device's size is unknown.
QRect TCanvas::VisibleArea(QPainter* P) const {
    const QPaintDevice* Device = P->device();
    if (Device == nullptr || Device->width() <= 0 || Device->height() <= 0) {
        return QRect();
    }
    QRect Area = QRect(0, 0, Device->width(), Device->height());
    // The canvas passes its coordinates to the painter before the painter's own transformation.
    // The device's rectangle is taken back through that transformation, so that it can be compared
    // with FClip and with the figures.
    if (!P->worldTransform().isIdentity()) {
        Area = P->worldTransform().inverted().mapRect(Area);
    }
    if (FHasClip) {
        Area = Area.intersected(FClip);
    }
    return Area.isNull() ? QRect(0, 0, 0, 0) : Area;
}

// --- Pens and brushes ---------------------------------------------------------------------------------

bool TCanvas::PenVisible() const {
    // pmNop hides the pen as psClear does. Rectangle and RoundFigure use this to choose the size
    // of the shape, so a hidden pen changes the fill as well.
    return FPen->Style() != psClear && FPen->Mode() != pmNop && FPen->Color() != clNone;
}

// Always at least 1. Outside MM_TEXT the width follows the horizontal scale alone: a pen of 3 at
// scale 0.1 rounds to 0 and is raised to 1.
int TCanvas::DevicePenWidth() const {
    const Integer Width = FPen->Width();
    if (Width <= 1) {
        return 1;
    }
    return FMapMode == MM_TEXT ? Width : std::max(1, DeviceUnitsX(Width));
}

// Only pens one pixel wide are dashed; MakePen draws a wider pen with a dash style as a solid
// line.
bool TCanvas::PenDashed() const {
    const TPenStyle Style = FPen->Style();
    return DevicePenWidth() <= 1 &&
           (Style == psDash || Style == psDot || Style == psDashDot || Style == psDashDotDot);
}

// False means that nothing may be drawn and that the composition mode was not touched. After true
// the caller has to call RestoreCompositionMode.
bool TCanvas::ApplyPenMode(QPainter* P) const {
    if (FPen->Mode() == pmNop) {
        return false;
    }
    if (HasRasterOps(P)) {
        P->setCompositionMode(PenRasterOp(FPen->Mode()));
    } else {
        P->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    return true;
}

void TCanvas::RestoreCompositionMode(QPainter* P) const {
    // FillRect and FrameRect paint without setting a mode, so a raster operation left behind here
    // would change how they draw.
    P->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// The pen for lines (Figure false) or for outlines of closed figures.
QPen TCanvas::MakePen(bool Figure) const {
    QColor Color = rtl::ColorToQColor(FPen->Color());
    // Looks at FPainter, so Handle must have run before. On a device without raster operations the
    // pen mode is worked into the colour here, since ApplyPenMode cannot express it there.
    if (FPainter != nullptr && !HasRasterOps(FPainter)) {
        Color = FallbackColor(FPen->Mode(), Color);
    }
    const int Width = DevicePenWidth();
    if (Width <= 1) {
        // Width 0 is Qt's cosmetic pen: one device pixel, whatever transformation the painter has.
        // The flat cap keeps dashes and line ends from growing past their length.
        QPen Pen(Color, 0);
        Pen.setCapStyle(Qt::FlatCap);
        Pen.setJoinStyle(Qt::MiterJoin);
        switch (FPen->Style()) {
            case psDash:
                // On and off lengths in turn: 18 drawn, 6 left out. Setting a pattern also makes
                // the pen a custom dash pen, which setStyle(SolidLine) undoes where the gaps are
                // painted.
                Pen.setDashPattern({18, 6});
                break;
            case psDot:
                Pen.setDashPattern({3, 3});
                break;
            case psDashDot:
                Pen.setDashPattern({9, 6, 3, 6});
                break;
            case psDashDotDot:
                Pen.setDashPattern({9, 3, 3, 3, 3, 3});
                break;
            default:
                break;
        }
        return Pen;
    }
    QPen Pen(Color, Width);
    // psInsideFrame gets sharp corners, but only on closed figures; as a plain line it has round
    // ends like other wide pens.
    if (Figure && FPen->Style() == psInsideFrame) {
        Pen.setCapStyle(Qt::SquareCap);
        Pen.setJoinStyle(Qt::MiterJoin);
    } else {
        Pen.setCapStyle(Qt::RoundCap);
        Pen.setJoinStyle(Qt::RoundJoin);
    }
    return Pen;
}

// UnderPenMode: for figures, where the pen mode applies to the brush too.
QBrush TCanvas::MakeBrush(bool UnderPenMode) const {
    // A clear style or the colour clNone gives no brush, and callers test for that to skip
    // filling.
    const Qt::BrushStyle Style = HatchOf(FBrush->Style());
    if (Style == Qt::NoBrush || FBrush->Color() == clNone) {
        return QBrush(Qt::NoBrush);
    }
    QColor Color = rtl::ColorToQColor(FBrush->Color(), clWhite);
    if (UnderPenMode && FPainter != nullptr && !HasRasterOps(FPainter)) {
        Color = FallbackColor(FPen->Mode(), Color);
    }
    return QBrush(Color, Style);
}

// Fills, then outlines, under the pen mode; dashed outlines get their gaps in a solid brush's colour.
void TCanvas::DrawFigure(QPainter* P, const std::function<void(QPainter*)>& Fill,
                         const std::function<void(QPainter*)>& Outline) {
    // Under pmNop neither the fill nor the outline is drawn.
    if (!ApplyPenMode(P)) {
        return;
    }
    const QBrush Brush = MakeBrush(true);
    // Fill may be empty, as Polyline passes it. The callbacks rely on the pen and brush set here
    // and only issue the drawing calls.
    if (Fill && Brush.style() != Qt::NoBrush) {
        P->setPen(Qt::NoPen);
        P->setBrush(Brush);
        Fill(P);
    }
    if (Outline && PenVisible()) {
        P->setBrush(Qt::NoBrush);
        // First a solid outline in the brush's colour, then the dashes over it, so the gaps show
        // that colour and not what was there before.
        if (PenDashed() && FBrush->Style() == bsSolid && Brush.style() != Qt::NoBrush) {
            QPen Gaps = MakePen(true);
            Gaps.setStyle(Qt::SolidLine);
            Gaps.setColor(Brush.color());
            P->setPen(Gaps);
            Outline(P);
        }
        P->setPen(MakePen(true));
        Outline(P);
    }
    RestoreCompositionMode(P);
}

// A one-pixel line from From up to, not including, To (device pixels), in either direction.
void TCanvas::DrawSegment(QPainter* P, TPoint From, TPoint To) {
    const int DX = To.X - From.X;
    const int DY = To.Y - From.Y;
    // Start and end are the same and the end is left out, so no pixel is drawn.
    if (DX == 0 && DY == 0) {
        return;
    }
    // The line steps one pixel at a time along its longer axis; the sign along that axis decides
    // whether it must be reversed.
    const bool XMajor = std::abs(DX) >= std::abs(DY);
    const int Major = XMajor ? DX : DY;
    if (Major > 0) {
        P->drawLine(QPointF(From.X, From.Y), QPointF(To.X, To.Y));
        return;
    }
    // The painter always leaves out the end with the larger coordinate: draw the reversed line,
    // moved one step towards From, so that From is drawn and To is not.
    const double Minor = static_cast<double>(XMajor ? -DY : -DX) / std::abs(Major);
    const int StepMinor = static_cast<int>(std::lround(Minor));
    const int SX = XMajor ? 1 : StepMinor;
    const int SY = XMajor ? StepMinor : 1;
    // From (5,0) to (2,0) becomes a line from (3,0) to (6,0). The painter leaves out 6, so pixels
    // 5, 4 and 3 are drawn and 2 is not.
    P->drawLine(QPointF(To.X + SX, To.Y + SY), QPointF(From.X + SX, From.Y + SY));
}

// --- Figures ------------------------------------------------------------------------------------------

void TCanvas::MoveTo(Integer X, Integer Y) {
    Record(TRecordKind::MoveTo, {X, Y});
    // Nothing is painted and the pen is not used, so no handle is needed and no state is recorded.
    FPenPos = TPoint(X, Y);
}

void TCanvas::LineTo(Integer X, Integer Y) {
    if (FLog) {
        RecordState();
        Record(TRecordKind::LineTo, {X, Y});
    }
    // A canvas without a target and without a log throws here, before the pen position has moved.
    QPainter* P = Handle();
    if (P != nullptr && PenVisible()) {
        Changing();
        const TPoint From = MapPoint(FPenPos.X, FPenPos.Y);
        const TPoint To = MapPoint(X, Y);
        if (ApplyPenMode(P)) {
            const bool Gaps = PenDashed() && FBrush->Style() == bsSolid && FBrush->Color() != clNone;
            const QPen Pen = MakePen(false);
            // Pass 0 paints the gaps of a dashed pen in the brush's colour and pass 1 the line
            // itself. Other pens start at pass 1.
            for (int Pass = Gaps ? 0 : 1; Pass < 2; ++Pass) {
                QPen Current = Pen;
                if (Pass == 0) {
                    Current.setStyle(Qt::SolidLine);
                    Current.setColor(MakeBrush(true).color());
                }
                P->setPen(Current);
                if (DevicePenWidth() <= 1) {
                    DrawSegment(P, From, To);
                } else if (From != To) {
                    // Wide lines run through pixel centres, hence the added half. A wide line of
                    // no length is skipped.
                    P->drawLine(QPointF(From.X + 0.5, From.Y + 0.5), QPointF(To.X + 0.5, To.Y + 0.5));
                }
            }
            RestoreCompositionMode(P);
        }
        Changed();
    }
    // Moves even when the pen is hidden or there is no painter, so the next LineTo starts at the
    // right place.
    FPenPos = TPoint(X, Y);
}

void TCanvas::Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2) {
    if (FLog) {
        RecordState();
        Record(TRecordKind::Rectangle, {X1, Y1, X2, Y2});
    }
    QPainter* P = Handle();
    // Mapped and sorted, so the corners may be given in any order. A rectangle without width or
    // height paints nothing but has been recorded.
    const TRect R = MapRect(TRect(X1, Y1, X2, Y2));
    if (P == nullptr || R.IsEmpty()) {
        return;
    }
    Changing();
    const int W = R.Width();
    const int H = R.Height();
    const int PenWidth = DevicePenWidth();
    const bool Pen = PenVisible();
    // psInsideFrame matters only for wide pens; a one-pixel border lies inside the rectangle
    // anyway.
    const bool Inside = FPen->Style() == psInsideFrame && PenWidth > 1;
    // The outline path: pixel centres of the border, or inset so a wide pen stays inside.
    const QRectF Path =
        Inside ? QRectF(R.Left + PenWidth / 2.0, R.Top + PenWidth / 2.0, W - PenWidth, H - PenWidth)
               : QRectF(R.Left + 0.5, R.Top + 0.5, W - 1, H - 1);
    DrawFigure(
        P,
        [&](QPainter* Painter) {
            // Without a pen the fill is one pixel smaller in each direction. With a one-pixel pen
            // it covers what the border leaves, so that no pixel is painted twice under a raster
            // operation. With a wide pen it reaches the middle of the stroke.
            if (!Pen) {
                Painter->drawRect(QRect(R.Left, R.Top, W - 1, H - 1));
            } else if (PenWidth <= 1) {
                if (W > 2 && H > 2) {
                    Painter->drawRect(QRect(R.Left + 1, R.Top + 1, W - 2, H - 2));
                }
            } else {
                Painter->drawRect(Path);
            }
        },
        [&](QPainter* Painter) {
            // A box one pixel wide or high is nothing but border, so it is filled as a bar in the
            // pen's colour.
            if (PenWidth <= 1 && (W == 1 || H == 1)) {
                Painter->fillRect(QRect(R.Left, R.Top, W, H), Painter->pen().color());
            } else if (PenWidth <= 1 && !PenDashed() && HasRasterOps(Painter) &&
                       !VisibleArea(Painter).contains(QRect(R.Left, R.Top, W, H))) {
                // The raster stroker leaves out the top left corner of a one-pixel outline that
                // runs past what it may paint: the four sides as rectangles, every pixel once.
                const QColor Color = Painter->pen().color();
                Painter->fillRect(QRect(R.Left, R.Top, W, 1), Color);
                Painter->fillRect(QRect(R.Left, R.Bottom - 1, W, 1), Color);
                // The top and bottom bars hold the corners, and the sides cover only the rows
                // between them. Under pmXor a pixel painted twice would return to its old colour.
                if (H > 2) {
                    Painter->fillRect(QRect(R.Left, R.Top + 1, 1, H - 2), Color);
                    Painter->fillRect(QRect(R.Right - 1, R.Top + 1, 1, H - 2), Color);
                }
            } else {
                Painter->drawRect(Path);
            }
        });
    Changed();
}

namespace {
// A rectangle with corners rounded by quarter ellipses of radii RX, RY (an ellipse when they are
// half its size), as a polygon with about one vertex per pixel of arc, so that every device
// rasterises it the same way.
QPolygonF RoundedBox(const QRectF& Box, double RX, double RY) {
    // Radii above half the box are cut back, so opposite corners meet but do not cross.
    RX = std::clamp(RX, 0.0, Box.width() / 2);
    RY = std::clamp(RY, 0.0, Box.height() / 2);
    // A radius of 10 gives 16 steps for an arc about 15.7 pixels long. At least 2 steps are made
    // for small corners and at most 256 for large ones.
    const int Steps = std::clamp(static_cast<int>(std::ceil(std::max(RX, RY) * 1.6)), 2, 256);
    // Centre and starting angle of each arc. With y growing downwards the order is top right,
    // bottom right, bottom left, top left, so each arc ends where the straight side to the next
    // one begins.
    const struct {
        double CX, CY, From;
    } Corners[] = {
        {Box.right() - RX, Box.top() + RY, -M_PI / 2},
        {Box.right() - RX, Box.bottom() - RY, 0},
        {Box.left() + RX, Box.bottom() - RY, M_PI / 2},
        {Box.left() + RX, Box.top() + RY, M_PI},
    };
    QPolygonF Polygon;
    Polygon.reserve(4 * (Steps + 1));
    for (const auto& Corner : Corners) {
        for (int I = 0; I <= Steps; ++I) {
            const double Angle = Corner.From + (M_PI / 2) * I / Steps;
            Polygon.append(QPointF(Corner.CX + RX * std::cos(Angle), Corner.CY + RY * std::sin(Angle)));
        }
    }
    return Polygon;
}

// The rows of pixels whose centres lie inside a W x H box with corners rounded by quarter
// ellipses of radii RX, RY: first and last column of each row (Last < First: none).
struct TSpan {
    int First;
    int Last;
};

class TRoundedRows {
public:
    TRoundedRows(int W, int H, double RX, double RY)
        : FW(W), FH(H), FRX(std::clamp(RX, 0.0, W / 2.0)), FRY(std::clamp(RY, 0.0, H / 2.0)) {}

    TSpan At(int Y) const {
        // Rows are judged at the height of their pixel centres, and DY is how far that centre lies
        // into the upper or lower corner zone. Between those zones DY stays 0 and the row has the
        // full width.
        const double CY = Y + 0.5;
        double DY = 0;
        if (CY < FRY) {
            DY = FRY - CY;
        } else if (CY > FH - FRY) {
            DY = CY - (FH - FRY);
        }
        double Left = 0;
        if (DY > 0 && FRY > 0) {
            // The quarter ellipse gives the inset at this height. For a 10 by 10 circle and row 0,
            // DY is 4.5 of 5, so Left is about 2.82.
            Left = FRX - FRX * std::sqrt(std::max(0.0, 1.0 - (DY / FRY) * (DY / FRY)));
        }
        // A column counts when its centre lies at or right of Left; the right side mirrors this. A
        // Left of 2.82 in a box 10 wide gives columns 3 to 6.
        return TSpan{static_cast<int>(std::ceil(Left - 0.5)), static_cast<int>(std::floor(FW - Left - 0.5))};
    }

private:
    int FW;
    int FH;
    double FRX;
    double FRY;
};
}  // namespace

// Ellipse and RoundRect. With a one-pixel pen the outline is the border pixels of the box's
// rounded shape and the brush fills the rest; without a pen the shape is one pixel smaller, like
// Rectangle's. Both are drawn as rows of pixels, so they come out symmetric on every device.
// Wider pens stroke the shape through the centres of the border pixels.
void TCanvas::RoundFigure(const TRect& R, double RX, double RY, bool Ellipse) {
    QPainter* P = Handle();
    if (P == nullptr || R.IsEmpty()) {
        return;
    }
    Changing();
    const int PenWidth = DevicePenWidth();
    const int W = R.Width();
    const int H = R.Height();
    // A hidden pen of any width also comes here, since only a wide visible pen needs a stroke.
    if (!PenVisible() || PenWidth <= 1) {
        const bool Pen = PenVisible();
        const int BoxW = Pen ? W : W - 1;
        const int BoxH = Pen ? H : H - 1;
        const TRoundedRows Rows =
            Ellipse ? TRoundedRows(BoxW, BoxH, BoxW / 2.0, BoxH / 2.0) : TRoundedRows(BoxW, BoxH, RX, RY);
        // Only the rows the device shows are worked out.
        int FirstRow = 0;
        int EndRow = BoxH;
        if (const QRect Visible = VisibleArea(P); !Visible.isNull()) {
            // Turns visible device rows into rows of the box. For a box that starts above the
            // visible area, the rows before it are skipped, which matters for figures far larger
            // than the device.
            FirstRow = std::clamp(Visible.top() - R.Top, 0, BoxH);
            EndRow = std::clamp(Visible.bottom() + 1 - R.Top, FirstRow, BoxH);
        }
        auto Run = [&](QPainter* Painter, int Y, int First, int Last) {
            // Last below First marks an empty run, such as an outline part that the interior
            // leaves no room for.
            if (Last >= First) {
                Painter->fillRect(QRect(R.Left + First, R.Top + Y, Last - First + 1, 1), Painter->brush());
            }
        };
        // Pixels with all four neighbours inside form the interior; the others the outline.
        auto Interior = [&](int Y) {
            const TSpan Row = Rows.At(Y);
            if (!Pen) {
                return Row;
            }
            // The first and last rows have no neighbour on one side, so with a pen they are all
            // outline.
            if (Y == 0 || Y == BoxH - 1) {
                return TSpan{0, -1};
            }
            const TSpan Up = Rows.At(Y - 1);
            const TSpan Down = Rows.At(Y + 1);
            // In the 10 by 10 circle row 1 spans 1 to 8, with 3 to 6 above and 1 to 8 below. The
            // interior is 3 to 6, so columns 1, 2, 7 and 8 are outline.
            return TSpan{std::max({Row.First + 1, Up.First, Down.First}),
                         std::min({Row.Last - 1, Up.Last, Down.Last})};
        };
        DrawFigure(
            P,
            [&](QPainter* Painter) {
                for (int Y = FirstRow; Y < EndRow; ++Y) {
                    const TSpan Inside = Interior(Y);
                    Run(Painter, Y, Inside.First, Inside.Last);
                }
            },
            [&](QPainter* Painter) {
                // Run paints with the painter's brush, so the pen colour DrawFigure has just set
                // is copied into it.
                Painter->setBrush(Painter->pen().color());
                for (int Y = FirstRow; Y < EndRow; ++Y) {
                    const TSpan Row = Rows.At(Y);
                    const TSpan Inside = Interior(Y);
                    // Without an interior the whole row is outline. Otherwise it is the part on
                    // either side, so fill and outline never share a pixel.
                    if (Inside.Last < Inside.First) {
                        Run(Painter, Y, Row.First, Row.Last);
                    } else {
                        Run(Painter, Y, Row.First, Inside.First - 1);
                        Run(Painter, Y, Inside.Last + 1, Row.Last);
                    }
                }
            });
        Changed();
        return;
    }
    // The same two paths as in Rectangle: inset by half the pen for psInsideFrame, else through
    // the centres of the border pixels.
    const QRectF Path =
        FPen->Style() == psInsideFrame
            ? QRectF(R.Left + PenWidth / 2.0, R.Top + PenWidth / 2.0, W - PenWidth, H - PenWidth)
            : QRectF(R.Left + 0.5, R.Top + 0.5, W - 1, H - 1);
    const QPolygonF Shape =
        Ellipse ? RoundedBox(Path, Path.width() / 2, Path.height() / 2) : RoundedBox(Path, RX, RY);
    DrawFigure(
        P, [&](QPainter* Painter) { Painter->drawPolygon(Shape); },
        [&](QPainter* Painter) { Painter->drawPolygon(Shape); });
    Changed();
}

void TCanvas::Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2) {
    if (FLog) {
        RecordState();
        Record(TRecordKind::Ellipse, {X1, Y1, X2, Y2});
    }
    // With the last argument true the radii are taken from the box, so the zeros are not used.
    RoundFigure(MapRect(TRect(X1, Y1, X2, Y2)), 0, 0, true);
}

void TCanvas::RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3) {
    if (FLog) {
        RecordState();
        Record(TRecordKind::RoundRect, {X1, Y1, X2, Y2, X3, Y3});
    }
    // X3 and Y3 are the full width and height of the corner ellipse, so they are halved: 20 at
    // scale 1 gives a radius of 10. Negative sizes count as positive ones.
    RoundFigure(MapRect(TRect(X1, Y1, X2, Y2)), std::abs(DeviceUnitsX(X3)) / 2.0,
                std::abs(DeviceUnitsY(Y3)) / 2.0, false);
}

void TCanvas::FillRect(const TRect& Rect) {
    if (FLog) {
        RecordState();
        Record(TRecordKind::FillRect, {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom});
    }
    QPainter* P = Handle();
    const TRect R = MapRect(Rect);
    // MapRect sorts the edges and so hides a reversed rectangle. In MM_TEXT the logical rectangle
    // is tested too; in the other modes a flipped axis makes reversed edges normal.
    if (P == nullptr || R.IsEmpty() || (FMapMode == MM_TEXT && Rect.IsEmpty())) {
        return;
    }
    const QBrush Brush = MakeBrush();
    if (Brush.style() == Qt::NoBrush) {
        return;
    }
    Changing();
    P->fillRect(R.ToQRect(), Brush);
    Changed();
}

// Draws the border with the brush, not the pen, so pen width and pen mode have no effect here.
void TCanvas::FrameRect(const TRect& Rect) {
    if (FLog) {
        RecordState();
        Record(TRecordKind::FrameRect, {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom});
    }
    QPainter* P = Handle();
    const TRect R = MapRect(Rect);
    if (P == nullptr || R.IsEmpty() || (FMapMode == MM_TEXT && Rect.IsEmpty())) {
        return;
    }
    const QBrush Brush = MakeBrush();
    if (Brush.style() == Qt::NoBrush) {
        return;
    }
    Changing();
    // The border is one logical unit thick, but at least one device pixel and no more than the
    // rectangle itself.
    const int BX = std::clamp(DeviceUnitsX(1), 1, R.Width());
    const int BY = std::clamp(DeviceUnitsY(1), 1, R.Height());
    P->fillRect(QRect(R.Left, R.Top, R.Width(), BY), Brush);
    P->fillRect(QRect(R.Left, R.Bottom - BY, R.Width(), BY), Brush);
    // The sides start below the top bar and end above the bottom one, which already cover the
    // corners.
    P->fillRect(QRect(R.Left, R.Top + BY, BX, R.Height() - 2 * BY), Brush);
    P->fillRect(QRect(R.Right - BX, R.Top + BY, BX, R.Height() - 2 * BY), Brush);
    Changed();
}

void TCanvas::Polygon(std::span<const TPoint> Points) {
    if (FLog) {
        RecordState();
        Record(TRecordKind::Polygon, {}, QString(), Points);
    }
    QPainter* P = Handle();
    if (P == nullptr || Points.size() < 2) {
        return;
    }
    Changing();
    // The two lists hold the same points, the second moved by half a pixel. The fill and a
    // one-pixel outline use the corners as they are; a wide pen runs through pixel centres.
    QPolygonF Vertices;
    QPolygonF Centres;
    Vertices.reserve(static_cast<qsizetype>(Points.size()));
    for (const TPoint& Point : Points) {
        const QPointF D = Map(Point.X, Point.Y);
        Vertices.append(D);
        Centres.append(D + QPointF(0.5, 0.5));
    }
    const bool Wide = DevicePenWidth() > 1;
    // Where the outline crosses itself the odd-even rule applies, so an area enclosed twice stays
    // unfilled.
    DrawFigure(
        P, [&](QPainter* Painter) { Painter->drawPolygon(Vertices, Qt::OddEvenFill); },
        [&](QPainter* Painter) { Painter->drawPolygon(Wide ? Centres : Vertices, Qt::OddEvenFill); });
    Changed();
}

void TCanvas::Polyline(std::span<const TPoint> Points) {
    if (FLog) {
        RecordState();
        Record(TRecordKind::Polyline, {}, QString(), Points);
    }
    QPainter* P = Handle();
    if (P == nullptr || Points.size() < 2 || !PenVisible()) {
        return;
    }
    Changing();
    if (DevicePenWidth() <= 1) {
        std::vector<TPoint> Device;
        Device.reserve(Points.size());
        for (const TPoint& Point : Points) {
            Device.push_back(MapPoint(Point.X, Point.Y));
        }
        DrawFigure(P, nullptr, [&](QPainter* Painter) {
            // Each segment leaves out its end, which the next one draws as its start, so a joint
            // is painted once. The very last point is not painted.
            for (std::size_t I = 1; I < Device.size(); ++I) {
                DrawSegment(Painter, Device[I - 1], Device[I]);
            }
        });
    } else {
        QPolygonF Centres;
        for (const TPoint& Point : Points) {
            Centres.append(Map(Point.X, Point.Y) + QPointF(0.5, 0.5));
        }
        // A wide pen draws the line as one path, so that its corners are joined, and no brush is
        // used because a polyline has no inside.
        DrawFigure(P, nullptr, [&](QPainter* Painter) { Painter->drawPolyline(Centres); });
    }
    Changed();
}

// --- Text ---------------------------------------------------------------------------------------------

TSize TCanvas::TextExtent(const QString& Text) const {
    const QFontMetrics& Metrics = this->Metrics();
    if (Text.isEmpty()) {
        // An empty text still has the height of a line, so callers can lay out empty lines.
        return TSize(0, Metrics.height());
    }
    // Metrics was called above, so FMetricsFont is the font these widths belong to.
    return TSize(CachedAdvance(Metrics, &TextCache().Widths(FMetricsFont), Text), Metrics.height());
}

// The glyphs P->drawText would draw for Text in P's font, shaped once: only on the raster
// engine (other devices keep their own text output, such as a PDF's text), and nullptr where the
// text, the font's decorations or the painter's transformation need the painter's text drawing.
const TCanvas::TShapedText* TCanvas::ShapedText(QPainter* P, const QString& Text) {
    // Uses the painter's font, so PaintText must have set it before the call.
    const QFont& Font = P->font();
    if (Text.isEmpty() || Font.underline() || Font.strikeOut() || Font.overline() || !HasRasterOps(P) ||
        P->combinedTransform().type() != QTransform::TxNone || !OneLineText(Text)) {
        return nullptr;
    }
    QPaintDevice* Device = P->device();
    // The resolution is part of the key, since the same font gives other glyph sizes on a device
    // with another dpi.
    auto& Runs = TextCache().Runs(Font, Device != nullptr ? Device->logicalDpiY() : 0);
    if (const auto It = Runs.constFind(Text); It != Runs.cend()) {
        // The pointer leads into the table, and a later insertion can move its entries. Use it
        // before the next call and do not keep it.
        return &*It;
    }
    std::optional<QList<QGlyphRun>> Shaped = ShapeOneLine(Text, Font, Device);
    if (!Shaped) {
        return nullptr;
    }
    TShapedText Result;
    Result.Runs = std::move(*Shaped);
    // Beyond the glyph's box: room for hinting, emboldening and slanting.
    const qreal Margin = 2 + Metrics().height() / 3.0;
    for (const QGlyphRun& Run : Result.Runs) {
        const QRawFont Raw = Run.rawFont();
        const QList<quint32> Glyphs = Run.glyphIndexes();
        const QList<QPointF> Positions = Run.positions();
        std::vector<std::pair<qreal, qreal>>& Reach = Result.Reach.emplace_back();
        Reach.reserve(Glyphs.size());
        for (qsizetype I = 0; I < Glyphs.size(); ++I) {
            const QRectF Box = Raw.boundingRect(Glyphs[I]);
            const qreal X = I < Positions.size() ? Positions[I].x() : 0;
            // The glyph's box is relative to its own position, so that position is added. The min
            // and max with 0 keep the position itself within the reach even when the box lies
            // wholly to one side of it.
            Reach.emplace_back(X + std::min<qreal>(Box.left(), 0) - Margin,
                               X + std::max<qreal>(Box.right(), 0) + Margin);
        }
    }
    // Emptied before the insertion, so the entry whose address is returned is not among those
    // removed.
    if (Runs.size() >= MaxCachedTexts) {
        Runs.clear();
    }
    return &*Runs.insert(Text, std::move(Result));
}

// Text with its top left at logical (X, Y); Opaque fills its cell with the brush colour first.
void TCanvas::PaintText(QPainter* P, Integer X, Integer Y, const QString& Text, bool Opaque,
                        const QRect* Visible) {
    const QFontMetrics& Metrics = this->Metrics();
    const TPoint D = MapPoint(X, Y);
    // Text is scaled by the size of the factors only, so it stays upright and readable when an
    // axis is flipped.
    const double SX = std::abs(ScaleX());
    const double SY = std::abs(ScaleY());
    P->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (Opaque) {
        constexpr double Limit = 1 << 22;
        // The cell is the text's advance by the font's height, scaled and rounded to device
        // pixels. The limit is the one MapPoint applies to coordinates.
        const QRectF Cell(D.X, D.Y, std::min(std::round(TextWidth(Text) * SX), Limit),
                          std::min(std::round(Metrics.height() * SY), Limit));
        P->fillRect(Cell, rtl::ColorToQColor(FBrush->Color(), clWhite));
    }
    P->setPen(QPen(rtl::ColorToQColor(FFont->Color(), clWindowText)));
    P->setFont(FFont->ToQFont());
    if (SX == 1.0 && SY == 1.0) {
        // drawText and drawGlyphRun both take the start of the baseline, while callers give the
        // top of the text, so the ascent is added.
        const QPoint Origin(D.X, D.Y + Metrics.ascent());
        const TShapedText* Shaped = ShapedText(P, Text);
        if (Shaped == nullptr) {
            P->drawText(Origin, Text);
            return;
        }
        // Glyphs whose ink cannot reach the visible pixels are left out.
        const bool Known = Visible != nullptr && !Visible->isNull();
        // Visible columns measured from the start of the text, as Reach is: columns 100 to 199
        // with the text starting at 50 give 50 to 150.
        const qreal From = Known ? Visible->left() - Origin.x() : 0;
        const qreal To = Known ? Visible->right() + 1 - Origin.x() : 0;
        for (size_t R = 0; R < size_t(Shaped->Runs.size()); ++R) {
            const QGlyphRun& Run = Shaped->Runs[qsizetype(R)];
            const std::vector<std::pair<qreal, qreal>>& Reach = Shaped->Reach[R];
            qsizetype Shown = 0;
            if (Known) {
                for (const auto& [Left, Right] : Reach) {
                    Shown += Right >= From && Left <= To ? 1 : 0;
                }
            }
            // A fully visible run, or one whose visible area is unknown, is drawn as it was
            // shaped, without building new lists.
            if (!Known || Shown == qsizetype(Reach.size())) {
                P->drawGlyphRun(Origin, Run);
                continue;
            }
            if (Shown == 0) {
                continue;
            }
            // Some glyphs are out of sight. The test below must be the same as the one that
            // counted Shown; glyphs and positions are taken in step, so those drawn stay exactly
            // where they were.
            const QList<quint32> Glyphs = Run.glyphIndexes();
            const QList<QPointF> Positions = Run.positions();
            QList<quint32> PartGlyphs;
            QList<QPointF> PartPositions;
            PartGlyphs.reserve(Shown);
            PartPositions.reserve(Shown);
            for (size_t I = 0; I < Reach.size(); ++I) {
                if (Reach[I].second >= From && Reach[I].first <= To) {
                    PartGlyphs.append(Glyphs[qsizetype(I)]);
                    PartPositions.append(Positions[qsizetype(I)]);
                }
            }
            // Starts as a copy to keep the run's font and other attributes; only the glyphs and
            // their positions are replaced.
            QGlyphRun Part = Run;
            Part.setGlyphIndexes(PartGlyphs);
            Part.setPositions(PartPositions);
            P->drawGlyphRun(Origin, Part);
        }
    } else {
        P->save();
        // The origin is already in device pixels, so it is moved there first and only the text is
        // scaled. The ascent is then in logical units and scales with the text.
        P->translate(D.X, D.Y);
        P->scale(SX, SY);
        P->drawText(QPoint(0, Metrics.ascent()), Text);
        P->restore();
    }
}

// The prefix underline below the text line whose top is at logical Y.
void TCanvas::PaintUnderline(QPainter* P, Integer X, Integer Y, Integer Width) {
    const QFontMetrics& Metrics = this->Metrics();
    // The metrics are in logical units, so the line is placed and sized logically and mapped
    // afterwards. MapRect keeps its place under any mapping.
    const Integer Top = Add(Y, Metrics.ascent() + Metrics.underlinePos());
    const TRect R = MapRect(TRect(X, Top, Add(X, Width), Add(Top, std::max(1, Metrics.lineWidth()))));
    P->fillRect(R.ToQRect(), rtl::ColorToQColor(FFont->Color(), clWindowText));
}

void TCanvas::TextOut(Integer X, Integer Y, const QString& Text) {
    if (FLog) {
        RecordState();
        Record(TRecordKind::TextOut, {X, Y}, Text);
    }
    QPainter* P = Handle();
    if (P != nullptr) {
        Changing();
        const QRect Visible = VisibleArea(P);
        PaintText(P, X, Y, Text, FBrush->Style() == bsSolid && FBrush->Color() != clNone, &Visible);
        Changed();
    }
    // The pen position ends at the right end of the text, also when there was no painter. Add
    // keeps it in range for very long texts.
    FPenPos = TPoint(Add(X, TextWidth(Text)), Y);
}

void TCanvas::TextRect(const TRect& Rect, Integer X, Integer Y, const QString& Text) {
    if (FLog) {
        RecordState();
        Record(TRecordKind::TextRect, {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, X, Y}, Text);
    }
    QPainter* P = Handle();
    if (P == nullptr) {
        return;
    }
    Changing();
    const TRect R = MapRect(Rect);
    P->save();
    // Narrows the clip in force for this text only; the restore below brings the old one back.
    P->setClipRect(R.ToQRect(), Qt::IntersectClip);
    if (FBrush->Style() == bsSolid && FBrush->Color() != clNone && !Rect.IsEmpty()) {
        // The whole rectangle is filled, not just the text's cell, which is why PaintText is
        // called with Opaque false.
        P->fillRect(R.ToQRect(), rtl::ColorToQColor(FBrush->Color(), clWhite));
    }
    const QRect Area = VisibleArea(P);
    // VisibleArea knows the canvas's clip but not the one set just above, so the rectangle is
    // applied here as well. It also serves alone when the device's size is unknown.
    const QRect Visible = Area.isNull() ? R.ToQRect() : Area.intersected(R.ToQRect());
    PaintText(P, X, Y, Text, false, &Visible);
    P->restore();
    Changed();
}

// --- Images and pixels --------------------------------------------------------------------------------

void TCanvas::Draw(Integer X, Integer Y, TGraphic* Graphic) {
    // A missing or empty graphic is left out of the log too, as it draws nothing.
    if (Graphic == nullptr || Graphic->Empty()) {
        return;
    }
    if (FLog) {
        RecordState();
        Record(TRecordKind::Draw, {X, Y, Graphic->Width(), Graphic->Height()},
               QLatin1String(Graphic->ClassName()));
    }
    // The log gets one line for the graphic. The calls the graphic then makes on this canvas to
    // draw itself are not logged.
    const TSuspendRecording Suspend(FLogSuspended);
    Graphic->Draw(this, TRect(X, Y, X + Graphic->Width(), Y + Graphic->Height()));
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
    if (Graphic == nullptr || Graphic->Empty()) {
        return;
    }
    if (FLog) {
        RecordState();
        Record(TRecordKind::StretchDraw,
               {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, Graphic->Width(), Graphic->Height()},
               QLatin1String(Graphic->ClassName()));
    }
    // As in Draw, the graphic's own calls stay out of the log. The recorded size is the graphic's,
    // so the stretch can be read from the line.
    const TSuspendRecording Suspend(FLogSuspended);
    Graphic->Draw(this, Rect);
}

void TCanvas::DrawImage(const TRect& Dest, const QImage& Image, const QRect& Source, bool Transparent) {
    QPainter* P = Handle();
    if (P == nullptr || Image.isNull()) {
        return;
    }
    // The corners are mapped one by one, not with MapRect, because their order tells whether the
    // picture is mirrored.
    const TPoint A = MapPoint(Dest.Left, Dest.Top);
    const TPoint B = MapPoint(Dest.Right, Dest.Bottom);
    if (A.X == B.X || A.Y == B.Y) {
        return;
    }
    const QRect Target(std::min(A.X, B.X), std::min(A.Y, B.Y), std::abs(B.X - A.X), std::abs(B.Y - A.Y));
    // A flipped destination mirrors the picture and so does a source of negative width; both
    // together cancel out. The same holds for the height below.
    const bool MirrorX = (B.X < A.X) != (Source.width() < 0);
    const bool MirrorY = (B.Y < A.Y) != (Source.height() < 0);
    const QRect From = Source.normalized().intersected(Image.rect());
    if (From.isEmpty()) {
        return;
    }
    Changing();
    const TCopyOp Op =
        Transparent ? TCopyOp{QPainter::CompositionMode_SourceOver, TCopyOp::Source} : CopyOpOf(FCopyMode);
    const bool RasterOps = HasRasterOps(P);
    P->setCompositionMode(RasterOps ? Op.Mode : QPainter::CompositionMode_SourceOver);
    if (Op.Uses == TCopyOp::DestOnly) {
        P->fillRect(Target, Qt::black);
    } else if (Op.Uses == TCopyOp::Pattern) {
        P->fillRect(Target, MakeBrush());
    } else if (MirrorX || MirrorY) {
        // The part is cut out before mirroring, since From is given in the coordinates of the
        // image as it was.
        P->drawImage(Target, Image.copy(From).mirrored(MirrorX, MirrorY));
    } else {
        P->drawImage(Target, Image, From);
    }
    RestoreCompositionMode(P);
    Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
    if (FLog) {
        RecordState();
        Record(TRecordKind::CopyRect, {Dest.Left, Dest.Top, Dest.Right, Dest.Bottom, Source.Left, Source.Top,
                                       Source.Right, Source.Bottom});
    }
    if (Canvas == nullptr) {
        return;
    }
    if (Canvas != this) {
        Canvas->Handle();  // a bitmap's canvas makes its image paintable first
    }
    const QImage* Image = ImageOf(Canvas->FDevice);
    if (Image == nullptr || Image->isNull()) {
        return;
    }
    const TPoint A = Canvas->MapPoint(Source.Left, Source.Top);
    const TPoint B = Canvas->MapPoint(Source.Right, Source.Bottom);
    // Width and height keep their sign when the source is reversed; DrawImage reads mirroring from
    // that sign and sorts the rectangle itself.
    const QRect From(A.X, A.Y, B.X - A.X, B.Y - A.Y);
    const TSuspendRecording Suspend(FLogSuspended);
    // Source and destination are the same image, so the source is copied first. Otherwise
    // overlapping parts would be read after they had been painted over.
    if (Canvas->FDevice == FDevice) {
        const QImage Copy = Image->copy();
        DrawImage(Dest, Copy, From);
    } else {
        DrawImage(Dest, *Image, From);
    }
}

// Reads the image directly and so works only on image devices. Other devices, points outside the
// image and points outside the clip give CLR_INVALID.
TColor TCanvas::Pixels(Integer X, Integer Y) const {
    const QImage* Image = ImageOf(FDevice);
    if (Image == nullptr) {
        return CLR_INVALID;
    }
    const TPoint D = MapPoint(X, Y);
    const QPoint Point(D.X, D.Y);
    if (!Image->rect().contains(Point) || (FHasClip && !FClip.contains(Point))) {
        return CLR_INVALID;
    }
    const QRgb Value = Image->pixel(Point);
    return rtl::RGB(static_cast<Byte>(qRed(Value)), static_cast<Byte>(qGreen(Value)),
                    static_cast<Byte>(qBlue(Value)));
}

void TCanvas::SetPixels(Integer X, Integer Y, TColor Color) {
    if (FLog) {
        // Pen, brush and font play no part here, so their changes are left for the next call that
        // uses them.
        Record(TRecordKind::Pixels, {X, Y, Color});
    }
    QPainter* P = Handle();
    if (P == nullptr) {
        return;
    }
    Changing();
    const TPoint D = MapPoint(X, Y);
    P->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Sets one device pixel whatever the scale: under a scale of 2 the neighbouring pixels of the
    // logical unit stay as they were.
    P->fillRect(QRect(D.X, D.Y, 1, 1), rtl::ColorToQColor(Color));
    Changed();
}

// --- DrawText -----------------------------------------------------------------------------------------

namespace {

struct TTextLine {
    QString Text;
    std::vector<int> Underlines;  // positions of prefixed characters
};

// Removes the "&" prefixes, remembering which characters they mark.
TTextLine StripPrefixes(const QString& Text, bool Process) {
    TTextLine Line;
    // Without processing the text is taken as it is, ampersands included, and nothing is
    // underlined.
    if (!Process) {
        Line.Text = Text;
        return Line;
    }
    Line.Text.reserve(Text.size());
    for (qsizetype I = 0; I < Text.size(); ++I) {
        // The text &File gives File with position 0 underlined; A&&B gives A&B with no underline;
        // a lone & at the end is dropped.
        if (Text[I] == QLatin1Char('&')) {
            if (I + 1 >= Text.size()) {
                break;
            }
            ++I;
            if (Text[I] != QLatin1Char('&')) {
                // The position is taken from the stripped text before the character is added, so
                // it is the index that character gets there.
                Line.Underlines.push_back(static_cast<int>(Line.Text.size()));
            }
        }
        Line.Text += Text[I];
    }
    return Line;
}

class TTextMeasure {
public:
    // Cache: widths of whole texts to remember (not the trial parts of breaking and shortening).
    TTextMeasure(const QFontMetrics& Metrics, int TabWidth, QHash<QString, int>* Cache = nullptr)
        : FMetrics(Metrics), FTabWidth(TabWidth), FCache(Cache) {}

    int Width(const QString& Text) const {
        // Only widths without tabs go through the cache, because a width with tabs also depends on
        // the tab width, which is not part of the key.
        if (FTabWidth <= 0 || !Text.contains(QLatin1Char('\t'))) {
            return CachedAdvance(FMetrics, FCache, Text);
        }
        int X = 0;
        const QStringList Segments = Text.split(QLatin1Char('\t'));
        for (qsizetype I = 0; I < Segments.size(); ++I) {
            X += FMetrics.horizontalAdvance(Segments[I]);
            if (I + 1 < Segments.size()) {
                // Moves to the next tab stop, always forwards: with stops every 40 pixels, 25 goes
                // to 40, and 40 goes to 80.
                X = (X / FTabWidth + 1) * FTabWidth;
            }
        }
        return X;
    }
    // Start of each tab-separated segment.
    std::vector<std::pair<int, QString>> Segments(const QString& Text) const {
        std::vector<std::pair<int, QString>> Result;
        if (FTabWidth <= 0) {
            Result.emplace_back(0, Text);
            return Result;
        }
        // Must advance exactly as Width does, or the pieces would be drawn at other places than
        // those the text was measured with.
        int X = 0;
        const QStringList Parts = Text.split(QLatin1Char('\t'));
        for (qsizetype I = 0; I < Parts.size(); ++I) {
            Result.emplace_back(X, Parts[I]);
            X += FMetrics.horizontalAdvance(Parts[I]);
            if (I + 1 < Parts.size()) {
                X = (X / FTabWidth + 1) * FTabWidth;
            }
        }
        return Result;
    }

private:
    // Held by reference, so the metrics must outlive this object; in DrawText they do as long as
    // the canvas's font stays the same.
    const QFontMetrics& FMetrics;
    int FTabWidth;
    QHash<QString, int>* FCache;
};

bool IsBlank(QChar C) {
    return C == QLatin1Char(' ');
}

// Breaks a paragraph between words so that each line fits MaxWidth; a word too wide stays whole.
std::vector<TTextLine> WrapWords(const TTextLine& Paragraph, int MaxWidth, const TTextMeasure& Measure) {
    std::vector<TTextLine> Lines;
    const QString& Text = Paragraph.Text;
    const qsizetype Length = Text.size();
    qsizetype Start = 0;
    // An empty paragraph still gives one line, so that blank lines in the text take up height.
    if (Length == 0) {
        Lines.push_back(Paragraph);
        return Lines;
    }
    // With one unit per character and a width of 7, aaa bb cccc gives aaa bb (6 units) and then
    // cccc, as the whole would need 11. Each turn takes in at least one word or run of blanks, so
    // the loop ends.
    while (Start < Length) {
        qsizetype End = Start;
        qsizetype Best = -1;
        while (End < Length) {
            // A candidate ends after the next word, with the blanks before it included, so a break
            // falls only at the end of a word.
            qsizetype Next = End;
            while (Next < Length && IsBlank(Text[Next])) {
                ++Next;
            }
            while (Next < Length && !IsBlank(Text[Next])) {
                ++Next;
            }
            if (Measure.Width(Text.mid(Start, Next - Start)) <= MaxWidth) {
                Best = Next;
                End = Next;
            } else {
                // The first word alone is too wide: it is taken anyway, or the line would be empty
                // and Start would not move.
                if (Best < 0) {
                    Best = Next;
                }
                break;
            }
        }
        if (Best < 0) {
            Best = Length;
        }
        TTextLine Line;
        qsizetype LineEnd = Best;
        // Blanks at the end of the line are cut, so they do not push centred or right-aligned text
        // aside.
        while (LineEnd > Start && IsBlank(Text[LineEnd - 1])) {
            --LineEnd;
        }
        Line.Text = Text.mid(Start, LineEnd - Start);
        // Positions refer to the paragraph. Those on this line are moved to count from its start.
        for (const int U : Paragraph.Underlines) {
            if (U >= Start && U < LineEnd) {
                Line.Underlines.push_back(static_cast<int>(U - Start));
            }
        }
        Lines.push_back(std::move(Line));
        Start = Best;
        // The blanks at the break belong to neither line. Blanks at the start of the paragraph are
        // kept, as this runs only after a line.
        while (Start < Length && IsBlank(Text[Start])) {
            ++Start;
        }
    }
    return Lines;
}

// The longest Head.left(K) + Tail that fits; K is -1 when none does.
qsizetype LongestFit(const QString& Head, const QString& Tail, int MaxWidth, const TTextMeasure& Measure) {
    qsizetype Low = 0;
    qsizetype High = Head.size();
    qsizetype Found = -1;
    // Binary search on the number of characters kept, which relies on the width not shrinking as
    // characters are added. K = 0 is also tried, so Found stays -1 only when not even the tail
    // fits.
    while (Low <= High) {
        const qsizetype Mid = (Low + High) / 2;
        if (Measure.Width(Head.left(Mid) + Tail) <= MaxWidth) {
            Found = Mid;
            Low = Mid + 1;
        } else {
            High = Mid - 1;
        }
    }
    return Found;
}

void Ellipsize(TTextLine& Line, int MaxWidth, Cardinal Format, const TTextMeasure& Measure) {
    // The dots count towards the width, since they are measured together with the part that is
    // kept.
    static const QString Dots = QStringLiteral("...");
    if (Measure.Width(Line.Text) <= MaxWidth) {
        return;
    }
    qsizetype Keep = -1;
    QString Tail = Dots;
    QString Head = Line.Text;
    if (Format & DT_PATH_ELLIPSIS) {
        const qsizetype Sep =
            std::max(Line.Text.lastIndexOf(QLatin1Char('\\')), Line.Text.lastIndexOf(QLatin1Char('/')));
        // The last part of the path stays whole and the dots go before its separator:
        // dir/sub/file.txt can become dir...  /file.txt without the gap shown here. A separator at
        // the very start leaves nothing to shorten and falls through to the plain way.
        if (Sep > 0) {
            Head = Line.Text.left(Sep);
            Tail = Dots + Line.Text.mid(Sep);
            Keep = LongestFit(Head, Tail, MaxWidth, Measure);
            // The tail is kept even when it is too wide by itself; setting 0 also stops the plain
            // shortening below from replacing it.
            if (Keep < 0) {
                Keep = 0;
            }
        }
    }
    if (Keep < 0) {
        Head = Line.Text;
        Tail = Dots;
        // When not even the dots fit they are shown alone.
        Keep = std::max<qsizetype>(0, LongestFit(Head, Tail, MaxWidth, Measure));
        if ((Format & DT_WORD_ELLIPSIS) && !(Format & DT_END_ELLIPSIS)) {
            // Looks one character past the cut, so a cut right after a word keeps that word: one
            // two three cut at 7 or at 9 gives one two... in both cases.
            const qsizetype Blank = Head.left(Keep + 1).lastIndexOf(QLatin1Char(' '));
            if (Blank > 0) {
                Keep = Blank;
            }
        }
    }
    Line.Text = Head.left(Keep) + Tail;
    // Characters from Keep on were replaced or moved, so their underlines go.
    std::erase_if(Line.Underlines, [Keep](int U) { return U >= Keep; });
}

}  // namespace

namespace rtl {

int DrawText(TCanvas* Canvas, const QString& Text, TRect& Rect, Cardinal Format) {
    if (Canvas == nullptr) {
        return 0;
    }
    // With DT_TABSTOP the second byte of Format holds a number, and the bit of DT_CALCRECT is part
    // of it. Only without DT_TABSTOP does that bit ask for measuring, and a call that only
    // measures is not recorded.
    const bool CalcRect = (Format & DT_CALCRECT) != 0 && (Format & DT_TABSTOP) == 0;
    if (Canvas->FLog && !CalcRect) {
        Canvas->RecordState();
        Canvas->Record(TCanvas::TRecordKind::DrawText,
                       {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, static_cast<Integer>(Format)}, Text);
    }
    const TSuspendRecording Suspend(Canvas->FLogSuspended);
    int TabChars = 8;
    if (Format & DT_TABSTOP) {
        // Bits 8 to 15 hold the tab length in characters, 4 << 8 meaning 4. They are cleared
        // afterwards, so that the flags sharing those bits are not seen as set in the tests below.
        TabChars = static_cast<int>((Format >> 8) & 0xFF);
        Format &= ~Cardinal(0xFF00);
        if (TabChars == 0) {
            TabChars = 8;
        }
    }
    if (Text.isEmpty()) {
        // Measuring an empty text collapses the rectangle to its top left corner, width and height
        // alike.
        if (Format & DT_CALCRECT) {
            Rect.Right = Rect.Left;
            Rect.Bottom = Rect.Top;
        }
        return 0;
    }
    const QFontMetrics& Metrics = Canvas->Metrics();
    const bool ExpandTabs = (Format & DT_EXPANDTABS) != 0;
    const int TabWidth = ExpandTabs ? TabChars * Metrics.averageCharWidth() : 0;
    // Two measures with the same rules: this one for the many trial pieces of breaking and
    // shortening, the next for whole lines, whose widths are worth caching. Metrics must have run
    // before FMetricsFont is used as the key.
    const TTextMeasure Measure(Metrics, TabWidth);
    const TTextMeasure LineMeasure(Metrics, TabWidth, &Canvas->TextCache().Widths(Canvas->FMetricsFont));
    const bool SingleLine = (Format & DT_SINGLELINE) != 0;
    const bool Prefix = (Format & DT_NOPREFIX) == 0;

    QString Source = Text;
    if (!ExpandTabs) {
        // Without DT_EXPANDTABS a tab counts and shows as one blank. The tab width is 0 then, so
        // the measures do not split at tabs.
        Source.replace(QLatin1Char('\t'), QLatin1Char(' '));
    }
    QStringList Paragraphs;
    if (SingleLine) {
        Source.remove(QLatin1Char('\r'));
        Source.remove(QLatin1Char('\n'));
        Paragraphs.append(Source);
    } else {
        // The pair has to be replaced first; otherwise each half would become a break of its own
        // and add an empty line.
        Source.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        Source.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        Paragraphs = Source.split(QLatin1Char('\n'));
    }
    const int RectWidth = Rect.Width();
    std::vector<TTextLine> Lines;
    for (const QString& Paragraph : Paragraphs) {
        // Prefixes go before breaking and shortening, so that ampersands which are not shown take
        // no width. The underline positions travel with the lines.
        const TTextLine Stripped = StripPrefixes(Paragraph, Prefix);
        if ((Format & DT_WORDBREAK) && !SingleLine) {
            for (TTextLine& Line : WrapWords(Stripped, RectWidth, Measure)) {
                Lines.push_back(std::move(Line));
            }
        } else {
            Lines.push_back(Stripped);
        }
    }
    if (Format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        // Shortening works line by line after wrapping, so it also catches a single word that was
        // too wide to wrap.
        for (TTextLine& Line : Lines) {
            Ellipsize(Line, RectWidth, Format, Measure);
        }
    }

    const int LineHeight = Metrics.height() + ((Format & DT_EXTERNALLEADING) ? Metrics.leading() : 0);
    const int TextHeight = Add(0, static_cast<Int64>(Lines.size()) * LineHeight);
    // Measuring ends here without asking for the painter, so it works on a canvas that has no
    // target. Only the right and bottom edges change; the returned height is that of the text.
    if (Format & DT_CALCRECT) {
        int Widest = 0;
        for (const TTextLine& Line : Lines) {
            Widest = std::max(Widest, LineMeasure.Width(Line.Text));
        }
        Rect.Right = Add(Rect.Left, Widest);
        Rect.Bottom = Add(Rect.Top, TextHeight);
        return TextHeight;
    }

    int Y = Rect.Top;
    if (SingleLine) {
        if (Format & DT_VCENTER) {
            // In a rectangle 30 high, a line of 16 starts 7 below the top. A line taller than the
            // rectangle gives a negative offset and sticks out on both sides.
            Y = Add(Rect.Top, (Int64(Rect.Height()) - LineHeight) / 2);
        } else if (Format & DT_BOTTOM) {
            Y = Add(Rect.Bottom, -Int64(LineHeight));
        }
    }
    // For a line placed by DT_VCENTER or DT_BOTTOM the result runs from the rectangle's top to the
    // text's bottom: 7 + 16 = 23 when centred in the case above, and 14 + 16 = 30 at the bottom.
    const int Result =
        SingleLine && (Format & (DT_VCENTER | DT_BOTTOM)) ? Add(Int64(Y) - Rect.Top, TextHeight) : TextHeight;

    QPainter* P = Canvas->Handle();
    if (P == nullptr) {
        return Result;
    }
    Canvas->Changing();
    P->save();
    QRect Visible = Canvas->VisibleArea(P);
    if (!(Format & DT_NOCLIP)) {
        const QRect Clip = Canvas->MapRect(Rect).ToQRect();
        P->setClipRect(Clip, Qt::IntersectClip);
        // VisibleArea does not know the clip just set on the painter, so it is applied to Visible
        // too. PaintText can then leave out glyphs outside the rectangle.
        Visible = Visible.isNull() ? Clip : Visible.intersected(Clip);
    }
    const TBrush* Brush = Canvas->Brush();
    const bool Opaque = Brush->Style() == bsSolid && Brush->Color() != clNone;
    for (const TTextLine& Line : Lines) {
        const int Width = LineMeasure.Width(Line.Text);
        Integer X = Rect.Left;
        if (Format & DT_CENTER) {
            // A line wider than the rectangle starts left of it: 130 in a width of 100 starts at
            // -15, so both ends are cut equally.
            X = Add(Rect.Left, (Int64(RectWidth) - Width) / 2);
        } else if (Format & DT_RIGHT) {
            X = Add(Rect.Right, -Int64(Width));
        }
        // The background covers the line's own width, gaps of tabs included. It is filled once
        // here and PaintText is told not to fill, as filling per segment would leave those gaps
        // out.
        if (Opaque) {
            P->setCompositionMode(QPainter::CompositionMode_SourceOver);
            P->fillRect(Canvas->MapRect(TRect(X, Y, Add(X, Width), Add(Y, LineHeight))).ToQRect(),
                        ColorToQColor(Brush->Color(), clWhite));
        }
        if (!(Format & DT_PREFIXONLY)) {
            // Each piece between tabs is drawn at its own stop. A line without tab expansion is a
            // single piece at offset 0.
            for (const auto& [Offset, Segment] : LineMeasure.Segments(Line.Text)) {
                Canvas->PaintText(P, X + Offset, Y, Segment, false, &Visible);
            }
        }
        if (!(Format & DT_HIDEPREFIX)) {
            for (const int U : Line.Underlines) {
                // The underline starts where the text before the character ends, and is as wide as
                // that character. This is the uncached measure, as these are only parts of a line.
                const int Left = Measure.Width(Line.Text.left(U));
                Canvas->PaintUnderline(P, X + Left, Y, Measure.Width(Line.Text.mid(U, 1)));
            }
        }
        Y = Add(Y, LineHeight);
    }
    // Ends the clip set above and brings back the painter's earlier pen, font and composition
    // mode.
    P->restore();
    Canvas->Changed();
    return Result;
}

}  // namespace rtl
