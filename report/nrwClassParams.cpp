// The report's parameters: in cursor and report-code modes they come from the data model's
// filter instead of the selections, and every report adds its print-mode parameter "ReportFor".
#include "query/npqClass/npqFilter.h"
#include "report/nrwClass.h"

namespace {

const QString ReportForAlias = QStringLiteral("ReportFor");

// The item of that alias (removed ones too with AIsDeleted), looked up quietly.
TnpqParamItem* FindParam(TnpqPowerParam& Set, const QString& Alias, bool AIsDeleted) {
    Integer Index = -1;
    {
        TnpqQuietLookup Quiet(Set.ShowError);
        Index = Set.GetParamAliasIndex(Alias, AIsDeleted);
    }
    return Index >= 0 ? Set.Params(Index) : nullptr;
}

// Added when missing; else the entry takes Source's settings, is live again, and keeps its value
// when Source's is exactly one blank (no value given).
void Merge(TnpqPowerParam& Set, TnpqParamItem* Source) {
    TnpqParamItem* Entry = FindParam(Set, Source->Alias(), true);
    if (Entry == nullptr) {
        Set.AddParam(Source, false);
        return;
    }
    const QString Kept = Entry->Value();
    Entry->Assign(Source);
    Entry->IsDeleted = false;
    if (Source->Value() == QLatin1String(" ")) {
        Entry->SetValue(Kept);
    }
}

}  // namespace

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
            Params()->DeleteParams(TnpqParamTypeSet{npqptUser});
            TnpqPowerFilter* Filter = filter();
            if (Filter == nullptr || !Filter->CompileParams()) {
                return;
            }
            TnpqPowerParam* FilterParams = Filter->Params();
            for (Integer I = 0; I < FilterParams->Count(); ++I) {
                TnpqParamItem* P = FilterParams->Params(I);
                if (P != nullptr && !P->IsDeleted) {
                    Merge(*Params(), P);
                }
            }
            break;
        }
        case nrwQuery:
            TnpqPowerQuery::CompileParamsMake(_AIgnoreOrderBy);
            break;
        case nrwOnlyDLL:
            break;
    }
    ReportForConfigParams();
    Merge(*Params(), FReportForParam.get());
}

void TnrwReport::CompileParamsSave(bool _AIgnoreOrderBy) {
    if (UseTable() == nrwQuery) {
        TnpqPowerQuery::CompileParamsSave(_AIgnoreOrderBy);
    } else if (TnpqPowerFilter* Filter = filter()) {
        TnpqPowerParam* FilterParams = Filter->Params();
        for (Integer I = 0; I < FilterParams->Count(); ++I) {
            TnpqParamItem* P = FilterParams->Params(I);
            if (P == nullptr || P->IsDeleted) {
                continue;
            }
            if (TnpqParamItem* Entry = FindParam(*Params(), P->Alias(), false)) {
                Entry->SetParType(npqptFilter);
                P->Assign(Entry);
            }
        }
    }
    if (TnpqParamItem* Entry = FindParam(*Params(), ReportForAlias, true)) {
        FReportForParam->SetParType(npqptReportFor);
        FReportForParam->Assign(Entry);
    }
}
