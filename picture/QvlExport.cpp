// The exporter's shared parts: the export curve, the eight-bit encoding and the "Paper"
// layer the PSD writer lays under the stack.
#include "picture/QvlExport.h"

#include "picture/QvlLayer.h"
#include "picture/QvlMath.h"
#include "picture/QvlPic.h"

#include <cmath>
#include <vector>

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
