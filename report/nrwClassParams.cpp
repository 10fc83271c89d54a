// The report's parameters: in cursor and report-code modes they come from the data model's
// filter instead of the selections, and every report adds its print-mode parameter "ReportFor".
#include "query/npqClass/npqFilter.h"
#include "report/nrwClass.h"

namespace {

// Set as the alias and later used for the lookup, so both sides must keep to this constant.
const QString ReportForAlias = QStringLiteral("ReportFor");

}  // namespace

// The full setup runs only while the alias is empty, and the alias is set last, which marks the
// setup as done. Later calls renew hint, position and alias alone, so a chosen mode, say 2 for
// Texto, is not put back to 1.
void TnrwReport::ReportForConfigParams() {
    TnpqParamItem* P = FReportForParam.get();
    if (P->Alias().isEmpty()) {
        P->SetValue(QStringLiteral("1"));
        P->SetParType(npqptReportFor);
        P->SetCaption(QStringLiteral("Modo Impressão"));
        P->SetCtrlType(ntcComboBox);
        P->SetMask(QString());
        P->SetVisible(true);
        P->SetConsult(QString());
        P->SetConsultFields(QString());
        P->SetConsultMultSelect(false);
        P->SetCtrlNameValues(QStringLiteral("Gráfico=1;Texto=2"));
    }
    P->SetHint(QStringLiteral("Para impressão do relatório em \"laser\" ou \"jato de tinta\" use \"Gráfico\", "
                              "ou para \"matricial\" use \"Texto\""));
    P->SetPosition(0);
    P->SetAlias(ReportForAlias);
}

void TnrwReport::CompileParamsMake(bool _AIgnoreOrderBy) {
    switch (UseTable()) {
        case nrwCursor: {
            // The user parameters are dropped first, so those of an earlier filter do not remain
            // beside the ones merged below.
            Params()->DeleteParams(TnpqParamTypeSet{npqptUser});
            TnpqPowerFilter* Filter = filter();
            if (Filter == nullptr || !Filter->CompileParams()) {
                return;
            }
            MergeFilterParams(*Params(), *Filter);
            break;
        }
        case nrwQuery:
            TnpqPowerQuery::CompileParamsMake(_AIgnoreOrderBy);
            break;
        case nrwOnlyDLL:
            break;
    }
    ReportForConfigParams();
    MergeParam(*Params(), FReportForParam.get());
}

// Returns edited values to their source, the query or the filter, and then copies the ReportFor
// entry into FReportForParam. The next CompileParamsMake merges that copy, which carries the
// chosen mode over.
void TnrwReport::CompileParamsSave(bool _AIgnoreOrderBy) {
    if (UseTable() == nrwQuery) {
        TnpqPowerQuery::CompileParamsSave(_AIgnoreOrderBy);
    } else if (TnpqPowerFilter* Filter = filter()) {
        SaveFilterParams(*Params(), *Filter);
    }
    if (TnpqParamItem* Entry = FindParamQuietly(*Params(), ReportForAlias, true)) {
        FReportForParam->SetParType(npqptReportFor);
        FReportForParam->Assign(Entry);
    }
}
