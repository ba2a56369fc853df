// The import tests' fixture, a PNG that only declares its size, and running ImageMagick.
#pragma once

#include "picture/QvlImport.h"
#include "picture/tests/QvlPortfolioTestUtil.h"

#include "foundation/KivMemoryBudget.h"
#include "host/HostImage.h"
#include "host/KivBytes.h"
#include "picture/QvlPic.h"
#include "picture/QvlServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace qvltest {

// A PNG chunk with its length and CRC.
inline void AppendChunk(std::vector<uint8_t>* f, const char* type,
                        const std::vector<uint8_t>& data) {
    std::vector<uint8_t> c(8 + data.size() + 4);
    KivBytes_PutBE32(c.data(), uint32_t(data.size()));
    std::copy(type, type + 4, c.begin() + 4);
    std::copy(data.begin(), data.end(), c.begin() + 8);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 4; i < 8 + data.size(); ++i) {
        crc ^= c[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    KivBytes_PutBE32(c.data() + 8 + data.size(), ~crc);
    f->insert(f->end(), c.begin(), c.end());
}

// A PNG that declares a size and holds no pixel data: enough for the header probe.
inline std::vector<uint8_t> PngHeaderOnly(uint32_t w, uint32_t h) {
    std::vector<uint8_t> f = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr(13);
    KivBytes_PutBE32(ihdr.data(), w);
    KivBytes_PutBE32(ihdr.data() + 4, h);
    ihdr[8] = 8; // depth
    ihdr[9] = 6; // RGBA
    AppendChunk(&f, "IHDR", ihdr);
    AppendChunk(&f, "IDAT", {});
    AppendChunk(&f, "IEND", {});
    return f;
}

// A portfolio with the registered importer, and the Import folder's paths.
struct ImportTest : PortfolioTest {
    cQvl_Import importer{true};
    // A case that narrowed the memory budget leaves the machine's to the next.
    void TearDown() override {
        KivGrund_SetMemoryBudgetForTests(0);
        PortfolioTest::TearDown();
    }
    std::string ImportPath(const std::string& rel = "") const {
        return home.Path("Documents/DuvaruzOdazodi_Stuff/Import/" + rel);
    }
    // The start-up as the picture view runs it on its first two frames.
    void StartUp() {
        portfolio->startupCounter = -1;
        portfolio->StartupStep(nullptr);
        portfolio->StartupStep(nullptr);
    }
};

struct Import : ImportTest {
    // A w x h PNG of one grey level with alpha through the host writer.
    static void WritePng(const std::string& path, int32_t w, int32_t h, uint8_t grey, uint8_t a) {
        std::vector<uint8_t> argb(size_t(w) * h * 4);
        for (size_t i = 0; i < argb.size(); i += 4)
            argb[i] = a, argb[i + 1] = argb[i + 2] = argb[i + 3] = grey;
        ASSERT_TRUE(KivHost_WriteImage(path, kKivHostImagePng, w, h, argb.data(), true, 1.0f));
    }
    // No portfolio, an empty Import folder and a memory budget of 1 MB.
    void EmptyFoldersOfOneMegabyte() {
        std::filesystem::remove_all(PortfolioPath());
        std::filesystem::remove_all(ImportPath());
        MakeImportFolder();
        KivGrund_SetMemoryBudgetForTests(1);
    }
    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void MakeImportFolder() { std::filesystem::create_directories(ImportPath()); }
};

// The application's places for imported pictures, as a fake: `free` places, and the pictures
// given one, each with what its folder held at that moment; `kept` whether the places given
// are on disk.
struct FakePlaces {
    static inline int32_t free = 0;
    static inline bool kept = true;
    static inline std::vector<int32_t> taken;     // unique ids
    static inline std::vector<bool> writtenWhole; // its "Pic.Head" on disk when taken
    static inline std::string portfolioPath;
    static void Register(int32_t places, const std::string& portfolio) {
        free = places;
        kept = true;
        taken.clear();
        writtenWhole.clear();
        portfolioPath = portfolio;
        QvlAppServices app;
        app.HasFreePlace = [] { return free > 0; };
        app.TakePlace = [](const c_QvlPic* pic) {
            --free;
            taken.push_back(pic->uniqueId);
            writtenWhole.push_back(
                std::filesystem::exists(portfolioPath + pic->GetFolderName() + "/Pic.Head"));
        };
        app.PlacesKept = [] { return kept; };
        QvlServices_SetApp(app);
    }
};

struct ImportToDisk : Import {
    void TearDown() override {
        QvlServices_ResetForTests();
        Import::TearDown();
    }
    std::set<std::string> Names(const std::vector<QvlImportEntry>& list) const {
        std::set<std::string> names;
        for (const QvlImportEntry& e : list) names.insert(e.hostName);
        return names;
    }
    std::set<std::string> PicNames() const {
        std::set<std::string> names;
        for (const c_QvlPic* p = portfolio->firstPic; p; p = p->nextPic) names.insert(p->name);
        return names;
    }
    // Every folder of the portfolio folder but its data folder holds a picture that is in
    // the list: no folder is left behind by a picture that is gone.
    void ExpectOnlyFoldersOfPictures() const {
        std::set<std::string> folders, ofPictures;
        for (const std::string& f : Folders())
            if (f != "Portfolio_Data") folders.insert(f);
        for (const c_QvlPic* p = portfolio->firstPic; p; p = p->nextPic)
            ofPictures.insert(p->GetFolderName().substr(1)); // without its leading '/'

        EXPECT_EQ(folders, ofPictures);
    }
};

// Runs a shell command; its standard output, or "" when it failed.
inline std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    return pclose(p) == 0 ? out : std::string();
}

} // namespace qvltest
