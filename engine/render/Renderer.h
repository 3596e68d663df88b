#pragma once
// What nodes draw with. Coordinates handed to a renderer are design points (origin bottom-left);
// the back end maps them to its pixels.
#include <cstdint>

#include "engine/base/Types.h"

namespace engine {

class Texture;

enum class BlendFactor {
    Zero,
    One,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstAlpha,
    OneMinusDstAlpha,
    SrcColor,
    OneMinusSrcColor,
    DstColor,
    OneMinusDstColor
};

// Colour blending: result = src * srcFactor + dst * dstFactor (alpha likewise). The normal
// function is "over" compositing: on an opaque target it is exactly the formula above, and drawing
// into a transparent picture (a render texture) keeps the drawn pixels as they are instead of
// squaring their alpha.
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

    // ---- clipping ---------------------------------------------------------------------------
    // Between beginStencil and endStencil, draws mark a stencil instead of changing pixels: a
    // pixel is marked where the drawn alpha is above alphaThreshold; a threshold of 1 or more
    // marks every pixel the shapes cover, transparent ones included. After endStencil, draws land
    // only on marked pixels (only on unmarked ones when inverted), within any enclosing clip,
    // until popClip restores the enclosing clip. Calls nest. A renderer without stencils draws
    // everything unclipped.
    virtual void beginStencil(float alphaThreshold);
    virtual void endStencil(bool inverted);
    virtual void popClip();
};

}  // namespace engine
