/*
 * Builds a PDF page by page from canvas calls, keeping finished objects in a temporary file
 * instead of memory. NewDoc opens that file, AddPage seals the page before it through FinishPage
 * and opens the next, and the canvas appends operators to the shared Content while noting which
 * fonts and images the page used. Images are written as soon as they are added and are found by
 * name when drawn. SaveToStream seals the current page, copies the temporary file and appends the
 * page tree, catalog and cross-reference table from the offsets gathered so far. libharu supplies
 * font metrics only; the PDF syntax is produced here.
 */
#include "platform/pdf/PdfDoc.h"

#include <fcntl.h>
#include <hpdf.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/classes/Stream.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Jpeg.h"

namespace {

// Bound on incoming coordinates, applied before any arithmetic so that sums and differences stay
// finite. It is wider than MaxNumber, which PutNum applies on writing: an X of 50000 takes part in
// calculations as 50000 and is written as 32767.
constexpr Double MaxCoord = 1e5;
// The largest number written into the file (what readers take in content streams).
constexpr double MaxNumber = 32767;
// Kids of one node of the page tree.
constexpr std::size_t PagesPerNode = 256;
// Indirect objects readers take, and offsets the cross-reference table can hold (10 digits).
constexpr std::size_t MaxObjects = 8388607;
constexpr std::uint64_t MaxOffset = 9999999999ULL;
// Control point distance of a quarter ellipse drawn by one cubic curve.
constexpr double Kappa = 0.5522847498;
// Bytes moved at a time from the temporary file and into the output.
constexpr std::size_t CopyChunk = 1 << 20;

// Finite and within +-1e5; NaN gives 0.
Double Coord(Double V) {
    if (std::isnan(V)) {
        // std::clamp would hand NaN back, because both of its comparisons are false, so NaN is
        // sorted out first. Infinities do get clamped.
        return 0;
    }
    return std::clamp(V, -MaxCoord, MaxCoord);
}

const QString ErrorPrefix = QStringLiteral("Erro ao gerar o PDF: ");

[[noreturn]] void Fail(const QString& What) {
    throw EPdfError(ErrorPrefix + What);
}

// The error number is a parameter, not read from errno here, because cleanup such as the ftruncate
// in Append can change errno between the failed call and this one.
[[noreturn]] void FailSystem(const QString& What, int Error) {
    Fail(QStringLiteral("%1 (%2)").arg(What, QString::fromLocal8Bit(std::strerror(Error))));
}

// The error libharu left in Doc, taken (the document's error cleared); EPdfError naming Action.
void CheckHaru(HPDF_Doc Doc, bool Ok, const char* Action) {
    const HPDF_STATUS Code = HPDF_GetError(Doc);
    // A null result from the library counts as a failure even when it left no code; the message
    // then shows 0x0000.
    if (Ok && Code == HPDF_OK) {
        return;
    }
    // Code and detail are both read before HPDF_ResetError clears them. Without the reset the next
    // check would report this same error for an unrelated call.
    const HPDF_STATUS Detail = HPDF_GetErrorDetail(Doc);
    HPDF_ResetError(Doc);
    Fail(QStringLiteral("falha ao %1 (erro 0x%2 da biblioteca de PDF, detalhe %3)")
             .arg(QString::fromUtf8(Action))
             .arg(static_cast<uint>(Code), 4, 16, QLatin1Char('0'))
             .arg(static_cast<qulonglong>(Detail)));
}

// libharu keeps the last error in its document until CheckHaru reads and resets it; the handler
// only stands in for a jump out of the library.
void HPDF_STDCALL OnHaruError(HPDF_STATUS, HPDF_STATUS, void*) {}

// Shared by all documents of the process, so two NewDoc calls never get the same number and
// AddXObject can refuse an image made for another document. It starts at 1 because Serial()
// answers 0 when there is no document.
std::atomic<Int64> NextSerial{1};

// Text as Windows-1252 bytes into Out (reused); a character outside the page, a pair of
// surrogates counting as one, and NUL become '?'.
void EncodeText(const QString& Text, std::string& Out) {
    Out.clear();
    const qsizetype N = Text.size();
    const QChar* P = Text.constData();
    for (qsizetype I = 0; I < N; ++I) {
        const char16_t C = P[I].unicode();
        // The pair is consumed whole, so an emoji between A and B gives the three bytes A?B. A
        // surrogate without its partner falls through to the single-character path below.
        if (QChar::isHighSurrogate(C) && I + 1 < N && QChar::isLowSurrogate(P[I + 1].unicode())) {
            ++I;
            Out.push_back('?');
            continue;
        }
        const unsigned char B = C < 0x80 ? static_cast<unsigned char>(C) : rtl::codepage::ToByte(C);
        Out.push_back(B == 0 ? '?' : static_cast<char>(B));
    }
}

// --- Writing PDF syntax -------------------------------------------------------------------------------

void PutInt(std::string& Out, std::uint64_t V) {
    // The largest 64-bit value has 20 digits, so 24 characters suffice and the conversion result
    // needs no check.
    char Buf[24];
    const auto R = std::to_chars(Buf, Buf + sizeof Buf, V);
    Out.append(Buf, R.ptr);
}

// Up to 5 decimals, trailing zeros dropped, within +-32767.
void PutNum(std::string& Out, double V) {
    if (!std::isfinite(V)) {
        V = 0;
    }
    V = std::clamp(V, -MaxNumber, MaxNumber);
    // The longest text is -32767.00000, 12 characters. std::to_chars is used because it ignores
    // the locale: PDF numbers need a point even where the system writes a decimal comma.
    char Buf[32];
    const auto R = std::to_chars(Buf, Buf + sizeof Buf, V, std::chars_format::fixed, 5);
    char* End = R.ptr;
    // The five decimals are always there, so this stops at the point at the latest and zeros of
    // the whole part survive: 100.00000 becomes "100." and then 100, while 0.50196 stays as it is.
    while (End[-1] == '0') {
        --End;
    }
    if (End[-1] == '.') {
        --End;
    }
    // A tiny negative such as -0.000001 rounds to -0.00000 and is trimmed to -0; it is written as
    // a plain 0.
    if (End - Buf == 2 && Buf[0] == '-' && Buf[1] == '0') {
        Out.push_back('0');
        return;
    }
    Out.append(Buf, End);
}

// Numbers separated by blanks, then the operator and a line end.
void PutOp(std::string& Out, std::initializer_list<double> Args, const char* Op) {
    // The arguments 1, 0, 0, 1, 72, 700.5 with Tm give the line "1 0 0 1 72 700.5 Tm".
    for (const double A : Args) {
        PutNum(Out, A);
        Out.push_back(' ');
    }
    Out.append(Op);
    Out.push_back('\n');
}

// A literal string of the bytes: parentheses and backslashes escaped, other bytes outside
// printable ASCII in octal.
void PutString(std::string& Out, const std::string& Bytes) {
    Out.push_back('(');
    for (const char Ch : Bytes) {
        const auto B = static_cast<unsigned char>(Ch);
        if (B == '(' || B == ')' || B == '\\') {
            Out.push_back('\\');
            Out.push_back(Ch);
        } else if (B < 0x20 || B > 0x7E) {
            // Always three octal digits, so that a digit following in the text is not read as part
            // of the escape. Byte 0xE7 is 3, 4, 7 and gives \347.
            Out.push_back('\\');
            Out.push_back(static_cast<char>('0' + (B >> 6)));
            Out.push_back(static_cast<char>('0' + ((B >> 3) & 7)));
            Out.push_back(static_cast<char>('0' + (B & 7)));
        } else {
            Out.push_back(Ch);
        }
    }
    Out.push_back(')');
}

void PutRef(std::string& Out, std::size_t Object) {
    PutInt(Out, Object);
    Out.append(" 0 R");
}

void BeginObject(std::string& Out, std::size_t Object) {
    // The offset recorded for this object has to be that of this first digit, since the
    // cross-reference table sends readers there.
    PutInt(Out, Object);
    Out.append(" 0 obj\n");
}

// A stream object: Dict holds the entries other than /Length.
void PutStream(std::string& Out, std::size_t Object, const std::string& Dict, const char* Data,
               std::size_t Size) {
    BeginObject(Out, Object);
    Out.append("<< ");
    Out.append(Dict);
    Out.append("/Length ");
    // The length counts Data alone; the line end written before endstream is outside it.
    PutInt(Out, Size);
    Out.append(" >>\nstream\n");
    Out.append(Data, Size);
    Out.append("\nendstream\nendobj\n");
}

// Packs data in the zlib format (what /FlateDecode reads) through one zlib stream for the whole
// document, reset for each stream it packs: compress2 would allocate and free the compressor's
// state (some 270 KB) for every page. The bytes are the same as compress2's.
class TDeflater {
public:
    // The stream owns a compressor state on the heap that deflateEnd frees, so a copy would free
    // it twice; hence no copying.
    TDeflater() = default;
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;
    ~TDeflater() {
        if (FReady) {
            deflateEnd(&FStream);
        }
    }

    // The packed bytes, valid until the next call.
    std::string_view Pack(const char* Data, std::size_t Size) {
        int Rc = Z_OK;
        if (!FReady) {
            FStream = z_stream{};
            Rc = deflateInit(&FStream, Z_DEFAULT_COMPRESSION);
            // Stays false when the initialisation fails, so the destructor does not end a stream
            // that never began and the next call tries again.
            FReady = Rc == Z_OK;
        } else {
            Rc = deflateReset(&FStream);
        }
        if (Rc != Z_OK) {
            Failed(Rc);
        }
        // compressBound is the worst case for packing Size bytes in one go, so the output buffer
        // cannot run out before the stream ends.
        const std::size_t Bound = compressBound(static_cast<uLong>(Size));
        // A large picture's buffer is not kept for the pages after it.
        constexpr std::size_t Large = 1 << 20;
        if (FOut.size() > Large && Bound <= Large) {
            FOut.clear();
            FOut.shrink_to_fit();
        }
        if (FOut.size() < Bound) {
            FOut.resize(Bound);
        }
        // As compress2: the input and output handed over in pieces a zlib count can hold.
        constexpr std::size_t Max = std::numeric_limits<uInt>::max();
        FStream.next_in = reinterpret_cast<z_const Bytef*>(const_cast<char*>(Data));
        FStream.next_out = reinterpret_cast<Bytef*>(FOut.data());
        FStream.avail_in = 0;
        FStream.avail_out = 0;
        std::size_t InLeft = Size;
        std::size_t OutLeft = Bound;
        // A 5000-byte page goes in whole in the first round: InLeft drops to 0, Z_FINISH is passed
        // and the single call returns Z_STREAM_END. Empty data takes the same path and still gives
        // a valid, empty zlib stream. Any other code than Z_OK also leaves the loop and is
        // reported as a failure below.
        do {
            if (FStream.avail_out == 0) {
                FStream.avail_out = static_cast<uInt>(std::min(OutLeft, Max));
                OutLeft -= FStream.avail_out;
            }
            if (FStream.avail_in == 0) {
                FStream.avail_in = static_cast<uInt>(std::min(InLeft, Max));
                InLeft -= FStream.avail_in;
            }
            Rc = deflate(&FStream, InLeft > 0 ? Z_NO_FLUSH : Z_FINISH);
        } while (Rc == Z_OK);
        if (Rc != Z_STREAM_END) {
            Failed(Rc);
        }
        // deflateReset zeroes total_out, so it counts the bytes of this call only. The view points
        // into FOut, which is why the callers copy it into their object text at once.
        return {FOut.data(), static_cast<std::size_t>(FStream.total_out)};
    }

private:
    [[noreturn]] static void Failed(int Rc) {
        Fail(QStringLiteral("falha ao compactar o conteúdo (erro %1 da zlib)").arg(Rc));
    }

    z_stream FStream{};
    bool FReady = false;
    std::string FOut;
};

// --- The temporary file ---------------------------------------------------------------------------------

// The document's finished objects in an unnamed file of the temporary folder (removed from the
// folder at once, so it goes with the last handle, also when the program ends abruptly).
class TSpool {
public:
    TSpool() = default;
    TSpool(const TSpool&) = delete;
    TSpool& operator=(const TSpool&) = delete;
    ~TSpool() { Close(); }

    void Open() {
        Close();
        const QByteArray Folder = rtl::TempFolder().toLocal8Bit();
        // mkostemp replaces the X characters inside Name itself, so the string must be writable,
        // and unlink then needs the changed name. O_CLOEXEC keeps programs started meanwhile from
        // inheriting the handle and holding on to the disk space.
        std::string Name = Folder.toStdString() + "tarnex-pdf-XXXXXX";
        const int Fd = ::mkostemp(Name.data(), O_CLOEXEC);
        if (Fd < 0) {
            FailSystem(QStringLiteral("falha ao criar o arquivo temporário do documento em \"%1\"")
                           .arg(QString::fromLocal8Bit(Folder)),
                       errno);
        }
        ::unlink(Name.c_str());
        // The members are set only once the file exists. After a failure they still say closed, as
        // Close left them.
        FFd = Fd;
        FSize = 0;
    }
    void Close() {
        if (FFd >= 0) {
            ::close(FFd);
            FFd = -1;
        }
        FSize = 0;
    }
    std::uint64_t Size() const { return FSize; }

    // Bytes appended whole; on a failure the file is cut back to what it was and EPdfError.
    void Append(const std::string& Bytes) {
        // Checked before anything is written, so that the objects kept here have offsets that fit
        // the ten digits of a cross-reference entry.
        if (FSize + Bytes.size() > MaxOffset) {
            Fail(QStringLiteral("o documento passou do tamanho que um arquivo PDF comporta"));
        }
        std::size_t Done = 0;
        // pwrite may take only part of the bytes, so the rest follows at FSize + Done. FSize
        // itself moves only after the last piece, so until then Size() describes the file without
        // this append.
        while (Done < Bytes.size()) {
            const ssize_t N =
                ::pwrite(FFd, Bytes.data() + Done, Bytes.size() - Done, static_cast<off_t>(FSize + Done));
            if (N < 0 && errno == EINTR) {
                continue;
            }
            if (N <= 0) {
                // A write of zero bytes sets no errno and is reported as a full disk. The error is
                // saved here because the ftruncate below may overwrite errno. Even if the cut
                // fails, FSize is unchanged, so the next append writes over the remains and CopyTo
                // never reads them.
                const int Error = N < 0 ? errno : ENOSPC;
                while (::ftruncate(FFd, static_cast<off_t>(FSize)) != 0 && errno == EINTR) {
                }
                FailSystem(QStringLiteral("falha ao gravar o arquivo temporário do documento"), Error);
            }
            Done += static_cast<std::size_t>(N);
        }
        FSize += Bytes.size();
    }

    // The whole file written into Out, through Buffer.
    void CopyTo(TStream& Out, std::string& Buffer) const {
        // The buffer belongs to the caller and keeps its size afterwards, so repeated saves do not
        // allocate it again.
        Buffer.resize(CopyChunk);
        std::uint64_t Done = 0;
        while (Done < FSize) {
            const std::size_t Want =
                static_cast<std::size_t>(std::min<std::uint64_t>(CopyChunk, FSize - Done));
            const ssize_t N = ::pread(FFd, Buffer.data(), Want, static_cast<off_t>(Done));
            if (N < 0 && errno == EINTR) {
                continue;
            }
            // Reading nothing before FSize is reached means the file is shorter than what was
            // written to it, which is reported as an input error instead of looping for ever.
            if (N <= 0) {
                FailSystem(QStringLiteral("falha ao ler o arquivo temporário do documento"),
                           N < 0 ? errno : EIO);
            }
            Out.WriteBuffer(Buffer.data(), N);
            Done += static_cast<std::uint64_t>(N);
        }
    }

private:
    int FFd = -1;
    std::uint64_t FSize = 0;
};

// Bytes going into a stream through a buffer, their count kept.
class TOutput {
public:
    TOutput(TStream& Stream, std::uint64_t Position) : FStream(Stream), FPosition(Position) {}
    // The reference stays good across Flush, which empties the same string instead of replacing
    // it. WriteTail relies on this by holding on to it for the whole tail.
    std::string& Text() { return FBuffer; }
    // Bytes already flushed plus those still waiting, so the value is right at any moment,
    // including in the middle of an object. It counts from the first byte of the PDF because
    // WriteTail starts it at the size of the temporary file.
    std::uint64_t Position() const { return FPosition + FBuffer.size(); }
    void FlushWhenFull() {
        if (FBuffer.size() >= CopyChunk) {
            Flush();
        }
    }
    void Flush() {
        FStream.WriteBuffer(FBuffer.data(), static_cast<Int64>(FBuffer.size()));
        FPosition += FBuffer.size();
        FBuffer.clear();
    }

private:
    TStream& FStream;
    std::uint64_t FPosition;
    std::string FBuffer;
};

// --- Fonts ----------------------------------------------------------------------------------------

constexpr const char* StandardFonts[] = {
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Symbol",      "ZapfDingbats",
};
// A font's position in the table above is its number everywhere: in the aliases, MetricFonts,
// DocFonts and as a bit of FontsUsed. Reordering the table means changing the alias indexes and
// FirstSymbolicFont with it.
constexpr int StandardFontCount = static_cast<int>(std::size(StandardFonts));
// Symbol and ZapfDingbats keep their own encodings.
constexpr int FirstSymbolicFont = 12;

struct TFontAlias {
    const char* Name;
    int Index;
};
// Arial is drawn with the Helvetica family (4 to 7) and Courier New with the Courier family (8 to
// 11), so both the metrics and the font named in the file are those of the standard font.
constexpr TFontAlias FontAliases[] = {
    {"Arial", 4},       {"Arial-Bold", 5},       {"Arial-Italic", 6},        {"Arial-BoldItalic", 7},
    {"Courier New", 8}, {"Courier New-Bold", 9}, {"Courier New-Italic", 10}, {"Courier New-BoldItalic", 11},
};

// The standard font index of Name (case ignored), -1 when refused.
int FontIndex(const QString& Name) {
    // Whole names are compared, style suffix included: "arial-bold" gives 5 through the aliases,
    // while "Times New Roman" is in neither table and gives -1.
    for (int I = 0; I < StandardFontCount; ++I) {
        if (Name.compare(QLatin1String(StandardFonts[I]), Qt::CaseInsensitive) == 0) {
            return I;
        }
    }
    for (const TFontAlias& A : FontAliases) {
        if (Name.compare(QLatin1String(A.Name), Qt::CaseInsensitive) == 0) {
            return A.Index;
        }
    }
    return -1;
}

// --- Drawing state ----------------------------------------------------------------------------------

struct TRgb {
    double R = 0, G = 0, B = 0;
    bool operator==(const TRgb&) const = default;
};

TRgb ToRgb(TColor Value) {
    const TColor C = rtl::ColorToRGB(Value);
    // The PDF colour operators take components from 0 to 1, so a channel of 128 becomes 0.50196
    // once PutNum has rounded it.
    return {rtl::GetRValue(C) / 255.0, rtl::GetGValue(C) / 255.0, rtl::GetBValue(C) / 255.0};
}

// Lengths of dashes and gaps in turn, of which the first Count are in use. Count 0 is a solid
// line, written as an empty array.
struct TDash {
    std::array<int, 8> Pattern{};
    std::size_t Count = 0;
    int Phase = 0;
    bool operator==(const TDash&) const = default;
};

// The state painting uses; what the page's content holds is kept apart so only changes are
// written. Font is a standard font index (-1: none).
struct TGraphicState {
    // These initial values must equal the state a PDF page begins with: black fill and stroke,
    // width 1, solid line, no font. StartPage resets FWritten to them without writing anything, so
    // a different default here would leave the page drawn with a state that was never set.
    TRgb Fill;
    TRgb Stroke;
    double LineWidth = 1;
    TDash Dash;
    int Font = -1;
    double FontSize = 0;
};

// One piece of the path being built; it reaches the page only when painted.
struct TSegment {
    enum TKind : unsigned char { skMove, skLine, skEllipse, skClose } Kind;
    // For a move or a line, A and B are the point. For an ellipse, A and B are the centre and C
    // and D the radii. A close uses none of them.
    double A, B, C, D;
};

// An image object: its stream until it is written, then its object number and resource name.
class TImageObject final : public TPdfImage {
public:
    Int64 Serial = 0;
    int Width = 0;
    int Height = 0;
    const char* ColorSpace = "/DeviceRGB";
    bool Dct = false;           // JPEG bytes as they are
    bool InvertedCmyk = false;  // Adobe's CMYK JPEG: the channels inverted
    // Either a complete JPEG stream (Dct) or rows of RGB pixels from the top, three bytes each and
    // without padding. WriteImage empties it once the bytes are in the document.
    QByteArray Data;
    std::size_t Object = 0;
    int Resource = 0;  // "/X" + Resource
};

}  // namespace

// --- TPdfDoc::TImpl ---------------------------------------------------------------------------------

struct TPdfDoc::TImpl {
    class TCanvas;

    // The standard fonts' metrics (never saved).
    HPDF_Doc Metrics = nullptr;
    // Filled on first use by Font. The handles belong to Metrics, not to the document being made,
    // so they stay valid across NewDoc.
    std::array<HPDF_Font, StandardFontCount> MetricFonts{};

    TPdfCompressionMethod Compression = TPdfCompressionMethod::cmNone;
    // Copied from Compression by NewDoc. Changing the method in the middle of a document therefore
    // takes effect with the next one.
    bool Compress = false;  // of the document being made
    bool Started = false;
    Int64 Serial = 0;
    Integer PageWidth = 612;
    Integer PageHeight = 792;
    Integer Pages = 0;
    std::unique_ptr<TCanvas> Canvas;

    // The document: the offset of each object (index 0 unused; the page tree's leaves get theirs
    // when saved), every page's object, the leaves of the page tree (one per PagesPerNode pages).
    TSpool Spool;
    std::vector<std::uint64_t> Offsets;
    std::vector<std::uint32_t> PageObjects;
    std::vector<std::uint32_t> Leaves;
    // The two numbers are set at different times: the resource number when text first uses the
    // font, because the page content needs the name at once, and the object when the page is
    // finished. Zero means not yet.
    struct TDocFont {
        std::size_t Object = 0;
        int Resource = 0;  // "/F" + Resource
    };
    std::array<TDocFont, StandardFontCount> DocFonts{};
    int FontResources = 0;
    int ImageResources = 0;
    std::unordered_map<QString, std::unique_ptr<TPdfImage>> Images;

    // The current page, while it is drawn on.
    bool PageOpen = false;
    // The size taken from the defaults by AddPage, so changing the defaults later does not alter
    // the page being drawn.
    Integer OpenWidth = 0;
    Integer OpenHeight = 0;
    std::string Content;
    unsigned FontsUsed = 0;                            // bit per standard font
    // A set, so an image drawn several times on a page is listed once in its resources.
    std::set<std::pair<int, std::size_t>> ImagesUsed;  // resource, object

    std::string SaveBuffer;
    TDeflater Deflater;

    HPDF_Font Font(int Index) {
        if (!MetricFonts[Index]) {
            // The symbolic fonts get no encoding here, which leaves them their built-in one;
            // FinishPage likewise writes no /Encoding for them. The handle is cached only after
            // the check passes, so a failed load is tried again next time.
            const char* Encoding = Index >= FirstSymbolicFont ? nullptr : "WinAnsiEncoding";
            HPDF_Font F = HPDF_GetFont(Metrics, StandardFonts[Index], Encoding);
            CheckHaru(Metrics, F != nullptr, "carregar a fonte");
            MetricFonts[Index] = F;
        }
        return MetricFonts[Index];
    }

    // The number returned is the index of the new entry. NewDoc leaves one unused entry, so the
    // first object is number 1. An offset of 0 reserves a number for an object that WriteTail
    // places later.
    std::size_t NewObject(std::uint64_t Offset) {
        if (Offsets.size() >= MaxObjects) {
            Fail(QStringLiteral("o documento passou do número de objetos que um arquivo PDF comporta"));
        }
        Offsets.push_back(Offset);
        return Offsets.size() - 1;
    }

    void FinishPage();
    void WriteImage(TImageObject& Image);
    void WriteTail(TStream& Stream);
};

// The current page's fonts not yet in the document, its content stream and its page object, in
// one write: on a failure nothing of it counts and the page stays current.
void TPdfDoc::TImpl::FinishPage() {
    if (!PageOpen) {
        return;
    }
    // What the catch block needs to undo the steps below. PageObjects is not among it because it
    // grows only after the append has succeeded.
    const std::size_t Committed = Offsets.size();
    const auto SavedFonts = DocFonts;
    const std::size_t SavedLeaves = Leaves.size();
    const std::uint64_t Base = Spool.Size();
    std::string Bytes;
    try {
        std::string Resources = "/ProcSet [/PDF /Text /ImageB /ImageC /ImageI]";
        if (FontsUsed != 0) {
            Resources += " /Font <<";
            for (int I = 0; I < StandardFontCount; ++I) {
                if ((FontsUsed & (1u << I)) == 0) {
                    continue;
                }
                TDocFont& F = DocFonts[static_cast<std::size_t>(I)];
                // The font object is written once per document, with the first page that uses it;
                // later pages refer to the same object.
                if (F.Object == 0) {
                    F.Object = NewObject(Base + Bytes.size());
                    BeginObject(Bytes, F.Object);
                    Bytes += "<< /Type /Font /Subtype /Type1 /BaseFont /";
                    Bytes += StandardFonts[I];
                    Bytes +=
                        I >= FirstSymbolicFont ? " >>\nendobj\n" : " /Encoding /WinAnsiEncoding >>\nendobj\n";
                }
                Resources += " /F";
                PutInt(Resources, static_cast<std::uint64_t>(F.Resource));
                Resources += ' ';
                PutRef(Resources, F.Object);
            }
            Resources += " >>";
        }
        if (!ImagesUsed.empty()) {
            Resources += " /XObject <<";
            for (const auto& [Resource, Object] : ImagesUsed) {
                Resources += " /X";
                PutInt(Resources, static_cast<std::uint64_t>(Resource));
                Resources += ' ';
                PutRef(Resources, Object);
            }
            Resources += " >>";
        }

        // The offset is the present end of Bytes, so nothing may be added to Bytes between this
        // line and the PutStream that writes the object.
        const std::size_t ContentObject = NewObject(Base + Bytes.size());
        if (Compress) {
            const std::string_view Packed = Deflater.Pack(Content.data(), Content.size());
            PutStream(Bytes, ContentObject, "/Filter /FlateDecode ", Packed.data(), Packed.size());
        } else {
            PutStream(Bytes, ContentObject, std::string(), Content.data(), Content.size());
        }

        // A new leaf begins with pages 1, 257, 513 and so on, when 0, 256 or 512 pages are
        // finished. Its number is reserved now because the page has to name its parent, while the
        // leaf itself can be written only when its kids are known.
        if (PageObjects.size() % PagesPerNode == 0) {
            Leaves.push_back(static_cast<std::uint32_t>(NewObject(0)));
        }
        const std::size_t PageObject = NewObject(Base + Bytes.size());
        BeginObject(Bytes, PageObject);
        Bytes += "<< /Type /Page /Parent ";
        PutRef(Bytes, Leaves.back());
        Bytes += " /MediaBox [0 0 ";
        PutInt(Bytes, static_cast<std::uint64_t>(OpenWidth));
        Bytes += ' ';
        PutInt(Bytes, static_cast<std::uint64_t>(OpenHeight));
        Bytes += "] /Resources << ";
        Bytes += Resources;
        Bytes += " >> /Contents ";
        PutRef(Bytes, ContentObject);
        Bytes += " >>\nendobj\n";

        // Everything goes out in one append starting at Base, which is what the offsets above
        // assumed. No other write to the temporary file may come between reading Base and this
        // line.
        Spool.Append(Bytes);
        PageObjects.push_back(static_cast<std::uint32_t>(PageObject));
    } catch (...) {
        // The object numbers used above become free again. The saved fonts include the resource
        // numbers given out while drawing, so the names already in Content still hold and the page
        // can be finished by a later call.
        Offsets.resize(Committed);
        DocFonts = SavedFonts;
        Leaves.resize(SavedLeaves);
        throw;
    }
    PageOpen = false;
    Content.clear();
    // A page with a huge content gives its memory back.
    if (Content.capacity() > CopyChunk) {
        Content.shrink_to_fit();
    }
    FontsUsed = 0;
    ImagesUsed.clear();
}

// The image's stream written into the document; its pixels are let go.
void TPdfDoc::TImpl::WriteImage(TImageObject& Image) {
    const std::size_t Committed = Offsets.size();
    try {
        // The open page is still in memory only, so an image can be appended to the file while a
        // page is being drawn without splitting that page's objects.
        const std::size_t Object = NewObject(Spool.Size());
        std::string Dict = "/Type /XObject /Subtype /Image /Width ";
        PutInt(Dict, static_cast<std::uint64_t>(Image.Width));
        Dict += " /Height ";
        PutInt(Dict, static_cast<std::uint64_t>(Image.Height));
        Dict += " /ColorSpace ";
        Dict += Image.ColorSpace;
        Dict += " /BitsPerComponent 8 ";
        if (Image.InvertedCmyk) {
            // Maps a stored 255 to 0 and 0 to 1 in each of the four channels, undoing the
            // inversion without touching the JPEG bytes.
            Dict += "/Decode [1 0 1 0 1 0 1 0] ";
        }
        std::string Bytes;
        // JPEG data is already compressed and goes in unchanged, whatever the document's
        // compression; only raw pixels are deflated.
        if (Image.Dct) {
            Dict += "/Filter /DCTDecode ";
            PutStream(Bytes, Object, Dict, Image.Data.constData(),
                      static_cast<std::size_t>(Image.Data.size()));
        } else if (Compress) {
            const std::string_view Packed =
                Deflater.Pack(Image.Data.constData(), static_cast<std::size_t>(Image.Data.size()));
            Dict += "/Filter /FlateDecode ";
            PutStream(Bytes, Object, Dict, Packed.data(), Packed.size());
        } else {
            PutStream(Bytes, Object, Dict, Image.Data.constData(),
                      static_cast<std::size_t>(Image.Data.size()));
        }
        Spool.Append(Bytes);
        Image.Object = Object;
    } catch (...) {
        Offsets.resize(Committed);
        throw;
    }
    // Numbered only after the append has succeeded, so a failed image uses up no name. Drawing
    // needs only the object and resource numbers, and the pixels can go.
    Image.Resource = ++ImageResources;
    Image.Data = QByteArray();
}

// The finished objects, then the page tree, the catalog, the cross-reference table and the
// trailer. The objects numbered here are the save's own: the document stays as it was.
void TPdfDoc::TImpl::WriteTail(TStream& Stream) {
    const std::size_t Committed = Offsets.size();
    struct TRestore {
        std::vector<std::uint64_t>& Offsets;
        std::size_t Size;
        // Runs on success and on an exception alike, so pages can still be added and the document
        // saved again. The leaves' entries lie below Size and keep this save's offsets until the
        // next save overwrites them.
        ~TRestore() { Offsets.resize(Size); }
    } Restore{Offsets, Committed};

    // The tree, level by level: a node's kids are the PagesPerNode nodes (or pages) of the level
    // below from Node * PagesPerNode on.
    std::vector<std::vector<std::uint32_t>> Levels{Leaves};
    // A document without pages still needs a root for the catalog to point to, so it gets one node
    // with no kids and a count of 0.
    if (Levels[0].empty()) {
        Levels[0].push_back(static_cast<std::uint32_t>(NewObject(0)));
    }
    // With 70000 pages there are 274 leaves, then 2 nodes above them, then 1 root. All nodes are
    // numbered before any is written, because parents and kids name each other.
    while (Levels.back().size() > 1) {
        const std::size_t Below = Levels.back().size();
        std::vector<std::uint32_t> Level;
        for (std::size_t I = 0; I < Below; I += PagesPerNode) {
            Level.push_back(static_cast<std::uint32_t>(NewObject(0)));
        }
        Levels.push_back(std::move(Level));
    }
    const std::size_t Catalog = NewObject(0);

    // Copying starts after the last NewObject, so a document with too many objects fails before
    // Stream has received anything.
    Spool.CopyTo(Stream, SaveBuffer);
    TOutput Out(Stream, Spool.Size());
    std::string& T = Out.Text();
    std::size_t PagesPerKid = 1;  // pages under each kid of a node of this level (at most)
    for (std::size_t L = 0; L < Levels.size(); ++L) {
        const std::vector<std::uint32_t>& Level = Levels[L];
        for (std::size_t N = 0; N < Level.size(); ++N) {
            Offsets[Level[N]] = Out.Position();
            BeginObject(T, Level[N]);
            T += "<< /Type /Pages";
            if (L + 1 < Levels.size()) {
                T += " /Parent ";
                // The same division that grouped the level below: nodes 0 to 255 belong to parent
                // 0, node 256 to parent 1.
                PutRef(T, Levels[L + 1][N / PagesPerNode]);
            }
            T += " /Kids [";
            const std::size_t First = N * PagesPerNode;
            const std::size_t Last =
                std::min(First + PagesPerNode, L == 0 ? PageObjects.size() : Levels[L - 1].size());
            for (std::size_t K = First; K < Last; ++K) {
                if (K > First) {
                    T += ' ';
                }
                PutRef(T, L == 0 ? PageObjects[K] : Levels[L - 1][K]);
            }
            const std::size_t Pages = PageObjects.size();
            // Pages up to the end of the node's range less those before it, both cut at the real
            // total. With 600 pages the third leaf has First 512 and counts 600 - 512 = 88; the
            // root, with 256 pages per kid, counts 600 - 0 = 600.
            const std::size_t Count =
                std::min(Pages, (First + PagesPerNode) * PagesPerKid) - std::min(Pages, First * PagesPerKid);
            T += "] /Count ";
            PutInt(T, Count);
            T += " >>\nendobj\n";
            Out.FlushWhenFull();
        }
        PagesPerKid *= PagesPerNode;
    }
    Offsets[Catalog] = Out.Position();
    BeginObject(T, Catalog);
    T += "<< /Type /Catalog /Pages ";
    PutRef(T, Levels.back()[0]);
    T += " >>\nendobj\n";

    // Taken before the table is begun, since startxref must give the offset of the word xref
    // itself.
    const std::uint64_t Xref = Out.Position();
    T += "xref\n0 ";
    PutInt(T, Offsets.size());
    T += "\n0000000000 65535 f \n";
    char Entry[21];
    for (std::size_t I = 1; I < Offsets.size(); ++I) {
        // Readers find an entry by multiplying its number by 20, so each must be exactly 20 bytes:
        // ten digits, blank, five digits, blank, n, blank and line end. The 21st character of
        // Entry is only the terminator.
        std::snprintf(Entry, sizeof Entry, "%010llu 00000 n \n", static_cast<unsigned long long>(Offsets[I]));
        T.append(Entry, 20);
        Out.FlushWhenFull();
    }
    T += "trailer\n<< /Size ";
    // One more than the highest object number, because Offsets also counts the unused entry 0.
    PutInt(T, Offsets.size());
    T += " /Root ";
    PutRef(T, Catalog);
    T += " >>\nstartxref\n";
    PutInt(T, Xref);
    T += "\n%%EOF\n";
    Out.Flush();
}

class TPdfDoc::TImpl::TCanvas final : public TPdfCanvas {
public:
    explicit TCanvas(TPdfDoc::TImpl& Doc) : FDoc(Doc) { FPath.reserve(64); }

    // A fresh page starts with the PDF's default state; the wanted state carries over.
    void StartPage() {
        FWritten = TGraphicState{};
        // A path begun on the page before and never painted is dropped; colours, widths and the
        // font carry over, a path does not.
        FPath.clear();
        FHasPoint = false;
    }
    // A new document: the state starts over.
    void Reset() {
        FWanted = TGraphicState{};
        StartPage();
    }

    void SetFont(const QString& Name, Double Size) override {
        const int Index = FontIndex(Name);
        if (Index < 0) {
            Fail(QStringLiteral("a fonte \"%1\" não está disponível").arg(Name));
        }
        // Loads the metrics before the wanted state changes, so if this fails the font chosen
        // earlier stays in force.
        FDoc.Font(Index);
        FWanted.Font = Index;
        FWanted.FontSize = std::isnan(Size) ? 1.0 : std::clamp(Size, 1.0, 1000.0);
    }

    Double TextWidth(const QString& Text) const override {
        if (FWanted.Font < 0 || Text.isEmpty()) {
            return 0;
        }
        // FText is scratch space: EncodeText fills it and BytesWidth measures it. Measuring needs
        // a font but no open page.
        EncodeText(Text, FText);
        return BytesWidth();
    }

    void TextRect(const TPdfRect& Rect, const QString& Text, TPdfAlignment Alignment,
                  bool Clipping) override {
        if (Text.isEmpty()) {
            return;
        }
        if (FWanted.Font < 0) {
            Fail(QStringLiteral("nenhuma fonte foi escolhida para o texto"));
        }
        RequirePage();
        EncodeText(Text, FText);
        const double Left = Coord(Rect.Left);
        const double Right = Coord(Rect.Right);
        const double Top = Coord(Rect.Top);
        const double Bottom = Coord(Rect.Bottom);
        const double Size = FWanted.FontSize;
        // In a box from 100 to 200, text 60 wide starts at 100, at 140 when right-justified and at
        // 120 when centred. Text wider than the box sticks out: at 140 wide, centred text starts
        // at 80.
        double X = Left;
        if (Alignment == TPdfAlignment::paRightJustify) {
            X = Right - BytesWidth();
        } else if (Alignment == TPdfAlignment::paCenter) {
            X = (Left + Right - BytesWidth()) / 2;
        }
        // The baseline lies one ascent below Top, as Y grows upwards. The ascent is in thousandths
        // of the font size: 718 at size 10 puts it 7.18 lower. Bottom matters only for clipping.
        const double Y = Top - HPDF_Font_GetAscent(FDoc.Font(FWanted.Font)) * Size / 1000;

        std::string& C = FDoc.Content;
        // Written before the q. Inside it the colour would be undone by the Q while FWritten still
        // claimed it was set, and later text or fills would get the wrong colour.
        WriteFill();
        if (Clipping) {
            C += "q\n";
            PutOp(C, {Left, Bottom, Right - Left, Top - Bottom}, "re");
            C += "W\nn\n";
        }
        // Tf goes into the text object; inside q .. Q it does not outlive the Q.
        const int OuterFont = FWritten.Font;
        const double OuterSize = FWritten.FontSize;
        C += "BT\n";
        WriteFont();
        PutOp(C, {1, 0, 0, 1, X, Y}, "Tm");
        PutString(C, FText);
        C += " Tj\nET\n";
        if (Clipping) {
            C += "Q\n";
            FWritten.Font = OuterFont;
            FWritten.FontSize = OuterSize;
        }
    }

    void SetRGBFillColor(TColor Value) override { FWanted.Fill = ToRgb(Value); }
    void SetRGBStrokeColor(TColor Value) override { FWanted.Stroke = ToRgb(Value); }

    void SetLineWidth(Double Value) override {
        // NaN is tested first because clamp would let it through. A width of 0 is kept: in PDF it
        // is the thinnest line the device can draw.
        FWanted.LineWidth = std::isnan(Value) ? 0.0 : std::clamp(Value, 0.0, 100.0);
    }

    void SetDash(const std::vector<Double>& Dash, Double Phase) override {
        TDash D;
        bool AnyOn = false;
        for (const Double V : Dash) {
            if (D.Count == D.Pattern.size()) {
                break;
            }
            // Lengths become whole numbers and none is below 1: 0.4 and 2 give 1 and 2. AnyOn
            // looks at the value before it is raised, so a list of nothing but zeros still counts
            // as a solid line.
            const Double R = std::isnan(V) ? 0 : std::round(std::clamp(V, 0.0, 100.0));
            AnyOn = AnyOn || R > 0;
            D.Pattern[D.Count++] = static_cast<int>(std::max(R, 1.0));
        }
        if (!AnyOn) {
            FWanted.Dash = TDash{};
            return;
        }
        // One entry or an even number of them: an odd list is repeated (the same pattern) when
        // that fits, else its last entry is dropped.
        if (D.Count > 1 && D.Count % 2 != 0) {
            if (D.Count * 2 <= D.Pattern.size()) {
                for (std::size_t I = 0; I < D.Count; ++I) {
                    D.Pattern[D.Count + I] = D.Pattern[I];
                }
                D.Count *= 2;
            } else {
                --D.Count;
            }
        }
        const Double Ph = std::isnan(Phase) ? 0 : std::round(std::clamp(Phase, 0.0, 10000.0));
        D.Phase = static_cast<int>(Ph);
        FWanted.Dash = D;
    }

    void MoveTo(Double X, Double Y) override {
        FPath.push_back({TSegment::skMove, Coord(X), Coord(Y), 0, 0});
        FHasPoint = true;
    }
    void LineTo(Double X, Double Y) override {
        // PDF does not allow a line without a current point, so one that comes before any MoveTo
        // or Ellipse is ignored.
        if (FHasPoint) {
            FPath.push_back({TSegment::skLine, Coord(X), Coord(Y), 0, 0});
        }
    }
    void Ellipse(Double X, Double Y, Double W, Double H) override {
        // Negative sizes are allowed: X 10 with W -4 gives the edges 10 and 6, hence centre 8 and
        // radius 2. The far edge is clamped again because the sum can leave the range.
        const double X0 = Coord(X), Y0 = Coord(Y), X1 = Coord(X0 + Coord(W)), Y1 = Coord(Y0 + Coord(H));
        const double Rx = std::abs(X1 - X0) / 2, Ry = std::abs(Y1 - Y0) / 2;
        FPath.push_back({TSegment::skEllipse, (X0 + X1) / 2, (Y0 + Y1) / 2, Rx, Ry});
        FHasPoint = true;
    }
    void Closepath() override {
        if (FHasPoint) {
            FPath.push_back({TSegment::skClose, 0, 0, 0, 0});
        }
    }
    // The operators differ in what they paint: f fills, S strokes, s closes and strokes, b closes,
    // fills and strokes. Each string carries its own line end, since Paint appends it as it is.
    void Fill() override { Paint("f\n"); }
    void Stroke() override { Paint("S\n"); }
    void ClosePathStroke() override { Paint("s\n"); }
    void ClosepathFillStroke() override { Paint("b\n"); }
    void NewPath() override {
        FPath.clear();
        FHasPoint = false;
    }

    void DrawXObject(Double X, Double Y, Double W, Double H, const QString& Name) override {
        RequirePage();
        const auto It = FDoc.Images.find(Name);
        if (It == FDoc.Images.end()) {
            Fail(QStringLiteral("a imagem \"%1\" não existe no documento").arg(Name));
        }
        // The cast holds because AddXObject admits only TImageObject. By then the image has also
        // been written, so its object and resource numbers are set.
        const auto& Image = static_cast<const TImageObject&>(*It->second);
        FDoc.ImagesUsed.emplace(Image.Resource, Image.Object);
        std::string& C = FDoc.Content;
        C += "q\n";
        // An image fills the unit square, and this matrix stretches it to W by H with its lower
        // left corner at X, Y. The surrounding q and Q keep the matrix from affecting what is
        // drawn afterwards.
        PutOp(C, {Coord(W), 0, 0, Coord(H), Coord(X), Coord(Y)}, "cm");
        C += "/X";
        PutInt(C, static_cast<std::uint64_t>(Image.Resource));
        C += " Do\nQ\n";
    }

private:
    // A canvas kept past NewDoc, or past the page's end, has no page until the next AddPage.
    void RequirePage() const {
        if (!FDoc.PageOpen) {
            Fail(QStringLiteral("não há página para desenhar"));
        }
    }

    Double BytesWidth() const {
        // Measures the bytes last put into FText, so EncodeText must run first and a font must be
        // chosen. Widths come in thousandths of the font size: 2500 at size 12 is 30.
        const HPDF_TextWidth W =
            HPDF_Font_TextWidth(FDoc.Font(FWanted.Font), reinterpret_cast<const HPDF_BYTE*>(FText.data()),
                                static_cast<HPDF_UINT>(FText.size()));
        if (HPDF_GetError(FDoc.Metrics) != HPDF_OK) {
            // A measuring error gives width 0 instead of an exception, and is cleared so that the
            // next CheckHaru does not blame it on another action.
            HPDF_ResetError(FDoc.Metrics);
            return 0;
        }
        return static_cast<Double>(W.width) * FWanted.FontSize / 1000;
    }

    void WriteFill() {
        if (!(FWritten.Fill == FWanted.Fill)) {
            PutOp(FDoc.Content, {FWanted.Fill.R, FWanted.Fill.G, FWanted.Fill.B}, "rg");
            FWritten.Fill = FWanted.Fill;
        }
    }
    void WriteFont() {
        if (FWritten.Font == FWanted.Font && FWritten.FontSize == FWanted.FontSize) {
            return;
        }
        TDocFont& F = FDoc.DocFonts[static_cast<std::size_t>(FWanted.Font)];
        // The resource number lasts for the whole document, while the bit below is set anew on
        // each page. StartPage forgets the written font, so the first text of a page always passes
        // through here and the page's resources list the font.
        if (F.Resource == 0) {
            F.Resource = ++FDoc.FontResources;
        }
        FDoc.FontsUsed |= 1u << FWanted.Font;
        std::string& C = FDoc.Content;
        C += "/F";
        PutInt(C, static_cast<std::uint64_t>(F.Resource));
        C += ' ';
        PutOp(C, {FWanted.FontSize}, "Tf");
        FWritten.Font = FWanted.Font;
        FWritten.FontSize = FWanted.FontSize;
    }
    void WriteLineState() {
        std::string& C = FDoc.Content;
        if (!(FWritten.Stroke == FWanted.Stroke)) {
            PutOp(C, {FWanted.Stroke.R, FWanted.Stroke.G, FWanted.Stroke.B}, "RG");
            FWritten.Stroke = FWanted.Stroke;
        }
        if (FWritten.LineWidth != FWanted.LineWidth) {
            PutOp(C, {FWanted.LineWidth}, "w");
            FWritten.LineWidth = FWanted.LineWidth;
        }
        if (!(FWritten.Dash == FWanted.Dash)) {
            const TDash& D = FWanted.Dash;
            C += '[';
            for (std::size_t I = 0; I < D.Count; ++I) {
                if (I > 0) {
                    C += ' ';
                }
                // A dash of 3 and a gap of 2 give "[3 2] 0 d"; a solid line gives "[] 0 d".
                PutInt(C, static_cast<std::uint64_t>(D.Pattern[I]));
            }
            C += "] ";
            PutOp(C, {static_cast<double>(D.Phase)}, "d");
            FWritten.Dash = D;
        }
    }

    // The path built so far written and painted by Op; nothing without a path.
    void Paint(const char* Op) {
        if (FPath.empty()) {
            FHasPoint = false;
            return;
        }
        RequirePage();
        // Colours, width and dash have to be written before the first path operator, as PDF allows
        // no state changes between building a path and painting it. This is why segments are
        // collected in FPath and come out only here; text drawn meanwhile does not get mixed into
        // the path either.
        WriteFill();
        WriteLineState();
        std::string& C = FDoc.Content;
        for (const TSegment& S : FPath) {
            switch (S.Kind) {
                case TSegment::skMove:
                    PutOp(C, {S.A, S.B}, "m");
                    break;
                case TSegment::skLine:
                    PutOp(C, {S.A, S.B}, "l");
                    break;
                case TSegment::skEllipse:
                    WriteEllipse(C, S);
                    break;
                case TSegment::skClose:
                    C += "h\n";
                    break;
            }
        }
        C += Op;
        FPath.clear();
        FHasPoint = false;
    }

    // Four cubic curves from the left end of the ellipse, counter-clockwise; a flat ellipse is
    // the line across its box.
    static void WriteEllipse(std::string& C, const TSegment& S) {
        const double X = S.A, Y = S.B, Rx = S.C, Ry = S.D;
        if (!(Rx > 0 && Ry > 0)) {
            PutOp(C, {X - Rx, Y - Ry}, "m");
            PutOp(C, {X + Rx, Y + Ry}, "l");
            return;
        }
        // Distance of the control points from the ends of each curve: a radius of 10 gives
        // 5.52285. The curves meet at the left, top, right and bottom points, each starting where
        // the one before ended.
        const double Kx = Rx * Kappa, Ky = Ry * Kappa;
        PutOp(C, {X - Rx, Y}, "m");
        PutOp(C, {X - Rx, Y + Ky, X - Kx, Y + Ry, X, Y + Ry}, "c");
        PutOp(C, {X + Kx, Y + Ry, X + Rx, Y + Ky, X + Rx, Y}, "c");
        PutOp(C, {X + Rx, Y - Ky, X + Kx, Y - Ry, X, Y - Ry}, "c");
        PutOp(C, {X - Kx, Y - Ry, X - Rx, Y - Ky, X - Rx, Y}, "c");
    }

    TPdfDoc::TImpl& FDoc;
    // FWanted is what the caller has set, FWritten what a reader has after the content so far. The
    // Write methods emit the difference and copy it over, so anything that adds state operators to
    // Content must keep FWritten in step.
    TGraphicState FWanted;
    TGraphicState FWritten;
    std::vector<TSegment> FPath;
    // Whether the path has a current point; lines and closes are ignored without one.
    bool FHasPoint = false;
    mutable std::string FText;
};

// --- TPdfDoc ----------------------------------------------------------------------------------------

TPdfDoc::TPdfDoc() : F(std::make_unique<TImpl>()) {
    F->Metrics = HPDF_New(OnHaruError, nullptr);
    if (!F->Metrics) {
        Fail(QStringLiteral("falha ao iniciar a biblioteca de PDF"));
    }
    F->Canvas = std::make_unique<TImpl::TCanvas>(*F);
}

TPdfDoc::~TPdfDoc() {
    // Releases the font handles in MetricFonts too, as they belong to this libharu document.
    HPDF_Free(F->Metrics);
}

TPdfCompressionMethod TPdfDoc::CompressionMethod() const {
    return F->Compression;
}

void TPdfDoc::SetCompressionMethod(TPdfCompressionMethod Value) {
    F->Compression = Value;
}

void TPdfDoc::NewDoc() {
    TImpl& D = *F;
    // Cleared first and set again only after the temporary file holds the header. If opening or
    // writing it fails there is simply no document, and AddPage, AddXObject and SaveToStream
    // refuse to work.
    D.Started = false;
    D.Images.clear();
    D.Offsets.assign(1, 0);
    D.PageObjects.clear();
    D.Leaves.clear();
    D.DocFonts = {};
    D.FontResources = 0;
    D.ImageResources = 0;
    D.PageOpen = false;
    D.Content.clear();
    D.Content.shrink_to_fit();
    D.FontsUsed = 0;
    D.ImagesUsed.clear();
    D.Pages = 0;
    D.Canvas->Reset();
    D.SaveBuffer = std::string();
    D.Spool.Close();
    // The header appended next takes 15 bytes, so the first object starts at offset 15 and no real
    // object has offset 0.
    D.Spool.Open();
    // Binary bytes in the comment tell transfer programs the file is not text.
    D.Spool.Append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    D.Compress = D.Compression == TPdfCompressionMethod::cmFlateDecode;
    D.Started = true;
    D.Serial = NextSerial.fetch_add(1);
}

bool TPdfDoc::HasDoc() const {
    return F->Started;
}

Integer TPdfDoc::DefaultPageWidth() const {
    return F->PageWidth;
}

void TPdfDoc::SetDefaultPageWidth(Integer Value) {
    // Values outside the range are pulled to its nearest end without an error. Pages already added
    // keep their size.
    F->PageWidth = std::clamp<Integer>(Value, 3, 14400);
}

Integer TPdfDoc::DefaultPageHeight() const {
    return F->PageHeight;
}

void TPdfDoc::SetDefaultPageHeight(Integer Value) {
    F->PageHeight = std::clamp<Integer>(Value, 3, 14400);
}

void TPdfDoc::AddPage() {
    TImpl& D = *F;
    if (!D.Started) {
        Fail(QStringLiteral("não há documento para receber a página"));
    }
    // If finishing the previous page fails, the exception leaves before anything below changes:
    // that page stays current and the count is not raised.
    D.FinishPage();
    D.PageOpen = true;
    D.OpenWidth = D.PageWidth;
    D.OpenHeight = D.PageHeight;
    ++D.Pages;
    D.Canvas->StartPage();
}

Integer TPdfDoc::PageCount() const {
    return F->Pages;
}

TPdfCanvas* TPdfDoc::Canvas() {
    // One canvas serves all pages, so the pointer stays the same for the life of the TPdfDoc
    // object. It is withheld until the document has its first page.
    return F->Pages > 0 ? F->Canvas.get() : nullptr;
}

TPdfImage* TPdfDoc::GetXObject(const QString& Name) const {
    const auto It = F->Images.find(Name);
    return It == F->Images.end() ? nullptr : It->second.get();
}

void TPdfDoc::AddXObject(const QString& Name, std::unique_ptr<TPdfImage> Image) {
    if (!F->Started) {
        Fail(QStringLiteral("não há documento para receber a imagem"));
    }
    auto* Object = dynamic_cast<TImageObject*>(Image.get());
    // The cast gives null for an image class from elsewhere; the serial catches images made for
    // another document or before the last NewDoc.
    if (!Object || Object->Serial != F->Serial) {
        Fail(QStringLiteral("a imagem \"%1\" não foi feita para este documento").arg(Name));
    }
    if (F->Images.count(Name) != 0) {
        Fail(QStringLiteral("já existe uma imagem com o nome \"%1\"").arg(Name));
    }
    // All checks come before this, because bytes appended to the temporary file are not taken
    // back. A refused image is destroyed together with the parameter.
    F->WriteImage(*Object);
    F->Images.emplace(Name, std::move(Image));
}

void TPdfDoc::SaveToStream(TStream& Stream) {
    if (!F->Started) {
        Fail(QStringLiteral("não há documento para gravar"));
    }
    // Seals the page for good: further drawing needs another AddPage. With no page open it does
    // nothing, so saving twice in a row gives the same document twice.
    F->FinishPage();
    F->WriteTail(Stream);
}

Int64 TPdfDoc::Serial() const {
    return F->Started ? F->Serial : 0;
}

// --- Image creators ---------------------------------------------------------------------------------

namespace {

std::unique_ptr<TImageObject> NewImage(const TPdfDoc& Doc) {
    if (!Doc.HasDoc()) {
        Fail(QStringLiteral("não há documento para receber a imagem"));
    }
    auto Image = std::make_unique<TImageObject>();
    Image->Serial = Doc.Serial();
    return Image;
}

// The frame header of JPEG bytes: size and components, and whether an Adobe marker says the
// CMYK channels are inverted. False when there is no frame a PDF reader decodes (baseline,
// extended or progressive).
bool ReadJpegFrame(const QByteArray& Bytes, TImageObject& Image) {
    const auto* P = reinterpret_cast<const unsigned char*>(Bytes.constData());
    const qsizetype N = Bytes.size();
    if (N < 4 || P[0] != 0xFF || P[1] != 0xD8) {
        return false;
    }
    bool Adobe = false;
    qsizetype I = 2;
    while (I + 4 <= N) {
        if (P[I] != 0xFF) {
            return false;
        }
        const unsigned char Marker = P[I + 1];
        if (Marker == 0xFF) {
            ++I;  // fill byte
            continue;
        }
        if (Marker == 0x01 || (Marker >= 0xD0 && Marker <= 0xD7)) {
            I += 2;  // no length
            continue;
        }
        // Big-endian, and it includes its own two bytes: 00 11 is 17, so 15 bytes of content
        // follow and the next marker is 19 bytes after this one.
        const qsizetype Length = (P[I + 2] << 8) | P[I + 3];
        if (Length < 2 || I + 2 + Length > N) {
            return false;
        }
        const unsigned char* Segment = P + I + 4;
        // Seven is the length field plus the five letters compared. The marker counts only when it
        // comes before the frame header, where the scan stops.
        if (Marker == 0xEE && Length >= 7 && std::memcmp(Segment, "Adobe", 5) == 0) {
            Adobe = true;
        } else if (Marker == 0xC0 || Marker == 0xC1 || Marker == 0xC2) {
            // The length field and the six bytes read below; a shorter segment would be read past
            // its end.
            if (Length < 8) {
                return false;
            }
            const int Bits = Segment[0];
            // Height comes before width: 01 E0 02 80 is 480 high and 640 wide.
            Image.Height = (Segment[1] << 8) | Segment[2];
            Image.Width = (Segment[3] << 8) | Segment[4];
            const int Components = Segment[5];
            // WriteImage always states 8 bits per component, so other depths are refused. A height
            // of 0, which JPEG allows when the height follows later in the data, is refused as
            // well.
            if (Bits != 8 || Image.Width == 0 || Image.Height == 0) {
                return false;
            }
            switch (Components) {
                case 1:
                    Image.ColorSpace = "/DeviceGray";
                    break;
                case 3:
                    Image.ColorSpace = "/DeviceRGB";
                    break;
                case 4:
                    Image.ColorSpace = "/DeviceCMYK";
                    Image.InvertedCmyk = Adobe;
                    break;
                default:
                    return false;
            }
            return true;
        } else if ((Marker >= 0xC3 && Marker <= 0xCF && Marker != 0xC4 && Marker != 0xC8 && Marker != 0xCC) ||
                   Marker == 0xDA || Marker == 0xD9) {
            return false;  // lossless or arithmetic coding, or no frame before the data
        }
        // Other segments, Huffman tables (C4) among them, are skipped by their length.
        I += 2 + Length;
    }
    return false;
}

class TJpegCreator final : public TPdfImageCreator {
public:
    std::unique_ptr<TPdfImage> CreateImage(TPdfDoc& Doc, const TGraphic& Picture) const override {
        const auto* Jpeg = dynamic_cast<const TJPEGImage*>(&Picture);
        if (!Jpeg) {
            Fail(QStringLiteral("a imagem não é JPEG"));
        }
        if (Jpeg->Empty()) {
            Fail(QStringLiteral("a imagem JPEG está vazia"));
        }
        auto Image = NewImage(Doc);
        TMemoryStream Bytes;
        const_cast<TJPEGImage*>(Jpeg)->SaveToStream(Bytes);
        Image->Data =
            QByteArray(static_cast<const char*>(Bytes.Memory()), static_cast<qsizetype>(Bytes.Size()));
        // Size and colour space are taken from the very bytes that go into the file, so the image
        // dictionary cannot disagree with them.
        if (!ReadJpegFrame(Image->Data, *Image)) {
            Fail(QStringLiteral("a imagem JPEG está danificada ou usa uma codificação que o PDF não lê"));
        }
        Image->Dct = true;
        return Image;
    }
};

class TBitmapCreator final : public TPdfImageCreator {
public:
    std::unique_ptr<TPdfImage> CreateImage(TPdfDoc& Doc, const TGraphic& Picture) const override {
        const auto* Bitmap = dynamic_cast<const TBitmap*>(&Picture);
        if (!Bitmap) {
            Fail(QStringLiteral("a imagem não é um bitmap"));
        }
        if (Bitmap->Empty()) {
            Fail(QStringLiteral("o bitmap está vazio"));
        }
        auto Image = NewImage(Doc);
        const QImage Rgb = Bitmap->ToImage().convertToFormat(QImage::Format_RGB888);
        const int W = Rgb.width();
        const int H = Rgb.height();
        // Widened before multiplying, so that the byte count of a large bitmap does not overflow
        // an int.
        const qsizetype Row = static_cast<qsizetype>(W) * 3;
        Image->Data = QByteArray(Row * H, Qt::Uninitialized);
        for (int Y = 0; Y < H; ++Y) {
            // Copied row by row because QImage pads each line to a multiple of 4 bytes, while the
            // PDF rows have no gaps: 5 pixels are 15 bytes here and 16 in the image.
            std::copy_n(Rgb.constScanLine(Y), Row, reinterpret_cast<uchar*>(Image->Data.data()) + Row * Y);
        }
        Image->Width = W;
        Image->Height = H;
        return Image;
    }
};

}  // namespace

const TPdfImageCreator* PdfImageCreator(const QString& Name) {
    // The creators hold no state and live until the program ends, so the pointers may be kept and
    // shared but not deleted. Names are compared with case, and an unknown one gives nullptr.
    static const TJpegCreator Jpeg;
    static const TBitmapCreator Bitmap;
    if (Name == QLatin1String("Pdf-Jpeg")) {
        return &Jpeg;
    }
    if (Name == QLatin1String("Pdf-Bitmap")) {
        return &Bitmap;
    }
    return nullptr;
}
