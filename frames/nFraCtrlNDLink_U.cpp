#include "frames/nFraCtrlNDLink_U.h"

#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "frames/nUtilFrame.h"
#include "platform/db/DataSet.h"
#include "ui/nMaskEdit_U.h"

TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDLink) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDLinkEdit) {}

TnFraCtrlNDLink::TnFraCtrlNDLink(TComponent* AOwner) : TnFraCtrlNDEdit(AOwner) {}

TnFraCtrlNDLink::~TnFraCtrlNDLink() {
    LimparListasChaves();
    SetReference(FClientDataSet, static_cast<TDataSet*>(nullptr));
}

TDataSet* TnFraCtrlNDLink::ClientDataSet() {
    if (FClientDataSet != nullptr) {
        return FClientDataSet;
    }
    TDataSet* Achado = nullptr;
    if (TnFieldDefinicao* Def = FieldDefinicao()) {
        Achado = Def->DataSetLookup();
        if (Achado == nullptr && !Def->LinkLookupDataSetNome().isEmpty()) {
            Achado = nUtilDB::DataSetDoModulo(Def->LinkLookupDataSetNome());
        }
    }
    if (Achado == nullptr) {
        throw EnFraControle(this, QStringLiteral("falta a clientdataset"));
    }
    SetReference(FClientDataSet, Achado);
    return FClientDataSet;
}

void TnFraCtrlNDLink::SetClientDataSet(TDataSet* Value) {
    if (SetReference(FClientDataSet, Value)) {
        LimparListasChaves();
    }
}

void TnFraCtrlNDLink::ConstruirListasChaves() {
    // A search that missed a key frame is made again next time.
    if (FListasConstruidas && FTemKeyFieldControls) {
        return;
    }
    LimparListasChaves();
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    FTemKeyFieldControls = nUtilFrame::AcharControlesCampos(FKeyFieldControls, Parent(), Def->LinkKeyFields(), this);
    for (TnFraControle* Fra : FKeyFieldControls) {
        if (Fra != this) {
            Fra->FreeNotification(this);
        }
    }
    FLookupKeyFields.clear();
    if (!Def->LinkLookupKeyFields().isEmpty()) {
        TDataSet* DS = ClientDataSet();
        for (const QString& Nome : Def->LinkLookupKeyFields().split(u';', Qt::SkipEmptyParts)) {
            FLookupKeyFields.push_back(DS->FieldByName(Nome.trimmed()));
        }
    }
    FListasConstruidas = true;
}

const std::vector<TnFraControle*>* TnFraCtrlNDLink::KeyFieldControls() {
    ConstruirListasChaves();
    return FTemKeyFieldControls ? &FKeyFieldControls : nullptr;
}

const std::vector<TField*>& TnFraCtrlNDLink::LookupKeyFields() {
    ConstruirListasChaves();
    return FLookupKeyFields;
}

void TnFraCtrlNDLink::LimparListasChaves() {
    for (TnFraControle* Fra : FKeyFieldControls) {
        if (Fra != this) {
            Fra->RemoveFreeNotification(this);
        }
    }
    FKeyFieldControls.clear();
    FLookupKeyFields.clear();
    FTemKeyFieldControls = false;
    FListasConstruidas = false;
}

void TnFraCtrlNDLink::PrepararConsulta() {
    TDataSet* DS = ClientDataSet();
    if (!DS->Active()) {
        nUtilDB::AbrirDataSet(DS);
    }
}

TnClientDataSet* TnFraCtrlNDLink::ConsultaDataSet() const {
    return dynamic_cast<TnClientDataSet*>(FClientDataSet);
}

void TnFraCtrlNDLink::OkConsulta(bool AOk) {
    if (!AOk) {
        return;
    }
    const std::vector<TnFraControle*>* Chaves = KeyFieldControls();
    const std::vector<TField*>& Campos = LookupKeyFields();
    if (Campos.empty()) {
        throw EnFraControle(this, QStringLiteral("LinkLookupKeyFields esta nulo"));
    }
    if (Chaves != nullptr) {
        for (std::size_t I = 0; I + 1 < Chaves->size() && I < Campos.size(); ++I) {
            auto* Chave = dynamic_cast<TnFraCtrlND*>((*Chaves)[I]);
            TnFieldDefinicao* Def = Chave != nullptr ? Chave->FieldDefinicao() : nullptr;
            if (Chave != nullptr && Chave != this && (Def == nullptr || !Def->LinkLookupMultiSelecao())) {
                Chave->SetText(Campos[I]->Text());
            }
        }
    }
    TDataSet* DS = ClientDataSet();
    const QString KeyFields = FieldValido()->KeyFields();
    TField* Proprio = !KeyFields.isEmpty() ? DS->FindField(KeyFields) : nullptr;
    SetText((Proprio != nullptr ? Proprio : Campos.back())->Text());
    if (nMaskEdit->OnChange) {
        nMaskEdit->OnChange(nMaskEdit);
    }
}

void TnFraCtrlNDLink::Notification(TComponent* AComponent, TOperation Operation) {
    TnFraCtrlNDEdit::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (AComponent == FClientDataSet) {
        FClientDataSet = nullptr;
        LimparListasChaves();
    } else {
        for (TnFraControle* Fra : FKeyFieldControls) {
            if (Fra == AComponent) {
                std::erase(FKeyFieldControls, Fra);
                LimparListasChaves();
                break;
            }
        }
    }
}
