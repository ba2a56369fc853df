// One picture: a stack of layers with a selection beside it, its settings (paper, wrap, view,
// clone point, palettes), its identity in the portfolio and the caches its layers use.
//
// The stack runs bottom to top through the layers' own links; every layer but the current
// one is normally kept packed. The header records are written and read in QvlPicHead.cpp.
#pragma once

#include "foundation/KivHandle.h"
#include "host/HostFiles.h"

#include <cstdint>
#include <memory>
#include <string>

class c_QvlLayer;
class c_QvlLayer_Gfx;
class cQvl_Layer_Selection;
class c_QvlUndo;
class c_QvlPortfolio;
struct QvlCompositePlan;

// The view mode byte.
enum QvlPicViewMode : uint8_t {
    kQvlViewMagnified = 1,
    kQvlViewReduced = 2,
    kQvlViewFitWhole = 3,
    kQvlViewFitSide = 4,
    kQvlViewActualSize = 5,
};

// Where InsertLayer puts a layer; any other value means the top.
enum QvlInsertPosition : int32_t {
    kQvlInsertReplace = 0,
    kQvlInsertAbove = 1,
    kQvlInsertBelow = 2,
    kQvlInsertTop = 3,
    kQvlInsertBottom = 4,
};

enum QvlPaletteKind : int32_t {
    kQvlBoxPalette = 1,  // groups of 4 colours
    kQvlColorStacks = 2, // groups of 20 colours
};

// The record tags of a picture header.
enum QvlPicHeadTag : uint32_t {
    kQvlHeadNextLayerId = 0x20001,
    kQvlHeadSize = 0x20002,
    kQvlHeadLayerIds = 0x20003,
    kQvlHeadFlags = 0x20004,
    kQvlHeadView = 0x20005,
    kQvlHeadCurrentLayer = 0x20006,
    kQvlHeadPaper = 0x20007,
    kQvlHeadUniqueId = 0x20008,
    kQvlHeadPalettes = 0x2000B,
    kQvlHeadCloneSource = 0x2000C,
    kQvlHeadAllBlank = 0x2000D,
    kQvlHeadImportSource = 0x2000E, // "Pic.Head" only, while the Import's report is unanswered
    // Inside the palette container.
    kQvlHeadBoxPalette = 0x20001,
    kQvlHeadColorStacks = 0x20002,
};

// The Import-folder file a picture was made from, kept in its header until the Import's
// report is answered: a start after a run that ended before the answer finds the file's
// picture already made, and makes no second one. An empty name: none.
struct QvlPicImportSource {
    std::string fileName; // as the file system holds it
    uint64_t size = 0;
    int64_t modified = 0;
    uint8_t resized = 0; // the picture is smaller than the file's
    bool Matches(const std::string& name, uint64_t s, int64_t m) const {
        return !fileName.empty() && fileName == name && size == s && modified == m;
    }
};

// Picture sides run 1..this; larger sizes read from a file are refused.
constexpr int32_t kQvlPicMaxSide = 65535;
constexpr int32_t kQvlThumbTextureCount = 30;
constexpr int32_t kQvlPicNameLength = 20;

// Save's two choices, named so that no caller can swap them.
enum class QvlSaveLayers : uint8_t { kWrite, kSkip };
enum class QvlUnload : uint8_t { kKeep, kUnload };

class c_QvlPic {
public:
    c_QvlUndo* undo = nullptr; // owned; made when the picture joins the portfolio
    c_QvlPortfolio* portfolio = nullptr;
    float paperR = 1.0f, paperG = 1.0f, paperB = 1.0f; // linear
    int32_t paperOn = 1;
    char name[kQvlPicNameLength + 1] = "NoName";
    int32_t nextLayerId = 0; // only grows; a new layer takes this + 1
    int32_t width = 0, height = 0;
    int32_t repeatX = 0, repeatY = 0; // 1 = the canvas wraps on that axis
    int32_t viewX = 0, viewY = 0;     // picture point at the centre of the view
    float cloneX, cloneY;             // x NaN: unset (both NaN until set)
    c_QvlLayer* topLayer = nullptr;
    c_QvlLayer* bottomLayer = nullptr;
    c_QvlLayer* currentLayer = nullptr;             // always a member of the stack
    cQvl_Layer_Selection* selectionLayer = nullptr; // owned, not in the stack
    c_QvlPic* prevPic = nullptr;
    c_QvlPic* nextPic = nullptr;
    KivHandle thumbTextures = nullptr; // kQvlThumbTextureCount u32 texture names
    int32_t thumbTextureCount = kQvlThumbTextureCount;
    int32_t thumbBoxWidth = 32, thumbBoxHeight = 32; // texture of one layer thumbnail
    int32_t thumbWidth = 32, thumbHeight = 32;       // the image inside the box
    KivHandle workMap = nullptr;                     // one 32-bit word per pixel, zero-filled
    int32_t magnifyFactor = 4, reduceFactor = 4;
    uint8_t dirty = 1; // the header file must be written
    uint8_t viewMode = kQvlViewActualSize;
    uint8_t savepoint = 0;
    int32_t sourceDepth = 0;        // 8 or 16 when converted from such channels on import
    int32_t number = 0;             // 1..n in the portfolio, the folder name's suffix; 0 not given
    int32_t uniqueId = 0;           // never reused; 0 not given
    KivHandle folderName = nullptr; // "/name_number", as last built or found on disk
    KivHandle boxPalette = nullptr;
    KivHandle colorStacks = nullptr;
    uint8_t allBlank = 1;
    uint8_t bookmarked = 0;
    QvlPicImportSource importSource;
    // Read from its folder and its layer list not yet: the list in memory is empty, and a
    // header written from it would drop every layer.
    bool layerListUnread = false;
    // Its folder as this run read or made it, and its "Pic.Head" as this run last read or
    // wrote it (empty: none): another folder at the folder's path is never written into, nor
    // is one gone made again piecemeal.
    struct KnownFolder {
        bool known = false;
        KivHostFileId id;
        std::string head;
    } onDisk;

    // Sides below 1 become 1. Creates the thumbnail texture names (needs the GL context for
    // real names; without one they stay 0).
    c_QvlPic(int32_t width, int32_t height);
    virtual ~c_QvlPic();
    c_QvlPic(const c_QvlPic&) = delete;
    c_QvlPic& operator=(const c_QvlPic&) = delete;

    // ---- Identity and plain settings (QvlPic.cpp) ----
    const char* GetName() const { return name; }
    // At most 20 characters, cut at the first '.'.
    void SetName(const char* text);
    void GetSize(int32_t* w, int32_t* h) const;
    void GetRepeat(int32_t* x, int32_t* y) const;
    void GetViewPos(int32_t* x, int32_t* y) const;
    void SetViewPos(int32_t x, int32_t y);
    void GetCloneSource(float* x, float* y) const;
    void SetCloneSource(float x, float y);
    bool IsPaperOn() const { return paperOn != 0; }
    bool IsBookmarked() const { return bookmarked != 0; }
    void SetBookmarked(bool flag);
    // Rescales the view position, refits the thumbnail box and drops the caches. Refuses
    // (false, nothing changed) sides outside 1..kQvlPicMaxSide.
    bool SetSize(int32_t w, int32_t h);

    // ---- Folder naming (QvlPicFolder.cpp) ----
    void SetNameFromFolder(const char* text);
    void SetNumberFromFolder(const char* text);
    // The number a folder name ends in ("_" and up to nine digits); 0 without one.
    static int32_t NumberOfFolder(const char* text);
    // Builds "/name_number" and, when the picture's folder had another name, renames that
    // folder (in the current folder). A failed rename of a folder that exists keeps the old
    // name, so the files stay where the picture looks for them. *out gets the folder name in
    // force; the result says whether that is the one just built.
    bool BuildFolderPath(std::string* out);
    // The name (without "/") the picture's folder has with that number.
    std::string FolderNameFor(int32_t folderNumber) const;
    std::string GetFolderName() const;
    // Its folder's whole path (Mac Roman) as a message names it, the folder being there or
    // not. Changes the current folder.
    std::string ShownFolderPath();

    // ---- The stack (QvlPicStack.cpp) ----
    c_QvlLayer* GetFirstLayer() const { return bottomLayer; }
    c_QvlLayer* GetTopLayer() const { return topLayer; }
    c_QvlLayer* GetCurrentLayer() const { return currentLayer; }
    int32_t CountLayers() const;
    int32_t CountLayersOfKind(int32_t kind) const;
    c_QvlLayer* FindLayer(uint32_t id) const;
    // The picture takes ownership; the layer becomes current (see QvlInsertPosition).
    void InsertLayer(c_QvlLayer* layer, int32_t position);
    // Packs the old current layer, then shows and unpacks the new one.
    void SetCurrentLayer(c_QvlLayer* layer);
    void SetCurrentLayerById(uint32_t id);
    // The next layer id; the counter stops at its largest value rather than wrap.
    uint32_t TakeLayerId();
    // After a layer moved inside the list: recompute bottom and top by walking from it.
    void RelinkStackEnds(c_QvlLayer* layer);
    // New layers over the whole picture, made current; null when refused.
    c_QvlLayer* NewGfxLayer();
    c_QvlLayer* NewFilterLayer();
    c_QvlLayer* NewWaxLayer();
    c_QvlLayer* NewTextureLayer();
    // Made at picture size (nothing selected) when missing; null when that fails.
    cQvl_Layer_Selection* GetOrCreateSelectionLayer();
    // The visible selection, else the first visible wax layer above the current layer;
    // unpacked. Null when none applies.
    c_QvlLayer* GetMaskLayer();
    // -1 for an empty stack, 0 when a layer is hidden, else 1 when flag or paper is on.
    int32_t AllLayersVisible(int32_t flag) const;
    // The all-blank byte as the AND of every layer's blank test; an empty stack keeps it, and
    // so do layers that are blank only because their pixel file is missing.
    bool UpdateBlankFlag();

    // ---- Compositing (QvlPicMerge.cpp) ----
    // A new colour layer that belongs to no picture, holding the stack composited over the
    // rectangle; paper -1 follows the picture, 0 none, other values lay the paper under.
    // Null for an empty stack or when the pixels cannot be had. The caller deletes it.
    c_QvlLayer_Gfx* MergeToLayer(int32_t x, int32_t y, int32_t w, int32_t h, bool includeHidden,
                                 int32_t paper);
    c_QvlLayer_Gfx* MergeVisible(bool includeHidden, int32_t paper);
    // The same composite planned but not made; false (nothing in plan) where MergeToLayer
    // gives null. The caller deletes plan->result.
    bool PlanComposite(int32_t x, int32_t y, int32_t w, int32_t h, bool includeHidden,
                       int32_t paper, QvlCompositePlan* plan);
    // A large composite's pixels, when it is deleted with them, are kept for the next
    // composite of the same size: a fresh buffer costs a page fault on every page. This frees
    // the kept buffer (between strokes, and for tests).
    static void DropSpareComposite();
    // The wrap-aware clamp: an empty rectangle gets width 0.
    void ClampRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h) const;

    // ---- Whole-picture transforms (QvlPicTransform.cpp) ----
    void Turn(int32_t quarterTurns);
    void Flip(int32_t bits); // bit 0 horizontally, bit 1 vertically
    // Negative amounts remove; refused when the picture would have a side below 1.
    void AddMargins(int32_t left, int32_t right, int32_t top, int32_t bottom);
    void Trim(int32_t toSelection, int32_t border);
    void Scale(int32_t w, int32_t h);
    void ScaleBy(double fx, double fy);

    // ---- Caches (QvlPic.cpp) ----
    KivHandle GetWorkMap();
    void DropWorkMap();
    void DropLayerBackups();
    void CreateThumbnailTextures();
    void DeleteThumbnailTextures();

    // ---- Palettes (QvlPic.cpp) ----
    // Group `index` of the palette of that kind, made with the default colours when
    // missing (*created 1); null for another kind or a negative index.
    float* GetPaletteEntry(int32_t kind, int32_t index, int32_t* created);
    // Grows *palette so that group index exists, every added group taking `colours`.
    bool SetPaletteGroups(KivHandle* palette, int32_t coloursPerGroup, int32_t index,
                          const float* colours);
    void CopyPalettes(const c_QvlPic* other);
    void FreePalettes();

    // ---- Storage (QvlPicStore.cpp) ----
    // Enters the portfolio folder, then this picture's folder (renaming it first when the
    // name or number changed); false without a portfolio or when a step fails. The folder
    // must be the one this run read or made for it: where another stands at its path, or none
    // does, nothing is made and the failure is kept as kMoved naming the folder (a save of a
    // picture whole in memory writes it whole into a new one instead).
    bool EnterFolder(bool create);
    // Whether every layer and the selection hold their pixels (or need none) and its layer
    // list was read, so that a save can write the whole picture anew.
    bool WholeInMemory() const;
    // Whether the folder at `folderPath` (a real path) holds the picture as this run last read
    // or wrote it: "Pic.Head" byte for byte (none for a picture whose header it never had), and
    // every layer file this run read or wrote, by its bytes; and no commit record. Files this
    // run never had (the layers of a picture it did not open) are not judged, nor are undo
    // steps and the savepoint, which a take-back forgets or reads anew.
    bool HoldsWhatWasRead(const std::string& folderPath) const;
    // Takes the folder `id` at its real path `real` as its own where it holds what was read (put
    // back, copied back from another disk), as every entry does: its undo steps are forgotten,
    // and a picture whole in memory writes all its files into it at the next save. A picture
    // whose layer list this run never read takes a folder back only `withTheDrawingsFolder`
    // (the drawings' folder taken back, its run mark this run's).
    bool TakeFolderPutBack(const std::string& real, const KivHostFileId& id,
                           bool withTheDrawingsFolder);
    // The folder at its path taken back with the drawings' folder (TakeFolderPutBack); true
    // where it is its own. Called once the drawings' folder was taken back.
    bool AdoptFolderAtItsPath();
    // The real path its folder has in the current (portfolio) folder.
    std::string FolderHostPath() const;
    // What stands at its folder's real path now, against the folder this run read or made for
    // it: kInPlace also where none is known or what stands there cannot be told.
    enum class FolderAtPath : uint8_t { kInPlace, kGone, kOther };
    FolderAtPath OwnFolderAt(const std::string& real) const;
    // As OwnFolderAt, where another folder at `real` is first taken back when it holds what
    // was read (TakeFolderPutBack): kInPlace then.
    FolderAtPath TakeBackOrJudgeFolderAt(const std::string& real);
    // What stands at its folder's path in the portfolio folder (kInPlace where that folder
    // cannot be entered: its own failure tells), a folder put back taken back. Changes the
    // current folder.
    FolderAtPath OwnFolderNow();
    // The current folder is its folder, as this run read or made it.
    void KeepCurrentFolderAsItsOwn();
    // Whether the current folder is the one this run read or made for it (true where none is
    // known).
    bool InItsOwnFolder() const;
    // Loads the picture for work: the savepoint flag from the disk; on the first load of the
    // run the layer list from "Pic.Head" (each listed id once; a current id naming no layer
    // makes the top layer current); then every layer's pixels and thumbnail, the
    // portfolio's OnPicLoaded, and the current layer and the selection unpacked. Stops
    // quietly at the first step that fails.
    void Load();
    // The header as "Pic.Head" when dirty, then (with kWrite) every layer and the selection,
    // which write only what changed; all of it committed as one set, so that a crash leaves
    // the old picture or the new one. With kUnload the thumbnail names are deleted and the
    // layers give up their pixels. False when anything failed: then nothing of this save
    // replaced an old file, the dirty byte and the layers' changed bytes stay set and
    // neither the layers' pixels nor the thumbnail names go. A header whose layer list this
    // run has not read is written only once the list is read from the folder.
    bool Save(QvlSaveLayers layers, QvlUnload unload);
    // Whether the layer header files of the current folder bear out this picture's header h:
    // false without a layer list, when it lists layers and none of them is there, or when
    // none of those there has the picture's size (a damaged size record).
    bool LayerFilesAgree(KivHandle h) const;
    // Whether its folder holds this picture whole: a "Pic.Head" read whole, of its unique id,
    // that its layer files bear out, and every layer it lists read whole as a load reads it
    // (its header file, and its pixel map where it has pixels). Changes the current folder.
    bool WholeOnDisk();
    // Whether its own folder's "Pic.Head" reads whole now, so that a load builds its layer
    // list. Changes the current folder.
    bool HeaderReadsWhole();

    // ---- Header records (QvlPicHead.cpp) ----
    // Writes the records at `offset` of h, growing it; the offset where they end (0 for a
    // null handle or when the handle cannot grow).
    uint32_t WriteHeader(KivHandle h, uint32_t offset, bool withBlankRecord) const;
    // A new picture from a run of header records; null when the size record is missing,
    // short or out of range.
    static std::unique_ptr<c_QvlPic> ParseHeader(const void* records, uint32_t length);
    static std::unique_ptr<c_QvlPic> ParseHeaderHandle(KivHandle h);

private:
    // EnterFolder; with `freshWhenGone`, a folder gone from its path is made anew and the whole
    // picture marked to be written into it.
    bool EnterOwnFolder(bool create, bool freshWhenGone);
    // Whether the path (in the current folder) names its folder still; with `freshWhenGone` a
    // folder gone is to be made anew (*anew), the whole picture marked to be written into it.
    // A failure is kept as kMoved naming the folder's path.
    bool StillItsFolder(const std::string& path, bool freshWhenGone, bool* anew);
    // Every file is written at the next save, and the undo steps and savepoint of a folder
    // that is gone are forgotten.
    void WriteWholeAnew();
    // "Pic.Head" of its own folder when it reads whole and valid, else null; the caller frees
    // it.
    KivHandle ReadWholeHeader();
    // Builds the stack and the selection from "Pic.Head" and the layer header files of the
    // current folder.
    void LoadLayerList();
    // LoadPixels, telling the portfolio about a layer map found damaged or missing.
    void LoadLayerPixels(c_QvlLayer* l);
    void NoteLayerDamage(const c_QvlLayer* l) const;
};

// The lines of the damage message naming a layer of the picture whose files could not be
// read, and what it shows now: the layer by the application's name for it, else by its own,
// or by its place in the stack when the name is unknown or not its own alone; the picture as
// the user knows it, or by its folder when another picture has that name too. A folder that
// stands where the layer's map belongs is named with its (Mac Roman) path.
std::string QvlPic_DamagedLayerLine(const c_QvlPic* pic, const c_QvlLayer* l,
                                    const std::string& folderInTheWay = std::string());
// The drawing as that line names it, and the words of the line that name it.
std::string QvlPic_DamagedLayerDrawing(const c_QvlPic* pic);
std::string QvlPic_OfTheDrawing(const std::string& drawing);

// Flags the open Box Palette and Color Stacks panels for rebuilding.
void QvlRefreshPalettePanels();
