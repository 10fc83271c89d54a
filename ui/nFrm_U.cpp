/*
 * Routes keys, focus changes and usage counts for forms that can sit inside one another. An
 * application-wide event filter asks the host form for a route, then swallows the key, hands it
 * straight to the control or lets the platform dispatch it. Focus changes go to one shared
 * handler, which an activated form claims and passes on to an embedded form holding the focus.
 * FormCreate must run before shortcuts can be registered, FormShow zeroes the usage figures, and
 * FormDestroy reports them to the data module.
 */
#include "ui/nFrm_U.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "core/nOperacoesClasse.h"
#include "core/nUtil/Datas.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Tempo.h"
#include "core/nUtilLogar.h"
#include "core/nUtilMemoria.h"
#include "platform/os/Process.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nActionList_U.h"
#include "ui/nUtilFoco.h"

// --- Services -----------------------------------------------------------------------------------------

namespace {
thread_local TnAction* AcaoEmCriacao = nullptr;

TnAction* AcaoDoForm(TnAction* AAction) {
    // The pending action is cleared even when AAction wins; left in place, it would be taken by
    // some later, unrelated form.
    TnAction* const Pendente = std::exchange(AcaoEmCriacao, nullptr);
    return AAction != nullptr ? AAction : Pendente;
}

TNotifyEvent& TratadorControleAtivo() {
    static TNotifyEvent Tratador;
    return Tratador;
}

// The screen's focused-control notification follows Qt's focus changes.
void ConectarFoco() {
    static bool Conectado = false;
    auto* App = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Without a QApplication the flag stays false, so the next SetOnActiveControlChange tries
    // again. Once connected, a second connection would call the handler twice per focus change.
    if (Conectado || App == nullptr) {
        return;
    }
    Conectado = true;
    QObject::connect(App, &QApplication::focusChanged, App, [](QWidget*, QWidget*) {
        const TNotifyEvent Tratador = TratadorControleAtivo();  // a handler may replace itself
        if (Tratador.Assigned()) {
            rtl::Application().SafeCall([&] { Tratador(&rtl::Screen()); });
        }
    });
}

// The user's input counts for the window's form when it is one of ours (the outermost form
// holding the focused control).
void ContarAcaoFormAtivo(const QEvent* Evento) {
    TnFrm* Ativo = nullptr;
    // The walk goes on past the first form, and each outer form overwrites Ativo. A TnFrm inside a
    // plain form therefore ends as nullptr and nothing is counted, while a TnFrm inside another
    // TnFrm counts for the outer one.
    for (TControl* C = nUtil::ControleAtivoTela(); C != nullptr; C = C->Parent()) {
        if (dynamic_cast<TCustomForm*>(C) != nullptr) {
            Ativo = dynamic_cast<TnFrm*>(C);
        }
    }
    if (Ativo != nullptr) {
        Ativo->DoIncAction(Evento);
    }
}
// The component name of the application's active window when it is a form.
QString NomeFormAtivo() {
    QWidget* Janela = QApplication::activeWindow();
    auto* Form = Janela != nullptr ? dynamic_cast<TCustomForm*>(rtl::FindControl(Janela)) : nullptr;
    return Form != nullptr ? Form->Name() : QString();
}

const bool GanchoContarAcaoInstalado = [] {
    nFrm_U::InstalarGanchoContarAcao();
    return true;
}();

// Microseconds of the tick count (the test clock of the process).
Int64 AgoraMicrossegundos() {
    // The unit is microseconds but the steps are whole milliseconds: a tick count of 1500 gives
    // 1500000.
    return static_cast<Int64>(rtl::GetTickCount64()) * 1000;
}

bool ComecaComTexto(const char* Nome, const char* Prefixo) {
    return QString::fromLatin1(Nome).startsWith(QLatin1String(Prefixo), Qt::CaseInsensitive);
}

// Form's own shortcut handling (its menus and action lists), without the main form's.
bool AtalhoDoForm(TCustomForm& Form, Word Key, TShiftState Shift) {
    // The main form is unset during the dispatch so that its shortcuts do not answer ahead of the
    // form that hosts this one. When Form is the main form itself, or there is none, nothing needs
    // hiding.
    TCustomForm* Principal = rtl::ShortCutMainForm();
    if (Principal == nullptr || Principal == &Form) {
        return rtl::DispatchShortCut(Form, Key, Shift);
    }
    // A shortcut handler may close the main form. The guarded widget pointer shows whether it is
    // still there, which the plain Principal pointer cannot.
    const QPointer<QWidget> JanelaPrincipal = Principal->Widget();
    rtl::SetShortCutMainForm(nullptr);
    auto Restaurar = [&] {
        // A main form set by a handler in the meantime is kept, and a destroyed one is not put
        // back.
        if (rtl::ShortCutMainForm() == nullptr && !JanelaPrincipal.isNull()) {
            rtl::SetShortCutMainForm(Principal);
        }
    };
    bool Resultado = false;
    try {
        Resultado = rtl::DispatchShortCut(Form, Key, Shift);
    } catch (...) {
        Restaurar();
        throw;
    }
    Restaurar();
    return Resultado;
}

// A control's own handling of an event of its widget, as the control's event watch runs it.
struct TAcessoControle : TControl {
    static bool Tratar(TControl* Control, QObject* Watched, QEvent* Event) {
        // Naming the member through the derived struct gives access to a protected method; the
        // call is still virtual, so the control's own override runs.
        return (Control->*(&TAcessoControle::WidgetEvent))(Watched, Event);
    }
};

}  // namespace

// Key presses inside a TnFrm window go through the form's IsShortCut before the platform's
// shortcut dispatch. It sits in front of the platform's application filter: a key that stays
// with an embedded form is handed to the control without that dispatch.
class TnFrmRoteador : public QObject {
public:
    static void Instalar() {
        // The filter is a child of the application and dies with it. The guarded pointer then
        // turns null, so a later application object gets a filter of its own.
        static QPointer<TnFrmRoteador> Filtro;
        QCoreApplication* App = QCoreApplication::instance();
        if (!Filtro.isNull() || App == nullptr) {
            return;
        }
        // The platform's filter goes in with the first shortcut source; ours after it runs first.
        { TActionList Provisoria; }
        Filtro = new TnFrmRoteador;
        Filtro->setParent(App);
        App->installEventFilter(Filtro);
    }

    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() != QEvent::KeyPress || !Watched->isWidgetType()) {
            return false;
        }
        auto* Widget = static_cast<QWidget*>(Watched);
        // While a key is being handed over, Qt may offer it again to the widget or, if ignored, to
        // its parents. Those passes go straight to event(), and returning true keeps the
        // platform's filter from treating the key as a shortcut.
        if (!FEntregando.isNull() && (Widget == FEntregando || Widget->isAncestorOf(FEntregando))) {
            // The key our routing hands to the widget itself (and to its parents, when ignored).
            static_cast<QObject*>(Widget)->event(Event);
            return true;
        }
        // This is the same event object, sent again by the Proprio branch below; routing it once
        // more would recurse without end.
        if (Event == FRoteando) {
            return false;
        }
        auto* KeyEvent = static_cast<QKeyEvent*>(Event);
        const Word Key = rtl::KeyFromQt(KeyEvent->key(), KeyEvent->modifiers());
        if (Key == 0) {
            return false;
        }
        TControl* Control = rtl::FindControl(Widget);
        auto* Host = dynamic_cast<TnFrm*>(rtl::GetParentForm(Control));
        if (Host == nullptr) {
            return false;
        }
        const TShiftState Shift = rtl::ShiftStateFromQt(KeyEvent->modifiers());
        TnFrm::TRotaAtalho Rota = TnFrm::TRotaAtalho::Proprio;
        if (!rtl::GuardEvent(Host, [&] { Rota = Host->RotearAtalho(Key, Shift); })) {
            Rota = TnFrm::TRotaAtalho::Tomado;  // the handler that raised had the key
        }
        switch (Rota) {
            case TnFrm::TRotaAtalho::Tomado:
                break;
            case TnFrm::TRotaAtalho::Passar: {
                // The control's own key handling, then the widget, without any shortcut dispatch.
                const QPointer<QWidget> Anterior = FEntregando;
                // The previous value is saved because handling this key can run a nested delivery,
                // which must not end the outer one's mark.
                FEntregando = Widget;
                bool Tratado = false;
                rtl::Application().SafeCall(
                    [&] { Tratado = TAcessoControle::Tratar(Control, Watched, Event); });
                // FEntregando turns null if the control's handler destroyed the widget, and Widget
                // would then dangle.
                if (!Tratado && !FEntregando.isNull()) {
                    static_cast<QObject*>(Widget)->event(Event);
                }
                FEntregando = Anterior;
                break;
            }
            case TnFrm::TRotaAtalho::Proprio: {
                // The platform's dispatch for the host (its own sources, then the main form's) and
                // the delivery; the nested pass is not routed again.
                QEvent* const Anterior = FRoteando;
                FRoteando = Event;
                // Sending the event again runs the application filters from the start; FRoteando
                // lets it through here to the platform's filter and then to the widget.
                QCoreApplication::sendEvent(Watched, Event);
                FRoteando = Anterior;
                break;
            }
        }
        // Qt offers an ignored key to the parent widget even after a filter returned true, so the
        // event is also accepted.
        Event->accept();
        return true;
    }

private:
    QEvent* FRoteando = nullptr;
    QPointer<QWidget> FEntregando;
};

namespace nFrm_U {

TNotifyEvent OnActiveControlChange() {
    return TratadorControleAtivo();
}

void SetOnActiveControlChange(const TNotifyEvent& Value) {
    ConectarFoco();
    TratadorControleAtivo() = Value;
}

void DefinirAcaoEmCriacao(TnAction* AAction) {
    AcaoEmCriacao = AAction;
}

TnAction* TomarAcaoEmCriacao(TnAction* AAction) {
    return AcaoDoForm(AAction);
}

void InstalarGanchoContarAcao() {
    nUtil::GanchoContarAcaoFormAtivo.Definir(&ContarAcaoFormAtivo);
    nUtil::GanchoNomeFormAtivo.Definir(&NomeFormAtivo);
}

}  // namespace nFrm_U

// --- TnFrm --------------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnFrm) {
    P.Event("OnPaint", &TnFrm::OnPaint);
    P.Method("FormActivate", &TnFrm::FormActivate);
    P.Method("FormClose", &TnFrm::FormClose);
    P.Method("FormCreate", &TnFrm::FormCreate);
    P.Method("FormDestroy", &TnFrm::FormDestroy);
    P.Method("FormDeactivate", &TnFrm::FormDeactivate);
    P.Method("FormPaint", &TnFrm::FormPaint);
    P.Method("FormShow", &TnFrm::FormShow);
}

TARNEX_CLASS_OPERATIONS(TnFrm)

TnFrm::TnFrm(TComponent* AOwner, TnAction* _AAction) : TForm(AOwner), FAction(AcaoDoForm(_AAction)) {
    // Asks to be told when the action is freed; Notification then clears FAction, which would
    // otherwise dangle.
    if (FAction != nullptr) {
        FAction->FreeNotification(this);
    }
    QString Nome = QStringLiteral("nFrm");
    // Takes the first free name: with "nFrm" and "nFrm_1" present in the owner, the loop ends at
    // "nFrm_2".
    for (int I = 1; AOwner != nullptr && AOwner->FindComponent(Nome) != nullptr; ++I) {
        Nome = QStringLiteral("nFrm_%1").arg(I);
    }
    SetName(Nome);
    SetCaption(QStringLiteral("nFrm"));
    SetBounds(Left(), Top(), 688, 453);
    Font()->SetName(QStringLiteral("MS Sans Serif"));
    Font()->SetHeight(-11);
    SetShowHint(true);
    // The handlers are virtual, so a descendant's override runs through these same bindings
    // without being bound again.
    OnActivate = MakeEvent(this, &TnFrm::FormActivate);
    OnClose = MakeEvent(this, &TnFrm::FormClose);
    OnCreate = MakeEvent(this, &TnFrm::FormCreate);
    OnDestroy = MakeEvent(this, &TnFrm::FormDestroy);
    OnDeactivate = MakeEvent(this, &TnFrm::FormDeactivate);
    OnPaint = MakeEvent(this, &TnFrm::FormPaint);
    OnShow = MakeEvent(this, &TnFrm::FormShow);
    TnFrmRoteador::Instalar();
}

TnFrm::~TnFrm() {
    // Virtual calls made from here reach TnFrm's own versions, so DM() answers nullptr and no
    // usage is reported from this call.
    BeforeDestruction();
}

QString TnFrm::GetActiveHint() const {
    return QString();
}

void TnFrm::SetActiveHint(const QString&) {}

void TnFrm::GerarPrincAction(TnActionList*, const TNotifyEvent&, TnPerModulos&) {}

TComponent* TnFrm::DM() const {
    return nullptr;
}

TCustomForm* TnFrm::ActiveForm() const {
    TControl* Controle = nUtil::ControleAtivoTela();
    // Stops at the first form met going outward, unlike the input count, which goes on to the
    // outermost.
    for (TControl* C = Controle; C != nullptr; C = C->Parent()) {
        if (auto* Form = dynamic_cast<TCustomForm*>(C)) {
            return Form;
        }
    }
    return nullptr;
}

void TnFrm::DoActiveControlChange(TObject* Sender) {
    if (Sender == nullptr || Sender != &rtl::Screen()) {
        return;
    }
    auto* Outro = dynamic_cast<TnFrm*>(ActiveForm());
    if (Outro != nullptr && Outro != this) {
        // The shared handler moves to the embedded form before it is called, so later focus
        // changes reach that form directly. With the base ActiveForm, Outro then finds itself and
        // the hand-over ends after one step.
        nFrm_U::SetOnActiveControlChange(MakeEvent(Outro, &TnFrm::DoActiveControlChange));
        Outro->DoActiveControlChange(Sender);
        return;
    }
    SetActiveHint(nUtil::PegarHintControleAtivo(Sender));
}

TnAvisos TnFrm::PegarAviso(QChar _AQuando) {
    TnUtilAviso* Servico = nFrm_U::PegarUtilAviso();
    if (_AQuando != QLatin1Char('1') || FAction == nullptr || Servico == nullptr) {
        return TnAvisos();
    }
    return Servico->PegarAvisos(FAction->GerarHash(), _AQuando, 0, 0, nUtil::DataAtual(), TDateTime());
}

void TnFrm::ShortCutRegistrar(TShortCut _AShortCut) {
    // A duplicate is dropped, so each shortcut is in the list at most once.
    if (FShortCutList != nullptr && !ShortCutEhRegistrado(_AShortCut)) {
        FShortCutList->push_back(_AShortCut);
    }
}

void TnFrm::ShortCutDesRegistrar(TShortCut _AShortCut) {
    if (FShortCutList != nullptr) {
        FShortCutList->erase(std::remove(FShortCutList->begin(), FShortCutList->end(), _AShortCut),
                             FShortCutList->end());
    }
}

bool TnFrm::ShortCutEhRegistrado(TShortCut _AShortCut) const {
    return FShortCutList != nullptr &&
           std::find(FShortCutList->begin(), FShortCutList->end(), _AShortCut) != FShortCutList->end();
}

void TnFrm::DoIncAction(const QEvent* Event) {
    if (Event == nullptr) {
        return;
    }
    bool Conta = false;
    switch (Event->type()) {
        case QEvent::KeyPress: {
            const auto* Tecla = static_cast<const QKeyEvent*>(Event);
            // An arrow key alone carries no text and does not count; with Alt held it does. Enter
            // carries a control character as its text and counts.
            Conta = !Tecla->text().isEmpty() || Tecla->modifiers().testFlag(Qt::AltModifier) ||
                    Tecla->key() == Qt::Key_F10;
            break;
        }
        case QEvent::MouseButtonPress:
            Conta = static_cast<const QMouseEvent*>(Event)->button() == Qt::LeftButton;
            break;
        case QEvent::Wheel:
            Conta = true;
            break;
        default:
            break;
    }
    if (Conta) {
        ++FContadorAcoes;
    }
}

TnFrm::TRotaAtalho TnFrm::RotearAtalho(Word Key, TShiftState Shift) {
    TCustomForm* Form = ActiveForm();
    // With the focus in this form, or in none, there is no embedded form to ask.
    if (Form == nullptr || Form == this) {
        return TRotaAtalho::Proprio;
    }
    auto* Embutido = dynamic_cast<TnFrm*>(Form);
    // The embedded form's list comes before any shortcut test. If it registered Ctrl+F, the result
    // is Passar: the focused control gets the key, even when the host has an action on Ctrl+F.
    if (Embutido != nullptr && Embutido->ShortCutEhRegistrado(rtl::ShortCut(Key, Shift))) {
        return TRotaAtalho::Passar;
    }
    if (ComecaComTexto(Form->ClassName(), "Tcx") || ComecaComTexto(Form->ClassName(), "Tdx")) {
        return TRotaAtalho::Passar;
    }
    // An embedded TnFrm is asked through its virtual IsShortCut, so overrides take part; another
    // form has just its own sources tested. Either way the main form stays out, and an untaken key
    // returns to the host as Proprio.
    const bool Tomou =
        Embutido != nullptr ? Embutido->IsShortCut(Key, Shift) : AtalhoDoForm(*Form, Key, Shift);
    return Tomou ? TRotaAtalho::Tomado : TRotaAtalho::Proprio;
}

bool TnFrm::IsShortCut(Word Key, TShiftState Shift) {
    switch (RotearAtalho(Key, Shift)) {
        case TRotaAtalho::Tomado:
            return true;
        case TRotaAtalho::Passar:
            return false;
        case TRotaAtalho::Proprio:
            break;
    }
    // Reached when no embedded form took or kept the key. The main form is left out here as well,
    // so a caller learns just whether this form used it.
    return AtalhoDoForm(*this, Key, Shift);
}

void TnFrm::FormCreate(TObject*) {
    if (nUtil::EhLogar()) {
        nUtil::Logar(this, QStringLiteral("TnFrm.FormCreate"));
    }
    // Until this runs the list is null and registrations are dropped, so descendants register
    // after calling the inherited handler.
    FShortCutList = std::make_unique<std::vector<TShortCut>>();
}

void TnFrm::FormShow(TObject*) {
    // Each show starts the measurement over: a form hidden and shown again loses the earlier
    // actions and inactive time.
    nUtil::IniciarTempo(FTempoInicio);
    if (TComponent* Modulo = DM()) {
        nUtil::NotificarEvento(Modulo, true, 0, QString::fromLatin1(ClassName()), nUtil::teFormulario, 0);
    }
    FTempoTotalDescontar = 0;
    FInicioDescontar = 0;
    FDescontando = false;
    FContadorAcoes = 0;
}

void TnFrm::FormActivate(TObject*) {
    nFrm_U::SetOnActiveControlChange(MakeEvent(this, &TnFrm::DoActiveControlChange));
    // The focus may already be in place on activation, with no further change to announce it, so
    // the hint is set at once.
    DoActiveControlChange(&rtl::Screen());
    if (FDescontando) {
        // Closes the interval opened by FormDeactivate: inactive from tick 5000 to tick 8000 adds
        // 3000000 microseconds. The flag keeps a first activation, with no interval open, from
        // adding anything.
        FTempoTotalDescontar += AgoraMicrossegundos() - FInicioDescontar;
        FDescontando = false;
    }
}

void TnFrm::FormDeactivate(TObject*) {
    // An inactive form must not go on answering focus changes; FormActivate claims the handler
    // again.
    nFrm_U::SetOnActiveControlChange(TNotifyEvent());
    FInicioDescontar = AgoraMicrossegundos();
    FDescontando = true;
}

void TnFrm::FormPaint(TObject*) {
    // A data module of this kind is asked on every paint, and FJaAvisou plays no part.
    if (auto* Modulo = dynamic_cast<InDMForm*>(DM())) {
        MostrarAvisos(Modulo->PegarAviso(QLatin1Char('1')));
    } else if (!FJaAvisou) {
        // Set before the request, so a paint that arrives during it does not ask a second time.
        FJaAvisou = true;
        MostrarAvisos(PegarAviso(QLatin1Char('1')));
    }
}

void TnFrm::MostrarAvisos(const TnAvisos& AAvisos) {
    if (AAvisos.isEmpty() || nFrm_U::PegarUtilAviso() == nullptr || Widget() == nullptr) {
        return;
    }
    // After the paint: the notice dialog runs a modal loop, which must not start inside it.
    QMetaObject::invokeMethod(
        Widget(),
        [AAvisos] {
            // This runs later from the event queue, with its own copy of the notices and without
            // touching the form. The service is looked up again because it may have been
            // unregistered meanwhile; if the window is destroyed first, Qt drops the call.
            if (TnUtilAviso* Servico = nFrm_U::PegarUtilAviso()) {
                rtl::Application().SafeCall(
                    [&] { Servico->ShowAvisos(AAvisos, QStringList{QStringLiteral("Continuar")}, 0); });
            }
        },
        Qt::QueuedConnection);
}

void TnFrm::FormClose(TObject*, TCloseAction& Action) {
    QWidget* Janela = Widget();
    const bool FilhoMDI =
        Janela != nullptr && qobject_cast<QMdiSubWindow*>(Janela->parentWidget()) != nullptr;
    // A form in an MDI subwindow or a tab sheet is freed on closing; for other forms Action keeps
    // the value it came with.
    if (FilhoMDI || dynamic_cast<TTabSheet*>(Parent()) != nullptr) {
        Action = caFree;
    }
}

void TnFrm::FormDestroy(TObject* Sender) {
    if (nUtil::EhLogar()) {
        nUtil::Logar(this, QStringLiteral("TnFrm.FormDestroy"));
    }
    // The shared handler may still point at this form and would be called on a destroyed object at
    // the next focus change.
    nFrm_U::SetOnActiveControlChange(TNotifyEvent());
    TComponent* Modulo = DM();
    if (auto* ModuloForm = dynamic_cast<InDMForm*>(Modulo)) {
        ModuloForm->DoFormDestroy(Sender);
    }
    nUtilMemoria::LiberarMemoriaSeAtivo();
    TirarDaAba();
    // A form destroyed while inactive gets no further FormActivate, so the open interval is added
    // here, before the report.
    if (FDescontando) {
        FTempoTotalDescontar += AgoraMicrossegundos() - FInicioDescontar;
        FDescontando = false;
    }
    nUtil::PararTempo(FTempoInicio);
    if (Modulo != nullptr) {
        // The inactive time goes out with its sign reversed: 3000000 microseconds are passed as
        // -3000000.
        nUtil::NotificarEvento(Modulo, false, FContadorAcoes, QString::fromLatin1(ClassName()),
                               nUtil::teFormulario, -FTempoTotalDescontar);
    }
}

void TnFrm::TirarDaAba() {
    auto* Aba = dynamic_cast<TTabSheet*>(Parent());
    if (Aba == nullptr) {
        return;
    }
    // The form leaves the sheet before the sheet is deleted, since it is itself in the middle of
    // being destroyed.
    SetParent(nullptr);
    // Ownership can run either way and must be cut first. A sheet still owned by the form would be
    // freed again with the form's components; a form still owned by the sheet would be freed again
    // by the delete below.
    if (Aba->Owner() == this) {
        RemoveComponent(Aba);
    } else if (Owner() == Aba) {
        Aba->RemoveComponent(this);
    }
    if (TPageControl* Paginas = Aba->PageControl()) {
        // The page before the closed one, or the next one when it was the first.
        const Integer Indice = Aba->PageIndex();
        TTabSheet* Nova = nullptr;
        // With three pages, closing index 2 activates page 1 and closing index 0 also activates
        // page 1. A lone page leaves Nova null, so no page is active.
        if (Indice > 0) {
            Nova = Paginas->Pages(Indice - 1);
        } else if (Paginas->PageCount() > 1) {
            Nova = Paginas->Pages(1);
        }
        // The new page is chosen while the old sheet still exists, because its index is needed to
        // find the neighbour.
        Paginas->SetActivePage(Nova);
    }
    delete Aba;
}

bool TnFrm::WidgetEvent(QObject* Watched, QEvent* Event) {
    // Paint events of other watched objects are left out, so OnPaint runs once per paint of the
    // form's own window. It goes before the inherited handling, and SafeCall keeps an exception
    // from crossing Qt's paint code.
    if (Event->type() == QEvent::Paint && Watched == Widget() && OnPaint.Assigned()) {
        rtl::Application().SafeCall([this] { OnPaint(this); });
    }
    return inherited::WidgetEvent(Watched, Event);
}

void TnFrm::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    // Answers the FreeNotification request made in the constructor; removals of other components
    // leave FAction alone.
    if (Operation == opRemove && AComponent == FAction) {
        FAction = nullptr;
    }
}
