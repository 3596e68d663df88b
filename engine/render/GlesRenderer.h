#pragma once
// The GPU renderer: OpenGL ES 2.0 with shaders in GLSL ES 1.00 and nothing outside the ES 2 core,
// so the same code runs on WebGL 1. It needs a current context made by the platform layer (an SDL
// window, an EGL surface, a browser canvas) and knows nothing about how it was made.
//
// It draws the pictures the software renderer draws, within rounding:
// - pictures live premultiplied on the GPU (filtering and "over" blending then match the software
//   renderer, which filters premultiplied); other blend functions are applied to straight colours,
//   as the software renderer does;
// - each triangle is sampled with the software renderer's rules: nearest when one texel maps to
//   one pixel unrotated, else bilinear clamped to the triangle's own picture rectangle (so a piece
//   of an atlas never bleeds its neighbours in);
// - clips use one stencil bit per nesting level (8 levels), the enclosing levels tested together.
//
// Batching: triangles go into one vertex buffer and are drawn with one call while the GL texture,
// the blend function and the clip state stay the same. Small pictures (and solid colour, through a
// white texel) share atlas pages, packed when first drawn, so most of a frame is one texture.
//
// Render textures: as PictureTargets it keeps their pictures in framebuffer objects (colour
// premultiplied, as every picture on the GPU, plus a stencil for clips inside them).
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/render/PictureTargets.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

class GlesRenderer : public Renderer, public PictureTargets, private Texture::Observer {
public:
    // Null (with a log line) when the current context cannot run the renderer's shaders.
    static std::unique_ptr<GlesRenderer> create();
    // Deletes its GL objects: the context it was created in must be current.
    ~GlesRenderer() override;

    // Starts drawing on the bound framebuffer of width x height pixels: viewport, clip state and
    // the colour (straight RGBA) and stencil are reset. designToPixel maps design points to pixels
    // (origin top-left, y down). A window's framebuffer has row 0 at the bottom (flipY true); an
    // off-screen one is drawn upright (row 0 of memory at the top, as pictures are stored).
    void beginFrame(int width, int height, const AffineTransform& designToPixel, const Color4B& clear,
                    bool flipY);
    // Submits everything recorded so far.
    void flush();

    void drawTriangles(Texture* texture, const Vertex* vertices, int count, const BlendFunc& blend) override;
    void beginStencil(float alphaThreshold) override;
    void endStencil(bool inverted) override;
    void popClip() override;
    int clipDepth() const { return (int)levels_.size(); }
    // Draws everything with this blend function instead of each draw's own (null: each its own).
    void setBlendOverride(const BlendFunc* blend);

    Renderer& beginPicture(Texture* picture, const BlendFunc* blend) override;
    void endPicture() override;
    void clearPicture(Texture* picture, const Color4B& color) override;
    bool readPicture(Texture* picture, Canvas& out) override;

    struct Stats {
        int drawCalls = 0;    // since beginFrame
        int triangles = 0;    // since beginFrame
        int uploads = 0;      // pictures sent to the GPU since beginFrame
        int glTextures = 0;   // GL textures alive (atlas pages and pictures of their own)
        int pictures = 0;     // pictures known to the GPU
        double driverMs = 0;  // since beginFrame: inside the calls that hand vertices to GL
    };
    Stats stats() const;

private:
    GlesRenderer() = default;
    struct Page;
    struct Entry;
    bool init();
    void textureDestroyed(Texture* texture) override;
    // Where a picture lives on the GPU, uploading it (or its new version) when needed.
    Entry* entryFor(Texture* texture);
    Page* whitePage();
    void addPage();
    bool placeInAtlas(Texture* texture, Entry& e);
    void uploadInto(unsigned glTex, int x, int y, const Texture* texture);
    void releasePending();
    void applyClipState();
    void bindPipeline();
    void setBatch(unsigned glTex, int texW, int texH, const BlendFunc& blend);
    // The framebuffer of a render texture's picture, made (with the picture's current pixels)
    // on first use.
    Entry* pictureTarget(Texture* picture);
    void setView(int width, int height, const AffineTransform& designToPixel, bool flipY);

    struct GpuVertex {
        float x, y;          // clip space
        float u, v;          // texel space of the GL texture
        float lo[2], hi[2];  // sampling clamp, texel space
        uint8_t color[4];    // straight
        float nearest;       // 1: sample the texel under the point, unfiltered
    };

    unsigned program_ = 0, vbo_ = 0;
    int locTexSize_ = -1, locThreshold_ = -1, locStraight_ = -1, locTex_ = -1;
    int maxTextureSize_ = 2048;

    std::vector<std::unique_ptr<Page>> pages_;
    std::map<Texture*, std::unique_ptr<Entry>> entries_;
    std::vector<unsigned> deadTextures_;  // GL textures to delete at the next flush
    std::vector<unsigned> deadFramebuffers_, deadRenderbuffers_;
    std::vector<uint8_t> scratch_;

    // Batch being recorded.
    std::vector<GpuVertex> batch_;
    unsigned batchTex_ = 0;
    int batchTexW_ = 1, batchTexH_ = 1;
    BlendFunc batchBlend_;

    // Frame.
    int width_ = 0, height_ = 0;
    bool flipY_ = true;
    AffineTransform view_;
    float toClip_[4] = {1, 0, 1, 0};  // pixel -> clip: x * [0] + [1], y * [2] + [3]

    // Clips.
    struct Level {
        bool real = false;  // false past the stencil's depth: drawn unclipped
        bool inverted = false;
    };
    std::vector<Level> levels_;
    bool inStencil_ = false;
    int nestedIgnored_ = 0;
    float threshold_ = -1;
    bool warnedDepth_ = false;
    bool overrideBlend_ = false;
    BlendFunc override_;

    // The frame's state while a picture is drawn.
    struct Saved {
        int framebuffer = 0;
        int width = 0, height = 0;
        bool flipY = true;
        AffineTransform view;
        std::vector<Level> levels;
        bool inStencil = false;
        int nestedIgnored = 0;
        float threshold = -1;
        bool overrideBlend = false;
        BlendFunc override_;
    };
    bool inPicture_ = false;
    Saved saved_;
    Texture* picture_ = nullptr;

    Stats stats_;
};

// An off-screen colour and stencil target on the GPU (a framebuffer object). Needs a current
// context.
class GlesFramebuffer {
public:
    // Null (with a log line) for a bad size or when the GPU cannot make one.
    static std::unique_ptr<GlesFramebuffer> create(int width, int height);
    ~GlesFramebuffer();
    void bind();
    int width() const { return width_; }
    int height() const { return height_; }
    // The pixels as RGBA rows, row 0 at the top (as drawn with flipY false).
    std::vector<uint8_t> readPixels() const;

private:
    GlesFramebuffer() = default;
    unsigned fbo_ = 0, color_ = 0, stencil_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace engine
