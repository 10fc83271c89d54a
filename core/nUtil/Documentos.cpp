/*
 * Checks registration numbers by reducing the text to its digits, bringing them to the expected
 * length and comparing weighted check digits. CPF and CNPJ share the modulo 11 path through
 * AjustarTamanho and ConfereDoisDigitos and differ in length and weights, while PIS and CEI
 * compute their single digit themselves. ValidarDocumento selects the check by kind. The length
 * must be settled before any digit is read, since Digito does not check its index.
 */
#include "core/nUtil/Documentos.h"

#include <array>
#include <span>

#include "core/nUtilMini/Textos.h"
#include "platform/rtl/StrUtils.h"

namespace nUtil {

namespace {
// True for an empty text as well, which is how a number without digits passes the callers.
bool NaoInformado(const QString& Digitos) {
    for (const QChar C : Digitos)
        if (C != u'0')
            return false;
    return true;
}

// Brings Digitos to Tamanho digits; false when the number cannot have that length.
bool AjustarTamanho(QString& Digitos, qsizetype Tamanho, bool Completar) {
    if (Digitos.size() == Tamanho)
        return true;
    if (!Completar)
        return false;
    if (Digitos.size() < Tamanho) {
        Digitos = QString(Tamanho - Digitos.size(), u'0') + Digitos;
        return true;
    }
    // Only surplus zeros may go: for 11 digits, "00012345678901" is cut to "12345678901", but a
    // leading 1 there refuses the number.
    if (!NaoInformado(Digitos.left(Digitos.size() - Tamanho)))
        return false;
    Digitos = Digitos.right(Tamanho);
    return true;
}

int Digito(const QString& Digitos, qsizetype Indice) {
    return Digitos.at(Indice).unicode() - u'0';
}

// The number of weights decides how many leading digits are summed, so Digitos must hold at least
// that many.
int SomaPonderada(const QString& Digitos, std::span<const int> Pesos) {
    int Soma = 0;
    for (std::size_t I = 0; I < Pesos.size(); ++I)
        Soma += Digito(Digitos, static_cast<qsizetype>(I)) * Pesos[I];
    return Soma;
}

// Modulo 11: 0 for a remainder of 0 or 1, else 11 minus the remainder.
int DigitoModulo11(int Soma) {
    const int Resto = Soma % 11;
    return Resto < 2 ? 0 : 11 - Resto;
}

// Two check digits after the base: the first over the base, the second over the base and the
// first digit (weight 2).
bool ConfereDoisDigitos(const QString& Digitos, std::span<const int> Pesos1, std::span<const int> Pesos2) {
    const qsizetype Base = static_cast<qsizetype>(Pesos1.size());
    const int D1 = DigitoModulo11(SomaPonderada(Digitos, Pesos1));
    // Uses the computed first digit, not the typed one. For the base 111444777 the first sum 162
    // leaves 8 and gives 3; the second, 198 + 3 * 2 = 204, leaves 6 and gives 5.
    const int D2 = DigitoModulo11(SomaPonderada(Digitos, Pesos2) + D1 * 2);
    return Digito(Digitos, Base) == D1 && Digito(Digitos, Base + 1) == D2;
}
}  // namespace

bool ValidarCPF(const QString& Texto, bool Completar) {
    static constexpr std::array Pesos1{10, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr std::array Pesos2{11, 10, 9, 8, 7, 6, 5, 4, 3};
    QString Digitos = nUtilMini::SomenteNumeros(Texto);
    if (NaoInformado(Digitos))
        return true;
    return AjustarTamanho(Digitos, 11, Completar) && ConfereDoisDigitos(Digitos, Pesos1, Pesos2);
}

bool ValidarCNPJ(const QString& Texto, bool Completar) {
    static constexpr std::array Pesos1{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr std::array Pesos2{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};
    QString Digitos = nUtilMini::SomenteNumeros(Texto);
    if (NaoInformado(Digitos))
        return true;
    return AjustarTamanho(Digitos, 14, Completar) && ConfereDoisDigitos(Digitos, Pesos1, Pesos2);
}

bool ValidarPIS(const QString& Texto) {
    static constexpr std::array Pesos{3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const QString Digitos = nUtilMini::SomenteNumeros(Texto);
    // The platform's conversion error for no digits or too many.
    if (rtl::StrToInt64(Digitos) == 0)
        return true;
    if (Digitos.size() != 11)
        return false;
    const int Dv = 11 - SomaPonderada(Digitos, Pesos) % 11;
    // Remainders 0 and 1 make Dv 11 and 10, which both stand for 0; a remainder of 4 gives 7.
    return Digito(Digitos, 10) == (Dv >= 10 ? 0 : Dv);
}

bool ValidarCEI(const QString& Texto) {
    static constexpr std::array Pesos{7, 4, 1, 8, 5, 2, 1, 6, 3, 7, 4};
    QString Digitos = nUtilMini::SomenteNumeros(Texto);
    if (NaoInformado(Digitos))
        return true;
    if (Digitos.size() < 12)
        Digitos = QString(12 - Digitos.size(), u'0') + Digitos;
    const int Soma = SomaPonderada(Digitos, Pesos);
    // Adds the last two digits of the sum and keeps the unit: 147 gives 4 + 7 = 11, unit 1, so the
    // check digit is 9.
    const int Unidade = ((Soma / 10) % 10 + Soma % 10) % 10;
    return Digito(Digitos, 11) == (Unidade == 0 ? 0 : 10 - Unidade);
}

bool ValidarInscricao14(const QString& Texto, bool Completar) {
    QString Digitos = nUtilMini::SomenteNumeros(Texto);
    if (NaoInformado(Digitos))
        return true;
    return AjustarTamanho(Digitos, 14, Completar);
}

bool ValidarDocumento(Integer Tipo, const QString& Texto) {
    // Tested first because ValidarCPF and others pass a text without digits as not given.
    if (rtl::Trim(Texto).isEmpty())
        return false;
    switch (Tipo) {
        case 0:
        case 6:
            return ValidarCPF(Texto, true);
        case 1:
            return ValidarCNPJ(Texto, true);
        case 2:
            return ValidarCEI(Texto);
        case 3:
            return ValidarPIS(Texto);
        case 5:
            return ValidarInscricao14(Texto, false);
        default:
            return false;
    }
}

}  // namespace nUtil
