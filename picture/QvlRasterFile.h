// What the foreign raster formats share (PSD, Targa, float map, Radiance, the older native
// format): a cursor that never reads past its file image, a growing output of bytes, the size
// rule every reader applies before it allocates pixels, the image a reader hands back, and the
// packet scheme that Targa and the older format both use.
//
// Files come from the Import folder and the clipboard, so every field of them is outside
// input: a reader checks a size against the file, the side cap and the memory budget before
// any allocation, and a cursor that ran out stays failed.
#pragma once

#include "foundation/KivHandle.h"
#include "picture/QvlLayer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class cQvl_Import;
class cQvl_Export;

// ---- Reading --------------------------------------------------------------------------

class QvlByteCursor {
public:
    QvlByteCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Ok() const { return ok_; }
    size_t Pos() const { return pos_; }
    size_t Size() const { return size_; }
    size_t Left() const { return size_ - pos_; }
    const uint8_t* Data() const { return data_; }
    // A cursor over bytes [from, from + n) of this one's file; a failed one when they do not
    // lie inside it.
    QvlByteCursor Sub(uint64_t from, uint64_t n) const;

    bool Seek(uint64_t pos);
    bool Skip(uint64_t n) { return Seek(uint64_t(pos_) + n); }
    // The next n bytes, or null (and failed) when fewer are left.
    const uint8_t* Take(uint64_t n);
    // Failed reads give 0.
    uint8_t U8();
    uint16_t BE16();
    uint32_t BE32();
    uint16_t LE16();
    uint32_t LE32();
    bool Fail() { return ok_ = false; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// ---- Writing --------------------------------------------------------------------------

// Bytes appended to a handle that grows as needed; positions are offsets, so patching an
// earlier field stays valid after the handle moved. Any failed growth fails the sink for good.
class QvlByteSink {
public:
    explicit QvlByteSink(uint64_t expected);
    ~QvlByteSink();
    QvlByteSink(const QvlByteSink&) = delete;
    QvlByteSink& operator=(const QvlByteSink&) = delete;

    bool Ok() const { return ok_; }
    uint64_t Size() const { return size_; }
    // n more bytes at the end, uninitialised; null when the handle cannot hold them.
    uint8_t* Append(uint64_t n);
    void Bytes(const void* p, uint64_t n);
    void Zeros(uint64_t n);
    void U8(uint8_t v);
    void BE16(uint16_t v);
    void BE32(uint32_t v);
    void Text(const char* s);
    void PatchBE16(uint64_t at, uint16_t v);
    void PatchBE32(uint64_t at, uint32_t v);
    // Drops everything after the first n bytes.
    void Truncate(uint64_t n);
    // The bytes as a handle of exactly their size, or null when anything failed.
    KivHandle Finish();

private:
    KivHandle h_ = nullptr;
    uint64_t size_ = 0;
    bool ok_ = true;
};

// ---- Sizes and images -----------------------------------------------------------------

// Sides in 1..kQvlPicMaxSide, and `buffers` colour buffers of w x h pixels within both the
// handle limit and the memory budget.
bool QvlRaster_SizeFits(int64_t w, int64_t h, int64_t buffers);
// Whether `bytes` more of pixels fit the memory budget.
bool QvlRaster_BytesFit(uint64_t bytes);
// A w x h colour buffer, zero-filled unless the caller writes every pixel before using it;
// null when QvlRaster_SizeFits refuses it or memory runs out.
enum class QvlFill : uint8_t { kZero, kCallerWritesAll };
KivHandle QvlRaster_NewPixels(int32_t w, int32_t h, QvlFill fill = QvlFill::kZero);

// The image a single-image reader hands the importer.
struct QvlRasterImage {
    int32_t width = 0, height = 0;
    KivHandle pixels = nullptr; // width x height QvlRgbaPixel in file order, owned
    uint8_t flipX = 0, flipY = 0;
    float gamma = 0.0f;      // as the importer's reader state: 1 linear, 0 sRGB, else x^gamma
    int32_t sourceDepth = 8; // 0 for float data
    bool tooLarge = false;   // refused by the side cap or the memory budget
    QvlRasterImage() = default;
    QvlRasterImage(const QvlRasterImage&) = delete;
    QvlRasterImage& operator=(const QvlRasterImage&) = delete;
    ~QvlRasterImage() { KivHandle_Free(&pixels); }
    // A reader's result: takes the pixels (w x h) and the way they are to be shown.
    void Set(KivHandle px, int32_t w, int32_t h, bool flipLeftRight, bool flipTopBottom,
             float gammaOfData, int32_t depth) {
        KivHandle_Free(&pixels);
        pixels = px;
        width = w, height = h;
        flipX = flipLeftRight ? 1 : 0;
        flipY = flipTopBottom ? 1 : 0;
        gamma = gammaOfData;
        sourceDepth = depth;
    }
};

// b / 255 for every byte b, as the readers of 8-bit samples decode them: kQvlByteToFloat.v[b].
struct QvlByteToFloatTable {
    float v[256];
    constexpr QvlByteToFloatTable() : v() {
        for (int i = 0; i < 256; ++i) v[i] = float(i) / 255.0f;
    }
};
inline constexpr QvlByteToFloatTable kQvlByteToFloat{};

// ---- Header-byte packets --------------------------------------------------------------

// A header byte h, then: bit 7 set, one element repeated (h AND 127) + 1 times; clear, h + 1
// elements as they stand. Elements are elemBytes long (Targa pixels, the older format's
// samples). Decodes into out until `count` elements are there; a packet that would run past
// `count` is cut there. False when the input ends first.
bool QvlRaster_DecodeHeaderPackets(QvlByteCursor& in, int32_t elemBytes, uint8_t* out,
                                   uint64_t count);
// The fewest bytes `count` elements can take in such packets: one header and one element
// per 128 of them. A reader refuses a size its file cannot fill before allocating for it.
uint64_t QvlRaster_MinPacketBytes(uint64_t count, int32_t elemBytes);

// ---- The importer's and exporter's side ----------------------------------------------

using QvlRasterReader = bool (*)(const uint8_t* data, size_t size, QvlRasterImage* out);
// Runs a single-image reader over the importer's file image and moves its result into the
// reader state (size, pixels, flips, gamma, source depth); a size refused by the cap or the
// budget gives the too-large cause. 1 or 0.
int32_t QvlRaster_ReadInto(cQvl_Import* importer, QvlRasterReader read);
using QvlRasterWriter = KivHandle (*)(const QvlRgbaPixel* pixels, int32_t w, int32_t h);
// The exporter's composite (hidden layers as the options say, the paper laid under with
// `paper`, the export curve applied with `curve`) through a single-image writer into the
// exporter's output, the extension set first. 1, or 0 when the composite or the output
// cannot be had.
int32_t QvlRaster_WriteComposite(cQvl_Export* exporter, const char* extension, bool paper,
                                 bool curve, QvlRasterWriter write);
