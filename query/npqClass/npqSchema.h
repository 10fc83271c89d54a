#pragma once
// The schema: the tables of a data model or a query and the joins between them. It finds them
// by alias or name, removes them softly, keeps joins in step when tables go or get a new alias,
// and streams its live tables and then its live joins as children.
//
//   Integer T = Schema.CreateTable("BASE", "CLIENTE", "Cli");      // subclass's table class
//   Schema.AddJoin("Cli", npqJoinInner, "Ped", 0, "");
//   Schema.GetJoinIndex("Ped", "Cli");                               // either direction
//
// A failed lookup raises EnpqError while ShowError is on and answers -1, nullptr or False while
// it is off.
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Geometry.h"
#include "query/npqClass/npqJoins.h"
#include "query/npqClass/npqNames.h"
#include "query/npqClass/npqRepVar.h"
#include "query/npqClass/npqTables.h"
#include "sdk/npqReportCode.h"

class QLibrary;
class TStrings;
class TPicture;

// What a report hands to its report library: the handle and the service table "Imprimir" gets.
class TnpqReportCodeSource {
public:
    virtual ~TnpqReportCodeSource() = default;
    virtual std::int32_t ReportCodeHandle() const = 0;
    virtual const TnrwApi* ReportCodeApi() const = 0;
    // The message report code gave before it answered an error status (then cleared); empty
    // when it gave none.
    virtual QString TakeReportCodeError() const { return {}; }
};

class TnpqSchema : public TComponent {
    TARNEX_CLASS(TnpqSchema, TComponent)
public:
    explicit TnpqSchema(TComponent* AOwner = nullptr);
    ~TnpqSchema() override;

    TComponent* Parent() const { return FParent; }
    void SetParent(TComponent* Value) { FParent = Value; }
    const QString& RepVarDllName() const { return FRepVarDllName; }
    void SetRepVarDllName(const QString& Value) { FRepVarDllName = Value; }

    bool ShowError = true;
    // Whether ValidJoinDetail may flag joins (off while joins are copied).
    bool FPodeValidJoinDetail = true;

    // Counts include removed entries.
    Integer TableCount() const { return GetTableCount(); }
    Integer JoinCount() const { return GetJoinCount(); }
    TnpqTable* Tables(Integer Index) const { return GetTables(Index); }
    TnpqJoin* Joins(Integer Index) const { return GetJoins(Index); }

    virtual Integer GetTableCount() const { return static_cast<Integer>(FTables.size()); }
    Integer GetJoinCount() const { return static_cast<Integer>(FJoins.size()); }
    virtual TnpqTable* GetTables(Integer Index) const;
    // Puts Value (now owned by the schema) at Index and files it under its table name; the table
    // there before is freed.
    virtual void SetTables(Integer Index, TnpqTable* Value);
    TnpqJoin* GetJoins(Integer Index) const;
    // Puts Value (now owned by the schema) at Index; the join there before is freed.
    void SetJoins(Integer Index, TnpqJoin* Value);
    // "Erro: Índice de tabela [%d] não existe" / "Erro: Índice da Junção [%d] não existe" with
    // ShowError.
    virtual bool IsTableIndex(Integer iIndex) const;
    bool IsJoinIndex(Integer iIndex) const;
    // Moves an entry within its list (EListError for an index out of range).
    void MoveTable(Integer iCurTableIndex, Integer iNewTableIndex);
    void MoveJoin(Integer iCurJoinIndex, Integer iNewJoinIndex);

    // A table or join read from a stream: it joins this schema. Failures raise EnpqError
    // "Erro: <cause>" and leave the schema without the element.
    void LoadTable(TComponent* cTable);
    void LoadJoin(TComponent* cJoin);
    void ClearTables();
    void ClearJoins();

    // First live table of that alias (or name); -1 ("Erro: Apelido de tabela [%s] não existe" /
    // "Erro: Nome de tabela [%s] não existe" with ShowError).
    Integer GetTableAliasIndex(const QString& sTableAlias) const;
    Integer GetTableNameIndex(const QString& sTableName) const;
    TnpqTable* Table(const QString& sTableAlias) const;
    TnpqTable* TableByAlias(const QString& sTableAlias) const;
    // The table last filed under that name, removed or not; never raises.
    TnpqTable* TableByName(const QString& sTableName) const;
    TnpqJoin* JoinBySearchKey(const QString& _AKey) const;
    // The first live join linking the two aliases either way; -1 ("Erro: Junção entre [%s] e
    // [%s] não existe" with ShowError).
    Integer GetJoinIndex(const QString& sLeftTableAlias, const QString& sRightTableAlias) const;
    // Every such join's index into _AIndexs; answers their number.
    Integer GetJoinIndex(const QString& sLeftTableAlias, const QString& sRightTableAlias,
                         std::vector<Integer>& _AIndexs) const;
    // (join, pair) of the last live join holding a selected live pair, else (-1, -1); with
    // bClear the first selected pair of every join is cleared instead and (-1, -1) answered.
    TPoint GetSelectedJoin(bool bClear);
    // Aliases of the live tables in list order.
    void ListTables(TStrings* List, bool _AOnlyIsPersistent, bool _AOnlyNotIsIgnored) const;
    // Aliases of the table's fields by Position 0..FieldCount-1: the first live field at each.
    void ListFields(const QString& sTableAlias, TStrings* List, bool _AOnlyIsPersistent) const;

    // A table of the subclass's table class, appended; answers its index.
    virtual Integer CreateTable(const QString& sDatabaseName, const QString& sTableName,
                                const QString& sTableAlias) = 0;
    // Removes the table and every join touching its alias softly; False when not found.
    virtual bool RemoveTable(const QString& sTableAlias);
    // Gives table iTableIndex a new alias and every live join that names the old one; raises
    // "Erro: Apelido de tabela [%s] já existe" when another live table has it.
    virtual bool RenameTable(Integer iTableIndex, const QString& sTableRename);
    Integer AddJoin(const QString& sLeftTableAlias, TnpqJoinType eJoinType, const QString& sRightTableAlias,
                    Integer iSequence, const QString& _AParamForIgnored);
    // Flags join _AJoinIndex when no other live join into its right table is flagged.
    void ValidJoinDetail(Integer _AJoinIndex);
    // Leaves exactly one flagged live join into that right table: the first flagged one, or the
    // first one when none is.
    void ValidTableDetail(const QString& _ARightTableAlias);

    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

    // A compact copy of Source's live tables (through this schema's CreateTable; fields too unless
    // Source is a query) and live joins with their pairs and detail flags as they are.
    void Assign(TPersistent* Source) override;

    // ---- Report services ----
    // The object of the report-variables library RepVarDllName (a bare name in the plug-in
    // folders), made on first use; nullptr without one (a later call tries again).
    TnpqRepVar* RepVar();
    // -1 / "RepVar = nil" without the object.
    Integer VariableIndex(const QString& _ATabFldName);
    QString VariableText(Integer _AIndex, bool _ALast, const QStringList& _AParams);
    void VariableLoadAll(TStrings* _AList);
    // Loads the report library _ADll from ReportLibraryFolders, calls its "Imprimir" with the
    // report's handle and service table, and unloads it again, also when the call fails.
    // Exception "Dll not found: <name>" for a library outside those folders or not there; an
    // error status raises the message the report code gave.
    virtual void DLLExecute(const TnpqReportCodeSource* _ARep, const QString& _ADll);
    // Where report libraries are looked for: the plug-in folders (the data model: its own).
    virtual QStringList ReportLibraryFolders() const;
    QString FormatFloat(const QString& Format, double Value) const;
    virtual QString GetExternalVar(const QString& _AName);
    virtual void LoadScapes(TObject* _AScapesList);
    virtual void SaveScapes(TObject* _AScapesList);
    // Catalogue checks: _ALookup asks the user to pick a value.
    virtual bool CheckCosult(QString& _AConsult, bool _ALookup);
    virtual bool CheckDicionario(QString& _ADicionario, bool _ALookup);
    virtual bool CheckDataModel(QString& _ADataModel, bool _ALookup);
    virtual bool CheckDataBase(QString& _ADataBase, bool _ALookup);
    virtual bool CheckFilter(QString& _AFilter, bool _ALookup);
    virtual bool CheckReport(QString& _AReport, bool _ALookup);
    virtual void ExecLinkedConsult(TObject* Sender);

    // ---- Cursor: a cursor-providing subclass overrides these; the base shows its signature
    // and answers a default ----
    bool TabActive() { return GetTabActive(); }
    virtual bool GetTabActive();
    virtual void SetTabActive(bool Value);
    virtual void TabOpen();
    virtual void TabClose();
    virtual Integer TabFieldCount(Integer _ATable);
    virtual bool TabEof();
    virtual bool TabBof();
    virtual void TabPrior();
    virtual void TabNext();
    virtual Integer TabRecordCount();
    virtual void TabLast();
    virtual void TabFirst();
    virtual void TabFirstAll();
    virtual void TabRefresh();
    virtual QString TabFieldName(Integer _ATab, Integer _AFld);
    virtual QString TabAsString(Integer _ATab, Integer _AFld);
    // TabNoFieldType (255) in the base: no field type.
    virtual TFieldType TabDataType(Integer _ATab, Integer _AFld);
    virtual QString TabDisplayText(Integer _ATab, Integer _AFld);
    virtual TPicture* TabImage(Integer _ATab, Integer _AFld);
    virtual bool TabIsNull(Integer _ATab, Integer _AFld);
    virtual Integer TabAsInteger(Integer _ATab, Integer _AFld);
    virtual Int64 TabAsInt64(Integer _ATab, Integer _AFld);
    virtual double TabAsFloat(Integer _ATab, Integer _AFld);
    virtual TDateTime TabAsDateTime(Integer _ATab, Integer _AFld);
    virtual void TabFieldIndex(const QString& _ATabFldName, SmallInt& _ATab, SmallInt& _AFld);
    virtual QString TabFldFormatText(Integer _ATab, Integer _AFld, const QString& _AValue);

    static constexpr TFieldType TabNoFieldType = static_cast<TFieldType>(255);

protected:
    // "Erro: Apelido de tabela [%s] já existe" when a live table has that alias, whatever
    // ShowError says.
    void CheckAliasFree(const QString& sTableAlias);
    // Exchanges the tables and joins (with their dictionaries) of the two schemas.
    void SwapCatalogue(TnpqSchema& Other);
    // Appends a table made by CreateTable: parent set, filed under its name; answers its index.
    Integer AddTable(TnpqTable* Table);

private:
    friend class TnpqTable;
    friend class TnpqJoin;
    // A table or join being freed while still in the lists.
    void DetachTable(TnpqTable* Table);
    void DetachJoin(TnpqJoin* Join);
    void AliasesChanged() { FAliasIndex.Invalidate(); }
    void FileTableName(TnpqTable* Table);
    // The search-key dictionary, kept by AddJoin and TnpqJoin::AddField.
    void RemoveSearchKey(const QString& Key);
    void FileSearchKey(const QString& Key, TnpqJoin* Join, bool Replace);

    void FreeRepVar();

    TComponent* FParent = nullptr;
    TnpqRepVar* FRepVar = nullptr;
    QLibrary* FRepVarLibrary = nullptr;  // owned
    QString FRepVarDllName;
    std::vector<TnpqTable*> FTables;
    QHash<QString, TnpqTable*> FDicTables;
    std::vector<TnpqJoin*> FJoins;
    QHash<QString, TnpqJoin*> FDicJoinPesquisa;
    // The tables by alias; rebuilt after changes.
    npqNames::TNameIndex FAliasIndex;
};

namespace npqClass {
// The table name with one case of ASCII letters only lower-cased and its first letter upper-cased;
// other names unchanged.
QString CapitalizeName(const QString& Name);
// An alias for a table name not yet used by a live table of Schema: the name without ".DBF",
// ".DB", ".TXT", ".DAT", ".ADT" and owner prefix, capitalised, then "_1", "_2"... as needed.
QString UniqueTableAlias(TnpqSchema& Schema, const QString& TableName);
// The file of a report library or report-variables library in Folders (the plug-in loader's
// rules: "x" or "x.dll" is "libx.so", then "x.so"), or empty. A bare name is looked up there;
// with AllowPath a path is accepted only when it is exactly the file the loader finds for its
// name in one of those folders. Names holding ".." are refused.
QString LocateReportLibrary(const QString& Name, bool AllowPath, const QStringList& Folders);
// The same in Model's report-library folders, or in the plug-in folders without a model.
QString LocateReportLibrary(const QString& Name, bool AllowPath, const TnpqSchema* Model);
}  // namespace npqClass
