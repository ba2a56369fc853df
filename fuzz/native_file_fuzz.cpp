// Random native picture files through cQvl_Import::ReadNative. A file that reads gives
// layers whose pixel buffers are exactly their stored rects, which unpack, are written back
// with the picture and read again.
#include "foundation/KivHandle.h"
#include "picture/QvlExport.h"
#include "picture/QvlFilterObject.h"
#include "picture/QvlImport.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        KivHandle_InitTable();
        static duvaruzodazodi::FilterFactory factory;
        return true;
    }();
    (void)ready;
    if (size == 0 || size > (1u << 20)) return 0;
    KivHandle h = KivHandle_Alloc(uint32_t(size));
    if (!h) return 0;
    std::memcpy(h->data, data, size);
    cQvl_Import importer(false);
    importer.SetFileImage(h);
    if (!importer.ReadNative()) return 0;
    std::unique_ptr<c_QvlPic> pic = std::move(importer.pic);
    if (!pic) std::abort();
    // Full sizes within the memory budget may still be far too large to unpack in a fuzz
    // run: the round trip is tried on small layers only.
    uint64_t fullPixels = 0;
    for (auto& l : importer.layers) {
        if (l->pixels && uint64_t(KivHandle_GetSize(l->pixels)) != l->BufferBytes()) std::abort();
        fullPixels += uint64_t(l->fullWidth) * uint64_t(l->fullHeight);
    }
    if (fullPixels > (1u << 20)) return 0;
    for (auto& l : importer.layers) {
        // Inserting makes each layer current, which unpacks it over its full size.
        pic->InsertLayer(l.release(), kQvlInsertTop);
    }
    importer.layers.clear();
    cQvl_Export exporter(false);
    exporter.pic = pic.get();
    if (!exporter.WriteNative("again", false)) return 0; // a layer kind no file can hold
    importer.SetFileImage(exporter.output);
    exporter.output = nullptr;
    if (!importer.ReadNative()) std::abort();
    return 0;
}
