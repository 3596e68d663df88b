/*
 * Builds menu buttons from a normal and a pressed sprite, with the pressed one shrunk and shifted.
 * Level buttons first get a star row and level number as children of both sprites, so these shrink
 * along with the picture they sit on.
 */
#include "ui/UIUtil.h"

#include <string>

#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace {
UIUtil* g_ui = nullptr;

// The shift is 5% of the unscaled size whatever the scale: a 200 x 100 image goes to (10, 5).
void placePressedImage(engine::Sprite* selected, float scale) {
    const engine::Size& s = selected->getContentSize();
    selected->setScale(scale);
    selected->setPosition(s.width * 0.05f, s.height * 0.05f);
}
}  // namespace

UIUtil* UIUtil::sharedUIUtil() {
    if (!g_ui) g_ui = new UIUtil();
    return g_ui;
}

// Read once, on the first sharedUIUtil() call; a later change of the visible size is not picked up
// here.
UIUtil::UIUtil() : m_visibleSize(engine::Director::getInstance()->getVisibleSize()) {}

engine::MenuItemSprite* UIUtil::createMenuItemSpriteBySprite(engine::Sprite* normal, engine::Sprite* selected,
                                                             engine::Ref* /*target*/,
                                                             const engine::MenuItem::Callback& handler) {
    engine::MenuItemSprite* item = engine::MenuItemSprite::create(normal, selected, handler);
    if (selected) placePressedImage(selected, 0.9f);
    return item;
}

void UIUtil::decorate(engine::Sprite* image, int stars, int level, bool pressed) {
    if (!image) return;
    const engine::Size& size = image->getContentSize();
    const float w = size.width;
    // A count outside 0 to 3 leaves out the whole row, but the level number is still drawn.
    if (stars >= 0 && stars <= 3) {
        const float scales[3] = {pressed ? 0.9f : 0.8f, pressed ? 0.9f : 1.0f, pressed ? 0.9f : 0.8f};
        for (int i = 0; i < 3; ++i) {
            engine::Sprite* star = engine::Sprite::create(i < stars ? "UI/Candylevel/Candy_level_star1.png"
                                                                    : "UI/Candylevel/Candy_level_star2.png");
            star->setScale(scales[i]);
            const float sw = star->getContentSize().width * scales[i];
            const float sh = star->getContentSize().height * scales[i];
            // Side stars stand just clear of the middle one, a little lower, so the three read as
            // three stars over the button rather than one clump.
            const float middle = star->getContentSize().width * scales[1];
            // For a star 100 wide on the normal image, (80 + 100) / 2 * 0.92 puts the side centres
            // 82.8 from the middle.
            const float apart = (sw + middle) * 0.5f * 0.92f;
            // Half the scaled height is added to 120, so smaller stars also centre lower: at 100
            // high, the normal middle star gets 170 and the side ones 40 + 120 - 8 = 152.
            float x = w / 2, y = sh / 2 + 120;
            if (i == 0) {
                x = w / 2 - apart;
                y -= 8;
                star->setRotation(-20);
            } else if (i == 2) {
                x = w / 2 + apart;
                y -= 8;
                star->setRotation(20);
            }
            star->setPosition(x, y);
            image->addChild(star);
        }
    }
    engine::LabelAtlas* number =
        engine::LabelAtlas::create(std::to_string(level), "UI/Candyfont/level_win_score.png", 44, 65, '0');
    number->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    number->setPosition(w / 2, size.height * 0.45f);
    // The pressed number keeps full scale because createMenuItemSprite later shrinks its parent to
    // 0.8.
    if (!pressed) number->setScale(0.9f);
    image->addChild(number);
}

engine::MenuItemSprite* UIUtil::createMenuItemSprite(engine::Sprite* normal, engine::Sprite* selected,
                                                     engine::Ref* /*target*/,
                                                     const engine::MenuItem::Callback& handler, int stars,
                                                     int level) {
    decorate(normal, stars, level, false);
    decorate(selected, stars, level, true);
    engine::MenuItemSprite* item = engine::MenuItemSprite::create(normal, selected, handler);
    if (selected) placePressedImage(selected, 0.8f);
    return item;
}
