#include "host/HostBigBlocks.h"

#include "host/HostClock.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

struct Block {
    void* p;
    size_t length;
};

// Plain statics, so a free from a static destructor still finds a usable cache.
std::mutex gLock;
Block gCache[kKivHostBigBlockCacheBlocks]; // oldest first
uint32_t gCached = 0;
uint64_t gCachedBytes = 0;
uint64_t gMapped = 0;
uint64_t gReused = 0;

// A fresh zero mapping of `length` bytes (whole units) starting on a unit boundary: a unit
// more is mapped and the ends beyond the boundaries given back. Null when refused.
void* MapAligned(size_t length) {
    const size_t span = length + kKivHostBigBlockUnit;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = uintptr_t(raw);
    const uintptr_t first =
        (start + kKivHostBigBlockUnit - 1) & ~uintptr_t(kKivHostBigBlockUnit - 1);
    const uintptr_t end = first + length;
    if (first > start) munmap(raw, first - start);
    if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
    void* p = reinterpret_cast<void*>(first);
    madvise(p, length, MADV_HUGEPAGE); // refused without huge pages: small pages then
    return p;
}

// A new block from the kernel; when refused, the cache is given back and it is asked again.
void* Map(size_t length) {
    void* p = MapAligned(length);
    if (!p) {
        KivHost_BigBlockRelease();
        p = MapAligned(length);
    }
    if (p) {
        std::lock_guard<std::mutex> lock(gLock);
        ++gMapped;
    }
    return p;
}

// The newest cached block of exactly `length`, taken out of the cache; null when none.
void* TakeCached(size_t length) {
    std::lock_guard<std::mutex> lock(gLock);
    for (uint32_t i = gCached; i-- > 0;) {
        if (gCache[i].length != length) continue;
        void* p = gCache[i].p;
        std::copy(gCache + i + 1, gCache + gCached, gCache + i);
        --gCached;
        gCachedBytes -= length;
        ++gReused;
        return p;
    }
    return nullptr;
}

} // namespace

size_t KivHost_BigBlockLength(size_t bytes) {
    if (bytes == 0 || bytes > SIZE_MAX - 2 * kKivHostBigBlockUnit) return 0;
    return (bytes + kKivHostBigBlockUnit - 1) & ~(kKivHostBigBlockUnit - 1);
}

void* KivHost_BigBlockAlloc(size_t bytes) {
    const size_t length = KivHost_BigBlockLength(bytes);
    if (length == 0) return nullptr;
    if (void* p = TakeCached(length)) return p;
    return Map(length);
}

void* KivHost_BigBlockAllocZeroed(size_t bytes) {
    const size_t length = KivHost_BigBlockLength(bytes);
    if (length == 0) return nullptr;
    if (void* p = TakeCached(length)) {
        std::memset(p, 0, bytes);
        return p;
    }
    return Map(length); // fresh from the kernel: already zero
}

void* KivHost_BigBlockResize(void* block, size_t oldBytes, size_t newBytes) {
    if (!block) return KivHost_BigBlockAlloc(newBytes);
    if (KivHost_BigBlockLength(newBytes) == 0) return nullptr;
    if (KivHost_BigBlockLength(newBytes) == KivHost_BigBlockLength(oldBytes)) return block;
    // Moved even when shrinking: the larger block then stays whole in the cache for the next
    // buffer of its size (a composite is made in floats, then shrunk to bytes).
    void* fresh = KivHost_BigBlockAlloc(newBytes);
    if (!fresh) return nullptr;
    std::memcpy(fresh, block, std::min(oldBytes, newBytes));
    KivHost_BigBlockFree(block, oldBytes);
    return fresh;
}

void KivHost_BigBlockFree(void* block, size_t bytes) {
    const size_t length = KivHost_BigBlockLength(bytes);
    if (!block || length == 0) return;
    Block out[kKivHostBigBlockCacheBlocks + 1];
    uint32_t n = 0;
    {
        std::lock_guard<std::mutex> lock(gLock);
        const uint64_t most = KivHost_BigBlockCacheBytes();
        if (length > most) {
            out[n++] = {block, length};
        } else {
            while (gCached == kKivHostBigBlockCacheBlocks || gCachedBytes + length > most) {
                out[n++] = gCache[0];
                gCachedBytes -= gCache[0].length;
                std::copy(gCache + 1, gCache + gCached, gCache);
                --gCached;
            }
            gCache[gCached++] = {block, length};
            gCachedBytes += length;
        }
    }
    for (uint32_t i = 0; i < n; ++i) munmap(out[i].p, out[i].length); // outside the lock
}

void KivHost_BigBlockRelease() {
    Block out[kKivHostBigBlockCacheBlocks];
    uint32_t n = 0;
    {
        std::lock_guard<std::mutex> lock(gLock);
        n = gCached;
        std::copy(gCache, gCache + gCached, out);
        gCached = 0;
        gCachedBytes = 0;
    }
    for (uint32_t i = 0; i < n; ++i) munmap(out[i].p, out[i].length);
}

uint64_t KivHost_BigBlockCacheBytes() {
    static const uint64_t most = [] {
        const uint64_t physical = KivHost_PhysicalMemoryBytes();
        const uint64_t gb = uint64_t(1) << 30;
        return physical > 0 ? std::min(gb, physical / 8) : gb;
    }();
    return most;
}

KivHostBigBlockCounts KivHost_BigBlockGetCounts() {
    std::lock_guard<std::mutex> lock(gLock);
    KivHostBigBlockCounts c;
    c.mapped = gMapped;
    c.reused = gReused;
    c.cachedBlocks = gCached;
    c.cachedBytes = gCachedBytes;
    return c;
}
