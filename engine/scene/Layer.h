#pragma once
// Layer: a full-screen node that can take touches and the back key.
// Touch registration happens when the layer enters a running scene with touch enabled (and when
// touch is enabled while it runs); it is undone when the layer leaves. registerWithTouchDispatcher
// may be overridden to register with another priority or swallowing mode.
#include "engine/input/Touch.h"
#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    static Layer* create();
    Layer();
    ~Layer() override;

    void setTouchEnabled(bool enabled);
    // Priority for the next registration (re-registers when already registered).
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool swallow);
    void setKeypadEnabled(bool enabled);

    virtual void registerWithTouchDispatcher();
    void unregisterWithTouchDispatcher();

    bool ccTouchBegan(Touch* touch) override;

    void onEnter() override;
    void onExit() override;

protected:
    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
    bool swallows_ = true;
    int touchPriority_ = 0;
    bool touchRegistered_ = false;
    bool keypadRegistered_ = false;
};

// A layer filled with one colour (its opacity is the colour's alpha).
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state) override;
};

}  // namespace engine
