// Random text through the mark-up reader, the measuring and the wrapping: typed and file
// texts are outside input. The first two bytes choose the box; the rest is the text, read
// raw but bounded by its buffer (no terminator at all), then 0-terminated as outside text
// reaches the unbounded calls: disarmed, so that it carries no command.
#include "ui/KivFont.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static cKiv_Font* font = [] {
        auto* f = new cKiv_Font;
        f->SetGlyphs(KivFont_TextCharMap(), kKivFontMapFirst, kKivFontMapCount);
        return f;
    }();
    cKiv_TextDisplay_SpriteQuad display(0xFFFFFF, nullptr, 0, 0.04f, 0);
    display.SetFont(font);
    const float bw = (data[0] + 1) * 0.004f, bh = data[1] * 0.01f;
    const std::vector<char> bounded(data + 2, data + size);
    const char* begin = bounded.data();
    const char* end = begin + bounded.size();

    // Bounded: never a byte at or past the end.
    const char* p = begin;
    for (size_t guard = 0; p < end && guard <= bounded.size(); ++guard) {
        display.ReadChar(p, true, end);
        if (p > end) __builtin_trap();
    }
    float w = 0, h = 0;
    display.Prepare();
    display.MeasureLine(begin, &w, false, end);
    display.BlockHeight(begin, &h, end);

    std::vector<char> text(bounded);
    text.push_back(0);
    KivText_DisarmMarkup(text.data());
    display.LineLength(text.data(), true);
    display.MeasureBlock(text.data(), &w, &h);
    display.DrawInBox(text.data(), 0, 0, 0, bw, bh, 0, 0, 0, 0, 0, 1);
    const char* wrapped = display.WrappedText();
    size_t n = 0;
    while (wrapped[n]) ++n;
    if (n > 3 * text.size() + 2) __builtin_trap(); // wrapping only adds breaks
    return 0;
}
