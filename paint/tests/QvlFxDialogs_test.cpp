// The effect dialogs' field checks and couplings, and the rows the shared Mode and Strength
// rows take, without a window on screen.
#include "paint/QvlFxDialogs.h"

#include "picture/tests/QvlLayerTestUtil.h"
#include "ui/KivMouseZone.h"
#include "ui/KivWindow.h"

#include <gtest/gtest.h>

namespace {

// Checks the rules behind the effect dialogs by writing into the global parameter records and then
// committing a field of a parentless window, whose callback corrects or copies values in place.
// Because the records are global, the fixture resets them before and after each of its tests. The
// remaining tests cover the row arithmetic of the shared controls, and the default values and
// byte-copyable layout of the records.
struct FxChecks : ::testing::Test {
    void SetUp() override { QvlFxPars_ResetForTests(); }
    void TearDown() override { QvlFxPars_ResetForTests(); }
};

// A typed value committed into one field bound as its dialog binds it.
TEST_F(FxChecks, KeepTypedValuesInRange) {
    // Exactly one of intField and floatField is set in a case, and that choice picks the kind of
    // field to bind. The id must be the one the effect's callback expects for that value, since
    // the callback tells fields apart by it.
    struct Case {
        const char* name;
        KivFieldCallback check;
        int32_t id;
        int32_t* intField;
        float* floatField;
        float typed, shown;
    } cases[] = {
        {"brightness R 20000", ns_GfxLayFx_BrightnessRgb::CheckField, 500,
         &ns_GfxLayFx_BrightnessRgb::gPars.r, nullptr, 20000, 9999},
        {"brightness R -5", ns_GfxLayFx_BrightnessRgb::CheckField, 500,
         &ns_GfxLayFx_BrightnessRgb::gPars.r, nullptr, -5, 0},
        {"posterize G 1", ns_GfxLayFx_PosterizeRgb::CheckField, 550,
         &ns_GfxLayFx_PosterizeRgb::gPars.g, nullptr, 1, 2},
        {"auto contrast 12000", ns_GfxLayFx_Contrast::CheckField, 500,
         &ns_GfxLayFx_Contrast::gPars.contrast, nullptr, 12000, 9999},
        {"splash x 2", QvlFxSplash_CheckField, 500, &ns_GfxLayFx_NeonSplash::gPars.sizeX, nullptr,
         2, 3},
        {"motion range 0", ns_GfxLayFx_MotionBlur::CheckField, 500,
         &ns_GfxLayFx_MotionBlur::gPars.range, nullptr, 0, 1},
        {"roughen y 1200", ns_GfxLayFx_Roughen::CheckField, 550, &ns_GfxLayFx_Roughen::gPars.rangeY,
         nullptr, 1200, 1000},
        {"frost patch 0", ns_GfxLayFx_Frost::CheckField, 550, &ns_GfxLayFx_Frost::gPars.patchSize,
         nullptr, 0, 1},
        {"fantasy spread 300", ns_GfxLayFx_FantasyLook::CheckField, 500,
         &ns_GfxLayFx_FantasyLook::gPars.lineSpread, nullptr, 300, 200},
        {"mixer 10000", ns_GfxLayFx_ChannelMixer::CheckField, 1250,
         &ns_GfxLayFx_ChannelMixer::gPars.blue[3], nullptr, 10000, 9999},
        {"roughen density by default", ns_GfxLayFx_Roughen::CheckField, 600,
         &ns_GfxLayFx_Roughen::gPars.density, nullptr, 150, 100},
        {"strength by default", ns_GfxLayFx_Roughen::CheckField, 3000,
         &ns_GfxLayFx_Roughen::gPars.strength, nullptr, -3, 0},
        {"unsharp amount 123.45", ns_GfxLayFx_UnsharpMask::CheckField, 550, nullptr,
         &ns_GfxLayFx_UnsharpMask::gPars.amount, 123.45f, 123},
        {"unsharp amount 55.5", ns_GfxLayFx_UnsharpMask::CheckField, 550, nullptr,
         &ns_GfxLayFx_UnsharpMask::gPars.amount, 55.5f, 55.5f},
        {"unsharp threshold 12", ns_GfxLayFx_UnsharpMask::CheckField, 600, nullptr,
         &ns_GfxLayFx_UnsharpMask::gPars.threshold, 12, 9.99f},
        {"gauss radius 5000", ns_GfxLayFx_GaussianBlur::CheckField, 500, nullptr,
         &ns_GfxLayFx_GaussianBlur::gPars.radius, 5000, 999.99f},
        {"bloom threshold B -1", ns_GfxLayFx_BloomRgb_xy::CheckField, 850, nullptr,
         &ns_GfxLayFx_BloomRgb_xy::gPars.threshold[2], -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, because ids such as 500 come back with another record and
        // another callback.
        cKiv_Window w(nullptr);
        if (c.intField) {
            *c.intField = int32_t(c.typed);
            // The field is bound to the record's own memory. Storing the value there first and
            // committing afterwards takes the place of typing, and the callback's correction can
            // be read straight from the record.
            w.AddValueField(c.id, 6, c.intField, kKivFieldInt, nullptr);
        } else {
            *c.floatField = c.typed;
            w.AddValueField(c.id, 8, c.floatField, kKivFieldFloat, nullptr);
        }
        w.SetFieldCallback(c.check);
        w.CommitField(c.id, kKivCommitTyped);
        // Both comparisons are exact. An amount of 123.45 must end as 123 while 55.5 keeps its
        // fraction, and a threshold of 12 must end as the very float 9.99f.
        if (c.intField)
            EXPECT_EQ(*c.intField, int32_t(c.shown));
        else
            EXPECT_EQ(*c.floatField, c.shown);
    }
}

// Fields bound to a record's three values, as its dialog binds them.
template <class T>
void Bind(cKiv_Window& w, std::initializer_list<int32_t> ids, T* first, int32_t type) {
    int32_t i = 0;
    // Steps through memory from the first value, so the values must lie next to each other in the
    // record, in the order of the ids. With &sat.r, the ids 500, 550 and 600 reach r, g and b.
    for (int32_t id : ids) w.AddValueField(id, 8, first + i++, type, nullptr);
}

TEST_F(FxChecks, LinkedFieldsFollowTheEditedOne) {
    auto& sat = ns_GfxLayFx_SaturationRgb::gPars;
    cKiv_Window w(nullptr);
    Bind(w, {500, 550, 600}, &sat.r, kKivFieldInt);
    w.SetFieldCallback(ns_GfxLayFx_SaturationRgb::CheckField);
    // Switching the link on copies R to the other two.
    KivMouseZone zone;
    // ToggleLink finds the flag to flip through the zone's ptrArg, as it would after a click.
    zone.ptrArg = &sat.link;
    ns_GfxLayFx_SaturationRgb::ToggleLink(&w, &zone);
    EXPECT_EQ(sat.link, 1);
    EXPECT_EQ(sat.g, 130);
    EXPECT_EQ(sat.b, 130);
    sat.g = 80;
    // The commit names field 550, so G is the source this time and its 80 goes to both R and B.
    // The copy follows the edited field and does not always start from R.
    w.CommitField(550, kKivCommitTyped);
    EXPECT_EQ(sat.r, 80);
    EXPECT_EQ(sat.b, 80);
    // The text of a field that was not edited must be refreshed too, not just the number behind
    // it.
    EXPECT_STREQ(w.GetFieldText(600), "80");
    // Off again: the fields part.
    ns_GfxLayFx_SaturationRgb::ToggleLink(&w, &zone);
    sat.b = 40;
    w.CommitField(600, kKivCommitTyped);
    // With the link off, the 40 committed into B stays there and R keeps the 80 from the linked
    // edit.
    EXPECT_EQ(sat.r, 80);

    // Unsharp Mask RGB: an amount goes to all three amounts, not to the thresholds.
    auto& un = ns_GfxLayFx_UnsharpMask_xy::gPars;
    cKiv_Window u(nullptr);
    Bind(u, {600, 650, 700}, un.amount, kKivFieldFloat);
    Bind(u, {750, 800, 850}, un.threshold, kKivFieldFloat);
    u.SetFieldCallback(ns_GfxLayFx_UnsharpMask_xy::CheckField);
    // Set directly, not through ToggleLink, so no copy happens at this point and the commit below
    // is what spreads the 300.
    un.link = 1;
    un.amount[1] = 300;
    u.CommitField(650, kKivCommitTyped);
    EXPECT_EQ(un.amount[0], 300);
    EXPECT_EQ(un.amount[2], 300);
    // Still the default, which shows that the copy stopped at the group of the edited field.
    EXPECT_EQ(un.threshold[0], 0.02f);

    // Bloom: switching the link on copies the first amount and the first threshold.
    auto& bl = ns_GfxLayFx_BloomRgb_xy::gPars;
    cKiv_Window b(nullptr);
    Bind(b, {600, 650, 700}, bl.amount, kKivFieldFloat);
    Bind(b, {750, 800, 850}, bl.threshold, kKivFieldFloat);
    b.SetFieldCallback(ns_GfxLayFx_BloomRgb_xy::CheckField);
    zone.ptrArg = &bl.link;
    // No field is committed here. The toggle alone must fill both groups from their first entries,
    // 150 for the amounts and 0.75 for the thresholds.
    ns_GfxLayFx_BloomRgb_xy::ToggleLink(&b, &zone);
    EXPECT_EQ(bl.amount[1], 150);
    EXPECT_EQ(bl.amount[2], 150);
    EXPECT_EQ(bl.threshold[1], 0.75f);
    EXPECT_EQ(bl.threshold[2], 0.75f);
}

TEST_F(FxChecks, BlackAndWhiteCopiesTheEditedRow) {
    auto& m = ns_GfxLayFx_ChannelMixer::gPars;
    cKiv_Window w(nullptr);
    // Listed row by row, four factors and then the level, because the loop below derives each
    // field id from the position in this array.
    int32_t* fields[15] = {&m.red[0],   &m.red[1],   &m.red[2],   &m.red[3],   &m.levelR,
                           &m.green[0], &m.green[1], &m.green[2], &m.green[3], &m.levelG,
                           &m.blue[0],  &m.blue[1],  &m.blue[2],  &m.blue[3],  &m.levelB};
    // Each row has its own base id and its columns are 50 apart. Position 6 gives 800 + 50 = 850,
    // which is green[1], and position 11 gives 1100 + 50 = 1150, which is blue[1].
    for (int i = 0; i < 15; ++i)
        w.AddValueField((i < 5    ? 500
                         : i < 10 ? 800
                                  : 1100) +
                            50 * (i % 5),
                        4, fields[i], kKivFieldInt, nullptr);
    w.SetFieldCallback(ns_GfxLayFx_ChannelMixer::CheckField);
    m.blackAndWhite = 1;
    m.green[0] = 30;
    m.green[1] = 59;
    m.green[2] = 11;
    m.green[1] = 59;
    // Only the second green factor is committed, yet the whole row must be copied: the 30 and the
    // 11 reach red and blue without a commit of their own.
    w.CommitField(850, kKivCommitTyped);
    for (int32_t* row : {m.red, m.blue}) {
        EXPECT_EQ(row[0], 30);
        EXPECT_EQ(row[1], 59);
        EXPECT_EQ(row[2], 11);
        EXPECT_EQ(row[3], 0);
    }
    EXPECT_STREQ(w.GetFieldText(1150), "59");
    EXPECT_EQ(m.levelR, 100);
}

TEST(FxSharedRows, RowCountsAndPlacesByExtra) {
    // Local records, so the layout functions are tested on freshly constructed defaults whatever
    // the global records hold.
    ns_GfxLayFx_NeonSplash::s_Pars mode; // offers the mode choice
    ns_GfxLayFx_Frost::s_Pars strength;  // offers the strength only
    ns_GfxLayFx_Sharpen::s_Pars neither;
    struct Case {
        const char* name;
        const QvlFxBase* pars;
        // With strength alone, a nonzero extra gives 2 + (2 - extra) rows but never fewer than the
        // 2 asked for: 0.75 gives 3.25, while 3.75 adds nothing. Extra 0 is a case of its own and
        // gives 4.25.
        float extra, rows;          // rows the frame asks for from 2
        // For a nonzero extra in the strength-only cases the row is 3 - extra, and unlike the row
        // count it has no lower bound: 3.75 gives -0.75.
        float modeRow, strengthRow; // from current row 3
        int32_t strengthColumn;
    } cases[] = {
        {"mode, extra -1", &mode, -1, 5, 2, 3.25f, -1},
        {"mode, extra 0", &mode, 0, 6.25f, 3.25f, 3.25f, -1},
        {"strength, extra 0", &strength, 0, 4.25f, 0, 3.25f, 0},
        {"strength, extra 0.75", &strength, 0.75f, 3.25f, 0, 2.25f, -1},
        {"strength, extra 1", &strength, 1, 3, 0, 2, -1},
        {"strength, extra 2", &strength, 2, 2, 0, 1, -1},
        {"strength, extra 3.75", &strength, 3.75f, 2, 0, -0.75f, -1},
        {"neither", &neither, 0, 2, 0, 3.25f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(FxEffectDialogRows(*c.pars, 2, c.extra), c.rows);
        const FxModeStrengthPlace at = FxPlaceModeAndStrength(*c.pars, 3, c.extra);
        // The mode row means something only when the mode is offered, so the 0 in the other cases
        // is not compared.
        if (c.pars->offersModeChoice) {
            EXPECT_FLOAT_EQ(at.modeRow, c.modeRow);
        }
        EXPECT_FLOAT_EQ(at.strengthRow, c.strengthRow);
        EXPECT_EQ(at.strengthColumn, c.strengthColumn);
    }
    // The label changes exactly at full strength: 99 still mixes, 100 replaces.
    EXPECT_STREQ(FxMixOrReplaceLabel(99), "Mix");
    EXPECT_STREQ(FxMixOrReplaceLabel(100), "Replace");
}

// The records start at their defaults and copy as plain bytes (a dialog's snapshot).
TEST(FxRecords, DefaultsAndPlainCopies) {
    // Checked when compiling: a member such as a std::string would make a byte copy of the record
    // invalid and stop the build here.
    static_assert(std::is_trivially_copyable_v<ns_GfxLayFx_ChannelMixer::s_Pars>);
    static_assert(std::is_trivially_copyable_v<ns_GfxLayFx_NeonSplash::s_Pars>);
    // These are the global records, read without the fixture, so any test that changes them has to
    // put the defaults back.
    const auto& noise = ns_GfxLayFx_Gen_Noise::gPars;
    EXPECT_EQ(noise.mode, 0);
    EXPECT_EQ(noise.offersModeChoice, 1);
    EXPECT_EQ(noise.density, 50);
    EXPECT_EQ(ns_GfxLayFx_Cover::gPars.mode, -1);
    EXPECT_EQ(ns_GfxLayFx_TropicalSplash::gPars.sizeY, 45);
    EXPECT_FLOAT_EQ(ns_GfxLayFx_TropicalSplash::gPars.Cost(), 165.5f);
    EXPECT_EQ(ns_GfxLayFx_Laplace::gPars.appearance, 2);
    EXPECT_EQ(ns_GfxLayFx_ChannelMixer::gPars.method, 1);
    const QvlFxDialogEntry* d = QvlFx_Dialogs();
    EXPECT_STREQ(d[4].title, "Channel Mixer (RGB)");
    // Compares addresses: the table must point at the live global record, not at a copy, and its
    // order matters because entries are found by index.
    EXPECT_EQ(d[23].pars, &ns_GfxLayFx_FantasyLook::gPars);
}

} // namespace
