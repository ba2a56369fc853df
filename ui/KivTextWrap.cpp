// Wrapping a text into a box: word breaks, hyphenation of long words, retries with a
// shorter word limit while the block is too high, and cutting lines that still do not fit.
//
// The line is measured incrementally: each character adds its advance (and the spacing
// after it) to a running sum, and a break takes the part of the sum that moves to the next
// line with it, so nothing is measured twice.
#include "platform/KivGL.h"
#include "ui/KivTextDisplay.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

using namespace KivTextMarkup;

namespace {

// One character copied into the wrapped text: where its bytes (mark-up included) start in
// the copy, the line's sum before it, and the character.
struct WrapItem {
    size_t pos;
    float sumBefore;
    uint8_t c;
};

} // namespace

void cKiv_TextDisplay::BuildWrapped(const char* text, float bw, int32_t allowedWord, bool lastPass,
                                    int32_t* longestWord) {
    std::vector<char>& out = wrapped_;
    out.clear();
    static thread_local std::vector<WrapItem> line; // the characters of the current line
    line.clear();
    float sum = 0;             // the line's width with the spacing after its last character
    size_t wordStart = 0;      // index in `line` of the current word's first character
    int32_t wordLength = 0;    // characters of the current word (its source length)
    bool brokeAtSpace = false; // the last character was a space turned into a line break
    *longestWord = 0;

    // Starts the next line at line[k] (k >= 1), inserting `insert` before it unless
    // `replaceSpace` turns the space before it into the break.
    auto breakBefore = [&](size_t k, const char* insert, bool replaceSpace) {
        const size_t at = line[k].pos;
        size_t added = 0;
        if (replaceSpace) {
            out[at - 1] = char(kLineEnd);
        } else {
            added = std::strlen(insert);
            out.insert(out.begin() + std::ptrdiff_t(at), insert, insert + added);
        }
        const float moved = line[k].sumBefore;
        line.erase(line.begin(), line.begin() + std::ptrdiff_t(k));
        for (WrapItem& item : line) item.pos += added, item.sumBefore -= moved;
        sum -= moved;
        wordStart = wordStart >= k ? wordStart - k : 0;
    };

    const char* p = text;
    for (;;) {
        const char* itemStart = p;
        const uint8_t c = ReadChar(p, false, nullptr);
        if (c == 0) break;
        if (c == kLineEnd) {
            if (!brokeAtSpace) out.insert(out.end(), itemStart, p);
            line.clear();
            sum = 0, wordStart = 0, wordLength = 0, brokeAtSpace = false;
            continue;
        }
        brokeAtSpace = false;
        line.push_back({out.size(), sum, c});
        if (p - itemStart == 1) {
            out.push_back(char(c));
        } else {
            out.insert(out.end(), itemStart, p);
        }
        sum += sizeChangeAdvance_ + Advance(c) + size_.spacing;
        if (c == ' ') {
            wordLength = 0;
            wordStart = line.size();
        } else {
            ++wordLength;
            *longestWord = std::max(*longestWord, wordLength);
        }
        const size_t n = line.size();
        // A hyphen ends its word, after it has been placed with it.
        auto endWordAtHyphen = [&] {
            if (c == '-') wordLength = 0, wordStart = line.size();
        };
        if (sum - size_.spacing <= bw || n < 2) {
            endWordAtHyphen();
            continue;
        }

        const uint8_t prev = line[n - 2].c;
        const bool wordHasEarlier = wordStart >= 1 && wordStart < n;
        if (c == ' ') { // a: the space becomes the break
            out[out.size() - 1] = char(kLineEnd);
            line.clear();
            sum = 0, wordStart = 0, wordLength = 0, brokeAtSpace = true;
        } else if (wordHasEarlier && (prev == ' ' || wordLength <= 3)) { // b
            breakBefore(wordStart, "\r", line[wordStart - 1].c == ' ');
        } else if (n <= 3) { // c
            breakBefore(n - 1, "\r", false);
        } else if (wordHasEarlier && wordLength <= allowedWord && !lastPass) { // d
            breakBefore(wordStart, "\r", line[wordStart - 1].c == ' ');
        } else if (line[n - 3].c == '-') { // e
            breakBefore(n - 2, "\r", false);
        } else if (prev == '-') { // f
            breakBefore(n - 1, "\r", false);
        } else { // g: hyphenate before the previous character
            breakBefore(n - 2, "-\r", false);
        }
        endWordAtHyphen();
    }
    out.push_back(0);
}

int32_t cKiv_TextDisplay::DrawInBox(const char* text, float x, float y, float z, float bw, float bh,
                                    uint32_t colour, uint32_t layer1, uint32_t layer2,
                                    int32_t hAlign, int32_t vAlign, int32_t measureOnly) {
    if (!text || !*text || !(bw > 0) || bh < 0) return 0;
    const bool unlimited = bh == 0;
    const float limit = unlimited ? 42000.0f : bh;
    cKiv_TextFieldFocus* field = KivText_DrawnField();
    const bool edited = field && field->EditedText() == text;

    int32_t result = 0;
    const char* shown = text;
    if (edited || LineLength(text, false) < 2) {
        if (!edited && TextWidth(text) > bw) result = 1;
    } else {
        Prepare();
        const KivTextSize start = size_;
        int32_t longest = 0, allowed = INT32_MAX;
        bool lastPass = false;
        for (;;) {
            size_ = start;
            int32_t longestHere = 0;
            BuildWrapped(text, bw, allowed, lastPass, &longestHere);
            if (allowed == INT32_MAX) longest = longestHere;
            size_ = start;
            if (BlockHeightOf(wrapped_.data(), nullptr, nullptr) <= limit || lastPass) break;
            allowed = (allowed == INT32_MAX ? longest : allowed) - 1;
            if (allowed <= 0 || longest == 0) lastPass = true;
        }
        // Still too high: cut whole lines from the end.
        for (;;) {
            size_ = start;
            if (BlockHeightOf(wrapped_.data(), nullptr, nullptr) <= limit) break;
            result = 1;
            auto cut = std::find(wrapped_.rbegin(), wrapped_.rend(), char(kLineEnd));
            if (cut == wrapped_.rend()) {
                wrapped_.assign(1, 0);
                break;
            }
            *cut = 0;
            wrapped_.resize(size_t(wrapped_.rend() - cut));
        }
        size_ = start;
        shown = wrapped_.data();
    }
    if (!measureOnly) {
        const float tx = hAlign == -1 ? -bw / 2 : hAlign == 1 ? bw / 2 : 0;
        const float ty = unlimited ? 0 : vAlign == -1 ? bh / 2 : vAlign == 1 ? -bh / 2 : 0;
        KivGL_PushMatrix();
        KivGL_Translate(tx, ty, 0);
        DrawBlockStyled(shown, x, y, z, colour, layer1, layer2, hAlign, vAlign);
        KivGL_PopMatrix();
    }
    return result;
}

int32_t cKiv_TextDisplay::FitsInBox(int32_t hAlign, int32_t vAlign, const char* text, float bw,
                                    float bh, uint32_t colour, int32_t measureOnly) {
    return DrawInBox(text, 0, 0, 0, bw, bh, colour, colour, colour, hAlign, vAlign, measureOnly);
}
