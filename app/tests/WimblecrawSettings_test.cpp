// The settings table under a temporary home: every row survives a save and a load, the
// first run's file, records the file lacks, the magnification byte 0, and values out of
// range brought back into it.
#include "app/WimblecrawSettings.h"

#include "app/WimblecrawApp.h"
#include "app/WimblecrawColorSets.h"
#include "app/WimblecrawLayout.h"
#include "app/WimblecrawPanels.h"
#include "app/WimblecrawPortfolio.h"
#include "app/WimblecrawToolChoice.h"
#include "foundation/KivAppInfo.h"
#include "foundation/KivFil.h"
#include "foundation/KivHandle.h"
#include "host/testing/KivTestHome.h"
#include "paint/QvlPicEditor.h"
#include "platform/KivGrund.h"
#include "platform/tests/KivScriptedHost.h"
#include "studio/QvlStudioSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <vector>

namespace wimblecraw {
namespace {

// Every variable of the table at its default.
void Defaults() {
    // Both launch times get the same value because a save and a load do not use the same one: the
    // round trip sets the second and finds it in the first.
    gLaunchTime[0] = gLaunchTime[1] = 5000;
    gSettingsCopies = {{0, 0, 0, 0}, {3, 1, 0, 0}, {0, 0, 0, 0}, -1, {0, 0, 0, 0, 0}};
    std::fill(std::begin(WipSlots::ids), std::end(WipSlots::ids), 0);
    std::memset(ColorSets::colors, 0, sizeof ColorSets::colors);
    // -1 is the lowest selection a load lets through; the valid indices are 0 to 63.
    std::fill(std::begin(ColorSets::selected), std::end(ColorSets::selected), -1);
    ColorSets::current = 0;
    gCurrentToolId = kDefaultToolId, gLastColorToolId = 0;
    gBrushSizeIndex = 4, gStrength = 100, gPanelSide = 0;
    QvlStudio_ColorScheme = 3, QvlStudio_ButtonAnimation = 1;
}

// Gives each test a fresh home, a scripted host and the settings at their defaults, with the
// launch already marked as finished. The home and the host are members, so they outlive TearDown,
// which still needs the host in place while it resets the rest.
class WimblecrawSettings : public ::testing::Test {
protected:
    KivTestHome home;
    KivScriptedHost host;
    // The platform is reset before it gets the host, and the app info exists before CreateSettings
    // runs. Defaults comes before CreateSettings as well, so nothing from an earlier test is left
    // in the globals by then.
    void SetUp() override {
        KivGrund_ResetForTests();
        KivGrund_SetHost(&host);
        KivHandle_InitTable();
        // The pointer is not kept here; TearDown deletes the object through gKiv_AppInfo. The 100
        // and 0 are the version numbers the first run's test expects back, and "Wbc" is the folder
        // in FilePath.
        new cKiv_AppInfo("Wimblecraw", "Wbc", 100, 0);
        Defaults();
        CreateSettings(false);
        // Without this SaveSettings writes no file, which NothingIsWrittenBeforeTheLaunchEnds
        // checks by undoing it.
        MarkLaunchFinishedForTests();
    }
    // The host is taken away from the platform here, while it is still alive; it is destroyed only
    // after this returns. The pointer to the app info is cleared after the delete so that no later
    // test meets a stale one.
    void TearDown() override {
        delete gKiv_AppInfo;
        gKiv_AppInfo = nullptr;
        cQvl_PicEditor::ResetForTests();
        ResetForTests();
        Defaults();
        KivGrund_SetHost(nullptr);
        KivGrund_ResetForTests();
    }
    std::string FilePath() const { return home.Path(".local/share/Kivlane/Wbc/DATA2.BIN"); }
    // Makes the settings folder current, then loads. The result is 0 when there is no file and 1
    // when one was read, so tests that wrote a file assert 1 before they look at values.
    int32_t Load() {
        EXPECT_TRUE(KivFil_SelectFolder(kKivFolder_AppSupport2));
        EXPECT_TRUE(KivFil_ChangeDir(kSettingsFolder, true));
        return LoadSettings();
    }
};

TEST_F(WimblecrawSettings, EveryRowRoundTrips) {
    // Each row changes its variables with set and tells with holds whether they came back. Values
    // differ from those of Defaults, since an equal one would pass without being stored. Array
    // rows use the first and last elements where they can, such as colors[0][0][0] and
    // colors[4][63][3], to catch a record that is cut short.
    struct Row {
        const char* name;
        std::function<void()> set;
        std::function<bool()> holds;
    } rows[] = {
        {"2 launch time", [] { gLaunchTime[1] = 777; }, [] { return gLaunchTime[0] == 777; }},
        {"4 scheme and animation", [] { QvlStudio_ColorScheme = 5, QvlStudio_ButtonAnimation = 0; },
         [] { return QvlStudio_ColorScheme == 5 && QvlStudio_ButtonAnimation == 0; }},
        {"5 slots", [] { WipSlots::ids[9] = 123, WipSlots::ids[0] = 7; },
         [] { return WipSlots::ids[9] == 123 && WipSlots::ids[0] == 7; }},
        {"15..19 colour sets",
         [] { ColorSets::colors[0][0][0] = 0.5f, ColorSets::colors[4][63][3] = 2.5f; },
         [] { return ColorSets::colors[0][0][0] == 0.5f && ColorSets::colors[4][63][3] == 2.5f; }},
        {"13 selected", [] { ColorSets::selected[4] = 63; },
         [] { return ColorSets::selected[4] == 63; }},
        {"14 current set", [] { ColorSets::current = 4; }, [] { return ColorSets::current == 4; }},
        {"9 tool", [] { gCurrentToolId = 1060001; }, [] { return gCurrentToolId == 1060001; }},
        {"118 colour tool", [] { gLastColorToolId = 1060002; },
         [] { return gLastColorToolId == 1060002; }},
        {"10 size index", [] { gBrushSizeIndex = 0; }, [] { return gBrushSizeIndex == 0; }},
        {"12 strength", [] { gStrength = 25; }, [] { return gStrength == 25; }},
        {"116 side", [] { gPanelSide = 1; }, [] { return gPanelSide == 1; }},
        {"full screen",
         [&] {
             // Full screen is a state of the platform and its host, not a variable set directly,
             // so the row goes through both and then checks the copy the load filled.
             host.fullscreen = true;
             KivGrund_SetFullscreen(1);
         },
         [] { return gSettingsCopies.fullscreen == 1; }},
    };
    for (const Row& r : rows) {
        // Defaults runs twice: before set, so that a row does not inherit the previous row's
        // values, and after the save, so that the value checked can only come from the file.
        Defaults();
        r.set();
        SaveSettings();
        Defaults();
        ASSERT_EQ(Load(), 1) << r.name;
        EXPECT_TRUE(r.holds()) << r.name;
        // Defaults does not touch the platform's full screen state, so it is switched off here
        // before the next row.
        KivGrund_SetFullscreen(0);
    }
}

TEST_F(WimblecrawSettings, TheFirstRunsFile) {
    // A fresh home has no file, so the load reports 0, yet it still brings the version seen up to
    // the running 100.
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(gSettingsCopies.version[2], 100) << "the version seen is updated without a file";
    gLaunchTime[0] = gLaunchTime[1] = 424242;
    SaveSettings();
    ASSERT_TRUE(std::filesystem::exists(FilePath()));
    // The exact size guards the file's layout. The colours alone take 5 sets of 64 colours of 4
    // floats, 5 * 64 * 4 * 4 = 5120 bytes, which leaves 328 for everything else. A record added,
    // dropped or resized shows up here.
    EXPECT_EQ(std::filesystem::file_size(FilePath()), 5448u);
    Defaults();
    ASSERT_EQ(Load(), 1);
    EXPECT_EQ(gSettingsCopies.version[0], 100);
    EXPECT_EQ(gSettingsCopies.version[1], 0);
    EXPECT_EQ(gSettingsCopies.version[2], 100);
    EXPECT_EQ(gSettingsCopies.version[3], 0);
    // 424242 is not the 5000 that Defaults put back, so it was read from the file.
    EXPECT_EQ(gLaunchTime[0], 424242u);
    EXPECT_EQ(gSettingsCopies.fullscreen, 0);
}

TEST_F(WimblecrawSettings, NothingIsWrittenBeforeTheLaunchEnds) {
    // Undoes the launch mark that SetUp made.
    ResetForTests();
    SaveSettings();
    EXPECT_FALSE(std::filesystem::exists(FilePath()));
}

// A file of only some records: the others keep their values, the window its rectangle.
TEST_F(WimblecrawSettings, ARecordTheFileLacksKeepsItsValue) {
    // 9 lies outside 0..5 on purpose: the size index changing to 5 proves that this one record was
    // read and limited, while the others were left alone.
    int32_t small = 9;
    // A table ends at the row whose tag is 0, so the second row is needed as its end.
    const KivSettingsEntry partial[] = {{10, &small, kKivSettings_SameVariable, 1, 4},
                                        {0, nullptr, nullptr, 0, 0}};
    ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_AppSupport2));
    ASSERT_TRUE(KivFil_ChangeDir(kSettingsFolder, true));
    cKiv_Settings(partial, kSettingsFile).Write();
    KivGrund_SetWindowRect(100, 80, 640, 480);
    // Neither value is the default (100 and 0), so a load that reset missing records to defaults
    // would be noticed.
    gStrength = 50, gPanelSide = 1;
    auto* view = new cQvl_PicEditor;
    view->zoomerMagnification = 16;
    ASSERT_EQ(Load(), 1);
    EXPECT_EQ(gBrushSizeIndex, 5) << "9 is brought into 0..5";
    EXPECT_EQ(gStrength, 50);
    EXPECT_EQ(gPanelSide, 1);
    EXPECT_EQ(QvlStudio_ColorScheme, 3);
    EXPECT_EQ(view->zoomerMagnification, 16) << "record 3 byte 1 of 0 keeps the magnification";
    int32_t x, y, w, h;
    KivGrund_GetWindowRect(&x, &y, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

TEST_F(WimblecrawSettings, ValuesReadAreBroughtIntoRange) {
    // The expected results show different rules: indices go to the nearest limit, a strength of 60
    // goes to the step 50 although it lies between 25 and 100, and an unknown scheme 9 falls back
    // to 3.
    struct Case {
        const char* name;
        std::function<void()> set;
        std::function<bool()> holds;
    } cases[] = {
        {"current set 7", [] { ColorSets::current = 7; }, [] { return ColorSets::current == 4; }},
        {"current set -3", [] { ColorSets::current = -3; }, [] { return ColorSets::current == 0; }},
        {"selected 64 and -9", [] { ColorSets::selected[0] = 64, ColorSets::selected[1] = -9; },
         [] { return ColorSets::selected[0] == 63 && ColorSets::selected[1] == -1; }},
        {"size index -1", [] { gBrushSizeIndex = -1; }, [] { return gBrushSizeIndex == 0; }},
        {"strength 60", [] { gStrength = 60; }, [] { return gStrength == 50; }},
        {"strength 1000", [] { gStrength = 1000; }, [] { return gStrength == 100; }},
        {"side 2", [] { gPanelSide = 2; }, [] { return gPanelSide == 1; }},
        {"NaN and infinite colours",
         [] {
             ColorSets::colors[2][5][1] = std::numeric_limits<float>::quiet_NaN();
             ColorSets::colors[3][0][0] = std::numeric_limits<float>::infinity();
         },
         [] { return ColorSets::colors[2][5][1] == 0 && ColorSets::colors[3][0][0] == 0; }},
        {"scheme 9", [] { QvlStudio_ColorScheme = 9; }, [] { return QvlStudio_ColorScheme == 3; }},
        {"a window off the display and too small",
         [] { KivGrund_SetWindowRect(0, 0, 640, 480), gSettingsCopies.window[1] = 5000; },
         [] {
             // The rectangle written has 5000 in window[1] and a size of 100 by 100. After the
             // load the window must lie within 1920 by 1080 and measure at least 240 each way.
             int32_t x, y, w, h;
             KivGrund_GetWindowRect(&x, &y, &w, &h);
             return x + w <= 1920 && y + h <= 1080 && w >= 240 && h >= 240;
         }},
    };
    for (const Case& c : cases) {
        Defaults();
        c.set();
        // Written as they stand, as a damaged or foreign file would hold them.
        ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_AppSupport2));
        ASSERT_TRUE(KivFil_ChangeDir(kSettingsFolder, true));
        SettingsCopies copies = gSettingsCopies;
        // The table is written directly here, without SaveSettings, so the scheme has to be put
        // into its byte of the copies by hand.
        copies.ui[0] = uint8_t(QvlStudio_ColorScheme);
        copies.window[3] = copies.window[4] = 100;
        // Cases that are not about the window get a plain position of 1, 2; the window case
        // already holds 5000 there and keeps it.
        if (copies.window[1] == 0) copies.window[1] = 1, copies.window[2] = 2;
        gSettingsCopies = copies;
        cKiv_Settings(SettingsTable(), kSettingsFile).Write();
        ASSERT_EQ(Load(), 1) << c.name;
        EXPECT_TRUE(c.holds()) << c.name;
    }
}

// A colour with a channel that is not finite reads as black as a whole, whichever channel
// it is; the colours beside it keep their values.
TEST_F(WimblecrawSettings, AColourWithANonFiniteChannelReadsAsBlack) {
    const float kBad[] = {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
    // No channel is 0, so neither a colour read as black nor one left zeroed can pass for this
    // one.
    const float kChosen[4] = {0.2f, 0.5f, 0.5f, 1.0f};
    struct Case {
        int32_t channel;
        float value;
    };
    // Four channels times three bad values make 12 cases, stored in colours 0 to 11 of the set at
    // index 1. The loop that fills them runs one further, so colour 12 stays sound.
    std::vector<Case> cases;
    for (int32_t channel = 0; channel < 4; ++channel)
        for (float v : kBad) cases.push_back({channel, v});
    // One colour of set 2 per case, then a sound one after them.
    for (size_t i = 0; i <= cases.size(); ++i) std::copy_n(kChosen, 4, ColorSets::colors[1][i]);
    for (size_t i = 0; i < cases.size(); ++i)
        ColorSets::colors[1][i][cases[i].channel] = cases[i].value;
    ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_AppSupport2));
    ASSERT_TRUE(KivFil_ChangeDir(kSettingsFolder, true));
    gSettingsCopies.window[1] = 1, gSettingsCopies.window[2] = 2;
    gSettingsCopies.window[3] = gSettingsCopies.window[4] = 100;
    cKiv_Settings(SettingsTable(), kSettingsFile).Write();
    // Zeroed so that the colours checked must come from the load. Black is 0, 0, 0, 1, so even a
    // bad colour that was skipped and left at zero would fail.
    std::memset(ColorSets::colors, 0, sizeof ColorSets::colors);
    ASSERT_EQ(Load(), 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        const float* c = ColorSets::colors[1][i];
        EXPECT_EQ(std::vector<float>(c, c + 4), (std::vector<float>{0, 0, 0, 1}))
            << "channel " << cases[i].channel << " holding " << cases[i].value;
    }
    // Exact comparison is right here, since a sound colour must come back unchanged.
    const float* sound = ColorSets::colors[1][cases.size()];
    EXPECT_EQ(std::vector<float>(sound, sound + 4), std::vector<float>(kChosen, kChosen + 4));
}

TEST_F(WimblecrawSettings, NoRowWritesFromNothing) {
    // Both tables are walked up to the row with tag 0. Each row before it must name a variable to
    // read into and a source to write from, and a failure prints the row's tag.
    for (const KivSettingsEntry* table : {SettingsTable(), AltSettingsTable()})
        for (const KivSettingsEntry* row = table; row->tag != 0; ++row) {
            EXPECT_NE(row->variable, nullptr) << row->tag;
            EXPECT_NE(row->writeSource, nullptr) << row->tag;
        }
}

} // namespace
} // namespace wimblecraw
