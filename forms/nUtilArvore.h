#pragma once
// Category paths: levels separated by "\", each one optionally starting with an order number
// and a blank, and its text with "-" when a separator goes before it.
//
//   nUtilArvore::SepararPaiInfo("100 -Seqüências");   // {"Seqüências", 100, true}
//   nUtilArvore::RemoverOrdemCaminho("100 Relatórios\\100 -Seqüências");   // "Relatórios\Seqüências"
#include <QString>
#include <QStringList>

#include "platform/rtl/Types.h"

// One level of a category path.
struct TnPaiInfo {
    QString Text;
    Integer OrdemIndex = 0;
    bool Separador = false;
    friend bool operator==(const TnPaiInfo&, const TnPaiInfo&) = default;
};

namespace nUtilArvore {
// The part before the first blank (the whole text without one) is the order index when it is a
// decimal integer, and the text is then what follows that blank; otherwise the order is 0 and
// the text the whole level. A text starting with "-" asks for a separator and loses the "-".
TnPaiInfo SepararPaiInfo(const QString& AText);
// The levels of a path: a trailing "\" adds no empty level, an empty path has none.
QStringList NiveisCaminho(const QString& APath);
// The path with each level replaced by its text, levels joined by "\".
QString RemoverOrdemCaminho(const QString& APath);
// The same joined by Separador.
QString RemoverOrdemCaminho(const QString& APath, const QString& Separador);
}  // namespace nUtilArvore
