/*
 * Publishes the program's identity through a global pointer and, when the running version outranks
 * a stored pair, grades the step and overwrites that pair.
 */
#include "foundation/KivAppInfo.h"

cKiv_AppInfo* gKiv_AppInfo = nullptr;

namespace {

// Versions compare as signed 32-bit numbers (version << 16) + sub-version - 0x8000, wrapping
// as the stored words do.
int32_t Rank(int32_t version, int32_t subVersion) {
    // Unsigned arithmetic keeps the wrap defined: version 123 with sub-version 4 gives 123 * 65536
    // + 4 - 32768 = 8028164.
    return int32_t((uint32_t(version) << 16) + uint32_t(subVersion) - 0x8000u);
}

} // namespace

cKiv_AppInfo::cKiv_AppInfo(const char* name_, const char* shortName_, int32_t version_,
                           int32_t subVersion_)
    : name(name_), shortName(shortName_), version(version_), subVersion(subVersion_) {
    gKiv_AppInfo = this;
}

cKiv_AppInfo::~cKiv_AppInfo() {
    // A later object may have taken the global over, so only its present holder clears it.
    if (gKiv_AppInfo == this) gKiv_AppInfo = nullptr;
}

void cKiv_AppInfo::CheckVersion(int32_t* storedVersion, int32_t* storedSubVersion) {
    if (!storedVersion || !storedSubVersion) return;
    if (Rank(version, subVersion) <= Rank(*storedVersion, *storedSubVersion)) return;
    const int32_t old = *storedVersion;
    // The coarsest changed digit decides: 119 to 120 gives 3, as 11 and 12 differ while both
    // hundreds are 1.
    upgradeLevel = version / 100 != old / 100 ? 4
                   : version / 10 != old / 10 ? 3
                   : version != old           ? 2
                                              : 1;
    *storedVersion = version;
    *storedSubVersion = subVersion;
}

void cKiv_AppInfo::SetKind(int32_t kind_) {
    kind = kind_;
}
