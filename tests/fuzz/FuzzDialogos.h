#pragma once
// Start-up of fuzz targets that reach dialogs: an offscreen application, and every modal window
// answered unshown with result 1.
#include <QApplication>

#include "core/nUtil/Ganchos.h"

namespace fuzzdialogos {

inline int Iniciar(int* Argc, char*** Argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication App(*Argc, *Argv);
    nUtil::RespostaDialogoModal.Definir([](TCustomForm*, bool& Show) -> Integer {
        Show = false;
        return 1;
    });
    return 0;
}

}  // namespace fuzzdialogos
