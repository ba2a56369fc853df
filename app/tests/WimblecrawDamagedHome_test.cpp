// Damaged homes through the start-up the drawing application runs (the settings read of the
// launch, then the portfolio's start-up step with the Import folder): for each, what the
// user is told, what the portfolio lists, what a stroke and the save at quit then write, and
// that every damaged file is left byte for byte as it was.
#include "app/WimblecrawApp.h"
#include "app/WimblecrawDrawingActions.h"
#include "app/WimblecrawPanels.h"
#include "app/WimblecrawSettings.h"
#include "app/WimblecrawToolBox.h"
#include "app/tests/WimblecrawHomeFiles.h"
#include "app/tests/WimblecrawPortfolioScene.h"

#include "foundation/KivAppInfo.h"
#include "foundation/KivChunks.h"
#include "foundation/KivFil.h"
#include "host/HostText.h"
#include "host/testing/KivTestDiskFaults.h"
#include "host/testing/KivTestMemory.h"
#include "paint/QvlPicEditor.h"
#include "paint/QvlToolBox.h"
#include "picture/QvlExport.h"
#include "picture/QvlImport.h"
#include "picture/QvlPortfolioDesktop.h"
#include "picture/QvlSaveFailure.h"
#include "picture/QvlUndo.h"
#include "picture/tests/QvlSaveFailurePrint.h"
#include "platform/KivGrund.h"
#include "platform/tests/KivScriptedHost.h"
#include "ui/KivDialog.h"
#include "ui/tests/KivTestDesktop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace {

namespace fs = std::filesystem;

constexpr char kPortfolio[] = ".local/share/Kivlane/Wimblecraw_Stuff/Portfolio/";
constexpr char kSettings[] = ".local/share/Kivlane/Wbc/DATA2.BIN";
constexpr char kImport[] = "Documents/DuvaruzOdazodi_Stuff/Import/";

// A file as the test compares it: its bytes, or for a large one its length and time.
std::string Contents(const fs::path& p) {
    std::error_code ec;
    const uintmax_t n = fs::file_size(p, ec);
    if (ec) return "(none)";
    if (n > (16u << 20)) {
        const auto t = fs::last_write_time(p, ec).time_since_epoch().count();
        return "(" + std::to_string(n) + " bytes at " + std::to_string(t) + ")";
    }
    return KivTestHome::Get(p.string());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& b) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A layer filled with one colour, fully opaque, marked changed; nothing for a layer that
// cannot hold pixels.
void Fill(c_QvlLayer* l, float v) {
    l->Pack(false);
    if (!l->pixels) return;
    float* p = KivHandle_Ptr<float>(l->pixels);
    for (uint64_t i = 0; i < l->BufferBytes() / 4; ++i) p[i] = i % 4 == 3 ? 1.0f : v;
    l->AddChangedRect(0, 0, l->width, l->height);
    l->SetChanged(true);
}

class DamagedHome : public WimblecrawPortfolio {
public:
    KivScriptedHost host;
    std::unique_ptr<cQvl_Import> importer;
    std::vector<uint32_t> ids; // the drawing's layers, bottom to top
    void SetUp() override {
        WimblecrawPortfolio::SetUp();
        Launch(&host);
        importer = std::make_unique<cQvl_Import>(true);
    }
    void TearDown() override {
        cKiv_ToolBox::ResetForTests();
        importer.reset();
        cQvl_PicEditor::ResetForTests();
        Unlaunch();
        WimblecrawPortfolio::TearDown();
    }
    std::string Path(const std::string& rel) const { return home.Path(rel); }
    const std::string& Root() const { return home.Root(); }
    // A new process on the same home: a fresh portfolio and importer, no message shown; the
    // slot ids stay as the last run left them where no settings file gives others.
    void Restart() {
        KivDesktop_ResetForTests();
        portfolio->DestroyAllForTests();
        portfolio = std::make_unique<ScreenPortfolio>();
        portfolio->screenW = 48, portfolio->screenH = 32;
        importer = std::make_unique<cQvl_Import>(true);
        KivWindowInfo_ResetForTests();
    }
    // The launch's settings read, then the start-up step on the picture view's first frames.
    int32_t StartUp() {
        wimblecraw::gBrushSizeIndex = 4;
        return StartUpWithSettings();
    }
    // A home after a first run: one drawing of three painted layers, the settings file.
    void SavedDrawing() {
        Restart();
        StartUp();
        c_QvlPic* pic = portfolio->currentPic;
        ASSERT_NE(pic, nullptr);
        ids.clear();
        float v = 0.25f;
        for (c_QvlLayer* l = pic->bottomLayer; l; l = l->above, v += 0.25f) {
            Fill(l, v);
            ids.push_back(l->id);
        }
        ASSERT_EQ(ids.size(), 3u);
        WipSlots::ids[0] = pic->uniqueId; // the user knows it as "Drawing 1"
        ASSERT_TRUE(portfolio->SaveHeader(true));
        wimblecraw::gBrushSizeIndex = 2;
        wimblecraw::SaveSettings();
    }
    // The saved drawing with the header file of its layer at `index` (from the bottom)
    // changed by `change`; that file, home-relative.
    std::vector<std::string> DamageHeader(size_t index,
                                          const std::function<void(const std::string&)>& change) {
        return DamageLayerFile(index, ".LayHead", change);
    }
    // The same for the file of that layer with the suffix.
    std::vector<std::string>
    DamageLayerFile(size_t index, const char* suffix,
                    const std::function<void(const std::string&)>& change) {
        SavedDrawing();
        if (ids.size() <= index) return {};
        const std::string f =
            std::string(kPortfolio) + "Noname_1/" + KivTest_LayerFile(ids[index], suffix);
        change(Path(f));
        return {f};
    }
    // The quit's saves of the drawing and the settings, then a new process on the home.
    void QuitAndStartAgain() {
        ASSERT_TRUE(portfolio->SaveHeader(true))
            << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
        ASSERT_TRUE(wimblecraw::SaveSettings());
        Restart();
        std::fill(std::begin(WipSlots::ids), std::end(WipSlots::ids), 0);
        StartUp();
    }
    std::vector<std::string> Folders() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(Path(kPortfolio), ec))
            if (e.is_directory()) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Drawing(const std::string& file) const {
        return Path(std::string(kPortfolio) + "Noname_1/" + file);
    }
    void StartAndQuitWritingNothing(const std::string& told);
};

// A native file of a blank 8 x 8 picture whose size record is made 65535 x 65535.
std::vector<uint8_t> NativeFileOfFalseSize() {
    c_QvlPic pic(8, 8);
    pic.NewGfxLayer();
    cQvl_Export exporter(false);
    exporter.pic = &pic;
    if (exporter.WriteNative(nullptr, false) != 1) return {};
    std::vector<uint8_t> b(KivHandle_Ptr<uint8_t>(exporter.output),
                           KivHandle_Ptr<uint8_t>(exporter.output) +
                               KivHandle_GetSize(exporter.output));
    uint8_t* size = const_cast<uint8_t*>(
        KivChunks_FindPayloadPtr(kQvlHeadSize, b.data(), uint32_t(b.size()), 8));
    if (!size) return {};
    KivBytes_PutLE32(size, 65535);
    KivBytes_PutLE32(size + 4, 65535);
    return b;
}

// A settings file that passes every check but is far longer than the table writes: the
// brush size record says 1, then a record of an unknown tag of 2 MiB of zeros.
void WriteLongSettingsFile(const std::string& home) {
    int32_t one = 1;
    const KivSettingsEntry rows[] = {{10, &one, kKivSettings_SameVariable, 1, 4},
                                     {990001, nullptr, nullptr, 2u << 20, 1},
                                     {0, nullptr, nullptr, 0, 0}};
    ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_AppSupport2));
    ASSERT_TRUE(KivFil_ChangeDir(wimblecraw::kSettingsFolder, true));
    ASSERT_TRUE(cKiv_Settings(rows, wimblecraw::kSettingsFile).Write());
    ASSERT_GT(fs::file_size(home + "/" + kSettings), 2u << 20);
}

TEST_F(DamagedHome, WhatIsToldListedAndWrittenAndEveryDamagedFileKept) {
    const auto byPlace = [](int place) {
        const char* const names[] = {"Background", "Middle Ground", "Foreground"};
        return std::string("The ") + names[place - 1] +
               " Layer\rof the drawing \"Drawing 1\"\rshows empty and cannot be drawn on.";
    };
    struct Case {
        const char* what;
        // Makes the home and damages it; returns the damaged files (home-relative).
        std::function<std::vector<std::string>(DamagedHome&)> damage;
        std::string told; // a line of the message; "" for no message at all
        int32_t settingsRead;
        int32_t brushSize;     // after the read: 4 is the default, the saved file says 2
        int32_t damagedLayer;  // 1..3 from the bottom, 0 none
        int32_t failedImports; // as unreadable
        bool painted;          // the drawing's own layers came back
    } cases[] = {
        {"the empty folder of a first run killed before its first save",
         [](DamagedHome& t) {
             fs::create_directories(t.Path(std::string(kPortfolio) + "Noname_1"));
             fs::create_directories(t.Path(std::string(kPortfolio) + "Portfolio_Data"));
             return std::vector<std::string>{};
         },
         "", 0, 4, 0, 0, false},
        {"the empty folder of a new slot killed before its first save, with an undo step",
         [](DamagedHome& t) {
             t.SavedDrawing();
             KivTestHome::Put(t.Path(std::string(kPortfolio) + "Noname_2/Undo/0000000001.Undo"),
                              "step");
             fs::create_directories(t.Path(std::string(kPortfolio) + "Noname_2/Savepoints"));
             return std::vector<std::string>{};
         },
         "", 1, 2, 0, 0, true},
        {"a zero-byte layer header",
         [](DamagedHome& t) {
             return t.DamageHeader(0, [](const std::string& p) { KivTestHome::Put(p, ""); });
         },
         byPlace(1), 1, 2, 1, 0, true},
        {"a garbled layer header",
         [](DamagedHome& t) {
             return t.DamageHeader(1, [](const std::string& p) {
                 std::string b = KivTestHome::Get(p);
                 for (size_t i = 0; i < b.size(); i += 5) b[i] = char(b[i] ^ 0x5A);
                 KivTestHome::Put(p, b);
             });
         },
         byPlace(2), 1, 2, 2, 0, true},
        {"a missing layer header (the current layer's)",
         [](DamagedHome& t) {
             return t.DamageHeader(2, [](const std::string& p) { fs::remove(p); });
         },
         byPlace(3), 1, 2, 3, 0, true},
        {"a native file in Import whose size record says 65535 x 65535",
         [](DamagedHome& t) {
             t.SavedDrawing();
             const std::string f = std::string(kImport) + "large.qvlp";
             const std::vector<uint8_t> b = NativeFileOfFalseSize();
             EXPECT_LT(b.size(), 400u);
             WriteBytes(t.Path(f), b);
             return std::vector<std::string>{f};
         },
         "", 1, 2, 0, 1, true},
        {"a settings file of 1 GiB",
         [](DamagedHome& t) {
             t.SavedDrawing();
             fs::resize_file(t.Path(kSettings), uintmax_t(1) << 30);
             return std::vector<std::string>{kSettings};
         },
         "", 0, 4, 0, 0, true},
        {"a whole settings file far longer than the table",
         [](DamagedHome& t) {
             t.SavedDrawing();
             WriteLongSettingsFile(t.Root());
             return std::vector<std::string>{kSettings};
         },
         "", 0, 4, 0, 0, true},
        {"a missing layer map (the current layer's)",
         [](DamagedHome& t) {
             return t.DamageLayerFile(2, ".LayMap", [](const std::string& p) { fs::remove(p); });
         },
         "The Foreground Layer\rof the drawing \"Drawing 1\"\r"
         "starts over empty:\rits pixel file is missing.",
         1, 2, 0, 0, true},
        {"a layer header cut inside its name record",
         [](DamagedHome& t) {
             return t.DamageHeader(1, [](const std::string& p) {
                 std::string b = KivTestHome::Get(p);
                 b.resize(b.size() - 2);
                 KivTestHome::Put(p, b);
             });
         },
         byPlace(2), 1, 2, 2, 0, true},
        {"a layer header cut after its size record",
         [](DamagedHome& t) {
             return t.DamageHeader(0, [](const std::string& p) {
                 KivTestHome::Put(p, KivTestHome::Get(p).substr(0, 20 + 32));
             });
         },
         byPlace(1), 1, 2, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(home.Root())) fs::remove_all(e.path());
        ids.clear();
        const std::vector<std::string> damaged = c.damage(*this);
        ASSERT_FALSE(HasFatalFailure());
        std::map<std::string, std::string> before;
        for (const std::string& f : damaged) before[f] = Contents(Path(f));
        // The layers whose headers stay: their maps must come back as they were.
        for (uint32_t id : ids) {
            const std::string m =
                std::string(kPortfolio) + "Noname_1/" + KivTest_LayerFile(id, ".LayMap");
            before[m] = Contents(Path(m));
        }

        Restart();
        const double peak = KivTest_PeakResidentMB();
        EXPECT_EQ(StartUp(), c.settingsRead);
        EXPECT_LT(KivTest_PeakResidentMB() - peak, kKivTestLargeAllocationMB)
            << "MB more held: the start-up read a huge file";
        EXPECT_EQ(wimblecraw::gBrushSizeIndex, c.brushSize);
        const char* shown = KivWindowInfo_LastTextForTests();
        const std::string text = shown ? shown : "";
        if (c.told.empty()) {
            EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 0) << text;
        } else {
            EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
            EXPECT_NE(text.find(c.told), std::string::npos) << text;
        }
        EXPECT_EQ(int32_t(importer->failed.size()), c.failedImports);
        for (const QvlImportEntry& e : importer->failed) EXPECT_EQ(e.cause, kQvlImportUnreadable);
        EXPECT_TRUE(importer->imported.empty());
        EXPECT_EQ(Folders(), (std::vector<std::string>{"Noname_1", "Portfolio_Data"}));
        ASSERT_EQ(portfolio->CountPics(), 1);
        c_QvlPic* pic = portfolio->currentPic;
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->number, 1);
        ASSERT_EQ(pic->CountLayers(), 3) << "no layer left out, none added";
        int32_t place = 0;
        for (c_QvlLayer* l = pic->bottomLayer; l; l = l->above) {
            ++place;
            EXPECT_EQ(l->headDamaged, place == c.damagedLayer ? 1 : 0) << place;
            if (c.painted && place != c.damagedLayer) EXPECT_NE(l->pixels, nullptr) << place;
        }
        ASSERT_NE(pic->currentLayer, nullptr);
        EXPECT_FALSE(pic->currentLayer->KeepsDamagedFiles())
            << "painting goes to a layer that is kept";

        // A stroke, the quit's save, and an activation's start-up.
        Fill(pic->currentLayer, 0.9f);
        ASSERT_TRUE(portfolio->SaveHeader(true));
        portfolio->startupCounter = -1;
        portfolio->StartupStep(nullptr);
        portfolio->StartupStep(nullptr);
        EXPECT_EQ(portfolio->CountPics(), 1);
        EXPECT_EQ(Folders(), (std::vector<std::string>{"Noname_1", "Portfolio_Data"}));
        if (!ids.empty())
            EXPECT_EQ(KivTest_ListedLayerIds(KivTestHome::Get(Drawing("Pic.Head"))), ids)
                << "the header still lists every layer";
        const uint32_t currentId = portfolio->currentPic->currentLayer->id;
        for (const auto& [f, bytes] : before) {
            if (f ==
                std::string(kPortfolio) + "Noname_1/" + KivTest_LayerFile(currentId, ".LayMap"))
                continue; // painted on
            EXPECT_EQ(Contents(Path(f)), bytes) << f;
        }
        // The stroke is what the next start shows.
        Restart();
        StartUp();
        c_QvlLayer* painted =
            portfolio->currentPic ? portfolio->currentPic->FindLayer(currentId) : nullptr;
        if (painted) painted->Pack(false);
        if (!painted || !painted->pixels) {
            ADD_FAILURE() << "the stroke was not saved";
            continue;
        }
        EXPECT_EQ(KivHandle_Ptr<float>(painted->pixels)[0], 0.9f);
    }
}

// ---- A file where a drawing's folder goes, saves at start-up and quit, undo on a bad disk --

// The current layer painted over a rectangle in a grey of `v` as a tool paints it: backup,
// paint, the undo step, commit.
void Stroke(c_QvlPic* pic, int32_t x, int32_t y, int32_t w, int32_t h, float v) {
    c_QvlLayer* l = pic->currentLayer;
    l->Pack(false);
    l->GetBackup();
    float* p = KivHandle_Ptr<float>(l->pixels);
    for (int32_t j = y; j < y + h; ++j)
        for (int32_t i = x; i < x + w; ++i) {
            float* px = p + (int64_t(j) * l->width + i) * 4;
            px[0] = px[1] = px[2] = v, px[3] = 1.0f;
        }
    l->AddChangedRect(x, y, w, h);
    pic->undo->AddStep(kQvlUndoRect, 0);
    l->CommitChanges();
}

std::vector<float> Pixels(c_QvlLayer* l) {
    l->Pack(false);
    const float* p = KivHandle_Ptr<float>(l->pixels);
    return std::vector<float>(p, p + l->BufferBytes() / 4);
}

std::string Shown() {
    const char* text = KivWindowInfo_LastTextForTests();
    return text ? text : "";
}

// ---- A damaged layer chosen from the Layers menu, then a stroke, the quit and a restart ----

KivMouseZone LayersMenuItem(int32_t place) {
    KivMouseZone z{};
    z.intArg = place;
    return z;
}

// The value the layer of that id shows at its first pixel after a start; NaN when it holds
// no pixels.
float FirstValue(c_QvlPic* pic, uint32_t id) {
    c_QvlLayer* l = pic ? pic->FindLayer(id) : nullptr;
    if (l) l->Pack(false);
    return l && l->pixels ? KivHandle_Ptr<float>(l->pixels)[0] : std::nanf("");
}

// The Foreground Layer damaged on disk, its file left as it is: chosen from the Layers menu it
// does not become current and the user is told why; the stroke goes to the layer that stays
// current, where it shows, is saved at quit and comes back at the next start.
TEST_F(DamagedHome, ALayerWhoseFileIsCutTakesNoStrokeAndTheMenuSaysWhy) {
    const auto cutInHalf = [](const std::string& p) {
        const std::string b = KivTestHome::Get(p);
        KivTestHome::Put(p, b.substr(0, b.size() / 2));
    };
    for (const char* suffix : {".LayHead", ".LayMap"}) {
        SCOPED_TRACE(suffix);
        for (const auto& e : fs::directory_iterator(home.Root())) fs::remove_all(e.path());
        const std::vector<std::string> damaged = DamageLayerFile(2, suffix, cutInHalf);
        ASSERT_EQ(damaged.size(), 1u);
        const std::string before = Contents(Path(damaged[0]));
        Restart();
        StartUp();
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
        EXPECT_NE(Shown().find("The Foreground Layer\rof the drawing \"Drawing 1\"\r"
                               "shows empty and cannot be drawn on."),
                  std::string::npos)
            << Shown();
        c_QvlPic* pic = portfolio->currentPic;
        ASSERT_NE(pic, nullptr);
        c_QvlLayer* middle = pic->FindLayer(ids[1]);
        EXPECT_EQ(pic->currentLayer, middle) << "the start paints on the top layer that is kept";
        KivMouseZone foreground = LayersMenuItem(2);
        wimblecraw::SelectLayerAction(nullptr, &foreground);
        EXPECT_EQ(pic->currentLayer, middle);
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 2);
        EXPECT_EQ(Shown(), "\xA4\xA4HLThe Foreground Layer cannot be drawn on.\r"
                           "Its files could not be read,\rand they are kept as they are.\r"
                           "Strokes go on the Middle Ground Layer.");
        Fill(pic->currentLayer, 0.9f);
        ASSERT_TRUE(portfolio->SaveHeader(true))
            << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
        EXPECT_EQ(Contents(Path(damaged[0])), before) << "the damaged file was written over";
        Restart();
        StartUp();
        EXPECT_EQ(FirstValue(portfolio->currentPic, ids[1]), 0.9f) << "the stroke was lost";
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1) << "the damage is told again";
    }
}

// The files of the drawing's folder, and what changed in them since: a line for each file that
// went or came, and for each byte that differs (counted from 1, as `cmp -l` counts them).
std::map<std::string, std::string> DrawingFiles(const std::string& portfolio) {
    std::map<std::string, std::string> files;
    for (const auto& [name, bytes] : KivTest_SubfolderFiles(portfolio))
        if (name.rfind("Noname_1/", 0) == 0) files[name] = bytes;
    return files;
}
std::string Changes(const std::map<std::string, std::string>& was,
                    const std::map<std::string, std::string>& now) {
    std::string out;
    for (const auto& [name, bytes] : was) {
        const auto at = now.find(name);
        if (at == now.end()) {
            out += name + " gone\n";
            continue;
        }
        if (at->second.size() != bytes.size())
            out += name + ": " + std::to_string(at->second.size()) + " bytes, was " +
                   std::to_string(bytes.size()) + "\n";
        for (size_t i = 0; i < std::min(bytes.size(), at->second.size()); ++i)
            if (bytes[i] != at->second[i])
                out += name + ": byte " + std::to_string(i + 1) + " was " +
                       std::to_string(uint8_t(bytes[i])) + ", is " +
                       std::to_string(uint8_t(at->second[i])) + "\n";
    }
    for (const auto& [name, bytes] : now)
        if (!was.count(name)) out += name + " came\n";
    return out;
}

// A start on the home as it now is tells `told` and that nothing was changed; neither it nor
// the quit's saves without a stroke write into the drawing, which still counts as drawn.
void DamagedHome::StartAndQuitWritingNothing(const std::string& told) {
    const std::map<std::string, std::string> before = DrawingFiles(Path(kPortfolio));
    Restart();
    StartUp();
    EXPECT_NE(Shown().find(told + "\rThe files were left as they are on the disk:\r"
                                  "nothing was changed or deleted."),
              std::string::npos)
        << Shown();
    EXPECT_EQ(Changes(before, DrawingFiles(Path(kPortfolio))), "")
        << "the start wrote into the drawing it told as left as it was";
    ASSERT_NE(portfolio->currentPic, nullptr);
    EXPECT_FALSE(portfolio->currentPic->UpdateBlankFlag())
        << "a drawing told as damaged was taken for a blank one";
    ASSERT_TRUE(portfolio->SaveHeader(true));
    ASSERT_TRUE(wimblecraw::SaveSettings());
    EXPECT_EQ(Changes(before, DrawingFiles(Path(kPortfolio))), "")
        << "a quit without a stroke wrote into the damaged drawing";
}

// A drawing whose only drawn layer lost its pixel file: the start says so and that nothing was
// changed, and writes nothing into the drawing (its all-blank record included), nor does a
// quit without a stroke; a stroke on the layer is saved and shows at the next start.
TEST_F(DamagedHome, AStartThatTellsAMissingPixelFileWritesNothingIntoTheDrawing) {
    Restart();
    StartUp();
    c_QvlPic* pic = portfolio->currentPic;
    ASSERT_NE(pic, nullptr);
    c_QvlLayer* drawn = pic->GetTopLayer();
    ASSERT_NE(drawn, nullptr);
    Fill(drawn, 0.5f);
    const uint32_t id = drawn->id;
    WipSlots::ids[0] = pic->uniqueId;
    ASSERT_TRUE(portfolio->SaveHeader(true));
    ASSERT_TRUE(wimblecraw::SaveSettings());
    ASSERT_TRUE(fs::remove(Drawing(KivTest_LayerFile(id, ".LayMap"))));
    StartAndQuitWritingNothing("starts over empty:\rits pixel file is missing.");
    if (HasFatalFailure()) return;

    Restart();
    StartUp();
    pic = portfolio->currentPic;
    ASSERT_NE(pic, nullptr);
    ASSERT_NE(pic->currentLayer, nullptr);
    ASSERT_EQ(pic->currentLayer->id, id) << "strokes go on another layer";
    Fill(pic->currentLayer, 0.9f);
    ASSERT_TRUE(portfolio->SaveHeader(true)) << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    Restart();
    StartUp();
    EXPECT_EQ(FirstValue(portfolio->currentPic, id), 0.9f) << "the stroke was not saved";
}

// The top layer's pixel file or settings file damaged on disk, in a blank drawing and in one
// whose top layer is drawn: the start says nothing was changed, and neither it nor a quit
// without a stroke writes into the drawing (the all-blank record and the current layer's
// included); a stroke then goes on a layer that can be drawn on and is saved.
TEST_F(DamagedHome, AStartThatTellsADamagedLayerWritesNothingIntoTheDrawing) {
    const auto cut = [](std::string b) { return b.substr(0, b.size() / 2); };
    const auto garble = [](std::string b) {
        for (size_t i = 0; i < b.size(); i += 3) b[i] = char(b[i] ^ 0x6C);
        return b;
    };
    struct Case {
        const char* suffix;
        std::function<std::string(std::string)> change;
        bool drawn; // the top layer holds a stroke
    } cases[] = {{".LayMap", cut, false},
                 {".LayHead", cut, false},
                 {".LayHead", garble, false},
                 {".LayMap", cut, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.suffix) + (c.drawn ? ", drawn" : ", blank"));
        for (const auto& e : fs::directory_iterator(home.Root())) fs::remove_all(e.path());
        Restart();
        StartUp();
        c_QvlPic* pic = portfolio->currentPic;
        ASSERT_NE(pic, nullptr);
        c_QvlLayer* top = pic->GetTopLayer();
        ASSERT_NE(top, nullptr);
        ASSERT_EQ(pic->currentLayer, top);
        if (c.drawn) Fill(top, 0.5f);
        WipSlots::ids[0] = pic->uniqueId;
        ASSERT_TRUE(portfolio->SaveHeader(true));
        ASSERT_TRUE(wimblecraw::SaveSettings());
        const std::string damaged = Drawing(KivTest_LayerFile(top->id, c.suffix));
        const std::string bytes = KivTestHome::Get(damaged);
        ASSERT_GT(bytes.size(), 1u) << "nothing to damage";
        KivTestHome::Put(damaged, c.change(bytes));
        StartAndQuitWritingNothing("shows empty and cannot be drawn on.");
        if (HasFatalFailure()) return;

        Restart();
        StartUp();
        pic = portfolio->currentPic;
        ASSERT_NE(pic, nullptr);
        ASSERT_NE(pic->currentLayer, nullptr);
        ASSERT_FALSE(pic->currentLayer->KeepsDamagedFiles());
        const uint32_t drawnOn = pic->currentLayer->id;
        Fill(pic->currentLayer, 0.9f);
        ASSERT_TRUE(portfolio->SaveHeader(true))
            << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
        EXPECT_EQ(KivTestHome::Get(damaged), c.change(bytes)) << "the damaged file was written";
        Restart();
        StartUp();
        EXPECT_EQ(FirstValue(portfolio->currentPic, drawnOn), 0.9f) << "the stroke was not saved";
    }
}

// Chosen again while its refusal shows, the damaged layer opens no second box over the first.
TEST_F(DamagedHome, ADamagedLayerChosenAgainWhileItsRefusalShowsOpensNoSecondBox) {
    const std::vector<std::string> damaged =
        DamageLayerFile(2, ".LayMap", [](const std::string& p) {
            const std::string b = KivTestHome::Get(p);
            KivTestHome::Put(p, b.substr(0, b.size() / 2));
        });
    ASSERT_EQ(damaged.size(), 1u);
    Restart();
    StartUp();
    ASSERT_EQ(KivWindowInfo_OpenCountForTests(), 1) << "the start tells the damage";
    KivTest_MakeDesktop();
    KivMouseZone foreground = LayersMenuItem(2);
    wimblecraw::SelectLayerAction(nullptr, &foreground);
    ASSERT_EQ(KivWindowInfo_OpenCountForTests(), 2) << "the choice is not refused";
    ASSERT_TRUE(QvlDesktop_IsMessageShown(Shown().c_str()));
    wimblecraw::SelectLayerAction(nullptr, &foreground);
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 2)
        << "the refusal box was opened again over the one that shows";
    KivTest_DeleteDesktop();
}

// Every layer file of one kind cut in half on disk. Cut pixel files leave no layer that can
// take a stroke: the start names the drawing once above its three layers, and each press of a
// stroke draws nothing and is told once, saying that no layer of the drawing can be drawn on
// and what the user can do. Cut headers leave the drawing's folder as it is and a new drawing
// takes the stroke. Either way the quit's save and the next start keep every damaged file.
TEST_F(DamagedHome, AStrokeWhenEveryLayerIsCutIsToldOrDrawnAndTheFilesAreKept) {
    const char* const names[] = {"Background", "Middle Ground", "Foreground"};
    std::vector<std::string> eachLayerTold = {"\rIn the drawing \"Drawing 1\":\r"};
    for (const char* name : names)
        eachLayerTold.push_back(std::string("\rThe ") + name +
                                " Layer\rshows empty and cannot be drawn on.\r");
    struct Case {
        const char* suffix;
        std::vector<std::string> toldAtStart; // lines of the start's message
        bool drawn;                           // else the stroke is told
    } cases[] = {{".LayMap", eachLayerTold, false},
                 {".LayHead",
                  {"The drawing \"Drawing 1\" in the folder\r",
                   "Noname_1\"\rcannot be read.\rA new drawing takes the strokes."},
                  true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        for (const auto& e : fs::directory_iterator(home.Root())) fs::remove_all(e.path());
        SavedDrawing();
        ASSERT_EQ(ids.size(), 3u);
        std::map<std::string, std::string> before;
        for (uint32_t id : ids) {
            const std::string f =
                std::string(kPortfolio) + "Noname_1/" + KivTest_LayerFile(id, c.suffix);
            const std::string b = KivTestHome::Get(Path(f));
            KivTestHome::Put(Path(f), b.substr(0, b.size() / 2));
            before[f] = Contents(Path(f));
        }
        const auto filesKept = [&] {
            for (const auto& [f, bytes] : before)
                EXPECT_EQ(Contents(Path(f)), bytes) << "the damaged file was written over: " << f;
        };
        Restart();
        StartUp();
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
        for (const std::string& line : c.toldAtStart)
            EXPECT_NE(Shown().find(line), std::string::npos) << Shown();
        const size_t named = Shown().find("\"Drawing 1\"");
        EXPECT_TRUE(named == std::string::npos ||
                    Shown().find("\"Drawing 1\"", named + 1) == std::string::npos)
            << "the drawing named more than once:\n"
            << Shown();
        c_QvlPic* pic = portfolio->currentPic;
        ASSERT_NE(pic, nullptr);
        c_QvlLayer* current = pic->currentLayer;
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->KeepsDamagedFiles(), !c.drawn);
        const std::vector<float> blank = c.drawn ? Pixels(current) : std::vector<float>{};

        auto* box = new wimblecraw::ToolBox;
        box->Init();
        for (int32_t press = 1; press <= 2; ++press) {
            SCOPED_TRACE("press " + std::to_string(press));
            double t = press;
            box->OnPictureInput(1, 0, t, 1, 6.0f, 8.0f);
            for (float x = 8; x <= 40; x += 2) box->OnPictureInput(1, 0, t += 0.016, 4, x, 10.0f);
            box->OnPictureInput(1, 0, t + 0.016, 2, 40.0f, 12.0f);
            if (c.drawn) {
                EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1) << Shown();
                continue;
            }
            EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1 + press) << "told once a press";
            EXPECT_EQ(Shown(), "\xA4\xA4HLNo layer of this drawing can be drawn on.\r"
                               "Their files could not be read,\rand they are kept as they are.\r"
                               "Another Work In Progress drawing\rcan be used.");
        }
        cKiv_ToolBox::ResetForTests();
        EXPECT_EQ(pic->currentLayer, current);
        std::vector<float> drawn;
        if (c.drawn) {
            drawn = Pixels(current);
            EXPECT_NE(drawn, blank) << "the stroke shows nowhere";
        } else {
            EXPECT_TRUE(current->KeepsDamagedFiles()) << "the damaged layer was painted";
        }
        const uint32_t id = current->id;

        EXPECT_TRUE(portfolio->SaveHeader(true))
            << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
        filesKept();
        Restart();
        StartUp();
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1) << "the damage is told again";
        filesKept();
        if (c.drawn) {
            c_QvlLayer* l = portfolio->currentPic ? portfolio->currentPic->FindLayer(id) : nullptr;
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(Pixels(l), drawn) << "the stroke was not saved";
        }
    }
}

// Every layer header of the drawing in slot 1 cut in half, or its picture header, or a file in
// place of its folder: the start tells it (an unreadable folder names the drawing as the slot
// list does, with the folder's path, and says that a new drawing takes the strokes). The new
// drawing takes the first empty slot (the damaged drawing keeps its own while its header gives its
// id) and is named after it; with another slot chosen, the quit and a new start, it is reached from
// its slot with its strokes.
TEST_F(DamagedHome, ADrawingMadeInPlaceOfOneThatCannotBeReadHasASlot) {
    const fs::path folder = Path(std::string(kPortfolio) + "Noname_1");
    const std::string told = "\r" + QvlSaveFailure_ShownPath(folder.string()) +
                             "\rcannot be read.\rA new drawing takes the strokes.";
    enum class Damage { kLayerHeaders, kPictureHeader, kFileInPlace };
    struct Case {
        const char* what;
        Damage damage;
        std::string told;
        int32_t slot; // the new drawing's
    } cases[] = {
        {"the layer headers", Damage::kLayerHeaders,
         "The drawing \"Drawing 1\" in the folder" + told, 1},
        // Its id unknown, the slot whose id names no drawing is kept for it.
        {"the picture header too", Damage::kPictureHeader, "The drawing in the folder" + told, 1},
        {"a file in place of the folder", Damage::kFileInPlace,
         "The file\r" + QvlSaveFailure_ShownPath(folder.string()) +
             "\rstands where a drawing's folder belongs.",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(home.Root())) fs::remove_all(e.path());
        std::fill(std::begin(WipSlots::ids), std::end(WipSlots::ids), 0);
        SavedDrawing();
        const int32_t damagedId = WipSlots::ids[0];
        std::vector<std::string> files;
        for (uint32_t id : ids) files.push_back(Drawing(KivTest_LayerFile(id, ".LayHead")));
        if (c.damage == Damage::kPictureHeader) files.push_back(Drawing("Pic.Head"));
        std::map<std::string, std::string> before;
        if (c.damage == Damage::kFileInPlace) {
            fs::remove_all(folder);
            KivTestHome::Put(folder.string(), "a small file");
            before[folder.string()] = "a small file";
        } else {
            for (const std::string& f : files) {
                const std::string b = KivTestHome::Get(f);
                KivTestHome::Put(f, b.substr(0, b.size() / 2));
                before[f] = Contents(f);
            }
        }
        Restart();
        StartUp();
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
        EXPECT_NE(Shown().find(c.told), std::string::npos) << Shown();
        c_QvlPic* made = portfolio->currentPic;
        ASSERT_NE(made, nullptr);
        const int32_t madeId = made->uniqueId;
        EXPECT_NE(madeId, damagedId);
        EXPECT_EQ(WipSlots::SlotOf(madeId), c.slot);
        const std::string name = WipSlots::names[c.slot];
        EXPECT_EQ(wimblecraw::DrawingName(made), name);
        EXPECT_EQ(wimblecraw::ExportName(made, 7), name + " (7)");
        if (c.damage == Damage::kLayerHeaders)
            EXPECT_EQ(WipSlots::ids[0], damagedId) << "the damaged one's slot";
        Fill(made->currentLayer, 0.6f);
        const uint32_t layer = made->currentLayer->id;

        wimblecraw::SelectWipSlot(5);
        ASSERT_NE(portfolio->currentPic, made);
        ASSERT_NO_FATAL_FAILURE(QuitAndStartAgain());
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1) << "the damage is told again";
        EXPECT_EQ(WipSlots::SlotOf(madeId), c.slot) << "the slot was not kept";
        wimblecraw::SelectWipSlot(c.slot);
        ASSERT_NE(portfolio->currentPic, nullptr);
        EXPECT_EQ(portfolio->currentPic->uniqueId, madeId);
        EXPECT_EQ(FirstValue(portfolio->currentPic, layer), 0.6f) << "the strokes were lost";
        for (const auto& [f, bytes] : before)
            EXPECT_EQ(Contents(f), bytes) << "the damaged file was written over: " << f;
    }
}

// The drawing in slot 1 on disk but not readable, each way a folder is kept unread while its
// header gives the drawing's id: the slot keeps it. The list shows it by its name, marked;
// choosing it tells the damage again with the folder's path and opens nothing over the
// current drawing; every later start names it "Drawing 1". Once its files are put back,
// choosing the slot opens it, and so does the next start.
TEST_F(DamagedHome, ADrawingThatCannotBeReadKeepsItsSlot) {
    using Change = std::function<void(const std::string&)>;
    const Change cutInHalf = [](const std::string& p) {
        const std::string b = KivTestHome::Get(p);
        KivTestHome::Put(p, b.substr(0, b.size() / 2));
    };
    const Change garble = [](const std::string& p) {
        std::string b = KivTestHome::Get(p);
        for (size_t i = 0; i < b.size(); i += 5) b[i] = char(b[i] ^ 0x5A);
        KivTestHome::Put(p, b);
    };
    const Change otherSize = [](const std::string& p) {
        std::string b = KivTestHome::Get(p);
        auto* size = const_cast<uint8_t*>(KivChunks_FindPayloadPtr(
            kQvlHeadSize, reinterpret_cast<const uint8_t*>(b.data()), uint32_t(b.size()), 8));
        ASSERT_NE(size, nullptr);
        KivBytes_PutLE32(size, 40);
        KivBytes_PutLE32(size + 4, 30);
        KivTestHome::Put(p, b);
    };
    struct Case {
        const char* what;
        bool pictureHeader; // else every layer header
        Change change;
    } cases[] = {
        {"every layer header cut in half", false, cutInHalf},
        {"every layer header missing", false, [](const std::string& p) { fs::remove(p); }},
        {"every layer header empty", false, [](const std::string& p) { KivTestHome::Put(p, ""); }},
        {"every layer header garbled", false, garble},
        {"a picture header whose size no layer bears out", true, otherSize},
    };
    const std::string line = "The drawing \"Drawing 1\" in the folder\r" +
                             QvlSaveFailure_ShownPath(Path(std::string(kPortfolio) + "Noname_1")) +
                             "\rcannot be read.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(home.Root())) fs::remove_all(e.path());
        std::fill(std::begin(WipSlots::ids), std::end(WipSlots::ids), 0);
        SavedDrawing();
        ASSERT_EQ(ids.size(), 3u);
        const int32_t damagedId = WipSlots::ids[0];
        std::vector<std::string> files;
        if (c.pictureHeader)
            files.push_back(Drawing("Pic.Head"));
        else
            for (uint32_t id : ids) files.push_back(Drawing(KivTest_LayerFile(id, ".LayHead")));
        std::map<std::string, std::string> original, damaged;
        for (const std::string& f : files) {
            original[f] = KivTestHome::Get(f);
            c.change(f);
            damaged[f] = Contents(f);
        }
        ASSERT_FALSE(HasFatalFailure());
        const auto filesKept = [&] {
            for (const auto& [f, bytes] : damaged)
                EXPECT_EQ(Contents(f), bytes) << "the damaged file was written over: " << f;
        };
        const auto label = [](int32_t slot) {
            wimblecraw::WorkInProgressMenu list(1);
            return std::string(list.ItemAt(slot)->label);
        };

        Restart();
        StartUp();
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
        EXPECT_NE(Shown().find(line + "\rA new drawing takes the strokes."), std::string::npos)
            << Shown();
        c_QvlPic* made = portfolio->currentPic;
        ASSERT_NE(made, nullptr);
        const int32_t madeId = made->uniqueId;
        EXPECT_EQ(WipSlots::SlotOf(madeId), 1);
        Fill(made->currentLayer, 0.6f);
        EXPECT_EQ(label(0), "Drawing 1 (unreadable)");
        EXPECT_EQ(label(1), "Drawing 2");
        EXPECT_EQ(label(2), "not started yet");

        // Chosen, it is told again and nothing opens over the drawing in hand.
        wimblecraw::SelectWipSlot(0);
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 2) << "the choice is not told";
        EXPECT_NE(Shown().find(line + "\r"), std::string::npos) << Shown();
        EXPECT_EQ(Shown().find("A new drawing"), std::string::npos) << Shown();
        EXPECT_EQ(portfolio->currentPic, made);
        EXPECT_EQ(portfolio->CountPics(), 1);
        EXPECT_EQ(WipSlots::ids[0], damagedId) << "the slot was given away";

        // The quit and the next start: named as the list names it, in its slot still.
        ASSERT_NO_FATAL_FAILURE(QuitAndStartAgain());
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
        EXPECT_NE(Shown().find(line), std::string::npos) << Shown();
        EXPECT_EQ(WipSlots::ids[0], damagedId);
        EXPECT_EQ(WipSlots::SlotOf(madeId), 1);
        EXPECT_EQ(label(0), "Drawing 1 (unreadable)");
        wimblecraw::SelectWipSlot(0);
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 2);
        ASSERT_NE(portfolio->currentPic, nullptr);
        EXPECT_EQ(portfolio->currentPic->uniqueId, madeId);
        filesKept();

        // Its files put back, the slot opens it with its strokes.
        for (const auto& [f, bytes] : original) KivTestHome::Put(f, bytes);
        wimblecraw::SelectWipSlot(0);
        ASSERT_NE(portfolio->currentPic, nullptr);
        EXPECT_EQ(portfolio->currentPic->uniqueId, damagedId);
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 2) << Shown();
        EXPECT_EQ(FirstValue(portfolio->currentPic, ids[0]), 0.25f);
        EXPECT_EQ(FirstValue(portfolio->currentPic, ids[2]), 0.75f);
        EXPECT_EQ(label(0), "Drawing 1");
        EXPECT_EQ(portfolio->CountPics(), 2);
        ASSERT_NO_FATAL_FAILURE(QuitAndStartAgain());
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 0) << Shown();
        wimblecraw::SelectWipSlot(0);
        ASSERT_NE(portfolio->currentPic, nullptr);
        EXPECT_EQ(portfolio->currentPic->uniqueId, damagedId);
        EXPECT_EQ(FirstValue(portfolio->currentPic, ids[1]), 0.5f);
        wimblecraw::SelectWipSlot(1);
        ASSERT_NE(portfolio->currentPic, nullptr);
        EXPECT_EQ(portfolio->currentPic->uniqueId, madeId);
        EXPECT_EQ(FirstValue(portfolio->currentPic, portfolio->currentPic->currentLayer->id), 0.6f);
    }
}

// Settings that lost the current drawing's slot (its id names a drawing that is gone): the
// quit gives it the slot it is named after, so the next start lists it.
TEST_F(DamagedHome, TheQuitKeepsTheSlotTheCurrentDrawingIsNamedAfter) {
    SavedDrawing();
    const int32_t id = portfolio->currentPic->uniqueId;
    std::fill(std::begin(WipSlots::ids), std::end(WipSlots::ids), 0);
    WipSlots::ids[0] = 424242;
    EXPECT_EQ(wimblecraw::DrawingName(portfolio->currentPic), "Drawing 1");
    ASSERT_TRUE(wimblecraw::SaveSettings());
    Restart();
    std::fill(std::begin(WipSlots::ids), std::end(WipSlots::ids), 0);
    StartUp();
    EXPECT_EQ(WipSlots::ids[0], id);
}

// A folder where the Foreground Layer's pixel file goes: the start names it with its path and
// the layer takes strokes. The quit cannot write that layer: the question names the folder
// with its path, and the rest of the drawing is saved all the same. Once the folder is gone
// the layer's strokes are saved too.
TEST_F(DamagedHome, AFolderWhereALayersPixelFileGoesIsNamedAndTheRestIsSaved) {
    const std::vector<std::string> damaged =
        DamageLayerFile(2, ".LayMap", [](const std::string& p) {
            fs::remove(p);
            fs::create_directory(p);
        });
    ASSERT_EQ(damaged.size(), 1u);
    const std::string folder = Path(damaged[0]);
    const std::string named = "The folder\r" + QvlSaveFailure_ShownPath(folder);
    Restart();
    StartUp();
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
    EXPECT_NE(Shown().find("The Foreground Layer\rof the drawing \"Drawing 1\"\r"
                           "starts over empty: the folder\r" +
                           QvlSaveFailure_ShownPath(folder) +
                           "\rstands where its pixel file belongs."),
              std::string::npos)
        << Shown();
    c_QvlPic* pic = portfolio->currentPic;
    ASSERT_NE(pic, nullptr);
    KivMouseZone middle = LayersMenuItem(1), foreground = LayersMenuItem(2);
    wimblecraw::SelectLayerAction(nullptr, &middle);
    Fill(pic->currentLayer, 0.7f);
    wimblecraw::SelectLayerAction(nullptr, &foreground);
    ASSERT_EQ(pic->currentLayer, pic->FindLayer(ids[2]));
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1) << "the layer can be drawn on";
    Fill(pic->currentLayer, 0.9f);

    EXPECT_FALSE(portfolio->SaveHeader(true));
    EXPECT_EQ(portfolio->LastSaveFailure(),
              (QvlSaveFailure{"Drawing 1", false, KivFilFailure::kIsAFolder, folder}));
    wimblecraw::AskAboutUnsavedWork(portfolio->LastSaveFailure());
    const std::string& asked = wimblecraw::UnsavedWorkQuestionText();
    EXPECT_NE(asked.find(named + "\rstands where a file belongs.\rPlease move that folder away"),
              std::string::npos)
        << asked;
    EXPECT_TRUE(fs::is_directory(folder)) << "the folder is left alone";

    // Quit anyway: the next start has the other layer's stroke, and tells of the folder again.
    Restart();
    StartUp();
    EXPECT_EQ(FirstValue(portfolio->currentPic, ids[1]), 0.7f) << "the rest was not saved";
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
    EXPECT_NE(Shown().find(QvlSaveFailure_ShownPath(folder)), std::string::npos) << Shown();

    // The folder moved away, the layer's stroke is saved and comes back.
    fs::remove(folder);
    pic = portfolio->currentPic;
    wimblecraw::SelectLayerAction(nullptr, &foreground);
    Fill(pic->currentLayer, 0.9f);
    ASSERT_TRUE(portfolio->SaveHeader(true)) << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    Restart();
    StartUp();
    EXPECT_EQ(FirstValue(portfolio->currentPic, ids[2]), 0.9f) << "the stroke was lost";
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 0) << Shown();
}

// A file named as the first drawing's folder: each start tells its path once and makes the
// new drawing in a folder of a free name, whose saves work; the file stays as it was.
TEST_F(DamagedHome, AFileWhereADrawingsFolderGoesIsToldWithItsPathAndLeftAlone) {
    const std::string stray = Path(std::string(kPortfolio) + "Noname_1");
    KivTestHome::Put(stray, "a small file");
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        Restart();
        StartUp();
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
        EXPECT_NE(Shown().find(QvlSaveFailure_ShownPath(stray)), std::string::npos) << Shown();
        ASSERT_EQ(portfolio->CountPics(), 1);
        c_QvlPic* pic = portfolio->currentPic;
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->number, 2) << "never renumbered onto the file's name";
        if (start == 2) {
            float r, g, b, a;
            pic->currentLayer->GetPixelAt(1, 1, &r, &g, &b, &a);
            EXPECT_FLOAT_EQ(r, 0.5f) << "the first start's stroke came back";
        }
        Fill(pic->currentLayer, 0.5f);
        ASSERT_TRUE(portfolio->SaveHeader(true))
            << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
        // An activation's start-up tells nothing more.
        portfolio->startupCounter = -1;
        portfolio->StartupStep(nullptr);
        portfolio->StartupStep(nullptr);
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
        EXPECT_EQ(Folders(), (std::vector<std::string>{"Noname_2", "Portfolio_Data"}));
        EXPECT_EQ(KivTestHome::Get(stray), "a small file");
    }
}

// The start-up's own saves on a full disk (a file-size limit no header fits): the rewrite of
// the portfolio's list and the header of a drawing the load repaired. Each is told with its
// reason, and once the disk works again a stroke and the quit's save go through.
TEST_F(DamagedHome, AFailedSaveOfTheStartUpIsTold) {
    struct Case {
        const char* what;
        std::function<void(DamagedHome&)> make;
        std::string told;
    } cases[] = {
        // Its highest id below the drawing's, so that the rewrite has something to save: a
        // list the disk holds already loses nothing.
        {"the portfolio's list, rewritten after the load",
         [](DamagedHome& t) {
             t.SavedDrawing();
             const std::string head = t.Path(std::string(kPortfolio) + "Portfolio_Data/Pfo.Head");
             std::string bytes = KivTestHome::Get(head);
             ASSERT_GE(bytes.size(), 24u);
             bytes.replace(20, 4, std::string(4, '\0'));
             KivTestHome::Put(head, bytes);
         },
         "The portfolio's list of drawings could not be saved."},
        {"a drawing of a number another holds, given a new one",
         [](DamagedHome& t) {
             t.SavedDrawing();
             fs::copy(t.Path(std::string(kPortfolio) + "Noname_1"),
                      t.Path(std::string(kPortfolio) + "Other_1"));
             fs::remove(t.Path(std::string(kPortfolio) + "Portfolio_Data/Pfo.Head"));
         },
         // The copy, in no slot, is the start's current drawing: named after the first empty
         // slot, which the list gives it.
         "The drawing \"Drawing 2\" could not be saved."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(home.Root())) fs::remove_all(e.path());
        c.make(*this);
        ASSERT_FALSE(HasFatalFailure());
        Restart();
        KivTest_MakeDesktop(); // so that every box stays to be found, the slot list's too
        KivTestFileSizeLimit limit;
        limit.Set(30);
        StartUp();
        limit.Lift();
        EXPECT_GE(KivWindowInfo_OpenCountForTests(), 1);
        const std::string told = "\xA4\xA4HLYour work could not be saved.\r" + c.told +
                                 "\rThe disk is full.\rIts changes are kept while the program "
                                 "runs.\rPlease free some room on the disk\rand try again.";
        EXPECT_TRUE(QvlDesktop_IsMessageShown(told.c_str())) << "last shown: " << Shown();
        ASSERT_NE(portfolio->currentPic, nullptr);
        Fill(portfolio->currentPic->currentLayer, 0.9f);
        EXPECT_TRUE(portfolio->SaveHeader(true))
            << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    }
}

// A portfolio whose folder cannot be entered from a chosen call on, as when its disk goes
// between two saves.
class FailingPortfolio : public ScreenPortfolio {
public:
    int calls = 0, failFrom = -1;
    bool EnterPortfolioFolder(bool create) override {
        const int call = calls++;
        if (failFrom >= 0 && call >= failFrom) return false;
        return ScreenPortfolio::EnterPortfolioFolder(create);
    }
};

// The quit's save writes the drawing and the list, then saves once more to give the pixels
// up: when that last save fails the quit says work was not saved, and the pixels stay.
TEST_F(DamagedHome, AFailedUnloadingSaveAtQuitIsActedOn) {
    SavedDrawing();
    KivDesktop_ResetForTests();
    portfolio->DestroyAllForTests();
    auto* failing = new FailingPortfolio;
    portfolio.reset(failing);
    portfolio->screenW = 48, portfolio->screenH = 32;
    StartUp();
    c_QvlPic* pic = portfolio->currentPic;
    ASSERT_NE(pic, nullptr);
    // How often the save of a stroke and the list's write enter the folder.
    Fill(pic->currentLayer, 0.8f);
    failing->calls = 0;
    ASSERT_TRUE(portfolio->SaveHeader(false));
    const int perSave = failing->calls;
    Fill(pic->currentLayer, 0.9f);
    failing->calls = 0;
    failing->failFrom = perSave;
    ASSERT_EQ(KivGrund_ExitStatus(), 0);
    EXPECT_EQ(wimblecraw::OnQuit(), 1);
    failing->failFrom = -1;
    EXPECT_EQ(KivGrund_ExitStatus(), wimblecraw::kUnsavedExitStatus);
    EXPECT_EQ(portfolio->LastSaveFailure().picture, "Drawing 1");
    for (c_QvlLayer* l = pic->bottomLayer; l; l = l->above)
        EXPECT_NE(l->pixels, nullptr) << "nothing is unloaded that was not written";
}

// Undo while the portfolio folder cannot be written: the stroke whose step fails is kept and
// the failure told once with its reason; undo then changes nothing (nothing is lost); once
// the disk works again, a stroke is undone as ever, and the quit saves.
TEST_F(DamagedHome, UndoOnAnUnwritableFolderIsToldOnceAndWorksAgainAfter) {
    const std::string folder = Path(std::string(kPortfolio).substr(0, strlen(kPortfolio) - 1));
    struct Fault {
        const char* what;
        KivFilFailure reason;
        std::string told; // the message, word for word
    } faults[] = {{"a full disk", KivFilFailure::kFull,
                   "\xA4\xA4HLUndo does not work for now.\rIts steps could not be written.\r"
                   "The disk is full.\rYour drawing stays as you drew it.\r"
                   "Undo works again for the changes\rmade once the disk does.\r"
                   "Please free some room on the disk\rand try again."},
                  {"a file for the portfolio folder", KivFilFailure::kNotAFolder,
                   "\xA4\xA4HLUndo does not work for now.\rIts steps could not be written.\r"
                   "The file\r" +
                       QvlSaveFailure_ShownPath(KivHost_Utf8ToMacRoman(folder)) +
                       "\rstands where a folder belongs.\rYour drawing stays as you drew it.\r"
                       "Undo works again for the changes\rmade once the disk does.\r"
                       "Please move that file away\rand try again."}};
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        for (const auto& e : fs::directory_iterator(home.Root())) fs::remove_all(e.path());
        QvlUndo_ResetForTests();
        SavedDrawing();
        Restart();
        StartUp();
        c_QvlPic* pic = portfolio->currentPic;
        ASSERT_NE(pic, nullptr);
        Stroke(pic, 0, 0, 40, 30, 0.1f);
        ASSERT_EQ(pic->undo->UndoCount(), 1);
        KivTestFileSizeLimit limit;
        if (f.reason == KivFilFailure::kFull) {
            limit.Set(2000); // no step of the stroke fits
        } else {
            fs::rename(folder, folder + ".kept");
            KivTestHome::Put(folder, "in the way");
        }
        Stroke(pic, 4, 0, 40, 30, 0.2f);
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
        EXPECT_EQ(Shown(), f.told);
        Stroke(pic, 8, 0, 40, 30, 0.3f);
        const std::vector<float> painted = Pixels(pic->currentLayer);
        pic->undo->UndoRedo(0);
        pic = portfolio->currentPic;
        EXPECT_TRUE(Pixels(pic->currentLayer) == painted) << "an undo that lost a stroke";
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1) << "told once";
        limit.Lift();
        if (f.reason != KivFilFailure::kFull) {
            fs::remove(folder);
            fs::rename(folder + ".kept", folder);
        }
        Stroke(pic, 2, 2, 40, 28, 0.4f);
        pic->undo->UndoRedo(0);
        pic = portfolio->currentPic;
        EXPECT_TRUE(Pixels(pic->currentLayer) == painted) << "the stroke was not undone";
        EXPECT_TRUE(portfolio->SaveHeader(true))
            << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    }
}

} // namespace

// A drawing with a damaged layer, so not whole in memory, whose folder is deleted under the
// run: the quit cannot write it anew and asks, saying the folder was moved or deleted (nothing
// stands at its path), never that another folder replaced it; no folder is made there.
TEST_F(DamagedHome, AQuitThatCannotWriteADrawingWhoseFolderIsGoneSaysItWasMovedOrDeleted) {
    const std::vector<std::string> damaged =
        DamageHeader(0, [](const std::string& f) { KivTestHome::Put(f, "cut"); });
    ASSERT_EQ(damaged.size(), 1u);
    Restart();
    StartUp();
    ASSERT_NE(portfolio->currentPic, nullptr);
    ASSERT_FALSE(portfolio->currentPic->WholeInMemory()) << "the damage did not show";
    const std::string folder = Path(std::string(kPortfolio) + "Noname_1");
    fs::remove_all(folder);

    KivTest_MakeDesktop()->SetQuitCallback(wimblecraw::OnQuit);
    EXPECT_EQ(wimblecraw::OnQuit(), 0) << "the quit went on";
    const QvlSaveFailure& failure = wimblecraw::UnsavedWorkFailure();
    EXPECT_EQ(failure.reason, KivFilFailure::kMoved) << QvlSaveFailure_Lines(failure);
    EXPECT_EQ(failure.inTheWay, KivHost_Utf8ToMacRoman(folder)) << "not the drawing's folder";
    const std::string& asked = wimblecraw::UnsavedWorkQuestionText();
    EXPECT_NE(asked.find("The folder\r" + QvlSaveFailure_ShownPath(KivHost_Utf8ToMacRoman(folder)) +
                         "\rwas moved or deleted\rwhile the program ran."),
              std::string::npos)
        << asked;
    EXPECT_EQ(asked.find("replaced"), std::string::npos) << "told as replaced:\n" << asked;
    EXPECT_FALSE(fs::exists(folder)) << "the quit made the folder again";
}

// The drawing's folder renamed away while its save creates a file in it, and back after: the
// save fails as that folder moved, naming it, and the message says so (not a fault of the
// disk); the next save, the folder back, writes the stroke.
TEST_F(DamagedHome, AFolderRenamedAwayDuringASaveIsToldAsMovedNamingIt) {
    SavedDrawing();
    Restart();
    StartUp();
    c_QvlPic* pic = portfolio->currentPic;
    ASSERT_NE(pic, nullptr);
    Fill(pic->currentLayer, 0.9f);
    const fs::path folder = fs::path(Path(std::string(kPortfolio) + "Noname_1"));
    const fs::path away = fs::path(Path("Noname_1.moved"));
    bool moved = false;
    {
        KivTestFileFaults faults([&](KivHostFaultCall call, const std::string& path) {
            if (call == KivHostFaultCall::kCreateTemporary && !moved &&
                fs::path(path).parent_path().lexically_normal() == folder)
                moved = ::rename(folder.c_str(), away.c_str()) == 0;
            return 0;
        });
        EXPECT_FALSE(portfolio->SaveHeader(false)) << "the save went into the moved folder";
    }
    ASSERT_TRUE(moved) << "the folder was not moved during the save";
    ASSERT_EQ(::rename(away.c_str(), folder.c_str()), 0);
    EXPECT_EQ(portfolio->LastSaveFailure(),
              (QvlSaveFailure{"Drawing 1", false, KivFilFailure::kMoved,
                              KivHost_Utf8ToMacRoman(folder.string())}));
    const std::string told = QvlSaveFailure_Message(portfolio->LastSaveFailure());
    EXPECT_NE(told.find("The folder\r" +
                        QvlSaveFailure_ShownPath(KivHost_Utf8ToMacRoman(folder.string())) +
                        "\rwas moved, deleted or replaced\rwhile the program ran."),
              std::string::npos)
        << told;
    EXPECT_EQ(told.find("read or write error"), std::string::npos) << told;
    EXPECT_TRUE(portfolio->SaveHeader(true)) << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    Restart();
    StartUp();
    ASSERT_NE(portfolio->currentPic, nullptr);
    EXPECT_EQ(FirstValue(portfolio->currentPic, portfolio->currentPic->currentLayer->id), 0.9f)
        << "the stroke was not saved once the folder was back";
}
