#pragma once
// Typed fields made in a dataset for the grid and field-control tests.
#include "data/datasets/nClientDataSet_U.h"

namespace camposui {

// A field of class T named Nome in D (Tamanho: its size, when above 0).
template <class T>
T* Campo(TDataSet* D, const char* Nome, Integer Tamanho = 0) {
    auto* F = new T(D);
    F->SetFieldName(QLatin1String(Nome));
    if (Tamanho > 0) {
        F->SetSize(Tamanho);
    }
    F->SetDataSet(D);
    return F;
}

}  // namespace camposui
