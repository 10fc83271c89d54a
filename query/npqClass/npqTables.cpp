/*
 * Implements the field and table components of a schema tree: properties are registered for
 * streaming, and parent links are kept in step with the lists that hold the children. A streamed
 * child arrives through SetParentComponent, which checks the parent's type and hands the child to
 * that parent's LoadField or LoadTable, while CreateField builds a field in code. Children hold a
 * back pointer that their destructors use to leave the parent's list, so list and pointer must
 * change together. Field lookups scan the list past null slots and fields marked deleted, and
 * ShowError decides whether a bad index or unknown field name throws or yields null or -1.
 */
#include "query/npqClass/npqTables.h"

#include <algorithm>
#include <memory>

#include "query/npqClass/npqSchema.h"

using npqNames::RaiseAttach;
using npqNames::WrongParent;

// ---- Fields -------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqField) {
    P.String("FieldAlias", &TnpqField::FieldAlias, &TnpqField::SetFieldAlias);
    P.String("FieldName", &TnpqField::FieldName, &TnpqField::SetFieldName);
    P.Enum("DataType", &TnpqField::DataType, &TnpqField::SetDataType).Default(ftString);
    P.Integer("DataSize", &TnpqField::DataSize, &TnpqField::SetDataSize).Default(0);
    P.Enum("Alignment", &TnpqField::Alignment, &TnpqField::SetAlignment).Default(taRightJustify);
    P.String("Mask", &TnpqField::Mask, &TnpqField::SetMask);
    P.String("Lookup", &TnpqField::Lookup, &TnpqField::SetLookup);
    P.Boolean("IsKey", &TnpqField::IsKey, &TnpqField::SetIsKey).Default(false);
    P.Boolean("IsReadOnly", &TnpqField::IsReadOnly, &TnpqField::SetIsReadOnly).Default(true);
    P.Boolean("IsNullable", &TnpqField::IsNullable, &TnpqField::SetIsNullable).Default(false);
    P.Integer("Position", &TnpqField::Position, &TnpqField::SetPosition).Default(0);
    P.Boolean("IsPersistent", &TnpqField::GetIsPersistent, &TnpqField::SetIsPersistent).Default(true);
    P.String("Caption", &TnpqField::GetCaption, &TnpqField::SetCaption);
    P.Enum("CtrlType", &TnpqField::CtrlType, &TnpqField::SetCtrlType).Default(ntcEdit);
    P.String("CtrlNames", &TnpqField::CtrlNames, &TnpqField::SetCtrlNames);
    P.String("CtrlValues", &TnpqField::CtrlValues, &TnpqField::SetCtrlValues);
}

// The owner argument is dropped and the base gets null, so passing an owner does not tie the field
// to it; the link to a table is FParent, set separately.
TnpqField::TnpqField(TComponent* /*AOwner*/) : TComponent(nullptr) {}

TnpqField::~TnpqField() {
    // A field with no parent, such as one whose setup failed inside CreateField, has no list to
    // leave.
    if (FParent != nullptr) {
        FParent->DetachField(this);
    }
}

void TnpqField::SetFieldAlias(const QString& Value) {
    // The check runs before the assignment, so a rejected value leaves the previous alias in
    // place.
    if (npqUtil::IsBlank(Value)) {
        throw EnpqError(QStringLiteral("Erro: Apelido de campo não pode ser em branco."));
    }
    FFieldAlias = npqNames::Cut(Value);
}

void TnpqField::SetFieldName(const QString& Value) {
    if (npqUtil::IsBlank(Value)) {
        throw EnpqError(QStringLiteral("Erro: Nome de campo não pode ser em branco."));
    }
    FFieldName = npqNames::Cut(Value);
}

void TnpqField::SetLookup(const QString& Value) {
    // Longer text is cut without an error: a value of 130 characters keeps its first 100.
    FLookup = Value.left(100);
}

TComponent* TnpqField::GetParentComponent() const {
    return FParent;
}

TARNEX_IMPLEMENT_CLASS(TnpqDataModelField) {}

void TnpqDataModelField::SetParentComponent(TComponent* Value) {
    auto* Table = dynamic_cast<TnpqDataModelTable*>(Value);
    // RaiseAttach must not return, because Table is dereferenced right after this block.
    if (Table == nullptr) {
        RaiseAttach(WrongParent(this, Value));
    }
    Table->LoadField(this);
}

// ---- Tables -------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqTable) {
    P.String("TableAlias", &TnpqTable::TableAlias, &TnpqTable::SetTableAlias);
    P.String("TableName", &TnpqTable::TableName, &TnpqTable::SetTableName);
    P.Integer("Left", &TnpqTable::Left, &TnpqTable::SetLeft).Default(0);
    P.Integer("Top", &TnpqTable::Top, &TnpqTable::SetTop).Default(0);
    P.Integer("Height", &TnpqTable::Height, &TnpqTable::SetHeight).Default(165);
    P.Integer("Width", &TnpqTable::Width, &TnpqTable::SetWidth).Default(115);
    P.String("TableIndex", &TnpqTable::TableIndex, &TnpqTable::SetTableIndex);
    P.Boolean("IsPersistent", &TnpqTable::GetIsPersistent, &TnpqTable::SetIsPersistent).Default(true);
    P.Boolean("IsView", &TnpqTable::GetIsView, &TnpqTable::SetIsView).Default(false);
    P.String("Caption", &TnpqTable::GetCaption, &TnpqTable::SetCaption);
    P.Enum("TableType", &TnpqTable::TableType, &TnpqTable::SetTableType).Default(npqttOffline);
    P.Boolean("Replace", &TnpqTable::Replace, &TnpqTable::SetReplace).Default(false);
    P.Boolean("IsRemote", &TnpqTable::IsRemote, &TnpqTable::SetIsRemote).Default(false);
    P.Boolean("InMemory", &TnpqTable::InMemory, &TnpqTable::SetInMemory).Default(false);
    P.Integer("NumFldPK", &TnpqTable::NumFldPK, &TnpqTable::SetNumFldPK).Default(0);
}

TnpqTable::TnpqTable(TComponent* /*AOwner*/) : TComponent(nullptr) {}

TnpqTable::~TnpqTable() {
    if (FParent != nullptr) {
        FParent->DetachTable(this);
    }
}

// Changes the back pointer and notifies both schemas, but does not add the table to a schema's
// list or remove it from one; that is left to the caller.
void TnpqTable::SetParent(TnpqSchema* Value) {
    if (FParent != nullptr) {
        // The old schema has to be told while FParent still points to it.
        FParent->AliasesChanged();
    }
    FParent = Value;
    if (FParent != nullptr) {
        FParent->AliasesChanged();
    }
}

void TnpqTable::SetTableName(const QString& Value) {
    if (Value.isEmpty()) {
        throw EnpqError(QStringLiteral("Erro: Nome de tabela não pode ser em branco."));
    }
    FTableName = npqNames::Cut(Value);
}

void TnpqTable::SetTableAlias(const QString& Value) {
    if (Value.isEmpty()) {
        throw EnpqError(QStringLiteral("Erro: Apelido de tabela não pode ser em branco."));
    }
    FTableAlias = npqNames::Cut(Value);
    // Notification follows the assignment, so a schema that reads the aliases again sees the new
    // one. A table without a parent is covered later, when SetParent notifies the schema it joins.
    if (FParent != nullptr) {
        FParent->AliasesChanged();
    }
}

TComponent* TnpqTable::GetParentComponent() const {
    return FParent;
}

void TnpqTable::Loaded() {
    inherited::Loaded();
    // Runs after the inherited step, once streaming has finished, so TableName already holds its
    // streamed value when the schema receives the table.
    if (FParent != nullptr) {
        FParent->FileTableName(this);
    }
}

TARNEX_IMPLEMENT_CLASS(TnpqDataModelTable) {
    P.String("DatabaseName", &TnpqDataModelTable::GetDatabaseName, &TnpqDataModelTable::SetDatabaseName);
}

TnpqDataModelTable::~TnpqDataModelTable() {
    // Fields must go while FFields still exists, since a field's destructor calls back into
    // DetachField. The base destructor then detaches the table itself from its schema.
    ClearFields();
}

TnpqField* TnpqDataModelTable::GetFields(Integer Index) const {
    return IsFieldIndex(Index) ? FFields[Index] : nullptr;
}

void TnpqDataModelTable::SetFields(Integer Index, TnpqField* Value) {
    // Storing the pointer a slot already holds is a no-op, which keeps the current field from
    // being replaced by itself.
    if (!IsFieldIndex(Index) || FFields[Index] == Value) {
        return;
    }
    npqNames::ReplaceAt(FFields, static_cast<std::size_t>(Index), Value, this,
                        [](auto* Item) { Item->Parent()->DetachField(Item); });
}

void TnpqDataModelTable::SetDatabaseName(const QString& Value) {
    if (Value.isEmpty()) {
        throw EnpqError(QStringLiteral("Erro: Nome de banco de dados não pode ser em branco."));
    }
    FDatabaseName = npqNames::Cut(Value);
}

// With three fields, 0 to 2 pass, while -1 and 3 return false, or throw when ShowError is set.
// Callers must still handle false.
bool TnpqDataModelTable::IsFieldIndex(Integer Index) const {
    if (Index >= 0 && Index < GetFieldCount()) {
        return true;
    }
    if (ShowError) {
        throw EnpqError(QStringLiteral("Erro: Índice de campo [%1] não existe").arg(Index));
    }
    return false;
}

// Returns the first match as a position in FFields, counting the skipped slots: with a deleted
// field at 0 and live ones at 1 and 2, the last gives 2. A miss is -1 even when ShowError is set,
// so this can be used to test whether an alias is free.
Integer TnpqDataModelTable::GetFieldAliasIndex(const QString& sFieldAlias) const {
    for (std::size_t I = 0; I < FFields.size(); ++I) {
        const TnpqField* F = FFields[I];
        if (F != nullptr && !F->IsDeleted && npqNames::Same(F->FieldAlias(), sFieldAlias)) {
            return static_cast<Integer>(I);
        }
    }
    return -1;
}

Integer TnpqDataModelTable::GetFieldNameIndex(const QString& sFieldName) const {
    for (std::size_t I = 0; I < FFields.size(); ++I) {
        const TnpqField* F = FFields[I];
        if (F != nullptr && !F->IsDeleted && npqNames::Same(F->FieldName(), sFieldName)) {
            return static_cast<Integer>(I);
        }
    }
    // Unlike the alias search, a missing name is an error when ShowError is set, and FieldByName
    // passes that exception on.
    if (ShowError) {
        throw EnpqError(QStringLiteral("Erro: Nome de campo [%1] não existe").arg(sFieldName));
    }
    return -1;
}

TnpqField* TnpqDataModelTable::Field(const QString& sFieldAlias) const {
    return FieldByAlias(sFieldAlias);
}

TnpqField* TnpqDataModelTable::FieldByAlias(const QString& sFieldAlias) const {
    const Integer I = GetFieldAliasIndex(sFieldAlias);
    return I >= 0 ? FFields[I] : nullptr;
}

TnpqField* TnpqDataModelTable::FieldByName(const QString& sFieldName) const {
    const Integer I = GetFieldNameIndex(sFieldName);
    return I >= 0 ? FFields[I] : nullptr;
}

void TnpqDataModelTable::LoadField(TComponent* cField) {
    npqNames::AttachStreamed(cField, [&] {
        auto* Field = dynamic_cast<TnpqField*>(cField);
        // The type is checked before the list is touched, so a child of the wrong class leaves the
        // table unchanged.
        if (Field == nullptr) {
            throw EInvalidCast(WrongParent(cField, this));
        }
        FFields.push_back(Field);
        Field->SetParent(this);
    });
}

Integer TnpqDataModelTable::CreateField(const QString& sFieldName, const QString& sFieldAlias,
                                        TFieldType ftDataType, Integer iDataSize) {
    // The unique_ptr frees the field if a setter rejects a blank name or alias. The parent is
    // linked after the setters, so that early destruction does not call DetachField.
    auto Field = std::make_unique<TnpqDataModelField>();
    Field->SetFieldName(sFieldName);
    Field->SetFieldAlias(sFieldAlias);
    Field->SetDataType(ftDataType);
    // The size is narrowed here, so callers must pass a value that fits a Word.
    Field->SetDataSize(static_cast<Word>(iDataSize));
    Field->SetParent(this);
    FFields.push_back(Field.release());
    // The new field is last, so its index is the count less one: added to a table of three, it
    // gets 3. Duplicate aliases are not checked here, and a lookup would find the earlier field.
    return GetFieldCount() - 1;
}

void TnpqDataModelTable::ClearFields() {
    npqNames::FreeAll(FFields);
}

void TnpqDataModelTable::DetachField(TnpqField* Field) {
    npqNames::Detach(FFields, Field);
}

void TnpqDataModelTable::GetChildren(const TGetChildProc& Proc, TComponent* /*Root*/) {
    for (TnpqField* F : FFields) {
        // Fields marked deleted stay in the list but are not reported as children; the rest are
        // passed on in list order.
        if (F != nullptr && !F->IsDeleted) {
            Proc(F);
        }
    }
}

void TnpqDataModelTable::SetParentComponent(TComponent* Value) {
    auto* Schema = dynamic_cast<TnpqSchema*>(Value);
    // Same contract as for fields: a parent that is null or not a schema ends in RaiseAttach,
    // before LoadTable is reached.
    if (Schema == nullptr) {
        RaiseAttach(WrongParent(this, Value));
    }
    Schema->LoadTable(this);
}
