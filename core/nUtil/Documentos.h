#pragma once
// Brazilian registration numbers: CPF, CNPJ, PIS/PASEP/NIT, CEI and a 14-digit number. Every
// check keeps only the digits of the text; a number whose digits are all zeros, or that has no
// digits, counts as not given and passes (except for PIS, see ValidarPIS).
#include <QString>

#include "platform/rtl/Types.h"

namespace nUtil {
// With Completar a shorter number is padded with leading zeros to 11 digits and a longer one is
// cut when its surplus leading digits are zeros (else refused); without it only 11 digits pass.
bool ValidarCPF(const QString& Texto, bool Completar = false);
// The same with 14 digits.
bool ValidarCNPJ(const QString& Texto, bool Completar = false);
// Exactly 11 digits with the right check digit; all zeros pass. EConvertError when the text has
// no digits or more than an Int64 holds.
bool ValidarPIS(const QString& Texto);
// Twelfth digit against the first eleven, the number padded to 12 digits with leading zeros.
bool ValidarCEI(const QString& Texto);
// 14 digits (after completion, as for ValidarCNPJ); no check digit.
bool ValidarInscricao14(const QString& Texto, bool Completar = false);

// By kind: 0 and 6 CPF completed, 1 CNPJ completed, 2 CEI, 3 PIS, 5 the 14-digit number not
// completed; any other kind, and a blank text, False.
bool ValidarDocumento(Integer Tipo, const QString& Texto);
}  // namespace nUtil
