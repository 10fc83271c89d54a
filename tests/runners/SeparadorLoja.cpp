/*
 * Supplies the tests with a split parameter together with the table its keys come from:
 * registration makes the module class known, the parameter then refers to module and column by
 * text alone, and the modules still alive are deleted at the end.
 */
#include "tests/runners/SeparadorLoja.h"

#include "platform/classes/Object.h"
#include "platform/db/MemTable.h"
#include "query/npqClass/npqParams.h"

namespace runnerstest {

TARNEX_IMPLEMENT_CLASS(TdmLoj) {}

TdmLoj::TdmLoj(TComponent* AOwner) : TnDM(AOwner) {
    auto* T = new TkbmMemTable(this);
    T->SetName(QStringLiteral("nClientDataSet"));
    T->FieldDefs()->Add(QStringLiteral("LOJA"), ftInteger);
    T->Open();
    // Keys 1, 2 and 3 match the parameter's range "1..3", so each value of the split has its row.
    for (int I = 1; I <= 3; ++I) {
        T->AppendRecord({I});
    }
}

void RegistrarLojas() {
    RegisterClasses({TdmLoj::StaticClass()});
}

void AdicionarSeparadorLoja(TnpqPowerParam* AParams) {
    AParams->SetSeparadoresUsar(true);
    TnpqParamDef Def;
    Def.Alias = "pLoja";
    Def.Caption = "Loja";
    Def.Value = "1..3";
    Def.ParType = npqptUser;
    Def.CtrlType = ntcLink;
    Def.Consult = "dmLoj";
    Def.ConsultFields = "LOJA";
    Def.TipoSeparar = npqtsNormal;
    AParams->AddParam(Def);
}

void LiberarLojas() {
    for (TnDM* M : TnDM::ModulosVivos()) {
        if (dynamic_cast<TdmLoj*>(M) != nullptr) {
            delete M;
        }
    }
}

}  // namespace runnerstest
