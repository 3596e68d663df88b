/*
 * Rasterises shapes given as distance functions onto a float canvas and encodes the pixels as PNG.
 * Shape and paint builders return closures holding copies of their parameters, and the combinators
 * wrap other closures, so a composed shape is evaluated afresh at each pixel centre. Filling turns
 * distance into coverage and composites the paint's colour over what is there, so later calls
 * cover earlier ones; the clip rectangle limits fills and strokes, but not masks, canvas copies or
 * full paints. Export divides the alpha back out and keeps the smallest of the encodings tried.
 * The file writers share one failure count.
 */
#include "Canvas.h"

#include <png.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace assetgen {

namespace {
constexpr float kPi = 3.14159265358979f;
float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
float len(Vec v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
float dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y;
}
}  // namespace

// Takes 0xRRGGBB: 0xFF8000 gives r = 1, g = 128 / 255 = 0.502 and b = 0.
Color Color::hex(uint32_t rgb, float a) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}
Color Color::lighter(float t) const {
    return {r + (1 - r) * t, g + (1 - g) * t, b + (1 - b) * t, a};
}
Color Color::darker(float t) const {
    return {r * (1 - t), g * (1 - t), b * (1 - t), a};
}
// Interpolates straight colours, alpha included. t is not limited here; the gradients clamp it
// before calling.
Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Paint solid(Color c) {
    return [c](Vec) { return c; };
}
Paint linear(Vec p0, Color c0, Vec p1, Color c1) {
    Vec d = p1 - p0;
    // The floor keeps the division below defined when both points coincide.
    float l2 = std::max(1e-6f, dot(d, d));
    // Projects p onto the line from p0 to p1. With p0 (0, 0) and p1 (0, 10), the point (7, 5)
    // gives 50 / 100 = 0.5, so sideways distance has no effect.
    return [=](Vec p) { return mix(c0, c1, clamp01(dot(p - p0, d) / l2)); };
}
Paint radial(Vec centre, float r, Color c0, Color c1) {
    return [=](Vec p) { return mix(c0, c1, clamp01(len(p - centre) / std::max(1e-6f, r))); };
}

Sdf circle(Vec c, float r) {
    return [=](Vec p) { return len(p - c) - r; };
}
Sdf ellipse(Vec c, float rx, float ry) {
    // Scaled-circle approximation; good enough for highlights and shadows.
    float m = std::min(rx, ry);
    return [=](Vec p) {
        Vec q((p.x - c.x) / rx, (p.y - c.y) / ry);
        // The edge is exact, but distances along the longer axis come out short. With rx 20 and ry
        // 10, a point 2 px past the right end gives (1.1 - 1) * 10 = 1, so soft edges look wider
        // there.
        return (len(q) - 1.0f) * m;
    };
}
Sdf roundRect(Vec c, Vec half, float radius) {
    return [=](Vec p) {
        // qx and qy are measured from the rectangle shrunk by the radius. With half size 20 x 10
        // and radius 4, a point 22 right of the centre has qx = 6 and qy = -6, giving 6 + 0 - 4 =
        // 2 px outside; the centre gives 0 - 6 - 4 = -10.
        float qx = std::fabs(p.x - c.x) - half.x + radius;
        float qy = std::fabs(p.y - c.y) - half.y + radius;
        float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}
// Takes the points as a closed outline in either winding order, and needs at least one, since the
// first is read unconditionally.
Sdf polygon(std::vector<Vec> v) {
    return [v](Vec p) {
        // Squared distances are compared throughout, so one square root at the end is enough.
        float d = dot(p - v[0], p - v[0]);
        float s = 1.0f;
        size_t n = v.size();
        for (size_t i = 0, j = n - 1; i < n; j = i, i++) {
            Vec e = v[j] - v[i];
            Vec w = p - v[i];
            // Clamping t keeps the nearest point on the edge itself, so beyond its ends the
            // distance is to the corner.
            float t = clamp01(dot(w, e) / std::max(1e-9f, dot(e, e)));
            Vec b = w - e * t;
            d = std::min(d, dot(b, b));
            bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
            // Flips the sign for each edge that a horizontal ray from p crosses; an odd number
            // leaves it negative, meaning inside. The >= and < pair makes each edge's height range
            // half-open, so a corner shared by two edges is not counted twice.
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}
Sdf star(Vec c, float ro, float ri, int points, float rot) {
    std::vector<Vec> v;
    // Outer and inner corners alternate, so five points make ten corners 36 degrees apart. As y
    // grows downwards, a rotation of -90 puts the first outer corner at the top.
    for (int i = 0; i < points * 2; ++i) {
        float a = (rot + 180.0f * i / points) * kPi / 180.0f;
        float r = (i % 2 == 0) ? ro : ri;
        v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return polygon(v);
}
Sdf regular(Vec c, float r, int sides, float rot) {
    std::vector<Vec> v;
    for (int i = 0; i < sides; ++i) {
        float a = (rot + 360.0f * i / sides) * kPi / 180.0f;
        v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return polygon(v);
}
Sdf heart(Vec c, float s) {
    // Two lobes and a rounded point; size is about the heart's half width.
    float lr = s * 0.52f;
    Sdf left = circle({c.x - s * 0.45f, c.y - s * 0.22f}, lr);
    Sdf right = circle({c.x + s * 0.45f, c.y - s * 0.22f}, lr);
    // The triangle fills the gap between the lobes, and growing it rounds the lower tip, which
    // ends at 0.88 + 0.08 = 0.96 of s below the centre.
    Sdf point = rounded(
        polygon(
            {{c.x - s * 0.93f, c.y - s * 0.05f}, {c.x + s * 0.93f, c.y - s * 0.05f}, {c.x, c.y + s * 0.88f}}),
        s * 0.08f);
    return unite(unite(left, right), point);
}
Sdf segment(Vec a, Vec b, float radius) {
    return [=](Vec p) {
        Vec pa = p - a, ba = b - a;
        // The floor on the length lets a and b coincide, which yields a plain circle.
        float h = clamp01(dot(pa, ba) / std::max(1e-9f, dot(ba, ba)));
        return len(pa - ba * h) - radius;
    };
}
Sdf ring(Vec c, float r, float width) {
    // The width is split over both sides: r = 10 and width = 4 cover radii 8 to 12.
    return [=](Vec p) { return std::fabs(len(p - c) - r) - width * 0.5f; };
}
// A negative r shrinks the shape instead, which glossy uses for its inset.
Sdf rounded(Sdf s, float r) {
    return [=](Vec p) { return s(p) - r; };
}
Sdf unite(Sdf a, Sdf b) {
    return [=](Vec p) { return std::min(a(p), b(p)); };
}
Sdf intersect(Sdf a, Sdf b) {
    return [=](Vec p) { return std::max(a(p), b(p)); };
}
// Negating b swaps its inside and outside, so the maximum keeps what lies in a but not in b.
Sdf subtract(Sdf a, Sdf b) {
    return [=](Vec p) { return std::max(a(p), -b(p)); };
}
Sdf translate(Sdf s, Vec by) {
    // Moving the sample point back by the offset moves the shape forward by it.
    return [=](Vec p) { return s(p - by); };
}
Sdf rotate(Sdf s, Vec about, float degrees) {
    // The sample point is turned the opposite way, so the shape itself turns by +degrees,
    // clockwise on screen because y grows downwards. The sine and cosine are computed once here
    // and not per pixel.
    float a = -degrees * kPi / 180.0f;
    float ca = std::cos(a), sa = std::sin(a);
    return [=](Vec p) {
        Vec d = p - about;
        return s({about.x + d.x * ca - d.y * sa, about.y + d.x * sa + d.y * ca});
    };
}

// Starts fully transparent. The clip fields get their first values from clearClip, so that call
// has to stay.
Canvas::Canvas(int w, int h) : w_(w), h_(h), px_((size_t)w * h * 4, 0.0f) {
    clearClip();
}

// The rectangle is half-open and cut to the canvas. fill does no bounds checks of its own and
// relies on this; an empty or reversed rectangle draws nothing.
void Canvas::setClip(int x0, int y0, int x1, int y1) {
    cx0_ = std::max(0, x0);
    cy0_ = std::max(0, y0);
    cx1_ = std::min(w_, x1);
    cy1_ = std::min(h_, y1);
}
void Canvas::clearClip() {
    setClip(0, 0, w_, h_);
}

// Source-over compositing of a straight colour onto a premultiplied pixel. x and y must lie on the
// canvas, which the callers ensure. White at alpha 0.5 over opaque black gives 0.5 in each colour
// channel and alpha 0.5 + 1 * 0.5 = 1.
void Canvas::blend(int x, int y, const Color& c, float cover) {
    float a = clamp01(c.a * cover);
    if (a <= 0) return;
    float* d = &px_[((size_t)y * w_ + x) * 4];
    float k = 1 - a;
    d[0] = c.r * a + d[0] * k;
    d[1] = c.g * a + d[1] * k;
    d[2] = c.b * a + d[2] * k;
    d[3] = a + d[3] * k;
}

void Canvas::fill(const Sdf& s, const Paint& p, float softness, float opacity) {
    float soft = std::max(1.0f, softness);
    for (int y = cy0_; y < cy1_; ++y)
        for (int x = cx0_; x < cx1_; ++x) {
            Vec q(x + 0.5f, y + 0.5f);
            float d = s(q);
            // Coverage is one half on the edge itself. With soft = 1 it runs from 1 at d = -0.5 to
            // 0 at d = 0.5; with soft = 8 the ramp spans -4 to 4, reaching as far into the shape
            // as out of it.
            float cover = clamp01(0.5f - d / soft);
            if (cover <= 0) continue;
            blend(x, y, p(q), cover * opacity);
        }
}

void Canvas::stroke(const Sdf& s, Color c, float width, float softness) {
    float hw = width * 0.5f;
    // The absolute distance is small on both sides of the edge, so a width of 4 paints 2 px inside
    // and 2 px outside.
    fill([s, hw](Vec p) { return std::fabs(s(p)) - hw; }, solid(c), softness);
}

void Canvas::glossy(const Sdf& s, Color base, Vec top, Vec bottom, float outline) {
    // Offsets, softness and highlight scale with this height, so top and bottom should span the
    // shape. At h = 100 the shadow drops 5 px, the inset is 10 px and the highlight's half axes
    // are 26 and 14.
    float h = bottom.y - top.y;
    // soft drop shadow below
    fill(translate(s, {0, h * 0.05f}), Color(0, 0, 0, 0.35f), h * 0.08f);
    // outline: the shape grown, in a dark shade of the base
    fill(rounded(s, outline), base.darker(0.55f));
    // Covers the grown dark shape except for its outer rim, which stays visible as the outline.
    fill(s, linear(top, base.lighter(0.35f), bottom, base.darker(0.25f)));
    Sdf inner = rounded(s, -h * 0.10f);
    fill(inner, radial({(top.x + bottom.x) / 2, top.y + h * 0.62f}, h * 0.5f,
                       base.lighter(0.15f).withAlpha(0.6f), base.withAlpha(0.0f)));
    // glossy highlight on the upper half
    Vec hc((top.x + bottom.x) / 2 - h * 0.1f, top.y + h * 0.25f);
    // Intersecting with the inset shape keeps the highlight off the rim, even where the ellipse
    // reaches past narrow outlines.
    fill(intersect(inner, ellipse(hc, h * 0.26f, h * 0.14f)),
         linear({hc.x, hc.y - h * 0.14f}, Color(1, 1, 1, 0.85f), {hc.x, hc.y + h * 0.14f},
                Color(1, 1, 1, 0.05f)),
         2.0f);
}

// The mask must hold mw * mh bytes. Pixels falling off the canvas are skipped, so the position may
// be negative.
void Canvas::blitMask(const std::vector<uint8_t>& mask, int mw, int mh, int x0, int y0, const Paint& p) {
    for (int y = 0; y < mh; ++y) {
        int ty = y0 + y;
        if (ty < 0 || ty >= h_) continue;
        for (int x = 0; x < mw; ++x) {
            int tx = x0 + x;
            if (tx < 0 || tx >= w_) continue;
            uint8_t m = mask[(size_t)y * mw + x];
            if (!m) continue;
            blend(tx, ty, p(Vec(tx + 0.5f, ty + 0.5f)), m / 255.0f);
        }
    }
}

void Canvas::draw(const Canvas& src, int x0, int y0, float opacity) {
    for (int y = 0; y < src.h_; ++y) {
        int ty = y0 + y;
        if (ty < 0 || ty >= h_) continue;
        for (int x = 0; x < src.w_; ++x) {
            int tx = x0 + x;
            if (tx < 0 || tx >= w_) continue;
            const float* s = &src.px_[((size_t)y * src.w_ + x) * 4];
            float a = s[3] * opacity;
            if (a <= 0) continue;
            float* d = &px_[((size_t)ty * w_ + tx) * 4];
            float k = 1 - a;
            // The source colour already contains its alpha, so it is scaled by opacity alone.
            // Half-transparent red is stored as 0.5 with alpha 0.5; at opacity 0.5 it adds 0.25
            // and keeps 0.75 of what lies below.
            d[0] = s[0] * opacity + d[0] * k;
            d[1] = s[1] * opacity + d[1] * k;
            d[2] = s[2] * opacity + d[2] * k;
            d[3] = a + d[3] * k;
        }
    }
}

void Canvas::paintAll(const Paint& p) {
    // Blends instead of overwriting, so a translucent paint lets earlier pixels show through.
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) blend(x, y, p(Vec(x + 0.5f, y + 0.5f)), 1.0f);
}

void Canvas::desaturate(float amount, float darken) {
    for (size_t i = 0; i < (size_t)w_ * h_; ++i) {
        float* d = &px_[i * 4];
        // Weighted sums and scaling work the same on premultiplied values, so alpha can stay
        // untouched. Opaque pure red with amount 1 and darken 0.2 becomes 0.3 * 0.8 = 0.24 in each
        // channel.
        float l = 0.3f * d[0] + 0.59f * d[1] + 0.11f * d[2];
        for (int c = 0; c < 3; ++c) d[c] = (d[c] + (l - d[c]) * amount) * (1 - darken);
    }
}

std::vector<uint8_t> Canvas::rgba() const {
    std::vector<uint8_t> out((size_t)w_ * h_ * 4);
    for (size_t i = 0; i < (size_t)w_ * h_; ++i) {
        float a = px_[i * 4 + 3];
        for (int c = 0; c < 3; ++c) {
            // Divides the alpha back out: a stored 0.25 at alpha 0.5 is 0.5, written as 128.
            // Nearly transparent pixels become black instead of being divided by almost zero.
            float v = a > 1e-6f ? px_[i * 4 + c] / a : 0.0f;
            out[i * 4 + c] = (uint8_t)std::lround(clamp01(v) * 255.0f);
        }
        out[i * 4 + 3] = (uint8_t)std::lround(clamp01(a) * 255.0f);
    }
    return out;
}

bool Canvas::savePng(const std::string& path) const {
    return writePng(path, w_, h_, rgba());
}

namespace {
int g_writeFailures = 0;
}

int writeFailures() {
    return g_writeFailures;
}

void noteWriteFailure(const std::string& path) {
    ++g_writeFailures;
    std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
}

bool writeTextFile(const std::string& path, const std::string& text) {
    makeParentDirs(path);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        noteWriteFailure(path);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so that it runs even after a short write; it can also report errors that
    // show up when buffered data is flushed.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) noteWriteFailure(path);
    return ok;
}

void makeParentDirs(const std::string& path) {
    // For out/a/b.png this makes out, then out/a. Starting at 1 skips the root slash. Results of
    // mkdir are ignored because the folder often exists already; a real problem shows when the
    // file is opened.
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0755);
}

namespace {
// The picture's colours when it has at most 256 of them (RGBA, in first-seen order), else empty.
std::vector<uint32_t> fewColours(const std::vector<uint8_t>& rgba, size_t pixels) {
    std::vector<uint32_t> colours;
    std::unordered_map<uint32_t, int> index;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = &rgba[i * 4];
        // Alpha sits in the top byte. writePng sorts by that byte and packs pixels the same way
        // for its lookup, so the layouts must match.
        uint32_t c = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
        if (index.emplace(c, 0).second) {
            colours.push_back(c);
            // The 257th colour ends the scan, as an 8-bit index cannot address it.
            if (colours.size() > 256) return {};
        }
    }
    return colours;
}

struct PngTry {
    bool indexed;  // for palette pictures, else for true-colour ones
    int filters, strategy;
};
// Indexed rows rarely gain from filters. For true-colour rows the per-row filter choice usually
// helps, but the generated art's flat runs often pack better unfiltered: both are tried.
const PngTry kPngTries[] = {
    {true, PNG_FILTER_NONE, Z_DEFAULT_STRATEGY},
    {false, PNG_ALL_FILTERS, Z_DEFAULT_STRATEGY},
    {false, PNG_FILTER_NONE, Z_DEFAULT_STRATEGY},
};

// Called by libpng with each piece of output; the pointer registered in encodePng is the vector to
// append to.
void appendPng(png_structp png, png_bytep bytes, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), bytes, bytes + n);
}

// Encodes into memory, so several settings can be compared by size. The data must already be laid
// out for the given type, with stride bytes per row.
bool encodePng(std::vector<uint8_t>& out, int w, int h, int type, const uint8_t* data, int stride,
               const std::vector<uint32_t>& palette, const PngTry& t) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here. out may then hold part of a stream, which the
    // caller drops.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendPng, nullptr);
    png_set_compression_level(png, 9);
    png_set_compression_mem_level(png, 9);
    png_set_compression_strategy(png, t.strategy);
    png_set_filter(png, 0, t.filters);
    png_set_IHDR(png, info, w, h, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> plte(palette.size());
        std::vector<png_byte> trns;
        for (size_t i = 0; i < palette.size(); ++i) {
            plte[i] = {(png_byte)(palette[i] & 255), (png_byte)(palette[i] >> 8 & 255),
                       (png_byte)(palette[i] >> 16 & 255)};
            // The table is positional: its nth byte belongs to the nth palette entry. Leaving out
            // opaque entries therefore works because the caller puts the translucent ones first.
            if (palette[i] >> 24 != 255) trns.push_back((png_byte)(palette[i] >> 24));
        }
        png_set_PLTE(png, info, plte.data(), (int)plte.size());
        if (!trns.empty()) png_set_tRNS(png, info, trns.data(), (int)trns.size(), nullptr);
    }
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(data + (size_t)y * stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
}  // namespace

// Needs w * h * 4 bytes of straight RGBA. The file is opened before encoding, so a bad path fails
// early, and an existing file is emptied even if encoding then fails.
bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    makeParentDirs(path);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        noteWriteFailure(path);
        return false;
    }
    // Lossless size savings: a palette when the picture has few colours, no alpha channel when it
    // is opaque. Every decoder turns them back into the same RGBA pixels.
    const size_t pixels = (size_t)w * h;
    std::vector<uint32_t> palette = fewColours(rgba, pixels);
    bool opaque = true;
    for (size_t i = 0; i < pixels && opaque; ++i) opaque = rgba[i * 4 + 3] == 255;
    // Translucent entries first, so the transparency table stops at the last of them.
    std::stable_sort(palette.begin(), palette.end(),
                     [](uint32_t a, uint32_t b) { return (a >> 24 != 255) > (b >> 24 != 255); });
    // Stays empty when the picture needs full RGBA; the input is then encoded directly without a
    // copy.
    std::vector<uint8_t> rows;
    int type = PNG_COLOR_TYPE_RGBA, stride = w * 4;
    if (!palette.empty()) {
        type = PNG_COLOR_TYPE_PALETTE;
        stride = w;
        std::unordered_map<uint32_t, uint8_t> slot;
        // Built after the sort, so the indices match the palette order that gets written. At most
        // 256 entries keep them within 0 to 255.
        for (size_t i = 0; i < palette.size(); ++i) slot[palette[i]] = (uint8_t)i;
        rows.resize(pixels);
        for (size_t i = 0; i < pixels; ++i) {
            const uint8_t* p = &rgba[i * 4];
            rows[i] =
                slot[(uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24];
        }
    } else if (opaque) {
        type = PNG_COLOR_TYPE_RGB;
        stride = w * 3;
        rows.resize(pixels * 3);
        for (size_t i = 0; i < pixels; ++i)
            for (int k = 0; k < 3; ++k) rows[i * 3 + k] = rgba[i * 4 + k];
    }
    // zlib's best setting with each filter choice that suits the layout; the smallest file is kept.
    const uint8_t* data = rows.empty() ? rgba.data() : rows.data();
    std::vector<uint8_t> best;
    for (const PngTry& t : kPngTries) {
        // Palette pictures get one attempt and true-colour ones two. A failed attempt is passed
        // over, so the write fails here just when none succeeds.
        if ((type == PNG_COLOR_TYPE_PALETTE) != t.indexed) continue;
        std::vector<uint8_t> out;
        if (!encodePng(out, w, h, type, data, stride, palette, t)) continue;
        if (best.empty() || out.size() < best.size()) best.swap(out);
    }
    bool ok = !best.empty() && std::fwrite(best.data(), 1, best.size(), f) == best.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) noteWriteFailure(path);
    return ok;
}

}  // namespace assetgen
