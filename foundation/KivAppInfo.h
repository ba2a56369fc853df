// The application's identity: names, version and kind; it stamps the settings with the
// running version.
#pragma once

#include <cstdint>

class cKiv_AppInfo {
public:
    // Stores the identity and makes it the global one (the last constructed wins).
    cKiv_AppInfo(const char* name, const char* shortName, int32_t version, int32_t subVersion);
    virtual ~cKiv_AppInfo();

    // When the running version is newer than the stored pair (two settings variables), sets
    // the upgrade level (4 the hundreds of the version differ, else 3 the tens, else 2 the
    // version, else 1) and replaces the stored pair by the running one; otherwise nothing.
    void CheckVersion(int32_t* storedVersion, int32_t* storedSubVersion);
    // The application kind; the top-level drawing application sets 2.
    void SetKind(int32_t kind);

    const char* name;
    const char* shortName;
    int32_t version; // three decimal digits: 100 is 1.0.0
    int32_t subVersion;
    int32_t kind = 1;
    int32_t upgradeLevel = 0; // 0: not upgraded in this run
};

// The global identity, or null.
extern cKiv_AppInfo* gKiv_AppInfo;
