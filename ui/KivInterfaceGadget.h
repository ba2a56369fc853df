// The layout builder: immediate-mode window content. A content callback calls BeginWindow (or
// DrawPanelFrame) and then elements row by row; each element draws at once and registers its
// hit zone in the current surface (the window being updated). The builder holds no list of
// elements: its per-frame state is the row cursor, the row span, the id counter and the last
// ids it remembers; everything else is metrics, colours and prototype elements.
//
// Coordinates are the current window's world units: origin at its centre, y up. Studios keep
// styled builders; dialogs a normal and a compact one. Main thread only.
#pragma once

#include "ui/KivButton.h"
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
    float tileSize_ = 0.2f; // the frame shape's texture tile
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
    // The frame border whether or not a window is framed.
    float GetFrameBorderSize() const { return frameBorder_; }
    // The plain 3d button prototype (the panel window's tabs are drawn with it).
    cKiv_SimpleButton_3d* GetBaseButton() const { return baseButton_.get(); }
    // The prototype of the row buttons (AddButton, AddButtonRows).
    cKiv_SimpleButton_3d* GetRowButton() const { return button_.get(); }
    // Metrics and colours as they stand (tests compare styles).
    const KivGadgetMetrics& GetMetrics() const { return *this; }
    // The second text style's display (its palette colours and tabular digits).
    cKiv_TextDisplay* GetSecondText() const { return secondText_.get(); }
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

    // --- Elements (KivGadgetElements.cpp). Id 0 takes the next automatic id. "Span" elements
    // sit in the piece last taken on their side (KivGadgetRows.cpp), "cell" elements at
    // CellXY(column, row) with the element width and move the row cursor past their rows.

    void AddButton(int32_t id, int32_t side, const char* label, const char* help,
                   KivZoneCallback callback, intptr_t intArg = 0, void* ptrArg = nullptr,
                   int32_t ownColours = 0, uint32_t body = 0, uint32_t labelColour = 0);
    void AddPlainButton(int32_t id, int32_t side, const char* label, const char* help,
                        KivZoneCallback callback, intptr_t intArg = 0);
    void AddButtonRows(int32_t id, int32_t side, int32_t rows, const char* label, const char* help,
                       KivZoneCallback callback, intptr_t intArg = 0, int32_t ownColours = 0,
                       uint32_t body = 0, uint32_t labelColour = 0, void* ptrArg = nullptr);
    void AddTextButton(int32_t id, int32_t side, int32_t rows, const char* label, const char* help,
                       KivZoneCallback callback, intptr_t intArg, uint32_t body, uint32_t border,
                       uint32_t labelColour);
    void AddTextButton3d(int32_t id, int32_t side, int32_t rows, const char* label,
                         const char* help, KivZoneCallback callback, intptr_t object, void* ptrArg,
                         uint32_t body, uint32_t labelColour);
    // Zones only; each returns the zone's state 0, 1 or 2.
    int32_t AddClickZone(int32_t id, int32_t side, int32_t rows, const char* help,
                         KivZoneCallback callback, intptr_t intArg = 0, void* ptrArg = nullptr);
    // The record's first field is the help text.
    int32_t AddClickZoneFromRecord(int32_t id, int32_t side, const char* const* record,
                                   KivZoneCallback callback, intptr_t intArg = 0);
    int32_t AddWindowClickZone(KivZoneCallback callback, intptr_t intArg, const char* help,
                               int32_t id, void* ptrArg = nullptr);

    // The window's value field `id` in a value box, with an optional caption row above.
    void AddValueField(int32_t column, float row, int32_t id, const char* caption, const char* help,
                       int32_t showHelp);
    void AddValueFieldInt(int32_t column, int32_t row, int32_t id, const char* caption,
                          const char* help, int32_t showHelp) {
        AddValueField(column, float(row), id, caption, help, showHelp);
    }
    void AddValueFieldAt(int32_t column, float row, int32_t id, const char* caption,
                         const char* help, int32_t showHelp);
    void AddValueFieldAtInt(int32_t column, int32_t row, int32_t id, const char* caption,
                            const char* help, int32_t showHelp) {
        AddValueFieldAt(column, float(row), id, caption, help, showHelp);
    }
    void AddValueFieldNext(int32_t id, int32_t showHelp);
    // A label and a compact box sized to the field's digits in one row; the zone's state.
    int32_t AddNumberField(int32_t column, float row, int32_t id, const char* label,
                           const char* help, int32_t zoneId);
    int32_t AddNumberFieldInt(int32_t column, int32_t row, int32_t id, const char* label,
                              const char* help, int32_t zoneId) {
        return AddNumberField(column, float(row), id, label, help, zoneId);
    }

    // Toggles, options and check boxes bind an int the caller owns; its address travels in
    // the zones' pointer argument.
    void AddToggle(int32_t column, float row, int32_t id, int32_t* value, KivZoneCallback callback,
                   const char* label, const char* help, const char* caption,
                   const char* captionHelp);
    void AddToggleDefault(int32_t column, float row, int32_t id, int32_t* value, const char* label,
                          const char* help, const char* caption, const char* captionHelp) {
        AddToggle(column, row, id, value, ToggleDefaultCallback, label, help, caption, captionHelp);
    }
    void AddRadioOption(int32_t column, float row, int32_t id, int32_t* value, int32_t option,
                        KivZoneCallback callback, const char* label, const char* help,
                        const char* caption, const char* captionHelp);
    void AddRadioOptionDefault(int32_t column, float row, int32_t id, int32_t* value,
                               int32_t option, const char* label, const char* help,
                               const char* caption, const char* captionHelp) {
        AddRadioOption(column, row, id, value, option, RadioDefaultCallback, label, help, caption,
                       captionHelp);
    }
    void AddRadioOptionDefaultInt(int32_t column, int32_t row, int32_t id, int32_t* value,
                                  int32_t option, const char* label, const char* help,
                                  const char* caption, const char* captionHelp) {
        AddRadioOptionDefault(column, float(row), id, value, option, label, help, caption,
                              captionHelp);
    }
    void AddRadioOptionNext(int32_t option, const char* label, const char* help);
    void AddCheckBox(int32_t side, int32_t id, int32_t* value, const char* offMark,
                     const char* onMark, KivZoneCallback callback, const char* help, void* object,
                     int32_t linkedId);
    void AddCheckBoxWithText(int32_t side, int32_t* value, const char* text, const char* help,
                             KivZoneCallback callback);

    // Sliders edit the value field with their id, or the one drawn before them.
    void AddSlider(int32_t id, double min, double max, int32_t squared, const char* label,
                   const char* help, uint32_t filled1, uint32_t filled2, uint32_t labelColour,
                   uint32_t empty1, uint32_t empty2, const char* caption = nullptr,
                   const char* captionHelp = nullptr, int32_t hideValue = 0);
    void AddSliderInSpan(int32_t id, int32_t side, double min, double max, int32_t squared,
                         const char* label, const char* help, uint32_t filled1, uint32_t filled2,
                         uint32_t labelColour, uint32_t empty1, uint32_t empty2);
    void AddSliderDefaultColours(int32_t id, double min, double max, int32_t squared,
                                 const char* help);

    // Buttons of the bottom bar; they apply a pending key activation (the title click).
    void AddBottomButton(int32_t column, int32_t mode, const char* label, const char* help,
                         int32_t id, KivZoneCallback callback, intptr_t intArg = 0,
                         void* ptrArg = nullptr);
    void AddOkButton(const char* label = nullptr, const char* help = nullptr,
                     KivZoneCallback callback = nullptr, intptr_t intArg = 0,
                     void* ptrArg = nullptr);
    void AddDefaultOkButton() { AddOkButton(); }
    void AddCloseButton();
    void AddThirdButton(const char* label, const char* help, KivZoneCallback callback,
                        intptr_t intArg = 0, void* ptrArg = nullptr);
    void AddOkCancelButtonsEx(const char* okLabel, const char* okHelp, KivZoneCallback okCallback,
                              intptr_t intArg, void* ptrArg, const char* cancelLabel,
                              const char* cancelHelp);
    // The pair with the Cancel defaults; the callers of the effects pass a Cancel label
    // where others pass the OK help, so both forms are here.
    void AddOkCancelButtons(const char* okLabel = nullptr, const char* okHelp = nullptr,
                            KivZoneCallback okCallback = nullptr, intptr_t intArg = 0,
                            void* ptrArg = nullptr) {
        AddOkCancelButtonsEx(okLabel, okHelp, okCallback, intArg, ptrArg, nullptr, nullptr);
    }
    void AddOkCancelButtonsLabelled(const char* okLabel, const char* cancelLabel,
                                    KivZoneCallback okCallback, intptr_t intArg, void* ptrArg) {
        AddOkCancelButtonsEx(okLabel, nullptr, okCallback, intArg, ptrArg, cancelLabel, nullptr);
    }

    // The columns (at least `minColumns`) and rows a window of this builder needs so that
    // DrawTextBlock shows `text` whole in the body style at its own height (size flag 0),
    // every line as the text breaks it.
    void TextBlockCells(const char* text, int32_t minColumns, int32_t* columns, int32_t* rows);
    // Text over n rows of the span, wrapped into it.
    void DrawTextBlock(int32_t side, int32_t rows, int32_t hAlign, int32_t vAlign, const char* text,
                       int32_t ownColour, uint32_t colour, int32_t bodyStyle, int32_t sizeFlag,
                       float factor);
    void DrawBodyTextRow(int32_t side, int32_t hAlign, int32_t vAlign, const char* text);
    void DrawSecondTextRow(int32_t side, int32_t hAlign, int32_t vAlign, const char* text);
    void DrawCentredText(const char* text, int32_t slot, int32_t mode) {
        DrawCentredTextColoured(text, slot, mode, bodyTextColour_);
    }
    void DrawCentredTextColoured(const char* text, int32_t slot, int32_t mode, uint32_t colour);
    // Body text at column `column` of `columns` equal ones, in the current row.
    void DrawTextInColumn(const char* text, int32_t column, int32_t columns);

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
    void SetTextureTables(KivTextureTable a, KivTextureTable b);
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
    // A bottom-bar button centred at x.
    void DrawBottomButton(float x, const char* label, const char* help, int32_t id,
                          KivZoneCallback callback, intptr_t intArg, void* ptrArg);
    void FrameDrag(cKiv_Window* window);
    void RegisterFrameZones(cKiv_Window* window);
    // Gives the prototypes the row height, element width and bevel.
    void ResizePrototypes();
    float Bevel() const;
    struct SliderColours {
        uint32_t filled1, filled2, label, empty1, empty2;
    };
    float RowsHeight(int32_t rows) const;
    // A cell's centre row line; the row cursor past `row` and the span reset.
    void Cell(int32_t column, float row, float* x, float* y) const;
    void Advance(float row);
    void DrawCaption(float x, float* y, const char* caption, const char* help, int32_t id,
                     float width);
    bool DrawValueBox(int32_t column, float row, int32_t id, const char* caption, const char* help,
                      int32_t showHelp);
    void DrawSpanButton(cKiv_SimpleButton& b, int32_t id, int32_t side, int32_t rows,
                        const char* label, const char* help, KivZoneCallback callback,
                        intptr_t intArg, void* ptrArg, uint32_t body, uint32_t labelColour);
    void FitLabel(cKiv_SimpleButton& b, const char* label, int32_t rows, float h);
    void DrawSlider(int32_t id, float x, float y, float a, double min, double max, int32_t squared,
                    const char* label, const char* help, const SliderColours& colours,
                    int32_t hideValue);
    void DrawTrackPart(float centre, float y, float z, float w, float h, uint32_t mid,
                       uint32_t edge);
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
    static void BeginFlatText();
    static void EndFlatText();
    void ForEachButton(void (*f)(cKiv_SimpleButton&, void*), void* data);

    cKiv_Font* font_;
    // Text displays: the window title, the body style and the second style.
    std::unique_ptr<cKiv_TextDisplay> titleText_, bodyText_, secondText_;
    // Prototypes every element positions, resizes, recolours and draws.
    std::unique_ptr<cKiv_SimpleButton> zoneButton_;
    std::unique_ptr<cKiv_LiteButton_2d> flatButton_;
    std::unique_ptr<cKiv_SimpleButton_3d> baseButton_, button_, valueBox_, slider_, indicator_,
        caption_, squareButton_, bottomButton_;
    std::unique_ptr<cKiv_InterfaceShape> frameShape_;
    int32_t holdActivation_ = 0;
};
