/*
 * Masks a node's drawing with a second node held outside the child list. The life-cycle overrides
 * therefore pass their calls on to the stencil by hand, and visit draws it between beginStencil
 * and endStencil before the ordinary drawing.
 */
#include "engine/scene/ClippingNode.h"

#include "engine/render/Renderer.h"

namespace engine {

ClippingNode* ClippingNode::create() {
    ClippingNode* c = new ClippingNode();
    c->autorelease();
    return c;
}

ClippingNode* ClippingNode::create(Node* stencil) {
    ClippingNode* c = create();
    c->setStencil(stencil);
    return c;
}

ClippingNode::~ClippingNode() = default;

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    // The old stencil has to leave while it is still held; the assignment below may drop its last
    // reference.
    if (stencil_ && stencil_->isRunning()) {
        stencil_->onExitTransitionDidStart();
        stencil_->onExit();
    }
    stencil_ = stencil;
    if (stencil_ && isRunning() && !stencil_->isRunning()) {
        stencil_->onEnter();
        stencil_->onEnterTransitionDidFinish();
    }
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentToWorld, const DrawState& parent) {
    if (!isVisible()) return;
    if (!stencil_ || !stencil_->isVisible()) {
        if (inverted_) Node::visit(renderer, parentToWorld, parent);
        return;
    }
    // The stencil needs this node's own transform applied here, while Node::visit below is given
    // the parent's.
    const AffineTransform toWorld = parentToWorld.after(nodeToParentTransform());
    renderer.beginStencil(alphaThreshold_);
    stencil_->visit(renderer, toWorld, displayedState(parent));
    renderer.endStencil(inverted_);
    Node::visit(renderer, parentToWorld, parent);
    // Pairs with beginStencil and endStencil above; the early returns come before them, so the
    // clips stay balanced.
    renderer.popClip();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (stencil_) stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

}  // namespace engine
