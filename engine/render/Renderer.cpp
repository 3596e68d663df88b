/*
 * Builds quads on top of drawTriangles, the one drawing call a back end must supply, turning a
 * pixel rectangle of the picture into texture coordinates. The clip calls have empty bodies here,
 * so overriding them is optional.
 */
#include "engine/render/Renderer.h"

#include "engine/render/Texture.h"

namespace engine {

void Renderer::drawQuad(Texture* texture, const Rect& uvPixels, const Vec2 corners[4], const Color4B& color,
                        const BlendFunc& blend) {
    Vertex v[4];
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (texture) {
        float tw = (float)texture->getPixelsWide(), th = (float)texture->getPixelsHigh();
        if (tw <= 0 || th <= 0) return;
        // On a picture 64 pixels wide, a rectangle from x 16 to 48 gives u0 0.25 and u1 0.75.
        u0 = uvPixels.getMinX() / tw;
        u1 = uvPixels.getMaxX() / tw;
        v0 = uvPixels.getMinY() / th;
        v1 = uvPixels.getMaxY() / th;
    }
    // Corners run bottom-left, bottom-right, top-right, top-left; picture rows run top-down.
    const Vec2 uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    for (int i = 0; i < 4; ++i) v[i] = Vertex{corners[i], uv[i], color};
    // The two triangles meet along the diagonal from corner 0 to corner 2.
    const Vertex tri[6] = {v[0], v[1], v[2], v[0], v[2], v[3]};
    drawTriangles(texture, tri, 6, blend);
}

void Renderer::drawSolidQuad(const Vec2 corners[4], const Color4B& color, const BlendFunc& blend) {
    drawQuad(nullptr, Rect(), corners, color, blend);
}

void Renderer::beginStencil(float) {}
void Renderer::endStencil(bool) {}
void Renderer::popClip() {}

}  // namespace engine
