#pragma once
// What a dataset offers a provider (Provider.h): its table and key, its default order, its
// parameters and command text, statements run on its connection and the transaction the
// provider applies changes in. TFDQuery implements it; every call is virtual so that
// descendants can answer otherwise (their own key fields, default order or refresh).
#include <QString>
#include <memory>

#include "platform/db/DB.h"
#include "platform/db/Provider.h"

class TDataSet;
class TParams;

class IProviderSupport {
public:
    virtual ~IProviderSupport() = default;
    // The table changes are written to (empty when none is known).
    virtual QString PSGetTableName() = 0;
    // The key fields, ";"-separated; empty: the provider takes the fields flagged pfInKey.
    virtual QString PSGetKeyFields() = 0;
    // The order the rows come in, as an index field list ("A;B:D", ":D" descending); empty when
    // there is none.
    virtual QString PSGetDefaultOrder() = 0;
    // The dataset's parameters (values, and output values after a run).
    virtual TParams* PSGetParams() = 0;
    // Values of Params go to the parameters of the same name.
    virtual void PSSetParams(const TParams* Params) = 0;
    // Replaces the statement; the dataset closes.
    virtual void PSSetCommandText(const QString& CommandText) = 0;
    // The statement the dataset runs.
    virtual QString PSGetCommandText() = 0;
    // Runs the statement without opening the dataset.
    virtual void PSExecute() = 0;
    // Runs SQL with Params (by position of the "?" markers, or by ":NAME") on the dataset's
    // connection, in the provider's transaction when one runs. Rows affected; with ResultSet, a
    // new dataset holding the rows the statement returned (and the row count as the result).
    virtual Integer PSExecuteStatement(const QString& SQL, const TParams* Params,
                                       std::unique_ptr<TDataSet>* ResultSet = nullptr) = 0;
    virtual void PSStartTransaction() = 0;
    virtual void PSEndTransaction(bool Commit) = 0;
    virtual bool PSInTransaction() = 0;
    // Statements can be generated for the dataset (it reads a SQL database).
    virtual bool PSIsSQLBased() = 0;
    // The kind of database (the driver id, e.g. "FB", "PG", "SQLite"): names are quoted by it.
    virtual QString PSGetDriverID() = 0;
    // The update error for E, an error a statement of PSExecuteStatement raised (Original: E
    // itself, kept with the error).
    virtual EUpdateError PSGetUpdateException(const std::exception& E, std::exception_ptr Original) = 0;
};
