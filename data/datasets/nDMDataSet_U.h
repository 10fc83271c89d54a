#pragma once
// TnDMDataSet: the base of the table data modules, a query (nSQLDataSet) on the connection
// module's connection and a provider (nDataSetProvider) over it; descendants add the client
// dataset and open it in nClientDataSetOpen.
//
//   TnDMDataSet DM;                       // nSQLDataSet on nDMConexao->nSQLConnection
//   DM.nSQLDataSet->SetCommandText("select * from T where 1 = 0");
//   Client.SetProvider(DM.nDataSetProvider);
#include "data/datasets/nDM_U.h"

class TnSQLDataSet;
class TnDataSetProvider;

class TnDMDataSet : public TnDM {
    TARNEX_CLASS(TnDMDataSet, TnDM)
public:
    explicit TnDMDataSet(TComponent* AOwner = nullptr);

    // Owned by the module. The query is on nDMConexao->nSQLConnection when the connection
    // module exists, with ParamCheck and Prepared off; the provider has [poPropogateChanges,
    // poAllowCommandText] and generates SQL to write.
    TnSQLDataSet* nSQLDataSet = nullptr;
    TnDataSetProvider* nDataSetProvider = nullptr;

    // Forwarded to nSQLDataSet->IgnorarProgRadial.
    virtual bool GetIgnorarProgRadial() const;
    virtual void SetIgnorarProgRadial(bool Value);
    // Opens the module's client dataset; nothing here.
    virtual void nClientDataSetOpen();
};
