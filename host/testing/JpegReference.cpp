/*
 * Encodes and decodes JPEGs in memory through libjpeg-turbo, with a codec object made and
 * destroyed within each call. Both encoders configure a JpegMemoryWriter and end in its Finish,
 * one feeding it pixel rows and the other ready-made coefficients. The two readers start alike
 * from a memory source, but one goes on to decode pixels while the other stops after the header.
 */
#include "host/testing/JpegReference.h"

#include <cstdio>
#include <cstdlib>

#include "host/testing/JpegMemoryWriter.h"

std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t>& rgb, int w, int h,
                                const JpegLayout& l) {
    JpegMemoryWriter writer(w, h, 3, JCS_RGB);
    jpeg_compress_struct& c = writer.c;
    jpeg_set_quality(&c, l.quality, TRUE);
    // jpeg_set_colorspace resets the sampling factors and the JFIF and Adobe flags, so those
    // settings must come after it.
    if (l.grey)
        jpeg_set_colorspace(&c, JCS_GRAYSCALE);
    else {
        if (l.space == JpegSpace::RGB) jpeg_set_colorspace(&c, JCS_RGB);
        c.comp_info[0].h_samp_factor = l.hy;
        c.comp_info[0].v_samp_factor = l.vy;
        c.comp_info[1].h_samp_factor = c.comp_info[1].v_samp_factor = 1;
        c.comp_info[2].h_samp_factor = c.comp_info[2].v_samp_factor = 1;
    }
    if (l.adobe) {
        c.write_JFIF_header = FALSE;
        c.write_Adobe_marker = TRUE;
    }
    if (l.progressive) jpeg_simple_progression(&c);
    c.restart_in_rows = l.restartRows;
    return writer.WriteRows(rgb);
}

std::vector<uint8_t> EncodeGreyBlock(const int (&coef)[64], unsigned quant) {
    JpegMemoryWriter writer(8, 8, 1, JCS_GRAYSCALE);
    jpeg_compress_struct& c = writer.c;
    unsigned table[64];
    for (unsigned& q : table) q = quant;
    // Scale 100 keeps quant as given, e.g. (16 * 100 + 50) / 100 = 16; TRUE limits each entry to
    // 1..255.
    jpeg_add_quant_table(&c, 0, table, 100, TRUE);
    c.optimize_coding = TRUE;
    jvirt_barray_ptr arrays[1] = {(*c.mem->request_virt_barray)(reinterpret_cast<j_common_ptr>(&c),
                                                                JPOOL_IMAGE, TRUE, 1, 1, 1)};
    jpeg_write_coefficients(&c, arrays);
    // The array gets its memory in jpeg_write_coefficients and is encoded in jpeg_finish_compress,
    // so it must be filled between the two.
    JBLOCKARRAY rows =
        (*c.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&c), arrays[0], 0, 1, TRUE);
    for (int k = 0; k < 64; ++k) rows[0][0][k] = JCOEF(coef[k]);
    return writer.Finish();
}

std::vector<uint8_t> DecodeJpegReference(const std::vector<uint8_t>& file, int* w, int* h) {
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), file.size());
    jpeg_read_header(&d, TRUE);
    // jpeg_read_header sets a default output space, so the choice follows it; grey files also come
    // out as three channels.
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

std::vector<int> JpegLumaTable(const std::vector<uint8_t>& file) {
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), file.size());
    std::vector<int> q;
    if (jpeg_read_header(&d, TRUE) == JPEG_HEADER_OK && d.quant_tbl_ptrs[0])
        q.assign(d.quant_tbl_ptrs[0]->quantval, d.quant_tbl_ptrs[0]->quantval + 64);
    jpeg_destroy_decompress(&d);
    return q;
}
