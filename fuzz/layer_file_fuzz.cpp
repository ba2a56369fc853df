// Random layer header and pixel map pairs through the layer file reader, in a temporary
// folder. The input is {u32 LE header length, header bytes, map bytes}. A layer the reader
// makes is then unpacked, merged, thumbnailed and written again, and what it writes must
// read back as a whole header file.
#include "host/KivBytes.h"
#include "foundation/KivFil.h"
#include "picture/QvlFilterObject.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "host/HostText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

void UseTemporaryFolder() {
    static const bool done = [] {
        char tmpl[] = "/tmp/kivlayerfuzz.XXXXXX";
        const char* made = mkdtemp(tmpl);
        KivHost_SetCurrentFolder(made ? made : "/tmp");
        return true;
    }();
    (void)done;
}

void Put(const char* name, const uint8_t* data, size_t size) {
    KivHandle h = KivHandle_Alloc(uint32_t(size));
    if (!h) return;
    if (size) std::memcpy(h->data, data, size);
    KivFil_WriteFile(h, name);
    KivHandle_Free(&h);
}

// Layers small enough to unpack and merge within the fuzzer's memory limit.
bool Small(const c_QvlLayer* l) {
    return uint64_t(l->fullWidth) * uint64_t(l->fullHeight) <= (1u << 16);
}

void Exercise(c_QvlLayer* l) {
    c_QvlPic pic(l->fullWidth, l->fullHeight);
    l->pic = &pic;
    l->UploadThumbnail(); // a thumbnail from the file of any size
    if (Small(l)) {
        l->Pack(false);
        c_QvlLayer_Gfx composite;
        composite.AllocatePixels(0, 0, l->fullWidth, l->fullHeight);
        composite.SetStoredRect(0, 0, l->fullWidth, l->fullHeight);
        composite.visible = 0;
        l->MergeInto(&composite);
        l->Pack(true);
    }
    l->pic = nullptr;
    KivHandle h = KivHandle_Alloc(64);
    const uint32_t n = h ? l->WriteHeader(h, 0, false) : 0;
    if (n > 0) {
        // A layer the reader made must read back, through the file reader's whole-file check.
        std::unique_ptr<c_QvlLayer> back(c_QvlLayer::ParseHeaderFile(h->data, n));
        if (!back) std::abort();
    }
    KivHandle_Free(&h);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Filter layers get their filter objects, so their parameter records are read too.
    static duvaruzodazodi::FilterFactory factory;
    static const bool init = [] {
        KivHandle_InitTable();
        return true;
    }();
    (void)init;
    if (size < 4) return 0;
    UseTemporaryFolder();
    const size_t headLen = std::min<size_t>(KivBytes_GetLE32(data), size - 4);
    Put("0000000001.LayHead", data + 4, headLen);
    Put("0000000001.LayMap", data + 4 + headLen, size - 4 - headLen);
    if (std::unique_ptr<c_QvlLayer> owned = c_QvlLayer::LoadHeaderFile(1)) {
        c_QvlLayer* l = owned.get();
        // Wax and texture layers unpack to their full size as they load; the memory budget
        // allows sizes far past the fuzzer's own limit, so only small ones load here.
        const bool unpacksOnLoad = l->kind == kQvlLayerWax || l->kind == kQvlLayerTexture;
        if (Small(l) || !unpacksOnLoad) l->LoadPixels();
        Exercise(l);
    }
    KivHandle_FreeAll();
    KivHandle_InitTable();
    return 0;
}
