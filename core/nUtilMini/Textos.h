#pragma once
// Text, token and list helpers of the low utility unit: separated lists, tokens, searches in
// arrays and string lists, character filters, the message routine of the lower units and a file
// stream that keeps text as one byte per character. nUtil offers them again under the same names.
//
//   QString Lista;
//   nUtilMini::ConcatenarComSeparador(Lista, "a", ";");           // "a"
//   nUtilMini::ConcatenarComSeparador(Lista, "A", ";", true);     // still "a": already an item
//   const TnStringArray Partes = nUtilMini::StrToStrArray("a;;b", ";");  // "a", "", "b"
//
// Positions are 1-based. Case-insensitive comparisons fold ASCII letters only, unless a routine
// says locale. Separators may be of any length; an empty separator never matches.
#include <QByteArray>
#include <QString>

#include "core/nTipos.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Types.h"

class TStrings;

namespace nUtilMini {

// --- Separators and tokens --------------------------------------------------------------------------

// Appends Texto to S, with Separador between when S is not empty; an empty Texto still adds the
// separator then. With SemRepetir nothing is appended when Texto is already a whole item of S
// (ASCII case ignored): "ab" is an item of "x;ab;y" but not of "xab;y".
void ConcatenarComSeparador(QString& S, const QString& Texto, const QString& Separador,
                            bool SemRepetir = false);
// Antes + Valor + Depois when Valor is not empty, else an empty text.
QString ConcatenarSeNaoVazio(const QString& Antes, const QString& Valor, const QString& Depois);

// The text of S before the first Separador; S loses it and the separator. Without a separator the
// whole S is returned and S becomes empty.
QString RetirarToken(QString& S, const QString& Separador);
// The token RetirarToken would cut, S unchanged.
QString PegarPrimeiroToken(const QString& S, const QString& Separador);
// The text from Posicao up to the next Separador (to the end when none follows); Posicao moves
// past that separator, or to Length(S) + 1.
QString PegarTokenNaPosicao(const QString& S, Integer& Posicao, const QString& Separador);
// The text of S after its last Separador; S keeps the text before it. Without a separator the
// whole S is returned and S becomes empty.
QString RetirarUltimoToken(QString& S, const QString& Separador);
// The text after the last Separador that starts at or before Posicao, up to Posicao; Posicao moves
// to the character before that separator (0 when there is none, the token then being the text up
// to Posicao).
QString PegarUltimoTokenNaPosicao(const QString& S, Integer& Posicao, const QString& Separador);

// Position of the last occurrence of SubTexto in Texto (exact); Length(Texto) when there is none,
// Length(Texto) + 1 for an empty SubTexto.
Integer LastPos(const QString& SubTexto, const QString& Texto);
// Position of the last occurrence that starts at or before Inicio; Inicio itself when there is
// none (or SubTexto is empty); 0 when Texto is empty.
Integer LastPosEx(const QString& SubTexto, const QString& Texto, Integer Inicio);

// The pieces of Texto between separators: "a;;b" gives "a", "", "b"; ";a" gives "", "a"; a
// separator at the very end adds no empty piece ("a;b;" gives "a", "b"; ";" gives one empty
// piece); an empty text gives none.
TnStringArray StrToStrArray(const QString& Texto, const QString& Separador);
// The same pieces converted with StrToInt: EConvertError for a piece that is not an integer,
// an empty piece included.
TnIntegerArray StrToIntArray(const QString& Texto, const QString& Separador);
// The items joined with ";" / with Separador; no items give an empty text.
QString JuntarTexto(const TnStringArray& Textos);
QString JuntarTextoSeparador(const TnStringArray& Textos, const QString& Separador);
// The part of Texto between the first Inicio and the first Fim after it, both found ignoring
// ASCII case; an empty text when either is missing.
QString PegarTextoEntre(const QString& Texto, const QString& Inicio, const QString& Fim);

// --- Arrays and lists -------------------------------------------------------------------------------

// Texto equals an item, ignoring ASCII case (CompareText).
bool TextoEmArray(const QString& Texto, const TnStringArray& Itens);
bool TextoEmStrArray(const QString& Texto, const TnStringArray& Itens);
// Any of Valores is in Itens, as by TextoEmArray.
bool AlgumTextoEmArray(const TnStringArray& Valores, const TnStringArray& Itens);
// Index of Texto in Itens, or -1. IgnorarCase compares with CompareText, else CompareStr.
// Ordenado: binary search of an array sorted by that comparison; otherwise linear from 0.
Integer IndexOfStrArray(const QString& Texto, const TnStringArray& Itens, bool IgnorarCase, bool Ordenado);
bool InteiroEmArray(Integer Valor, const TnIntegerArray& Itens);
// The item, or an empty text when Indice is outside 0 .. last.
QString PegarItemArray(const TnStringArray& Itens, Integer Indice);
// Index of Texto by the list's own IndexOf (its case and sort rules); when absent Texto is added
// and its new index returned. -1 without a list.
Integer AddUnico(TStrings* Lista, const QString& Texto);
// Index of the first item that begins with Prefixo, or -1 (and -1 without a list). A sorted
// TStringList is searched by halves comparing with AnsiCompareText; then only a list accepting
// duplicates is sure to give the first such item. Other lists are searched from the start,
// ignoring ASCII case; an empty Prefixo finds the first empty item.
Integer IndexOfPrefixo(const TStrings* Lista, const QString& Prefixo);

// --- Character filters ------------------------------------------------------------------------------

// Only '0'..'9' of Texto, in order; Padrao when none is left.
QString SomenteNumeros(const QString& Texto, const QString& Padrao = QString());
// Only '0'..'9', ',', '-' and '.'; Padrao when none is left.
QString SomenteNumerosSinais(const QString& Texto, const QString& Padrao = QString());
// Only 'A'..'Z', 'a'..'z' and, unless SomenteLetras, '0'..'9' (accented letters are dropped);
// Padrao when none is left.
QString SomenteLetrasNumeros(const QString& Texto, const QString& Padrao = QString(),
                             bool SomenteLetras = false);
// Texto without any occurrence of Caracter (exact).
QString RemoverCaracter(const QString& Texto, QChar Caracter);
// Occurrences of Caracter in Texto; without CaseSensitive ASCII letters match either case.
Integer ContarCaracter(QChar Caracter, const QString& Texto, bool CaseSensitive);

// --- Message routine --------------------------------------------------------------------------------

// The routine through which MostrarMensagem shows a text; the dialogs unit installs its own when
// it starts.
using TMostrarMensagemProc = void (*)(const QString& Msg);
TMostrarMensagemProc MostrarMensagemProc();
// Installs Proc (nullptr: none) and returns the previous one.
TMostrarMensagemProc SetMostrarMensagemProc(TMostrarMensagemProc Proc);
// Shows Texto through the installed routine, or the platform's ShowMessage when none is.
void MostrarMensagem(const QString& Texto);

}  // namespace nUtilMini

// --- ANSI text stream -------------------------------------------------------------------------------

// A file stream for text stored as one byte per character (Windows-1252). The text overloads
// convert; the byte overloads, and the inherited ones, move bytes unchanged. Errors are the file
// stream's.
//
//   TnFileStreamNotUnicode Arquivo(Nome, fmCreate);
//   Arquivo.Write(QStringLiteral("Ação"));   // 4 bytes: 41 E7 E3 6F
class TnFileStreamNotUnicodeMini : public TFileStream {
public:
    using TFileStream::TFileStream;
    const char* ClassName() const override { return "TnFileStreamNotUnicodeMini"; }

    using TFileStream::Read;
    using TFileStream::Write;
    // Reads up to Count bytes and sets Texto to them as characters; returns the bytes read,
    // which is also the number of characters.
    Int64 Read(QString& Texto, Int64 Count);
    Int64 Read(QByteArray& Bytes, Int64 Count);
    // Writes the first Count characters of Texto (all of them when Count is negative) as
    // Windows-1252 bytes, characters outside the page as '?'; returns the bytes written.
    Int64 Write(const QString& Texto, Int64 Count = -1);
    // Writes the bytes unchanged.
    Int64 Write(const QByteArray& Bytes);
    // A narrow literal is ambiguous between text and bytes: say which.
    Int64 Write(const char*) = delete;
};
