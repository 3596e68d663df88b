#pragma once
// One level button of the level map: a lock picture, or a tappable button with the level's stars
// and number. The node's origin is the button's centre.
#include "engine/scene/Node.h"

class CandyMenuEx;

class CandyLevelMenu : public engine::Node {
public:
    static CandyLevelMenu* create(int level, bool unlocked);
    int getLevel() const { return m_level; }
    bool isUnlocked() const { return m_unlocked; }
    CandyMenuEx* getMenu() const { return m_menu; }

private:
    CandyLevelMenu() = default;
    void init(int level, bool unlocked);
    void onTap();

    int m_level = 0;
    bool m_unlocked = false;
    CandyMenuEx* m_menu = nullptr;
};
