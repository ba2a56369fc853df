// The undo history of one picture, owned by the picture. Only what the portfolio and the
// tools call is here so far, with least bodies that keep counts in memory; the step files
// follow with the undo work (docs/seams.md).
#pragma once

#include <cstdint>

class c_QvlPic;

class c_QvlUndo {
public:
    c_QvlPic* pic = nullptr;

    c_QvlUndo() = default;
    // Links the picture and deletes step files an earlier run left in its "Undo" folder.
    explicit c_QvlUndo(c_QvlPic* picture);
    virtual ~c_QvlUndo() = default;

    // 1 when storage is short (and the warning was shown), else 0.
    int32_t CheckStorage();
    // Delete the step files of "Undo" (or the savepoint of "Savepoints"), and with
    // removeFolder the folder too. ClearSavepoint also clears the picture's savepoint flag.
    void ClearUndoFiles(bool removeFolder);
    void ClearSavepoint(bool removeFolder);

    int32_t undoCount = 0;
    int32_t redoCount = 0;

    // Records one step before an operation changes the picture: kind 1 a layer rectangle
    // (of the selection when onSelection is set), 2 the whole picture, 3 its settings. Ends
    // the tool box's stroke in progress first.
    void AddStep(int32_t kind, int32_t onSelection);
    // One undo (0) or redo (non-zero) move; ends the stroke in progress first.
    void UndoRedo(int32_t redo);
    int32_t UndoCount() const;
    int32_t RedoCount() const;
};
