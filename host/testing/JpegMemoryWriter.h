// A libjpeg-turbo compressor writing into memory, for fixtures. It shows the library's own
// types, so only host/ (its tests and test support) includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

// A compressor writing into memory; Finish ends the file and hands its bytes back.
struct JpegMemoryWriter {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // A w x h picture of `components` samples per pixel in colour space `in`, libjpeg-turbo's
    // defaults set.
    JpegMemoryWriter(int w, int h, int components, J_COLOR_SPACE in) {
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        jpeg_mem_dest(&c, &out, &size);
        c.image_width = JDIMENSION(w);
        c.image_height = JDIMENSION(h);
        c.input_components = components;
        c.in_color_space = in;
        jpeg_set_defaults(&c);
    }
    // Compresses rows of c.input_components samples per pixel, then finishes.
    std::vector<uint8_t> WriteRows(const std::vector<uint8_t>& samples) {
        jpeg_start_compress(&c, TRUE);
        const size_t stride = size_t(c.image_width) * c.input_components;
        while (c.next_scanline < c.image_height) {
            JSAMPROW row = const_cast<uint8_t*>(&samples[c.next_scanline * stride]);
            jpeg_write_scanlines(&c, &row, 1);
        }
        return Finish();
    }
    std::vector<uint8_t> Finish() {
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        std::vector<uint8_t> file(out, out + size);
        free(out);
        return file;
    }
};
