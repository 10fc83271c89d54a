#pragma once
// Actions as users see them.
//
//   nUtilAction::FormatarCaminhoCategoria("100 Relatórios\\100 -Seqüências");   // "Relatórios \ Seqüências"
//   nUtilAction::ConfigurarActionsMegaMenu(MainActionList);   // after the list is complete
#include <QString>

class TActionList;

namespace nUtilAction {
// The category path without order numbers and separator marks, levels joined by " \ ".
QString FormatarCaminhoCategoria(const QString& APath);
// Reads the main-menu file once (a reader of the class in use) and gives every action of the list,
// in index order, its mega-menu caption, path and index. The reader is freed also on failure.
void ConfigurarActionsMegaMenu(TActionList* AActionList);
}  // namespace nUtilAction
