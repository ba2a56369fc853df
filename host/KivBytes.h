// Byte order: in-place array swaps and explicit little- and big-endian field access.
//
// Our own files keep 32-bit words little-endian whatever the processor; foreign big-endian
// formats are swapped. Readers and writers of any file use the Get/Put helpers below,
// never a cast of a struct onto the bytes.
#pragma once

#include <cstdint>
#include <cstring>

void KivBytes_Swap16Array(void* p, uint32_t n);
void KivBytes_Swap32Array(void* p, uint32_t n);
// Little-endian data to machine order: nothing to do on the little-endian machines we build for.
void KivBytes_SwapLittle16(void* p, uint32_t n);
void KivBytes_SwapLittle32(void* p, uint32_t n);
// Called on every chunk a writer filled; the machine order is the file order, so nothing changes.
void KivBytes_FixChunkHeader(void* chunk, int n);

inline uint16_t KivBytes_GetLE16(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return uint16_t(b[0] | (b[1] << 8));
}
inline uint32_t KivBytes_GetLE32(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}
inline uint16_t KivBytes_GetBE16(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return uint16_t((b[0] << 8) | b[1]);
}
inline uint32_t KivBytes_GetBE32(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}
inline float KivBytes_GetLEFloat(const void* p) {
    uint32_t u = KivBytes_GetLE32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
inline void KivBytes_PutLE16(void* p, uint16_t v) {
    uint8_t* b = static_cast<uint8_t*>(p);
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
}
inline void KivBytes_PutLE32(void* p, uint32_t v) {
    uint8_t* b = static_cast<uint8_t*>(p);
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
    b[2] = uint8_t(v >> 16);
    b[3] = uint8_t(v >> 24);
}
inline void KivBytes_PutBE16(void* p, uint16_t v) {
    uint8_t* b = static_cast<uint8_t*>(p);
    b[0] = uint8_t(v >> 8);
    b[1] = uint8_t(v);
}
inline void KivBytes_PutBE32(void* p, uint32_t v) {
    uint8_t* b = static_cast<uint8_t*>(p);
    b[0] = uint8_t(v >> 24);
    b[1] = uint8_t(v >> 16);
    b[2] = uint8_t(v >> 8);
    b[3] = uint8_t(v);
}
inline void KivBytes_PutLEFloat(void* p, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    KivBytes_PutLE32(p, u);
}
