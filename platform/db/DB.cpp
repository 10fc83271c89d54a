/*
 * Gives the names of field types and raises the database errors of the dataset layer. Type names
 * are looked up in the enum's own table, display names in a separate list. Both error functions
 * throw and don't return; the formatting one goes through the plain one.
 */
#include "platform/db/DB.h"

#include "platform/classes/Component.h"

namespace rtl {

namespace {
// Indexed by the ordinal of TFieldType, so a type added to the enum needs its name here at the
// same place.
const char* const DisplayNames[FieldTypeCount] = {
    "Unknown",    "String",          "SmallInt",      "Integer",     "Word",         "Boolean",
    "Float",      "Currency",        "BCD",           "Date",        "Time",         "DateTime",
    "Bytes",      "VarBytes",        "AutoInc",       "Blob",        "Memo",         "Graphic",
    "FmtMemo",    "ParadoxOle",      "dBaseOle",      "TypedBinary", "Cursor",       "FixedChar",
    "WideString", "Largeint",        "ADT",           "Array",       "Reference",    "DataSet",
    "OraBlob",    "OraClob",         "Variant",       "Interface",   "IDispatch",    "Guid",
    "TimeStamp",  "FMTBcd",          "FixedWideChar", "WideMemo",    "OraTimeStamp", "OraInterval",
    "LongWord",   "Shortint",        "Byte",          "Extended",    "Connection",   "Params",
    "Stream",     "TimeStampOffset", "Object",        "Single"};
}  // namespace

QString FieldTypeName(TFieldType Type) {
    return EnumInfoOf(TFieldType{}).NameOf(Type);
}

TFieldType FieldTypeFromName(const QString& Name) {
    const int Value = EnumInfoOf(TFieldType{}).ValueOf(Name);
    return Value < 0 ? ftUnknown : static_cast<TFieldType>(Value);
}

QString FieldTypeDisplayName(TFieldType Type) {
    if (Type < 0 || Type >= FieldTypeCount) {
        return QString();
    }
    return QString::fromLatin1(DisplayNames[Type]);
}

void DatabaseError(const QString& Message, const TComponent* Component) {
    // A component named Clientes and the message "Registro não encontrado" give "Clientes:
    // Registro não encontrado".
    if (Component != nullptr && !Component->Name().isEmpty()) {
        throw EDatabaseError(Component->Name() + QStringLiteral(": ") + Message);
    }
    throw EDatabaseError(Message);
}

void DatabaseErrorFmt(const QString& Fmt, const QVariantList& Args, const TComponent* Component) {
    DatabaseError(Format(Fmt, Args), Component);
}

}  // namespace rtl
