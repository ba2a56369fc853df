// The elements' ids as a table: the zones each painter registers and where it leaves the id
// counter; the default callbacks write through the pointer argument.
#include "ui/KivDialog.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivTextDisplay.h"
#include "ui/tests/KivUiTest.h"

namespace {

int32_t gInt = 0;
cKiv_InterfaceGadget* gG = nullptr;
std::function<void(cKiv_InterfaceGadget&)> gPaint;
void Content(cKiv_Window* w) {
    gG->DrawWindowFrame(w);
    gPaint(*gG);
}

class KivGadgetElementsTest : public KivUiTest {
protected:
    std::vector<int32_t> Paint(std::function<void(cKiv_InterfaceGadget&)> paint, int32_t* counter) {
        cKiv_InterfaceGadget g(nullptr);
        gG = &g;
        gPaint = paint;
        cKiv_Window* w = desk_->CreateWindow();
        w->SetRect(0, 0, 0.6f, 0.6f);
        w->SetAnimationTime(0);
        w->SwitchContent(Content);
        Frames(2);
        std::vector<int32_t> ids;
        for (int32_t id = 1000; id < 1010; ++id)
            if (w->GetMouseSurface()->FindZone(id)) ids.push_back(id);
        gPaint = [counter, paint](cKiv_InterfaceGadget& gg) {
            paint(gg);
            *counter = gg.GetIdCounter();
        };
        Frames(1);
        delete w;
        return ids;
    }
};

TEST_F(KivGadgetElementsTest, IdsAndCounterPerPainter) {
    struct Case {
        const char* name;
        std::function<void(cKiv_InterfaceGadget&)> paint;
        std::vector<int32_t> ids;
        int32_t counter;
    };
    const std::vector<Case> cases = {
        {"toggle",
         [](auto& g) { g.AddToggleDefault(1, 1, 1000, &gInt, "T", "", nullptr, nullptr); },
         {1000, 1001},
         1002},
        {"toggleCaption",
         [](auto& g) { g.AddToggleDefault(1, 1, 1000, &gInt, "T", "", "Cap", ""); },
         {1000, 1001, 1002},
         1003},
        {"optionNext",
         [](auto& g) {
             g.AddRadioOptionDefault(1, 1, 1000, &gInt, 0, "A", "", nullptr, nullptr);
             g.AddRadioOptionNext(1, "B", "");
         },
         {1000, 1001, 1002, 1003},
         1004},
        {"checkBox",
         [](auto& g) { g.AddCheckBox(-1, 1005, &gInt, nullptr, nullptr, nullptr, "", nullptr, 0); },
         {1005},
         1006},
        {"button", [](auto& g) { g.AddButton(1007, 0, "B", "", nullptr); }, {1007}, kKivZoneOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t counter = 0;
        EXPECT_EQ(Paint(c.paint, &counter), c.ids);
        EXPECT_EQ(counter, c.counter);
    }
}

TEST_F(KivGadgetElementsTest, DefaultCallbacksWriteThroughThePointer) {
    int32_t v = 0;
    KivMouseZone z;
    z.ptrArg = &v;
    cKiv_InterfaceGadget::ToggleDefaultCallback(nullptr, &z);
    EXPECT_EQ(v, 1);
    z.intArg = 7;
    cKiv_InterfaceGadget::RadioDefaultCallback(nullptr, &z);
    EXPECT_EQ(v, 7);
}

} // namespace

namespace {

// The builder with its bottom button's and body text's displays in view.
class SeenGadget : public cKiv_InterfaceGadget {
public:
    SeenGadget() : cKiv_InterfaceGadget(nullptr) {}
    cKiv_TextDisplay* BottomLabel() const { return bottomButton_->GetTextDisplay(); }
    cKiv_TextDisplay* Body() const { return bodyText_.get(); }
};

SeenGadget* gSeen = nullptr;
const char* gShown = nullptr;
int32_t gColumns = 0, gRows = 0;
void SizedContent(cKiv_Window* w) {
    gSeen->TextBlockCells(gShown, 2, &gColumns, &gRows);
    gSeen->BeginWindow(w, "Sized", gColumns, float(gRows) + 0.5f, 0);
    gSeen->DrawTextBlock(0, gRows, 0, 0, gShown, 0, 0, 1, 0, 1);
}

} // namespace

// A bottom button's label longer than the button is drawn smaller on its one line, never
// broken or cut; the button's text height is its own again afterwards.
TEST_F(KivGadgetElementsTest, ABottomLabelIsDrawnWhole) {
    SeenGadget g;
    gG = &g;
    const float height = g.BottomLabel()->GetHeight();
    for (const char* label : {"OK", "Quit Anyway", "Quit Anyway And Lose The Changes"}) {
        SCOPED_TRACE(label);
        gPaint = [label](cKiv_InterfaceGadget& gg) { gg.AddThirdButton(label, "", nullptr); };
        cKiv_Window* w = desk_->CreateWindow();
        w->SetRect(0, 0, 0.6f, 0.6f);
        w->SetAnimationTime(0);
        w->SwitchContent(Content);
        Frames(2);
        EXPECT_STREQ(g.BottomLabel()->WrappedText(), label);
        EXPECT_FLOAT_EQ(g.BottomLabel()->GetHeight(), height);
        delete w;
    }
}

// The third button takes its label at the size of the other buttons' labels: it is as wide as
// the label needs, and lies clear of the minimise button on its left and of Cancel.
TEST_F(KivGadgetElementsTest, TheThirdButtonHoldsItsWholeLabelClearOfTheOthers) {
    SeenGadget g;
    gG = &g;
    const float height = g.BottomLabel()->GetHeight();
    for (const char* label : {"OK", "Quit Anyway", "Quit Anyway And Lose"}) {
        SCOPED_TRACE(label);
        float drawnHeight = 0;
        gPaint = [&](cKiv_InterfaceGadget& gg) {
            gg.AddMinimiseButton(); // as every window a dialog begins has
            gg.AddOkCancelButtons();
            gg.AddThirdButton(label, "", nullptr);
            drawnHeight = g.BottomLabel()->GetHeight();
        };
        cKiv_Window* w = desk_->CreateWindow();
        w->SetRect(0, 0, 0.9f, 0.6f);
        w->SetAnimationTime(0);
        w->SwitchContent(Content);
        Frames(2);
        const KivMouseZone* third = w->GetMouseSurface()->FindZone(kKivZoneThird);
        const KivMouseZone* minimise = w->GetMouseSurface()->FindZone(kKivZoneMinimise);
        const KivMouseZone* cancel = w->GetMouseSurface()->FindZone(kKivZoneCancel);
        ASSERT_TRUE(third && minimise && cancel);
        EXPECT_FLOAT_EQ(drawnHeight, height);
        EXPECT_GE(third->w, g.BottomLabel()->TextWidth(label)) << "the label is wider";
        EXPECT_GE(third->x - third->w / 2, minimise->x + minimise->w / 2) << "over the minimise";
        EXPECT_LE(third->x + third->w / 2, cancel->x - cancel->w / 2) << "over Cancel";
        delete w;
    }
}

// A window sized by TextBlockCells shows every line of its text as the text breaks it,
// however long or many its lines.
TEST_F(KivGadgetElementsTest, AWindowSizedForItsTextShowsEveryLine) {
    SeenGadget g;
    gSeen = &g;
    const char* const texts[] = {
        "Short.",
        "The drawing \"Drawing 1\" could not be saved.\rThe portfolio's list of drawings could "
        "not be saved.\rThe disk is full.\rPlease free some room on the disk\rand try again,\ror "
        "quit anyway and lose the changes not saved.",
        "One long line, much wider than the two columns a window starts with.",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        gShown = text;
        cKiv_Window_Dialog* w = new cKiv_Window_Dialog(desk_, &g, &g);
        desk_->AddWindow(w);
        w->SetContent(SizedContent);
        Frames(4);
        EXPECT_GE(gColumns, 2);
        EXPECT_STREQ(g.Body()->WrappedText(), text);
        delete w;
    }
}
