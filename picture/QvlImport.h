// The importer: turns image files into pictures. Only what the native picture file needs is
// here so far, and the Import-folder scan as a least body; the other readers, the report and
// the lists come with import (docs/seams.md).
#pragma once

#include "foundation/KivHandle.h"

#include <cstdint>
#include <memory>
#include <vector>

class c_QvlPic;
class c_QvlLayer;

class cQvl_Import {
public:
    // The reader state.
    int32_t width = 42, height = 42;
    int32_t sourceDepth = 8; // 0 for float data
    std::unique_ptr<c_QvlPic> pic;
    std::vector<std::unique_ptr<c_QvlLayer>> layers; // bottom to top
    KivHandle fileImage = nullptr;                   // owned
    uint8_t flipX = 0, flipY = 0, resized = 0;
    float gamma = 0.0f; // 1 linear, 0 sRGB, else a power curve
    float paperR = 1.0f, paperG = 1.0f, paperB = 1.0f;
    int32_t paperOn = 1;
    uint8_t nameFound = 0;

    // With registerIt, the process-wide importer.
    explicit cQvl_Import(bool registerIt);
    virtual ~cQvl_Import();
    cQvl_Import(const cQvl_Import&) = delete;
    cQvl_Import& operator=(const cQvl_Import&) = delete;
    static cQvl_Import* Get();

    // Reads the native file in fileImage: the picture (with its selection layer) and the
    // other layers in file order. 1, or 0 for a file that is damaged anywhere (a layer whose
    // pixel record is not exactly its stored rect's pixels included); the caller then drops
    // what was built.
    int32_t ReadNative();
    // 1 when the Import folder holds a file; in import mode every file is imported.
    int32_t ScanImportFolder(bool countOnly);
    // Takes a file image (owned from now on) for ReadNative.
    void SetFileImage(KivHandle image);

    // Whole-picture restore (QvlNativeRestore.cpp): replaces the old picture by the native
    // file `name` in the current folder, or with a null name by the picture's savepoint.
    // Returns the picture in force afterwards; the old object is gone when that differs.
    c_QvlPic* RestoreNative(c_QvlPic* old, const char* name);
};
