#pragma once
// The data model: the catalogue of tables, fields and joins queries are built from, with the SQL
// dialect of its database kind, display formats, external variables, report-library folders
// and the hooks the host answers questions through. Saved and loaded as component streams
// (".ndm", ".sdm"), binary or text.
//
//   TnpqModel Model;
//   Model.SetDatabaseType(npqMSSQL);                       // dialect defaults of the kind
//   Integer T = Model.CreateTable("BASE", "CLIENTES.DBF", "");   // alias "Clientes"
//   Model.SaveToFileText("/dados/Modelo.ndm");
//
// Loading reads the file into a fresh model and takes over its tables and joins only when all
// of it was read and copied; the model's own settings stay.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/classes/Events.h"
#include "platform/classes/StringList.h"
#include "query/npqClass/npqPage.h"
#include "query/npqClass/npqSchema.h"
#include "viewer/npqTypes.h"
#include "viewer/npqUtil.h"

class TField;
class TDataSet;
class TStream;
class TnpqModel;
class TnpqPowerFilter;

TARNEX_ENUM(TnpqExportType, npqExportUnknown, npqExportAdvantage, npqExportClipper, npqExportComma, npqExportExcel,
            npqExportDbase, npqExportDbisam, npqExportDIF, npqExportHTML, npqExportParadox, npqExportRichText,
            npqExportN, npqExportSYLK, npqExportTab, npqExportText, npqExportWord, npqexRtf, npqexHtml, npqexTxt,
            npqexCSV, npqexJpeg, npqexPDF, npqexNHZ, npqExportRichTextPuro)
TARNEX_ENUM(TnpqHelpMode, npqHelpQuery, npqHelpReport)

// (Sender, name, value, store-back flag).
using TOnGetExternalVar = TEvent<void(TObject* Sender, const QString& _AName, QString& _AValue, bool& _AAtribuir)>;
// (Sender, the parameter): the dictionary field of a report parameter.
using TOnGetDicionario = TEvent<TField*(TObject* Sender, TObject* _AParam)>;
// (Sender, the list to fill, the separator of key and description).
using TOnGetTipoRelatorio = TEvent<void(TObject* Sender, TStrings* _ATipos, QString& _ASeparadorChave)>;
using TOnGetAtividade = TOnGetTipoRelatorio;
using TnrwEventPrint =
    TEvent<void(TObject* Sender, TObject* _AReport, TObject* _APreview, const QString& _ANomeImpressora,
                const QString& _APorta, bool _AEhModoCaracter, Integer _AQuant, Integer _APaginaInicial,
                Integer _APaginaFinal, TStrings* _AResumoPaginas)>;
using TnpqSaveDialogEvent = TEvent<void(TObject* Sender, bool _SaveAs)>;

class TnpqModel : public TnpqSchema {
    TARNEX_CLASS(TnpqModel, TnpqSchema)
public:
    explicit TnpqModel(TComponent* AOwner = nullptr);
    ~TnpqModel() override;

    // ---- Settings ----
    bool ReadOnly = false;
    // While False the dialect properties are not written (the model's own data-model streams).
    bool StoredConfig = true;
    bool IsConfigStored() const { return StoredConfig; }

    TnpqDatabase DatabaseType() const { return FDatabaseType; }
    // Outside stream reading, the dialect defaults of the kind; while reading, only the kind.
    void SetDatabaseType(TnpqDatabase Value);
    bool AutoJoin = true;
    bool AliasAs = false;
    bool AliasByTable = false;
    TnpqQuoteType BooleanQuote = npqQuoteNone;
    QString DateFormat;
    QString DateQuote;
    QString DefaultFolder;
    QString ModelName;
    TnpqQuoteType NameQuote = npqQuoteNone;
    TnpqQuoteType StringQuote = npqQuoteNone;
    bool GroupBySelect = false;
    TnpqJoinMethod JoinMethod = npqJoinFrom;
    bool OrderByAlias = false;
    bool VerifyNames = true;

    // The model's filter, used by definitions in cursor mode (owned; freed elsewhere, an empty
    // one takes its place).
    TnpqPowerFilter* Filter() const { return FFilter; }
    // Value becomes the model's filter; the one it replaces is freed.
    void SetFilter(TnpqPowerFilter* Value);
    // A filter read from a stream inside the model replaces its filter ("Erro: <cause>").
    void LoadFilter(TComponent* cFilter);
    TnpqDisplay* Display() const { return FDisplay.get(); }
    void SetDisplay(TnpqDisplay* Value) { FDisplay->Assign(Value); }
    TnpqAbout* About() const { return FAbout.get(); }
    void SetAbout(TnpqAbout* Value) { FAbout->Assign(Value); }
    TStrings* ExternalVar() const { return FExternalVar.get(); }
    void SetExternalVar(TStrings* Value) { FExternalVar->Assign(*Value); }
    // Folders of report libraries, each ending in "/".
    TStrings* DirBaseDLL() const { return FDirBaseDLL.get(); }
    void SetDirBaseDLL(const TStrings* Value);
    const QString& DirBaseFontes() const { return FDirBaseFontes; }
    void SetDirBaseFontes(const QString& Value);

    TOnGetExternalVar OnGetExternalVar;
    TnrwEventPrint OnAfertPrint;
    TOnGetDicionario OnGetDicionario;
    TOnGetTipoRelatorio OnGetTipoRelatorio;
    TOnGetAtividade OnGetAtividade;
    TNotifyEvent OnOpenDialog;
    TnpqSaveDialogEvent OnSaveDialog;

    // ---- Catalogue ----
    // A data-model table; "Erro: Apelido de tabela [%s] já existe" for a live alias whatever
    // ShowError says. Without an alias one is derived from the table name. Other failures:
    // EnpqError with ShowError, else -1 and nothing added.
    Integer CreateTable(const QString& sDatabaseName, const QString& sTableName,
                        const QString& sTableAlias) override;
    // New alias for a field; joins' first matching pair follows. "Erro: Apelido de Campo [%s] já
    // existe" for another live field's alias.
    bool RenameField(Integer iTableIndex, Integer iFieldIndex, const QString& sFieldRename);
    // Adds every table GetTableNames gives that is not in cExcludeList (EnpqError on failure).
    void AutoLoad(const QString& sDatabaseName, bool bSystemTables, const TStrings* cExcludeList);
    // The schema copy, then ReadOnly when Source is a model.
    void Assign(TPersistent* Source) override;

    QString GetExternalVar(const QString& _AName) override;
    TField* DoGetDicionario(TObject* _AParam);
    // The report library's file: the first folder of DirBaseDLL holding it, else the name in the
    // first folder (or the first folder for no name), else empty.
    QString PegarDirCompleto(const QString& _ADllName) const;
    // The folders of DirBaseDLL in order; the plug-in folders while it is empty.
    QStringList ReportLibraryFolders() const override;

    // ---- Operations for the host ----
    // Checks an export request and completes a bare file name with the program folder; refusals
    // are shown in an error dialog and answer False.
    virtual bool ExportQuery(TDataSet* cQuery, QString& sTableName, TnpqExportType eTableType, bool bShowResult);
    // Sets up a dataset field to show a query value (its published CtrlNames, CtrlValues, Mask).
    virtual void ConfigFields(TField* _AField, Integer _ATableIndex, TObject* _AValue);
    virtual QString QueDisplayText(TField* _AField);
    virtual bool CheckTipoRelatorio(QString& _ATipoRelatorio, bool _ALookup);
    virtual bool CheckAtividade(Integer& _AAtividade, bool _ALookup);

    // Opens the help file of the mode (About.HelpFile, "query;report" names split at ";") at
    // iTopic: 0 the contents, -1 the keyword search, else that context number. The file is the
    // program folder's, else the one the help-folder setting gives; it opens through core's
    // help opener as a file URL with "indice", "busca=" or "contexto=<n>" as query.
    void ShowHelp(TnpqHelpMode eHelpMode, Integer iTopic);
    // The query editor's about box with About's texts (EnpqError while no editor installed it).
    void ShowAbout();

    // Catalogue operations of a connected model; a plain model raises EAbstractError.
    virtual TDataSet* ExplorerItems();
    virtual TDataSet* ExplorerQuery();
    virtual TDataSet* ExplorerUpdate();
    virtual bool ExplorerSetup(const QString& sDatabaseName, const QString& sTableName);
    virtual bool ExplorerExecute();
    virtual void ListExportFormats(TStrings* List);
    virtual QString LookupDatabaseName(const QString& sDatabaseName);
    virtual Integer AddTable(const QString& sDatabaseName, const QString& sTableName);
    virtual QString GetDatabaseName(TDataSet* cDataset);
    virtual void GetDatabaseNames(TStrings* List);
    virtual void GetTableNames(const QString& DatabaseName, const QString& Pattern, bool Extensions,
                               bool SystemTables, TStrings* List);
    virtual void UpDateTable(Integer _ATableIndex);

    // ---- Files ----
    // ".sdm" is added to a name without any "."; blank names answer False. Writing failures
    // reach the caller.
    bool SaveToFile(const QString& sFileName);
    bool SaveToFileText(const QString& sFileName);
    bool SaveToStream(TStream& _AStream);
    bool SaveToStreamText(TStream& _AStream);
    bool SaveToString(QString& _AString);
    bool LoadFromString(const QString& _AString);
    // False without loading while the connection module's report-loading flag is off; a
    // missing file or a stream that cannot be read or copied: the error dialog, False and the
    // model as it was.
    bool LoadFromFile(const QString& sFileName);
    bool LoadFromStream(TStream& _AStream);
    // Streams: the schema's children, then the filter while it has a live column.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void NewFilter();
    // From's filter becomes this model's (the one before is freed); when it cannot, nothing
    // here changes.
    void TakeFilter(TnpqModel& From);
    // The query model's error dialog: error icon, one OK button.
    static void ShowErrorDialog(const QString& Message);
    void ApplyDialect(TnpqDatabase Value);

    TnpqDatabase FDatabaseType = npqUnknown;
    TnpqPowerFilter* FFilter = nullptr;
    std::unique_ptr<TnpqDisplay> FDisplay;
    std::unique_ptr<TnpqAbout> FAbout;
    std::unique_ptr<TStringList> FExternalVar;
    std::unique_ptr<TStringList> FDirBaseDLL;
    QString FDirBaseFontes;
};

namespace npqClass {
// The connection data module's report-loading flag ("/CarRel:Sim"), filled by that module while
// it exists; unset, there is no module and loading goes on.
using TnpqReportLoadingFlag = std::function<bool()>;
void SetReportLoadingFlag(TnpqReportLoadingFlag Flag);
bool ReportLoadingAllowed();
}  // namespace npqClass
