#pragma once
// Tables and their fields. TnpqTable and TnpqField are the bases; the data model uses
// TnpqDataModelTable and TnpqDataModelField. Each element is a component without an owner: the
// list that holds it frees it. Removal is soft (IsDeleted); counts include removed elements,
// lookups skip them.
//
//   TnpqDataModelTable* Cli = ...;                  // made by a schema's CreateTable
//   Integer I = Cli->CreateField("CODIGO", "Codigo", ftInteger, 0);
//   Cli->FieldByAlias("codigo");                    // the same field, A-Z case ignored
#include <QString>
#include <vector>

#include "core/nTipos.h"  // TnTipoControle
#include "platform/classes/Component.h"
#include "platform/db/DB.h"
#include "platform/rtl/Types.h"
#include "query/npqClass/npqNames.h"
#include "viewer/npqTypes.h"
#include "viewer/npqUtil.h"

class TnpqSchema;
class TnpqTable;

// A column of a table.
class TnpqField : public TComponent {
    TARNEX_CLASS(TnpqField, TComponent)
public:
    // The owner is not kept: the table frees its fields.
    explicit TnpqField(TComponent* AOwner = nullptr);
    // A field still in a table's list leaves it.
    ~TnpqField() override;

    TnpqTable* Parent() const { return FParent; }
    void SetParent(TnpqTable* Value) { FParent = Value; }

    const QString& FieldAlias() const { return FFieldAlias; }
    // Blank (empty or spaces only): EnpqError, the old value kept.
    void SetFieldAlias(const QString& Value);
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& Value);
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType Value) { FDataType = Value; }
    Word DataSize() const { return FDataSize; }
    void SetDataSize(Word Value) { FDataSize = Value; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }
    const QString& Mask() const { return FMask; }
    void SetMask(const QString& Value) { FMask = Value; }
    // At most 100 characters.
    const QString& Lookup() const { return FLookup; }
    void SetLookup(const QString& Value);
    bool IsNullable() const { return FIsNullable; }
    void SetIsNullable(bool Value) { FIsNullable = Value; }
    bool IsReadOnly() const { return FIsReadOnly; }
    void SetIsReadOnly(bool Value) { FIsReadOnly = Value; }
    bool IsKey() const { return FIsKey; }
    void SetIsKey(bool Value) { FIsKey = Value; }
    Word Position() const { return FPosition; }
    void SetPosition(Word Value) { FPosition = Value; }
    virtual bool GetIsPersistent() const { return FIsPersistent; }
    void SetIsPersistent(bool Value) { FIsPersistent = Value; }
    // The caption, or the alias while it is empty.
    QString GetCaption() const { return FCaption.isEmpty() ? FFieldAlias : FCaption; }
    void SetCaption(const QString& Value) { FCaption = Value; }
    const QString& CtrlNames() const { return FCtrlNames; }
    void SetCtrlNames(const QString& Value) { FCtrlNames = Value; }
    const QString& CtrlValues() const { return FCtrlValues; }
    void SetCtrlValues(const QString& Value) { FCtrlValues = Value; }
    TnTipoControle CtrlType() const { return FCtrlType; }
    void SetCtrlType(TnTipoControle Value) { FCtrlType = Value; }

    bool IsDeleted = false;

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;

private:
    TnpqTable* FParent = nullptr;
    QString FFieldAlias;
    QString FFieldName;
    TFieldType FDataType = ftString;
    Word FDataSize = 0;
    TAlignment FAlignment = taRightJustify;
    QString FMask;
    QString FLookup;
    bool FIsNullable = false;
    bool FIsReadOnly = true;
    bool FIsKey = false;
    Word FPosition = 0;
    bool FIsPersistent = true;
    QString FCaption;
    QString FCtrlNames;
    QString FCtrlValues;
    TnTipoControle FCtrlType = ntcEdit;
};

// The field class of data-model tables; read from a stream inside one, it joins that table.
class TnpqDataModelField : public TnpqField {
    TARNEX_CLASS(TnpqDataModelField, TnpqField)
public:
    explicit TnpqDataModelField(TComponent* AOwner = nullptr) : TnpqField(AOwner) {}
    // Attaches through the table's LoadField; any other parent: EnpqError "Erro: ...".
    void SetParentComponent(TComponent* Value) override;
};

// A table of a schema.
class TnpqTable : public TComponent {
    TARNEX_CLASS(TnpqTable, TComponent)
public:
    // The owner is not kept: the schema frees its tables.
    explicit TnpqTable(TComponent* AOwner = nullptr);
    // A table still in a schema's list leaves it.
    ~TnpqTable() override;

    TnpqSchema* Parent() const { return FParent; }
    void SetParent(TnpqSchema* Value);

    const QString& TableName() const { return FTableName; }
    // Cut to 128 characters; empty: EnpqError, the old value kept (spaces are accepted).
    void SetTableName(const QString& Value);
    const QString& TableAlias() const { return FTableAlias; }
    void SetTableAlias(const QString& Value);
    Integer Left() const { return FLeft; }
    void SetLeft(Integer Value) { FLeft = Value; }
    Integer Top() const { return FTop; }
    void SetTop(Integer Value) { FTop = Value; }
    Integer Height() const { return FHeight; }
    void SetHeight(Integer Value) { FHeight = Value; }
    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value) { FWidth = Value; }
    const QString& TableIndex() const { return FTableIndex; }
    void SetTableIndex(const QString& Value) { FTableIndex = Value; }
    virtual bool GetIsPersistent() const { return FIsPersistent; }
    void SetIsPersistent(bool Value) { FIsPersistent = Value; }
    virtual bool GetIsView() const { return FIsView; }
    void SetIsView(bool Value) { FIsView = Value; }
    // The caption, or the table name while it is empty.
    QString GetCaption() const { return FCaption.isEmpty() ? FTableName : FCaption; }
    void SetCaption(const QString& Value) { FCaption = Value; }
    TnpqTableType TableType() const { return FTableType; }
    void SetTableType(TnpqTableType Value) { FTableType = Value; }
    bool Replace() const { return FReplace; }
    void SetReplace(bool Value) { FReplace = Value; }
    bool IsRemote() const { return FIsRemote; }
    void SetIsRemote(bool Value) { FIsRemote = Value; }
    bool InMemory() const { return FInMemory; }
    void SetInMemory(bool Value) { FInMemory = Value; }
    SmallInt NumFldPK() const { return FNumFldPK; }
    void SetNumFldPK(SmallInt Value) { FNumFldPK = Value; }

    // Set by the filters; not streamed.
    const QString& TableFilter() const { return FTableFilter; }
    void SetTableFilter(const QString& Value) { FTableFilter = Value; }
    // The data layer's object for the table: not owned, not streamed.
    TObject* XDataObject = nullptr;

    bool IsDeleted = false;
    // Left out of the SQL of the current run.
    bool IsIgnored = false;
    // True: failed field lookups raise EnpqError; False: they answer -1, False or nullptr.
    bool ShowError = true;

    Integer FieldCount() const { return GetFieldCount(); }
    TnpqField* Fields(Integer Index) const { return GetFields(Index); }
    QString DatabaseName() const { return GetDatabaseName(); }

    // Number of fields, removed ones included.
    virtual Integer GetFieldCount() const = 0;
    virtual TnpqField* GetFields(Integer Index) const = 0;
    virtual void SetFields(Integer Index, TnpqField* Value) = 0;
    virtual QString GetDatabaseName() const = 0;
    virtual void SetDatabaseName(const QString& Value) = 0;
    // 0 <= Index < FieldCount; otherwise "Erro: Índice de campo [%d] não existe" with ShowError.
    virtual bool IsFieldIndex(Integer Index) const = 0;
    virtual TnpqField* Field(const QString& sFieldAlias) const = 0;
    virtual TnpqField* FieldByName(const QString& sFieldName) const = 0;
    virtual TnpqField* FieldByAlias(const QString& sFieldAlias) const = 0;
    // First live field of that name, else -1 ("Erro: Nome de campo [%s] não existe" with ShowError).
    virtual Integer GetFieldNameIndex(const QString& sFieldName) const = 0;
    // First live field of that alias, else -1; never raises.
    virtual Integer GetFieldAliasIndex(const QString& sFieldAlias) const = 0;
    // A field read from a stream: it joins the table (failures: EnpqError "Erro: <cause>").
    virtual void LoadField(TComponent* cField) = 0;
    // A new field with this table as parent; a blank name or alias raises and adds nothing.
    virtual Integer CreateField(const QString& sFieldName, const QString& sFieldAlias, TFieldType ftDataType,
                                Integer iDataSize) = 0;
    virtual void ClearFields() = 0;
    // The alias as generated SQL names the table.
    virtual QString TableAliasEx() const { return FTableAlias; }

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    // A table read from a stream joins its schema before its properties are read: once they
    // are, it is filed under its table name.
    void Loaded() override;

    // Takes Field out of the list without freeing it (a field freed or moved elsewhere).
    virtual void DetachField(TnpqField* Field) = 0;

private:
    TnpqSchema* FParent = nullptr;
    QString FTableName;
    QString FTableAlias;
    Integer FLeft = 0;
    Integer FTop = 0;
    Integer FHeight = 165;
    Integer FWidth = 115;
    bool FIsPersistent = true;
    bool FIsView = false;
    QString FCaption;
    QString FTableFilter;
    QString FTableIndex;
    bool FInMemory = false;
    bool FReplace = false;
    TnpqTableType FTableType = npqttOffline;
    SmallInt FNumFldPK = 0;
    bool FIsRemote = false;
};

// A table of the data model, owning its fields.
class TnpqDataModelTable : public TnpqTable {
    TARNEX_CLASS(TnpqDataModelTable, TnpqTable)
public:
    explicit TnpqDataModelTable(TComponent* AOwner = nullptr) : TnpqTable(AOwner) {}
    ~TnpqDataModelTable() override;

    Integer GetFieldCount() const override { return static_cast<Integer>(FFields.size()); }
    TnpqField* GetFields(Integer Index) const override;
    // Puts Value (now owned by the table) at Index; the field there before is freed.
    void SetFields(Integer Index, TnpqField* Value) override;
    QString GetDatabaseName() const override { return FDatabaseName; }
    // Empty: EnpqError "Erro: Nome de banco de dados não pode ser em branco.", the old value kept.
    void SetDatabaseName(const QString& Value) override;
    bool IsFieldIndex(Integer Index) const override;
    TnpqField* Field(const QString& sFieldAlias) const override;
    TnpqField* FieldByName(const QString& sFieldName) const override;
    TnpqField* FieldByAlias(const QString& sFieldAlias) const override;
    Integer GetFieldNameIndex(const QString& sFieldName) const override;
    Integer GetFieldAliasIndex(const QString& sFieldAlias) const override;
    void LoadField(TComponent* cField) override;
    Integer CreateField(const QString& sFieldName, const QString& sFieldAlias, TFieldType ftDataType,
                        Integer iDataSize) override;
    void ClearFields() override;

    // Streams: the live fields are the children; read inside a schema, the table joins it.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void SetParentComponent(TComponent* Value) override;

    void DetachField(TnpqField* Field) override;

private:
    std::vector<TnpqField*> FFields;
    QString FDatabaseName;
};
