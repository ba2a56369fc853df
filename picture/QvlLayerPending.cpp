// Layer operations that the transforms, compositing and layer-file work completes. Until
// then each does nothing (docs/seams.md).
#include "picture/QvlLayer.h"

// Gives the layer classes bodies that leave the layer and the arguments as they were; the void
// ones report nothing, so a caller cannot tell that no work was done. WriteExtraChunk returns pos
// exactly as it came in, which stands for zero bytes written.
uint8_t* c_QvlLayer_Gfx::WriteExtraChunk(KivHandle, uint8_t* pos) {
    return pos;
}
void c_QvlLayer_Gfx::ReadExtraChunk(const void*, uint32_t) {}
void c_QvlLayer_Gfx::ApplyCurve(int32_t, const float*) {}
void c_QvlLayer_Gfx::MergeInto(c_QvlLayer*) {}
void c_QvlLayer_Gfx::ConvertFrom(c_QvlLayer*, bool, bool, bool, bool) {}
void c_QvlLayer_Gfx::Resample(int32_t, int32_t) {}
void c_QvlLayer_Gfx::SeparableFilter(int32_t, const double*, KivHandle, bool, bool) {}
void c_QvlLayer_Gfx::RefreshThumbnail() {}
void c_QvlLayer_Gfx::UploadThumbnail() {}
void c_QvlLayer_Gfx::SetFromImage(KivImage*) {}

uint8_t* c_QvlLayer_MonoComp_NoType::WriteExtraChunk(KivHandle, uint8_t* pos) {
    return pos;
}
// The chunk's bytes are dropped without a check or an error.
void c_QvlLayer_MonoComp_NoType::ReadExtraChunk(const void*, uint32_t) {}
void c_QvlLayer_MonoComp_NoType::MergeInto(c_QvlLayer*) {}
void c_QvlLayer_MonoComp_NoType::ConvertFrom(c_QvlLayer*, bool, bool, bool, bool) {}
void c_QvlLayer_MonoComp_NoType::Resample(int32_t, int32_t) {}
void c_QvlLayer_MonoComp_NoType::SeparableFilter(int32_t, const double*, KivHandle, bool, bool) {}
// The RGBA rows stay as the caller passed them.
void c_QvlLayer_Wax::ApplyToRgbaRows(QvlRgbaPixel*, int32_t, const float*, int32_t, int32_t,
                                     int32_t, float) {}
