/*
 * Brings the drawing program up and holds the objects the rest of it shares, such as fonts,
 * desktop, template gadget, buttons and menus. Start hands the platform Launch and OnShutdown;
 * Launch then builds everything in a fixed order, later steps using what earlier ones left in the
 * file-level pointers. Other files read those pointers through the plain getters, which give null
 * until the step concerned has run. Two flags mark progress: one opens the settings file for
 * writing, the other is set as Launch's last act.
 */
#include "app/WimblecrawApp.h"

#include "app/WimblecrawPortfolio.h"
#include "app/WimblecrawSettings.h"
#include "app/WimblecrawToolBox.h"
#include "foundation/KivAppInfo.h"
#include "foundation/KivFil.h"
#include "foundation/KivTime.h"
#include "paint/QvlFxBox.h"
#include "paint/QvlPicEditor.h"
#include "picture/QvlExport.h"
#include "picture/QvlImport.h"
#include "picture/QvlMath.h"
#include "platform/KivGL.h"
#include "platform/KivGrund.h"
#include "platform/KivInput.h"
#include "platform/KivSysMenu.h"
#include "studio/QvlMenuActions.h"
#include "studio/QvlStudio.h"
#include "studio/QvlStudioSettings.h"
#include "studio/QvlUndoRedo.h"
#include "ui/KivButton.h"
#include "ui/KivDesktop.h"
#include "ui/KivFont.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivInterfaceShape.h"
#include "ui/KivSoundBank.h"
#include "ui/KivTextDisplay.h"
#include "ui/KivWindow.h"

#include <cstring>

namespace wimblecraw {

// Slot 0 is this launch's time, the one written to the settings file; slot 1 receives the time
// read from it, that of the launch before.
uint32_t gLaunchTime[2] = {0, 0};
uint8_t gSoundOn = 1;

namespace {

// WimblecrawSettings.cpp has its own pair for the file's version record: change both together.
constexpr int32_t kVersion = 100, kSubVersion = 0;
// The name-and-version text: the digits are written behind "Wimblecraw v" at the start.
char gTitle[] = "Wimblecraw v0.0.0";
// sizeof counts the closing zero, hence the minus one: 12, the index of the first digit.
constexpr size_t kTitleDigits = sizeof("Wimblecraw v") - 1;

App* gApp = nullptr;
// While this is false, SaveSettings and WriteSettings return true without touching the file, so a
// half-built program cannot put its defaults over stored values.
bool gLaunchFinished = false;
bool gLaunchReturned = false;
cKiv_Font* gTextFont = nullptr;
cKiv_Font* gIconFont = nullptr;
cKiv_Window* gBackgroundWindow = nullptr;
cKiv_TextDisplay_SpriteQuad* gTextDisplay = nullptr;
cKiv_InterfaceGadget* gTemplateGadget = nullptr;
cKiv_InterfaceShape* gBoxShape = nullptr;
cKiv_SimpleButton* gPrototypeButton = nullptr;
cKiv_SimpleButton* gInvisibleButton = nullptr;
cKivGrund_SysMenu* gFileMenu = nullptr;
cKivGrund_SysMenu* gEditMenu = nullptr;
const KivCursorPair kDefaultCursorPair = {0, -1};

// Overwrites positions 0, 2 and 4 and leaves the dots between them: 100 gives "1.0.0", 123 would
// give "1.2.3". Each place holds one digit, so the range is 0 to 999; 1000 would show as "0.0.0".
void WriteVersion(char* digits, int32_t version) {
    digits[0] = char('0' + version / 100 % 10);
    digits[2] = char('0' + version / 10 % 10);
    digits[4] = char('0' + version % 10);
}

void CreateFonts() {
    gTextFont = new cKiv_Font;
    gTextFont->SetGlyphs(KivFont_TextCharMap(), kKivFontMapFirst, kKivFontMapCount);
    gIconFont = new cKiv_Font;
    gIconFont->SetGlyphs(KivFont_IconCharMap(), kKivFontMapFirst, kKivFontMapCount);
}

void CreateDesktop() {
    auto* desktop = new cKiv_Desktop(gTextFont);
    desktop->SetQuitCallback(OnQuit);
    desktop->SetAnimationTime(0);
    desktop->SetKeyHook(OnKey);
    desktop->SetManageFrame(1);
    desktop->SetClearEachFrame(1);
    desktop->SetIdleSleep(1);
    gBackgroundWindow = desktop->OpenWindow(DrawBackgroundWindow);
    gBackgroundWindow->SetLayer(0);
    desktop->SetDefaultCursorPair(&kDefaultCursorPair);
    static const char* const kCursors[] = {"cross1515", "fill0661", "pick0860", nullptr};
    desktop->LoadCursors(kCursors);
    // These numbers follow the order of kCursors counted from one: "fill0661" is second,
    // "pick0860" third. Reordering the list means changing them too.
    FillCursorPair.normal = 2;
    PickCursorPair.normal = 3;
    KivInput_SelectCursor(0);
}

void CreateTextAndGadget() {
    // Cleared before the callback is registered: OnGlReady puts the texture names into this same
    // table, and a later clear would lose them. The callback also needs both fonts to exist.
    std::memset(UiTextureTable, 0, sizeof UiTextureTable);
    KivGL_SetReadyCallback(OnGlReady);
    gTextDisplay = new cKiv_TextDisplay_SpriteQuad(0xffffff, UiTextureTable, 1, 0.08f, 0.04f);
    gTextDisplay->SetFont(gTextFont);
    gTemplateGadget = new cKiv_InterfaceGadget(gTextFont);
    gTemplateGadget->SetTextureTables(KivTextureTable(UiTextureTable, kUiTextureCount), {});
    gTemplateGadget->SetFrameTexture(5);
    gTemplateGadget->SetCaptionColours(0x209040, 0x209040);
    gTemplateGadget->SetButtonStyle(3, 0);
    gTemplateGadget->SetSmallButtonStyle(3);
    gTemplateGadget->SetTitleTextColour(0xffff00);
    gTemplateGadget->SetBodyTextColour(0xffffff);
    gTemplateGadget->SetBodyTextHeight(0.02f);
}

void CreateSettingsAndLoad(bool alternative) {
    CreateSettings(alternative);
    // Set before the load, because LoadSettings copies the live value into its record first: a
    // file without that record then leaves the animation on.
    QvlStudio_ButtonAnimation = 1;
    LoadSettingsAtStart();
    // -1 means the file held no wish, so the platform's own state stands; a stored 0 is applied
    // just as 1 is.
    if (gSettingsCopies.fullscreen != -1) KivGrund_SetFullscreen(gSettingsCopies.fullscreen);
}

void CreateSoundsAndButtons() {
    // Loading the settings moved the current folder to the settings folder, so the data folder is
    // selected again for the sounds.
    KivFil_SelectFolder(kKivFolder_Data);
    static const KivSoundListEntry kSounds[] = {
        {"TARGET.AVR", 0.025, 3.0}, {"Klink.WAV", 0.05, 1.0}, {nullptr, 0, 0}};
    for (const char* silent : gKiv_Desktop->GetSoundBank()->Load(kSounds))
        TellDataFileLacking(silent, "the program runs without that sound");
    gBoxShape = new cKiv_InterfaceShape;
    gPrototypeButton = new cKiv_SimpleButton;
    gPrototypeButton->SetClickSound(0);
    gInvisibleButton = gPrototypeButton->Clone();
    gInvisibleButton->SetFiresWhileHeld(1);
    gInvisibleButton->SetHoverSoundFlag(0);
}

void CreateToolBox() {
    auto* box = new ToolBox;
    box->Init();
    // The picture model ends strokes, frees tip tables and asks for pending input through it.
    QvlToolBox_RegisterServices();
    // LoadSettings ran before this box existed and hands these two flags to nobody, so they are
    // fetched from the copies here.
    box->complementSplitOff = gSettingsCopies.viewAndToolBox[2];
    box->complementSplitOn = gSettingsCopies.viewAndToolBox[3];
}

void BuildSystemMenus() {
    gFileMenu = new cKivGrund_SysMenu;
    gFileMenu->Init();
    gFileMenu->SetTitle("File");
    // The cast only fits Create into the parameter's type; it has to be cast back to its own type
    // before it is called.
    gFileMenu->AddItemWithParam(OpenWorkInProgressMenu,
                                reinterpret_cast<void (*)()>(WorkInProgressMenu::Create), 0,
                                "Work In Progress...", 0, 0);
    gFileMenu->AddSeparator(0);
    gFileMenu->AddItem(OnSystemMenuCommand, nullptr, "Export The Drawing", 326, 0);
    gFileMenu->AddToMenuBar();
    gEditMenu = new cKivGrund_SysMenu;
    gEditMenu->Init();
    gEditMenu->SetTitle("Edit");
    gEditMenu->AddItem(QvlUndoRedoMenuItem, nullptr, "Undo", kQvlCommandUndo, 'z');
    gEditMenu->AddItem(QvlUndoRedoMenuItem, nullptr, "Redo", kQvlCommandRedo, 'Z');
    gEditMenu->AddSeparator(0);
    gEditMenu->AddItem(OnSystemMenuCommand, nullptr, "Clear The Drawing", 325, 0);
    gEditMenu->AddToMenuBar();
}

} // namespace

void App::ReleaseResources() {
    if (cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal()) view->ReleaseTextures();
    if (c_QvlPortfolio* portfolio = c_QvlPortfolio::Get()) portfolio->FreeCaches();
}

void Start() {
    // Done first, since the platform gets this buffer as its title just below.
    WriteVersion(gTitle + kTitleDigits, kVersion);
    KivGrund_SetWindowScreenFraction(0.71f);
    if (!gApp) gApp = new App;
    KivGrund_Start(gTitle, Launch, OnShutdown);
    KivGrund_SetSingleRun(kKivFolder_AppSupport2, kSettingsFolder, "Wimblecraw");
    KivGrund_SetSingleRunDrawings(kKivFolder_AppSupport, kPortfolioFolder);
}

// The order matters. Fonts precede the desktop and text display that take them. The app info and
// the picture view precede the settings, as LoadSettings checks the version with one and sets the
// zoomer on the other. The tool box follows the settings because it starts from their copies.
void Launch() {
    InitMathTables(gTitle);
    const bool alternative = KivGrund_AltPlatformUi();
    auto* info = new cKiv_AppInfo("Wimblecraw", "Wbc", kVersion, kSubVersion);
    info->SetKind(2);
    // Both slots start at now, so without a settings file the previous launch reads as this one
    // rather than as zero.
    gLaunchTime[0] = gLaunchTime[1] = KivTime_SecondsSinceReference();
    KivGrund_SetActivationCallback(OnActivation);
    KivFil_SelectFolder(kKivFolder_Data);
    CreateFonts();
    CreateDesktop();
    CreateTextAndGadget();
    // The alternative platform's splash joins here; this platform has none.
    (new cQvl_PicEditor)->SetUseWholeDesktop(1);
    CreateSettingsAndLoad(alternative);
    CreateSoundsAndButtons();
    CreateToolBox();
    new cQvl_FxBox;
    ApplySoundSetting();
    // Set once the settings are read and the tool box has its flags, yet before the portfolio is
    // made, so a slot list write from then on reaches the file.
    gLaunchFinished = true;
    (new Portfolio)->CreateFilterFactory();
    new cQvl_Import(true);
    new cQvl_Export(true);
    QvlStudio_RegisterServices();
    kiv::tool::qvl::QvlStudio_SetAppHooks(HideAction, QuitAction);
    BuildSystemMenus();
    gLaunchReturned = true;
}

// Clearing the pointer makes a second call harmless and keeps LoadSettings' null check true.
void OnShutdown() {
    delete gKiv_AppInfo;
    gKiv_AppInfo = nullptr;
}

App* GetApp() {
    return gApp;
}
cKiv_Font* TextFont() {
    return gTextFont;
}
cKiv_Font* IconFont() {
    return gIconFont;
}
cKiv_Window* BackgroundWindow() {
    return gBackgroundWindow;
}
cKiv_TextDisplay_SpriteQuad* SharedTextDisplay() {
    return gTextDisplay;
}
cKiv_InterfaceGadget* TemplateGadget() {
    return gTemplateGadget;
}
cKiv_InterfaceShape* BoxShape() {
    return gBoxShape;
}
cKiv_SimpleButton* PrototypeButton() {
    return gPrototypeButton;
}
cKiv_SimpleButton* InvisibleZoneButton() {
    return gInvisibleButton;
}
cKivGrund_SysMenu* FileMenu() {
    return gFileMenu;
}
cKivGrund_SysMenu* EditMenu() {
    return gEditMenu;
}
bool LaunchFinished() {
    return gLaunchFinished;
}
bool LaunchReturned() {
    return gLaunchReturned;
}

// Opens settings writes without a launch, provided CreateSettings has run.
void MarkLaunchFinishedForTests() {
    gLaunchFinished = gLaunchReturned = true;
}

// Forgets the pointers without deleting the objects. gApp, the launch times and the sound flag
// keep their values.
void ResetForTests() {
    gLaunchFinished = gLaunchReturned = false;
    gTextFont = gIconFont = nullptr;
    gBackgroundWindow = nullptr;
    gTextDisplay = nullptr;
    gTemplateGadget = nullptr;
    gBoxShape = nullptr;
    gPrototypeButton = gInvisibleButton = nullptr;
    gFileMenu = gEditMenu = nullptr;
}

} // namespace wimblecraw
