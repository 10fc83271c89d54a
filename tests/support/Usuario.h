#pragma once
// A user in front of the program's windows, for tests that run a program's real dialogs on the
// offscreen platform: each step waits for a window (a visible top-level widget the step's search
// finds), then acts on it with keys and clicks. Steps come in order; the action runs from its own
// queued call, so an action that opens a modal window does not stop the watch. A step that does not
// come in time fails the test, and from then on every modal window is cancelled and the
// application's loop ended, so that nothing waits for ever.
//
//   testutil::TUsuario Usuario;
//   Usuario.Quando("o diálogo de arquivo", testutil::Janela<QFileDialog>(), [](QWidget& W) {
//       testutil::Digitar(W.findChild<QLineEdit*>("fileNameEdit"), "saída.pdf");
//       QTest::keyClick(&W, Qt::Key_Return);
//   });
//   Usuario.Iniciar();
//   ... run the program's loop ...
//   EXPECT_EQ(Usuario.Falhas(), "");
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

#include "platform/os/UserInteraction.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Forms.h"

namespace testutil {

using TBuscaJanela = std::function<QWidget*()>;

// The first visible top-level widget of class W that Aceita takes.
template <class W>
TBuscaJanela Janela(std::function<bool(W&)> Aceita = {}) {
    return [Aceita]() -> QWidget* {
        for (QWidget* T : QApplication::topLevelWidgets()) {
            auto* Achada = qobject_cast<W*>(T);
            if (Achada != nullptr && T->isVisible() && (!Aceita || Aceita(*Achada)))
                return T;
        }
        return nullptr;
    };
}

// The visible window of a form of class F (a TCustomForm descendant) that Aceita takes.
template <class F>
TBuscaJanela Formulario(std::function<bool(F&)> Aceita = {}) {
    return [Aceita]() -> QWidget* {
        for (QWidget* T : QApplication::topLevelWidgets()) {
            auto* Form = dynamic_cast<F*>(rtl::FindControl(T));
            if (Form != nullptr && T->isVisible() && (!Aceita || Aceita(*Form)))
                return T;
        }
        return nullptr;
    };
}

// The form of a window that Formulario found.
template <class F>
F& FormDe(QWidget& Janela) {
    return *dynamic_cast<F*>(rtl::FindControl(&Janela));
}

// The widget of the control Nome inside a form's window.
inline QWidget* ControleDe(QWidget& Janela, const QString& Nome) {
    for (QWidget* W : Janela.findChildren<QWidget*>()) {
        TControl* C = rtl::FindControl(W);
        if (C != nullptr && C->Widget() == W && C->Name() == Nome)
            return W;
    }
    return nullptr;
}

// Types Texto into Alvo key by key, accented letters included (QTest::keyClicks takes ASCII only).
inline void Digitar(QWidget* Alvo, const QString& Texto) {
    for (const QChar C : Texto) {
        const QChar Maiuscula = C.toUpper();
        const auto Tecla = static_cast<Qt::Key>(Maiuscula.unicode() < 0x100 ? Maiuscula.unicode() : 0);
        const Qt::KeyboardModifiers Shift =
            C.isLetter() && C == Maiuscula ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::sendKeyEvent(QTest::Click, Alvo, Tecla == 0 ? Qt::Key_unknown : Tecla, QString(C), Shift);
    }
}

class TUsuario {
public:
    using TAcao = std::function<void(QWidget&)>;

    TUsuario() {
        FRelogio.setInterval(10);
        QObject::connect(&FRelogio, &QTimer::timeout, [this] { Olhar(); });
    }
    ~TUsuario() { FRelogio.stop(); }
    TUsuario(const TUsuario&) = delete;
    TUsuario& operator=(const TUsuario&) = delete;

    // Adds a step: once Busca finds a window (within Ms of the previous step's action), Acao.
    TUsuario& Quando(const QString& Descricao, TBuscaJanela Busca, TAcao Acao, int Ms = 30000) {
        FPassos.push_back({Descricao, std::move(Busca), std::move(Acao), Ms});
        return *this;
    }
    // Starts watching (the steps run once the event loop runs).
    void Iniciar() {
        FPrazo = FPassos.empty() ? QDeadlineTimer() : QDeadlineTimer(FPassos.front().Ms);
        FRelogio.start();
    }
    // Every step done.
    bool Terminou() const { return FPassos.empty(); }
    // The steps that did not come, one per line; empty when all came.
    QString Falhas() const { return FFalhas.join(u'\n'); }

private:
    struct TPasso {
        QString Descricao;
        TBuscaJanela Busca;
        TAcao Acao;
        int Ms;
    };

    void Olhar() {
        if (!FFalhas.isEmpty()) {
            Desistir();
            return;
        }
        if (FPassos.empty()) {
            FRelogio.stop();
            return;
        }
        if (QWidget* Achada = FPassos.front().Busca()) {
            TPasso Passo = std::move(FPassos.front());
            FPassos.pop_front();
            if (!FPassos.empty())
                FPrazo = QDeadlineTimer(FPassos.front().Ms);
            QPointer<QWidget> Alvo(Achada);
            QTimer::singleShot(0, [Passo = std::move(Passo), Alvo]() mutable {
                if (Alvo)
                    Passo.Acao(*Alvo);
            });
            return;
        }
        if (FPrazo.hasExpired()) {
            FFalhas << QStringLiteral("não veio: ") + FPassos.front().Descricao;
            ADD_FAILURE() << "não veio: " << FPassos.front().Descricao.toStdString();
            FPassos.clear();
        }
    }

    // Cancels the modal window on top, one per look, then ends the application's loop.
    static void Desistir() {
        if (QWidget* Popup = QApplication::activePopupWidget()) {
            Popup->close();
            return;
        }
        if (QWidget* Modal = QApplication::activeModalWidget()) {
            if (auto* Dialogo = qobject_cast<QDialog*>(Modal)) {
                Dialogo->reject();
            } else if (auto* Form = dynamic_cast<TCustomForm*>(rtl::FindControl(Modal))) {
                Form->SetModalResult(mrCancel);
            } else {
                Modal->close();
            }
            return;
        }
        rtl::Application().Terminate();
    }

    QTimer FRelogio;
    std::deque<TPasso> FPassos;
    QDeadlineTimer FPrazo;
    QStringList FFalhas;
};

}  // namespace testutil
