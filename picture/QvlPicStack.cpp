// The picture's stack and caches, as far as the layers need them.
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "platform/KivGLTexture.h"

c_QvlPic::c_QvlPic(int32_t w, int32_t h) : width(w), height(h) {
    // The thumbnail geometry of the size; the whole size rule belongs to the picture.
    thumbBoxWidth = w > h ? 64 : 32;
    thumbBoxHeight = 32;
    if (w > 0 && h > 0) {
        if (w > 2 * h) {
            thumbWidth = thumbBoxWidth;
            thumbHeight = int32_t(int64_t(h) * thumbBoxWidth / w);
        } else {
            thumbWidth = int32_t(int64_t(w) * 32 / h);
            thumbHeight = 32;
        }
    }
}

c_QvlPic::~c_QvlPic() {
    KivHandle_Free(&workMap);
    if (thumbTextures)
        KivGL_DeleteTextures(KivHandle_Ptr<uint32_t>(thumbTextures), thumbTextureCount);
    KivHandle_Free(&thumbTextures);
    // Unowned first, so that deleting a layer does not switch the current layer (and unpack
    // the next one) while the picture is torn down.
    for (c_QvlLayer* l = bottomLayer; l; l = l->above) l->pic = nullptr;
    c_QvlLayer* l = bottomLayer;
    while (l) {
        c_QvlLayer* next = l->above;
        delete l;
        l = next;
    }
    bottomLayer = topLayer = currentLayer = nullptr;
}

void c_QvlPic::GetSize(int32_t* w, int32_t* h) const {
    *w = width;
    *h = height;
}

void c_QvlPic::GetRepeat(int32_t* x, int32_t* y) const {
    *x = repeatX;
    *y = repeatY;
}

void c_QvlPic::InsertLayer(c_QvlLayer* layer, int32_t position) {
    if (!layer) return;
    layer->pic = this;
    if (layer->id == 0) layer->id = uint32_t(++nextLayerId);
    layer->below = layer->above = nullptr;
    if (!bottomLayer) {
        bottomLayer = topLayer = layer;
        SetCurrentLayer(layer);
        return;
    }
    if (!currentLayer) SetCurrentLayer(topLayer);
    switch (position) {
    case 0: {
        c_QvlLayer* old = currentLayer;
        layer->below = old->below;
        layer->above = old->above;
        if (old->below) old->below->above = layer;
        if (old->above) old->above->below = layer;
        if (bottomLayer == old) bottomLayer = layer;
        if (topLayer == old) topLayer = layer;
        currentLayer = nullptr;
        delete old;
        break;
    }
    case 1:
        layer->LinkAbove(currentLayer);
        break;
    case 2:
        layer->LinkBelow(currentLayer);
        break;
    case 4:
        layer->LinkBelow(bottomLayer);
        break;
    default:
        layer->LinkAbove(topLayer);
        break;
    }
    SetCurrentLayer(layer);
    RelinkStackEnds(layer);
    dirty = 1;
}

void c_QvlPic::SetCurrentLayer(c_QvlLayer* layer) {
    if (layer == currentLayer) return;
    if (currentLayer) currentLayer->Pack(true);
    currentLayer = layer;
    if (layer) {
        layer->Show();
        layer->Pack(false);
    }
    dirty = 1;
}

void c_QvlPic::RelinkStackEnds(c_QvlLayer* layer) {
    if (!layer) return;
    c_QvlLayer* b = layer;
    while (b->below) b = b->below;
    c_QvlLayer* t = layer;
    while (t->above) t = t->above;
    bottomLayer = b;
    topLayer = t;
}

KivHandle c_QvlPic::GetWorkMap() {
    if (!workMap) {
        const uint64_t bytes =
            uint64_t(width > 0 ? width : 0) * uint64_t(height > 0 ? height : 0) * 4;
        if (bytes == 0 || bytes > kKivHandleMaxSize) return nullptr;
        workMap = KivHandle_AllocZeroed(uint32_t(bytes));
    }
    return workMap;
}

void c_QvlPic::DropWorkMap() {
    KivHandle_Free(&workMap);
}

void c_QvlPic::CreateThumbnailTextures() {
    if (thumbTextures) return;
    thumbTextures = KivHandle_AllocZeroed(uint32_t(thumbTextureCount) * 4);
    if (thumbTextures) KivGL_GenTextures(KivHandle_Ptr<uint32_t>(thumbTextures), thumbTextureCount);
}

// The picture's folder is the portfolio's business; until then the current folder is it.
bool c_QvlPic::EnterFolder(bool) {
    return true;
}
