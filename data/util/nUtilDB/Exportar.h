#pragma once
// Dataset exports: an HTML table a spreadsheet opens (the visible fields), a fixed-width text
// table with optional side files for blob fields, a "|"-delimited file, and a fixed-width text in
// memory. Files are Windows-1252 without a byte order mark, lines end in CR LF.
//
// Numbers: a BCD or FMTBcd field that is not null is written with as many decimals as its size
// ("0.00" for size 2, the decimal separator of rtl::FormatSettings); the HTML table does the same
// for every numeric field with a size. Other values are the fields' edit texts.
//
//   nUtilDB::ExportarDataSetDelimitado(D, "/tmp/clientes.txt");   // "CODIGO|NOME" then "1|Ana" ...
#include <QString>

#include "platform/classes/Component.h"

class TDataSet;

namespace nUtilDB {

// & < > " as entities, characters outside Windows-1252 as character references.
QString EscaparHtml(const QString& Texto);

// "align=\"Right\"", "align=\"Center\"" or "" (left) for an HTML cell.
QString AtributoAlinhamento(TAlignment Alinhamento);

// Asks for a file (save dialog "Exportar em Arquivo", in the program folder) and writes the
// visible fields of every record as an HTML table headed by Titulo, whatever extension was
// chosen; nothing when cancelled. A file already there is replaced only once the new one is
// complete. Texts are escaped (& < > " and characters outside
// Windows-1252 as character references). Controls are disabled while the records are walked; the
// dataset ends after its last record. The file is written only once every record is read.
void ExportarEmArquivo(TDataSet* DataSet, const QString& Titulo);

// Every field in columns as wide as the larger of its display width and its name, padded by its
// alignment and joined by "|": a header of upper-cased names, then one line per record. An empty
// NomeArquivo is nUtil::PegarDirTemp() (created when missing) + owner name + dataset name +
// "yymmddhhnnsszzz" + ".txt".
// With ExportarBlobs each blob field (not wide memos) gets a side file, "a.OBS.txt" beside
// "a.txt", holding per record the length of its 8-bit text as eight digits and the text (a final
// #0 dropped). A side file that fails to write is closed and left out from then on. The current
// record comes back on every path, and every file is closed.
void ExportarDataSetTexto(TDataSet* DataSet, const QString& NomeArquivo, bool ExportarBlobs);

// Upper-cased field names joined by "|", then each record's values joined by "|". The file is
// written only once every record is read; the dataset ends after its last record.
void ExportarDataSetDelimitado(TDataSet* DataSet, const QString& NomeArquivo);

// Field names padded to their display widths and joined by "|", CR LF, then CR LF before each
// record's line (RegistroParaTexto): no line break after the last record. The dataset ends after
// its last record.
QString DataSetParaTexto(TDataSet* DataSet);

}  // namespace nUtilDB
