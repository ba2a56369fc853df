// The UI colour table and the colour schemes: the clamped lookup, the stored-number rules,
// the derived colours at their rounding edges, and that no scheme keeps anything of the one
// before it (table, builders, menu and field colours alike).
#include "studio/QvlStudio.h"

#include "picture/QvlServices.h"
#include "platform/KivGL.h"
#include "studio/QvlStudioSettings.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivWindowFields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using kiv::tool::qvl::QvlStudio;

// Everything a scheme writes, as bytes.
std::vector<uint8_t> SchemeState(const QvlStudio& s) {
    std::vector<uint8_t> out;
    auto add = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    for (int32_t i = 0; i < kiv::ui::Studio::kColourCount; ++i) {
        const uint32_t c = s.GetUiColor(i);
        add(&c, sizeof c);
    }
    for (const cKiv_InterfaceGadget* g : {s.GetPanelGadget(), s.GetAltPanelGadget(),
                                          s.GetDialogGadget(), s.GetCompactDialogGadget()}) {
        const KivGadgetMetrics& m = g->GetMetrics();
        for (uint32_t c : {m.titleTextColour_, m.bodyTextColour_, m.secondTextColour_,
                           m.valueBoxBody_, m.valueBoxLabel_, m.indicatorLabel_, m.buttonBody_,
                           m.bottomButtonBody_, m.border_, m.frameColour_, m.frameBorderColour_,
                           m.bottomButtonLabel_, m.buttonLabel_, m.defaultBottomBody_, m.checkMark_,
                           m.keepOpenMark_, m.minimiseLabel_, m.selectedColour_})
            add(&c, sizeof c);
    }
    add(&KivMenu_Colours(), sizeof(KivMenuColours));
    add(&gKiv_FieldCaretColour, sizeof gKiv_FieldCaretColour);
    add(&gKiv_FieldSelectionColour, sizeof gKiv_FieldSelectionColour);
    return out;
}

class ColorSchemes : public ::testing::Test {
protected:
    void SetUp() override { QvlStudio_ColorScheme = 3; }
    void TearDown() override {
        studio.reset();
        QvlStudio_ColorScheme = 3;
        KivMenu_Colours() = KivMenuColours{};
        QvlServices_ResetForTests();
    }
    QvlStudio& Make(int32_t stored) {
        QvlStudio_ColorScheme = stored;
        studio = std::make_unique<QvlStudio>(nullptr);
        return *studio;
    }
    std::unique_ptr<QvlStudio> studio;
};

TEST_F(ColorSchemes, TheLookupClampsItsIndex) {
    QvlStudio& s = Make(3);
    s.SetUiColor(249, 0x123456);
    EXPECT_EQ(s.GetUiColor(-5), s.GetUiColor(0));
    EXPECT_EQ(s.GetUiColor(400), 0x123456u);
    EXPECT_EQ(s.GetUiColor(248), 0x808080u); // no scheme writes above 47
    s.SetUiColor(-7, 0xabcdef);
    EXPECT_EQ(s.GetUiColor(0), 0xabcdefu);
}

TEST_F(ColorSchemes, TheStoredNumberChoosesTheScheme) {
    struct Case {
        const char* name;
        int32_t stored;     // before the studio is made
        int32_t afterBuild; // stored once it is made
        uint32_t colour0;   // index 0 as applied
    } cases[] = {
        {"0 becomes Classic Grey", 0, 3, 0x404040},
        {"4 is Darkness and stays", 4, 4, 0x202020},
        {"1 is Quarvel", 1, 1, 0xa0b0c0},
        // A number from another version's settings would leave the interface grey.
        {"9 becomes Classic Grey", 9, 3, 0x404040},
        {"-2 becomes Classic Grey", -2, 3, 0x404040},
    };
    for (const Case& c : cases) {
        QvlStudio& s = Make(c.stored);
        EXPECT_EQ(QvlStudio_ColorScheme, c.afterBuild) << c.name;
        EXPECT_EQ(s.GetUiColor(0), c.colour0) << c.name;
        EXPECT_EQ(QvlStudio_Instance, &s) << c.name;
    }
}

TEST_F(ColorSchemes, AnExplicitCallKeepsAnUnknownNumberAndAppliesNothing) {
    QvlStudio& s = Make(4);
    const std::vector<uint8_t> before = SchemeState(s);
    const int32_t redraws = KivGL_GetRedrawCount();
    s.SetColorScheme(9);
    EXPECT_EQ(QvlStudio_ColorScheme, 9);
    EXPECT_EQ(SchemeState(s), before);
    EXPECT_NE(KivGL_GetRedrawCount(), redraws) << "a layout is still asked for";
    s.SetColorScheme(0); // the stored 9 applies nothing either
    EXPECT_EQ(QvlStudio_ColorScheme, 9);
    EXPECT_EQ(SchemeState(s), before);
    QvlStudio_ColorScheme = 0;
    s.SetColorScheme(0);
    EXPECT_EQ(QvlStudio_ColorScheme, 3);
    EXPECT_EQ(s.GetUiColor(15), 0x404040u);
}

TEST_F(ColorSchemes, ClassicGreyAndDarknessDeriveTheirColours) {
    QvlStudio& s = Make(3);
    // Base and text both light: the menu fill is the text at a quarter, 0xd0 -> 52.
    EXPECT_EQ(KivMenu_Colours().frameFill, 0xe0343434u);
    EXPECT_EQ(s.GetUiColor(36), 0x5f343434u);
    for (int32_t i : {0, 9, 15}) EXPECT_EQ(s.GetUiColor(i), 0x404040u) << i;
    EXPECT_EQ(s.GetUiColor(1), 0x808080u);
    // The light highlight stays the selection colour.
    EXPECT_EQ(KivMenu_Colours().marker, 0x80ffffu);
    EXPECT_EQ(s.GetDialogGadget()->GetMetrics().selectedColour_, 0x80ffffu);

    s.SetColorScheme(4);
    // Dark base: darkBase 0x808080 is light, so shade is 0x80 times 0.45f, truncated: 57.
    EXPECT_EQ(s.GetUiColor(45), 0x60393939u);
    EXPECT_EQ(KivMenu_Colours().buttonCovered[0], 0xb0393939u);
    EXPECT_EQ(s.GetDialogGadget()->GetMetrics().bottomButtonBody_, 0x393939u);
    EXPECT_EQ(KivMenu_Colours().marker, 0x8080a0u);

    s.SetColorScheme(5); // the sliders' empty part only
    EXPECT_EQ(s.GetUiColor(22), 0x302000u);
    EXPECT_EQ(s.GetUiColor(23), 0x604020u);
    EXPECT_EQ(s.GetUiColor(30), 0xc05050u);
}

// The Tool Settings' "2nd Button:" caption (41) stands out from every panel (0 to 8): the
// built schemes write it in their text colour.
TEST_F(ColorSchemes, TheSecondButtonCaptionReadsOnEveryPanel) {
    QvlStudio& s = Make(3);
    for (int32_t scheme = 1; scheme <= 5; ++scheme) {
        s.SetColorScheme(scheme);
        for (int32_t panel = 0; panel <= 8; ++panel)
            EXPECT_NE(s.GetUiColor(41), s.GetUiColor(panel)) << scheme << " " << panel;
        if (scheme != 1) EXPECT_EQ(s.GetUiColor(41), s.GetUiColor(47)) << scheme;
    }
}

TEST_F(ColorSchemes, LightStartsAbove049) {
    QvlStudio& s = Make(3);
    struct Case {
        uint32_t base, highlight;
        uint32_t shade; // index 45 without its opacity
        uint32_t fill;  // index 24
    } cases[] = {
        // 124 / 255 = 0.486: dark, scaled up (shade from a light darkBase 0xff, fill capped).
        {0x7c0000, 0x7c7c7c, 0x720000, 0xffffff},
        // 125 / 255 = 0.490: light, scaled down (shade from a dark darkBase 0x1f, fill * 0.75).
        {0x7d0000, 0x7d7d7d, 0x640000, 0x5d5d5d},
    };
    for (const Case& c : cases) {
        s.BuildColorScheme(c.base, 0x101010, c.highlight, 0xffffff, 0);
        EXPECT_EQ(s.GetUiColor(45), c.shade | 0x60000000u) << std::hex << c.base;
        EXPECT_EQ(s.GetUiColor(24), c.fill) << std::hex << c.base;
    }
}

TEST_F(ColorSchemes, NoSchemeKeepsAnythingOfThePreviousOne) {
    QvlStudio& s = Make(1);
    const std::vector<uint8_t> quarvel = SchemeState(s);
    for (int32_t k = 2; k <= 5; ++k) {
        s.SetColorScheme(k);
        const std::vector<uint8_t> other = SchemeState(s);
        EXPECT_NE(other, quarvel) << k;
        s.SetColorScheme(1);
        EXPECT_EQ(SchemeState(s), quarvel) << "1, " << k << ", 1";
        s.SetColorScheme(k);
        EXPECT_EQ(SchemeState(s), other) << k << ", 1, " << k;
    }
}

TEST_F(ColorSchemes, ThePictureModelReadsTheTableOnceRegistered) {
    QvlStudio& s = Make(3);
    for (int32_t i = 24; i <= 29; ++i) EXPECT_EQ(QvlStudio_GetUiColor(i), 0x808080u) << i;
    QvlStudio_RegisterServices();
    ASSERT_NE(s.GetUiColor(24), 0x808080u);
    for (int32_t i = 24; i <= 29; ++i) EXPECT_EQ(QvlStudio_GetUiColor(i), s.GetUiColor(i)) << i;
}

} // namespace
