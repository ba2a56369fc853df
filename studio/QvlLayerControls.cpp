/*
 * Draws the panel that edits the shown layer and answers its clicks. Each draw binds the opacity
 * field to that layer, lays the controls out from the top, puts the paper colour at row -1 and
 * fits the layer rows in between. The zones carry a flag, a layer or a filter type in their
 * arguments; the callbacks change that data and ask for a view rebuild where the picture's look
 * depends on it. The filter label, the filter table and the row button are shared statics,
 * refilled or set anew before use.
 */
#include "studio/QvlLayerControls.h"

#include "paint/QvlFxBox.h"
#include "paint/QvlToolBox.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlServices.h"
#include "picture/QvlUndo.h"
#include "platform/KivGL.h"
#include "platform/KivGLDraw.h"
#include "platform/KivGLTexture.h"
#include "studio/QvlBlendModes.h"
#include "studio/QvlCursorPairs.h"
#include "studio/QvlMenuLists.h"
#include "studio/QvlNamedColors.h"
#include "studio/QvlStudio.h"
#include "studio/QvlViewRebuild.h"
#include "ui/KivButton.h"
#include "ui/KivDesktop.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivTextDisplay.h"
#include "ui/KivWindow.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

constexpr int32_t kOpacityField = 500;
constexpr int32_t kSettingsStep = 3;
// Limits the search for the lowest row and the drawing loop alike, and the row height is worked
// out from it.
constexpr int32_t kMaxRows = 8;

struct FilterChoice {
    int32_t type;
    const char* name;
    const char* help;
};
constexpr const char* kAsNamed = "As the name implies.";
// The menu keeps this order. The do-nothing entry must stay first, because its name also stands
// for an unknown type and for a layer that is not a filter.
constexpr FilterChoice kFilterChoices[] = {
    {1, "Just Blend", "Does nothing. Choose this if you want to use a blend mode only."},
    {9, "Contrast, Open Linear", kAsNamed},
    {10, "RGB Contrast, Open Linear", kAsNamed},
    {11, "Contrast, Closed Linear", kAsNamed},
    {12, "RGB Contrast, Closed Linear", kAsNamed},
    {8, "Hue-Saturation-Brightness", "Make adjustments to the Hue-Saturation-Brightness levels."},
    {2, "RGB Mix", "Mix new levels for Red-Green-Blue."},
    {3, "HSV Mix", "Mix new levels for Hue-Saturation-Brightness."},
    {4, "Color Balance", kAsNamed},
    {5, "Posterize", kAsNamed},
    {6, "RGB Level Bounce",
     "Push down rising levels and make them climb up again and again. Gradients will get "
     "stripes."},
    {7, "Invert", kAsNamed},
};

const char* FilterName(int32_t type) {
    for (const FilterChoice& c : kFilterChoices)
        if (c.type == type) return c.name;
    return kFilterChoices[0].name;
}

// The label of the filter button: "Filter: " and the name behind it, rewritten each frame.
char gFilterLabel[64] = "Filter: ";
// Length of the prefix without its terminator. It leaves 64 - 8 - 1 = 55 characters for the name
// and keeps the last byte at zero.
constexpr size_t kFilterPrefix = 8;

// Twelve choices and the closing entry of id -1 make 13 places.
std::array<KivMenuEntry, std::size(kFilterChoices) + 1> gFilterEntries;

// Cleared when the window reports that it opened, so the field is added once per opening and not
// on every draw.
int32_t gOpacityFieldAdded = 0;
int32_t gNoLayerOpacity = 100;
std::unique_ptr<cKiv_LiteButton_2d> gRowButton;
const cKiv_Font* gRowButtonFont = nullptr;

c_QvlPic* Pic() {
    return c_QvlPortfolio::CurrentPic();
}

// The layer the panel shows: the current one, else the bottom one.
c_QvlLayer* ShownLayer(c_QvlPic* pic) {
    if (!pic) return nullptr;
    return pic->GetCurrentLayer() ? pic->GetCurrentLayer() : pic->GetFirstLayer();
}

uint32_t UiColor(int32_t index) {
    return QvlStudio_GetUiColor(index);
}

// Toggles the int behind the zone's pointer argument; a nonzero value becomes 0. With a null zone
// or pointer nothing is flipped, but the callers still go on to mark the change.
void Flip(KivMouseZone* zone) {
    if (auto* v = static_cast<int32_t*>(zone ? zone->ptrArg : nullptr)) *v = *v ? 0 : 1;
}

// One button draws the layer rows in turn, so the caller sets size, colours and zone arguments for
// each. The pointer stays owned by gRowButton and ends when a new font replaces the button.
cKiv_LiteButton_2d* RowButton(cKiv_Window* window) {
    cKiv_Desktop* d = window ? window->GetDesktop() : nullptr;
    cKiv_Font* font = d ? d->GetFont() : nullptr;
    // Kept for the process, but never past the font it was made with.
    if (!gRowButton || font != gRowButtonFont) {
        gRowButtonFont = font;
        gRowButton = std::make_unique<cKiv_LiteButton_2d>(font);
        gRowButton->SetSize(0.1f, 0.03f, 0);
        gRowButton->SetTextScaleAndLift(0.4f, 0);
        gRowButton->SetImage(UiTextureTable);
        // Texture 106 has no image: the rows show their body colours untextured.
        gRowButton->SetFaceTexture(106);
        gRowButton->SetTextEffect(106, 106);
    }
    return gRowButton.get();
}

void DrawBlendRow(cKiv_InterfaceGadget* g, c_QvlLayer* L) {
    g->AddCheckBox(-1, 128, &L->blendOn, nullptr, nullptr, QvlToggleLayerBlend, "on/off",
                   &L->blendOn, 0);
    const char* name = QvlBlendModeText(L->blendMode, 0);
    // With the blend off and mode 0 the general caption shows. A mode other than 0 keeps its name
    // while switched off, so the user sees what the check box would bring back.
    if (!name || (!L->blendOn && L->blendMode == 0)) name = "Blend Mode";
    g->AddButton(129, 0, name,
                 "A layer is usually just put on top of the rest,\r"
                 "but you can also click here to select a blend mode\r"
                 "that uses a specific algorithm to produce a different result.\r\r"
                 "Uncheck the box (or find the blend mode Normal),\rto go back to normal.",
                 cKiv_Window_Lite::OpenSubmenuFromZone,
                 intptr_t(kiv::tool::qvl::BlendModesMenuList::Create), nullptr);
    g->NextRow(1);
}

void DrawPaperRow(cKiv_InterfaceGadget* g, c_QvlPic* pic) {
    g->SetRow(-1);
    g->AddCheckBox(-1, 11000, &pic->paperOn, nullptr, nullptr, QvlTogglePaper,
                   "Switch the paper color on/off", &pic->paperOn, 0);
    // The components are linear; the button face takes the display value with the alpha byte full.
    const float paper[3] = {pic->paperR, pic->paperG, pic->paperB};
    KivUi_SetNextZoneCursor(FillCursorPair);
    g->AddTextButton3d(
        11001, 0, 1, "Paper Color",
        "Left- or right-click to change the color to the current paint color.\r\r"
        "If switched ON:\rThis is the color that 'shines through' any transparent layers "
        "above,\rmaking the resulting picture opaque.\r\rIf switched OFF:\rThe resulting "
        "picture will look transparent,\rif the layers above have transparent areas.",
        QvlUsePaintColorAsPaper, 0, nullptr, 0xFF000000u | QvlLinearToDisplay(paper),
        GetContrastingTextColor(pic->paperR, pic->paperG, pic->paperB));
}

// A grey box with the layer's thumbnail texture over it (its full width at the box's scale).
void DrawThumbnail(c_QvlPic* pic, int32_t slot, float left, float y, float w, float h) {
    const float z = 0.001f;
    const KivGL_Vec3 box[4] = {{left, y + h / 2, z},
                               {left + w, y + h / 2, z},
                               {left, y - h / 2, z},
                               {left + w, y - h / 2, z}};
    KivGL_EnableLighting(0);
    KivGL_SetDepthMode(0);
    KivGL_EnableBlend(1);
    KivGL_DrawFlatQuadFacing(box, 0x808080);
    const auto* names = KivHandle_Ptr<uint32_t>(pic->thumbTextures);
    // A missing table, a slot past its end or a name of 0 leaves just the grey box. The slot
    // counts from 0 and must not be negative.
    const uint32_t name = names && slot < pic->thumbTextureCount ? names[slot] : 0;
    if (name && pic->thumbBoxWidth > 0 && pic->thumbWidth > 0) {
        // The texture is as wide as the thumbnail box; the image takes thumbWidth of it.
        const float full = w * float(pic->thumbBoxWidth) / float(pic->thumbWidth);
        // With w = 0.04, a box 64 wide and an image 32 wide, full is 0.08: the quad reaches past
        // the grey box, while its image part covers exactly w.
        const KivGL_Vec3 quad[4] = {{left, y + h / 2, 2 * z},
                                    {left + full, y + h / 2, 2 * z},
                                    {left, y - h / 2, 2 * z},
                                    {left + full, y - h / 2, 2 * z}};
        // Put back after the quad, so that later drawing finds the texture it had bound.
        const uint32_t bound = KivGL_GetBoundTexture();
        KivGL_BindTexture(&name);
        KivGL_SetColorRgb(0xFFFFFF);
        KivGL_DrawQuadFullTexture(quad);
        KivGL_BindTexture(&bound);
    }
}

// Draws one row centred on y: the check box, the shared button, then thumbnail and name on top of
// it. k counts from the lowest row and gives the zone ids: row 0 has 11002 and 11003, row 7 has
// 11016 and 11017, clear of the paper row's 11000 and 11001.
void DrawLayerRow(cKiv_Window* window, cKiv_InterfaceGadget* g, c_QvlLayer* Y, bool current,
                  int32_t k, float y, float h) {
    const float r = g->GetRowHeight();
    // Distance between two grid rows. Layer rows do not sit on that grid, so the row number below
    // may be a fraction: a target 1.5 p under row 1 gives 2.5.
    const float p = r + g->GetGap();
    // The row cursor whose check box is centred on y.
    g->SetRow(1 + (g->RowY(1) - (y + r / 2)) / p);
    g->AddCheckBox(-1, 11002 + 2 * k, &Y->visible, nullptr, nullptr, QvlToggleLayerVisible,
                   "Switch the layer on/off", Y, 0);
    float x = 0, w = 0;
    g->SpanPiece(0, &x, &w);
    cKiv_LiteButton_2d* b = RowButton(window);
    b->SetSize(w, h, 0);
    b->SetColorPair(UiColor(current ? 43 : 45), UiColor(current ? 44 : 46));
    b->SetTextColor(UiColor(47));
    // The current row opens the operations menu. Another row passes its layer to QvlSelectLayer;
    // once that layer is current, the next draw takes this branch for it and a second click opens
    // the menu.
    if (current) {
        b->SetZoneArgs(intptr_t(kiv::tool::qvl::LayerOpsMenuList::Create), nullptr);
        b->DrawAt(x, y, nullptr,
                  "This is the current layer (the one you have chosen to work on).\r"
                  "Click to bring up a list of layer operations.",
                  11003 + 2 * k, cKiv_Window_Lite::OpenSubmenuFromZone,
                  intptr_t(kiv::tool::qvl::LayerOpsMenuList::Create));
    } else {
        b->DrawAt(x, y, nullptr,
                  "If you want to work on this layer, click once to select it.\r"
                  "Click a second time to bring up a list of layer operations.",
                  11003 + 2 * k, QvlSelectLayer, intptr_t(Y));
    }
    // The button is shared, so the menu creator must not linger in it for the next row.
    b->SetZoneArgs(0, nullptr);
    float nameLeft = x - w / 2 + 0.1f * r;
    // Slots count from 1 here, and a height of 0 would be a division by zero below.
    if (c_QvlPic* pic = Y->GetPic(); Y->thumbSlot >= 1 && pic && pic->thumbHeight > 0) {
        const float th = 0.8f * h;
        const float tw = th * float(pic->thumbWidth) / float(pic->thumbHeight);
        DrawThumbnail(pic, Y->thumbSlot - 1, nameLeft, y, tw, th);
        nameLeft += tw + 0.1f * r;
    }
    if (cKiv_TextDisplay* text = b->GetTextDisplay()) {
        // The name gets the room between thumbnail and right edge; if a wide thumbnail uses it up,
        // the width stops at 0 instead of turning negative.
        const float right = x + w / 2, bw = std::max(right - nameLeft, 0.0f);
        text->DrawInBox(QvlLayerRowName(Y), nameLeft + bw / 2, y, 0, bw, h, UiColor(47), 0, 0, -1,
                        0, 0);
    }
}

// `top`: the lower edge of the controls above the list. Rows are h = 2r high, 1.08 h apart,
// the lowest 0.08 h above the paper row; in a low panel h shrinks until eight rows fit.
void DrawLayerList(cKiv_Window* window, cKiv_InterfaceGadget* g, c_QvlPic* pic, c_QvlLayer* L,
                   float top) {
    const float r = g->GetRowHeight();
    const float paperTop = g->RowY(-1);
    // Eight rows with their gaps take 8 * 1.08 = 8.64 h. With 0.432 of room the fit is 0.05, which
    // wins over 2r when r is 0.03.
    const float fit = (top - paperTop) / ((kMaxRows - 1) * 1.08f + 1.08f);
    const float h = std::max(std::min(2 * r, fit), 0.0f), step = 1.08f * h;
    int32_t k = 0;
    for (c_QvlLayer* Y = QvlLayerRowsStart(L); Y && k < kMaxRows; Y = Y->above, ++k) {
        // Compares with the real current layer and not with L, so no row is highlighted when L is
        // only the bottom layer shown for want of a current one.
        DrawLayerRow(window, g, Y, Y == pic->GetCurrentLayer(), k,
                     paperTop + 0.58f * h + step * float(k), h);
    }
}

} // namespace

const char* QvlLayerRowName(const c_QvlLayer* layer) {
    static char name[sizeof(QvlLayerFields::name)];
    std::memcpy(name, layer->GetName(), sizeof name);
    // A name that fills the whole field may lack a terminator, and the mark-up pass below needs
    // one.
    name[sizeof name - 1] = 0;
    KivText_DisarmMarkup(name);
    return name;
}

// Widens a range around the current layer, one step up and one step down in turn, until eight
// layers are counted or both ends are reached, and returns its lower end. Deep inside a tall stack
// that gives three layers below and four above; with the top layer current, the seven below it.
c_QvlLayer* QvlLayerRowsStart(c_QvlLayer* current) {
    if (!current) return nullptr;
    c_QvlLayer *A = current, *B = current;
    int32_t count = 1;
    for (;;) {
        const bool up = A->above != nullptr, down = B->below != nullptr;
        if (up) {
            // The eighth layer is counted but A need not move onto it: only B is returned, and the
            // caller walks up from there.
            if (++count > kMaxRows - 1) break;
            A = A->above;
        }
        if (down) {
            ++count;
            B = B->below;
            // Tested after the move, because downward the eighth layer has to become the start.
            if (count > kMaxRows - 1) break;
        }
        if (!up && !down) break;
    }
    return B;
}

void QvlDrawLayerControlsPanel(cKiv_Window* window) {
    c_QvlPic* pic = Pic();
    c_QvlLayer* L = ShownLayer(pic);
    cKiv_InterfaceGadget* g = window ? window->GetGadget() : nullptr;
    if (!pic || !L || !g) {
        // A commit while no picture is shown must not write into one that was unloaded.
        if (window && window->FindField(kOpacityField)->id == kOpacityField)
            window->BindField(kOpacityField, &gNoLayerOpacity);
        return;
    }
    int32_t state = 0, event = 0;
    window->GetState(&state, &event);
    if (event == kKivWindowEventOpened) gOpacityFieldAdded = 0;
    if (!gOpacityFieldAdded) {
        // Three characters and the terminator.
        window->AddValueField(kOpacityField, 4, &L->opacity, kKivFieldInt, "%");
        window->SetFieldCallback(QvlCommitLayerOpacity);
        gOpacityFieldAdded = 1;
    }
    // Repeated on each draw because the shown layer can change; the field would otherwise go on
    // editing the former one.
    window->BindField(kOpacityField, &L->opacity);

    g->SetRow(1);
    if (L->GetKind() == kQvlLayerGfx) {
        auto* gfx = static_cast<c_QvlLayer_Gfx*>(L);
        g->AddCheckBoxWithText(
            -1, &gfx->alphaLock, "Protect Transparency",
            "Preservation of transparency/alpha channel.\r\rIf you check the box, any tools and "
            "effects you apply will _not_ affect\rthe transparent parts of the layer.\rIf you "
            "don't know what you're doing, then keep this box unchecked\rto avoid confusion.",
            QvlToggleAlphaLock);
        g->NextRow(1);
    }
    g->ResetRow();
    g->AddSlider(kOpacityField, 0, 100, 0, "Opacity:",
                 "The current layer's master opacity.\rA lower value makes the layer more "
                 "transparent\rand a higher value makes it more opaque.",
                 UiColor(24), UiColor(25), UiColor(16), UiColor(22), UiColor(23));
    g->NextRow(1);
    if (L->GetKind() != kQvlLayerWax) DrawBlendRow(g, L);
    if (L->GetKind() == kQvlLayerFilter) {
        const char* name = nullptr;
        // Called with build 0 to rewrite gFilterLabel, which the button shows next.
        QvlFilterChooserEntries(window, 0, &name);
        g->AddButton(139, 0, gFilterLabel, "Click to select a different dynamic filter.",
                     cKiv_Window_Lite::OpenEntriesFromZone, intptr_t(QvlBuildFilterChooser),
                     const_cast<char*>("Dynamic Filters"));
        g->NextRow(1);
    }
    // Read before DrawPaperRow moves the row cursor to -1, which would lose the end of the
    // controls.
    const float controlsBottom = g->RowY(g->GetRow());
    DrawPaperRow(g, pic);
    DrawLayerList(window, g, pic, L, controlsBottom);
}

void QvlDrawEffectsPanel(cKiv_Window*) {
    if (cQvl_FxBox* box = cQvl_FxBox::GetGlobal()) box->BuildPanel();
}

void QvlTogglePaper(cKiv_Window*, KivMouseZone* zone) {
    c_QvlPic* pic = Pic();
    if (!pic) return;
    Flip(zone);
    pic->dirty = 1;
    QvlRequestViewRebuild();
}

void QvlToggleAlphaLock(cKiv_Window*, KivMouseZone* zone) {
    c_QvlPic* pic = Pic();
    if (!pic) return;
    Flip(zone);
    // The lock governs what tools may change and not how the layer looks, so no rebuild is asked
    // for.
    if (c_QvlLayer* L = ShownLayer(pic)) L->SetHeaderChanged(true);
}

void QvlToggleLayerBlend(cKiv_Window*, KivMouseZone* zone) {
    c_QvlPic* pic = Pic();
    if (!pic) return;
    Flip(zone);
    c_QvlLayer* L = ShownLayer(pic);
    if (!L) return;
    L->SetHeaderChanged(true);
    // A hidden layer adds nothing to the view, so its change needs no rebuild.
    if (!L->IsHidden()) QvlRequestViewRebuild();
}

void QvlToggleLayerVisible(cKiv_Window*, KivMouseZone* zone) {
    auto* layer = static_cast<c_QvlLayer*>(zone ? zone->ptrArg : nullptr);
    if (!layer) return;
    layer->ToggleVisible();
    QvlRequestViewRebuild();
}

void QvlSelectLayer(cKiv_Window*, KivMouseZone* zone) {
    auto* layer = reinterpret_cast<c_QvlLayer*>(zone ? zone->intArg : 0);
    c_QvlPic* pic = layer ? layer->GetPic() : nullptr;
    if (!pic) return;
    // Read before the selection, so the test below is about the layer as it was when clicked.
    const bool wasHidden = layer->IsHidden();
    pic->SetCurrentLayer(layer);
    if (wasHidden) QvlRequestViewRebuild();
}

void QvlSetFilterType(cKiv_Window* window, KivMouseZone* zone) {
    c_QvlPic* pic = Pic();
    c_QvlLayer* L = pic ? pic->GetCurrentLayer() : nullptr;
    if (!L || L->GetKind() != kQvlLayerFilter || !zone) return;
    auto* filter = static_cast<c_QvlLayer_Filter*>(L);
    const auto type = int32_t(zone->intArg);
    // The same type keeps its tuned parameters; a new one can be undone.
    if (type != filter->filterType) {
        // Recorded before the type changes, or the step would hold the new settings.
        if (pic->undo) pic->undo->AddStep(kSettingsStep, 0);
        filter->SetFilterType(type);
        filter->SetHeaderChanged(true);
        if (!filter->IsHidden()) QvlRequestViewRebuild();
    }
    if (window) window->Close();
}

void QvlUsePaintColorAsPaper(cKiv_Window* window, KivMouseZone*) {
    c_QvlPic* pic = Pic();
    cKiv_ToolBox* tools = cKiv_ToolBox::GetGlobal();
    if (!pic || !tools) return;
    const float* paint = tools->GetPaintColor(window);
    if (!paint) return;
    // Ahead of the writes, so that undo can bring back the old colour.
    if (pic->undo) pic->undo->AddStep(kSettingsStep, 0);
    pic->paperR = paint[0], pic->paperG = paint[1], pic->paperB = paint[2];
    QvlRequestViewRebuild();
    pic->dirty = 1;
}

// The typed number is already in the layer when this runs. 150 becomes 100 and returns 1; 42 stays
// and returns 0. The layer is marked and a rebuild requested in both cases.
int32_t QvlCommitLayerOpacity(cKiv_Window*, int32_t id, int32_t) {
    c_QvlPic* pic = Pic();
    if (!pic) return 0;
    if (id != kOpacityField) return -1;
    c_QvlLayer* L = ShownLayer(pic);
    if (!L) return 0;
    L->SetHeaderChanged(true);
    QvlRequestViewRebuild();
    const int32_t clamped = std::clamp(L->opacity, 0, 100);
    const int32_t changed = clamped != L->opacity ? 1 : 0;
    L->opacity = clamped;
    return changed;
}

void QvlFilterChooserEntries(cKiv_Window* window, int32_t build, const char** nameOut) {
    c_QvlPic* pic = Pic();
    c_QvlLayer* L = pic ? pic->GetCurrentLayer() : nullptr;
    // Without a current layer the label, the table and *nameOut stay as they were.
    if (!L) return;
    const bool isFilter = L->GetKind() == kQvlLayerFilter;
    const int32_t type = isFilter ? static_cast<c_QvlLayer_Filter*>(L)->filterType : 0;
    const char* name = isFilter ? FilterName(type) : kFilterChoices[0].name;
    // strncpy fills the rest of its range with zeros, so a short name leaves no tail of a longer
    // one.
    std::strncpy(gFilterLabel + kFilterPrefix, name, sizeof gFilterLabel - kFilterPrefix - 1);
    if (nameOut) *nameOut = name;
    if (!build) return;
    size_t n = 0;
    if (isFilter) {
        for (const FilterChoice& c : kFilterChoices) {
            // The type travels as the entry's int argument to QvlSetFilterType, and the third
            // value marks the one in use.
            gFilterEntries[n++] = {
                50, 3, c.type == type ? 1 : 0, c.name, c.help, QvlSetFilterType, c.type, nullptr};
        }
    } else {
        gFilterEntries[n++] = {50,
                               0,
                               0,
                               "Not Applicable",
                               "The current layer is not a dynamic filter layer.",
                               nullptr,
                               0,
                               nullptr};
    }
    // Ends the list after 12 entries or after one, ahead of what a longer build left behind.
    gFilterEntries[n] = {-1, 0, 0, nullptr, nullptr, nullptr, 0, nullptr};
    if (window && window->IsMenuWindow()) {
        static_cast<cKiv_Window_Lite*>(window)->SetEntries(gFilterEntries.data(), nullptr, nullptr);
    }
}

void QvlBuildFilterChooser(cKiv_Window* window) {
    QvlFilterChooserEntries(window, 1, nullptr);
}

const KivMenuEntry* QvlFilterChooserTable() {
    return gFilterEntries.data();
}
