// The undo history of one picture, owned by the picture. Only what the portfolio calls is
// here so far, with least bodies; the steps follow with the undo work (docs/seams.md).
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
};
