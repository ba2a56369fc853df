/*
 * Reads and writes runs of tagged chunks in memory. Reading goes through Scan, which hops from
 * head to head by the stored length and checks that length before a callback sees the chunk.
 * Writing appends at a position the caller holds: Reserve may move the block, so it takes the
 * position by address and rebuilds it, and open containers are remembered by offset. The array
 * swappers work on plain buffers, apart from the chunk code.
 */
#include "foundation/KivChunks.h"

#include <cstring>

// Through memcpy: foreign formats put their arrays at any offset of a file buffer, and a
// cast to a wider pointer there would be a misaligned access.
void KivBytes_Swap16Array(void* p, uint32_t n) {
    uint8_t* b = static_cast<uint8_t*>(p);
    // n counts elements, not bytes, so 2 * n bytes are rewritten in place.
    for (uint32_t i = 0; i < n; ++i, b += 2) {
        uint16_t v;
        std::memcpy(&v, b, 2);
        // The operands widen to int, and the cast drops the bits shifted above 16: 0x1234 becomes
        // 0x3412.
        v = uint16_t((v >> 8) | (v << 8));
        std::memcpy(b, &v, 2);
    }
}

void KivBytes_Swap32Array(void* p, uint32_t n) {
    uint8_t* b = static_cast<uint8_t*>(p);
    for (uint32_t i = 0; i < n; ++i, b += 4) {
        uint32_t v;
        std::memcpy(&v, b, 4);
        v = __builtin_bswap32(v);
        std::memcpy(b, &v, 4);
    }
}

void KivBytes_SwapLittle16(void*, uint32_t) {}
void KivBytes_SwapLittle32(void*, uint32_t) {}
void KivBytes_FixChunkHeader(void*, int) {}

namespace {

// Visits chunks while their start lies at or before end - 8 (walk bound) or strictly
// before it (find bound); stops at the first damaged chunk. Returns the first chunk for
// which f returns true, or null.
template <typename F>
const uint8_t* Scan(const void* run, uint32_t runLength, bool findBound, F&& f) {
    if (!run || runLength < kKivChunkHead) return nullptr;
    const uint8_t* base = static_cast<const uint8_t*>(run);
    const uint64_t last = uint64_t(runLength) - kKivChunkHead;
    uint64_t off = 0;
    // In a 24-byte run of chunks of 16 and 8 bytes, last is 16: the walk bound still visits the
    // chunk at 16, the find bound does not.
    while (findBound ? off < last : off <= last) {
        const uint32_t len = KivBytes_GetLE32(base + off);
        // A length of 0 would keep the loop in place for ever, and one past the run would let f
        // read outside it. off is 64-bit, so the sum cannot wrap.
        if (len < kKivChunkHead || off + len > runLength) break;
        if (f(base + off, len)) return base + off;
        off += len;
    }
    return nullptr;
}

} // namespace

bool KivChunks_Reserve(KivHandle h, uint8_t** pos, uint32_t n) {
    if (!h || !h->data || !pos) return false;
    const uint64_t offset = uint64_t(*pos - static_cast<uint8_t*>(h->data));
    const uint64_t needed = offset + n + kKivChunkHead;
    if (KivHandle_GetSize(h) >= needed) return true;
    // The extra 1024 bytes serve later small chunks without another resize, so the handle's size
    // runs ahead of what is written. At offset 100 with n = 4, 112 bytes are needed and 1136
    // requested.
    const uint64_t want = needed + 1024;
    if (want > kKivHandleMaxSize) return false;
    // The old *pos may point into a block that has moved, so it is rebuilt from the offset taken
    // before the resize.
    const bool ok = KivHandle_Resize(h, uint32_t(want));
    *pos = static_cast<uint8_t*>(h->data) + offset;
    return ok;
}

void KivChunks_Walk(const void* run, uint32_t runLength) {
    Scan(run, runLength, false, [](const uint8_t*, uint32_t) { return false; });
}

void KivChunks_WalkHandle(KivHandle h) {
    if (h && h->data) KivChunks_Walk(h->data, KivHandle_GetSize(h));
}

int32_t KivChunks_Validate(const void* run, uint32_t runLength) {
    if (!run || runLength < kKivChunkHead) return -1;
    KivChunks_Walk(run, runLength);
    return 0;
}

int32_t KivChunks_ValidateHandle(KivHandle h) {
    if (!h || !h->data) return -1;
    return KivChunks_Validate(h->data, KivHandle_GetSize(h));
}

const uint8_t* KivChunks_FindHeader(uint32_t tag, const void* run, uint32_t runLength) {
    return Scan(run, runLength, true,
                [tag](const uint8_t* c, uint32_t) { return KivBytes_GetLE32(c + 4) == tag; });
}

const uint8_t* KivChunks_FindPayload(uint32_t tag, const void* run, uint32_t runLength,
                                     uint32_t* payloadLength) {
    const uint8_t* c = KivChunks_FindHeader(tag, run, runLength);
    // Scan accepts no length below 8, so the subtraction cannot wrap; a miss reports 0.
    if (payloadLength) *payloadLength = c ? KivBytes_GetLE32(c) - kKivChunkHead : 0;
    return c ? c + kKivChunkHead : nullptr;
}

const uint8_t* KivChunks_FindPayloadPtr(uint32_t tag, const void* run, uint32_t runLength,
                                        uint32_t minPayload) {
    uint32_t len = 0;
    const uint8_t* p = KivChunks_FindPayload(tag, run, runLength, &len);
    return (p && len >= minPayload) ? p : nullptr;
}

bool KivChunks_Append(KivHandle h, uint8_t** pos, uint32_t tag, const void* payload, uint32_t n) {
    // The length field is 32 bits and includes the head: n = 0xFFFFFFF8 would wrap it to 0.
    if (uint64_t(n) + kKivChunkHead > UINT32_MAX) return false;
    if (!KivChunks_Reserve(h, pos, n)) return false;
    KivBytes_PutLE32(*pos, n + kKivChunkHead);
    KivBytes_PutLE32(*pos + 4, tag);
    // The test lets a caller pass a null payload with n = 0, which memcpy does not allow.
    if (n) std::memcpy(*pos + kKivChunkHead, payload, n);
    KivBytes_FixChunkHeader(*pos, 4);
    *pos += n + kKivChunkHead;
    return true;
}

bool KivChunks_AppendU32(KivHandle h, uint8_t** pos, uint32_t tag, uint32_t value) {
    uint8_t b[4];
    KivBytes_PutLE32(b, value);
    return KivChunks_Append(h, pos, tag, b, 4);
}

bool KivChunks_AppendFloat(KivHandle h, uint8_t** pos, uint32_t tag, float value) {
    uint8_t b[4];
    KivBytes_PutLEFloat(b, value);
    return KivChunks_Append(h, pos, tag, b, 4);
}

int64_t KivChunks_BeginContainer(KivHandle h, uint8_t** pos, uint32_t tag) {
    if (!KivChunks_Reserve(h, pos, 0)) return -1;
    // An offset survives the block moving while nested chunks are appended; a pointer would not.
    const int64_t start = *pos - static_cast<uint8_t*>(h->data);
    // Until EndContainer stores the real length, the head describes a valid empty container.
    KivBytes_PutLE32(*pos, kKivChunkHead);
    KivBytes_PutLE32(*pos + 4, tag);
    *pos += kKivChunkHead;
    return start;
}

void KivChunks_EndContainer(KivHandle h, uint8_t* pos, int64_t start) {
    if (start < 0) return;
    uint8_t* c = static_cast<uint8_t*>(h->data) + start;
    // The head counts too: a container with one AppendU32 chunk gets 8 + 12 = 20.
    const uint32_t len = uint32_t(pos - c);
    KivBytes_PutLE32(c, len);
    KivBytes_FixChunkHeader(c, 4);
    KivChunks_Walk(c + kKivChunkHead, len - kKivChunkHead);
}
