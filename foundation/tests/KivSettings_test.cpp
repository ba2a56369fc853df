/*
 * Writes settings tables to a file in a test home and reads them back, checking values and bytes.
 * A row gives a tag, the variable read into, the source written from, an element count and an
 * element size. The file is three words (0, 12, checksum), then records of tag, length with the
 * 8-byte head counted in, and payload, then two zero words, all scrambled. Good files come from
 * Write; damaged records are built by hand, and StoreImage gives them a correct checksum so that
 * only the intended damage matters.
 */
#include "foundation/KivSettings.h"

#include "host/KivBytes.h"
#include "foundation/KivFil.h"
#include "host/testing/KivTestHome.h"
#include "host/HostFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The application's table is a namespace-scope array like this one: constinit proves it is
// filled at compile time, so no start-up order can leave its marker unset.
uint32_t gStaticSetting = 31;
constinit const KivSettingsEntry kStaticRows[] = {
    {3, &gStaticSetting, kKivSettings_SameVariable, 1, 4}, {0, nullptr, nullptr, 0, 0}};

// The checksum adds bytes, not words, so swapping the bytes inside a word leaves the sum
// unchanged.
uint32_t ByteSum(const Bytes& b) {
    uint32_t s = 0;
    for (uint8_t v : b) s += v;
    return s;
}

class KivSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_AppSupport)); }

    std::string FilePath() const { return home.Path(".local/share/DATA2.BIN"); }
    Bytes Stored() const {
        const std::string s = KivTestHome::Get(FilePath());
        return Bytes(s.begin(), s.end());
    }
    void Store(const Bytes& b) const {
        ASSERT_TRUE(KivHost_WriteWholeFile(FilePath(), b.data(), b.size()));
    }
    // An unscrambled little-endian image given its words: the checksum is filled, then scrambled.
    void StoreImage(Bytes image) const {
        // The checksum counts its own field as zero, so the field is cleared before summing;
        // scrambling comes last because the sum is taken over the plain bytes.
        KivBytes_PutLE32(&image[8], 0);
        KivBytes_PutLE32(&image[8], ByteSum(image));
        KivSettings_Scramble(image.data(), uint32_t(image.size()), false);
        Store(image);
    }
    static Bytes Words(std::initializer_list<uint32_t> words) {
        Bytes b(words.size() * 4);
        size_t i = 0;
        for (uint32_t w : words) KivBytes_PutLE32(&b[4 * i++], w);
        return b;
    }

    KivTestHome home;
};

} // namespace

TEST_F(KivSettingsTest, OneWordRowMakesThe32ByteFile) {
    uint32_t value = 0xA1B2C3D4;
    const KivSettingsEntry rows[] = {{7, &value, kKivSettings_SameVariable, 1, 4},
                                     {0, nullptr, nullptr, 0, 0}};
    cKiv_Settings settings(rows, "DATA2.BIN");
    ASSERT_TRUE(settings.Write());
    Bytes b = Stored();
    ASSERT_EQ(b.size(), 32u);
    KivSettings_Unscramble(b.data(), 32, false);
    // The nonzero bytes, with the checksum field taken as 0: header word 12, tag 7, record length
    // 12 (8 of head, 4 of payload) and the value's four bytes, 12 + 7 + 12 + 161 + 178 + 195 + 212
    // = 777.
    const uint32_t sum = 12 + 7 + 12 + 0xA1 + 0xB2 + 0xC3 + 0xD4;
    EXPECT_EQ(b, Words({0, 12, sum, 7, 12, value, 0, 0}));
    EXPECT_NE(Stored(), b); // what is on disk is scrambled
}

TEST_F(KivSettingsTest, StaticTableWritesItsVariable) {
    cKiv_Settings settings(kStaticRows, "DATA2.BIN");
    ASSERT_TRUE(settings.Write());
    gStaticSetting = 0;
    ASSERT_TRUE(settings.Read());
    EXPECT_EQ(gStaticSetting, 31u);
}

TEST_F(KivSettingsTest, RowsRoundTripAsTheirKindsSay) {
    uint32_t words[3] = {1, 0xFFFFFFFF, 3};
    uint8_t bytes[5] = {'h', 'e', 'l', 'l', 'o'};
    uint32_t fromElsewhere = 0, source = 77;
    uint32_t zeroed = 5, oddSize[2] = {9, 9}, writeOnly = 42;
    const KivSettingsEntry rows[] = {
        {1, words, kKivSettings_SameVariable, 3, 0},
        {2, bytes, kKivSettings_SameVariable, 5, 1}, // leaves the next records unaligned
        {3, &fromElsewhere, &source, 1, 4},
        {4, &zeroed, nullptr, 1, 4},                   // written as zeros
        {5, oddSize, kKivSettings_SameVariable, 2, 2}, // neither bytes nor words: zeros, not read
        {6, nullptr, &writeOnly, 1, 4},                // written, never read back
        {0, nullptr, nullptr, 0, 0}};
    cKiv_Settings settings(rows, "DATA2.BIN");
    ASSERT_TRUE(settings.Write());
    // 12 of header, 20, 13, 12, 12, 12 and 12 for the six records, 8 to close: 101 bytes. Records
    // are not padded: the one with five bytes runs from offset 32 to 45, so the next starts at an
    // odd offset.
    EXPECT_EQ(Stored().size(), 12u + (8 + 12) + (8 + 5) + 12 + 12 + (8 + 4) + 12 + 8);

    const uint32_t savedWords[3] = {words[0], words[1], words[2]};
    std::memset(words, 0, sizeof words);
    std::memset(bytes, 0, sizeof bytes);
    // Neither the 9 held at write time nor the 0 stored in the file, so the 1 seen after Read
    // proves that the row was skipped.
    oddSize[0] = 1;
    ASSERT_TRUE(settings.Read());
    EXPECT_EQ(std::memcmp(words, savedWords, sizeof words), 0);
    EXPECT_EQ(std::memcmp(bytes, "hello", 5), 0);
    EXPECT_EQ(fromElsewhere, 77u);
    EXPECT_EQ(zeroed, 0u);
    EXPECT_EQ(oddSize[0], 1u);
    EXPECT_EQ(writeOnly, 42u);
}

// A file from a big-endian machine (every stored word swapped) reads, and is rewritten
// little-endian.
TEST_F(KivSettingsTest, ByteSwappedFileReadsAndIsRewrittenLittleEndian) {
    // The four bytes of the first value all differ, so a wrong byte order shows. The file is 12 +
    // 16 + 8 = 36 bytes, a whole number of words, which swapping all of it needs.
    uint32_t v[2] = {0x01020304, 12};
    const KivSettingsEntry rows[] = {{0x41424344, v, kKivSettings_SameVariable, 2, 4},
                                     {0, nullptr, nullptr, 0, 0}};
    cKiv_Settings settings(rows, "DATA2.BIN");
    ASSERT_TRUE(settings.Write());
    const Bytes little = Stored();

    settings.bigEndianOutput = true;
    ASSERT_TRUE(settings.Write());
    Bytes swapped = little;
    KivBytes_Swap32Array(swapped.data(), uint32_t(swapped.size() / 4));
    EXPECT_EQ(Stored(), swapped);

    v[0] = v[1] = 0;
    ASSERT_TRUE(settings.Read());
    EXPECT_EQ(v[0], 0x01020304u);
    EXPECT_EQ(v[1], 12u);
    settings.bigEndianOutput = false;
    ASSERT_TRUE(settings.Write());
    EXPECT_EQ(Stored(), little);
}

TEST_F(KivSettingsTest, ShortRecordFillsOnlyItsElements) {
    uint32_t one = 11;
    const KivSettingsEntry shortRows[] = {{9, &one, kKivSettings_SameVariable, 1, 4},
                                          {0, nullptr, nullptr, 0, 0}};
    ASSERT_TRUE(cKiv_Settings(shortRows, "DATA2.BIN").Write());
    uint32_t three[3] = {1, 2, 3};
    uint32_t absent = 99;
    const KivSettingsEntry longRows[] = {{9, three, kKivSettings_SameVariable, 3, 4},
                                         {10, &absent, kKivSettings_SameVariable, 1, 4},
                                         {0, nullptr, nullptr, 0, 0}};
    // The record of tag 9 is 12 bytes long and so holds (12 - 8) / 4 = 1 element: three[0] takes
    // 11, and the row's other two elements keep 2 and 3.
    ASSERT_TRUE(cKiv_Settings(longRows, "DATA2.BIN").Read());
    EXPECT_EQ(three[0], 11u);
    EXPECT_EQ(three[1], 2u);
    EXPECT_EQ(three[2], 3u);
    EXPECT_EQ(absent, 99u); // no record: keeps its default
}

// Damaged records with a correct checksum: the walk stops, never reading outside the file.
TEST_F(KivSettingsTest, DamagedRecordsStopTheWalk) {
    // expectFirst is what v[0] holds after the walk: 5 if a whole record with a value came before
    // the damage, 0 if none did.
    struct Case {
        const char* what;
        Bytes image;
        uint32_t expectFirst;
    } cases[] = {
        {"length below the head", Words({0, 12, 0, 9, 3, 5, 0, 0}), 0},
        {"length past the end", Words({0, 12, 0, 9, 0x7FFFFFF0, 5, 0, 0}), 0},
        {"last record runs past the end", Words({0, 12, 0, 9, 12, 5, 9, 20, 6}), 5},
        {"no closing record", Words({0, 12, 0, 9, 12, 5, 9, 8}), 5},
        {"record without payload", Words({0, 12, 0, 9, 8, 0, 0}), 0},
    };
    for (const Case& c : cases) {
        uint32_t v[2] = {0, 0};
        const KivSettingsEntry rows[] = {{9, v, kKivSettings_SameVariable, 2, 4},
                                         {0, nullptr, nullptr, 0, 0}};
        StoreImage(c.image);
        // Read still returns true: a bad record ends the walk but does not undo values already
        // stored. In the third case the record at offset 12 stores 5, then the one at offset 24
        // claims 20 bytes where only 12 remain, so v[1] stays 0.
        EXPECT_TRUE(cKiv_Settings(rows, "DATA2.BIN").Read()) << c.what;
        EXPECT_EQ(v[0], c.expectFirst) << c.what;
        EXPECT_EQ(v[1], 0u) << c.what;
    }
}

TEST_F(KivSettingsTest, RefusedFilesLeaveVariablesUntouched) {
    uint32_t v = 123;
    const KivSettingsEntry rows[] = {{7, &v, kKivSettings_SameVariable, 1, 4},
                                     {0, nullptr, nullptr, 0, 0}};
    cKiv_Settings settings(rows, "DATA2.BIN");
    EXPECT_FALSE(settings.Read()); // missing

    Bytes tiny = Words({0, 12, 0, 0, 0, 0});
    tiny.pop_back(); // 23 bytes, a valid head otherwise
    StoreImage(tiny);
    EXPECT_FALSE(settings.Read());
    StoreImage(Words({0, 12, 0, 7, 8, 0})); // 24 bytes: long enough
    EXPECT_TRUE(settings.Read());

    // StoreImage gives this file a correct checksum, so the 13 alone causes the refusal; had the
    // record been read, v would be 5.
    StoreImage(Words({0, 13, 0, 7, 12, 5, 0, 0})); // header word neither order reads as 12
    EXPECT_FALSE(settings.Read());
    EXPECT_EQ(v, 123u);
}

TEST_F(KivSettingsTest, AnyByteChangedByOneFailsTheChecksum) {
    uint32_t v[2] = {0x10203040, 0x50607080};
    // Three bytes make the file 12 + 16 + 11 + 8 = 47 long, so the loop below also covers a tail
    // that does not fill a word.
    uint8_t b[3] = {1, 2, 3};
    const KivSettingsEntry rows[] = {{7, v, kKivSettings_SameVariable, 2, 4},
                                     {8, b, kKivSettings_SameVariable, 3, 1},
                                     {0, nullptr, nullptr, 0, 0}};
    cKiv_Settings settings(rows, "DATA2.BIN");
    ASSERT_TRUE(settings.Write());
    const Bytes good = Stored();
    v[0] = v[1] = 0;
    for (size_t i = 0; i < good.size(); ++i) {
        for (int delta : {+1, -1}) {
            Bytes bad = good;
            // The cast wraps 255 + 1 to 0 and 0 - 1 to 255, so either delta gives a different
            // byte.
            bad[i] = uint8_t(bad[i] + delta);
            Store(bad);
            EXPECT_FALSE(settings.Read()) << "byte " << i << " by " << delta;
        }
    }
    EXPECT_EQ(v[0], 0u);
    EXPECT_EQ(v[1], 0u);
}

TEST_F(KivSettingsTest, DuplicateTagsAndFailedWritesAreRefused) {
    uint32_t a = 1, b = 2;
    const KivSettingsEntry dup[] = {{5, &a, kKivSettings_SameVariable, 1, 4},
                                    {5, &b, kKivSettings_SameVariable, 1, 4},
                                    {0, nullptr, nullptr, 0, 0}};
    cKiv_Settings twice(dup, "DATA2.BIN");
    // Two rows with tag 5 would make two records that a reader could not tell apart, so the write
    // is refused.
    EXPECT_FALSE(twice.Write());
    EXPECT_FALSE(twice.Read());

    const KivSettingsEntry rows[] = {{5, &a, kKivSettings_SameVariable, 1, 4},
                                     {0, nullptr, nullptr, 0, 0}};
    ASSERT_TRUE(cKiv_Settings(rows, "DATA2.BIN").Write());
    const Bytes before = Stored();
    KivTestHome::Put(home.Path(".local/share/Busy/inner"), "x"); // a folder where the file would go
    EXPECT_FALSE(cKiv_Settings(rows, "Busy").Write());
    EXPECT_EQ(Stored(), before);
}

// A whole file is read up to 16 times its table's file plus 64 KiB (a table of one word
// writes 32 bytes: 66048 bytes); one byte more is refused before it is read.
TEST_F(KivSettingsTest, AFileFarLongerThanTheTableIsRefused) {
    const struct {
        uint32_t length;
        bool read;
    } cases[] = {{66048, true}, {66052, false}, {1u << 20, false}};
    for (const auto& c : cases) {
        // The 40 taken off the padding row's count is the rest of the file: 12 of header, 12 for
        // the record of tag 7, 8 for the padding record's head and 8 to close. For 66048 that
        // leaves 66008 bytes, zeros because the row has no source.
        uint32_t written = 77;
        // The reader's word row, then a row of an unknown tag that pads the file.
        const KivSettingsEntry writer[] = {{7, &written, kKivSettings_SameVariable, 1, 4},
                                           {99, nullptr, nullptr, c.length - 40, 1},
                                           {0, nullptr, nullptr, 0, 0}};
        ASSERT_TRUE(cKiv_Settings(writer, "DATA2.BIN").Write());
        ASSERT_EQ(Stored().size(), c.length);
        // Starts at a value other than 77, so 77 afterwards means the record was found and 123
        // means that nothing was stored.
        uint32_t v = 123;
        const KivSettingsEntry rows[] = {{7, &v, kKivSettings_SameVariable, 1, 4},
                                         {0, nullptr, nullptr, 0, 0}};
        EXPECT_EQ(cKiv_Settings(rows, "DATA2.BIN").Read(), c.read) << c.length;
        EXPECT_EQ(v, c.read ? 77u : 123u) << c.length;
    }
}

// Whether the file holds what a write would write, but for one record let through: the same
// values, or only that record changed, hold; any other value changed, a byte-swapped file, a
// file of another table or none at all do not.
TEST_F(KivSettingsTest, TheFileHoldsTheValuesButForTheRecordLetThrough) {
    uint32_t launch = 7, kept[2] = {1, 2};
    const KivSettingsEntry rows[] = {{2, &launch, kKivSettings_SameVariable, 1, 4},
                                     {5, kept, kKivSettings_SameVariable, 2, 4},
                                     {0, nullptr, nullptr, 0, 0}};
    const KivSettingsEntry fewer[] = {{5, kept, kKivSettings_SameVariable, 2, 4},
                                      {0, nullptr, nullptr, 0, 0}};
    cKiv_Settings settings(rows, "DATA2.BIN");
    EXPECT_FALSE(settings.FileHolds(2)) << "no file";
    struct Case {
        const char* what;
        // Runs after the write, so the variables differ from the file by exactly this change.
        void (*change)(uint32_t* launch, uint32_t* kept);
        bool holds;
    } cases[] = {
        {"nothing changed", [](uint32_t*, uint32_t*) {}, true},
        {"the record let through", [](uint32_t* l, uint32_t*) { *l = 8; }, true},
        {"another record", [](uint32_t*, uint32_t* k) { k[1] = 3; }, false},
    };
    for (const Case& c : cases) {
        launch = 7, kept[0] = 1, kept[1] = 2;
        ASSERT_TRUE(settings.Write());
        c.change(&launch, kept);
        EXPECT_EQ(settings.FileHolds(2), c.holds) << c.what;
    }
    // The values match the file's again, which leaves the byte order as the only difference.
    launch = 7, kept[0] = 1, kept[1] = 2;
    settings.bigEndianOutput = true;
    ASSERT_TRUE(settings.Write());
    settings.bigEndianOutput = false;
    EXPECT_FALSE(settings.FileHolds(2)) << "a byte-swapped file";
    // The record of tag 5 still matches and only that of tag 2 is absent: letting a record through
    // excuses a different value, not a missing record.
    ASSERT_TRUE(cKiv_Settings(fewer, "DATA2.BIN").Write());
    EXPECT_FALSE(settings.FileHolds(2)) << "a file of another table";
}
