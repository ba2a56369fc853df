// Files with different profiles (matrices, a look-up table, CMYK) read on several threads at
// once: the shared conversions are made and used safely and give what a read alone gives.
#include "host/HostImage.h"
#include "host/testing/HostColourFixtures.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::vector<float> Read(const std::vector<uint8_t>& file) {
    int32_t w = 0, h = 0;
    if (!KivHost_ProbeImage(file.data(), file.size(), &w, &h)) return {};
    std::vector<float> px(size_t(w) * h * 4, 0.0f);
    if (!KivHost_DecodeImage(file.data(), file.size(), w, h, px.data())) return {};
    return px;
}

} // namespace

TEST(HostColourThreads, ConcurrentReadsShareTheirConversions) {
    constexpr int w = 24, h = 16;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 13 % 256);
    std::vector<std::vector<uint8_t>> files;
    for (KivFixtureProfile p : {KivFixtureProfile::AdobeRgbLike, KivFixtureProfile::WideGamut,
                                KivFixtureProfile::RgbTable})
        files.push_back(KivFixture_JpegWithProfile(rgb, w, h, KivFixture_Profile(p)));
    std::vector<uint8_t> inks(size_t(w) * h * 4);
    for (size_t i = 0; i < inks.size(); ++i) inks[i] = uint8_t(i * 29 % 256);
    files.push_back(
        KivFixture_JpegWithProfile(inks, w, h, KivFixture_Profile(KivFixtureProfile::CmykPress)));
    files.push_back(KivFixture_JpegWithProfile(rgb, w, h, {}));
    // The threads come first, so that they make the conversions while others use them.
    std::vector<std::vector<std::vector<float>>> seen(6);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 6; ++round)
                seen[size_t(t)].push_back(Read(files[size_t(t + round) % files.size()]));
        });
    for (std::thread& th : threads) th.join();
    std::vector<std::vector<float>> alone;
    for (const auto& f : files) alone.push_back(Read(f));
    const std::vector<float> untagged = Read(KivFixture_JpegWithProfile(rgb, w, h, {}));
    for (size_t f = 0; f < 3; ++f) EXPECT_NE(alone[f], untagged) << f;
    for (int t = 0; t < 6; ++t)
        for (int round = 0; round < 6; ++round)
            EXPECT_EQ(seen[size_t(t)][size_t(round)], alone[size_t(t + round) % files.size()])
                << t << " " << round;
}
