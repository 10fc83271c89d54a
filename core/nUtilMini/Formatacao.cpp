/*
 * Tidies text one UTF-16 unit at a time, building a new string that replaces the caller's at the
 * end. A switch settles the blanks, quotes, hyphens, slashes and ordinal marks; what is left goes
 * through the accent table, where 0 means that the character stays as it is. No state is kept
 * between calls.
 */
#include "core/nUtilMini/Formatacao.h"

#include <utility>

namespace nUtilMini {

namespace detail {

char16_t LetraSemAcento(char16_t C) {
    // Plain letters of U+00C0 .. U+00FF; '\0' where the character is no accented letter of the list.
    static constexpr char16_t Tabela[64] = {
        u'A', u'A', u'A', u'A', u'A', 0,    0,    u'C', u'E', u'E', u'E', u'E', u'I', u'I', u'I', u'I',
        0,    u'N', u'O', u'O', u'O', u'O', u'O', 0,    0,    u'U', u'U', u'U', u'U', u'Y', 0,    0,
        u'a', u'a', u'a', u'a', u'a', 0,    0,    u'c', u'e', u'e', u'e', u'e', u'i', u'i', u'i', u'i',
        0,    u'n', u'o', u'o', u'o', u'o', u'o', 0,    0,    u'u', u'u', u'u', u'u', u'y', 0,    u'y',
    };
    // The range check keeps the index within the 64 entries: 'ç' (U+00E7) gives 0xE7 - 0xC0 = 39,
    // which holds 'c'.
    return (C >= 0xC0 && C <= 0xFF) ? Tabela[C - 0xC0] : char16_t(0);
}

}  // namespace detail

void LimparTexto(QString& Texto, bool RemoverEspacos, bool Hifen, bool RemoverBarra) {
    QString Resultado;
    // Each character yields at most one, so the result never outgrows this reserve.
    Resultado.reserve(Texto.size());
    for (const QChar Caracter : std::as_const(Texto)) {
        const char16_t C = Caracter.unicode();
        switch (C) {
            case u' ':
                if (!RemoverEspacos) {
                    Resultado.append(Caracter);
                }
                break;
            case u'"':
            case u'\'':
            case u'`':
            case 0xB2:  // ²
            case 0xB3:  // ³
            case 0xB4:  // ´
                break;
            case u'-':
                if (!Hifen) {
                    Resultado.append(Caracter);
                } else if (!RemoverEspacos) {
                    Resultado.append(u' ');
                }
                break;
            case u'/':
                if (!RemoverBarra) {
                    Resultado.append(Caracter);
                }
                break;
            case 0xAA:  // ª
            case 0xBA:  // º
                Resultado.append(u'.');
                break;
            default: {
                const char16_t Plana = detail::LetraSemAcento(C);
                // 'Å' (U+00C5) finds 0 at index 5 and is kept, as is a character beyond U+00FF.
                Resultado.append(Plana != 0 ? QChar(Plana) : Caracter);
            }
        }
    }
    Texto = Resultado;
}

}  // namespace nUtilMini
