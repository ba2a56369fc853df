// The words that tell a failed save, compared as the user reads them: paths quoted and broken
// into lines after a '/', so that a box stays narrow.
#include "picture/QvlSaveFailure.h"
#include "picture/tests/QvlSaveFailurePrint.h"

#include <gtest/gtest.h>

#include <string>

TEST(QvlSaveFailure, PathsAreQuotedAndBrokenAfterASlash) {
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        {"/tmp/a.bin", "\"/tmp/a.bin\""},
        // 32 characters still fit on one line; one more part goes onto the next.
        {"/abcdefghijklmno/pqrstuvwxyz0123", "\"/abcdefghijklmno/pqrstuvwxyz0123\""},
        {"/abcdefghijklmno/pqrstuvwxyz0123/x", "\"/abcdefghijklmno/pqrstuvwxyz0123\r/x\""},
        {"/home/someone/.local/share/Wimblecraw/Portfolio/Noname_1/0000000002.LayMap",
         "\"/home/someone/.local/share\r/Wimblecraw/Portfolio/Noname_1\r/0000000002.LayMap\""},
        // A name longer than a line is never cut inside.
        {"/a/0123456789012345678901234567890123456789/b",
         "\"/a\r/0123456789012345678901234567890123456789\r/b\""},
        {"relative", "\"relative\""},
        {"", "\"\""},
        // A name cannot carry mark-up into the box.
        {"/tmp/\xA4\xA4"
         "HLname",
         "\"/tmp/\xA4 HLname\""},
    };
    for (const auto& c : cases) EXPECT_EQ(QvlSaveFailure_ShownPath(c.path), c.shown) << c.path;
}

// What stands in the way is named by its path, broken in the box's lines and whole in a log.
TEST(QvlSaveFailure, WhatStandsInTheWayIsNamedByItsPath) {
    const std::string path = "/home/someone/Documents/Portfolio/Noname_1/Pic.Head";
    const QvlSaveFailure folder{"Drawing 1", false, KivFilFailure::kIsAFolder, path};
    EXPECT_EQ(QvlSaveFailure_Lines(folder),
              "The drawing \"Drawing 1\" could not be saved.\rThe folder\r"
              "\"/home/someone/Documents\r/Portfolio/Noname_1/Pic.Head\"\r"
              "stands where a file belongs.");
    EXPECT_EQ(QvlSaveFailure_OneLine(folder),
              "The drawing \"Drawing 1\" could not be saved. The folder "
              "\"/home/someone/Documents/Portfolio/Noname_1/Pic.Head\" "
              "stands where a file belongs.");
    const QvlSaveFailure file{"Drawing 1", false, KivFilFailure::kNotAFolder,
                              "/home/someone/Documents/Portfolio/Noname_1"};
    EXPECT_EQ(QvlSaveFailure_Lines(file),
              "The drawing \"Drawing 1\" could not be saved.\rThe file\r"
              "\"/home/someone/Documents\r/Portfolio/Noname_1\"\r"
              "stands where a folder belongs.");
}

// Each reason names what it is about where a path is known, and gives the plain reason without.
TEST(QvlSaveFailure, EachReasonNamesItsPathOrSaysThePlainReason) {
    const std::string path = "/home/ann/.local/share";
    const std::string shown = "\"/home/ann/.local/share\"";
    const struct {
        KivFilFailure reason;
        std::string inTheWay;
        std::string lines;
    } cases[] = {
        {KivFilFailure::kReadOnly, path, "The folder\r" + shown + "\ris read-only."},
        {KivFilFailure::kReadOnly, "", "Its folder is read-only."},
        {KivFilFailure::kMissing, path,
         "The link\r" + shown + "\rleads to a drive or folder that is not there."},
        {KivFilFailure::kMissing, "",
         "A link on its way leads to a drive or folder\rthat is not there."},
        {KivFilFailure::kNotAFolder, path,
         "The file\r" + shown + "\rstands where a folder belongs."},
        // Permission denied, a name too long, a call the file system does not offer: each its
        // own words, neither a read or write error nor a read-only disk.
        {KivFilFailure::kDenied, path,
         "Permission to write in the folder\r" + shown + "\rwas denied."},
        {KivFilFailure::kDenied, "", "Permission to write in its folder\rwas denied."},
        {KivFilFailure::kNameTooLong, "", "The name is too long for the disk."},
        {KivFilFailure::kUnsupported, "", "The file system does not offer\rwhat saving needs."},
        {KivFilFailure::kMoved, path,
         "The folder\r" + shown + "\rwas moved, deleted or replaced\rwhile the program ran."},
        {KivFilFailure::kMoved, "",
         "Its folder was moved, deleted or replaced\rwhile the program ran."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(QvlSaveFailure_Lines({"", false, c.reason, c.inTheWay}), c.lines);
    }
    EXPECT_STREQ(QvlSaveFailure_Advice(KivFilFailure::kMissing),
                 "Please connect that drive or mend the link\rand try again.");
    EXPECT_STREQ(QvlSaveFailure_Advice(KivFilFailure::kDenied),
                 "Please make the folder writable\rand try again.");
    EXPECT_STREQ(QvlSaveFailure_Advice(KivFilFailure::kNameTooLong),
                 "Please use shorter names for its folders\rand try again.");
    EXPECT_STREQ(QvlSaveFailure_Advice(KivFilFailure::kUnsupported),
                 "Please keep the files on another disk\rand try again.");
    EXPECT_STREQ(QvlSaveFailure_Advice(KivFilFailure::kMoved),
                 "Please put that folder back\rand try again.");
}

// The start's message when the drawings' folder is out of reach: what is in the way, that
// what is drawn is lost at the end, and what to do; HOME by name where it is unset. Never
// that the drawing is kept.
TEST(QvlSaveFailure, TheStartsMessageSaysNothingDrawnIsKeptAndWhatToDo) {
    const std::string shown = "\"/home/ann/.local/share\"";
    const struct {
        KivFilFailure reason;
        std::string inTheWay;
        bool homeUnset;
        std::string text;
    } cases[] = {
        {KivFilFailure::kMissing, "/home/ann/.local/share", false,
         "\xA4\xA4HLYour drawing cannot be saved.\rThe link\r" + shown +
             "\rleads to a drive or folder that is not there.\r"
             "Until that is mended, what you draw\ris lost when the program ends.\r"
             "Please connect that drive or mend the link\rand try again."},
        {KivFilFailure::kReadOnly, "/", true,
         "\xA4\xA4HLYour drawing cannot be saved.\rHOME is not set.\r"
         "The folder\r\"/\"\ris read-only.\rWhat you draw is lost when the program ends.\r"
         "Please start the program again\rwith HOME set to your home folder."},
        // No home at all: no folder, so no disk's reason.
        {KivFilFailure::kNone, "", true,
         "\xA4\xA4HLYour drawing cannot be saved.\rHOME is not set.\r"
         "What you draw is lost when the program ends.\r"
         "Please start the program again\rwith HOME set to your home folder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = QvlSaveFailure_StartMessage(c.reason, c.inTheWay, c.homeUnset);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(text.find("kept"), std::string::npos);
    }
}
