// Layer construction, allocation, clearing, cloning, the stack links and destruction.
#include "picture/QvlLayer.h"

#include "picture/QvlFilterObject.h"
#include "picture/QvlPic.h"

#include <algorithm>
#include <cstring>

// A layer keeps a pointer to its clear value, not the number itself, and Clear reads through that
// pointer. These constants therefore have to live as long as the layers do.
const float kQvlClearZero = 0.0f;
const float kQvlClearOne = 1.0f;

// ---- Construction and destruction -------------------------------------------------------

c_QvlLayer::c_QvlLayer(const c_QvlLayer& src) : QvlLayerFields(src) {
    // The field copy brought over the source's links and handles. They are dropped here because
    // two layers freeing the same handles would release them twice, and the neighbours still point
    // at the source. The pic pointer stays as copied, and FinishClone duplicates the pixels
    // afterwards.
    below = above = nullptr;
    pixels = backup = thumbnail = nullptr;
}

// Frees the buffers, closes the gap in the stack, then moves the picture's pointers off this
// layer. The neighbours are read into locals first because the links are cleared before the
// picture is updated. A layer without a picture stops after the unlinking.
c_QvlLayer::~c_QvlLayer() {
    KivHandle_Free(&pixels);
    KivHandle_Free(&backup);
    KivHandle_Free(&thumbnail);
    // Unlink only where a neighbour still points here: a layer whose place another layer
    // already took (replacing the current layer) must not cut the new one out.
    c_QvlLayer* up = above;
    c_QvlLayer* down = below;
    if (up && up->below == this) up->below = down;
    if (down && down->above == this) down->above = up;
    below = above = nullptr;
    if (!pic) return;
    // The pointer is nulled before SetCurrentLayer runs, so that call does not find the dying
    // layer as the current one. The layer above takes over, else the one below; for the last layer
    // of a stack the argument is null.
    if (pic->currentLayer == this) {
        pic->currentLayer = nullptr;
        pic->SetCurrentLayer(up ? up : down);
    }
    // With A below B, deleting B makes A the top. Deleting A as well leaves both ends null, since
    // it has no neighbour on either side.
    if (pic->topLayer == this) pic->topLayer = down;
    if (pic->bottomLayer == this) pic->bottomLayer = up;
}

c_QvlLayer_Gfx::c_QvlLayer_Gfx() {
    kind = kQvlLayerGfx;
    components = 4;
}

c_QvlLayer_MonoComp_NoType::c_QvlLayer_MonoComp_NoType() {
    neutralIsOne = 1;
}

cQvl_Layer_Mask::cQvl_Layer_Mask() {
    kind = kQvlLayerMask;
    neutralIsOne = 0;
}

c_QvlLayer_Wax::c_QvlLayer_Wax() {
    kind = kQvlLayerWax;
    neutralIsOne = 0;
}

c_QvlLayer_Texture::c_QvlLayer_Texture() {
    kind = kQvlLayerTexture;
    neutralIsOne = 1;
}

c_QvlLayer_Filter::c_QvlLayer_Filter() {
    kind = kQvlLayerFilter;
    neutralIsOne = 1;
}

c_QvlLayer_Filter::c_QvlLayer_Filter(const c_QvlLayer_Filter& src)
    : QvlLayerOf(src), filterType(src.filterType),
      filter(src.filter ? src.filter->Duplicate() : nullptr) {
    // The duplicated filter belongs to the new layer, so its back pointer must name this layer and
    // not the one it was copied from.
    if (filter) filter->owner = this;
}

c_QvlLayer_Filter::~c_QvlLayer_Filter() = default;

cQvl_Layer_Selection::cQvl_Layer_Selection() {
    kind = kQvlLayerSelection;
    neutralIsOne = 0;
    // Matches the 1.0 that AllocatePixels fills in, so a cleared selection equals a freshly
    // allocated one.
    clearValue = &kQvlClearOne;
}

// ---- Buffers ----------------------------------------------------------------------------

uint64_t c_QvlLayer::BufferBytes() const {
    if (width <= 0 || height <= 0) return 0;
    return uint64_t(width) * uint64_t(height) * uint64_t(PixelBytes());
}

// A handle larger than needed is accepted. An empty rectangle gives false even with a handle
// present.
bool c_QvlLayer::HoldsBuffer(KivHandle h) const {
    const uint64_t need = BufferBytes();
    return h && need > 0 && KivHandle_GetSize(h) >= need;
}

void* c_QvlLayer::GetPixels() const {
    return pixels ? pixels->data : nullptr;
}

// Allocates the buffer and records the rectangle only once that has succeeded, so a failure leaves
// the old fields as they were. A layer that already has pixels is refused, which keeps its
// contents. The new memory is not filled here: the AllocatePixels methods do that, and only when
// this returns true.
bool c_QvlLayer::AllocateBuffer(int32_t x, int32_t y, int32_t w, int32_t h, int32_t bytesPerPixel) {
    if (pixels) return false;
    if (w <= 0 || h <= 0) return false; // a layer is at least one pixel
    const uint64_t bytes = uint64_t(w) * uint64_t(h) * uint64_t(bytesPerPixel);
    // Tested on the 64-bit product, before the cast below. 40000 by 30000 at 16 bytes is
    // 19,200,000,000, which the cast alone would turn into 2,020,130,816, far too small for the
    // rectangle.
    if (bytes > kKivHandleMaxSize) return false;
    pixels = KivHandle_Alloc(uint32_t(bytes));
    if (!pixels) return false;
    bytesPerComponent = 4;
    dataX = x;
    dataY = y;
    width = w;
    height = h;
    return true;
}

namespace {

// The count is in floats, not bytes, and the handle must hold at least that many.
void FillFloats(KivHandle h, uint64_t count, float v) {
    float* p = KivHandle_Ptr<float>(h);
    std::fill(p, p + count, v);
}

} // namespace

void c_QvlLayer_Gfx::AllocatePixels(int32_t x, int32_t y, int32_t w, int32_t h) {
    // 16 bytes are four components of 4 bytes each.
    if (AllocateBuffer(x, y, w, h, 16)) KivHandle_Clear(pixels);
}

// A plain mono layer gets its pixels by conversion: only the rectangle is recorded.
void c_QvlLayer_MonoComp_NoType::AllocatePixels(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (pixels || w <= 0 || h <= 0) return;
    dataX = x;
    dataY = y;
    width = w;
    height = h;
}

void cQvl_Layer_Mask::AllocatePixels(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (AllocateBuffer(x, y, w, h, 4)) KivHandle_Clear(pixels);
}

void c_QvlLayer_Wax::AllocatePixels(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!AllocateBuffer(x, y, w, h, 4)) return;
    KivHandle_Clear(pixels);
    // Wax is never cropped, so its stored rect and full size are the whole layer from the
    // start; the header and the unload path rely on them.
    storedX = x;
    storedY = y;
    storedWidth = fullWidth = w;
    storedHeight = fullHeight = h;
}

// Fills the layer with a ramp that runs on from row to row: 0, 0.0001, 0.0002 and so on. In a
// layer 100 wide the second row starts near 0.01. AllocateBuffer accepts no empty size, so the
// first pixel exists.
void c_QvlLayer_Texture::AllocatePixels(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!AllocateBuffer(x, y, w, h, 4)) return;
    float* p = KivHandle_Ptr<float>(pixels);
    const uint64_t n = uint64_t(w) * uint64_t(h);
    p[0] = 0.0f;
    float v = 0.0001f;
    for (uint64_t i = 1; i < n; ++i) {
        p[i] = v;
        v = v + 0.0001f;
        // The test comes before the next store, so no pixel gets a value above 1; after about
        // 10,000 pixels the ramp restarts at 0.
        if (v > 1.0f) v = 0.0f;
    }
}

// Coverage comes from the filter layer's own allocation; here only the rectangle.
void c_QvlLayer_Filter::AllocatePixels(int32_t x, int32_t y, int32_t w, int32_t h) {
    c_QvlLayer_MonoComp_NoType::AllocatePixels(x, y, w, h);
}

void cQvl_Layer_Selection::AllocatePixels(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (AllocateBuffer(x, y, w, h, 4)) FillFloats(pixels, uint64_t(w) * uint64_t(h), 1.0f);
}

// ---- Clear ------------------------------------------------------------------------------

namespace {

// A packed layer shrinks to its pixel at (0, 0) before it is cleared.
void ShrinkToOnePixel(c_QvlLayer* l) {
    l->dataX = l->dataY = l->storedX = l->storedY = 0;
    l->width = l->height = l->storedWidth = l->storedHeight = 1;
    // The rectangle is already 1 by 1, so one pixel's bytes are enough. The lower limit keeps the
    // handle from being resized to zero bytes.
    KivHandle_Resize(l->pixels, uint32_t(std::max(l->PixelBytes(), 1)));
}

} // namespace

void c_QvlLayer_Gfx::Clear() {
    // Set even without pixels, so a layer with no buffer in memory also counts as blank.
    blank = 1;
    if (!pixels) return;
    if (packed) ShrinkToOnePixel(this);
    KivHandle_Clear(pixels);
    SetChanged(true);
}

void c_QvlLayer_MonoComp_NoType::Clear() {
    blank = 1;
    if (!pixels) return;
    if (packed) {
        ShrinkToOnePixel(this);
        // Unpacking fills everything outside the stored pixel with the background: it must be
        // the clear value too, or the layer comes back un-cleared.
        background = *clearValue;
    }
    // The count comes from the handle, not the rectangle, so it follows the shrink above.
    if (bytesPerComponent == 4)
        FillFloats(pixels, KivHandle_GetSize(pixels) / 4, *clearValue);
    else
        KivHandle_Clear(pixels);
    SetChanged(true);
}

// Makes an empty layer of the class for that kind, with no pixels allocated. An unknown kind gives
// null, which the caller has to check.
std::unique_ptr<c_QvlLayer> QvlNewLayerOfKind(int32_t kind) {
    switch (kind) {
    case kQvlLayerMono:
        return std::make_unique<c_QvlLayer_MonoComp_NoType>();
    case kQvlLayerGfx:
        return std::make_unique<c_QvlLayer_Gfx>();
    case kQvlLayerFilter:
        return std::make_unique<c_QvlLayer_Filter>();
    case kQvlLayerWax:
        return std::make_unique<c_QvlLayer_Wax>();
    case kQvlLayerMask:
        return std::make_unique<cQvl_Layer_Mask>();
    case kQvlLayerTexture:
        return std::make_unique<c_QvlLayer_Texture>();
    case kQvlLayerSelection:
        return std::make_unique<cQvl_Layer_Selection>();
    default:
        return nullptr;
    }
}

// ---- Clone ------------------------------------------------------------------------------

void c_QvlLayer::ResetCloneState() {
    // The copied id still names the source layer.
    id = 0;
    KivHandle_Free(&backup);
    KivHandle_Free(&thumbnail);
    thumbBasis = {};
    thumbSlot = 0;
    // Marks both parts as changed, since nothing of the copy has been saved yet.
    headerChanged = pixelsChanged = 1;
    // Its files are to be written anew under a new id.
    headOnDisk = mapOnDisk = headStaged = mapStaged = {};
}

// Completes a copy whose own pixel handle is still null by giving it a duplicate of this layer's
// pixels. The result is in no stack yet, so the caller has to link it. Null means the duplicate
// failed; a source without pixels is not a failure.
std::unique_ptr<c_QvlLayer> c_QvlLayer::FinishClone(std::unique_ptr<c_QvlLayer> copy) const {
    copy->ResetCloneState();
    if (pixels) {
        copy->pixels = KivHandle_Duplicate(pixels);
        if (!copy->pixels) {
            // With no picture set, the destructor returns before it touches the current, top and
            // bottom layers.
            copy->pic = nullptr; // a failed copy was never in a stack
            return nullptr;
        }
    }
    return copy;
}

// ---- Plain operations -------------------------------------------------------------------

void c_QvlLayer::SetName(const char* text) {
    if (!text || !text[0]) text = "NoName";
    // Longer names are cut so that the closing zero still fits.
    const size_t n = std::min<size_t>(std::strlen(text), sizeof(name) - 1);
    std::memcpy(name, text, n);
    name[n] = 0;
    headerChanged = 1;
}

void c_QvlLayer::Show() {
    // Compared before the assignment, so showing a visible layer does not mark the header as
    // changed.
    if (visible != 1) headerChanged = 1;
    visible = 1;
}

void c_QvlLayer::Hide() {
    if (visible != 0) headerChanged = 1;
    visible = 0;
}

void c_QvlLayer::ToggleVisible() {
    visible = visible ? 0 : 1;
    headerChanged = 1;
}

void c_QvlLayer::GetDataRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h) const {
    *x = dataX;
    *y = dataY;
    *w = width;
    *h = height;
}

void c_QvlLayer::GetSize(int32_t* w, int32_t* h) const {
    *w = width;
    *h = height;
}

void c_QvlLayer::SetBlendMode(int32_t mode) {
    blendMode = mode;
    blendOn = 1;
}

void c_QvlLayer::SetChanged(bool flag) {
    headerChanged = pixelsChanged = flag ? 1 : 0;
}

bool c_QvlLayer::IsBlank() {
    // What damaged files hold is not known: never taken for an empty layer.
    if (KeepsDamagedFiles()) return false;
    // Corrects a stale flag. A packed layer of 40 by 30 holds content, while the 1 by 1 that Clear
    // leaves keeps its flag. The next test comes last and wins: without a component size there are
    // no pixels to show.
    if (packed && width > 1 && height > 1) blank = 0;
    if (bytesPerComponent == 0) blank = 1;
    return blank != 0;
}

// ---- The stack --------------------------------------------------------------------------

namespace {

// Joins the two neighbours, then clears the layer's own links. The picture's top and bottom
// pointers are not updated here.
void Unlink(c_QvlLayer* l) {
    if (l->above) l->above->below = l->below;
    if (l->below) l->below->above = l->above;
    l->above = l->below = nullptr;
}

} // namespace

// The layer must be unlinked and the anchor not null. The anchor's old upper neighbour is read
// before being overwritten in the last step: linking C above A in the stack A, B gives A, C, B.
void c_QvlLayer::LinkAbove(c_QvlLayer* anchor) {
    below = anchor;
    above = anchor->above;
    if (anchor->above) anchor->above->below = this;
    anchor->above = this;
}

void c_QvlLayer::LinkBelow(c_QvlLayer* anchor) {
    above = anchor;
    below = anchor->below;
    if (anchor->below) anchor->below->above = this;
    anchor->below = this;
}

// Each case picks its anchor before Unlink, which clears the links needed to find it. With A, B, C
// from bottom to top, moving A up gives B, A, C and moving it to the top gives B, C, A. A layer
// already at that end stays put and the result is false.
bool c_QvlLayer::MoveInStack(int32_t code) {
    bool moved = false;
    if (code == kQvlMoveUp && above) {
        c_QvlLayer* anchor = above;
        Unlink(this);
        LinkAbove(anchor);
        moved = true;
    } else if (code == kQvlMoveDown && below) {
        c_QvlLayer* anchor = below;
        Unlink(this);
        LinkBelow(anchor);
        moved = true;
    } else if (code == kQvlMoveToTop && above) {
        c_QvlLayer* top = above;
        while (top->above) top = top->above;
        Unlink(this);
        LinkAbove(top);
        moved = true;
    } else if (code == kQvlMoveToBottom && below) {
        c_QvlLayer* bottom = below;
        while (bottom->below) bottom = bottom->below;
        Unlink(this);
        LinkBelow(bottom);
        moved = true;
    }
    if (pic) {
        // The relinking touched only the layers, so the picture's end pointers may still name the
        // old top or bottom.
        if (moved) pic->RelinkStackEnds(this);
        pic->dirty = 1;
    }
    return moved;
}

// Searches downwards from the neighbour, so the layer never finds itself; hidden layers count too.
c_QvlLayer* c_QvlLayer::FindPrevOfKind(int32_t k) const {
    for (c_QvlLayer* l = below; l; l = l->below)
        if (l->kind == k) return l;
    return nullptr;
}

c_QvlLayer* c_QvlLayer::FindNextOfKind(int32_t k, bool visibleOnly) const {
    for (c_QvlLayer* l = above; l; l = l->above)
        if (l->kind == k && (!visibleOnly || l->visible)) return l;
    return nullptr;
}

// ---- Slots whose base answer is "nothing" -----------------------------------------------

uint8_t* c_QvlLayer::WriteExtraChunk(KivHandle, uint8_t* pos) {
    // Returning the position unchanged tells the caller that no bytes were written.
    return pos;
}

void c_QvlLayer::GetExtraMargins(int32_t* left, int32_t* right, int32_t* top, int32_t* bottom) {
    *left = *right = *top = *bottom = 0;
}

void c_QvlLayer::ApplyCurve(int32_t, const float*) {}
void c_QvlLayer::MergeInto(c_QvlLayer*) {}
void c_QvlLayer::ConvertFrom(c_QvlLayer*, bool, bool, bool, bool) {}

void c_QvlLayer::RefreshThumbnail() {
    // Only drops the old thumbnail; the base class builds no new one.
    KivHandle_Free(&thumbnail);
}

void c_QvlLayer_MonoComp_NoType::ApplyToRgbaRows(QvlRgbaPixel*, int32_t, const float*, int32_t,
                                                 int32_t, int32_t, float) {}
