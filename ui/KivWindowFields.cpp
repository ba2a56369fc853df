/*
 * Keeps one window's table of editable fields and carries out typing, selecting and committing in
 * the focused one. While a field has focus, edited_ points straight into its record's text, so
 * edits change the record in place. EditFieldKey turns keys into cursor moves or calls of
 * InsertFieldText, through which deletions pass too. For a bound field that method parses the text
 * into the variable and calls CommitField, which lets the callback or the default check judge the
 * value and may rewrite the text. A field must be added before it can take focus; the colours and
 * the clipboard are shared by the fields of all windows.
 */
#include "ui/KivWindowFields.h"

#include "foundation/KivStr.h"
#include "platform/KivInput.h"
#include "ui/KivDesktop.h"
#include "ui/KivWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

uint32_t gKiv_FieldCaretColour = 0xff0000;
uint32_t gKiv_FieldSelectionColour = 0xb0f0f0;

namespace {

std::string gClipboard;

constexpr uint8_t kTab = 9;

int32_t TextLength(const char* t) {
    return int32_t(std::strlen(t));
}

// The default validation: 0..100; true when it clamped.
bool ClampToPercent(KivWindowField& f) {
    // The type decides how the untyped pointer is read: 6 as int32, 7 as float and any other
    // number as double. A type that does not match the variable would read and write the wrong
    // bytes.
    if (f.type == kKivFieldInt) {
        int32_t& v = *static_cast<int32_t*>(f.value);
        const int32_t c = std::clamp(v, 0, 100);
        return std::exchange(v, c) != c;
    }
    auto clamp = [](auto& v) {
        if (v < 0) return v = 0, true; // a NaN fails both tests and stays
        if (v > 100) return v = 100, true;
        return false;
    };
    if (f.type == kKivFieldFloat) return clamp(*static_cast<float*>(f.value));
    return clamp(*static_cast<double*>(f.value));
}

} // namespace

const std::string& KivField_Clipboard() {
    return gClipboard;
}

void KivField_ResetForTests() {
    gClipboard.clear();
    gKiv_FieldCaretColour = 0xff0000;
    gKiv_FieldSelectionColour = 0xb0f0f0;
}

// --- The table

KivWindowField* cKiv_WindowFields::Add(int32_t id, int32_t capacity) {
    // The upper limit keeps the capacity within the record's 16 bits and the sum in RecordLength
    // from overflowing. Id 0 is refused because callers recognise the terminator by it.
    if (capacity <= 0 || capacity > 0xffff || id == 0) return nullptr;
    const int32_t length = KivFieldBudget::RecordLength(capacity);
    // A capacity of 8 costs (8 + 28) & ~7 = 32 bytes. Fifteen such fields take 480, which leaves
    // room for the terminator's 12; a sixteenth would need 524 and is refused.
    if (used_ + length + KivFieldBudget::kTerminatorIdEnd > KivFieldBudget::kTableBytes)
        return nullptr;
    used_ += length;
    KivWindowField& f = records_.emplace_back();
    f.id = id;
    f.capacity = uint16_t(capacity);
    f.recordLength = uint16_t(length);
    f.text.assign(size_t(capacity), 0);
    return &f;
}

void cKiv_WindowFields::WriteValueText(KivWindowField& f) {
    if (!f.value || f.capacity == 0) return;
    // The formatters take the characters; the capacity holds the terminator too.
    const uint32_t size = f.capacity - 1u;
    if (f.type == kKivFieldInt) {
        KivStr_FormatInt(f.Text(), size, *static_cast<int32_t*>(f.value));
    } else if (f.type == kKivFieldFloat) {
        KivStr_FormatReal(f.Text(), size, *static_cast<float*>(f.value), 2);
    } else {
        KivStr_FormatReal(f.Text(), size, *static_cast<double*>(f.value), 2);
    }
    f.text.back() = 0;
}

void cKiv_WindowFields::AddValueField(int32_t id, int32_t capacity, void* value, int32_t type,
                                      const char* unit) {
    KivWindowField* f = Add(id, capacity);
    if (!f) return;
    // A bound field without a variable would be a text field that parses into nothing.
    f->type = value ? type : kKivFieldText;
    f->value = value;
    // Only the pointer is stored, so the unit string must outlive the field.
    f->unit = unit;
    WriteValueText(*f);
}

void cKiv_WindowFields::AddDecimalField(int32_t id, int32_t capacity, double* value,
                                        const char* unit) {
    AddValueField(id, capacity, value, kKivFieldDecimal, unit);
}

void cKiv_WindowFields::AddTextField(int32_t id, int32_t capacity, const char* text, void* data) {
    KivWindowField* f = Add(id, capacity);
    if (!f) return;
    f->data = data;
    // Copies at most capacity - 1 characters. A longer text is cut, and strncpy then writes no
    // terminator: the last byte keeps the zero that Add filled in.
    if (text) std::strncpy(f->Text(), text, size_t(capacity - 1));
    KivText_DisarmMarkup(f->Text());
}

KivWindowField* cKiv_WindowFields::FindField(int32_t id) {
    // With duplicate ids the field added first is found. The result is not null even for an
    // unknown id, so callers test its id for 0 instead.
    if (id != 0)
        for (KivWindowField& f : records_)
            if (f.id == id) return &f;
    terminator_.text.assign(1, 0); // a caller may have written into the last one handed out
    return &terminator_;
}

void cKiv_WindowFields::BindField(int32_t id, void* value) {
    KivWindowField* f = FindField(id);
    // Only a field that is already bound can be given another variable, and that variable must
    // have the type the field was added with.
    if (!f->id || !f->value || f->value == value || !value) return;
    f->value = value;
    RefreshField(id);
}

void cKiv_WindowFields::RefreshField(int32_t id) {
    KivWindowField* f = FindField(id);
    if (!f->id || !f->value) return;
    WriteValueText(*f);
    if (f->Text() != edited_) return;
    // A text that was selected whole is selected whole again at its new length, with the cursor at
    // the same end. Otherwise the cursor is only pulled back into the new text: 3 in "100" becomes
    // 1 in "5".
    if (selectAll_) {
        const int32_t n = TextLength(edited_);
        if (selection_ < 0)
            cursor_ = n, selection_ = -n;
        else
            cursor_ = 0, selection_ = n;
    }
    ClampCursor();
}

void cKiv_WindowFields::CommitField(int32_t id, int32_t how) {
    KivWindowField* f = FindField(id);
    // Compares text pointers, since edited_ is the focused record's own buffer. Emptiness is noted
    // before the callback and the refresh, which can change the text.
    const bool focused = f->id && f->Text() == edited_;
    const bool wasEmpty = focused && edited_[0] == 0;
    if (wasEmpty && how == kKivCommitTyped) how = kKivCommitTypedEmpty;
    int32_t changed = callback_ ? callback_(window_, id, how) : -1;
    if (changed == -1) {
        if (!f->id || !f->value) return;
        changed = ClampToPercent(*f) ? 1 : 0;
    }
    // A typed value that was accepted unchanged is not formatted again, so a half-typed number
    // stays as the user left it. With the default check, typing 150 stores 100, and the rewritten
    // text is then selected.
    if (changed || how == kKivCommitByCode || how == kKivCommitFocusLeft) RefreshField(id);
    if (focused && (changed || wasEmpty) && edited_[0]) SelectFieldText();
}

void cKiv_WindowFields::Clear() {
    records_.clear();
    used_ = 0;
    // edited_ pointed into a record just destroyed, so it must be reset along with the table.
    // Pointers obtained from FindField for those records are invalid from here on too.
    edited_ = nullptr;
    editCapacity_ = cursor_ = selection_ = 0;
    focusedId_ = focusedZoneId_ = previousId_ = 0;
    selectAll_ = 0;
    phase_ = 0;
    highlight_ = 0;
    callback_ = nullptr;
}

// --- Focus and selection

KivWindowField* cKiv_WindowFields::Focused() {
    return edited_ ? FindField(focusedId_) : nullptr;
}

void cKiv_WindowFields::FocusField(int32_t id, int32_t zoneId) {
    KivWindowField* f = FindField(id);
    if (!f->id) return;
    const int32_t before = edited_ ? focusedId_ : 0;
    edited_ = f->Text();
    editCapacity_ = f->capacity;
    focusedId_ = id;
    focusedZoneId_ = zoneId ? zoneId : id;
    SelectFieldText();
    // The old field is committed only after the focus has moved, so refreshing its text leaves the
    // new field's cursor and selection alone. During this commit previousId_ still holds the
    // earlier id.
    if (before && before != id) CommitField(before, kKivCommitFocusLeft);
    previousId_ = id;
}

void cKiv_WindowFields::FocusNextField() {
    if (!edited_ || records_.empty()) return;
    cKiv_MouseSurface* surface = window_->GetMouseSurface();
    size_t at = 0;
    while (at < records_.size() && records_[at].Text() != edited_) ++at;
    if (at == records_.size()) return;
    // Starts after the focused record and wraps round without returning to it: from index 2 of 4
    // it tries 3, 0 and 1. If none has a zone, the focus stays.
    for (size_t step = 1; step < records_.size(); ++step) {
        const KivWindowField& f = records_[(at + step) % records_.size()];
        // Drawn in the last frame: its zone is in the list the content registered last.
        if (surface->FindZone(f.id) || surface->FindPreviousZone(f.id)) {
            FocusField(f.id, 0);
            return;
        }
    }
}

void cKiv_WindowFields::SelectFieldText() {
    if (!edited_) {
        selectAll_ = 0;
        return;
    }
    const int32_t n = TextLength(edited_);
    // The sign of the old selection tells which end the cursor is at, and it is kept: a negative
    // one puts the cursor at the end and reaches back over the text.
    if (selection_ < 0)
        cursor_ = n, selection_ = -n;
    else
        cursor_ = 0, selection_ = n;
    selectAll_ = 1;
}

void cKiv_WindowFields::Selection(int32_t* start, int32_t* length) const {
    // A negative length reaches back from the cursor: cursor 5 with selection -3 gives start 2 and
    // length 3. The text must not be null, so callers check the focus first.
    int32_t s = selection_ < 0 ? cursor_ + selection_ : cursor_;
    int32_t n = std::abs(selection_);
    s = std::max(s, 0);
    const int32_t len = TextLength(edited_);
    s = std::min(s, len);
    *start = s;
    *length = std::min(n, len - s);
}

void cKiv_WindowFields::ClampCursor() {
    const int32_t len = TextLength(edited_);
    cursor_ = std::clamp(cursor_, 0, len);
    // Works from the cursor just clamped, so both ends land within the text: in three characters,
    // cursor 2 with selection 5 becomes selection 1.
    selection_ = std::clamp(cursor_ + selection_, 0, len) - cursor_;
}

void cKiv_WindowFields::InsertFieldText(const char* text) {
    if (!edited_) return;
    selectAll_ = 0;
    int32_t s, n;
    Selection(&s, &n);
    const int32_t cap = editCapacity_;
    const int32_t len = TextLength(edited_);
    // The text keeps room for its terminator: at most capacity - 1 characters.
    const int32_t room = std::max(0, cap - 1 - s);
    const int32_t inserted = std::min(TextLength(text), room);
    // Inserting "XY" over the "b" of "abc" with capacity 6 gives room 4, inserted 2 and tail 1,
    // hence "aXYc" with the cursor at 3. When space runs out, the end of the old text is dropped.
    const int32_t tail = std::min(len - s - n, room - inserted);
    // The tail moves first, or the new characters could overwrite it; memmove is needed because
    // the two ranges may overlap.
    std::memmove(edited_ + s + inserted, edited_ + s + n, size_t(tail));
    std::memcpy(edited_ + s, text, size_t(inserted));
    edited_[s + inserted + tail] = 0;
    KivText_DisarmMarkup(edited_);
    cursor_ = s + inserted;
    selection_ = 0;
    // A full text with the cursor at its end selects its last character, so that the next
    // one typed replaces it.
    if (cursor_ >= cap - 1 && cap >= 2) cursor_ = cap - 2, selection_ = 1;
    KivWindowField* f = Focused();
    // Plain text fields end here: typing in them changes the text without a commit, so the
    // callback does not hear of it.
    if (!f || !f->value) return;
    if (f->type == kKivFieldInt) {
        *static_cast<int32_t*>(f->value) = KivStr_ParseInt(edited_);
    } else if (f->type == kKivFieldFloat) {
        *static_cast<float*>(f->value) = float(KivStr_ParseReal(edited_));
    } else {
        *static_cast<double*>(f->value) = KivStr_ParseReal(edited_);
    }
    CommitField(f->id, kKivCommitTyped);
}

void cKiv_WindowFields::CopyFieldSelection() {
    if (!edited_) return;
    int32_t s, n;
    Selection(&s, &n);
    // An empty selection leaves the clipboard empty, replacing what it held.
    n = std::min(n, editCapacity_ - s);
    gClipboard.assign(edited_ + s, size_t(std::max(n, 0)));
}

// --- Keys

int32_t cKiv_WindowFields::EditFieldKey(const cKiv_Keyboard* keyboard) {
    if (!edited_ || editCapacity_ == 0) return 0;
    cursor_ = std::max(cursor_, 0);
    const int32_t key = keyboard->GetKey();
    uint8_t c = keyboard->GetChar();
    const bool command = (keyboard->GetModifiers() & kKivModCommand) != 0;
    auto cut = [this] {
        // Copying must come first, since deleting removes the selected characters and resets the
        // selection.
        CopyFieldSelection();
        DeleteSelection();
    };
    auto paste = [this] {
        // Inserting an empty text would delete the selection, so an empty clipboard is skipped.
        if (!gClipboard.empty()) InsertFieldText(gClipboard.c_str());
    };
    int32_t used = 1;
    switch (key) {
    case kKivKeyF1 + 1:
        cut();
        break;
    case kKivKeyF1 + 2:
        CopyFieldSelection();
        break;
    case kKivKeyF1 + 3:
        paste();
        break;
    case kKivKeyUp:
        cursor_ = 0, selection_ = 0;
        break;
    case kKivKeyDown:
        cursor_ = TextLength(edited_), selection_ = 0;
        break;
    case kKivKeyLeft:
    case kKivKeyRight: {
        selectAll_ = 0;
        const int32_t dir = key == kKivKeyLeft ? -1 : 1;
        if (selection_ != 0) {
            int32_t s, n;
            Selection(&s, &n);
            // With a selection the arrow only collapses it to the edge on its side: start 1 and
            // length 3 leave the cursor at 1 for left and 4 for right.
            cursor_ = dir < 0 ? s : s + n;
            selection_ = 0;
        } else {
            cursor_ += dir;
        }
        break;
    }
    case kKivKeyForwardDelete:
        // Without a selection the character after the cursor is selected, so that one deletion
        // path serves both cases.
        if (selection_ == 0) selection_ = 1;
        DeleteSelection();
        break;
    case kKivKeyBackspace:
        if (selection_ == 0) selection_ = -1;
        DeleteSelection();
        break;
    default:
        used = 0;
        break;
    }
    if (!used && command && (c == 'C' || c == 'c')) CopyFieldSelection(), used = 1;
    if (!used && command && (c == 'V' || c == 'v')) paste(), used = 1;
    if (!used && command && (c == 'X' || c == 'x')) cut(), used = 1;
    if (!used && c == kTab) FocusNextField(), used = 1;
    if (!used && c != 0) {
        KivWindowField* f = Focused();
        if (f && f->value) {
            // A comma is taken as a decimal point, but only in float and decimal fields; elsewhere
            // both are refused. A refused character returns 0, telling the caller that the key was
            // not used.
            const bool point = (c == ',' || c == '.') &&
                               (f->type == kKivFieldFloat || f->type == kKivFieldDecimal);
            if (point) c = '.';
            used = point || (c >= '0' && c <= '9') || c == '-';
        } else {
            used = c >= 32;
        }
        if (used) {
            const char typed[2] = {char(c), 0};
            InsertFieldText(typed);
        }
    }
    if (edited_) {
        // The arrow keys move the cursor without checking the ends; here it is brought back into
        // the text.
        ClampCursor();
        if (cursor_ >= editCapacity_) cursor_ = editCapacity_ - 1, selection_ = 1;
    }
    return used;
}

// --- The pulse and the caret

void cKiv_WindowFields::Pulse(double dt) {
    if (!edited_) return;
    phase_ += dt * (selection_ != 0 ? 1.0 : 1.5);
    if (phase_ > 1) phase_ -= 1;
    // A step so long that one subtraction is not enough restarts the pulse, which keeps the phase
    // within 0 to 1.
    if (phase_ > 1) phase_ = 0;
    // Rises from 0 to 1 over the first half of the phase and falls back over the second. At phase
    // 0.25 or 0.75 it is 0.5, which turns 0xff0000 into 0x7f0000.
    const double t = phase_ > 0.5 ? 2 - 2 * phase_ : 2 * phase_;
    if (selection_ != 0) {
        highlight_ = gKiv_FieldSelectionColour;
        return;
    }
    uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const double ch = double((gKiv_FieldCaretColour >> shift) & 0xff) * t;
        out |= uint32_t(std::min(255.0, ch)) << shift;
    }
    highlight_ = out;
}

bool cKiv_WindowFields::IsFrontmost() {
    return window_->IsFrontmost() != 0;
}

int32_t cKiv_WindowFields::CaretPointer(float* x) {
    cKiv_MouseSurface* surface = window_->GetMouseSurface();
    cKiv_Desktop* desktop = window_->GetDesktop();
    if (!desktop || desktop->GetPressedSurface() != surface) return kNone;
    if (surface->GetPressedZoneId() != focusedZoneId_) return kNone;
    float y = 0;
    const double pressTime = surface->GetPressReport().time;
    // Each press is acted on once, however often the text display asks while the button stays
    // down; later calls for the same press can only report a drag.
    if (pressTime > handledPressTime_) {
        handledPressTime_ = pressTime;
        if (surface->GetClickCount() >= 2) {
            SelectFieldText();
            return kNone;
        }
        selectAll_ = 0;
        surface->GetPressPosition(x, &y);
        return kPlaceCursor;
    }
    const uint16_t held = kKivModButtonLeft | kKivModButtonRight;
    if ((surface->GetCurrentReport().mods & held) && surface->GetClickCount() <= 1) {
        // The label is drawn in the window's coordinates, where the pointer is measured too.
        surface->GetPointer(x, &y);
        return kDrag;
    }
    return kNone;
}
