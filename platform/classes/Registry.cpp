#include "platform/classes/Registry.h"

#include "platform/classes/IniFile.h"
#include "platform/classes/StringList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

namespace {
const QString MachineFolder = QStringLiteral("/var/lib/tarnex/registry");
constexpr QChar Separator = u'\\';

QString InvalidTypeMessage(const QString& Name) {
    return QStringLiteral("Tipo de dado inválido para '%1'").arg(Name);
}

QString GetDataFailedMessage(const QString& Name) {
    return QStringLiteral("Falha ao obter os dados de '%1'").arg(Name);
}

QString SetDataFailedMessage(const QString& Name) {
    return QStringLiteral("Falha ao gravar os dados de '%1'").arg(Name);
}

QString CreateFailedMessage(const QString& Key) {
    return QStringLiteral("Falha ao criar a chave %1").arg(Key);
}

QString EnvText(const char* Name) {
    return QString::fromLocal8Bit(qgetenv(Name));
}

QString RootName(HKEY Root) {
    switch (Root) {
    case HKEY_CLASSES_ROOT:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER:
        return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS:
        return QStringLiteral("HKEY_USERS");
    default:
        return QString();
    }
}

QString UserFolder() {
    QString base = EnvText("XDG_CONFIG_HOME");
    if (base.isEmpty()) {
        base = QDir::homePath() + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/tarnex/registry");
}

bool MachineFolderUsable() {
    return QFileInfo(MachineFolder).isDir() && ::access(QFile::encodeName(MachineFolder).constData(), W_OK) == 0;
}

QString Folded(QStringView S) {
    QString result = S.toString();
    for (QChar& c : result) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + 32);
        }
    }
    return result;
}

// ---- Names ------------------------------------------------------------------------------

// A key name (section) or value name (ini key) with what the ini format would not keep as %XX.
QString EscapeName(const QString& Name, bool ValueName) {
    if (ValueName && Name.isEmpty()) {
        return QStringLiteral("@");
    }
    QString result;
    result.reserve(Name.size());
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const char16_t c = Name[i].unicode();
        const bool atEnd = i == 0 || i == Name.size() - 1;
        const bool escape = c == u'%' || c < 0x20 || c == 0x7F || (atEnd && c == u' ') ||
                            (ValueName && c == u'=') ||
                            (ValueName && i == 0 && (c == u';' || c == u'[' || c == u'@'));
        if (escape) {
            result += QStringLiteral("%%1").arg(unsigned(c), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            result += QChar(c);
        }
    }
    return result;
}

int HexDigit(QChar C) {
    const char16_t c = C.unicode();
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if ((c | 0x20) >= u'a' && (c | 0x20) <= u'f') {
        return (c | 0x20) - u'a' + 10;
    }
    return -1;
}

QString UnescapeName(QStringView Stored, bool ValueName) {
    if (ValueName && Stored == u"@") {
        return QString();
    }
    QString result;
    result.reserve(Stored.size());
    for (qsizetype i = 0; i < Stored.size(); ++i) {
        if (Stored[i] == u'%' && i + 2 < Stored.size()) {
            const int high = HexDigit(Stored[i + 1]);
            const int low = HexDigit(Stored[i + 2]);
            if (high >= 0 && low >= 0) {
                result += QChar(char16_t(high * 16 + low));
                i += 2;
                continue;
            }
        }
        result += Stored[i];
    }
    return result;
}

QStringList Components(const QString& Path) {
    return Path.split(Separator, Qt::SkipEmptyParts);
}

// The section that holds a key path given as the caller wrote it.
QString SectionOf(const QString& Path) {
    QStringList parts = Components(Path);
    for (QString& part : parts) {
        part = EscapeName(part, false);
    }
    return parts.join(Separator);
}

// ---- Values -----------------------------------------------------------------------------

struct TRegValue {
    TRegDataType Type = rdUnknown;
    QString Text;
    Integer Number = 0;
    QByteArray Bytes;
};

QString QuoteText(const QString& Text) {
    QString result;
    result.reserve(Text.size() + 2);
    result += u'"';
    for (const QChar c : Text) {
        switch (c.unicode()) {
        case u'\\':
            result += QLatin1String("\\\\");
            break;
        case u'"':
            result += QLatin1String("\\\"");
            break;
        case u'\r':
            result += QLatin1String("\\r");
            break;
        case u'\n':
            result += QLatin1String("\\n");
            break;
        case u'\0':
            result += QLatin1String("\\0");
            break;
        default:
            result += c;
        }
    }
    result += u'"';
    return result;
}

std::optional<QString> UnquoteText(QStringView Stored) {
    if (Stored.size() < 2 || Stored.front() != u'"' || Stored.back() != u'"') {
        return std::nullopt;
    }
    const QStringView inner = Stored.mid(1, Stored.size() - 2);
    QString result;
    result.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        QChar c = inner[i];
        if (c == u'\\' && i + 1 < inner.size()) {
            c = inner[++i];
            switch (c.unicode()) {
            case u'r':
                c = u'\r';
                break;
            case u'n':
                c = u'\n';
                break;
            case u'0':
                c = u'\0';
                break;
            default:
                break;
            }
        }
        result += c;
    }
    return result;
}

QString EncodeBinary(QByteArrayView Data) {
    QString result = QStringLiteral("hex:");
    result.reserve(4 + Data.size() * 3);
    for (qsizetype i = 0; i < Data.size(); ++i) {
        if (i > 0) {
            result += u',';
        }
        result += QStringLiteral("%1").arg(unsigned(Byte(Data[i])), 2, 16, QLatin1Char('0'));
    }
    return result;
}

TRegValue Decode(const QString& Stored) {
    TRegValue value;
    const QStringView text(Stored);
    if (text.startsWith(u'"')) {
        if (const auto unquoted = UnquoteText(text)) {
            value.Type = rdString;
            value.Text = *unquoted;
        }
        return value;
    }
    if (text.startsWith(u"expand:", Qt::CaseInsensitive)) {
        if (const auto unquoted = UnquoteText(text.mid(7))) {
            value.Type = rdExpandString;
            value.Text = *unquoted;
        }
        return value;
    }
    if (text.startsWith(u"dword:", Qt::CaseInsensitive)) {
        const QStringView digits = text.mid(6);
        bool ok = false;
        const uint number = digits.size() <= 8 ? digits.toUInt(&ok, 16) : 0;
        if (ok && !digits.startsWith(u'+') && !digits.startsWith(u'-')) {
            value.Type = rdInteger;
            value.Number = Integer(number);
        }
        return value;
    }
    if (text.startsWith(u"hex:", Qt::CaseInsensitive)) {
        const QStringView digits = text.mid(4).trimmed();
        QByteArray bytes;
        if (!digits.isEmpty()) {
            for (const QStringView pair : digits.split(u',')) {
                const QStringView hex = pair.trimmed();
                if (hex.size() != 2 || HexDigit(hex[0]) < 0 || HexDigit(hex[1]) < 0) {
                    return value;
                }
                bytes += char(HexDigit(hex[0]) * 16 + HexDigit(hex[1]));
            }
        }
        value.Type = rdBinary;
        value.Bytes = bytes;
        return value;
    }
    // Written by hand: plain text.
    value.Type = rdString;
    value.Text = Stored;
    return value;
}

// %NAME% replaced by the environment's NAME; unknown names and lone '%' stay.
QString ExpandEnvironment(const QString& Text) {
    QString result;
    qsizetype i = 0;
    while (i < Text.size()) {
        const qsizetype open = Text.indexOf(u'%', i);
        const qsizetype close = open < 0 ? -1 : Text.indexOf(u'%', open + 1);
        if (close < 0) {
            result += QStringView(Text).mid(i);
            break;
        }
        result += QStringView(Text).mid(i, open - i);
        const QString name = Text.mid(open + 1, close - open - 1);
        const QByteArray variable = name.toLocal8Bit();
        if (!name.isEmpty() && qEnvironmentVariableIsSet(variable.constData())) {
            result += qEnvironmentVariable(variable.constData());
        } else {
            result += QStringView(Text).mid(open, close - open + 1);
        }
        i = close + 1;
    }
    return result;
}

// ---- Files ------------------------------------------------------------------------------

QStringList SectionNames(const TMemIniFile& Ini) {
    TStringList list;
    Ini.ReadSections(list);
    return list.ToStringList();
}

// The stored spelling of a section, or a null string.
QString StoredSection(const QStringList& Sections, const QString& Section) {
    const QString folded = Folded(Section);
    for (const QString& name : Sections) {
        if (Folded(name) == folded) {
            return name;
        }
    }
    return QString();
}

// A key exists as its own section or, in a file written by hand, through a key below it.
bool KeyPresent(const QStringList& Sections, const QString& Section) {
    if (Section.isEmpty()) {
        return true;
    }
    const QString folded = Folded(Section);
    const QString prefix = folded + Separator;
    return std::any_of(Sections.cbegin(), Sections.cend(), [&](const QString& name) {
        const QString other = Folded(name);
        return other == folded || other.startsWith(prefix);
    });
}

// The file as it is now; an unreadable file reads as empty.
std::unique_ptr<TMemIniFile> LoadForReading(const QString& FileName) {
    if (!FileName.isEmpty()) {
        try {
            return std::make_unique<TMemIniFile>(FileName, TIniEncoding::Utf8);
        } catch (const EIniFileException&) {
        }
    }
    return std::make_unique<TMemIniFile>(QString(), TIniEncoding::Utf8);
}

// Creates the key of Section and every key above it that is missing, each spelt as asked
// below the stored spelling of its parent.
void CreateSections(TMemIniFile& Ini, const QString& Section) {
    QStringList sections = SectionNames(Ini);
    QString stored;
    for (const QString& part : Section.split(Separator, Qt::SkipEmptyParts)) {
        const QString wanted = stored.isEmpty() ? part : stored + Separator + part;
        const QString existing = StoredSection(sections, wanted);
        if (!existing.isNull()) {
            stored = existing;
            continue;
        }
        // An ini file keeps a section whose last key was deleted: that makes an empty key.
        const QString probe = QStringLiteral("@");
        Ini.WriteString(wanted, probe, QString());
        Ini.DeleteKey(wanted, probe);
        sections.append(wanted);
        stored = wanted;
    }
}

// flock on the root's lock file, held while it lives.
class TRootLock {
public:
    explicit TRootLock(const QString& FileName) {
        const QByteArray name = QFile::encodeName(FileName + QStringLiteral(".lock"));
        FHandle = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (FHandle >= 0) {
            int rc;
            while ((rc = ::flock(FHandle, LOCK_EX)) != 0 && errno == EINTR) {
            }
            if (rc != 0) {
                ::close(FHandle);
                FHandle = -1;
            }
        }
    }
    ~TRootLock() {
        if (FHandle >= 0) {
            ::close(FHandle);
        }
    }
    TRootLock(const TRootLock&) = delete;
    TRootLock& operator=(const TRootLock&) = delete;
    bool Held() const { return FHandle >= 0; }

private:
    int FHandle = -1;
};

// Applies a change to the root's file under its lock, on the file as it is now. Apply says
// whether it changed anything; false when the file could not be read or written.
template <typename Change>
bool ChangeFile(const QString& FileName, Change&& Apply) {
    if (FileName.isEmpty() || !QDir().mkpath(QFileInfo(FileName).absolutePath())) {
        return false;
    }
    const TRootLock lock(FileName);
    if (!lock.Held()) {
        return false;
    }
    try {
        TMemIniFile ini(FileName, TIniEncoding::Utf8);
        if (Apply(ini)) {
            ini.SetEncoding(TIniEncoding::Utf8);
            ini.UpdateFile();
        }
        return true;
    } catch (const EIniFileException&) {
        return false;
    }
}
}

// ---- TRegistry --------------------------------------------------------------------------

TRegistry::TRegistry(LongWord AAccess) : FAccess(AAccess) {}

TRegistry::~TRegistry() = default;

QString TRegistry::StorageFileName(HKEY Root) {
    const QString name = RootName(Root);
    if (name.isEmpty()) {
        return QString();
    }
    QString folder = EnvText("TARNEX_REGISTRY_DIR");
    if (folder.isEmpty()) {
        const bool machine = Root == HKEY_LOCAL_MACHINE || Root == HKEY_CLASSES_ROOT;
        folder = machine && MachineFolderUsable() ? MachineFolder : UserFolder();
    }
    return folder + u'/' + name + QStringLiteral(".ini");
}

void TRegistry::SetRootKey(HKEY Value) {
    CloseKey();
    FRootKey = Value;
}

QString TRegistry::Resolve(const QString& Key) const {
    QStringList parts;
    if (FOpen && !Key.startsWith(Separator)) {
        parts = Components(FCurrentPath);
    }
    parts += Components(Key);
    return parts.join(Separator);
}

bool TRegistry::OpenKey(const QString& Key, bool CanCreate) {
    const QString path = Resolve(Key);
    const QString fileName = StorageFileName(FRootKey);
    if (fileName.isEmpty()) {
        return false;
    }
    if (!KeyPresent(SectionNames(*LoadForReading(fileName)), SectionOf(path))) {
        if (!CanCreate || !ChangeFile(fileName, [&](TMemIniFile& Ini) {
                CreateSections(Ini, SectionOf(path));
                return true;
            })) {
            return false;
        }
    }
    FOpen = true;
    FCurrentPath = path;
    FCurrentAccess = FAccess;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& Key) {
    const LongWord access = FAccess;
    FAccess = KEY_READ;
    const bool opened = OpenKey(Key, false);
    FAccess = access;
    return opened;
}

void TRegistry::CloseKey() {
    FOpen = false;
    FCurrentPath.clear();
    FCurrentAccess = 0;
}

bool TRegistry::CreateKey(const QString& Key) {
    const QString path = Resolve(Key);
    const QString fileName = StorageFileName(FRootKey);
    const bool created = ChangeFile(fileName, [&](TMemIniFile& Ini) {
        if (KeyPresent(SectionNames(Ini), SectionOf(path))) {
            return false;
        }
        CreateSections(Ini, SectionOf(path));
        return true;
    });
    if (!created) {
        throw ERegistryException(CreateFailedMessage(Key));
    }
    return true;
}

bool TRegistry::DeleteKey(const QString& Key) {
    const QString section = SectionOf(Resolve(Key));
    if (section.isEmpty()) {
        return false;
    }
    bool found = false;
    const QString folded = Folded(section);
    const QString prefix = folded + Separator;
    ChangeFile(StorageFileName(FRootKey), [&](TMemIniFile& Ini) {
        for (const QString& name : SectionNames(Ini)) {
            const QString other = Folded(name);
            if (other == folded || other.startsWith(prefix)) {
                Ini.EraseSection(name);
                found = true;
            }
        }
        return found;
    });
    return found;
}

bool TRegistry::KeyExists(const QString& Key) const {
    const QString fileName = StorageFileName(FRootKey);
    return !fileName.isEmpty() && KeyPresent(SectionNames(*LoadForReading(fileName)), SectionOf(Resolve(Key)));
}

void TRegistry::GetKeyNames(TStrings& Strings) const {
    QStringList names;
    if (FOpen) {
        const QString section = SectionOf(FCurrentPath);
        const QString prefix = section.isEmpty() ? QString() : Folded(section) + Separator;
        QStringList folded;
        for (const QString& name : SectionNames(*LoadForReading(StorageFileName(FRootKey)))) {
            if (name.isEmpty() || !Folded(name).startsWith(prefix)) {
                continue;
            }
            const QString child = name.mid(prefix.size()).section(Separator, 0, 0);
            if (!child.isEmpty() && !folded.contains(Folded(child))) {
                folded.append(Folded(child));
                names.append(child);
            }
        }
        std::sort(names.begin(), names.end(), [](const QString& A, const QString& B) { return Folded(A) < Folded(B); });
        for (QString& name : names) {
            name = UnescapeName(name, false);
        }
    }
    Strings.BeginUpdate();
    Strings.Clear();
    Strings.AddStrings(names);
    Strings.EndUpdate();
}

bool TRegistry::HasSubKeys() const {
    TStringList names;
    GetKeyNames(names);
    return names.Count() > 0;
}

void TRegistry::GetValueNames(TStrings& Strings) const {
    TStringList stored;
    if (FOpen) {
        LoadForReading(StorageFileName(FRootKey))->ReadSection(SectionOf(FCurrentPath), stored);
    }
    Strings.BeginUpdate();
    Strings.Clear();
    for (Integer i = 0; i < stored.Count(); ++i) {
        Strings.Add(UnescapeName(stored[i], true));
    }
    Strings.EndUpdate();
}

QString TRegistry::ReadRaw(const QString& Name) const {
    if (!FOpen) {
        return QString();
    }
    const auto ini = LoadForReading(StorageFileName(FRootKey));
    const QString section = SectionOf(FCurrentPath);
    const QString key = EscapeName(Name, true);
    if (!ini->ValueExists(section, key)) {
        return QString();
    }
    const QString raw = ini->ReadRawString(section, key, QString());
    return raw.isNull() ? QStringLiteral("") : raw;
}

void TRegistry::WriteRaw(const QString& Name, const QString& Encoded) {
    const bool written = FOpen && (FCurrentAccess & KEY_SET_VALUE) != 0 &&
                         ChangeFile(StorageFileName(FRootKey), [&](TMemIniFile& Ini) {
                             const QString section = SectionOf(FCurrentPath);
                             CreateSections(Ini, section);
                             Ini.WriteString(section, EscapeName(Name, true), Encoded);
                             return true;
                         });
    if (!written) {
        throw ERegistryException(SetDataFailedMessage(Name));
    }
}

bool TRegistry::ValueExists(const QString& Name) const {
    return !ReadRaw(Name).isNull();
}

TRegDataType TRegistry::GetDataType(const QString& Name) const {
    const QString raw = ReadRaw(Name);
    return raw.isNull() ? rdUnknown : Decode(raw).Type;
}

Integer TRegistry::GetDataSize(const QString& Name) const {
    const QString raw = ReadRaw(Name);
    if (raw.isNull()) {
        return -1;
    }
    const TRegValue value = Decode(raw);
    switch (value.Type) {
    case rdString:
    case rdExpandString:
        return Integer((value.Text.size() + 1) * 2);
    case rdInteger:
        return 4;
    case rdBinary:
        return Integer(value.Bytes.size());
    case rdUnknown:
        break;
    }
    return 0;
}

bool TRegistry::DeleteValue(const QString& Name) {
    if (!FOpen || (FCurrentAccess & KEY_SET_VALUE) == 0) {
        return false;
    }
    bool found = false;
    const bool done = ChangeFile(StorageFileName(FRootKey), [&](TMemIniFile& Ini) {
        const QString section = SectionOf(FCurrentPath);
        const QString key = EscapeName(Name, true);
        found = Ini.ValueExists(section, key);
        if (found) {
            Ini.DeleteKey(section, key);
        }
        return found;
    });
    return done && found;
}

QString TRegistry::ReadString(const QString& Name) const {
    const QString raw = ReadRaw(Name);
    if (raw.isNull()) {
        return QString();
    }
    const TRegValue value = Decode(raw);
    if (value.Type != rdString && value.Type != rdExpandString) {
        throw ERegistryException(InvalidTypeMessage(Name));
    }
    return value.Text;
}

void TRegistry::WriteString(const QString& Name, const QString& Value) {
    WriteRaw(Name, QuoteText(Value));
}

QString TRegistry::ReadExpandString(const QString& Name) const {
    return ExpandEnvironment(ReadString(Name));
}

void TRegistry::WriteExpandString(const QString& Name, const QString& Value) {
    WriteRaw(Name, QStringLiteral("expand:") + QuoteText(Value));
}

Integer TRegistry::ReadInteger(const QString& Name) const {
    const QString raw = ReadRaw(Name);
    if (raw.isNull()) {
        throw ERegistryException(GetDataFailedMessage(Name));
    }
    const TRegValue value = Decode(raw);
    if (value.Type != rdInteger) {
        throw ERegistryException(InvalidTypeMessage(Name));
    }
    return value.Number;
}

void TRegistry::WriteInteger(const QString& Name, Integer Value) {
    WriteRaw(Name, QStringLiteral("dword:%1").arg(Cardinal(Value), 8, 16, QLatin1Char('0')));
}

bool TRegistry::ReadBool(const QString& Name) const {
    return ReadInteger(Name) != 0;
}

void TRegistry::WriteBool(const QString& Name, bool Value) {
    WriteInteger(Name, Value ? 1 : 0);
}

QByteArray TRegistry::ReadBinaryData(const QString& Name) const {
    const QString raw = ReadRaw(Name);
    if (raw.isNull()) {
        return QByteArray();
    }
    const TRegValue value = Decode(raw);
    if (value.Type != rdBinary) {
        throw ERegistryException(InvalidTypeMessage(Name));
    }
    return value.Bytes;
}

Integer TRegistry::ReadBinaryData(const QString& Name, void* Buffer, Integer BufSize) const {
    const QByteArray data = ReadBinaryData(Name);
    if (data.size() > BufSize) {
        throw ERegistryException(InvalidTypeMessage(Name));
    }
    if (!data.isEmpty()) {
        std::memcpy(Buffer, data.constData(), size_t(data.size()));
    }
    return Integer(data.size());
}

void TRegistry::WriteBinaryData(const QString& Name, const void* Buffer, Integer BufSize) {
    WriteBinaryData(Name, QByteArray(static_cast<const char*>(Buffer), std::max(BufSize, 0)));
}

void TRegistry::WriteBinaryData(const QString& Name, const QByteArray& Data) {
    WriteRaw(Name, EncodeBinary(Data));
}
