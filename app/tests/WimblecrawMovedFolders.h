// The folders of a running program moved from under it (a clean-up, a sync tool, a restore):
// what a test moves, and every entry of a tree to tell that nothing was written into it.
#pragma once

#include "host/testing/KivTestHome.h"

#include <filesystem>
#include <map>
#include <string>

// Every entry under `root`, by its path below it, to its bytes ("(folder)" for a folder).
inline std::map<std::string, std::string> KivTest_Tree(const std::string& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
        tree[it->path().lexically_relative(root).string()] =
            it->is_directory(ec) ? std::string("(folder)") : KivTestHome::Get(it->path());
    return tree;
}

// The folders a test moves away and back, under ~/.local/share.
struct KivMovedFolder {
    const char* what;
    const char* folder; // the folder that moves
};
constexpr KivMovedFolder kKivMovedStuff = {"the drawings' folder's parent moved",
                                           "Kivlane/Wimblecraw_Stuff"};
constexpr KivMovedFolder kKivMovedKivlane = {"the folder of the drawings and the data moved",
                                             "Kivlane"};
