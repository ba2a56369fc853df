// The settings file: one small file of tagged records, byte-summed and scrambled.
//
// The application lists its settings as a table of rows, each naming a tag and the variable
// holding the value. Write stores every row in table order; Read copies the records it finds
// back into the variables and leaves every variable untouched when the file is missing or
// damaged. Layout (words in the file's byte order, little-endian as we write it):
//   u32 0, u32 12 (header length; tells the byte order), u32 byte sum of the unscrambled file
//   taken with this word 0, then per row {u32 tag, u32 length including these 8 bytes,
//   payload}, then 8 zero bytes. The whole file is then scrambled word by word.
#pragma once

#include "foundation/KivHandle.h"

#include <cstdint>

// Write-source value meaning "the row's own variable": a unique address, compared and never
// dereferenced. A constant expression, so static tables that use it are filled at compile
// time, before any code runs.
inline constexpr char kKivSettings_SameVariableMark = 0;
inline constexpr const void* kKivSettings_SameVariable = &kKivSettings_SameVariableMark;

struct KivSettingsEntry {
    uint32_t tag;            // 0 ends the table
    void* variable;          // read into; null: the record is not read
    const void* writeSource; // written from; kKivSettings_SameVariable: the variable; null: zeros
    uint32_t count;          // number of elements
    uint32_t elementSize;    // 1 bytes; 0 or 4 32-bit words; anything else: zeros, not read
};

class cKiv_Settings {
public:
    // The table must end with a row of tag 0. A table holding one tag twice is refused: Read
    // and Write then fail, since Read could only ever fill the first of the two rows.
    cKiv_Settings(const KivSettingsEntry* rows, const char* fileName);
    virtual ~cKiv_Settings() = default;

    // Builds the file image and writes it into the current folder; false when the table was
    // refused, memory is short or the write failed (the old file then stays as it was).
    bool Write();
    // Whether the file in the current folder holds what Write would write now, but for the
    // record of the tag given (a value that changes at every run), and is on disk: a failed
    // write then loses nothing. False when this run's own write put it there but its folder's
    // sync failed.
    bool FileHolds(uint32_t exceptTag) const;
    // Reads the file of the current folder into the variables; false when it is missing, 23
    // bytes or shorter, of neither byte order or fails its checksum (variables untouched),
    // and, before reading it, when it is longer than 16 times the table's file plus 64 KiB.
    bool Read();

    // Writes the file big-endian when set; the application keeps it clear (little-endian).
    bool bigEndianOutput = false;

private:
    // The file image as Write writes it, before the scramble; null when the table was refused
    // or memory is short.
    KivHandle Image() const;
    const KivSettingsEntry* rows_;
    const char* fileName_;
};

// The word-wise scramble of the file, in place over the whole 32-bit words of bytes[0..n)
// (1 to 3 trailing bytes stay as they are); the words are taken in the given byte order.
void KivSettings_Scramble(uint8_t* bytes, uint32_t n, bool bigEndian);
void KivSettings_Unscramble(uint8_t* bytes, uint32_t n, bool bigEndian);
