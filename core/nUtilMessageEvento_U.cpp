/*
 * Watches the application for user activity and passes it to named handlers in a set order. A
 * filter on the application object picks out the relevant events and hands them to
 * ExecutarMessageEventos, which walks the ordered names and calls the method registered under
 * each. Order and methods are stored apart, so a name can hold its place before its handler
 * arrives or after it leaves. The Handled flag becomes the filter's result, and true stops the
 * event's delivery. The shared instance is created on demand.
 */
#include "core/nUtilMessageEvento_U.h"

#include <QCoreApplication>
#include <QObject>
#include <exception>

#include "core/nUtil/Utilitarios.h"
#include "platform/os/ExceptionHandler.h"

// As a filter on the application it runs ahead of the receivers, for a great many events, so the
// type test comes first. It keeps a reference to its owner, which deletes it.
class TnUtilMessageEvento::TFiltro : public QObject {
public:
    explicit TFiltro(TnUtilMessageEvento& ADono) : FDono(ADono) {}

protected:
    bool eventFilter(QObject* Receptor, QEvent* Evento) override {
        const QEvent::Type Tipo = Evento->type();
        if (!nUtilMessageEvento_U::EhEventoUsuario(Tipo)) {
            return false;
        }
        // Once per input: where it reaches its window, or when sent to the application.
        const bool NoAplicativo = Receptor == QCoreApplication::instance();
        // Qt offers a key or mouse press to the window and then to the widgets inside it;
        // accepting the window alone avoids repeated passes. The action event counts at the
        // application object, where NotificarAcaoExecutada sends it.
        if (Tipo == nUtilMessageEvento_U::EventoAcaoExecutada ? NoAplicativo : (NoAplicativo || Receptor->isWindowType())) {
            bool Handled = false;
            FDono.ExecutarMessageEventos(Receptor, Evento, Handled);
            return Handled;
        }
        return false;
    }

private:
    TnUtilMessageEvento& FDono;
};

namespace nUtilMessageEvento_U {

namespace {
TnUtilMessageEvento* Instancia = nullptr;
}  // namespace

TnUtilMessageEvento* PegarUtilMessageEvento() {
    if (Instancia == nullptr) {
        nUtil::CriarUtilitario(Instancia);
    }
    // Tried on every call, because the instance may have been created before the application
    // object existed.
    Instancia->InstalarFiltro();
    return Instancia;
}

void NotificarAcaoExecutada() {
    if (QCoreApplication* App = QCoreApplication::instance()) {
        QEvent Evento(EventoAcaoExecutada);
        // sendEvent delivers synchronously, so the event can live on the stack and the handlers
        // have run when it returns.
        QCoreApplication::sendEvent(App, &Evento);
    }
}

bool EhEventoUsuario(QEvent::Type ATipo) {
    switch (ATipo) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::Wheel:
        case QEvent::ApplicationDeactivate:
            return true;
        default:
            return ATipo == EventoAcaoExecutada;
    }
}

}  // namespace nUtilMessageEvento_U

TnUtilMessageEvento::TnUtilMessageEvento() = default;

TnUtilMessageEvento::~TnUtilMessageEvento() {
    // Destroying the filter also detaches it from the application, so no event reaches the owner
    // while the rest is torn down.
    delete FFiltro;
    nUtil::RemoverUtilitario(this);
    if (nUtilMessageEvento_U::Instancia == this) {
        nUtilMessageEvento_U::Instancia = nullptr;
    }
}

void TnUtilMessageEvento::InstalarFiltro() {
    QCoreApplication* App = QCoreApplication::instance();
    if (FFiltro != nullptr || App == nullptr) {
        return;
    }
    FFiltro = new TFiltro(*this);
    App->installEventFilter(FFiltro);
}

qsizetype TnUtilMessageEvento::IndiceOrdem(const QString& ANome) const {
    for (qsizetype I = 0; I < FOrdemExecEventos.size(); ++I) {
        if (FOrdemExecEventos.at(I).compare(ANome, Qt::CaseInsensitive) == 0) {
            return I;
        }
    }
    return -1;
}

void TnUtilMessageEvento::AdicionarMessageEvento(const QString& ANome, const TnMessageEventoMetodo& AMetodo) {
    InstalarFiltro();
    // A name already registered keeps its first method; to replace it, remove it first. A name
    // already in the order keeps its position.
    if (FLstMessageEventos.contains(ANome)) {
        return;
    }
    if (IndiceOrdem(ANome) < 0) {
        FOrdemExecEventos.append(ANome);
    }
    FLstMessageEventos.insert(ANome, AMetodo);
}

// Without ATambemDaOrdem the name keeps its place, and a handler registered again under it runs at
// the same point.
void TnUtilMessageEvento::RemoverMessageEvento(const QString& ANome, bool ATambemDaOrdem) {
    FLstMessageEventos.remove(ANome);
    if (ATambemDaOrdem) {
        RemoverOrdemExecucaoEvento({ANome});
    }
}

void TnUtilMessageEvento::AdicionarOrdemExecucaoEvento(const QStringList& ALstNomeEvento) {
    for (const QString& Nome : ALstNomeEvento) {
        if (IndiceOrdem(Nome) < 0) {
            FOrdemExecEventos.append(Nome);
        }
    }
}

void TnUtilMessageEvento::RemoverOrdemExecucaoEvento(const QStringList& ALstNomeEvento) {
    for (const QString& Nome : ALstNomeEvento) {
        const qsizetype I = IndiceOrdem(Nome);
        if (I >= 0) {
            FOrdemExecEventos.removeAt(I);
        }
    }
}

bool TnUtilMessageEvento::TemMessageEvento(const QString& ANome) const { return FLstMessageEventos.contains(ANome); }

void TnUtilMessageEvento::ExecutarMessageEventos(QObject* AReceptor, const QEvent* AEvento, bool& Handled) {
    // The names of the pass are those at its start; a handler may still change the registrations.
    const QStringList Ordem = FOrdemExecEventos;
    for (const QString& Nome : Ordem) {
        const auto It = FLstMessageEventos.constFind(Nome);
        if (It == FLstMessageEventos.constEnd()) {
            continue;
        }
        // The copy keeps the method alive if the handler removes its own registration while
        // running.
        const TnMessageEventoMetodo Metodo = It.value();
        try {
            // Handled is shared by the whole pass: setting it does not stop later handlers, and
            // one of them may clear it again.
            Metodo(AReceptor, AEvento, Handled);
        } catch (std::exception& E) {
            // Catching per handler lets the remaining ones run and keeps exceptions out of Qt's
            // event delivery.
            rtl::HandleApplicationException(E, this);
        } catch (...) {
            Exception Desconhecida(QStringLiteral("Exceção desconhecida"));
            rtl::HandleApplicationException(Desconhecida, this);
        }
    }
}
