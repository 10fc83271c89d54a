#include "data/datasets/nDMClientDataSet_U.h"

#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDataSetProvider_U.h"

TARNEX_IMPLEMENT_CLASS(TnDMClientDataSet) {}

TnDMClientDataSet::TnDMClientDataSet(TComponent* AOwner) : TnDMDataSet(AOwner) {
    nClientDataSet = new TnClientDataSet(this);
    nClientDataSet->SetName(QStringLiteral("nClientDataSet"));
    nClientDataSet->SetProvider(nDataSetProvider);
}

QString TnDMClientDataSet::ChavePrimaria() const {
    return QString();
}

void TnDMClientDataSet::nClientDataSetOpen() {
    TnDMDataSet::nClientDataSetOpen();
    if (!nClientDataSet->Active()) {
        nClientDataSet->Open();
    }
}
