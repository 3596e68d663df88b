#pragma once
// A back end that keeps the pictures of render textures itself (the GPU renderer: framebuffer
// objects), so drawing into them never goes through the CPU. While one is current, render
// textures created from then on draw through it; those made before keep their pictures in memory.
// A picture kept this way is read back (pixelAt, saveToFile) from the back end.
#include "engine/render/Renderer.h"

namespace engine {

class Canvas;
class Texture;

class PictureTargets {
public:
    virtual ~PictureTargets() = default;
    // Draws into `picture` until endPicture: one point per pixel, origin bottom-left, y up; with
    // `blend`, every draw uses it instead of its own. Calls do not nest.
    virtual Renderer& beginPicture(Texture* picture, const BlendFunc* blend) = 0;
    virtual void endPicture() = 0;
    // Fills the picture with one straight colour.
    virtual void clearPicture(Texture* picture, const Color4B& color) = 0;
    // The picture as straight RGBA rows, row 0 at the top; false when it cannot be read.
    virtual bool readPicture(Texture* picture, Canvas& out) = 0;

    static PictureTargets* current();
    static void setCurrent(PictureTargets* targets);
};

}  // namespace engine
