/*
 * Renders the Director's scene into an off-screen framebuffer and reads it back into memory when
 * asked. renderFrame draws on the GPU and marks the memory copy stale; frame downloads the pixels
 * once, and savePng and pixelAt go through it, so several queries on one frame cost one read-back.
 * The GL context must be current for all of this.
 */
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Backend.h"
#include "engine/render/Canvas.h"
#include "engine/render/DesignView.h"
#include "engine/render/GlesRenderer.h"

namespace engine {

struct GlesOffscreenBackend::Impl {
    std::unique_ptr<GlesRenderer> renderer;
    std::unique_ptr<GlesFramebuffer> target;
    mutable Canvas frame;
    mutable bool fresh = false;  // frame holds the last rendered pixels
    bool windowOrientation = false;
};

std::unique_ptr<GlesOffscreenBackend> GlesOffscreenBackend::create(int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        log("gles off-screen surface: bad size %d x %d", width, height);
        return nullptr;
    }
    auto renderer = GlesRenderer::create();
    if (!renderer) return nullptr;
    auto target = GlesFramebuffer::create(width, height);
    if (!target) return nullptr;
    std::unique_ptr<GlesOffscreenBackend> b(new GlesOffscreenBackend());
    b->impl_ = std::make_unique<Impl>();
    b->impl_->renderer = std::move(renderer);
    b->impl_->target = std::move(target);
    b->impl_->frame.resize(width, height);
    // Set only after both GL objects exist, so a failed create leaves the Director's frame size as
    // it was.
    Director::getInstance()->setFrameSize((float)width, (float)height);
    return b;
}

GlesOffscreenBackend::~GlesOffscreenBackend() = default;

Size GlesOffscreenBackend::pixelSize() const {
    return Size((float)impl_->target->width(), (float)impl_->target->height());
}

void GlesOffscreenBackend::renderFrame() {
    Director* d = Director::getInstance();
    Impl& m = *impl_;
    m.target->bind();
    Color4B clear = d->getClearColor();
    clear.a = 255;  // a frame is opaque, as on screen
    const int w = m.target->width(), h = m.target->height();
    m.renderer->beginFrame(w, h, designToPixels(*d, w, h), clear, m.windowOrientation);
    d->drawScene(*m.renderer);
    // The last batch still sits in the renderer; without this its triangles would be missing from
    // the read-back.
    m.renderer->flush();
    m.fresh = false;
}

const Canvas& GlesOffscreenBackend::frame() const {
    Impl& m = *impl_;
    if (!m.fresh) {
        std::vector<uint8_t> px = m.target->readPixels();
        const int w = m.target->width();
        const int h = m.frame.height();
        for (int y = 0; y < h; ++y) {
            // glReadPixels returns the framebuffer's bottom row first. Drawn unflipped, that row
            // already holds the top of the frame and rows copy straight; in window orientation
            // with h = 480, row 0 comes from row 479.
            const int from = m.windowOrientation ? h - 1 - y : y;
            std::copy(px.begin() + (size_t)from * w * 4, px.begin() + (size_t)(from + 1) * w * 4,
                      m.frame.row(y));
        }
        m.fresh = true;
    }
    return m.frame;
}

bool GlesOffscreenBackend::savePng(const std::string& path) const {
    return frame().savePng(path);
}

Color4B GlesOffscreenBackend::pixelAt(int x, int y) const {
    return frame().pixelAt(x, y);
}

GlesRenderer& GlesOffscreenBackend::renderer() {
    return *impl_->renderer;
}

void GlesOffscreenBackend::setWindowOrientation(bool on) {
    impl_->windowOrientation = on;
    impl_->fresh = false;
}

}  // namespace engine
