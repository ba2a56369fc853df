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
