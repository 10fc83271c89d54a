#pragma once
// The text of the code editor frame's first editor (the project's) replaced as if typed, for
// suites whose other headers clash with the editor's.
#include <QString>

class TnFraCompilador;

namespace codeframetest {

void EscreverNoEditor(TnFraCompilador& Fra, const QString& Texto);

}  // namespace codeframetest
