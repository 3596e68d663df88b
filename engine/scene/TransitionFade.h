#pragma once
// Fades the running scene out to a colour, then the new scene in from it. Made by
// Director::replaceScene(scene, seconds). The outgoing scene leaves (onExit, clean-up) at the
// midpoint; the incoming scene enters at the midpoint and gets onEnterTransitionDidFinish when
// the fade ends.
#include "engine/scene/Scene.h"

namespace engine {

class TransitionFade : public Scene {
public:
    static TransitionFade* create(float duration, Scene* in, const Color3B& color = Color3B::black());
    ~TransitionFade() override;
    Scene* getInScene() const { return in_; }
    // Called by the Director when it takes over the in-scene at the end of the fade.
    void handOver() { handedOver_ = true; }
    void setOutScene(Scene* out);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, const DrawState& parent) override;

private:
    TransitionFade() = default;
    void swapScenes();
    RefPtr<Scene> in_, out_;
    float duration_ = 0, elapsed_ = 0;
    Color3B color_;
    bool inEntered_ = false, handedOver_ = false, finished_ = false;
};

}  // namespace engine
