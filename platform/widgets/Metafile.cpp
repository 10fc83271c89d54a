/*
 * Turns a QImage into the bytes of a Windows metafile holding one bitmap, and finds the first such
 * bitmap in metafile bytes. BitmapMetafile works out the record sizes first, allocates the buffer
 * once and fills it front to back through TLeWriter, so the sizes and the writes must change
 * together. ReadMetafileBitmap steps from record to record by their declared lengths, remembers
 * the latest window extent and hands the first bitmap it meets to ReadDib.
 */
#include "platform/widgets/Metafile.h"

#include <cstring>
#include <limits>

namespace rtl {
namespace {

constexpr quint16 MetaSetMapMode = 0x0103;
constexpr quint16 MetaSetWindowOrg = 0x020B;
constexpr quint16 MetaSetWindowExt = 0x020C;
constexpr quint16 MetaStretchDib = 0x0F43;
constexpr quint16 MetaDibStretchBlt = 0x0B41;
constexpr quint16 MetaEof = 0x0000;
constexpr quint16 MmAnisotropic = 8;
constexpr quint32 SrcCopy = 0x00CC0020;
constexpr quint32 PlaceableKey = 0x9AC6CDD7;
constexpr int PlaceableSize = 22;
constexpr int HeaderWords = 9;
constexpr int BitmapInfoHeaderSize = 40;
constexpr int MaxCoordinate = std::numeric_limits<qint16>::max();

// Little-endian writer over a preallocated buffer.
class TLeWriter {
public:
    // Takes the data pointer once and does no bounds checks, so Buffer must already have its final
    // size and must not be resized while the writer is in use.
    explicit TLeWriter(QByteArray& Buffer) : FData(reinterpret_cast<uchar*>(Buffer.data())) {}
    void U16(quint32 Value) {
        FData[FPos++] = uchar(Value);
        FData[FPos++] = uchar(Value >> 8);
    }
    void U32(quint32 Value) {
        U16(Value & 0xFFFF);
        U16(Value >> 16);
    }
    void I16(int Value) { U16(quint16(qint16(Value))); }
    uchar* Here() { return FData + FPos; }
    void Skip(qsizetype Count) { FPos += Count; }
    qsizetype Pos() const { return FPos; }

private:
    uchar* FData;
    qsizetype FPos = 0;
};

quint16 ReadU16(const uchar* P) {
    return quint16(P[0] | (P[1] << 8));
}
quint32 ReadU32(const uchar* P) {
    return quint32(P[0]) | (quint32(P[1]) << 8) | (quint32(P[2]) << 16) | (quint32(P[3]) << 24);
}
qint32 ReadI32(const uchar* P) {
    return qint32(ReadU32(P));
}
qint16 ReadI16(const uchar* P) {
    return qint16(ReadU16(P));
}

// The rows of a 24- or 32-bit BI_RGB DIB at Dib (Size bytes available) into Image.
bool ReadDib(const uchar* Dib, qint64 Size, QImage& Image) {
    if (Size < BitmapInfoHeaderSize)
        return false;
    const quint32 HeaderSize = ReadU32(Dib);
    if (HeaderSize < BitmapInfoHeaderSize || HeaderSize > Size)
        return false;
    const qint32 Width = ReadI32(Dib + 4);
    const qint32 RawHeight = ReadI32(Dib + 8);
    const quint16 Planes = ReadU16(Dib + 12);
    const quint16 BitCount = ReadU16(Dib + 14);
    const quint32 Compression = ReadU32(Dib + 16);
    const quint32 ColorsUsed = ReadU32(Dib + 32);
    // A negative height marks rows stored top-down. The smallest 32-bit value is refused because
    // its magnitude does not fit a qint32.
    if (Width <= 0 || RawHeight == 0 || RawHeight == std::numeric_limits<qint32>::min())
        return false;
    if (Planes != 1 || Compression != 0 || (BitCount != 24 && BitCount != 32))
        return false;
    const bool BottomUp = RawHeight > 0;
    const qint64 Height = BottomUp ? RawHeight : -qint64(RawHeight);
    // With Width at least 1, this limit also keeps Height small enough for the int casts below.
    if (qint64(Width) * Height > MaxMetafilePixels)
        return false;
    // A colour table is optional for these depths; it is skipped when present.
    const qint64 PixelsAt = qint64(HeaderSize) + qint64(ColorsUsed) * 4;
    // Rows are padded to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, so 16 bytes.
    const qint64 Stride = ((qint64(Width) * BitCount + 31) / 32) * 4;
    // PixelsAt is checked first so that the subtraction cannot go negative, and the products are
    // 64-bit, so large header fields do not wrap past the check.
    if (PixelsAt > Size || Stride * Height > Size - PixelsAt)
        return false;

    QImage Result(Width, int(Height), QImage::Format_RGB32);
    if (Result.isNull())
        return false;
    const int BytesPerPixel = BitCount / 8;
    for (qint64 Row = 0; Row < Height; ++Row) {
        const uchar* Src = Dib + PixelsAt + Stride * (BottomUp ? Height - 1 - Row : Row);
        auto* Dst = reinterpret_cast<QRgb*>(Result.scanLine(int(Row)));
        for (qint32 X = 0; X < Width; ++X, Src += BytesPerPixel)
            Dst[X] = qRgb(Src[2], Src[1], Src[0]);
    }
    // Assigned only once all rows are read, so a refused DIB leaves the caller's image as it was.
    Image = Result;
    return true;
}

}  // namespace

QByteArray BitmapMetafile(const QImage& Image, int Width, int Height) {
    if (Image.isNull() || Image.width() <= 0 || Image.height() <= 0)
        throw EMetafileError(QStringLiteral("Imagem vazia: não é possível gerar o metafile."));
    if (Width <= 0 || Height <= 0)
        throw EMetafileError(
            QStringLiteral("Dimensões inválidas para o metafile: %1 x %2.").arg(Width).arg(Height));
    const int W = Image.width();
    const int H = Image.height();
    if (qint64(W) * H > MaxMetafilePixels || W > MaxCoordinate || H > MaxCoordinate)
        throw EMetafileError(
            QStringLiteral("Imagem grande demais para o metafile: %1 x %2 pixels.").arg(W).arg(H));
    // Coordinates are 16-bit: a larger extent is scaled down keeping its proportions (the
    // picture is drawn into its frame through the window mapping, so only the ratio matters).
    if (Width > MaxCoordinate || Height > MaxCoordinate) {
        // An extent of 65534 x 100 gives a scale of 0.5 and becomes 32767 x 50. qMax keeps a very
        // thin side from truncating to 0.
        const double Scale = double(MaxCoordinate) / double(qMax(Width, Height));
        Width = qMax(1, int(Width * Scale));
        Height = qMax(1, int(Height * Scale));
    }

    // Rounds the row up to a multiple of 4 bytes: W = 5 gives 15 + 3 = 18, masked to 16, the same
    // stride ReadDib computes.
    const qint64 Stride = ((qint64(W) * 3) + 3) & ~qint64(3);
    const qint64 PixelBytes = Stride * H;
    const qint64 DibBytes = BitmapInfoHeaderSize + PixelBytes;
    // Counted in 16-bit words: size and function (3), raster operation (2), colour usage (1),
    // eight coordinates, then the DIB. A 1 x 1 image has a 44-byte DIB, so its record is 14 + 22 =
    // 36 words and the whole metafile 26 + 36 = 62.
    const qint64 DibRecordWords = 3 + 2 + 1 + 8 + DibBytes / 2;
    const qint64 TotalWords = HeaderWords + 4 + 5 + 5 + DibRecordWords + 3;

    // Zero-filled because the row loop skips over the padding bytes without writing them.
    QByteArray Result(qsizetype(TotalWords * 2), '\0');
    TLeWriter Out(Result);
    Out.U16(1);  // memory metafile
    Out.U16(HeaderWords);
    Out.U16(0x0300);
    Out.U32(quint32(TotalWords));
    Out.U16(0);  // objects
    Out.U32(quint32(DibRecordWords));
    Out.U16(0);

    Out.U32(4);
    Out.U16(MetaSetMapMode);
    Out.U16(MmAnisotropic);

    Out.U32(5);  // y before x
    Out.U16(MetaSetWindowOrg);
    Out.I16(0);
    Out.I16(0);

    Out.U32(5);
    Out.U16(MetaSetWindowExt);
    Out.I16(Height);
    Out.I16(Width);

    Out.U32(quint32(DibRecordWords));
    Out.U16(MetaStretchDib);
    Out.U32(SrcCopy);
    Out.U16(0);  // DIB_RGB_COLORS
    Out.I16(H);  // source height, width, y, x
    Out.I16(W);
    Out.I16(0);
    Out.I16(0);
    Out.I16(Height);  // destination height, width, y, x
    Out.I16(Width);
    Out.I16(0);
    Out.I16(0);

    Out.U32(BitmapInfoHeaderSize);
    Out.U32(quint32(W));
    Out.U32(quint32(H));  // positive: bottom-up rows
    Out.U16(1);
    Out.U16(24);
    Out.U32(0);  // BI_RGB
    Out.U32(quint32(PixelBytes));
    Out.U32(0);
    Out.U32(0);
    Out.U32(0);
    Out.U32(0);

    const QImage Rgb = Image.convertToFormat(QImage::Format_RGB32);
    for (int Row = H - 1; Row >= 0; --Row) {
        const auto* Src = reinterpret_cast<const QRgb*>(Rgb.constScanLine(Row));
        uchar* Dst = Out.Here();
        for (int X = 0; X < W; ++X) {
            *Dst++ = uchar(qBlue(Src[X]));
            *Dst++ = uchar(qGreen(Src[X]));
            *Dst++ = uchar(qRed(Src[X]));
        }
        Out.Skip(Stride);  // padding stays zero
    }

    Out.U32(3);
    Out.U16(MetaEof);
    // Checks in debug builds that the writes add up to TotalWords; a field added above must also
    // be counted there.
    Q_ASSERT(Out.Pos() == Result.size());
    return Result;
}

bool ReadMetafileBitmap(const QByteArray& Wmf, QImage& Image, int* WindowWidth, int* WindowHeight) {
    // Cleared before the first check, so that the early returns leave both outputs at 0.
    if (WindowWidth)
        *WindowWidth = 0;
    if (WindowHeight)
        *WindowHeight = 0;
    const auto* Data = reinterpret_cast<const uchar*>(Wmf.constData());
    const qint64 Size = Wmf.size();
    qint64 Pos = 0;
    if (Size >= 4 && ReadU32(Data) == PlaceableKey)
        Pos = PlaceableSize;
    if (Size - Pos < HeaderWords * 2)
        return false;
    const quint16 Type = ReadU16(Data + Pos);
    const quint16 HeaderSize = ReadU16(Data + Pos + 2);
    const quint16 Version = ReadU16(Data + Pos + 4);
    if ((Type != 1 && Type != 2) || HeaderSize != HeaderWords || (Version != 0x0100 && Version != 0x0300))
        return false;
    Pos += HeaderWords * 2;

    int ExtWidth = 0;
    int ExtHeight = 0;
    while (Pos < Size) {
        if (Size - Pos < 6)
            return false;
        const qint64 Bytes = qint64(ReadU32(Data + Pos)) * 2;
        const quint16 Function = ReadU16(Data + Pos + 4);
        // A length of 0 would keep the loop on the same record for ever, and one past the end
        // would let the parameters be read outside the buffer.
        if (Bytes < 6 || Bytes > Size - Pos)
            return false;
        const uchar* Params = Data + Pos + 6;
        const qint64 ParamBytes = Bytes - 6;
        if (Function == MetaEof)
            break;
        if (Function == MetaSetWindowExt) {
            if (ParamBytes < 4)
                return false;
            ExtHeight = ReadI16(Params);
            ExtWidth = ReadI16(Params + 2);
        } else if (Function == MetaStretchDib || Function == MetaDibStretchBlt) {
            // rop, [usage,] 8 coordinates; the blit form without a bitmap is ignored.
            const qint64 Fixed = Function == MetaStretchDib ? 4 + 2 + 16 : 4 + 16;
            // The form without a bitmap is recognised by its exact length: 0x0B41 >> 8 is 11, plus
            // 3 is 14 words, or 28 bytes. Only 2 bytes would remain after the fixed part, too few
            // for a DIB, so the scan goes on to the next record.
            if (!(Function == MetaDibStretchBlt && Bytes == ((Function >> 8) + 3) * 2)) {
                if (ParamBytes < Fixed)
                    return false;
                QImage Result;
                if (!ReadDib(Params + Fixed, ParamBytes - Fixed, Result))
                    return false;
                Image = Result;
                if (WindowWidth)
                    *WindowWidth = ExtWidth;
                if (WindowHeight)
                    *WindowHeight = ExtHeight;
                return true;
            }
        }
        Pos += Bytes;
    }
    return false;
}

}  // namespace rtl
