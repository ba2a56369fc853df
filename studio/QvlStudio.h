// The painting studio: the one object that arranges the painting application's windows and
// owns the UI colour table every panel, dialog and menu reads. Its layout is in
// QvlStudioLayout.cpp, the colour schemes in QvlColorSchemes.cpp, the panel catalogue in
// QvlPanelCatalog.cpp and the picture-view window in QvlPictureView.cpp. Main thread only.
#pragma once

#include "ui/KivStudio.h"

#include <cstdint>

class cKiv_Font;

namespace kiv::tool::qvl {

// Colour scheme numbers, in the order of the View menu's scheme entries' values.
enum QvlColorSchemeId : int32_t {
    kQvlSchemeQuarvel = 1,
    kQvlSchemeDeepSea = 2,
    kQvlSchemeClassicGrey = 3,
    kQvlSchemeDarkness = 4,
    kQvlSchemeCappuccino = 5,
};

class QvlStudio : public kiv::ui::Studio {
public:
    // Styles the four layout builders, fills the colour table and applies the stored scheme
    // (a stored number outside 1..5 becomes 3). The new studio is `QvlStudio_Instance`.
    explicit QvlStudio(cKiv_Font* font);
    ~QvlStudio() override;

    // --- The virtual operations, in slot order.

    // Gives the panel builder's buttons the animation setting, then runs Layout.
    void DoLayout() override;
    // 1 while the pointer is over the picture with no dialog or menu window under it.
    int32_t GetLayoutState() override;
    // 0 means the stored scheme; applies, stores the number and asks for a layout.
    virtual void SetColorScheme(int32_t number);
    // Places every window; creates windows and frame panels only where a slot is empty.
    virtual void Layout();
    // Window slot 1: the picture view's window.
    virtual void CreatePictureView();

    // --- The UI colour table (250 words, 0xRRGGBB; some entries 0xAARRGGBB).

    uint32_t GetUiColor(int32_t index) const {
        return kiv::ui::Studio::UiColorRef(const_cast<uint32_t*>(colours_), index);
    }
    void SetUiColor(int32_t index, uint32_t colour) {
        kiv::ui::Studio::UiColorRef(colours_, index) = colour;
    }

    // Fills indices 0..47, the four builders' colours, the menu colours and the field caret
    // and selection colours from five colours. Asks for no layout.
    void BuildColorScheme(uint32_t base, uint32_t text, uint32_t highlight, uint32_t bright,
                          uint32_t valueText);
    // The five steps every scheme runs.
    void SetSchemePanels(uint32_t panel, uint32_t caption, uint32_t menuFill, uint32_t borderBack,
                         uint32_t borderFront);
    void SetSchemeButtons(uint32_t face);
    void SetSchemeTexts(uint32_t bright, uint32_t text, int32_t useAlt, uint32_t alt1,
                        uint32_t alt2, uint32_t alt3);
    void SetSchemeSliders(uint32_t fill1, uint32_t fill2, int32_t useEmpty, uint32_t empty1,
                          uint32_t empty2, int32_t emptyOnly);
    void SetSchemeValueBoxes(uint32_t body, uint32_t valueText, int32_t useCheck, uint32_t check1,
                             uint32_t check2);
    void ApplyQuarvelScheme();
    void ApplyClassicGreyScheme();
    void ApplyCappuccinoScheme();

    // --- Panel groups.

    // The group window of `firstId`'s slot, made on first use and given the catalogue panels
    // of the three ids (0 adds nothing); recolours the panels it holds, applies the mode (0
    // show, 1 hide, 2 and 3 by the layout state) and places it: x a fraction of the screen
    // width, y, w, h world units.
    void OpenPanelGroup(int32_t firstId, float x, float y, float w, float h, int32_t mode,
                        int32_t secondId, int32_t thirdId);

private:
    // The scheme of a number 1..5; others apply nothing.
    void ApplyScheme(int32_t number);

    uint32_t colours_[kColourCount];
};

} // namespace kiv::tool::qvl

// The 128 texture names the layout builders and the text display draw with; the top-level
// application fills them when OpenGL is ready (0: no texture).
extern uint32_t UiTextureTable[128];

// The one studio (null before it exists); panels and dialogs read the colour table through it.
extern kiv::tool::qvl::QvlStudio* QvlStudio_Instance;

// The studio's colour as the picture model and toolkit read it: 0x808080 without a studio.
uint32_t QvlStudio_UiColor(int32_t index);

// Registers the studio's entries (the palette panel builders and the UI colours) with the
// picture model.
void QvlStudio_RegisterServices();
