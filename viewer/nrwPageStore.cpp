/*
 * Keeps a report in temporary part files and reads it back for drawing and export. Writing runs
 * from BeginTemp through BeginPage, SaveItem and EndPage to SaveGlobalData; OpenTemp then reloads
 * the totals, and ReadPageData positions the item stream for successive ReadItem calls. Items
 * refer to texts and pictures by offset and length in the binary part, and pictures, charts and
 * barcodes pass through part 4 in both directions. Streams, copy buffer and part 4 are shared, so
 * one operation must end before the next begins. Public operations pass their exceptions to Show
 * and return false or an empty string.
 */
#include "viewer/nrwPageStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantList>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>

#include "core/nTipos.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilObjectText.h"
#include "platform/classes/StringList.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/nBarcode_U.h"
#include "viewer/nrwDBChart.h"
#include "viewer/nrwStoreFolders.h"

namespace {
constexpr Int64 Capacidade = 64 * 1024;  // bytes a part stream buffers
// Must stay within Capacidade, because a read of this size is placed in the same buffer that
// collects writes.
constexpr Int64 Leitura = 16 * 1024;     // bytes a read fetches ahead
constexpr Int64 TamPagina = TnrwPageRecord::Size;
constexpr Int64 TamItem = TnrwItemRecord::Size;

// Takes the error number as a parameter so that callers can save errno first; building the message
// may itself change errno. ELOOP counts as denied access because open with O_NOFOLLOW reports it
// when the name is a symbolic link.
QString TextoErro(int Error) {
    switch (Error) {
        case ENOENT:
            return QStringLiteral("O sistema não pode encontrar o arquivo especificado.");
        case EACCES:
        case EPERM:
        case ELOOP:
            return QStringLiteral("Acesso negado.");
        case EEXIST:
            return QStringLiteral("O arquivo já existe.");
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("Espaço insuficiente no disco.");
        case EROFS:
            return QStringLiteral("A mídia está protegida contra gravação.");
        default:
            return QString::fromLocal8Bit(std::strerror(Error));
    }
}

// The result must outlive the system call that uses its constData. As a temporary inside the call
// expression it does, since it is destroyed only at the end of the full expression.
QByteArray Caminho(const QString& Path) {
    return QFile::encodeName(Path);
}

// A missing file is no error.
void Apagar(const QString& Path) {
    if (::unlink(Caminho(Path).constData()) != 0 && errno != ENOENT) {
        const int Erro = errno;
        throw EnrwPageStore(
            QStringLiteral("Não é possível apagar o arquivo \"%1\". %2").arg(Path, TextoErro(Erro)));
    }
}

// Uses lstat, so a symbolic link occupies its name even when its target is missing. A failed lstat
// counts as a free name.
bool Existe(const QString& Path) {
    struct stat Info;
    return ::lstat(Caminho(Path).constData(), &Info) == 0;
}

// The per-process folder: created 0700, or taken when it is the user's own real folder (made
// private again when it is not).
void CriarPastaPrivada(const QString& Pasta) {
    const QByteArray P = Caminho(Pasta);
    if (::mkdir(P.constData(), 0700) != 0 && errno != EEXIST) {
        const int Erro = errno;
        throw EnrwPageStore(
            QStringLiteral("Não foi possível criar a pasta \"%1\". %2").arg(Pasta, TextoErro(Erro)));
    }
    struct stat Info;
    // lstat describes the entry itself, so a link to a folder is refused. Ownership is tested
    // before the chmod below, which therefore comes only after the folder was found to belong to
    // the effective user.
    if (::lstat(P.constData(), &Info) != 0 || S_ISLNK(Info.st_mode) || !S_ISDIR(Info.st_mode) ||
        Info.st_uid != ::geteuid()) {
        throw EnrwPageStore(QStringLiteral("A pasta temporária \"%1\" não pertence ao usuário.").arg(Pasta));
    }
    // The mask includes the setuid, setgid and sticky bits. A folder created under a setgid parent
    // may come out as 02700, which differs from 0700 and is reset here.
    if ((Info.st_mode & 07777) != 0700 && ::chmod(P.constData(), 0700) != 0) {
        const int Erro = errno;
        throw EnrwPageStore(
            QStringLiteral("Não foi possível proteger a pasta \"%1\". %2").arg(Pasta, TextoErro(Erro)));
    }
}

// For example, part 2 with suffix "fff" and extension ".tmp" gives "~nhz2fff.tmp".
QString NomeParte(int Parte, const QString& Sufixo, const QString& Extensao) {
    return QStringLiteral("~nhz") + QString::number(Parte) + Sufixo + Extensao;
}

// Three hexadecimal digits padded with zeros: 4095 gives "fff" and 10 gives "00a". Three digits
// cover exactly the 4096 values the searches below try.
QString Sufixo(int Contador) {
    return QStringLiteral("%1").arg(Contador, 3, 16, QLatin1Char('0'));
}

// Raised inside the try blocks of the reading methods, which turn it into a shown message and a
// failed result.
[[noreturn]] void Danificado(const QString& Mensagem) {
    throw EnrwPageStore(Mensagem);
}

// The same refusal when a payload is written as when it is read back.
QString OverCap(Int64 Length, Integer Cap) {
    return QStringLiteral("Relatório danificado: conteúdo de %1 bytes acima do limite de %2.").arg(Length).arg(Cap);
}
}  // namespace

// --- TmyFileStream ---------------------------------------------------------------------------------

TmyFileStream::TmyFileStream(const QString& FileName, TMode Mode)
    : FFileName(FileName), FData(std::make_unique<char[]>(Capacidade)) {
    // O_NOFOLLOW refuses a symbolic link as the last path component, and O_EXCL makes Create fail
    // on an existing name instead of reusing its contents. Code that recreates a part must delete
    // the old file first.
    int Flags = O_CLOEXEC | O_NOFOLLOW;
    switch (Mode) {
        case Create:
            Flags |= O_RDWR | O_CREAT | O_EXCL;
            break;
        case OpenReadWrite:
            Flags |= O_RDWR;
            break;
        case OpenRead:
            Flags |= O_RDONLY;
            break;
    }
    do {
        FHandle = ::open(Caminho(FileName).constData(), Flags, 0600);
    } while (FHandle < 0 && errno == EINTR);
    if (FHandle < 0) {
        const int Erro = errno;
        if (Mode == Create) {
            throw EFCreateError(
                QStringLiteral("Não é possível criar o arquivo \"%1\". %2").arg(FileName, TextoErro(Erro)));
        }
        throw EFOpenError(
            QStringLiteral("Não é possível abrir o arquivo \"%1\". %2").arg(FileName, TextoErro(Erro)));
    }
    struct stat Info;
    // Sizes and positioned reads and writes are meaningful here only for a regular file, so a
    // folder or device is refused even if open accepted it. The destructor does not run when a
    // constructor throws, hence the explicit close.
    if (::fstat(FHandle, &Info) != 0 || !S_ISREG(Info.st_mode)) {
        ::close(FHandle);
        FHandle = -1;
        throw EFOpenError(
            QStringLiteral("Não é possível abrir o arquivo \"%1\". %2").arg(FileName, TextoErro(EACCES)));
    }
    FFileSize = Info.st_size;
}

// A destructor must not throw, so a failed final flush is lost here. Code that needs to know
// whether the data was written calls Close itself first.
TmyFileStream::~TmyFileStream() {
    try {
        Close();
    } catch (...) {
    }
    if (FHandle >= 0) {
        ::close(FHandle);
    }
}

void TmyFileStream::Fail(bool Writing, int Error) const {
    if (Writing) {
        throw EWriteError(
            QStringLiteral("Erro ao gravar o arquivo \"%1\". %2").arg(FFileName, TextoErro(Error)));
    }
    throw EReadError(QStringLiteral("Erro ao ler o arquivo \"%1\". %2").arg(FFileName, TextoErro(Error)));
}

// Writes the pending range FDataStart to FDataStart + FDataLength. On success the bytes stay in
// the buffer and go on serving reads.
void TmyFileStream::FlushWrites() {
    if (!FDirty) {
        return;
    }
    // Cleared before writing so that a failed flush is not repeated by Close or the destructor.
    // The failure path also empties the buffer, because its bytes no longer match the file.
    FDirty = false;
    Int64 Feito = 0;
    // pwrite may accept only part of the range, so the loop continues from the bytes already
    // written. Zero progress is reported as a full disk, since errno is not set in that case.
    while (Feito < FDataLength) {
        const ssize_t N =
            ::pwrite(FHandle, FData.get() + Feito, size_t(FDataLength - Feito), off_t(FDataStart + Feito));
        if (N < 0 && errno == EINTR) {
            continue;
        }
        if (N <= 0) {
            const int Erro = N < 0 ? errno : ENOSPC;
            FDataLength = 0;
            Fail(true, Erro);
        }
        Feito += N;
    }
    FFileSize = std::max(FFileSize, FDataStart + FDataLength);
}

void TmyFileStream::Flush() {
    FlushWrites();
}

// A second call does nothing. The handle is released even when the flush fails, and the flush
// error is then passed on.
void TmyFileStream::Close() {
    if (FHandle < 0) {
        return;
    }
    try {
        FlushWrites();
    } catch (...) {
        ::close(FHandle);
        FHandle = -1;
        throw;
    }
    const int R = ::close(FHandle);
    FHandle = -1;
    // An interrupted close is not treated as a write error, and it is not retried because the
    // descriptor number may already have been released and reused.
    if (R != 0 && errno != EINTR) {
        Fail(true, errno);
    }
}

// Returns fewer bytes than requested at the end of the file, and 0 for a closed stream. Bytes come
// from the buffer while the position lies inside it, including bytes written but not yet flushed.
Int64 TmyFileStream::Read(void* Buffer, Int64 Count) {
    if (FHandle < 0 || Count <= 0 || FPosition < 0) {
        return 0;
    }
    char* Destino = static_cast<char*>(Buffer);
    Int64 Feito = 0;
    while (Feito < Count) {
        if (FPosition >= FDataStart && FPosition < FDataStart + FDataLength) {
            const Int64 N = std::min(Count - Feito, FDataStart + FDataLength - FPosition);
            std::memcpy(Destino + Feito, FData.get() + (FPosition - FDataStart), size_t(N));
            Feito += N;
            FPosition += N;
            continue;
        }
        // The buffer is about to be refilled or bypassed, so pending writes must reach the file
        // first. This also brings FFileSize up to date for the end test that follows.
        FlushWrites();
        if (FPosition >= FFileSize) {
            break;
        }
        // A remainder of at least 64 KiB is read straight into the caller's memory. Smaller ones
        // go through the buffer: with 60000 bytes left, four fetches of up to 16384 bytes are
        // needed, and the last one leaves bytes for the next call.
        const bool Direto = Count - Feito >= Capacidade;
        char* Alvo = Direto ? Destino + Feito : FData.get();
        const Int64 Pedido = Direto ? std::min(Count - Feito, FFileSize - FPosition) : Leitura;
        ssize_t N;
        do {
            N = ::pread(FHandle, Alvo, size_t(Pedido), off_t(FPosition));
        } while (N < 0 && errno == EINTR);
        if (N < 0) {
            Fail(false, errno);
        }
        if (N == 0) {
            break;
        }
        if (Direto) {
            Feito += N;
            FPosition += N;
        } else {
            // Nothing is delivered yet; the next turn of the loop finds the position inside the
            // new range and copies from it.
            FDataStart = FPosition;
            FDataLength = N;
        }
    }
    return Feito;
}

Int64 TmyFileStream::Write(const void* Buffer, Int64 Count) {
    if (FHandle < 0 || Count <= 0 || FPosition < 0) {
        return 0;
    }
    const char* Origem = static_cast<const char*>(Buffer);
    // A write joins the pending range only if it starts inside it or right at its end and still
    // fits the capacity; a gap would flush bytes never written. A buffer filled by a read is not
    // dirty, so it is discarded and restarted at the current position.
    const bool Cabe = FDirty && FPosition >= FDataStart && FPosition <= FDataStart + FDataLength &&
                      FPosition + Count <= FDataStart + Capacidade;
    if (!Cabe) {
        FlushWrites();
        FDataStart = FPosition;
        FDataLength = 0;
        // Data as large as the buffer would gain nothing from a copy, so it goes directly to the
        // file. The buffer was emptied above and cannot hold an older version of these bytes.
        if (Count >= Capacidade) {
            Int64 Feito = 0;
            while (Feito < Count) {
                const ssize_t N =
                    ::pwrite(FHandle, Origem + Feito, size_t(Count - Feito), off_t(FPosition + Feito));
                if (N < 0 && errno == EINTR) {
                    continue;
                }
                if (N <= 0) {
                    Fail(true, N < 0 ? errno : ENOSPC);
                }
                Feito += N;
            }
            FPosition += Count;
            FFileSize = std::max(FFileSize, FPosition);
            return Count;
        }
    }
    std::memcpy(FData.get() + (FPosition - FDataStart), Origem, size_t(Count));
    FDirty = true;
    FPosition += Count;
    // Overwriting the middle must not shorten the range: with 100 bytes pending, writing 10 at
    // offset 40 ends at 50 and the length stays 100.
    FDataLength = std::max(FDataLength, FPosition - FDataStart);
    return Count;
}

// Moves only the logical position; no flush or file access happens here. A position past the end
// is accepted, while a negative one throws and leaves the old position.
Int64 TmyFileStream::Seek(Int64 Offset, TSeekOrigin Origin) {
    Int64 Novo = Offset;
    if (Origin == soCurrent) {
        Novo = FPosition + Offset;
    } else if (Origin == soEnd) {
        Novo = Size() + Offset;
    }
    if (Novo < 0) {
        throw EReadError(QStringLiteral("Posição inválida no arquivo \"%1\".").arg(FFileName));
    }
    FPosition = Novo;
    return Novo;
}

Int64 TmyFileStream::Size() {
    // Counts unflushed bytes: a file of 100 bytes with 30 pending from offset 90 has size 120.
    // Appending relies on this, because soEnd is computed from it.
    return FDirty ? std::max(FFileSize, FDataStart + FDataLength) : FFileSize;
}

void TmyFileStream::SetSize(Int64 NewSize) {
    FlushWrites();
    // The buffer may hold bytes beyond the new end, so it is dropped after the flush. The position
    // moves to the new end as well.
    FDataLength = 0;
    if (NewSize < 0 || ::ftruncate(FHandle, off_t(NewSize)) != 0) {
        Fail(true, NewSize < 0 ? EINVAL : errno);
    }
    FFileSize = NewSize;
    FPosition = NewSize;
}

// --- TnrwPageStore ---------------------------------------------------------------------------------

TnrwPageStore::TnrwPageStore() {
    nrwDBChart::RegistrarClasses();
    if (!rtl::GetClass(QStringLiteral("TnBarcode"))) {
        rtl::RegisterClass(TnBarcode::StaticClass());
    }
    // These two components are the working copies for both directions: the save methods assign
    // into them, and LoadGrafico and LoadBarCode leave their result in them. A later save or load
    // of the same kind replaces that result.
    fDBChart = std::make_unique<TnrwDBChart>();
    fBarCode = std::make_unique<TnBarcode>();
    // The first store of the process clears what killed runs left in the temporary folder.
    nrwStoreFolders::LimparAbandonadasUmaVez(rtl::TempFolder());
}

TnrwPageStore::~TnrwPageStore() {
    EndTemp();
}

void TnrwPageStore::Show(const std::exception& E) {
    if (OnErro) {
        OnErro(E);
    } else {
        nDialogs::nShowException(E);
    }
}

// Throws when no report exists, so the callers here use it within a try block, their own or their
// caller's.
TnrwFileNames& TnrwPageStore::Store() {
    if (!FTempFile) {
        throw EnrwPageStore(QStringLiteral("Nenhum relatório aberto."));
    }
    return *FTempFile;
}

namespace {
// The names in FTempFile outlive the streams: after CloseTemp the report still exists but its
// streams are null, and that state gets its own message.
TmyFileStream& Aberto(const std::unique_ptr<TmyFileStream>& S) {
    if (!S) {
        throw EnrwPageStore(QStringLiteral("O relatório está fechado."));
    }
    return *S;
}

}  // namespace

QString TnrwPageStore::GetTempPath(const QString& vTempFolder, TnrwTempMode vTempMode) {
    try {
        QString Base = rtl::TempFolder();
        // The caller's folder is used only when it is required or when the system supplies no
        // temporary folder.
        if (!vTempFolder.isEmpty() && (Base.isEmpty() || vTempMode == nrwTempRequired)) {
            QString Pasta = vTempFolder;
            // Backslash paths are converted by form: "\\server\share" becomes "//server/share",
            // "\Temp" becomes "Temp" under the program folder, and other paths only change their
            // separators.
            if (Pasta.startsWith(QStringLiteral("\\\\"))) {
                Pasta.replace(u'\\', u'/');
            } else if (Pasta.startsWith(u'\\')) {
                Pasta = rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) +
                        Pasta.mid(1).replace(u'\\', u'/');
            } else {
                Pasta.replace(u'\\', u'/');
            }
            // mkdir creates a single level, so the parent of the requested folder must exist
            // already.
            if (!QFileInfo::exists(Pasta) && !QDir().mkdir(Pasta)) {
                throw EnrwPageStore(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(Pasta));
            }
            Base = Pasta;
        }
        if (Base.isEmpty()) {
            Base = rtl::ProgramFolder();
        }
        QString Programa = QFileInfo(rtl::ParamStr(0)).fileName();
        // Cuts the last extension, so "viewer.exe" gives "viewer". A dot in first place is kept,
        // as otherwise the name would become empty.
        if (const qsizetype Ponto = Programa.lastIndexOf(u'.'); Ponto > 0) {
            Programa.truncate(Ponto);
        }
        // The process number keeps simultaneous runs of one program apart; process 4321 of
        // "viewer" gets "viewer_4321.~nhz". The returned path ends in a slash, which lets callers
        // append a file name directly.
        const QString Pasta = rtl::IncludeTrailingPathDelimiter(Base) + Programa + u'_' +
                              QString::number(qint64(::getpid())) + QStringLiteral(".~nhz");
        CriarPastaPrivada(Pasta);
        return Pasta + u'/';
    } catch (const std::exception& E) {
        Show(E);
        return QString();
    }
}

// Only looks for a name and does not create the file, so the name stays free until someone uses
// it. When all 4096 suffixes are taken the result is the literal text "failed", not an empty
// string.
QString TnrwPageStore::GetTempName(const QString& Path, const QString& FileNumber, const QString& Extension) {
    for (int Contador = 4095; Contador >= 0; --Contador) {
        const QString Nome = QStringLiteral("~nhz") + FileNumber + Sufixo(Contador) + Extension;
        if (!Existe(Path + Nome)) {
            return Nome;
        }
    }
    return QStringLiteral("failed");
}

// Counts down from "fff"; while a report with that suffix has its files, the next one in the
// folder gets "ffe". An empty result means that no suffix is free for the whole set.
QString TnrwPageStore::FindFreeSuffix(const QString& Path) {
    for (int Contador = 4095; Contador >= 0; --Contador) {
        const QString S = Sufixo(Contador);
        if (!Existe(Path + NomeParte(1, S, ".tmp")) && !Existe(Path + NomeParte(2, S, ".tmp")) &&
            !Existe(Path + NomeParte(3, S, ".tmp")) && !Existe(Path + NomeParte(4, S, ".bmp"))) {
            return S;
        }
    }
    return QString();
}

// Ends the previous report first and stops if that fails, so its files are not forgotten.
// FTempFile is assigned only after the folder is held and the names are chosen; earlier failures
// leave it null.
bool TnrwPageStore::InitTempFile(const QString& vTempFolder, TnrwTempMode vTempMode) {
    if (FTempFile && !EndTemp()) {
        return false;
    }
    auto F = std::make_unique<TnrwFileNames>();
    F->FilePath = GetTempPath(vTempFolder, vTempMode);
    if (F->FilePath.isEmpty()) {
        return false;
    }
    try {
        // Also the first store in another base folder (a required one) clears that folder.
        nrwStoreFolders::LimparAbandonadasUmaVez(QFileInfo(F->FilePath.chopped(1)).path());
        nrwStoreFolders::Adquirir(F->FilePath);
    } catch (const std::exception& E) {
        Show(E);
        return false;
    }
    // One suffix free for all four parts: the container derives every name from part 1's.
    const QString S = FindFreeSuffix(F->FilePath);
    if (S.isEmpty()) {
        // Balances the Adquirir above, since EndTemp will never see this folder.
        nrwStoreFolders::Liberar(F->FilePath);
        return false;
    }
    F->PageFileName = NomeParte(1, S, ".tmp");
    F->ItemFileName = NomeParte(2, S, ".tmp");
    F->BinaryFileName = NomeParte(3, S, ".tmp");
    F->TempBmpFilename = NomeParte(4, S, ".bmp");
    FTempFile = std::move(F);
    return true;
}

// Closes all four streams even when one fails, and rethrows the first error afterwards. The
// pointers are null in either case, so a repeated call finds nothing left to close.
void TnrwPageStore::CloseParts(TnrwFileNames& F) {
    std::exception_ptr Primeiro;
    for (auto* S : {&F.PageFile, &F.StreamItem, &F.StreamBinary, &F.StreamBmp}) {
        if (*S) {
            try {
                (*S)->Close();
            } catch (...) {
                if (!Primeiro) {
                    Primeiro = std::current_exception();
                }
            }
            S->reset();
        }
    }
    if (Primeiro) {
        std::rethrow_exception(Primeiro);
    }
}

bool TnrwPageStore::BeginTemp(const QString& vTempFolder, TnrwTempMode vTempMode) {
    FPodeExportar = true;
    if (FTempFile && !EndTemp()) {
        return false;
    }
    // Offsets of bitmaps of another store would point into this one.
    LimparImageList();
    if (!InitTempFile(vTempFolder, vTempMode)) {
        return false;
    }
    TnrwFileNames& F = *FTempFile;
    try {
        F.PageFile = std::make_unique<TmyFileStream>(F.Path(F.PageFileName), TmyFileStream::Create);
        F.StreamItem = std::make_unique<TmyFileStream>(F.Path(F.ItemFileName), TmyFileStream::Create);
        F.StreamBinary = std::make_unique<TmyFileStream>(F.Path(F.BinaryFileName), TmyFileStream::Create);
        const TnrwPageRecord Zero;
        // Fills slot 0, which belongs to the global record. The first page appended by BeginPage
        // therefore lands in slot 1, and page N is found at N times the record size.
        F.PageFile->WriteBuffer(Zero.Data(), TamPagina);
        fPageCount = 0;
        FOldMessage.clear();
        return true;
    } catch (const std::exception& E) {
        // The names remain in FTempFile after a failure, so a later EndTemp can delete the parts
        // that were already created.
        Show(E);
        F.PageFile.reset();
        F.StreamItem.reset();
        F.StreamBinary.reset();
        return false;
    }
}

// On failure FTempFile is kept and the call can be repeated: streams already closed are null and
// files already deleted are tolerated. That tolerance is also needed because part 4 exists only
// after a picture, chart or barcode was handled.
bool TnrwPageStore::EndTemp() {
    if (!FTempFile) {
        return true;
    }
    TnrwFileNames& F = *FTempFile;
    try {
        CloseParts(F);
        for (const QString* Nome :
             {&F.PageFileName, &F.ItemFileName, &F.BinaryFileName, &F.TempBmpFilename}) {
            Apagar(F.Path(*Nome));
        }
        nrwStoreFolders::Liberar(F.FilePath);
        FTempFile.reset();
        // Readers of an ended store see no pages.
        fPageCount = 0;
        return true;
    } catch (const std::exception& E) {
        Show(E);
        return false;
    }
}

bool TnrwPageStore::OpenTemp() {
    try {
        TnrwFileNames& F = Store();
        // Closing flushes whatever the writing phase still holds, so the reopened streams see the
        // complete files.
        CloseParts(F);
        try {
            F.PageFile =
                std::make_unique<TmyFileStream>(F.Path(F.PageFileName), TmyFileStream::OpenReadWrite);
            F.StreamItem =
                std::make_unique<TmyFileStream>(F.Path(F.ItemFileName), TmyFileStream::OpenReadWrite);
            F.StreamBinary =
                std::make_unique<TmyFileStream>(F.Path(F.BinaryFileName), TmyFileStream::OpenReadWrite);
        } catch (...) {
            F.PageFile.reset();
            F.StreamItem.reset();
            F.StreamBinary.reset();
            throw;
        }
    } catch (const std::exception& E) {
        Show(E);
        return false;
    }
    TnrwPageRecord G;
    if (!ReadGlobalData(G)) {
        return false;
    }
    TnrwFileNames& F = *FTempFile;
    // The count includes the global record, so 4 records hold 3 pages and an announced count of 4
    // is refused. The integer division ignores an incomplete record at the end.
    const Int64 Registros = F.PageFile->Size() / TamPagina;
    if (G.PageCount() < 0 || G.PageCount() > Registros - 1) {
        Show(EnrwPageStore(QStringLiteral("Relatório danificado: %1 páginas anunciadas, %2 gravadas.")
                               .arg(G.PageCount())
                               .arg(Registros - 1)));
        return false;
    }
    fPaperType = G.PaperType();
    fPaperOrientation = G.PaperOrientation();
    fPaperHeight = G.PaperHeight();
    fPaperWidth = G.PaperWidth();
    fPageCount = G.PageCount();
    fPixelsPerInch = G.PixelsPerInch();
    fPixelsMatch = fPixelsPerInch == rtl::Screen().PixelsPerInch();
    fOptions = G.Options();
    fLayoutTechnologyIsChar = G.LayoutTechnologyIsChar();
    fGridX = G.GridX();
    fGridY = G.GridY();
    // Writers that cleared record 0 leave no grid there (bytes 17 and 18 alone make a subnormal
    // GridX): page 1 still has it.
    const auto Valido = [](Double V) { return std::isnormal(V) && V > 0; };
    // The axes are repaired independently, and only by a usable value from page 1; otherwise the
    // value from the global record stays. Zero, infinity and NaN count as unusable as well.
    if ((!Valido(fGridX) || !Valido(fGridY)) && fPageCount >= 1) {
        try {
            TnrwPageRecord P1;
            F.PageFile->Seek(TamPagina, soBeginning);
            F.PageFile->ReadBuffer(P1.Data(), TamPagina);
            if (!Valido(fGridX) && Valido(P1.GridX())) {
                fGridX = P1.GridX();
            }
            if (!Valido(fGridY) && Valido(P1.GridY())) {
                fGridY = P1.GridY();
            }
        } catch (const std::exception& E) {
            Show(E);
            return false;
        }
    }
    // Lets ReadItem show an error again in the newly opened report, even if the same text was
    // shown before. The event comes last so that its handler finds the page count and paper data
    // already set.
    FOldMessage.clear();
    OnAbrir(this);
    return true;
}

// Keeps the files and their names, so OpenTemp can open the same report again; deletion belongs to
// EndTemp.
bool TnrwPageStore::CloseTemp() {
    try {
        CloseParts(Store());
        return true;
    } catch (const std::exception& E) {
        Show(E);
        return false;
    }
}

bool TnrwPageStore::BeginPage(TnrwPageRecord& vPageData) {
    try {
        TnrwFileNames& F = Store();
        TmyFileStream& Itens = Aberto(F.StreamItem);
        TmyFileStream& Paginas = Aberto(F.PageFile);
        // The page's items start at the current end of the item stream, a byte offset and not an
        // index. The seek also places the stream where SaveItem will write. The offset goes into
        // the caller's record, which must be handed to EndPage so that the rewrite keeps it.
        vPageData.SetFirstObject(Itens.Seek(0, soEnd));
        Paginas.Seek(0, soEnd);
        Paginas.WriteBuffer(vPageData.Data(), TamPagina);
        fGridX = vPageData.GridX();
        fGridY = vPageData.GridY();
        return true;
    } catch (const std::exception& E) {
        Show(E);
        return false;
    }
}

bool TnrwPageStore::EndPage(const TnrwPageRecord& vPageData) {
    try {
        TmyFileStream& Paginas = Aberto(Store().PageFile);
        const Integer N = vPageData.PageNumber();
        // Slot 0 is the global record and is not accepted as a page. The page number selects the
        // slot to overwrite, so it must match the order in which BeginPage appended the pages.
        // fPageCount is not changed here; OpenTemp takes it from the global record.
        if (N < 1 || Int64(N) >= Paginas.Size() / TamPagina) {
            throw EnrwPageStore(QStringLiteral("Página %1 inexistente no relatório.").arg(N));
        }
        Paginas.Seek(TamPagina * N, soBeginning);
        Paginas.WriteBuffer(vPageData.Data(), TamPagina);
        return true;
    } catch (const std::exception& E) {
        Show(E);
        return false;
    }
}

// Writes at the current position without seeking. Between BeginPage and the page's last item
// nothing else may move the item stream, and ReadPageData does move it.
bool TnrwPageStore::SaveItem(const TnrwItemRecord& ObjectSettings) {
    try {
        Aberto(Store().StreamItem).WriteBuffer(ObjectSettings.Data(), TamItem);
        return true;
    } catch (const std::exception& E) {
        Show(E);
        return false;
    }
}

// Stores one byte per UTF-16 unit and no length or terminator. The caller must keep
// StringData.size() together with the returned offset to be able to read the text back.
bool TnrwPageStore::SaveString(const QString& StringData, Int64& StringOffset) {
    try {
        TnrwFileNames& F = Store();
        TmyFileStream& Binario = Aberto(F.StreamBinary);
        StringOffset = Binario.Seek(0, soEnd);
        // Texts longer than the buffer go in chunks.
        char* Buffer = F.Buffer->data();
        const char16_t* Texto = reinterpret_cast<const char16_t*>(StringData.constData());
        const qsizetype Total = StringData.size();
        for (qsizetype Feito = 0; Feito < Total;) {
            const qsizetype N = std::min<qsizetype>(Total - Feito, nrwBufferSize);
            for (qsizetype I = 0; I < N; ++I) {
                const char16_t C = Texto[Feito + I];
                Buffer[I] = C < 0x80 ? char(C) : char(rtl::codepage::ToByte(C));
            }
            Binario.WriteBuffer(Buffer, N);
            Feito += N;
        }
        return true;
    } catch (const std::exception& E) {
        Show(E);
        return false;
    }
}

void TnrwPageStore::CopyBmpToBinary(Integer Cap) {
    TnrwFileNames& F = *FTempFile;
    TmyFileStream& Binario = Aberto(F.StreamBinary);
    F.StreamBmp = std::make_unique<TmyFileStream>(F.Path(F.TempBmpFilename), TmyFileStream::OpenRead);
    Int64 Resta = F.StreamBmp->Size();
    // Checked before the first byte is appended, so an oversized payload leaves the binary part
    // unchanged.
    if (Resta > Cap) {
        F.StreamBmp.reset();
        throw EnrwPageStore(OverCap(Resta, Cap));
    }
    Binario.Seek(0, soEnd);
    char* Buffer = F.Buffer->data();
    while (Resta > 0) {
        const Int64 N = std::min<Int64>(Resta, nrwBufferSize);
        F.StreamBmp->ReadBuffer(Buffer, N);
        Binario.WriteBuffer(Buffer, N);
        Resta -= N;
    }
    F.StreamBmp.reset();
}

// Equal bitmaps are stored once: a logo on 200 pages takes one payload, and its items all receive
// the same offset and length. The key is the MD5 of the bitmap in its saved form.
bool TnrwPageStore::SaveImage(TBitmap& ThePicture, Int64& ImageStart, Integer& ImageLength) {
    try {
        // A closed store refuses before the bitmap is keyed.
        Aberto(Store().StreamBinary);
        if (!FImageList) {
            FImageList = std::make_unique<TStringList>(true);
            // Find searches by halves and needs a sorted list. The list owns its objects, so the
            // offset and length records go away with it.
            FImageList->SetSorted(true);
        }
        TMemoryStream Imagem;
        ThePicture.SaveToStream(Imagem);
        // Saving leaves the position at the end, so the stream is rewound before it is hashed.
        Imagem.SetPosition(0);
        const QString Chave = nUtilArquivo::MD5Stream(Imagem);
        if (Integer Indice; FImageList->Find(Chave, Indice)) {
            const QVariantList Par =
                static_cast<TnClassDataVariant*>(FImageList->Objects(Indice))->Data.toList();
            ImageStart = Par.value(0).toLongLong();
            ImageLength = Par.value(1).toInt();
            return true;
        }
        AppendThroughPart4(ImageStart, ImageLength, MaxImageLength, [&Imagem](const QString& Parte4) {
            TmyFileStream Bmp(Parte4, TmyFileStream::Create);
            Bmp.WriteBuffer(Imagem.Memory(), Imagem.Size());
            Bmp.Close();
        });
        // Added only after the payload was appended; a failed append leaves no key pointing at
        // missing data.
        FImageList->AddObject(Chave, new TnClassDataVariant(QVariantList{QVariant(qlonglong(ImageStart)),
                                                                         QVariant(ImageLength)}));
        return true;
    } catch (const std::exception& E) {
        Show(E);
        return false;
    }
}

bool TnrwPageStore::SaveGrafico(TnrwDBChart& TheGrafico, Int64& ImageStart, Integer& ImageLength) {
    try {
        AppendThroughPart4(ImageStart, ImageLength, MaxGraficoLength, [this, &TheGrafico](const QString& Parte4) {
            // Removes the series of the previously handled chart before the new one is assigned to
            // the shared component.
            fDBChart->FreeAllSeries();
            fDBChart->Assign(&TheGrafico);
            TmyFileStream Arquivo(Parte4, TmyFileStream::Create);
            nrwDBChart::GravarGrafico(*fDBChart, Arquivo);
            Arquivo.Close();
        });
        return true;
    } catch (const std::exception& E) {
        Show(E);
        return false;
    }
}

bool TnrwPageStore::SaveBarCode(TnBarcode& TheBarCode, Int64& ImageStart, Integer& ImageLength) {
    try {
        AppendThroughPart4(ImageStart, ImageLength, MaxBarCodeLength, [this, &TheBarCode](const QString& Parte4) {
            fBarCode->Assign(&TheBarCode);
            nUtilObjectText::GravarComponenteArquivo(fBarCode.get(), Parte4);
        });
        return true;
    } catch (const std::exception& E) {
        Show(E);
        return false;
    }
}

// Escrever must create part 4 and have it closed on return, because it is then reopened for
// copying. The length is the growth of the binary part: from 5000 to 6200 bytes gives start 5000
// and length 1200.
void TnrwPageStore::AppendThroughPart4(Int64& ImageStart, Integer& ImageLength, Integer Cap,
                                       const std::function<void(const QString&)>& Escrever) {
    TnrwFileNames& F = Store();
    TmyFileStream& Binario = Aberto(F.StreamBinary);
    ImageStart = Binario.Seek(0, soEnd);
    const QString Parte4 = F.Path(F.TempBmpFilename);
    // The previous payload's file may still be there, and creating a part refuses an existing
    // name.
    Apagar(Parte4);
    Escrever(Parte4);
    CopyBmpToBinary(Cap);
    ImageLength = Integer(Binario.Size() - ImageStart);
}

// Replaces the record in slot 0. It has to carry the final page count before OpenTemp runs, since
// that is where the reader takes it from.
bool TnrwPageStore::SaveGlobalData(const TnrwPageRecord& vPageData) {
    try {
        TmyFileStream& Paginas = Aberto(Store().PageFile);
        Paginas.Seek(0, soBeginning);
        Paginas.WriteBuffer(vPageData.Data(), TamPagina);
        return true;
    } catch (const std::exception& E) {
        Show(E);
        return false;
    }
}

bool TnrwPageStore::ReadGlobalData(TnrwPageRecord& GlobalAndPage) {
    try {
        TmyFileStream& Paginas = Aberto(Store().PageFile);
        if (Paginas.Size() < TamPagina) {
            Danificado(QStringLiteral("Relatório danificado: falta o registro global."));
        }
        Paginas.Seek(0, soBeginning);
        Paginas.ReadBuffer(GlobalAndPage.Data(), TamPagina);
        return true;
    } catch (const std::exception& E) {
        Show(E);
        return false;
    }
}

bool TnrwPageStore::ReadPageData(Integer vPageNumber, TnrwPageRecord& GlobalAndPage) {
    try {
        TnrwFileNames& F = Store();
        TmyFileStream& Paginas = Aberto(F.PageFile);
        TmyFileStream& Itens = Aberto(F.StreamItem);
        if (vPageNumber < 1 || vPageNumber > fPageCount || Int64(vPageNumber) >= Paginas.Size() / TamPagina) {
            Danificado(
                QStringLiteral("Página %1 fora do relatório (1 a %2).").arg(vPageNumber).arg(fPageCount));
        }
        // Read into a local record so that the caller's one stays unchanged when a check fails.
        TnrwPageRecord P;
        Paginas.Seek(TamPagina * vPageNumber, soBeginning);
        Paginas.ReadBuffer(P.Data(), TamPagina);
        const Int64 Inicio = P.FirstObject();
        const Int64 Tamanho = Itens.Size();
        // Dividing the remaining bytes avoids the overflow that multiplying a damaged count could
        // cause. With 10 items stored and a start after the eighth, 2 still fit and a count of 3
        // is refused.
        if (Inicio < 0 || Inicio > Tamanho || P.NumberOfObjects() < 0 ||
            P.NumberOfObjects() > (Tamanho - Inicio) / TamItem) {
            Danificado(
                QStringLiteral("Relatório danificado: os itens da página %1 estão fora do arquivo de itens.")
                    .arg(vPageNumber));
        }
        // Leaves the item stream at the page's first item; the caller then calls ReadItem
        // NumberOfObjects times.
        Itens.Seek(Inicio, soBeginning);
        GlobalAndPage = P;
        return true;
    } catch (const std::exception& E) {
        Show(E);
        return false;
    }
}

bool TnrwPageStore::ReadItem(TnrwItemRecord& ObjectSettings) {
    try {
        TmyFileStream& Itens = Aberto(Store().StreamItem);
        TnrwItemRecord I;
        if (Itens.Read(I.Data(), TamItem) != TamItem) {
            Danificado(QStringLiteral("Relatório danificado: fim inesperado do arquivo de itens."));
        }
        ObjectSettings = I;
        return true;
    } catch (const std::exception& E) {
        // A damaged item stream would otherwise show one dialog per item.
        const QString Mensagem = rtl::ExceptionMessage(E);
        // Only a repeat of the last message is silenced; the result is false regardless. The
        // memory lasts until BeginTemp or OpenTemp clears it, not just for one page.
        if (Mensagem != FOldMessage) {
            FOldMessage = Mensagem;
            Show(E);
        }
        return false;
    }
}

void TnrwPageStore::CheckPayload(Int64 Start, Integer Length, Integer Cap) {
    TmyFileStream& Binario = Aberto(Store().StreamBinary);
    if (Length > Cap) {
        Danificado(OverCap(Length, Cap));
    }
    const Int64 Tamanho = Binario.Size();
    // Subtracting from the size avoids an overflow in Start + Length. In a part of 1000 bytes,
    // start 900 accepts length 100 but not 101, and an empty payload may start at 1000.
    if (Start < 0 || Length < 0 || Start > Tamanho || Length > Tamanho - Start) {
        Danificado(QStringLiteral("Relatório danificado: conteúdo fora do arquivo (início %1, tamanho %2).")
                       .arg(Start)
                       .arg(Length));
    }
}

QString TnrwPageStore::ReadString(Int64 StringStart, Integer StringLength) {
    try {
        // Besides the range, this proves that the report and its binary stream exist, which the
        // dereferences below depend on.
        CheckPayload(StringStart, StringLength, MaxTextLength);
        TnrwFileNames& F = *FTempFile;
        TmyFileStream& Binario = *F.StreamBinary;
        QString Texto;
        if (StringLength == 0) {
            return Texto;
        }
        Texto.resize(StringLength);
        char16_t* Destino = reinterpret_cast<char16_t*>(Texto.data());
        unsigned char* Buffer = reinterpret_cast<unsigned char*>(F.Buffer->data());
        Binario.Seek(StringStart, soBeginning);
        for (Integer Feito = 0; Feito < StringLength;) {
            const Integer N = std::min<Integer>(StringLength - Feito, nrwBufferSize);
            Binario.ReadBuffer(Buffer, N);
            for (Integer I = 0; I < N; ++I) {
                const unsigned char B = Buffer[I];
                // The inverse of SaveString: one byte gives one character, so the text was sized
                // to its final length before the loop.
                Destino[Feito + I] = B < 0x80 ? char16_t(B) : rtl::codepage::ToChar(B);
            }
            Feito += N;
        }
        return Texto;
    } catch (const std::exception& E) {
        Show(E);
        return QString();
    }
}

// Returns the path of part 4, whose contents last only until the next picture, chart or barcode is
// read or saved. An empty path means that the error has already been shown.
QString TnrwPageStore::CopyPayloadToBmp(Int64 Start, Integer Length, Integer Cap) {
    try {
        CheckPayload(Start, Length, Cap);
        TnrwFileNames& F = *FTempFile;
        TmyFileStream& Binario = *F.StreamBinary;
        const QString Parte4 = F.Path(F.TempBmpFilename);
        Apagar(Parte4);
        Binario.Seek(Start, soBeginning);
        F.StreamBmp = std::make_unique<TmyFileStream>(Parte4, TmyFileStream::Create);
        char* Buffer = F.Buffer->data();
        for (Integer Feito = 0; Feito < Length;) {
            const Integer N = std::min<Integer>(Length - Feito, nrwBufferSize);
            Binario.ReadBuffer(Buffer, N);
            F.StreamBmp->WriteBuffer(Buffer, N);
            Feito += N;
        }
        // Closed explicitly so that a failed flush throws and is reported; the destructor would
        // swallow it.
        F.StreamBmp->Close();
        F.StreamBmp.reset();
        return Parte4;
    } catch (const std::exception& E) {
        // The failure may be that no report exists, so the pointer is tested before the partly
        // written stream is released.
        if (FTempFile) {
            FTempFile->StreamBmp.reset();
        }
        Show(E);
        return QString();
    }
}

// The three readers differ only in their limit, which is the one the matching save method applies.
QString TnrwPageStore::ReadImage(Int64 ImageStart, Integer ImageLength) {
    return CopyPayloadToBmp(ImageStart, ImageLength, MaxImageLength);
}

QString TnrwPageStore::ReadGrafico(Int64 ImageStart, Integer ImageLength) {
    return CopyPayloadToBmp(ImageStart, ImageLength, MaxGraficoLength);
}

QString TnrwPageStore::ReadBarCode(Int64 ImageStart, Integer ImageLength) {
    return CopyPayloadToBmp(ImageStart, ImageLength, MaxBarCodeLength);
}

bool TnrwPageStore::LoadPayload(const QString& Arquivo, const std::function<void(const QString&)>& Carregar) {
    // The read step has already shown its error, so no second message is raised for the same
    // payload.
    if (Arquivo.isEmpty()) {
        return false;
    }
    try {
        Carregar(Arquivo);
        return true;
    } catch (const std::exception& E) {
        Show(E);
        return false;
    }
}

bool TnrwPageStore::LoadImage(Int64 ImageStart, Integer ImageLength, TBitmap& Picture) {
    return LoadPayload(ReadImage(ImageStart, ImageLength),
                       [&Picture](const QString& Arquivo) { Picture.LoadFromFile(Arquivo); });
}

bool TnrwPageStore::LoadGrafico(Int64 ImageStart, Integer ImageLength) {
    return LoadPayload(ReadGrafico(ImageStart, ImageLength),
                       [this](const QString& Arquivo) { nrwDBChart::LerGraficoArquivo(Arquivo, *fDBChart); });
}

bool TnrwPageStore::LoadBarCode(Int64 ImageStart, Integer ImageLength) {
    return LoadPayload(ReadBarCode(ImageStart, ImageLength), [this](const QString& Arquivo) {
        // The root must be a barcode, and nothing else may be built.
        int Registros = 0;
        TReadOptions Opcoes;
        Opcoes.RootClass = TnBarcode::StaticClass();
        Opcoes.MaxDepth = 4;
        Opcoes.AllowClass = [&Registros](TClass C) {
            // The counter advances on each question, because it stands on the left of the
            // condition. The first class is accepted only if it is TnBarcode; a second one is
            // refused even if it is another TnBarcode.
            return Registros++ == 0 && C == TnBarcode::StaticClass();
        };
        const std::unique_ptr<TComponent> Lido(nUtilObjectText::LerComponenteArquivo(Arquivo, Opcoes));
        // The shared barcode changes only after the file was read completely, so a failed read
        // leaves its former contents.
        fBarCode->Assign(Lido.get());
    });
}

// Forgets which bitmaps are stored but leaves their payloads in the binary part. An equal bitmap
// saved afterwards is appended again.
void TnrwPageStore::LimparImageList() {
    FImageList.reset();
}
