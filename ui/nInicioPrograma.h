#pragma once
// What every program sets up before its first form, once its Qt application exists, and undoes on
// leaving its main block:
//
//   QApplication App(argc, argv);
//   const nInicioPrograma::TnInicioPrograma Inicio;
//
// In this order: the utility unit's start-up (core/nUtil/Inicializacao.h, which also installs the
// allocated-memory hook), the font substitutions (platform/widgets/Fonts.h), the message
// dialogs' hooks (ui/nMessageDlg_U.h), the main-form hook (nUtil::GanchoFormPrincipal: the
// application's main form owns the data modules of the ad-hoc queries), Qt's own texts in
// Brazilian Portuguese (its "qtbase" translation for pt_BR from Qt's translations folder, package
// qt6-translations-l10n: the file, print and colour dialogs, the edits' context menus; nothing
// when the file is missing) and the user-interaction service that rtl::ChooseInteraction
// picks from the variable TARNEX_INTERACAO, the display and what is installed already: the desktop
// dialogs, with the platform's message boxes shown as the system's message dialogs, or the
// headless answers. The destructor puts the previous service back and finalises the unit.
#include <memory>

#include "core/nUtil/Inicializacao.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/DesktopInteraction.h"

class QTranslator;

namespace nDialogs {
class TnInteracaoDialogos;
}

namespace nInicioPrograma {

class TnInicioPrograma {
public:
    TnInicioPrograma();
    ~TnInicioPrograma();
    TnInicioPrograma(const TnInicioPrograma&) = delete;
    TnInicioPrograma& operator=(const TnInicioPrograma&) = delete;

    // The service chosen at creation.
    TInteractionChoice Escolha() const { return FEscolha; }
    // Qt's translation was found and installed.
    bool TraducaoQt() const { return FTraducaoQt != nullptr; }

private:
    nUtil::TnUnidadeUtil FUnidade;
    TInteractionChoice FEscolha = TInteractionChoice::Keep;
    THeadlessInteraction FSemTela;
    std::unique_ptr<nDialogs::TnInteracaoDialogos> FDialogos;
    TDesktopInteraction::TDisplayMode FModoAnterior = TDesktopInteraction::TDisplayMode::Auto;
    TUserInteraction* FAnterior = nullptr;
    std::unique_ptr<QTranslator> FTraducaoQt;
};

}  // namespace nInicioPrograma
