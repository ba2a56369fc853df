// The engine shell: application state and platform queries.
#pragma once

#include <cstdint>

// The application-active flag.
bool KivGrund_IsAppActive();
void KivGrund_SetAppActiveFlag(bool active);

// Physical memory in MB minus 70, clamped to 64..2944; 2874 when it cannot be read.
int32_t KivGrund_GetMemoryBudgetMB();
// The same rule for a given physical memory size in bytes (0 = unknown).
int32_t KivGrund_MemoryBudgetForBytes(uint64_t physicalBytes);

// One frame of the frame pump, run at once (the view's redraw request).
void KivGrund_FakeVbl();
