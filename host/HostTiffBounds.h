// The most a TIFF's strips and tiles can decode to, by compression: a header that declares
// more than its stored bytes can hold is refused before any buffer is made.
#pragma once

#include <tiffio.h>

#include <cstdint>

namespace kivhost {

// Every strip or tile, and the picture as a whole, declares no more than its stored bytes
// can decode to; stored bytes past the end of the file do not count. Checked from the
// header and the offsets alone, before any buffer.
bool StripsCanHoldTheirSize(TIFF* tif, uint32_t sh, uint64_t fileSize);

} // namespace kivhost
