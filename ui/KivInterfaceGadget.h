// The layout builder: immediate-mode window content. A content callback calls BeginWindow (or
// DrawPanelFrame) and then elements row by row; each element draws at once and registers its
// hit zone in the current surface (the window being updated). The builder holds no list of
// elements: its per-frame state is the row cursor, the row span, the id counter and the last
// ids it remembers; everything else is metrics, colours and prototype elements.
//
// Coordinates are the current window's world units: origin at its centre, y up. Studios keep
// styled builders; dialogs a normal and a compact one. Main thread only.
#pragma once

#include "ui/KivMouseZone.h"

#include <cstdint>
#include <memory>

class cKiv_Font;
class cKiv_TextDisplay;
class cKiv_Window;
class cKiv_MouseSurface;

struct KivWindowField;

// Slider arithmetic. The value at a pointer x on a track of length `track` centred at
// `centre` (the squared flag maps the position t to t squared); the fraction of the track
// drawn filled for a value, always within 0..1 (a range of 0 or a value below the minimum
// gives no NaN); the empty part's length as a fraction.
double KivSlider_ValueAt(float pointerX, float centre, float track, int32_t squared, double min,
                         double max);
double KivSlider_Fraction(double value, int32_t squared, double min, double max);
double KivSlider_EmptyPart(double fraction);
// A bound field's value as a double, and a double stored by the field's type (ints rounded
// half away from zero).
double KivField_ReadValue(const KivWindowField& field);
void KivField_StoreValue(KivWindowField& field, double value);

// The builder's plain state, copied as a whole by its copy constructor.
struct KivGadgetMetrics {
    // Metrics (world units).
    float rows_ = 10;
    float rowCursor_ = 1;
    float rowHeight_ = 0.03f;
    float savedRowHeight_ = 0.03f;
    float indicatorWidth_ = 0.03f;
    float gap_ = 0.003f;
    float elementWidth_ = 0.21f;
    float titleBarHeight_ = 0.066f;
    float bottomBarHeight_ = 0.066f;
    float titleTextScale_ = 0.65f;
    float valueBoxLabelScale_ = 0.6f;
    float bevelFactor_ = 0.5f;
    float contentOffsetY_ = 0;
    const uint32_t* textures_ = nullptr;
    const uint32_t* textures2_ = nullptr;
    int32_t smallButtonTexture_ = 0, buttonSideTexture_ = 0, buttonFrontTexture_ = 0;
    int32_t frameTexture_ = 0;
    int32_t hasTitle_ = 1, hasBottom_ = 1;

    // Colours (0xRRGGBB).
    uint32_t titleTextColour_ = 0xffffff;
    uint32_t bodyTextColour_ = 0xffffff;
    uint32_t secondTextColour_ = 0xffffff;
    uint32_t valueBoxBody_ = 0xf8e8d0;
    uint32_t valueBoxLabel_ = 0x000000;
    uint32_t indicatorLabel_ = 0xf04040;
    uint32_t buttonBody_ = 0x404050;
    uint32_t bottomButtonBody_ = 0x7070a0;
    uint32_t border_ = 0x606080;
    uint32_t frameColour_ = 0x4040c0;
    uint32_t frameBorderColour_ = 0x4040c0;
    uint32_t bottomButtonLabel_ = 0xd0d020;
    uint32_t buttonLabel_ = 0x60c0c0;
    uint32_t defaultBottomBody_ = 0x308040;
    uint32_t checkMark_ = 0x008000;
    uint32_t keepOpenMark_ = 0x404080;
    uint32_t minimiseLabel_ = 0x30c030;

    // What the elements remember between calls.
    int32_t lastColumn_ = 0;
    int32_t idCounter_ = kKivZoneOk;
    int32_t columns_ = 2;
    int32_t lastValueFieldId_ = 0;
    int32_t* lastOptionVariable_ = nullptr;
    KivZoneCallback lastOptionCallback_ = nullptr;
    // The row span.
    float spanLeft_ = 0, spanRight_ = 0, takenLeft_ = 0, takenRight_ = 0;
    int32_t rowFull_ = 0;
    const char* lastHelp_ = nullptr;
    int32_t pendingActivation_ = 0;
    uint32_t selectedColour_ = 0xff4000;
    int32_t highlightTexture_ = 0, currentFrontTexture_ = 0;
    float maxBevel_ = 1.0f;
    float elementHeightFactor_ = 1.0f;
    float frameMargin_ = 0.0075f;
    float frameBorder_ = 0.015f;
};

class cKiv_InterfaceGadget : protected KivGadgetMetrics {
public:
    explicit cKiv_InterfaceGadget(cKiv_Font* font);
    cKiv_InterfaceGadget(const cKiv_InterfaceGadget& other);
    cKiv_InterfaceGadget& operator=(const cKiv_InterfaceGadget&) = delete;
    virtual ~cKiv_InterfaceGadget();
    cKiv_InterfaceGadget* Clone() const { return new cKiv_InterfaceGadget(*this); }
    cKiv_InterfaceGadget* CloneScaled(float factor) const;

    // --- Window frames (KivGadgetFrame.cpp)

    void BeginWindow(cKiv_Window* window, const char* title, int32_t columns, float rows,
                     int32_t keepOpenBox);
    void BeginWindowInt(cKiv_Window* window, const char* title, int32_t columns, int32_t rows,
                        int32_t keepOpenBox) {
        BeginWindow(window, title, columns, float(rows), keepOpenBox);
    }
    void BeginKeepOpenWindow(cKiv_Window* window, const char* title, int32_t columns,
                             int32_t rows) {
        BeginWindow(window, title, columns, float(rows), 1);
    }
    // Sizes the window to the builder's columns and rows, once per window.
    void FitWindow(cKiv_Window* window);
    void DrawWindowFrame(cKiv_Window* window);
    void DrawPanelFrame(cKiv_Window* window);
    void DrawTitle(const char* text);
    void AddMinimiseButton();
    void AddPermanentCheckBox();

    // --- Rows (KivGadgetRows.cpp)

    void ResetRow();
    void NextRow(float n) {
        ResetRow();
        rowCursor_ += n;
    }
    void SkipRows(float n) { NextRow(n); }
    void NextRowInt(int32_t n) { NextRow(float(n)); }
    void SetRow(float r) {
        ResetRow();
        rowCursor_ = r;
    }
    void SetRowInt(int32_t r) { SetRow(float(r)); }
    float GetRow() const { return rowCursor_; }
    int32_t GetRowIndex() const { return int32_t(rowCursor_); }
    // Top edge of row r: 1 is the first, negative rows count from the bottom, 0 is half a row.
    float RowY(float r) const;
    float RowYInt(int32_t r) const { return RowY(float(r)); }
    // Vertical centre of a block of height h by slot and mode (as ColumnX, downward).
    float RowSlotY(int32_t slot, int32_t mode, float h) const;
    // Horizontal centre of a column of width w: mode 0 outward from the centre, 1 centred,
    // -1 from the edges, n >= 2 one of n equal columns; column 0 is x = 0.
    float ColumnX(int32_t column, int32_t mode, float w) const;
    void CellXY(int32_t column, float row, int32_t columns, float* x, float* y) const;
    // With a window and n != 0 the row height makes n rows fill its content band.
    void SetRowHeight(cKiv_Window* window, float h, int32_t n);
    void RestoreRowHeight() { SetRowHeight(nullptr, savedRowHeight_, 0); }
    float GetRowHeight() const { return rowHeight_; }
    float GetGap() const { return gap_; }
    float GetTitleBarHeight() const { return titleBarHeight_; }
    uint32_t GetTitleTextColour() const { return titleTextColour_; }
    float GetFrameBorder(const cKiv_Window* window) const;
    float GetFrameMargin(const cKiv_Window* window) const;
    int32_t HasTitleBar() const { return hasTitle_; }

    // --- Columns of the current row

    // Takes a piece from the left (-1), right (+1) or centre (0) of the free span; its
    // centre x, 0 when nothing could be taken (a centred piece is at 0 too: `taken` tells).
    float AllocateColumn(int32_t side, float w, int32_t withGap, bool* taken = nullptr);
    float AllocateFraction(int32_t side, float fraction);
    float AllocateMiddleThird();
    float GetFreeWidth(int32_t side) const;
    float ColumnWidth(int32_t n, int32_t reserved, float extra) const;
    // The piece last taken on a side (the free span for 0), where span elements are drawn.
    void SpanPiece(int32_t side, float* x, float* w) const;

    // --- Style setters

    void SetBevelFactor(float f);
    void SetMaxBevel(float m) { maxBevel_ = m; }
    void SetElementWidth(float w) { elementWidth_ = w; }
    float GetElementWidth() const { return elementWidth_; }
    void SetElementHeightFactor(float f) { elementHeightFactor_ = f; }
    void SetTitleBarHeight(float h);
    void SetTitleTextScale(float s) { titleTextScale_ = s; }
    void SetBottomBarHeight(float h);
    float GetBottomBarHeight() const { return bottomBarHeight_; }
    void SetBodyTextHeight(float h);
    void SetBodyTextStyle(float height, float depth);
    void SetSecondTextStyle(float height, float depth);
    void SetTitleTextColour(uint32_t c);
    void SetBodyTextColour(uint32_t c);
    void SetSecondTextColour(uint32_t c);
    void SetButtonColours(uint32_t body, uint32_t border, uint32_t label, int32_t colours,
                          int32_t labelFlag);
    void SetValueBoxColours(uint32_t body, uint32_t label, int32_t ownCheck, uint32_t check,
                            uint32_t keepOpen);
    void SetCheckBoxColours(uint32_t indicatorLabel, int32_t ownCheck, uint32_t check);
    void SetCaptionColours(uint32_t frame, uint32_t frameBorder);
    void SetCaptionColour(uint32_t frame);
    void SetCaptionColourBoth(uint32_t c) { SetCaptionColours(c, c); }
    void SetBarColours(uint32_t bottomBody, uint32_t defaultBody, uint32_t bottomLabel,
                       uint32_t keepOpen, uint32_t minimise, int32_t bodies, int32_t labels);
    void SetBarColoursDefault(uint32_t bottomBody, uint32_t defaultBody, uint32_t bottomLabel) {
        SetBarColours(bottomBody, defaultBody, bottomLabel, 0x404080, 0x30c030, 1, 1);
    }
    void SetSelectedColour(uint32_t c) { selectedColour_ = c; }
    void SetButtonStyle(int32_t sideTexture, int32_t frontTexture);
    void SetHighlightStyle(int32_t t) { highlightTexture_ = t; }
    void SetHighlighted(int32_t on);
    void SetSmallButtonStyle(int32_t t);
    void SetFrameTexture(int32_t t) { frameTexture_ = t; }
    int32_t GetFrameTexture() const { return frameTexture_; }
    void SetTextureTables(const uint32_t* a, const uint32_t* b);
    cKiv_Font* SetFont(cKiv_Font* font);
    void SetHelpLines(const char* a, const char* b, const char* c);
    void ClearButtonStates();
    void SetContentOffsetY(float y) { contentOffsetY_ = y; }
    float GetContentOffsetY() const { return contentOffsetY_; }
    int32_t GetIdCounter() const { return idCounter_; }
    void SetIdCounter(int32_t id) { idCounter_ = id; }
    int32_t GetPendingActivation() const { return pendingActivation_; }
    int32_t GetLastValueFieldId() const { return lastValueFieldId_; }

    // --- Default zone callbacks
    static void ValueBoxCallback(cKiv_Window* window, KivMouseZone* zone);
    static void ToggleDefaultCallback(cKiv_Window* window, KivMouseZone* zone);
    static void RadioDefaultCallback(cKiv_Window* window, KivMouseZone* zone);
    static void NoOpCallback(cKiv_Window* window, KivMouseZone* zone);
    static void DefaultCloseCallback(cKiv_Window* window, KivMouseZone* zone);

protected:
    // The window whose content is being drawn (the current surface's), or null.
    static cKiv_Window* Current();
    static cKiv_MouseSurface* Surface();
    // The window's inner size and content band: band height and centre shift.
    void Inner(float* w, float* h) const;
    void Band(const cKiv_Window* window, float* band, float* shift) const;
    float ContentTop() const;
    // The id an element uses: its own, or the next automatic one.
    int32_t TakeId(int32_t id) { return id ? id : idCounter_++; }
    void ResetPerFrame();
    void ApplyPendingActivation(cKiv_MouseSurface* surface);
    void FrameDrag(cKiv_Window* window);
    void RegisterFrameZones(cKiv_Window* window);
    // Gives the prototypes the row height, element width and bevel.
    void ResizePrototypes();
    float Bevel() const;
    // The prototypes (buttons and the frame shape): built, cloned, recoloured.
    void BuildPrototypes();
    void ClonePrototypes(const cKiv_InterfaceGadget& other);
    void ScaleShape(float factor);
    // The frame as a lit box of the frame shape, sides in `sides`; the two separator bars.
    void DrawFrameBox(cKiv_Window* window, float border, uint32_t sides);
    void DrawSeparatorBars(cKiv_Window* window, float border);
    void SetCaptionLabelColour(uint32_t c);
    void ApplyValueBoxColours();
    void ApplyCaptionColours();

    cKiv_Font* font_;
    // Text displays: the window title, the body style and the second style.
    std::unique_ptr<cKiv_TextDisplay> titleText_, bodyText_, secondText_;
};
