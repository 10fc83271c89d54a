#pragma once
// Column types, trigger kinds, trigger bodies and catalog names per database kind: the vocabulary
// the structure reader, comparer, repair and creation share.
//
//   nUtilDB::GetSQLType(ftBCD, 13, 2, TTipoCon::PostgreSQL);             // "NUMERIC(15,2)"
//   TFieldType Tipo; SmallInt Tamanho, Escala;
//   nUtilDB::GetSQLType("INT64", "", "13", "-2", "", TTipoCon::FireBird,
//                       Tipo, Tamanho, Escala);                           // ftFMTBcd, 13, 2
//   nUtilDB::PegarTipoTrigger("POST_MODIFY", TTipoCon::FireBird);        // 4 (after update)
//   nUtilDB::TraduzirCatalogo("RDB$TRIGGERS", TTipoCon::PostgreSQL);     // "INFORMATION_SCHEMA.triggers"
//
// The ...Atual forms use the current kind, nDMConexao_U::TipoCon().
#include <QString>

#include "core/nTipos.h"
#include "platform/db/DB.h"
#include "platform/rtl/Types.h"

class TFieldDef;

namespace nUtilDB {

// --- Field type to column type ------------------------------------------------------------------

// The column type of a field of type ATipo with size ATamanho and scale AEscala on ATipoCon:
// "VARCHAR(40)", "NUMERIC(13,2)", "BLOB SUB_TYPE TEXT" ... Decimal types take ATamanho as the
// digits before the point on Oracle and PostgreSQL (precision ATamanho + AEscala), as the precision
// elsewhere. A type without a column type on the kind gives its own name ("ftDateTime" on Oracle).
QString GetSQLType(TFieldType ATipo, SmallInt ATamanho, SmallInt AEscala, TTipoCon ATipoCon);
// The same for a field definition: a decimal's precision and size (its number of decimals) in
// the kind's terms (TamanhoSQL), so NUMERIC(15,2) on every kind; other types their size, no scale.
QString GetSQLType(const TFieldDef& ADef, TTipoCon ATipoCon);
QString GetSQLTypeAtual(TFieldType ATipo, SmallInt ATamanho, SmallInt AEscala);
QString GetSQLTypeAtual(const TFieldDef& ADef);

// --- Catalog type name to field type ------------------------------------------------------------

// The field type, size and scale of a column the catalog of ATipoCon describes with the type name
// ANome (Firebird: RDB$TYPES' name of the field type, ASubTipo that of the sub-type; the others:
// the catalog's data type name) and the size, precision and scale texts (not a number reads as 0;
// Firebird's negative scales come out positive). A decimal's size is the one GetSQLType takes on
// ATipoCon, so numeric(15,2) writes back as NUMERIC(15,2) (read on Oracle while the current kind is
// Firebird: Firebird's, at most 18); PrecisaoLida gives its precision. Raises Exception "GetSQLType: <name>
// desconhecido, tipo banco: <kind>." for a name it does not map.
void GetSQLType(const QString& ANome, const QString& ATamanho, const QString& APrecisao, const QString& AEscala,
                const QString& ASubTipo, TTipoCon ATipoCon, TFieldType& ATipo, SmallInt& AOutTamanho,
                SmallInt& AOutEscala);

// --- Decimal sizes between the forms ------------------------------------------------------------

// The precision (total digits) of a decimal the catalog form read on ATipoCon with size ATamanho
// and scale AEscala: Oracle and PostgreSQL give the digits before the point (Oracle read while the
// current kind is Firebird, the precision already). Other types: ATamanho.
//   PrecisaoLida(ftBCD, 13, 2, TTipoCon::PostgreSQL);    // 15
Integer PrecisaoLida(TFieldType ATipo, SmallInt ATamanho, SmallInt AEscala, TTipoCon ATipoCon);
// The size GetSQLType takes on ATipoCon for a decimal of APrecisao digits, AEscala of them
// decimals: the digits before the point on Oracle and PostgreSQL, the precision elsewhere. Other
// types: APrecisao. Between kinds: TamanhoSQL(T, PrecisaoLida(T, N, S, De), S, Para).
SmallInt TamanhoSQL(TFieldType ATipo, Integer APrecisao, SmallInt AEscala, TTipoCon ATipoCon);

// --- Triggers -----------------------------------------------------------------------------------

// The kind of a trigger as Firebird numbers it (1 before insert, 2 after insert, 3 before update,
// 4 after update, 5 before delete, 6 after delete) from the catalog's trigger-type text: Firebird's
// RDB$TYPES name ("PRE_STORE" ... "POST_ERASE"), Oracle's type text ending with its event
// ("AFTER EACH ROW DELETE"). 0 for an empty or unknown text and for the other kinds.
Integer PegarTipoTrigger(const QString& ATexto, TTipoCon ATipoCon);
// A trigger body written for ADe as ATipoCon's dialect wants it: from Firebird the leading "AS"
// goes, NEW./OLD. become :NEW./:OLD. and the body ends with ";"; from Oracle the reverse. The body
// is trimmed; equal kinds change nothing else.
QString ConverterFonteTrigger(const QString& AFonte, TTipoCon ADe, TTipoCon APara);

// --- Catalog names ------------------------------------------------------------------------------

// The name of ATipoCon's catalog that stands for the Firebird catalog name ANome (case ignored):
// "RDB$RELATIONS" is "USER_TABLES" on Oracle, "INFORMATION_SCHEMA.TABLES" on SQL Server and
// PostgreSQL. Firebird, ODBC and names without a translation give ANome itself.
QString TraduzirCatalogo(const QString& ANome, TTipoCon ATipoCon);
QString TraduzirCatalogoAtual(const QString& ANome);

}  // namespace nUtilDB
