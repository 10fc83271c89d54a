#pragma once
// Cuts a long rich text into pages for the report engine: the first page leaves the control as
// RTF text, the rest stays in it. A table that would overflow the page moves to the next part as
// a whole; a table taller than a page is cut between rows.
//
//   TStringStream Pagina;
//   bool Fim;
//   do {
//       Fim = TnUtilRichText::ExtractFirstPageToStream(Rich, Pagina);
//       Print(Pagina.Bytes());
//   } while (!Fim);
#include <QByteArray>
#include <QByteArrayList>

class TRichTextDocument;
class TStringStream;

class TnUtilRichText {
public:
    // Writes the first page as RTF into _AStream (emptied first, positioned at 0) and leaves only
    // the rest of the text in _ARichEdit. True when the text had only this page.
    static bool ExtractFirstPageToStream(TRichTextDocument& _ARichEdit, TStringStream& _AStream);
};

namespace nUtilRichText_U {
// Where one RTF line goes in the table-aware cut. A line with a document-header marker ("{\rtf",
// "{\font", "{\s", "{\f", "{\stylesheet") goes to both parts, but when it also holds a body
// marker ("{\plain", "{\par", "{\ri", "{\tx", "{\tb", "{\cell") it is cut before the earliest:
// the head goes to both, the rest to Primeira only. Any other line goes to Primeira while
// Preenchendo, else to Resto.
void DistribuirLinha(const QByteArray& Linha, bool Preenchendo, QByteArrayList& Primeira,
                     QByteArrayList& Resto);

// The table-aware cut of the whole text of _ARichEdit (see ExtractFirstPageToStream).
bool CortarComTabelas(TRichTextDocument& _ARichEdit, TStringStream& _AStream);
}  // namespace nUtilRichText_U
