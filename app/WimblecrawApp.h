// The top-level drawing application: its start function, the launch that creates every
// central object in a fixed order, and the callbacks the engine and the desktop run for
// frames, activation, keys, system menu commands, quitting and shutdown. Main thread only.
#pragma once

#include "foundation/KivApp.h"
#include "foundation/KivHandle.h"
#include "studio/QvlCursorPairs.h"
#include "studio/QvlStudio.h"
#include "ui/KivMouseZone.h"

#include <cstdint>
#include <string>
#include <vector>

class cKiv_Desktop;
class cKiv_Font;
class cKiv_InterfaceGadget;
class cKiv_InterfaceShape;
class cKiv_Keyboard;
class cKiv_SimpleButton;
class cKiv_TextDisplay_SpriteQuad;
class cKiv_Window;
class cKivGrund_SysMenu;
class cQvl_Export;
class cQvl_Import;
struct KivSysMenuItem;
struct QvlSaveFailure;

namespace wimblecraw {

// The application hook of the painting application: releases the picture view's textures
// and frees the portfolio's caches.
class App : public kivlane::app::App {
public:
    void ReleaseResources() override;
};

// --- Start and the callbacks (WimblecrawStart.cpp, WimblecrawCallbacks.cpp)

// Called by main before the event loop: the window fraction 0.71, the application object,
// then the engine start with the launch and shutdown callbacks.
void Start();
// The launch callback: run once when launching has finished.
void Launch();
// The shutdown callback: deletes the application identity.
void OnShutdown();
// The frame function: once per frame after launching; never blocks.
void OnFrame();
// The activation callback (1 active, 0 inactive); ignored while a call is running.
void OnActivation(int32_t active);
// The desktop's key hook: 1 when the key was used.
int32_t OnKey(cKiv_Desktop* desktop, cKiv_Keyboard* keyboard);
// The desktop's quit callback: 0 holds the quit when the drawing, the portfolio header or,
// once those are saved, the settings could not be saved, and asks what to do
// (WimblecrawQuitQuestion.cpp), active or not; a quit that ends with work unsaved sets the
// exit status kUnsavedExitStatus. The undo files go only when the quit goes on.
int32_t OnQuit();
constexpr int kUnsavedExitStatus = 2;
// The shell's entry for a display or a window gone from under the program: the drawing, the
// portfolio header and the settings saved without the display, the undo files and the
// clipboard gone as a quit's; kKivDisplayLostExitStatus, or kUnsavedExitStatus with a line
// on standard error when something could not be saved.
int OnDisplayLost();
void DrawBackgroundWindow(cKiv_Window* window);
// Saves the current drawing and the portfolio header; the drawing stays loaded. A failure
// is told in a message box once: the same failure again, with no save gone through since,
// is not told again, nor while the quit's question is open.
void SaveCurrentDrawing();

// --- The question of a quit whose save failed (WimblecrawQuitQuestion.cpp)

// Opens the question on what the quit could not save and why, or brings the open one up to
// date: try again, quit anyway, or cancel the quit. An inactive desktop is made active, so
// that it draws the question.
void AskAboutUnsavedWork(const QvlSaveFailure& failure);
// The words the question shows (or showed last), and the failure they tell.
const std::string& UnsavedWorkQuestionText();
const QvlSaveFailure& UnsavedWorkFailure();
// The dialog's content and its buttons: "Try Again" quits again (held again when the save
// fails again), "Quit Anyway" quits without saving; Cancel only closes the question.
void DrawUnsavedWorkQuestion(cKiv_Window* window);
void TryAgainAction(cKiv_Window* window, KivMouseZone* zone);
void QuitAnywayAction(cKiv_Window* window, KivMouseZone* zone);
// Whether "Quit Anyway" was chosen since the last call: that quit saves nothing and ends
// with kUnsavedExitStatus.
bool TakeQuitAnyway();
void HideAction(cKiv_Window* window, KivMouseZone* zone);
void QuitAction(cKiv_Window* window, KivMouseZone* zone);
void OpenWorkInProgressMenu(KivSysMenuItem* item, const char* selector, void* sender);
void OnSystemMenuCommand(KivSysMenuItem* item, const char* selector, void* sender);
void ApplySoundSetting();

// --- The Data folder (WimblecrawDataCheck.cpp)

// A file of the Data folder that cannot serve: its name, what is wrong with it ("is
// missing", "cannot be read or is damaged") and what the user would not see without it.
struct DataFileLack {
    const char* name;
    const char* trouble;
    const char* without;
};
// What is wrong with the file `name` of the Data folder `folder` that did not serve.
const char* DataFileTrouble(const std::string& folder, const char* name);
// The fonts' glyph strips of the Data folder `folder` that are missing, unreadable, cut short
// or hold fewer cells than their font's map draws.
std::vector<DataFileLack> FontsLackingIn(const std::string& folder);
// Before the home is touched: true when the Data folder holds both fonts, whose decoded strips
// it keeps for LoadFontStrips; else tells which file lacks, naming the folder, on standard
// error and in the shell's own box (which needs no font of the program's) and answers false:
// the start must end.
bool DataFolderServesTheStart();
// Cuts the fonts' cells (either font may be null): from the strips the start's check kept,
// which are then freed, so that no strip is decoded twice; without them (a launch with no
// check, a second call) from the Data folder's files.
void LoadFontStrips(cKiv_Font* text, cKiv_Font* icons);
// Tells once on standard error that the file `name` of the Data folder did not serve, naming
// the folder, and what stands `instead`.
void TellDataFileLacking(const char* name, const char* instead);

// --- Textures (WimblecrawTextures.cpp)

// The w x h frames of a one-byte-per-pixel file. A file of 8 x w x h bytes is used as it is;
// one of 3 x 8 x w x h (three bytes per pixel) is converted to one byte per pixel and written
// back once (a failed write is harmless). Anything else, a missing file included, gives a
// generated block of 8 frames (`generated` then set, when given). Null only when memory is
// short.
KivHandle LoadByteTexture(int32_t w, int32_t h, const char* fileName, bool* generated = nullptr);
// The colour material frames as 3-byte RGB pixels, 128 x 128 each, one below another: only
// from a whole JPEG (not cut short) that decodes 128 wide and at least 7 frames tall; null
// otherwise.
KivHandle LoadMaterialFrames(const char* fileName);
void LoadTextures();
void OnGlReady();

constexpr int32_t kUiTextureCount = 128;
constexpr int32_t kGreyTextureFrames = 8;
constexpr int32_t kMaterialTextureFirst = 100;
constexpr int32_t kMaterialTextureCount = 6;
constexpr int32_t kTextureSide = 128;
// Texture names shared by the text display, the layout builders and the studio, and the
// palette panels' cursor pairs: the studio owns them, the launch fills them.
using ::FillCursorPair;
using ::PickCursorPair;
using ::UiTextureTable;
static_assert(sizeof(::UiTextureTable) / sizeof(::UiTextureTable[0]) == kUiTextureCount);

// --- The single instances and state of the launch

App* GetApp();
cKiv_Font* TextFont();
cKiv_Font* IconFont();
cKiv_Window* BackgroundWindow();
cKiv_TextDisplay_SpriteQuad* SharedTextDisplay();
cKiv_InterfaceGadget* TemplateGadget();
cKiv_InterfaceShape* BoxShape();
cKiv_SimpleButton* PrototypeButton();
cKiv_SimpleButton* InvisibleZoneButton();
cKivGrund_SysMenu* FileMenu();
cKivGrund_SysMenu* EditMenu();
// 1 from the launch's end on: the settings are written from then on.
bool LaunchFinished();
// 1 once the launch has returned: activation changes count from then on.
bool LaunchReturned();
// Seconds between the two latest frames (0 on the first).
double FrameDelta();
// The launch time: whole seconds since the reference date; [0] is read from the file (the
// previous launch's), [1] written to it.
extern uint32_t gLaunchTime[2];
// 1: sound on. No control changes it.
extern uint8_t gSoundOn;

// For tests: forgets the single instances the launch made (they are left to the process);
// the second marks the launch finished without running it.
void ResetForTests();
void MarkLaunchFinishedForTests();
// The frame clock, the activation guard and what leaving the window told, as at start.
void ResetFrameClockForTests();

} // namespace wimblecraw
