#pragma once
// Helpers of the field tests.
#include <QString>
#include <string>

#include "data/datasets/nClientDataSet_U.h"
#include "platform/rtl/Exceptions.h"

namespace camposteste {

inline std::string S(const QString& Text) {
    return Text.toStdString();
}

// "<class>: <message>" of what Action raises, "none" when it raises nothing.
template <class F>
QString Raised(F&& Action) {
    try {
        Action();
    } catch (const Exception& E) {
        return QString::fromLatin1(E.ClassName()) + QStringLiteral(": ") + E.Message();
    }
    return QStringLiteral("none");
}

inline TnFieldDefinicao* Def(TField* Field) {
    return nClientDataSet_U::DefinicaoDe(Field);
}

}  // namespace camposteste
