/*
 * Draws one rectangle of a texture as a single quad. The factories share create() and then set the
 * texture, which resets the rectangle to the whole picture; setTextureRect() in turn sets the
 * content size. A custom rectangle must therefore be set after the texture, never before.
 */
#include "engine/scene/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/Texture.h"

namespace engine {

Sprite* Sprite::create() {
    return makeAutoreleased<Sprite>();
}

Sprite* Sprite::create(const std::string& path) {
    Sprite* s = create();
    s->setTexture(path);
    return s;
}

Sprite* Sprite::create(const std::string& path, const Rect& rectPixels) {
    Sprite* s = create();
    s->setTexture(path);
    // Without a picture the rectangle is left empty, so a failed load keeps size 0 instead of
    // taking up room.
    if (s->texture_) s->setTextureRect(rectPixels);
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    Sprite* s = create();
    s->setTexture(texture);
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rectPixels) {
    Sprite* s = create();
    s->setTexture(texture);
    if (texture) s->setTextureRect(rectPixels);
    return s;
}

Sprite::Sprite() {
    anchor_ = Vec2(0.5f, 0.5f);
}

Sprite::~Sprite() = default;

void Sprite::setTexture(const std::string& path) {
    // The cache logs a picture it cannot read; the sprite stays empty.
    setTexture(TextureCache::getInstance()->addImage(path));
}

void Sprite::setTexture(Texture* texture) {
    texture_ = texture;
    // A null texture clears the rectangle and size too; flips and blend function are kept.
    setTextureRect(texture ? Rect(0, 0, (float)texture->getPixelsWide(), (float)texture->getPixelsHigh())
                           : Rect());
}

void Sprite::setTextureRect(const Rect& rectPixels) {
    rect_ = rectPixels;
    setContentSize(rectPixels.size);
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state) {
    if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    // The picture keeps its own size; content size only moves the anchor.
    const float w = rect_.size.width, h = rect_.size.height;
    const Vec2 corners[4] = {nodeToWorld.apply(Vec2(0, 0)), nodeToWorld.apply(Vec2(w, 0)),
                             nodeToWorld.apply(Vec2(w, h)), nodeToWorld.apply(Vec2(0, h))};
    // A flip mirrors the picture inside the node's box: swap the rectangle's edges.
    Rect uv = rect_;
    // A rectangle at x = 10 and 20 wide becomes origin 30 and width -20, so the quad's left edge
    // shows the picture's right one. The corners, and so the node's box, do not move.
    if (flipX_) {
        uv.origin.x = rect_.getMaxX();
        uv.size.width = -rect_.size.width;
    }
    if (flipY_) {
        uv.origin.y = rect_.getMaxY();
        uv.size.height = -rect_.size.height;
    }
    renderer.drawQuad(texture_, uv, corners, Color4B(state.color, state.opacity), blend_);
}

}  // namespace engine
