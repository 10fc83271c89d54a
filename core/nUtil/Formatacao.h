#pragma once
// Text shaping of the utility unit: fixed-width filling, word wrapping, splitting at blanks with
// bracketed groups, Portuguese title case, accent removal, tidying (body in nUtilMini), removal of
// edit-mask literals and identifiers made from captions. Positions are 1-based; character codes
// are Latin-1 (only characters up to code 255 are mapped).
//
//   nUtil::PreencherTexto("0", "42", 5, 1);                 // "00042"
//   nUtil::QuebrarLinhasCRLF("aaaa bbbb cccc", 6);          // "aaaa\r\nbbbb\r\ncccc"
//   nUtil::CapitalizarTexto("relatório de vendas do mês");  // "Relatório de Vendas do Mês"
//   nUtil::RemoverMascara("123.456.789-01", "000.000.000-00;1;_");  // "12345678901"
//   nUtil::TextoParaIdentificador("actSalvar Relatório");   // "actSalvar_Relatorio"
#include <QString>

#include "core/nTipos.h"
#include "core/nUtilMini/Formatacao.h"
#include "platform/rtl/Types.h"

namespace nUtil {

using nUtilMini::LimparTexto;

// --- Filling ----------------------------------------------------------------------------------------

// Texto cut or filled to exactly Tamanho characters; unchanged when Tamanho is negative. Alinhamento
// 0 keeps the start (fills or cuts at the end), 1 keeps the end (fills or cuts at the start), 2
// centres: a cut keeps the Tamanho characters from position (length - Tamanho) div 2 + 1, a fill
// goes alternately at the start and at the end, starting with the start. Any other alignment
// acts as 0. Only the first character of Preenchimento is used; an empty one fills with blanks.
QString PreencherTexto(const QString& Preenchimento, const QString& Texto, Integer Tamanho,
                       Integer Alinhamento);
// PreencherTexto with alignment 0 / 1.
QString PreencherDireita(const QString& Texto, Integer Tamanho, const QString& Preenchimento);
QString PreencherEsquerda(const QString& Texto, Integer Tamanho, const QString& Preenchimento);

// --- Wrapping and splitting -------------------------------------------------------------------------

// Texto with Quebra inserted so that lines stay near Coluna characters. A line is walked until a
// break character (one of CaracteresQuebra) has been seen and more than Coluna characters have
// been counted; if the text goes on, the line is cut at the last break character seen: a blank
// there is replaced by Quebra, any other break character keeps its place and Quebra follows it.
// A Quebra already in the text starts a new line (its last character counting as the first of
// that line). A line without break characters is never cut. Unchanged when Coluna <= 0.
QString QuebrarLinhas(const QString& Texto, const QString& Quebra, const QString& CaracteresQuebra,
                      Integer Coluna);
// QuebrarLinhas with CR LF, breaking at tab, blank, "," and "-".
QString QuebrarLinhasCRLF(const QString& Texto, Integer Coluna);

// The parts of Texto separated by blanks, a bracketed group being one item with its brackets and
// inner blanks: "a [b c] d" gives "a", "[b c]", "d". A "[" also ends the item before it; an
// unclosed "[" makes the rest of the text one item. Empty items are not added.
TnStringArray QuebrarTextoColchetes(const QString& Texto);

// --- Case and characters ----------------------------------------------------------------------------

// Texto in Portuguese title case. Words are runs of letters (an "&" after a non-blank belongs to
// the word: "P&D"); every other character stands alone and is kept. Words all in upper case stay
// (acronyms), "eSocial" and "DeSTDA" stay as written, "com por da das de do dos para até em no na
// nos nas sem à ao ou cada sobre" become lower case, and so do the articles "a as é o os" after a
// blank; other one-letter words stay as written; every other word gets its first letter in upper
// case and the rest in lower case. The first word is only kept as written or capitalised. List
// words are recognised ignoring ASCII case; case changes follow the locale's rules.
QString CapitalizarTexto(const QString& Texto);

// Texto with À-Ä Ç È-Ë Ì-Ï Ò-Ö Ù-Ü (and the lower-case ones) made plain, and the accent marks '`'
// and '´' made blanks. Ñ, ñ, Ý, ý and ÿ stay (LimparTexto changes them).
QString RemoverAcentos(const QString& Texto);

// Texto without the literal characters of EditMask, an edit mask in the platform's format (mask
// characters, ";" and "0" when literals are not saved, ";" and the blank character, "_" by
// default). Each literal position of the mask (plain, escaped with "\", ":" and "/") deletes the
// character at the current position; each input position (L l A a C c 0 9 #) moves past one;
// the directives ! > < move nothing. Then the blank characters are removed from the end (from the
// start when the mask starts with the "!" directive), and any other blank character left becomes
// a blank. Texto is returned unchanged when it is empty, the mask is empty or does not save
// literals, or the mask holds at least as many "9" as Texto has characters (taken as unmasked).
QString RemoverMascara(const QString& Texto, const QString& EditMask);

// --- Identifiers ------------------------------------------------------------------------------------

// Makes Texto a valid identifier in place, character by character: ASCII letters and "_" stay,
// digits stay except at the first position, accented letters become plain as in LimparTexto, and
// every other character becomes "_" ("1º Relatório" gives "___Relatorio").
void AjustarParaIdentificador(QString& Texto);
// A copy of Texto made valid by AjustarParaIdentificador.
QString TextoParaIdentificador(const QString& Texto);

}  // namespace nUtil
