#include "core/nUtilMessageEvento_U.h"

#include <QCoreApplication>
#include <QObject>
#include <algorithm>

#include "core/nUtil/Utilitarios.h"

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
        if (Tipo == nUtilMessageEvento_U::EventoAcaoExecutada ? NoAplicativo : (NoAplicativo || Receptor->isWindowType())) {
            FDono.Despachar(Receptor, Evento);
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
    Instancia->InstalarFiltro();
    return Instancia;
}

void NotificarAcaoExecutada() {
    if (QCoreApplication* App = QCoreApplication::instance()) {
        QEvent Evento(EventoAcaoExecutada);
        QCoreApplication::sendEvent(App, &Evento);
    }
}

bool EhEventoUsuario(QEvent::Type ATipo) {
    switch (ATipo) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::Wheel:
            return true;
        default:
            return ATipo == EventoAcaoExecutada;
    }
}

}  // namespace nUtilMessageEvento_U

TnUtilMessageEvento::TnUtilMessageEvento() = default;

TnUtilMessageEvento::~TnUtilMessageEvento() {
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

void TnUtilMessageEvento::AdicionarMessageEvento(const QString& ANome, const TnMessageEventoMetodo& AMetodo) {
    InstalarFiltro();
    const auto It = std::find_if(FEntradas.begin(), FEntradas.end(), [&](const TEntrada& E) { return E.Nome == ANome; });
    if (It == FEntradas.end()) {
        FEntradas.push_back({ANome, AMetodo});
    } else if (!It->Metodo.Assigned()) {
        It->Metodo = AMetodo;
    }
}

void TnUtilMessageEvento::RemoverMessageEvento(const QString& ANome, bool ATambemDaOrdem) {
    const auto It = std::find_if(FEntradas.begin(), FEntradas.end(), [&](const TEntrada& E) { return E.Nome == ANome; });
    if (It == FEntradas.end()) {
        return;
    }
    if (ATambemDaOrdem) {
        FEntradas.erase(It);
    } else {
        It->Metodo = {};
    }
}

bool TnUtilMessageEvento::TemMessageEvento(const QString& ANome) const {
    return std::any_of(FEntradas.begin(), FEntradas.end(),
                       [&](const TEntrada& E) { return E.Nome == ANome && E.Metodo.Assigned(); });
}

void TnUtilMessageEvento::Despachar(QObject* AReceptor, const QEvent* AEvento) {
    // By name, afresh each step: handlers may change the list.
    std::vector<QString> Nomes;
    Nomes.reserve(FEntradas.size());
    for (const TEntrada& E : FEntradas) {
        Nomes.push_back(E.Nome);
    }
    for (const QString& Nome : Nomes) {
        const auto It = std::find_if(FEntradas.begin(), FEntradas.end(), [&](const TEntrada& E) { return E.Nome == Nome; });
        if (It != FEntradas.end() && It->Metodo.Assigned()) {
            const TnMessageEventoMetodo Metodo = It->Metodo;
            Metodo(AReceptor, AEvento);
        }
    }
}
