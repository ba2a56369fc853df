// Several files of one folder replaced together, so that a crash at any moment leaves either
// all the old versions or all the new ones: a picture's "Pic.Head" with its layers' ".LayHead"
// and ".LayMap" pairs.
//
// The scheme is a roll-forward log. Each new file is first written whole as "<name>.new"
// (itself an atomic write). Then the commit record "Pic.Commit", listing the names, is
// written atomically: that is the moment the new set counts. Then each "<name>.new" is moved
// over "<name>", the folder is synced, and only then is the record removed (and the folder
// synced again): a power cut may keep a later change of a folder and lose an earlier one, and
// so staged files without a record can only be those of a save that never committed. Whoever
// finds the folder later (a load, a save) runs QvlFileCommit_Recover first: with a record it
// finishes the moves; without one, staged files are such leftovers and are removed, which
// leaves the old set. Every file name works in the current folder.
#pragma once

#include "foundation/KivHandle.h"

#include <cstdint>
#include <string>
#include <vector>

// The name of the commit record in a picture folder.
extern const char* const kQvlCommitRecordName;

class QvlFileCommit {
public:
    QvlFileCommit() = default;
    // Removes whatever was staged and not committed.
    ~QvlFileCommit();
    QvlFileCommit(const QvlFileCommit&) = delete;
    QvlFileCommit& operator=(const QvlFileCommit&) = delete;

    // Writes the handle whole as "<name>.new"; false, with nothing kept, when that fails or
    // the name is not one a picture folder holds.
    bool Stage(KivHandle h, const char* name);
    // Writes the record and moves every staged file into place; false when the record could
    // not be written (nothing replaced, the staged files removed) or a move failed (the
    // record stays, so the next recovery finishes the set).
    bool Commit();
    // Removes the staged files of a set that is not going to be committed.
    void Abandon();
    bool IsEmpty() const { return names_.empty(); }

private:
    std::vector<std::string> names_;
    bool recorded_ = false;
};

// In the current folder: finishes a recorded set, removes staged files no record names and
// temporary files of killed writers. False when a recorded set could not be finished.
bool QvlFileCommit_Recover();

// The names a commit record lists; false for a record that is damaged. Names that a picture
// folder does not hold ("Pic.Head", ten digits and ".LayHead" or ".LayMap") are left out, so
// a damaged record can never move other files.
bool QvlFileCommit_ParseRecord(const void* bytes, uint32_t length, std::vector<std::string>* names);
// Whether bytes are a whole run of chunks: each at least a head long, the last ending exactly
// at the end (a cut or garbled file is not).
bool QvlFileCommit_IsWholeRun(const void* bytes, uint32_t length);
// Whether a name is one a picture folder's commit may replace.
bool QvlFileCommit_IsCommittable(const std::string& name);
