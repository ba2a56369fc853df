/*
 * Passes the picture model's calls on to function pointers registered from above, so this side
 * needs no link to the tiers that implement them. Four tables hold the pointers; a setter replaces
 * its table whole, and the wrappers read it on each call. Wrappers that need the tool box or view
 * object ask GetGlobal for it every time, so an object that appears or goes away later is noticed
 * without registering again. The tables carry no lock, so registration must not run beside calls
 * from other threads.
 */
#include "picture/QvlServices.h"

#include "picture/QvlPic.h"

namespace {
QvlToolBoxServices gToolBox;
QvlPicViewServices gPicView;
QvlStudioServices gStudio;
QvlAppServices gApp;

cKiv_ToolBox* ToolBox() {
    return gToolBox.GetGlobal ? gToolBox.GetGlobal() : nullptr;
}

cQvl_PicEditor* PicView() {
    return gPicView.GetGlobal ? gPicView.GetGlobal() : nullptr;
}
} // namespace

// Copies the whole table, so an entry left null in services drops one registered before; nothing
// is merged.
void QvlServices_SetToolBox(const QvlToolBoxServices& services) {
    gToolBox = services;
}

void QvlServices_SetPicView(const QvlPicViewServices& services) {
    gPicView = services;
}

void QvlServices_SetStudio(const QvlStudioServices& services) {
    gStudio = services;
}

void QvlServices_SetApp(const QvlAppServices& services) {
    gApp = services;
}

void QvlServices_ResetForTests() {
    gToolBox = {};
    gPicView = {};
    gStudio = {};
    gApp = {};
}

const QvlStudioServices& QvlServices_Studio() {
    return gStudio;
}

void QvlToolBox_EndStroke() {
    if (cKiv_ToolBox* t = ToolBox(); t && gToolBox.EndStroke) gToolBox.EndStroke(t);
}

int32_t QvlToolBox_IsInputPending() {
    cKiv_ToolBox* t = ToolBox();
    return t && gToolBox.IsInputPending ? gToolBox.IsInputPending(t) : 0;
}

void QvlToolBox_FreeTipTables() {
    if (cKiv_ToolBox* t = ToolBox(); t && gToolBox.FreeTipTables) gToolBox.FreeTipTables(t);
}

// Needs no tool box object: the initialiser takes pars alone, so this can succeed while GetGlobal
// still gives null.
bool QvlToolBox_InitSelectionOpBasePars(QvlSelectionOpPars* pars) {
    if (!pars || !gToolBox.InitSelectionOpBasePars) return false;
    gToolBox.InitSelectionOpBasePars(pars);
    return true;
}

bool QvlPicView_Exists() {
    return PicView() != nullptr;
}

void QvlPicView_SetRebuild() {
    if (cQvl_PicEditor* v = PicView(); v && gPicView.SetRebuild) gPicView.SetRebuild(v);
}

void QvlPicView_InvalidatePicRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (cQvl_PicEditor* v = PicView(); v && gPicView.InvalidatePicRect)
        gPicView.InvalidatePicRect(v, x, y, w, h);
}

void QvlPicView_InvalidateOutlineRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (cQvl_PicEditor* v = PicView(); v && gPicView.InvalidateOutlineRect)
        gPicView.InvalidateOutlineRect(v, x, y, w, h);
}

uint32_t QvlStudio_GetUiColor(int32_t index) {
    if (!gStudio.GetUiColor) return 0x808080;
    // Clamped here so that the registered function gets only 0..249: -5 asks for 0 and 300 for
    // 249.
    return gStudio.GetUiColor(index < 0 ? 0 : index > 249 ? 249 : index);
}

std::string QvlApp_DrawingName(const c_QvlPic* pic) {
    if (!pic) return {};
    return gApp.DrawingName ? gApp.DrawingName(pic) : std::string(pic->GetName());
}

std::string QvlApp_LayerName(const c_QvlPic* pic, const c_QvlLayer* layer) {
    if (!pic || !layer || !gApp.LayerName) return {};
    return gApp.LayerName(pic, layer);
}

void QvlApp_TellLayerNotDrawable(const c_QvlPic* pic, const c_QvlLayer* layer) {
    if (pic && layer && gApp.TellLayerNotDrawable) gApp.TellLayerNotDrawable(pic, layer);
}

bool QvlApp_HasFreePlace() {
    // An unregistered entry counts as yes: the left side is then true and the null pointer on the
    // right is not called.
    return !gApp.HasFreePlace || gApp.HasFreePlace();
}

void QvlApp_TakePlace(const c_QvlPic* pic) {
    if (pic && gApp.TakePlace) gApp.TakePlace(pic);
}

void QvlApp_PlaceDrawings() {
    if (gApp.PlaceDrawings) gApp.PlaceDrawings();
}

void QvlApp_PicIdChanged(int32_t from, int32_t to) {
    if (gApp.PicIdChanged) gApp.PicIdChanged(from, to);
}

bool QvlApp_PlacesKept() {
    return !gApp.PlacesKept || gApp.PlacesKept();
}
