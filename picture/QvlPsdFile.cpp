#include "picture/QvlPsdFile.h"

#include "host/KivBytes.h"
#include "picture/QvlExport.h"
#include "picture/QvlImport.h"
#include "picture/QvlPic.h"
#include "picture/QvlPool.h"
#include "ui/KivTextDisplay.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

struct BlendKey {
    int32_t mode;
    char key[5];
};
constexpr BlendKey kBlendKeys[] = {
    {0, "norm"},  {1, "lddg"},  {3, "mul "},  {5, "diff"},  {7, "smud"},  {8, "lite"},
    {9, "dark"},  {20, "scrn"}, {21, "over"}, {22, "div "}, {25, "idiv"}, {28, "lbrn"},
    {29, "hLit"}, {30, "sLit"}, {31, "vLit"}, {32, "lLit"}, {33, "pLit"}, {39, "colr"},
    {40, "hue "}, {41, "sat "}, {42, "lum "}, {55, "hMix"},
};

constexpr uint32_t kHeadBytes = 26;
constexpr uint16_t kModeRgb = 3;
constexpr uint16_t kRaw = 0, kPackBits = 1;
// Channel ids: red, green, blue, transparency.
constexpr int16_t kChannelIds[4] = {0, 1, 2, -1};

bool Is(const uint8_t* p, const char* four) {
    return p && std::memcmp(p, four, 4) == 0;
}

// ---- Samples --------------------------------------------------------------------------

uint16_t Sample16(float v) {
    const double d = double(v) * 65535.0 + 0.5;
    if (!(d > 0.0)) return 0;
    return d >= 65535.0 ? uint16_t(65535) : uint16_t(d);
}

// One row of one component as big-endian samples of bps bytes.
void SampleRow(const QvlRgbaPixel* px, int32_t w, int comp, int bps, uint8_t* out) {
    const float* f = &px->r;
    for (int32_t x = 0; x < w; ++x) {
        const float v = f[4 * x + comp];
        if (bps == 1)
            out[x] = QvlExport_EncodeByte(v);
        else
            KivBytes_PutBE16(out + 2 * x, Sample16(v));
    }
}

// ---- Writing --------------------------------------------------------------------------

// One channel of a w x h buffer: PackBits rows with their byte counts, or raw samples when
// that is not larger.
void WriteChannel(QvlByteSink& s, const QvlRgbaPixel* px, int32_t w, int32_t h, int comp, int bps) {
    const uint64_t start = s.Size();
    const uint64_t rowBytes = uint64_t(w) * uint64_t(bps);
    const uint64_t raw = rowBytes * uint64_t(h);
    std::vector<uint8_t> row(size_t(rowBytes) + 1);
    s.BE16(kPackBits);
    const uint64_t counts = s.Size();
    s.Zeros(2 * uint64_t(h));
    bool packed = true;
    for (int32_t y = 0; packed && y < h && s.Ok(); ++y) {
        SampleRow(px + uint64_t(y) * uint64_t(w), w, comp, bps, row.data());
        const uint64_t before = s.Size();
        QvlPsd_PackBitsRow(row.data(), rowBytes, s);
        s.PatchBE16(counts + 2 * uint64_t(y), uint16_t(s.Size() - before));
        packed = s.Size() - start - 2 < raw;
    }
    if (packed) return;
    s.Truncate(start);
    s.BE16(kRaw);
    for (int32_t y = 0; y < h && s.Ok(); ++y) {
        uint8_t* d = s.Append(rowBytes);
        if (d) SampleRow(px + uint64_t(y) * uint64_t(w), w, comp, bps, d);
    }
}

// The record of one layer; *lengthsAt gets where its four channel lengths go.
void WriteRecord(QvlByteSink& s, const c_QvlLayer* l, bool hasPixels, uint64_t* lengthsAt) {
    const int32_t x = hasPixels ? l->dataX : 0, y = hasPixels ? l->dataY : 0;
    const int32_t w = hasPixels ? l->width : 0, h = hasPixels ? l->height : 0;
    s.BE32(uint32_t(y));
    s.BE32(uint32_t(x));
    s.BE32(uint32_t(y + h));
    s.BE32(uint32_t(x + w));
    s.BE16(4);
    *lengthsAt = s.Size();
    for (int16_t id : kChannelIds) {
        s.BE16(uint16_t(id));
        s.BE32(0);
    }
    s.Text("8BIM");
    s.Bytes(QvlPsd_BlendKey(l->blendMode), 4);
    const int32_t opacity = std::clamp(l->opacity, 0, 100);
    s.U8(uint8_t((opacity * 255 + 50) / 100));
    s.Zeros(3); // clipping, flags (visible), filler
    const uint32_t nameLength = uint32_t(strnlen(l->name, sizeof l->name - 1));
    const uint32_t padded = (nameLength + 4) & ~3u;
    s.BE32(8 + padded);
    s.BE32(0); // layer mask data
    s.BE32(0); // blending ranges
    s.U8(uint8_t(nameLength));
    s.Bytes(l->name, nameLength);
    s.Zeros(padded - 1 - nameLength);
}

void WriteHeader(QvlByteSink& s, int32_t w, int32_t h, int bps) {
    s.Text("8BPS");
    s.BE16(1);
    s.Zeros(6);
    s.BE16(4);
    s.BE32(uint32_t(h));
    s.BE32(uint32_t(w));
    s.BE16(uint16_t(bps * 8));
    s.BE16(kModeRgb);
    s.BE32(0); // colour mode data
    s.BE32(0); // image resources
}

// The layer count, the records and the channel data, padded to even; returns their length.
uint64_t WriteLayers(QvlByteSink& s, const std::vector<c_QvlLayer*>& layers, int bps) {
    const uint64_t start = s.Size();
    s.BE16(uint16_t(layers.size()));
    std::vector<uint64_t> lengthsAt(layers.size());
    for (size_t i = 0; i < layers.size(); ++i)
        WriteRecord(s, layers[i], layers[i]->pixels != nullptr, &lengthsAt[i]);
    for (size_t i = 0; i < layers.size(); ++i) {
        const c_QvlLayer* l = layers[i];
        const auto* px = KivHandle_Ptr<const QvlRgbaPixel>(l->pixels);
        for (int c = 0; c < 4; ++c) {
            const uint64_t at = s.Size();
            WriteChannel(s, px, px ? l->width : 0, px ? l->height : 0, c, bps);
            s.PatchBE32(lengthsAt[i] + 6 * uint64_t(c) + 2, uint32_t(s.Size() - at));
        }
    }
    if ((s.Size() - start) & 1) s.U8(0);
    return s.Size() - start;
}

// ---- Reading: channel planes ----------------------------------------------------------

std::vector<float> SampleTable(uint32_t top) {
    std::vector<float> t(size_t(top) + 1);
    for (uint32_t v = 0; v <= top; ++v) t[v] = float(v) / float(top);
    return t;
}

// The float of every 8-bit or 16-bit sample.
const float* SampleFloats(int bps) {
    static const std::vector<float> k8 = SampleTable(255), k16 = SampleTable(65535);
    return bps == 1 ? k8.data() : k16.data();
}

// Where the samples of one plane go: component `comp` of the pixels of a w x h rectangle at
// (left, top) of the canvas; samples outside the canvas are dropped. Rows are written in bands
// on the worker pool, each by one thread.
struct PlaneTarget {
    float* canvas; // the picture's QvlRgbaPixel buffer as floats
    int32_t canvasW, canvasH;
    int64_t left, top, w, h;
    int comp, bps;

    float* Row(int64_t r) const {
        const int64_t y = top + r;
        if (y < 0 || y >= canvasH) return nullptr;
        return canvas + uint64_t(y) * uint64_t(canvasW) * 4;
    }
    // The columns of a row that lie inside the canvas: [*from, *to), empty when none do.
    void Columns(int64_t* from, int64_t* to) const {
        *from = std::max<int64_t>(0, -left);
        *to = std::max(*from, std::min<int64_t>(w, int64_t(canvasW) - left));
    }
    // Samples c0..c1 of a row, big-endian, from p on.
    void Put(float* row, const uint8_t* p, int64_t c0, int64_t c1) const {
        const float* f = SampleFloats(bps);
        float* d = row + uint64_t(left + c0) * 4 + uint64_t(comp);
        if (bps == 1) {
            for (int64_t c = c0; c < c1; ++c, d += 4) *d = f[*p++];
        } else {
            for (int64_t c = c0; c < c1; ++c, d += 4, p += 2) *d = f[KivBytes_GetBE16(p)];
        }
    }
};

// PackBits rows: header h >= 0, h + 1 bytes as they stand; -127..-1, one byte 1 - h times;
// -128 nothing. A row ends when its bytes are used up, and nothing is written past its end.
// Only row bytes [lo, hi) are kept, at out; *made gets how many of the row's bytes there were.
bool DecodePackBitsRow(QvlByteCursor in, uint64_t rowBytes, uint64_t lo, uint64_t hi, uint8_t* out,
                       uint64_t* made) {
    uint64_t j = 0;
    // The part of [j, j + n) that is kept.
    auto keep = [&](uint64_t n, auto&& put) {
        const uint64_t a = std::max(j, lo), b = std::min(j + n, hi);
        if (a < b) put(out + (a - lo), a - j, b - a);
        j += n;
    };
    while (in.Left() > 0 && j < rowBytes) {
        const int8_t head = int8_t(in.U8());
        if (head == -128) continue;
        const uint64_t n =
            std::min<uint64_t>(head >= 0 ? uint64_t(head) + 1 : uint64_t(1 - head), rowBytes - j);
        if (head >= 0) {
            const uint8_t* p = in.Take(uint64_t(head) + 1);
            if (!p) return false;
            keep(n, [p](uint8_t* d, uint64_t at, uint64_t k) { std::memcpy(d, p + at, k); });
        } else {
            const uint8_t v = in.U8();
            if (!in.Ok()) return false;
            keep(n, [v](uint8_t* d, uint64_t, uint64_t k) { std::memset(d, v, k); });
        }
    }
    *made = j;
    return true;
}

// h rows whose byte counts are read from `counts`, their bytes from `rows` (advanced past them).
// Every count is read first, so that a plane that ends early fails before a row is decoded.
bool DecodePackBitsPlane(QvlByteCursor& counts, QvlByteCursor& rows, const PlaneTarget& t) {
    const uint64_t rowBytes = uint64_t(t.w) * uint64_t(t.bps);
    // Where each row inside the canvas starts, and its byte count.
    const int64_t first = std::clamp<int64_t>(-t.top, 0, t.h);
    const int64_t end = std::clamp<int64_t>(int64_t(t.canvasH) - t.top, first, t.h);
    std::vector<std::pair<size_t, uint16_t>> at(size_t(end - first));
    for (int64_t r = 0; r < t.h; ++r) {
        const uint16_t n = counts.BE16();
        if (r >= first && r < end) at[size_t(r - first)] = {rows.Pos(), n};
        if (!counts.Ok() || !rows.Skip(n)) return false;
    }
    // Rows inside the canvas are decoded even when none of their columns are, as a row that
    // breaks fails the plane.
    int64_t from = 0, to = 0;
    t.Columns(&from, &to);
    const uint64_t lo = uint64_t(from) * uint64_t(t.bps), hi = uint64_t(to) * uint64_t(t.bps);
    std::atomic<bool> ok{true};
    QvlPool_ForEachBand(end - first, to - from + 1, [&](int64_t r0, int64_t r1) {
        std::vector<uint8_t> bytes(size_t(hi - lo));
        for (int64_t r = r0; r < r1 && ok.load(std::memory_order_relaxed); ++r) {
            float* row = t.Row(first + r);
            uint64_t made = 0;
            const auto& [pos, n] = at[size_t(r)];
            if (!DecodePackBitsRow(rows.Sub(pos, n), rowBytes, lo, hi, bytes.data(), &made))
                ok = false;
            else if (made > lo)
                t.Put(row, bytes.data(), from, int64_t(std::min(made, hi)) / t.bps);
        }
    });
    return ok;
}

bool DecodeRawPlane(QvlByteCursor& in, const PlaneTarget& t) {
    const uint64_t rowBytes = uint64_t(t.w) * uint64_t(t.bps);
    if (uint64_t(t.h) > 0 && in.Left() / uint64_t(t.h) < rowBytes) return in.Fail();
    const uint8_t* rows = in.Take(rowBytes * uint64_t(t.h));
    if (!in.Ok()) return false;
    int64_t from = 0, to = 0;
    t.Columns(&from, &to);
    if (from == to) return true;
    QvlPool_ForEachBand(t.h, to - from, [&](int64_t r0, int64_t r1) {
        for (int64_t r = r0; r < r1; ++r)
            if (float* row = t.Row(r))
                t.Put(row, rows + uint64_t(r) * rowBytes + uint64_t(from) * uint64_t(t.bps), from,
                      to);
    });
    return true;
}

// ---- Reading: layers ------------------------------------------------------------------

struct Record {
    int32_t top, left, bottom, right;
    std::vector<std::pair<int16_t, uint32_t>> channels; // id, length
    const uint8_t* key;
    uint8_t opacity;
    char name[21];
};

bool ReadRecord(QvlByteCursor& b, Record* r) {
    r->top = int32_t(b.BE32());
    r->left = int32_t(b.BE32());
    r->bottom = int32_t(b.BE32());
    r->right = int32_t(b.BE32());
    const uint16_t n = b.BE16();
    if (!b.Ok() || b.Left() / 6 < n) return false;
    r->channels.resize(n);
    for (auto& [id, length] : r->channels) {
        id = int16_t(b.BE16());
        length = b.BE32();
    }
    if (!Is(b.Take(4), "8BIM")) return false;
    r->key = b.Take(4);
    r->opacity = b.U8();
    b.Skip(3); // clipping, flags (every layer is read as visible), filler
    const uint32_t extraLength = b.BE32();
    QvlByteCursor extra = b.Sub(b.Pos(), extraLength);
    if (!b.Skip(extraLength)) return false;
    extra.Skip(extra.BE32()); // layer mask data
    extra.Skip(extra.BE32()); // blending ranges
    const uint8_t nameLength = extra.U8();
    const uint8_t* name = extra.Take(nameLength);
    const size_t keep = name ? std::min<size_t>(nameLength, 20) : 0;
    std::memcpy(r->name, name ? name : reinterpret_cast<const uint8_t*>(""), keep);
    r->name[keep] = 0;
    KivText_DisarmMarkup(r->name);
    return b.Ok();
}

int64_t Extent(int32_t from, int32_t to) {
    return std::max<int64_t>(0, int64_t(to) - int64_t(from));
}

// The part of a record's rectangle inside a w x h canvas; x0 >= x1 or y0 >= y1 when none.
struct Clip {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    static Clip Of(const Record& r, int32_t w, int32_t h) {
        return {std::max(0, r.left), std::max(0, r.top), std::min(w, r.right),
                std::min(h, r.bottom)};
    }
    // f(row pointer at x0, pixels) for each row, in bands.
    template <typename F> void ForEachRow(QvlRgbaPixel* px, int32_t w, F&& f) const {
        if (x0 >= x1 || y0 >= y1) return;
        QvlPool_ForEachBand(y1 - y0, x1 - x0, [&](int64_t r0, int64_t r1) {
            for (int64_t y = y0 + r0; y < y0 + r1; ++y)
                f(px + uint64_t(y) * w + uint64_t(x0), x1 - x0);
        });
    }
};

// A decoded layer counts as paper when it covers the canvas with one opaque colour.
bool IsPaper(const Record& r, const QvlRgbaPixel* p, int32_t w, int32_t h) {
    if (r.top > 0 || r.left > 0 || r.bottom < h || r.right < w) return false;
    const QvlRgbaPixel first = p[0];
    if (first.a != 1.0f) return false;
    std::atomic<bool> uniform{true};
    QvlPool_ForEachBand(h, w, [&](int64_t r0, int64_t r1) {
        for (uint64_t i = uint64_t(r0) * w, n = uint64_t(r1) * w; i < n; ++i)
            if (std::memcmp(&p[i], &first, sizeof first) != 0) {
                uniform = false;
                return;
            }
    });
    return uniform;
}

class LayerReader {
public:
    LayerReader(QvlPsdPicture* out, int bps) : out_(out), bps_(bps) {}
    ~LayerReader() { KivHandle_Free(&canvas_); }
    LayerReader(const LayerReader&) = delete;
    LayerReader& operator=(const LayerReader&) = delete;

    // The layer count, the records and the channel data; false when they give no layer.
    bool Read(QvlByteCursor b) {
        // A negative count means the same number of layers (its sign is about the merged
        // image's transparency).
        const int32_t count = std::abs(int32_t(int16_t(b.BE16())));
        if (!b.Ok() || count == 0) return false;
        std::vector<Record> records(static_cast<size_t>(count));
        for (Record& r : records)
            if (!ReadRecord(b, &r)) return false;
        for (size_t i = 0; i < records.size(); ++i)
            if (!ReadLayer(b, records[i], i == 0, i + 1 == records.size())) return false;
        return !out_->layers.empty();
    }

private:
    QvlPsdPicture* out_;
    int bps_;
    uint64_t held_ = 0; // bytes of the layers kept so far
    // Every layer is decoded into this one whole-picture buffer, then packed out of it.
    KivHandle canvas_ = nullptr;
    Clip written_; // where the last layer wrote into it

    // The canvas, clear: made on first use, afterwards cleared where the last layer wrote.
    QvlRgbaPixel* ClearCanvas() {
        const int32_t w = out_->width;
        if (!canvas_) {
            canvas_ = QvlRaster_NewPixels(w, out_->height, QvlFill::kCallerWritesAll);
            if (!canvas_) return nullptr;
            written_ = {0, 0, w, out_->height};
        }
        auto* px = KivHandle_Ptr<QvlRgbaPixel>(canvas_);
        written_.ForEachRow(px, w, [](QvlRgbaPixel* row, int32_t n) {
            std::memset(static_cast<void*>(row), 0, size_t(n) * sizeof *row);
        });
        return px;
    }

    bool ReadLayer(QvlByteCursor& b, const Record& r, bool bottom, bool last) {
        const int64_t w = Extent(r.left, r.right), h = Extent(r.top, r.bottom);
        const bool empty = w == 0 || h == 0;
        const uint64_t bytes = uint64_t(out_->width) * uint64_t(out_->height) * 16;
        QvlRgbaPixel* px = nullptr;
        if (!empty) {
            // Layers beyond the budget fall back to the merged image, one buffer.
            if (!QvlRaster_BytesFit(held_ + bytes)) return false;
            px = ClearCanvas();
            if (!px) return false;
            written_ = Clip::Of(r, out_->width, out_->height);
        }
        bool alpha = false;
        for (const auto& [id, length] : r.channels) {
            QvlByteCursor channel = b.Sub(b.Pos(), length);
            if (!b.Skip(length)) return false;
            const auto* which = std::find(std::begin(kChannelIds), std::end(kChannelIds), id);
            if (empty || which == std::end(kChannelIds)) continue; // masks are not kept
            const int comp = int(which - std::begin(kChannelIds));
            alpha = alpha || comp == 3;
            const PlaneTarget t{&px->r, out_->width, out_->height, r.left, r.top, w, h, comp, bps_};
            const uint16_t compression = channel.BE16();
            if (compression == kRaw) {
                if (!DecodeRawPlane(channel, t)) return false;
            } else if (compression == kPackBits) {
                // The row byte counts, then the rows.
                const uint64_t rowsAt = 2 + 2 * uint64_t(h);
                QvlByteCursor rows = channel.Sub(
                    rowsAt, channel.Size() - std::min<uint64_t>(rowsAt, channel.Size()));
                if (!DecodePackBitsPlane(channel, rows, t)) return false;
            } else {
                return false;
            }
        }
        if (empty) return true;
        // A layer without a transparency channel is opaque over its rectangle.
        if (!alpha)
            written_.ForEachRow(px, out_->width, [](QvlRgbaPixel* row, int32_t n) {
                for (int32_t x = 0; x < n; ++x) row[x].a = 1.0f;
            });
        if (bottom && IsPaper(r, px, out_->width, out_->height)) {
            out_->paperFound = 1;
            out_->paperR = px[0].r, out_->paperG = px[0].g, out_->paperB = px[0].b;
            if (!last) return true;
        }
        auto layer = std::make_unique<c_QvlLayer_Gfx>();
        layer->SetName(r.name);
        layer->SetBlendMode(QvlPsd_BlendMode(r.key));
        layer->opacity = (int32_t(r.opacity) * 100 + 127) / 255;
        // The last layer takes the canvas; so does one whose content fills it, and the next
        // layer gets a fresh one.
        const Clip& c = written_;
        if (!layer->PackFrom(&canvas_, out_->width, out_->height, c.x0, c.y0, c.x1 - c.x0,
                             c.y1 - c.y0, last))
            return false;
        held_ += KivHandle_GetSize(layer->pixels);
        out_->layers.push_back(std::move(layer));
        return true;
    }
};

// The layer information, or the "Lr16" block of a 16-bit file whose layer information and
// global mask are empty; false when the section holds no usable layers.
bool ReadLayerSection(QvlByteCursor sec, int bps, QvlPsdPicture* out) {
    const uint32_t infoLength = sec.BE32();
    if (!sec.Ok()) return false;
    LayerReader reader(out, bps);
    if (infoLength != 0) return reader.Read(sec.Sub(4, infoLength));
    if (bps != 2 || sec.BE32() != 0 || !sec.Ok()) return false;
    for (int k = 0; k < 100; ++k) {
        if (!Is(sec.Take(4), "8BIM")) return false;
        const uint8_t* key = sec.Take(4);
        const uint32_t length = sec.BE32();
        if (!sec.Ok()) return false;
        if (Is(key, "Lr16")) return reader.Read(sec.Sub(sec.Pos(), length));
        if (!sec.Skip(length)) return false;
    }
    return false;
}

// The merged image: min(channels, 4) planes red, green, blue, alpha, raw or PackBits (whose
// row counts are stored for every channel).
bool ReadMerged(QvlByteCursor in, int32_t channels, int bps, QvlPsdPicture* out) {
    const int32_t w = out->width, h = out->height;
    KivHandle pixels = QvlRaster_NewPixels(w, h);
    if (!pixels) return false;
    float* canvas = KivHandle_Ptr<float>(pixels);
    const int planes = std::min(channels, 4);
    if (planes < 4)
        for (uint64_t i = 0, n = uint64_t(w) * uint64_t(h); i < n; ++i) canvas[4 * i + 3] = 1.0f;
    const uint16_t compression = in.BE16();
    bool ok = in.Ok() && (compression == kRaw || compression == kPackBits);
    QvlByteCursor counts = in;
    if (ok && compression == kPackBits) ok = in.Skip(uint64_t(channels) * uint64_t(h) * 2);
    for (int p = 0; ok && p < planes; ++p) {
        const PlaneTarget t{canvas, w, h, 0, 0, w, h, p, bps};
        ok = compression == kRaw ? DecodeRawPlane(in, t) : DecodePackBitsPlane(counts, in, t);
    }
    if (!ok) {
        KivHandle_Free(&pixels);
        return false;
    }
    KivHandle_Free(&out->merged);
    out->merged = pixels;
    return true;
}

} // namespace

// ---- Interface ------------------------------------------------------------------------

const char* QvlPsd_BlendKey(int32_t mode) {
    for (const BlendKey& k : kBlendKeys)
        if (k.mode == mode) return k.key;
    return "norm";
}

int32_t QvlPsd_BlendMode(const uint8_t key[4]) {
    for (const BlendKey& k : kBlendKeys)
        if (key && std::memcmp(key, k.key, 4) == 0) return k.mode;
    return 0;
}

void QvlPsd_PackBitsRow(const uint8_t* row, uint64_t n, QvlByteSink& sink) {
    uint64_t i = 0;
    while (i < n) {
        uint64_t k = 1;
        if (i + 1 < n && row[i] == row[i + 1]) {
            while (i + k < n && k < 128 && row[i + k] == row[i]) ++k;
            sink.U8(uint8_t(int8_t(1 - int32_t(k))));
            sink.U8(row[i]);
        } else {
            while (i + k < n && k < 128 && !(i + k + 1 < n && row[i + k] == row[i + k + 1])) ++k;
            sink.U8(uint8_t(k - 1));
            sink.Bytes(row + i, k);
        }
        i += k;
    }
}

bool QvlPsd_Read(const uint8_t* data, size_t size, QvlPsdPicture* out) {
    QvlByteCursor in(data, size);
    if (size < kHeadBytes || !Is(in.Take(4), "8BPS") || in.BE16() != 1) return false;
    in.Skip(6);
    const int32_t channels = in.BE16();
    const int64_t h = in.BE32(), w = in.BE32();
    const uint16_t bits = in.BE16(), mode = in.BE16();
    if (mode != kModeRgb || (bits != 8 && bits != 16) || channels < 1) return false;
    const int bps = bits / 8;
    if (in.BE32() != 0) return false; // colour mode data
    in.Skip(in.BE32());               // image resources
    const uint32_t sectionLength = in.BE32();
    if (!in.Ok()) return false;
    out->tooLarge = !QvlRaster_SizeFits(w, h, 1);
    if (out->tooLarge) return false;
    const uint64_t sectionStart = in.Pos();
    // Every file ends with its merged image; one too short to hold it even in PackBits is
    // truncated, and is refused before any pixels are allocated for it.
    const uint64_t rowBytes = uint64_t(w) * uint64_t(bps);
    const uint64_t leastRow = std::min<uint64_t>(rowBytes, 2 + 2 * ((rowBytes + 127) / 128));
    const uint64_t leastMerged = 2 + uint64_t(channels) * uint64_t(h) * leastRow;
    const uint64_t mergedStart = sectionStart + sectionLength;
    if (mergedStart > size || size - mergedStart < leastMerged) return false;
    out->width = int32_t(w);
    out->height = int32_t(h);
    out->sourceDepth = bits;
    if (sectionLength > 0 && ReadLayerSection(in.Sub(sectionStart, sectionLength), bps, out))
        return true;
    // The layers read so far, and any paper they gave, are dropped with them.
    out->layers.clear();
    out->paperFound = 0;
    out->paperR = out->paperG = out->paperB = 1.0f;
    return ReadMerged(in.Sub(mergedStart, size - mergedStart), channels, bps, out);
}

KivHandle QvlPsd_Write(c_QvlPic* pic, int32_t bits) {
    if (!pic || pic->width < 1 || pic->height < 1 || pic->width > kQvlPsdMaxSide ||
        pic->height > kQvlPsdMaxSide)
        return nullptr;
    const int bps = bits == 16 ? 2 : 1;
    std::vector<c_QvlLayer*> layers;
    uint64_t expected = 1024;
    for (c_QvlLayer* l = pic->bottomLayer; l; l = l->above) {
        if (l->kind != kQvlLayerGfx) continue;
        l->Pack(true);
        layers.push_back(l);
        expected += uint64_t(l->width) * uint64_t(l->height) * 4 * uint64_t(bps) + 128;
    }
    const uint64_t mergedBytes = uint64_t(pic->width) * uint64_t(pic->height) * 4 * uint64_t(bps);
    QvlByteSink s(expected + mergedBytes);
    WriteHeader(s, pic->width, pic->height, bps);
    const uint64_t sectionAt = s.Size();
    s.BE32(0);
    uint64_t blockAt = 0;
    if (bps == 1) {
        blockAt = s.Size();
        s.BE32(0);
    } else {
        s.BE32(0); // empty layer information
        s.BE32(0); // empty global layer mask
        s.Text("8BIM");
        s.Text("Lr16");
        blockAt = s.Size();
        s.BE32(0);
    }
    s.PatchBE32(blockAt, uint32_t(WriteLayers(s, layers, bps)));
    if (bps == 1) s.BE32(0); // the global layer mask length, which other readers expect
    s.PatchBE32(sectionAt, uint32_t(s.Size() - sectionAt - 4));
    std::unique_ptr<c_QvlLayer_Gfx> merged(pic->MergeVisible(true, 0));
    if (!merged || !merged->pixels) return nullptr;
    s.BE16(kRaw);
    const auto* px = KivHandle_Ptr<const QvlRgbaPixel>(merged->pixels);
    const uint64_t rowBytes = uint64_t(pic->width) * uint64_t(bps);
    for (int c = 0; c < 4 && s.Ok(); ++c)
        for (int32_t y = 0; y < pic->height; ++y) {
            uint8_t* d = s.Append(rowBytes);
            if (!d) break;
            SampleRow(px + uint64_t(y) * uint64_t(pic->width), pic->width, c, bps, d);
        }
    return s.Finish();
}

// ---- The importer's and exporter's members --------------------------------------------

int32_t cQvl_Import::ReadPsd() {
    gamma = 1.0f;
    const uint8_t* data = KivHandle_Ptr<uint8_t>(fileImage);
    QvlPsdPicture psd;
    if (!data || !QvlPsd_Read(data, KivHandle_GetSize(fileImage), &psd)) {
        if (psd.tooLarge) failCause = kQvlImportTooLarge;
        return 0;
    }
    width = psd.width;
    height = psd.height;
    sourceDepth = psd.sourceDepth;
    if (psd.paperFound) {
        paperR = psd.paperR, paperG = psd.paperG, paperB = psd.paperB;
        paperOn = 1;
    }
    if (!psd.merged) {
        // The file's layers replace the first layer the importer made.
        layers = std::move(psd.layers);
        return 1;
    }
    // The merged image is the pixels of the first layer, named "Noname".
    layers.resize(1);
    if (!layers[0]) layers[0] = std::make_unique<c_QvlLayer_Gfx>();
    layers[0]->SetName("Noname");
    KivHandle_Free(&pixels);
    pixels = psd.merged;
    psd.merged = nullptr;
    return 1;
}

// The paper layer goes under the stack whatever the paper setting, so that other programs see
// the paper; the dispatcher removes it afterwards.
int32_t cQvl_Export::WritePsd() {
    KivHandle_Free(&output);
    extension = "psd";
    if (!pic || !options || !AddPaperLayer(true)) return 0;
    output = QvlPsd_Write(pic, options->bits == 16 ? 16 : 8);
    return output ? 1 : 0;
}
