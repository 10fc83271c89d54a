/*
 * Measures spans as differences of the performance counter, turns them into microseconds and
 * writes them as text. A measurement starts with IniciarTempo, which sets the mark that PararTempo
 * and AcumularTempo subtract from; the caller owns the TnTempo, and nothing here locks it. Shared
 * between threads are only the slow-operation limit and the mark of the last call, both atomic.
 */
#include "core/nUtilMini/Tempo.h"

#include <QLatin1Char>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/os/Process.h"
#include "platform/rtl/Numbers.h"

namespace nUtilMini {

namespace {

// Counter ticks per microsecond, read once.
double TicksPorMicrossegundo() {
    // Kept as a double so that a frequency that is no multiple of one million loses nothing; 10
    // MHz gives 10.0.
    static const double Valor = [] {
        Int64 Frequencia = 0;
        rtl::QueryPerformanceFrequency(Frequencia);
        return double(Frequencia) / 1000000.0;
    }();
    return Valor;
}

std::atomic<Int64> Limite{-1};
// Start of the stopwatch of TempoDesdeUltimaChamada; 0 until its first call.
std::atomic<Int64> MarcaUltimaChamada{0};

Int64 Contador() {
    Int64 Valor = 0;
    rtl::QueryPerformanceCounter(Valor);
    return Valor;
}

Int64 Microssegundos(Int64 Ticks) {
    return rtl::Round(double(Ticks) / TicksPorMicrossegundo());
}

UInt64 Absoluto(Int64 Valor) {
    // Adding 1 before the negation keeps the lowest Int64, whose positive value does not fit, from
    // overflowing: -5 gives 4, then 5.
    return Valor < 0 ? UInt64(-(Valor + 1)) + 1 : UInt64(Valor);
}

QString DoisDigitos(UInt64 Valor, int Largura = 2) {
    return QString::number(Valor).rightJustified(Largura, QLatin1Char('0'));
}

}  // namespace

void IniciarTempo(TnTempo& ATempo) {
    ATempo.Inicio = Contador();
}

Int64 PararTempo(TnTempo& ATempo) {
    ATempo.Final = Contador();
    ATempo.Intervalo = Microssegundos(ATempo.Final - ATempo.Inicio);
    return ATempo.Intervalo;
}

Int64 AcumularTempo(TnTempo& ATempo) {
    ATempo.Final = Contador();
    const Int64 Medida = Microssegundos(ATempo.Final - ATempo.Inicio);
    // Inicio is not moved, so IniciarTempo must run again before the next measurement, or the same
    // span is added twice.
    ATempo.Intervalo += Medida;
    return Medida;
}

QString TempoDecorrido(TnTempo& ATempo) {
    PararTempo(ATempo);
    return FormatarTempo(ATempo.Intervalo);
}

QString TempoParcial(TnTempo& ATempo) {
    const QString Texto = TempoDecorrido(ATempo);
    // The new lap starts after the text was made, so the formatting time falls in neither lap.
    IniciarTempo(ATempo);
    return Texto;
}

bool TempoAcimaDoLimite(const TnTempo& ATempo) {
    const Int64 Valor = Limite.load(std::memory_order_relaxed);
    return Valor >= 0 && Valor < ATempo.Intervalo;
}

Int64 LimiteTempo() {
    return Limite.load(std::memory_order_relaxed);
}

void DefinirLimiteTempo(Int64 AMicrossegundos) {
    Limite.store(AMicrossegundos, std::memory_order_relaxed);
}

QString FormatarTempo(Int64 AMicrossegundos) {
    const UInt64 M = Absoluto(AMicrossegundos);
    // Integer division first: 1 mask from 0.8 s, 2 from 2.4 s, ... 8 from 45.6 s.
    const auto Mascara = qsizetype(std::min<Int64>(rtl::Round(std::sqrt(double(M / 800000))), 8));
    // Hours do not wrap into days: 100 hours give three digits.
    const UInt64 Horas = M / 3600000000ULL;
    UInt64 Resto = M % 3600000000ULL;
    const UInt64 Minutos = Resto / 60000000ULL;
    Resto %= 60000000ULL;
    const UInt64 Segundos = Resto / 1000000ULL;
    Resto %= 1000000ULL;
    QString Texto = DoisDigitos(Horas) + u':' + DoisDigitos(Minutos) + u':' + DoisDigitos(Segundos) + u',' +
                    DoisDigitos(Resto / 1000, 3) + u'.' + DoisDigitos(Resto % 1000, 3);
    // The mask counts characters, punctuation included. 5 s gives 5000000 / 800000 = 6, whose root
    // 2.45 rounds to 2: "00:00:05,000.0##". The cap of 8 covers exactly ",zzz.uuu", so the seconds
    // always stay readable.
    Texto.replace(Texto.size() - Mascara, Mascara, QString(Mascara, u'#'));
    return AMicrossegundos < 0 ? u'-' + Texto : Texto;
}

QString FormatarMilissegundos(Int64 AMilissegundos) {
    const UInt64 M = Absoluto(AMilissegundos);
    // 3723004 ms gives 1 h, 62 % 60 = 2 min, 3723 % 60 = 3 s and 4 ms: "01:02:03,004".
    const QString Texto = DoisDigitos(M / 3600000) + u':' + DoisDigitos((M / 60000) % 60) + u':' +
                          DoisDigitos((M / 1000) % 60) + u',' + DoisDigitos(M % 1000, 3);
    return AMilissegundos < 0 ? u'-' + Texto : Texto;
}

QString TempoDesdeUltimaChamada() {
    // One exchange both reads the previous mark and sets the new one, so concurrent callers
    // each measure a well-defined span.
    const Int64 Agora = Contador();
    Int64 Anterior = MarcaUltimaChamada.exchange(Agora, std::memory_order_acq_rel);
    // Without this the first call would measure from counter value 0 instead of giving a zero
    // span.
    if (Anterior == 0)
        Anterior = Agora;
    return FormatarTempo(Microssegundos(Agora - Anterior));
}

void ReiniciarTempos() {
    Limite.store(-1);
    MarcaUltimaChamada.store(0);
}

}  // namespace nUtilMini
