#pragma once
// How a dataset wants to be shown in a grid: options, read-only fields, the master-detail link
// (GridDetail), the fields to total (GridSummaries), the selection mode, column bands and how
// the grid exchanges data with an associated dataset (DataSettings). Settings only: nothing here
// renders them. IGridSettings is what grids ask a dataset for.
#include <QString>
#include <memory>

#include "core/nGridBands_U.h"
#include "core/nTipos.h"
#include "platform/classes/Component.h"

class TDataSet;
class TDataSource;
class TStrings;
class TnGridSettings;

// The master-detail link of a grid.
class TGridDetail : public TPersistent {
    TARNEX_CLASS(TGridDetail, TPersistent)
public:
    explicit TGridDetail(TnGridSettings* AOwner = nullptr) : FOwner(AOwner) {}

    // A reference; cleared when the data source goes.
    TDataSource* DetailSource() const { return FDetailSource; }
    void SetDetailSource(TDataSource* Value);
    const QString& MasterKeyFields() const { return FMasterKeyFields; }
    void SetMasterKeyFields(const QString& Value) { FMasterKeyFields = Value; }
    const QString& DetailKeyFields() const { return FDetailKeyFields; }
    void SetDetailKeyFields(const QString& Value) { FDetailKeyFields = Value; }
    // Always streamed.
    bool OutsideGrid() const { return FOutsideGrid; }
    void SetOutsideGrid(bool Value) { FOutsideGrid = Value; }

    // From another TGridDetail only; other sources leave it unchanged.
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() const override;

private:
    friend class TnGridSettings;
    TnGridSettings* FOwner;
    TDataSource* FDetailSource = nullptr;
    QString FMasterKeyFields;
    QString FDetailKeyFields;
    bool FOutsideGrid = false;
};

// The fields a grid totals (names separated as the grid reads them).
class TGridSummaries : public TPersistent {
    TARNEX_CLASS(TGridSummaries, TPersistent)
public:
    explicit TGridSummaries(TnGridSettings* AOwner = nullptr) : FOwner(AOwner) {}
    const QString& SumFields() const { return FSumFields; }
    void SetSumFields(const QString& Value) { FSumFields = Value; }
    // From another TGridSummaries only; other sources leave it unchanged.
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() const override;

private:
    TnGridSettings* FOwner;
    QString FSumFields;
};

// How a grid sends its rows to an associated dataset and takes them back. Streams write
// DataSend and ActionName with their starting values (their stream defaults are dsSelected and
// empty).
class TnDataSettings : public TComponent {
    TARNEX_CLASS(TnDataSettings, TComponent)
public:
    explicit TnDataSettings(TComponent* AOwner = nullptr);
    ~TnDataSettings() override;

    bool UsarDataset() const { return FUsarDataset; }
    void SetUsarDataset(bool Value) { FUsarDataset = Value; }
    // A reference; cleared when the dataset goes.
    TDataSet* DatasetAssociado() const { return FDatasetAssociado; }
    void SetDatasetAssociado(TDataSet* Value);
    TDataSend DataSend() const { return FDataSend; }
    void SetDataSend(TDataSend Value) { FDataSend = Value; }
    TDataReturn DataReturn() const { return FDataReturn; }
    void SetDataReturn(TDataReturn Value) { FDataReturn = Value; }
    const QString& ActionName() const { return FActionName; }
    void SetActionName(const QString& Value) { FActionName = Value; }
    bool PermiteCache() const { return FPermiteCache; }
    void SetPermiteCache(bool Value) { FPermiteCache = Value; }

    // From another TnDataSettings: everything but PermiteCache. Other sources raise the
    // platform's conversion error.
    void Assign(TPersistent* Source) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool FUsarDataset = false;
    TDataSet* FDatasetAssociado = nullptr;
    TDataSend FDataSend = dsUpdated;
    TDataReturn FDataReturn = drAll;
    QString FActionName;
    bool FPermiteCache = true;
};

class TnGridSettings : public TComponent {
    TARNEX_CLASS(TnGridSettings, TComponent)
public:
    // Every option but goGridReadOnly, goCriarColunasOcultas, goFiltrarDatasetAoFiltrarGrid and
    // goPermiteInsert (bits 54783).
    static nTipos::TGridOptions OpcoesPadrao();

    explicit TnGridSettings(TComponent* AOwner = nullptr);
    ~TnGridSettings() override;

    nTipos::TGridOptions GridOptions() const { return FGridOptions; }
    void SetGridOptions(nTipos::TGridOptions Value) { FGridOptions = Value; }
    const QString& GridReadOnlyFields() const { return FGridReadOnlyFields; }
    void SetGridReadOnlyFields(const QString& Value) { FGridReadOnlyFields = Value; }
    TGridDetail* GridDetail() const { return FGridDetail.get(); }
    void SetGridDetail(TGridDetail* Value) { FGridDetail->Assign(Value); }
    TGridSummaries* GridSummaries() const { return FGridSummaries.get(); }
    void SetGridSummaries(TGridSummaries* Value) { FGridSummaries->Assign(Value); }
    TGridSelectionMode GridSelectionMode() const { return FGridSelectionMode; }
    void SetGridSelectionMode(TGridSelectionMode Value) { FGridSelectionMode = Value; }
    // Streamed only with a band.
    TnGridBands* GridBands() const { return FGridBands.get(); }
    void SetGridBands(TnGridBands* Value) { FGridBands->Assign(Value); }
    // A subcomponent named "DataSettings".
    TnDataSettings* DataSettings() const { return FDataSettings; }
    void SetDataSettings(TnDataSettings* Value) { FDataSettings->Assign(Value); }

    // From another TnGridSettings: options, read-only fields, detail, summaries, selection mode
    // and bands; DataSettings stays. Other sources leave it unchanged.
    void Assign(TPersistent* Source) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TGridDetail;
    bool TemBandas() const { return FGridBands->Count() > 0; }

    nTipos::TGridOptions FGridOptions;
    QString FGridReadOnlyFields;
    std::unique_ptr<TGridDetail> FGridDetail;
    std::unique_ptr<TGridSummaries> FGridSummaries;
    TGridSelectionMode FGridSelectionMode = gsmNone;
    std::unique_ptr<TnGridBands> FGridBands;
    TnDataSettings* FDataSettings;  // owned as a component
};

// What a grid asks the dataset it shows; found by dynamic_cast.
class IGridSettings {
public:
    virtual TnGridSettings* GetGridSettings() = 0;
    virtual TStrings* GetAcoes() = 0;
    virtual QString GetCaption() = 0;

protected:
    ~IGridSettings() = default;
};
