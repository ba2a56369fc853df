// The undo history of one picture, owned by the picture. Only its lifetime and the calls
// the tools make are here so far, with least bodies that keep counts in memory; the step
// files follow with the undo work (docs/seams.md).
#pragma once

#include <cstdint>

class c_QvlPic;

class c_QvlUndo {
public:
    c_QvlPic* pic = nullptr;
    int32_t undoCount = 0;
    int32_t redoCount = 0;

    virtual ~c_QvlUndo() = default;

    // Records one step before an operation changes the picture: kind 1 a layer rectangle
    // (of the selection when onSelection is set), 2 the whole picture, 3 its settings. Ends
    // the tool box's stroke in progress first.
    void AddStep(int32_t kind, int32_t onSelection);
    // One undo (0) or redo (non-zero) move; ends the stroke in progress first.
    void UndoRedo(int32_t redo);
    int32_t UndoCount() const;
    int32_t RedoCount() const;
};
