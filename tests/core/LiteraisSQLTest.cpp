/*
 * Checks how values, fields and parameters become SQL or filter text, and how whole statements,
 * connection texts and column names are rewritten. Much of the output depends on the current
 * database kind, a global that the functions read at each call, so tests select it through
 * SetTipoConAtual before calling. The regional format settings and the SQL conversion hook are
 * global too, and the fixture restores all three. Most tests run a table of inputs against exact
 * expected texts; for parameters the resulting data type is compared as well.
 */
#include <gtest/gtest.h>

#include <QVariant>

#include "core/nTipos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "platform/db/Fields.h"
#include "platform/db/MemTable.h"
#include "platform/db/Params.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variant.h"
#include "tests/support/TestUtil.h"

namespace {

// Turns the text into UTF-8, so that comparisons with the narrow literals work on content and
// failures print readable text.
std::string Txt(const QString& S) {
    return S.toStdString();
}

// Returns the message of an Exception, or "no error" when F returns normally, so that one
// comparison covers both outcomes. Exceptions of other types pass through and fail the test.
std::string Erro(const std::function<void()>& F) {
    try {
        F();
    } catch (const Exception& E) {
        return Txt(E.Message());
    }
    return "no error";
}

// Day 31 cannot be mistaken for a month, and 5 minutes and 9 seconds show whether the parts are
// padded to two digits.
QVariant Carimbo() {
    return rtl::VarFromDateTime(rtl::EncodeDateTime(2024, 12, 31, 13, 5, 9, 0));
}

// Restores the global state that the tests change. A test that selects no kind runs with the
// default one, whose dates look like '2024-12-31'.
class LiteraisSQL : public ::testing::Test {
protected:
    void SetUp() override { rtl::ResetFormatSettings(); }
    void TearDown() override {
        nTipos::ResetTipoConAtual();
        nUtil::ReiniciarConverterSQL();
        rtl::ResetFormatSettings();
    }
};

TEST_F(LiteraisSQL, DateAndTimeFormsPerDatabaseKind) {
    struct Case {
        TTipoCon Con;
        TFieldType Tipo;
        const char* Esperado;
    };
    // The separators differ even within one kind: MSSQL writes '31-12-2024 13:05:09' for a
    // timestamp but '31.12.2024' for a date. FireBird, OpenOdbc and Oracle put blanks between
    // hours, minutes and seconds in a timestamp, while a plain time has colons for each kind
    // tested.
    const Case Cases[] = {
        {TTipoCon::FireBird, ftTimeStamp, "'2024-12-31 13 05 09'"},
        {TTipoCon::OpenOdbc, ftDateTime, "'2024-12-31 13 05 09'"},
        {TTipoCon::MSSQL, ftTimeStamp, "'31-12-2024 13:05:09'"},
        {TTipoCon::Oracle, ftDateTime, "'31-12-2024 13 05 09'"},
        {TTipoCon::PostgreSQL, ftTimeStamp, "'2024-12-31 13:05:09'"},
        {TTipoCon::FireBird, ftDate, "'2024-12-31'"},
        {TTipoCon::OpenOdbc, ftDate, "'2024-12-31'"},
        {TTipoCon::PostgreSQL, ftDate, "'2024-12-31'"},
        {TTipoCon::Oracle, ftDate, "'31-12-2024'"},
        {TTipoCon::MSSQL, ftDate, "'31.12.2024'"},
        {TTipoCon::FireBird, ftTime, "'13:05:09'"},
        {TTipoCon::Oracle, ftTime, "'13:05:09'"},
        {TTipoCon::MSSQL, ftTime, "'13:05:09'"},
    };
    // Regional separators must not leak into the fixed forms.
    rtl::FormatSettings().DateSeparator = u'#';
    rtl::FormatSettings().TimeSeparator = u'h';
    for (const Case& C : Cases) {
        nTipos::SetTipoConAtual(C.Con);
        EXPECT_EQ(Txt(nUtil::ValorParaSQLPorTipo(Carimbo(), C.Tipo)), C.Esperado)
            << nTipos::EnumParaInteiro(C.Con) << " " << Txt(rtl::FieldTypeName(C.Tipo));
    }
}

TEST_F(LiteraisSQL, ValuesByTheirVariantType) {
    struct Case {
        QVariant Valor;
        const char* Esperado;
    };
    // Quotes are doubled and a backslash stays as it is. Text made up of blanks becomes null, but
    // " a " keeps its blanks. Numbers take a decimal point although the regional separator is a
    // comma, as the BCD input shows. 9007199254740993 is 2^53 + 1, which a double cannot hold, so
    // a detour through floating point would change its last digit.
    const Case Cases[] = {
        {QString("O'Brien"), "'O''Brien'"},
        {QString("   "), "null"},
        {QString(" \t\r\n"), "null"},
        {QString(" a "), "' a '"},
        {QString("ação\\x"), "'ação\\x'"},
        {1234.5, "1234.5"},
        {-0.25, "-0.25"},
        {QVariant::fromValue(Currency(12.5)), "12.5"},
        {QVariant::fromValue(rtl::StrToBcd("12345678901234567890,123456789")),
         "12345678901234567890.123456789"},
        {42, "42"},
        {qlonglong(9007199254740993LL), "9007199254740993"},
        {true, "'1'"},
        {false, "'0'"},
        {rtl::Null(), "null"},
        // A date Variant is written as a date: the time goes.
        {Carimbo(), "'2024-12-31'"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(Txt(nUtil::ValorParaSQL(C.Valor)), C.Esperado) << Txt(rtl::VarToStr(C.Valor));
    }
    nTipos::SetTipoConAtual(TTipoCon::MSSQL);
    EXPECT_EQ(Txt(nUtil::ValorParaSQL(Carimbo())), "'31.12.2024'");
}

TEST_F(LiteraisSQL, TypedValuesConvertToTheFieldType) {
    struct Case {
        QVariant Valor;
        TFieldType Tipo;
        const char* Esperado;
    };
    // The value is converted to the field type before it is written: "12,5" is read with the
    // regional comma and comes out as 12.5, and 5.0 as an integer loses its fraction. An empty
    // blob stays '' where blank text in the previous test became null, and the zero character at
    // the end of a blob text is dropped. Unassigned gives null here because the type is known;
    // without a type it raises.
    const Case Cases[] = {
        {QString("12,5"), ftFloat, "12.5"},
        {QString("7"), ftInteger, "7"},
        {5.0, ftInteger, "5"},
        {QString("1"), ftBoolean, "'1'"},
        {QString("it's"), ftMemo, "'it''s'"},
        {QString(""), ftBlob, "''"},
        {QString("ab") + QChar(0), ftBlob, "'ab'"},
        {QString("x"), ftFixedChar, "'x'"},
        {rtl::Unassigned(), ftString, "null"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(Txt(nUtil::ValorParaSQLPorTipo(C.Valor, C.Tipo)), C.Esperado)
            << Txt(rtl::FieldTypeName(C.Tipo));
    }
}

TEST_F(LiteraisSQL, UnsupportedTypesAndCodesRaise) {
    EXPECT_EQ(Erro([] { nUtil::ValorParaSQL(rtl::Unassigned()); }),
              "Erro: ValorParaSQL tipo não suportado: ftVariant");
    EXPECT_EQ(Erro([] { nUtil::ValorParaFiltro(rtl::Unassigned()); }),
              "Erro: ValorParaSQL tipo não suportado: ftVariant");
    EXPECT_EQ(Erro([] { nUtil::ValorParaSQLPorTipo(1, ftGraphic); }), "no error");  // a blob type
    EXPECT_EQ(Erro([] { nUtil::ValorParaSQLPorTipo(1, ftCursor); }),
              "Erro: ValorParaSQL tipo não suportado: ftCursor");
    // 8204 is the Variant type code of this array: 8192 for "array" plus 12 for elements of type
    // Variant. The two functions word their message differently, so each is compared with its own
    // text.
    const QVariant Matriz = rtl::VarArrayOf({1, 2});
    EXPECT_EQ(Erro([&] { nUtil::ValorParaSQL(Matriz); }),
              "ValorParaSQL: Tipo de dado variant desconhecido: 8204");
    EXPECT_EQ(Erro([&] { nUtil::ValorParaFiltro(Matriz); }),
              "ValorParaSQL: Tipo de dado variant desconecido: 8204");
}

TEST_F(LiteraisSQL, FilterLiterals) {
    struct Case {
        QVariant Valor;
        TFieldType Tipo;
        const char* Esperado;
    };
    // Filter literals use a decimal comma and day/month/year, unlike the SQL forms. The time is
    // written when there is one: the same day without a time gives just '31/12/2024', even for
    // ftTimeStamp.
    const Case Cases[] = {
        {1234.5, ftFloat, "1234,5"},
        {Carimbo(), ftDate, "'31/12/2024'"},
        {Carimbo(), ftDateTime, "'31/12/2024 13:05:09'"},
        {rtl::VarFromDateTime(rtl::EncodeDate(2024, 12, 31)), ftTimeStamp, "'31/12/2024'"},
        {QString("O'Brien"), ftString, "'O''Brien'"},
        {true, ftBoolean, "'1'"},
        {rtl::Null(), ftDate, "null"},
        {7, ftInteger, "7"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(Txt(nUtil::ValorParaFiltroPorTipo(C.Valor, C.Tipo)), C.Esperado)
            << Txt(rtl::FieldTypeName(C.Tipo));
    }
    EXPECT_EQ(Txt(nUtil::ValorParaFiltro(1234.5)), "1234,5");
    // ftTime keeps the current kind's SQL form.
    EXPECT_EQ(Txt(nUtil::ValorParaFiltroPorTipo(Carimbo(), ftTime)), "'13:05:09'");
}

// Adds a table with one filled record and one record of nulls, so a test can go from values to
// nulls with a single Next.
class CamposLiterais : public LiteraisSQL {
protected:
    void SetUp() override {
        // The base SetUp has to be called by hand, since overriding it replaces it.
        LiteraisSQL::SetUp();
        T.FieldDefs()->Add("CODIGO", ftInteger);
        T.FieldDefs()->Add("NOME", ftString, 20);
        T.FieldDefs()->Add("DATA", ftDateTime);
        T.CreateTable();
        T.Open();
        T.AppendRecord({5, "x", rtl::VarFromDateTime(rtl::EncodeDateTime(2024, 12, 31, 13, 5, 9, 0))});
        T.AppendRecord({rtl::Null(), rtl::Null(), rtl::Null()});
        // Appending leaves the cursor on the null record, and the tests expect to start on the
        // filled one.
        T.First();
    }
    TkbmMemTable T;
};

// The last argument decides whether the field name is put in front. An empty operator gives the
// bare literal, without the name even when it is asked for.
TEST_F(CamposLiterais, ConditionsFromFieldValues) {
    TField* Codigo = T.FieldByName("CODIGO");
    TField* Data = T.FieldByName("DATA");
    EXPECT_EQ(Txt(nUtil::CampoParaSQL(Codigo, "=", true)), "CODIGO=5");
    EXPECT_EQ(Txt(nUtil::CampoParaSQL(Codigo, "=", false)), "=5");
    EXPECT_EQ(Txt(nUtil::CampoParaSQL(Codigo, "", true)), "5");
    EXPECT_EQ(Txt(nUtil::CampoParaSQL(Data, " >= ", true)), "DATA >= '2024-12-31 13 05 09'");
    EXPECT_EQ(Txt(nUtil::CampoParaFiltro(Data, "=", true)), "DATA='31/12/2024 13:05:09'");
    // The field pointers stay valid and now read the null record. "=" followed by a value gives
    // way to "is null", while an empty operator still yields the plain literal null.
    T.Next();
    EXPECT_EQ(Txt(nUtil::CampoParaSQL(Codigo, "=", true)), "CODIGO is null");
    EXPECT_EQ(Txt(nUtil::CampoParaSQL(Codigo, "<>", false)), " is null");
    EXPECT_EQ(Txt(nUtil::CampoParaSQL(Codigo, "", true)), "null");
    EXPECT_EQ(Txt(nUtil::CampoParaFiltro(T.FieldByName("NOME"), "=", true)), "NOME is null");
}

// A single name returns the field's value itself; several names joined by ";" return an array
// counted from 0, here with bounds 0 and 1. An unknown name raises.
TEST_F(CamposLiterais, PegarValoresCampos) {
    EXPECT_EQ(Txt(nUtil::PegarValoresCampos(&T, "NOME").toString()), "x");
    const QVariant V = nUtil::PegarValoresCampos(&T, "CODIGO;NOME");
    ASSERT_EQ(rtl::VarArrayDimCount(V), 1);
    EXPECT_EQ(rtl::VarArrayLowBound(V, 1), 0);
    EXPECT_EQ(rtl::VarArrayHighBound(V, 1), 1);
    EXPECT_EQ(Txt(nUtil::nVarToStr(V, ";")), "5;x");
    EXPECT_NE(Erro([&] { nUtil::PegarValoresCampos(&T, "CODIGO;NADA"); }), "no error");
}

TEST_F(LiteraisSQL, VariantDisplayText) {
    // A separator goes in front of an element once there is text before it. For 1, Null, 3 the
    // text grows "1", "1;", "1;;3"; in the next line a leading Null adds nothing, so 2 stands
    // alone.
    EXPECT_EQ(Txt(nUtil::nVarToStr(rtl::VarArrayOf({1, rtl::Null(), 3}), ";")), "1;;3");
    EXPECT_EQ(Txt(nUtil::nVarToStr(rtl::VarArrayOf({rtl::Null(), 2}), ";")), "2");  // joined as lists are
    EXPECT_EQ(Txt(nUtil::nVarToStr(42, ";")), "42");
    EXPECT_EQ(Txt(nUtil::nVarToStr(rtl::Null(), ";")), "");
    // Two dimensions, with rows 0 to 1 and columns 0 to 2. Filled cells are followed by " | ",
    // empty ones are left out, and ";" separates the rows: row 0 gives "a | b | " and row 1 gives
    // "c | ".
    QVariant M = rtl::VarArrayCreate({0, 1, 0, 2}, rtl::varVariant);
    rtl::VarArrayPut(M, "a", {0, 0});
    rtl::VarArrayPut(M, "b", {0, 2});
    rtl::VarArrayPut(M, "c", {1, 1});
    EXPECT_EQ(Txt(nUtil::nVarToStr(M, ";")), "a | b | ;c | ");
    // Elements from index 0: a 1-based array reports the missing one and goes on.
    QVariant Um = rtl::VarArrayCreate({1, 2}, rtl::varVariant);
    rtl::VarArrayPut(Um, "p", {1});
    rtl::VarArrayPut(Um, "q", {2});
    EXPECT_EQ(Txt(nUtil::nVarToStr(Um, ",")), "Erro[0]: Índice de array variante fora dos limites,p,q");
    const QVariant Tres = rtl::VarArrayCreate({0, 1, 0, 1, 0, 1}, rtl::varVariant);
    EXPECT_EQ(Erro([&] { nUtil::nVarToStr(Tres, ";"); }), "nVarToStr: Só pode ser menos que duas dimenções.");
    // Empty text turns into Null and not into an empty string.
    EXPECT_TRUE(rtl::VarIsNull(nUtil::StrParaVariant("")));
    EXPECT_EQ(Txt(nUtil::StrParaVariant("a").toString()), "a");
}

// --- Parameters ------------------------------------------------------------------------------------

void TresParametros(TParams& P) {
    // Covers a number, a null and a text. Clear empties B, but its type remains ftString, which
    // the typed log text shows.
    P.CreateParam(ftInteger, "A", ptInput)->SetValue(1);
    P.CreateParam(ftString, "B", ptInput)->Clear();
    P.CreateParam(ftString, "C", ptInput)->SetValue(QString("x"));
}

// Log texts write a null parameter as the word "null", and a missing list gives empty text instead
// of an error.
TEST_F(LiteraisSQL, ParameterTextsForLogs) {
    TParams P;
    TresParametros(P);
    EXPECT_EQ(Txt(nUtil::ParametrosParaTexto(&P)), "1|null|x");
    EXPECT_EQ(Txt(nUtil::FDParametrosParaTexto(&P)), "ftInteger:1|ftString:null|ftString:x");
    EXPECT_EQ(Txt(nUtil::ParamsVariantParaTexto(nUtil::EmpacotarParametros(&P))), "1|null|x");
    EXPECT_EQ(Txt(nUtil::ParametrosParaTexto(nullptr)), "");
    EXPECT_EQ(Txt(nUtil::ParamsVariantParaTexto(rtl::Null())), "");
    EXPECT_TRUE(rtl::VarIsNull(nUtil::ParametrosParaVariant(nullptr)));
    const QVariant V = nUtil::ParametrosParaVariant(&P);
    EXPECT_EQ(rtl::VarArrayHighBound(V, 1), 2);
    // In the Variant array the null stays a real Null, so nVarToStr shows it as nothing between
    // the two bars.
    EXPECT_EQ(Txt(nUtil::nVarToStr(V, "|")), "1||x");
    // An array value cannot be written as text: its name and the message take its place.
    TParams Q;
    Q.CreateParam(ftVariant, "M", ptInput)->SetValue(rtl::VarArrayOf({1, 2}));
    Q.CreateParam(ftInteger, "N", ptInput)->SetValue(2);
    // One value that cannot be written must not cost the whole log line: the text goes on with the
    // next parameter, "|2".
    const QString T = nUtil::ParametrosParaTexto(&Q);
    EXPECT_TRUE(T.startsWith("M:")) << Txt(T);
    EXPECT_TRUE(T.endsWith("|2")) << Txt(T);
}

// Covers the conversions that do not depend on the kind: empty text becomes Null, word and byte
// become integer, boolean becomes the text "1" or "0", and extended becomes BCD.
TEST_F(LiteraisSQL, PrepararParametrosFirstPass) {
    TParams P;
    P.CreateParam(ftInteger, "NULO", ptInput);
    P.CreateParam(ftString, "VAZIO", ptInput)->SetValue(QString(""));
    P.CreateParam(ftWord, "W", ptInput)->SetValue(7);
    P.CreateParam(ftByte, "B", ptInput)->SetValue(3);
    P.CreateParam(ftBoolean, "V", ptInput)->SetValue(true);
    P.CreateParam(ftBoolean, "F", ptInput)->SetValue(false);
    P.CreateParam(ftExtended, "E", ptInput)->SetValue(1.25);
    P.CreateParam(ftWord, "WN", ptInput);
    // The types-per-kind test below shows that OpenOdbc leaves its listed types alone, so the
    // changes seen here come from the general rules.
    nTipos::SetTipoConAtual(TTipoCon::OpenOdbc);
    nUtil::PrepararParametros(&P);
    EXPECT_TRUE(rtl::VarIsNull(P.ParamByName("NULO")->Value()));
    EXPECT_TRUE(rtl::VarIsNull(P.ParamByName("VAZIO")->Value()));
    EXPECT_EQ(P.ParamByName("W")->DataType(), ftInteger);
    EXPECT_EQ(P.ParamByName("W")->AsInteger(), 7);
    EXPECT_EQ(P.ParamByName("B")->DataType(), ftInteger);
    EXPECT_EQ(P.ParamByName("V")->DataType(), ftString);
    EXPECT_EQ(Txt(P.ParamByName("V")->AsString()), "1");
    EXPECT_EQ(Txt(P.ParamByName("F")->AsString()), "0");
    EXPECT_EQ(P.ParamByName("E")->DataType(), ftFMTBcd);
    // BcdToStr writes the regional comma; the stored number is still 1.25.
    EXPECT_EQ(Txt(rtl::BcdToStr(P.ParamByName("E")->AsFMTBCD())), "1,25");
    // Changing the type from word to integer must not turn a missing value into 0.
    EXPECT_TRUE(rtl::VarIsNull(P.ParamByName("WN")->Value()));  // null stays null
}

TEST_F(LiteraisSQL, PrepararParametrosTypesPerKind) {
    // Esperados is matched to this list by index, so each kind's list needs the same length and
    // order. A shorter one would be read past its end.
    const TFieldType Tipos[] = {ftSmallint, ftInteger, ftCurrency, ftLargeint, ftFloat, ftDate,
                                ftDateTime, ftOraBlob, ftOraClob,  ftString,   ftTime,  ftTimeStamp};
    struct Case {
        TTipoCon Con;
        std::vector<TFieldType> Esperados;
    };
    // Oracle changes the most: the five number types become BCD, date and date-time become
    // timestamps, and the two Oracle blob types become ftBlob and ftMemo. MSSQL turns date and
    // date-time into timestamps. FireBird changes date-time to date, PostgreSQL changes it to
    // timestamp, and OpenOdbc changes nothing.
    const Case Cases[] = {
        {TTipoCon::FireBird,
         {ftSmallint, ftInteger, ftCurrency, ftLargeint, ftFloat, ftDate, ftDate, ftOraBlob, ftOraClob,
          ftString, ftTime, ftTimeStamp}},
        {TTipoCon::Oracle,
         {ftFMTBcd, ftFMTBcd, ftFMTBcd, ftFMTBcd, ftFMTBcd, ftTimeStamp, ftTimeStamp, ftBlob, ftMemo,
          ftString, ftTime, ftTimeStamp}},
        {TTipoCon::MSSQL,
         {ftSmallint, ftInteger, ftCurrency, ftLargeint, ftFloat, ftTimeStamp, ftTimeStamp, ftOraBlob,
          ftOraClob, ftString, ftTime, ftTimeStamp}},
        {TTipoCon::PostgreSQL,
         {ftSmallint, ftInteger, ftCurrency, ftLargeint, ftFloat, ftDate, ftTimeStamp, ftOraBlob, ftOraClob,
          ftString, ftTime, ftTimeStamp}},
        {TTipoCon::OpenOdbc,
         {ftSmallint, ftInteger, ftCurrency, ftLargeint, ftFloat, ftDate, ftDateTime, ftOraBlob, ftOraClob,
          ftString, ftTime, ftTimeStamp}},
    };
    for (const Case& C : Cases) {
        nTipos::SetTipoConAtual(C.Con);
        // PrepararParametros changes the parameters in place, so each kind starts with a new list.
        TParams P;
        for (const TFieldType Tipo : Tipos) {
            P.CreateParam(Tipo, rtl::FieldTypeName(Tipo), ptInput)->SetValue(QString("1"));
        }
        nUtil::PrepararParametros(&P);
        for (int I = 0; I < P.Count(); ++I) {
            EXPECT_EQ(Txt(rtl::FieldTypeName(P[I]->DataType())), Txt(rtl::FieldTypeName(C.Esperados[I])))
                << nTipos::EnumParaInteiro(C.Con) << " " << Txt(P[I]->Name());
            EXPECT_EQ(Txt(P[I]->AsString()), "1") << "the value stays";
        }
    }
}

// A float whose text is valid BCD, such as 2.5, keeps its double value and just gets the new type.
// 1e-20 has exponent text, so the value itself is converted and comes back as twenty decimals.
// Empty Oracle text also becomes Null under its new type.
TEST_F(LiteraisSQL, PrepararParametrosOracleFloats) {
    nTipos::SetTipoConAtual(TTipoCon::Oracle);
    TParams P;
    P.CreateParam(ftFloat, "A", ptInput)->SetValue(2.5);
    P.CreateParam(ftFloat, "B", ptInput)->SetValue(1e-20);  // "1E-20" is no BCD text
    P.CreateParam(ftOraClob, "C", ptInput)->SetValue(QString(""));
    nUtil::PrepararParametros(&P);
    EXPECT_EQ(P[0]->DataType(), ftFMTBcd);
    EXPECT_EQ(rtl::VarType(P[0]->Value()), rtl::varDouble);
    EXPECT_EQ(P[1]->DataType(), ftFMTBcd);
    EXPECT_EQ(rtl::VarType(P[1]->Value()), rtl::varFMTBcd);
    EXPECT_EQ(Txt(rtl::BcdToStr(P[1]->AsFMTBCD())), "0,00000000000000000001");
    EXPECT_EQ(P[2]->DataType(), ftMemo);
    EXPECT_TRUE(rtl::VarIsNull(P[2]->Value()));
}

// --- SQL preparation -------------------------------------------------------------------------------

struct Gancho : TObject {
    int Chamadas = 0;
    // Leaves a visible mark in the SQL and counts the calls, so a test can tell "not called" from
    // "called without effect".
    void Converter(TDataSet*, QString& SQL) {
        ++Chamadas;
        SQL += " /*hook*/";
    }
};

TEST_F(LiteraisSQL, PrepararSQLCallsTheHookWhileItsFlagIsOn) {
    Gancho G;
    QString SQL = "select 1";
    nUtil::PrepararSQL(nullptr, SQL);  // no hook yet
    EXPECT_EQ(Txt(SQL), "select 1");
    nUtil::GanchoConverterSQL.Definir(MakeEvent(&G, &Gancho::Converter));
    // Nothing in this test has switched the flag on yet, so on is its state after a reset.
    EXPECT_TRUE(nUtil::ConverterSQLLigado());
    nUtil::PrepararSQL(nullptr, SQL);
    EXPECT_EQ(Txt(SQL), "select 1 /*hook*/");
    nUtil::SetConverterSQLLigado(false);
    SQL = "select 1";
    nUtil::PrepararSQL(nullptr, SQL);
    EXPECT_EQ(Txt(SQL), "select 1");
    // Still one call: the pass with the flag off skipped the hook altogether.
    EXPECT_EQ(G.Chamadas, 1);
    // The kind is read at each call.
    nUtil::SetConverterSQLLigado(true);
    nTipos::SetTipoConAtual(TTipoCon::PostgreSQL);
    nUtil::PrepararSQL(nullptr, SQL);
    EXPECT_EQ(Txt(SQL), "/**/ select 1 /*hook*/");
    nTipos::SetTipoConAtual(TTipoCon::MSSQL);
    SQL = "select a||b from t";
    nUtil::PrepararSQL(nullptr, SQL);
    EXPECT_EQ(Txt(SQL), "select a+b from t /*hook*/");
    // The hook points at the local G, so it has to be removed before G is destroyed. TearDown,
    // which resets it too, would run after that.
    nUtil::ReiniciarConverterSQL();
    EXPECT_FALSE(nUtil::GanchoConverterSQL.Atribuido());
    nUtil::PontoParada();
}

TEST_F(LiteraisSQL, ConverterSQLParaMSSQL) {
    struct Case {
        const char* SQL;
        const char* Esperado;
    };
    // Known functions are written in lower case with "dbo." in front, and "||" becomes "+". A
    // function name has to stand alone: trim is changed, ltrim is not. A deleted table's alias is
    // repeated after "delete", while an updated table's alias is replaced by the table name, so
    // "T.X" becomes "TABELA.X". MERGE ends in exactly one ";", whether or not the input had it. A
    // quote that is not closed protects the text up to its end.
    const Case Cases[] = {
        {"select a||b, substr(c,1,2) from t where(x=1)", "select a+b, dbo.substr(c,1,2) from t where (x=1)"},
        {"  select current_date from t  ", "select cast(SYSDATETIME() as DATETIME) from t"},
        {"select ADD_MONTHS(d, 1), LPAD(a,3,'0') from t",
         "select dbo.add_months(d, 1), dbo.lpad(a,3,'0') from t"},
        {"select (trim(a)), 'x'+trim(b), x trim(c) from t",
         "select (dbo.trim(a)), 'x'+dbo.trim(b), x dbo.trim(c) from t"},
        {"select ltrim(a) from t", "select ltrim(a) from t"},
        {"select dbo.substring(a,1,2) from t", "select substring(a,1,2) from t"},
        {"select a\r\nfrom t", "select a from t"},
        {"delete from TABELA T where T.ID = 1", "delete T from TABELA T where T.ID = 1"},
        {"delete from X where A = 1", "delete from X where A = 1"},
        {"delete from X", "delete from X"},
        {"update TABELA T set T.X = 1", "update TABELA set TABELA.X = 1"},
        {"update X set A = 1", "update X set A = 1"},
        {"MERGE INTO T USING S ON (T.ID = S.ID)", "MERGE INTO T USING S ON (T.ID = S.ID);"},
        {"MERGE INTO T USING S ON (T.ID = S.ID);", "MERGE INTO T USING S ON (T.ID = S.ID);"},
        // Quoted literals are never rewritten.
        {"select 'a||b', 'substr(x', 'current_date', 'where(' from t where(a='||')",
         "select 'a||b', 'substr(x', 'current_date', 'where(' from t where (a='||')"},
        {"select 'x\r\ny' from t", "select 'x\r\ny' from t"},
        {"select 'open||", "select 'open||"},
        // The UPDATE alias is replaced as a whole word only, outside literals.
        {"update TABELA T set T.X = (select OT.ID from OUTRA OT where OT.K = T.K and OT.S = 'T.X')",
         "update TABELA set TABELA.X = (select OT.ID from OUTRA OT where OT.K = TABELA.K and OT.S = 'T.X')"},
        // Blank runs collapse outside literals and the function escapes come in.
        {"select  extract(year from data)  from t where x = '  '",
         "select {EXTRACT(year , data)} from t where x = '  '"},
        {"select strlen(a) from t", "select {LENGTH(a)} from t"},
        {"update  TABELA  T  set T.X = 1", "update TABELA set TABELA.X = 1"},
        {"", ""},
    };
    nTipos::SetTipoConAtual(TTipoCon::MSSQL);
    for (const Case& C : Cases) {
        // The conversion rewrites its argument, so each case works on its own copy.
        QString SQL = QString::fromUtf8(C.SQL);
        nUtil::ConverterSQLParaMSSQL(SQL);
        EXPECT_EQ(Txt(SQL), C.Esperado) << C.SQL;
    }
}

TEST_F(LiteraisSQL, ConverterSQLParaMSSQLOtherKinds) {
    const TTipoCon Kinds[] = {TTipoCon::FireBird, TTipoCon::Oracle, TTipoCon::OpenOdbc, TTipoCon::PostgreSQL};
    for (const TTipoCon Con : Kinds) {
        nTipos::SetTipoConAtual(Con);
        QString SQL = " select a||b, substr(c,1,2) from t where(x=1) ";
        nUtil::ConverterSQLParaMSSQL(SQL);
        EXPECT_EQ(Txt(SQL), Con == TTipoCon::PostgreSQL
                                ? "/**/  select a||b, substr(c,1,2) from t where(x=1) "
                                : " select a||b, substr(c,1,2) from t where(x=1) ")
            << nTipos::EnumParaInteiro(Con);
    }
}

// --- Connection texts and aliases ------------------------------------------------------------------

TEST_F(LiteraisSQL, SepararDatabase) {
    struct Case {
        const char* Database;
        const char *Servidor, *Porta, *Caminho;
    };
    // "srv/3050:C:\\dados\\base.fdb" is cut at its first colon, so the path keeps its drive. In
    // "C:\\base.fdb" the single letter before the colon is a drive and not a server, so the whole
    // text is the path.
    const Case Cases[] = {
        {"srv/3050:/dados/base.fdb", "srv", "3050", "/dados/base.fdb"},
        {"srv/3050:C:\\dados\\base.fdb", "srv", "3050", "C:\\dados\\base.fdb"},
        {"srv:/dados/base.fdb", "srv", "", "/dados/base.fdb"},
        {"base.fdb", "", "", "base.fdb"},
        {"C:\\base.fdb", "", "", "C:\\base.fdb"},
        {"", "", "", ""},
    };
    for (const Case& C : Cases) {
        // The outputs start as "old" to show that all three are written, even where the result is
        // empty.
        QString S = "old", P = "old", Caminho = "old";
        nUtil::SepararDatabase(C.Database, S, P, Caminho);
        EXPECT_EQ(Txt(S), C.Servidor) << C.Database;
        EXPECT_EQ(Txt(P), C.Porta) << C.Database;
        EXPECT_EQ(Txt(Caminho), C.Caminho) << C.Database;
    }
}

TEST_F(LiteraisSQL, MontarDatabase) {
    struct Case {
        TTipoCon Con;
        const char *Servidor, *Porta, *Database, *Esperado, *Extra;
    };
    // FireBird and PostgreSQL put server and port into the returned text. MSSQL and OpenOdbc
    // return the database name unchanged and pass the server through Extra: MSSQL with the port
    // after a comma, OpenOdbc without the port. Extra is emptied when it has nothing to carry, as
    // its starting value "old" shows.
    const Case Cases[] = {
        {TTipoCon::FireBird, "srv", "3050", "base.fdb", "srv/3050:base.fdb", ""},
        {TTipoCon::FireBird, "srv", "", "base.fdb", "srv:base.fdb", ""},
        {TTipoCon::FireBird, "", "3050", "base.fdb", "/3050:base.fdb", ""},
        {TTipoCon::FireBird, "", "", "base.fdb", "base.fdb", ""},
        {TTipoCon::PostgreSQL, "srv", "5432", "db", "srv/5432:db", ""},
        {TTipoCon::MSSQL, "srv", "1433", "db", "db", "HostName=srv,1433"},
        {TTipoCon::MSSQL, "srv", "", "db", "db", "HostName=srv"},
        {TTipoCon::MSSQL, "", "", "db", "db", ""},
        {TTipoCon::OpenOdbc, "dsn", "1", "db", "db", "Custom String=dsn"},
    };
    for (const Case& C : Cases) {
        nTipos::SetTipoConAtual(C.Con);
        QString Extra = "old";
        EXPECT_EQ(Txt(nUtil::MontarDatabase(C.Servidor, C.Porta, C.Database, Extra)), C.Esperado)
            << C.Esperado;
        EXPECT_EQ(Txt(Extra), C.Extra) << C.Esperado;
    }
}

TEST_F(LiteraisSQL, PegarCampoComAlias) {
    struct Case {
        const char *Campo, *SQL, *Esperado;
    };
    // The search is for the field name after a ".", ignoring case and blanks after the dot. With a
    // match the result is the word before the dot plus the field, in upper case: "b. nome" gives
    // "B.NOME", and in "sum(x.valor)" the word stops at the bracket. Without a match the name
    // comes back exactly as given, so "codigo" stays in lower case.
    const Case Cases[] = {
        {"CODIGO", "select a.codigo, b.nome from X a", "A.CODIGO"},
        {"NOME", "select a.codigo, b.nome from X a", "B.NOME"},
        {"nome", "select b. nome from X b", "B.NOME"},
        {"NOME", "select nome from X", "NOME"},
        {"codigo", "select a.nome, codigo from X a", "codigo"},
        {"VALOR", "select sum(x.valor) from X x", "X.VALOR"},
        {"VALOR", "select\r\nx.valor from X x", "X.VALOR"},
        // Blanks before the "." are passed over to the word in front.
        {"ID", "select .id from X", "SELECT.ID"},
        {"ID", "", "ID"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(Txt(nUtil::PegarCampoComAlias(C.Campo, C.SQL)), C.Esperado) << C.SQL;
    }
    // Each name in the list is resolved by itself; Z does not occur in the statement and keeps its
    // place unchanged.
    EXPECT_EQ(Txt(nUtil::PegarCamposComAlias("CODIGO;NOME;Z", "select a.codigo, b.nome from X a")),
              "A.CODIGO;B.NOME;Z");
    EXPECT_EQ(Txt(nUtil::PegarCamposComAlias("", "select 1")), "");
}

}  // namespace
