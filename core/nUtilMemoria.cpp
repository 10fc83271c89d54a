/*
 * Measures the heap held by the process and the state of the machine's memory, turns both into a
 * text report and hands free heap pages back to the system. Each reading can come from a
 * replacement function kept in one shared holder under a mutex; otherwise the allocator (or the
 * sanitizer) and /proc/meminfo supply it. Readers copy the function under the lock and call it
 * after letting go. The replacements stay in force for the whole process until they are reset.
 */
#include "core/nUtilMemoria.h"

#include <malloc.h>

#include <QFile>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "core/nUtilMini/Textos.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

// A sanitizer's allocator replaces malloc's, whose counts (mallinfo2) then stay 0: its own count
// is read instead.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARNEX_HEAP_DO_SANITIZADOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TARNEX_HEAP_DO_SANITIZADOR 1
#endif
#endif
#ifdef TARNEX_HEAP_DO_SANITIZADOR
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace nUtilMemoria {

namespace {

constexpr UInt64 MiB = 1048576;
// /proc/meminfo is a few KiB; nothing past this is read.
constexpr qint64 TamanhoMaximoMeminfo = 64 * 1024;

struct TFontes {
    std::mutex Lock;
    TFonteMemoriaAlocada Alocada;
    TFonteStatusMemoria Status;
};

// A local static is built on the first call, with thread-safe initialization, so the sources can
// be set even while other static objects are being constructed.
TFontes& Fontes() {
    static TFontes Instancia;
    return Instancia;
}

[[noreturn]] void ErroSistema(int Codigo) {
    throw EOSError(QStringLiteral("Erro de sistema. Código: %1.\r\n%2")
                       .arg(Codigo)
                       .arg(QString::fromLocal8Bit(std::strerror(Codigo))));
}

// Integer division drops the remainder: 1572864 bytes print as "1".
QString Mb(UInt64 Bytes) {
    return rtl::UIntToStr(Bytes / MiB);
}

}  // namespace

UInt64 PegarMemoriaAlocada() {
    TFonteMemoriaAlocada Fonte;
    {
        // The lock ends with this block. std::mutex is not recursive, so a source that itself set
        // or reset the sources would deadlock if it were called while the lock was held.
        std::lock_guard Guard(Fontes().Lock);
        Fonte = Fontes().Alocada;
    }
    if (Fonte)
        return Fonte();
#ifdef TARNEX_HEAP_DO_SANITIZADOR
    return UInt64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 Info = ::mallinfo2();
    // Blocks obtained through mmap are counted apart from those in the arenas; without the second
    // term large allocations would be missing.
    return UInt64(Info.uordblks) + UInt64(Info.hblkhd);
#endif
}

TStatusMemoria LerStatusMemoria() {
    QFile Arquivo(QStringLiteral("/proc/meminfo"));
    // The fallback keeps the exception from carrying code 0 when the failed open left errno unset.
    if (!Arquivo.open(QIODevice::ReadOnly))
        ErroSistema(errno != 0 ? errno : ENOENT);
    const QByteArray Dados = Arquivo.read(TamanhoMaximoMeminfo);
    TStatusMemoria Status;
    int Achados = 0;
    for (const QByteArray& Linha : Dados.split('\n')) {
        const qsizetype DoisPontos = Linha.indexOf(':');
        if (DoisPontos <= 0)
            continue;
        const QByteArray Nome = Linha.left(DoisPontos);
        UInt64* Destino = Nome == "MemTotal"       ? &Status.FisicaTotal
                          : Nome == "MemAvailable" ? &Status.FisicaDisponivel
                          : Nome == "CommitLimit"  ? &Status.VirtualTotal
                          : Nome == "Committed_AS" ? &Status.VirtualUsada
                                                   : nullptr;
        if (!Destino)
            continue;
        // "<n> kB"
        QByteArray Valor = Linha.mid(DoisPontos + 1).trimmed();
        if (Valor.endsWith(" kB"))
            Valor.chop(3);
        bool Ok = false;
        const qulonglong Kb = Valor.trimmed().toULongLong(&Ok);
        // The bound keeps the multiplication by 1024 from overflowing; a skipped line also stays
        // out of Achados. "MemTotal: 2048 kB" gives 2097152 bytes.
        if (!Ok || Kb > (~UInt64(0)) / 1024)
            continue;
        *Destino = UInt64(Kb) * 1024;
        ++Achados;
    }
    // Four hits mean all four figures, given that each name stands on one line of the file.
    if (Achados < 4)
        ErroSistema(ENODATA);
    return Status;
}

void DescreverMemoria(QString& ATexto) {
    TFonteStatusMemoria Fonte;
    {
        std::lock_guard Guard(Fontes().Lock);
        Fonte = Fontes().Status;
    }
    // The figures are read before ATexto is touched, so an exception here leaves the caller's text
    // as it was.
    const TStatusMemoria Status = Fonte ? Fonte() : LerStatusMemoria();
    const QString Relatorio = QStringLiteral("--Memória Alocada: ") + Mb(PegarMemoriaAlocada()) +
                              QStringLiteral(" MB\r\n--Memória disponível: ") + QStringLiteral(" Física = ") +
                              Mb(Status.FisicaDisponivel) + u'/' + Mb(Status.FisicaTotal) +
                              QStringLiteral(" MB. Virtual: ") + Mb(Status.VirtualUsada) + u'/' +
                              Mb(Status.VirtualTotal) + QStringLiteral(" MB");
    nUtilMini::ConcatenarComSeparador(ATexto, Relatorio, QStringLiteral("\r\n"));
}

void LiberarMemoria() {
    ::malloc_trim(0);
}

void LiberarMemoriaSeAtivo() {
    // The release switch is on from the start and nothing turns it off.
    LiberarMemoria();
}

void DefinirFonteMemoriaAlocada(TFonteMemoriaAlocada Fonte) {
    std::lock_guard Guard(Fontes().Lock);
    Fontes().Alocada = std::move(Fonte);
}

void DefinirFonteStatusMemoria(TFonteStatusMemoria Fonte) {
    std::lock_guard Guard(Fontes().Lock);
    Fontes().Status = std::move(Fonte);
}

// Each call takes the lock for itself, so a reader in another thread may see one source reset and
// the other still replaced.
void ReiniciarFontesMemoria() {
    DefinirFonteMemoriaAlocada(nullptr);
    DefinirFonteStatusMemoria(nullptr);
}

}  // namespace nUtilMemoria
