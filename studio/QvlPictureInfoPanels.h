// The Current Picture, Coordinates and Undo panels: the picture's name, size and format,
// the pointer's picture coordinates with the measure of the box or line being drawn, and
// the undo and redo buttons with the savepoint menu.
#pragma once

#include <cstdint>

class cKiv_Window;

void QvlDrawCurrentPicturePanel(cKiv_Window* window);
void QvlDrawCoordinatesPanel(cKiv_Window* window);
void QvlDrawUndoPanel(cKiv_Window* window);

// The Undo and Redo button labels, rewritten in place: "Undo\r(n)" with n in 0..9999.
const char* QvlUndoLabel(int32_t count);
const char* QvlRedoLabel(int32_t count);

// The Current Picture panel's texts as drawn, mark-up included: 0 the name, 1 the layers,
// 2 the size, 3 the format, 4 the conversion line (empty unless the picture was converted
// from 8- or 16-bit channels). Without a picture the name is "n/a" and the numbers 0.
const char* QvlCurrentPictureLine(int32_t line);

// The measure of a two-point preview from its first anchor to (x, y): for a box (kind 1)
// width and height, each difference + 1; for a line (kind 2) the two distances, the larger
// + 1, and the length over them. False when the view shows no preview or there are no
// anchors.
struct QvlTwoPointMeasure {
    int32_t kind; // 1 box, 2 line
    float a, b;   // width and height, or x-dist and y-dist
    float length; // lines only
};
bool QvlMeasureTwoPoint(float x, float y, QvlTwoPointMeasure* out);
