// Damaged picture folders through the start-up step: a picture whose files cannot be read is
// told to the user and left as it is on disk (its number kept, no folder renamed onto or from
// it), and every other picture still loads bit for bit.
#include "picture/tests/QvlPortfolioTestUtil.h"

#include "foundation/KivChunks.h"
#include "host/HostText.h"
#include "host/KivBytes.h"
#include "picture/QvlFileCommit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

using namespace qvltest;
namespace fs = std::filesystem;

namespace {

using Bytes_ = std::vector<uint8_t>;
using Files = std::map<std::string, Bytes_>;

// A file that cannot be opened reads as an empty vector, the same as a file of no bytes.
Bytes_ ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes_((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the whole file. An empty vector leaves a file of zero bytes, which is how the "empty"
// cases below are made.
void WriteAll(const fs::path& p, const Bytes_& b) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// The payload of a top-level record of a chunk run.
uint8_t* Payload(Bytes_* run, uint32_t tag) {
    // A record is a 32-bit little-endian length, a 32-bit tag and then the payload; the length
    // counts its own 8 header bytes. The loop condition keeps both words inside the run before
    // they are read.
    for (size_t at = 0; at + 8 <= run->size();) {
        const uint32_t len = KivBytes_GetLE32(run->data() + at);
        // A length below 8 cannot cover its own header, and a length of 0 would keep the walk on
        // the same record for ever.
        if (len < 8) break;
        // The pointer goes into the caller's vector, so a change through it edits the run in
        // place. It holds only until the vector is resized or destroyed.
        if (KivBytes_GetLE32(run->data() + at + 4) == tag) return run->data() + at + 8;
        at += len;
    }
    return nullptr;
}

// Adds whole-folder snapshots to the portfolio fixture, so that a test can compare a picture
// folder byte for byte before and after a start.
struct PortfolioDamage : PortfolioTest {
    // Setting the counter back to -1 makes the first step the one that only counts and the second
    // the one that loads. Called again on the same portfolio, it stands for a later activation.
    void StartUp() {
        portfolio->startupCounter = -1;
        portfolio->StartupStep(nullptr);
        portfolio->StartupStep(nullptr);
    }
    // The files directly in a picture folder.
    Files FilesOf(const std::string& folder) const {
        // Keyed by file name, so comparing two of these maps also shows a file that was added or
        // removed. Subfolders are not entered.
        Files f;
        for (const auto& e : fs::directory_iterator(PortfolioPath(folder)))
            if (e.is_regular_file()) f[e.path().filename().string()] = ReadAll(e.path());
        return f;
    }
    // The first match in name order is returned, and an empty string when there is none. A file
    // named by the suffix alone does not count.
    std::string FileEnding(const std::string& folder, const std::string& suffix) const {
        for (const auto& [name, bytes] : FilesOf(folder))
            if (name.size() > suffix.size() && name.ends_with(suffix)) return name;
        return "";
    }
};

// What a start makes of the damage: kRefused leaves the picture out of the list and tells the
// user, kLoads brings back all three pictures without a message, and kLayerDamaged loads the
// picture with one layer that has no pixels, and tells the user.
enum class Expect { kRefused, kLoads, kLayerDamaged };

TEST_F(PortfolioDamage, DamagedFoldersAreToldAndLeftAsTheyAre) {
    const std::string head = "B_2/Pic.Head";
    using Damage = std::function<void(PortfolioDamage&)>;
    const auto headBytes = [&](PortfolioDamage& t) { return ReadAll(t.PortfolioPath(head)); };
    // Each damage gets the fixture as a parameter and changes only files in B_2, after the
    // portfolio has been saved and before the next start.
    const struct {
        const char* what;
        Damage damage;
        Expect expect;
    } cases[] = {
        {"empty Pic.Head", [&](PortfolioDamage& t) { WriteAll(t.PortfolioPath(head), {}); },
         Expect::kRefused},
        {"cut Pic.Head",
         [&](PortfolioDamage& t) {
             Bytes_ b = headBytes(t);
             b.resize(30);
             WriteAll(t.PortfolioPath(head), b);
         },
         Expect::kRefused},
        {"garbled Pic.Head",
         [&](PortfolioDamage& t) {
             Bytes_ b = headBytes(t);
             // Starting at offset 4 spares the first record's length but changes its tag; after
             // that every seventh byte is changed, at offsets 11, 18 and so on.
             for (size_t i = 4; i < b.size(); i += 7) b[i] ^= 0xA5;
             WriteAll(t.PortfolioPath(head), b);
         },
         Expect::kRefused},
        {"missing Pic.Head", [&](PortfolioDamage& t) { fs::remove(t.PortfolioPath(head)); },
         Expect::kRefused},
        {"a commit record naming a cut staged head",
         [&](PortfolioDamage& t) {
             // Only the staged copy is cut. Pic.Head itself stays whole, so the picture can still
             // load from it.
             Bytes_ b = headBytes(t);
             b.resize(b.size() / 2);
             WriteAll(t.PortfolioPath(head + ".new"), b);
             const std::string names = "Pic.Head";
             // The record is 20 bytes: 8 of header, then 12 of payload, where the 8 letters of
             // "Pic.Head" are followed by four zero bytes.
             Bytes_ record(8 + 12, 0);
             KivBytes_PutLE32(record.data(), uint32_t(record.size()));
             KivBytes_PutLE32(record.data() + 4, 0x20010);
             std::copy(names.begin(), names.end(), record.begin() + 8);
             WriteAll(t.PortfolioPath(std::string("B_2/") + kQvlCommitRecordName), record);
         },
         Expect::kLoads},
        {"a 65535 x 65535 size record",
         [&](PortfolioDamage& t) {
             Bytes_ b = headBytes(t);
             // Only the two size values are overwritten. The record lengths stay right, so the run
             // can still be walked and the refusal must come from the size itself.
             uint8_t* size = Payload(&b, kQvlHeadSize);
             KivBytes_PutLE32(size, 65535);
             KivBytes_PutLE32(size + 4, 65535);
             WriteAll(t.PortfolioPath(head), b);
         },
         Expect::kRefused},
        {"a header naming only missing layers",
         [&](PortfolioDamage& t) {
             Bytes_ b = headBytes(t);
             uint8_t* ids = Payload(&b, kQvlHeadLayerIds);
             // Moving the id up by 100 names a layer that has no files in the folder, while the
             // header keeps its length and structure.
             KivBytes_PutLE32(ids, KivBytes_GetLE32(ids) + 100);
             WriteAll(t.PortfolioPath(head), b);
         },
         Expect::kRefused},
        {"a cut layer map",
         [&](PortfolioDamage& t) {
             const fs::path map = t.PortfolioPath("B_2/" + t.FileEnding("B_2", ".LayMap"));
             Bytes_ b = ReadAll(map);
             b.resize(b.size() - 4);
             WriteAll(map, b);
         },
         Expect::kLayerDamaged},
        {"an empty layer map",
         [&](PortfolioDamage& t) {
             WriteAll(t.PortfolioPath("B_2/" + t.FileEnding("B_2", ".LayMap")), {});
         },
         Expect::kLayerDamaged},
    };
    // In the sorted order that Folders() returns. The same list is expected before the damage and
    // after the restart, which shows that no folder was renamed, added or dropped.
    const std::vector<std::string> folders = {"B_2", "C_3", "Noname_1", "Portfolio_Data"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases run in one fixture, so the previous portfolio, its folders and the message
        // count are cleared by hand before each one.
        Restart();
        fs::remove_all(PortfolioPath());
        KivWindowInfo_ResetForTests();
        StartUp();
        Paint(portfolio->currentPic->bottomLayer, 1.0f);
        c_QvlPic* b = portfolio->NewPic("B", 24, 16, kQvlPicAtEnd);
        c_QvlLayer* ink = b->NewGfxLayer();
        ink->SetName("Ink");
        Paint(ink, 2.0f);
        // The seeds 1, 2 and 3 give each picture different pixels, so one picture's content cannot
        // pass for another's.
        Paint(portfolio->NewPic("C", 24, 16, kQvlPicAtEnd)->NewGfxLayer(), 3.0f);
        std::map<int32_t, PicState> states;
        for (c_QvlPic* p = portfolio->firstPic; p; p = p->nextPic) {
            ASSERT_TRUE(portfolio->SelectPic(p));
            states[p->uniqueId] = StateOf(p);
        }
        // The restart destroys the picture objects, so from then on B can be found only by its id.
        const int32_t bId = b->uniqueId;
        ASSERT_TRUE(portfolio->SelectPic(b)); // current at the next start
        ASSERT_TRUE(portfolio->SaveHeader(true));
        ASSERT_EQ(Folders(), folders);
        // Two snapshots are needed: a refused folder must stay as damaged, while the folder with
        // the bad commit record must return to its whole state.
        const Files whole = FilesOf("B_2");
        c.damage(*this);
        const Files damaged = FilesOf("B_2");

        Restart();
        KivWindowInfo_ResetForTests();
        StartUp();
        // C must still be C_3 even when B is refused, so the number 2 is not treated as a gap to
        // close.
        EXPECT_EQ(Folders(), folders);
        // A std::string must not be built from a null pointer, so a missing message becomes an
        // empty text.
        const std::string text =
            KivWindowInfo_LastTextForTests() ? KivWindowInfo_LastTextForTests() : "";
        if (c.expect == Expect::kLoads) {
            EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 0) << text;
        } else {
            EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
            // The message breaks its lines with \r, so the expected pieces must hold the same
            // breaks. A refused picture is named by its folder, a damaged layer by its own name
            // and its drawing's.
            const std::string named = c.expect == Expect::kRefused
                                          ? "B_2\"\rcannot be read."
                                          : "The layer \"Ink\"\rof the drawing \"B\"\r"
                                            "shows empty and cannot be drawn on.";
            EXPECT_NE(text.find(named), std::string::npos) << text;
            EXPECT_NE(text.find("left as they are"), std::string::npos) << text;
        }
        EXPECT_EQ(portfolio->CountPics(), c.expect == Expect::kRefused ? 2 : 3);
        // An activation tells nothing again.
        StartUp();
        // The count is not reset before this second start, so a repeated message would make it 2.
        EXPECT_LE(KivWindowInfo_OpenCountForTests(), 1);
        // Every readable picture comes back bit for bit (B's damaged layer aside).
        for (const auto& [id, state] : states) {
            c_QvlPic* p = portfolio->FindPic(id);
            if (id == bId && c.expect == Expect::kRefused) {
                EXPECT_EQ(p, nullptr);
                continue;
            }
            if (!p) {
                // Recorded without leaving the test, so that the remaining pictures and the files
                // on disk are still checked.
                ADD_FAILURE() << "picture " << id << " did not load";
                continue;
            }
            EXPECT_TRUE(portfolio->SelectPic(p));
            if (id == bId && c.expect == Expect::kLayerDamaged) {
                if (!p->bottomLayer) {
                    ADD_FAILURE() << "no layer";
                    continue;
                }
                EXPECT_EQ(p->bottomLayer->pixels, nullptr);
                EXPECT_EQ(p->bottomLayer->mapDamaged, 1);
                // A header change is not written over the damaged layer's files.
                p->bottomLayer->SetHeaderChanged(true);
                // B's state is not compared here, because the snapshot holds the pixels that the
                // damaged layer has lost.
                continue;
            }
            EXPECT_TRUE(StateOf(p) == state) << id;
        }
        // No other picture takes the kept number.
        EXPECT_EQ(portfolio->NewPic("D", 8, 8, kQvlPicAtEnd)->number, 4);
        // A save is the moment when a kept folder could be overwritten, so the files are read
        // again only after it.
        ASSERT_TRUE(portfolio->SaveHeader(true));
        Files after = FilesOf("B_2");
        if (c.expect == Expect::kRefused) {
            EXPECT_TRUE(after == damaged);
        } else if (c.expect == Expect::kLoads) {
            EXPECT_TRUE(after == whole); // the staged head and the record are gone
        } else {
            // Pic.Head is left out because the picture did load, and its header may be written
            // again. The other files found after the damage must keep their bytes.
            for (const auto& [name, bytes] : damaged)
                if (name != "Pic.Head") EXPECT_TRUE(after[name] == bytes) << name;
        }
    }
}

// A readable picture that shares its number with an unreadable folder is given another one,
// whichever of the two the listing gives first; the unreadable folder keeps its name.
TEST_F(PortfolioDamage, ASharedNumberGoesToTheUnreadableFolder) {
    // "A" sorts before "B" and "C" after it, which puts the readable folder on either side of the
    // unreadable one.
    for (const char* readable : {"A", "C"}) {
        SCOPED_TRACE(readable);
        Restart();
        fs::remove_all(PortfolioPath());
        StartUp();
        Paint(portfolio->NewPic("B", 8, 8, kQvlPicAtEnd)->NewGfxLayer(), 2.0f);
        Paint(portfolio->NewPic(readable, 8, 8, kQvlPicAtEnd)->NewGfxLayer(), 3.0f);
        ASSERT_TRUE(portfolio->SaveHeader(true));
        // Both folders now end in _2. The rename comes after the save, so the readable picture's
        // files are complete under the wrong number.
        fs::rename(PortfolioPath(std::string(readable) + "_3"),
                   PortfolioPath(std::string(readable) + "_2"));
        WriteAll(PortfolioPath("B_2/Pic.Head"), {});
        Restart();
        StartUp();
        // Numbers 1 and 2 are held by Noname_1 and the unreadable B_2, so the readable picture
        // gets 3.
        const std::string moved = std::string(readable) + "_3";
        std::vector<std::string> want = {"B_2", moved, "Noname_1", "Portfolio_Data"};
        // Folders() sorts its names, and A_3 belongs before B_2 while C_3 belongs after it.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(Folders(), want);
        EXPECT_EQ(portfolio->CountPics(), 2);
    }
}

// A folder kept unread because no layer file bears its header out, read again on request:
// while still damaged, or holding another drawing's files, it stays kept and nothing joins;
// with its own files back it joins with its number, id and pixels, and is kept no more.
TEST_F(PortfolioDamage, AFolderKeptUnreadJoinsOnceItsFilesReadAgain) {
    Restart();
    fs::remove_all(PortfolioPath());
    StartUp();
    Paint(portfolio->currentPic->bottomLayer, 1.0f);
    c_QvlPic* b = portfolio->NewPic("B", 24, 16, kQvlPicAtEnd);
    Paint(b->NewGfxLayer(), 2.0f);
    const int32_t bId = b->uniqueId;
    const PicState state = StateOf(b);
    ASSERT_TRUE(portfolio->SaveHeader(true));
    const Files whole = FilesOf("B_2"), other = FilesOf("Noname_1");
    // The old files are removed first, so the folder never holds a mixture of two drawings' files.
    const auto fill = [&](const Files& files) {
        for (const auto& e : fs::directory_iterator(PortfolioPath("B_2")))
            if (e.is_regular_file()) fs::remove(e.path());
        for (const auto& [name, bytes] : files) WriteAll(PortfolioPath("B_2/" + name), bytes);
    };
    const std::string layerHead = FileEnding("B_2", ".LayHead");
    // This is B's only layer, so with its head empty no layer file is left to support the
    // picture's header.
    WriteAll(PortfolioPath("B_2/" + layerHead), {});

    Restart();
    StartUp();
    ASSERT_EQ(portfolio->CountPics(), 1);
    // KeptFolderPath gives its path in Mac Roman, so the expected path is converted before the
    // comparison.
    EXPECT_EQ(portfolio->KeptFolderPath(bId), KivHost_Utf8ToMacRoman(PortfolioPath("B_2")));
    EXPECT_EQ(portfolio->ReadKeptFolder(bId), nullptr) << "still damaged";
    // Noname_1's files are whole and readable, so this refusal can only come from their belonging
    // to another drawing.
    fill(other);
    EXPECT_EQ(portfolio->ReadKeptFolder(bId), nullptr) << "another drawing's files";
    EXPECT_EQ(portfolio->CountPics(), 1);
    EXPECT_FALSE(portfolio->KeptFolderPath(bId).empty());

    fill(whole);
    c_QvlPic* back = portfolio->ReadKeptFolder(bId);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(portfolio->CountPics(), 2);
    EXPECT_EQ(portfolio->FindPic(bId), back);
    EXPECT_EQ(back->number, 2);
    EXPECT_TRUE(portfolio->KeptFolderPath(bId).empty());
    EXPECT_EQ(std::count(portfolio->KeptIds().begin(), portfolio->KeptIds().end(), bId), 0);
    EXPECT_EQ(portfolio->ReadKeptFolder(bId), nullptr) << "read twice";
    ASSERT_TRUE(portfolio->SelectPic(back));
    EXPECT_TRUE(StateOf(back) == state);
    // Numbers 1 and 2 are in use again, so the next is 3. The folder list below confirms that B
    // kept its own folder.
    EXPECT_EQ(portfolio->NewPic("D", 8, 8, kQvlPicAtEnd)->number, 3);
    ASSERT_TRUE(portfolio->SaveHeader(true));
    EXPECT_EQ(Folders(), (std::vector<std::string>{"B_2", "D_3", "Noname_1", "Portfolio_Data"}));
}

// The list "Pfo.Head" gone, the ids given out are known only from the folders: a drawing kept
// on disk because its files cannot be read still holds its id, beside a readable drawing or
// alone, and no new drawing is given it.
TEST_F(PortfolioDamage, NoNewDrawingTakesTheIdOfAKeptFolderWhenTheListIsGone) {
    // Beside a readable drawing the kept one is B with the higher id; alone, it is the default
    // picture and the portfolio has no other.
    for (const bool beside : {true, false}) {
        SCOPED_TRACE(beside ? "beside a readable drawing" : "alone");
        Restart();
        fs::remove_all(PortfolioPath());
        StartUp();
        Paint(portfolio->currentPic->bottomLayer, 1.0f);
        c_QvlPic* kept = portfolio->currentPic;
        if (beside) {
            kept = portfolio->NewPic("B", 24, 16, kQvlPicAtEnd);
            Paint(kept->NewGfxLayer(), 2.0f);
        }
        const int32_t keptId = kept->uniqueId;
        const std::string head = kept->GetFolderName().substr(1) + "/Pic.Head";
        ASSERT_TRUE(portfolio->SaveHeader(true));
        // If another drawing had a higher id, a new one would be numbered past the kept id anyway
        // and the test would prove nothing.
        for (const c_QvlPic* p = portfolio->firstPic; p; p = p->nextPic)
            ASSERT_LE(p->uniqueId, keptId) << "the kept drawing must hold the highest id";
        // Its header names a layer whose files are not there: read whole, the folder is kept.
        Bytes_ b = ReadAll(PortfolioPath(head));
        uint8_t* ids = Payload(&b, kQvlHeadLayerIds);
        ASSERT_NE(ids, nullptr);
        KivBytes_PutLE32(ids, KivBytes_GetLE32(ids) + 100);
        WriteAll(PortfolioPath(head), b);
        // The assertion makes sure that the list was there and is now gone; with it in place the
        // highest id could be read from there.
        ASSERT_TRUE(fs::remove(PortfolioPath("Portfolio_Data/Pfo.Head")));

        Restart();
        KivWindowInfo_ResetForTests();
        StartUp();
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1) << "the kept folder is not told";
        portfolio->NewPic("D", 8, 8, kQvlPicAtEnd);
        // The whole list is searched, not only D, so a picture that the start itself made is
        // checked as well.
        for (const c_QvlPic* p = portfolio->firstPic; p; p = p->nextPic)
            EXPECT_NE(p->uniqueId, keptId)
                << "the drawing \"" << p->name << "\" took the id of the drawing kept on disk";
    }
}

} // namespace
