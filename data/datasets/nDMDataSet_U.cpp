/*
 * Wires a query to a provider in the constructor, so a descendant attaches its client dataset to
 * that provider and overrides the opening hook, which is empty here.
 */
#include "data/datasets/nDMDataSet_U.h"

#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nDataSetProvider_U.h"

TARNEX_IMPLEMENT_CLASS(TnDMDataSet) {}

TnDMDataSet::TnDMDataSet(TComponent* AOwner) : TnDM(AOwner) {
    nSQLDataSet = new TnSQLDataSet(this);
    nSQLDataSet->SetName(QStringLiteral("nSQLDataSet"));
    nSQLDataSet->ParamCheck = false;
    // Construction also succeeds without a connection module; this constructor then leaves the
    // query without a connection.
    if (nDMConexao_U::nDMConexao != nullptr)
        nSQLDataSet->SetSQLConnection(nDMConexao_U::nDMConexao->nSQLConnection);
    nDataSetProvider = new TnDataSetProvider(this);
    nDataSetProvider->SetName(QStringLiteral("nDataSetProvider"));
    nDataSetProvider->SetDataSet(nSQLDataSet);
    nDataSetProvider->SetOptions(TProviderOptions{poPropogateChanges, poAllowCommandText});
}

bool TnDMDataSet::GetIgnorarProgRadial() const { return nSQLDataSet->IgnorarProgRadial; }

void TnDMDataSet::SetIgnorarProgRadial(bool Value) { nSQLDataSet->IgnorarProgRadial = Value; }

void TnDMDataSet::nClientDataSetOpen() {}
