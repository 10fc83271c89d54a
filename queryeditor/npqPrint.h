#pragma once
// Direct printing of a definition's result set as a plain listing on the current printer: the
// title on the first page, the header caption and bold underlined column titles on every page,
// one line per record, a footer rule and caption at the bottom of every page. Page size,
// orientation, margins, captions and fonts come from the definition's page settings (inches,
// converted with the printer's vertical resolution); the definition's print-state fields are
// the run's cursor and metrics, and each printed field's Tag holds its column's x.
//
//   if (Def.Execute(QString())) npqPrint::PrintQuery(&Def, 1, 999, nullptr, nullptr);
//
// Columns that do not fit to the right of the last one that does are left out. A fault during
// the run aborts the job (a file printer's file goes), enables the dataset's controls again,
// restores the cursor and reaches the caller.
#include <QString>
#include <QStringList>

#include "platform/classes/Component.h"
#include "platform/rtl/Types.h"

class TField;
class TnpqPowerQuery;

namespace npqPrint {

// What one field shows: its display text, alignment and display width (characters).
struct TnpqFieldInfoRec {
    QString DisplayText;
    TAlignment Alignment = taLeftJustify;
    Integer DisplayWidth = 0;
};

// From the field's own display text, alignment and display width; the record and the mode (3
// for the column titles, 0 for record lines) change nothing.
TnpqFieldInfoRec GetFieldInfoRec(TField* AField, Integer ARecord, Integer AMode);

// Prints ADefinition's DataQuery from its first record to its end (the range and the user
// pointer change nothing): the fields named in AFieldNames in that order, else all of them.
// False without printing when the printer is already printing, the dataset is missing or
// closed, the print dialog is cancelled
// (or there is no printer), or the printer's resolution cannot be read (its error shown); True
// once the document has been sent. Afterwards the dataset is on its first record with its
// controls enabled. A name the dataset lacks raises before the document begins.
bool PrintQuery(TnpqPowerQuery* ADefinition, Integer AFirst, Integer ALast, const QStringList* AFieldNames,
                void* AUser);

}  // namespace npqPrint
