/*
 * Stores, streams and copies the grid settings of a dataset, and keeps its references to a data
 * source and a dataset from outliving their targets. TnGridSettings holds the detail, summaries
 * and bands as plain owned objects and the data settings as an owned component. Setting a
 * reference registers for free notification, and Notification clears the pointer when the target
 * is removed. TGridDetail is not a component, so its owner registers and receives the notice on
 * its behalf.
 */
#include "core/nGridSettings_U.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"

TARNEX_IMPLEMENT_CLASS(TGridDetail) {
    P.Component("DetailSource", &TGridDetail::DetailSource, &TGridDetail::SetDetailSource);
    P.String("MasterKeyFields", &TGridDetail::MasterKeyFields, &TGridDetail::SetMasterKeyFields);
    P.String("DetailKeyFields", &TGridDetail::DetailKeyFields, &TGridDetail::SetDetailKeyFields);
    P.Boolean("OutsideGrid", &TGridDetail::OutsideGrid, &TGridDetail::SetOutsideGrid).NoDefault();
}

// The old source is unregistered before the new one is registered, so the owner follows one detail
// source at a time. A detail built without an owner keeps the bare pointer and gets no notice, so
// its source must outlive the reference.
void TGridDetail::SetDetailSource(TDataSource* Value) {
    if (Value == FDetailSource) {
        return;
    }
    if (FOwner != nullptr && FDetailSource != nullptr) {
        FOwner->RemoveFreeNotification(FDetailSource);
    }
    FDetailSource = Value;
    if (FOwner != nullptr && Value != nullptr) {
        FOwner->FreeNotification(Value);
    }
}

void TGridDetail::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TGridDetail*>(Source)) {
        // Going through the setter registers this object's own owner with the source; copying the
        // pointer alone would leave it without a notice.
        SetDetailSource(S->FDetailSource);
        FMasterKeyFields = S->FMasterKeyFields;
        FDetailKeyFields = S->FDetailKeyFields;
        FOutsideGrid = S->FOutsideGrid;
    }
}

TPersistent* TGridDetail::GetOwner() const {
    return FOwner;
}

TARNEX_IMPLEMENT_CLASS(TGridSummaries) {
    P.String("SumFields", &TGridSummaries::SumFields, &TGridSummaries::SetSumFields);
}

void TGridSummaries::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TGridSummaries*>(Source)) {
        FSumFields = S->FSumFields;
    }
}

TPersistent* TGridSummaries::GetOwner() const {
    return FOwner;
}

TARNEX_IMPLEMENT_CLASS(TnDataSettings) {
    P.Boolean("UsarDataset", &TnDataSettings::UsarDataset, &TnDataSettings::SetUsarDataset).Default(false);
    P.Component("DatasetAssociado", &TnDataSettings::DatasetAssociado, &TnDataSettings::SetDatasetAssociado);
    P.Enum("DataSend", &TnDataSettings::DataSend, &TnDataSettings::SetDataSend).Default(dsSelected);
    P.Enum("DataReturn", &TnDataSettings::DataReturn, &TnDataSettings::SetDataReturn).Default(drAll);
    P.String("ActionName", &TnDataSettings::ActionName, &TnDataSettings::SetActionName);
    P.Boolean("PermiteCache", &TnDataSettings::PermiteCache, &TnDataSettings::SetPermiteCache).Default(true);
}

TnDataSettings::TnDataSettings(TComponent* AOwner)
    : TComponent(AOwner), FActionName(QStringLiteral("ActSalvarProcesso")) {}

TnDataSettings::~TnDataSettings() {
    // Drops the registration while this object is still whole, so the dataset does not keep a link
    // to a destroyed component.
    SetDatasetAssociado(nullptr);
}

void TnDataSettings::SetDatasetAssociado(TDataSet* Value) {
    if (Value == FDatasetAssociado) {
        return;
    }
    if (FDatasetAssociado != nullptr) {
        RemoveFreeNotification(FDatasetAssociado);
    }
    FDatasetAssociado = Value;
    if (Value != nullptr) {
        FreeNotification(Value);
    }
}

void TnDataSettings::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TnDataSettings*>(Source);
    if (S == nullptr) {
        TComponent::Assign(Source);
        return;
    }
    FUsarDataset = S->FUsarDataset;
    // The setter moves the free notification along with the reference, which a plain copy of the
    // field would not do.
    SetDatasetAssociado(S->FDatasetAssociado);
    FDataSend = S->FDataSend;
    FDataReturn = S->FDataReturn;
    FActionName = S->FActionName;
}

void TnDataSettings::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDatasetAssociado) {
        // The field is written directly because the dataset is already going away and there is no
        // registration left to undo.
        FDatasetAssociado = nullptr;
    }
}

TARNEX_IMPLEMENT_CLASS(TnGridSettings) {
    P.Set("GridOptions", &TnGridSettings::GridOptions, &TnGridSettings::SetGridOptions)
        .Default(TnGridSettings::OpcoesPadrao());
    P.String("GridReadOnlyFields", &TnGridSettings::GridReadOnlyFields, &TnGridSettings::SetGridReadOnlyFields);
    P.Object("GridDetail", &TnGridSettings::GridDetail, &TnGridSettings::SetGridDetail);
    P.Object("GridSummaries", &TnGridSettings::GridSummaries, &TnGridSettings::SetGridSummaries);
    P.Enum("GridSelectionMode", &TnGridSettings::GridSelectionMode, &TnGridSettings::SetGridSelectionMode)
        .Default(gsmNone);
    P.Collection("GridBands", &TnGridSettings::GridBands, &TnGridSettings::SetGridBands)
        .Stored(&TnGridSettings::TemBandas);
    P.Object("DataSettings", &TnGridSettings::DataSettings, &TnGridSettings::SetDataSettings);
}

// Serves both as the constructor's starting value and as the stream default of GridOptions. An
// untouched set is therefore not written, and changing this list also changes what streams without
// GridOptions load as.
nTipos::TGridOptions TnGridSettings::OpcoesPadrao() {
    using namespace nTipos;
    return TGridOptions{goAutoInsert,
                        goZebrar,
                        goPermitirFiltro,
                        goPermitirMoverColuna,
                        goPermiteDeletar,
                        goTotalizarValores,
                        goPermitePaginacao,
                        goColumnHidingEnabled,
                        goPermiteAgrupamento,
                        goExibirNavigator,
                        goMostrarExpandirDetalhesVazios,
                        goCelulaAlturaAutomatica,
                        goHeaderAulturaAutomatica};
}

TnGridSettings::TnGridSettings(TComponent* AOwner)
    : TComponent(AOwner),
      FGridOptions(OpcoesPadrao()),
      FGridDetail(std::make_unique<TGridDetail>(this)),
      FGridSummaries(std::make_unique<TGridSummaries>(this)),
      FGridBands(std::make_unique<TnGridBands>(this)),
      FDataSettings(new TnDataSettings(this)) {
    // As a subcomponent its properties are streamed inside this component's own. It is held by a
    // raw pointer because TComponent destroys the components it owns.
    FDataSettings->SetSubComponent(true);
    FDataSettings->SetName(QStringLiteral("DataSettings"));
}

TnGridSettings::~TnGridSettings() {
    // The detail unregisters through FOwner, which is this object, so it must happen while the
    // component is still alive. DataSettings is left to the base destructor, which runs after the
    // members are gone.
    FGridDetail->SetDetailSource(nullptr);
    FGridBands.reset();
}

// Each part is copied into this object's existing parts, so pointers handed out by GridDetail,
// GridSummaries and GridBands stay valid and nothing is shared with Source except the detail's
// data source.
void TnGridSettings::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TnGridSettings*>(Source)) {
        FGridOptions = S->FGridOptions;
        FGridReadOnlyFields = S->FGridReadOnlyFields;
        FGridDetail->Assign(S->FGridDetail.get());
        FGridSummaries->Assign(S->FGridSummaries.get());
        FGridSelectionMode = S->FGridSelectionMode;
        FGridBands->Assign(S->FGridBands.get());
    }
}

void TnGridSettings::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // Testing opRemove first keeps FGridDetail untouched on insert notices, such as the one that
    // may come while the constructor creates DataSettings.
    if (Operation == opRemove && AComponent == FGridDetail->FDetailSource) {
        FGridDetail->FDetailSource = nullptr;
    }
}
