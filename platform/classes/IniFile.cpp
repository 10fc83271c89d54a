/*
 * Reads and writes configuration files made of [section] headers and key=value lines, keeping
 * comments, blank lines and unrecognised lines where they are. Text is parsed into a TIniDocument,
 * whose sections hold their lines plus a hash from folded name to position; lookups go through the
 * hashes, and saving joins the lines again. TCustomIniFile builds the typed reads and writes on
 * ReadString and WriteString. TMemIniFile loads once and saves when UpdateFile is called. TIniFile
 * compares the file's signature at each access, re-reads when it cannot rely on its copy, and
 * saves a change at once under a folder lock.
 */
#include "platform/classes/IniFile.h"

#include "platform/classes/StringList.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <optional>
#include <vector>

namespace {
// 256 MiB (268435456 bytes); a larger file counts as unreadable in LoadFile.
constexpr qint64 MaxFileSize = qint64(256) << 20;
const QByteArray Utf8Bom("\xEF\xBB\xBF", 3);

QString WriteErrorMessage(const QString& FileName) {
    return QStringLiteral("Não foi possível gravar o arquivo de configuração \"%1\"").arg(FileName);
}

QString ReadErrorMessage(const QString& FileName) {
    return QStringLiteral("Não foi possível ler o arquivo de configuração \"%1\"").arg(FileName);
}

// The platform's Trim: everything up to and including the blank is cut at both ends.
QStringView Trimmed(QStringView S) {
    // The result is a view into S, not a copy: it lives no longer than S, and ParseLine relies on
    // that to turn its data pointer back into an offset. Tabs and other control characters count
    // as blanks, a no-break space (U+00A0) does not. Text of blanks alone gives an empty view.
    qsizetype begin = 0;
    qsizetype end = S.size();
    while (begin < end && S[begin].unicode() <= u' ') {
        ++begin;
    }
    while (end > begin && S[end - 1].unicode() <= u' ') {
        --end;
    }
    return S.mid(begin, end - begin);
}

// Lookup form of a name: ASCII letters folded to lower case, nothing else changed.
QString Folded(QStringView S) {
    // Both sides of a lookup must pass through here, when a name is indexed and when it is
    // searched for. "SEÇÃO" becomes "seÇÃo", so names differing in the case of an accented letter
    // are different names.
    QString result(S.size(), Qt::Uninitialized);
    QChar* out = result.data();
    for (const QChar c : S) {
        const char16_t u = c.unicode();
        *out++ = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
    }
    return result;
}

QStringView WithoutQuotes(QStringView Value) {
    // One pair is removed, and only when both ends carry the same quote: "a" in double quotes
    // gives a, while a lone quote character or a mismatched pair comes back unchanged. The size
    // test keeps a single quote from being matched with itself.
    if (Value.size() >= 2) {
        const QChar first = Value.front();
        if ((first == u'"' || first == u'\'') && Value.back() == first) {
            return Value.mid(1, Value.size() - 2);
        }
    }
    return Value;
}

// One line of the file; a key line knows where its key and value are in Text.
struct TIniLine {
    QString Text;
    // Positions rather than views, so that they stay right when the line is copied or moved. -1
    // marks a line that is no key: blank, comment, or text without a usable key.
    qsizetype KeyStart = -1;
    qsizetype KeyLength = 0;
    qsizetype ValueStart = 0;
    qsizetype ValueLength = 0;

    bool IsKey() const { return KeyStart >= 0; }
    QStringView Key() const { return QStringView(Text).mid(KeyStart, KeyLength); }
    QStringView Value() const { return QStringView(Text).mid(ValueStart, ValueLength); }
};

// The text is kept exactly as it came, so an unchanged line is saved as it was read. The first
// equals sign splits the line: "Url=a=b" has the value "a=b". For "  Name = Ana " the key starts
// at 2 with length 4 and the value at 9 with length 3.
TIniLine ParseLine(QString Text) {
    TIniLine line;
    line.Text = std::move(Text);
    const QStringView text(line.Text);
    const QStringView trimmed = Trimmed(text);
    // A comment is recognised before the search for an equals sign, otherwise ";Name=Ana" would
    // become a key.
    if (trimmed.isEmpty() || trimmed.front() == u';') {
        return line;
    }
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0) {
        return line;
    }
    const QStringView key = Trimmed(text.left(equals));
    if (key.isEmpty()) {
        return line;
    }
    const QStringView value = Trimmed(text.mid(equals + 1));
    line.KeyStart = key.data() - text.data();
    line.KeyLength = key.size();
    // An empty value is placed right after the equals sign by rule, so the offset does not depend
    // on where an empty view points.
    line.ValueStart = value.isEmpty() ? equals + 1 : value.data() - text.data();
    line.ValueLength = value.size();
    return line;
}

// Builds the line a write puts in the document, with the same offsets ParseLine would find for an
// ordinary key, so a value reads the same before and after a save. Key "Tema" with value " azul"
// gives the text "Tema= azul", ValueStart 6 and ValueLength 4: the blank stays in the text but is
// not part of the value.
TIniLine KeyLine(const QString& Key, const QString& Value) {
    TIniLine line;
    QString value = Value;
    // A line break in a value would start a new line (or a section) in the file.
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    line.Text = Key + u'=' + value;
    line.KeyStart = 0;
    line.KeyLength = Key.size();
    const QStringView trimmed = Trimmed(QStringView(line.Text).mid(Key.size() + 1));
    line.ValueStart = trimmed.isEmpty() ? Key.size() + 1 : trimmed.data() - line.Text.constData();
    line.ValueLength = trimmed.size();
    return line;
}

// The section name of a header line ("[Name]", text after the last ']' ignored), or nothing.
std::optional<QStringView> HeaderName(QStringView Text) {
    // LoadText asks this before ParseLine, so "[a]=1" is a header, while "[a=1", having no closing
    // bracket, goes on to be a key line. "[ Geral ] ; x" gives "Geral", and "[a]b]" gives "a]b"
    // because the last bracket closes the name. The result is a view into Text.
    const QStringView trimmed = Trimmed(Text);
    if (trimmed.isEmpty() || trimmed.front() != u'[') {
        return std::nullopt;
    }
    const qsizetype close = trimmed.lastIndexOf(u']');
    if (close < 1) {
        return std::nullopt;
    }
    return Trimmed(trimmed.mid(1, close - 1));
}

struct TIniSection {
    QString Name;
    QString Header;  // the header line as in the file; unused for the preamble
    std::vector<TIniLine> Lines;
    QHash<QString, qsizetype> Keys;  // folded key -> first line with it

    void IndexKeys() {
        Keys.clear();
        for (qsizetype i = 0; i < qsizetype(Lines.size()); ++i) {
            if (Lines[i].IsKey()) {
                Keys.insert(Folded(Lines[i].Key()), i);  // keeps the first
            }
        }
    }
    // The index entry is the position the line is about to take, so it is made before the push. A
    // repeated key keeps its line, and so survives a save, but does not displace the entry already
    // there.
    void AddLine(TIniLine Line) {
        if (Line.IsKey()) {
            const QString folded = Folded(Line.Key());
            if (!Keys.contains(folded)) {
                Keys.insert(folded, qsizetype(Lines.size()));
            }
        }
        Lines.push_back(std::move(Line));
    }
    const TIniLine* Find(QStringView Key) const {
        const auto it = Keys.constFind(Folded(Trimmed(Key)));
        return it == Keys.cend() ? nullptr : &Lines[*it];
    }
    // Where a new key goes: after the last line that is not blank.
    qsizetype InsertPosition() const {
        // Blank lines at the end usually separate this section from the next header, and a new key
        // belongs before them: with the lines "a=1", "", "" the position is 1. Comments are not
        // blank, so a key goes after a trailing comment. A section without lines gives 0.
        qsizetype position = qsizetype(Lines.size());
        while (position > 0 && Trimmed(Lines[position - 1].Text).isEmpty()) {
            --position;
        }
        return position;
    }
};

// Identifies one state of a file on disk. Device and inode are included because saving by
// replacement gives the name a new inode, which shows a change even where size and time happen to
// agree.
struct TFileSignature {
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    qint64 ModifiedNs = 0;

    bool operator==(const TFileSignature&) const = default;
};

qint64 WallClockNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// File times advance in coarse steps, so a file changed again in the step it was read in can
// keep its signature. A copy is trusted only once its file was last changed well before it
// was read (the rule git uses for its index).
struct TCachedSignature {
    TFileSignature Signature;
    qint64 ReadAtNs = 0;

    bool Matches(const TFileSignature& Now) const {
        constexpr qint64 Margin = qint64(2) * 1000000000;
        // A file changed at 10.0 s and read at 11.0 s is not relied on (12.0 is not below 11.0)
        // and is read again at the next access; read at 12.5 s, the copy holds until the signature
        // changes. A missing file has time 0, so its empty document can be kept too.
        return Signature == Now && Now.ModifiedNs + Margin < ReadAtNs;
    }
};

TFileSignature SignatureOf(const QString& FileName) {
    // When stat fails the signature stays at its defaults, so two looks at a missing file compare
    // equal.
    TFileSignature signature;
    struct stat st {};
    if (::stat(QFile::encodeName(FileName).constData(), &st) == 0) {
        signature.Exists = true;
        signature.Device = st.st_dev;
        signature.Inode = st.st_ino;
        signature.Size = st.st_size;
        signature.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return signature;
}

// An advisory lock on the folder of a file, held while it lives; writers of ini files in one
// folder take it so that two processes do not overwrite each other's changes.
class TFolderLock {
public:
    // The folder is locked rather than the file, because a save replaces the file: a lock on the
    // old inode would not hold back a process that opens the new one.
    explicit TFolderLock(const QString& FileName) {
        const QByteArray folder = QFile::encodeName(QFileInfo(FileName).absolutePath());
        FHandle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (FHandle >= 0) {
            // flock waits until the other holder lets go; a signal can interrupt that wait, which
            // is then started again.
            while (::flock(FHandle, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~TFolderLock() {
        // Closing the descriptor releases the lock.
        if (FHandle >= 0) {
            ::close(FHandle);
        }
    }
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

private:
    int FHandle = -1;
};
}

// The parsed file: a preamble of lines before the first section, then the sections.
class TIniDocument {
public:
    explicit TIniDocument(TIniEncoding Encoding) : FEncoding(Encoding) { Clear(); }

    TIniEncoding Encoding() const { return FEncoding; }
    void SetEncoding(TIniEncoding Value) { FEncoding = Value; }

    // The preamble is added back at once: code below relies on FSections never being empty and on
    // index 0 being the preamble. It is not put into FIndex, so its keys cannot be reached by a
    // section name, though its lines are saved.
    void Clear() {
        FSections.clear();
        FSections.emplace_back();
        FIndex.clear();
    }

    // The bytes decide the encoding, replacing whatever was set before: with the UTF-8 mark the
    // text is UTF-8, without it Ansi. The encoding given to the constructor therefore matters for
    // a document that is never loaded from bytes, such as that of a missing file.
    void Load(const QByteArray& Bytes) {
        QString text;
        if (Bytes.startsWith(Utf8Bom)) {
            FEncoding = TIniEncoding::Utf8;
            text = QString::fromUtf8(QByteArrayView(Bytes).sliced(Utf8Bom.size()));
        } else {
            FEncoding = TIniEncoding::Ansi;
            text = rtl::codepage::Decode(Bytes);
        }
        LoadText(text);
    }

    // Leaves the encoding alone, so text set by a caller is saved in the one already chosen. Lines
    // may end in LF or CRLF and the last may have no ending; a final line break adds no empty
    // line.
    void LoadText(const QString& text) {
        Clear();
        const QStringView all(text);
        qsizetype start = 0;
        while (start < all.size()) {
            qsizetype end = all.indexOf(u'\n', start);
            const qsizetype next = end < 0 ? all.size() : end + 1;
            if (end < 0) {
                end = all.size();
            }
            if (end > start && all[end - 1] == u'\r') {
                --end;
            }
            const QStringView line = all.mid(start, end - start);
            if (const auto name = HeaderName(line)) {
                AddSection(name->toString(), line.toString());
            } else {
                // Until the first header is met the last section is the preamble, so leading
                // comments land there.
                FSections.back().AddLine(ParseLine(line.toString()));
            }
            start = next;
        }
    }

    QByteArray Save() const {
        const QString text = SaveText();
        if (FEncoding == TIniEncoding::Utf8) {
            return Utf8Bom + text.toUtf8();
        }
        return rtl::codepage::Encode(text);
    }

    // Every line is ended with CRLF, so a file with bare LF endings is converted by its first
    // save. The encoding mark is not part of this text; Save adds it.
    QString SaveText() const {
        QString text;
        for (const TIniSection& section : FSections) {
            if (&section != &FSections.front()) {
                text += section.Header;
                text += QLatin1String("\r\n");
            }
            for (const TIniLine& line : section.Lines) {
                text += line.Text;
                text += QLatin1String("\r\n");
            }
        }
        return text;
    }

    // The pointer refers into FSections and is good only until the document changes or is loaded
    // again. Names are trimmed and folded here, so callers pass them as they got them.
    const TIniSection* Find(QStringView Section) const {
        const auto it = FIndex.constFind(Folded(Trimmed(Section)));
        return it == FIndex.cend() ? nullptr : &FSections[*it];
    }

    const TIniLine* FindKey(QStringView Section, QStringView Key) const {
        const TIniSection* section = Find(Section);
        return section ? section->Find(Key) : nullptr;
    }

    // Replaces the value of an existing key or adds the key, creating the section at the end of
    // the document if needed. The name is matched without regard to ASCII case or outer blanks.
    void Write(const QString& Section, const QString& Key, const QString& Value) {
        const QString key = Trimmed(Key).toString();
        TIniSection* section = FindForChange(Section);
        if (!section) {
            // A new section is set off by one blank line, unless the document is empty or already
            // ends in one.
            if (!Trimmed(LastLineText()).isEmpty()) {
                FSections.back().AddLine(TIniLine{});
            }
            const QString name = Trimmed(Section).toString();
            // The section pointer is taken after the append, since growing FSections may move the
            // sections.
            section = &AddSection(name, u'[' + name + u']');
        }
        const auto it = section->Keys.constFind(Folded(key));
        if (it != section->Keys.cend()) {
            TIniLine& line = section->Lines[*it];
            // The key keeps the spelling it has in the file, whatever the caller used. Blanks
            // around the old key and quotes around the old value are not carried over, as the
            // whole line is rebuilt.
            line = KeyLine(line.Key().toString(), Value);
            return;
        }
        // Only blank lines follow the insert position, so no key index moves.
        const qsizetype position = section->InsertPosition();
        section->Lines.insert(section->Lines.begin() + position, KeyLine(key, Value));
        section->Keys.insert(Folded(key), position);
    }

    // Removes every section with this name, not just the indexed one; otherwise a later duplicate
    // would show up in its place. False means nothing changed, which spares TIniFile a save.
    bool EraseSection(QStringView Section) {
        const QString folded = Folded(Trimmed(Section));
        if (!FIndex.contains(folded)) {
            return false;
        }
        std::vector<TIniSection> kept;
        kept.reserve(FSections.size());
        for (qsizetype i = 0; i < qsizetype(FSections.size()); ++i) {
            // The preamble has an empty name and would match a section headed "[]", so it is kept
            // by position.
            if (i == 0 || Folded(FSections[i].Name) != folded) {
                kept.push_back(std::move(FSections[i]));
            }
        }
        FSections = std::move(kept);
        FIndex.clear();
        for (qsizetype i = 1; i < qsizetype(FSections.size()); ++i) {
            FIndex.insert(Folded(FSections[i].Name), i);
        }
        return true;
    }

    bool DeleteKey(QStringView Section, QStringView Key) {
        TIniSection* section = FindForChange(Section);
        if (!section || !section->Find(Key)) {
            return false;
        }
        const QString folded = Folded(Trimmed(Key));
        // Repeated lines of the key go as well, or the next read would find one of them instead of
        // the default.
        std::erase_if(section->Lines, [&](const TIniLine& line) { return line.IsKey() && Folded(line.Key()) == folded; });
        // Erasing moves the lines that follow, so the stored positions no longer fit and the index
        // is built anew.
        section->IndexKeys();
        return true;
    }

    QStringList SectionNames() const {
        QStringList names;
        for (qsizetype i = 1; i < qsizetype(FSections.size()); ++i) {
            // Sections sharing a name are listed once, at the position the index points to, in the
            // spelling of that header.
            if (FIndex.value(Folded(FSections[i].Name)) == i) {
                names.append(FSections[i].Name);
            }
        }
        return names;
    }

    QStringList KeyNames(QStringView Section) const {
        QStringList names;
        if (const TIniSection* section = Find(Section)) {
            for (qsizetype i = 0; i < qsizetype(section->Lines.size()); ++i) {
                const TIniLine& line = section->Lines[i];
                // A repeated key is listed once, at the line a lookup would use; the same test in
                // SectionValues keeps names and values in step.
                if (line.IsKey() && section->Keys.value(Folded(line.Key())) == i) {
                    names.append(line.Key().toString());
                }
            }
        }
        return names;
    }

    QStringList SectionValues(QStringView Section) const {
        QStringList values;
        if (const TIniSection* section = Find(Section)) {
            for (qsizetype i = 0; i < qsizetype(section->Lines.size()); ++i) {
                const TIniLine& line = section->Lines[i];
                if (line.IsKey() && section->Keys.value(Folded(line.Key())) == i) {
                    QString pair = line.Key().toString();
                    pair += u'=';
                    // Quotes are taken off as ReadString does, so both ways of reading a value
                    // agree.
                    pair += WithoutQuotes(line.Value());
                    values.append(pair);
                }
            }
        }
        return values;
    }

private:
    TIniSection& AddSection(const QString& Name, const QString& Header) {
        TIniSection& section = FSections.emplace_back();
        section.Name = Name;
        section.Header = Header;
        const QString folded = Folded(Name);
        if (!FIndex.contains(folded)) {
            FIndex.insert(folded, qsizetype(FSections.size()) - 1);
        }
        return section;
    }

    TIniSection* FindForChange(QStringView Section) {
        const auto it = FIndex.constFind(Folded(Trimmed(Section)));
        return it == FIndex.cend() ? nullptr : &FSections[*it];
    }

    // Text of the document's last line as it would be saved, for the blank-line test in Write. A
    // last section without lines ends in its header; an empty document gives an empty view.
    QStringView LastLineText() const {
        for (auto section = FSections.rbegin(); section != FSections.rend(); ++section) {
            if (!section->Lines.empty()) {
                return section->Lines.back().Text;
            }
            if (&*section != &FSections.front()) {
                return section->Header;
            }
        }
        return {};
    }

    TIniEncoding FEncoding;
    std::vector<TIniSection> FSections;  // [0] is the preamble
    QHash<QString, qsizetype> FIndex;    // folded name -> first section with it
};

namespace {
// Reads FileName into Document; a missing file leaves it empty. False when the file exists
// but cannot be read.
bool LoadFile(const QString& FileName, TIniDocument& Document) {
    // Clearing first means no failure leaves old content behind. It does not touch the encoding,
    // so a missing file keeps the default one for its first save.
    Document.Clear();
    QFile file(FileName);
    if (!file.exists()) {
        return true;
    }
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize) {
        return false;
    }
    // What the file holds, never a buffer of the cap's size; a file that grows past the cap while
    // it is read is refused.
    bool failed = false;
    // One byte more than the limit is asked for, so a result above MaxFileSize tells a file that
    // is too large from one of exactly that size.
    const QByteArray bytes = rtl::ReadUpTo(file, MaxFileSize + 1, &failed);
    if (failed || bytes.size() > MaxFileSize) {
        return false;
    }
    Document.Load(bytes);
    return true;
}

void SaveFile(const QString& FileName, const TIniDocument& Document) {
    if (FileName.isEmpty()) {
        throw EIniFileException(WriteErrorMessage(FileName));
    }
    // QSaveFile writes to a temporary file and puts it in place on commit. If a step before that
    // fails, the earlier file stays as it was, and readers do not meet a half-written one.
    QSaveFile file(FileName);
    const QByteArray bytes = Document.Save();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw EIniFileException(WriteErrorMessage(FileName));
    }
}

void Fill(TStrings& Strings, const QStringList& Items) {
    Strings.BeginUpdate();
    Strings.Clear();
    Strings.AddStrings(Items);
    Strings.EndUpdate();
}

// Decimal, or hexadecimal after "$", "0x" or "x"; the platform's integer reading.
std::optional<Integer> ParseInteger(QStringView S) {
    S = Trimmed(S);
    bool negative = false;
    if (!S.isEmpty() && (S.front() == u'-' || S.front() == u'+')) {
        negative = S.front() == u'-';
        S = S.mid(1);
    }
    int base = 10;
    if (S.startsWith(u'$') || S.startsWith(u'x') || S.startsWith(u'X')) {
        base = 16;
        S = S.mid(1);
    } else if (S.startsWith(u"0x") || S.startsWith(u"0X")) {
        base = 16;
        S = S.mid(2);
    }
    if (S.isEmpty()) {
        return std::nullopt;
    }
    // Hexadecimal may use all 32 bits, so "$FFFFFFFF" is -1. Decimal must fit the signed range:
    // "2147483648" is refused, but "-2147483648" is accepted through the larger limit for
    // negatives.
    const UInt64 limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    UInt64 value = 0;
    for (const QChar c : S) {
        const char16_t u = c.unicode();
        int d = -1;
        if (u >= u'0' && u <= u'9') {
            d = u - u'0';
        } else if (base == 16 && (u | 0x20) >= u'a' && (u | 0x20) <= u'f') {
            d = (u | 0x20) - u'a' + 10;
        }
        if (d < 0) {
            return std::nullopt;
        }
        value = value * UInt64(base) + UInt64(d);
        // Tested after each digit, so value is at most 0xFFFFFFFF before the next multiplication
        // and a long digit string cannot overflow the 64 bits.
        if (value > limit) {
            return std::nullopt;
        }
    }
    const Integer result = Integer(Cardinal(value));
    // Negated as unsigned, because the magnitude 0x80000000 has no positive signed counterpart.
    return negative ? Integer(Cardinal(0) - Cardinal(result)) : result;
}
}

// ---- TCustomIniFile ---------------------------------------------------------------------

TCustomIniFile::TCustomIniFile(const QString& FileName) : FFileName(FileName) {}

TCustomIniFile::~TCustomIniFile() = default;

Integer TCustomIniFile::ReadInteger(const QString& Section, const QString& Ident, Integer Default) const {
    // An empty default stands for a missing key. ParseInteger refuses empty text, so a missing
    // key, an empty value and a malformed one all give Default.
    return ParseInteger(ReadString(Section, Ident, QString())).value_or(Default);
}

void TCustomIniFile::WriteInteger(const QString& Section, const QString& Ident, Integer Value) {
    WriteString(Section, Ident, QString::number(Value));
}

bool TCustomIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) const {
    // Booleans are numbers here: 0 is false, any other integer true. A word such as "true" is not
    // a number and gives Default.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value) {
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

Double TCustomIniFile::ReadFloat(const QString& Section, const QString& Ident, Double Default) const {
    double value = 0;
    // The converted value is used only when the whole conversion succeeds; the date and time reads
    // below follow the same pattern.
    return rtl::TryStrToFloat(ReadString(Section, Ident, QString()), value) ? value : Default;
}

void TCustomIniFile::WriteFloat(const QString& Section, const QString& Ident, Double Value) {
    WriteString(Section, Ident, rtl::FloatToStr(Value));
}

TDateTime TCustomIniFile::ReadDate(const QString& Section, const QString& Ident, TDateTime Default) const {
    TDateTime value;
    return rtl::TryStrToDate(ReadString(Section, Ident, QString()), value) ? value : Default;
}

void TCustomIniFile::WriteDate(const QString& Section, const QString& Ident, TDateTime Value) {
    WriteString(Section, Ident, rtl::DateToStr(Value));
}

TDateTime TCustomIniFile::ReadDateTime(const QString& Section, const QString& Ident, TDateTime Default) const {
    TDateTime value;
    return rtl::TryStrToDateTime(ReadString(Section, Ident, QString()), value) ? value : Default;
}

void TCustomIniFile::WriteDateTime(const QString& Section, const QString& Ident, TDateTime Value) {
    WriteString(Section, Ident, rtl::DateTimeToStr(Value));
}

TDateTime TCustomIniFile::ReadTime(const QString& Section, const QString& Ident, TDateTime Default) const {
    TDateTime value;
    return rtl::TryStrToTime(ReadString(Section, Ident, QString()), value) ? value : Default;
}

void TCustomIniFile::WriteTime(const QString& Section, const QString& Ident, TDateTime Value) {
    WriteString(Section, Ident, rtl::TimeToStr(Value));
}

// ---- TMemIniFile ------------------------------------------------------------------------

TMemIniFile::TMemIniFile(const QString& FileName, TIniEncoding DefaultEncoding)
    : TCustomIniFile(FileName), FDocument(std::make_unique<TIniDocument>(DefaultEncoding)) {
    // An empty name means a document in memory alone: nothing is loaded, and UpdateFile will
    // raise. A missing file starts empty, while one that exists but cannot be read raises here,
    // before an empty document could be saved over it.
    if (!FileName.isEmpty() && !LoadFile(FileName, *FDocument)) {
        throw EIniFileException(ReadErrorMessage(FileName));
    }
}

// Defined here, where TIniDocument is a complete type, as the owning pointer needs that to delete
// it.
TMemIniFile::~TMemIniFile() = default;

QString TMemIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const {
    const TIniLine* line = FDocument->FindKey(Section, Ident);
    return line ? WithoutQuotes(line->Value()).toString() : Default;
}

// Like ReadString but with surrounding quotes kept; blanks around the value are still cut.
QString TMemIniFile::ReadRawString(const QString& Section, const QString& Ident, const QString& Default) const {
    const TIniLine* line = FDocument->FindKey(Section, Ident);
    return line ? line->Value().toString() : Default;
}

void TMemIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value) {
    FDocument->Write(Section, Ident, Value);
}

void TMemIniFile::ReadSection(const QString& Section, TStrings& Strings) const {
    Fill(Strings, FDocument->KeyNames(Section));
}

void TMemIniFile::ReadSections(TStrings& Strings) const {
    Fill(Strings, FDocument->SectionNames());
}

void TMemIniFile::ReadSectionValues(const QString& Section, TStrings& Strings) const {
    Fill(Strings, FDocument->SectionValues(Section));
}

void TMemIniFile::EraseSection(const QString& Section) {
    FDocument->EraseSection(Section);
}

void TMemIniFile::DeleteKey(const QString& Section, const QString& Ident) {
    FDocument->DeleteKey(Section, Ident);
}

void TMemIniFile::UpdateFile() {
    // Changes made through the other methods stay in memory until this call, which writes the
    // whole document without looking at what the file holds by then.
    SaveFile(FileName(), *FDocument);
}

bool TMemIniFile::SectionExists(const QString& Section) const {
    const TIniSection* section = FDocument->Find(Section);
    // A header alone is not enough: a section with no key lines, only comments or blanks, counts
    // as absent.
    return section && !section->Keys.isEmpty();
}

bool TMemIniFile::ValueExists(const QString& Section, const QString& Ident) const {
    return FDocument->FindKey(Section, Ident) != nullptr;
}

void TMemIniFile::Clear() {
    FDocument->Clear();
}

QString TMemIniFile::Text() const {
    return FDocument->SaveText();
}

void TMemIniFile::SetText(const QString& Value) {
    FDocument->LoadText(Value);
}

TIniEncoding TMemIniFile::Encoding() const {
    return FDocument->Encoding();
}

void TMemIniFile::SetEncoding(TIniEncoding Value) {
    // Converts nothing at once; it selects how the next UpdateFile encodes the text.
    FDocument->SetEncoding(Value);
}

// ---- TIniFile ---------------------------------------------------------------------------

struct TIniFile::TState {
    explicit TState(TIniEncoding Encoding) : Document(Encoding), DefaultEncoding(Encoding) {}

    bool Fresh(const TFileSignature& Now) const { return Loaded && Loaded->Matches(Now); }

    // Reads the file as it was when Now was taken; false when it cannot be read.
    bool Reload(const QString& FileName, const TFileSignature& Now) {
        // The old signature is dropped first, so after a failure the next access tries the file
        // again.
        Loaded.reset();
        // A new document brings back the default encoding, which an earlier load may have
        // replaced.
        Document = TIniDocument(DefaultEncoding);
        // Taken before the read, as the signature was, so a change made while reading shows up as
        // a different signature or falls within the margin of Matches.
        const qint64 readAt = WallClockNs();
        if (!LoadFile(FileName, Document)) {
            Document.Clear();
            return false;
        }
        Loaded = TCachedSignature{Now, readAt};
        return true;
    }

    TIniDocument Document;
    TIniEncoding DefaultEncoding;
    std::optional<TCachedSignature> Loaded;  // what the document was read from
};

// The file is not touched here; the first read or write loads it, so an unreadable file raises no
// error at construction.
TIniFile::TIniFile(const QString& FileName, TIniEncoding DefaultEncoding)
    : TCustomIniFile(FileName), FState(std::make_unique<TState>(DefaultEncoding)) {}

TIniFile::~TIniFile() = default;

// The document as the file is now; an unreadable file reads as empty, like the platform.
const TIniDocument& TIniFile::Current() const {
    // Runs at every read. The reference, and lines found through it, are good until the next
    // access, which may replace the document.
    const TFileSignature signature = SignatureOf(FileName());
    if (!FState->Fresh(signature)) {
        FState->Reload(FileName(), signature);
    }
    return FState->Document;
}

template <typename Change>
void TIniFile::Modify(Change&& Apply) {
    // The lock comes before the signature and is held until the save is done. Taken later, another
    // process could save between our read and our write, and its change would be lost.
    const TFolderLock lock(FileName());
    const TFileSignature signature = SignatureOf(FileName());
    // Unlike Current, this refuses an unreadable file: going on with an empty document would
    // replace the file's content with the one change.
    if (!FState->Fresh(signature) && !FState->Reload(FileName(), signature)) {
        throw EIniFileException(ReadErrorMessage(FileName()));
    }
    // False from Apply means the document is unchanged, as when an absent key is deleted, and the
    // file is left alone.
    if (!Apply(FState->Document)) {
        return;
    }
    // From here the document differs from the file. If the save raises, no signature is left, so
    // the next access re-reads the file and drops the unsaved change.
    FState->Loaded.reset();
    // Taken before the save, so the file's new time is normally not older than this and Matches
    // turns the copy down; the next access then reads back what was really stored.
    const qint64 savedAt = WallClockNs();
    SaveFile(FileName(), FState->Document);
    FState->Loaded = TCachedSignature{SignatureOf(FileName()), savedAt};
}

QString TIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const {
    const TIniLine* line = Current().FindKey(Section, Ident);
    return line ? WithoutQuotes(line->Value()).toString() : Default;
}

void TIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value) {
    Modify([&](TIniDocument& Document) {
        Document.Write(Section, Ident, Value);
        return true;
    });
}

void TIniFile::ReadSection(const QString& Section, TStrings& Strings) const {
    Fill(Strings, Current().KeyNames(Section));
}

void TIniFile::ReadSections(TStrings& Strings) const {
    Fill(Strings, Current().SectionNames());
}

void TIniFile::ReadSectionValues(const QString& Section, TStrings& Strings) const {
    Fill(Strings, Current().SectionValues(Section));
}

void TIniFile::EraseSection(const QString& Section) {
    Modify([&](TIniDocument& Document) { return Document.EraseSection(Section); });
}

void TIniFile::DeleteKey(const QString& Section, const QString& Ident) {
    Modify([&](TIniDocument& Document) { return Document.DeleteKey(Section, Ident); });
}

// Nothing is pending here, since Modify saves each change before it returns.
void TIniFile::UpdateFile() {}

bool TIniFile::SectionExists(const QString& Section) const {
    const TIniSection* section = Current().Find(Section);
    return section && !section->Keys.isEmpty();
}

bool TIniFile::ValueExists(const QString& Section, const QString& Ident) const {
    return Current().FindKey(Section, Ident) != nullptr;
}
