// The Export Picture dialog and the File menu's quick exports: each edits or holds a
// settings block of sixteen export records and ends in QvlExportAction, which hands the
// chosen type's record to the picture model's exporter.
#pragma once

#include "picture/QvlExport.h"

#include <array>
#include <cstdint>

class c_QvlPic;
class cKiv_Window;
struct KivMouseZone;

// Record 0 holds the choices (type, include hidden, keep transparency); record t the
// settings of type t, the record the exporter gets.
struct QvlExportSettings {
    std::array<QvlExportOptions, 16> records;
};
static_assert(sizeof(QvlExportSettings) == 320);

// The dialog's block and the three quick exports' blocks (native, HQ JPEG at quality 9,
// transparent PNG).
extern QvlExportSettings gQvlExportSettings;
extern QvlExportSettings gQvlExportAsNative;
extern QvlExportSettings gQvlExportAsHqJpeg;
extern QvlExportSettings gQvlExportAsPng;
QvlExportSettings QvlExportSettings_Initial();

// What the dialog shows for a chosen type: the rows of its option column (0: not shown)
// and the information text (null: none).
struct QvlExportLayout {
    int32_t formatRow = 0;       // quality group (JPEG) or compression toggle (Targa)
    int32_t layerRow = 0;        // the layer choice
    int32_t transparencyRow = 0; // the transparency toggle
    int32_t infoRow = 1;
    const char* info = nullptr;
};
QvlExportLayout QvlExportDialogLayout(int32_t type, bool allLayersVisible);

// The record rules: the choices copied into record t, no hidden layers asked for when all
// are visible, no transparency for JPEG, the float maps and BMP. Returns record t.
const QvlExportOptions& QvlPrepareExportRecord(QvlExportSettings* block, bool allLayersVisible);

// Content of the Export Picture dialog.
void QvlExportDialog(cKiv_Window* window);
// The OK and quick-export callback: the zone's pointer argument is the settings block.
// Queues itself ("Working..."); then exports the current picture and closes the window. A
// failed export shows one message.
void QvlExportAction(cKiv_Window* window, KivMouseZone* zone);

extern const char kQvlExportFailedText[];

// For tests: every block back to its initial values.
void QvlExportDialog_ResetForTests();
