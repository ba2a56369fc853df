#include "ui/KivDialog.h"
#include "ui/KivFont.h"

#include "ui/KivInterfaceGadget.h"
#include "ui/KivMenuWindow.h"
#include "ui/tests/KivUiTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Placement on a screen of 4/3 by 1 (left -2/3, right 2/3, top 0.5, bottom -0.5).
TEST(KivMessageBox, PlacementNearEachEdge) {
    const float L = -2.0f / 3, R = 2.0f / 3, T = 0.5f, B = -0.5f;
    struct Case {
        float x, y, bw, bh, wantX, wantY;
    } cases[] = {
        {0, 0, 0.4f, 0.2f, 0, 0},                     // fits: stays
        {0.6f, 0, 0.4f, 0.2f, R - 0.2f - 0.01f, 0},   // right: 0.01 inside
        {-0.6f, 0, 0.4f, 0.2f, L + 0.2f, 0},          // left: touches the edge
        {0, 0.45f, 0.4f, 0.2f, 0, T - 0.1f},          // top: touches the edge
        {0, -0.45f, 0.4f, 0.2f, 0, B + 0.1f + 0.01f}, // bottom: 0.01 inside
        {0.5f, 0, 4.0f / 3, 0.2f, 0, 0},              // exactly as wide: centred
        {0.5f, -0.3f, 1.5f, 0.2f, 0, -0.3f},          // too wide: centred on that axis
    };
    for (const Case& c : cases) {
        float x = c.x, y = c.y;
        cKiv_Window_Info::Place(&x, &y, c.bw, c.bh, L, R, T, B);
        EXPECT_NEAR(x, c.wantX, 1e-5) << c.x << "," << c.y << " " << c.bw;
        EXPECT_NEAR(y, c.wantY, 1e-5) << c.x << "," << c.y << " " << c.bw;
    }
}

class KivDialogTest : public KivUiTest {
protected:
    void Frames(int32_t n, double dt = 0.5) {
        for (int32_t i = 0; i < n; ++i) desk_->Frame(dt);
    }
    cKiv_Window_Dialog* Dialog() {
        auto* d = new cKiv_Window_Dialog(desk_, nullptr, nullptr);
        desk_->AddWindow(d);
        Frames(3); // open: a cancel closes it then
        return d;
    }
    static void Cancel(cKiv_Window_Dialog* d) {
        d->SetCancelled(1);
        d->SwitchContent(nullptr);
    }
};

// The snapshot matrix: who restores what, and when.
TEST_F(KivDialogTest, EditBlockSnapshots) {
    int32_t block[4] = {1, 2, 3, 4};
    desk_->CreateWindow(); // the back-most window, which the block search passes over
    // One dialog cancelled: the block comes back when it is deleted.
    cKiv_Window_Dialog* a = Dialog();
    a->EditBlock(block, sizeof block);
    block[0] = 9;
    Cancel(a);
    Frames(6);
    EXPECT_EQ(desk_->FindDialog(nullptr), nullptr);
    EXPECT_EQ(block[0], 1);

    // Two dialogs on one block: nothing while the second is open; then the state before the
    // first opened.
    a = Dialog();
    a->EditBlock(block, sizeof block);
    block[1] = 7;
    cKiv_Window_Dialog* b = Dialog();
    b->EditBlock(block, sizeof block);
    block[2] = 8;
    Cancel(a);
    Frames(6);
    EXPECT_EQ(block[1], 7);
    Cancel(b);
    Frames(6);
    EXPECT_EQ(block[1], 2);
    EXPECT_EQ(block[2], 3);

    // A kept-open dialog cancelled restores nothing.
    a = Dialog();
    a->EditBlock(block, sizeof block);
    block[3] = 5;
    a->SetKeepOpen(1);
    Cancel(a);
    Frames(6);
    EXPECT_EQ(block[3], 5);
}

TEST_F(KivDialogTest, RestoreNeverOverrunsNorWritesAGoneBlock) {
    uint8_t big[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    desk_->CreateWindow();
    uint8_t small[8] = {};
    cKiv_Window_Dialog* a = Dialog();
    a->EditBlock(big, 8);
    // The second dialog shares the first's snapshot (8 bytes) but was given 4 bytes.
    cKiv_Window_Dialog* b = Dialog();
    b->EditBlock(big, 4);
    std::memset(big, 0, sizeof big);
    Cancel(a);
    Frames(6);
    Cancel(b);
    Frames(6);
    EXPECT_EQ(big[3], 1);
    EXPECT_EQ(big[4], 0);

    // The owner of the block goes: the dialog forgets it.
    cKiv_Window_Dialog* c = Dialog();
    c->EditBlock(small, 8);
    small[0] = 3;
    cKiv_Window_Dialog::ForgetBlock(small);
    Cancel(c);
    Frames(6);
    EXPECT_EQ(small[0], 3);
}

namespace {
int32_t AnswerOne(cKiv_Window*, cKiv_Keyboard*) {
    return 1;
}
} // namespace

TEST_F(KivDialogTest, EscapeCancelsUnlessTheKeyHandlerTakesIt) {
    for (bool handler : {false, true}) {
        cKiv_Window_Dialog* d = Dialog();
        if (handler) d->SetKeyHandler(AnswerOne);
        cKiv_Keyboard k;
        k.Set(0, 1, 0);
        EXPECT_EQ(cKiv_Window_Dialog::OnKey(d, &k), 1);
        EXPECT_EQ(d->IsCancelled(), handler ? 0 : 1);
        delete d;
    }
}

namespace {
void SomeDialog(cKiv_Window*) {}
} // namespace

// A dialog from a menu row: an ordinary menu closes, a kept-open one stays; the second
// opening brings the first dialog forward.
TEST_F(KivDialogTest, OpenFromZoneIdentityAndTheMenu) {
    for (int32_t keepOpen : {0, 1}) {
        cKiv_Window_Lite* menu = cKiv_Window_Lite::Create(desk_);
        menu->SetKeepOpen(keepOpen);
        Frames(2);
        KivMouseZone z;
        z.intArg = intptr_t(&SomeDialog);
        cKiv_Window_Dialog::OpenFromZone(menu, &z);
        cKiv_Window* first = desk_->FindDialog(SomeDialog);
        ASSERT_NE(first, nullptr);
        cKiv_Window_Dialog::OpenFromZone(menu, &z);
        int32_t dialogs = 0;
        for (cKiv_Window* w = desk_->GetBackMost(); w; w = w->GetNextInFront())
            dialogs += w->IsDialog();
        EXPECT_EQ(dialogs, 1);
        int32_t state, event;
        menu->GetState(&state, &event);
        EXPECT_EQ(state == kKivWindowSteady, keepOpen == 1) << keepOpen;
        delete first;
        delete menu;
    }
}

// The box leaves a text height of margin around its text on every side, shrunk with the
// text when the box must fit the screen; the larger height of a text all in large type.
TEST(KivMessageBox, TheTextKeepsAMarginFromTheBorder) {
    cKiv_Font font;
    font.SetGlyphs(KivFont_TextCharMap(), kKivFontMapFirst, kKivFontMapCount);
    cKiv_TextDisplay_SpriteQuad d(0, nullptr, 0, 0.02f, 0);
    d.SetFont(&font);
    struct Case {
        const char* text;
        float screenW;
        float heights; // of the margin, in the display's text heights
    } cases[] = {{"A message\rof two lines.", 4.0f / 3, 1},
                 {"A line much wider than the screen it is shown on, so the box shrinks.", 0.5f, 1},
                 {"\xA4\xA4HLA message in large type\rof two lines.", 4.0f / 3, 2},
                 {"\xA4\xA4HLA headline\xA4\xA4h\rover plain lines.", 4.0f / 3, 1}};
    for (const Case& c : cases) {
        float bw, bh, tw, th;
        cKiv_Window_Info::Fit(&d, c.text, c.screenW, &bw, &bh, &tw, &th);
        const float margin = c.heights * d.GetHeight();
        // Large type's margin comes from its line pitch, whose spacing is not quite doubled.
        const float slack = c.heights > 1 ? 0.05f * margin : 1e-5f;
        EXPECT_NEAR(bw, tw + 2 * margin, slack) << c.text;
        EXPECT_NEAR(bh, th + 2 * margin, slack) << c.text;
        EXPECT_LE(bw, c.screenW + 1e-5f) << c.text;
    }
}

// A box with an empty text leaves no invisible zone behind.
TEST_F(KivDialogTest, EmptyMessageBoxTakesNoClicks) {
    cKiv_Window_Info* box = cKiv_Window_Info::Open("", 0);
    Frames(3);
    EXPECT_EQ(box->GetMouseSurface()->HasZones(), 0);
    box->SetText("Hello");
    Frames(2);
    EXPECT_EQ(box->GetMouseSurface()->HasZones(), 1);
    EXPECT_GT(box->GetBoxWidth(), 0.02f);
}

// A box keeps its own copy of the text, however it was given: the caller's text may change
// or go at once, and nothing needs to keep it alive for the box.
TEST_F(KivDialogTest, AMessageBoxOwnsItsText) {
    std::string told = "The first words.";
    cKiv_Window_Info* opened = cKiv_Window_Info::Open(told.c_str(), 0);
    std::string zoneText = "The zone's words.";
    KivMouseZone zone;
    zone.intArg = reinterpret_cast<intptr_t>(zoneText.c_str());
    cKiv_Window_Info::OpenFromZone(nullptr, &zone);
    cKiv_Window_Info* fromZone = nullptr;
    for (cKiv_Window* w = desk_->GetBackMost(); w; w = w->GetNextInFront())
        if (w != opened && w->GetKind() == kKivWindowMessageBox)
            fromZone = static_cast<cKiv_Window_Info*>(w);
    ASSERT_NE(fromZone, nullptr);
    told.assign(told.size(), 'x');
    zoneText.assign(zoneText.size(), 'y');
    Frames(2);
    EXPECT_STREQ(opened->GetText(), "The first words.");
    EXPECT_STREQ(fromZone->GetText(), "The zone's words.");
    EXPECT_STREQ(KivWindowInfo_LastTextForTests(), "The first words.");
    opened->SetText(nullptr);
    EXPECT_EQ(opened->GetText(), nullptr);
    // A colour command's bytes may be 0: the copy holds the whole text all the same.
    const char red[] = "\xA4\xA4"
                       "C\xFF\0\0Red";
    opened->SetText(red);
    EXPECT_EQ(std::string(opened->GetText(), sizeof red - 1), std::string(red, sizeof red - 1));
}

// Each new box lets one older box close when it finds itself covered; a menu in front of two
// boxes left open closes at most one of them.
TEST_F(KivDialogTest, AutoCloseShot) {
    auto boxes = [this] {
        int32_t n = 0;
        for (cKiv_Window* w = desk_->GetBackMost(); w; w = w->GetNextInFront())
            n += w->GetKind() == kKivWindowMessageBox;
        return n;
    };
    cKiv_Window_Info::Open("One", 0);
    Frames(4);
    cKiv_Window_Info::Open("Two", 0);
    Frames(6);
    EXPECT_EQ(boxes(), 1);
    EXPECT_EQ(cKiv_Window_Info::IsShotArmed(), 0);

    // Two boxes opened in one frame: both arm the one shot, neither is covered by a window
    // with zones yet when they open.
    cKiv_Window_Info::Open("Three", 0);
    Frames(6);
    EXPECT_EQ(boxes(), 1); // "Two" went when "Three" covered it
    cKiv_Window_Info::Open("Four", 0)->SetPosition(0.4f, 0.3f);
    cKiv_Window_Info* five = cKiv_Window_Info::Open("Five", 0);
    five->SetPosition(-0.4f, -0.3f);
    Frames(6);
    const int32_t before = boxes();
    cKiv_Window_Lite* menu = cKiv_Window_Lite::Create(desk_);
    (void)menu;
    Frames(6);
    EXPECT_GE(boxes(), before - 1);
}

// The shot script: each opening arms the one shot; the first older box that finds itself
// covered uses it up, so a menu over a box whose shot is spent leaves it open.
TEST_F(KivDialogTest, AutoCloseScriptWithThreeBoxesAndMenus) {
    auto open = [this](cKiv_Window* w) {
        if (!w) return false;
        for (cKiv_Window* o = desk_->GetBackMost(); o; o = o->GetNextInFront()) {
            int32_t state, event;
            o->GetState(&state, &event);
            if (o == w) return state == kKivWindowSteady && !o->GetDeleteRequest();
        }
        return false; // deleted
    };
    cKiv_Window* a = cKiv_Window_Info::Open("A", 0);
    Frames(4);
    EXPECT_TRUE(open(a));
    EXPECT_EQ(cKiv_Window_Info::IsShotArmed(), 1);
    cKiv_Window* b = cKiv_Window_Info::Open("B", 0);
    Frames(6);
    EXPECT_FALSE(open(a)) << "B covers A: A uses the shot";
    EXPECT_TRUE(open(b));
    EXPECT_EQ(cKiv_Window_Info::IsShotArmed(), 0);
    cKiv_Window_Lite* menu = cKiv_Window_Lite::Create(desk_);
    auto* list = new kiv::ui::MenuList(0);
    list->AddAction("x", nullptr, 0, nullptr, 0, 0);
    menu->SetList(nullptr, 0, list);
    Frames(6);
    EXPECT_TRUE(open(b)) << "the shot is spent: a menu over B leaves it";
    cKiv_Window* c = cKiv_Window_Info::Open("C", 0);
    Frames(6);
    EXPECT_FALSE(open(b)) << "C's shot closes B";
    EXPECT_TRUE(open(c));
    EXPECT_TRUE(open(menu)) << "a menu is no message box";
    cKiv_Window_Lite* second = cKiv_Window_Lite::Create(desk_);
    second->SetList(nullptr, 0, new kiv::ui::MenuList(0));
    Frames(6);
    EXPECT_TRUE(open(c));
}

// Through the window base a dialog gives its normal builder; as a dialog, the compact one
// while minimised. The desktop makes dialogs with the defaults when given none.
TEST_F(KivDialogTest, BuildersOfADialog) {
    cKiv_InterfaceGadget normal(nullptr), compact(nullptr), fallback(nullptr);
    cKiv_Window_Dialog::SetDefaultGadgets(&fallback, nullptr);
    cKiv_Window_Dialog* d = desk_->CreateDialog(&normal, &compact);
    const cKiv_Window* w = d;
    d->SetMinimised(1);
    EXPECT_EQ(d->GetGadget(), &compact);
    EXPECT_EQ(w->GetGadget(), &normal);
    EXPECT_EQ(desk_->GetFrontMost(), d);
    cKiv_Window_Dialog* plain = desk_->CreateDialog(nullptr, nullptr);
    EXPECT_EQ(plain->GetGadget(), &fallback);
    plain->SetMinimised(1);
    EXPECT_EQ(plain->GetGadget(), &fallback) << "compact defaults to the normal default";
    EXPECT_GT(plain->GetFrameMargin(), 0);
    delete plain;
    delete d;
    cKiv_Window_Dialog::SetDefaultGadgets(nullptr, nullptr);
}
