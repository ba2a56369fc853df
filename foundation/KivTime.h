// The engine's clocks: monotonic seconds for frames and events, whole seconds since the
// fixed reference date (2001-01-01 00:00:00 UTC), and the microsecond counter.
#pragma once

#include <cstdint>

double KivTime_Seconds();
double KivTime_Now();
uint32_t KivTime_SecondsSinceReference();
void KivTime_Microseconds(uint64_t* out);

// Seconds from 1970-01-01 to the reference date 2001-01-01 00:00:00 UTC.
constexpr double kKivReferenceDateUnix = 978307200.0;
// Whole seconds since the reference date for a wall-clock time in Unix seconds:
// truncated, 0 before the reference date, 4294967295 at most.
uint32_t KivTime_SecondsSinceReferenceAt(double unixSeconds);
