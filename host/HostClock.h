// Clocks and system facts of the host.
#pragma once

#include <cstdint>

// Seconds of the monotonic clock (time since an arbitrary fixed start, never going back).
double KivHost_MonotonicSeconds();
// Microseconds of the same clock.
uint64_t KivHost_MonotonicMicroseconds();
// Seconds of the wall clock since 1970-01-01 00:00:00 UTC.
double KivHost_WallSecondsSince1970();
// Physical memory in bytes; 0 when it cannot be read.
uint64_t KivHost_PhysicalMemoryBytes();
