/*
 * Turns a failure record or a bare reason into the words the user reads and into one line for a
 * log. A table gives a general sentence and an advice for each reason. Why prefers a sentence that
 * names the path in the way, and Lines puts what was not saved in front of it. Text uses '\r' as
 * its line break throughout. Names and paths are disarmed before they are joined in, so the
 * finished messages must not be disarmed again.
 */
#include "picture/QvlSaveFailure.h"

#include "ui/KivTextDisplay.h"

#include <algorithm>
#include <iterator>

namespace {

// Both members point at string literals, so the pointers that QvlSaveFailure_Reason and
// QvlSaveFailure_Advice hand out stay valid for the whole run.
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
    {"The name is too long for the disk.",
     "Please use shorter names for its folders\rand try again."},
    {"The file system does not offer\rwhat saving needs.",
     "Please keep the files on another disk\rand try again."},
    {"Permission to write in its folder\rwas denied.",
     "Please make the folder writable\rand try again."},
    {"Its folder was moved, deleted or replaced\rwhile the program ran.",
     "Please put that folder back\rand try again."},
};

// The enum's value is the index, so rows must stand in the enum's order. This catches a kind added
// without its row, but not two rows swapped.
static_assert(std::size(kWords) == kKivFilFailureCount, "words for every kind");

// A value past the table's end falls back to the first row instead of reading beyond it.
const Words& WordsFor(KivFilFailure reason) {
    const auto i = size_t(reason);
    return i < std::size(kWords) ? kWords[i] : kWords[0];
}

// A path quoted and, with `broken`, broken after a '/' so that no line grows much wider than
// the other lines of a box.
std::string ShownPath(const std::string& path, bool broken) {
    // With npos as the limit the length test below is never true, so an unbroken path stays on one
    // line.
    const size_t kLine = broken ? 32 : std::string::npos;
    std::string text = "\"", line;
    for (size_t at = 0; at < path.size();) {
        // Searching from at + 1 steps over the slash a part starts with, so each turn takes at
        // least one character and the loop ends. "/a/b" gives "/a" and "/b", which means a
        // continued line begins with its slash.
        size_t end = path.find('/', at + 1);
        end = end == std::string::npos ? path.size() : end;
        std::string part = path.substr(at, end - at);
        // With 30 characters gathered, a part of 5 would make 35, over 32, so it starts the next
        // line. An empty line takes a part of whatever length, so a long folder name is never
        // split.
        if (!line.empty() && line.size() + part.size() > kLine) {
            text += line + "\r";
            line.clear();
        }
        line += part;
        at = end;
    }
    text += line + "\"";
    // Runs on the joined text, so a folder's name cannot act as mark-up in the box that shows it.
    KivText_DisarmMarkup(text.data());
    return text;
}

// Lines puts this straight after the quoted path, hence the leading break.
const char kNotTheOneRead[] =
    "\rwas replaced while the program ran\rby a folder holding other files.";
const char kNotTheOneReadAdvice[] =
    "Please move that folder away,\rput back the one the program used\rand try again.";

// Why, naming what stands in the way where it is known.
std::string Why(KivFilFailure reason, const std::string& inTheWay, bool brokenPaths) {
    // Each case here needs a known path. With an empty one, or a reason that has no case such as a
    // full disk, the table's general sentence is the answer.
    if (!inTheWay.empty() && reason == KivFilFailure::kNotAFolder)
        return "The file\r" + ShownPath(inTheWay, brokenPaths) + "\rstands where a folder belongs.";
    if (!inTheWay.empty() && reason == KivFilFailure::kIsAFolder)
        return "The folder\r" + ShownPath(inTheWay, brokenPaths) + "\rstands where a file belongs.";
    if (!inTheWay.empty() && reason == KivFilFailure::kReadOnly)
        return "The folder\r" + ShownPath(inTheWay, brokenPaths) + "\ris read-only.";
    if (!inTheWay.empty() && reason == KivFilFailure::kDenied)
        return "Permission to write in the folder\r" + ShownPath(inTheWay, brokenPaths) +
               "\rwas denied.";
    if (!inTheWay.empty() && reason == KivFilFailure::kMissing)
        return "The link\r" + ShownPath(inTheWay, brokenPaths) +
               "\rleads to a drive or folder that is not there.";
    // Covers all three possibilities because only the reason is known here; Lines handles the two
    // narrower cases before it calls Why.
    if (!inTheWay.empty() && reason == KivFilFailure::kMoved)
        return "The folder\r" + ShownPath(inTheWay, brokenPaths) +
               "\rwas moved, deleted or replaced\rwhile the program ran.";
    return WordsFor(reason).reason;
}

// Each thing not saved ends in '\r' and the reason comes last without one, so a caller adds its
// own break before going on.
std::string Lines(const QvlSaveFailure& failure, bool brokenPaths) {
    std::string text;
    if (!failure.picture.empty()) {
        // Disarming writes into the string, so it works on a copy and leaves the record as it was.
        std::string name = failure.picture;
        KivText_DisarmMarkup(name.data());
        text += "The drawing \"" + name + "\" could not be saved.\r";
    }
    if (failure.header) text += "The portfolio's list of drawings could not be saved.\r";
    if (failure.settings)
        text += "The settings and the Work In Progress list could not be saved.\r";
    if (failure.homeUnset) text += "HOME is not set.\r";
    // Tested before `gone`, so it wins when both flags are set. Without a path, or for another
    // reason, neither flag counts and Why finds the words.
    if (failure.notTheOneRead && failure.reason == KivFilFailure::kMoved &&
        !failure.inTheWay.empty())
        return text + "The folder\r" + ShownPath(failure.inTheWay, brokenPaths) + kNotTheOneRead;
    if (failure.gone && failure.reason == KivFilFailure::kMoved && !failure.inTheWay.empty())
        return text + "The folder\r" + ShownPath(failure.inTheWay, brokenPaths) +
               "\rwas moved or deleted\rwhile the program ran.";
    return text + Why(failure.reason, failure.inTheWay, brokenPaths);
}

} // namespace

std::string QvlSaveFailure_ShownPath(const std::string& path) {
    return ShownPath(path, true);
}

std::string QvlSaveFailure_Lines(const QvlSaveFailure& failure) {
    return Lines(failure, true);
}

std::string QvlSaveFailure_OneLine(const QvlSaveFailure& failure) {
    // Paths are built unbroken because a break inside one would become a space in the next step
    // and change the path.
    std::string text = Lines(failure, false);
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

const char* QvlSaveFailure_Reason(KivFilFailure reason) {
    return WordsFor(reason).reason;
}

const char* QvlSaveFailure_Advice(KivFilFailure reason) {
    return WordsFor(reason).advice;
}

namespace {
const char kHomeAdvice[] = "Please start the program again\rwith HOME set to your home folder.";
} // namespace

std::string QvlSaveFailure_AdviceFor(const QvlSaveFailure& failure) {
    // An unset HOME outranks the reason: the folders were looked for in the wrong place, so advice
    // about the disk would not help.
    if (failure.homeUnset) return kHomeAdvice;
    if (failure.notTheOneRead && failure.reason == KivFilFailure::kMoved)
        return kNotTheOneReadAdvice;
    return QvlSaveFailure_Advice(failure.reason);
}

std::string QvlSaveFailure_Message(const QvlSaveFailure& failure) {
    // The hex escape ends at 'H' only because that is no hex digit. A headline code starting with
    // a digit or a letter from A to F would be read into the escape.
    return "\xA4\xA4HLYour work could not be saved.\r" + QvlSaveFailure_Lines(failure) +
           "\rIts changes are kept while the program runs.\r" + QvlSaveFailure_AdviceFor(failure);
}

std::string QvlSaveFailure_StartMessage(KivFilFailure reason, const std::string& inTheWay,
                                        bool homeUnset) {
    // When HOME is unset and there is no reason, the reason's line is left out together with its
    // '\r', so no blank line appears.
    std::string text = "\xA4\xA4HLYour drawing cannot be saved.\r";
    // Without a home there may be no folder at all, and so no disk's reason.
    if (homeUnset)
        return text + "HOME is not set.\r" +
               (reason == KivFilFailure::kNone ? std::string()
                                               : Why(reason, inTheWay, true) + "\r") +
               "What you draw is lost when the program ends.\r" + kHomeAdvice;
    return text + Why(reason, inTheWay, true) +
           "\rUntil that is mended, what you draw\ris lost when the program ends.\r" +
           QvlSaveFailure_Advice(reason);
}

std::string QvlSaveFailure_UndoMessage(KivFilFailure reason, const std::string& inTheWay,
                                       bool writtenAnew) {
    // This branch ignores the reason and quotes inTheWay without testing it, so the caller has to
    // pass the folder's path.
    if (writtenAnew)
        return "\xA4\xA4HLUndo does not work for now.\rIts steps could not be written.\rThe "
               "folder\r" +
               ShownPath(inTheWay, true) +
               "\rwas moved or deleted while the program ran.\rYour drawing stays as you drew "
               "it.\rThe next save (leaving the window,\rchoosing a drawing or quitting) writes "
               "it whole\rinto a new folder there, and undo works again.";
    return "\xA4\xA4HLUndo does not work for now.\rIts steps could not be written.\r" +
           Why(reason, inTheWay, true) +
           "\rYour drawing stays as you drew it.\rUndo works again for the changes\r"
           "made once the disk does.\r" +
           QvlSaveFailure_Advice(reason);
}

std::string QvlSaveFailure_UndoUnreadMessage(const std::string& path) {
    // A named file brings its own '\r' after the path. The nameless form has none, so a space is
    // added below to join it to the rest of the sentence.
    const std::string file =
        path.empty() ? std::string("A step's file") : "The file\r" + ShownPath(path, true) + "\r";
    return "\xA4\xA4HLUndo does not work for now.\rIts steps could not be read back.\r" + file +
           (path.empty() ? " " : "") +
           "is missing or damaged.\rYour drawing is kept whole.\rUndo works again for the "
           "changes\rmade from now on.";
}
