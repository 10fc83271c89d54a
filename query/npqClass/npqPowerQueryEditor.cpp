// Operations that open the query editor's windows and forms.
#include "frames/nFraControle_U.h"
#include "platform/db/DataSet.h"
#include "query/npqClass/npqEditorHooks.h"
#include "query/npqClass/npqPowerQuery.h"

// Each method here reaches a window through an entry in npqEditor::Hooks(). It tests the entry
// first, and when it is empty calls RaiseNoEditor with the Portuguese name of the feature.
// Otherwise the entry gets the calling object, and the methods that return bool pass its answer
// on. CompileParamsConfig and EditCustomSeq do more: they prepare data for the form and store it
// only after the form confirms.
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

// Gathers the parameters into FParams, lets the form edit that set, then writes it back to the
// filters and sort orders. Make and Save must get the same AIgnoreOrderBy, or sort parameters
// would be gathered but not written back.
bool TnpqPowerQuery::CompileParamsConfig(bool AIgnoreOrderBy) {
    if (!npqEditor::Hooks().ConfigParams) {
        npqEditor::RaiseNoEditor(QStringLiteral("A configuração de parâmetros"));
    }
    CompileParamsMake(AIgnoreOrderBy);
    if (!npqEditor::Hooks().ConfigParams(*this, *FParams)) {
        return false;
    }
    CompileParamsSave(AIgnoreOrderBy);
    return true;
}

bool TnpqPowerQuery::OrderByConfig(TnpqPowerQuery* APowerQuery) {
    if (!npqEditor::Hooks().OrderByConfig) {
        npqEditor::RaiseNoEditor(QStringLiteral("A configuração de ordenação"));
    }
    // A null argument means this definition itself.
    return npqEditor::Hooks().OrderByConfig(APowerQuery != nullptr ? *APowerQuery : *this);
}

void TnpqPowerOrderBy::EditCustomSeq(TObject* Sender) {
    const auto* Control = dynamic_cast<TControl*>(Sender);
    TWinControl* Parent = Control != nullptr ? Control->Parent() : nullptr;
    // Sender may be no control or have no parent, and then nothing opens.
    if (Parent == nullptr || Parent->Name() == u"nScrollBoxParam") {
        return;
    }
    const auto* Frame = dynamic_cast<TnFraControle*>(Parent);
    auto* Query = dynamic_cast<TnpqQuery*>(FParent);
    if (Frame == nullptr || Frame->Text() != u"-2" || Query == nullptr) {
        return;
    }
    if (!npqEditor::Hooks().EditCustomSeq) {
        npqEditor::RaiseNoEditor(QStringLiteral("A ordenação personalizada"));
    }
    // The form edits a copy, so that a cancel leaves the user's order as it was. The copy takes
    // the alias too, which a confirmed copy then keeps.
    TnpqOrderBySeq* Custom = EnsureCustomSeq();
    TnpqOrderBySeq Working;
    Working.Assign(Custom);
    if (npqEditor::Hooks().EditCustomSeq(*this, *Query, Working)) {
        // EnsureCustomSeq returned the live object, so this assignment is the step that changes
        // the order.
        Custom->Assign(&Working);
    }
}

bool TnpqPowerQuery::PrintRecords(Integer iStart, Integer iFinish) {
    // The data is checked before the hook, so a closed or empty query returns false even where no
    // editor is present.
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
