// Operations that open the query editor's windows and forms.
#include "platform/db/DataSet.h"
#include "query/npqClass/npqEditorHooks.h"
#include "query/npqClass/npqPowerQuery.h"

void TnpqModel::ShowAbout() {
    if (!npqEditor::Hooks().About) {
        npqEditor::RaiseNoEditor(QStringLiteral("A janela Sobre"));
    }
    npqEditor::Hooks().About(*this);
}

bool TnpqPowerQuery::ShowSetup(bool AOnlyPage, const TNotifyEvent& AOnTamanhoPadrao) {
    if (!npqEditor::Hooks().Setup) {
        npqEditor::RaiseNoEditor(QStringLiteral("A configuração de página"));
    }
    return npqEditor::Hooks().Setup(*this, AOnlyPage, AOnTamanhoPadrao);
}

bool TnpqPowerQuery::CompileParamsConfig(bool /*AIgnoreOrderBy*/) {
    npqEditor::RaiseNoEditor(QStringLiteral("A configuração de parâmetros"));
}

bool TnpqPowerQuery::OrderByConfig(TnpqPowerQuery* /*APowerQuery*/) {
    npqEditor::RaiseNoEditor(QStringLiteral("A configuração de ordenação"));
}

bool TnpqPowerQuery::PrintRecords(Integer iStart, Integer iFinish) {
    if (!ValidateComponents() || !FDataQuery->Active() || FDataQuery->IsEmpty()) {
        return false;
    }
    if (!npqEditor::Hooks().PrintRecords) {
        npqEditor::RaiseNoEditor(QStringLiteral("A impressão de registros"));
    }
    return npqEditor::Hooks().PrintRecords(*this, iStart, iFinish);
}

bool TnpqPowerQuery::ExportRecords(const QString& sFileName, TnpqExportType eFileType, bool bFieldNames,
                                   bool bShowResult) {
    if (!npqEditor::Hooks().ExportRecords) {
        npqEditor::RaiseNoEditor(QStringLiteral("A exportação de registros"));
    }
    return npqEditor::Hooks().ExportRecords(*this, sFileName, eFileType, bFieldNames, bShowResult);
}

bool TnpqPowerQuery::ShowExportDialog() {
    if (!npqEditor::Hooks().ExportDialog) {
        npqEditor::RaiseNoEditor(QStringLiteral("A exportação"));
    }
    return npqEditor::Hooks().ExportDialog(*this);
}
