// The PSD codec: files written from pictures and read back, and files built in the test from
// the format's layout (layer records, raw and PackBits channels, merged images).
#include "picture/QvlPsdFile.h"

#include "picture/QvlPic.h"
#include "picture/QvlPool.h"
#include "picture/tests/QvlFormatTestUtil.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include "host/KivBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace qvltest;

namespace {

// ---- A byte writer for fixtures -------------------------------------------------------

struct Out {
    Bytes8 b;
    // Keeps the low eight bits of v and returns the writer, so that a record can be chained field
    // by field in file order.
    Out& u8(int v) {
        b.push_back(uint8_t(v));
        return *this;
    }
    // Big-endian, from the low 16 bits, so negative values come out in two's complement: a layer
    // count of -2 becomes 0xFF 0xFE.
    Out& be16(int v) { return u8((v >> 8) & 255).u8(v & 255); }
    // Takes 64 bits so that a size_t length or a negative coordinate can be passed alike; the low
    // 32 bits are written, and -1 becomes four bytes of 0xFF.
    Out& be32(int64_t v) { return be16(int((v >> 16) & 0xFFFF)).be16(int(v & 0xFFFF)); }
    Out& text(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Out& bytes(const Bytes8& v) {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
};

struct Channel {
    int id;
    Bytes8 data; // the compression word and what follows it
};

// The two leading zero bytes are compression word 0, raw samples, so the channel's length is the
// sample bytes plus 2.
Channel Raw(int id, const Bytes8& samples) {
    Channel c{id, {0, 0}};
    c.data.insert(c.data.end(), samples.begin(), samples.end());
    return c;
}

// PackBits rows given already encoded.
Channel Packed(int id, const std::vector<Bytes8>& rows) {
    // Compression word 1, then a table with the 16-bit encoded size of each row, then the rows
    // themselves. Rows of 2 and 4 bytes give 00 01, 00 02, 00 04 and six bytes of data. The table
    // has to be complete before the first row, hence the two loops.
    Out o;
    o.be16(1);
    for (const Bytes8& r : rows) o.be16(int(r.size()));
    for (const Bytes8& r : rows) o.bytes(r);
    return {id, o.b};
}

// The tests fill this by position, so the order of the fields matters. Bottom and right are
// exclusive: {0, 0, 1, 2} is one row of two pixels.
struct Layer {
    int top, left, bottom, right;
    std::vector<Channel> channels;
    std::string key = "norm";
    int opacity = 255;
    std::string name = "L";
};

// The layer count, the records and the channel data.
Bytes8 LayerInfo(int count, const std::vector<Layer>& layers) {
    // The count is passed apart from the list because a file may store it negated; the records
    // written always follow the list.
    Out o;
    o.be16(count);
    for (const Layer& l : layers) {
        o.be32(l.top).be32(l.left).be32(l.bottom).be32(l.right).be16(int(l.channels.size()));
        // The id is masked to 16 bits, so transparency, -1, is stored as 0xFFFF. The length counts
        // the compression word too.
        for (const Channel& c : l.channels) o.be16(c.id & 0xFFFF).be32(int64_t(c.data.size()));
        o.text("8BIM").text(l.key).u8(l.opacity).u8(0).u8(0).u8(0);
        // The name is a Pascal string whose length byte and text together are padded to a multiple
        // of 4: "abc" takes (3 + 4) & ~3 = 4 bytes, a name of 25 letters 28.
        const size_t padded = (l.name.size() + 4) & ~size_t(3);
        // The extra data length covers two empty blocks, the layer mask and the blending ranges,
        // with 4 bytes of length each, and then the padded name.
        o.be32(int64_t(8 + padded)).be32(0).be32(0).u8(int(l.name.size())).text(l.name);
        for (size_t i = 1 + l.name.size(); i < padded; ++i) o.u8(0);
    }
    // Channel data comes after the last record, in the order of the records and their channels;
    // nothing but the lengths in the records tells where a channel starts.
    for (const Layer& l : layers)
        for (const Channel& c : l.channels) o.bytes(c.data);
    // Keeps the layer information at an even length; the pad byte counts towards the length that
    // the caller writes in front.
    if (o.b.size() & 1) o.u8(0);
    return o.b;
}

// A whole file; `section` is the layer and mask section after its length word.
Bytes8 PsdFile(int w, int h, int bits, int channels, const Bytes8& section, const Bytes8& merged) {
    // The header is 26 bytes, ending with the depth at offset 22 and mode 3, RGB, at 24. Three
    // length words follow: colour mode data at 26, image resources at 30 and the section at 34.
    // The section therefore starts at 38, and with an empty one the merged image does.
    Out o;
    o.text("8BPS").be16(1).be32(0).be16(0).be16(channels).be32(h).be32(w).be16(bits).be16(3);
    o.be32(0).be32(0).be32(int64_t(section.size())).bytes(section).bytes(merged);
    return o.b;
}

// Layer information in its usual place: its length, its bytes and then a global layer mask of
// length 0.
Bytes8 Section8(const Bytes8& info) {
    Out o;
    o.be32(int64_t(info.size())).bytes(info).be32(0);
    return o.b;
}

// A raw merged image of `channels` planes of w x h bytes, every sample v.
Bytes8 RawMerged(int w, int h, int channels, uint8_t v) {
    Out o;
    o.be16(0);
    for (int i = 0; i < w * h * channels; ++i) o.u8(v);
    return o.b;
}

// x and y are canvas coordinates, while the pixels cover the layer's own data rectangle, so its
// origin is taken off first. For a layer 5 wide at (2, 3), canvas (4, 4) is index 1 * 5 + 2 = 7.
// There is no range check: the point must lie in the stored rectangle.
const QvlRgbaPixel& PixelAt(const c_QvlLayer& l, int x, int y) {
    return KivHandle_Ptr<QvlRgbaPixel>(l.pixels)[(y - l.dataY) * l.width + (x - l.dataX)];
}

// An unpacked copy of a read layer, as the importer would have it.
std::unique_ptr<c_QvlLayer> Unpacked(const c_QvlLayer& l) {
    // Works on a clone because the layer read is const. Tests use the copy to look at canvas
    // points outside the stored rectangle, which PixelAt cannot reach in the packed layer.
    std::unique_ptr<c_QvlLayer> c = l.Clone();
    c->Pack(false);
    return c;
}

// The fixture's picture is 16 x 12; the offsets and sizes expected of written files depend on
// that.
struct PsdTest : PicFixture {
    c_QvlLayer* AddLayer(int x, int y, int w, int h, QvlRgbaPixel colour) {
        return AddFilledLayer(pic.get(), x, y, w, h, colour);
    }
    // What the exporter's paper layer is: opaque paper colour over the whole picture.
    void AddPaper() {
        // The colour is copied at the time of the call, so a test sets the paper colour first.
        c_QvlLayer* l =
            AddLayer(0, 0, pic->width, pic->height, {pic->paperR, pic->paperG, pic->paperB, 1.0f});
        l->SetName("Paper");
        // The reader looks for paper in the bottom layer, so this one has to go below the layers
        // added earlier.
        l->MoveInStack(kQvlMoveToBottom);
        pic->SetCurrentLayer(l);
    }
};

// ---- Writing and reading back ---------------------------------------------------------

TEST_F(PsdTest, WrittenFileReadsBackWithThePaperSetting) {
    pic->paperR = 0.2f, pic->paperG = 0.4f, pic->paperB = 0.6f;
    c_QvlLayer* ink = AddLayer(2, 3, 5, 4, {1.0f, 0.0f, 0.5f, 1.0f});
    ink->SetName("Ink");
    ink->opacity = 50;
    ink->SetBlendMode(1);
    // A wax layer between the two painted ones; if it were written, the read would give three
    // layers instead of two.
    pic->NewWaxLayer();
    c_QvlLayer* top = AddLayer(0, 0, 16, 1, {0.0f, 1.0f, 0.0f, 0.25f});
    top->SetName("Top");
    top->SetBlendMode(2); // no key of its own: written as Normal
    AddPaper();
    for (int bits : {8, 16}) {
        // HandleBytes copies the contents and leaves the handle alone, so it is freed at the end
        // of the round.
        KivHandle h = QvlPsd_Write(pic.get(), bits);
        const Bytes8 f = HandleBytes(h);
        ASSERT_FALSE(f.empty()) << bits;
        EXPECT_EQ(KivBytes_GetBE16(&f[22]), bits);
        QvlPsdPicture back;
        ASSERT_TRUE(QvlPsd_Read(f.data(), f.size(), &back)) << bits;
        EXPECT_EQ(back.width, 16);
        EXPECT_EQ(back.height, 12);
        EXPECT_EQ(back.sourceDepth, bits);
        EXPECT_EQ(back.merged, nullptr);
        // "Paper" turned back into the paper setting; the wax layer was not written.
        EXPECT_EQ(back.paperFound, 1);
        // 0.002 is just over half a step of an 8-bit sample, 1 / 510 = 0.00196, which leaves room
        // for the rounding of the paper colour.
        EXPECT_NEAR(back.paperR, 0.2f, 0.002f);
        EXPECT_NEAR(back.paperB, 0.6f, 0.002f);
        ASSERT_EQ(back.layers.size(), 2u) << bits;
        const c_QvlLayer& a = *back.layers[0];
        EXPECT_STREQ(a.name, "Ink");
        // Opacity is a percentage in the layer and a byte in the file: 50 becomes 128 and must
        // come back as 50.
        EXPECT_EQ(a.opacity, 50);
        EXPECT_EQ(a.blendMode, 1);
        EXPECT_EQ(a.fullWidth, 16);
        EXPECT_EQ(a.fullHeight, 12);
        EXPECT_EQ(a.dataX, 2);
        EXPECT_EQ(a.dataY, 3);
        EXPECT_EQ(a.width, 5);
        // Blue 0.5 falls halfway between two samples, 127.5 or 32767.5, and is rounded up; reading
        // divides by the largest sample value.
        EXPECT_EQ(PixelAt(a, 4, 4).b, bits == 8 ? 128 / 255.0f : 32768 / 65535.0f);
        const c_QvlLayer& b = *back.layers[1];
        EXPECT_STREQ(b.name, "Top");
        EXPECT_EQ(b.blendMode, 0);
        EXPECT_EQ(b.opacity, 100);
        // The layer is one row tall, so row 1 can be looked at only once the copy covers the
        // canvas; it has to be clear there.
        auto whole = Unpacked(b);
        EXPECT_EQ(PixelAt(*whole, 15, 0).g, 1.0f);
        EXPECT_EQ(PixelAt(*whole, 15, 1).a, 0.0f);
        KivHandle_Free(&h);
    }
}

TEST_F(PsdTest, LayoutOfAnEightBitFile) {
    c_QvlLayer* l = AddLayer(0, 0, 1, 1, {1, 1, 1, 1});
    l->SetName("abc");
    l->opacity = 50;
    const Bytes8 f = HandleBytes(QvlPsd_Write(pic.get(), 8));
    ASSERT_GT(f.size(), 44u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "8BPS");
    EXPECT_EQ(KivBytes_GetBE16(&f[12]), 4);   // channels
    EXPECT_EQ(KivBytes_GetBE32(&f[14]), 12u); // height
    EXPECT_EQ(KivBytes_GetBE32(&f[18]), 16u); // width
    const uint32_t section = KivBytes_GetBE32(&f[34]);
    const uint32_t info = KivBytes_GetBE32(&f[38]);
    EXPECT_EQ(info % 2, 0u);
    // The layer information, then the global layer mask length 0, then the merged image.
    EXPECT_EQ(section, 4 + info + 4);
    EXPECT_EQ(KivBytes_GetBE32(&f[38 + 4 + info]), 0u);
    // 38 bytes lead up to the section; after it come a compression word and four raw planes of 16
    // x 12 bytes.
    EXPECT_EQ(f.size(), 38 + section + 2 + 16 * 12 * 4);
    EXPECT_EQ(KivBytes_GetBE16(&f[42]), 1); // one layer
    // The record: rectangle, four channels, "8BIM" "norm", opacity 50 % as 128, the name
    // "abc" as a Pascal string of P = 4 bytes.
    EXPECT_EQ(KivBytes_GetBE32(&f[44 + 8]), 1u);
    EXPECT_EQ(KivBytes_GetBE16(&f[44 + 16]), 4);
    // Channel entries start 18 bytes into the record and take 6 bytes each, so this is the id of
    // the fourth: -1, transparency.
    EXPECT_EQ(KivBytes_GetBE16(&f[44 + 18 + 18]), 0xFFFF);
    EXPECT_EQ(std::string(f.begin() + 86, f.begin() + 94), "8BIMnorm");
    EXPECT_EQ(f[94], 128);
    // The opacity at 94 is followed by three single bytes, which puts the extra data length at 98.
    // Two empty blocks of 4 bytes then bring the name's length byte to 110.
    EXPECT_EQ(KivBytes_GetBE32(&f[98]), 8u + 4);
    EXPECT_EQ(f[110], 3);
    EXPECT_EQ(std::string(f.begin() + 111, f.begin() + 114), "abc");
}

TEST_F(PsdTest, SixteenBitSamples) {
    c_QvlLayer* l = AddLayer(0, 0, 4, 1, {1.0f, 0.5f, 2.0f, 1.0f});
    // Sample values outside 0 to 1 are put straight into the pixels, to see them clamped in the
    // file.
    auto* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
    p[1] = {-1.0f, 0.0f, 0.0f, 1.0f};
    p[2] = p[3] = {1.0f, 0.5f, 2.0f, 1.0f};
    const Bytes8 f = HandleBytes(QvlPsd_Write(pic.get(), 16));
    ASSERT_FALSE(f.empty());
    // The merged image: red plane, then green, blue and alpha, each 16 x 12 samples.
    const size_t merged = f.size() - 16 * 12 * 4 * 2;
    // x is a column of the first row. A plane has 16 * 12 = 192 samples of 2 bytes, so green at x
    // = 0 lies 384 bytes into the planes.
    auto sample = [&](int plane, int x) {
        return KivBytes_GetBE16(&f[merged + (plane * 192 + x) * 2]);
    };
    EXPECT_EQ(sample(0, 0), 65535);
    EXPECT_EQ(sample(0, 1), 0);     // below 0
    EXPECT_EQ(sample(1, 0), 32768); // 0.5
    EXPECT_EQ(sample(2, 0), 65535); // above 1
    EXPECT_EQ(sample(3, 1), 65535);
    // Column 4 is just past the layer, which is 4 wide.
    EXPECT_EQ(sample(3, 4), 0);
    QvlPsdPicture back;
    ASSERT_TRUE(QvlPsd_Read(f.data(), f.size(), &back));
    ASSERT_EQ(back.layers.size(), 1u);
    EXPECT_EQ(PixelAt(*back.layers[0], 2, 0).g, 32768 / 65535.0f);
    // The blue of 2.0 was clamped on writing, so it comes back as 1.0.
    EXPECT_EQ(PixelAt(*back.layers[0], 3, 0).b, 1.0f);
}

TEST_F(PsdTest, PackBitsRuns) {
    struct Case {
        Bytes8 row;
        Bytes8 want;
    };
    // No two neighbours are equal, not even where the values wrap from 249 to 0, so the encoder
    // finds no run.
    Bytes8 distinct(300);
    for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = uint8_t(i % 250);
    // A literal header is its length less 1: 127 announces 128 bytes. The 300 bytes split into 128
    // + 128 + 44, and the last header is 43.
    Bytes8 literals = {127};
    literals.insert(literals.end(), distinct.begin(), distinct.begin() + 128);
    literals.push_back(127);
    literals.insert(literals.end(), distinct.begin() + 128, distinct.begin() + 256);
    literals.push_back(43);
    literals.insert(literals.end(), distinct.begin() + 256, distinct.end());
    // A run header is 257 less its length: 128 copies give 0x81, 72 give 0xB9, 3 give 0xFE and 4
    // give 0xFD.
    const Case cases[] = {
        {Bytes8(200, 7), {0x81, 7, 0xB9, 7}}, // 128 and 72
        {distinct, literals},                 // literals of at most 128
        {{1, 2, 2, 2, 3}, {0, 1, 0xFE, 2, 0, 3}},
        {{1, 2, 1, 2}, {3, 1, 2, 1, 2}}, // 16-bit 0x0102 twice: byte-wise, no run
        {{3, 3, 3, 3}, {0xFD, 3}},       // 16-bit 0x0303 twice: one byte run
    };
    for (const Case& c : cases) {
        QvlByteSink sink(16);
        QvlPsd_PackBitsRow(c.row.data(), c.row.size(), sink);
        EXPECT_EQ(HandleBytes(sink.Finish()), c.want) << c.row.size();
    }
}

TEST_F(PsdTest, SidesAboveThirtyThousandAreNotWritten) {
    c_QvlPic wide(30001, 1);
    // With a layer present, an empty stack cannot be what makes the write return null.
    wide.NewGfxLayer();
    EXPECT_EQ(QvlPsd_Write(&wide, 8), nullptr);
}

// ---- Reading files from elsewhere -----------------------------------------------------

TEST_F(PsdTest, ReadsRecordsKeysOpacityAndNegativeCounts) {
    // One row of two pixels on a 2 x 2 canvas. Its key must read as blend mode 1 and its opacity
    // byte 128 as 50 percent.
    const Layer a{0,
                  0,
                  1,
                  2,
                  {Raw(0, {10, 11}), Raw(1, {20, 21}), Raw(2, {30, 31}), Raw(-1, {128, 255})},
                  "lddg",
                  128,
                  "first"};
    // An unknown key reads as Normal; a layer without transparency is opaque.
    const Layer b{
        1, 1, 2, 2, {Raw(2, {99}), Raw(-2, {7, 7, 7})}, "xxxx", 255, "a name longer than twenty"};
    // The number of records is the magnitude of the count; the sign, which in this format says
    // something about the merged image's alpha, must not change the layers.
    for (int count : {2, -2}) {
        const Bytes8 f =
            PsdFile(2, 2, 8, 3, Section8(LayerInfo(count, {a, b})), RawMerged(2, 2, 3, 0));
        QvlPsdPicture p;
        ASSERT_TRUE(QvlPsd_Read(f.data(), f.size(), &p)) << count;
        ASSERT_EQ(p.layers.size(), 2u) << count;
        // The bottom layer covers one row of the two, so it is not taken for paper.
        EXPECT_EQ(p.paperFound, 0);
        const c_QvlLayer& la = *p.layers[0];
        EXPECT_EQ(la.blendMode, 1);
        EXPECT_EQ(la.opacity, 50);
        EXPECT_STREQ(la.name, "first");
        auto ua = Unpacked(la);
        EXPECT_EQ(PixelAt(*ua, 1, 0).r, 11 / 255.0f);
        EXPECT_EQ(PixelAt(*ua, 0, 0).a, 128 / 255.0f);
        EXPECT_EQ(PixelAt(*ua, 1, 0).a, 1.0f);
        EXPECT_EQ(PixelAt(*ua, 0, 1).a, 0.0f);
        const c_QvlLayer& lb = *p.layers[1];
        EXPECT_EQ(lb.blendMode, 0);
        // Names are cut to 20 characters.
        EXPECT_STREQ(lb.name, "a name longer than t");
        auto ub = Unpacked(lb);
        EXPECT_EQ(PixelAt(*ub, 1, 1).b, 99 / 255.0f);
        // Channel -2 is a mask, not transparency: its bytes of 7 must not reach the alpha.
        EXPECT_EQ(PixelAt(*ub, 1, 1).a, 1.0f);
        EXPECT_EQ(PixelAt(*ub, 0, 1).a, 0.0f);
    }
}

TEST_F(PsdTest, PackBitsRowsStopAtTheirRowAndSixteenBitsAreByteWise) {
    // 2 x 2, 8-bit: row 0 a run of 5 (only 2 fit), row 1 a literal; -128 is skipped.
    const Layer l8{0, 0, 2, 2, {Packed(0, {{0xFC, 10}, {0x80, 1, 20, 30}})}};
    Bytes8 f = PsdFile(2, 2, 8, 3, Section8(LayerInfo(1, {l8})), RawMerged(2, 2, 3, 0));
    QvlPsdPicture p;
    ASSERT_TRUE(QvlPsd_Read(f.data(), f.size(), &p));
    auto u = Unpacked(*p.layers[0]);
    // 0xFC asks for 257 - 252 = 5 copies of 10. The three that do not fit must be dropped and not
    // spill into row 1.
    EXPECT_EQ(PixelAt(*u, 1, 0).r, 10 / 255.0f);
    // The 0x80 before this literal does nothing; the header 1 after it brings two bytes, 20 and
    // 30.
    EXPECT_EQ(PixelAt(*u, 0, 1).r, 20 / 255.0f);
    EXPECT_EQ(PixelAt(*u, 1, 1).r, 30 / 255.0f);
    // 16-bit: the big-endian bytes 0x12 0x34 0x12 0x34 as a literal, 0x5656 as a byte run.
    const Layer l16{
        0, 0, 1, 2, {Packed(0, {{3, 0x12, 0x34, 0x12, 0x34}}), Packed(1, {{0xFD, 0x56}})}};
    Out merged16;
    merged16.be16(0);
    for (int i = 0; i < 2 * 3; ++i) merged16.be16(0);
    f = PsdFile(2, 1, 16, 3, Section8(LayerInfo(1, {l16})), merged16.b);
    QvlPsdPicture q;
    ASSERT_TRUE(QvlPsd_Read(f.data(), f.size(), &q));
    const c_QvlLayer& l = *q.layers[0];
    // Rows are expanded as bytes and joined into samples afterwards. Header 3 gives four literal
    // bytes, so the second sample is 0x1234; 0xFD repeats 0x56 four times, which makes two samples
    // of 0x5656.
    EXPECT_EQ(PixelAt(l, 1, 0).r, 0x1234 / 65535.0f);
    EXPECT_EQ(PixelAt(l, 1, 0).g, 0x5656 / 65535.0f);
}

TEST_F(PsdTest, PaperRuleNeedsAUniformOpaqueBottomLayerOverTheCanvas) {
    // A layer of one colour, (51, 102, 153), that is 0.2, 0.4 and 0.6, and fully opaque. The
    // variants below replace channels by index: 1 is green, 3 is transparency.
    auto uniform = [](int top, int left, int bottom, int right) {
        const int n = (bottom - top) * (right - left);
        return Layer{top,
                     left,
                     bottom,
                     right,
                     {Raw(0, Bytes8(size_t(n), 51)), Raw(1, Bytes8(size_t(n), 102)),
                      Raw(2, Bytes8(size_t(n), 153)), Raw(-1, Bytes8(size_t(n), 255))},
                     "norm",
                     255,
                     "Paper"};
    };
    const Layer ink{0, 0, 1, 1, {Raw(0, {200})}};
    struct Case {
        const char* what;
        std::vector<Layer> layers;
        uint8_t paper;
        // The number of layers left after reading; paper that was recognised is normally taken out
        // of the list.
        size_t kept;
    };
    Layer translucent = uniform(0, 0, 2, 2);
    // One step below 255 is already too translucent for paper.
    translucent.channels[3] = Raw(-1, {254, 254, 254, 254});
    Layer mixed = uniform(0, 0, 2, 2);
    // A single green sample that is off by one is enough to break uniformity.
    mixed.channels[1] = Raw(1, {102, 102, 102, 101});
    // The 4 x 4 layer at (-1, -1) counts because it covers the canvas. An empty bottom layer is
    // dropped, and the small ink layer that is left does not qualify. When paper is the sole
    // layer, its colour is taken but the layer stays, so the list does not end up empty.
    const Case cases[] = {
        {"paper and ink", {uniform(0, 0, 2, 2), ink}, 1, 1},
        {"larger than the canvas", {uniform(-1, -1, 3, 3), ink}, 1, 1},
        {"a small rectangle", {uniform(0, 0, 1, 2), ink}, 0, 2},
        {"translucent", {translucent, ink}, 0, 2},
        {"not uniform", {mixed, ink}, 0, 2},
        {"empty bottom", {Layer{0, 0, 0, 0, {Raw(0, {})}}, ink}, 0, 1},
        {"only the paper: kept", {uniform(0, 0, 2, 2)}, 1, 1},
    };
    for (const Case& c : cases) {
        const int count = int(c.layers.size());
        const Bytes8 f =
            PsdFile(2, 2, 8, 3, Section8(LayerInfo(count, c.layers)), RawMerged(2, 2, 3, 0));
        QvlPsdPicture p;
        ASSERT_TRUE(QvlPsd_Read(f.data(), f.size(), &p)) << c.what;
        EXPECT_EQ(p.paperFound, c.paper) << c.what;
        EXPECT_EQ(p.layers.size(), c.kept) << c.what;
        if (c.paper) {
            EXPECT_EQ(p.paperG, 102 / 255.0f) << c.what;
        }
    }
}

TEST_F(PsdTest, MergedImageWhenThereAreNoUsableLayers) {
    // Compression word 0, then red 1, 2, green 3, 4 and blue 5, 6. The second pixel's red is 2,
    // and with three channels its alpha is 1.
    const Bytes8 rawMerged = {0, 0, 1, 2, 3, 4, 5, 6}; // 2 x 1, three planes
    // PackBits with five channels: every channel's row counts come first.
    Out rle;
    rle.be16(1);
    // The image is one row high, so there is one count per channel, each for a packed row of 2
    // bytes.
    for (int c = 0; c < 5; ++c) rle.be16(2);
    // 0xFF repeats the next byte twice, filling both pixels: red 10, green 20, blue 30, alpha 40.
    // The fifth channel, 50, must be passed over.
    for (int c = 0; c < 5; ++c) rle.u8(0xFF).u8(10 * (c + 1));
    const Layer broken{0, 0, 1, 1, {Raw(0, {1})}, "norm", 255, "x"};
    Bytes8 truncatedInfo = LayerInfo(1, {broken});
    // The information is 58 bytes: 54 for the count and the record, 3 of channel data and a pad
    // byte. Taking 3 off leaves one byte of the channel's compression word.
    truncatedInfo.resize(truncatedInfo.size() - 3);
    struct Case {
        const char* what;
        int channels;
        Bytes8 section, merged;
        // Expected red and alpha of the second pixel.
        float r1, a1;
    };
    const Case cases[] = {
        {"raw, no layer section", 3, {}, rawMerged, 2 / 255.0f, 1.0f},
        {"packbits, five channels", 5, {}, rle.b, 10 / 255.0f, 40 / 255.0f},
        {"no layers", 3, Section8(LayerInfo(0, {})), rawMerged, 2 / 255.0f, 1.0f},
        {"records cut short", 3, Section8(truncatedInfo), rawMerged, 2 / 255.0f, 1.0f},
        {"only an empty layer", 3, Section8(LayerInfo(1, {Layer{0, 0, 0, 0, {}}})), rawMerged,
         2 / 255.0f, 1.0f},
    };
    for (const Case& c : cases) {
        const Bytes8 f = PsdFile(2, 1, 8, c.channels, c.section, c.merged);
        QvlPsdPicture p;
        ASSERT_TRUE(QvlPsd_Read(f.data(), f.size(), &p)) << c.what;
        EXPECT_TRUE(p.layers.empty()) << c.what;
        ASSERT_NE(p.merged, nullptr) << c.what;
        const auto* px = KivHandle_Ptr<QvlRgbaPixel>(p.merged);
        EXPECT_EQ(px[1].r, c.r1) << c.what;
        EXPECT_EQ(px[1].a, c.a1) << c.what;
    }
}

TEST_F(PsdTest, RefusesDamagedFilesBeforeAllocating) {
    const Bytes8 good = PsdFile(2, 1, 8, 3, {}, {0, 0, 1, 2, 3, 4, 5, 6});
    // Overwrites bytes of a copy from offset `at` on; the length stays the same, so the patch must
    // fit inside the 46 bytes.
    auto with = [&](size_t at, std::initializer_list<uint8_t> v) {
        Bytes8 f = good;
        std::copy(v.begin(), v.end(), f.begin() + long(at));
        return f;
    };
    Bytes8 colourData = good;
    // The length of the colour mode data is at offset 26; it now claims 4 bytes, though none were
    // added.
    KivBytes_PutBE32(&colourData[26], 4);
    struct Case {
        const char* what;
        Bytes8 f;
    };
    const Case cases[] = {
        {"signature", with(0, {'8', 'B', 'P', 'B'})},
        {"version", with(4, {0, 2})},
        {"mode", with(24, {0, 4})},
        {"bits", with(22, {0, 32})},
        {"width 0", with(18, {0, 0, 0, 0})},
        {"colour mode data", colourData},
        {"merged compression 2", with(38, {0, 2})},
        {"merged cut short", Bytes8(good.begin(), good.end() - 1)},
        // 8000 x 8000 claimed by a file of a few bytes.
        {"huge", with(14, {0, 0, 0x1F, 0x40, 0, 0, 0x1F, 0x40})},
        {"header only", Bytes8(good.begin(), good.begin() + 26)},
    };
    const uint32_t live = KivHandle_CountLive();
    for (const Case& c : cases) {
        QvlPsdPicture p;
        EXPECT_FALSE(QvlPsd_Read(c.f.data(), c.f.size(), &p)) << c.what;
    }
    // Each picture has gone out of scope by now, so equal counts mean that no refused read left a
    // handle behind.
    EXPECT_EQ(KivHandle_CountLive(), live);
    QvlPsdPicture p;
    // The unpatched file reads, so each refusal above comes from its own change.
    EXPECT_TRUE(QvlPsd_Read(good.data(), good.size(), &p));
}

// ---- Layers bit for bit, for any thread count -----------------------------------------

// Deterministic sample bytes: flat runs and noise, the mix PackBits meets in paintings.
struct Noise {
    // The samples depend on the seed and on the number and order of the calls to Next. An extra or
    // moved call changes the files built below, and with them the expected digests.
    uint32_t state;
    uint8_t Next() {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after short
        // periods.
        return uint8_t(state >> 24);
    }
};

// Bit flags, combined with | in LayerSpec.
constexpr int kShortRows = 1, kHoles = 2, kClear = 4, kMask = 8, kAlphaLast = 16;

// The bytes of a handle, which is freed.
Bytes8 Taken(KivHandle h) {
    // The bytes must be copied out before the handle goes.
    Bytes8 b = HandleBytes(h);
    KivHandle_Free(&h);
    return b;
}

struct LayerSpec {
    int top, left, bottom, right;
    bool alpha, packBits;
    int flags;
};

// One plane of w x h samples of bps bytes; a transparency plane with kHoles is clear on its
// left quarter, its first and last rows and a scatter of pixels, with kClear everywhere.
Bytes8 PlaneSamples(int w, int h, int bps, bool transparency, int flags, Noise& n) {
    Bytes8 s;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A checkerboard of blocks 5 wide and 3 high, flat ones alternating with noise.
            const bool flat = ((x / 5 + y / 3) & 1) == 0;
            // Noise is drawn for the noisy blocks only, and before it is known whether the pixel
            // will be clear.
            const uint8_t v = flat ? uint8_t(40 * (y % 4) + x / 7) : n.Next();
            const bool hole = (flags & kHoles) && (x < w / 4 || y < 3 || y >= h - 2 || v % 7 == 0);
            const bool clear = transparency && (hole || (flags & kClear));
            s.push_back(clear ? 0 : v);
            // Flat 16-bit samples repeat their byte, so they still form byte runs; a second noise
            // byte is drawn only for a noisy sample that is not clear.
            if (bps == 2) s.push_back(clear ? 0 : flat ? v : n.Next());
        }
    return s;
}

Channel EncodePlane(int id, const Bytes8& s, int w, int h, int bps, bool packBits, int flags) {
    if (!packBits) return Raw(id, s);
    // With kShortRows the odd rows are packed from half their bytes. For a 16-bit layer 53 wide
    // that is 53 of 106 bytes, so the data ends in the middle of a sample.
    const size_t rowBytes = size_t(w) * size_t(bps);
    std::vector<Bytes8> rows;
    for (int y = 0; y < h; ++y) {
        // Short rows end early: the rest of the row stays clear.
        const size_t n = (flags & kShortRows) && y % 2 ? rowBytes / 2 : rowBytes;
        QvlByteSink sink(16);
        QvlPsd_PackBitsRow(s.data() + size_t(y) * rowBytes, n, sink);
        rows.push_back(Taken(sink.Finish()));
    }
    return Packed(id, rows);
}

Layer MakeLayer(const LayerSpec& spec, int bps, Noise& n) {
    // An empty rectangle gives zero rows, and its packed channels are then just the compression
    // word.
    const int w = std::max(0, spec.right - spec.left), h = std::max(0, spec.bottom - spec.top);
    Layer l{spec.top, spec.left, spec.bottom, spec.right, {}};
    l.name = "L" + std::to_string(spec.left) + "_" + std::to_string(spec.top);
    // Drawn before the planes; the order is part of what the digests fix.
    l.opacity = int(n.Next());
    for (int id : {-1, 0, 1, 2}) {
        if (id == -1 && !spec.alpha) continue;
        const Bytes8 s = PlaneSamples(w, h, bps, id == -1, spec.flags, n);
        l.channels.push_back(EncodePlane(id, s, w, h, bps, spec.packBits, spec.flags));
    }
    // Moves the first channel to the end: -1, 0, 1, 2 becomes 0, 1, 2, -1, and without
    // transparency 0, 1, 2 becomes 1, 2, 0. The reader has to go by the ids, not by position.
    if (spec.flags & kAlphaLast)
        std::rotate(l.channels.begin(), l.channels.begin() + 1, l.channels.end());
    if (spec.flags & kMask) l.channels.push_back(Raw(-2, Bytes8(size_t(w * h), 9)));
    return l;
}

// A canvas of odd size under layers that overlap, reach past every edge, lie wholly outside,
// are empty, clear, cropped by their transparency or end their rows early over other layers.
Bytes8 LayeredFile(int bits, bool lr16, bool paper, size_t cut = 0) {
    constexpr int kW = 61, kH = 47;
    const int bps = bits / 8;
    // The seed does not depend on `cut` or `lr16`, so a file cut short has the same content as the
    // whole one up to the cut.
    Noise n{uint32_t(bits * 131 + (paper ? 7 : 0))};
    std::vector<LayerSpec> specs = {
        {0, 0, kH, kW, true, false, 0},
        {-5, -7, 14, 16, false, true, kMask},
        {30, 40, 60, 75, true, true, kHoles},
        {-9, -11, kH + 4, kW + 6, true, false, kHoles | kAlphaLast},
        {3, 2, 40, 55, true, true, kShortRows},
        {10, 100, 20, 120, false, true, 0},
        {5, 5, 5, 30, true, true, 0},
        {1, 1, 20, 33, true, false, kClear},
        {12, 8, 31, 29, false, true, kShortRows | kAlphaLast},
        {4, 3, 44, 58, true, true, kHoles},
    };
    std::vector<Layer> layers;
    // Three uniform planes without transparency, which count as opaque, make a bottom layer that
    // meets the paper rule.
    if (paper) {
        const size_t all = size_t(kW * kH * bps);
        layers.push_back(
            {0,
             0,
             kH,
             kW,
             {Raw(0, Bytes8(all, 200)), Raw(1, Bytes8(all, 180)), Raw(2, Bytes8(all, 160))}});
    }
    for (const LayerSpec& s : specs) layers.push_back(MakeLayer(s, bps, n));
    Bytes8 info = LayerInfo(int(layers.size()), layers);
    // Cut before the length words are written, so these agree with the shortened data and the loss
    // shows only inside the last layer.
    info.resize(info.size() - cut);
    Bytes8 section;
    if (lr16) {
        Out o;
        // The ordinary layer information and the global mask are empty, and the layers sit in a
        // tagged block. The small block in front of it has to be stepped over by its length.
        o.be32(0).be32(0).text("8BIM").text("Patt").be32(2).u8(1).u8(2);
        o.text("8BIM").text("Lr16").be32(int64_t(info.size())).bytes(info);
        section = o.b;
    } else {
        section = Section8(info);
    }
    // The merged image: four PackBits planes, every row count first.
    Out merged;
    merged.be16(1);
    std::vector<Bytes8> rows;
    for (int c = 0; c < 4; ++c) {
        const Bytes8 s = PlaneSamples(kW, kH, bps, c == 3, kHoles, n);
        const Channel plane = EncodePlane(0, s, kW, kH, bps, true, c == 1 ? kShortRows : 0);
        // Copies the row's 2-byte count from behind the plane's compression word. The packed rows
        // begin at 2 + 2 * 47 = 96 and wait in `rows` until all four planes have their counts out.
        for (int y = 0; y < kH; ++y) merged.u8(plane.data[2 + 2 * y]).u8(plane.data[3 + 2 * y]);
        rows.emplace_back(plane.data.begin() + 2 + 2 * kH, plane.data.end());
    }
    for (const Bytes8& r : rows) merged.bytes(r);
    return PsdFile(kW, kH, bits, 4, section, merged.b);
}

// A running hash over bytes, xor and then multiply, so their order matters as well as their
// values.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    // Hashes the value as it lies in memory, so its width counts; sizes are cast to uint64_t to
    // keep that fixed.
    template <typename T> void Of(const T& v) { Bytes(&v, sizeof v); }
    void Handle(KivHandle k) {
        // The size goes in first, so that bytes moving from one handle to the next would change
        // the digest; a null handle adds no contents.
        Of(uint64_t(KivHandle_GetSize(k)));
        if (k) Bytes(k->data, KivHandle_GetSize(k));
    }
};

// Everything a read leaves in the picture and its layers.
uint64_t DigestOf(const QvlPsdPicture& p) {
    Digest d;
    for (int32_t v : {p.width, p.height, p.sourceDepth, int32_t(p.paperFound)}) d.Of(v);
    for (float v : {p.paperR, p.paperG, p.paperB}) d.Of(v);
    d.Of(uint64_t(p.layers.size()));
    for (const auto& l : p.layers) {
        // The whole buffer, including what follows the terminator, so leftovers behind a short
        // name would show up.
        d.Bytes(l->name, sizeof l->name);
        for (int32_t v :
             {l->kind, l->blendMode, l->opacity, l->visible, l->dataX, l->dataY, l->width,
              l->height, l->storedX, l->storedY, l->storedWidth, l->storedHeight, l->fullWidth,
              l->fullHeight, l->packed, l->blank, l->bytesPerComponent, l->components})
            d.Of(v);
        // The pixels as stored, without unpacking: a different crop or packing changes the digest
        // even if the picture looks the same.
        d.Handle(l->pixels);
    }
    d.Handle(p.merged);
    return d.h;
}

// The digests were taken with the reader that gave every layer a canvas of its own and
// decoded on one thread.
TEST_F(PsdTest, LayersReadTheSameForAnyThreadCount) {
    struct Case {
        const char* what;
        Bytes8 file;
        uint64_t digest;
    };
    c_QvlLayer* a = AddLayer(1, 2, 9, 7, {0.25f, 0.5f, 0.75f, 0.5f});
    a->SetBlendMode(3);
    AddLayer(0, 0, 16, 12, {1.0f, 0.0f, 0.0f, 1.0f});
    const Case cases[] = {
        {"8-bit", LayeredFile(8, false, false), 0xa0976c7d55f5c573ull},
        {"8-bit over paper", LayeredFile(8, false, true), 0xe7b4563444221726ull},
        {"16-bit block", LayeredFile(16, true, false), 0xaed255088e0b8164ull},
        {"16-bit layer information", LayeredFile(16, false, true), 0x3ce0571c43d5ebe9ull},
        // The last layer's data cut short: every layer goes, the merged image stays.
        {"cut short", LayeredFile(8, false, false, 5), 0x7fe0ca3bb96ed20bull},
        {"written 8-bit", Taken(QvlPsd_Write(pic.get(), 8)), 0x89aaa192b584fce4ull},
        {"written 16-bit", Taken(QvlPsd_Write(pic.get(), 16)), 0x60190edf434e584bull},
    };
    struct Restore {
        ~Restore() {
            // Runs on each way out, including the return of a failed ASSERT_TRUE, so that later
            // tests do not inherit the tiny bands or the thread count.
            QvlPool_SetBandPixels(0);
            QvlPool_SetThreads(0);
        }
    } restore;
    // Bands of a row or two, so that every plane is cut among the threads.
    QvlPool_SetBandPixels(64);
    // The files are built once, before this loop, and each thread count must reach the same stored
    // digest, not merely agree with the others.
    for (int threads : {1, 3, 8}) {
        QvlPool_SetThreads(threads);
        for (const Case& c : cases) {
            QvlPsdPicture p;
            ASSERT_TRUE(QvlPsd_Read(c.file.data(), c.file.size(), &p)) << c.what;
            EXPECT_EQ(DigestOf(p), c.digest) << c.what << ", " << threads << " threads";
        }
    }
}

} // namespace
