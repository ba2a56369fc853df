// Rectangles on a canvas that may repeat in x and y. A rectangle is normalised by taking its
// start into the canvas; it may then run past the right and bottom edges and continue at
// column and row 0, so it is handled as up to four plain pieces.
#pragma once

#include <cstdint>

// One plain piece of a wrapped rectangle, in buffer coordinates.
struct QvlWrapCut {
    int32_t x, y, w, h;
};

// v taken into 0..period-1; 0 for a period that is not positive.
int32_t QvlWrap_Mod(int64_t v, int32_t period);

// Cuts (x, y, w, h) on a canvas of w x h into pieces in the order A (at the normalised
// start), B (the part past the right edge, at column 0), C (past the bottom, at row 0) and
// D (the corner at 0, 0). Sizes are limited to the canvas. Returns the number of pieces,
// 0 for an empty rectangle or an empty canvas.
int32_t QvlWrap_CutRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t canvasW,
                        int32_t canvasH, QvlWrapCut pieces[4]);

// Unites the span (start, length) with (start2, length2) on a circle of the given period,
// keeping the shorter of the two arcs that cover both; a union that covers the whole circle
// becomes (0, period). Nothing happens for a period that is not positive.
void WrapUniteSpan(int32_t* start, int32_t* length, int32_t start2, int32_t length2,
                   int32_t period);
