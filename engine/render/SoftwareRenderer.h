#pragma once
// The renderer of every back end: rasterises triangles on the CPU into a Canvas, with the full
// set of blend functions and a stencil for clipping. The window and the off-screen back end (and
// render textures) all draw through it, so a picture is the same wherever it is made.
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Canvas.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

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
    int clipDepth() const { return clipDepth_; }
    // Draws are recorded, then rasterised here in bands of rows spread over worker threads (the
    // result does not depend on how many). Whoever reads the target's pixels flushes first.
    // Pictures are read at the flush: a render texture redrawn while a frame is being recorded
    // shows its new pixels in that frame.
    void flush();

private:
    struct Stencil {
        std::vector<uint8_t> marks;
        float threshold = 1;
        int nestedIgnored = 0;  // clips begun while drawing this stencil: drawn as stencil shapes
    };
    // Rows y0..y1-1 of the target with their own clip state; masks hold only these rows.
    struct Band {
        int y0 = 0, y1 = 0;
        std::vector<std::vector<uint8_t>> clips;  // effective mask of each level (1 = may draw)
        std::vector<Stencil> stencils;            // stencils being drawn (at most one active)
    };
    enum class Op { Triangles, BeginStencil, EndStencil, PopClip };
    struct Command {
        Op op = Op::Triangles;
        RefPtr<Texture> texture;
        BlendFunc blend;
        size_t first = 0, count = 0;  // vertices (in pixels) of a triangle batch
        float threshold = 1;
        bool inverted = false;
    };
    void layoutBands();
    void runBand(Band& band);
    void drawTriangle(Band& band, Texture* texture, const Vertex& a, const Vertex& b, const Vertex& c,
                      const BlendFunc& blend);
    void bandBeginStencil(Band& band, float threshold);
    void bandEndStencil(Band& band, bool inverted);
    void bandPopClip(Band& band);

    Canvas* target_ = nullptr;
    AffineTransform view_;
    bool overrideBlend_ = false;
    BlendFunc override_;
    std::vector<Vertex> vertices_;
    std::vector<Command> commands_;
    std::vector<Band> bands_;
    int bandWidth_ = 0, bandHeight_ = 0;
    int clipDepth_ = 0, stencilDepth_ = 0;
};

}  // namespace engine
