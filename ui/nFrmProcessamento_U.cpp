/*
 * Keeps a busy display over the main form during long work. The first IniciarProcessamento builds
 * a TnThreadProc, whose constructor creates and shows both windows; the started thread then asks
 * the main thread for one progress step per turn. Nested calls move only Nivel, and the
 * FinalizarProcessamento that brings it back to 0 takes the thread out of Atual, stops it and
 * frees the windows. Nivel and Atual have no lock, so both routines must stay on the main thread.
 */
#include "ui/nFrmProcessamento_U.h"

#include <chrono>
#include <utility>

#include "platform/widgets/Application.h"
#include "ui/nFrmShadow_U.h"
#include "ui/nLabel_U.h"
#include "ui/nPanel_U.h"
#include "ui/nProgressRadial_U.h"

TARNEX_IMPLEMENT_CLASS(TnFrmProcessamento) {}

TnFrmProcessamento::TnFrmProcessamento(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("nFrmProcessamento"));
    SetBorderStyle(bsNone);
    SetCaption(QStringLiteral("Processando..."));
    SetClientWidth(345);
    SetClientHeight(70);
    // The colour first: the transparent colour applies when it matches the form's.
    SetColor(clGreen);
    SetTransparentColorValue(clGreen);
    SetTransparentColor(true);
    SetPosition(poMainFormCenter);
    Font()->SetName(QStringLiteral("MS Sans Serif"));
    Font()->SetHeight(-11);

    nPanel = new TnPanel(this);
    nPanel->SetName(QStringLiteral("nPanel"));
    nPanel->SetParent(this);
    nPanel->SetBounds(9, 10, 328, 50);

    nLabel = new TnLabel(this);
    nLabel->SetName(QStringLiteral("nLabel"));
    nLabel->SetParent(nPanel);
    nLabel->SetAutoSize(false);
    nLabel->SetBounds(48, 9, 245, 32);
    nLabel->SetWordWrap(true);
    nLabel->SetCaption(QStringLiteral("Processando..."));
    nLabel->Font()->SetColor(rtl::RGB(58, 58, 58));

    nProgressRadial = new TnProgressRadial(this);
    nProgressRadial->SetName(QStringLiteral("nProgressRadial"));
    nProgressRadial->SetParent(nPanel);
    nProgressRadial->SetBounds(8, 9, 32, 32);
}

void TnFrmProcessamento::SetarTexto(const QString& _ATexto) {
    nLabel->SetCaption(_ATexto);
}

void TnFrmProcessamento::IncProgress() {
    nProgressRadial->IncProgress();
}

TnThreadProc::TnThreadProc(const QString& _ATexto) : TnThread(true) {
    FFrmSw.reset(rtl::CreateForm<TnFrmShadow>(nullptr));
    FFrmSw->Show();
    FFrm.reset(rtl::CreateForm<TnFrmProcessamento>(nullptr));
    FFrm->SetarTexto(_ATexto);
    FFrm->Show();
    // The caller's long work may keep the event loop from running, so the new windows get their
    // first events here.
    rtl::Application().ProcessMessages();
}

TnThreadProc::~TnThreadProc() {
    // Execute uses the windows: it must be over before they go.
    TerminateAndWait();
    FFrmSw.reset();
    FFrm.reset();
}

void TnThreadProc::Execute() {
    while (!Terminated()) {
        try {
            Synchronize([this] { FFrm->IncProgress(); });
        } catch (...) {
            Terminate();
        }
        std::unique_lock Lock(FPausaLock);
        FPausa.wait_for(Lock, std::chrono::milliseconds(250), [this] { return Terminated(); });
    }
}

void TnThreadProc::TerminatedSet() {
    { const std::lock_guard Lock(FPausaLock); }
    FPausa.notify_all();
}

namespace {
Integer Nivel = 0;
TnThreadProc* Atual = nullptr;
}  // namespace

namespace nFrmProcessamento_U {

void IniciarProcessamento(const QString& _ATexto) {
    if (++Nivel != 1)
        return;
    try {
        auto Thread = std::make_unique<TnThreadProc>(_ATexto);
        Thread->SetPriority(tpTimeCritical);
        Thread->Start();
        // Ownership moves to Atual once the start has succeeded; until then an exception frees the
        // thread and its windows.
        Atual = Thread.release();
    } catch (...) {
        Nivel = 0;
        throw;
    }
}

void FinalizarProcessamento() {
    if (Nivel == 0 || --Nivel != 0)
        return;
    // Atual is emptied before the wait, so code the main thread runs during WaitFor no longer
    // finds the ending thread.
    const std::unique_ptr<TnThreadProc> Thread(std::exchange(Atual, nullptr));
    if (Thread == nullptr)
        return;
    Thread->Terminate();
    Thread->WaitFor();
}

Integer NivelProcessamento() {
    return Nivel;
}

TnThreadProc* ThreadProcessamento() {
    return Atual;
}

}  // namespace nFrmProcessamento_U
