// TnUtilMessageEvento: named input handlers fed by the application event filter.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include "core/nUtilMessageEvento_U.h"

namespace {

class TOuvintes : public TObject {
public:
    const char* ClassName() const override { return "TOuvintes"; }
    void A(QObject*, const QEvent* E) { Ouvido << QStringLiteral("A%1").arg(int(E->type())); }
    void B(QObject*, const QEvent* E) { Ouvido << QStringLiteral("B%1").arg(int(E->type())); }
    // Removes itself while the dispatch runs.
    void C(QObject*, const QEvent*) {
        Ouvido << QStringLiteral("C");
        nUtilMessageEvento_U::PegarUtilMessageEvento()->RemoverMessageEvento(QStringLiteral("C"), true);
    }
    QStringList Ouvido;
};

void Enviar(QObject* Receptor, QEvent::Type Tipo) {
    QEvent Evento(Tipo);
    QCoreApplication::sendEvent(Receptor, &Evento);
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
                                    QEvent::Wheel, QEvent::MouseMove, QEvent::KeyRelease}) {
        Enviar(App, Tipo);
        Enviar(&Outro, Tipo);
    }
    nUtilMessageEvento_U::NotificarAcaoExecutada();
    const QString Acao = QString::number(int(nUtilMessageEvento_U::EventoAcaoExecutada));
    const QString Moldura = QString::number(int(QEvent::NonClientAreaMouseButtonPress));
    EXPECT_EQ(O.Ouvido, (QStringList{"A6", "B6", "C", "A2", "B2", "A" + Moldura, "B" + Moldura, "A31", "B31", "A" + Acao,
                                     "B" + Acao}));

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
}

}  // namespace
