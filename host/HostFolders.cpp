/*
 * Resolves host folders by trying the environment first, then falling back to the password
 * database, the user-dirs.dirs file or the place of the executable. KivHost_StandardFolder picks a
 * resolver by kind; the XDG helpers build on KivHost_HomeFolder, and the Data folder builds on
 * KivHost_ExecutableFolder. An empty string means the folder could not be worked out, and it
 * passes up through the callers. The one piece of shared state is the home override for tests.
 */
#include "host/HostFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Folds an unset variable into an empty one, since building a std::string from null is undefined.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The size test keeps the root folder: "/" stays "/", while "/home/a//" becomes "/home/a".
std::string Trimmed(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// An XDG base variable: used only when it holds an absolute path, as the XDG rules say.
std::string XdgBase(const char* var, const char* homeRelativeDefault) {
    const std::string v = Env(var);
    if (!v.empty() && v[0] == '/') return Trimmed(v);
    const std::string home = KivHost_HomeFolder();
    return home.empty() ? std::string() : Trimmed(home + "/" + homeRelativeDefault);
}

// A user folder (Documents, Pictures): the environment variable, then the line of
// $XDG_CONFIG_HOME/user-dirs.dirs (XDG_DOCUMENTS_DIR="$HOME/Documents"), then ~/<fallback>.
std::string XdgUserFolder(const char* var, const char* fallback) {
    const std::string home = KivHost_HomeFolder();
    auto expand = [&](std::string v) -> std::string {
        // With home "/home/a", "$HOME/Documents" loses its first 5 characters and becomes
        // "/home/a/Documents".
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        return (!v.empty() && v[0] == '/') ? Trimmed(v) : std::string();
    };
    if (std::string v = expand(Env(var)); !v.empty()) return v;
    const std::string config = XdgBase("XDG_CONFIG_HOME", ".config");
    // When the file cannot be opened, the first getline fails and the fallback below applies.
    std::ifstream in(config + "/user-dirs.dirs");
    const std::string key = std::string(var) + "=";
    for (std::string line; std::getline(in, line);) {
        // The key must start the line, so a line commented out with # does not match.
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // A value that does not expand to an absolute path is passed over, so a later line with
        // the same key can still serve.
        if (std::string e = expand(v); !e.empty()) return e;
    }
    return home.empty() ? std::string() : Trimmed(home + "/" + fallback);
}

std::string gAccountHomeForTests;

bool IsFolder(const std::string& p) {
    // The error_code overload makes a failed lookup answer false instead of throwing.
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

} // namespace

std::string KivHost_HomeFolder() {
    std::string home = Env("HOME");
    // The override stands in for the password database only, so a non-empty $HOME still wins over
    // it.
    if (home.empty() && !gAccountHomeForTests.empty()) home = gAccountHomeForTests;
    if (home.empty()) {
        // getpwuid returns null for a user without an entry, and its result lives in static
        // storage, so the path is copied at once.
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    return Trimmed(home);
}

bool KivHost_HomeUnset() {
    return Env("HOME").empty();
}

void KivHost_SetAccountHomeForTests(const std::string& path) {
    gAccountHomeForTests = path;
}

std::string KivHost_ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string KivHost_DataFolder() {
    if (std::string v = Env("KIV_DATA_DIR"); !v.empty()) {
        // A relative value is taken from the current working directory.
        std::error_code ec;
        return Trimmed(fs::absolute(v, ec).lexically_normal().string());
    }
    const std::string exeDir = KivHost_ExecutableFolder();
    if (exeDir.empty()) return std::string();
    if (IsFolder(exeDir + "/Data")) return exeDir + "/Data";
    // An executable in /opt/k/bin gives /opt/k/share/wimblecraw/Data.
    const std::string installed =
        (fs::path(exeDir).parent_path() / "share/wimblecraw/Data").lexically_normal().string();
    if (IsFolder(installed)) return installed;
    return exeDir;
}

std::string KivHost_StandardFolder(int kind) {
    switch (kind) {
    case 0:
        return KivHost_DataFolder();
    case 1:
        return XdgUserFolder("XDG_DOCUMENTS_DIR", "Documents");
    case 2:
        return XdgUserFolder("XDG_PICTURES_DIR", "Pictures");
    case 3:
    case 4:
    case 5:
        return XdgBase("XDG_DATA_HOME", ".local/share");
    case 6:
        return KivHost_ExecutableFolder();
    case 7:
        return XdgBase("XDG_CONFIG_HOME", ".config");
    default:
        return std::string();
    }
}
