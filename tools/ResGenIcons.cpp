// The icon font's strip "icons.jpg": 21 cells of white shapes on black, each filling most of
// its cell, in the order of the icon font's character map (ui/KivIconFontMap.cpp). Shapes
// are unions and differences of discs, rings, strokes and polygons, sampled 4 x 4 per pixel.
#include "tools/ResGen.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace resgen {

namespace {

// Cell coordinates: 0..64 across and down.
using Inside = std::function<bool(double x, double y)>;

Inside Disc(double cx, double cy, double r) {
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

// A stroke of half-width r from (x0, y0) to (x1, y1) with round ends.
Inside Stroke(double x0, double y0, double x1, double y1, double r) {
    return [=](double x, double y) {
        const double dx = x1 - x0, dy = y1 - y0;
        const double t =
            std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        const double px = x0 + t * dx - x, py = y0 + t * dy - y;
        return px * px + py * py <= r * r;
    };
}

// A ring of radius r and half-width w between two angles (degrees, 0 right, counter-clockwise
// on screen), with round ends.
Inside Arc(double cx, double cy, double r, double w, double from, double to) {
    const double a0 = from * std::numbers::pi / 180, a1 = to * std::numbers::pi / 180;
    const Inside end0 = Disc(cx + r * std::cos(a0), cy - r * std::sin(a0), w);
    const Inside end1 = Disc(cx + r * std::cos(a1), cy - r * std::sin(a1), w);
    return [=](double x, double y) {
        const double d = std::hypot(x - cx, y - cy);
        double a = std::atan2(cy - y, x - cx);
        while (a < a0) a += 2 * std::numbers::pi;
        return (std::fabs(d - r) <= w && a <= a1) || end0(x, y) || end1(x, y);
    };
}

Inside Polygon(std::vector<std::pair<double, double>> p) {
    return [=](double x, double y) {
        bool in = false;
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
            if ((p[i].second > y) != (p[j].second > y) &&
                x < (p[j].first - p[i].first) * (y - p[i].second) / (p[j].second - p[i].second) +
                        p[i].first) {
                in = !in;
            }
        }
        return in;
    };
}

Inside RoundBox(double x0, double y0, double x1, double y1, double r) {
    return [=](double x, double y) {
        const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
}

// Turned by `degrees` about the cell's centre.
Inside Turned(Inside f, double degrees) {
    const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    return [=](double x, double y) {
        const double u = x - 32, v = y - 32;
        return f(32 + c * u + s * v, 32 - s * u + c * v);
    };
}

Inside Union(std::vector<Inside> parts) {
    return [=](double x, double y) {
        return std::any_of(parts.begin(), parts.end(), [&](const Inside& f) { return f(x, y); });
    };
}

Inside Minus(Inside a, Inside b) {
    return [=](double x, double y) { return a(x, y) && !b(x, y); };
}

Inside Mirrored(Inside f) {
    return [=](double x, double y) { return f(64 - x, y); };
}

void Fill(const Inside& f, uint8_t* cell, int stride) {
    constexpr int kSub = 4;
    for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    hits += f(x + (sx + 0.5) / kSub, y + (sy + 0.5) / kSub);
                }
            }
            cell[size_t(y) * size_t(stride) + size_t(x)] = uint8_t(hits * 255 / (kSub * kSub));
        }
    }
}

// The undo arrow: an arc over the top ending in a head pointing down on the left.
Inside UndoArrow() {
    return Union({Arc(34, 38, 18, 4.5, 0, 160), Polygon({{4, 30}, {28, 30}, {16, 48}})});
}

// A stack of three sheets, the front one bottom left, with a symbol of its own on it: the
// layer button names the current layer by the symbol.
Inside PaperStack(Inside symbol) {
    const Inside front = RoundBox(4, 20, 44, 60, 3);
    auto sheet = [](double x0, double y0) {
        return Minus(RoundBox(x0, y0, x0 + 40, y0 + 40, 3),
                     RoundBox(x0 + 3.5, y0 + 3.5, x0 + 36.5, y0 + 36.5, 1));
    };
    return Union({Minus(Union({sheet(20, 4), sheet(12, 12)}), front), sheet(4, 20), symbol});
}

// Symbols centred on the front sheet.
constexpr double kSymbolX = 24, kSymbolY = 40;

Inside Flower() {
    std::vector<Inside> petals;
    for (int i = 0; i < 5; ++i) {
        const double a = (90 + i * 72) * std::numbers::pi / 180;
        petals.push_back(Disc(kSymbolX + 7.5 * std::cos(a), kSymbolY - 7.5 * std::sin(a), 4.5));
    }
    return Minus(Union(petals), Disc(kSymbolX, kSymbolY, 2.5));
}

Inside Star() {
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < 10; ++i) {
        const double a = (90 + i * 36) * std::numbers::pi / 180, r = i % 2 ? 5 : 12;
        p.push_back({kSymbolX + r * std::cos(a), kSymbolY - r * std::sin(a)});
    }
    return Polygon(p);
}

Inside Heart() {
    const double x = kSymbolX, y = kSymbolY;
    return Union({Disc(x - 5, y - 4, 5.5), Disc(x + 5, y - 4, 5.5),
                  Polygon({{x - 10.2, y - 2}, {x + 10.2, y - 2}, {x, y + 10}})});
}

Inside Gear() {
    std::vector<Inside> parts = {Disc(32, 32, 19)};
    for (int i = 0; i < 8; ++i) parts.push_back(Turned(RoundBox(27, 2, 37, 16, 2), i * 45.0));
    return Minus(Union(parts), Disc(32, 32, 8));
}

std::vector<Inside> Icons() {
    return {
        Disc(32, 32, 27), // 1 large disc
        // 2 small disc: small enough that "." drawn twice as high stays smaller than the
        // large disc drawn two thirds as high, so the size buttons grow in their order.
        Disc(32, 32, 6),
        RoundBox(6, 6, 58, 58, 8),                                            // 3 swatch
        UndoArrow(),                                                          // 4 undo
        Mirrored(UndoArrow()),                                                // 5 redo
        Union({Disc(32, 40, 19), Minus(Disc(32, 19, 13), Disc(32, 19, 7))}),  // 6 weight
        Union({Minus(RoundBox(6, 6, 34, 58, 3), RoundBox(12, 12, 28, 52, 1)), // 7 leave
               Stroke(24, 32, 50, 32, 4), Polygon({{44, 20}, {60, 32}, {44, 44}})}),
        Gear(),                                                                // 8 options
        Union({Minus(RoundBox(6, 26, 58, 58, 4), RoundBox(13, 20, 51, 51, 1)), // 9 export
               Stroke(32, 42, 32, 14, 4), Polygon({{18, 18}, {32, 3}, {46, 18}})}),
        Union({Stroke(12, 12, 52, 52, 6), Stroke(52, 12, 12, 52, 6)}),        // 10 clear
        Union({Minus(RoundBox(4, 8, 60, 56, 3), RoundBox(10, 14, 54, 50, 1)), // 11 drawing
               Polygon({{12, 48}, {26, 28}, {36, 40}, {42, 32}, {52, 48}}), Disc(44, 22, 5)}),
        PaperStack(Heart()),        // 12 the background layer
        PaperStack(Star()),         // 13 the middle layer
        PaperStack(Flower()),       // 14 the foreground layer
        RoundBox(22, 3, 42, 61, 5), // 15 bar
        Turned(Union({Minus(RoundBox(20, 4, 44, 60, 5), RoundBox(24, 8, 40, 38, 2))}),
               -45), // 16 eraser
        Turned(Union({RoundBox(25, 2, 39, 44, 3), Polygon({{25, 44}, {39, 44}, {32, 62}})}),
               -45),                                                                   // 17 pen
        Union({Disc(20, 40, 14), Disc(34, 34, 11), Disc(45, 28, 8), Disc(54, 23, 5)}), // 18 smudge
        Union({Arc(16, 40, 10, 4.5, 0, 180), Arc(36, 24, 10, 4.5, 180, 360), // 19 worm pen
               Arc(56, 40, 10, 4.5, 90, 180)}),
        Union({Disc(20, 20, 8), Disc(44, 20, 8), Disc(32, 36, 8), Disc(18, 48, 7), // 20 pods
               Disc(46, 50, 7)}),
        Union({Stroke(32, 10, 32, 54, 3.5), Stroke(10, 32, 54, 32, 3.5), // 21 drag
               Polygon({{32, 1}, {42, 13}, {22, 13}}), Polygon({{32, 63}, {22, 51}, {42, 51}}),
               Polygon({{1, 32}, {13, 22}, {13, 42}}), Polygon({{63, 32}, {51, 42}, {51, 22}})}),
    };
}

} // namespace

bool WriteIcons(const std::string& data) {
    const std::vector<Inside> icons = Icons();
    Grey strip(kCell, kCell * int(icons.size()));
    for (size_t i = 0; i < icons.size(); ++i)
        Fill(icons[i], strip.Row(int(i) * kCell), strip.width);
    return WriteGreyJpeg(data + "/icons.jpg", strip);
}

} // namespace resgen
