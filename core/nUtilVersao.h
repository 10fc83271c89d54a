#pragma once
// Version texts as packed numbers: one byte a part, the first part in the highest byte, so
// packed versions compare as numbers.
//
//   nUtilVersao::ConverterVersao("2.5.9.27139", 4);   // 0x020509FF: 27139 counts as 255
//   nUtilVersao::FormatarVersao(0x0A020300, 4);      // "10.2.3.0"
#include <QString>

#include "platform/rtl/Types.h"

namespace nUtilVersao {
// The first Partes (1 to 4) dot-separated parts of Versao, the first in bits 24-31, missing
// parts 0. A part that is no number counts as 0, one above 255 as 255 (stored versions have
// parts below 256).
Cardinal ConverterVersao(const QString& Versao, Integer Partes = 4);
// The first Partes (1 to 4) bytes of Numero, the highest first, as dotted text.
QString FormatarVersao(Cardinal Numero, Integer Partes = 4);
}  // namespace nUtilVersao
