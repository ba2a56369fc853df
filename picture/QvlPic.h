// One picture: a stack of layers, its canvas size and wrap, and the caches its layers use.
//
// Only the part the layers call is here so far; the rest of the picture follows.
#pragma once

#include "foundation/KivHandle.h"

#include <cstdint>

class c_QvlLayer;
class cQvl_Layer_Selection;

class c_QvlPic {
public:
    int32_t width = 0, height = 0;
    int32_t repeatX = 0, repeatY = 0; // 1 = the canvas wraps on that axis
    c_QvlLayer* topLayer = nullptr;
    c_QvlLayer* bottomLayer = nullptr;
    c_QvlLayer* currentLayer = nullptr; // always a member of the stack
    cQvl_Layer_Selection* selectionLayer = nullptr;
    int32_t nextLayerId = 0;
    KivHandle workMap = nullptr; // one 32-bit word per pixel, zero-filled
    uint8_t dirty = 1;
    float paperR = 1.0f, paperG = 1.0f, paperB = 1.0f; // linear light
    int32_t paperOn = 1;
    // Layer thumbnails: texture names by stack position, the box each texture has and the
    // thumbnail image inside it (from the size).
    KivHandle thumbTextures = nullptr; // thumbTextureCount u32 names
    int32_t thumbTextureCount = 30;
    int32_t thumbBoxWidth = 32, thumbBoxHeight = 32;
    int32_t thumbWidth = 32, thumbHeight = 32;

    c_QvlPic(int32_t width, int32_t height);
    virtual ~c_QvlPic();
    c_QvlPic(const c_QvlPic&) = delete;
    c_QvlPic& operator=(const c_QvlPic&) = delete;

    void GetSize(int32_t* w, int32_t* h) const;
    void GetRepeat(int32_t* x, int32_t* y) const;
    c_QvlLayer* GetFirstLayer() const { return bottomLayer; }
    c_QvlLayer* GetTopLayer() const { return topLayer; }
    c_QvlLayer* GetCurrentLayer() const { return currentLayer; }

    // Position: 0 replaces the current layer, 1 above it, 2 below it, 4 at the bottom,
    // anything else at the top. The picture takes ownership.
    void InsertLayer(c_QvlLayer* layer, int32_t position);
    // Packs the old current layer, then shows and unpacks the new one.
    void SetCurrentLayer(c_QvlLayer* layer);
    // After a layer moved inside the list: recompute bottom and top by walking from it.
    void RelinkStackEnds(c_QvlLayer* layer);

    KivHandle GetWorkMap();
    void DropWorkMap();

    // The thumbnail texture names; nothing when they exist.
    void CreateThumbnailTextures();
    // Makes the picture's folder the current folder; false when it cannot.
    bool EnterFolder(bool create);
};
