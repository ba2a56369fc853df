// What the picture model needs of the tiers above it: the tool box and the picture view of
// the painting tier, and the studio's panel builders and colours. Those tiers link above
// the picture model, so they register their entries here when they are created; until then
// every entry keeps a default that lets the picture model run alone (in its own tests, or
// before the application has built its tool box or view).
#pragma once

#include <cstdint>
#include <string>

class c_QvlLayer;
class c_QvlPic;
class cKiv_ToolBox;
class cQvl_PicEditor;
class cKiv_Window;
struct QvlSelectionOpPars;

// The tool box (the painting tier).
struct QvlToolBoxServices {
    // The one tool box, or null before it exists. Default: null, so none of the others is
    // called.
    cKiv_ToolBox* (*GetGlobal)() = nullptr;
    // Ends the stroke in progress, committing the layer it painted into, and clears the
    // queued stroke input.
    void (*EndStroke)(cKiv_ToolBox* toolBox) = nullptr;
    // 1 while queued mouse events of a stroke remain unprocessed.
    int32_t (*IsInputPending)(cKiv_ToolBox* toolBox) = nullptr;
    // Frees the two brush-tip tables (rebuilt on next use).
    void (*FreeTipTables)(cKiv_ToolBox* toolBox) = nullptr;
    // Sets a selection operation's shared fields to their start values.
    void (*InitSelectionOpBasePars)(QvlSelectionOpPars* pars) = nullptr;
};

// The picture view (the painting tier).
struct QvlPicViewServices {
    // The one picture view, or null before it exists. Default: null.
    cQvl_PicEditor* (*GetGlobal)() = nullptr;
    // Sets the view's rebuild flag: its next frame re-composites the whole picture.
    void (*SetRebuild)(cQvl_PicEditor* view) = nullptr;
    // Unites a picture rectangle with the view's pending dirty rectangle of the picture,
    // or of the selection outline.
    void (*InvalidatePicRect)(cQvl_PicEditor* view, int32_t x, int32_t y, int32_t w,
                              int32_t h) = nullptr;
    void (*InvalidateOutlineRect)(cQvl_PicEditor* view, int32_t x, int32_t y, int32_t w,
                                  int32_t h) = nullptr;
};

// The studio.
struct QvlStudioServices {
    // The content builders of the Box Palette and Color Stacks panel pages, by which the
    // desktop finds those pages. Default: null (no such pages exist).
    void (*QvlDrawBoxPalettePanel)(cKiv_Window* window) = nullptr;
    void (*QvlDrawColorStacksPanel)(cKiv_Window* window) = nullptr;
    // The packed 0xRRGGBB UI colour at an index clamped to 0..249. Default: 0x808080, the
    // colour every entry of the table starts with.
    uint32_t (*GetUiColor)(int32_t index) = nullptr;
};

// The application, which shows the drawings to the user in its own lists.
struct QvlAppServices {
    // The name the user knows the picture by, for the messages that speak of it. Default:
    // null, the picture's own name.
    std::string (*DrawingName)(const c_QvlPic* pic) = nullptr;
    // The name the user knows a layer of the picture by ("Foreground Layer"), or empty when
    // the application shows it by no name of its own. Default: null, no such name.
    std::string (*LayerName)(const c_QvlPic* pic, const c_QvlLayer* layer) = nullptr;
    // Tells the user why a stroke begun on the layer draws nothing: its damaged files are
    // kept. Default: null, nothing is told.
    void (*TellLayerNotDrawable)(const c_QvlPic* pic, const c_QvlLayer* layer) = nullptr;
    // Whether a new picture (an imported one) would find a place from which the user can open
    // it again at a later start. Default: null, always.
    bool (*HasFreePlace)() = nullptr;
    // Gives the new picture, written whole to its folder, that place. Default: null, nothing.
    void (*TakePlace)(const c_QvlPic* pic) = nullptr;
    // Gives every picture of the portfolio that holds strokes and has no place one, at each
    // start before the Import folder is read. Default: null, nothing.
    void (*PlaceDrawings)() = nullptr;
    // A picture's unique id changed (a new drawing whose id the disk already held): the
    // places that know it by the old id follow. Default: null, nothing.
    void (*PicIdChanged)(int32_t from, int32_t to) = nullptr;
    // Whether the places given so far are on disk: the Import deletes no file while the
    // place of its picture is not. Default: null, always.
    bool (*PlacesKept)() = nullptr;
};

// Registration by the tiers above; a reset for tests puts every default back.
void QvlServices_SetToolBox(const QvlToolBoxServices& services);
void QvlServices_SetPicView(const QvlPicViewServices& services);
void QvlServices_SetStudio(const QvlStudioServices& services);
void QvlServices_SetApp(const QvlAppServices& services);
void QvlServices_ResetForTests();
const QvlStudioServices& QvlServices_Studio();

// The calls the picture model makes; each does nothing (or gives its default) when the
// entry is not registered or the object does not exist yet.
void QvlToolBox_EndStroke();
int32_t QvlToolBox_IsInputPending();
void QvlToolBox_FreeTipTables();
// False when no tool box has registered the initialiser.
bool QvlToolBox_InitSelectionOpBasePars(QvlSelectionOpPars* pars);
bool QvlPicView_Exists();
void QvlPicView_SetRebuild();
void QvlPicView_InvalidatePicRect(int32_t x, int32_t y, int32_t w, int32_t h);
void QvlPicView_InvalidateOutlineRect(int32_t x, int32_t y, int32_t w, int32_t h);
uint32_t QvlStudio_GetUiColor(int32_t index);
// Empty for no picture.
std::string QvlApp_DrawingName(const c_QvlPic* pic);
// Empty without a name of the application's own.
std::string QvlApp_LayerName(const c_QvlPic* pic, const c_QvlLayer* layer);
void QvlApp_TellLayerNotDrawable(const c_QvlPic* pic, const c_QvlLayer* layer);
bool QvlApp_HasFreePlace();
void QvlApp_TakePlace(const c_QvlPic* pic);
void QvlApp_PlaceDrawings();
void QvlApp_PicIdChanged(int32_t from, int32_t to);
bool QvlApp_PlacesKept();
