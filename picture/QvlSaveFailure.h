// What a save of the portfolio could not write and why, and the plain words that tell the
// user: the message box when leaving a drawing or the program's window, and the lines of
// the question a quit asks.
#pragma once

#include "foundation/KivFil.h"

#include <string>

struct QvlSaveFailure {
    std::string picture; // the drawing that was not saved (its name); empty when it was
    bool header = false; // the portfolio's own file "Pfo.Head" was not written
    KivFilFailure reason = KivFilFailure::kNone;
    // What stands in the way (a file where a folder belongs, a folder where a file belongs) or
    // the folder that moved, as an absolute Mac Roman path; empty when that is not the reason
    // or it is not known.
    std::string inTheWay = {};
    bool settings = false; // the application's settings file, with its Work In Progress list
    // HOME is not set, so the folders were looked for where they cannot be made: that is what
    // to mend, as the start told.
    bool homeUnset = false;
    // kMoved: a folder stands at the path again, but it holds other files than those this run
    // read and wrote there.
    bool notTheOneRead = false;
    // kMoved: nothing stands at the path of the folder that moved (moved or deleted).
    bool gone = false;
    bool Any() const { return !picture.empty() || header || settings; }
    bool operator==(const QvlSaveFailure&) const = default;
};

// A path as a message shows it: quoted, broken into lines after a '/', without mark-up.
std::string QvlSaveFailure_ShownPath(const std::string& path);
// What was not saved and why, one line each, without mark-up (names are disarmed).
std::string QvlSaveFailure_Lines(const QvlSaveFailure& failure);
// The same as one line, paths whole, for a log.
std::string QvlSaveFailure_OneLine(const QvlSaveFailure& failure);
// Why, as one sentence, by the reason.
const char* QvlSaveFailure_Reason(KivFilFailure reason);
// What to do about it, by the reason.
const char* QvlSaveFailure_Advice(KivFilFailure reason);
// What to do about this failure: start again with HOME set where it is unset, else by the
// reason.
std::string QvlSaveFailure_AdviceFor(const QvlSaveFailure& failure);
// The message box: a headline, the lines, that the changes are kept, and the advice.
std::string QvlSaveFailure_Message(const QvlSaveFailure& failure);
// The message box of a start whose drawings' folder cannot be reached or made: nothing drawn
// can be kept until that is mended, and what to do. With homeUnset the folder was looked for
// in the account's home because HOME is not set, which is what to mend.
std::string QvlSaveFailure_StartMessage(KivFilFailure reason, const std::string& inTheWay,
                                        bool homeUnset);
// The message box when an undo step could not be written: undo is off until the disk works,
// and the drawing stays as drawn (nothing says it is saved). What stands in the way is named
// as the other lines name it.
// With `writtenAnew` (the drawing's own folder gone from its path while the drawing is whole
// in memory) it says what the next save does instead: it writes the drawing whole into a new
// folder there.
std::string QvlSaveFailure_UndoMessage(KivFilFailure reason, const std::string& inTheWay,
                                       bool writtenAnew = false);
// The message box when an undo step's file (a real path, Mac Roman; "" unknown) could not be
// read back: the steps beyond it are gone, the drawing is kept whole.
std::string QvlSaveFailure_UndoUnreadMessage(const std::string& path);
