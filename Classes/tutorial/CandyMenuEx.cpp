/*
 * Remembers where a touch began and, when it ends, activates the selected item only if the finger
 * stayed near that point.
 */
#include "tutorial/CandyMenuEx.h"

#include <cmath>

#include "engine/base/Log.h"

CandyMenuEx* CandyMenuEx::create() {
    auto* m = new CandyMenuEx();
    m->autorelease();
    return m;
}

bool CandyMenuEx::ccTouchBegan(engine::Touch* touch) {
    m_beganLocation = touch->getLocation();
    return engine::Menu::ccTouchBegan(touch);
}

void CandyMenuEx::ccTouchEnded(engine::Touch* touch) {
    if (!tracking_) {
        engine::log("CandyMenuEx: touch ended while not tracking a touch");
        return;
    }
    tracking_ = false;
    engine::RefPtr<engine::MenuItem> item = selectedItem_;
    selectedItem_ = nullptr;
    if (!item) return;
    item->unselected();
    engine::Vec2 d = touch->getLocation() - m_beganLocation;
    // Both axes must stay under 20: a move of (19, -19) activates the item, (20, 0) does not.
    if (std::fabs(d.x) < 20 && std::fabs(d.y) < 20) item->activate();
}
