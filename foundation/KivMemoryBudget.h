// The memory budget: how many MB of pixels the program lets itself hold. The platform
// shell reports it; readers of files check sizes against it before they allocate, so it
// lives here, below every reader, over the host's physical-memory query.
#pragma once

#include <cstdint>

// Physical memory in MB minus 70, clamped to 64..2944; 2874 when it cannot be read.
int32_t KivGrund_GetMemoryBudgetMB();
// A budget of that many MB in place of the machine's, below the usual floor (0: the
// machine's again), so tests can reach the shrink rule with small pictures.
void KivGrund_SetMemoryBudgetForTests(int32_t mb);
// The same rule for a given physical memory size in bytes (0 = unknown).
int32_t KivGrund_MemoryBudgetForBytes(uint64_t physicalBytes);
