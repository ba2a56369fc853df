// Image files through the host codecs: fixtures written here (by our writer or straight
// through the codec libraries) and read back with KivImage_ReadFile.
#include "host/KivBytes.h"
#include "foundation/KivHandle.h"
#include "foundation/KivImage.h"
#include "host/HostText.h"
#include "host/testing/HostCodecFixtures.h"
#include "host/testing/JpegReference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test works in its own temporary current folder.
class KivImageFile : public testing::Test {
protected:
    // The process id and test name in the folder name keep test processes running side by side
    // apart. The old current folder is saved before it is replaced, so TearDown can go back to it.
    void SetUp() override {
        saved_ = KivHost_CurrentFolder();
        dir_ = fs::temp_directory_path() /
               ("kivimage-" + std::to_string(getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        KivHost_SetCurrentFolder(dir_.string());
        KivImage_Init(&image_);
    }
    // Frees the pixels of image_ alone; a test that makes further records must hand over or free
    // theirs. The current folder is switched back before the temporary one is deleted.
    void TearDown() override {
        KivHandle_Free(&image_.pixels);
        KivHost_SetCurrentFolder(saved_);
        fs::remove_all(dir_);
    }
    void Save(const std::string& name, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary, so it is closed at the end of this statement and the bytes
        // are in the file before a test reads it.
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> Load(const std::string& name) {
        // A file that can't be opened gives an empty vector and no failure, so callers check the
        // size or content themselves.
        std::ifstream in(dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Points at the four floats R, G, B, A of one pixel, rows from the top down. In a picture 3
    // wide, Px(1, 1) starts at float (3 + 1) * 4 = 16. Valid after a successful read, until the
    // pixels are replaced or freed.
    const float* Px(int x, int y) const {
        return KivHandle_Ptr<float>(image_.pixels) + (size_t(y) * image_.width + x) * 4;
    }
    // A record of format-2 words for writing.
    static KivImage Argb(int w, int h, const std::vector<uint32_t>& words) {
        // The returned record owns its pixel handle. KivImage_WriteFile takes it over for a type
        // it can write; otherwise the caller has to free it.
        KivImage im;
        KivImage_Init(&im);
        im.width = w;
        im.height = h;
        im.format = kKivImageARGB;
        im.pixels = KivHandle_Alloc(uint32_t(words.size() * 4));
        std::memcpy(im.pixels->data, words.data(), words.size() * 4);
        return im;
    }
    // Gives neighbouring pixels different values in every channel, so swapped channels or shifted
    // rows show. Pixel 4 with alpha is A 212, R 148, G 108, B 203. Pixel 0 with alpha is blue at
    // alpha 0, which a premultiplied round trip would turn black.
    static std::vector<uint32_t> Pattern(int w, int h, bool alpha) {
        std::vector<uint32_t> v(size_t(w) * h);
        for (int i = 0; i < w * h; ++i) {
            const uint32_t a = alpha ? uint32_t(i * 53 % 256) : 255;
            v[size_t(i)] = a << 24 | uint32_t(i * 37 % 256) << 16 | uint32_t(i * 91 % 256) << 8 |
                           uint32_t(255 - i * 13 % 256);
        }
        return v;
    }
    fs::path dir_;
    std::string saved_;
    KivImage image_;
};

// Low byte first, whatever the byte order of the machine: 22 becomes 16 00 00 00 in hex.
void PutLE32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void PutLE16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x)), v.push_back(uint8_t(x >> 8));
}

// An icon file of one entry holding `payload`.
std::vector<uint8_t> Ico(int w, int h, int bpp, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> f;
    PutLE16(f, 0), PutLE16(f, 1), PutLE16(f, 1);
    // Width and height have one byte each in an icon entry, so the pictures must stay below 256
    // pixels a side.
    f.push_back(uint8_t(w)), f.push_back(uint8_t(h)), f.push_back(0), f.push_back(0);
    PutLE16(f, 1), PutLE16(f, uint16_t(bpp));
    PutLE32(f, uint32_t(payload.size()));
    // The payload starts right after the 6-byte directory header and its one 16-byte entry: 6 + 16
    // = 22.
    PutLE32(f, 22);
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

} // namespace

TEST_F(KivImageFile, InitGivesAnEmptyRecordWithGammaOne) {
    KivImage im;
    // Fills the record with junk first, so a field that KivImage_Init leaves unset can't pass by
    // happening to be zero.
    std::memset(&im, 0x5A, sizeof im);
    KivImage_Init(&im);
    EXPECT_EQ(im.width, 0);
    EXPECT_EQ(im.height, 0);
    EXPECT_EQ(im.pixels, nullptr);
    EXPECT_EQ(im.source, nullptr);
    EXPECT_EQ(im.pixelPtr, nullptr);
    EXPECT_EQ(im.format, 0);
    EXPECT_EQ(im.gammaSet, 0);
    EXPECT_EQ(im.gamma, 1.0f);
}

TEST_F(KivImageFile, LosslessTypesRoundTripStraightColours) {
    struct Case {
        int type, w, h;
        bool alpha;
        const char* name;
        const char* magic;
    } cases[] = {
        {3, 3, 2, true, "a.png", "\x89PNG"},       {3, 5, 4, false, "b.png", "\x89PNG"},
        {6, 5, 3, true, "c.tif", "II*"},           {6, 7, 5, false, "d.tif", "II*"},
        {12, 3, 3, false, "e.bmp", "BM"},          {12, 5, 2, true, "f.bmp", "BM"},
        {3, 2, 2, true, "caf\x8E.png", "\x89PNG"}, // Mac Roman name: "café.png" on disk
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> words = Pattern(c.w, c.h, c.alpha);
        KivImage out = Argb(c.w, c.h, words);
        // The last argument is 0 for the cases with alpha and 1 for the opaque ones, which must
        // then come out as 24-bit BMPs and read back with alpha 1.
        ASSERT_TRUE(KivImage_WriteFile(&out, c.name, c.type, 10, c.alpha ? 0 : 1));
        EXPECT_EQ(out.pixels, nullptr); // consumed
        const std::vector<uint8_t> file = Load(KivHost_MacRomanToUtf8(c.name));
        // Stops the test before the bit count at bytes 28 and 29 is read from too short a file.
        ASSERT_GE(file.size(), 30u);
        EXPECT_EQ(std::memcmp(file.data(), c.magic, std::strlen(c.magic)), 0);
        if (c.type == 12) {
            // The bit count lies 14 bytes into the info header, which follows the 14-byte file
            // header.
            EXPECT_EQ(KivBytes_GetLE16(&file[28]), c.alpha ? 32 : 24);
        }
        if (c.type == 6) {
            EXPECT_EQ(KivFixture_TiffCompression((dir_ / c.name).string()), kKivFixtureTiffLzw);
        }

        ASSERT_TRUE(KivImage_ReadFile(&image_, c.name));
        EXPECT_EQ(image_.format, kKivImageFloat4);
        EXPECT_EQ(image_.gammaSet, 0);
        ASSERT_EQ(image_.width, c.w);
        ASSERT_EQ(image_.height, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const uint32_t wd = words[size_t(y) * c.w + x];
                const float* p = Px(x, y);
                // Not premultiplied: colours survive whatever the alpha.
                ASSERT_FLOAT_EQ(p[0], ((wd >> 16) & 255) / 255.0f) << x << "," << y;
                ASSERT_FLOAT_EQ(p[1], ((wd >> 8) & 255) / 255.0f);
                ASSERT_FLOAT_EQ(p[2], (wd & 255) / 255.0f);
                ASSERT_FLOAT_EQ(p[3], c.alpha ? (wd >> 24) / 255.0f : 1.0f);
            }
    }
    // Atomic writes leave no temporary files behind.
    int files = 0;
    for (auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
    // One file for each of the seven cases above; a new case needs this number raised.
    EXPECT_EQ(files, 7);
}

TEST_F(KivImageFile, SixteenBitPngKeepsItsPrecision) {
    // Two RGBA pixels of four samples, so entries 3 and 7 are the alphas. Px(0, 0) is indexed past
    // 3 below to run on into the second pixel. An 8-bit path would show: 0x1234 / 65535 is 0.0711,
    // but 0x12 / 255 is 0.0706.
    const std::vector<uint16_t> s = {0x1234, 0xFFFF, 0x0001, 0x8000, 0, 0x7FFF, 0xFFFE, 0x0101};
    Save("deep.png", KivFixture_Png16(2, 1, s));
    ASSERT_TRUE(KivImage_ReadFile(&image_, "deep.png"));
    ASSERT_EQ(image_.width, 2);
    // Colours keep all 16 bits; alpha comes in 8-bit steps (0x8000 is 128, 0x0101 is 1).
    for (int i : {0, 1, 2, 4, 5, 6}) EXPECT_FLOAT_EQ(Px(0, 0)[i], s[size_t(i)] / 65535.0f) << i;
    EXPECT_FLOAT_EQ(Px(0, 0)[3], 128 / 255.0f);
    EXPECT_FLOAT_EQ(Px(0, 0)[7], 1 / 255.0f);
}

TEST_F(KivImageFile, JpegsReadOpaqueAndWriteWithQualityOverTen) {
    // Neither side is a multiple of 8, so the right and bottom blocks are only partly covered by
    // the picture.
    const int w = 17, h = 9;
    // A colour file through our writer, quality 7 (libjpeg-turbo quality 70).
    KivImage out = Argb(w, h, Pattern(w, h, true));
    ASSERT_TRUE(KivImage_WriteFile(&out, "c.jpg", 2, 7, 0));
    EXPECT_EQ(out.pixels, nullptr);
    // A flat picture is enough for the reference, because the quantisation table compared below
    // follows from the quality and not from the content.
    std::vector<uint8_t> rgb(size_t(w) * h * 3, 90);
    const std::vector<uint8_t> written = Load("c.jpg");
    const std::vector<uint8_t> at70 = EncodeJpeg(rgb, w, h, {2, 2, false, false, 0, 70});
    // Two missing tables would compare equal, so the table must first be shown to exist.
    EXPECT_FALSE(JpegLumaTable(written).empty());
    EXPECT_EQ(JpegLumaTable(written), JpegLumaTable(at70));
    ASSERT_TRUE(KivImage_ReadFile(&image_, "c.jpg"));
    ASSERT_EQ(image_.width, w);
    // The pattern was written with varying alpha, but JPEG stores none, so each pixel must come
    // back opaque.
    for (int i = 0; i < w * h; ++i) ASSERT_EQ(Px(i % w, i / w)[3], 1.0f);

    // A one-component grey file: R = G = B, alpha 1.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i / 3 * 5);
    Save("g.jpg", EncodeJpeg(rgb, w, h, {1, 1, true}));
    ASSERT_TRUE(KivImage_ReadFile(&image_, "g.jpg"));
    for (int i = 0; i < w * h; ++i) {
        const float* p = Px(i % w, i / w);
        ASSERT_EQ(p[0], p[1]);
        ASSERT_EQ(p[1], p[2]);
        // The tolerance is nearly 13 levels of 255. It leaves room for JPEG loss where the ramp
        // wraps, as from 255 at pixel 51 to 4 at pixel 52.
        ASSERT_NEAR(p[0], rgb[size_t(i) * 3] / 255.0f, 0.05f);
        ASSERT_EQ(p[3], 1.0f);
    }
}

TEST_F(KivImageFile, GifTransparentIndexGivesAlphaZero) {
    const std::vector<uint8_t> idx = {0, 1, 2, 3, 3, 2, 1, 0, 1, 3, 0, 2};
    ASSERT_TRUE(KivFixture_WriteGif((dir_ / "t.gif").string(), idx));
    ASSERT_TRUE(KivImage_ReadFile(&image_, "t.gif"));
    ASSERT_EQ(image_.width, 4);
    ASSERT_EQ(image_.height, 3);
    const float colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 12; ++i) {
        const float* p = Px(i % 4, i / 4);
        // Index 3 is the transparent one. Its colour is left unchecked, and skipping it keeps the
        // lookup inside the three rows of colours.
        if (idx[size_t(i)] == 3) {
            EXPECT_EQ(p[3], 0.0f) << i;
            continue;
        }
        EXPECT_EQ(p[3], 1.0f) << i;
        for (int c = 0; c < 3; ++c) EXPECT_EQ(p[c], colours[idx[size_t(i)]][c]) << i;
    }
}

TEST_F(KivImageFile, IconsWithPngAndDibEntries) {
    // PNG entry: our own PNG writer's bytes inside an icon directory.
    const std::vector<uint32_t> words = Pattern(3, 2, true);
    KivImage out = Argb(3, 2, words);
    ASSERT_TRUE(KivImage_WriteFile(&out, "entry.png", 3, 10, 0));
    Save("p.ico", Ico(3, 2, 32, Load("entry.png")));
    ASSERT_TRUE(KivImage_ReadFile(&image_, "p.ico"));
    ASSERT_EQ(image_.width, 3);
    ASSERT_EQ(image_.height, 2);
    // Pixel (1, 1) of a picture 3 wide is word 1 * 3 + 1 = 4, with red 148 and alpha 212. A
    // partial alpha shows that the PNG entry's own alpha is used.
    EXPECT_FLOAT_EQ(Px(1, 1)[0], ((words[4] >> 16) & 255) / 255.0f);
    EXPECT_FLOAT_EQ(Px(1, 1)[3], (words[4] >> 24) / 255.0f);

    // DIB entry: 2 x 2, 24-bit, bottom-up, with an AND mask making the top-left clear.
    std::vector<uint8_t> dib;
    PutLE32(dib, 40), PutLE32(dib, 2), PutLE32(dib, 4); // height counts colour + mask
    PutLE16(dib, 1), PutLE16(dib, 24);
    // Six zero words (no compression, sizes and counts left at 0) fill the info header up to its
    // stated 40 bytes: 12 + 4 + 24.
    for (int i = 0; i < 6; ++i) PutLE32(dib, 0);
    const uint8_t bottom[8] = {0, 0, 255, 0, 255, 0, 0, 0};  // red, green (BGR), padding
    const uint8_t top[8] = {255, 0, 0, 255, 255, 255, 0, 0}; // blue, white
    dib.insert(dib.end(), bottom, bottom + 8);
    dib.insert(dib.end(), top, top + 8);
    // The mask has one bit a pixel, highest bit first, and its rows are padded to 4 bytes. That
    // makes 0x80 the leftmost pixel.
    PutLE32(dib, 0x00000000);               // mask, bottom row: opaque
    dib.insert(dib.end(), {0x80, 0, 0, 0}); // mask, top row: the first pixel clear
    Save("d.ico", Ico(2, 2, 24, dib));
    ASSERT_TRUE(KivImage_ReadFile(&image_, "d.ico"));
    ASSERT_EQ(image_.width, 2);
    ASSERT_EQ(image_.height, 2);
    // Rows are numbered from the top here, so y = 0 is the row stored last. The masked pixel keeps
    // its blue and loses just its alpha.
    struct Want {
        int x, y;
        float r, g, b, a;
    } want[] = {{0, 0, 0, 0, 1, 0}, {1, 0, 1, 1, 1, 1}, {0, 1, 1, 0, 0, 1}, {1, 1, 0, 1, 0, 1}};
    for (const Want& wnt : want) {
        const float* p = Px(wnt.x, wnt.y);
        EXPECT_EQ(p[0], wnt.r) << wnt.x << "," << wnt.y;
        EXPECT_EQ(p[1], wnt.g);
        EXPECT_EQ(p[2], wnt.b);
        EXPECT_EQ(p[3], wnt.a);
    }
}

TEST_F(KivImageFile, UnwritableTypesLeaveThePixelsAlone) {
    const std::vector<uint32_t> words = Pattern(4, 4, true);
    for (int type : {14, 7, 10, 0, -1, 99}) {
        KivImage out = Argb(4, 4, words);
        // Comparing the handle itself shows that the pixels were neither freed nor replaced; the
        // bytes are compared after that.
        KivHandle before = out.pixels;
        EXPECT_FALSE(KivImage_WriteFile(&out, "x.out", type, 10, 0)) << type;
        ASSERT_EQ(out.pixels, before);
        EXPECT_EQ(std::memcmp(out.pixels->data, words.data(), words.size() * 4), 0);
        // A refused type leaves the handle with the caller, so it is freed here in each round.
        KivHandle_Free(&out.pixels);
    }
    EXPECT_FALSE(fs::exists(dir_ / "x.out"));
    // A folder that does not exist: the pixels were handed over, so they are gone.
    KivImage out = Argb(4, 4, words);
    EXPECT_FALSE(KivImage_WriteFile(&out, "no/such/x.png", 3, 10, 0));
    EXPECT_EQ(out.pixels, nullptr);
}

TEST_F(KivImageFile, BadFilesFailAndLeaveTheRecordAlone) {
    // Valid files of every format, to be cut short.
    const std::vector<uint32_t> words = Pattern(40, 30, true);
    const char* names[] = {"v.png", "v.tif", "v.bmp", "v.jpg"};
    // Pairs with names by position: types[i] is the format written to names[i].
    const int types[] = {3, 6, 12, 2};
    for (int i = 0; i < 4; ++i) {
        KivImage out = Argb(40, 30, words);
        ASSERT_TRUE(KivImage_WriteFile(&out, names[i], types[i], 9, 0));
    }
    ASSERT_TRUE(KivFixture_WriteGif((dir_ / "v.gif").string(), std::vector<uint8_t>(12, 1)));
    std::vector<std::pair<std::string, std::vector<uint8_t>>> bad = {
        {"empty", {}},
        {"garbage", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}},
    };
    for (const char* n : {"v.png", "v.tif", "v.bmp", "v.jpg", "v.gif"}) {
        std::vector<uint8_t> f = Load(n);
        // The first half still has the file's signature, so the reader can recognise the format
        // and must notice the missing data.
        f.resize(f.size() / 2);
        bad.push_back({std::string("half of ") + n, f});
    }
    // Headers that promise more than the memory budget: refused before allocating.
    std::vector<uint8_t> hugePng = Load("v.png");
    KivBytes_PutBE32(&hugePng[16], 65536); // 65536 x 65536, with a valid header checksum
    KivBytes_PutBE32(&hugePng[20], 65536);
    // The checksum covers the 4-byte chunk type and 13 bytes of header data, 17 bytes from offset
    // 12, and is stored right behind them at 29. Left stale, it could get the file refused for the
    // checksum and not for its size.
    KivBytes_PutBE32(&hugePng[29], KivFixture_Crc32(&hugePng[12], 17));
    bad.push_back({"huge png", hugePng});
    std::vector<uint8_t> hugeBmp = Load("v.bmp");
    // Width and height are little-endian at 18 and 22, and this sets the third byte of both. The
    // width of 40 becomes 0x7F0028, which is 8323112.
    hugeBmp[18 + 2] = hugeBmp[22 + 2] = 0x7F;
    bad.push_back({"huge bmp", hugeBmp});
    // A 52-byte info header holds three masks; the alpha-bitfields compression asks for four,
    // and the file ends right after the header.
    std::vector<uint8_t> shortHeader = {'B', 'M'};
    // File size and pixel offset are both 66, the 14-byte file header plus the 52-byte info
    // header, so a fourth mask would have to be read from beyond the end.
    PutLE32(shortHeader, 66), PutLE32(shortHeader, 0), PutLE32(shortHeader, 66);
    PutLE32(shortHeader, 52), PutLE32(shortHeader, 1), PutLE32(shortHeader, 1);
    PutLE16(shortHeader, 1), PutLE16(shortHeader, 32), PutLE32(shortHeader, 6);
    for (int i = 0; i < 5; ++i) PutLE32(shortHeader, 0);
    PutLE32(shortHeader, 0xFF0000), PutLE32(shortHeader, 0xFF00), PutLE32(shortHeader, 0xFF);
    bad.push_back({"bmp header short of its masks", shortHeader});

    KivImage_Init(&image_);
    // Marker values that form no real picture: a failed read that touched the record would change
    // the width, the handle or the format of 0 set by KivImage_Init.
    image_.width = 7;
    image_.pixels = KivHandle_Alloc(16);
    const KivHandle held = image_.pixels;
    for (const auto& [name, bytes] : bad) {
        SCOPED_TRACE(name);
        // Every case reuses one file name. Opening the stream for output empties the file, so
        // nothing of a longer earlier case is left behind.
        Save("bad", bytes);
        EXPECT_FALSE(KivImage_ReadFile(&image_, "bad"));
        EXPECT_EQ(image_.pixels, held);
        EXPECT_EQ(image_.width, 7);
        EXPECT_EQ(image_.format, 0);
    }
    EXPECT_FALSE(KivImage_ReadFile(&image_, "missing.png"));
    EXPECT_EQ(image_.pixels, held);
}

TEST_F(KivImageFile, ReadingAgainFreesThePixelsHeldBefore) {
    KivImage out = Argb(3, 3, Pattern(3, 3, false));
    ASSERT_TRUE(KivImage_WriteFile(&out, "r.png", 3, 10, 1));
    // Counted after the write has consumed its pixels and before image_ holds any. Two reads may
    // then add one handle; if the second read kept the first one's pixels, the count would be live
    // + 2.
    const uint32_t live = KivHandle_CountLive();
    ASSERT_TRUE(KivImage_ReadFile(&image_, "r.png"));
    ASSERT_TRUE(KivImage_ReadFile(&image_, "r.png"));
    EXPECT_EQ(KivHandle_CountLive(), live + 1);
}
