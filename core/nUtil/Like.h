#pragma once
// The framework's wildcard matcher: "*" any run of characters (also none), "?" exactly one
// character, ">" as the first mask character inverts the result; every other character, and a
// ">" further on, is a literal. There is no escape character.
//
//   nUtil::Like("REL001", "rel*");              // true: case ignored without the flag
//   nUtil::Like("XYZ", ">A*");                  // true: does not start with "A"
//   nUtil::Like("A", "A??*");                   // true: see below
//   nUtil::LikeLista("REL001", "CAD*; REL*");   // true: the second mask matches
//
// Rules kept from the original matcher: an empty mask never matches (not even negated); when a
// "*" follows the last literal of the mask, the match succeeds once that literal is matched,
// whether or not the "?" of the mask's tail still find characters ("A" matches "A??*" and
// "A*?"; "" matches "?*").
//
// The cost is at most proportional to the text's length times the mask's length, whatever the
// mask: masks come from users and stored definitions.
#include <QChar>
#include <QString>

namespace nUtil {

// Whether Texto matches Mascara. Without CaseSensitive both are compared upper-cased by the
// locale's rules (rtl::AnsiUpperCase: accented letters too).
bool Like(const QString& Texto, const QString& Mascara, bool CaseSensitive = false);

// Whether Texto matches any mask of Mascaras, a list cut at each Separador; every mask is
// trimmed (rtl::Trim) before use and an empty one never matches. An empty list gives false.
bool LikeLista(const QString& Texto, const QString& Mascaras, QChar Separador = u';',
               bool CaseSensitive = false);

}  // namespace nUtil
