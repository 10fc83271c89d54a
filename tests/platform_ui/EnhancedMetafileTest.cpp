// Enhanced metafiles of rich texts: shapes, pens, brushes, fonts and text drawn as the records
// say, in the window mapped onto the picture; damaged records bounded.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QtEndian>
#include <initializer_list>

#include "TarnexPaths.h"
#include "platform/richtext/Metafile.h"
#include "platform/richtext/RichTextDocument.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/TestUtil.h"

namespace {

// An enhanced metafile built record by record: a header for Bounds (device pixels, inclusive)
// with Handles object slots, the records, an EMR_EOF.
class EmfWriter {
public:
    EmfWriter(QRect Bounds, int Handles) : FBounds(Bounds), FHandles(Handles) {}

    // A record of 32-bit fields after its type and length, then Tail padded to 4 bytes.
    EmfWriter& Record(quint32 Type, std::initializer_list<qint32> Fields, QByteArray Tail = {}) {
        QByteArray Body;
        for (const qint32 F : Fields) {
            Put32(Body, quint32(F));
        }
        Body += Tail;
        while (Body.size() % 4 != 0) {
            Body.append('\0');
        }
        Put32(FRecords, Type);
        Put32(FRecords, quint32(8 + Body.size()));
        FRecords += Body;
        ++FCount;
        return *this;
    }
    // The same record with its length field set to Length (a record that lies about its size).
    EmfWriter& Lying(quint32 Type, quint32 Length) {
        Put32(FRecords, Type);
        Put32(FRecords, Length);
        ++FCount;
        return *this;
    }

    EmfWriter& Pen(int Index, int Style, int Width, QRgb Color) {
        return Record(38, {Index, Style, Width, 0, qint32(ColorRef(Color))});
    }
    EmfWriter& Brush(int Index, int Style, QRgb Color, int Hatch = 0) {
        return Record(39, {Index, Style, qint32(ColorRef(Color)), Hatch});
    }
    EmfWriter& Select(quint32 Index) { return Record(37, {qint32(Index)}); }
    EmfWriter& Stock(int Stock) { return Select(0x80000000u | quint32(Stock)); }
    EmfWriter& Box(quint32 Type, int Left, int Top, int Right, int Bottom) {
        return Record(Type, {Left, Top, Right, Bottom});
    }
    // EMR_POLYGON16 / EMR_POLYLINE16 with Count claimed and the points given.
    EmfWriter& Poly16(quint32 Type, std::initializer_list<QPoint> Points, qint32 Count = -1) {
        QByteArray Tail;
        for (const QPoint& P : Points) {
            Put16(Tail, quint16(P.x()));
            Put16(Tail, quint16(P.y()));
        }
        return Record(Type, {0, 0, 0, 0, Count < 0 ? qint32(Points.size()) : Count}, Tail);
    }
    // EMR_POLYLINE with 32-bit points.
    EmfWriter& Polyline(std::initializer_list<QPoint> Points) {
        QByteArray Tail;
        for (const QPoint& P : Points) {
            Put32(Tail, quint32(P.x()));
            Put32(Tail, quint32(P.y()));
        }
        return Record(4, {0, 0, 0, 0, qint32(Points.size())}, Tail);
    }
    // EMR_POLYPOLYGON16 of squares of Side from each corner.
    EmfWriter& Squares(std::initializer_list<QPoint> Corners, int Side) {
        QByteArray Tail;
        for (size_t I = 0; I < Corners.size(); ++I) {
            Put32(Tail, 4);
        }
        for (const QPoint& C : Corners) {
            for (const QPoint& P : {C, C + QPoint(Side, 0), C + QPoint(Side, Side), C + QPoint(0, Side)}) {
                Put16(Tail, quint16(P.x()));
                Put16(Tail, quint16(P.y()));
            }
        }
        return Record(91, {0, 0, 0, 0, qint32(Corners.size()), qint32(4 * Corners.size())}, Tail);
    }
    // EMR_EXTCREATEFONTINDIRECTW: height, weight, italic, face.
    EmfWriter& Font(int Index, int Height, int Weight, bool Italic, const QString& Face) {
        QByteArray Tail;
        Put32(Tail, quint32(Height));
        Put32(Tail, 0);  // width
        Put32(Tail, 0);  // escapement
        Put32(Tail, 0);  // orientation
        Put32(Tail, quint32(Weight));
        Tail.append(char(Italic)).append('\0').append('\0').append('\0');  // italic, underline, strike, charset
        Put32(Tail, 0);  // precisions, quality, pitch
        for (int I = 0; I < 32; ++I) {
            Put16(Tail, I < Face.size() ? Face.at(I).unicode() : 0);
        }
        return Record(82, {Index}, Tail);
    }
    // EMR_EXTTEXTOUTW at (X, Y); the string's offset may be given to point elsewhere.
    EmfWriter& Text(int X, int Y, const QString& S, qint32 Offset = 76) {
        QByteArray Tail;
        for (const QChar C : S) {
            Put16(Tail, C.unicode());
        }
        return Record(84,
                      {0, 0, 0, 0, 1, 0, 0,              // bounds, graphics mode, scales
                       X, Y, qint32(S.size()), Offset,  // reference, characters, string
                       0, 0, 0, 0, 0, 0},               // options, clipping, no spacing
                      Tail);
    }

    QByteArray Bytes() const {
        QByteArray Header;
        for (const qint32 V : {FBounds.left(), FBounds.top(), FBounds.right(), FBounds.bottom(), 0, 0,
                               FBounds.width() * 26, FBounds.height() * 26}) {
            Put32(Header, quint32(V));
        }
        Put32(Header, 0x464D4520);  // " EMF"
        Put32(Header, 0x10000);
        Put32(Header, quint32(88 + FRecords.size() + 20));
        Put32(Header, quint32(FCount + 2));
        Put16(Header, quint16(FHandles));
        Put16(Header, 0);
        for (const qint32 V : {0, 0, 0, 1024, 768, 270, 203}) {
            Put32(Header, quint32(V));
        }
        QByteArray Out;
        Put32(Out, 1);
        Put32(Out, quint32(8 + Header.size()));
        Out += Header + FRecords;
        for (const quint32 V : {14u, 20u, 0u, 16u, 20u}) {
            Put32(Out, V);
        }
        return Out;
    }

private:
    static quint32 ColorRef(QRgb C) { return quint32(qRed(C)) | quint32(qGreen(C)) << 8 | quint32(qBlue(C)) << 16; }
    static void Put32(QByteArray& B, quint32 V) {
        const quint32 L = qToLittleEndian(V);
        B.append(reinterpret_cast<const char*>(&L), 4);
    }
    static void Put16(QByteArray& B, quint16 V) {
        const quint16 L = qToLittleEndian(V);
        B.append(reinterpret_cast<const char*>(&L), 2);
    }

    QRect FBounds;
    int FHandles;
    QByteArray FRecords;
    int FCount = 0;
};

constexpr QRgb Red = qRgb(255, 0, 0);
constexpr QRgb Blue = qRgb(0, 0, 255);
constexpr QRgb Green = qRgb(0, 160, 0);
constexpr QRgb Yellow = qRgb(255, 255, 0);
constexpr QRgb Magenta = qRgb(255, 0, 255);
constexpr QRgb TextGreen = qRgb(0, 100, 0);
constexpr QRgb White = qRgb(255, 255, 255);

// A picture of 400 x 200 pixels whose window is 800 x 400 logical units: every kind of shape,
// pen, brush and text record, a SaveDC / RestoreDC pair around a null pen.
EmfWriter Shapes() {
    EmfWriter W(QRect(0, 0, 400, 200), 8);
    W.Record(10, {0, 0}).Record(9, {800, 400});      // window origin and extent
    W.Pen(1, 0, 4, Red).Brush(2, 0, Blue).Select(1).Select(2);
    W.Box(43, 20, 20, 300, 200);                      // rectangle
    W.Pen(3, 0, 0, qRgb(0, 0, 0)).Brush(4, 2, Green, 5).Select(3).Select(4);
    W.Box(42, 340, 20, 620, 200);                     // ellipse, diagonal cross hatch
    W.Record(33, {});                                 // SaveDC
    W.Stock(8).Brush(5, 0, Yellow).Select(5);         // null pen
    W.Poly16(86, {{660, 200}, {780, 200}, {720, 20}});  // triangle
    W.Stock(2).Squares({{660, 260}, {720, 260}}, 40);  // grey squares, still no pen
    W.Record(34, {-1});                               // RestoreDC: the black pen again
    W.Record(27, {20, 240}).Record(54, {780, 240});   // MoveToEx, LineTo
    W.Pen(6, 0, 6, Magenta).Select(6).Polyline({{20, 380}, {200, 280}, {380, 380}});
    W.Font(7, -48, 700, false, QStringLiteral("Liberation Sans")).Select(7);
    W.Record(24, {qint32(qRed(TextGreen) | qGreen(TextGreen) << 8 | qBlue(TextGreen) << 16)});
    W.Record(22, {24});                               // baseline alignment
    W.Text(420, 340, QStringLiteral("Olá EMF"));
    return W;
}

bool Near(QRgb A, QRgb B) {
    return std::abs(qRed(A) - qRed(B)) < 40 && std::abs(qGreen(A) - qGreen(B)) < 40 &&
           std::abs(qBlue(A) - qBlue(B)) < 40;
}

int Count(const QImage& Image, const QRect& Box, QRgb Colour) {
    int N = 0;
    for (int Y = Box.top(); Y <= Box.bottom(); ++Y) {
        for (int X = Box.left(); X <= Box.right(); ++X) {
            N += Near(Image.pixel(X, Y), Colour);
        }
    }
    return N;
}

}  // namespace

TEST(EnhancedMetafile, ShapesTextPensAndBrushesWhereTheRecordsPutThem) {
    const QImage Image = rtl::EnhancedMetafileImage(Shapes().Bytes(), QSize(400, 200));
    ASSERT_FALSE(Image.isNull());
    struct Probe {
        const char* What;
        QPoint At;
        QRgb Colour;
    };
    // Logical units are half pixels.
    const Probe Probes[] = {
        {"rectangle's brush", {80, 55}, Blue},
        {"rectangle's 2-pixel pen", {10, 55}, Red},
        {"outside the rectangle", {5, 55}, White},
        {"triangle, filled without a pen", {360, 80}, Yellow},
        {"triangle's edge, no pen", {331, 99}, Yellow},
        {"polypolygon's first square", {340, 140}, qRgb(128, 128, 128)},
        {"between the squares", {355, 140}, White},
        {"polypolygon's second square", {370, 140}, qRgb(128, 128, 128)},
        {"line after RestoreDC", {200, 120}, qRgb(0, 0, 0)},
        {"polyline's apex", {100, 141}, Magenta},
        {"under the polyline", {100, 170}, White},
    };
    for (const Probe& P : Probes) {
        EXPECT_TRUE(Near(Image.pixel(P.At), P.Colour))
            << P.What << ": " << QColor(Image.pixel(P.At)).name().toStdString();
    }
    const int Hatch = Count(Image, QRect(200, 30, 80, 40), Green);
    EXPECT_GT(Hatch, 200) << "the ellipse's hatch";
    EXPECT_LT(Hatch, 2400) << "a hatch, not a solid fill";
    EXPECT_GT(Count(Image, QRect(210, 150, 180, 22), TextGreen), 150) << "the text above its baseline";
    EXPECT_EQ(Count(Image, QRect(210, 172, 180, 10), TextGreen), 0) << "nothing below the baseline's descent";
}

// The picture inside a rich text, painted on a page.
TEST(EnhancedMetafile, GoldenPictureInARichText) {
    TRichTextDocument Doc(420, 220);
    Doc.LoadFromRtf("{\\rtf1{\\pict\\emfblip\\picwgoal6000\\pichgoal3000 " + Shapes().Bytes().toHex() + "}\\par}");
    testutil::ExpectGolden(QStringLiteral("emf-shapes.png"), Doc.PaintPage(1, 1));
}

// Records that lie about their sizes or point outside the table draw what they can; a record
// past the data, or past the record limit, ends the picture.
TEST(EnhancedMetafile, DamagedRecordsAreBounded) {
    const auto Square = [] {
        EmfWriter W(QRect(0, 0, 100, 100), 4);
        return W.Brush(1, 0, Blue).Select(1);
    };
    struct Case {
        const char* Name;
        QByteArray Emf;
        QRgb AtSquare;  // pixel (50, 50); white: nothing drawn there
    };
    EmfWriter Cut = Square();
    Cut.Box(43, 10, 10, 90, 90).Lying(43, 4096);
    EmfWriter Table = Square();
    Table.Pen(4000, 0, 1, Red).Brush(70000, 0, Red).Select(4000).Select(70000).Select(0x7FFFFFF0u);
    Table.Box(43, 10, 10, 90, 90);
    EmfWriter Points = Square();
    Points.Poly16(86, {{10, 10}, {90, 10}, {90, 90}, {10, 90}}, 1'000'000);
    EmfWriter Text = Square();
    Text.Text(10, 10, QStringLiteral("fora"), 1'000'000'000).Text(10, 10, QStringLiteral("x"), -8);
    Text.Box(43, 10, 10, 90, 90);
    EmfWriter Restores = Square();
    Restores.Record(34, {-5}).Record(34, {7}).Record(34, {0}).Box(43, 10, 10, 90, 90);
    EmfWriter Many = Square();
    for (int I = 0; I < 200'000; ++I) {
        Many.Record(33, {});
    }
    Many.Box(43, 10, 10, 90, 90);
    const Case Cases[] = {
        {"a record running past the data, after a square", Cut.Bytes(), Blue},
        {"objects out of the table, a stock object that does not exist", Table.Bytes(), Blue},
        {"more points claimed than the record holds", Points.Bytes(), Blue},
        {"text outside its record", Text.Bytes(), Blue},
        {"RestoreDC of levels never saved", Restores.Bytes(), Blue},
        {"a square after 200000 records", Many.Bytes(), White},
    };
    for (const Case& C : Cases) {
        const QImage Image = rtl::EnhancedMetafileImage(C.Emf, QSize(100, 100));
        const QRgb Got = Image.isNull() ? White : Image.pixel(50, 50);
        EXPECT_TRUE(Near(Got, C.AtSquare)) << C.Name << ": " << QColor(Got).name().toStdString();
    }
    // Inputs the fuzzer found reading past a record: played to their end (under the address
    // sanitizer, nothing read outside them).
    rtl::EnhancedMetafileImage(
        testutil::ReadAll(QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/metafile/fuzz-font-record-at-the-end.emf")),
        QSize(64, 48));
    rtl::MetafileImage(
        testutil::ReadAll(QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/metafile/fuzz-text-past-its-record.wmf")),
        QSize(64, 48));
    // Only records that draw nothing: no picture, so the text shows an empty frame.
    EmfWriter Nothing(QRect(0, 0, 100, 100), 2);
    Nothing.Brush(1, 0, Blue).Select(1).Record(33, {}).Record(34, {-1});
    EXPECT_TRUE(rtl::EnhancedMetafileImage(Nothing.Bytes(), QSize(100, 100)).isNull());
}
