/*
 * Exports the visible, field-bound columns of a grid's open dataset to a file, one format per
 * exporter class. Exportar drives the work: it calls Inicio once with the column titles, Linha
 * once per record and Fim at the end. The formats hand their output to Escrever or EscreverBytes,
 * which collect it in FBuffer, and Descarregar moves that into the QSaveFile. The target is
 * replaced only by the commit that ends Exportar, so a failure on the way leaves the old file in
 * place. GravarAtomico gives a similar guarantee to a callback that writes to a path by itself.
 */
#include "forms/nUtilExportarGrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>
#include <vector>

#include "data/util/nUtilDB/Exportar.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/richtext/Rtf.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/DBGrids.h"


namespace {
const QString CRLF = QStringLiteral("\r\n");
// Flush threshold in bytes (1,048,576), not a limit: the buffer passes it by whatever the last
// piece added.
constexpr qsizetype TamanhoBuffer = 1 << 20;

// The two-argument arg() fills both places in one pass, so a file name that itself contains "%2"
// is left intact.
[[noreturn]] void FalhaGravacao(const QString& AArquivo, const QString& AMotivo) {
    throw EnExportacaoGrid(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(AArquivo, AMotivo));
}

// HTML text of a cell: entities, line breaks as <br>.
QString Html(const QString& ATexto) {
    // Escaping has to come first, or the "<" and ">" of the inserted <br> would be escaped as
    // well.
    QString R = nUtilDB::EscaparHtml(ATexto);
    // The pair goes before the single characters: "a\r\nb" gives "a<br>b", while the other order
    // would give two breaks.
    R.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    R.replace(u'\n', QLatin1String("<br>"));
    R.replace(u'\r', QLatin1String("<br>"));
    return R;
}

// XML text: the five entities, CR and LF as references (a reader keeps them), characters XML 1.0
// cannot hold left out.
QString Xml(const QString& ATexto) {
    QString R;
    R.reserve(ATexto.size());
    for (qsizetype I = 0; I < ATexto.size(); ++I) {
        const QChar C = ATexto[I];
        switch (C.unicode()) {
            case u'&': R += QLatin1String("&amp;"); break;
            case u'<': R += QLatin1String("&lt;"); break;
            case u'>': R += QLatin1String("&gt;"); break;
            case u'"': R += QLatin1String("&quot;"); break;
            case u'\'': R += QLatin1String("&apos;"); break;
            case u'\r': R += QLatin1String("&#13;"); break;
            case u'\n': R += QLatin1String("&#10;"); break;
            case u'\t': R += C; break;
            default:
                // A valid surrogate pair is copied whole and the index skips its second half. A
                // lone half fails the next test too and is dropped, as are control characters
                // below 0x20 other than those handled above.
                if (C.isHighSurrogate() && I + 1 < ATexto.size() && ATexto[I + 1].isLowSurrogate()) {
                    R += C;
                    R += ATexto[++I];
                } else if (C.unicode() >= 0x20 && !C.isSurrogate() && C.unicode() != 0xFFFE && C.unicode() != 0xFFFF) {
                    R += C;
                }
        }
    }
    return R;
}

// Quotes a field only when it needs it: separator, quote, line break, or white space at either
// end. With ";" as separator, a;b"c becomes "a;b""c", while an empty text stays empty and
// unquoted.
QString Csv(const QString& ATexto, QChar ASeparador) {
    const bool Aspas = ATexto.contains(ASeparador) || ATexto.contains(u'"') || ATexto.contains(u'\r') ||
                       ATexto.contains(u'\n') || (!ATexto.isEmpty() && (ATexto.front().isSpace() || ATexto.back().isSpace()));
    if (!Aspas) {
        return ATexto;
    }
    QString R = ATexto;
    R.replace(u'"', QLatin1String("\"\""));
    return u'"' + R + u'"';
}
}  // namespace

namespace nUtilExportarGrid {

// AGravar receives the path of an existing empty file and must have finished with it on return,
// since the file is then renamed over the destination. If it throws, the temporary file is
// removed, the exception goes on to the caller and the destination is untouched.
void GravarAtomico(const QString& ArquivoDestino, const std::function<void(const QString& ATemporario)>& AGravar) {
    const QFileInfo Destino(ArquivoDestino);
    QString Temporario;
    {
        // Created in the destination's own folder, so the later rename stays within one file
        // system. The extension is repeated at the end for writers that choose a format by it:
        // "rel.pdf" gives ".rel.pdf.", six generated characters and ".pdf".
        QTemporaryFile T(Destino.absolutePath() + QStringLiteral("/.") + Destino.fileName() +
                         QStringLiteral(".XXXXXX.") + Destino.suffix());
        if (!T.open()) {
            FalhaGravacao(ArquivoDestino, T.errorString());
        }
        // Without this the file would be deleted when T leaves the block. From here on each
        // failure path has to remove it explicitly.
        T.setAutoRemove(false);
        Temporario = T.fileName();
    }
    try {
        AGravar(Temporario);
    } catch (...) {
        QFile::remove(Temporario);
        throw;
    }
    if (std::rename(QFile::encodeName(Temporario).constData(), QFile::encodeName(Destino.absoluteFilePath()).constData()) !=
        0) {
        QFile::remove(Temporario);
        FalhaGravacao(ArquivoDestino, QStringLiteral("o arquivo não pôde ser substituído"));
    }
}

}  // namespace nUtilExportarGrid

// ---- The writer ------------------------------------------------------------------------------------

TnExportadorGrid::TnExportadorGrid() = default;
TnExportadorGrid::~TnExportadorGrid() = default;

// Encodes at once, so FBuffer holds bytes ready for the file. Utf8 has to agree with the encoding
// that the format declares in its own header text.
void TnExportadorGrid::Escrever(const QString& ATexto) {
    FBuffer += Utf8 ? ATexto.toUtf8() : rtl::codepage::Encode(ATexto);
    if (FBuffer.size() >= TamanhoBuffer) {
        Descarregar();
    }
}

// For bytes already encoded. They go behind any pending text, which keeps the output in order, and
// are flushed at once, so callers should pass large blocks.
void TnExportadorGrid::EscreverBytes(const QByteArray& ABytes) {
    FBuffer += ABytes;
    Descarregar();
}

void TnExportadorGrid::Descarregar() {
    if (FBuffer.isEmpty()) {
        return;
    }
    // A short write counts as a failure too. The buffer is cleared only after everything was
    // accepted.
    if (FArquivo->write(FBuffer) != FBuffer.size()) {
        FalhaGravacao(FileName, FArquivo->errorString());
    }
    FBuffer.clear();
}

void TnExportadorGrid::Exportar() {
    TDataSet* D = Grid != nullptr && Grid->DataSource() != nullptr ? Grid->DataSource()->DataSet() : nullptr;
    if (D == nullptr || !D->Active()) {
        throw EnExportacaoGrid(QStringLiteral("Exportar: a grade não tem dados abertos."));
    }
    if (FileName.isEmpty()) {
        throw EnExportacaoGrid(QStringLiteral("Exportar: nenhum arquivo informado."));
    }
    // Campos, Titulos, FCampos and FLarguras run in parallel: one index means the same exported
    // column in all four. It is not the grid's column index, because hidden columns and those
    // without a field are skipped.
    std::vector<TField*> Campos;
    QStringList Titulos;
    FCampos.clear();
    FLarguras.clear();
    for (Integer I = 0; I < Grid->Columns()->Count(); ++I) {
        TColumn* C = Grid->Columns()->Items(I);
        if (C->Visible() && C->Field() != nullptr) {
            Campos.push_back(C->Field());
            Titulos << C->Title()->Caption();
            FCampos << C->FieldName();
            FLarguras << C->Width();
        }
    }
    FArquivo = std::make_unique<QSaveFile>(FileName);
    // Runs on every exit, after a successful commit as well, so the next export starts with no
    // file and an empty buffer.
    struct TFechar {
        TnExportadorGrid* W;
        ~TFechar() {
            // Not committed: the temporary file goes, the target stays as it was.
            W->FArquivo.reset();
            W->FBuffer.clear();
        }
    } Fechar{this};
    if (!FArquivo->open(QIODevice::WriteOnly)) {
        FalhaGravacao(FileName, FArquivo->errorString());
    }
    Inicio(Titulos);
    {
        // Keeps the bound controls from following the cursor through every record.
        D->DisableControls();
        const TBookmark Marca = D->GetBookmark();
        struct TVolta {
            TDataSet* D;
            TBookmark Marca;
            ~TVolta() {
                // This destructor may run while another exception is unwinding, where a second one
                // escaping would end the program. EnableControls stays outside the try so that a
                // failed return to the old record still releases the controls.
                try {
                    if (D->BookmarkValid(Marca)) {
                        D->GotoBookmark(Marca);
                    }
                } catch (...) {
                }
                D->EnableControls();
            }
        } Volta{D, Marca};
        QStringList Textos;
        // With no records Linha is never called, and the file holds just what Inicio and Fim
        // write.
        for (D->First(); !D->Eof(); D->Next()) {
            Textos.clear();
            for (TField* F : Campos) {
                Textos << F->DisplayText();
            }
            Linha(Textos);
        }
    }
    Fim();
    // Needed before the commit: an export of 300 KB of text never reaches the threshold and is
    // still entirely in FBuffer here.
    Descarregar();
    if (!FArquivo->commit()) {
        FalhaGravacao(FileName, FArquivo->errorString());
    }
}

// ---- Word ------------------------------------------------------------------------------------------

// The table's RTF is streamed row by row: a document of 100,000 rows would cost more to build than
// to write.
struct TnExportadorGridWord::TDocumento {
    std::unique_ptr<rtl::TRtfTableStream> Rtf;
    // RTF bytes waiting to be written, kept apart from FBuffer because they must not pass through
    // the text encoding of Escrever.
    QByteArray Buffer;
};

TnExportadorGridWord::TnExportadorGridWord() = default;
// Defined after TDocumento because destroying the owned pointer needs the complete type.
TnExportadorGridWord::~TnExportadorGridWord() = default;

void TnExportadorGridWord::Inicio(const QStringList& ATitulos) {
    QTextDocument Doc;
    Doc.setUndoRedoEnabled(false);
    QTextCharFormat Negrito;
    Negrito.setFontWeight(QFont::Bold);
    QTextCursor(&Doc).insertText(Caption, Negrito);
    QTextTableFormat Formato;
    Formato.setBorder(1);
    Formato.setCellPadding(2);
    Formato.setCellSpacing(0);
    FDoc = std::make_unique<TDocumento>();
    // The format list is in the order used by the Row calls: 0, bold, for the titles and 1, plain,
    // for the records.
    FDoc->Rtf = std::make_unique<rtl::TRtfTableStream>(Doc, Formato, static_cast<int>(ATitulos.size()),
                                                       QList<QTextCharFormat>{Negrito, QTextCharFormat()});
    FDoc->Buffer = FDoc->Rtf->Begin();
    FDoc->Rtf->Row(FDoc->Buffer, ATitulos, 0);
}

void TnExportadorGridWord::Linha(const QStringList& ATextos) {
    FDoc->Rtf->Row(FDoc->Buffer, ATextos, 1);
    // Rows are gathered here because EscreverBytes flushes on each call; passing them singly would
    // cost one file write per row.
    if (FDoc->Buffer.size() >= TamanhoBuffer) {
        EscreverBytes(FDoc->Buffer);
        FDoc->Buffer.clear();
    }
}

// Adds the closing RTF and writes the remainder, whatever its size. After a failed export FDoc
// stays until the next Inicio replaces it.
void TnExportadorGridWord::Fim() {
    FDoc->Buffer += FDoc->Rtf->End();
    EscreverBytes(FDoc->Buffer);
    FDoc.reset();
}

// ---- Excel -----------------------------------------------------------------------------------------

void TnExportadorGridExcel::Inicio(const QStringList& ATitulos) {
    // The caption row spans all columns, so the title count is its colspan.
    const QString N = QString::number(ATitulos.size());
    QString T = QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
                               "</head><body>") +
                CRLF + QStringLiteral("<table border=\"1\" cellpadding=\"2\" cellspacing=\"0\">") + CRLF +
                QStringLiteral("<tr><td colspan=\"") + N + QStringLiteral("\" align=\"Center\"><b>") + Html(Caption) +
                QStringLiteral("</b></td></tr>") + CRLF + QStringLiteral("<tr>");
    for (qsizetype I = 0; I < ATitulos.size(); ++I) {
        // Without AutoFit the grid's own column width is used: 120 gives <th width="120">.
        T += AutoFit ? QStringLiteral("<th>") : QStringLiteral("<th width=\"%1\">").arg(Larguras().value(I));
        T += Html(ATitulos[I]) + QStringLiteral("</th>");
    }
    Escrever(T + QStringLiteral("</tr>") + CRLF);
}

// ---- HTML ------------------------------------------------------------------------------------------

void TnExportadorGridHTML::Inicio(const QStringList& ATitulos) {
    QString T = QStringLiteral("<!DOCTYPE html>") + CRLF +
                QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">") +
                QStringLiteral("<title>") + Html(DocTitle) + QStringLiteral("</title></head>") + CRLF +
                QStringLiteral("<body><table border=\"1\" cellpadding=\"2\" cellspacing=\"0\">") + CRLF +
                QStringLiteral("<tr>");
    for (const QString& Titulo : ATitulos) {
        T += QStringLiteral("<th>") + Html(Titulo) + QStringLiteral("</th>");
    }
    Escrever(T + QStringLiteral("</tr>") + CRLF);
}

void TnExportadorGridHTML::Linha(const QStringList& ATextos) {
    QString T = QStringLiteral("<tr>");
    for (const QString& Texto : ATextos) {
        T += QStringLiteral("<td>") + Html(Texto) + QStringLiteral("</td>");
    }
    Escrever(T + QStringLiteral("</tr>") + CRLF);
}

// Closes the table, body and html elements that Inicio left open.
void TnExportadorGridHTML::Fim() {
    Escrever(QStringLiteral("</table></body></html>") + CRLF);
}

// ---- CSV -------------------------------------------------------------------------------------------

void TnExportadorGridCSV::Inicio(const QStringList& ATitulos) {
    // Titles are an ordinary line, so they get the same quoting and separator as the records.
    Linha(ATitulos);
}

void TnExportadorGridCSV::Linha(const QStringList& ATextos) {
    QString T;
    for (qsizetype I = 0; I < ATextos.size(); ++I) {
        // The separator goes only between fields, and an empty field keeps its place: "a", "" and
        // "c" give a;;c with ";" as separator.
        if (I > 0) {
            T += ExportSeparator;
        }
        T += Csv(ATextos[I], ExportSeparator);
    }
    Escrever(T + CRLF);
}

// ---- XML -------------------------------------------------------------------------------------------

void TnExportadorGridXML::Inicio(const QStringList& ATitulos) {
    QString T = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tabela titulo=\"") + Xml(Caption) +
                QStringLiteral("\">\n  <Colunas>\n");
    for (qsizetype I = 0; I < ATitulos.size(); ++I) {
        // The field name comes from the list Exportar filled in step with the titles; value()
        // gives an empty text instead of failing if the index is beyond it.
        T += QStringLiteral("    <Coluna campo=\"") + Xml(Campos().value(I)) + QStringLiteral("\" titulo=\"") +
             Xml(ATitulos[I]) + QStringLiteral("\"/>\n");
    }
    Escrever(T + QStringLiteral("  </Colunas>\n"));
}

void TnExportadorGridXML::Linha(const QStringList& ATextos) {
    QString T = QStringLiteral("  <Registro>\n");
    for (qsizetype I = 0; I < ATextos.size(); ++I) {
        // The field name is an attribute value, not an element name, so names with blanks or a
        // leading digit still give well-formed XML.
        T += QStringLiteral("    <Campo nome=\"") + Xml(Campos().value(I)) + QStringLiteral("\">") + Xml(ATextos[I]) +
             QStringLiteral("</Campo>\n");
    }
    Escrever(T + QStringLiteral("  </Registro>\n"));
}

void TnExportadorGridXML::Fim() {
    Escrever(QStringLiteral("</Tabela>\n"));
}
