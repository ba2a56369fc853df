// The UI sounds' file formats, read from bytes: AVR files (a 128-byte big-endian header, then
// the samples), 16-bit stereo WAV files with the canonical 44-byte header, and the headerless
// cache a WAV becomes (its left channel as 16-bit big-endian samples, mono, 44100 Hz).
//
// The files are outside input: every count in a header is capped by the bytes the file
// holds, so a damaged file gives the samples it has, or none.
#pragma once

#include "foundation/KivLjud.h"

#include <cstddef>
#include <cstdint>

constexpr size_t kKivAvrHeader = 128;
constexpr size_t kKivWavHeader = 44;
constexpr uint32_t kKivCacheRate = 44100;

// A sample with a new owning handle of host-order samples; false (sample untouched) when the
// file holds none or memory ran out.
bool KivSound_ReadAvr(const uint8_t* file, size_t size, KivSoundSample* sample);
bool KivSound_ReadCache(const uint8_t* bytes, size_t size, KivSoundSample* sample);
// 32 zero bytes: 16 silent samples, mono, 16-bit, 44100 Hz.
bool KivSound_MakeSilence(KivSoundSample* sample);
// The cache image of a WAV file in a new handle; null when the file holds no whole frame.
KivHandle KivSound_WavToCache(const uint8_t* file, size_t size);
// Frames of a WAV file: (RIFF size - 36) / 4, at most what follows the header.
uint32_t KivSound_WavFrames(const uint8_t* file, size_t size);
