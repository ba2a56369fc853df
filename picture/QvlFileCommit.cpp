#include "picture/QvlFileCommit.h"

#include "foundation/KivChunks.h"
#include "foundation/KivFil.h"
#include "foundation/KivFolderScan.h"
#include "host/HostFiles.h"
#include "host/HostText.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"

#include <algorithm>
#include <cstring>

const char* const kQvlCommitRecordName = "Pic.Commit";

namespace {

// The record: one chunk whose payload is the names, each ended by a zero byte.
constexpr uint32_t kCommitTag = 0x20010;
const char* const kStagedSuffix = ".new";

std::string Staged(const std::string& name) {
    return name + kStagedSuffix;
}

bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Moves every listed staged file that is still there over its name, then removes the
// record. The moves are synced before the record goes, and its removal after: a power cut
// may keep a later change of a folder without an earlier one, and a record gone with its
// moves lost would leave the staged files looking like a save that never committed.
bool RollForward(const std::vector<std::string>& names) {
    bool all = true;
    for (const std::string& n : names) {
        const std::string from = Staged(n);
        if (KivFil_ReplaceFile(from.c_str(), n.c_str())) continue;
        // Gone already: moved by an earlier, interrupted roll-forward.
        if (KivHost_Exists(KivHost_ResolvePath(from.c_str()))) all = false;
    }
    if (!all || !KivFil_SyncFolder()) return false;
    KivFil_DeleteFile(kQvlCommitRecordName);
    KivFil_SyncFolder();
    return true;
}

bool WholeRun(KivHandle h) {
    return h && QvlFileCommit_IsWholeRun(h->data, KivHandle_GetSize(h));
}

bool StagedExists(const std::string& name) {
    return KivHost_Exists(KivHost_ResolvePath(Staged(name).c_str()));
}

std::unique_ptr<c_QvlLayer> ParseLayerHead(const std::string& file) {
    KivHandle h = KivFil_ReadFile(file.c_str());
    std::unique_ptr<c_QvlLayer> l;
    if (h) l = c_QvlLayer::ParseHeaderFile(h->data, KivHandle_GetSize(h));
    KivHandle_Free(&h);
    return l;
}

// Whether a staged file reads back whole: a header as a chunk run its reader takes, a map as
// the bytes its layer's header (the staged one when the set has it) gives.
bool StagedFileIsWhole(const std::string& name, const std::vector<std::string>& names) {
    const std::string staged = Staged(name);
    if (name == "Pic.Head") {
        KivHandle h = KivFil_ReadFile(staged.c_str());
        const bool whole = WholeRun(h) && c_QvlPic::ParseHeaderHandle(h) != nullptr;
        KivHandle_Free(&h);
        return whole;
    }
    if (EndsWith(name, ".LayHead")) return ParseLayerHead(staged) != nullptr;
    const std::string head = name.substr(0, 10) + ".LayHead";
    const bool headStaged =
        std::find(names.begin(), names.end(), head) != names.end() && StagedExists(head);
    const std::unique_ptr<c_QvlLayer> l = ParseLayerHead(headStaged ? Staged(head) : head);
    uint64_t size = 0;
    int64_t modified = 0;
    return l && KivHost_FileStamp(KivHost_ResolvePath(staged.c_str()), &size, &modified) &&
           size == l->BufferBytes() && size > 0;
}

// The names of a record whose staged files may be moved into place. Before any move, a set
// with one damaged file is dropped whole and the committed files stay; once moves began
// there is no going back, and only the whole files still go.
std::vector<std::string> FilesToRollForward(const std::vector<std::string>& names) {
    std::vector<std::string> whole;
    bool moved = false;
    for (const std::string& n : names) {
        if (!StagedExists(n))
            moved = true;
        else if (StagedFileIsWhole(n, names))
            whole.push_back(n);
    }
    const size_t staged = std::count_if(names.begin(), names.end(), StagedExists);
    if (!moved && whole.size() != staged) return {};
    return whole;
}

} // namespace

bool QvlFileCommit_IsWholeRun(const void* bytes, uint32_t length) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    if (!p || length < kKivChunkHead) return false;
    for (uint32_t at = 0; at < length;) {
        if (length - at < kKivChunkHead) return false;
        const uint32_t n = KivBytes_GetLE32(p + at);
        if (n < kKivChunkHead || n > length - at) return false;
        at += n;
    }
    return true;
}

bool QvlFileCommit_IsCommittable(const std::string& name) {
    if (name == "Pic.Head") return true;
    const std::string head = ".LayHead", map = ".LayMap";
    const std::string* suffix = EndsWith(name, ".LayHead")  ? &head
                                : EndsWith(name, ".LayMap") ? &map
                                                            : nullptr;
    if (!suffix || name.size() != 10 + suffix->size()) return false;
    return std::all_of(name.begin(), name.begin() + 10,
                       [](char c) { return c >= '0' && c <= '9'; });
}

bool QvlFileCommit_ParseRecord(const void* bytes, uint32_t length,
                               std::vector<std::string>* names) {
    names->clear();
    if (!bytes || KivChunks_Validate(bytes, length) < 0) return false;
    uint32_t n = 0;
    const uint8_t* p = KivChunks_FindPayload(kCommitTag, bytes, length, &n);
    if (!p) return false;
    uint32_t start = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (p[i] != 0) continue;
        const std::string name(reinterpret_cast<const char*>(p + start), i - start);
        if (QvlFileCommit_IsCommittable(name) &&
            std::find(names->begin(), names->end(), name) == names->end())
            names->push_back(name);
        start = i + 1;
    }
    return true;
}

bool QvlFileCommit_Recover() {
    bool ok = true;
    if (KivHandle record = KivFil_ReadFile(kQvlCommitRecordName)) {
        std::vector<std::string> names;
        // A damaged record lists nothing to finish, and goes as a finished one does.
        QvlFileCommit_ParseRecord(record->data, KivHandle_GetSize(record), &names);
        ok = RollForward(FilesToRollForward(names));
        KivHandle_Free(&record);
    }
    // What is staged now belongs to no record: a save that never reached its commit.
    std::vector<std::string> leftovers;
    {
        c_KivFil_FolderScan scan;
        while (scan.NextFile()) {
            const std::string name = scan.GetName();
            if (EndsWith(name, kStagedSuffix) &&
                QvlFileCommit_IsCommittable(name.substr(0, name.size() - 4)))
                leftovers.push_back(name);
        }
    }
    if (ok)
        for (const std::string& n : leftovers) KivFil_DeleteFile(n.c_str());
    KivFil_RemoveStaleTemporaries();
    return ok;
}

QvlFileCommit::~QvlFileCommit() {
    if (!recorded_) Abandon();
}

bool QvlFileCommit::Stage(KivHandle h, const char* name) {
    if (!h || !name || !QvlFileCommit_IsCommittable(name)) return false;
    // Only a file can be replaced: a folder in the way would fail the move after the commit.
    if (KivHost_IsFolder(KivHost_ResolvePath(name))) {
        KivFil_NoteFolderInTheWay(name);
        return false;
    }
    const std::string staged = Staged(name);
    if (!KivFil_WriteFile(h, staged.c_str())) return false;
    if (std::find(names_.begin(), names_.end(), name) == names_.end()) names_.emplace_back(name);
    return true;
}

bool QvlFileCommit::Commit() {
    if (names_.empty()) return true;
    uint32_t bytes = 0;
    for (const std::string& n : names_) bytes += uint32_t(n.size()) + 1;
    KivHandle record = KivHandle_AllocZeroed(bytes + kKivChunkHead);
    if (!record) {
        Abandon();
        return false;
    }
    uint8_t* pos = KivHandle_Ptr<uint8_t>(record);
    std::string payload;
    for (const std::string& n : names_) payload.append(n).push_back('\0');
    const bool built =
        KivChunks_Append(record, &pos, kCommitTag, payload.data(), uint32_t(payload.size())) &&
        KivHandle_Resize(record, uint32_t(pos - KivHandle_Ptr<uint8_t>(record)));
    const bool written = built && KivFil_WriteFile(record, kQvlCommitRecordName);
    KivHandle_Free(&record);
    if (!written) {
        Abandon();
        return false;
    }
    recorded_ = true;
    // From here on the new set counts; a failed move is finished by the next recovery.
    if (!RollForward(names_)) return false;
    names_.clear();
    return true;
}

void QvlFileCommit::Abandon() {
    if (recorded_) return;
    for (const std::string& n : names_) KivFil_DeleteFile(Staged(n).c_str());
    names_.clear();
}
