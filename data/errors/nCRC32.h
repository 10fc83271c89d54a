#pragma once
// CRC-32 of texts (the zlib / PNG CRC: reflected polynomial 0xEDB88320), fed with the low byte of
// each UTF-16 code unit, so Latin-1 texts hash as their bytes:
//
//   nCRC32::CRC32TextoCompacto("A b\tC") == 0x352441C2   // the CRC-32 of "abc"
#include <QString>

#include "platform/rtl/Types.h"

namespace nCRC32 {

// The CRC-32 of the low bytes of Count code units at Buffer (0 for a count of 0).
Cardinal CRC32Caracteres(const QChar* Buffer, qsizetype Count);
// The CRC-32 of S, first without blanks and tabs (IgnorarBrancos), then lower-cased
// (IgnorarMaiusculas) one character at a time; an empty result hashes to 0.
Cardinal CRC32Texto(QStringView S, bool IgnorarMaiusculas, bool IgnorarBrancos);
// CRC32Texto(S, true, true).
Cardinal CRC32TextoCompacto(QStringView S);

}  // namespace nCRC32
