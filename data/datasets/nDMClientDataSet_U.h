#pragma once
// TnDMClientDataSet: the table data module. Its client dataset (nClientDataSet) reads through
// the module's provider from the module's query (both of TnDMDataSet); the module says whether
// its queries leave out the selection's fixed blocking filter (IIgnoraFixaBloqueio) and names
// its table's primary key.
//
//   TnDMClientDataSet DM;                 // query on nDMConexao->nSQLConnection
//   DM.nSQLDataSet->SetCommandText("select * from CLIENTE");
//   DM.nClientDataSetOpen();              // opens nClientDataSet when closed
//
// Threads: modules belong to the main thread.
#include <QString>

#include "data/connection/nFDQuery_U.h"
#include "data/datasets/nDMDataSet_U.h"

class TnClientDataSet;

class TnDMClientDataSet : public TnDMDataSet, public IIgnoraFixaBloqueio {
    TARNEX_CLASS(TnDMClientDataSet, TnDMDataSet)
public:
    explicit TnDMClientDataSet(TComponent* AOwner = nullptr);

    // Owned by the module, named "nClientDataSet", its provider nDataSetProvider.
    TnClientDataSet* nClientDataSet = nullptr;

    // True: queries owned by the module get their SQL without the fixed blocking filter.
    bool IgnoraFixaBloqueio() const override { return FIgnoraFixaBloqueio; }
    void SetIgnoraFixaBloqueio(bool Value) { FIgnoraFixaBloqueio = Value; }

    // The primary-key columns of the module's table, separated by ";"; empty in the base.
    virtual QString ChavePrimaria() const;
    // Opens nClientDataSet when it is closed.
    void nClientDataSetOpen() override;

private:
    bool FIgnoraFixaBloqueio = false;
};
