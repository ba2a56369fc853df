#include "foundation/KivSettings.h"

#include "host/KivBytes.h"
#include "foundation/KivFil.h"
#include "foundation/KivHandle.h"

#include <cstring>

namespace {

// Scramble keys: K1 and K2 start at these values and grow by their step after every word.
constexpr uint32_t kKey1Start = 0x6B1D3A59u;
constexpr uint32_t kKey1Step = 0x9E3779B9u;
constexpr uint32_t kKey2Start = 0x2C8F4E17u;
constexpr uint32_t kKey2Step = 0x7F4A7C15u;
constexpr uint32_t kHeaderLength = 12;

constexpr uint32_t Swap32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
// Byte order is told by word 1 unscrambling to 12, big-endian tried first. Were its stored
// form in a little-endian file the same read either way, every file would be taken as
// big-endian and fail its checksum.
constexpr uint32_t kStoredWord1 =
    (kKey1Start + kKey1Step) ^ (kKey2Start + kKey2Step + kHeaderLength);
static_assert(Swap32(kStoredWord1) != kStoredWord1,
              "byte order of settings files would be ambiguous");

uint32_t Get32(const uint8_t* p, bool big) {
    return big ? KivBytes_GetBE32(p) : KivBytes_GetLE32(p);
}
void Put32(uint8_t* p, uint32_t v, bool big) {
    big ? KivBytes_PutBE32(p, v) : KivBytes_PutLE32(p, v);
}

// Payload width of one element; 0 for element sizes that are neither bytes nor words.
uint32_t ReadWidth(uint32_t elementSize) {
    return elementSize == 1 ? 1 : (elementSize == 0 || elementSize == 4) ? 4 : 0;
}
uint32_t WriteWidth(uint32_t elementSize) {
    return elementSize == 0 ? 4 : elementSize;
}

uint32_t ByteSum(const uint8_t* b, uint32_t n) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < n; ++i) sum += b[i];
    return sum;
}

bool TagsUnique(const KivSettingsEntry* rows) {
    for (const KivSettingsEntry* a = rows; a->tag; ++a)
        for (const KivSettingsEntry* b = a + 1; b->tag; ++b)
            if (a->tag == b->tag) return false;
    return true;
}

// The bytes the table's file takes: the header, one record per row and the closing record.
uint64_t TableFileSize(const KivSettingsEntry* rows) {
    uint64_t size = kHeaderLength + 8;
    for (const KivSettingsEntry* r = rows; r->tag; ++r)
        size += 8 + uint64_t(r->count) * WriteWidth(r->elementSize);
    return size;
}

// The longest file Read takes: far above what any version of the table writes, so that a
// huge file is refused before a byte of it is read, and a longer table still reads back.
uint64_t LongestFile(const KivSettingsEntry* rows) {
    return 16 * TableFileSize(rows) + (64u << 10);
}

const KivSettingsEntry* FindRow(const KivSettingsEntry* rows, uint32_t tag) {
    for (const KivSettingsEntry* r = rows; r->tag; ++r)
        if (r->tag == tag) return r;
    return nullptr;
}

// Stores one row as {tag, length, payload} at p; returns the record length.
uint32_t PutRecord(uint8_t* p, const KivSettingsEntry& row, bool big) {
    const uint32_t len = 8 + row.count * WriteWidth(row.elementSize);
    Put32(p, row.tag, big);
    Put32(p + 4, len, big);
    const void* src = row.writeSource == kKivSettings_SameVariable ? row.variable : row.writeSource;
    const auto* s = static_cast<const uint8_t*>(src);
    if (!s) return len;
    if (row.elementSize == 1) {
        std::memcpy(p + 8, s, row.count);
    } else if (ReadWidth(row.elementSize) == 4) {
        for (uint32_t i = 0; i < row.count; ++i) {
            uint32_t w;
            std::memcpy(&w, s + 4 * uint64_t(i), 4);
            Put32(p + 8 + 4 * uint64_t(i), w, big);
        }
    }
    return len;
}

// Copies one record's payload into its row's variable: at most the row's count, at most
// what the record holds.
void TakeRecord(const KivSettingsEntry& row, const uint8_t* payload, uint32_t payloadBytes,
                bool big) {
    const uint32_t width = ReadWidth(row.elementSize);
    if (!row.variable || width == 0) return;
    const uint32_t held = payloadBytes / width;
    const uint32_t n = row.count < held ? row.count : held;
    auto* dst = static_cast<uint8_t*>(row.variable);
    if (width == 1) {
        std::memcpy(dst, payload, n);
        return;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t w = Get32(payload + 4 * uint64_t(i), big);
        std::memcpy(dst + 4 * uint64_t(i), &w, 4);
    }
}

// Walks the records of an unscrambled, checked file image. A record shorter than its own
// head or running past the end of the file is damage: the walk stops there.
void WalkRecords(const KivSettingsEntry* rows, const uint8_t* b, uint32_t n, bool big) {
    uint64_t off = kHeaderLength;
    while (off + 12 <= n) {
        const uint32_t tag = Get32(b + off, big);
        const uint32_t len = Get32(b + off + 4, big);
        if (len < 8 || len > n - off) break; // a length of 0 is the closing record
        if (const KivSettingsEntry* row = FindRow(rows, tag))
            TakeRecord(*row, b + off + 8, len - 8, big);
        off += len;
    }
}

// The file's byte order from word 1, or false when neither order gives 12.
bool DetectOrder(const uint8_t* b, bool* big) {
    const uint32_t k1 = kKey1Start + kKey1Step, k2 = kKey2Start + kKey2Step;
    for (bool tryBig : {true, false}) {
        if (((k1 ^ Get32(b + 4, tryBig)) - k2) == kHeaderLength) {
            *big = tryBig;
            return true;
        }
    }
    return false;
}

} // namespace

void KivSettings_Scramble(uint8_t* bytes, uint32_t n, bool bigEndian) {
    uint32_t k1 = kKey1Start, k2 = kKey2Start;
    for (uint64_t off = 0; off + 4 <= n; off += 4, k1 += kKey1Step, k2 += kKey2Step)
        Put32(bytes + off, k1 ^ (k2 + Get32(bytes + off, bigEndian)), bigEndian);
}

void KivSettings_Unscramble(uint8_t* bytes, uint32_t n, bool bigEndian) {
    uint32_t k1 = kKey1Start, k2 = kKey2Start;
    for (uint64_t off = 0; off + 4 <= n; off += 4, k1 += kKey1Step, k2 += kKey2Step)
        Put32(bytes + off, (k1 ^ Get32(bytes + off, bigEndian)) - k2, bigEndian);
}

cKiv_Settings::cKiv_Settings(const KivSettingsEntry* rows, const char* fileName)
    : rows_(rows && TagsUnique(rows) ? rows : nullptr), fileName_(fileName) {}

KivHandle cKiv_Settings::Image() const {
    if (!rows_ || !fileName_) return nullptr;
    const uint64_t size = TableFileSize(rows_);
    if (size > kKivHandleMaxSize) return nullptr;
    KivHandle h = KivHandle_AllocZeroed(uint32_t(size));
    if (!h) return nullptr;
    uint8_t* b = KivHandle_Ptr<uint8_t>(h);
    const bool big = bigEndianOutput;
    Put32(b + 4, kHeaderLength, big);
    uint64_t off = kHeaderLength;
    for (const KivSettingsEntry* r = rows_; r->tag; ++r) off += PutRecord(b + off, *r, big);
    Put32(b + 8, ByteSum(b, uint32_t(size)), big);
    return h;
}

bool cKiv_Settings::Write() {
    KivHandle h = Image();
    if (!h) return false;
    KivSettings_Scramble(KivHandle_Ptr<uint8_t>(h), KivHandle_GetSize(h), bigEndianOutput);
    const bool ok = KivFil_WriteFile(h, fileName_);
    KivHandle_Free(&h);
    return ok;
}

bool cKiv_Settings::FileHolds(uint32_t exceptTag) const {
    // Bytes this run wrote that the disk did not keep are no save, whatever they hold.
    if (KivFil_WrittenButNotKept(fileName_)) return false;
    KivHandle mine = Image();
    KivHandle file = mine ? KivFil_ReadFileAtMost(fileName_, KivHandle_GetSize(mine)) : nullptr;
    const uint32_t n = KivHandle_GetSize(mine);
    bool same = file && KivHandle_GetSize(file) == n;
    uint8_t* a = KivHandle_Ptr<uint8_t>(mine);
    uint8_t* b = KivHandle_Ptr<uint8_t>(file);
    bool big = false;
    same = same && DetectOrder(b, &big) && big == bigEndianOutput;
    if (same) {
        KivSettings_Unscramble(b, n, big);
        // The checksum and the record let through may differ; every other byte may not.
        std::memset(a + 8, 0, 4);
        std::memset(b + 8, 0, 4);
        uint64_t off = kHeaderLength;
        for (const KivSettingsEntry* r = rows_; r->tag; ++r) {
            const uint32_t len = 8 + r->count * WriteWidth(r->elementSize);
            if (r->tag == exceptTag) std::memcpy(b + off + 8, a + off + 8, len - 8);
            off += len;
        }
        same = std::memcmp(a, b, n) == 0;
    }
    KivHandle_Free(&file);
    KivHandle_Free(&mine);
    return same;
}

bool cKiv_Settings::Read() {
    if (!rows_ || !fileName_) return false;
    KivHandle h = KivFil_ReadFileAtMost(fileName_, LongestFile(rows_));
    if (!h) return false;
    uint8_t* b = KivHandle_Ptr<uint8_t>(h);
    const uint32_t n = KivHandle_GetSize(h);
    bool big = false;
    bool ok = n > 23 && DetectOrder(b, &big);
    if (ok) {
        KivSettings_Unscramble(b, n, big);
        const uint32_t stored = Get32(b + 8, big);
        Put32(b + 8, 0, big);
        ok = ByteSum(b, n) == stored;
    }
    if (ok) WalkRecords(rows_, b, n, big);
    KivHandle_Free(&h);
    return ok;
}
