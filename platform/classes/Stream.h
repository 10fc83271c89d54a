#pragma once
// The platform's stream family: TStream with the buffer, seek and copy routines, memory, file,
// bytes and string streams, little-endian readers and writers for binary layouts, and the text
// encodings that string lists and string streams read and write.
//
// File share modes (fmShare...) are accepted and not enforced: Linux has no mandatory sharing
// locks, and advisory ones would not stop other programs anyway.
#include <QByteArray>
#include <QString>

class QIODevice;

#include "platform/classes/Object.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

// --- Text encodings ---------------------------------------------------------------------------------

// Default: on reading, detect a byte order mark and fall back to ANSI; on writing, ANSI.
// ANSI is Windows-1252, OEM is CP850; UTF8 writes a byte order mark, UTF8NoBOM does not;
// Unicode is UTF-16 little-endian with its mark.
enum class TTextEncoding { Default, ANSI, OEM, UTF8, UTF8NoBOM, Unicode };

namespace rtl {
// The byte order mark written before text in Encoding (empty for 8-bit pages and UTF8NoBOM).
QByteArray Preamble(TTextEncoding Encoding);
// Bytes of Text in Encoding, without a mark. Default is ANSI.
QByteArray EncodeText(const QString& Text, TTextEncoding Encoding);
// Text of Bytes in Encoding (no mark expected). Invalid UTF-8 becomes U+FFFD. Default is ANSI.
QString DecodeText(const QByteArray& Bytes, TTextEncoding Encoding);
// With Encoding Default, finds the encoding by its mark (ANSI when none); with another, checks
// for that encoding's own mark. Returns the encoding and sets MarkLength to the bytes to skip.
TTextEncoding DetectEncoding(const QByteArray& Bytes, TTextEncoding Encoding, qsizetype& MarkLength);
}  // namespace rtl

namespace rtl {
// Up to Limit bytes of Device, read piece by piece: only what arrives is held, never a buffer of
// the limit's size (QIODevice::read(Limit) reserves it whole). ReadError tells a failed read.
QByteArray ReadUpTo(QIODevice& Device, qint64 Limit, bool* ReadError = nullptr);
}  // namespace rtl

// --- TStream ------------------------------------------------------------------------------------------

enum TSeekOrigin {
    soBeginning = 0,
    soCurrent = 1,
    soEnd = 2,
    soFromBeginning = soBeginning,
    soFromCurrent = soCurrent,
    soFromEnd = soEnd,
};

class TStream : public TObject {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    const char* ClassName() const override { return "TStream"; }

    // Transfer up to Count bytes; return how many moved (0 at the end or on failure).
    virtual Int64 Read(void* Buffer, Int64 Count) = 0;
    virtual Int64 Write(const void* Buffer, Int64 Count) = 0;
    // Returns the new position.
    virtual Int64 Seek(Int64 Offset, TSeekOrigin Origin) = 0;

    // Exactly Count bytes or EReadError / EWriteError.
    void ReadBuffer(void* Buffer, Int64 Count);
    void WriteBuffer(const void* Buffer, Int64 Count);

    Int64 Position() { return Seek(0, soCurrent); }
    void SetPosition(Int64 Value) { Seek(Value, soBeginning); }
    virtual Int64 Size();
    virtual void SetSize(Int64 NewSize) = 0;

    // Copies Count bytes from Source's position; Count <= 0 copies all of Source from its start.
    Int64 CopyFrom(TStream& Source, Int64 Count);

    // Little-endian values; reading past the end raises EReadError.
    Byte ReadByte();
    Word ReadWord();
    Integer ReadInteger();
    Int64 ReadInt64();
    Single ReadSingle();
    Double ReadDouble();
    void WriteByte(Byte Value);
    void WriteWord(Word Value);
    void WriteInteger(Integer Value);
    void WriteInt64(Int64 Value);
    void WriteSingle(Single Value);
    void WriteDouble(Double Value);
};

// --- TMemoryStream ------------------------------------------------------------------------------------

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    const char* ClassName() const override { return "TMemoryStream"; }

    Int64 Read(void* Buffer, Int64 Count) override;
    Int64 Write(const void* Buffer, Int64 Count) override;
    // Any position may be set; reading there gives nothing, writing there fills the gap with zeros.
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
    Int64 Size() override { return FData.size(); }
    // Keeps the position unless it falls past the new end.
    void SetSize(Int64 NewSize) override;

    void* Memory() { return FData.data(); }
    const void* Memory() const { return FData.constData(); }
    void Clear();

    // Replaces the contents with all of Source (read from its start); the position stays.
    void LoadFromStream(TStream& Source);
    void LoadFromFile(const QString& FileName);
    // Writes all of the contents, whatever the position.
    void SaveToStream(TStream& Dest) const;
    void SaveToFile(const QString& FileName) const;

protected:
    QByteArray FData;  // size is the stream's size; capacity grows geometrically
    Int64 FPosition = 0;

private:
    void Reserve(Int64 Capacity);
};

// --- TBytesStream, TStringStream ----------------------------------------------------------------------

class TBytesStream : public TMemoryStream {
public:
    explicit TBytesStream(const QByteArray& Bytes = QByteArray());
    const char* ClassName() const override { return "TBytesStream"; }
    // The contents, exactly Size bytes.
    const QByteArray& Bytes() const { return FData; }
};

class TStringStream : public TBytesStream {
public:
    explicit TStringStream(const QString& S = QString(), TTextEncoding Encoding = TTextEncoding::ANSI);
    const char* ClassName() const override { return "TStringStream"; }

    TTextEncoding Encoding() const { return FEncoding; }
    // All of the contents decoded.
    QString DataString() const;
    // Count bytes from the position, decoded (fewer at the end).
    QString ReadString(Int64 Count);
    void WriteString(const QString& S);

private:
    TTextEncoding FEncoding;
};

// --- TFileStream --------------------------------------------------------------------------------------

// Open modes (low bits) combine with one share mode; fmCreate creates or truncates for writing and
// reading, and may carry a share mode too.
enum : Word {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareCompat = 0x0000,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00,
};

// Makes Bytes the whole new content of FileName: written to a temporary file beside it, flushed and
// renamed over it, so the old file stays whole when anything fails (the temporary file is then
// removed). A file that existed keeps its permissions. Raises EFCreateError naming FileName, as a
// fmCreate open does, or EWriteError.
void ReplaceFileContents(const QString& FileName, const QByteArray& Bytes);

class TFileStream : public TStream {
public:
    // Raises EFCreateError (fmCreate) or EFOpenError naming the file.
    TFileStream(const QString& FileName, Word Mode);
    ~TFileStream() override;
    const char* ClassName() const override { return "TFileStream"; }

    const QString& FileName() const { return FFileName; }
    int Handle() const { return FHandle; }

    Int64 Read(void* Buffer, Int64 Count) override;
    Int64 Write(const void* Buffer, Int64 Count) override;
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
    Int64 Size() override;
    // Truncates or extends the file and moves the position to NewSize, like the platform.
    void SetSize(Int64 NewSize) override;

private:
    QString FFileName;
    int FHandle = -1;
};
