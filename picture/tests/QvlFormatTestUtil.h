// Helpers the format tests share: bytes of handles, handles of bytes, and a colour layer
// filled over a rectangle.
#pragma once

#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"

#include <cstring>
#include <vector>

namespace qvltest {

using Bytes8 = std::vector<uint8_t>;

inline Bytes8 HandleBytes(KivHandle h) {
    const uint8_t* p = KivHandle_Ptr<uint8_t>(h);
    return p ? Bytes8(p, p + KivHandle_GetSize(h)) : Bytes8();
}

inline KivHandle HandleOf(const Bytes8& b) {
    KivHandle h = KivHandle_Alloc(uint32_t(b.size()));
    if (h) std::memcpy(h->data, b.data(), b.size());
    return h;
}

// A new colour layer of the picture (current, unpacked) holding one colour over a rectangle.
inline c_QvlLayer* AddFilledLayer(c_QvlPic* pic, int x, int y, int w, int h, QvlRgbaPixel c) {
    c_QvlLayer* l = pic->NewGfxLayer();
    l->Pack(false);
    auto* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) p[yy * l->width + xx] = c;
    return l;
}

} // namespace qvltest
