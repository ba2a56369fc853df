// The resource generator: writes the Data folder's fonts, icons, textures and sounds in the
// layouts the program reads, and the text font's character map source that goes with its
// strip. Everything is computed (FreeType for the letters), so a run reproduces the files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace resgen {

// Side of a glyph cell in pixels: a multiple of 16, so no JPEG block spans two cells.
constexpr int kCell = 64;

// One byte per pixel, rows top to bottom.
struct Grey {
    int width = 0, height = 0;
    std::vector<uint8_t> px;
    Grey(int w, int h) : width(w), height(h), px(size_t(w) * size_t(h), 0) {}
    uint8_t* Row(int y) { return px.data() + size_t(y) * size_t(width); }
};

// Baseline JFIF, YCbCr 4:2:0, no restart markers: what the engine's own decoder reads.
bool WriteGreyJpeg(const std::string& path, const Grey& image);
bool WriteRgbJpeg(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

bool WriteTextFont(const std::string& dataFolder, const std::string& charMapSource);
bool WriteIcons(const std::string& dataFolder);
bool WriteTextures(const std::string& dataFolder);
bool WriteSounds(const std::string& dataFolder);

} // namespace resgen
