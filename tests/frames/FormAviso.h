#pragma once
// The form of the frame tests: it sends key-Tab notices and offers balloon help, counting what
// the frames ask.
#include <QStringList>
#include <string>
#include <vector>

#include "frames/nFraControle_U.h"
#include "platform/widgets/Forms.h"
#include "ui/nFormKeyTabObserverInterface_U.h"

namespace {

inline std::string S(const QString& Text) {
    return Text.toStdString();
}

class TFormAviso : public TForm, public InFormKeyTabSubject, public InBalloonControle {
public:
    TFormAviso() : TForm(nullptr) {}
    void AdicionarObservador(InFormKeyTabObserver* O) override { Observadores.push_back(O); }
    void RemoverObservador(InFormKeyTabObserver* O) override { std::erase(Observadores, O); }
    void NotificarObservadores() override {
        for (InFormKeyTabObserver* O : std::vector<InFormKeyTabObserver*>(Observadores)) {
            O->NotificarKeyTab();
        }
    }
    void ExibirBalloonControle() override { Balloon << "exibir"; }
    void OcultarBalloonControle() override { Balloon << "ocultar"; }

    std::vector<InFormKeyTabObserver*> Observadores;
    QStringList Balloon;
};

}  // namespace
