/*
 * Opens the report editor window on a working copy of the bound report and copies the result back
 * when the window closes. The window comes from a factory that must be registered beforehand;
 * without one, Execute shows a message and returns false. Execute checks its conditions, fills the
 * copy from the bound report or from a file, shows the window, hands the copy back and then
 * releases both. The bound report is watched through free notifications, since it may be destroyed
 * at any time.
 */
#include "report/nrwReportDialog.h"

#include <QFileInfo>
#include <exception>
#include <utility>

#include "query/npqClass/npqFilter.h"
#include "report/nrwClass.h"
#include "viewer/npqUtil.h"

TARNEX_IMPLEMENT_CLASS(TnrwReportDialog) {}

namespace {

// A local static is built on first use, so the factory can be registered even from another unit's
// static initialiser. It stays empty until DefinirJanela is called.
nrwReportDialog::TCriarJanela& Janela() {
    static nrwReportDialog::TCriarJanela Criar;
    return Criar;
}

void Erro(const QString& Texto) {
    npqUtil::ShowMessageDlg(Texto, mtError, TMsgDlgButtons{mbOK});
}

// Shares the links and takes the events of the bound report.
void Vincular(TnrwReport& Trabalho, const TnrwReport& Origem) {
    Trabalho.SetDataModel(Origem.DataModel());
    Trabalho.SetDataQuery(Origem.DataQuery());
    Trabalho.SetDisplayParams(Origem.DisplayParams());
    Trabalho.OnNewDialog = Origem.OnNewDialog;
    Trabalho.OnOpenDialog = Origem.OnOpenDialog;
    Trabalho.OnSaveDialog = Origem.OnSaveDialog;
    Trabalho.OnBeforeParams = Origem.OnBeforeParams;
    Trabalho.OnAfterParams = Origem.OnAfterParams;
    Trabalho.OnBeforeQuery = Origem.OnBeforeQuery;
    Trabalho.OnAfterQuery = Origem.OnAfterQuery;
    Trabalho.OnBeforeReport = Origem.OnBeforeReport;
    Trabalho.OnAfterReport = Origem.OnAfterReport;
    Trabalho.OnBeforePage = Origem.OnBeforePage;
    Trabalho.OnAfterPage = Origem.OnAfterPage;
    Trabalho.OnBeforeSection = Origem.OnBeforeSection;
    Trabalho.OnAfterSection = Origem.OnAfterSection;
}

bool AlgumaSecaoAtiva(const TnrwReport& Relatorio) {
    for (Integer I = 0; I < Relatorio.SectionCount(); ++I) {
        const TnpqSection* Secao = Relatorio.GetSections(I);
        if (Secao != nullptr && Secao->IsActive)
            return true;
    }
    return false;
}

}  // namespace

namespace nrwReportDialog {

void DefinirJanela(TCriarJanela Criar) {
    Janela() = std::move(Criar);
}

bool JanelaDefinida() {
    return static_cast<bool>(Janela());
}

}  // namespace nrwReportDialog

TnrwReportDialog::TnrwReportDialog(TComponent* AOwner) : TComponent(AOwner) {}

TnrwReportDialog::~TnrwReportDialog() {
    // Withdraws the free notification, so the report does not keep a pointer to a destroyed
    // dialog.
    SetReport(nullptr);
}

void TnrwReportDialog::SetReport(TnrwReport* Value) {
    if (fReport == Value)
        return;
    // The notification moves together with the pointer: the old report is released before the new
    // one is registered.
    if (fReport != nullptr)
        RemoveFreeNotification(fReport);
    fReport = Value;
    if (fReport != nullptr)
        FreeNotification(fReport);
}

void TnrwReportDialog::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent != nullptr && AComponent == fReport)
        fReport = nullptr;
}

bool TnrwReportDialog::Execute(const QString& sFileName) {
    // A second call while the window is open, for example from one of its events, changes nothing
    // and reports success.
    if (fIsActive)
        return true;
    // A blank name means editing the bound report's own contents. With a file the bound report is
    // still required, as it supplies the links and events and receives the result.
    const bool SemArquivo = npqUtil::IsBlank(sFileName);
    if (!SemArquivo && !QFileInfo(sFileName).isFile()) {
        Erro(QStringLiteral("Erro: O arquivo %1 não existe").arg(sFileName));
        return false;
    }
    if (fReport == nullptr) {
        Erro(QStringLiteral("Erro: A propriedade %1 do Relatório não foi nomeada").arg(Name()));
        return false;
    }
    if (!fReport->ValidateComponents() || !fReport->ValidateTables() || !fReport->ValidateFields())
        return false;
    if (!Janela()) {
        Erro(QStringLiteral("Erro: O editor de relatórios não está instalado"));
        return false;
    }
    if (OnBeforeExecute)
        OnBeforeExecute(this);
    // The leading :: is needed because the new variable already hides the function of the same
    // name in its own initialiser.
    std::unique_ptr<InrwJanelaRelatorio> Janela = ::Janela()(*this);
    auto Trabalho = std::make_unique<TnrwReport>(nullptr);
    Vincular(*Trabalho, *fReport);
    if (SemArquivo) {
        Trabalho->Assign(fReport);
    } else if (!Trabalho->LoadFromFile(sFileName)) {
        // The file's own message was shown; the caller opens a new report instead.
        return false;
    }
    if (!AlgumaSecaoAtiva(*Trabalho))
        Trabalho->ClearSections(true);

    fIsActive = true;
    // The bound report takes the working copy however the window closed.
    auto Devolver = [&] {
        // The report may have been destroyed while the window was open; Notification has then set
        // fReport to null and there is nothing to copy back to.
        if (fReport != nullptr) {
            fReport->Assign(Trabalho.get());
            TnpqPowerFilter* Destino = fReport->filter();
            TnpqPowerFilter* Origem = Trabalho->filter();
            if (Destino != nullptr && Origem != nullptr && Destino != Origem)
                Destino->Assign(Origem);
        }
        fFileName = Janela->FileName();
        fIsChanged = true;
    };
    // An exception from the window is held back until the copy is returned and everything
    // released. If handing back fails too, the first exception is the one rethrown.
    std::exception_ptr Falha;
    try {
        Janela->Mostrar(*this, *Trabalho, sFileName);
    } catch (...) {
        Falha = std::current_exception();
    }
    // Cleared before the hand-back, which may throw; left set, it would make each later Execute
    // return at once.
    fIsActive = false;
    try {
        Devolver();
    } catch (...) {
        if (!Falha)
            Falha = std::current_exception();
    }
    Trabalho->SetPreview(nullptr);
    // The window was given a reference to the working copy, so it goes first. Leaving both to the
    // end of the scope would destroy them in the opposite order.
    Janela.reset();
    Trabalho.reset();
    if (Falha)
        std::rethrow_exception(Falha);
    if (OnAfterExecute)
        OnAfterExecute(this);
    return true;
}
