// Large memory blocks, kept for reuse.
//
// A page the process touches for the first time costs a fault (tens of microseconds each in
// a virtual machine), so a fresh 192 MB buffer costs seconds before its first write is done.
// Blocks here come straight from the kernel, start on a 2 MB boundary and are advised to use
// transparent huge pages where the kernel has them (one fault per 2 MB); a freed block waits
// in a small cache for the next block of the same length, whose pages are then already there.
// The cache is bounded in blocks and bytes, oldest out first, and given back by
// KivHost_BigBlockRelease. Thread safe: the cache has a lock of its own.
#pragma once

#include <cstddef>
#include <cstdint>

// Blocks are whole multiples of this many bytes.
constexpr size_t kKivHostBigBlockUnit = size_t(2) << 20;
// The cache holds at most this many blocks.
constexpr uint32_t kKivHostBigBlockCacheBlocks = 16;

// The length a block of `bytes` takes: `bytes` rounded up to whole units (0 for 0 or a size
// that cannot be rounded). Blocks of one length serve each other.
size_t KivHost_BigBlockLength(size_t bytes);
// A block of at least `bytes`, its contents undefined; null when memory is refused.
void* KivHost_BigBlockAlloc(size_t bytes);
// The same, its first `bytes` zero.
void* KivHost_BigBlockAllocZeroed(size_t bytes);
// A block of `newBytes` holding the first min(oldBytes, newBytes) bytes of `block`, which it
// may replace (then `block` is freed); null when memory is refused, `block` left as it was.
void* KivHost_BigBlockResize(void* block, size_t oldBytes, size_t newBytes);
// Gives back a block of `bytes` (the size it was asked with): into the cache, or to the kernel.
void KivHost_BigBlockFree(void* block, size_t bytes);
// Gives every cached block back to the kernel.
void KivHost_BigBlockRelease();
// Bytes the cache holds at most: 1 GB, or an eighth of physical memory where that is less.
uint64_t KivHost_BigBlockCacheBytes();

struct KivHostBigBlockCounts {
    uint64_t mapped = 0; // blocks taken from the kernel so far
    uint64_t reused = 0; // blocks handed out again from the cache so far
    uint32_t cachedBlocks = 0;
    uint64_t cachedBytes = 0;
};
KivHostBigBlockCounts KivHost_BigBlockGetCounts();
