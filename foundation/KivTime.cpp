/*
 * Passes on the host's monotonic clock and turns its wall clock into saturated whole seconds since
 * the reference date.
 */
#include "foundation/KivTime.h"

#include "host/HostClock.h"

double KivTime_Seconds() {
    return KivHost_MonotonicSeconds();
}

double KivTime_Now() {
    return KivHost_MonotonicSeconds();
}

uint32_t KivTime_SecondsSinceReferenceAt(double unixSeconds) {
    const double d = unixSeconds - kKivReferenceDateUnix;
    if (!(d > 0)) return 0; // before the reference date, or NaN
    // Converting a double outside the uint32_t range is undefined, so the cast below sees only
    // values that fit.
    if (d >= 4294967295.0) return 4294967295u;
    return uint32_t(d);
}

uint32_t KivTime_SecondsSinceReference() {
    return KivTime_SecondsSinceReferenceAt(KivHost_WallSecondsSince1970());
}

void KivTime_Microseconds(uint64_t* out) {
    if (out) *out = KivHost_MonotonicMicroseconds();
}
