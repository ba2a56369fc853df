// Test helpers over libjpeg-turbo: encode fixtures with a chosen layout, and decode them
// with the library as the reference for the engine's own decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

struct JpegLayout {
    int hy = 2, vy = 2; // luma sampling factors (chroma 1 x 1)
    bool grey = false;  // one component
    bool progressive = false;
    int restartRows = 0; // restart interval in MCU rows, 0 none
    int quality = 90;
};

// A compressor writing into memory; Finish ends the file and hands its bytes back.
struct JpegMemoryWriter {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    JpegMemoryWriter() {
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        jpeg_mem_dest(&c, &out, &size);
    }
    std::vector<uint8_t> Finish() {
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        std::vector<uint8_t> file(out, out + size);
        free(out);
        return file;
    }
};

// rgb: w x h x 3 bytes (for grey, the R byte of each pixel is used).
inline std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t>& rgb, int w, int h,
                                       const JpegLayout& l = {}) {
    JpegMemoryWriter writer;
    jpeg_compress_struct& c = writer.c;
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, l.quality, TRUE);
    if (l.grey)
        jpeg_set_colorspace(&c, JCS_GRAYSCALE);
    else {
        c.comp_info[0].h_samp_factor = l.hy;
        c.comp_info[0].v_samp_factor = l.vy;
        c.comp_info[1].h_samp_factor = c.comp_info[1].v_samp_factor = 1;
        c.comp_info[2].h_samp_factor = c.comp_info[2].v_samp_factor = 1;
    }
    if (l.progressive) jpeg_simple_progression(&c);
    c.restart_in_rows = l.restartRows;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(&rgb[size_t(c.next_scanline) * w * 3]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    return writer.Finish();
}

// A one-block 8 x 8 grey baseline file holding the given quantised coefficients (natural
// order) and a flat quantisation table, with Huffman tables fitted to the values.
inline std::vector<uint8_t> EncodeGreyBlock(const int (&coef)[64], unsigned quant) {
    JpegMemoryWriter writer;
    jpeg_compress_struct& c = writer.c;
    c.image_width = c.image_height = 8;
    c.input_components = 1;
    c.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    unsigned table[64];
    for (unsigned& q : table) q = quant;
    jpeg_add_quant_table(&c, 0, table, 100, TRUE);
    c.optimize_coding = TRUE;
    jvirt_barray_ptr arrays[1] = {(*c.mem->request_virt_barray)(reinterpret_cast<j_common_ptr>(&c),
                                                                JPOOL_IMAGE, TRUE, 1, 1, 1)};
    jpeg_write_coefficients(&c, arrays);
    JBLOCKARRAY rows =
        (*c.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&c), arrays[0], 0, 1, TRUE);
    for (int k = 0; k < 64; ++k) rows[0][0][k] = JCOEF(coef[k]);
    return writer.Finish();
}

// RGB bytes, w x h x 3.
inline std::vector<uint8_t> DecodeJpegReference(const std::vector<uint8_t>& file, int* w, int* h) {
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), file.size());
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    *w = int(d.output_width);
    *h = int(d.output_height);
    std::vector<uint8_t> rgb(size_t(*w) * *h * 3);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = &rgb[size_t(d.output_scanline) * *w * 3];
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return rgb;
}
