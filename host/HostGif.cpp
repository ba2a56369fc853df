// GIF through giflib: the first frame on the logical screen, its transparent index (from
// the graphics control block before it) as alpha 0; the screen outside the frame is clear.
#include "host/HostImageCodecs.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace kivhost {

namespace {

// A read cursor over the caller's bytes, which are not copied; pos never exceeds size.
struct Source {
    const uint8_t* data;
    size_t size, pos;
};

// The callback giflib pulls its input through. With 10 bytes left and 255 asked for, it copies 10
// and returns 10; giflib takes the short count as a read error.
int Read(GifFileType* gif, GifByteType* out, int n) {
    Source* s = static_cast<Source*>(gif->UserData);
    const size_t k = std::min(size_t(n < 0 ? 0 : n), s->size - s->pos);
    std::memcpy(out, s->data + s->pos, k);
    s->pos += k;
    return int(k);
}

// Closes the decoder on every way out, an exception included. giflib keeps the address of src, so
// an object of this type must stay where it was built and not be copied.
struct Gif {
    Source src;
    GifFileType* gif = nullptr;
    Gif(const uint8_t* data, size_t size) : src{data, size, 0} {
        int err = 0;
        gif = DGifOpen(&src, Read, &err);
    }
    ~Gif() {
        int err = 0;
        if (gif) DGifCloseFile(gif, &err);
    }
};

// Skips to the first image descriptor; the transparent index of its control block or -1.
bool FindFirstImage(GifFileType* gif, int* transparent) {
    *transparent = -1;
    // Each turn handles one record. Reaching the trailer before an image means there is nothing to
    // decode.
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
        if (type == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) != GIF_ERROR;
        if (type == TERMINATE_RECORD_TYPE) return false;
        if (type != EXTENSION_RECORD_TYPE) return false;
        int code = 0;
        GifByteType* ext = nullptr;
        if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return false;
        // The first byte of an extension block is its length and the payload follows; a graphics
        // control block needs 4 bytes. When several precede the image, the last one read decides,
        // and giflib reports -1 for no transparency.
        if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
            GraphicsControlBlock gcb;
            if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK)
                *transparent = gcb.TransparentColor;
        }
        // The remaining sub-blocks must be consumed before the next record type can be read; ext
        // becomes null at the end.
        while (ext) {
            if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return false;
        }
    }
}

// Writes only the non-transparent pixels, so everything else keeps what out held before the call.
bool ReadFrame(GifFileType* gif, int transparent, const FloatImage& out) {
    const GifImageDesc& d = gif->Image;
    // The frame's own colour table takes precedence over the screen's.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0) return false;
    std::vector<GifPixelType> line(size_t(d.Width));
    // Interlaced rows arrive in four passes.
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    // An interlaced frame of 10 rows arrives as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    const int passes = d.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = d.Interlace ? kStart[pass] : 0, step = d.Interlace ? kStep[pass] : 1;
        for (int row = start; row < d.Height; row += step) {
            if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return false;
            const int y = d.Top + row;
            // Rows below the screen are still decoded, because the lines come in sequence and
            // later interlace passes may hold visible ones.
            if (y >= out.height) continue;
            float* o = out.Row(y);
            for (int i = 0; i < d.Width && d.Left + i < out.width; ++i) {
                float* p = o + size_t(d.Left + i) * 4;
                const int index = line[size_t(i)];
                if (index == transparent) continue; // stays clear
                // An index outside the table leaves the colour untouched but still becomes opaque.
                if (map && index < map->ColorCount) {
                    const GifColorType& c = map->Colors[index];
                    p[0] = c.Red * kByteScale;
                    p[1] = c.Green * kByteScale;
                    p[2] = c.Blue * kByteScale;
                }
                p[3] = 1.0f;
            }
        }
    }
    return true;
}

} // namespace

bool GifProbe(const uint8_t* data, size_t size, int32_t* w, int32_t* h) {
    Gif g(data, size);
    if (!g.gif) return false;
    *w = g.gif->SWidth;
    *h = g.gif->SHeight;
    return *w > 0 && *h > 0;
}

bool GifDecode(const uint8_t* data, size_t size, const FloatImage& out) {
    try {
        Gif g(data, size);
        int transparent = -1;
        // The buffer must have exactly the size of the logical screen, the one GifProbe reports.
        if (!g.gif || g.gif->SWidth != out.width || g.gif->SHeight != out.height) return false;
        if (!FindFirstImage(g.gif, &transparent)) return false;
        return ReadFrame(g.gif, transparent, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace kivhost
