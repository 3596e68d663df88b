/*
 * Draws triangles through GL ES 2, gathering them in batch_ and sending one draw call per run with
 * the same texture and blend. drawTriangles finds a picture's GPU copy through entryFor, in a
 * shared atlas page or a texture of its own, and appends clip-space vertices. flush submits the
 * batch, so code that changes the clip, the target or pixels in use calls it first. Clips take one
 * stencil bit per nesting level. Render textures swap the framebuffer and the saved state between
 * beginPicture and endPicture. Picture colours on the GPU are premultiplied.
 */
#include "engine/render/GlesRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/Canvas.h"
#include "engine/render/GlObjects.h"
#include "engine/render/Sampling.h"

namespace engine {

namespace {

// Attribute slots, bound before linking in this order.
enum : GLuint { kPos = 0, kUv = 1, kClamp = 2, kColor = 3, kNearest = 4 };

const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_clamp;
attribute vec4 a_color;
attribute float a_nearest;
varying vec2 v_uv;
varying vec4 v_clamp;
varying vec4 v_color;
varying float v_nearest;
void main() {
    v_uv = a_uv;
    v_clamp = a_clamp;
    v_color = a_color;
    v_nearest = a_nearest;
    gl_Position = vec4(a_pos, 0.0, 1.0);
}
)";

// Texel coordinates need more than mediump's 11 bits on an atlas page. Precision is named on
// ES only, so a desktop context running the ES 2 subset compiles the same text.
const char* kFragmentShader = R"(
#ifdef GL_ES
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
#endif
uniform sampler2D u_tex;
uniform vec2 u_texSize;
uniform float u_threshold;
uniform float u_straight;
varying vec2 v_uv;
varying vec4 v_clamp;
varying vec4 v_color;
varying float v_nearest;
void main() {
    vec2 p = clamp(v_uv, v_clamp.xy, v_clamp.zw);
    if (v_nearest > 0.5) p = floor(p) + 0.5;
    vec4 t = texture2D(u_tex, p / u_texSize);
    vec4 o = t * vec4(v_color.rgb * v_color.a, v_color.a);
    if (o.a <= u_threshold) discard;
    if (u_straight > 0.5) o.rgb = o.a > 0.0 ? o.rgb / o.a : vec3(0.0);
    gl_FragColor = o;
}
)";

constexpr int kAtlasPictureMax = 512;  // larger pictures get a GL texture of their own
constexpr int kMaxPages = 4;
constexpr int kPad = 1;    // transparent gap between pictures on a page
constexpr int kWhite = 4;  // white block at the page's corner, for solid colour
// One bit each of the 8-bit stencil buffer; a ninth nested clip has no bit left.
constexpr int kMaxStencilLevels = 8;

// a * b / 255 rounded to nearest without a division, for a and b in 0..255. For 200 and 128: t =
// 25728, t >> 8 = 100, and (25728 + 100) >> 8 = 100.
inline int mul255(int a, int b) {
    int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

GLenum glFactor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::SrcColor:
            return GL_SRC_COLOR;
        case BlendFactor::OneMinusSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::DstColor:
            return GL_DST_COLOR;
        case BlendFactor::OneMinusDstColor:
            return GL_ONE_MINUS_DST_COLOR;
    }
    // Reached only by a value outside the enum.
    return GL_ONE;
}

}  // namespace

// A shared atlas texture filled in rows called shelves: x is the next free column of the open
// shelf, shelfY its top and shelfH the tallest picture on it so far. Space is not reclaimed piece
// by piece; a page is only started again as a whole by placeInAtlas.
struct GlesRenderer::Page {
    GLuint tex = 0;
    int size = 0;
    int x = 0, shelfY = 0, shelfH = 0;  // shelf packing
    int live = 0;                       // pictures placed and still alive
};

// The GPU copy of one picture. w and h are the picture's size, texW and texH that of the GL
// texture holding it, which differ on an atlas page. With page >= 0, tex belongs to the page and
// must not be deleted through the entry.
struct GlesRenderer::Entry {
    GLuint tex = 0;
    GLuint fbo = 0, stencil = 0;  // a render texture's picture, drawn on the GPU
    int page = -1;                // index into pages_, -1: a texture of its own
    int ox = 0, oy = 0;           // picture origin in the GL texture, texels
    int texW = 1, texH = 1;
    int w = 0, h = 0;
    unsigned version = 0;
};

std::unique_ptr<GlesRenderer> GlesRenderer::create() {
    std::unique_ptr<GlesRenderer> r(new GlesRenderer());
    if (!r->init()) return nullptr;
    // entries_ is keyed by the texture's address, so textureDestroyed has to drop an entry before
    // another texture can turn up at the same address.
    Texture::addObserver(r.get());
    return r;
}

bool GlesRenderer::init() {
    // glGetError hands back one recorded error per call, so the loop empties the queue; the check
    // at the end of init then sees only errors raised here.
    while (glGetError() != GL_NO_ERROR) {
    }  // errors left by others are not ours
    program_ = gl::linkProgram("gles", kVertexShader, kFragmentShader,
                               {"a_pos", "a_uv", "a_clamp", "a_color", "a_nearest"});  // kPos ... kNearest
    if (!program_) return false;
    locTex_ = glGetUniformLocation(program_, "u_tex");
    locTexSize_ = glGetUniformLocation(program_, "u_texSize");
    locThreshold_ = glGetUniformLocation(program_, "u_threshold");
    locStraight_ = glGetUniformLocation(program_, "u_straight");
    glGenBuffers(1, &vbo_);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    maxTextureSize_ = maxSize > 0 ? maxSize : 2048;
    return glGetError() == GL_NO_ERROR;
}

GlesRenderer::~GlesRenderer() {
    Texture::removeObserver(this);
    if (PictureTargets::current() == this) PictureTargets::setCurrent(nullptr);
    for (auto& e : entries_) {
        // Entries on a page share the page's texture, which the loop over pages_ adds once; adding
        // it here too would queue it repeatedly.
        if (e.second->page < 0) deadTextures_.push_back(e.second->tex);
        if (e.second->fbo) deadFramebuffers_.push_back(e.second->fbo);
        if (e.second->stencil) deadRenderbuffers_.push_back(e.second->stencil);
    }
    for (auto& p : pages_) deadTextures_.push_back(p->tex);
    releasePending();
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (program_) glDeleteProgram(program_);
}

// The caller binds the target framebuffer beforehand, as this binds none. Clip levels and counters
// start afresh, so a clip left open in the last frame does not carry over.
void GlesRenderer::beginFrame(int width, int height, const AffineTransform& designToPixel,
                              const Color4B& clear, bool flipY) {
    flush();
    inPicture_ = false;
    picture_ = nullptr;
    setView(width, height, designToPixel, flipY);
    levels_.clear();
    inStencil_ = false;
    nestedIgnored_ = 0;
    threshold_ = -1;
    const int pictures = stats_.pictures;
    stats_ = Stats();
    stats_.pictures = pictures;

    glViewport(0, 0, width_, height_);
    bindPipeline();

    // glClear obeys the write masks, and a clip may have left colour or stencil writes off, so
    // both are opened before clearing. applyClipState then sets the masks for drawing.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glClearStencil(0);
    glClearColor(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, clear.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    applyClipState();
}

// The whole pipeline state, as nothing else may be assumed about a shared context.
void GlesRenderer::bindPipeline() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER);
    glEnable(GL_BLEND);
    glUseProgram(program_);
    glUniform1i(locTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    // Each glVertexAttribPointer call records the buffer bound at that moment, so vbo_ must be
    // bound before them. The pointers then stay valid when flush refills the same buffer.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(GpuVertex);
    glEnableVertexAttribArray(kPos);
    glEnableVertexAttribArray(kUv);
    glEnableVertexAttribArray(kClamp);
    glEnableVertexAttribArray(kColor);
    glEnableVertexAttribArray(kNearest);
    glVertexAttribPointer(kPos, 2, GL_FLOAT, GL_FALSE, stride, (const void*)offsetof(GpuVertex, x));
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride, (const void*)offsetof(GpuVertex, u));
    // Reads four floats starting at lo, so hi must directly follow lo in GpuVertex.
    glVertexAttribPointer(kClamp, 4, GL_FLOAT, GL_FALSE, stride, (const void*)offsetof(GpuVertex, lo));
    // GL_TRUE scales the colour bytes from 0..255 to 0..1 for the shader.
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          (const void*)offsetof(GpuVertex, color));
    glVertexAttribPointer(kNearest, 1, GL_FLOAT, GL_FALSE, stride, (const void*)offsetof(GpuVertex, nearest));
}

void GlesRenderer::setView(int width, int height, const AffineTransform& designToPixel, bool flipY) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    flipY_ = flipY;
    view_ = designToPixel;
    // Scale and offset from pixels to clip space. At height 600 unflipped, y = 0 maps to -1 and y
    // = 600 to 1, so the top row lands in the framebuffer's first row, the order uploaded pictures
    // use. Flipped, y = 0 maps to 1, the top of a window. The sizes are at least 1, which keeps
    // the divisions finite.
    toClip_[0] = 2.0f / width_;
    toClip_[1] = -1;
    toClip_[2] = flipY ? -2.0f / height_ : 2.0f / height_;
    toClip_[3] = flipY ? 1 : -1;
}

GlesRenderer::Stats GlesRenderer::stats() const {
    Stats s = stats_;
    // Counted on request from the live containers: one texture per page plus one for each entry
    // outside the atlas.
    s.glTextures = (int)pages_.size();
    for (const auto& e : entries_)
        if (e.second->page < 0) ++s.glTextures;
    s.pictures = (int)entries_.size();
    return s;
}

// ---- pictures ---------------------------------------------------------------------------------

void GlesRenderer::textureDestroyed(Texture* texture) {
    auto it = entries_.find(texture);
    if (it == entries_.end()) return;
    Entry& e = *it->second;
    // The place on the page stays taken; the lower live count only makes the page likelier to be
    // chosen when placeInAtlas has to start one again.
    if (e.page >= 0)
        --pages_[(size_t)e.page]->live;
    else
        deadTextures_.push_back(e.tex);  // a batch may still use it: deleted after the next draw
    if (e.fbo) deadFramebuffers_.push_back(e.fbo);
    if (e.stencil) deadRenderbuffers_.push_back(e.stencil);
    if (picture_ == texture) picture_ = nullptr;
    entries_.erase(it);
}

void GlesRenderer::releasePending() {
    if (!deadFramebuffers_.empty()) {
        glDeleteFramebuffers((GLsizei)deadFramebuffers_.size(), deadFramebuffers_.data());
        deadFramebuffers_.clear();
    }
    if (!deadRenderbuffers_.empty()) {
        glDeleteRenderbuffers((GLsizei)deadRenderbuffers_.size(), deadRenderbuffers_.data());
        deadRenderbuffers_.clear();
    }
    // Textures come last because this early return would otherwise skip the other two lists.
    if (deadTextures_.empty()) return;
    glDeleteTextures((GLsizei)deadTextures_.size(), deadTextures_.data());
    deadTextures_.clear();
}

// Copies the picture's pixels, premultiplied, to (x, y) of glTex, which is left bound. The picture
// must have pixels in memory and the area must lie inside the texture. flush binds its own
// texture, so a pending batch is not disturbed by the changed binding.
void GlesRenderer::uploadInto(unsigned glTex, int x, int y, const Texture* texture) {
    const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    const uint8_t* src = texture->getPixels();
    const int pitch = texture->getPitch();
    // Rows are packed here because the source pitch may exceed w * 4 and ES 2 has no setting for
    // an unpack row length. The buffer is a member so that its memory is reused between uploads.
    scratch_.resize((size_t)w * h * 4);
    for (int row = 0; row < h; ++row) {
        const uint8_t* s = src + (size_t)row * pitch;
        uint8_t* d = scratch_.data() + (size_t)row * w * 4;
        for (int i = 0; i < w; ++i, s += 4, d += 4) {
            const int a = s[3];
            d[0] = (uint8_t)mul255(s[0], a);
            d[1] = (uint8_t)mul255(s[1], a);
            d[2] = (uint8_t)mul255(s[2], a);
            d[3] = (uint8_t)a;
        }
    }
    glBindTexture(GL_TEXTURE_2D, glTex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, scratch_.data());
    ++stats_.uploads;
}

bool GlesRenderer::placeInAtlas(Texture* texture, Entry& e) {
    const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    const int cw = w + 2 * kPad, ch = h + 2 * kPad;
    auto tryPage = [&](int index) {
        Page& p = *pages_[(size_t)index];
        if (cw > p.size || ch > p.size) return false;
        // The shelf has no room to the right, so a new one opens below its tallest picture.
        if (p.x + cw > p.size) {
            p.shelfY += p.shelfH;
            p.x = 0;
            p.shelfH = 0;
        }
        if (p.shelfY + ch > p.size) return false;
        e.page = index;
        e.tex = p.tex;
        // The picture sits one texel inside its cell. On a fresh page a 100 x 50 picture takes a
        // 102 x 52 cell at x = 4, so its origin is (5, 1) and the next cell starts at x = 106.
        e.ox = p.x + kPad;
        e.oy = p.shelfY + kPad;
        e.texW = e.texH = p.size;
        p.x += cw;
        p.shelfH = std::max(p.shelfH, ch);
        ++p.live;
        return true;
    };
    for (int i = 0; i < (int)pages_.size(); ++i)
        if (tryPage(i)) return true;
    if ((int)pages_.size() < kMaxPages) {
        addPage();
        return tryPage((int)pages_.size() - 1);
    }
    // Every page is full: start again the one with the fewest live pictures (pictures come back
    // on their next draw). Batches drawn so far still read it, so they go first.
    flush();
    int victim = 0;
    for (int i = 1; i < (int)pages_.size(); ++i)
        if (pages_[(size_t)i]->live < pages_[(size_t)victim]->live) victim = i;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second->page == victim)
            it = entries_.erase(it);
        else
            ++it;
    }
    Page& p = *pages_[(size_t)victim];
    p.live = 0;
    // The texture is kept, white block included, so packing starts again just past that block as
    // on a new page.
    p.x = kWhite;
    p.shelfY = 0;
    p.shelfH = kWhite;
    return tryPage(victim);
}

void GlesRenderer::addPage() {
    const int size = std::min(2048, maxTextureSize_);
    auto p = std::make_unique<Page>();
    p->size = size;
    p->tex = gl::newTexture(size, size, nullptr);
    // Transparent (WebGL zeroes new textures, ES 2 does not promise to): cleared as a framebuffer,
    // which spares sending 16 MB of zeros; then the white block.
    GLint previous = 0;
    // A page can be added in the middle of a frame or a render texture, from within drawTriangles,
    // so the bound framebuffer is noted and put back.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p->tex, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        GLboolean mask[4];
        // Colour writes are off while stencil shapes are drawn; the mask is opened for the clear
        // and restored, or the clear would do nothing.
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glColorMask(mask[0], mask[1], mask[2], mask[3]);
        if (scissor) glEnable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)previous);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)previous);
        std::vector<uint8_t> zero((size_t)size * size * 4, 0);
        glBindTexture(GL_TEXTURE_2D, p->tex);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, zero.data());
    }
    glDeleteFramebuffers(1, &fbo);
    const std::vector<uint8_t> white((size_t)kWhite * kWhite * 4, 255);
    glBindTexture(GL_TEXTURE_2D, p->tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWhite, kWhite, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    // Reserves the block: the first shelf starts to its right and is at least as tall as it.
    p->x = kWhite;
    p->shelfH = kWhite;
    pages_.push_back(std::move(p));
}

GlesRenderer::Page* GlesRenderer::whitePage() {
    // Solid colour samples the white block of a page, so at least one page must exist even if no
    // picture has been placed.
    if (pages_.empty()) addPage();
    for (auto& p : pages_)
        if (p->tex == batchTex_) return p.get();  // solid colour keeps the batch going
    return pages_[0].get();
}

// Returns the picture's GPU copy, uploading it if it is new or its version has changed. Null means
// it cannot be drawn: it has no size, has no pixels and no entry yet, or exceeds the GPU's texture
// limit.
GlesRenderer::Entry* GlesRenderer::entryFor(Texture* texture) {
    const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    if (w <= 0 || h <= 0) return nullptr;
    auto it = entries_.find(texture);
    if (it == entries_.end() && !texture->getPixels()) return nullptr;
    if (it != entries_.end()) {
        Entry& e = *it->second;
        if (e.fbo || e.version == texture->getVersion()) return &e;  // a GPU-drawn picture is always current
        if (e.page >= 0) {
            // A picture that changes (a render texture) moves to a texture of its own.
            --pages_[(size_t)e.page]->live;
            entries_.erase(it);
        } else {
            // Triangles waiting in the batch were meant to show the old pixels, so they are drawn
            // before the upload replaces them.
            if (batchTex_ == e.tex) flush();
            uploadInto(e.tex, 0, 0, texture);
            e.version = texture->getVersion();
            return &e;
        }
    }
    auto e = std::make_unique<Entry>();
    e->w = w;
    e->h = h;
    e->version = texture->getVersion();
    // rfind with position 0 is a prefix test. Such pictures stay out of the atlas, since only a
    // texture of its own is updated in place.
    const bool changes = texture->getVersion() != 0 || texture->getKey().rfind("render-texture:", 0) == 0;
    const bool small = w <= kAtlasPictureMax && h <= kAtlasPictureMax;
    if (!changes && small && placeInAtlas(texture, *e)) {
        uploadInto(e->tex, e->ox, e->oy, texture);
    } else {
        if (w > maxTextureSize_ || h > maxTextureSize_) {
            log("gles: picture %s (%d x %d) is larger than the GPU's textures", texture->getKey().c_str(), w,
                h);
            return nullptr;
        }
        e->page = -1;
        e->tex = gl::newTexture(w, h, nullptr);
        e->texW = w;
        e->texH = h;
        uploadInto(e->tex, 0, 0, texture);
    }
    // Taken before the move. The entry lives on the heap, so the pointer stays good while the map
    // grows, until the entry is erased.
    Entry* out = e.get();
    entries_[texture] = std::move(e);
    return out;
}

// ---- drawing ----------------------------------------------------------------------------------

void GlesRenderer::setBatch(unsigned glTex, int texW, int texH, const BlendFunc& blend) {
    // Pending vertices hold coordinates for the old texture and need the old blend, so they go out
    // before the batch fields change. An empty batch just takes the new values.
    if (!batch_.empty() && (glTex != batchTex_ || !(blend == batchBlend_))) flush();
    batchTex_ = glTex;
    batchTexW_ = texW;
    batchTexH_ = texH;
    batchBlend_ = blend;
}

void GlesRenderer::setBlendOverride(const BlendFunc* blend) {
    overrideBlend_ = blend != nullptr;
    // Copied, so the caller's BlendFunc need not outlive the call.
    if (blend) override_ = *blend;
}

void GlesRenderer::drawTriangles(Texture* texture, const Vertex* vertices, int count,
                                 const BlendFunc& ownBlend) {
    if (!vertices || count < 3 || !program_) return;
    if (inPicture_ && texture == picture_) return;  // a picture cannot be read while drawn into
    const BlendFunc blend = overrideBlend_ ? override_ : ownBlend;
    Entry* e = nullptr;
    if (texture) {
        // Must come before setBatch: entryFor may flush, and that has to use the texture and blend
        // of the batch still pending.
        e = entryFor(texture);
        if (!e) return;
        setBatch(e->tex, e->texW, e->texH, blend);
    } else {
        Page* p = whitePage();
        setBatch(p->tex, p->size, p->size, blend);
    }
    const float tw = e ? (float)e->w : 0, th = e ? (float)e->h : 0;
    const float ox = e ? (float)e->ox : 0, oy = e ? (float)e->oy : 0;
    // Drops a trailing incomplete triangle: count 8 gives n = 6.
    const int n = count / 3 * 3;
    for (int i = 0; i < n; i += 3) {
        float px[3], py[3], fu[3], fv[3];
        for (int k = 0; k < 3; ++k) {
            const Vec2 p = view_.apply(vertices[i + k].pos);
            px[k] = p.x;
            py[k] = p.y;
            // From 0..1 across the picture to its own texels; the place on the page is added
            // later, so the sampling tests work without it.
            fu[k] = vertices[i + k].uv.x * tw;
            fv[k] = vertices[i + k].uv.y * th;
        }
        // Twice the signed area in pixels. The negated comparison below also rejects NaN, for
        // which any ordering test is false.
        const float area2 = (px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0]);
        if (!(std::fabs(area2) > 1e-6f)) continue;  // degenerate (or NaN)
        // Solid colour pins all three vertices to (2, 2) in the white block; with nearest set, the
        // shader reads the texel centre (2.5, 2.5).
        float lo[2] = {kWhite / 2.0f, kWhite / 2.0f}, hi[2] = {kWhite / 2.0f, kWhite / 2.0f};
        float nearest = 1;
        if (e) {
            if (sampling::isExact(sampling::slopeOf(px, py, fu, area2),
                                  sampling::slopeOf(px, py, fv, area2))) {
                // The shader adds 0.5 after floor, so the limits are whole texel indices. For a
                // picture 32 wide at ox = 5 the range is 5 to 36, and u = 1, which gives 37, is
                // clamped to 36 and reads the last column.
                lo[0] = ox;
                lo[1] = oy;
                hi[0] = ox + tw - 1;
                hi[1] = oy + th - 1;
            } else {
                // Linear filtering: clampRange gives limits in the picture's own texels for each
                // axis, and the page offset moves them to where the picture lies.
                nearest = 0;
                for (int k = 0; k < 2; ++k) {
                    sampling::clampRange(k == 0 ? fu : fv, lo[k], hi[k]);
                    lo[k] += k == 0 ? ox : oy;
                    hi[k] += k == 0 ? ox : oy;
                }
            }
        }
        for (int k = 0; k < 3; ++k) {
            const Vertex& v = vertices[i + k];
            GpuVertex g;
            g.x = px[k] * toClip_[0] + toClip_[1];
            g.y = py[k] * toClip_[2] + toClip_[3];
            g.u = e ? fu[k] + ox : lo[0];
            g.v = e ? fv[k] + oy : lo[1];
            // The limits and the nearest flag are equal at all three corners, so interpolation
            // leaves them constant over the triangle. Carrying them per vertex lets triangles with
            // different limits share a batch.
            g.lo[0] = lo[0];
            g.lo[1] = lo[1];
            g.hi[0] = hi[0];
            g.hi[1] = hi[1];
            g.color[0] = v.color.r;
            g.color[1] = v.color.g;
            g.color[2] = v.color.b;
            g.color[3] = v.color.a;
            g.nearest = nearest;
            batch_.push_back(g);
        }
    }
}

// Draws the pending batch under the clip and target set at this moment, so it has to run before
// either changes. The texture, blend and uniforms are set here each time, which is why uploads in
// between may rebind textures.
void GlesRenderer::flush() {
    if (!batch_.empty() && program_) {
        const bool normal = batchBlend_ == BlendFunc::normal();
        const bool additive = batchBlend_ == BlendFunc::additive();
        // Premultiplied source for "over" and additive blending; the other functions are defined
        // on straight colours.
        if (normal)
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else if (additive)
            glBlendFunc(GL_ONE, GL_ONE);
        else
            glBlendFunc(glFactor(batchBlend_.src), glFactor(batchBlend_.dst));
        // Other blends get alpha divided out: a premultiplied output of (0.5, 0, 0, 0.5) becomes
        // (1, 0, 0, 0.5) before the GL factors apply.
        glUniform1f(locStraight_, normal || additive ? 0.0f : 1.0f);
        // The shader discards when alpha <= threshold, so -1 keeps every fragment, transparent
        // ones included.
        glUniform1f(locThreshold_, inStencil_ ? threshold_ : -1.0f);
        glUniform2f(locTexSize_, (float)batchTexW_, (float)batchTexH_);
        glBindTexture(GL_TEXTURE_2D, batchTex_);
        const auto t0 = std::chrono::steady_clock::now();
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(batch_.size() * sizeof(GpuVertex)), batch_.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, (GLsizei)batch_.size());
        stats_.driverMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++stats_.drawCalls;
        stats_.triangles += (int)batch_.size() / 3;
        batch_.clear();
    }
    // Comes after the draw because the batch may have used a texture queued for deletion. It runs
    // with an empty batch as well.
    releasePending();
}

// ---- clipping ---------------------------------------------------------------------------------

void GlesRenderer::applyClipState() {
    // While stencil shapes are drawn, colour is off and each fragment that survives the discard
    // sets this level's bit. The test passes everywhere, so outer clips do not limit the shapes;
    // they are tested with this level once content is drawn.
    if (inStencil_) {
        const int level = (int)levels_.size();
        glEnable(GL_STENCIL_TEST);
        if (level < kMaxStencilLevels) {
            glStencilMask(1u << level);
            glStencilFunc(GL_ALWAYS, 1 << level, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        } else {
            glStencilMask(0);
            glStencilFunc(GL_ALWAYS, 0, 0);
        }
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        return;
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0);
    GLuint mask = 0, ref = 0;
    // Builds one comparison for all open clips. With level 0 normal and level 1 inverted, mask = 3
    // and ref = 1: a pixel passes where bit 0 is marked and bit 1 is not.
    for (size_t i = 0; i < levels_.size() && i < (size_t)kMaxStencilLevels; ++i) {
        if (!levels_[i].real) continue;
        mask |= 1u << i;
        if (!levels_[i].inverted) ref |= 1u << i;
    }
    if (!mask) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, (GLint)ref, mask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void GlesRenderer::beginStencil(float alphaThreshold) {
    if (inStencil_) {
        // A clip inside a stencil's shapes: its shapes are drawn as stencil shapes.
        ++nestedIgnored_;
        return;
    }
    // Content drawn so far belongs under the outer clip, and flush looks at inStencil_, so this
    // has to precede the change of state.
    flush();
    inStencil_ = true;
    // A threshold of 1 or more turns the alpha test off, so the whole geometry of a shape marks
    // the stencil; 0 leaves out fully transparent pixels.
    threshold_ = alphaThreshold >= 1 ? -1.0f : alphaThreshold;
    const int level = (int)levels_.size();
    if (level < kMaxStencilLevels) {
        // This level's bit starts unmarked everywhere.
        glStencilMask(1u << level);
        // glClear honours the stencil mask, so only this bit is wiped. At level 2 the mask is 4,
        // and the marks of levels 0 and 1 survive.
        glClear(GL_STENCIL_BUFFER_BIT);
    } else if (!warnedDepth_) {
        warnedDepth_ = true;
        log("gles: clips nested deeper than %d levels are drawn unclipped", kMaxStencilLevels);
    }
    applyClipState();
}

void GlesRenderer::endStencil(bool inverted) {
    if (!inStencil_ || nestedIgnored_ > 0) return;  // a nested clip's popClip settles it
    // inStencil_ must still be set here so that the last shapes go out with the alpha threshold.
    flush();
    inStencil_ = false;
    Level l;
    // A level past the limit is pushed as well, marked not real, so that popClip stays paired and
    // applyClipState leaves it out of the test.
    l.real = levels_.size() < (size_t)kMaxStencilLevels;
    l.inverted = inverted;
    levels_.push_back(l);
    threshold_ = -1;
    applyClipState();
}

void GlesRenderer::popClip() {
    // Closes a clip opened inside a stencil's shapes. It pushed no level, so only the counter goes
    // down, and the enclosing endStencil works once it reaches 0.
    if (inStencil_ && nestedIgnored_ > 0) {
        --nestedIgnored_;
        return;
    }
    if (levels_.empty()) return;
    flush();
    // The level's bit stays marked in the buffer but is no longer tested; the next beginStencil at
    // this depth clears it.
    levels_.pop_back();
    applyClipState();
}

// ---- render textures ----------------------------------------------------------------------------

GlesRenderer::Entry* GlesRenderer::pictureTarget(Texture* picture) {
    // Finds or makes the framebuffer for a render texture. From then on entryFor treats the GPU
    // copy as current and does not upload the memory pixels again.
    if (!picture || picture->getPixelsWide() <= 0 || picture->getPixelsHigh() <= 0) return nullptr;
    auto it = entries_.find(picture);
    if (it != entries_.end() && it->second->fbo) return it->second.get();
    const int w = picture->getPixelsWide(), h = picture->getPixelsHigh();
    if (w > maxTextureSize_ || h > maxTextureSize_) {
        log("gles: render texture %d x %d is larger than the GPU's textures", w, h);
        return nullptr;
    }
    if (it != entries_.end()) {
        // Drawn from memory so far: its GPU copy (or atlas place) gives way to a framebuffer.
        if (it->second->page >= 0)
            --pages_[(size_t)it->second->page]->live;
        else
            deadTextures_.push_back(it->second->tex);
        entries_.erase(it);
        // Sends a batch that may still read the old texture, after which the texture queued above
        // is deleted.
        flush();
    }
    auto e = std::make_unique<Entry>();
    e->w = e->texW = w;
    e->h = e->texH = h;
    e->page = -1;
    e->version = picture->getVersion();
    e->tex = gl::newTexture(w, h, nullptr);
    if (picture->getPixels()) uploadInto(e->tex, 0, 0, picture);  // what was drawn in memory carries over
    // Building the target binds its own framebuffer; the earlier one is put back so that callers
    // choose when to switch.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenRenderbuffers(1, &e->stencil);
    glBindRenderbuffer(GL_RENDERBUFFER, e->stencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, w, h);
    glGenFramebuffers(1, &e->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, e->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e->tex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, e->stencil);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)previous);
    Entry* out = e.get();
    entries_[picture] = std::move(e);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("gles: cannot draw into a %d x %d render texture (status 0x%x)", w, h, status);
        // The entry was stored first so that this call can queue its texture, framebuffer and
        // stencil for deletion together.
        textureDestroyed(picture);
        return nullptr;
    }
    return out;
}

namespace {
// Design space of a picture: one point per pixel from its bottom-left corner, y up.
AffineTransform pictureView(int h) {
    // For h = 100, the point (10, 20) becomes pixel (10, 80).
    return AffineTransform::make(1, 0, 0, -1, 0, (float)h);
}
}  // namespace

// Redirects drawing into a render texture until endPicture and returns this same renderer. What
// the picture already shows is kept; only its stencil is cleared. There is a single saved state,
// hence no nesting.
Renderer& GlesRenderer::beginPicture(Texture* picture, const BlendFunc* blend) {
    if (inPicture_) endPicture();  // calls do not nest: the earlier one ends here
    flush();
    Saved& s = saved_;
    // Read after the flush, with the outer target still bound; endPicture returns to it, whether
    // that is a window or an off-screen frame.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.framebuffer);
    s.width = width_;
    s.height = height_;
    s.flipY = flipY_;
    s.view = view_;
    s.levels = levels_;
    s.inStencil = inStencil_;
    s.nestedIgnored = nestedIgnored_;
    s.threshold = threshold_;
    s.overrideBlend = overrideBlend_;
    s.override_ = override_;
    inPicture_ = true;
    picture_ = picture;
    levels_.clear();
    inStencil_ = false;
    nestedIgnored_ = 0;
    threshold_ = -1;
    setBlendOverride(blend);
    Entry* e = pictureTarget(picture);
    if (!e) {
        // Nothing can be drawn: keep drawing where we were, with every colour write off.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        return *this;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, e->fbo);
    // Unflipped, so the top row lands in the texture's first row, as with uploaded pictures, and
    // the result can be drawn with the same coordinates.
    setView(e->w, e->h, pictureView(e->h), false);
    glViewport(0, 0, e->w, e->h);
    bindPipeline();  // pictures may be drawn before any frame
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    applyClipState();
    return *this;
}

void GlesRenderer::endPicture() {
    if (!inPicture_) return;
    // The remaining triangles belong to the picture, so they go out before its framebuffer, view
    // and clips are replaced.
    flush();
    const Saved& s = saved_;
    inPicture_ = false;
    picture_ = nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)s.framebuffer);
    setView(s.width, s.height, s.view, s.flipY);
    glViewport(0, 0, width_, height_);
    levels_ = s.levels;
    inStencil_ = s.inStencil;
    nestedIgnored_ = s.nestedIgnored;
    threshold_ = s.threshold;
    overrideBlend_ = s.overrideBlend;
    override_ = s.override_;
    // Turns the restored fields back into GL state. The picture used its own stencil buffer, so
    // the marks of the outer clips are still in place.
    applyClipState();
}

void GlesRenderer::clearPicture(Texture* picture, const Color4B& c) {
    // Pending triangles were issued before the clear and may read this picture, so they are drawn
    // first.
    flush();
    Entry* e = pictureTarget(picture);
    if (!e) return;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, e->fbo);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const float a = c.a / 255.0f;  // pictures on the GPU are premultiplied
    // Half-transparent red (255, 0, 0, 128) clears to about (0.5, 0, 0, 0.5).
    glClearColor(c.r / 255.0f * a, c.g / 255.0f * a, c.b / 255.0f * a, a);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)previous);
}

// Copies a picture into out with straight colours, row 0 at the top, resizing out to fit. Returns
// false when there is neither a GPU-drawn copy nor pixels in memory.
bool GlesRenderer::readPicture(Texture* picture, Canvas& out) {
    flush();
    auto it = entries_.find(picture);
    if (it == entries_.end() || !it->second->fbo) {
        // Never drawn on the GPU: the picture in memory is the picture.
        if (!picture || !picture->getPixels()) return false;
        out.resize(picture->getPixelsWide(), picture->getPixelsHigh());
        for (int y = 0; y < out.height(); ++y)
            std::memcpy(out.row(y), picture->getPixels() + (size_t)y * picture->getPitch(),
                        (size_t)out.width() * 4);
        return true;
    }
    const Entry& e = *it->second;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, e.fbo);
    out.resize(e.w, e.h);
    std::vector<uint8_t> px((size_t)e.w * e.h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, e.w, e.h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)previous);
    // Pictures are drawn unflipped, so the first row read is the top row and no reversal is
    // needed.
    for (int y = 0; y < e.h; ++y) {
        const uint8_t* s = px.data() + (size_t)y * e.w * 4;
        uint8_t* d = out.row(y);
        for (int x = 0; x < e.w; ++x, s += 4, d += 4) {
            const int a = s[3];
            // Divides alpha out with rounding: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
            // Zero alpha gives black instead of a division by zero, and min covers a channel above
            // its alpha, which additive blending can produce.
            for (int c = 0; c < 3; ++c) d[c] = a ? (uint8_t)std::min(255, (s[c] * 255 + a / 2) / a) : 0;
            d[3] = (uint8_t)a;
        }
    }
    return true;
}

// ---- off-screen target ------------------------------------------------------------------------

std::unique_ptr<GlesFramebuffer> GlesFramebuffer::create(int width, int height) {
    GLint maxRb = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRb);
    // A reported limit of 0 is taken as unknown and not enforced.
    if (width < 1 || height < 1 || (maxRb > 0 && (width > maxRb || height > maxRb))) {
        log("gles: bad framebuffer size %d x %d", width, height);
        return nullptr;
    }
    std::unique_ptr<GlesFramebuffer> f(new GlesFramebuffer());
    f->width_ = width;
    f->height_ = height;
    f->color_ = gl::newTexture(width, height, nullptr);
    glGenRenderbuffers(1, &f->stencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, f->stencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
    glGenFramebuffers(1, &f->fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, f->fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, f->color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, f->stencil_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("gles: cannot make a %d x %d framebuffer (status 0x%x)", width, height, status);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return nullptr;  // the destructor frees what was made
    }
    // On success the new framebuffer is left bound.
    return f;
}

GlesFramebuffer::~GlesFramebuffer() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (stencil_) glDeleteRenderbuffers(1, &stencil_);
    if (color_) glDeleteTextures(1, &color_);
}

void GlesFramebuffer::bind() {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

std::vector<uint8_t> GlesFramebuffer::readPixels() const {
    std::vector<uint8_t> px((size_t)width_ * height_ * 4);
    // Binds this framebuffer and leaves it bound. Rows come back in GL order, bottom row first,
    // with colours exactly as stored.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

}  // namespace engine
