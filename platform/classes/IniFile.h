#pragma once
// Ini files with the semantics of Windows' profile routines: sections and keys compared
// ignoring ASCII case, the file's order kept, comments (';') and other lines kept on rewrite,
// blanks around keys and values trimmed and one pair of surrounding quotes ("..." or '...')
// removed from a value on reading. The first of duplicate sections or keys is the one read.
//
// Files are Windows-1252 with CR LF, unless they start with a UTF-8 byte order mark: then they
// are read as UTF-8 (invalid sequences become U+FFFD) and saved as UTF-8 with the mark. Saving
// writes a temporary file in the same folder and renames it over the old one. A file that
// cannot be written raises EIniFileException; so does one that exists but cannot be read, when
// it is loaded into a TMemIniFile or written through a TIniFile.
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <QString>
#include <memory>

class TIniDocument;
class TStrings;
struct TDateTime;

// Text encoding of a file that does not exist yet; an existing file keeps its own.
enum class TIniEncoding { Ansi, Utf8 };

class TCustomIniFile {
public:
    explicit TCustomIniFile(const QString& FileName);
    virtual ~TCustomIniFile();
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    const QString& FileName() const noexcept { return FFileName; }

    virtual QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const = 0;
    // A line break in Value is written as a blank, so the value stays on its line.
    virtual void WriteString(const QString& Section, const QString& Ident, const QString& Value) = 0;
    // The three Read... lists are cleared first.
    // Key names of Section, in file order.
    virtual void ReadSection(const QString& Section, TStrings& Strings) const = 0;
    // Section names, in file order (empty sections included).
    virtual void ReadSections(TStrings& Strings) const = 0;
    // "Key=Value" lines of Section, values as ReadString gives them.
    virtual void ReadSectionValues(const QString& Section, TStrings& Strings) const = 0;
    // Removes every section of that name with its lines.
    virtual void EraseSection(const QString& Section) = 0;
    // Removes every line of the key in Section.
    virtual void DeleteKey(const QString& Section, const QString& Ident) = 0;
    virtual void UpdateFile() = 0;
    // True when Section has at least one key, like the platform.
    virtual bool SectionExists(const QString& Section) const = 0;
    virtual bool ValueExists(const QString& Section, const QString& Ident) const = 0;

    // Decimal, or hexadecimal with "$", "0x" or "x" (up to 32 bits, so "$FFFFFFFF" is -1);
    // optional sign. Anything else, or a value out of range, gives Default.
    Integer ReadInteger(const QString& Section, const QString& Ident, Integer Default) const;
    void WriteInteger(const QString& Section, const QString& Ident, Integer Value);
    // Read as an integer: 0 is false, any other integer true, non-numeric text gives Default.
    bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;
    // Writes "1" or "0".
    void WriteBool(const QString& Section, const QString& Ident, bool Value);
    // Read and written with the process-wide format settings, like the platform (so "1,5" and
    // "31/12/2024" by default); text that does not convert gives Default.
    Double ReadFloat(const QString& Section, const QString& Ident, Double Default) const;
    void WriteFloat(const QString& Section, const QString& Ident, Double Value);
    TDateTime ReadDate(const QString& Section, const QString& Ident, TDateTime Default) const;
    void WriteDate(const QString& Section, const QString& Ident, TDateTime Value);
    TDateTime ReadDateTime(const QString& Section, const QString& Ident, TDateTime Default) const;
    void WriteDateTime(const QString& Section, const QString& Ident, TDateTime Value);
    TDateTime ReadTime(const QString& Section, const QString& Ident, TDateTime Default) const;
    void WriteTime(const QString& Section, const QString& Ident, TDateTime Value);

private:
    QString FFileName;
};

// The whole file in memory: reads and writes touch only memory until UpdateFile.
class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(const QString& FileName, TIniEncoding DefaultEncoding = TIniEncoding::Ansi);
    ~TMemIniFile() override;

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const override;
    void WriteString(const QString& Section, const QString& Ident, const QString& Value) override;
    void ReadSection(const QString& Section, TStrings& Strings) const override;
    void ReadSections(TStrings& Strings) const override;
    void ReadSectionValues(const QString& Section, TStrings& Strings) const override;
    void EraseSection(const QString& Section) override;
    void DeleteKey(const QString& Section, const QString& Ident) override;
    // Writes the whole file.
    void UpdateFile() override;
    bool SectionExists(const QString& Section) const override;
    bool ValueExists(const QString& Section, const QString& Ident) const override;

    // The value as stored, trimmed but with its quotes, for callers with their own encoding.
    QString ReadRawString(const QString& Section, const QString& Ident, const QString& Default) const;
    // Empties the memory copy (the file is untouched until UpdateFile).
    void Clear();
    // The memory copy as text, lines ended by CR LF; and replaced by a text (CR LF or LF lines).
    QString Text() const;
    void SetText(const QString& Value);
    TIniEncoding Encoding() const;
    // The encoding UpdateFile writes in.
    void SetEncoding(TIniEncoding Value);

private:
    std::unique_ptr<TIniDocument> FDocument;
};

// Every write goes straight to the file, as WritePrivateProfileString does; reads see changes
// made by others, since the file is read again whenever it changed on disk. Writers in one
// folder are serialised with an advisory lock on the folder.
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const QString& FileName, TIniEncoding DefaultEncoding = TIniEncoding::Ansi);
    ~TIniFile() override;

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const override;
    void WriteString(const QString& Section, const QString& Ident, const QString& Value) override;
    void ReadSection(const QString& Section, TStrings& Strings) const override;
    void ReadSections(TStrings& Strings) const override;
    void ReadSectionValues(const QString& Section, TStrings& Strings) const override;
    void EraseSection(const QString& Section) override;
    void DeleteKey(const QString& Section, const QString& Ident) override;
    // Nothing to do: every write is already in the file.
    void UpdateFile() override;
    bool SectionExists(const QString& Section) const override;
    bool ValueExists(const QString& Section, const QString& Ident) const override;

private:
    struct TState;
    const TIniDocument& Current() const;
    template <typename Change> void Modify(Change&& Apply);

    std::unique_ptr<TState> FState;
};
