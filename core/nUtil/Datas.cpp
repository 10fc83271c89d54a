/*
 * Converts between typed text, stored values and display text for the kinds of TnTipoData, and
 * answers the current moment. On entry CompletarTipoData limits the separators, CompletarPorTipo
 * builds the stored form and AjustarDiaData normalises the result when it is a date. On display
 * FormatarTipoData picks FormatarNumero or FormatarTexto by the type of the variant. Both ways
 * share the small time helpers, which raise "Hora inválida" on a range error. Date parts left out
 * come from Referencia, which falls back on DataAtual, so the process-wide test mode also fixes
 * completed dates.
 */
#include "core/nUtil/Datas.h"

#include <algorithm>
#include <atomic>

#include "core/nTipos.h"
#include "core/nUtil/TiposCampo.h"
#include "core/nUtilMini/Textos.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

namespace nUtil {

namespace {
// Flag and moment are two separate atomics, so a reader can see one changed before the other.
// Setting the moment before switching the mode on keeps other threads from getting the previous
// moment in between.
std::atomic<bool> GModoTeste{false};
// 0: the built-in test moment.
std::atomic<double> GMomentoTeste{0};

// Read from the settings on each call, so a change of the process-wide separator takes effect at
// once.
QChar SeparadorData() {
    return rtl::FormatSettings().DateSeparator;
}

QChar SeparadorHora() {
    return rtl::FormatSettings().TimeSeparator;
}

[[noreturn]] void HoraInvalida() {
    throw Exception(QStringLiteral("Hora inválida"));
}

// In test mode the fallback carries a time of day as well. MesAnoReferencia decodes only the date
// part, so month and year are not affected.
TDateTime Referencia() {
    const TDateTime Data = nTipos::DataReferencia();
    return Data == 0 ? DataAtual() : Data;
}

void MesAnoReferencia(Word& Mes, Word& Ano) {
    Word Dia = 0;
    rtl::DecodeDate(Referencia(), Ano, Mes, Dia);
}

QString Numero(Int64 Valor) {
    return rtl::IntToStr(Valor);
}

// The precision pads but does not cut: 5 gives "05" and 125 stays "125".
QString DoisDigitos(Int64 Valor) {
    return rtl::Format(QStringLiteral("%.2d"), {QVariant::fromValue(Valor)});
}

bool EhBissexto(Int64 Ano) {
    return Ano % 4 == 0 && (Ano % 100 != 0 || Ano % 400 == 0);
}

// Mes indexes the table and must be 1 to 12; AjustarDiaData checks that before it calls. February
// has 29 days in 2024 and 2000 but 28 in 1900, a century not divisible by 400.
Int64 DiasDoMes(Int64 Ano, Int64 Mes) {
    static constexpr int Dias[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return Mes == 2 && EhBissexto(Ano) ? 29 : Dias[Mes - 1];
}

// A part of a typed time: blank is 0, anything else must be an integer (EConvertError).
Integer ParteNumero(const QString& Parte) {
    const QString Texto = rtl::Trim(Parte);
    return Texto.isEmpty() ? 0 : rtl::StrToInt(Texto);
}

// A one-digit minute or second part means tens: "8:3" is 08:30.
QString CompletarDezena(const QString& Parte) {
    // A blank part stays blank and is later read as 0, so "8:" is 08:00. To enter three minutes
    // the user types "03", which already has two characters.
    const QString Texto = rtl::Trim(Parte);
    return Texto.size() == 1 ? Texto + u'0' : Texto;
}

// The text before the first Separador, and the rest after it (empty without one).
void Dividir(const QString& Texto, QChar Separador, QString& Antes, QString& Depois) {
    // Later separators stay inside Depois, where ParteNumero fails on them with EConvertError.
    // Callers that expect only two parts therefore count the separators first.
    const qsizetype Posicao = Texto.indexOf(Separador);
    Antes = Posicao < 0 ? Texto : Texto.left(Posicao);
    Depois = Posicao < 0 ? QString() : Texto.mid(Posicao + 1);
}

// The lower bounds matter because ParteNumero accepts a signed number such as "-1". The last valid
// time is 23:59; 24:00 is refused.
void ConferirHora(Int64 Horas, Int64 Minutos) {
    if (Horas < 0 || Horas > 23 || Minutos < 0 || Minutos > 59)
        HoraInvalida();
}

// Hours and minutes of a text split at Separador, written hh, time separator, mm.
QString HoraMinuto(const QString& Texto, QChar Separador) {
    QString Horas, Minutos;
    Dividir(Texto, Separador, Horas, Minutos);
    const Integer H = ParteNumero(Horas);
    // Tens are completed before the range check: "8:3" passes as 08:30, while "8:7" means 70
    // minutes and raises.
    const Integer M = ParteNumero(CompletarDezena(Minutos));
    ConferirHora(H, M);
    return DoisDigitos(H) + SeparadorHora() + DoisDigitos(M);
}

struct THoraMinutoSegundo {
    Integer Horas = 0;
    Integer Minutos = 0;
    Integer Segundos = 0;
};

// Hours, minutes and seconds of a text split at Separador (missing parts 0, one-digit minutes
// and seconds meaning tens); the seconds are range-checked only with ConferirSegundos.
THoraMinutoSegundo LerHoraMinutoSegundo(const QString& Texto, QChar Separador, bool ConferirSegundos) {
    const QStringList Partes = Texto.split(Separador);
    THoraMinutoSegundo Hora;
    // QStringList::value gives an empty text for an index past the end, so "8" reads as 8, 0, 0
    // without a check on the number of parts.
    Hora.Horas = ParteNumero(Partes.value(0));
    Hora.Minutos = ParteNumero(CompletarDezena(Partes.value(1)));
    Hora.Segundos = ParteNumero(CompletarDezena(Partes.value(2)));
    ConferirHora(Hora.Horas, Hora.Minutos);
    // Entry asks for this check, while the display path through FormatarTexto passes false and
    // accepts seconds above 59.
    if (ConferirSegundos && (Hora.Segundos < 0 || Hora.Segundos > 59))
        HoraInvalida();
    return Hora;
}

QString HoraMinutoSegundo(const QString& Texto, QChar Separador, bool ConferirSegundos) {
    const THoraMinutoSegundo Hora = LerHoraMinutoSegundo(Texto, Separador, ConferirSegundos);
    const QChar S = SeparadorHora();
    return DoisDigitos(Hora.Horas) + S + DoisDigitos(Hora.Minutos) + S + DoisDigitos(Hora.Segundos);
}

// "51020" is the CFOP 5102, "00", 0.
QString CodigoCFOP(const QString& Texto) {
    // Only a text of exactly five characters grows: "51020" becomes "5102000". The seven-character
    // result passes through again unchanged.
    return Texto.size() == 5 ? Texto.left(4) + QStringLiteral("00") + Texto.mid(4) : Texto;
}

// Minutes as hours with at least Digitos digits, ":", minutes (or hundredths) with two.
QString MinutosComoHoras(Int64 Minutos, int Digitos, bool Centesimos) {
    const Int64 Resto = Minutos % 60;
    // The factor is 100/60, so 45 minutes become 75 hundredths. The largest remainder, 59, rounds
    // to 98, so the part stays within two digits.
    const Int64 Parte = Centesimos ? rtl::Round(static_cast<double>(Resto) * 1.6666666666666667) : Resto;
    return rtl::Format(QStringLiteral("%.*d:%.2d"),
                       {Digitos, QVariant::fromValue(Minutos / 60), QVariant::fromValue(Parte)});
}

// Subtracting in unsigned arithmetic also works for the lowest Int64, whose positive counterpart
// does not fit in an Int64.
UInt64 Magnitude(Int64 Valor) {
    return Valor < 0 ? 0 - static_cast<UInt64>(Valor) : static_cast<UInt64>(Valor);
}

// The first placeholder "%" + Letra (lower case) and the letters that follow it (either case)
// become Valor with as many digits as there are letters.
void TrocarMarcador(QString& Mascara, QChar Letra, UInt64 Valor) {
    const qsizetype Inicio = Mascara.indexOf(QString(u'%') + Letra);
    if (Inicio < 0)
        return;
    // The letter right after "%" must be lower case to be found; capitals count only from the
    // second letter on.
    const QChar Maiuscula = Letra.toUpper();
    qsizetype Fim = Inicio + 1;
    while (Fim < Mascara.size() && (Mascara.at(Fim) == Letra || Mascara.at(Fim) == Maiuscula))
        ++Fim;
    const qsizetype Letras = Fim - Inicio - 1;
    // Padding does not shorten: "%hh" with 5 gives "05", with 125 it gives "125". A mask thus sets
    // a minimum width and no digit of a long duration is lost.
    Mascara.replace(Inicio, Fim - Inicio, QString::number(Valor).rightJustified(Letras, u'0'));
}

// Takes values whose variant is numeric or a date. Durations are not limited to a day here: 1500
// minutes show as "25:00" under ntdMinutoPara2Horas. Kinds without a case keep the plain text.
QString FormatarNumero(TnTipoData Tipo, const QVariant& Valor, const QString& Texto) {
    switch (Tipo) {
        case ntdDiaMes:
            return rtl::FormatDateTime(QStringLiteral("dd/mm"), rtl::VarToDateTime(Valor));
        case ntdMesAno:
            return rtl::FormatDateTime(QStringLiteral("mm/yyyy"), rtl::VarToDateTime(Valor));
        case ntdAno:
            return rtl::FormatDateTime(QStringLiteral("yyyy"), rtl::VarToDateTime(Valor));
        case ntdMinutoParaHoras:
            return MinutosComoHoras(rtl::VarToInt64(Valor), 3, false);
        case ntdMinutoPara2Horas:
            return MinutosComoHoras(rtl::VarToInt64(Valor), 2, false);
        case ntdMinutoParaHorasCent:
            return MinutosComoHoras(rtl::VarToInt64(Valor), 3, true);
        case ntdCodigoCFOP:
            return CodigoCFOP(Texto);
        case ntdTempoHoraMin:
            return rtl::FormatDateTime(QStringLiteral("hh:nn"), rtl::VarToDateTime(Valor));
        case ntdTempoHoraMinSeg:
            return rtl::FormatDateTime(QStringLiteral("hh:nn:ss"), rtl::VarToDateTime(Valor));
        case ntdSegundoParaHoras:
            return FormatarSegundos(rtl::VarToInt64(Valor), false, QStringLiteral("%hh:%mm:%ss"));
        default:
            return Texto;
    }
}

QString FormatarTexto(TnTipoData Tipo, const QVariant& Valor, const QString& Texto) {
    // The number of slashes tells which date parts the text already has, so that each case adds
    // only the missing ones before the conversion.
    const Integer Barras = nUtilMini::ContarCaracter(u'/', Texto, true);
    switch (Tipo) {
        case ntdDiaMes: {
            // 1980 is a leap year: "29/02" reads.
            const QString Data = Barras == 1 ? Texto + QStringLiteral("/1980") : Texto;
            return rtl::FormatDateTime(QStringLiteral("dd/mm"), rtl::StrToDate(Data));
        }
        case ntdMesAno: {
            // With day-month-year settings "3/2024" is read as 01/3/2024 and shown as "03/2024";
            // the added day is dropped by the output mask.
            const QString Data = Barras == 1 ? QStringLiteral("01/") + Texto : Texto;
            return rtl::FormatDateTime(QStringLiteral("mm/yyyy"), rtl::StrToDate(Data));
        }
        case ntdAno: {
            const QString Data = Barras == 0 ? QStringLiteral("01/01/") + Texto : Texto;
            return rtl::FormatDateTime(QStringLiteral("yyyy"), rtl::StrToDate(Data));
        }
        case ntdMinutoParaHoras: {
            // A text with ":" is taken as hours already and returned as typed; otherwise it is a
            // count of minutes, "605" giving "010:05". A text "0" gives an empty result through
            // FormatarMinutos, where a numeric 0 shows "000:00". Only the minutes are checked, so
            // the hours may pass 23.
            const QString Horas = Texto.contains(u':') ? Texto
                                                       : FormatarMinutos(rtl::VarToInt64(Valor), false,
                                                                         QStringLiteral("%hhh:%mm"));
            QString Antes, Minutos;
            Dividir(Horas, u':', Antes, Minutos);
            const Integer M = ParteNumero(Minutos);
            if (M < 0 || M > 59)
                HoraInvalida();
            return Horas;
        }
        case ntdMinutoPara2Horas: {
            const QString Horas = Texto.contains(u':') ? Texto
                                                       : FormatarMinutos(rtl::VarToInt64(Valor), false,
                                                                         QStringLiteral("%hh:%mm"));
            QString H, M;
            Dividir(Horas, u':', H, M);
            // Here the hours are checked too: a text of "1500" minutes becomes "25:00" and raises.
            ConferirHora(ParteNumero(H), ParteNumero(M));
            return Horas;
        }
        case ntdMinutoParaHorasCent:
            return MinutosComoHoras(rtl::VarToInt64(Valor), 3, true);
        case ntdTempoHoraMin:
            // HoraMinuto can split only two parts, so a text with two or more colons gives an
            // empty result instead of a conversion error.
            return nUtilMini::ContarCaracter(u':', Texto, true) < 2 ? HoraMinuto(Texto, u':') : QString();
        case ntdTempoHoraMinSeg:
            return nUtilMini::ContarCaracter(u':', Texto, true) < 3 ? HoraMinutoSegundo(Texto, u':', false)
                                                                    : QString();
        case ntdSegundoParaHoras: {
            const QString Horas =
                FormatarSegundos(rtl::VarToInt64(Valor), false, QStringLiteral("%hh:%mm:%ss"));
            // Zero seconds give an empty text, which would turn into "00:00:00" if it were read
            // back. Other values are rewritten with the configured time separator and limited to
            // 23 hours, so the text "90000" (25 hours) raises.
            return Horas.isEmpty() ? Horas : HoraMinutoSegundo(Horas, u':', false);
        }
        default:
            return Texto;
    }
}

// The text's date when it reads (day, month and year), else false.
bool LerData(const QString& Texto, Word& Dia, Word& Mes, Word& Ano) {
    TDateTime Data;
    if (!rtl::TryStrToDate(Texto, Data))
        return false;
    rtl::DecodeDate(Data, Ano, Mes, Dia);
    return true;
}

// Fills in what the kind lacks, judged by the number of separators. The parts are not padded here
// because AjustarDiaData does so afterwards: "5" becomes "5/3/2024" with a reference date in March
// 2024, then "05/03/2024".
QString CompletarDataPorTipo(TnTipoData Tipo, const QString& Texto) {
    const QChar S = SeparadorData();
    const Integer Separadores = nUtilMini::ContarCaracter(S, Texto, true);
    Word MesR = 0, AnoR = 0;
    MesAnoReferencia(MesR, AnoR);
    Word Dia = 0, Mes = 0, Ano = 0;
    switch (Tipo) {
        case ntdNenhum:
        case ntdDiaMes:
            if (Separadores == 0)
                return Texto + S + Numero(MesR) + S + Numero(AnoR);
            if (Separadores == 1)
                return Texto + S + Numero(AnoR);
            if (Tipo == ntdNenhum)
                return Texto;
            if (!LerData(Texto, Dia, Mes, Ano))
                return {};
            // A day/month value is held in the reference year, so a typed year is replaced:
            // "5/3/2020" becomes "5/3/2024" when the reference year is 2024.
            return Numero(Dia) + S + Numero(Mes) + S + Numero(AnoR);
        case ntdMesAno:
            if (Separadores == 0)
                return QStringLiteral("01") + S + Texto + S + Numero(AnoR);
            // A single separator means month and year here, not day and month: "3/2024" becomes
            // "01/3/2024".
            if (Separadores == 1)
                return QStringLiteral("01") + S + Texto;
            if (!LerData(Texto, Dia, Mes, Ano))
                return {};
            return QStringLiteral("01") + S + Numero(Mes) + S + Numero(Ano);
        default: {
            if (Separadores == 0)
                return QStringLiteral("01") + S + QStringLiteral("01") + S + Texto;
            // Two parts are read as day and month, which leaves the reference year as the one to
            // keep; the stored date is 1 January of it.
            const QString Data = Separadores == 1 ? Texto + S + Numero(AnoR) : Texto;
            if (!LerData(Data, Dia, Mes, Ano))
                return {};
            return QStringLiteral("01") + S + QStringLiteral("01") + S + Numero(Ano);
        }
    }
}

QString CompletarPorTipo(TnTipoData Tipo, const QString& Texto) {
    QString Horas, Minutos;
    Dividir(Texto, u':', Horas, Minutos);
    switch (Tipo) {
        case ntdNenhum:
        case ntdDiaMes:
        case ntdMesAno:
        case ntdAno:
            return CompletarDataPorTipo(Tipo, Texto);
        case ntdMinutoParaHoras:
            // The hours are widened to Int64 before the multiplication so that a large count
            // cannot overflow Integer. "8:3" gives 8 * 60 + 30 = 510.
            return Numero(Int64(ParteNumero(Horas)) * 60 + ParteNumero(CompletarDezena(Minutos)));
        case ntdMinutoPara2Horas: {
            // Checked as typed, before a one-digit minute part is read as tens.
            const Integer H = ParteNumero(Horas);
            ConferirHora(H, ParteNumero(Minutos));
            return Numero(Int64(H) * 60 + ParteNumero(CompletarDezena(Minutos)));
        }
        case ntdMinutoParaHorasCent: {
            const Integer Centesimos = ParteNumero(CompletarDezena(Minutos));
            // The part after ":" is hundredths of an hour, and one digit means tens: "1:5" is 50
            // hundredths, 30 minutes, so 90 in all. "1:75" gives 105.
            return Numero(Int64(ParteNumero(Horas)) * 60 + rtl::Round(Centesimos * 0.6));
        }
        case ntdCodigoCFOP:
            return CodigoCFOP(nUtilMini::SomenteNumeros(Texto));
        case ntdTempoHoraMin:
            return HoraMinuto(Texto, SeparadorHora());
        case ntdTempoHoraMinSeg:
            return HoraMinutoSegundo(Texto, SeparadorHora(), true);
        case ntdSegundoParaHoras: {
            const THoraMinutoSegundo Hora = LerHoraMinutoSegundo(Texto, SeparadorHora(), true);
            // "1:2:3" reads as 1 h 20 min 30 s, so 3600 + 1200 + 30 gives 4830.
            return Numero(Int64(Hora.Horas) * 3600 + Hora.Minutos * 60 + Hora.Segundos);
        }
        default:
            return Texto;
    }
}
}  // namespace

bool EhModoTeste() {
    return GModoTeste.load();
}

void DefinirModoTeste(bool Valor) {
    GModoTeste.store(Valor);
}

void DefinirMomentoTeste(TDateTime Momento) {
    GMomentoTeste.store(Momento);
}

TDateTime DataHoraAtual() {
    if (EhModoTeste()) {
        const double Fixo = GMomentoTeste.load();
        return Fixo != 0 ? TDateTime(Fixo) : rtl::StrToDateTime(QStringLiteral("01/02/2009 01:01:00"));
    }
    return rtl::Now();
}

TDateTime DataAtual() {
    // The fixed moment keeps its time of day, whereas rtl::Date gives a whole day. Code that
    // compares dates must allow for a fraction in test mode.
    if (EhModoTeste())
        return DataHoraAtual();
    return rtl::Date();
}

QString AjustarDiaData(const QString& Texto, TDateTime /*Data*/) {
    const QString Separador(SeparadorData());
    // This test lets CompletarTipoData pass every result through here: counts of minutes, codes
    // and the empty text of a failed date hold no date separator and come back untouched.
    if (rtl::Trim(Texto).isEmpty() || !Texto.contains(Separador))
        return Texto;
    QString Resto = Texto;
    // Each call takes one part off the front of Resto, so the order day, month, year is fixed and
    // what is left after the blank is the time. A part that is not a number counts as 0.
    Int64 Dia = rtl::StrToIntDef(nUtilMini::RetirarToken(Resto, Separador), 0);
    const Int64 Mes = rtl::StrToIntDef(nUtilMini::RetirarToken(Resto, Separador), 0);
    const Int64 Ano = rtl::StrToIntDef(nUtilMini::RetirarToken(Resto, QStringLiteral(" ")), 0);
    // The month is tested first because DiasDoMes would otherwise index outside its table. Only
    // the upper end is limited: 31/2/2023 becomes 28/02/2023, while a day 0 stays 0.
    if (Mes >= 1 && Mes <= 12)
        Dia = std::min(Dia, DiasDoMes(Ano, Mes));
    QString Resultado =
        rtl::Format(QStringLiteral("%.2d/%.2d/%.4d"),
                    {QVariant::fromValue(Dia), QVariant::fromValue(Mes), QVariant::fromValue(Ano)});
    if (!Resto.isEmpty())
        Resultado += u' ' + Resto;

    // A year below 1800 was typed with two digits.
    Word D = 0, M = 0, A = 0;
    if (LerData(Resultado, D, M, A) && A < 1800) {
        TDateTime Data;
        // The format above wrote a typed 24 as 0024. Reading the date again with only the last two
        // digits lets the platform choose the century; if that fails, the four-digit form stays.
        if (rtl::TryStrToDate(Numero(D) + u'/' + Numero(M) + u'/' + Numero(A % 100), Data))
            Resultado = rtl::DateToStr(Data);
    }
    return Resultado;
}

QString CompletarData(const QString& Texto) {
    if (rtl::Trim(Texto).isEmpty())
        return Texto;
    const QChar S = SeparadorData();
    Word Mes = 0, Ano = 0;
    MesAnoReferencia(Mes, Ano);
    // A trailing separator is already counted, so "5/" and "5/3" both have one. This flag tells
    // them apart: the first still lacks its month, the second only its year.
    const bool TerminaComSeparador = Texto.endsWith(S);
    QString Data = Texto;
    switch (nUtilMini::ContarCaracter(S, Texto, true)) {
        case 0:
            Data += S + Numero(Mes) + S + Numero(Ano);
            break;
        case 1:
            Data += TerminaComSeparador ? Numero(Mes) + S + Numero(Ano) : S + Numero(Ano);
            break;
        case 2:
            // "5/3/" lacks only the year, while "5/3/2024" is complete and goes on as it is.
            if (TerminaComSeparador)
                Data += Numero(Ano);
            break;
        default:
            break;
    }
    return AjustarDiaData(Data);
}

TnTipoData PegarTipoData(const QString& Texto) {
    if (!Texto.startsWith(u'@'))
        return ntdNenhum;
    const QString Nome = Texto.mid(1);
    const TEnumInfo& Info = EnumInfoOf(TnTipoData{});
    Integer Ordinal = 0;
    // Numbers are tried before names, and the range test keeps the cast from making a value
    // outside the enumeration.
    if (rtl::TryStrToInt(Nome, Ordinal))
        return Ordinal >= Info.Min() && Ordinal <= Info.Max() ? static_cast<TnTipoData>(Ordinal) : ntdNenhum;
    int Valor = Info.ValueOf(Nome);
    // The name is tried as typed first, then with the prefix, so "@ntdAno" and "@Ano" give the
    // same kind.
    if (Valor < 0)
        Valor = Info.ValueOf(QStringLiteral("ntd") + Nome);
    return Valor < 0 ? ntdNenhum : static_cast<TnTipoData>(Valor);
}

QString FormatarTipoData(TnTipoData Tipo, const QVariant& Valor) {
    const QString Texto = rtl::VarToStr(Valor);
    if (Texto.isEmpty())
        return Texto;
    // The type of the variant decides, not Tipo: a count of minutes held as text goes to
    // FormatarTexto, which also accepts text already in hours.
    const TFieldType TipoCampo = VarTypeParaFieldType(rtl::VarType(Valor));
    if (EhTipoNumerico(TipoCampo) || EhTipoDataHora(TipoCampo))
        return FormatarNumero(Tipo, Valor, Texto);
    return FormatarTexto(Tipo, Valor, Texto);
}

QString CompletarTipoData(TnTipoData Tipo, const QString& Texto) {
    if (Texto.isEmpty())
        return Texto;
    QString Digitado = Texto;
    // Drops one trailing separator from Digitado itself, then reports whether the rest has few
    // enough. "5/3/" goes on as "5/3" and is completed as day and month, while "1:2:3:4" as a time
    // with seconds gives an empty result.
    const auto Limitar = [&Digitado](QChar Separador, Integer Maximo) {
        if (Digitado.endsWith(Separador))
            Digitado.chop(1);
        return nUtilMini::ContarCaracter(Separador, Digitado, true) <= Maximo;
    };
    switch (Tipo) {
        case ntdNenhum:
        case ntdDiaMes:
        case ntdMesAno:
        case ntdAno:
            if (!Limitar(SeparadorData(), 2))
                return {};
            break;
        case ntdTempoHoraMin:
            if (!Limitar(SeparadorHora(), 1))
                return {};
            break;
        case ntdTempoHoraMinSeg:
            if (!Limitar(SeparadorHora(), 2))
                return {};
            break;
        default:
            break;
    }
    return AjustarDiaData(CompletarPorTipo(Tipo, Digitado));
}

QString FormatarMinutos(Int64 Minutos, bool ComDias, const QString& Mascara, bool Centesimos) {
    if (Minutos == 0)
        return {};
    const UInt64 Total = Magnitude(Minutos);
    UInt64 Resto = Total % 60;
    UInt64 Horas = Total / 60;
    UInt64 Dias = 0;
    if (ComDias) {
        // Days are taken from the total, so the hours keep only what exceeds whole days: 1500
        // minutes are 1 day, 1 hour and 0 minutes.
        Horas %= 24;
        Dias = Total / 1440;
    }
    // Integer division cuts the fraction: 40 minutes give 66 hundredths, where MinutosComoHoras
    // rounds to 67.
    if (Centesimos)
        Resto = Resto * 100 / 60;
    QString Resultado = Mascara;
    // The inserted values are plain digits without "%", so one replacement cannot create a marker
    // for the next. A marker missing from the mask leaves its value out.
    TrocarMarcador(Resultado, u'd', Dias);
    TrocarMarcador(Resultado, u'h', Horas);
    TrocarMarcador(Resultado, u'm', Resto);
    return Resultado;
}

QString FormatarSegundos(Int64 Segundos, bool ComDias, const QString& Mascara) {
    if (Segundos == 0)
        return {};
    const UInt64 Total = Magnitude(Segundos);
    UInt64 Horas = Total / 3600;
    UInt64 Dias = 0;
    if (ComDias) {
        Horas %= 24;
        Dias = Total / 86400;
    }
    QString Resultado = Mascara;
    TrocarMarcador(Resultado, u'd', Dias);
    TrocarMarcador(Resultado, u'h', Horas);
    // Whole hours are removed from the minutes even if the mask has no hour marker. 3661 seconds
    // give 1 hour, 1 minute and 1 second.
    TrocarMarcador(Resultado, u'm', (Total / 60) % 60);
    TrocarMarcador(Resultado, u's', Total % 60);
    return Resultado;
}

}  // namespace nUtil
