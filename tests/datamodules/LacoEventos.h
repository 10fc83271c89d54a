#pragma once
// The event loop run for a while in the data-module tests, and whether a module is still alive.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <functional>
#include <vector>

#include "data/datasets/nDM_U.h"

namespace testedm {

// Runs the event loop (posted events too) for up to Ms milliseconds, or until Pronto answers
// True; Pronto's last answer.
inline bool RodarLaco(int Ms, const std::function<bool()>& Pronto = {}) {
    QElapsedTimer Relogio;
    Relogio.start();
    while (Relogio.elapsed() < Ms) {
        if (Pronto && Pronto()) {
            return true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents();
        QThread::msleep(5);
    }
    return Pronto && Pronto();
}

// DM is among the live modules (told by address, never touched).
inline bool Vivo(const TnDM* DM) {
    const std::vector<TnDM*> Vivos = TnDM::ModulosVivos();
    return std::find(Vivos.begin(), Vivos.end(), DM) != Vivos.end();
}

}  // namespace testedm
