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

#include "core/nTipos.h"
#include "core/nUtil/Ganchos.h"

class TComponent;
class TCustomForm;
class TObject;
class TParams;
class TStrings;
class TWinControl;
class TnDM;

// The form of a parameterised routine (the runners' TnFrmVisPower): its field frames are listed
// by PegarInfoComponente.
class InFrmVisPower {
public:
    virtual ~InFrmVisPower() = default;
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
