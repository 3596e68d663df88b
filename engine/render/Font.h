#pragma once
// One TrueType font at one size, as labels need it: measure a line, draw a line as coverage.
// Each platform opens fonts its own way (openFont, defined in engine/platform/<name>/).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Font {
public:
    virtual ~Font();
    // Distance between the baselines of two lines, in pixels.
    virtual int lineSkip() const = 0;
    // Width of the text drawn as one line, in pixels; 0 for empty text.
    virtual int textWidth(const std::string& utf8) const = 0;
    // Draws the text as one line: `coverage` gets width x height bytes (0 = none, 255 = full
    // ink), rows top to bottom, the line's box starting at the font's ascent. False when there
    // is nothing to draw.
    virtual bool renderLine(const std::string& utf8, std::vector<uint8_t>& coverage, int& width,
                            int& height) const = 0;
};

// Opens the font file's bytes (kept alive by the font) at a size in pixels per em; null with a
// reason when they are not a font.
std::unique_ptr<Font> openFont(std::shared_ptr<const std::string> bytes, int pixelSize, std::string* error);

}  // namespace engine
