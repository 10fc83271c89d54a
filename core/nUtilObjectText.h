#pragma once
// A component to and from the text form of component streams, through strings, streams and
// files.
//
// The text form in a QString: a text written as UTF-8 after a byte-order mark (names beyond
// ASCII) is held without the mark; LerComponenteTexto writes such a text back as UTF-8 with the
// mark, and plain ASCII as it is. Files keep the bytes the writer produced.
#include <QString>

#include "platform/classes/Filer.h"

class TComponent;
class TStream;

namespace nUtilObjectText {
// Reads a component in either form (binary "TPF0" or text) from AStream's position: into ARoot
// when given, else as a new instance of the registered class the stream names, which belongs to
// the caller. AOpcoes can restrict the classes the stream may name. EReadError for a stream in
// neither form and for bad data.
TComponent* LerComponente(TStream& AStream, TComponent* ARoot = nullptr, const TReadOptions& AOpcoes = {});
TComponent* LerComponenteTexto(const QString& ATexto, TComponent* ARoot = nullptr, const TReadOptions& AOpcoes = {});
// The file opened for reading, no root.
TComponent* LerComponenteArquivo(const QString& ANomeArquivo, const TReadOptions& AOpcoes = {});

// Writes AComponente's text form at AStream's position, only what differs from AAncestral
// (nullptr: from the defaults), and leaves the position at the start of the written text.
void GravarComponenteStream(TComponent* AComponente, TStream& AStream, TComponent* AAncestral = nullptr);
// The text form against AAncestral; without one (nullptr), against a fresh instance of the
// component's own class created with no owner (or the defaults when the class has no factory).
QString ComponenteParaTexto(TComponent* AComponente, TComponent* AAncestral = nullptr);
// Creates or truncates the file and writes the text form, the ancestor as ComponenteParaTexto.
void GravarComponenteArquivo(TComponent* AComponente, const QString& ANomeArquivo, TComponent* AAncestral = nullptr);

// The file's content as text, a binary component file first converted to the text form; the
// bytes are read as Windows-1252.
QString LerArquivoComoTexto(const QString& ANomeArquivo);

// The class name of a text form: "" without a blank, when the first word is not "object" or
// "inherited" (any letter case), or without a CR LF; else the rest of the first line after the
// first blank, from two characters after a ":" when it holds one.
QString PegarNomeClasse(const QString& ATexto);
}  // namespace nUtilObjectText
