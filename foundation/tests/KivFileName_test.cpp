/*
 * Checks that the sanitiser overwrites control bytes and forbidden characters of a file name with
 * spaces, in place and without changing its length, first with sample names and then with each
 * byte value.
 */
#include "foundation/KivFileName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes a copy, because the call rewrites the characters it is given.
std::string Sanitised(std::string s) {
    KivText_SanitiseFileName(s.data());
    return s;
}

TEST(FileName, TableOfNames) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"Sunset.Beach", "Sunset Beach"},
        {"a/b:c", "a b c"},
        {"\"*./:<>?\\|", "          "}, // only forbidden bytes: as many spaces
        {"..", "  "},
        {"Caf\x8E", "Caf\x8E"}, // Mac Roman letters stay
        {"tab\there", "tab here"},
        {"line\rbreak\n", "line break "},
        {"\x01\x1F", "  "},
        {"keep -_~'!#$%&()+,;=@[]^`{}\x7F\xFF", "keep -_~'!#$%&()+,;=@[]^`{}\x7F\xFF"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Sanitised(c.in), c.out) << c.in;
}

TEST(FileName, EveryByteMapsToItselfOrASpace) {
    const std::string forbidden = "\"*./:<>?\\|";
    // Starts at 1, as 0 would end the string.
    for (int b = 1; b < 256; ++b) {
        char s[2] = {char(b), 0};
        KivText_SanitiseFileName(s);
        const bool drop = b < 32 || forbidden.find(char(b)) != std::string::npos;
        // The cast matters where char is signed: byte 0x8E would otherwise compare as negative.
        EXPECT_EQ(uint8_t(s[0]), drop ? 32 : b) << b;
        EXPECT_EQ(s[1], 0);
    }
    KivText_SanitiseFileName(nullptr);
}

} // namespace
