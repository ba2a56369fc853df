/*
 * Checks the host's text conversions between UTF-8 and Mac Roman, the resolving of Mac Roman paths
 * against the current folder, and the bounded copy into a C string.
 */
#include "host/HostText.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(HostText, MacRomanRoundTripsEveryByte) {
    // Starts at 1 because a zero byte would end the string.
    for (int c = 1; c < 256; ++c) {
        const char in[2] = {char(c), 0};
        bool exact = false;
        const std::string back = KivHost_Utf8ToMacRoman(KivHost_MacRomanToUtf8(in), &exact);
        EXPECT_TRUE(exact) << c;
        EXPECT_EQ(back, std::string(in)) << c;
    }
}

TEST(HostText, KnownCharacters) {
    EXPECT_EQ(KivHost_MacRomanToUtf8("\x8E"), "\xC3\xA9");             // é
    EXPECT_EQ(KivHost_MacRomanToUtf8("\xA4\xA4"), "\xC2\xA7\xC2\xA7"); // §§
    bool exact = true;
    // The euro sign has a Mac Roman byte, 0xDB; the three bytes of the next character become one
    // "?" and clear the flag.
    EXPECT_EQ(KivHost_Utf8ToMacRoman("a\xE2\x82\xAC\xE4\xB8\xAD", &exact), "a\xDB?"); // a€中
    EXPECT_FALSE(exact);
    // Split in two because a hex escape would take the "b" as another digit.
    EXPECT_EQ(KivHost_Utf8ToMacRoman("\xFF"
                                     "b"),
              "?b"); // malformed byte
}

TEST(HostText, ResolveAgainstCurrentFolder) {
    // The current folder outlives the test, so it is put back at the end.
    const std::string saved = KivHost_CurrentFolder();
    KivHost_SetCurrentFolder("/tmp/x/");
    EXPECT_EQ(KivHost_CurrentFolder(), "/tmp/x");
    EXPECT_EQ(KivHost_ResolvePath("Caf\x8E.txt"), "/tmp/x/Caf\xC3\xA9.txt");
    EXPECT_EQ(KivHost_ResolvePath("/abs/a"), "/abs/a");
    KivHost_SetCurrentFolder("/");
    EXPECT_EQ(KivHost_ResolvePath("a"), "/a");
    KivHost_SetCurrentFolder(saved);
}

TEST(HostText, LossyMacRomanCString) {
    struct Case {
        uint32_t max;
        const char* utf8;
        const char* expect; // null: nothing written
        // Counts the terminating zero: "abc" gives 4, text dropped whole gives 1.
        uint32_t result;
    } cases[] = {
        {4, "abcd", "", 1}, // four characters do not fit below the maximum: dropped whole
        {4, "abc", "abc", 4},
        {0, "abc", nullptr, 0},
        {10, "Caf\xC3\xA9", "Caf\x8E", 5},
        {10,
         "\xE4\xB8\xAD"
         "a",
         "?a", 3}, // no Mac Roman form: substitute
        {2,
         "\xE4\xB8\xAD"
         "a",
         "", 1},
        {10, "", "", 1},
    };
    for (const Case& c : cases) {
        char buf[16];
        // The fill shows whether a maximum of 0 left the buffer untouched.
        std::memset(buf, 0x55, sizeof buf);
        EXPECT_EQ(KivHost_GetLossyMacOSRomanCString(c.utf8, buf, c.max), c.result) << c.utf8;
        if (c.expect)
            EXPECT_STREQ(buf, c.expect) << c.utf8;
        else
            EXPECT_EQ(buf[0], 0x55);
    }
    EXPECT_EQ(KivHost_GetLossyMacOSRomanCString("abc", nullptr, 10), 0u);
}
