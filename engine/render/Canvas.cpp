/*
 * Holds a rectangle of 4-byte RGBA pixels, in its own buffer or in memory lent by a caller, and
 * fills, reads and saves it.
 */
#include "engine/render/Canvas.h"

#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"

namespace engine {

Canvas::Canvas(int width, int height) {
    resize(width, height);
}

// The caller keeps ownership, so the memory must outlive the canvas. Null pixels give a 0 x 0
// canvas.
Canvas Canvas::borrow(uint8_t* pixels, int width, int height, int pitch) {
    Canvas c;
    c.pixels_ = pixels;
    c.width_ = pixels ? width : 0;
    c.height_ = pixels ? height : 0;
    c.pitch_ = pitch;
    return c;
}

// Old contents are lost: every pixel becomes transparent black. A borrowed canvas switches to its
// own buffer here.
void Canvas::resize(int width, int height) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    width_ = width;
    height_ = height;
    pitch_ = width * 4;
    own_.assign((size_t)pitch_ * height, 0);
    pixels_ = own_.empty() ? nullptr : own_.data();
}

void Canvas::clear(const Color4B& c) {
    if (empty()) return;
    uint8_t px[4] = {c.r, c.g, c.b, c.a};
    uint8_t* first = row(0);
    for (int x = 0; x < width_; ++x) std::memcpy(first + x * 4, px, 4);
    // Copies width * 4 bytes per row, not the pitch, so padding in a borrowed buffer stays
    // untouched.
    for (int y = 1; y < height_; ++y) std::memcpy(row(y), first, (size_t)width_ * 4);
}

Color4B Canvas::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B(0, 0, 0, 0);
    const uint8_t* p = row(y) + x * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

bool Canvas::savePng(const std::string& path) const {
    if (empty()) {
        log("savePng %s: nothing has been drawn", path.c_str());
        return false;
    }
    std::string error;
    if (!writePng(path, row(0), width_, height_, pitch_, &error)) {
        log("savePng %s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
