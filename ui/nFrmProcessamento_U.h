#pragma once
// The busy display: a "Processando..." window with a radial progress over a grey shadow of the
// main form, animated four times a second through the main thread.
//
//   nFrmProcessamento_U::IniciarProcessamento(QStringLiteral("Verificando o modelo..."));
//   try {
//       ...   // long work on the main thread; the animation advances whenever the main thread
//             // serves synchronisation requests (event loop, ProcessMessages, WaitFor)
//   } catch (...) {
//       nFrmProcessamento_U::FinalizarProcessamento();
//       throw;
//   }
//   nFrmProcessamento_U::FinalizarProcessamento();
//
// Starts and ends nest: only the outermost pair shows and closes the display, with the text of
// the first start. Both routines run on the main thread.
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Forms.h"
#include "ui/nThread_U.h"

class TnFrmShadow;
class TnLabel;
class TnPanel;
class TnProgressRadial;

class TnFrmProcessamento : public TForm {
    TARNEX_CLASS(TnFrmProcessamento, TForm)
public:
    // Named "nFrmProcessamento", caption "Processando...", borderless, client 345 x 70 in clGreen
    // painted transparent (only the panel shows), centred on the main form, "MS Sans Serif" of
    // height -11.
    explicit TnFrmProcessamento(TComponent* AOwner = nullptr);

    // The label's text.
    void SetarTexto(const QString& _ATexto);
    // One step of the radial progress.
    void IncProgress();

    TnPanel* nPanel;
    TnLabel* nLabel;
    TnProgressRadial* nProgressRadial;
};

// The animation thread of the busy display; it owns the shadow and the processing window, which
// it creates and frees on the thread that creates and frees it (the main thread).
class TnThreadProc : public TnThread {
public:
    // Suspended; shows the shadow and the processing window with _ATexto, then handles the
    // pending events once.
    explicit TnThreadProc(const QString& _ATexto);
    // Stops the thread when it runs, then frees the shadow and the processing window.
    ~TnThreadProc() override;

    const char* ClassName() const override { return "TnThreadProc"; }

    TnFrmShadow* FrmSw() const { return FFrmSw.get(); }
    TnFrmProcessamento* Frm() const { return FFrm.get(); }

protected:
    // Until terminated: the window's IncProgress on the main thread, then a 250 ms pause (cut
    // short by Terminate). A failing step ends the thread quietly.
    void Execute() override;
    void TerminatedSet() override;

private:
    std::unique_ptr<TnFrmShadow> FFrmSw;
    std::unique_ptr<TnFrmProcessamento> FFrm;
    std::mutex FPausaLock;
    std::condition_variable FPausa;
};

namespace nFrmProcessamento_U {
// One level deeper; the first level shows the display with _ATexto and starts its thread at the
// highest priority. When showing fails the level goes back to 0 and the error is raised.
void IniciarProcessamento(const QString& _ATexto);
// One level up; at 0 the thread is terminated, waited for (its pending step still runs) and
// freed, closing both windows. At level 0 already it does nothing.
void FinalizarProcessamento();
// The nesting level and the display's thread (nullptr when none).
Integer NivelProcessamento();
TnThreadProc* ThreadProcessamento();
}  // namespace nFrmProcessamento_U
