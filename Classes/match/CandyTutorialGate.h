#pragma once
// What a level asks of its tutorial: whether it has one, whether input is free, the hand-over
// points at which a tutorial step may run and the screen areas a step points at. This base is the
// level without a tutorial (input free, pausing allowed, no step ever runs); the tutorial manager
// overrides it. The game scene holds one and hands it to the board and the level-play layer.
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {
class Node;
}

class CandyTutorialGate : public engine::Ref {
public:
    // A plain gate of its own (a board or a level built without a tutorial).
    static CandyTutorialGate* create() {
        auto* gate = new CandyTutorialGate();
        gate->autorelease();
        return gate;
    }

    virtual bool isHasToutorial(int /*level*/) const { return false; }
    // The level's game scene has started: load the level's script and run it.
    virtual void startLevel(int /*level*/, engine::Node* /*gameScene*/) {}
    virtual bool isTutorialEnd() { return true; }
    virtual bool isPauseTrue() const { return true; }
    virtual bool getIsContinueTutorial() { return true; }
    virtual void setIsContinueTutorial(bool /*on*/) {}
    virtual void setIsTimeToTutorial(bool on) { timeToTutorial = on; }
    virtual bool getIsTimeToTutorial() { return timeToTutorial; }
    virtual void doTutorial() {}
    virtual void resetGridsZOrder() {}
    // Screen rectangles of the moves, time and objective areas of the heads-up display.
    virtual void setMoveAreaRect(const engine::Rect& /*r*/) {}
    virtual void setTimeAreaRect(const engine::Rect& /*r*/) {}
    virtual void setTargetAreaRect(const engine::Rect& /*r*/) {}

private:
    bool timeToTutorial = false;
};
