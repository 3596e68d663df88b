/*
 * Draws a picture as a grid of three by three quads fitted to the node's content size. The same
 * split is made for each axis, giving four cut positions in the node and four matching ones in the
 * picture; draw() pairs them up piece by piece.
 */
#include "engine/scene/Scale9Sprite.h"

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

Scale9Sprite* Scale9Sprite::create(const std::string& path, const Rect& capInsets) {
    Scale9Sprite* s = new Scale9Sprite();
    s->autorelease();
    s->texture_ = TextureCache::getInstance()->addImage(path);
    if (s->texture_) s->setContentSize(s->texture_->getContentSize());
    s->insets_ = capInsets;
    return s;
}

Scale9Sprite::Scale9Sprite() {
    anchor_ = Vec2(0.5f, 0.5f);
}

Scale9Sprite::~Scale9Sprite() = default;

namespace {

// Splits a length into fixed ends and a stretched middle; ends shrink together when the length
// is shorter than both of them.
void split(float length, float pic, float start, float size, float out[4], float picOut[4]) {
    // With a 30 pixel picture, start 10 and size 10, a length of 100 is cut at 0, 10, 90 and 100.
    // A length of 10 halves both ends, giving 0, 5, 5 and 10, so the middle vanishes.
    float a = start, b = pic - start - size;
    // Insets reaching past the picture's edge leave no fixed end on that side.
    if (a < 0) a = 0;
    if (b < 0) b = 0;
    picOut[0] = 0;
    picOut[1] = a;
    picOut[2] = pic - b;
    picOut[3] = pic;
    float ea = a, eb = b;
    if (ea + eb > length && ea + eb > 0) {
        float k = length / (ea + eb);
        ea *= k;
        eb *= k;
    }
    out[0] = 0;
    out[1] = ea;
    out[2] = length - eb;
    out[3] = length;
}

}  // namespace

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state) {
    if (!texture_) return;
    const float tw = (float)texture_->getPixelsWide(), th = (float)texture_->getPixelsHigh();
    Rect in = insets_;
    if (in.size.width <= 0 || in.size.height <= 0) in = Rect(tw / 3, th / 3, tw / 3, th / 3);
    // Columns left to right; rows top to bottom in the picture, bottom to top in the node.
    float xs[4], ux[4], ys[4], vy[4];
    split(contentSize_.width, tw, in.getMinX(), in.size.width, xs, ux);
    split(contentSize_.height, th, in.getMinY(), in.size.height, ys, vy);
    const float H = contentSize_.height;
    const Color4B color(state.color, state.opacity);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            float x0 = xs[c], x1 = xs[c + 1];
            // Cuts are measured from the top but node y runs up: with H = 100, cuts 0 and 10 give
            // a row from 100 down to 90.
            float yTop = H - ys[r], yBottom = H - ys[r + 1];
            if (x1 - x0 <= 0 || yTop - yBottom <= 0) continue;
            const Vec2 corners[4] = {nodeToWorld.apply(Vec2(x0, yBottom)),
                                     nodeToWorld.apply(Vec2(x1, yBottom)), nodeToWorld.apply(Vec2(x1, yTop)),
                                     nodeToWorld.apply(Vec2(x0, yTop))};
            renderer.drawQuad(texture_, Rect(ux[c], vy[r], ux[c + 1] - ux[c], vy[r + 1] - vy[r]), corners,
                              color);
        }
    }
}

}  // namespace engine
