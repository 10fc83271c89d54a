/*
 * Runs a component's periodic handler from a Qt timer held by a private QObject, with optional
 * tracing to a log. Changes to interval, enabled state or handler pass through UpdateTimer, which
 * stops the timer and starts it again only when all three allow it. A tick goes from timerEvent
 * through Disparar to Timer and the handler, and anything thrown ends in TratarExcecaoAtual. The
 * log, the name list and the exception handler are shared by all timers under EstadoLock.
 */
#include "core/nTimer_U.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QTimerEvent>
#include <limits>
#include <mutex>
#include <optional>

#include "core/nUtil/Pilha.h"
#include "core/nUtilLogar.h"
#include "core/nUtilMini/Modos.h"
#include "core/nUtilMini/Tempo.h"
#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/os/ExceptionHandler.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/StrUtils.h"

namespace {

constexpr qint64 LimiteListaTimer = 1 << 20;

// Guards Log, Lista and Tratador. It is not recursive, so LogTimer must not be called while it is
// held.
std::mutex EstadoLock;
std::shared_ptr<TnLogar> Log;
// Lines of the "logartimer" list; absent until first read.
std::optional<QStringList> Lista;
nTimer_U::TTratadorExcecao Tratador;

// A file that cannot be opened gives an empty list, which ModoLogTimer keeps like any other, so
// the file is not tried again until ReiniciarTimer.
QStringList LerLista() {
    QFile Arquivo(rtl::ProgramFolder() + QStringLiteral("/logartimer"));
    if (!Arquivo.open(QIODevice::ReadOnly))
        return {};
    QByteArray Bytes = rtl::ReadUpTo(Arquivo, LimiteListaTimer);
    // A file over the cap keeps its complete lines only.
    if (Arquivo.size() > LimiteListaTimer) {
        // A line cut from "TimerA=2" to "TimerA" would silence that timer instead of adding
        // stacks, so the partial tail goes. With no line break at all, nothing is kept.
        const qsizetype Fim = Bytes.lastIndexOf('\n');
        Bytes.truncate(Fim < 0 ? 0 : Fim);
    }
    TStringList Linhas;
    Linhas.SetText(rtl::codepage::Decode(Bytes));
    return Linhas.ToStringList();
}

void Entregar(std::exception& E, TObject* Sender, const nTimer_U::TTratadorExcecao& Atual) {
    if (Atual) {
        Atual(E, Sender);
        return;
    }
    rtl::HandleApplicationException(E, Sender);
}

QString SimNao(bool Valor) {
    return Valor ? QStringLiteral("Sim") : QStringLiteral("Não");
}

}  // namespace

// The defaults here repeat the member initialisers in the header; change both together.
TARNEX_IMPLEMENT_CLASS(TnTimer) {
    P.Boolean("Enabled", &TnTimer::Enabled, &TnTimer::SetEnabled).Default(true);
    P.Integer("Interval", &TnTimer::Interval, &TnTimer::SetInterval).Default(1000);
    P.Event("OnTimer", &TnTimer::OnTimer, &TnTimer::SetOnTimer);
    P.Boolean("PodeDesabilitar", &TnTimer::PodeDesabilitar, &TnTimer::SetPodeDesabilitar);
}

class TnTimer::TJanela : public QObject {
public:
    explicit TJanela(TnTimer* ATimer) : FDono(ATimer) {}
    // The running timer's id (0: stopped).
    int FId = 0;

protected:
    void timerEvent(QTimerEvent* Event) override {
        // An event whose id is not the current one does not reach the handler.
        if (Event->timerId() == FId)
            FDono->Disparar();
        else
            QObject::timerEvent(Event);
    }

private:
    TnTimer* const FDono;
};

TnTimer::TnTimer(TComponent* AOwner) : TComponent(AOwner), FJanela(std::make_unique<TJanela>(this)) {}

TnTimer::~TnTimer() {
    // Cleared first so that UpdateTimer only stops the timer and cannot start it again.
    FEnabled = false;
    UpdateTimer();
    FJanela.reset();
    std::lock_guard Guard(EstadoLock);
    Log.reset();
}

void TnTimer::SetEnabled(bool Value) {
    // The mode is looked up once, under the name held at this moment; a later rename does not
    // change it.
    if (FLogar == 255)
        FLogar = nTimer_U::ModoLogTimer(Name());
    if (FLogar != 0) {
        QString Texto;
        if (Name().isEmpty())
            Texto = QStringLiteral("TimerSemNome");
        Texto += QStringLiteral(".SetEnabled: .Enabled: ") + SimNao(Value) + QStringLiteral(" .Interval: ") +
                 QString::number(FInterval) + QStringLiteral(" .OnTimer(Assigned): ") +
                 SimNao(FOnTimer.Assigned()) + QStringLiteral(" .FLogar: ") + QString::number(FLogar);
        if (FLogar == 2)
            Texto += QStringLiteral("\r\n") + nUtil::PegarPilhaChamadas();
        nTimer_U::LogTimer()->Logar(this, Texto);
    }
    // Applied after logging, so in mode 3 SetEnabled(true) is logged as "Sim" while the timer
    // stays off.
    if (FLogar == 3)
        Value = false;
    if (Value != FEnabled) {
        FEnabled = Value;
        UpdateTimer();
    }
}

void TnTimer::SetInterval(Cardinal Value) {
    if (Value != FInterval) {
        FInterval = Value;
        UpdateTimer();
    }
}

void TnTimer::SetOnTimer(const TNotifyEvent& Value) {
    FOnTimer = Value;
    UpdateTimer();
}

bool TnTimer::Ativo() const {
    return FJanela != nullptr && FJanela->FId != 0;
}

// Restarts rather than adjusts: each call that gets past the first test begins a full interval
// again.
void TnTimer::UpdateTimer() {
    if (FJanela == nullptr || (nUtilMini::EhSemInterface() && FPodeDesabilitar))
        return;
    if (FJanela->FId != 0) {
        FJanela->killTimer(FJanela->FId);
        FJanela->FId = 0;
    }
    if (FInterval != 0 && FEnabled && FOnTimer.Assigned()) {
        // Longer intervals run at the longest one, as the system's timers do.
        constexpr Cardinal Limite = std::numeric_limits<int>::max();
        // startTimer takes an int: 3000000000 ms would not fit and runs as 2147483647 ms, about
        // 24.8 days.
        FJanela->FId = FJanela->startTimer(static_cast<int>(FInterval < Limite ? FInterval : Limite));
        if (FJanela->FId == 0)
            throw EOutOfResources(QStringLiteral("Not enough timers available"));
    }
}

void TnTimer::Disparar() {
    try {
        Timer();
    } catch (...) {
        nTimer_U::TratarExcecaoAtual(this);
    }
}

void TnTimer::Timer() {
    if (!FOnTimer.Assigned())
        return;
    TnTempo Tempo;
    nUtilMini::IniciarTempo(Tempo);
    // If the handler throws, the "Exe." line is skipped and Disparar deals with the exception.
    FOnTimer(this);
    if (FLogar != 0)
        nTimer_U::LogTimer()->Logar(this, QStringLiteral("Exe. ") + nUtilMini::TempoDecorrido(Tempo));
}

namespace nTimer_U {

// Callers share ownership, so a log in use survives a timer's destructor dropping the global
// reference; the next call then creates a new one.
std::shared_ptr<TnLogar> LogTimer() {
    std::lock_guard Guard(EstadoLock);
    if (!Log)
        Log = std::make_shared<TnLogar>(QStringLiteral("logartimer"));
    return Log;
}

Byte ModoLogTimer(const QString& ANome) {
    QStringList Linhas;
    {
        std::lock_guard Guard(EstadoLock);
        // Read before the log consumes the marker of the same name.
        if (!Lista)
            Lista = LerLista();
        // Copied so that the lookups run unlocked; the block must end before LogTimer, which takes
        // the same lock.
        Linhas = *Lista;
    }
    if (!LogTimer()->Eh())
        return 0;
    if (ANome.isEmpty())
        return 2;
    TStringList Lista;
    Lista.AddStrings(Linhas);
    if (Lista.IndexOf(ANome) >= 0)
        return 0;
    if (Lista.IndexOfName(ANome) < 0)
        return 1;
    // "TimerA=2" gives 2, and text that is not a number, as in "TimerA=x", gives 1.
    return static_cast<Byte>(rtl::StrToIntDef(Lista.Values(ANome), 1));
}

void DefinirTratadorExcecao(TTratadorExcecao ATratador) {
    std::lock_guard Guard(EstadoLock);
    Tratador = std::move(ATratador);
}

void TratarExcecaoAtual(TObject* Sender) {
    TTratadorExcecao Atual;
    {
        std::lock_guard Guard(EstadoLock);
        // Copied so that the handler runs without the lock and may itself call
        // DefinirTratadorExcecao.
        Atual = Tratador;
    }
    try {
        try {
            // Rethrows the exception in flight to recover its type; with none in flight this would
            // end the program.
            throw;
        } catch (std::exception& E) {
            Entregar(E, Sender, Atual);
        } catch (...) {
            // Handlers take a std::exception, so anything else thrown is replaced by this one.
            Exception Desconhecida(QStringLiteral("Exceção desconhecida"));
            Entregar(Desconhecida, Sender, Atual);
        }
    } catch (...) {
        // Nothing may leave a timer tick: it runs under the event loop.
    }
}

// Timers that have already decided their logging mode keep it; only later lookups read the list
// file again.
void ReiniciarTimer() {
    std::lock_guard Guard(EstadoLock);
    Log.reset();
    Lista.reset();
    Tratador = nullptr;
}

}  // namespace nTimer_U
