#pragma once
// Glyph masks from a TrueType font (SDL_ttf), used for digit fonts and the words on buttons.
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Mask {
    int w = 0, h = 0;
    std::vector<uint8_t> a;  // coverage 0..255
};

class Text {
public:
    // Opens the first font that exists of the candidates; false when none can be opened.
    static bool init();
    static void shutdown();
    // Renders text at a pixel size; outline > 0 gives the text grown by that many pixels.
    static Mask render(const std::string& text, int size, int outline = 0);
};

}  // namespace assetgen
