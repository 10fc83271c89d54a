#pragma once
// TnDataSetProvider: the provider of the table data modules. Over the platform's provider it
// traces every packet fetch in the general log ("GR: " before, "GR. " with the rows sent and the
// time after), makes its own resolvers, and re-reads an updated record by its key through the
// source's own statement when the platform cannot refresh it (unidirectional sources only).
//
//   TnDataSetProvider P;
//   P.SetDataSet(&Query);          // a TnSQLDataSet with WhereNaoTrazNada "1 = 0"
//   Client.SetProvider(&P);
#include <memory>

#include "platform/db/Provider.h"

class TnDataSetResolver : public TDataSetResolver {
public:
    using TDataSetResolver::TDataSetResolver;
};

class TnSQLResolver : public TSQLResolver {
public:
    using TSQLResolver::TSQLResolver;
};

class TnDataSetProvider : public TDataSetProvider {
    TARNEX_CLASS(TnDataSetProvider, TDataSetProvider)
public:
    explicit TnDataSetProvider(TComponent* AOwner = nullptr);

    // The platform's fetch, traced when the general log is on; a failing fetch writes no "GR.".
    TProviderPacket GetRecords(Integer Count, Integer& RecsOut, TGetRecordOptions Options,
                               const QString& CommandText, TParams* Params, QVariant& OwnerData) override;
    using TDataSetProvider::GetRecords;

    // The key condition of the fallback: the source's pfInKey fields (as the provider knows
    // them) present in the delta, each
    // as named in the source's command text (with its alias) = the delta value as an SQL
    // literal, joined by " and "; empty when there is none.
    QString CondicaoChave(TClientDataSet& Delta);

protected:
    // The platform's refresh; when it fails on a unidirectional source with key fields, the
    // source's statement with its no-rows condition replaced by the key condition re-reads the
    // row (SRecordChanged when it is gone) and the delta takes its values.
    void RefreshChangedRecord(TClientDataSet& Delta, TResolvedChange& Change) override;
    std::unique_ptr<TCustomResolver> CreateResolver() override;
};
