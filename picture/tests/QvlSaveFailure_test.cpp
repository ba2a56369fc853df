// The words a failed save is told in where the failure names a path: each reason names what
// it is about, and without a path it still gives the plain reason.
#include "picture/QvlSaveFailure.h"

#include <gtest/gtest.h>

namespace {

TEST(QvlSaveFailure, EachReasonNamesItsPathOrSaysThePlainReason) {
    const std::string path = "/home/ann/.local/share";
    const std::string shown = QvlSaveFailure_ShownPath(path);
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(QvlSaveFailure_Lines({"", false, c.reason, c.inTheWay}), c.lines);
    }
    EXPECT_STREQ(QvlSaveFailure_Advice(KivFilFailure::kMissing),
                 "Please connect that drive or mend the link\rand try again.");
}

} // namespace
