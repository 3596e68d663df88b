/*
 * Ties a node's running state to the touch and keypad dispatchers. The enabled flags hold what is
 * wanted and the registered flags what has been registered: setters used outside a running scene
 * just store the wish, and onEnter and onExit act on it. LayerColor adds a filled rectangle the
 * size of the node.
 */
#include "engine/scene/Layer.h"

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace engine {

Layer* Layer::create() {
    return makeAutoreleased<Layer>();
}

Layer::Layer() {
    setContentSize(Director::getInstance()->getWinSize());
}

Layer::~Layer() {
    // Covers a layer destroyed while still registered, for example after a direct call to
    // registerWithTouchDispatcher; the dispatcher would otherwise be left with a dangling pointer.
    if (touchRegistered_) Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    if (keypadRegistered_) Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
}

void Layer::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    if (!running_) return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        unregisterWithTouchDispatcher();
}

void Layer::setTouchPriority(int priority) {
    if (touchPriority_ == priority) return;
    touchPriority_ = priority;
    if (touchRegistered_) {
        // Priority and swallowing are handed over only on registration, so a change means removing
        // and adding again. This goes through the virtual method, so an override may still choose
        // its own values.
        unregisterWithTouchDispatcher();
        registerWithTouchDispatcher();
    }
}

void Layer::setSwallowsTouches(bool swallow) {
    if (swallows_ == swallow) return;
    swallows_ = swallow;
    if (touchRegistered_) {
        unregisterWithTouchDispatcher();
        registerWithTouchDispatcher();
    }
}

void Layer::setKeypadEnabled(bool enabled) {
    if (keypadEnabled_ == enabled) return;
    keypadEnabled_ = enabled;
    if (!running_) return;
    auto* k = Director::getInstance()->getKeypadDispatcher();
    if (enabled) {
        k->addDelegate(this);
        keypadRegistered_ = true;
    } else {
        k->removeDelegate(this);
        keypadRegistered_ = false;
    }
}

// An override must set touchRegistered_ as well, or onExit and the destructor will not remove the
// delegate.
void Layer::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, touchPriority_, swallows_);
    touchRegistered_ = true;
}

void Layer::unregisterWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    touchRegistered_ = false;
}

bool Layer::ccTouchBegan(Touch*) {
    // A plain layer claims each touch it is offered; subclasses such as Menu override this to turn
    // some down.
    return true;
}

void Layer::onEnter() {
    if (touchEnabled_ && !touchRegistered_) registerWithTouchDispatcher();
    if (keypadEnabled_ && !keypadRegistered_) {
        Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
        keypadRegistered_ = true;
    }
    Node::onEnter();
}

void Layer::onExit() {
    // touchEnabled_ is left as it is, so the layer registers again when it next enters.
    if (touchRegistered_) unregisterWithTouchDispatcher();
    if (keypadRegistered_) {
        Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
        keypadRegistered_ = false;
    }
    Node::onExit();
}

LayerColor* LayerColor::create() {
    return create(Color4B(0, 0, 0, 0));
}

LayerColor* LayerColor::create(const Color4B& c) {
    Size s = Director::getInstance()->getWinSize();
    return create(c, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& c, float w, float h) {
    auto* l = makeAutoreleased<LayerColor>();
    // Colour and alpha become ordinary node properties; draw reads them back from the DrawState,
    // so later changes show without further work.
    l->setColor(Color3B(c.r, c.g, c.b));
    l->setOpacity(c.a);
    l->setContentSize(Size(w, h));
    return l;
}

void LayerColor::draw(Renderer& r, const AffineTransform& m, const DrawState& s) {
    if (s.opacity == 0) return;
    const float w = contentSize_.width, h = contentSize_.height;
    Color4B c(s.color, s.opacity);
    Vec2 bl = m.apply({0, 0}), br = m.apply({w, 0}), tr = m.apply({w, h}), tl = m.apply({0, h});
    // Two triangles share the diagonal from bottom left to top right. The v coordinate is 1 at the
    // bottom because picture rows run downwards.
    Vertex v[6] = {{bl, {0, 1}, c}, {br, {1, 1}, c}, {tr, {1, 0}, c},
                   {bl, {0, 1}, c}, {tr, {1, 0}, c}, {tl, {0, 0}, c}};
    r.drawTriangles(nullptr, v, 6, BlendFunc());
}

}  // namespace engine
