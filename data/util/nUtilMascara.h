#pragma once
// Document masks: the printed form of Brazilian registration numbers (CPF, CNPJ, CEI, NIT) and
// masked values checked position by position. The masks are the platform's edit masks
// (platform/rtl/EditMask.h: "9" digit, "l" letter, "c" any character, "\" escape, ";1; " saves
// literals with a blank as the blank character), formatted with the masked edit's own rules.
//
//   nUtilMascara::FormatarInscricao(0, "1234567890")      // "012.345.678-90"
//   nUtilMascara::FormatarInscricao(1, "")                // "00.000.000/0000-00"
//   nUtilMascara::ValidarMascara("AB-12", "ll-99", 5)     // true
#include <QString>

namespace nUtilMascara {

// Document kinds, passed as integers: 0 CPF, 1 CNPJ, 2 CEI, 3 NIT; 6 shares the CPF mask; any
// other kind has no mask.
enum TTipoInscricao : int { tiCPF = 0, tiCNPJ = 1, tiCEI = 2, tiNIT = 3 };

// The kind's mask completed with literals saved ("99.999.999/9999-99;1; " for a CNPJ); "" for a
// kind without one.
QString PegarMascaraInscricao(int Tipo);
// Mascara with ";1; " (SalvarLiterais) or ";0; " appended unless it already holds that section;
// an empty mask stays empty.
QString CompletarMascara(const QString& Mascara, bool SalvarLiterais);
// The digits of Valor as the kind prints them: padded on the left with "0", or cut to their last
// digits, to the mask's digit count. No digits, all zeros or more than 64 bits hold: the mask
// with every digit "0" (000.000.000-00). "" for a kind without a mask.
QString FormatarInscricao(int Tipo, const QString& Valor);
// Valor formatted with Mascara (blank: space). When the mask (before its ";" section) is not
// empty and neither its "c", "l" nor "9" count equals Tamanho, Valor is first read as a number
// (0 when it is none) and written with as many digits as the mask has "9", rounded and
// zero-padded: ("123", "99.999", 6) gives "00.123".
QString AplicarMascara(const QString& Valor, const QString& Mascara, int Tamanho);
// Whether Valor fits the mask (before its ";" section, "\" removed) position by position: "l" an
// ASCII letter, "9" a digit, "c" anything, other characters themselves, equal lengths. True
// without a check for an empty mask, or when the mask's "c", "l" or "9" count equals Tamanho.
bool ValidarMascara(const QString& Valor, const QString& Mascara, int Tamanho);

}  // namespace nUtilMascara
