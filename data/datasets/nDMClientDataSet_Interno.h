#pragma once
// What the table module's source files share and nothing else uses.
#include <functional>

#include "data/datasets/nClientDataSet_U.h"

namespace nDMClientDataSet_U::interno {
// Runs its routine when it goes out of scope (a restore that must also happen on failure).
struct TFinal {
    std::function<void()> Fazer;
    ~TFinal() { Fazer(); }
};

// The field's definition; nil for a nil field.
inline TnFieldDefinicao* DefinicaoDe(TField* AField) {
    return AField != nullptr ? nClientDataSet_U::DefinicaoDe(AField) : nullptr;
}
}  // namespace nDMClientDataSet_U::interno
