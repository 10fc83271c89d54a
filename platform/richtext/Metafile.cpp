#include "platform/richtext/Metafile.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <optional>
#include <variant>
#include <vector>

#include "platform/richtext/Rtf.h"
#include "platform/rtl/CodePage.h"

namespace {

// Little-endian fields of bounded data; reading past the end gives 0 and marks the data short.
class Bytes {
public:
    Bytes(const char* Data, qsizetype Size) : Data(reinterpret_cast<const uchar*>(Data)), Size(Size) {}
    quint16 U16(qsizetype At) const {
        return At >= 0 && At + 2 <= Size ? quint16(Data[At] | Data[At + 1] << 8) : (Short = true, 0);
    }
    quint8 U8(qsizetype At) const { return At >= 0 && At < Size ? Data[At] : (Short = true, 0); }
    qint16 S16(qsizetype At) const { return static_cast<qint16>(U16(At)); }
    quint32 U32(qsizetype At) const { return U16(At) | quint32(U16(At + 2)) << 16; }
    qsizetype Length() const { return Size; }
    // The same data up to End: fields of one record, past it read as 0.
    Bytes Upto(qsizetype End) const {
        return Bytes(reinterpret_cast<const char*>(Data), qBound(qsizetype(0), End, Size));
    }
    const char* At(qsizetype Offset) const { return reinterpret_cast<const char*>(Data) + Offset; }
    mutable bool Short = false;

private:
    const uchar* Data;
    qsizetype Size;
};

QColor ColorRef(quint32 C) {
    return QColor(int(C & 0xFF), int(C >> 8 & 0xFF), int(C >> 16 & 0xFF));
}

// A pen of a LOGPEN style (the low four bits), width in logical units.
QPen PenOf(quint32 Style, int Width, QColor Color) {
    QPen Value(Color, qMax(0, Width));
    Style &= 0x0F;
    Value.setStyle(Style == 5   ? Qt::NoPen
                   : Style == 1 ? Qt::DashLine
                   : Style == 2 ? Qt::DotLine
                   : Style == 3 ? Qt::DashDotLine
                   : Style == 4 ? Qt::DashDotDotLine
                                : Qt::SolidLine);
    return Value;
}

// A brush of a LOGBRUSH style: solid, none, or hatched.
QBrush BrushOf(quint32 Style, QColor Color, quint32 Hatch) {
    if (Style == 1) {
        return QBrush(Qt::NoBrush);
    }
    if (Style == 2) {
        static constexpr Qt::BrushStyle Hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                     Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        return QBrush(Color, Hatch < 6 ? Hatches[Hatch] : Qt::SolidPattern);
    }
    return QBrush(Color);
}

struct Pen {
    QPen Value;
};
struct Brush {
    QBrush Value;
};
struct Font {
    QFont Value;
    double Height = 0;  // logical units; < 0 the character height, > 0 the cell height
};
using Object = std::variant<std::monostate, Pen, Brush, Font>;

// A LOGFONT's height, weight, italic, underline, strike-out and face.
Font FontOf(double Height, int Weight, bool Italic, bool Underline, bool StrikeOut, const QString& Face) {
    Font F;
    F.Height = Height;
    F.Value.setWeight(Weight >= 600 ? QFont::Bold : QFont::Normal);
    F.Value.setItalic(Italic);
    F.Value.setUnderline(Underline);
    F.Value.setStrikeOut(StrikeOut);
    if (!Face.isEmpty()) {
        F.Value.setFamily(Face);
    }
    return F;
}

// A white image of Size at 96 pixels per inch.
QImage BlankImage(QSize Size) {
    QImage Image(Size, QImage::Format_RGB32);
    Image.setDotsPerMeterX(3780);
    Image.setDotsPerMeterY(3780);
    Image.fill(Qt::white);
    return Image;
}

constexpr int MaxObjects = 4096;
constexpr int MaxRecords = 200'000;  // records played of one metafile, so its drawing time is bounded
constexpr int MaxSavedStates = 64;   // SaveDC levels kept
// 32-bit coordinates of window origins and bitmap sources are kept within this, so that QRect
// and QPoint arithmetic on them cannot overflow.
constexpr qint32 MaxCoordinate = 1 << 28;

// The drawing state of a device context, over an image of the picture's shown size: the window
// (origin and extent in logical units) mapped onto the whole image, the object table, the
// selected pen, brush and font, text colour and alignment, the current position. Both players
// decode their records into it.
class Gdi {
public:
    Gdi(QImage& Image, int Objects) : Painter(&Image), Size(Image.size()) {
        Painter.setRenderHint(QPainter::Antialiasing, false);
        Table.assign(static_cast<size_t>(qBound(0, Objects, MaxObjects)), Object());
        State.PenValue = QPen(Qt::black, 0);
        State.PenValue.setCosmetic(true);
        State.BrushValue = QBrush(Qt::white);
        Map();
    }

    void SetWindowOrg(QPoint Org) {
        State.Org = Org;
        Map();
    }
    void SetWindowExt(QSize Ext) {
        State.Ext = Ext;
        Map();
    }
    void SetTextColor(QColor Color) { State.TextColor = Color; }
    void SetTextAlign(quint32 Align) { State.Align = Align; }
    // 1 alternate, 2 winding.
    void SetFillMode(quint32 Mode) { State.Fill = Mode == 2 ? Qt::WindingFill : Qt::OddEvenFill; }

    // The object at Index of the table (the first free slot for Index -1); out of the table, nothing.
    void Put(qint64 Index, Object O) {
        if (Index < 0) {
            for (Object& Slot : Table) {
                if (std::holds_alternative<std::monostate>(Slot)) {
                    Slot = std::move(O);
                    return;
                }
            }
            return;
        }
        if (Index < qint64(Table.size())) {
            Table[size_t(Index)] = std::move(O);
        }
    }
    void Delete(quint32 Index) {
        if (Index < Table.size()) {
            Table[Index] = Object();
        }
    }
    void Select(quint32 Index) {
        if (Index >= Table.size()) {
            return;
        }
        if (const auto* P = std::get_if<Pen>(&Table[Index])) {
            SelectPen(P->Value);
        } else if (const auto* B = std::get_if<Brush>(&Table[Index])) {
            State.BrushValue = B->Value;
        } else if (const auto* F = std::get_if<Font>(&Table[Index])) {
            State.FontValue = *F;
        }
    }
    // Stock objects: white, light grey, grey, dark grey, black and null brushes (0 to 5), white,
    // black and null pens (6 to 8), fonts (10 to 17, the default font).
    void SelectStock(quint32 Stock) {
        static constexpr int Greys[] = {255, 192, 128, 64, 0};
        if (Stock < 5) {
            State.BrushValue = QBrush(QColor(Greys[Stock], Greys[Stock], Greys[Stock]));
        } else if (Stock == 5) {
            State.BrushValue = QBrush(Qt::NoBrush);
        } else if (Stock == 6 || Stock == 7) {
            SelectPen(QPen(Stock == 6 ? Qt::white : Qt::black, 0));
        } else if (Stock == 8) {
            SelectPen(QPen(Qt::NoPen));
        } else if (Stock >= 10 && Stock <= 17) {
            State.FontValue = Font();
        }
    }

    // SaveDC, and RestoreDC: N > 0 the state saved N-th (1 the first), N < 0 the -N-th last.
    void Save() {
        if (Saved.size() < MaxSavedStates) {
            Saved.push_back(State);
        }
    }
    void Restore(int N) {
        const qint64 Count = qint64(Saved.size());
        const qint64 Keep = N < 0 ? Count + N : qint64(N) - 1;
        if (Keep < 0 || Keep >= Count) {
            return;
        }
        State = Saved[size_t(Keep)];
        Saved.resize(size_t(Keep));
        Map();
    }

    QPointF CurrentPoint() const { return Current; }
    void MoveTo(QPointF To) { Current = To; }
    void LineTo(QPointF To) {
        Shape();
        Painter.drawLine(Current, To);
        Current = To;
    }
    void Rectangle(const QRectF& R) {
        Shape();
        Painter.drawRect(R.normalized());
    }
    void RoundRect(const QRectF& R, QSizeF Corner) {
        Shape();
        Painter.drawRoundedRect(R.normalized(), Corner.width() / 2, Corner.height() / 2);
    }
    void Ellipse(const QRectF& R) {
        Shape();
        Painter.drawEllipse(R.normalized());
    }
    void Polygon(const QPolygonF& P) {
        Shape();
        Painter.drawPolygon(P, State.Fill);
    }
    void Polyline(const QPolygonF& P) {
        Shape();
        Painter.drawPolyline(P);
    }
    // Polygons filled as one shape.
    void PolyPolygon(const std::vector<QPolygonF>& Polygons) {
        QPainterPath Path;
        Path.setFillRule(State.Fill);
        for (const QPolygonF& P : Polygons) {
            Path.addPolygon(P);
            Path.closeSubpath();
        }
        Shape();
        Painter.drawPath(Path);
    }
    // Cubic Bézier curves from the first point (three points each), unfilled.
    void PolyBezier(const QPolygonF& P) {
        if (P.isEmpty()) {
            return;
        }
        QPainterPath Path(P.first());
        for (qsizetype I = 1; I + 2 < P.size(); I += 3) {
            Path.cubicTo(P[I], P[I + 1], P[I + 2]);
        }
        Shape();
        Painter.setBrush(Qt::NoBrush);
        Painter.drawPath(Path);
    }

    // Text at (X, Y) in logical units, in the selected font and text colour, aligned by the text
    // alignment; the background is left as it is.
    void Text(double X, double Y, const QString& S) {
        if (S.isEmpty()) {
            return;
        }
        // The font in device pixels, drawn without the map's scaling so glyphs keep their shape.
        QFont F = State.FontValue.Value;
        const double Height = std::abs(State.FontValue.Height) * Scale;
        F.setPixelSize(qMax(1, qRound(State.FontValue.Height > 0 ? Height * 0.8 : Height)));
        const QPointF At = Painter.transform().map(QPointF(X, Y));
        Painter.save();
        Painter.resetTransform();
        Painter.setFont(F);
        Painter.setPen(State.TextColor);
        const QFontMetricsF M(F, Painter.device());
        double Left = At.x();
        const double Width = M.horizontalAdvance(S);
        if ((State.Align & 6) == 6) {
            Left -= Width / 2;
        } else if (State.Align & 2) {
            Left -= Width;
        }
        const double Base = (State.Align & 24) == 24 ? At.y()
                            : (State.Align & 8)      ? At.y() - M.descent()
                                                     : At.y() + M.ascent();
        Painter.drawText(QPointF(Left, Base), S);
        Painter.restore();
        Drawn = true;
    }

    // A packed DIB stretched over Dest (logical units), from its Source rectangle (all of it when
    // empty).
    void Bitmap(const QByteArray& Dib, const QRectF& Dest, const QRect& Source) {
        const QImage Image = rtl::DibImage(Dib);
        if (Image.isNull()) {
            return;
        }
        const QRect From = Source.isEmpty() ? Image.rect() : Source.intersected(Image.rect());
        Painter.drawImage(Dest.normalized(), Image, From);
        Drawn = true;
    }

    bool Drawn = false;

private:
    struct DcState {
        QPoint Org;
        QSize Ext;
        QPen PenValue;
        QBrush BrushValue;
        Font FontValue;
        QColor TextColor = Qt::black;
        quint32 Align = 0;
        Qt::FillRule Fill = Qt::OddEvenFill;
    };

    void Map() {
        const double Sx = State.Ext.width() != 0 ? double(Size.width()) / State.Ext.width() : 1.0;
        const double Sy = State.Ext.height() != 0 ? double(Size.height()) / State.Ext.height() : 1.0;
        Scale = std::abs(Sy);
        Painter.setTransform(QTransform::fromScale(Sx, Sy).translate(-double(State.Org.x()), -double(State.Org.y())));
    }

    void SelectPen(QPen Value) {
        Value.setCosmetic(Value.width() == 0);
        State.PenValue = Value;
    }

    void Shape() {
        Painter.setPen(State.PenValue);
        Painter.setBrush(State.BrushValue);
        Drawn = true;
    }

    QPainter Painter;
    QSize Size;
    double Scale = 1;
    std::vector<Object> Table;
    DcState State;
    std::vector<DcState> Saved;
    QPointF Current;
};

// Windows metafile records (16-bit words, coordinates y before x in most records).
class WmfPlayer {
public:
    WmfPlayer(QImage& Image, const Bytes& Data, int Objects) : Dc(Image, Objects), All(Data), In(Data) {}

    bool Play(qsizetype Pos, const QRect& Bounds) {
        if (!Bounds.isEmpty()) {
            Dc.SetWindowOrg(Bounds.topLeft());
            Dc.SetWindowExt(Bounds.size());
        }
        for (int Count = 0; Count < MaxRecords && Pos + 6 <= All.Length(); ++Count) {
            const quint32 Words = All.U32(Pos);
            const quint16 Function = All.U16(Pos + 4);
            if (Words < 3 || Function == 0 || qint64(Words) * 2 > All.Length() - Pos) {
                break;
            }
            In = All.Upto(Pos + qsizetype(Words) * 2);
            Record(Function, Pos + 6, Pos + qsizetype(Words) * 2);
            Pos += qsizetype(Words) * 2;
        }
        return Dc.Drawn;
    }

private:
    QPointF Point(qsizetype At) const { return QPointF(In.S16(At + 2), In.S16(At)); }  // y then x

    // Points of a polygon: Count (x, y) pairs from At, as far as the record holds them.
    QPolygonF Points(qsizetype At, int Count, qsizetype End) const {
        QPolygonF P;
        for (int I = 0; I < Count && At + 4 * I + 4 <= End; ++I) {
            P << QPointF(In.S16(At + 4 * I), In.S16(At + 4 * I + 2));
        }
        return P;
    }

    void Text(double X, double Y, qsizetype Chars, int Count, qsizetype End) {
        if (Chars >= End || Count <= 0) {
            return;
        }
        Dc.Text(X, Y, rtl::codepage::Decode(QByteArray(In.At(Chars), qMin(qsizetype(Count), End - Chars))));
    }

    void Bitmap(qsizetype Dib, qsizetype End, const QRectF& Dest, const QRect& Source) {
        if (Dib < End) {
            Dc.Bitmap(QByteArray::fromRawData(In.At(Dib), End - Dib), Dest, Source);
        }
    }

    void Record(quint16 Function, qsizetype P, qsizetype End) {
        switch (Function) {
            case 0x020B:  // SetWindowOrg
                Dc.SetWindowOrg(QPoint(In.S16(P + 2), In.S16(P)));
                return;
            case 0x020C:  // SetWindowExt
                Dc.SetWindowExt(QSize(In.S16(P + 2), In.S16(P)));
                return;
            case 0x0209:  // SetTextColor
                Dc.SetTextColor(ColorRef(In.U32(P)));
                return;
            case 0x012E:  // SetTextAlign
                Dc.SetTextAlign(In.U16(P));
                return;
            case 0x0106:  // SetPolyFillMode
                Dc.SetFillMode(In.U16(P));
                return;
            case 0x001E:  // SaveDC
                Dc.Save();
                return;
            case 0x0127:  // RestoreDC
                Dc.Restore(In.S16(P));
                return;
            case 0x02FA:  // CreatePenIndirect: style, width (x, y), colour
                Dc.Put(-1, Pen{PenOf(In.U16(P), In.S16(P + 2), ColorRef(In.U32(P + 6)))});
                return;
            case 0x02FC:  // CreateBrushIndirect: style, colour, hatch
                Dc.Put(-1, Brush{BrushOf(In.U16(P), ColorRef(In.U32(P + 2)), In.U16(P + 6))});
                return;
            case 0x02FB: {  // CreateFontIndirect
                const qsizetype Face = P + 18;
                QByteArray Name;
                for (qsizetype I = Face; I < End && I < Face + 32 && *In.At(I) != 0; ++I) {
                    Name.append(*In.At(I));
                }
                Dc.Put(-1, FontOf(In.S16(P), In.S16(P + 8), In.U16(P + 10) & 0xFF, In.U16(P + 10) >> 8,
                                  In.U16(P + 12) & 0xFF, rtl::codepage::Decode(Name)));
                return;
            }
            case 0x012D:  // SelectObject
                Dc.Select(In.U16(P));
                return;
            case 0x01F0:  // DeleteObject
                Dc.Delete(In.U16(P));
                return;
            case 0x0214:  // MoveTo
                Dc.MoveTo(Point(P));
                return;
            case 0x0213:  // LineTo
                Dc.LineTo(Point(P));
                return;
            case 0x041B:    // Rectangle
            case 0x0418: {  // Ellipse
                const QRectF R(QPointF(In.S16(P + 6), In.S16(P + 4)), QPointF(In.S16(P + 2), In.S16(P)));
                if (Function == 0x041B) {
                    Dc.Rectangle(R);
                } else {
                    Dc.Ellipse(R);
                }
                return;
            }
            case 0x0324:    // Polygon
            case 0x0325: {  // Polyline
                const QPolygonF Poly = Points(P + 2, In.U16(P), End);
                if (Function == 0x0324) {
                    Dc.Polygon(Poly);
                } else {
                    Dc.Polyline(Poly);
                }
                return;
            }
            case 0x0521:  // TextOut: count, text (even length), y, x
            {
                const int Count = In.S16(P);
                const qsizetype After = P + 2 + ((qMax(0, Count) + 1) & ~1);
                Text(In.S16(After + 2), In.S16(After), P + 2, Count, End);
                return;
            }
            case 0x0A32: {  // ExtTextOut: y, x, count, options, [rectangle], text
                const quint16 Options = In.U16(P + 6);
                const qsizetype Chars = P + 8 + ((Options & 6) ? 8 : 0);
                Text(In.S16(P + 2), In.S16(P), Chars, In.S16(P + 4), End);
                return;
            }
            case 0x0F43: {  // StretchDIB
                const QRect Source(In.S16(P + 12), In.S16(P + 10), In.S16(P + 8), In.S16(P + 6));
                const QRectF Dest(In.S16(P + 20), In.S16(P + 18), In.S16(P + 16), In.S16(P + 14));
                Bitmap(P + 22, End, Dest, Source);
                return;
            }
            case 0x0B41: {  // DIBStretchBlt
                const QRect Source(In.S16(P + 10), In.S16(P + 8), In.S16(P + 6), In.S16(P + 4));
                const QRectF Dest(In.S16(P + 18), In.S16(P + 16), In.S16(P + 14), In.S16(P + 12));
                Bitmap(P + 20, End, Dest, Source);
                return;
            }
            case 0x0940: {  // DIBBitBlt
                const QRect Source(In.S16(P + 6), In.S16(P + 4), In.S16(P + 10), In.S16(P + 8));
                const QRectF Dest(In.S16(P + 14), In.S16(P + 12), In.S16(P + 10), In.S16(P + 8));
                Bitmap(P + 16, End, Dest, Source);
                return;
            }
            default:
                return;  // records that change nothing we draw
        }
    }

    Gdi Dc;
    const Bytes& All;
    Bytes In;  // the record being played
};

// Enhanced metafile records (32-bit type and length, then the record's fields; offsets below are
// from the record's start).
class EmfPlayer {
public:
    EmfPlayer(QImage& Image, const Bytes& Data, int Objects) : Dc(Image, Objects), All(Data), In(Data) {}

    bool Play(const QRect& Bounds) {
        Dc.SetWindowOrg(Bounds.topLeft());
        Dc.SetWindowExt(Bounds.size());
        qsizetype Pos = 0;
        for (int Count = 0; Count < MaxRecords && Pos + 8 <= All.Length(); ++Count) {
            const quint32 Type = All.U32(Pos);
            const quint32 Length = All.U32(Pos + 4);
            if (Length < 8 || Length % 4 != 0 || qint64(Length) > All.Length() - Pos) {
                break;
            }
            if (Type == 14) {  // EMR_EOF
                break;
            }
            In = All.Upto(Pos + Length);
            Record(Type, Pos, Pos + Length);
            Pos += Length;
        }
        return Dc.Drawn;
    }

private:
    qint32 S32(qsizetype At) const { return static_cast<qint32>(In.U32(At)); }
    // A source rectangle of a bitmap; its fields kept within reach of QRect's arithmetic.
    QRect Source(qsizetype X, qsizetype Y, qsizetype W, qsizetype H) const {
        const auto Field = [this](qsizetype At) { return qBound(-MaxCoordinate, S32(At), MaxCoordinate); };
        return QRect(Field(X), Field(Y), Field(W), Field(H));
    }
    // A field of Size bytes at At that lies inside the record [P, End).
    static bool Inside(qsizetype At, qint64 Size, qsizetype End) { return Size >= 0 && At + Size <= End; }
    QPointF Point(qsizetype At) const { return QPointF(S32(At), S32(At + 4)); }
    QRectF Box(qsizetype At) const { return QRectF(Point(At), Point(At + 8)); }

    // Count points from At, 32-bit (POINTL) or 16-bit (POINTS), as far as the record holds them.
    QPolygonF Points(qsizetype At, quint32 Count, bool Short, qsizetype End) const {
        const int Step = Short ? 4 : 8;
        const qint64 Fit = qMax<qint64>(0, (End - At) / Step);
        const qint64 N = qMin<qint64>(Count, Fit);
        QPolygonF P;
        P.reserve(N);
        for (qint64 I = 0; I < N; ++I) {
            const qsizetype Q = At + I * Step;
            P << (Short ? QPointF(In.S16(Q), In.S16(Q + 2)) : Point(Q));
        }
        return P;
    }

    // EMR_POLY...: bounds, count, points.
    QPolygonF PolyPoints(qsizetype P, qsizetype End, bool Short) const {
        return Points(P + 28, In.U32(P + 24), Short, End);
    }

    // EMR_POLYPOLY...: bounds, polygons, points in all, the count of each, the points.
    std::vector<QPolygonF> PolyPolyPoints(qsizetype P, qsizetype End, bool Short) const {
        const quint32 Polygons = In.U32(P + 24);
        std::vector<QPolygonF> Result;
        if (!Inside(P + 32, qint64(Polygons) * 4, End)) {
            return Result;
        }
        qsizetype At = P + 32 + qsizetype(Polygons) * 4;
        const int Step = Short ? 4 : 8;
        for (quint32 I = 0; I < Polygons && At < End; ++I) {
            const quint32 Count = In.U32(P + 32 + qsizetype(I) * 4);
            Result.push_back(Points(At, Count, Short, End));
            At += qsizetype(qMin<qint64>(Count, (End - At) / Step)) * Step;
        }
        return Result;
    }

    // The bitmap of a record: its header and bits, each inside the record.
    void Bitmap(qsizetype P, qsizetype End, qsizetype Fields, const QRectF& Dest, const QRect& Source) {
        const quint32 HeaderAt = In.U32(Fields), HeaderSize = In.U32(Fields + 4);
        const quint32 BitsAt = In.U32(Fields + 8), BitsSize = In.U32(Fields + 12);
        if (HeaderSize == 0 || !Inside(P + HeaderAt, HeaderSize, End) || !Inside(P + BitsAt, BitsSize, End)) {
            return;
        }
        Dc.Bitmap(QByteArray(In.At(P + HeaderAt), HeaderSize) + QByteArray(In.At(P + BitsAt), BitsSize), Dest,
                  Source);
    }

    // EMR_EXTTEXTOUTA/W: the EMRTEXT at 36: reference point, characters, offset of the string.
    void Text(qsizetype P, qsizetype End, bool Wide) {
        const quint32 Chars = In.U32(P + 44);
        const quint32 Offset = In.U32(P + 48);
        const qint64 Bytes = qint64(Chars) * (Wide ? 2 : 1);
        if (!Inside(P + Offset, Bytes, End)) {
            return;
        }
        QString S;
        if (Wide) {
            S.reserve(qsizetype(Chars));
            for (quint32 I = 0; I < Chars; ++I) {
                S.append(QChar(In.U16(P + Offset + 2 * qsizetype(I))));
            }
        } else {
            S = rtl::codepage::Decode(QByteArray(In.At(P + Offset), qsizetype(Chars)));
        }
        Dc.Text(S32(P + 36), S32(P + 40), S);
    }

    void Record(quint32 Type, qsizetype P, qsizetype End) {
        switch (Type) {
            case 9:  // EMR_SETWINDOWEXTEX
                Dc.SetWindowExt(QSize(S32(P + 8), S32(P + 12)));
                return;
            case 10:  // EMR_SETWINDOWORGEX
                Dc.SetWindowOrg(QPoint(S32(P + 8), S32(P + 12)));
                return;
            case 19:  // EMR_SETPOLYFILLMODE
                Dc.SetFillMode(In.U32(P + 8));
                return;
            case 22:  // EMR_SETTEXTALIGN
                Dc.SetTextAlign(In.U32(P + 8));
                return;
            case 24:  // EMR_SETTEXTCOLOR
                Dc.SetTextColor(ColorRef(In.U32(P + 8)));
                return;
            case 27:  // EMR_MOVETOEX
                Dc.MoveTo(Point(P + 8));
                return;
            case 54:  // EMR_LINETO
                Dc.LineTo(Point(P + 8));
                return;
            case 33:  // EMR_SAVEDC
                Dc.Save();
                return;
            case 34:  // EMR_RESTOREDC
                Dc.Restore(S32(P + 8));
                return;
            case 37: {  // EMR_SELECTOBJECT: an index, or a stock object with the high bit set
                const quint32 Index = In.U32(P + 8);
                if (Index & 0x80000000u) {
                    Dc.SelectStock(Index & 0x7FFFFFFFu);
                } else {
                    Dc.Select(Index);
                }
                return;
            }
            case 40:  // EMR_DELETEOBJECT
                Dc.Delete(In.U32(P + 8));
                return;
            case 38:  // EMR_CREATEPEN: index, LOGPEN (style, width as a point, colour)
                Dc.Put(In.U32(P + 8), Pen{PenOf(In.U32(P + 12), S32(P + 16), ColorRef(In.U32(P + 24)))});
                return;
            case 95: {  // EMR_EXTCREATEPEN: index, bitmap fields, LOGPENEX (style, width, brush style, colour)
                const bool NoBrush = In.U32(P + 36) == 1;
                Dc.Put(In.U32(P + 8), Pen{NoBrush ? QPen(Qt::NoPen)
                                                  : PenOf(In.U32(P + 28), S32(P + 32), ColorRef(In.U32(P + 40)))});
                return;
            }
            case 39:  // EMR_CREATEBRUSHINDIRECT: index, LOGBRUSH (style, colour, hatch)
                Dc.Put(In.U32(P + 8), Brush{BrushOf(In.U32(P + 12), ColorRef(In.U32(P + 16)), In.U32(P + 20))});
                return;
            case 82: {  // EMR_EXTCREATEFONTINDIRECTW: index, LOGFONTW, face of 32 UTF-16 characters at 40
                QString Face;
                for (qsizetype I = P + 40; I + 2 <= End && I < P + 104 && In.U16(I) != 0; I += 2) {
                    Face.append(QChar(In.U16(I)));
                }
                Dc.Put(In.U32(P + 8), FontOf(S32(P + 12), S32(P + 28), In.U8(P + 32) != 0, In.U8(P + 33) != 0,
                                             In.U8(P + 34) != 0, Face));
                return;
            }
            case 42:  // EMR_ELLIPSE
                Dc.Ellipse(Box(P + 8));
                return;
            case 43:  // EMR_RECTANGLE
                Dc.Rectangle(Box(P + 8));
                return;
            case 44:  // EMR_ROUNDRECT: box, corner size
                Dc.RoundRect(Box(P + 8), QSizeF(S32(P + 24), S32(P + 28)));
                return;
            case 3:   // EMR_POLYGON
            case 86:  // EMR_POLYGON16
                Dc.Polygon(PolyPoints(P, End, Type == 86));
                return;
            case 4:   // EMR_POLYLINE
            case 87:  // EMR_POLYLINE16
                Dc.Polyline(PolyPoints(P, End, Type == 87));
                return;
            case 2:   // EMR_POLYBEZIER
            case 85:  // EMR_POLYBEZIER16
                Dc.PolyBezier(PolyPoints(P, End, Type == 85));
                return;
            case 6:     // EMR_POLYLINETO
            case 89:    // EMR_POLYLINETO16
            case 5:     // EMR_POLYBEZIERTO
            case 88: {  // EMR_POLYBEZIERTO16: from the current point, which moves to the last
                QPolygonF Poly = PolyPoints(P, End, Type == 89 || Type == 88);
                if (!Poly.isEmpty()) {
                    Poly.prepend(Dc.CurrentPoint());
                    if (Type == 5 || Type == 88) {
                        Dc.PolyBezier(Poly);
                    } else {
                        Dc.Polyline(Poly);
                    }
                    Dc.MoveTo(Poly.last());
                }
                return;
            }
            case 8:   // EMR_POLYPOLYGON
            case 91:  // EMR_POLYPOLYGON16
                Dc.PolyPolygon(PolyPolyPoints(P, End, Type == 91));
                return;
            case 7:     // EMR_POLYPOLYLINE
            case 90: {  // EMR_POLYPOLYLINE16
                for (const QPolygonF& Poly : PolyPolyPoints(P, End, Type == 90)) {
                    Dc.Polyline(Poly);
                }
                return;
            }
            case 83:  // EMR_EXTTEXTOUTA
            case 84:  // EMR_EXTTEXTOUTW
                Text(P, End, Type == 84);
                return;
            case 81:  // EMR_STRETCHDIBITS
                Bitmap(P, End, P + 48, QRectF(S32(P + 24), S32(P + 28), S32(P + 72), S32(P + 76)),
                       Source(P + 32, P + 36, P + 40, P + 44));
                return;
            case 77:  // EMR_STRETCHBLT
                Bitmap(P, End, P + 84, QRectF(S32(P + 24), S32(P + 28), S32(P + 32), S32(P + 36)),
                       Source(P + 44, P + 48, P + 100, P + 104));
                return;
            case 76:  // EMR_BITBLT: the source as large as the destination
                Bitmap(P, End, P + 84, QRectF(S32(P + 24), S32(P + 28), S32(P + 32), S32(P + 36)),
                       Source(P + 44, P + 48, P + 32, P + 36));
                return;
            default:
                return;  // records that change nothing we draw
        }
    }

    Gdi Dc;
    const Bytes& All;
    Bytes In;  // the record being played
};

}  // namespace

namespace rtl {

QImage DibImage(const QByteArray& Dib) {
    const Bytes In(Dib.constData(), Dib.size());
    const quint32 HeaderSize = In.U32(0);
    qint64 Width = 0;
    qint64 Height = 0;
    int Bits = 0;
    quint32 Colors = 0;
    int Entry = 4;
    quint32 Masks = 0;
    if (HeaderSize == 12) {
        Width = In.U16(4);
        Height = In.U16(6);
        Bits = In.U16(10);
        Entry = 3;
    } else if (HeaderSize >= 40 && HeaderSize <= 124) {
        Width = static_cast<qint32>(In.U32(4));
        Height = std::abs(static_cast<qint64>(static_cast<qint32>(In.U32(8))));
        Bits = In.U16(14);
        Colors = In.U32(32);
        Masks = HeaderSize == 40 && In.U32(16) == 3 ? 12 : 0;  // BI_BITFIELDS after a short header
    } else {
        return {};
    }
    if (In.Short || Width <= 0 || Height <= 0 || Width * Height > RtfMaxPicturePixels) {
        return {};
    }
    if (Colors == 0 && Bits > 0 && Bits <= 8) {
        Colors = 1u << Bits;
    }
    const qint64 Offset = 14 + qint64(HeaderSize) + Masks + qint64(qMin<quint32>(Colors, 256)) * Entry;
    if (Offset > 14 + Dib.size()) {
        return {};
    }
    // The file header a BMP reader expects before the packed DIB.
    QByteArray File("BM");
    const auto Put32 = [&File](quint32 V) {
        for (int I = 0; I < 4; ++I) {
            File.append(static_cast<char>(V >> (8 * I) & 0xFF));
        }
    };
    Put32(quint32(14 + Dib.size()));
    Put32(0);
    Put32(quint32(Offset));
    File.append(Dib);
    return QImage::fromData(File, "BMP");
}

QImage MetafileImage(const QByteArray& Wmf, QSize Size) {
    if (Size.isEmpty() || qint64(Size.width()) * Size.height() > RtfMaxPicturePixels) {
        return {};
    }
    const Bytes In(Wmf.constData(), Wmf.size());
    qsizetype Pos = 0;
    QRect Bounds;
    if (In.U32(0) == 0x9AC6CDD7) {  // placeable header: the picture's bounds
        Bounds = QRect(QPoint(In.S16(6), In.S16(8)), QPoint(In.S16(10) - 1, In.S16(12) - 1));
        Pos = 22;
    }
    const quint16 Type = In.U16(Pos);
    const quint16 HeaderWords = In.U16(Pos + 2);
    if (In.Short || (Type != 1 && Type != 2) || HeaderWords != 9) {
        return {};
    }
    QImage Image = BlankImage(Size);
    bool Drawn = false;
    {
        WmfPlayer Player(Image, In, In.U16(Pos + 10));
        Drawn = Player.Play(Pos + 18, Bounds);
    }
    return Drawn ? Image : QImage();
}

QImage EnhancedMetafileImage(const QByteArray& Emf, QSize Size) {
    if (Size.isEmpty() || qint64(Size.width()) * Size.height() > RtfMaxPicturePixels) {
        return {};
    }
    const Bytes In(Emf.constData(), Emf.size());
    if (In.U32(0) != 1 || In.U32(40) != 0x464D4520 || In.Short) {  // EMR_HEADER, " EMF"
        return {};
    }
    const auto S32 = [&In](qsizetype At) {
        return qBound(-MaxCoordinate, static_cast<qint32>(In.U32(At)), MaxCoordinate);
    };
    // Device bounds of the picture, inclusive; the handles the object table holds.
    const QRect Bounds(QPoint(S32(8), S32(12)), QPoint(S32(16), S32(20)));
    QImage Image = BlankImage(Size);
    bool Drawn = false;
    {
        EmfPlayer Player(Image, In, In.U16(56));
        Drawn = Player.Play(Bounds);
    }
    return Drawn ? Image : QImage();
}

}  // namespace rtl
