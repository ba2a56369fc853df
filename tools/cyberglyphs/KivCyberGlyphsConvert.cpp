// Turns the vector font's glyph art (ui/KivCyberFont.glyphs) into the face lists the font
// draws: a C++ source with one byte array per face and the table of 223 glyph entries.
//
//   kiv_cyberglyphs <art file> <output .cpp>
//
// Each picture is 16 rows of 10 cells, the cells between the 11 x 17 grid points. A full
// cell is '#', an empty one '.'; a half cell cut along its diagonal keeps the half whose
// two sides the letter names: 'F' top and left, '7' top and right, 'L' left and bottom,
// 'J' right and bottom. The faces come out as rectangles of full cells, triangles of the
// half cells (counter-clockwise seen from the front) and the outline of the filled area,
// clockwise seen from the front, collinear pieces merged.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kCols = 10, kRows = 16, kPointCols = 11;
constexpr int kFirstCode = 33, kCodes = 223;

struct Point {
    int col, row; // grid point
    bool operator==(const Point&) const = default;
};
int Index(Point p) {
    return p.row * kPointCols + p.col;
}

struct Edge {
    Point a, b;
};

struct Face {
    std::vector<int> quads, triangles, top, bottom, left, right, slanted;
};

struct Placed {
    std::string face;
    float dx, dy;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
    std::exit(1);
}

// The clockwise outline pieces of one cell (y up: top runs left to right).
void CellOutline(char c, int col, int row, std::vector<Edge>* out) {
    const Point tl{col, row}, tr{col + 1, row}, bl{col, row + 1}, br{col + 1, row + 1};
    auto add = [&](Point a, Point b) { out->push_back({a, b}); };
    switch (c) {
    case '#':
        add(tl, tr), add(tr, br), add(br, bl), add(bl, tl);
        break;
    case 'F':
        add(tl, tr), add(tr, bl), add(bl, tl);
        break;
    case '7':
        add(tl, tr), add(tr, br), add(br, tl);
        break;
    case 'L':
        add(tl, br), add(br, bl), add(bl, tl);
        break;
    case 'J':
        add(tr, br), add(br, bl), add(bl, tr);
        break;
    default:
        break;
    }
}

// The triangle of a half cell, counter-clockwise seen from the front.
void CellTriangle(char c, int col, int row, std::vector<int>* out) {
    const Point tl{col, row}, tr{col + 1, row}, bl{col, row + 1}, br{col + 1, row + 1};
    Point t[3];
    switch (c) {
    case 'F':
        t[0] = tl, t[1] = bl, t[2] = tr;
        break;
    case '7':
        t[0] = tl, t[1] = br, t[2] = tr;
        break;
    case 'L':
        t[0] = tl, t[1] = bl, t[2] = br;
        break;
    case 'J':
        t[0] = bl, t[1] = br, t[2] = tr;
        break;
    default:
        return;
    }
    for (const Point& p : t) out->push_back(Index(p));
}

// Full cells as rectangles: runs of each row, merged downward while the run repeats.
void Rectangles(const std::vector<std::string>& art, std::vector<int>* quads) {
    struct Run {
        int c0, c1, r0, r1;
    };
    std::vector<Run> done, open;
    for (int r = 0; r < kRows; ++r) {
        std::vector<Run> next;
        for (int c = 0; c < kCols;) {
            if (art[r][c] != '#') {
                ++c;
                continue;
            }
            int e = c;
            while (e < kCols && art[r][e] == '#') ++e;
            auto it = std::find_if(open.begin(), open.end(),
                                   [&](const Run& o) { return o.c0 == c && o.c1 == e; });
            if (it != open.end()) {
                next.push_back({c, e, it->r0, r + 1});
                open.erase(it);
            } else {
                next.push_back({c, e, r, r + 1});
            }
            c = e;
        }
        done.insert(done.end(), open.begin(), open.end());
        open = next;
    }
    done.insert(done.end(), open.begin(), open.end());
    std::sort(done.begin(), done.end(),
              [](const Run& x, const Run& y) { return x.r0 != y.r0 ? x.r0 < y.r0 : x.c0 < y.c0; });
    for (const Run& q : done) {
        for (Point p : {Point{q.c0, q.r0}, Point{q.c1, q.r0}, Point{q.c0, q.r1}, Point{q.c1, q.r1}})
            quads->push_back(Index(p));
    }
}

// Joins pieces of one kind that continue each other in the same direction.
std::vector<Edge> Merge(std::vector<Edge> edges) {
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < edges.size() && !merged; ++i) {
            for (size_t j = 0; j < edges.size(); ++j) {
                const Edge &e = edges[i], &f = edges[j];
                if (i == j || !(e.b == f.a)) continue;
                const int dx1 = e.b.col - e.a.col, dy1 = e.b.row - e.a.row;
                const int dx2 = f.b.col - f.a.col, dy2 = f.b.row - f.a.row;
                if (dx1 * dy2 != dy1 * dx2 || dx1 * dx2 + dy1 * dy2 <= 0) continue;
                edges[i].b = f.b;
                edges.erase(edges.begin() + long(j));
                merged = true;
                break;
            }
        }
    }
    return edges;
}

Face BuildFace(const std::vector<std::string>& art) {
    Face face;
    Rectangles(art, &face.quads);
    std::vector<Edge> pieces;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            CellTriangle(art[r][c], c, r, &face.triangles);
            CellOutline(art[r][c], c, r, &pieces);
        }
    }
    // A piece shared by two filled cells runs both ways: it is inside, not outline.
    std::vector<Edge> outline;
    std::vector<bool> gone(pieces.size(), false);
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (gone[i]) continue;
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            if (!gone[j] && pieces[i].a == pieces[j].b && pieces[i].b == pieces[j].a) {
                gone[i] = gone[j] = true;
                break;
            }
        }
        if (!gone[i]) outline.push_back(pieces[i]);
    }
    std::vector<Edge> kinds[5]; // top, bottom, left, right, slanted
    for (const Edge& e : outline) {
        int k = 4;
        if (e.a.row == e.b.row)
            k = e.a.col < e.b.col ? 0 : 1;
        else if (e.a.col == e.b.col)
            k = e.a.row > e.b.row ? 2 : 3;
        kinds[k].push_back(e);
    }
    std::vector<int>* lists[5] = {&face.top, &face.bottom, &face.left, &face.right, &face.slanted};
    for (int k = 0; k < 5; ++k) {
        for (const Edge& e : Merge(kinds[k]))
            lists[k]->push_back(Index(e.a)), lists[k]->push_back(Index(e.b));
    }
    return face;
}

std::string Ident(const std::string& name) {
    return "kFace_" + name;
}

// A float literal: 0 gives "0.0f", never "0f".
std::string Float(float v) {
    std::ostringstream s;
    s << v;
    std::string t = s.str();
    if (t.find('.') == std::string::npos) t += ".0";
    return t + "f";
}

void WriteList(std::ostream& out, const std::vector<int>& list) {
    for (int i : list) out << i << ", ";
    out << "255,\n    ";
}

struct Art {
    std::map<std::string, Face> faces;
    std::vector<std::string> order; // faces in file order
    std::map<int, std::vector<Placed>> glyphs;
};

int ParseCode(const std::string& where, const std::string& s) {
    int code = 0;
    try {
        code = std::stoi(s, nullptr, 0);
    } catch (...) {
        Fail(where, "bad code " + s);
    }
    if (code < kFirstCode || code >= kFirstCode + kCodes) Fail(where, "code out of range " + s);
    return code;
}

Art Read(const char* path) {
    std::ifstream in(path);
    if (!in) Fail(path, "cannot read");
    Art art;
    std::string line;
    int n = 0;
    auto where = [&] { return std::string(path) + ":" + std::to_string(n); };
    auto addFace = [&](const std::string& name) {
        if (art.faces.count(name)) Fail(where(), "face " + name + " given twice");
        std::vector<std::string> rows;
        while (int(rows.size()) < kRows && std::getline(in, line)) {
            ++n;
            if (int(line.size()) != kCols) Fail(where(), "a row holds 10 cells");
            if (line.find_first_not_of(".#F7LJ") != std::string::npos)
                Fail(where(), "a cell is one of . # F 7 L J");
            rows.push_back(line);
        }
        if (int(rows.size()) != kRows) Fail(where(), "a picture has 16 rows");
        art.faces[name] = BuildFace(rows);
        art.order.push_back(name);
    };
    auto addGlyph = [&](int code, std::vector<Placed> parts) {
        if (art.glyphs.count(code)) Fail(where(), "code given twice");
        art.glyphs[code] = std::move(parts);
    };
    while (std::getline(in, line)) {
        ++n;
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        std::istringstream words(line);
        std::string word, name, code;
        words >> word;
        if (word == "face") {
            words >> name;
            addFace(name);
        } else if (word == "glyph") {
            words >> code >> name;
            const int c = ParseCode(where(), code);
            addFace(name);
            addGlyph(c, {{name, 0, 0}});
        } else if (word == "compose") {
            // compose <code> <face> <dx> <dy> [<face> <dx> <dy>]...
            words >> code;
            const int c = ParseCode(where(), code);
            std::vector<Placed> parts;
            Placed p;
            while (words >> p.face >> p.dx >> p.dy) {
                if (!art.faces.count(p.face)) Fail(where(), "unknown face " + p.face);
                parts.push_back(p);
            }
            if (parts.empty()) Fail(where(), "a composite needs a face");
            addGlyph(c, parts);
        } else {
            Fail(where(), "unknown line: " + line);
        }
    }
    return art;
}

void Write(const Art& art, const char* path) {
    std::ostringstream out;
    out << "// Written by tools/cyberglyphs from ui/KivCyberFont.glyphs; edit that file.\n"
           "#include \"ui/KivCyberFont.h\"\n\nnamespace {\n\n";
    for (const std::string& name : art.order) {
        const Face& f = art.faces.at(name);
        out << "const uint8_t " << Ident(name) << "[] = {\n    ";
        for (const std::vector<int>* list :
             {&f.quads, &f.triangles, &f.top, &f.bottom, &f.left, &f.right, &f.slanted})
            WriteList(out, *list);
        out << "};\n";
    }
    out << "\n";
    for (const auto& [code, parts] : art.glyphs) {
        out << "const KivCyberFace kGlyph_" << code << "[] = {";
        for (const Placed& p : parts)
            out << "{" << Ident(p.face) << ", " << Float(p.dx) << ", " << Float(p.dy) << "}, ";
        out << "{nullptr, 0, 0}};\n";
    }
    out << "\n} // namespace\n\nconst KivCyberFace* const kKivCyberGlyphs[kKivCyberGlyphCount] = "
           "{\n";
    for (int code = kFirstCode; code < kFirstCode + kCodes; ++code) {
        if (art.glyphs.count(code))
            out << "    kGlyph_" << code << ",\n";
        else
            out << "    nullptr,\n";
    }
    out << "};\n";
    // Written only when it changed, so an unchanged art file rebuilds nothing.
    std::ifstream old(path);
    std::stringstream was;
    was << old.rdbuf();
    if (old && was.str() == out.str()) return;
    const std::string temp = std::string(path) + ".tmp";
    std::ofstream file(temp, std::ios::binary);
    file << out.str();
    file.close();
    if (!file || std::rename(temp.c_str(), path) != 0) Fail(path, "cannot write");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <glyph art> <output .cpp>\n", argv[0]);
        return 2;
    }
    Write(Read(argv[1]), argv[2]);
    return 0;
}
