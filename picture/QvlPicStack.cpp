// The picture's layer stack: insertion, the current layer, new layers of each kind, the
// selection layer and the mask rule.
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"

int32_t c_QvlPic::CountLayers() const {
    int32_t n = 0;
    for (const c_QvlLayer* l = bottomLayer; l; l = l->above) ++n;
    return n;
}

int32_t c_QvlPic::CountLayersOfKind(int32_t kind) const {
    int32_t n = 0;
    for (const c_QvlLayer* l = bottomLayer; l; l = l->above)
        if (l->kind == kind) ++n;
    return n;
}

c_QvlLayer* c_QvlPic::FindLayer(uint32_t id) const {
    for (c_QvlLayer* l = bottomLayer; l; l = l->above)
        if (l->id == id) return l;
    return nullptr;
}

void c_QvlPic::InsertLayer(c_QvlLayer* layer, int32_t position) {
    if (!layer) return;
    layer->pic = this;
    if (layer->id == 0) layer->id = TakeLayerId();
    layer->below = layer->above = nullptr;
    if (!bottomLayer) {
        bottomLayer = topLayer = layer;
        SetCurrentLayer(layer);
        return;
    }
    if (!currentLayer) SetCurrentLayer(topLayer);
    switch (position) {
    case kQvlInsertReplace: {
        c_QvlLayer* old = currentLayer;
        layer->below = old->below;
        layer->above = old->above;
        if (old->below) old->below->above = layer;
        if (old->above) old->above->below = layer;
        // Fully out of the stack before it goes, so that its destructor neither re-links
        // its neighbours past the new layer nor picks a new current layer.
        old->above = old->below = nullptr;
        old->pic = nullptr;
        if (bottomLayer == old) bottomLayer = layer;
        if (topLayer == old) topLayer = layer;
        currentLayer = nullptr;
        delete old;
        break;
    }
    case kQvlInsertAbove:
        layer->LinkAbove(currentLayer);
        break;
    case kQvlInsertBelow:
        layer->LinkBelow(currentLayer);
        break;
    case kQvlInsertBottom:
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

void c_QvlPic::SetCurrentLayerById(uint32_t id) {
    if (c_QvlLayer* l = FindLayer(id)) SetCurrentLayer(l);
}

void c_QvlPic::RelinkStackEnds(c_QvlLayer* layer) {
    if (!layer) return;
    c_QvlLayer* b = layer;
    while (b->below) b = b->below;
    c_QvlLayer* t = layer;
    while (t->above) t = t->above;
    bottomLayer = b;
    topLayer = t;
    // Stack positions changed: every thumbnail goes to the texture of its new position.
    for (c_QvlLayer* l = bottomLayer; l; l = l->above) l->UploadThumbnail();
}

namespace {

c_QvlLayer* AddNew(c_QvlPic* pic, c_QvlLayer* layer, int32_t position) {
    layer->AllocatePixels(0, 0, pic->width, pic->height);
    // A filter layer records only its rectangle; the others need their buffer.
    if (!layer->pixels && layer->kind != kQvlLayerFilter) {
        delete layer;
        return nullptr;
    }
    pic->InsertLayer(layer, position);
    return layer;
}

} // namespace

c_QvlLayer* c_QvlPic::NewGfxLayer() {
    return AddNew(this, new c_QvlLayer_Gfx, kQvlInsertAbove);
}

c_QvlLayer* c_QvlPic::NewFilterLayer() {
    return AddNew(this, new c_QvlLayer_Filter, kQvlInsertAbove);
}

c_QvlLayer* c_QvlPic::NewWaxLayer() {
    return AddNew(this, new c_QvlLayer_Wax, kQvlInsertTop);
}

c_QvlLayer* c_QvlPic::NewTextureLayer() {
    return AddNew(this, new c_QvlLayer_Texture, kQvlInsertBottom);
}

cQvl_Layer_Selection* c_QvlPic::GetOrCreateSelectionLayer() {
    if (selectionLayer) return selectionLayer;
    auto* s = new cQvl_Layer_Selection;
    s->AllocatePixels(0, 0, width, height);
    if (!s->pixels) {
        delete s;
        return nullptr;
    }
    s->pic = this;
    s->id = TakeLayerId();
    selectionLayer = s;
    dirty = 1;
    return s;
}

c_QvlLayer* c_QvlPic::GetMaskLayer() {
    c_QvlLayer* mask = nullptr;
    if (selectionLayer && selectionLayer->visible)
        mask = selectionLayer;
    else if (currentLayer)
        mask = currentLayer->FindNextOfKind(kQvlLayerWax, true);
    if (mask) mask->Pack(false);
    return mask;
}

int32_t c_QvlPic::AllLayersVisible(int32_t flag) const {
    if (!bottomLayer) return -1;
    for (const c_QvlLayer* l = bottomLayer; l; l = l->above)
        if (!l->visible) return 0;
    return ((flag & 0xFF) != 0 || paperOn) ? 1 : 0;
}

bool c_QvlPic::UpdateBlankFlag() {
    if (!bottomLayer) return allBlank != 0;
    bool all = true, unknown = false, kept = false;
    for (c_QvlLayer* l = bottomLayer; l; l = l->above) {
        // A layer whose pixel file is missing shows empty, yet what it held is not known
        // until it is drawn on, nor what a layer whose damaged files are kept holds: the
        // stored value stands for them, so that a start writes no change into a drawing it
        // tells as damaged.
        if (l->KeepsDamagedFiles())
            kept = true;
        else if (l->mapMissing && !l->pixelsChanged)
            unknown = true;
        else
            all = l->IsBlank() && all;
    }
    // Kept files may hold strokes: such a drawing is never taken for a blank one.
    if (all && (unknown || kept)) return allBlank != 0 && !kept;
    const uint8_t v = all ? 1 : 0;
    if (v != allBlank) dirty = 1;
    allBlank = v;
    return all;
}

uint32_t c_QvlPic::TakeLayerId() {
    if (nextLayerId < INT32_MAX) return uint32_t(++nextLayerId);
    // Only a damaged header leaves the counter at its end. Its files are named by id, so a
    // new layer takes the lowest id no layer holds rather than share one.
    for (uint32_t id = 1;; ++id)
        if (!FindLayer(id) && !(selectionLayer && selectionLayer->id == id)) return id;
}
