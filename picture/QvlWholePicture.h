// A whole picture of the portfolio into one native picture file and back, by real paths:
// what cQvl_Export::WriteNativeFile and cQvl_Import::RestoreNative do once they know the
// file, and what the undo history calls with the paths it builds from the picture folder.
#pragma once

#include <string>

class c_QvlPic;
class cQvl_Export;
class cQvl_Import;

// The native file with the picture's name and layer ids (withoutPixels: no pixel records),
// written whole and atomically; the current layer is current, shown or hidden and unpacked
// as before. False, with nothing written, for a null picture or exporter, a file image that
// cannot be built or a write that fails.
bool QvlWholePicture_Write(cQvl_Export* exporter, c_QvlPic* pic, const std::string& path,
                           bool withoutPixels);

// Replaces `old` by a new picture read from the file, which keeps the old one's place in the
// portfolio, number, unique id, folder, savepoint flag and undo history; layers that came
// without pixels take over the old layers' buffers by id. A file with pixels is saved as one
// set before any old file is removed, and only layer files the new picture no longer names go,
// so a crash or a full disk at any step leaves a folder that loads. Returns the picture in
// force afterwards: the new one, or `old` when nothing happened (missing, unreadable or
// damaged file, no layers, a picture outside a portfolio). The old object is gone when the
// result differs from it.
c_QvlPic* QvlWholePicture_Restore(cQvl_Import* importer, c_QvlPic* old, const std::string& path);

// A file name of the current folder as a real path (a leading '/' is dropped, as everywhere);
// "" for an empty name.
std::string QvlWholePicture_PathHere(const char* name);

// "Savepoints/1.qvlp" in the picture's folder as a real path; the folders are made when
// create is set. "" when they cannot be reached.
std::string QvlWholePicture_SavepointPath(c_QvlPic* pic, bool create);
