/*
 * Sets up program-wide services for as long as one object lives: font substitutions, dialog hooks,
 * the main-form hook, Qt's translated texts and the user-interaction service. The constructor
 * remembers the previous service and display mode, and the destructor puts them back if they were
 * changed.
 */
#include "ui/nInicioPrograma.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QtGlobal>

#include "core/nUtil/Ganchos.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Fonts.h"
#include "ui/nMessageDlg_U.h"

namespace nInicioPrograma {

TnInicioPrograma::TnInicioPrograma() {
    rtl::InstallFontSubstitutions();
    nDialogs::InstalarGanchosDialogos();
    // The form is looked up at each call, because it does not exist yet when the hook is set.
    nUtil::GanchoFormPrincipal.Definir([]() -> TComponent* { return rtl::Application().MainForm(); });
    if (QCoreApplication::instance() != nullptr) {
        auto Traducao = std::make_unique<QTranslator>();
        if (Traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                           QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
            QCoreApplication::installTranslator(Traducao.get())) {
            // Kept only once loaded and installed; otherwise the translator is destroyed here and
            // TraducaoQt stays false.
            FTraducaoQt = std::move(Traducao);
        }
    }
    FEscolha = rtl::ChooseInteraction(qEnvironmentVariable("TARNEX_INTERACAO"), rtl::HasDisplay(),
                                      rtl::InteractionInstalled());
    TDesktopInteraction& Desktop = rtl::DesktopInteraction();
    FModoAnterior = Desktop.DisplayMode();
    switch (FEscolha) {
        case TInteractionChoice::Keep:
            // FAnterior stays null here, which is why the destructor tests FEscolha before
            // restoring.
            return;
        case TInteractionChoice::Desktop:
            Desktop.SetDisplayMode(TDesktopInteraction::TDisplayMode::Always);
            FDialogos = std::make_unique<nDialogs::TnInteracaoDialogos>(Desktop);
            FAnterior = rtl::SetInteraction(FDialogos.get());
            return;
        case TInteractionChoice::Headless:
            FAnterior = rtl::SetInteraction(&FSemTela);
            return;
    }
}

TnInicioPrograma::~TnInicioPrograma() {
    // The application may already be gone, and removing a translator needs it.
    if (FTraducaoQt != nullptr && QCoreApplication::instance() != nullptr) {
        QCoreApplication::removeTranslator(FTraducaoQt.get());
    }
    nUtil::GanchoFormPrincipal.Limpar();
    if (FEscolha != TInteractionChoice::Keep) {
        // Has to happen before the members are destroyed, since the current service may be
        // FDialogos or FSemTela.
        rtl::SetInteraction(FAnterior);
        rtl::DesktopInteraction().SetDisplayMode(FModoAnterior);
    }
}

}  // namespace nInicioPrograma
