// The layout builder's geometry as tables of (window, bars, offset, arguments) -> value: rows,
// slots, columns, the row span, the row height and the fitting; then the frame's drag zones,
// dragging and the title click through the desktop.
#include "ui/KivInterfaceGadget.h"
#include "ui/tests/KivUiTest.h"

namespace {

constexpr float kEps = 1e-5f;

// Reaches the bars and the state the frame sets, so each table row can say what it needs.
struct TestGadget : cKiv_InterfaceGadget {
    TestGadget() : cKiv_InterfaceGadget(nullptr) {}
    void Bars(int32_t title, int32_t bottom) { hasTitle_ = title, hasBottom_ = bottom; }
    using KivGadgetMetrics::columns_;
    using KivGadgetMetrics::rows_;
};

class KivGadgetRowsTest : public KivUiTest {
protected:
    void SetUp() override {
        KivUiTest::SetUp();
        window_ = new cKiv_Window(nullptr);
        window_->SetSize(0.6f, 0.5f);
        window_->SetMargin(0);
        gKiv_MouseSurface = window_->GetMouseSurface();
        g_.ResetRow();
    }
    void TearDown() override {
        gKiv_MouseSurface = nullptr;
        delete window_;
        KivUiTest::TearDown();
    }
    cKiv_Window* window_ = nullptr;
    TestGadget g_;
};

TEST_F(KivGadgetRowsTest, RowY) {
    struct Case {
        int32_t title, bottom;
        float offset, row, y;
    };
    // 0.5 high: band 0.368 with both bars, content top 0.184; pitch 0.033.
    const Case cases[] = {
        {1, 1, 0, 1, 0.184f},   {1, 1, 0, 2, 0.151f},        {1, 1, 0, 0, 0.015f},
        {1, 1, 0, -1, -0.154f}, {1, 1, 0, -2, -0.121f},      {1, 0, 0, 1, 0.184f},
        {1, 0, 0, -1, -0.22f},  {0, 0, 0.1f, 1.5f, 0.3335f}, {0, 0, 0.1f, 0, 0.015f},
        {0, 1, 0, 1, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.title << c.bottom << " " << c.offset << " " << c.row);
        g_.Bars(c.title, c.bottom);
        g_.SetContentOffsetY(c.offset);
        EXPECT_NEAR(g_.RowY(c.row), c.y, kEps);
    }
}

TEST_F(KivGadgetRowsTest, ColumnXAndRowSlotY) {
    struct Case {
        int32_t a, mode;
        float w, x;
    };
    // Inner width 0.6; w 0.1 gives the pitch 0.106.
    const Case columns[] = {
        {1, 0, 0.1f, 0.053f},   {2, 0, 0.1f, 0.159f},  {-1, 0, 0.1f, -0.053f},
        {-2, 0, 0.1f, -0.159f}, {1, 1, 0.1f, 0},       {2, 1, 0.1f, 0.106f},
        {-2, 1, 0.1f, -0.106f}, {1, -1, 0.1f, -0.25f}, {2, -1, 0.1f, -0.144f},
        {-1, -1, 0.1f, 0.25f},  {1, 3, 0.1f, -0.2f},   {2, 3, 0.1f, 0},
        {-1, 3, 0.1f, 0.2f},    {0, -1, 0.1f, 0},
    };
    for (const Case& c : columns) {
        SCOPED_TRACE(testing::Message() << c.a << " mode " << c.mode);
        EXPECT_NEAR(g_.ColumnX(c.a, c.mode, c.w), c.x, kEps);
    }
    // Band 0.368, pitch 0.036, block height 0.05.
    const Case slots[] = {
        {1, 0, 0.05f, -0.028f}, {-1, 0, 0.05f, 0.028f},   {2, 1, 0.05f, -0.036f},
        {1, -1, 0.05f, 0.159f}, {-1, -1, 0.05f, -0.159f}, {1, 2, 0.05f, 0.092f},
    };
    for (const Case& c : slots) {
        SCOPED_TRACE(testing::Message() << "slot " << c.a << " mode " << c.mode);
        EXPECT_NEAR(g_.RowSlotY(c.a, c.mode, c.w), c.x, kEps);
    }
}

TEST_F(KivGadgetRowsTest, RowSpanAllocation) {
    // Left, right, the middle without taking, then wider than what is free.
    bool taken = false;
    EXPECT_NEAR(g_.AllocateColumn(-1, 0.1f, 1), -0.25f, kEps);
    EXPECT_NEAR(g_.GetFreeWidth(-1), 0.1f, kEps);
    float x, w;
    g_.SpanPiece(-1, &x, &w);
    EXPECT_NEAR(x, -0.2515f, kEps);
    EXPECT_NEAR(w, 0.1f, kEps);
    EXPECT_NEAR(g_.AllocateColumn(1, 0.1f, 1), 0.25f, kEps);
    EXPECT_NEAR(g_.AllocateColumn(0, -1, 1, &taken), 0, kEps);
    EXPECT_FALSE(taken);
    EXPECT_NEAR(g_.GetFreeWidth(0), 0.394f, kEps);
    // Cut to the free width less the gap.
    EXPECT_NEAR(g_.AllocateColumn(-1, 1.0f, 1), -0.197f + 0.391f / 2, kEps);
    EXPECT_EQ(g_.AllocateColumn(-1, 0.01f, 1, &taken), 0);
    EXPECT_FALSE(taken);
    EXPECT_NEAR(g_.GetFreeWidth(0), 0.003f, kEps); // nothing free gives the gap

    // A centred piece of a fresh row is at 0 too; `taken` tells it from a failure.
    g_.ResetRow();
    EXPECT_EQ(g_.AllocateColumn(0, 0.2f, 1, &taken), 0);
    EXPECT_TRUE(taken);
    EXPECT_NEAR(g_.GetFreeWidth(0), 0.2f, kEps);
    // 0 fills the rest of the row: later allocations return 0.
    g_.ResetRow();
    g_.AllocateColumn(0, 0, 1);
    EXPECT_EQ(g_.AllocateColumn(-1, 0.05f, 1, &taken), 0);
    EXPECT_FALSE(taken);
    EXPECT_EQ(g_.AllocateFraction(1, 0.5f), 0);
    EXPECT_EQ(g_.AllocateMiddleThird(), 0);

    g_.ResetRow();
    EXPECT_NEAR(g_.ColumnWidth(3, 0, 0), 0.198f, kEps);
    EXPECT_NEAR(g_.ColumnWidth(3, 1, 0.03f), 0.187f, kEps);
    EXPECT_NEAR(g_.ColumnWidth(1, 0, 0.1f), 0.5f, kEps);
    EXPECT_NEAR(g_.AllocateFraction(-1, 0.5f), -0.15f, kEps);
    g_.ResetRow();
    EXPECT_NEAR(g_.AllocateMiddleThird(), 0, kEps);
    EXPECT_NEAR(g_.GetFreeWidth(0), 0.198f, kEps);
}

TEST_F(KivGadgetRowsTest, SetRowHeight) {
    struct Case {
        float windowHeight; // 0: no window
        float h;
        int32_t n;
        float rowHeight, gap;
    };
    const Case cases[] = {
        {0.5f, 0, 4, 0.08975f, 0.003f}, // 4 rows fill the band 0.368, gaps kept
        {0, 0.05f, 0, 0.05f, 0.005f},   // no window: the gap is a tenth of the row
        // A band too short for its rows: never 0 or below.
        {0.14f, 0, 5, 1e-4f, 0.003f},
    };
    for (const Case& c : cases) {
        TestGadget g;
        window_->SetSize(0.6f, c.windowHeight);
        g.SetRowHeight(c.windowHeight > 0 ? window_ : nullptr, c.h, c.n);
        EXPECT_NEAR(g.GetRowHeight(), c.rowHeight, kEps);
        EXPECT_NEAR(g.GetGap(), c.gap, kEps);
        g.RestoreRowHeight();
        EXPECT_NEAR(g.GetRowHeight(), 0.03f, kEps);
    }
}

TEST_F(KivGadgetRowsTest, FitWindowOncePerWindow) {
    g_.columns_ = 2;
    g_.rows_ = 3;
    window_->SetFramed(1);
    g_.FitWindow(window_);
    float w, h;
    window_->GetSize(&w, &h);
    EXPECT_NEAR(w, 0.465f, kEps);
    EXPECT_NEAR(h, 0.243f, kEps);
    EXPECT_NEAR(window_->GetMargin(), 0.0075f, kEps);
    g_.rows_ = 8;
    g_.FitWindow(window_);
    window_->GetSize(&w, &h);
    EXPECT_NEAR(h, 0.243f, kEps);
}

// --- The frame through the desktop

int32_t gPending = -1;
TestGadget* gGadget = nullptr;
void FrameContent(cKiv_Window* w) {
    gGadget->DrawWindowFrame(w);
    gPending = gGadget->GetPendingActivation();
}

class KivGadgetFrameTest : public KivUiTest {
protected:
    cKiv_Window* Open() {
        gGadget = &g_;
        cKiv_Window* w = desk_->CreateWindow();
        w->SetRect(0, 0, 0.6f, 0.5f);
        w->SetPinned(0);
        w->SetAnimationTime(0);
        w->SwitchContent(FrameContent);
        Frames(3);
        return w;
    }
    TestGadget g_;
};

TEST_F(KivGadgetFrameTest, FrameRegistersBodyAndTitleZonesAndRestartsIds) {
    cKiv_Window* w = Open();
    g_.SetIdCounter(123);
    Frames(1);
    EXPECT_EQ(g_.GetIdCounter(), kKivZoneOk);
    const KivMouseZone* body = w->GetMouseSurface()->FindZone(kKivZoneBody);
    const KivMouseZone* title = w->GetMouseSurface()->FindZone(kKivZoneTitle);
    ASSERT_TRUE(body && title);
    EXPECT_NEAR(title->y, (0.5f - 0.066f) / 2, kEps);
    EXPECT_NEAR(title->h, 0.066f, kEps);
    EXPECT_NEAR(body->h, 0.5f - 0.066f, kEps);
    EXPECT_EQ(body->firesWhileHeld, 1);
}

TEST_F(KivGadgetFrameTest, TitleClickClosesOrMinimisesAndDraggingKeepsOpen) {
    struct Case {
        int32_t keepOpen;
        float dragX;
        int32_t pending, keptOpen;
        float x;
    };
    const Case cases[] = {
        {0, 0, kKivZoneCancel, 0, 0},
        {1, 0, kKivZoneMinimise, 1, 0},
        {0, 0.05f, 0, 1, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keepOpen << " " << c.dragX);
        cKiv_Window* w = Open();
        w->SetKeepOpen(c.keepOpen);
        const float ty = 0.25f - 0.033f;
        Press(0, ty, 1.0);
        Frames(1);
        if (c.dragX != 0) {
            Send(At(kKivMouseDrag, c.dragX, ty, 1.1));
            Frames(1);
        }
        Release(c.dragX, ty, 1.2);
        Frames(1);
        EXPECT_EQ(gPending, c.pending);
        EXPECT_EQ(w->GetKeepOpen(), c.keptOpen);
        float x, y, ww, hh;
        w->GetRect(&x, &y, &ww, &hh);
        EXPECT_NEAR(x, c.x, 0.004f);
        Frames(1);
        EXPECT_EQ(gPending, 0); // one frame only
        delete w;
    }
}

} // namespace
