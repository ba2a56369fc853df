// kiv_resgen DATA_FOLDER CHAR_MAP_SOURCE: writes every resource file into the folder and
// the text font's character map into the source file.
#include "tools/ResGen.h"

#include "host/HostFiles.h"
#include "host/HostImage.h"

#include <cstdio>

namespace resgen {

namespace {

constexpr float kJpegQuality = 0.95f;

// argb holds four bytes per pixel in the order A, R, G, B. Both JPEG writers end here, so a failed
// write is reported once, with its path, and passed up as false.
bool WriteArgbJpeg(const std::string& path, int width, int height,
                   const std::vector<uint8_t>& argb) {
    const bool ok = KivHost_WriteImage(path, kKivHostImageJpeg, width, height, argb.data(), false,
                                       kJpegQuality);
    if (!ok) std::fprintf(stderr, "kiv_resgen: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace

// Each grey byte goes to R, G and B alike under an opaque alpha: 128 becomes 255, 128, 128, 128.
bool WriteGreyJpeg(const std::string& path, const Grey& image) {
    std::vector<uint8_t> argb(image.px.size() * 4);
    for (size_t i = 0; i < image.px.size(); ++i) {
        argb[4 * i] = 255;
        argb[4 * i + 1] = argb[4 * i + 2] = argb[4 * i + 3] = image.px[i];
    }
    return WriteArgbJpeg(path, image.width, image.height, argb);
}

// rgb must hold width * height * 3 bytes: the loop is sized by width and height, not by
// rgb.size().
bool WriteRgbJpeg(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> argb(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < argb.size() / 4; ++i) {
        argb[4 * i] = 255;
        for (int c = 0; c < 3; ++c) argb[4 * i + 1 + c] = rgb[3 * i + c];
    }
    return WriteArgbJpeg(path, width, height, argb);
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    const bool ok = KivHost_WriteWholeFile(path, bytes.data(), bytes.size());
    if (!ok) std::fprintf(stderr, "kiv_resgen: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace resgen

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kiv_resgen DATA_FOLDER CHAR_MAP_SOURCE\n");
        return 2;
    }
    const std::string data = argv[1];
    // The folder has to exist before the writers below run, as they put their files into it.
    if (!KivHost_MakeFolders(data)) {
        std::fprintf(stderr, "kiv_resgen: cannot make %s\n", data.c_str());
        return 1;
    }
    // The && chain stops at the first writer that fails and leaves files already written in place;
    // the exit code is then 1, while 2 stands for a wrong argument count.
    const bool ok = resgen::WriteTextFont(data, argv[2]) && resgen::WriteIcons(data) &&
                    resgen::WriteTextures(data) && resgen::WriteSounds(data);
    return ok ? 0 : 1;
}
