#include "picture/QvlSaveFailure.h"

#include "ui/KivTextDisplay.h"

#include <algorithm>
#include <iterator>

namespace {

struct Words {
    const char* reason;
    const char* advice;
};

// By KivFilFailure; a failure with no error number is told as a read or write error.
const Words kWords[] = {
    {"The disk reported a read or write error.", "Please check the disk\rand try again."},
    {"Its folder is read-only.", "Please make the folder writable\rand try again."},
    {"The disk is full.", "Please free some room on the disk\rand try again."},
    {"A file stands where its folder should be.", "Please move that file away\rand try again."},
    {"The disk reported a read or write error.", "Please check the disk\rand try again."},
    {"A folder stands where one of its files should be.",
     "Please move that folder away\rand try again."},
    {"A link on its way leads to a drive or folder\rthat is not there.",
     "Please connect that drive or mend the link\rand try again."},
};

const Words& WordsFor(KivFilFailure reason) {
    const auto i = size_t(reason);
    return i < std::size(kWords) ? kWords[i] : kWords[0];
}

// A path quoted and, with `broken`, broken after a '/' so that no line grows much wider than
// the other lines of a box.
std::string ShownPath(const std::string& path, bool broken) {
    const size_t kLine = broken ? 32 : std::string::npos;
    std::string text = "\"", line;
    for (size_t at = 0; at < path.size();) {
        size_t end = path.find('/', at + 1);
        end = end == std::string::npos ? path.size() : end;
        std::string part = path.substr(at, end - at);
        if (!line.empty() && line.size() + part.size() > kLine) {
            text += line + "\r";
            line.clear();
        }
        line += part;
        at = end;
    }
    text += line + "\"";
    KivText_DisarmMarkup(text.data());
    return text;
}

std::string Lines(const QvlSaveFailure& failure, bool brokenPaths) {
    const auto path = [&](const std::string& p) { return ShownPath(p, brokenPaths); };
    std::string text;
    if (!failure.picture.empty()) {
        std::string name = failure.picture;
        KivText_DisarmMarkup(name.data());
        text += "The drawing \"" + name + "\" could not be saved.\r";
    }
    if (failure.header) text += "The portfolio's list of drawings could not be saved.\r";
    if (failure.settings)
        text += "The settings and the Work In Progress list could not be saved.\r";
    // What stands in the way is named where it is known.
    if (!failure.inTheWay.empty() && failure.reason == KivFilFailure::kNotAFolder)
        return text + "The file\r" + path(failure.inTheWay) + "\rstands where a folder belongs.";
    if (!failure.inTheWay.empty() && failure.reason == KivFilFailure::kIsAFolder)
        return text + "The folder\r" + path(failure.inTheWay) + "\rstands where a file belongs.";
    if (!failure.inTheWay.empty() && failure.reason == KivFilFailure::kReadOnly)
        return text + "The folder\r" + path(failure.inTheWay) + "\ris read-only.";
    if (!failure.inTheWay.empty() && failure.reason == KivFilFailure::kMissing)
        return text + "The link\r" + path(failure.inTheWay) +
               "\rleads to a drive or folder that is not there.";
    return text + WordsFor(failure.reason).reason;
}

} // namespace

std::string QvlSaveFailure_ShownPath(const std::string& path) {
    return ShownPath(path, true);
}

std::string QvlSaveFailure_Lines(const QvlSaveFailure& failure) {
    return Lines(failure, true);
}

std::string QvlSaveFailure_OneLine(const QvlSaveFailure& failure) {
    std::string text = Lines(failure, false);
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

const char* QvlSaveFailure_Advice(KivFilFailure reason) {
    return WordsFor(reason).advice;
}

std::string QvlSaveFailure_Message(const QvlSaveFailure& failure) {
    return "\xA4\xA4HLYour work could not be saved.\r" + QvlSaveFailure_Lines(failure) +
           "\rIts changes are kept while the program runs.\r" +
           QvlSaveFailure_Advice(failure.reason);
}

std::string QvlSaveFailure_UndoMessage(KivFilFailure reason) {
    const Words& words = WordsFor(reason);
    return std::string("\xA4\xA4HLUndo does not work for now.\r"
                       "Its steps could not be written.\r") +
           words.reason +
           "\rYour drawing is kept whole.\rUndo works again for the changes\r"
           "made once the disk does.\r" +
           words.advice;
}
