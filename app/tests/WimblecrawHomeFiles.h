// The names and records of a drawing's folder as the tests read them from disk.
#pragma once

#include "foundation/KivChunks.h"
#include "host/testing/KivTestHome.h"
#include "host/KivBytes.h"
#include "picture/QvlPic.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The ids a "Pic.Head" lists, in order.
inline std::vector<uint32_t> KivTest_ListedLayerIds(const std::string& head) {
    uint32_t n = 0;
    const auto* run = reinterpret_cast<const uint8_t*>(head.data());
    const uint8_t* ids = KivChunks_FindPayload(kQvlHeadLayerIds, run, uint32_t(head.size()), &n);
    std::vector<uint32_t> out;
    for (uint32_t i = 0; ids && i + 4 <= n && KivBytes_GetLE32(ids + i) != 0; i += 4)
        out.push_back(KivBytes_GetLE32(ids + i));
    return out;
}

// A layer's file name: its id in 10 digits and the suffix.
inline std::string KivTest_LayerFile(uint32_t id, const char* suffix) {
    char name[32];
    std::snprintf(name, sizeof name, "%010u%s", id, suffix);
    return name;
}

// The pixel map of the top layer of the three a new drawing in `picture` (its folder) has,
// where a stroke goes; empty before the drawing is first saved.
inline std::string KivTest_TopLayerMap(const std::string& picture) {
    const std::vector<uint32_t> ids =
        KivTest_ListedLayerIds(KivTestHome::Get(picture + "/Pic.Head"));
    if (ids.size() != 3) return "";
    return KivTestHome::Get(picture + "/" + KivTest_LayerFile(ids[2], ".LayMap"));
}
