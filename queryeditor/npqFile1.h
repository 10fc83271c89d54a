#pragma once
// The query editor's export entry points: the delimited-text writer of a definition's result
// set, and the export dialog in query and report mode.
//
//   npqFile1::ExportRecordsToText(&Def, "clientes.csv", npqExportComma, true, true);
//
// The text file: optional header of the fields' display labels, then one line per row, every
// field's display text joined by ";" (npqExportComma) or one TAB (npqExportTab), CR LF after
// every line, Windows-1252. Numbers and logical fields are bare; every other type is quoted,
// with quotes inside doubled. The file replaces an existing one only once it is complete.
#include <QString>

#include "query/npqClass/npqModel.h"
#include "viewer/npqTypes.h"

class IReportPreview;
class TnpqPowerParam;
class TnpqPowerQuery;

namespace npqFile1 {

// The rows of APowerQuery's DataQuery into sFileName (a name without folder lands in the
// program folder). Messages (error box): a blank name, a closed or empty dataset, a format
// other than the two, a failure to write. With bShowResult the success is told. The dataset
// ends on its first row with its controls enabled; the cursor is restored on every path.
bool ExportRecordsToText(TnpqPowerQuery* APowerQuery, const QString& sFileName, TnpqExportType eFileType,
                         bool bFieldNames, bool bShowResult);

// The export dialog in query mode on APowerQuery: created, run, released; its answer.
bool ShowQueryExportDialog(TnpqPowerQuery* APowerQuery);
// The export dialog in report mode on APreview (required), with the definition and the parameter
// set when there are; its answer.
bool ShowReportExportDialog(TnpqPowerQuery* APowerQuery, IReportPreview* APreview,
                            TnpqPowerParam* APowerParam, TnrwTipoEnvio ATipoEnvio);

// One value of a line: bare, or quoted with quotes doubled.
QString DelimitedValue(const QString& Text, bool Quoted);

}  // namespace npqFile1
