/*
 * Checks the memory report in two ways: with injected figures, where the exact text is known, and
 * with the running system's own, where only relations between figures can be asserted. Injected
 * sources stay in force across calls into nUtilMemoria, so the fixture resets them after each test
 * and the later tests read real figures again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/nUtilMemoria.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestUtil.h"

namespace {

constexpr UInt64 MiB = 1048576;

class nUtilMemoriaTest : public ::testing::Test {
protected:
    void TearDown() override { nUtilMemoria::ReiniciarFontesMemoria(); }

    // The rows list physical total, physical free, virtual total and virtual used, while the
    // report prints each pair the other way round: 16384, 6144, 20000, 3000 reads as 6144/16384
    // and 3000/20000.
    static void Injetar(UInt64 Alocada, const nUtilMemoria::TStatusMemoria& Status) {
        nUtilMemoria::DefinirFonteMemoriaAlocada([Alocada] { return Alocada; });
        nUtilMemoria::DefinirFonteStatusMemoria([Status] { return Status; });
    }
};

TEST_F(nUtilMemoriaTest, ReportInWholeMebibytes) {
    struct Case {
        const char* Nome;
        QString Antes;
        UInt64 Alocada;
        nUtilMemoria::TStatusMemoria Status;
        QString Esperado;
    };
    // Remainders are dropped, so 3 * MiB - 1 prints as 2, and used memory above the limit is
    // printed as it is (12/10), not clamped.
    const Case Cases[] = {
        {"16 GiB with 6 GiB free",
         "",
         100 * MiB + 5,
         {16384 * MiB, 6144 * MiB, 20000 * MiB, 3000 * MiB},
         "--Memória Alocada: 100 MB\r\n--Memória disponível:  Física = 6144/16384 MB. Virtual: 3000/20000 "
         "MB"},
        {"rounded down",
         "",
         MiB - 1,
         {2 * MiB - 1, MiB - 1, 3 * MiB - 1, 0},
         "--Memória Alocada: 0 MB\r\n--Memória disponível:  Física = 0/1 MB. Virtual: 0/2 MB"},
        {"committed above the limit",
         "",
         0,
         {MiB, MiB, 10 * MiB, 12 * MiB},
         "--Memória Alocada: 0 MB\r\n--Memória disponível:  Física = 1/1 MB. Virtual: 12/10 MB"},
        {"appended with CR LF",
         "Relatório",
         2 * MiB,
         {MiB, MiB, MiB, MiB},
         "Relatório\r\n--Memória Alocada: 2 MB\r\n--Memória disponível:  Física = 1/1 MB. Virtual: 1/1 MB"},
    };
    for (const Case& C : Cases) {
        Injetar(C.Alocada, C.Status);
        QString Texto = C.Antes;
        nUtilMemoria::DescreverMemoria(Texto);
        EXPECT_EQ(Texto, C.Esperado) << C.Nome;
    }
}

TEST_F(nUtilMemoriaTest, SystemFiguresAreConsistent) {
    const nUtilMemoria::TStatusMemoria Status = nUtilMemoria::LerStatusMemoria();
    EXPECT_GT(Status.FisicaTotal, 16 * MiB);
    EXPECT_LE(Status.FisicaDisponivel, Status.FisicaTotal);
    EXPECT_GT(Status.VirtualTotal, 0u);
    EXPECT_GT(Status.VirtualUsada, 0u);

    QString Texto;
    nUtilMemoria::DescreverMemoria(Texto);
    EXPECT_TRUE(Texto.startsWith("--Memória Alocada: ")) << Texto.toStdString();
    // The text started empty, so the one line break is the one between the two lines; none leads
    // or trails.
    EXPECT_EQ(Texto.count("\r\n"), 1);
}

TEST_F(nUtilMemoriaTest, AllocatedMemoryFollowsTheHeap) {
    const UInt64 Antes = nUtilMemoria::PegarMemoriaAlocada();
    constexpr std::size_t Tamanho = 64 * MiB;
    std::unique_ptr<char, decltype(&std::free)> Bloco(static_cast<char*>(std::malloc(Tamanho)), &std::free);
    ASSERT_TRUE(Bloco);
    // Reserving a block need not back it with memory; writing to all of it does. The comparisons
    // allow 1 MiB of slack for other heap activity.
    std::memset(Bloco.get(), 1, Tamanho);
    const UInt64 Durante = nUtilMemoria::PegarMemoriaAlocada();
    EXPECT_GE(Durante, Antes + Tamanho - MiB);
    Bloco.reset();
    nUtilMemoria::LiberarMemoriaSeAtivo();
    EXPECT_LT(nUtilMemoria::PegarMemoriaAlocada(), Durante - Tamanho + MiB);
}

}  // namespace
