// The message box: a white box holding a mark-up text, closed by a click or a key. Only its
// opening exists so far, with a least body (docs/seams.md).
#pragma once

#include <cstdint>

class cKiv_Window_Info {
public:
    virtual ~cKiv_Window_Info() = default;
    // Opens a message box on the global desktop with the text, which it keeps (not a copy:
    // texts may hold zero bytes in their colour mark-up); with atPress set, at the desktop's
    // last press position. Null when it cannot be opened.
    static cKiv_Window_Info* Open(const char* text, int32_t atPress);
};

// For tests until the box exists: how many boxes were asked for, and the last text.
int32_t KivWindowInfo_OpenCountForTests();
const char* KivWindowInfo_LastTextForTests();
void KivWindowInfo_ResetForTests();
