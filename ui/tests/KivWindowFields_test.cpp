// Value fields: editing by keys as a table of (type, start text, keys) -> (text, cursor,
// selection, variable, callback calls), commits by how and callback answer, the budget of the
// table, Tab over drawn fields, the clipboard and the highlight pulse.
#include "ui/tests/KivUiTest.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

std::vector<std::string> gCalls; // "id:how" per callback call
int32_t gAnswer = -1;
int32_t Callback(cKiv_Window*, int32_t id, int32_t how) {
    gCalls.push_back(std::to_string(id) + ":" + std::to_string(how));
    return gAnswer;
}

// A key: a character, or an engine key code written as {0, code}, with modifiers.
struct Key {
    uint8_t c;
    int32_t code = 0;
    int32_t mods = 0;
};
constexpr Key kLeft{0, kKivKeyLeft}, kRight{0, kKivKeyRight}, kBack{0, kKivKeyBackspace},
    kFwdDel{0, kKivKeyForwardDelete}, kUp{0, kKivKeyUp}, kDown{0, kKivKeyDown}, kCut{0, 3},
    kCopy{0, 4}, kPaste{0, 5};

class KivWindowFieldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCalls.clear();
        gAnswer = -1;
        KivField_ResetForTests();
    }
    int32_t Press(cKiv_Window& w, Key k) {
        cKiv_Keyboard kb;
        kb.Set(k.c, k.code, k.mods);
        return w.EditFieldKey(&kb);
    }
};

struct EditCase {
    const char* name;
    int32_t type; // 0 text, 6 int, 7 float
    int32_t capacity;
    const char* start;
    std::vector<Key> keys;
    bool callback;
    const char* text;
    int32_t cursor, selection;
    double variable; // ignored for text fields
    std::vector<std::string> calls;
    int32_t lastUsed;
    int32_t answer = -1; // the callback's answer
};

TEST_F(KivWindowFieldsTest, KeySequencesEditTheFocusedField) {
    const std::vector<EditCase> cases = {
        // 1, 5, 0 into an emptied int field: clamped to 100 and all selected.
        {"int150", 6, 5, "", {{'1'}, {'5'}, {'0'}}, false, "100", 0, 3, 100, {}, 1},
        {"int150cb",
         6,
         5,
         "",
         {{'1'}, {'5'}, {'0'}},
         true,
         "100",
         0,
         3,
         100,
         {"7:1", "7:1", "7:1"},
         1},
        // A point is no key of an int field: not used, the text stays.
        {"intPoint", 6, 5, "", {{'4'}, {'.'}}, false, "4", 1, 0, 4, {}, 0},
        {"floatComma", 7, 8, "", {{'2'}, {','}, {'5'}}, false, "2.5", 3, 0, 2.5, {}, 1},
        // The callback's -1 lets the default clamp make -3 a selected 0.
        {"minus", 6, 5, "", {{'-'}, {'3'}}, true, "0", 0, 1, 0, {"7:1", "7:1"}, 1},
        {"minusKept", 6, 5, "", {{'-'}, {'3'}}, true, "-3", 2, 0, -3, {"7:1", "7:1"}, 1, 0},
        {"backspaceEmpty", 0, 8, "", {kBack}, false, "", 0, 0, 0, {}, 1},
        {"backspace", 0, 8, "abc", {kDown, kBack}, false, "ab", 2, 0, 0, {}, 1},
        {"leftCollapses", 0, 8, "abc", {kLeft, {'x'}}, false, "xabc", 1, 0, 0, {}, 1},
        {"rightCollapses", 0, 8, "abc", {kRight, kLeft, kFwdDel}, false, "ab", 2, 0, 0, {}, 1},
        {"upStart", 0, 8, "abc", {kUp, {'z'}}, false, "zabc", 1, 0, 0, {}, 1},
        // Command with a letter other than C, V, X types the letter.
        {"commandLetter", 0, 8, "", {{'q', 0, kKivModCommand}}, false, "q", 1, 0, 0, {}, 1},
        {"cutPaste", 0, 9, "abc", {kCut, {'x'}, kPaste, kPaste}, false, "xabcabc", 7, 0, 0, {}, 1},
        {"copyPasteCmd",
         0,
         8,
         "ab",
         {{'c', 0, kKivModCommand}, kDown, {'v', 0, kKivModCommand}},
         false,
         "abab",
         4,
         0,
         0,
         {},
         1},
        {"cutCmd", 0, 8, "ab", {{'x', 0, kKivModCommand}}, false, "", 0, 0, 0, {}, 1},
        {"controlNotUsed", 0, 8, "ab", {{1}}, false, "ab", 0, 2, 0, {}, 0},
        // The text never grows past capacity - 1; the last character is then selected.
        {"full", 0, 4, "", {{'a'}, {'b'}, {'c'}, {'d'}, {'e'}}, false, "abe", 2, 1, 0, {}, 1},
        {"pasteTooLong", 0, 4, "ab", {kCopy, kDown, kPaste}, false, "aba", 2, 1, 0, {}, 1},
        // Digits beyond the int range saturate.
        {"saturate",
         6,
         16,
         "",
         {{'9'}, {'9'}, {'9'}, {'9'}, {'9'}, {'9'}, {'9'}, {'9'}, {'9'}, {'9'}, {'9'}, {'9'}},
         true,
         "999999999999",
         12,
         0,
         double(std::numeric_limits<int32_t>::max()),
         std::vector<std::string>(12, "7:1"),
         1,
         0},
        // The mark-up lead pair never survives in a field's text.
        {"markup", 0, 8, "", {{0xA4}, {0xA4}, {'C'}}, false, "\xA4 C", 3, 0, 0, {}, 1},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        gCalls.clear();
        cKiv_Window w(nullptr);
        int32_t iv = 0;
        float fv = 0;
        if (c.type == 6) w.AddValueField(7, c.capacity, &iv, 6, "%");
        if (c.type == 7) w.AddValueField(7, c.capacity, &fv, 7, nullptr);
        if (c.type == 0) w.AddTextField(7, c.capacity, c.start, nullptr);
        if (c.callback) w.SetFieldCallback(Callback);
        gAnswer = c.answer;
        w.FocusField(7, 0);
        // The focused text starts all selected: typing replaces it.
        if (c.type != 0) Press(w, kBack);
        gCalls.clear();
        int32_t used = -1;
        for (const Key& k : c.keys) used = Press(w, k);
        auto& f = w.Fields();
        EXPECT_STREQ(w.GetFieldText(7), c.text);
        EXPECT_EQ(f.Cursor(), c.cursor);
        EXPECT_EQ(f.SelectionLength(), c.selection);
        if (c.type == 6) {
            EXPECT_EQ(iv, int32_t(c.variable));
        }
        if (c.type == 7) {
            EXPECT_FLOAT_EQ(fv, float(c.variable));
        }
        EXPECT_EQ(gCalls, c.calls);
        EXPECT_EQ(used, c.lastUsed);
    }
}

struct CommitCase {
    int32_t how;
    int32_t answer; // -1 not handled, 0 unchanged, 1 changed; 2: no callback
    bool focused;
    const char* start; // the text before the commit
    int32_t value;     // the variable before the commit
    int32_t valueAfter;
    const char* textAfter;
    bool selectAll;
};

TEST_F(KivWindowFieldsTest, CommitByHowAndCallbackAnswer) {
    const std::vector<CommitCase> cases = {
        // Without a callback, or answering -1: the 0..100 clamp; the text follows a change.
        {1, 2, true, "250", 250, 100, "100", true},
        {1, -1, true, "250", 250, 100, "100", true},
        {1, 2, true, "50", 50, 50, "50", false},
        // The callback's answer stands: no clamp; a changed answer refreshes and selects.
        {1, 0, true, "250", 250, 250, "250", false},
        {1, 1, true, "25", 30, 30, "30", true},
        // By code and on leaving the focus the text is always refreshed.
        {0, 0, false, "9", 40, 40, "40", false},
        {3, 0, false, "9", 40, 40, "40", false},
        // Typing that emptied the field: how 2, and the refreshed text is all selected.
        {1, 1, true, "", 12, 12, "12", true},
        {1, 0, true, "", 12, 12, "", false},
    };
    for (const CommitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.how) + "/" + std::to_string(c.answer) + "/" + c.start);
        gCalls.clear();
        cKiv_Window w(nullptr);
        int32_t v = 0;
        w.AddValueField(5, 8, &v, 6, nullptr);
        if (c.answer != 2) {
            gAnswer = c.answer;
            w.SetFieldCallback(Callback);
        }
        if (c.focused) {
            w.FocusField(5, 0);
            w.Fields().ClearSelectAll();
        }
        std::strcpy(w.FindField(5)->Text(), c.start);
        v = c.value;
        w.CommitField(5, c.how);
        EXPECT_EQ(v, c.valueAfter);
        EXPECT_STREQ(w.GetFieldText(5), c.textAfter);
        EXPECT_EQ(w.Fields().IsSelectAll() != 0, c.selectAll);
        if (c.answer != 2) {
            const int32_t how = c.how == 1 && c.start[0] == 0 ? 2 : c.how;
            EXPECT_EQ(gCalls, std::vector<std::string>{"5:" + std::to_string(how)});
        }
    }
}

TEST_F(KivWindowFieldsTest, ValueTextsAndBinding) {
    cKiv_Window w(nullptr);
    int32_t i = -42;
    float f = 12.5f;
    double d = 3.14159, e = 7;
    w.AddValueField(1, 8, &i, 6, " px");
    w.AddValueField(2, 8, &f, 7, "%");
    w.AddDecimalField(3, 8, &d, nullptr);
    w.AddValueField(4, 0, &i, 6, nullptr); // capacity 0 adds nothing
    EXPECT_STREQ(w.GetFieldText(1), "-42");
    EXPECT_STREQ(w.FindField(1)->unit, " px");
    EXPECT_STREQ(w.GetFieldText(2), "12.5");
    EXPECT_STREQ(w.GetFieldText(3), "3.14");
    EXPECT_EQ(w.FindField(4)->id, 0);
    EXPECT_STREQ(w.GetFieldText(99), "");
    w.BindField(3, &e);
    EXPECT_STREQ(w.GetFieldText(3), "7");
    d = 1;
    w.RefreshField(3); // bound to e now
    EXPECT_STREQ(w.GetFieldText(3), "7");
    // A text field keeps at most capacity - 1 characters.
    w.AddTextField(5, 4, "abcdef", nullptr);
    EXPECT_STREQ(w.GetFieldText(5), "abc");
}

TEST_F(KivWindowFieldsTest, TableBudgetIsTheOriginalLayouts) {
    EXPECT_EQ(KivFieldBudget::RecordLength(5), 32);
    EXPECT_EQ(KivFieldBudget::RecordLength(36), 64);
    cKiv_Window w(nullptr);
    // 64-byte records: seven fit (448 + 12 <= 512), the eighth would not leave the
    // terminator's id room.
    for (int32_t id = 1; id <= 8; ++id) w.AddTextField(id, 36, "x", nullptr);
    EXPECT_EQ(w.FindField(7)->id, 7);
    EXPECT_EQ(w.FindField(8)->id, 0);
    EXPECT_EQ(w.Fields().UsedBytes(), 448);
    // A small one still fits the rest: 448 + 32 + 12 <= 512.
    w.AddTextField(9, 5, "y", nullptr);
    EXPECT_EQ(w.FindField(9)->id, 9);
}

TEST_F(KivWindowFieldsTest, FocusCommitsTheFieldLeftAndTabSkipsUndrawnFields) {
    cKiv_Window w(nullptr);
    int32_t a = 500, b = 2, c = 3;
    w.AddValueField(10, 6, &a, 6, nullptr);
    w.AddValueField(20, 6, &b, 6, nullptr);
    w.AddValueField(30, 6, &c, 6, nullptr);
    w.SetFieldCallback(Callback);
    cKiv_MouseSurface* s = w.GetMouseSurface();
    // Drawn in the last frame: fields 10 and 30 only.
    for (int32_t id : {10, 30}) s->RegisterZone(KivUiTest_Zone(id, 0, 0, 0.1f, 0.1f));
    w.FocusField(10, 0);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(w.Fields().Cursor(), 0);
    EXPECT_EQ(w.Fields().SelectionLength(), 3);
    EXPECT_EQ(Press(w, {9}), 1);
    EXPECT_EQ(w.Fields().GetFocusedId(), 30);
    EXPECT_EQ(gCalls, std::vector<std::string>{"10:3"});
    EXPECT_EQ(a, 100); // the field left was committed, and the callback's -1 clamped it
    EXPECT_STREQ(w.GetFieldText(10), "100");
    Press(w, {9}); // wraps round past the terminator
    EXPECT_EQ(w.Fields().GetFocusedId(), 10);
    // A zone id other than the field's: the caret follows presses on that zone.
    w.FocusField(20, 25);
    EXPECT_EQ(w.Fields().GetFocusedZoneId(), 25);
    // Without focus, keys are not used.
    cKiv_Window empty(nullptr);
    EXPECT_EQ(Press(empty, {'1'}), 0);
}

TEST_F(KivWindowFieldsTest, SelectAllKeepsItsDirectionAndSurvivesRefresh) {
    cKiv_Window w(nullptr);
    int32_t v = 7;
    w.AddValueField(1, 8, &v, 6, nullptr);
    w.FocusField(1, 0);
    auto& f = w.Fields();
    f.SelectionLength() = -1;
    f.Cursor() = 1;
    w.SelectFieldText();
    EXPECT_EQ(f.Cursor(), 1);
    EXPECT_EQ(f.SelectionLength(), -1);
    v = 12345;
    w.RefreshField(1);
    EXPECT_EQ(f.Cursor(), 5);
    EXPECT_EQ(f.SelectionLength(), -5);
    // Without the flag the cursor is only clamped to the new text.
    f.ClearSelectAll();
    f.Cursor() = 5, f.SelectionLength() = 0;
    v = 3;
    w.RefreshField(1);
    EXPECT_EQ(f.Cursor(), 1);
}

TEST_F(KivWindowFieldsTest, HighlightPulse) {
    cKiv_Window w(nullptr);
    w.AddTextField(1, 8, "ab", nullptr);
    auto& f = w.Fields();
    f.Pulse(0.1); // nothing focused: nothing moves
    EXPECT_EQ(f.HighlightColour(), 0u);
    w.FocusField(1, 0);
    f.Pulse(0.25); // a selection: the selection colour
    EXPECT_EQ(f.HighlightColour(), 0xb0f0f0u);
    f.SelectionLength() = 0; // a plain cursor pulses at 1.5 per second
    f.Pulse(0.5);            // phase 1: t = 0
    EXPECT_EQ(f.HighlightColour(), 0u);
    f.Pulse(0.5); // phase 0.75: t = 0.5
    EXPECT_EQ(f.HighlightColour(), 0x7f0000u);
    f.Pulse(0.5); // phase 0.5: t = 1
    EXPECT_EQ(f.HighlightColour(), 0xff0000u);
    f.Pulse(3.0); // far over: restarts at 0
    EXPECT_EQ(f.HighlightColour(), 0u);
}

} // namespace
