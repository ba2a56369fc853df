/*
 * Carries the byte handling and size limits that the raster readers and writers share, and moves
 * finished images between them and the importer or exporter. A cursor reads within its bounds and
 * a sink collects output in a growing handle; both keep a failure flag, so a caller can run a
 * series of calls and test the result at the end. Reading hands a decoded image to the importer
 * only once the whole file has succeeded. Writing merges the picture, optionally applies the
 * export curve, and then passes the pixels to the format's writer.
 */
#include "picture/QvlRasterFile.h"

#include "foundation/KivMemoryBudget.h"
#include "host/KivBytes.h"
#include "picture/QvlExport.h"
#include "picture/QvlImport.h"
#include "picture/QvlPic.h"

#include <algorithm>
#include <cstring>

// ---- QvlByteCursor --------------------------------------------------------------------

QvlByteCursor QvlByteCursor::Sub(uint64_t from, uint64_t n) const {
    // Subtracting instead of adding keeps a huge n from wrapping round: with size 100 and from 40,
    // n may be at most 60. A refused range gives an empty cursor already marked as failed.
    if (from > size_ || n > size_ - from) {
        QvlByteCursor bad(data_, 0);
        bad.ok_ = false;
        return bad;
    }
    return QvlByteCursor(data_ + from, size_t(n));
}

bool QvlByteCursor::Seek(uint64_t pos) {
    // The position just past the last byte is allowed; only the next read there fails.
    if (!ok_ || pos > size_) return Fail();
    pos_ = size_t(pos);
    return true;
}

const uint8_t* QvlByteCursor::Take(uint64_t n) {
    // The length is compared in 64 bits before it is narrowed, and a failed take leaves the
    // position where it was.
    if (!ok_ || n > Left()) {
        Fail();
        return nullptr;
    }
    const uint8_t* p = data_ + pos_;
    pos_ += size_t(n);
    return p;
}

uint8_t QvlByteCursor::U8() {
    const uint8_t* p = Take(1);
    // A failed read also gives 0, so a caller that must tell it from a real zero has to ask Ok().
    return p ? *p : 0;
}
uint16_t QvlByteCursor::BE16() {
    const uint8_t* p = Take(2);
    return p ? KivBytes_GetBE16(p) : 0;
}
uint32_t QvlByteCursor::BE32() {
    const uint8_t* p = Take(4);
    return p ? KivBytes_GetBE32(p) : 0;
}
uint16_t QvlByteCursor::LE16() {
    const uint8_t* p = Take(2);
    return p ? KivBytes_GetLE16(p) : 0;
}
uint32_t QvlByteCursor::LE32() {
    const uint8_t* p = Take(4);
    return p ? KivBytes_GetLE32(p) : 0;
}

// ---- QvlByteSink ----------------------------------------------------------------------

QvlByteSink::QvlByteSink(uint64_t expected) {
    expected = std::clamp<uint64_t>(expected, 64, kKivHandleMaxSize);
    h_ = KivHandle_Alloc(uint32_t(expected));
    ok_ = h_ != nullptr;
}

QvlByteSink::~QvlByteSink() {
    KivHandle_Free(&h_);
}

// The new bytes count as written at once, so the caller must fill all n of them. After a failure
// every append gives null, which turns the later writes into no-ops.
uint8_t* QvlByteSink::Append(uint64_t n) {
    if (!ok_) return nullptr;
    const uint64_t need = size_ + n;
    if (need > kKivHandleMaxSize) {
        ok_ = false;
        return nullptr;
    }
    const uint64_t have = KivHandle_GetSize(h_);
    if (need > have) {
        // Grows by half again, so appending stays linear in the output size.
        const uint64_t grown =
            std::min<uint64_t>(std::max(need, have + have / 2), kKivHandleMaxSize);
        // With 64 bytes held, 60 used and 10 wanted, need is 70 and the block grows to 96.
        if (!KivHandle_Resize(h_, uint32_t(grown))) {
            ok_ = false;
            return nullptr;
        }
    }
    uint8_t* p = KivHandle_Ptr<uint8_t>(h_) + size_;
    size_ = need;
    return p;
}

void QvlByteSink::Bytes(const void* p, uint64_t n) {
    if (uint8_t* d = Append(n)) std::memcpy(d, p, size_t(n));
}
void QvlByteSink::Zeros(uint64_t n) {
    if (uint8_t* d = Append(n)) std::memset(d, 0, size_t(n));
}
void QvlByteSink::U8(uint8_t v) {
    if (uint8_t* d = Append(1)) *d = v;
}
void QvlByteSink::BE16(uint16_t v) {
    if (uint8_t* d = Append(2)) KivBytes_PutBE16(d, v);
}
void QvlByteSink::BE32(uint32_t v) {
    if (uint8_t* d = Append(4)) KivBytes_PutBE32(d, v);
}
void QvlByteSink::Text(const char* s) {
    Bytes(s, std::strlen(s));
}
void QvlByteSink::PatchBE16(uint64_t at, uint16_t v) {
    // Only bytes already appended can be patched; a position beyond them is ignored and the size
    // stays the same.
    if (ok_ && at + 2 <= size_) KivBytes_PutBE16(KivHandle_Ptr<uint8_t>(h_) + at, v);
}
void QvlByteSink::PatchBE32(uint64_t at, uint32_t v) {
    if (ok_ && at + 4 <= size_) KivBytes_PutBE32(KivHandle_Ptr<uint8_t>(h_) + at, v);
}
void QvlByteSink::Truncate(uint64_t n) {
    if (n < size_) size_ = n;
}

KivHandle QvlByteSink::Finish() {
    // Trims the spare room so that the handle's size is the output's size, except that an empty
    // output keeps one byte. On failure the destructor still frees the block; on success the
    // caller owns it, so this must be the last call.
    if (!ok_ || !KivHandle_Resize(h_, uint32_t(std::max<uint64_t>(size_, 1)))) return nullptr;
    KivHandle h = h_;
    h_ = nullptr;
    return h;
}

// ---- Sizes ----------------------------------------------------------------------------

bool QvlRaster_SizeFits(int64_t w, int64_t h, int64_t buffers) {
    if (w < 1 || h < 1 || w > kQvlPicMaxSide || h > kQvlPicMaxSide || buffers < 1) return false;
    const uint64_t one = uint64_t(w) * uint64_t(h) * sizeof(QvlRgbaPixel);
    if (one > kKivHandleMaxSize) return false;
    const uint64_t budget = uint64_t(KivGrund_GetMemoryBudgetMB()) << 20;
    // Dividing avoids overflow for a large buffer count: at 256 MiB each, a budget of 1024 MB
    // admits 4 buffers but not 5.
    return uint64_t(buffers) <= budget / one;
}

bool QvlRaster_BytesFit(uint64_t bytes) {
    return bytes <= (uint64_t(KivGrund_GetMemoryBudgetMB()) << 20);
}

KivHandle QvlRaster_NewPixels(int32_t w, int32_t h, QvlFill fill) {
    if (!QvlRaster_SizeFits(w, h, 1)) return nullptr;
    // Touching every page twice is what a large image costs most.
    const uint32_t bytes = uint32_t(uint64_t(w) * uint64_t(h) * sizeof(QvlRgbaPixel));
    return fill == QvlFill::kZero ? KivHandle_AllocZeroed(bytes) : KivHandle_Alloc(bytes);
}

// ---- Header-byte packets --------------------------------------------------------------

bool QvlRaster_DecodeHeaderPackets(QvlByteCursor& in, int32_t elemBytes, uint8_t* out,
                                   uint64_t count) {
    const uint64_t e = uint64_t(elemBytes);
    uint64_t done = 0;
    while (done < count) {
        const uint8_t head = in.U8();
        // The low seven bits hold the count less one, so 0x83 repeats one element 4 times and 0x03
        // copies 4 elements. A packet reaching past count is cut there, and a literal's surplus
        // elements stay unread.
        const uint64_t n = std::min<uint64_t>((head & 127u) + 1, count - done);
        if (head & 128u) {
            const uint8_t* one = in.Take(e);
            if (!one) return false;
            for (uint64_t i = 0; i < n; ++i) std::memcpy(out + (done + i) * e, one, size_t(e));
        } else {
            const uint8_t* run = in.Take(n * e);
            if (!run) return false;
            std::memcpy(out + done * e, run, size_t(n * e));
        }
        done += n;
    }
    return in.Ok();
}

uint64_t QvlRaster_MinPacketBytes(uint64_t count, int32_t elemBytes) {
    // The least input that can yield count elements, all in packets of 128: 300 elements of 3
    // bytes need 3 packets of 4 bytes, 12 in all.
    return (count + 127) / 128 * (1 + uint64_t(elemBytes));
}

// ---- The importer's and exporter's side ----------------------------------------------

int32_t QvlRaster_ReadInto(cQvl_Import* importer, QvlRasterReader read) {
    const uint8_t* data = KivHandle_Ptr<uint8_t>(importer->fileImage);
    QvlRasterImage img;
    if (!data || !read(data, KivHandle_GetSize(importer->fileImage), &img)) {
        if (img.tooLarge) importer->failCause = kQvlImportTooLarge;
        return 0;
    }
    // The old pixels go only after a successful read, so a failed one leaves them in place.
    KivHandle_Free(&importer->pixels);
    importer->pixels = img.pixels;
    // The importer now owns the handle, so the local image must let go of it.
    img.pixels = nullptr;
    importer->width = img.width;
    importer->height = img.height;
    importer->flipX = img.flipX;
    importer->flipY = img.flipY;
    importer->gamma = img.gamma;
    importer->sourceDepth = img.sourceDepth;
    return 1;
}

int32_t QvlRaster_WriteComposite(cQvl_Export* exporter, const char* extension, bool paper,
                                 bool curve, QvlRasterWriter write) {
    // Dropped first, so that a failed export cannot leave an earlier result behind.
    KivHandle_Free(&exporter->output);
    exporter->extension = extension;
    if (!exporter->pic || !exporter->options) return 0;
    std::unique_ptr<c_QvlLayer_Gfx> c(
        exporter->pic->MergeVisible(exporter->options->includeHidden != 0, paper ? 1 : 0));
    if (!c || !c->pixels || !c->HoldsBuffer(c->pixels)) return 0;
    if (curve) exporter->ApplyExportCurve(c.get());
    exporter->output = write(KivHandle_Ptr<QvlRgbaPixel>(c->pixels), c->width, c->height);
    return exporter->output ? 1 : 0;
}
