// Plain POSIX versions of file work, the baselines the file benchmarks measure the engine's
// own calls against.
#pragma once

#include <cstdint>
#include <string>

// Writes `n` bytes to `path` with open/write, then reads them back into `back`.
void KivBaseline_WriteRead(const std::string& path, const char* bytes, char* back, uint64_t n);
// Writes `n` bytes to `path` with open/write/fsync: a durable write without the rename.
void KivBaseline_WriteSynced(const std::string& path, const char* bytes, uint64_t n);
// Entries of a folder that do not start with '.', by a bare readdir.
int KivBaseline_CountEntries(const std::string& folder);
