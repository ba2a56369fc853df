#include "picture/QvlSaveFailure.h"

#include "ui/KivTextDisplay.h"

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
};

const Words& WordsFor(KivFilFailure reason) {
    const auto i = size_t(reason);
    return i < std::size(kWords) ? kWords[i] : kWords[0];
}

} // namespace

std::string QvlSaveFailure_Lines(const QvlSaveFailure& failure) {
    std::string text;
    if (!failure.picture.empty()) {
        std::string name = failure.picture;
        KivText_DisarmMarkup(name.data());
        text += "The drawing \"" + name + "\" could not be saved.\r";
    }
    if (failure.header) text += "The portfolio's list of drawings could not be saved.\r";
    if (failure.settings)
        text += "The settings and the Work In Progress list could not be saved.\r";
    return text + WordsFor(failure.reason).reason;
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
