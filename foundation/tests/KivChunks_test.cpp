/*
 * Checks chunk runs from both sides, reading and writing. A run is a row of chunks, each starting
 * with two little-endian 32-bit words: its whole length, header included, and its tag. The first
 * tests build runs by hand, some of them damaged, and look chunks up in them. The ChunkWriteTest
 * cases append through a position pointer into a handle that may be resized on the way, then read
 * the result back. The last tests cover the byte-order helpers.
 */
#include "foundation/KivChunks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a run from (length, tag, payload bytes) records, written by hand.
std::vector<uint8_t> MakeRun(std::initializer_list<std::pair<uint32_t, uint32_t>> chunks) {
    std::vector<uint8_t> out;
    for (auto [len, tag] : chunks) {
        size_t at = out.size();
        // The length counts the 8 header bytes, so {12, 7} carries 4 payload bytes. A length below
        // 8 still takes 8 here, which leaves room for both header words.
        out.resize(at + std::max<uint32_t>(len, 8));
        KivBytes_PutLE32(&out[at], len);
        KivBytes_PutLE32(&out[at + 4], tag);
        for (uint32_t i = 8; i < len; ++i) out[at + i] = uint8_t(tag + i);
    }
    return out;
}

TEST(Chunks, DuplicateTagsFindTheFirst) {
    auto run = MakeRun({{12, 7}, {16, 5}, {20, 5}});
    uint32_t len = 99;
    const uint8_t* p = KivChunks_FindPayload(5, run.data(), uint32_t(run.size()), &len);
    ASSERT_NE(p, nullptr);
    // The first tag 5 starts at offset 12 and its payload 8 bytes later. Its length is 16 - 8 = 8;
    // the later duplicate would give 12.
    EXPECT_EQ(p, run.data() + 12 + 8);
    EXPECT_EQ(len, 8u);
}

TEST(Chunks, FinalEmptyChunkIsWalkedButNotFound) {
    auto run = MakeRun({{12, 1}, {8, 2}});
    // 99 is a marker: it must become 0, which shows that a failed search also writes the length.
    uint32_t len = 99;
    EXPECT_EQ(KivChunks_FindPayload(2, run.data(), uint32_t(run.size()), &len), nullptr);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(KivChunks_Validate(run.data(), uint32_t(run.size())), 0);
    // The same empty chunk before another one is found.
    auto run2 = MakeRun({{8, 2}, {12, 1}});
    EXPECT_NE(KivChunks_FindHeader(2, run2.data(), uint32_t(run2.size())), nullptr);
}

// A run shorter than one header is refused, and so is a null pointer whatever length comes with
// it. Exactly one bare header of 8 bytes passes.
TEST(Chunks, ValidateBounds) {
    uint8_t seven[7] = {};
    EXPECT_EQ(KivChunks_Validate(seven, 7), -1);
    EXPECT_EQ(KivChunks_Validate(nullptr, 100), -1);
    auto one = MakeRun({{8, 3}});
    EXPECT_EQ(KivChunks_Validate(one.data(), 8), 0);
    EXPECT_EQ(KivChunks_ValidateHandle(nullptr), -1);
}

TEST(Chunks, DamagedLengthsEndTheScanInsideTheRun) {
    struct Case {
        const char* what;
        uint32_t badLength;
    } cases[] = {{"zero", 0}, {"three", 3}, {"seven", 7}, {"past end", 1000}};
    for (const Case& c : cases) {
        // A good chunk, then the damaged one, then a chunk with the wanted tag that a
        // creeping walk would reach.
        auto run = MakeRun({{12, 1}, {16, 2}, {12, 9}});
        // The second chunk starts at offset 12, so this overwrites its length word. A step of 0
        // would never advance, 3 or 7 would land inside the chunk, and 1000 leaves the 40-byte
        // run.
        KivBytes_PutLE32(&run[12], c.badLength);
        EXPECT_EQ(KivChunks_FindHeader(9, run.data(), uint32_t(run.size())), nullptr) << c.what;
        EXPECT_NE(KivChunks_FindHeader(1, run.data(), uint32_t(run.size())), nullptr) << c.what;
        // Nothing is compared here: the walk only has to come back.
        KivChunks_Walk(run.data(), uint32_t(run.size()));
    }
}

TEST(Chunks, PayloadPtrRefusesShortPayloads) {
    auto run = MakeRun({{12, 4}, {8, 0}});
    EXPECT_NE(KivChunks_FindPayloadPtr(4, run.data(), uint32_t(run.size()), 4), nullptr);
    // The chunk has 12 - 8 = 4 payload bytes, so a caller asking for 8 gets null instead of a
    // pointer it would read past.
    EXPECT_EQ(KivChunks_FindPayloadPtr(4, run.data(), uint32_t(run.size()), 8), nullptr);
}

TEST(Chunks, ShortRunsFindNothing) {
    for (uint32_t n = 0; n < 9; ++n) {
        // The extra byte gives data() real storage even when n is 0. All bytes are zero, so tag 0
        // would match if a header were read.
        std::vector<uint8_t> b(n + 1, 0);
        EXPECT_EQ(KivChunks_FindHeader(0, b.data(), n), nullptr) << n;
    }
}

class ChunkWriteTest : public ::testing::Test {
protected:
    void SetUp() override { KivHandle_InitTable(); }
    void TearDown() override { KivHandle_FreeAll(); }
};

TEST_F(ChunkWriteTest, ReserveKeepsOffsetAndSkipsWhenRoomExists) {
    KivHandle h = KivHandle_Alloc(64);
    uint8_t* pos = KivHandle_Ptr<uint8_t>(h) + 40;
    uint8_t* before = pos;
    EXPECT_TRUE(KivChunks_Reserve(h, &pos, 16)); // 40 + 16 + 8 = 64 fits
    EXPECT_EQ(pos, before);
    EXPECT_EQ(KivHandle_GetSize(h), 64u);
    // 40 + 17 + 8 = 65 no longer fits in 64, so the handle grows to that sum plus 1024 spare
    // bytes.
    EXPECT_TRUE(KivChunks_Reserve(h, &pos, 17));
    // Compared as an offset, because growing may move the block and pos is then rewritten.
    EXPECT_EQ(pos - KivHandle_Ptr<uint8_t>(h), 40);
    EXPECT_EQ(KivHandle_GetSize(h), 40u + 17 + 8 + 1024);
}

TEST_F(ChunkWriteTest, ReserveThatWouldPassTheLargestHandleFailsAndChangesNothing) {
    KivHandle h = KivHandle_Alloc(64);
    uint8_t* pos = KivHandle_Ptr<uint8_t>(h) + 40;
    uint8_t* before = pos;
    // Each value breaks a different sum: UINT32_MAX wraps once the 8 header bytes are added,
    // UINT32_MAX - 8 wraps once offset 40 is added too, and the last passes the limit by just the
    // header.
    for (uint32_t n : {UINT32_MAX, UINT32_MAX - 8, kKivHandleMaxSize - 40}) {
        EXPECT_FALSE(KivChunks_Reserve(h, &pos, n)) << n;
        EXPECT_EQ(pos, before);
        EXPECT_EQ(KivHandle_GetSize(h), 64u);
    }
    EXPECT_FALSE(KivChunks_Append(h, &pos, 1, nullptr, UINT32_MAX - 4));
    EXPECT_EQ(pos, before);
}

TEST_F(ChunkWriteTest, ContainerRoundTrip) {
    // Eight bytes cannot hold even the first 12-byte chunk, so the appends have to grow the handle
    // and update pos.
    KivHandle h = KivHandle_Alloc(8);
    uint8_t* pos = KivHandle_Ptr<uint8_t>(h);
    ASSERT_TRUE(KivChunks_AppendU32(h, &pos, 0x10, 77));
    int64_t c = KivChunks_BeginContainer(h, &pos, 0x20);
    ASSERT_GE(c, 0);
    ASSERT_TRUE(KivChunks_AppendFloat(h, &pos, 0x21, 1.5f));
    ASSERT_TRUE(KivChunks_AppendU32(h, &pos, 0x22, 5));
    KivChunks_EndContainer(h, pos, c);
    const uint32_t total = uint32_t(pos - KivHandle_Ptr<uint8_t>(h));
    // Cuts off the spare room left by growing; ValidateHandle gets only the handle and takes its
    // length as the length of the run.
    ASSERT_TRUE(KivHandle_Resize(h, total));
    EXPECT_EQ(total, 12u + 8 + 12 + 12);
    ASSERT_EQ(KivChunks_ValidateHandle(h), 0);

    uint32_t n = 0;
    const uint8_t* inner = KivChunks_FindPayload(0x20, h->data, total, &n);
    ASSERT_NE(inner, nullptr);
    // The container's payload is itself a run: two chunks of 12 bytes, without the container's own
    // header.
    EXPECT_EQ(n, 24u);
    const uint8_t* f = KivChunks_FindPayloadPtr(0x21, inner, n, 4);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(KivBytes_GetLEFloat(f), 1.5f);
    const uint8_t* v = KivChunks_FindPayloadPtr(0x10, h->data, total, 4);
    EXPECT_EQ(KivBytes_GetLE32(v), 77u);
}

TEST(Bytes, SwapsRestoreAndLittleConversionsAreIdentity) {
    uint32_t w[3] = {0x11223344, 0xA0B0C0D0, 0};
    KivBytes_Swap32Array(w, 3);
    EXPECT_EQ(w[0], 0x44332211u);
    KivBytes_Swap32Array(w, 3);
    EXPECT_EQ(w[1], 0xA0B0C0D0u);
    uint16_t s[2] = {0x1234, 0xABCD};
    KivBytes_Swap16Array(s, 2);
    EXPECT_EQ(s[0], 0x3412);
    // The SwapLittle calls must change nothing, so these expectations hold on a little-endian
    // host.
    KivBytes_SwapLittle16(s, 2);
    KivBytes_SwapLittle32(w, 3);
    EXPECT_EQ(s[1], 0xCDAB);
    EXPECT_EQ(w[0], 0x11223344u);
    uint8_t b[4];
    KivBytes_PutBE32(b, 0x01020304);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(KivBytes_GetBE32(b), 0x01020304u);
    EXPECT_EQ(KivBytes_GetLE32(b), 0x04030201u);
}

TEST(Bytes, SwapsWorkAtAnyOffset) {
    // Foreign formats put their arrays at odd offsets of a file buffer.
    alignas(4) uint8_t b[11] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Offset 1 from an aligned start is surely misaligned. Bytes 1-4 and 5-8 are reversed, while
    // 0, 9 and 10 stay.
    KivBytes_Swap32Array(b + 1, 2);
    const uint8_t want32[11] = {0, 4, 3, 2, 1, 8, 7, 6, 5, 9, 10};
    EXPECT_EQ(std::vector<uint8_t>(b, b + 11), std::vector<uint8_t>(want32, want32 + 11));
    KivBytes_Swap16Array(b + 3, 3);
    const uint8_t want16[11] = {0, 4, 3, 1, 2, 7, 8, 5, 6, 9, 10};
    EXPECT_EQ(std::vector<uint8_t>(b, b + 11), std::vector<uint8_t>(want16, want16 + 11));
}

} // namespace
