/*
 * Places the picture view and six panel windows for either platform and handles the clicks and
 * swipes that move or hide them. The input handlers change a few global state words and ask for a
 * layout; DoLayout later reads those words and picks the column or one of four alternative
 * layouts. The place functions compute plain tables and rectangles, and PlacePanels and AltLayout
 * apply them to windows. The picture view is created and made the main window before the panels
 * are placed. The state words and both buttons live outside the studio object, so they outlast it.
 */
#include "app/WimblecrawLayout.h"

#include "app/WimblecrawColorSets.h"
#include "app/WimblecrawPanels.h"
#include "paint/QvlPicEditor.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlUndo.h"
#include "platform/KivGL.h"
#include "platform/KivGrund.h"
#include "studio/QvlStudioSettings.h"
#include "ui/KivButton.h"
#include "ui/KivDesktop.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivMouseSurface.h"
#include "ui/KivPanelWindow.h"
#include "ui/KivWindow.h"

namespace wimblecraw {

int32_t gPanelSide = 0;
int32_t gPanelsHidden = 0;
// The swipe handlers can set this, while the restore button and a new studio on the alternative
// platform put it back to 0. AltLayout passes it on as the panel windows' mode.
int32_t gCollapsed = 0;
int32_t gVerticalSide = 1;

namespace {

// The studio constructed last. The free callbacks reach the studio through this pointer, so they
// must cope with null.
Studio* gStudio = nullptr;
// Both buttons are made by the first studio and reused by later ones, so the restore button keeps
// the font that first studio was given.
cKiv_SimpleButton* gFullScreenButton = nullptr;
cKiv_SimpleButton* gRestoreButton = nullptr;

constexpr int32_t kClickWindowLayer = 1000000;
constexpr int32_t kSwipeWindowLayer = 10001;
constexpr float kLargeUnitsPerCm = 0.08f;
// The front-most depth the column's buttons reach: their bevel (at most 0.008), the label
// lifted above it and a tilted button's corner.
constexpr float kColumnFrontDepth = 0.03f;
// What the colour panel leaves free above the bottom edge: the current set's label stands
// out of its row by more than half a row.
constexpr float kColumnBottomRoom = 0.025f;

// Gives each panel type a plain function with the signature PanelPlace::make needs. Filling a
// table therefore constructs no panel; that waits until PlacePanels calls the function.
template <class P> kiv::ui::Panel* Make() {
    return new P;
}

float SideX(int32_t side) {
    return side ? 0.5f : -0.5f;
}

// The more world units a centimetre spans, the smaller the screen is physically, and the larger
// its panels must be. At the limit of 0.08, a view one unit high measures 1 / 0.08 = 12.5 cm.
bool LargeUnits() {
    return KivGL_UnitsPerCm() >= kLargeUnitsPerCm;
}

void ScreenSize(float* w, float* h) {
    *w = KivGL_ViewPlane.width;
    *h = KivGL_ViewPlane.height;
}

} // namespace

// The heights stack without gaps from the top edge at 0.5: the main menu ends at 0.4325 - 0.0675 =
// 0.365, where the undo panel begins (0.3275 + 0.0375). Changing one height means moving each
// window below it. The colour panel ends at -0.155 and is lengthened later by ReflowWindows.
PanelPlaces ColumnPlaces(int32_t side) {
    const float x = SideX(side), w = 0.18f;
    return {{{kSlotMainMenu, x, 0.4325f, w, 0.135f, Make<MainMenuPanel>},
             {kSlotUndo, x, 0.3275f, w, 0.075f, Make<UndoPanel>},
             {kSlotTools, x, 0.2225f, w, 0.135f, Make<ToolsPanel>},
             {kSlotStrength, x, 0.1175f, w, 0.075f, Make<StrengthPanel>},
             {kSlotBrushes, x, 0.0125f, w, 0.135f, Make<BrushesPanel>},
             {kSlotToolColors, x, -0.105f, w, 0.1f, Make<ToolColorsPanel>}}};
}

// With a plane 1.6 wide and the eye at 1.2, the inset is 0.8 * 0.03 / 1.2 = 0.02. An eye no
// further away than the buttons' front gives 0, which also keeps a zero distance out of the
// division.
float ColumnInset(float planeWidth, float eye) {
    return eye > kColumnFrontDepth ? planeWidth / 2 * kColumnFrontDepth / eye : 0;
}

// Wide screens get a column at the panel side and ignore verticalSide and w; narrow ones get a
// band at the vertical side and ignore panelSide. The order of the entries differs between the
// tables, and PlacePanels places them in that order.
PanelPlaces AltPlaces(bool narrow, bool large, int32_t panelSide, int32_t verticalSide, float w) {
    if (!narrow) {
        const float x = SideX(panelSide);
        if (large)
            return {{{kSlotMainMenu, x, 0.4475f, 0.36f, 0.105f, Make<MainMenuPanel>},
                     {kSlotAltUndo, x, 0.33875f, 0.36f, 0.1125f, Make<UndoPanel>},
                     {kSlotTools, x, 0.190625f, 0.36f, 0.18375f, Make<ToolsPanel>},
                     {kSlotStrength, x, 0.04625f, 0.36f, 0.105f, Make<StrengthPanel>},
                     {kSlotBrushes, x, -0.090625f, 0.36f, 0.16875f, Make<BrushesPanel>},
                     {kSlotAltToolColors, x, -0.3625f, 0.36f, 0.15f, Make<ToolColorsPanel>}}};
        // Here the first five windows touch, but the colour panel starts at -0.067, below the
        // brushes' end at 0.023. The space between is left for the windows to grow into.
        return {{{kSlotMainMenu, x, 0.4625f, 0.2f, 0.075f, Make<MainMenuPanel>},
                 {kSlotAltUndo, x, 0.38f, 0.2f, 0.09f, Make<UndoPanel>},
                 {kSlotTools, x, 0.271f, 0.2f, 0.128f, Make<ToolsPanel>},
                 {kSlotStrength, x, 0.175f, 0.2f, 0.064f, Make<StrengthPanel>},
                 {kSlotBrushes, x, 0.083f, 0.2f, 0.12f, Make<BrushesPanel>},
                 {kSlotAltToolColors, x, -0.097f, 0.2f, 0.06f, Make<ToolColorsPanel>}}};
    }
    // A band along the top edge (vertical side 1) or the bottom edge, k from that edge.
    const float b = 0.95f * w;
    // Mirrors the band: k = 0.035 gives 0.465 at the top edge and -0.465 at the bottom, so one
    // table serves both sides.
    auto y = [verticalSide](float k) { return verticalSide ? 0.5f - k : -0.5f + k; };
    if (large)
        return {{{kSlotAltToolColors, 0, y(0.2f), 0.95f * w, 0.1f, Make<ToolColorsPanel>},
                 {kSlotStrength, -0.325f, y(0.035f), 0.35f * b, 0.07f, Make<StrengthPanel>},
                 {kSlotTools, -0.325f, y(0.11f), 0.35f * b, 0.08f, Make<ToolsPanel>},
                 {kSlotAltUndo, 0.045f, y(0.145f), 0.35f * b, 0.07f, Make<UndoPanel>},
                 {kSlotMainMenu, 0.045f, y(0.035f), 0.35f * b, 0.07f, Make<MainMenuPanel>},
                 {kSlotBrushes, 0.36f, y(0.075f), 0.28f * b, 0.15f, Make<BrushesPanel>}}};
    return {{{kSlotAltToolColors, 0.15f, y(0.18f), 0.7f * b, 0.15f, Make<ToolColorsPanel>},
             {kSlotStrength, -0.35f, y(0.1015f), 0.3f * b, 0.063f, Make<StrengthPanel>},
             {kSlotTools, -0.35f, y(0.1448125f), 0.3f * b, 0.023625f, Make<ToolsPanel>},
             {kSlotAltUndo, -0.05f, y(0.0525f), 0.3f * b, 0.105f, Make<UndoPanel>},
             {kSlotBrushes, 0.3f, y(0.0525f), 0.4f * b, 0.07875f, Make<BrushesPanel>},
             {kSlotMainMenu, -0.35f, y(0.035f), 0.3f * b, 0.07f, Make<MainMenuPanel>}}};
}

// The open rectangle has to match the panels of AltPlaces, or swipes over them would miss it. The
// wide widths 0.36 and 0.2 are the column's widths, and the narrow depth 0.255 is where the small
// colour panel ends (0.18 + 0.15 / 2). Collapsed, it shrinks to a square in the corner chosen by
// both sides.
Rect SwipeRect(bool narrow, bool large, int32_t collapsed, int32_t panelSide, int32_t verticalSide,
               float w, float h) {
    Rect r{};
    if (!narrow) {
        const float c = large ? 0.108f : 0.04f, d = large ? 0.36f : 0.2f;
        if (collapsed) {
            r.w = r.h = c;
            r.y = verticalSide ? h / 2 - c / 2 : -h / 2 + c / 2;
        } else {
            r.w = d, r.h = h, r.y = 0;
        }
        r.x = panelSide ? w / 2 - r.w / 2 : -w / 2 + r.w / 2;
        return r;
    }
    const float c = large ? 0.07f : 0.051f, e = large ? 0.25f : 0.255f;
    if (collapsed) {
        r.w = r.h = c;
        r.x = panelSide ? w / 2 - c / 2 : -w / 2 + c / 2;
    } else {
        r.x = 0, r.w = w, r.h = e;
    }
    r.y = verticalSide ? h / 2 - r.h / 2 : -h / 2 + r.h / 2;
    return r;
}

// --- The studio

Studio::Studio(cKiv_Font* font) : kiv::tool::qvl::QvlStudio(font), desktop_(gKiv_Desktop) {
    // Set before any window is opened, so callbacks can already find the studio through it.
    gStudio = this;
    cKiv_InterfaceGadget* g = GetPanelGadget();
    g->SetFrameTexture(3);
    g->SetButtonStyle(3, 3);
    g->SetSmallButtonStyle(3);
    g->SetHighlightStyle(3);
    if (!gFullScreenButton) {
        gFullScreenButton = new cKiv_SimpleButton;
        gFullScreenButton->SetClickSound(0);
        gFullScreenButton->SetHoverSoundFlag(0);
    }
    if (!gRestoreButton) {
        gRestoreButton = new cKiv_SimpleButton_2d(font);
        gRestoreButton->SetColorPair(0x0000ff, 0xffffff);
        gRestoreButton->SetTextColor(0xffffff);
        gRestoreButton->SetId(kScreenZoneId);
        gRestoreButton->SetCallback(OnRestoreButton);
    }
    // Without a desktop the studio opens no window, and both window pointers stay null; AltLayout
    // checks for that before it moves the swipe window.
    if (gKiv_Desktop) {
        const bool alternative = KivGrund_AltPlatformUi();
        cKiv_Window* w = nullptr;
        if (!alternative) {
            w = clickWindow_ = gKiv_Desktop->OpenWindow(DrawClickWindow);
        } else {
            gCollapsed = 0;
            w = swipeWindow_ = gKiv_Desktop->OpenWindow(DrawSwipeWindow);
            w->SetRect(0, 0, 0.25f, 0.25f);
        }
        w->SetAnimationTime(0); // nothing to animate: it takes clicks from the first frame
        w->SetHoverSound(0);
        // It shows nothing and lets keys through; clicks it does not pass on are its own.
        w->SetTransparent(1);
        w->SetPassKeys(1);
        w->SetClickThrough(0);
        w->SetLayer(alternative ? kSwipeWindowLayer : kClickWindowLayer);
    }
    // A virtual call inside a constructor runs this class's own version. It also requests a
    // layout, so a new studio needs no separate request.
    SetColorScheme(0);
}

Studio::~Studio() {
    // A newer studio may already have taken the pointer; destroying the older one must not clear
    // it.
    if (gStudio == this) gStudio = nullptr;
}

Studio* Studio::Get() {
    return gStudio;
}

// The prototype button and the bevel limit are set before the windows are laid out. The bevel
// limit of 0.008 is part of what kColumnFrontDepth allows for, so raising it means raising that
// depth too.
void Studio::DoLayout() {
    cKiv_InterfaceGadget* g = GetPanelGadget();
    cKiv_SimpleButton_3d* button = g->GetRowButton();
    button->SetTilt(uint8_t(QvlStudio_ButtonAnimation != 0));
    button->SetPush(uint8_t(QvlStudio_ButtonAnimation != 0));
    g->SetMaxBevel(0.008f);
    if (!KivGrund_AltPlatformUi()) {
        Layout();
        return;
    }
    const bool large = LargeUnits();
    if (cKiv_Desktop::IsNarrowScreen())
        large ? LayoutNarrowLarge() : LayoutNarrowSmall();
    else
        large ? LayoutWideLarge() : LayoutWideSmall();
}

void Studio::SetColorScheme(int32_t) {
    BuildColorScheme(0x303070, 0xa80060, 0x60a800, 0x20ffe0, 0);
    SetUiColor(19, 0x800080);
    cKiv_Window_Lite::SetFrameColor(0xff202020);
    cKiv_Window_Lite::SetBorderColors(0xff404040, 0xffa0a0a0);
    KivMenuColours& m = KivMenu_Colours();
    m.buttonCovered[0] = 0xb0404040, m.buttonCovered[1] = 0xff808080;
    m.buttonFront[0] = 0xa0808080, m.buttonFront[1] = 0xffa0a0a0;
    m.title = 0xffffff, m.action = 0xb09040, m.hover = 0x808080, m.marker = 0xffffff;
    m.checkText = 0xb09040, m.checkMark = 0xffffff, m.submenu = 0xb09040, m.dialog = 0xb09040;
    m.separator = 0xb09040, m.closeText = 0xffffff, m.minimiseText = 0xffffff;
    m.keepOpenText = 0x000000;
    RequestLayout();
}

// Repeated layouts do not build new panels each time: make() is called just when PlaceWindow
// returns 0 and the slot has a window. The new panel is handed straight to AttachPanels and no
// pointer to it is kept here.
void Studio::PlacePanels(const PanelPlaces& places, int32_t mode) {
    for (const PanelPlace& p : places)
        if (PlaceWindow(p.slot, p.x, p.y, p.w, p.h, mode, 0) == 0 && GetWindow(p.slot))
            AttachPanels(p.slot, p.make());
}

void Studio::Layout() {
    CreatePictureView();
    SetMainWindow(kSlotPictureView);
    const PanelPlaces places = ColumnPlaces(gPanelSide);
    PlacePanels(places, gPanelsHidden);
    // Kept on screen by PlaceWindow, then moved in by the perspective's overhang.
    const float inset = ColumnInset(KivGL_ViewPlane.width, KivGL_Projection.eye);
    // The inset is applied to the rectangle each window really got, since its table position is
    // centred on the screen's edge. The right column moves left and the left column moves right.
    for (const PanelPlace& p : places) {
        cKiv_Window_Panel* w = GetWindow(p.slot);
        if (!w) continue;
        float x, y, ww, hh;
        w->GetRect(&x, &y, &ww, &hh);
        w->SetPosition(x + (gPanelSide ? -inset : inset), y);
    }
}

void Studio::ReflowWindows() {
    if (KivGrund_AltPlatformUi()) {
        QvlStudio::ReflowWindows();
        return;
    }
    GrowMainWindow();
    // The colour panel's rows fill its window: it grows toward the bottom edge, short of it
    // by the room its tallest labels and the perspective take.
    cKiv_Window_Panel* colours = GetWindow(kSlotToolColors);
    if (!colours || colours->IsHidden()) return;
    float x, y, w, h;
    colours->GetRect(&x, &y, &w, &h);
    const float bottom = KivGL_ViewPlane.bottom + kColumnBottomRoom;
    // Grows by the distance still open, so a panel already at the limit is left alone. With the
    // plane's bottom at -0.5 the limit is -0.475, and a lower edge at -0.155 gives a growth of
    // 0.32.
    if (y - h / 2 > bottom) colours->GrowVertically(0, y - h / 2 - bottom);
}

// Panels and swipe window are computed from the same state words and screen size in one pass,
// which keeps the swipe area over the panels it controls.
void Studio::AltLayout(bool narrow, bool large) {
    float w = 0, h = 0;
    ScreenSize(&w, &h);
    CreatePictureView();
    SetMainWindow(kSlotPictureView);
    PlacePanels(AltPlaces(narrow, large, gPanelSide, gVerticalSide, w), gCollapsed);
    if (swipeWindow_) {
        const Rect r = SwipeRect(narrow, large, gCollapsed, gPanelSide, gVerticalSide, w, h);
        swipeWindow_->SetRect(r.x, r.y, r.w, r.h);
    }
}

void Studio::LayoutNarrowLarge() {
    AltLayout(true, true);
}
void Studio::LayoutWideLarge() {
    AltLayout(false, true);
}
void Studio::LayoutNarrowSmall() {
    AltLayout(true, false);
}
void Studio::LayoutWideSmall() {
    AltLayout(false, false);
}

void Studio::CreatePictureView() {
    // A picture without an undo object counts as unchanged; with one, both its undo and redo
    // counts must be zero. The fitting comes before the base class builds the view.
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    const c_QvlUndo* undo = pic ? pic->undo : nullptr;
    // A picture never changed (or changed and undone completely) fits the screen again.
    if (pic && (!undo || (undo->UndoCount() == 0 && undo->RedoCount() == 0)))
        if (c_QvlPortfolio* portfolio = c_QvlPortfolio::Get()) portfolio->OnPicLoaded(pic);
    QvlStudio::CreatePictureView();
    if (cKiv_Window_Panel* window = GetWindow(kSlotPictureView)) window->SetFramed(0);
}

cKiv_SimpleButton* FullScreenButton() {
    return gFullScreenButton;
}

cKiv_SimpleButton* RestoreButton() {
    return gRestoreButton;
}

// --- Callbacks

void DrawClickWindow(cKiv_Window* window) {
    float w = 0, h = 0;
    ScreenSize(&w, &h);
    // Set again at each draw, so the window and its zone follow a change of the view's size.
    window->SetRect(0, 0, w, h);
    if (gFullScreenButton)
        gFullScreenButton->InvisibleZone(0, 0, w, h, nullptr, kScreenZoneId, OnScreenClick, 0);
}

// A call without a window or mouse surface cannot be a plain left press, so it flips the panels as
// well.
void OnScreenClick(cKiv_Window* window, KivMouseZone*) {
    cKiv_MouseSurface* surface = window ? window->GetMouseSurface() : nullptr;
    if (surface && surface->IsPlainLeftPress()) {
        surface->SetPassOn(1);
        return;
    }
    gPanelsHidden = !gPanelsHidden;
    RequestStudioLayout();
}

void OnRestoreButton(cKiv_Window*, KivMouseZone*) {
    gCollapsed = 0;
    RequestStudioLayout();
}

void DrawSwipeWindow(cKiv_Window* window) {
    int32_t state = 0, event = 0;
    window->GetState(&state, &event);
    // The drags are bound on the opened event rather than at each draw.
    if (event == kKivWindowEventOpened) {
        window->BindDragX(OnSwipeHorizontal, -1, 1);
        window->BindDragY(OnSwipeVertical, -1, 1);
    }
    if (!gCollapsed || !gRestoreButton) return;
    float w = 0, h = 0;
    window->GetSize(&w, &h);
    // The flat kind turns lighting and depth writes off and blending on around its draw.
    gRestoreButton->SetSize(w, h, 0);
    // The button object is shared and outlives this draw, so the height's second argument is
    // raised for the \"+\" and put back to 1 afterwards.
    gRestoreButton->SetHeight(h, 2.5f);
    gRestoreButton->DrawWithLabel("+", nullptr, 0);
    gRestoreButton->SetHeight(h, 1);
}

// On a narrow screen, a swipe toward the edge where the band lies toggles it, and one toward the
// other edge moves it without changing gCollapsed: with the band at the top, -1 toggles and 1
// moves it down. On a wide screen a vertical swipe collapses the column, and its direction picks
// the restore button's corner.
void OnSwipeVertical(cKiv_Window*, int32_t value) {
    const int32_t v = value == -1 ? 1 : 0;
    if (cKiv_Desktop::IsNarrowScreen()) {
        if (v == gVerticalSide) gCollapsed = !gCollapsed;
    } else {
        gCollapsed = 1;
    }
    gVerticalSide = v;
    RequestStudioLayout();
}

// The counterpart of OnSwipeVertical with the screen shapes exchanged: a wide column toggles or
// changes sides, while a narrow band collapses into the left or right corner. A column on the
// right toggles on 1 and moves left on -1.
void OnSwipeHorizontal(cKiv_Window*, int32_t value) {
    const int32_t h = value != -1 ? 1 : 0;
    if (cKiv_Desktop::IsNarrowScreen()) {
        gCollapsed = 1;
    } else if (h == gPanelSide) {
        gCollapsed = !gCollapsed;
    }
    gPanelSide = h;
    RequestStudioLayout();
}

void RequestStudioLayout() {
    if (gStudio) gStudio->RequestLayout();
}

} // namespace wimblecraw
