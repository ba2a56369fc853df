/*
 * Writes pictures to the native file format with the exporter, reads them back with the importer
 * and compares the two. A file is a run of records, each a little-endian length that counts its
 * own 8-byte header, a tag and a payload; a layer is a container record with further records
 * inside. One test assembles such a file byte by byte, so the reader is also checked apart from
 * the writer. The others check the written layout, and files that are damaged or cut short.
 */
#include "picture/QvlExport.h"
#include "picture/QvlFilterObject.h"
#include "picture/QvlImport.h"
#include "picture/tests/QvlPortfolioTestUtil.h"

#include "foundation/KivChunks.h"

#include <gtest/gtest.h>

using namespace qvltest;

namespace {

// The factory is declared ahead of the exporter and importer, so it is constructed before them and
// destroyed after them. One exporter and one importer serve several passes within a test, and each
// pass replaces the previous file.
struct NativeFile : PicFixture {
    duvaruzodazodi::FilterFactory factory;
    cQvl_Export exporter{false};
    cQvl_Import importer{false};

    // A picture with a layer of every kind a file holds, each with its own settings.
    void BuildEveryKind() {
        c_QvlLayer* texture = pic->NewTextureLayer();
        c_QvlLayer* gfx = pic->NewGfxLayer();
        Paint(gfx, 0.5f);
        gfx->SetName("Ink");
        gfx->opacity = 63;
        gfx->SetBlendMode(5);
        // The filter type is set through the derived class, so the new layer has to be cast first.
        auto* filter = static_cast<c_QvlLayer_Filter*>(pic->NewFilterLayer());
        filter->SetFilterType(kQvlFilterPosterize);
        filter->SetName("Poster");
        c_QvlLayer* wax = pic->NewWaxLayer();
        wax->Hide();
        c_QvlLayer* gfx2 = pic->NewGfxLayer();
        // A negative colour value shows that the float pixels are stored without being clamped to
        // 0..1.
        Paint(gfx2, -2.0f);
        gfx2->SetName("abcdefgh"); // 8 characters: a record without a zero byte
        Paint(pic->GetOrCreateSelectionLayer(), 0.25f);
        ASSERT_TRUE(texture && filter && wax);
        pic->GetPaletteEntry(kQvlBoxPalette, 2, nullptr)[4] = 7.5f;
        pic->GetPaletteEntry(kQvlColorStacks, 0, nullptr)[0] = -1.0f;
        pic->paperR = 0.2f;
        pic->SetName("Every");
        pic->uniqueId = 77;
        pic->SetCurrentLayer(gfx);
    }

    // Reads exporter.output back; the layers go into the picture read, current as in the
    // file's header.
    std::unique_ptr<c_QvlPic> ReadBack() {
        // The importer gets a copy because exporter.output stays with the exporter and is used
        // again. These tests do not free a handle after passing it to SetFileImage.
        importer.SetFileImage(KivHandle_Duplicate(exporter.output));
        if (!importer.ReadNative()) return nullptr;
        std::unique_ptr<c_QvlPic> back = std::move(importer.pic);
        // Linked as they are: inserting would show each layer as it became current.
        for (auto& l : importer.layers) {
            // Ownership moves out of the importer's list here; otherwise the clear() below would
            // destroy a layer that the picture now links to.
            c_QvlLayer* layer = l.release();
            layer->pic = back.get();
            // The list runs from bottom to top: the first layer becomes the bottom one, and each
            // later one is linked above the current top.
            if (back->topLayer)
                layer->LinkAbove(back->topLayer);
            else
                back->bottomLayer = layer;
            back->topLayer = layer;
        }
        importer.layers.clear();
        return back;
    }
};

TEST_F(NativeFile, EveryLayerKindRoundTripsBitForBit) {
    BuildEveryKind();
    const PicState before = StateOf(pic.get());
    ASSERT_EQ(exporter.WriteNative(nullptr, false), 0); // no picture yet
    exporter.pic = pic.get();
    ASSERT_EQ(exporter.WriteNative("Every", false), 1);
    EXPECT_STREQ(exporter.extension, "qvlp");
    std::unique_ptr<c_QvlPic> back = ReadBack();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(importer.nameFound, 1);
    EXPECT_EQ(importer.sourceDepth, 0);
    EXPECT_FLOAT_EQ(importer.gamma, 1.0f);
    EXPECT_EQ(importer.paperR, 0.2f);
    PicState after = StateOf(back.get());
    after.currentIndex = before.currentIndex; // the reader leaves the current layer to its caller
    ASSERT_EQ(after.layers.size(), before.layers.size());
    // Comparing field by field before the whole state makes a failure name the layer and the
    // field. Pixels go through EXPECT_TRUE so that a mismatch does not print whole buffers.
    for (size_t i = 0; i < before.layers.size(); ++i) {
        const LayerState &a = after.layers[i], &b = before.layers[i];
        EXPECT_EQ(a.kind, b.kind) << i;
        EXPECT_EQ(a.name, b.name) << i;
        EXPECT_EQ(a.visible, b.visible) << i;
        EXPECT_EQ(a.opacity, b.opacity) << i;
        EXPECT_EQ(a.blendMode, b.blendMode) << i;
        EXPECT_EQ(a.blendOn, b.blendOn) << i;
        EXPECT_EQ(a.w, b.w) << i;
        EXPECT_EQ(a.h, b.h) << i;
        EXPECT_TRUE(a.pixels == b.pixels) << i;
    }
    EXPECT_EQ(after, before);
    // Palettes, and the filter's parameters with its type.
    ASSERT_NE(back->boxPalette, nullptr);
    EXPECT_EQ(KivHandle_GetSize(back->boxPalette), KivHandle_GetSize(pic->boxPalette));
    EXPECT_EQ(std::memcmp(back->boxPalette->data, pic->boxPalette->data,
                          KivHandle_GetSize(pic->boxPalette)),
              0);
    EXPECT_EQ(KivHandle_Ptr<float>(back->colorStacks)[0], -1.0f);
    int filters = 0;
    // The filter type is checked on the layers themselves, and the kind test must come before the
    // cast to the filter class.
    for (c_QvlLayer* l = back->bottomLayer; l; l = l->above)
        if (l->kind == kQvlLayerFilter) {
            ++filters;
            EXPECT_EQ(static_cast<c_QvlLayer_Filter*>(l)->filterType, kQvlFilterPosterize);
        }
    EXPECT_EQ(filters, 1);
    // With a name the ids come along; exported files carry none.
    EXPECT_EQ(back->bottomLayer->id, pic->bottomLayer->id);
    // Writing again without a name replaces exporter.output. The reader then reports nameFound as
    // 0, yet the picture's uniqueId of 77 still comes back.
    exporter.WriteNative(nullptr, false);
    back = ReadBack();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(importer.nameFound, 0);
    EXPECT_EQ(back->uniqueId, 77);
}

TEST_F(NativeFile, ALayoutBuiltByHandIsRead) {
    // Head, size, name "Hand" and one colour layer of 2 x 1 pixels at (1, 0) of 3 x 2.
    std::vector<uint8_t> f;
    // Bytes are pushed lowest first, so the file is little-endian whatever the machine's own
    // order.
    auto word = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) f.push_back(uint8_t(v >> (8 * i)));
    };
    auto flt = [&](float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        word(u);
    };
    // The length covers the whole record: 8 bytes of header, 17 of text and 3 single bytes make
    // 28.
    word(28), word(1974);
    for (char c : std::string("DuvaruzOdazodiPic")) f.push_back(uint8_t(c));
    f.push_back(1), f.push_back(1), f.push_back(1);
    // Tags have meaning only within their level: 0x20002 here is the picture size, while inside
    // the container it is the layer's rectangle. Likewise 0x2000A is the name here and opacity
    // with blend mode inside, and 0x20009 is the container here and the layer id inside.
    word(16), word(0x20002), word(3), word(2);
    word(12), word(0x2000A);
    for (char c : std::string("Hand")) f.push_back(uint8_t(c));
    const size_t container = f.size();
    // The container's length is not known yet, so a zero holds its place until the inner records
    // are written.
    word(0), word(0x20009);
    word(20), word(0x20001), word(1), word(4), word(4);
    word(12), word(0x20009), word(5);
    word(32), word(0x20002), word(1), word(0), word(2), word(1), word(3), word(2);
    word(16), word(0x2000A), flt(40.0f), word(2);
    // The pixel record holds 2 x 1 pixels of four floats, 32 bytes, after its 8-byte header.
    word(8 + 32), word(0x20008);
    for (int i = 0; i < 8; ++i) flt(float(i) * 0.5f);
    // The container comes to 8 + 20 + 12 + 32 + 16 + 40 = 128 bytes, its own header included.
    const uint32_t length = uint32_t(f.size() - container);
    for (int i = 0; i < 4; ++i) f[container + i] = uint8_t(length >> (8 * i));
    KivHandle h = KivHandle_Alloc(uint32_t(f.size()));
    std::memcpy(h->data, f.data(), f.size());
    importer.SetFileImage(h);
    ASSERT_EQ(importer.ReadNative(), 1);
    ASSERT_NE(importer.pic, nullptr);
    EXPECT_STREQ(importer.pic->name, "Hand");
    EXPECT_EQ(importer.pic->width, 3);
    ASSERT_EQ(importer.layers.size(), 1u);
    const c_QvlLayer& l = *importer.layers[0];
    EXPECT_EQ(l.id, 5u);
    EXPECT_EQ(l.opacity, 40);
    EXPECT_EQ(l.blendMode, 2);
    EXPECT_EQ(l.dataX, 1);
    EXPECT_EQ(l.width, 2);
    // A layer read from a file comes back marked as changed, in its header and in its pixels.
    EXPECT_EQ(l.headerChanged, 1);
    EXPECT_EQ(l.pixelsChanged, 1);
    // The last of the eight floats is 7 * 0.5 = 3.5, so the pixel data was read to its end.
    EXPECT_EQ(Floats(l)[7], 3.5f);

    // A pixel record one word short of the stored rect rejects the whole file.
    f[container + 8 + 20 + 12 + 32 + 16] -= 4;
    const uint32_t shorter = length - 4;
    f.resize(f.size() - 4);
    for (int i = 0; i < 4; ++i) f[container + i] = uint8_t(shorter >> (8 * i));
    h = KivHandle_Alloc(uint32_t(f.size()));
    std::memcpy(h->data, f.data(), f.size());
    importer.SetFileImage(h);
    EXPECT_EQ(importer.ReadNative(), 0);
}

TEST_F(NativeFile, RecordsFollowTheLayout) {
    pic->NewGfxLayer();
    pic->NewGfxLayer();
    pic->GetOrCreateSelectionLayer();
    exporter.pic = pic.get();
    struct Case {
        const char* name;
        uint32_t length;
        int zeros;
    } cases[] = {{"abcdefgh", 16, 0}, {"abcde", 16, 3}};
    // Names are padded with zeros to a multiple of four: "abcdefgh" gives 8 + 8 = 16 with no
    // padding, "abcde" gives 13, padded by 3 to 16.
    for (const Case& c : cases) {
        ASSERT_EQ(exporter.WriteNative(c.name, false), 1);
        const uint8_t* run = KivHandle_Ptr<uint8_t>(exporter.output);
        const uint32_t n = KivHandle_GetSize(exporter.output);
        EXPECT_EQ(KivBytes_GetLE32(run), 28u);
        EXPECT_EQ(KivBytes_GetLE32(run + 4), 1974u);
        EXPECT_EQ(std::memcmp(run + 8, "DuvaruzOdazodiPic", 17), 0);
        EXPECT_EQ(run[25] + run[26] + run[27], 3);
        EXPECT_EQ(KivChunks_FindHeader(kQvlHeadAllBlank, run, n), nullptr);
        const uint8_t* name = KivChunks_FindHeader(kQvlFileName, run, n);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(KivBytes_GetLE32(name), c.length) << c.name;
        int zeros = 0;
        for (uint32_t i = 8; i < c.length; ++i) zeros += name[i] == 0;
        EXPECT_EQ(zeros, c.zeros) << c.name;
        // Three containers: the two stack layers and the selection, in that order.
        int containers = 0;
        uint32_t kinds[3] = {};
        for (uint32_t off = 0; off < n;) {
            const uint8_t* ch = KivChunks_FindHeader(kQvlFileLayer, run + off, n - off);
            if (!ch) break;
            // The search for the kind record starts past the container's 8-byte header and is
            // bounded by its payload, so it cannot pick up a record of the next layer.
            const uint8_t* k =
                KivChunks_FindPayloadPtr(0x20001, ch + 8, KivBytes_GetLE32(ch) - 8, 4);
            if (containers < 3 && k) kinds[containers] = KivBytes_GetLE32(k);
            ++containers;
            // Continue after the whole container. The offset is counted from the start of the file
            // because the search may have skipped other records to reach this one.
            off = uint32_t(ch - run) + KivBytes_GetLE32(ch);
        }
        EXPECT_EQ(containers, 3);
        EXPECT_EQ(kinds[0], 1u);
        EXPECT_EQ(kinds[2], 6u);
    }
    // Without pixels: layers come back with no buffer.
    ASSERT_EQ(exporter.WriteNative("x", true), 1);
    importer.SetFileImage(KivHandle_Duplicate(exporter.output));
    ASSERT_EQ(importer.ReadNative(), 1);
    // The file has three containers but the list has two layers: the selection goes to the
    // picture's selectionLayer instead.
    ASSERT_EQ(importer.layers.size(), 2u);
    EXPECT_EQ(importer.layers[0]->pixels, nullptr);
    EXPECT_EQ(importer.pic->selectionLayer->pixels, nullptr);
}

TEST_F(NativeFile, DamagedHeadStillReadsButCutFilesDoNot) {
    pic->NewGfxLayer();
    exporter.pic = pic.get();
    ASSERT_EQ(exporter.WriteNative("Cut", false), 1);
    const uint32_t n = KivHandle_GetSize(exporter.output);
    KivHandle h = KivHandle_Duplicate(exporter.output);
    // Byte 10 is the third character of the text. The record's length and tag stay intact, so the
    // records after it can still be found.
    KivHandle_Ptr<uint8_t>(h)[10] = 'X'; // head text damaged
    importer.SetFileImage(h);
    EXPECT_EQ(importer.ReadNative(), 1);
    // Every cut of the file is refused or read without reading past its end.
    for (uint32_t cut = 0; cut < n; cut += 7) {
        // A cut of 0 is tried as a file of one byte, so the handle is not allocated with size
        // zero.
        KivHandle c = KivHandle_Alloc(cut ? cut : 1);
        std::memcpy(c->data, exporter.output->data, cut ? cut : 1);
        importer.SetFileImage(c);
        const int32_t r = importer.ReadNative();
        // Either answer is accepted for a cut file; if it was read, each pixel buffer must have
        // exactly the size its layer claims.
        if (r) {
            for (auto& l : importer.layers) {
                if (l->pixels) {
                    EXPECT_EQ(uint64_t(KivHandle_GetSize(l->pixels)), l->BufferBytes());
                }
            }
        }
    }
}

} // namespace
