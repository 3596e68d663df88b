/*
 * Lets nodes be drawn into a texture by one of two routes: the GPU keeper of pictures, or a
 * software renderer writing into the texture's own pixels. Drawing is completed before the texture
 * is marked changed. On the GPU, getRenderer() leaves a drawing open, and the next changed(),
 * clear() or render() ends it before going on.
 */
#include "engine/scene/RenderTexture.h"

#include "engine/base/Log.h"
#include "engine/render/Canvas.h"
#include "engine/render/PictureTargets.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        log("render texture: bad size %d x %d", width, height);
        return nullptr;
    }
    static unsigned serial = 0;
    Texture* t = Texture::createBlank(width, height, "render-texture:" + std::to_string(++serial));
    if (!t) return nullptr;
    RenderTexture* rt = new RenderTexture();
    rt->autorelease();
    rt->texture_ = t;
    // The canvas borrows the texture's pixels and the renderer points at the canvas, so the
    // texture must outlive both; the destructor lets go of them in the reverse order.
    rt->canvas_ =
        std::make_unique<Canvas>(Canvas::borrow(t->getMutablePixels(), width, height, t->getPitch()));
    rt->renderer_ = std::make_unique<SoftwareRenderer>(rt->canvas_.get());
    rt->renderer_->showDesignArea((float)width, (float)height);
    rt->setContentSize(Size((float)width, (float)height));
    // The route is chosen once: a picture made in memory stays there even if a GPU keeper appears
    // later.
    rt->onGpu_ = PictureTargets::current() != nullptr;
    rt->sprite_ = Sprite::createWithTexture(t);
    // The sprite is anchored at its centre, so this makes it cover the node exactly.
    rt->sprite_->setPosition((float)width / 2, (float)height / 2);
    rt->addChild(rt->sprite_);
    return rt;
}

RenderTexture::RenderTexture() {
    anchor_ = Vec2(0.5f, 0.5f);
}

RenderTexture::~RenderTexture() {
    if (gpuOpen_ && gpu()) gpu()->endPicture();
    renderer_.reset();
    canvas_.reset();
}

PictureTargets* RenderTexture::gpu() const {
    // The keeper is asked for on each call rather than stored, so no stale pointer is held once it
    // has gone.
    return onGpu_ ? PictureTargets::current() : nullptr;
}

void RenderTexture::clear(float r, float g, float b, float a) {
    // Clamps and rounds to nearest: 0.5 becomes 128.
    auto byte = [](float v) { return (uint8_t)(v <= 0 ? 0 : v >= 1 ? 255 : v * 255 + 0.5f); };
    clear(Color4B(byte(r), byte(g), byte(b), byte(a)));
}

void RenderTexture::clear(const Color4B& c) {
    if (PictureTargets* g = gpu()) {
        if (gpuOpen_) {
            // This closes the open drawing, so drawing on after a clear needs a new getRenderer()
            // call.
            g->endPicture();  // what was drawn before the clear goes first
            gpuOpen_ = false;
        }
        g->clearPicture(texture_, c);
        texture_->markChanged();
        return;
    }
    renderer_->flush();  // what was drawn before the clear goes first
    canvas_->clear(c);
    changed();
}

void RenderTexture::render(Node* node) {
    if (!node) return;
    if (PictureTargets* g = gpu()) {
        // Completes an open drawing first, so that it lands beneath this node and two drawings
        // never overlap.
        if (gpuOpen_) changed();
        node->visit(g->beginPicture(texture_, nullptr), AffineTransform::identity(), DrawState());
        g->endPicture();
        texture_->markChanged();
        return;
    }
    renderer_->setTarget(canvas_.get());
    node->visit(*renderer_, AffineTransform::identity(), DrawState());
    changed();
}

void RenderTexture::render(Node* node, const BlendFunc& blend) {
    if (!node) return;
    if (PictureTargets* g = gpu()) {
        if (gpuOpen_) changed();
        node->visit(g->beginPicture(texture_, &blend), AffineTransform::identity(), DrawState());
        g->endPicture();
        texture_->markChanged();
        return;
    }
    // The override points at the caller's object, so it must not outlast this call. The inner
    // render() flushes before returning, so the drawing is done by the time it is lifted.
    renderer_->setBlendOverride(&blend);
    render(node);
    renderer_->setBlendOverride(nullptr);
}

Renderer& RenderTexture::getRenderer() {
    if (PictureTargets* g = gpu()) {
        gpuOpen_ = true;
        return g->beginPicture(texture_, nullptr);
    }
    return *renderer_;
}

void RenderTexture::changed() {
    if (PictureTargets* g = gpu()) {
        if (gpuOpen_) g->endPicture();
        gpuOpen_ = false;
        texture_->markChanged();
        return;
    }
    renderer_->flush();
    texture_->markChanged();
}

int RenderTexture::getPixelsWide() const {
    return canvas_->width();
}
int RenderTexture::getPixelsHigh() const {
    return canvas_->height();
}

Color4B RenderTexture::pixelAt(int x, int y) const {
    // Each GPU call reads the picture back, which is slow for many pixels; only the buffer is
    // reused. A failed read looks like a transparent pixel. Call changed() first if a drawing is
    // open.
    if (PictureTargets* g = gpu()) {
        if (!readBack_) readBack_ = std::make_unique<Canvas>();
        if (!g->readPicture(texture_, *readBack_)) return Color4B(0, 0, 0, 0);
        return readBack_->pixelAt(x, y);
    }
    // Queued drawing must reach the canvas before a pixel is read.
    renderer_->flush();
    return canvas_->pixelAt(x, y);
}

bool RenderTexture::saveToFile(const std::string& path) const {
    if (PictureTargets* g = gpu()) {
        Canvas c;
        if (!g->readPicture(texture_, c)) {
            log("render texture: cannot read the picture back for %s", path.c_str());
            return false;
        }
        return c.savePng(path);
    }
    renderer_->flush();
    return canvas_->savePng(path);
}

}  // namespace engine
