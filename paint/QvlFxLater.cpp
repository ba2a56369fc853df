// The drivers of the blur, sharpen, edge and bloom effects, Fantasy Look, Frost and the
// splashes: not built yet. Each declines to run, so the road leaves the layer as it was.
#include "paint/QvlFxPars.h"

#define QVL_FX_NOT_YET(Word)                                                                       \
    namespace ns_GfxLayFx_##Word {                                                                 \
        bool Apply(const QvlFxApplyRecord&, const QvlFxBase&) {                                    \
            return false;                                                                          \
        }                                                                                          \
    }
QVL_FX_NOT_YET(MotionBlur)
QVL_FX_NOT_YET(GaussianBlur)
QVL_FX_NOT_YET(GaussianBlur_xy)
QVL_FX_NOT_YET(UnsharpMask)
QVL_FX_NOT_YET(UnsharpMask_xy)
QVL_FX_NOT_YET(Sharpen)
QVL_FX_NOT_YET(Laplace)
QVL_FX_NOT_YET(BloomRgb_xy)
QVL_FX_NOT_YET(NeonSplash)
QVL_FX_NOT_YET(TropicalSplash)
QVL_FX_NOT_YET(FunkySplash)
QVL_FX_NOT_YET(MotherOfPearlSplash)
QVL_FX_NOT_YET(Frost)
QVL_FX_NOT_YET(FantasyLook)
#undef QVL_FX_NOT_YET
