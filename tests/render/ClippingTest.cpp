#include "RenderTestSupport.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using namespace rt;

namespace {

class ClippingTest : public RenderTest {
protected:
    // Stencil picture 40 x 40: an opaque 20 x 20 square in the middle, transparent around it.
    void SetUp() override {
        RenderTest::SetUp();
        writePng("hole.png", 40, 40, [](int x, int y) {
            bool in = x >= 10 && x < 30 && y >= 10 && y < 30;
            return in ? kWhite : kClear;
        });
    }
    ClippingNode* clipperOverGreen(bool inverted, float threshold) {
        Sprite* stencil = Sprite::create("hole.png");
        stencil->setPosition(50, 50);
        ClippingNode* c = ClippingNode::create(stencil);
        c->setInverted(inverted);
        c->setAlphaThreshold(threshold);
        c->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 100, 100));
        scene->addChild(c);
        return c;
    }
};

TEST_F(ClippingTest, StencilModes) {
    // Probes: over the opaque square, over the stencil's transparent margin, far outside.
    struct Case {
        const char* name;
        bool inverted;
        float threshold;
        Color4B square, margin, outside;
    };
    const Case cases[] = {
        {"inverted, alpha 0: everywhere but the opaque pixels", true, 0, kBlack, kGreen, kGreen},
        {"alpha 0: only the opaque pixels", false, 0, kGreen, kBlack, kBlack},
        {"default threshold: the whole picture", false, 1, kGreen, kGreen, kBlack},
        {"inverted, default threshold: outside the picture", true, 1, kBlack, kBlack, kGreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClippingNode* clip = clipperOverGreen(c.inverted, c.threshold);
        render();
        EXPECT_TRUE(near(at(50, 50), c.square));
        EXPECT_TRUE(near(at(41, 41), c.square));
        EXPECT_TRUE(near(at(35, 50), c.margin));
        EXPECT_TRUE(near(at(5, 5), c.outside));
        scene->removeChild(clip);
    }
}

TEST_F(ClippingTest, StencilFollowsTheClippingNodeAndClipsNest) {
    ClippingNode* outer = clipperOverGreen(true, 0);
    outer->setPosition(-30, 0);  // the stencil moves with its clipping node: square now at x 10..30
    render();
    EXPECT_TRUE(near(at(20, 50), kBlack));
    EXPECT_TRUE(near(at(50, 50), kGreen));

    // A clipping node inside another only draws where both allow.
    Sprite* band = Sprite::create("hole.png");
    band->setScaleX(5);  // opaque 100 wide, 20 high around y 50
    band->setPosition(80, 50);
    ClippingNode* inner = ClippingNode::create(band);
    inner->setAlphaThreshold(0);
    inner->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 200, 100));
    outer->addChild(inner);
    render();
    EXPECT_TRUE(near(at(60, 50), kBlue));   // inside the band, outside the outer hole
    EXPECT_TRUE(near(at(20, 50), kBlack));  // the outer hole wins over the band
    EXPECT_TRUE(near(at(60, 80), kGreen));  // outside the band: the outer content only
}

TEST_F(ClippingTest, MissingOrHiddenStencil) {
    ClippingNode* plain = ClippingNode::create();
    plain->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 50, 100));
    scene->addChild(plain);
    ClippingNode* inverted = ClippingNode::create();
    inverted->setInverted(true);
    auto* right = LayerColor::create(Color4B(0, 0, 255, 255), 50, 100);
    right->setPosition(50, 0);
    inverted->addChild(right);
    scene->addChild(inverted);
    render();
    EXPECT_TRUE(near(at(25, 50), kBlack));  // nothing covered: a plain clipper shows nothing
    EXPECT_TRUE(near(at(75, 50), kBlue));   // an inverted one shows everything
    Sprite* s = Sprite::create("hole.png");
    s->setVisible(false);
    inverted->setStencil(s);
    render();
    EXPECT_TRUE(near(at(75, 50), kBlue));
}

TEST_F(ClippingTest, StencilJoinsTheRunningTree) {
    Node* stencil = Node::create();
    ClippingNode* c = ClippingNode::create(stencil);
    EXPECT_FALSE(stencil->isRunning());
    scene->addChild(c);
    EXPECT_TRUE(stencil->isRunning());
    Node* other = Node::create();
    c->setStencil(other);
    EXPECT_FALSE(stencil->isRunning());
    EXPECT_TRUE(other->isRunning());
    scene->removeChild(c);
    EXPECT_FALSE(other->isRunning());
}

}  // namespace
