// TnUtilMessageEvento: named input handlers fed by the application event filter.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <stdexcept>

#include "core/nUtilMessageEvento_U.h"
#include "platform/os/ExceptionHandler.h"

namespace {

class TOuvintes : public TObject {
public:
    const char* ClassName() const override { return "TOuvintes"; }
    void A(QObject*, const QEvent* E, bool&) { Ouvido << QStringLiteral("A%1").arg(int(E->type())); }
    void B(QObject*, const QEvent* E, bool&) { Ouvido << QStringLiteral("B%1").arg(int(E->type())); }
    // Removes itself while the dispatch runs.
    void C(QObject*, const QEvent*, bool&) {
        Ouvido << QStringLiteral("C");
        nUtilMessageEvento_U::PegarUtilMessageEvento()->RemoverMessageEvento(QStringLiteral("C"), true);
    }
    QStringList Ouvido;
};

TnMessageEventoMetodo Ouvinte(QStringList& Ouvido, const QString& Nome) {
    return TnMessageEventoMetodo([&Ouvido, Nome](QObject*, const QEvent*, bool&) { Ouvido << Nome; });
}

void Enviar(QObject* Receptor, QEvent::Type Tipo) {
    QEvent Evento(Tipo);
    QCoreApplication::sendEvent(Receptor, &Evento);
}

QStringList Passar(TnUtilMessageEvento* M, QStringList& Ouvido) {
    Ouvido.clear();
    QEvent Evento(QEvent::KeyPress);
    bool Handled = false;
    M->ExecutarMessageEventos(nullptr, &Evento, Handled);
    return Ouvido;
}

// Leaves the dispatcher without names for the next test.
void Limpar(TnUtilMessageEvento* M) {
    const QStringList Nomes = M->OrdemExecucao();
    for (const QString& Nome : Nomes) {
        M->RemoverMessageEvento(Nome, true);
    }
}

TEST(nUtilMessageEventoTest, HandlersHearEachInputOnceInTheirOrderUntilRemoved) {
    TnUtilMessageEvento* M = nUtilMessageEvento_U::PegarUtilMessageEvento();
    EXPECT_EQ(nUtilMessageEvento_U::PegarUtilMessageEvento(), M);
    TOuvintes O;
    M->AdicionarMessageEvento(QStringLiteral("A"), MakeEvent(&O, &TOuvintes::A));
    M->AdicionarMessageEvento(QStringLiteral("B"), MakeEvent(&O, &TOuvintes::B));
    M->AdicionarMessageEvento(QStringLiteral("A"), MakeEvent(&O, &TOuvintes::B));  // the name keeps its handler
    M->AdicionarMessageEvento(QStringLiteral("C"), MakeEvent(&O, &TOuvintes::C));
    QObject* App = QCoreApplication::instance();
    QObject Outro;  // no window: the input reached it after its window (or never came from one)

    for (const QEvent::Type Tipo : {QEvent::KeyPress, QEvent::MouseButtonPress, QEvent::NonClientAreaMouseButtonPress,
                                    QEvent::Wheel, QEvent::MouseMove, QEvent::KeyRelease, QEvent::ApplicationDeactivate}) {
        Enviar(App, Tipo);
        Enviar(&Outro, Tipo);
    }
    nUtilMessageEvento_U::NotificarAcaoExecutada();
    const QString Acao = QString::number(int(nUtilMessageEvento_U::EventoAcaoExecutada));
    const QString Moldura = QString::number(int(QEvent::NonClientAreaMouseButtonPress));
    const QString Desativa = QString::number(int(QEvent::ApplicationDeactivate));
    EXPECT_EQ(O.Ouvido, (QStringList{"A6", "B6", "C", "A2", "B2", "A" + Moldura, "B" + Moldura, "A31", "B31", "A" + Desativa,
                                     "B" + Desativa, "A" + Acao, "B" + Acao}));

    // Removed without its place: it comes back before B; removed with it: after.
    M->RemoverMessageEvento(QStringLiteral("A"), false);
    EXPECT_FALSE(M->TemMessageEvento(QStringLiteral("A")));
    M->AdicionarMessageEvento(QStringLiteral("A"), MakeEvent(&O, &TOuvintes::A));
    O.Ouvido.clear();
    Enviar(App, QEvent::Wheel);
    EXPECT_EQ(O.Ouvido, (QStringList{"A31", "B31"}));
    M->RemoverMessageEvento(QStringLiteral("A"), true);
    M->AdicionarMessageEvento(QStringLiteral("A"), MakeEvent(&O, &TOuvintes::A));
    O.Ouvido.clear();
    Enviar(App, QEvent::Wheel);
    EXPECT_EQ(O.Ouvido, (QStringList{"B31", "A31"}));
    M->RemoverMessageEvento(QStringLiteral("A"), true);
    M->RemoverMessageEvento(QStringLiteral("B"), true);
    O.Ouvido.clear();
    Enviar(App, QEvent::Wheel);
    EXPECT_TRUE(O.Ouvido.isEmpty());
    Limpar(M);
}

// Names placed in the order without a handler keep their place; the order ignores case, the
// handlers do not.
TEST(nUtilMessageEventoTest, TheOrderHoldsNamesWithoutHandlersAndIgnoresCase) {
    TnUtilMessageEvento* M = nUtilMessageEvento_U::PegarUtilMessageEvento();
    QStringList Ouvido;
    M->AdicionarOrdemExecucaoEvento({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("x")});
    EXPECT_EQ(M->OrdemExecucao(), (QStringList{"X", "Y"}));
    M->AdicionarMessageEvento(QStringLiteral("Y"), Ouvinte(Ouvido, QStringLiteral("Y")));
    EXPECT_EQ(Passar(M, Ouvido), QStringList{"Y"});  // X skipped: nothing registered

    // "x" takes the place of "X" in the order, but is its own handler.
    M->AdicionarMessageEvento(QStringLiteral("x"), Ouvinte(Ouvido, QStringLiteral("x")));
    EXPECT_EQ(M->OrdemExecucao(), (QStringList{"X", "Y"}));
    EXPECT_FALSE(M->TemMessageEvento(QStringLiteral("X")));
    EXPECT_EQ(Passar(M, Ouvido), QStringList{"Y"});  // "X" of the order finds no handler "X"
    M->AdicionarMessageEvento(QStringLiteral("X"), Ouvinte(Ouvido, QStringLiteral("X")));
    EXPECT_EQ(Passar(M, Ouvido), (QStringList{"X", "Y"}));

    // Taken out of the order, a registered handler no longer runs until its name comes back.
    M->RemoverOrdemExecucaoEvento({QStringLiteral("y"), QStringLiteral("nada")});
    EXPECT_EQ(M->OrdemExecucao(), QStringList{"X"});
    EXPECT_TRUE(M->TemMessageEvento(QStringLiteral("Y")));
    EXPECT_EQ(Passar(M, Ouvido), QStringList{"X"});
    M->AdicionarOrdemExecucaoEvento({QStringLiteral("Y")});
    EXPECT_EQ(Passar(M, Ouvido), (QStringList{"X", "Y"}));
    M->RemoverMessageEvento(QStringLiteral("x"), false);
    Limpar(M);
}

// Every handler runs after one set the handled flag, and after one raised: that one is reported
// once through the application's exception handler.
TEST(nUtilMessageEventoTest, HandledAndRaisingHandlersDoNotStopTheOthers) {
    TnUtilMessageEvento* M = nUtilMessageEvento_U::PegarUtilMessageEvento();
    QStringList Ouvido;
    QStringList Erros;
    rtl::SetApplicationExceptionHandler([&](std::exception& E, TObject*) { Erros << QString::fromUtf8(E.what()); });
    M->AdicionarMessageEvento(QStringLiteral("Trata"), TnMessageEventoMetodo([&](QObject*, const QEvent*, bool& H) {
                                  Ouvido << QStringLiteral("Trata");
                                  H = true;
                              }));
    M->AdicionarMessageEvento(QStringLiteral("Falha"), TnMessageEventoMetodo([&](QObject*, const QEvent*, bool& H) {
                                  Ouvido << (H ? QStringLiteral("Falha:tratado") : QStringLiteral("Falha"));
                                  throw std::runtime_error("quebrou");
                              }));
    M->AdicionarMessageEvento(QStringLiteral("Depois"), Ouvinte(Ouvido, QStringLiteral("Depois")));
    QEvent Evento(QEvent::KeyPress);
    bool Handled = false;
    M->ExecutarMessageEventos(nullptr, &Evento, Handled);
    EXPECT_TRUE(Handled);
    EXPECT_EQ(Ouvido, (QStringList{"Trata", "Falha:tratado", "Depois"}));
    EXPECT_EQ(Erros, QStringList{"quebrou"});

    // Through the application: the exception does not leave the event filter.
    Ouvido.clear();
    Enviar(QCoreApplication::instance(), QEvent::Wheel);
    EXPECT_EQ(Ouvido, (QStringList{"Trata", "Falha:tratado", "Depois"}));
    EXPECT_EQ(Erros.size(), 2);
    rtl::SetApplicationExceptionHandler(nullptr);
    Limpar(M);
}

}  // namespace
