#pragma once
// TnFrmMenu: the main window of the module programs. Its menu bar is built from the main action
// list at the first activation (the window and help menus last), its action list answers the
// rights of every action, it opens the form or routine module an action names, and it asks
// before closing or logging off. Other forms share its browser and balloon (InFrmMenu).
//
//   nFrmMenu_U::RegistrarClassePrincipal(nmContabil, TdmContabil::StaticClass());  // optional
//   auto* Menu = rtl::CreateForm<TnFrmMenu>(nullptr);
//   rtl::Application().SetMainForm(Menu);
//   Menu->Show();                                      // first activation: actions and menu bar
#include <QString>
#include <QStringList>
#include <functional>

#include "core/nTipos.h"
#include "forms/nUtilForm.h"
#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "ui/nFrm_U.h"

class TMenuItem;
class TnAction;
class TnActionList;
class TnBalloonHint;
class TnMainMenu;
class TnMenuItem;
class TnTimer;
class TnWebBrowser;

class TnFrmMenu : public TnFrm, public InFrmMenu {
    TARNEX_CLASS(TnFrmMenu, TnFrm)
public:
    explicit TnFrmMenu(TComponent* AOwner = nullptr);
    ~TnFrmMenu() override;

    // InFrmMenu
    TnWebBrowser* Nav() const override { return FNav; }
    TnBalloonHint* BalloonHint() const override { return FBalloonHint; }

    TnMainMenu* nMainMenu() const { return FnMainMenu; }
    TnActionList* nActionList() const { return FnActionList; }
    TnActionList* nActionListJanela() const { return FnActionListJanela; }
    // The menu the form shows: nil before the first activation and in a job run.
    TnMainMenu* Menu() const { return FMenu; }
    void SetMenu(TnMainMenu* Value);
    // The main object of the current module, made at the first activation; nil without one.
    TComponent* ObjetoPrincipal() const { return FObjetoPrincipal; }
    // The status timer (internal-use mode only); nil otherwise.
    TnTimer* TimerMem() const { return FTimerMem; }

    // Design-time items and actions, found by name.
    TMenuItem* Window() const { return FWindow; }
    TMenuItem* Ajuda() const { return FAjuda; }
    TMenuItem* Item(const QString& ANome) const;
    TnAction* Acao(const QString& ANome) const;

    // The execute handler of every menu action: selection check, then the form or module it names.
    virtual void actShowForm(TObject* Sender);
    // A form an action opened: made an MDI child unless it shows already; a sole child is
    // maximised at top -2.
    void ColocarComoFilho(TCustomForm* AForm);
    // The module's main object, then the main action list.
    virtual void CriarActions();

    // ---- Services for module programs ----
    // "act" + AClassName: sets Enabled (disabling closes the form of the first screen data module
    // the action opened) or Visible; the previous state, the given one without such an action.
    bool EdEnabledAction(const QString& AClassName, bool AEnabled);
    bool EdVisibleAction(const QString& AClassName, bool AVisible);
    // Among AItem's sub-items from AItemRaizInicial on, the first captioned AMenuCaption ("&"
    // and case ignored), else the first hit in each of them, from 0; nil.
    TMenuItem* ProcurarMenuItem(TMenuItem* AItem, const QString& AMenuCaption, bool AEnabled,
                                Integer AItemRaizInicial);
    // A menu item by caption: Enabled / Visible set, the previous state; the given one when none.
    bool EdEnabledMenu(const QString& AMenuCaption, bool AEnabled, const QString& ACaptionRaiz = QString());
    bool EdVisibleMenu(const QString& AMenuCaption, bool AVisible, const QString& ACaptionRaiz = QString());
    // An item of the "Processos" menu bound to AAction, appended and enabled; nil without that menu.
    TnMenuItem* CriarMenuItem(const QString& ARaizCaption, TnAction* AAction);
    // Removes the "Processos" item captioned like the action and frees the action; False without
    // the menu or the action.
    bool DeleteMenuItem(const QString& ARaizCaption, const QString& AActionName);
    // The pre-set dialog answers, ";"-separated (MostrarMessage takes them one by one).
    const QString& DialogMsgResult() const { return FnDialogMsgResult; }
    void SetDialogMsgResult(const QString& Value) { FnDialogMsgResult = Value; }
    // The next pre-set answer (0 when blank or none); APodeMostrar False. A non-number raises
    // EConvertError.
    Integer MostrarMessage(TObject* AForm, bool& APodeMostrar);
    // The status block " {...}" of the caption, kept once at its end.
    void DoTimerMem(TObject* Sender);
    // The status text: "nDMConexao = nil" without a connection module, else memory, connection
    // state and the build lines.
    QString TextoStatus();
    // Loads a plug-in library (or a run-time package, ".bpl", the library of its stem) by bare
    // name from the plug-in folders (the program folder) and lists it in
    // nDMConexao_U::ListaPacotes. A name with a folder is refused, a missing file ignored; a
    // library that does not load shows its error + "\r\nTentando abrir <path>" and is listed
    // without handle; a package that does not load raises.
    void AbrirPacote(const QString& AFileName);
    // The command-line automation: with "exe", TnAutoExecuteLinhaComando (its close procedure
    // closes this form); else with "autoteste" the administrator form's self test. The
    // automatic-run flag (nActionList_U::EmAutoExecucao) is on meanwhile.
    void AutoExec();

    // Handlers.
    void FormCreate(TObject* Sender) override;
    void FormActivate(TObject* Sender) override;
    // Commits the open transaction only at counter level 0; one held at a higher level is rolled
    // back and logged (committing it would persist another unit's half-done work).
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // The registered helpers released, the screen's data modules freed newest first, the
    // packages unloaded.
    void FormDestroy(TObject* Sender) override;
    // An unattended conversion with "/x" closes at once.
    void FormShow(TObject* Sender) override;
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void nActionListPegarDireito(TObject* Sender, TnAction* AAction, Word& ADireito);
    void nActionListExecuteSemDireito(TObject* Sender, TnAction* AAction);
    void actSairExecute(TObject* Sender);
    void actFazerLogoffExecute(TObject* Sender);
    void actInfoConexaoExecute(TObject* Sender);
    // Reads table VERSAO; on failure reopens the connection and runs the program-version check.
    void actTentarReconectarExecute(TObject* Sender);
    void WindowClick(TObject* Sender);
    // Closes the MDI children, the last first.
    void WindowCloseAllExecute(TObject* Sender);
    // Ctrl+F12: the focused data grid's data full screen, modally; nothing for another control.
    void actFullScreenExecute(TObject* Sender);
    void AjudaIndexClick(TObject* Sender);
    // The support e-mail with a screenshot of the screen, the active form and focused control;
    // the item's caption as subject.
    void Enviarimagemdatelaporemail1Click(TObject* Sender);

    // The help topic of a control: its keyword, else the owner chain's (an owner's keyword before
    // its control's, joined by "."), with ".htm" in place of any extension; "index.htm".
    static QString TopicoAjuda(const TComponent* AControle);

private:
    void CriarComponentes();
    void GerarMenu();
    void CarregarZorvadex();

    TnWebBrowser* FNav = nullptr;
    TnMainMenu* FnMainMenu = nullptr;
    TnActionList* FnActionList = nullptr;
    TnActionList* FnActionListJanela = nullptr;
    TnBalloonHint* FBalloonHint = nullptr;
    TMenuItem* FWindow = nullptr;
    TMenuItem* FAjuda = nullptr;
    TnMainMenu* FMenu = nullptr;
    TComponent* FObjetoPrincipal = nullptr;
    TnTimer* FTimerMem = nullptr;  // internal use only
    QString FBuildInfo;
    bool FBuildInfoLido = false;
    QString FnDialogMsgResult;
    nUtilDll::THandleDll FZorvadex = 0;
};

namespace nFrmMenu_U {
// The main class of a module program (the main form class table); nil clears it.
void RegistrarClassePrincipal(TnPerModulo AModulo, TClass AClasse);
TClass ClassePrincipal(TnPerModulo AModulo);

// Starts the own program again with "/logoff" after a logoff; the default runs the program file.
using TIniciarProgramaProc = std::function<void(const QString& APrograma, const QString& AParametros)>;
extern TIniciarProgramaProc IniciarPrograma;

// The conversion module's program-version check run after a reconnect; empty until the
// migration layer fills it.
extern std::function<void()> ChecarVersaoAplicativo;

// The ODS a Firebird server version text expects (nUtilDB::DescreverVersaoServidor); a seam.
using TDescreverVersaoProc = std::function<QString(const QString& AVersao)>;
extern TDescreverVersaoProc DescreverVersao;
// The notices of a Firebird server version text V: the backup/restore one when DescreverVersao
// gives an ODS, the migration one when the version after "FIREBIRD" is below 2.5.0.0.
QStringList AvisosVersaoFirebird(const QString& AVersao);

// The unattended database conversion: the command-line value "Converter" is "conv" (case
// ignored).
bool ConversaoAutomatica();
// The conversion flag with the switch "x": the main form closes without asking.
bool FecharConversaoAutomatica();

// The browser-emulation value of the program: under the current user's
// "Software\Microsoft\Internet Explorer\Main\FeatureControl\FEATURE_BROWSER_EMULATION", a value
// named like the program's file written as 11000 unless one exists. True when written.
bool GravarEmulacaoNavegador();

// The library of report functions loaded at the first activation (bare name, plug-in folders).
inline const QString NomeBibliotecaRelatorios = QStringLiteral("Zorvadex.dll");
}  // namespace nFrmMenu_U
