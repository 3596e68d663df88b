#include "RenderTestSupport.h"
#include "engine/scene/Label.h"

using namespace engine;
using namespace rt;

namespace {

class LabelDrawTest : public RenderTest {};

// Glyph i of the strip is a solid colour of its own, so the drawn colour names the glyph.
Color4B glyphColor(int i) {
    return Color4B((uint8_t)(20 * i + 10), (uint8_t)(200 - 15 * i), 128, 255);
}

TEST_F(LabelDrawTest, AtlasPicksGlyphsFromTheStartCharacter) {
    // Twelve glyphs 5 x 8 in two rows of six: "0".."9", then ":" and ";".
    writePng("digits.png", 30, 16, [](int x, int y) { return glyphColor(y / 8 * 6 + x / 5); });
    struct Case {
        const char* text;
        std::vector<int> glyphs;
    };  // -1: no glyph, left empty
    const Case cases[] = {
        {"0", {0}},      {"3917", {3, 9, 1, 7}},
        {":5", {10, 5}},                       // ":" is the glyph after "9", on the second row
        {";", {11}},     {"4<2", {4, -1, 2}},  // "<" is past the strip
        {"/", {-1}},                           // before the start character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LabelAtlas* l = LabelAtlas::create(c.text, "digits.png", 5, 8, '0');
        EXPECT_EQ(l->getContentSize(), Size(5.0f * c.glyphs.size(), 8));
        l->setPosition(10, 10);
        scene->addChild(l);
        render();
        for (size_t i = 0; i < c.glyphs.size(); ++i) {
            Color4B want = c.glyphs[i] < 0 ? kBlack : glyphColor(c.glyphs[i]);
            EXPECT_TRUE(near(at(10 + 5 * (int)i + 2, 14), want)) << "glyph " << i;
        }
        scene->removeChild(l);
    }
}

TEST_F(LabelDrawTest, AtlasFollowsSetString) {
    writePng("digits.png", 50, 8, [](int x, int) { return glyphColor(x / 5); });
    LabelAtlas* l = LabelAtlas::create("1", "digits.png", 5, 8, '0');
    l->setPosition(10, 10);
    scene->addChild(l);
    l->setString("86");
    EXPECT_EQ(l->getString(), "86");
    EXPECT_EQ(l->getContentSize(), Size(10, 8));
    render();
    EXPECT_TRUE(near(at(12, 14), glyphColor(8)));
    EXPECT_TRUE(near(at(17, 14), glyphColor(6)));
}

// Counts pixels that differ from the black background inside a design rectangle.
int inked(RenderTest& t, int x0, int y0, int x1, int y1, const std::function<Color4B(int, int)>& at) {
    (void)t;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += at(x, y) != kBlack;
    return n;
}

TEST_F(LabelDrawTest, TextWithAnUnshippedFontStillDraws) {
    // The game names a font it cannot ship: the label falls back to a system font.
    LabelTTF* l = LabelTTF::create("Hello", "fonts/VAG Rounded LT Pro Thin.ttf", 20);
    Size one = l->getContentSize();
    EXPECT_GT(one.width, 20);
    EXPECT_GT(one.height, 10);
    l->setPosition(50, 50);
    l->setColor(Color3B(255, 0, 0));
    scene->addChild(l);
    render();
    auto get = [this](int x, int y) { return at(x, y); };
    EXPECT_GT(inked(*this, 0, 0, 100, 100, get), 30);
    // Ink is tinted by the label's colour.
    bool sawRed = false;
    for (int y = 40; y < 60 && !sawRed; ++y)
        for (int x = 0; x < 100; ++x) {
            Color4B c = at(x, y);
            if (c.r > 200 && c.g < 30 && c.b < 30) sawRed = true;
        }
    EXPECT_TRUE(sawRed);

    // A fixed box wraps long text onto more lines and keeps the box's size.
    LabelTTF* wrapped =
        LabelTTF::create("one two three four five six", "missing", 14, Size(60, 0), TextHAlignment::Left);
    EXPECT_EQ(wrapped->getContentSize().width, 60);
    LabelTTF* single = LabelTTF::create("one", "missing", 14);
    EXPECT_GE(wrapped->getContentSize().height, 3 * single->getContentSize().height - 1);
    // Text without spaces wraps between characters.
    LabelTTF* cjk =
        LabelTTF::create("\xe6\x95\x99\xe7\xa8\x8b\xe6\x95\x99\xe7\xa8\x8b\xe6\x95\x99\xe7\xa8\x8b",
                         "missing", 14, Size(30, 0));
    EXPECT_GE(cjk->getContentSize().height, 2 * single->getContentSize().height - 1);
    // Empty text draws nothing and has no width.
    l->setString("");
    EXPECT_EQ(l->getContentSize().width, 0);
    render();
    EXPECT_EQ(inked(*this, 0, 0, 100, 100, get), 0);
}

TEST_F(LabelDrawTest, TextAlignsInsideItsBox) {
    // Ink's horizontal centre in a 90-point box for each alignment, and vertically for each.
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float minX, maxX, minY, maxY;
    };
    const Case cases[] = {
        {TextHAlignment::Left, TextVAlignment::Top, 5, 30, 60, 95},
        {TextHAlignment::Center, TextVAlignment::Center, 35, 65, 30, 70},
        {TextHAlignment::Right, TextVAlignment::Bottom, 70, 95, 5, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((int)c.h);
        LabelTTF* l = LabelTTF::create("ab", "missing", 16, Size(90, 90), c.h, c.v);
        EXPECT_EQ(l->getContentSize(), Size(90, 90));
        l->setAnchorPoint(Vec2(0, 0));
        l->setPosition(5, 5);
        scene->addChild(l);
        render();
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (at(x, y).r > 100) sx += x, sy += y, ++n;
        ASSERT_GT(n, 0);
        EXPECT_GT(sx / n, c.minX);
        EXPECT_LT(sx / n, c.maxX);
        EXPECT_GT(sy / n, c.minY);
        EXPECT_LT(sy / n, c.maxY);
        scene->removeChild(l);
    }
}

}  // namespace

TEST_F(LabelDrawTest, ShrunkTextIsPaintedAtItsShrunkSize) {
    // Text that does not fit its box is measured and painted at the same, smaller size: its ink
    // stays about as wide as the shrunk text, not clipped from a picture painted at full size.
    LabelTTF* l =
        LabelTTF::create("Ag", "missing", 60, Size(90, 30), TextHAlignment::Center, TextVAlignment::Center);
    l->setShrinkToFit(true, 8);
    ASSERT_LT(l->getDrawnFontSize(), 40);
    l->setAnchorPoint(Vec2(0, 0));
    l->setPosition(5, 35);
    scene->addChild(l);
    render();
    int first = 100, last = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (at(x, y).r > 100) first = std::min(first, x), last = std::max(last, x);
    ASSERT_GE(last, first);
    EXPECT_GT(first, 5 + 10);  // a margin on each side: the text is narrower than the box
    EXPECT_LT(last, 5 + 90 - 10);
}
