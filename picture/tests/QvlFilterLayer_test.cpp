// The filter layer: its type and filter object, the frame that weighs and blends the
// filtered colour, its coverage, and record 0x20004 in the layer header.
#include "picture/QvlFilterObject.h"
#include "picture/QvlFilterTypes.h"
#include "picture/QvlLayer.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include "host/KivBytes.h"
#include "foundation/KivChunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <vector>

using namespace qvltest;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

class FilterLayerTest : public LayerTest {
protected:
    duvaruzodazodi::FilterFactory factory; // registered for the test's lifetime
};

// The cast is unchecked and relies on the factory building this class for types 1 to 12. The
// result is null when the layer has no filter object.
cQvl_LayAux_FilterParams* Params(const c_QvlLayer_Filter& l) {
    return static_cast<cQvl_LayAux_FilterParams*>(l.filter.get());
}

// ---- Type and factory -----------------------------------------------------------------

TEST(FilterFactory, RegistersWhileItLives) {
    // The constructor registers the object and the destructor takes it out again, so no other
    // factory may be alive when this test starts.
    EXPECT_EQ(duvaruzodazodi::GetFilterFactory(), nullptr);
    {
        duvaruzodazodi::FilterFactory f;
        EXPECT_EQ(duvaruzodazodi::GetFilterFactory(), &f);
    }
    EXPECT_EQ(duvaruzodazodi::GetFilterFactory(), nullptr);
}

TEST(FilterFactory, CreatesTheTwelveTypesOnly) {
    duvaruzodazodi::FilterFactory f;
    for (QvlFilterType t : {-1, 0, 13, 1000}) EXPECT_EQ(f.Create(t), nullptr) << t;
    for (QvlFilterType t = 1; t <= kQvlFilterTypeCount; ++t) {
        // Create hands over a raw pointer that the caller must own. The owner is still null here;
        // SetFilterType sets it when a layer takes the object.
        std::unique_ptr<cQvl_LayAux_Filter> o(f.Create(t));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(static_cast<cQvl_LayAux_FilterParams*>(o.get())->type, t);
        EXPECT_EQ(o->owner, nullptr);
        // The nines make sure that a margin left unwritten is noticed; the OR of the four is 0
        // only if each of them is 0.
        int32_t m[4] = {9, 9, 9, 9};
        o->GetExtraMargins(&m[0], &m[1], &m[2], &m[3]);
        EXPECT_EQ(m[0] | m[1] | m[2] | m[3], 0);
    }
}

TEST(FilterFactory, TypeTableListsEachTypeOnceInMenuOrder) {
    // The table's order is not the numeric one, so a type number must not be used as an index into
    // it.
    const QvlFilterType order[] = {1, 9, 10, 11, 12, 8, 2, 3, 4, 5, 6, 7};
    std::set<QvlFilterType> seen;
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(QvlFilterTypeTable[i].type, order[i]);
        EXPECT_NE(QvlFilterTypeTable[i].name, nullptr);
        EXPECT_NE(QvlFilterTypeTable[i].tip, nullptr);
        seen.insert(QvlFilterTypeTable[i].type);
    }
    EXPECT_EQ(seen.size(), 12u);
    EXPECT_STREQ(QvlFilterTypeTable[10].name, "RGB Level Bounce");
    // Row 12 ends the table: type 0 and a null name tell a loop where to stop.
    EXPECT_EQ(QvlFilterTypeTable[12].type, 0);
    EXPECT_EQ(QvlFilterTypeTable[12].name, nullptr);
}

TEST_F(FilterLayerTest, SetFilterTypeReplacesOrKeepsTheObject) {
    c_QvlLayer_Filter l;
    EXPECT_EQ(l.filterType, 0);
    EXPECT_EQ(l.filter, nullptr);
    l.SetFilterType(kQvlFilterPosterize);
    ASSERT_NE(l.filter, nullptr);
    EXPECT_EQ(l.filter->owner, &l);
    Params(l)->values[0] = 0.5f;
    // Kept only to compare addresses, since the layer still owns the object.
    cQvl_LayAux_Filter* before = l.filter.get();
    l.SetFilterType(kQvlFilterPosterize); // the same type keeps object and parameters
    EXPECT_EQ(l.filter.get(), before);
    EXPECT_EQ(Params(l)->values[0], 0.5f);
    l.SetFilterType(kQvlFilterLevelBounce);
    EXPECT_EQ(Params(l)->type, kQvlFilterLevelBounce);
    l.SetFilterType(kQvlFilterPosterize); // back again: defaults
    // Posterize starts with 0.25 here. The 0.5 set earlier went with the old object, so switching
    // types and back loses the parameters.
    EXPECT_EQ(Params(l)->values[0], 0.25f);
    // An unknown number drops the object but is itself kept, which lets such a layer be written
    // back with its type unchanged.
    l.SetFilterType(13);
    EXPECT_EQ(l.filterType, 13);
    EXPECT_EQ(l.filter, nullptr);
}

TEST(FilterLayer, WithoutAFactoryTheLayerHoldsNoObject) {
    c_QvlLayer_Filter l;
    l.SetFilterType(kQvlFilterInvert);
    EXPECT_EQ(l.filterType, kQvlFilterInvert);
    EXPECT_EQ(l.filter, nullptr);
    int32_t m[4] = {9, 9, 9, 9};
    l.GetExtraMargins(&m[0], &m[1], &m[2], &m[3]);
    EXPECT_EQ(m[0] | m[1] | m[2] | m[3], 0);
    QvlRgbaPixel p = {0.2f, 0.4f, 0.6f, 1};
    // With no filter object the frame leaves the pixel alone, even at full weight.
    l.ApplyToRgbaRows(&p, 0, nullptr, 0, 1, 1, 1.0f);
    EXPECT_EQ(p.r, 0.2f);
}

using FilterLayerNoFactory = LayerTest;

// The fixture is plain LayerTest, so the only factory is the one in the inner block, gone before
// Clone runs. The copy must therefore come from the source object itself and not from a newly
// created one.
TEST_F(FilterLayerNoFactory, CloneCarriesTheParametersWithoutTheFactory) {
    auto src = std::make_unique<c_QvlLayer_Filter>();
    {
        duvaruzodazodi::FilterFactory f;
        src->SetFilterType(kQvlFilterContrastClosedLinearRGB);
    }
    ASSERT_EQ(duvaruzodazodi::GetFilterFactory(), nullptr);
    Params(*src)->whole[3] = 77;
    Params(*src)->values[8] = -3.5f;
    std::unique_ptr<c_QvlLayer> c(src->Clone());
    auto* fc = static_cast<c_QvlLayer_Filter*>(c.get());
    ASSERT_NE(fc->filter, nullptr);
    EXPECT_NE(fc->filter, src->filter);
    // The clone's object must belong to the clone; an owner copied from the source would dangle
    // once the source layer is deleted.
    EXPECT_EQ(fc->filter->owner, fc);
    EXPECT_EQ(Params(*fc)->type, kQvlFilterContrastClosedLinearRGB);
    EXPECT_EQ(Params(*fc)->whole[3], 77);
    EXPECT_EQ(Params(*fc)->values[8], -3.5f);
}

TEST_F(FilterLayerTest, AllocateCoverageGivesFullEffectOnce) {
    c_QvlLayer_Filter l;
    l.AllocatePixels(2, 3, 4, 5);
    // For a filter layer AllocatePixels sets only the rectangle. Storage for coverage appears with
    // AllocateCoverage, one float per pixel: 4 x 5 x 4 = 80 bytes.
    EXPECT_EQ(l.pixels, nullptr);
    // Both marks are cleared so that the checks below see only what AllocateCoverage sets.
    l.headerChanged = l.pixelsChanged = 0;
    l.AllocateCoverage();
    ASSERT_NE(l.pixels, nullptr);
    EXPECT_EQ(l.bytesPerComponent, 4);
    EXPECT_EQ(l.headerChanged, 1);
    EXPECT_EQ(l.pixelsChanged, 1);
    EXPECT_EQ(KivHandle_GetSize(l.pixels), 4u * 5u * 4u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Floats(l)[i], 0.0f);
    KivHandle_Ptr<float>(l.pixels)[0] = 0.5f;
    l.AllocateCoverage(); // has coverage: nothing
    EXPECT_EQ(Floats(l)[0], 0.5f);
}

// ---- The frame ------------------------------------------------------------------------

struct FrameCase {
    const char* what;
    QvlFilterType type;
    int32_t blendMode, blendOn;
    float background;
    bool withCoverage;
    float coverage, opacity;
    QvlRgbaPixel in, want;
};

// The frame computes x + w (f - x), where f is the filtered and blended colour and w is (1 -
// coverage) * opacity, with the background in place of missing coverage. For background 0.75, w is
// 0.25 and red goes from 0.2 to 0.2 + 0.25 * 0.6 = 0.35. Nothing is clamped: coverage 1.5 gives w
// = -0.5 and pushes blue from 1.5 to 2.5.
TEST_F(FilterLayerTest, FrameWeighsBlendsAndMixes) {
    // Blue lies above 1 on purpose, so that clamping anywhere would show: its inverse is -0.5 and
    // its Screen result is 1 - 0.25 = 0.75. Open contrast with its defaults 250 and 0.5 gives 0.5
    // + 2.5 (x - 0.5), so red 0.2 becomes -0.25, and a weight of -0.5 then turns it into 0.425.
    const QvlRgbaPixel p = {0.2f, 0.5f, 1.5f, 0.25f};
    const FrameCase cases[] = {
        {"full weight", kQvlFilterInvert, 0, 0, 0, true, 0, 1, p, {0.8f, 0.5f, -0.5f, 0.25f}},
        {"coverage 1 leaves it", kQvlFilterInvert, 0, 0, 0, true, 1, 1, p, p},
        {"coverage 0.5 moves half way",
         kQvlFilterInvert,
         0,
         0,
         0,
         true,
         0.5f,
         1,
         p,
         {0.5f, 0.5f, 0.5f, 0.25f}},
        {"opacity 0.5 moves half way",
         kQvlFilterInvert,
         0,
         0,
         0,
         true,
         0,
         0.5f,
         p,
         {0.5f, 0.5f, 0.5f, 0.25f}},
        {"no coverage: background and opacity",
         kQvlFilterInvert,
         0,
         0,
         0.75f,
         false,
         0,
         1,
         p,
         {0.35f, 0.5f, 1.0f, 0.25f}},
        {"no coverage, background 0: the opacity",
         kQvlFilterInvert,
         0,
         0,
         0,
         false,
         0,
         0.5f,
         p,
         {0.5f, 0.5f, 0.5f, 0.25f}},
        {"Invert runs at weight -0.5",
         kQvlFilterInvert,
         0,
         0,
         0,
         true,
         1.5f,
         1,
         p,
         {-0.1f, 0.5f, 2.5f, 0.25f}},
        {"the other ten skip weight -0.5", kQvlFilterContrastOpenLinear, 0, 0, 0, true, 1.5f, 1, p,
         p},
        {"without coverage the weight -0.5 still acts",
         kQvlFilterContrastOpenLinear,
         0,
         0,
         1.5f,
         false,
         0,
         1,
         p,
         {0.425f, 0.5f, 0.75f, 0.25f}},
        {"Just Blend, mode 0: nothing", kQvlFilterJustBlend, 0, 1, 0, true, 0, 1, p, p},
        {"Just Blend, Screen with the blend box off",
         kQvlFilterJustBlend,
         20,
         0,
         0,
         true,
         0,
         1,
         p,
         {0.36f, 0.75f, 0.75f, 0.25f}},
        {"Invert then Multiply",
         kQvlFilterInvert,
         3,
         1,
         0,
         true,
         0,
         1,
         p,
         {0.16f, 0.25f, -0.75f, 0.25f}},
        {"a mode without a kernel changes nothing", kQvlFilterInvert, 45, 1, 0, true, 0, 1, p, p},
        {"NaN coverage leaves the pixel", kQvlFilterInvert, 0, 0, 0, true, kNaN, 1, p, p},
        {"NaN background leaves the pixel", kQvlFilterInvert, 0, 0, kNaN, false, 0, 1, p, p},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        c_QvlLayer_Filter l;
        l.SetFilterType(c.type);
        l.blendMode = c.blendMode;
        l.blendOn = c.blendOn;
        l.background = c.background;
        QvlRgbaPixel px = c.in;
        // Both gaps are 0 because the block is a single pixel; FrameFollowsBothGaps covers the
        // others.
        l.ApplyToRgbaRows(&px, 0, c.withCoverage ? &c.coverage : nullptr, 0, 1, 1, c.opacity);
        EXPECT_NEAR(px.r, c.want.r, 1e-6f);
        EXPECT_NEAR(px.g, c.want.g, 1e-6f);
        EXPECT_NEAR(px.b, c.want.b, 1e-6f);
        // Alpha is compared exactly: the frame may change colour but must leave transparency as it
        // was.
        EXPECT_EQ(px.a, c.in.a);
    }
}

TEST_F(FilterLayerTest, FrameFollowsBothGaps) {
    // A 3 x 2 block inside rows of 5 pixels and coverage rows of 4 values.
    c_QvlLayer_Filter l;
    l.SetFilterType(kQvlFilterInvert);
    std::vector<QvlRgbaPixel> px(10, QvlRgbaPixel{0.25f, 0.25f, 0.25f, 1});
    // The 9 ends each coverage row and lies in the gap. Read by mistake it would give weight -8
    // and turn 0.25 into -3.75.
    const float cov[8] = {0, 0.5f, 1, 9, 1, 0.5f, 0, 9};
    l.ApplyToRgbaRows(px.data(), 2, cov, 1, 3, 2, 1.0f);
    // The second row starts at pixel 5 and at coverage value 4. Its weights 0, 0.5 and 1 mirror
    // those of the first row, and the two gap pixels after each block stay at 0.25.
    const float want[10] = {0.75f, 0.5f, 0.25f, 0.25f, 0.25f, 0.25f, 0.5f, 0.75f, 0.25f, 0.25f};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(px[size_t(i)].r, want[i]);
        EXPECT_EQ(px[size_t(i)].a, 1.0f);
    }
}

TEST_F(FilterLayerTest, JustBlendWithModeZeroKeepsEveryBit) {
    // (1 - w) x + w x is not always x in float: at 29 % this pixel would move by one step.
    const QvlRgbaPixel in[2] = {{1.0398277f, -0.42143932f, 0.0621188283f, 0.5f},
                                {0.1f, 0.7f, 3.0f, 1.0f}};
    const float cov[2] = {0.3f, 0.0f};
    // The cast gives the list one element type, as a bare nullptr beside an array would not
    // deduce.
    for (const float* coverage : {static_cast<const float*>(nullptr), cov}) {
        for (float opacity : {0.29f, 0.24f, 0.17f, 1.0f}) {
            SCOPED_TRACE(opacity);
            c_QvlLayer_Filter l;
            l.SetFilterType(kQvlFilterJustBlend);
            QvlRgbaPixel px[2] = {in[0], in[1]};
            l.ApplyToRgbaRows(px, 0, coverage, 0, 2, 1, opacity);
            // Compared as bytes, since even a rounding step in the last bit counts as a change
            // here.
            EXPECT_EQ(std::memcmp(px, in, sizeof px), 0);
        }
    }
}

// ---- Record 0x20004 ---------------------------------------------------------------------

struct Written {
    std::vector<uint8_t> bytes; // the whole record
};

Written Write(c_QvlLayer_Filter& l) {
    // 16 bytes are less than the shortest record, 32 bytes, so each write has to grow the handle.
    KivHandle h = KivHandle_AllocZeroed(16);
    uint8_t* pos = KivHandle_Ptr<uint8_t>(h);
    uint8_t* end = l.WriteExtraChunk(h, pos);
    EXPECT_NE(end, nullptr);
    Written w;
    // The returned end points into the handle's present block. The start is fetched again because
    // growing may have moved the data, which would leave pos stale.
    if (end) w.bytes.assign(KivHandle_Ptr<uint8_t>(h), end);
    KivHandle_Free(&h);
    return w;
}

// Takes a whole run of header records, not just the payload; ReadExtraChunk looks for 0x20004 in
// it and the layer keeps its defaults if there is none.
std::unique_ptr<c_QvlLayer_Filter> Read(const std::vector<uint8_t>& run) {
    auto l = std::make_unique<c_QvlLayer_Filter>();
    l->ReadExtraChunk(run.data(), uint32_t(run.size()));
    return l;
}

TEST_F(FilterLayerTest, RecordLengthsPerType) {
    // 8 head + 12 type + parameter sub-records (+ 12 flag) + 12 background.
    const uint32_t params[13] = {0, 0, 68, 84, 56, 40, 116, 0, 20, 16, 32, 28, 68};
    for (QvlFilterType t = 1; t <= 12; ++t) {
        SCOPED_TRACE(t);
        c_QvlLayer_Filter l;
        l.SetFilterType(t);
        const bool flag = t >= 2 && t <= 5;
        const Written w = Write(l);
        // Write returns no bytes when it fails, and the checks below read the first eight.
        ASSERT_GE(w.bytes.size(), 8u);
        // Posterize is type 5: 8 + 12 + 40 + 12 + 12 = 84. Only types 2 to 5 carry the flag
        // sub-record.
        EXPECT_EQ(w.bytes.size(), 8 + 12 + params[t] + (flag ? 12 : 0) + 12);
        // A length counts its own 8-byte head, in the record and in its sub-records alike.
        EXPECT_EQ(KivBytes_GetLE32(w.bytes.data()), w.bytes.size());
        EXPECT_EQ(KivBytes_GetLE32(w.bytes.data() + 4), 0x20004u);
    }
    c_QvlLayer_Filter posterize, invert;
    posterize.SetFilterType(kQvlFilterPosterize);
    invert.SetFilterType(kQvlFilterInvert);
    EXPECT_EQ(Write(posterize).bytes.size(), 84u);
    EXPECT_EQ(Write(invert).bytes.size(), 32u);
}

TEST_F(FilterLayerTest, OpenContrastRecordBytes) {
    c_QvlLayer_Filter l;
    l.SetFilterType(kQvlFilterContrastOpenLinear);
    l.background = 0.25f;
    const Written w = Write(l);
    // More room than needed; only the part up to p is compared, and p ends at 48.
    std::vector<uint8_t> want(56);
    uint8_t* p = want.data();
    auto u32 = [&](uint32_t v) { KivBytes_PutLE32(p, v), p += 4; };
    auto f32 = [&](float v) { KivBytes_PutLEFloat(p, v), p += 4; };
    u32(48), u32(0x20004);
    // Each sub-record is length, tag, payload. The type and background records hold 4 bytes after
    // the 8 of the head, hence 12; the parameter record holds two floats, hence 16. The first of
    // these is a whole number stored as a float.
    u32(12), u32(0x40000001), u32(9);
    u32(16), u32(0x40001001), f32(250.0f), f32(0.5f);
    u32(12), u32(0x20001), f32(0.25f);
    EXPECT_EQ(w.bytes, std::vector<uint8_t>(want.data(), p));
}

TEST_F(FilterLayerTest, FlagRecordIsOneByteAndThreeZeros) {
    c_QvlLayer_Filter l;
    l.SetFilterType(kQvlFilterColorBalance);
    Params(l)->flag = 7; // any non-zero value is written as 1
    const Written w = Write(l);
    // The search starts behind the record's own 8-byte head and returns the payload, so the
    // sub-record's length lies 8 bytes before the result.
    const uint8_t* flag =
        KivChunks_FindPayloadPtr(0x40001001, w.bytes.data() + 8, uint32_t(w.bytes.size() - 8));
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(KivBytes_GetLE32(flag - 8), 12u);
    EXPECT_EQ(flag[0], 1);
    EXPECT_EQ(flag[1] | flag[2] | flag[3], 0);
}

TEST_F(FilterLayerTest, EveryTypeRoundTripsBitForBit) {
    for (QvlFilterType t = 1; t <= 12; ++t) {
        SCOPED_TRACE(t);
        c_QvlLayer_Filter l;
        l.SetFilterType(t);
        cQvl_LayAux_FilterParams* f = Params(l);
        const QvlFilterParamLayout* layout = QvlFilter_ParamLayout(t);
        // Negative whole numbers check that the sign survives the way through a float; values of
        // this size are exact there.
        for (int i = 0; i < layout->wholeCount; ++i) f->whole[i] = -1000 * i - 7;
        for (int i = 0; i < layout->floatCount; ++i) f->values[i] = float(i) * -0.37f + 1e-3f;
        // NaN is unequal to itself, so the arrays are compared with memcmp, which also proves that
        // its bits were not altered.
        if (layout->floatCount > 1) f->values[1] = kNaN;
        f->flag = 0;
        l.background = -0.5f;
        const Written first = Write(l);
        auto back = Read(first.bytes);
        EXPECT_EQ(back->filterType, t);
        ASSERT_NE(back->filter, nullptr);
        EXPECT_EQ(back->background, -0.5f);
        // The full arrays are compared, so slots the type does not use must hold the same defaults
        // in both objects.
        EXPECT_EQ(std::memcmp(Params(*back)->whole, f->whole, sizeof f->whole), 0);
        EXPECT_EQ(std::memcmp(Params(*back)->values, f->values, sizeof f->values), 0);
        EXPECT_EQ(Params(*back)->flag, 0);
        EXPECT_EQ(Write(*back).bytes, first.bytes);
    }
}

TEST_F(FilterLayerTest, UnknownTypeIsKeptWithoutParameters) {
    c_QvlLayer_Filter l;
    l.SetFilterType(13);
    const Written w = Write(l);
    // Head, type and background only: 8 + 12 + 12 = 32.
    EXPECT_EQ(w.bytes.size(), 32u);
    auto back = Read(w.bytes);
    EXPECT_EQ(back->filterType, 13);
    EXPECT_EQ(back->filter, nullptr);
    EXPECT_EQ(Write(*back).bytes, w.bytes);
}

// A record 0x20004 around the given sub-records, behind another record of the header.
std::vector<uint8_t> Header(const std::vector<std::vector<uint8_t>>& subs) {
    // The leading record has tag 0x20001, the same number the background has inside 0x20004. A
    // reader searching the outer run for the background would find the integer 2 there and return
    // a tiny non-zero float, so the cases that expect background 0 guard against that.
    std::vector<uint8_t> run = {20, 0, 0, 0, 1, 0, 2, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0};
    uint32_t n = 8;
    for (const auto& s : subs) n += uint32_t(s.size());
    // The position is taken before the resize, as the new record's length and tag go exactly where
    // the first one ended.
    const size_t at = run.size();
    run.resize(at + 8);
    KivBytes_PutLE32(run.data() + at, n);
    KivBytes_PutLE32(run.data() + at + 4, 0x20004);
    for (const auto& s : subs) run.insert(run.end(), s.begin(), s.end());
    return run;
}

// The length includes the head, so a 4-byte payload gives 12. Nothing is padded, which lets the
// tests build records of odd size.
std::vector<uint8_t> Sub(uint32_t tag, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> s(8 + payload.size());
    KivBytes_PutLE32(s.data(), uint32_t(s.size()));
    KivBytes_PutLE32(s.data() + 4, tag);
    std::copy(payload.begin(), payload.end(), s.begin() + 8);
    return s;
}

std::vector<uint8_t> Le(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> b;
    for (uint32_t w : words) {
        uint8_t x[4];
        KivBytes_PutLE32(x, w);
        b.insert(b.end(), x, x + 4);
    }
    return b;
}

// Returns the float's bit pattern, so floats and integers can share one list in Le; memcpy avoids
// a cast that would break aliasing rules.
uint32_t F(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST_F(FilterLayerTest, ReadingCraftedHeaders) {
    // One header and the state expected after reading it. Where no filter is expected, firstValue
    // and flag are not checked.
    struct Case {
        const char* what;
        std::vector<uint8_t> header;
        int32_t type;
        bool hasFilter;
        float background;
        float firstValue; // values[0] when there is a filter
        int32_t flag;
    };
    const auto type5 = Sub(0x40000001, Le({5}));
    const auto bg = Sub(0x20001, Le({F(0.75f)}));
    // Eight floats make up the full parameter record for type 5: 32 bytes of payload, 40 with the
    // head.
    const auto steps = Sub(0x40001002, Le({F(0.5f), F(0.5f), F(0.5f), F(0.5f), 0, 0, 0, 0}));
    const Case cases[] = {
        {"no record 0x20004",
         {20, 0, 0, 0, 1, 0, 2, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0},
         0,
         false,
         0,
         0,
         0},
        {"a record whose payload is shorter than 8", Header({{1, 2, 3, 4}}), 0, false, 0, 0, 0},
        {"type only: defaults, background 0", Header({type5}), 5, true, 0, 0.25f, 1},
        {"type, values, flag cleared, background",
         Header({type5, steps, Sub(0x40001001, {0xFE, 0, 0, 0}), bg}), 5, true, 0.75f, 0.5f, 0},
        {"the flag takes bit 0 only", Header({type5, Sub(0x40001001, {0x03, 0, 0, 0})}), 5, true, 0,
         0.25f, 1},
        {"values one float short are ignored",
         Header({type5, Sub(0x40001002, Le({F(0.5f), F(0.5f), F(0.5f), F(0.5f), 0, 0, 0})), bg}), 5,
         true, 0.75f, 0.25f, 1},
        {"a flag record of one byte is ignored", Header({type5, Sub(0x40001001, {0}), bg}), 5, true,
         0.75f, 0.25f, 1},
        {"a type record of two bytes is ignored", Header({Sub(0x40000001, {5, 0}), bg}), 0, false,
         0.75f, 0, 0},
        {"a background record of two bytes is ignored", Header({type5, Sub(0x20001, {1, 2})}), 5,
         true, 0, 0.25f, 1},
        {"negative type", Header({Sub(0x40000001, Le({0xFFFFFFFF})), bg}), -1, false, 0.75f, 0, 0},
    };
    // Sub-records are judged one by one. A short one is ignored as a whole, so its fields keep
    // their defaults, 0.25 for the first value and 1 for the flag, while the others still count:
    // the background after a short values record is read as 0.75.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto l = Read(c.header);
        EXPECT_EQ(l->filterType, c.type);
        EXPECT_EQ(l->filter != nullptr, c.hasFilter);
        EXPECT_EQ(l->background, c.background);
        if (l->filter) {
            EXPECT_EQ(Params(*l)->values[0], c.firstValue);
            EXPECT_EQ(Params(*l)->flag, c.flag);
        }
    }
}

TEST_F(FilterLayerTest, WholeNumbersAreWrittenAsFloatsAndReadTruncated) {
    c_QvlLayer_Filter l;
    l.SetFilterType(kQvlFilterContrastClosedLinear);
    // Tag 0x40001001 depends on the type: for type 11 it holds five floats of parameters, for
    // types 2 to 5 it is the flag. The type must therefore be known before it is read.
    const auto header = Header({Sub(0x40000001, Le({11})),
                                Sub(0x40001001, Le({F(249.9f), F(kNaN), F(0), F(0.5f), F(1)}))});
    auto back = Read(header);
    ASSERT_NE(back->filter, nullptr);
    // 249.9 loses its fraction instead of being rounded to 250, and NaN, which has no integer
    // value, becomes 0.
    EXPECT_EQ(Params(*back)->whole[0], 249);
    EXPECT_EQ(Params(*back)->whole[1], 0);
    const Written w = Write(*back);
    const uint8_t* rec =
        KivChunks_FindPayloadPtr(0x40001001, w.bytes.data() + 8, uint32_t(w.bytes.size() - 8), 20);
    ASSERT_NE(rec, nullptr);
    // The value written is the stored whole number, so the fraction from the first file does not
    // come back.
    EXPECT_EQ(KivBytes_GetLEFloat(rec), 249.0f);
}

TEST_F(FilterLayerTest, AWriteThatCannotGrowFails) {
    c_QvlLayer_Filter l;
    l.SetFilterType(kQvlFilterLevelBounce);
    // Shorter than any record, so the writer must ask the handle for room. With a null handle or
    // an empty slot it has to return null, and callers must check for that before using the end
    // pointer.
    uint8_t buffer[16];
    EXPECT_EQ(l.WriteExtraChunk(nullptr, buffer), nullptr);
    KivHandleSlot freed = {nullptr, 0};
    EXPECT_EQ(l.WriteExtraChunk(&freed, buffer), nullptr);
}

} // namespace
