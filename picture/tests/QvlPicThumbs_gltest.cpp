/*
 * Checks in a live GL view that a picture gets its thumbnail texture names on construction, that
 * asking for them again changes nothing, and that they can be deleted and made anew.
 */
#include "picture/QvlPic.h"

#include "platform/tests/KivGLViewTest.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class PicThumbsTest : public KivGLViewTest {};

TEST_F(PicThumbsTest, APictureHoldsThirtyThumbnailTextureNames) {
    MakeView(64, 64);
    KivHandle_InitTable();
    handlesAtStart_ = KivHandle_CountLive();
    {
        c_QvlPic pic(40, 20);
        ASSERT_NE(pic.thumbTextures, nullptr);
        const uint32_t* names = KivHandle_Ptr<uint32_t>(pic.thumbTextures);
        // A set drops duplicates, so its full size proves the names distinct. GL never hands out 0
        // as a texture name, so a 0 would mean an unfilled slot.
        std::set<uint32_t> distinct(names, names + kQvlThumbTextureCount);
        EXPECT_EQ(distinct.size(), size_t(kQvlThumbTextureCount));
        EXPECT_EQ(distinct.count(0u), 0u);
        const KivHandle before = pic.thumbTextures;
        const uint32_t first = names[0];
        pic.CreateThumbnailTextures(); // a no-op while they exist
        EXPECT_EQ(pic.thumbTextures, before);
        EXPECT_EQ(KivHandle_Ptr<uint32_t>(pic.thumbTextures)[0], first);
        pic.DeleteThumbnailTextures();
        EXPECT_EQ(pic.thumbTextures, nullptr);
        pic.CreateThumbnailTextures();
        EXPECT_NE(pic.thumbTextures, nullptr);
    }
}

} // namespace
