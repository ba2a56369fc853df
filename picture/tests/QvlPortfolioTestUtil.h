// A portfolio in a throw-away home folder, and the helpers the storage tests share: painting
// a layer with a pattern and taking a whole picture's state for bit-for-bit comparisons.
#pragma once

#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include "host/testing/KivTestHome.h"
#include "ui/KivDialog.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace qvltest {

// Small default pictures, and no storage threshold, so the tests do not depend on the disk.
class TestPortfolio : public c_QvlPortfolio {
public:
    int32_t minFreeMB = 0;
    int32_t loadedCalls = 0;
    void GetDefaultPicSize(int32_t* w, int32_t* h) override { *w = 24, *h = 16; }
    int32_t MinFreeStorageMB() override { return minFreeMB; }
    void OnPicLoaded(c_QvlPic*) override { ++loadedCalls; }
};

// Writes a pattern of `seed` over the whole of an unpacked layer and marks it changed.
inline void Paint(c_QvlLayer* l, float seed) {
    l->Pack(false);
    float* p = KivHandle_Ptr<float>(l->pixels);
    const uint64_t n = l->BufferBytes() / 4;
    for (uint64_t i = 0; i < n; ++i) p[i] = seed + float(i % 97) * 0.25f;
    l->AddChangedRect(0, 0, l->width, l->height);
    l->SetChanged(true);
}

// What a layer holds, as the user would see it: settings and the unpacked pixels.
struct LayerState {
    int32_t kind, visible, blendMode, blendOn, opacity, w, h;
    std::string name;
    std::vector<uint8_t> pixels;
    bool operator==(const LayerState&) const = default;
};

inline LayerState StateOf(const c_QvlLayer* l) {
    std::unique_ptr<c_QvlLayer> c = l->Clone();
    c->pic = nullptr;
    c->Pack(false);
    return {c->kind,  c->visible, c->blendMode, c->blendOn, c->opacity,
            c->width, c->height,  c->name,      Bytes(*c)};
}

struct PicState {
    std::string name;
    int32_t w, h, number, uniqueId;
    float paper[3];
    std::vector<LayerState> layers; // bottom to top, then the selection
    uint32_t currentIndex;
    bool operator==(const PicState& o) const {
        return name == o.name && w == o.w && h == o.h && number == o.number &&
               uniqueId == o.uniqueId && std::memcmp(paper, o.paper, sizeof paper) == 0 &&
               layers == o.layers && currentIndex == o.currentIndex;
    }
};

// How a failed comparison prints the states: their fields in words, each layer's pixels as
// their byte count and a hash, so that a difference shows without thousands of bytes.
inline void PrintTo(const LayerState& l, std::ostream* os) {
    uint32_t hash = 2166136261u; // FNV-1a
    for (uint8_t b : l.pixels) hash = (hash ^ b) * 16777619u;
    char hex[12];
    std::snprintf(hex, sizeof hex, "%08x", hash);
    *os << "{\"" << l.name << "\" kind " << l.kind << ", " << l.w << " x " << l.h
        << (l.visible ? ", visible" : ", hidden") << ", blend " << l.blendMode
        << (l.blendOn ? " on" : " off") << ", opacity " << l.opacity << ", pixels "
        << l.pixels.size() << " bytes #" << hex << "}";
}

inline void PrintTo(const PicState& s, std::ostream* os) {
    *os << "{\"" << s.name << "\" " << s.w << " x " << s.h << ", number " << s.number << ", id "
        << s.uniqueId << ", paper " << s.paper[0] << " " << s.paper[1] << " " << s.paper[2]
        << ", current layer " << s.currentIndex << ", layers";
    for (const LayerState& l : s.layers) {
        *os << " ";
        PrintTo(l, os);
    }
    *os << "}";
}

inline PicState StateOf(const c_QvlPic* p) {
    PicState s{
        p->name, p->width, p->height, p->number, p->uniqueId, {p->paperR, p->paperG, p->paperB},
        {},      0};
    uint32_t i = 0;
    for (const c_QvlLayer* l = p->bottomLayer; l; l = l->above, ++i) {
        s.layers.push_back(StateOf(l));
        if (l == p->currentLayer) s.currentIndex = i;
    }
    if (p->selectionLayer) s.layers.push_back(StateOf(p->selectionLayer));
    return s;
}

struct PortfolioTest : LayerTest {
    KivTestHome home;
    std::unique_ptr<TestPortfolio> portfolio;
    void SetUp() override {
        LayerTest::SetUp();
        KivWindowInfo_ResetForTests();
        portfolio = std::make_unique<TestPortfolio>();
    }
    void TearDown() override {
        portfolio.reset();
        LayerTest::TearDown();
    }
    // A new portfolio object over the same folders: the process state is gone.
    void Restart() {
        portfolio.reset();
        portfolio = std::make_unique<TestPortfolio>();
    }
    std::string PortfolioPath(const std::string& rel = "") const {
        return home.Path("Documents/DuvaruzOdazodi_Stuff/Portfolio/" + rel);
    }
    // The folders of the portfolio folder, sorted.
    std::vector<std::string> Folders() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(PortfolioPath()))
            if (e.is_directory()) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace qvltest
