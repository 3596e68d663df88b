#pragma once
// Menu-item builders shared by several screens.
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Menu.h"

namespace engine {
class Sprite;
}

class UIUtil : public engine::Ref {
public:
    static UIUtil* sharedUIUtil();

    // An item showing `normal`, and while pressed `selected` shrunk to 0.9 and centred on the
    // normal image's area. `handler` runs when the item is tapped; the target it acts on is
    // whatever the handler captured (`target` is accepted for the callers' symmetry).
    engine::MenuItemSprite* createMenuItemSpriteBySprite(engine::Sprite* normal, engine::Sprite* selected,
                                                         engine::Ref* target,
                                                         const engine::MenuItem::Callback& handler);
    // The level button: both images decorated with the level's stars and its number.
    engine::MenuItemSprite* createMenuItemSprite(engine::Sprite* normal, engine::Sprite* selected,
                                                 engine::Ref* target,
                                                 const engine::MenuItem::Callback& handler, int stars,
                                                 int level);

    const engine::Size& getVisibleSize() const { return m_visibleSize; }

private:
    UIUtil();
    void decorate(engine::Sprite* image, int stars, int level, bool pressed);
    engine::Size m_visibleSize;
};
