#pragma once
// Actions as users see them.
//
//   nUtilAction::FormatarCaminhoCategoria("100 Relatórios\\100 -Seqüências");   // "Relatórios \ Seqüências"
#include <QString>

namespace nUtilAction {
// The category path without order numbers and separator marks, levels joined by " \ ".
QString FormatarCaminhoCategoria(const QString& APath);
}  // namespace nUtilAction
