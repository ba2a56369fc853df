/*
 * Tests how a picture's header run, a chain of records that each open with their length and tag,
 * is read by ParseHeader and written by WriteHeader. Some tests build a run word by word with
 * Records and check the picture it yields. Others start from a picture with known settings, write
 * it into a growable handle and inspect the bytes or parse them again. Parsing restores settings
 * but no layers, so a test that wants the layer list written must first put layers into the
 * picture. Damaged runs either give no picture or fall back to usable values.
 */
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include "host/KivBytes.h"
#include "foundation/KivChunks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

using namespace qvltest;

namespace {

// A header run built by hand from the record table, word by word.
struct Records {
    std::vector<uint8_t> b;
    // Appends v in little-endian order whatever the host's own order. The offset is taken before
    // the resize and the data pointer after it, because growing the vector can move its bytes.
    void Word(uint32_t v) {
        const size_t at = b.size();
        b.resize(at + 4);
        KivBytes_PutLE32(b.data() + at, v);
    }
    // Stores the float's bit pattern rather than its rounded value: 0.5f is 0x3F000000 and goes in
    // as 00 00 00 3F.
    void Float(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        Word(u);
    }
    // Adds no padding, so a payload that is not a multiple of four bytes leaves the next record
    // unaligned.
    void Bytes(std::initializer_list<uint8_t> v) { b.insert(b.end(), v); }
    // A record head; its payload follows.
    void Head(uint32_t length, uint32_t tag) {
        // The length counts these 8 head bytes too: 12 announces one payload word, 8 an empty
        // record. Nothing compares it with what is appended afterwards, which lets tests build
        // damaged runs.
        Word(length);
        Word(tag);
    }
};

// The example of the record table: 640 x 480, colour layers 1 and 2, layer 2 current, no
// selection, no clone point, no palettes: 160 bytes.
Records ExampleRun() {
    Records r;
    r.Head(12, 0x20001);
    r.Word(2);
    r.Head(16, 0x20002);
    r.Word(640);
    r.Word(480);
    // 20 is the 8-byte head plus three words: ids 1 and 2 and the 0 that ends the list.
    r.Head(20, 0x20003);
    r.Word(1);
    r.Word(2);
    r.Word(0);
    r.Head(12, 0x20004);
    r.Bytes({3, 0, 2, 1}); // repeat X and Y, paper off, reduced, bookmarked
    r.Head(24, 0x20005);
    // Goes in as 0xFFFFFFFB and must come back as a signed -5.
    r.Word(uint32_t(-5));
    r.Word(77);
    r.Float(8.0f);
    r.Float(3.0f);
    r.Head(12, 0x20006);
    r.Word(2);
    r.Head(20, 0x20007);
    r.Float(0.5f);
    r.Float(0.25f);
    r.Float(2.0f);
    r.Head(24, 0x20008);
    r.Word(4711);
    r.Word(0);
    r.Word(0);
    r.Word(0);
    r.Head(8, 0x2000B);
    r.Head(12, 0x2000D);
    r.Bytes({0, 0, 0, 0});
    return r;
}

struct HeadTest : LayerTest {
    // The caller owns the picture. A refused run comes back as a null pointer, so tests check for
    // that before reading fields.
    std::unique_ptr<c_QvlPic> Parse(const Records& r) {
        return std::unique_ptr<c_QvlPic>(c_QvlPic::ParseHeader(r.b.data(), uint32_t(r.b.size())));
    }
    // Returns just the bytes up to the end that WriteHeader reports. The handle starts with 16
    // bytes, fewer than these headers need, so each use also makes the writer grow it; the data
    // pointer is therefore fetched after the write.
    std::vector<uint8_t> Write(const c_QvlPic& pic, bool blank) {
        KivHandle h = KivHandle_AllocZeroed(16);
        const uint32_t end = pic.WriteHeader(h, 0, blank);
        std::vector<uint8_t> out(KivHandle_Ptr<uint8_t>(h), KivHandle_Ptr<uint8_t>(h) + end);
        KivHandle_Free(&h);
        return out;
    }
    // The id is set before the insertion, which keeps an id already given. The new layer goes on
    // top and becomes the current one, so the last one added is what the header names as current.
    void AddLayer(c_QvlPic& pic, uint32_t id) {
        auto* l = new c_QvlLayer_Gfx;
        l->AllocatePixels(0, 0, pic.width, pic.height);
        l->id = id;
        pic.InsertLayer(l, kQvlInsertTop);
    }
};

TEST_F(HeadTest, TheExampleReadsAndWritesBackByteForByte) {
    const Records r = ExampleRun();
    // Guards the hand-built run itself: 12 + 16 + 20 + 12 + 24 + 12 + 20 + 24 + 8 + 12 = 160.
    ASSERT_EQ(r.b.size(), 160u);
    std::unique_ptr<c_QvlPic> pic = Parse(r);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->width, 640);
    EXPECT_EQ(pic->height, 480);
    EXPECT_EQ(pic->nextLayerId, 2);
    EXPECT_EQ(pic->repeatX, 1);
    EXPECT_EQ(pic->repeatY, 1);
    EXPECT_EQ(pic->paperOn, 0);
    EXPECT_EQ(pic->viewMode, kQvlViewReduced);
    EXPECT_EQ(pic->bookmarked, 1);
    EXPECT_EQ(pic->viewX, -5);
    EXPECT_EQ(pic->viewY, 77);
    EXPECT_EQ(pic->magnifyFactor, 8);
    EXPECT_EQ(pic->reduceFactor, 3);
    EXPECT_EQ(pic->paperR, 0.5f);
    EXPECT_EQ(pic->paperG, 0.25f);
    EXPECT_EQ(pic->paperB, 2.0f);
    EXPECT_EQ(pic->uniqueId, 4711);
    // A picture without a clone point holds NaN here. NaN is unequal even to itself, so isnan is
    // needed in place of EXPECT_EQ.
    EXPECT_TRUE(std::isnan(pic->cloneX));
    EXPECT_EQ(pic->boxPalette, nullptr);
    EXPECT_EQ(pic->colorStacks, nullptr);
    EXPECT_EQ(pic->allBlank, 0);
    EXPECT_EQ(pic->dirty, 0);
    EXPECT_EQ(pic->CountLayers(), 0); // the caller loads the layers

    // The same picture with its two layers, layer 2 current, writes the same bytes.
    AddLayer(*pic, 1);
    AddLayer(*pic, 2);
    EXPECT_EQ(pic->GetCurrentLayer()->id, 2u);
    // Comparing whole runs also pins the order of the records and their lengths, which the field
    // checks above cannot see.
    EXPECT_EQ(Write(*pic, true), r.b);
}

TEST_F(HeadTest, ARoundTripKeepsEverySetting) {
    c_QvlPic pic(300, 200);
    pic.NewTextureLayer();
    pic.NewGfxLayer();
    pic.NewFilterLayer();
    pic.NewWaxLayer();
    pic.InsertLayer(new cQvl_Layer_Mask, kQvlInsertTop);
    pic.InsertLayer(new c_QvlLayer_MonoComp_NoType, kQvlInsertTop);
    // Created after the six stack layers, so it takes id 7, which is also the nextLayerId expected
    // below.
    pic.GetOrCreateSelectionLayer();
    // Comes after the insertions because inserting on top changes the current layer. Id 2 is
    // neither the top nor the bottom, so a writer that recorded either of those would be caught.
    pic.SetCurrentLayerById(2);
    pic.repeatY = 1;
    pic.paperOn = 0;
    pic.viewMode = kQvlViewFitSide;
    pic.SetBookmarked(true);
    pic.SetViewPos(12, -7);
    pic.magnifyFactor = 16;
    // The largest factor used here that is still accepted; 1000000.5 reads as 1 in the range test
    // below.
    pic.reduceFactor = 1000000;
    // Values below 0 and above 1 must survive unclamped. They are exact binary fractions, so the
    // checks can ask for equality.
    pic.paperR = -0.5f;
    pic.paperG = 3.0f;
    pic.paperB = 0.125f;
    pic.uniqueId = 99;
    pic.SetCloneSource(10.5f, -2.25f);
    int32_t created;
    pic.GetPaletteEntry(kQvlBoxPalette, 1, &created)[0] = 0.75f;
    // Float 59 fills bytes 236 to 239, the last four that the 240-byte comparison below covers.
    pic.GetPaletteEntry(kQvlColorStacks, 0, &created)[59] = -1.5f;
    pic.allBlank = 0;

    KivHandle h = KivHandle_AllocZeroed(4);
    const uint32_t end = pic.WriteHeader(h, 0, true);
    ASSERT_GT(end, 0u);
    // ParseHeaderHandle gets no length of its own, so the handle is cut to the end of the run
    // first.
    ASSERT_TRUE(KivHandle_Resize(h, end));
    std::unique_ptr<c_QvlPic> back(c_QvlPic::ParseHeaderHandle(h));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 300);
    EXPECT_EQ(back->height, 200);
    EXPECT_EQ(back->nextLayerId, 7);
    EXPECT_EQ(back->repeatX, 0);
    EXPECT_EQ(back->repeatY, 1);
    EXPECT_EQ(back->paperOn, 0);
    EXPECT_EQ(back->viewMode, kQvlViewFitSide);
    EXPECT_EQ(back->bookmarked, 1);
    EXPECT_EQ(back->viewX, 12);
    EXPECT_EQ(back->viewY, -7);
    EXPECT_EQ(back->magnifyFactor, 16);
    EXPECT_EQ(back->reduceFactor, 1000000);
    EXPECT_EQ(back->paperR, -0.5f);
    EXPECT_EQ(back->paperG, 3.0f);
    EXPECT_EQ(back->paperB, 0.125f);
    EXPECT_EQ(back->uniqueId, 99);
    EXPECT_EQ(back->cloneX, 10.5f);
    EXPECT_EQ(back->cloneY, -2.25f);
    EXPECT_EQ(back->allBlank, 0);
    ASSERT_NE(back->boxPalette, nullptr);
    ASSERT_NE(back->colorStacks, nullptr);
    EXPECT_EQ(KivHandle_GetSize(back->boxPalette), KivHandle_GetSize(pic.boxPalette));
    EXPECT_EQ(std::memcmp(back->boxPalette->data, pic.boxPalette->data, 96), 0);
    EXPECT_EQ(std::memcmp(back->colorStacks->data, pic.colorStacks->data, 240), 0);

    // The layer list: the stack bottom to top, then the selection, then 0.
    uint32_t n = 0;
    const uint8_t* ids = KivChunks_FindPayload(kQvlHeadLayerIds, h->data, end, &n);
    ASSERT_EQ(n, 8u * 4);
    const uint32_t want[8] = {1, 2, 3, 4, 5, 6, 7, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(KivBytes_GetLE32(ids + 4 * i), want[i]) << i;
    const uint8_t* cur = KivChunks_FindPayloadPtr(kQvlHeadCurrentLayer, h->data, end, 4);
    ASSERT_NE(cur, nullptr);
    EXPECT_EQ(KivBytes_GetLE32(cur), 2u);
    // Freed last, because ids and cur point into its bytes.
    KivHandle_Free(&h);
}

TEST_F(HeadTest, OptionalRecordsAreLeftOutWhenThereIsNothingToSay) {
    c_QvlPic pic(8, 8);
    auto* zero = new c_QvlLayer_Gfx;
    pic.InsertLayer(zero, kQvlInsertTop);
    // Must follow the insertion, since InsertLayer gives a layer without an id a number of its
    // own, as it does for the mask in the round trip.
    zero->id = 0; // a layer with id 0 is not listed
    pic.GetOrCreateSelectionLayer()->id = 0;
    const std::vector<uint8_t> withBlank = Write(pic, true);
    const std::vector<uint8_t> without = Write(pic, false);
    // The difference is one whole record: an 8-byte head and a 4-byte payload.
    EXPECT_EQ(withBlank.size(), without.size() + 12);
    const uint8_t* run = withBlank.data();
    const uint32_t n = uint32_t(withBlank.size());
    EXPECT_EQ(KivChunks_FindHeader(kQvlHeadCloneSource, run, n), nullptr);
    EXPECT_EQ(KivChunks_FindHeader(kQvlHeadAllBlank, without.data(), uint32_t(without.size())),
              nullptr);
    // Starts at a value no check expects, so a lookup that left it untouched would fail.
    uint32_t len = 99;
    ASSERT_NE(KivChunks_FindPayload(kQvlHeadPalettes, run, n, &len), nullptr);
    EXPECT_EQ(len, 0u); // an empty container of 8 bytes
    ASSERT_NE(KivChunks_FindPayload(kQvlHeadLayerIds, run, n, &len), nullptr);
    EXPECT_EQ(len, 4u); // only the terminating 0
    std::unique_ptr<c_QvlPic> back(c_QvlPic::ParseHeader(run, n));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(std::isnan(back->cloneX));
    EXPECT_TRUE(std::isnan(back->cloneY));
    EXPECT_EQ(back->allBlank, 1);
}

// A factor loses its fraction, 2.9 giving 2, but the range is judged before that: 1000000.5 gives
// 1, not 1000000. NaN, infinity, negative and huge values also give 1. Modes 6 and 200 read as
// magnified, like mode 1.
TEST_F(HeadTest, ViewModesAndZoomFactorsOutOfRangeReadAsOne) {
    struct Case {
        uint8_t mode;
        float factor;
        uint8_t wantMode;
        int32_t wantFactor;
    } cases[] = {
        {0, 0.5f, kQvlViewActualSize, 1}, // 0 is actual size in the view's numbering
        {6, 2.9f, kQvlViewMagnified, 2},  {200, 1000000.5f, kQvlViewMagnified, 1},
        {5, NAN, kQvlViewActualSize, 1},  {1, INFINITY, kQvlViewMagnified, 1},
        {3, -4.0f, kQvlViewFitWhole, 1},  {4, 1e30f, kQvlViewFitSide, 1},
    };
    for (const Case& c : cases) {
        Records r;
        r.Head(16, 0x20002);
        r.Word(10);
        r.Word(10);
        r.Head(12, 0x20004);
        r.Bytes({0, 1, c.mode, 0});
        r.Head(24, 0x20005);
        r.Word(0);
        r.Word(0);
        r.Float(c.factor);
        // The same value goes into both zoom fields, so each case tests the magnify and the reduce
        // factor alike.
        r.Float(c.factor);
        std::unique_ptr<c_QvlPic> pic = Parse(r);
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->viewMode, c.wantMode) << int(c.mode);
        EXPECT_EQ(pic->magnifyFactor, c.wantFactor) << c.factor;
        EXPECT_EQ(pic->reduceFactor, c.wantFactor) << c.factor;
    }
}

TEST_F(HeadTest, ADamagedHeaderIsAClearFailure) {
    struct Case {
        const char* what;
        int32_t w, h;
        uint32_t sizeLength;
    } cases[] = {
        {"width 0", 0, 10, 16},
        {"negative height", 10, -3, 16},
        {"too wide", kQvlPicMaxSide + 1, 10, 16},
        {"size record short", 10, 10, 12},
    };
    for (const Case& c : cases) {
        Records r;
        r.Head(c.sizeLength, 0x20002);
        r.Word(uint32_t(c.w));
        // The height is written just when the length covers it; otherwise the next record would
        // not start where the length says.
        if (c.sizeLength >= 16) r.Word(uint32_t(c.h));
        // A sound record after the size record, so the refusal is due to the size and not to the
        // run ending early.
        r.Head(12, 0x20006);
        r.Word(0);
        EXPECT_EQ(Parse(r), nullptr) << c.what;
    }
    Records noSize;
    noSize.Head(12, 0x20001);
    noSize.Word(3);
    EXPECT_EQ(Parse(noSize), nullptr);
    EXPECT_EQ(c_QvlPic::ParseHeader(nullptr, 100), nullptr);
    EXPECT_EQ(c_QvlPic::ParseHeaderHandle(nullptr), nullptr);
}

TEST_F(HeadTest, ShortRecordsAndALowNextIdAreHandledSafely) {
    Records r;
    r.Head(12, 0x20001);
    r.Word(1); // lower than the ids listed below
    r.Head(16, 0x20002);
    r.Word(20);
    r.Word(30);
    // Two ids and no closing 0: the list also ends with its record. The counter rises from 1 to 9,
    // the highest id rather than the last one listed.
    r.Head(16, 0x20003);
    r.Word(9);
    r.Word(4);
    // Starting at byte 44 with length 10, it puts the next head at byte 54, so records must be
    // found without relying on alignment.
    r.Head(10, 0x20005); // too short for its fields: ignored
    r.Bytes({1, 2});
    r.Head(12, 0x2000B); // a palette container holding a damaged record
    r.Word(3);
    std::unique_ptr<c_QvlPic> pic = Parse(r);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->nextLayerId, 9);
    // With the view record ignored, the factor stays at the picture's default.
    EXPECT_EQ(pic->magnifyFactor, 4);
    EXPECT_EQ(pic->boxPalette, nullptr);
}

TEST_F(HeadTest, ANextIdAtTheEndStillGivesEveryNewLayerItsOwnId) {
    Records r;
    r.Head(12, 0x20001);
    r.Word(0xFFFFFFFFu); // damaged: the counter can grow no more
    r.Head(16, 0x20002);
    r.Word(8);
    r.Word(8);
    std::unique_ptr<c_QvlPic> pic = Parse(r);
    ASSERT_NE(pic, nullptr);
    // The unsigned value does not fit the signed counter and is held at its maximum instead of
    // turning negative.
    EXPECT_EQ(pic->nextLayerId, INT32_MAX);
    std::set<uint32_t> ids;
    for (int i = 0; i < 3; ++i) ids.insert(pic->NewGfxLayer()->id);
    ids.insert(pic->GetOrCreateSelectionLayer()->id);
    // The set merges duplicates, so four entries prove that the three layers and the selection
    // differ. 0 is excluded below because it ends the layer list.
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids.count(0u), 0u);
}

TEST_F(HeadTest, TheWriterGrowsTheHandleFromAnOffset) {
    c_QvlPic pic(8, 8);
    for (int i = 0; i < 300; ++i) pic.InsertLayer(new c_QvlLayer_Gfx, kQvlInsertTop);
    KivHandle h = KivHandle_AllocZeroed(20);
    // A marker pattern in front of the offset; byte 19, the last one before the header, must still
    // hold it after the handle has grown.
    std::memset(h->data, 0xAB, 20);
    const uint32_t end = pic.WriteHeader(h, 20, false);
    EXPECT_GT(end, 20u + 300 * 4);
    EXPECT_EQ(KivHandle_Ptr<uint8_t>(h)[19], 0xAB);
    uint32_t n = 0;
    // The returned end counts from the start of the handle, so the run itself is end - 20 bytes
    // long. The list holds 300 layer ids and the closing 0.
    ASSERT_NE(KivChunks_FindPayload(kQvlHeadLayerIds, KivHandle_Ptr<uint8_t>(h) + 20, end - 20, &n),
              nullptr);
    EXPECT_EQ(n, 301u * 4);
    EXPECT_EQ(pic.WriteHeader(nullptr, 0, true), 0u);
    KivHandle_Free(&h);
}

} // namespace
