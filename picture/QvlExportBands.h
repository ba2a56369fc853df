// The system writer's pixels made band by band: a planned composite goes to the host's image
// writer a block of rows at a time, each block merged, curved and encoded strip by strip in
// the cache. While the calling thread encodes one block, the worker pool makes the next ones
// (a few blocks ahead), so the composite costs little more than the codec. No whole-picture
// buffer is filled, and every byte is as from the whole composite curved and encoded at once.
#pragma once

#include <cstdint>
#include <string>

struct QvlCompositePlan;
struct QvlRgbaPixel;

// The composite of plan through the export curve (curve: curveSize entries, null for none)
// as a file of the host's image type at the host path; true when it was written.
bool QvlExport_WriteBands(const QvlCompositePlan& plan, const float* curve, int32_t curveSize,
                          const std::string& hostPath, int32_t type, float quality, bool withAlpha);

// The bytes A, R, G, B of n composite pixels: the curve over R, G and B (none when null, as
// above), then QvlExport_EncodeByte.
void QvlExport_EncodePixels(const QvlRgbaPixel* p, int64_t n, const float* curve, int32_t curveSize,
                            uint8_t* out);
