#include "picture/QvlOldNativeFile.h"

#include "picture/QvlImport.h"
#include "picture/QvlLayer.h"
#include "picture/QvlRasterFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const char kMagic[25] = {'V', 'a', 'n', 't', 'e', 'r', 'p', 'o', 'l', ' ', 'M', 'u', 'l',
                         't', 'i', 'm', 'e', 'd', 'i', 'a', ' ', 'F', 'i', 'l', 'e'};
constexpr uint32_t kChunkHead = 8;
constexpr uint64_t kRawPlaneAt = 12, kPackedPlaneAt = 16;

struct Chunk {
    uint32_t type = 0;
    QvlByteCursor body{nullptr, 0}; // the whole chunk, its head included
};

// The chunk at `at`; false when its head or its length leaves the file.
bool ChunkAt(const QvlByteCursor& file, uint64_t at, Chunk* c) {
    QvlByteCursor head = file.Sub(at, kChunkHead);
    const uint32_t length = head.BE32();
    c->type = head.BE32();
    if (!head.Ok() || length < kChunkHead) return false;
    c->body = file.Sub(at, length);
    return c->body.Ok();
}

// One plane of n samples into component `k` of the pixels.
bool ReadPlane(Chunk& c, uint64_t n, std::vector<uint8_t>& samples, float* px, int k) {
    QvlByteCursor& in = c.body;
    in.Seek(kChunkHead);
    const bool packed = in.BE16() != 0;
    const uint8_t* raw = nullptr;
    if (packed) {
        in.Seek(kPackedPlaneAt);
        if (!QvlRaster_DecodeHeaderPackets(in, 1, samples.data(), n)) return false;
        raw = samples.data();
    } else {
        in.Seek(kRawPlaneAt);
        raw = in.Take(n);
    }
    if (!raw) return false;
    for (uint64_t i = 0; i < n; ++i) px[4 * i + uint64_t(k)] = kQvlByteToFloat.v[raw[i]];
    return true;
}

} // namespace

QvlOldNativePicture::~QvlOldNativePicture() {
    for (KivHandle& h : layers) KivHandle_Free(&h);
}

bool QvlOldNative_Read(const uint8_t* data, size_t size, QvlOldNativePicture* out) {
    const QvlByteCursor file(data, size);
    Chunk magic, info;
    if (!ChunkAt(file, 0, &magic) || magic.type != 0) return false;
    magic.body.Seek(12);
    const uint8_t* text = magic.body.Take(sizeof kMagic);
    if (!text || std::memcmp(text, kMagic, sizeof kMagic) != 0) return false;
    uint64_t at = magic.body.Size();
    if (!ChunkAt(file, at, &info) || info.type != 1) return false;
    QvlByteCursor& in = info.body;
    in.Seek(12);
    const int64_t w = in.BE32(), h = in.BE32();
    const int32_t count = in.U8();
    const uint8_t r = in.U8(), g = in.U8(), b = in.U8();
    if (!in.Ok() || count == 0) return false;
    // Every layer buffer is checked before the first is allocated, and the file must be able
    // to fill them: four planes per layer, each raw or in packets.
    const uint64_t n = uint64_t(w) * uint64_t(h);
    const uint64_t leastPlane =
        std::min(kRawPlaneAt + n, kPackedPlaneAt + QvlRaster_MinPacketBytes(n, 1));
    const uint64_t least = uint64_t(count) * 4 * leastPlane;
    out->tooLarge = !QvlRaster_SizeFits(w, h, count);
    if (out->tooLarge || size < least) return false;
    at += in.Size();
    std::vector<uint8_t> samples(static_cast<size_t>(n));
    for (int32_t l = 0; l < count; ++l) {
        // The four planes write every component of every pixel.
        KivHandle pixels = QvlRaster_NewPixels(int32_t(w), int32_t(h), QvlFill::kCallerWritesAll);
        if (!pixels) return false;
        out->layers.push_back(pixels);
        float* px = KivHandle_Ptr<float>(pixels);
        static const int kPlaneOrder[4] = {3, 0, 1, 2}; // alpha, red, green, blue
        for (int k : kPlaneOrder) {
            Chunk plane;
            if (!ChunkAt(file, at, &plane) || plane.type != 2) return false;
            if (!ReadPlane(plane, n, samples, px, k)) return false;
            at += plane.body.Size();
        }
    }
    out->width = int32_t(w);
    out->height = int32_t(h);
    out->paperR = float(r) / 255.0f;
    out->paperG = float(g) / 255.0f;
    out->paperB = float(b) / 255.0f;
    return true;
}

// ---- The importer's member -------------------------------------------------------------

// The layers are whole-picture buffers in file order, bottom first; the importer gives them
// the reader's size.
int32_t cQvl_Import::ReadOldNative() {
    gamma = 1.8f;
    const uint8_t* data = KivHandle_Ptr<uint8_t>(fileImage);
    QvlOldNativePicture old;
    if (!data || !QvlOldNative_Read(data, KivHandle_GetSize(fileImage), &old)) {
        if (old.tooLarge) failCause = kQvlImportTooLarge;
        return 0;
    }
    width = old.width;
    height = old.height;
    paperR = old.paperR, paperG = old.paperG, paperB = old.paperB;
    layers.resize(old.layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
        if (!layers[i]) layers[i] = std::make_unique<c_QvlLayer_Gfx>();
        c_QvlLayer* l = layers[i].get();
        KivHandle_Free(&l->pixels);
        l->pixels = old.layers[i];
        old.layers[i] = nullptr;
        l->bytesPerComponent = 4;
        l->dataX = l->dataY = 0;
        l->width = width;
        l->height = height;
    }
    return 1;
}
