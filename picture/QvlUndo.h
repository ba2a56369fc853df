// The undo history of one picture, owned by the picture. Only its lifetime is here so far;
// the steps follow with the undo work (docs/seams.md).
#pragma once

class c_QvlUndo {
public:
    virtual ~c_QvlUndo() = default;
};
