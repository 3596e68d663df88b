#pragma once
// Picture files to and from RGBA pixels, the same on every platform (no display library).
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct DecodedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // bytes R, G, B, A, rows top to bottom
};

// PNG, JPEG, BMP, TGA, GIF, PSD, HDR, PIC or PNM bytes; false with a reason on anything else.
bool decodeImage(const std::string& bytes, DecodedImage& out, std::string* error = nullptr);
// Writes RGBA rows (`pitch` bytes apart) as a PNG file; false with a reason on failure.
bool writePng(const std::string& path, const uint8_t* rgba, int width, int height, int pitch,
              std::string* error = nullptr);

}  // namespace engine
