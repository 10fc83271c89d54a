#pragma once
// The dictionary entries of the separation keys "CodigoEmpresa" and "CodigoEstab" (integer
// fields captioned by their names, looked up in the module "dmEmp"), registered once for the
// process.
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/util/nUtilDB_Fields.h"
#include "data/util/nUtilDicionario.h"

namespace testutil {

inline void RegistrarChavesDicionario() {
    if (nUtilDicionario::FieldsClassInfo()->FindField(QStringLiteral("CodigoEmpresa")) != nullptr) {
        return;
    }
    static auto* Modelos = new TnClientDataSet;
    for (const char* Name : {"CodigoEmpresa", "CodigoEstab"}) {
        auto* F = new TnIntegerField(Modelos);
        F->SetFieldName(QLatin1String(Name));
        F->SetDisplayLabel(QLatin1String(Name));
        F->SetDataSet(Modelos);
        nUtilDB::Definicao(F)->SetLinkLookupDataSetNome(QStringLiteral("dmEmp"));
    }
    Modelos->CreateDataSet();
    nUtilDicionario::FieldsClassInfo()->RegistrarFields(Modelos);
}

}  // namespace testutil
