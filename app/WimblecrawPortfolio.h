// The drawing application's portfolio: its own folders, a default drawing the size of the
// screen on the "Caput Mortuum" paper, a fixed stack of three colour layers and whole-step
// fit zoom; and the ten Work In Progress slots that remember one drawing each by its id.
#pragma once

#include "picture/QvlPortfolio.h"
#include "ui/KivMenuList.h"

#include <cstdint>
#include <string>

class cKiv_Window;
struct KivMouseZone;

namespace wimblecraw {

// The drawings' folder under Application Support.
constexpr char kPortfolioFolder[] = "Kivlane/Wimblecraw_Stuff/Portfolio";

class Portfolio : public c_QvlPortfolio {
public:
    // Sets the whole-step fit zoom, makes the filter factory and becomes the singleton.
    Portfolio();
    ~Portfolio() override;

    c_QvlPic* NewDefaultPic() override;
    void OnPicLoaded(c_QvlPic* pic) override;
    bool EnterPortfolioFolder(bool create) override;
    bool EnterExportFolder(bool create) override;
    int32_t MinFreeStorageMB() override;

    // The singleton, null before the launch made it.
    static Portfolio* Get();
    // The drawings' folder as a real path.
    static std::string FolderPath();
    // Takes the drawings' folder, moved from under the run and at its path again holding what
    // it last read or wrote of every drawing (put back, or copied back from another disk), as
    // this run's own, locked anew. False while it is not this run's.
    bool TakeBackFoldersPutBack();
    // A failure on a folder that moved says, where a folder stands at its path again (which
    // the take-back refused), that it is not the one this run used.
    void TellWhatStandsThere(QvlSaveFailure* failure) const;
};

// The three colour layers every drawing has, named "Gfx".
constexpr int32_t kDrawingLayers = 3;

// The layers as the Layers menu offers them, from the top: the menu item's name and the
// place from the bottom it selects (lowered to the top layer's when the stack is smaller).
struct DrawingLayerItem {
    const char* name;
    int32_t place;
};
extern const DrawingLayerItem kDrawingLayerItems[kDrawingLayers];
// The stack layer an item's place selects in the picture; null without layers.
c_QvlLayer* DrawingLayerAt(const c_QvlPic* pic, int32_t place);
// The name of the first menu item that selects the layer ("Foreground Layer"); empty when
// none does.
std::string DrawingLayerName(const c_QvlPic* pic, const c_QvlLayer* layer);

// The ten slots: unique ids (0: not started), kept by the settings file.
struct WipSlots {
    static constexpr int32_t kCount = 10;
    static int32_t ids[kCount];
    static const char* const names[kCount];
    static const char kNotStarted[];
    // The slot list's mark behind the name of a drawing whose files cannot be read.
    static const char kUnreadableMark[];
    static const char kHelp[];
    // The first slot holding the id, -1 none.
    static int32_t SlotOf(int32_t uniqueId);
    // Whether the slot holds no drawing: its id is 0 or names no drawing of the portfolio.
    // A drawing whose folder is kept on disk unread still holds its slot, and so does every
    // id while the drawings' folder could not be read: the drawing may be one of those.
    static bool IsEmpty(int32_t slot);
    // Whether the slot holds a drawing that is on disk but cannot be read: its id is the one
    // the header of a folder kept unread gives, or it names no drawing while a folder is kept
    // whose header gave no id or while the drawings' folder could not be read.
    static bool IsUnreadable(int32_t slot);
    // The path of the folder kept unread that the slot's drawing may be in; empty when none.
    static std::string UnreadablePath(int32_t slot);
    // The first empty slot, -1 when all ten are taken.
    static int32_t FirstEmpty();
    // Whether a new or imported drawing may take the slot: it is empty, or its drawing is
    // blank (cleared, or never drawn on), so nothing is lost with it.
    static bool IsFree(int32_t slot);
    // The first empty slot, else the first whose drawing is blank (the current drawing's
    // last); -1 when every slot holds a drawing with strokes.
    static int32_t FirstFree();
    // The slot of a drawing of the portfolio, which takes the first free one when it has
    // none; -1 when none is free (or for no drawing of the portfolio).
    static int32_t GiveSlot(const c_QvlPic* pic);
    // The same without writing the list: the caller writes it and tells its failure.
    static int32_t TakeSlot(const c_QvlPic* pic);
    // Every drawing of the portfolio that holds strokes and is in no slot takes the first
    // free one, in portfolio order; when none is left for one, a message says so (once a
    // run).
    static void PlaceDrawings();
    // Writes the settings file when the ids differ from those it holds, so that the list on
    // disk never lags the program's: a run that ends without a quit loses no slot. A write
    // that fails is told once (until one works) and tried again at the next change and at the
    // quit. While the drawings' folder could not be read nothing is written.
    static void Keep();
    // The ids are those the settings file holds (just read).
    static void MarkKept();
    // The ids a write of the settings file puts in its list: the ids, or, while the drawings'
    // folder could not be read, those the file held (its ids may be those drawings').
    static int32_t listed[kCount];
    static void ListForWrite();
    // The list just written is the one the file holds.
    static void MarkWritten();
    // Whether the ids on disk are those in memory.
    static bool PlacesKept();
};

// The slot menu (level 1) and the current-drawing menu (any other level).
class WorkInProgressMenu : public kiv::ui::MenuList {
public:
    explicit WorkInProgressMenu(intptr_t level);
    static kiv::ui::MenuList* Create(intptr_t level);
    void Refresh(intptr_t level) override;

private:
    void RefreshSlots();
};

// Zone callback of a slot item (argument: the slot index): queues the change of drawing
// behind the loading message with the slot index as the job's value.
void SelectWipSlotAction(cKiv_Window* window, KivMouseZone* zone);
// The queued work: goes to the slot's drawing or starts a new one in the slot. A drawing
// that cannot be read is read again; while it still cannot, the user is told with its
// folder's path and the current drawing stays.
void SelectWipSlot(int32_t slot);

// The name the user knows a drawing by: the name of the first slot holding the picture (the
// current picture in none is named after the first empty slot, which the slot list or the
// quit gives it), else the picture's own name; empty for no picture.
std::string DrawingName(const c_QvlPic* pic);
// The exported file's name: the drawing's name, then " (", the seconds and ")".
std::string ExportName(const c_QvlPic* pic, uint32_t seconds);

} // namespace wimblecraw
