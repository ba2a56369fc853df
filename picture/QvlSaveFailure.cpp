#include "picture/QvlSaveFailure.h"

#include "ui/KivTextDisplay.h"

namespace {

const char* Reason(KivFilFailure reason) {
    switch (reason) {
    case KivFilFailure::kReadOnly:
        return "Its folder is read-only.";
    case KivFilFailure::kFull:
        return "The disk is full.";
    case KivFilFailure::kNotAFolder:
        return "A file stands where its folder should be.";
    default:
        return "The disk reported a read or write error.";
    }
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
    return text + Reason(failure.reason);
}

const char* QvlSaveFailure_Advice(KivFilFailure reason) {
    switch (reason) {
    case KivFilFailure::kReadOnly:
        return "Please make the folder writable\rand try again.";
    case KivFilFailure::kFull:
        return "Please free some room on the disk\rand try again.";
    case KivFilFailure::kNotAFolder:
        return "Please move that file away\rand try again.";
    default:
        return "Please check the disk\rand try again.";
    }
}

std::string QvlSaveFailure_Message(const QvlSaveFailure& failure) {
    return "\xA4\xA4HLYour work could not be saved.\r" + QvlSaveFailure_Lines(failure) +
           "\rIts changes are kept while the program runs.\r" +
           QvlSaveFailure_Advice(failure.reason);
}
