/*
 * Draws sprites into the off-screen frame and checks single pixels for placement, cropping,
 * opacity, tint, drawing order, nine-part stretching and blending. Pictures are made of flat
 * colours, so the colour at a probe tells which part of the picture landed there. Files count rows
 * from the top while nodes and probes count y from the bottom, so a picture's first rows show at
 * the higher y. Tests that loop over cases remove the sprite after each one, so that the next
 * starts on an empty frame.
 */
#include "RenderTestSupport.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using namespace rt;

namespace {

// 20 x 20 picture in four quadrants: red top-left, green top-right, blue bottom-left,
// yellow bottom-right (rows run top-down in the file).
void writeQuadrants(const std::string& path) {
    writePng(path, 20, 20, [](int x, int y) {
        if (y < 10) return x < 10 ? kRed : kGreen;
        return x < 10 ? kBlue : kYellow;
    });
}

// One row of the transform table: setup runs on a new sprite before it joins the scene, and expect
// pairs each (x, y) probe with its colour.
struct TransformCase {
    const char* name;
    std::function<void(Sprite*)> setup;
    // Design cells probed and the colour each must show.
    std::vector<std::pair<std::pair<int, int>, Color4B>> expect;
};

class SpriteDrawTest : public RenderTest {};

TEST_F(SpriteDrawTest, SpriteFollowsItsTransform) {
    writeQuadrants("q.png");
    const std::vector<TransformCase> cases = {
        {"centred",
         [](Sprite* s) { s->setPosition(50, 50); },
         {{{45, 55}, kRed},
          {{55, 55}, kGreen},
          {{45, 45}, kBlue},
          {{55, 45}, kYellow},
          {{61, 50}, kBlack},
          {{50, 39}, kBlack}}},
        {"anchor bottom-left",
         [](Sprite* s) {
             // With the corner as anchor the sprite covers 10..30 both ways, so x 9 and x 31 are
             // just off it.
             s->setAnchorPoint(Vec2(0, 0));
             s->setPosition(10, 10);
         },
         {{{12, 28}, kRed},
          {{28, 28}, kGreen},
          {{12, 12}, kBlue},
          {{28, 12}, kYellow},
          {{9, 15}, kBlack},
          {{31, 15}, kBlack}}},
        {"rotated 90 clockwise",
         [](Sprite* s) {
             s->setPosition(50, 50);
             // Positive angles turn clockwise: red moves from top-left to top-right, and green
             // from there to bottom-right.
             s->setRotation(90);
         },
         {{{55, 55}, kRed}, {{55, 45}, kGreen}, {{45, 55}, kBlue}, {{45, 45}, kYellow}}},
        {"scaled 2 from the corner",
         [](Sprite* s) {
             s->setAnchorPoint(Vec2(0, 0));
             s->setPosition(10, 10);
             // Scaling keeps the anchor in place: the sprite grows to 10..50, with quadrants 20
             // points wide.
             s->setScale(2);
         },
         {{{15, 45}, kRed}, {{45, 45}, kGreen}, {{15, 15}, kBlue}, {{45, 15}, kYellow}, {{51, 15}, kBlack}}},
        {"scaled apart",
         [](Sprite* s) {
             s->setPosition(50, 50);
             // 20 x 20 becomes 60 x 10, covering x 20..80 and y 45..55; the black probes sit just
             // outside.
             s->setScaleX(3);
             s->setScaleY(0.5f);
         },
         {{{25, 52}, kRed},
          {{75, 52}, kGreen},
          {{25, 47}, kBlue},
          {{75, 47}, kYellow},
          {{50, 56}, kBlack},
          {{19, 50}, kBlack}}},
        {"flipped x",
         [](Sprite* s) {
             s->setPosition(50, 50);
             s->setFlipX(true);
         },
         {{{45, 55}, kGreen}, {{55, 55}, kRed}, {{45, 45}, kYellow}, {{55, 45}, kBlue}}},
        {"flipped y",
         [](Sprite* s) {
             s->setPosition(50, 50);
             s->setFlipY(true);
         },
         {{{45, 55}, kBlue}, {{55, 55}, kYellow}, {{45, 45}, kRed}, {{55, 45}, kGreen}}},
        {"flipped both, rotated 180 back",
         [](Sprite* s) {
             s->setPosition(50, 50);
             s->setFlipX(true);
             s->setFlipY(true);
             // Two flips equal a half turn, so turning by 180 restores the layout of the centred
             // case.
             s->setRotation(180);
         },
         {{{45, 55}, kRed}, {{55, 55}, kGreen}, {{45, 45}, kBlue}, {{55, 45}, kYellow}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* s = Sprite::create("q.png");
        // The probes are worked out for a 20 x 20 sprite, so another size stops the test here.
        ASSERT_EQ(s->getContentSize(), Size(20, 20));
        c.setup(s);
        scene->addChild(s);
        render();
        for (const auto& e : c.expect) {
            EXPECT_TRUE(near(at(e.first.first, e.first.second), e.second))
                << "at " << e.first.first << ", " << e.first.second;
        }
        scene->removeChild(s);
    }
}

TEST_F(SpriteDrawTest, ChildrenDrawInTheirParentsSpaceAndPictureRectsCrop) {
    writeQuadrants("q.png");
    Node* parent = Node::create();
    parent->setPosition(30, 30);
    // A child point p lands at 30 + 2 * p: the sprite's edges at 5 and 15 give 40 and 60.
    parent->setScale(2);
    scene->addChild(parent);
    // Only the green quadrant, drawn 10 x 10 at parent (5, 5) -> world 40..60.
    Sprite* s = Sprite::create("q.png", Rect(10, 0, 10, 10));
    // The rectangle counts from the picture's top-left corner, so x 10, y 0 picks the top-right
    // quadrant, and the content size follows the crop rather than the file.
    EXPECT_EQ(s->getContentSize(), Size(10, 10));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(5, 5);
    parent->addChild(s);
    render();
    EXPECT_TRUE(near(at(41, 41), kGreen));
    EXPECT_TRUE(near(at(58, 58), kGreen));
    EXPECT_TRUE(near(at(39, 50), kBlack));
    EXPECT_TRUE(near(at(61, 50), kBlack));
}

TEST_F(SpriteDrawTest, OpacityCascadesAndColourTints) {
    writePng("w.png", 20, 20, [](int, int) { return kWhite; });
    Node* parent = Node::create();
    parent->setOpacity(128);
    scene->addChild(parent);
    struct Case {
        const char* name;
        bool cascade;
        uint8_t own;
        Color3B tint;
        Color4B want;
    };
    // Half white over black gives 128; with the sprite's own half as well, 255 * (128 / 255) *
    // (128 / 255) is about 64. With cascading off the parent's 128 has no effect on the child.
    // Alpha stays 255 because the frame is cleared to opaque black.
    const Case cases[] = {
        {"parent half", true, 255, Color3B::white(), Color4B(128, 128, 128, 255)},
        {"parent and own half", true, 128, Color3B::white(), Color4B(64, 64, 64, 255)},
        {"cascade off", false, 255, Color3B::white(), kWhite},
        {"tinted red", false, 255, Color3B(255, 0, 0), kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        parent->setCascadeOpacityEnabled(c.cascade);
        Sprite* s = Sprite::create("w.png");
        s->setPosition(50, 50);
        s->setOpacity(c.own);
        s->setColor(c.tint);
        parent->addChild(s);
        // The probes stay one pixel inside the 40..60 quad. A pixel blended twice would show about
        // 192 instead of 128, far beyond the tolerance of 2.
        render();
        // Every pixel of the quad, the diagonal where its two triangles meet included, blends once.
        for (int y = 41; y < 59; ++y)
            for (int x = 41; x < 59; ++x) ASSERT_TRUE(near(at(x, y), c.want, 2)) << "at " << x << ", " << y;
        parent->removeChild(s);
    }
}

TEST_F(SpriteDrawTest, ZOrderArrivalAndVisibility) {
    writePng("r.png", 20, 20, [](int, int) { return kRed; });
    writePng("b.png", 20, 20, [](int, int) { return kBlue; });
    Sprite* parent = Sprite::create("r.png");
    parent->setPosition(50, 50);
    scene->addChild(parent);
    // Same z: the later arrival is on top.
    Sprite* a = Sprite::create("b.png");
    // Child positions count from the parent's bottom-left corner, so (10, 10) is the centre of its
    // 20 x 20 picture and the two cover each other exactly.
    a->setPosition(10, 10);
    parent->addChild(a);
    render();
    EXPECT_TRUE(near(at(50, 50), kBlue));
    // A negative z goes under its parent's own picture.
    parent->reorderChild(a, -1);
    render();
    EXPECT_TRUE(near(at(50, 50), kRed));
    // Siblings: higher z on top whatever the order of arrival.
    Sprite* top = Sprite::create("r.png");
    Sprite* under = Sprite::create("b.png");
    top->setPosition(20, 20);
    under->setPosition(25, 20);
    scene->addChild(top, 5);
    // This one arrives last but has the lower z. The sprites span x 10..30 and 15..35, so x 22
    // lies in both and x 33 in the lower one alone.
    scene->addChild(under, 2);
    render();
    EXPECT_TRUE(near(at(22, 20), kRed));
    EXPECT_TRUE(near(at(33, 20), kBlue));
    // An invisible node hides its subtree.
    parent->setVisible(false);
    render();
    EXPECT_TRUE(near(at(50, 50), kBlack));
    // This sprite is a child of the scene, not of the hidden parent, so it stays visible.
    EXPECT_TRUE(near(at(22, 20), kRed));
}

TEST_F(SpriteDrawTest, MissingPictureLeavesAnEmptySprite) {
    Sprite* s = Sprite::create("nope/missing.png");
    // A file that cannot be found still yields a node, with no texture and zero size, that can be
    // placed and rendered like any other.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTexture(), nullptr);
    EXPECT_EQ(s->getContentSize(), Size(0, 0));
    s->setPosition(50, 50);
    scene->addChild(s);
    render();
    EXPECT_TRUE(near(at(50, 50), kBlack));
}

TEST_F(SpriteDrawTest, Scale9KeepsCornersAndStretchesTheMiddle) {
    // 30 x 30: a 10-pixel red frame around a blue centre.
    writePng("frame.png", 30, 30, [](int x, int y) {
        // The frame is as wide as the margins around the centre rectangle passed below, so red
        // marks the fixed parts and blue the stretched one.
        bool border = x < 10 || x >= 20 || y < 10 || y >= 20;
        return border ? kRed : kBlue;
    });
    Scale9Sprite* s = Scale9Sprite::create("frame.png", Rect(10, 10, 10, 10));
    EXPECT_EQ(s->getContentSize(), Size(30, 30));
    // The sprite now covers x 5..95 and y 30..70. With 10 points kept on every side, the blue
    // centre spans x 15..85 and y 40..60.
    s->setPreferredSize(Size(90, 40));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(5, 30);
    scene->addChild(s);
    render();
    EXPECT_TRUE(near(at(9, 50), kRed));    // left edge keeps 10 points
    EXPECT_TRUE(near(at(16, 50), kBlue));  // the centre starts right after it
    EXPECT_TRUE(near(at(83, 50), kBlue));
    EXPECT_TRUE(near(at(90, 50), kRed));  // right edge: the last 10 points
    EXPECT_TRUE(near(at(50, 34), kRed));  // bottom edge
    EXPECT_TRUE(near(at(50, 66), kRed));  // top edge
    EXPECT_TRUE(near(at(50, 45), kBlue));
    EXPECT_TRUE(near(at(96, 50), kBlack));
    // Shorter than both corners: they shrink together instead of overlapping.
    s->setPreferredSize(Size(10, 40));
    // Two 10-point edges do not fit in 10 points, so each gets 5: x 5..10 and 10..15, with no blue
    // between them and nothing from 15 on.
    render();
    EXPECT_TRUE(near(at(6, 50), kRed));
    EXPECT_TRUE(near(at(13, 50), kRed));
    EXPECT_TRUE(near(at(16, 50), kBlack));
}

TEST_F(SpriteDrawTest, AdditiveAndCustomBlendFunctions) {
    writePng("g.png", 20, 20, [](int, int) { return Color4B(0, 200, 0, 255); });
    auto* bg = LayerColor::create(Color4B(100, 0, 0, 255), 100, 100);
    scene->addChild(bg);
    Sprite* add = Sprite::create("g.png");
    add->setPosition(30, 50);
    // Additive blending sums the channels: (0, 200, 0) over (100, 0, 0) gives (100, 200, 0).
    add->setBlendFunc(BlendFunc::additive());
    scene->addChild(add);
    Sprite* mul = Sprite::create("g.png");
    mul->setPosition(70, 50);
    // Source times destination plus nothing is a plain multiply. Green meets a background without
    // green and red a source without red, so every colour channel is 0, whereas ordinary drawing
    // would show the green.
    mul->setBlendFunc(BlendFunc{BlendFactor::DstColor, BlendFactor::Zero});
    scene->addChild(mul);
    render();
    EXPECT_TRUE(near(at(30, 50), Color4B(100, 200, 0, 255)));
    EXPECT_TRUE(near(at(70, 50), Color4B(0, 0, 0, 255)));
}

}  // namespace
