/*
 * Records draws and clip changes as commands, then rasterises them into the target when flush
 * runs. Vertices are moved into pixels while recording, so a later change of view leaves them as
 * they are. A flush cuts the target into bands of rows, and every band replays the whole command
 * list in order against its own stencil and clip masks; bands write only their own rows and masks
 * and share the commands read-only, so they can run side by side. Normal blending with one colour
 * per triangle runs on bytes, the rest on floats.
 */
#include "engine/render/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RasterPool.h"
#include "engine/render/Sampling.h"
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

// Takes the two slopes from slopeOf, then solves c so that the plane passes through corner 0. With
// corners (0, 0), (10, 0), (0, 10) and values 0, 5, 0, area2 is 100 and the plane is 0.5 * x, so
// the pixel centre at x 2.5 gets 1.25. area2 must not be 0; drawTriangle turns such triangles away
// first.
Plane makePlane(const float px[3], const float py[3], const float f[3], float area2) {
    Plane p;
    const sampling::Slope s = sampling::slopeOf(px, py, f, area2);
    p.a = s.dx;
    p.b = s.dy;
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

// At the triangle's third corner the unflipped function equals area2, so a triangle wound the
// other way has its inside negative. flip negates all three coefficients to keep the inside
// positive for either winding.
Edge makeEdge(float xa, float ya, float xb, float yb, bool flip) {
    Edge e{ya - yb, xb - xa, xa * yb - xb * ya, false};
    if (flip) {
        e.A = -e.A;
        e.B = -e.B;
        e.C = -e.C;
    }
    // Left edges (inside towards larger x) and level edges with the inside below them take ties.
    // Negating A and B reverses the answer, so a pixel centre exactly on the edge between two
    // triangles goes to one of them: on a vertical edge, the one on the right.
    e.takesTies = e.A > 0 || (e.A == 0 && e.B > 0);
    return e;
}

// Takes straight colours in [0, 1]. For ch 3 the colour factors read alpha, so SrcColor and
// SrcAlpha agree there.
float factor(BlendFactor f, const float* s, const float* d, int ch) {
    switch (f) {
        case BlendFactor::Zero:
            return 0;
        case BlendFactor::One:
            return 1;
        case BlendFactor::SrcAlpha:
            return s[3];
        case BlendFactor::OneMinusSrcAlpha:
            return 1 - s[3];
        case BlendFactor::DstAlpha:
            return d[3];
        case BlendFactor::OneMinusDstAlpha:
            return 1 - d[3];
        case BlendFactor::SrcColor:
            return s[ch];
        case BlendFactor::OneMinusSrcColor:
            return 1 - s[ch];
        case BlendFactor::DstColor:
            return d[ch];
        case BlendFactor::OneMinusDstColor:
            return 1 - d[ch];
    }
    return 0;
}

// a * b / 255, rounded, for bytes.
inline int mul255(int a, int b) {
    // Adding t >> 8 stands in for the division by 255. For 128 * 128, t is 16512, plus 64 is
    // 16576, and the shift gives 64, as 16384 / 255 is 64.25. A factor of 255 returns the other
    // operand unchanged.
    int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Normal blending of a premultiplied byte source (pr, pg, pb, sa) onto a straight pixel.
inline void overBytes(uint8_t* d, int pr, int pg, int pb, int sa) {
    // Callers must pass pr, pg and pb no larger than sa. On an opaque pixel the kept part is at
    // most 255 - sa, so the sums below then stay within 255; a larger colour would wrap round in
    // the byte.
    if (sa >= 255) {
        d[0] = (uint8_t)pr;
        d[1] = (uint8_t)pg;
        d[2] = (uint8_t)pb;
        d[3] = 255;
    } else if (d[3] == 255) {
        const int k = 255 - sa;
        d[0] = (uint8_t)(pr + mul255(d[0], k));
        d[1] = (uint8_t)(pg + mul255(d[1], k));
        d[2] = (uint8_t)(pb + mul255(d[2], k));
    } else {
        // The target keeps straight colour, so the premultiplied sum is divided by the resulting
        // alpha. A source of pr 20 and sa 100 over an empty pixel is stored as 51 with alpha 100.
        // When both alphas are 0, inv is 0 and the pixel becomes all zero.
        const float a = sa * kInv255, da = d[3] * kInv255, k = da * (1 - a);
        const float oa = a + k;
        const float inv = oa > 0 ? 1 / oa : 0;
        d[0] = toByte((pr * kInv255 + d[0] * kInv255 * k) * inv);
        d[1] = toByte((pg * kInv255 + d[1] * kInv255 * k) * inv);
        d[2] = toByte((pb * kInv255 + d[2] * kInv255 * k) * inv);
        d[3] = toByte(oa);
    }
}

struct TexView {
    const uint8_t* pixels = nullptr;
    int w = 0, h = 0, pitch = 0;
    const uint8_t* at(int x, int y) const { return pixels + (size_t)y * pitch + x * 4; }
};

// v within [lo, hi]; NaN (from content scaled past the range of a float) gives lo, so the
// conversions to texel indices below stay defined.
inline float clampf(float v, float lo, float hi) {
    return v >= lo ? (v <= hi ? v : hi) : lo;
}

// Premultiplied sample in [0, 1].
inline void sampleNearest(const TexView& t, float u, float v, float out[4]) {
    u = clampf(u, 0, (float)(t.w - 1));
    v = clampf(v, 0, (float)(t.h - 1));
    int x = (int)u, y = (int)v;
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
inline void sampleBilinear(const TexView& t, float u, float v, const float lo[2], const float hi[2],
                           float out[4]) {
    u = clampf(u, lo[0], hi[0]);
    v = clampf(v, lo[1], hi[1]);
    // Texel centres lie at half coordinates. With that half taken off, the whole part names the
    // left texel and the fraction is the weight of the right one: u 3.25 gives 2.75, so texel 2
    // counts for a quarter and texel 3 for three quarters.
    float fx = u - 0.5f, fy = v - 0.5f;
    float x0f = std::floor(fx), y0f = std::floor(fy);
    float wx = fx - x0f, wy = fy - y0f;
    int x0 = (int)x0f, y0 = (int)y0f, x1 = x0 + 1, y1 = y0 + 1;
    // At the centre of the last texel, x1 comes out as t.w with weight 0. It is still read below,
    // so its index has to be brought back into the picture.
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
    // The colour sums carry a colour byte times an alpha byte, hence two divisions by 255; alpha
    // carries one.
    out[0] = r * (kInv255 * kInv255);
    out[1] = g * (kInv255 * kInv255);
    out[2] = b * (kInv255 * kInv255);
    out[3] = a * kInv255;
}

}  // namespace

SoftwareRenderer::SoftwareRenderer(Canvas* target) {
    setTarget(target);
}

void SoftwareRenderer::setTarget(Canvas* target) {
    // Recorded vertices are already in the old target's pixels, so they are drawn there before the
    // switch, and the old target must still exist at this point. Passing the current target again
    // does not flush: what was recorded and not yet flushed is dropped with the clip state. The
    // view transform is kept either way.
    if (target_ && target != target_) flush();
    target_ = target;
    vertices_.clear();
    commands_.clear();
    bands_.clear();
    bandWidth_ = bandHeight_ = 0;
    clipDepth_ = stencilDepth_ = 0;
}

void SoftwareRenderer::showDesignArea(float width, float height) {
    // Needs a target with its final size; without one the view stays as it was. For a 480 x 320
    // area on a 960 x 640 target both scales are 2, and the negative y scale with its offset of
    // 640 sends design point (10, 20) to pixel (20, 600).
    if (!target_ || width <= 0 || height <= 0) return;
    float sx = target_->width() / width, sy = target_->height() / height;
    view_ = AffineTransform::make(sx, 0, 0, -sy, 0, (float)target_->height());
}

void SoftwareRenderer::drawTriangles(Texture* texture, const Vertex* vertices, int count,
                                     const BlendFunc& blend) {
    if (!target_ || target_->empty() || !vertices || count < 3) return;
    // The picture is checked while recording, but its pixels and size are read again at the flush
    // without another check, so it must still have pixels by then.
    if (texture && (!texture->getPixels() || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0))
        return;
    Command c;
    c.op = Op::Triangles;
    c.texture = texture;
    // The override is settled per draw while recording, so changing it later does not touch draws
    // already in the list.
    c.blend = overrideBlend_ ? override_ : blend;
    c.first = vertices_.size();
    // Leftover vertices that make no whole triangle are dropped: a count of 7 records 6.
    c.count = (size_t)(count / 3 * 3);
    for (size_t i = 0; i < c.count; ++i) {
        Vertex v = vertices[i];
        v.pos = view_.apply(v.pos);
        vertices_.push_back(v);
    }
    commands_.push_back(std::move(c));
}

void SoftwareRenderer::setBlendOverride(const BlendFunc* blend) {
    overrideBlend_ = blend != nullptr;
    if (blend) override_ = *blend;
}

void SoftwareRenderer::beginStencil(float alphaThreshold) {
    if (!target_) return;
    Command c;
    c.op = Op::BeginStencil;
    c.threshold = alphaThreshold;
    commands_.push_back(c);
    // The depth counters follow the recorded calls, not the bands' masks, which change only at the
    // flush. endStencil and popClip use them to ignore a call that has no partner, so the bands
    // receive paired commands.
    ++stencilDepth_;
}

void SoftwareRenderer::endStencil(bool inverted) {
    if (!target_ || stencilDepth_ <= 0) return;
    Command c;
    c.op = Op::EndStencil;
    c.inverted = inverted;
    commands_.push_back(c);
    --stencilDepth_;
    ++clipDepth_;
}

void SoftwareRenderer::popClip() {
    if (!target_ || clipDepth_ <= 0) return;
    Command c;
    c.op = Op::PopClip;
    commands_.push_back(c);
    --clipDepth_;
}

void SoftwareRenderer::layoutBands() {
    const int W = target_->width(), H = target_->height();
    // Bands outlive a flush because they hold the open stencils and clips: a flush in the middle
    // of a clip carries on with the same masks afterwards. A new target size discards them, since
    // masks are laid out by the width and rows of the old one.
    if (!bands_.empty() && bandWidth_ == W && bandHeight_ == H) return;
    bands_.clear();
    bandWidth_ = W;
    bandHeight_ = H;
    // More bands than threads, so uneven scenes still spread; small targets stay whole.
    const int rows = std::max(16, (H + 31) / 32);
    // A height of 640 gives 32 bands of 20 rows; a height of 100 gives 16 rows a band, so seven
    // bands, the last with 4 rows.
    for (int y = 0; y < H; y += rows) {
        Band b;
        b.y0 = y;
        b.y1 = std::min(H, y + rows);
        bands_.push_back(std::move(b));
    }
}

void SoftwareRenderer::flush() {
    if (!target_ || target_->empty() || commands_.empty()) {
        commands_.clear();
        vertices_.clear();
        return;
    }
    layoutBands();
    // The lists are cleared right after this call, so it must not return before every band is
    // finished.
    RasterPool::instance().run((int)bands_.size(), [this](int i) { runBand(bands_[(size_t)i]); });
    commands_.clear();
    vertices_.clear();
}

void SoftwareRenderer::runBand(Band& band) {
    // Every band walks every command, even where no triangle reaches its rows, so that its stencil
    // and clip stacks stay in step with the other bands.
    for (const Command& c : commands_) {
        switch (c.op) {
            case Op::Triangles:
                for (size_t i = c.first; i + 3 <= c.first + c.count; i += 3)
                    drawTriangle(band, c.texture.get(), vertices_[i], vertices_[i + 1], vertices_[i + 2],
                                 c.blend);
                break;
            case Op::BeginStencil:
                bandBeginStencil(band, c.threshold);
                break;
            case Op::EndStencil:
                bandEndStencil(band, c.inverted);
                break;
            case Op::PopClip:
                bandPopClip(band);
                break;
        }
    }
}

// Finds the span of covered pixels row by row, then fills it along one of two routes: byte loops
// for the common cases, or a float loop that also handles stencil marks, colour gradients and the
// other blend functions. Texture coordinates and colours are planes over the target, so each band
// computes the same values for a triangle that crosses several bands.
void SoftwareRenderer::drawTriangle(Band& band, Texture* texture, const Vertex& va, const Vertex& vb,
                                    const Vertex& vc, const BlendFunc& blend) {
    const Vertex* v[3] = {&va, &vb, &vc};
    float px[3], py[3];
    for (int i = 0; i < 3; ++i) {
        px[i] = v[i]->pos.x;
        py[i] = v[i]->pos.y;
    }
    const float minY = std::min({py[0], py[1], py[2]}), maxY = std::max({py[0], py[1], py[2]});
    if (maxY < band.y0 - 1 || minY > band.y1 + 1) return;  // not in this band's rows
    float area2 = (px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0]);
    if (!(std::fabs(area2) > 1e-6f)) return;  // degenerate (or NaN)
    const bool flip = area2 < 0;
    const Edge edges[3] = {makeEdge(px[0], py[0], px[1], py[1], flip),
                           makeEdge(px[1], py[1], px[2], py[2], flip),
                           makeEdge(px[2], py[2], px[0], py[0], flip)};

    const int W = target_->width();
    float minX = std::min({px[0], px[1], px[2]}), maxX = std::max({px[0], px[1], px[2]});
    // Clamped as floats first: far-off or huge shapes must not overflow the conversions.
    auto clampTo = [](float v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : (int)v); };
    if (!(minX <= maxX) || !(minY <= maxY)) return;  // NaN
    int y0 = clampTo(std::floor(minY), band.y0, band.y1 - 1),
        y1 = clampTo(std::ceil(maxY), band.y0, band.y1 - 1);
    int bx0 = clampTo(std::floor(minX), 0, W - 1), bx1 = clampTo(std::ceil(maxX), 0, W - 1);
    // Clamping has pulled a shape that lies wholly outside onto the border row or column, so the
    // ranges alone no longer show that it misses the band.
    if (maxY < band.y0 || minY > band.y1 || maxX < 0 || minX > W) return;
    if (y0 > y1 || bx0 > bx1) return;

    // Texture coordinates in texels and colours as planes over the pixels.
    TexView tex;
    Plane pu, pv;
    float sampleLo[2] = {0, 0}, sampleHi[2] = {0, 0};
    bool nearest = true;
    if (texture) {
        tex.pixels = texture->getPixels();
        tex.w = texture->getPixelsWide();
        tex.h = texture->getPixelsHigh();
        tex.pitch = texture->getPitch();
        float fu[3], fv[3];
        for (int i = 0; i < 3; ++i) {
            fu[i] = v[i]->uv.x * tex.w;
            fv[i] = v[i]->uv.y * tex.h;
        }
        for (int k = 0; k < 2; ++k) sampling::clampRange(k == 0 ? fu : fv, sampleLo[k], sampleHi[k]);
        pu = makePlane(px, py, fu, area2);
        pv = makePlane(px, py, fv, area2);
        nearest = sampling::isExact({pu.a, pu.b}, {pv.a, pv.b});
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
    } else if (flat[3] <= 0 && band.stencils.empty() &&
               (blend == BlendFunc::normal() || blend == BlendFunc::additive())) {
        // Holds only for these two functions, which leave the target alone at source alpha 0; with
        // a destination factor of Zero even a transparent draw changes pixels. An open stencil
        // rules it out as well, because a threshold of 1 or more marks transparent shapes too.
        return;  // fully transparent: nothing to blend
    }

    Stencil* stencil = band.stencils.empty() ? nullptr : &band.stencils.back();
    const uint8_t* clip = band.clips.empty() ? nullptr : band.clips.back().data();
    const bool normal = blend == BlendFunc::normal();
    // The common cases (normal blending, one colour per triangle) run on bytes.
    enum class Fast { None, Solid, Nearest, Bilinear };
    Fast fast = Fast::None;
    // The byte loops write straight to the target and know nothing of marks, so an open stencil
    // always takes the float loop.
    if (!stencil && normal && flatColor)
        fast = !texture ? Fast::Solid : nearest ? Fast::Nearest : Fast::Bilinear;
    const int cr = va.color.r, cg = va.color.g, cb = va.color.b, ca = va.color.a;
    const bool white = cr == 255 && cg == 255 && cb == 255;
    const int solidA = ca, solidR = mul255(cr, ca), solidG = mul255(cg, ca), solidB = mul255(cb, ca);

    for (int y = y0; y <= y1; ++y) {
        const float cy = y + 0.5f;
        // The span of pixel centres inside all three edges, estimated then settled exactly.
        float lo = (float)bx0, hi = (float)bx1;
        bool emptyRow = false;
        for (const Edge& e : edges) {
            // A level edge has no crossing to solve for, and dividing by A would fail; it accepts
            // or rejects the row as a whole.
            if (e.A == 0) {
                if (!e.inside(0, cy)) emptyRow = true;
                continue;
            }
            // An inside to the right of x 10 has A 1, B 0 and C -10, so xb is 9.5 and lo starts at
            // 8. The spare pixel on each side absorbs rounding in the division; the exact test
            // below then moves xl up to 10, whose centre 10.5 is the first inside.
            float xb = -(e.B * cy + e.C) / e.A - 0.5f;  // pixel index whose centre sits on the edge
            if (e.A > 0)
                lo = std::max(lo, std::floor(xb) - 1);
            else
                hi = std::min(hi, std::ceil(xb) + 1);
        }
        if (emptyRow || lo > hi) continue;
        int xl = (int)lo, xr = (int)hi;
        // A triangle is convex, so whatever lies between two inside pixels is inside as well and
        // only the ends need trimming. Using the edge functions themselves here, not the estimate,
        // is what makes the tie rule hold between neighbours.
        auto insideAll = [&](int x) {
            float cx = x + 0.5f;
            return edges[0].inside(cx, cy) && edges[1].inside(cx, cy) && edges[2].inside(cx, cy);
        };
        while (xl <= xr && !insideAll(xl)) ++xl;
        while (xr >= xl && !insideAll(xr)) --xr;
        if (xl > xr) continue;

        uint8_t* row = target_->row(y);
        // Masks start at the band's first row: with W 100 and band.y0 32, row 40 begins at byte
        // 800.
        const size_t rowBase = (size_t)(y - band.y0) * W;  // into the band's masks
        const uint8_t* clipRow = clip ? clip + rowBase : nullptr;
        if (fast == Fast::Solid) {
            for (int x = xl; x <= xr; ++x) {
                if (clipRow && !clipRow[x]) continue;
                overBytes(row + x * 4, solidR, solidG, solidB, solidA);
            }
            continue;
        }
        if (fast == Fast::Nearest || fast == Fast::Bilinear) {
            const float cx0 = xl + 0.5f;
            float u = pu.at(cx0, cy), vv = pv.at(cx0, cy);
            // Both coordinates advance in the loop header, so a pixel skipped by continue still
            // moves the sample on by one step.
            for (int x = xl; x <= xr; ++x, u += pu.a, vv += pv.a) {
                if (clipRow && !clipRow[x]) continue;
                int tr, tg, tb, ta;  // straight texel for nearest, premultiplied for bilinear
                if (fast == Fast::Nearest) {
                    // Clamped first (one texel past either side keeps the rounding below as it was).
                    const float uc = clampf(u, -1.0f, (float)tex.w), vc = clampf(vv, -1.0f, (float)tex.h);
                    // Adding 1024 makes the cast round down for negatives too: -0.3 becomes
                    // 1023.7, then 1023, then -1. It also drops the finest fraction bits, so a
                    // coordinate that has drifted to 2.99999 counts as texel 3.
                    int tx = (int)(uc + 1024.0f) - 1024, ty = (int)(vc + 1024.0f) - 1024;
                    tx = tx < 0 ? 0 : (tx >= tex.w ? tex.w - 1 : tx);
                    ty = ty < 0 ? 0 : (ty >= tex.h ? tex.h - 1 : ty);
                    const uint8_t* t = tex.at(tx, ty);
                    ta = t[3];
                    if (!ta) continue;
                    const int sa = ca == 255 ? ta : mul255(ta, ca);
                    if (!sa) continue;
                    tr = white ? t[0] : mul255(t[0], cr);
                    tg = white ? t[1] : mul255(t[1], cg);
                    tb = white ? t[2] : mul255(t[2], cb);
                    // At full alpha the straight colour is already the premultiplied one, so no
                    // multiplication is needed.
                    if (sa == 255)
                        overBytes(row + x * 4, tr, tg, tb, 255);
                    else
                        overBytes(row + x * 4, mul255(tr, sa), mul255(tg, sa), mul255(tb, sa), sa);
                    continue;
                }
                float fu = clampf(u, sampleLo[0], sampleHi[0]) - 0.5f;
                float fv = clampf(vv, sampleLo[1], sampleHi[1]) - 0.5f;
                // A span narrower than a texel at the picture's left or top border is sampled at
                // its middle, which can lie before the first texel centre: 0.3 gives -0.2 here and
                // is held at 0.
                if (fu < 0) fu = 0;
                if (fv < 0) fv = 0;
                int x0 = (int)fu, y0 = (int)fv;
                // Weights are in 256ths: fu 2.75 gives x0 2 and ix 192. The four products below
                // always add up to 65536.
                const int ix = (int)((fu - x0) * 256), iy = (int)((fv - y0) * 256);
                if (x0 >= tex.w) x0 = tex.w - 1;
                if (y0 >= tex.h) y0 = tex.h - 1;
                const int x1 = x0 + 1 < tex.w ? x0 + 1 : x0, y1 = y0 + 1 < tex.h ? y0 + 1 : y0;
                const uint8_t* q00 = tex.at(x0, y0);
                const uint8_t* q10 = tex.at(x1, y0);
                const uint8_t* q01 = tex.at(x0, y1);
                const uint8_t* q11 = tex.at(x1, y1);
                const uint32_t w00 = (uint32_t)((256 - ix) * (256 - iy)), w10 = (uint32_t)(ix * (256 - iy)),
                               w01 = (uint32_t)((256 - ix) * iy), w11 = (uint32_t)(ix * iy);
                // Unsigned 32-bit is needed: full weight times alpha 255 times colour 255 is
                // 4261478400, which fits below 2^32 but not in a signed int. The weights share
                // that total, so the colour sums stay within it too.
                const uint32_t a00 = w00 * q00[3], a10 = w10 * q10[3], a01 = w01 * q01[3], a11 = w11 * q11[3];
                const uint32_t A = a00 + a10 + a01 + a11;  // alpha * 65536
                if (A < 128) continue;
                const float toPm = 1.0f / (65536.0f * 255.0f);
                tr = (int)((float)(a00 * q00[0] + a10 * q10[0] + a01 * q01[0] + a11 * q11[0]) * toPm + 0.5f);
                tg = (int)((float)(a00 * q00[1] + a10 * q10[1] + a01 * q01[1] + a11 * q11[1]) * toPm + 0.5f);
                tb = (int)((float)(a00 * q00[2] + a10 * q10[2] + a01 * q01[2] + a11 * q11[2]) * toPm + 0.5f);
                ta = (int)((A + 32768) >> 16);
                int sa = ca == 255 ? ta : mul255(ta, ca);
                if (!sa) continue;
                if (!white) {
                    tr = mul255(tr, cr);
                    tg = mul255(tg, cg);
                    tb = mul255(tb, cb);
                }
                if (ca != 255) {
                    tr = mul255(tr, ca);
                    tg = mul255(tg, ca);
                    tb = mul255(tb, ca);
                }
                // Colour and alpha are rounded separately, so a channel can land just above sa;
                // the limit keeps what overBytes relies on.
                overBytes(row + x * 4, std::min(tr, sa), std::min(tg, sa), std::min(tb, sa), sa);
            }
            continue;
        }
        for (int x = xl; x <= xr; ++x) {
            // An enclosing clip does not limit marks while a stencil is being drawn;
            // bandEndStencil combines the two afterwards.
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
                // Marks are set and never cleared, so overlapping shapes add up. With a threshold
                // of 0.5, a texel alpha of 0.8 under a colour alpha of 0.5 gives 0.4 and leaves no
                // mark.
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
            // At alpha 0 the colour stays 0, which avoids the division, so a source factor of One
            // then adds nothing.
            if (sa > 0) {
                s[0] = sr / sa;
                s[1] = sg / sa;
                s[2] = sb / sa;
            }
            const float dd[4] = {d[0] * kInv255, d[1] * kInv255, d[2] * kInv255, d[3] * kInv255};
            // Alpha goes through the same formula as the colours, and toByte holds sums above 1 at
            // 255. Additive blending of 0.5 at alpha 0.5 onto 0.25 gives 0.5 * 0.5 + 0.25, stored
            // as 128.
            for (int ch = 0; ch < 4; ++ch)
                d[ch] = toByte(s[ch] * factor(blend.src, s, dd, ch) + dd[ch] * factor(blend.dst, s, dd, ch));
        }
    }
}

void SoftwareRenderer::bandBeginStencil(Band& band, float threshold) {
    // A clip begun while a stencil is being drawn gets no mask of its own: it is only counted, and
    // its shapes mark the stencil already open. This keeps the stack at one stencil at most.
    if (!band.stencils.empty()) {
        ++band.stencils.back().nestedIgnored;
        return;
    }
    Stencil s;
    s.marks.assign((size_t)target_->width() * (band.y1 - band.y0), 0);
    s.threshold = threshold;
    band.stencils.push_back(std::move(s));
}

void SoftwareRenderer::bandEndStencil(Band& band, bool inverted) {
    if (band.stencils.empty()) return;
    // The count drops only in bandPopClip, so a nested clip has to be popped before the outer
    // stencil ends; otherwise the outer end is taken for the nested one and returns here.
    if (band.stencils.back().nestedIgnored > 0) return;  // its popClip settles it
    std::vector<uint8_t> mask = std::move(band.stencils.back().marks);
    band.stencils.pop_back();
    // Each stored mask already includes the levels around it, so drawing tests the top mask alone
    // and popping it brings the enclosing clip back with no further work.
    const uint8_t* outer = band.clips.empty() ? nullptr : band.clips.back().data();
    for (size_t i = 0; i < mask.size(); ++i) {
        uint8_t m = inverted ? !mask[i] : mask[i];
        mask[i] = outer ? (m && outer[i]) : m;
    }
    band.clips.push_back(std::move(mask));
}

void SoftwareRenderer::bandPopClip(Band& band) {
    // Pops the counted nested clip first, since it never pushed a mask; removing one from clips
    // here would drop an enclosing level instead.
    if (!band.stencils.empty() && band.stencils.back().nestedIgnored > 0) {
        --band.stencils.back().nestedIgnored;
        return;
    }
    if (!band.clips.empty()) band.clips.pop_back();
}

}  // namespace engine
