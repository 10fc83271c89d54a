#pragma once
// Helpers of the design surface tests.
#include <QString>

#include "designer/nrwPage1.h"

namespace layouttest {
// The surface's item of that name (case kept), or nullptr.
inline TnrwControl* ItemNamed(const TnrwLayout& L, const QString& Name) {
    for (TnrwControl* C : L.ItemControls()) {
        if (C->ObjectName() == Name) {
            return C;
        }
    }
    return nullptr;
}
}  // namespace layouttest
