#pragma once
// Actions as users see them.
//
//   nUtilAction::FormatarCaminhoCategoria("100 Relatórios\\100 -Seqüências");   // "Relatórios \ Seqüências"
//   nUtilAction::ConfigurarActionsMegaMenu(MainActionList);   // after the list is complete
//   nUtilAction::CriarActionsPrincipais(Lista, MakeEvent(this, &TFrm::actShowForm));
//
// Routine files: "<folder>/<module subfolder>/D1/D2/[order ]NAME[ caption].ext" gives the action
// "actNAME" under "<prefix>\D1\D2\"; a caption starting with "-" asks for a separator. Link
// files (the kind's second extension) hold the target's internal name and its path relative to
// the folder ("\" as separator), and are rewritten when the target moved.
#include <QString>
#include <vector>

#include "core/nTipos.h"
#include "core/nUtil/Ganchos.h"
#include "platform/classes/Events.h"
#include "platform/classes/Object.h"

class TActionList;
class TnActionList;
class TnActionPower;

namespace nUtilAction {
// The category path without order numbers and separator marks, levels joined by " \ ".
QString FormatarCaminhoCategoria(const QString& APath);
// Reads the main-menu file once (a reader of the class in use) and gives every action of the list,
// in index order, its mega-menu caption, path and index. The reader is freed also on failure.
void ConfigurarActionsMegaMenu(TActionList* AActionList);

// ---- Routine files ------------------------------------------------------------------------------
// What a routine file's path says of its action.
struct TnPartesArquivo {
    QString NomeInterno;  // a valid identifier
    QString Caption;
    QString Categoria;        // APrefixo + "\" + the folders below the module subfolder, "\"-ended
    QString CaminhoRelativo;  // the path after APosicao characters
    bool Separador = false;
};
// Splits APath after its first APosicao characters (the module subfolder and its separator).
// AOrdem: the previous file's order on entry, this file's on return (a leading number, else
// the previous + 1).
TnPartesArquivo SepararCaminhoArquivo(const QString& APath, Integer APosicao, const QString& APrefixo,
                                      Integer& AOrdem);
// The internal name of a routine file's path (the integrity check's caption hook).
QString PegarCaptionArquivo(const QString& APath);

// The actions of one kind from the "|"-separated folders APastas (each once, case and trailing
// separator ignored), module subfolder by module subfolder of the program's range in AModulos.
// AImagens: the image index of each folder's actions, "|"-separated (-1 when missing). A link
// extension may be empty. A failure shows its message ("Ok") and keeps the actions made before.
void CriarActionsArquivos(const QString& APastas, TnActionList* AActionList, const TNotifyEvent& AOnExecute,
                          const TnPerModulos& AModulos, Byte ATipo, const QString& ACategoria,
                          const QString& AExtensao, const QString& AExtensaoLink, const QString& AImagens,
                          bool ACriarHTTP);
// The main action list: the registered classes' main actions, then (when the connection module
// loads reports, or there is none) the report table, the personal reports, sequences, queries and
// spreadsheets, then the processes; the main-menu file last. Folders from "PowerCaminhos" of
// the product ini (missing keys written with their defaults) and the user-folder file.
void CriarActionsPrincipais(TnActionList* AActionList, const TNotifyEvent& AOnExecute);

// Names a routine action "act" + ANomeInterno. When a TnActionPower holds the name, the older
// file's action is freed (the one there on equal stamps); False when that was AAction. Any other
// holder gives AAction the first free "_<n>" name. AIndiceLiberada: the freed other action's
// position in its list (left as is when none was freed).
bool NomearAcaoArquivo(TnActionPower* AAction, const QString& ANome, int* AIndiceLiberada = nullptr);
// ANome, else ANome + "_<n>" with the first n from 1 free in the owner.
void NomearAcaoLivre(TComponent* AAction, const QString& ANome);

// The modules of the program's range (none above 191) that AModulos holds, ascending.
std::vector<TnPerModulo> ModulosDaFaixa(const TnPerModulos& AModulos);

// ---- Replacements of the form factory's registry and kinds table -------------------------------
// Empty (as programs run), the main actions read nUtilForm::ListaClasses and the folder lists go
// to nUtilForm::SetActionPowerInfoListas; a test may put its own routines in their place.
inline constinit nUtil::TGanchoRotina<std::vector<TClass>()> GanchoListaClasses;
inline constinit nUtil::TGanchoRotina<void(Byte ATipo, const QString& APastas)> GanchoSetActionPowerInfoListas;

}  // namespace nUtilAction
