// The exporter: the dispatcher, the output name, the export curve, the eight-bit encoding,
// the system image writer and the "Paper" layer the PSD writer lays under the stack.
#include "picture/QvlExport.h"

#include "foundation/KivFil.h"
#include "foundation/KivFileName.h"
#include "foundation/KivTime.h"
#include "host/HostImage.h"
#include "host/HostText.h"
#include "picture/QvlExportBands.h"
#include "picture/QvlLayer.h"
#include "picture/QvlMath.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

uint8_t QvlExport_EncodeByte(float c) {
    // Clamped in float first: converting an out-of-range float to an integer is undefined.
    if (!(c > 0.0f)) return 0; // NaN and every value at or below 0
    if (c >= 1.0f) return 255;
    return uint8_t(c * 255.0f + 0.5f);
}

const float* cQvl_Export::ExportCurve() {
    if (curveSize < 2) return nullptr;
    if (curveTable.size() != size_t(curveSize)) {
        curveTable.resize(size_t(curveSize));
        MakeLinearToSrgbTable(curveSize, curveTable.data());
    }
    return curveTable.data();
}

void cQvl_Export::ApplyExportCurve(c_QvlLayer* layer) {
    if (const float* table = layer ? ExportCurve() : nullptr) layer->ApplyCurve(curveSize, table);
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
        if (systemFolder.empty() || !KivFil_SelectFolder(kKivFolder_Documents, false) ||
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

int32_t cQvl_Export::WriteSystemImage() {
    const std::string name = BuildOutputPath();
    if (!pic || !options) return 0;
    const int32_t type = options->type;
    if (type != kKivHostImageJpeg && type != kKivHostImagePng && type != kKivHostImageTiff &&
        type != kKivHostImageBmp)
        return 0; // GIF and 14 have no writer
    const float quality = type == kQvlFileJpeg ? float(options->quality) / 10.0f : 1.0f;
    const bool opaque = options->keepTransparency == 0;
    QvlCompositePlan plan;
    if (!pic->PlanComposite(0, 0, pic->width, pic->height, options->includeHidden != 0,
                            opaque ? 1 : 0, &plan))
        return 0;
    const std::unique_ptr<c_QvlLayer_Gfx> comp(plan.result);
    const bool ok = QvlExport_WriteBands(plan, ExportCurve(), curveSize,
                                         KivHost_ResolvePath(name.c_str()), type, quality, !opaque);
    return ok ? 1 : 0;
}
