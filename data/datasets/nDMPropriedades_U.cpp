// TnDM's access to its properties by name.
#include "data/datasets/nDM_U.h"
#include "data/datasets/nUtilRTTI.h"

namespace {
// Searches the metadata of ADM's class and raises when the name is missing, so both accessors get
// a reference and need no null test. ARotina goes into the message to tell which accessor was
// called.
const TPropInfo& AcharPropriedade(const TnDM* ADM, const QString& AProperty, const char* ARotina) {
    const TPropInfo* Prop = ADM->ClassType()->FindProperty(AProperty);
    if (Prop == nullptr) {
        throw Exception(QStringLiteral("TnDM.%1: Propriedade %2 não encontrada.")
                            .arg(QLatin1String(ARotina), AProperty));
    }
    return *Prop;
}
}  // namespace

QVariant TnDM::GetRttiProperty(const QString& AProperty) {
    return nUtilRTTI::PegarValorPropriedade(AcharPropriedade(this, AProperty, "GetRttiProperty"), this);
}

void TnDM::SetRttiProperty(const QString& AProperty, const QVariant& AValor) {
    nUtilRTTI::SetarValorPropriedade(AcharPropriedade(this, AProperty, "SetRttiProperty"), this, AValor);
}
