// A picture's folder inside the portfolio folder, and saving the picture into it: the
// header as "Pic.Head", then each layer's own files.
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"

#include "foundation/KivFil.h"

bool c_QvlPic::EnterFolder(bool create) {
    if (!portfolio || !portfolio->EnterPortfolioFolder(create)) return false;
    std::string path;
    BuildFolderPath(&path);
    return KivFil_ChangeDir(path.c_str(), create);
}

bool c_QvlPic::Save(QvlSaveLayers layers, QvlUnload unload) {
    UpdateBlankFlag();
    const bool dropPixels = unload == QvlUnload::kUnload;
    if (dropPixels) DeleteThumbnailTextures();
    if (!EnterFolder(true)) return false;
    if (dirty) {
        KivHandle h = KivHandle_AllocZeroed(1024);
        if (!h) return false;
        const uint32_t end = WriteHeader(h, 0, true);
        const bool written = end > 0 && KivHandle_Resize(h, end) && KivFil_WriteFile(h, "Pic.Head");
        KivHandle_Free(&h);
        // Still dirty after a failed write, so that the next save tries again.
        if (!written) return false;
        dirty = 0;
    }
    if (layers == QvlSaveLayers::kSkip) return true;
    bool all = true;
    for (c_QvlLayer* l = bottomLayer; l; l = l->above) all = l->Save(dropPixels) && all;
    if (selectionLayer) all = selectionLayer->Save(dropPixels) && all;
    return all;
}
