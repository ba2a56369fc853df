// The picture command dialogs: content callbacks run every frame. Each registers its
// process-wide record (studio/QvlPictureOps.h) as its edit block on the frame it opens, so
// Escape restores the values of that moment; OK runs the command through the runner.
#pragma once

#include <cstdint>

class cKiv_Window;
class cKiv_InterfaceGadget;

void QvlTurnPictureDialog(cKiv_Window* window);
void QvlCropPictureDialog(cKiv_Window* window);
void QvlDestroyPictureDialog(cKiv_Window* window);
void QvlRenamePictureDialog(cKiv_Window* window);
void QvlImportInfoDialog(cKiv_Window* window);

// Shared by the command dialogs: whether this frame opens the window (the record then
// becomes its edit block), and the window's layout builder.
bool QvlDialogOpening(cKiv_Window* window, void* record, int32_t length);
cKiv_InterfaceGadget* QvlDialogGadget(cKiv_Window* window);
