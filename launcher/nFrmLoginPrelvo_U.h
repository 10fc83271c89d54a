#pragma once
// TnFrmLoginPrelvo: the report launcher's login form: the product login form plus the choice of
// a module, which decides the run-time packages the launcher loads. The package list file
// (product + ".Pacotes.ini" beside the program, section "Pacotes": one key per module, values
// ";"-separated package files) fills the module box ("Todos" first); the module comes from
// "/Mod:", else the saved "Modulo" of section "Login". When the form goes (also after a failed
// login) it hands its owner, a TnDMConexao, the data model, the report folders, the
// report-variables library and the chosen module's packages from section "Pemtor" of the
// settings file.
//
//   nFrmLoginTarnex_U::Logar(DM, TnFrmLoginClass::Of<TnFrmLoginPrelvo>());
//   DM.DataModel; DM.DirBaseDll; DM.DirBaseFontes(); DM.DllRepVar(); DM.PacotesRegistrados();
#include <QString>
#include <memory>

#include "launcher/nFrmLoginTarnex_U.h"

class TStringList;

class TnFrmLoginPrelvo : public TnFrmLoginTarnex {
    TARNEX_CLASS(TnFrmLoginPrelvo, TnFrmLoginTarnex)
public:
    // Client 505 high; the inherited controls moved down below the module box.
    explicit TnFrmLoginPrelvo(TComponent* AOwner = nullptr);
    ~TnFrmLoginPrelvo() override;

    // "&Módulo" on Panel2, focus control nCBoxSelecModulo.
    TLabel* nLbSelecModulo = nullptr;
    // Drop-down list on the form: 0 "Todos", then the modules; -1 nothing chosen.
    TComboBox* nCBoxSelecModulo = nullptr;

    // The module box is enabled exactly outside login-only mode.
    void setSomenteLogin(bool Value) override;
    // False without "Aut"; otherwise the module list is filled, "/Mod:" selected (else "Todos")
    // and the inherited answer returned.
    bool ChecarAutoConectar() override;
    // TnFrmConfigConexaoPrelvo.
    TClass GetFrmConfigConexao() override;
    // Inherited, then the module box: "Todos" and the modules in OrdenarLista order.
    void LerListaConfiguracao() override;
    // Inherited, then "Modulo" of "Login" := the module box's text.
    void GravarIniItems(TCustomIniFile& Ini) override;
    // Inherited, then the module of "/Mod:" (else the saved "Modulo") selected, case ignored;
    // none matching: nothing selected.
    void LerIniItems(TCustomIniFile& Ini) override;

    // The package files of the chosen module ("Todos": of every module, in box order): each
    // part's extension made ".dll", names holding "DevExpress" skipped, each name once, in the
    // order first met. The caller owns the list.
    TStringList* CarregarListaPacotes();

    // Inherited; then, with a TnDMConexao owner: DataModel, DirBaseDll, SetDirBaseFontes,
    // SetDllRepVar and RegistarPacote(CarregarListaPacotes()) from the settings file.
    void FormDestroy(TObject* Sender) override;
    // Inherited; without a module chosen the focus goes to the module box.
    void FormActivate(TObject* Sender) override;
};

namespace nFrmLoginPrelvo_U {
// The package list file: program folder + product name + ".Pacotes.ini".
QString ArquivoPacotes();
// Defaults of section "Pemtor": the newest "DataModel*.ndm" beside the program (full path, else
// empty); the program folder + "Relatorio/DLL"; the newest report-variables library beside the
// program (full path, else empty).
QString DataModelPadrao();
QString DirBaseDllPadrao();
QString DllRepVarPadrao();
}  // namespace nFrmLoginPrelvo_U
