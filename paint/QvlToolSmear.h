// The brushes that move paint already on the layer: "Smear", "Smudge", "Fingerpaint",
// "Oil Paint" and "Pastel" (QvlToolSmear.cpp). Each carries paint from dab to dab in the
// tool box's pick-up buffer: PickUp takes some of the layer under the tip into the buffer,
// PixelKernel lays the carried paint down again. Unlike the pens their kernels build on the
// current layer pixel, so a stroke builds up over itself.
#pragma once

#include "paint/QvlTool.h"
#include "picture/QvlLayer.h"

#include <cstdint>

// Copies the sample under the tip into the pick-up buffer unchanged (a new buffer's load).
void QvlSmear_LoadBuffer(const QvlDabRecord* dab);

// "Smear": the buffer keeps 0.75 of its paint at each dab and takes in the rest from the
// layer; the first dab loads it with the layer under the tip.
class cQvl_Tool_Smear : public cQvl_ToolFreehandTip {
public:
    float pickUpPersistence = 0.75f; // the fraction of its own paint the buffer keeps per dab
    float persistenceValue = 0;      // per stroke: how much of the pre-stroke layer survives

    cQvl_Tool_Smear();
    void PickUp(QvlDabRecord* dab) override;
    void PixelKernel(QvlDabRecord* dab) override;
    // Sets the persistence value from the tip size and the dab spacing; run by PickUp when
    // the buffer is new, before it is loaded.
    virtual void ComputePersistence(QvlDabRecord* dab);
};

// "Smudge": the smear that forgets its paint fastest (0.25).
class cQvl_Tool_Smudge : public cQvl_Tool_Smear {
public:
    cQvl_Tool_Smudge();
};

// "Fingerpaint": the buffer starts as the opaque paint colour.
class cQvl_Tool_FingerPaint : public cQvl_Tool_Smear {
public:
    cQvl_Tool_FingerPaint();
    void PickUp(QvlDabRecord* dab) override;
};

// "Oil Paint": the picked-up paint is tinted toward the paint colour at every dab.
class cQvl_Tool_OilPaint : public cQvl_Tool_Smear {
public:
    cQvl_Tool_OilPaint();
    void PickUp(QvlDabRecord* dab) override;
};

// "Pastel": oil paint laid down through a random grain that the work map keeps for the
// length of the stroke.
class cQvl_Tool_Pastel : public cQvl_Tool_OilPaint {
public:
    int32_t grainRate = 800000; // pixels of 1,000,000 that get a grain
    float grainDepth = 0.5f;    // the largest grain, as a fraction of the strength

    cQvl_Tool_Pastel();
    void PixelKernel(QvlDabRecord* dab) override;
};
