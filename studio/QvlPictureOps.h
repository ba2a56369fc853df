// The picture commands the runner (studio/QvlPictureCommandRunner.h) runs: their parameter
// records, process-wide with their initial values, and the operations. Each operation
// records its undo step before it changes anything; one whose preconditions fail does
// nothing.
#pragma once

#include <cstdint>

class c_QvlPic;
class cKiv_Window;

struct QvlTurnRecord {
    int32_t quarterTurns = 1; // -1, 1 or 2
};
struct QvlFlipRecord {
    int32_t horizontal = 0, vertical = 0;
};
struct QvlCropRecord {
    int32_t method = 0; // 0 remove unused, 1 use the selection
    int32_t margin = 0; // pixels
};
struct QvlDestroyRecord {
    int32_t confirmed = 0;
};
struct QvlRenameRecord {
    int32_t lastPicId = 0;         // the picture whose name the field shows
    cKiv_Window* window = nullptr; // the dialog, whose field 1000 holds the new name
};
enum : int32_t {
    kQvlPalettesReset = 2,
    kQvlFromSourcePic = 1,
    kQvlFromLastViewed = 2,
    kQvlFromHandedPic = 3,
};
struct QvlPalettesRecord {
    int32_t action = 0; // kQvlPalettesReset, any other value copies
    int32_t source = 0; // kQvlFromSourcePic or kQvlFromLastViewed
};
struct QvlDuplicateRecord {
    int32_t source = kQvlFromHandedPic;
    cKiv_Window* window = nullptr; // its field 10000 names the copy; null: the model's name
};

// The field of the rename dialog and of a duplicate's naming window.
constexpr int32_t kQvlRenameField = 1000;
constexpr int32_t kQvlDuplicateNameField = 10000;

extern QvlTurnRecord gQvlTurnRecord;
extern QvlCropRecord gQvlCropRecord;
extern QvlDestroyRecord gQvlDestroyRecord;
extern QvlRenameRecord gQvlRenameRecord;
extern QvlFlipRecord gQvlFlipHorizontally;        // {1, 0}
extern QvlFlipRecord gQvlFlipVertically;          // {0, 1}
extern QvlPalettesRecord gQvlResetPalettes;       // {2}
extern QvlPalettesRecord gQvlPalettesFromSource;  // {1, 1}
extern QvlDuplicateRecord gQvlDuplicateHandedPic; // {3, none}

void QvlTurnPictureOp(c_QvlPic* pic, void* record);
void QvlFlipPictureOp(c_QvlPic* pic, void* record);
void QvlCropOp(c_QvlPic* pic, void* record);
// Needs the confirmed flag; shows the last viewed picture next, else the source picture.
void QvlDestroyPictureOp(c_QvlPic* pic, void* record);
// Writes the picture's header only: the picture on screen keeps its pixels.
void QvlRenamePictureOp(c_QvlPic* pic, void* record);
void QvlPalettesOp(c_QvlPic* pic, void* record);
// A new current picture with the model's layers, selection, paper and palettes.
void QvlDuplicatePictureOp(c_QvlPic* pic, void* record);

// The copy's name when no window names it: the model's first 15 characters and " Copy".
void QvlDuplicateName(const char* model, char* out, int32_t capacity);

// A record's window, when it is still one of the desktop's (the record outlives its dialog);
// without a desktop the window as it is.
cKiv_Window* QvlLiveWindow(cKiv_Window* window);

// For tests: every record back to its initial values.
void QvlPictureOps_ResetForTests();
