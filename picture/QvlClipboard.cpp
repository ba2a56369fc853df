// The clipboard singleton and its file: written whole after every copy, read back by every
// paste, removed at quit. The file comes back from a folder the user can write to, so it is
// read as outside input (the native reader checks every length) and a damaged one gives
// nothing.
#include "picture/QvlClipboard.h"

#include "foundation/KivFil.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"

#include <utility>

namespace {

kiv::tool::qvl::Clipboard* gClipboard = nullptr;

const char* const kStuffFolder = "DuvaruzOdazodi_Stuff";
const char* const kClipboardFolder = "Clipboard";
const char* const kFileName = "current.qvlp";

// The native reader's picture with its layers in file order, the top one current.
std::unique_ptr<c_QvlPic> BuildPicture(cQvl_Import& importer) {
    std::unique_ptr<c_QvlPic> pic = std::move(importer.pic);
    std::vector<std::unique_ptr<c_QvlLayer>> layers = std::move(importer.layers);
    importer.layers.clear();
    if (!pic || layers.empty()) return nullptr;
    for (std::unique_ptr<c_QvlLayer>& l : layers) {
        l->SetChanged(true);
        pic->InsertLayer(l.release(), kQvlInsertAbove);
    }
    pic->paperR = importer.paperR;
    pic->paperG = importer.paperG;
    pic->paperB = importer.paperB;
    pic->paperOn = importer.paperOn;
    return pic;
}

} // namespace

const char kQvlClipboardNoMemory[] = "\xA4\xA4"
                                     "HLThere is not enough free memory\r"
                                     "to paste into this picture.";
const char kQvlClipboardWriteFailed[] = "\xA4\xA4"
                                        "HLThe clipboard file could not be written.\r"
                                        "The copy is kept in memory\r"
                                        "until the next copy or quit.";

namespace kiv::tool::qvl {

Clipboard::Clipboard() = default;

Clipboard* Clipboard::Get() {
    if (!gClipboard) gClipboard = new Clipboard;
    return gClipboard;
}

void Clipboard::Delete() {
    delete gClipboard;
}

Clipboard::~Clipboard() {
    if (gClipboard == this) gClipboard = nullptr;
    picture_.reset();
    RemoveFolder(true);
}

bool Clipboard::HasContent() {
    if (picture_) hasContent_ = 1;
    return hasContent_ != 0;
}

bool Clipboard::Set(std::unique_ptr<c_QvlPic> pic) {
    if (!pic) return false;
    picture_ = std::move(pic);
    return Store();
}

bool Clipboard::Store() {
    if (!picture_) return true;
    if (!SaveToFile()) return false;
    picture_.reset();
    return true;
}

bool Clipboard::SaveToFile() {
    if (!picture_ || !EnterFolder(true)) return false;
    const bool ok = exporter_.WriteNativeFile(picture_.get(), kFileName, false);
    exporter_.pic = nullptr;
    if (ok) {
        hasContent_ = 1;
    } else {
        // An older file must not come back in place of this copy.
        KivFil_RemoveSingle(kFileName);
    }
    return ok;
}

std::unique_ptr<c_QvlPic> Clipboard::Take() {
    if (picture_) return std::move(picture_);
    if (!EnterFolder(false)) return nullptr;
    KivHandle image = KivFil_ReadFile(kFileName);
    if (!image) return nullptr;
    importer_.SetFileImage(image);
    const bool ok = importer_.ReadNative() != 0;
    importer_.SetFileImage(nullptr);
    std::unique_ptr<c_QvlPic> pic = ok ? BuildPicture(importer_) : nullptr;
    importer_.layers.clear();
    importer_.pic.reset();
    return pic;
}

void Clipboard::Hold(std::unique_ptr<c_QvlPic> pic) {
    picture_ = std::move(pic);
}

bool Clipboard::EnterFolder(bool create) {
    if (!KivFil_SelectFolder(kKivFolder_Documents, create)) return false;
    return KivFil_ChangeDir(kStuffFolder, create) && KivFil_ChangeDir(kClipboardFolder, create);
}

void Clipboard::RemoveFolder(bool alsoFolder) {
    // Only after entering the real folder, so the deletes can never aim anywhere else.
    if (!EnterFolder(false)) return;
    KivFil_RemoveStaleTemporaries();
    KivFil_RemoveSingle(kFileName);
    if (!alsoFolder || !KivFil_SelectFolder(kKivFolder_Documents, false) ||
        !KivFil_ChangeDir(kStuffFolder, false))
        return;
    // Removed only when empty: anything the user put there stays.
    KivFil_RemoveSingle(kClipboardFolder);
}

} // namespace kiv::tool::qvl
