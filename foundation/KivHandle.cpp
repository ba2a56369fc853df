#include "foundation/KivHandle.h"

#include "host/HostBigBlocks.h"
#include "host/HostSanitizer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

// The table is static storage, so it is usable even before KivHandle_InitTable and after
// KivHandle_FreeAll: a late free (say from a static destructor) finds an empty slot.
KivHandleSlot gSlots[kKivHandleSlots];
std::mutex gTableMutex;
// One bit per slot, set while the slot is in use (guarded by the mutex): the search for the
// lowest free slot reads 32 words instead of 2048 data pointers.
constexpr uint32_t kWords = kKivHandleSlots / 64;
uint64_t gUsed[kWords];

// Lowest free slot index, or kKivHandleSlots when the table is full. Caller holds the mutex.
uint32_t LowestFreeSlot() {
    for (uint32_t w = 0; w < kWords; ++w) {
        if (~gUsed[w]) return w * 64 + uint32_t(std::countr_one(gUsed[w]));
    }
    return kKivHandleSlots;
}

void MarkUsed(uint32_t i, bool used) {
    const uint64_t bit = uint64_t(1) << (i % 64);
    gUsed[i / 64] = used ? (gUsed[i / 64] | bit) : (gUsed[i / 64] & ~bit);
}

bool ValidLength(uint64_t n) {
    return n <= kKivHandleMaxSize;
}

uint32_t UsableOf(const KivHandleSlot* h) {
    return h->allocated - kKivHandleSlack;
}

// The slack is no caller's to touch: under AddressSanitizer it is poisoned, so that a read or
// write past a handle's usable length is reported as it would be past a malloc block's end.
void PoisonSlack(void* block, uint32_t bytes) {
    KivHost_PoisonBytes(static_cast<uint8_t*>(block) + (bytes - kKivHandleSlack), kKivHandleSlack);
}

void UnpoisonSlack(void* block, uint32_t bytes) {
    KivHost_UnpoisonBytes(static_cast<uint8_t*>(block) + (bytes - kKivHandleSlack),
                          kKivHandleSlack);
}

// Blocks of this many bytes or more (pixel buffers, composites, undo copies) are the host's
// big blocks: reused while their pages are still there, on huge pages. Under the sanitizers
// every block is malloc's, so that a read past a block's end is still caught.
constexpr uint32_t kBigLeast = 4u << 20;

bool IsBig(uint32_t allocated) {
    return !kKivHostUnderSanitizer && allocated >= kBigLeast;
}

void* NewBlock(uint32_t bytes, bool zeroed) {
    if (IsBig(bytes))
        return zeroed ? KivHost_BigBlockAllocZeroed(bytes) : KivHost_BigBlockAlloc(bytes);
    return zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
}

void FreeBlock(void* block, uint32_t bytes) {
    if (IsBig(bytes))
        KivHost_BigBlockFree(block, bytes);
    else
        std::free(block);
}

// The block moved to `bytes`, its usable bytes kept up to the smaller length; null when memory
// is refused (the old block stays).
void* ResizeBlock(void* block, uint32_t old, uint32_t bytes) {
    if (IsBig(old) != IsBig(bytes)) {
        void* fresh = NewBlock(bytes, false);
        if (!fresh) return nullptr;
        std::memcpy(fresh, block, std::min(old, bytes) - kKivHandleSlack);
        FreeBlock(block, old);
        return fresh;
    }
    return IsBig(bytes) ? KivHost_BigBlockResize(block, old, bytes) : std::realloc(block, bytes);
}

KivHandle AllocBlock(uint32_t n, bool zeroed) {
    if (n == 0) n = 1;
    if (!ValidLength(n)) return nullptr;
    const uint32_t bytes = n + kKivHandleSlack;
    void* block = NewBlock(bytes, zeroed);
    if (!block) return nullptr;
    PoisonSlack(block, bytes);
    {
        std::lock_guard<std::mutex> lock(gTableMutex);
        const uint32_t i = LowestFreeSlot();
        if (i < kKivHandleSlots) {
            gSlots[i] = {block, bytes};
            MarkUsed(i, true);
            return &gSlots[i];
        }
    }
    FreeBlock(block, bytes); // table full: give the block back, take no slot
    return nullptr;
}

} // namespace

void KivHandle_InitTable() {
    {
        std::lock_guard<std::mutex> lock(gTableMutex);
        for (auto& s : gSlots) {
            if (s.data) FreeBlock(s.data, s.allocated);
            s = {nullptr, 0};
        }
        for (auto& w : gUsed) w = 0;
    }
    KivHost_BigBlockRelease();
}

KivHandle KivHandle_Alloc(uint32_t n) {
    return AllocBlock(n, false);
}

KivHandle KivHandle_AllocZeroed(uint32_t n) {
    return AllocBlock(n, true);
}

uint32_t KivHandle_GetSize(KivHandle h) {
    return (h && h->data) ? UsableOf(h) : 0;
}

bool KivHandle_Resize(KivHandle h, uint32_t n) {
    if (!h || !h->data) return false;
    if (n == 0) n = 1;
    if (!ValidLength(n)) return false;
    if (n == UsableOf(h)) return true;
    const uint32_t bytes = n + kKivHandleSlack;
    // The old slack may become usable bytes of a block resized in place.
    UnpoisonSlack(h->data, h->allocated);
    void* block = ResizeBlock(h->data, h->allocated, bytes);
    if (!block) {
        PoisonSlack(h->data, h->allocated);
        return false;
    }
    PoisonSlack(block, bytes);
    std::lock_guard<std::mutex> lock(gTableMutex);
    h->data = block;
    h->allocated = bytes;
    return true;
}

bool KivHandle_Grow(KivHandle h, int32_t delta) {
    if (!h || !h->data) return false;
    const int64_t n = int64_t(UsableOf(h)) + delta;
    if (n <= 0 || !ValidLength(uint64_t(n))) return false;
    return KivHandle_Resize(h, uint32_t(n));
}

bool KivHandle_GrowZeroed(KivHandle h, uint32_t n) {
    if (!h || !h->data) return false;
    const uint32_t old = UsableOf(h);
    const uint64_t want = uint64_t(old) + n;
    if (!ValidLength(want)) return false;
    if (!KivHandle_Resize(h, uint32_t(want))) return false;
    std::memset(static_cast<uint8_t*>(h->data) + old, 0, n);
    return true;
}

void KivHandle_Clear(KivHandle h) {
    if (h && h->data) std::memset(h->data, 0, UsableOf(h));
}

KivHandle KivHandle_Duplicate(KivHandle h) {
    if (!h || !h->data) return nullptr;
    const uint32_t n = UsableOf(h);
    KivHandle d = KivHandle_Alloc(n);
    if (d) std::memcpy(d->data, h->data, n);
    return d;
}

void KivHandle_Free(KivHandle* h) {
    if (!h) return;
    if (*h && (*h)->data) {
        FreeBlock((*h)->data, (*h)->allocated);
        std::lock_guard<std::mutex> lock(gTableMutex);
        (*h)->data = nullptr;
        (*h)->allocated = 0;
        MarkUsed(uint32_t(*h - gSlots), false);
    }
    *h = nullptr;
}

void KivHandle_FreeAll() {
    for (auto& s : gSlots) {
        KivHandle h = &s;
        KivHandle_Free(&h);
    }
    KivHost_BigBlockRelease();
}

void KivHandle_AllocHook(KivHandle) {}
void KivHandle_ReleaseHook(KivHandle) {}

uint32_t KivHandle_CountLive() {
    std::lock_guard<std::mutex> lock(gTableMutex);
    uint32_t n = 0;
    for (uint64_t w : gUsed) n += uint32_t(std::popcount(w));
    return n;
}

void KivMem_Move(const void* src, void* dst, int32_t n) {
    if (n > 0) std::memmove(dst, src, size_t(n));
}

void KivMem_Zero(void* p, int32_t n) {
    if (n > 0) std::memset(p, 0, size_t(n));
}

void KivMutex_Init(KivMutex*) {}
void KivMutex_Lock(KivMutex* m) {
    m->m.lock();
}
void KivMutex_Unlock(KivMutex* m) {
    m->m.unlock();
}
void KivMutex_Destroy(KivMutex*) {}
