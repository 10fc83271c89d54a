#pragma once
// TnrwReportDialog: opens the report editor window modally on a working copy of the bound report
// (Report) or of a report file, and hands the edited definition back to the bound report however
// the window closes. The window lives above this library: the designer fills the window hook
// (nrwReportDialog::DefinirJanela) when it starts.
//
//   TnrwReportDialog Dialogo(nullptr);
//   Dialogo.SetReport(&Relatorio);
//   if (!Dialogo.Execute("Relatorio/Vendas.nrw"))   // a file it refuses: a new report instead
//       Dialogo.Execute(QString());
//
// Main thread only.
#include <QString>
#include <functional>
#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "viewer/npqTypes.h"

class TnrwReport;
class TnrwReportDialog;

// The editor window as the dialog drives it.
class InrwJanelaRelatorio {
public:
    virtual ~InrwJanelaRelatorio() = default;
    // Binds the window to the dialog's bound report and to Trabalho (the working copy, which the
    // window edits and runs into its preview), opens sFileName's sources and shows the window
    // modally; returns when it closed.
    virtual void Mostrar(TnrwReportDialog& Dialogo, TnrwReport& Trabalho, const QString& sFileName) = 0;
    // The file name the window's editor ended with.
    virtual QString FileName() const = 0;
};

namespace nrwReportDialog {
// Makes the window of one edit (Dono: the dialog that owns it).
using TCriarJanela = std::function<std::unique_ptr<InrwJanelaRelatorio>(TnrwReportDialog& Dono)>;
// The designer's start-up fills it; empty puts none back.
void DefinirJanela(TCriarJanela Criar);
bool JanelaDefinida();
}  // namespace nrwReportDialog

class TnrwReportDialog : public TComponent, public InpqSaveMethodOwner {
    TARNEX_CLASS(TnrwReportDialog, TComponent)
public:
    explicit TnrwReportDialog(TComponent* AOwner = nullptr);
    ~TnrwReportDialog() override;

    // The bound report (not owned; cleared when it goes).
    TnrwReport* Report() const { return fReport; }
    void SetReport(TnrwReport* Value);
    bool IsChanged() const { return fIsChanged; }
    void SetIsChanged(bool Value) { fIsChanged = Value; }
    // The file name the editor ended with.
    const QString& FileName() const { return fFileName; }
    void SetFileName(const QString& Value) { fFileName = Value; }
    TnpqSaveMethod SaveMethod = npqSaveFile;
    TnpqShowMethod ShowMethod = npqShowQuery;
    TnpqSaveMethod EditorSaveMethod() const override { return SaveMethod; }
    // The editor window is open.
    bool IsActive() const { return fIsActive; }
    TNotifyEvent OnBeforeExecute;
    TNotifyEvent OnAfterExecute;

    // True at once while the window is open. False after its message: a non-blank sFileName that
    // names no file ("Erro: O arquivo x não existe"), no bound report ("Erro: A propriedade <name>
    // do Relatório não foi nomeada"), a bound report that fails its component, table or field
    // checks, a file the working report cannot read, no window hook. Otherwise the window runs on
    // the working copy (of Report for a blank name, else of the file; default sections when none
    // is active), Report takes the copy's definition and filter when it closes, FileName the
    // editor's, IsChanged True; True.
    bool Execute(const QString& sFileName);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool fIsChanged = false;
    TnrwReport* fReport = nullptr;
    QString fFileName;
    bool fIsActive = false;
};
