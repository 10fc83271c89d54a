#pragma once
// TnLoadClientDataSetToMoveReg: reloads a table module's client dataset with the current record
// and its neighbour in the order of the last key column, for moving the record up or down. The
// module's query names its main table T_T.
//
//   TnLoadClientDataSetToMoveReg::New()->Direcao("acima")->CDS(DM->nClientDataSet)
//       ->ChavePrimaria("")->Popular();      // keys: the module's ChavePrimaria
//
// One object serves one Popular: its key map is filled and never emptied.
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <memory>

class TnClientDataSet;
class TnDMClientDataSet;

class ILoadClientDataSetToMoveReg {
public:
    virtual ~ILoadClientDataSetToMoveReg() = default;
    // "acima" (any letter case) up, anything else down.
    virtual std::shared_ptr<ILoadClientDataSetToMoveReg> Direcao(const QString& ADirecao) = 0;
    // Not owned.
    virtual std::shared_ptr<ILoadClientDataSetToMoveReg> CDS(TnClientDataSet* ACDS) = 0;
    // Key columns separated by ";", the last the ordering column; empty: the module's own.
    virtual std::shared_ptr<ILoadClientDataSetToMoveReg> ChavePrimaria(const QString& AChavePrimariaConsiderar) = 0;
    // Nothing unless the dataset's owner is a table module. Up: the record and the one before,
    // standing on the one before; down: the record and the one after, standing on the record.
    // A key column already in the map (a second call) raises EListError.
    virtual void Popular() = 0;
};

class TnLoadClientDataSetToMoveReg : public ILoadClientDataSetToMoveReg,
                                     public std::enable_shared_from_this<TnLoadClientDataSetToMoveReg> {
public:
    static std::shared_ptr<ILoadClientDataSetToMoveReg> New();

    std::shared_ptr<ILoadClientDataSetToMoveReg> Direcao(const QString& ADirecao) override;
    std::shared_ptr<ILoadClientDataSetToMoveReg> CDS(TnClientDataSet* ACDS) override;
    std::shared_ptr<ILoadClientDataSetToMoveReg> ChavePrimaria(const QString& AChavePrimariaConsiderar) override;
    void Popular() override;

private:
    QString FDirecao;
    QString FChavePrimariaConsiderar;
    TnClientDataSet* FCDS = nullptr;
    // The group's key columns and values, in key order.
    QList<QPair<QString, QVariant>> FChavesPrimarias;
    TnDMClientDataSet* FDM = nullptr;
    // The ordering column and its value.
    QPair<QString, QVariant> FLastKeyField;
};
