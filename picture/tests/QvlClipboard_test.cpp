// The clipboard's commands on a picture of the portfolio, in a throw-away home: what Copy
// stores, what Paste and Delete change, the mends (an empty selection copies nothing, a
// failed write keeps the copy in memory and says so, a damaged file is refused before any
// undo step, removal deletes only its own file and an empty folder), and each command
// undone and redone bit for bit.
#include "picture/QvlClipboard.h"
#include "picture/QvlUndo.h"
#include "picture/tests/QvlPortfolioTestUtil.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using kiv::tool::qvl::Clipboard;
using qvltest::PortfolioTest;

struct ClipboardTest : PortfolioTest {
    c_QvlPic* pic = nullptr;
    void SetUp() override {
        PortfolioTest::SetUp();
        pic = portfolio->NewPic("Source", 40, 30, kQvlPicAtEnd);
        ASSERT_NE(pic, nullptr);
        c_QvlLayer* l = pic->NewGfxLayer();
        ASSERT_NE(l, nullptr);
        Fill(l, [](int x, int y) { return 0.25f + float((x + y) % 4) * 0.25f; });
    }
    void TearDown() override {
        Clipboard::Delete();
        PortfolioTest::TearDown();
    }
    // Every pixel of a colour layer opaque by fn, its colour from its place.
    static void Fill(c_QvlLayer* l, const std::function<float(int, int)>& alpha) {
        l->Pack(false);
        auto* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
        for (int y = 0; y < l->height; ++y)
            for (int x = 0; x < l->width; ++x)
                p[y * l->width + x] = {float(x) / 40, float(y) / 30, 0.5f, alpha(x, y)};
        l->SetChanged(true);
    }
    cQvl_Layer_Selection* Select(const std::function<float(int, int)>& fn) {
        cQvl_Layer_Selection* s = pic->GetOrCreateSelectionLayer();
        float* p = KivHandle_Ptr<float>(s->pixels);
        for (int y = 0; y < pic->height; ++y)
            for (int x = 0; x < pic->width; ++x) p[y * pic->width + x] = fn(x, y);
        return s;
    }
    static const QvlRgbaPixel& Pixel(const c_QvlLayer* l, int x, int y) {
        return KivHandle_Ptr<QvlRgbaPixel>(l->pixels)[y * l->width + x];
    }
    std::string ClipPath(const std::string& rel = "") const {
        return home.Path("Documents/DuvaruzOdazodi_Stuff/Clipboard/" + rel);
    }
    c_QvlPic* Current() const { return portfolio->GetCurrentPic(); }
    // The picture the clipboard would paste, read back from its file.
    std::unique_ptr<c_QvlPic> Stored() const { return Clipboard::Get()->Take(); }
};

TEST_F(ClipboardTest, CopyWithoutAVisibleSelectionCopiesTheWholeLayer) {
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        if (hidden) Select([](int, int) { return 0.0f; })->Hide();
        RunClipboardCommand(kQvlClipCopy);
        ASSERT_TRUE(fs::is_regular_file(ClipPath("current.qvlp")));
        std::unique_ptr<c_QvlPic> s = Stored();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->width, 40);
        EXPECT_EQ(s->height, 30);
        EXPECT_STREQ(s->GetName(), "Source");
        s->currentLayer->Pack(false);
        EXPECT_EQ(qvltest::Bytes(*s->currentLayer), qvltest::Bytes(*pic->currentLayer));
    }
}

TEST_F(ClipboardTest, CopyOfASelectionKeepsItsBoundsAndItsSelectedAlpha) {
    Select([](int x, int y) {
        if (x < 5 || x >= 15 || y < 7 || y >= 27) return 1.0f;
        return x == 5 ? 0.5f : 0.0f;
    });
    RunClipboardCommand(kQvlClipCopy);
    std::unique_ptr<c_QvlPic> s = Stored();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 10);
    EXPECT_EQ(s->height, 20);
    c_QvlLayer* l = s->currentLayer;
    l->Pack(false);
    const QvlRgbaPixel& src = Pixel(pic->currentLayer, 6, 7);
    EXPECT_EQ(Pixel(l, 1, 0).a, src.a);
    EXPECT_EQ(Pixel(l, 1, 0).r, src.r);
    EXPECT_FLOAT_EQ(Pixel(l, 0, 0).a, Pixel(pic->currentLayer, 5, 7).a * 0.5f);
}

TEST_F(ClipboardTest, AnEmptySelectionCopiesNothing) {
    RunClipboardCommand(kQvlClipCopy);
    const std::string before = KivTestHome::Get(ClipPath("current.qvlp"));
    ASSERT_FALSE(before.empty());
    Select([](int, int) { return 1.0f; });
    RunClipboardCommand(kQvlClipCopy);
    RunClipboardCommand(kQvlClipCut);
    EXPECT_EQ(KivTestHome::Get(ClipPath("current.qvlp")), before);
    EXPECT_EQ(pic->undo->UndoCount(), 0);
}

TEST_F(ClipboardTest, PasteTwiceAddsTwoLayersNamedAfterTheSource) {
    RunClipboardCommand(kQvlClipCopy);
    const QvlRgbaPixel source = Pixel(pic->bottomLayer, 3, 4);
    c_QvlPic* target = portfolio->NewPic("Target", 40, 30, kQvlPicAtEnd);
    target->NewGfxLayer();
    ASSERT_EQ(Current(), target);
    RunClipboardCommand(kQvlClipPaste);
    RunClipboardCommand(kQvlClipPaste);
    c_QvlPic* t = Current();
    ASSERT_EQ(t->CountLayers(), 3);
    EXPECT_STREQ(t->topLayer->GetName(), "Source");
    EXPECT_STREQ(t->topLayer->below->GetName(), "Source");
    t->currentLayer->Pack(false);
    EXPECT_EQ(Pixel(t->currentLayer, 3, 4).a, source.a);
    EXPECT_EQ(Pixel(t->currentLayer, 3, 4).r, source.r);
}

TEST_F(ClipboardTest, DeleteWithoutAMaskClearsTheWholeLayerInOneStep) {
    RunClipboardCommand(kQvlClipDelete);
    c_QvlLayer* l = Current()->currentLayer;
    for (int i = 0; i < 40 * 30; ++i) ASSERT_EQ(KivHandle_Ptr<QvlRgbaPixel>(l->pixels)[i].a, 0.0f);
    EXPECT_EQ(Current()->undo->UndoCount(), 1);
}

TEST_F(ClipboardTest, CutWithAWaxMaskCopiesTheLayerAndClearsUnderTheWax) {
    c_QvlLayer* gfx = pic->currentLayer;
    c_QvlLayer* wax = pic->NewWaxLayer();
    ASSERT_NE(wax, nullptr);
    wax->Pack(false);
    float* w = KivHandle_Ptr<float>(wax->pixels);
    for (int i = 0; i < 40 * 30; ++i) w[i] = i % 40 < 10 ? 0.0f : 1.0f;
    pic->SetCurrentLayer(gfx);
    const std::vector<uint8_t> before = qvltest::Bytes(*gfx);
    RunClipboardCommand(kQvlClipCut);
    std::unique_ptr<c_QvlPic> s = Stored();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 40);
    s->currentLayer->Pack(false);
    EXPECT_EQ(qvltest::Bytes(*s->currentLayer), before);
    EXPECT_EQ(Pixel(gfx, 3, 3).a, 0.0f);
    EXPECT_GT(Pixel(gfx, 12, 3).a, 0.0f);
}

TEST_F(ClipboardTest, UnknownCommandsDoNothing) {
    const qvltest::PicState before = qvltest::StateOf(pic);
    for (int32_t c : {0, 318, 324, -321}) RunClipboardCommand(c);
    EXPECT_EQ(qvltest::StateOf(pic), before);
    EXPECT_FALSE(fs::exists(ClipPath()));
    EXPECT_FALSE(Clipboard::Get()->HasContent());
}

TEST_F(ClipboardTest, AFailedWriteKeepsTheCopyInMemoryAndSaysSo) {
    // A folder in the file's place cannot be written over.
    KivTestHome::Put(ClipPath("current.qvlp/keep"), "x");
    RunClipboardCommand(kQvlClipCopy);
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
    EXPECT_STREQ(KivWindowInfo_LastTextForTests(), kQvlClipboardWriteFailed);
    EXPECT_TRUE(Clipboard::Get()->HasContent());
    c_QvlPic* target = portfolio->NewPic("Target", 40, 30, kQvlPicAtEnd);
    target->NewGfxLayer();
    RunClipboardCommand(kQvlClipPaste);
    RunClipboardCommand(kQvlClipPaste);
    EXPECT_EQ(Current()->CountLayers(), 3);
    EXPECT_STREQ(Current()->topLayer->GetName(), "Source");
}

TEST_F(ClipboardTest, ADamagedFileIsRefusedBeforeAnyUndoStep) {
    const std::string cases[] = {"", "not a picture at all", std::string(64, '\0')};
    RunClipboardCommand(kQvlClipCopy);
    const std::string good = KivTestHome::Get(ClipPath("current.qvlp"));
    std::vector<std::string> damaged(std::begin(cases), std::end(cases));
    damaged.push_back(good.substr(0, good.size() / 2));
    std::string flipped = good;
    flipped[40] = char(flipped[40] ^ 0x5A);
    damaged.push_back(flipped);
    for (const std::string& bytes : damaged) {
        KivTestHome::Put(ClipPath("current.qvlp"), bytes);
        const qvltest::PicState before = qvltest::StateOf(Current());
        RunClipboardCommand(kQvlClipPaste);
        EXPECT_EQ(Current()->undo->UndoCount(), 0);
        EXPECT_EQ(qvltest::StateOf(Current()), before);
    }
}

TEST_F(ClipboardTest, RemovalDeletesOnlyItsFileAndThenAnEmptyFolder) {
    RunClipboardCommand(kQvlClipCopy);
    KivTestHome::Put(ClipPath("mine.txt"), "the user's");
    Clipboard::Delete();
    EXPECT_FALSE(fs::exists(ClipPath("current.qvlp")));
    EXPECT_EQ(KivTestHome::Get(ClipPath("mine.txt")), "the user's");
    fs::remove(ClipPath("mine.txt"));
    RunClipboardCommand(kQvlClipCopy);
    Clipboard::Delete();
    EXPECT_FALSE(fs::exists(ClipPath()));
    EXPECT_TRUE(fs::exists(home.Path("Documents/DuvaruzOdazodi_Stuff")));
}

TEST(ClipboardPasteSize, ShrinksByTheRuleAndRefusesToShrinkToNothing) {
    struct Case {
        int32_t w, h;
        int64_t fit;
        bool ok;
        int32_t newW, newH;
    } cases[] = {
        {1000, 750, 607500, true, 800, 600}, // 0.81 of the pixels: f 0.9, then 0.8
        {1000, 750, 360000, true, 690, 518}, // f 0.69 kept: 690, rounded down to tens
        {1000, 750, 0, false, 0, 0},
        {11, 10, 100, false, 0, 0}, // 11 x 0.8 + 0.5 gives a width of 0
        {13, 10, 100, true, 10, 8},
    };
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        EXPECT_EQ(QvlClipboard_PasteSize(c.w, c.h, c.fit, &w, &h), c.ok) << c.w << " " << c.fit;
        if (!c.ok) continue;
        EXPECT_EQ(w, c.newW);
        EXPECT_EQ(h, c.newH);
    }
}

// The state as the user can see it: a colour pixel whose alpha is 0 shows no colour, and a
// rectangle step stores a cleared area cropped away (packed to its content), so its colour
// comes back as 0.
qvltest::PicState Visible(qvltest::PicState s) {
    for (qvltest::LayerState& l : s.layers) {
        if (l.kind != kQvlLayerGfx) continue;
        auto* p = reinterpret_cast<QvlRgbaPixel*>(l.pixels.data());
        for (size_t i = 0; i < l.pixels.size() / sizeof(QvlRgbaPixel); ++i)
            if (p[i].a == 0.0f) p[i] = {0, 0, 0, 0};
    }
    return s;
}

// Each command that changes the picture, then undone and redone: the picture as it was,
// then as the command left it, bit for bit.
TEST_F(ClipboardTest, EveryCommandIsUndoneAndRedoneBitForBit) {
    struct Case {
        const char* name;
        std::vector<int32_t> commands; // the last one is the one undone
        bool select;
    } cases[] = {
        {"delete", {kQvlClipDelete}, true},
        {"cut", {kQvlClipCut}, true},
        {"copy then paste", {kQvlClipCopy, kQvlClipPaste}, true},
        {"copy merged then paste", {kQvlClipCopyMerged, kQvlClipPaste}, false},
        {"paste of the whole layer", {kQvlClipCopy, kQvlClipPaste}, false},
    };
    int32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh picture for each, so that no command finds the last one's result.
        pic = portfolio->NewPic(("Round" + std::to_string(n++)).c_str(), 40, 30, kQvlPicAtEnd);
        ASSERT_EQ(Current(), pic);
        Fill(pic->NewGfxLayer(), [](int x, int y) { return 0.25f + float((x * y) % 4) * 0.25f; });
        if (c.select)
            Select([](int x, int y) { return x > 4 && x < 20 && y > 2 && y < 25 ? 0.0f : 1.0f; });
        for (size_t i = 0; i + 1 < c.commands.size(); ++i) RunClipboardCommand(c.commands[i]);
        const qvltest::PicState before = qvltest::StateOf(Current());
        RunClipboardCommand(c.commands.back());
        const qvltest::PicState after = qvltest::StateOf(Current());
        ASSERT_FALSE(after == before);
        const fs::path undoFolder = PortfolioPath(Current()->GetFolderName().substr(1) + "/Undo");
        ASSERT_TRUE(fs::exists(undoFolder) && !fs::is_empty(undoFolder))
            << "the command wrote no undo step file";
        Current()->undo->UndoRedo(0);
        EXPECT_TRUE(qvltest::StateOf(Current()) == before) << "undone";
        Current()->undo->UndoRedo(1);
        EXPECT_TRUE(Visible(qvltest::StateOf(Current())) == Visible(after)) << "redone";
    }
}

} // namespace

// Paste before anything was copied: the lookup of the clipboard's file finds nothing and
// makes no folder on the way to it.
TEST_F(ClipboardTest, APasteWithNothingCopiedMakesNoFolder) {
    ASSERT_FALSE(fs::exists(ClipPath()));
    const int32_t layers = Current()->CountLayers();
    RunClipboardCommand(kQvlClipPaste);
    EXPECT_EQ(Current()->CountLayers(), layers) << "a paste with nothing copied added a layer";
    EXPECT_FALSE(fs::exists(ClipPath()))
        << "looking for the clipboard's file made the clipboard's folder";
}
