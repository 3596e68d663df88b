/*
 * Builds a level button in one of two forms. A locked level is a bare picture without a menu, so
 * getMenu stays null; an unlocked one wraps a menu item that shows stars and number. A tap climbs
 * the parent chain to the map and hands the button over, and does nothing when no map is above it.
 */
#include "shell/CandyLevelMenu.h"

#include "engine/scene/Sprite.h"
#include "profile/CandyUserData.h"
#include "shell/CandySelevtLevelScene.h"
#include "tutorial/CandyMenuEx.h"
#include "ui/UIUtil.h"

using namespace engine;

CandyLevelMenu* CandyLevelMenu::create(int level, bool unlocked) {
    auto* m = new CandyLevelMenu();
    m->autorelease();
    m->init(level, unlocked);
    return m;
}

void CandyLevelMenu::init(int level, bool unlocked) {
    m_level = level;
    m_unlocked = unlocked;
    if (!unlocked) {
        Sprite* lock = Sprite::create("UI/Candylevel/Candy_level_lock.png");
        lock->setScale(0.9f);
        addChild(lock);
        // This is the size before the 0.9 scale; the map spaces its columns by this width, not by
        // the drawn one.
        setContentSize(lock->getContentSize());
        return;
    }
    int stars = CandyUserData::sharedUserData()->GetLevelStarNum(level);
    Sprite* normal = Sprite::create("UI/Candylevel/Candy_level_unlock_1.png");
    Sprite* pressed = Sprite::create("UI/Candylevel/Candy_level_unlock_1.png");
    MenuItemSprite* item = UIUtil::sharedUIUtil()->createMenuItemSprite(
        normal, pressed, this, [this](Ref*) { onTap(); }, stars, level);
    item->setScale(0.9f);
    item->setPosition(0, 0);
    m_menu = CandyMenuEx::create();
    m_menu->setPosition(0, 0);
    // Chosen alongside the map's own priorities, -350 for its scroll view and -1280 for its touch
    // group.
    m_menu->setTouchPriority(-340);
    m_menu->addChild(item);
    addChild(m_menu);
    setContentSize(item->getContentSize());
}

void CandyLevelMenu::onTap() {
    // The map owns the rules for a tap (visibility in the window, where the level leads).
    for (Node* n = getParent(); n; n = n->getParent()) {
        if (auto* map = dynamic_cast<CandySelevtLevelScene*>(n)) {
            map->levelTapped(this);
            return;
        }
    }
}
