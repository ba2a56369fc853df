// The paint colour dialog (QvlPaintColorDialog.cpp): the paint colour of the left or the right
// button as three numbers and sliders, values above 1 included, between a slider minimum and
// maximum the user sets. All its instances share the five values below.
#pragma once

#include <cstdint>

class cKiv_Window;

struct QvlPaintColorFields {
    double red = 0, green = 0, blue = 0; // the colour being edited, linear light
    double sliderMax = 1.0, sliderMin = 0.0;
};
extern QvlPaintColorFields gQvlPaintColorFields;

// Field ids of the dialog.
enum : int32_t {
    kQvlPaintColorRed = 1000,
    kQvlPaintColorGreen = 1050,
    kQvlPaintColorBlue = 1100,
    kQvlPaintColorSliderMax = 1200,
    kQvlPaintColorSliderMin = 1300,
};

// Content callbacks, opened through cKiv_Window_Dialog::OpenFromZone.
void QvlDrawPrimaryPaintColorDialog(cKiv_Window* window);
void QvlDrawSecondaryPaintColorDialog(cKiv_Window* window);
void QvlDrawPaintColorDialog(cKiv_Window* window, int32_t secondary);
// Copies the edited colour into the shared values and refreshes the five fields.
void QvlLoadPaintColorFields(cKiv_Window* window, int32_t secondary);
// Commit callbacks: a channel goes into the edited colour (a value that is not finite is
// refused, the rest is held within the float range); a maximum not above the minimum, or a
// minimum not below it, is moved 0.1 apart and reported changed.
int32_t QvlCommitPrimaryPaintColorField(cKiv_Window* window, int32_t id, int32_t how);
int32_t QvlCommitSecondaryPaintColorField(cKiv_Window* window, int32_t id, int32_t how);
int32_t QvlCommitPaintColorField(cKiv_Window* window, int32_t id, int32_t secondary);
