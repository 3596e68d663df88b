#pragma once
// ProgressTimer: shows part of a sprite's picture by a percentage.
//
// Radial: a sector from the midpoint, starting straight up (12 o'clock) and growing clockwise
// (counter-clockwise when reversed); 50 % shows the right half, 100 % the whole picture.
// Bar: a rectangle growing from the midpoint; the bar change rate says how much each axis
// follows the percentage ((1, 0): only the width grows, from the midpoint's x).
// The node is as large as the sprite's picture; the sprite's colour, opacity and blend function
// are used, combined with the timer's own displayed colour and opacity.
#include "engine/scene/Node.h"

namespace engine {

class Sprite;

enum class ProgressTimerType { Radial, Bar };

class ProgressTimer : public Node {
public:
    // An empty timer (drawing nothing) for a null sprite.
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;

    void setSprite(Sprite* sprite);  // retained
    Sprite* getSprite() const { return sprite_; }
    void setType(ProgressTimerType t) { type_ = t; }
    ProgressTimerType getType() const { return type_; }
    // Clamped to [0, 100].
    void setPercentage(float p);
    float getPercentage() const { return percentage_; }
    void setReverseDirection(bool r) { reverse_ = r; }
    void setReverseProgress(bool r) { reverse_ = r; }
    bool isReverseDirection() const { return reverse_; }
    // Fractions of the content size.
    void setMidpoint(const Vec2& m) { midpoint_ = m; }
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& r) { barChangeRate_ = r; }
    const Vec2& getBarChangeRate() const { return barChangeRate_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state) override;

protected:
    ProgressTimer();
    RefPtr<Sprite> sprite_;
    ProgressTimerType type_ = ProgressTimerType::Radial;
    float percentage_ = 0;
    bool reverse_ = false;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 0};
};

}  // namespace engine
