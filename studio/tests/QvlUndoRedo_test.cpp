// The undo and redo actions: each road (menu item, key value, panel zone, a zone that has
// gone) moves the current picture's history once, on the second frame after the request.
#include "studio/QvlUndoRedo.h"

#include "picture/tests/QvlUndoTestUtil.h"
#include "platform/KivGL.h"
#include "platform/KivSysMenu.h"
#include "ui/KivDesktop.h"
#include "ui/tests/KivTestDesktop.h"

#include <functional>

namespace {

struct UndoRedoActions : qvltest::UndoTest {
    void SetUp() override {
        UndoTest::SetUp();
        KivTest_MakeDesktop();
        Stroke(0, 0, 4, 4);
        Stroke(2, 2, 5, 5);
        Undo()->UndoRedo(0); // one step each way
    }
    void TearDown() override {
        KivTest_DeleteDesktop();
        UndoTest::TearDown();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) gKiv_Desktop->Frame(1.0 / 120);
    }
};

TEST_F(UndoRedoActions, EachRoadMovesOnceTwoFramesLater) {
    KivSysMenuItem undoItem{}, redoItem{};
    undoItem.tag = kQvlCommandUndo, redoItem.tag = kQvlCommandRedo;
    KivMouseZone undoZone, redoZone;
    undoZone.id = kQvlCommandUndo, undoZone.intArg = 0;
    redoZone.id = kQvlCommandRedo, redoZone.intArg = 1;
    cKiv_Window* window = gKiv_Desktop->CreateWindow();
    struct Case {
        const char* name;
        std::function<void()> request;
        int32_t undoAfter, redoAfter;
    } cases[] = {
        {"menu Undo", [&] { QvlUndoRedoMenuItem(&undoItem, "", nullptr); }, 0, 2},
        {"menu Redo", [&] { QvlUndoRedoMenuItem(&redoItem, "", nullptr); }, 2, 0},
        {"value 317", [] { QvlUndoRedoAction(nullptr, nullptr, kQvlCommandUndo); }, 0, 2},
        {"value 318", [] { QvlUndoRedoAction(nullptr, nullptr, kQvlCommandRedo); }, 2, 0},
        {"any other value undoes", [] { QvlUndoRedoAction(nullptr, nullptr, 5); }, 0, 2},
        // The window's zones are gone by the time the job runs: the id is the tag.
        {"Undo button", [&] { QvlUndoRedoAction(window, &undoZone); }, 0, 2},
        {"Redo button", [&] { QvlUndoRedoAction(window, &redoZone); }, 2, 0},
    };
    for (const Case& c : cases) {
        // Start from one step each way.
        while (Undo()->UndoCount() > 1) Undo()->UndoRedo(0);
        while (Undo()->UndoCount() < 1) Undo()->UndoRedo(1);
        ASSERT_EQ(Undo()->RedoCount(), 1) << c.name;
        c.request();
        EXPECT_EQ(Undo()->UndoCount(), 1) << c.name << ": nothing before the message";
        Frames(1);
        EXPECT_EQ(Undo()->UndoCount(), 1) << c.name << ": the message frame";
        Frames(1);
        EXPECT_EQ(Undo()->UndoCount(), c.undoAfter) << c.name;
        EXPECT_EQ(Undo()->RedoCount(), c.redoAfter) << c.name;
        Frames(2);
        EXPECT_EQ(Undo()->UndoCount(), c.undoAfter) << c.name << ": once only";
    }
}

TEST_F(UndoRedoActions, ASecondRequestWhileOneWaitsIsRefused) {
    QvlUndoRedoAction(nullptr, nullptr, kQvlCommandUndo);
    QvlUndoRedoAction(nullptr, nullptr, kQvlCommandUndo);
    Frames(4);
    EXPECT_EQ(Undo()->UndoCount(), 0);
    EXPECT_EQ(Undo()->RedoCount(), 2);
}

TEST_F(UndoRedoActions, WithoutAPictureNothingHappens) {
    portfolio->DestroyAllForTests();
    QvlUndoRedoAction(nullptr, nullptr, kQvlCommandUndo);
    Frames(3);
    EXPECT_EQ(gKiv_Desktop->GetBusyState(), 0);
}

} // namespace
