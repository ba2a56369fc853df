// Layer header and pixel map files: the byte layout, round trips of every stored kind, the
// reader's refusals of damaged headers, and saving what changed.
#include "host/KivBytes.h"
#include "foundation/KivFil.h"
#include "host/testing/KivTestHome.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

using namespace qvltest;
namespace fs = std::filesystem;

namespace {

// Builds a chunk run by hand from the file layout: {u32 length, u32 tag, payload}, LE.
class Chunks {
public:
    Chunks& Words(uint32_t tag, std::initializer_list<uint32_t> words) {
        std::vector<uint8_t> p;
        for (uint32_t w : words) {
            uint8_t b[4];
            KivBytes_PutLE32(b, w);
            p.insert(p.end(), b, b + 4);
        }
        return Bytes(tag, p);
    }
    Chunks& Bytes(uint32_t tag, const std::vector<uint8_t>& payload) {
        uint8_t head[8];
        KivBytes_PutLE32(head, uint32_t(payload.size() + 8));
        KivBytes_PutLE32(head + 4, tag);
        bytes.insert(bytes.end(), head, head + 8);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return *this;
    }
    Chunks& Nested(uint32_t tag, const Chunks& inner) { return Bytes(tag, inner.bytes); }
    std::vector<uint8_t> bytes;
};

uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

std::unique_ptr<c_QvlLayer> Parse(const std::vector<uint8_t>& run) {
    // An exact-size copy, so a read past the run is caught by the sanitizers.
    std::vector<uint8_t> copy(run);
    return std::unique_ptr<c_QvlLayer>(c_QvlLayer::ParseHeader(copy.data(), uint32_t(copy.size())));
}

std::vector<uint8_t> Header(c_QvlLayer* l, bool withId = false) {
    KivHandle h = KivHandle_Alloc(16);
    const uint32_t n = l->WriteHeader(h, 0, withId);
    std::vector<uint8_t> out(KivHandle_Ptr<uint8_t>(h), KivHandle_Ptr<uint8_t>(h) + n);
    KivHandle_Free(&h);
    return out;
}

// The colour layer of the hand-written fixture: kind 1, float, packed rect (3, 4, 2, 1) of
// a 10 x 8 layer, hidden, blend on, opacity 37.9 %, mode 20, alpha lock, a two-word
// thumbnail and the name "Sky".
Chunks ColourFixture() {
    Chunks run;
    run.Words(0x20001, {1, 4, 4})
        .Words(0x20002, {3, 4, 2, 1, 10, 8})
        .Bytes(0x20003, {0, 1, 0, 0})
        .Words(0x2000A, {FloatBits(37.9f), 20})
        .Nested(0x20004, Chunks().Bytes(0x40000001, {1, 0, 0, 0}))
        .Bytes(0x20005, {0x44, 0x33, 0x22, 0x11, 0xDD, 0xCC, 0xBB, 0xAA})
        .Bytes(0x20006, {'S', 'k', 'y', 0});
    return run;
}

using LayerFile = LayerTest;

TEST_F(LayerFile, ReadsAHeaderWrittenFromTheLayout) {
    auto l = Parse(ColourFixture().bytes);
    ASSERT_TRUE(l);
    auto* g = dynamic_cast<c_QvlLayer_Gfx*>(l.get());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->bytesPerComponent, 4);
    EXPECT_EQ(g->components, 4);
    int32_t x, y, w, h;
    g->GetDataRect(&x, &y, &w, &h);
    EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{3, 4, 2, 1}));
    g->GetStoredRect(&x, &y, &w, &h);
    EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{3, 4, 2, 1}));
    EXPECT_EQ(g->fullWidth, 10);
    EXPECT_EQ(g->fullHeight, 8);
    EXPECT_EQ(g->packed, 1);
    EXPECT_EQ(g->visible, 0);
    EXPECT_EQ(g->blendOn, 1);
    EXPECT_EQ(g->opacity, 37);
    EXPECT_EQ(g->blendMode, 20);
    EXPECT_EQ(g->alphaLock, 1);
    ASSERT_TRUE(g->thumbnail);
    EXPECT_EQ(KivHandle_Ptr<QvlRgba8Word>(g->thumbnail)[0], 0x11223344u);
    EXPECT_EQ(KivHandle_Ptr<QvlRgba8Word>(g->thumbnail)[1], 0xAABBCCDDu);
    EXPECT_STREQ(g->GetName(), "Sky");
    EXPECT_EQ(g->id, 0u);
    EXPECT_EQ(g->pixels, nullptr);
    EXPECT_EQ(g->headerChanged, 0);
    EXPECT_EQ(g->pixelsChanged, 0);

    // Our writer gives back the same bytes, the opacity now a whole percent.
    Chunks again = ColourFixture();
    KivBytes_PutLE32(&again.bytes[20 + 32 + 12 + 8], FloatBits(37.0f));
    EXPECT_EQ(Header(l.get()), again.bytes);
}

TEST_F(LayerFile, MonoKindsReadTheirBackground) {
    struct Case {
        int32_t kind;
        const std::type_info& type;
    } cases[] = {{kQvlLayerFilter, typeid(c_QvlLayer_Filter)},
                 {kQvlLayerWax, typeid(c_QvlLayer_Wax)},
                 {kQvlLayerTexture, typeid(c_QvlLayer_Texture)},
                 {kQvlLayerSelection, typeid(cQvl_Layer_Selection)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Chunks run;
        run.Words(0x20001, {uint32_t(c.kind), 4, 1})
            .Words(0x20002, {0, 0, 4, 4, 4, 4})
            .Nested(0x20004, Chunks().Words(0x20001, {FloatBits(0.75f)}));
        auto l = Parse(run.bytes);
        ASSERT_TRUE(l);
        const c_QvlLayer& made = *l;
        EXPECT_EQ(typeid(made), c.type);
        EXPECT_EQ(l->background, 0.75f);
        // Optional records that are missing leave the defaults.
        EXPECT_EQ(l->visible, 1);
        EXPECT_EQ(l->opacity, 100);
        EXPECT_EQ(l->blendMode, 0);
        EXPECT_EQ(l->blendOn, 0);
        EXPECT_STREQ(l->GetName(), "NoName");
        EXPECT_EQ(l->thumbnail, nullptr);
    }
}

TEST_F(LayerFile, DefaultColourHeaderAndNamePadding) {
    c_QvlLayer_Gfx l;
    l.AllocatePixels(0, 0, 1, 1);
    const std::vector<uint8_t> head = Header(&l);
    ASSERT_EQ(head.size(), 116u);
    EXPECT_EQ(KivBytes_GetLE32(&head[100]), 16u); // "NoName" and two zero bytes
    EXPECT_EQ(std::string(head.begin() + 108, head.end()), std::string("NoName\0\0", 8));

    struct Case {
        const char* name;
        uint32_t record;
    } cases[] = {{"Eightchr", 16}, {"A", 12}, {"abcdefghijklmnopqrst", 28}, {"abcdefghi", 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        l.SetName(c.name);
        const std::vector<uint8_t> h = Header(&l);
        EXPECT_EQ(KivBytes_GetLE32(&h[100]), c.record);
        EXPECT_EQ(h.size(), 100 + c.record);
        auto back = Parse(h);
        ASSERT_TRUE(back);
        EXPECT_STREQ(back->GetName(), c.name);
    }
}

TEST_F(LayerFile, RefusesHeadersThatAreDamagedOrNotReadable) {
    auto base = [](uint32_t kind, uint32_t bpc, uint32_t comps, std::vector<uint32_t> rect) {
        Chunks run;
        run.Words(0x20001, {kind, bpc, comps});
        std::vector<uint8_t> r;
        for (uint32_t v : rect) {
            uint8_t b[4];
            KivBytes_PutLE32(b, v);
            r.insert(r.end(), b, b + 4);
        }
        run.Bytes(0x20002, r);
        return run.bytes;
    };
    const uint32_t big = 1u << 20;
    struct Case {
        const char* what;
        std::vector<uint8_t> run;
    } cases[] = {
        {"kind 0", base(0, 4, 1, {0, 0, 1, 1, 1, 1})},
        {"kind 4", base(4, 4, 1, {0, 0, 1, 1, 1, 1})},
        {"kind 7", base(7, 4, 1, {0, 0, 1, 1, 1, 1})},
        {"8-bit", base(1, 1, 4, {0, 0, 1, 1, 1, 1})},
        {"colour of one component", base(1, 4, 1, {0, 0, 1, 1, 1, 1})},
        {"mono of four", base(3, 4, 4, {0, 0, 1, 1, 1, 1})},
        {"empty rect", base(1, 4, 4, {0, 0, 0, 1, 1, 1})},
        {"negative x", base(1, 4, 4, {uint32_t(-1), 0, 1, 1, 2, 2})},
        {"rect past the full width", base(1, 4, 4, {2, 0, 3, 1, 4, 1})},
        {"rect past the full height", base(5, 4, 1, {0, 1, 1, 2, 1, 2})},
        {"beyond the memory budget", base(1, 4, 4, {0, 0, 1, 1, big, big})},
        {"negative full size", base(1, 4, 4, {0, 0, 1, 1, uint32_t(-4), uint32_t(-4)})},
        {"short kind record",
         Chunks().Words(0x20001, {1, 4}).Words(0x20002, {0, 0, 1, 1, 1, 1}).bytes},
        {"short rect record",
         Chunks().Words(0x20001, {1, 4, 4}).Words(0x20002, {0, 0, 1, 1, 1}).bytes},
        {"no rect", Chunks().Words(0x20001, {1, 4, 4}).bytes},
        {"no kind", Chunks().Words(0x20002, {0, 0, 1, 1, 1, 1}).bytes},
        {"length past the run",
         [&] {
             std::vector<uint8_t> r = base(1, 4, 4, {0, 0, 1, 1, 1, 1});
             KivBytes_PutLE32(&r[20], 200);
             return r;
         }()},
    };
    for (const Case& c : cases) EXPECT_FALSE(Parse(c.run)) << c.what;
}

TEST_F(LayerFile, OptionalRecordsAreCheckedAndClamped) {
    struct Case {
        float opacity;
        int32_t want;
    } cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 100}, {-5.0f, 0}, {250.0f, 100}, {1e30f, 100},
        {-std::numeric_limits<float>::infinity(), 0},   {99.9f, 99}};
    for (const Case& c : cases) {
        Chunks run;
        run.Words(0x20001, {1, 4, 4}).Words(0x20002, {0, 0, 1, 1, 1, 1});
        run.Words(0x2000A, {FloatBits(c.opacity), 7});
        auto l = Parse(run.bytes);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->opacity, c.want) << c.opacity;
    }
    // Records shorter than their layout are not read; thumbnails of no thumbnail size drop.
    Chunks run;
    run.Words(0x20001, {1, 4, 4})
        .Words(0x20002, {0, 0, 1, 1, 1, 1})
        .Words(0x2000A, {FloatBits(50.0f)})
        .Bytes(0x20003, {0})
        .Bytes(0x20005, {1, 2, 3, 4, 5, 6})
        .Nested(0x20004, Chunks().Bytes(0x40000001, {}))
        .Words(0x20009, {});
    auto l = Parse(run.bytes);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->opacity, 100);
    EXPECT_EQ(l->visible, 1);
    EXPECT_EQ(l->thumbnail, nullptr);
    EXPECT_EQ(static_cast<c_QvlLayer_Gfx*>(l.get())->alphaLock, 0);
    Chunks huge;
    huge.Words(0x20001, {1, 4, 4}).Words(0x20002, {0, 0, 1, 1, 1, 1});
    huge.Bytes(0x20005, std::vector<uint8_t>(64 * 32 * 4 + 4, 0));
    EXPECT_EQ(Parse(huge.bytes)->thumbnail, nullptr);
}

// ---- Files ------------------------------------------------------------------------------

class LayerFiles : public LayerTest {
protected:
    KivTestHome home;
    bool Exists(const char* name) const { return fs::exists(home.Path(name)); }
};

// A layer of each stored kind with pixels that show their place.
std::unique_ptr<c_QvlLayer> Sample(int32_t kind) {
    auto l = MakeFilled(kind, 6, 5, [](int x, int y) {
        return (x >= 1 && x < 4 && y >= 2 && y < 4) ? float(x * 10 + y) / 64 : 0.0f;
    });
    l->id = 7;
    l->SetName("Layer seven");
    l->opacity = 63;
    l->visible = 0;
    l->SetBlendMode(40);
    if (kind == kQvlLayerGfx) static_cast<c_QvlLayer_Gfx*>(l.get())->alphaLock = 1;
    return l;
}

TEST_F(LayerFiles, EveryStoredKindRoundTripsPackedAndUnpacked) {
    for (int32_t kind :
         {kQvlLayerGfx, kQvlLayerFilter, kQvlLayerWax, kQvlLayerTexture, kQvlLayerSelection}) {
        for (bool packFirst : {false, true}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " packed " << packFirst);
            auto l = Sample(kind);
            const std::vector<uint8_t> full = Bytes(*l);
            if (packFirst) l->Pack(true);
            ASSERT_TRUE(l->Save(false));
            EXPECT_EQ(l->packed, kind == kQvlLayerWax ? 0 : 1); // wax is never cropped
            EXPECT_EQ(l->headerChanged, 0);
            EXPECT_EQ(l->pixelsChanged, 0);
            ASSERT_TRUE(Exists("0000000007.LayHead"));
            std::unique_ptr<c_QvlLayer> back(c_QvlLayer::LoadHeaderFile(7));
            ASSERT_TRUE(back);
            const c_QvlLayer &a = *back, &b = *l;
            EXPECT_EQ(typeid(a), typeid(b));
            EXPECT_EQ(back->id, 7u);
            EXPECT_EQ(Header(back.get()), Header(l.get()));
            back->LoadPixels();
            ASSERT_TRUE(back->pixels);
            back->Pack(false);
            l->Pack(false);
            EXPECT_EQ(Bytes(*back), full);
            EXPECT_EQ(back->background, l->background);
            EXPECT_EQ(back->opacity, 63);
            EXPECT_EQ(back->blendMode, 40);
            EXPECT_EQ(back->blendOn, 1);
            EXPECT_EQ(back->visible, 0);
            EXPECT_STREQ(back->GetName(), "Layer seven");
            KivFil_DeleteFile("0000000007.LayHead");
            KivFil_DeleteFile("0000000007.LayMap");
        }
    }
}

TEST_F(LayerFiles, HeaderFileTakesTheIdOfItsName) {
    auto l = Sample(kQvlLayerGfx);
    KivHandle h = KivHandle_Alloc(16);
    ASSERT_GT(l->WriteHeader(h, 0, true), 0u);
    KivHandle_Resize(h, l->WriteHeader(h, 0, true));
    ASSERT_TRUE(KivFil_WriteFile(h, "0000000042.LayHead"));
    KivHandle_Free(&h);
    std::unique_ptr<c_QvlLayer> back(c_QvlLayer::LoadHeaderFile(42));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, 42u);
    EXPECT_FALSE(c_QvlLayer::LoadHeaderFile(43)); // no such file
}

// A missing map of a layer with a pixel format leaves it empty in that format, so that it
// takes new pixels and saves them with a new map; a map that is there but of the wrong
// length (empty, cut) marks the layer damaged, and no save writes over its files until it
// holds pixels again.
TEST_F(LayerFiles, MissingOrMisSizedMap) {
    const struct {
        const char* map; // null: no file
        uint8_t damaged, missing;
    } cases[] = {{nullptr, 0, 1}, {"", 1, 0}, {"short", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map ? c.map : "missing");
        auto l = Sample(kQvlLayerGfx);
        ASSERT_TRUE(l->Save(false));
        if (c.map)
            KivTestHome::Put(home.Path("0000000007.LayMap"), c.map);
        else
            fs::remove(home.Path("0000000007.LayMap"));
        const std::string headBefore = KivTestHome::Get(home.Path("0000000007.LayHead"));
        std::unique_ptr<c_QvlLayer> back(c_QvlLayer::LoadHeaderFile(7));
        ASSERT_TRUE(back);
        back->LoadPixels();
        EXPECT_EQ(back->bytesPerComponent, 4);
        EXPECT_EQ(back->mapDamaged, c.damaged);
        EXPECT_EQ(back->mapMissing, c.missing);
        if (c.damaged) {
            EXPECT_EQ(back->pixels, nullptr);
            back->SetName("Renamed");
            back->SetHeaderChanged(true);
            EXPECT_TRUE(back->Save(true));
            EXPECT_EQ(KivTestHome::Get(home.Path("0000000007.LayMap")), c.map);
            EXPECT_EQ(KivTestHome::Get(home.Path("0000000007.LayHead")), headBefore);
            continue;
        }
        ASSERT_NE(back->pixels, nullptr);
        EXPECT_TRUE(back->IsBlank());
        // Unchanged, it writes nothing, and it comes back empty after an unload.
        EXPECT_TRUE(back->Save(true));
        EXPECT_FALSE(Exists("0000000007.LayMap"));
        EXPECT_EQ(KivTestHome::Get(home.Path("0000000007.LayHead")), headBefore);
        back->LoadPixels();
        ASSERT_NE(back->pixels, nullptr);
        // A header change alone writes the map the new header describes.
        back->SetName("Renamed");
        back->SetHeaderChanged(true);
        ASSERT_TRUE(back->Save(false));
        EXPECT_EQ(back->mapMissing, 0);
        std::unique_ptr<c_QvlLayer> again(c_QvlLayer::LoadHeaderFile(7));
        ASSERT_TRUE(again);
        EXPECT_STREQ(again->GetName(), "Renamed");
        again->LoadPixels();
        EXPECT_NE(again->pixels, nullptr);
        EXPECT_EQ(again->mapMissing, 0);
        // New pixels are saved and read back.
        back->Pack(false);
        ASSERT_EQ(back->width, 6);
        KivHandle_Ptr<QvlRgbaPixel>(back->pixels)[7] = {0.5f, 0.25f, 0.125f, 1.0f};
        back->SetChanged(true);
        ASSERT_TRUE(back->Save(true));
        std::unique_ptr<c_QvlLayer> painted(c_QvlLayer::LoadHeaderFile(7));
        ASSERT_TRUE(painted);
        painted->LoadPixels();
        ASSERT_NE(painted->pixels, nullptr);
        painted->Pack(false);
        ASSERT_EQ(painted->width, 6);
        EXPECT_EQ(KivHandle_Ptr<QvlRgbaPixel>(painted->pixels)[7].g, 0.25f);
        EXPECT_FALSE(painted->IsBlank());
    }
}

// Every stored kind whose map is missing comes back empty at its full size: clear pixels,
// nothing selected for the selection.
TEST_F(LayerFiles, AMissingMapLeavesEveryKindEmptyAtItsFullSize) {
    for (int32_t kind :
         {kQvlLayerGfx, kQvlLayerFilter, kQvlLayerWax, kQvlLayerTexture, kQvlLayerSelection}) {
        SCOPED_TRACE(kind);
        auto l = Sample(kind);
        ASSERT_TRUE(l->Save(false));
        fs::remove(home.Path("0000000007.LayMap"));
        std::unique_ptr<c_QvlLayer> back(c_QvlLayer::LoadHeaderFile(7));
        ASSERT_TRUE(back);
        back->LoadPixels();
        EXPECT_EQ(back->mapMissing, 1);
        back->Pack(false);
        ASSERT_NE(back->pixels, nullptr);
        ASSERT_EQ(back->width, 6);
        ASSERT_EQ(back->height, 5);
        const float clear = kind == kQvlLayerSelection ? 1.0f : 0.0f;
        const std::vector<float> empty(size_t(6 * 5 * back->components), clear);
        EXPECT_EQ(std::vector<float>(Floats(*back), Floats(*back) + empty.size()), empty);
    }
}

// A header file is read only whole: cut at any byte, or lacking any record the writer always
// writes, it gives no layer; without the thumbnail, which the writer may leave out, it reads.
TEST_F(LayerFiles, HeaderFilesCutOrLackingASavedRecordGiveNoLayer) {
    auto l = Sample(kQvlLayerGfx);
    l->thumbnail = KivHandle_AllocZeroed(8);
    const std::vector<uint8_t> head = Header(l.get());
    ASSERT_GT(head.size(), 116u);
    auto load = [&](const std::vector<uint8_t>& b) {
        KivTestHome::Put(home.Path("0000000007.LayHead"), std::string(b.begin(), b.end()));
        return c_QvlLayer::LoadHeaderFile(7);
    };
    std::unique_ptr<c_QvlLayer> whole = load(head);
    ASSERT_TRUE(whole);
    EXPECT_STREQ(whole->GetName(), "Layer seven");
    // Without a thumbnail and with an empty name, whose record is a bare head at the end.
    whole->name[0] = 0;
    KivHandle_Free(&whole->thumbnail);
    const std::vector<uint8_t> bare = Header(whole.get());
    ASSERT_EQ(KivBytes_GetLE32(&bare[bare.size() - 8]), 8u);
    EXPECT_TRUE(load(bare));
    for (size_t n = 0; n < head.size(); ++n)
        EXPECT_FALSE(load(std::vector<uint8_t>(head.begin(), head.begin() + long(n)))) << n;
    // Each record left out in turn.
    for (size_t at = 0; at < head.size();) {
        const uint32_t len = KivBytes_GetLE32(&head[at]);
        const uint32_t tag = KivBytes_GetLE32(&head[at + 4]);
        std::vector<uint8_t> without(head.begin(), head.begin() + long(at));
        without.insert(without.end(), head.begin() + long(at + len), head.end());
        EXPECT_EQ(load(without) != nullptr, tag == 0x20005) << std::hex << tag;
        at += len;
    }
}

TEST_F(LayerFiles, SavingWritesOnlyWhatChanged) {
    auto l = Sample(kQvlLayerGfx);
    l->Pack(true);
    l->SetChanged(false);
    ASSERT_TRUE(l->Save(true)); // unchanged: nothing written, pixels freed
    EXPECT_FALSE(Exists("0000000007.LayHead"));
    EXPECT_FALSE(Exists("0000000007.LayMap"));
    EXPECT_EQ(l->pixels, nullptr);
    EXPECT_EQ(l->packed, 1);

    auto h = Sample(kQvlLayerWax);
    h->Pack(true);
    h->SetChanged(false);
    h->SetHeaderChanged(true); // only the header
    ASSERT_TRUE(h->Save(true));
    EXPECT_TRUE(Exists("0000000007.LayHead"));
    EXPECT_FALSE(Exists("0000000007.LayMap"));
    EXPECT_EQ(h->pixels, nullptr);
}

// A filter layer before it has coverage has only the rect the picture gave it; saving it
// unchanged with unload must not shrink it to an empty rect the reader would refuse.
TEST_F(LayerFiles, LayerWithoutPixelsKeepsItsRectThroughUnloads) {
    c_QvlLayer_Filter f;
    f.id = 7;
    f.AllocatePixels(0, 0, 6, 5);
    ASSERT_TRUE(f.Save(false));
    ASSERT_TRUE(f.Save(true)); // unchanged: nothing written
    int32_t x, y, w, h;
    f.GetDataRect(&x, &y, &w, &h);
    EXPECT_EQ(std::vector<int32_t>({x, y, w, h}), std::vector<int32_t>({0, 0, 6, 5}));
    f.SetHeaderChanged(true);
    ASSERT_TRUE(f.Save(true));
    std::unique_ptr<c_QvlLayer> back(c_QvlLayer::LoadHeaderFile(7));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 6);
    EXPECT_EQ(back->fullHeight, 5);
}

TEST_F(LayerFiles, FailedWritesKeepPixelsAndChangedBytes) {
    // A folder where the map should go makes its write fail; nothing else is written.
    fs::create_directory(home.Path("0000000007.LayMap"));
    auto l = Sample(kQvlLayerGfx);
    EXPECT_FALSE(l->Save(true));
    EXPECT_NE(l->pixels, nullptr);
    EXPECT_EQ(l->pixelsChanged, 1);
    EXPECT_EQ(l->headerChanged, 1);
    EXPECT_FALSE(Exists("0000000007.LayHead"));
    fs::remove(home.Path("0000000007.LayMap"));
    ASSERT_TRUE(l->Save(true));
    EXPECT_EQ(l->pixels, nullptr);

    // Kinds no reader makes are never written.
    for (int32_t kind : {kQvlLayerMono, kQvlLayerMask}) {
        auto m = MakeFilled(kind, 2, 2, [](int, int) { return 0.5f; });
        m->id = 9;
        EXPECT_FALSE(m->Save(false)) << kind;
        EXPECT_FALSE(Exists("0000000009.LayHead"));
        EXPECT_EQ(m->pixelsChanged, 1);
    }
}

TEST_F(LayerFiles, CurrentLayerStaysUnpackedAfterSavingAndDeleteRemovesBoth) {
    c_QvlPic pic(6, 5);
    // Deleting works in the picture's folder, which only a picture of a portfolio has.
    c_QvlPortfolio portfolio;
    pic.portfolio = &portfolio;
    ASSERT_TRUE(pic.EnterFolder(true));
    const std::string folder = KivHost_CurrentFolder();
    c_QvlLayer* l = Sample(kQvlLayerGfx).release();
    pic.InsertLayer(l, 3);
    ASSERT_EQ(pic.GetCurrentLayer(), l);
    // A folder where the map should go makes the first write fail; the layer is painted on
    // after a failed save as well.
    char map[32];
    std::snprintf(map, sizeof(map), "%010u.LayMap", l->id);
    fs::create_directory(folder + "/" + map);
    for (bool writes : {false, true}) {
        SCOPED_TRACE(writes ? "written" : "failed");
        l->SetChanged(true);
        EXPECT_EQ(l->Save(false), writes);
        EXPECT_EQ(l->packed, 0);
        EXPECT_EQ(l->width, 6);
        fs::remove(folder + "/" + map);
    }
    char head[32];
    std::snprintf(head, sizeof(head), "%010u.LayHead", l->id);
    EXPECT_TRUE(fs::exists(folder + "/" + head));
    l->DeleteFiles();
    EXPECT_FALSE(fs::exists(folder + "/" + head));
}

} // namespace
