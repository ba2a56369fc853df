/*
 * Lists the current folder one entry at a time. The public Next calls set the folder bit of the
 * filter and go through Advance, which opens the lister on first use and skips entries that do not
 * match; the getters then read the entry it stopped at.
 */
#include "foundation/KivFolderScan.h"

#include "foundation/KivFil.h"
#include "host/HostText.h"

c_KivFil_FolderScan::~c_KivFil_FolderScan() {
    if (started_) End();
}

bool c_KivFil_FolderScan::NextFolder() {
    filterMask |= kKivScan_Folder;
    filterValue |= kKivScan_Folder;
    return Advance();
}

bool c_KivFil_FolderScan::NextFile() {
    filterMask |= kKivScan_Folder;
    filterValue &= ~kKivScan_Folder;
    return Advance();
}

const char* c_KivFil_FolderScan::GetName() {
    if (!hasEntry_) return nullptr;
    KivHost_GetLossyMacOSRomanCString(entry_.name, name_, sizeof name_);
    return name_;
}

KivHandle c_KivFil_FolderScan::ReadEntry() {
    if (!hasEntry_) return nullptr;
    KivHandle h = KivFil_ReadHostPath(entry_.path);
    KivHandle_ReleaseHook(h);
    return h;
}

const std::string& c_KivFil_FolderScan::GetEntryName() const {
    static const std::string none;
    return hasEntry_ ? entry_.name : none;
}

bool c_KivFil_FolderScan::Advance() {
    hasEntry_ = false;
    if (!started_) {
        lister_.Open(KivHost_CurrentFolder());
        started_ = true;
        ended_ = false;
    }
    while (lister_.Next(entry_)) {
        const uint32_t attr =
            (entry_.isFolder ? kKivScan_Folder : 0u) | (entry_.hidden ? kKivScan_Hidden : 0u);
        // With mask 3 and value 0, a hidden file (attributes 2) leaves 2 and is skipped; with mask
        // 1 it leaves 0 and matches.
        if (((attr ^ filterValue) & filterMask) == 0) {
            hasEntry_ = true;
            return true;
        }
    }
    // End clears started_, so a further advance would open a new listing of whatever folder is
    // current then.
    End();
    return false;
}

void c_KivFil_FolderScan::End() {
    lister_.Close();
    entry_ = {};
    ended_ = true;
    started_ = false;
    hasEntry_ = false;
}
