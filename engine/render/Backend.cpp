/*
 * Maps renderer names to kinds and back, and draws the Director's scene into a memory canvas with
 * the software renderer. create() sizes that canvas and sets the Director's frame size to match.
 * Each renderFrame() redraws the same canvas, which savePng() and pixelAt() then read.
 */
#include "engine/render/Backend.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Canvas.h"
#include "engine/render/DesignView.h"
#include "engine/render/SoftwareRenderer.h"

namespace engine {

RenderBackend::~RenderBackend() = default;

// On an unknown name out keeps its old value, so a caller can preset a default. The match is
// exact: "GL" fails.
bool parseRendererKind(const std::string& name, RendererKind& out) {
    if (name == "gl") {
        out = RendererKind::Gl;
        return true;
    }
    if (name == "software") {
        out = RendererKind::Software;
        return true;
    }
    return false;
}

const char* rendererKindName(RendererKind kind) {
    return kind == RendererKind::Gl ? "gl" : "software";
}

// Members are destroyed in reverse order, so the renderer goes before the canvas whose address it
// was given.
struct OffscreenBackend::Impl {
    Canvas canvas;
    SoftwareRenderer renderer;
};

std::unique_ptr<OffscreenBackend> OffscreenBackend::create(int width, int height) {
    // At the limit, 16384 x 16384 pixels of 4 bytes take 1 GiB.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        log("off-screen surface: bad size %d x %d", width, height);
        return nullptr;
    }
    std::unique_ptr<OffscreenBackend> b(new OffscreenBackend());
    b->impl_ = std::make_unique<Impl>();
    b->impl_->canvas.resize(width, height);
    b->impl_->renderer.setTarget(&b->impl_->canvas);
    // The surface is the frame: the Director lays the design canvas out on it.
    Director::getInstance()->setFrameSize((float)width, (float)height);
    return b;
}

OffscreenBackend::~OffscreenBackend() = default;

Size OffscreenBackend::pixelSize() const {
    return Size((float)impl_->canvas.width(), (float)impl_->canvas.height());
}

void OffscreenBackend::renderFrame() {
    Director* d = Director::getInstance();
    Impl& m = *impl_;
    m.renderer.setTarget(&m.canvas);
    // Worked out anew each frame from the Director's current state.
    m.renderer.setViewTransform(designToPixels(*d, m.canvas.width(), m.canvas.height()));
    Color4B clear = d->getClearColor();
    clear.a = 255;  // a frame is opaque, as on screen
    m.canvas.clear(clear);
    d->drawScene(m.renderer);
    m.renderer.flush();
}

bool OffscreenBackend::savePng(const std::string& path) const {
    return impl_->canvas.savePng(path);
}

Color4B OffscreenBackend::pixelAt(int x, int y) const {
    return impl_->canvas.pixelAt(x, y);
}

}  // namespace engine
