// A non-recursive listing of the current folder, filtered by folder and hidden bits.
//
// A scan is used for one listing. It opens on the current folder at its first advance and
// keeps each entry's real path, so reading an entry works whatever the current folder has
// become since, and whatever characters the name holds.
#pragma once

#include "foundation/KivHandle.h"
#include "host/HostFiles.h"

#include <cstdint>
#include <string>

// Attribute bits of an entry, for the filter mask and value.
enum : uint32_t {
    kKivScan_Folder = 1,
    kKivScan_Hidden = 2, // the name starts with '.'
};

class c_KivFil_FolderScan {
public:
    c_KivFil_FolderScan() = default;
    virtual ~c_KivFil_FolderScan();
    c_KivFil_FolderScan(const c_KivFil_FolderScan&) = delete;
    c_KivFil_FolderScan& operator=(const c_KivFil_FolderScan&) = delete;

    // The next folder that is not hidden; false when the listing has ended.
    bool NextFolder();
    // The next file that is not hidden (or, with the hidden bit cleared from the mask, any file).
    bool NextFile();
    // The current entry's name as Mac Roman in the scan's own 256-byte buffer (characters
    // without a Mac Roman form become '?'; a name of 256 bytes or more comes back empty);
    // null when there is no current entry.
    const char* GetName();
    // The current entry's whole file as a new handle; null without an entry or on failure.
    KivHandle ReadEntry();
    // The current entry's name as the file system holds it (UTF-8); "" without an entry.
    const std::string& GetEntryName() const;

    // An entry matches when ((attributes XOR filterValue) AND filterMask) is 0. The defaults
    // take every entry that is not hidden.
    uint32_t filterMask = kKivScan_Hidden;
    uint32_t filterValue = 0;

private:
    bool Advance();
    void End();

    KivHostFolderLister lister_;
    KivHostFolderEntry entry_{};
    char name_[256] = {};
    bool started_ = false;
    bool hasEntry_ = false;
    bool ended_ = false;
};
