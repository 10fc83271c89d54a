#pragma once
// TnDMClientDataSet: the table data module. Its client dataset (nClientDataSet) reads through
// the module's provider from the module's query (both of TnDMDataSet); the module says whether
// its queries leave out the selection's fixed blocking filter (IIgnoraFixaBloqueio) and names
// its table's primary key. Its additional definition DefAdic is a published sub-object, streamed
// inside the module's record ("DefAdic.Ordem"); a stored record "object DefAdic: TnDefAdic" is read
// into the same object.
//
//   TnDMClientDataSet DM;                 // query on nDMConexao->nSQLConnection
//   DM.nSQLDataSet->SetCommandText("select * from CLIENTE");
//   DM.nClientDataSetOpen();              // opens nClientDataSet when closed
//
// Threads: modules belong to the main thread.
#include <QString>

#include "data/connection/nFDQuery_U.h"
#include "data/datasets/nDMDataSet_U.h"

class TField;
class TnClientDataSet;
class TnDefAdic;

class TnDMClientDataSet : public TnDMDataSet, public IIgnoraFixaBloqueio {
    TARNEX_CLASS(TnDMClientDataSet, TnDMDataSet)
public:
    explicit TnDMClientDataSet(TComponent* AOwner = nullptr);

    // Owned by the module, named "nClientDataSet", its provider nDataSetProvider.
    TnClientDataSet* nClientDataSet = nullptr;
    // Owned by the module, named "DefAdic", its menus empty.
    TnDefAdic* DefAdic() const { return FDefAdic; }

    // True: queries owned by the module get their SQL without the fixed blocking filter.
    bool IgnoraFixaBloqueio() const override { return FIgnoraFixaBloqueio; }
    void SetIgnoraFixaBloqueio(bool Value) { FIgnoraFixaBloqueio = Value; }

    // The primary-key columns of the module's table, separated by ";"; empty in the base.
    virtual QString ChavePrimaria() const;
    // The largest value the field may hold (nUtilDB::PegarValorMaximoCampo).
    Int64 PegarAutoIncMaximo(TField* Campo) const;
    // Opens nClientDataSet when it is closed, then configures its fields from their dictionaries
    // and sets their valid characters and date handlers (nUtilDB::ConfigurarFields).
    void nClientDataSetOpen() override;
    // Re-opens nClientDataSet with AFirst rows, after ASkip (below 1: none), of the module's query
    // with the condition AFiltro in place of its no-rows condition (WhereNaoTrazNada; added to
    // its WHERE when it has none) and ordered by AOrderBy (blank: as it is). The query then holds
    // the fetch's text; the next fetch starts from the module's text again unless the query was
    // given another one meanwhile. Logs "FetchRegistros: " + class, module, dataset + " SQL: " + the text.
    void FetchRegistros(const QString& AFiltro, const QString& AOrderBy, Integer AFirst, Integer ASkip);

    // --- Refresh after a new fixed selection (TnDMConexao::ReconfigurarDM) -----------------------
    // The selection fields (";"-separated) whose change refreshes the module, checked instead of
    // PegarVerificaSelecao when not empty; "~": none.
    QString VerificaSelecaoManual;
    // Refreshes on every new fixed selection, whatever changed; False here.
    virtual bool PodeRefresh() const { return false; }
    // Whether the module configures its form's visual setup (True here); off while refreshing.
    virtual bool PodeConfigurarVisual() const { return FPodeConfigurarVisual; }
    virtual void SetPodeConfigurarVisual(bool Value) { FPodeConfigurarVisual = Value; }
    // True while a refresh closes and reopens the client dataset.
    virtual bool EhRefreshCloseOpen() const { return FEhRefreshCloseOpen; }
    virtual void SetEhRefreshCloseOpen(bool Value) { FEhRefreshCloseOpen = Value; }
    // The visual setup of the table and of its fields after a refresh; nothing here.
    virtual void ChecarConfigurarTabela(TnClientDataSet* /*ADataSet*/) {}
    virtual void ChecarConfigurarCampo(TnClientDataSet* /*ADataSet*/) {}
    // Raised while the connection module refreshes the table modules (main thread).
    static inline bool Reconfigurando = false;

    // DefAdic is streamed as the published property, not as a child.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

private:
    TnDefAdic* FDefAdic = nullptr;
    bool FIgnoraFixaBloqueio = false;
    // The module's query text before the last fetch, and the text that fetch ran.
    QString FSQLModulo;
    QString FSQLFetch;
    bool FPodeConfigurarVisual = true;
    bool FEhRefreshCloseOpen = false;
};
