/*
 * Checks that a picture's layers, a list doubly linked through `below` and `above`, stay
 * consistent with the picture's bottom, top and current pointers while layers are inserted,
 * replaced, moved and deleted. Tests build a stack through the fixture, change it, then compare it
 * with a string read from bottom to top, so "abc" has a at the bottom. Deleting a layer directly
 * is part of what is tested: its destructor has to repair both neighbours and the picture. Later
 * tests cover searching by kind, freeing with the picture, and wax layers, which keep their full
 * size.
 */
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include <gtest/gtest.h>

#include <string>

using namespace qvltest;

namespace {

// The stack bottom to top as a string of names, walking `above`, checked against `below`.
std::string Stack(const c_QvlPic& pic) {
    std::string s;
    // These checks don't stop the walk, so a broken back link is reported and the names are still
    // returned. For an empty picture `prev` stays null, and the top must then be null too.
    const c_QvlLayer* prev = nullptr;
    for (const c_QvlLayer* l = pic.bottomLayer; l; l = l->above) {
        EXPECT_EQ(l->below, prev);
        s += l->GetName();
        prev = l;
    }
    EXPECT_EQ(pic.topLayer, prev);
    return s;
}

struct StackTest : LayerTest {
    std::unique_ptr<c_QvlPic> pic = std::make_unique<c_QvlPic>(16, 12);
    // A colour layer with content in one corner, so that packing shows.
    c_QvlLayer* Add(const char* name, int32_t position = 3) {
        c_QvlLayer* l = new c_QvlLayer_Gfx;
        l->AllocatePixels(0, 0, 16, 12);
        KivHandle_Ptr<QvlRgbaPixel>(l->pixels)[0].a = 1.0f;
        l->SetName(name);
        // With the default position 3, each new layer lands on top and becomes current, so adding
        // a, b and c gives "abc". The picture then owns the layer and frees it when it is
        // destroyed.
        pic->InsertLayer(l, position);
        return l;
    }
};

TEST_F(StackTest, InsertingKeepsOneUnpackedCurrentLayer) {
    c_QvlLayer* a = Add("a");
    EXPECT_EQ(pic->bottomLayer, a);
    EXPECT_EQ(pic->topLayer, a);
    EXPECT_EQ(pic->currentLayer, a);
    EXPECT_EQ(a->pic, pic.get());
    EXPECT_EQ(a->id, 1u);
    // Positions 1 and 2 are relative to the current layer, 4 is the bottom: b goes just above a
    // ("ab"), c just below the current b ("acb"), and d under everything ("dacb").
    c_QvlLayer* b = Add("b", 1);
    EXPECT_EQ(pic->currentLayer, b);
    EXPECT_EQ(a->packed, 1);
    EXPECT_EQ(a->width, 1); // packed to its content
    EXPECT_EQ(b->packed, 0);
    Add("c", 2);
    Add("d", 4);
    EXPECT_EQ(Stack(*pic), "dacb");
}

TEST_F(StackTest, DeletingTheCurrentLayerMakesItsNeighbourCurrent) {
    c_QvlLayer* a = Add("a");
    c_QvlLayer* b = Add("b");
    c_QvlLayer* c = Add("c");
    pic->SetCurrentLayer(b);
    delete b; // the layer above takes over
    EXPECT_EQ(pic->currentLayer, c);
    EXPECT_EQ(c->packed, 0);
    EXPECT_EQ(Stack(*pic), "ac");
    delete c; // the top layer: the one below takes over
    EXPECT_EQ(pic->currentLayer, a);
    EXPECT_EQ(a->packed, 0);
    EXPECT_EQ(Stack(*pic), "a");
    // With no neighbour left to take over, all three picture pointers must become null.
    delete a;
    EXPECT_EQ(pic->currentLayer, nullptr);
    EXPECT_EQ(pic->bottomLayer, nullptr);
    EXPECT_EQ(pic->topLayer, nullptr);
}

TEST_F(StackTest, DeletingTheBottomOrTopLayerMovesTheEnds) {
    c_QvlLayer* a = Add("a");
    Add("b");
    c_QvlLayer* c = Add("c");
    Add("d");
    // The current layer is d here, so only the bottom end moves. Below, the top is deleted while c
    // is current, and c must stay current.
    delete a;
    EXPECT_EQ(Stack(*pic), "bcd");
    pic->SetCurrentLayer(c);
    delete pic->topLayer;
    EXPECT_EQ(Stack(*pic), "bc");
    EXPECT_EQ(pic->currentLayer, c);
}

// The replaced layer's destructor must not cut the layer that took its place out of the
// stack.
TEST_F(StackTest, ReplacingTheCurrentLayerKeepsTheNewOneLinked) {
    Add("a");
    c_QvlLayer* b = Add("b");
    Add("c");
    pic->SetCurrentLayer(b);
    const uint32_t live = KivHandle_CountLive();
    // Position 0 puts n in the place of the current layer b and deletes b. One pixel buffer comes
    // and one goes, so the live handle count must match the one taken before.
    c_QvlLayer* n = Add("n", 0);
    EXPECT_EQ(Stack(*pic), "anc");
    EXPECT_EQ(pic->currentLayer, n);
    EXPECT_EQ(KivHandle_CountLive(), live); // the replaced layer's buffer went with it
}

TEST_F(StackTest, LayerOutsideAPictureUnlinksOnlyWhereItIsStillLinked) {
    c_QvlLayer_Gfx a, c;
    // Only b is on the heap, because the test deletes it while a and c, its neighbours, live on.
    auto* b = new c_QvlLayer_Gfx;
    b->LinkAbove(&a);
    c.LinkAbove(b);
    delete b;
    EXPECT_EQ(a.above, &c);
    EXPECT_EQ(c.below, &a);
    // A stale layer whose neighbours point elsewhere leaves them alone.
    auto* stale = new c_QvlLayer_Gfx;
    // Only the stale layer's own pointers are set; a and c still point at each other, so its
    // destructor must find that neither link leads back to it.
    stale->below = &a;
    stale->above = &c;
    delete stale;
    EXPECT_EQ(a.above, &c);
    EXPECT_EQ(c.below, &a);
    // Both links are cleared by hand, so the destructors of c and then a meet no neighbour at
    // scope end.
    c.below = a.above = nullptr;
}

TEST_F(StackTest, MovesInTheStack) {
    struct Case {
        const char* layer;
        int32_t code;
        bool moved;
        const char* stack;
    } cases[] = {
        {"b", kQvlMoveUp, true, "acbd"},
        {"b", kQvlMoveDown, true, "bacd"},
        {"b", kQvlMoveToTop, true, "acdb"},
        {"c", kQvlMoveToBottom, true, "cabd"},
        {"d", kQvlMoveUp, false, "abcd"},
        {"a", kQvlMoveDown, false, "abcd"},
        {"d", kQvlMoveToTop, false, "abcd"},
        {"a", kQvlMoveToBottom, false, "abcd"},
        {"a", kQvlMoveToTop, true, "bcda"},
        {"d", kQvlMoveToBottom, true, "dabc"},
        {"b", 9, false, "abcd"},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh "abcd", since a successful move changes the stack for the
        // next one.
        pic = std::make_unique<c_QvlPic>(16, 12);
        c_QvlLayer* by[4] = {Add("a"), Add("b"), Add("c"), Add("d")};
        // Cleared after the inserts, so that the 1 checked below can only come from MoveInStack,
        // even for a refused move or the unknown code 9.
        pic->dirty = 0;
        EXPECT_EQ(by[c.layer[0] - 'a']->MoveInStack(c.code), c.moved) << c.layer << c.code;
        EXPECT_EQ(Stack(*pic), c.stack) << c.layer << c.code;
        EXPECT_EQ(pic->dirty, 1); // with or without success
    }
}

TEST_F(StackTest, FindsLayersOfAKindBelowAndAbove) {
    c_QvlLayer* a = Add("a");
    auto* wax = new c_QvlLayer_Wax;
    wax->AllocatePixels(0, 0, 16, 12);
    pic->InsertLayer(wax, 3);
    c_QvlLayer* c = Add("c");
    auto* wax2 = new c_QvlLayer_Wax;
    pic->InsertLayer(wax2, 3);
    EXPECT_EQ(c->FindPrevOfKind(kQvlLayerWax), wax);
    EXPECT_EQ(wax->FindPrevOfKind(kQvlLayerWax), nullptr); // itself excluded
    EXPECT_EQ(a->FindNextOfKind(kQvlLayerWax, false), wax);
    // With true as second argument the search skips hidden layers, so it passes wax and reaches
    // wax2; once both are hidden it finds nothing.
    wax->Hide();
    EXPECT_EQ(a->FindNextOfKind(kQvlLayerWax, true), wax2);
    wax2->Hide();
    EXPECT_EQ(a->FindNextOfKind(kQvlLayerWax, true), nullptr);
    EXPECT_EQ(a->FindNextOfKind(kQvlLayerGfx, false), c);
}

TEST_F(StackTest, PictureTearDownFreesEveryLayer) {
    for (const char* n : {"a", "b", "c"}) Add(n);
    // Called first so that whatever the picture holds for its work map is covered by the zero
    // count as well.
    pic->GetWorkMap();
    pic.reset();
    EXPECT_EQ(KivHandle_CountLive(), 0u);
}

// Wax is never cropped, and keeps a stored rect and full size that cover it through
// switches of the current layer.
TEST_F(StackTest, WaxKeepsItsWholeLayerThroughSwitches) {
    auto* wax = new c_QvlLayer_Wax;
    wax->AllocatePixels(0, 0, 16, 12);
    pic->InsertLayer(wax, 3);
    // Makes the wax layer lose its current place, which would shrink a colour layer to its
    // content; the two switches below make it current and then not current again.
    Add("a");
    pic->SetCurrentLayer(wax);
    pic->SetCurrentLayer(pic->topLayer);
    EXPECT_EQ(wax->width, 16);
    EXPECT_EQ(wax->height, 12);
    EXPECT_EQ(wax->storedWidth, 16);
    EXPECT_EQ(wax->storedHeight, 12);
    EXPECT_EQ(wax->fullWidth, 16);
    EXPECT_EQ(wax->fullHeight, 12);
}

} // namespace
