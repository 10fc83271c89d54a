// New, open and save of the panel's definition, with their prompts.
#include <QFileInfo>
#include <memory>

#include "core/nUtilArquivo/Caminhos.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/TabSet.h"
#include "query/npqClass.h"
#include "queryeditor/npqFrmSave.h"
#include "queryeditor/npqQueryEditor.h"
#include "ui/npqCtrls.h"
#include "viewer/npqUtil.h"

namespace {

// Moves the edited definition, fPowerQuery, between the editor and its three possible homes: the
// host's dialog handlers, a file, or fSourceQuery. FileOpen, and FileNew when asked to confirm,
// first run FileSave, whose false result stops them before anything is replaced. FileSave itself
// first pushes the grid into the model through SaveQuery, then picks the home. Outside cursor mode
// npqJoins is detached before the definition is reset or replaced, and the change flag is cleared
// once the work is done.
const QString NoSourceMessage = QStringLiteral("Erro: O editor de consultas não tem uma definição de origem");

TModalResult AskYesNoCancel(const QString& Text) {
    return npqUtil::ShowMessageDlg(Text, mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel});
}

QString DefaultFolder(TnpqPowerQuery* Definition) {
    return Definition->DataModel() != nullptr ? Definition->DataModel()->DefaultFolder : QString();
}

// A report opened from the older tool's ".rpt" file: that file is only read.
bool IsLegacyFile(const TnpqPowerQuery* Definition, const QString& FileName) {
    // The suffix test ignores case: with IsReport set, "Vendas.RPT" counts, while the same name on
    // a definition that is no report does not.
    return Definition->IsReport && QFileInfo(FileName).suffix().compare(QStringLiteral("rpt"), Qt::CaseInsensitive) == 0;
}

}  // namespace

void TnpqQueryEditor::UpdateCaption() {
    if (OnUpdateCaption) {
        OnUpdateCaption(this);
    }
}

bool TnpqQueryEditor::CopyIntoSource() {
    if (fSourceQuery == nullptr) {
        npqUtil::ShowMessageDlg(NoSourceMessage, mtError, TMsgDlgButtons{mbOK});
        return false;
    }
    fSourceQuery->Assign(fPowerQuery);
    return true;
}

bool TnpqQueryEditor::HostSave(bool bSaveAs) {
    if (!CopyIntoSource()) {
        return false;
    }
    // Called without a test, so callers must have checked that OnSaveDialog is assigned, as both
    // calls in FileSave do. The source already holds the edits when the handler runs.
    fPowerQuery->OnSaveDialog(this, bSaveAs);
    UpdateCaption();
    SetIsChanged(false);
    return true;
}

bool TnpqQueryEditor::FileNew(bool bConfirm, bool bClear) {
    if (fPowerQuery == nullptr) {
        return false;
    }
    // FileOpen passes bConfirm as false because it has already run FileSave; asking here again
    // would prompt twice.
    if (bConfirm && !FileSave(false, true)) {
        return false;
    }
    if (bClear && fPowerQuery->OnNewDialog) {
        fPowerQuery->OnNewDialog(this);
    }
    const bool Cursor = UseTable() == nrwCursor;
    outTables->Clear();
    // Outside cursor mode the canvas shows a selection the reset may free.
    if (!Cursor) {
        npqJoins->SetSchema(nullptr);
    }
    GridClearCells(1, 0);
    // The marks are positions within the old definition's filters, so CopyFilters must not find
    // them after the reset.
    FFilterIndex.clear();
    fPowerQuery->FileNew();
    if (!Cursor) {
        npqJoins->SetSchema(CurrentQuery());
    }
    npqJoins->Invalidate();
    if (bClear) {
        FileName.clear();
        UpdateCaption();
    }
    if (Cursor) {
        tabSteps->Hide();
        tabSteps->Tabs()->Clear();
    } else {
        RebuildSteps();
    }
    LoadValueEditorNames();
    SetIsChanged(false);
    return true;
}

bool TnpqQueryEditor::FileOpen() {
    if (fPowerQuery == nullptr || !FileSave(false, true)) {
        return false;
    }
    bool Result = true;
    if (fPowerQuery->OnOpenDialog) {
        fPowerQuery->OnOpenDialog(this);
        if (fSourceQuery == nullptr) {
            npqUtil::ShowMessageDlg(NoSourceMessage, mtError, TMsgDlgButtons{mbOK});
            return false;
        }
        if (UseTable() != nrwCursor) {
            npqJoins->SetSchema(nullptr);
        }
        fPowerQuery->Assign(fSourceQuery);
    } else {
        QString Chosen = FileName;
        const bool Report = fPowerQuery->IsReport;
        if (!nUtilArquivo::SelecionarArquivo(
                Chosen,
                Report ? QStringLiteral("Report (*.nrw;*.rpt)|*.nrw;*.rpt|")
                       : QStringLiteral("Zozur Ezuzi (*.npq)|*.npq|All Files (*.*)|*.*"),
                Report ? QStringLiteral("nrw") : QStringLiteral("npq"), QString(), DefaultFolder(fPowerQuery),
                false)) {
            return false;
        }
        // No prompt and no host handler this time. This call attaches the canvas to the emptied
        // query again, which is why it has to be detached once more before the load.
        FileNew(false, false);
        // The load may replace the selections the canvas shows.
        if (UseTable() != nrwCursor) {
            npqJoins->SetSchema(nullptr);
        }
        const QString OldReportName = fPowerQuery->ReportName;
        // Never named after a file it does not hold: the next save asks for a name.
        const auto Unnamed = [&] {
            fPowerQuery->FileNew();
            fPowerQuery->ReportName = OldReportName;
            FileName.clear();
        };
        // A load can fail by exception or by returning false. Both ways end in Unnamed, but the
        // exception skips the code below, so the editor is refreshed here before it is passed on.
        try {
            Result = fPowerQuery->LoadFromFile(Chosen);
        } catch (...) {
            Unnamed();
            SetIsChanged(false);
            UpdateCaption();
            LoadQuery();
            throw;
        }
        if (Result) {
            FileName = Chosen;
            // A definition that came from a file while saves still go to the form makes the next
            // save ask for the destination again.
            fGetSaveMethod = SaveMethod == npqSaveForm;
        } else {
            Unnamed();
        }
    }
    SetIsChanged(false);
    UpdateCaption();
    LoadQuery();
    LoadValueEditorNames();
    return Result;
}

bool TnpqQueryEditor::SaveAsFile() {
    const bool Report = fPowerQuery->IsReport;
    TFileRequest Request;
    Request.Save = true;
    Request.Title = QStringLiteral("Salvar Como");
    Request.InitialDir = DefaultFolder(fPowerQuery);
    Request.FileName = FileName;
    if (IsLegacyFile(fPowerQuery, FileName)) {
        const QFileInfo Legacy(FileName);
        // Only the last suffix is replaced: "dados/vendas.2.rpt" is offered as
        // "dados/vendas.2.nrw".
        Request.FileName = Legacy.path() + u'/' + Legacy.completeBaseName() + QStringLiteral(".nrw");
    }
    Request.Filter = (Report ? QStringLiteral("Report (*.nrw)|*.nrw|") : QStringLiteral("Zozur Ezuzi (*.npq)|*.npq|")) +
                     QStringLiteral("Arquivar Tudo") + QStringLiteral(" (*.*)|*.*");
    Request.DefaultExt = Report ? QStringLiteral("nrw") : QStringLiteral("npq");
    Request.OverwritePrompt = true;
    Request.ReportExtensionDifferent = true;
    Request.PathMustExist = true;
    const auto Chosen = rtl::Interaction().SelectFiles(Request);
    if (!Chosen || Chosen->FileName().isEmpty()) {
        return false;
    }
    if (!fPowerQuery->SaveToFile(Chosen->FileName())) {
        return false;
    }
    FileName = Chosen->FileName();
    return true;
}

bool TnpqQueryEditor::FileSave(bool bSaveAs, bool bConfirm) {
    // Runs before the change test, so typed cells are checked and stored even when nothing is
    // flagged as changed. A refused cell also stops New and Open.
    if (!SaveQuery()) {
        return false;
    }
    if (fPowerQuery == nullptr) {
        return true;
    }
    if (!bSaveAs) {
        if (!IsChanged()) {
            return true;
        }
        if (fPowerQuery->OnSaveDialog) {
            if (bConfirm) {
                const TModalResult Answer = AskYesNoCancel(QStringLiteral("Salvar mudanças?"));
                if (Answer == mrCancel) {
                    return false;
                }
                if (Answer == mrNo) {
                    // No counts as success: the caller may go on, though nothing was written and
                    // the change flag stays set.
                    return true;
                }
            }
            return HostSave(false);
        }
        // This dialog takes the place of the yes/no question and appears even when bConfirm is
        // false. Status 3 goes on without saving, and an unlisted value cancels.
        if (fGetSaveMethod) {
            const std::unique_ptr<TfrmnpqSave> Dialog(new TfrmnpqSave(nullptr));
            Dialog->ShowModal();
            switch (Dialog->Status) {
                case 1:
                    // Nothing changes when there is nowhere to copy to.
                    if (fSourceQuery == nullptr) {
                        npqUtil::ShowMessageDlg(NoSourceMessage, mtError, TMsgDlgButtons{mbOK});
                        return false;
                    }
                    SaveMethod = npqSaveForm;
                    FileName.clear();
                    break;
                case 2:
                    SaveMethod = npqSaveFile;
                    break;
                case 3:
                    return true;
                default:
                    return false;
            }
            fGetSaveMethod = false;
        } else if (bConfirm) {
            const TModalResult Answer = AskYesNoCancel(
                QStringLiteral("Salvar mudanças para:") +
                (npqUtil::IsBlank(FileName) ? QStringLiteral("Sem Título") : FileName));
            if (Answer == mrCancel) {
                return false;
            }
            if (Answer == mrNo) {
                return true;
            }
        }
    } else if (fPowerQuery->OnSaveDialog) {
        return HostSave(true);
    }

    // Save As goes to a file whatever SaveMethod says. A plain save to a file asks for a name when
    // it has none or names a legacy report: for a report, "a.rpt" prompts and "a.nrw" is written
    // directly.
    if (bSaveAs ||
        (SaveMethod == npqSaveFile && (npqUtil::IsBlank(FileName) || IsLegacyFile(fPowerQuery, FileName)))) {
        if (!SaveAsFile()) {
            return false;
        }
    } else if (SaveMethod == npqSaveFile) {
        if (!fPowerQuery->SaveToFile(FileName)) {
            return false;
        }
    } else if (!CopyIntoSource()) {
        return false;
    }
    // Each failed destination has returned by now, so the change flag survives an unsuccessful
    // save.
    UpdateCaption();
    SetIsChanged(false);
    return true;
}
