// What the start needs of the Data folder, checked before the home is touched. Both bitmap
// fonts are needed: without font.jpg no menu, message or question shows a word (a full disk's
// Quit Anyway could not be told from Try Again), and without icons.jpg every tool and colour
// button of the panels, the only way to choose them, is an empty square. The textures and the
// sounds have stand-ins (generated frames, silence): each one missing is told once and the
// program runs on. The strips the check decoded are kept for the fonts, so that each is read
// and decoded once per start.
#include "app/WimblecrawApp.h"

#include "foundation/KivFil.h"
#include "host/HostFiles.h"
#include "host/HostFolders.h"
#include "host/HostInstance.h"
#include "platform/KivGrund.h"
#include "ui/KivFont.h"

#include <cstdio>

namespace wimblecraw {

namespace {

struct NeededStrip {
    const char* name;
    int32_t cells;
    const char* without; // what the user would not see
};

std::string PathInData(const std::string& folder, const char* name) {
    return folder + "/" + name;
}

// The text font's strip, then the icon font's.
constexpr int kFontCount = 2;
constexpr const char* kStripNames[kFontCount] = {"font.jpg", "icons.jpg"};

// What the start's check decoded, until the fonts are cut from it.
KivGlyphStrip gCheckedStrips[kFontCount];
bool gStripsKept = false;

void ForgetCheckedStrips() {
    for (KivGlyphStrip& strip : gCheckedStrips) strip = {};
    gStripsKept = false;
}

// Decodes both strips of `folder` into `strips`; answers those that cannot serve.
std::vector<DataFileLack> CheckStrips(const std::string& folder,
                                      KivGlyphStrip (&strips)[kFontCount]) {
    const NeededStrip kStrips[kFontCount] = {
        {kStripNames[0], KivFont_TextCellCount(), "no menu, message or question could show a word"},
        {kStripNames[1], kKivIconFontCells, "no tool or colour button could show its icon"},
    };
    std::vector<DataFileLack> lacking;
    for (int i = 0; i < kFontCount; ++i) {
        const NeededStrip& s = kStrips[i];
        strips[i] = KivFont_DecodeStrip(KivFil_ReadHostPath(PathInData(folder, s.name)));
        if (strips[i].cells >= s.cells) continue;
        lacking.push_back({s.name, DataFileTrouble(folder, s.name), s.without});
    }
    return lacking;
}

} // namespace

const char* DataFileTrouble(const std::string& folder, const char* name) {
    return KivHost_Exists(PathInData(folder, name)) ? "cannot be read or is damaged" : "is missing";
}

std::vector<DataFileLack> FontsLackingIn(const std::string& folder) {
    KivGlyphStrip strips[kFontCount];
    return CheckStrips(folder, strips);
}

bool DataFolderServesTheStart() {
    const std::string folder = KivHost_DataFolder();
    const std::vector<DataFileLack> lacking = CheckStrips(folder, gCheckedStrips);
    if (lacking.empty()) {
        gStripsKept = true;
        return true;
    }
    ForgetCheckedStrips();
    std::string box = "Wimblecraw cannot start: in its Data folder\n" + folder + "\n";
    for (const DataFileLack& l : lacking) {
        std::fprintf(stderr,
                     "wimblecraw: %s in the Data folder %s %s: %s, so the program does not "
                     "start\n",
                     l.name, folder.c_str(), l.trouble, l.without);
        box += std::string(l.name) + " " + l.trouble + ": " + l.without + ".\n";
    }
    box += "Install the program again with its whole Data folder.";
    std::fprintf(stderr, "wimblecraw: install the program again with its whole Data folder\n");
    (void)KivHost_TellInBox("Wimblecraw", box.c_str(), true);
    return false;
}

void LoadFontStrips(cKiv_Font* text, cKiv_Font* icons) {
    KivFil_SelectFolder(kKivFolder_Data);
    cKiv_Font* const fonts[kFontCount] = {text, icons};
    for (int i = 0; i < kFontCount; ++i) {
        if (!fonts[i]) continue;
        if (gStripsKept)
            fonts[i]->LoadGlyphTextures(gCheckedStrips[i]);
        else
            fonts[i]->LoadGlyphTextures(kStripNames[i]);
    }
    ForgetCheckedStrips(); // the cells are cut: the strips' memory goes back
}

void TellDataFileLacking(const char* name, const char* instead) {
    const std::string folder = KivHost_DataFolder();
    std::fprintf(stderr, "wimblecraw: %s in the Data folder %s %s: %s\n", name, folder.c_str(),
                 DataFileTrouble(folder, name), instead);
}

} // namespace wimblecraw
