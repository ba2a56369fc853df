// Undo step files put back into a picture of the portfolio. The first byte chooses:
//  even: a rectangle step; the next 16 bytes are its record (layer, kind, components, bytes
//        per component, rect, packed rect, background), the rest is its file;
//  odd:  the rest is a native picture file restored over the picture (damaged whole-picture
//        steps and savepoints).
// Afterwards every layer of the picture in force must unpack to a buffer of its size.
#include "foundation/KivHandle.h"
#include "host/KivBytes.h"
#include "host/testing/KivTestHome.h"
#include "picture/QvlFilterObject.h"
#include "picture/QvlImport.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlUndo.h"
#include "picture/QvlWholePicture.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

constexpr int32_t kW = 16, kH = 12;

struct World {
    std::unique_ptr<KivTestHome> home;
    std::unique_ptr<c_QvlPortfolio> portfolio;
    World() {
        // Step files are written synced: a memory file system keeps runs fast.
        std::error_code ec;
        if (std::filesystem::is_directory("/dev/shm", ec)) setenv("TMPDIR", "/dev/shm", 1);
        KivHandle_InitTable();
        static duvaruzodazodi::FilterFactory factory;
        home = std::make_unique<KivTestHome>();
        portfolio = std::make_unique<c_QvlPortfolio>();
        c_QvlPic* pic = portfolio->NewPic("Fuzz", kW, kH, 0);
        pic->repeatX = pic->repeatY = 1;
        pic->NewGfxLayer();
        pic->NewWaxLayer();
        pic->GetOrCreateSelectionLayer();
    }
    c_QvlPic* Pic() const { return portfolio->GetCurrentPic(); }
};

// Every layer's buffer must match its geometry once unpacked.
void CheckWhole(c_QvlPic* pic) {
    auto check = [](c_QvlLayer* l) {
        l->Pack(false);
        if (l->pixels && !l->packed && !l->HoldsBuffer(l->pixels)) std::abort();
    };
    for (c_QvlLayer* l = pic->bottomLayer; l; l = l->above) check(l);
    if (pic->selectionLayer) check(pic->selectionLayer);
}

void RectStep(World& w, const uint8_t* data, size_t size) {
    if (size < 16) return;
    c_QvlPic* pic = w.Pic();
    c_QvlLayer* layers[3] = {pic->bottomLayer, pic->topLayer, pic->selectionLayer};
    c_QvlLayer* target = layers[(data[0] & 0x7F) % 3];
    if (!target) return;
    QvlUndoStep s{};
    s.id = 1;
    s.kind = kQvlUndoRect;
    s.selection = target == pic->selectionLayer ? 1 : 0;
    s.layerId = target->id;
    s.layerKind = data[1] % 8;
    s.components = data[2] % 5;
    s.bytesPerComponent = data[3] % 5;
    s.rectX = int8_t(data[4]);
    s.rectY = int8_t(data[5]);
    s.rectW = data[6];
    s.rectH = data[7];
    s.packedX = data[8];
    s.packedY = data[9];
    s.packedW = data[10];
    s.packedH = data[11];
    s.background = KivBytes_GetLEFloat(data + 12);
    const size_t n = size - 16;
    KivHandle bytes = n ? KivHandle_Alloc(uint32_t(n)) : nullptr;
    if (bytes) std::memcpy(bytes->data, data + 16, n);
    pic->undo->RestoreRect(s, bytes, (data[0] & 0x80) != 0);
}

void WholeStep(World& w, const uint8_t* data, size_t size) {
    // Layers of huge full sizes would only measure the allocator: small pictures only.
    KivHandle image = KivHandle_Alloc(uint32_t(size));
    if (!image) return;
    std::memcpy(image->data, data, size);
    cQvl_Import probe(false);
    probe.SetFileImage(image);
    if (probe.ReadNative()) {
        uint64_t pixels = uint64_t(probe.pic->width) * uint64_t(probe.pic->height);
        for (auto& l : probe.layers) pixels += uint64_t(l->fullWidth) * uint64_t(l->fullHeight);
        if (probe.pic->selectionLayer)
            pixels += uint64_t(probe.pic->selectionLayer->fullWidth) *
                      uint64_t(probe.pic->selectionLayer->fullHeight);
        if (pixels > (1u << 18)) return;
    }
    const std::string path = w.home->Path("step.qvlp");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), long(size));
    QvlWholePicture_Restore(QvlUndo_Importer(), w.Pic(), path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 1 || size > (1u << 20)) return 0;
    if (data[0] % 2 == 0)
        RectStep(world, data + 1, size - 1);
    else
        WholeStep(world, data + 1, size - 1);
    CheckWhole(world.Pic());
    return 0;
}
