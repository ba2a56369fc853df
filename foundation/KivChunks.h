// Tagged chunk runs: the one container format of our own data files.
//
// A chunk is {u32 length including the 8-byte head, u32 tag, payload}, little-endian; a
// run holds chunks back to back and a container chunk's payload is a nested run. Every
// walk and find stops at a damaged chunk (length below 8, or running past the run) and
// never reads outside the run: the runs come from files on disk.
#pragma once

#include "host/KivBytes.h"
#include "foundation/KivHandle.h"

#include <cstdint>

constexpr uint32_t kKivChunkHead = 8;

// Makes room for a chunk of n payload bytes (plus its head) behind *pos, growing the
// handle by the needed length + 1024; *pos keeps its offset when the block moves.
bool KivChunks_Reserve(KivHandle h, uint8_t** pos, uint32_t n);
void KivChunks_Walk(const void* run, uint32_t runLength);
void KivChunks_WalkHandle(KivHandle h);
int32_t KivChunks_Validate(const void* run, uint32_t runLength);
int32_t KivChunks_ValidateHandle(KivHandle h);
// First chunk with this tag; a last chunk of length 8 in its run is never found.
const uint8_t* KivChunks_FindHeader(uint32_t tag, const void* run, uint32_t runLength);
const uint8_t* KivChunks_FindPayload(uint32_t tag, const void* run, uint32_t runLength,
                                     uint32_t* payloadLength);
// As FindPayload without handing back the length; null as well when the payload holds
// fewer than minPayload bytes, so a reader that passes what it reads cannot over-read.
const uint8_t* KivChunks_FindPayloadPtr(uint32_t tag, const void* run, uint32_t runLength,
                                        uint32_t minPayload = 0);

// Writer helpers for the common pattern: reserve, store head and payload, advance.
// Each returns false (nothing written) when the handle cannot grow.
bool KivChunks_Append(KivHandle h, uint8_t** pos, uint32_t tag, const void* payload, uint32_t n);
bool KivChunks_AppendU32(KivHandle h, uint8_t** pos, uint32_t tag, uint32_t value);
bool KivChunks_AppendFloat(KivHandle h, uint8_t** pos, uint32_t tag, float value);
// Container: BeginContainer writes the head and returns its offset from the data start
// (or -1); EndContainer stores its length from the current position and walks the nested run.
int64_t KivChunks_BeginContainer(KivHandle h, uint8_t** pos, uint32_t tag);
void KivChunks_EndContainer(KivHandle h, uint8_t* pos, int64_t start);
