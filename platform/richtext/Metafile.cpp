#include "platform/richtext/Metafile.h"

#include <QFont>
#include <QPainter>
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
    qint16 S16(qsizetype At) const { return static_cast<qint16>(U16(At)); }
    quint32 U32(qsizetype At) const { return U16(At) | quint32(U16(At + 2)) << 16; }
    qsizetype Length() const { return Size; }
    const char* At(qsizetype Offset) const { return reinterpret_cast<const char*>(Data) + Offset; }
    mutable bool Short = false;

private:
    const uchar* Data;
    qsizetype Size;
};

QColor ColorRef(quint32 C) {
    return QColor(int(C & 0xFF), int(C >> 8 & 0xFF), int(C >> 16 & 0xFF));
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

constexpr int MaxObjects = 4096;
constexpr int MaxRecords = 200'000;  // records played of one metafile, so its drawing time is bounded

class Player {
public:
    Player(QImage& Image, const Bytes& In) : Painter(&Image), In(In) {
        Painter.setRenderHint(QPainter::Antialiasing, false);
        CurrentPen = QPen(Qt::black, 0);
        CurrentBrush = QBrush(Qt::white);
        Size = Image.size();
    }

    bool Play(qsizetype Pos, int Objects, const QRect& Bounds) {
        Table.assign(static_cast<size_t>(qBound(0, Objects, MaxObjects)), Object());
        if (!Bounds.isEmpty()) {
            Org = Bounds.topLeft();
            Ext = Bounds.size();
        }
        Map();
        for (int Count = 0; Count < MaxRecords && Pos + 6 <= In.Length(); ++Count) {
            const quint32 Words = In.U32(Pos);
            const quint16 Function = In.U16(Pos + 4);
            if (Words < 3 || Function == 0 || qint64(Words) * 2 > In.Length() - Pos) {
                break;
            }
            Record(Function, Pos + 6, Pos + qsizetype(Words) * 2);
            Pos += qsizetype(Words) * 2;
        }
        return Drawn;
    }

private:
    void Map() {
        const double Sx = Ext.width() != 0 ? double(Size.width()) / Ext.width() : 1.0;
        const double Sy = Ext.height() != 0 ? double(Size.height()) / Ext.height() : 1.0;
        Scale = std::abs(Sy);
        Painter.setTransform(QTransform::fromScale(Sx, Sy).translate(-Org.x(), -Org.y()));
    }

    QPointF Point(qsizetype At) const { return QPointF(In.S16(At + 2), In.S16(At)); }  // y then x

    // Points of a polygon: Count (x, y) pairs from At, as far as the record holds them.
    QPolygonF Points(qsizetype At, int Count, qsizetype End) const {
        QPolygonF P;
        for (int I = 0; I < Count && At + 4 * I + 4 <= End; ++I) {
            P << QPointF(In.S16(At + 4 * I), In.S16(At + 4 * I + 2));
        }
        return P;
    }

    void Store(Object O) {
        for (Object& Slot : Table) {
            if (std::holds_alternative<std::monostate>(Slot)) {
                Slot = std::move(O);
                return;
            }
        }
    }

    void Shape() {
        Painter.setPen(CurrentPen);
        Painter.setBrush(CurrentBrush);
        Drawn = true;
    }

    void Bitmap(qsizetype Dib, qsizetype End, const QRectF& Dest, const QRect& Source) {
        const QImage Image = rtl::DibImage(QByteArray::fromRawData(In.At(Dib), End - Dib));
        if (Image.isNull()) {
            return;
        }
        const QRect From = Source.isEmpty() ? Image.rect() : Source.intersected(Image.rect());
        Painter.drawImage(Dest.normalized(), Image, From);
        Drawn = true;
    }

    void Text(double X, double Y, qsizetype Chars, int Count, qsizetype End) {
        Count = int(qBound(qsizetype(0), qsizetype(Count), End - Chars));
        if (Count == 0) {
            return;
        }
        const QString S = rtl::codepage::Decode(QByteArray(In.At(Chars), Count));
        // The font in device pixels, drawn without the map's scaling so glyphs keep their shape.
        QFont F = CurrentFont.Value;
        const double Height = std::abs(CurrentFont.Height) * Scale;
        F.setPixelSize(qMax(1, qRound(CurrentFont.Height > 0 ? Height * 0.8 : Height)));
        const QPointF At = Painter.transform().map(QPointF(X, Y));
        Painter.save();
        Painter.resetTransform();
        Painter.setFont(F);
        Painter.setPen(TextColor);
        const QFontMetricsF M(F, Painter.device());
        double Left = At.x();
        const double Width = M.horizontalAdvance(S);
        if ((Align & 6) == 6) {
            Left -= Width / 2;
        } else if (Align & 2) {
            Left -= Width;
        }
        const double Base = (Align & 24) == 24 ? At.y()
                            : (Align & 8)      ? At.y() - M.descent()
                                               : At.y() + M.ascent();
        Painter.drawText(QPointF(Left, Base), S);
        Painter.restore();
        Drawn = true;
    }

    void Record(quint16 Function, qsizetype P, qsizetype End) {
        switch (Function) {
            case 0x020B:  // SetWindowOrg
                Org = QPoint(In.S16(P + 2), In.S16(P));
                Map();
                return;
            case 0x020C:  // SetWindowExt
                Ext = QSize(In.S16(P + 2), In.S16(P));
                Map();
                return;
            case 0x0209:  // SetTextColor
                TextColor = ColorRef(In.U32(P));
                return;
            case 0x012E:  // SetTextAlign
                Align = In.U16(P);
                return;
            case 0x02FA: {  // CreatePenIndirect
                const quint16 Style = In.U16(P) & 0x0F;
                QPen Value(ColorRef(In.U32(P + 6)), qMax(0, int(In.S16(P + 2))));
                Value.setStyle(Style == 5   ? Qt::NoPen
                               : Style == 1 ? Qt::DashLine
                               : Style == 2 ? Qt::DotLine
                               : Style == 3 ? Qt::DashDotLine
                               : Style == 4 ? Qt::DashDotDotLine
                                            : Qt::SolidLine);
                Store(Pen{Value});
                return;
            }
            case 0x02FC: {  // CreateBrushIndirect
                const quint16 Style = In.U16(P);
                Store(Brush{Style == 1 ? QBrush(Qt::NoBrush) : QBrush(ColorRef(In.U32(P + 2)))});
                return;
            }
            case 0x02FB: {  // CreateFontIndirect
                Font F;
                F.Height = In.S16(P);
                const qint16 Weight = In.S16(P + 8);
                F.Value.setWeight(Weight >= 600 ? QFont::Bold : QFont::Normal);
                F.Value.setItalic(In.U16(P + 10) & 0xFF);
                F.Value.setUnderline(In.U16(P + 10) >> 8);
                F.Value.setStrikeOut(In.U16(P + 12) & 0xFF);
                const qsizetype Face = P + 18;
                QByteArray Name;
                for (qsizetype I = Face; I < End && I < Face + 32 && *In.At(I) != 0; ++I) {
                    Name.append(*In.At(I));
                }
                if (!Name.isEmpty()) {
                    F.Value.setFamily(rtl::codepage::Decode(Name));
                }
                Store(F);
                return;
            }
            case 0x012D: {  // SelectObject
                const quint16 Index = In.U16(P);
                if (Index < Table.size()) {
                    const Object& O = Table[Index];
                    if (const auto* Value = std::get_if<Pen>(&O)) {
                        CurrentPen = Value->Value;
                        CurrentPen.setCosmetic(CurrentPen.width() == 0);
                    } else if (const auto* B = std::get_if<Brush>(&O)) {
                        CurrentBrush = B->Value;
                    } else if (const auto* F = std::get_if<Font>(&O)) {
                        CurrentFont = *F;
                    }
                }
                return;
            }
            case 0x01F0: {  // DeleteObject
                const quint16 Index = In.U16(P);
                if (Index < Table.size()) {
                    Table[Index] = Object();
                }
                return;
            }
            case 0x0214:  // MoveTo
                Current = Point(P);
                return;
            case 0x0213: {  // LineTo
                const QPointF To = Point(P);
                Shape();
                Painter.drawLine(Current, To);
                Current = To;
                return;
            }
            case 0x041B:    // Rectangle
            case 0x0418: {  // Ellipse
                const QRectF R(QPointF(In.S16(P + 6), In.S16(P + 4)), QPointF(In.S16(P + 2), In.S16(P)));
                Shape();
                if (Function == 0x041B) {
                    Painter.drawRect(R.normalized());
                } else {
                    Painter.drawEllipse(R.normalized());
                }
                return;
            }
            case 0x0324:    // Polygon
            case 0x0325: {  // Polyline
                const QPolygonF Poly = Points(P + 2, In.U16(P), End);
                Shape();
                if (Function == 0x0324) {
                    Painter.drawPolygon(Poly);
                } else {
                    Painter.drawPolyline(Poly);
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

    QPainter Painter;
    const Bytes& In;
    QSize Size;
    QPoint Org;
    QSize Ext;
    double Scale = 1;
    std::vector<Object> Table;
    QPen CurrentPen;
    QBrush CurrentBrush;
    Font CurrentFont;
    QColor TextColor = Qt::black;
    quint16 Align = 0;
    QPointF Current;
    bool Drawn = false;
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
    const int Objects = In.U16(Pos + 10);
    QImage Image(Size, QImage::Format_RGB32);
    Image.setDotsPerMeterX(3780);
    Image.setDotsPerMeterY(3780);
    Image.fill(Qt::white);
    bool Drawn = false;
    {
        Player P(Image, In);
        Drawn = P.Play(Pos + 18, Objects, Bounds);
    }
    return Drawn ? Image : QImage();
}

QImage EnhancedMetafileImage(const QByteArray& Emf, QSize Size) {
    if (Size.isEmpty() || qint64(Size.width()) * Size.height() > RtfMaxPicturePixels) {
        return {};
    }
    const Bytes In(Emf.constData(), Emf.size());
    const auto S32 = [&In](qsizetype At) { return static_cast<qint32>(In.U32(At)); };
    if (In.U32(0) != 1 || In.U32(40) != 0x464D4520 || In.Short) {  // EMR_HEADER, " EMF"
        return {};
    }
    // Device bounds of the picture, inclusive.
    QRect Window(QPoint(S32(8), S32(12)), QPoint(S32(16), S32(20)));
    QImage Image(Size, QImage::Format_RGB32);
    Image.setDotsPerMeterX(3780);
    Image.setDotsPerMeterY(3780);
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    bool Drawn = false;
    const auto Map = [&](const QRectF& R) {
        const double Sx = Window.width() > 0 ? double(Size.width()) / Window.width() : 1.0;
        const double Sy = Window.height() > 0 ? double(Size.height()) / Window.height() : 1.0;
        return QRectF((R.x() - Window.x()) * Sx, (R.y() - Window.y()) * Sy, R.width() * Sx, R.height() * Sy);
    };
    // A record's bitmap: its header and bits, each inside the record.
    const auto Bitmap = [&](qsizetype Record, qsizetype Length, qsizetype Fields, const QRectF& Dest,
                            const QRect& Source) {
        const quint32 HeaderAt = In.U32(Fields), HeaderSize = In.U32(Fields + 4);
        const quint32 BitsAt = In.U32(Fields + 8), BitsSize = In.U32(Fields + 12);
        if (HeaderSize == 0 || qint64(HeaderAt) + HeaderSize > Length || qint64(BitsAt) + BitsSize > Length) {
            return;
        }
        const QImage Dib = DibImage(QByteArray(In.At(Record + HeaderAt), HeaderSize) +
                                    QByteArray(In.At(Record + BitsAt), BitsSize));
        if (Dib.isNull()) {
            return;
        }
        const QRect From = Source.isEmpty() ? Dib.rect() : Source.intersected(Dib.rect());
        Painter.drawImage(Map(Dest).normalized(), Dib, From);
        Drawn = true;
    };
    qsizetype Pos = 0;
    for (int Count = 0; Count < MaxRecords && Pos + 8 <= In.Length(); ++Count) {
        const quint32 Type = In.U32(Pos);
        const quint32 Length = In.U32(Pos + 4);
        if (Length < 8 || Length % 4 != 0 || qint64(Length) > In.Length() - Pos) {
            break;
        }
        switch (Type) {
            case 9:  // EMR_SETWINDOWEXTEX
                Window.setSize(QSize(S32(Pos + 8), S32(Pos + 12)));
                break;
            case 10:  // EMR_SETWINDOWORGEX
                Window.moveTopLeft(QPoint(S32(Pos + 8), S32(Pos + 12)));
                break;
            case 81:  // EMR_STRETCHDIBITS
                Bitmap(Pos, Length, Pos + 48,
                       QRectF(S32(Pos + 24), S32(Pos + 28), S32(Pos + 72), S32(Pos + 76)),
                       QRect(S32(Pos + 32), S32(Pos + 36), S32(Pos + 40), S32(Pos + 44)));
                break;
            case 77:  // EMR_STRETCHBLT
                Bitmap(Pos, Length, Pos + 84,
                       QRectF(S32(Pos + 24), S32(Pos + 28), S32(Pos + 32), S32(Pos + 36)),
                       QRect(S32(Pos + 44), S32(Pos + 48), S32(Pos + 100), S32(Pos + 104)));
                break;
            default:
                break;
        }
        if (Type == 14) {  // EMR_EOF
            break;
        }
        Pos += Length;
    }
    Painter.end();
    return Drawn ? Image : QImage();
}

}  // namespace rtl
