#pragma once
// Zip archives over libzip. TZipReader lists the entries of an archive held in a stream or in
// bytes and extracts one entry at a time, with an optional password; TZipWriter builds an
// archive of one or more entries in memory, each optionally enciphered with traditional PKWARE
// encryption, which is no protection against a determined reader.
//
// Passwords are the bytes the archive was enciphered with (Windows-1252 text in this system); an
// empty password means none. Entry names are read as UTF-8 when the archive says so or when they
// are valid UTF-8, else as CP437; they are written as UTF-8.
//
// Every failure (not a zip archive, damaged or truncated data, wrong or missing password, an
// entry over a cap, data longer than an entry declares) raises EZipError with one Portuguese
// message. An entry is read in blocks and handed over only once it is complete and its checksum
// agrees, so a failed extraction writes nothing.
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

class TStream;

TARNEX_DECLARE_EXCEPTION(EZipError, Exception)

struct TZipEntry {
    QString Name;
    Int64 Size = 0;            // uncompressed size the archive declares
    Int64 CompressedSize = 0;
    bool Encrypted = false;
    bool Directory = false;    // the name ends with "/"
};

// Caps of a reader. An entry whose declared size is over MaxEntrySize, or an archive whose
// declared sizes add up to more than MaxTotalSize, is refused before anything is read.
struct TZipLimits {
    Int64 MaxEntrySize = Int64(256) << 20;
    Int64 MaxTotalSize = Int64(1) << 62;
};

class TZipReader {
public:
    // Reads the archive that occupies Source from its current position to its end. Source must
    // outlive the reader; it is read through seeks, so its position afterwards is unspecified.
    explicit TZipReader(TStream& Source, const TZipLimits& Limits = TZipLimits());
    explicit TZipReader(const QByteArray& Archive, const TZipLimits& Limits = TZipLimits());
    ~TZipReader();
    TZipReader(const TZipReader&) = delete;
    TZipReader& operator=(const TZipReader&) = delete;

    const QList<TZipEntry>& Entries() const { return FEntries; }
    // Index of the first entry named exactly Name, or -1.
    int IndexOf(const QString& Name) const;
    // The contents of entry Index.
    QByteArray Extract(int Index, const QByteArray& Password = QByteArray());
    // Writes the contents of entry Index into Dest at its position.
    void ExtractTo(int Index, TStream& Dest, const QByteArray& Password = QByteArray());

private:
    struct TState;
    std::unique_ptr<TState> FState;
    QList<TZipEntry> FEntries;
    TZipLimits FLimits;

    void Open();
};

class TZipWriter {
public:
    TZipWriter();
    ~TZipWriter();
    TZipWriter(const TZipWriter&) = delete;
    TZipWriter& operator=(const TZipWriter&) = delete;

    // Adds Data (deflated) under Name; a non-empty Password enciphers it. A name already added
    // or empty, or a password holding a zero byte, raises EZipError.
    void Add(const QString& Name, const QByteArray& Data, const QByteArray& Password = QByteArray());
    // The archive of the entries added so far.
    QByteArray Bytes() const;
    // Writes the archive into Dest at its position.
    void SaveToStream(TStream& Dest) const;

private:
    struct TNewEntry {
        QString Name;
        QByteArray Data;
        QByteArray Password;
    };
    QList<TNewEntry> FEntries;
};
