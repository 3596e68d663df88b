#pragma once
// The renderer of every back end: rasterises triangles on the CPU into a Canvas, with the full
// set of blend functions and a stencil for clipping. The window and the off-screen back end (and
// render textures) all draw through it, so a picture is the same wherever it is made.
#include <vector>

#include "engine/render/Canvas.h"
#include "engine/render/Renderer.h"

namespace engine {

class SoftwareRenderer : public Renderer {
public:
    explicit SoftwareRenderer(Canvas* target = nullptr);
    // Drops any clip state.
    void setTarget(Canvas* target);
    Canvas* getTarget() const { return target_; }
    // Maps design points to target pixels (origin top-left, y down).
    void setViewTransform(const AffineTransform& designToPixel) { view_ = designToPixel; }
    const AffineTransform& getViewTransform() const { return view_; }
    // Shows the design rectangle (0, 0, width, height) on the whole target, y up.
    void showDesignArea(float width, float height);

    // Draws everything with this blend function instead of each node's own (null: each its own).
    void setBlendOverride(const BlendFunc* blend);

    void drawTriangles(Texture* texture, const Vertex* vertices, int count, const BlendFunc& blend) override;
    void beginStencil(float alphaThreshold) override;
    void endStencil(bool inverted) override;
    void popClip() override;
    // How many clips are active (for checking that begin and end pair up).
    int clipDepth() const { return (int)clips_.size(); }

private:
    struct Stencil {
        std::vector<uint8_t> marks;
        float threshold = 1;
        int nestedIgnored = 0;  // clips begun while drawing this stencil: drawn as stencil shapes
    };
    void drawTriangle(Texture* texture, const Vertex& a, const Vertex& b, const Vertex& c, const BlendFunc& blend);

    Canvas* target_ = nullptr;
    AffineTransform view_;
    bool overrideBlend_ = false;
    BlendFunc override_;
    std::vector<std::vector<uint8_t>> clips_;  // effective mask of each level (1 = may draw)
    std::vector<Stencil> stencils_;            // stencils being drawn (at most one active)
};

}  // namespace engine
