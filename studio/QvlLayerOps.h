// The layer commands: their process-wide parameter records, the operations the layer runner
// (studio/QvlLayerCommandRunner.h) runs on the current layer, the two picture operations that
// add a layer (run by the picture runner), and the stack moves. Each operation records its
// undo step before it changes anything; one whose preconditions fail does nothing.
#pragma once

#include "studio/QvlPictureOps.h"

#include <cstdint>

class c_QvlLayer;
class c_QvlPic;
class cKiv_Window;
struct KivMouseZone;

// Where a layer-adding command takes its layer from.
enum : int32_t {
    kQvlNewBlankLayer = 0,
    kQvlLayerFromSourcePic = 1,
    kQvlLayerFromLastViewed = 2,
    kQvlLayerFromHandedPic = 3, // the new-layer record's own-picture source
};

struct QvlNewLayerRecord {
    int32_t kind = 1; // c_QvlLayer kind: 1 colour, 2 filter, 3 wax, 5 texture
    int32_t unused = 0;
    int32_t source = kQvlNewBlankLayer; // for a colour layer
    int32_t shrink = 0;                 // make room first
    cKiv_Window* window = nullptr;      // its field 10000 names the layer; null: "Untitled"
};
struct QvlCopyLayerRecord {
    int32_t source = 0; // kQvlLayerFromSourcePic, kQvlLayerFromLastViewed, else the picture
    int32_t kind = 0;   // of the layer to be copied, for the room it needs
    int32_t shrink = 0;
    cKiv_Window* window = nullptr;
};
enum : int32_t { kQvlMergeUpwards = 0, kQvlMergeDownwards = 1 };
struct QvlMergeRecord {
    int32_t direction = kQvlMergeDownwards;
};
struct QvlScrollRecord {
    int32_t distance = 10; // pixels
    int32_t left = 0, right = 1, up = 0, down = 0;
};
struct QvlScaleLayerRecord {
    double xPercent = 100.0, yPercent = 100.0;
    int32_t keepRatio = 1;
};
struct QvlRenameLayerRecord {
    cKiv_Window* window = nullptr; // the dialog, whose field 1000 holds the new name
    int32_t lastPicId = 0;         // the picture and layer whose name the field shows
    uint32_t lastLayerId = 0;
};

// The field that names a new layer in a record's window.
constexpr int32_t kQvlLayerNameField = 10000;

extern QvlNewLayerRecord gQvlNewStandardLayer;       // {1, 0, 0, shrink, none}
extern QvlCopyLayerRecord gQvlDuplicateLayer;        // {0, kind, shrink, none}
extern QvlCopyLayerRecord gQvlTransferFromSourcePic; // {1, kind, shrink, none}
extern QvlMergeRecord gQvlMergeUp;                   // {0}
extern QvlMergeRecord gQvlMergeDown;                 // {1}
extern QvlScrollRecord gQvlScrollRecord;
extern QvlScaleLayerRecord gQvlScaleLayerRecord;
extern QvlRenameLayerRecord gQvlRenameLayerRecord;

// Layer operations (layer, record).
void QvlClearLayerOp(c_QvlLayer* layer, void* record);
// Record: a QvlFlipRecord (studio/QvlPictureOps.h).
void QvlFlipLayerOp(c_QvlLayer* layer, void* record);
// Wraps around: what leaves one side comes back on the other.
void QvlScrollLayerOp(c_QvlLayer* layer, void* record);
// Scales the content and keeps it centred in a canvas of the old size.
void QvlScaleLayerOp(c_QvlLayer* layer, void* record);
void QvlRenameLayerOp(c_QvlLayer* layer, void* record);
// Only while another colour layer is left in the stack.
void QvlDestroyLayerOp(c_QvlLayer* layer, void* record);
// Merges onto the lower layer of the pair, which must be a colour layer; it stays current and
// keeps its hidden state.
void QvlMergeLayerOp(c_QvlLayer* layer, void* record);

// Picture operations that add a layer. Both find their source first: when nothing would be
// added, nothing happens (no undo step, no shrink).
void QvlNewLayerOp(c_QvlPic* pic, void* record);
void QvlCopyLayerOp(c_QvlPic* pic, void* record);

// The size a picture of w x h shrinks to so that `fitting` pixels are left for it: both
// sides by the square root of the ratio (0.8 when that is above 0.85), the width rounded
// down to a multiple of 10 but never below min(10, w).
void QvlRoomSize(int64_t fitting, int32_t w, int32_t h, int32_t* newW, int32_t* newH);

// Zone callback of the stack moves; the int argument is a QvlStackMove code.
void QvlMoveLayerAction(cKiv_Window* window, KivMouseZone* zone);

// For tests: every record back to its initial values.
void QvlLayerOps_ResetForTests();
