#include "RenderTestSupport.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using namespace rt;

namespace {

class RenderTextureTest : public RenderTest {};

TEST_F(RenderTextureTest, EraseBlendCutsAHoleInAVeil) {
    writePng("cover.png", 10, 10, [](int, int) { return kWhite; });
    scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 100, 100));
    RenderTexture* veil = RenderTexture::create(100, 100);
    ASSERT_NE(veil, nullptr);
    veil->setPosition(50, 50);
    scene->addChild(veil);
    veil->clear(0, 0, 0, 0.8f);
    // The cover stretched over a rectangle with its bottom-left corner at the rectangle's origin.
    Sprite* cover = Sprite::create("cover.png");
    cover->setAnchorPoint(Vec2(0, 0));
    cover->setPosition(20, 30);
    cover->setScaleX(3);
    cover->setScaleY(2);
    cover->setBlendFunc(BlendFunc{BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha});
    veil->render(cover);
    EXPECT_EQ(veil->pixelAt(25, 100 - 1 - 35).a, 0);
    EXPECT_EQ(veil->pixelAt(5, 5).a, 204);
    render();
    EXPECT_TRUE(near(at(25, 35), kWhite));  // the hole shows what is under the veil
    EXPECT_TRUE(near(at(49, 49), kWhite));
    EXPECT_TRUE(near(at(51, 35), Color4B(51, 51, 51, 255)));  // 20 % of white through the veil
    EXPECT_TRUE(near(at(25, 51), Color4B(51, 51, 51, 255)));
    EXPECT_TRUE(near(at(19, 35), Color4B(51, 51, 51, 255)));
}

TEST_F(RenderTextureTest, PictureIsUprightAndKeepsTranslucentPixels) {
    writePng("q.png", 20, 20, [](int x, int y) { return y < 10 ? (x < 10 ? kRed : kGreen) : kBlue; });
    writePng("half.png", 10, 10, [](int, int) { return Color4B(255, 255, 255, 128); });
    RenderTexture* rt = RenderTexture::create(60, 40);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getContentSize(), Size(60, 40));
    Sprite* q = Sprite::create("q.png");
    q->setPosition(10, 10);  // picture space: bottom-left origin, one point per pixel
    rt->render(q);
    // Row 0 is the top: the red quadrant is up and left.
    EXPECT_TRUE(near(rt->pixelAt(2, 40 - 1 - 18), kRed));
    EXPECT_TRUE(near(rt->pixelAt(18, 40 - 1 - 18), kGreen));
    EXPECT_TRUE(near(rt->pixelAt(5, 40 - 1 - 2), kBlue));
    EXPECT_TRUE(near(rt->pixelAt(30, 20), kClear, 0));
    // A half-transparent picture on a transparent target stays half transparent.
    Sprite* h = Sprite::create("half.png");
    h->setPosition(40, 20);
    rt->render(h);
    EXPECT_TRUE(near(rt->pixelAt(40, 20), Color4B(255, 255, 255, 128), 1));
    // A render of a render: the texture drawn by a plain sprite matches the picture.
    Sprite* copy = Sprite::createWithTexture(rt->getTexture());
    copy->setAnchorPoint(Vec2(0, 0));
    scene->addChild(copy);
    render();
    EXPECT_TRUE(near(at(2, 18), kRed));
    EXPECT_TRUE(near(at(5, 2), kBlue));
    EXPECT_TRUE(near(at(40, 20), Color4B(128, 128, 128, 255)));
    // Forced blend for a whole subtree.
    rt->clear(Color4B(0, 0, 255, 255));
    rt->render(q, BlendFunc{BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha});
    EXPECT_EQ(rt->pixelAt(2, 40 - 1 - 18).a, 0);
    EXPECT_TRUE(near(rt->pixelAt(30, 20), kBlue));
}

TEST_F(RenderTextureTest, AsAnInvertedStencilItMasksTheBoard) {
    // The board's mask: cells rendered into a screen-sized picture whose sprite is the stencil
    // of an inverted clipper with alpha threshold 0; the background shows only off the cells.
    writePng("cell.png", 20, 20, [](int, int) { return Color4B(255, 255, 255, 200); });
    RenderTexture* rt = RenderTexture::create(100, 100);
    Node* cells = Node::create();
    for (int i = 0; i < 2; ++i) {
        Sprite* c = Sprite::create("cell.png");
        c->setPosition(30 + 40 * i, 50);
        cells->addChild(c);
    }
    rt->render(cells);
    Sprite* stencil = Sprite::createWithTexture(rt->getTexture());
    stencil->setPosition(50, 50);
    auto* clip = ClippingNode::create(stencil);
    clip->setInverted(true);
    clip->setAlphaThreshold(0);
    clip->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 100, 100));
    scene->addChild(clip);
    render();
    EXPECT_TRUE(near(at(30, 50), kBlack));
    EXPECT_TRUE(near(at(70, 50), kBlack));
    EXPECT_TRUE(near(at(50, 50), kGreen));
    EXPECT_TRUE(near(at(30, 70), kGreen));
}

TEST_F(RenderTextureTest, RefusesBadSizes) {
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(10, -1), nullptr);
    EXPECT_EQ(RenderTexture::create(100000, 10), nullptr);
}

}  // namespace
