/*
 * Checks the conversion between Mac Roman and UTF-8 in both directions, and the resolving of Mac
 * Roman paths against the current folder.
 */
#include "platform/host/HostText.h"

#include <gtest/gtest.h>

TEST(HostText, MacRomanRoundTripsEveryByte) {
    // Zero is left out because it would end the C string.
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
    // The euro sign has a Mac Roman byte, 0xDB; the Chinese character has none, so it becomes ?
    // and clears exact.
    EXPECT_EQ(KivHost_Utf8ToMacRoman("a\xE2\x82\xAC\xE4\xB8\xAD", &exact), "a\xDB?"); // a€中
    EXPECT_FALSE(exact);
    // The literal is split because b is a hex digit and would join the escape.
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
