/*
 * Copies a query's result into an owned memory table and indexes it by the query's ORDER BY.
 * Opening loads only while the memory table is closed, whereas Refresh loads each time. The query
 * is open only during the load and is closed on failure too.
 */
#include "data/datasets/nDMClientDataSetMem_U.h"

#include "data/connection/nFDQuery_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"

TARNEX_IMPLEMENT_CLASS(TnDMClientDataSetMem) {}

TnDMClientDataSetMem::TnDMClientDataSetMem(TComponent* AOwner) : TnDMDataSet(AOwner) {
    nClientDataSetMem = new TnClientDataSetMem(this);
    nClientDataSetMem->SetName(QStringLiteral("nClientDataSetMem"));
}

void TnDMClientDataSetMem::Refresh() {
    TnDMDataSet::Refresh();
    CarregarDados();
}

void TnDMClientDataSetMem::SetIgnorarProgRadial(bool Value) {
    TnDMDataSet::SetIgnorarProgRadial(Value);
    nClientDataSetMem->IgnorarProgRadial = Value;
}

void TnDMClientDataSetMem::nClientDataSetOpen() {
    TnDMDataSet::nClientDataSetOpen();
    if (!nClientDataSetMem->Active())
        CarregarDados();
}

void TnDMClientDataSetMem::CarregarDados() {
    nSQLDataSet->Open();
    try {
        nClientDataSetMem->Close();
        TkbmIndexDefs* Indices = nClientDataSetMem->IndexDefs();
        // Each deletion shrinks the list, so entry 0 is taken until none is left; a DEFAULT_ORDER
        // from the previous load must be gone before it is added again.
        while (Indices->Count() > 0)
            nClientDataSetMem->DeleteIndex(Indices->Items(0)->Name());
        const TnOrdemSQL Ordem = nFDQuery_U::PegarIndicePeloOrderBy(nSQLDataSet->CommandText(), *nSQLDataSet);
        nClientDataSetMem->LoadFromDataSet(nSQLDataSet, true);
        if (!Ordem.Vazia())
            nClientDataSetMem->AddIndex(QStringLiteral("DEFAULT_ORDER"), Ordem.Campos, {}, Ordem.CamposDescendentes);
    } catch (...) {
        nSQLDataSet->Close();
        throw;
    }
    nSQLDataSet->Close();
}
