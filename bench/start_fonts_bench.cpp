// The start's own work on the Data folder, up to the first frame that needs no display: the
// check of the Data folder, then the GL-ready step (the interface textures, both fonts cut
// into alpha textures), under the offscreen context. Against the same step with the check
// taken out (the fonts then read and decode their strips themselves), in the same run: the
// check decodes each strip once and the fonts are cut from what it decoded, so the ratio
// aims at 1.02 or less. In processor time: on a busy machine the clock's time varies by more
// than that. A second figure is the start as it was before, whose check threw its
// strips away and whose fonts decoded them again.
#include "app/WimblecrawApp.h"
#include "bench/KivBenchRatio.h"
#include "foundation/KivFil.h"
#include "foundation/KivHandle.h"
#include "host/HostGLOffscreen.h"
#include "host/HostFolders.h"
#include "platform/KivGL.h"
#include "platform/KivGLTexture.h"
#include "ui/KivFont.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

struct Scene {
    KivHostOffscreen* context = nullptr;
    cKiv_Font text, icons;
    Scene() {
        setenv("KIV_DATA_DIR", (std::string(KIV_SOURCE_DIR) + "/resources/Data").c_str(), 1);
        KivHandle_InitTable();
        context = KivHost_CreateOffscreenContext(640, 480);
        KivGL_Reset();
        KivGL_CreateViewOrientation();
        KivGL_ViewSize = {640, 480};
        KivGL_Init(0);
        KivFil_Init();
        text.SetGlyphs(KivFont_TextCharMap(), kKivFontMapFirst, kKivFontMapCount);
        icons.SetGlyphs(KivFont_IconCharMap(), kKivFontMapFirst, kKivFontMapCount);
    }
    ~Scene() {
        KivGL_Reset();
        KivHost_DestroyOffscreenContext(&context);
    }
    // The GL-ready step, timed with what comes before it; the textures it made are deleted
    // afterwards, untimed, so that every run uploads into the same empty context.
    template <typename Before> double Start(Before&& before) {
        const double t = KivBench_ProcessorSeconds([&] {
            before();
            wimblecraw::LoadTextures();
            wimblecraw::LoadFontStrips(&text, &icons);
            KivGL_Finish();
        });
        KivGL_DeleteTextures(wimblecraw::UiTextureTable, wimblecraw::kUiTextureCount);
        KivGL_DeleteTextures(const_cast<uint32_t*>(text.TextureNames()), text.CellCount());
        KivGL_DeleteTextures(const_cast<uint32_t*>(icons.TextureNames()), icons.CellCount());
        return t;
    }
};

void BM_StartWithTheDataCheck(benchmark::State& state) {
    Scene scene;
    KivBench_RunRatio(
        state,
        [&] {
            return scene.Start([] {
                if (!wimblecraw::DataFolderServesTheStart()) std::abort();
            });
        },
        [&] { return scene.Start([] {}); }, 1, "start", "without_check", true);
}

void BM_StartAsItWasDecodingTwice(benchmark::State& state) {
    Scene scene;
    const std::string folder = KivHost_DataFolder();
    KivBench_RunRatio(
        state,
        [&] {
            return scene.Start([&] {
                if (!wimblecraw::FontsLackingIn(folder).empty()) std::abort();
            });
        },
        [&] { return scene.Start([] {}); }, 1, "start_decoding_twice", "without_check", true);
}

} // namespace

BENCHMARK(BM_StartWithTheDataCheck)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartAsItWasDecodingTwice)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
