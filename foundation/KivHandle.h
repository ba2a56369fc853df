// Movable memory handles, raw memory moves and the engine's mutex wrappers.
//
// Every growable block (pixel buffers, file images, tables, queues, sound data) lives in a
// handle: a fixed slot of one process-wide table of 2048 slots. Holders keep the handle,
// never the block address, because a resize may move the block; re-read `data` after any
// operation that can resize. Each block carries 512 bytes of slack beyond its usable length.
#pragma once

#include <cstdint>
#include <mutex>

struct KivHandleSlot {
    void* data;         // the block, or null while the slot is free
    uint32_t allocated; // block size in bytes: usable length + 512
};
using KivHandle = KivHandleSlot*;

constexpr uint32_t kKivHandleSlots = 2048;
constexpr uint32_t kKivHandleSlack = 512;
// Largest usable length a handle can hold: the allocated size must still fit a u32.
constexpr uint32_t kKivHandleMaxSize = UINT32_MAX - kKivHandleSlack;

void KivHandle_InitTable();
KivHandle KivHandle_Alloc(uint32_t n);
KivHandle KivHandle_AllocZeroed(uint32_t n);
uint32_t KivHandle_GetSize(KivHandle h);
bool KivHandle_Resize(KivHandle h, uint32_t n);
bool KivHandle_Grow(KivHandle h, int32_t delta);
bool KivHandle_GrowZeroed(KivHandle h, uint32_t n);
void KivHandle_Clear(KivHandle h);
KivHandle KivHandle_Duplicate(KivHandle h);
void KivHandle_Free(KivHandle* h);
void KivHandle_FreeAll();
void KivHandle_AllocHook(KivHandle h);
void KivHandle_ReleaseHook(KivHandle h);

// Number of slots in use; for tests and leak checks.
uint32_t KivHandle_CountLive();

// Typed view of a handle's bytes (null for a null handle).
template <typename T> inline T* KivHandle_Ptr(KivHandle h) {
    return h ? static_cast<T*>(h->data) : nullptr;
}

// Overlap-safe copy; note the argument order: source first. n <= 0 copies nothing.
void KivMem_Move(const void* src, void* dst, int32_t n);
// n <= 0 clears nothing.
void KivMem_Zero(void* p, int32_t n);

struct KivMutex {
    std::mutex m;
};
void KivMutex_Init(KivMutex* m);
void KivMutex_Lock(KivMutex* m);
void KivMutex_Unlock(KivMutex* m);
void KivMutex_Destroy(KivMutex* m);
