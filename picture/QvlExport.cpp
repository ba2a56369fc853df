// The exporter: the dispatcher, the output name, the export curve, the eight-bit encoding,
// the system image writer and the "Paper" layer the PSD writer lays under the stack.
#include "picture/QvlExport.h"

#include "foundation/KivFil.h"
#include "foundation/KivFileName.h"
#include "foundation/KivTime.h"
#include "host/HostImage.h"
#include "host/HostText.h"
#include "picture/QvlLayer.h"
#include "picture/QvlMath.h"
#include "picture/QvlPic.h"
#include "picture/QvlPool.h"
#include "picture/QvlPortfolio.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

uint8_t QvlExport_EncodeByte(float c) {
    // Clamped in float first: converting an out-of-range float to an integer is undefined.
    if (!(c > 0.0f)) return 0; // NaN and every value at or below 0
    if (c >= 1.0f) return 255;
    return uint8_t(c * 255.0f + 0.5f);
}

void cQvl_Export::ApplyExportCurve(c_QvlLayer* layer) {
    if (!layer || curveSize < 2) return;
    std::vector<float> table(static_cast<size_t>(curveSize));
    MakeLinearToSrgbTable(curveSize, table.data());
    layer->ApplyCurve(curveSize, table.data());
}

int32_t cQvl_Export::AddPaperLayer(bool always) {
    if (!pic || (!always && !pic->IsPaperOn())) return 0;
    c_QvlLayer* current = pic->GetCurrentLayer();
    c_QvlLayer* l = pic->NewGfxLayer();
    if (!l) {
        // The stack and its current layer stay as they were.
        if (current) pic->SetCurrentLayer(current);
        return 0;
    }
    l->MoveInStack(kQvlMoveToBottom);
    l->SetName("Paper");
    float* p = static_cast<float*>(l->GetPixels());
    const uint64_t n = uint64_t(l->width) * uint64_t(l->height);
    for (uint64_t i = 0; p && i < n; ++i) {
        p[4 * i + 0] = pic->paperR;
        p[4 * i + 1] = pic->paperG;
        p[4 * i + 2] = pic->paperB;
        p[4 * i + 3] = 1.0f;
    }
    l->SetChanged(true);
    l->SetBlank(false);
    paperLayer = l;
    return 1;
}

// ---- The dispatcher ---------------------------------------------------------------------

namespace {

// Whether the type's writer writes its file itself (the system writer) or leaves an image.
bool IsSystemWriterType(int32_t type) {
    return type == kQvlFileJpeg || type == kQvlFilePng || type == kQvlFileTiff ||
           type == kQvlFileGif || type == kQvlFileBmp || type == kQvlFileSystem;
}

const char* SystemExtension(int32_t type, const char* current) {
    switch (type) {
    case kQvlFileJpeg:
        return "jpg";
    case kQvlFilePng:
        return "png";
    case kQvlFileTiff:
        return "tif";
    case kQvlFileGif:
        return "gif";
    case kQvlFileBmp:
        return "bmp";
    default:
        return current; // 14 keeps the extension of the previous export
    }
}

} // namespace

void cQvl_Export::SetOutputPath(const char* text) {
    presetPath = text ? text : "";
}

std::string cQvl_Export::BuildOutputPath() {
    std::string base = !presetPath.empty() ? presetPath : pic ? std::string(pic->name) : "";
    presetPath.clear();
    KivText_SanitiseFileName(base.data());
    if (base.empty()) base = "NoName";
    const std::string ext = std::string(".") + (extension ? extension : "");
    const uint32_t now = clock ? clock() : KivTime_SecondsSinceReference();
    if (base + ext == lastName && now == lastSecond) {
        ++sameSecondCount;
        return base + " " + std::to_string(sameSecondCount + 1) + ext;
    }
    lastName = base + ext;
    lastSecond = now;
    sameSecondCount = 0;
    return lastName;
}

bool cQvl_Export::Export(c_QvlPic* picture, const QvlExportOptions* opts) {
    bool written = false;
    if (picture && opts) written = Dispatch(picture, opts);
    // The preset belongs to this export alone, whatever happened to it.
    presetPath.clear();
    return written;
}

bool cQvl_Export::Dispatch(c_QvlPic* picture, const QvlExportOptions* opts) {
    pic = picture;
    options = opts;
    const int32_t type = opts->type;
    if (type == kQvlFileSystem) {
        // Never into whatever folder the last file operation left current.
        if (systemFolder.empty() || !KivFil_SelectFolder(kKivFolder_Documents) ||
            !KivFil_ChangeDir(systemFolder.c_str(), false))
            return false;
    } else {
        c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
        if (!portfolio || !portfolio->EnterExportFolder(true)) return false;
    }
    KivHandle_Free(&output);
    paperLayer = nullptr;
    c_QvlLayer* current = pic->GetCurrentLayer();
    const bool hidden = current && current->IsHidden();
    int32_t ok = 0;
    if (IsSystemWriterType(type)) {
        extension = SystemExtension(type, extension);
        ok = WriteSystemImage();
    } else if (type == kQvlFileNative) {
        ok = WriteNative(nullptr, false);
    } else if (type == kQvlFileTarga) {
        ok = WriteTarga();
    } else if (type == kQvlFilePsd) {
        ok = WritePsd();
    } else if (type == kQvlFilePfm) {
        ok = WritePfm();
    } else if (type == kQvlFileRadiance) {
        ok = WriteRadiance();
    }
    // The paper layer leaves the stack first, so that it cannot stay the current layer.
    delete paperLayer;
    paperLayer = nullptr;
    if (current) {
        pic->SetCurrentLayer(current);
        if (hidden) current->Hide();
    }
    bool written = ok != 0 && IsSystemWriterType(type);
    if (ok && output) written = KivFil_WriteFile(output, BuildOutputPath().c_str());
    KivHandle_Free(&output);
    if (c_QvlLayer* l = pic->GetCurrentLayer()) l->Pack(false);
    return written;
}

// ---- The system image writer ------------------------------------------------------------

namespace {

uint8_t EncodeChannel(float v, const float* table, float last) {
    return QvlExport_EncodeByte(table ? ApplyCurveTable(v, table, last) : v);
}

// A pixel as the bytes A, R, G, B: the export curve over R, G and B (none without a table).
void EncodePixel(const QvlRgbaPixel& p, const float* table, float last, uint8_t* out) {
    out[0] = QvlExport_EncodeByte(p.a);
    out[1] = EncodeChannel(p.r, table, last);
    out[2] = EncodeChannel(p.g, table, last);
    out[3] = EncodeChannel(p.b, table, last);
}

#if defined(__x86_64__)
// EncodePixel two pixels at a time, with the same operations in the same order (no fused
// multiply-add), so every byte is the same; the pixels it leaves (n odd) are the caller's.
[[gnu::target("avx2")]] int64_t EncodeCurvedAvx2(const QvlRgbaPixel* p, int64_t n,
                                                 const float* table, float last, uint8_t* out) {
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 lastF = _mm256_set1_ps(last), k255 = _mm256_set1_ps(255.0f),
                 half = _mm256_set1_ps(0.5f);
    const __m256i lastI = _mm256_set1_epi32(int32_t(last)), oneI = _mm256_set1_epi32(1);
    // In each half: the bytes of lanes a, r, g, b (3, 0, 1, 2) first; then both halves' first
    // words side by side.
    const __m256i order =
        _mm256_setr_epi8(12, 0, 4, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 12, 0, 4, 8,
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i gather = _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0);
    int64_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m256 v = _mm256_loadu_ps(&p[i].r);
        // ApplyCurveTable: outside 0..1 and NaN keep v.
        const __m256 in =
            _mm256_and_ps(_mm256_cmp_ps(v, zero, _CMP_GE_OQ), _mm256_cmp_ps(v, one, _CMP_LE_OQ));
        const __m256 x = _mm256_mul_ps(v, lastF);
        const __m256i k = _mm256_and_si256(_mm256_cvttps_epi32(x), _mm256_castps_si256(in));
        const __m256 f = _mm256_sub_ps(x, _mm256_cvtepi32_ps(k));
        const __m256i k1 = _mm256_min_epi32(_mm256_add_epi32(k, oneI), lastI);
        const __m256 t0 = _mm256_i32gather_ps(table, k, 4);
        const __m256 t1 = _mm256_i32gather_ps(table, k1, 4);
        const __m256 mix =
            _mm256_add_ps(_mm256_mul_ps(f, t1), _mm256_mul_ps(_mm256_sub_ps(one, f), t0));
        const __m256 curved = _mm256_blendv_ps(mix, t0, _mm256_cmp_ps(f, zero, _CMP_EQ_OQ));
        // Alpha (lanes 3 and 7) takes no curve.
        const __m256 c = _mm256_blend_ps(_mm256_blendv_ps(v, curved, in), v, 0x88);
        // QvlExport_EncodeByte: 0 unless above 0, 255 from 1 on.
        __m256i b = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(c, k255), half));
        b = _mm256_and_si256(b, _mm256_castps_si256(_mm256_cmp_ps(c, zero, _CMP_GT_OQ)));
        b = _mm256_blendv_epi8(b, _mm256_set1_epi32(255),
                               _mm256_castps_si256(_mm256_cmp_ps(c, one, _CMP_GE_OQ)));
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(b, order), gather);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * i), _mm256_castsi256_si128(bytes));
    }
    return i;
}
#endif

// The composite made for the host's writer a block of rows at a time, the block in bands on
// the worker pool: each band makes its rows strip by strip into its own scratch rows, then
// curves and encodes the strip into the block's bytes while it is still in the cache. No
// whole-picture buffer is filled, and every byte comes out as from the whole composite.
struct BandedExport {
    const QvlCompositePlan* plan;
    const float* table; // the export curve, or null
    float last;
    int32_t width;
    int64_t stripRows, bandRows, bands;
    std::vector<QvlRgbaPixel> scratch; // stripRows rows per band
    int32_t blockY = 0;                // the block being made
    uint8_t* blockBytes = nullptr;

    // A, R, G, B bytes of n pixels; alpha takes no curve.
    void Encode(const QvlRgbaPixel* p, int64_t n, uint8_t* out) const {
        int64_t i = 0;
#if defined(__x86_64__)
        static const bool avx2 = __builtin_cpu_supports("avx2");
        if (avx2 && table) i = EncodeCurvedAvx2(p, n, table, last, out);
#endif
        for (; i < n; ++i) EncodePixel(p[i], table, last, out + 4 * i);
    }
    void Band(int64_t r0, int64_t r1, int64_t band) {
        QvlRgbaPixel* rows = scratch.data() + band * stripRows * width;
        for (int64_t r = r0; r < r1; r += stripRows) {
            const int64_t e = std::min(r1, r + stripRows);
            plan->Run(blockY + r, blockY + e, rows);
            Encode(rows, (e - r) * width, blockBytes + r * width * 4);
        }
    }
    static void Fill(int32_t y, int32_t count, uint8_t* argb, void* context) {
        auto* b = static_cast<BandedExport*>(context);
        b->blockY = y;
        b->blockBytes = argb;
        QvlPool_ForBands(
            count, b->bandRows, b->bands,
            [](int64_t r0, int64_t r1, int64_t band, void* c) {
                static_cast<BandedExport*>(c)->Band(r0, r1, band);
            },
            b);
    }
};

bool IsHostImageType(int32_t type) {
    return type == kKivHostImageJpeg || type == kKivHostImagePng || type == kKivHostImageTiff ||
           type == kKivHostImageBmp;
}

} // namespace

int32_t cQvl_Export::WriteSystemImage() {
    const std::string name = BuildOutputPath();
    if (!pic || !options) return 0;
    const int32_t type = options->type;
    if (!IsHostImageType(type)) return 0; // GIF and 14 have no writer
    const float quality = type == kQvlFileJpeg ? float(options->quality) / 10.0f : 1.0f;
    const bool opaque = options->keepTransparency == 0;
    QvlCompositePlan plan;
    if (!pic->PlanComposite(0, 0, pic->width, pic->height, options->includeHidden != 0,
                            opaque ? 1 : 0, &plan))
        return 0;
    const std::unique_ptr<c_QvlLayer_Gfx> comp(plan.result);
    const int32_t w = comp->width, h = comp->height;
    if (w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) * 4 > kKivHandleMaxSize) return 0;
    std::vector<float> table;
    if (curveSize >= 2) {
        table.resize(size_t(curveSize));
        MakeLinearToSrgbTable(curveSize, table.data());
    }
    BandedExport banded{&plan,
                        table.empty() ? nullptr : table.data(),
                        float(curveSize - 1),
                        w,
                        std::min<int64_t>(plan.StripRows(), h),
                        0,
                        QvlPool_Threads(),
                        {}};
    // A band holds at least the pool's least pixels; a block gives every thread one band.
    banded.bandRows = std::max<int64_t>(1, (QvlPool_BandPixels() + w - 1) / w);
    const int64_t block = std::min<int64_t>(h, banded.bandRows * banded.bands);
    banded.scratch.resize(size_t(banded.bands * banded.stripRows) * size_t(w));
    const bool ok =
        KivHost_WriteImageRows(KivHost_ResolvePath(name.c_str()), type, w, h, int32_t(block),
                               BandedExport::Fill, &banded, !opaque, quality);
    return ok ? 1 : 0;
}
