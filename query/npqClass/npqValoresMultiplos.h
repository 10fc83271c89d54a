#pragma once
// A parameter field that takes several values ("1..5;8", "(1;2)"): no length limit, no edit
// mask, and the interval characters "().;" among its valid ones when it restricts them.
#include <QString>

#include "data/datasets/nClientDataSet_U/FieldDefinicao.h"
#include "platform/db/Fields.h"

namespace npqValoresMultiplos {

inline void Permitir(TField* F, TnFieldDefinicao* Def) {
    Def->SetMaxLength(0);
    if (F->ValidChars().any()) {
        TFieldChars Validos = F->ValidChars();
        for (const QChar C : QStringLiteral("().;")) {
            Validos.set(C.unicode());
        }
        F->SetValidChars(Validos);
    }
    F->SetEditMask(QString());
}

}  // namespace npqValoresMultiplos
