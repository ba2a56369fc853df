// A throw-away home folder for tests that touch the standard folders: HOME and the XDG
// variables point into a fresh temporary folder, KIV_DATA_DIR at its Data/, and the host's
// current folder is put back afterwards. The real home folder is never touched.
#pragma once

#include "host/HostText.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A new empty folder under $TMPDIR (or /tmp); "" when none can be made.
inline std::string KivTest_MakeTempFolder(const char* stem) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + ".XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

class KivTestHome {
public:
    KivTestHome() : savedFolder_(KivHost_CurrentFolder()) {
        root_ = KivTest_MakeTempFolder("kivhome");
        setenv("HOME", root_.c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ + "/.config").c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        unsetenv("XDG_PICTURES_DIR");
        setenv("KIV_DATA_DIR", (root_ + "/Data").c_str(), 1);
        KivHost_SetCurrentFolder(root_);
    }
    ~KivTestHome() {
        KivHost_SetCurrentFolder(savedFolder_);
        std::error_code ec;
        // Folders a test made read-only must be writable again to be removed.
        for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        }
        std::filesystem::remove_all(root_, ec);
    }
    const std::string& Root() const { return root_; }
    std::string Path(const std::string& rel) const { return root_ + "/" + rel; }

    static void Put(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // What a path is, without following a link: its kind and permission bits, and its link
    // target, its bytes or (for a folder) its entries with their bytes.
    static std::string Describe(const std::string& path) {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(path, ec);
        const std::string perms = std::to_string(int(st.permissions()));
        if (fs::is_symlink(st)) return "link to " + fs::read_symlink(path, ec).string();
        if (fs::is_directory(st)) {
            std::string entries = "folder " + perms + ":";
            for (const auto& e : fs::directory_iterator(path, ec))
                entries += " " + e.path().filename().string() + "=" + Get(e.path());
            return entries;
        }
        if (fs::is_regular_file(st)) return "file " + perms + ": " + Get(path);
        return "nothing";
    }

private:
    std::string savedFolder_;
    std::string root_;
};
