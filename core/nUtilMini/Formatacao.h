#pragma once
// Text tidying of the low utility unit, offered again by nUtil under the same name: quotes and
// accent marks removed, accented Latin-1 letters made plain, blanks, hyphens and slashes treated
// as the caller asks. Only characters up to code 255 are mapped.
//
//   QString S = QStringLiteral("Ação Ñandu");
//   nUtilMini::LimparTexto(S);          // "Acao Nandu"
//   nUtilMini::LimparTexto(S, true);    // "AcaoNandu"
#include <QString>

namespace nUtilMini {

// Tidies Texto in place, character by character:
// - a blank is removed with RemoverEspacos;
// - '"', '\'', '`', '²', '³' and '´' are removed;
// - with Hifen a '-' is removed when RemoverEspacos is set, else it becomes a blank;
// - with RemoverBarra a '/' is removed;
// - 'ª' and 'º' become '.';
// - À-Ä Ç È-Ë Ì-Ï Ñ Ò-Ö Ù-Ü Ý become A C E I N O U Y, and the lower-case ones (ÿ included) a c
//   e i n o u y.
void LimparTexto(QString& Texto, bool RemoverEspacos = false, bool Hifen = false, bool RemoverBarra = false);

namespace detail {
// The plain letter of an accented Latin-1 letter of the tidying list above; 0 for any other
// character.
char16_t LetraSemAcento(char16_t C);
}  // namespace detail

}  // namespace nUtilMini
