// The menu window: a floating column of rows between a title bar and a bottom bar, showing a
// menu list made by a factory or a static table of entries. A row is a hit zone (ids 1, 2,
// ... by position); the window sizes itself to its rows (scaled down to fit, never clipped),
// can be dragged (which keeps it open), kept open with its check box and halved with its
// minimise button. Opening the same menu again brings the first one forward.
#pragma once

#include "foundation/KivHandle.h"
#include "ui/KivMenuList.h"
#include "ui/KivWindow.h"

#include <cstdint>
#include <memory>

// A static table record; a negative id ends the table, id 1000000000 is skipped entirely.
struct KivMenuEntry {
    int32_t id;
    int32_t kind; // 1 dialog, 2 sub-table, 3 action, 4 action with an arrow, 5 divider
    int32_t highlight;
    const char* text;
    const char* help;
    KivZoneCallback callback;
    intptr_t intArg;
    void* ptrArg;
};
constexpr int32_t kKivMenuEntrySkipped = 1000000000;

// Supplies a built table at the start of every frame (through SetEntries).
using KivEntryBuilder = void (*)(cKiv_Window* window);

// The process-wide menu colours (0xRRGGBB unless noted); the studio's schemes overwrite them.
struct KivMenuColours {
    uint32_t title = 0xffffff, action = 0x40a040, hover = 0xff5000, marker = 0xffff00;
    uint32_t checkText = 0xc0a0c0, checkMark = 0x00ff00, submenu = 0xa0fafa, dialog = 0xa0c0ff;
    uint32_t separator = 0xa0c0c0, closeText = 0xc0c020, minimiseText = 0x50a050;
    uint32_t keepOpenText = 0x404080;
    uint32_t frameFill = 0xe0101040; // 0xAARRGGBB
    uint32_t borderCovered = 0xff206060, borderFront = 0xffe0e0e0;
    uint32_t buttonCovered[2] = {0xb0505050, 0xff808080};
    uint32_t buttonFront[2] = {0xb0408040, 0xff60c060};
    float frameOpacity = 0.95f;
};
KivMenuColours& KivMenu_Colours();

// The metrics of a menu at a scale (1, or 0.5 while minimised) before the fit scale.
struct KivMenuMetrics {
    float th, g, rh, bh, hh, cw;
    static KivMenuMetrics At(float scale);
};

class cKiv_Window_Lite : public cKiv_Window {
public:
    explicit cKiv_Window_Lite(cKiv_Desktop* desktop);
    // Frees the entry texts and deletes the list.
    ~cKiv_Window_Lite() override;

    const KivMenuEntry* GetMenuEntries() const override { return entries_; }

    // A menu linked at the front of the desktop (sorted by layer).
    static cKiv_Window_Lite* Create(cKiv_Desktop* desktop);
    // A menu in front of the last window below the overlays counted from `caller`, at the
    // last press position.
    static cKiv_Window_Lite* OpenAfter(cKiv_Window* caller);
    // The menu of `factory` and `argument`: the existing one brought forward, else a new one;
    // null, and nothing opens, when the factory makes no list.
    static cKiv_Window_Lite* OpenMenu(cKiv_Desktop* desktop, KivMenuFactory factory,
                                      intptr_t argument, int32_t atPress);
    // Zone callbacks; each closes the calling window unless it is pinned or kept open.
    static void OpenSubmenuFromZone(cKiv_Window* window, KivMouseZone* zone);
    static void OpenEntries(cKiv_Window* window, KivMouseZone* zone);
    static void OpenEntriesFromZone(cKiv_Window* window, KivMouseZone* zone);
    static void ToggleKeepOpen(cKiv_Window* window, KivMouseZone* zone);
    // The Close (or Cancel) button: closes the menu even when it is kept open, as Escape does.
    static void CloseButton(cKiv_Window* window, KivMouseZone* zone);
    static void ToggleMinimise(cKiv_Window* window, KivMouseZone* zone);
    static void Draw(cKiv_Window* window);

    // A table and its title (kept when null) with the handle of its texts (owned).
    void SetEntries(const KivMenuEntry* entries, const char* title, KivHandle texts);
    void SetList(KivMenuFactory factory, intptr_t argument, kiv::ui::MenuList* list);
    void SetEntryBuilder(KivEntryBuilder builder) { builder_ = builder; }
    KivEntryBuilder GetEntryBuilder() const { return builder_; }
    // The texts of the table last set; a built table's stay until the builder replaces them.
    KivHandle GetEntryTexts() const { return entryTexts_; }
    void SetItemCursor(const KivCursorPair* cursor) { itemCursor_ = cursor; }
    void SetCancelMenu(int32_t on) { cancelMenu_ = uint8_t(on); }
    kiv::ui::MenuList* GetMenuList() const { return list_.get(); }
    KivMenuFactory GetFactory() const { return factory_; }
    intptr_t GetFactoryArgument() const { return factoryArg_; }
    float GetFitScale() const { return fitScale_; }

    static void SetFrameColor(uint32_t argb) { KivMenu_Colours().frameFill = argb; }
    static void SetBorderColors(uint32_t covered, uint32_t front);
    static void SetFrameOpacity(float opacity) { KivMenu_Colours().frameOpacity = opacity; }

    // Measures the rows (w0 and height before the bars) and gives the window size W by H and
    // the fit scale on a screen of screenW by 1.
    void Measure(float screenW, float* W, float* H, float* fit);
    // The drawing objects shared by every menu (kept for the process); tests drop them.
    static void ResetForTests();

private:
    void MeasureAndPlace();
    void HandleDrag(const KivMenuMetrics& m, float w, float h, int32_t* clickId);
    void DrawRows(const KivMenuMetrics& m, float w, float h, float opacity);
    void DrawListRow(const KivMenuItem& it, int32_t id, const KivMenuMetrics& m, float w, float* y,
                     float opacity);
    void DrawEntryRow(const KivMenuEntry& e, int32_t id, const KivMenuMetrics& m, float w, float* y,
                      float opacity);
    void DrawBars(const KivMenuMetrics& m, float w, float h, float opacity, int32_t front);
    // Registers a row zone; returns its glow for the hover bar.
    float RowZone(float y, float w, float h, const char* help, int32_t id, KivZoneCallback cb,
                  intptr_t intArg, void* ptrArg, int32_t enabled);
    int32_t IsFront() const;
    KivMenuMetrics Metrics() const;

    const char* title_ = nullptr;
    const KivMenuEntry* entries_ = nullptr;
    KivHandle entryTexts_ = nullptr;
    KivEntryBuilder builder_ = nullptr;
    uint32_t textSizeSeen_ = 0;
    const KivCursorPair* itemCursor_ = nullptr;
    uint8_t cancelMenu_ = 0;
    float fitScale_ = 1;
    std::unique_ptr<kiv::ui::MenuList> list_;
    KivMenuFactory factory_ = nullptr;
    intptr_t factoryArg_ = 0;
    int32_t dragMarker_ = 0, moved_ = 0;
    float grabX_ = 0, grabY_ = 0;
};

// Registers the F10 presenter: the system menu bar's menus as menu windows in the window.
void KivMenuBar_RegisterPresenter();
// The presenter: opens the menu-bar menu (the bar's menus as sub-menus).
void KivMenuBar_Present();
