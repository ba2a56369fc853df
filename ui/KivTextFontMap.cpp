#include "ui/KivFont.h"
const KivGlyphEntry* KivFont_TextCharMap() {
    static KivGlyphEntry e[223] = {};
    return e;
}
int32_t KivFont_TextCellCount() {
    return 0;
}
