/*
 * Fades the outgoing scene to a colour, then the incoming one out of it. The elapsed time drives
 * everything: update() swaps the scenes at the half and hands the incoming one to the Director at
 * the end, while visit() derives the cover's opacity.
 */
#include "engine/scene/TransitionFade.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace engine {

TransitionFade* TransitionFade::create(float duration, Scene* in, const Color3B& color) {
    auto* t = new TransitionFade();
    t->autorelease();
    // At least one frame long, so a duration of 0 does not make visit() divide by zero.
    t->duration_ = std::max(duration, Director::kFrameTime);
    t->in_ = in;
    t->color_ = color;
    return t;
}

TransitionFade::~TransitionFade() = default;

void TransitionFade::setOutScene(Scene* out) {
    out_ = out;
}

void TransitionFade::onEnter() {
    Scene::onEnter();
    scheduleUpdate();
}

void TransitionFade::swapScenes() {
    // Called on every update past the half; clearing out_ and setting inEntered_ make each part
    // happen once.
    if (out_) {
        out_->onExitTransitionDidStart();
        out_->onExit();
        out_->cleanup();
        out_ = nullptr;
    }
    if (in_ && !inEntered_) {
        inEntered_ = true;
        in_->onEnter();
    }
}

void TransitionFade::update(float dt) {
    elapsed_ += dt;
    // The epsilon absorbs rounding in the summed steps. One long step may pass both marks, so the
    // swap comes first.
    if (elapsed_ + kTimeEpsilon >= duration_ / 2) swapScenes();
    if (!finished_ && elapsed_ + kTimeEpsilon >= duration_) {
        finished_ = true;
        Director::getInstance()->replaceScene(in_);
    }
}

void TransitionFade::onExit() {
    // Leaving before the end (another scene replaced the fade): let both scenes go cleanly.
    if (out_) {
        out_->onExitTransitionDidStart();
        out_->onExit();
        out_->cleanup();
        out_ = nullptr;
    }
    // A scene that never entered gets no exit calls.
    if (in_ && inEntered_ && !handedOver_) {
        in_->onExitTransitionDidStart();
        in_->onExit();
        in_->cleanup();
    }
    Scene::onExit();
}

void TransitionFade::visit(Renderer& r, const AffineTransform& m, const DrawState& s) {
    Scene* shown = inEntered_ ? in_.get() : out_.get();
    if (shown) shown->visit(r, m, s);
    float half = duration_ / 2;
    // For a duration of 1, opacity is 127 at 0.25, 255 at 0.5 and 127 again at 0.75.
    float t = elapsed_ < half ? elapsed_ / half : std::max(0.0f, (duration_ - elapsed_) / half);
    uint8_t a = (uint8_t)(std::min(1.0f, t) * 255);
    Size w = Director::getInstance()->getWinSize();
    Color4B c(color_, a);
    Vertex v[6] = {{{0, 0}, {0, 1}, c}, {{w.width, 0}, {1, 1}, c},        {{w.width, w.height}, {1, 0}, c},
                   {{0, 0}, {0, 1}, c}, {{w.width, w.height}, {1, 0}, c}, {{0, w.height}, {0, 0}, c}};
    r.drawTriangles(nullptr, v, 6, BlendFunc());
}

}  // namespace engine
