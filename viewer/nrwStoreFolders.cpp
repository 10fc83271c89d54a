/*
 * Marks the temporary folders of page stores as in use and deletes those left behind by processes
 * that ended. Adquirir opens an owner file in the folder, holds an flock on it and records pid,
 * start time and boot id; Liberar undoes this when the last store of the process lets go. The
 * sweep picks folders by the pid in their name, tries the same lock without waiting and empties a
 * folder only if its process is gone. Inside the process a mutex guards the map of held folders;
 * between processes the file lock decides.
 */
#include "viewer/nrwStoreFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "viewer/nrwPageStore.h"

namespace nrwStoreFolders {

namespace {

struct TPastaAdquirida {
    int Descritor = -1;
    int Lojas = 0;
};

std::mutex& Trava() {
    static std::mutex M;
    return M;
}

// Folders this process holds, by their path without the trailing "/".
std::map<std::string, TPastaAdquirida>& Adquiridas() {
    static std::map<std::string, TPastaAdquirida> M;
    return M;
}

// The result is the map key, so cleanPath makes "/tmp/x/" and "/tmp/x" the same folder. Symbolic
// links are not resolved.
std::string SemBarra(const QString& Folder) {
    QString P = QDir::cleanPath(Folder);
    return QFile::encodeName(P).toStdString();
}

std::string LerTexto(const char* Caminho, std::size_t Limite = 4096) {
    const int Fd = ::open(Caminho, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (Fd < 0) {
        return {};
    }
    std::string Texto(Limite, '\0');
    ssize_t Lidos;
    do {
        Lidos = ::pread(Fd, Texto.data(), Limite, 0);
    } while (Lidos < 0 && errno == EINTR);
    ::close(Fd);
    Texto.resize(Lidos > 0 ? static_cast<std::size_t>(Lidos) : 0);
    return Texto;
}

// Read once per process. The "-" fallback keeps the record at three fields, which DonoVivo needs
// to parse it.
std::string IdBoot() {
    static const std::string Id = [] {
        std::string T = LerTexto("/proc/sys/kernel/random/boot_id");
        while (!T.empty() && (T.back() == '\n' || T.back() == ' ')) {
            T.pop_back();
        }
        return T.empty() ? std::string("-") : T;
    }();
    return Id;
}

// The start time of a running process (field 22 of /proc/<pid>/stat); nothing when none runs.
std::optional<unsigned long long> InicioProcesso(long long Pid) {
    const std::string Stat = LerTexto(("/proc/" + std::to_string(Pid) + "/stat").c_str());
    // The process name stands in parentheses and may itself hold blanks or ")", so counting starts
    // after the last one.
    const std::size_t Fim = Stat.rfind(')');
    if (Fim == std::string::npos) {
        return std::nullopt;
    }
    // Fields from the state (field 3) on, separated by blanks.
    std::size_t Pos = Fim + 1;
    // Pos starts on the blank before field 3 and moves to the next blank in each of 19 rounds,
    // ending before field 22.
    for (int Campo = 3; Campo < 22; ++Campo) {
        Pos = Stat.find(' ', Pos + 1);
        if (Pos == std::string::npos) {
            return std::nullopt;
        }
    }
    char* Depois = nullptr;
    const unsigned long long Inicio = std::strtoull(Stat.c_str() + Pos + 1, &Depois, 10);
    if (Depois == Stat.c_str() + Pos + 1) {
        return std::nullopt;
    }
    return Inicio;
}

bool PidExiste(long long Pid) {
    // kill treats 0 and negative numbers as process groups, and a larger value would change in the
    // cast to pid_t.
    if (Pid <= 0 || Pid > 0x7FFFFFFF) {
        return false;
    }
    // Signal 0 only tests for the process; EPERM means it exists but may not be signalled.
    return ::kill(static_cast<pid_t>(Pid), 0) == 0 || errno == EPERM;
}

std::string IdentidadeAtual() {
    const long long Pid = ::getpid();
    return std::to_string(Pid) + ' ' + std::to_string(InicioProcesso(Pid).value_or(0)) + ' ' + IdBoot() +
           '\n';
}

// The process an owner file records still runs (same pid, start time and boot).
bool DonoVivo(const std::string& Conteudo) {
    long long Pid = 0;
    unsigned long long Inicio = 0;
    char Boot[128] = {};
    if (std::sscanf(Conteudo.c_str(), "%lld %llu %127s", &Pid, &Inicio, Boot) != 3) {
        return false;
    }
    // After a restart old pids mean nothing, so another boot id settles it. Within one boot the
    // start time tells a reused pid apart: a record of pid 42 started at 1000 does not match a
    // process 42 started at 5000.
    if (IdBoot() != Boot || !PidExiste(Pid)) {
        return false;
    }
    const std::optional<unsigned long long> Atual = InicioProcesso(Pid);
    // A process whose start time cannot be read is taken as the owner.
    return !Atual || *Atual == Inicio;
}

// A lock only counts if the locked file is still the one at this path; another process may have
// unlinked or replaced it between open and flock.
bool MesmoArquivo(int Fd, const std::string& Caminho) {
    struct stat Aberto, NaPasta;
    return ::fstat(Fd, &Aberto) == 0 && ::lstat(Caminho.c_str(), &NaPasta) == 0 &&
           Aberto.st_dev == NaPasta.st_dev && Aberto.st_ino == NaPasta.st_ino;
}

std::string LerDescritor(int Fd) {
    std::string Texto(256, '\0');
    const ssize_t Lidos = ::pread(Fd, Texto.data(), Texto.size(), 0);
    Texto.resize(Lidos > 0 ? static_cast<std::size_t>(Lidos) : 0);
    return Texto;
}

// Every entry of the folder but sub-folders and the owner file; then the owner file and the
// folder.
void Esvaziar(const std::string& Pasta) {
    if (DIR* D = ::opendir(Pasta.c_str())) {
        const int Fd = ::dirfd(D);
        while (const dirent* E = ::readdir(D)) {
            const char* Nome = E->d_name;
            // The owner file is left to the end so that its lock covers the folder while the other
            // files go.
            if (std::strcmp(Nome, ".") == 0 || std::strcmp(Nome, "..") == 0 ||
                std::strcmp(Nome, ArquivoDono) == 0) {
                continue;
            }
            ::unlinkat(Fd, Nome, 0);  // a sub-folder stays (EISDIR)
        }
        ::closedir(D);
    }
    ::unlink((Pasta + '/' + ArquivoDono).c_str());
    ::rmdir(Pasta.c_str());
}

// Removes Pasta when it has no live owner (see the header); True when removed.
bool LimparSeAbandonada(const std::string& Pasta, long long PidDoNome) {
    const std::string Dono = Pasta + '/' + ArquivoDono;
    int Fd = ::open(Dono.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0) {
        if (errno != ENOENT || PidExiste(PidDoNome)) {
            return false;
        }
        // A folder without an owner file whose process is gone: the sweep's own file, so that a
        // process taking the folder meanwhile waits for it.
        Fd = ::open(Dono.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (Fd < 0) {
            return false;
        }
    }
    bool Removida = false;
    // A process holding the folder keeps this lock, so the call fails at once. The path is
    // compared after locking, because before that the file could still be replaced.
    if (::flock(Fd, LOCK_EX | LOCK_NB) == 0 && MesmoArquivo(Fd, Dono)) {
        const std::string Conteudo = LerDescritor(Fd);
        // An empty file: its owner is still between making and writing it, or died there.
        const bool Vivo = Conteudo.empty() ? PidExiste(PidDoNome) : DonoVivo(Conteudo);
        if (!Vivo) {
            Esvaziar(Pasta);
            Removida = true;
        }
    }
    ::close(Fd);
    return Removida;
}

}  // namespace

void Adquirir(const QString& Folder) {
    const std::lock_guard<std::mutex> G(Trava());
    const std::string Pasta = SemBarra(Folder);
    auto& Mapa = Adquiridas();
    // Further stores in this process only raise the count. Opening the file again would conflict
    // with our own lock, because flock belongs to the open file description and not to the
    // process.
    if (const auto It = Mapa.find(Pasta); It != Mapa.end()) {
        ++It->second.Lojas;
        return;
    }
    const std::string Dono = Pasta + '/' + ArquivoDono;
    const QString Nome = QFile::decodeName(QByteArray::fromStdString(Dono));
    // A sweep that holds the file removes it with the folder: then both are made again.
    for (int Tentativa = 0; Tentativa < 50; ++Tentativa) {
        const int Fd = ::open(Dono.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (Fd < 0) {
            if (errno == ENOENT && ::mkdir(Pasta.c_str(), 0700) == 0) {
                continue;
            }
            const int Erro = errno;
            throw EnrwPageStore(
                QStringLiteral("Não é possível criar o arquivo \"%1\". %2").arg(Nome, QString::fromLocal8Bit(std::strerror(Erro))));
        }
        if (::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(Fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        // The lock was won on a file no longer at this path; the next round opens or creates the
        // current one.
        if (!MesmoArquivo(Fd, Dono)) {
            ::close(Fd);
            continue;
        }
        const std::string Identidade = IdentidadeAtual();
        // Emptied first so that no tail of a longer old record remains.
        if (::ftruncate(Fd, 0) != 0 ||
            ::pwrite(Fd, Identidade.data(), Identidade.size(), 0) != static_cast<ssize_t>(Identidade.size())) {
            const int Erro = errno;
            ::close(Fd);
            throw EnrwPageStore(
                QStringLiteral("Não é possível gravar o arquivo \"%1\". %2").arg(Nome, QString::fromLocal8Bit(std::strerror(Erro))));
        }
        // The descriptor stays open until Liberar, since closing it would give up the lock.
        Mapa[Pasta] = TPastaAdquirida{Fd, 1};
        return;
    }
    throw EnrwPageStore(QStringLiteral("A pasta temporária \"%1\" está em uso por outro processo.")
                            .arg(QFile::decodeName(QByteArray::fromStdString(Pasta))));
}

void Liberar(const QString& Folder) {
    const std::lock_guard<std::mutex> G(Trava());
    const std::string Pasta = SemBarra(Folder);
    auto& Mapa = Adquiridas();
    const auto It = Mapa.find(Pasta);
    // Not held here: rmdir deletes the folder only if it is empty.
    if (It == Mapa.end()) {
        ::rmdir(Pasta.c_str());
        return;
    }
    if (--It->second.Lojas > 0) {
        return;
    }
    // The file goes while it is locked, so no sweep can take the folder in between.
    ::unlink((Pasta + '/' + ArquivoDono).c_str());
    ::rmdir(Pasta.c_str());
    ::close(It->second.Descritor);
    Mapa.erase(It);
}

int LimparAbandonadas(const QString& Base) {
    // The digits before .~nhz are taken as the owner's pid: abc_1234.~nhz gives 1234.
    static const QRegularExpression Nome(QStringLiteral("^.+_([0-9]{1,10})\\.~nhz$"));
    const std::string Raiz = SemBarra(Base);
    DIR* D = ::opendir(Raiz.c_str());
    if (D == nullptr) {
        return 0;
    }
    // Names are gathered before removing anything, so the directory is not changed while readdir
    // walks it.
    std::set<std::string> Candidatas;
    while (const dirent* E = ::readdir(D)) {
        Candidatas.insert(E->d_name);
    }
    ::closedir(D);
    int Removidas = 0;
    for (const std::string& Entrada : Candidatas) {
        const QRegularExpressionMatch M = Nome.match(QFile::decodeName(QByteArray::fromStdString(Entrada)));
        if (!M.hasMatch()) {
            continue;
        }
        const std::string Pasta = Raiz + '/' + Entrada;
        struct stat Info;
        if (::lstat(Pasta.c_str(), &Info) != 0 || !S_ISDIR(Info.st_mode) || Info.st_uid != ::geteuid()) {
            continue;
        }
        {
            // The mutex is dropped before the cleaning, so a store may take the folder in between;
            // the file lock then decides.
            const std::lock_guard<std::mutex> G(Trava());
            if (Adquiridas().count(Pasta) != 0) {
                continue;
            }
        }
        if (LimparSeAbandonada(Pasta, M.captured(1).toLongLong())) {
            ++Removidas;
        }
    }
    return Removidas;
}

void LimparAbandonadasUmaVez(const QString& Base) {
    static std::mutex M;
    static std::set<std::string> Feitas;
    {
        const std::lock_guard<std::mutex> G(M);
        // Marked before the sweep, which runs without holding M, so a second caller returns at
        // once, perhaps while the first sweep is still going.
        if (!Feitas.insert(SemBarra(Base)).second) {
            return;
        }
    }
    LimparAbandonadas(Base);
}

}  // namespace nrwStoreFolders
