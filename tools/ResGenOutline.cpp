/*
 * Turns font glyphs into editable outlines and draws them as grey coverage into square cells. A
 * face is opened and sized once, from the measured height of its 'H'; Load then copies a glyph out
 * of FreeType into a Shape, which can be split, scaled and moved without the face. Render needs
 * the face object again, for its FreeType library. Coordinates stay in 1/64 pixel throughout,
 * while boxes and Move use whole pixels as doubles.
 */
#include "tools/ResGenOutline.h"

#include FT_BBOX_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace resgen {

namespace {

constexpr double k26_6 = 64.0;

// Borrows the shape's arrays without copying, so the result is valid only while `s` lives and its
// vectors are not resized. The casts are there because FT_Outline has no const form.
FT_Outline View(const Shape& s) {
    FT_Outline o{};
    o.n_contours = short(s.ends.size());
    o.n_points = short(s.points.size());
    o.points = const_cast<FT_Vector*>(s.points.data());
    o.tags = const_cast<char*>(s.tags.data());
    o.contours = const_cast<short*>(s.ends.data());
    o.flags = FT_OUTLINE_NONE;
    return o;
}

Box BoxOf(const FT_Outline& o) {
    FT_BBox b{};
    FT_Outline_Get_BBox(const_cast<FT_Outline*>(&o), &b);
    return {b.xMin / k26_6, b.yMin / k26_6, b.xMax / k26_6, b.yMax / k26_6};
}

// Contour i as a shape of its own.
Shape OneContour(const Shape& s, int i) {
    Shape c;
    // `ends` holds inclusive indexes: with ends {3, 9}, contour 1 is points 4 to 9.
    const int first = i == 0 ? 0 : s.ends[size_t(i) - 1] + 1;
    for (int p = first; p <= s.ends[size_t(i)]; ++p) {
        c.points.push_back(s.points[size_t(p)]);
        c.tags.push_back(s.tags[size_t(p)]);
    }
    c.ends.push_back(short(c.points.size() - 1));
    return c;
}

// Contour indexes sorted bottom to top by their boxes' centres.
std::vector<int> BottomUp(const Shape& s) {
    std::vector<int> order(s.ends.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so contours with centres at equal height keep the outline's order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return OneContour(s, a).Bounds().Cy() < OneContour(s, b).Bounds().Cy();
    });
    return order;
}

} // namespace

Box Shape::Bounds() const {
    if (Empty()) return {};
    return BoxOf(View(*this));
}

Box Shape::ContourBounds(int i) const {
    return OneContour(*this, BottomUp(*this)[size_t(i)]).Bounds();
}

Shape Shape::Contours(int first, int last) const {
    const std::vector<int> order = BottomUp(*this);
    // `last` is inclusive, hence the + 1; both must lie within 0 .. ContourCount() - 1, which is
    // not checked.
    std::vector<int> keep(order.begin() + first, order.begin() + last + 1);
    std::sort(keep.begin(), keep.end()); // keep the outline's own contour order
    Shape out;
    for (int i : keep) {
        const Shape c = OneContour(*this, i);
        // Contour ends restart at 0 in `c`, so they shift by the points already in `out`: after 4
        // points, an end of 5 becomes 9.
        const short base = short(out.points.size());
        out.points.insert(out.points.end(), c.points.begin(), c.points.end());
        out.tags.insert(out.tags.end(), c.tags.begin(), c.tags.end());
        out.ends.push_back(short(base + c.ends[0]));
    }
    return out;
}

void Shape::Scale(double sx, double sy) {
    for (FT_Vector& p : points) {
        p.x = FT_Pos(std::lround(p.x * sx));
        p.y = FT_Pos(std::lround(p.y * sy));
    }
}

void Shape::Move(double dx, double dy) {
    // Rounded once for the whole shape, so that moving it cannot distort it.
    const FT_Pos mx = FT_Pos(std::lround(dx * k26_6)), my = FT_Pos(std::lround(dy * k26_6));
    for (FT_Vector& p : points) p.x += mx, p.y += my;
}

FontFace::FontFace(const std::string& path, double capPixels) {
    if (FT_Init_FreeType(&library_) != 0) return;
    if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
        face_ = nullptr;
        return;
    }
    // The capital height in font units, from 'H'.
    if (FT_Load_Char(face_, 'H', FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) {
        FT_Done_Face(face_);
        face_ = nullptr;
        return;
    }
    FT_BBox b{};
    FT_Outline_Get_BBox(&face_->glyph->outline, &b);
    // For example, an 'H' 1500 units high in a 2048-unit em, wanted 30 pixels high, needs an em of
    // 40.96 pixels. At 72 dpi a point is a pixel.
    const double em = capPixels * face_->units_per_EM / double(b.yMax);
    FT_Set_Char_Size(face_, 0, FT_F26Dot6(std::lround(em * k26_6)), 72, 72);
}

FontFace::~FontFace() {
    // The face goes first, because closing the library also destroys its faces.
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
}

Shape FontFace::Load(uint32_t codePoint) const {
    Shape s;
    // Index 0 is the font's missing-glyph symbol, which would otherwise be loaded as if it were
    // the character.
    if (!face_ || FT_Get_Char_Index(face_, codePoint) == 0) return s;
    if (FT_Load_Char(face_, codePoint, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return s;
    const FT_Outline& o = face_->glyph->outline;
    // Copied because the next load reuses the face's glyph slot.
    s.points.assign(o.points, o.points + o.n_points);
    s.tags.assign(o.tags, o.tags + o.n_points);
    s.ends.assign(o.contours, o.contours + o.n_contours);
    return s;
}

void FontFace::Render(const Shape& shape, uint8_t* cell, int d, int stride) const {
    if (shape.Empty()) return;
    // Rendered alone, then combined, so that several shapes can share a cell.
    std::vector<uint8_t> alone(size_t(d) * size_t(d), 0);
    FT_Bitmap bitmap{};
    bitmap.rows = unsigned(d);
    bitmap.width = unsigned(d);
    // A positive pitch puts the top row first in memory, so the y-up outline lands upright.
    bitmap.pitch = d;
    bitmap.buffer = alone.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    FT_Outline o = View(shape);
    FT_Outline_Get_Bitmap(library_, &o, &bitmap);
    for (int y = 0; y < d; ++y) {
        for (int x = 0; x < d; ++x) {
            uint8_t& to = cell[size_t(y) * size_t(stride) + size_t(x)];
            to = std::max(to, alone[size_t(y) * size_t(d) + size_t(x)]);
        }
    }
}

std::string FontPath() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
}

} // namespace resgen
