#pragma once
// TnUtilMessageEvento: named handlers of the user's input. One application event filter feeds
// them key presses, mouse button presses (client area and frame), wheel turns and executed
// actions, each once, in the order the handlers were added:
//
//   nUtilMessageEvento_U::PegarUtilMessageEvento()->AdicionarMessageEvento(
//       QStringLiteral("TnDMConexao"), MakeEvent(this, &TnDMConexao::DoMessageControleConexao));
//
// An input event counts once, where it reaches a window (QObject::isWindowType) or when it is
// sent to the application object itself; the widgets it travels through afterwards do not count it
// again. Main thread only.
#include <QEvent>
#include <QString>
#include <vector>

#include "platform/classes/Events.h"
#include "platform/classes/Object.h"

class QObject;
class TnUtilMessageEvento;

// The receiver and the event (KeyPress, MouseButtonPress, NonClientAreaMouseButtonPress, Wheel,
// or nUtilMessageEvento_U::EventoAcaoExecutada).
using TnMessageEventoMetodo = TEvent<void(QObject* AReceptor, const QEvent* AEvento)>;

namespace nUtilMessageEvento_U {
// The event an executed action sends to the application object.
inline const QEvent::Type EventoAcaoExecutada = static_cast<QEvent::Type>(QEvent::User + 36);
// The one instance (created on first use; it installs its event filter on the application when
// there is one).
TnUtilMessageEvento* PegarUtilMessageEvento();
// Sends EventoAcaoExecutada to the application (nothing without one): the actions call it.
void NotificarAcaoExecutada();
// Whether the event is one the handlers hear.
bool EhEventoUsuario(QEvent::Type ATipo);
}  // namespace nUtilMessageEvento_U

class TnUtilMessageEvento : public TObject {
public:
    TnUtilMessageEvento();
    ~TnUtilMessageEvento() override;
    TnUtilMessageEvento(const TnUtilMessageEvento&) = delete;
    TnUtilMessageEvento& operator=(const TnUtilMessageEvento&) = delete;
    const char* ClassName() const override { return "TnUtilMessageEvento"; }

    // Registers AMetodo under ANome; a name already registered keeps its handler. A name removed
    // without ATambemDaOrdem gets its old place back.
    void AdicionarMessageEvento(const QString& ANome, const TnMessageEventoMetodo& AMetodo);
    // Removes the handler of ANome; ATambemDaOrdem also forgets its place in the order.
    void RemoverMessageEvento(const QString& ANome, bool ATambemDaOrdem);
    bool TemMessageEvento(const QString& ANome) const;
    // Hands the event to every handler in order (a handler may add or remove handlers).
    void Despachar(QObject* AReceptor, const QEvent* AEvento);
    // Installs the event filter on the application when it exists and has none of ours yet.
    void InstalarFiltro();

private:
    class TFiltro;
    struct TEntrada {
        QString Nome;
        TnMessageEventoMetodo Metodo;  // empty: removed, place kept
    };
    std::vector<TEntrada> FEntradas;
    TFiltro* FFiltro = nullptr;
};
