// TnThread::AffinityMask: the thread is bound to the mask's processors and the property keeps the
// previous mask; a refused mask raises with the system's error number and leaves 0.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>

#include "platform/rtl/Exceptions.h"
#include "tests/support/TestUtil.h"
#include "ui/nThread_U.h"

namespace {

Cardinal Mascara32(const cpu_set_t& Conjunto) {
    Cardinal M = 0;
    for (int I = 0; I < 32; ++I) {
        if (CPU_ISSET(I, &Conjunto))
            M |= 1u << I;
    }
    return M;
}

// Waits until terminated; then records the mask it ran with.
class TEspera : public TnThread {
public:
    TEspera() : TnThread(true) {}
    // Waits here, in the derived destructor, because Execute still writes to the two atomics,
    // which are destroyed right after this body.
    ~TEspera() override { TerminateAndWait(); }
    std::atomic<Cardinal> MascaraVista{0};
    std::atomic<bool> Rodando{false};

protected:
    void Execute() override {
        Rodando = true;
        while (!Terminated())
            sched_yield();
        cpu_set_t Conjunto;
        CPU_ZERO(&Conjunto);
        pthread_getaffinity_np(pthread_self(), sizeof(Conjunto), &Conjunto);
        MascaraVista = Mascara32(Conjunto);
    }
};

}  // namespace

TEST(nThread_U, AffinityMaskBindsTheThreadAndKeepsThePreviousMask) {
    cpu_set_t Processo;
    CPU_ZERO(&Processo);
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof(Processo), &Processo), 0);
    const Cardinal Herdada = Mascara32(Processo);
    ASSERT_NE(Herdada, 0u) << "no processor among the first 32";
    // Adding 1 to the complement leaves just the lowest set bit in common: 12 (1100) gives 4
    // (0100).
    const Cardinal Um = Herdada & (~Herdada + 1);  // the lowest allowed processor (1 on most machines)

    TEspera T;
    EXPECT_EQ(T.AffinityMask(), 0u);
    T.SetAffinityMask(Um);
    EXPECT_EQ(T.AffinityMask(), Herdada) << "a new thread has its creator's mask";
    T.Start();
    // A limit of ten seconds makes a thread that never starts fail the test instead of hanging it.
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!T.Rodando && std::chrono::steady_clock::now() < Limite)
        sched_yield();
    ASSERT_TRUE(T.Rodando);
    T.SetAffinityMask(Um);
    // The property gives the mask that was replaced, and that is now the Um set before Start.
    EXPECT_EQ(T.AffinityMask(), Um);
    T.Terminate();
    T.WaitFor();
    EXPECT_EQ(T.MascaraVista.load(), Um);
}

TEST(nThread_U, AnEmptyMaskRaisesError22AndLeavesZero) {
    TEspera T;
    // Leaves a mask other than 0 in the property, so the 0 at the end must come from the refused
    // call.
    T.SetAffinityMask(0xFFFFFFFFu);
    ASSERT_NE(T.AffinityMask(), 0u);
    try {
        // An empty set holds no processor to run on, which Linux refuses with EINVAL, number 22.
        T.SetAffinityMask(0);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Error setting thread affinity mask: 22"));
        EXPECT_STREQ(E.ClassName(), "Exception");
    }
    EXPECT_EQ(T.AffinityMask(), 0u);
}
