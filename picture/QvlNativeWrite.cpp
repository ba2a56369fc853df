// Whole-picture write: the native file of a portfolio picture with its name and layer ids,
// for whole-picture undo steps, the savepoint and the clipboard.
#include "picture/QvlExport.h"
#include "picture/QvlWholePicture.h"

#include "foundation/KivFil.h"
#include "host/HostFiles.h"
#include "host/HostText.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"

namespace {

// The exporter's paper layer belongs to one export; none survives a whole-picture write.
void DropPaperLayer(cQvl_Export* exporter) {
    delete exporter->paperLayer;
    exporter->paperLayer = nullptr;
}

} // namespace

std::string QvlWholePicture_PathHere(const char* name) {
    while (name && *name == '/') ++name;
    return name && *name ? KivHost_ResolvePath(name) : std::string();
}

std::string QvlWholePicture_SavepointPath(c_QvlPic* pic, bool create) {
    if (!pic || !pic->EnterFolder(create) || !KivFil_ChangeDir("Savepoints", create)) return {};
    return KivHost_CurrentFolder() + "/1.qvlp";
}

bool QvlWholePicture_Write(cQvl_Export* exporter, c_QvlPic* pic, const std::string& path,
                           bool withoutPixels) {
    if (!exporter || !pic || path.empty()) return false;
    exporter->pic = pic;
    KivHandle_Free(&exporter->output);
    DropPaperLayer(exporter);
    c_QvlLayer* current = pic->currentLayer;
    const bool hidden = current && current->IsHidden();
    // Packs every layer; the current one is unpacked again below.
    const bool built = exporter->WriteNative(pic->name, withoutPixels) != 0;
    if (current) {
        pic->SetCurrentLayer(current);
        if (hidden) current->Hide();
    }
    DropPaperLayer(exporter);
    bool written = false;
    if (built && exporter->output)
        written = KivHost_WriteWholeFile(path, KivHandle_Ptr<void>(exporter->output),
                                         KivHandle_GetSize(exporter->output));
    KivHandle_Free(&exporter->output);
    if (pic->currentLayer) pic->currentLayer->Pack(false);
    return written;
}

bool cQvl_Export::WriteNativeFile(c_QvlPic* picture, const char* name, bool withoutPixels) {
    if (!picture) return false;
    const std::string path =
        name ? QvlWholePicture_PathHere(name) : QvlWholePicture_SavepointPath(picture, true);
    return QvlWholePicture_Write(this, picture, path, withoutPixels);
}
