#pragma once
// ClippingNode: draws its children only where its stencil node is drawn (or, inverted, only
// where it is not). The stencil is not a child: it is drawn, invisibly, in the clipping node's
// own space, and enters and leaves the running tree with it.
//
// Alpha threshold: a stencil pixel counts where the stencil's drawn alpha is above the threshold
// (0 = any visible pixel). The default, 1, counts every pixel the stencil's pictures cover,
// transparent ones included. Without a stencil (or with an invisible one) nothing is covered:
// a normal clipping node shows nothing, an inverted one shows all of its children.
#include "engine/scene/Node.h"

namespace engine {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    ~ClippingNode() override;

    void setStencil(Node* stencil);  // retained
    Node* getStencil() const { return stencil_; }
    void setAlphaThreshold(float t) { alphaThreshold_ = t; }
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }

    void visit(Renderer& renderer, const AffineTransform& parentToWorld, const DrawState& parent) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;

protected:
    ClippingNode() = default;
    RefPtr<Node> stencil_;
    float alphaThreshold_ = 1;
    bool inverted_ = false;
};

}  // namespace engine
