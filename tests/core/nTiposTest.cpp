/*
 * Checks the shared enumerations, the module set, the small value holders and the two pieces of
 * global state of nTipos: the current database kind and the reference date. The enumeration tests
 * go both through the registry, by type name, and through the C++ types, and both must agree on
 * count and order. The tests that change global state use the nTiposEstado fixture, which puts it
 * back afterwards.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <string>

#include "core/nTipos.h"
#include "platform/classes/Component.h"
#include "platform/os/Clock.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/TestUtil.h"

namespace {

// Each enumeration is known to the object model by name, with its members in order.
TEST(nTiposEnumeracoes, MembersInOrderKnownByName) {
    // One line pins the number of members and the position of one of them, often the last, so
    // inserting, removing or moving a member is noticed.
    struct Case {
        const char* tipo;
        int quantos;
        int ordinal;
        const char* membro;
    };
    const Case cases[] = {
        {"TTipoCon", 5, 0, "FireBird"},
        {"TTipoCon", 5, 3, "PostgreSQL"},
        {"TTipoCon", 5, 4, "OpenOdbc"},
        {"TVerCon", 12, 9, "MSSSQL12_2014"},
        {"TVerCon", 12, 11, "PostgreSQL12"},
        {"TnTipoControle", 35, 34, "ntcMemoAnnotation"},
        {"TnTipoData", 11, 10, "ntdSegundoParaHoras"},
        {"TnTipoMensagem", 9, 2, "ntMsgIncosistencia"},
        {"TnActBtnForm", 14, 13, "nActFConfigurar"},
        {"TGridOption", 17, 16, "goPermiteInsert"},
        {"TDatasetStyleType", 2, 1, "dsRow"},
        {"TDataSend", 3, 0, "dsSelected"},
        {"TnDBErros", 5, 4, "neIndexUnico"},
        {"TnPegarEstrutura", 11, 10, "npeProcedureCampo"},
        {"TnStatusPublicacaoZuvi", 8, 7, "tnspzOcorrenciaCancelada"},
        {"TnTamsaBaixasAutomaticaAcao", 7, 6, "tbaTodasExcetoExecutar"},
        {"TnPerModulo", 192, 191, "Modulo191"},
        {"TnProduto", 21, 0, "npTarnex"},
    };
    for (const Case& c : cases) {
        const TEnumInfo* info = rtl::FindEnumInfo(c.tipo);
        // ASSERT ends the test here, since the lines below dereference info.
        ASSERT_NE(info, nullptr) << c.tipo;
        EXPECT_EQ(info->Count(), c.quantos) << c.tipo;
        EXPECT_EQ(info->NameOf(c.ordinal), c.membro) << c.tipo;
        // The upper-case name must find the same ordinal, so lookup by name ignores case.
        EXPECT_EQ(info->ValueOf(QString(c.membro).toUpper()), c.ordinal) << c.tipo;
    }
}

TEST(nTiposEnumeracoes, OrdinalsAsIntegerAndText) {
    EXPECT_EQ(nTipos::EnumParaTexto(TTipoCon::PostgreSQL), "3");
    EXPECT_EQ(nTipos::EnumParaInteiro(TTipoCon::OpenOdbc), 4);
    // The conversion takes unscoped members like this one as well as the scoped TTipoCon.
    EXPECT_EQ(nTipos::EnumParaInteiro(MSSSQL12_2014), 9);
    EXPECT_EQ(nTipos::EnumParaTexto(tbaPublicarNoNexalo), "5");
    EXPECT_EQ(nTipos::EnumParaInteiro(npTarnex), 0);
    EXPECT_EQ(EnumInfoOf(TnTipoControle{}).Count(), 35);
    EXPECT_EQ(EnumInfoOf(nTipos::TGridOption{}).Count(), 17);
}

TEST(TnPerModulos, HoldsAllModulesOfTheTable) {
    const TnPerModulo primeiro = TnPerModulo(0);
    // 150 lies beyond what a single 64-bit word could hold, so a set stored in one word would fail
    // here.
    const TnPerModulo alto = TnPerModulo(150);
    const TnPerModulo ultimo = TnPerModulo(TnPerModuloCount - 1);
    TnPerModulos modulos{primeiro, ultimo};
    EXPECT_TRUE(modulos.Contains(ultimo));
    EXPECT_FALSE(modulos.Contains(alto));
    modulos.Include(alto).Exclude(primeiro);
    // Starting from {0, 191}, adding 150 and taking out 0 leaves {150, 191}. Include and Exclude
    // return the set, so they can be chained.
    EXPECT_EQ(modulos, (TnPerModulos{alto, ultimo}));
    EXPECT_EQ(modulos.Count(), 2);
    // Ordinals outside the table are neither held nor taken.
    modulos.Include(TnPerModulo(TnPerModuloCount)).Include(TnPerModulo(-1));
    EXPECT_EQ(modulos.Count(), 2);
    EXPECT_FALSE(modulos.Contains(TnPerModulo(TnPerModuloCount)));
    EXPECT_EQ(modulos * TnPerModulos{alto}, TnPerModulos{alto});
    EXPECT_EQ(modulos - (TnPerModulos{alto, ultimo}), TnPerModulos{});
    EXPECT_TRUE((modulos - modulos).Empty());
}

TEST(TnHolders, KeepTheirValues) {
    const TnClassDataVariant variante(QVariant(QStringLiteral("texto")));
    EXPECT_EQ(variante.Data.toString(), "texto");
    EXPECT_STREQ(variante.ClassName(), "TnClassDataVariant");
    // 2 to the power of 40 does not fit in 32 bits, so a narrowing on the way would change the
    // value.
    const TnClassDataInt64 inteiro(Int64(1) << 40);
    EXPECT_EQ(inteiro.Data, Int64(1) << 40);
    const TDataDllInfo dll(TComponent::StaticClass(), 42);
    EXPECT_EQ(dll.Classe, TComponent::StaticClass());
    EXPECT_EQ(dll.Handle, quintptr(42));

    const EnDireitoUsuario erro("Você não possui direito de edição.\r\nContate o administrador do sistema.");
    // Read through the base class, the name must still be that of the derived class.
    const Exception& base = erro;
    EXPECT_STREQ(base.ClassName(), "EnDireitoUsuario");
}

class nTiposEstado : public ::testing::Test {
protected:
    void TearDown() override {
        // The clock goes back first. If the date were reset before it, it could be taken from the
        // fixed 2024 clock and stay for later tests.
        rtl::SetClock({});
        nTipos::ResetTipoConAtual();
        nTipos::ResetDataReferencia();
    }
};

TEST_F(nTiposEstado, CurrentDatabaseKindStartsAsFireBird) {
    EXPECT_EQ(nTipos::TipoConAtual(), TTipoCon::FireBird);
    nTipos::SetTipoConAtual(TTipoCon::MSSQL);
    EXPECT_EQ(nTipos::TipoConAtual(), TTipoCon::MSSQL);
    nTipos::ResetTipoConAtual();
    EXPECT_EQ(nTipos::TipoConAtual(), TTipoCon::FireBird);
}

TEST_F(nTiposEstado, ReferenceDateIsTodayFromTheClock) {
    // At start: today's date (yesterday's when the run crossed midnight), without the time of day.
    const double inicio = nTipos::DataReferencia();
    // Equal to its own DateOf, so the value has no fraction for the time of day.
    EXPECT_EQ(inicio, double(rtl::DateOf(inicio)));
    EXPECT_LE(double(rtl::Date()) - inicio, 1.0);
    EXPECT_GE(double(rtl::Date()) - inicio, 0.0);

    // The time of 17:45:10 is there to be dropped: the reference date must come out as the bare
    // 2024-03-20. The reset has to follow, so that the date is taken again from this clock.
    rtl::SetClock([] { return QDateTime(QDate(2024, 3, 20), QTime(17, 45, 10)); });
    nTipos::ResetDataReferencia();
    EXPECT_EQ(double(nTipos::DataReferencia()), double(rtl::EncodeDate(2024, 3, 20)));

    // A date set by hand wins over the clock, which still says 2024.
    nTipos::SetDataReferencia(rtl::EncodeDate(2023, 12, 1));
    EXPECT_EQ(double(nTipos::DataReferencia()), double(rtl::EncodeDate(2023, 12, 1)));
}

}  // namespace
