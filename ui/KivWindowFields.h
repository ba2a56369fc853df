// Value fields: the small table of editable text fields every window carries, and the
// editing state of its one focused field.
//
// A field is bound to a variable (int, float or double) whose value it shows as text and
// into which it writes what is typed, or it is a plain text field. Contents add their fields
// in the frame in which the window starts opening; the layout builder draws them and
// registers a zone with the field's id; the window's key handling edits the focused field.
// Main thread only.
#pragma once

#include "ui/KivTextDisplay.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class cKiv_Window;
class cKiv_Keyboard;

// KivFieldType: 6 int32, 7 float, 10 double that takes a decimal point; 0 a text field;
// any other value is a double that takes no decimal point when typed.
enum : int32_t { kKivFieldText = 0, kKivFieldInt = 6, kKivFieldFloat = 7, kKivFieldDecimal = 10 };
// KivCommitHow: why a field is committed.
enum : int32_t {
    kKivCommitByCode = 0,
    kKivCommitTyped = 1,
    kKivCommitTypedEmpty = 2,
    kKivCommitFocusLeft = 3,
};
// Called on every commit; -1 means not handled (the default 0..100 clamp runs), any other
// non-zero result counts as a changed value.
using KivFieldCallback = int32_t (*)(cKiv_Window* window, int32_t id, int32_t how);

struct KivWindowField {
    void* value = nullptr; // bound variable; null for a text field
    int32_t type = kKivFieldText;
    int32_t id = 0;             // 0 only in the terminator
    const char* unit = nullptr; // bound fields: suffix the layout builder shows after the value
    void* data = nullptr;       // text fields: the caller's data pointer
    uint16_t capacity = 0;      // bytes of the text, terminator included
    uint16_t recordLength = 0;  // what the record costs of the table's budget
    std::vector<char> text{0};  // capacity bytes, 0-terminated
    char* Text() { return text.data(); }
    const char* Text() const { return text.data(); }
    bool IsBound() const { return value != nullptr; }
};

// The table's budget: the fields one window can hold are those that fit 512 bytes with fixed
// record sizes (those of a 32-bit build), so every dialog holds the same fields on every
// architecture. A record costs (capacity + 28) rounded down to 8; the last record must leave
// room for the terminator's id (the first 12 bytes of a record head).
namespace KivFieldBudget {
constexpr int32_t kTableBytes = 512;
constexpr int32_t kTerminatorIdEnd = 12;
constexpr int32_t RecordLength(int32_t capacity) {
    return (capacity + 28) & ~7;
}
} // namespace KivFieldBudget

class cKiv_WindowFields final : public cKiv_TextFieldFocus {
public:
    explicit cKiv_WindowFields(cKiv_Window* window) : window_(window) {}

    // --- The table
    void AddValueField(int32_t id, int32_t capacity, void* value, int32_t type, const char* unit);
    void AddDecimalField(int32_t id, int32_t capacity, double* value, const char* unit);
    void AddTextField(int32_t id, int32_t capacity, const char* text, void* data);
    // The record with this id, or the terminator (id 0, empty text).
    KivWindowField* FindField(int32_t id);
    const char* GetFieldText(int32_t id) { return FindField(id)->Text(); }
    void BindField(int32_t id, void* value);
    void RefreshField(int32_t id);
    void CommitField(int32_t id, int32_t how);
    void SetFieldCallback(KivFieldCallback callback) { callback_ = callback; }
    int32_t UsedBytes() const { return used_; }
    // Zero-fills the table: no fields, no focus, no callback.
    void Clear();

    // --- Editing the focused field
    void FocusField(int32_t id, int32_t zoneId);
    void FocusNextField();
    void SelectFieldText() override;
    void InsertFieldText(const char* text);
    void CopyFieldSelection();
    int32_t EditFieldKey(const cKiv_Keyboard* keyboard);
    // The highlight pulse of the window update.
    void Pulse(double dt);
    int32_t GetFocusedId() const { return focusedId_; }
    int32_t GetFocusedZoneId() const { return focusedZoneId_; }
    int32_t GetPreviousId() const { return previousId_; }
    int32_t IsSelectAll() const { return selectAll_; }

    // --- What the text display asks of the focused field
    const char* EditedText() override { return edited_; }
    int32_t CaretPointer(float* x) override;
    int32_t& Cursor() override { return cursor_; }
    int32_t& SelectionLength() override { return selection_; }
    void ClearSelectAll() override { selectAll_ = 0; }
    bool IsFrontmost() override;
    uint32_t HighlightColour() override { return highlight_; }

private:
    KivWindowField* Add(int32_t id, int32_t capacity);
    void WriteValueText(KivWindowField& f);
    KivWindowField* Focused();
    // The selection as a start and a length within the text.
    void Selection(int32_t* start, int32_t* length) const;
    void ClampCursor();
    void DeleteSelection() { InsertFieldText(""); }

    cKiv_Window* window_;
    std::deque<KivWindowField> records_; // a deque: records never move, texts stay put
    KivWindowField terminator_;
    int32_t used_ = 0;
    char* edited_ = nullptr;
    int32_t editCapacity_ = 0;
    int32_t cursor_ = 0;
    int32_t selection_ = 0; // signed: the selection runs from the cursor by this many
    int32_t focusedId_ = 0, focusedZoneId_ = 0, previousId_ = 0;
    int32_t selectAll_ = 0;
    double phase_ = 0;
    uint32_t highlight_ = 0;
    double handledPressTime_ = -1e300;
    KivFieldCallback callback_ = nullptr;
};

// Process-wide: the caret and selection colours (the studio's colour schemes overwrite
// them) and the field clipboard.
extern uint32_t gKiv_FieldCaretColour;     // 0xff0000
extern uint32_t gKiv_FieldSelectionColour; // 0xb0f0f0
const std::string& KivField_Clipboard();
void KivField_ResetForTests();
