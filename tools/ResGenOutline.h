// Glyph outlines from FreeType for the strips: loaded at the strips' design size, split into
// contours, moved and scaled, and rendered anti-aliased into a cell.
#pragma once

#include "tools/ResGen.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <string>
#include <vector>

namespace resgen {

// Pixel box, y up from the baseline.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double Cx() const { return (x0 + x1) / 2; }
    double Cy() const { return (y0 + y1) / 2; }
    double W() const { return x1 - x0; }
    double H() const { return y1 - y0; }
};

// An outline in 26.6 pixels, its origin on the baseline.
struct Shape {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> ends; // last point of each contour
    bool Empty() const { return ends.empty(); }
    Box Bounds() const;
    // The contours whose boxes, sorted by height from the bottom, are `first` .. `last`.
    Shape Contours(int first, int last) const;
    int ContourCount() const { return int(ends.size()); }
    Box ContourBounds(int i) const; // i counted from the bottom as for Contours
    void Scale(double sx, double sy);
    void Move(double dx, double dy); // pixels
};

class FontFace {
public:
    // Opens the font and sizes it so that its capital height is `capPixels`.
    FontFace(const std::string& path, double capPixels);
    ~FontFace();
    bool Ok() const { return face_ != nullptr; }
    Shape Load(uint32_t codePoint) const; // empty when the font has no such glyph
    // Renders the shape (already placed in cell pixels, y up from the cell's bottom) into
    // the d x d cell whose top-left byte is `cell` (row stride `stride`).
    void Render(const Shape& shape, uint8_t* cell, int d, int stride) const;

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// The Debian font the strips are rendered from.
std::string FontPath();

} // namespace resgen
