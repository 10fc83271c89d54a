/*
 * Makes sure a Qt application exists, runs the launcher's start-up inside it and turns the outcome
 * into an exit code. The display is checked before QApplication is built, because Qt aborts the
 * process when it cannot connect, which would leave no chance to print a reason or return 2.
 */
#include "apps/pemtor/Pemtor.h"

#include <QApplication>
#include <QStringList>
#include <QTextStream>
#include <memory>

#include "platform/os/Process.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"

int PemtorMain(int argc, char** argv, const nPemtorInicio::TPassos& Passos) {
    // Both are declared outside the branches so that whichever is filled lives until Executar has
    // returned.
    std::unique_ptr<QApplication> Qt;
    std::unique_ptr<rtl::TParamsGuard> Parametros;
    if (QCoreApplication::instance() != nullptr) {
        Parametros = std::make_unique<rtl::TParamsGuard>(argc, argv);
    } else {
        // The offscreen platform, asked for by name, runs without a screen (its dialogs answer
        // headless unless the desktop service is asked for).
        const QByteArray Plataforma = qgetenv("QT_QPA_PLATFORM");
        const bool SemTela = Plataforma == "offscreen" || Plataforma == "minimal";
        const bool Tela = SemTela || rtl::DisplayInEnvironment();
        // Probed only for a real display; the offscreen and minimal platforms have none to reach.
        const QString Inalcancavel = Tela && !SemTela ? rtl::UnreachableDisplay() : QString();
        if (!Tela || !Inalcancavel.isEmpty()) {
            const QString Motivo = Tela ? QStringLiteral("a tela %1 não responde").arg(Inalcancavel)
                                        : QStringLiteral("não há tela (DISPLAY e WAYLAND_DISPLAY vazios)");
            QTextStream(stderr) << QStringLiteral("Pemtor: %1.").arg(Motivo) << Qt::endl;
            return 2;
        }
        Qt = std::make_unique<QApplication>(argc, argv);
    }
    try {
        return nPemtorInicio::Executar(Passos);
    } catch (...) {
        rtl::Application().HandleCurrentException();
        return 1;
    }
}
