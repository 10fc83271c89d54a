/*
 * Changes a thread's processor affinity through pthreads, reading the current set first so that
 * the replaced mask can be reported afterwards.
 */
#include "ui/nThread_U.h"

#include <pthread.h>
#include <sched.h>

#include <QString>

#include "platform/rtl/Exceptions.h"

void TnThread::SetAffinityMask(Cardinal Value) {
    constexpr int Bits = 32;
    const pthread_t Thread = Handle();
    cpu_set_t Anterior;
    CPU_ZERO(&Anterior);
    int Erro = pthread_getaffinity_np(Thread, sizeof(Anterior), &Anterior);
    if (Erro == 0) {
        cpu_set_t Novo;
        CPU_ZERO(&Novo);
        for (int I = 0; I < Bits; ++I) {
            if ((Value >> I) & 1u)
                CPU_SET(I, &Novo);
        }
        Erro = pthread_setaffinity_np(Thread, sizeof(Novo), &Novo);
    }
    if (Erro != 0) {
        FAffinityMask = 0;
        throw Exception(QStringLiteral("Error setting thread affinity mask: ") + QString::number(Erro));
    }
    Cardinal Mascara = 0;
    for (int I = 0; I < Bits; ++I) {
        if (CPU_ISSET(I, &Anterior))
            Mascara |= 1u << I;
    }
    FAffinityMask = Mascara;
}
