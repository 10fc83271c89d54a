#pragma once
// TnpqDBXDataModel: the data model the programs use, over the program's own connections
// (TnSQLConnection components owned by the screen's forms and data modules, known by their
// Name). Its dialect is npqDBX.
//
//   TnpqDBXDataModel Model;
//   Model.GetDatabaseNames(&Names);            // the connected connections
//   Integer T = Model.AddTable("BASE", "CLIENTE");   // one field per column of CLIENTE
//
// Table names reach the database only when the connection lists them.
#include <QString>

#include "query/npqClass/npqModel.h"

class TnSQLConnection;
class TnSQLDataSet;
class TnClientDataSet;
class TDataSource;

class TnpqDBXDataModel : public TnpqModel {
    TARNEX_CLASS(TnpqDBXDataModel, TnpqModel)
public:
    explicit TnpqDBXDataModel(TComponent* AOwner = nullptr);
    ~TnpqDBXDataModel() override;

    // "ESC-Sequencia.ini" in the program's folder.
    void LoadScapes(TObject* _AScapesList) override;
    void SaveScapes(TObject* _AScapesList) override;
    // Lookup: the registered form and data-module classes that are consultations (a TnFrm or
    // TnDM of kind ntoConsulta; classes of neither base count too), without their first letter,
    // sorted, in the list dialog "Consultas" with the current name preselected. Otherwise True
    // when "T" + name is registered, EnClassNotFound when not; only the registry is asked.
    bool CheckCosult(QString& _AConsult, bool _ALookup) override;
    // Lookup: the field dictionary's entries ("name - label") in the list dialog "Consultas".
    // Otherwise True for an empty dictionary, else whether it knows the name.
    bool CheckDicionario(QString& _ADicionario, bool _ALookup) override;

    // The explorer has no data source here: nullptr, 0, and False for ExplorerExecute.
    TDataSet* ExplorerItems() override;
    TDataSet* ExplorerQuery() override;
    TDataSet* ExplorerUpdate() override;
    bool ExplorerSetup(const QString& sDatabaseName, const QString& sTableName) override;
    bool ExplorerExecute() override;
    // The model's own check of the request, and nothing more.
    bool ExportQuery(TDataSet* cQuery, QString& sTableName, TnpqExportType eTableType, bool bShowResult) override;
    // No table export formats: the list is emptied.
    void ListExportFormats(TStrings* List) override;
    // Always empty: table names are written without a database prefix.
    QString LookupDatabaseName(const QString& sDatabaseName) override;
    // The table with one field per column (name and caption, type, size, alignment, position
    // 0..n-1) and its index; -1 without the connection or for a name the connection does not
    // list.
    Integer AddTable(const QString& sDatabaseName, const QString& sTableName) override;
    // The dataset's published "DatabaseName", else empty.
    QString GetDatabaseName(TDataSet* cDataset) override;
    // Appends the names of the connected connections.
    void GetDatabaseNames(TStrings* List) override;
    // The connection's tables; with SystemTables also those of other schemas and the catalogue's
    // own (RDB$ tables, pg_catalog). Pattern and extensions unused.
    void GetTableNames(const QString& DatabaseName, const QString& Pattern, bool Extensions, bool SystemTables,
                       TStrings* List) override;
    void UpDateTable(Integer _ATableIndex) override;

    // The first connection of that name (case ignored); nullptr when there is none or, with
    // the message "Error: The <name> database is not connected", when it is closed.
    TnSQLConnection* FindDatabase(const QString& sDatabaseName);
};
