/*
 * Asks the system for its clocks and memory size afresh on each call, keeping no state.
 */
#include "host/HostClock.h"

#include <time.h>
#include <unistd.h>

double KivHost_MonotonicSeconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

uint64_t KivHost_MonotonicMicroseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Integer division drops the part microsecond: 2 s and 1999 ns give 2000001.
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

double KivHost_WallSecondsSince1970() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

uint64_t KivHost_PhysicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 on failure, which the unsigned casts below would turn into a huge number.
    if (pages <= 0 || size <= 0) return 0;
    return uint64_t(pages) * uint64_t(size);
}
