// The callbacks without a window: keys to result, flag and the move of the history they
// queue; the byte textures by file length; the first frame's time step; an inactive frame.
#include "app/WimblecrawApp.h"

#include "app/WimblecrawLayout.h"
#include "foundation/KivFil.h"
#include "host/HostGL.h"
#include "picture/tests/QvlUndoTestUtil.h"
#include "platform/KivGL.h"
#include "platform/KivInput.h"
#include "ui/KivDesktop.h"
#include "ui/tests/KivTestDesktop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Runs n desktop frames of 1/120 s each. The key test needs them because the undo or redo asked
// for by a key shows in the history only after the desktop has run.
void Frames(int n) {
    for (int i = 0; i < n; ++i) gKiv_Desktop->Frame(1.0 / 120);
}

// Adds a desktop and two strokes to the undo fixture. The base class comes up first and goes down
// last, so the desktop never outlives the picture and history under it.
struct Keys : qvltest::UndoTest {
    void SetUp() override {
        UndoTest::SetUp();
        KivTest_MakeDesktop();
        // Two strokes give two history steps, which is what lets a case stand with one step to
        // undo and one to redo.
        Stroke(0, 0, 4, 4);
        Stroke(2, 2, 5, 5);
    }
    void TearDown() override {
        KivTest_DeleteDesktop();
        // Both flags are globals that outlast the fixture, so they go back to 0 for whatever test
        // runs next.
        wimblecraw::gPanelSide = wimblecraw::gPanelsHidden = 0;
        UndoTest::TearDown();
    }
};

TEST_F(Keys, KeyAndModifiersToResultFlagAndMove) {
    constexpr int32_t cmd = kKivModCommand, opt = kKivModOption, shift = kKivModShift;
    struct Case {
        uint8_t ch;
        int32_t mods;
        int32_t result;
        // Tab flips only side and space only hidden. With Command or Option held, both keys still
        // return 1 but leave the flags at 0.
        int32_t side, hidden; // the flags afterwards, from 0 and 0
        // Starting from one undoable step, 'z' with Command ends at 0, and with Shift added at 2.
        // Adding Option instead gives result 0 and leaves the count at 1.
        int32_t undoAfter;    // from one step each way: 0 undone, 2 redone, 1 nothing
    } cases[] = {
        {'\t', 0, 1, 1, 0, 1},          {'\t', shift, 1, 1, 0, 1},
        {'\t', cmd, 1, 0, 0, 1},        {'\t', opt, 1, 0, 0, 1},
        {' ', 0, 1, 0, 1, 1},           {' ', cmd, 1, 0, 0, 1},
        {' ', opt | shift, 1, 0, 0, 1}, {'z', cmd, 1, 0, 0, 0},
        {'Z', cmd | shift, 1, 0, 0, 2}, {'z', cmd | shift, 1, 0, 0, 2},
        {'z', cmd | opt, 0, 0, 0, 1},   {'z', 0, 0, 0, 0, 1},
        {'a', cmd, 0, 0, 0, 1},         {0, 0, 0, 0, 0, 1},
    };
    cKiv_Keyboard keyboard;
    // Each case first brings the history back to one step each way, since the previous case may
    // have left it at 0 or 2. UndoRedo(0) goes back a step and UndoRedo(1) goes forward.
    for (const Case& c : cases) {
        while (Undo()->UndoCount() > 1) Undo()->UndoRedo(0);
        while (Undo()->UndoCount() < 1) Undo()->UndoRedo(1);
        ASSERT_EQ(Undo()->RedoCount(), 1);
        wimblecraw::gPanelSide = wimblecraw::gPanelsHidden = 0;
        keyboard.Set(c.ch, 0, c.mods);
        const std::string name = std::to_string(c.ch) + " mods " + std::to_string(c.mods);
        EXPECT_EQ(wimblecraw::OnKey(gKiv_Desktop, &keyboard), c.result) << name;
        EXPECT_EQ(wimblecraw::gPanelSide, c.side) << name;
        EXPECT_EQ(wimblecraw::gPanelsHidden, c.hidden) << name;
        // The undo count is read only after these frames, while the result and flags above are
        // already valid when OnKey returns.
        Frames(3);
        EXPECT_EQ(Undo()->UndoCount(), c.undoAfter) << name;
    }
}

class ByteTexture : public ::testing::Test {
protected:
    KivTestHome home;
    // One frame is 16384 bytes at one byte per pixel, so the eight frames of a full file take
    // 131072.
    static constexpr int32_t kFrame = 128 * 128;
    void SetUp() override { KivHandle_InitTable(); }
    void TearDown() override { KivHandle_FreeAll(); }
    // The stream is a temporary, so the file is flushed and closed when the statement ends and
    // Load can read it at once. Opening it truncates, so a shorter file leaves no tail of a longer
    // one.
    void WriteFile(const std::vector<uint8_t>& bytes) {
        std::ofstream(home.Path("pg128.bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Copies the texture into a vector and frees the handle, so cases can compare contents without
    // owning anything. A null handle gives an empty vector.
    std::vector<uint8_t> Load() {
        KivHandle h = wimblecraw::LoadByteTexture(128, 128, "pg128.bin");
        std::vector<uint8_t> out;
        if (h)
            out.assign(KivHandle_Ptr<uint8_t>(h), KivHandle_Ptr<uint8_t>(h) + KivHandle_GetSize(h));
        KivHandle_Free(&h);
        return out;
    }
};

TEST_F(ByteTexture, ByFileLength) {
    std::vector<uint8_t> one(8 * kFrame), three(3 * 8 * kFrame);
    // Multiplying by 7 makes neighbouring bytes differ, so a shifted or repeated read would not
    // compare equal.
    for (size_t i = 0; i < one.size(); ++i) one[i] = uint8_t(i * 7);
    // Only the first byte of each triple carries the value: three[3] is one[1], which is 7, and
    // three[4] and three[5] are 0xEE. Taking another channel or an average would show.
    for (size_t i = 0; i < three.size(); ++i) three[i] = i % 3 == 0 ? one[i / 3] : 0xEE;
    WriteFile(one);
    EXPECT_EQ(Load(), one) << "one byte per pixel: kept";
    WriteFile(three);
    EXPECT_EQ(Load(), one) << "three bytes per pixel: converted";
    EXPECT_EQ(std::filesystem::file_size(home.Path("pg128.bin")), 131072u) << "and written back";
    EXPECT_EQ(Load(), one) << "the next start reads the converted file";

    // The file is removed before loading, so this holds the generated frames. They must come out
    // the same on each call, because the lengths below are compared with them.
    const std::vector<uint8_t> fallback = [&] {
        std::filesystem::remove(home.Path("pg128.bin"));
        return Load();
    }();
    EXPECT_EQ(fallback.size(), 131072u) << "missing: generated frames";
    // Only exactly 131072 or 393216 bytes count as a texture file. One byte either side of the
    // first size, or one whole pixel less than the second, falls back to the generated frames.
    for (size_t length : {size_t(0), size_t(100), size_t(kFrame), size_t(8 * kFrame - 1),
                          size_t(8 * kFrame + 1), size_t(3 * 8 * kFrame - 3)}) {
        WriteFile(std::vector<uint8_t>(length, 0x11));
        EXPECT_EQ(Load(), fallback) << length;
    }
    EXPECT_TRUE(wimblecraw::LoadByteTexture(0, 128, "pg128.bin") == nullptr);
}

TEST_F(ByteTexture, AFailedWriteBackIsHarmless) {
    std::vector<uint8_t> one(8 * kFrame, 0x42), three(3 * 8 * kFrame, 0x42);
    WriteFile(three);
    // Without write permission on the directory, no file can be created in it or renamed into
    // place. The converted pixels must still be returned.
    std::filesystem::permissions(home.Path("."), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_EQ(Load(), one);
    // Reached even when the comparison fails, since EXPECT does not leave the test, so the
    // directory is writable again for the clean-up.
    std::filesystem::permissions(home.Path("."), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

TEST_F(ByteTexture, TheMaterialOnlyFromAJpegOfSevenFramesOrMore) {
    const std::string data = std::string(KIV_SOURCE_DIR) + "/resources/Data/";
    std::filesystem::copy_file(data + "Material128.JPG", home.Path("Material128.JPG"));
    std::filesystem::copy_file(data + "icons.jpg", home.Path("icons.jpg"));
    // The first two bytes are a JPEG start marker, so a check of the signature alone would accept
    // this file.
    std::ofstream(home.Path("broken.jpg"), std::ios::binary) << "\xFF\xD8 not a picture";
    const std::string whole = KivTestHome::Get(home.Path("Material128.JPG"));
    // Keeping nine tenths of the bytes leaves a valid header with picture data that stops early.
    // That must give null too, not partly filled frames.
    KivTestHome::Put(home.Path("cut.jpg"), whole.substr(0, whole.size() * 9 / 10));
    KivHandle frames = wimblecraw::LoadMaterialFrames("Material128.JPG");
    ASSERT_NE(frames, nullptr);
    // Seven frames of 128 x 128 at three bytes per pixel make 344064 bytes.
    EXPECT_EQ(KivHandle_GetSize(frames), 128u * 128u * 3u * 7u);
    KivHandle_Free(&frames);
    for (const char* name : {"icons.jpg", "broken.jpg", "cut.jpg", "missing.jpg"})
        EXPECT_EQ(wimblecraw::LoadMaterialFrames(name), nullptr) << name;
}

// Drives OnFrame with a counter in place of the GL context's present function, so a case can tell
// whether a frame was shown.
struct Frames_ : ::testing::Test {
    void SetUp() override {
        // The frame clock outlives a test, and without this reset the first frame could measure
        // its step from an earlier one.
        wimblecraw::ResetFrameClockForTests();
        KivTest_MakeDesktop();
        gKiv_Desktop->SetManageFrame(1);
        KivHost_SetCurrentGLContext(CountPresent);
        presents = 0;
    }
    void TearDown() override {
        KivHost_SetCurrentGLContext(nullptr);
        // The studio is made by OnFrame, not by the fixture. After a case that made none, Get() is
        // null and the delete does nothing.
        delete wimblecraw::Studio::Get();
        KivDesktop_ResetForTests();
        KivGL_Reset();
    }
    // Static, as is CountPresent, because the host takes a plain function with no object to go
    // with it.
    static inline int presents = 0;
    static void CountPresent() { ++presents; }
};

TEST_F(Frames_, TheFirstFrameHasNoTimeStepAndAnInactiveOneDrawsNothing) {
    gKiv_Desktop->SetActive(0);
    wimblecraw::OnFrame();
    EXPECT_EQ(wimblecraw::FrameDelta(), 0.0);
    EXPECT_EQ(wimblecraw::Studio::Get(), nullptr) << "inactive: no studio made";
    EXPECT_EQ(presents, 0) << "inactive: nothing drawn";
    gKiv_Desktop->SetActive(1);
    wimblecraw::OnFrame();
    // The inactive call above already started the clock, so this second call has a step to
    // measure.
    EXPECT_GT(wimblecraw::FrameDelta(), 0.0);
    ASSERT_NE(wimblecraw::Studio::Get(), nullptr);
    EXPECT_NE(wimblecraw::Studio::Get()->GetWindow(wimblecraw::kSlotPictureView), nullptr);
    EXPECT_EQ(presents, 1);
}

} // namespace

namespace {

struct Activation : qvltest::PortfolioTest {
    void SetUp() override {
        PortfolioTest::SetUp();
        wimblecraw::ResetForTests(); // no launch returned, whatever case ran before
        wimblecraw::ResetFrameClockForTests();
        KivTest_MakeDesktop();
    }
    void TearDown() override {
        KivTest_DeleteDesktop();
        // Clears the launch mark again, so a later test does not start with activation already
        // being obeyed.
        wimblecraw::ResetForTests();
        PortfolioTest::TearDown();
    }
};

// The same call, OnActivation(0), is made on both sides of the launch mark. The first leaves the
// desktop active and the second switches it off, so the mark alone decides.
TEST_F(Activation, IgnoredUntilTheLaunchHasReturnedThenSwitchesTheDesktop) {
    wimblecraw::OnActivation(0);
    EXPECT_EQ(gKiv_Desktop->IsActive(), 1) << "before the launch returned";
    wimblecraw::MarkLaunchFinishedForTests();
    wimblecraw::OnActivation(0);
    EXPECT_EQ(gKiv_Desktop->IsActive(), 0);
    wimblecraw::OnActivation(1);
    EXPECT_EQ(gKiv_Desktop->IsActive(), 1);
}

} // namespace
