/*
 * Gives menu buttons their shared press animation and tells the screen when a press counts. It
 * keeps no state: the screen passes in its busy flag and sets it itself after a true result.
 */
#include "shell/CandyPress.h"

#include "engine/action/Actions.h"
#include "engine/core/Director.h"
#include "engine/scene/Sprite.h"

namespace CandyPress {

bool handle(engine::ui::Widget* button, engine::ui::TouchEventType type, bool busy) {
    if (busy || !button) return false;
    using engine::ui::TouchEventType;
    switch (type) {
        case TouchEventType::Began:
            button->runAction(engine::ScaleTo::create(0.1f, 0.8f));
            return false;
        case TouchEventType::Cancelled:
            button->runAction(engine::ScaleTo::create(0.1f, 1.0f));
            return false;
        case TouchEventType::Moved:
            return false;
        case TouchEventType::Ended:
            button->runAction(engine::ScaleTo::create(0.1f, 1.0f));
            return true;
    }
    return false;
}

engine::Sprite* addFullScreenBackground(engine::Node* parent) {
    engine::Size win = engine::Director::getInstance()->getVisibleSize();
    engine::Sprite* bg = engine::Sprite::create("BGimages/bg_game&level&main.jpg");
    bg->setPosition(win.width / 2, win.height / 2);
    engine::Size s = bg->getContentSize();
    // Guards the divisions; a picture without a size keeps its scale. A 720 x 1280 picture in a
    // 720 x 1600 area gets scales 1 and 1.25.
    if (s.width > 0 && s.height > 0) {
        bg->setScaleX(win.width / s.width);
        bg->setScaleY(win.height / s.height);
    }
    parent->addChild(bg);
    return bg;
}

}  // namespace CandyPress
