#pragma once
// What nodes draw with. Coordinates handed to a renderer are design points (origin bottom-left);
// the back end maps them to its pixels.
#include <cstdint>

#include "engine/base/Types.h"

namespace engine {

class Texture;

enum class BlendFactor { Zero, One, SrcAlpha, OneMinusSrcAlpha, DstAlpha, OneMinusDstAlpha, SrcColor, OneMinusSrcColor, DstColor, OneMinusDstColor };

// Colour blending: result = src * srcFactor + dst * dstFactor (alpha likewise).
struct BlendFunc {
    BlendFactor src = BlendFactor::SrcAlpha;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    static BlendFunc normal() { return {}; }
    static BlendFunc additive() { return {BlendFactor::SrcAlpha, BlendFactor::One}; }
};

struct Vertex {
    Vec2 pos;       // design point
    Vec2 uv;        // texture coordinate in [0, 1], (0, 0) = top-left of the picture
    Color4B color;  // modulates the texture
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // Triangles (count vertices, a multiple of 3); texture null draws solid colour.
    virtual void drawTriangles(Texture* texture, const Vertex* vertices, int count,
                               const BlendFunc& blend) = 0;
    // A textured quad; corners in order bottom-left, bottom-right, top-right, top-left; `uv` is
    // the picture rectangle in pixels (origin top-left).
    void drawQuad(Texture* texture, const Rect& uvPixels, const Vec2 corners[4], const Color4B& color,
                  const BlendFunc& blend = BlendFunc());
    // A solid quad.
    void drawSolidQuad(const Vec2 corners[4], const Color4B& color, const BlendFunc& blend = BlendFunc());
};

}  // namespace engine
