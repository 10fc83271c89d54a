#pragma once
// Run-time packages by module, and the diagnostic texts that tell support which screen, action
// and data the user is looking at.
//
//   TStringList Pacotes;
//   nUtilForm::AbrirPacotes(&Pacotes);          // "<ProductName>.Pacotes.ini" beside the program
//   nUtilForm::PegarInfoComponente(Controle);   // "Controle: TnFraCtrlNDEdit\r\nTexto: ..."
//
// Packages: section "Pacotes" of the packages ini, one key per module code, package names
// separated by ";", each taken with the extension ".dll"; a package is loaded when the modules
// its version information declares meet the program's range (core/nUtilModulo.h), from the
// folder given, and joins the process-wide list (nDMConexao_U::ListaPacotes).
//
// Texts: lines joined by CR LF. They never raise: a failure becomes a line. Main thread only.
#include <QString>
#include <QStringList>

#include <QVariant>
#include <atomic>
#include <functional>
#include <vector>

#include "core/nTipos.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtilDll.h"
#include "platform/classes/Events.h"
#include "platform/classes/Object.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/DB.h"
#include "platform/rtl/Exceptions.h"

class TBasicAction;
class TComponent;
class TCustomForm;
class TObject;
class TParams;
class TStrings;
class TWinControl;
class TnDM;
class TCustomForm;
class TMainMenu;
class TnBalloonHint;
class TnWebBrowser;
class TPopupMenu;
class TnAction;
class TnActionList;
class TnClientDataSet;
class TnFrm;
class TDataSet;

// The form of a parameterised routine (the runners' TnFrmVisPower): its field frames are listed
// by PegarInfoComponente; the command-line automation runs its actions.
class InFrmVisPower {
public:
    virtual ~InFrmVisPower() = default;
    // The action that runs the routine (ActionExecutar); nil without one.
    virtual TBasicAction* ActionExecutar() const = 0;
    // The form's action list (export, e-mail, document portal ... are found in it by name).
    virtual TnActionList* ListaAcoes() const = 0;
};

namespace nUtilForm {

// ---- Packages ------------------------------------------------------------------------------------
// Pasta + "/" + the program's "ProductName" + ".Pacotes.ini" ("/", "\" and ".." of the name
// made "_").
QString NomeArquivoPacotes(const QString& Pasta);
// Adds to APacotes (once each, case ignored) the packages of every module of AModulos, ascending.
// A missing ini adds nothing; a part that is empty or names a folder is skipped. A nil list
// raises "PegarListaPacotes _APacotes não pode esta nil."; an ini over 1 MiB raises.
void PegarListaPacotes(const QString& Pasta, const TnPerModulos& AModulos, TStrings* APacotes);
// The same for FnPerModuloLow..FnPerModuloHigh.
void PegarListaPacotesFaixa(const QString& Pasta, TStrings* APacotes);
// Loads the packages of APacotes from Pasta (the list filled first when empty) behind a progress
// frame "Abrindo pacotes...". Every entry's object becomes its handle, 0 when not loaded: a name
// already in nDMConexao_U::ListaPacotes is not loaded again, nor one whose modules (read from
// the file found in Pasta, a developer notice when it declares none) miss the program's range.
// A plain library that does not load stays 0; a run-time package (nDMConexao_U::ExtensaoPacote,
// only from a caller's list) that does not load raises and ends the loop. Loaded ones are
// added to the package list.
void AbrirPacotesPasta(const QString& Pasta, TStrings* APacotes);
// AbrirPacotesPasta of the running program's folder.
void AbrirPacotes(TStrings* APacotes);

// ---- Diagnostic texts ------------------------------------------------------------------------
// The action: caption, internal name, category, shortcut, hash, routine file; in internal-use
// mode the main-action block, then the database and the selection. Empty without an action
// (outside internal use).
QString PegarInfoAcao(TComponent* AAction);
// PegarInfoAcao in an information box with "Ok" and "Ações"; "Ações" shows PegarInfoAcoes of the
// screen's active form (PegarInfoFormAtivo in internal-use mode) in a second box.
void MostrarInformacoes(TComponent* AAction);
// The screen's active form described (empty without one); PegarInfoForm of it.
QString PegarInfoFormAtivo();
QString PegarInfoForm(TCustomForm* AForm);
// "*** Controles ***" and "<label> = <shown text>" for every field frame with a text inside
// AControl, depth first (a password as ten password characters); ends with CR LF. Empty for nil
// or a control without children.
QString PegarInfoControles(TWinControl* AControl);
// "*** Ações ***" and "<name> - <caption>" per action of AForm's list "nActionList"; ends with
// CR LF; empty without that list.
QString PegarInfoAcoes(TComponent* AForm);
// Any object described, then its owner chain ("Owner: ..." down to "Owner: Nada"); "Nada" for
// nil. A failure appends CR LF and its message.
QString PegarInfoComponente(TObject* AObj);
// "DataModule criados: " and a "--" line per live data module (the screen's and every TnDM)
// whose name passes the masks (";"-lists of Like patterns; empty include: all, empty exclude:
// none).
QString PegarInfoDMsCriados(const QString& AIncluir, const QString& AExcluir);
// "Formulários criados: " and a "--" line per form of the screen passing the masks.
QString PegarInfoFormsCriados(const QString& AIncluir, const QString& AExcluir);
// The two, separated by an empty line.
QString PegarInfoCriados(const QString& ADMIncluir, const QString& ADMExcluir, const QString& AFormIncluir,
                         const QString& AFormExcluir);
// CR LF made a blank, runs of blanks one blank.
QString LimparQuebras(const QString& ATexto);

// The screen's active form (of the window Qt has active); nullptr when none.
TCustomForm* FormAtivoTela();

// The selection module's parameters (its nSelecao's Params) for the selection block; nil while
// the selection subsystem has not filled it.
inline constinit nUtil::TGanchoRotina<TParams*(TnDM* ADMSelecao)> GanchoParametrosSelecao;

}  // namespace nUtilForm

// ==== Form and data-module factory ================================================================
//
//   nUtilForm::RegistrarClasse(TfrmClientes::StaticClass());          // unit start-up
//   bool Criado = false;
//   TCustomForm* F = nUtilForm::CriarForm("TfrmClientes", Criado, Acao, "2");   // "frmfrmClientes2"
//   nUtilForm::ShowForm(Acao);                                        // checks, reuse, front
//
// Every opening runs the action check (the main action list's action of "act" + class, its
// right, routine-file integrity), the company-selection check (a refusal is the silent EAbort)
// and, for data modules, the module-block check. Names are compared ignoring case. Main thread.

TARNEX_DECLARE_EXCEPTION(EnClassNotFound, Exception)

// The rights module of the logged user (the users subsystem's TnDMDireitoUsuario).
class InDMDireitoUsuario {
public:
    virtual ~InDMDireitoUsuario() = default;
    virtual bool Administrador() const = 0;
    // The user's right of that name (56 full; 1 when it has no entry).
    virtual Word PegarDireito(const QString& ANome) = 0;
    // The user's right of the action with that hash (1 when it has no entry).
    virtual Word PegarDireitoChave(Int64 /*AChave*/) { return 1; }
};

// The application's main-menu form (TnFrmMenu).
class InFrmMenu {
public:
    virtual ~InFrmMenu() = default;
    // The browser and balloon the other forms share for their help; nil: each form makes its own.
    virtual TnWebBrowser* Nav() const { return nullptr; }
    virtual TnBalloonHint* BalloonHint() const { return nullptr; }
};

// A work-area data module: opens the class asked inside its own form.
class IAreaTrabalho {
public:
    virtual ~IAreaTrabalho() = default;
    virtual void AbrirClasse(const QString& AClasse, const QString& AClassWizard) = 0;
};

// A routine data module (the runners' TnDMPower): the library its class came from, its form,
// its parameter file and its output log.
class InDMPower {
public:
    virtual ~InDMPower() = default;
    virtual nUtilDll::THandleDll DllHandle() const = 0;
    virtual void SetDllHandle(nUtilDll::THandleDll Value) = 0;
    // The routine's form (an InFrmVisPower), made and configured; the same as TnDM::CriarForm,
    // which a module deriving from both overrides once.
    virtual TComponent* CriarForm() = 0;
    // Loads the parameter values of a parameter file (".npr") into the form; the file's text.
    virtual QString AbrirParam(const QString& AFileName) = 0;
    // The log of the last run.
    virtual QString GetLogSaida() = 0;
};

TARNEX_ENUM(TnEstiloForm, nefNormal, nefMDIChild, nefStayOnTop)

struct TnActionPowerInfo {
    TClass Classe = nullptr;
    QString ListasHash;
};

namespace nUtilForm {

// ---- Rights module ----
// nil: no logged user.
InDMDireitoUsuario* nDMDireitoUsuario();
void DefinirDMDireitoUsuario(InDMDireitoUsuario* ADireito);

// ---- Registry ----
// In order of registration (duplicates kept; the first wins).
const std::vector<TClass>& ListaClasses();
void RegistrarClasse(TClass AClasse);
// Its first occurrence.
void DesregistrarClasse(TClass AClasse);
// The first registered class of that name; nil.
TClass AcharClasse(const QString& ANome);
// AcharClasse, else AcharClasse of the part before the first "_"; EnClassNotFound
// "Formulário '<name>' não encontrado!".
TClass PegarClasse(const QString& ANome);
// The first form of the screen / data module (the screen's, then every TnDM) of that name; nil.
TCustomForm* AcharForm(const QString& ANome);
TComponent* AcharDM(const QString& ANome);
// The help keyword of a component: a form's own, else its published "HelpKeyword"; empty.
QString ChaveAjudaComponente(const TComponent* C);

// ---- Creation ----
// The form of class AClasse named "frm" + class without its first letter + suffix, reused when
// open (ACriado False). A data-module class gives its module (reused by name) and that module's
// CriarForm; the help keyword is set each time.
TCustomForm* CriarForm(const QString& AClasse, bool& ACriado, TnAction* AAction = nullptr,
                       const QString& ASufixo = QString());
TCustomForm* CriarFormPorNome(const QString& AClasse, TnAction* AAction = nullptr, const QString& ASufixo = QString());
// CriarForm; a new form gets the style; shown in front unless the program runs without interface.
TCustomForm* AbrirFormClasse(const QString& AClasse, TnAction* AAction, TnEstiloForm AEstilo = nefNormal,
                             const QString& ASufixo = QString());
// The form the action opens (routine actions through the kind's module class).
TCustomForm* ShowForm(TnAction* AAction, const QString& ASufixo = QString(), TnEstiloForm AEstilo = nefNormal);
// A new unnamed form for the dataset's module by its TipoForm (the table module's factory hook).
TComponent* CriarFormDataSet(TnClientDataSet* ADataSet, TnAction* AAction);
// The module of the class: reused by name + suffix unless ANovo is True in (then a new unnamed
// one); ANovo True out when created.
TnDM* CriarDM(const QString& AClasse, bool& ANovo, TnAction* AAction = nullptr, const QString& ASufixo = QString());
TnDM* CriarDMSufixo(const QString& AClasse, TnAction* AAction = nullptr, const QString& ASufixo = QString());
TnDM* CriarDMAcao(const QString& AClasse, TnAction* AAction = nullptr);
// True when the module of that name was open and is freed.
bool DestruirDM(const QString& AClasse, const QString& ASufixo = QString());
// Frees the module's form; the module when it had none or is a TnDMDataSet; ADM becomes nil.
void LiberarDM(TnDM*& ADM);

// ---- Kinds of routine actions ----
void SetActionPowerInfoClass(Byte ATipo, TClass AClasse);
void SetActionPowerInfoListas(Byte ATipo, const QString& AListas);
TClass GetActionPowerInfoClass(Byte ATipo);
QString GetActionPowerInfoListas(Byte ATipo);
// The table's length (kinds set so far + 1 of the highest).
int ActionPowerInfoCount();

// ---- Main form and actions ----
// The application's main form when it is an InFrmMenu; nil.
TCustomForm* MainForm();
// The cached main action list ("nActionListDireitos", else "nActionList", of the main form);
// nil while none. The cache is kept until the list is freed.
void CarregarActionListPrincipal();
TnActionList* ActionListPrincipal();
// The cache is filled.
bool ActionListPrincipalCarregada();
TnAction* MainAction(const QString& AName);
void ChecarDireitoAcao(const QString& AClasse, TnAction*& AAction);
void ChecarBloqueioModulo(TnDM* ADM);

// ---- Report hooks ----
using TExecutarRelatorioProc = std::function<TCustomForm*(
    const QString& ARelatorio, bool AShowModal, bool ATemParametros, bool AOcultarParametros,
    const QStringList& AValores, bool AFlag, const QStringList& ALimpar, bool AFlag1, bool AFlag2,
    bool AFlag3, bool AFlag4, bool AFlag5, const QString& ASufixo)>;
// Empty until a report layer installs them.
extern TExecutarRelatorioProc ExecutarRelatorioProc;
extern TExecutarRelatorioProc ExecutarRelatorioFRProc;
// The procedure with the five flags True, False, False, False, False; nil without one.
TCustomForm* ExecutarRelatorioHook(const QString& ARelatorio, bool AShowModal, bool ATemParametros,
                                   bool AOcultarParametros, const QStringList& AValores, bool AFlag,
                                   const QStringList& ALimpar, const QString& ASufixo);
TCustomForm* ExecutarRelatorioFRHook(const QString& ARelatorio, bool AShowModal, bool ATemParametros,
                                     bool AOcultarParametros, const QStringList& AValores, bool AFlag,
                                     const QStringList& ALimpar, const QString& ASufixo);

// ---- Data-module services ----
// The state of the client dataset of the form "frm" + name (a leading "T" dropped); dsBrowse
// without such a form; raises for a form that is no data-bound form.
TDataSetState PegarEstadoForm(const QString& ANomeForm);
void SincronizarInserirOuAlterar(const QString& ANomeDM, TDataSet* ADataSet);
void SincronizarDeletar(const QString& ANomeDM, const QString& AChaves, const QVariant& AValores);
// The published "ClientDataSet" of the object; nil.
TnClientDataSet* PegarClientDataSet(TObject* AObj);

// Fills the hooks of the lower layers (table module's form factory, rights check, form closing,
// FORMSTATE, the data modules' report actions to the report hooks); start-up calls it.
void InstalarGanchosFabrica();

// ==== Action menus, report pop-ups ==================================================================
// Builds the main menu's items from the list's actions (with rights marks, separators).
void GerarMenuAcoes(TnActionList* AActionList, TMainMenu* AMainMenu);
// One item per report name: copies of the main list's actions "act" + name (in AActionList,
// running AOnExecute) when reports are loaded, else "<name> {relatórios não abertos}". False for
// no names.
bool AdicionarRelatoriosPopup(TPopupMenu* APopup, const QStringList& ANomes, TnActionList* AActionList,
                              const TNotifyEvent& AOnExecute);
// Prefixes repeated captions but the last of each group with their category's last level.
void DiferenciarItensPopup(TPopupMenu* APopup);

}  // namespace nUtilForm

// The tree builder's events of GerarMenuAcoes.
class TObjOnCopiarInformacoes : public TObject {
public:
    const char* ClassName() const override { return "TObjOnCopiarInformacoes"; }
    void DoAntesCriar(TObject* Sender, TObject* _AObjOrigem, TObject*& _AObjDestinoPai, bool& _APode);
    void DoAntesCriarCriarMenuTodos(TObject* Sender, TObject* _AObjOrigem, TObject*& _AObjDestinoPai, bool& _APode);
    void DoDepoisCriar(TObject* Sender, TObject* _AObjOrigem, TObject* _AObjDestino);

private:
    void AdicionarSeparador(TObject* Sender, TnAction* AAcao, TObject*& _AObjDestinoPai);
};

// The blocks that keep the program from closing while work runs outside it. Any thread.
class TnControleSair : public TObject {
public:
    TnControleSair() = default;
    const char* ClassName() const override { return "TnControleSair"; }
    void Bloquear();
    // Below zero: back to 0 and a warning.
    void Liberar();
    bool SemBloqueios() const;
    Integer Controles() const { return FControles.load(); }

    static void PermitirSairNao();
    static void PermitirSairSim();
    static bool PodeSair();

private:
    std::atomic<Integer> FControles{0};
};

// ---- Form and layout helpers ---------------------------------------------------------------------
class TControl;

// A form shown inside another (the scroll-box record form embedded in a host): AcharFormPai
// answers the host for the controls it holds.
class InFormPaiEmbutido {
public:
    virtual ~InFormPaiEmbutido() = default;
    // The host form; nil while the form stands alone.
    virtual TCustomForm* FormPai() const = 0;
};

namespace nUtilForm {

// The form that contains AControl: the first form up the parent chain (an embedded form with
// its host set answers its host); a form without parent is its own; nil without any form.
TCustomForm* AcharFormPai(const TControl* AControl);
// Shows the top-level form that holds AControl (AControl itself without one) modally; its result.
// A form that is not a TnFrm raises EInvalidCast.
Integer ShowModalForm(TControl* AControl);
// Pixels of N characters of the control's font: N x width of "0" + 4.
Integer LarguraPorCaracteres(const TWinControl* AControl, Integer N);
// With the connection module's width rounding on and an interface: the 5-character width doubled
// until it reaches AWidth, at most the 120-character width. Otherwise AWidth.
Integer AjustarLarguraControle(const TWinControl* AControl, Integer AWidth);

}  // namespace nUtilForm

// ---- Embedded detail forms and generated tab sheets ----------------------------------------------
//
//   TnDMClientDataSet* Itens = nullptr;
//   auto* F = nUtilForm::CriarFormDetalhe("TdmItens", "PEDIDO", Mestre, Itens, "", Paginas, false);
//
// A detail form is the record form of its module, docked borderless into the master: at the
// bottom with a splitter (no container), in a new sheet of a TnPageControl, or filling any other
// container. Its module follows the master's rows (MasterFields / MasterSource).
class TnDMClientDataSet;
class TTabSheet;
class TPageControl;

namespace nUtilForm {

// The detail's module (made when ADetalhe is nil, by name + suffix; a master module named like
// its class + "2" gives the suffix "2") tied to the master form's data source, its form docked
// by AContainer (nil: bottom half with a TnSplitter; a TnPageControl: a new sheet "tab" + class
// without "T", captioned after the form caption's first ":"; other: client-aligned). The close
// action and its separator go, hints show in the master's status bar, the master's colour.
// AFetchDemanda: both fetch modes on demand and the module refreshed. A module of another
// kind raises EInvalidCast; an unknown class EnClassNotFound.
TCustomForm* CriarFormDetalhe(const QString& AClasse, const QString& ACamposMestre, TCustomForm* AMestre,
                              TnDMClientDataSet*& ADetalhe, const QString& ASufixo, TWinControl* AContainer,
                              bool AFetchDemanda);
// A form of any module docked the same way; no master fields, no fetch mode, no colour. A data
// form registers with the master (which must be a data form, else EInvalidCast).
TCustomForm* CriarFormDetalhePagina(const QString& AClasse, TCustomForm* AMestre, const QString& ASufixo,
                                    TWinControl* AContainer);
// A new sheet of APageControl captioned DefinirAtalho(AUsados, ACaption); without a list the
// accelerators of the main menu's top items and of the control's pages are the used ones.
TTabSheet* CriarTabSheet(TPageControl* APageControl, const QString& ACaption, const QStringList* AUsados = nullptr);
// ACaption with "&" before its first free character (not in AUsados, case ignored; code 1..192
// but the blank), else "(&c)" appended with the first free of 0-9, A-Z; else unchanged.
QString DefinirAtalho(const QStringList& AUsados, const QString& ACaption);

}  // namespace nUtilForm
