#include "engine/render/SoftwareRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Texture.h"

namespace engine {

namespace {

constexpr float kInv255 = 1.0f / 255.0f;

inline uint8_t toByte(float v) {
    if (v <= 0) return 0;
    if (v >= 1) return 255;
    return (uint8_t)(v * 255.0f + 0.5f);
}

// f(x, y) = a*x + b*y + c over the triangle, from the values at its corners.
struct Plane {
    float a = 0, b = 0, c = 0;
    float at(float x, float y) const { return a * x + b * y + c; }
};

Plane makePlane(const float px[3], const float py[3], const float f[3], float area2) {
    Plane p;
    float d1 = f[1] - f[0], d2 = f[2] - f[0];
    p.a = (d1 * (py[2] - py[0]) - d2 * (py[1] - py[0])) / area2;
    p.b = (d2 * (px[1] - px[0]) - d1 * (px[2] - px[0])) / area2;
    p.c = f[0] - p.a * px[0] - p.b * py[0];
    return p;
}

// Edge function: A*x + B*y + C, positive inside. Built so that the same edge seen from the
// neighbouring triangle has exactly the negated coefficients, and a tie rule that gives a pixel
// on a shared edge to exactly one of the two (no seams, no double blending inside quads).
struct Edge {
    float A, B, C;
    bool takesTies;
    bool inside(float x, float y) const {
        float e = A * x + B * y + C;
        return e > 0 || (e == 0 && takesTies);
    }
};

Edge makeEdge(float xa, float ya, float xb, float yb, bool flip) {
    Edge e{ya - yb, xb - xa, xa * yb - xb * ya, false};
    if (flip) {
        e.A = -e.A;
        e.B = -e.B;
        e.C = -e.C;
    }
    e.takesTies = e.A > 0 || (e.A == 0 && e.B > 0);
    return e;
}

float factor(BlendFactor f, const float* s, const float* d, int ch) {
    switch (f) {
        case BlendFactor::Zero: return 0;
        case BlendFactor::One: return 1;
        case BlendFactor::SrcAlpha: return s[3];
        case BlendFactor::OneMinusSrcAlpha: return 1 - s[3];
        case BlendFactor::DstAlpha: return d[3];
        case BlendFactor::OneMinusDstAlpha: return 1 - d[3];
        case BlendFactor::SrcColor: return s[ch];
        case BlendFactor::OneMinusSrcColor: return 1 - s[ch];
        case BlendFactor::DstColor: return d[ch];
        case BlendFactor::OneMinusDstColor: return 1 - d[ch];
    }
    return 0;
}

struct TexView {
    const uint8_t* pixels = nullptr;
    int w = 0, h = 0, pitch = 0;
    const uint8_t* at(int x, int y) const { return pixels + (size_t)y * pitch + x * 4; }
};

// Premultiplied sample in [0, 1].
inline void sampleNearest(const TexView& t, float u, float v, float out[4]) {
    int x = (int)std::floor(u), y = (int)std::floor(v);
    x = x < 0 ? 0 : (x >= t.w ? t.w - 1 : x);
    y = y < 0 ? 0 : (y >= t.h ? t.h - 1 : y);
    const uint8_t* p = t.at(x, y);
    float a = p[3] * kInv255;
    out[0] = p[0] * kInv255 * a;
    out[1] = p[1] * kInv255 * a;
    out[2] = p[2] * kInv255 * a;
    out[3] = a;
}

// Filtering in premultiplied form, so transparent texels do not darken edges.
// Samples stay inside the triangle's picture rectangle (lo, hi: texel-centre bounds), so a
// stretched piece of an atlas never bleeds its neighbours in.
inline void sampleBilinear(const TexView& t, float u, float v, const float lo[2], const float hi[2], float out[4]) {
    u = u < lo[0] ? lo[0] : (u > hi[0] ? hi[0] : u);
    v = v < lo[1] ? lo[1] : (v > hi[1] ? hi[1] : v);
    float fx = u - 0.5f, fy = v - 0.5f;
    float x0f = std::floor(fx), y0f = std::floor(fy);
    float wx = fx - x0f, wy = fy - y0f;
    int x0 = (int)x0f, y0 = (int)y0f, x1 = x0 + 1, y1 = y0 + 1;
    auto clampX = [&](int x) { return x < 0 ? 0 : (x >= t.w ? t.w - 1 : x); };
    auto clampY = [&](int y) { return y < 0 ? 0 : (y >= t.h ? t.h - 1 : y); };
    x0 = clampX(x0);
    x1 = clampX(x1);
    y0 = clampY(y0);
    y1 = clampY(y1);
    const uint8_t* q[4] = {t.at(x0, y0), t.at(x1, y0), t.at(x0, y1), t.at(x1, y1)};
    float w[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
    float r = 0, g = 0, b = 0, a = 0;
    for (int i = 0; i < 4; ++i) {
        float wa = w[i] * q[i][3];
        r += q[i][0] * wa;
        g += q[i][1] * wa;
        b += q[i][2] * wa;
        a += wa;
    }
    out[0] = r * (kInv255 * kInv255);
    out[1] = g * (kInv255 * kInv255);
    out[2] = b * (kInv255 * kInv255);
    out[3] = a * kInv255;
}

}  // namespace

SoftwareRenderer::SoftwareRenderer(Canvas* target) { setTarget(target); }

void SoftwareRenderer::setTarget(Canvas* target) {
    target_ = target;
    clips_.clear();
    stencils_.clear();
}

void SoftwareRenderer::showDesignArea(float width, float height) {
    if (!target_ || width <= 0 || height <= 0) return;
    float sx = target_->width() / width, sy = target_->height() / height;
    view_ = AffineTransform::make(sx, 0, 0, -sy, 0, (float)target_->height());
}

void SoftwareRenderer::drawTriangles(Texture* texture, const Vertex* vertices, int count, const BlendFunc& blend) {
    if (!target_ || target_->empty() || !vertices) return;
    if (texture && (!texture->getSurface() || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0)) return;
    const BlendFunc& b = overrideBlend_ ? override_ : blend;
    for (int i = 0; i + 2 < count; i += 3) drawTriangle(texture, vertices[i], vertices[i + 1], vertices[i + 2], b);
}

void SoftwareRenderer::setBlendOverride(const BlendFunc* blend) {
    overrideBlend_ = blend != nullptr;
    if (blend) override_ = *blend;
}

void SoftwareRenderer::drawTriangle(Texture* texture, const Vertex& va, const Vertex& vb, const Vertex& vc,
                                    const BlendFunc& blend) {
    const Vertex* v[3] = {&va, &vb, &vc};
    float px[3], py[3];
    for (int i = 0; i < 3; ++i) {
        Vec2 p = view_.apply(v[i]->pos);
        px[i] = p.x;
        py[i] = p.y;
    }
    float area2 = (px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0]);
    if (!(std::fabs(area2) > 1e-6f)) return;  // degenerate (or NaN)
    const bool flip = area2 < 0;
    const Edge edges[3] = {makeEdge(px[0], py[0], px[1], py[1], flip), makeEdge(px[1], py[1], px[2], py[2], flip),
                           makeEdge(px[2], py[2], px[0], py[0], flip)};

    const int W = target_->width(), H = target_->height();
    float minX = std::min({px[0], px[1], px[2]}), maxX = std::max({px[0], px[1], px[2]});
    float minY = std::min({py[0], py[1], py[2]}), maxY = std::max({py[0], py[1], py[2]});
    int y0 = std::max(0, (int)std::floor(minY)), y1 = std::min(H - 1, (int)std::ceil(maxY));
    int bx0 = std::max(0, (int)std::floor(minX)), bx1 = std::min(W - 1, (int)std::ceil(maxX));
    if (y0 > y1 || bx0 > bx1) return;

    // Texture coordinates in texels and colours as planes over the pixels.
    TexView tex;
    Plane pu, pv;
    float sampleLo[2] = {0, 0}, sampleHi[2] = {0, 0};
    bool nearest = true;
    if (texture) {
        SDL_Surface* s = texture->getSurface();
        tex.pixels = static_cast<const uint8_t*>(s->pixels);
        tex.w = s->w;
        tex.h = s->h;
        tex.pitch = s->pitch;
        float fu[3], fv[3];
        for (int i = 0; i < 3; ++i) {
            fu[i] = v[i]->uv.x * tex.w;
            fv[i] = v[i]->uv.y * tex.h;
        }
        for (int k = 0; k < 2; ++k) {
            const float* f = k == 0 ? fu : fv;
            float a = std::min({f[0], f[1], f[2]}), b = std::max({f[0], f[1], f[2]});
            if (b - a < 1) {
                a = b = (a + b) / 2;
            } else {
                a += 0.5f;
                b -= 0.5f;
            }
            sampleLo[k] = a;
            sampleHi[k] = b;
        }
        pu = makePlane(px, py, fu, area2);
        pv = makePlane(px, py, fv, area2);
        // One texel per pixel, unrotated: sample exactly, without filtering.
        const float eps = 1e-3f;
        nearest = std::fabs(std::fabs(pu.a) - 1) < eps && std::fabs(pu.b) < eps && std::fabs(pv.a) < eps &&
                  std::fabs(std::fabs(pv.b) - 1) < eps;
    }
    const bool flatColor = va.color == vb.color && va.color == vc.color;
    Plane pc[4];
    float flat[4] = {va.color.r * kInv255, va.color.g * kInv255, va.color.b * kInv255, va.color.a * kInv255};
    if (!flatColor) {
        for (int ch = 0; ch < 4; ++ch) {
            float f[3];
            for (int i = 0; i < 3; ++i) {
                const Color4B& c = v[i]->color;
                const uint8_t comp[4] = {c.r, c.g, c.b, c.a};
                f[i] = comp[ch] * kInv255;
            }
            pc[ch] = makePlane(px, py, f, area2);
        }
    } else if (flat[3] <= 0 && stencils_.empty() &&
               (blend == BlendFunc::normal() || blend == BlendFunc::additive())) {
        return;  // fully transparent: nothing to blend
    }

    Stencil* stencil = stencils_.empty() ? nullptr : &stencils_.back();
    const uint8_t* clip = clips_.empty() ? nullptr : clips_.back().data();
    const bool normal = blend == BlendFunc::normal();

    for (int y = y0; y <= y1; ++y) {
        const float cy = y + 0.5f;
        // The span of pixel centres inside all three edges, estimated then settled exactly.
        float lo = (float)bx0, hi = (float)bx1;
        bool emptyRow = false;
        for (const Edge& e : edges) {
            if (e.A == 0) {
                if (!e.inside(0, cy)) emptyRow = true;
                continue;
            }
            float xb = -(e.B * cy + e.C) / e.A - 0.5f;  // pixel index whose centre sits on the edge
            if (e.A > 0)
                lo = std::max(lo, std::floor(xb) - 1);
            else
                hi = std::min(hi, std::ceil(xb) + 1);
        }
        if (emptyRow || lo > hi) continue;
        int xl = (int)lo, xr = (int)hi;
        auto insideAll = [&](int x) {
            float cx = x + 0.5f;
            return edges[0].inside(cx, cy) && edges[1].inside(cx, cy) && edges[2].inside(cx, cy);
        };
        while (xl <= xr && !insideAll(xl)) ++xl;
        while (xr >= xl && !insideAll(xr)) --xr;
        if (xl > xr) continue;

        uint8_t* row = target_->row(y);
        const size_t rowBase = (size_t)y * W;
        for (int x = xl; x <= xr; ++x) {
            if (clip && !stencil && !clip[rowBase + x]) continue;
            const float cx = x + 0.5f;
            float t[4] = {1, 1, 1, 1};
            if (texture) {
                float u = pu.at(cx, cy), vv = pv.at(cx, cy);
                if (nearest)
                    sampleNearest(tex, u, vv, t);
                else
                    sampleBilinear(tex, u, vv, sampleLo, sampleHi, t);
            }
            float col[4];
            if (flatColor) {
                col[0] = flat[0];
                col[1] = flat[1];
                col[2] = flat[2];
                col[3] = flat[3];
            } else {
                for (int ch = 0; ch < 4; ++ch) col[ch] = std::min(1.0f, std::max(0.0f, pc[ch].at(cx, cy)));
            }
            // Premultiplied source.
            const float sa = t[3] * col[3];
            if (stencil) {
                if (stencil->threshold >= 1 || sa > stencil->threshold) stencil->marks[rowBase + x] = 1;
                continue;
            }
            const float sr = t[0] * col[0] * col[3], sg = t[1] * col[1] * col[3], sb = t[2] * col[2] * col[3];
            uint8_t* d = row + x * 4;
            if (normal) {
                if (sa <= 0) continue;
                if (d[3] == 255) {
                    const float k = 1 - sa;
                    d[0] = toByte(sr + d[0] * kInv255 * k);
                    d[1] = toByte(sg + d[1] * kInv255 * k);
                    d[2] = toByte(sb + d[2] * kInv255 * k);
                } else {
                    const float da = d[3] * kInv255, k = da * (1 - sa);
                    const float oa = sa + k;
                    const float inv = oa > 0 ? 1 / oa : 0;
                    d[0] = toByte((sr + d[0] * kInv255 * k) * inv);
                    d[1] = toByte((sg + d[1] * kInv255 * k) * inv);
                    d[2] = toByte((sb + d[2] * kInv255 * k) * inv);
                    d[3] = toByte(oa);
                }
                continue;
            }
            // Any other blend function, on straight colours as the factors are defined.
            float s[4] = {0, 0, 0, sa};
            if (sa > 0) {
                s[0] = sr / sa;
                s[1] = sg / sa;
                s[2] = sb / sa;
            }
            const float dd[4] = {d[0] * kInv255, d[1] * kInv255, d[2] * kInv255, d[3] * kInv255};
            for (int ch = 0; ch < 4; ++ch)
                d[ch] = toByte(s[ch] * factor(blend.src, s, dd, ch) + dd[ch] * factor(blend.dst, s, dd, ch));
        }
    }
}

void SoftwareRenderer::beginStencil(float alphaThreshold) {
    if (!target_) return;
    if (!stencils_.empty()) {
        ++stencils_.back().nestedIgnored;
        return;
    }
    Stencil s;
    s.marks.assign((size_t)target_->width() * target_->height(), 0);
    s.threshold = alphaThreshold;
    stencils_.push_back(std::move(s));
}

void SoftwareRenderer::endStencil(bool inverted) {
    if (stencils_.empty()) return;
    if (stencils_.back().nestedIgnored > 0) return;  // its popClip settles it
    std::vector<uint8_t> mask = std::move(stencils_.back().marks);
    stencils_.pop_back();
    const uint8_t* outer = clips_.empty() ? nullptr : clips_.back().data();
    for (size_t i = 0; i < mask.size(); ++i) {
        uint8_t m = inverted ? !mask[i] : mask[i];
        mask[i] = outer ? (m && outer[i]) : m;
    }
    clips_.push_back(std::move(mask));
}

void SoftwareRenderer::popClip() {
    if (!stencils_.empty() && stencils_.back().nestedIgnored > 0) {
        --stencils_.back().nestedIgnored;
        return;
    }
    if (!clips_.empty()) clips_.pop_back();
}

}  // namespace engine
