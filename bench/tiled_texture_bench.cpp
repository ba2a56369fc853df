// Re-uploading a changed 256 x 256 rectangle of a 4096 x 4096 picture through its tiled
// texture, against one glTexSubImage2D of the same bytes, both under the offscreen context.
// The figure is the ratio of the two, measured in the same run.
#include "bench/KivBenchRatio.h"
#include "platform/KivGLTexture.h"
#include "host/HostGL.h"
#include "host/HostGLOffscreen.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int32_t kSide = 4096, kChanged = 256;

struct Scene {
    KivHostOffscreen* context = nullptr;
    std::vector<uint32_t> words;
    KivImage image;
    KivTiledTexture tiled = nullptr;
    uint32_t plain = 0;
    std::vector<uint8_t> changed; // the rectangle's bytes R, G, B, A

    Scene() {
        context = KivHost_CreateOffscreenContext(64, 64);
        words.resize(size_t(kSide) * kSide);
        for (size_t i = 0; i < words.size(); ++i) words[i] = uint32_t(i * 2654435761u) | 0xFF;
        KivImage_Init(&image);
        image.width = image.height = kSide;
        image.format = kKivImageRGBA;
        image.pixelPtr = words.data();
        // The picture view's tile size for a visible side of 4096 pixels.
        tiled = KivGL_CreateTiledTexture(&image, 512, 0, 0, kSide, kSide, 1);
        KivGL_GenTextures(&plain, 1);
        std::vector<uint8_t> zero(size_t(kChanged) * kChanged * 4);
        glBindTexture(GL_TEXTURE_2D, plain);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kChanged, kChanged, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     zero.data());
        changed = zero;
    }
    ~Scene() {
        KivGL_DeleteTiledTexture(&tiled);
        KivGL_DeleteTextures(&plain, 1);
        KivHost_DestroyOffscreenContext(&context);
    }

    double SubImageSeconds() {
        glBindTexture(GL_TEXTURE_2D, plain);
        const double t = KivBench_Seconds([&] {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kChanged, kChanged, GL_RGBA, GL_UNSIGNED_BYTE,
                            changed.data());
            glFinish();
        });
        glBindTexture(GL_TEXTURE_2D, 0);
        return t;
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// x, y of the changed rectangle: inside one tile, or across the corner of four.
void BM_UpdateTiledTexture(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.context || !s.tiled) {
        state.SkipWithError("no offscreen context or tiled texture");
        return;
    }
    const int32_t at = int32_t(state.range(0));
    KivBench_RunRatio(
        state,
        [&] {
            return KivBench_Seconds([&] {
                KivGL_UpdateTiledTexture(s.tiled, &s.image, at, at, kChanged, kChanged);
                glFinish();
            });
        },
        [&] { return s.SubImageSeconds(); }, 1, "update", "glTexSubImage2D");
    state.counters["tiles"] = at % 512 + kChanged > 512 ? 4 : 1;
}
BENCHMARK(BM_UpdateTiledTexture)
    ->Arg(1024)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
