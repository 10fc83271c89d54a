// The bitmap metafile writer (record layout, padding, caps) and its reader (round trips, other
// bitmap records, damaged and truncated input).
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include "platform/widgets/Metafile.h"

namespace {

// Little-endian read. Each byte passes through uchar because char may be signed: 0xC1 would
// otherwise widen to a negative int and fill the high byte with ones. The bytes 43 0F give 0x0F43.
// At + 1 must lie inside B.
quint16 U16(const QByteArray& B, qsizetype At) {
    return quint16(uchar(B[At]) | (uchar(B[At + 1]) << 8));
}
quint32 U32(const QByteArray& B, qsizetype At) {
    // The low word comes first. The high word is widened to quint32 before the shift, since
    // shifting a value of 0x8000 or more as an int would run into its sign bit.
    return quint32(U16(B, At)) | (quint32(U16(B, At + 2)) << 16);
}
void PutU16(QByteArray& B, qsizetype At, quint32 V) {
    B[At] = char(V & 0xFF);
    B[At + 1] = char((V >> 8) & 0xFF);
}
// Overwrites four bytes in place, low word first. The array keeps its length, so the record
// offsets below stay valid after an edit.
void PutU32(QByteArray& B, qsizetype At, quint32 V) {
    PutU16(B, At, V & 0xFFFF);
    PutU16(B, At + 2, V >> 16);
}
// Grows the array by two bytes, low byte first. Bits above the low 16 are dropped, which lets
// AppendU32 split its value.
void AppendU16(QByteArray& B, quint32 V) {
    B.append(char(V & 0xFF)).append(char((V >> 8) & 0xFF));
}
void AppendU32(QByteArray& B, quint32 V) {
    AppendU16(B, V & 0xFFFF);
    AppendU16(B, V >> 16);
}

// The fixed seed makes every run produce the same pixels, so a failure can be repeated. The top
// byte is forced to 0xFF, as Format_RGB32 expects, and only the colour bits are random.
QImage Pattern(int W, int H, quint32 Seed = 7) {
    QImage Image(W, H, QImage::Format_RGB32);
    QRandomGenerator Random(Seed);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            Image.setPixel(X, Y, 0xFF000000u | (Random.generate() & 0xFFFFFF));
    return Image;
}

// Offsets in a metafile from BitmapMetafile: header 18 bytes, map mode 8, origin 10, extent 10.
constexpr qsizetype MapModeAt = 18;
// Each offset is the previous one plus that record's length: 18 + 8 = 26, 26 + 10 = 36, 36 + 10 =
// 46. Changing the order or size of the writer's records moves all that follow. The size field of
// a record counts 16-bit words and includes itself, so 8 bytes are stored as 4.
constexpr qsizetype OriginAt = 26;
constexpr qsizetype ExtentAt = 36;
constexpr qsizetype DibRecordAt = 46;
// The 28 bytes before the DIB are 4 for the record size, 2 for the function, 4 for the raster
// operation, 2 for the colour usage and 16 for eight coordinates.
constexpr qsizetype DibAt = DibRecordAt + 28;

}  // namespace

// The widths cover different row padding: 4 pixels make 12 bytes and need none, 1 pixel makes 3
// bytes and needs one, 3 pixels make 9 bytes and need three.
TEST(Metafile, RoundTripKeepsPixelsAndExtent) {
    struct Case {
        int w, h;
    };
    const Case cases[] = {{1, 1}, {3, 2}, {4, 4}, {5, 7}, {33, 1}, {1, 9}};
    for (const auto& c : cases) {
        const QImage Image = Pattern(c.w, c.h, quint32(c.w * 100 + c.h));
        const QByteArray Wmf = rtl::BitmapMetafile(Image, 2159, 2794);
        QImage Back;
        // Starting at -1 makes a reader that reports success without setting the extent fail the
        // checks below.
        int Ew = -1, Eh = -1;
        ASSERT_TRUE(rtl::ReadMetafileBitmap(Wmf, Back, &Ew, &Eh)) << c.w << "x" << c.h;
        EXPECT_EQ(Back.format(), QImage::Format_RGB32);
        EXPECT_EQ(Back, Image) << c.w << "x" << c.h;
        EXPECT_EQ(Ew, 2159);
        EXPECT_EQ(Eh, 2794);
    }
    // Alpha and other formats are written as their colours.
    QImage Argb(2, 1, QImage::Format_ARGB32);
    // Both pixels are opaque, so dropping alpha loses nothing and they compare equal to the RGB32
    // values read back.
    Argb.setPixel(0, 0, 0xFF102030);
    Argb.setPixel(1, 0, 0xFFFFFFFF);
    QImage Back;
    ASSERT_TRUE(rtl::ReadMetafileBitmap(rtl::BitmapMetafile(Argb, 10, 10), Back));
    EXPECT_EQ(Back.pixel(0, 0), 0xFF102030u);
    EXPECT_EQ(Back.pixel(1, 0), 0xFFFFFFFFu);
}

// Every colour byte in the image is different, so swapped channels, columns or rows would show up
// in the pixel bytes at the end.
TEST(Metafile, WritesStandardRecordsInOrder) {
    QImage Image(3, 2, QImage::Format_RGB32);
    Image.setPixel(0, 0, 0xFF010203);  // top row
    Image.setPixel(1, 0, 0xFF040506);
    Image.setPixel(2, 0, 0xFF070809);
    Image.setPixel(0, 1, 0xFFA1A2A3);  // bottom row
    Image.setPixel(1, 1, 0xFFB1B2B3);
    Image.setPixel(2, 1, 0xFFC1C2C3);
    const QByteArray B = rtl::BitmapMetafile(Image, 2159, 2794);

    // 3 pixels of 3 bytes padded to 12, two rows.
    const qsizetype DibRecordWords = 3 + 3 + 8 + (40 + 24) / 2;
    // The bitmap record takes 3 + 3 + 8 + 32 = 46 words, or 92 bytes, and the whole file 18 + 8 +
    // 10 + 10 + 92 + 6 = 144 bytes.
    ASSERT_EQ(B.size(), 18 + 8 + 10 + 10 + DibRecordWords * 2 + 6);
    // METAHEADER
    EXPECT_EQ(U16(B, 0), 1);
    EXPECT_EQ(U16(B, 2), 9);
    EXPECT_EQ(U16(B, 4), 0x0300);
    // The file size is stored in words too: 144 bytes give 72.
    EXPECT_EQ(U32(B, 6), quint32(B.size() / 2));
    EXPECT_EQ(U16(B, 10), 0);
    // This field holds the length of the longest record, which here is the bitmap's.
    EXPECT_EQ(U32(B, 12), quint32(DibRecordWords));
    EXPECT_EQ(U16(B, 16), 0);
    // META_SETMAPMODE MM_ANISOTROPIC
    EXPECT_EQ(U32(B, MapModeAt), 4u);
    EXPECT_EQ(U16(B, MapModeAt + 4), 0x0103);
    EXPECT_EQ(U16(B, MapModeAt + 6), 8);
    // META_SETWINDOWORG (y, x)
    EXPECT_EQ(U32(B, OriginAt), 5u);
    EXPECT_EQ(U16(B, OriginAt + 4), 0x020B);
    EXPECT_EQ(U16(B, OriginAt + 6), 0);
    EXPECT_EQ(U16(B, OriginAt + 8), 0);
    // META_SETWINDOWEXT: height first
    EXPECT_EQ(U32(B, ExtentAt), 5u);
    EXPECT_EQ(U16(B, ExtentAt + 4), 0x020C);
    EXPECT_EQ(U16(B, ExtentAt + 6), 2794);
    EXPECT_EQ(U16(B, ExtentAt + 8), 2159);
    // META_STRETCHDIB: rop, usage, source h w y x, destination h w y x
    EXPECT_EQ(U32(B, DibRecordAt), quint32(DibRecordWords));
    EXPECT_EQ(U16(B, DibRecordAt + 4), 0x0F43);
    EXPECT_EQ(U32(B, DibRecordAt + 6), 0x00CC0020u);
    EXPECT_EQ(U16(B, DibRecordAt + 10), 0);
    // The 3 x 2 source is stretched over the whole window extent, so the picture fills the
    // metafile whatever its pixel size.
    const quint16 Coords[8] = {2, 3, 0, 0, 2794, 2159, 0, 0};
    for (int I = 0; I < 8; ++I)
        EXPECT_EQ(U16(B, DibRecordAt + 12 + 2 * I), Coords[I]) << "coordinate " << I;
    // BITMAPINFOHEADER
    EXPECT_EQ(U32(B, DibAt), 40u);
    EXPECT_EQ(U32(B, DibAt + 4), 3u);
    // A positive height means the rows are stored bottom up, which is why the pixel check below
    // expects the bottom row first.
    EXPECT_EQ(U32(B, DibAt + 8), 2u);
    EXPECT_EQ(U16(B, DibAt + 12), 1);
    EXPECT_EQ(U16(B, DibAt + 14), 24);
    EXPECT_EQ(U32(B, DibAt + 16), 0u);
    EXPECT_EQ(U32(B, DibAt + 20), 24u);
    for (int I = 24; I < 40; I += 4)
        EXPECT_EQ(U32(B, DibAt + I), 0u) << "header byte " << I;
    // Bottom row first, blue green red, three padding zeros.
    const QByteArray Rows = QByteArray::fromHex("a3a2a1b3b2b1c3c2c1000000030201060504090807000000");
    EXPECT_EQ(B.mid(DibAt + 40, 24).toHex(), Rows.toHex());
    // META_EOF
    EXPECT_EQ(U32(B, B.size() - 6), 3u);
    EXPECT_EQ(U16(B, B.size() - 2), 0);
}

TEST(Metafile, RefusesEmptyHugeOrExtentless) {
    const QImage Small = Pattern(2, 2);
    struct Case {
        const char* what;
        QImage image;
        int w, h;
    };
    // Each size case breaks one limit only. 8193 fits in 16 bits, so its 67,125,249 pixels must be
    // what is refused, while 32768 x 1 has few pixels but is one past the largest signed 16-bit
    // value.
    const Case cases[] = {
        {"null image", QImage(), 10, 10},
        {"zero width extent", Small, 0, 10},
        {"negative height extent", Small, 10, -1},
        // 1 bit per pixel keeps the huge image cheap; the cap counts pixels.
        {"over the pixel cap", QImage(8193, 8193, QImage::Format_Mono), 10, 10},
        {"wider than 16-bit", QImage(32768, 1, QImage::Format_Mono), 10, 10},
    };
    for (const auto& c : cases) {
        // A try block rather than EXPECT_THROW, because the message of the exception is checked as
        // well.
        try {
            rtl::BitmapMetafile(c.image, c.w, c.h);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EMetafileError& E) {
            EXPECT_FALSE(E.Message().isEmpty()) << c.what;
        }
    }
    // The largest image under the caps is taken.
    EXPECT_NO_THROW(rtl::BitmapMetafile(QImage(32767, 1, QImage::Format_Mono), 1, 1));
}

// Both sides are scaled by 32767 / 40000, although 20000 would fit by itself. The height becomes
// 16383.5 and is cut to 16383.
TEST(Metafile, ScalesAnOversizedExtentKeepingItsRatio) {
    QImage Back;
    int W = 0, H = 0;
    ASSERT_TRUE(rtl::ReadMetafileBitmap(rtl::BitmapMetafile(Pattern(2, 1), 40000, 20000), Back, &W, &H));
    EXPECT_EQ(W, 32767);
    EXPECT_EQ(H, 16383);
}

TEST(Metafile, ReadsOtherWritersForms) {
    // A placeable header in front, and a 32-bit top-down META_DIBSTRETCHBLT with a colour table.
    QByteArray Dib;
    AppendU32(Dib, 40);
    AppendU32(Dib, 2);
    // The negative height stores the top row first, so the four pixels appended below are in
    // reading order.
    AppendU32(Dib, quint32(-2));  // top-down
    AppendU16(Dib, 1);
    AppendU16(Dib, 32);
    AppendU32(Dib, 0);
    AppendU32(Dib, 16);
    AppendU32(Dib, 0);
    AppendU32(Dib, 0);
    AppendU32(Dib, 1);  // one unused colour-table entry
    AppendU32(Dib, 0);
    // The reader has to step over this entry to reach the pixels. If it did not, the first pixel
    // would come out as 0xFFADBEEF.
    AppendU32(Dib, 0xDEADBEEF);
    for (const quint32 Bgrx : {0x00112233u, 0x00445566u, 0x00778899u, 0x00AABBCCu})
        AppendU32(Dib, Bgrx);

    QByteArray Wmf;
    AppendU32(Wmf, 0x9AC6CDD7);
    Wmf.append(QByteArray(18, '\0'));
    // Type 1, a header of 9 words and version 0x0100, where the writer puts 0x0300. The reader
    // must take both versions.
    for (const quint32 W : {1u, 9u, 0x0100u})
        AppendU16(Wmf, W);
    AppendU32(Wmf, 0);  // size not checked
    AppendU16(Wmf, 0);
    AppendU32(Wmf, 0);
    AppendU16(Wmf, 0);
    // The extent record holds the height before the width, so 70 and 90 are read back as H = 70
    // and W = 90.
    AppendU32(Wmf, 5);
    AppendU16(Wmf, 0x020C);
    AppendU16(Wmf, 70);
    AppendU16(Wmf, 90);
    // This record has no colour usage word, so 2 words follow the function where the writer's
    // record has 3, and the DIB starts at byte 26 instead of 28. With a DIB of 40 + 4 + 16 = 60
    // bytes the size is 43 words.
    AppendU32(Wmf, quint32(3 + 2 + 8 + Dib.size() / 2));
    AppendU16(Wmf, 0x0B41);
    AppendU32(Wmf, 0x00CC0020);
    // All eight coordinates are zero, yet a 2 x 2 image is expected: its size must come from the
    // DIB header.
    Wmf.append(QByteArray(16, '\0'));
    Wmf.append(Dib);
    AppendU32(Wmf, 3);
    AppendU16(Wmf, 0);

    QImage Back;
    int W = 0, H = 0;
    ASSERT_TRUE(rtl::ReadMetafileBitmap(Wmf, Back, &W, &H));
    EXPECT_EQ(W, 90);
    EXPECT_EQ(H, 70);
    ASSERT_EQ(Back.size(), QSize(2, 2));
    EXPECT_EQ(Back.pixel(0, 0), 0xFF112233u);
    EXPECT_EQ(Back.pixel(1, 0), 0xFF445566u);
    EXPECT_EQ(Back.pixel(0, 1), 0xFF778899u);
    EXPECT_EQ(Back.pixel(1, 1), 0xFFAABBCCu);
}

TEST(Metafile, RejectsDamagedInput) {
    const QByteArray Good = rtl::BitmapMetafile(Pattern(3, 2), 100, 100);
    struct Case {
        const char* what;
        QByteArray wmf;
    };
    // Returns a copy of Good with one field replaced, two bytes wide if Word is set and four
    // otherwise. Writing to B detaches it, so Good is unchanged for the next case.
    auto Edited = [&Good](qsizetype At, quint32 Value, bool Word) {
        QByteArray B = Good;
        Word ? PutU16(B, At, Value) : PutU32(B, At, Value);
        return B;
    };
    QByteArray NoBitmap = Good.left(DibRecordAt);
    AppendU32(NoBitmap, 3);
    AppendU16(NoBitmap, 0);
    // Some values target arithmetic. Doubling 0xFFFFFFFF words in 32 bits gives 0xFFFFFFFE, and a
    // width of 0x40000000 at 24 bits per pixel wraps to 0, which would seem to fit. Others are
    // just too large: a height of 3 needs 36 pixel bytes where the record has 24.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"header cut", Good.left(17)},
        {"header only", Good.left(18)},
        {"cut inside a record head", Good.left(DibRecordAt + 4)},
        {"cut inside the pixels", Good.left(Good.size() - 8)},
        {"wrong type", Edited(0, 3, true)},
        {"wrong header size", Edited(2, 8, true)},
        {"wrong version", Edited(4, 0x0200, true)},
        {"record size 0", Edited(MapModeAt, 0, false)},
        {"record size 2", Edited(MapModeAt, 2, false)},
        {"record past the end", Edited(DibRecordAt, 0x7FFFFFFF, false)},
        {"record size wraps", Edited(DibRecordAt, 0xFFFFFFFF, false)},
        {"window extent record too short", Edited(ExtentAt, 3, false)},
        {"bitmap record without room for its DIB", Edited(DibRecordAt, 10, false)},
        {"8-bit DIB", Edited(DibAt + 14, 8, true)},
        {"RLE compression", Edited(DibAt + 16, 1, false)},
        {"two planes", Edited(DibAt + 12, 2, true)},
        {"zero width", Edited(DibAt + 4, 0, false)},
        {"negative width", Edited(DibAt + 4, quint32(-3), false)},
        {"zero height", Edited(DibAt + 8, 0, false)},
        {"rows beyond the record", Edited(DibAt + 8, 3, false)},
        {"huge width", Edited(DibAt + 4, 0x40000000, false)},
        {"colour table past the record", Edited(DibAt + 32, 0x10000000, false)},
        {"info header too small", Edited(DibAt, 12, false)},
        {"info header past the record", Edited(DibAt, 0x1000, false)},
        {"no bitmap before the end record", NoBitmap},
    };
    for (const auto& c : cases) {
        // On failure the reader must leave the caller's image alone but set both extents to 0,
        // even when it had already passed a valid extent record. The starting values differ from
        // both outcomes.
        QImage Back(1, 1, QImage::Format_RGB32);
        Back.fill(0xFF123456);
        int W = -1, H = -1;
        EXPECT_FALSE(rtl::ReadMetafileBitmap(c.wmf, Back, &W, &H)) << c.what;
        EXPECT_EQ(Back.size(), QSize(1, 1)) << c.what << ": image changed";
        EXPECT_EQ(W, 0) << c.what;
        EXPECT_EQ(H, 0) << c.what;
    }
}

TEST(Metafile, SurvivesRandomTruncationAndNoise) {
    const QByteArray Good = rtl::BitmapMetafile(Pattern(7, 5), 300, 200);
    QRandomGenerator Random(25);
    int Read = 0;
    for (int I = 0; I < 3000; ++I) {
        // bounded() excludes its upper limit, so the + 1 lets the full length occur too.
        QByteArray B = Good.left(Random.bounded(int(Good.size()) + 1));
        // Even rounds test pure truncation, odd rounds also overwrite four random positions. An
        // empty array has no position to pick.
        if (I % 2 == 1 && !B.isEmpty())
            for (int N = 0; N < 4; ++N)
                B[Random.bounded(int(B.size()))] = char(Random.bounded(256));
        QImage Back;
        if (rtl::ReadMetafileBitmap(B, Back)) {
            ++Read;
            EXPECT_FALSE(Back.isNull());
        }
        // A copy without spare capacity, so a read past the end reaches unowned memory.
        const QByteArray Exact(B.constData(), B.size());
        rtl::ReadMetafileBitmap(Exact, Back);
    }
    // Truncations short of the end record always cut the bitmap.
    for (qsizetype Cut = 0; Cut < Good.size() - 6; ++Cut) {
        QImage Back;
        EXPECT_FALSE(rtl::ReadMetafileBitmap(Good.left(Cut), Back)) << "cut at " << Cut;
    }
    // Without one successful read, the isNull check in the loop would never have run.
    EXPECT_GT(Read, 0);
}

TEST(Metafile, ImageMagickRendersIt) {
    // Four colour blocks of 8 x 8 pixels (an odd total width for the row padding).
    QImage Image(24, 16, QImage::Format_RGB32);
    // The lower half keeps this white. Only rows 0 to 7 are painted below, where X / 8 picks the
    // colour: columns 0 to 7 red, 8 to 15 green, 16 to 23 blue.
    Image.fill(0xFFFFFFFF);
    const QRgb Colors[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (int X = 0; X < 24; ++X)
        for (int Y = 0; Y < 8; ++Y)
            Image.setPixel(X, Y, Colors[X / 8]);
    // TMPDIR has to name a writable directory, as both the metafile and the converted image go
    // there.
    const QString Dir = QString::fromLocal8Bit(qgetenv("TMPDIR"));
    const QString Path = Dir + QStringLiteral("/blocks.wmf");
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(rtl::BitmapMetafile(Image, 24 * 10, 16 * 10));
    // Closing flushes the data, which must be on disk before the other process opens the file.
    File.close();
    QProcess Convert;
    const QString Out = Dir + QStringLiteral("/blocks.png");
    Convert.start(QStringLiteral("convert"), {Path, Out});
    // waitForFinished also returns false on a timeout, so the error is checked before giving the
    // installation hint.
    if (!Convert.waitForFinished(60000) && Convert.error() == QProcess::FailedToStart)
        FAIL() << "convert did not start: scripts/install-deps installs ImageMagick and its WMF coder";
    ASSERT_EQ(Convert.exitCode(), 0) << Convert.readAllStandardError().toStdString();
    QImage Png(Out);
    ASSERT_FALSE(Png.isNull());
    // Sample the middle of each block, whatever size the renderer chose.
    const auto At = [&Png](double Fx, double Fy) {
        // Fractions keep the samples independent of the output size. At 24 x 16, (1/6, 0.25) is
        // pixel (4, 4), inside the red block. The mask removes alpha.
        return Png.pixel(int(Fx * Png.width()), int(Fy * Png.height())) & 0xFFFFFF;
    };
    EXPECT_EQ(At(1.0 / 6, 0.25), 0xFF0000u);
    EXPECT_EQ(At(3.0 / 6, 0.25), 0x00FF00u);
    EXPECT_EQ(At(5.0 / 6, 0.25), 0x0000FFu);
    EXPECT_EQ(At(0.5, 0.75), 0xFFFFFFu);
}
