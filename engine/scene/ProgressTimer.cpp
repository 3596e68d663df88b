/*
 * Draws a growing part of a sprite's picture as triangles. The sprite itself is not visited:
 * draw() reads its texture, rectangle, flips, colour, opacity and blend function afresh and builds
 * its own list. Both shapes are worked out in content points, y up, and pass through one helper
 * that yields world position and texture coordinates together, so flips and transforms need no
 * care elsewhere.
 */
#include "engine/scene/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {
constexpr float kTwoPi = 6.28318530717958f;
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    ProgressTimer* p = new ProgressTimer();
    p->autorelease();
    p->setSprite(sprite);
    return p;
}

ProgressTimer::ProgressTimer() {
    anchor_ = Vec2(0.5f, 0.5f);
}

ProgressTimer::~ProgressTimer() = default;

void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    // The size is taken only here, while draw() follows the sprite's current rectangle; after
    // changing the sprite's picture, call this again to keep size and anchor in step.
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float p) {
    if (!(p > 0)) p = 0;  // NaN too
    percentage_ = std::min(100.0f, p);
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state) {
    if (!sprite_ || !sprite_->getTexture() || percentage_ <= 0) return;
    Texture* tex = sprite_->getTexture();
    const Rect rect = sprite_->getTextureRect();
    const float W = rect.size.width, H = rect.size.height;
    if (W <= 0 || H <= 0) return;
    const float tw = (float)tex->getPixelsWide(), th = (float)tex->getPixelsHigh();
    const Color3B& sc = sprite_->getColor();
    const Color4B color((uint8_t)(state.color.r * sc.r / 255), (uint8_t)(state.color.g * sc.g / 255),
                        (uint8_t)(state.color.b * sc.b / 255),
                        (uint8_t)(state.opacity * sprite_->getOpacity() / 255));
    // A content point and its place in the picture (rows run top-down).
    auto vertex = [&](const Vec2& p) {
        float px = sprite_->isFlipX() ? W - p.x : p.x;
        float py = sprite_->isFlipY() ? p.y : H - p.y;
        return Vertex{nodeToWorld.apply(p), Vec2((rect.origin.x + px) / tw, (rect.origin.y + py) / th),
                      color};
    };
    std::vector<Vertex> tris;
    const float alpha = percentage_ / 100.0f;
    if (type_ == ProgressTimerType::Bar) {
        // A rate of 0 keeps the axis full and 1 follows the percentage: at 25 %, the factors are 1
        // and 0.25.
        float sx = (1 - barChangeRate_.x) + barChangeRate_.x * alpha;
        float sy = (1 - barChangeRate_.y) + barChangeRate_.y * alpha;
        Vec2 m(std::min(1.0f, std::max(0.0f, midpoint_.x)), std::min(1.0f, std::max(0.0f, midpoint_.y)));
        // The hidden length is shared out by the midpoint: with W = 200, sx = 0.25 and midpoint
        // 0.5, the bar runs from 75 to 125.
        float x0 = m.x * (1 - sx) * W, y0 = m.y * (1 - sy) * H;
        float x1 = x0 + sx * W, y1 = y0 + sy * H;
        Vertex q[4] = {vertex({x0, y0}), vertex({x1, y0}), vertex({x1, y1}), vertex({x0, y1})};
        tris = {q[0], q[1], q[2], q[0], q[2], q[3]};
    } else {
        // Kept inside the picture so that the distances to the edges in boundary() are never
        // negative.
        const Vec2 m(std::min(W, std::max(0.0f, midpoint_.x * W)),
                     std::min(H, std::max(0.0f, midpoint_.y * H)));
        const float sign = reverse_ ? -1.0f : 1.0f;
        // Angles are measured from straight up, in the direction of progress.
        auto angleOf = [&](const Vec2& p) {
            // Passing x before y makes 0 point up and a quarter turn point right; the sign mirrors
            // this for reverse.
            float a = std::atan2(sign * (p.x - m.x), p.y - m.y);
            return a < 0 ? a + kTwoPi : a;
        };
        auto boundary = [&](float a) {
            // Follows the ray to the nearest edge; edges almost parallel to it are skipped, as
            // dividing by a tiny component would be meaningless.
            Vec2 d(sign * std::sin(a), std::cos(a));
            float t = 1e30f;
            if (d.x > 1e-7f) t = std::min(t, (W - m.x) / d.x);
            if (d.x < -1e-7f) t = std::min(t, -m.x / d.x);
            if (d.y > 1e-7f) t = std::min(t, (H - m.y) / d.y);
            if (d.y < -1e-7f) t = std::min(t, -m.y / d.y);
            return Vec2(m.x + d.x * t, m.y + d.y * t);
        };
        const float end = alpha * kTwoPi;
        std::vector<float> angles{0};
        const Vec2 corners[4] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
        for (const Vec2& c : corners) {
            // Corners inside the sector become fan points, or a triangle would cut straight across
            // them. For a centred midpoint in a square at 50 %, the angles are 0, 45, 135 and 180
            // degrees, giving three triangles.
            float a = angleOf(c);
            if (a > 0 && a < end) angles.push_back(a);
        }
        std::sort(angles.begin(), angles.end());
        angles.push_back(end);
        const Vertex centre = vertex(m);
        for (size_t i = 0; i + 1 < angles.size(); ++i) {
            if (angles[i + 1] - angles[i] <= 0) continue;
            tris.push_back(centre);
            tris.push_back(vertex(boundary(angles[i])));
            tris.push_back(vertex(boundary(angles[i + 1])));
        }
    }
    if (!tris.empty()) renderer.drawTriangles(tex, tris.data(), (int)tris.size(), sprite_->getBlendFunc());
}

}  // namespace engine
