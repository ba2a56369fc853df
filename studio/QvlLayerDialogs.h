// The layer command dialogs: Scroll Layer, Scale Layer and Rename Layer. Each registers its
// process-wide record (studio/QvlLayerOps.h) as its edit block on the frame it opens, so
// Escape restores the values of that moment; OK runs the command through the layer runner.
#pragma once

#include <cstdint>

class cKiv_Window;
struct KivMouseZone;
struct QvlScaleLayerRecord;
struct QvlScrollRecord;

// Field and box ids.
enum : int32_t {
    kQvlScrollDistance = 10000,
    kQvlScrollLeft = 1000,
    kQvlScrollRight = 2000,
    kQvlScrollUp = 3000,
    kQvlScrollDown = 4000,
    kQvlLayerScaleX = 1000,
    kQvlLayerScaleY = 1050,
    kQvlLayerKeepRatio = 2000,
    kQvlLayerNameBox = 1000,
};

void QvlScrollLayerDialog(cKiv_Window* window);
void QvlScaleLayerDialog(cKiv_Window* window);
void QvlRenameLayerDialog(cKiv_Window* window);

// A direction box: flips the int its pointer argument binds; a direction just set clears its
// opposite (the zone id says which box it is).
void QvlScrollDirectionBox(cKiv_Window* window, KivMouseZone* zone);
// Opposite directions never both hold: when they do, both are cleared.
void QvlDropOpposedDirections(QvlScrollRecord& r);
// Field checks: 1 when the value was clamped, 0 when kept, -1 for a field they do not know.
int32_t QvlValidateScrollDistance(cKiv_Window* window, int32_t id, int32_t how);
int32_t QvlValidateLayerScale(cKiv_Window* window, int32_t id, int32_t how);
// The scale rule without a window: clamps the committed percentage into 0.001..100 and, with
// keep ratio, copies it to the other one (*other then names the field to refresh, else 0).
int32_t QvlClampLayerScale(QvlScaleLayerRecord& r, int32_t id, int32_t* other);
// The keep-ratio toggle: flips the bound int, then commits the x percentage.
void QvlKeepLayerRatioToggle(cKiv_Window* window, KivMouseZone* zone);
