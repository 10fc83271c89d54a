/*
 * Hashes UTF-16 text through a 256-entry table built at compile time, one step per code unit; the
 * register starts as all ones and is inverted at the end.
 */
#include "data/errors/nCRC32.h"

#include <array>

namespace nCRC32 {

namespace {

constexpr std::array<Cardinal, 256> Tabela = [] {
    std::array<Cardinal, 256> T{};
    for (Cardinal I = 0; I < 256; ++I) {
        // Index 128 shifts right seven times down to 1, and the eighth round then gives 0 ^
        // 0xEDB88320, so T[128] is 0xEDB88320.
        Cardinal C = I;
        for (int Bit = 0; Bit < 8; ++Bit)
            C = (C & 1) ? (C >> 1) ^ 0xEDB88320u : C >> 1;
        T[I] = C;
    }
    return T;
}();

}  // namespace

Cardinal CRC32Caracteres(const QChar* Buffer, qsizetype Count) {
    if (Buffer == nullptr || Count <= 0)
        return 0;
    Cardinal Crc = 0xFFFFFFFFu;
    // The mask keeps only the low byte, so U+0041 and U+0141 hash alike.
    for (qsizetype I = 0; I < Count; ++I)
        Crc = Tabela[(Crc ^ Buffer[I].unicode()) & 0xFF] ^ (Crc >> 8);
    return ~Crc;
}

Cardinal CRC32Texto(QStringView S, bool IgnorarMaiusculas, bool IgnorarBrancos) {
    // Character by character, so classifying a message allocates nothing.
    Cardinal Crc = 0xFFFFFFFFu;
    bool Algum = false;
    for (QChar C : S) {
        if (IgnorarBrancos && (C == u' ' || C == u'\t'))
            continue;
        if (IgnorarMaiusculas)
            C = C.toLower();
        Crc = Tabela[(Crc ^ C.unicode()) & 0xFF] ^ (Crc >> 8);
        Algum = true;
    }
    return Algum ? ~Crc : 0;
}

Cardinal CRC32TextoCompacto(QStringView S) {
    return CRC32Texto(S, true, true);
}

}  // namespace nCRC32
