/*
 * Counts the requests for message boxes and remembers the last text pointer without copying it; no
 * box is created, so Open returns null.
 */
#include "ui/KivWindowInfo.h"

namespace {
int32_t gOpened = 0;
const char* gLastText = nullptr;
} // namespace

cKiv_Window_Info* cKiv_Window_Info::Open(const char* text, int32_t) {
    ++gOpened;
    gLastText = text;
    return nullptr;
}

int32_t KivWindowInfo_OpenCountForTests() {
    return gOpened;
}

const char* KivWindowInfo_LastTextForTests() {
    return gLastText;
}

void KivWindowInfo_ResetForTests() {
    gOpened = 0;
    gLastText = nullptr;
}
