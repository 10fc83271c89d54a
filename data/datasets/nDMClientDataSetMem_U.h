#pragma once
// TnDMClientDataSetMem: a dataset module whose rows live in a memory table: the query's rows are
// copied into nClientDataSetMem at the first nClientDataSetOpen and again at every Refresh, with
// one index definition from the query's ORDER BY; nothing goes back to the server.
//
//   TnDMClientDataSetMem DM;
//   DM.nSQLDataSet->SetCommandText("select * from CLIENTE order by NOME");
//   DM.nClientDataSetOpen();          // loads only a closed table
#include "data/datasets/nDMDataSet_U.h"

class TnClientDataSetMem;

class TnDMClientDataSetMem : public TnDMDataSet {
    TARNEX_CLASS(TnDMClientDataSetMem, TnDMDataSet)
public:
    explicit TnDMClientDataSetMem(TComponent* AOwner = nullptr);

    // Owned by the module.
    TnClientDataSetMem* nClientDataSetMem = nullptr;

    void Refresh() override;
    void SetIgnorarProgRadial(bool Value) override;
    void nClientDataSetOpen() override;
    // Opens the query, copies its structure and rows into the memory table (index definitions
    // replaced by the ORDER BY's, none without one) and closes the query, also on failure.
    void CarregarDados();
};
