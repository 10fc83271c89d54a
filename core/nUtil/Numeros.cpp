/*
 * Rounds, divides and parses floating-point numbers, turning results that would be NaN or infinite
 * into exceptions. Arredondar scales the value and hands it to ArredondarParaInteiro, which
 * decides halves through MeioOuMais and takes the direction from Sinal. The parsing routines share
 * LimparNumero, so they accept the same decorated text and differ in how they treat failure.
 * Nothing is kept between calls except one fixed format used for judging fractions.
 */
#include "core/nUtil/Numeros.h"

#include <cmath>
#include <cstdlib>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/StrUtils.h"

namespace nUtil {

namespace {
[[noreturn]] void ErroOperacaoInvalida() {
    throw EInvalidOp(QStringLiteral("Operação de ponto flutuante inválida"));
}

[[noreturn]] void ErroEstouro() {
    throw EOverflow(QStringLiteral("Estouro de ponto flutuante"));
}

bool EhDigito(QChar C) {
    return C >= u'0' && C <= u'9';
}

// Whether the fraction, read back from its 15-significant-digit text, is at least one half. Only
// fractions within a few units of the 15th digit below 0.5 need the text.
bool MeioOuMais(double Fracao) {
    if (Fracao >= 0.5)
        return true;
    if (Fracao < 0.4999)
        return false;
    // The format is fixed so that writing and reading back agree whatever the process-wide
    // separators are.
    static const TFormatSettings Settings = rtl::BrazilianFormatSettings();
    return rtl::StrToFloat(rtl::FloatToStr(Fracao, Settings), Settings) >= 0.5;
}

bool EhSeparadorSozinho(const QString& Limpo) {
    return Limpo.size() == 1 && Limpo.front() == rtl::FormatSettings().DecimalSeparator;
}
}  // namespace

Integer Sinal(double Valor) {
    if (std::isnan(Valor))
        ErroOperacaoInvalida();
    return Valor < 0 ? -1 : (Valor > 0 ? 1 : 0);
}

Int64 ArredondarParaInteiro(double Valor) {
    Int64 Resultado = rtl::Trunc(Valor);
    // Trunc drops towards zero, so the step goes away from zero: 2.5 gives 2 with fraction 0.5 and
    // ends at 3, -2.5 ends at -3.
    if (MeioOuMais(std::fabs(Valor - static_cast<double>(Resultado))))
        Resultado += Sinal(Valor);
    return Resultado;
}

double Arredondar(double Valor, Integer Casas) {
    if (Casas > 0) {
        if (!std::isfinite(Valor))
            ErroOperacaoInvalida();
        if (Valor == 0)
            return 0;
        // For 1.25 with one place, 12.5 becomes 13, and 13 / 10 gives 1.3.
        const double Potencia = std::pow(10.0, Casas);
        const double Escalado = Valor * Potencia;
        if (!std::isfinite(Escalado))
            ErroEstouro();
        return static_cast<double>(ArredondarParaInteiro(Escalado)) / Potencia;
    }
    const Int64 Inteiro = ArredondarParaInteiro(Valor);
    if (Casas == 0)
        return static_cast<double>(Inteiro);
    QString Texto = rtl::IntToStr(Inteiro);
    // Limiting the cut to the text's length covers the minus sign too: -1567 with -5 turns all
    // five characters into zeros.
    const qsizetype Cortar = std::min<qsizetype>(Texto.size(), -static_cast<qint64>(Casas));
    Texto.replace(Texto.size() - Cortar, Cortar, QString(Cortar, u'0'));
    // "-0000" reads as -0; the cut value is plain zero.
    return StrParaFloat(Texto) + 0.0;
}

double Dividir(double A, double B) {
    if (B == 0)
        return 0;
    const double Resultado = A / B;
    // A NaN operand, or infinity over infinity, ends here.
    if (std::isnan(Resultado))
        ErroOperacaoInvalida();
    if (std::isinf(Resultado))
        ErroEstouro();
    return Resultado;
}

QString LimparNumero(const QString& Texto) {
    const TFormatSettings& Settings = rtl::FormatSettings();
    const QChar Decimal = Settings.DecimalSeparator;
    const QChar Milhar = Settings.ThousandSeparator;
    QString Resultado;
    Resultado.reserve(Texto.size());
    bool Negativo = false;
    bool ViuDigito = false;
    for (const QChar C : Texto) {
        // When both separators are the same character it counts as the decimal one and is kept.
        if (C == Milhar && Milhar != Decimal)
            continue;
        if (EhDigito(C)) {
            ViuDigito = true;
            Resultado += C;
        } else if (C == Decimal) {
            // Repeated decimal separators are all kept; the later conversion decides on such text.
            Resultado += C;
        } else if (C == u'-' && !ViuDigito) {
            Negativo = true;
        }
    }
    if (Negativo)
        Resultado.prepend(u'-');
    return Resultado;
}

double StrParaFloat(const QString& Texto) {
    const QString Limpo = LimparNumero(Texto);
    if (EhSeparadorSozinho(Limpo))
        return 0;
    return rtl::StrToFloat(Limpo);
}

double StrParaFloatDef(const QString& Texto, double Padrao) {
    const QString Limpo = LimparNumero(Texto);
    if (EhSeparadorSozinho(Limpo))
        return 0;
    return rtl::StrToFloatDef(Limpo, Padrao);
}

bool TryStrParaFloat(const QString& Texto, double& Valor) {
    return rtl::TryStrToFloat(LimparNumero(Texto), Valor);
}

void IncrementarNumeroFinal(QString& Texto) {
    qsizetype Inicio = Texto.size();
    while (Inicio > 0 && EhDigito(Texto.at(Inicio - 1)))
        --Inicio;
    if (Inicio == Texto.size()) {
        Texto += u'2';
        return;
    }
    // Reads a 32-bit number but adds in Int64, so 2147483647 becomes 2147483648 without overflow.
    const Int64 Numero = rtl::StrToInt(Texto.mid(Inicio));
    Texto = Texto.left(Inicio) + rtl::IntToStr(Numero + 1);
}

}  // namespace nUtil
