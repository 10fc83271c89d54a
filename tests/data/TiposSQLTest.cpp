// Column types per database kind, catalog type names back to field types, trigger kinds, trigger
// bodies between dialects and catalog names.
#include <gtest/gtest.h>

#include "core/nTipos.h"
#include "data/util/nUtilDB.h"
#include "platform/db/DataSet.h"
#include "tests/support/TestUtil.h"

namespace {

// The order is a contract: the Esperado arrays of the column type and catalog name tests list
// their texts in it and are indexed by position here. A kind added or moved here needs the same
// change in every row of those tables.
constexpr TTipoCon Kinds[] = {TTipoCon::Oracle, TTipoCon::FireBird, TTipoCon::OpenOdbc, TTipoCon::MSSQL,
                              TTipoCon::PostgreSQL};

// Name of the kind for the trace messages, so that a failing row in a table can be found by its
// kind.
QString KindName(TTipoCon Kind) {
    return EnumInfoOf(Kind).NameOf(static_cast<int>(Kind));
}

// Several tests switch the current kind, which is kept outside the fixture. Resetting it after
// each test lets the next one start from the default, Firebird, which some expectations rely on.
class TiposSQL : public ::testing::Test {
protected:
    void TearDown() override { nTipos::ResetTipoConAtual(); }
};

// Every type of the table on every kind, in the order Oracle, Firebird, ODBC, SQL Server, PostgreSQL.
TEST_F(TiposSQL, ColumnTypeOfEveryFieldTypeOnEveryKind) {
    // The type, size and scale given to the writer, and one text per kind in the order of Kinds.
    struct Case {
        TFieldType Tipo;
        SmallInt N, S;
        const char* Esperado[5];
    };
    // For Oracle and PostgreSQL a decimal's size counts the digits before the point and the scale
    // is added: 13 and 2 give 13 + 2 = 15, so NUMBER(15,2), while the other kinds take 13 as the
    // precision. SQL Server caps texts at 7999 and wide texts at 4000, and turns -1 into max.
    // Oracle drops the brackets for sizes 0 and -1. A type without a mapping yields its own name,
    // such as ftCurrency, and raises nothing. The blank after the collation belongs to the text.
    const Case Cases[] = {
        {ftString, 40, 0, {"VARCHAR2(40)", "VARCHAR(40)", "VARCHAR(40)", "VARCHAR(40) COLLATE Latin1_General_CS_AS ", "VARCHAR(40)"}},
        {ftString, 0, 0, {"VARCHAR2", "VARCHAR(0)", "VARCHAR(0)", "VARCHAR(0) COLLATE Latin1_General_CS_AS ", "VARCHAR(0)"}},
        {ftString, 9000, 0, {"VARCHAR2(9000)", "VARCHAR(9000)", "VARCHAR(9000)", "VARCHAR(7999) COLLATE Latin1_General_CS_AS ", "VARCHAR(9000)"}},
        {ftWideString, 40, 0, {"VARCHAR2(40)", "VARCHAR(40)", "VARCHAR(40)", "NVARCHAR(40)", "VARCHAR(40)"}},
        {ftWideString, -1, 0, {"VARCHAR2", "VARCHAR(-1)", "VARCHAR(-1)", "NVARCHAR(max)", "VARCHAR(-1)"}},
        {ftWideString, 9000, 0, {"VARCHAR2(9000)", "VARCHAR(9000)", "VARCHAR(9000)", "NVARCHAR(4000)", "VARCHAR(9000)"}},
        {ftSmallint, 0, 0, {"SMALLINT", "SMALLINT", "SMALLINT", "SMALLINT", "SMALLINT"}},
        {ftInteger, 0, 0, {"INTEGER", "INTEGER", "INTEGER", "INTEGER", "INTEGER"}},
        {ftBoolean, 0, 0, {"ftBoolean", "BOOLEAN", "BIT", "BIT", "BOOLEAN"}},
        {ftFloat, 0, 0, {"NUMBER", "DOUBLE PRECISION", "DOUBLE PRECISION", "DOUBLE PRECISION", "DOUBLE PRECISION"}},
        {ftLargeint, 0, 0, {"NUMBER", "BIGINT", "BIGINT", "BIGINT", "BIGINT"}},
        {ftBCD, 13, 2, {"NUMBER(15,2)", "NUMERIC(13,2)", "NUMERIC(13,2)", "NUMERIC(13,2)", "NUMERIC(15,2)"}},
        {ftFMTBcd, 9, 4, {"NUMBER(13,4)", "NUMERIC(9,4)", "NUMERIC(9,4)", "NUMERIC(9,4)", "NUMERIC(13,4)"}},
        {ftDate, 0, 0, {"DATE", "DATE", "DATE", "DATE", "DATE"}},
        {ftTime, 0, 0, {"DATE", "TIME", "TIME", "TIME", "TIME"}},
        {ftDateTime, 0, 0, {"ftDateTime", "TIMESTAMP", "TIMESTAMP", "DATETIME", "TIMESTAMP"}},
        {ftTimeStamp, 0, 0, {"DATE", "TIMESTAMP", "TIMESTAMP", "DATETIME", "TIMESTAMP"}},
        {ftBlob, 0, 0, {"BLOB", "BLOB", "BLOB", "IMAGE", "BYTEA"}},
        {ftMemo, 80, 0, {"CLOB", "BLOB SUB_TYPE TEXT", "BLOB SUB_TYPE TEXT", "TEXT", "TEXT"}},
        {ftMemo, 4096, 0, {"CLOB", "BLOB SUB_TYPE TEXT SEGMENT SIZE 4096", "BLOB SUB_TYPE TEXT SEGMENT SIZE 4096", "TEXT", "TEXT"}},
        {ftFixedChar, 3, 0, {"VARCHAR2(3)", "CHAR(3)", "CHAR(3)", "CHAR(3) COLLATE Latin1_General_CS_AS ", "CHAR(3)"}},
        {ftFixedWideChar, 3, 0, {"ftFixedWideChar", "CHAR(3)", "CHAR(3)", "CHAR(3) COLLATE Latin1_General_CS_AS ", "CHAR(3)"}},
        {ftCurrency, 0, 0, {"ftCurrency", "ftCurrency", "ftCurrency", "ftCurrency", "ftCurrency"}},
        {ftGuid, 38, 0, {"ftGuid", "ftGuid", "ftGuid", "ftGuid", "ftGuid"}},
    };
    for (const Case& C : Cases) {
        for (int K = 0; K < 5; ++K) {
            // The size is in the trace because several rows share a type, such as ftString with
            // 40, 0 and 9000.
            SCOPED_TRACE(rtl::FieldTypeName(C.Tipo).toStdString() + " " + std::to_string(C.N) + " on " +
                         KindName(Kinds[K]).toStdString());
            // The kind is passed in, so these texts come out while the current kind stays at its
            // default.
            EXPECT_EQ(nUtilDB::GetSQLType(C.Tipo, C.N, C.S, Kinds[K]), QString::fromLatin1(C.Esperado[K]));
        }
    }
}

// A decimal definition keeps its precision on every kind (NUMERIC(13,2) on Firebird would lose two
// digits of a 15-digit field).
TEST_F(TiposSQL, FieldDefinitionsKeepTheirPrecisionAndTheCurrentKindIsFollowed) {
    TFieldDefs Defs(nullptr);
    // For a decimal definition the size argument is the scale, here 2; the total number of digits
    // is set apart, as the precision.
    TFieldDef* Valor = Defs.Add(QStringLiteral("VALOR"), ftBCD, 2);
    Valor->SetPrecision(15);
    TFieldDef* Nome = Defs.Add(QStringLiteral("NOME"), ftString, 60);
    Nome->SetPrecision(7);  // not read for texts

    // The precision is already the total, so no kind may add the scale to it again: PostgreSQL has
    // to write NUMERIC(15,2) here, not NUMERIC(17,2).
    EXPECT_EQ(nUtilDB::GetSQLType(*Valor, TTipoCon::FireBird), QStringLiteral("NUMERIC(15,2)"));
    EXPECT_EQ(nUtilDB::GetSQLType(*Valor, TTipoCon::MSSQL), QStringLiteral("NUMERIC(15,2)"));
    EXPECT_EQ(nUtilDB::GetSQLType(*Valor, TTipoCon::PostgreSQL), QStringLiteral("NUMERIC(15,2)"));
    EXPECT_EQ(nUtilDB::GetSQLType(*Nome, TTipoCon::Oracle), QStringLiteral("VARCHAR2(60)"));

    // No kind has been set yet in this test, so this shows the default, Firebird.
    EXPECT_EQ(nUtilDB::GetSQLTypeAtual(*Valor), QStringLiteral("NUMERIC(15,2)"));
    EXPECT_EQ(nUtilDB::GetSQLTypeAtual(ftBlob, 0, 0), QStringLiteral("BLOB"));
    // The same definition now gives NUMBER instead of NUMERIC: the current kind is looked up at
    // each call, not remembered from the first.
    nTipos::SetTipoConAtual(TTipoCon::Oracle);
    EXPECT_EQ(nUtilDB::GetSQLTypeAtual(*Valor), QStringLiteral("NUMBER(15,2)"));
    nTipos::SetTipoConAtual(TTipoCon::MSSQL);
    EXPECT_EQ(nUtilDB::GetSQLTypeAtual(ftBlob, 0, 0), QStringLiteral("IMAGE"));
}

// What the catalog reader gives through its three output parameters, gathered so that a test can
// compare them.
struct Lido {
    TFieldType Tipo;
    SmallInt Tamanho;
    SmallInt Escala;
};

// Calls the reader with plain literals, in the order name, size, precision, scale, sub-type.
// Omitted texts are empty, as for a catalog column with no value. An exception from the reader
// passes through to the test.
Lido Ler(TTipoCon Kind, const char* Nome, const char* Tamanho = "", const char* Precisao = "",
         const char* Escala = "", const char* SubTipo = "") {
    // Values that no row expects, so an output the reader does not set fails the comparison
    // instead of passing by chance.
    Lido L{ftWord, -7, -7};
    nUtilDB::GetSQLType(QString::fromLatin1(Nome), QString::fromLatin1(Tamanho), QString::fromLatin1(Precisao),
                        QString::fromLatin1(Escala), QString::fromLatin1(SubTipo), Kind, L.Tipo, L.Tamanho, L.Escala);
    return L;
}

// One row per catalog name that has a mapping, read with the kind passed in while the current kind
// stays Firebird.
TEST_F(TiposSQL, CatalogTypeNamesGiveFieldTypesSizesAndScales) {
    struct Case {
        TTipoCon Kind;
        const char *Nome, *Tamanho, *Precisao, *Escala, *SubTipo;
        TFieldType Tipo;
        SmallInt N, S;
    };
    // Firebird stores decimals in its integer types, so precision and scale decide: LONG with 0
    // and 0 is an integer, LONG with 9 and -2 a decimal of 9 digits with 2 decimals. PostgreSQL's
    // numeric 15 and 2 gives 15 - 2 = 13 as its size, SQL Server's 13 and 2 keeps 13. Precisions
    // of integer and floating types, such as 64 for bigint, do not reach the size. "nove" and
    // "dois" both read as 0, which makes that LONG an integer.
    const Case Cases[] = {
        // Firebird: RDB$TYPES names, negative scales.
        {TTipoCon::FireBird, "VARYING", "40", "", "", "", ftString, 40, 0},
        {TTipoCon::FireBird, "TEXT", "3", "", "", "", ftFixedChar, 3, 0},
        {TTipoCon::FireBird, "SHORT", "", "0", "0", "", ftSmallint, 0, 0},
        {TTipoCon::FireBird, "SHORT", "", "4", "-1", "", ftFMTBcd, 4, 1},
        {TTipoCon::FireBird, "LONG", "", "9", "-2", "", ftFMTBcd, 9, 2},
        {TTipoCon::FireBird, "LONG", "", "0", "0", "", ftInteger, 0, 0},
        {TTipoCon::FireBird, "INT64", "", "0", "0", "", ftLargeint, 0, 0},
        {TTipoCon::FireBird, "INT64", "", "13", "-2", "", ftFMTBcd, 13, 2},
        {TTipoCon::FireBird, "DOUBLE", "", "", "", "", ftFloat, 0, 0},
        {TTipoCon::FireBird, "FLOAT", "", "", "", "", ftFloat, 0, 0},
        {TTipoCon::FireBird, "DATE", "", "", "", "", ftDate, 0, 0},
        {TTipoCon::FireBird, "TIME", "", "", "", "", ftTime, 0, 0},
        {TTipoCon::FireBird, "TIMESTAMP", "", "", "", "", ftTimeStamp, 0, 0},
        {TTipoCon::FireBird, "BLOB", "", "", "", "TEXT", ftMemo, 0, 0},
        {TTipoCon::FireBird, "BLOB", "", "", "", "BINARY", ftBlob, 0, 0},
        {TTipoCon::FireBird, "BLOB", "", "", "", "", ftBlob, 0, 0},
        {TTipoCon::FireBird, "BOOLEAN", "", "", "", "", ftBoolean, 0, 0},
        {TTipoCon::OpenOdbc, "LONG", "", "9", "-2", "", ftFMTBcd, 9, -2},  // only Firebird negates
        // Oracle (current kind Firebird: the other rows do not read precisions).
        {TTipoCon::Oracle, "BLOB", "", "", "", "", ftBlob, 0, 0},
        {TTipoCon::Oracle, "CHAR", "3", "", "", "", ftFixedChar, 3, 0},
        {TTipoCon::Oracle, "CLOB", "", "", "", "", ftMemo, 0, 0},
        {TTipoCon::Oracle, "DATE", "", "", "", "", ftDate, 0, 0},
        {TTipoCon::Oracle, "INTEGER", "", "", "", "", ftInteger, 0, 0},
        {TTipoCon::Oracle, "NUMBER", "22", "", "", "", ftFloat, 0, 0},
        {TTipoCon::Oracle, "VARCHAR2", "40", "", "", "", ftString, 40, 0},
        // SQL Server: information_schema data types.
        {TTipoCon::MSSQL, "bit", "", "", "", "", ftBoolean, 0, 0},
        {TTipoCon::MSSQL, "bigint", "", "19", "0", "", ftLargeint, 0, 0},
        {TTipoCon::MSSQL, "char", "3", "", "", "", ftFixedChar, 3, 0},
        {TTipoCon::MSSQL, "date", "", "", "", "", ftDate, 0, 0},
        {TTipoCon::MSSQL, "date  ", "", "", "", "", ftDate, 0, 0},
        {TTipoCon::MSSQL, "datetime", "", "", "", "", ftDateTime, 0, 0},
        {TTipoCon::MSSQL, "float", "", "", "", "", ftFloat, 0, 0},
        {TTipoCon::MSSQL, "image", "", "", "", "", ftBlob, 0, 0},
        {TTipoCon::MSSQL, "int", "", "", "", "", ftInteger, 0, 0},
        {TTipoCon::MSSQL, "nvarchar", "50", "", "", "", ftWideString, 50, 0},
        {TTipoCon::MSSQL, "numeric", "", "13", "2", "", ftBCD, 13, 2},
        {TTipoCon::MSSQL, "smallint", "", "", "", "", ftSmallint, 0, 0},
        {TTipoCon::MSSQL, "text", "", "", "", "", ftMemo, 0, 0},
        {TTipoCon::MSSQL, "time", "", "", "", "", ftTime, 0, 0},
        {TTipoCon::MSSQL, "varchar", "40", "", "", "", ftString, 40, 0},
        // PostgreSQL: information_schema data types.
        {TTipoCon::PostgreSQL, "character varying", "40", "", "", "", ftString, 40, 0},
        {TTipoCon::PostgreSQL, "character", "3", "", "", "", ftFixedChar, 3, 0},
        {TTipoCon::PostgreSQL, "bigint", "", "64", "0", "", ftLargeint, 0, 0},
        {TTipoCon::PostgreSQL, "bytea", "", "", "", "", ftBlob, 0, 0},
        {TTipoCon::PostgreSQL, "boolean", "", "", "", "", ftBoolean, 0, 0},
        {TTipoCon::PostgreSQL, "date", "", "", "", "", ftDate, 0, 0},
        {TTipoCon::PostgreSQL, "double precision", "", "53", "", "", ftFloat, 0, 0},
        {TTipoCon::PostgreSQL, "integer", "", "32", "0", "", ftInteger, 0, 0},
        {TTipoCon::PostgreSQL, "numeric", "", "15", "2", "", ftBCD, 13, 2},  // digits before the point
        {TTipoCon::PostgreSQL, "smallint", "", "", "", "", ftSmallint, 0, 0},
        {TTipoCon::PostgreSQL, "text", "", "", "", "", ftMemo, 0, 0},
        {TTipoCon::PostgreSQL, "time without time zone", "", "", "", "", ftTime, 0, 0},
        {TTipoCon::PostgreSQL, "timestamp without time zone", "", "", "", "", ftDateTime, 0, 0},
        // Texts that are not numbers read as 0.
        {TTipoCon::FireBird, "VARYING", "x", "", "", "", ftString, 0, 0},
        {TTipoCon::FireBird, "LONG", "", "nove", "dois", "", ftInteger, 0, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Nome) + " on " + KindName(C.Kind).toStdString());
        const Lido L = Ler(C.Kind, C.Nome, C.Tamanho, C.Precisao, C.Escala, C.SubTipo);
        // Type names are compared instead of enum values, so a failure prints ftBCD and not a
        // number.
        EXPECT_EQ(rtl::FieldTypeName(L.Tipo), rtl::FieldTypeName(C.Tipo));
        EXPECT_EQ(L.Tamanho, C.N);
        EXPECT_EQ(L.Escala, C.S);
    }
}

// SQL Server's catalog names are read whole (case and padding aside), so names that share first
// letters with another type keep their own; the other kinds keep their prefix rules.
TEST_F(TiposSQL, SqlServerNamesAreReadWhole) {
    // No sub-type here: it stays empty through Ler's default, as none of these rows is a Firebird
    // blob.
    struct Case {
        TTipoCon Kind;
        const char *Nome, *Tamanho, *Precisao, *Escala;
        TFieldType Tipo;
        SmallInt N, S;
    };
    // Each SQL Server name here shares its beginning with another, as nchar and ntext do with
    // nvarchar, or has no type of its own, as tinyint, which reads as ftSmallint. A size of -1
    // stays -1, the value the writer turns into NVARCHAR(max).
    const Case Cases[] = {
        {TTipoCon::MSSQL, "decimal", "", "15", "2", ftBCD, 15, 2},
        {TTipoCon::MSSQL, "DECIMAL ", "", "9", "4", ftBCD, 9, 4},
        {TTipoCon::MSSQL, "tinyint", "", "3", "0", ftSmallint, 0, 0},
        {TTipoCon::MSSQL, "nchar", "5", "", "", ftFixedWideChar, 5, 0},
        {TTipoCon::MSSQL, "ntext", "", "", "", ftMemo, 0, 0},
        {TTipoCon::MSSQL, "nvarchar", "-1", "", "", ftWideString, -1, 0},
        {TTipoCon::MSSQL, "datetime2", "", "", "", ftDateTime, 0, 0},
        {TTipoCon::MSSQL, "smalldatetime", "", "", "", ftDateTime, 0, 0},
        {TTipoCon::MSSQL, "binary", "", "", "", ftBlob, 0, 0},
        {TTipoCon::MSSQL, "varbinary", "", "", "", ftBlob, 0, 0},
        {TTipoCon::MSSQL, "real", "", "", "", ftFloat, 0, 0},
        {TTipoCon::MSSQL, "money", "", "19", "4", ftBCD, 19, 4},
        // First letters elsewhere: "d" as float, "ti" + "t" as a time stamp.
        {TTipoCon::PostgreSQL, "double precision", "", "53", "", ftFloat, 0, 0},
        {TTipoCon::PostgreSQL, "timestamp without time zone", "", "", "", ftDateTime, 0, 0},
        {TTipoCon::FireBird, "DOUBLE", "", "", "", ftFloat, 0, 0},
        {TTipoCon::Oracle, "DATE", "", "", "", ftDate, 0, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Nome) + " on " + KindName(C.Kind).toStdString());
        const Lido L = Ler(C.Kind, C.Nome, C.Tamanho, C.Precisao, C.Escala);
        EXPECT_EQ(rtl::FieldTypeName(L.Tipo), rtl::FieldTypeName(C.Tipo));
        EXPECT_EQ(L.Tamanho, C.N);
        EXPECT_EQ(L.Escala, C.S);
    }
    // A first letter alone is no SQL Server type.
    for (const char* Nome : {"d", "dec", "ti", "tiny", "n", "datex", "b"}) {
        SCOPED_TRACE(Nome);
        // Pieces of real names must raise, and so must "datex", which begins with a whole one.
        // Accepting either would mean the names are matched by their beginnings again.
        EXPECT_THROW(Ler(TTipoCon::MSSQL, Nome), Exception);
    }
    // Every column text written for SQL Server reads back, by its name, as the type written.
    const TFieldType Tipos[] = {ftString, ftWideString, ftSmallint, ftInteger, ftBoolean, ftFloat, ftLargeint,
                                ftBCD, ftDate, ftTime, ftDateTime, ftBlob, ftMemo, ftFixedChar};
    // ftFMTBcd, ftTimeStamp and ftFixedWideChar are left out because SQL Server writes them as
    // NUMERIC, DATETIME and CHAR, which read back as ftBCD, ftDateTime and ftFixedChar.
    for (const TFieldType Tipo : Tipos) {
        const QString Texto = nUtilDB::GetSQLType(Tipo, 13, 2, TTipoCon::MSSQL);
        SCOPED_TRACE(Texto.toStdString());
        // Reduces the column text to the bare name the catalog would give: "VARCHAR(13) COLLATE
        // ..." is cut at the bracket and becomes "varchar". A text without brackets, such as
        // DOUBLE PRECISION, stays whole, so the reader has to know "double precision" for SQL
        // Server too.
        const QString Nome = Texto.section(u'(', 0, 0).section(QStringLiteral(" COLLATE"), 0, 0).trimmed().toLower();
        TFieldType Lida = ftUnknown;
        SmallInt N = 0, S = 0;
        // Every type gets the same size, precision and scale, needed or not, because just the type
        // is compared afterwards.
        nUtilDB::GetSQLType(Nome, QStringLiteral("13"), QStringLiteral("13"), QStringLiteral("2"), QString(),
                            TTipoCon::MSSQL, Lida, N, S);
        EXPECT_EQ(rtl::FieldTypeName(Lida), rtl::FieldTypeName(Tipo));
    }
}

// Oracle's size of a decimal is its precision minus its scale, or, while the current kind is
// Firebird, the precision within 1..18 (Firebird's form takes the precision).
TEST_F(TiposSQL, OracleNumbersFollowTheCurrentKind) {
    // The kind passed to Ler is Oracle throughout; what changes between the two halves of the test
    // is the current kind.
    nTipos::SetTipoConAtual(TTipoCon::Oracle);
    // 15 digits with 2 decimals give the size 15 - 2 = 13. The 22 is the catalog's storage size
    // and does not show in the result.
    Lido L = Ler(TTipoCon::Oracle, "NUMBER", "22", "15", "2");
    EXPECT_EQ(L.Tipo, ftFMTBcd);
    EXPECT_EQ(L.Tamanho, 13);
    EXPECT_EQ(L.Escala, 2);
    // A scale of 0 makes the number an integer, even with a precision of 38, and its size is then
    // 0.
    L = Ler(TTipoCon::Oracle, "NUMBER", "22", "38", "0");
    EXPECT_EQ(L.Tipo, ftInteger);
    EXPECT_EQ(L.Tamanho, 0);
    // The scale decides alone: with "0" the result is an integer although the precision is empty.
    L = Ler(TTipoCon::Oracle, "NUMBER", "22", "", "0");
    EXPECT_EQ(L.Tipo, ftInteger);
    EXPECT_EQ(L.Tamanho, 0);
    // An empty scale is not a scale of 0: the number has no fixed decimals and reads as ftFloat,
    // whatever its precision.
    L = Ler(TTipoCon::Oracle, "NUMBER", "22", "15", "");
    EXPECT_EQ(L.Tipo, ftFloat);
    EXPECT_EQ(L.Tamanho, 0);

    // The same catalog texts now give 15, the whole precision, instead of 13. A size read from
    // Oracle therefore means nothing without knowing which kind was current at the time.
    nTipos::SetTipoConAtual(TTipoCon::FireBird);
    L = Ler(TTipoCon::Oracle, "NUMBER", "22", "15", "2");
    EXPECT_EQ(L.Tipo, ftFMTBcd);
    EXPECT_EQ(L.Tamanho, 15);
    EXPECT_EQ(L.Escala, 2);
    EXPECT_EQ(Ler(TTipoCon::Oracle, "NUMBER", "22", "18", "4").Tamanho, 18);
    // The limits: 18 stays, 30 comes down to 18 and -5 goes up to 1.
    EXPECT_EQ(Ler(TTipoCon::Oracle, "NUMBER", "22", "30", "4").Tamanho, 18);
    EXPECT_EQ(Ler(TTipoCon::Oracle, "NUMBER", "22", "-5", "1").Tamanho, 1);
}

// A decimal of 15 digits, 2 of them decimals, as each catalog describes it, written back by the
// type form: on its own kind the column it was read from, on any other kind the same precision.
TEST_F(TiposSQL, CatalogDecimalsWriteBackWithTheirPrecision) {
    // Kind is the catalog that describes the column, Atual the kind current while it is read, and
    // Proprio the text the column has on its own kind.
    struct Case {
        TTipoCon Kind;
        TTipoCon Atual;
        const char* Nome;
        const char* Escala;
        const char* Proprio;
    };
    // Oracle appears twice because its size depends on the current kind: 13 with Oracle current,
    // 15 with Firebird current. Firebird's scale comes as -2 and must arrive as 2, as the others
    // do.
    const Case Cases[] = {
        {TTipoCon::PostgreSQL, TTipoCon::PostgreSQL, "numeric", "2", "NUMERIC(15,2)"},
        {TTipoCon::Oracle, TTipoCon::Oracle, "NUMBER", "2", "NUMBER(15,2)"},
        {TTipoCon::Oracle, TTipoCon::FireBird, "NUMBER", "2", "NUMBER(15,2)"},
        {TTipoCon::MSSQL, TTipoCon::MSSQL, "numeric", "2", "NUMERIC(15,2)"},
        {TTipoCon::FireBird, TTipoCon::FireBird, "INT64", "-2", "NUMERIC(15,2)"},
    };
    // Hides the wider list of the same name within this test. ODBC is absent, and Escritos follows
    // this order, so the two arrays must change together.
    const TTipoCon Kinds[] = {TTipoCon::Oracle, TTipoCon::FireBird, TTipoCon::MSSQL, TTipoCon::PostgreSQL};
    const char* Escritos[] = {"NUMBER(15,2)", "NUMERIC(15,2)", "NUMERIC(15,2)", "NUMERIC(15,2)"};
    for (const Case& C : Cases) {
        SCOPED_TRACE(KindName(C.Kind).toStdString() + " read with " + KindName(C.Atual).toStdString() + " current");
        // Has to stay in force until the row is finished: for Oracle, PrecisaoLida can only undo
        // what the reader did if the same kind is still current.
        nTipos::SetTipoConAtual(C.Atual);
        const Lido L = Ler(C.Kind, C.Nome, "", "15", C.Escala);
        // Stops the test here, because the scale goes into every calculation that follows.
        ASSERT_EQ(L.Escala, 2);
        // Turns the size just read back into the total of digits: 13 + 2 = 15 for PostgreSQL, and
        // 15 as it stands for SQL Server and Firebird.
        EXPECT_EQ(nUtilDB::PrecisaoLida(L.Tipo, L.Tamanho, L.Escala, C.Kind), 15);
        // The size can go straight back to the writer if the reader used its own kind's form.
        // Oracle read with Firebird current gives 15, to which Oracle's writer would add the
        // scale, making NUMBER(17,2); that row is checked through the conversion below.
        if (C.Atual == C.Kind) {
            EXPECT_EQ(nUtilDB::GetSQLType(L.Tipo, L.Tamanho, L.Escala, C.Kind), QString::fromLatin1(C.Proprio));
        }
        for (std::size_t K = 0; K < std::size(Kinds); ++K) {
            // Goes by way of the precision, which means the same on every kind: 15 becomes 13 for
            // Oracle and PostgreSQL, whose writers add the 2 again, and stays 15 for Firebird and
            // SQL Server. Passing L.Tamanho directly would turn PostgreSQL's 13 into NUMERIC(13,2)
            // on Firebird.
            const SmallInt N = nUtilDB::TamanhoSQL(L.Tipo, nUtilDB::PrecisaoLida(L.Tipo, L.Tamanho, L.Escala, C.Kind),
                                                   L.Escala, Kinds[K]);
            EXPECT_EQ(nUtilDB::GetSQLType(L.Tipo, N, L.Escala, Kinds[K]), QString::fromLatin1(Escritos[K]))
                << KindName(Kinds[K]).toStdString();
        }
    }
    // Other types keep their sizes both ways.
    EXPECT_EQ(nUtilDB::PrecisaoLida(ftString, 40, 0, TTipoCon::PostgreSQL), 40);
    // Both functions adjust decimals; a text of 40 characters stays 40 even on the kinds that
    // count digits before the point.
    EXPECT_EQ(nUtilDB::TamanhoSQL(ftString, 40, 0, TTipoCon::Oracle), 40);
}

// A name without a mapping must raise instead of falling back to some type, and the message has to
// tell which name and which kind were involved.
TEST_F(TiposSQL, UnmappedCatalogNamesRaiseNamingTheKind) {
    struct Case {
        TTipoCon Kind;
        const char* Nome;
        const char* Mensagem;
    };
    // The name appears in the message as it was given, so an empty one leaves two spaces in a row.
    // Firebird's names are case sensitive: "varying" raises where "VARYING" is a string. CSTRING
    // shows that a real Firebird type can be without a mapping, and "ti" that the start of
    // PostgreSQL's time names is not enough.
    const Case Cases[] = {
        {TTipoCon::FireBird, "XYZ", "GetSQLType: XYZ desconhecido, tipo banco: FireBird."},
        {TTipoCon::FireBird, "", "GetSQLType:  desconhecido, tipo banco: FireBird."},
        {TTipoCon::FireBird, "varying", "GetSQLType: varying desconhecido, tipo banco: FireBird."},
        {TTipoCon::FireBird, "CSTRING", "GetSQLType: CSTRING desconhecido, tipo banco: FireBird."},
        {TTipoCon::PostgreSQL, "ti", "GetSQLType: ti desconhecido, tipo banco: PostgreSQL."},
        {TTipoCon::PostgreSQL, "uuid", "GetSQLType: uuid desconhecido, tipo banco: PostgreSQL."},
        {TTipoCon::MSSQL, "x", "GetSQLType: x desconhecido, tipo banco: MSSQL."},
        {TTipoCon::Oracle, "RAW", "GetSQLType: RAW desconhecido, tipo banco: Oracle."},
        {TTipoCon::OpenOdbc, "Z", "GetSQLType: Z desconhecido, tipo banco: OpenOdbc."},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Nome);
        try {
            // Caught by hand because the message is compared, not just the throw. If the call
            // returns, the next line reports the failure and the loop goes on to the other rows.
            Ler(C.Kind, C.Nome);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), QString::fromLatin1(C.Mensagem));
        }
    }
}

// The number packs event and moment together: insert is 1 and 2, update 3 and 4, delete 5 and 6,
// with the odd one before the event and the even one after it.
TEST_F(TiposSQL, TriggerKindsFromCatalogTexts) {
    struct Case {
        TTipoCon Kind;
        const char* Texto;
        Integer Tipo;
    };
    // Oracle's text carries the moment at the start and the event at the end, so the level between
    // them does not count: "BEFORE STATEMENT DELETE" is 5, like a row trigger. INSTEAD OF takes
    // the even number, 4 for an update. Unknown events, cut or empty texts give 0 without an
    // exception, and so does a text on a kind other than Firebird and Oracle, even one that is
    // valid elsewhere.
    const Case Cases[] = {
        {TTipoCon::FireBird, "PRE_STORE", 1},
        {TTipoCon::FireBird, "POST_STORE", 2},
        {TTipoCon::FireBird, "PRE_MODIFY", 3},
        {TTipoCon::FireBird, "POST_MODIFY", 4},
        {TTipoCon::FireBird, "PRE_ERASE", 5},
        {TTipoCon::FireBird, "POST_ERASE", 6},
        {TTipoCon::FireBird, "POST_ERASE                      ", 6},  // CHAR(31) padding
        {TTipoCon::FireBird, "", 0},
        {TTipoCon::FireBird, "R", 0},
        {TTipoCon::FireBird, "POST_CONNECT", 0},
        {TTipoCon::Oracle, "BEFORE EACH ROW INSERT", 1},
        {TTipoCon::Oracle, "AFTER EACH ROW INSERT", 2},
        {TTipoCon::Oracle, "BEFORE EACH ROW UPDATE", 3},
        {TTipoCon::Oracle, "INSTEAD OF UPDATE", 4},
        {TTipoCon::Oracle, "BEFORE STATEMENT DELETE", 5},
        {TTipoCon::Oracle, "AFTER EACH ROW DELETE", 6},
        {TTipoCon::Oracle, "AFTER EACH ROW LOGON", 0},
        {TTipoCon::Oracle, "DEL", 0},
        {TTipoCon::Oracle, "", 0},
        {TTipoCon::PostgreSQL, "POST_ERASE", 0},
        {TTipoCon::MSSQL, "AFTER EACH ROW DELETE", 0},
        {TTipoCon::OpenOdbc, "POST_ERASE", 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Texto) + " on " + KindName(C.Kind).toStdString());
        EXPECT_EQ(nUtilDB::PegarTipoTrigger(QString::fromLatin1(C.Texto), C.Kind), C.Tipo);
    }
}

// Converts one body to Oracle and back to the same text, then runs through the single rules and
// their edges.
TEST_F(TiposSQL, TriggerBodiesBetweenFirebirdAndOracle) {
    const QString Firebird = QStringLiteral("AS BEGIN NEW.A = 1; END");
    // Three changes are made: the leading AS goes, leaving the space after it, NEW. gets a colon,
    // and a closing semicolon is added.
    const QString Oracle = nUtilDB::ConverterFonteTrigger(Firebird, TTipoCon::FireBird, TTipoCon::Oracle);
    EXPECT_EQ(Oracle, QStringLiteral(" BEGIN :NEW.A = 1; END;"));
    // The way back trims first, so the space left by the removed AS does not double when "AS " is
    // put in front.
    EXPECT_EQ(nUtilDB::ConverterFonteTrigger(Oracle, TTipoCon::Oracle, TTipoCon::FireBird), Firebird);

    // De is the dialect the body is written in, Para the one it is wanted in.
    struct Case {
        TTipoCon De, Para;
        const char *Fonte, *Esperado;
    };
    // The markers come out in capitals whatever their case was, and the ":" of ":=" is not
    // touched. A body that already starts with "as" gets no second one. Within one dialect the
    // text is just trimmed, so ":NEW" and the last semicolon stay. On the way to Oracle an empty
    // body, or one that is nothing but AS, gives an empty text with no semicolon, whereas a lone
    // ";" on the way to Firebird loses it and leaves "AS ".
    const Case Cases[] = {
        // Trimmed; either case of the markers; OLD. alike; an ending ";" not doubled.
        {TTipoCon::FireBird, TTipoCon::Oracle, "\r\n as begin new.a = old.b; end;\r\n", " begin :NEW.a = :OLD.b; end;"},
        {TTipoCon::Oracle, TTipoCon::FireBird, "begin :new.A := :Old.B; end;", "AS begin NEW.A := OLD.B; end"},
        {TTipoCon::Oracle, TTipoCon::FireBird, "as begin null; end", "as begin null; end"},
        {TTipoCon::FireBird, TTipoCon::FireBird, "  AS BEGIN NEW.A = 1; END  ", "AS BEGIN NEW.A = 1; END"},
        {TTipoCon::Oracle, TTipoCon::Oracle, " BEGIN :NEW.A := 1; END; ", "BEGIN :NEW.A := 1; END;"},
        // Other source kinds only trim.
        {TTipoCon::PostgreSQL, TTipoCon::Oracle, " AS BEGIN NEW.A = 1; END ", "AS BEGIN NEW.A = 1; END"},
        {TTipoCon::FireBird, TTipoCon::Oracle, "", ""},
        {TTipoCon::FireBird, TTipoCon::Oracle, "AS", ""},
        {TTipoCon::Oracle, TTipoCon::FireBird, ";", "AS "},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Fonte);
        EXPECT_EQ(nUtilDB::ConverterFonteTrigger(QString::fromLatin1(C.Fonte), C.De, C.Para),
                  QString::fromLatin1(C.Esperado));
    }
}

// One list per kind: asking two kinds in one run gives each its own names.
TEST_F(TiposSQL, CatalogNamesPerKind) {
    struct Case {
        const char* Nome;
        const char* Esperado[5];  // Oracle, Firebird, ODBC, SQL Server, PostgreSQL
    };
    // Names match whole and in any case: "rdb$triggers" is translated, but a trailing blank or the
    // shorter "RDB$PROCEDURE" prevents it. An untranslated name returns exactly as given,
    // including its case, and this holds for every name on Firebird and ODBC. Different names may
    // share a translation, as NAME on SQL Server, so the result cannot be turned back into the
    // Firebird name.
    const Case Cases[] = {
        {"RDB$TRIGGERS", {"USER_TRIGGERS", "RDB$TRIGGERS", "RDB$TRIGGERS", "sys.objects", "INFORMATION_SCHEMA.triggers"}},
        {"rdb$triggers", {"USER_TRIGGERS", "rdb$triggers", "rdb$triggers", "sys.objects", "INFORMATION_SCHEMA.triggers"}},
        {"RDB$RELATIONS", {"USER_TABLES", "RDB$RELATIONS", "RDB$RELATIONS", "INFORMATION_SCHEMA.TABLES", "INFORMATION_SCHEMA.TABLES"}},
        {"RDB$INDICES", {"USER_INDEXES", "RDB$INDICES", "RDB$INDICES", "sys.indexes", "pg_catalog.pg_class"}},
        {"RDB$INDEX_INACTIVE", {"RDB$INDEX_INACTIVE", "RDB$INDEX_INACTIVE", "RDB$INDEX_INACTIVE", "RDB$INDEX_INACTIVE", "RDB$INDEX_INACTIVE"}},
        {"RDB$PROCEDURES", {"user_objects", "RDB$PROCEDURES", "RDB$PROCEDURES", "SYS.OBJECTS", "pg_catalog.pg_proc"}},
        {"RDB$PROCEDURE_NAME", {"OBJECT_NAME", "RDB$PROCEDURE_NAME", "RDB$PROCEDURE_NAME", "NAME", "proname"}},
        {"Rdb$Constraint_Name", {"CONSTRAINT_NAME", "Rdb$Constraint_Name", "Rdb$Constraint_Name", "NAME", "constraint_name"}},
        {"RDB$GENERATOR_NAME", {"SEQUENCE_NAME", "RDB$GENERATOR_NAME", "RDB$GENERATOR_NAME", "NAME", "sequence_name"}},
        {"RDB$VIEW_RELATIONS", {"USER_VIEWS", "RDB$VIEW_RELATIONS", "RDB$VIEW_RELATIONS", "sys.objects", "INFORMATION_SCHEMA.views"}},
        {"RDB$TRIGGERS ", {"RDB$TRIGGERS ", "RDB$TRIGGERS ", "RDB$TRIGGERS ", "RDB$TRIGGERS ", "RDB$TRIGGERS "}},
        {"RDB$PROCEDURE", {"RDB$PROCEDURE", "RDB$PROCEDURE", "RDB$PROCEDURE", "RDB$PROCEDURE", "RDB$PROCEDURE"}},
        {"R", {"R", "R", "R", "R", "R"}},
        {"", {"", "", "", "", ""}},
    };
    // Kinds interleaved, PostgreSQL first, so no kind's list stands in for another's.
    for (const TTipoCon Kind : {TTipoCon::PostgreSQL, TTipoCon::Oracle, TTipoCon::FireBird, TTipoCon::MSSQL,
                                TTipoCon::OpenOdbc, TTipoCon::PostgreSQL}) {
        // The loop visits the kinds in another order than Kinds, so the column of Esperado is
        // looked up. Each kind visited is in Kinds, so the search always finds one; a kind missing
        // there would index past the array.
        const int K = static_cast<int>(std::find(std::begin(Kinds), std::end(Kinds), Kind) - std::begin(Kinds));
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(C.Nome) + " on " + KindName(Kind).toStdString());
            EXPECT_EQ(nUtilDB::TraduzirCatalogo(QString::fromLatin1(C.Nome), Kind), QString::fromLatin1(C.Esperado[K]));
        }
    }
    // The form without a kind follows the current one at each call: the same name is translated
    // for SQL Server and, after the switch to Firebird, comes back unchanged.
    nTipos::SetTipoConAtual(TTipoCon::MSSQL);
    EXPECT_EQ(nUtilDB::TraduzirCatalogoAtual(QStringLiteral("RDB$TRIGGER_NAME")), QStringLiteral("NAME"));
    nTipos::SetTipoConAtual(TTipoCon::FireBird);
    EXPECT_EQ(nUtilDB::TraduzirCatalogoAtual(QStringLiteral("RDB$TRIGGER_NAME")), QStringLiteral("RDB$TRIGGER_NAME"));
}

}  // namespace
