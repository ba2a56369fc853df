/*
 * Derives a clamped MB budget from the host's memory size, unless a positive test value takes its
 * place.
 */
#include "foundation/KivMemoryBudget.h"

#include "host/HostClock.h"

int32_t KivGrund_MemoryBudgetForBytes(uint64_t physicalBytes) {
    const int64_t mb = int64_t(physicalBytes >> 20);
    if (mb <= 0) return 2874;
    // Signed, so 50 MB gives -20 and is raised to 64 instead of wrapping.
    const int64_t budget = mb - 70;
    if (budget < 64) return 64;
    if (budget > 2944) return 2944;
    return int32_t(budget);
}

namespace {
int32_t gTestBudgetMB = 0;
}

int32_t KivGrund_GetMemoryBudgetMB() {
    if (gTestBudgetMB > 0) return gTestBudgetMB;
    return KivGrund_MemoryBudgetForBytes(KivHost_PhysicalMemoryBytes());
}

void KivGrund_SetMemoryBudgetForTests(int32_t mb) {
    gTestBudgetMB = mb;
}
