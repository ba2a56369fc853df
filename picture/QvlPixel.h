// Pixel formats of the picture model: colour pixels of four floats in linear light with
// straight alpha (values may leave 0..1), and mono pixels of one float (for masks 0 means
// fully selected or affected, 1 untouched).
#pragma once

struct QvlRgbaPixel {
    float r, g, b, a;
};
using QvlMonoPixel = float;
