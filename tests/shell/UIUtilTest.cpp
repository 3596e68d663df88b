/*
 * Checks the menu items built from two plain sprites: where the pressed image is placed, how a
 * touch swaps the images and runs the handler, and which stars and number a level button gets. The
 * sprites are given only a size, since the expected layout is derived from it. Touches go through
 * the director's queue, so a step has to run before their effect can be checked.
 */
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "ui/UIUtil.h"

namespace {

using engine::Director;
using engine::Sprite;

Sprite* image(float w, float h) {
    Sprite* s = Sprite::create();
    s->setContentSize(engine::Size(w, h));
    return s;
}

class UIUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogQuiet(true);
        Director::getInstance()->reset();
    }
    void TearDown() override {
        // The reset comes before the log is switched back on, so what it may log stays quiet too.
        Director::getInstance()->reset();
        engine::setLogQuiet(false);
    }
};

TEST_F(UIUtilTest, PressedImageSitsShrunkInTheMiddleAndATapRunsTheHandler) {
    Sprite* normal = image(200, 100);
    Sprite* pressed = image(200, 100);
    int taps = 0;
    engine::MenuItemSprite* item = UIUtil::sharedUIUtil()->createMenuItemSpriteBySprite(
        normal, pressed, nullptr, [&](engine::Ref*) { ++taps; });
    EXPECT_FLOAT_EQ(pressed->getScale(), 0.9f);
    // Scaled by 0.9, the image is 180x90, so centring it in 200x100 leaves (200 - 180) / 2 = 10
    // and (100 - 90) / 2 = 5.
    EXPECT_EQ(pressed->getPosition(), engine::Vec2(10, 5));
    EXPECT_EQ(item->getContentSize(), engine::Size(200, 100));

    engine::Scene* scene = engine::Scene::create();
    engine::Menu* menu = engine::Menu::create({item});
    // With the menu at the origin, the item's position is also its place in the scene, where the
    // touches aim.
    menu->setPosition(0, 0);
    item->setPosition(360, 640);
    scene->addChild(menu);
    Director* d = Director::getInstance();
    d->runWithScene(scene);
    d->queueTouch(engine::TouchPhase::Began, engine::Vec2(360, 640));
    d->step();
    EXPECT_TRUE(pressed->isVisible());
    EXPECT_FALSE(normal->isVisible());
    d->queueTouch(engine::TouchPhase::Ended, engine::Vec2(360, 640));
    d->step();
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(normal->isVisible());
}

TEST_F(UIUtilTest, LevelButtonCarriesStarsAndNumber) {
    struct Case {
        int stars;
        size_t starSprites;
    } cases[] = {{0, 3}, {2, 3}, {3, 3}, {4, 0}, {-1, 0}};
    // Ratings 0 to 3 get three star sprites whatever the number earned; 4 and -1 are out of range
    // and get none, leaving the number label as the only child.
    for (const Case& c : cases) {
        Sprite* normal = image(150, 160);
        Sprite* pressed = image(150, 160);
        UIUtil::sharedUIUtil()->createMenuItemSprite(
            normal, pressed, nullptr, [](engine::Ref*) {}, c.stars, 12);
        for (Sprite* img : {normal, pressed}) {
            const bool isPressed = img == pressed;
            ASSERT_EQ(img->getChildrenCount(), c.starSprites + 1) << c.stars;
            size_t stars = 0;
            for (engine::Node* child : img->getChildren()) {
                if (auto* label = dynamic_cast<engine::LabelAtlas*>(child)) {
                    EXPECT_EQ(label->getString(), "12");
                    EXPECT_EQ(label->getPosition(), engine::Vec2(75, 72));
                    EXPECT_FLOAT_EQ(label->getScale(), isPressed ? 1.0f : 0.9f);
                    continue;
                }
                ++stars;
            }
            EXPECT_EQ(stars, c.starSprites);
            if (c.starSprites == 3) {
                // Indexing relies on the stars being added before the label, with the middle one
                // second.
                const std::vector<engine::Node*>& ch = img->getChildren();
                EXPECT_FLOAT_EQ(ch[0]->getRotation(), -20);
                EXPECT_FLOAT_EQ(ch[1]->getRotation(), 0);
                EXPECT_FLOAT_EQ(ch[2]->getRotation(), 20);
                EXPECT_FLOAT_EQ(ch[1]->getScale(), isPressed ? 0.9f : 1.0f);
                EXPECT_FLOAT_EQ(ch[0]->getScale(), isPressed ? 0.9f : 0.8f);
                EXPECT_FLOAT_EQ(ch[1]->getPositionX(), 75);
            }
        }
        EXPECT_FLOAT_EQ(pressed->getScale(), 0.8f);
        // A twentieth of each side: 150 / 20 = 7.5 and 160 / 20 = 8.
        EXPECT_EQ(pressed->getPosition(), engine::Vec2(7.5f, 8));
    }
}

}  // namespace
