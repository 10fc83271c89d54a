#pragma once
// TDataSetProvider: hands the records of a source dataset to a client dataset in packets and
// runs its statement with the client's parameters and command text (see docs/provider.md).
// Client and provider share the process: a packet is a record store, never serialised.
//
// The source is reached through its provider support (ProviderSupport.h): a dataset without it
// raises SNoProviderSupport. Between two packets the source stays open on the next row, so one
// server cursor serves every packet; it closes once its rows are all sent.
#include <QString>
#include <QVariant>
#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/db/ClientStore.h"
#include "platform/db/DB.h"

class TDataSet;
class TParams;
class IProviderSupport;

TARNEX_ENUM(TProviderOption, poFetchBlobsOnDemand, poFetchDetailsOnDemand, poIncFieldProps, poCascadeDeletes,
            poCascadeUpdates, poReadOnly, poAllowMultiRecordUpdates, poDisableInserts, poDisableEdits,
            poDisableDeletes, poNoReset, poAutoRefresh, poPropogateChanges, poAllowCommandText,
            poRetainServerOrder, poUseQuoteChar)
using TProviderOptions = TSet<TProviderOption>;

TARNEX_ENUM(TUpdateMode, upWhereAll, upWhereChanged, upWhereKeyOnly)

// grMetaData: the packet carries the fields and the index parameters; grReset: the source starts
// again from its first row.
TARNEX_ENUM(TGetRecordOption, grMetaData, grReset)
using TGetRecordOptions = TSet<TGetRecordOption>;

// OwnerData travels between the client's and the provider's events of one call.
using TRemoteEvent = TEvent<void(TObject* Sender, QVariant& OwnerData)>;

namespace rtl::provmsg {
inline const QString SCommandTextNotAllowed = QStringLiteral("Alteração de CommandText não permitida");
inline const QString SNoDataSet = QStringLiteral("Provedor sem DataSet");
inline const QString SNoProviderSupport = QStringLiteral("O DataSet '%s' não pode servir a um provedor");
}  // namespace rtl::provmsg

// What GetRecords answers: the rows (with the fields and, for grMetaData, the "DEFAULT_ORDER"
// and "PRIMARY_KEY" parameters as field numbers) and whether the source has no more rows.
struct TProviderPacket {
    std::shared_ptr<cds::TStore> Store;
    bool EndOfData = true;
};

class TDataSetProvider : public TComponent {
    TARNEX_CLASS(TDataSetProvider, TComponent)
public:
    explicit TDataSetProvider(TComponent* AOwner = nullptr);
    ~TDataSetProvider() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);
    TProviderOptions Options() const { return FOptions; }
    void SetOptions(TProviderOptions Value) { FOptions = Value; }
    TUpdateMode UpdateMode() const { return FUpdateMode; }
    void SetUpdateMode(TUpdateMode Value) { FUpdateMode = Value; }
    // Changes are applied through the source's own editing instead of generated SQL.
    bool ResolveToDataSet() const { return FResolveToDataSet; }
    void SetResolveToDataSet(bool Value) { FResolveToDataSet = Value; }

    // Up to Count rows from where the last packet ended (-1: all the rest; 0: the fields only).
    // CommandText, when not empty, replaces the source's statement (poAllowCommandText, else
    // SCommandTextNotAllowed); Params, when it has any, go to the source's parameters, and the
    // output values come back into it. RecsOut: the rows sent.
    TProviderPacket GetRecords(Integer Count, Integer& RecsOut, TGetRecordOptions Options, const QString& CommandText,
                               TParams* Params, QVariant& OwnerData);
    TProviderPacket GetRecords(Integer Count, Integer& RecsOut, TGetRecordOptions Options,
                               const QString& CommandText = QString(), TParams* Params = nullptr);
    // Runs the source's statement with CommandText and Params as GetRecords takes them.
    void Execute(const QString& CommandText, TParams* Params, QVariant& OwnerData);
    // The fields of the source (a packet without rows).
    TProviderPacket GetMetaData();

    TRemoteEvent BeforeGetRecords, AfterGetRecords;
    TRemoteEvent BeforeExecute, AfterExecute;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    IProviderSupport& Support() const;
    // Command text and parameters of a request reach the source.
    void SetUp(IProviderSupport& PS, const QString& CommandText, const TParams* Params);
    // Output parameter values go back to the client's list.
    void ReturnParams(IProviderSupport& PS, TParams* Params) const;
    std::shared_ptr<cds::TStore> MakeStore(IProviderSupport& PS, bool MetaData) const;
    void CloseSource();

    TDataSet* FDataSet = nullptr;
    TProviderOptions FOptions;
    TUpdateMode FUpdateMode = upWhereAll;
    bool FResolveToDataSet = false;
    // The provider opened the source (and closes it once all rows are sent).
    bool FSourceOpened = false;
};
