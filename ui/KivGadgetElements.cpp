// The layout builder's elements: each positions one prototype from the row cursor and span,
// draws it and registers its zone; the bound ones edit an int or a value field.
#include "platform/KivGL.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivTextDisplay.h"
#include "ui/KivWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Either button counts as held, so a slider can be dragged with the left or the right one.
constexpr uint16_t kHeldButtons = kKivModButtonLeft | kKivModButtonRight;
const char* const kOnOff = "On/Off";
const char* const kCheckMark = "\xC3"; // a check mark in Mac Roman
const char* const kBullet = "\xA5";

// a + b / divide per channel, limited to 255.
uint32_t AddScaled(uint32_t a, uint32_t b, uint32_t divide) {
    // The clamp keeps an overfull channel from carrying into its neighbour, and bits above the low
    // 24 come out as zero. AddScaled(0, 0x00ff80, 8) gives 0x001f10, since 255 / 8 is 31 and 128 /
    // 8 is 16 in whole numbers.
    uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const uint32_t c = ((a >> shift) & 0xff) + ((b >> shift) & 0xff) / divide;
        out |= std::min<uint32_t>(255, c) << shift;
    }
    return out;
}
} // namespace

// A block of n rows spans the n - 1 gaps between them as well, but not one after the last. With a
// row height of 20 and a gap of 4, three rows are 24 * 3 - 4 = 68 high. Zero or negative counts
// are taken as one row.
float cKiv_InterfaceGadget::RowsHeight(int32_t rows) const {
    return (rowHeight_ + gap_) * float(std::max(rows, 1)) - gap_;
}

// CellXY yields the top of the row; with y pointing up, taking off half a row height gives the
// centre at which a one-row element is drawn.
void cKiv_InterfaceGadget::Cell(int32_t column, float row, float* x, float* y) const {
    CellXY(column, row, columns_, x, y);
    *y -= rowHeight_ / 2;
}

// The argument is the last row the element used. A captioned element placed at row 3 has its
// caption in row 3 and its body in row 4, so its caller passes 4 and the cursor ends at 5.
void cKiv_InterfaceGadget::Advance(float row) {
    ResetRow();
    rowCursor_ = row + 1;
}

// --- The family of AddButton

void cKiv_InterfaceGadget::FitLabel(cKiv_SimpleButton& b, const char* label, int32_t rows,
                                    float h) {
    b.SetHeight(h, elementHeightFactor_);
    cKiv_TextDisplay* t = b.GetTextDisplay();
    if (!t || !label) return;
    // The loop shrinks the text until the label fits, less a margin of a quarter of the text
    // height. A three-row button gets at most two steps, to the size for two rows and then for
    // one; that last size is not measured again. One-row buttons skip the loop altogether. The
    // width also limits the text height, which matters on narrow buttons.
    for (int32_t n = rows; n > 1; --n) {
        const float inset = t->GetHeight() / 4;
        if (!t->FitsInBox(0, 0, label, b.GetWidth() - inset, h - inset, 0, 1)) break;
        // Sized for one row less; the button keeps its full height.
        t->SetHeight(elementHeightFactor_ * b.GetTextScale() *
                     std::min(RowsHeight(n - 1), b.GetWidth()));
    }
}

// Common path of the raised span buttons. The prototype is shared, so its size is borrowed for one
// draw and then put back. The row cursor is not advanced here, which lets a caller place several
// buttons side by side in the same row.
void cKiv_InterfaceGadget::DrawSpanButton(cKiv_SimpleButton& b, int32_t id, int32_t side,
                                          int32_t rows, const char* label, const char* help,
                                          KivZoneCallback callback, intptr_t intArg, void* ptrArg,
                                          uint32_t body, uint32_t labelColour) {
    float x, w;
    SpanPiece(side, &x, &w);
    const float h = RowsHeight(rows);
    const float oldH = b.GetHeight(), oldW = b.GetWidth();
    // The width must be set before FitLabel, which measures the label against the button's current
    // width.
    b.SetWidth(w);
    FitLabel(b, label, rows, h);
    b.SetZoneArgs(intArg, ptrArg);
    b.DrawAtColoured(x, RowY(rowCursor_) - h / 2, label, help, body, labelColour, id, callback,
                     intArg);
    // Cleared so that the next element drawn with this prototype does not pass on this caller's
    // arguments.
    b.SetZoneArgs(0, nullptr);
    b.SetWidth(oldW);
    b.SetHeight(oldH, 1);
}

void cKiv_InterfaceGadget::AddButton(int32_t id, int32_t side, const char* label, const char* help,
                                     KivZoneCallback callback, intptr_t intArg, void* ptrArg,
                                     int32_t own, uint32_t body, uint32_t text) {
    // With own at zero the body and text arguments are ignored and the builder's current button
    // colours apply.
    DrawSpanButton(*button_, TakeId(id), side, 1, label, help, callback, intArg, ptrArg,
                   own ? body : buttonBody_, own ? text : buttonLabel_);
}

void cKiv_InterfaceGadget::AddPlainButton(int32_t id, int32_t side, const char* label,
                                          const char* help, KivZoneCallback callback,
                                          intptr_t intArg) {
    DrawSpanButton(*button_, TakeId(id), side, 1, label, help, callback, intArg, nullptr,
                   buttonBody_, buttonLabel_);
}

void cKiv_InterfaceGadget::AddButtonRows(int32_t id, int32_t side, int32_t rows, const char* label,
                                         const char* help, KivZoneCallback callback,
                                         intptr_t intArg, int32_t own, uint32_t body, uint32_t text,
                                         void* ptrArg) {
    DrawSpanButton(*button_, TakeId(id), side, rows, label, help, callback, intArg, ptrArg,
                   own ? body : buttonBody_, own ? text : buttonLabel_);
}

void cKiv_InterfaceGadget::AddTextButton(int32_t id, int32_t side, int32_t rows, const char* label,
                                         const char* help, KivZoneCallback callback,
                                         intptr_t intArg, uint32_t body, uint32_t border,
                                         uint32_t text) {
    // The colours and the width stay on flatButton_ after the call, and this method sets them
    // afresh each time; the height alone is put back.
    flatButton_->SetColorPair(body, border);
    flatButton_->SetTextColor(text);
    float x, w;
    SpanPiece(side, &x, &w);
    const float h = RowsHeight(rows), oldH = flatButton_->GetHeight();
    flatButton_->SetWidth(w);
    FitLabel(*flatButton_, label, rows, h);
    flatButton_->DrawAt(x, RowY(rowCursor_) - h / 2, label, help, TakeId(id), callback, intArg);
    flatButton_->SetHeight(oldH, 1);
}

void cKiv_InterfaceGadget::AddTextButton3d(int32_t id, int32_t side, int32_t rows,
                                           const char* label, const char* help,
                                           KivZoneCallback callback, intptr_t object, void* ptrArg,
                                           uint32_t body, uint32_t text) {
    // For this one button the front face gets texture 0 and the label no lift. The lift is read
    // back from the button, but the front texture is restored from currentFrontTexture_, so that
    // member has to match what button_ wears between calls.
    const float lift = button_->GetTextLift();
    button_->SetFaceTextures(0, buttonSideTexture_, buttonSideTexture_);
    button_->SetTextLift(0);
    // The object travels in the int argument, which holds an address.
    DrawSpanButton(*button_, TakeId(id), side, rows, label, help, callback, object, ptrArg, body,
                   text);
    button_->SetTextLift(lift);
    button_->SetFaceTextures(currentFrontTexture_, buttonSideTexture_, buttonSideTexture_);
}

// --- Click zones

int32_t cKiv_InterfaceGadget::AddClickZone(int32_t id, int32_t side, int32_t rows, const char* help,
                                           KivZoneCallback callback, intptr_t intArg,
                                           void* ptrArg) {
    // The zone covers the piece of the row's span on the given side and reaches down over the
    // given rows from the cursor. It draws no element of its own, so it can be laid over something
    // drawn already, as AddCheckBoxWithText does with its text.
    float x, w;
    SpanPiece(side, &x, &w);
    const float h = RowsHeight(rows);
    zoneButton_->SetZoneArgs(intArg, ptrArg);
    const int32_t state = zoneButton_->InvisibleZone(x, RowY(rowCursor_) - h / 2, w, h, help,
                                                     TakeId(id), callback, intArg);
    zoneButton_->SetZoneArgs(0, nullptr);
    return state;
}

int32_t cKiv_InterfaceGadget::AddClickZoneFromRecord(int32_t id, int32_t side,
                                                     const char* const* record,
                                                     KivZoneCallback callback, intptr_t intArg) {
    // The record's first string serves as the help text; a null record gives a zone without help.
    return AddClickZone(id, side, 1, record ? record[0] : nullptr, callback, intArg, nullptr);
}

int32_t cKiv_InterfaceGadget::AddWindowClickZone(KivZoneCallback callback, intptr_t intArg,
                                                 const char* help, int32_t id, void* ptrArg) {
    cKiv_Window* w = Current();
    if (!w) return 0;
    // Window coordinates have their origin in the centre, so a zone at 0, 0 with the window's full
    // size covers it exactly.
    float ww, hh;
    w->GetSize(&ww, &hh);
    zoneButton_->SetZoneArgs(intArg, ptrArg);
    const int32_t state =
        zoneButton_->InvisibleZone(0, 0, ww, hh, help, TakeId(id), callback, intArg);
    zoneButton_->SetZoneArgs(0, nullptr);
    return state;
}

// --- Value and number fields

void cKiv_InterfaceGadget::DrawCaption(float x, float* y, const char* caption, const char* help,
                                       int32_t id, float width) {
    // The caption has no callback; its id serves the help text. Moving y down one row with its gap
    // makes the caller's element land directly below, so callers must pass their own y and draw
    // after this call.
    caption_->SetWidth(width);
    caption_->DrawAt(x, *y, caption, help, id, nullptr, 0);
    *y -= rowHeight_ + gap_;
}

// Draws the box, with the caption in the row above it if there is one, and returns whether that
// extra row was used so the caller can advance past it. The box gets the field's id and the
// caption the id after it, so captioned fields need ids at least two apart.
bool cKiv_InterfaceGadget::DrawValueBox(int32_t column, float row, int32_t id, const char* caption,
                                        const char* help, int32_t showHelp) {
    cKiv_Window* w = Current();
    if (!w) return false;
    KivWindowField* f = w->FindField(id);
    float x, y;
    Cell(column, row, &x, &y);
    lastColumn_ = column;
    if (caption) DrawCaption(x, &y, caption, help, id + 1, elementWidth_);
    valueBox_->SetWidth(elementWidth_);
    cKiv_TextDisplay* t = valueBox_->GetTextDisplay();
    // The unit is shown as a suffix and is not part of the field's text. It is taken off again
    // after the draw because AddNumberField works with the same text display.
    if (t) t->SetSuffix(f->IsBound() ? f->unit : nullptr);
    // The record's own buffer: the text display knows the focused field by its address.
    valueBox_->DrawAt(x, y, f->Text(), showHelp ? help : nullptr, id, ValueBoxCallback, 0);
    if (t) t->SetSuffix(nullptr);
    return caption != nullptr;
}

void cKiv_InterfaceGadget::AddValueField(int32_t column, float row, int32_t id, const char* caption,
                                         const char* help, int32_t showHelp) {
    // The id and help are remembered for what may follow: AddValueFieldNext repeats the help, and
    // a slider whose own id names no field edits the field remembered here.
    const bool captioned = DrawValueBox(column, row, id, caption, help, showHelp);
    lastValueFieldId_ = id;
    lastHelp_ = help;
    Advance(row + (captioned ? 1 : 0));
}

void cKiv_InterfaceGadget::AddValueFieldAt(int32_t column, float row, int32_t id,
                                           const char* caption, const char* help,
                                           int32_t showHelp) {
    // Neither the row cursor nor the remembered field changes, but lastColumn_ does, through
    // DrawValueBox, so a following element that uses the last column goes into this one.
    DrawValueBox(column, row, id, caption, help, showHelp);
}

void cKiv_InterfaceGadget::AddValueFieldNext(int32_t id, int32_t showHelp) {
    AddValueField(lastColumn_, rowCursor_, id, nullptr, lastHelp_, showHelp);
}

int32_t cKiv_InterfaceGadget::AddNumberField(int32_t column, float row, int32_t id,
                                             const char* label, const char* help, int32_t zoneId) {
    cKiv_Window* w = Current();
    cKiv_TextDisplay* t = valueBox_->GetTextDisplay();
    if (!w || !t) return 0;
    KivWindowField* f = w->FindField(id);
    lastValueFieldId_ = id;
    lastColumn_ = column;
    // The zone can have an id different from the field's. The field's own id therefore travels as
    // the callback's int argument at the end of this method.
    const int32_t z = zoneId ? zoneId : id;
    float x, y;
    Cell(column, row, &x, &y);
    // The box takes 0.6 of the row height and the text 0.85 of the box. The old text height is
    // kept because the display belongs to valueBox_, which uses it for ordinary value fields.
    const float g = 0.6f * rowHeight_, oldHeight = t->GetHeight();
    t->SetHeight(0.85f * g);
    t->SetSuffix(nullptr);
    // One digit's width and the spacing between two digits: if "4" measures 10 and "44" measures
    // 22, d is 10 and s is 2.
    const float d = t->TextWidth("4"), s = t->TextWidth("44") - 2 * d;
    const char* unit = f->IsBound() ? f->unit : nullptr;
    const float u = unit ? t->TextWidth(unit) : 0;
    // The box is as wide as the digits the field holds: its capacity less the terminator.
    const float n = float(std::max(1, int32_t(f->capacity) - 1));
    // n digits have n - 1 spacings between them, hence the one s taken off. With d 10, s 2 and a
    // capacity of 5, n is 4 and the box is 4 * 12 - 2 = 46 wide plus the unit.
    const float box = n * (d + s) + u - s;
    caption_->SetWidth(elementWidth_);
    // Drawn without text, the caption prototype serves as the background of the whole row and
    // carries the help under the id after the zone's. The label is written over it further down.
    caption_->DrawAt(x, y, nullptr, help, z + 1, nullptr, 0);
    // The box ends 0.35 of a row height inside the element's right edge, and the label starts as
    // far inside the left one.
    const float right = x + elementWidth_ / 2 - 0.35f * rowHeight_, cx = right - box / 2;
    KivGL_EnableLighting(0);
    // The box and texts lie on the background just drawn; the offset pulls them towards the viewer
    // so that the depth test does not make them flicker. It must go back to 0 before anything else
    // is drawn.
    KivGL_SetPolygonOffset(-1);
    frameShape_->DrawBevelBoxAt(cx, y, 0, box, g, 0, valueBoxBody_, valueBoxBody_);
    BeginFlatText();
    t->SetSuffix(unit);
    t->SetAlignment(0, 0);
    t->DrawLineInColour(f->Text(), valueBoxLabel_, cx, y, 0);
    t->SetSuffix(nullptr);
    t->SetAlignment(-1, 0);
    t->DrawLineInColour(label, titleTextColour_, x - elementWidth_ / 2 + 0.35f * rowHeight_, y, 0);
    t->SetAlignment(0, 0);
    EndFlatText();
    KivGL_SetPolygonOffset(0);
    t->SetHeight(oldHeight);
    rowCursor_ = row + 1;
    ResetRow();
    // The zone is a tenth larger than the box each way, which makes the small box easier to hit.
    return zoneButton_->InvisibleZone(cx, y, 1.1f * box, 1.1f * g, help, z, ValueBoxCallback, id);
}

// --- Toggles, options and check boxes

void cKiv_InterfaceGadget::AddToggle(int32_t column, float row, int32_t id, int32_t* value,
                                     KivZoneCallback callback, const char* label, const char* help,
                                     const char* caption, const char* captionHelp) {
    float iw, ih;
    Inner(&iw, &ih);
    // The button and the indicator share the width w with one gap between them. With w 200, a gap
    // of 4 and an indicator of 20, the button is 176 wide from x - 100 to x + 76, and the
    // indicator goes from x + 80 to x + 100.
    const float w = std::min(iw, elementWidth_), i = indicatorWidth_;
    // Ids are handed out in a run: the caption if present, then the button, then the indicator.
    // With a caption and id 10 they are 10, 11 and 12, and the counter is left at 13.
    int32_t c = TakeId(id);
    float x, y;
    Cell(column, row, &x, &y);
    lastColumn_ = column;
    if (!callback) callback = ToggleDefaultCallback;
    if (caption) DrawCaption(x, &y, caption, captionHelp, c++, w);
    const float oldW = button_->GetWidth();
    button_->SetWidth(w - gap_ - i);
    // The int's address travels as the pointer argument.
    button_->SetZoneArgs(0, value);
    // The button and the indicator each name the other as linked zone and carry the same callback
    // and pointer, so a click on either one has the same effect.
    button_->SetLinkedId(c + 1);
    button_->DrawAtColoured(x - (gap_ + i) / 2, y, label, help, buttonBody_, buttonLabel_, c,
                            callback, 0);
    button_->SetLinkedId(0);
    button_->SetZoneArgs(0, nullptr);
    button_->SetWidth(oldW);
    indicator_->SetZoneArgs(0, value);
    indicator_->SetLinkedId(c);
    // A null value is drawn as switched off.
    indicator_->DrawAt(x + (w - i) / 2, y, value && *value ? kCheckMark : " ", kOnOff, c + 1,
                       callback, 0);
    indicator_->SetLinkedId(0);
    indicator_->SetZoneArgs(0, nullptr);
    idCounter_ = c + 2;
    Advance(row + (caption ? 1 : 0));
}

void cKiv_InterfaceGadget::AddRadioOption(int32_t column, float row, int32_t id, int32_t* value,
                                          int32_t option, KivZoneCallback callback,
                                          const char* label, const char* help, const char* caption,
                                          const char* captionHelp) {
    // The mirror image of the toggle: the indicator stands at the left and the button fills the
    // rest. With e 200, a gap of 4 and an indicator of 20, the indicator ends at x - 80 and the
    // button starts at x - 76.
    const float e = elementWidth_, i = indicatorWidth_, b = e - gap_ - i;
    int32_t c = TakeId(id);
    float x, y;
    Cell(column, row, &x, &y);
    lastColumn_ = column;
    if (!callback) callback = RadioDefaultCallback;
    if (caption) DrawCaption(x, &y, caption, captionHelp, c++, e);
    // The options of a group share one int, and the one whose number equals it is drawn as chosen.
    // With a null value none is.
    const bool selected = value && *value == option;
    const float oldW = button_->GetWidth();
    button_->SetWidth(b);
    // The callback gets both the option's number and the address of the shared int, which is what
    // it needs to make the choice.
    button_->SetZoneArgs(option, value);
    button_->SetLinkedId(c + 1);
    button_->DrawAtColoured(x + (e - b) / 2, y, label, help, buttonBody_, buttonLabel_, c, callback,
                            option);
    button_->SetLinkedId(0);
    button_->SetZoneArgs(0, nullptr);
    button_->SetWidth(oldW);
    const uint32_t s = selectedColour_, u = buttonBody_;
    indicator_->SetZoneArgs(option, value);
    // The chosen option has a body tinted with an eighth of the selected colour and a bullet in
    // the full colour. The others keep the plain body and show a smaller bullet in an eighth of
    // that colour, dim but still visible.
    indicator_->SetColorPair(selected ? AddScaled(u, s, 8) : u, border_);
    indicator_->SetTextColor(selected ? s : AddScaled(0, s, 8));
    indicator_->SetTextScale(selected ? 0.75f : 0.6f);
    indicator_->SetLinkedId(c);
    indicator_->DrawAt(x - (e - i) / 2, y, kBullet, kOnOff, c + 1, callback, option);
    indicator_->SetLinkedId(0);
    indicator_->SetZoneArgs(0, nullptr);
    // These are set from the builder's colours and a fixed scale, not read back from before. If
    // the indicator's normal look is changed elsewhere, these lines have to change with it.
    indicator_->SetColorPair(valueBoxBody_, border_);
    indicator_->SetTextColor(indicatorLabel_);
    indicator_->SetTextScale(0.8f);
    idCounter_ = c + 2;
    // AddRadioOptionNext takes the variable and callback from here, so the first option of a group
    // must be added with this method.
    lastOptionVariable_ = value;
    lastOptionCallback_ = callback;
    Advance(row + (caption ? 1 : 0));
}

void cKiv_InterfaceGadget::AddRadioOptionNext(int32_t option, const char* label, const char* help) {
    // Passing the id counter itself continues the run of ids where the previous option ended.
    AddRadioOption(lastColumn_, rowCursor_, idCounter_, lastOptionVariable_, option,
                   lastOptionCallback_, label, help, nullptr, nullptr);
}

void cKiv_InterfaceGadget::AddCheckBox(int32_t side, int32_t id, int32_t* value, const char* off,
                                       const char* on, KivZoneCallback callback, const char* help,
                                       void* object, int32_t linkedId) {
    // The box takes just the indicator's width from its side of the row and leaves the cursor
    // alone, so more elements can follow in the same row.
    const float x = AllocateColumn(side, indicatorWidth_, 1);
    const float y = RowY(rowCursor_) - indicator_->GetHeight() / 2;
    const int32_t c = TakeId(id);
    indicator_->SetTextColor(checkMark_);
    indicator_->SetLinkedId(linkedId);
    // When an object is given, the callback receives it instead of the int's address, while the
    // mark is still chosen from the int. A caller passing an object therefore needs a callback
    // that knows its type.
    indicator_->SetZoneArgs(0, object ? object : value);
    const char* mark = value && *value ? (on ? on : kCheckMark) : (off ? off : " ");
    indicator_->DrawAt(x, y, mark, help, c, callback ? callback : ToggleDefaultCallback, 0);
    indicator_->SetZoneArgs(0, nullptr);
    indicator_->SetLinkedId(0);
    indicator_->SetTextColor(indicatorLabel_);
    idCounter_ = c + 1;
}

void cKiv_InterfaceGadget::AddCheckBoxWithText(int32_t side, int32_t* value, const char* text,
                                               const char* help, KivZoneCallback callback) {
    // The check box and its text are laid out inside a piece of the row that was taken earlier.
    // The whole span state is saved here and put back at the end, so the surrounding row goes on
    // as if nothing had been added.
    const float l = spanLeft_, r = spanRight_, tl = takenLeft_, tr = takenRight_;
    const int32_t full = rowFull_;
    // Reopen the last piece taken on that side.
    if (side > 0) {
        // With pieces taken on both sides, the free middle is closed first, so that just the right
        // piece opens. If the span is 100 to 200 with 100 taken on each side, it becomes 200 to
        // 300. This must come before the right edge moves; the left side below works the same way
        // and yields 0 to 100.
        if (takenLeft_ > 0 && takenRight_ > 0) spanLeft_ = spanRight_;
        spanRight_ += takenRight_;
    } else {
        side = -1;
        if (takenLeft_ > 0 && takenRight_ > 0) spanRight_ = spanLeft_;
        spanLeft_ -= takenLeft_;
    }
    // The reopened piece has to look like an untouched row, or the calls below would find it full
    // or partly used.
    rowFull_ = 0;
    takenLeft_ = takenRight_ = 0;
    // The check box is linked to id + 1, which must turn out to be the id of the text's click
    // zone. That holds because AddCheckBox leaves the counter at id + 1 and the text drawn in
    // between takes no id.
    const int32_t id = idCounter_;
    if (!callback) callback = ToggleDefaultCallback;
    AddCheckBox(side, id, value, nullptr, nullptr, callback, help, nullptr, id + 1);
    DrawTextBlock(0, 1, -1, 0, text, 0, 0, 0, 0, 1);
    // Side 0 is asked for by both the text and this zone, so the zone lies over the text. It
    // passes the same int as the check box does.
    AddClickZone(0, 0, 1, help, callback, 0, value);
    spanLeft_ = l, spanRight_ = r, takenLeft_ = tl, takenRight_ = tr, rowFull_ = full;
}

// --- Sliders

void cKiv_InterfaceGadget::DrawTrackPart(float centre, float y, float z, float w, float h,
                                         uint32_t mid, uint32_t edge) {
    frameShape_->SetPosition(centre, y, z);
    frameShape_->SetSize(w, h, 0);
    frameShape_->SetColourPair(mid, edge);
    frameShape_->DrawGradientBar();
}

void cKiv_InterfaceGadget::DrawSlider(int32_t id, float x, float y, float a, double min, double max,
                                      int32_t squared, const char* label, const char* help,
                                      const SliderColours& colours, int32_t hideValue) {
    cKiv_Window* w = Current();
    cKiv_MouseSurface* surface = Surface();
    if (!w || !surface) return;
    // An id that names a field makes that field the current one. Any other id is merely the
    // slider's zone id, and the slider then edits the value field added last. Without a bound
    // field nothing is drawn.
    if (w->FindField(id)->id) lastValueFieldId_ = id;
    KivWindowField* f = w->FindField(lastValueFieldId_);
    if (!f->id || !f->IsBound()) return;
    // The coloured track is a little shorter than the bar, leaving 0.15 of a row height at each
    // end. For a bar 200 wide and a row height of 20 the track is 194 long and 14 high.
    const float track = a - 0.3f * rowHeight_, e = 0.7f * rowHeight_;
    const int32_t c = TakeId(id);
    // A drag is handled before the value is read for drawing, so the bar follows the pointer in
    // the same pass. The value goes into the field, is committed as if typed, and the field then
    // gets the focus.
    if (surface->GetHeldZoneId() == c && (surface->GetCurrentReport().mods & kHeldButtons)) {
        float px, py;
        surface->GetPointer(&px, &py);
        KivField_StoreValue(*f, KivSlider_ValueAt(px, x, track, squared, min, max));
        w->CommitField(f->id, kKivCommitTyped);
        w->FocusField(f->id, 0);
    }
    const double frac = KivSlider_Fraction(KivField_ReadValue(*f), squared, min, max);
    const float filled = float(frac) * track, empty = float(KivSlider_EmptyPart(frac)) * track;
    const float oldW = slider_->GetWidth();
    slider_->SetWidth(a);
    // The drag is dealt with above through the held zone, so the zone's own callback has nothing
    // to store.
    slider_->DrawAt(x, y, nullptr, help, c, NoOpCallback, 0);
    slider_->SetWidth(oldW);
    // The coloured parts lie just in front of the bar's face, so that they do not fight with it
    // for depth. For x 100 and a track of 194, left is 3; a quarter filled is 48.5 long and
    // centred at 27.25.
    const float z = slider_->GetDepth() / 2 + 0.001f, left = x - track / 2;
    KivGL_EnableLighting(0);
    if (filled > 0)
        DrawTrackPart(left + filled / 2, y, z, filled, e, colours.filled1, colours.filled2);
    DrawTrackPart(left + track - empty / 2, y, z, empty, e, colours.empty1, colours.empty2);
    if (label) {
        BeginFlatText();
        // This text display is shared with the text rows, so its height, alignment and suffix are
        // all put back before leaving.
        cKiv_TextDisplay* t = secondText_.get();
        const float oldHeight = t->GetHeight();
        t->SetHeight(0.85f * e);
        t->SetAlignment(-1, 0);
        t->DrawLineInColour(label, colours.label, x - a / 2 + 0.35f * rowHeight_, y + e / 4, z);
        if (!hideValue) {
            t->SetSuffix(f->unit);
            t->SetAlignment(1, 0);
            t->DrawLineInColour(f->Text(), colours.label, x + a / 2 - 0.35f * rowHeight_, y + e / 4,
                                z);
            t->SetSuffix(nullptr);
        }
        t->SetAlignment(0, 0);
        t->SetHeight(oldHeight);
        EndFlatText();
    }
    KivGL_EnableLighting(1);
}

void cKiv_InterfaceGadget::AddSlider(int32_t id, double min, double max, int32_t squared,
                                     const char* label, const char* help, uint32_t filled1,
                                     uint32_t filled2, uint32_t labelColour, uint32_t empty1,
                                     uint32_t empty2, const char* caption, const char* captionHelp,
                                     int32_t hideValue) {
    float iw, ih;
    Inner(&iw, &ih);
    // The row is kept because it is needed again after drawing, when the cursor moves past the
    // slider and its caption.
    const float a = std::min(iw, elementWidth_), row = rowCursor_;
    float x, y;
    // Using the last column puts the slider below the value field it belongs to when it is added
    // right after that field.
    Cell(lastColumn_, row, &x, &y);
    if (caption) DrawCaption(x, &y, caption, captionHelp, TakeId(0), elementWidth_);
    DrawSlider(id, x, y, a, min, max, squared, label, help,
               {filled1, filled2, labelColour, empty1, empty2}, hideValue);
    Advance(row + (caption ? 1 : 0));
}

void cKiv_InterfaceGadget::AddSliderInSpan(int32_t id, int32_t side, double min, double max,
                                           int32_t squared, const char* label, const char* help,
                                           uint32_t filled1, uint32_t filled2, uint32_t labelColour,
                                           uint32_t empty1, uint32_t empty2) {
    float x, a;
    SpanPiece(side, &x, &a);
    // No Advance follows, so the caller moves to the next row itself.
    DrawSlider(id, x, RowY(rowCursor_) - button_->GetHeight() / 2, a, min, max, squared, label,
               help, {filled1, filled2, labelColour, empty1, empty2}, 0);
}

void cKiv_InterfaceGadget::AddSliderDefaultColours(int32_t id, double min, double max,
                                                   int32_t squared, const char* help) {
    // Without a label DrawSlider writes neither label nor value, so the label colour given here
    // has no effect.
    AddSlider(id, min, max, squared, nullptr, help, 0x00ff80, 0x00a050, 0xffff00, 0x302000,
              0x604020);
}

// --- Bottom buttons

void cKiv_InterfaceGadget::AddBottomButton(int32_t column, int32_t mode, const char* label,
                                           const char* help, int32_t id, KivZoneCallback callback,
                                           intptr_t intArg, void* ptrArg) {
    DrawBottomButton(ColumnX(column, mode, bottomButton_->GetWidth()), label, help, id, callback,
                     intArg, ptrArg);
}

void cKiv_InterfaceGadget::DrawBottomButton(float x, const char* label, const char* help,
                                            int32_t id, KivZoneCallback callback, intptr_t intArg,
                                            void* ptrArg) {
    cKiv_Window* w = Current();
    if (!w) return;
    float iw, ih;
    Inner(&iw, &ih);
    // The default button is set off in colour just while its window is frontmost.
    const bool isDefault = id == w->GetDefaultButton() && w->IsFrontmost();
    // The button stands on the bottom edge of the inner area: with ih 400, a button height of 24
    // and no offset, its centre is at -188.
    const float y = -ih / 2 + bottomButton_->GetHeight() / 2 + contentOffsetY_;
    // A label longer than the button is drawn smaller, whole on its one line, clear of the
    // button's bevelled edges.
    cKiv_TextDisplay* t = bottomButton_->GetTextDisplay();
    const float textH = t ? t->GetHeight() : 0;
    if (t && label && !std::strchr(label, '\r')) {
        const float room = bottomButton_->GetWidth() - textH / 4;
        if (t->TextWidth(label) > room) {
            // Each pass scales the text towards 0.85 of the room. A label 120 wide in a room of
            // 100 is scaled by 85 / 120, about 0.71. Further passes catch widths that do not
            // shrink in exact proportion, and the limit of eight ends the loop in any case. A
            // label that fits the room is left at full size even above 0.85.
            for (int32_t i = 0; i < 8; ++i) {
                const float w = t->TextWidth(label);
                if (w <= 0.85f * room) break;
                t->SetHeight(t->GetHeight() * 0.85f * room / w);
            }
        }
    }
    bottomButton_->SetZoneArgs(intArg, ptrArg);
    bottomButton_->DrawAtColoured(x, y, label, help,
                                  isDefault ? defaultBottomBody_ : bottomButtonBody_,
                                  bottomButtonLabel_, id, callback, intArg);
    bottomButton_->SetZoneArgs(0, nullptr);
    if (t) t->SetHeight(textH);
    // While AddOkCancelButtonsEx holds this back, the activation waits until both of its buttons
    // have been drawn.
    if (!holdActivation_) ApplyPendingActivation(Surface());
}

void cKiv_InterfaceGadget::AddOkButton(const char* label, const char* help,
                                       KivZoneCallback callback, intptr_t intArg, void* ptrArg) {
    AddBottomButton(-1, -1, label ? label : "OK", help ? help : "Close", kKivZoneOk,
                    callback ? callback : DefaultCloseCallback, intArg, ptrArg);
}

void cKiv_InterfaceGadget::AddCloseButton() {
    AddBottomButton(-1, -1, "Close", "Close this window.", kKivZoneOk, DefaultCloseCallback);
}

void cKiv_InterfaceGadget::AddThirdButton(const char* label, const char* help,
                                          KivZoneCallback callback, intptr_t intArg, void* ptrArg) {
    // It stands at the left end of the bar, after the minimise button, and grows to the right
    // to take its label at the size of the other buttons' labels.
    const float width = bottomButton_->GetWidth();
    cKiv_TextDisplay* t = bottomButton_->GetTextDisplay();
    // The button only ever grows. The extra text height is more than the quarter that
    // DrawBottomButton keeps clear, so a widened label is not shrunk there: a label 100 wide at
    // height 16 gives a width of at least 116 and a room of 112.
    if (t && label && !std::strchr(label, '\r'))
        bottomButton_->SetWidth(std::max(width, t->TextWidth(label) + t->GetHeight()));
    const float left = ColumnX(2, -1, rowHeight_) + rowHeight_ / 2 + 2 * gap_;
    // The left edge is fixed and the centre follows from the width, which is why this goes to
    // DrawBottomButton directly and not through a column.
    DrawBottomButton(left + bottomButton_->GetWidth() / 2, label, help, kKivZoneThird, callback,
                     intArg, ptrArg);
    // Put back because AddBottomButton works out its column positions from this width.
    bottomButton_->SetWidth(width);
}

void cKiv_InterfaceGadget::AddOkCancelButtonsEx(const char* okLabel, const char* okHelp,
                                                KivZoneCallback okCallback, intptr_t intArg,
                                                void* ptrArg, const char* cancelLabel,
                                                const char* cancelHelp) {
    cKiv_Window* w = Current();
    // A window that stays open after the task gets "Apply" and "Close" as its defaults in place of
    // "OK" and "Cancel".
    const bool keep = w && w->GetKeepOpen();
    // Must be cleared again before the pending activation is applied below; left set, it would
    // keep later bottom buttons from applying theirs.
    holdActivation_ = 1;
    AddBottomButton(-1, -1,
                    okLabel ? okLabel
                    : keep  ? "Apply"
                            : "OK",
                    okHelp ? okHelp
                    : keep ? "Perform task and keep window open."
                           : "Perform task and close window.",
                    kKivZoneOk, okCallback ? okCallback : DefaultCloseCallback, intArg, ptrArg);
    AddBottomButton(-2, -1,
                    cancelLabel ? cancelLabel
                    : keep      ? "Close"
                                : "Cancel",
                    cancelHelp ? cancelHelp
                    : keep     ? "Close window."
                               : "Abort and close window.",
                    kKivZoneCancel, DefaultCloseCallback);
    holdActivation_ = 0;
    ApplyPendingActivation(Surface());
}

// --- Text

void cKiv_InterfaceGadget::DrawTextBlock(int32_t side, int32_t rows, int32_t hAlign, int32_t vAlign,
                                         const char* text, int32_t ownColour, uint32_t colour,
                                         int32_t bodyStyle, int32_t sizeFlag, float factor) {
    if (!text) return;
    cKiv_TextDisplay* t = bodyStyle ? bodyText_.get() : secondText_.get();
    float x, w;
    SpanPiece(side, &x, &w);
    const float h = RowsHeight(rows), oldHeight = t->GetHeight();
    // With the flag set, the text height is a fraction of the whole block's height, rows and gaps
    // included, not of one row.
    if (sizeFlag) t->SetHeight(h * factor);
    const uint32_t c = ownColour ? colour : secondTextColour_;
    BeginFlatText();
    t->DrawInBox(text, x, RowY(rowCursor_) - h / 2, 0, w, h, c, c, c, hAlign, vAlign, 0);
    EndFlatText();
    t->SetHeight(oldHeight);
}

void cKiv_InterfaceGadget::TextBlockCells(const char* text, int32_t minColumns, int32_t* columns,
                                          int32_t* rows) {
    *columns = std::max(minColumns, 1), *rows = 1;
    float w = 0, h = 0;
    // Empty or unmeasurable text keeps the minimum columns and one row. Otherwise, with elements
    // 200 wide and rows 20 high, text 430 wide needs (430 + 10) / 210, rounded up to 3 columns.
    // Rows are added until they reach the text's height: at a gap of 4, a height of 50 takes 3
    // rows, as two give just 44.
    if (!text || !*text || !bodyText_->MeasureBlock(text, &w, &h)) return;
    // Half a row height to spare on the width, so that no line is wrapped by rounding.
    const float column = elementWidth_ + rowHeight_ / 2;
    *columns = std::max(*columns, int32_t(std::ceil((w + rowHeight_ / 2) / column)));
    while (RowsHeight(*rows) < h) ++*rows;
}

void cKiv_InterfaceGadget::DrawBodyTextRow(int32_t side, int32_t hAlign, int32_t vAlign,
                                           const char* text) {
    // Body text font, but in the second text's colour; DrawSecondTextRow differs in the font
    // alone.
    DrawTextBlock(side, 1, hAlign, vAlign, text, 1, secondTextColour_, 1, 0, 1);
}

void cKiv_InterfaceGadget::DrawSecondTextRow(int32_t side, int32_t hAlign, int32_t vAlign,
                                             const char* text) {
    DrawTextBlock(side, 1, hAlign, vAlign, text, 1, secondTextColour_, 0, 0, 1);
}

void cKiv_InterfaceGadget::DrawCentredTextColoured(const char* text, int32_t slot, int32_t mode,
                                                   uint32_t colour) {
    if (!text) return;
    float h = 0;
    // The display is prepared before measuring, since the block's height decides where RowSlotY
    // puts the text.
    bodyText_->Prepare();
    bodyText_->BlockHeight(text, &h);
    BeginFlatText();
    bodyText_->DrawBlockStyled(text, 0, RowSlotY(slot, mode, h), 0, colour, colour, colour, 0, 0);
    EndFlatText();
}

void cKiv_InterfaceGadget::DrawTextInColumn(const char* text, int32_t column, int32_t columns) {
    if (!text) return;
    float iw, ih;
    Inner(&iw, &ih);
    // A single column is centred in the window at x 0. The count is still raised to 2 for ColumnX,
    // whose result is then not used.
    const float x = ColumnX(column, std::max(columns, 2), 0);
    bodyText_->DrawBlockStyled(text, columns > 1 ? x : 0, RowY(rowCursor_) - rowHeight_ / 2, 0,
                               bodyTextColour_, bodyTextColour_, bodyTextColour_, 0, 0);
}
