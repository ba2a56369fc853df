// A libpng writer into memory, for fixtures. It shows the library's own types, so only host/
// (its tests and test support) includes it.
#pragma once

#include <cstdint>
#include <vector>

#include <png.h>

// Set the header and chunks on png and info, write the rows, then Finish.
struct PngMemoryWriter {
    png_structp png;
    png_infop info;
    std::vector<uint8_t> out;
    PngMemoryWriter() {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        info = png_create_info_struct(png);
        png_set_write_fn(
            png, &out,
            [](png_structp p, png_bytep d, png_size_t n) {
                auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
                v->insert(v->end(), d, d + n);
            },
            nullptr);
    }
    std::vector<uint8_t> Finish() {
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        return std::move(out);
    }
};
