#include "frames/nFraCtrlNDLink_U.h"

#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "frames/nUtilFrame.h"
#include "platform/db/DataSet.h"
#include "ui/nMaskEdit_U.h"

TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDLink) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDLinkEdit) {}
TARNEX_IMPLEMENT_CLASS(TnChavesLink) {}

TnFraCtrlNDLink::TnFraCtrlNDLink(TComponent* AOwner)
    : TnFraCtrlNDEdit(AOwner), FChaves(std::make_unique<TnChavesLink>(this)) {}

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

const std::vector<TnFraControle*>* TnFraCtrlNDLink::KeyFieldControls() {
    FChaves->Construir([this] { return ClientDataSet(); });
    return FChaves->KeyFieldControls();
}

const std::vector<TField*>& TnFraCtrlNDLink::LookupKeyFields() {
    FChaves->Construir([this] { return ClientDataSet(); });
    return FChaves->LookupKeyFields();
}

void TnFraCtrlNDLink::LimparListasChaves() {
    FChaves->Limpar();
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
    FChaves->Construir([this] { return ClientDataSet(); });
    const QString Texto = FChaves->TextoEscolhido(ClientDataSet());
    FChaves->PreencherChaves();
    SetText(Texto);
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
    }
}

// ---- TnChavesLink -------------------------------------------------------------------------------

TnChavesLink::TnChavesLink(TnFraControle* AFrame) : TComponent(nullptr), FFrame(AFrame) {}

TnChavesLink::~TnChavesLink() {
    Limpar();
}

void TnChavesLink::Construir(const std::function<TDataSet*()>& ADataSet) {
    // A search that missed a key frame is made again next time.
    if (FConstruidas && FTemKeyFieldControls) {
        return;
    }
    Limpar();
    TnFieldDefinicao* Def = FFrame->FieldDefinicaoValido();
    FTemKeyFieldControls =
        nUtilFrame::AcharControlesCampos(FKeyFieldControls, FFrame->Parent(), Def->LinkKeyFields(), FFrame);
    for (TnFraControle* Fra : FKeyFieldControls) {
        if (Fra != FFrame) {
            Fra->FreeNotification(this);
        }
    }
    if (!Def->LinkLookupKeyFields().isEmpty()) {
        TDataSet* DS = ADataSet();
        for (const QString& Nome : Def->LinkLookupKeyFields().split(u';', Qt::SkipEmptyParts)) {
            FLookupKeyFields.push_back(DS->FieldByName(Nome.trimmed()));
        }
    }
    FConstruidas = true;
}

void TnChavesLink::Limpar() {
    for (TnFraControle* Fra : FKeyFieldControls) {
        if (Fra != FFrame) {
            Fra->RemoveFreeNotification(this);
        }
    }
    FKeyFieldControls.clear();
    FLookupKeyFields.clear();
    FTemKeyFieldControls = false;
    FConstruidas = false;
}

void TnChavesLink::PreencherChaves() const {
    const std::vector<TnFraControle*>* Chaves = KeyFieldControls();
    if (Chaves == nullptr) {
        return;
    }
    for (std::size_t I = 0; I + 1 < Chaves->size() && I + 1 < FLookupKeyFields.size(); ++I) {
        auto* Chave = dynamic_cast<TnFraCtrlND*>((*Chaves)[I]);
        TnFieldDefinicao* Def = Chave != nullptr ? Chave->FieldDefinicao() : nullptr;
        if (Chave != nullptr && Chave != FFrame && (Def == nullptr || !Def->LinkLookupMultiSelecao())) {
            Chave->SetText(FLookupKeyFields[I]->Text());
        }
    }
}

QString TnChavesLink::TextoEscolhido(TDataSet* ADataSet) const {
    if (FLookupKeyFields.empty()) {
        throw EnFraControle(FFrame, QStringLiteral("LinkLookupKeyFields esta nulo"));
    }
    const QString KeyFields = FFrame->FieldValido()->KeyFields();
    TField* Proprio = !KeyFields.isEmpty() && ADataSet != nullptr ? ADataSet->FindField(KeyFields) : nullptr;
    return (Proprio != nullptr ? Proprio : FLookupKeyFields.back())->Text();
}

void TnChavesLink::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    for (TnFraControle* Fra : FKeyFieldControls) {
        if (Fra == AComponent) {
            std::erase(FKeyFieldControls, Fra);
            Limpar();
            break;
        }
    }
}
