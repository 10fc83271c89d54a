#pragma once
// The split parameter of the runners' tests: "pLoja" ("1..3") over the keys 1..3 of the module
// dmLoj (an in-memory table "nClientDataSet" with the column LOJA), which the split looks up by
// name; RegistrarLojas makes the class known, LiberarLojas frees the modules the lookups made.
#include "data/datasets/nDM_U.h"

class TnpqPowerParam;

namespace runnerstest {

class TdmLoj : public TnDM {
    TARNEX_CLASS(TdmLoj, TnDM)
public:
    explicit TdmLoj(TComponent* AOwner = nullptr);
};

void RegistrarLojas();
void AdicionarSeparadorLoja(TnpqPowerParam* AParams);
void LiberarLojas();

}  // namespace runnerstest
