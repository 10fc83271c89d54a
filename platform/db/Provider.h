#pragma once
// TDataSetProvider: hands the records of a source dataset to a client dataset in packets and
// runs its statement with the client's parameters and command text (see docs/provider.md).
// Client and provider share the process: a packet is a record store, never serialised.
//
// The source is reached through its provider support (ProviderSupport.h); a dataset without it
// (a memory table) has no table, statements or transactions, and is written through its own
// editing (ResolveToDataSet). Between two packets the source stays open on the next row, so one
// server cursor serves every packet; it closes once its rows are all sent.
#include <QString>
#include <QVariant>
#include <exception>
#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/db/ClientStore.h"
#include "platform/db/DB.h"
#include "platform/db/drivers/Driver.h"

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

TARNEX_ENUM(TUpdateKind, ukModify, ukInsert, ukDelete)
// What the provider does with a record that failed: rrSkip reports it, rrAbort reports it and
// stops, rrMerge writes the changed fields again located by the key only, rrApply writes the
// values the handler left in the delta again, rrIgnore drops it unreported (the client merges it).
TARNEX_ENUM(TResolverResponse, rrSkip, rrAbort, rrMerge, rrApply, rrIgnore)
// What the client does with a reported record: raSkip keeps the change logged, raAbort keeps
// it and stops reconciling, raMerge merges the change, raCorrect takes the values the handler
// set (still logged), raCancel reverts it, raRefresh takes the database's values.
TARNEX_ENUM(TReconcileAction, raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh)

// A record the provider could not apply: the server's message, ErrorCode (Firebird: the low 16
// bits of the first status code; SQL Server: the native number; else 0) and the original error.
class EUpdateError : public EDatabaseError {
public:
    EUpdateError(const QString& Message, Integer ErrorCode = 0, std::exception_ptr Original = nullptr,
                 TFDCommandExceptionKind Kind = ekOther)
        : EDatabaseError(Message), FErrorCode(ErrorCode), FOriginal(std::move(Original)), FKind(Kind) {}
    Integer ErrorCode() const noexcept { return FErrorCode; }
    // The exception the statement raised (null for the provider's own checks).
    const std::exception_ptr& OriginalError() const noexcept { return FOriginal; }
    // The server error's kind (ekOther when it was none).
    TFDCommandExceptionKind Kind() const noexcept { return FKind; }
    const char* ClassName() const noexcept override { return "EUpdateError"; }

private:
    Integer FErrorCode;
    std::exception_ptr FOriginal;
    TFDCommandExceptionKind FKind;
};

// What the client's OnReconcileError receives.
class EReconcileError : public EUpdateError {
public:
    explicit EReconcileError(const EUpdateError& E) : EUpdateError(E) {}
    const char* ClassName() const noexcept override { return "EReconcileError"; }
};

class TClientDataSet;
using TBeforeUpdateRecordEvent = TEvent<void(TObject* Sender, TDataSet* SourceDS, TClientDataSet* DeltaDS,
                                             TUpdateKind UpdateKind, bool& Applied)>;
using TAfterUpdateRecordEvent =
    TEvent<void(TObject* Sender, TDataSet* SourceDS, TClientDataSet* DeltaDS, TUpdateKind UpdateKind)>;
using TResolverErrorEvent = TEvent<void(TObject* Sender, TClientDataSet* DataSet, EUpdateError* E,
                                        TUpdateKind UpdateKind, TResolverResponse& Response)>;
using TReconcileErrorEvent = TEvent<void(TClientDataSet* DataSet, EReconcileError* E, TUpdateKind UpdateKind,
                                         TReconcileAction& Action)>;

// The outcome of one change of a delta (in the delta's order of changes).
struct TResolvedChange {
    TUpdateKind Kind = ukModify;
    // Written (or taken as written: rrIgnore, Applied by a handler).
    bool Applied = false;
    // Reported to the client.
    std::shared_ptr<EUpdateError> Error;
    // The row as the database has it now, read by the key (empty when it could not be read).
    TRecordValues Current;
    // poPropogateChanges: the values the client row takes (empty: it keeps its own).
    TRecordValues Propagated;
};

// The source's field, as the last packet or the open source described it.
struct TSourceField {
    QString Name;
    TProviderFlags Flags;
    QString Origin;
    bool Blob = false;
};

namespace rtl::provmsg {
inline const QString SCommandTextNotAllowed = QStringLiteral("Alteração de CommandText não permitida");
inline const QString SNoDataSet = QStringLiteral("Provedor sem DataSet");
inline const QString SNotSQLBased = QStringLiteral("O DataSet '%s' não executa comandos SQL");
// Read by the error translation: the platform's text, kept as it is.
inline const QString SRecordChanged = QStringLiteral("Record not found or changed by another user");
inline const QString STooManyRecords = QStringLiteral("Mais de um registro afetado");
inline const QString SNoTableName = QStringLiteral("Tabela para gravar as alterações não encontrada");
inline const QString SNoKeyFields = QStringLiteral("Nenhum campo chave para localizar o registro");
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
    virtual TProviderPacket GetRecords(Integer Count, Integer& RecsOut, TGetRecordOptions Options,
                                       const QString& CommandText, TParams* Params, QVariant& OwnerData);
    TProviderPacket GetRecords(Integer Count, Integer& RecsOut, TGetRecordOptions Options,
                               const QString& CommandText = QString(), TParams* Params = nullptr);
    // Runs the source's statement with CommandText and Params as GetRecords takes them.
    void Execute(const QString& CommandText, TParams* Params, QVariant& OwnerData);
    // The fields of the source (a packet without rows).
    TProviderPacket GetMetaData();
    // Applies the changes of Delta (a client dataset's Delta, its rows editable by the handlers)
    // in one transaction: committed when the errors reported are at most MaxErrors (-1: any
    // number), else rolled back. Results: one entry per change. Answers the errors reported.
    // Errors raised by the handlers roll back and go to the caller.
    Integer ApplyUpdates(TClientDataSet& Delta, Integer MaxErrors, std::vector<TResolvedChange>& Results,
                         bool& Committed, QVariant& OwnerData);
    // The source's row with the key values of Values (delta slots): empty when none.
    TRecordValues ReadRowByKey(TClientDataSet& Delta, const TRecordValues& Values);
    // The blob values of the source's row with the key (pfInKey) values of Values (the slots of
    // Client's record): Values with its blob slots read again, the key only ever as parameters.
    // SNoKeyFields without a key, SRecordChanged when the row is gone.
    TRecordValues FetchBlobs(TClientDataSet& Client, const TRecordValues& Values);
    // The fields changes are resolved against.
    const std::vector<TSourceField>& SourceFields();
    IProviderSupport& Support() const;
    // The resolver for the current ResolveToDataSet, made (CreateResolver) when missing or made
    // for the other setting.
    class TCustomResolver& Resolver();

    TBeforeUpdateRecordEvent BeforeUpdateRecord;
    TAfterUpdateRecordEvent AfterUpdateRecord;
    TResolverErrorEvent OnUpdateError;
    TRemoteEvent BeforeApplyUpdates, AfterApplyUpdates;

    TRemoteEvent BeforeGetRecords, AfterGetRecords;
    TRemoteEvent BeforeExecute, AfterExecute;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // poPropogateChanges, after the delta's current record was written: the fields flagged
    // pfRefreshOnInsert or pfRefreshOnUpdate take the database's values, re-read by the key
    // (SRecordChanged when the row is not found); the delta's values go to Change.Propagated.
    virtual void RefreshChangedRecord(TClientDataSet& Delta, TResolvedChange& Change);
    // A new resolver: a TDataSetResolver with ResolveToDataSet, else a TSQLResolver.
    virtual std::unique_ptr<class TCustomResolver> CreateResolver();

private:
    // Command text and parameters of a request reach the source.
    void SetUp(IProviderSupport& PS, const QString& CommandText, const TParams* Params);
    // Output parameter values go back to the client's list.
    void ReturnParams(IProviderSupport& PS, TParams* Params) const;
    std::shared_ptr<cds::TStore> MakeStore(IProviderSupport& PS, bool MetaData);
    void CloseSource();

    TDataSet* FDataSet = nullptr;
    TProviderOptions FOptions;
    TUpdateMode FUpdateMode = upWhereAll;
    bool FResolveToDataSet = false;
    // What the resolver made last was made for.
    bool FResolverToDataSet = false;
    // The provider opened the source (and closes it once all rows are sent).
    bool FSourceOpened = false;
    std::vector<TSourceField> FSourceFields;
    std::unique_ptr<class TCustomResolver> FResolver;
    // What a source without provider support of its own answers.
    std::unique_ptr<IProviderSupport> FDefaultSupport;
};

// Applies the changes of a delta, one record at a time.
class TCustomResolver {
public:
    explicit TCustomResolver(TDataSetProvider& Provider) : FProvider(Provider) {}
    virtual ~TCustomResolver() = default;
    // Writes the delta's current record; Mode: the provider's update mode, or upWhereKeyOnly
    // for rrMerge.
    virtual void ApplyRecord(TClientDataSet& Delta, TUpdateKind Kind, TUpdateMode Mode) = 0;

protected:
    TDataSetProvider& FProvider;
};

// Writes through the source's own Append, Edit, Delete and Post, the record found by Locate on
// the key fields (pfInKey; without any, the pfInWhere fields) with the old values.
class TDataSetResolver : public TCustomResolver {
public:
    using TCustomResolver::TCustomResolver;
    void ApplyRecord(TClientDataSet& Delta, TUpdateKind Kind, TUpdateMode Mode) override;
};

// Writes through generated statements: values always as parameters, names from the source's
// fields (their Origin when set); an UPDATE or DELETE must touch exactly one row.
class TSQLResolver : public TCustomResolver {
public:
    using TCustomResolver::TCustomResolver;
    void ApplyRecord(TClientDataSet& Delta, TUpdateKind Kind, TUpdateMode Mode) override;
    // The statement for the delta's current record and its parameter values in order.
    QString StatementFor(TClientDataSet& Delta, TUpdateKind Kind, TUpdateMode Mode, TParams& Values);
};
