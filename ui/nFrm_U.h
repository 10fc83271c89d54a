#pragma once
// The base form of the framework: every form derives from TnFrm. It keeps the action that opened
// it, routes shortcuts between a host form and a form embedded in it (docked in a tab sheet or an
// MDI child) with a per-form list of shortcuts the embedded form keeps for itself, hands the
// focused control's description to SetActiveHint, measures the time and the user actions spent
// on it for its data module, shows the notices of the opening moment on its first paint and frees
// docked forms when they close.
//
//   class TfrmClientes : public TnFrm {           // descendants' handlers call the inherited ones
//       void FormCreate(TObject* Sender) override { TnFrm::FormCreate(Sender); ... }
//       TComponent* DM() const override { return FDM; }
//       ~TfrmClientes() override { BeforeDestruction(); }   // OnDestroy while DM() still answers
//   };
//   auto* Form = rtl::CreateForm<TfrmClientes>(Owner);      // OnCreate: log line, shortcut list
//   Form->ShortCutRegistrar(rtl::TextToShortCut("Ctrl+F")); // Ctrl+F stays with this form
//
// The data module of a form (InDMForm) and the notice service (TnUtilAviso) are core's
// (core/nUtilAviso.h).
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/nTipos.h"
#include "core/nUtilAviso.h"
#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/os/Keys.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Forms.h"

class QEvent;
class TnAction;
class TnActionList;

TARNEX_ENUM(TOrigem, toLookup, toCadastro)

class TnFrm : public TForm {
    TARNEX_CLASS(TnFrm, TForm)
public:
    // Named "nFrm" (or "nFrm_1", ... when the owner has one), caption "nFrm", client 688 x 453,
    // "MS Sans Serif" of height -11, hints shown; the seven handlers below bound to their events.
    explicit TnFrm(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);
    // Runs OnDestroy (BeforeDestruction) while the form is still a TnFrm.
    ~TnFrm() override;

    // The text for a status line; the base keeps nothing.
    virtual QString GetActiveHint() const;
    virtual void SetActiveHint(const QString& Value);
    QString ActiveHint() const { return GetActiveHint(); }

    // The form's main action in an action list for a set of modules; the base makes none.
    static void GerarPrincAction(TnActionList* _AActionList, const TNotifyEvent& _AOnExecute,
                                 TnPerModulos& _AModulos);
    static TnTipoObjeto PegarTipoObjeto() { return ntoDesconhecido; }
    // The notice moments the form offers.
    static QString ListaAvisos() { return QStringLiteral("Abrir=1"); }

    // The form's data module; none in the base. A descendant that names one calls
    // BeforeDestruction in its destructor, so that OnDestroy still finds it.
    virtual TComponent* DM() const;
    // The form that holds the screen's focused control (the innermost form among its parents);
    // nullptr when nothing has the focus.
    virtual TCustomForm* ActiveForm() const;
    // The screen's focused control changed (Sender the screen): an embedded TnFrm takes the
    // handler over; otherwise SetActiveHint with the control's description.
    virtual void DoActiveControlChange(TObject* Sender);
    // Moment "1" with an action: the notice service's notices for the action's hash, no codes,
    // from today with no end; none otherwise.
    virtual TnAvisos PegarAviso(QChar _AQuando);

    // The shortcuts this form keeps for its own controls when embedded. All three do nothing
    // (the test answers False) before OnCreate.
    void ShortCutRegistrar(TShortCut _AShortCut);
    void ShortCutDesRegistrar(TShortCut _AShortCut);
    bool ShortCutEhRegistrado(TShortCut _AShortCut) const;

    // Counts one user action for a key press that types a character, a key press with Alt (or
    // F10), a left button press and a wheel turn; other events count nothing. The application
    // event filter of the data-access layer calls it for the active form.
    void DoIncAction(const QEvent* Event);

    // The shortcut test: with the focus inside another (embedded) form F, a key F registered or
    // any key inside a form whose class name starts "Tcx" or "Tdx" is no shortcut; otherwise F's
    // own shortcut test first (IsShortCut of a TnFrm), then this form's own (its menus and action
    // lists). Keys pressed in a TnFrm window take the same steps; this form's own handling and the
    // main form's are then the platform's shortcut dispatch.
    virtual bool IsShortCut(Word Key, TShiftState Shift);

    TOrigem Origem() const { return FOrigem; }
    void SetOrigem(TOrigem Value) { FOrigem = Value; }
    // The action that opened the form (not owned; nullptr once it is freed).
    TnAction* Action() const { return FAction; }
    // The help topic of the form (the form factory sets it); empty at first.
    const QString& HelpKeyword() const { return FHelpKeyword; }
    virtual void SetHelpKeyword(const QString& Value) { FHelpKeyword = Value; }

    // Usage since the form was shown: actions counted, inactive microseconds so far.
    Integer ContadorAcoes() const { return FContadorAcoes; }
    Int64 TempoTotalDescontar() const { return FTempoTotalDescontar; }
    // The opening notices were taken (forms without a data module of the framework).
    bool JaAvisou() const { return FJaAvisou; }

    // Published handlers, bound to OnActivate, OnClose, OnCreate, OnDestroy, OnDeactivate,
    // OnPaint and OnShow; descendants' handlers call them.
    virtual void FormActivate(TObject* Sender);
    virtual void FormClose(TObject* Sender, TCloseAction& Action);
    virtual void FormCreate(TObject* Sender);
    virtual void FormDestroy(TObject* Sender);
    virtual void FormDeactivate(TObject* Sender);
    virtual void FormPaint(TObject* Sender);
    virtual void FormShow(TObject* Sender);

    // Before the form's window paints.
    TNotifyEvent OnPaint;

protected:
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TnFrmRoteador;
    enum class TRotaAtalho { Proprio, Passar, Tomado };
    // Steps of IsShortCut before this form's own handling: Proprio when that comes next.
    TRotaAtalho RotearAtalho(Word Key, TShiftState Shift);
    void MostrarAvisos(const TnAvisos& AAvisos);
    void TirarDaAba();

    TOrigem FOrigem = toLookup;
    TnTempo FTempoInicio;
    // Start of the current inactive interval (tick count in microseconds) while FDescontando.
    Int64 FInicioDescontar = 0;
    bool FDescontando = false;
    Int64 FTempoTotalDescontar = 0;
    Integer FContadorAcoes = 0;
    std::unique_ptr<std::vector<TShortCut>> FShortCutList;
    TnAction* FAction = nullptr;
    bool FJaAvisou = false;
    QString FHelpKeyword;
};

namespace nFrm_U {
// The registered notice service (core's, nUtilAviso).
using nUtilAviso::DefinirUtilAviso;
using nUtilAviso::PegarUtilAviso;

// The screen's handler of focused-control changes: called with the screen (rtl::Screen()) as
// sender whenever the application's focus moves. Empty at start.
TNotifyEvent OnActiveControlChange();
void SetOnActiveControlChange(const TNotifyEvent& Value);

// Fills core's nUtil::GanchoContarAcaoFormAtivo: the input counts (DoIncAction) for the
// outermost form holding the focused control when it is a TnFrm; and nUtil::GanchoNomeFormAtivo:
// the component name of the application's active window when it is a form. Runs when the unit is
// linked in; programs call it at start as well.
void InstalarGanchoContarAcao();

// The action the next TnFrm constructed without one takes (a form made through its class
// reference, whose factory passes only the owner); taken by that form, on this thread only.
void DefinirAcaoEmCriacao(TnAction* AAction);
// The action a form being made takes: AAction, else the pending one (taken either way).
TnAction* TomarAcaoEmCriacao(TnAction* AAction);
}  // namespace nFrm_U
