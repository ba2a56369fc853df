// What a picture folder holds of the picture's layers, for tests that must see them kept:
// every layer file byte for byte, and the layer list of its "Pic.Head".
#pragma once

#include "foundation/KivChunks.h"
#include "host/testing/KivTestHome.h"
#include "picture/QvlPic.h"

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace qvltest {

// The payload of the record of that tag in the folder's "Pic.Head"; "none" without one.
inline std::string HeadRecord(const std::filesystem::path& folder, uint32_t tag) {
    const std::string head = KivTestHome::Get(folder / "Pic.Head");
    uint32_t n = 0;
    const uint8_t* p = KivChunks_FindPayload(tag, head.data(), uint32_t(head.size()), &n);
    return p ? std::string(reinterpret_cast<const char*>(p), n) : "none";
}

using PicFolderLayers = std::map<std::string, std::string>;

inline PicFolderLayers LayersInFolder(const std::filesystem::path& folder) {
    PicFolderLayers out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && name != "Pic.Head") out[name] = KivTestHome::Get(e.path());
    }
    out["layer list"] = HeadRecord(folder, kQvlHeadLayerIds);
    return out;
}

// The file with that suffix of a picture folder's image layer: the layer whose pixel file is
// the largest; empty without one.
inline std::filesystem::path ImageLayerFile(const std::filesystem::path& folder,
                                            const char* suffix) {
    std::filesystem::path map;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".LayMap" &&
            (map.empty() || e.file_size(ec) > std::filesystem::file_size(map, ec)))
            map = e.path();
    return map.empty() ? map : std::filesystem::path(map).replace_extension(suffix);
}

// What differs between two readings of the same pictures' folders, a line for each file that
// changed, went or came ("picture 3: layer list changed, 4 bytes, was 20"); "" for none.
template <typename Key>
std::string LayerChanges(const std::map<Key, PicFolderLayers>& before,
                         const std::map<Key, PicFolderLayers>& after) {
    std::ostringstream out;
    const auto compare = [&](const Key& key, const PicFolderLayers& was,
                             const PicFolderLayers& now) {
        for (const auto& [file, bytes] : was) {
            const auto at = now.find(file);
            if (at == now.end())
                out << "picture " << key << ": " << file << " gone\n";
            else if (at->second != bytes)
                out << "picture " << key << ": " << file << " changed, " << at->second.size()
                    << " bytes, was " << bytes.size() << "\n";
        }
        for (const auto& [file, bytes] : now)
            if (!was.count(file)) out << "picture " << key << ": " << file << " came\n";
    };
    for (const auto& [key, was] : before) {
        const auto at = after.find(key);
        if (at == after.end())
            out << "picture " << key << " gone\n";
        else
            compare(key, was, at->second);
    }
    for (const auto& [key, now] : after)
        if (!before.count(key)) out << "picture " << key << " came\n";
    return out.str();
}

} // namespace qvltest
