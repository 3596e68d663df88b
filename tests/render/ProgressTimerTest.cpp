/*
 * Draws a white square through a progress timer and reads pixels to see which part of it is shown.
 * The radial tests probe the four quadrants and count lit pixels, and the bar test checks which
 * side stays fixed as the midpoint changes. Each test takes its timer from timer(), which has
 * already put it in the scene, then changes settings on that one node and renders again before
 * probing.
 */
#include "RenderTestSupport.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using namespace rt;

namespace {

class ProgressTimerTest : public RenderTest {
protected:
    ProgressTimer* timer() {
        writePng("w.png", 40, 40, [](int, int) { return kWhite; });
        ProgressTimer* t = ProgressTimer::create(Sprite::create("w.png"));
        t->setPosition(50, 50);  // covers 30..70
        scene->addChild(t);
        return t;
    }
};

TEST_F(ProgressTimerTest, RadialSectors) {
    ProgressTimer* t = timer();
    EXPECT_EQ(t->getContentSize(), Size(40, 40));
    // Probes around the centre: top-right, bottom-right, bottom-left, top-left quadrants.
    struct Case {
        float percent;
        bool reverse;
        bool tr, br, bl, tl;
    };
    // The sector opens at twelve o'clock and turns clockwise, so 25 % is the top-right quadrant;
    // reversed, it is the top-left one.
    const Case cases[] = {
        {0, false, false, false, false, false}, {25, false, true, false, false, false},
        {50, false, true, true, false, false},  {75, false, true, true, true, false},
        {100, false, true, true, true, true},   {25, true, false, false, false, true},
        {50, true, false, false, true, true},   {150, false, true, true, true, true},  // clamped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.percent << "% reverse " << c.reverse);
        t->setPercentage(c.percent);
        t->setReverseDirection(c.reverse);
        render();
        EXPECT_TRUE(near(at(60, 60), c.tr ? kWhite : kBlack));
        EXPECT_TRUE(near(at(60, 40), c.br ? kWhite : kBlack));
        EXPECT_TRUE(near(at(40, 40), c.bl ? kWhite : kBlack));
        EXPECT_TRUE(near(at(40, 60), c.tl ? kWhite : kBlack));
    }
    // The last case set 150, so the stored percentage is clamped as well as the drawing.
    EXPECT_EQ(t->getPercentage(), 100);
}

TEST_F(ProgressTimerTest, HalfRadialCoversHalfTheArea) {
    ProgressTimer* t = timer();
    t->setPercentage(50);
    t->setRotation(-87);  // the star meter's tilt: still half, just turned
    render();
    int lit = 0;
    // The tilted square reaches about 21 points from its centre, so 20..80 holds all of it. Half
    // of 40 x 40 is 800, and the tolerance of 40 allows for pixels cut by slanted edges.
    for (int y = 20; y < 80; ++y)
        for (int x = 20; x < 80; ++x) lit += at(x, y).r > 128;
    EXPECT_NEAR(lit, 800, 40);
    // Straight: exactly the right half of the picture.
    t->setRotation(0);
    render();
    lit = 0;
    int right = 0;
    for (int y = 30; y < 70; ++y)
        for (int x = 30; x < 70; ++x) {
            bool on = at(x, y).r > 128;
            lit += on;
            right += on && x >= 50;
        }
    // Equal totals mean that no lit pixel lies left of x 50: 20 columns by 40 rows make 800.
    EXPECT_EQ(lit, 800);
    EXPECT_EQ(right, 800);
}

TEST_F(ProgressTimerTest, BarGrowsFromTheMidpoint) {
    ProgressTimer* t = timer();
    t->setType(ProgressTimerType::Bar);
    t->setMidpoint(Vec2(0, 0.5f));
    // The rate changes the width only, so half the bar is x 30..50 at full height, which the probe
    // at (48, 65) confirms.
    t->setBarChangeRate(Vec2(1, 0));
    t->setPercentage(50);
    render();
    EXPECT_TRUE(near(at(35, 50), kWhite));
    EXPECT_TRUE(near(at(48, 65), kWhite));
    EXPECT_TRUE(near(at(52, 50), kBlack));
    t->setMidpoint(Vec2(1, 0.5f));
    render();
    EXPECT_TRUE(near(at(35, 50), kBlack));
    EXPECT_TRUE(near(at(65, 50), kWhite));
}

}  // namespace
