#pragma once
// TnThread: the framework's thread base, a platform thread with a settable processor affinity.
//
//   auto* T = new TMinhaThread;     // a TnThread created suspended
//   T->SetAffinityMask(0b0011);     // processors 0 and 1; AffinityMask() now holds the old mask
//   T->Start();
#include "platform/classes/Thread.h"
#include "platform/rtl/Types.h"

class TnThread : public TThread {
public:
    explicit TnThread(bool CreateSuspended) : TThread(CreateSuspended) {}

    const char* ClassName() const override { return "TnThread"; }

    // The mask the thread had before the last successful change (its first 32 processors).
    Cardinal AffinityMask() const { return FAffinityMask; }
    // Binds the thread (started or still waiting to start) to the processors whose bits are set.
    // On failure AffinityMask becomes 0 and Exception "Error setting thread affinity mask: <n>"
    // is raised, n being the system's error number (22 for an empty mask).
    void SetAffinityMask(Cardinal Value);

private:
    Cardinal FAffinityMask = 0;
};
