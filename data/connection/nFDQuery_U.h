#pragma once
// The system's query class over the platform query (platform/db/FDQuery.h) and its companions.
// TnFDQuery keeps the dbExpress-era properties stored forms hold, passes every new SQL text once
// through nUtil::PrepararSQL (dialect of the current database kind and the SQL hook of the
// selection module) and answers a provider's default order from the ORDER BY of its text.
// docs/data-query.md tells the story.
//
//   TnFDQuery Q;
//   Q.SetSQLConnection(&Con);
//   Q.SetCommandText("select * from T order by NOME desc");   // prepared here, once
//   Q.Open();                                                  // not again here
//   Q.PSGetDefaultOrder();                                     // "NOME:D"
//
// Threads: a query is used by one thread at a time.
#include <QString>

#include "data/connection/nSQLConnection_U.h"
#include "platform/db/DataSource.h"
#include "platform/db/FDQuery.h"

// An owner component that implements it says whether the selection's fixed blocking filter is
// left out of the queries it owns (True: left out).
class IIgnoraFixaBloqueio {
public:
    virtual bool IgnoraFixaBloqueio() const = 0;

protected:
    ~IIgnoraFixaBloqueio() = default;
};

// dbExpress command kinds; stored only.
TARNEX_ENUM(TSQLCommandType, ctQuery, ctTable, ctStoredProc)

// An order read from an ORDER BY: fields and descending fields, ";"-separated.
struct TnOrdemSQL {
    QString Campos;
    QString CamposDescendentes;
    bool Vazia() const { return Campos.isEmpty(); }
    // As an index field list: "A;B:D".
    QString ComoListaIndice() const;
};

namespace nFDQuery_U {
// The order of the ORDER BY of DataSet's SQL text (its first ORDER BY outside parentheses,
// comments and quotes): names of DataSet's fields as written (matched ignoring case), numbers n
// as the name of field n (counting from 1; else of field definition n; else skipped), DESC and
// DESCENDING marking the last field. Empty when there is no ORDER BY or it names no field.
TnOrdemSQL PegarIndicePeloOrderBy(const QString& SQL, const TDataSet& DataSet);
}  // namespace nFDQuery_U

class TnFDQuery : public TFDQuery {
    TARNEX_CLASS(TnFDQuery, TFDQuery)
public:
    explicit TnFDQuery(TComponent* AOwner = nullptr);
    ~TnFDQuery() override;

    // dbExpress settings kept in stored forms; they change nothing.
    bool GetMetadata = false;
    TSQLCommandType CommandType = ctQuery;
    QString DbxCommandType;
    Integer MaxBlobSize = 0;
    bool ParamCheck = true;
    // Called first whenever the SQL text changes (before the text is prepared).
    TNotifyEvent OnCommandChanged;

    // The SQL text trimmed; setting it sets the SQL text (which is then prepared).
    QString CommandText() const;
    virtual void SetCommandText(const QString& Value);
    // The connection when it is a TnSQLConnection, else nullptr.
    TnSQLConnection* SQLConnection() const;
    void SetSQLConnection(TnSQLConnection* Value);
    // True while a parameter has no data type leaves the query unprepared, without error (the
    // next open or execution prepares it).
    bool Prepared() const { return TFDQuery::Prepared(); }
    void SetPrepared(bool Value);

    // Runs the query without opening it; the rows affected. ExecDirect is not used.
    virtual Integer ExecSQL(bool ExecDirect = false);

    // Empty: the provider takes the key from the fields' pfInKey flags.
    QString PSGetKeyFields() override;
    // The platform's order, else the ORDER BY of the SQL text (PegarIndicePeloOrderBy).
    QString PSGetDefaultOrder() override;

protected:
    // A forward-only query closes and opens; the others refresh as the platform does.
    void InternalRefresh() override;

private:
    void TratarCommandChanged(TObject* Sender);
};

// The platform transaction, registered with the memory check while it lives.
class TnFDTransaction : public TFDTransaction {
    TARNEX_CLASS(TnFDTransaction, TFDTransaction)
public:
    explicit TnFDTransaction(TComponent* AOwner = nullptr);
    ~TnFDTransaction() override;
};

class TnFDStoredProc : public TFDStoredProc {
    TARNEX_CLASS(TnFDStoredProc, TFDStoredProc)
public:
    explicit TnFDStoredProc(TComponent* AOwner = nullptr);

    // Stored only.
    Integer MaxBlobSize = 0;

    // Runs the procedure once; the rows affected as the platform counts them.
    Integer ExecProc();
    // nullptr without a connection; EInvalidCast for a connection that is no TnSQLConnection.
    TnSQLConnection* SQLConnection() const;
    void SetSQLConnection(TnSQLConnection* Value);
};

class TnSQLStoredProc : public TnFDStoredProc {
    TARNEX_CLASS(TnSQLStoredProc, TnFDStoredProc)
public:
    using TnFDStoredProc::TnFDStoredProc;
};

class TnDatasource : public TDataSource {
    TARNEX_CLASS(TnDatasource, TDataSource)
public:
    using TDataSource::TDataSource;
};
