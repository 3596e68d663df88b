#pragma once
// RenderTexture: a picture of a given size that nodes are drawn into, shown by a sprite child.
//
// Picture space: points from the picture's bottom-left corner, one point per pixel, y up. A node
// rendered into it is placed by its own position, rotation, scale and anchor, as if the picture
// were its parent (its real parent plays no part). The picture is stored upright (row 0 at the
// top, as any loaded picture), so a sprite made of its texture needs no flipping.
//
// The node itself is as large as the picture and anchored at its centre: placed at the centre of
// the screen, a screen-sized render texture covers the screen and its picture space coincides
// with design space. Rendering works the same with every back end (it needs no window). A render
// texture made while a GPU back end keeps pictures (PictureTargets::current()) draws on the GPU;
// otherwise the software renderer draws it in memory.
#include <memory>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class Canvas;
class PictureTargets;
class Sprite;
class SoftwareRenderer;
class Texture;

class RenderTexture : public Node {
public:
    // Null (with a log line) for a size below 1 or above 8192 pixels.
    static RenderTexture* create(int width, int height);
    ~RenderTexture() override;

    // Fills the picture with one colour, components in [0, 1].
    void clear(float r, float g, float b, float a);
    void clear(const Color4B& c);
    // Draws node and its subtree into the picture (drawn even if the node is not running).
    void render(Node* node);
    // Same, with every picture of the subtree drawn with `blend` instead of its own.
    void render(Node* node, const BlendFunc& blend);
    // Draws straight into the picture (coordinates in picture space); call changed() after, which
    // completes the drawing.
    Renderer& getRenderer();
    void changed();

    Sprite* getSprite() const { return sprite_; }
    Texture* getTexture() const { return texture_; }
    int getPixelsWide() const;
    int getPixelsHigh() const;
    // RGBA of one pixel of the picture, (0, 0) = top-left.
    Color4B pixelAt(int x, int y) const;
    // False (with a log line) when the file cannot be written.
    bool saveToFile(const std::string& path) const;

protected:
    RenderTexture();
    RefPtr<Texture> texture_;
    Sprite* sprite_ = nullptr;  // a child
    std::unique_ptr<Canvas> canvas_;
    std::unique_ptr<SoftwareRenderer> renderer_;
    bool onGpu_ = false;    // the picture lives with PictureTargets::current()
    bool gpuOpen_ = false;  // getRenderer() began drawing on the GPU; changed() ends it
    mutable std::unique_ptr<Canvas> readBack_;
    // The GPU keeper of the picture, or null when drawing in memory.
    PictureTargets* gpu() const;
};

}  // namespace engine
