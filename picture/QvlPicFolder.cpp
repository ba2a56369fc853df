// The picture's folder name: "/", the picture name made safe for a file name, "_" and the
// picture's number; and the name and number read back from such a folder name.
#include "picture/QvlPic.h"

#include "foundation/KivFil.h"
#include "foundation/KivStr.h"
#include "foundation/KivFileName.h"
#include "host/HostFiles.h"
#include "host/HostText.h"
#include "picture/QvlPortfolio.h"

#include <algorithm>
#include <cstring>

namespace {

// The digits after the text's last '_', or null when that is not a run of at least one
// decimal digit reaching the end.
const char* NumberSuffix(const char* text) {
    const char* u = std::strrchr(text, '_');
    if (!u || !u[1]) return nullptr;
    for (const char* p = u + 1; *p; ++p)
        if (*p < '0' || *p > '9') return nullptr;
    return u + 1;
}

std::string LastComponent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void c_QvlPic::SetNameFromFolder(const char* text) {
    if (!text || !text[0]) text = "NoName";
    const char* digits = NumberSuffix(text);
    const size_t whole = digits ? size_t(digits - 1 - text) : std::strlen(text);
    const size_t n = std::min(whole, size_t(kQvlPicNameLength));
    std::memcpy(name, text, n);
    name[n] = 0;
}

int32_t c_QvlPic::NumberOfFolder(const char* text) {
    if (!text) return 0;
    const char* digits = NumberSuffix(text);
    // More than nine digits would not fit the number; such a folder counts as unnumbered.
    if (!digits || std::strlen(digits) > 9) return 0;
    return int32_t(std::strtol(digits, nullptr, 10));
}

void c_QvlPic::SetNumberFromFolder(const char* text) {
    if (const int32_t v = NumberOfFolder(text); v != 0) number = v;
}

std::string c_QvlPic::GetFolderName() const {
    if (!folderName) return std::string();
    const char* p = KivHandle_Ptr<const char>(folderName);
    return std::string(p, strnlen(p, KivHandle_GetSize(folderName)));
}

std::string c_QvlPic::ShownFolderPath() {
    if (!portfolio || !portfolio->EnterPortfolioFolder(false)) return GetFolderName();
    return KivHost_Utf8ToMacRoman(KivHost_CurrentFolder()) + GetFolderName();
}

std::string c_QvlPic::FolderNameFor(int32_t folderNumber) const {
    char safe[kQvlPicNameLength + 1];
    std::memcpy(safe, name, sizeof(safe));
    safe[kQvlPicNameLength] = 0;
    KivText_SanitiseFileName(safe);
    return std::string(safe) + "_" + std::to_string(folderNumber);
}

bool c_QvlPic::BuildFolderPath(std::string* out) {
    const std::string path = "/" + FolderNameFor(number);
    const std::string old = GetFolderName();
    const std::string from = LastComponent(old), to = LastComponent(path);
    bool adopt = true;
    if (!old.empty() && from != to) {
        const bool plainName = !from.empty() && from != "." && from != "..";
        // A folder that is there but would not move keeps its name, or the picture would
        // leave its files behind in it.
        if (plainName && !KivFil_MoveFile(from.c_str(), to.c_str()) && KivFil_Exists(from.c_str()))
            adopt = false;
    } else if (!old.empty()) {
        adopt = false; // the same folder: nothing changes
    }
    if (adopt) {
        KivHandle h = KivStr_DupToHandle(path.c_str());
        if (h) {
            KivHandle_Free(&folderName);
            folderName = h;
        }
    }
    const std::string now = folderName ? GetFolderName() : path;
    if (out) *out = now;
    return LastComponent(now) == to;
}
