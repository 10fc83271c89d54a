/*
 * Packs the three part files of a report into one container and expands it back. Both directions
 * first build a TExecucao, which refuses a second run in the process and carries progress and
 * cancellation. Packing writes a provisional header, compresses the parts behind it, then returns
 * to fill in sizes and checksum; PackReport does this in a temporary file that it renames over the
 * target. Expanding checks the header against the file before it replaces old parts, and removes
 * its output when it fails. The progress handler, reserve key and space source are shared settings
 * guarded by GConfig.
 */
#include "viewer/nrwComp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <array>
#include <atomic>
#include <cerrno>
#include <limits>
#include <memory>
#include <mutex>

#include "platform/classes/Stream.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/Application.h"
#include "ui/nInputDlg_U.h"

namespace nrwComp {

namespace {

const char MsgFimCabecalho[] = "Fim inesperado de cabeçalho de arquivo!";
const char MsgNaoPemtor[] = "Não é um arquivo de Pemtor!";
const char MsgVersao[] = "Versão de arquivo não suportada! Atualize a versão deste aplicativo.";
const char MsgMetodo[] = "Método de compressão não reconhecido: %1 \" em cabeçalho";
const char MsgSenha[] = "Senha inválida -- não foi possível descriptografar o relatório";
const char MsgCrc[] = "CRC ruim durante expansão -- Dados de relatório é nulo";
const char MsgDiscoExpandindo[] = "Disco protegido ou cheio durante carregamento de relatório ";
const char MsgDiscoGerando[] = "Disco protegido ou cheio durante geração de relatório";
const char MsgCancelada[] = "Operação cancelada";
const char MsgGrande[] = "Relatório grande demais para um arquivo .nhz";
const char MsgOcupado[] = "Outro relatório está sendo compactado ou expandido";

QString Texto(const char* Msg) {
    return QString::fromUtf8(Msg);
}

// Process-wide settings; the run itself keeps its state in TExecucao.
std::mutex GConfig;
// Readers copy a setting under GConfig and use the copy after the lock is released, so a handler
// may itself call the setters without a deadlock.
TProgressHandler GProgresso;
Cardinal GChaveReserva = DefaultReserveKey;
TFreeSpaceSource GEspacoLivre;
std::atomic<bool> GEmExecucao{false};

TProgressHandler Progresso() {
    const std::lock_guard<std::mutex> Lock(GConfig);
    return GProgresso;
}

// The header in memory. On disk: "nhz" in bytes 0 to 2, version 3, method 4, password flag 5,
// checksum 6 and 7, then three pairs of compressed and expanded size from byte 8, and in version 2
// the export flag at byte 32. Numbers are stored low byte first, and the remaining bytes are
// written as zero.
struct TCabecalho {
    Byte Versao = 2;
    Byte Metodo = 0;
    Byte ComSenha = 0;
    Word Crc = 0;
    std::array<Integer, 3> Compactado{};
    std::array<Integer, 3> Expandido{};
    Byte PodeExportar = 1;

    int Tamanho() const { return Versao == 1 ? HeaderSizeV1 : HeaderSize; }
};

// Writes the low byte first whatever the machine's own order: 258 becomes 02 01 00 00. The
// unsigned copy keeps the shifts well defined for negative values.
void PorInteiro(QByteArray& B, int Pos, Integer V) {
    const auto U = static_cast<quint32>(V);
    for (int I = 0; I < 4; ++I) {
        B[Pos + I] = static_cast<char>((U >> (8 * I)) & 0xFF);
    }
}

// The bytes are widened to unsigned before shifting, since a high byte of 128 or more shifted by
// 24 would not fit a signed int. FF FF FF FF therefore reads as -1, and ExpandReport has to refuse
// negative sizes.
Integer Inteiro(const Byte* B) {
    return static_cast<Integer>(quint32(B[0]) | quint32(B[1]) << 8 | quint32(B[2]) << 16 |
                                quint32(B[3]) << 24);
}

QByteArray Montar(const TCabecalho& C) {
    QByteArray B(C.Tamanho(), '\0');
    B[0] = 'n';
    B[1] = 'h';
    B[2] = 'z';
    B[3] = static_cast<char>(C.Versao);
    B[4] = static_cast<char>(C.Metodo);
    B[5] = static_cast<char>(C.ComSenha);
    B[6] = static_cast<char>(C.Crc & 0xFF);
    B[7] = static_cast<char>(C.Crc >> 8);
    for (int I = 0; I < 3; ++I) {
        // The pairs start at 8, 16 and 24, with the expanded size 4 bytes after the compressed
        // one.
        PorInteiro(B, 8 + 8 * I, C.Compactado[I]);
        PorInteiro(B, 12 + 8 * I, C.Expandido[I]);
    }
    if (C.Versao != 1) {
        B[32] = static_cast<char>(C.PodeExportar);
    }
    return B;
}

// Reads and checks the header at Stream's position: 35 bytes, then for version 2 the other 9.
TCabecalho LerCabecalho(TStream& Stream) {
    Byte B[HeaderSize] = {};
    if (Stream.Read(B, HeaderSizeV1) != HeaderSizeV1) {
        throw EnrwCOMPINVALIDHEADER(Texto(MsgFimCabecalho));
    }
    if (B[0] != 'n' || B[1] != 'h' || B[2] != 'z') {
        throw EnrwCOMPINVALIDHEADER(Texto(MsgNaoPemtor));
    }
    TCabecalho C;
    C.Versao = B[3];
    if (C.Versao != 1 && C.Versao != 2) {
        throw EnrwCOMPINVALIDHEADER(Texto(MsgVersao));
    }
    // The longer header is read after the version is known, so a version 1 file that ends soon
    // after its 35 bytes is not refused for being short.
    if (C.Versao == 2 &&
        Stream.Read(B + HeaderSizeV1, HeaderSize - HeaderSizeV1) != HeaderSize - HeaderSizeV1) {
        throw EnrwCOMPINVALIDHEADER(Texto(MsgFimCabecalho));
    }
    C.Metodo = B[4];
    if (C.Metodo != 0) {
        throw EnrwCOMPUNRECOGNIZEDCOMPRESSIONMETHOD(Texto(MsgMetodo).arg(C.Metodo));
    }
    C.ComSenha = B[5];
    C.Crc = static_cast<Word>(B[6] | B[7] << 8);
    for (int I = 0; I < 3; ++I) {
        C.Compactado[I] = Inteiro(B + 8 + 8 * I);
        C.Expandido[I] = Inteiro(B + 12 + 8 * I);
    }
    // Version 1 has no export flag and counts as exportable.
    C.PodeExportar = C.Versao == 1 ? 1 : B[32];
    return C;
}

// A file created exclusively (never over an existing name or through a link), raw on its handle.
class TArquivoNovo : public TStream {
public:
    // The constructor does not raise on failure: callers test Aberto and read the saved errno
    // through Erro, which lets PackReport tell a name already taken from a real error. A call
    // interrupted by a signal is repeated.
    explicit TArquivoNovo(const QString& Nome, mode_t Modo = 0666) {
        const QByteArray Caminho = QFile::encodeName(Nome);
        do {
            FHandle = ::open(Caminho.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Modo);
        } while (FHandle < 0 && errno == EINTR);
        FErro = FHandle < 0 ? errno : 0;
    }
    ~TArquivoNovo() override { Fechar(); }
    const char* ClassName() const override { return "TArquivoNovo"; }

    bool Aberto() const { return FHandle >= 0; }
    int Erro() const { return FErro; }
    int Handle() const { return FHandle; }

    // Goes on after partial reads and interruptions, asking for at most 1 GiB per call. A result
    // below Count means end of file or an error.
    Int64 Read(void* Buffer, Int64 Count) override {
        Int64 Feito = 0;
        while (Feito < Count) {
            const ssize_t N = ::read(FHandle, static_cast<char*>(Buffer) + Feito,
                                     static_cast<size_t>(std::min<Int64>(Count - Feito, 1 << 30)));
            if (N < 0 && errno == EINTR) {
                continue;
            }
            if (N <= 0) {
                break;
            }
            Feito += N;
        }
        return Feito;
    }
    // The same loop for writing. An error shows up as a short count rather than an exception, so
    // the caller must compare the result with Count.
    Int64 Write(const void* Buffer, Int64 Count) override {
        Int64 Feito = 0;
        while (Feito < Count) {
            const ssize_t N = ::write(FHandle, static_cast<const char*>(Buffer) + Feito,
                                      static_cast<size_t>(std::min<Int64>(Count - Feito, 1 << 30)));
            if (N < 0 && errno == EINTR) {
                continue;
            }
            if (N <= 0) {
                break;
            }
            Feito += N;
        }
        return Feito;
    }
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override {
        const int De = Origin == soEnd ? SEEK_END : (Origin == soCurrent ? SEEK_CUR : SEEK_SET);
        return ::lseek(FHandle, static_cast<off_t>(Offset), De);
    }
    Int64 Size() override {
        struct stat Info;
        return ::fstat(FHandle, &Info) == 0 ? Int64(Info.st_size) : TStream::Size();
    }
    void SetSize(Int64 NewSize) override {
        if (NewSize < 0 || ::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0) {
            throw EWriteError(QStringLiteral("Erro de gravação do fluxo"));
        }
        // ftruncate leaves the file position alone, so it is moved to the new end here.
        Seek(NewSize, soBeginning);
    }
    // Closes, with Duravel first writing the data through to the disk; a failure (a full disk
    // found late) is a write error.
    void Concluir(bool Duravel) {
        // EINVAL and EROFS are what fsync answers where syncing is not supported, so they do not
        // count as a failed write.
        const bool Ok = !Duravel || ::fsync(FHandle) == 0 || errno == EINVAL || errno == EROFS;
        const int Fechou = ::close(FHandle);
        // Cleared before the throw, so that neither the destructor nor Fechar closes the same
        // number again, which could by then belong to another file.
        FHandle = -1;
        if (!Ok || (Fechou != 0 && errno != EINTR)) {
            throw EWriteError(QStringLiteral("Erro de gravação do fluxo"));
        }
    }
    // Closes without reporting errors, for the failure paths and the destructor; it does nothing
    // once Concluir has run.
    void Fechar() {
        if (FHandle >= 0) {
            ::close(FHandle);
            FHandle = -1;
        }
    }

private:
    int FHandle = -1;
    int FErro = 0;
};

QString Motivo(int Erro) {
    switch (Erro) {
        case ENOENT:
        case ENOTDIR:
            return QStringLiteral("O sistema não pode encontrar o caminho especificado.");
        case EACCES:
        case EPERM:
        case EISDIR:
            return QStringLiteral("Acesso negado.");
        default:
            return qt_error_string(Erro);
    }
}

// EDQUOT, a used-up disk quota, is treated like a full disk.
bool DiscoCheioOuProtegido(int Erro) {
    return Erro == ENOSPC || Erro == EDQUOT || Erro == EROFS;
}

// A file that cannot be made: on a full or read-only disk a write error, else EFCreateError.
[[noreturn]] void ErroCriar(const QString& Nome, int Erro) {
    if (DiscoCheioOuProtegido(Erro)) {
        throw EWriteError(QStringLiteral("Erro de gravação do fluxo"));
    }
    throw EFCreateError(QStringLiteral("Não é possível criar o arquivo \"%1\". %2").arg(Nome, Motivo(Erro)));
}

// One pack or expand: the re-entry guard and the progress counters.
class TExecucao {
public:
    TExecucao() {
        // exchange sets the flag and answers its old value in one step, so of two threads just one
        // gets through. A throw here leaves the object unbuilt and its destructor does not run, so
        // the flag of the active run stays set.
        if (GEmExecucao.exchange(true)) {
            throw EnrwCOMPBUSY(Texto(MsgOcupado));
        }
        FProgresso = Progresso();
    }
    ~TExecucao() { GEmExecucao = false; }
    TExecucao(const TExecucao&) = delete;
    TExecucao& operator=(const TExecucao&) = delete;

    void Total(Int64 Total) { FTotal = Total; }

    // After each input chunk.
    void Peca(Int64 Bytes) {
        // Progress counts input bytes. Above 100000 the total is divided first: 50000 of 250000
        // gives 50000 / 2500 = 20. Smaller totals multiply first to keep precision: 500 of 2000
        // gives 50000 / 2000 = 25. With a total of zero the answer is 100.
        FFeito += Bytes;
        Integer P = 100;
        if (FTotal > 100000) {
            P = static_cast<Integer>(FFeito / (FTotal / 100));
        } else if (FTotal > 0) {
            P = static_cast<Integer>(FFeito * 100 / FTotal);
        }
        Avisar(P);
    }
    // A complete run ends at 100.
    void Fim() {
        // Skips the call when the last chunk has already reported 100.
        if (FUltimo != 100) {
            Avisar(100);
        }
    }
    // The function refers to this object, so it must not be used after the run ends.
    nrwLzh::TProgressoPeca Funcao() {
        return [this](Int64 Bytes) { Peca(Bytes); };
    }

private:
    void Avisar(Integer P) {
        FUltimo = P;
        if (!FProgresso) {
            return;
        }
        // The handler cancels by setting P to -1, which is why P is tested after the call. The
        // exception then unwinds through the coder to the cleanup of the caller.
        FProgresso(P);
        if (P == -1) {
            throw EnrwCOMPOPERATIONABORTED(Texto(MsgCancelada));
        }
    }

    TProgressHandler FProgresso;
    Int64 FTotal = 0;
    Int64 FFeito = 0;
    // Starts outside the percentages, so Fim can tell that 100 has not been reported.
    Integer FUltimo = -2;
};

// Does the packing for both public calls; the caller must already hold the TExecucao. Stream must
// allow seeking, because the header is written twice at position 0.
void Empacotar(TExecucao& Execucao, TStream& Stream, const QString& Folder, const QString& Suffix,
               const QString& Password, Byte Method, Byte Version, bool MayExport) {
    if (Method != 0) {
        throw EnrwCOMPUNRECOGNIZEDCOMPRESSIONMETHOD(Texto(MsgMetodo).arg(Method));
    }
    if (Version != 1 && Version != 2) {
        throw EnrwCOMPINVALIDHEADER(Texto(MsgVersao));
    }
    // The three parts are opened and measured before the first write, so a missing or oversized
    // part leaves Stream untouched. The limit of 2147483647 bytes comes from the signed 32-bit
    // size fields.
    std::array<std::unique_ptr<TFileStream>, 3> Partes;
    Int64 Total = 0;
    for (int I = 0; I < 3; ++I) {
        Partes[I] =
            std::make_unique<TFileStream>(PartFileName(Folder, I + 1, Suffix), fmOpenRead | fmShareDenyNone);
        const Int64 Tamanho = Partes[I]->Size();
        if (Tamanho > std::numeric_limits<Integer>::max()) {
            throw EnrwCOMPTOOLARGE(Texto(MsgGrande));
        }
        Total += Tamanho;
    }
    const Cardinal Chave = PasswordKey(Password);
    TCabecalho C;
    C.Versao = Version;
    C.Metodo = Method;
    C.ComSenha = Chave != 0 ? 1 : 0;
    C.PodeExportar = MayExport ? 1 : 0;
    // This header reserves the room, with sizes and checksum still zero. The final one has the
    // same length because the version does not change in between.
    const QByteArray Primeiro = Montar(C);
    Stream.SetPosition(0);
    Stream.WriteBuffer(Primeiro.constData(), Primeiro.size());
    Execucao.Total(Total);
    for (int I = 0; I < 3; ++I) {
        const Int64 Tamanho = Partes[I]->Size();
        const nrwLzh::TResultado R = nrwLzh::Compactar(*Partes[I], Tamanho, Stream, Chave, Execucao.Funcao());
        // Checked separately from the input size, as data that does not compress can come out
        // larger than it went in.
        if (R.Escritos > std::numeric_limits<Integer>::max()) {
            throw EnrwCOMPTOOLARGE(Texto(MsgGrande));
        }
        C.Expandido[I] = static_cast<Integer>(Tamanho);
        C.Compactado[I] = static_cast<Integer>(R.Escritos);
        // The three checksums are added modulo 65536: 0xFFF0 + 0x0020 gives 0x0010. ExpandReport
        // has to add them in the same way.
        C.Crc = static_cast<Word>(C.Crc + R.Crc);
        Partes[I].reset();
    }
    // Reported before the final header is written, so a cancellation at 100 still stops the
    // packing.
    Execucao.Fim();
    const Int64 Fim = Stream.Position();
    const QByteArray Final = Montar(C);
    Stream.SetPosition(0);
    Stream.WriteBuffer(Final.constData(), Final.size());
    // Leaves the stream behind the last compressed byte, not behind the header.
    Stream.SetPosition(Fim);
}

QString Pasta(const QString& Folder) {
    QString P = Folder;
    P.replace(u'\\', u'/');
    if (!P.endsWith(u'/')) {
        P += u'/';
    }
    return P;
}

Int64 EspacoLivre(const QString& Folder) {
    TFreeSpaceSource Fonte;
    {
        const std::lock_guard<std::mutex> Lock(GConfig);
        Fonte = GEspacoLivre;
    }
    if (Fonte) {
        return Fonte(Folder);
    }
    // statvfs needs an existing path, so a folder not yet made is looked up through its parent.
    QDir D(Folder);
    while (!D.exists() && !D.isRoot()) {
        if (!D.cdUp()) {
            break;
        }
    }
    struct statvfs Info;
    if (::statvfs(QFile::encodeName(D.absolutePath()).constData(), &Info) != 0) {
        return std::numeric_limits<Int64>::max();  // unknown: the writes tell
    }
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize; the product is
    // taken in 64 bits.
    return Int64(Info.f_bavail) * Int64(Info.f_frsize);
}

// Failures are ignored, so names that do not exist do no harm.
void ApagarPartes(const std::array<QString, 3>& Nomes) {
    for (const QString& Nome : Nomes) {
        ::unlink(QFile::encodeName(Nome).constData());
    }
}

// The common reflected CRC-32, with a table built on the first call: the bytes of "123456789" give
// 0xCBF43926, and empty data gives 0.
Cardinal Crc32(const QByteArray& Dados) {
    static const std::array<Cardinal, 256> Tabela = [] {
        std::array<Cardinal, 256> T{};
        for (Cardinal I = 0; I < 256; ++I) {
            Cardinal C = I;
            for (int K = 0; K < 8; ++K) {
                C = (C & 1) ? 0xEDB88320u ^ (C >> 1) : C >> 1;
            }
            T[I] = C;
        }
        return T;
    }();
    Cardinal Crc = 0xFFFFFFFFu;
    for (const char B : Dados) {
        Crc = Tabela[(Crc ^ static_cast<Byte>(B)) & 0xFF] ^ (Crc >> 8);
    }
    return Crc ^ 0xFFFFFFFFu;
}

}  // namespace

TProgressHandler SetProgressHandler(TProgressHandler Handler) {
    const std::lock_guard<std::mutex> Lock(GConfig);
    // The swap hands back the former handler, so a caller can put it back afterwards.
    std::swap(GProgresso, Handler);
    return Handler;
}

void SetReserveKey(Cardinal Key) {
    const std::lock_guard<std::mutex> Lock(GConfig);
    // Zero selects the default, because a key of 0 means that there is no password.
    GChaveReserva = Key != 0 ? Key : DefaultReserveKey;
}

Cardinal ReserveKey() {
    const std::lock_guard<std::mutex> Lock(GConfig);
    return GChaveReserva;
}

void SetFreeSpaceSource(TFreeSpaceSource Source) {
    const std::lock_guard<std::mutex> Lock(GConfig);
    GEspacoLivre = std::move(Source);
}

QString PartFileName(const QString& Folder, int Part, const QString& Suffix) {
    // Folder "/tmp", part 2 and suffix "A" give "/tmp/~nhz2A.tmp".
    return Pasta(Folder) + QStringLiteral("~nhz") + QString::number(Part) + Suffix + QStringLiteral(".tmp");
}

Cardinal PasswordKey(const QString& Password) {
    if (Password.isEmpty()) {
        return 0;
    }
    // Letter by letter, as the platform upper-cases ("ß" stays, "ÿ" becomes "Ÿ").
    QString Maiusculas = Password;
    for (QChar& C : Maiusculas) {
        C = C.toUpper();
    }
    const Cardinal Chave = Crc32(rtl::codepage::Encode(Maiusculas));
    // A password whose checksum happens to be 0 would look like none, so the reserve key takes its
    // place. It must be the same when packing and when expanding.
    return Chave != 0 ? Chave : ReserveKey();
}

// Writes straight into the caller's stream; after a failure or cancellation what was already
// written stays there.
void PackReportStream(TStream& Stream, const QString& Folder, const QString& Suffix, const QString& Password,
                      Byte Method, Byte Version, bool MayExport) {
    TExecucao Execucao;
    Empacotar(Execucao, Stream, Folder, Suffix, Password, Method, Version, MayExport);
}

void PackReport(const QString& FileName, const QString& Folder, const QString& Suffix,
                const QString& Password, Byte Method, Byte Version, bool MayExport) {
    TExecucao Execucao;
    const QFileInfo Alvo(FileName);
    const QString Destino = Alvo.absoluteFilePath();
    const QByteArray DestinoC = QFile::encodeName(Destino);
    // An existing report keeps its permissions.
    mode_t Modo = 0666;
    struct stat Info;
    if (::stat(DestinoC.constData(), &Info) == 0 && S_ISREG(Info.st_mode)) {
        Modo = Info.st_mode & 0777;
    }
    std::unique_ptr<TArquivoNovo> Temp;
    QString NomeTemp;
    // The temporary file lies in the target's own folder, since rename cannot cross file systems.
    // A random name already in use leads to another try, up to 100; other errors end the loop at
    // once. Cutting the name to 100 characters leaves room for the additions within the usual
    // length limit.
    for (int Tentativa = 0; Tentativa < 100; ++Tentativa) {
        NomeTemp = Alvo.absolutePath() + QStringLiteral("/.") + Alvo.fileName().left(100) + u'.' +
                   QString::number(QRandomGenerator::global()->generate(), 16) + QStringLiteral(".tmp");
        Temp = std::make_unique<TArquivoNovo>(NomeTemp, Modo);
        if (Temp->Aberto() || Temp->Erro() != EEXIST) {
            break;
        }
    }
    if (!Temp->Aberto()) {
        if (DiscoCheioOuProtegido(Temp->Erro())) {
            throw EnrwCOMPINSUFFICIENTDISKSPACE(Texto(MsgDiscoGerando));
        }
        ErroCriar(FileName, Temp->Erro());
    }
    if (Modo != 0666) {
        ::fchmod(Temp->Handle(), Modo);  // the umask may have taken bits the old file had
    }
    try {
        Empacotar(Execucao, *Temp, Folder, Suffix, Password, Method, Version, MayExport);
        Temp->Concluir(true);  // renamed over a report: its data on disk first
        // rename replaces the target in one step, so until then an old report stays whole. An
        // error from ErroCriar is also caught below, and a full disk then becomes the disk space
        // error.
        if (::rename(QFile::encodeName(NomeTemp).constData(), DestinoC.constData()) != 0) {
            ErroCriar(FileName, errno);
        }
    } catch (const EWriteError&) {
        Temp->Fechar();
        ::unlink(QFile::encodeName(NomeTemp).constData());
        throw EnrwCOMPINSUFFICIENTDISKSPACE(Texto(MsgDiscoGerando));
    } catch (...) {
        // Reached by a cancellation or an unreadable part, among others; the temporary file goes
        // and the target is untouched.
        Temp->Fechar();
        ::unlink(QFile::encodeName(NomeTemp).constData());
        throw;
    }
}

// Answers false when no password is entered; Version, MayExport and old part files are then
// unchanged. On success the three part files are left for the caller. The two outputs are set
// before the data is expanded, so they may have changed even when an exception follows.
bool ExpandReport(const QString& FileName, const QString& Folder, const QString& Suffix,
                  const QString& Password, Integer& Version, bool& MayExport) {
    TExecucao Execucao;
    const std::array<QString, 3> Nomes{PartFileName(Folder, 1, Suffix), PartFileName(Folder, 2, Suffix),
                                       PartFileName(Folder, 3, Suffix)};
    // Declared outside the try block so that the handlers can tell whether a key was in use.
    Cardinal Chave = 0;
    try {
        TFileStream Arquivo(FileName, fmOpenRead | fmShareDenyWrite);
        const TCabecalho C = LerCabecalho(Arquivo);
        // Sizes the file cannot hold are damage, like a CRC that does not match.
        const Int64 Dados = Arquivo.Size() - C.Tamanho();
        // Summed in 64 bits, since three sizes near 2147483647 would overflow an Integer.
        Int64 Compactados = 0;
        Int64 Expandidos = 0;
        for (int I = 0; I < 3; ++I) {
            if (C.Compactado[I] < 0 || C.Expandido[I] < 0) {
                throw EnrwCOMPBADCRC(Texto(MsgCrc));
            }
            Compactados += C.Compactado[I];
            Expandidos += C.Expandido[I];
        }
        if (Compactados > Dados) {
            throw EnrwCOMPBADCRC(Texto(MsgCrc));
        }
        if (C.ComSenha != 0) {
            QString Senha = Password;
            if (Senha.isEmpty()) {
                Senha = nDialogs::nInputBoxSenha(QStringLiteral("Senha"),
                                                 QStringLiteral("Digite a senha para abrir relatório"),
                                                 QString(), u'*');
            }
            if (Senha.isEmpty()) {
                return false;
            }
            Chave = PasswordKey(Senha.toUpper());
        }
        // Set after the password prompt, so the dialog does not appear under the hourglass.
        const TCursorGuard Ampulheta(crHourGlass);
        Version = C.Versao;
        MayExport = C.PodeExportar != 0;

        // Old parts must go because TArquivoNovo refuses existing names. Deleting them before the
        // space check also counts the room they took as free.
        ApagarPartes(Nomes);
        const QString P = Pasta(Folder);
        QDir().mkpath(P);
        if (Expandidos > EspacoLivre(P)) {
            throw EnrwCOMPINSUFFICIENTDISKSPACE(Texto(MsgDiscoExpandindo));
        }
        Execucao.Total(Compactados);
        // Part positions come from the sizes in the header, not from where the decoder stopped
        // reading. With a 35-byte header and compressed sizes 100 and 50 the parts start at 35,
        // 135 and 185.
        Int64 Posicao = C.Tamanho();
        Word Soma = 0;
        for (int I = 0; I < 3; ++I) {
            TArquivoNovo Parte(Nomes[I]);
            if (!Parte.Aberto()) {
                ErroCriar(Nomes[I], Parte.Erro());
            }
            Arquivo.SetPosition(Posicao);
            const nrwLzh::TResultado R =
                nrwLzh::Expandir(Arquivo, C.Compactado[I], Parte, C.Expandido[I], Chave, Execucao.Funcao());
            if (R.Escritos != C.Expandido[I]) {
                throw EnrwCOMPBADCRC(Texto(MsgCrc));
            }
            // Not forced to disk, as these are temporary files, but an error on closing still
            // counts.
            Parte.Concluir(false);
            Soma = static_cast<Word>(Soma + R.Crc);
            Posicao += C.Compactado[I];
        }
        // The header holds just the sum, so damage can be told from it once the three parts are
        // done.
        if (Soma != C.Crc) {
            throw EnrwCOMPBADCRC(Texto(MsgCrc));
        }
        Execucao.Fim();
        return true;
    } catch (const ELZHBADDECODETABLE&) {
        // The part being written was closed while the exception unwound. With a key in use an
        // invalid decoding table is put down to a wrong password; without one the error passes on
        // unchanged. A wrong password that happens to yield usable tables ends as a size or
        // checksum error instead.
        ApagarPartes(Nomes);
        if (Chave != 0) {
            throw EnrwCOMPENCRYPTED(Texto(MsgSenha));
        }
        throw;
    } catch (const EWriteError&) {
        ApagarPartes(Nomes);
        throw EnrwCOMPINSUFFICIENTDISKSPACE(Texto(MsgDiscoExpandindo));
    } catch (...) {
        ApagarPartes(Nomes);
        throw;
    }
}

}  // namespace nrwComp
