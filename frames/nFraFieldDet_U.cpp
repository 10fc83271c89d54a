/*
 * Shows the record form of a second table module inside a frame and keeps that module's dataset in
 * step with the key in the bound field. Configurar creates the module, embeds its form and hooks
 * the change events of the inner frames. From then on SetFrameText moves the detail dataset to a
 * key, and GetFrameText posts pending edits and hands the key back. FDMClientDataSet ties these
 * steps together: while it is null the getter returns an empty text and the setter does nothing.
 */
#include "frames/nFraFieldDet_U.h"

#include "core/DbugIntf.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "forms/nFrmCadScrollBox_U.h"
#include "forms/nUtilForm.h"
#include "frames/nUtilFrame.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Variant.h"
#include "ui/nDBScrollBox_U.h"

TARNEX_IMPLEMENT_CLASS(TnFraFieldDet) {}

TnFraFieldDet::TnFraFieldDet(TComponent* AOwner) : TnFraCtrlDBScrollBox(AOwner) {
    SetBounds(Left(), Top(), 711, 128);
}

TnFraFieldDet::~TnFraFieldDet() {
    if (FDMClientDataSet != nullptr) {
        // Unhooked while the dataset and its frames still exist, because the handlers point at
        // this object, which is being destroyed.
        LigarFrames(false);
        TnDM* DM = FDMClientDataSet;
        // Cleared before the release, so that ClientDataSet() and Form() answer null to a call
        // arriving while the module goes away.
        FDMClientDataSet = nullptr;
        nUtilForm::LiberarDM(DM);
    }
}

TnDMClientDataSet* TnFraFieldDet::DMClientDataSet() {
    if (FDMClientDataSet == nullptr) {
        TnDM* DM = nUtilForm::CriarDMAcao(QStringLiteral("T") + FieldDefinicaoValido()->LinkLookupCadastro());
        auto* Tabela = dynamic_cast<TnDMClientDataSet*>(DM);
        // A module of the wrong class is released before the throw so that it does not leak. The
        // member stays null, and a later call tries again.
        if (Tabela == nullptr) {
            nUtilForm::LiberarDM(DM);
            throw EInvalidCast(QStringLiteral("Invalid class typecast"));
        }
        FDMClientDataSet = Tabela;
    }
    return FDMClientDataSet;
}

TnClientDataSet* TnFraFieldDet::ClientDataSet() const {
    return FDMClientDataSet != nullptr ? FDMClientDataSet->nClientDataSet : nullptr;
}

TnFrmCadScrollBox* TnFraFieldDet::Form() const {
    return FDMClientDataSet != nullptr ? dynamic_cast<TnFrmCadScrollBox*>(FDMClientDataSet->FForm) : nullptr;
}

void TnFraFieldDet::Configurar() {
    TnFraCtrlDBScrollBox::Configurar();
    // The owner is checked before the module is made, so a wrong owner fails without creating one.
    auto* Pai = dynamic_cast<TnFrmCadScrollBox*>(Owner());
    if (Pai == nullptr) {
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    }
    TnDMClientDataSet* DM = DMClientDataSet();
    auto* F = dynamic_cast<TnFrmCadScrollBox*>(DM->CriarForm());
    if (F == nullptr) {
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    }
    F->SetFormPai(Pai);
    F->SetBorderStyle(bsNone);
    F->SetParent(nDBScrollBox);
    F->SetAlign(alClient);
    F->SetVisible(true);
    if (TnClientDataSet* D = ClientDataSet()) {
        D->AutoInsert = false;
    }
    LigarFrames(true);
}

void TnFraFieldDet::LigarFrames(bool ALigar) {
    TnClientDataSet* D = ClientDataSet();
    if (D == nullptr) {
        return;
    }
    for (Integer I = 0; I < D->FieldCount(); ++I) {
        TnFieldDefinicao* Def = nClientDataSet_U::DefinicaoDe(D->Fields()->Fields(I));
        // Fields without a definition, or whose definition has no frame as its control, are passed
        // over. The same walk hooks and unhooks; an empty event does the latter.
        if (auto* Fra = Def != nullptr ? dynamic_cast<TnFraControle*>(Def->Control()) : nullptr) {
            Fra->SetControlOnChange(ALigar ? MakeEvent(static_cast<TnFraCtrlDBScrollBox*>(this),
                                                       &TnFraCtrlDBScrollBox::DoChange)
                                           : TNotifyEvent());
        }
    }
}

QString TnFraFieldDet::GetFrameText() const {
    QString Texto;
    if (TnClientDataSet* D = ClientDataSet()) {
        // Reading the text can therefore write to the dataset. Modified is tested only after
        // UpdateRecord, which may be what sets it, and an inserted record nobody touched is not
        // posted.
        if (D->State() == dsEdit || D->State() == dsInsert) {
            // What is still typed in a frame of the embedded form counts as an edit.
            D->UpdateRecord();
            if (D->Modified()) {
                D->Post();
            }
        }
        // Read after the post, so a key filled in during posting is the one returned.
        Texto = D->FieldByName(FieldValido()->FieldName())->AsString();
    }
    DbugIntf::EnviarDebug(FieldValido()->FieldName() + QStringLiteral("GetText = ") + Texto);
    return Texto;
}

void TnFraFieldDet::SetFrameText(const QString& Value) {
    DbugIntf::EnviarDebug(FieldValido()->FieldName() + QStringLiteral("SetText(") + Value + u')');
    TnClientDataSet* D = ClientDataSet();
    if (D == nullptr || !D->Active()) {
        return;
    }
    const Integer N = D->IndexFieldCount();
    TField* Ultimo = N > 0 ? D->IndexFields(N - 1) : nullptr;
    const auto MesmaChave = [&] {
        try {
            return Ultimo != nullptr && rtl::VarSameValue(Ultimo->Value(), Value);
        } catch (const std::exception&) {
            // A text that is no value of the key's type is no key held (the search raises).
            return false;
        }
    };
    // On the record with key 12, the text "12" ends here and "15" goes on to the search. Leaving
    // early also keeps unposted typing, since the dataset does not move.
    if (!Value.isEmpty() ? MesmaChave() : D->State() == dsInsert) {
        return;
    }
    // Converted first: a text that is no key raises before the dataset edits a search key.
    if (!Value.isEmpty() && N > 0 && D->FindKey({nUtilFrame::ValorDoTexto(Value, D->IndexFields(0)->DataType())})) {
        return;
    }
    // Reached for a blank key or one that was not found. The new record is left in insert state;
    // posting is up to GetFrameText.
    D->Append();
    if (!Value.isEmpty() && Ultimo != nullptr) {
        Ultimo->SetAsString(Value);
    }
}
