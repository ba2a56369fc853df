// Layer thumbnails uploaded into the picture's textures, read back from an offscreen context.
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "host/HostGLTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The handle table is set up before the context and freed after it. Each test's picture is a
// local, so it is destroyed before TearDown runs, while both still exist.
class LayerThumbGL : public KivHostGLTest {
protected:
    void SetUp() override {
        KivHandle_InitTable();
        MakeContext(64, 64);
    }
    void TearDown() override {
        KivHostGLTest::TearDown();
        KivHandle_FreeAll();
    }
};

c_QvlLayer_Gfx* Solid(int32_t w, int32_t h, QvlRgbaPixel colour) {
    auto* l = new c_QvlLayer_Gfx;
    l->AllocatePixels(0, 0, w, h);
    QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
    std::fill(p, p + w * h, colour);
    return l;
}

// The RGBA bytes of a texture, rows from the first uploaded.
std::vector<uint8_t> TextureBytes(uint32_t name, int32_t w, int32_t h) {
    // glGetTexImage writes the whole of level 0 without being given a size, so w and h must match
    // the texture or the write runs past the buffer.
    std::vector<uint8_t> bytes(size_t(w * h * 4));
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    return bytes;
}

TEST_F(LayerThumbGL, ThumbnailIsCentredInItsBoxTexture) {
    // 200 x 50: box 64 x 32, thumbnail 64 x 16 from box row 8.
    c_QvlPic pic(200, 50);
    // The width is scaled to 64, so the height is 50 * 64 / 200 = 16, and centring in 32 rows
    // leaves (32 - 16) / 2 = 8 above: rows 8 to 23.
    ASSERT_EQ(pic.thumbHeight, 16);
    c_QvlLayer_Gfx* below = Solid(200, 50, {0, 0, 1, 1});
    c_QvlLayer_Gfx* l = Solid(200, 50, {1, 0, 0, 1});
    pic.InsertLayer(below, 3);
    pic.InsertLayer(l, 3);
    l->RefreshThumbnail();
    l->UploadThumbnail();
    // Slots count from 1 at the bottom of the stack, so slot 2 has its texture name at index 1.
    EXPECT_EQ(l->thumbSlot, 2);
    ASSERT_TRUE(pic.thumbTextures);
    const uint32_t name = KivHandle_Ptr<uint32_t>(pic.thumbTextures)[1];
    ASSERT_NE(name, 0u);
    const std::vector<uint8_t> tex = TextureBytes(name, 64, 32);
    for (int32_t y = 0; y < 32; ++y) {
        const bool inside = y >= 8 && y < 24;
        const uint8_t* px = &tex[size_t(y * 64 * 4)];
        EXPECT_EQ(px[0], inside ? 255 : 0) << y;
        // No blue may appear: the layer below is solid blue, so this shows the texture holds only
        // the red layer's own pixels.
        EXPECT_EQ(px[2], 0) << y;
        EXPECT_EQ(px[3], inside ? 255 : 0) << y;
    }
}

TEST_F(LayerThumbGL, MergingRefreshesAndUploadsOnlyTheLowestThirtyPlaces) {
    c_QvlPic pic(32, 32);
    std::vector<c_QvlLayer_Gfx*> layers;
    for (int i = 0; i < 31; ++i) {
        layers.push_back(Solid(32, 32, {0, 1, 0, 1}));
        pic.InsertLayer(layers.back(), 3);
    }
    // A merge target that is never inserted in the picture, so it takes no slot and leaves the
    // count at 31.
    c_QvlLayer_Gfx composite;
    composite.AllocatePixels(0, 0, 32, 32);
    composite.SetStoredRect(0, 0, 32, 32);
    // Only the two layers on either side of the limit are merged: slot 30 gets a texture, at index
    // 29, while slot 31 only keeps its thumbnail in memory.
    for (c_QvlLayer_Gfx* l : {layers[29], layers[30]}) l->MergeInto(&composite);
    EXPECT_EQ(layers[29]->thumbSlot, 30);
    EXPECT_EQ(layers[30]->thumbSlot, 31);
    EXPECT_NE(layers[30]->thumbnail, nullptr); // kept in memory, never uploaded
    const uint32_t name = KivHandle_Ptr<uint32_t>(pic.thumbTextures)[29];
    const std::vector<uint8_t> tex = TextureBytes(name, 32, 32);
    EXPECT_EQ(tex[1], 255); // green
    EXPECT_EQ(tex[3], 255);
}

} // namespace
