/*
 * Turns the host's file events into a list of steps over numbered nodes, then replays a prefix of
 * that list to write the tree a power cut could leave. Construction reads the existing tree, with
 * the root as node 0, before the event hook goes in; from then on live_ follows each recorded
 * change while initial_ stays as it was. Rebuild starts from initial_ and only reads the
 * recording, so one run can be replayed for many steps and both cuts. It takes no lock, so the
 * recording must have ended first.
 */
#include "host/testing/KivTestPowerCut.h"

#include "host/HostFiles.h"
#include "host/testing/KivTestHome.h"

#include <cstdlib>
#include <filesystem>
#include <set>

#include <unistd.h>

namespace fs = std::filesystem;

// Replaces a TMPDIR already set, and leaves it alone where /dev/shm is not writable. It has no
// effect on homes already made.
void KivTest_HomesInMemory() {
    if (access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
}

KivTestDiskTrace::KivTestDiskTrace(const std::string& root) : root_(root) {
    ReadTree(root_, NewNode(true));
    initial_ = live_;
    recording_ = true;
    KivHost_SetFileTrace([this](const KivHostFileEvent& e) {
        Record(int(e.call), e.path, e.to, e.bytes, e.length);
    });
}

KivTestDiskTrace::~KivTestDiskTrace() {
    Stop();
}

// May be called twice, as when the destructor follows an explicit call: the second returns early
// and so cannot clear a trace that another recorder has set since.
void KivTestDiskTrace::Stop() {
    if (!recording_) return;
    KivHost_SetFileTrace(nullptr);
    recording_ = false;
}

// A node's number is its index and is never reused, so old steps stay valid after a removal. A
// folder gets its empty entry in live_ at once, which is how Resolve tells it from a file.
int KivTestDiskTrace::NewNode(bool folder) {
    nodes_.push_back(Node{folder, std::string()});
    if (folder) live_[int(nodes_.size()) - 1];
    return int(nodes_.size()) - 1;
}

void KivTestDiskTrace::ReadTree(const std::string& path, int node) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(path, ec)) {
        // is_directory follows links, so without this the walk could leave the root or go round in
        // a loop.
        if (e.is_symlink(ec)) continue;
        const bool folder = e.is_directory(ec);
        const int child = NewNode(folder);
        live_[node][e.path().filename().string()] = child;
        if (folder)
            ReadTree(e.path().string(), child);
        else
            nodes_[size_t(child)].bytes = KivTestHome::Get(e.path().string());
    }
}

// Walks live_ from node 0, so a path means what it names at this moment: under root /t/h, /t/h/a/b
// looks up a in node 0, then b in that node. The root itself gives 0; a path outside it or a
// missing part gives -1. The comparison is textual, so paths must be spelled as the root was.
int KivTestDiskTrace::Resolve(const std::string& path) const {
    const fs::path rel = fs::path(path).lexically_relative(root_);
    if (rel.empty() || *rel.begin() == "..") return -1;
    int node = 0;
    for (const fs::path& part : rel) {
        if (part == ".") continue;
        const auto folder = live_.find(node);
        if (folder == live_.end()) return -1;
        const auto entry = folder->second.find(part.string());
        if (entry == folder->second.end()) return -1;
        node = entry->second;
    }
    return node;
}

// Only the parent has to exist; the name may be new, as it is for a create or a rename's target.
bool KivTestDiskTrace::Split(const std::string& path, int* folder, std::string* name) const {
    const fs::path p(path);
    *folder = Resolve(p.parent_path().string());
    *name = p.filename().string();
    return *folder >= 0 && nodes_[size_t(*folder)].folder;
}

void KivTestDiskTrace::Record(int call, const std::string& path, const std::string& to,
                              const void* bytes, unsigned long long length) {
    // Calls may come from several threads; the order in which they get the lock is the order of
    // the steps.
    std::lock_guard<std::mutex> lock(mutex_);
    Step s;
    s.what = path + (to.empty() ? "" : " -> " + to);
    switch (KivHostFileCall(call)) {
    case KivHostFileCall::kCreate:
    case KivHostFileCall::kMakeFolder: {
        if (!Split(path, &s.folder, &s.name)) return;
        s.kind = Kind::kLink;
        // A name already in use gets a new node too, so until the folder is synced a cut can still
        // bring back the old file.
        s.node = NewNode(KivHostFileCall(call) == KivHostFileCall::kMakeFolder);
        live_[s.folder][s.name] = s.node;
        s.what = (s.node >= 0 && nodes_[size_t(s.node)].folder ? "mkdir " : "create ") + s.what;
        break;
    }
    case KivHostFileCall::kSyncFile:
        s.kind = Kind::kSyncFile;
        if ((s.node = Resolve(path)) < 0) return;
        // Taken as the file's whole contents, replacing what an earlier sync stored.
        if (length > 0) s.bytes.assign(static_cast<const char*>(bytes), size_t(length));
        s.what = "fsync " + s.what;
        break;
    case KivHostFileCall::kSyncFolder:
        s.kind = Kind::kSyncFolder;
        if ((s.folder = Resolve(path)) < 0 || !nodes_[size_t(s.folder)].folder) return;
        // A copy, because live_ goes on changing after the sync.
        s.synced = live_[s.folder];
        s.what = "fsync folder " + s.what;
        break;
    case KivHostFileCall::kRename: {
        s.kind = Kind::kRename;
        if (!Split(path, &s.folder, &s.name) || !Split(to, &s.toFolder, &s.toName)) return;
        const auto from = live_[s.folder].find(s.name);
        if (from == live_[s.folder].end()) return;
        s.node = from->second;
        // The node keeps its number, so bytes synced under the old name follow it to the new one.
        // Erasing comes first, or a rename onto itself would lose the entry.
        live_[s.folder].erase(from);
        live_[s.toFolder][s.toName] = s.node;
        s.what = "rename " + s.what;
        break;
    }
    case KivHostFileCall::kRemove:
        s.kind = Kind::kUnlink;
        if (!Split(path, &s.folder, &s.name)) return;
        live_[s.folder].erase(s.name);
        s.what = "remove " + s.what;
        break;
    }
    steps_.push_back(std::move(s));
}

void KivTestDiskTrace::Mark(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    Step s;
    s.kind = Kind::kMark;
    s.name = what;
    s.what = "returned: " + what;
    steps_.push_back(std::move(s));
}

// Counts a mark that is step `at` itself.
bool KivTestDiskTrace::MarkedBy(size_t at, const std::string& what) const {
    for (size_t i = 0; i <= at && i < steps_.size(); ++i)
        if (steps_[i].kind == Kind::kMark && steps_[i].name == what) return true;
    return false;
}

bool KivTestDiskTrace::EntrySyncedBy(size_t at, const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    int folder = -1;
    std::string name;
    // The path is resolved as things stand now, not as they stood at step `at`, so its folder must
    // still exist.
    if (!Split(path, &folder, &name)) return false;
    for (size_t i = 0; i <= at && i < steps_.size(); ++i)
        if (steps_[i].kind == Kind::kSyncFolder && steps_[i].folder == folder &&
            steps_[i].synced.count(name))
            return true;
    return false;
}

std::string KivTestDiskTrace::Describe(size_t at) const {
    return at < steps_.size() ? "step " + std::to_string(at) + " (" + steps_[at].what + ")"
                              : "the end";
}

// Example: a.tmp is created, synced and renamed to a, with no folder sync. Losing the unsynced
// changes leaves neither name; keeping the latest leaves a with its synced bytes.
void KivTestDiskTrace::Rebuild(size_t at, KivTestCut cut) const {
    std::map<int, Entries> entries = initial_;
    std::map<int, std::string> bytes;
    for (size_t n = 0; n < nodes_.size(); ++n) bytes[int(n)] = nodes_[n].bytes;
    // Each folder's changes since it was last synced, latest last.
    std::map<int, std::vector<const Step*>> unsynced;
    for (size_t i = 0; i <= at && i < steps_.size(); ++i) {
        const Step& s = steps_[i];
        if (s.kind == Kind::kSyncFile) bytes[s.node] = s.bytes;
        if (s.kind == Kind::kSyncFolder) {
            entries[s.folder] = s.synced;
            unsynced[s.folder].clear();
        }
        if (s.kind == Kind::kLink || s.kind == Kind::kUnlink || s.kind == Kind::kRename)
            unsynced[s.folder].push_back(&s);
        // A move between folders is pending in both, and a sync of one settles it only there.
        if (s.kind == Kind::kRename && s.toFolder != s.folder) unsynced[s.toFolder].push_back(&s);
    }
    if (cut == KivTestCut::kKeepLastOfFolder) {
        std::set<const Step*> kept;
        for (const auto& [folder, changes] : unsynced)
            if (!changes.empty()) kept.insert(changes.back());
        // Walking the steps applies the kept changes in recorded order, and a move that is the
        // latest in both its folders just once.
        for (const Step& s : steps_) {
            if (!kept.count(&s)) continue;
            if (s.kind == Kind::kLink) entries[s.folder][s.name] = s.node;
            if (s.kind == Kind::kUnlink) entries[s.folder].erase(s.name);
            if (s.kind == Kind::kRename) {
                const auto from = entries[s.folder].find(s.name);
                // The disk may hold another node under the old name, such as an a.tmp left from
                // before the recording whose replacement was never synced; that one stays.
                if (from != entries[s.folder].end() && from->second == s.node)
                    entries[s.folder].erase(from);
                entries[s.toFolder][s.toName] = s.node;
            }
        }
    }
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root_, ec)) fs::remove_all(e.path(), ec);
    WriteTree(root_, 0, entries, bytes);
}

void KivTestDiskTrace::WriteTree(const std::string& path, int node,
                                 const std::map<int, Entries>& entries,
                                 const std::map<int, std::string>& bytes) const {
    const auto folder = entries.find(node);
    // A folder made during the recording whose own entries never reached the disk is written
    // empty.
    if (folder == entries.end()) return;
    for (const auto& [name, child] : folder->second) {
        const std::string at = path + "/" + name;
        if (nodes_[size_t(child)].folder) {
            std::error_code ec;
            fs::create_directory(at, ec);
            WriteTree(at, child, entries, bytes);
        } else {
            KivTestHome::Put(at, bytes.at(child)); // never synced: an empty file
        }
    }
}
