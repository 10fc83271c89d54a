#pragma once
// How a dataset wants to be shown in a grid. For now the settings component holds the
// master-detail link (GridDetail), streamed inside its owner's entry; IGridSettings is what
// grids ask a dataset for.
#include <QString>
#include <memory>

#include "platform/classes/Component.h"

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

class TnGridSettings : public TComponent {
    TARNEX_CLASS(TnGridSettings, TComponent)
public:
    explicit TnGridSettings(TComponent* AOwner = nullptr);
    ~TnGridSettings() override;

    TGridDetail* GridDetail() const { return FGridDetail.get(); }
    void SetGridDetail(TGridDetail* Value) { FGridDetail->Assign(Value); }

    // From another TnGridSettings only; other sources leave it unchanged.
    void Assign(TPersistent* Source) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TGridDetail;
    std::unique_ptr<TGridDetail> FGridDetail;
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
