#include "app/WimblecrawSettings.h"

#include "app/WimblecrawApp.h"
#include "app/WimblecrawColorSets.h"
#include "app/WimblecrawLayout.h"
#include "app/WimblecrawPanels.h"
#include "app/WimblecrawPortfolio.h"
#include "app/WimblecrawToolChoice.h"
#include "foundation/KivAppInfo.h"
#include "foundation/KivFil.h"
#include "paint/QvlPicEditor.h"
#include "paint/QvlToolBox.h"
#include "platform/KivGrund.h"
#include "studio/QvlStudioSettings.h"

#include <algorithm>
#include <iterator>
#include <cmath>

namespace wimblecraw {

SettingsCopies gSettingsCopies = {{0, 0, 0, 0}, {3, 1, 0, 0}, {0, 0, 0, 0}, -1, {0, 0, 0, 0, 0}};
int32_t gFirstRunTipShown = 0;

namespace {

constexpr const void* kSame = kKivSettings_SameVariable;
constexpr int32_t kVersion = 100, kSubVersion = 0;
constexpr uint32_t kLaunchTimeTag = 2;
cKiv_Settings* gSettings = nullptr;
// The start could not reach the settings folder, so a file found there later is not this run's.
bool gSettingsFileUnknown = false;

#define WBC_ROW(tag, variable, count, size)                                                        \
    { tag, variable, kSame, count, size }
#define WBC_COLOUR_SETS                                                                            \
    WBC_ROW(15, ColorSets::colors[0], 256, 4), WBC_ROW(16, ColorSets::colors[1], 256, 4),          \
        WBC_ROW(17, ColorSets::colors[2], 256, 4), WBC_ROW(18, ColorSets::colors[3], 256, 4),      \
        WBC_ROW(19, ColorSets::colors[4], 256, 4)

// The launch time is written from this launch and read into the previous one's.
const KivSettingsEntry kTable[] = {
    {kLaunchTimeTag, &gLaunchTime[0], &gLaunchTime[1], 1, 0},
    WBC_ROW(3, gSettingsCopies.viewAndToolBox, 4, 1),
    WBC_ROW(4, gSettingsCopies.ui, 4, 1),
    WBC_ROW(1, gSettingsCopies.version, 4, 4),
    WBC_ROW(kFullscreenTag, &gSettingsCopies.fullscreen, 1, 4),
    WBC_ROW(kWindowTag, gSettingsCopies.window, 5, 4),
    {5, WipSlots::ids, WipSlots::listed, 10, 4},
    WBC_COLOUR_SETS,
    WBC_ROW(13, ColorSets::selected, 10, 4),
    WBC_ROW(14, &ColorSets::current, 1, 4),
    WBC_ROW(9, &gCurrentToolId, 1, 4),
    WBC_ROW(118, &gLastColorToolId, 1, 4),
    WBC_ROW(10, &gBrushSizeIndex, 1, 4),
    WBC_ROW(12, &gStrength, 1, 4),
    WBC_ROW(116, &gPanelSide, 1, 4),
    {0, nullptr, nullptr, 0, 0},
};

const KivSettingsEntry kAltTable[] = {
    {kLaunchTimeTag, &gLaunchTime[0], &gLaunchTime[1], 1, 0},
    WBC_ROW(3, gSettingsCopies.viewAndToolBox, 4, 1),
    WBC_ROW(4, gSettingsCopies.ui, 4, 1),
    WBC_ROW(1, gSettingsCopies.version, 4, 4),
    {5, WipSlots::ids, WipSlots::listed, 10, 4},
    WBC_COLOUR_SETS,
    WBC_ROW(13, ColorSets::selected, 10, 4),
    WBC_ROW(14, &ColorSets::current, 1, 4),
    WBC_ROW(9, &gCurrentToolId, 1, 4),
    WBC_ROW(118, &gLastColorToolId, 1, 4),
    WBC_ROW(10, &gBrushSizeIndex, 1, 4),
    WBC_ROW(12, &gStrength, 1, 4),
    WBC_ROW(11, &gFirstRunTipShown, 1, 4),
    WBC_ROW(116, &gPanelSide, 1, 4),
    WBC_ROW(117, &gVerticalSide, 1, 4),
    {0, nullptr, nullptr, 0, 0},
};

#undef WBC_COLOUR_SETS
#undef WBC_ROW

bool EnterSettingsFolder() {
    if (!KivFil_SelectFolder(kKivFolder_AppSupport2)) return false;
    // With both folders moved under the run, the path's folder may be another run's.
    if (!KivGrund_DataFolderInPlace()) return KivFil_ChangeDir(nullptr, false);
    return KivFil_ChangeDir(kSettingsFolder, true);
}

// The live values into the copy records: what the file does not hold keeps them.
void CopyLiveValues() {
    SettingsCopies& c = gSettingsCopies;
    if (cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal()) {
        c.viewAndToolBox[0] = uint8_t(view->GetSubPixelCoords());
        c.viewAndToolBox[1] = uint8_t(std::clamp(view->zoomerMagnification, 0, 255));
    }
    if (cKiv_ToolBox* box = cKiv_ToolBox::GetGlobal()) {
        c.viewAndToolBox[2] = uint8_t(box->complementSplitOff != 0);
        c.viewAndToolBox[3] = uint8_t(box->complementSplitOn != 0);
    }
    c.ui[0] = uint8_t(std::clamp(QvlStudio_ColorScheme, 0, 255));
    c.ui[1] = uint8_t(QvlStudio_ButtonAnimation != 0);
    c.fullscreen = KivGrund_GetFullscreenWish() ? 1 : 0;
    c.window[0] = KivGrund_IsZoomed() ? c.window[0] | 1 : c.window[0] & ~1;
    KivGrund_GetWindowRect(&c.window[1], &c.window[2], &c.window[3], &c.window[4]);
    c.version[0] = kVersion, c.version[1] = kSubVersion;
}

int32_t NearestStrength(int32_t s) {
    static constexpr int32_t kStrengths[] = {25, 50, 75, 100};
    int32_t best = 100;
    for (int32_t k : kStrengths)
        if (std::abs(int64_t(k) - s) < std::abs(int64_t(best) - s)) best = k;
    return best;
}

} // namespace

const KivSettingsEntry* SettingsTable() {
    return kTable;
}

const KivSettingsEntry* AltSettingsTable() {
    return kAltTable;
}

void CreateSettings(bool alternative) {
    if (!gSettings) gSettings = new cKiv_Settings(alternative ? kAltTable : kTable, kSettingsFile);
}

bool SaveSettings() {
    if (!LaunchFinished() || !gSettings) return true;
    // The current drawing keeps the slot it is named after, so a later start lists it.
    WipSlots::TakeSlot(c_QvlPortfolio::CurrentPic());
    return WriteSettings();
}

bool WriteSettings() {
    if (!LaunchFinished() || !gSettings) return true;
    CopyLiveValues();
    WipSlots::ListForWrite();
    KivFil_ClearFailure();
    if (!EnterSettingsFolder()) return false;
    // The drawings are saved; the slot list heals at the next start that reads this file.
    if (gSettingsFileUnknown && KivFil_Exists(kSettingsFile)) return true;
    // A file that holds these values already (but for this launch's time) loses nothing where
    // it cannot be written: a full disk with nothing changed since the start.
    if (!gSettings->Write() && !gSettings->FileHolds(kLaunchTimeTag)) return false;
    gSettingsFileUnknown = false;
    WipSlots::MarkWritten();
    return true;
}

QvlSaveFailure SettingsFailure() {
    const c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    QvlSaveFailure failure;
    failure.reason = KivFil_FirstFailure();
    failure.inTheWay = KivFil_FirstFailurePath();
    failure.settings = true;
    failure.homeUnset = portfolio && portfolio->HomeUnsetAtStart();
    return failure;
}

void LoadSettingsAtStart() {
    gSettingsFileUnknown = !EnterSettingsFolder();
    if (!gSettingsFileUnknown) LoadSettings();
}

void SanitiseSettings() {
    ColorSets::current = std::clamp(ColorSets::current, 0, ColorSets::kSets - 1);
    for (int32_t& s : ColorSets::selected) s = std::clamp(s, -1, ColorSets::kColors - 1);
    // A colour with any channel that is not a number is nobody's choice: it becomes black.
    for (auto& set : ColorSets::colors)
        for (auto& colour : set)
            if (!std::all_of(std::begin(colour), std::end(colour),
                             [](float v) { return std::isfinite(v); })) {
                colour[0] = colour[1] = colour[2] = 0;
                colour[3] = 1;
            }
    gBrushSizeIndex = std::clamp(gBrushSizeIndex, 0, kBrushSizes - 1);
    gStrength = NearestStrength(gStrength);
    gPanelSide = gPanelSide != 0 ? 1 : 0;
    gVerticalSide = gVerticalSide != 0 ? 1 : 0;
    SettingsCopies& c = gSettingsCopies;
    if (c.fullscreen < -1 || c.fullscreen > 1) c.fullscreen = -1;
    if (c.ui[0] < 1 || c.ui[0] > 5) c.ui[0] = 3;
    c.ui[1] = c.ui[1] != 0;
    c.viewAndToolBox[0] = c.viewAndToolBox[0] != 0;
    c.viewAndToolBox[2] = c.viewAndToolBox[2] != 0;
    c.viewAndToolBox[3] = c.viewAndToolBox[3] != 0;
}

int32_t LoadSettings() {
    if (!gSettings) return 0;
    CopyLiveValues();
    // The full-screen wish counts only when the file holds one.
    gSettingsCopies.fullscreen = -1;
    const int32_t read = gSettings->Read() ? 1 : 0;
    WipSlots::MarkKept();
    if (gKiv_AppInfo)
        gKiv_AppInfo->CheckVersion(&gSettingsCopies.version[2], &gSettingsCopies.version[3]);
    if (!read) return 0;
    SanitiseSettings();
    const SettingsCopies& c = gSettingsCopies;
    // The platform keeps the rectangle on the display and at least 240 x 240.
    KivGrund_SetWindowRect(c.window[1], c.window[2], c.window[3], c.window[4]);
    KivGrund_SetZoomed((c.window[0] & 1) != 0);
    if (cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal()) {
        view->SetSubPixelCoords(c.viewAndToolBox[0]);
        if (c.viewAndToolBox[1] != 0) view->zoomerMagnification = c.viewAndToolBox[1];
    }
    QvlStudio_ColorScheme = c.ui[0];
    QvlStudio_ButtonAnimation = c.ui[1];
    return read;
}

} // namespace wimblecraw
