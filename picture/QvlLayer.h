// Layers: the seven kinds of layer a picture stacks, their pixel buffers, packing, cloning,
// the stack links, and the changed rectangles and backup that painting and undo work with.
//
// Every pixel buffer lives in a KivHandle as rows of `width` pixels without gaps; the pixel
// at picture position (x, y) is element (x - dataX) + (y - dataY) * width. Layers that are not
// being edited are packed to the bounding box of their content.
#pragma once

#include "foundation/KivHandle.h"
#include "foundation/KivImage.h"
#include "host/HostDigest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class c_QvlPic;
class cQvl_LayAux_Filter;

// ---- Pixel formats ----------------------------------------------------------------------

// Straight alpha, linear light; values may leave 0..1.
struct QvlRgbaPixel {
    float r, g, b, a;
};
// Masks: 0.0 fully selected or affected, 1.0 untouched.
using QvlMonoPixel = float;
// A colour pixel after conversion to 8 bits: R << 24 | G << 16 | B << 8 | A.
using QvlRgba8Word = uint32_t;

// A float component as a byte: trunc(v x 255 + 0.5) clamped to 0..255 before the integer
// conversion, so HDR values, infinities and NaN (which gives 0) are safe.
inline uint8_t QvlFloatToByte(float v) {
    const double d = double(v) * 255.0 + 0.5;
    if (!(d > 0.0)) return 0;
    return d >= 255.0 ? uint8_t(255) : uint8_t(d);
}
inline QvlRgba8Word QvlRgba8(float r, float g, float b, float a) {
    return QvlRgba8Word(QvlFloatToByte(r)) << 24 | QvlRgba8Word(QvlFloatToByte(g)) << 16 |
           QvlRgba8Word(QvlFloatToByte(b)) << 8 | QvlRgba8Word(QvlFloatToByte(a));
}

// The kind numbers are the ones stored in layer files.
enum QvlLayerKind : int32_t {
    kQvlLayerMono = 0,
    kQvlLayerGfx = 1,
    kQvlLayerFilter = 2,
    kQvlLayerWax = 3,
    kQvlLayerMask = 4,
    kQvlLayerTexture = 5,
    kQvlLayerSelection = 6,
};

enum QvlStackMove : int32_t {
    kQvlMoveUp = 1,
    kQvlMoveDown = 2,
    kQvlMoveToTop = 3,
    kQvlMoveToBottom = 4,
};

// Where a layer's data rect meets a merge target's window (GetMergeOverlap).
struct QvlMergeOverlap {
    int32_t column, row; // first pixel of the overlap in the layer's buffer
    int64_t targetIndex; // first pixel of the overlap in the target's buffer
    int32_t width, height;
    int32_t layerGap;  // pixels from the end of one overlap row to the next, in the layer
    int32_t targetGap; // the same in the target
};

// A merge worked out once and run over bands of the target's buffer rows, from any thread
// (c_QvlLayer::PlanMerge): up to five rectangles of target rows and what the layer does to
// each. Every pixel's result depends on that pixel alone, so bands may run in any order.
struct QvlMergePlan {
    struct Part {
        QvlRgbaPixel* target; // the first pixel in the target's buffer
        const void* own;      // the layer's pixel or value for it, or null
        int32_t targetGap;    // pixels from the end of one row to the next
        int32_t ownGap;
        int32_t width, rows;
        int64_t firstRow; // in the target's buffer
    };
    // Rows [0, part.rows) of a part, or of the band of it that Run hands over.
    using RowsFn = void (*)(const QvlMergePlan& plan, const Part& part);
    RowsFn rows = nullptr;
    class c_QvlLayer* layer = nullptr;
    float opacity = 0;
    int32_t ownBytes = 0;       // of one own pixel or value
    void (*kernel)() = nullptr; // the rule's blend kernel, cast back by the rule
    float paper[3] = {};
    Part parts[5];
    int32_t partCount = 0;

    // The rows of every part that lie in target buffer rows [begin, end), part by part.
    void Run(int64_t begin, int64_t end) const;
    // The target buffer rows the parts touch: [*begin, *end), empty when there are none.
    void Rows(int64_t* begin, int64_t* end) const;
};

// The stack's composite over a rectangle, planned once (c_QvlPic::PlanComposite,
// QvlPicMerge.cpp): any band of its rows can then be made, from any thread, into the
// result's own buffer or into a band-sized buffer of the caller's, as MergeToLayer makes them.
struct QvlCompositePlan {
    class c_QvlLayer_Gfx* result = nullptr; // where the composite lies; its rows not cleared
    std::vector<QvlMergePlan> plans;        // bottom to top
    bool withPaper = false;
    int64_t paperX0 = 0, paperY0 = 0, paperX1 = 0, paperY1 = 0; // in buffer pixels
    float paper[3] = {};

    // Rows [r0, r1) of the result: cleared, every layer merged, the paper laid under. into:
    // null for the result's own buffer, else r1 - r0 rows of result->width pixels.
    void Run(int64_t r0, int64_t r1, QvlRgbaPixel* into) const;
    // Rows made at a time so that they stay in the cache while every layer merges into them.
    int64_t StripRows() const;
};

// A changed rectangle: on a wrapping canvas it may run past the right or bottom edge.
struct QvlChangedRect {
    int32_t set;
    int32_t x, y, w, h;
};

// What a colour layer's thumbnail was last sampled from as a whole: while the layer still
// matches it, a merge refreshes only the thumbnail pixels whose samples the merge covers.
struct QvlThumbBasis {
    const void* pic = nullptr;
    KivHandle pixels = nullptr;
    KivHandle thumbnail = nullptr;
    int32_t width = 0, height = 0;           // of the buffer the samples read
    int32_t thumbWidth = 0, thumbHeight = 0; // of the thumbnail
    float x0 = 0, y0 = 0, sx = 0, sy = 0;    // first sample and step, in buffer pixels
    bool operator==(const QvlThumbBasis&) const = default;
};

// What Clear writes into mono layers; the selection layer clears to 1.0 (nothing selected).
extern const float kQvlClearZero;
extern const float kQvlClearOne;

// ---- The layer record -------------------------------------------------------------------

// Plain fields, kept apart from the class so that a clone can copy them in one step.
struct QvlLayerFields {
    class c_QvlLayer* below = nullptr; // the stack runs bottom to top
    class c_QvlLayer* above = nullptr;
    c_QvlPic* pic = nullptr; // not owned; null for an unowned layer
    KivHandle pixels = nullptr;
    KivHandle backup = nullptr;
    KivHandle thumbnail = nullptr;
    const float* clearValue = &kQvlClearZero;
    int32_t bytesPerComponent = 0; // 0 none, 1 8-bit, 4 float
    int32_t components = 1;
    uint32_t id = 0;
    int32_t dataX = 0, dataY = 0;
    int32_t width = 0, height = 0;
    int32_t storedX = 0, storedY = 0, storedWidth = 0, storedHeight = 0;
    int32_t visible = 1;
    int32_t blendMode = 0;
    int32_t blendOn = 0;
    int32_t thumbSlot = 0;
    int32_t opacity = 100; // percent
    char name[21] = "NoName";
    int32_t kind = kQvlLayerMono;
    int32_t packed = 0;
    int32_t fullWidth = 0, fullHeight = 0;
    float background = 0.0f; // every pixel outside the data rect of a packed mono layer
    QvlThumbBasis thumbBasis = {};
    QvlChangedRect dirtyRect = {};
    QvlChangedRect alphaLockRect = {};
    int32_t blank = 1;
    uint8_t headerChanged = 1;
    uint8_t pixelsChanged = 1;
    uint8_t neutralIsOne = 0;
    // The pixel map is there but is not the data rect's pixels (cut, empty): the layer stays
    // without pixels and its files are not written until it holds pixels again.
    uint8_t mapDamaged = 0;
    // The header says the layer has pixels but its pixel map is missing: the layer starts
    // empty in its own format, so that it takes strokes and saves them with a new map.
    uint8_t mapMissing = 0;
    // The layer's header file is missing or cannot be read: the layer stands in its place in
    // the stack, without pixels, so that the picture header keeps listing it, and its files
    // are not written until it holds pixels again.
    uint8_t headDamaged = 0;
    // Its ".LayHead" and ".LayMap" as this run last read or wrote them (unknown: never), and
    // what a save staged of them until it is committed: a folder put back is taken as the
    // picture's own only where its files are these.
    KivHostFileMark headOnDisk, mapOnDisk;
    KivHostFileMark headStaged, mapStaged;
};

// Abstract root of the family. The virtual operations are declared in their slot order.
class c_QvlLayer : public QvlLayerFields {
public:
    c_QvlLayer() = default;
    c_QvlLayer& operator=(const c_QvlLayer&) = delete;
    // Frees the buffers and leaves the stack; see QvlLayer.cpp for the picture's part.
    virtual ~c_QvlLayer();

    // A copy with its own pixels, no id, no backup and no thumbnail; null when the pixels
    // cannot be copied.
    virtual std::unique_ptr<c_QvlLayer> Clone() const = 0;
    virtual void Pack(bool pack) = 0;
    virtual void AllocatePixels(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    virtual uint8_t* WriteExtraChunk(KivHandle h, uint8_t* pos);
    virtual void ReadExtraChunk(const void* records, uint32_t length) = 0;
    virtual void GetExtraMargins(int32_t* left, int32_t* right, int32_t* top, int32_t* bottom);
    virtual void ApplyCurve(int32_t n, const float* table);
    virtual void MergeInto(c_QvlLayer* target);
    virtual void ConvertFrom(c_QvlLayer* source, bool useR, bool useG, bool useB, bool useA);
    virtual void Clear() = 0;
    virtual void Resample(int32_t w, int32_t h) = 0;
    virtual void SeparableFilter(int32_t n, const double* weights, KivHandle scratchRow, bool wrapX,
                                 bool wrapY) = 0;
    virtual void CopyRowsToBackup(int32_t index, int32_t count, int32_t rows);
    virtual void RestoreAlphaRows(int32_t index, int32_t count, int32_t rows);
    virtual void RefreshThumbnail();
    virtual void UploadThumbnail() = 0;
    virtual void AlphaTimesOneMinusMask(int32_t index, int32_t count, int32_t rows,
                                        const float* mask, int32_t maskGap) = 0;
    virtual void AlphaTimesMask(int32_t index, int32_t count, int32_t rows, const float* mask,
                                int32_t maskGap) = 0;
    // What MergeInto does once, before any pixel changes (the thumbnail, the overlap, the
    // rule and the target's content flag), as a plan for the pixels; false when the layer
    // changes none. MergeInto runs the plan over all rows; the picture runs the plans of its
    // whole stack band by band.
    virtual bool PlanMerge(c_QvlLayer* target, QvlMergePlan* plan);

    // Plain operations.
    void SetName(const char* text);
    const char* GetName() const { return name; }
    c_QvlPic* GetPic() const { return pic; }
    c_QvlLayer* GetNext() const { return above; }
    void Show();
    void Hide();
    void ToggleVisible();
    bool IsHidden() const { return visible == 0; }
    int32_t GetKind() const { return kind; }
    void GetDataRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h) const;
    void GetSize(int32_t* w, int32_t* h) const;
    void SetBlendMode(int32_t mode);
    void* GetPixels() const;
    void SetChanged(bool flag);
    void SetHeaderChanged(bool flag) { headerChanged = flag ? 1 : 0; }
    void SetBlank(bool flag) { blank = flag ? 1 : 0; }
    bool IsBlank();
    bool MoveInStack(int32_t code);
    c_QvlLayer* FindPrevOfKind(int32_t kind) const;
    c_QvlLayer* FindNextOfKind(int32_t kind, bool visibleOnly) const;
    // Links this unlinked layer directly above or below a layer of a stack.
    void LinkAbove(c_QvlLayer* anchor);
    void LinkBelow(c_QvlLayer* anchor);

    // Rectangles, backup and blocks (QvlLayerRect.cpp).
    void AddChangedRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void ApplyAlphaLock();
    KivHandle GetBackup();
    bool HasBackup() const { return backup != nullptr; }
    void DropBackup();
    void SyncBackupRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void CommitChanges();
    void RestoreRowsFromBackup(int32_t index, int32_t count, int32_t rows);
    KivHandle CopyDirtyRect() const;
    void PutRect(int32_t x, int32_t y, KivHandle block, int32_t w, int32_t h);
    void GetPixelAt(float x, float y, float* r, float* g, float* b, float* a) const;
    void GetMaskBounds(int32_t* x, int32_t* y, int32_t* w, int32_t* h) const;
    void AlphaTimesMaskRect(int32_t x, int32_t y, int32_t w, int32_t h, c_QvlLayer* mask);
    void AlphaTimesOneMinusMaskRect(int32_t x, int32_t y, int32_t w, int32_t h, c_QvlLayer* mask);

    // Geometry (QvlLayerGeometry.cpp) and format (QvlLayerConvert.cpp). They work on the
    // whole buffer; the picture unpacks a packed layer around them. Each leaves the layer as
    // it was when it cannot get a new buffer.
    // Resample, and mark the layer changed.
    void ScaleTo(int32_t w, int32_t h);
    // Resample to the size times the factors, truncated; false for a result below 1 x 1.
    bool ScaleBy(double factorX, double factorY);
    // Quarter turns clockwise (y down): code AND 3.
    void Turn(int32_t code);
    // Bit 0 mirrors left-right, bit 1 top-bottom.
    void Flip(int32_t bits);
    // Moves every pixel by (dx, dy) with wrap-around.
    void Scroll(int32_t dx, int32_t dy);
    // Adds (positive) or cuts (negative) margins; false, and nothing changed, when the new
    // size would be below 1 x 1. New pixels take the clear value (float mono) or zero bytes.
    bool ChangeCanvas(int32_t left, int32_t right, int32_t top, int32_t bottom);
    // Float to 8-bit (only n = 1): each value becomes a byte, rounded and clamped (NaN 0);
    // four components become one QvlRgba8Word per pixel.
    void ConvertTo8Bit(int32_t n);
    // Copies the source's stored rect into this layer at its picture position (this layer
    // starting at (0, 0)), clipped to both buffers: equal formats as they are, float into
    // 8-bit as ConvertTo8Bit does.
    void CopyFrom(const c_QvlLayer* source);

    // Merging (QvlLayerMerge.cpp).
    // The stored rect (on an unowned merge target, its merge window); not while packed.
    void SetStoredRect(int32_t x, int32_t y, int32_t w, int32_t h);
    // The stored rect for an unowned or packed layer, otherwise the data rect.
    void GetStoredRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h) const;
    // Gives the overlap of the data rect with the target's window (clipped to the target's
    // buffer), false when there is none; refreshes the thumbnail over it and uploads it.
    bool GetMergeOverlap(c_QvlLayer* target, QvlMergeOverlap* out);

    // Thumbnails (QvlLayerThumb.cpp). For a buffer whose pixels changed only inside the
    // rectangle (buffer coordinates) since the thumbnail was last refreshed: resamples the
    // thumbnail pixels that read it, or the whole thumbnail (RefreshThumbnail) when it was
    // not last sampled whole from this buffer, geometry and picture.
    void RefreshThumbnailIn(int32_t x, int32_t y, int32_t w, int32_t h);

    // Layer files (QvlLayerFile.cpp): "<id as 10 digits>.LayHead" and ".LayMap" in the
    // current folder.
    // Writes the header records at handle start + offset: with the id record when asked
    // (the native picture file), with the thumbnail record when asked (the layer header
    // file; by default exactly when there is no id). Returns the end offset of what it wrote,
    // or 0 when the handle could not grow or the layer is of a kind that cannot be read back.
    uint32_t WriteHeader(KivHandle h, uint32_t offset, bool withId);
    uint32_t WriteHeader(KivHandle h, uint32_t offset, bool withId, bool withThumbnail);
    // Whether a reader can make this layer again: kinds 1, 2, 3, 5, 6 in float or no format.
    bool IsStorable() const;
    // Reads the pixel map into a layer without pixels. A missing map of a layer that has a
    // pixel format gives it empty pixels and marks it mapMissing; one whose size is not the
    // data rect's marks it mapDamaged.
    void LoadPixels();
    // The pixel map of the current folder as LoadPixels takes it: the whole buffer of the
    // data rect, else null.
    KivHandle ReadWholeMap() const;
    // Whether LoadPixels would find its pixels whole in the current folder: true too for a
    // layer that has no map to read.
    bool MapReadsWhole() const;
    // Writes what changed (map first, then header), packing first, the two files committed
    // together (QvlFileCommit.h); with unload the pixels are freed afterwards. False, with the
    // pixels and the changed bytes kept, when a write failed or the layer cannot be stored.
    bool Save(bool unload);
    // Save in two halves, for a picture that commits all its files at once: StageSave writes
    // what changed as staged files of the commit; FinishSave, told whether the commit held,
    // then clears the changed bytes and frees the pixels (with unload), or keeps everything.
    // Given heldByFolder, a layer one of whose files a folder stands in the way of stages
    // nothing, notes that as the failure, sets it and returns true.
    bool StageSave(class QvlFileCommit* commit, bool* heldByFolder = nullptr);
    void FinishSave(bool committed, bool unload);
    // Deletes both files from the picture's folder.
    void DeleteFiles();
    // The factory: a new unowned, packed layer without pixels, or null for a header that
    // is damaged, of a kind no reader makes, or of a geometry the memory budget refuses.
    static std::unique_ptr<c_QvlLayer> ParseHeader(const void* records, uint32_t length);
    // ParseHeader of the bytes of a layer header file, null unless they are whole as the
    // writer leaves them: a run of whole records holding every record a saved header holds.
    static std::unique_ptr<c_QvlLayer> ParseHeaderFile(const void* bytes, uint32_t length);
    // ParseHeaderFile of the header file of an id in the current folder; the id is the file's.
    static std::unique_ptr<c_QvlLayer> LoadHeaderFile(uint32_t id);
    // What stands for a layer whose header file could not be read: a colour layer of the
    // given full size without pixels, marked headDamaged.
    static std::unique_ptr<c_QvlLayer> DamagedStandIn(uint32_t id, int32_t w, int32_t h);
    // Whether the layer's files on disk are damaged and must stay as they are (it holds no
    // pixels that could replace them).
    bool KeepsDamagedFiles() const { return (mapDamaged || headDamaged) && !pixels; }
    // The folder that stands where the layer's map belongs in the current folder, as a Mac
    // Roman path; empty when none does.
    std::string FolderInPlaceOfMap() const;
    // Whether the folder at `folderPath` (a real path) holds its files as this run last read
    // or wrote them, each judged by its bytes; a file it never had is not judged.
    bool HoldsItsFilesAt(const std::string& folderPath) const;

    // Bytes of one pixel in the current format (0 without a format).
    int32_t PixelBytes() const { return components * bytesPerComponent; }
    // Bytes the buffer must hold for width x height pixels, computed in 64 bits.
    uint64_t BufferBytes() const;
    // Whether a handle holds a whole width x height buffer of the current format.
    bool HoldsBuffer(KivHandle h) const;

protected:
    // Copies every field; the handles and links of the copy start empty.
    c_QvlLayer(const c_QvlLayer& src);
    // The part of cloning every class shares: id 0, no backup, no thumbnail, changed.
    void ResetCloneState();
    // Gives a fresh copy the source's pixels; deletes the copy and returns null on failure.
    std::unique_ptr<c_QvlLayer> FinishClone(std::unique_ptr<c_QvlLayer> copy) const;
    // Allocates w x h pixels of `bytesPerPixel` and records the data rect; false when refused.
    bool AllocateBuffer(int32_t x, int32_t y, int32_t w, int32_t h, int32_t bytesPerPixel);
    // Empty pixels in the current format, as clearing leaves them: one pixel of packed
    // content at (0, 0), a wax layer (never packed) its whole buffer; false when refused.
    bool TakeEmptyPixels();
};

// Gives each class its clone: a copy by the class's own copy constructor, finished by
// c_QvlLayer::FinishClone. A class names it as its direct base and befriends it.
template <class Self, class Base> class QvlLayerOf : public Base {
public:
    std::unique_ptr<c_QvlLayer> Clone() const override {
        return this->FinishClone(
            std::unique_ptr<c_QvlLayer>(new Self(static_cast<const Self&>(*this))));
    }

protected:
    QvlLayerOf() = default;
    QvlLayerOf(const QvlLayerOf&) = default;
};

// Four floats per pixel; its one field of its own is the alpha lock.
class c_QvlLayer_Gfx : public QvlLayerOf<c_QvlLayer_Gfx, c_QvlLayer> {
    friend QvlLayerOf;

public:
    int32_t alphaLock = 0; // painting keeps the alpha the backup holds

    c_QvlLayer_Gfx();
    void Pack(bool pack) override;
    // Packs the pixels of a w x h buffer it does not hold, as Pack(true) packs that buffer held
    // as its own; no pixel outside the rectangle (x, y, cw, ch), which may reach past the
    // buffer, may be content. When `take` is set or the content fills the buffer, the layer
    // takes *buffer (left null) and packs it in place; otherwise it keeps a packed copy, found
    // and copied on the worker pool. False, and no pixels, when memory runs out.
    bool PackFrom(KivHandle* buffer, int32_t w, int32_t h, int32_t x, int32_t y, int32_t cw,
                  int32_t ch, bool take);
    void AllocatePixels(int32_t x, int32_t y, int32_t w, int32_t h) override;
    uint8_t* WriteExtraChunk(KivHandle h, uint8_t* pos) override;
    void ReadExtraChunk(const void* records, uint32_t length) override;
    void ApplyCurve(int32_t n, const float* table) override;
    void MergeInto(c_QvlLayer* target) override;
    void ConvertFrom(c_QvlLayer* source, bool useR, bool useG, bool useB, bool useA) override;
    void Clear() override;
    void Resample(int32_t w, int32_t h) override;
    void SeparableFilter(int32_t n, const double* weights, KivHandle scratchRow, bool wrapX,
                         bool wrapY) override;
    bool PlanMerge(c_QvlLayer* target, QvlMergePlan* plan) override;
    // Pixels without clearing them, for a composite whose every row is written before it is
    // read; otherwise as AllocatePixels. A handle of exactly w x h pixels given as reuse is
    // taken as the buffer (and freed when it is not taken).
    void AllocateUncleared(int32_t x, int32_t y, int32_t w, int32_t h, KivHandle reuse = nullptr);
    void CopyRowsToBackup(int32_t index, int32_t count, int32_t rows) override;
    void RestoreAlphaRows(int32_t index, int32_t count, int32_t rows) override;
    void RefreshThumbnail() override;
    void UploadThumbnail() override;
    void AlphaTimesOneMinusMask(int32_t index, int32_t count, int32_t rows, const float* mask,
                                int32_t maskGap) override;
    void AlphaTimesMask(int32_t index, int32_t count, int32_t rows, const float* mask,
                        int32_t maskGap) override;
    // Takes an image record of format 1, 2 or 5 (format 5's handle is taken over, the
    // others' freed); false, and nothing changed, for another format or a short buffer.
    virtual bool SetFromImage(KivImage* image);

protected:
    c_QvlLayer_Gfx(const c_QvlLayer_Gfx&) = default;
};

// One float per pixel: the base of every mono kind.
class c_QvlLayer_MonoComp_NoType : public QvlLayerOf<c_QvlLayer_MonoComp_NoType, c_QvlLayer> {
    friend QvlLayerOf;

public:
    c_QvlLayer_MonoComp_NoType();
    void Pack(bool pack) override;
    void AllocatePixels(int32_t x, int32_t y, int32_t w, int32_t h) override;
    uint8_t* WriteExtraChunk(KivHandle h, uint8_t* pos) override;
    void ReadExtraChunk(const void* records, uint32_t length) override;
    void MergeInto(c_QvlLayer* target) override;
    void ConvertFrom(c_QvlLayer* source, bool useR, bool useG, bool useB, bool useA) override;
    void Clear() override;
    void Resample(int32_t w, int32_t h) override;
    void SeparableFilter(int32_t n, const double* weights, KivHandle scratchRow, bool wrapX,
                         bool wrapY) override;
    void UploadThumbnail() override {}
    bool PlanMerge(c_QvlLayer* target, QvlMergePlan* plan) override;
    void AlphaTimesOneMinusMask(int32_t, int32_t, int32_t, const float*, int32_t) override {}
    void AlphaTimesMask(int32_t, int32_t, int32_t, const float*, int32_t) override {}
    // What a mono layer does to composite rows; nothing unless a kind says otherwise.
    virtual void ApplyToRgbaRows(QvlRgbaPixel* target, int32_t targetGap, const float* own,
                                 int32_t ownGap, int32_t w, int32_t rows, float opacity);

protected:
    c_QvlLayer_MonoComp_NoType(const c_QvlLayer_MonoComp_NoType&) = default;
};

class cQvl_Layer_Mask : public QvlLayerOf<cQvl_Layer_Mask, c_QvlLayer_MonoComp_NoType> {
    friend QvlLayerOf;

public:
    cQvl_Layer_Mask();
    void AllocatePixels(int32_t x, int32_t y, int32_t w, int32_t h) override;

protected:
    cQvl_Layer_Mask(const cQvl_Layer_Mask&) = default;
};

// Protected areas are 1.0. Never cropped: its stored rect and full size always cover it.
class c_QvlLayer_Wax : public QvlLayerOf<c_QvlLayer_Wax, cQvl_Layer_Mask> {
    friend QvlLayerOf;

public:
    c_QvlLayer_Wax();
    void Pack(bool pack) override;
    void AllocatePixels(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void ApplyToRgbaRows(QvlRgbaPixel* target, int32_t targetGap, const float* own, int32_t ownGap,
                         int32_t w, int32_t rows, float opacity) override;

protected:
    c_QvlLayer_Wax(const c_QvlLayer_Wax&) = default;
};

// Filled with repeated ramps 0, 0.0001, 0.0002 ... about 1.0, then 0 again.
class c_QvlLayer_Texture : public QvlLayerOf<c_QvlLayer_Texture, c_QvlLayer_MonoComp_NoType> {
    friend QvlLayerOf;

public:
    c_QvlLayer_Texture();
    void AllocatePixels(int32_t x, int32_t y, int32_t w, int32_t h) override;

protected:
    c_QvlLayer_Texture(const c_QvlLayer_Texture&) = default;
};

// Rewrites the composite below it through its filter object; its pixels are the coverage.
class c_QvlLayer_Filter : public QvlLayerOf<c_QvlLayer_Filter, cQvl_Layer_Mask> {
    friend QvlLayerOf;

public:
    int32_t filterType = 0; // QvlFilterType, 0 none
    std::unique_ptr<cQvl_LayAux_Filter> filter;

    c_QvlLayer_Filter();
    ~c_QvlLayer_Filter() override;
    void AllocatePixels(int32_t x, int32_t y, int32_t w, int32_t h) override;
    // Record 0x20004: the type, the filter's parameters and the background. Null when the
    // handle could not grow: the layer's save must then fail.
    uint8_t* WriteExtraChunk(KivHandle h, uint8_t* pos) override;
    void ReadExtraChunk(const void* records, uint32_t length) override;
    void GetExtraMargins(int32_t* left, int32_t* right, int32_t* top, int32_t* bottom) override;
    // Nothing without a filter object; otherwise the mono merge, which hands the overlap to
    // ApplyToRgbaRows.
    void MergeInto(c_QvlLayer* target) override;
    bool PlanMerge(c_QvlLayer* target, QvlMergePlan* plan) override;
    void ApplyToRgbaRows(QvlRgbaPixel* target, int32_t targetGap, const float* own, int32_t ownGap,
                         int32_t w, int32_t rows, float opacity) override;
    // Gives a layer without coverage pixels a full-effect coverage (all 0).
    virtual void AllocateCoverage();

    // A new type replaces the filter object by the registered factory's one with default
    // parameters (none for an unknown type or without a factory); the same type keeps it.
    void SetFilterType(int32_t type);

protected:
    // The copy gets its own filter object with the same parameters.
    c_QvlLayer_Filter(const c_QvlLayer_Filter& src);
};

// A new empty layer of a kind (kQvlLayerMono .. kQvlLayerSelection); null for another
// number. The one place that maps kinds to classes.
std::unique_ptr<c_QvlLayer> QvlNewLayerOfKind(int32_t kind);

// Outline codes, by the smallest and largest value around a pixel; the first that holds.
enum QvlOutlineCode : uint8_t {
    kQvlOutlineNone = 0,
    kQvlOutlineOuter = 64,  // straddles 1: the outer edge of any selection
    kQvlOutlineHalf = 128,  // straddles 0.5
    kQvlOutlineInner = 255, // straddles 0: the edge of the fully selected area
};

// Kept beside the stack; 0 selected, 1 not selected; new pixels select nothing.
class cQvl_Layer_Selection : public QvlLayerOf<cQvl_Layer_Selection, cQvl_Layer_Mask> {
    friend QvlLayerOf;

public:
    cQvl_Layer_Selection();
    void AllocatePixels(int32_t x, int32_t y, int32_t w, int32_t h) override;
    // Writes the outline codes (kQvlOutline*) of a rectangle into target, a layer of the
    // same size with one byte per pixel; the rectangle is clipped to the canvas. Nothing
    // happens for a hidden or packed selection, or a target without unpacked pixels.
    virtual void BuildOutlineMap(c_QvlLayer* target, int32_t x, int32_t y, int32_t w, int32_t h);

protected:
    cQvl_Layer_Selection(const cQvl_Layer_Selection&) = default;
};
