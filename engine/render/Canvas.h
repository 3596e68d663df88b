#pragma once
// A block of RGBA pixels (bytes R, G, B, A; row 0 at the top) that the software renderer draws
// into: the frame of a back end, or the picture of a render texture. Pixels are kept
// straight (not premultiplied), as pictures are stored.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

class Canvas {
public:
    Canvas() = default;
    // Owns a new transparent block of width x height pixels.
    Canvas(int width, int height);
    // Draws into memory owned by someone else (a texture's surface); pitch in bytes.
    static Canvas borrow(uint8_t* pixels, int width, int height, int pitch);

    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    int pitch() const { return pitch_; }
    uint8_t* row(int y) { return pixels_ + (size_t)y * pitch_; }
    const uint8_t* row(int y) const { return pixels_ + (size_t)y * pitch_; }
    bool empty() const { return width_ <= 0 || height_ <= 0 || !pixels_; }

    void clear(const Color4B& c);
    // Transparent black outside the canvas.
    Color4B pixelAt(int x, int y) const;
    // False (with a log line) when the file cannot be written.
    bool savePng(const std::string& path) const;

private:
    std::vector<uint8_t> own_;
    uint8_t* pixels_ = nullptr;
    int width_ = 0, height_ = 0, pitch_ = 0;
};

}  // namespace engine
