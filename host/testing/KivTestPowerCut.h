// A run's changes to the disk under one folder, recorded from the host's file calls, and the
// trees a power cut after any of them may leave. The model is that of the crash-consistency
// studies: a file's bytes are on disk once it is synced; a folder's entries (files made,
// renamed, removed, folders made) once that folder is synced; and of the changes to a folder
// since its last sync a cut may keep a later one and lose the earlier ones.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

enum class KivTestCut {
    kLoseUnsynced,    // every change not yet synced is lost
    kKeepLastOfFolder // of each folder's unsynced changes, only the latest is kept
};

// Temporary homes made from now on on a memory file system when there is one: a kill does
// not lose the page cache and a replay models the disk, so its states are a disk's, and its
// syncs cost nothing.
void KivTest_HomesInMemory();

// Both cuts, and how a failure's message names them.
inline constexpr KivTestCut kKivTestCuts[] = {KivTestCut::kLoseUnsynced,
                                              KivTestCut::kKeepLastOfFolder};
inline const char* KivTest_CutName(KivTestCut cut) {
    return cut == KivTestCut::kLoseUnsynced ? "a cut losing every unsynced change"
                                            : "a cut keeping only each folder's latest change";
}

class KivTestDiskTrace {
public:
    // Starts recording the host's file calls under `root`; what it holds now counts as on disk.
    explicit KivTestDiskTrace(const std::string& root);
    ~KivTestDiskTrace();
    KivTestDiskTrace(const KivTestDiskTrace&) = delete;
    KivTestDiskTrace& operator=(const KivTestDiskTrace&) = delete;

    void Stop();
    // Names the moment between two calls (an operation that returned, say).
    void Mark(const std::string& what);
    // The calls recorded, marks included: a cut may come after any of them.
    size_t Steps() const { return steps_.size(); }
    // Whether the mark was made before a cut after step `at`.
    bool MarkedBy(size_t at, const std::string& what) const;
    // Whether by step `at` a sync of its folder held the entry at `path` (a file written): a
    // cut after it keeps the entry, until a later change of that folder.
    bool EntrySyncedBy(size_t at, const std::string& path) const;
    // What step `at` was, for a failure's message.
    std::string Describe(size_t at) const;
    // Replaces what `root` holds by the tree a cut just after step `at` leaves.
    void Rebuild(size_t at, KivTestCut cut) const;

private:
    using Entries = std::map<std::string, int>; // name: node
    struct Node {
        bool folder = false;
        std::string bytes; // a file's contents when the recording began
    };
    enum class Kind { kLink, kUnlink, kRename, kSyncFolder, kSyncFile, kMark };
    struct Step {
        Kind kind;
        int folder = -1, node = -1; // the folder changed or synced, the node linked or synced
        std::string name;           // the entry (kLink, kUnlink, kRename's old name), or mark
        int toFolder = -1;          // kRename
        std::string toName;
        Entries synced;    // kSyncFolder: the folder's entries then
        std::string bytes; // kSyncFile
        std::string what;  // the call, for messages
    };

    void Record(int call, const std::string& path, const std::string& to, const void* bytes,
                unsigned long long length);
    int Resolve(const std::string& path) const;
    bool Split(const std::string& path, int* folder, std::string* name) const;
    void ReadTree(const std::string& path, int node);
    int NewNode(bool folder);
    void WriteTree(const std::string& path, int node, const std::map<int, Entries>& entries,
                   const std::map<int, std::string>& bytes) const;

    std::string root_;
    mutable std::mutex mutex_;
    std::vector<Node> nodes_;
    std::map<int, Entries> initial_, live_; // folder node: its entries
    std::vector<Step> steps_;
    bool recording_ = false;
};
