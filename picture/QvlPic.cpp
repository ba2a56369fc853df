// The picture's construction, plain settings, caches and palettes.
#include "picture/QvlPic.h"

#include "picture/QvlLayer.h"
#include "platform/KivGLTexture.h"
#include "picture/QvlUndo.h"
#include "picture/QvlServices.h"
#include "ui/KivDesktop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The colours a new palette group takes.
const float kBoxPaletteDefaults[4 * 3] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0};
// Some components lie outside 0..1, such as 2.5 and -0.2, so code that uses a stack must not count
// on that range.
const float kColorStacksDefaults[20 * 3] = {
    0,    0.15f, 0.7f,  2.5f,  1.5f,  0.8f,  1.9f,  0.3f, 0,     0.9f, 1.7f,  0.15f,
    1,    0.7f,  0,     0,     0.4f,  0,     0.17f, 0.5f, 0.12f, 0.3f, 0.4f,  0,
    0,    0.6f,  0.25f, 0.1f,  0.3f,  0.15f, 0.4f,  0.3f, 0.5f,  0.3f, 0.2f,  0.15f,
    0.1f, 0.05f, 0.12f, 0.25f, 0.12f, 0.16f, 0.1f,  0.2f, 0.3f,  0.3f, 0.9f,  0.6f,
    0.4f, 0.75f, 0.2f,  1,     0.5f,  0.52f, 0.4f,  0,    0.05f, 0.2f, -0.2f, 0.15f};

} // namespace

// ---- Construction ---------------------------------------------------------------------

c_QvlPic::c_QvlPic(int32_t w, int32_t h)
    : cloneX(std::numeric_limits<float>::quiet_NaN()),
      cloneY(std::numeric_limits<float>::quiet_NaN()) {
    CreateThumbnailTextures();
    // The clamp keeps SetSize from refusing, so a built picture has sides of at least 1: 0 by
    // 70000 becomes 1 by 65535. Width and height are still 0 here, which makes SetSize centre the
    // view.
    SetSize(std::clamp(w, 1, kQvlPicMaxSide), std::clamp(h, 1, kQvlPicMaxSide));
}

c_QvlPic::~c_QvlPic() {
    FreePalettes();
    KivHandle_Free(&folderName);
    delete undo;
    undo = nullptr;
    KivHandle_Free(&workMap);
    if (selectionLayer) {
        selectionLayer->pic = nullptr;
        delete selectionLayer;
        selectionLayer = nullptr;
    }
    DeleteThumbnailTextures();
    // Unowned first, so that deleting a layer does not switch the current layer (and unpack
    // the next one) while the picture is torn down.
    for (c_QvlLayer* l = bottomLayer; l; l = l->above) l->pic = nullptr;
    c_QvlLayer* l = bottomLayer;
    while (l) {
        // The link lives inside the layer, so it is read before the delete.
        c_QvlLayer* next = l->above;
        delete l;
        l = next;
    }
    bottomLayer = topLayer = currentLayer = nullptr;
}

// ---- Identity and plain settings ------------------------------------------------------

void c_QvlPic::SetName(const char* text) {
    // Null counts as an empty name. The dirty byte stays as it is, because the header records hold
    // no name.
    if (!text) text = "";
    size_t n = 0;
    while (n < size_t(kQvlPicNameLength) && text[n] && text[n] != '.') ++n;
    // n is at most 20 and the array has 21 bytes, so the terminator fits. "Tree.old" gives "Tree".
    std::memcpy(name, text, n);
    name[n] = 0;
}

void c_QvlPic::GetSize(int32_t* w, int32_t* h) const {
    *w = width;
    *h = height;
}

void c_QvlPic::GetRepeat(int32_t* x, int32_t* y) const {
    *x = repeatX;
    *y = repeatY;
}

void c_QvlPic::GetViewPos(int32_t* x, int32_t* y) const {
    *x = viewX;
    *y = viewY;
}

void c_QvlPic::SetViewPos(int32_t x, int32_t y) {
    viewX = x;
    viewY = y;
    dirty = 1;
}

void c_QvlPic::GetCloneSource(float* x, float* y) const {
    *x = cloneX;
    *y = cloneY;
}

// A NaN x unsets the point, and WriteHeader then leaves its record out.
void c_QvlPic::SetCloneSource(float x, float y) {
    cloneX = x;
    cloneY = y;
    dirty = 1;
}

void c_QvlPic::SetBookmarked(bool flag) {
    bookmarked = flag ? 1 : 0;
    dirty = 1;
}

bool c_QvlPic::SetSize(int32_t w, int32_t h) {
    if (w < 1 || h < 1 || w > kQvlPicMaxSide || h > kQvlPicMaxSide) return false;
    // The view keeps its relative place, so this must run before width and height are overwritten:
    // x 100 of 400 becomes 200 of 800. The products are 64-bit because two sides near 65535
    // overflow 32 bits.
    if (width > 0 && height > 0) {
        viewX = int32_t(int64_t(w) * viewX / width);
        viewY = int32_t(int64_t(h) * viewY / height);
    } else {
        viewX = w / 2;
        viewY = h / 2;
    }
    width = w;
    height = h;
    thumbBoxWidth = w > h ? 64 : 32;
    thumbBoxHeight = 32;
    // The image is fitted into the box with its proportions kept. 400 by 100 fills the width of a
    // 64 by 32 box as 64 by 16; 300 by 200 fills the height as 48 by 32; 100 by 200 gives 16 by 32
    // in a 32 by 32 box.
    if (w > 2 * h) {
        thumbWidth = thumbBoxWidth;
        thumbHeight = int32_t(int64_t(h) * thumbBoxWidth / w);
    } else {
        thumbWidth = int32_t(int64_t(w) * 32 / h);
        thumbHeight = 32;
    }
    // GetWorkMap hands out an existing map without checking its size, so a map of the old size
    // must go here.
    DropWorkMap();
    dirty = 1;
    DropLayerBackups();
    return true;
}

// ---- Caches ---------------------------------------------------------------------------

KivHandle c_QvlPic::GetWorkMap() {
    // Made on first demand and kept until DropWorkMap; the picture owns it, so callers must not
    // free it. The size is worked out in 64 bits, since the largest picture would need 17179344900
    // bytes. Null means no size, too many bytes or a failed allocation.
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

void c_QvlPic::DropLayerBackups() {
    for (c_QvlLayer* l = bottomLayer; l; l = l->above) l->DropBackup();
    if (selectionLayer) selectionLayer->DropBackup();
}

void c_QvlPic::CreateThumbnailTextures() {
    // A second call keeps the names already held, so none are lost without being deleted.
    if (thumbTextures) return;
    thumbTextures = KivHandle_AllocZeroed(uint32_t(kQvlThumbTextureCount * 4));
    // Without a GL context the names stay 0 and uploads skip them.
    if (thumbTextures)
        KivGL_GenTextures(KivHandle_Ptr<uint32_t>(thumbTextures), kQvlThumbTextureCount);
}

void c_QvlPic::DeleteThumbnailTextures() {
    if (!thumbTextures) return;
    KivGL_DeleteTextures(KivHandle_Ptr<uint32_t>(thumbTextures), kQvlThumbTextureCount);
    KivHandle_Free(&thumbTextures);
}

// ---- Palettes -------------------------------------------------------------------------

bool c_QvlPic::SetPaletteGroups(KivHandle* palette, int32_t coloursPerGroup, int32_t index,
                                const float* colours) {
    if (!palette || coloursPerGroup <= 0 || index < 0 || !colours) return false;
    const uint64_t groupBytes = uint64_t(coloursPerGroup) * 3 * 4;
    // Counts whole groups only; the bytes of an incomplete last group are overwritten when the
    // palette grows.
    const uint64_t have = *palette ? KivHandle_GetSize(*palette) / groupBytes : 0;
    // A group that exists keeps its colours, and the dirty byte is not touched.
    if (uint64_t(index) < have) return true;
    // All groups up to index are made, not just the one asked for: box group 2 of an empty palette
    // takes 3 * 48 = 144 bytes.
    const uint64_t bytes = (uint64_t(index) + 1) * groupBytes;
    if (bytes > kKivHandleMaxSize) return false;
    if (!*palette) {
        *palette = KivHandle_Alloc(uint32_t(bytes));
        if (!*palette) return false;
    } else if (!KivHandle_Resize(*palette, uint32_t(bytes))) {
        return false;
    }
    // Taken only after the resize, in case growing moved the data.
    uint8_t* p = KivHandle_Ptr<uint8_t>(*palette);
    for (uint64_t g = have; g <= uint64_t(index); ++g)
        std::memcpy(p + g * groupBytes, colours, size_t(groupBytes));
    dirty = 1;
    return true;
}

float* c_QvlPic::GetPaletteEntry(int32_t kind, int32_t index, int32_t* created) {
    if (created) *created = 0;
    if ((kind != kQvlBoxPalette && kind != kQvlColorStacks) || index < 0) return nullptr;
    const bool box = kind == kQvlBoxPalette;
    KivHandle* palette = box ? &boxPalette : &colorStacks;
    const int32_t colours = box ? 4 : 20;
    const uint64_t groupBytes = uint64_t(colours) * 3 * 4;
    const uint64_t have = *palette ? KivHandle_GetSize(*palette) / groupBytes : 0;
    // SetPaletteGroups returns true for old and new groups alike, so the count is compared here to
    // know whether *created applies.
    if (uint64_t(index) >= have) {
        if (!SetPaletteGroups(palette, colours, index,
                              box ? kBoxPaletteDefaults : kColorStacksDefaults))
            return nullptr;
        if (created) *created = 1;
    }
    // Points into the palette's own data, so it must not be kept across a call that grows, copies
    // or frees palettes. Box group 2 starts at float 2 * 4 * 3 = 24.
    return KivHandle_Ptr<float>(*palette) + uint64_t(index) * colours * 3;
}

void c_QvlPic::CopyPalettes(const c_QvlPic* other) {
    // Copying from itself would free the source before it is duplicated.
    if (!other || other == this) return;
    FreePalettes();
    if (other->boxPalette) boxPalette = KivHandle_Duplicate(other->boxPalette);
    if (other->colorStacks) colorStacks = KivHandle_Duplicate(other->colorStacks);
    dirty = 1;
}

void c_QvlPic::FreePalettes() {
    KivHandle_Free(&boxPalette);
    KivHandle_Free(&colorStacks);
}

void QvlRefreshPalettePanels() {
    const QvlStudioServices& studio = QvlServices_Studio();
    // ParseHeader calls this too, so a missing desktop just means there is nothing to flag.
    if (!gKiv_Desktop) return;
    if (studio.QvlDrawBoxPalettePanel) gKiv_Desktop->FlagPanels(1, studio.QvlDrawBoxPalettePanel);
    if (studio.QvlDrawColorStacksPanel) gKiv_Desktop->FlagPanels(1, studio.QvlDrawColorStacksPanel);
}
