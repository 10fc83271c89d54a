#pragma once
// The demo report of the viewer: a .nhz written the way the report engine writes a page store,
// then packed into the container. Its pages show texts in every alignment, shapes, a picture,
// barcodes, a chart, a rich text, a listing, and a separator caption on each page.
//
//   const QString Erro = lorvikdemo::GravarRelatorioDemo("/tmp/demo.nhz");   // "" when written
#include <QString>
#include <QStringList>

namespace lorvikdemo {

// The separator captions of the pages, in page order (one page each).
QStringList SeparadoresDemo();
// Writes the demo report to Arquivo (replaced when it exists). Empty when it was written,
// otherwise the reason. Needs a Qt GUI application (fonts, pictures, the chart's renderer).
QString GravarRelatorioDemo(const QString& Arquivo);

}  // namespace lorvikdemo
