/*
 * Cuts a list of triangles to the clip rectangle on the CPU and passes what remains to the inner
 * renderer in a single call. Triangles wholly inside are copied unchanged; the others go through
 * up to four edge passes as polygons and are split into triangles again. out_ is refilled on each
 * call and is a member so that its memory can be reused.
 */
#include "engine/ui/ClipRenderer.h"

namespace engine {
namespace ui {

namespace {

Vertex mix(const Vertex& a, const Vertex& b, float t) {
    auto m = [t](float x, float y) { return x + (y - x) * t; };
    // Adding 0.5 makes the cast round to nearest: halfway from 0 to 255 is 127.5, which gives 128.
    auto mc = [t](uint8_t x, uint8_t y) { return (uint8_t)(x + ((int)y - (int)x) * t + 0.5f); };
    Vertex v;
    v.pos = Vec2(m(a.pos.x, b.pos.x), m(a.pos.y, b.pos.y));
    v.uv = Vec2(m(a.uv.x, b.uv.x), m(a.uv.y, b.uv.y));
    v.color = Color4B(mc(a.color.r, b.color.r), mc(a.color.g, b.color.g), mc(a.color.b, b.color.b),
                      mc(a.color.a, b.color.a));
    return v;
}

// One Sutherland-Hodgman pass against the half-plane sign * (coord - edge) >= 0.
void clipAgainst(std::vector<Vertex>& poly, bool useX, float edge, float sign) {
    std::vector<Vertex> out;
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const Vertex& a = poly[i];
        const Vertex& b = poly[(i + 1) % n];
        float da = sign * ((useX ? a.pos.x : a.pos.y) - edge);
        float db = sign * ((useX ? b.pos.x : b.pos.y) - edge);
        if (da >= 0) out.push_back(a);
        // The signs differ, so da - db is not zero. With the edge at x = 10, sign 1, a at 4 and b
        // at 16, da is -6, db is 6 and t is 0.5, which puts the new point at x = 10.
        if ((da >= 0) != (db >= 0)) out.push_back(mix(a, b, da / (da - db)));
    }
    poly.swap(out);
}

}  // namespace

void ClipRenderer::drawTriangles(Texture* texture, const Vertex* v, int count, const BlendFunc& blend) {
    out_.clear();
    const float x0 = clip_.getMinX(), x1 = clip_.getMaxX(), y0 = clip_.getMinY(), y1 = clip_.getMaxY();
    auto inside = [&](const Vertex& p) {
        return p.pos.x >= x0 && p.pos.x <= x1 && p.pos.y >= y0 && p.pos.y <= y1;
    };
    std::vector<Vertex> poly;
    // One or two vertices left over at the end are ignored.
    for (int i = 0; i + 2 < count; i += 3) {
        if (inside(v[i]) && inside(v[i + 1]) && inside(v[i + 2])) {
            out_.insert(out_.end(), v + i, v + i + 3);
            continue;
        }
        poly.assign(v + i, v + i + 3);
        clipAgainst(poly, true, x0, 1);
        if (poly.size() >= 3) clipAgainst(poly, true, x1, -1);
        if (poly.size() >= 3) clipAgainst(poly, false, y0, 1);
        if (poly.size() >= 3) clipAgainst(poly, false, y1, -1);
        // A clipped triangle stays convex, so a fan from its first point covers it: five points
        // give (0,1,2), (0,2,3) and (0,3,4). Fewer than three points give nothing.
        for (size_t k = 1; k + 1 < poly.size(); ++k) {
            out_.push_back(poly[0]);
            out_.push_back(poly[k]);
            out_.push_back(poly[k + 1]);
        }
    }
    if (!out_.empty()) inner_.drawTriangles(texture, out_.data(), (int)out_.size(), blend);
}

}  // namespace ui
}  // namespace engine
