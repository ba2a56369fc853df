// The painting studio's own clipboard for picture content (not the system's): what was
// copied is held as a whole picture and kept on disk as the native file "current.qvlp" in
// Documents/DuvaruzOdazodi_Stuff/Clipboard. The Edit menu's Cut, Copy, Copy Merged, Paste
// and Delete (ClipboardAction) work on the portfolio's current picture and its current
// layer, limited to the selected area. Main thread only; every call changes the current
// folder.
#pragma once

#include "picture/QvlExport.h"
#include "picture/QvlImport.h"

#include <cstdint>
#include <memory>

class c_QvlPic;
class cKiv_Window;
struct KivMouseZone;

// The Edit menu's command numbers.
enum QvlClipboardCommand : int32_t {
    kQvlClipCut = 319,
    kQvlClipCopy = 320,
    kQvlClipPaste = 321,
    kQvlClipCopyMerged = 322,
    kQvlClipDelete = 323,
};

namespace kiv::tool::qvl {

class Clipboard {
public:
    // The one clipboard, made on first use.
    static Clipboard* Get();
    // Destroys it when it exists, which removes its file and folder (the quit handler).
    static void Delete();

    virtual ~Clipboard();
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    // Whether Paste has something: a held picture, or a file this run has written.
    bool HasContent();
    // Holds the picture (the old one goes) and stores it; false when it could not be
    // written, the picture then stays held.
    bool Set(std::unique_ptr<c_QvlPic> pic);
    // Writes the held picture and lets it go; a failed write keeps it in memory.
    bool Store();
    // Writes the held picture as "current.qvlp". Has content becomes 1 only when the
    // whole file was written; a failed write removes an older file, so that no stale
    // content can come back.
    bool SaveToFile();
    // The content for the caller to own: the held picture, else the file read back (a
    // picture that belongs to no portfolio), else null. A damaged file gives null.
    std::unique_ptr<c_QvlPic> Take();
    // Documents, then "DuvaruzOdazodi_Stuff/Clipboard" (made with its parents on request).
    bool EnterFolder(bool create);
    // Deletes "current.qvlp" from the clipboard folder, and with alsoFolder that folder when
    // it is then empty. Nothing else is touched.
    void RemoveFolder(bool alsoFolder);

    bool HoldsPicture() const { return picture_ != nullptr; }
    // Holds a picture in memory again without writing it (a paste gives back a copy that
    // only memory holds).
    void Hold(std::unique_ptr<c_QvlPic> pic);

private:
    Clipboard();
    std::unique_ptr<c_QvlPic> picture_;
    cQvl_Import importer_{false};
    cQvl_Export exporter_{false};
    uint8_t hasContent_ = 0;
};

} // namespace kiv::tool::qvl

// The Edit-menu entry of the five commands: as a zone callback the command is the zone's
// int argument (its id when that is 0). Runs as the desktop's busy job (kind 2), at once
// without a desktop; the window is closed afterwards.
void ClipboardAction(cKiv_Window* window, KivMouseZone* zone);
// The same without a window, by command number.
void ClipboardAction(int32_t command);
// The command itself, at once, on the portfolio's current picture.
void RunClipboardCommand(int32_t command);

// The size a picture of w x h is scaled to so that a paste fits, when only `fit` pixels do:
// the side factor sqrt(fit / (w x h)), 0.8 when it is above 0.85, the width rounded down to
// a multiple of 10 and the height in proportion. False when that leaves no picture (no
// pixels fit, or a width below 10): the paste is refused rather than shrink it to nothing.
bool QvlClipboard_PasteSize(int32_t w, int32_t h, int64_t fit, int32_t* newW, int32_t* newH);

// The messages the clipboard shows.
extern const char kQvlClipboardNoMemory[];
extern const char kQvlClipboardWriteFailed[];
