// Date texts read under a mask, and date formulas whose rules are evaluated by the formula parser.
#include <QDate>
#include <QDateTime>

#include "core/nUtil/Datas.h"
#include "core/nUtil/Textos.h"
#include "core/nUtilMathParser.h"
#include "platform/os/Clock.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/StrUtils.h"

namespace {

// Two-digit years fall in the 60 years before the current year and the 40 after it.
constexpr Integer JanelaSeculo = 60;
// A part of a date keeps at most this many characters.
constexpr qsizetype MaxCaracteresParte = 20;

// The year of the process clock.
Integer AnoCorrente() {
    return rtl::CurrentDateTime().date().year();
}

// The month of the framework's current date (the test-mode date in test mode).
Integer MesCorrente() {
    // DataAtual may be the test date, whereas AnoCorrente reads the process clock, so in test mode
    // the month and year defaults can come from different dates.
    Word Ano = 0;
    Word Mes = 0;
    Word Dia = 0;
    rtl::DecodeDate(nUtil::DataAtual(), Ano, Mes, Dia);
    return Mes;
}

// Gives 0 for a month outside 1 to 12, so DULTIMO is 0 while a rule leaves such a month behind.
Int64 DiasNoMes(Int64 Y, Int64 M) {
    static constexpr Int64 Dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (M < 1 || M > 12) {
        return 0;
    }
    if (M == 2 && ((Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0)) {
        return 29;
    }
    return Dias[M - 1];
}

[[noreturn]] void RaiseDataInvalida(const QString& Texto) {
    throw EConvertError(QStringLiteral("'") + Texto + QStringLiteral("' is not a valid date"));
}

TDateTime Codificar(Int64 Y, Int64 M, Int64 D, const QString& Texto) {
    // The range is checked while the values are still Int64: a rule may yield something like
    // 65537, which the cast to Word could fold into a plausible 1.
    if (!nUtilMathParser::DataValida(Y, M, D)) {
        RaiseDataInvalida(Texto);
    }
    return rtl::EncodeDate(Word(Y), Word(M), Word(D));
}

enum class TOrdem { DMA, MDA, AMD };

// The first D, M, Y or E of the mask decides, so "MM/DD/YYYY" gives MDA; a mask with none of these
// letters counts as day first.
TOrdem OrdemDaMascara(const QString& Mascara) {
    for (const QChar C : Mascara) {
        switch (C.toUpper().unicode()) {
            case u'D':
                return TOrdem::DMA;
            case u'M':
                return TOrdem::MDA;
            case u'Y':
            case u'E':
                return TOrdem::AMD;
            default:
                break;
        }
    }
    return TOrdem::DMA;
}

void PularBrancos(const QString& S, qsizetype& Pos) {
    while (Pos < S.size() && S.at(Pos) == u' ') {
        ++Pos;
    }
}

// Up to four digits: they are taken while the value read so far is below 1000.
bool LerNumero(const QString& S, qsizetype& Pos, Integer& Numero) {
    PularBrancos(S, Pos);
    qsizetype I = Pos;
    Integer N = 0;
    // The bound is on the value, not on the count of digits: "12345" stops at 1234 and leaves the
    // 5 for the next step to trip over, while "00012" is read whole as 12.
    while (I < S.size() && S.at(I) >= u'0' && S.at(I) <= u'9' && N < 1000) {
        N = N * 10 + (S.at(I).unicode() - u'0');
        ++I;
    }
    if (I == Pos) {
        return false;
    }
    Pos = I;
    Numero = N;
    return true;
}

bool LerSeparador(const QString& S, qsizetype& Pos, QChar Separador) {
    PularBrancos(S, Pos);
    if (Pos < S.size() && S.at(Pos) == Separador) {
        ++Pos;
        return true;
    }
    return false;
}

}  // namespace

namespace nUtilMathParser {

Integer ExpandirAno(Integer Ano) {
    const Integer Atual = AnoCorrente();
    if (Ano == -1) {
        return Atual;
    }
    if (Ano >= 100) {
        return Ano;
    }
    // With 2024 as the current year the window starts at 1964: 30 first becomes 1930, lies before
    // it and moves to 2030, while 70 stays 1970.
    const Integer Inicio = Atual - JanelaSeculo;
    Integer Result = Ano + (Inicio / 100) * 100;
    if (Result < Inicio) {
        Result += 100;
    }
    return Result;
}

bool DataValida(Int64 Y, Int64 M, Int64 D) {
    return Y >= 1 && Y <= 9999 && M >= 1 && M <= 12 && D >= 1 && D <= DiasNoMes(Y, M);
}

Integer ExtrairParteData(const QString& Mascara, const QString& Texto, QChar Letra, Integer Quantidade,
                         Integer SemDigito, Integer Inicial) {
    // A text shorter than the mask is accepted; mask parts beyond its end come out empty and give
    // SemDigito.
    if (Texto.size() > Mascara.size()) {
        return Inicial;
    }
    const qsizetype Utilizavel = Texto.size();
    const QString MascaraMaiuscula = rtl::UpperCase(Mascara);
    const QChar LetraMaiuscula = Letra.toUpper();
    const qsizetype Inicio = MascaraMaiuscula.indexOf(QString(qMax<Integer>(Quantidade, 1), LetraMaiuscula));
    if (Inicio < 0) {
        return Inicial;
    }
    QString Parte;
    // Reading goes on while the mask repeats the letter, so Quantidade 1 still takes both digits
    // of "DD".
    for (qsizetype I = Inicio; I < Utilizavel && MascaraMaiuscula.at(I) == LetraMaiuscula; ++I) {
        if (Texto.at(I) != u' ' && Parte.size() < MaxCaracteresParte) {
            Parte.append(Texto.at(I));
        }
    }
    if (Parte.isEmpty()) {
        return SemDigito;
    }
    if (Quantidade <= 1) {
        return rtl::StrToIntDef(Parte, -1);
    }
    const auto& Meses = rtl::FormatSettings().LongMonthNames;
    for (std::size_t Mes = 0; Mes < Meses.size(); ++Mes) {
        // A prefix is enough and the first match wins, so an abbreviation shared by several months
        // gives the earliest.
        if (Meses[Mes].startsWith(Parte, Qt::CaseInsensitive)) {
            return Integer(Mes + 1);
        }
    }
    return -1;
}

// D, M and Y stay 0 when the numbers cannot be read, but a date that reads well and then fails
// DataValida leaves its values in them although the result is false. CalcularDataFormula builds on
// that.
bool LerDataLivre(const QString& Texto, const QString& Mascara, Integer Posicao, Integer& D, Integer& M,
                  Integer& Y) {
    D = 0;
    M = 0;
    Y = 0;
    const TOrdem Ordem = OrdemDaMascara(Mascara);
    const QChar Separador = rtl::FormatSettings().DateSeparator;
    qsizetype Pos = qMax<Integer>(Posicao, 1) - 1;
    Integer N1 = 0;
    Integer N2 = 0;
    Integer N3 = 0;
    if (!LerNumero(Texto, Pos, N1) || !LerSeparador(Texto, Pos, Separador) || !LerNumero(Texto, Pos, N2)) {
        return false;
    }
    if (LerSeparador(Texto, Pos, Separador)) {
        if (!LerNumero(Texto, Pos, N3)) {
            return false;
        }
        switch (Ordem) {
            case TOrdem::DMA:
                D = N1, M = N2, Y = N3;
                break;
            case TOrdem::MDA:
                M = N1, D = N2, Y = N3;
                break;
            case TOrdem::AMD:
                Y = N1, M = N2, D = N3;
                break;
        }
        Y = ExpandirAno(Y);
    } else {
        // With two numbers the year is the current one, and a year-first mask reads them as month
        // and day.
        Y = AnoCorrente();
        if (Ordem == TOrdem::DMA) {
            D = N1, M = N2;
        } else {
            M = N1, D = N2;
        }
    }
    // One closing separator and blanks are tolerated after the date; other trailing text keeps Pos
    // short of the end and fails the reading.
    LerSeparador(Texto, Pos, Separador);
    PularBrancos(Texto, Pos);
    return DataValida(Y, M, D) && Pos >= Texto.size();
}

bool LerDataPorMascara(const QString& Mascara, const QString& Texto, Integer& D, Integer& M, Integer& Y) {
    M = ExtrairParteData(Mascara, Texto, u'M', 3, -1, 0);
    // 0 can mean that the mask has no MMM run or that the text is longer than the mask. An
    // overlong text gives 0 again here, which fails DataValida and leads to the free reading.
    if (M == 0) {
        M = ExtrairParteData(Mascara, Texto, u'M', 1, -1, 0);
    }
    // A mask without a day means the first: "03/2024" under "MM/YYYY" is 1 March 2024.
    D = ExtrairParteData(Mascara, Texto, u'D', 1, -1, 1);
    Y = ExtrairParteData(Mascara, Texto, u'Y', 1, -1, AnoCorrente());
    if (M == -1) {
        M = MesCorrente();
    }
    Y = ExpandirAno(Y);
    if (DataValida(Y, M, D)) {
        return true;
    }
    // "5/3/2024" under "DD/MM/YYYY" puts "5/" at the day's place, which is no integer; the free
    // reading then gets 5 March if the date separator is "/".
    return LerDataLivre(Texto, Mascara, 1, D, M, Y);
}

TDateTime StrToDateFormato(const QString& Mascara, const QString& Texto) {
    Integer D = 0;
    Integer M = 0;
    Integer Y = 0;
    if (!LerDataLivre(Texto, Mascara, 1, D, M, Y)) {
        RaiseDataInvalida(Texto);
    }
    return Codificar(Y, M, D, Texto);
}

TDateTime CalcularDataFormula(const QString& AFormula, const QString& Texto) {
    if (Texto.isEmpty()) {
        return TDateTime(0);
    }
    QString Regras = rtl::UpperCase(AFormula);
    Regras.replace(u'A', u'Y');
    const QString Mascara = nUtil::RetirarToken(Regras, QStringLiteral(";"));
    Integer DLido = 0;
    Integer MLido = 0;
    Integer YLido = 0;
    // The result goes unused because rules may still repair the date: 31/02/2024 with "D=DULTIMO"
    // becomes 29 February. Codificar makes the final check.
    LerDataPorMascara(Mascara, Texto, DLido, MLido, YLido);
    Int64 D = DLido;
    Int64 M = MLido;
    Int64 Y = YLido;
    if (!Regras.isEmpty()) {
        TnMathParser Parser;
        Parser.RegisterConst(QStringLiteral("D"), Extended(D));
        Parser.RegisterConst(QStringLiteral("M"), Extended(M));
        Parser.RegisterConst(QStringLiteral("Y"), Extended(Y));
        Parser.RegisterConst(QStringLiteral("DULTIMO"), Extended(DiasNoMes(Y, M)));
        // Rules run in order on the results so far: 15/01/2024 with "M=M+1;D=DULTIMO" gets M 2,
        // DULTIMO 29, then D 29. Reversed, D would be 31 and Codificar would refuse 31 February.
        for (const QString& Regra : nUtil::StrToStrArray(Regras, QStringLiteral(";"))) {
            if (Regra.isEmpty()) {
                continue;
            }
            const QChar Alvo = Regra.at(0);
            if (Alvo != u'D' && Alvo != u'M' && Alvo != u'Y') {
                continue;
            }
            QString Expressao = Regra.mid(1);
            if (Expressao.startsWith(u'=')) {
                Expressao.remove(0, 1);
            }
            const Int64 Valor = rtl::Round(Parser.Execute(Expressao));
            if (Alvo == u'D') {
                D = Valor;
                Parser.RegisterConst(QStringLiteral("D"), Extended(D));
                continue;
            }
            if (Alvo == u'M') {
                M = Valor;
                Parser.RegisterConst(QStringLiteral("M"), Extended(M));
            } else {
                Y = Valor;
                Parser.RegisterConst(QStringLiteral("Y"), Extended(Y));
            }
            Parser.RegisterConst(QStringLiteral("DULTIMO"), Extended(DiasNoMes(Y, M)));
        }
    }
    // Nothing carries over into the year: "M=M+1" in December gives 13, which raises the error
    // unless a later rule brings it back into range.
    return Codificar(Y, M, D, Texto);
}

}  // namespace nUtilMathParser
