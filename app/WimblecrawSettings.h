// The drawing application's settings: one table of records over plain variables, written to
// "DATA2.BIN" under Application Support/"Kivlane/Wbc" at quit and whenever the slot list
// changes, and read once at launch.
// Records 3, 4, 1, the full-screen wish and the window hold copies exchanged with their
// owners around the file; every other record points at its owner's live variable.
#pragma once

#include "foundation/KivSettings.h"
#include "picture/QvlSaveFailure.h"

#include <cstdint>

namespace wimblecraw {

constexpr char kSettingsFile[] = "DATA2.BIN";
constexpr char kSettingsFolder[] = "Kivlane/Wbc";
constexpr uint32_t kFullscreenTag = 1000000002;
constexpr uint32_t kWindowTag = 1000000003;

// The copy records.
struct SettingsCopies {
    uint8_t viewAndToolBox[4]; // sub-pixel coords, zoomer magnification, split-off, split-on
    uint8_t ui[4];             // colour scheme, button animation
    int32_t version[4];        // running version and sub-version, then the last seen
    int32_t fullscreen;        // -1 none stored, 0 windowed, 1 full screen
    int32_t window[5];         // flags (bit 0 zoomed), left, top, width, height
};
extern SettingsCopies gSettingsCopies;
// The first-run tip flag of the alternative table.
extern int32_t gFirstRunTipShown;

// The table of this platform and the alternative one; each ends with tag 0.
const KivSettingsEntry* SettingsTable();
const KivSettingsEntry* AltSettingsTable();

// Creates the settings object over the table for the platform (once).
void CreateSettings(bool alternative);
// Writes the file once the launch has finished; nothing before. False when its folder could
// not be entered or made or the file not written: KivFil_FirstFailure then says why.
bool SaveSettings();
// Writes the file with the values as they are (the slot list's own writes, as its ids change):
// the current drawing is given no slot first. The ids count as kept once the file holds them.
bool WriteSettings();
// What a failed write of the file (KivFil_FirstFailure) could not save and why, as the quit's
// question and the slot list's message tell it.
QvlSaveFailure SettingsFailure();
// Reads the file (the current folder is the settings folder); nonzero when a valid file was
// read. Every value read is checked.
int32_t LoadSettings();
// Enters the settings folder and reads the file there. Where the folder cannot be reached (a
// drive that is not there), the file it holds is unknown to this run: a write then leaves a
// file it finds there alone rather than put this run's defaults over the user's settings.
void LoadSettingsAtStart();
// Brings every value the file gave into its range.
void SanitiseSettings();

} // namespace wimblecraw
