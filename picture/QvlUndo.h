// The undo history of one picture, owned by the picture: at most 26 steps shared between an
// undo side and a redo side, two chains through one table of slots that meet at the present.
// Each step is one file in the picture's "Undo" folder: a layer rectangle's packed pixels
// (kind 1, its geometry kept only in the slot), or a native picture file of the whole
// picture (kind 2) or of its settings without pixels (kind 3). The savepoint is a whole
// native file "Savepoints/1.qvlp" in the picture's folder.
//
// Every step file is reached by a path built from the picture's folder, never through the
// current folder that other storage calls leave behind. Main thread only.
#pragma once

#include "foundation/KivHandle.h"

#include <array>
#include <cstdint>
#include <string>

class c_QvlPic;
class c_QvlLayer;
class cKiv_Window;
class cQvl_Export;
class cQvl_Import;
struct KivMouseZone;

enum QvlUndoStepKind : int32_t {
    kQvlUndoRect = 1,     // a rectangle of one layer
    kQvlUndoWhole = 2,    // the whole picture
    kQvlUndoSettings = 3, // the picture's settings, without pixels
};

constexpr int32_t kQvlUndoCapacity = 26;

// What restoring a step's file came to.
enum class QvlUndoRestore {
    kDone,
    kNoLayer,    // a kind-1 step's layer is gone: the move is skipped, the step kept
    kUnreadable, // the file is missing, short or not whole: nothing was restored
};

// One slot. Kind 1 keeps here everything needed to read its file back.
struct QvlUndoStep {
    int32_t id;      // 0 free; names the file: ten digits and ".Undo"
    int32_t further; // neighbour away from the present, -1 none
    int32_t nearer;  // neighbour toward the present, -1 none
    int32_t kind;
    uint32_t layerId; // kind 1; 0 for kinds 2 and 3
    int32_t layerKind, components, bytesPerComponent;
    int32_t rectW, rectH, rectX, rectY;         // picture coordinates, may wrap
    int32_t packedW, packedH, packedX, packedY; // inside the rect: what the file holds
    float background;                           // every pixel of the rect outside the packed part
    uint8_t selection;                          // the step concerns the selection layer
};

class c_QvlUndo {
public:
    c_QvlPic* pic = nullptr; // follows the picture across whole-picture restores
    int32_t capacity = kQvlUndoCapacity;
    int32_t undoCount = 0;
    int32_t redoCount = 0;
    int32_t newestUndo = -1; // slot of the undo step nearest the present
    int32_t nextRedo = -1;   // slot of the redo step nearest the present
    int32_t oldestUndo = -1;
    std::array<QvlUndoStep, kQvlUndoCapacity> steps{};
    int32_t stepIdCounter = 0;  // ids start at 1 and only grow
    int32_t lastRestoredId = 0; // the step whose content is the present state, 0 none
    uint8_t lastMoveWasRedo = 0;

    // Unlinked: nothing recorded until `pic` is set; no folder is cleared.
    c_QvlUndo() = default;
    // Links the picture, makes the shared importer and exporter on first use, and deletes the
    // step files an earlier run left in the picture's "Undo" folder.
    explicit c_QvlUndo(c_QvlPic* picture);
    virtual ~c_QvlUndo() = default;
    c_QvlUndo(const c_QvlUndo&) = delete;
    c_QvlUndo& operator=(const c_QvlUndo&) = delete;

    // Records one step before an operation changes the picture: kind 1 the changed rectangle
    // of the current layer (of the selection with onSelection) from its backup, 2 the whole
    // picture, 3 its settings. Ends the tool box's stroke in progress first. When the step's
    // file cannot be written the change goes unrecorded, so every older step is given up too:
    // restored over that change it would cut it. The failure is told (once until a step is
    // written again); the change itself stays.
    void AddStep(int32_t kind, int32_t onSelection);
    // One undo (0) or redo (non-zero) move; ends the stroke in progress first. A whole-picture
    // step replaces the picture object: take it again from the portfolio (or `pic`). A move
    // that cannot write what it needs is told as a failed step is: when the present cannot be
    // kept for the way back, nothing is restored; a step that crossed the present and could not
    // be rewritten is given up with the steps beyond it on its side. A step whose file cannot be
    // read back restores nothing and is given up with the steps beyond it, told once too. A
    // move that does not happen leaves the counts as they were.
    void UndoRedo(int32_t redo);
    // The numbers the menus show, 0..25.
    int32_t UndoCount() const;
    int32_t RedoCount() const;
    // 1 when the volume has less room than the history may need (the warning was shown).
    int32_t CheckStorage();
    // Delete the files of "Undo" (or of "Savepoints"), with removeFolder the folder too; the
    // records in memory stay. ClearSavepoint always clears the picture's savepoint flag.
    void ClearUndoFiles(bool removeFolder);
    void ClearSavepoint(bool removeFolder);
    // Forgets every step without touching a file: their files went with a folder that is
    // gone, and none of the same names in a new folder is theirs.
    void ForgetSteps();

    // ---- The parts of a move, for the history's own use and its tests ----
    // Unlinks an undo-side step and deletes its file.
    void DropStep(int32_t slot);
    // Writes the dirty rectangle of the layer as the step's file; false when nothing was
    // written (no folder, no pixels, a kind without step data, a failed write).
    bool WriteRectStep(QvlUndoStep* step, c_QvlLayer* layer);
    // Whether the layer has anything a rectangle step could hold: pixels or a backup, of a
    // kind with step data.
    static bool HasRectData(const c_QvlLayer* layer);
    // False when the crossing step could not be rewritten: it and the rest of its new side
    // are then given up.
    bool MoveToRedo();
    bool MoveToUndo();
    // Puts a kind-1 step's file bytes (the handle is taken, null for a missing file) back into
    // its layer. Bytes that do not match the step (none, length, layer kind, components, bytes
    // per component, geometry) restore nothing and are kUnreadable.
    QvlUndoRestore RestoreRect(const QvlUndoStep& step, KivHandle bytes, bool undoing);
    // The picture's "Undo" folder as a real path, made when create is set; "" when it cannot
    // be reached.
    std::string UndoFolder(bool create) const;
    static std::string StepFileName(int32_t id);

private:
    // After a step write (or the folder it needs), the failure record cleared before it: a
    // failed write the disk gave a reason for is told once, until a step is written again.
    void NoteStepWrite(bool written) const;
    // A step file that could not be read back, told as a failed write is, once.
    static void NoteStepUnreadable(const std::string& path);
    // AddStep's work; `capture` marks the record of the present before a first undo, which
    // changes nothing, so its failure leaves the older steps as they are.
    void Record(int32_t kind, int32_t onSelection, bool capture);
    int32_t TakeFreeSlot() const;
    void FreeSlot(int32_t slot);
    // Give up every step of one side, files too.
    void DiscardRedoSide();
    void DiscardUndoSide();
    bool ReRecord(int32_t p, int32_t r);
    bool WriteWholeStep(int32_t slot);
    QvlUndoRestore RestoreStep(int32_t slot, bool undoing);
    std::string StepPath(int32_t id) const;
    void DeleteStepFile(int32_t id) const;
};

// The importer and exporter of whole-picture steps and savepoints, made with the first
// history (or first use) and registered as no process-wide one.
cQvl_Import* QvlUndo_Importer();
cQvl_Export* QvlUndo_Exporter();
void QvlUndo_ResetForTests();

// The Savepoint command, a zone callback: it asks for the busy message first and does the
// work by the zone's value on the next call: 1 sets the savepoint, 2 goes back to it (after
// recording a whole-picture step, so that going back can be undone), 3 destroys it. Then the
// window closes. A savepoint that cannot be written leaves the flag clear and says so.
void SavepointAction(cKiv_Window* window, KivMouseZone* zone);
// The work itself, on the portfolio's current picture (what the command does on its second
// call); false when setting the savepoint failed.
bool QvlSavepoint_Do(int32_t value);
// The message shown when the savepoint could not be written.
extern const char kQvlSavepointFailedMessage[];
