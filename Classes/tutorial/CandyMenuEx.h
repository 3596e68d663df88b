#pragma once
// A menu whose items fire only on a tap: a touch that travelled 20 points or more along either
// axis since it began (a drag of the map it sits on) ends without activating anything.
#include "engine/scene/Menu.h"

class CandyMenuEx : public engine::Menu {
public:
    static CandyMenuEx* create();
    bool ccTouchBegan(engine::Touch* touch) override;
    void ccTouchEnded(engine::Touch* touch) override;

private:
    engine::Vec2 m_beganLocation;
};
