/*
 * Measures elapsed time from counter readings kept in process-wide atomics, for developer
 * messages, for lines in a log file of the calling thread and for time spent in dialogs. A reading
 * from LerInicio is stored as a mark, and a later call copies that mark into a local TnTempo to
 * measure from it. Dialog intervals add up in TotalDialogo until RetirarTempoDialogo takes them
 * out. IniciarTempoDialogo has to run before PararTempoDialogo.
 */
#include "core/nUtil/Tempo.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <atomic>

#include "core/nUtilMini/Modos.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

namespace nUtil {

namespace {

// Starts (counter readings) of the developer's stopwatch and of the dialog stopwatch; 0 while
// never started.
std::atomic<Int64> MarcaDebug{0};
// One start serves the whole process, so a new IniciarTempoDialogo replaces the previous one.
std::atomic<Int64> InicioDialogo{0};
std::atomic<Int64> TotalDialogo{0};

Int64 LerInicio() {
    TnTempo Tempo;
    IniciarTempo(Tempo);
    return Tempo.Inicio;
}

}  // namespace

void MostrarTempoDebug(const QString& ATexto) {
    TnTempo Tempo;
    Tempo.Inicio = MarcaDebug.load(std::memory_order_acquire);
    if (Tempo.Inicio != 0 && ATexto != u"~")
        rtl::ShowMessage(TempoDecorrido(Tempo) + QStringLiteral(" : ") + ATexto);
    // Restarted after the message closes, so the time in front of it is not counted.
    MarcaDebug.store(LerInicio(), std::memory_order_release);
}

void LogarArquivoThread(const QString& ATexto, Integer ANumero, const QString& ALog) {
    // The thread id in the name gives concurrent threads different files, so the append needs no
    // lock.
    const QString Nome = nUtilMini::PegarDirTemp() + QFileInfo(rtl::ParamStr(0)).completeBaseName() + ALog +
                         QStringLiteral("ThID") + QString::number(::gettid()) + QStringLiteral(".wog");
    QFile Arquivo(Nome);
    // Asked before open, because opening for append creates the file and the full date would then
    // be missing from its first line.
    const bool Existe = Arquivo.exists();
    if (!Arquivo.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QString Numero = rtl::FormatFloat(QStringLiteral("0000"), ANumero);
    QString Linha;
    if (Existe)
        Linha = ANumero == -1 ? rtl::FormatDateTime(QStringLiteral("hh:nn:ss"), rtl::Now()) : Numero;
    else
        Linha = rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), rtl::Now()) +
                (ANumero == -1 ? QString() : u' ' + Numero);
    Linha += u' ' + TempoDesdeUltimaChamada() + u' ' + ATexto + QStringLiteral("\r\n");
    Arquivo.write(rtl::codepage::Encode(Linha));
}

void IniciarTempoDialogo() {
    InicioDialogo.store(LerInicio(), std::memory_order_release);
}

void PararTempoDialogo() {
    TnTempo Tempo;
    Tempo.Inicio = InicioDialogo.load(std::memory_order_acquire);
    TotalDialogo.fetch_add(PararTempo(Tempo), std::memory_order_acq_rel);
}

Int64 RetirarTempoDialogo() {
    // Reading and zeroing are one step, so an interval added meanwhile by another thread lands in
    // this result or in the next, never in neither.
    return TotalDialogo.exchange(0, std::memory_order_acq_rel);
}

void ReiniciarTempos() {
    nUtilMini::ReiniciarTempos();
    MarcaDebug.store(0);
    InicioDialogo.store(0);
    TotalDialogo.store(0);
}

}  // namespace nUtil
