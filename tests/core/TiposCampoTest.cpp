/*
 * Checks which field types belong to each type group and which field type results from a Variant
 * type code. The group test calls plain predicates and needs no set-up. The mapping tests go
 * through VarTypeParaFieldType, first with bare codes and then with the codes rtl::VarType reports
 * for real values. Its answer for currency depends on the current connection type, which outlives
 * a test, so these tests share a fixture that resets it.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QVariant>
#include <set>

#include "core/nTipos.h"
#include "core/nUtil/TiposCampo.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Variant.h"
#include "tests/support/TestUtil.h"

namespace {

class TiposCampoTest : public ::testing::Test {
protected:
    // gtest runs this after a failed assertion too, so the last connection type a test selected
    // cannot change what the next test gets for currency.
    void TearDown() override { nTipos::ResetTipoConAtual(); }
};

// Every field type is tested, so a group holding one type too many fails as well.
TEST(TiposCampo, GroupsHoldExactlyTheirTypes) {
    struct Grupo {
        const char* Nome;
        bool (*Eh)(TFieldType);
        std::set<TFieldType> Tipos;
    };
    const Grupo Grupos[] = {
        {"EhTipoInteiro", nUtil::EhTipoInteiro, {ftSmallint, ftInteger, ftWord, ftAutoInc, ftLargeint}},
        {"EhTipoDecimal", nUtil::EhTipoDecimal, {ftFloat, ftCurrency, ftBCD, ftFMTBcd}},
        {"EhTipoNumerico",
         nUtil::EhTipoNumerico,
         {ftSmallint, ftInteger, ftWord, ftAutoInc, ftLargeint, ftFloat, ftCurrency, ftBCD, ftFMTBcd}},
        {"EhTipoDataHora", nUtil::EhTipoDataHora, {ftDate, ftTime, ftDateTime, ftTimeStamp}},
        {"EhTipoString", nUtil::EhTipoString, {ftString, ftFixedChar, ftWideString, ftGuid}},
        {"EhTipoBlob",
         nUtil::EhTipoBlob,
         {ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftOraBlob,
          ftOraClob}},
    };
    for (const Grupo& G : Grupos) {
        // Field types are reached by casting 0 to FieldTypeCount - 1, so the enumerators have to
        // run from 0 without gaps; a value outside that range would go untested.
        for (int I = 0; I < FieldTypeCount; ++I) {
            const auto Tipo = static_cast<TFieldType>(I);
            // A set counts 0 or 1, so a missing type and a surplus one both fail: ftDate must give
            // true in EhTipoDataHora and false in the other five groups.
            EXPECT_EQ(G.Eh(Tipo), G.Tipos.count(Tipo) == 1)
                << G.Nome << " " << rtl::FieldTypeName(Tipo).toStdString();
        }
    }
}

TEST_F(TiposCampoTest, VarTypeParaFieldTypeMapsEveryCodeOfTheTable) {
    struct Case {
        TVarType Codigo;
        TFieldType Esperado;
    };
    // Whole codes are looked up and no flag is masked off: 0x2000 alone is ftArray, but 0x2003,
    // the same flag with the integer code 3, is ftUnknown. The row for code 6 relies on a
    // connection type other than Oracle.
    const Case Cases[] = {
        {0, ftVariant},
        {1, ftVariant},
        {12, ftVariant},
        {2, ftSmallint},
        {16, ftSmallint},
        {3, ftInteger},
        {4, ftFloat},
        {5, ftFloat},
        {6, ftCurrency},
        {7, ftDate},
        {8, ftString},
        {0x48, ftString},
        {0x100, ftString},
        {0x102, ftWideString},
        {11, ftBoolean},
        {17, ftWord},
        {18, ftWord},
        {19, ftWord},
        {20, ftLargeint},
        {0x2000, ftArray},
        {0x4000, ftReference},
        {rtl::varFMTBcd, ftFMTBcd},
        // custom Variant types
        {0x110, ftVariant},
        {0x200, ftVariant},
        {0x7FF, ftVariant},
        // everything else
        {9, ftUnknown},
        {10, ftUnknown},
        {13, ftUnknown},
        {14, ftUnknown},
        {15, ftUnknown},
        {21, ftUnknown},
        {0x101, ftUnknown},
        {0x800, ftUnknown},
        {0xFFF, ftUnknown},
        {0x2003, ftUnknown},
        {0x200C, ftUnknown},
        {0x4003, ftUnknown},
        {0x6000, ftUnknown},
        {0xFFFF, ftUnknown},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtil::VarTypeParaFieldType(C.Codigo), C.Esperado) << "code " << C.Codigo;
}

TEST_F(TiposCampoTest, CurrencyIsAFloatOnlyForOracle) {
    const std::pair<TTipoCon, TFieldType> Cases[] = {
        {TTipoCon::FireBird, ftCurrency},   {TTipoCon::Oracle, ftFloat},      {TTipoCon::MSSQL, ftCurrency},
        {TTipoCon::PostgreSQL, ftCurrency}, {TTipoCon::OpenOdbc, ftCurrency},
    };
    for (const auto& [Tipo, Esperado] : Cases) {
        // Has to come before the call, because the mapping consults the connection type in force
        // at that moment.
        nTipos::SetTipoConAtual(Tipo);
        EXPECT_EQ(nUtil::VarTypeParaFieldType(rtl::varCurrency), Esperado) << nTipos::EnumParaInteiro(Tipo);
    }
}

TEST_F(TiposCampoTest, TheSubstratesVariantsMapThroughTheirTypeCodes) {
    struct Case {
        const char* Nome;
        QVariant Valor;
        TFieldType Esperado;
    };
    // quint64 ends as ftUnknown while qint64 is ftLargeint, just as codes 21 and 20 do in the
    // table above.
    const Case Cases[] = {
        {"Unassigned", rtl::Unassigned(), ftVariant},
        {"Null", rtl::Null(), ftVariant},
        {"int", QVariant(7), ftInteger},
        {"Int64", QVariant::fromValue<qint64>(7), ftLargeint},
        {"double", QVariant(1.5), ftFloat},
        {"QString", QVariant(QStringLiteral("x")), ftWideString},
        {"bool", QVariant(true), ftBoolean},
        {"TDateTime", rtl::VarFromDateTime(rtl::EncodeDate(2024, 12, 31)), ftDate},
        {"QDate", QVariant(QDate(2024, 12, 31)), ftDate},
        {"Currency", rtl::VarFromCurrency(Currency(5)), ftCurrency},
        {"TBcd", QVariant::fromValue(rtl::StrToBcd(QStringLiteral("1,5"))), ftFMTBcd},
        {"UInt64", QVariant::fromValue<quint64>(7), ftUnknown},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtil::VarTypeParaFieldType(rtl::VarType(C.Valor)), C.Esperado) << C.Nome;
}

}  // namespace
