#pragma once
// TnUtilMessageEvento: named handlers of the user's input. One application event filter feeds
// them key presses, mouse button presses (client area and frame), wheel turns, executed actions
// and the application's deactivation, each once, in the order of the names:
//
//   nUtilMessageEvento_U::PegarUtilMessageEvento()->AdicionarMessageEvento(
//       QStringLiteral("TnDMConexao"), MakeEvent(this, &TnDMConexao::DoMessageControleConexao));
//
// The order is a list of names (compared ignoring case) that may hold names without a handler,
// which are skipped; the handlers are kept by exact name. An input event counts once, where it
// reaches a window (QObject::isWindowType) or when it is sent to the application object itself;
// the widgets it travels through afterwards do not count it again. Main thread only.
#include <QEvent>
#include <QHash>
#include <QString>
#include <QStringList>

#include "platform/classes/Events.h"
#include "platform/classes/Object.h"

class QObject;
class TnUtilMessageEvento;

// The receiver, the event (KeyPress, MouseButtonPress, NonClientAreaMouseButtonPress, Wheel,
// ApplicationDeactivate or nUtilMessageEvento_U::EventoAcaoExecutada) and the handled flag, which
// every handler sees (the handlers after one that set it still run).
using TnMessageEventoMetodo = TEvent<void(QObject* AReceptor, const QEvent* AEvento, bool& Handled)>;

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
// The user switched to another program: closes usage-time intervals, is no input otherwise.
inline bool EhDesativacao(const QEvent* AEvento) { return AEvento->type() == QEvent::ApplicationDeactivate; }
}  // namespace nUtilMessageEvento_U

class TnUtilMessageEvento : public TObject {
public:
    TnUtilMessageEvento();
    ~TnUtilMessageEvento() override;
    TnUtilMessageEvento(const TnUtilMessageEvento&) = delete;
    TnUtilMessageEvento& operator=(const TnUtilMessageEvento&) = delete;
    const char* ClassName() const override { return "TnUtilMessageEvento"; }

    // Registers AMetodo under ANome, appending the name to the order unless it is there; a name
    // already registered keeps its first handler.
    void AdicionarMessageEvento(const QString& ANome, const TnMessageEventoMetodo& AMetodo);
    // Removes the handler of ANome; ATambemDaOrdem also takes the name out of the order, else a
    // later registration runs at the same place.
    void RemoverMessageEvento(const QString& ANome, bool ATambemDaOrdem);
    // Appends each name not yet in the order / removes each name that is in it.
    void AdicionarOrdemExecucaoEvento(const QStringList& ALstNomeEvento);
    void RemoverOrdemExecucaoEvento(const QStringList& ALstNomeEvento);
    bool TemMessageEvento(const QString& ANome) const;
    const QStringList& OrdemExecucao() const { return FOrdemExecEventos; }
    // Hands the event to every registered handler of the order. A handler that raises is reported
    // through rtl::HandleApplicationException and the others still run.
    void ExecutarMessageEventos(QObject* AReceptor, const QEvent* AEvento, bool& Handled);
    // Installs the event filter on the application when it exists and has none of ours yet.
    void InstalarFiltro();

private:
    class TFiltro;
    qsizetype IndiceOrdem(const QString& ANome) const;
    QStringList FOrdemExecEventos;
    QHash<QString, TnMessageEventoMetodo> FLstMessageEventos;
    TFiltro* FFiltro = nullptr;
};
