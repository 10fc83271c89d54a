/*
 * Reads and builds zip archives through libzip, with archive bytes passing through a TStream on
 * the reading side and a memory buffer on the writing side. A reader wraps its stream in a
 * callback source, opens the archive in its constructor and copies the entry table into FEntries,
 * whose indexes are libzip's own; extraction then goes back to the same open archive. A writer
 * only collects entries in Add and does the libzip work in Bytes, afresh on each call. Failures in
 * either direction surface as EZipError, after the libzip handles involved are released.
 */
#include "platform/classes/Zip.h"

#include <zip.h>

#include <QSet>

#include "platform/classes/Stream.h"

namespace {

constexpr Int64 BlockSize = 64 * 1024;

QString Quoted(const QString& Name) {
    return QLatin1Char('"') + Name + QLatin1Char('"');
}

// The message of a libzip error code met while reading entry Name ("" while opening).
QString ReadFailure(int Code, const QString& Name, bool Encrypted) {
    // Open passes an empty name, as no entry is involved yet. Only read and seek errors are then
    // reported as input trouble; any other code means the bytes are not a usable archive.
    if (Name.isEmpty()) {
        return Code == ZIP_ER_READ || Code == ZIP_ER_SEEK ? QStringLiteral("Falha ao ler o arquivo zip.")
                                                          : QStringLiteral("Arquivo zip inválido ou danificado.");
    }
    switch (Code) {
        case ZIP_ER_NOPASSWD:
            return QStringLiteral("A entrada %1 do arquivo zip é protegida por senha.").arg(Quoted(Name));
        case ZIP_ER_WRONGPASSWD:
            return QStringLiteral("Senha incorreta para a entrada %1 do arquivo zip.").arg(Quoted(Name));
        case ZIP_ER_COMPNOTSUPP:
        case ZIP_ER_ENCRNOTSUPP:
            return QStringLiteral("A entrada %1 do arquivo zip usa um método não suportado.").arg(Quoted(Name));
        case ZIP_ER_READ:
        case ZIP_ER_SEEK:
            return QStringLiteral("Falha ao ler a entrada %1 do arquivo zip.").arg(Quoted(Name));
        default:
            // A wrong password passes the one-byte check once in 256 and then fails here.
            return Encrypted ? QStringLiteral("Entrada %1 do arquivo zip danificada ou senha incorreta.").arg(Quoted(Name))
                             : QStringLiteral("Entrada %1 do arquivo zip danificada.").arg(Quoted(Name));
    }
}

// A libzip source over the bytes of a TStream from Base to its end.
struct TStreamSource {
    TStream* Stream = nullptr;
    Int64 Base = 0;
    Int64 Size = 0;
    // Relative to Base, not to the start of the stream, and kept within 0..Size.
    Int64 Position = 0;
    zip_error_t Error;
};

// libzip drives the source through this one function, one command per call. Failures are stored in
// S->Error and signalled by -1; libzip then fetches the details with ZIP_SOURCE_ERROR.
zip_int64_t StreamSourceCallback(void* UserData, void* Data, zip_uint64_t Length, zip_source_cmd_t Command) {
    auto* S = static_cast<TStreamSource*>(UserData);
    switch (Command) {
        case ZIP_SOURCE_OPEN:
            S->Position = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            // Clamping to what is left makes a read at the end yield 0, which libzip takes as end
            // of data. With Size 1000 and Position 900, a request for 512 bytes reads 100.
            const Int64 Count = std::min<Int64>(Int64(Length), S->Size - S->Position);
            if (Count <= 0) {
                return 0;
            }
            // No exception may unwind through libzip's C frames, so whatever the stream throws
            // becomes a read error here.
            try {
                // Seeking before each read means the source doesn't depend on where other users of
                // the stream left its position.
                S->Stream->Seek(S->Base + S->Position, soBeginning);
                const Int64 Read = S->Stream->Read(Data, Count);
                // Bytes are still due at this point, so a stream that delivers none has become
                // shorter than the measured Size. Returning 0 would pass that off as a normal end.
                if (Read <= 0) {
                    zip_error_set(&S->Error, ZIP_ER_READ, 0);
                    return -1;
                }
                S->Position += Read;
                return Read;
            } catch (...) {
                zip_error_set(&S->Error, ZIP_ER_READ, 0);
                return -1;
            }
        }
        // Nothing to release: the TStreamSource belongs to TState and outlives the libzip source.
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* St = static_cast<zip_stat_t*>(Data);
            zip_stat_init(St);
            St->size = zip_uint64_t(S->Size);
            St->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&S->Error, Data, Length);
        case ZIP_SOURCE_SEEK: {
            // The helper decodes the offset and origin from Data and rejects targets outside
            // 0..Size. With Size 1000, an offset of -22 from the end gives 978.
            const zip_int64_t New = zip_source_seek_compute_offset(zip_uint64_t(S->Position), zip_uint64_t(S->Size),
                                                                   Data, Length, &S->Error);
            if (New < 0) {
                return -1;
            }
            S->Position = New;
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return S->Position;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                                  ZIP_SOURCE_SUPPORTS, -1);
        default:
            zip_error_set(&S->Error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
}

}  // namespace

// --- TZipReader -----------------------------------------------------------------------------------

struct TZipReader::TState {
    TBytesStream Owned;  // the bytes of the byte-array constructor
    TStreamSource Source;
    zip_t* Archive = nullptr;

    // The archive goes first because discarding it can still call StreamSourceCallback, which uses
    // Source and the stream. Both are alive while this body runs, as members are destroyed after
    // it.
    ~TState() {
        if (Archive) {
            zip_discard(Archive);
        }
        zip_error_fini(&Source.Error);
    }
};

TZipReader::TZipReader(TStream& Source, const TZipLimits& Limits) : FState(new TState), FLimits(Limits) {
    // Initialised before anything that can throw, because ~TState finalises this error even when
    // the constructor fails.
    zip_error_init(&FState->Source.Error);
    FState->Source.Stream = &Source;
    FState->Source.Base = Source.Position();
    // A 5000-byte stream positioned at 1000 gives Base 1000 and Size 4000. A position past the end
    // gives 0, which Open refuses.
    FState->Source.Size = std::max<Int64>(0, Source.Size() - FState->Source.Base);
    Open();
}

TZipReader::TZipReader(const QByteArray& Archive, const TZipLimits& Limits) : FState(new TState), FLimits(Limits) {
    zip_error_init(&FState->Source.Error);
    FState->Owned.Write(Archive.constData(), Archive.size());
    FState->Source.Stream = &FState->Owned;
    // Base stays 0 although the write moved the stream's position, since every read seeks to an
    // absolute place.
    FState->Source.Size = Archive.size();
    Open();
}

TZipReader::~TZipReader() = default;

// Runs once, from the constructors. If it throws, the TZipReader destructor doesn't run, but
// FState is already built and its destructor discards any open archive.
void TZipReader::Open() {
    if (FState->Source.Size == 0) {
        // libzip takes no bytes for an archive without entries; an empty file is not one.
        throw EZipError(ReadFailure(ZIP_ER_NOZIP, QString(), false));
    }
    zip_error_t Error;
    zip_error_init(&Error);
    zip_source_t* Src = zip_source_function_create(StreamSourceCallback, &FState->Source, &Error);
    if (Src) {
        FState->Archive = zip_open_from_source(Src, ZIP_RDONLY, &Error);
        if (!FState->Archive) {
            // A successful open takes over the source; after a failed one it is still ours to
            // free.
            zip_source_free(Src);
        }
    }
    // The code has to be taken out before zip_error_fini clears the error.
    const int Code = zip_error_code_zip(&Error);
    zip_error_fini(&Error);
    if (!FState->Archive) {
        throw EZipError(ReadFailure(Code, QString(), false));
    }

    const zip_int64_t Count = zip_get_num_entries(FState->Archive, 0);
    Int64 Total = 0;
    for (zip_int64_t I = 0; I < Count; ++I) {
        zip_stat_t St;
        if (zip_stat_index(FState->Archive, zip_uint64_t(I), 0, &St) != 0 || !(St.valid & ZIP_STAT_NAME)) {
            throw EZipError(ReadFailure(ZIP_ER_INCONS, QString(), false));
        }
        TZipEntry E;
        E.Name = QString::fromUtf8(St.name);
        E.Size = (St.valid & ZIP_STAT_SIZE) ? Int64(St.size) : 0;
        E.CompressedSize = (St.valid & ZIP_STAT_COMP_SIZE) ? Int64(St.comp_size) : 0;
        E.Encrypted = (St.valid & ZIP_STAT_ENCRYPTION_METHOD) && St.encryption_method != ZIP_EM_NONE;
        E.Directory = E.Name.endsWith(QLatin1Char('/'));
        // A declared size too large for Int64 turns negative and is refused too. Comparing with
        // the remaining allowance keeps the sum from overflowing: with a limit of 100 and Total
        // 70, an entry of 30 passes and one of 31 doesn't.
        if (E.Size < 0 || E.Size > FLimits.MaxTotalSize - Total) {
            throw EZipError(QStringLiteral("Arquivo zip com conteúdo maior que o limite de %1 bytes.")
                                .arg(FLimits.MaxTotalSize));
        }
        Total += E.Size;
        FEntries.append(E);
    }
}

int TZipReader::IndexOf(const QString& Name) const {
    for (int I = 0; I < FEntries.size(); ++I) {
        if (FEntries[I].Name == Name) {
            return I;
        }
    }
    return -1;
}

QByteArray TZipReader::Extract(int Index, const QByteArray& Password) {
    if (Index < 0 || Index >= FEntries.size()) {
        throw EZipError(QStringLiteral("Entrada %1 inexistente no arquivo zip.").arg(Index));
    }
    const TZipEntry& E = FEntries[Index];
    if (E.Size > FLimits.MaxEntrySize) {
        throw EZipError(QStringLiteral("Entrada %1 do arquivo zip maior que o limite de %2 bytes.")
                            .arg(Quoted(E.Name))
                            .arg(FLimits.MaxEntrySize));
    }
    // libzip takes the password as a C string, so a zero byte would silently cut it short.
    if (Password.contains('\0')) {
        throw EZipError(QStringLiteral("Senha de arquivo zip com caractere nulo."));
    }
    // An empty password goes in as null, so that an encrypted entry reports a missing password,
    // not a wrong one.
    zip_file_t* File = zip_fopen_index_encrypted(FState->Archive, zip_uint64_t(Index), 0,
                                                 Password.isEmpty() ? nullptr : Password.constData());
    if (!File) {
        throw EZipError(ReadFailure(zip_error_code_zip(zip_get_error(FState->Archive)), E.Name, E.Encrypted));
    }
    // Closes the entry on every exit, including the throws below, whose messages are built from
    // File before unwinding reaches this object.
    struct TCloser {
        zip_file_t* F;
        ~TCloser() { zip_fclose(F); }
    } Closer{File};

    QByteArray Data;
    // Reserves one block at most, so memory grows with the data actually produced, not with the
    // size the entry declares.
    Data.reserve(qsizetype(std::min(E.Size, BlockSize)));
    QByteArray Block(qsizetype(BlockSize), Qt::Uninitialized);
    // Runs until libzip reports the end instead of stopping at E.Size, because the checksum is
    // compared when the end of the data is reached. An entry of 100000 bytes arrives as 65536 and
    // then 34464.
    for (;;) {
        const zip_int64_t N = zip_fread(File, Block.data(), zip_uint64_t(Block.size()));
        if (N < 0) {
            throw EZipError(ReadFailure(zip_error_code_zip(zip_file_get_error(File)), E.Name, E.Encrypted));
        }
        if (N == 0) {
            break;
        }
        if (N > E.Size - Int64(Data.size())) {
            throw EZipError(QStringLiteral("Entrada %1 do arquivo zip com mais dados que o tamanho declarado.")
                                .arg(Quoted(E.Name)));
        }
        Data.append(Block.constData(), qsizetype(N));
    }
    // Excess data was refused in the loop, so a difference here means the entry ended early.
    if (Int64(Data.size()) != E.Size) {
        throw EZipError(ReadFailure(ZIP_ER_INCONS, E.Name, E.Encrypted));
    }
    return Data;
}

void TZipReader::ExtractTo(int Index, TStream& Dest, const QByteArray& Password) {
    const QByteArray Data = Extract(Index, Password);
    Dest.WriteBuffer(Data.constData(), Data.size());
}

// --- TZipWriter -----------------------------------------------------------------------------------

TZipWriter::TZipWriter() = default;
TZipWriter::~TZipWriter() = default;

void TZipWriter::Add(const QString& Name, const QByteArray& Data, const QByteArray& Password) {
    if (Name.isEmpty()) {
        throw EZipError(QStringLiteral("Nome de entrada de arquivo zip vazio."));
    }
    if (Password.contains('\0')) {
        throw EZipError(QStringLiteral("Senha de arquivo zip com caractere nulo."));
    }
    // Names are compared exactly, so "A.txt" and "a.txt" can both be added.
    for (const TNewEntry& E : FEntries) {
        if (E.Name == Name) {
            throw EZipError(QStringLiteral("Entrada %1 repetida no arquivo zip.").arg(Quoted(Name)));
        }
    }
    FEntries.append({Name, Data, Password});
}

QByteArray TZipWriter::Bytes() const {
    if (FEntries.isEmpty()) {
        // libzip writes nothing for an archive without entries; the end record alone is one.
        return QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    }
    zip_error_t Error;
    zip_error_init(&Error);
    zip_source_t* Buffer = zip_source_buffer_create(nullptr, 0, 0, &Error);
    zip_t* Archive = Buffer ? zip_open_from_source(Buffer, ZIP_TRUNCATE, &Error) : nullptr;
    zip_error_fini(&Error);
    // Always throws, so code after a call to it isn't reached. It takes the archive only while
    // that handle still exists, and drops this function's own hold on Buffer.
    const auto Fail = [&](zip_t* Open) {
        if (Open) {
            zip_discard(Open);
        }
        if (Buffer) {
            zip_source_free(Buffer);
        }
        throw EZipError(QStringLiteral("Falha ao gerar o arquivo zip."));
    };
    if (!Archive) {
        Fail(nullptr);
    }
    zip_source_keep(Buffer);  // the archive's close must not free it: the result is read from it

    QList<QByteArray> Names;
    for (const TNewEntry& E : FEntries) {
        Names.append(E.Name.toUtf8());
        // The final 0 leaves ownership of the bytes with FEntries. libzip reads them only during
        // zip_close, so they must stay unchanged until then.
        zip_source_t* Data = zip_source_buffer(Archive, E.Data.constData(), zip_uint64_t(E.Data.size()), 0);
        const zip_int64_t Index = Data ? zip_file_add(Archive, Names.last().constData(), Data, ZIP_FL_ENC_UTF_8) : -1;
        if (Index < 0) {
            // zip_file_add takes over the data source only when it succeeds.
            if (Data) {
                zip_source_free(Data);
            }
            Fail(Archive);
        }
        if (zip_set_file_compression(Archive, zip_uint64_t(Index), ZIP_CM_DEFLATE, 6) != 0 ||
            (!E.Password.isEmpty() &&
             zip_file_set_encryption(Archive, zip_uint64_t(Index), ZIP_EM_TRAD_PKWARE, E.Password.constData()) != 0)) {
            Fail(Archive);
        }
    }
    // Compression and encryption happen here. A failed close leaves the archive open, hence it is
    // handed to Fail; after a successful one the handle is gone and later failures pass null.
    if (zip_close(Archive) != 0) {
        Fail(Archive);
    }

    QByteArray Result;
    zip_stat_t St;
    if (zip_source_open(Buffer) != 0) {
        Fail(nullptr);
    }
    if (zip_source_stat(Buffer, &St) == 0 && (St.valid & ZIP_STAT_SIZE)) {
        Result.resize(qsizetype(St.size));
        if (zip_source_read(Buffer, Result.data(), St.size) != zip_int64_t(St.size)) {
            Result.clear();
        }
    }
    zip_source_close(Buffer);
    // A failed stat, a missing size and a short read all leave Result empty and end here, after
    // the source has been closed.
    if (Result.isEmpty()) {
        Fail(nullptr);
    }
    zip_source_free(Buffer);
    return Result;
}

void TZipWriter::SaveToStream(TStream& Dest) const {
    // The archive is complete in memory before Dest is touched, so a failure to build it writes
    // nothing.
    const QByteArray Archive = Bytes();
    Dest.WriteBuffer(Archive.constData(), Archive.size());
}
