#pragma once
// The query model's way to the query editor's windows and forms. The query editor fills the
// table when it starts (queryeditor's InstallQueryEditorDialogs); an entry still empty raises
// EnpqError "Erro: <what> precisa do editor de consultas", so nothing is silently skipped.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/classes/Events.h"
#include "platform/rtl/Types.h"

class TCustomForm;
class TWinControl;
class TnpqModel;
class TnpqOrderBySeq;
class TnpqPowerOrderBy;
class TnpqPowerParam;
class TnpqPowerQuery;
class TnpqQuery;
enum TnpqExportType : int;
enum TnrwTipoEnvio : int;
class IReportPreview;

namespace npqEditor {

// One name the data model does not have (a table alias, or "Alias.Expression" of a column with
// the table alias and the column alias), and the replacement chosen for it.
struct TSyncRow {
    QString Name;
    QString TableAlias;
    QString ValueAlias;
    QString Replacement;
};

// What the synchronisation window shows: fields of Query when it is set, tables otherwise.
struct TSyncRequest {
    TnpqPowerQuery* Owner = nullptr;
    TnpqQuery* Query = nullptr;
    QStringList Candidates;
    std::vector<TSyncRow> Rows;
};

// The parameter window of a set: the form (the caller frees it), the control that takes the
// frames and whether the user confirmed after ShowModal.
struct TParamsWindow {
    TCustomForm* Form = nullptr;
    TWinControl* Panel = nullptr;
    std::function<bool()> IsOK;
};

struct THooks {
    // Creates the parameter window owned by the set.
    std::function<TParamsWindow(TnpqPowerParam& Params)> ParamsWindow;
    // Shows the synchronisation window; True (OK) with every row's Replacement filled.
    std::function<bool(TSyncRequest& Request)> Sync;
    // Shows the model's about box.
    std::function<void(TnpqModel& Model)> About;
    // Shows the page setup of the definition (only its paper with OnlyPage); True when confirmed
    // (the definition then holds the new settings).
    std::function<bool(TnpqPowerQuery& Definition, bool OnlyPage, const TNotifyEvent& OnTamanhoPadrao)> Setup;
    // Prints the definition's open result set as a listing; True once the document was sent.
    std::function<bool(TnpqPowerQuery& Definition, Integer First, Integer Last)> PrintRecords;
    // Shows the sort orders of the definition's selections; True (OK) once they were written back.
    std::function<bool(TnpqPowerQuery& Definition)> OrderByConfig;
    // Shows the order-by form on Seq alone, the shown columns of Query without a sort of their own
    // to choose from; True (OK) with Seq edited. The form belongs to OrderBy while it is open.
    std::function<bool(TnpqPowerOrderBy& OrderBy, TnpqQuery& Query, TnpqOrderBySeq& Seq)> EditCustomSeq;
    // Shows the parameter configuration window of Params, owned by Definition; on OK every
    // parameter of Params is soft-deleted, the window's rows are written back and the answer is
    // True. Nothing reaches Params otherwise.
    std::function<bool(TnpqPowerQuery& Definition, TnpqPowerParam& Params)> ConfigParams;
    // Writes the definition's open result set as delimited text; True once the file is there.
    std::function<bool(TnpqPowerQuery& Definition, const QString& FileName, TnpqExportType Type, bool FieldNames,
                       bool ShowResult)>
        ExportRecords;
    // The export dialog on a definition (query mode); True when it exported.
    std::function<bool(TnpqPowerQuery& Definition)> ExportDialog;
    // The export dialog on a generated report (report mode; Definition and Params may be absent);
    // True when it exported.
    std::function<bool(TnpqPowerQuery* Definition, IReportPreview* Preview, TnpqPowerParam* Params, TnrwTipoEnvio Kind)>
        ReportExportDialog;
};

THooks& Hooks();

// EnpqError "Erro: <What> precisa do editor de consultas".
[[noreturn]] void RaiseNoEditor(const QString& What);

}  // namespace npqEditor
