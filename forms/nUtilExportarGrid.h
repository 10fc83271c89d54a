#pragma once
// Writers of a grid's table: the grid's visible columns (titles and the fields' display texts)
// of every record of its dataset, as a Word document (RTF), an Excel workbook (an HTML table),
// an HTML page, a CSV text (";") or an XML text. The consultation grid form's export menu uses
// them.
//
//   TnExportadorGridCSV W;
//   W.Grid = Form->nDBGrid();
//   W.Caption = Form->Caption();
//   W.FileName = "/tmp/clientes.csv";
//   W.Exportar();
//
// A file is written whole or not at all: the text goes to a temporary file beside the target,
// which replaces the target only once complete; a failure leaves the target as it was and raises
// EnExportacaoGrid ("Não foi possível gravar o arquivo ..."). HTML, Excel and CSV are Windows-1252
// (other characters as character references in HTML, "?" in CSV), XML UTF-8, RTF ASCII with
// Unicode escapes. The dataset's controls are disabled while its records are walked; the current
// record comes back. Main thread only.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/rtl/Exceptions.h"

class QSaveFile;
class TDBGrid;
class TDataSet;

TARNEX_DECLARE_EXCEPTION(EnExportacaoGrid, Exception)

namespace nUtilExportarGrid {
// Runs AGravar with a temporary name in ArquivoDestino's folder, then renames that file over
// ArquivoDestino; when AGravar raises or the rename fails, the temporary file is removed and the
// target stays as it was (EnExportacaoGrid, or AGravar's error).
void GravarAtomico(const QString& ArquivoDestino, const std::function<void(const QString& ATemporario)>& AGravar);
}  // namespace nUtilExportarGrid

class TnExportadorGrid {
public:
    TnExportadorGrid();
    virtual ~TnExportadorGrid();
    TnExportadorGrid(const TnExportadorGrid&) = delete;
    TnExportadorGrid& operator=(const TnExportadorGrid&) = delete;

    TDBGrid* Grid = nullptr;
    // The document's title.
    QString Caption;
    QString FileName;

    // Writes FileName; raises without a grid, a dataset or a file name.
    void Exportar();

protected:
    // The parts of the text, in order.
    virtual void Inicio(const QStringList& ATitulos) = 0;
    virtual void Linha(const QStringList& ATextos) = 0;
    virtual void Fim() = 0;
    // What the writer produces: text encoded as the format's code page, or bytes as they are.
    void Escrever(const QString& ATexto);
    void EscreverBytes(const QByteArray& ABytes);
    // Encodes Escrever's texts in UTF-8 instead of Windows-1252.
    bool Utf8 = false;
    // The field names and widths (pixels) of the columns written.
    const QStringList& Campos() const { return FCampos; }
    const QList<int>& Larguras() const { return FLarguras; }

private:
    void Descarregar();
    std::unique_ptr<QSaveFile> FArquivo;
    QByteArray FBuffer;
    QStringList FCampos;
    QList<int> FLarguras;
};

// RTF through the rich-text engine: the caption as a bold paragraph, then one table.
class TnExportadorGridWord : public TnExportadorGrid {
public:
    TnExportadorGridWord();
    ~TnExportadorGridWord() override;

protected:
    void Inicio(const QStringList& ATitulos) override;
    void Linha(const QStringList& ATextos) override;
    void Fim() override;

private:
    struct TDocumento;
    std::unique_ptr<TDocumento> FDoc;
};

// An HTML page titled DocTitle with one table.
class TnExportadorGridHTML : public TnExportadorGrid {
public:
    QString DocTitle;

protected:
    void Inicio(const QStringList& ATitulos) override;
    void Linha(const QStringList& ATextos) override;
    void Fim() override;
};

// The HTML table a spreadsheet opens, headed by the caption; AutoFit leaves the column widths to
// it (otherwise the grid's widths are written).
class TnExportadorGridExcel : public TnExportadorGridHTML {
public:
    bool AutoFit = false;

protected:
    void Inicio(const QStringList& ATitulos) override;
};

// A header of titles, then a line per record; a text holding the separator, a quote, a line
// break or blanks at its ends is quoted (quotes doubled). Lines end in CR LF.
class TnExportadorGridCSV : public TnExportadorGrid {
public:
    QChar ExportSeparator = u';';

protected:
    void Inicio(const QStringList& ATitulos) override;
    void Linha(const QStringList& ATextos) override;
    void Fim() override {}
};

// <Tabela titulo="..."> with <Colunas> (field and title) and a <Registro> of <Campo> per record;
// characters XML 1.0 cannot hold are left out.
class TnExportadorGridXML : public TnExportadorGrid {
public:
    TnExportadorGridXML() { Utf8 = true; }

protected:
    void Inicio(const QStringList& ATitulos) override;
    void Linha(const QStringList& ATextos) override;
    void Fim() override;
};
