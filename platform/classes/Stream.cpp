#include "platform/classes/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/rtl/CodePage.h"

namespace {

const QByteArray Utf8Mark("\xEF\xBB\xBF", 3);
const QByteArray Utf16LEMark("\xFF\xFE", 2);

[[noreturn]] void ReadError() {
    throw EReadError(QStringLiteral("Erro de leitura do fluxo"));
}
[[noreturn]] void WriteError() {
    throw EWriteError(QStringLiteral("Erro de gravação do fluxo"));
}

// The reason an open failed, in the words the system's users know.
QString OpenFailure(int Error, const QByteArray& Path = QByteArray()) {
    switch (Error) {
        case ENOENT: {
            // Like Windows, a missing folder is told apart from a missing file.
            const qsizetype Slash = Path.lastIndexOf('/');
            struct stat Info;
            if (Slash > 0 && ::stat(Path.left(Slash).constData(), &Info) != 0)
                return QStringLiteral("O sistema não pode encontrar o caminho especificado.");
            return QStringLiteral("O sistema não pode encontrar o arquivo especificado.");
        }
        case ENOTDIR:
            return QStringLiteral("O sistema não pode encontrar o caminho especificado.");
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return QStringLiteral("Acesso negado.");
        case ENAMETOOLONG:
            return QStringLiteral("O nome do arquivo ou a extensão é muito grande.");
        case ENOSPC:
            return QStringLiteral("Espaço insuficiente no disco.");
        case EMFILE:
        case ENFILE:
            return QStringLiteral("O sistema não pode abrir o arquivo.");
        case EINVAL:
            return QStringLiteral("O parâmetro está incorreto.");
        default:
            return QString::fromLocal8Bit(std::strerror(Error));
    }
}

}  // namespace

// --- Text encodings ---------------------------------------------------------------------------------

namespace rtl {

QByteArray Preamble(TTextEncoding Encoding) {
    switch (Encoding) {
        case TTextEncoding::UTF8:
            return Utf8Mark;
        case TTextEncoding::Unicode:
            return Utf16LEMark;
        default:
            return QByteArray();
    }
}

QByteArray EncodeText(const QString& Text, TTextEncoding Encoding) {
    switch (Encoding) {
        case TTextEncoding::UTF8:
        case TTextEncoding::UTF8NoBOM:
            return Text.toUtf8();
        case TTextEncoding::OEM:
            return codepage::Encode(Text, codepage::TCodePage::CP850);
        case TTextEncoding::Unicode: {
            QByteArray Bytes(Text.size() * 2, Qt::Uninitialized);
            qToLittleEndian<char16_t>(Text.utf16(), Text.size(), Bytes.data());
            return Bytes;
        }
        case TTextEncoding::Default:
        case TTextEncoding::ANSI:
            break;
    }
    return codepage::Encode(Text, codepage::TCodePage::Windows1252);
}

QString DecodeText(const QByteArray& Bytes, TTextEncoding Encoding) {
    switch (Encoding) {
        case TTextEncoding::UTF8:
        case TTextEncoding::UTF8NoBOM:
            return QString::fromUtf8(Bytes);
        case TTextEncoding::OEM:
            return codepage::Decode(Bytes, codepage::TCodePage::CP850);
        case TTextEncoding::Unicode: {
            // An odd last byte cannot form a character: it is dropped.
            QString Text(Bytes.size() / 2, Qt::Uninitialized);
            qFromLittleEndian<char16_t>(Bytes.constData(), Text.size(), Text.data());
            return Text;
        }
        case TTextEncoding::Default:
        case TTextEncoding::ANSI:
            break;
    }
    return codepage::Decode(Bytes, codepage::TCodePage::Windows1252);
}

TTextEncoding DetectEncoding(const QByteArray& Bytes, TTextEncoding Encoding, qsizetype& MarkLength) {
    MarkLength = 0;
    if (Encoding == TTextEncoding::Default) {
        if (Bytes.startsWith(Utf8Mark)) {
            MarkLength = Utf8Mark.size();
            return TTextEncoding::UTF8;
        }
        if (Bytes.startsWith(Utf16LEMark)) {
            MarkLength = Utf16LEMark.size();
            return TTextEncoding::Unicode;
        }
        return TTextEncoding::ANSI;
    }
    // An explicit encoding skips only its own mark (UTF-8 without mark still skips one).
    const QByteArray Mark = Encoding == TTextEncoding::UTF8NoBOM ? Utf8Mark : Preamble(Encoding);
    if (!Mark.isEmpty() && Bytes.startsWith(Mark))
        MarkLength = Mark.size();
    return Encoding;
}

}  // namespace rtl

// --- TStream ------------------------------------------------------------------------------------------

void TStream::ReadBuffer(void* Buffer, Int64 Count) {
    if (Count < 0 || (Count > 0 && Read(Buffer, Count) != Count))
        ReadError();
}

void TStream::WriteBuffer(const void* Buffer, Int64 Count) {
    if (Count < 0 || (Count > 0 && Write(Buffer, Count) != Count))
        WriteError();
}

Int64 TStream::Size() {
    const Int64 Here = Seek(0, soCurrent);
    const Int64 End = Seek(0, soEnd);
    Seek(Here, soBeginning);
    return End;
}

Int64 TStream::CopyFrom(TStream& Source, Int64 Count) {
    if (Count <= 0) {
        Source.SetPosition(0);
        Count = Source.Size();
    }
    constexpr Int64 ChunkSize = 64 * 1024;
    QByteArray Chunk(static_cast<qsizetype>(std::min(Count, ChunkSize)), Qt::Uninitialized);
    Int64 Left = Count;
    while (Left > 0) {
        const Int64 N = std::min(Left, ChunkSize);
        Source.ReadBuffer(Chunk.data(), N);
        WriteBuffer(Chunk.constData(), N);
        Left -= N;
    }
    return Count;
}

namespace {
template <typename T>
T ReadLE(TStream& S) {
    unsigned char Raw[sizeof(T)];
    S.ReadBuffer(Raw, sizeof(T));
    return qFromLittleEndian<T>(Raw);
}

template <typename T>
void WriteLE(TStream& S, T Value) {
    unsigned char Raw[sizeof(T)];
    qToLittleEndian<T>(Value, Raw);
    S.WriteBuffer(Raw, sizeof(T));
}
}  // namespace

Byte TStream::ReadByte() {
    return ReadLE<Byte>(*this);
}
Word TStream::ReadWord() {
    return ReadLE<Word>(*this);
}
Integer TStream::ReadInteger() {
    return ReadLE<Integer>(*this);
}
Int64 TStream::ReadInt64() {
    return ReadLE<Int64>(*this);
}
Single TStream::ReadSingle() {
    return ReadLE<Single>(*this);
}
Double TStream::ReadDouble() {
    return ReadLE<Double>(*this);
}
void TStream::WriteByte(Byte Value) {
    WriteLE(*this, Value);
}
void TStream::WriteWord(Word Value) {
    WriteLE(*this, Value);
}
void TStream::WriteInteger(Integer Value) {
    WriteLE(*this, Value);
}
void TStream::WriteInt64(Int64 Value) {
    WriteLE(*this, Value);
}
void TStream::WriteSingle(Single Value) {
    WriteLE(*this, Value);
}
void TStream::WriteDouble(Double Value) {
    WriteLE(*this, Value);
}

// --- TMemoryStream ------------------------------------------------------------------------------------

namespace {
// QByteArray holds at most this many bytes.
constexpr Int64 MaxMemorySize = std::numeric_limits<qsizetype>::max() / 2;
}  // namespace

Int64 TMemoryStream::Read(void* Buffer, Int64 Count) {
    const Int64 Size = FData.size();
    if (Count <= 0 || FPosition < 0 || FPosition >= Size)
        return 0;
    const Int64 N = std::min<Int64>(Count, Size - FPosition);
    std::memcpy(Buffer, FData.constData() + FPosition, static_cast<size_t>(N));
    FPosition += N;
    return N;
}

Int64 TMemoryStream::Write(const void* Buffer, Int64 Count) {
    if (Count <= 0 || FPosition < 0 || Count > MaxMemorySize - FPosition)
        return 0;
    const Int64 End = FPosition + Count;
    if (End > FData.size()) {
        Reserve(End);
        const qsizetype OldSize = FData.size();
        FData.resize(static_cast<qsizetype>(End));
        if (FPosition > OldSize)
            std::memset(FData.data() + OldSize, 0, static_cast<size_t>(FPosition - OldSize));
    }
    std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
    FPosition = End;
    return Count;
}

Int64 TMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin) {
    switch (Origin) {
        case soBeginning:
            FPosition = Offset;
            break;
        case soCurrent:
            FPosition += Offset;
            break;
        case soEnd:
            FPosition = FData.size() + Offset;
            break;
    }
    return FPosition;
}

void TMemoryStream::Reserve(Int64 Capacity) {
    if (Capacity > FData.capacity())
        FData.reserve(static_cast<qsizetype>(
            std::max<Int64>(Capacity, std::min<Int64>(MaxMemorySize, FData.capacity() * 2))));
}

void TMemoryStream::SetSize(Int64 NewSize) {
    if (NewSize < 0 || NewSize > MaxMemorySize)
        throw EStreamError(QStringLiteral("Memória insuficiente ao expandir o fluxo de memória"));
    const qsizetype OldSize = FData.size();
    if (NewSize > OldSize) {
        Reserve(NewSize);
        FData.resize(static_cast<qsizetype>(NewSize));
        std::memset(FData.data() + OldSize, 0, static_cast<size_t>(NewSize - OldSize));
    } else {
        FData.truncate(static_cast<qsizetype>(NewSize));
    }
    if (FPosition > NewSize)
        FPosition = NewSize;
}

void TMemoryStream::Clear() {
    FData = QByteArray();
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& Source) {
    Source.SetPosition(0);
    const Int64 Count = Source.Size();
    SetSize(Count);
    if (Count > 0)
        Source.ReadBuffer(FData.data(), Count);
}

void TMemoryStream::LoadFromFile(const QString& FileName) {
    TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(File);
}

void TMemoryStream::SaveToStream(TStream& Dest) const {
    if (!FData.isEmpty())
        Dest.WriteBuffer(FData.constData(), FData.size());
}

void TMemoryStream::SaveToFile(const QString& FileName) const {
    TFileStream File(FileName, fmCreate);
    SaveToStream(File);
}

// --- TBytesStream, TStringStream ----------------------------------------------------------------------

TBytesStream::TBytesStream(const QByteArray& Bytes) {
    FData = Bytes;
}

TStringStream::TStringStream(const QString& S, TTextEncoding Encoding)
    : TBytesStream(rtl::EncodeText(S, Encoding)), FEncoding(Encoding) {}

QString TStringStream::DataString() const {
    return rtl::DecodeText(FData, FEncoding);
}

QString TStringStream::ReadString(Int64 Count) {
    if (Count <= 0 || FPosition < 0 || FPosition >= FData.size())
        return QString();
    const Int64 N = std::min<Int64>(Count, FData.size() - FPosition);
    const QByteArray Bytes = FData.mid(static_cast<qsizetype>(FPosition), static_cast<qsizetype>(N));
    FPosition += N;
    return rtl::DecodeText(Bytes, FEncoding);
}

void TStringStream::WriteString(const QString& S) {
    const QByteArray Bytes = rtl::EncodeText(S, FEncoding);
    WriteBuffer(Bytes.constData(), Bytes.size());
}

// --- TFileStream --------------------------------------------------------------------------------------

TFileStream::TFileStream(const QString& FileName, Word Mode) : FFileName(FileName) {
    const QByteArray Path = QFile::encodeName(FileName);
    const bool Create = (Mode & fmCreate) == fmCreate;
    int Flags = O_CLOEXEC;
    if (Create) {
        Flags |= O_RDWR | O_CREAT | O_TRUNC;
    } else {
        switch (Mode & 0x0003) {
            case fmOpenRead:
                Flags |= O_RDONLY;
                break;
            case fmOpenWrite:
                Flags |= O_WRONLY;
                break;
            case fmOpenReadWrite:
                Flags |= O_RDWR;
                break;
            default:
                Flags = -1;
                break;
        }
    }
    int Error = EINVAL;
    if (Flags != -1 && !Path.isEmpty()) {
        do {
            FHandle = ::open(Path.constData(), Flags, 0666);
        } while (FHandle < 0 && errno == EINTR);
        Error = errno;
        struct stat Info;
        if (FHandle >= 0 && ::fstat(FHandle, &Info) == 0 && S_ISDIR(Info.st_mode)) {
            ::close(FHandle);
            FHandle = -1;
            Error = EISDIR;
        }
    } else if (Path.isEmpty()) {
        Error = ENOENT;
    }
    if (FHandle >= 0)
        return;
    if (Create)
        throw EFCreateError(QStringLiteral("Não é possível criar o arquivo \"%1\". %2")
                                .arg(FileName, OpenFailure(Error, Path)));
    throw EFOpenError(
        QStringLiteral("Não é possível abrir o arquivo \"%1\". %2").arg(FileName, OpenFailure(Error, Path)));
}

void ReplaceFileContents(const QString& FileName, const QByteArray& Bytes) {
    const QByteArray Path = QFile::encodeName(FileName);
    const auto CreateFailure = [&](int Error) {
        return EFCreateError(QStringLiteral("Não é possível criar o arquivo \"%1\". %2")
                                 .arg(FileName, OpenFailure(Error, Path)));
    };
    if (Path.isEmpty())
        throw CreateFailure(ENOENT);
    struct stat Old;
    const bool Existed = ::stat(Path.constData(), &Old) == 0;
    if (Existed && S_ISDIR(Old.st_mode))
        throw CreateFailure(EISDIR);
    const qsizetype Slash = Path.lastIndexOf('/');
    QByteArray Temp = (Slash >= 0 ? Path.left(Slash + 1) : QByteArray()) + '.' +
                      Path.mid(Slash + 1) + ".XXXXXX";
    const int Handle = ::mkstemp(Temp.data());
    if (Handle < 0)
        throw CreateFailure(errno);
    mode_t Mode = Old.st_mode & 07777;
    if (!Existed) {
        const mode_t Mask = ::umask(0);
        ::umask(Mask);
        Mode = 0666 & ~Mask;
    }
    bool Ok = ::fchmod(Handle, Mode) == 0 || Existed;
    qsizetype Done = 0;
    while (Ok && Done < Bytes.size()) {
        const ssize_t N = ::write(Handle, Bytes.constData() + Done, static_cast<size_t>(Bytes.size() - Done));
        if (N < 0 && errno == EINTR)
            continue;
        Ok = N > 0;
        Done += Ok ? N : 0;
    }
    Ok = Ok && ::fsync(Handle) == 0;
    Ok = ::close(Handle) == 0 && Ok;
    if (!Ok || ::rename(Temp.constData(), Path.constData()) != 0) {
        ::unlink(Temp.constData());
        WriteError();
    }
}

TFileStream::~TFileStream() {
    if (FHandle >= 0)
        ::close(FHandle);
}

Int64 TFileStream::Read(void* Buffer, Int64 Count) {
    Int64 Done = 0;
    char* Out = static_cast<char*>(Buffer);
    while (Done < Count) {
        const ssize_t N =
            ::read(FHandle, Out + Done, static_cast<size_t>(std::min<Int64>(Count - Done, 1 << 30)));
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            break;
        Done += N;
    }
    return Done;
}

Int64 TFileStream::Write(const void* Buffer, Int64 Count) {
    Int64 Done = 0;
    const char* In = static_cast<const char*>(Buffer);
    while (Done < Count) {
        const ssize_t N =
            ::write(FHandle, In + Done, static_cast<size_t>(std::min<Int64>(Count - Done, 1 << 30)));
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            break;
        Done += N;
    }
    return Done;
}

Int64 TFileStream::Seek(Int64 Offset, TSeekOrigin Origin) {
    const int Whence = Origin == soEnd ? SEEK_END : (Origin == soCurrent ? SEEK_CUR : SEEK_SET);
    return ::lseek(FHandle, static_cast<off_t>(Offset), Whence);
}

Int64 TFileStream::Size() {
    struct stat Info;
    if (::fstat(FHandle, &Info) != 0)
        return TStream::Size();
    return Info.st_size;
}

void TFileStream::SetSize(Int64 NewSize) {
    const int Result = NewSize < 0 ? -1 : ::ftruncate(FHandle, static_cast<off_t>(NewSize));
    if (Result != 0)
        throw EStreamError(QStringLiteral("Não é possível alterar o tamanho do arquivo \"%1\". %2")
                               .arg(FFileName, OpenFailure(NewSize < 0 ? EINVAL : errno)));
    Seek(NewSize, soBeginning);
}

QByteArray rtl::ReadUpTo(QIODevice& Device, qint64 Limit, bool* ReadError) {
    if (ReadError != nullptr) {
        *ReadError = false;
    }
    QByteArray Bytes;
    char Piece[64 * 1024];
    while (Bytes.size() < Limit) {
        const qint64 N = Device.read(Piece, std::min<qint64>(sizeof Piece, Limit - Bytes.size()));
        if (N < 0) {
            if (ReadError != nullptr) {
                *ReadError = true;
            }
            break;
        }
        if (N == 0) {
            break;
        }
        Bytes.append(Piece, N);
    }
    return Bytes;
}
