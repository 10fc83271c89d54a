#pragma once
// The text of the pages a report form's preview holds, as pdftotext reads its PDF export.
#include <QString>

#include "platform/classes/Stream.h"
#include "runners/nFrmReportBase_U.h"
#include "tests/support/TestUtil.h"

namespace runnerstest {

inline QString TextoPaginas(TnFrmReportBase& AForm, const QString& ANome) {
    TMemoryStream Pdf;
    AForm.ExportarPdf(Pdf);
    const QString Arquivo = testutil::TempPath(ANome);
    {
        TFileStream Saida(Arquivo, fmCreate);
        Pdf.SetPosition(0);
        Saida.CopyFrom(Pdf, 0);
    }
    return testutil::RunTool(QStringLiteral("pdftotext"), {Arquivo, QStringLiteral("-")});
}

}  // namespace runnerstest
